// A station whose server session is cut off (a server restart, an administrator, a dropped
// network): it says so once in plain words, connects again and goes on, and a transaction that
// was cut off is reported as not done, never finished on the new session.
#include "accounts/data_window.h"
#include "families/edit_family_bal_window.h"
#include "families/families_window.h"
#include "platform/db/pg_connection.h"
#include "reports/deposit_window.h"
#include "ui/sortable_listbox_widget.h"
#include "support/offscreen.h"
#include "support/wait.h"
#include "till/window_fixture.h"

#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QThread>

namespace {

// Ends the server session behind a connection from a second connection, as an administrator or a
// restarting server does, and waits until the session is gone.
void cutOff(db::Connection& station)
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

// No message may carry the driver's or the server's own words.
// The row of a list that shows the account or family of this number in its first column; -1 for none.
int rowOf(const SortableListbox* list, const QString& number)
{
    for (int i = 0; i < list->ListCount(); ++i)
        if (list->Cell(i, 0) == number)
            return i;
    return -1;
}

void expectNoDriverText(const QStringList& texts)
{
    for (const QString& text : texts)
        for (const char* raw : {"FATAL", "terminating connection", "server closed", "SSL", "no connection to the server"})
            EXPECT_FALSE(text.contains(QLatin1String(raw), Qt::CaseInsensitive)) << text.toStdString();
}

class LostConnection : public LunchWindowFixture {
protected:
    db::Connection& station() { return *rdb().RBData; }
    QString countOf(const QString& table) { return scalar(QStringLiteral("SELECT count(*) FROM ") + table); }
    // A failed attempt to connect again is not repeated within a second of the program's clock.
    void aSecondLater() { clock().set(clock().now().addMSecs(1100)); }
};

TEST_F(LostConnection, AStatementAfterTheLossFailsPlainlyAndTheNextOneConnectsAgain)
{
    cutOff(station());
    EXPECT_FALSE(station().execute(QStringLiteral("UPDATE Students SET Grade = 'K' WHERE ID = 12")));
    EXPECT_TRUE(station().connectionLost());
    EXPECT_EQ(station().errorCode(), db::Connection::LostCode);
    EXPECT_EQ(station().errorMessage(), db::Connection::lostMessage());
    EXPECT_TRUE(station().isOpen());  // still the station's connection: it comes back

    ASSERT_TRUE(station().execute(QStringLiteral("UPDATE Students SET Grade = 'K' WHERE ID = 12")));
    EXPECT_FALSE(station().connectionLost());
    EXPECT_EQ(students(12, QStringLiteral("Grade")), QStringLiteral("K"));
}

// The transaction is gone with the session: its later statements are not run on a new session as
// if it were whole, its commit says not done, and only what comes after it connects again.
TEST_F(LostConnection, ATransactionCutOffIsNotDoneAndNothingOfItIsStored)
{
    for (const bool endWithCommit : {true, false}) {
        SCOPED_TRACE(endWithCommit ? "commit" : "rollback");
        ASSERT_TRUE(station().begin());
        ASSERT_TRUE(station().execute(QStringLiteral("UPDATE Students SET Balance = 1 WHERE ID = 12")));
        cutOff(station());
        EXPECT_FALSE(station().execute(QStringLiteral("UPDATE Students SET Balance = 2 WHERE ID = 5")));
        EXPECT_FALSE(station().execute(QStringLiteral("UPDATE Students SET Balance = 3 WHERE ID = 123")));
        EXPECT_FALSE(station().select(QStringLiteral("SELECT Balance FROM Students")));
        EXPECT_TRUE(station().inTransaction());
        EXPECT_FALSE(station().begin());
        if (endWithCommit) {
            EXPECT_FALSE(station().commit());
            EXPECT_EQ(station().errorCode(), db::Connection::LostCode);
        } else {
            EXPECT_TRUE(station().rollback());
        }
        EXPECT_FALSE(station().inTransaction());
        for (qint64 id : {12, 5, 123})
            EXPECT_EQ(students(id, QStringLiteral("Balance")), QStringLiteral("50")) << id;
        EXPECT_FALSE(station().connectionLost());
    }
    expectNoDriverText(ui().messages);
}

// What the issue saw after a restart: every report of the posting's failed steps, each with the
// driver's words, and the program ended. Now the loss is said once, in plain words, with Retry;
// the posting's transaction ends as not done, and what follows it runs on a new session.
TEST_F(LostConnection, TheLossIsSaidOnceAndThePostingEndsAsNotDone)
{
    a().postgres = true;
    ASSERT_TRUE(rdb().TakePostingLock());
    rdb().SectionBeginPostMeal();
    ASSERT_TRUE(station().execute(QStringLiteral("UPDATE Students SET Balance = 47.5 WHERE ID = 12")));
    cutOff(station());
    ui().answers = {QStringLiteral("OK")};
    EXPECT_FALSE(rdb().GetSingleRecord(QStringLiteral("5")));
    rdb().CheckError(QStringLiteral("PostMeal"), 3);
    rdb().SectionEndPostMeal();
    rdb().SectionRollBackPostMeal();
    rdb().GivePostingLockBack();
    EXPECT_TRUE(ui().messages.isEmpty()) << ui().messages.join(QLatin1Char('|')).toStdString();
    ASSERT_EQ(ui().questions.size(), 1);
    EXPECT_EQ(ui().questions[0].message, App::lostConnectionText());
    EXPECT_EQ(ui().questions[0].buttons, QStringList({QStringLiteral("Retry"), QStringLiteral("OK")}));
    // The posting's transaction was cut: what was being saved was not saved.
    EXPECT_EQ(ui().questions[0].explanation, App::lostConnectionExplanation(true));
    expectNoDriverText({ui().questions[0].message, ui().questions[0].explanation});
    EXPECT_FALSE(a().ending());  // a lost server ends nothing
    // Told as not done, the rest of the step finds the session lost; the next step connects.
    EXPECT_TRUE(station().connectionLost());
    offscreen::settle();

    // Nothing of the posting was stored, the lock is free, and the next press works.
    EXPECT_EQ(students(12, QStringLiteral("Balance")), QStringLiteral("50"));
    EXPECT_FALSE(rdb().LockCheck());
    EXPECT_TRUE(rdb().GetSingleRecord(QStringLiteral("12")));
    EXPECT_EQ(a().Last, QStringLiteral("Doe"));
    a().ui().message(QStringLiteral("Saved."));
    EXPECT_EQ(ui().messages, QStringList({QStringLiteral("Saved.")}));
    EXPECT_EQ(ui().questions.size(), 1);
}

TEST_F(LostConnection, RetryInTheNoticeConnectsAtOnce)
{
    cutOff(station());
    ui().answers = {QStringLiteral("Retry")};
    rdb().CountStudentCursor(QStringLiteral("SELECT ID FROM Students"));
    ASSERT_EQ(ui().questions.size(), 1);
    EXPECT_FALSE(station().connectionLost());
    // The rest of the action runs on the new session.
    EXPECT_EQ(rdb().CountStudentCursor(QStringLiteral("SELECT ID FROM Students WHERE ID > 0")), 4);
    expectNoDriverText(ui().messages);
}

// While the server takes no connections (a restart under way) Retry asks again, nothing ends, and
// once it is back the next step connects.
TEST_F(LostConnection, WhileTheServerIsAwayRetryAsksAgainAndTheStationComesBackWithIt)
{
    db::PgConnection admin;
    ASSERT_TRUE(admin.connect(testServerParameters(QStringLiteral("postgres"))));
    const QString database = a().RdbDataFile;
    ASSERT_TRUE(admin.execute(QStringLiteral("ALTER DATABASE \"%1\" WITH ALLOW_CONNECTIONS false").arg(database)));
    cutOff(station());
    ui().answers = {QStringLiteral("Retry"), QStringLiteral("OK")};
    EXPECT_EQ(rdb().CountStudentCursor(QStringLiteral("SELECT ID FROM Students WHERE ID > 0")), 0);
    EXPECT_EQ(ui().questions.size(), 2);
    EXPECT_TRUE(station().connectionLost());
    EXPECT_EQ(station().errorMessage(), db::Connection::lostMessage());
    EXPECT_FALSE(a().ending());

    ASSERT_TRUE(admin.execute(QStringLiteral("ALTER DATABASE \"%1\" WITH ALLOW_CONNECTIONS true").arg(database)));
    // A failed attempt is not repeated within a second; the next step after that connects.
    aSecondLater();
    offscreen::settle();
    EXPECT_EQ(rdb().CountStudentCursor(QStringLiteral("SELECT ID FROM Students WHERE ID > 0")), 4);
    EXPECT_FALSE(station().connectionLost());
    EXPECT_EQ(ui().questions.size(), 2);
    for (const auto& q : ui().questions)
        expectNoDriverText({q.message, q.explanation});
}

// Tills stored nothing after a restart. Now a visit that could not be stored while the server
// was still away stays on screen, the loss shows in the warning label (no box takes the next
// scan), and the next scan once the server is back connects again and stores it.
TEST_F(LostConnection, TheTillKeepsTheVisitAndStoresItOnTheNextScan)
{
    Lunch& w = openWindow();
    scan(w, "12");
    ASSERT_EQ(w.ID->text(), "12");
    ASSERT_EQ(w.Meals->text(), "1");
    db::PgConnection admin;
    ASSERT_TRUE(admin.connect(testServerParameters(QStringLiteral("postgres"))));
    const QString database = a().RdbDataFile;
    ASSERT_TRUE(admin.execute(QStringLiteral("ALTER DATABASE \"%1\" WITH ALLOW_CONNECTIONS false").arg(database)));
    cutOff(station());

    scan(w, "5");
    EXPECT_EQ(w.ID->text(), "12");  // the visit stays on screen
    EXPECT_EQ(w.Meals->text(), "1");
    EXPECT_TRUE(w.Warning->text().contains(App::lostConnectionText())) << w.Warning->text().toStdString();
    EXPECT_FALSE(w.Warning->text().contains(TillEngine::NoSuchID));
    EXPECT_TRUE(ui().messages.isEmpty());
    EXPECT_TRUE(ui().questions.isEmpty());
    expectNoDriverText(w.notices());

    ASSERT_TRUE(admin.execute(QStringLiteral("ALTER DATABASE \"%1\" WITH ALLOW_CONNECTIONS true").arg(database)));
    aSecondLater();
    scan(w, "5");
    EXPECT_EQ(w.ID->text(), "5");
    EXPECT_EQ(pending(), QStringList({"L|Meal|12|Doe, Jo|1|2026-12-16 11:30:01|1|"}));
    EXPECT_FALSE(w.Warning->text().contains(App::lostConnectionText()));
    EXPECT_TRUE(ui().messages.isEmpty());
}

// The first scan after the server was stopped and started meets the session the server ended:
// that scan connects again and calls the child up, with the visit on screen written and nothing
// said, as a scanner types it into the field that has the focus.
TEST_F(LostConnection, TheFirstScanAfterTheServerCameBackCallsTheChildUp)
{
    auto keyed = [](const QString& text) {
        ASSERT_TRUE(QApplication::focusWidget());
        keys::clicks(QApplication::focusWidget(), text);
        keys::click(QApplication::focusWidget(), Qt::Key_Return, QStringLiteral("\r"));
    };
    Lunch& w = openWindow();
    w.activateWindow();
    QApplication::processEvents();
    // No visit on screen, then one.
    const QStringList stored[] = {{}, {"L|Meal|12|Doe, Jo|1|2026-12-16 11:30:00|1|"}};
    const char* scans[] = {"12", "5"};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(scans[i]);
        const int beeps = ui().beeps;
        cutOff(station());
        keyed(QLatin1String(scans[i]));
        EXPECT_EQ(w.ID->text(), QLatin1String(scans[i]));
        EXPECT_EQ(w.Meals->text(), "1");
        EXPECT_EQ(pending(), stored[i]);
        EXPECT_FALSE(w.Warning->text().contains(App::lostConnectionText())) << w.Warning->text().toStdString();
        EXPECT_EQ(ui().beeps, beeps);
        EXPECT_TRUE(ui().messages.isEmpty()) << ui().lastMessage().toStdString();
        EXPECT_TRUE(ui().questions.isEmpty());
    }
    keyed("123");
    EXPECT_EQ(w.ID->text(), "123");
    EXPECT_EQ(pending().size(), 2);
}

