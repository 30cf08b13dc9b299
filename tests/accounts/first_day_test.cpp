// A school's first day: the office types the accounts in, the lunchroom calls them up and the
// meal report charges them.
#include "data_window_fixture.h"

#include "reports/meal_report_window.h"
#include "main_window/launcher.h"
#include "main_window/launcher_windows_gui.h"
#include "till/lunch_window.h"
#include "ui/calendar_date_widget.h"

#include <QDir>
#include <QKeyEvent>

namespace {

using FirstDay = DataWindowFixture;

// Takes digits only, since the key code is counted from '0': '7' becomes Qt::Key_0 + 7. sendEvent
// delivers directly, so the field has handled one key before the next is built.
void scan(Lunch& w, const QString& text)
{
    for (QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_0 + (c.unicode() - '0'), Qt::NoModifier, QString(c));
        QApplication::sendEvent(w.EnterID, &press);
    }
    QKeyEvent ret(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QApplication::sendEvent(w.EnterID, &ret);
}

TEST_F(FirstDay, AccountsTypedInAreCalledUpAndChargedByTheMealReport)
{
    clock().set(QDateTime(QDate(2026, 8, 24), QTime(7, 30)));
    a().SetExternals();
    // Ten rates, 101 to 110: the first is "0", the fourth "2.50", the rest "1.00". The balances at
    // the end rest on them: status p1 costs 2.50 and F nothing.
    for (int i = 0; i <= 9; ++i)
        rdb().PerfAdd(QString::number(101 + i), i == 3 ? "2.50" : i == 0 ? "0" : "1.00");

    Data& w = open();
    w.CommonData->setChecked(true);
    type(w, "101", "O'Brien", "Kate", "Smith", "p1");
    w.SaveNew->click();
    type(w, "102", "Adams", "Sam");
    w.Status->setText("F");
    w.SaveNew->click();
    ASSERT_TRUE(ui().messages.isEmpty()) << ui().lastMessage().toStdString();
    // Adams comes first although it was saved second: the rows stand by last name, not by number
    // or order of entry.
    EXPECT_EQ(rows(w), (QStringList{"102 Adams Sam", "101 O'Brien Kate"}));
    w.close();
    settle();

    // Lunch: both children are called up at the till.
    clock().set(QDateTime(QDate(2026, 8, 24), QTime(11, 30)));
    WindowDirectory windows;
    ASSERT_TRUE(Launcher::press("LunchBtn", windows));
    Lunch& till = Lunch::instance();
    till.activateWindow();
    settle();
    scan(till, "101");
    EXPECT_EQ(till.ID->text(), "101");
    scan(till, "102");
    till.close();
    settle();
    // Stops here when a scan left no meal row, because the balances below would then fail for a
    // reason that lies at the till.
    ASSERT_EQ(count("SELECT COUNT(*) FROM Meal WHERE MealType = 'L'"), 2);

    // The meal report posts the day.
    a().Which = "Lunch Report";
    MealReport& report = MealReport::instance();
    report.show();
    settle();
    report.AutoDeposit->setChecked(false);
    report.CalendarDate1->SetDate("2026-08-24");
    report.ContinueMealReport->click();
    settle();
    EXPECT_TRUE(ui().shown("The Meal Report was posted successfully.")) << ui().messages.join(" / ").toStdString();
    // Kate starts without a balance and owes one p1 lunch: 0 - 2.50 = -2.5. NumericValue compares
    // the amounts, so the form of the stored text does not matter.
    EXPECT_EQ(NumericValue(students(101, "Balance")), -2.5);
    EXPECT_EQ(students(101, "Lunches"), "1");
    EXPECT_EQ(NumericValue(students(102, "Balance")), 0);
    EXPECT_EQ(students(102, "Lunches"), "1");
    EXPECT_EQ(students(101, "Last"), "O'Brien");
    EXPECT_EQ(count("SELECT COUNT(*) FROM History WHERE Trans = 'L'"), 2);
}

}  // namespace
