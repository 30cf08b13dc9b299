#include "app/app.h"
#include "till/clear_meals.h"
#include "till/clear_meals_window.h"
#include "main_window/launcher_windows_gui.h"
#include "till/make_change.h"
#include "till/track_counts.h"
#include "window_fixture.h"

#include <QScreen>

TEST(MakeChangeTable, PressResults)
{
    struct Case {
        QString tendered;
        bool give;
        bool enough;
        QString dep, third;
    };
    const Case cases[] = {
        {"5", true, true, "3.50", "CHANGE: 1.50"},
        {"5", false, true, "5.00", "NO CHANGE GIVEN ! ! !"},
        {"3.50", true, true, "3.50", "CHANGE: .00"},
        {"3", true, false, "3.00", ""},
        {"0.5", false, false, ".50", ""},
        {" 9999999.99 ", false, true, "9999999.99", "NO CHANGE GIVEN ! ! !"},
    };
    for (const Case& c : cases) {
        const MakeChange::Result r = MakeChange::press("3.50", c.tendered, c.give);
        EXPECT_TRUE(r.refusal.isEmpty()) << c.tendered.toStdString();
        EXPECT_EQ(r.enough, c.enough) << c.tendered.toStdString();
        EXPECT_EQ(r.dep, c.dep) << c.tendered.toStdString();
        if (c.enough)
            EXPECT_EQ(r.warning, "Money Tendered: " + App::SDollars(c.tendered) + "\rTransaction Amount: 3.50\r" + c.third);
        else
            EXPECT_EQ(r.warning, "All money was deposited.\rPress CLEAR to start over.");
    }
}

// The cash typed is an amount of money or nothing is taken from it: no deposit, no message of
// change, and the cashier types it again.
TEST(MakeChangeTable, CashThatIsNoAmountIsRefused)
{
    for (const char* tendered : {"", "  ", "99999999999", "10000000", "5,50", "5.555", "-5", "1e3", "5$", "abc"}) {
        for (bool give : {true, false}) {
            const MakeChange::Result r = MakeChange::press("3.50", QLatin1String(tendered), give);
            EXPECT_FALSE(r.enough) << tendered;
            EXPECT_TRUE(r.dep.isEmpty()) << tendered;
            EXPECT_TRUE(r.warning.isEmpty()) << tendered;
            EXPECT_TRUE(r.refusal.startsWith(QStringLiteral("The amount \"") + QLatin1String(tendered) + "\""))
                << tendered << ": " << r.refusal.toStdString();
        }
    }
}

TEST_F(LunchWindowFixture, MakeChangeRefusesCashThatIsNoAmountAndWritesNoDeposit)
{
    Lunch& w = openWindow();
    scan(w, "12");
    w.MakeChange->click();
    ASSERT_TRUE(WndMakeChange::exists());
    WndMakeChange& m = WndMakeChange::instance();
    m.Tendered->setText("99999999999");
    m.KeepAll->click();
    QApplication::processEvents();
    // Told in the till's label; the window stays with the typed text selected for typing again.
    ASSERT_EQ(w.notices().size(), 1);
    EXPECT_TRUE(w.notices()[0].startsWith("The amount \"99999999999\" is larger than 9,999,999.99"))
        << w.notices()[0].toStdString();
    EXPECT_TRUE(ui().messages.isEmpty());
    EXPECT_TRUE(w.Dep->text().isEmpty());
    ASSERT_TRUE(WndMakeChange::exists());
    EXPECT_EQ(m.Tendered->selectedText(), "99999999999");

    m.Tendered->setText("20");
    m.KeepAll->click();
    QApplication::processEvents();
    EXPECT_EQ(w.Dep->text(), "20.00");
    EXPECT_FALSE(WndMakeChange::exists());
    w.Save->click();
    EXPECT_EQ(scalar("SELECT group_concat(MealAmt) FROM Meal WHERE MealType = 'D'"), "20.00");
}

