#pragma once

#include <QString>
#include <QStringList>

// A named kind of file that the open and save dialogs offer.
struct FileType {
    QString name;        // the key by which dialogs find the type
    QString extensions;  // several joined by ";", with or without a leading "."
    QString macType;
    QString macCreator;
    QString mimeType;
    bool imported = false;
    QString conformsTo;
    QString identifier;

    // The extensions without dots ("txt", "jpg", ...).
    QStringList extensionList() const;
    // The type as a dialog filter: "ZRText File (*.txt)".
    QString filter() const;
    operator QString() const { return filter(); }
};

// The program's own text export type.
namespace FileTypes {
const FileType& txt();
// Registers the types of the three modules, in order (ImageTypes, FileTypes, UIFileTypes); runs
// once, before any window opens. Later calls do nothing.
void RegisterAll();
}  // namespace FileTypes

// Picture types for choosing a photo.
namespace ImageTypes {
const FileType& Jpeg();
const FileType& Text();
const FileType& ImageJpeg();
const FileType& ImageXBmp();
const FileType& ImageXMacpict();
const FileType& ImageJpeg2000();
const FileType& ImageTiff();
const FileType& ImageXTiff();
// The eight type names, each followed by ";".
QString All();
// The dialog filter that offers every file of the eight types.
QString AllFilter();
}  // namespace ImageTypes

// General types; nothing names them yet.
namespace UIFileTypes {
const FileType& SpecialAny();
const FileType& SpecialFolder();
const FileType& ApplicationZip();
}  // namespace UIFileTypes
