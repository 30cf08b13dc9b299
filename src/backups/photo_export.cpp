/*
 * Runs the photo export behind three gates, an open data file, a confirming answer and a chosen
 * folder, and leaves without writing when one of them is not passed.
 */
#include "backups/photo_export.h"

#include "app/app.h"
#include "store/vrn.h"

namespace PhotoExport {

void UtilitiesExportPhotos()
{
    App& a = app();
    if (!a.RDB || !a.RDB->isOpen()) {
        a.ui().beep();
        return;
    }
    platform::Question alert;
    alert.icon = platform::Icon::Caution;
    alert.message = QStringLiteral("Photo Export Section");
    alert.explanation = QStringLiteral(
        "Backing up photos creates a separate jpg file for each photo identified by account ID number. First create a "
        "folder where the files can be saved. Files can be inported if your data file ever needs to be restored. ");
    alert.buttons = {QStringLiteral("Begin Export"), QStringLiteral("Cancel")};
    // The answer comes back as the button's text, so this wording has to match the first entry of
    // the buttons list.
    if (a.ui().ask(alert) != QLatin1String("Begin Export"))
        return;
    const QString folder = a.ui().chooseFolder(QStringLiteral("Export Photos"), a.paths().desktopFolder());
    if (folder.isEmpty())
        return;
    a.RDB->ExportPhotos(folder);
}

}  // namespace PhotoExport