// With no visit on screen the scan cut by the loss is told, and the next one connects again and
// calls the account up: nothing before the look-up keeps the till from reaching the server. While
// the server takes no connections, an attempt that failed is not repeated within a second of the
// program's clock.
TEST_F(LostConnection, WithNoVisitOnScreenTheNextScanConnectsAgain)
{
    Lunch& w = openWindow();
    db::PgConnection admin;
    ASSERT_TRUE(admin.connect(testServerParameters(QStringLiteral("postgres"))));
    const QString database = a().RdbDataFile;
    ASSERT_TRUE(admin.execute(QStringLiteral("ALTER DATABASE \"%1\" WITH ALLOW_CONNECTIONS false").arg(database)));
    cutOff(station());
    scan(w, "12");  // the attempt to connect fails: the server is away
    scan(w, "12");
    ASSERT_TRUE(admin.execute(QStringLiteral("ALTER DATABASE \"%1\" WITH ALLOW_CONNECTIONS true").arg(database)));
    scan(w, "12");  // within the second: not attempted again
    EXPECT_TRUE(w.ID->text().isEmpty()) << w.ID->text().toStdString();
    EXPECT_TRUE(w.Warning->text().contains(App::lostConnectionText())) << w.Warning->text().toStdString();

    aSecondLater();
    scan(w, "12");
    EXPECT_EQ(w.ID->text(), "12");
    EXPECT_EQ(w.Meals->text(), "1");
    EXPECT_FALSE(w.Warning->text().contains(App::lostConnectionText())) << w.Warning->text().toStdString();
    EXPECT_TRUE(ui().messages.isEmpty()) << ui().lastMessage().toStdString();
}

