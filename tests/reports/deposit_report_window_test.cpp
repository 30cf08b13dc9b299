// The deposit report window offscreen, opened by the main window's launcher, and the loading of
// online payments from a real HTTPS server on 127.0.0.1.
#include "account_fix/year_end_clear_window.h"
#include "app/app_shell_gui.h"
#include "main_window/about_window.h"
#include "main_window/launcher_windows_gui.h"
#include "main_window/menu_commands.h"
#include "reports/deposit_report_fixture.h"
#include "reports/deposit_report_window.h"
#include "reports/deposit_window.h"
#include "support/https_test_server.h"
#include "support/long_text.h"
#include "support/lost_server.h"
#include "support/offscreen.h"
#include "support/table_backups.h"
#include "support/wait.h"
#include "ui/calendar_date_widget.h"
#include "ui/sortable_listbox_widget.h"

#include <QHash>
#include <QHeaderView>
#include <QApplication>
#include <QCheckBox>
#include <QMouseEvent>
#include <QPushButton>
#include <gtest/gtest.h>

// A double-click on the list's empty space, below its last row.
void doubleClickBelowTheRows(SortableListbox* list)
{
    QWidget* viewport = list->viewport();
    const QPointF at(5, viewport->height() - 5);
    ASSERT_EQ(list->itemAt(at.toPoint()), nullptr);
    QMouseEvent click(QEvent::MouseButtonDblClick, at, viewport->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(viewport, &click);
}

class DepositReportWindowTest : public DepositReportFixture {
protected:
    void TearDown() override
    {
        if (DepositReport::exists())
            delete &DepositReport::instance();
        if (About::exists())
            delete &About::instance();
        DepositReportFixture::TearDown();
    }
    static bool closed()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return !DepositReport::exists();
    }
};

TEST_F(DepositReportWindowTest, TheLauncherOpensThePendingDepositsAndContinuePostsThem)
{
    pend(QStringLiteral("1001"), QStringLiteral("5"), QStringLiteral("CHK 7"));
    pend(QStringLiteral("F57"), QStringLiteral("2.5"));
    a().RDB->CountMealType();
    const QString child = scalar("SELECT Guid FROM Meal WHERE MealID = '1001'");
    const QString family = scalar("SELECT Guid FROM Meal WHERE MealID = 'F57'");
    About& main = About::instance();
    main.MenuOn();
    ASSERT_TRUE(main.DepositRptBtn->isEnabled());

    main.DepositRptBtn_Action();

    ASSERT_TRUE(DepositReport::exists());
    DepositReport& w = DepositReport::instance();
    EXPECT_EQ(a().WhichWindow, 9);
    EXPECT_FALSE(a().QEVdeposit);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Deposit Report"));
    ASSERT_EQ(w.Dtable->ListCount(), 2);
    EXPECT_EQ(w.Dtable->Cell(0, 2), QStringLiteral("5.00"));
    EXPECT_FALSE(w.Dtable->Cell(0, DepositPosting::ColRowId).isEmpty());
    // A double-click shows the payment reference.
    w.Dtable->SetListIndex(0);
    w.Dtable_DoubleClick();
    EXPECT_EQ(ui().lastMessage(), QStringLiteral("Reference:\rCHK 7"));

    // A double-click where no deposit is beeps, even with Shift held and a row selected, and
    // deletes nothing.
    w.show();
    ui().shift = true;
    const int beeps = ui().beeps;
    doubleClickBelowTheRows(w.Dtable);
    ui().shift = false;
    EXPECT_EQ(ui().beeps, beeps + 1);
    EXPECT_TRUE(ui().questions.isEmpty());
    EXPECT_EQ(w.Dtable->ListCount(), 2);

    // A meal report closing meanwhile empties the shared report kind: this report stays a real one.
    a().Which.clear();
    w.CalendarDate1->SetDate(QStringLiteral("2026-12-02"));
    w.Continue1_Action();

    EXPECT_TRUE(closed());
    EXPECT_EQ(balance(1001), QStringLiteral("10.5"));
    EXPECT_EQ(familyBalance(57), QStringLiteral("42.5"));
    EXPECT_EQ(scalar("SELECT group_concat(DISTINCT TransDate) FROM History"), QStringLiteral("2026-12-02 10:30:00"));
    // Each history row holds the identity of the deposit it credits.
    EXPECT_EQ(scalar("SELECT EntryGuid FROM History WHERE HistoryID = 1001"), child);
    EXPECT_EQ(scalar("SELECT EntryGuid FROM History WHERE HistoryID = 57"), family);
    // The pending counts are recounted after the commit.
    EXPECT_EQ(a().D, 0);
    EXPECT_EQ(a().WhichWindow, 0);
}

TEST_F(DepositReportWindowTest, AfterAnIDSortEachRowShowsAndDeletesItsOwnDeposit)
{
    QHash<QString, qint64> rowid;
    for (const char* id : {"1003", "1001", "1002"})
        rowid.insert(id, pend(QString::fromLatin1(id), QStringLiteral("5"), QStringLiteral("ref") + QString::fromLatin1(id)));
    a().Which = QStringLiteral("Deposit Report");
    DepositReport& w = DepositReport::instance();
    ASSERT_EQ(w.Dtable->ListCount(), 3);
    offscreen::clickHeading(w.Dtable->header(), 0);
    const QStringList ids{"1001", "1002", "1003"};
    for (int row = 0; row < 3; ++row) {
        ASSERT_EQ(w.Dtable->Cell(row, 0), ids[row]);
        w.Dtable->SetListIndex(row);
        w.Dtable_DoubleClick();
        EXPECT_EQ(ui().lastMessage(), "Reference:\rref" + ids[row]) << row;
    }
    ui().shift = true;
    ui().answers.push_back(QStringLiteral("Delete Entry"));
    w.Dtable->SetListIndex(2);
    w.Dtable_DoubleClick();
    ui().shift = false;
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM Meal WHERE rowid = ?"), {rowid.value("1003")}), QStringLiteral("0"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM Meal")), QStringLiteral("2"));
    EXPECT_EQ(w.Dtable->ListCount(), 2);
}

TEST_F(DepositReportWindowTest, ClosingWithoutARunKeepsThePendingDeposits)
{
    pend(QStringLiteral("1001"), QStringLiteral("5"));
    a().Which = QStringLiteral("Trial");
    DepositReport& w = DepositReport::instance();
    EXPECT_EQ(w.DepReport->text(), QStringLiteral("Trial"));
    a().QEVdeposit = true;
    w.close();
    EXPECT_TRUE(closed());
    EXPECT_FALSE(a().QEVdeposit);
    EXPECT_EQ(a().D, 1);
    EXPECT_EQ(scalar("SELECT count(*) FROM Meal"), QStringLiteral("1"));
}

class OnlineLoadingTest : public DepositReportWindowTest {
protected:
    void SetUp() override
    {
        DepositReportWindowTest::SetUp();
        ASSERT_TRUE(server.started()) << server.error().toStdString();
        a().station().PaymentHost = server.host();
        a().station().PaymentCAFile = testPki().caFile;
        a().MerchantID = QStringLiteral("4321");
        a().MerchantCode = QStringLiteral("SECRET");
        exec(QStringLiteral("INSERT INTO History (HistoryID, Trans, Amount, AlaCarte) VALUES (1002, 'D', '5.00', "
                            "'REF-OLD')"));
    }

