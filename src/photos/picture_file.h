#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

// Reading a photo file chosen by the user: only a whole picture counts. A file that is missing,
// cannot be opened, holds no picture the program can decode, or is a JPEG cut off before its end
// gives no picture and the reason in words.
namespace PictureFile {

struct Picture {
    QImage image;
    // What an account's photo stores: a JPEG's own picture data up to its end marker (whatever
    // the file carries after it stays out), any other picture encoded as JPEG.
    QByteArray stored;
    bool isNull() const { return image.isNull() || stored.isEmpty(); }
};

Picture read(const QString& path, QString* why);
// The same for bytes already read.
Picture decode(const QByteArray& bytes, QString* why);
// Where JPEG bytes end: just past the end marker that follows the image data; -1 when the
// picture is cut off before it; the whole size for bytes that are no JPEG (their own decoder
// judges them).
qsizetype jpegEnd(const QByteArray& bytes);
// The message that names the file and the reason.
QString notAPictureMessage(const QString& path, const QString& why);

}  // namespace PictureFile
