// An import's question left standing at one station, while another station, a process of its own
// on the same database (the server, or one data file that two programs share), goes through its
// day: it posts a meal report and a deposit report, adds an account and a family, restores a table
// and runs Change ID, each through its own window, as if no import were running. The import then
// goes on with the answer, and what the other station stored stays.
#include "account_fix/change_id_window.h"
#include "accounts/data_window.h"
#include "backups/backup_restore_window.h"
#include "families/families_window.h"
#include "import/import_wizard_window.h"
#include "main_window/launcher.h"
#include "main_window/launcher_windows_gui.h"
#include "main_window/menu_commands.h"
#include "platform/printer.h"
#include "reports/deposit_report_window.h"
#include "reports/meal_report_window.h"
#include "store/store_fixture.h"
#include "support/child_process.h"
#include "support/offscreen.h"
#include "support/station_child.h"
#include "support/table_backups.h"
#include "ui/calendar_date_widget.h"
#include "ui/sortable_listbox_widget.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>

namespace {

using Stations::hear;
using Stations::say;

// The other station: at each line it does one step of the office's day through the window a user
// opens for it, tells every message it was shown, and ends with "done".
class OfficeStation : public Stations::Child {
public:
    // Reads one step per line and answers with a "said" line for each message, then "done". An
    // empty line ends the loop just as "quit" does, so a step must not be an empty string. Returns
    // 2 when the database does not open, before "ready" is said.
    int run(const QStringList& args)
    {
        if (!openDatabase(args))
            return 2;
        App& s = a();
        QDir().mkpath(documentsFolder() + QStringLiteral("/print"));
        // The reports print to PDF files, into the folder made on the line before.
        s.setPrinter(std::make_unique<platform::PdfPrinter>(documentsFolder() + QStringLiteral("/print")));
        s.SchoolName = QStringLiteral("Hill School");
        // "Smith" must be among the teachers here, as the "account" and "save" steps enter it as
        // the class.
        s.Teachers = QStringList{QString(), QStringLiteral("Smith")};
        say(QStringLiteral("ready"));
        for (QString line = hear(); !line.isEmpty() && line != QLatin1String("quit"); line = hear()) {
            // Messages, questions and scripted answers start empty for each step, so a reply holds
            // that step's messages alone and an answer left over from one step cannot answer a
            // question of the next.
            ui().messages.clear();
            ui().questions.clear();
            ui().answers.clear();
            // The first word names the step and the rest are its values: "changeid 103 203" gives
            // "changeid" with 103 and 203. The split is at every space, so a value, the restore's
            // path among them, must hold none.
            const QStringList words = line.split(QLatin1Char(' '));
            step(words.value(0), words.mid(1));
            // The windows go before the messages are told, so whatever is said while they close is
            // still reported with this step.
            offscreen::deleteWorkingWindows();
            offscreen::settle();
            // One message must stay on one line, as the reply is read line by line: "A\rB" goes
            // out as "said", a TAB and "A | B". The loop takes a copy of each message because
            // replace() changes the string in place.
            for (QString m : std::as_const(ui().messages))
                say(QStringLiteral("said\t") + m.replace(QLatin1Char('\r'), QStringLiteral(" | ")));
            // Sent also when nothing was said; that is how a silent step differs from one still at
            // work.
            say(QStringLiteral("done"));
        }
        return 0;
    }

private:
    // A word that matches no branch does nothing, and run() still answers "done" with no messages.
    // A misspelt step therefore looks like a silent success, which is why the tests also check
    // what the database holds.
    void step(const QString& what, const QStringList& values)
    {
        WindowDirectory windows;
        if (what == QLatin1String("meal")) {
            Launcher::press(QStringLiteral("LunchRptBtn"), windows);
            offscreen::settle();
            MealReport::instance().ContinueMealReport->click();
        } else if (what == QLatin1String("deposit")) {
            Launcher::press(QStringLiteral("DepositRptBtn"), windows);
            offscreen::settle();
            DepositReport& w = DepositReport::instance();
            // The day of the deposit that SetUp enters for account 102, so that the report has it
            // to post.
            w.CalendarDate1->SetDate(QStringLiteral("2026-12-16"));
            w.Continue1->click();
        } else if (what == QLatin1String("account")) {
            Launcher::press(QStringLiteral("AccountManagerBtn"), windows);
            offscreen::settle();
            Data& w = Data::instance();
            w.ID->setText(values.value(0));
            w.Last->setText(QStringLiteral("Station"));
            w.First->setText(QStringLiteral("Sam"));
            w.Teacher->setEditText(QStringLiteral("Smith"));
            w.Status->setText(QStringLiteral("P1"));
            w.SaveNew->click();
        } else if (what == QLatin1String("save")) {
            Launcher::press(QStringLiteral("AccountManagerBtn"), windows);
            offscreen::settle();
            Data& w = Data::instance();
            // Finds the account by the ID in the list's first column and opens it with a double
            // click, as a user would. When no row has the ID, nothing is opened and the fields
            // below are filled in without an account loaded.
            for (int i = 0; i < w.ListAccounts->ListCount(); ++i)
                if (w.ListAccounts->Cell(i, 0) == values.value(0)) {
                    w.ListAccounts->SetListIndex(i);
                    w.ListAccounts_DoubleClick();
                }
            // The replace left the class empty, as the file has none.
            w.Teacher->setEditText(QStringLiteral("Smith"));
            // The roster has no Phone column, so this value in account 4 can come from the station
            // alone; the test looks for it at the end.
            w.Phone->setText(QStringLiteral("555-0100"));
            w.SaveNew->click();
        } else if (what == QLatin1String("family")) {
            Launcher::press(QStringLiteral("FamilyManagerBtn"), windows);
            offscreen::settle();
            Families& w = Families::instance();
            w.ClearFields();
            w.FamilyIDEF->setText(values.value(0));
            w.LastEf->setText(QStringLiteral("Station"));
            w.AddFamily->click();
        } else if (what == QLatin1String("restore")) {
            MenuCommands::run(QStringLiteral("UtilitiesBackupRestoreTables"), windows);
            offscreen::settle();
            BackupRestore& w = BackupRestore::instance();
            // With this ticked the restore empties the Families table first, so a family added
            // before this step and absent from the backup would be gone afterwards.
            w.ClearFirst->setChecked(true);
            // The answers are queued before the click because the questions and the file choice
            // come up while click() runs. They are used in this order.
            ui().answers = {QStringLiteral("Restore Table"), QStringLiteral("Remove and Restore")};
            ui().fileAnswers = {values.value(0)};
            w.FamiliesRestore->click();
        } else if (what == QLatin1String("changeid")) {
            MenuCommands::run(QStringLiteral("UtilitiesChangeAccountID"), windows);
            offscreen::settle();
            ChangeIDWnd& w = ChangeIDWnd::instance();
            w.OldID->setText(values.value(0));
            // Leaves the field by the keyboard as a user does, so that what the window does on
            // leaving it happens before the new number is typed.
            offscreen::key(w.OldID, Qt::Key_Tab);
            // Typed keys go in beside whatever the field holds, so it is emptied first.
            w.NewID->clear();
            offscreen::type(w.NewID, values.value(1));
            w.Save->click();
        }
    }
};

// Runs while the program's static objects are set up, so the name is known before a test starts
// the child. It must be the same "office-station" that launch() passes. Nothing reads the
// constant, hence the attribute.
[[maybe_unused]] const bool registered = ChildProcess::add("office-station", [](const QStringList& args) {
    OfficeStation station;
    return station.run(args);
});

// The test process is the importing station and the child process is the other one. The other
// station works inside the whileAsking callback, so the import stands still at its question until
// the station has replied.
class ImportQuestionStations : public StoreFixture {
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        // The lunch and milk prices the meal report reads when it opens.
        const QStringList lunch{"0", "0.40", "0.45", "2.50", "2.75", "3.00", "3.50", "1.50", "4.00", "2.00"};
        // Stores the ten lunch prices under 101 to 110 and 0.35 under each of 121 to 130; i = 3,
        // for example, puts 2.50 under 104 and 0.35 under 124.
        for (int i = 0; i < 10; ++i) {
            rdb().PerfAdd(QString::number(101 + i), lunch[i]);
            rdb().PerfAdd(QString::number(121 + i), QStringLiteral("0.35"));
        }
        // Each of these accounts serves one step, so that the results do not mix: 101 has the
        // meal, 102 the deposit, and 103 is renumbered by Change ID.
        for (qint64 id = 101; id <= 103; ++id)
            addStudent(id, QStringLiteral("Doe"), QStringLiteral("Jo") + QString::number(id),
                       {{QStringLiteral("Balance"), QStringLiteral("10.00")}, {QStringLiteral("Status"), QStringLiteral("P1")}});
        // Accounts 4 and 7 are also in the first test's roster, and each raises a duplicate
        // question there. IDs 5 and 8 of that roster are left free, to be added without one.
        addStudent(4, QStringLiteral("Old"), QStringLiteral("Dee"),
                   {{QStringLiteral("Status"), QStringLiteral("P1")}, {QStringLiteral("Teacher"), QStringLiteral("Smith")}});
        addStudent(7, QStringLiteral("Old"), QStringLiteral("Amy"), {{QStringLiteral("Status"), QStringLiteral("P1")}});
        addFamily(50, QStringLiteral("Kept"), QStringLiteral("0:"));
        rdb().AddMealRecord(QStringLiteral("L"), QStringLiteral("Meal"), QStringLiteral("101"), QStringLiteral("Doe, Jo101"),
                            1, QStringLiteral("2026-12-16 11:00:00"), 1, QString());
        rdb().AddMealRecord(QStringLiteral("D"), QStringLiteral("5.00"), QStringLiteral("102"), QStringLiteral("Doe, Jo102"),
                            0, QStringLiteral("2026-12-16 08:00:00"), 1, QString());
        const auto guard = TableBackups::windowClosedAtEnd();
        // Taken once family 50 is stored, so the station's restore brings that family back. The
        // path returned is what the "restore" step is given.
        families = TableBackups::backUp(ui(), QStringLiteral("Families"), documentsFolder() + QStringLiteral("/f"));
        // The backup's own messages are dropped, as the tests expect this station to have been
        // told nothing by the end.
        ui().messages.clear();
    }
    void TearDown() override
    {
        // The other station is let go first, since it works on the same database that the base
        // fixture takes down last.
        m_station.reset();
        offscreen::deleteWorkingWindows();
        offscreen::settle();
        StoreFixture::TearDown();
    }

