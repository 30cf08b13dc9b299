// Account photos: the JPEG bytes of each account's photo in Pictures, decoded in memory.
#include "store/vrn.h"

#include "app/app.h"
#include "photos/picture_file.h"
#include "store/account_support.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>

using AccountSupport::accountNumber;

bool VRN::AddImage(const QString& id, const QByteArray& jpeg)
{
    App& a = app();
    a.pict = QImage();
    const auto number = accountNumber(id);
    if (!number || !isOpen())
        return false;
    // The old photo goes only when the new one is stored: both steps or neither.
    AccountSupport::AtomicChange change(*this, QStringLiteral("addPicturesRdb"));
    change.execute(1, QStringLiteral("DELETE FROM Pictures WHERE PictureID = ?"), {*number});
    if (!jpeg.isEmpty())
        change.execute(98, QStringLiteral("INSERT INTO Pictures (PictureID, Image) VALUES (?, ?)"), {*number, jpeg});
    return change.commit();
}

VRN::FormSaved VRN::SetPictureOfKey(qint64 key, qint64 number, const QByteArray& jpeg)
{
    app().pict = QImage();
    if (!isOpen())
        return {};
    const QString routine = jpeg.isEmpty() ? QStringLiteral("DeletePicture") : QStringLiteral("addPicturesRdb");
    // The account is held while its photo changes: a Change ID at another station waits, so the
    // photo goes under the ID the account has when it is written.
    AccountSupport::AtomicChange change(*this, routine);
    if (!change.ok())
        return {};
    FormSaved found = CheckRecordAsLoaded(AccountRef(key, number), {QStringLiteral("ID")}, {}, routine);
    if (found.result != FormSaved::Saved && found.result != FormSaved::ChangedElsewhere) {
        change.abandon();
        return found;
    }
    found.theirs.clear();
    const auto id = accountNumber(found.stored.value(0));
    if (!id) {
        change.abandon();
        found.result = FormSaved::Failed;
        return found;
    }
    change.execute(1, QStringLiteral("DELETE FROM Pictures WHERE PictureID = ?"), {*id});
    if (!jpeg.isEmpty())
        change.execute(98, QStringLiteral("INSERT INTO Pictures (PictureID, Image) VALUES (?, ?)"), {*id, jpeg});
    found.result = change.commit() ? FormSaved::Saved : FormSaved::Failed;
    if (found.result == FormSaved::Saved)
        found.written = {QStringLiteral("Image")};
    return found;
}

QByteArray VRN::EncodeJpeg(const QImage& picture, int quality)
{
    if (picture.isNull())
        return {};
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!picture.save(&buffer, "JPEG", quality))
        return {};
    return bytes;
}

QByteArray VRN::GetImageData(const QString& id)
{
    const auto number = accountNumber(id);
    if (!number || !isOpen())
        return {};
    auto rows = RBData->select(QStringLiteral("SELECT Image FROM Pictures WHERE PictureID = ? ORDER BY rowid"), {*number});
    if (!rows || rows->rowCount() == 0)
        return {};
    return rows->at(0, 0).toByteArray();
}

QImage VRN::GetImage(const QString& id)
{
    const QByteArray bytes = GetImageData(id);
    if (bytes.isEmpty())
        return {};
    // The till calls the same account's photo up more than once per scan: the stored bytes are
    // read each time, whoever changed them since, and decoded only when they differ from the
    // last decoded.
    if (bytes == m_decodedPhotoBytes)
        return m_decodedPhoto;
    m_decodedPhoto = QImage::fromData(bytes);
    m_decodedPhotoBytes = bytes;
    return m_decodedPhoto;
}

int VRN::ImportPictures(const QString& folderPath, const std::function<void(const QString&)>& logLine)
{
    if (!isOpen())
        return 0;
    auto rows = RBData->select(QStringLiteral("SELECT rowid, ID FROM Students WHERE ID > 0"));
    if (!rows) {
        CheckError(QStringLiteral("ImportPictures"), 1);
        return 0;
    }
    const QDir folder(folderPath);
    int stored = 0;
    for (rows->moveFirst(); !rows->eof(); rows->moveNext()) {
        const QString id = rows->text(QStringLiteral("ID"));
        const QString path = folder.filePath(id + QStringLiteral(".jpg"));
        // Only a whole picture replaces the account's photo, and only the picture is stored,
        // never whatever else the file carries after it.
        QByteArray picture;
        if (QFileInfo::exists(path)) {
            QString why;
            picture = PictureFile::read(path, &why).stored;
        }
        if (!picture.isEmpty() && AddImage(id, picture)) {
            ++stored;
        } else if (logLine) {
            logLine(QStringLiteral("Record: ") + id + QStringLiteral(" no picture!"));
        }
    }
    return stored;
}
