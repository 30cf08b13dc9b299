/*
 * Looks up the program, Documents and Desktop folders once, at construction, and builds file paths
 * from them.
 */
#include "platform/paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

namespace platform {

Paths::Paths()
    : m_program(QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath()),
      m_documents(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)),
      m_desktop(QStandardPaths::writableLocation(QStandardPaths::DesktopLocation))
{
}

// m_desktop copies the m_documents member, which is declared and so initialised before it; the
// parameter has been moved from by then.
Paths::Paths(QString programFolder, QString documentsFolder)
    : m_program(std::move(programFolder)), m_documents(std::move(documentsFolder)), m_desktop(m_documents)
{
}

QString Paths::programFile(const QString& name) const
{
    return QDir(m_program).filePath(name);
}

QString Paths::tempFolder()
{
    return QDir::tempPath();
}

}  // namespace platform
