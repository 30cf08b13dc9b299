/*
 * Prints ID cards to PDF files and reads the pages back to check where each card landed, what it
 * says and whether its barcode scans. The same window's preview is checked by looking at single
 * pixels of the image it draws. Accounts are put both into the store and into the fixture's table,
 * since the window walks the table while photos come from the store. Expected positions are worked
 * out from the slot offsets that the first test fixes: five cards down, then a second column.
 */
#include "list_tools_fixture.h"

#include "list_tools/id_card_window.h"
#include "list_tools/id_cards.h"
#include "platform/printer.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <cmath>

namespace {

class IdCardsTest : public ListToolsFixture {
protected:
    void SetUp() override
    {
        ListToolsFixture::SetUp();
        a().SchoolName = QStringLiteral("Lincoln Elementary");
    }
    // n stored and listed accounts 1001, 1002, ...; 1002 has a photo.
    IDCardWnd& cards(int n)
    {
        // The table must hold the rows before the window prints, and the numbers run on from 1001,
        // so card i stands in slot i - 1.
        for (int i = 1; i <= n; ++i) {
            student(1000 + i, QStringLiteral("Last%1").arg(i), QStringLiteral("First%1").arg(i),
                    {{QStringLiteral("Teacher"), QStringLiteral("Room%1").arg(i)}});
            listed(QString::number(1000 + i), QStringLiteral("Last%1").arg(i), QStringLiteral("First%1").arg(i),
                   QStringLiteral("Room%1").arg(i));
        }
        if (n >= 2)
            photo(1002);
        IDCardWnd& w = IDCardWnd::instance();
        w.setList(&table);
        return w;
    }
    // The centre and baseline of an ID as printed (24-point type).
    static QPointF idAt(const PdfPages& pages, const QString& id, int page)
    {
        // A missing ID fails the page check here, but the test goes on and reports the other cards
        // too.
        const PdfWord word = pages.first(id, page);
        EXPECT_EQ(word.page, page) << id.toStdString();
        return {(word.xMin + word.xMax) / 2, word.baseline(24)};
    }
};

TEST_F(IdCardsTest, SlotsOfTheSheet)
{
    // Slots run down the left column first, 144 points apart; slot 5 starts the right column, 252
    // points across.
    const QPoint expected[] = {{0, 0},   {0, 144},   {0, 288},   {0, 432},   {0, 576},
                               {252, 0}, {252, 144}, {252, 288}, {252, 432}, {252, 576}};
    for (int s = 0; s < 10; ++s)
        EXPECT_EQ(IdCards::SlotOffset(s), expected[s]) << s;
    // The eleventh card starts again at the first place, on a new page.
    EXPECT_EQ(IdCards::SlotOffset(10), QPoint(0, 0));
    struct Case {
        const char* adjust;
        int origin;
    };
    // Text that is no number leaves the origin at 54. The fraction is dropped after adding: 54 -
    // 2.9 is 51.1 and gives 51, where cutting the adjustment to -2 first would give 52.
    for (const Case& c : {Case{"", 54}, Case{"abc", 54}, Case{"2.9", 56}, Case{"-5", 49}, Case{"-2.9", 51}})
        EXPECT_EQ(IdCards::SheetOrigin(0, 54, QLatin1String(c.adjust)), c.origin) << c.adjust;
}

TEST_F(IdCardsTest, ElevenCardsOnTwoPagesWithBarcodesThatScan)
{
    IDCardWnd& w = cards(11);
    w.BevelButton1_Action();
    ASSERT_EQ(printer().files.size(), 1);
    EXPECT_EQ(printer().pageSetupDialogs, 1);
    const PdfPages pages = readPdf(printer().files[0]);
    ASSERT_EQ(pages.pageCount, 2);
    // Slot 0: centre 54 + 126, baseline 36 + 80; with a photo the centre is 54 + 90.
    const struct {
        const char* id;
        int page;
        // Card 1005 is slot 4: 116 + 4 * 144 = 692. Card 1006 begins the second column at the
        // first height again, and 1011 begins page 2.
        double x, y;
    } where[] = {{"1001", 1, 180, 116},       {"1002", 1, 144, 260},       {"1005", 1, 180, 692},
                 {"1006", 1, 180 + 252, 116}, {"1010", 1, 180 + 252, 692}, {"1011", 2, 180, 116}};
    for (const auto& c : where) {
        const QPointF at = idAt(pages, QLatin1String(c.id), c.page);
        EXPECT_NEAR(at.x(), c.x, 1.5) << c.id;
        EXPECT_NEAR(at.y(), c.y, 1.5) << c.id;
    }
    EXPECT_EQ(pages.find(QStringLiteral("Room7")).size(), 1);
    EXPECT_EQ(pages.find(QStringLiteral("Lincoln")).size(), 11);
    QStringList scanned = readBarcodes(printer().files[0]);
    // The order in which the reader reports the codes does not matter; four-digit numbers sort as
    // text in number order.
    scanned.sort();
    QStringList expected;
    for (int i = 1; i <= 11; ++i)
        expected << QStringLiteral("CODE-39:%1").arg(1000 + i);
    EXPECT_EQ(scanned, expected);
    // The window shows the last card printed.
    EXPECT_EQ(table.ListIndex(), 10);
    EXPECT_TRUE(ui().messages.isEmpty());
}

TEST_F(IdCardsTest, SevenAndTenCardsAdjustedWithoutClass)
{
    IDCardWnd& w = cards(10);
    // Moves every card 10 down and 5 to the left, so the first ID goes from (180, 116) to (175,
    // 126).
    w.TopAdjust->setText(QStringLiteral("10"));
    w.LRAdjust->setText(QStringLiteral("-5"));
    w.IncludeTeacher->setChecked(false);
    w.BevelButton1_Action();
    const PdfPages ten = readPdf(printer().files.last());
    EXPECT_EQ(ten.pageCount, 1) << "no blank page after a full sheet";
    QPointF at = idAt(ten, QStringLiteral("1001"), 1);
    EXPECT_NEAR(at.x(), 175, 1.5);
    EXPECT_NEAR(at.y(), 126, 1.5);
    EXPECT_TRUE(ten.find(QStringLiteral("Room1")).isEmpty());

    // The window keeps working on the same table, so the new rows are printed without another
    // setList.
    table.DeleteAllRows();
    w.TopAdjust->clear();
    // An adjustment that is no number counts as none. Card 2006 is slot 5 at 180 + 252 = 432, and
    // 2007 is one step lower at 116 + 144 = 260.
    w.LRAdjust->setText(QStringLiteral("x"));
    for (int i = 1; i <= 7; ++i) {
        student(2000 + i, QStringLiteral("L"), QStringLiteral("F"));
        listed(QString::number(2000 + i), QStringLiteral("L"), QStringLiteral("F"));
    }
    w.BevelButton1_Action();
    const PdfPages seven = readPdf(printer().files.last());
    EXPECT_EQ(seven.pageCount, 1);
    at = idAt(seven, QStringLiteral("2006"), 1);
    EXPECT_NEAR(at.x(), 432, 1.5);
    EXPECT_NEAR(at.y(), 116, 1.5);
    at = idAt(seven, QStringLiteral("2007"), 1);
    EXPECT_NEAR(at.y(), 260, 1.5);
}

TEST_F(IdCardsTest, CancelledDialogsPrintNothing)
{
    IDCardWnd& w = cards(2);
    // Refusing the page setup ends the run before the printer dialog is reached; refusing the
    // printer dialog ends it before a file is made.
    printer().pageSetupAnswers = {false};
    w.BevelButton1_Action();
    EXPECT_EQ(printer().printerDialogs, 0);
    printer().printerAnswers = {false};
    w.BevelButton1_Action();
    EXPECT_EQ(printer().printerDialogs, 1);
    EXPECT_TRUE(printer().files.isEmpty());
    // The saved setup is where the dialog starts, and is never written back.
    a().PageSetupPrefs = QStringLiteral("size=612x792;orientation=portrait;margins=18,18,18,18");
    // The layout chosen in the dialog differs from the saved one, so writing it back would show in
    // the setting.
    printer().pageSetupChoice = platform::PdfPrinter::defaultLayout();
    w.BevelButton1_Action();
    EXPECT_EQ(a().PageSetupPrefs, QStringLiteral("size=612x792;orientation=portrait;margins=18,18,18,18"));
    EXPECT_TRUE(ui().messages.isEmpty());
}

TEST_F(IdCardsTest, PreviewStepsThroughTheList)
{
    IDCardWnd& w = cards(2);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("ID Card Viewer"));
    EXPECT_TRUE(w.IncludeTeacher->isChecked());
    EXPECT_TRUE(w.Card->pixmap().isNull()) << "nothing drawn before the first step";
    table.SetListIndex(-1);

