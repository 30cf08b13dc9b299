#pragma once

// The "Export Photos" command: the user picks a folder, and every stored account photo is written
// into it as "<account ID>.jpg" (the form the picture import reads back).
namespace PhotoExport {

void UtilitiesExportPhotos();

}  // namespace PhotoExport