TEST_F(LunchWindowFixture, MakeChangeWritesIntoTheTillThatFilledItOnly)
{
    Lunch& w = openWindow();
    scan(w, "12");
    w.MakeChange->click();
    ASSERT_TRUE(WndMakeChange::exists());
    WndMakeChange& m = WndMakeChange::instance();
    EXPECT_EQ(m.name->text(), "Doe, Jo  #12");
    EXPECT_EQ(m.Charges->text(), "2.50");
    m.Tendered->setText("5");
    m.GiveChange->click();
    QApplication::processEvents();
    EXPECT_EQ(w.Dep->text(), "2.50");
    EXPECT_EQ(w.Warning->text(), "Money Tendered: 5.00\nTransaction Amount: 2.50\nCHANGE: 2.50");
    EXPECT_FALSE(WndMakeChange::exists());

    // Filled for account 12, pressed after the till moved on to account 5: refused.
    w.MakeChange->click();
    WndMakeChange& again = WndMakeChange::instance();
    scan(w, "5");
    again.Tendered->setText("10");
    again.KeepAll->click();
    // Said in the till's warning label, not in a box that would take the next scan.
    EXPECT_TRUE(w.notices().contains(WndMakeChange::AccountChanged));
    EXPECT_TRUE(ui().messages.isEmpty());
    EXPECT_TRUE(w.Dep->text().isEmpty());

    // The window closes with the till; no till, no empty till made by a press.
    w.MakeChange->click();
    ASSERT_TRUE(WndMakeChange::exists());
    w.close();
    QApplication::processEvents();
    EXPECT_FALSE(WndMakeChange::exists());
    EXPECT_FALSE(Lunch::exists());
}

TEST_F(LunchWindowFixture, MakeChangeWithNoAccountOnlyBeeps)
{
    Lunch& w = openWindow();
    w.MakeChange->click();
    EXPECT_EQ(ui().beeps, 1);
    EXPECT_FALSE(WndMakeChange::exists());
}

class ClearMealsTest : public TillFixture {
protected:
    void addPending(const QString& kind, int n)
    {
        for (int i = 0; i < n; ++i)
            exec("INSERT INTO Meal (MealType, MealAmt, MealID, MealName, MealTrans, MealDate, TransNumber, AlaCarte) "
                 "VALUES (?, 'Meal', '12', 'Doe, Jo', 1, '2026-12-16 11:00:00', ?, '')",
                 {kind, i + 1});
    }
    QStringList kinds()
    {
        QStringList out;
        auto rows = rdb().RBData->select("SELECT MealType FROM Meal ORDER BY MealType");
        for (rows->moveFirst(); !rows->eof(); rows->moveNext())
            out << rows->text(0);
        return out;
    }
};

TEST_F(ClearMealsTest, MasterAsksNamingKindAndCountThenClears)
{
    addPending("L", 2);
    addPending("L2", 1);
    addPending("D", 1);
    ui().answers.push_back("Cancel");
    EXPECT_FALSE(ClearMealsLogic::clear("Clear Lunch").deleted);
    EXPECT_EQ(kinds().size(), 4);
    ASSERT_EQ(ui().questions.size(), 1);
    EXPECT_EQ(ui().questions[0].message, "You are about to clear 3 pending lunch entries.");
    ui().answers.push_back("Clear");
    const auto out = ClearMealsLogic::clear("Clear Lunch");
    EXPECT_EQ(out.message, "Lunch File Cleared!!");
    EXPECT_EQ(kinds(), QStringList({"D"}));
    EXPECT_EQ(a().L, 0);
    EXPECT_EQ(a().D, 1);
    EXPECT_EQ(ui().beeps, 1);
    // Row 0 asks nothing and deletes nothing.
    EXPECT_FALSE(ClearMealsLogic::clear("Choose a file type to clear").deleted);
    EXPECT_EQ(ui().questions.size(), 2);
}

TEST_F(ClearMealsTest, SecondaryStationClearsOnlyItsOwnEntriesEvenForAll)
{
    addPending("L", 1);
    addPending("S2", 2);
    addPending("D2", 1);
    addPending("B3", 1);
    a().ActLike = 2;
    ui().answers.push_back("Clear");
    const auto out = ClearMealsLogic::clear("Clear All Meals And Deposits");
    EXPECT_TRUE(out.deleted);
    EXPECT_EQ(ui().questions[0].message,
              "You are about to clear 3 pending entries of this station (meals and deposits).");
    EXPECT_EQ(kinds(), QStringList({"B3", "L"}));
    EXPECT_EQ(ui().beeps, 2);
}