// A look-up cut by the loss runs again after Retry: the deposit is taken for the account that
// exists, with no routine error and no "doesn't exist". Without Retry the look-up is told as not
// done and the form keeps what was typed.
TEST_F(LostConnection, ADepositCutByTheLossIsLookedUpAgainAfterRetry)
{
    WindowDirectory windows;
    ASSERT_TRUE(Launcher::press("DepositBtn", windows));
    Deposit& d = Deposit::instance();
    const auto deposits = [this] { return scalar("SELECT group_concat(MealID || ':' || MealAmt) FROM Meal WHERE MealType = 'D'"); };

    cutOff(station());
    ui().answers = {QStringLiteral("Retry")};
    d.IDNumber->setText("12");
    d.DepositAmount->setText("5");
    d.Accept_Action();
    EXPECT_EQ(ui().questions.size(), 1);
    EXPECT_TRUE(ui().messages.isEmpty()) << ui().messages.join('|').toStdString();
    EXPECT_EQ(deposits(), "12:5.00");
    EXPECT_FALSE(a().ending());

    // A later loss, past the time in which reports still count as the first one's.
    QThread::msleep(1600);
    cutOff(station());
    ui().answers = {QStringLiteral("OK")};
    d.IDNumber->setText("5");
    d.DepositAmount->setText("7");
    d.Accept_Action();
    EXPECT_EQ(ui().questions.size(), 2);
    for (const QString& m : ui().messages)
        EXPECT_FALSE(m.contains("doesn't exist") || m.contains("Error happened")) << m.toStdString();
    EXPECT_EQ(d.IDNumber->text(), "5");
    EXPECT_EQ(d.DepositAmount->text(), "7");
    EXPECT_EQ(deposits(), "12:5.00");
    EXPECT_FALSE(a().ending());
    // The next press connects again and takes it.
    offscreen::settle();
    d.Accept_Action();
    EXPECT_EQ(deposits(), "12:5.00,5:7.00");
    expectNoDriverText(ui().messages);
}

