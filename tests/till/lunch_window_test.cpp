#include "support/offscreen.h"
#include "main_window/about_window.h"
#include "main_window/launcher_windows_gui.h"
#include "till/account_finder.h"
#include "ui/fitting_label_widget.h"
#include "ui/pictures.h"
#include "window_fixture.h"

#include <QDir>
#include <QHeaderView>
#include <QMouseEvent>
#include <QFontMetricsF>
#include <QStyleOptionButton>
#include <functional>

TEST_F(LunchWindowFixture, ScannerSequenceRunsAServiceFromTheKeyboard)
{
    Lunch& w = openWindow();
    w.activateWindow();
    QApplication::processEvents();
    scan(w, "12");
    EXPECT_EQ(w.ID->text(), "12");
    EXPECT_EQ(w.Meals->text(), "1");
    EXPECT_TRUE(w.EnterID->text().isEmpty());
    scan(w, "5", Qt::Key_Tab);  // Tab ends an entry too; the first account's meal is written
    EXPECT_EQ(w.ID->text(), "5");
    EXPECT_EQ(pending(), QStringList({"L|Meal|12|Doe, Jo|1|2026-12-16 11:30:00|1|"}));
    EXPECT_EQ(w.BufferList->Cell(0, 0), "12");
    EXPECT_EQ(w.TotalEntries->text(), "1");
    scan(w, "a");
    scan(w, "B");
    EXPECT_EQ(w.AlaList->topLevelItemCount(), 2);
    EXPECT_EQ(w.Ala->text(), "1.75");
    scan(w, "MKC");
    ASSERT_TRUE(WndMakeChange::exists());
    EXPECT_EQ(WndMakeChange::instance().Charges->text(), "4.25");
    // The buttons and panels leave the keyboard in the entry field.
    w.ShowBalance->click();
    w.AlaCarte8->item('A')->click();
    EXPECT_EQ(QApplication::focusWidget(), w.EnterID);
    w.Clear_Action();
    scan(w, "5");
    // The same account scanned again while it has a meal is refused without Control.
    // scripts/till-screenshot asks for a picture of the till in the middle of a service.
    if (qEnvironmentVariableIsSet("TILL_SCREENSHOT"))
        w.grab().save(qEnvironmentVariable("TILL_SCREENSHOT"));
    const int beeps = ui().beeps;
    scan(w, "5");
    EXPECT_EQ(w.Meals->text(), "1");
    EXPECT_EQ(ui().beeps, beeps + 1);
    EXPECT_EQ(w.EnterID->text(), "5");  // left in the field, selected for the next scan
    EXPECT_EQ(w.EnterID->selectedText(), "5");
}

TEST_F(LunchWindowFixture, EntryFieldTakesTwelveLettersAndDigitsOnly)
{
    Lunch& w = openWindow();
    keys::clicks(w.EnterID, "ab-1 2.345678901234");
    EXPECT_EQ(w.EnterID->text(), "ab1234567890");
}

// A scan longer than the field is not cut down to another account's ID: it calls nothing up, the
// till warns and beeps, and the scan right after it is taken. A scan that fills the field exactly
// is an ID like any other.
TEST_F(LunchWindowFixture, AScanLongerThanTheFieldCallsNothingUp)
{
    addStudent(123456789012, "Long", "Lee", {{"Status", "P1"}, {"Balance", "50"}});
    Lunch& w = openWindow();
    auto keyed = [](const QString& text) {
        ASSERT_TRUE(QApplication::focusWidget());
        keys::clicks(QApplication::focusWidget(), text);
        keys::click(QApplication::focusWidget(), Qt::Key_Return, QStringLiteral("\r"));
    };
    w.activateWindow();
    QApplication::processEvents();
    keyed("12");
    const int beeps = ui().beeps;
    keyed("1234567890123");
    EXPECT_EQ(w.ID->text(), "12");  // the visit on screen stays
    EXPECT_EQ(w.Meals->text(), "1");
    EXPECT_TRUE(w.Warning->text().contains(TillEngine::NoSuchID)) << w.Warning->text().toStdString();
    EXPECT_GT(ui().beeps, beeps);
    EXPECT_TRUE(w.EnterID->text().isEmpty()) << w.EnterID->text().toStdString();
    EXPECT_TRUE(students(123456789012, "Extra").isEmpty());

    keyed("5");
    EXPECT_EQ(w.ID->text(), "5");
    EXPECT_EQ(w.Meals->text(), "1");
    keyed("123456789012");
    EXPECT_EQ(w.ID->text(), "123456789012");
    EXPECT_EQ(pending(), QStringList({"L|Meal|12|Doe, Jo|1|2026-12-16 11:30:00|1|",
                                      "L|Meal|5|Five, Fay|1|2026-12-16 11:30:00|2|"}));
    EXPECT_TRUE(ui().messages.isEmpty()) << ui().lastMessage().toStdString();
}

