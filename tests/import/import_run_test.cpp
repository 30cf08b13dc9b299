// The record import run on a real data file (and on the shared server): the three modes of the
// wizard, the older window's change pass, what a replace keeps, and the run's one transaction.
#include "import/import_run.h"
#include "store/store_fixture.h"
#include "support/family_resync.h"
#include "support/lost_server.h"
#include "support/scripted_ui.h"

#include <QFile>
#include <QScopeGuard>
#include <atomic>
#include <chrono>
#include <functional>
#include <thread>
#include <utility>

namespace {

class RecordingView : public ImportView {
public:
    QString log;
    QStringList numbers;
    void AddLog(const QString& text) override { log += text + QChar(13); }
    void setRecordNumber(const QString& number) override { numbers << number; }
    QStringList lines() const { return log.split(QChar(13)); }
};

// Answers a question only after another station has written meanwhile.
class WritesWhileAsking : public ScriptedUi {
public:
    std::function<void()> meanwhile;
    QString ask(const platform::Question& question) override
    {
        if (meanwhile)
            std::exchange(meanwhile, nullptr)();
        return ScriptedUi::ask(question);
    }
};

class ImportRunTest : public StoreFixture {
protected:
    RecordingView view;

    // A new log, and questions answered only after what the other station does meanwhile.
    WritesWhileAsking& answeredAfterOtherStation()
    {
        view = RecordingView();
        auto asking = std::make_unique<WritesWhileAsking>();
        WritesWhileAsking& questions = *asking;
        a().setUi(std::move(asking));
        return questions;
    }

    QString writeFile(const QByteArray& bytes)
    {
        const QString path = programFile(QStringLiteral("roster.txt"));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        return path;
    }

    ImportTotals run(const QString& mode, const QByteArray& bytes,
                     const QStringList& paired = {QStringLiteral("ID"), QStringLiteral("Last"), QStringLiteral("First")},
                     ImportRules::Names names = ImportRules::Names::Wizard)
    {
        ImportSetup s;
        s.mode = mode;
        s.file = writeFile(bytes);
        s.pairedNames = paired;
        s.names = names;
        return ImportRun(rdb(), view).ImportRecords(s);
    }

    ImportTotals change(const QByteArray& bytes, const QStringList& paired, ImportRules::StatusRule status = {})
    {
        ImportSetup s;
        s.file = writeFile(bytes);
        s.pairedNames = paired;
        s.names = ImportRules::Names::Window;
        s.status = status;
        return ImportRun(rdb(), view).ChangeData(s);
    }

