// Every test program starts here: a QApplication on the offscreen platform, the C locale, the
// build folder as working folder; or, as a child process of one of its own tests, that test's
// child step.
#include "support/child_process.h"

#include <QApplication>
#include <QDir>
#include <QLocale>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    // The build folder, as under ctest: LUNCHROOM_SOURCE_DIR names the source tree from there.
    QDir::setCurrent(QCoreApplication::applicationDirPath());
    QLocale::setDefault(QLocale::c());
    if (int code = 0; ChildProcess::runIfChild(argc, argv, &code))
        return code;
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
