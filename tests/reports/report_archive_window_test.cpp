#include "store/schema.h"
#include "meal_report_fixture.h"

#include "main_window/launcher_windows_gui.h"
#include "main_window/menu_commands.h"
#include "platform/printer.h"
#include "platform/text_lines.h"
#include "reports/last_report_window.h"
#include "reports/meal_report_window.h"
#include "reports/report_backup_manager_window.h"
#include "support/pdf_pages.h"
#include "ui/sortable_listbox_widget.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QMenu>
#include <functional>

namespace {

class ReportArchives : public MealReportFixture {
protected:
    void SetUp() override
    {
        MealReportFixture::SetUp();
        for (const char* sub : {"Lunch", "Breakfast", "Snack", "Deposit", "RptBackup"})
            QDir().mkpath(a().ExternalsLocation + QLatin1String(sub));
        a().setShell(&shell());
    }
    void TearDown() override
    {
        for (QWidget* w : std::initializer_list<QWidget*>{
                 MealReport::exists() ? &MealReport::instance() : nullptr,
                 LastReport::exists() ? &LastReport::instance() : nullptr,
                 ReportBackupManager::exists() ? &ReportBackupManager::instance() : nullptr})
            if (w)
                w->close();
        flush();
        MealReportFixture::TearDown();
    }
    static void flush() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
    QString ext(const QString& sub) const { return app().ExternalsLocation + sub + "/"; }
    static void writeFile(const QString& path, const QByteArray& bytes)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    static QString heading(SortableListbox* list) { return list->headerItem()->text(0); }
    // The lunch report posted through its menu command, without deposits.
    void postLunchReport()
    {
        WindowDirectory windows;
        ASSERT_TRUE(MenuCommands::run(QStringLiteral("ReportsLunchReport"), windows));
        ASSERT_TRUE(MealReport::exists());
        MealReport::instance().AutoDeposit->setChecked(false);
        MealReport::instance().ContinueMealReport->click();
        flush();
    }
    // The backup file of that name loaded from the report backup manager and posted.
    void reloadBackup(const QString& name, const QStringList& answers = {})
    {
        WindowDirectory windows;
        ASSERT_TRUE(MenuCommands::run(QStringLiteral("UtilitiesBackupReportManager"), windows));
        ReportBackupManager& m = ReportBackupManager::instance();
        m.Lunch_Action(0);
        int row = -1;
        for (int r = 0; r < m.ReportsList->ListCount(); ++r)
            if (m.ReportsList->Cell(r, 0) == name)
                row = r;
        ASSERT_GE(row, 0) << name.toStdString();
        m.ReportsList->SetListIndex(row);
        ui().answers = {"Load Backup File to Report Window"};
        for (const QString& answer : answers)
            ui().answers.push_back(answer);
        m.ReportsList_DoubleClick();
        ASSERT_TRUE(MealReport::exists());
        MealReport& w = MealReport::instance();
        w.AutoDeposit->setChecked(false);
        w.ContinueMealReport->click();
        flush();
    }
    static const QByteArray header;
};

const QByteArray ReportArchives::header = "mealamt\tmealid\tmealname\tmealtrans\tmealtype\tMealDate\tTransNumber\tAlaCarte\n";

TEST_F(ReportArchives, APostedReportLeavesItsBackupItsFileAndItsPrintout)
{
    auto pdf = std::make_unique<platform::PdfPrinter>(programFolder());
    platform::PdfPrinter* printer = pdf.get();
    a().setPrinter(std::move(pdf));
    addStudent(101, "O'Neil", "Pat", {{"Balance", "10.00"}, {"Status", "P1"}});
    sale("101", "1");
    sale("101", "2");
    a().Which = "Lunch Report";
    MealReport& w = MealReport::instance();
    w.AutoDeposit->setChecked(false);
    w.ContinueMealReport->click();
    flush();
    EXPECT_FALSE(MealReport::exists());

    const QStringList backups = QDir(ext("RptBackup")).entryList(QDir::Files);
    ASSERT_EQ(backups, QStringList({"Lunch-2026-12-16 10_30_00.txt"}));
    const QStringList backup = *TextLines::read(ext("RptBackup") + backups[0]);
    ASSERT_EQ(backup.size(), 3);
    // The entry's line ends with its identity, which its history row holds too.
    EXPECT_EQ(backup[1], "Meal\t101\tName 101\t1\tL\t2026/12/16\t1\t\t" + scalar("SELECT EntryGuid FROM History WHERE HistoryID = 101"));
    const QStringList reports = QDir(ext("Lunch")).entryList(QDir::Files);
    ASSERT_EQ(reports.size(), 1);
    const QStringList lines = *TextLines::read(ext("Lunch") + reports[0]);
    ASSERT_EQ(lines.size(), 192 + 4 * 2);
    EXPECT_EQ(lines[3], "Lunch Report");
    EXPECT_EQ(lines[121], "2");
    EXPECT_EQ(lines.mid(122, 4), QStringList({"101", "Name 101", "Meal", "7.50"}));
    ASSERT_EQ(printer->files.size(), 1);
    const PdfPages pages = readPdf(printer->files[0]);
    EXPECT_EQ(pages.pageCount, 2);
    EXPECT_EQ(pages.lineAt(1, 25, 18), "LUNCH REPORT");
}

TEST_F(ReportArchives, RebuildAppendsSkipsEntriesAlreadyListedMarksPostedOnesAndRunsOnce)
{
    addStudent(101, "Doe", "Jo", {{"Balance", "10.00"}, {"Status", "P1"}});
    addStudent(102, "Roe", "Al", {{"Balance", "10.00"}, {"Status", "P1"}});
    sale("101", "1");
    exec("INSERT INTO History (HistoryID, Trans, MealDate) VALUES (?, 'L', ?)", {"102", "2026/12/15 11:00"});
    const QString file = documentsFolder() + "/rebuild.txt";
    writeFile(file, header + "Meal\t101\tName 101\t1\tL\t2026/12/16\t1\t\n"   // still pending: on the list
                             "Meal\t102\tRoe, Al\t\tL\t2026/12/15 11:00\t5\t\n"  // already in the history
                             "Milk\t101\tDoe, Jo\t\tL3\t2026/12/15 11:05\t6\t\n");
    a().Which = "Lunch Report";
    a().RebuildMealFlag = true;
    MealReport& w = MealReport::instance();
    ASSERT_EQ(w.cTable->ListCount(), 1);

    ui().answers = {"Cancel"};
    w.btnRebuildMeal_Action();
    EXPECT_EQ(ui().lastMessage(), "No changes were made");
    EXPECT_FALSE(w.Expand->isHidden());
    ui().answers = {"Rebuild Meal Report"};
    ui().fileAnswers = {documentsFolder() + "/missing.txt"};
    w.btnRebuildMeal_Action();
    EXPECT_EQ(ui().lastMessage(), "Process Canceled...");
    EXPECT_EQ(w.cTable->ListCount(), 1);

    ui().answers = {"Rebuild Meal Report"};
    ui().fileAnswers = {file};
    w.btnRebuildMeal_Action();
    EXPECT_EQ(ui().lastMessage(), "Your report has been rebuilt!\r1 entry of the file had never been posted, and "
                                  "CONTINUE charges it to its account, listed under the number the account has now: "
                                  "# 101 Doe, Jo.");
    ASSERT_EQ(w.cTable->ListCount(), 3);
    EXPECT_EQ(w.COUNT->text(), "3");
    EXPECT_EQ(w.cTable->Cell(1, 0), "102");
    EXPECT_EQ(w.cTable->Cell(1, 4), "1");
    EXPECT_EQ(w.cTable->Cell(1, 8), "X");
    EXPECT_EQ(w.cTable->Cell(2, 4), "2");
    EXPECT_EQ(w.cTable->Cell(2, 7), "L3");
    EXPECT_EQ(w.cTable->Cell(2, 8), "");
    EXPECT_EQ(w.cTable->Cell(0, 8), "");
    EXPECT_TRUE(w.posting().Rebuild);

    // A second rebuild in the same window would list the file's entries twice.
    const int questions = ui().questions.size();
    w.btnRebuildMeal_Action();
    EXPECT_TRUE(ui().lastMessage().startsWith("This report has already been rebuilt."));
    EXPECT_EQ(ui().questions.size(), questions);
    EXPECT_EQ(w.cTable->ListCount(), 3);
}

TEST_F(ReportArchives, RebuildWithAWrongHeaderAddsNothingButStillCompares)
{
    const QString file = documentsFolder() + "/wrong.txt";
    writeFile(file, "mealid\tmealamt\tmealname\tmealtrans\tmealtype\tMealDate\nMeal\t1\tA\t1\tL\td\t1\t\n");
    a().Which = "Lunch Report";
    MealReport& w = MealReport::instance();
    ui().answers = {"Rebuild Meal Report"};
    ui().fileAnswers = {file};
    w.btnRebuildMeal_Action();
    EXPECT_EQ(w.cTable->ListCount(), 0);
    EXPECT_EQ(ui().messages, QStringList({"There is nothing to compare.", "Your report has been rebuilt!"}));
}

TEST_F(ReportArchives, BackupManagerListsAndLoadsABackupIntoANewMealReportWindow)
{
    writeFile(ext("RptBackup") + "Lunch-2026-12-16 10_00_00.txt",
              header + "Meal\t101\tO'Neil, Pat\t1\tL2\t2026/12/16\t1\t\n2.00\t102\tRoe, Al\t3\tL2\t2026/12/16\t2\t1:::1:*:Cookie:*:2.00\n");
    writeFile(ext("RptBackup") + "Deposit-2026-12-16 10_00_00.txt", header);
    writeFile(ext("RptBackup") + "Breakfast-2026-11-16 10_00_00.txt", header);
    ReportBackupManager& m = ReportBackupManager::instance();
    EXPECT_EQ(m.windowTitle(), "Report Backup Manager");
    EXPECT_EQ(m.width(), 662);
    EXPECT_TRUE(m.Deposit->isHidden());
    EXPECT_EQ(m.Lunch->menu()->actions().size(), 13);
    EXPECT_EQ(heading(m.ReportsList), "Meal Reports");
    m.Lunch_Action(0);
    EXPECT_EQ(heading(m.ReportsList), "Lunch Reports from Today");
    EXPECT_EQ(m.ReportPath, ext("RptBackup"));
    ASSERT_EQ(m.ReportsList->ListCount(), 1);
    m.Breakfast_Action(11);
    EXPECT_EQ(heading(m.ReportsList), "Breakfast Reports from November");
    EXPECT_EQ(m.ReportsList->ListCount(), 1);
    m.RemoveOld->setChecked(true);
    EXPECT_EQ(m.width(), 650);
    m.RemoveOld->setChecked(false);
    EXPECT_EQ(m.width(), 431);

    // Shift double-click: off the list only; with nothing selected, a beep.
    ui().shift = true;
    m.ReportsList->SetListIndex(0);
    m.ReportsList_DoubleClick();
    EXPECT_EQ(m.ReportsList->ListCount(), 0);
    m.ReportsList_DoubleClick();
    EXPECT_EQ(ui().beeps, 1);
    ui().shift = false;

    // A deposit backup is never loaded.
    ui().answers = {"Load Backup File to Report Window"};
    m.LoadClickedBackup("Deposit-2026-12-16 10_00_00.txt");
    EXPECT_FALSE(MealReport::exists());
    EXPECT_EQ(a().BackupPath, ext("RptBackup") + "Deposit-2026-12-16 10_00_00.txt");

    m.Lunch_Action(0);
    m.ReportsList->SetListIndex(0);
    ui().answers = {"Load Backup File to Report Window"};
    m.ReportsList_DoubleClick();
    EXPECT_EQ(ui().questions.back().message,
              "Before proceeding it is very important that you have made a backup of your data.");
    ASSERT_TRUE(MealReport::exists());
    MealReport& w = MealReport::instance();
    EXPECT_EQ(w.windowTitle(), "Lunch Report");
    EXPECT_EQ(a().WhichWindow, 10);
    EXPECT_TRUE(a().loadingBackup);
    EXPECT_EQ(w.IsBackup->text(), "Displayed report is from backup file");
    EXPECT_TRUE(w.Refresh->isHidden());
    ASSERT_EQ(w.cTable->ListCount(), 2);
    EXPECT_EQ(w.cTable->Cell(0, 1), "ONeil, Pat");
    EXPECT_EQ(w.cTable->Cell(1, 6), "1:::1:*:Cookie:*:2.00");
    EXPECT_EQ(w.cTable->Cell(1, 7), "L2");
    EXPECT_TRUE(ReportBackupManager::exists());
}

TEST_F(ReportArchives, AfterASortTheBackupManagerActsOnThePickedFile)
{
    for (const char* hour : {"09", "10", "11"})
        writeFile(ext("RptBackup") + "Lunch-2026-12-16 " + hour + "_00_00.txt",
                  header + "Meal\t1" + QByteArray(hour) + "\tName " + QByteArray(hour) + "\t1\tL\t2026/12/16\t1\t\n");
    ReportBackupManager& m = ReportBackupManager::instance();
    m.Lunch_Action(0);
    ASSERT_EQ(m.ReportsList->ListCount(), 3);
    m.ReportsList->Sort(0, SortableListbox::Text, true);  // the latest first
    ASSERT_TRUE(m.ReportsList->Cell(0, 0).contains("11_00_00"));
    // Shift: the picked file leaves the list, the others stay.
    ui().shift = true;
    m.ReportsList->SetListIndex(1);
    m.ReportsList_DoubleClick();
    ui().shift = false;
    ASSERT_EQ(m.ReportsList->ListCount(), 2);
    EXPECT_TRUE(m.ReportsList->Cell(0, 0).contains("11_00_00"));
    EXPECT_TRUE(m.ReportsList->Cell(1, 0).contains("09_00_00"));
    // Loading the picked file: its own entries.
    m.ReportsList->SetListIndex(1);
    ui().answers = {"Load Backup File to Report Window"};
    m.ReportsList_DoubleClick();
    ASSERT_TRUE(MealReport::exists());
    ASSERT_EQ(MealReport::instance().cTable->ListCount(), 1);
    EXPECT_EQ(MealReport::instance().cTable->Cell(0, 0), "109");
}

// A backup loaded into the meal report window charges only the entries that were never posted:
// an entry the History holds was charged when the backup was made, and an entry that is still
// pending (its posting was undone) is the meal report's to post.
TEST_F(ReportArchives, AReloadedBackupChargesOnlyEntriesThatWereNeverPosted)
{
    a().setPrinter(std::make_unique<platform::PdfPrinter>(programFolder()));
    for (qint64 id : {101, 102, 103})
        addStudent(id, "Doe", QString::number(id), {{"Balance", "10.00"}, {"Status", "P1"}});
    const auto balance = [&](qint64 id) { return CentsValue(students(id, "Balance")); };
    // A lunch report posts 101's lunch and leaves its backup file.
    sale("101", "1");
    postLunchReport();
    ASSERT_EQ(balance(101), 750);
    const QStringList posted = QDir(ext("RptBackup")).entryList(QDir::Files);
    ASSERT_EQ(posted.size(), 1);

    // A backup of a posting that was undone: 102's lunch went back to the pending list. 103's lunch
    // is in no history and pending nowhere.
    sale("102", "1");
    writeFile(ext("RptBackup") + "Lunch-2026-12-16 09_00_00.txt",
              header + "Meal\t101\tName 101\t1\tL\t2026/12/16\t1\t\n"
                       "Meal\t102\tName 102\t1\tL\t2026/12/16\t2\t\n"
                       "Meal\t103\tDoe, 103\t1\tL\t2026/12/16\t7\t\n");
    ui().messages.clear();
    reloadBackup("Lunch-2026-12-16 09_00_00.txt");
    EXPECT_EQ(balance(101), 750);
    EXPECT_EQ(balance(102), 1000);
    EXPECT_EQ(balance(103), 750);
    EXPECT_EQ(scalar("SELECT count(*) FROM History WHERE HistoryID = 101"), "1");
    EXPECT_EQ(scalar("SELECT count(*) FROM History WHERE HistoryID = 103"), "1");
    EXPECT_EQ(scalar("SELECT MealID FROM Meal"), "102");
    EXPECT_TRUE(ui().shown("The Meal Report was posted successfully.\r"
                           "1 entry had been posted already and was not charged again: # 101 Name 101.\r"
                           "1 entry is still pending and was not charged from the backup; the meal report posts it: "
                           "# 102 Name 102."))
        << ui().messages.join("\n---\n").toStdString();

    // The meal report posts 102's lunch once.
    postLunchReport();
    EXPECT_EQ(balance(102), 750);

    // Reloading the first report's backup charges nobody: everything on it is posted.
    const QString summaries = scalar("SELECT count(*) FROM Summaries");
    ui().messages.clear();
    reloadBackup(posted.first());
    EXPECT_EQ(balance(101), 750);
    EXPECT_EQ(scalar("SELECT count(*) FROM History WHERE HistoryID = 101"), "1");
    EXPECT_EQ(scalar("SELECT count(*) FROM Summaries"), summaries);
    EXPECT_EQ(ui().lastMessage(), "1 entry had been posted already and was not charged again: # 101 Name 101.\r"
                                  "No entry of this backup was left to post, so nothing was posted.");
    EXPECT_FALSE(locked());
    EXPECT_FALSE(MealReport::exists());
}

// A posted report's backup reloaded after its child's number was given to another child (Change
// ID at another station, a swap through a spare number) charges neither: the posting is found in
// the history under whatever number its child has now. Where the history only shows a posting of
// the same moment under another number and another name, nothing is charged and the user is told;
// so is an entry never posted whose number a child of another name holds now.
TEST_F(ReportArchives, AReloadedBackupNeverChargesAChildGivenTheNumberSince)
{
    const auto changeID = &AppFixture::changeIDStatements;
    a().setPrinter(std::make_unique<platform::PdfPrinter>(programFolder()));
    const QString nothingLeft = QStringLiteral("\rNo entry of this backup was left to post, so nothing was posted.");
    const QString postedAlready = QStringLiteral("1 entry had been posted already and was not charged again: # 101 Doe, Ann");
    struct Case {
        const char* what;
        bool posted;  // false: a backup of entries never posted, pending again unless taken off below
        QStringList elsewhere;
        bool numberGivenAgain;  // a new child Cy gets 101 afterwards
        QString told;
    };
    const Case cases[] = {
        {"renumbered, its number given again", true, changeID(101, 1101), true, postedAlready + " (now # 1101)." + nothingLeft},
        {"swapped through a spare", true, changeID(101, 9999) + changeID(102, 101) + changeID(9999, 102), false,
         postedAlready + " (now # 102)." + nothingLeft},
        {"renamed and renumbered, its number given again", true,
         changeID(101, 1101) << "UPDATE Students SET Last = 'Roe-Doe' WHERE ID = 1101", true,
         // The backup carries the entry's identity, which its history row holds under the child's number now.
         postedAlready + " (now # 1101)." + nothingLeft},
        {"deleted, its number given again", true, {"DELETE FROM Students WHERE ID = 101"}, true,
         postedAlready + "." + nothingLeft},
        {"name corrected", true, {"UPDATE Students SET Last = 'Doe-Smith' WHERE ID = 101"}, false,
         postedAlready + "." + nothingLeft},
        {"pending again, renumbered, its number given again", false, changeID(101, 1101), true,
         "1 entry is still pending and was not charged from the backup; the meal report posts it: # 101 Doe, Ann (now # "
         "1101)." + nothingLeft},
        {"never posted, renumbered, its number given again", false,
         QStringList{"DELETE FROM Meal"} + changeID(101, 1101), true,
         "1 entry was not charged: its number belongs to an account of another name now; please check before charging "
         "it by hand: # 101 Doe, Ann (# 101 is Roe, Cy now)." + nothingLeft},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const char* table : {"Meal", "History", "Summaries"})
            exec(QStringLiteral("DELETE FROM ") + table);
        exec("DELETE FROM Students WHERE ID > 0");
        QDir backups(ext("RptBackup"));
        for (const QString& f : backups.entryList(QDir::Files))
            backups.remove(f);
        addStudent(101, "Doe", "Ann", {{"Balance", "10.00"}, {"Status", "P1"}});
        addStudent(102, "Doe", "Bob", {{"Balance", "10.00"}, {"Status", "P1"}});
        rdb().AddMealRecord("L", "Meal", "101", "Doe, Ann", 1, "2026/12/16 11:00:01", 1, {});
        if (c.posted) {
            postLunchReport();
            ASSERT_EQ(CentsValue(students(101, "Balance")), 750);
        } else {
            writeFile(ext("RptBackup") + "Lunch-2026-12-16 09_00_00.txt",
                      header + "Meal\t101\tDoe, Ann\t1\tL\t2026/12/16 11:00:01\t1\t\n");
        }
        const QStringList files = backups.entryList(QDir::Files);
        ASSERT_EQ(files.size(), 1);

        atAnotherStation(c.elsewhere);
        if (c.numberGivenAgain)
            addStudent(101, "Roe", "Cy", {{"Balance", "10.00"}, {"Status", "P1"}});
        const QString history = dump("History");
        const QString pending = dump("Meal");
        ui().messages.clear();
        reloadBackup(files.first());

        EXPECT_EQ(ui().lastMessage(), c.told);
        // Ann is charged once, by the posting of her report; nobody by the reload.
        for (const char* first : {"Ann", "Bob", "Cy"}) {
            const QString cents = scalar("SELECT Balance FROM Students WHERE First = ?", {first});
            if (!cents.isEmpty()) {
                EXPECT_EQ(CentsValue(cents), QLatin1String(first) == "Ann" && c.posted ? 750 : 1000) << first;
            }
        }
        EXPECT_EQ(dump("History"), history);
        EXPECT_EQ(dump("Meal"), pending);
        EXPECT_FALSE(locked());
        EXPECT_FALSE(MealReport::exists());
    }
}