    DepositReport& load()
    {
        About::instance().QEVBtn_Action();
        DepositReport& w = DepositReport::instance();
        EXPECT_TRUE(waitUntil([&w] { return !w.onlineLoading(); }));
        return w;
    }

    // Loads the online payments and posts them; the closing message.
    QString importAndPost()
    {
        DepositReport& w = load();
        ui().messages.clear();
        w.Continue1_Action();
        EXPECT_TRUE(closed());
        return ui().lastMessage();
    }
    // The references the next import lists.
    QStringList listedNext()
    {
        DepositReport& w = load();
        QStringList listed;
        for (const QStringList& row : w.rows())
            listed << row.value(DepositPosting::ColReference);
        w.close();
        EXPECT_TRUE(closed());
        return listed;
    }
    // A deposit entered by hand in the deposit window, opened by the main window's Deposit button.
    void enterByHand(const QString& id, const QString& amount, const QString& reference)
    {
        About::instance().DepositBtn->click();
        ASSERT_TRUE(Deposit::exists());
        Deposit& w = Deposit::instance();
        w.IDNumber->setText(id);
        w.DepositAmount->setText(amount);
        w.Reference->setText(reference);
        w.Accept->click();
        EXPECT_TRUE(w.IDNumber->text().isEmpty()) << ui().lastMessage().toStdString();
        w.close();
        offscreen::settle();
    }
    // The deposit report of the pending deposits, opened by the main window's button, run.
    QString depositReport()
    {
        a().RDB->CountMealType();
        About& main = About::instance();
        main.MenuOn();
        main.DepositRptBtn_Action();
        EXPECT_TRUE(DepositReport::exists());
        DepositReport& w = DepositReport::instance();
        ui().messages.clear();
        w.Continue1_Action();
        EXPECT_TRUE(closed());
        return ui().messages.join(QStringLiteral("\n---\n"));
    }
    QString credited(const QString& reference)
    {
        return scalar(QStringLiteral("SELECT Kind || Number || ' ' || Amount || ' ' || Source FROM CreditedPayments "
                                     "WHERE Reference = ?"),
                      {reference});
    }

    HttpsTestServer server;
};

// The year-end clears the history, and the next import asks the service from the day of the last
// (or from the first payment a run left uncredited): payments credited before come back, and stay
// credited once, by the record of credited payments, which the clearing leaves alone.
TEST_F(OnlineLoadingTest, APaymentCreditedBeforeTheYearEndIsNotCreditedAgainAfterIt)
{
    struct Case {
        const char* what;
        QByteArray more;        // lines beside the payment
        QStringList leftOver;   // what the next import lists
        QByteArray asksFrom;    // the start date the next import asks the service from
    };
    const Case cases[] = {
        {"every line credited", "", {}, "StartDate=2026-12-16&"},
        {"a line left uncredited before it, and a refund",
         "10002\t1004\tLunch\tREF-GONE\tx\tOrphan, Ann\tx\t2.00\tx\tx\t2026-12-01\n"
         "10003\t1001\tLunch\tREF-BACK\tx\tSmith, Ann\tx\t-6.00\tx\tx\t2026-12-02\n",
         {"REF-GONE"},
         "StartDate=2026-12-01&"},
    };
    ASSERT_TRUE(a().RDB->DeleteRecord(QStringLiteral("1004")));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        exec(QStringLiteral("DELETE FROM History"));
        exec(QStringLiteral("DELETE FROM CreditedPayments"));
        exec(QStringLiteral("DELETE FROM Prefs WHERE PNumber = '412'"));
        a().QEVLast.clear();
        exec(QStringLiteral("UPDATE Students SET Balance = 3 WHERE ID = 1002"));
        server.setReply("10001\t1002\tLunch\tREF-Y\tx\tSmall, Bob\tx\t5.00\tx\tx\t2026-12-10\n" + c.more);

        importAndPost();
        ASSERT_EQ(balance(1002), QStringLiteral("8"));
        EXPECT_EQ(credited(QStringLiteral("REF-Y")), QStringLiteral("A1002 5.00 QEV"));

        // The Year-End File Clear, run from its window, clears the history up to tomorrow.
        WindowDirectory windows;
        ASSERT_TRUE(MenuCommands::run(QStringLiteral("UtilitiesYearEnd"), windows));
        offscreen::settle();
        ASSERT_TRUE(YearEndClearWnd::exists());
        YearEndClearWnd& yearEnd = YearEndClearWnd::instance();
        yearEnd.ClearHistory->click();
        yearEnd.HistDate->SetDate(QStringLiteral("2026-12-17"));
        ui().answers.push_back(QStringLiteral("Clear Data"));
        yearEnd.Clear_Action();
        offscreen::settle();
        ASSERT_EQ(scalar("SELECT count(*) FROM History"), QStringLiteral("0"));
        EXPECT_EQ(credited(QStringLiteral("REF-Y")), QStringLiteral("A1002 5.00 QEV"));

        EXPECT_EQ(listedNext(), c.leftOver);
        EXPECT_TRUE(server.requests().last().body.contains(c.asksFrom)) << server.requests().last().body.toStdString();
        EXPECT_EQ(balance(1002), QStringLiteral("8"));
    }
}

// A payment whose record cannot be written is not credited: without it, the payment would be
// credited again once its history is cleared.
TEST_F(OnlineLoadingTest, APaymentThatCannotBeRecordedAsCreditedIsNotPosted)
{
    refuseInserts(QStringLiteral("CreditedPayments"), QStringLiteral("Reference"), QStringLiteral("REF-2"));
    server.setReply("10001\t1001\tLunch\tREF-1\tx\tSmith, Ann\tx\t25.00\tx\tx\t2026-12-01\n"
                    "10002\t1003\tLunch\tREF-2\tx\tO'Brien, Pat\tx\t4.00\tx\tx\t2026-12-02\n");
    const QString before = dump(QStringLiteral("Students")) + dump(QStringLiteral("History")) +
                           dump(QStringLiteral("CreditedPayments")) + dump(QStringLiteral("Prefs"));
    DepositReport& w = load();
    ASSERT_EQ(w.rows().size(), 2);
    ui().answers.push_back(QStringLiteral("Exit Post Process"));
    w.Continue1_Action();

    ASSERT_FALSE(ui().questions.isEmpty());
    EXPECT_EQ(ui().questions.last().message,
              QStringLiteral("The payment REF-2 could not be recorded as credited to account # 1003, so it cannot be "
                             "posted safely."));
    EXPECT_EQ(ui().questions.last().buttons, (QStringList{"Try Again", "Exit Post Process"}));
    EXPECT_TRUE(closed());
    EXPECT_EQ(dump(QStringLiteral("Students")) + dump(QStringLiteral("History")) +
                  dump(QStringLiteral("CreditedPayments")) + dump(QStringLiteral("Prefs")),
              before);
}