    // Starts the other station on this test's database. On the server the name is passed as it is;
    // a data file is passed with its full path, so that the child opens the same file.
    bool launch()
    {
        m_station = std::make_unique<Stations::Station>();
        return m_station->launch("office-station", onServer(),
                                 onServer() ? a().RdbDataFile : programFile(a().RdbDataFile));
    }
    // Has the station do one step, and returns what it was told.
    QStringList stationDoes(const QString& step)
    {
        // One step's reply is read before the next step is sent, so the messages returned belong
        // to this step. launch() must have succeeded first, as m_station is null until then.
        m_station->write(step);
        return m_station->told();
    }

    // Path of the Families backup made in SetUp; empty when the backup failed, which the first
    // test checks before it starts.
    QString families;
    std::unique_ptr<Stations::Station> m_station;
};

TEST_F(ImportQuestionStations, WhileAnImportQuestionStandsAnotherStationWorksAsUsual)
{
    ASSERT_FALSE(families.isEmpty());
    ASSERT_TRUE(launch());
    QHash<QString, QStringList> told;
    ui().whileAsking = [&](const platform::Question& q) {
        // Lets the menu's question and the one for record 4 pass and acts at record 7. By then the
        // replace of account 4 has been carried out, so the station can open and save that
        // account.
        if (!q.message.startsWith(QStringLiteral("A record with an ID you are trying to import already exists")) ||
            !q.message.endsWith(QStringLiteral("Record ID: 7")))
            return;
        // Among them a save of the account the import replaced before this question.
        for (const QString& step : {QStringLiteral("meal"), QStringLiteral("deposit"), QStringLiteral("account 160"),
                                    QStringLiteral("save 4"),
                                    QStringLiteral("restore ") + families, QStringLiteral("family 161"),
                                    QStringLiteral("changeid 103 203")})
            told.insert(step.section(QLatin1Char(' '), 0, 0), stationDoes(step));
    };

    WindowDirectory windows;
    ui().answers = {QStringLiteral("Go to Import")};
    ASSERT_TRUE(MenuCommands::run(QStringLiteral("FileImportRecords"), windows));
    ImportWizardWnd& w = ImportWizardWnd::instance();
    const QString roster = programFile(QStringLiteral("roster.txt"));
    QFile file(roster);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("ID\tLast\tFirst\n4\tNew\tDan\n5\tNew\tEve\n7\tNew\tBob\n8\tNew\tCy\n");
    // Closed before the wizard is given the file, so that the whole roster is on disk when it is
    // read.
    file.close();
    ui().fileAnswers = {roster};
    w.BtnGetFile->click();
    w.BtnAutoMatch->click();
    ASSERT_TRUE(w.BtnImport->isEnabled());
    // One answer for record 4 and one for record 7, in the order of the roster.
    ui().answers = {QStringLiteral("Replace Original Record"), QStringLiteral("Replace Original Record")};
    // The whole import runs inside this click, the other station's seven steps included.
    w.BtnImport->click();

    // The menu's question and the two duplicates; records 5 and 8 raise none.
    ASSERT_EQ(ui().questions.size(), 3);
    EXPECT_EQ(told.value(QStringLiteral("meal")), QStringList{QStringLiteral("The Meal Report was posted successfully.")});
    EXPECT_EQ(told.value(QStringLiteral("deposit")),
              QStringList{QStringLiteral("The deposit report was posted successfully.")});
    // An empty list means the step showed no message, a refusal included; the row itself is
    // checked below.
    EXPECT_EQ(told.value(QStringLiteral("account")), QStringList{});
    EXPECT_EQ(told.value(QStringLiteral("save")), QStringList{});
    ASSERT_EQ(told.value(QStringLiteral("restore")).size(), 1);
    EXPECT_TRUE(told.value(QStringLiteral("restore")).first().startsWith(QStringLiteral("Your Tables have been restored")))
        << told.value(QStringLiteral("restore")).first().toStdString();
    EXPECT_EQ(told.value(QStringLiteral("family")), QStringList{});
    EXPECT_EQ(told.value(QStringLiteral("changeid")), QStringList{});
    EXPECT_TRUE(ui().messages.isEmpty()) << ui().messages.join(QLatin1Char('\n')).toStdString();

    // What the station did stands, and so does what the import did around it.
    EXPECT_EQ(students(101, QStringLiteral("Balance")).toDouble(), 7.5);
    // 10.00 and the posted deposit of 5.00 make 15.00, as 10.00 less a lunch of 2.50 makes the
    // 7.50 of account 101.
    EXPECT_EQ(students(102, QStringLiteral("Balance")).toDouble(), 15.0);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Meal")), 0);
    EXPECT_EQ(students(160, QStringLiteral("Last")), QStringLiteral("Station"));
    // Family 50 came back with the restore and 161 was added after it.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Families WHERE FamilyID IN (50, 161)")), 2);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Students WHERE ID = 103")), 0);
    EXPECT_EQ(students(203, QStringLiteral("First")), QStringLiteral("Jo103"));
    EXPECT_EQ(students(4, QStringLiteral("First")), QStringLiteral("Dan"));
    // The name comes from the import and the phone from the station's later save, so neither write
    // undid the other.
    EXPECT_EQ(students(4, QStringLiteral("Phone")), QStringLiteral("555-0100"));
    EXPECT_EQ(students(5, QStringLiteral("First")), QStringLiteral("Eve"));
    EXPECT_EQ(students(7, QStringLiteral("First")), QStringLiteral("Bob"));
    // Record 8 comes after the question in the roster, so its account shows that the import went
    // on to the end.
    EXPECT_EQ(students(8, QStringLiteral("First")), QStringLiteral("Cy"));
}

}  // namespace

