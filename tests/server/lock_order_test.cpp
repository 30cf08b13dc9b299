// Every writer of several accounts, families and pending entries takes its rows in one order, or
// runs under the posting lock, so that no two stations ever wait for each other in a circle. The
// writer runs as a station process of its own; the test holds one row at another station and
// looks, while the writer waits for it, at which rows the writer already holds.
#include "families/families_window.h"
#include "store/family_forms.h"
#include "import/import_run.h"
#include "list_changes/bulk_changes.h"
#include "lists/list_rows.h"
#include "main_window/launcher_windows_gui.h"
#include "platform/db/pg_connection.h"
#include "platform/printer.h"
#include "reports/meal_posting.h"
#include "store/row_table.h"
#include "store/vrn.h"
#include "till/lunch_window.h"
#include "ui/sortable_listbox_widget.h"
#include "support/app_fixture.h"
#include "support/child_process.h"
#include "support/offscreen.h"
#include "support/wait.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <cstdio>

namespace {

void say(const QString& line)
{
    std::fputs((line + QLatin1Char('\n')).toUtf8().constData(), stdout);
    std::fflush(stdout);
}

// One station: "meal" posts the pending lunches with family charging, "family" saves family 7
// with members 101 and 102, "yearend" clears the balances with carry-over rows, "grades" moves
// the grades of a list of accounts 105 down to 101 forward.
class Writer : public AppFixture {
public:
    void TestBody() override {}

    int run(const QStringList& args)
    {
        App& s = a();
        s.postgres = true;
        s.RdbDataFile = args.value(0);
        auto pg = std::make_unique<db::PgConnection>();
        if (!pg->connect(testServerParameters(s.RdbDataFile))) {
            say(QStringLiteral("failed ") + pg->errorMessage());
            return 2;
        }
        s.RDB = std::make_unique<VRN>();
        s.RDB->setConnection(std::move(pg));
        s.OpenFlag = true;
        s.ExternalsLocation = documentsFolder() + QStringLiteral("/ZRExternals/");
        for (const char* sub : {"RptBackup", "Deposit"})
            QDir().mkpath(s.ExternalsLocation + QLatin1String(sub));
        QDir().mkpath(documentsFolder() + QStringLiteral("/print"));
        s.setPrinter(std::make_unique<platform::PdfPrinter>(documentsFolder() + QStringLiteral("/print")));
        s.RatesLunch[3] = QStringLiteral("2.50");
        const QString role = args.value(1);
        bool ran = false;
        if (role == QLatin1String("meal")) {
            s.FamilyBalance = true;
            VectorRowTable list;
            s.RDB->MealLoadReport(QStringLiteral("L"), 0, list);
            s.Which = QStringLiteral("Lunch Report");
            s.WhichLastReport = 1;
            MealPosting p;
            p.reportType = QStringLiteral("Lunch");
            p.Trans = QStringLiteral("L");
            p.cTable = &list;
            ran = p.ContinueMealReport_Action();
        } else if (role == QLatin1String("family")) {
            // The family manager's Save Family on family 7, its name changed; the test holds a row
            // longer than a save would wait for it.
            VRN::SaveLockWaitMs = 30000;
            WindowDirectory().show(QStringLiteral("Families"));
            Families& w = Families::instance();
            for (int i = 0; i < w.FamilyList->ListCount(); ++i)
                if (w.FamilyList->Cell(i, 0) == QLatin1String("7"))
                    w.FamilyList->SetListIndex(i);
            w.FamilyList_DoubleClick();
            w.LastEf->setText(QStringLiteral("Dow"));
            w.AddFamily->click();
            ran = w.OpenFamilyRecord.isEmpty() && w.AddFamily->text() == QLatin1String("Add Family");
            w.close();
        } else if (role == QLatin1String("yearend")) {
            s.FamilyBalance = true;
            ran = s.RDB->YearClear(QStringLiteral("247"), {}, {}, nullptr);
        } else if (role == QLatin1String("grades")) {
            s.Grades = {QString(), QStringLiteral("K"), QStringLiteral("1")};
            ListRows::Rows rows;
            // Listed as a search lists them, who each is with the rest.
            for (int id = 105; id >= 101; --id) {
                VectorRowSink listed;
                s.RDB->DisplayList(QStringLiteral("Students"), listed, ListCondition::fixed("ID = ?", {id}));
                rows << listed.rows.value(0);
            }
            ran = ListChanges::AdvanceGrades(rows).changed == 5;
        }
        for (QString m : std::as_const(ui().messages))
            say(QStringLiteral("message ") + m.replace(QLatin1Char('\r'), QStringLiteral(" | ")));
        say(ran ? QStringLiteral("ran") : QStringLiteral("refused"));
        return 0;
    }
};

[[maybe_unused]] const bool registered = ChildProcess::add("writer", [](const QStringList& args) {
    Writer writer;
    return writer.run(args);
});

class LockOrder : public AppFixture {
protected:
    void SetUp() override
    {
        openNewDataFile();
        ASSERT_TRUE(onServer());
        holder = otherStation();
        probe = otherStation();
        ASSERT_TRUE(holder && probe);
        // Stored from the highest number down, so that a read in stored order meets them the other
        // way round from the one order.
        for (int id = 105; id >= 101; --id)
            exec(QStringLiteral("INSERT INTO Students (ID, Last, First, Balance, Status, FamilyID) VALUES "
                                "(?, 'Doe', 'Jo', 100, 'P1', ?)"),
                 {id, id <= 102 ? 7 : id == 104 ? 3 : 0});
        exec(QStringLiteral("INSERT INTO Families (FamilyID, Last, Students, Family_Amt) VALUES (7, 'Doe', '2:101:102:', 50)"));
        exec(QStringLiteral("INSERT INTO Families (FamilyID, Last, Students, Family_Amt) VALUES (3, 'Roe', '1:104:', 50)"));
        // The Pay-1 lunch price the writer charges, stored as the posting reads it.
        exec(QStringLiteral("INSERT INTO Prefs (PNumber, PValue) VALUES ('104', '2.50')"));
    }