TEST_F(LostConnection, TheAccountManagerOpensTheAccountAfterRetry)
{
    WindowDirectory windows;
    ASSERT_TRUE(Launcher::press("AccountManagerBtn", windows));
    Data& w = Data::instance();
    const int row = rowOf(w.ListAccounts, QStringLiteral("12"));
    ASSERT_GE(row, 0);
    cutOff(station());
    ui().answers = {QStringLiteral("Retry")};
    offscreen::doubleClickRow(w.ListAccounts, row);
    EXPECT_EQ(ui().questions.size(), 1);
    EXPECT_TRUE(ui().messages.isEmpty()) << ui().messages.join('|').toStdString();
    EXPECT_EQ(w.ID->text(), "12");
    EXPECT_EQ(w.Last->text(), "Doe");
    EXPECT_EQ(w.Mode->text(), "Browse Mode");
    EXPECT_FALSE(a().ending());
}

// Scans that come while the server is still away keep the notice in the till's label: a scan
// right after the notice does not leave the label empty, as if it had been stored.
TEST_F(LostConnection, TheTillKeepsTheNoticeForEveryScanWhileTheServerIsAway)
{
    Lunch& w = openWindow();
    scan(w, "12");
    db::PgConnection admin;
    ASSERT_TRUE(admin.connect(testServerParameters(QStringLiteral("postgres"))));
    const QString database = a().RdbDataFile;
    ASSERT_TRUE(admin.execute(QStringLiteral("ALTER DATABASE \"%1\" WITH ALLOW_CONNECTIONS false").arg(database)));
    cutOff(station());
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        scan(w, "5");
        EXPECT_EQ(w.ID->text(), "12");
        // Shown once, however many steps of the scan the loss cut.
        EXPECT_EQ(w.notices().filter(App::lostConnectionText()).size(), 1) << w.notices().join('|').toStdString();
        EXPECT_TRUE(w.Warning->text().contains(App::lostConnectionText())) << w.Warning->text().toStdString();
    }
    EXPECT_TRUE(ui().messages.isEmpty());
    EXPECT_TRUE(ui().questions.isEmpty());

    ASSERT_TRUE(admin.execute(QStringLiteral("ALTER DATABASE \"%1\" WITH ALLOW_CONNECTIONS true").arg(database)));
    aSecondLater();
    scan(w, "5");
    EXPECT_EQ(w.ID->text(), "5");
    EXPECT_FALSE(w.Warning->text().contains(App::lostConnectionText()));
}

