// File types, the program's pictures, the help button and the HTML preview.
#include "support/app_fixture.h"
#include "ui/file_types.h"
#include "ui/help_button_widget.h"
#include "ui/html_body_viewer_window.h"
#include "ui/pictures.h"
#include "ui/zrm.h"

#include <QApplication>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(FileTypes, FiltersOfferTheRightFiles)
{
    EXPECT_EQ(FileTypes::txt().name, QStringLiteral("ZRText File"));
    EXPECT_EQ(QString(FileTypes::txt()), QStringLiteral("ZRText File (*.txt)"));
    // Compared as one string: the repeated image/jpeg, the order and the closing semicolon are all
    // part of the expected value.
    EXPECT_EQ(ImageTypes::All(), QStringLiteral("image/jpeg;text/plain;image/jpeg;image/x-bmp;image/x-macpict;"
                                                "image/jpeg2000;image/tiff;image/x-tiff;"));
    const QString filter = ImageTypes::AllFilter();
    // The character after the extension is checked too, a blank or the closing bracket. Without it
    // "*.tif" would also be found inside "*.tiff".
    for (const char* ext : {"jpg", "jpeg", "tif", "bmp", "pict", "jp2", "txt", "cpp"})
        EXPECT_TRUE(filter.contains(QStringLiteral("*.%1 ").arg(QLatin1String(ext))) ||
                    filter.contains(QStringLiteral("*.%1)").arg(QLatin1String(ext))))
            << ext;
    EXPECT_FALSE(filter.contains(QStringLiteral("*.png")));
    // Four characters, the last one a blank that must not be trimmed.
    EXPECT_EQ(ImageTypes::ImageJpeg2000().macType, QStringLiteral("jp2 "));
    // Same address, so callers share one object and may keep a reference to it.
    EXPECT_EQ(&ImageTypes::Jpeg(), &ImageTypes::Jpeg());
    EXPECT_EQ(ImageTypes::Jpeg().extensions, ImageTypes::ImageJpeg().extensions);
    EXPECT_EQ(UIFileTypes::ApplicationZip().filter(), QStringLiteral("application/zip (*.zip)"));
}

TEST(Pictures, DrawnOnceAndSized)
{
    // Tests that ran earlier in this process may have drawn the picture already, so only the
    // difference is checked, and zero is fine.
    const int before = Pictures::drawnCount();
    const QImage q1 = Pictures::QMark();
    const QImage q2 = Pictures::QMark();
    // QImage copies that share their pixels have the same key; a picture drawn anew would get
    // another one.
    EXPECT_EQ(q1.cacheKey(), q2.cacheKey());
    EXPECT_LE(Pictures::drawnCount() - before, 1);
    EXPECT_EQ(q1.size(), QSize(19, 19));
    EXPECT_EQ(Pictures::Lunchh().size(), QSize(934, 67));
    EXPECT_EQ(Pictures::Snack().size(), QSize(934, 67));
    EXPECT_NE(Pictures::Lunchh(), Pictures::Breakfast());
    EXPECT_EQ(Pictures::Startup4().size(), QSize(878, 630));
    // A pattern wider than the step would run into its neighbour when a barcode is put together.
    EXPECT_LE(Pictures::Zero1().width(), Pictures::BarcodeStep);
    EXPECT_TRUE(Pictures::code39Pattern(QLatin1Char('A')).isNull());
}