    // Starts the writer and waits until the server shows a session of this database waiting
    // for a row (or the writer has ended).
    void startWriter(const QString& role)
    {
        writer.setProgram(QCoreApplication::applicationFilePath());
        writer.setArguments(ChildProcess::arguments("writer", {a().RdbDataFile, role}));
        writer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        writer.start();
        ASSERT_TRUE(waitUntil([&] {
            return writer.state() == QProcess::NotRunning ||
                   probeCount(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE datname = current_database() "
                                             "AND wait_event_type = 'Lock'")) > 0;
        }));
        ASSERT_EQ(writer.state(), QProcess::Running) << "the writer did not wait for the held row";
    }
    // What the writer said once it has ended.
    QString finishWriter()
    {
        EXPECT_TRUE(writer.waitForFinished(30000));
        return QString::fromUtf8(writer.readAllStandardOutput());
    }
    qint64 probeCount(const QString& sql)
    {
        auto rows = probe->select(sql);
        EXPECT_TRUE(rows) << probe->errorMessage().toStdString();
        return rows && rows->rowCount() > 0 ? rows->value(0).toLongLong() : -1;
    }
    // How many of these rows no other session holds.
    qint64 freeRows(const QString& table, const QString& condition)
    {
        return probeCount(QStringLiteral("SELECT count(*) FROM (SELECT 1 FROM ") + table + QStringLiteral(" WHERE ") +
                          condition + QStringLiteral(" FOR UPDATE SKIP LOCKED) AS f"));
    }

    std::unique_ptr<db::Connection> holder, probe;
    QProcess writer;
};

