/*
 * Keeps a table from step names to functions, filled by add, and runs the named one when the
 * command line has the form that arguments builds.
 */
#include "support/child_process.h"

#include <QHash>
#include <QString>

namespace ChildProcess {
namespace {

QHash<QString, Step>& steps()
{
    // Built on first use, so add can run from static initialisers in other source files, whatever
    // order those run in.
    static QHash<QString, Step> registered;
    return registered;
}

const char* const kFlag = "--child";

}  // namespace

bool add(const char* name, Step step)
{
    steps().insert(QString::fromLatin1(name), step);
    return true;
}

bool runIfChild(int argc, char** argv, int* exitCode)
{
    if (argc < 3 || QByteArray(argv[1]) != kFlag)
        return false;
    const Step step = steps().value(QString::fromLocal8Bit(argv[2]));
    // A name that was never registered gives a null step; returning true still keeps the child
    // from running the tests.
    if (!step) {
        *exitCode = 120;
        return true;
    }
    QStringList args;
    for (int i = 3; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    *exitCode = step(args);
    return true;
}

QStringList arguments(const char* name, const QStringList& args)
{
    return QStringList{QString::fromLatin1(kFlag), QString::fromLatin1(name)} + args;
}

}  // namespace ChildProcess