// A report rebuilt from a till's list backup, through Utilities > Rebuild Lunch and CONTINUE,
// charges only the lunches that were never posted, each to the child it was sold to: a lunch the
// history holds is found under whatever number its child has now (Change ID, a swap through a
// spare number), and an entry whose number another child holds now is left for the office. What
// another station posts between the rebuild and CONTINUE is not charged again either.
TEST_F(ReportArchives, ARebuiltReportNeverChargesAPostedLunchAgainNorAChildGivenTheNumberSince)
{
    const auto changeID = &AppFixture::changeIDStatements;
    a().setPrinter(std::make_unique<platform::PdfPrinter>(programFolder()));
    const QString rebuilt = QStringLiteral("Your report has been rebuilt!");
    const QString posted = QStringLiteral("The Meal Report was posted successfully.");
    const QString neverPosted = QStringLiteral("\r1 entry of the file had never been posted, and CONTINUE charges it to "
                                               "its account, listed under the number the account has now");
    const QString neverPostedMany = QStringLiteral("\r2 entries of the file had never been posted, and CONTINUE charges "
                                                   "them to their accounts, listed under the numbers the accounts have "
                                                   "now");
    struct Case {
        const char* what;
        QStringList postedBefore;  // whose lunch a lunch report posted: Bo's (101), Al's (102)
        QStringList elsewhere;     // at another station after that
        bool numberGivenAgain;     // a new child Cy gets 101 afterwards
        QStringList postedAfterRebuild;  // whose lunch another station posts after the rebuild
        qint64 bo, al;             // their balances at the end, in cents
        QString rebuildTold, told;
    };
    const Case cases[] = {
        {"Change ID, its number given again", {"101", "102"}, changeID(101, 201), true, {}, 750, 750,
         rebuilt + "\r1 entry had been posted already under the number its account has now; it is marked as posted "
                   "and listed under that number: # 101 Doe, Bo (now # 201).",
         posted},
        {"swapped through a spare", {"101", "102"}, changeID(101, 9999) + changeID(102, 101) + changeID(9999, 102),
         false, {}, 750, 750,
         rebuilt + "\r2 entries had been posted already under the numbers their accounts have now; they are marked as "
                   "posted and listed under those numbers: # 101 Doe, Bo (now # 102); # 102 Doe, Al (now # 101).",
         posted},
        {"never posted, its number given to another child since", {"102"}, changeID(101, 201), true, {}, 1000, 750,
         rebuilt + "\r1 entry was left off the list and will not be charged: its number belongs to an account of "
                   "another name now; please check before charging it by hand: # 101 Doe, Bo (# 101 is Roe, Cy now).",
         posted},
        {"never posted, the same child", {"102"}, {}, false, {}, 750, 750, rebuilt + neverPosted + ": # 101 Doe, Bo.",
         posted},
        {"posted at another station after the rebuild", {}, {}, false, {"101"}, 1000, 750,
         rebuilt + neverPostedMany + ": # 101 Doe, Bo; # 102 Doe, Al.",
         posted + "\r1 entry had been posted already and was not charged again: # 101 Doe, Bo."},
    };
    const QString file = documentsFolder() + "/Lunch-2026-12-16 12_00_00.txt";
    // The till's closing list backup: no kind in the mealtrans field.
    writeFile(file, header + "Meal\t101\tDoe, Bo\t\tL\t2026/12/16 11:00:01\t1\t\n"
                             "Meal\t102\tDoe, Al\t\tL\t2026/12/16 11:00:02\t2\t\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const char* table : {"Meal", "History", "Summaries"})
            exec(QStringLiteral("DELETE FROM ") + table);
        exec("DELETE FROM Students WHERE ID > 0");
        addStudent(101, "Doe", "Bo", {{"Balance", "10.00"}, {"Status", "P1"}});
        addStudent(102, "Doe", "Al", {{"Balance", "10.00"}, {"Status", "P1"}});
        const auto lunch = [&](const QString& id) {
            return id == "101" ? QStringList{"Doe, Bo", "2026/12/16 11:00:01", "1"}
                               : QStringList{"Doe, Al", "2026/12/16 11:00:02", "2"};
        };
        for (const QString& id : c.postedBefore) {
            const QStringList l = lunch(id);
            rdb().AddMealRecord("L", "Meal", id, l[0], 1, l[1], l[2].toLongLong(), {});
        }
        if (!c.postedBefore.isEmpty()) {
            postLunchReport();
            ASSERT_EQ(scalar("SELECT count(*) FROM History WHERE Trans = 'L'"), QString::number(c.postedBefore.size()));
        }
        atAnotherStation(c.elsewhere);
        if (c.numberGivenAgain)
            addStudent(101, "Roe", "Cy", {{"Balance", "10.00"}, {"Status", "P1"}});

        WindowDirectory windows;
        ASSERT_TRUE(MenuCommands::run(QStringLiteral("UtilitiesRebuildLunch"), windows));
        ASSERT_TRUE(MealReport::exists());
        MealReport& w = MealReport::instance();
        ASSERT_FALSE(w.btnRebuildMeal->isHidden());
        ui().messages.clear();
        ui().answers = {"Rebuild Meal Report"};
        ui().fileAnswers = {file};
        w.btnRebuildMeal->click();
        EXPECT_EQ(ui().lastMessage(), c.rebuildTold);

        for (const QString& id : c.postedAfterRebuild)
            atAnotherStation({QStringLiteral("INSERT INTO History (HistoryID, Trans, Amount, MealDate) VALUES (%1, 'L', "
                                             "'2.50', '%2')")
                                  .arg(id, lunch(id)[1])});
        ui().messages.clear();
        ui().answers = {"No"};  // no summary for the rebuilt report
        w.AutoDeposit->setChecked(false);
        w.ContinueMealReport->click();
        flush();
        EXPECT_TRUE(ui().shown(c.told)) << ui().messages.join("\n---\n").toStdString();
        EXPECT_EQ(CentsValue(scalar("SELECT Balance FROM Students WHERE First = 'Bo'")), c.bo);
        EXPECT_EQ(CentsValue(scalar("SELECT Balance FROM Students WHERE First = 'Al'")), c.al);
        if (c.numberGivenAgain) {
            EXPECT_EQ(CentsValue(students(101, "Balance")), 1000);
            EXPECT_EQ(scalar("SELECT count(*) FROM History WHERE HistoryID = 101"), "0");
        }
        // Each lunch stands once in the history, the one posted at another station included.
        EXPECT_EQ(scalar("SELECT count(*) FROM History WHERE Trans = 'L'"),
                  QString::number((c.bo == 750 || !c.postedAfterRebuild.isEmpty()) + (c.al == 750)));
        EXPECT_FALSE(locked());
        EXPECT_FALSE(MealReport::exists());
    }
}

