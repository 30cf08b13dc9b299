// A station whose server session ends under a step, at the windows' own doors: told that nothing
// was stored, the step stores nothing more, what was typed stays, and the same press after it (the
// next step) connects again and does it. A count the loss cut keeps the counts it had, a window
// whose filling it cut does not stand half filled (and opens whole after a Retry that connects), a
// till opened meanwhile fills itself once connected, and the till's finder names the loss.
#include "account_fix/account_fix_fixture.h"
#include "accounts/data_window_fixture.h"
#include "app/app_shell_gui.h"
#include "applications/application_info_window.h"
#include "families/families_window.h"
#include "main_window/about_window.h"
#include "main_window/launcher.h"
#include "main_window/launcher_windows_gui.h"
#include "reports/deposit_window.h"
#include "reports/meal_report_fixture.h"
#include "reports/meal_report_window.h"
#include "support/lost_server.h"
#include "support/offscreen.h"
#include "till/window_fixture.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QThread>

namespace {

// The notice of the loss, answered OK (no Retry), asked exactly once so far.
void expectOneNotice(ScriptedUi& ui)
{
    ASSERT_EQ(ui.questions.size(), 1);
    EXPECT_EQ(ui.questions[0].message, App::lostConnectionText());
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.messages.join('|').toStdString();
}

class LostApplicationEntry : public DataWindowFixture {};

// The entry's Save read the entry first; the read cut by the loss was taken as "entry gone" and
// the form was emptied, the button back to Add New.
TEST_F(LostApplicationEntry, ASaveCutByTheLossKeepsTheTypedEntryAndTheNextSaveStoresIt)
{
    clock().set(QDateTime(QDate(2026, 12, 16), QTime(10, 30)));
    addStudent(101, QStringLiteral("Adams"), QStringLiteral("Bo"), {{QStringLiteral("Status"), QStringLiteral("P1")}});
    exec(QStringLiteral("INSERT INTO Application (ApplicationLink, ApplicationDate, ApplicationStatus, ApplicationMethod, "
                        "ApplicationNumber, ApplicationYear, ApplicationNotes) VALUES ('101', '2026-09-01', 'F', "
                        "'INCOME', '7', '2026-2027', '')"));
    Data& d = open();
    openAccount(d, QStringLiteral("101"));
    d.BtnApplicaiton->click();
    settle();
    ASSERT_TRUE(ApplicationInfo::exists());
    ApplicationInfo& w = ApplicationInfo::instance();
    ASSERT_EQ(w.listAppEntries->ListCount(), 1);
    offscreen::doubleClickRow(w.listAppEntries, 0);
    ASSERT_EQ(w.BtnUpdate->text(), QStringLiteral("Save"));
    w.EFNumber->setText(QStringLiteral("8"));

    endServerSession(*rdb().RBData);
    ui().answers = {QStringLiteral("OK")};
    w.BtnUpdate->click();
    ASSERT_NO_FATAL_FAILURE(expectOneNotice(ui()));
    EXPECT_EQ(w.EFNumber->text(), QStringLiteral("8"));
    EXPECT_EQ(w.BtnUpdate->text(), QStringLiteral("Save"));
    EXPECT_EQ(w.EFApplicationDate->text(), QStringLiteral("2026-09-01"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT ApplicationNumber FROM Application")), QStringLiteral("7"));

    settle();
    w.BtnUpdate->click();
    EXPECT_EQ(scalar(QStringLiteral("SELECT ApplicationNumber FROM Application")), QStringLiteral("8"));
    EXPECT_EQ(ui().questions.size(), 1);
    EXPECT_TRUE(ui().messages.isEmpty()) << ui().messages.join('|').toStdString();
}

class LostChangeID : public AccountFixFixture {};

// Told "nothing was stored or changed", Change ID went on with its next statement on a new
// session and renumbered the account (named by Tab first, or not).
TEST_F(LostChangeID, ChangeIDToldAsNotDoneChangesNothingAndTheNextPressChangesIt)
{
    ChangeIDWnd& w = fromMenu<ChangeIDWnd>("UtilitiesChangeAccountID");
    for (const bool tab : {true, false}) {
        SCOPED_TRACE(tab ? "named by Tab" : "typed without Tab");
        const QString oldID = tab ? QStringLiteral("106") : QStringLiteral("107");
        const QString newID = tab ? QStringLiteral("116") : QStringLiteral("117");
        addStudent(oldID.toLongLong(), QStringLiteral("Six"), QStringLiteral("Sam"));
        const auto holds = [&](const QString& id) { return scalar(QStringLiteral("SELECT count(*) FROM Students WHERE ID = ?"), {id}); };
        w.OldID->setText(oldID);
        if (tab) {
            offscreen::key(w.OldID, Qt::Key_Tab);
            ASSERT_EQ(w.AccountName->text(), QStringLiteral("Sam Six"));
        }
        w.NewID->clear();
        offscreen::type(w.NewID, newID);
        ASSERT_TRUE(w.Save->isVisibleTo(&w));
        ui().questions.clear();
        ui().messages.clear();

        endServerSession(*rdb().RBData);
        ui().answers = {QStringLiteral("OK")};
        w.Save->click();
        ASSERT_NO_FATAL_FAILURE(expectOneNotice(ui()));
        EXPECT_EQ(ui().questions[0].explanation, App::lostConnectionExplanation(false));
        EXPECT_EQ(holds(oldID), QStringLiteral("1"));
        EXPECT_EQ(holds(newID), QStringLiteral("0"));
        EXPECT_EQ(w.OldID->text(), oldID);
        EXPECT_EQ(w.NewID->text(), newID);

        offscreen::settle();
        w.Save->click();
        EXPECT_EQ(holds(oldID), QStringLiteral("0"));
        EXPECT_EQ(holds(newID), QStringLiteral("1"));
        EXPECT_EQ(ui().questions.size(), 1);
        EXPECT_TRUE(ui().messages.isEmpty()) << ui().messages.join('|').toStdString();
        QThread::msleep(1600);  // past the moment in which reports still count as the loss's
    }
}

class LostMealReport : public MealReportFixture {
protected:
    void TearDown() override
    {
        if (MealReport::exists())
            MealReport::instance().close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        MealReportFixture::TearDown();
    }
};

// CONTINUE cut by the loss before its posting began: told as not done, it posted on a new session
// and said "posted successfully".
TEST_F(LostMealReport, ContinueToldAsNotDonePostsNothingAndTheNextPressPosts)
{
    addStudent(101, "Doe", "Jo", {{"Balance", "10.00"}, {"Status", "P1"}});
    sale("101", "1");
    WindowDirectory directory;
    ASSERT_TRUE(Launcher::press("LunchRptBtn", directory));
    MealReport& w = MealReport::instance();
    ASSERT_EQ(w.COUNT->text(), "1");
    const QString before = state();

    endServerSession(*rdb().RBData);
    ui().answers = {QStringLiteral("OK")};
    w.ContinueMealReport->click();
    ASSERT_NO_FATAL_FAILURE(expectOneNotice(ui()));
    EXPECT_FALSE(ui().shown("The Meal Report was posted successfully."));
    EXPECT_EQ(state(), before);
    ASSERT_TRUE(MealReport::exists());
    EXPECT_FALSE(locked());

    offscreen::settle();
    w.ContinueMealReport->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(ui().shown("The Meal Report was posted successfully."));
    EXPECT_EQ(CentsValue(students(101, "Balance")), 750);
    EXPECT_EQ(ui().questions.size(), 1);
}

// Opened while the server is away, the Lunch Report stood half filled after the notice (COUNT 0,
// an empty list, no CONTINUE) as if nothing were pending. It closes with the notice, and the next
// press, once the server is back, opens it whole.
TEST_F(LostMealReport, AReportOpenedWhileTheServerIsAwayOpensWholeOnceItIsBack)
{
    addStudent(101, "Doe", "Jo", {{"Balance", "10.00"}, {"Status", "P1"}});
    sale("101", "1");
    db::PgConnection admin;
    ASSERT_TRUE(admin.connect(testServerParameters(QStringLiteral("postgres"))));
    const QString database = a().RdbDataFile;
    ASSERT_TRUE(admin.execute(QStringLiteral("ALTER DATABASE \"%1\" WITH ALLOW_CONNECTIONS false").arg(database)));
    endServerSession(*rdb().RBData);
    ui().answers = {QStringLiteral("OK")};
    WindowDirectory directory;
    Launcher::press("LunchRptBtn", directory);
    offscreen::settle();
    ASSERT_NO_FATAL_FAILURE(expectOneNotice(ui()));
    EXPECT_FALSE(MealReport::exists() && MealReport::instance().isVisible()) << "no half-filled report";
    EXPECT_FALSE(a().MealReportOpen);

    ASSERT_TRUE(admin.execute(QStringLiteral("ALTER DATABASE \"%1\" WITH ALLOW_CONNECTIONS true").arg(database)));
    clock().set(clock().now().addMSecs(1100));
    ASSERT_TRUE(Launcher::press("LunchRptBtn", directory));
    ASSERT_TRUE(MealReport::exists());
    MealReport& w = MealReport::instance();
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.COUNT->text(), "1");
    EXPECT_EQ(w.cTable->ListCount(), 1);
    EXPECT_TRUE(w.ContinueMealReport->isVisibleTo(&w));
    EXPECT_EQ(ui().questions.size(), 1);
}

// The row of the till's account finder that shows the name; -1 for none.
int rowNamed(Lunch& w, const QString& name)
{
    for (int r = 0; r < w.StudentList->ListCount(); ++r)
        if (w.StudentList->Cell(r, 0) == name)
            return r;
    return -1;
}

class LostTillPick : public LunchWindowFixture {};

// A pick from the till's finder on a lost session said "Account 12 could not be read; nothing
// was called up": it is told as a scan the loss cuts is, and the next pick once the server is
// back calls the account up. (A pick right after the server came back calls it up at once.)
TEST_F(LostTillPick, AFinderPickOnALostSessionNamesTheLossAndTheNextPickCallsUp)
{
    Lunch& w = openWindow();
    const int row = rowNamed(w, QStringLiteral("Doe, Jo"));
    ASSERT_GE(row, 0);
    db::PgConnection admin;
    ASSERT_TRUE(admin.connect(testServerParameters(QStringLiteral("postgres"))));
    const QString database = a().RdbDataFile;
    ASSERT_TRUE(admin.execute(QStringLiteral("ALTER DATABASE \"%1\" WITH ALLOW_CONNECTIONS false").arg(database)));
    endServerSession(*rdb().RBData);
    offscreen::doubleClickRow(w.StudentList, row);
    EXPECT_TRUE(w.ID->text().isEmpty()) << w.ID->text().toStdString();
    EXPECT_TRUE(w.Warning->text().contains(App::lostConnectionText())) << w.Warning->text().toStdString();
    EXPECT_FALSE(w.Warning->text().contains(QStringLiteral("could not be read"))) << w.Warning->text().toStdString();
    EXPECT_TRUE(ui().messages.isEmpty()) << ui().messages.join('|').toStdString();
    EXPECT_TRUE(ui().questions.isEmpty());

    ASSERT_TRUE(admin.execute(QStringLiteral("ALTER DATABASE \"%1\" WITH ALLOW_CONNECTIONS true").arg(database)));
    clock().set(clock().now().addMSecs(1100));  // a failed attempt is not repeated within a second
    offscreen::settle();
    offscreen::doubleClickRow(w.StudentList, row);
    EXPECT_EQ(w.ID->text(), QStringLiteral("12"));
    EXPECT_EQ(w.Meals->text(), QStringLiteral("1")) << "the pick the loss cut and the one after are one";
    EXPECT_FALSE(w.Warning->text().contains(App::lostConnectionText())) << w.Warning->text().toStdString();

    // Right after the server came back, the first pick is the one that calls the account up.
    w.Clear_Action();
    endServerSession(*rdb().RBData);
    offscreen::doubleClickRow(w.StudentList, row);
    EXPECT_EQ(w.ID->text(), QStringLiteral("12"));
    EXPECT_FALSE(w.Warning->text().contains(App::lostConnectionText())) << w.Warning->text().toStdString();
    EXPECT_TRUE(ui().messages.isEmpty()) << ui().messages.join('|').toStdString();
}

class LostFamilyAdd : public LunchWindowFixture {};

// The Family Manager's Add, told as not done, went on and added the family quietly, and the
// Add pressed again was refused as a number in use.
TEST_F(LostFamilyAdd, AnAddToldAsNotDoneAddsNothingAndTheNextAddAddsIt)
{
    WindowDirectory windows;
    ASSERT_TRUE(Launcher::press("FamilyManagerBtn", windows));
    Families& w = Families::instance();
    const QString caption = w.AddFamily->text();
    w.FamilyIDEF->setText(QStringLiteral("40"));
    w.LastEf->setText(QStringLiteral("Newman"));

    endServerSession(*rdb().RBData);
    ui().answers = {QStringLiteral("OK")};
    w.AddFamily->click();
    ASSERT_NO_FATAL_FAILURE(expectOneNotice(ui()));
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM Families WHERE FamilyID = 40")), QStringLiteral("0"));
    EXPECT_EQ(w.LastEf->text(), QStringLiteral("Newman"));
    EXPECT_EQ(w.AddFamily->text(), caption);

    offscreen::settle();
    w.AddFamily->click();
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM Families WHERE FamilyID = 40 AND Last = 'Newman'")),
              QStringLiteral("1"));
    EXPECT_EQ(ui().questions.size(), 1);
    EXPECT_TRUE(ui().messages.isEmpty()) << ui().messages.join('|').toStdString();
}

// Retry on the notice connects again and the Add goes on: the family is stored once, and no
// report of the list filled after it (a stray "there are no matches") follows.
TEST_F(LostFamilyAdd, AnAddRetriedAfterTheLossStoresTheFamilyOnceWithNoOtherWord)
{
    WindowDirectory windows;
    ASSERT_TRUE(Launcher::press("FamilyManagerBtn", windows));
    Families& w = Families::instance();
    w.FamilyIDEF->setText(QStringLiteral("41"));
    w.LastEf->setText(QStringLiteral("Retried"));

    endServerSession(*rdb().RBData);
    ui().answers = {QStringLiteral("Retry")};
    w.AddFamily->click();
    offscreen::settle();
    ASSERT_EQ(ui().questions.size(), 1);
    EXPECT_EQ(ui().questions[0].message, App::lostConnectionText());
    EXPECT_TRUE(ui().messages.isEmpty()) << ui().messages.join('|').toStdString();
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM Families WHERE FamilyID = 41")), QStringLiteral("1"));
    EXPECT_EQ(w.FamilyList->ListCount(), 1);
}

class LostCounts : public LunchWindowFixture {};

// A working window closed while the server is away counts the pending entries for the report
// buttons: the failed count left them all at 0 (the buttons grey with entries pending). It keeps
// the counts it had, and the next step that connects counts again.
TEST_F(LostCounts, AFailedCountKeepsTheCountsAndTheNextStepThatConnectsCountsAgain)
{
    rdb().AddMealRecord(QStringLiteral("L"), QStringLiteral("Meal"), QStringLiteral("12"), QStringLiteral("Doe, Jo"), 1,
                        QStringLiteral("2026-12-16 11:00:00"), 1, QString());
    rdb().CountMealType();
    ASSERT_EQ(a().L, 1);
    ASSERT_EQ(a().D, 0);
    WindowDirectory windows;
    ASSERT_TRUE(Launcher::press("DepositBtn", windows));
    Deposit& d = Deposit::instance();
    d.IDNumber->setText("12");
    d.DepositAmount->setText("5");
    d.Accept_Action();
    ASSERT_EQ(scalar("SELECT count(*) FROM Meal WHERE MealType = 'D'"), "1");

    db::PgConnection admin;
    ASSERT_TRUE(admin.connect(testServerParameters(QStringLiteral("postgres"))));
    const QString database = a().RdbDataFile;
    ASSERT_TRUE(admin.execute(QStringLiteral("ALTER DATABASE \"%1\" WITH ALLOW_CONNECTIONS false").arg(database)));
    endServerSession(*rdb().RBData);
    ui().answers = {QStringLiteral("OK")};
    d.close();
    offscreen::settle();
    EXPECT_EQ(ui().questions.size(), 1);
    EXPECT_EQ(a().L, 1) << "a count that could not be read is no count of 0";
    EXPECT_EQ(a().D, 0);

    // The server is back; the next step connects (the Account Manager reads its list), and the
    // pending entries are counted again for the buttons.
    ASSERT_TRUE(admin.execute(QStringLiteral("ALTER DATABASE \"%1\" WITH ALLOW_CONNECTIONS true").arg(database)));
    clock().set(clock().now().addMSecs(1100));
    const int menusOn = shell().menuOnCalls;
    ASSERT_TRUE(Launcher::press("AccountManagerBtn", windows));
    offscreen::settle();
    EXPECT_FALSE(rdb().RBData->connectionLost());
    EXPECT_EQ(a().L, 1);
    EXPECT_EQ(a().D, 1);
    EXPECT_GT(shell().menuOnCalls, menusOn);
}

// The till closed just after the server was stopped and started: its count of the pending
// entries met the lost session, and the notice was answered. The Lunch Report button stayed off
// with the lunches pending until another window closed; it comes on once the notice's step is
// over and the station has connected again.
TEST_F(LostCounts, TheReportButtonComesOnAfterTheNoticeOnceTheServerIsBack)
{
    GuiShell gui;
    a().setShell(&gui);
    WindowDirectory windows;
    About& about = About::instance();
    about.setWindows(&windows);
    a().MenuOn();
    ASSERT_FALSE(about.LunchRptBtn->isEnabled());
    about.LunchBtn->click();
    ASSERT_TRUE(Lunch::exists());
    Lunch& w = Lunch::instance();
    a().RatesLunch[3] = "2.50";
    scan(w, "12");
    scan(w, "SAVE");
    ASSERT_EQ(pending().size(), 1);

    endServerSession(*rdb().RBData);
    ui().answers = {QStringLiteral("OK")};
    w.close();
    offscreen::settle();
    EXPECT_EQ(ui().questions.size(), 1);
    EXPECT_FALSE(rdb().RBData->connectionLost());
    EXPECT_EQ(a().L, 1);
    EXPECT_TRUE(about.LunchRptBtn->isEnabled());
    a().setShell(&shell());
}

class LostWindowOpen : public LunchWindowFixture {
protected:
    // Keeps new sessions away (the server "stopped") and ends the station's own.
    void stopServer()
    {
        ASSERT_TRUE(admin.isOpen() || admin.connect(testServerParameters(QStringLiteral("postgres"))));
        ASSERT_TRUE(admin.execute(QStringLiteral("ALTER DATABASE \"%1\" WITH ALLOW_CONNECTIONS false").arg(a().RdbDataFile)));
        endServerSession(*rdb().RBData);
    }
    void startServer()
    {
        ASSERT_TRUE(admin.execute(QStringLiteral("ALTER DATABASE \"%1\" WITH ALLOW_CONNECTIONS true").arg(a().RdbDataFile)));
        clock().set(clock().now().addMSecs(1100));
    }
    db::PgConnection admin;
    WindowDirectory windows;
};

// Opened from the launcher while the server is away (the first step since it stopped, or right
// after another step was told of the loss), the Family Manager stood open with empty lists and no
// word, and opened again once the server was back it was the same empty window. It closes with the
// notice, and the next press opens it whole.
TEST_F(LostWindowOpen, TheFamilyManagerOpenedWhileTheServerIsAwayOpensWholeOnceItIsBack)
{
    exec(QStringLiteral("INSERT INTO Families (FamilyID, Last, First, Students) VALUES (40, 'Newman', 'Ann', '0')"));
    for (const bool afterAnotherStep : {false, true}) {
        SCOPED_TRACE(afterAnotherStep ? "after another step's notice" : "the first step");
        ui().questions.clear();
        ASSERT_NO_FATAL_FAILURE(stopServer());
        ui().answers = {QStringLiteral("OK"), QStringLiteral("OK")};
        if (afterAnotherStep) {
            Launcher::press("AccountManagerBtn", windows);
            offscreen::settle();
            ASSERT_NO_FATAL_FAILURE(expectOneNotice(ui()));
            clock().set(clock().now().addMSecs(1100));
        }
        Launcher::press("FamilyManagerBtn", windows);
        offscreen::settle();
        const qsizetype notices = afterAnotherStep ? 2 : 1;
        EXPECT_EQ(ui().questions.size(), notices) << "the Family Manager's own notice";
        EXPECT_TRUE(ui().messages.isEmpty()) << ui().messages.join('|').toStdString();
        EXPECT_FALSE(Families::exists()) << "no empty Family Manager";

        ASSERT_NO_FATAL_FAILURE(startServer());
        ASSERT_TRUE(Launcher::press("FamilyManagerBtn", windows));
        offscreen::settle();
        ASSERT_TRUE(Families::exists());
        Families& w = Families::instance();
        EXPECT_TRUE(w.isVisible());
        ASSERT_EQ(w.FamilyList->ListCount(), 1);
        EXPECT_EQ(w.FamilyList->Cell(0, 1), QStringLiteral("Newman"));
        EXPECT_GT(w.ListAccounts->ListCount(), 0);
        EXPECT_EQ(ui().questions.size(), notices);
        EXPECT_TRUE(ui().messages.isEmpty()) << ui().messages.join('|').toStdString();
        offscreen::deleteWorkingWindows();
        offscreen::settle();
        ui().answers.clear();
        QThread::msleep(1600);  // past the moment in which reports still count as the loss's
    }
}

// Retry on the notice while a window opened (the server back meanwhile) connected again, but the
// window still closed without a word. After a Retry that connects it opens whole, its title as its
// opener gave it.
TEST_F(LostWindowOpen, AWindowWhoseOpeningTheLossCutOpensWholeAfterRetry)
{
    exec(QStringLiteral("INSERT INTO Families (FamilyID, Last, First, Students) VALUES (40, 'Newman', 'Ann', '0')"));
    rdb().AddMealRecord(QStringLiteral("L"), QStringLiteral("2.50"), QStringLiteral("12"), QStringLiteral("Doe, Jo"), 1,
                        QStringLiteral("2026-12-16 11:00:00"), 1, QString());
    struct Case {
        const char* button;
        std::function<QWidget*()> window;
        std::function<bool()> whole;
        QString title;
    };
    const QVector<Case> cases = {
        {"FamilyManagerBtn", [] { return Families::exists() ? &Families::instance() : nullptr; },
         [] { return Families::instance().FamilyList->ListCount() == 1 && Families::instance().ListAccounts->ListCount() > 0; },
         QStringLiteral("Family Manager")},
        {"LunchRptBtn", [] { return MealReport::exists() ? &MealReport::instance() : nullptr; },
         [] { return MealReport::instance().COUNT->text() == QLatin1String("1") && MealReport::instance().cTable->ListCount() == 1; },
         QStringLiteral("Lunch Report")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        ui().questions.clear();
        ASSERT_NO_FATAL_FAILURE(stopServer());
        ui().answers = {QStringLiteral("Retry")};
        ui().whileAsking = [this](const platform::Question&) { startServer(); };
        ASSERT_TRUE(Launcher::press(QLatin1String(c.button), windows));
        ui().whileAsking = {};
        offscreen::settle();
        ASSERT_EQ(ui().questions.size(), 1);
        EXPECT_EQ(ui().questions[0].message, App::lostConnectionText());
        EXPECT_TRUE(ui().messages.isEmpty()) << ui().messages.join('|').toStdString();
        QWidget* w = c.window();
        ASSERT_TRUE(w) << "the window closed";
        EXPECT_TRUE(w->isVisible());
        EXPECT_TRUE(c.whole());
        EXPECT_EQ(w->windowTitle(), c.title);
        w->close();
        offscreen::settle();
        QThread::msleep(1600);  // past the moment in which reports still count as the loss's
    }
}

// The till opened while the server was away stood with empty name and entry lists until Refresh
// Transactions, also once the server was back. It names the loss, and the step that connects again
// (the next scan) has it fill itself.
TEST_F(LostWindowOpen, TheTillOpenedWhileTheServerIsAwayFillsItselfOnceItIsBack)
{
    rdb().AddMealRecord(QStringLiteral("L"), QStringLiteral("2.50"), QStringLiteral("5"), QStringLiteral("Doe, Al"), 1,
                        QStringLiteral("2026-12-16 11:00:00"), 1, QString());
    ASSERT_NO_FATAL_FAILURE(stopServer());
    Lunch& w = openWindow();
    offscreen::settle();
    EXPECT_TRUE(w.Warning->text().contains(App::lostConnectionText())) << w.Warning->text().toStdString();
    ASSERT_EQ(w.StudentList->ListCount(), 0);
    ASSERT_EQ(w.BufferList->ListCount(), 0);

    ASSERT_NO_FATAL_FAILURE(startServer());
    scan(w, "12");
    offscreen::settle();
    EXPECT_EQ(w.ID->text(), QStringLiteral("12"));
    EXPECT_GT(w.StudentList->ListCount(), 1);
    ASSERT_EQ(w.BufferList->ListCount(), 1);
    EXPECT_EQ(w.BufferList->Cell(0, 0), QStringLiteral("5"));
    EXPECT_EQ(w.TotalEntries->text(), QStringLiteral("1"));
    EXPECT_FALSE(w.Warning->text().contains(App::lostConnectionText())) << w.Warning->text().toStdString();
    EXPECT_TRUE(ui().questions.isEmpty());
    EXPECT_TRUE(ui().messages.isEmpty()) << ui().messages.join('|').toStdString();
}


// A scan the lost server kept from calling its child up was used up: the cashier had to scan the
// child again. The till keeps it (and says so), and once the server is back the next Return (an
// empty one, the same child scanned again, or the next child) or a step that connects again calls
// that child up in the mode it was scanned in; nothing is stored twice. An item letter is for the
// visit on screen and leaves the scan waiting.
class LostScan : public LostWindowOpen {
protected:
    // Keys as a scanner types them, into the control that has the focus.
    static void keyed(const QString& text, bool end = true)
    {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_TRUE(focus);
        keys::clicks(focus, text);
        if (end)
            keys::click(QApplication::focusWidget(), Qt::Key_Return, QStringLiteral("\r"));
    }
    Lunch& openTill()
    {
        Lunch& w = openWindow();
        w.activateWindow();
        offscreen::settle();
        EXPECT_EQ(QApplication::focusWidget(), w.EnterID);
        return w;
    }
    // The account and amount of each pending entry, oldest first.
    QStringList stored()
    {
        QStringList out;
        for (const QString& row : pending()) {
            const QStringList f = row.split(QLatin1Char('|'));
            out << f.value(2) + QLatin1Char(':') + f.value(1);
        }
        return out;
    }
};

TEST_F(LostScan, AScanWhileTheServerIsAwayIsCalledUpOnceItIsBack)
{
    struct Case {
        const char* name;
        const char* milkMode;  // the scan while the server is away came in Milk mode
        std::function<void(Lunch&)> back;  // what follows once the server is back
        QString onScreen;
        QStringList storedThen;
    };
    const QVector<Case> cases = {
        {"an empty Return", "", [](Lunch&) { keyed(QString()); }, "12", {"5:Meal"}},
        {"the same child scanned again", "", [](Lunch&) { keyed("12"); }, "12", {"5:Meal"}},
        {"the next child scanned", "", [](Lunch&) { keyed("123"); }, "123", {"5:Meal", "12:Meal"}},
        {"a Return in Milk mode", "milk", [](Lunch&) { keyed(QString()); }, "12", {"5:Meal"}},
        {"a step that connects again", "", [](Lunch& w) { w.BevelButton1->click(); }, "12", {"5:Meal"}},
        // An item letter is for the visit on screen; the Return after it calls the child up.
        {"an item letter, then a Return", "", [](Lunch&) { keyed("A"); keyed(QString()); }, "12", {"5:Meal", "5:0.75"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Lunch& w = openTill();
        const bool milk = *c.milkMode != '\0';
        keyed("5");
        ASSERT_EQ(w.ID->text(), "5");
        if (milk)
            w.Milkbtn->click();
        // The server stops while the child's card is being scanned.
        keyed("12", false);
        ASSERT_NO_FATAL_FAILURE(stopServer());
        keys::click(QApplication::focusWidget(), Qt::Key_Return, QStringLiteral("\r"));
        EXPECT_EQ(w.ID->text(), "5") << "the visit stays on screen";
        EXPECT_TRUE(w.Warning->text().contains(App::lostConnectionText())) << w.Warning->text().toStdString();
        EXPECT_TRUE(w.Warning->text().contains(QStringLiteral("Not called up yet: 12. It is called up once the server "
                                                               "is back (no need to scan it again); Clear drops it.")))
            << w.Warning->text().toStdString();
        // Scanned again while the server is still away, it is kept once.
        keyed("12");
        EXPECT_EQ(w.ID->text(), "5");

        ASSERT_NO_FATAL_FAILURE(startServer());
        c.back(w);
        offscreen::settle();
        EXPECT_EQ(w.ID->text(), c.onScreen);
        if (c.onScreen == QLatin1String("12")) {
            EXPECT_EQ(w.Meals->text(), milk ? "" : "1");
            EXPECT_EQ(w.Milk->text(), milk ? "1" : "");
        }
        EXPECT_EQ(stored(), c.storedThen);
        EXPECT_FALSE(w.Warning->text().contains(App::lostConnectionText())) << w.Warning->text().toStdString();
        EXPECT_FALSE(w.Warning->text().contains(QStringLiteral("Not called up yet"))) << w.Warning->text().toStdString();
        EXPECT_EQ(QApplication::focusWidget(), w.EnterID);

        // Nothing is called up again: the next Return only stores the visit on screen.
        keyed("SAVE");
        keyed(QString());
        offscreen::settle();
        QStringList all = c.storedThen;
        all << c.onScreen + (c.onScreen == QLatin1String("12") && milk ? ":Milk" : ":Meal");
        EXPECT_EQ(stored(), all);
        EXPECT_TRUE(ui().messages.isEmpty()) << ui().messages.join('|').toStdString();
        EXPECT_TRUE(ui().questions.isEmpty());
        w.close();
        offscreen::settle();
        ASSERT_FALSE(Lunch::exists());
        exec(QStringLiteral("DELETE FROM Meal"));
    }
}

// Children scanned and picked one after another while the server is away are called up in the
// order they came, each once, before the child scanned once it is back; a scan the server is away
// for again is kept with those still waiting.
TEST_F(LostScan, ScansAndPicksWhileTheServerIsAwayAreCalledUpInTheirOrder)
{
    Lunch& w = openTill();
    const int row = rowNamed(w, QStringLiteral("Doe, Jo"));
    ASSERT_GE(row, 0);
    ASSERT_NO_FATAL_FAILURE(stopServer());
    offscreen::doubleClickRow(w.StudentList, row);
    keyed("5");
    keyed("12");
    EXPECT_TRUE(w.ID->text().isEmpty()) << w.ID->text().toStdString();
    EXPECT_TRUE(w.Warning->text().contains(QStringLiteral("Not called up yet: 12, 5. They are called up once the server "
                                                           "is back (no need to scan them again); Clear drops them.")))
        << w.Warning->text().toStdString();
    // Still away a second later: the next child is kept after them.
    clock().set(clock().now().addMSecs(1100));
    keyed("127");
    EXPECT_TRUE(w.Warning->text().contains(QStringLiteral("Not called up yet: 12, 5, 127.")))
        << w.Warning->text().toStdString();

    ASSERT_NO_FATAL_FAILURE(startServer());
    keyed("123");
    EXPECT_EQ(w.ID->text(), "123");
    EXPECT_EQ(stored(), QStringList({"12:Meal", "5:Meal", "127:Meal"}));
    EXPECT_TRUE(ui().messages.isEmpty()) << ui().messages.join('|').toStdString();
    EXPECT_TRUE(ui().questions.isEmpty());
}

// A till closed while a kept scan still waits for the server stays open with it (Clear drops it);
// closed once the server is back, it calls the child up and stores the visit first.
TEST_F(LostScan, TheTillClosesWithAKeptScanOnlyOnceItIsStoredOrCleared)
{
    Lunch& w = openTill();
    ASSERT_NO_FATAL_FAILURE(stopServer());
    keyed("12");
    ui().answers = {QStringLiteral("OK"), QStringLiteral("OK")};
    w.close();
    offscreen::settle();
    ASSERT_TRUE(Lunch::exists()) << "closed with the scan not called up";
    EXPECT_TRUE(w.Warning->text().contains(QStringLiteral("Not called up yet: 12."))) << w.Warning->text().toStdString();

    ASSERT_NO_FATAL_FAILURE(startServer());
    w.close();
    offscreen::settle();
    EXPECT_FALSE(Lunch::exists());
    EXPECT_EQ(stored(), QStringList({"12:Meal"}));

    // Cleared, the kept scan is dropped and the till closes.
    Lunch& again = openTill();
    ASSERT_NO_FATAL_FAILURE(stopServer());
    keyed("5");
    again.Clear->click();
    EXPECT_FALSE(again.Warning->text().contains(QStringLiteral("Not called up yet"))) << again.Warning->text().toStdString();
    ASSERT_NO_FATAL_FAILURE(startServer());
    keyed(QString());
    offscreen::settle();
    EXPECT_TRUE(again.ID->text().isEmpty());
    again.close();
    offscreen::settle();
    EXPECT_FALSE(Lunch::exists());
    EXPECT_EQ(stored(), QStringList({"12:Meal"}));
}

}  // namespace
