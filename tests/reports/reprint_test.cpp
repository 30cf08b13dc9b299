/*
 * Saves or hand-writes meal and deposit report files, prints them again and checks the result. A
 * file's numbered lines are loaded into the shared state behind a() and into ZRM::accucount, and
 * from there go through a PDF printer whose output readPdf turns back into positioned text. Tests
 * reach this path by calling the load or print functions directly, or by a double-click in the
 * last report manager. Since that state outlives each report, the tests put wrong values into it
 * before a reprint and then check which ones were replaced, cleared or left alone.
 */
#include "report_files_fixture.h"

#include "platform/printer.h"
#include "reports/deposit_posting.h"
#include "reports/last_report_window.h"
#include "reports/meal_report_files.h"
#include "reports/reprint.h"
#include "support/pdf_pages.h"
#include "ui/sortable_listbox_widget.h"

#include <QCoreApplication>
#include <QLocale>
#include <QEvent>

namespace {

// Gives each test a PDF printer it can inspect, track counts with a known filler value, and
// helpers that build report files by line number.
class Reprints : public ReportFilesFixture {
protected:
    // Not owned: SetUp hands the printer itself to a(), so this pointer is good for as long as a()
    // keeps that printer.
    platform::PdfPrinter* printer = nullptr;

    void SetUp() override
    {
        auto pdf = std::make_unique<platform::PdfPrinter>(programFolder());
        // The raw pointer has to be taken before the move, because pdf is empty afterwards.
        printer = pdf.get();
        a().setPrinter(std::move(pdf));
        a().SchoolName = "Hillside School";
        // Every track count starts at 7, a value that tells an untouched cell from one the loader
        // set to 0.
        for (auto& row : ZRM::accucount)
            for (qint64& cell : row)
                cell = 7;
    }
    void TearDown() override
    {
        // The window is closed only if the test opened it, so teardown has no need to reach for an
        // instance otherwise.
        if (LastReport::exists())
            LastReport::instance().close();
        // Objects handed to deleteLater wait for an event loop, and none runs here. Sending the
        // deferred deletes by hand destroys them before the next test starts.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // A last meal report file of the given lines (line 1 first).
    QString mealFile(const QStringList& lines, const QString& name = "2026-12-16 10_30_00.txt")
    {
        const QString path = ext("Lunch") + name;
        writeFile(path, (lines.join('\n') + '\n').toUtf8());
        return path;
    }
    // 192 + 4n lines of a meal report file: every line empty but those given.
    static QStringList mealLines(const QMap<int, QString>& set, int n = 0)
    {
        QStringList lines(192 + 4 * n);
        lines[121] = QString::number(n);
        // Keys are line numbers from 1, hence the minus 1. A key must not exceed 192 + 4n, the
        // size of the list.
        for (auto it = set.begin(); it != set.end(); ++it)
            lines[it.key() - 1] = it.value();
        return lines;
    }
    // Double-clicks the file in the last report manager, as the user does.
    void doubleClick(const QString& kind, const QString& name)
    {
        LastReport& r = LastReport::instance();
        if (kind == "Deposit")
            r.Deposit_Action(0);
        else
            r.Lunch_Action(0);
        // Selects the row by file name, since other files may be listed too.
        for (int row = 0; row < r.ReportsList->ListCount(); ++row)
            if (r.ReportsList->Cell(row, 0) == name)
                r.ReportsList->SetListIndex(row);
        // A failed ASSERT leaves just this helper, before the double-click; the calling test
        // carries on with its own checks.
        ASSERT_EQ(r.ReportsList->Cell(r.ReportsList->ListIndex(), 0), name);
        r.ReportsList_DoubleClick();
    }
};

// The meal report's own writer, read back: dates, kind, entries, item pairs and track counts.
TEST_F(Reprints, MealFileWrittenByTheReportReadsBackWholeAndClearsTheWorkTable)
{
    // The track counts follow the entries, so their first line moves from 123 with no entries to
    // 131 with two. Running both shows that the reader uses the count to find them.
    for (const int n : {0, 2}) {
        SCOPED_TRACE(n);
        MealPosting p;
        fill(p);
        a().WhichLastReport = 1;
        a().Which = "Trial Lunch";
        p.which = "Trial Lunch";
        a().DateShortDate = "2026-12-15";
        a().DateLongDate = "Tuesday, December 15, 2026";
        a().DateLongTime = "10:30:00 AM";
        a().AlaItem[0] = "Cookie";
        p.accuCount[1][0] = 5;
        p.accuCount[9][6] = 4;
        p.accuCount[10][3] = 2;
        a().Work = WorkTable();
        for (int i = 1; i <= n; ++i)
            for (int c = 1; c <= 4; ++c)
                a().Work(i, c) = QString("r%1c%2").arg(i).arg(c);
        // Everything the file should hold must be set by now, because the lines below spoil the
        // shared state so that the load has to restore it.
        const QString path = MealReportFiles::SaveMeal(p, n);
        ASSERT_FALSE(path.isEmpty());

        // What an earlier report left in the shared state.
        a().Which = "Lunch Report";
        a().DateLongDate.clear();
        // The file carries columns 1 to 4 of the work table. Columns 0 and 6, and the row after
        // the last entry, must therefore come back empty instead of keeping these values.
        a().Work(1, 0) = "T3";
        a().Work(1, 6) = "P1";
        a().Work(n + 1, 1) = "stale";
        const std::optional<Reprint::SavedLines> f = Reprint::loadLastMeal(path);
        ASSERT_TRUE(f);
        EXPECT_EQ(a().Which, "Trial Lunch");
        EXPECT_EQ(a().ReportName, "Trial Lunch");
        EXPECT_EQ(a().DateShortDate, "2026-12-15");
        EXPECT_EQ(a().DateLongDate, "Tuesday, December 15, 2026");
        EXPECT_EQ(f->line(70), "Cookie");
        EXPECT_EQ(f->line(71), "2");
        EXPECT_EQ(f->line(122), QString::number(n));
        for (int i = 1; i <= n; ++i)
            EXPECT_EQ(a().Work.at(i, 4), QString("r%1c4").arg(i));
        EXPECT_EQ(a().Work.at(n + 1, 1), "");
        EXPECT_EQ(a().Work.at(1, 0), "");
        EXPECT_EQ(a().Work.at(1, 6), "");
        EXPECT_EQ(ZRM::accucount[1][0], 5);
        EXPECT_EQ(ZRM::accucount[9][6], 4);
        EXPECT_EQ(ZRM::accucount[10][3], 2);
        // The 0 comes from the file and replaces the 7 from SetUp.
        EXPECT_EQ(ZRM::accucount[2][0], 0);
        // Row 0, row 11 and column 7 are outside the file.
        EXPECT_EQ(ZRM::accucount[0][0], 7);
        EXPECT_EQ(ZRM::accucount[11][0], 7);
        EXPECT_EQ(ZRM::accucount[1][7], 7);
    }
}

// The steps share one state and one printer, so later checks build on earlier ones: the counts of
// the first load must be gone after the second, and the dialog count carries over.
TEST_F(Reprints, MealFileTrackCountsShortFilesAndMissingFiles)
{
    // Track counts are whole numbers cut toward zero; letters count 0.
    Reprint::loadLastMeal(mealFile(mealLines({{123, "3.9"}, {124, "-2.5"}, {125, "abc"}, {192, "12"}})));
    EXPECT_EQ(ZRM::accucount[1][0], 3);
    EXPECT_EQ(ZRM::accucount[2][0], -2);
    EXPECT_EQ(ZRM::accucount[3][0], 0);
    EXPECT_EQ(ZRM::accucount[10][6], 12);

    // A file that ends after line 100: item name 15 is the last value, no entries, zero counts,
    // and the printer dialog still opens.
    QStringList lines = mealLines({{4, "Lunch Report"}, {100, "Pretzel"}, {123, "9"}});
    const QString shortFile = mealFile(lines.mid(0, 100), "short.txt");
    const std::optional<Reprint::SavedLines> f = Reprint::loadLastMeal(shortFile);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->line(100), "Pretzel");
    EXPECT_EQ(f->line(101), "");
    // The first load left 3 and 12 in these cells; lines that are absent must reset them to 0.
    EXPECT_EQ(ZRM::accucount[1][0], 0);
    EXPECT_EQ(ZRM::accucount[10][6], 0);
    ZRM::PrintLastMeal(shortFile);
    EXPECT_EQ(printer->printerDialogs, 1);
    // The entry page is printed even without entries, so there are two pages.
    EXPECT_EQ(readPdf(printer->files.value(0)).pageCount, 2);