namespace {

// Change Data asks whether to add a number no account holds; while it asks, another station's
// Account Manager adds an account under that number. "Add New Record" then writes nothing over
// the account the question never showed: it asks again, naming both, and the account stays as the
// other station stored it unless that question is answered to change it.
TEST_F(ImportQuestionStations, AnAddAnsweredAfterAnotherStationGaveTheNumberAsksAgainNamingBoth)
{
    ASSERT_TRUE(launch());
    QStringList told;
    bool given = false;
    ui().whileAsking = [&](const platform::Question& q) {
        // The second question about 9992 ends with the same record ID but begins with other words.
        // The flag also keeps the station from adding the account twice.
        if (given || !q.message.startsWith(QStringLiteral("There is no existing record")) ||
            !q.message.endsWith(QStringLiteral("Record ID: 9992")))
            return;
        given = true;
        told = stationDoes(QStringLiteral("account 9992"));
    };

    WindowDirectory windows;
    ui().answers = {QStringLiteral("Go to Import")};
    ASSERT_TRUE(MenuCommands::run(QStringLiteral("FileImportRecords"), windows));
    ImportWizardWnd& w = ImportWizardWnd::instance();
    const QString roster = programFile(QStringLiteral("roster.txt"));
    QFile file(roster);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("ID\tLast\tFirst\n9992\tNewman\tNora\n9993\tNew\tOla\n");
    file.close();
    ui().fileAnswers = {roster};
    w.BtnGetFile->click();
    w.BtnAutoMatch->click();
    ASSERT_TRUE(w.BtnChangeData->isEnabled());
    // The first answer adds 9992, which the station has taken by then; the second declines the
    // question that follows from it; the third adds 9993.
    ui().answers = {QStringLiteral("Add New Record"), QStringLiteral("Don't Change"), QStringLiteral("Add New Record")};
    w.BtnChangeData->click();

    EXPECT_TRUE(given);
    EXPECT_EQ(told, QStringList{});
    // The menu's question first, then the import's three.
    ASSERT_EQ(ui().questions.size(), 4);
    // Index 0 is the menu's question and 1 the first one about 9992, so 2 is the one asked again.
    EXPECT_EQ(ui().questions[2].message,
              QStringLiteral("While the question was open, another station gave the ID you asked to add to the record "
                             "below. What would you like to do?\r\rRecord ID: 9992"));
    EXPECT_EQ(ui().questions[2].explanation,
              QStringLiteral("EXISTING DATABASE RECORD: \rStation, Sam\r\rRECORD YOU ARE IMPORTING: \rNewman, Nora"));
    EXPECT_TRUE(ui().questions[3].message.endsWith(QStringLiteral("Record ID: 9993")));
    EXPECT_TRUE(ui().messages.isEmpty()) << ui().messages.join(QLatin1Char('\n')).toStdString();

    // The other station's account is as it stored it, under its own key; the line added nobody.
    EXPECT_EQ(students(9992, QStringLiteral("Last")), QStringLiteral("Station"));
    EXPECT_EQ(students(9992, QStringLiteral("First")), QStringLiteral("Sam"));
    // The roster has no Teacher column, so the class shows that the fields outside the file were
    // left alone too.
    EXPECT_EQ(students(9992, QStringLiteral("Teacher")), QStringLiteral("Smith"));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Students WHERE Last = 'Newman'")), 0);
    EXPECT_EQ(students(9993, QStringLiteral("First")), QStringLiteral("Ola"));
    // The log's lines end with a carriage return, character 13, and contains() below compares
    // whole lines.
    const QStringList log = w.logText().split(QChar(13));
    EXPECT_TRUE(log.contains(QStringLiteral("Record 9992: another station gave this ID to Station, Sam while the "
                                            "question was open; Newman, Nora was not added.")))
        << w.logText().toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("Record Ignored: 9992")));
    // Record 9993 is the one imported and 9992 the one ignored: an add that ends in "Don't Change"
    // counts as ignored, not as rejected.
    EXPECT_TRUE(log.contains(QStringLiteral("1 Records were imported")));
    EXPECT_TRUE(log.contains(QStringLiteral("1 Records were ignored")));
}

}  // namespace