    int accounts() { return count(QStringLiteral("SELECT COUNT(*) FROM Students WHERE ID > 0")); }
};

TEST_F(ImportRunTest, ModesExistingNewAndBadIdsByAnswer)
{
    struct Case {
        const char* mode;
        const char* id;      // the line is "<id>\tNew\tBob"; account 7 "Old, Amy" exists
        const char* answer;  // "" when no question may come
        const char* last7;   // Last of account 7 afterwards
        int accounts;        // real accounts afterwards
        qint64 imported, replaced, ignored, rejected, changed;
        const char* logLine;  // a line the log must hold ("" for none of the mode's own)
    } cases[] = {
        {"IMPORT", "8", "", "Old", 2, 1, 0, 0, 0, 0, ""},
        {"IMPORT", " 8 ", "", "Old", 2, 1, 0, 0, 0, 0, ""},
        {"IMPORT", "7", "Replace Original Record", "New", 1, 0, 1, 0, 0, 0, "Duplicate Record: 7-----Replaced"},
        {"IMPORT", "007", "Keep Original Record", "Old", 1, 0, 0, 1, 0, 0, "Duplicate Record: 7-----Kept Original"},
        {"IMPORT", "7", "Abort", "Old", 1, 0, 0, 0, 0, 0, "Import aborted by user."},
        {"MESH", "8", "", "Old", 2, 1, 0, 0, 0, 0, ""},
        {"MESH", "7", "", "Old", 1, 0, 0, 1, 0, 0, ""},
        {"CHANGE", "7", "", "New", 1, 0, 0, 0, 0, 1, ""},
        {"CHANGE", "8", "Add New Record", "Old", 2, 1, 0, 0, 0, 0, ""},
        {"CHANGE", "8", "Don't Add New", "Old", 1, 0, 0, 1, 0, 0, "Record Ignored: 8"},
        {"CHANGE", "8", "Abort", "Old", 1, 0, 0, 0, 0, 0, "Import aborted by user"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + " " + c.id + " " + c.answer);
        exec(QStringLiteral("DELETE FROM Students WHERE ID > 0"));
        addStudent(7, QStringLiteral("Old"), QStringLiteral("Amy"));
        view = RecordingView();
        ui().questions.clear();
        if (*c.answer)
            ui().answers.push_back(QLatin1String(c.answer));
        const ImportTotals t = run(QLatin1String(c.mode), QByteArray(c.id) + "\tNew\tBob\n");
        EXPECT_EQ(ui().questions.size(), *c.answer ? 1 : 0);
        EXPECT_EQ(students(7, QStringLiteral("Last")), QLatin1String(c.last7));
        EXPECT_EQ(accounts(), c.accounts);
        EXPECT_EQ(t.imported, c.imported);
        EXPECT_EQ(t.replaced, c.replaced);
        EXPECT_EQ(t.ignored, c.ignored);
        EXPECT_EQ(t.rejected, c.rejected);
        EXPECT_EQ(t.changed, c.changed);
        if (*c.logLine) {
            EXPECT_TRUE(view.lines().contains(QLatin1String(c.logLine))) << view.log.toStdString();
        }
        // The totals close every run's log.
        EXPECT_TRUE(view.lines().contains(QString::number(c.imported) + QStringLiteral(" Records were imported")));
        EXPECT_TRUE(view.lines().contains(QString::number(c.ignored) + QStringLiteral(" Records were ignored")));
    }
    // The duplicate question shows the ID as written and both names.
    exec(QStringLiteral("DELETE FROM Students WHERE ID > 0"));
    addStudent(7, QStringLiteral("Old"), QStringLiteral("Amy"));
    ui().questions.clear();
    ui().answers.push_back(QStringLiteral("Keep Original Record"));
    run(QStringLiteral("IMPORT"), "007\tNew\tBob\n");
    ASSERT_EQ(ui().questions.size(), 1);
    EXPECT_TRUE(ui().questions[0].message.endsWith(QStringLiteral("\r\rRecord ID: 007")));
    EXPECT_EQ(ui().questions[0].explanation,
              QStringLiteral("EXISTING DATABASE RECORD: \rOld, Amy\r\rRECORD YOU ARE IMPORTING: \rNew, Bob"));
}

TEST_F(ImportRunTest, IdsThatAreNoWholeNumberAboveZeroAreLoggedAndNeverTouchAnAccount)
{
    const QString lockBefore = dump(QStringLiteral("Students"));
    for (const char* mode : {"IMPORT", "CHANGE", "MESH"}) {
        view = RecordingView();
        const ImportTotals t = run(QLatin1String(mode), "ID\tLast\tFirst\n0\tZero\tZ\n-1\tLock\tL\n12abc\tMixed\tM\n\n"
                                                        "1000000000000\tLong\tL\n9007199254740993\tPast\tP\n");
        EXPECT_EQ(t.rejected, 5) << mode << ": the caption line is no rejected record";
        EXPECT_TRUE(view.lines().contains(QStringLiteral("Line 1 read as the column captions.")));
        EXPECT_TRUE(ui().questions.isEmpty()) << mode;
        EXPECT_TRUE(view.lines().contains(QStringLiteral("Line 4 skipped: the ID \"12abc\" is not a whole number from 1 to 999999999999.")));
        EXPECT_TRUE(view.lines().contains(QStringLiteral("Line 3 skipped: the ID \"-1\" is not a whole number from 1 to 999999999999.")));
    }
    EXPECT_EQ(dump(QStringLiteral("Students")), lockBefore) << "the lock row and every other row stay as they were";
}

TEST_F(ImportRunTest, PostingDatesAndFamilyIdsAreRefusedLineByLine)
{
    addFamily(501, QStringLiteral("Fam"), QStringLiteral("0"));
    addStudent(7, QStringLiteral("Old"), QStringLiteral("Amy"), {{QStringLiteral("Last_Deposit_Date"), QStringLiteral("2026-01-05")}});
    const QByteArray file = "501\tFam\tF\t2026-09-01\n"
                            "8\tA\ta\tgarbage\n"
                            "9\tB\tb\t2026-13-45\n"
                            "10\tC\tc\t12/31/2026\n"
                            "11\tD\td\t 2026-09-01 \n"
                            "12\tE\te\t\n";
    const QStringList paired{QStringLiteral("ID"), QStringLiteral("Last"), QStringLiteral("First"),
                             QStringLiteral("Last_Deposit_Date")};
    for (const char* mode : {"IMPORT", "MESH", "CHANGE"}) {
        SCOPED_TRACE(mode);
        exec(QStringLiteral("DELETE FROM Students WHERE ID > 7"));
        view = RecordingView();
        ui().questions.clear();
        if (QLatin1String(mode) == QLatin1String("CHANGE"))
            ui().answers = {QStringLiteral("Add New Record"), QStringLiteral("Add New Record")};
        const ImportTotals t = run(QLatin1String(mode), file, paired);
        EXPECT_EQ(t.imported, 2);
        EXPECT_EQ(t.rejected, 4);
        // Only the lines that may become accounts are asked about.
        EXPECT_EQ(ui().questions.size(), QLatin1String(mode) == QLatin1String("CHANGE") ? 2 : 0);
        EXPECT_TRUE(view.lines().contains(QStringLiteral("Record 501 skipped: a family has the ID 501."))) << view.log.toStdString();
        EXPECT_TRUE(view.lines().contains(QStringLiteral("Record 10 skipped: the Last_Deposit_Date \"12/31/2026\" is not a date "
                                                         "written as yyyy-mm-dd.")));
        EXPECT_TRUE(view.lines().contains(QStringLiteral("Record 9 skipped: the Last_Deposit_Date \"2026-13-45\" is no day of "
                                                         "the calendar.")));
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Students WHERE ID IN (501, 8, 9, 10)")), 0);
        EXPECT_EQ(students(11, QStringLiteral("Last_Deposit_Date")), QStringLiteral("2026-09-01"));
        EXPECT_EQ(students(12, QStringLiteral("Last_Deposit_Date")), QString());
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Families WHERE FamilyID = 501")), 1);
    }
    // The change pass of the older window holds an existing account's date to the same check.
    view = RecordingView();
    const ImportTotals t = change("7\tgarbage\n7\t2026-10-02\n", {QStringLiteral("ID"), QStringLiteral("Last_Deposit_Date")});
    EXPECT_EQ(t.rejected, 1);
    EXPECT_EQ(t.changed, 1);
    EXPECT_EQ(students(7, QStringLiteral("Last_Deposit_Date")), QStringLiteral("2026-10-02"));
}

TEST_F(ImportRunTest, AbortOnLineFiveKeepsLinesOneToFourCommitted)
{
    addStudent(5, QStringLiteral("Five"), QStringLiteral("Old"));
    ui().answers.push_back(QStringLiteral("Abort"));
    const ImportTotals t = run(QStringLiteral("IMPORT"), "1\tA\ta\n2\tB\tb\n3\tC\tc\n4\tD\td\n5\tE\te\n6\tF\tf\n");
    EXPECT_TRUE(t.aborted);
    EXPECT_EQ(t.imported, 4);
    // The number starts empty: none of an earlier run stays shown.
    EXPECT_EQ(view.numbers, (QStringList{"", "1", "2", "3", "4"}));
    // Another station sees them: the run's transaction was committed.
    auto other = otherStation();
    ASSERT_TRUE(other);
    auto rows = other->select(QStringLiteral("SELECT ID, Last FROM Students WHERE ID > 0 ORDER BY ID"));
    ASSERT_TRUE(rows);
    EXPECT_EQ(rows->rowCount(), 5);
    EXPECT_EQ(students(5, QStringLiteral("Last")), QStringLiteral("Five"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Students WHERE ID = 6")), 0);
    const QStringList lines = view.lines();
    const int aborted = lines.indexOf(QStringLiteral("Import aborted by user."));
    ASSERT_GE(aborted, 0);
    EXPECT_EQ(lines.mid(aborted + 1, 6),
              (QStringList{"", "", "4 Records were imported", "0 Records were replaced", "0 Records were ignored",
                           "0 Records were rejected"}));
}

// While another station adds or restores accounts or families, numbers are being given there: a
// run that cannot hold them for adding within the bounded wait stores nothing and says so, and
// runs once they are free again.
TEST_F(ImportRunTest, ARunWhileAnotherStationGivesNumbersWaitsABoundedTimeAndStoresNothing)
{
    if (!onServer())
        GTEST_SKIP() << "a data file that another program writes refuses the run's posting lock first";
    const int usualWait = VRN::SaveLockWaitMs;
    VRN::SaveLockWaitMs = 300;
    const auto restore = qScopeGuard([&] { VRN::SaveLockWaitMs = usualWait; });
    auto other = otherStation();
    ASSERT_TRUE(other && other->begin());
    ASSERT_TRUE(other->holdForAdding(QStringLiteral("Families")));
    for (const char* mode : {"IMPORT", "MESH", "CHANGE"}) {
        SCOPED_TRACE(mode);
        ui().messages.clear();
        const ImportTotals t = run(QLatin1String(mode), "8\tNew\tBob\n");
        EXPECT_TRUE(t.stopped);
        EXPECT_EQ(t.imported, 0);
        EXPECT_EQ(ui().messages,
                  QStringList{"Another station is adding or restoring accounts or families at the moment, so the "
                              "import did not start and nothing was imported. Start it again in a moment."});
        EXPECT_TRUE(ui().questions.isEmpty());
    }
    EXPECT_EQ(accounts(), 0);
    // The bound was the hold's alone: the station's later statements wait as usual.
    EXPECT_EQ(scalar(QStringLiteral("SHOW lock_timeout")), QStringLiteral("0"));
    ASSERT_TRUE(other->rollback());
    ui().messages.clear();
    EXPECT_EQ(run(QStringLiteral("MESH"), "8\tNew\tBob\n").imported, 1);
    EXPECT_TRUE(ui().messages.isEmpty()) << ui().lastMessage().toStdString();
    EXPECT_EQ(students(8, QStringLiteral("Last")), QStringLiteral("New"));
}

TEST_F(ImportRunTest, ReplaceRewritesTheAccountInPlaceKeepingHistoryPhotoEntriesFamilyAndUnpairedMoney)
{
    addFamily(3, QStringLiteral("Old"), QStringLiteral("1:7:"));
    addStudent(7, QStringLiteral("Old"), QStringLiteral("Amy"),
               {{QStringLiteral("Balance"), 12.5}, {QStringLiteral("Lunches"), 4}, {QStringLiteral("FamilyID"), 3},
                {QStringLiteral("Note"), QStringLiteral("allergic")}, {QStringLiteral("BirthDate"), QStringLiteral("2015-03-02")},
                {QStringLiteral("Marked"), QStringLiteral("x")}, {QStringLiteral("Status"), QStringLiteral("P2")},
                {QStringLiteral("Phone"), QStringLiteral("555")}});
    insertRow(QStringLiteral("History"), {{QStringLiteral("HistoryID"), 7}, {QStringLiteral("Trans"), QStringLiteral("L")}}, {});
    insertRow(QStringLiteral("Meal"), {{QStringLiteral("MealID"), QStringLiteral("7")}, {QStringLiteral("MealAmt"), QStringLiteral("2.50")}}, {});
    ASSERT_TRUE(rdb().AddImage(QStringLiteral("7"), jpeg()));

    ui().answers.push_back(QStringLiteral("Replace Original Record"));
    const ImportTotals t = run(QStringLiteral("IMPORT"), "7\tO'Neil\tBea\tf\t3.25\n",
                               {QStringLiteral("ID"), QStringLiteral("Last"), QStringLiteral("First"),
                                QStringLiteral("Status"), QStringLiteral("Deposit_Total")});
    EXPECT_EQ(t.replaced, 1);
    EXPECT_EQ(students(7, QStringLiteral("Last")), QStringLiteral("ONeil"));
    EXPECT_EQ(students(7, QStringLiteral("Status")), QStringLiteral("F"));
    EXPECT_EQ(students(7, QStringLiteral("Deposit_Total")).toDouble(), 3.25);
    EXPECT_EQ(students(7, QStringLiteral("Balance")).toDouble(), 12.5);
    EXPECT_EQ(students(7, QStringLiteral("Lunches")), QStringLiteral("4"));
    EXPECT_EQ(students(7, QStringLiteral("FamilyID")), QStringLiteral("3"));
    EXPECT_EQ(students(7, QStringLiteral("Note")), QStringLiteral("allergic"));
    EXPECT_EQ(students(7, QStringLiteral("BirthDate")), QStringLiteral("2015-03-02"));
    EXPECT_EQ(students(7, QStringLiteral("Marked")), QString()) << "marks clear as on any replace";
    EXPECT_EQ(students(7, QStringLiteral("Phone")), QString()) << "an unpaired text field takes the line's (none)";
    // The history row that was there, and the status change the replace made.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM History WHERE HistoryID = 7")), 2);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM History WHERE HistoryID = 7 AND Trans = 'Change Status' AND "
                                   "Amount = 'F'")),
              1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Meal WHERE MealID = '7'")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Pictures WHERE PictureID = 7")), 1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT Students FROM Families WHERE FamilyID = 3")), QStringLiteral("1:7:"));
}

