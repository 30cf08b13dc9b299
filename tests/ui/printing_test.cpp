/*
 * Draws short texts through the printing helpers into PDF files, reads the files back and checks
 * where the words landed, in points. Most position tests go through the fixture's print(), which
 * opens a job, runs the drawing lambda, ends the job and returns the newest file, from which
 * readPdf gives each word with its page, edges and baseline. A file may be read only once its job
 * has ended, by end() or by destroying the graphics object. Other tests queue answers for the
 * printer's dialogs and look at the result, the kept settings and the messages shown. The last one
 * draws into an image and checks single pixels.
 */
#include "print_fixture.h"

#include <QPdfWriter>
#include <QPrinter>
#include <cmath>

namespace {

using PrintingTest = PrintFixture;

TEST_F(PrintingTest, HelveticaHasHelveticaWidths)
{
    // Digits are 556/1000 of an em in Helvetica; a substitute with other metrics breaks every column.
    print([](platform::Graphics& g) {
        g.setTextFont(QStringLiteral("Helvetica"));
        g.setTextSize(10);
        // Ten digits of 0.556 em at 10 points are 55.6. Bold digits have the same width, but the
        // bold W is 0.944 em, which shows that the bold face is really used.
        EXPECT_NEAR(g.stringWidth(QStringLiteral("1234567890")), 55.6, 0.05);
        g.setBold(true);
        EXPECT_NEAR(g.stringWidth(QStringLiteral("1234567890")), 55.6, 0.05);
        EXPECT_NEAR(g.stringWidth(QStringLiteral("W")), 9.44, 0.05);
        // A full Letter page, so the default layout takes nothing off for margins.
        EXPECT_NEAR(g.width(), 612, 0.01);
        EXPECT_NEAR(g.height(), 792, 0.01);
    });
}

// The text is right-aligned in a field 100 points wide that starts at x.
TEST_F(PrintingTest, PrintLeftEndsTheTextAtXPlus100)
{
    struct Case {
        QString text;
        qint64 x, y;
    };
    const QVector<Case> cases = {
        {QStringLiteral("12.50"), 200, 100},
        {QStringLiteral("-1234.56"), 10, 200},
        // Wider than the field: starts left of x and still ends at x + 100.
        {QStringLiteral("A rather long text that is wider than one hundred points"), 300, 300},
    };
    // Measured inside the job with the font that draws the text, because the expected left edge
    // depends on that width.
    QVector<double> widths;
    const QString pdf = print([&](platform::Graphics& g) {
        g.setTextSize(10);
        for (const Case& c : cases) {
            widths << g.stringWidth(c.text);
            Printing::PrintLeft(&g, c.text, c.x, c.y);
        }
        Printing::PrintLeft(&g, QString(), 50, 400);
    });
    const PdfPages pages = readPdf(pdf);
    for (int i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        // The PDF is searched word by word, so the first word supplies the left edge of the text
        // and the last word its right edge. For the two numbers both are the same word.
        const QString firstWord = c.text.section(QLatin1Char(' '), 0, 0);
        const PdfWord w = pages.first(firstWord);
        ASSERT_EQ(w.page, 1) << firstWord.toStdString();
        // The left edge is x + 100 minus the width cut to whole points.
        EXPECT_NEAR(w.xMin, c.x + 100 - std::trunc(widths[i]), 0.05) << c.text.toStdString();
        EXPECT_NEAR(w.baseline(), c.y, 0.2);
        const QString lastWord = c.text.section(QLatin1Char(' '), -1);
        const PdfWord last = pages.first(lastWord);
        // Cutting the width moves the text right by less than a point. A width of 55.6 counts as
        // 55, so the text starts at x + 45 and ends at x + 100.6, between the two limits.
        EXPECT_GE(last.xMax, c.x + 100 - 0.1);
        EXPECT_LE(last.xMax, c.x + 101 + 0.1);
    }
    EXPECT_LT(pages.first(QStringLiteral("A")).xMin, 300);
    EXPECT_TRUE(ui().messages.isEmpty()) << ui().lastMessage().toStdString();
}

// PRNT and PrintLft add the application's offsets to x and y, while PrintLeft ignores them.
TEST_F(PrintingTest, OffsetsMovePrntAndPrintLftButNotPrintLeft)
{
    a().Horizontal = 5;
    a().Verticle = 7;
    double w = 0;
    const QString pdf = print([&](platform::Graphics& g) {
        g.setTextSize(10);
        w = std::trunc(g.stringWidth(QStringLiteral("Plain")));
        Printing::PRNT(&g, QStringLiteral("Prnt"), 100, 100);
        Printing::PrintLeft(&g, QStringLiteral("Plain"), 100, 200);
        Printing::PrintLft(&g, QStringLiteral("Plain"), 100, 300);
        // With the offsets this lands at -15, 907, outside the 612 by 792 page. It must not
        // disturb the other words.
        Printing::PRNT(&g, QStringLiteral("Negative"), -20, 900);
    });
    const PdfPages pages = readPdf(pdf);
    EXPECT_NEAR(pages.first(QStringLiteral("Prnt")).xMin, 105, 0.05);
    EXPECT_NEAR(pages.first(QStringLiteral("Prnt")).baseline(), 107, 0.2);
    const QVector<PdfWord> plain = pages.find(QStringLiteral("Plain"));
    ASSERT_EQ(plain.size(), 2);
    // 100 + 100 - w, without an offset. The second one starts 5 further right and sits 7 lower.
    EXPECT_NEAR(plain[0].xMin, 200 - w, 0.05);
    EXPECT_NEAR(plain[0].baseline(), 200, 0.2);
    EXPECT_NEAR(plain[1].xMin, 205 - w, 0.05);
    EXPECT_NEAR(plain[1].baseline(), 307, 0.2);
}

// PrintLft reports under the name PrintLeft, which is why that message is expected twice.
TEST_F(PrintingTest, AMissingContextShowsOneMessagePerText)
{
    Printing::PRNT(nullptr, QStringLiteral("x"), 1, 1);
    Printing::PrintLeft(nullptr, QStringLiteral("x"), 1, 1);
    Printing::PrintLft(nullptr, QStringLiteral("x"), 1, 1);
    // A job that has ended is no context to draw into either.
    auto g = Printing::OpenPrinter();
    ASSERT_TRUE(g);
    g->end();
    // The pointer is still valid here, so a test for null alone would not catch this case.
    Printing::PRNT(g.get(), QStringLiteral("x"), 1, 1);
    EXPECT_EQ(ui().messages, QStringList({QStringLiteral("There was a nilObjectException in PRNT"),
                                          QStringLiteral("There was a nilObjectException in PrintLeft"),
                                          QStringLiteral("There was a nilObjectException in PrintLeft"),
                                          QStringLiteral("There was a nilObjectException in PRNT")}));
}

TEST_F(PrintingTest, PageSetupKeepsTheChoiceAsTextOnlyWhenConfirmed)
{
    const QPageLayout landscape(QPageSize(QPageSize::Legal), QPageLayout::Landscape, QMarginsF(18, 36, 18, 36),
                                QPageLayout::Point);
    printer().pageSetupChoice = landscape;
    // The first call uses up this answer and is declined. The second finds the list empty and
    // counts as confirmed.
    printer().pageSetupAnswers = {false};
    EXPECT_FALSE(Printing::PageSetup());
    EXPECT_TRUE(a().PageSetupPrefs.isEmpty());

    EXPECT_TRUE(Printing::PageSetup());
    // The size is written in portrait order even for landscape, and the orientation is kept
    // separately. Margins are in points.
    EXPECT_EQ(a().PageSetupPrefs, QStringLiteral("size=612x1008;orientation=landscape;margins=18,36,18,36"));
    const auto back = Printing::PageSetupPrefsLayout();
    ASSERT_TRUE(back);
    EXPECT_EQ(back->pageSize().id(), QPageSize::Legal);
    EXPECT_EQ(back->orientation(), QPageLayout::Landscape);
    EXPECT_EQ(back->margins(QPageLayout::Point), QMarginsF(18, 36, 18, 36));

    // The kept layout reaches the printer, and the printout is laid out on it.
    const QString pdf = [&] {
        auto g = Printing::OpenPrinter(Printing::PageSetupPrefsLayout());
        // Landscape swaps the sides, and the drawing area is what the margins leave: 1008 - 18 -
        // 18 by 612 - 36 - 36.
        EXPECT_NEAR(g->width(), 1008 - 36, 0.01);
        EXPECT_NEAR(g->height(), 612 - 72, 0.01);
        g->drawString(QStringLiteral("Corner"), 0, 10);
        return printer().files.last();
    }();
    const PdfPages pages = readPdf(pdf);
    // x = 0 is the edge of the printable area, so the word stands 18 points from the edge of the
    // paper.
    EXPECT_NEAR(pages.first(QStringLiteral("Corner")).xMin, 18, 0.05);
}

TEST_F(PrintingTest, ASystemPrinterJobAlsoWorksInPoints)
{
    // The system printer's job at its fine resolution, sent to a file instead of a printer.
    const QString pdf = programFile(QStringLiteral("system.pdf"));
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(pdf);
    printer->setPageLayout(platform::PdfPrinter::defaultLayout());
    {
        // The inner block destroys g, and with it ends the job, before the file is read.
        platform::Graphics g(std::move(printer));
        ASSERT_TRUE(g.isActive());
        // Looser than for the PDF printer, because the page is measured in whole device dots here
        // and converted to points.
        EXPECT_NEAR(g.width(), 612, 0.5);
        g.setTextSize(10);
        Printing::PrintLeft(&g, QStringLiteral("1234567890"), 200, 300);
        EXPECT_TRUE(g.nextPage());
        Printing::PRNT(&g, QStringLiteral("Second"), 72, 144);
    }
    const PdfPages pages = readPdf(pdf);
    EXPECT_EQ(pages.pageCount, 2);
    // 200 + 100 minus the width of 55.6 cut to 55, the same rule as on the PDF printer.
    EXPECT_NEAR(pages.first(QStringLiteral("1234567890")).xMin, 300 - 55, 0.1);
    EXPECT_NEAR(pages.first(QStringLiteral("1234567890")).baseline(), 300, 0.2);
    EXPECT_NEAR(pages.first(QStringLiteral("Second"), 2).xMin, 72, 0.1);
}

// A text is taken whole or not at all: a missing part, a size that is not a number or is negative,
// an unknown orientation or only three margins give no layout. Margins must also fit the page, and
// 400 + 400 is more than 612.
TEST(PageLayoutText, MalformedTextsGiveNoLayout)
{
    const char* bad[] = {"", "size=612x792", "size=axb;orientation=portrait;margins=0,0,0,0",
                         "size=612x792;orientation=sideways;margins=0,0,0,0",
                         "size=612x792;orientation=portrait;margins=0,0,0",
                         "size=612x792;orientation=portrait;margins=400,0,400,0", "garbage",
                         "size=-5x792;orientation=portrait;margins=0,0,0,0"};
    for (const char* text : bad)
        EXPECT_FALSE(platform::pageLayoutFromText(QString::fromUtf8(text))) << text;
    const auto a4 = platform::pageLayoutFromText(QStringLiteral("size=595.28x841.89;orientation=portrait;margins=0,0,0,0"));
    ASSERT_TRUE(a4);
    // The measurements are matched to the standard size, so the result is A4 and not a custom
    // size.
    EXPECT_EQ(a4->pageSize().id(), QPageSize::A4);
}

// A name set with NameJob serves one job only. The second job below therefore falls back to
// Printout, and the time keeps two jobs of the same kind apart.
TEST_F(PrintingTest, EachJobIsNamedByItsKindAndTime)
{
    Printing::NameJob(QStringLiteral("Mailing Labels"));
    ASSERT_TRUE(Printing::OpenPrinter());
    // A job its caller did not name still gets a name of its own.
    clock().set(QDateTime(QDate(2026, 12, 16), QTime(10, 31, 5)));
    ASSERT_TRUE(Printing::OpenPrinter());
    Printing::NameJob(QStringLiteral("Mailing Labels"));
    ASSERT_TRUE(Printing::OpenPrinter());
    EXPECT_EQ(printer().jobNames, (QStringList{"Mailing Labels 2026-12-16 10_30_00", "Printout 2026-12-16 10_31_05",
                                               "Mailing Labels 2026-12-16 10_31_05"}));
}

// Cancelling is the user's choice, so it gives no job and, unlike a failed start, no message.
TEST_F(PrintingTest, ACancelledPrinterDialogPrintsNothing)
{
    printer().printerAnswers = {false};
    EXPECT_FALSE(Printing::OpenPrinter());
    EXPECT_TRUE(printer().files.isEmpty());
    EXPECT_TRUE(ui().messages.isEmpty());
}

TEST_F(PrintingTest, AJobThatCannotStartIsReportedNotPrinted)
{
    // A printer whose output cannot be written.
    a().setPrinter(std::make_unique<platform::PdfPrinter>(programFolder() + QStringLiteral("/missing/folder")));
    EXPECT_FALSE(Printing::OpenPrinter());
    EXPECT_EQ(ui().messages, QStringList{QStringLiteral("The printer could not be started, so nothing was printed.")});
}

}  // namespace

