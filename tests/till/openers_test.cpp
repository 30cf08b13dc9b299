// The till opened the way the cashier opens it, by a launcher button of the main window or an
// item of the Data Entry menu, at start-up and after a service of another meal: each opener's
// till counts, prices, blocks and stores the meal it names.
#include "main_window/about_window.h"
#include "main_window/menu_bar_gui.h"
#include "window_fixture.h"

#include <QAction>

namespace {

struct Opener {
    const char* name;  // launcher button or Data Entry menu item
    bool menu;
    const char* letter;
    const char* title;
    QTime at;           // a time of the meal's own hours
    const char* price;  // Make Change's charges for one meal of the P1 account
    const char* extra;  // Students.Extra of the account after one meal, at start-up
};

const Opener Openers[] = {
    {"BreakfastBtn", false, "B", "Breakfast Transactions", QTime(8, 0), "1.25", "16:1::"},
    {"LunchBtn", false, "L", "Lunch Transactions", QTime(11, 30), "2.50", "16::1:"},
    {"SnackBtn", false, "S", "Snack Transactions", QTime(14, 0), ".80", "16:::1"},
    {"DataEntryBreakfast", true, "B", "Breakfast Transactions", QTime(8, 0), "1.25", "16:1::"},
    {"DataEntryLunch", true, "L", "Lunch Transactions", QTime(11, 30), "2.50", "16::1:"},
    {"DataEntrySnack", true, "S", "Snack Transactions", QTime(14, 0), ".80", "16:::1"},
};

// One opener, at start-up or after a service of another meal kind.
struct Case {
    Opener opener;
    bool afterAnotherService;
};

std::ostream& operator<<(std::ostream& os, const Case& c)
{
    return os << c.opener.name << (c.afterAnotherService ? " after another service" : " at start-up");
}

std::vector<Case> cases()
{
    std::vector<Case> out;
    for (const Opener& o : Openers)
        for (bool after : {false, true})
            out.push_back({o, after});
    return out;
}

class TillOpeners : public LunchWindowFixture, public ::testing::WithParamInterface<Case> {
protected:
    void SetUp() override
    {
        LunchWindowFixture::SetUp();
        setPref(104, "2.50");  // P1 lunch
        setPref(114, "1.25");  // P1 breakfast
        setPref(134, "0.80");  // P1 snack
        addStudent(88, "Block", "Bo", {{"Status", "P1"}, {"Balance", "10"}, {"Block_Activity", "1*0*0*0"}});
        a().master = true;
        About::instance().show();
    }
    void TearDown() override
    {
        LunchWindowFixture::TearDown();
        if (About::exists())
            delete &About::instance();
    }

    // Opens the till as the cashier does: the button on the main window, or the menu item.
    void open(const Opener& o)
    {
        clock().set(QDateTime(QDate(2026, 12, 16), o.at));
        if (o.menu) {
            Menu::instance().MenuOn();
            QAction* item = Menu::instance().entry(QLatin1String(o.name));
            ASSERT_TRUE(item && item->isEnabled()) << o.name;
            item->trigger();
        } else {
            QPushButton* button = About::instance().findChild<QPushButton*>(QLatin1String(o.name));
            ASSERT_TRUE(button && button->isEnabled()) << o.name;
            button->click();
        }
        ASSERT_TRUE(Lunch::exists()) << o.name;
    }

    void close(Lunch& w)
    {
        w.close();
        offscreen::settle();
        ASSERT_FALSE(Lunch::exists());
    }