TEST(Pictures, BarcodePatternsReadBackAsCode39)
{
    const QString zbarimg = QStandardPaths::findExecutable(QStringLiteral("zbarimg"));
    // A missing tool fails the test instead of skipping it.
    ASSERT_FALSE(zbarimg.isEmpty()) << "zbarimg is needed (zbar-tools)";
    const QImage digits[] = {Pictures::Zero1(), Pictures::one1(),  Pictures::Two1(),   Pictures::Three1(),
                             Pictures::Four1(), Pictures::Five1(), Pictures::Six1(),   Pictures::Seven1(),
                             Pictures::Eight1(), Pictures::Nine1()};
    // *0123456789* the way the barcode printer draws it: one pattern every 16 points, scaled up.
    const int scale = 3;
    // Ten digits and an asterisk at each end.
    const int n = 12;
    // The 40 extra points leave 20 blank on either side, which a reader needs to find the ends of
    // the code: (12 * 16 + 40) * 3 is 696 pixels across.
    QImage sheet((n * Pictures::BarcodeStep + 40) * scale, 60 * scale, QImage::Format_RGB32);
    sheet.fill(Qt::white);
    {
        // The block ends the painter before the sheet is saved.
        QPainter p(&sheet);
        p.scale(scale, scale);
        int x = 20;
        // Moves on by the fixed step and not by the picture's width, so narrower patterns keep the
        // same spacing.
        auto put = [&](const QImage& img) {
            p.drawImage(QPoint(x, 10), img);
            x += Pictures::BarcodeStep;
        };
        // Code 39 starts and stops with an asterisk. The reader does not report them, so only the
        // digits are expected back.
        put(Pictures::Asterix1());
        for (const QImage& d : digits)
            put(d);
        put(Pictures::Asterix1());
    }
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("code39.png"));
    ASSERT_TRUE(sheet.save(file));
    QProcess z;
    z.start(zbarimg, {QStringLiteral("--quiet"), QStringLiteral("--raw"), file});
    ASSERT_TRUE(z.waitForFinished(30000));
    EXPECT_EQ(QString::fromUtf8(z.readAllStandardOutput()).trimmed(), QStringLiteral("0123456789"));
}

class HelpAndPreviewTest : public AppFixture {};

TEST_F(HelpAndPreviewTest, HelpButtonOpensThePageOfTheCurrentTitle)
{
    QWidget window;
    window.setWindowTitle(QStringLiteral("Account Manager"));
    // The window owns the button and deletes it.
    auto* help = new HelpButton(&window);
    EXPECT_FALSE(help->icon().isNull());
    help->click();
    window.setWindowTitle(QStringLiteral("Trial Lunch"));
    help->click();
    // The title is read at each click, not when the button is made. "Trial Lunch" leads to the
    // manual's base address.
    EXPECT_EQ(ui().openedUrls, QStringList({ZRM::ManualUrl(QStringLiteral("Account Manager")), ZRM::ManualBase()}));
    EXPECT_TRUE(ui().messages.isEmpty());

    // No browser takes the page: the user is told, with the address to open elsewhere.
    ui().urlsOpen = false;
    window.setWindowTitle(QStringLiteral("List Wizard"));
    help->click();
    ASSERT_EQ(ui().messages.size(), 1);
    EXPECT_TRUE(ui().lastMessage().contains(ZRM::ManualUrl(QStringLiteral("List Wizard")))) << ui().lastMessage().toStdString();
}

TEST_F(HelpAndPreviewTest, PreviewReusesOneWindow)
{
    // exists() only looks, while instance() creates the window when there is none, so this check
    // has to come first.
    EXPECT_FALSE(HTMLBodyViewer::exists());
    HTMLBodyViewer::instance().loadPage(QStringLiteral("<p>First letter</p>"), QString());
    HTMLBodyViewer* first = &HTMLBodyViewer::instance();
    EXPECT_EQ(first->windowTitle(), QStringLiteral("Untitled"));
    EXPECT_EQ(first->size(), QSize(870, 592));
    HTMLBodyViewer::instance().loadPage(QStringLiteral("<p>Second <a href=\"https://example.org/\">link</a></p>"),
                                        QString());
    EXPECT_EQ(&HTMLBodyViewer::instance(), first);
    EXPECT_TRUE(HTMLBodyViewer::HTMLViewer1()->toPlainText().contains(QStringLiteral("Second")));
    // Stands in for a click on the link, which must go to the browser and not load inside the
    // preview.
    emit HTMLBodyViewer::HTMLViewer1()->anchorClicked(QUrl(QStringLiteral("https://example.org/")));
    EXPECT_EQ(ui().openedUrls, QStringList({QStringLiteral("https://example.org/")}));
    // The page area fills the window.
    first->resize(500, 300);
    QApplication::processEvents();
    EXPECT_EQ(HTMLBodyViewer::HTMLViewer1()->geometry(), QRect(0, 0, 500, 300));
    first->close();
    // Closing only schedules the deletion; this carries it out now. From here on the pointer first
    // must not be used.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(HTMLBodyViewer::exists());
    // A new window starts at the default size, not at the 500 by 300 of the closed one.
    EXPECT_EQ(HTMLBodyViewer::instance().size(), QSize(870, 592));
    // Leaves no window behind for the tests that follow.
    HTMLBodyViewer::instance().close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace
