// The till opened from the main window's launcher on a data file without any entries yet.
#include "main_window/about_window.h"
#include "window_fixture.h"

#include <QPushButton>

namespace {

using TillOpeningTest = LunchWindowFixture;

TEST_F(TillOpeningTest, OpeningOnANewDataFileShowsNoSortingNotice)
{
    clock().set(QDateTime(QDate(2026, 12, 16), QTime(11, 30)));
    About& about = About::instance();
    about.LunchBtn->click();
    offscreen::settle();
    ASSERT_TRUE(Lunch::exists());
    Lunch& w = Lunch::instance();
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.BufferList->ListCount(), 0);
    EXPECT_TRUE(ui().messages.isEmpty()) << ui().messages.join(QLatin1Char('\n')).toStdString();
    w.close();
    offscreen::settle();
    delete &about;
}

}  // namespace