// A till stores an entry while the question is open: the clear deletes the entries it counted and
// named, and the new one stays for its report.
TEST_F(ClearMealsTest, AnEntryStoredWhileTheQuestionIsOpenStays)
{
    addPending("L", 2);
    addPending("D", 1);
    WindowDirectory().show(QStringLiteral("ClearMeals"));  // as Utilities > Clear Meal Table opens it
    ASSERT_TRUE(ClearMeals::exists());
    ClearMeals& w = ClearMeals::instance();
    auto other = otherStation();
    struct Case {
        const char* choice;
        const char* storedMeanwhile;  // its kind
        const char* question;
        QStringList left;             // kind and name of each row afterwards
    };
    const Case cases[] = {
        {"Clear Lunch", "L", "You are about to clear 2 pending lunch entries.", {"D Doe, Jo", "L Late, Lu"}},
        {"Clear All Meals And Deposits", "D", "You are about to clear 2 pending entries of every kind (meals and deposits).",
         {"D Late, Lu"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.choice);
        ui().whileAsking = [&](const platform::Question&) {
            ASSERT_TRUE(other->execute(QStringLiteral("INSERT INTO Meal (MealType, MealAmt, MealID, MealName, MealTrans, "
                                                      "MealDate, TransNumber, AlaCarte) VALUES (?, 'Meal', '12', "
                                                      "'Late, Lu', 1, '2026-12-16 11:30:00', 9, '')"),
                                       {QString::fromLatin1(c.storedMeanwhile)}));
        };
        ui().answers = {QStringLiteral("Clear")};
        w.PopupMenu1->setCurrentIndex(w.PopupMenu1->findText(QLatin1String(c.choice)));
        w.PushButton1->click();
        ui().whileAsking = nullptr;
        EXPECT_EQ(ui().questions.last().message, QLatin1String(c.question));
        QStringList left;
        auto rows = rdb().RBData->select("SELECT MealType, MealName FROM Meal ORDER BY MealType, MealName");
        for (rows->moveFirst(); !rows->eof(); rows->moveNext())
            left << rows->text(0) + ' ' + rows->text(1);
        EXPECT_EQ(left, c.left);
    }
    offscreen::deleteWorkingWindows();
}

TEST_F(TillFixture, TrackCountsSkipTrackZeroMissingAccountsAndTracksAboveSix)
{
    exec("UPDATE Students SET Track = '2' WHERE ID = 12");
    exec("UPDATE Students SET Track = '0' WHERE ID = 5");
    exec("UPDATE Students SET Track = '7' WHERE ID = 123");
    exec("UPDATE Students SET Track = '6' WHERE ID = 127");
    a().Tracks[2] = "Blue";
    VectorTillEntryList list;
    list.rows = {{"12", "Doe, Jo", "Meal"}, {"12", "Doe, Jo", "Meal"}, {"12", "Doe, Jo", "2.50"},
                 {"5", "Five, Fay", "Meal"}, {"999", "Gone", "Meal"},  {"123", "Tres, Ty", "Milk"},
                 {"127", "Siete, Sy", "milk"}};
    QStringList tracks(list.rowCount());
    const TrackCounts c = TrackCounting::count(list, [&](int row, const QString& t) { tracks[row] = t; });
    EXPECT_EQ(tracks, QStringList({"2", "2", "2", "0", "0", "7", "6"}));
    EXPECT_EQ(c.names.value(1), "Blue");
    EXPECT_EQ(c.meals, QStringList({"", "2", "", "", "", "", "2"}));
    EXPECT_EQ(c.ala, QStringList({"", "1", "", "", "", "", "1"}));
    EXPECT_EQ(c.milks, QStringList({"", "", "", "", "", "1", "1"}));
}

TEST_F(LunchWindowFixture, TrackDataWindowCountsTheEntryListAndWritesTracks)
{
    exec("UPDATE Students SET Track = '3' WHERE ID = 12");
    Lunch& w = openWindow();
    scan(w, "12");
    w.BtnShowTrackData->click();  // the account on screen is not written first
    ASSERT_TRUE(TrackData::exists());
    EXPECT_EQ(TrackData::instance().Meals[6]->text(), "0");
    TrackData::instance().close();
    QApplication::processEvents();
    w.BevelButton2->click();  // Tracks Info writes it first
    EXPECT_EQ(TrackData::instance().Meals[2]->text(), "1");
    EXPECT_EQ(w.BufferList->Cell(0, 7), "3");
}

// A deposit made through Make Change shows at once in the balance the till shows; the deposit is
// written with the visit, and the balance shown is the one it will be.
TEST_F(LunchWindowFixture, MakeChangeShowsTheBalanceWithItsDeposit)
{
    struct Case {
        QPushButton* WndMakeChange::*button;
        const char* cash;
        const char* balance;
    };
    const Case cases[] = {
        {&WndMakeChange::KeepAll, "20", "Account Balance = 67.50"},
        {&WndMakeChange::GiveChange, "20", "Account Balance = 50.00"},
        {&WndMakeChange::Accept, "1", "Account Balance = 48.50"},
    };
    Lunch& w = openWindow();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cash);
        scan(w, "12");
        w.ShowBalance->click();
        EXPECT_EQ(w.efBal->text(), "Account Balance = 47.50");
        w.MakeChange->click();
        ASSERT_TRUE(WndMakeChange::exists());
        WndMakeChange& m = WndMakeChange::instance();
        m.Tendered->setText(c.cash);
        (m.*c.button)->click();
        QApplication::processEvents();
        EXPECT_EQ(w.efBal->text(), c.balance);
        w.Clear->click();
        exec("DELETE FROM Meal");
        ui().messages.clear();
    }
}

