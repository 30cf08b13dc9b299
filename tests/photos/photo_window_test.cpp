// The photo window and its account palette offscreen on a real data file: the framing table,
// the send into Pictures, folder mode and linking an account.
#include "photos/photo_frame.h"
#include "photos/sas_link_window.h"
#include "photos/size_and_send_window.h"
#include "store/store_fixture.h"
#include "support/wait.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QScreen>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

namespace {

QImage photoOf(int w, int h, QColor colour = Qt::green)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

TEST(PhotoFrameTest, ScalesZoomsAndLimitsMovesAsTheViewFramesThem)
{
    struct Case {
        int w, h, zoom;
        int scaledW, scaledH;
        int leftMoves, upMoves;  // allowed from (0, 0) before the first refusal
    } cases[] = {
        {640, 480, 0, 453, 340, 15, 0},  {480, 640, 0, 300, 400, 0, 5},  {480, 640, 10, 270, 360, 0, 1},
        {480, 640, -10, 330, 440, 3, 9}, {640, 480, -1, 457, 343, 15, 0}, {500, 500, 0, 300, 300, 0, 0},
        {1164, 1600, 0, 299, 412, 0, 6},
    };
    for (const Case& c : cases) {
        PhotoFrame f;
        const QImage scaled = f.DrawPicture(photoOf(c.w, c.h), c.zoom);
        EXPECT_EQ(scaled.size(), QSize(c.scaledW, c.scaledH)) << c.w << "x" << c.h << " zoom " << c.zoom;
        int left = 0;
        while (f.move(PhotoFrame::Move::Left))
            ++left;
        int up = 0;
        while (f.move(PhotoFrame::Move::Up))
            ++up;
        EXPECT_EQ(left, c.leftMoves) << c.w << "x" << c.h << " zoom " << c.zoom;
        EXPECT_EQ(up, c.upMoves) << c.w << "x" << c.h << " zoom " << c.zoom;
        EXPECT_FALSE(PhotoFrame().move(PhotoFrame::Move::Right));
        EXPECT_FALSE(PhotoFrame().move(PhotoFrame::Move::Down));
    }
    EXPECT_EQ(PhotoFrame::zoomValue(QStringLiteral("Untitled")), 0);
    EXPECT_EQ(PhotoFrame::zoomValue(QStringLiteral("-3")), -3);

    // The stored photo is the framed area: move a two-coloured photo so only its right half shows.
    QImage halves = photoOf(600, 340, Qt::red);
    for (int y = 0; y < 340; ++y)
        for (int x = 300; x < 600; ++x)
            halves.setPixel(x, y, qRgb(0, 0, 255));
    PhotoFrame f;
    f.DrawPicture(halves, 0);
    while (f.move(PhotoFrame::Move::Left)) {
    }
    EXPECT_EQ(f.XScroll, -300);
    const QImage stored = f.framed();
    EXPECT_EQ(stored.size(), QSize(75, 85));
    EXPECT_GT(qBlue(stored.pixel(37, 42)), 200);
    EXPECT_LT(qRed(stored.pixel(37, 42)), 50);
}

class PhotoWindowTest : public StoreFixture {
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        addStudent(101, QStringLiteral("O'Neil"), QStringLiteral("Ann"), {{QStringLiteral("Teacher"), QStringLiteral("O'Brien")}});
        addStudent(102, QStringLiteral("Baker"), QStringLiteral("Bo"), {{QStringLiteral("Teacher"), QStringLiteral("Smith")}});
        photos = documentsFolder() + QStringLiteral("/photos");
        QDir().mkpath(photos);
        photoOf(640, 480, Qt::blue).save(photos + QStringLiteral("/101.jpg"));
        photoOf(480, 640, Qt::red).save(photos + QStringLiteral("/102.jpg"));
        QFile hidden(photos + QStringLiteral("/.DS_Store"));
        hidden.open(QIODevice::WriteOnly);
    }
    void TearDown() override
    {
        if (SizeAndSend::exists())
            delete &SizeAndSend::instance();
        if (SASLink::exists())
            delete &SASLink::instance();
    }
    QString photos;
};