// A stored day counter that is no count (past the 64-bit range, past the largest count, negative,
// not digits) counts as an empty one: the first call-up of the day counts 1 and stores a sane
// counter, and the second call-up of the account warns, as on any other day.
TEST_F(LunchWindowFixture, ADayCounterThatIsNoCountCountsAsEmpty)
{
    const char* damaged[] = {"16:0:99999999999999999999:0", "16:0:9223372036854775807:0", "16:0:100000:0",
                             "16:0:-5:0", "16:0:2x:0"};
    auto keyed = [](const QString& text) {
        ASSERT_TRUE(QApplication::focusWidget());
        keys::clicks(QApplication::focusWidget(), text);
        keys::click(QApplication::focusWidget(), Qt::Key_Return, QStringLiteral("\r"));
    };
    const QString usedTwice = TillEngine::UsedTwice.trimmed();  // the label shows the line end as a break
    for (const char* extra : damaged) {
        exec("DELETE FROM Meal");
        exec("UPDATE Students SET Extra = ? WHERE ID = 12", {QLatin1String(extra)});
        Lunch& w = openWindow();
        w.activateWindow();
        QApplication::processEvents();
        keyed("12");
        EXPECT_EQ(w.ID->text(), "12") << extra;
        EXPECT_EQ(w.engine().RecordExists, 1) << extra;
        EXPECT_FALSE(w.Warning->text().contains(usedTwice)) << extra;
        EXPECT_EQ(students(12, "Extra"), "16:0:1:0") << extra;
        // The visit is put away unwritten: only the counter knows of it.
        keyed("CLR");
        EXPECT_TRUE(w.ID->text().isEmpty()) << extra;
        keyed("12");
        EXPECT_EQ(w.engine().RecordExists, 2) << extra;
        EXPECT_TRUE(w.Warning->text().contains(usedTwice)) << extra << " " << w.Warning->text().toStdString();
        EXPECT_EQ(students(12, "Extra"), "16:0:2:0") << extra;
        keyed("CLR");
        w.close();
        QApplication::processEvents();
        EXPECT_TRUE(pending().isEmpty()) << extra;
    }
    EXPECT_TRUE(ui().messages.isEmpty()) << ui().lastMessage().toStdString();
}

TEST_F(LunchWindowFixture, OpeningWarnsAtTheWrongHourAndOnlyLunchPlaysTheNote)
{
    struct Case {
        const char* kind;
        QTime at;
        bool warns;
    };
    const Case cases[] = {{"L", QTime(9, 59), true},   {"L", QTime(10, 0), false}, {"L", QTime(0, 30), true},
                          {"B", QTime(9, 59), false},  {"B", QTime(10, 0), true},  {"B", QTime(23, 30), true},
                          {"S", QTime(7, 0), false}};
    for (const Case& c : cases) {
        ui().messages.clear();
        ui().notes = 0;
        Lunch& w = openWindow(c.kind, c.at);
        const QString expected = QString(c.kind) == "L" ? Lunch::LunchWarning : Lunch::BreakfastWarning;
        // In the till's warning label: a box would take the first scan of the service.
        EXPECT_EQ(w.notices().contains(expected), c.warns) << c.kind << " " << c.at.toString().toStdString();
        EXPECT_EQ(w.Warning->text().startsWith("WARNING!!!"), c.warns) << c.kind;
        EXPECT_TRUE(ui().messages.isEmpty());
        EXPECT_EQ(ui().notes, QString(c.kind) == "L" ? 1 : 0) << c.kind;
        EXPECT_EQ(w.engine().Trans, c.kind);
        w.close();
        QApplication::processEvents();
    }
}