// The first step of a save (its bounded wait for a posting) met the lost session and let it pass
// unsaid: the save then said only "no longer in the data file", every later step counted the
// connection as closed, and the station never connected again. Now the loss is told once, the
// edit stays in the form, the next press connects again and saves it, and the other doors open.
TEST_F(LostConnection, AFamilySaveCutByTheLossKeepsTheEditAndTheNextSaveConnects)
{
    addFamily(20, QStringLiteral("Doe"), QStringLiteral("1:12:"), {{"First", "Pat"}});
    WindowDirectory windows;
    ASSERT_TRUE(Launcher::press("FamilyManagerBtn", windows));
    Families& w = Families::instance();
    const int row = rowOf(w.FamilyList, QStringLiteral("20"));
    ASSERT_GE(row, 0);
    offscreen::doubleClickRow(w.FamilyList, row);
    ASSERT_EQ(w.AddFamily->text(), "Save Family");
    w.LastEf->setText("Doering");

    cutOff(station());
    ui().answers = {QStringLiteral("OK")};
    w.AddFamily->click();
    ASSERT_EQ(ui().questions.size(), 1);
    EXPECT_EQ(ui().questions[0].message, App::lostConnectionText());
    EXPECT_TRUE(ui().messages.isEmpty()) << ui().messages.join('|').toStdString();
    EXPECT_EQ(w.LastEf->text(), "Doering");
    EXPECT_EQ(w.AddFamily->text(), "Save Family");
    EXPECT_EQ(scalar("SELECT Last FROM Families WHERE FamilyID = 20"), "Doe");
    EXPECT_TRUE(rdb().isOpen());

    // Cut again, and Retry connects at once: the save that was not done is not also reported as
    // a family that is gone.
    QThread::msleep(1600);
    cutOff(station());
    ui().answers = {QStringLiteral("Retry")};
    w.AddFamily->click();
    EXPECT_EQ(ui().questions.size(), 2);
    EXPECT_TRUE(ui().messages.isEmpty()) << ui().messages.join('|').toStdString();
    EXPECT_EQ(w.LastEf->text(), "Doering");
    EXPECT_FALSE(station().connectionLost());

    w.AddFamily->click();
    EXPECT_EQ(scalar("SELECT Last FROM Families WHERE FamilyID = 20"), "Doering");
    EXPECT_EQ(ui().questions.size(), 2);
    EXPECT_TRUE(ui().messages.isEmpty()) << ui().messages.join('|').toStdString();

    // Delete Family cut by the loss: the notice alone, and the family stays.
    offscreen::doubleClickRow(w.FamilyList, row);
    QThread::msleep(1600);
    cutOff(station());
    ui().answers = {QStringLiteral("Retry")};
    w.DeleteFamily->click();
    EXPECT_EQ(ui().questions.size(), 3);
    EXPECT_EQ(ui().questions.last().message, App::lostConnectionText());
    EXPECT_TRUE(ui().messages.isEmpty()) << ui().messages.join('|').toStdString();
    EXPECT_EQ(scalar("SELECT count(*) FROM Families WHERE FamilyID = 20"), "1");
    // The other doors open as before.
    ASSERT_TRUE(Launcher::press("AccountManagerBtn", windows));
    EXPECT_TRUE(Data::exists());
    expectNoDriverText(ui().messages);
}