// The online-payment button sets the shared selectors for the deposit report while a lunch report
// is open: the report posts, backs up, files and prints as the lunch report it was opened as.
TEST_F(ReportArchives, AnOpenReportKeepsTheSelectorsItWasOpenedWith)
{
    auto pdf = std::make_unique<platform::PdfPrinter>(programFolder());
    platform::PdfPrinter* printer = pdf.get();
    a().setPrinter(std::move(pdf));
    addStudent(101, "Doe", "Jo", {{"Balance", "10.00"}, {"Status", "P1"}});
    sale("101", "1");
    a().Which = "Lunch Report";
    a().loadingBackup = false;
    MealReport& w = MealReport::instance();
    a().Which = "Deposit";
    a().QEVdeposit = true;
    a().WhichLastReport = 2;
    a().loadingBackup = true;
    w.AutoDeposit->setChecked(false);
    w.ContinueMealReport->click();
    flush();

    const QStringList backups = QDir(ext("RptBackup")).entryList(QDir::Files);
    ASSERT_EQ(backups, QStringList({"Lunch-2026-12-16 10_30_00.txt"}));
    const QString line = TextLines::read(ext("RptBackup") + backups[0])->value(1);
    EXPECT_TRUE(line.startsWith("Meal\t101\tName 101\t1\tL\t2026/12/16\t1\t\t")) << line.toStdString();
    EXPECT_TRUE(Schema::isIdentity(line.section('\t', 8))) << line.toStdString();
    EXPECT_TRUE(QDir(ext("Breakfast")).entryList(QDir::Files).isEmpty());
    const QStringList reports = QDir(ext("Lunch")).entryList(QDir::Files);
    ASSERT_EQ(reports.size(), 1);
    EXPECT_EQ(TextLines::read(ext("Lunch") + reports[0])->value(3), "Lunch Report");
    EXPECT_EQ(scalar("SELECT group_concat(Type) FROM Summaries"), "L");
    // Posted as a list of pending entries, not as a reloaded backup: the entry left the pending list.
    EXPECT_EQ(scalar("SELECT count(*) FROM Meal"), "0");
    EXPECT_EQ(students(101, "Balance"), "7.5");
    ASSERT_EQ(printer->files.size(), 1);
    EXPECT_EQ(readPdf(printer->files[0]).lineAt(1, 25, 18), "LUNCH REPORT");
}