// The warning of a meal run outside its hours is shown whole in its label, in both layouts and
// after a resize.
TEST_F(LunchWindowFixture, TheWrongHourWarningFitsItsLabel)
{
    for (const bool compact : {false, true}) {
        a().smallWindow = compact;
        Lunch& w = openWindow("L", QTime(8, 0));
        ASSERT_TRUE(w.Warning->text().startsWith("WARNING!!!"));
        auto* label = qobject_cast<FittingLabel*>(w.Warning);
        ASSERT_NE(label, nullptr);
        for (const double scale : {1.0, 1.5}) {
            if (scale != 1.0)
                w.resize(int(w.width() * scale), int(w.height() * scale));
            QApplication::processEvents();
            const QFont drawn = label->drawnFont();
            const QRectF needed = QFontMetricsF(drawn).boundingRect(
                QRectF(0, 0, label->contentsRect().width(), 1e6), Qt::TextWordWrap | int(label->alignment()), label->text());
            EXPECT_LE(needed.height(), label->contentsRect().height()) << "compact " << compact << " scale " << scale;
            EXPECT_GE(drawn.pointSizeF(), FittingLabel::MinimumPointSize);
            // A short notice keeps the label's own size.
            EXPECT_EQ(FittingLabel::fittedFont(label->font(), QStringLiteral("No such ID"), label->contentsRect().size(),
                                               Qt::TextWordWrap)
                          .pointSizeF(),
                      label->font().pointSizeF());
        }
        w.close();
        QApplication::processEvents();
    }
}

TEST_F(LunchWindowFixture, CompactLayoutAndAResizeThereAndBack)
{
    setPref(346, "1");
    a().smallWindow = true;
    Lunch& w = openWindow();
    EXPECT_EQ(w.size(), QSize(934, 560));
    EXPECT_FALSE(w.Rectangle1->isVisibleTo(&w));
    EXPECT_FALSE(w.Save->isVisibleTo(&w));
    EXPECT_EQ(w.Rectangle3->geometry(), QRect(13, 391, 274, 34));
    EXPECT_EQ(w.Clear1->y(), 427);
    const QRect entry = w.EnterID->geometry();
    w.resize(1868, 1120);
    EXPECT_EQ(w.EnterID->x(), entry.x() * 2);
    w.resize(934, 560);
    EXPECT_EQ(w.EnterID->geometry(), entry);
    // The compact mode buttons choose the mode of the next account.
    w.Milkbtn2->click();
    scan(w, "12");
    EXPECT_EQ(w.Milk->text(), "1");
    EXPECT_TRUE(w.MealBtn2->isChecked());
}

TEST_F(LunchWindowFixture, NormalLayoutPlacesControlsAndModeButtonsRestyle)
{
    Lunch& w = openWindow();
    EXPECT_EQ(w.size(), QSize(934, 700));
    EXPECT_EQ(w.EnterID->geometry(), QRect(295, 466, 128, 26));
    EXPECT_TRUE(w.AlaCarte8->isVisible());
    EXPECT_EQ(w.AlaCarte8->item('A')->text(), "Cookie");
    EXPECT_EQ(w.AlaCarte24->item('B')->text(), "Chips");
    w.Milkbtn->click();
    EXPECT_EQ(w.Milkbtn->font().pointSize(), 16);
    EXPECT_TRUE(w.Milkbtn->font().bold());
    EXPECT_EQ(w.MealBtn->font().pointSize(), 12);
    w.SegmentedControl1->setCurrentIndex(2);
    EXPECT_TRUE(w.AlaCarte24->isVisible());
    EXPECT_FALSE(w.AlaCarte8->isVisible());
}

TEST_F(LunchWindowFixture, PanelButtonEntersTheLowerCaseLetter)
{
    Lunch& w = openWindow();
    w.AlaCarte8->item('B')->click();
    EXPECT_EQ(ui().beeps, 1);  // no account on screen
    EXPECT_EQ(w.Warning->text(), TillEngine::NoSuchID);
    scan(w, "12");
    w.AlaCarte8->item('B')->click();
    w.AlaCarte8->item('B')->click();
    ASSERT_EQ(w.AlaList->topLevelItemCount(), 2);
    EXPECT_EQ(w.AlaList->topLevelItem(0)->text(0), "b");
    EXPECT_EQ(w.Ala->text(), "2.00");
}