// The palette opens docked at the photo window's right, clear of it, also under a window manager
// that frames and places windows itself (run this test on a virtual display with one to see it;
// PHOTO_SCREENSHOT names a picture of the screen to save).
TEST_F(PhotoWindowTest, ThePaletteOpensBesideThePhotoWindow)
{
    SizeAndSend& w = SizeAndSend::instance();
    SASLink& p = SASLink::instance();
    ASSERT_TRUE(waitUntil([&] { return w.isVisible() && p.isVisible(); }, 5000));
    // A window manager reports where it put the frames a little later: wait until the palette
    // stands where the photo window's frame says it should.
    const auto docked = [&] {
        return p.frameGeometry().left() == w.frameGeometry().right() + 3 && p.frameGeometry().top() == w.frameGeometry().top();
    };
    EXPECT_TRUE(waitUntil(docked, 5000)) << "palette at " << p.frameGeometry().left() << "," << p.frameGeometry().top()
                                         << ", photo window frame right " << w.frameGeometry().right() << " top "
                                         << w.frameGeometry().top();
    EXPECT_FALSE(p.frameGeometry().intersects(w.frameGeometry()));
    if (qEnvironmentVariableIsSet("PHOTO_SCREENSHOT") && w.screen()) {
        // Only for a picture taken by hand: give the display time to draw both windows.
        waitUntil([] { return false; }, 1000);
        w.screen()->grabWindow(0).save(qEnvironmentVariable("PHOTO_SCREENSHOT"));
    }
}

TEST_F(PhotoWindowTest, FolderModeLinkAndSendStoreOnePhotoPerAccount)
{
    SizeAndSend& w = SizeAndSend::instance();
    SASLink& p = SASLink::instance();
    EXPECT_EQ(p.Accounts->rowCount(), 2);

    // No account linked: two beeps, nothing stored.
    w.Send_Action();
    EXPECT_EQ(ui().beeps, 2);

    ui().fileAnswers.push_back(photos);
    w.GetFolder->click();
    EXPECT_EQ(p.photoNames(), (QStringList{QStringLiteral("101.jpg"), QStringLiteral("102.jpg")}));
    EXPECT_EQ(w.GetPic->text(), QStringLiteral("Get Next Photo"));
    EXPECT_EQ(p.width(), SASLink::WideWidth);
    w.GetPic->click();
    EXPECT_EQ(w.Photo->text(), QStringLiteral("101.jpg"));
    EXPECT_EQ(w.frame.Sizepic.size(), QSize(453, 340));

    // Link by a typed ID; a wrong ID leaves the link as it was.
    p.TextField1->setText(QStringLiteral("999"));
    p.TextField1_KeyDown(Qt::Key_Tab);
    EXPECT_EQ(w.AccountLink->text(), QString());
    p.TextField1->setText(QStringLiteral("101"));
    p.TextField1_KeyDown(Qt::Key_Return);
    EXPECT_EQ(w.AccountLink->text(), QStringLiteral("101--Ann O'Neil"));

    // Send twice for the account: one Pictures row, holding the later (same) 75 x 85 photo.
    w.Send_Action();
    EXPECT_EQ(w.AccountLink->text(), QString());
    EXPECT_FALSE(w.Send->isVisibleTo(&w));
    p.Accounts->selectRow(0);
    p.Accounts_DoubleClick();
    EXPECT_EQ(w.AccountLink->text(), QStringLiteral("101--Ann O'Neil"));
    w.Send_Action();
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Pictures WHERE PictureID = 101")), 1);
    const QImage stored = rdb().GetImage(QStringLiteral("101"));
    EXPECT_EQ(stored.size(), QSize(75, 85));
    EXPECT_GT(qBlue(stored.pixel(40, 40)), 200);

    // The class menu lists a class with an apostrophe, and picks exactly its accounts.
    p.showClass(QStringLiteral("O'Brien"));
    ASSERT_EQ(p.Accounts->rowCount(), 1);
    EXPECT_EQ(p.Accounts->item(0, 0)->text(), QStringLiteral("101"));
    p.showEmptyPhoto();
    ASSERT_EQ(p.Accounts->rowCount(), 1);
    EXPECT_EQ(p.Accounts->item(0, 0)->text(), QStringLiteral("102"));

    w.GetPic->click();
    EXPECT_EQ(w.Photo->text(), QStringLiteral("102.jpg"));
    const int before = ui().beeps;
    w.GetPic->click();  // the list is used up
    EXPECT_EQ(ui().beeps, before + 2);
    w.BackToSingle->click();
    EXPECT_EQ(w.GetPic->text(), QStringLiteral("Get Single Picture"));
    EXPECT_EQ(p.width(), SASLink::NarrowWidth);
}