// A list backup is checked line by line before anything is loaded; a bad line refuses the file.
TEST_F(ReportArchives, ABackupFileWithABadLineIsRefusedWhole)
{
    const QByteArray good = "Meal\t101\tDoe\t1\tL\t2026/12/16\t1\t\n";
    struct Case {
        QByteArray line;
        const char* says;
    } cases[] = {
        {"-500.00\t101\tDoe\t3\tL\t2026/12/16 10:00\t2\t1:::A:*:Cookie:*:0.75\n", "the amount \"-500.00\" is negative"},
        {"abc\t101\tDoe\t3\tL\t2026/12/16 10:00\t2\t\n", "the amount \"abc\" is not a number"},
        {"1e3\t101\tDoe\t3\tL\t2026/12/16 10:00\t2\t\n", "the amount \"1e3\" is not a number"},
        {"12345678901234567890\t101\tDoe\t3\tL\t2026/12/16 10:00\t2\t\n", "is larger than 9,999,999.99"},
        {"1234567890123456789012345678901234567890\t101\tDoe\t3\tL\t2026/12/16 10:00\t2\t\n", "is larger than 9,999,999.99"},
        {"10000000.00\t101\tDoe\t3\tL\t2026/12/16 10:00\t2\t\n", "is larger than 9,999,999.99"},
        {"2.00\t101\tDoe\t3\tL\t2026/12/16 10:00\t2\t5000:::A:*:Cookie:*:2.00\n", "the item count \"5000\" is larger than 1"},
        {"Meal\t101\tDoe\t7\tL\t2026/12/16 10:00\t2\t\n", "the entry kind \"7\""},
        {"5.00\t101\tDoe\t1\tL\t2026/12/16 10:00\t2\t\n", "the amount \"5.00\" of a meal entry is not \"Meal\""},
        // Lines a till cut off as it died: before the date, inside it, before the entry number.
        {"Meal\t101\tDoe, Bo\t1\tL\n", "the entry's date is missing: the line may have been cut off while it was written"},
        {"Meal\t101\tDoe, Bo\t1\tL\t2026-12-1\n",
         "the entry's date \"2026-12-1\" is not a date and time as the till writes them (yyyy-mm-dd hh:mm:ss)"},
        {"Meal\t101\tDoe, Bo\t1\tL\t2026-12-16 11:0\n",
         "the entry's date \"2026-12-16 11:0\" is not a date and time as the till writes them"},
        {"Meal\t101\tDoe, Bo\t1\tL\t2026-12-16 11:00:01\n",
         "the entry number is missing: the line may have been cut off while it was written"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.says);
        const QString name = "Lunch-2026-12-16 10_00_00.txt";
        writeFile(ext("RptBackup") + name, header + good + c.line + good);
        ui().answers = {"Load Backup File to Report Window"};
        ReportBackupManager::instance().LoadClickedBackup(name);
        ASSERT_TRUE(MealReport::exists());
        MealReport& w = MealReport::instance();
        EXPECT_EQ(w.cTable->ListCount(), 0);
        EXPECT_TRUE(w.ContinueMealReport->isHidden());
        EXPECT_TRUE(ui().lastMessage().startsWith("The backup file \"" + ext("RptBackup") + name +
                                                  "\" cannot be loaded: on line 3, "))
            << ui().lastMessage().toStdString();
        EXPECT_TRUE(ui().lastMessage().contains(c.says)) << ui().lastMessage().toStdString();
        w.close();
        flush();
    }
    // The largest amount and a full item list are taken.
    writeFile(ext("RptBackup") + "Lunch-2026-12-16 10_00_00.txt",
              header + good + "9999999.99\t101\tDoe\t3\tL\t2026/12/16 10:00\t2\t2:::A:*:Cookie:*:0.75:::B:*:Chips:*:1.25:::\n");
    ui().answers = {"Load Backup File to Report Window"};
    ReportBackupManager::instance().LoadClickedBackup("Lunch-2026-12-16 10_00_00.txt");
    ASSERT_TRUE(MealReport::exists());
    EXPECT_EQ(MealReport::instance().cTable->ListCount(), 2);
    EXPECT_FALSE(MealReport::instance().ContinueMealReport->isHidden());
}