    // A refused step adds two beeps, which gives 2 here and 4 after the refused step at the last
    // row.
    w.UpDownArrows1_Up();  // no row selected: beeps, nothing to draw
    EXPECT_EQ(ui().beeps, 2);
    EXPECT_EQ(table.ListIndex(), -1);
    w.UpDownArrows1_Down();
    EXPECT_EQ(table.ListIndex(), 0);
    EXPECT_FALSE(w.Card->pixmap().isNull());
    // No photo: white where the photo would stand.
    EXPECT_EQ(w.photo.pixelColor(210, 70), QColor(Qt::white));
    // The barcode of "1001" starts at x 110 - 28 and its bars begin at y 110.
    int firstInk = -1;
    // Walks along one line of pixels through the bars and stops at the first dark one, which is
    // the barcode's left edge.
    for (int x = 0; x < 252 && firstInk < 0; ++x)
        if (qGray(w.photo.pixel(x, 120)) < 128)
            firstInk = x;
    EXPECT_EQ(firstInk, 82);
    // The same column two pixels above the bars must still be light, which fixes their top edge.
    EXPECT_GT(qGray(w.photo.pixel(firstInk, 108)), 128);

    w.UpDownArrows1_Down();
    EXPECT_EQ(table.ListIndex(), 1);
    const QColor inPhoto = w.photo.pixelColor(210, 70);
    // The photo is stored as JPEG, which need not keep the colour exactly, so the test asks for a
    // clearly red pixel and not for pure red.
    EXPECT_GT(inPhoto.red(), 200);
    EXPECT_LT(inPhoto.green(), 60);
    EXPECT_EQ(w.photo.pixelColor(176, 70), QColor(Qt::white)) << "the preview's photo starts at x 180";
    w.UpDownArrows1_Down();  // the last row: beeps, the same card again
    EXPECT_EQ(ui().beeps, 4);
    EXPECT_EQ(table.ListIndex(), 1);
    // Going back to 1001 has to clear the picture of 1002 from the shared image.
    w.UpDownArrows1_Up();
    EXPECT_EQ(w.photo.pixelColor(210, 70), QColor(Qt::white)) << "the photo goes with its account";
}

}  // namespace
