/*
 * Turns a photo file into a decoded image and the bytes to store, or into an empty Picture and a
 * reason. read checks the file and passes its bytes to decode, which asks jpegEnd for the end of a
 * JPEG before decoding, so that one cut short is refused instead of shown in part. jpegEnd follows
 * only the marker structure; whether the content can be decoded is left to QImage.
 */
#include "photos/picture_file.h"

#include "store/vrn.h"

#include <QFile>
#include <QFileInfo>

namespace PictureFile {

qsizetype jpegEnd(const QByteArray& bytes)
{
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qsizetype n = bytes.size();
    if (n < 2 || b[0] != 0xFF || b[1] != 0xD8)
        return n;
    // Walk the segments; after a start of scan the entropy-coded data runs to the next marker
    // that is neither a stuffed byte (FF 00) nor a restart marker (FF D0..D7).
    qsizetype i = 2;
    while (i + 1 < n) {
        if (b[i] != 0xFF)
            return -1;
        const unsigned char marker = b[i + 1];
        if (marker == 0xFF) {  // fill byte
            ++i;
            continue;
        }
        if (marker == 0xD9)
            return i + 2;  // end of image
        // These markers stand alone, with no length field to skip.
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            i += 2;
            continue;
        }
        if (i + 3 >= n)
            return -1;
        // The length is big-endian and counts its own two bytes: 00 10 is 16, so i moves 18 on
        // from the marker. A length past the data ends the loop and gives -1.
        const qsizetype length = (qsizetype(b[i + 2]) << 8) | b[i + 3];
        if (length < 2)
            return -1;
        i += 2 + length;
        if (marker != 0xDA)
            continue;
        // Stops on the marker itself, so the outer loop handles it; this lets a JPEG hold several
        // scans.
        while (i + 1 < n) {
            if (b[i] == 0xFF && b[i + 1] != 0x00 && !(b[i + 1] >= 0xD0 && b[i + 1] <= 0xD7))
                break;
            ++i;
        }
    }
    return -1;
}

Picture decode(const QByteArray& bytes, QString* why)
{
    auto fail = [&](const QString& text) {
        if (why)
            *why = text;
        return Picture();
    };
    if (bytes.isEmpty())
        return fail(QStringLiteral("the file is empty"));
    const qsizetype end = jpegEnd(bytes);
    // Bytes that are no JPEG get their full size back, so a negative end always means a JPEG cut
    // short.
    if (end < 0)
        return fail(QStringLiteral("the picture is cut off before its end"));
    const bool jpeg = bytes.size() >= 2 && uchar(bytes[0]) == 0xFF && uchar(bytes[1]) == 0xD8;
    Picture p;
    p.image = QImage::fromData(jpeg ? bytes.left(end) : bytes);
    if (p.image.isNull())
        return fail(QStringLiteral("it holds no picture the program can read"));
    // A JPEG keeps its own bytes and loses no quality by a second encoding.
    p.stored = jpeg ? bytes.left(end) : VRN::EncodeJpeg(p.image, -1);
    if (p.stored.isEmpty())
        return fail(QStringLiteral("it could not be stored as a photo"));
    return p;
}

Picture read(const QString& path, QString* why)
{
    auto fail = [&](const QString& text) {
        if (why)
            *why = text;
        return Picture();
    };
    const QFileInfo info(path);
    if (!info.exists())
        return fail(QStringLiteral("the file is missing"));
    // Far beyond any photo a camera or scanner makes for an ID card.
    constexpr qint64 kLargest = 64 * 1024 * 1024;
    if (info.isFile() && info.size() > kLargest)
        return fail(QStringLiteral("the file is far larger than any photo"));
    QFile file(path);
    // A folder passes the exists test and skips the size limit, and is turned away here.
    if (!info.isFile() || !file.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("the file could not be opened"));
    // An empty or shortened read is left for decode to judge.
    return decode(file.readAll(), why);
}

// The reason ends the sentence, which is why the texts in read and decode start in lower case and
// have no full stop.
QString notAPictureMessage(const QString& path, const QString& why)
{
    return QStringLiteral("The file \"") + QFileInfo(path).fileName() +
           QStringLiteral("\" is not a picture the program can read: ") + why + QLatin1Char('.');
}

}  // namespace PictureFile