// The rebuild reads a backup file too: a bad line adds nothing, a line a dying till cut off
// included.
TEST_F(ReportArchives, RebuildFromAFileWithABadLineChangesNothing)
{
    const QString file = documentsFolder() + "/rebuild.txt";
    const std::pair<QByteArray, const char*> cases[] = {
        {"-500.00\t102\tRoe\t\tL\t2026/12/15 11:05\t6\t\n", "cannot be loaded: on line 3, the entry kind \"\""},
        {"Meal\t101\tDoe, Bo\t1\tL\t2026-12-15 11:", "cannot be loaded: on line 3, the entry's date \"2026-12-15 11:\" "
                                                "is not a date and time as the till writes them"},
    };
    a().Which = "Lunch Report";
    for (const auto& [line, said] : cases) {
        SCOPED_TRACE(said);
        writeFile(file, header + "Meal\t101\tDoe\t\tL\t2026/12/15 11:00\t5\t\n" + line);
        MealReport& w = MealReport::instance();
        ui().answers = {"Rebuild Meal Report"};
        ui().fileAnswers = {file};
        w.btnRebuildMeal_Action();
        EXPECT_EQ(w.cTable->ListCount(), 0);
        EXPECT_FALSE(w.rebuilt());
        EXPECT_TRUE(ui().lastMessage().contains(said)) << ui().lastMessage().toStdString();
        w.close();
        flush();
    }
}