// The report lists its accounts from the highest number down; the posting still holds them from
// the lowest up, and the families only after every account.
TEST_F(LockOrder, APostingHoldsItsAccountsFromTheLowestUpAndTheFamiliesLast)
{
    for (int k = 0, id = 105; id >= 101; ++k, --id)
        exec(QStringLiteral("INSERT INTO Meal (MealType, MealID, MealAmt, MealDate, TransNumber, MealName, MealTrans) "
                            "VALUES ('L', ?, '2.50', ?, ?, 'Doe, Jo', 1)"),
             {QString::number(id), QStringLiteral("2026-12-16 10:0%1:00").arg(k), k});
    ASSERT_TRUE(holder->begin());
    ASSERT_TRUE(holder->execute(QStringLiteral("UPDATE Students SET Balance = Balance WHERE ID = 101")));
    startWriter(QStringLiteral("meal"));
    EXPECT_EQ(freeRows(QStringLiteral("Students"), QStringLiteral("ID BETWEEN 102 AND 105")), 4)
        << "the posting held higher accounts before the lowest";
    EXPECT_EQ(freeRows(QStringLiteral("Families"), QStringLiteral("FamilyID > 0")), 2)
        << "the posting held a family before its accounts";
    ASSERT_TRUE(holder->rollback());
    const QString said = finishWriter();
    EXPECT_TRUE(said.contains(QStringLiteral("message The Meal Report was posted successfully."))) << said.toStdString();
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM Meal")), QStringLiteral("0"));
    // Family charging: the two families paid for their members' lunches.
    EXPECT_EQ(scalar(QStringLiteral("SELECT sum(Family_Amt) FROM Families")), QStringLiteral("92.5"));
}