// A bounded wait set on a session that is gone holds on the new one: a save that connects again
// still gives up on a held row after about 2 s rather than freeze its window.
TEST_F(LostConnection, TheBoundedWaitHoldsOnTheNewSession)
{
    cutOff(station());
    station().setLockWait(VRN::SaveLockWaitMs);
    EXPECT_TRUE(station().isOpen());
    EXPECT_FALSE(station().execute(QStringLiteral("UPDATE Students SET Grade = 'K' WHERE ID = 12")));
    EXPECT_EQ(station().errorCode(), db::Connection::LostCode);
    auto wait = station().select(QStringLiteral("SELECT current_setting('lock_timeout') AS t"));
    ASSERT_TRUE(wait);
    EXPECT_NE(wait->text("t"), QStringLiteral("0"));
    station().setLockWait(0);
}

// An Account Manager save while the server is away: the one true notice, and no second box saying
// the account is gone. The same save, once the server is back, stores the edit.
TEST_F(LostConnection, ASaveWhileTheServerIsAwayGivesOneTrueMessage)
{
    a().Teachers = QStringList{QString(), QStringLiteral("Smith")};
    exec(QStringLiteral("UPDATE Students SET Teacher = 'Smith' WHERE ID = 12"));
    WindowDirectory windows;
    ASSERT_TRUE(Launcher::press("AccountManagerBtn", windows));
    Data& w = Data::instance();
    const int row = rowOf(w.ListAccounts, QStringLiteral("12"));
    ASSERT_GE(row, 0);
    offscreen::doubleClickRow(w.ListAccounts, row);
    ASSERT_EQ(w.ID->text(), "12");
    w.Last->setText("Doerr");

    db::PgConnection admin;
    ASSERT_TRUE(admin.connect(testServerParameters(QStringLiteral("postgres"))));
    const QString database = a().RdbDataFile;
    ASSERT_TRUE(admin.execute(QStringLiteral("ALTER DATABASE \"%1\" WITH ALLOW_CONNECTIONS false").arg(database)));
    cutOff(station());
    ui().answers = {QStringLiteral("OK")};
    w.SaveNew->click();
    EXPECT_EQ(ui().questions.size(), 1);
    EXPECT_TRUE(ui().messages.isEmpty()) << ui().messages.join('|').toStdString();
    EXPECT_EQ(w.Last->text(), "Doerr");

    // Back, but the session is cut again: Retry connects, and the save that was not done is not
    // also reported as an account that is gone.
    ASSERT_TRUE(admin.execute(QStringLiteral("ALTER DATABASE \"%1\" WITH ALLOW_CONNECTIONS true").arg(database)));
    aSecondLater();
    QThread::msleep(1600);
    offscreen::settle();
    ASSERT_TRUE(station().execute(QStringLiteral("SELECT 1")));
    cutOff(station());
    ui().answers = {QStringLiteral("Retry")};
    w.SaveNew->click();
    EXPECT_EQ(ui().questions.size(), 2);
    EXPECT_TRUE(ui().messages.isEmpty()) << ui().messages.join('|').toStdString();
    EXPECT_EQ(w.Last->text(), "Doerr");

    w.SaveNew->click();
    EXPECT_EQ(students(12, QStringLiteral("Last")), QStringLiteral("Doerr"));
    EXPECT_EQ(ui().questions.size(), 2);
    EXPECT_TRUE(ui().messages.isEmpty()) << ui().messages.join('|').toStdString();
}

