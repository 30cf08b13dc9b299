/*
 * Checks the files that meal reports leave on disk: the numbered-line report of the last run, the
 * tab-separated list backup and its reload, and the listing of both by date. The save tests set
 * app state first (dates, Which, ActLike, Work), call the writer, then compare the returned path
 * and the bytes. The backup tests also read the file back, which passes through the same row
 * layout that the rebuild tables check line by line. Expected names carry 2026-12-16 10_30_00, so
 * they rely on the fixture's clock standing at that moment.
 */
#include "report_files_fixture.h"

#include "platform/text_lines.h"
#include "reports/meal_report_files.h"

using namespace MealReportFiles;

namespace {

class LastMealReportFile : public ReportFilesFixture {
protected:
    void SetUp() override
    {
        App& s = a();
        s.DateShortDate = "2026-12-15 10:30:00";
        s.DateLongDate = "Tuesday, December 15, 2026";
        s.DateLongTime = "10:30:00 AM";
        s.Which = "Lunch Report";
        s.WhichLastReport = 1;
        // Slot 1 is left unset between two used ones, matching AlaCount[0] and AlaCount[2] in
        // fill(), so a writer that closed up gaps would move Juice from its line.
        s.AlaItem[0] = "Cookie";
        s.AlaItem[2] = "Juice";
    }
    // The written file's lines, checked against its golden copy.
    QStringList saveAndCompare(MealPosting& p, qint64 n, const QString& goldenName)
    {
        // The posting is passed without const because SaveMeal changes it: an empty Pay 1
        // enrolment comes back as "0".
        const QString path = SaveMeal(p, n);
        EXPECT_EQ(path, ext("Lunch") + "2026-12-16 10_30_00.txt");
        const QByteArray bytes = readAll(path);
        // The file must end in a line feed and hold no carriage return. The golden comparison is
        // byte for byte, so a platform's own line ends would break it.
        EXPECT_TRUE(bytes.endsWith('\n'));
        EXPECT_FALSE(bytes.contains('\r'));
        if (bytes != readAll(golden(goldenName))) {
            // Leaves what was written beside the test, to compare with the golden copy.
            writeFile(goldenName + QStringLiteral(".actual"), bytes);
            ADD_FAILURE() << "differs from golden file " << goldenName.toStdString();
        }
        return TextLines::split(QString::fromUtf8(bytes));
    }
};

TEST_F(LastMealReportFile, NoEntriesGives192LinesWithRatiosAndEnrolment)
{
    MealPosting p;
    fill(p);
    p.FW = "";
    p.RW = "2";
    p.PW = "x";
    const QStringList l = saveAndCompare(p, 0, "last_meal_n0.txt");
    ASSERT_EQ(l.size(), 192);
    // Numbers lines from 1, as the report layout is counted. value() gives an empty string past
    // the end, so the size check above has to come first or a missing line would pass as an empty
    // one.
    const auto line = [&](int n) { return l.value(n - 1); };
    EXPECT_EQ(line(1), "2026-12-15 10:30:00");
    EXPECT_EQ(line(4), "Lunch Report");
    EXPECT_EQ(line(5), "150");
    EXPECT_EQ(line(11), "");      // no adult meals: empty quantity
    EXPECT_EQ(line(24), ".00");   // and its dollars
    EXPECT_EQ(line(19), ".40");
    EXPECT_EQ(line(31), "");
    EXPECT_EQ(line(36), "150");   // free workers empty: the quantity alone
    EXPECT_EQ(line(37), "3");     // 2 reduced workers + 1
    EXPECT_EQ(line(39), "0");     // text worker field counts 0, empty Pay 1 gives 0
    EXPECT_EQ(line(42), "3.00");  // 150 / 50
    EXPECT_EQ(line(43), "1.00");  // 3 / 3
    EXPECT_EQ(line(44), ".01");   // R-2 0.007 rounds up
    EXPECT_EQ(line(45), ".00");   // 0 / 0
    EXPECT_EQ(line(46), ".00");   // Pay 2 0.007 counts as nothing
    EXPECT_EQ(line(47), ".00");
    EXPECT_EQ(line(51), "0");     // empty Pay 1 enrolment becomes 0
    EXPECT_EQ(p.EnrolledP1, "0");
    EXPECT_EQ(line(54), "");      // an empty adult enrolment stays empty
    EXPECT_EQ(p.EnrolledAdult, "");
    // The sum of the enrolments, with the empty ones counting as nothing: 50 + 3 + 1000 + 1000 +
    // 1000 + 2.
    EXPECT_EQ(line(57), "3055");
    EXPECT_EQ(line(58), "1.25");
    EXPECT_EQ(line(67), "2.00");
    EXPECT_EQ(line(68), "1");
    EXPECT_EQ(line(69), "3.50");
    EXPECT_EQ(line(70), "Cookie");
    EXPECT_EQ(line(71), "2");
    EXPECT_EQ(line(74), "Juice");
    EXPECT_EQ(line(122), "0");
    EXPECT_EQ(line(123), "0");
}

TEST_F(LastMealReportFile, TwoEntriesWithTracksGive200LinesAndTheRatioCases)
{
    MealPosting p;
    fill(p);
    p.FreeQty = "1";
    p.EnrolledFree = "3";      // 1 / 3
    p.ReducedQty = "5";
    p.EnrolledReduced = "2";   // 5 / 2
    p.Pay2Qty = "2";
    p.EnrolledP2 = "3";
    // The second index is the track and the first the place within it, the reverse of the order in
    // which track() below takes them: accuCount[2][3] is read back as track(3, 2).
    p.accuCount[1][0] = 1;
    p.accuCount[2][3] = 4;
    p.accuCount[9][6] = 2;
    // Work counts both entries and fields from 1. The 2 passed to saveAndCompare is the number of
    // entries to write, four fields each.
    a().Work(1, 1) = "101";
    a().Work(1, 2) = "O'Neil, Pat";
    a().Work(1, 3) = "Meal";
    a().Work(1, 4) = "7.15";
    a().Work(2, 1) = "F12";
    a().Work(2, 2) = "Ünal, Zoë";
    a().Work(2, 3) = "2.00";
    a().Work(2, 4) = "-1.50";
    const QStringList l = saveAndCompare(p, 2, "last_meal_n2_tracks.txt");
    // Two entries add 2 * 4 lines to the 192 of a report without entries.
    ASSERT_EQ(l.size(), 200);
    const auto line = [&](int n) { return l.value(n - 1); };
    EXPECT_EQ(line(42), ".33");
    EXPECT_EQ(line(43), "2.50");
    EXPECT_EQ(line(46), ".67");
    EXPECT_EQ(line(122), "2");
    EXPECT_EQ(l.mid(122, 8), QStringList({"101", "O'Neil, Pat", "Meal", "7.15", "F12", "Ünal, Zoë", "2.00", "-1.50"}));
    const auto track = [&](int k, int c) { return line(123 + 4 * 2 + 10 * k + (c - 1)); };
    EXPECT_EQ(track(0, 1), "1");
    EXPECT_EQ(track(3, 2), "4");
    EXPECT_EQ(track(6, 9), "2");
    EXPECT_EQ(track(6, 10), "0");
}

TEST_F(LastMealReportFile, ASecondRunInTheSameSecondGetsItsOwnName)
{
    MealPosting p;
    const QString first = SaveMeal(p, 0);
    // Nothing moves the clock between the two calls, so the name is already taken and a counter is
    // added instead of overwriting the first report.
    const QString second = SaveMeal(p, 0);
    EXPECT_EQ(first, ext("Lunch") + "2026-12-16 10_30_00.txt");
    EXPECT_EQ(second, ext("Lunch") + "2026-12-16 10_30_00_2.txt");
    // Both are still listed by their day.
    EXPECT_EQ(listReports(ext("Lunch"), "Lunch", 0, QDate(2026, 12, 16), false).size(), 2);
}

// ---- List backup file ----

class ListBackupFile : public ReportFilesFixture {
protected:
    // Columns are id, name, amount, date, transaction kind, number, items and meal code, with the
    // identity at index 10. The file uses a different order, so the tests also check the mapping.
    VectorRowTable rows;
    void SetUp() override
    {
        // The first entry with its identity (past the mark and the row id), the second of an older list without.
        rows.addRow({"101", "O'Neil, Pat", "Meal", "2026/12/16 10:01:00", "1", "7", "", "L2", "", "", "0123456789abcdef0123456789abcdef"});
        // Stops after the meal code, so the writer must cope with a row too short to have an
        // identity; it leaves that field empty but still writes the tab before it.
        rows.addRow({"F12", "Back\\slash, Zoë", "2.00", "2026/12/16 10:02:00", "3", "8", "2:::1:*:Cookie:*:.75:::1:*:Chips:*:1.25", "L"});
    }
};

TEST_F(ListBackupFile, WrittenAtTheMasterAndAtStationThree)
{
    a().Which = "Breakfast Report";
    const QString header = "mealamt\tmealid\tmealname\tmealtrans\tmealtype\tMealDate\tTransNumber\tAlaCarte\tGuid\n";
    struct Case {
        qint64 station;
        QString name, code;
    } cases[] = {{0, "Breakfast-2026-12-16 10_30_00.txt", "B"}, {3, "Breakfast-2026-12-16 10_30_00_2.txt", "B3"}};
    for (const Case& c : cases) {
        a().ActLike = c.station;
        QString path;
        ASSERT_TRUE(BackupMeal(rows, &path));
        EXPECT_EQ(path, ext("RptBackup") + c.name);
        // The rows hold L2 and L, yet both lines carry the code built from Which and ActLike, so
        // the stored meal code is not what gets written.
        EXPECT_EQ(QString::fromUtf8(readAll(path)),
                  header + "Meal\t101\tO'Neil, Pat\t1\t" + c.code + "\t2026/12/16 10:01:00\t7\t\t0123456789abcdef0123456789abcdef\n" +
                      "2.00\tF12\tBack\\slash, Zoë\t3\t" + c.code +
                      "\t2026/12/16 10:02:00\t8\t2:::1:*:Cookie:*:.75:::1:*:Chips:*:1.25\t\n");
    }
    EXPECT_TRUE(ui().messages.isEmpty());
}

TEST_F(ListBackupFile, AnEmptyListGivesTheHeaderAloneAndAFailureQuits)
{
    a().Which = "Lunch Report";
    VectorRowTable none;
    QString path;
    ASSERT_TRUE(BackupMeal(none, &path));
    EXPECT_EQ(readAll(path), "mealamt\tmealid\tmealname\tmealtrans\tmealtype\tMealDate\tTransNumber\tAlaCarte\tGuid\n");

    // A backup folder that cannot be written to.
    a().ExternalsLocation = documentsFolder() + "/blocked/";
    QDir().mkpath(a().ExternalsLocation);
    // A plain file takes the name the backup folder would need, so creating anything beneath it
    // fails on every platform.
    writeFile(a().ExternalsLocation + "RptBackup", "not a folder");
    EXPECT_FALSE(BackupMeal(rows));
    ASSERT_EQ(ui().messages.size(), 1);
    EXPECT_TRUE(ui().messages[0].startsWith("There was an error: "));
    EXPECT_TRUE(ui().shown("We were unable to create the meal backup file. The program will now quit."));
    EXPECT_TRUE(a().ending());
}

TEST_F(ListBackupFile, RoundTripsThroughTheReload)
{
    a().Which = "Lunch Report";
    a().ActLike = 2;
    QString path;
    ASSERT_TRUE(BackupMeal(rows, &path));
    // The trip is not exact: the apostrophe and the backslash are dropped from names, the second
    // entry's L becomes L2 from station 2, and the rows grow to twelve fields with the id repeated
    // at the end.
    const BackupRows back = readListBackup(path);
    EXPECT_FALSE(back.failed);
    ASSERT_EQ(back.rows.size(), 2);
    EXPECT_EQ(back.rows[0], QStringList({"101", "ONeil, Pat", "Meal", "2026/12/16 10:01:00", "1", "7", "", "L2", "", "",
                                         "0123456789abcdef0123456789abcdef", "101"}));
    EXPECT_EQ(back.rows[1], QStringList({"F12", "Backslash, Zoë", "2.00", "2026/12/16 10:02:00", "3", "8",
                                         "2:::1:*:Cookie:*:.75:::1:*:Chips:*:1.25", "L2", "", "", "", "F12"}));
}

TEST_F(ListBackupFile, ReloadCases)
{
    const QString f = documentsFolder() + "/b.txt";
    // Whatever the first line says, it is taken as the header and skipped; even a bare "h" will
    // do. Blank lines add no row, and an empty file gives no rows without counting as a failure.
    struct Case {
        const char* what;
        QByteArray bytes;
        QVector<QStringList> rows;
    } cases[] = {
        {"header only", "mealamt\tmealid\tmealname\tmealtrans\tmealtype\tMealDate\tTransNumber\tAlaCarte\n", {}},
        {"empty file", "", {}},
        {"no header: the first entry is lost",
         "Meal\t1\tA\t1\tL\t2026-12-16 11:00:01\t1\t\nMilk\t2\tB\t2\tL\t2026-12-16 11:00:02\t2\t\n",
         {{"2", "B", "Milk", "2026-12-16 11:00:02", "2", "2", "", "L", "", "", "", "2"}}},
        {"CR line ends, a blank line", "h\rMeal\t3\tC\t1\tL\t2026/12/16\t3\t\r\r",
         {{"3", "C", "Meal", "2026/12/16", "1", "3", "", "L", "", "", "", "3"}}},
        {"Mac Roman name, CR LF", "h\r\nMeal\t4\tM\x9Aller\t1\tL\t2026/12/16 11:00\t4\t\r\n",
         {{"4", "M\u00F6ller", "Meal", "2026/12/16 11:00", "1", "4", "", "L", "", "", "", "4"}}},
        {"an older header: a ninth field is no identity",
         "h\tb\tc\td\te\tf\tg\th\nMeal\t5\tE\t1\tL\t2026/1/6\t5\t\tx\n",
         {{"5", "E", "Meal", "2026/1/6", "1", "5", "", "L", "", "", "", "5"}}},
    };
    for (const Case& c : cases) {
        writeFile(f, c.bytes);
        const BackupRows back = readListBackup(f);
        EXPECT_FALSE(back.failed) << c.what;
        EXPECT_EQ(back.rows, c.rows) << c.what;
    }
    // A file that cannot be read sets failed, whereas one that is read but holds a bad entry
    // leaves failed aside and explains itself in refused.
    EXPECT_TRUE(readListBackup(documentsFolder() + "/none.txt").failed);
    // A line without its kind is no entry that could be posted: the file is refused.
    writeFile(f, "h\rMeal\t3\tC\r");
    const BackupRows shortLine = readListBackup(f);
    EXPECT_TRUE(shortLine.rows.isEmpty());
    EXPECT_TRUE(shortLine.refused.contains("on line 2, the entry kind \"\"")) << shortLine.refused.toStdString();
    // An identity the program never gives is refused, not taken for none.
    writeFile(f, "mealamt\tmealid\tmealname\tmealtrans\tmealtype\tMealDate\tTransNumber\tAlaCarte\tGuid\n"
                 "Meal\t3\tC\t1\tL\t2026/12/16\t3\t\tnot-an-identity\n");
    const BackupRows badIdentity = readListBackup(f);
    EXPECT_TRUE(badIdentity.rows.isEmpty());
    EXPECT_TRUE(badIdentity.refused.contains("on line 2, the entry's identity \"not-an-identity\" is not one the program gives"))
        << badIdentity.refused.toStdString();
}

TEST(TextLinesDecode, Utf8WithMacRomanForStrayBytes)
{
    // Valid UTF-8 sequences are kept, and only bytes that do not form one fall back to a
    // single-byte reading. In the mixed case C3 AB is one letter, while the lone 8E and the final
    // C3 are each read alone.
    EXPECT_EQ(TextLines::decode("Zo\xC3\xAB"), QString::fromUtf8("Zoë"));
    EXPECT_EQ(TextLines::decode("Zo\x89"), QString::fromUtf8("Zoâ"));        // Mac Roman 0x89
    EXPECT_EQ(TextLines::decode("\xC3\xAB \x8E\xC3"), QString::fromUtf8("ë é√"));  // mixed, truncated sequence
    EXPECT_EQ(TextLines::decode("\xEF\xBB\xBFok"), "ok");
    // A byte that reads as well either way is Windows-1252; Mac Roman needs to read better.
    EXPECT_EQ(TextLines::decode("\xDB"), QString::fromUtf8("Û"));
    // CR, CR LF and LF all end a line, even mixed in one text. A blank line in the middle is kept,
    // but the final line end adds no empty line, which the report line counts above depend on.
    EXPECT_EQ(TextLines::split("a\rb\r\nc\nd"), QStringList({"a", "b", "c", "d"}));
    EXPECT_EQ(TextLines::split("a\n\nb\n"), QStringList({"a", "", "b"}));
}

// ---- Rebuild ----

TEST(RebuildFile, HeaderTable)
{
    // The first six columns decide, compared without regard to case. The fourth may have any name
    // or none, but must be there: leaving it out shifts mealtype into its place and the header is
    // rejected. Columns after the sixth are ignored.
    struct Case {
        const char* header;
        bool accepted;
    } cases[] = {
        {"mealamt\tmealid\tmealname\tmealtrans\tmealtype\tMealDate\tTransNumber\tAlaCarte", true},
        {"MEALAMT\tMealId\tmealname\tmealtrans\tMEALTYPE\tmealdate", true},
        {"mealamt\tmealid\tmealname\t\tmealtype\tMealDate", true},
        {"mealamt\tmealid\tmealname\tanything\tmealtype\tMealDate\textra\tmore\tmore", true},
        {"mealid\tmealamt\tmealname\tmealtrans\tmealtype\tMealDate", false},
        {"mealamt\tmealid\tmealname\tmealtype\tMealDate\tTransNumber", false},
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MealReportFiles::rebuildHeaderAccepted(c.header), c.accepted) << c.header;
}

TEST(RebuildFile, MealTransTable)
{
    // A transaction kind in the file is kept as it is. An empty one is worked out from the amount:
    // Meal gives 1, milk in either case gives 2, a number above zero gives 3, and zero, negative,
    // empty or other text leaves it empty.
    struct Case {
        const char* amt;
        const char* trans;
        const char* expected;
    } cases[] = {{"Meal", "", "1"}, {"MILK", "", "2"}, {"milk", "", "2"}, {"2.50", "", "3"}, {"0", "", ""},
                 {"-1.00", "", ""}, {"", "", ""},      {"Meal", "2", "2"}, {"abc", "", ""}};
    for (const Case& c : cases) {
        const QString line = QString(c.amt) + "\t7\tName\t" + c.trans + "\tL\t2026/12/16\t9\titems";
        const QStringList row = MealReportFiles::rebuildRow(line, 0);
        EXPECT_EQ(row.value(4), c.expected) << c.amt << "/" << c.trans;
        EXPECT_EQ(row, QStringList({"7", "Name", c.amt, "2026/12/16", c.expected, "9", "items", "L", "", "", "", "7"}));
    }
    // Even an empty line yields the full twelve fields, so callers can index a row without
    // checking its length.
    EXPECT_EQ(MealReportFiles::rebuildRow("", 0), QStringList(12));
    // Letters show where each field goes: the amount a moves to index 2, the date f to 3 and the
    // meal code e to 7.
    EXPECT_EQ(MealReportFiles::rebuildRow("a\tb\tc\td\te\tf\tg\th\ti\tj", 0).mid(0, 8),
              QStringList({"b", "c", "a", "f", "d", "g", "h", "e"}));
    // A file that names the identity column carries each entry's identity in its ninth field; an
    // older one has none there.
    const QString identified = "Meal\t7\tName\t1\tL\t2026/12/16\t9\t\t0123456789abcdef0123456789abcdef";
    const int field = MealReportFiles::identityField(MealReportFiles::listBackupHeader().join('\t'));
    // Fields are counted from 1 here, which leaves 0 free to mean that the header has no identity
    // column. That 0 passed to rebuildRow keeps index 10 empty.
    EXPECT_EQ(field, 9);
    EXPECT_EQ(MealReportFiles::rebuildRow(identified, field).value(10), "0123456789abcdef0123456789abcdef");
    EXPECT_EQ(MealReportFiles::identityField("mealamt\tmealid\tmealname\tmealtrans\tmealtype\tMealDate\tTransNumber\tAlaCarte"), 0);
}

// ---- Listing ----

TEST_F(ReportFilesFixture, ListingFilterTable)
{
    const QString lunch = ext("Lunch"), backups = ext("RptBackup"), deposit = ext("Deposit");
    // The first two names are the first and last second of the day, so both ends must count as
    // today. The stray files and the Old folder must not be listed.
    for (const char* n : {"2026-12-16 00_00_00.txt", "2026-12-16 23_59_59.txt", "2025-12-03 10_00_00.txt",
                          "2026-12-15 10_00_00.txt", "2026-03-05 10_00_00.txt", ".DS_Store", "notes.txt"})
        writeFile(lunch + n, "x");
    QDir().mkpath(lunch + "Old");
    writeFile(deposit + "2026-12-16 09_00_00", "x");
    // Lunchroom shares its opening letters with Lunch, so the kind has to match up to the dash,
    // though its case does not matter.
    for (const char* n : {"Lunch-2026-12-16 10_00_00.txt", "lunch-2026-12-01 10_00_00.txt",
                          "Breakfast-2026-12-16 10_00_00.txt", "Deposit-2026-12-16 10_00_00.txt",
                          "Lunchroom-2026-12-16 10_00_00.txt", "Lunch-2026-03-16 10_00_00.txt"})
        writeFile(backups + n, "x");
    const QDate today(2026, 12, 16);
    struct Case {
        QString folder, kind;
        // Month 0 asks for the given day alone; 1 to 12 asks for that month in any year, which is
        // why December also finds a file from 2025.
        int month;
        bool backup;
        QStringList names;
    } cases[] = {
        {lunch, "Lunch", 0, false, {"2026-12-16 00_00_00.txt", "2026-12-16 23_59_59.txt"}},
        {lunch, "Lunch", 12, false,
         {"2025-12-03 10_00_00.txt", "2026-12-15 10_00_00.txt", "2026-12-16 00_00_00.txt", "2026-12-16 23_59_59.txt"}},
        {lunch, "Lunch", 3, false, {"2026-03-05 10_00_00.txt"}},
        {lunch, "Lunch", 1, false, {}},
        {deposit, "Deposit", 0, false, {"2026-12-16 09_00_00"}},
        {backups, "Lunch", 0, true, {"Lunch-2026-12-16 10_00_00.txt"}},
        {backups, "Lunch", 12, true, {"Lunch-2026-12-16 10_00_00.txt", "lunch-2026-12-01 10_00_00.txt"}},
        {backups, "Breakfast", 12, true, {"Breakfast-2026-12-16 10_00_00.txt"}},
        {backups, "Snack", 12, true, {}},
    };
    for (const Case& c : cases) {
        bool reachable = false;
        QStringList got = listReports(c.folder, c.kind, c.month, today, c.backup, &reachable);
        // Sorting both sides keeps the test independent of the order in which the folder is
        // listed.
        got.sort();
        QStringList want = c.names;
        want.sort();
        EXPECT_TRUE(reachable);
        EXPECT_EQ(got, want) << c.kind.toStdString() << " " << c.month;
    }
    EXPECT_TRUE(listReports(lunch, "Lunch", 0, QDate(2026, 12, 17), false).isEmpty());
    // Starts as true so that the call itself must clear it. An unreachable folder and an empty one
    // both give an empty list, and only this flag tells them apart.
    bool reachable = true;
    EXPECT_TRUE(listReports(ext("Nowhere"), "Lunch", 0, today, false, &reachable).isEmpty());
    EXPECT_FALSE(reachable);
    // Fields are separated by dashes and counted from 1, with the kind as the first: "04
    // 09_05_03.txt" is the fourth and reads as 4. A field that is not there gives 0.
    EXPECT_EQ(nameField("Lunch-2026-03-04 09_05_03.txt", 4), 4);
    EXPECT_EQ(nameField("2026-05", 2), 5);
    EXPECT_EQ(nameField("2026-05", 3), 0);
}

}  // namespace