// The family save takes the member accounts before the family, as the posting does.
TEST_F(LockOrder, AFamilySaveHoldsItsAccountsBeforeTheFamily)
{
    ASSERT_TRUE(holder->begin());
    ASSERT_TRUE(holder->execute(QStringLiteral("UPDATE Students SET Balance = Balance WHERE ID = 101")));
    startWriter(QStringLiteral("family"));
    EXPECT_EQ(freeRows(QStringLiteral("Families"), QStringLiteral("FamilyID = 7")), 1)
        << "the family save held the family before its accounts";
    ASSERT_TRUE(holder->rollback());
    const QString said = finishWriter();
    EXPECT_TRUE(said.endsWith(QStringLiteral("ran\n"))) << said.toStdString();
    EXPECT_EQ(scalar(QStringLiteral("SELECT Last FROM Families WHERE FamilyID = 7")), QStringLiteral("Dow"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM Students WHERE FamilyID = 7")), QStringLiteral("2"));
}

// The list holds its accounts from the highest number down; Move Grades Forward still holds them
// from the lowest up.
TEST_F(LockOrder, MoveGradesForwardHoldsItsAccountsFromTheLowestUp)
{
    exec(QStringLiteral("UPDATE Students SET Grade = 'K'"));
    ASSERT_TRUE(holder->begin());
    ASSERT_TRUE(holder->execute(QStringLiteral("UPDATE Students SET Balance = Balance WHERE ID = 101")));
    startWriter(QStringLiteral("grades"));
    EXPECT_EQ(freeRows(QStringLiteral("Students"), QStringLiteral("ID BETWEEN 102 AND 105")), 4)
        << "the run held higher accounts before the lowest";
    ASSERT_TRUE(holder->rollback());
    const QString said = finishWriter();
    EXPECT_TRUE(said.endsWith(QStringLiteral("ran\n"))) << said.toStdString();
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM Students WHERE Grade = '1'")), QStringLiteral("5"));
}

// Another station charges an account while the clearing starts: the carry-over row records the
// balance the clearing sets to 0, the one after the charge.
TEST_F(LockOrder, TheYearEndCarriesOverTheBalanceItClears)
{
    ASSERT_TRUE(holder->begin());
    ASSERT_TRUE(holder->execute(QStringLiteral("UPDATE Students SET Balance = 95 WHERE ID = 101")));
    startWriter(QStringLiteral("yearend"));
    ASSERT_TRUE(holder->commit());
    const QString said = finishWriter();
    EXPECT_TRUE(said.endsWith(QStringLiteral("ran\n"))) << said.toStdString();
    EXPECT_EQ(scalar(QStringLiteral("SELECT Amount FROM History WHERE HistoryID = 101 AND Trans = 'Year End Balance'")),
              QStringLiteral("95.00"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT sum(Balance) FROM Students WHERE ID > 0")), QStringLiteral("0"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM History WHERE Trans = 'Year End Balance'")),
              QStringLiteral("7"));  // five accounts and two families
}

// While another station posts, the writers of several accounts and pending entries are refused
// with the lock message and change nothing.
TEST_F(LockOrder, WritersOfSeveralRowsAreRefusedWhileAStationPosts)
{
    exec(QStringLiteral("INSERT INTO Meal (MealType, MealID, MealAmt, MealDate, TransNumber) VALUES ('L', '101', '2.50', "
                        "'2026-12-16', 1)"));
    exec(QStringLiteral("UPDATE Students SET Grade = 'K'"));
    a().Grades = {QString(), QStringLiteral("K"), QStringLiteral("1")};
    // What the family manager's delete question was built from.
    const auto family7 = a().RDB->GetFamilyStanding(QStringLiteral("7"));
    ASSERT_TRUE(family7);
    VRN other;
    other.setConnection(otherStation());
    ASSERT_TRUE(other.LockSet());
    const QString before = dump(QStringLiteral("Students")) + dump(QStringLiteral("Meal")) + dump(QStringLiteral("History")) +
                           dump(QStringLiteral("Families"));
    struct Case {
        const char* name;
        std::function<bool()> run;
    };
    // A roster of one new account and one known one, for both passes of the import.
    const QString roster = programFile(QStringLiteral("roster.txt"));
    {
        QFile f(roster);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("106\tNew\tAl\n101\tDoe\tJoe\n");
    }
    const auto importRun = [&](bool changePass) {
        class Log : public ImportView {
        public:
            void AddLog(const QString&) override {}
            void setRecordNumber(const QString&) override {}
        } log;
        ImportSetup setup;
        setup.mode = QStringLiteral("MESH");
        setup.file = roster;
        setup.pairedNames = {QStringLiteral("ID"), QStringLiteral("Last"), QStringLiteral("First")};
        ImportRun run(*a().RDB, log);
        const ImportTotals t = changePass ? run.ChangeData(setup) : run.ImportRecords(setup);
        return !t.stopped;
    };
    // The family manager's delete of family 7 as it lists it: its members with their lasting keys.
    const auto familyDelete = [&](bool removeStudents) {
        QHash<qint64, qint64> listed;
        for (const QString& member : family7->stored.value(1).split(QLatin1Char(':')).mid(1))
            if (const qint64 id = member.toLongLong(); id > 0)
                listed.insert(id, a().RDB->AccountKey(id).value_or(0));
        return FamilyForms::Delete(*a().RDB, QStringLiteral("7"), a().RDB->FamilyKey(7).value_or(0), *family7,
                                   removeStudents, listed)
                   .result == VRN::FormSaved::Saved;
    };
    const auto listRow = [this](const char* id) {
        QStringList row;
        for (int i = 0; i < ListRows::Count; ++i)
            row << QString();
        row[ListRows::ID] = QLatin1String(id);
        row[ListRows::StoredKey] = QString::number(a().RDB->AccountKey(QByteArray(id).toLongLong()).value_or(0));
        row[ListRows::Last] = QStringLiteral("Doe");
        row[ListRows::Type] = QStringLiteral("S");
        row[ListRows::StoredGrade] = QStringLiteral("K");
        return row;
    };
    const Case cases[] = {
        {"change ID", [&] { return a().RDB->ChangeAccountID(QStringLiteral("101"), QStringLiteral("201")); }},
        {"delete", [&] { return a().RDB->DeleteRecord(QStringLiteral("101")); }},
        {"family delete with its accounts",
         [&] { return familyDelete(true); }},
        {"family delete keeping its accounts",
         [&] { return familyDelete(false); }},
        {"year-end", [&] { return a().RDB->YearClear(QStringLiteral("247"), {}, {}, nullptr); }},
        {"import", [&] { return importRun(false); }},
        {"import change pass", [&] { return importRun(true); }},
        {"list delete",
         [&] { return ListChanges::DeleteRightList(QStringLiteral("Students"), {listRow("101"), listRow("103")}).changed > 0; }},
        {"move grades forward",
         [&] { return ListChanges::AdvanceGrades({listRow("103"), listRow("101")}).changed > 0; }},
    };
    // Every writer is tried, whatever an earlier one did.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui().messages.clear();
        EXPECT_FALSE(c.run());
        EXPECT_EQ(ui().messages.size(), 1) << ui().messages.join('\n').toStdString();
        EXPECT_TRUE(ui().messages.value(0).startsWith(QStringLiteral("The data file is locked at this time.")))
            << ui().messages.join('\n').toStdString();
        EXPECT_EQ(dump(QStringLiteral("Students")) + dump(QStringLiteral("Meal")) + dump(QStringLiteral("History")) +
                      dump(QStringLiteral("Families")),
                  before);
    }
    ASSERT_TRUE(other.LockReset());
    ui().messages.clear();
    EXPECT_TRUE(a().RDB->ChangeAccountID(QStringLiteral("101"), QStringLiteral("201")));
    EXPECT_EQ(scalar(QStringLiteral("SELECT MealID FROM Meal")), QStringLiteral("201"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT Track FROM Students WHERE ID = -1")), QStringLiteral("0"));
}

}  // namespace

namespace {

// A posting at another station holds the accounts it lists until it ends; the till's call-up of
// such an account and the storing of its entry go on without waiting, and the day count it could
// not write yet is kept and written once the account is free.
TEST_F(LockOrder, TheTillNeverWaitsForAnAccountAPostingHolds)
{
    // A wait would end in a refused statement here, not in a hung test.
    ASSERT_TRUE(a().RDB->RBData->execute(QStringLiteral("SET statement_timeout = '3s'")));
    VRN posting;
    posting.setConnection(std::move(holder));
    posting.SectionBeginPostMeal();
    ASSERT_TRUE(posting.HoldForPosting({QStringLiteral("101"), QStringLiteral("102")}, true));

    a().Transaction = QStringLiteral("Lunch");
    for (qint64 lunch = 1; lunch <= 2; ++lunch) {
        SCOPED_TRACE(lunch);
        bool closed = false;
        EXPECT_EQ(a().RDB->GetSingleLunch(QStringLiteral("101"), QStringLiteral("Lunch"), &closed, true), lunch);
        EXPECT_GT(a().RDB->AddMealRecord(QStringLiteral("L"), QStringLiteral("Meal"), QStringLiteral("101"),
                                         QStringLiteral("Doe, Jo"), 1, QStringLiteral("2026-12-16 11:00:00"), lunch,
                                         QString()),
                  0);
    }
    EXPECT_TRUE(ui().messages.isEmpty()) << ui().messages.join('\n').toStdString();
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM Meal WHERE MealID = '101'")), QStringLiteral("2"));

    posting.SectionEnd();
    bool closed = false;
    EXPECT_EQ(a().RDB->GetSingleLunch(QStringLiteral("103"), QStringLiteral("Lunch"), &closed, true), 1);
    EXPECT_TRUE(a().RDB->EndDayCounter());
    EXPECT_EQ(scalar(QStringLiteral("SELECT Extra FROM Students WHERE ID = 101")), QStringLiteral("16::2:"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT Extra FROM Students WHERE ID = 103")), QStringLiteral("16::1:"));
    EXPECT_TRUE(ui().messages.isEmpty()) << ui().messages.join('\n').toStdString();
}


// A count held back during a posting is added to what the other tills stored meanwhile, never
// written over it: the next call-up counts every lunch of the day, and no till's count is lost.
TEST_F(LockOrder, ADayCountHeldBackIsAddedToTheOtherTillsCount)
{
    ASSERT_TRUE(a().RDB->RBData->execute(QStringLiteral("SET statement_timeout = '3s'")));
    VRN posting;
    posting.setConnection(std::move(holder));
    posting.SectionBeginPostMeal();
    ASSERT_TRUE(posting.HoldForPosting({QStringLiteral("101")}, true));
    bool closed = false;
    EXPECT_EQ(a().RDB->GetSingleLunch(QStringLiteral("101"), QStringLiteral("Lunch"), &closed, true), 1);
    EXPECT_TRUE(a().RDB->EndDayCounter());
    posting.SectionEnd();

    // The other till's lunch, stored once the posting has ended: the second of the day, since this
    // station still keeps the first.
    VRN otherTill;
    otherTill.setConnection(otherStation());
    EXPECT_EQ(otherTill.GetSingleLunch(QStringLiteral("101"), QStringLiteral("Lunch"), &closed, true), 2);
    EXPECT_TRUE(otherTill.EndDayCounter());
    EXPECT_EQ(scalar(QStringLiteral("SELECT Extra FROM Students WHERE ID = 101")), QStringLiteral("16::1:"));

    EXPECT_EQ(a().RDB->GetSingleLunch(QStringLiteral("101"), QStringLiteral("Lunch"), &closed, true), 3);
    EXPECT_TRUE(a().RDB->EndDayCounter());
    EXPECT_EQ(scalar(QStringLiteral("SELECT Extra FROM Students WHERE ID = 101")), QStringLiteral("16::3:"));
    EXPECT_TRUE(ui().messages.isEmpty()) << ui().messages.join('\n').toStdString();
}

// A till whose day count a posting's hold keeps back has still written its lunch as a pending
// entry: a lunch of the same account at another till is a repeat during the hold and after the
// posting, even one that was killed, before the first till has stored its count.
TEST_F(LockOrder, ALunchAtATillWhoseCountIsHeldBackMakesOneAtAnotherTillARepeat)
{
    ASSERT_TRUE(a().RDB->RBData->execute(QStringLiteral("SET statement_timeout = '3s'")));
    auto posting = std::make_unique<VRN>();
    posting->setConnection(std::move(holder));
    posting->SectionBeginPostMeal();
    ASSERT_TRUE(posting->HoldForPosting({QStringLiteral("101")}, true));

    VRN tillA;
    tillA.setConnection(otherStation());
    bool closed = false;
    EXPECT_EQ(tillA.GetSingleLunch(QStringLiteral("101"), QStringLiteral("Lunch"), &closed, true), 1);
    const QString now = a().clock().today().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 11:00:00");
    EXPECT_GT(tillA.AddMealRecord(QStringLiteral("L"), QStringLiteral("Meal"), QStringLiteral("101"),
                                  QStringLiteral("Doe, Jo"), 1, now, 1, QString()),
              0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COALESCE(Extra, '') FROM Students WHERE ID = 101")), QString());

    EXPECT_EQ(a().RDB->GetSingleLunch(QStringLiteral("101"), QStringLiteral("Lunch"), &closed, true), 2);
    EXPECT_TRUE(a().RDB->EndDayCounter());

    // The posting's station dies; its hold goes with its session.
    posting.reset();
    VRN tillC;
    tillC.setConnection(otherStation());
    EXPECT_EQ(tillC.GetSingleLunch(QStringLiteral("101"), QStringLiteral("Lunch"), &closed, true), 2);
    EXPECT_TRUE(tillC.EndDayCounter());
    EXPECT_TRUE(ui().messages.isEmpty()) << ui().messages.join('\n').toStdString();
}

}  // namespace

namespace {

// Keys to whatever has the keyboard, at scanner speed: the digits and Return, no wait between them.
void scanInto(const QString& id)
{
    offscreen::type(QApplication::focusWidget(), id);
    offscreen::key(QApplication::focusWidget(), Qt::Key_Return, QStringLiteral("\r"));
}

// The lunchroom window of a station, opened through its launcher button at 11:30.
Lunch& openTill(App& s, platform::FixedClock& clock)
{
    clock.set(QDateTime(QDate(2026, 12, 16), QTime(11, 30)));
    s.SetExternals();
    WindowDirectory windows;
    Launcher::press("LunchBtn", windows);
    s.RatesLunch[3] = QStringLiteral("2.50");
    Lunch& w = Lunch::instance();
    w.activateWindow();
    QApplication::processEvents();
    return w;
}

// A till at a station of its own on the database named by the first argument. Each line read is
// a scan ("scan 101": the account on screen, its meals and the warning are said back) or "close"
// (the visit on screen is stored as the window closes).
class TillStation : public AppFixture {
public:
    void TestBody() override {}

    int run(const QStringList& args)
    {
        App& s = a();
        s.postgres = true;
        s.RdbDataFile = args.value(0);
        auto pg = std::make_unique<db::PgConnection>();
        if (!pg->connect(testServerParameters(s.RdbDataFile))) {
            say(QStringLiteral("failed ") + pg->errorMessage());
            return 2;
        }
        s.RDB = std::make_unique<VRN>();
        s.RDB->setConnection(std::move(pg));
        s.OpenFlag = true;
        Lunch& w = openTill(s, clock());
        say(QStringLiteral("ready"));
        for (;;) {
            char buffer[256];
            if (!std::fgets(buffer, sizeof buffer, stdin))
                return 3;
            const QString line = QString::fromUtf8(buffer).trimmed();
            if (line.startsWith(QLatin1String("scan "))) {
                scanInto(line.mid(5));
                // One line back: the warning's lines joined by blanks.
                say(w.ID->text() + QLatin1Char('|') + w.Meals->text() + QLatin1Char('|') +
                    w.Warning->text().split(QRegularExpression(QStringLiteral("[\r\n]"))).join(QLatin1Char(' ')));
            } else {
                w.close();
                offscreen::settle();
                say(QStringLiteral("closed ") + ui().messages.join(QLatin1Char('|')));
                return 0;
            }
        }
    }
};

[[maybe_unused]] const bool tillRegistered = ChildProcess::add("till", [](const QStringList& args) {
    TillStation station;
    return station.run(args);
});

class TwoTills : public LockOrder {
protected:
    void TearDown() override
    {
        if (tillA.state() != QProcess::NotRunning) {
            tillA.kill();
            tillA.waitForFinished(10000);
        }
        offscreen::deleteWorkingWindows();
        LockOrder::TearDown();
    }
    // Says a line to the other till and returns what it says back.
    QString tell(const QString& line)
    {
        tillA.write((line + QLatin1Char('\n')).toUtf8());
        return answer();
    }
    QString answer()
    {
        EXPECT_TRUE(waitUntil([&] { return tillA.canReadLine() || tillA.state() == QProcess::NotRunning; }));
        return QString::fromUtf8(tillA.readLine()).trimmed();
    }
    // Ends the server session of a posting's station, as a station that dies or is killed.
    static void kill(db::Connection& station)
    {
        auto pid = station.select(QStringLiteral("SELECT pg_backend_pid()"));
        ASSERT_TRUE(pid);
        const qint64 backend = pid->value(0).toLongLong();
        db::PgConnection admin;
        ASSERT_TRUE(admin.connect(testServerParameters(QStringLiteral("postgres"))));
        ASSERT_TRUE(admin.execute(QStringLiteral("SELECT pg_terminate_backend(?)"), {backend}));
        ASSERT_TRUE(waitUntil([&] {
            auto rows = admin.select(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE pid = ?"), {backend});
            return rows && rows->value(0).toLongLong() == 0;
        }));
    }
    static bool repeat(const QString& warning) { return warning.contains(QStringLiteral("used more than once")); }

    QProcess tillA;
};

// While a posting holds an account, the till that calls it up keeps its day count in memory and
// stores the visit only at its next scan. A second till that calls the same account up for a second
// lunch meanwhile is warned all the same: during the hold, and after the posting was killed before
// the first till's next scan. Once the accounts are free, every lunch of the day is in the stored
// counts and every visit is a pending entry.
TEST_F(TwoTills, ASecondLunchAtAnotherTillIsARepeatBeforeTheFirstTillHasWrittenAnything)
{
    tillA.setProgram(QCoreApplication::applicationFilePath());
    tillA.setArguments(ChildProcess::arguments("till", {a().RdbDataFile}));
    tillA.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    tillA.start();
    ASSERT_EQ(answer(), QStringLiteral("ready"));
    Lunch& tillB = openTill(a(), clock());

    // During the hold.
    auto posting = std::make_unique<VRN>();
    posting->setConnection(std::move(holder));
    posting->SectionBeginPostMeal();
    ASSERT_TRUE(posting->HoldForPosting({QStringLiteral("101")}, true));
    QString shown = tell(QStringLiteral("scan 101"));
    EXPECT_TRUE(shown.startsWith(QStringLiteral("101|1|"))) << shown.toStdString();
    EXPECT_FALSE(repeat(shown)) << shown.toStdString();
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM Meal")), QStringLiteral("0"));
    scanInto(QStringLiteral("101"));
    EXPECT_EQ(tillB.ID->text(), QStringLiteral("101"));
    EXPECT_TRUE(repeat(tillB.Warning->text())) << tillB.Warning->text().toStdString();
    // The first till's visit is stored at its next scan, as a till writes.
    shown = tell(QStringLiteral("scan 102"));
    EXPECT_TRUE(shown.startsWith(QStringLiteral("102|1|"))) << shown.toStdString();
    posting->SectionEnd();
    posting.reset();

    // After a posting killed: its hold is gone, the first till's count is still in its memory.
    auto killed = std::make_unique<VRN>();
    killed->setConnection(otherStation());
    killed->SectionBeginPostMeal();
    ASSERT_TRUE(killed->HoldForPosting({QStringLiteral("104")}, true));
    shown = tell(QStringLiteral("scan 104"));
    EXPECT_TRUE(shown.startsWith(QStringLiteral("104|1|"))) << shown.toStdString();
    kill(*killed->RBData);
    scanInto(QStringLiteral("104"));
    EXPECT_EQ(tillB.ID->text(), QStringLiteral("104"));
    EXPECT_TRUE(repeat(tillB.Warning->text())) << tillB.Warning->text().toStdString();
    // Another account at the other till is no repeat: the warning is the account's own.
    shown = tell(QStringLiteral("scan 103"));
    EXPECT_TRUE(shown.startsWith(QStringLiteral("103|1|"))) << shown.toStdString();
    EXPECT_FALSE(repeat(shown)) << shown.toStdString();

    // Both tills store what is on screen; every lunch is counted where the stored data holds it.
    shown = tell(QStringLiteral("close"));
    EXPECT_EQ(shown, QStringLiteral("closed")) << shown.toStdString();
    EXPECT_TRUE(tillA.waitForFinished(30000));
    tillB.close();
    offscreen::settle();
    EXPECT_EQ(scalar(QStringLiteral("SELECT Extra FROM Students WHERE ID = 101")), QStringLiteral("16::2:"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT Extra FROM Students WHERE ID = 104")), QStringLiteral("16::2:"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT string_agg(MealID, ',' ORDER BY MealID) FROM Meal")),
              QStringLiteral("101,101,102,103,104,104"));
    EXPECT_TRUE(ui().messages.isEmpty()) << ui().messages.join('\n').toStdString();
}

}  // namespace
