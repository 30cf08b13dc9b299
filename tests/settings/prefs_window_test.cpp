// The settings window: opening, filling, editing, the lists and the one save at closing.
#include "prefs_fixture.h"
#include "support/table_backups.h"

#include "app/protected_text.h"
#include "settings/prefs_layout.h"
#include "settings/prefs_rules.h"
#include "ui/help_button_widget.h"
#include "ui/zrm.h"

#include <QCheckBox>
#include <QClipboard>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QRadioButton>
#include <QTabWidget>
#include <QTreeWidget>

using PrefsLayout::Format;

namespace {

// The stored text each setting starts with in the round trip.
QString seed(const PrefsLayout::Control& c)
{
    switch (c.format) {
    case Format::Flag:
    case Format::Choice: return QStringLiteral("2");
    // Prices are prices: a distinct amount with two decimals for each.
    case Format::Rate:
    case Format::Price: return QStringLiteral("%1.%2").arg(c.setting % 9 + 1).arg(c.setting % 90 + 10);
    default: break;
    }
    switch (c.setting) {
    case 330: return QStringLiteral("3");
    case 341: return QStringLiteral("7");
    case 331: return QStringLiteral("12");
    case 412: return QStringLiteral("2026-12-01 08:00:00");
    default: return QStringLiteral("v%1 it's").arg(c.setting);
    }
}

QStringList rows(const QTreeWidget* list)
{
    QStringList out;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        out << list->topLevelItem(i)->text(0);
    return out;
}

using PrefsWindow = PrefsFixture;

TEST_F(PrefsWindow, EveryControlIsFilledAtOpeningAndStoredBackAtClosing)
{
    QSet<int> seeded;
    for (const PrefsLayout::Control& c : PrefsLayout::controls()) {
        if (!c.setting || seeded.contains(c.setting))
            continue;
        seeded << c.setting;
        const QString v = seed(c);
        setPref(c.setting, c.format == Format::Secret ? ProtectedText::protect(v, a().installationKey()) : v);
    }
    setPref(500, "Room 7");
    setPref(501, "Mr. O'Neil");
    setPref(700, "K");
    setPref(701, "1");
    exec("INSERT INTO Message (Notes) VALUES (?)", {QStringLiteral("Line one\nIt's line two")});
    a().GetPerfs();  // start-up
    a().WndPrefsWndT = "5";

    PrefsWnd& w = open();
    EXPECT_EQ(a().WhichWindow, 5);
    EXPECT_EQ(shell().menuOffCalls, 1);
    EXPECT_EQ(w.PrefsPanel->currentIndex(), 0);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Preferences"));
    for (const PrefsLayout::Control& c : PrefsLayout::controls()) {
        if (!c.setting)
            continue;
        QWidget* control = w.control(c.name, c.index);
        ASSERT_NE(control, nullptr) << c.key().toStdString();
        const std::string name = c.key().toStdString();
        if (c.format == Format::Flag)
            EXPECT_TRUE(static_cast<QCheckBox*>(control)->isChecked()) << name;
        else if (c.format == Format::Choice)
            EXPECT_EQ(static_cast<QRadioButton*>(control)->isChecked(), c.choice == "2") << name;
        else if (auto* f = qobject_cast<QLineEdit*>(control))
            EXPECT_EQ(f->text(), seed(c)) << name;
        else
            EXPECT_EQ(static_cast<QPlainTextEdit*>(control)->toPlainText(), seed(c)) << name;
    }
    EXPECT_EQ(w.field("Password")->echoMode(), QLineEdit::Password);
    EXPECT_EQ(w.field("MerchantCode")->echoMode(), QLineEdit::Password);
    EXPECT_FALSE(w.MR(9)->isVisibleTo(&w));
    EXPECT_FALSE(w.area("EmailMsg1EF")->isVisibleTo(&w));
    EXPECT_LT(w.field("Port")->geometry().right(), 0);
    EXPECT_EQ(rows(w.TeacherList), (QStringList{"Room 7", "Mr. O'Neil"}));
    EXPECT_EQ(rows(w.GradeList), (QStringList{"K", "1"}));
    EXPECT_EQ(w.area("message")->toPlainText(), QStringLiteral("Line one\nIt's line two"));
    EXPECT_EQ(w.TeacherList->headerItem()->text(0), QStringLiteral("Teachers"));

    // A plain close writes nothing: every stored text stays as it was, odd flags and all.
    const QString before = dump("Prefs") + dump("Message");
    ASSERT_TRUE(closeWindow(w));
    EXPECT_EQ(a().WhichWindow, 0);
    EXPECT_EQ(shell().menuOnCalls, 1);
    EXPECT_EQ(dump("Prefs") + dump("Message"), before);
    EXPECT_EQ(a().EmailMsg1, seed(*PrefsLayout::find("EmailMsg1EF")));
    EXPECT_EQ(shell().qevLast, QStringLiteral("2026-12-01 08:00:00"));
    EXPECT_FALSE(a().WndPrefsWndT.isEmpty());

    // What the user changes goes to its own setting: every flag turned off, every text edited.
    PrefsWnd& edit = open();
    for (const PrefsLayout::Control& c : PrefsLayout::controls()) {
        QWidget* control = edit.control(c.name, c.index);
        if (c.format == Format::Flag)
            static_cast<QCheckBox*>(control)->setChecked(false);
        else if ((c.format == Format::Text || c.format == Format::Secret) && c.setting != 330 && c.setting != 331 &&
                 c.setting != 341 && c.setting != 412) {
            if (auto* f = qobject_cast<QLineEdit*>(control))
                f->setText(seed(c) + "x");
            else
                static_cast<QPlainTextEdit*>(control)->setPlainText(seed(c) + "x");
        }
    }
    edit.area("message")->setPlainText("New message");
    ASSERT_TRUE(closeWindow(edit));
    for (int s : std::as_const(seeded)) {
        const PrefsLayout::Control* c = nullptr;
        for (const PrefsLayout::Control& x : PrefsLayout::controls())
            if (x.setting == s)
                c = &x;
        const QString stored = pref(s);
        if (c->format == Format::Flag)
            EXPECT_EQ(stored, "0") << s;
        else if (c->format == Format::Secret) {
            EXPECT_TRUE(ProtectedText::isProtected(stored)) << s;
            EXPECT_EQ(ProtectedText::reveal(stored, a().installationKey()).value_or(""), seed(*c) + "x") << s;
        } else if (c->format == Format::Text && s != 330 && s != 331 && s != 341 && s != 412)
            EXPECT_EQ(stored, seed(*c) + "x") << s;
        else
            EXPECT_EQ(stored, seed(*c)) << s;
    }
    EXPECT_EQ(pref(336), "0");
    EXPECT_EQ(pref(500) + "|" + pref(501) + "|" + pref(700) + "|" + pref(701), "Room 7|Mr. O'Neil|K|1");
    EXPECT_EQ(dump("Message"), QStringLiteral("New message"));
    // The next opening shows what was stored, on "General" again.
    PrefsWnd& again = open();
    again.PrefsPanel->setCurrentIndex(3);
    EXPECT_FALSE(again.check("Track3Btn")->isChecked());
    EXPECT_EQ(again.field("EFFreeCode")->text(), seed(*PrefsLayout::find("EFFreeCode")) + "x");
    ASSERT_TRUE(closeWindow(again));
    EXPECT_EQ(open().PrefsPanel->currentIndex(), 0);
}

TEST_F(PrefsWindow, PricesFormatWhenLeftAndResetsCoverTheirRanges)
{
    setPref(101, "2.5");
    setPref(252, "1.5");
    PrefsWnd& w = open();
    w.PrefsPanel->setCurrentIndex(1);
    settle();
    EXPECT_EQ(w.MR(0)->text(), "2.5");  // shown as stored until its field is left
    EXPECT_EQ(w.AlaPrice(1)->text(), "1.5");
    w.MR(0)->setFocus();
    w.MR(1)->setFocus();
    EXPECT_EQ(w.MR(0)->text(), "2.50");
    EXPECT_EQ(w.MR(1)->text(), "");  // entered, not yet left
    w.AlaPrice(0)->setFocus();
    EXPECT_EQ(w.MR(1)->text(), "0.00");
    w.AlaPrice(0)->setText(".5");
    w.AlaPrice(1)->setFocus();
    EXPECT_EQ(w.AlaPrice(0)->text(), ".50");

    w.MR(5)->setText("4");
    w.MR(15)->setText("4");
    w.button("BevelButton3")->click();  // Breakfast
    for (int i = 10; i <= 19; ++i)
        EXPECT_EQ(w.MR(i)->text(), "0.00") << i;
    EXPECT_EQ(w.MR(5)->text(), "4");
    EXPECT_EQ(QApplication::focusWidget(), w.MR(10));
    EXPECT_EQ(w.MR(10)->selectedText(), "0.00");
    w.button("BevelButton2")->click();  // the whole grid, the hidden row too
    for (int i = 0; i < 40; ++i)
        EXPECT_EQ(w.MR(i)->text(), "0.00") << i;
    w.AlaName(7)->setText("Juice");
    w.button("BevelButton6")->click();
    for (int i = 0; i < 26; ++i) {
        EXPECT_TRUE(w.AlaName(i)->text().isEmpty()) << i;
        EXPECT_EQ(w.AlaPrice(i)->text(), "0.00") << i;
    }
    EXPECT_EQ(QApplication::focusWidget(), w.AlaName(0));
    ASSERT_TRUE(closeWindow(w));
    EXPECT_EQ(pref(140), "0.00");
    EXPECT_EQ(pref(276), "0.00");
    EXPECT_EQ(pref(208), "");
}

TEST_F(PrefsWindow, EveryPriceAndCountPassesItsCheckWhenTheWindowCloses)
{
    // Each bad value keeps the window open with a message naming the field, and stores nothing;
    // the field has the focus, on its own tab, also when the cursor never left it.
    struct Case {
        const char* field;
        int index;
        const char* text;
        const char* named;  // the message begins with it
        int tab;
    };
    const Case bad[] = {
        {"MR", 3, "-1", "Lunch price for Pay-1: The amount \"-1\" is negative.", 1},
        {"MR", 13, "1e3", "Breakfast price for Pay-1: The amount \"1e3\" is not a number.", 1},
        {"MR", 20, "1,50", "Milk price for Free: The amount \"1,50\" is not a number.", 1},
        {"MR", 36, "$2.00", "Snack price for Adult: ", 1},
        {"MR", 0, "12345678901234567890", "Lunch price for Free: The amount \"12345678901234567890\" is larger", 1},
        {"MR", 1, "-25", "Lunch price for R: ", 1},
        {"AlaPrice", 2, "abc", "A La Carte price of item C (Chips): The amount \"abc\" is not a number.", 1},
        {"AlaPrice", 25, "-.50", "A La Carte price of item Z: The amount \"-.50\" is negative.", 1},
        {"HistoryQTY", -1, "99999999999999999999", "Print History Qty: \"99999999999999999999\" is larger than 99999.", 0},
        {"EFMealFlag", -1, "2.5", "Meal Flag: \"2.5\" is not a whole number.", 0},
        {"EFRirirHist", -1, "31", "Ririr Hist QTY: \"31\" is larger than 30.", 0},
    };
    setPref(203, "Chips");
    setPref(101, "2.50");
    setPref(106, "1.00");
    PrefsWnd& w = open();
    const QString before = dump("Prefs");
    for (const Case& c : bad) {
        SCOPED_TRACE(c.text);
        QLineEdit* f = w.field(QLatin1String(c.field), c.index);
        const QString kept = f->text();
        w.PrefsPanel->setCurrentIndex(c.tab == 1 ? 2 : 1);
        settle();
        f->setText(QLatin1String(c.text));
        EXPECT_FALSE(closeWindow(w));
        EXPECT_TRUE(ui().lastMessage().startsWith(QLatin1String(c.named))) << ui().lastMessage().toStdString();
        EXPECT_EQ(w.PrefsPanel->currentIndex(), c.tab);
        EXPECT_EQ(QApplication::focusWidget(), f);
        EXPECT_EQ(dump("Prefs"), before);
        f->setText(kept);
    }
    // Good prices are stored in their field's form, whether or not their field was left.
    w.MR(3)->setText("2.5");
    w.MR(4)->setText(" 3 ");
    w.AlaPrice(2)->setText(".5");
    w.MR(5)->setText("");
    w.MR(5)->setFocus();
    ASSERT_TRUE(closeWindow(w));
    EXPECT_EQ(pref(104), "2.50");
    EXPECT_EQ(pref(105), "3.00");
    EXPECT_EQ(pref(106), "0.00");
    EXPECT_EQ(pref(253), ".50");
    EXPECT_EQ(pref(101), "2.50");
}

TEST_F(PrefsWindow, APriceFieldLeftWithNoPriceKeepsItsTextAndTheCloseNamesIt)
{
    // Leaving a field never turns its text into another price: "$2.00" is not 0.00, "2.855" not
    // 2.86. The close refuses the text, names the field and stores nothing.
    setPref(101, "2.50");
    setPref(253, ".75");
    PrefsWnd& w = open();
    w.PrefsPanel->setCurrentIndex(1);
    settle();
    const QString before = dump("Prefs");
    for (const char* typed : {"$2.00", "1,50", "1e3", "1e9", "abc", "0x10", "2.855", "2.555"}) {
        SCOPED_TRACE(typed);
        for (QLineEdit* f : {w.MR(0), w.AlaPrice(2)}) {
            f->setFocus();
            f->setText(QLatin1String(typed));
            w.MR(9)->setFocus();  // leaves the field
            EXPECT_EQ(f->text(), QLatin1String(typed));
            EXPECT_FALSE(closeWindow(w));
            const QString named = f == w.MR(0) ? QStringLiteral("Lunch price for Free: The amount \"")
                                               : QStringLiteral("A La Carte price of item C: The amount \"");
            EXPECT_TRUE(ui().lastMessage().startsWith(named + QLatin1String(typed) + QLatin1Char('"')))
                << ui().lastMessage().toStdString();
            EXPECT_EQ(QApplication::focusWidget(), f);
            EXPECT_EQ(f->text(), QLatin1String(typed));
            EXPECT_EQ(dump("Prefs"), before);
            f->setText(f == w.MR(0) ? QStringLiteral("2.50") : QStringLiteral(".75"));
        }
    }
    // A price typed with fewer decimals still takes its field's form on leaving.
    w.MR(0)->setFocus();
    w.MR(0)->setText("3");
    w.AlaPrice(2)->setFocus();
    EXPECT_EQ(w.MR(0)->text(), "3.00");
    ASSERT_TRUE(closeWindow(w));
    EXPECT_EQ(pref(101), "3.00");
    EXPECT_EQ(pref(253), ".75");
}

TEST_F(PrefsWindow, ReturnRunsTheStatusCodeRingAndHistoryDaysStayInRange)
{
    PrefsWnd& w = open();
    QLineEdit* free = w.field("EFFreeCode");
    free->setFocus();
    QStringList visited;
    for (int i = 0; i < 9; ++i) {
        returnKey(QApplication::focusWidget());
        visited << QApplication::focusWidget()->objectName();
    }
    EXPECT_EQ(visited, (QStringList{"EFReducedCode", "EFR2Code", "EFPay1Code", "EFPay2Code", "EFPay3Code",
                                    "EFAdultCode", "EFGuestCCode", "EFGuestACode", "EFFreeCode"}));
    key(w.field("EFPay1Code"), Qt::Key_Enter, QString(QChar(3)));
    EXPECT_EQ(QApplication::focusWidget(), w.field("EFPay2Code"));

    QLineEdit* days = w.field("EFRirirHist");
    days->setFocus();
    type(days, "45");
    EXPECT_EQ(days->text(), "45");  // what was typed last stays until the next key
    type(days, "3");
    EXPECT_EQ(days->text(), "3");
    type(days, "0");
    type(days, "1");
    EXPECT_EQ(days->text(), "30");  // 30 stays, the limit is two characters
    EXPECT_EQ(days->placeholderText(), "0<n<30");
}

TEST_F(PrefsWindow, TeacherAndGradeListsAreBuiltWithinTheirCapacity)
{
    addStudent(1, "A", "a", {{"Teacher", "Smith"}, {"Grade", "10"}});
    addStudent(2, "B", "b", {{"Teacher", "Jones"}, {"Grade", "2"}});
    addStudent(3, "C", "c", {{"Grade", "1"}});
    PrefsWnd& w = open();
    w.PrefsPanel->setCurrentIndex(2);
    settle();
    QLineEdit* entry = w.field("EFTeacher");
    entry->setFocus();
    returnKey(entry);  // empty: nothing
    type(entry, " Ms Lee ");
    returnKey(entry);
    type(entry, "Rm");
    key(entry, Qt::Key_Tab, "\t");
    EXPECT_EQ(rows(w.TeacherList), (QStringList{" Ms Lee ", "Rm"}));
    EXPECT_TRUE(entry->text().isEmpty());

    const int beeps = ui().beeps;
    w.TeacherList->clearSelection();
    w.TeacherList_DoubleClick();
    EXPECT_EQ(ui().beeps, beeps + 1);
    w.TeacherList->topLevelItem(0)->setSelected(true);
    w.TeacherList_DoubleClick();
    EXPECT_EQ(rows(w.TeacherList), QStringList{"Rm"});

    w.button("BtnGenerateTeachers")->click();
    EXPECT_EQ(rows(w.TeacherList), (QStringList{"", "Jones", "Smith"}));  // an account without a teacher first
    w.button("BtnGenerateGrades")->click();
    EXPECT_EQ(rows(w.GradeList), (QStringList{"1", "10", "2"}));  // the database's text order
    w.button("BtnShortGrades")->click();
    w.button("BtnLongGrades")->click();
    EXPECT_EQ(rows(w.GradeList), PrefsRules::longGrades());
    w.button("BtnClearTeachers")->click();
    EXPECT_EQ(w.TeacherList->topLevelItemCount(), 0);

    // Full lists refuse a typed name; generated lists are cut with a warning.
    for (int i = 0; i < PrefsRules::MaxTeachers; ++i)
        w.TeacherList->addTopLevelItem(new QTreeWidgetItem(QStringList{QStringLiteral("T%1").arg(i)}));
    entry->setText("One more");
    returnKey(entry);
    EXPECT_EQ(w.TeacherList->topLevelItemCount(), PrefsRules::MaxTeachers);
    EXPECT_TRUE(ui().lastMessage().contains("at most 200"));
    for (int i = 0; i < 52; ++i)
        addStudent(100 + i, "G", "g", {{"Grade", QStringLiteral("G%1").arg(i, 2, 10, QLatin1Char('0'))}});
    w.button("BtnGenerateGrades")->click();
    EXPECT_EQ(w.GradeList->topLevelItemCount(), PrefsRules::MaxGrades);
    EXPECT_TRUE(ui().lastMessage().contains("only the first 50")) << ui().lastMessage().toStdString();
    w.field("SNACSsingleCode")->setText("S-1");
    ASSERT_TRUE(closeWindow(w));
    EXPECT_EQ(pref(699), "T199");
    EXPECT_EQ(count("SELECT count(*) FROM Prefs WHERE PNumber BETWEEN '700' AND '749'"), 50);
    EXPECT_EQ(pref(750), "S-1");
    EXPECT_EQ(a().Grades.size(), 51);
}

TEST_F(PrefsWindow, SwitchesActAtOnceAndDistrictBoxesShowOnlyForADistrict)
{
    setPref(342, "1");
    a().msgtext = "left from before";
    PrefsWnd& w = open();
    // A new data file has no message row yet: the message keeps the text it had.
    EXPECT_EQ(w.area("message")->toPlainText(), QStringLiteral("left from before"));
    EXPECT_FALSE(w.check("DistDepositBtn")->isVisibleTo(&w));
    EXPECT_TRUE(w.check("DistDepositBtn")->isChecked());  // hidden, yet filled and stored
    w.check("FamBalBtn")->click();
    EXPECT_TRUE(a().FamilyBalance);
    w.check("PrintStatusOnReport")->click();
    EXPECT_TRUE(a().PrintStatus);
    w.check("SecondMealBtn")->click();
    EXPECT_FALSE(a().Flag2Meal);  // takes effect when the settings are saved
    w.PictureButton1->click();
    EXPECT_EQ(ui().openedUrls, QStringList{ZRM::ManualUrl(QStringLiteral("Preferences"))});
    w.button("BevelButton7")->click();
    EXPECT_EQ(ui().lastMessage(), PrefsRules::gmailAdvice());
    ASSERT_TRUE(closeWindow(w));
    EXPECT_EQ(pref(342), "1");
    EXPECT_EQ(pref(339), "1");
    EXPECT_EQ(pref(332), "1");
    EXPECT_TRUE(a().Flag2Meal);  // the stored setting is the one the program runs on

    a().ProgramType = "MultiSchool-District";
    PrefsWnd& district = open();
    EXPECT_TRUE(district.check("DistDepositBtn")->isVisibleTo(&district));
    EXPECT_TRUE(district.check("DistMealReptBtn")->isVisibleTo(&district));
}

TEST_F(PrefsWindow, ASavedSettingIsTheOnePostingsAndReportsUse)
{
    setPref(332, "1");
    setPref(101, "0.00");
    setPref(321, "Free");
    setPref(500, "Room 7");
    a().GetPerfs();  // start-up
    ASSERT_TRUE(a().Flag2Meal);
    PrefsWnd& w = open();
    w.check("SecondMealBtn")->setChecked(false);
    w.MR(0)->setText("0.25");
    w.field("EFFreeCode")->setText("Gratis");
    w.PrefsPanel->setCurrentIndex(2);
    settle();
    QLineEdit* entry = w.field("EFTeacher");
    entry->setFocus();
    type(entry, "Room 9");
    returnKey(entry);
    ASSERT_TRUE(closeWindow(w));

    EXPECT_FALSE(a().Flag2Meal) << "a second meal is no longer billed at the adult rate";
    EXPECT_EQ(a().RatesLunch[0], "0.25");
    EXPECT_EQ(a().StatFree, "Gratis");
    const QStringList teachers{QString(), "Room 7", "Room 9"};
    EXPECT_EQ(a().Teachers, teachers);
    // The Preferences Report reads the class and grade lists again: the names just saved stay.
    ZRM::ReadTeachers();
    EXPECT_EQ(a().Teachers, teachers);
}

TEST_F(PrefsWindow, LastDepositTakesOnlyADate)
{
    setPref(412, "2026-11-30 10:00:00");
    PrefsWnd& w = open();
    QLineEdit* last = w.field("QEVLastDeposit");
    last->setText("2026-");
    EXPECT_EQ(a().QEVLast, "2026-11-30 10:00:00");
    EXPECT_EQ(shell().qevLast, "2026-11-30 10:00:00");
    last->setText("2026-12-05");
    EXPECT_EQ(a().QEVLast, "2026-12-05");
    EXPECT_EQ(shell().qevLast, "2026-12-05");
    last->setText("12/05/2026");
    EXPECT_FALSE(closeWindow(w));
    EXPECT_TRUE(ui().lastMessage().contains("YYYY-MM-DD"));
    EXPECT_EQ(pref(412), "2026-11-30 10:00:00");
    last->clear();
    EXPECT_EQ(a().QEVLast, "");
    // A date the user typed is stored; a field left alone never writes over the import's date
    // (see the settings another station saved, below).
    last->setText("2026-12-05");
    ASSERT_TRUE(closeWindow(w));
    EXPECT_EQ(pref(412), "2026-12-05");
    EXPECT_EQ(a().QEVLast, "2026-12-05");
}

TEST_F(PrefsWindow, AFailedSaveKeepsTheStoredSettingsAndTheWindowOpen)
{
    setPref(321, "F");
    PrefsWnd& w = open();
    w.field("EFFreeCode")->setText("FREE");
    const QString before = dump("Prefs");
    failOn("UPDATE", "Prefs");
    EXPECT_FALSE(closeWindow(w));
    EXPECT_TRUE(ui().lastMessage().startsWith("there is an error in :PrefsWrite")) << ui().lastMessage().toStdString();
    EXPECT_EQ(dump("Prefs"), before);
    EXPECT_EQ(a().WhichWindow, 5);
    EXPECT_EQ(shell().menuOnCalls, 0);
    stopFailing("UPDATE", "Prefs");
    ASSERT_TRUE(closeWindow(w));
    EXPECT_EQ(pref(321), "FREE");
    EXPECT_EQ(shell().menuOnCalls, 1);
}

// A posting at another station holds a setting's row: the close waits a short time, then says so;
// the window stays open with what was typed, and closes with it saved once the posting has ended.
TEST_F(PrefsWindow, ACloseWhileAPostingHoldsASettingSaysSoAndKeepsTheWindow)
{
    VRN::SaveLockWaitMs = 200;
    const auto usualWait = qScopeGuard([] { VRN::SaveLockWaitMs = 2000; });
    if (onServer())
        exec("SET statement_timeout = '20s'");  // a wait without a bound fails, not hangs
    setPref(321, "F");
    PrefsWnd& w = open();
    w.field("EFFreeCode")->setText("FREE");
    auto posting = otherStation();
    ASSERT_TRUE(posting && posting->begin());
    ASSERT_TRUE(posting->execute(QStringLiteral("UPDATE Prefs SET PValue = PValue WHERE PNumber = '321'")));
    EXPECT_FALSE(closeWindow(w));
    const QString holder = onServer() ? QStringLiteral("Another station is posting a report, importing, restoring or "
                                                       "changing many accounts at the moment")
                                      : QStringLiteral("Another program is using the data file");
    EXPECT_EQ(ui().messages, QStringList{holder + ", so the settings could not be saved now. Your changes are still in "
                                                  "the form: close Preferences again in a moment."});
    EXPECT_EQ(w.field("EFFreeCode")->text(), "FREE");
    EXPECT_EQ(shell().menuOnCalls, 0);
    ASSERT_TRUE(posting->commit());
    ASSERT_TRUE(closeWindow(w));
    EXPECT_EQ(pref(321), "FREE");
    EXPECT_EQ(ui().messages.size(), 1) << ui().lastMessage().toStdString();
}

// The settings another station saved while this window was open.
void changeElsewhere(db::Connection& other, const QVector<std::pair<QString, QString>>& settings)
{
    for (const auto& [number, value] : settings)
        ASSERT_TRUE(other.execute(QStringLiteral("UPDATE Prefs SET PValue = ? WHERE PNumber = ?"), {value, number}));
}

TEST_F(PrefsWindow, ACloseWritesOnlyWhatItsUserChangedAndKeepsWhatAnotherStationSaved)
{
    setPref(101, "2.00");
    setPref(321, "F");
    setPref(500, "Room 7");
    setPref(2000, "1**$**Import:*^*:Ours:*^*:");
    setPref(412, "2026-12-01 08:00:00");
    exec("INSERT INTO Message (Notes) VALUES (?)", {QStringLiteral("Ours")});
    a().GetPerfs();
    PrefsWnd& w = open();
    auto other = otherStation();
    changeElsewhere(*other, {{"101", "2.75"}, {"500", "Room 9"}, {"2000", "1**$**Import:*^*:Theirs:*^*:"},
                             {"412", "2026-12-05 09:00:00"}});
    ASSERT_TRUE(other->execute(QStringLiteral("UPDATE Message SET Notes = ?"), {QStringLiteral("Theirs")}));
    w.field("EFFreeCode")->setText("FREE");
    ASSERT_TRUE(closeWindow(w));

    EXPECT_TRUE(ui().questions.isEmpty());
    EXPECT_EQ(pref(321), "FREE");
    EXPECT_EQ(pref(101), "2.75");
    EXPECT_EQ(pref(500), "Room 9");
    EXPECT_EQ(pref(2000), "1**$**Import:*^*:Theirs:*^*:");
    EXPECT_EQ(pref(412), "2026-12-05 09:00:00");
    EXPECT_EQ(dump("Message"), "Theirs");
    // Every setting is taken up again as stored.
    EXPECT_EQ(a().RatesLunch[0], "2.75");
    EXPECT_EQ(a().StatFree, "FREE");
    EXPECT_EQ(a().Teachers, (QStringList{QString(), "Room 9"}));
    EXPECT_EQ(a().ImportMaps, "1**$**Import:*^*:Theirs:*^*:");
}

TEST_F(PrefsWindow, AMessageStoredWithOldLineEndsIsComparedAsStored)
{
    // The text area gives the message back with LF line ends: no other station changed it.
    exec("INSERT INTO Message (Notes) VALUES (?)", {QStringLiteral("Line one\rLine two")});
    PrefsWnd& w = open();
    w.area("message")->setPlainText("Line one\nLine 2");
    ASSERT_TRUE(closeWindow(w));
    EXPECT_TRUE(ui().questions.isEmpty());
    EXPECT_EQ(dump("Message"), "Line one\nLine 2");
}

// The grade list shows what is stored when the window opens (and again after Reload), so a grade
// another station stored before is kept when the user adds one, never replaced.
TEST_F(PrefsWindow, TheGradeListShowsAndKeepsGradesAnotherStationStored)
{
    setPref(700, "K");
    setPref(701, "1");
    a().GetPerfs();
    auto other = otherStation();
    ASSERT_TRUE(other->execute(QStringLiteral("INSERT INTO Prefs (PNumber, PValue) VALUES ('702', '2')")));
    PrefsWnd& w = open();
    EXPECT_EQ(rows(w.GradeList), (QStringList{"K", "1", "2"}));

    // Stored there while the window is open: the add here is asked about; Reload shows it.
    ASSERT_TRUE(other->execute(QStringLiteral("INSERT INTO Prefs (PNumber, PValue) VALUES ('703', '3')")));
    w.PrefsPanel->setCurrentIndex(2);
    settle();
    QLineEdit* entry = w.field("EFGrade");
    entry->setFocus();
    type(entry, "4");
    returnKey(entry);
    ui().answers.push_back("Reload");
    ASSERT_FALSE(closeWindow(w));
    ASSERT_EQ(ui().questions.size(), 1);
    EXPECT_EQ(rows(w.GradeList), (QStringList{"K", "1", "2", "3"}));

    entry->setFocus();
    type(entry, "4");
    returnKey(entry);
    ASSERT_TRUE(closeWindow(w)) << ui().lastMessage().toStdString();
    EXPECT_EQ(ui().questions.size(), 1);
    QStringList stored;
    for (int n = 700; n <= 704; ++n)
        stored << pref(n);
    EXPECT_EQ(stored, (QStringList{"K", "1", "2", "3", "4"}));
    EXPECT_EQ(a().Grades, (QStringList{QString(), "K", "1", "2", "3", "4"}));
}

// A table restore may leave several message rows: the message typed is the one the program reads
// afterwards, and the one the window shows the next time.
TEST_F(PrefsWindow, TheMessageTypedIsTheOneReadWhenSeveralRowsAreStored)
{
    exec("INSERT INTO Message (Notes) VALUES (?)", {QStringLiteral("Ours")});
    exec("INSERT INTO Message (Notes) VALUES (?)", {QStringLiteral("Restored")});
    a().GetPerfs();
    PrefsWnd& w = open();
    EXPECT_EQ(w.area("message")->toPlainText(), "Ours");
    w.area("message")->setPlainText("Typed");
    ASSERT_TRUE(closeWindow(w)) << ui().lastMessage().toStdString();
    EXPECT_EQ(a().msgtext, "Typed");
    EXPECT_EQ(count("SELECT COUNT(*) FROM Message WHERE Notes = 'Restored'"), 1) << "the other row stays";
    EXPECT_EQ(open().area("message")->toPlainText(), "Typed");
}

TEST_F(PrefsWindow, ASettingChangedHereAndElsewhereIsAskedAboutByItsCaption)
{
    struct Case {
        const char* answer;
        bool closes;
        const char* price;      // stored Lunch price for Free afterwards
        const char* freeCode;   // stored status name of Free afterwards
        const char* shownPrice; // in the window, when it stays open
    };
    const Case cases[] = {{"Keep Theirs", true, "2.75", "FREE", ""},
                          {"Overwrite", true, "3.00", "FREE", ""},
                          {"Reload", false, "2.75", "F", "2.75"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        exec("DELETE FROM Prefs");
        setPref(101, "2.00");
        setPref(321, "F");
        setPref(322, "R");
        a().GetPerfs();
        ui().questions.clear();
        PrefsWnd& w = open();
        auto other = otherStation();
        changeElsewhere(*other, {{"101", "2.75"}, {"322", "RR"}});
        w.MR(0)->setText("3.00");
        w.field("EFFreeCode")->setText("FREE");
        ui().answers.push_back(c.answer);
        EXPECT_EQ(closeWindow(w), c.closes);
        ASSERT_EQ(ui().questions.size(), 1);
        EXPECT_EQ(ui().questions[0].message, "Changes were made elsewhere to this window's settings since you opened it.");
        EXPECT_TRUE(ui().questions[0].explanation.startsWith("Changed there: Lunch price for Free.\r"))
            << ui().questions[0].explanation.toStdString();
        EXPECT_EQ(ui().questions[0].buttons, (QStringList{"Keep Theirs", "Reload", "Overwrite", "Cancel"}));
        EXPECT_EQ(pref(101), c.price);
        EXPECT_EQ(pref(321), c.freeCode);
        EXPECT_EQ(pref(322), "RR");
        if (c.closes)
            continue;
        EXPECT_EQ(PrefsWnd::instance().MR(0)->text(), c.shownPrice);
        if (QLatin1String(c.answer) == QLatin1String("Reload")) {
            // Shown as stored now, a plain close asks nothing more and writes nothing.
            EXPECT_EQ(PrefsWnd::instance().field("EFReducedCode")->text(), "RR");
            const QString before = dump("Prefs");
            ASSERT_TRUE(closeWindow(PrefsWnd::instance()));
            EXPECT_EQ(ui().questions.size(), 1);
            EXPECT_EQ(dump("Prefs"), before);
        }
        offscreen::deleteWorkingWindows();
        settle();
    }
}

// The settings restored from their backup while the window is open: a setting the restore put
// back otherwise than the window shows, and the user changed too, is asked about as the
// restore's.
TEST_F(PrefsWindow, ASettingARestoreChangedIsAskedAboutAsTheRestores)
{
    exec("DELETE FROM Prefs");
    setPref(101, "2.00");
    setPref(321, "F");
    const auto guard = TableBackups::windowClosedAtEnd();
    const QString backup = TableBackups::backUp(ui(), QStringLiteral("Prefs"), documentsFolder() + QStringLiteral("/tables"));
    ASSERT_FALSE(backup.isEmpty());
    exec("UPDATE Prefs SET PValue = '2.75' WHERE PNumber = '101'");
    a().GetPerfs();
    PrefsWnd& w = open();
    ASSERT_EQ(w.MR(0)->text(), "2.75");
    TableBackups::restore(ui(), QStringLiteral("Prefs"), backup);

    w.MR(0)->setText("3.00");
    w.field("EFFreeCode")->setText("FREE");
    ui().answers.push_back("Keep Theirs");
    EXPECT_TRUE(closeWindow(w));
    ASSERT_EQ(ui().questions.size(), 1);
    EXPECT_EQ(ui().questions[0].message, "This window's settings were restored from a backup since you opened them.");
    EXPECT_TRUE(ui().questions[0].explanation.startsWith("Changed by the restore: Lunch price for Free.\r"))
        << ui().questions[0].explanation.toStdString();
    EXPECT_EQ(pref(101), "2.00");
    EXPECT_EQ(pref(321), "FREE");
}

TEST_F(PrefsWindow, AStoredPriceThatFailsItsCheckIsShownAndKeptUntilCorrected)
{
    setPref(101, "-2.00");
    setPref(252, "1.999");
    setPref(110, "x");  // the hidden row
    setPref(321, "F");
    a().GetPerfs();
    PrefsWnd& w = open();
    EXPECT_EQ(w.MR(0)->text(), "-2.00");
    EXPECT_EQ(w.AlaPrice(1)->text(), "1.999");
    w.field("EFFreeCode")->setText("FREE");
    ASSERT_TRUE(closeWindow(w)) << ui().lastMessage().toStdString();
    EXPECT_EQ(pref(101), "-2.00");
    EXPECT_EQ(pref(252), "1.999");
    EXPECT_EQ(pref(110), "x");
    EXPECT_EQ(pref(321), "FREE");
    EXPECT_TRUE(a().UnusableSettings.contains(101));
    EXPECT_TRUE(a().UnusableSettings.contains(252));

    // Corrected, it is stored and used.
    PrefsWnd& again = open();
    again.MR(0)->setText("2.25");
    ASSERT_TRUE(closeWindow(again));
    EXPECT_EQ(pref(101), "2.25");
    EXPECT_EQ(a().RatesLunch[0], "2.25");
    EXPECT_FALSE(a().UnusableSettings.contains(101));
    EXPECT_EQ(pref(252), "1.999");
}

// A NUL typed or pasted into a field is refused by the caption beside it and nothing is written:
// the server would keep only the text before it. The window stays open with what was typed.
TEST_F(PrefsWindow, AFieldHoldingANulIsRefusedByItsCaptionAndNothingIsWritten)
{
    setPref(321, "F");
    PrefsWnd& w = open();
    const QString nul = QStringLiteral("FR") + QChar(0) + QStringLiteral("EE");
    w.field("EFFreeCode")->setText(nul);
    const QString before = dump("Prefs");
    ASSERT_FALSE(closeWindow(w)) << "the window stays open";
    EXPECT_EQ(ui().lastMessage(), "The Free \"FR...\" holds a NUL character (code 0), which no text may hold. Nothing "
                                  "was saved.");
    EXPECT_EQ(dump("Prefs"), before);
    EXPECT_EQ(w.field("EFFreeCode")->text(), nul);
}

// A class or grade holding a NUL character, added to its list with Return, is stored whole (the
// data file keeps it) or not at all (the server refuses it): never cut at the NUL. A save that
// stored nothing is told and the window stays open with its lists as they were made.
TEST_F(PrefsWindow, AClassOrGradeHoldingANulIsStoredWholeOrNotAtAll)
{
    struct Case {
        const char* entry;
        const char* list;
        int first;  // the setting of the list's first name
    };
    const Case cases[] = {{"EFTeacher", "TeacherList", 500}, {"EFGrade", "GradeList", 700}};
    const QString nul = QStringLiteral("Rm") + QChar(0) + QStringLiteral("7");
    for (const Case& c : cases) {
        exec("DELETE FROM Prefs");
        setPref(c.first, "Kept");
        a().GetPerfs();
        ui().messages.clear();
        PrefsWnd& w = open();
        w.PrefsPanel->setCurrentIndex(2);
        settle();
        auto* list = w.findChild<QTreeWidget*>(QLatin1String(c.list));
        ASSERT_TRUE(list) << c.list;
        w.field(QLatin1String(c.entry))->setFocus();
        settle();
        ASSERT_EQ(QApplication::focusWidget(), w.field(QLatin1String(c.entry))) << c.entry;
        QGuiApplication::clipboard()->setText(nul);
        QKeyEvent paste(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier, QStringLiteral("\x16"));
        QApplication::sendEvent(QApplication::focusWidget(), &paste);
        ASSERT_EQ(w.field(QLatin1String(c.entry))->text(), nul) << c.entry;
        returnKey(QApplication::focusWidget());
        ASSERT_EQ(rows(list), (QStringList{"Kept", nul})) << c.list;
        const QString before = dump("Prefs");

        const bool closed = closeWindow(w);
        const QString stored = pref(c.first + 1);
        EXPECT_EQ(pref(c.first), "Kept") << c.list;
        if (closed) {
            EXPECT_EQ(stored, nul) << c.list;
            EXPECT_TRUE(ui().messages.isEmpty()) << ui().lastMessage().toStdString();
        } else {
            EXPECT_EQ(dump("Prefs"), before) << c.list;
            EXPECT_TRUE(stored.isEmpty()) << c.list;
            EXPECT_TRUE(ui().lastMessage().contains(QStringLiteral("holds a NUL character (code 0)")))
                << ui().lastMessage().toStdString();
            EXPECT_EQ(rows(list), (QStringList{"Kept", nul})) << c.list;
            offscreen::deleteWorkingWindows();
            settle();
        }
        EXPECT_EQ(closed, !onServer()) << c.list;
    }
}

}  // namespace