TEST_F(LunchWindowFixture, ClosingWithAnAccountOpenWritesItsEntriesAndTheBackup)
{
    Lunch& w = openWindow();
    scan(w, "12");
    w.close();
    QApplication::processEvents();
    EXPECT_FALSE(Lunch::exists());
    EXPECT_EQ(pending().size(), 1);
    EXPECT_EQ(a().L, 1);
    EXPECT_TRUE(a().trans.isEmpty());
    EXPECT_EQ(a().WhichWindow, 0);
    QStringList backups;
    for (const QString& sub : QDir(a().ExternalsLocation).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        backups += filesIn(sub);
    EXPECT_GE(backups.size(), 2) << backups.join(",").toStdString();  // running file and list backup
}

TEST_F(LunchWindowFixture, DeletingAnEntryByItsRowIdRemovesExactlyThatOne)
{
    Lunch& w = openWindow();
    scan(w, "12");
    w.Save->click();
    // A twin row that agrees in every shown value stays.
    exec("INSERT INTO Meal (MealType, MealAmt, MealID, MealName, MealTrans, MealDate, TransNumber, AlaCarte) "
         "SELECT MealType, MealAmt, MealID, MealName, MealTrans, MealDate, TransNumber, AlaCarte FROM Meal");
    ASSERT_EQ(w.BufferList->ListCount(), 1);
    w.BufferList->SetListIndex(0);
    ui().shift = true;
    ui().answers.push_back("Delete Entry");
    w.BufferList_DoubleClick();
    ASSERT_EQ(ui().questions.size(), 1);
    EXPECT_EQ(ui().questions[0].explanation, "Student ID = 12\rStudent Name = Doe, Jo\rTransaction = Meal\r");
    EXPECT_EQ(scalar("SELECT count(*) FROM Meal").toInt(), 1);
    EXPECT_EQ(w.BufferList->ListCount(), 0);
    EXPECT_EQ(w.TotalEntries->text(), "0");

    // An entry already gone from the data file (cleared elsewhere) stays listed: nothing was deleted.
    scan(w, "5");
    w.Save->click();
    exec("DELETE FROM Meal WHERE MealID = '5'");
    w.BufferList->SetListIndex(0);
    ui().answers.push_back("Delete Entry");
    w.BufferList_DoubleClick();
    EXPECT_EQ(w.BufferList->ListCount(), 1);
    EXPECT_EQ(w.TotalEntries->text(), "1");
}

TEST_F(LunchWindowFixture, AfterAnIDSortTheDeleteTakesThePickedRowsEntry)
{
    Lunch& w = openWindow();
    for (const char* id : {"123", "12", "5"}) {
        scan(w, id);
        w.Save->click();
    }
    ASSERT_EQ(w.BufferList->ListCount(), 3);
    offscreen::clickHeading(w.BufferList->header(), 0);
    const QStringList ids{"5", "12", "123"};
    ui().shift = true;
    for (int row = 0; row < 3; ++row) {
        ASSERT_EQ(w.BufferList->Cell(row, 0), ids[row]);
        w.BufferList->SetListIndex(row);
        ui().answers.push_back("Cancel");
        w.BufferList_DoubleClick();
        EXPECT_TRUE(ui().questions.back().explanation.startsWith("Student ID = " + ids[row] + "\r")) << row;
    }
    w.BufferList->SetListIndex(1);
    ui().answers.push_back("Delete Entry");
    w.BufferList_DoubleClick();
    ui().shift = false;
    EXPECT_EQ(scalar("SELECT group_concat(MealID) FROM (SELECT MealID FROM Meal ORDER BY MealID) AS m"), "123,5");
    EXPECT_EQ(w.BufferList->ListCount(), 2);
    EXPECT_EQ(w.BufferList->Cell(0, 0), "5");
    EXPECT_EQ(w.BufferList->Cell(1, 0), "123");
}

TEST_F(LunchWindowFixture, FinderListsRealAccountsAndSearchesByPrefix)
{
    ASSERT_EQ(scalar("SELECT count(*) FROM Students WHERE ID = -1").toInt(), 1);  // the lock row
    addStudent(40, "O'Neil", "Al", {{"Status", "P1"}, {"Balance", "5"}});
    Lunch& w = openWindow();
    auto listed = [&w] {
        QStringList out;
        for (int r = 0; r < w.StudentList->ListCount(); ++r)
            out << w.StudentList->Cell(r, 1);
        return out;
    };
    EXPECT_FALSE(listed().contains("-1"));
    EXPECT_EQ(listed().size(), 5);
    keys::clicks(w.FindName, "o'");
    EXPECT_EQ(listed(), QStringList({"40"}));
    keys::click(w.FindName, Qt::Key_Return, "\r");  // Return is part of the search
    EXPECT_TRUE(listed().isEmpty());
    keys::click(w.FindName, Qt::Key_Backspace, "\b");
    EXPECT_EQ(listed().size(), 5);
    EXPECT_TRUE(w.FindName->text().isEmpty());
    keys::clicks(w.FindName, "d");
    keys::click(w.FindName, Qt::Key_Tab, "\t");
    EXPECT_EQ(listed(), QStringList({"12"}));
    EXPECT_TRUE(w.FindName->text().isEmpty());
    // A double click calls the account up and brings back the class filter's list.
    w.StudentList->SetListIndex(0);
    w.StudentList_DoubleClick();
    EXPECT_EQ(w.ID->text(), "12");
    EXPECT_EQ(w.Meals->text(), "1");
    EXPECT_EQ(listed().size(), 5);
    // The lock row is never listed, whatever the search.
    const AccountFinder::Query q = AccountFinder::byName("L");
    VectorRowSink rows;
    rdb().DisplayLRM(q.sql, q.params, rows);
    EXPECT_EQ(rows.rowCount(), 0);
}

// The finder was filled when the till opened. Since then the office gave Jo Doe's account the
// number 912 and the number 12 to a new child, and deleted Fay Five's account and gave 5 to another
// child: a double-click on a listed name calls up the account that row showed, under its number
// now (said in the warning), or says it is gone and calls nothing up; the lunch never goes to the
// child given the number.
TEST_F(LunchWindowFixture, AFinderPickCallsUpTheListedAccountWhateverItsNumberNow)
{
    Lunch& w = openWindow();
    const auto rowOf = [&](const QString& name) {
        for (int r = 0; r < w.StudentList->ListCount(); ++r)
            if (w.StudentList->Cell(r, 0) == name)
                return r;
        return -1;
    };
    const auto doubleClick = [&](int row) {
        ASSERT_GE(row, 0);
        QWidget* port = w.StudentList->viewport();
        const QPoint at = w.StudentList->visualItemRect(w.StudentList->topLevelItem(row)).center();
        for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick}) {
            QMouseEvent e(type, at, port->mapToGlobal(at), Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(port, &e);
        }
        QApplication::processEvents();
    };
    auto other = otherStation();
    ASSERT_TRUE(other->execute("UPDATE Students SET ID = 912 WHERE ID = 12"));
    ASSERT_TRUE(other->execute("INSERT INTO Students (ID, Last, First, Balance, Status) VALUES (12, 'New', 'Kid', 50, 'P1')"));

    doubleClick(rowOf("Doe, Jo"));
    EXPECT_EQ(w.ID->text(), "912");
    EXPECT_EQ(w.Meals->text(), "1");
    EXPECT_TRUE(w.Warning->text().contains("The account 12 is now numbered 912; it is called up under its number now."))
        << w.Warning->text().toStdString();

    // The list filled again after the pick; then the office changes what it shows once more.
    ASSERT_TRUE(other->execute("DELETE FROM Students WHERE ID = 5"));
    ASSERT_TRUE(other->execute("INSERT INTO Students (ID, Last, First, Balance, Status) VALUES (5, 'Other', 'Olga', 50, 'P1')"));
    doubleClick(rowOf("Five, Fay"));
    EXPECT_TRUE(w.Warning->text().contains(
        "The account listed as 5 is gone, and 5 is another student's account now; nothing was called up."))
        << w.Warning->text().toStdString();
    EXPECT_EQ(w.ID->text(), "912") << "the visit on screen stays";

    // The next scan writes the visit, under the account picked as it is numbered now.
    keys::clicks(w.EnterID, "127");
    keys::click(w.EnterID, Qt::Key_Return, QStringLiteral("\r"));
    EXPECT_EQ(scalar("SELECT count(*) FROM Meal WHERE MealID = '912'"), "1");
    EXPECT_EQ(scalar("SELECT count(*) FROM Meal WHERE MealID IN ('12', '5')"), "0");
    EXPECT_TRUE(ui().messages.isEmpty()) << ui().lastMessage().toStdString();
}