// A History restore takes the rows of payments away while the balances keep them: the payments
// come back at the next import and are known as credited still.
TEST_F(OnlineLoadingTest, APaymentWhoseHistoryRowARestoreTookAwayIsNotCreditedAgain)
{
    const auto closeTables = TableBackups::windowClosedAtEnd();
    const QString backup = TableBackups::backUp(ui(), QStringLiteral("History"), documentsFolder() + "/tables");
    ASSERT_FALSE(backup.isEmpty());
    server.setReply("10001\t1001\tLunch\tREF-1\tx\tSmith, Ann\tx\t25.00\tx\tx\t2026-12-01\n");
    EXPECT_EQ(importAndPost(), QStringLiteral("The deposit report was posted successfully."));
    ASSERT_EQ(balance(1001), QStringLiteral("30.5"));

    TableBackups::restore(ui(), QStringLiteral("History"), backup);
    ASSERT_EQ(scalar("SELECT count(*) FROM History WHERE AlaCarte = 'REF-1'"), QStringLiteral("0"));

    EXPECT_EQ(listedNext(), QStringList());
    EXPECT_EQ(balance(1001), QStringLiteral("30.5"));
    EXPECT_EQ(credited(QStringLiteral("REF-1")), QStringLiteral("A1001 25.00 QEV"));
}

// The closing message of a run that could not credit a payment tells the office to enter it by
// hand with its reference. Entered so, it is credited once, by the deposit report; a hand deposit
// whose payment was credited online already is not credited again, stays pending and is named.
TEST_F(OnlineLoadingTest, APaymentEnteredByHandIsCreditedOnce)
{
    enterByHand(QStringLiteral("1003"), QStringLiteral("4.00"), QStringLiteral("REF-1"));
    server.setReply("10001\t1003\tLunch\tREF-1\tx\tO'Brien, Pat\tx\t4.00\tx\tx\t2026-12-01\n");
    DepositReport& w = load();
    EXPECT_TRUE(w.rows().isEmpty());
    EXPECT_EQ(ui().lastMessage(), QStringLiteral("There are no new QEV deposits to process at this time."));
    w.close();
    ASSERT_TRUE(closed());

    EXPECT_EQ(depositReport(), QStringLiteral("The deposit report was posted successfully."));
    EXPECT_EQ(balance(1003), QStringLiteral("4"));
    EXPECT_EQ(scalar("SELECT count(*) FROM History WHERE AlaCarte = 'REF-1'"), QStringLiteral("1"));
    EXPECT_EQ(credited(QStringLiteral("REF-1")), QStringLiteral("A1003 4.00 Hand"));
    EXPECT_EQ(listedNext(), QStringList());

    // Credited online, then entered by hand as well; a cheque split between two children keeps
    // its reference on both deposits, and both are credited.
    server.setReply("10002\t1003\tLunch\tREF-2\tx\tO'Brien, Pat\tx\t5.00\tx\tx\t2026-12-02\n");
    EXPECT_EQ(importAndPost(), QStringLiteral("The deposit report was posted successfully."));
    ASSERT_EQ(balance(1003), QStringLiteral("9"));
    enterByHand(QStringLiteral("1003"), QStringLiteral("5.00"), QStringLiteral("REF-2"));
    const QString onlineAlready =
        QStringLiteral("1 deposit entered by hand was not credited, because the online payment with its reference was "
                       "credited already; it stays pending, to be deleted from the deposit report's list: # 1003 "
                       "O'Brien, Kate 5.00, reference REF-2.");
    EXPECT_EQ(depositReport(),
              onlineAlready + QStringLiteral(" No deposit of this report was credited, so nothing was posted."));
    EXPECT_EQ(balance(1003), QStringLiteral("9"));
    EXPECT_EQ(scalar("SELECT count(*) FROM Meal WHERE AlaCarte = 'REF-2'"), QStringLiteral("1"));

    enterByHand(QStringLiteral("1001"), QStringLiteral("2.00"), QStringLiteral("CHK 9"));
    enterByHand(QStringLiteral("1002"), QStringLiteral("3.00"), QStringLiteral("CHK 9"));
    EXPECT_EQ(depositReport(), QStringLiteral("The deposit report was posted successfully.\r") + onlineAlready);
    EXPECT_EQ(balance(1003), QStringLiteral("9"));
    EXPECT_EQ(balance(1001), QStringLiteral("7.5"));
    EXPECT_EQ(balance(1002), QStringLiteral("6"));
    EXPECT_EQ(scalar("SELECT count(*) FROM History WHERE AlaCarte = 'REF-2'"), QStringLiteral("1"));
    EXPECT_EQ(scalar("SELECT count(*) FROM Meal"), QStringLiteral("1"));

    // Entered by hand at another station while the online list is open: the hand deposit credits it.
    exec(QStringLiteral("DELETE FROM Meal"));
    server.setReply("10003\t1003\tLunch\tREF-3\tx\tO'Brien, Pat\tx\t3.00\tx\tx\t2026-12-03\n");
    DepositReport& open = load();
    ASSERT_EQ(open.rows().size(), 1);
    atAnotherStation({"INSERT INTO Meal (MealType, MealID, MealAmt, MealName, MealTrans, MealDate, TransNumber, "
                      "AlaCarte) VALUES ('D2', '1003', '3.00', 'O''Brien, Pat', 0, '2026-12-16 10:00:00', 1, 'REF-3')"});
    open.Continue1_Action();
    ASSERT_TRUE(closed());
    EXPECT_EQ(balance(1003), QStringLiteral("9"));
    EXPECT_TRUE(credited(QStringLiteral("REF-3")).isEmpty());
    EXPECT_EQ(depositReport(), QStringLiteral("The deposit report was posted successfully."));
    EXPECT_EQ(balance(1003), QStringLiteral("12"));
    EXPECT_EQ(credited(QStringLiteral("REF-3")), QStringLiteral("A1003 3.00 Hand"));
}

// A payment of nothing has nothing to credit: it is named and not listed, and the next import
// does not start from its day.
TEST_F(OnlineLoadingTest, PaymentsOfNothingAreNamedAndNotListed)
{
    server.setReply("10001\t1001\tLunch\tREF-0\tx\tSmith, Ann\tx\t0.00\tx\tx\t2026-12-01\n"
                    "10002\t1001\tLunch\tREF-M\tx\tSmith, Ann\tx\t-0.00\tx\tx\t2026-12-02\n"
                    "10003\t1003\tLunch\tREF-3\tx\tO'Brien, Pat\tx\t3.00\tx\tx\t2026-12-03\n");
    DepositReport& w = load();
    ASSERT_EQ(w.rows().size(), 1);
    EXPECT_EQ(w.rows()[0].value(DepositPosting::ColReference), QStringLiteral("REF-3"));
    EXPECT_EQ(ui().messages,
              QStringList{QStringLiteral("These online payments of 0.00 were not listed, as there is nothing to "
                                         "credit:\r# 1001 Smith, Ann 0.00, reference REF-0\r# 1001 Smith, Ann -0.00, "
                                         "reference REF-M")});
    ui().messages.clear();
    w.Continue1_Action();
    ASSERT_TRUE(closed());
    EXPECT_EQ(ui().lastMessage(), QStringLiteral("The deposit report was posted successfully."));
    EXPECT_EQ(balance(1003), QStringLiteral("3"));
    EXPECT_EQ(scalar("SELECT PValue FROM Prefs WHERE PNumber = '412'"), QStringLiteral("2026-12-16 10:30:00"));
}