// Cash of 0 is no deposit: refused like any amount that is no money to take, never told as
// "All money was deposited".
TEST_F(LunchWindowFixture, MakeChangeRefusesNoCash)
{
    Lunch& w = openWindow();
    scan(w, "12");
    w.MakeChange->click();
    ASSERT_TRUE(WndMakeChange::exists());
    WndMakeChange& m = WndMakeChange::instance();
    for (const char* cash : {"0", "0.00", ".0"}) {
        SCOPED_TRACE(cash);
        m.Tendered->setText(cash);
        m.KeepAll->click();
        QApplication::processEvents();
        EXPECT_TRUE(ui().messages.isEmpty()) << ui().lastMessage().toStdString();
        EXPECT_FALSE(w.Warning->text().contains("All money was deposited")) << w.Warning->text().toStdString();
        // Said in the till's label (each press says its own), the cash selected for typing again.
        EXPECT_EQ(w.notices(), QStringList{MakeChange::NoCash});
        EXPECT_EQ(m.Tendered->selectedText(), QString::fromLatin1(cash));
        EXPECT_TRUE(w.Dep->text().isEmpty());
        ASSERT_TRUE(WndMakeChange::exists());
        EXPECT_TRUE(m.isVisible());
    }
    w.Save->click();
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM Meal WHERE MealType = 'D'"), "0");
}

// Tracks Info and Show Track Data open the counts beside the till and leave the keyboard in the
// till's entry field: the scan that follows is the till's.
TEST_F(LunchWindowFixture, TrackDataLeavesTheNextScanToTheTill)
{
    Lunch& w = openWindow();
    // Narrow enough that the counts fit beside it on the test screen.
    w.setGeometry(QRect(QPoint(0, 0), QSize(280, 560)));
    w.activateWindow();
    w.EnterID->setFocus();
    QApplication::processEvents();
    for (QPushButton* button : {w.BevelButton2, w.BtnShowTrackData}) {
        SCOPED_TRACE(button->objectName().toStdString());
        button->click();
        QApplication::processEvents();
        ASSERT_TRUE(TrackData::exists());
        TrackData& t = TrackData::instance();
        EXPECT_NE(t.pos(), t.screen()->availableGeometry().topLeft());
        EXPECT_FALSE(t.frameGeometry().intersects(w.frameGeometry()))
            << t.frameGeometry().x() << "," << t.frameGeometry().y() << " till " << w.frameGeometry().x() << ","
            << w.frameGeometry().width();
        ASSERT_EQ(QApplication::focusWidget(), w.EnterID);
        const QString id = button == w.BevelButton2 ? QStringLiteral("5") : QStringLiteral("12");
        // Keyed to whatever has the keyboard, as a scanner does.
        keys::clicks(QApplication::focusWidget(), id);
        keys::click(QApplication::focusWidget(), Qt::Key_Return, QStringLiteral("\r"));
        EXPECT_EQ(w.ID->text(), id);
        t.close();
        QApplication::processEvents();
    }
}