// A replace keeps the status when the file has no Status column, as it keeps the money; a status
// the file does change is recorded as a change pass records it.
TEST_F(ImportRunTest, AReplaceKeepsAStatusTheFileDoesNotCarryAndRecordsOneItChanges)
{
    addStudent(7, QStringLiteral("Old"), QStringLiteral("Amy"), {{QStringLiteral("Status"), QStringLiteral("F")}});
    addStudent(8, QStringLiteral("Old"), QStringLiteral("Bob"), {{QStringLiteral("Status"), QStringLiteral("R")}});
    ui().answers = {QStringLiteral("Replace Original Record"), QStringLiteral("Replace Original Record")};
    EXPECT_EQ(run(QStringLiteral("IMPORT"), "7\tNew\tAmy\n8\tNew\tBob\n").replaced, 2);
    EXPECT_EQ(students(7, QStringLiteral("Status")), QStringLiteral("F"));
    EXPECT_EQ(students(8, QStringLiteral("Status")), QStringLiteral("R"));
    EXPECT_EQ(students(8, QStringLiteral("Last")), QStringLiteral("New"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM History")), 0);

    ui().answers = {QStringLiteral("Replace Original Record"), QStringLiteral("Replace Original Record")};
    EXPECT_EQ(run(QStringLiteral("IMPORT"), "7\tNew\tAmy\tr\n8\tNew\tBob\tr\n",
                  {QStringLiteral("ID"), QStringLiteral("Last"), QStringLiteral("First"), QStringLiteral("Status")})
                  .replaced,
              2);
    EXPECT_EQ(students(7, QStringLiteral("Status")), QStringLiteral("R"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT HistoryID || '|' || Trans || '|' || Amount FROM History")),
              QStringLiteral("7|Change Status|R"));
}

TEST_F(ImportRunTest, AReplaceKeepsWhatAnotherStationStoredWhileTheQuestionWasOpen)
{
    addStudent(7, QStringLiteral("Old"), QStringLiteral("Amy"),
               {{QStringLiteral("Balance"), 12.5}, {QStringLiteral("Lunches"), 4}, {QStringLiteral("Status"), QStringLiteral("P2")}});
    auto asking = std::make_unique<WritesWhileAsking>();
    WritesWhileAsking& questions = *asking;
    a().setUi(std::move(asking));
    auto other = otherStation();
    questions.meanwhile = [&] {
        ASSERT_TRUE(other->execute(QStringLiteral("UPDATE Students SET Balance = 2.5, Lunches = 5, Extra = 'fixed', "
                                                  "Last = 'Corrected' WHERE ID = 7")));
    };
    questions.answers = {QStringLiteral("Replace Original Record")};
    EXPECT_EQ(run(QStringLiteral("IMPORT"), "7\tO'Neil\tBea\n").replaced, 1);
    EXPECT_EQ(students(7, QStringLiteral("Balance")).toDouble(), 2.5);
    EXPECT_EQ(students(7, QStringLiteral("Lunches")), QStringLiteral("5"));
    EXPECT_EQ(students(7, QStringLiteral("Extra")), QStringLiteral("fixed"));
    EXPECT_EQ(students(7, QStringLiteral("Status")), QStringLiteral("P2"));
    EXPECT_EQ(students(7, QStringLiteral("First")), QStringLiteral("Bea"));
    // Both changed the name: the other station's stands, and the log says so.
    EXPECT_EQ(students(7, QStringLiteral("Last")), QStringLiteral("Corrected"));
    EXPECT_TRUE(view.log.contains(QStringLiteral("Record 7: changed at another station meanwhile"))) << view.log.toStdString();
}

TEST_F(ImportRunTest, ANewAccountStartsFromAnEmptyRecordNeverFromTheAccountLoadedBefore)
{
    addStudent(7, QStringLiteral("Old"), QStringLiteral("Amy"),
               {{QStringLiteral("FamilyID"), 3}, {QStringLiteral("Note"), QStringLiteral("allergic")},
                {QStringLiteral("BirthDate"), QStringLiteral("2015-03-02")}, {QStringLiteral("Grade"), QStringLiteral("4")},
                {QStringLiteral("Extra"), QStringLiteral("2026-12-16*1")}});
    ui().answers.push_back(QStringLiteral("Add New Record"));
    const ImportTotals t = run(QStringLiteral("CHANGE"), "7\tChanged\t\n9\tNew\tCal\n");
    EXPECT_EQ(t.changed, 1);
    EXPECT_EQ(t.imported, 1);
    EXPECT_EQ(students(7, QStringLiteral("First")), QStringLiteral("Amy")) << "an empty cell leaves the stored value";
    for (const char* column : {"BirthDate", "Note", "Grade", "Extra"})
        EXPECT_EQ(students(9, QLatin1String(column)), QString()) << column;
    EXPECT_EQ(students(9, QStringLiteral("FamilyID")), QStringLiteral("0"));
    EXPECT_EQ(students(9, QStringLiteral("Status")), QStringLiteral("P1"));
    EXPECT_EQ(students(9, QStringLiteral("Track")), QStringLiteral("0"));
    EXPECT_EQ(ui().questions[0].explanation, QStringLiteral("New Record: \rNew, Cal"));
}

TEST_F(ImportRunTest, RefusedInsertsAndBadAmountsAreRejectedAndLoggedWhileTheRestIsStored)
{
    refuseInserts(QStringLiteral("Students"), QStringLiteral("Last"), QStringLiteral("Refuse"));
    const ImportTotals t = run(QStringLiteral("MESH"),
                               "8\tRefuse\tX\t1.00\t2\n9\tDecimals\tY\t1.234\t2\n10\tCount\tZ\t1\t2.5\n11\tFine\tW\t-4.5\t3\n",
                               {QStringLiteral("ID"), QStringLiteral("Last"), QStringLiteral("First"),
                                QStringLiteral("Balance"), QStringLiteral("Lunches")});
    EXPECT_EQ(t.imported, 1);
    EXPECT_EQ(t.rejected, 3);
    const QStringList lines = view.lines();
    EXPECT_TRUE(lines.contains(QStringLiteral("Record rejected: 8")));
    EXPECT_TRUE(lines.contains(QStringLiteral("Record 9 skipped: the Balance \"1.234\" has more than two decimals.")));
    EXPECT_TRUE(lines.contains(QStringLiteral("Record 10 skipped: the Lunches \"2.5\" is not a whole number.")));
    EXPECT_TRUE(lines.contains(QStringLiteral("3 Records were rejected")));
    EXPECT_EQ(accounts(), 1);
    EXPECT_EQ(students(11, QStringLiteral("Balance")).toDouble(), -4.5);
    EXPECT_EQ(students(11, QStringLiteral("Lunches")), QStringLiteral("3"));
}

TEST_F(ImportRunTest, TextsWithANulCharacterAndAmountsWithANoBreakSpaceAreRejected)
{
    // The data file would keep "Do\0e" whole and the server cut it to "Do": neither is stored.
    const ImportTotals t = run(QStringLiteral("MESH"),
                               QByteArray("8\tDo\0e\tX\t1.00\n9\tNbsp\tY\t\xc2\xa0" "5.00\n10\tFine\tW\t5.00\n", 45),
                               {QStringLiteral("ID"), QStringLiteral("Last"), QStringLiteral("First"), QStringLiteral("Balance")});
    EXPECT_EQ(t.imported, 1);
    EXPECT_EQ(t.rejected, 2);
    const QStringList lines = view.lines();
    EXPECT_TRUE(lines.contains(QStringLiteral("Record 8 skipped: the Last \"Do...\" holds a NUL character (code 0), which no "
                                              "text may hold.")))
        << view.log.toStdString();
    EXPECT_TRUE(lines.contains(QString::fromUtf8("Record 9 skipped: the Balance \"\u00a05.00\" is not a number.")));
    EXPECT_EQ(accounts(), 1);
    EXPECT_EQ(students(10, QStringLiteral("Balance")).toDouble(), 5.0);
}

TEST_F(ImportRunTest, AFailedLookupStopsTheRunWithOneMessage)
{
    // The posting lock is held already (the run keeps it), so the first look-up is what fails.
    ASSERT_TRUE(rdb().LockSet());
    exec(QStringLiteral("DROP TABLE Students"));
    const ImportTotals t = run(QStringLiteral("MESH"), "8\tA\ta\n9\tB\tb\n");
    EXPECT_TRUE(t.stopped);
    EXPECT_EQ(t.imported, 0);
    // Said once the lock is given back (its row went with the table).
    rdb().LockRelease();
    ASSERT_EQ(ui().messages.size(), 1);
    EXPECT_TRUE(ui().messages[0].startsWith(QStringLiteral("The import stopped at line 1: the accounts could not be looked up")));
    // Nothing was stored, and the message claims nothing of it: the log says what was.
    EXPECT_TRUE(ui().messages[0].endsWith(QStringLiteral("The import's log says what of the file was stored.")));
}

TEST_F(ImportRunTest, RostersInTheEncodingsSpreadsheetsAndStudentSystemsSave)
{
    // Each file: "1<TAB>last<TAB>first" and its stored names.
    struct Case {
        const char* what;
        QByteArray bytes;
        const char* last;
        const char* first;
    } cases[] = {
        {"all-capitals Windows-1252", "1\tMU\xD1OZ\tJOS\xC9\r\n", "MUÑOZ", "JOSÉ"},
        {"all-capitals Windows-1252, more names", "1\tNU\xD1" "EZ\tRA\xDA" "L\r\n", "NUÑEZ", "RAÚL"},
        {"mixed-case Windows-1252", "1\tMu\xF1oz\tJos\xE9\r\n", "Muñoz", "José"},
        {"Windows-1252 apostrophe", "1\tO\x92" "Brien\tAnn\r\n", "O’Brien", "Ann"},
        {"mixed-case Mac Roman", "1\tMu\x96oz\tJos\x8E\r", "Muñoz", "José"},
        {"all-capitals Mac Roman", "1\tMU\x84OZ\tJOS\x83\r", "MUÑOZ", "JOSÉ"},
        {"Mac Roman apostrophe", "1\tO\xD5" "Brien\tAnn\r", "O’Brien", "Ann"},
        {"UTF-16 LE with its mark", QByteArray("\xFF\xFE" "1\0\t\0M\0u\0\xF1\0o\0z\0\t\0Z\0o\0\xEB\0\r\0\n\0", 28),
         "Muñoz", "Zoë"},
        {"UTF-16 BE with its mark", QByteArray("\xFE\xFF\0" "1\0\t\0M\0u\0\xF1\0o\0z\0\t\0Z\0o\0\xEB\0\r\0\n", 28),
         "Muñoz", "Zoë"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        exec(QStringLiteral("DELETE FROM Students WHERE ID > 0"));
        view = RecordingView();
        const ImportTotals t = run(QStringLiteral("IMPORT"), c.bytes);
        EXPECT_EQ(t.imported, 1) << view.log.toStdString();
        EXPECT_EQ(t.rejected, 0);
        EXPECT_EQ(students(1, QStringLiteral("Last")), QString::fromUtf8(c.last));
        EXPECT_EQ(students(1, QStringLiteral("First")), QString::fromUtf8(c.first));
    }
}

TEST_F(ImportRunTest, QuotedCellsReadAsSpreadsheetsWriteThem)
{
    // A caption line, every cell quoted, a TAB and a line break inside cells, doubled quote marks,
    // then an unquoted line and a line whose quote is never closed.
    const QByteArray file = "\"ID\"\t\"Last\"\t\"First\"\t\"Address\"\t\"City\"\r\n"
                            "\"1\"\t\"Ames\"\t\"Al\"\t\"12 Elm St\r\nApt 4\"\t\"Springfield\"\r\n"
                            "\"2\"\t\"Bell\tJr\"\t\"Bea \"\"BB\"\"\"\t\"\"\t\"Shelby\"\r\n"
                            "3\tCole\tCy\t9 Oak\tTroy\r\n"
                            "4\tDunn\t\"Di\t1 Ash\tSalem\r\n"
                            "5\tEads\tEd\t2 Ash\tSalem\r\n";
    const QStringList paired = {QStringLiteral("ID"), QStringLiteral("Last"), QStringLiteral("First"),
                                QStringLiteral("Address"), QStringLiteral("City")};
    const ImportTotals t = run(QStringLiteral("IMPORT"), file, paired);
    EXPECT_EQ(t.imported, 4) << view.log.toStdString();
    EXPECT_EQ(t.rejected, 1) << "the unclosed quote; the caption line is no rejection";
    EXPECT_TRUE(view.lines().contains(QStringLiteral("Line 1 read as the column captions.")));
    EXPECT_TRUE(view.lines().contains(QStringLiteral("Line 6 skipped: a quoted cell has no closing quote mark.")))
        << "numbered by the file's own lines, the line break inside line 2 counted";
    EXPECT_EQ(students(1, QStringLiteral("Address")), QStringLiteral("12 Elm St\r\nApt 4"));
    EXPECT_EQ(students(1, QStringLiteral("City")), QStringLiteral("Springfield")) << "the record goes on after the break";
    // Quote marks are then cleaned from names as the import always did.
    EXPECT_EQ(students(2, QStringLiteral("Last")), QStringLiteral("Bell\tJr"));
    EXPECT_EQ(students(2, QStringLiteral("First")), QStringLiteral("Bea BB"));
    EXPECT_EQ(students(2, QStringLiteral("City")), QStringLiteral("Shelby")) << "the TAB inside shifted no column";
    EXPECT_EQ(students(3, QStringLiteral("City")), QStringLiteral("Troy"));
    EXPECT_EQ(students(4, QStringLiteral("Last")), QString()) << "nothing of the bad line is stored";
    EXPECT_EQ(students(5, QStringLiteral("City")), QStringLiteral("Salem")) << "reading goes on after the bad line";
}

// A file written before the exports quoted anything: a cell that only begins with a quote mark
// swallows no later lines, and a line whose cells outnumber the captions cannot be placed and
// says so rather than being counted imported.
TEST_F(ImportRunTest, QuoteMarksOfUnquotedFilesTakeNoLinesAndUnplacedLinesAreRejected)
{
    const QByteArray file = "First\tLast\tEmail\tID\t\n"
                            "Jo\tDoe\t\"jo@school.org\t101\t\n"
                            "Al\tRoe\tal@school.org\t102\t\n"
                            "Cy\tCole\tcy@school.org\"\t103\t\n"
                            "\"Sunny\" Di\tDunn\tdi@school.org\t104\t\n"
                            "Ed\tEads\ted@school.org\t105\t\tLee\t106\t\n";
    const QStringList paired = {QStringLiteral("First"), QStringLiteral("Last"), QStringLiteral("Email"), QStringLiteral("ID")};
    const ImportTotals t = run(QStringLiteral("IMPORT"), file, paired);
    EXPECT_EQ(t.imported, 4) << view.log.toStdString();
    EXPECT_EQ(t.rejected, 1);
    EXPECT_TRUE(view.lines().contains(QStringLiteral("Line 6 skipped: it has 8 cells, but line 1 names 5 columns; its cells "
                                                     "cannot be placed.")))
        << view.log.toStdString();
    EXPECT_EQ(students(101, QStringLiteral("Last")), QStringLiteral("Doe"));
    EXPECT_EQ(students(101, QStringLiteral("Email")), QStringLiteral("jo@school.org"));
    EXPECT_EQ(students(102, QStringLiteral("First")), QStringLiteral("Al"));
    EXPECT_EQ(students(103, QStringLiteral("First")), QStringLiteral("Cy")) << "not under another line's names";
    EXPECT_EQ(students(104, QStringLiteral("First")), QStringLiteral("Sunny Di"));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Students WHERE ID IN (105, 106)")), 0);
}

TEST_F(ImportRunTest, LineEndsEncodingsAndEmptyFiles)
{
    // CR, CR LF and LF line ends, no end after the last line, a BOM; names in Windows-1252.
    const ImportTotals t = run(QStringLiteral("MESH"),
                               "\xEF\xBB\xBF" "1\tA\ta\r2\tB\tb\r\n3\tC\tc\n4\tMu\xF1oz\tZo\xEB");
    EXPECT_EQ(t.imported, 4);
    EXPECT_EQ(students(4, QStringLiteral("Last")), QStringLiteral("Muñoz"));
    EXPECT_EQ(students(4, QStringLiteral("First")), QStringLiteral("Zoë"));
    // The same bytes from an older installation are Mac Roman.
    run(QStringLiteral("MESH"), "5\tJos\x8E\tM\x9Fller\r");
    EXPECT_EQ(students(5, QStringLiteral("Last")), QStringLiteral("José"));
    EXPECT_EQ(students(5, QStringLiteral("First")), QStringLiteral("Müller"));

    for (const QString& mode : {QStringLiteral("IMPORT"), QStringLiteral("CHANGE")}) {
        view = RecordingView();
        const ImportTotals empty = run(mode, QByteArray());
        EXPECT_EQ(empty.imported + empty.rejected + empty.changed, 0);
        EXPECT_EQ(view.lines().mid(3),
                  (QStringList{"Importing New Records", "-------------------------", "", "", "",
                               "0 Records were imported", "0 Records were replaced", "0 Records were ignored",
                               "0 Records were rejected", "", "", "", "", ""}));
    }
}

TEST_F(ImportRunTest, ChangeStatusRulesKeepTheStoredStatusForAnUnknownWord)
{
    addStudent(7, QStringLiteral("Seven"), QStringLiteral("S"), {{QStringLiteral("Status"), QStringLiteral("R")}});
    addStudent(8, QStringLiteral("Eight"), QStringLiteral("E"), {{QStringLiteral("Status"), QStringLiteral("R")}});
    ImportSetup s;
    s.mode = QStringLiteral("CHANGE");
    s.file = writeFile("7\tFREE\n8\tMaybe\n");
    s.pairedNames = {QStringLiteral("ID"), QStringLiteral("Status")};
    s.status.compare = true;
    s.status.words[0] = QStringLiteral("Free");
    ImportRun(rdb(), view).ImportRecords(s);
    EXPECT_EQ(students(7, QStringLiteral("Status")), QStringLiteral("F"));
    EXPECT_EQ(students(8, QStringLiteral("Status")), QStringLiteral("R"));
    EXPECT_TRUE(view.lines().contains(QStringLiteral("Record 8: the status \"Maybe\" is no status code; R kept.")));
    // A changed status comes with its history row; a kept one writes none.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM History WHERE HistoryID = 7 AND Trans = 'Change Status' AND Amount = 'F'")),
              QStringLiteral("1"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM History WHERE HistoryID = 8")), QStringLiteral("0"));
    // The same file again changes no status, so no second row is written.
    ImportRun(rdb(), view).ImportRecords(s);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM History WHERE Trans = 'Change Status'")), QStringLiteral("1"));
}

TEST_F(ImportRunTest, ChangePassRewritesPairedFieldsOfExistingAccountsAndRejectsTheRest)
{
    addStudent(7, QStringLiteral("Seven"), QStringLiteral("S"),
               {{QStringLiteral("Balance"), 9.0}, {QStringLiteral("Status"), QStringLiteral("R")},
                {QStringLiteral("Track"), 2}, {QStringLiteral("City"), QStringLiteral("Oldtown")}});
    addStudent(8, QStringLiteral("Eight"), QStringLiteral("E"), {{QStringLiteral("Balance"), 4.0}});
    exec(QStringLiteral("DELETE FROM Prefs WHERE PNumber = '314'"));
    insertRow(QStringLiteral("Prefs"), {{QStringLiteral("PNumber"), QStringLiteral("314")}, {QStringLiteral("PValue"), QStringLiteral("North")}}, {});
    const ImportTotals t =
        change("ID\tBalance\tCity\tLunches\tStatus\tTrack\n7\t\t\"New\"town\t3\tr2\tnorth\n8\t1.50\n99\t1\n",
               {QStringLiteral("ID"), QStringLiteral("Balance"), QStringLiteral("City"), QStringLiteral("Lunches"),
                QStringLiteral("Status"), QStringLiteral("Track")});
    EXPECT_EQ(t.changed, 2);
    EXPECT_EQ(t.rejected, 1) << "ID 99; the caption line is no rejection";
    EXPECT_EQ(students(7, QStringLiteral("Balance")), QString()) << "an empty paired cell empties the field";
    EXPECT_EQ(students(7, QStringLiteral("City")), QStringLiteral("Newtown"));
    EXPECT_EQ(students(7, QStringLiteral("Status")), QStringLiteral("R2"));
    EXPECT_EQ(students(7, QStringLiteral("Track")), QStringLiteral("4"));
    EXPECT_EQ(students(8, QStringLiteral("Balance")).toDouble(), 1.5);
    EXPECT_EQ(students(8, QStringLiteral("City")), QString()) << "a cell beyond the line keeps the stored value";
    const QStringList lines = view.lines();
    const int first = lines.indexOf(QStringLiteral("Importing new data into existing records"));
    ASSERT_GE(first, 0);
    EXPECT_TRUE(lines[first + 3].startsWith(QStringLiteral("You have attempted to import balance information")));
    EXPECT_EQ(lines[first + 4], QStringLiteral("Importing City Fields"));
    EXPECT_TRUE(lines[first + 5].startsWith(QStringLiteral("You have attempted to import Lunches information")));
    EXPECT_TRUE(lines.contains(QStringLiteral("2 Records were changed")));
    EXPECT_TRUE(lines.contains(QStringLiteral("1 Records were rejected")));
    EXPECT_EQ(view.numbers, (QStringList{"", "1", "2"}));
}

// A change writes the cells its line carries and nothing else: a column the file does not pair
// keeps its stored text, also one the account's own save would put in another form.
TEST_F(ImportRunTest, AChangeWritesOnlyTheCellsItsLineCarries)
{
    const QStringList paired{QStringLiteral("ID"), QStringLiteral("Last"), QStringLiteral("City")};
    for (const bool changePass : {false, true}) {
        SCOPED_TRACE(changePass ? "change pass" : "CHANGE");
        exec(QStringLiteral("DELETE FROM Students WHERE ID > 0"));
        addStudent(7, QStringLiteral("Old"), QStringLiteral("Amy"),
                   {{QStringLiteral("Address"), QStringLiteral("1 O'Hare St")}, {QStringLiteral("Status"), QStringLiteral("p2")},
                    {QStringLiteral("Note"), QStringLiteral("says \"hi\"")}, {QStringLiteral("City"), QStringLiteral("Oldtown")},
                    {QStringLiteral("Lunches"), 4}, {QStringLiteral("Extra"), QStringLiteral("16::4:")}});
        const QString before = dump(QStringLiteral("Students"));
        const QByteArray line = "7\tNew\tNewtown\n";
        const ImportTotals t = changePass ? change(line, paired)
                                          : run(QStringLiteral("CHANGE"), line, paired, ImportRules::Names::Window);
        EXPECT_EQ(t.changed, 1);
        QString expected = before;
        expected.replace(QStringLiteral("|Old|"), QStringLiteral("|New|")).replace(QStringLiteral("Oldtown"), QStringLiteral("Newtown"));
        EXPECT_EQ(dump(QStringLiteral("Students")), expected);
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM History")), 0);
    }
}

// Logs, and lets another station write once the run has read the account and before it writes.
class WritesWhileLogging : public RecordingView {
public:
    QString when;
    std::function<void()> meanwhile;
    void AddLog(const QString& text) override
    {
        RecordingView::AddLog(text);
        if (meanwhile && text.contains(when))
            std::exchange(meanwhile, nullptr)();
    }
};

TEST_F(ImportRunTest, AChangeKeepsWhatATillStoredBetweenItsReadAndItsWrite)
{
    if (!onServer())
        GTEST_SKIP() << "the data file is held whole by the import's change: no other station writes meanwhile";
    auto other = otherStation();
    for (const bool changePass : {false, true}) {
        SCOPED_TRACE(changePass ? "change pass" : "CHANGE");
        exec(QStringLiteral("DELETE FROM Students WHERE ID > 0"));
        addStudent(7, QStringLiteral("Old"), QStringLiteral("Amy"),
                   {{QStringLiteral("Status"), QStringLiteral("R")}, {QStringLiteral("Lunches"), 4},
                    {QStringLiteral("Extra"), QStringLiteral("16::1:")}});
        WritesWhileLogging log;
        // A status word that names no code is logged after the read, before the write.
        log.when = QStringLiteral("is no status code");
        log.meanwhile = [&] {
            ASSERT_TRUE(other->execute(QStringLiteral("UPDATE Students SET Lunches = 5, Extra = '16::2:', "
                                                      "Note = 'seen' WHERE ID = 7")));
        };
        ImportSetup setup;
        setup.mode = QStringLiteral("CHANGE");
        setup.file = writeFile("7\tNew\tMaybe\n");
        setup.pairedNames = {QStringLiteral("ID"), QStringLiteral("Last"), QStringLiteral("Status")};
        setup.names = ImportRules::Names::Window;
        ImportRun run(rdb(), log);
        const ImportTotals t = changePass ? run.ChangeData(setup) : run.ImportRecords(setup);
        EXPECT_EQ(t.changed, 1);
        EXPECT_FALSE(log.meanwhile) << log.log.toStdString();
        EXPECT_EQ(students(7, QStringLiteral("Last")), QStringLiteral("New"));
        EXPECT_EQ(students(7, QStringLiteral("Status")), QStringLiteral("R"));
        EXPECT_EQ(students(7, QStringLiteral("Lunches")), QStringLiteral("5"));
        EXPECT_EQ(students(7, QStringLiteral("Extra")), QStringLiteral("16::2:"));
        EXPECT_EQ(students(7, QStringLiteral("Note")), QStringLiteral("seen"));
    }
}

// A run that a lost server cuts ends its log with the line it stopped at and what of it was
// stored, before totals that count only that: cut in its first change (nothing stored), or in the
// change after a question (the lines before the question stored). A loss while a question is open
// cuts nothing: nothing is held then, and the run connects again with its next statement.
TEST_F(ImportRunTest, ARunCutByALostServerSaysInItsLogWhereItStopped)
{
    if (!onServer())
        GTEST_SKIP() << "a data file is not lost under a run";
    struct Case {
        const char* what;
        QByteArray file;
        const char* when;  // the log line at which the session ends
        QStringList answers;
        qint64 imported;
        QString logLine;
        const char* mode = "IMPORT";
        const char* third = "First";  // the file's third column
    } cases[] = {
        {"in the first change", "ID\tLast\tFirst\n5\tNew\tEve\n6\tNew\tFay\n", "read as the column captions",
         {"OK"}, 0, QStringLiteral("The import stopped at line 2; nothing of it was stored.")},
        {"after a question", "5\tNew\tEve\n7\tNew\tBob\n8\tNew\tCy\n", "Duplicate Record: 7-----Replaced",
         {"Replace Original Record", "OK"}, 1,
         QStringLiteral("The import stopped at line 3; what the lines before line 2 did is stored and counted below.")},
        // The changes the run holds back are stored after the status word is logged.
        {"with changes held back", "7\tNew\tMaybe\n7\tNewer\tF\n5\tNew\tF\n", "is no status code", {"OK"}, 0,
         QStringLiteral("The import stopped at line 2; nothing of it was stored."), "CHANGE", "Status"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        exec(QStringLiteral("DELETE FROM Students WHERE ID > 0"));
        addStudent(7, QStringLiteral("Old"), QStringLiteral("Amy"));
        ui().questions.clear();
        ui().messages.clear();
        WritesWhileLogging log;
        log.when = QLatin1String(c.when);
        log.meanwhile = [&] { endServerSession(*rdb().RBData); };
        ui().answers = {c.answers.begin(), c.answers.end()};
        ImportSetup setup;
        setup.mode = QLatin1String(c.mode);
        setup.file = writeFile(c.file);
        setup.pairedNames = {QStringLiteral("ID"), QStringLiteral("Last"), QLatin1String(c.third)};
        const ImportTotals t = ImportRun(rdb(), log).ImportRecords(setup);
        EXPECT_TRUE(t.stopped);
        EXPECT_EQ(t.imported, c.imported);
        EXPECT_EQ(t.changed, 0);
        const QStringList lines = log.lines();
        const qsizetype said = lines.indexOf(c.logLine);
        EXPECT_GE(said, 0) << log.log.toStdString();
        EXPECT_GT(lines.indexOf(QString::number(c.imported) + QStringLiteral(" Records were imported")), said);
        // One true account: no line is told as refused for what it holds, and the totals count none.
        EXPECT_TRUE(lines.filter(QStringLiteral("Record rejected")).isEmpty()) << log.log.toStdString();
        EXPECT_EQ(t.rejected, 0);
        // What the totals count is what is stored.
        EXPECT_EQ(students(5, QStringLiteral("First")), c.imported ? QStringLiteral("Eve") : QString());
        EXPECT_EQ(students(7, QStringLiteral("Last")), QStringLiteral("Old"));
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Students WHERE ID IN (6, 8)")), 0);
    }
}

}  // namespace

namespace {

// History outlives a deleted account. A new account that an import gives such an ID shows that
// history as its own; the run cannot stop to ask as the windows do, so its log names the ID.
TEST_F(ImportRunTest, ANewAccountOnTheIdOfADeletedOneIsNamedInTheLog)
{
    struct Case {
        const char* mode;
        const char* answer;  // "" when no question may come
    } cases[] = {{"IMPORT", ""}, {"MESH", ""}, {"CHANGE", "Add New Record"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        exec(QStringLiteral("DELETE FROM Students WHERE ID > 0"));
        exec(QStringLiteral("DELETE FROM History"));
        exec(QStringLiteral("INSERT INTO History (HistoryID, Trans, Amount) VALUES (8, 'L', '2.50')"));
        exec(QStringLiteral("INSERT INTO History (HistoryID, Trans, Amount) VALUES (8, 'D', '20')"));
        view = RecordingView();
        ui().questions.clear();
        if (*c.answer)
            ui().answers.insert(ui().answers.end(), 2, QLatin1String(c.answer));
        const ImportTotals t = run(QLatin1String(c.mode), "8\tNew\tBob\n9\tFresh\tAmy\n");
        EXPECT_EQ(t.imported, 2);
        EXPECT_EQ(ui().questions.size(), *c.answer ? 2 : 0);
        EXPECT_TRUE(view.lines().contains(QStringLiteral("Record 8: The ID 8 still has 2 history rows from an account "
                                                         "that was deleted. It shows as this account's history.")))
            << view.log.toStdString();
        // An ID with no history left says nothing more.
        EXPECT_FALSE(view.log.contains(QStringLiteral("Record 9"))) << view.log.toStdString();
    }
}

TEST_F(ImportRunTest, ALongRosterIsStoredAndLoggedInTheOrderOfItsLines)
{
    // More lines than a run stores or looks up at once, among them a line the store refuses, lines
    // skipped for a family's ID and a bad amount, IDs with history left or an entry left, an ID
    // repeated a few lines on and one repeated from the first part at the end.
    refuseInserts(QStringLiteral("Students"), QStringLiteral("Last"), QStringLiteral("Refuse"));
    exec(QStringLiteral("INSERT INTO Families (FamilyID, Last, First) VALUES (1030, 'Fam', 'Ily')"));
    exec(QStringLiteral("INSERT INTO History (HistoryID, Trans, Amount) VALUES (1050, 'L', '2.50')"));
    exec(QStringLiteral("INSERT INTO History (HistoryID, Trans, Amount) VALUES (1200, 'L', '2.50')"));
    exec(QStringLiteral("INSERT INTO Application (ApplicationLink, ApplicationStatus) VALUES ('1020', 'F')"));
    QByteArray text;
    for (int id = 1000; id < 1300; ++id) {
        text += QByteArray::number(id) + '\t' + (id == 1100 ? QByteArray("Refuse") : "Last" + QByteArray::number(id)) +
                "\tFirst\t" + (id == 1150 ? "1.234" : "1.00") + '\n';
        if (id == 1010)
            text += "1005\tAgain\tSoon\t1.00\n";
    }
    text += "1002\tAgain\tLate\t1.00\n";
    ui().answers = {QStringLiteral("Keep Original Record"), QStringLiteral("Keep Original Record")};
    const ImportTotals t = run(QStringLiteral("IMPORT"), text,
                               {QStringLiteral("ID"), QStringLiteral("Last"), QStringLiteral("First"), QStringLiteral("Balance")});

    EXPECT_EQ(t.imported, 297);
    EXPECT_EQ(t.rejected, 3);
    EXPECT_EQ(t.ignored, 2);
    EXPECT_EQ(accounts(), 297);
    EXPECT_EQ(ui().messages.size(), 1) << "only the refused insert is told";
    ASSERT_EQ(ui().questions.size(), 2);
    EXPECT_EQ(ui().questions[0].explanation,
              QStringLiteral("EXISTING DATABASE RECORD: \rLast1005, First\r\rRECORD YOU ARE IMPORTING: \rAgain, Soon"));
    EXPECT_EQ(ui().questions[1].explanation,
              QStringLiteral("EXISTING DATABASE RECORD: \rLast1002, First\r\rRECORD YOU ARE IMPORTING: \rAgain, Late"));
    EXPECT_EQ(students(1005, QStringLiteral("Last")), QStringLiteral("Last1005"));
    EXPECT_EQ(students(1299, QStringLiteral("Last")), QStringLiteral("Last1299"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Students WHERE ID IN (1030, 1100, 1150)")), 0);
    // The entry left under a number given to a new account is set apart from it.
    EXPECT_EQ(scalar(QStringLiteral("SELECT ApplicationLink FROM Application")), QStringLiteral("Deleted 1020"));

    // The number counts up one account at a time, and the log follows the file's lines.
    QStringList numbers{QString()};
    for (int n = 1; n <= 297; ++n)
        numbers << QString::number(n);
    EXPECT_EQ(view.numbers, numbers);
    const QStringList inOrder = {
        QStringLiteral("Duplicate Record: 1005-----Kept Original"),
        QStringLiteral("Record 1030 skipped: a family has the ID 1030."),
        QStringLiteral("Record 1050: The ID 1050 still has 1 history row from an account that was deleted. It shows "
                       "as this account's history."),
        QStringLiteral("Record rejected: 1100"),
        QStringLiteral("Record 1150 skipped: the Balance \"1.234\" has more than two decimals."),
        QStringLiteral("Record 1200: The ID 1200 still has 1 history row from an account that was deleted. It shows "
                       "as this account's history."),
        QStringLiteral("Duplicate Record: 1002-----Kept Original"),
        QStringLiteral("297 Records were imported"),
    };
    const QStringList lines = view.lines();
    qsizetype last = -1;
    for (const QString& line : inOrder) {
        const qsizetype at = lines.indexOf(line);
        EXPECT_GT(at, last) << line.toStdString() << "\n" << view.log.toStdString();
        last = std::max(last, at);
    }
}

// A mesh over more lines than a run looks up at once passes over every account that exists and
// adds the new IDs: a new ID again a few lines on is passed over, one whose add the store refused
// is tried again (and told again), and a family's ID is skipped.
TEST_F(ImportRunTest, AMeshOfALongRosterAddsTheNewIdsAndPassesOverTheAccountsThatExist)
{
    refuseInserts(QStringLiteral("Students"), QStringLiteral("Last"), QStringLiteral("Refuse"));
    exec(QStringLiteral("INSERT INTO Families (FamilyID, Last, First) VALUES (1700, 'Fam', 'Ily')"));
    ASSERT_TRUE(rdb().RBData->begin());
    for (int id = 1000; id < 1600; ++id)
        addStudent(id, QStringLiteral("Old"), QStringLiteral("Amy"));
    ASSERT_TRUE(rdb().RBData->commit());
    QByteArray text;
    for (int id = 1000; id < 1900; ++id) {
        text += QByteArray::number(id) + '\t' + (id == 1800 ? QByteArray("Refuse") : "Last" + QByteArray::number(id)) +
                "\tFirst\n";
        if (id == 1660)
            text += "1650\tAgain\tSoon\n";
        if (id == 1805)
            text += "1800\tRefuse\tAgain\n";
    }
    text += "1005\tAgain\tLate\n";
    const ImportTotals t = run(QStringLiteral("MESH"), text);

    EXPECT_EQ(t.imported, 298);
    EXPECT_EQ(t.ignored, 602) << "the 600 accounts, 1650 again and 1005 again";
    EXPECT_EQ(t.rejected, 3);
    EXPECT_TRUE(ui().questions.isEmpty());
    EXPECT_EQ(accounts(), 898);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Students WHERE ID BETWEEN 1000 AND 1599 AND Last = 'Old'")), 600);
    EXPECT_EQ(students(1650, QStringLiteral("Last")), QStringLiteral("Last1650"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Students WHERE ID IN (1700, 1800)")), 0);
    QStringList numbers{QString()};
    for (int n = 1; n <= 298; ++n)
        numbers << QString::number(n);
    EXPECT_EQ(view.numbers, numbers);
    const QStringList lines = view.lines();
    const qsizetype family = lines.indexOf(QStringLiteral("Record 1700 skipped: a family has the ID 1700."));
    EXPECT_GE(family, 0) << view.log.toStdString();
    EXPECT_EQ(lines.count(QStringLiteral("Record rejected: 1800")), 2) << view.log.toStdString();
    EXPECT_GT(lines.indexOf(QStringLiteral("Record rejected: 1800")), family);
}

TEST_F(ImportRunTest, AnIdAnotherStationGaveWhileAQuestionWasOpenIsAskedAboutNotAddedAgain)
{
    addStudent(7, QStringLiteral("Old"), QStringLiteral("Amy"));
    auto asking = std::make_unique<WritesWhileAsking>();
    WritesWhileAsking& questions = *asking;
    a().setUi(std::move(asking));
    auto other = otherStation();
    questions.meanwhile = [&] {
        ASSERT_TRUE(other->execute(QStringLiteral("INSERT INTO Students (ID, Last, First) VALUES (9, 'Given', 'There')")));
    };
    questions.answers = {QStringLiteral("Keep Original Record"), QStringLiteral("Keep Original Record")};
    const ImportTotals t = run(QStringLiteral("IMPORT"), "7\tNew\tBob\n8\tNew\tCy\n9\tNew\tDi\n");
    EXPECT_EQ(t.imported, 1);
    EXPECT_EQ(t.ignored, 2);
    EXPECT_EQ(t.rejected, 0);
    ASSERT_EQ(questions.questions.size(), 2);
    EXPECT_TRUE(questions.questions[1].message.endsWith(QStringLiteral("Record ID: 9")));
    EXPECT_TRUE(questions.messages.isEmpty());
    EXPECT_EQ(students(9, QStringLiteral("Last")), QStringLiteral("Given"));
    EXPECT_EQ(students(8, QStringLiteral("Last")), QStringLiteral("New"));
}

// Nothing is held while a question is open: the answer is carried out on what the question
// showed. Another account under the ID than the one the question showed, or the ID taken since by
// an account or a family: the line is read again, and an account it never showed is not written
// without a question that names both.
TEST_F(ImportRunTest, AnAnswerIsCarriedOutOnWhatTheQuestionShowed)
{
    const QString readAgain = QStringLiteral("Record %1: what is stored under this ID changed at another station while "
                                             "the question was open; the line is read again.");
    const QString givenMeanwhile = QStringLiteral("Record 8: another station gave this ID to Given, Gil while the "
                                                  "question was open; New, Bob was not added.");
    struct Case {
        const char* what;
        const char* mode;
        const char* line;
        const char* meanwhile;  // what the other station stores while the first question is open
        QStringList answers;
        int questions;
        const char* afterwards;  // Last, First of the ID's account afterwards
        qint64 imported, replaced, ignored, rejected, changed;
        QString logLine;
    } cases[] = {
        {"another child under the ID", "IMPORT", "7\tNew\tBob\n",
         "DELETE FROM Students WHERE ID = 7; INSERT INTO Students (ID, Last, First) VALUES (7, 'Given', 'Gil')",
         {"Replace Original Record", "Keep Original Record"}, 2, "Given, Gil", 0, 0, 1, 0, 0, readAgain.arg(7)},
        {"the child renumbered away", "IMPORT", "7\tNew\tBob\n", "UPDATE Students SET ID = 17 WHERE ID = 7",
         {"Replace Original Record"}, 1, "New, Bob", 1, 0, 0, 0, 0, readAgain.arg(7)},
        {"the child renamed", "IMPORT", "7\tNew\tBob\n", "UPDATE Students SET First = 'Amie' WHERE ID = 7",
         {"Replace Original Record"}, 1, "New, Amie", 0, 1, 0, 0, 0,
         QStringLiteral("Record 7: changed at another station meanwhile; kept as stored there: First")},
        {"an account given the ID, kept", "CHANGE", "8\tNew\tBob\n",
         "INSERT INTO Students (ID, Last, First) VALUES (8, 'Given', 'Gil')", {"Add New Record", "Don't Change"}, 2,
         "Given, Gil", 0, 0, 1, 0, 0, givenMeanwhile},
        {"an account given the ID, changed when asked", "CHANGE", "8\tNew\tBob\n",
         "INSERT INTO Students (ID, Last, First) VALUES (8, 'Given', 'Gil')",
         {"Add New Record", "Change Existing Record"}, 2, "New, Bob", 0, 0, 0, 0, 1, givenMeanwhile},
        {"a family given the ID", "CHANGE", "8\tNew\tBob\n",
         "INSERT INTO Families (FamilyID, Last) VALUES (8, 'Given')", {"Add New Record"}, 1, "", 0, 0, 0, 1, 0,
         QStringLiteral("Record 8 skipped: a family has the ID 8.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        exec(QStringLiteral("DELETE FROM Students WHERE ID > 0"));
        exec(QStringLiteral("DELETE FROM Families"));
        addStudent(7, QStringLiteral("Old"), QStringLiteral("Amy"));
        WritesWhileAsking& questions = answeredAfterOtherStation();
        auto other = otherStation();
        ASSERT_TRUE(other);
        questions.meanwhile = [&] {
            for (const QString& sql : QString::fromLatin1(c.meanwhile).split(QStringLiteral("; ")))
                ASSERT_TRUE(other->execute(sql)) << sql.toStdString() << ": " << other->errorMessage().toStdString();
        };
        questions.answers = {c.answers.begin(), c.answers.end()};
        const ImportTotals t = run(QLatin1String(c.mode), c.line);
        EXPECT_EQ(questions.questions.size(), c.questions);
        if (c.questions == 2) {
            EXPECT_EQ(questions.questions[1].explanation,
                      QStringLiteral("EXISTING DATABASE RECORD: \rGiven, Gil\r\rRECORD YOU ARE IMPORTING: \rNew, Bob"));
            if (QLatin1String(c.mode) == QLatin1String("CHANGE")) {
                EXPECT_EQ(questions.questions[1].message,
                          QStringLiteral("While the question was open, another station gave the ID you asked to add to "
                                         "the record below. What would you like to do?\r\rRecord ID: 8"));
                EXPECT_EQ(questions.questions[1].buttons,
                          (QStringList{"Change Existing Record", "Don't Change", "Abort"}));
            }
        }
        const qint64 id = QByteArray(c.line).left(1).toLongLong();
        EXPECT_EQ(scalar(QStringLiteral("SELECT Last || ', ' || First FROM Students WHERE ID = ?"), {id}),
                  QLatin1String(c.afterwards));
        EXPECT_EQ(t.imported, c.imported);
        EXPECT_EQ(t.replaced, c.replaced);
        EXPECT_EQ(t.ignored, c.ignored);
        EXPECT_EQ(t.rejected, c.rejected);
        EXPECT_EQ(t.changed, c.changed);
        EXPECT_FALSE(t.stopped);
        EXPECT_TRUE(view.lines().contains(c.logLine)) << view.log.toStdString();
        EXPECT_TRUE(questions.messages.isEmpty()) << questions.lastMessage().toStdString();
    }
    EXPECT_EQ(students(17, QStringLiteral("Last")), QString()) << "the last case's data file holds no 17";
}

// The holds are taken again after the answer; when another station holds them by then, the run
// stops at the question's line, and the lines before it stay stored.
TEST_F(ImportRunTest, HoldsTakenElsewhereAfterAnAnswerStopTheRunAtItsLine)
{
    const int usualWait = VRN::SaveLockWaitMs;
    VRN::SaveLockWaitMs = 300;
    const auto restore = qScopeGuard([&] { VRN::SaveLockWaitMs = usualWait; });
    struct Case {
        const char* what;
        bool serverOnly;
        QString told;
    } cases[] = {
        {"a posting", true,
         QStringLiteral("The import stopped at line 2: another station is posting a report, restoring a table or "
                        "changing accounts at the moment. The lines before it are kept; import the file again in a "
                        "moment to store the rest.")},
        {"an Add", true,
         QStringLiteral("The import stopped at line 2: another station is adding or restoring accounts or families at "
                        "the moment. The lines before it are kept; import the file again in a moment to store the "
                        "rest.")},
        {"a program writing the data file", false,
         QStringLiteral("The import stopped at line 2: the data file could not be held for the rest of the import. "
                        "The lines before it are kept; import the file again in a moment to store the rest.")},
    };
    for (const Case& c : cases) {
        if (c.serverOnly != onServer())
            continue;
        SCOPED_TRACE(c.what);
        exec(QStringLiteral("DELETE FROM Students WHERE ID > 0"));
        addStudent(7, QStringLiteral("Old"), QStringLiteral("Amy"));
        WritesWhileAsking& questions = answeredAfterOtherStation();
        auto other = otherStation();
        ASSERT_TRUE(other);
        questions.meanwhile = [&] {
            if (QLatin1String(c.what) == QLatin1String("a posting")) {
                ASSERT_TRUE(other->trySessionLock(VRN::PostingLockKey));
                ASSERT_TRUE(other->execute(QStringLiteral("UPDATE Students SET Track = -1 WHERE ID = -1")));
                return;
            }
            ASSERT_TRUE(other->begin());
            ASSERT_TRUE(QLatin1String(c.what) == QLatin1String("an Add")
                            ? other->holdForAdding(QStringLiteral("Families"))
                            : other->execute(QStringLiteral("UPDATE Students SET First = 'Amy' WHERE ID = 7")));
        };
        questions.answers = {QStringLiteral("Replace Original Record")};
        const ImportTotals t = run(QStringLiteral("IMPORT"), "5\tNew\tEve\n7\tNew\tBob\n8\tNew\tCy\n");
        EXPECT_TRUE(t.stopped);
        EXPECT_EQ(t.imported, 1);
        EXPECT_EQ(t.replaced, 0);
        ASSERT_FALSE(questions.messages.isEmpty());
        EXPECT_EQ(questions.messages.last(), c.told);
        other.reset();
        EXPECT_EQ(students(5, QStringLiteral("Last")), QStringLiteral("New"));
        EXPECT_EQ(students(7, QStringLiteral("Last")), QStringLiteral("Old"));
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Students WHERE ID = 8")), 0);
        exec(QStringLiteral("UPDATE Students SET Track = 0 WHERE ID = -1"));
    }
}

// Another station's posting (or restore, or Move Money) that holds the lock at the moment of the
// answer and ends a moment later is waited for, within the bound every save waits: the answer is
// carried out and the rest of the file stored, with no word.
TEST_F(ImportRunTest, APostingOfAMomentAtTheAnswerIsWaitedForAndTheRunGoesOn)
{
    addStudent(7, QStringLiteral("Old"), QStringLiteral("Amy"));
    WritesWhileAsking& questions = answeredAfterOtherStation();
    auto other = otherStation();
    ASSERT_TRUE(other);
    std::thread posting;
    std::atomic<bool> ended{false};
    questions.meanwhile = [&] {
        // As a posting holds it: the server's session lock and the lock row, or the data file's
        // write lock through the posting's own change.
        if (other->hasSessionLocks())
            ASSERT_TRUE(other->trySessionLock(VRN::PostingLockKey));
        else
            ASSERT_TRUE(other->begin());
        ASSERT_TRUE(other->execute(QStringLiteral("UPDATE Students SET Track = -1 WHERE ID = -1")));
        posting = std::thread([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(600));
            bool done = other->execute(QStringLiteral("UPDATE Students SET Track = 0 WHERE ID = -1"));
            if (other->hasSessionLocks())
                other->releaseSessionLock(VRN::PostingLockKey);
            else
                done = other->commit() && done;
            ended = done;
        });
    };
    questions.answers = {QStringLiteral("Replace Original Record")};
    const ImportTotals t = run(QStringLiteral("IMPORT"), "5\tNew\tEve\n7\tNew\tBob\n8\tNew\tCy\n");
    if (posting.joinable())
        posting.join();
    EXPECT_TRUE(ended);
    EXPECT_FALSE(t.stopped);
    EXPECT_EQ(t.imported, 2);
    EXPECT_EQ(t.replaced, 1);
    EXPECT_TRUE(questions.messages.isEmpty()) << questions.lastMessage().toStdString();
    EXPECT_EQ(students(7, QStringLiteral("Last")), QStringLiteral("New"));
    EXPECT_EQ(students(8, QStringLiteral("First")), QStringLiteral("Cy"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Students WHERE ID = -1 AND Track = -1")), 0);
}

}  // namespace

namespace {

// The import's Add and Mesh give numbers as the Account Manager's Add does: what an account gone
// left under the number is set apart or taken out of the family lists, and what stays is logged.
TEST_F(ImportRunTest, ANewAccountTakesNothingAnAccountGoneLeftUnderItsNumber)
{
    for (const char* mode : {"IMPORT", "MESH"}) {
        SCOPED_TRACE(mode);
        exec(QStringLiteral("DELETE FROM Students WHERE ID > 0"));
        for (const char* table : {"Families", "Meal", "History", "Pictures", "Application"})
            exec(QStringLiteral("DELETE FROM ") + QLatin1String(table));
        // Pending entries keep the number from a new account (below).
        for (const VRN::Belonging& b : VRN::Belongings())
            if (b.holder == VRN::Holder::Account && b.onGo != VRN::Belonging::OnGo::Pending)
                plantBelonging(b, 8);
        view = RecordingView();
        EXPECT_EQ(run(QLatin1String(mode), "8\tNew\tBob\n").imported, 1);
        for (const VRN::Belonging& b : VRN::Belongings()) {
            if (b.holder != VRN::Holder::Account || b.onGo == VRN::Belonging::OnGo::Pending)
                continue;
            SCOPED_TRACE((b.table + QLatin1Char('.') + b.column).toStdString());
            EXPECT_EQ(rdb().CountBelonging(b, 8).value_or(-1), b.toldOnGive ? 1 : 0);
            if (b.toldOnGive) {
                EXPECT_TRUE(view.log.contains(QStringLiteral("1 ") + b.one)) << view.log.toStdString();
            }
        }
    }
}

// The import links no child by hand: a replaced or changed account keeps its household and its
// place in the list, and a new account under a number a list still names (left there by an
// account an older version deleted) stands in no list. "Resyncronize and Close" afterwards keeps
// both so.
TEST_F(ImportRunTest, WhatAnImportLeftLinkedTheResynchronisationKeeps)
{
    struct Case {
        const char* mode;
        QStringList answers;
    };
    const Case cases[] = {
        {"IMPORT", {QStringLiteral("Replace Original Record")}},
        {"MESH", {}},
        {"CHANGE", {QStringLiteral("Add New Record")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        exec(QStringLiteral("DELETE FROM Students WHERE ID > 0"));
        exec(QStringLiteral("DELETE FROM Families"));
        addFamily(3, QStringLiteral("Old"), QStringLiteral("2:7:9:"));
        addStudent(7, QStringLiteral("Old"), QStringLiteral("Amy"), {{QStringLiteral("FamilyID"), 3}});
        view = RecordingView();
        ui().answers.assign(c.answers.cbegin(), c.answers.cend());
        const ImportTotals t = run(QLatin1String(c.mode), "7\tNew\tAmy\n9\tNew\tBob\n");
        EXPECT_EQ(t.imported, 1);
        for (const bool resynchronised : {false, true}) {
            SCOPED_TRACE(resynchronised ? "after the resynchronisation" : "after the import");
            EXPECT_EQ(students(7, QStringLiteral("FamilyID")), QStringLiteral("3"));
            EXPECT_EQ(students(9, QStringLiteral("FamilyID")), QStringLiteral("0"));
            EXPECT_EQ(scalar(QStringLiteral("SELECT Students FROM Families WHERE FamilyID = 3")), QStringLiteral("1:7:"));
            if (!resynchronised) {
                ASSERT_TRUE(pressResynchronizeAndClose());
            }
        }
    }
}

}  // namespace

namespace {

// A pending entry under an ID that no account holds is no history: the next report would post it
// to the new account, and a run cannot ask, so the line is skipped and the log names the entry;
// the lines around it are stored, whether they are stored together or one by one.
TEST_F(ImportRunTest, ALineWhoseIdHasAPendingEntryThatNoAccountHoldsIsSkippedByName)
{
    const QString skipped =
        QStringLiteral("Record 8 skipped: The ID 8 has 1 pending entry that no account holds, which the next report "
                       "posts to the account given the ID: a lunch of 2.50 for Doe, Jo, entered 2026-12-16 10:30:00 "
                       "(charged by the lunch report). Add this account in the Account Manager, which asks about them, "
                       "or give it another ID.");
    struct Case {
        const char* mode;
        const char* answer;  // "" when no question may come
    } cases[] = {{"IMPORT", ""}, {"MESH", ""}, {"CHANGE", "Add New Record"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        exec(QStringLiteral("DELETE FROM Students WHERE ID > 0"));
        exec(QStringLiteral("DELETE FROM Meal"));
        exec(QStringLiteral("INSERT INTO Meal (MealID, MealName, MealAmt, MealTrans, MealType, MealDate) "
                            "VALUES ('8', 'Doe, Jo', '2.50', 1, 'L', '2026-12-16 10:30:00')"));
        view = RecordingView();
        ui().questions.clear();
        if (*c.answer)
            ui().answers.insert(ui().answers.end(), 3, QLatin1String(c.answer));
        const ImportTotals t = run(QLatin1String(c.mode), "7\tNew\tAl\n8\tNew\tBob\n9\tFresh\tAmy\n");
        EXPECT_EQ(t.imported, 2);
        EXPECT_EQ(t.rejected, 1);
        EXPECT_TRUE(view.lines().contains(skipped)) << view.log.toStdString();
        EXPECT_FALSE(view.log.contains(QStringLiteral("shows as this account's history"))) << view.log.toStdString();
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Students WHERE ID IN (7, 9)")), 2);
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Students WHERE ID = 8")), 0);
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Meal WHERE MealID = '8'")), 1);
        EXPECT_TRUE(ui().messages.isEmpty()) << ui().lastMessage().toStdString();
    }
}

}  // namespace