TEST_F(OnlineLoadingTest, NewPaymentsAreLoadedPostedAndNotOfferedAgain)
{
    const qint64 kept = pend(QStringLiteral("1003"), QStringLiteral("7.00"));
    server.setReply("TransID\tAccount\tCategory\tReference\n"
                    "10001\t1001\tLunch\tREF-1\tx\tSmith, Ann\tx\t25.00\tx\tx\t2026-12-01\n"
                    "10002\tF57\tLunch\tREF-2\tx\tJones, Pat\tx\t10.00\tx\tx\t2026-12-02\n"
                    "10003\t1002\tLunch\tREF-OLD\tx\tSmall, Bob\tx\t5.00\tx\tx\t2026-11-30\n"
                    "1234\t1001\tLunch\tREF-9\n");

    DepositReport& w = load();

    EXPECT_TRUE(a().QEVdeposit);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("QEV DEPOSIT REPORT"));
    ASSERT_EQ(w.rows().size(), 2);
    EXPECT_EQ(w.rows()[0], (QStringList{"1001", "Smith, Ann", "25.00", "2026-12-01", "0", "0", "REF-1", ""}));
    EXPECT_EQ(w.rows()[1].value(0), QStringLiteral("F57"));
    EXPECT_TRUE(ui().messages.isEmpty());

    w.Continue1_Action();

    EXPECT_TRUE(closed());
    EXPECT_EQ(balance(1001), QStringLiteral("30.5"));
    EXPECT_EQ(familyBalance(57), QStringLiteral("50"));
    EXPECT_EQ(scalar("SELECT PValue FROM Prefs WHERE PNumber = '412'"), QStringLiteral("2026-12-16 10:30:00"));
    EXPECT_EQ(About::instance().QEVBtn->text(), QStringLiteral("QEV"));
    EXPECT_EQ(scalar("SELECT group_concat(CAST(rowid AS TEXT)) FROM (SELECT rowid FROM Meal ORDER BY rowid) AS m"), QString::number(kept));
    EXPECT_EQ(server.requests().last().body,
              QByteArray("Merchant_ID=4321&Merchant_Code=SECRET&Category=Lunch%20Money&StartDate=2026-11-16&"
                         "EndDate=2026-12-16"));

    // The same reply again: both payments are in the history now.
    DepositReport& again = load();
    EXPECT_EQ(again.rows().size(), 0);
    EXPECT_EQ(ui().lastMessage(), QStringLiteral("There are no new QEV deposits to process at this time."));
    EXPECT_TRUE(server.requests().last().body.endsWith("StartDate=2026-12-16&EndDate=2026-12-16"));
}

TEST_F(OnlineLoadingTest, AFailedLoadIsReportedAsSuchAndCannotBePosted)
{
    server.setReply("Internal error", 500);

    DepositReport& w = load();

    EXPECT_TRUE(w.onlineLoadFailed());
    EXPECT_TRUE(ui().lastMessage().startsWith(QStringLiteral("The online payments could not be loaded")));
    EXPECT_FALSE(ui().shown(QStringLiteral("There are no new QEV deposits")));
    EXPECT_FALSE(w.Continue1->isEnabled());
    w.Continue1_Action();
    EXPECT_TRUE(DepositReport::exists());
    EXPECT_TRUE(scalar("SELECT PValue FROM Prefs WHERE PNumber = '412'").isEmpty());
}

// The server's session ends before the load searches the history: the loss is asked about, and
// after a Retry that connects the list loads again and can be run.
TEST_F(OnlineLoadingTest, ALoadCutByALostServerLoadsAgainAfterRetry)
{
    if (!onServer())
        GTEST_SKIP() << "a data file is not lost";
    server.setReply("TransID\tAccount\tCategory\tReference\n"
                    "10001\t1001\tLunch\tREF-1\tx\tSmith, Ann\tx\t25.00\tx\tx\t2026-12-01\n");
    endServerSession(*a().RDB->RBData);
    ui().answers = {QStringLiteral("Retry")};
    About::instance().QEVBtn_Action();
    DepositReport& w = DepositReport::instance();
    EXPECT_TRUE(waitUntil([&w] { return w.rows().size() == 1 && !w.onlineLoading(); }));

    EXPECT_EQ(ui().questions.size(), 1);
    EXPECT_TRUE(ui().messages.isEmpty()) << ui().lastMessage().toStdString();
    EXPECT_FALSE(w.onlineLoadFailed());
    EXPECT_TRUE(w.Continue1->isEnabled());
    w.Continue1_Action();
    EXPECT_TRUE(closed());
    EXPECT_EQ(balance(1001), QStringLiteral("30.5"));
}

// Lines of the payment service whose amount is no money amount are listed to the operator and kept
// out of the run; the next import still takes them in.
TEST_F(OnlineLoadingTest, UnsoundPaymentLinesAreNamedAndNotPosted)
{
    server.setReply("10001\t1001\tLunch\tREF-1\tx\tSmith, Ann\tx\t1e3\tx\tx\t2026-12-01\n"
                    "10002\tF57\tLunch\tREF-2\tx\tJones, Pat\tx\t-500.00\tx\tx\t2026-12-02\n"
                    "10003\t1001\tLunch\tREF-3\tx\tSmith, Ann\tx\t12.00\tx\tx\t2026-12-03\n");

    DepositReport& w = load();

    ASSERT_EQ(w.rows().size(), 1);
    EXPECT_EQ(w.rows()[0].value(6), QStringLiteral("REF-3"));
    ASSERT_EQ(ui().messages.size(), 1);
    EXPECT_TRUE(ui().messages[0].startsWith(QStringLiteral("These online payments were not listed and will not be posted")));
    EXPECT_TRUE(ui().messages[0].contains(
        QStringLiteral("# 1001 Smith, Ann 1e3, reference REF-1: the amount \"1e3\" is not a number")));
    EXPECT_TRUE(ui().messages[0].contains(
        QStringLiteral("# F57 Jones, Pat -500.00, reference REF-2: the amount \"-500.00\" is negative")));

    w.Continue1_Action();

    EXPECT_TRUE(closed());
    EXPECT_EQ(balance(1001), QStringLiteral("17.5"));
    EXPECT_EQ(familyBalance(57), QStringLiteral("40"));
    EXPECT_EQ(scalar("SELECT count(*) FROM History WHERE AlaCarte IN ('REF-1', 'REF-2')"), QStringLiteral("0"));
    EXPECT_EQ(scalar("SELECT PValue FROM Prefs WHERE PNumber = '412'"), QStringLiteral("2026-12-01 00:00:00"));
}