TEST_F(ReportArchives, ABackupIsNotLoadedIntoAMealReportWindowThatIsOpen)
{
    addStudent(101, "Doe", "Jo", {{"Balance", "10.00"}, {"Status", "P1"}});
    sale("101", "1");
    writeFile(ext("RptBackup") + "Lunch-2026-12-16 10_00_00.txt", header + "Meal\t102\tRoe\t1\tL\t2026/12/16\t1\t\n");
    a().Which = "Lunch Report";
    MealReport& w = MealReport::instance();
    ReportBackupManager& m = ReportBackupManager::instance();
    m.LoadClickedBackup("Lunch-2026-12-16 10_00_00.txt");
    EXPECT_EQ(ui().lastMessage(), "Please close the meal report window before you load a backup file into it.");
    EXPECT_TRUE(ui().questions.isEmpty());
    EXPECT_FALSE(a().loadingBackup);
    EXPECT_EQ(a().Which, "Lunch Report");
    EXPECT_EQ(w.cTable->Cell(0, 0), "101");
}

// Names of one day differ only in their time: both managers show every name whole.
TEST_F(ReportArchives, BothManagersShowWholeFileNames)
{
    for (const char* name : {"Lunch-2026-12-16 09_00_00.txt", "Lunch-2026-12-16 09_00_00_2.txt"})
        writeFile(ext("RptBackup") + name, header);
    writeFile(ext("Lunch") + "2026-12-16 09_00_00_2.txt", "x");
    WindowDirectory windows;
    ASSERT_TRUE(MenuCommands::run(QStringLiteral("UtilitiesBackupReportManager"), windows));
    ASSERT_TRUE(MenuCommands::run(QStringLiteral("ReportsLastReportManager"), windows));
    for (ReportArchive* w : std::initializer_list<ReportArchive*>{&ReportBackupManager::instance(), &LastReport::instance()}) {
        SCOPED_TRACE(w->windowTitle().toStdString());
        w->Lunch_Action(0);
        ASSERT_GT(w->ReportsList->ListCount(), 0);
        for (int r = 0; r < w->ReportsList->ListCount(); ++r) {
            const QString name = w->ReportsList->Cell(r, 0);
            EXPECT_GT(w->ReportsList->columnWidth(0), w->ReportsList->fontMetrics().horizontalAdvance(name) + 10)
                << name.toStdString();
        }
    }
}