// A step that only reads (opening a window) after a restart is told as the loss, never as a save
// that was undone.
TEST_F(LostConnection, AReadCutByTheLossIsNotToldAsAnUndoneSave)
{
    cutOff(station());
    ui().answers = {QStringLiteral("OK")};
    WindowDirectory windows;
    Launcher::press("AccountManagerBtn", windows);
    ASSERT_GE(ui().questions.size(), 1);
    EXPECT_EQ(ui().questions[0].message, App::lostConnectionText());
    EXPECT_EQ(ui().questions[0].explanation, App::lostConnectionExplanation(false));
    EXPECT_FALSE(ui().questions[0].explanation.contains("was not saved"));
    EXPECT_TRUE(ui().messages.isEmpty()) << ui().messages.join('|').toStdString();
}

// The family balance editor's save cut by the loss, with Retry: the notice alone, the typed
// balance kept, and the next press saves it.
TEST_F(LostConnection, AFamilyBalanceSaveCutByTheLossIsToldOnce)
{
    addFamily(20, QStringLiteral("Doe"), QStringLiteral("0:"), {{"Family_Amt", 7}});
    WindowDirectory().show(QStringLiteral("EditFamilyBal"));
    EditFamilyBal& w = EditFamilyBal::instance();
    w.EditField1->setText("20");
    w.SearchEdit->click();
    ASSERT_EQ(w.EditBalance->text(), "7.00");
    w.EditBalance->setText("9.00");
    cutOff(station());
    ui().answers = {QStringLiteral("Retry")};
    w.SaveEdit->click();
    EXPECT_EQ(ui().questions.size(), 1);
    EXPECT_TRUE(ui().messages.isEmpty()) << ui().messages.join('|').toStdString();
    EXPECT_EQ(w.EditBalance->text(), "9.00");
    EXPECT_EQ(CentsValue(scalar("SELECT Family_Amt FROM Families WHERE FamilyID = 20")), 700);

    w.SaveEdit->click();
    EXPECT_EQ(CentsValue(scalar("SELECT Family_Amt FROM Families WHERE FamilyID = 20")), 900);
    EXPECT_EQ(ui().questions.size(), 1);
    EXPECT_TRUE(ui().messages.isEmpty()) << ui().messages.join('|').toStdString();
}