// The name on a payment line is the payer's (a parent, a stepfather, the household's contact),
// written as the payer wrote it: it is shown and never compared. Every payment is credited to the
// account its line names.
TEST_F(OnlineLoadingTest, APaymentIsCreditedWhateverNameThePayerWrote)
{
    addStudent(1006, QString::fromUtf8("García"), QString::fromUtf8("José"), QStringLiteral("0"));
    addStudent(1007, QString::fromUtf8("Núñez"), QString::fromUtf8("María"), QStringLiteral("0"));
    server.setReply("10001\t1001\tLunch\tREF-1\tx\tGarcia, Maria\tx\t25.00\tx\tx\t2026-12-01\n"
                    "10002\t1002\tLunch\tREF-2\tx\tJones, Pat\tx\t5.00\tx\tx\t2026-12-02\n"
                    "10003\tF57\tLunch\tREF-3\tx\tStone, Tom\tx\t10.00\tx\tx\t2026-12-02\n"
                    "10004\t1006\tLunch\tREF-4\tx\tJose Garcia\tx\t1.00\tx\tx\t2026-12-03\n"
                    "10005\t1007\tLunch\tREF-5\tx\tMaria Nunez\tx\t2.00\tx\tx\t2026-12-03\n"
                    "10006\t1005\tLunch\tREF-6\tx\tAlex Cholmondeley\tx\t3.00\tx\tx\t2026-12-04\n"
                    "10007\t1003\tLunch\tREF-7\tx\tKatie O Brien\tx\t4.00\tx\tx\t2026-12-04\n");

    DepositReport& w = load();
    ASSERT_EQ(w.rows().size(), 7);
    EXPECT_EQ(w.rows()[0].value(1), QStringLiteral("Garcia, Maria"));
    w.Continue1_Action();

    ASSERT_TRUE(closed());
    EXPECT_EQ(ui().lastMessage(), QStringLiteral("The deposit report was posted successfully."))
        << ui().messages.join("\n---\n").toStdString();
    const std::pair<qint64, const char*> balances[] = {{1001, "30.5"}, {1002, "8"}, {1006, "1"},
                                                       {1007, "2"},    {1005, "5"}, {1003, "4"}};
    for (const auto& [id, expected] : balances)
        EXPECT_EQ(balance(id), QLatin1String(expected)) << id;
    EXPECT_EQ(familyBalance(57), QStringLiteral("50"));
    EXPECT_EQ(scalar("SELECT count(*) FROM History WHERE AlaCarte LIKE 'REF-_'"), QStringLiteral("7"));
}

// A payment line names its account by the number it had when the parent paid. After Change ID, a
// swap through a spare number, a delete and the number given again, the payment goes to the child
// who held the number on the payment's day, under her number now; a payment whose child is gone,
// or whose number passed to another child on the payment's own day (the service gives a day, not
// a time), is credited to no one, named with what became of the number, and offered again.
TEST_F(OnlineLoadingTest, APaymentReachesTheChildWhoHeldItsNumberOnItsDayWhereverHerNumberIsNow)
{
    VRN& vrn = *a().RDB;
    const auto on = [&](int day) { clock().set(QDateTime(QDate(2026, 12, day), QTime(9, 0))); };
    const auto add = [&](const char* id, const char* last, const char* first) {
        a().ClearVariables();
        a().ID = QLatin1String(id);
        a().Last = QLatin1String(last);
        a().First = QLatin1String(first);
        a().Balance = QStringLiteral("0");
        a().FamID.clear();
        ASSERT_TRUE(vrn.AddRecord()) << id;
    };
    on(5);
    ASSERT_TRUE(vrn.ChangeAccountID(QStringLiteral("1001"), QStringLiteral("3001")));
    on(8);
    add("1001", "Cole", "Dan");
    on(9);  // Bob and Kate swap numbers through a spare one
    ASSERT_TRUE(vrn.ChangeAccountID(QStringLiteral("1002"), QStringLiteral("9999")));
    ASSERT_TRUE(vrn.ChangeAccountID(QStringLiteral("1003"), QStringLiteral("1002")));
    ASSERT_TRUE(vrn.ChangeAccountID(QStringLiteral("9999"), QStringLiteral("1003")));
    on(10);
    ASSERT_TRUE(vrn.DeleteRecord(QStringLiteral("2001")));
    on(12);
    add("2001", "Ames", "Al");
    clock().set(QDateTime(QDate(2026, 12, 16), QTime(10, 30)));
    ui().messages.clear();
    server.setReply("10001\t1001\tLunch\tREF-A\tx\tGarcia, Maria\tx\t25.00\tx\tx\t2026-12-01\n"
                    "10002\t1001\tLunch\tREF-B\tx\tCole, Eve\tx\t9.00\tx\tx\t2026-12-10\n"
                    "10003\t1002\tLunch\tREF-C\tx\tJones, Pat\tx\t5.00\tx\tx\t2026-12-03\n"
                    "10004\t1003\tLunch\tREF-D\tx\tO'Brien, Kate\tx\t4.00\tx\tx\t2026-12-04\n"
                    "10005\t1002\tLunch\tREF-E\tx\tJones, Pat\tx\t6.00\tx\tx\t2026-12-09\n"
                    "10006\t2001\tLunch\tREF-F\tx\tSmall, Sue\tx\t7.00\tx\tx\t2026-12-11\n"
                    "10007\t2001\tLunch\tREF-G\tx\tAmes, Ed\tx\t8.00\tx\tx\t2026-12-12\n"
                    "10008\t2001\tLunch\tREF-H\tx\tAmes, Ed\tx\t1.00\tx\tx\t2026-12-13\n"
                    "10009\t1004\tLunch\tREF-I\tx\tOrphan, Ann\tx\t2.00\tx\tx\t2026-12-01\n");

    DepositReport& w = load();
    ASSERT_EQ(w.rows().size(), 9);
    w.Continue1_Action();

    ASSERT_TRUE(closed());
    EXPECT_TRUE(ui().shown(
        "The deposit report was posted successfully.\r"
        "3 online payments were credited to the accounts that held their numbers on the payments' days, which have "
        "other numbers now: # 1001 Garcia, Maria 25.00, reference REF-A, now # 3001 Smith, Anna; # 1002 Jones, Pat "
        "5.00, reference REF-C, now # 1003 Small, Bob; # 1003 O'Brien, Kate 4.00, reference REF-D, now # 1002 O'Brien, "
        "Kate.\r"
        "3 online payments were not credited, because the accounts that their numbers named on the payments' days are "
        "gone, or the numbers passed to other accounts those days; they are offered again at the next import, and can "
        "be entered by hand in the deposit window under the right accounts with their payment references as the "
        "references: # 1002 Jones, Pat 6.00, reference REF-E (# 1002 passed from one account to another on 2026-12-09, "
        "the payment's day; # 1002 is O'Brien, Kate now); # 2001 Small, Sue 7.00, reference REF-F (the account that "
        "held # 2001 on 2026-12-11 is gone; # 2001 is Ames, Al now); # 2001 Ames, Ed 8.00, reference REF-G (# 2001 "
        "passed from one account to another on 2026-12-12, the payment's day; # 2001 is Ames, Al now)."))
        << ui().messages.join("\n---\n").toStdString();
    const std::pair<qint64, const char*> balances[] = {
        {3001, "30.5"}, {1001, "9"}, {1003, "8"}, {1002, "4"}, {2001, "1"}, {1004, "3"}};
    for (const auto& [id, expected] : balances)
        EXPECT_EQ(balance(id), QLatin1String(expected)) << id;
    // Each history row stands under the number its child has now.
    EXPECT_EQ(scalar("SELECT group_concat(HistoryID || ':' || AlaCarte, ' ') FROM (SELECT HistoryID, AlaCarte FROM "
                     "History WHERE AlaCarte LIKE 'REF-_' ORDER BY AlaCarte) AS h"),
              QStringLiteral("3001:REF-A 1001:REF-B 1003:REF-C 1002:REF-D 2001:REF-H 1004:REF-I"));

    // The next import asks from the day of the first payment left, and lists what is left.
    DepositReport& again = load();
    QStringList listed;
    for (const QStringList& row : again.rows())
        listed << row.value(6);
    EXPECT_EQ(listed, (QStringList{"REF-E", "REF-F", "REF-G"}));
    EXPECT_TRUE(server.requests().last().body.contains("StartDate=2026-12-09&"));
}