TEST_F(LunchWindowFixture, LauncherButtonsOpenTheTillForTheirKind)
{
    WindowDirectory windows;
    clock().set(QDateTime(QDate(2026, 12, 16), QTime(8, 0)));
    ASSERT_TRUE(Launcher::press("BreakfastBtn", windows));
    ASSERT_TRUE(Lunch::exists());
    EXPECT_EQ(Lunch::instance().windowTitle(), "Breakfast Transactions");
    EXPECT_EQ(Lunch::instance().engine().Trans, "B");
    EXPECT_EQ(a().WhichWindow, 1);
    EXPECT_TRUE(ui().messages.isEmpty());
}

// After every warning of the till, the next scan, keyed at scanner speed with no wait between the
// keys, is taken by the till: no box came up to swallow its digits and its Return.
TEST_F(LunchWindowFixture, TheScanAfterEveryWarningIsRecorded)
{
    addStudent(77, "Shut", "Al", {{"Status", "X"}, {"Balance", "10"}});
    addStudent(88, "Block", "Bo", {{"Status", "P1"}, {"Balance", "10"}, {"Block_Activity", "1*0*0*0"}});
    addStudent(66, "Low", "Lu", {{"Status", "P1"}, {"Balance", "1"}});
    struct Case {
        const char* name;
        QTime opening;
        QStringList scans;    // what comes before the warning
        const char* warning;  // part of the warning label
        std::function<void(Lunch&)> act = {};  // the warning's own trigger
    };
    const QTime noon(11, 30);
    const Case cases[] = {
        {"closed account", noon, {"77"}, "This account is closed."},
        {"unknown ID", noon, {"999"}, "ID number does not exist"},
        {"letter with no account", noon, {"Q"}, "ID number does not exist"},
        {"blocked", noon, {"88"}, "blocked for Lunch"},
        {"low balance", noon, {"66"}, "below Flag"},
        {"used twice", noon, {"12", "5", "12"}, "used more than once"},
        {"same account scanned again", noon, {"5", "5"}, ""},
        {"lunch at the breakfast hour", QTime(9, 0), {}, "WARNING!!!"},
        {"visit not stored", noon, {"12"}, "not saved",
         [this](Lunch& w) {
             failOn("INSERT", "Meal");
             scan(w, "5");
             stopFailing("INSERT", "Meal");
         }},
        {"make change short", noon, {"12"}, "All money was deposited",
         [](Lunch& w) {
             w.MakeChange->click();
             WndMakeChange& m = WndMakeChange::instance();
             m.Tendered->setText("1");
             m.KeepAll->click();
         }},
    };
    for (const Case& c : cases) {
        Lunch& w = openWindow("L", c.opening);
        a().FlagMeal = "1";
        for (const QString& id : c.scans)
            scan(w, id);
        if (c.act)
            c.act(w);
        EXPECT_TRUE(w.Warning->text().contains(c.warning)) << c.name << ": " << w.Warning->text().toStdString();
        // The account on screen, when it has something to write.
        const QString open = w.Meals->text().isEmpty() ? QString() : w.ID->text();

        scan(w, "123");
        EXPECT_EQ(w.ID->text(), "123") << c.name;
        EXPECT_EQ(w.Meals->text(), "1") << c.name;
        EXPECT_TRUE(w.EnterID->text().isEmpty()) << c.name;
        EXPECT_TRUE(ui().messages.isEmpty()) << c.name << ": " << ui().lastMessage().toStdString();
        EXPECT_TRUE(ui().questions.isEmpty()) << c.name;
        // The visit that was on screen went into the entry list on the way.
        if (!open.isEmpty()) {
            EXPECT_EQ(w.BufferList->Cell(0, 0), open) << c.name;
        }
        w.close();
        QApplication::processEvents();
        EXPECT_TRUE(pending().last().startsWith("L|Meal|123|")) << c.name;
        exec("DELETE FROM Meal");
    }
}

