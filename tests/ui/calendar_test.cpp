// The calendar window and the two date fields.
#include "support/app_fixture.h"
#include "ui/calendar_date_widget.h"
#include "ui/calendar_selector_widget.h"
#include "ui/cw_window.h"

#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace {

class CalendarTest : public AppFixture {
protected:
    // Acts on the calendar window once the button's handler shows it.
    void onCalendar(std::function<void(CW&)> act)
    {
        QTimer::singleShot(0, [act] {
            CW* w = CW::current();
            ASSERT_NE(w, nullptr);
            act(*w);
        });
    }
};

TEST_F(CalendarTest, CalendarWindowReturnsTheDayClickedWithoutZeros)
{
    {
        CW w;
        onCalendar([](CW& c) { emit c.CC->clicked(QDate(2024, 3, 5)); });
        EXPECT_EQ(w.AssignDate(), QStringLiteral("2024-3-5"));
    }
    {
        CW w;
        onCalendar([](CW& c) { emit c.CC->activated(QDate(2024, 12, 25)); });
        EXPECT_EQ(w.AssignDate(), QStringLiteral("2024-12-25"));
    }
    {
        CW w;
        onCalendar([](CW& c) { c.reject(); });
        EXPECT_EQ(w.AssignDate(), QString());
    }
    EXPECT_EQ(CW::current(), nullptr);
}

TEST_F(CalendarTest, CalendarDateStartsTodayAndTakesPicks)
{
    CalendarDate field;
    EXPECT_EQ(field.GetDate(), QStringLiteral("2026-12-16"));
    field.SetDate(QStringLiteral("2024-3-5"));
    EXPECT_EQ(field.GetDate(), QStringLiteral("2024-03-05"));
    field.SetDate(QStringLiteral("2024-03-05"));
    EXPECT_EQ(field.GetDate(), QStringLiteral("2024-03-05"));
    field.SetDate(QStringLiteral("2024-12-25"));
    EXPECT_EQ(field.GetDate(), QStringLiteral("2024-12-25"));
    // Text that is no date leaves the field's date.
    field.SetDate(QStringLiteral("soon"));
    EXPECT_EQ(field.GetDate(), QStringLiteral("2024-12-25"));

    // A pick of the 15th of February made while the field shows the 31st of January, in a
    // window whose title says what it is for.
    field.SetDate(QStringLiteral("2024-01-31"));
    QString title;
    onCalendar([&title](CW& c) {
        title = c.windowTitle();
        emit c.CC->clicked(QDate(2024, 2, 15));
    });
    field.BevelButton1->click();
    EXPECT_EQ(title, QStringLiteral("Choose a Date"));
    EXPECT_EQ(field.GetDate(), QStringLiteral("2024-02-15"));
    EXPECT_EQ(field.MyDate, QStringLiteral("2024-2-15"));

    // Closed without a day: the date stays.
    onCalendar([](CW& c) { c.reject(); });
    field.BevelButton1->click();
    EXPECT_EQ(field.GetDate(), QStringLiteral("2024-02-15"));
    EXPECT_EQ(field.MyDate, QString());
}

TEST_F(CalendarTest, CalendarSelectorIsFreeText)
{
    CalendarSelector sel;
    EXPECT_EQ(sel.Title->text(), QStringLiteral("Date"));
    EXPECT_EQ(sel.NewDate->placeholderText(), QStringLiteral("yyyy-mm-dd"));
    EXPECT_EQ(sel.GetDate(), QString());
    sel.SetDate(QStringLiteral("2010-05-03"));
    EXPECT_EQ(sel.GetDate(), QStringLiteral("2010-05-03"));
    sel.NewDate->setText(QStringLiteral("12/01/2009"));
    EXPECT_EQ(sel.GetDate(), QStringLiteral("12/01/2009"));
    sel.BevelButton2->click();
    EXPECT_EQ(sel.GetDate(), QString());

    onCalendar([](CW& c) { emit c.CC->clicked(QDate(2024, 3, 5)); });
    sel.BevelButton1->click();
    EXPECT_EQ(sel.GetDate(), QStringLiteral("2024-03-05"));
    onCalendar([](CW& c) { emit c.CC->activated(QDate(2024, 12, 25)); });
    sel.BevelButton1->click();
    EXPECT_EQ(sel.GetDate(), QStringLiteral("2024-12-25"));
    // Closed without a day: the field is emptied.
    onCalendar([](CW& c) { c.reject(); });
    sel.BevelButton1->click();
    EXPECT_EQ(sel.GetDate(), QString());
}

}  // namespace