// A number given again on the payment's own day, the only payment of the run: nothing is
// credited, nothing posted, and the next import starts where the last one did.
TEST_F(OnlineLoadingTest, ARunThatCreditsNoOneIsNotPosted)
{
    ASSERT_TRUE(a().RDB->DeleteRecord(QStringLiteral("1003")));
    a().ClearVariables();
    a().ID = QStringLiteral("1003");
    a().Last = QStringLiteral("Cole");
    a().First = QStringLiteral("Cy");
    a().Balance = QStringLiteral("0");
    ASSERT_TRUE(a().RDB->AddRecord());
    server.setReply("10001\t1003\tLunch\tREF-1\tx\tO'Brien, Pat\tx\t4.00\tx\tx\t2026-12-16\n");
    const QString before = dump(QStringLiteral("Students")) + dump(QStringLiteral("History"));

    DepositReport& w = load();
    ASSERT_EQ(w.rows().size(), 1);
    ui().messages.clear();
    w.Continue1_Action();

    EXPECT_EQ(ui().lastMessage(),
              QStringLiteral("1 online payment was not credited, because the account that its number named on the "
                             "payment's day is gone, or the number passed to another account that day; it is offered "
                             "again at the next import, and can be entered by hand in the deposit window under the "
                             "right account with its payment reference as the reference: # 1003 O'Brien, Pat 4.00, "
                             "reference REF-1 (# 1003 passed from one account to another on 2026-12-16, the payment's "
                             "day; # 1003 is Cole, Cy now). No payment of this report was credited, so nothing was "
                             "posted."));
    EXPECT_EQ(dump(QStringLiteral("Students")) + dump(QStringLiteral("History")), before);
    EXPECT_TRUE(scalar("SELECT PValue FROM Prefs WHERE PNumber = '412'").isEmpty());
}

// Payment services write dates in several forms. Each that is a date reaches the child who held
// the number on that day (1001 was Anna's until the 5th, Dan's from the 8th); a date that cannot be
// read, or a service's empty date, tells no day: the payment goes to the number's holder now and
// the closing message says so. A payment whose number no account has now is credited to no one,
// named, and asked for again: the last import time goes back to where this import began.
TEST_F(OnlineLoadingTest, EveryCommonDateFormReachesTheChildWhoHeldTheNumberThatDay)
{
    VRN& vrn = *a().RDB;
    clock().set(QDateTime(QDate(2026, 12, 5), QTime(9, 0)));
    ASSERT_TRUE(vrn.ChangeAccountID(QStringLiteral("1001"), QStringLiteral("3001")));
    clock().set(QDateTime(QDate(2026, 12, 8), QTime(9, 0)));
    a().ClearVariables();
    a().ID = QStringLiteral("1001");
    a().Last = QStringLiteral("Cole");
    a().First = QStringLiteral("Dan");
    a().Balance = QStringLiteral("0");
    ASSERT_TRUE(vrn.AddRecord());
    clock().set(QDateTime(QDate(2026, 12, 16), QTime(10, 30)));
    struct Case {
        const char* date;
        const char* creditedTo;  // "3001" Anna, "1001" Dan
        const char* unreadable;  // why it went to the holder now, or nothing
    };
    const Case cases[] = {
        {"2026-12-02", "3001", nullptr},
        {"2026-12-02 10:15:00", "3001", nullptr},
        {"2026/12/2", "3001", nullptr},
        {"12/2/2026", "3001", nullptr},
        {"02.12.2026", "3001", nullptr},
        {"09.12.2026", "1001", nullptr},  // the 9th of December, not the 12th of September
        {"2026-12-02T08:00:00", "3001", nullptr},
        {"2026-12-02T12:00:00.250Z", "3001", nullptr},
        {"2026-12-02T12:00:00+01:00", "3001", nullptr},
        {"2026-12-09T12:00:00.5-01:00", "1001", nullptr},
        {"0001-01-01", "1001", "the payment date \"0001-01-01\" is no date"},
        {"2026-02-30", "1001", "the payment date \"2026-02-30\" is no date"},
        {"Dec 2nd", "1001", "the payment date \"Dec 2nd\" is no date"},
        {"", "1001", "the line gives no payment date"},
    };
    QByteArray reply;
    QStringList expected, numberNow, holderNow;
    int n = 0;
    for (const Case& c : cases) {
        const QString reference = QStringLiteral("REF-%1").arg(++n, 2, 10, QLatin1Char('0'));
        reply += QStringLiteral("1%1\t1001\tLunch\t%2\tx\tCole, Eve\tx\t1.00\tx\tx\t%3\n")
                     .arg(n, 4, 10, QLatin1Char('0'))
                     .arg(reference, QLatin1String(c.date))
                     .toUtf8();
        expected << QLatin1String(c.creditedTo) + QLatin1Char(':') + reference;
        if (QLatin1String(c.creditedTo) == QLatin1String("3001"))
            numberNow << QStringLiteral("# 1001 Cole, Eve 1.00, reference ") + reference +
                             QStringLiteral(", now # 3001 Smith, Anna");
        if (c.unreadable)
            holderNow << QStringLiteral("# 1001 Cole, Eve 1.00, reference ") + reference + QStringLiteral(" (") +
                             QLatin1String(c.unreadable) + QStringLiteral("; # 1001 is Cole, Dan now)");
    }
    reply += "19998\t4242\tLunch\tREF-NONE\tx\tNobody, Ned\tx\t3.00\tx\tx\tsoon\n"
             "19999\tF4243\tLunch\tREF-NONE-2\tx\tNobody, Nan\tx\t4.00\tx\tx\t2026-12-03\n";
    server.setReply(reply);
    // The main window's label of the last import, as the program shows it.
    GuiShell gui;
    a().setShell(&gui);
    struct ShellBack {
        RecordingShell& shell;
        ~ShellBack() { app().setShell(&shell); }
    } back{shell()};
    About::instance().QEVBtn->setText(QStringLiteral("QEV Deposits: 16"));

    DepositReport& w = load();
    ASSERT_EQ(w.rows().size(), n + 2) << ui().messages.join("\n---\n").toStdString();
    EXPECT_EQ(w.rows()[0].value(3), QStringLiteral("2026-12-02"));  // as received
    ui().messages.clear();
    w.Continue1_Action();

    ASSERT_TRUE(closed());
    EXPECT_EQ(scalar("SELECT group_concat(HistoryID || ':' || AlaCarte, ' ') FROM (SELECT HistoryID, AlaCarte FROM "
                     "History WHERE AlaCarte LIKE 'REF-%' AND AlaCarte <> 'REF-OLD' ORDER BY AlaCarte) AS h"),
              expected.join(QLatin1Char(' ')));
    EXPECT_EQ(ui().lastMessage(),
              QStringLiteral("The deposit report was posted successfully.\r"
                             "8 online payments were credited to the accounts that held their numbers on the "
                             "payments' days, which have other numbers now: ") +
                  numberNow.join(QStringLiteral("; ")) +
                  QStringLiteral(".\r4 online payments were credited to the accounts that hold their numbers now, because "
                             "the accounts that held the numbers on the payments' days cannot be told: ") +
                  holderNow.join(QStringLiteral("; ")) +
                  QStringLiteral(".\r2 online payments were not credited, because no accounts have their numbers now; "
                                 "they are offered again at the next import, and can be entered by hand in the deposit "
                                 "window under the right accounts with their payment references as the references: "
                                 "# 4242 Nobody, Ned 3.00, reference REF-NONE; # F4243 Nobody, Nan 4.00, reference "
                                 "REF-NONE-2."))
        << ui().messages.join("\n---\n").toStdString();
    // A payment left whose date cannot be read lies somewhere from the day this import began.
    EXPECT_EQ(scalar("SELECT PValue FROM Prefs WHERE PNumber = '412'"), QStringLiteral("2026-11-16 00:00:00"));
    EXPECT_EQ(About::instance().QEVLast->text(), QStringLiteral("2026-11-16 00:00:00"));
    EXPECT_EQ(About::instance().QEVBtn->text(), QStringLiteral("QEV"));
    // The main window counts afresh what waits: the two payments not credited.
    EXPECT_TRUE(waitUntil([] { return About::instance().QEVBtn->text() == QStringLiteral("QEV Deposits: 2"); }))
        << About::instance().QEVBtn->text().toStdString();

    DepositReport& again = load();
    QStringList listed;
    for (const QStringList& row : again.rows())
        listed << row.value(6);
    EXPECT_EQ(listed, (QStringList{"REF-NONE", "REF-NONE-2"}));
    EXPECT_TRUE(server.requests().last().body.contains("StartDate=2026-11-16&"));
}