// Quitting from the main window closes the till through its own closing steps: the open visit is
// stored and the closing backup file is made, also when the till was hidden by the launcher.
TEST_F(LunchWindowFixture, QuittingStoresTheVisitOnTheTillAndItsClosingBackup)
{
    Lunch& w = openWindow();
    scan(w, "12");
    scan(w, "a");
    w.setProperty(About::HiddenByLauncher, true);
    w.hide();
    About& main = About::instance();
    main.show();
    ASSERT_TRUE(filesIn("LWBackup").isEmpty());

    EXPECT_TRUE(main.close());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(Lunch::exists());
    EXPECT_TRUE(a().ending());
    const QStringList rows = pending();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_TRUE(rows[0].startsWith("L|Meal|12|Doe, Jo|1|"));
    EXPECT_TRUE(rows[1].startsWith("L|0.75|12|Doe, Jo|3|"));
    const QStringList backups = filesIn("LWBackup");
    ASSERT_EQ(backups.size(), 1);
    const QStringList lines = TillFixture::lines(folder("LWBackup") + backups[0]);
    EXPECT_EQ(lines.size(), 3);  // the heading and the two entries
    EXPECT_TRUE(ui().messages.isEmpty());
}

// A till whose visit cannot be stored stays open with it, and the program does not quit.
TEST_F(LunchWindowFixture, ATillThatCannotStoreItsVisitStopsTheQuit)
{
    Lunch& w = openWindow();
    scan(w, "12");
    About& main = About::instance();
    main.show();
    failOn("INSERT", "Meal");
    EXPECT_FALSE(main.close());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(Lunch::exists());
    EXPECT_TRUE(About::exists());
    EXPECT_FALSE(a().ending());
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.ID->text(), "12");
    EXPECT_EQ(w.Meals->text(), "1");
    EXPECT_TRUE(w.Warning->text().contains("not saved"));

    // Once the data file takes the entry again, the quit goes through.
    stopFailing("INSERT", "Meal");
    EXPECT_TRUE(main.close());
    EXPECT_TRUE(a().ending());
    ASSERT_EQ(pending().size(), 1);
    EXPECT_TRUE(pending()[0].startsWith("L|Meal|12|"));
}