    // "ID:kind" of every pending entry, in the order written.
    QStringList entries()
    {
        QStringList out;
        auto rows = rdb().RBData->select(QStringLiteral("SELECT MealID, MealType FROM Meal ORDER BY rowid"));
        for (rows->moveFirst(); !rows->eof(); rows->moveNext())
            out << rows->text(0) + QLatin1Char(':') + rows->text(1);
        return out;
    }
};

TEST_P(TillOpeners, TheTillServesTheMealItsOpenerNames)
{
    const Case& c = GetParam();
    const Opener& o = c.opener;
    const bool lunch = QLatin1String(o.letter) == QLatin1String("L");
    QString extra = QLatin1String(o.extra);

    if (c.afterAnotherService) {
        // A service of another meal first, by the same kind of opener: account 12 eats there.
        const Opener& before = lunch ? Openers[o.menu ? 3 : 0] : Openers[o.menu ? 4 : 1];
        open(before);
        Lunch& w = Lunch::instance();
        scan(w, "12");
        ASSERT_EQ(w.Meals->text(), "1");
        close(w);
        ASSERT_EQ(students(12, "Extra"), QLatin1String(before.extra));
        exec("DELETE FROM Meal");
        // The count of the day of each meal: the earlier one stays.
        extra = QString(o.letter) == "S" ? QStringLiteral("16::1:1") : QStringLiteral("16:1:1:");
    }

    open(o);
    Lunch& w = Lunch::instance();
    EXPECT_EQ(w.windowTitle(), o.title);
    EXPECT_EQ(w.engine().Trans, o.letter);
    EXPECT_EQ(a().WhichWindow, 1);

    // The account blocked for lunch eats any other meal.
    scan(w, "88");
    if (lunch) {
        EXPECT_TRUE(w.Meals->text().isEmpty());
        EXPECT_TRUE(w.Warning->text().contains("This account is blocked for Lunch!!!")) << w.Warning->text().toStdString();
    } else {
        EXPECT_EQ(w.Meals->text(), "1");
        EXPECT_FALSE(w.Warning->text().contains("blocked")) << w.Warning->text().toStdString();
    }

    scan(w, "12");
    EXPECT_EQ(w.Meals->text(), "1");
    scan(w, "MKC");
    ASSERT_TRUE(WndMakeChange::exists());
    EXPECT_EQ(WndMakeChange::instance().Charges->text(), o.price);
    close(w);

    const QString k = QLatin1String(o.letter);
    EXPECT_EQ(entries(), lunch ? QStringList{"12:L"} : QStringList({"88:" + k, "12:" + k}));
    EXPECT_EQ(students(12, "Extra"), extra);
    EXPECT_TRUE(ui().messages.isEmpty()) << ui().lastMessage().toStdString();
}

INSTANTIATE_TEST_SUITE_P(EachOpener, TillOpeners, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             return std::string(info.param.opener.name) +
                                    (info.param.afterAnotherService ? "AfterAnotherMeal" : "AtStartUp");
                         });

}  // namespace

namespace {

class TillDoors : public LunchWindowFixture {};

// Only a till opener knows the meal kind: a door that merely brings the till forward or names it
// (the press on the main window with the till's code left over, the directory's show, title and
// control calls) never makes one from whatever kind the shared selector still names.
TEST_F(TillDoors, OnlyAnOpenerMakesATill)
{
    WindowDirectory windows;
    About& about = About::instance();
    about.setWindows(&windows);
    a().trans = QStringLiteral("B");
    a().WhichWindow = 1;
    const std::pair<const char*, std::function<void()>> doors[] = {
        {"press on the main window", [&] { about.Event_MouseDown(0, 0); }},
        {"show", [&] { windows.show(QStringLiteral("Lunch")); }},
        {"title", [&] { windows.setTitle(QStringLiteral("Lunch"), QStringLiteral("Breakfast Transactions")); }},
        {"control", [&] { windows.showControl(QStringLiteral("Lunch"), QStringLiteral("EnterID")); }},
    };
    for (const auto& [name, door] : doors) {
        door();
        EXPECT_FALSE(Lunch::exists()) << name;
        if (Lunch::exists()) {
            Lunch::instance().close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
    EXPECT_TRUE(windows.title(QStringLiteral("Lunch")).isEmpty());

    // Opened by its button, the till is the one these doors bring forward.
    Lunch& till = openWindow("L");
    till.hide();
    about.Event_MouseDown(0, 0);
    EXPECT_TRUE(till.isVisible());
    EXPECT_EQ(windows.title(QStringLiteral("Lunch")), QStringLiteral("Lunch Transactions"));
    about.setWindows(nullptr);
}

}  // namespace