// A station of an older version renumbers without keeping the record of who held each number
// when. Where that record disagrees with the accounts (it names Bob for 1041, which he left for
// 1641, while Kate was given 1041 beside it), it is not trusted for that number: the holder now is
// credited, and the closing message says why. Where it still agrees (1002, freed by Bob's first
// change), it still reaches the child who held the number on the payment's day.
TEST_F(OnlineLoadingTest, ARecordOfHoldersThatDisagreesWithTheAccountsIsNotTrusted)
{
    VRN& vrn = *a().RDB;
    clock().set(QDateTime(QDate(2026, 12, 4), QTime(9, 0)));
    ASSERT_TRUE(vrn.ChangeAccountID(QStringLiteral("1002"), QStringLiteral("1041")));
    // The older station's Change ID: the number changes, and nothing else.
    exec(QStringLiteral("UPDATE Students SET ID = 1641 WHERE ID = 1041"));
    exec(QStringLiteral("UPDATE Students SET ID = 1041 WHERE ID = 1003"));
    clock().set(QDateTime(QDate(2026, 12, 16), QTime(10, 30)));
    server.setReply("10001\t1041\tLunch\tREF-A\tx\tOBrien, Pat\tx\t4.00\tx\tx\t2026-12-10\n"
                    "10002\t1002\tLunch\tREF-B\tx\tSmall, Sam\tx\t2.00\tx\tx\t2026-12-01\n"
                    "10003\t1003\tLunch\tREF-C\tx\tOBrien, Pat\tx\t1.00\tx\tx\t2026-12-02\n");

    DepositReport& w = load();
    ASSERT_EQ(w.rows().size(), 3);
    w.Continue1_Action();

    ASSERT_TRUE(closed());
    EXPECT_EQ(ui().lastMessage(),
              QStringLiteral(
                  "The deposit report was posted successfully.\r"
                  "1 online payment was credited to the account that held its number on the payment's day, which has "
                  "another number now: # 1002 Small, Sam 2.00, reference REF-B, now # 1641 Small, Bob.\r"
                  "1 online payment was credited to the account that holds its number now, because the account that "
                  "held the number on the payment's day cannot be told: # 1041 OBrien, Pat 4.00, reference REF-A (the "
                  "record of who held # 1041 when does not agree with who holds it now, as after a change of numbers "
                  "at a station of an older version; # 1041 is O'Brien, Kate now).\r"
                  "1 online payment was not credited, because no account has its number now; it is offered again at "
                  "the next import, and can be entered by hand in the deposit window under the right account with its "
                  "payment reference as the reference: # 1003 OBrien, Pat 1.00, reference REF-C."))
        << ui().messages.join("\n---\n").toStdString();
    EXPECT_EQ(balance(1041), QStringLiteral("4"));
    EXPECT_EQ(balance(1641), QStringLiteral("5"));
    EXPECT_EQ(scalar("SELECT group_concat(HistoryID || ':' || AlaCarte, ' ') FROM (SELECT HistoryID, AlaCarte FROM "
                     "History WHERE AlaCarte LIKE 'REF-_' ORDER BY AlaCarte) AS h"),
              QStringLiteral("1041:REF-A 1641:REF-B"));
}

// A reference far longer than any service writes is kept whole: its payment is credited with the
// others on both back ends, and the next import finds it posted.
TEST_F(OnlineLoadingTest, AReferenceOfAnyLengthIsCreditedWithTheOthers)
{
    const QString reference = QStringLiteral("REF-") + incompressibleText(10000);
    server.setReply(("10001\t1001\tLunch\t" + reference + "\tx\tSmith, Ann\tx\t25.00\tx\tx\t2026-12-01\n"
                     "10002\t1003\tLunch\tREF-2\tx\tOBrien, Pat\tx\t2.00\tx\tx\t2026-12-02\n")
                        .toUtf8());

    DepositReport& w = load();
    ASSERT_EQ(w.rows().size(), 2);
    w.Continue1_Action();

    ASSERT_TRUE(closed());
    EXPECT_EQ(ui().lastMessage(), QStringLiteral("The deposit report was posted successfully."))
        << ui().messages.join("\n---\n").left(2000).toStdString();
    EXPECT_EQ(balance(1001), QStringLiteral("30.5"));
    EXPECT_EQ(balance(1003), QStringLiteral("2"));
    EXPECT_EQ(scalar("SELECT AlaCarte FROM History WHERE HistoryID = 1001"), reference);

    DepositReport& again = load();
    EXPECT_EQ(again.rows().size(), 0);
    EXPECT_EQ(ui().lastMessage(), QStringLiteral("There are no new QEV deposits to process at this time."));
}