    // A missing file: two beeps, no dialog, nothing changed.
    a().Which = "Breakfast Report";
    a().DateLongDate = "before";
    ZRM::PrintLastMeal(ext("Lunch") + "gone.txt");
    EXPECT_EQ(ui().beeps, 2);
    // Still the one dialog from the short file.
    EXPECT_EQ(printer->printerDialogs, 1);
    EXPECT_EQ(a().Which, "Breakfast Report");
    EXPECT_EQ(a().DateLongDate, "before");
    EXPECT_TRUE(ui().messages.isEmpty());
}

// The printed reprint through the last report manager: trial banner, heading, category table with
// the tray and total counts added up again, summary blocks, saved item names, track counts and the
// entry page under the saved date.
TEST_F(Reprints, MealReprintFromTheManagerPrintsTheSavedReport)
{
    QMap<int, QString> set{{1, "2026-12-15"}, {2, "Tuesday, December 15, 2026"}, {3, "10:30:00 AM"},
                           {4, "trial lunch"}, {14, "3"}, {15, "2"}, {16, "999"}, {17, "999"},
                           {18, "12.5"}, {36, "125"}, {42, "4.17"}, {57, "3055"}, {62, "3.5"},
                           {68, ""}, {69, ""}, {70, "Cookie"}, {71, "2"}, {73, "5"}, {121, "1"}};
    for (int l = 5; l <= 13; ++l)
        set[l] = QString::number(l - 4);
    for (int l = 31; l <= 34; ++l)
        set[l] = "1";
    QStringList lines = mealLines(set, 2);
    const QStringList entries{"101", "Doe, Jo", "Meal", "7.15", "102", "Roe, Al", "Milk", "3.00"};
    for (int i = 0; i < 8; ++i)
        lines[122 + i] = entries[i];
    // Track counts from line 131: track k, row j on line 131 + 10k + j - 1.
    lines[130 + 1] = "6";            // track 0, Reduced
    lines[130 + 10 * 1 + 2] = "4";   // track 1, R2
    lines[130 + 10 * 1 + 9] = "88";  // track 1, row 10: never printed
    mealFile(lines);
    a().AlaItem[0] = "Brownie";  // renamed since the run
    a().AlaItem[1] = "Juice";    // the run kept no name for B
    a().trackYesNo = true;
    a().Tracks[1] = "North";
    a().LastReportFlag = false;

    doubleClick("Lunch", "2026-12-16 10_30_00.txt");
    EXPECT_EQ(ui().beeps, 0);
    EXPECT_FALSE(a().LastReportFlag);
    const PdfPages pages = readPdf(printer->files.value(0));
    ASSERT_EQ(pages.pageCount, 2);
    EXPECT_EQ(pages.lineAt(1, 25, 18), "TRIAL LUNCH. . . . not to be used as an official report");
    EXPECT_EQ(pages.lineAt(1, 66), "2 Entries");
    EXPECT_EQ(pages.lineAt(1, 100), "Category Qty Dollars Workers Qty");
    // Each row joins a category on the left with a worker or qualifying figure on the right. Tray
    // Count is 1 + 2 + ... + 9 = 45 plus the 4 workers, giving 49. Total Count adds 3 milk and 2
    // ala carte, giving 54. Dollar lines left empty in the file print as .00.
    const char* const rows[13][2] = {{"Free 1 12.50", "Free Workers 1"},
                                     {"Reduced 2 .00", "Reduced Workers 1"},
                                     {"R-2 3 .00", "Paid Workers 1"},
                                     {"Pay 1 4 .00", "Adult Workers 1"},
                                     {"Pay 2 5 .00", "Milk Tickets"},
                                     {"Pay 3 6 .00", ""},
                                     {"Adult 7 .00", "Total Free Qualifying Meals 125 4.17"},
                                     {"Child Guest 8 .00", "Total Reduced Qualifying Meals"},
                                     {"Adult Guest 9 .00", "Total R2 Qualifying Meals"},
                                     {"Milk 3 .00", "Total Pay1 Qualifying Meals"},
                                     {"Ala Carte 2 .00", "Total Pay2 Qualifying Meals"},
                                     {"Tray Count 49 .00", "Total Pay3 Qualifying Meals"},
                                     {"Total Count 54 .00", ""}};
    for (int r = 0; r < 13; ++r) {
        // Trimming removes the space left behind where a row has no right-hand text.
        const QString expected = (QString(rows[r][0]) + ' ' + rows[r][1]).trimmed();
        EXPECT_EQ(pages.lineAt(1, 112 + 12 * r), expected) << r;
    }
    // The qualifying count ends at 475, the participation at 525.
    EXPECT_NEAR(pages.first("125").xMax, 475, 1.5);
    EXPECT_NEAR(pages.first("4.17").xMax, 525, 1.5);
    EXPECT_EQ(pages.lineAt(1, 268), "Charged Accounts");
    EXPECT_EQ(pages.lineAt(1, 280), "Charged Amount .00");
    EXPECT_EQ(pages.lineAt(1, 378), "Total Enrolled 3055");
    EXPECT_EQ(pages.lineAt(1, 448), "K AlaCarte Pay 2 3.50");
    EXPECT_EQ(pages.lineAt(1, 316), "Item Description QTY");
    // The name saved with the run wins over the present one. Where the file has an empty name, as
    // for B, the present name is used.
    EXPECT_EQ(pages.lineAt(1, 328), "A Cookie 2");
    EXPECT_EQ(pages.lineAt(1, 340), "B Juice 5");
    EXPECT_EQ(pages.lineAt(1, 628), "Z 1");
    EXPECT_TRUE(pages.find("Brownie").isEmpty());
    EXPECT_EQ(pages.lineAt(1, 562), "Reduced 6 0 0 0 0 0 0");
    EXPECT_EQ(pages.lineAt(1, 574), "R2 0 4 0 0 0 0 0");
    EXPECT_TRUE(pages.find("88").isEmpty());
    EXPECT_FALSE(pages.find("North", 1).isEmpty());
    EXPECT_EQ(pages.lineAt(1, 700), "Workers are added in to the total tray count.");
    // The entries under the saved date, with the trial trailer.
    EXPECT_FALSE(pages.find("Doe,", 2).isEmpty());
    EXPECT_FALSE(pages.find("Roe,", 2).isEmpty());
    EXPECT_FALSE(pages.find("Tuesday,", 2).isEmpty());
    EXPECT_FALSE(pages.find("official", 2).isEmpty());
    EXPECT_TRUE(pages.lineAt(2, 46).endsWith("Entries = 2"));
}

// What must not stay behind when nothing prints: the saved report's date for the next report.
TEST_F(Reprints, TheDateFlagIsClearedWhateverTheOutcome)
{
    mealFile(mealLines({{4, "Lunch Report"}}, 0));
    // The user cancels the printer dialog.
    printer->printerAnswers = {false};
    doubleClick("Lunch", "2026-12-16 10_30_00.txt");
    EXPECT_EQ(printer->printerDialogs, 1);
    EXPECT_TRUE(printer->files.isEmpty());
    // The file is loaded before the dialog opens, so the report name is set even though nothing
    // was printed.
    EXPECT_EQ(a().ReportName, "Lunch Report");
    EXPECT_FALSE(a().LastReportFlag);

    // A count that no report holds and the file does not carry: not a saved report, nothing printed.
    mealFile(mealLines({{122, "99999999"}}), "2026-12-16 11_00_00.txt");
    a().Which = "Lunch Report";
    doubleClick("Lunch", "2026-12-16 11_00_00.txt");
    EXPECT_TRUE(ui().lastMessage().contains("is not a saved report")) << ui().lastMessage().toStdString();
    EXPECT_EQ(ui().beeps, 0);
    // The bad count is refused before a second dialog can open.
    EXPECT_EQ(printer->printerDialogs, 1);
    EXPECT_FALSE(a().LastReportFlag);

    // The file went away after the listing: two beeps.
    QFile::remove(ext("Lunch") + "2026-12-16 11_00_00.txt");
    // Calls the double-click directly, because the helper would list the folder again and no
    // longer find the file. The selection still points at the removed one.
    LastReport::instance().ReportsList_DoubleClick();
    EXPECT_EQ(ui().beeps, 2);
    EXPECT_FALSE(a().LastReportFlag);
}

// The deposit report's own writer, read back and printed: summary page and entry pages.
TEST_F(Reprints, DepositFileWrittenByTheReportReprintsWhole)
{
    a().TodaysDate = QDateTime(QDate(2026, 12, 16), QTime(9, 15));
    a().Which = "trial";
    DepositPosting p;
    p.ReportDate = "2026-12-16 09:15:00";
    p.FreeAmt = "10";
    p.R2Amt = "2.5";
    p.alaAmt = "1.25";
    p.TotalDeposit = "99";
    a().Work = WorkTable();
    const QStringList entries{"1001", "DOE, JO", "10", "12.5", "57", "ROE, AL", "2.5", "-1"};
    // Spreads the flat list over rows of four: i = 5 lands in row 2, column 2, which is "ROE, AL".
    for (int i = 0; i < 8; ++i)
        a().Work(1 + i / 4, 1 + i % 4) = entries[i];
    a().Work(3, 2) = "stale";
    ASSERT_TRUE(p.SaveDepositReport(2));
    // Differs from the saved "trial", so the value checked after the reprint can come only from
    // the file.
    a().Which = "Deposit";
    a().Work(1, 6) = "P1";

    doubleClick("Deposit", "2026-12-16 09_15_00");
    EXPECT_EQ(ui().beeps, 0);
    EXPECT_EQ(a().ReportName, "DEPOSIT REPORT");
    EXPECT_EQ(a().Which, "trial");
    // The saved date is in force just for the printing; afterwards TodaysDate must match the clock
    // again.
    EXPECT_EQ(a().TodaysDate, clock().now());
    EXPECT_EQ(a().Work.at(3, 2), "");
    EXPECT_FALSE(a().LastReportFlag);
    const PdfPages pages = readPdf(printer->files.value(0));
    ASSERT_EQ(pages.pageCount, 2);
    EXPECT_EQ(pages.lineAt(1, 10),
              "DEPOSIT REPORT. . . . This a trial report not to be used as an official report");
    EXPECT_EQ(pages.lineAt(1, 22), "Hillside School");
    EXPECT_TRUE(pages.lineAt(1, 34).endsWith("2 ENTRIES"));
    // The expected date is built with the default locale, so the check does not depend on the
    // language of the machine.
    EXPECT_TRUE(pages.lineAt(1, 34).startsWith(QLocale().toString(QDate(2026, 12, 16), QLocale::LongFormat)))
        << pages.lineAt(1, 34).toStdString();
    EXPECT_EQ(pages.lineAt(1, 68), "Free 10.00");
    EXPECT_EQ(pages.lineAt(1, 92), "R-2 2.50");
    EXPECT_EQ(pages.lineAt(1, 188), "Ala Carte 1.25");
    // The total is printed as saved. The amounts set above add up to just 13.75.
    EXPECT_EQ(pages.lineAt(1, 222), "DEPOSIT TOTAL 99.00");
    EXPECT_FALSE(pages.find("official", 2).isEmpty());
    EXPECT_FALSE(pages.find("2026", 2).isEmpty());
    // The names were saved in capitals and are printed on the entry page in mixed case.
    EXPECT_FALSE(pages.find("Jo", 2).isEmpty());
    EXPECT_FALSE(pages.find("Al", 2).isEmpty());
    EXPECT_TRUE(pages.find("stale").isEmpty());
    EXPECT_TRUE(pages.find("P1").isEmpty());
}

// The file holds four entries each time and the count alone varies, so the count must decide how
// many are read.
TEST_F(Reprints, DepositCountsAsTheFileGivesThem)
{
    struct Case {
        QString count;
        int rowsRead;
        QString entriesLine;
    };
    // An empty count means no entries, and a leading space is ignored.
    const Case cases[] = {{"3", 3, "3 ENTRIES"}, {"", 0, " ENTRIES"}, {" 4", 4, "4 ENTRIES"}};
    int job = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count.toStdString());
        QStringList lines{"2026-12-14", "Monday, December 14, 2026", "9:15:00 AM", "Deposit"};
        for (int l = 5; l <= 16; ++l)
            lines << "1";
        lines << c.count;
        for (int i = 1; i <= 4; ++i)
            lines << QString::number(i) << "NAME" << "1" << "1";
        // There is no line break at the end, so with a count of 4 the last value must be read from
        // an unfinished line.
        writeFile(ext("Deposit") + "d", lines.join('\n').toUtf8());
        a().Work = WorkTable();
        ZRM::PrintLastDeposit(ext("Deposit") + "d");
        for (int i = 1; i <= 4; ++i)
            EXPECT_EQ(a().Work.at(i, 1), i <= c.rowsRead ? QString::number(i) : QString()) << i;
        const PdfPages pages = readPdf(printer->files.value(job++));
        EXPECT_EQ(pages.pageCount, 2);
        EXPECT_TRUE(pages.lineAt(1, 34).endsWith(c.entriesLine.trimmed()));
        EXPECT_TRUE(pages.find("trial").isEmpty());
        // "Entries = " and one digit make 11 characters, so this check fits counts below 10. It
        // also pins the 0 for the empty count, where the summary line shows no number.
        EXPECT_EQ(pages.lineAt(2, 46).right(11), QString("Entries = %1").arg(c.rowsRead));
    }
}

