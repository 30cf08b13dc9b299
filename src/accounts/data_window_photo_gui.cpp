// The Account Manager's photo: a picture chosen or dropped on the form, and the removal of the
// photo of the account the form loaded.
#include "accounts/data_window.h"
#include "app/app.h"
#include "photos/picture_file.h"
#include "store/account_support.h"
#include "store/vrn.h"

#include <QLabel>
#include <QPixmap>

QImage Data::LoadImage()
{
    App& a = app();
    const QString path = a.ui().openFile(
        QStringLiteral("Choose a picture"), QString(),
        QStringLiteral("Pictures (*.jfif *.jpe *.jpeg *.jpg *.bmp *.dib *.pict *.jp2 *.jfx *.tif *.tiff)"));
    if (path.isEmpty())
        return {};
    QString why;
    const PictureFile::Picture picture = PictureFile::read(path, &why);
    if (picture.isNull()) {
        a.ui().message(PictureFile::notAPictureMessage(path, why));
        return {};
    }
    // The picture is what is stored, never whatever else the file carries after it.
    CurrentImage = picture.stored;
    return picture.image;
}

// ---------------------------------------------------------------------------------------------
// Photo
// ---------------------------------------------------------------------------------------------

void Data::setBackdrop(const QImage& picture)
{
    m_backdrop = picture;
    if (picture.isNull())
        APicture->clear();
    else
        APicture->setPixmap(QPixmap::fromImage(picture));
}

void Data::APicture_DropObject(const QImage& picture)
{
    setBackdrop(picture);
}

void Data::GetPicture_Action()
{
    App& a = app();
    a.pict = LoadImage();
    setBackdrop(a.pict);
}

void Data::ClearPic_Action()
{
    setBackdrop(QImage());
    // Only the photo of the account opened from the list is removed; an ID typed into an empty
    // form may belong to someone else. The account is the one the form loaded, by its lasting
    // key: its photo goes under the ID it has now, and a number given to another child since
    // loses nothing.
    if (!OpenRecord.isEmpty() && ID->isReadOnly() && ID->text() == OpenRecord && m_loaded.key > 0) {
        App& a = app();
        const VRN::FormSaved removed =
            a.RDB->SetPictureOfKey(m_loaded.key, AccountSupport::accountNumber(OpenRecord).value_or(0), {});
        if (removed.result == VRN::FormSaved::OtherRecord)
            a.ui().message(VRN::NowAnother(OpenRecord, QStringLiteral("student's account"), QStringLiteral("deleted")));
        else if (removed.result == VRN::FormSaved::Missing)
            a.ui().message(VRN::NoLonger(QStringLiteral("account"), OpenRecord, QStringLiteral("deleted")));
        else if (removed.result == VRN::FormSaved::Saved && !removed.numberNow.isEmpty())
            a.ui().message(VRN::NowNumbered(QStringLiteral("account"), OpenRecord, removed.numberNow,
                                            QStringLiteral("its photo was removed under ") + removed.numberNow +
                                                QLatin1Char('.')));
    }
    CurrentImage.clear();
}