// Each part of the program that asks to hear of the session coming back (the menus' count, a
// window's reload) is called once, in the order it asked: a second ask never replaces the first.
// What one asks while it is called waits for the next time.
TEST_F(LostConnection, EveryCallAskedForTheSessionsReturnRunsOnceInOrder)
{
    const QString write = QStringLiteral("UPDATE Students SET Grade = 'K' WHERE ID = 12");
    QStringList calls;
    station().callOnReconnect([&] { calls << QStringLiteral("first"); });
    station().callOnReconnect([&] {
        calls << QStringLiteral("second");
        station().callOnReconnect([&] { calls << QStringLiteral("next time"); });
    });
    cutOff(station());
    EXPECT_FALSE(station().execute(write));
    EXPECT_TRUE(calls.isEmpty());
    ASSERT_TRUE(station().execute(write));
    EXPECT_EQ(calls, (QStringList{"first", "second"}));
    ASSERT_TRUE(station().execute(write));
    EXPECT_EQ(calls, (QStringList{"first", "second"})) << "called again without a loss";

    cutOff(station());
    EXPECT_FALSE(station().execute(write));
    ASSERT_TRUE(station().execute(write));
    EXPECT_EQ(calls, (QStringList{"first", "second", "next time"}));
}

// A server stopped at once (an immediate shutdown, or one that crashed) leaves the station's
// session through its local socket with only a warning: the client library takes the session as
// open still after the first statement failed on it. That statement is the loss, told as such and
// never in the driver's words ("server closed the connection unexpectedly"), so that the window
// whose filling it cut closes with the one notice; the next one connects again.
TEST(LostLocalSession, TheFirstStatementAfterAServerStoppedAtOnceIsTheLoss)
{
    // A server of its own: stopping the run's shared one would cut every other test off.
    const QString script = QStringLiteral(LUNCHROOM_SOURCE_DIR "/scripts/test-postgres");
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString env = dir.filePath(QStringLiteral("server.env"));
    ASSERT_EQ(QProcess::execute(script, {QStringLiteral("start"), env}), 0);
    QFile facts(env);
    ASSERT_TRUE(facts.open(QIODevice::ReadOnly));
    QHash<QString, QString> fact;
    for (const QString& line : QString::fromUtf8(facts.readAll()).split(QLatin1Char('\n')))
        fact.insert(line.section(QLatin1Char('='), 0, 0), line.section(QLatin1Char('='), 1));
    db::PgConnection::Parameters p;
    p.host = fact.value(QStringLiteral("PGTEST_SOCKET"));
    p.port = fact.value(QStringLiteral("PGTEST_PORT")).toInt();
    p.user = fact.value(QStringLiteral("PGTEST_USER"));
    p.caFile = fact.value(QStringLiteral("PGTEST_CA"));
    p.database = QStringLiteral("postgres");
    db::PgConnection station;
    const bool connected = station.connect(p);
    const bool read = connected && station.select(QStringLiteral("SELECT 1 AS one")) != nullptr;
    EXPECT_EQ(QProcess::execute(script, {QStringLiteral("stop"), env}), 0);  // at once (-m immediate)
    ASSERT_TRUE(connected) << station.errorMessage().toStdString();
    ASSERT_TRUE(read) << station.errorMessage().toStdString();

    EXPECT_FALSE(station.select(QStringLiteral("SELECT 2 AS two")));
    EXPECT_TRUE(station.connectionLost());
    EXPECT_EQ(station.errorCode(), db::Connection::LostCode);
    EXPECT_EQ(station.errorMessage(), db::Connection::lostMessage());
}

}  // namespace