TEST_F(ReportArchives, LastReportManagerListsByKindAndReprintsTheDoubleClickedFile)
{
    writeFile(ext("Deposit") + "2026-12-16 09_00_00", "x");
    writeFile(ext("Snack") + "2026-03-02 09_00_00.txt", "x");
    LastReport& r = LastReport::instance();
    EXPECT_EQ(r.windowTitle(), "Last Report Manager");
    EXPECT_EQ(r.width(), 650);
    EXPECT_EQ(r.Type, 0);
    EXPECT_FALSE(r.Deposit->isHidden());
    r.Deposit_Action(0);
    EXPECT_EQ(r.Type, 2);
    EXPECT_EQ(heading(r.ReportsList), "Deposit Reports from Today");
    ASSERT_EQ(r.ReportsList->ListCount(), 1);
    EXPECT_EQ(r.ReportsList->Cell(0, 0), "2026-12-16 09_00_00");
    r.Snack_Action(3);
    EXPECT_EQ(r.Type, 1);
    EXPECT_EQ(r.ReportPath, ext("Snack"));
    ASSERT_EQ(r.ReportsList->ListCount(), 1);
    r.ReportsList->SetListIndex(0);
    a().LastReportFlag = true;
    r.ReportsList_DoubleClick();
    // Read back (the printer dialog is cancelled here); the saved report's date does not stay for
    // the next report.
    EXPECT_EQ(a().DateShortDate, "x");
    EXPECT_FALSE(a().LastReportFlag);
    EXPECT_EQ(r.ReportsList->ListCount(), 1);

    QDir(ext("Breakfast")).removeRecursively();
    r.Breakfast_Action(1);
    EXPECT_EQ(ui().lastMessage(), "Nothing available to view.");
    EXPECT_EQ(heading(r.ReportsList), "Breakfast Reports from January");
}