// A listed deposit that Change ID moved to its account's new number is still the deposit picked
// and goes, so that the next report does not credit it; one deleted at another station meanwhile
// is not shown as deleted: the user is told, and the report lists the deposits as stored.
TEST_F(DepositReportWindowTest, ADeleteThatDeletesNothingSaysWhyAndShowsTheListAsStored)
{
    struct Case {
        const char* what;
        QStringList elsewhere;  // what the other station does meanwhile
        QString told;           // nothing: the deposit was deleted
        QStringList listed;     // the list's accounts afterwards
    };
    const Case cases[] = {
        {"renumbered",
         {"UPDATE Students SET ID = 1101 WHERE ID = 1001", "UPDATE Meal SET MealID = '1101' WHERE MealID = '1001'"},
         {},
         {"1003"}},
        {"deleted",
         {"DELETE FROM Meal WHERE MealID = '1001'"},
         "The deposit of 25.00 for 1001 Name 1001 was not deleted: it is no longer pending; it was deleted or posted "
         "meanwhile.\rThe list now shows the pending deposits as stored.",
         {"1002", "1003"}},
    };
    for (const Case& c : cases) {
        exec(QStringLiteral("DELETE FROM Meal"));
        exec(QStringLiteral("UPDATE Students SET ID = 1001 WHERE ID = 1101"));
        const qint64 picked = pend(QStringLiteral("1001"), QStringLiteral("25.00"));
        pend(QStringLiteral("1003"), QStringLiteral("5"));
        WindowDirectory windows;
        ASSERT_TRUE(MenuCommands::run(QStringLiteral("ReportsDepositReport"), windows));
        DepositReport& w = DepositReport::instance();
        w.show();
        ASSERT_EQ(w.Dtable->ListCount(), 2) << c.what;
        const int row = w.Dtable->Cell(0, 0) == "1001" ? 0 : 1;
        ASSERT_EQ(w.Dtable->Cell(row, 0), "1001");

        std::unique_ptr<db::Connection> other = otherStation();
        ASSERT_TRUE(other);
        // A deposit of its own, which the list shows once it is read again.
        ASSERT_TRUE(other->execute(QStringLiteral("INSERT INTO Meal (MealType, MealID, MealAmt, MealName, MealDate) "
                                                  "VALUES ('D2', '1002', '7.00', 'Small, Bob', '2026-12-16 09:05:00')")));
        for (const QString& sql : c.elsewhere)
            ASSERT_TRUE(other->execute(sql)) << c.what << ": " << other->errorMessage().toStdString();
        const qsizetype told = ui().messages.size();
        ui().shift = true;
        ui().answers.push_back(QStringLiteral("Delete Entry"));
        offscreen::doubleClickRow(w.Dtable, row);
        ui().shift = false;

        if (c.told.isEmpty()) {
            EXPECT_EQ(ui().messages.size(), told) << c.what;
            EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM Meal WHERE rowid = ?"), {picked}), "0") << c.what;
        } else {
            EXPECT_EQ(ui().lastMessage(), c.told) << c.what;
        }
        QStringList listed;
        for (int r = 0; r < w.Dtable->ListCount(); ++r)
            listed << w.Dtable->Cell(r, 0);
        listed.sort();
        EXPECT_EQ(listed, c.listed) << c.what;
        w.close();
        EXPECT_TRUE(closed()) << c.what;
    }
}

// Between the listing and Continue another station renumbers, deletes or voids: a deposit whose
// account was given another number is still that child's and is credited under the number it has
// now, and each deposit left out is told as what became of it.
TEST_F(DepositReportWindowTest, ContinueCreditsARenumberedDepositAndSaysWhatBecameOfTheRest)
{
    const auto changeID = &AppFixture::changeIDStatements;
    const QString posted = QStringLiteral("The deposit report was posted successfully.");
    struct Case {
        const char* what;
        QStringList elsewhere;
        bool numberGivenAgain;  // a new child gets 1001 afterwards
        QVector<std::pair<qint64, QString>> balances;
        QString told;
    };
    const Case cases[] = {
        {"renumbered", changeID(1001, 1101), false, {{1101, "25.5"}, {1003, "5"}},
         posted + "\r1 deposit's account was given another number after the list was loaded; it was credited under "
                  "its number now: # 1001 Smith, Anna 20.00, now # 1101."},
        {"renumbered, its number given again", changeID(1001, 1101), true, {{1101, "25.5"}, {1001, "0"}, {1003, "5"}},
         posted + "\r1 deposit's account was given another number after the list was loaded; it was credited under "
                  "its number now: # 1001 Smith, Anna 20.00, now # 1101."},
        {"deleted", {"DELETE FROM Meal WHERE MealID = '1001'", "DELETE FROM Students WHERE ID = 1001"}, false,
         {{1003, "5"}},
         posted + "\r1 deposit was not credited: its account was deleted after the list was loaded, and its pending "
                  "entries with it: # 1001 Smith, Anna 20.00.\r0 deposits are still pending."},
        {"deleted from the list", {"DELETE FROM Meal WHERE MealID = '1001'"}, false, {{1001, "5.5"}, {1003, "5"}},
         posted + "\r1 deposit was not credited: it was taken off the pending deposits after the list was loaded "
                  "(deleted or cleared, or its account deleted): # 1001 Smith, Anna 20.00.\r0 deposits are still "
                  "pending."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const char* table : {"Meal", "History", "Summaries"})
            exec(QStringLiteral("DELETE FROM ") + table);
        exec(QStringLiteral("DELETE FROM Students WHERE ID IN (1001, 1101)"));
        addStudent(1001, QStringLiteral("Smith"), QStringLiteral("Anna"), QStringLiteral("5.5"));
        exec(QStringLiteral("UPDATE Students SET Balance = 0 WHERE ID = 1003"));
        a().RDB->AddMealRecord(QStringLiteral("D"), QStringLiteral("20.00"), QStringLiteral("1001"),
                               QStringLiteral("Smith, Anna"), 0, QStringLiteral("2026-12-15 09:00:00"), 1, QString());
        a().RDB->AddMealRecord(QStringLiteral("D"), QStringLiteral("5.00"), QStringLiteral("1003"),
                               QStringLiteral("O'Brien, Kate"), 0, QStringLiteral("2026-12-15 09:01:00"), 2, QString());
        WindowDirectory windows;
        ASSERT_TRUE(MenuCommands::run(QStringLiteral("ReportsDepositReport"), windows));
        DepositReport& w = DepositReport::instance();
        ASSERT_EQ(w.Dtable->ListCount(), 2);

        std::unique_ptr<db::Connection> other = otherStation();
        ASSERT_TRUE(other);
        for (const QString& sql : c.elsewhere)
            ASSERT_TRUE(other->execute(sql)) << sql.toStdString() << ": " << other->errorMessage().toStdString();
        other.reset();
        if (c.numberGivenAgain)
            addStudent(1001, QStringLiteral("Roe"), QStringLiteral("Cy"), QStringLiteral("0"));
        ui().messages.clear();
        w.CalendarDate1->SetDate(QStringLiteral("2026-12-16"));
        w.Continue1->click();

        EXPECT_TRUE(closed());
        EXPECT_EQ(ui().messages, QStringList{c.told});
        for (const auto& [id, money] : c.balances)
            EXPECT_EQ(balance(id), money) << id;
        // Every credit has its history row under the number its child has now; none under 1001.
        EXPECT_EQ(scalar("SELECT count(*) FROM History WHERE HistoryID = 1001"), "0");
        EXPECT_EQ(scalar("SELECT count(*) FROM History WHERE HistoryID = 1101"),
                  c.balances.front().first == 1101 ? "1" : "0");
        EXPECT_EQ(scalar("SELECT count(*) FROM Meal"), "0");
        // The printed report lists the deposit under the number it was credited to.
        const QString report = lines(a().ExternalsLocation + QStringLiteral("Deposit/") + filesIn("Deposit").last())
                                   .join('\n');
        EXPECT_EQ(report.contains(QLatin1String("1101")), c.balances.front().first == 1101) << report.toStdString();
        QFile::remove(a().ExternalsLocation + QStringLiteral("Deposit/") + filesIn("Deposit").last());
    }
}
