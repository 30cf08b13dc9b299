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
    const QString folder = a.ui().chooseFolder(QStringLiteral("Choose the folder for the photos"), a.paths().documentsFolder());
    if (folder.isEmpty())
        return;
    a.RDB->ExportPhotos(folder);
}

}  // namespace PhotoExport
