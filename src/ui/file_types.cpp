/*
 * Holds a fixed table of file types and turns its entries into name lists and filter strings for
 * file dialogs. The table is a single Registry built on the first call of registry(), and the
 * accessors hand out references into its three lists by fixed position. filter() and AllFilter()
 * both take their patterns from extensionList(), which evens out the stored spellings.
 */
#include "ui/file_types.h"

#include <QList>

namespace {

FileType imported(const char* name, const char* ext, const char* type, const char* creator)
{
    FileType t;
    t.name = QString::fromLatin1(name);
    t.extensions = QString::fromLatin1(ext);
    t.macType = QString::fromLatin1(type);
    t.macCreator = QString::fromLatin1(creator);
    t.imported = true;
    return t;
}

// The registered types, module by module, in registration order.
struct Registry {
    QList<FileType> images;
    QList<FileType> files;
    QList<FileType> ui;
    Registry()
    {
        // Positions matter: the accessors below index these lists, so a new type goes at the end,
        // and inserting or removing one shifts what the later accessors return.
        images << imported("image/jpeg", ".jfif;.jpe;.jpeg;.jpg", "JPEG", "prvw")
               << imported("text/plain",
                           ".asc;.ascii;.bas;.c;.class;.cp;.cpp;.h;.hp;.hpp;.i3;.java;.m2;.m3;.mak;.text;.txt", "TEXT",
                           "????")
               << imported("image/jpeg", ".jfif;.jpe;.jpeg;.jpg", "JPEG", "prvw")
               << imported("image/x-bmp", ".bmp;.dib", "BMPf", "ogle")
               << imported("image/x-macpict", ".pict", "PICT", "text")
               << imported("image/jpeg2000", ".jp2", "jp2 ", "ogle")
               << imported("image/tiff", ".jfx;.tif;.tiff", "TIFF", "????")
               << imported("image/x-tiff", ".tif;.tiff", "TIFF", "ogle");
        FileType txt;
        txt.name = QStringLiteral("ZRText File");
        txt.extensions = QStringLiteral("txt");
        txt.conformsTo = QStringLiteral("public.txt");
        txt.identifier = QStringLiteral("example.norvex.cantora.text");
        files << txt;
        ui << imported("special/any", "", "????", "????") << imported("special/folder", "", "fold", "MACS")
           << imported("application/zip", ".zip", "", "");
    }
};

Registry& registry()
{
    // Built once on first use, so the accessors work without RegisterAll having run; that call
    // only brings the construction forward.
    static Registry r;
    return r;
}

}  // namespace

QStringList FileType::extensionList() const
{
    QStringList out;
    // Taken by value since the dot is cut off in place: ".tif;.tiff" gives tif and tiff, and "txt"
    // without a dot passes unchanged.
    for (QString e : extensions.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        if (e.startsWith(QLatin1Char('.')))
            e.remove(0, 1);
        out << e;
    }
    return out;
}

QString FileType::filter() const
{
    const QStringList ext = extensionList();
    // special/folder has no extensions and gives "special/folder (*)", while image/x-tiff gives
    // "image/x-tiff (*.tif *.tiff)".
    if (ext.isEmpty())
        return name + QStringLiteral(" (*)");
    QStringList globs;
    for (const QString& e : ext)
        globs << QStringLiteral("*.") + e;
    return name + QStringLiteral(" (") + globs.join(QLatin1Char(' ')) + QLatin1Char(')');
}

namespace FileTypes {
const FileType& txt() { return registry().files[0]; }
void RegisterAll() { (void)registry(); }
}  // namespace FileTypes

namespace ImageTypes {
const FileType& Jpeg() { return registry().images[0]; }
const FileType& Text() { return registry().images[1]; }
const FileType& ImageJpeg() { return registry().images[2]; }
const FileType& ImageXBmp() { return registry().images[3]; }
const FileType& ImageXMacpict() { return registry().images[4]; }
const FileType& ImageJpeg2000() { return registry().images[5]; }
const FileType& ImageTiff() { return registry().images[6]; }
const FileType& ImageXTiff() { return registry().images[7]; }

QString All()
{
    QString out;
    // Names are not made unique, so image/jpeg appears twice, and the result ends in a semicolon.
    for (const FileType& t : registry().images)
        out += t.name + QLatin1Char(';');
    return out;
}

QString AllFilter()
{
    QStringList globs;
    for (const FileType& t : registry().images) {
        for (const QString& e : t.extensionList()) {
            const QString g = QStringLiteral("*.") + e;
            // Several types share extensions, .jpg and .tif among them; the first occurrence sets
            // the position.
            if (!globs.contains(g))
                globs << g;
        }
    }
    return QStringLiteral("Pictures and text (") + globs.join(QLatin1Char(' ')) + QLatin1Char(')');
}
}  // namespace ImageTypes

namespace UIFileTypes {
const FileType& SpecialAny() { return registry().ui[0]; }
const FileType& SpecialFolder() { return registry().ui[1]; }
const FileType& ApplicationZip() { return registry().ui[2]; }
}  // namespace UIFileTypes
