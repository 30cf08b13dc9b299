/*
 * Locates, deletes and reports on the ZRExternals folder. The path is worked out afresh on each
 * call, clear() turns the file system's answer into one of three outcomes, and clearAndReport()
 * maps each outcome to a message, ending the program only after a real deletion.
 */
#include "account_fix/externals_folder.h"

#include "app/app.h"
#include "ui/zrm.h"

#include <QDir>
#include <QFileInfo>

namespace ExternalsFolder {

QString path()
{
    // QDir supplies the separator, so "/home/u/Documents" and "/home/u/Documents/" both give
    // "/home/u/Documents/ZRExternals".
    return QDir(app().paths().documentsFolder()).absoluteFilePath(QStringLiteral("ZRExternals"));
}

Outcome clear()
{
    const QString folder = path();
    const QFileInfo info(folder);
    // A dangling link does not "exist" but is still something to remove.
    if (!info.exists() && !info.isSymLink())
        return Outcome::Missing;
    return ZRM::DeleteEntireFolder(folder, false) == 0 ? Outcome::Deleted : Outcome::Failed;
}

Outcome clearAndReport()
{
    App& a = app();
    const Outcome outcome = clear();
    switch (outcome) {
    case Outcome::Deleted:
        // The message comes before quit() so that the user learns why the program is closing.
        a.ui().message(QStringLiteral("The ZRExternals folder was deleted successfully! The program will now shut down. "
                                      "On restart, an empty externals folder will be created."));
        a.quit();
        break;
    case Outcome::Missing:
        a.ui().message(QStringLiteral("There is no ZRExternals folder in the documents folder: there was nothing to "
                                      "delete."));
        break;
    case Outcome::Failed:
        a.ui().message(QStringLiteral("I had trouble deleting the ZRExternals folder. You will need to delete this "
                                      "folder manually from the documents folder."));
        break;
    }
    return outcome;
}

}  // namespace ExternalsFolder