namespace {

TEST(GraphicsPicture, PicturesAndRectanglesLandWhereTheyAreAskedInPixels)
{
    QImage canvas(40, 40, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    // Drawn at 10, 20 it covers x 10 to 12 and y 20 to 21. The checks below look at both corners
    // and at the first pixel beyond each side.
    QImage photo(3, 2, QImage::Format_RGB32);
    photo.fill(Qt::red);
    platform::Graphics g(&canvas);
    g.drawPicture(photo, 10, 20);
    g.setForeColor(Qt::blue);
    g.fillRect(0, 0, 2, 2);
    // An empty picture and a context that has ended both raise the same exception, rather than
    // drawing nothing silently.
    EXPECT_THROW(g.drawPicture(QImage(), 0, 0), platform::NilObjectException);
    g.end();
    EXPECT_THROW(g.drawPicture(photo, 0, 0), platform::NilObjectException);
    EXPECT_EQ(canvas.pixelColor(10, 20), QColor(Qt::red));
    EXPECT_EQ(canvas.pixelColor(12, 21), QColor(Qt::red));
    EXPECT_EQ(canvas.pixelColor(13, 21), QColor(Qt::white));
    EXPECT_EQ(canvas.pixelColor(10, 22), QColor(Qt::white));
    EXPECT_EQ(canvas.pixelColor(1, 1), QColor(Qt::blue));
    EXPECT_EQ(canvas.pixelColor(2, 2), QColor(Qt::white));
}

}  // namespace