// Every command button shows its whole caption, in both layouts, and the banner's circles stay
// clear of the two buttons on it.
TEST_F(LunchWindowFixture, CaptionsFitAndTheBannerButtonsStandOnPlainBackground)
{
    for (bool compact : {false, true}) {
        a().smallWindow = compact;
        setPref(346, compact ? "1" : "0");
        Lunch& w = openWindow();
        for (QPushButton* b : w.findChildren<QPushButton*>(QString(), Qt::FindDirectChildrenOnly)) {
            if (b->isCheckable() || b->isHidden() || b->text().isEmpty())
                continue;
            QStyleOptionButton option;
            option.initFrom(b);
            option.text = b->text();
            const QRect room = b->style()->subElementRect(QStyle::SE_PushButtonContents, &option, b);
            EXPECT_LE(QFontMetrics(b->font()).horizontalAdvance(b->text()), room.width())
                << (compact ? "compact " : "") << b->objectName().toStdString();
        }
        w.close();
        QApplication::processEvents();
    }
    for (const QImage& banner : {Pictures::Lunchh(), Pictures::Breakfast(), Pictures::Snack()}) {
        // The gradient runs top to bottom: under the buttons each row is one colour.
        for (int y = 13; y < 60; ++y) {
            for (int x = 760; x < banner.width(); ++x)
                ASSERT_EQ(banner.pixel(x, y), banner.pixel(banner.width() - 1, y)) << x << "," << y;
        }
    }
}