// A file that is not a saved report prints nothing, changes nothing and says so, naming the file:
// bytes that are no text, a line far longer than a report writes, and entry counts that are no
// count or that the file does not carry.
TEST_F(Reprints, AFileThatIsNotASavedReportPrintsNothingAndSaysSo)
{
    QByteArray noise(4096, '\0');
    // 7919 is odd, so each run of 256 bytes contains every byte value once, zero included. The
    // noise is the same on each run.
    for (int i = 0; i < noise.size(); ++i)
        noise[i] = char((i * 7919 + 13) % 256);
    QStringList longLine = mealLines({{4, "Lunch Report"}});
    longLine[80] = QString(1024 * 1024, QLatin1Char('A'));
    const struct {
        const char* kind;
        QByteArray bytes;
        const char* why;
    } cases[] = {
        {"Lunch", noise, "holds characters that are not text"},
        {"Lunch", (longLine.join('\n') + '\n').toUtf8(), "line 81 is longer than any report writes"},
        {"Lunch", (mealLines({{122, "-5"}}).join('\n') + '\n').toUtf8(), "its entry count \"-5\" is not a number of entries"},
        {"Lunch", (mealLines({{122, "30"}}, 2).join('\n') + '\n').toUtf8(), "it names 30 entries and holds fewer"},
        {"Deposit", QByteArray("2026-12-14\nMonday\n9:15\nDeposit\n1\n1\n1\n1\n1\n1\n1\n1\n1\n1\n1\n1\n2.5\n"),
         "its entry count \"2.5\" is not a number of entries"},
        {"Deposit", QByteArray("2026-12-14\nMonday\n9:15\nDeposit\n1\n1\n1\n1\n1\n1\n1\n1\n1\n1\n1\n1\nlots\n"),
         "its entry count \"lots\" is not a number of entries"},
        {"Lunch", QByteArray(), "it is empty"},
        {"Deposit", QByteArray("\n \n\r\n"), "it is empty"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        const QString path = ext(QLatin1String(c.kind)) + "damaged.txt";
        writeFile(path, c.bytes);
        // These values must survive, which means a file has to be checked in full before the
        // shared state is changed.
        a().Which = "before";
        a().Work = WorkTable();
        a().Work(1, 1) = "kept";
        if (QLatin1String(c.kind) == QLatin1String("Lunch"))
            ZRM::PrintLastMeal(path);
        else
            ZRM::PrintLastDeposit(path);
        const QString message = ui().lastMessage();
        EXPECT_TRUE(message.startsWith(QStringLiteral("The file \"damaged.txt\" is not a saved report ("))) << message.toStdString();
        EXPECT_TRUE(message.contains(QString::fromUtf8(c.why))) << message.toStdString();
        EXPECT_TRUE(message.endsWith(QStringLiteral("). Nothing was printed.")));
        EXPECT_EQ(printer->printerDialogs, 0);
        EXPECT_TRUE(printer->files.isEmpty());
        // A damaged file is reported by message alone; the two beeps are kept for a missing file.
        EXPECT_EQ(ui().beeps, 0);
        EXPECT_EQ(a().Which, "before");
        EXPECT_EQ(a().Work.at(1, 1), "kept");
    }
}

}  // namespace