// Send stores the photo for the account the palette linked, by its lasting key, under the ID it
// has when the photo is written; an account gone, its number given to another child, loses nothing
// to it.
TEST_F(PhotoWindowTest, SendStoresThePhotoForTheAccountThePaletteLinked)
{
    struct Shape {
        const char* name;
        QStringList elsewhere;  // at another station, after the link
        const char* storedUnder;  // "" nothing stored
        const char* said;
    };
    const Shape shapes[] = {
        {"name corrected", {"UPDATE Students SET First = 'Anne' WHERE ID = 101"}, "101", ""},
        {"renumbered", {"UPDATE Students SET ID = 1101 WHERE ID = 101"}, "1101",
         "The account 101 is now numbered 1101; the photo was stored under 1101."},
        {"deleted and given again",
         {"DELETE FROM Students WHERE ID = 101", "INSERT INTO Students (ID, Last, First) VALUES (101, 'New', 'Bea')"}, "",
         "101 is now another student's account; nothing was stored."},
        {"deleted", {"DELETE FROM Students WHERE ID = 101"}, "", "No account 101 is stored any more; nothing was stored."},
        {"swapped through a spare",
         {"UPDATE Students SET ID = 999 WHERE ID = 101", "UPDATE Students SET ID = 101 WHERE ID = 102",
          "UPDATE Students SET ID = 102 WHERE ID = 999"},
         "102", "The account 101 is now numbered 102; the photo was stored under 102."},
    };
    auto other = otherStation();
    SizeAndSend& w = SizeAndSend::instance();
    SASLink& p = SASLink::instance();
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(shape.name);
        exec(QStringLiteral("DELETE FROM Students"));
        exec(QStringLiteral("DELETE FROM Pictures"));
        addStudent(101, QStringLiteral("O'Neil"), QStringLiteral("Ann"));
        addStudent(102, QStringLiteral("Baker"), QStringLiteral("Bo"));
        p.showAll();
        ui().fileAnswers.push_back(photos + QStringLiteral("/101.jpg"));
        w.GetPic->click();
        p.Accounts->selectRow(0);
        p.Accounts_DoubleClick();
        ASSERT_EQ(w.AccountLink->text(), QStringLiteral("101--Ann O'Neil"));
        for (const QString& sql : shape.elsewhere)
            ASSERT_TRUE(other->execute(sql)) << sql.toStdString();
        ui().messages.clear();
        w.Send->click();
        EXPECT_EQ(ui().messages, *shape.said ? QStringList{QLatin1String(shape.said)} : QStringList{});
        const QString under = scalar(QStringLiteral("SELECT PictureID FROM Pictures"));
        EXPECT_EQ(under, QLatin1String(shape.storedUnder));
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Pictures")), *shape.storedUnder ? 1 : 0);
        EXPECT_EQ(w.AccountLink->text(), QString());
    }
}

