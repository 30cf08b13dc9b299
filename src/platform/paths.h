#pragma once

#include <QString>

namespace platform {

// The two folders the program works in: its own folder (data file, connect script, window
// places, station settings, upload file) and the user's Documents folder (externals tree).
class Paths {
public:
    Paths();
    Paths(QString programFolder, QString documentsFolder);

    QString programFolder() const { return m_program; }
    QString documentsFolder() const { return m_documents; }
    // The user's Desktop folder; where a program folder is given (tests), the Documents folder
    // stands in for it, so nothing outside the test's folders is offered.
    QString desktopFolder() const { return m_desktop; }
    void setProgramFolder(const QString& folder) { m_program = folder; }
    void setDocumentsFolder(const QString& folder) { m_documents = folder; }
    void setDesktopFolder(const QString& folder) { m_desktop = folder; }

    // A file in the program's folder.
    QString programFile(const QString& name) const;
    // The system's temporary folder.
    static QString tempFolder();

private:
    QString m_program;
    QString m_documents;
    QString m_desktop;
};

}  // namespace platform