// A reloaded backup's lost lunch is charged to the child it was sold to, once: after a swap or a
// rotation of numbers she is charged under her number now, also when a question (here an entry of
// a number no account holds) begins the run again; after her record was deleted and her number
// given to a new child no one is charged and the office is told; an entry the file lists twice is
// one entry; and a posted entry is never charged again because one cell was edited: the file's
// identity, or the identity its history row holds.
TEST_F(ReportArchives, AReloadedLostLunchIsChargedOnceToItsChildWhateverBecameOfHerNumber)
{
    VRN& vrn = *a().RDB;
    a().setPrinter(std::make_unique<platform::PdfPrinter>(programFolder()));
    const QByteArray withIdentities =
        "mealamt\tmealid\tmealname\tmealtrans\tmealtype\tMealDate\tTransNumber\tAlaCarte\tGuid\n";
    const char* const annsIdentity = "0123456789abcdef0123456789abcdef";
    const QByteArray annsLunch = QByteArray("Meal\t101\tDoe, Ann\t1\tL\t2026-12-15 11:00:00\t1\t\t") + annsIdentity + "\n";
    const QByteArray nobodysLunch = "Meal\t999\tNobody, No\t1\tL\t2026-12-15 11:00:03\t4\t\t\n";
    const QString posted = QStringLiteral("The Meal Report was posted successfully.");
    const QString nothingLeft = QStringLiteral("\rNo entry of this backup was left to post, so nothing was posted.");
    const auto swap = [&] {
        changeID("101", "9999");
        changeID("102", "101");
        changeID("9999", "102");
    };
    // Ann's lunch posted by a lunch report; its backup file is the one reloaded, as edited.
    const auto postAnnsLunch = [&](const std::function<void(QByteArray&)>& edit) {
        rdb().AddMealRecord("L", "Meal", "101", "Doe, Ann", 1, "2026-12-15 11:00:00", 1, {}, annsIdentity);
        postLunchReport();
        ASSERT_EQ(students(101, "Balance"), "7.5");
        const QStringList files = QDir(ext("RptBackup")).entryList(QDir::Files);
        ASSERT_EQ(files.size(), 1);
        QFile f(ext("RptBackup") + files.first());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        QByteArray bytes = f.readAll();
        f.close();
        ASSERT_TRUE(QFile::remove(ext("RptBackup") + files.first()));
        edit(bytes);
        writeFile(ext("RptBackup") + "Lunch-2026-12-16 09_00_00.txt", bytes);
    };
    struct Case {
        const char* what;
        QByteArray file;  // empty: the one the lunch report wrote
        std::function<void()> after;  // what the office does after the sale
        QStringList answers;
        QString told;
        std::vector<std::pair<const char*, const char*>> balances;  // by first name
        QString charged;  // the history rows the reload writes
    };
    const Case cases[] = {
        {"swapped, a question begins the run again", withIdentities + annsLunch + nobodysLunch, swap, {"Continue"},
         posted + "\r1 entry had never been posted and was charged to its account under the number the account has "
                  "now: # 101 Doe, Ann (now # 102).",
         {{"Ann", "7.5"}, {"Bo", "10"}}, "102"},
        {"rotated, an older file, a question begins the run again",
         header + "Meal\t101\tDoe, Ann\t1\tL\t2026-12-15 11:00:00\t1\t\n" + "Meal\t999\tNobody, No\t1\tL\t2026-12-15 "
                  "11:00:03\t4\t\n",
         [&] {
             changeID("101", "9999");
             changeID("102", "101");
             changeID("103", "102");
             changeID("9999", "103");
         },
         {"Continue"},
         posted + "\r1 entry had never been posted and was charged to its account under the number the account has "
                  "now: # 101 Doe, Ann (now # 103).",
         {{"Ann", "7.5"}, {"Bo", "10"}, {"Cy", "10"}}, "103"},
        {"deleted, her number given to a new child",
         withIdentities + annsLunch + "Meal\t102\tDoe, Bo\t1\tL\t2026-12-15 11:00:02\t2\t\t\n",
         [&] {
             ASSERT_TRUE(vrn.DeleteRecord(QStringLiteral("101")));
             addRecord("101", "Roe", "Di");
         },
         {},
         posted + "\r1 entry was not charged: the account that held its number at the sale is gone; please check "
                  "before charging it by hand: # 101 Doe, Ann (# 101 is Roe, Di now).",
         {{"Di", "10"}, {"Bo", "7.5"}}, "102"},
        {"listed twice: the same line, and two lines of one identity",
         withIdentities + annsLunch + annsLunch + "Milk\t101\tDoe, Ann\t2\tL\t2026-12-15 11:00:05\t2\t\t" +
             "fedcba9876543210fedcba9876543210\n" + "Milk\t101\tDoe, Ann\t2\tL\t2026-12-15 11:00:09\t3\t\t" +
             "fedcba9876543210fedcba9876543210\n",
         [] {}, {}, posted, {{"Ann", "7.15"}, {"Bo", "10"}}, "101\n101"},
        {"posted, its identity edited in the file", {},
         [&] {
             postAnnsLunch([&](QByteArray& bytes) { bytes.replace(annsIdentity, "00000000000000000000000000000001"); });
         },
         {}, "1 entry had been posted already and was not charged again: # 101 Doe, Ann." + nothingLeft,
         {{"Ann", "7.5"}, {"Bo", "10"}}, "101"},
        {"posted, its history row's identity of another form", {},
         [&] {
             postAnnsLunch([](QByteArray&) {});
             exec("UPDATE History SET EntryGuid = upper(EntryGuid)");
         },
         {}, "1 entry had been posted already and was not charged again: # 101 Doe, Ann." + nothingLeft,
         {{"Ann", "7.5"}, {"Bo", "10"}}, "101"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QDir backups(ext("RptBackup"));
        for (const QString& f : backups.entryList(QDir::Files))
            backups.remove(f);
        childrenBeforeTheirLunch();
        c.after();
        if (!c.file.isEmpty())
            writeFile(ext("RptBackup") + "Lunch-2026-12-16 09_00_00.txt", c.file);
        clock().set(QDateTime(QDate(2026, 12, 16), QTime(10, 30)));
        ui().messages.clear();
        ui().questions.clear();
        reloadBackup("Lunch-2026-12-16 09_00_00.txt", c.answers);
        EXPECT_EQ(ui().questions.size(), 1 + c.answers.size());
        EXPECT_EQ(ui().lastMessage(), c.told) << ui().messages.join("\n---\n").toStdString();
        for (const auto& [first, balance] : c.balances)
            EXPECT_EQ(scalar("SELECT Balance FROM Students WHERE First = ?", {first}), balance) << first;
        EXPECT_EQ(history("HistoryID", "TransDate IS NOT NULL"), c.charged);
        EXPECT_FALSE(locked());
        EXPECT_FALSE(MealReport::exists());
    }
}

}  // namespace