TEST_F(PhotoWindowTest, KeysZoomAndMoveThePhoto)
{
    SizeAndSend& w = SizeAndSend::instance();
    ui().fileAnswers.push_back(photos + QStringLiteral("/101.jpg"));
    w.GetPic->click();
    ASSERT_EQ(w.frame.Sizepic.size(), QSize(453, 340));
    w.Event_KeyDown(Qt::Key_Left);
    EXPECT_EQ(w.frame.XScroll, -10);
    const int beeps = ui().beeps;
    w.Event_KeyDown(Qt::Key_Up);
    EXPECT_EQ(ui().beeps, beeps + 1);
    ui().shift = true;
    w.Event_KeyDown(Qt::Key_Left);
    EXPECT_EQ(w.Size->text(), QStringLiteral("-1"));
    EXPECT_EQ(w.frame.Sizepic.size(), QSize(457, 343));
    EXPECT_EQ(w.frame.XScroll, -10) << "a zoom keeps the position";
    ui().shift = false;
    w.KeepSettings->click();  // unticked: nothing
    w.KeepSettings->click();  // ticked again: the position goes back to 0
    EXPECT_EQ(w.frame.XScroll, 0);
}

// A chosen file that is no whole picture is named with the reason and shown nowhere; a JPEG with
// other bytes after it is read as its picture, and only the picture is ever stored.
TEST_F(PhotoWindowTest, AFileThatIsNoWholePictureIsSaidAndOnlyThePictureIsStored)
{
    QFile original(photos + QStringLiteral("/101.jpg"));
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    const QByteArray jpegBytes = original.readAll();
    auto write = [&](const QString& name, const QByteArray& bytes) {
        QFile f(photos + QLatin1Char('/') + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    write(QStringLiteral("cut.jpg"), jpegBytes.left(jpegBytes.size() / 2));
    write(QStringLiteral("notes.jpg"), QByteArray("not a picture at all"));
    write(QStringLiteral("empty.jpg"), QByteArray());

    SizeAndSend& w = SizeAndSend::instance();
    a().pic = photoOf(10, 10);
    const struct {
        const char* name;
        const char* why;
    } cases[] = {{"cut.jpg", "the picture is cut off before its end"},
                 {"notes.jpg", "it holds no picture the program can read"},
                 {"empty.jpg", "the file is empty"},
                 {"gone.jpg", "the file is missing"}};
    for (const auto& c : cases) {
        ui().fileAnswers.push_back(photos + QLatin1Char('/') + QLatin1String(c.name));
        w.GetPic->click();
        EXPECT_EQ(ui().lastMessage(), QStringLiteral("The file \"") + QLatin1String(c.name) +
                                          QStringLiteral("\" is not a picture the program can read: ") +
                                          QLatin1String(c.why) + QLatin1Char('.'));
        EXPECT_EQ(w.Photo->text(), QString()) << c.name;
        EXPECT_EQ(a().pic.size(), QSize(10, 10)) << c.name;
    }

    // 2 MB of other bytes after a JPEG: the picture is read, and an import stores the JPEG alone.
    write(QStringLiteral("101.jpg"), jpegBytes + QByteArray(2 * 1024 * 1024, 'x'));
    ui().messages.clear();
    ui().fileAnswers.push_back(photos + QStringLiteral("/101.jpg"));
    w.GetPic->click();
    EXPECT_TRUE(ui().messages.isEmpty()) << ui().lastMessage().toStdString();
    EXPECT_EQ(w.Photo->text(), QStringLiteral("101.jpg"));
    EXPECT_EQ(a().pic.size(), QSize(640, 480));
    EXPECT_EQ(rdb().ImportPictures(photos + QLatin1Char('/'), {}), 2);
    EXPECT_EQ(rdb().GetImageData(QStringLiteral("101")), jpegBytes);
    EXPECT_EQ(rdb().GetImage(QStringLiteral("102")).size(), QSize(480, 640));
}

}  // namespace
