#include "meal_report_fixture.h"

#include "main_window/launcher_windows_gui.h"
#include "main_window/menu_commands.h"
#include "platform/printer.h"
#include "platform/text_lines.h"
#include <QLineEdit>
#include "reports/meal_report_window.h"
#include "main_window/launcher.h"
#include "settings/prefs_window.h"
#include "store/schema.h"
#include "support/offscreen.h"
#include "support/pdf_pages.h"
#include "ui/calendar_date_widget.h"
#include "ui/sortable_listbox_widget.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHash>
#include <QHeaderView>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMouseEvent>
#include <functional>

namespace {

class MealReportWindow : public MealReportFixture {
protected:
    void TearDown() override
    {
        if (MealReport::exists())
            MealReport::instance().close();
        flush();
        MealReportFixture::TearDown();
    }
    static void flush() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
    // Writes a list backup, rebuilds the lunch report from it through Utilities > Rebuild Lunch and
    // the window's button, and gives the rebuild's message.
    QString rebuildFrom(const QByteArray& lines)
    {
        const QString file = documentsFolder() + "/LWBackup.txt";
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(lines);
        f.close();
        WindowDirectory windows;
        EXPECT_TRUE(MenuCommands::run(QStringLiteral("UtilitiesRebuildLunch"), windows));
        MealReport& w = MealReport::instance();
        w.show();
        ui().messages.clear();
        ui().answers = {"Rebuild Meal Report"};
        ui().fileAnswers = {file};
        w.btnRebuildMeal->click();
        return ui().lastMessage();
    }
    // CONTINUE on the rebuilt report, its summary saved.
    void continueRebuilt()
    {
        ui().answers = {"Yes"};
        MealReport::instance().ContinueMealReport->click();
        flush();
        EXPECT_FALSE(MealReport::exists());
    }
};

TEST_F(MealReportWindow, OpensForTheReportKindListsEntriesAndPostsOnContinue)
{
    addStudent(101, "Doe", "Jo", {{"Balance", "10.00"}, {"Status", "P1"}});
    sale("101", "1");
    sale("101", "2");
    sale("101", "1", {}, {}, "B");
    WindowDirectory directory;
    ASSERT_TRUE(directory.available("MealReport"));
    a().Which = "Lunch Report";
    MealReport& w = MealReport::instance();
    EXPECT_TRUE(a().MealReportOpen);
    EXPECT_EQ(w.posting().Trans, "L");
    EXPECT_EQ(w.posting().reportType, "Lunch");
    EXPECT_EQ(a().WhichLastReport, 1);
    EXPECT_EQ(w.cTable->ListCount(), 2);
    EXPECT_EQ(w.COUNT->text(), "2");
    EXPECT_EQ(w.ReportKind->text(), "Lunch Report");
    EXPECT_EQ(shell().menuOffCalls, 1);
    EXPECT_TRUE(ui().messages.isEmpty());
    w.show();

    EXPECT_EQ(w.Title[1]->text(), "Chips");
    w.FW->setText("2");
    w.MT->setText("10");
    w.MT_LostFocus();
    EXPECT_EQ(w.BulkAmt->text(), "3.50");
    w.AutoDeposit->setChecked(false);
    w.CalendarDate1->SetDate("2026-12-14");
    w.ContinueMealReport->click();
    flush();

    EXPECT_FALSE(MealReport::exists());
    EXPECT_FALSE(a().MealReportOpen);
    EXPECT_EQ(shell().menuOnCalls, 1);
    EXPECT_TRUE(ui().shown("The Meal Report was posted successfully."));
    EXPECT_EQ(students(101, "Balance"), "7.15");
    EXPECT_EQ(history("Trans, TransDate"), "L|2026-12-14 10:30:00\nM|2026-12-14 10:30:00");
    EXPECT_EQ(scalar("SELECT Meals || '/' || Total || '/' || Milk FROM Summaries"), "3/4/11");
    EXPECT_EQ(scalar("SELECT MealType FROM Meal"), "B");
    EXPECT_EQ(a().B, 1);
    EXPECT_EQ(a().L, 0);
}

TEST_F(MealReportWindow, BreakfastIsTheDefaultKindAndSnackWins)
{
    const std::pair<const char*, const char*> cases[] = {
        {"Breakfast Report", "B"}, {"Trial Breakfast", "B"}, {"trial snack", "S"}, {"Snack Report", "S"},
        {"Trial Lunch", "L"},      {"anything", "B"}};
    for (const auto& [which, trans] : cases) {
        a().Which = which;
        MealReport& w = MealReport::instance();
        EXPECT_EQ(w.posting().Trans, trans) << which;
        w.close();
        flush();
    }
}

TEST_F(MealReportWindow, WarnsWhenTheEntriesSpanSeveralDays)
{
    addStudent(101, "Doe", "Jo", {{"Balance", "10.00"}, {"Status", "P1"}});
    rdb().AddMealRecord("L", "Meal", "101", "Doe, Jo", 1, "2026-12-15 11:00:00", 1, {});
    rdb().AddMealRecord("L", "Meal", "101", "Doe, Jo", 1, "2026-12-16 11:00:00", 2, {});
    a().Which = "Lunch Report";
    MealReport::instance();
    ASSERT_EQ(ui().messages.size(), 1);
    EXPECT_TRUE(ui().messages[0].startsWith("It has been detected that the entries on this list were entered on at "
                                            "least two different days.\r\r"));
}

TEST_F(MealReportWindow, ShiftDoubleClickDeletesExactlyThatEntry)
{
    addStudent(101, "Doe", "Jo", {{"Balance", "10.00"}, {"Status", "P1"}});
    sale("101", "1");
    const qint64 kept = sale("101", "3", "2.00", "2:::A:*:Cookie:*:0.75:::B:*:Chips:*:1.25:::");
    a().Which = "Lunch Report";
    MealReport& w = MealReport::instance();
    // Without Shift: the entry's items.
    w.cTable->SetListIndex(1);
    w.cTable_DoubleClick();
    EXPECT_EQ(ui().lastMessage(), "Ala Carte Items:\r     Cookie\r     Chips\r");
    // With Shift: the deletion, answered.
    ui().shift = true;
    w.cTable->SetListIndex(0);
    ui().answers = {"Delete Entry"};
    w.cTable_DoubleClick();
    EXPECT_EQ(ui().questions.back().message, "You are about to delete an entry");
    EXPECT_EQ(w.cTable->ListCount(), 1);
    EXPECT_EQ(w.COUNT->text(), "1");
    EXPECT_EQ(scalar("SELECT group_concat(CAST(rowid AS TEXT)) FROM (SELECT rowid FROM Meal ORDER BY rowid) AS m"), QString::number(kept));
}

// A report whose list has nothing left to post (its one entry deleted at the list) still saves
// its summary, as every real run does, but it does not say it posted: it says what it did.
TEST_F(MealReportWindow, AListWithNothingToPostSaysSoAndNotThatItPosted)
{
    addStudent(101, "Doe", "Jo", {{"Balance", "10.00"}, {"Status", "P1"}});
    sale("101", "1");
    WindowDirectory directory;
    ASSERT_TRUE(Launcher::press("LunchRptBtn", directory));
    MealReport& w = MealReport::instance();
    ui().shift = true;
    w.cTable->SetListIndex(0);
    ui().answers = {"Delete Entry"};
    w.cTable_DoubleClick();
    ui().shift = false;
    ASSERT_EQ(w.cTable->ListCount(), 0);
    const QString summaries = scalar("SELECT count(*) FROM Summaries");
    ui().messages.clear();
    w.ContinueMealReport->click();
    flush();
    EXPECT_FALSE(ui().shown("posted successfully")) << ui().messages.join('|').toStdString();
    EXPECT_TRUE(ui().shown("The Meal Report had no entries to post, so no account was charged; its summary was saved."))
        << ui().messages.join('|').toStdString();
    EXPECT_EQ(scalar("SELECT count(*) FROM Summaries"), QString::number(summaries.toInt() + 1));
    EXPECT_EQ(CentsValue(students(101, "Balance")), 1000);
}

TEST_F(MealReportWindow, AfterAnIDSortEachRowShowsAndDeletesItsOwnEntry)
{
    QHash<QString, qint64> entry;
    for (const char* id : {"103", "101", "102"}) {
        addStudent(QString(id).toLongLong(), "Name", id, {{"Balance", "10.00"}, {"Status", "P1"}});
        entry.insert(id, sale(id, "3", "1.00", QStringLiteral("1:::A:*:Item%1:*:1.00:::").arg(id)));
    }
    a().Which = "Lunch Report";
    MealReport& w = MealReport::instance();
    offscreen::clickHeading(w.cTable->header(), 0);
    const QStringList ids{"101", "102", "103"};
    for (int row = 0; row < 3; ++row) {
        ASSERT_EQ(w.cTable->Cell(row, 0), ids[row]);
        w.cTable->SetListIndex(row);
        w.cTable_DoubleClick();
        EXPECT_EQ(ui().lastMessage(), "Ala Carte Items:\r     Item" + ids[row] + "\r") << row;
    }
    ui().shift = true;
    w.cTable->SetListIndex(0);
    ui().answers = {"Delete Entry"};
    w.cTable_DoubleClick();
    ui().shift = false;
    EXPECT_TRUE(ui().questions.back().explanation.contains("101"));
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM Meal WHERE rowid = " + QString::number(entry.value("101"))), "0");
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM Meal"), "2");
    EXPECT_EQ(w.cTable->Cell(0, 0), "102");
}

// The rebuild leaves columns 4 to 7 without room; Expand gives each of the nine columns an equal
// share.
TEST_F(MealReportWindow, ExpandAfterARebuildShowsEveryColumn)
{
    const QString file = documentsFolder() + "/rebuild.txt";
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("mealamt\tmealid\tmealname\tmealtrans\tmealtype\tMealDate\tTransNumber\tAlaCarte\n"
            "Meal\t101\tDoe, Jo\t1\tL\t2026/12/15 11:00\t5\t\n");
    f.close();
    WindowDirectory windows;
    ASSERT_TRUE(MenuCommands::run(QStringLiteral("UtilitiesRebuildLunch"), windows));
    MealReport& w = MealReport::instance();
    ui().answers = {"Rebuild Meal Report"};
    ui().fileAnswers = {file};
    w.btnRebuildMeal->click();
    ASSERT_EQ(w.cTable->ListCount(), 1);
    for (int c = 4; c <= 7; ++c)
        EXPECT_TRUE(w.cTable->isColumnHidden(c)) << c;
    ASSERT_FALSE(w.Expand->isHidden());

    w.Expand->click();
    const int share = w.cTable->viewport()->width() / 9;
    for (int c = 0; c < 9; ++c) {
        EXPECT_FALSE(w.cTable->isColumnHidden(c)) << c;
        EXPECT_NEAR(w.cTable->columnWidth(c), share, 1) << c;
    }
}

// A pending list that cannot be read is not a list of nothing pending: it is said, and the
// empty report cannot be posted.
TEST_F(MealReportWindow, APendingListThatCannotBeReadIsSaidAndCannotBePosted)
{
    addStudent(101, "Doe", "Jo", {{"Balance", "10.00"}, {"Status", "P1"}});
    sale("101", "1");
    exec("ALTER TABLE Meal RENAME TO MealElsewhere");
    WindowDirectory windows;
    ASSERT_TRUE(MenuCommands::run(QStringLiteral("ReportsLunchReport"), windows));
    MealReport& w = MealReport::instance();
    EXPECT_EQ(w.cTable->ListCount(), 0);
    EXPECT_TRUE(ui().shown("error MealLoadReport"));
    EXPECT_EQ(ui().beeps, 1);
    EXPECT_TRUE(w.ContinueMealReport->isHidden());
    w.close();
    flush();
    exec("ALTER TABLE MealElsewhere RENAME TO Meal");
    EXPECT_EQ(CentsValue(students(101, "Balance")), 1000);
    EXPECT_EQ(scalar("SELECT count(*) FROM Meal"), "1");
}

// A double-click where no entry is beeps; with Shift held and a row selected it deletes nothing.
TEST_F(MealReportWindow, ADoubleClickWhereNoEntryIsBeeps)
{
    sale("101", "1");
    WindowDirectory windows;
    ASSERT_TRUE(MenuCommands::run(QStringLiteral("ReportsLunchReport"), windows));
    MealReport& w = MealReport::instance();
    ASSERT_EQ(w.cTable->ListCount(), 1);
    w.cTable->SetListIndex(0);
    ui().shift = true;
    QWidget* viewport = w.cTable->viewport();
    const QPointF at(5, viewport->height() - 5);
    ASSERT_EQ(w.cTable->itemAt(at.toPoint()), nullptr);
    QMouseEvent click(QEvent::MouseButtonDblClick, at, viewport->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(viewport, &click);
    ui().shift = false;
    EXPECT_EQ(ui().beeps, 1);
    EXPECT_TRUE(ui().questions.isEmpty());
    EXPECT_EQ(w.cTable->ListCount(), 1);
    EXPECT_EQ(scalar("SELECT count(*) FROM Meal"), "1");
}

}  // namespace

namespace {

// A bulk count whose price is not set would come to nothing: CONTINUE refuses it and names it,
// and no deposit of .00 reaches the pending deposits.
TEST_F(MealReportWindow, ABulkCountWithoutAPriceIsRefusedAndNothingIsDeposited)
{
    addStudent(101, "Doe", "Jo", {{"Balance", "10.00"}, {"Status", "P1"}});
    sale("101", "1");
    struct Case {
        const char* field;
        const char* price;  // the setting emptied: CG lunch, AG lunch, P1 milk
        const char* named;
    };
    const Case cases[] = {{"GC", "108", "Guest Child"}, {"GA", "109", "Guest Adult"}, {"MT", "124", "Milk Tickets"}};
    const QString before = state();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        const QString kept = scalar("SELECT PValue FROM Prefs WHERE PNumber = ?", {c.price});
        exec("UPDATE Prefs SET PValue = '' WHERE PNumber = ?", {c.price});
        WindowDirectory directory;
        ASSERT_TRUE(Launcher::press("LunchRptBtn", directory));
        MealReport& w = MealReport::instance();
        // Milk tickets as well: the bulk money is above zero, so the deposits would be written.
        w.MT->setText("2");
        w.findChild<QLineEdit*>(c.field)->setText("1");
        w.MT_LostFocus();
        ui().messages.clear();
        w.ContinueMealReport->click();
        flush();
        ASSERT_EQ(ui().messages.size(), 1);
        EXPECT_TRUE(ui().messages[0].contains(c.named)) << ui().messages[0].toStdString();
        EXPECT_TRUE(ui().messages[0].contains("press CONTINUE again")) << ui().messages[0].toStdString();
        ASSERT_TRUE(MealReport::exists());
        EXPECT_EQ(state(), before);
        EXPECT_FALSE(locked());
        w.close();
        flush();
        exec("UPDATE Prefs SET PValue = ? WHERE PNumber = ?", {kept, c.price});
    }

    // With its price set the same count is deposited at that price.
    WindowDirectory directory;
    ASSERT_TRUE(Launcher::press("LunchRptBtn", directory));
    MealReport& w = MealReport::instance();
    w.GC->setText("1");
    w.GC_LostFocus();
    w.ContinueMealReport->click();
    flush();
    EXPECT_TRUE(ui().shown("The Meal Report was posted successfully."));
    EXPECT_EQ(scalar("SELECT group_concat(MealID || '=' || MealAmt, ';') FROM Meal"), "-2=1.5");
}

// A stored 0.00 is a price: free guests and milk tickets are counted and no deposit of nothing is
// written. A price that fails its check is named as one that cannot be used.
TEST_F(MealReportWindow, ABulkCountAtAZeroPriceIsCountedAndAnUnusablePriceIsNamed)
{
    addStudent(101, "Doe", "Jo", {{"Balance", "10.00"}, {"Status", "P1"}});
    struct Case {
        const char* field;
        const char* setting;  // CG lunch, AG lunch, P1 milk
        const char* stored;
        const char* summaryColumn;  // where the count shows; empty when refused
    };
    const Case cases[] = {
        {"GC", "108", "0.00", "CG"}, {"GA", "109", "0", "AG"}, {"MT", "124", ".00", "Milk"},
        {"GC", "108", "abc", ""},    {"MT", "124", "-1", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + "=" + c.stored);
        const QString kept = scalar("SELECT PValue FROM Prefs WHERE PNumber = ?", {c.setting});
        exec("UPDATE Prefs SET PValue = ? WHERE PNumber = ?", {c.stored, c.setting});
        exec("DELETE FROM Summaries");
        sale("101", "1");
        const QString before = state();
        WindowDirectory directory;
        ASSERT_TRUE(Launcher::press("LunchRptBtn", directory));
        MealReport& w = MealReport::instance();
        w.findChild<QLineEdit*>(c.field)->setText("2");
        w.MT_LostFocus();
        ui().messages.clear();
        w.ContinueMealReport->click();
        flush();
        ASSERT_FALSE(ui().messages.isEmpty());
        if (*c.summaryColumn) {
            EXPECT_EQ(ui().messages[0], "The Meal Report was posted successfully.");
            EXPECT_EQ(scalar(QStringLiteral("SELECT %1 FROM Summaries").arg(c.summaryColumn)), "2");
            EXPECT_EQ(scalar("SELECT count(*) FROM Meal"), "0");
        } else {
            ASSERT_EQ(ui().messages.size(), 1);
            EXPECT_TRUE(ui().messages[0].contains("cannot be used")) << ui().messages[0].toStdString();
            EXPECT_TRUE(ui().messages[0].contains(QLatin1String("the stored value \"") + c.stored))
                << ui().messages[0].toStdString();
            EXPECT_FALSE(ui().messages[0].contains("not set")) << ui().messages[0].toStdString();
            EXPECT_EQ(state(), before);
            EXPECT_FALSE(locked());
            w.close();
            flush();
            exec("DELETE FROM Meal");
        }
        exec("UPDATE Prefs SET PValue = ? WHERE PNumber = ?", {kept, c.setting});
    }
}

// The posting charges the prices stored when it runs: a price saved at another station after
// the report opened is named before anything is charged, and the next CONTINUE posts with it.
TEST_F(MealReportWindow, APriceSavedAtAnotherStationIsNamedBeforeAnythingIsCharged)
{
    addStudent(101, "Doe", "Jo", {{"Balance", "10.00"}, {"Status", "P1"}});
    sale("101", "1");
    WindowDirectory directory;
    ASSERT_TRUE(Launcher::press("LunchRptBtn", directory));
    MealReport& w = MealReport::instance();
    w.GC->setText("1");
    w.GC_LostFocus();
    EXPECT_EQ(w.BulkAmt->text(), "1.50");

    std::unique_ptr<db::Connection> station = otherStation();
    ASSERT_TRUE(station);
    ASSERT_TRUE(station->execute("UPDATE Prefs SET PValue = ? WHERE PNumber = ?", {QStringLiteral("3.00"), QStringLiteral("104")}));
    ASSERT_TRUE(station->execute("UPDATE Prefs SET PValue = ? WHERE PNumber = ?", {QStringLiteral("2"), QStringLiteral("108")}));
    const QString before = state();
    ui().messages.clear();
    w.ContinueMealReport->click();
    flush();
    ASSERT_EQ(ui().messages.size(), 1);
    EXPECT_EQ(ui().messages[0].toStdString(),
              "Prices were saved after this report was opened:\r\r"
              "The Lunch price for Pay-1 on the Rates tab of Preferences: shown 2.50, stored now 3.00\r"
              "The Lunch price for Guest Child on the Rates tab of Preferences: shown 1.50, stored now 2.00\r\r"
              "Nothing was posted. The report now uses the stored prices: press CONTINUE again to post with them, or "
              "close the report.");
    EXPECT_EQ(state(), before);
    EXPECT_FALSE(locked());
    ASSERT_TRUE(MealReport::exists());
    EXPECT_EQ(w.BulkAmt->text(), "2.00");

    w.ContinueMealReport->click();
    flush();
    EXPECT_TRUE(ui().shown("The Meal Report was posted successfully."));
    EXPECT_EQ(students(101, "Balance"), "7");
    EXPECT_EQ(history("Trans, Amount"), "L|3.00");
    EXPECT_EQ(scalar("SELECT group_concat(MealID || '=' || MealAmt, ';') FROM Meal"), "-2=2");
}

// A price saved in this station's own Preferences while the report is open is named as one
// saved at another station is: the report showed the price it had when it opened.
TEST_F(MealReportWindow, APriceSavedInThisStationsPreferencesIsNamedBeforeAnythingIsCharged)
{
    addStudent(101, "Doe", "Jo", {{"Balance", "10.00"}, {"Status", "P1"}});
    sale("101", "1");
    WindowDirectory directory;
    ASSERT_TRUE(Launcher::press("LunchRptBtn", directory));
    MealReport& w = MealReport::instance();

    ASSERT_TRUE(Launcher::press("PreferencesBtn", directory));
    ASSERT_TRUE(PrefsWnd::exists());
    PrefsWnd& prefs = PrefsWnd::instance();
    ASSERT_EQ(prefs.MR(3)->text(), "2.50");
    prefs.MR(3)->setFocus();
    prefs.MR(3)->selectAll();
    offscreen::type(prefs.MR(3), "3.00");
    prefs.close();
    offscreen::settle();
    ASSERT_FALSE(PrefsWnd::exists()) << ui().lastMessage().toStdString();
    ASSERT_EQ(scalar("SELECT PValue FROM Prefs WHERE PNumber = '104'"), "3.00");

    const QString before = state();
    ui().messages.clear();
    w.ContinueMealReport->click();
    flush();
    ASSERT_EQ(ui().messages.size(), 1);
    EXPECT_EQ(ui().messages[0].toStdString(),
              "Prices were saved after this report was opened:\r\r"
              "The Lunch price for Pay-1 on the Rates tab of Preferences: shown 2.50, stored now 3.00\r\r"
              "Nothing was posted. The report now uses the stored prices: press CONTINUE again to post with them, or "
              "close the report.");
    EXPECT_EQ(state(), before);
    EXPECT_FALSE(locked());

    w.ContinueMealReport->click();
    flush();
    EXPECT_TRUE(ui().shown("The Meal Report was posted successfully."));
    EXPECT_EQ(history("Trans, Amount"), "L|3.00");
}

TEST_F(MealReportWindow, TabGoesThroughTheBulkRowsInLetterOrder)
{
    a().Which = "Lunch Report";
    MealReport& w = MealReport::instance();
    w.show();
    const std::pair<QWidget*, QWidget*> steps[] = {
        {w.GA, w.Qty[0]}, {w.Qty[9], w.Qty[10]}, {w.Qty[12], w.Qty[13]}, {w.Qty[25], w.AutoDeposit}};
    for (const auto& [from, to] : steps)
        EXPECT_EQ(from->nextInFocusChain(), to) << from->objectName().toStdString();
    EXPECT_FALSE(w.ContinueMealReport->isDefault());
    EXPECT_FALSE(w.Refresh->isVisible());
    EXPECT_FALSE(w.EFShortDate->isVisible());
}

// An entry that another station took or renumbered meanwhile: one renumbered by Change ID is still
// the entry picked and goes; one posted, or whose row holds another entry now, is not shown as
// deleted: the user is told why, and the report shows the entries as stored.
TEST_F(MealReportWindow, ADeleteThatDeletesNothingSaysWhyAndShowsTheListAsStored)
{
    const QString notDeleted = QStringLiteral("The entry 101 Name 101 (Meal) was not deleted: ");
    const QString asStored = QStringLiteral("\rThe list now shows the pending entries as stored.");
    struct Case {
        const char* what;
        QStringList elsewhere;  // what the other station does meanwhile
        QString told;           // nothing: the entry was deleted
        QStringList listed;     // the list's accounts afterwards
    };
    const Case cases[] = {
        {"renumbered",
         {"UPDATE Students SET ID = 1101 WHERE ID = 101", "UPDATE Meal SET MealID = '1101' WHERE MealID = '101'"},
         {},
         {"103"}},
        {"posted",
         {"DELETE FROM Meal WHERE MealID = '101'",
          "INSERT INTO History (HistoryID, Trans, Amount, MealDate) VALUES (101, 'L', '2.50', '2026/12/16')"},
         notDeleted + "it was posted meanwhile and is no longer pending." + asStored,
         {"103", "104"}},
        {"its row another entry",
         {"UPDATE Meal SET MealID = '102', MealDate = '2026/12/16 11:05' WHERE MealID = '101'"},
         notDeleted + "its place in the pending list now holds another entry." + asStored,
         {"102", "103", "104"}},
    };
    addStudent(101, "Doe", "Jo", {{"Balance", "10.00"}, {"Status", "P1"}});
    for (const Case& c : cases) {
        exec("DELETE FROM Meal");
        exec("DELETE FROM History");
        exec("UPDATE Students SET ID = 101 WHERE ID = 1101");
        const qint64 picked = sale("101", "1");
        sale("103", "1");
        WindowDirectory windows;
        ASSERT_TRUE(MenuCommands::run(QStringLiteral("ReportsLunchReport"), windows));
        MealReport& w = MealReport::instance();
        w.show();
        ASSERT_EQ(w.cTable->ListCount(), 2) << c.what;
        const int row = w.cTable->Cell(0, 0) == "101" ? 0 : 1;
        ASSERT_EQ(w.cTable->Cell(row, 0), "101");

        std::unique_ptr<db::Connection> other = otherStation();
        ASSERT_TRUE(other);
        // An entry of its own, which the list shows once it is read again.
        ASSERT_TRUE(other->execute("INSERT INTO Meal (MealType, MealID, MealAmt, MealName, MealTrans, MealDate, "
                                   "TransNumber) VALUES ('L2', '104', 'Meal', 'Name 104', 1, '2026/12/16', 1)"));
        for (const QString& sql : c.elsewhere)
            ASSERT_TRUE(other->execute(sql)) << c.what << ": " << other->errorMessage().toStdString();
        const qsizetype told = ui().messages.size();
        ui().shift = true;
        ui().answers = {"Delete Entry"};
        offscreen::doubleClickRow(w.cTable, row);
        ui().shift = false;

        if (c.told.isEmpty()) {
            EXPECT_EQ(ui().messages.size(), told) << c.what;
            EXPECT_EQ(scalar("SELECT count(*) FROM Meal WHERE rowid = " + QString::number(picked)), "0") << c.what;
        } else {
            EXPECT_EQ(ui().lastMessage(), c.told) << c.what;
        }
        QStringList listed;
        for (int r = 0; r < w.cTable->ListCount(); ++r)
            listed << w.cTable->Cell(r, 0);
        listed.sort();
        EXPECT_EQ(listed, c.listed) << c.what;
        EXPECT_EQ(w.COUNT->text(), QString::number(c.listed.size())) << c.what;
        w.close();
        flush();
    }
}


// A rebuilt report holds entries that are not pending: a delete refused because another station
// posted or deleted the picked entry takes that entry off the list and keeps every other row, the
// rebuilt ones with their marks included, so that the posting charges all of them.
TEST_F(MealReportWindow, ARefusedDeleteAfterARebuildKeepsTheRebuiltRowsAndThePostingChargesThem)
{
    const QString notDeleted = QStringLiteral("The entry 101 Name 101 (Meal) was not deleted: ");
    const QString asStored = QStringLiteral("\rThe list now shows the pending entries as stored.");
    struct Case {
        const char* what;
        QStringList elsewhere;  // what the other station does meanwhile
        QString told;
    };
    const Case cases[] = {
        {"posted",
         {"DELETE FROM Meal WHERE MealID = '101'",
          "INSERT INTO History (HistoryID, Trans, Amount, MealDate) VALUES (101, 'L', '2.50', '2026/12/16')"},
         notDeleted + "it was posted meanwhile and is no longer pending." + asStored},
        {"deleted",
         {"DELETE FROM Meal WHERE MealID = '101'"},
         notDeleted + "it is no longer pending; it was deleted or posted meanwhile." + asStored},
    };
    const QString file = documentsFolder() + "/rebuild.txt";
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("mealamt\tmealid\tmealname\tmealtrans\tmealtype\tMealDate\tTransNumber\tAlaCarte\n"
            "Meal\t102\tName, 102\t1\tL\t2026/12/15 11:00\t5\t\n"
            "Meal\t104\tName, 104\t1\tL\t2026/12/15 11:05\t6\t\n");  // already in the history
    f.close();
    for (qint64 id : {101, 102, 103, 104, 105})
        addStudent(id, "Name", QString::number(id), {{"Balance", "10.00"}, {"Status", "P1"}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        exec("DELETE FROM Meal");
        exec("DELETE FROM History");
        exec("DELETE FROM Summaries");
        exec("UPDATE Students SET Balance = '10.00'");
        exec("INSERT INTO History (HistoryID, Trans, Amount, MealDate) VALUES (104, 'L', '2.50', '2026/12/15 11:05')");
        exec("INSERT INTO History (HistoryID, Trans, Amount, MealDate) VALUES (105, 'L', '2.50', '2026/12/16')");
        sale("101", "1");
        sale("103", "1");
        sale("105", "1");  // pending, and charged: a pending entry is pending, whatever its account's history holds
        WindowDirectory windows;
        ASSERT_TRUE(MenuCommands::run(QStringLiteral("UtilitiesRebuildLunch"), windows));
        MealReport& w = MealReport::instance();
        w.show();
        ui().answers = {"Rebuild Meal Report"};
        ui().fileAnswers = {file};
        w.btnRebuildMeal->click();
        ASSERT_EQ(ui().lastMessage(), "Your report has been rebuilt!\r1 entry of the file had never been posted, and "
                                      "CONTINUE charges it to its account, listed under the number the account has "
                                      "now: # 102 Name, 102.");
        ASSERT_EQ(w.cTable->ListCount(), 5);

        std::unique_ptr<db::Connection> other = otherStation();
        ASSERT_TRUE(other);
        for (const QString& sql : c.elsewhere)
            ASSERT_TRUE(other->execute(sql)) << other->errorMessage().toStdString();
        other.reset();
        int row = 0;
        while (row < w.cTable->ListCount() && w.cTable->Cell(row, 0) != "101")
            ++row;
        ASSERT_LT(row, w.cTable->ListCount());
        ui().shift = true;
        ui().answers = {"Delete Entry"};
        offscreen::doubleClickRow(w.cTable, row);
        ui().shift = false;
        EXPECT_EQ(ui().lastMessage(), c.told);

        QStringList listed;
        for (int r = 0; r < w.cTable->ListCount(); ++r)
            listed << w.cTable->Cell(r, 0) + w.cTable->Cell(r, 8);
        listed.sort();
        EXPECT_EQ(listed, QStringList({"102", "103", "104X", "105"}));
        EXPECT_EQ(w.COUNT->text(), "4");

        ui().answers = {"Yes"};  // the summary of a rebuilt report
        w.ContinueMealReport->click();
        flush();
        EXPECT_FALSE(MealReport::exists());
        EXPECT_TRUE(ui().shown("The Meal Report was posted successfully."));
        const std::pair<qint64, QString> balances[] = {{101, "10"}, {102, "7.5"}, {103, "7.5"}, {104, "10"}, {105, "7.5"}};
        for (const auto& [id, balance] : balances)
            EXPECT_EQ(students(id, "Balance"), balance) << id;
        QStringList charged = history("HistoryID", "TransDate IS NOT NULL").split('\n');
        charged.sort();
        EXPECT_EQ(charged, QStringList({"102", "103", "105"}));
        EXPECT_EQ(scalar("SELECT count(*) FROM Meal"), "0");
    }
}

// Change ID at another station between the listing and CONTINUE moves the account's pending
// entries to its new number, in their own rows: each listed entry is charged to the child it
// belongs to under the number the child has now, and the closing message says so. An entry
// deleted there is passed over and told as what became of it, and a corrected name changes nothing.
TEST_F(MealReportWindow, AnEntryRenumberedAfterTheListingIsChargedToItsChildUnderItsNumberNow)
{
    const auto changeID = &AppFixture::changeIDStatements;
    const QString posted = QStringLiteral("The Meal Report was posted successfully.");
    struct Case {
        const char* what;
        QStringList elsewhere;
        bool numberGivenAgain;  // a new child Cy gets 101 afterwards
        QVector<std::pair<const char*, qint64>> balances;  // by first name, in cents
        QString told;
    };
    const Case cases[] = {
        {"renumbered", changeID(101, 1101), false, {{"Ann", 750}, {"Bob", 750}},
         posted + "\r1 entry's account was given another number after the list was loaded; it was charged under its "
                  "number now: # 101 Doe, Ann, now # 1101."},
        {"renumbered, its number given again", changeID(101, 1101), true, {{"Ann", 750}, {"Bob", 750}, {"Cy", 1000}},
         posted + "\r1 entry's account was given another number after the list was loaded; it was charged under its "
                  "number now: # 101 Doe, Ann, now # 1101."},
        {"swapped through a spare", changeID(101, 9999) + changeID(102, 101) + changeID(9999, 102), false,
         {{"Ann", 750}, {"Bob", 750}},
         posted + "\r2 entries' accounts were given other numbers after the list was loaded; they were charged under "
                  "their numbers now: # 101 Doe, Ann, now # 102; # 102 Doe, Bob, now # 101."},
        {"deleted, its number given again",
         {"DELETE FROM Meal WHERE MealID = '101'", "DELETE FROM Students WHERE ID = 101"}, true,
         {{"Bob", 750}, {"Cy", 1000}},
         posted + "\r1 entry was not charged: it was taken off the pending entries after the list was loaded (voided "
                  "at a till, deleted or cleared, or its account deleted): # 101 Doe, Ann.\r0 entries of this kind are "
                  "still pending."},
        {"deleted, its number not given again",
         {"DELETE FROM Meal WHERE MealID = '101'", "DELETE FROM Students WHERE ID = 101"}, false, {{"Bob", 750}},
         posted + "\r1 entry was not charged: its account was deleted after the list was loaded, and its pending "
                  "entries with it: # 101 Doe, Ann.\r0 entries of this kind are still pending."},
        {"voided at a till", {"DELETE FROM Meal WHERE MealID = '101'"}, false, {{"Ann", 1000}, {"Bob", 750}},
         posted + "\r1 entry was not charged: it was taken off the pending entries after the list was loaded (voided "
                  "at a till, deleted or cleared, or its account deleted): # 101 Doe, Ann.\r0 entries of this kind are "
                  "still pending."},
        {"renumbered, then voided", changeID(101, 1101) + QStringList{"DELETE FROM Meal WHERE MealID = '1101'"}, true,
         {{"Ann", 1000}, {"Bob", 750}, {"Cy", 1000}},
         posted + "\r1 entry was not charged: it was taken off the pending entries after the list was loaded (voided "
                  "at a till, deleted or cleared, or its account deleted): # 101 Doe, Ann.\r0 entries of this kind are "
                  "still pending."},
        {"name corrected", {"UPDATE Students SET Last = 'Doe-Smith' WHERE ID = 101"}, false, {{"Ann", 750}, {"Bob", 750}},
         posted},
    };
    a().setPrinter(std::make_unique<platform::PdfPrinter>(programFolder()));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const char* table : {"Meal", "History", "Summaries"})
            exec(QStringLiteral("DELETE FROM ") + table);
        exec("DELETE FROM Students WHERE ID > 0");
        addStudent(101, "Doe", "Ann", {{"Balance", "10.00"}, {"Status", "P1"}});
        addStudent(102, "Doe", "Bob", {{"Balance", "10.00"}, {"Status", "P1"}});
        rdb().AddMealRecord("L", "Meal", "101", "Doe, Ann", 1, "2026/12/16 11:00:01", 1, {});
        rdb().AddMealRecord("L", "Meal", "102", "Doe, Bob", 1, "2026/12/16 11:00:02", 2, {});
        WindowDirectory windows;
        ASSERT_TRUE(MenuCommands::run(QStringLiteral("ReportsLunchReport"), windows));
        MealReport& w = MealReport::instance();
        ASSERT_EQ(w.cTable->ListCount(), 2);

        std::unique_ptr<db::Connection> other = otherStation();
        ASSERT_TRUE(other);
        for (const QString& sql : c.elsewhere)
            ASSERT_TRUE(other->execute(sql)) << sql.toStdString() << ": " << other->errorMessage().toStdString();
        other.reset();
        if (c.numberGivenAgain)
            addStudent(101, "Roe", "Cy", {{"Balance", "10.00"}, {"Status", "P1"}});
        ui().messages.clear();
        w.AutoDeposit->setChecked(false);
        w.ContinueMealReport->click();
        flush();

        EXPECT_EQ(ui().messages, QStringList{c.told});
        for (const auto& [first, cents] : c.balances)
            EXPECT_EQ(CentsValue(scalar("SELECT Balance FROM Students WHERE First = ?", {first})), cents) << first;
        // Every charge has its history row under the number its child has now.
        for (const auto& [first, cents] : c.balances)
            EXPECT_EQ(scalar("SELECT count(*) FROM History h JOIN Students s ON s.ID = h.HistoryID WHERE s.First = ?",
                             {first}),
                      cents < 1000 ? "1" : "0")
                << first;
        EXPECT_EQ(scalar("SELECT count(*) FROM Meal"), "0");
        EXPECT_FALSE(MealReport::exists());
    }
}

}  // namespace

namespace {

const char* const kGuidA = "0123456789abcdef0123456789abcdef";
const char* const kGuidB = "fedcba9876543210fedcba9876543210";

// A rebuilt lunch is known by its identity wherever it went, and an entry of an older till file or
// of older history by its own record's posting of its moment, never by another child's: Bo's lunch
// lost at till 1 is charged although Al's at till 2 in the same second was posted; a name corrected
// since the sale is the same child; a child renumbered or swapped since is found as herself and the
// one who holds her old number now pays nothing.
TEST_F(MealReportWindow, ARebuiltEntryIsKnownByItsIdentityOrItsOwnRecordNeverByAnotherChildsPosting)
{
    const QByteArray header = "mealamt\tmealid\tmealname\tmealtrans\tmealtype\tMealDate\tTransNumber\tAlaCarte\tGuid\n";
    const QByteArray older = "mealamt\tmealid\tmealname\tmealtrans\tmealtype\tMealDate\tTransNumber\tAlaCarte\n";
    struct Case {
        const char* what;
        QByteArray file;
        QStringList before;  // what the data file holds before the rebuild
        std::vector<std::pair<qint64, QString>> balances;
        QString historyOfBo;  // the rows charged to Bo's record by CONTINUE, with their identity
    };
    const QString lunch = "INSERT INTO History (HistoryID, Trans, Amount, MealDate, EntryGuid) VALUES ";
    const Case cases[] = {
        {"another child's lunch of the same second, with identities",
         header + "Meal\t101\tDoe, Bo\t1\tL\t2026-12-15 11:00:00\t7\t\t" + kGuidA + "\n"
                  "Meal\t102\tSmith, Al\t1\tL\t2026-12-15 11:00:00\t3\t\t" + kGuidB + "\n",
         {lunch + "(102, 'L', '2.50', '2026-12-15 11:00:00', '" + kGuidB + "')"},
         {{101, "7.5"}, {102, "10"}},
         QString("101|") + kGuidA},
        {"another child's lunch of the same second, an older file and older history",
         older + "Meal\t101\tDoe, Bo\t1\tL\t2026-12-15 11:00:00\t7\t\n"
                 "Meal\t102\tSmith, Al\t1\tL\t2026-12-15 11:00:00\t3\t\n",
         {lunch + "(102, 'L', '2.50', '2026-12-15 11:00:00', NULL)"},
         {{101, "7.5"}, {102, "10"}},
         "101|"},
        {"a name corrected since the sale",
         header + "Meal\t101\tDow, Bo\t1\tL\t2026-12-15 11:00:00\t7\t\t" + kGuidA + "\n",
         {},
         {{101, "7.5"}, {102, "10"}},
         QString("101|") + kGuidA},
        {"posted, then Change ID and a swap: Al holds Bo's old number",
         header + "Meal\t101\tDoe, Bo\t1\tL\t2026-12-15 11:00:00\t7\t\t" + kGuidA + "\n",
         {"UPDATE Students SET ID = 201 WHERE ID = 101", "UPDATE Students SET ID = 101 WHERE ID = 102",
          lunch + "(201, 'L', '2.50', '2026-12-15 11:00:00', '" + kGuidA + "')"},
         {{201, "10"}, {101, "10"}},
         ""},
        {"posted before identities, then Change ID, an older file",
         older + "Meal\t101\tDoe, Bo\t1\tL\t2026-12-15 11:00:00\t7\t\n",
         {"UPDATE Students SET ID = 201 WHERE ID = 101", lunch + "(201, 'L', '2.50', '2026-12-15 11:00:00', NULL)"},
         {{201, "10"}, {102, "10"}},
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        exec("DELETE FROM Students WHERE ID <> -1");
        exec("DELETE FROM History");
        exec("DELETE FROM Summaries");
        addStudent(101, "Doe", "Bo", {{"Balance", "10.00"}, {"Status", "P1"}});
        addStudent(102, "Smith", "Al", {{"Balance", "10.00"}, {"Status", "P1"}});
        for (const QString& sql : c.before)
            exec(sql);
        const QString rebuilt = rebuildFrom(c.file);
        EXPECT_TRUE(rebuilt.startsWith("Your report has been rebuilt!")) << rebuilt.toStdString();
        EXPECT_FALSE(rebuilt.contains("please check")) << rebuilt.toStdString();
        continueRebuilt();
        EXPECT_TRUE(ui().shown("The Meal Report was posted successfully."));
        for (const auto& [id, balance] : c.balances)
            EXPECT_EQ(students(id, "Balance"), balance) << id;
        EXPECT_EQ(history("HistoryID, EntryGuid", "TransDate IS NOT NULL"), c.historyOfBo);
    }
}

// A lunch lost at the till and found in an older till file (no identities): its child was
// renumbered since through Change ID and her number given to her brother through Add. The record
// of holders says whose the number was at the sale: the rebuild lists it under her number now and
// CONTINUE charges her, never her brother who holds the number the till wrote.
TEST_F(MealReportWindow, ALunchIsChargedToWhoHeldItsNumberAtTheSaleWhereverHerNumberIsNow)
{
    VRN& vrn = *a().RDB;
    addStudent(101, "Doe", "Bo", {{"Balance", "10.00"}, {"Status", "P1"}});
    clock().set(QDateTime(QDate(2026, 12, 15), QTime(9, 0)));
    ASSERT_TRUE(vrn.ChangeAccountID(QStringLiteral("101"), QStringLiteral("201")));
    clock().set(QDateTime(QDate(2026, 12, 15), QTime(13, 0)));
    ASSERT_TRUE(vrn.ChangeAccountID(QStringLiteral("201"), QStringLiteral("101")));  // back for lunch
    clock().set(QDateTime(QDate(2026, 12, 16), QTime(8, 0)));
    ASSERT_TRUE(vrn.ChangeAccountID(QStringLiteral("101"), QStringLiteral("301")));
    a().ClearVariables();
    a().ID = QStringLiteral("101");
    a().Last = QStringLiteral("Doe");
    a().First = QStringLiteral("Cy");
    a().Balance = QStringLiteral("10.00");
    a().Status = QStringLiteral("P1");
    a().FamID.clear();
    ASSERT_TRUE(vrn.AddRecord());
    clock().set(QDateTime(QDate(2026, 12, 16), QTime(10, 30)));

    // Sold at 13:30 on the 15th, when Bo held 101 again.
    const QString rebuilt = rebuildFrom("mealamt\tmealid\tmealname\tmealtrans\tmealtype\tMealDate\tTransNumber\tAlaCarte\n"
                                        "Meal\t101\tDoe, Bo\t1\tL\t2026-12-15 13:30:00\t7\t\n");
    EXPECT_EQ(rebuilt, "Your report has been rebuilt!\r1 entry of the file had never been posted, and CONTINUE charges "
                       "it to its account, listed under the number the account has now: # 101 Doe, Bo (now # 301).");
    continueRebuilt();
    EXPECT_EQ(students(301, "Balance"), "7.5");
    EXPECT_EQ(students(101, "Balance"), "10");
    EXPECT_EQ(history("HistoryID", "TransDate IS NOT NULL"), "301");
}

}  // namespace

namespace {

// A lost lunch found in a till's file is charged to the child it was sold to, once, whatever became
// of her number after the sale: her record deleted and the number given to a new child (no one is
// charged, and the rebuild names it), a swap or a rotation of numbers (she is charged under her
// number now, both by the rebuild's list and by CONTINUE, which translate the number the till wrote
// once and never again from the translated one), and an entry the file lists twice is one entry.
TEST_F(MealReportWindow, ALostLunchIsChargedOnceToItsChildWhateverBecameOfHerNumber)
{
    VRN& vrn = *a().RDB;
    const QByteArray header = "mealamt\tmealid\tmealname\tmealtrans\tmealtype\tMealDate\tTransNumber\tAlaCarte\tGuid\n";
    const QByteArray annsLunch = QByteArray("Meal\t101\tDoe, Ann\t1\tL\t2026-12-15 11:00:00\t1\t\t") + kGuidA + "\n";
    const QString rebuilt = QStringLiteral("Your report has been rebuilt!");
    const QString neverPosted = QStringLiteral("\r1 entry of the file had never been posted, and CONTINUE charges it to "
                                               "its account, listed under the number the account has now: ");
    struct Case {
        const char* what;
        QByteArray file;
        std::function<void()> after;  // what the office does after the sale
        QString told;
        std::vector<std::pair<const char*, const char*>> balances;  // by first name
        QString charged;  // the history rows CONTINUE writes: number and identity
    };
    const Case cases[] = {
        {"deleted, her number given to a new child",
         header + annsLunch + "Meal\t102\tDoe, Bo\t1\tL\t2026-12-15 11:00:02\t2\t\t" + kGuidB + "\n",
         [&] {
             ASSERT_TRUE(vrn.DeleteRecord(QStringLiteral("101")));
             addRecord("101", "Roe", "Di");
         },
         rebuilt + neverPosted + "# 102 Doe, Bo.\r1 entry was left off the list and will not be charged: the account "
                   "that held its number at the sale is gone; please check before charging it by hand: # 101 Doe, Ann "
                   "(# 101 is Roe, Di now).",
         {{"Di", "10"}, {"Bo", "7.5"}}, QString("102|") + kGuidB},
        {"swapped through a spare", header + annsLunch,
         [&] {
             changeID("101", "9999");
             changeID("102", "101");
             changeID("9999", "102");
         },
         rebuilt + neverPosted + "# 101 Doe, Ann (now # 102).", {{"Ann", "7.5"}, {"Bo", "10"}},
         QString("102|") + kGuidA},
        {"rotated", header + annsLunch,
         [&] {
             changeID("101", "9999");
             changeID("102", "101");
             changeID("103", "102");
             changeID("9999", "103");
         },
         rebuilt + neverPosted + "# 101 Doe, Ann (now # 103).", {{"Ann", "7.5"}, {"Bo", "10"}, {"Cy", "10"}},
         QString("103|") + kGuidA},
        {"swapped, an older file", "mealamt\tmealid\tmealname\tmealtrans\tmealtype\tMealDate\tTransNumber\tAlaCarte\n"
                                   "Meal\t101\tDoe, Ann\t1\tL\t2026-12-15 11:00:00\t1\t\n",
         [&] {
             changeID("101", "9999");
             changeID("102", "101");
             changeID("9999", "102");
         },
         rebuilt + neverPosted + "# 101 Doe, Ann (now # 102).", {{"Ann", "7.5"}, {"Bo", "10"}}, "102|"},
        {"listed twice: the same line, and two lines of one identity",
         header + annsLunch + annsLunch + "Milk\t101\tDoe, Ann\t2\tL\t2026-12-15 11:00:05\t2\t\t" + kGuidB + "\n" +
             "Milk\t101\tDoe, Ann\t2\tL\t2026-12-15 11:00:09\t3\t\t" + kGuidB + "\n",
         [] {},
         rebuilt + "\r2 entries of the file had never been posted, and CONTINUE charges them to their accounts, listed "
                   "under the numbers the accounts have now: # 101 Doe, Ann; # 101 Doe, Ann.",
         {{"Ann", "7.15"}, {"Bo", "10"}}, QString("101|") + kGuidA + "\n101|" + kGuidB},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        childrenBeforeTheirLunch();
        c.after();
        clock().set(QDateTime(QDate(2026, 12, 16), QTime(10, 30)));
        EXPECT_EQ(rebuildFrom(c.file), c.told);
        continueRebuilt();
        EXPECT_TRUE(ui().shown("The Meal Report was posted successfully.")) << ui().messages.join('|').toStdString();
        for (const auto& [first, balance] : c.balances)
            EXPECT_EQ(scalar("SELECT Balance FROM Students WHERE First = ?", {first}), balance) << first;
        EXPECT_EQ(history("HistoryID, EntryGuid", "TransDate IS NOT NULL"), c.charged);
    }
}

// When the history rows of a run cannot be written together, they are written one by one, each
// with its entry's identity, by which a reloaded or rebuilt report knows the entry posted.
TEST_F(MealReportWindow, HistoryRowsWrittenOneByOneCarryTheirEntriesIdentities)
{
    for (qint64 id : {101, 102, 103})
        addStudent(id, "Doe", QString::number(id), {{"Balance", "10.00"}, {"Status", "P1"}});
    for (const char* id : {"101", "102", "103"})
        sale(id, "1");
    refuseInserts("History", "HistoryID", "103");
    WindowDirectory windows;
    ASSERT_TRUE(MenuCommands::run(QStringLiteral("ReportsLunchReport"), windows));
    MealReport& w = MealReport::instance();
    ASSERT_EQ(w.cTable->ListCount(), 3);
    QStringList identities;
    for (int r = 0; r < 3; ++r)
        identities << scalar("SELECT Guid FROM Meal WHERE MealID = ?", {w.cTable->Cell(r, 0)});
    ui().answers = {"Skip"};
    w.AutoDeposit->setChecked(false);
    w.ContinueMealReport->click();
    flush();
    ASSERT_FALSE(ui().questions.empty());
    EXPECT_EQ(ui().questions.back().message, "I'm having trouble posting the history for account # 103");
    EXPECT_EQ(history("HistoryID, EntryGuid", "TransDate IS NOT NULL"),
              "101|" + identities.value(0) + "\n102|" + identities.value(1));
    for (const QString& identity : identities)
        EXPECT_TRUE(Schema::isIdentity(identity)) << identity.toStdString();
    EXPECT_EQ(students(103, "Balance"), "7.5");
}

// A rebuilt report shows an entry the history holds already with the balance as stored, which
// holds its charge: on the printout and in the last report file, beside the entries it charges.
TEST_F(MealReportWindow, ARebuiltReportShowsAPostedEntrysBalanceAsStored)
{
    auto pdf = std::make_unique<platform::PdfPrinter>(programFolder());
    platform::PdfPrinter* printer = pdf.get();
    a().setPrinter(std::move(pdf));
    addStudent(101, "Doe", "Bo", {{"Balance", "27.75"}, {"Status", "P1"}});
    addStudent(102, "Doe", "Al", {{"Balance", "10.00"}, {"Status", "P1"}});
    exec("INSERT INTO History (HistoryID, Trans, Amount, Balance, MealDate, EntryGuid) VALUES "
         "(101, 'L', '2.50', '27.75', '2026-12-16 11:00:01', ?)",
         {kGuidA});
    rebuildFrom(QByteArray("mealamt\tmealid\tmealname\tmealtrans\tmealtype\tMealDate\tTransNumber\tAlaCarte\tGuid\n"
                           "Meal\t101\tDoe, Bo\t1\tL\t2026-12-16 11:00:01\t1\t\t") +
                kGuidA + "\nMeal\t102\tDoe, Al\t1\tL\t2026-12-16 11:00:02\t2\t\t\n");
    ASSERT_EQ(MealReport::instance().cTable->ListCount(), 2);
    continueRebuilt();
    ASSERT_TRUE(ui().shown("The Meal Report was posted successfully.")) << ui().messages.join('|').toStdString();
    EXPECT_EQ(students(101, "Balance"), "27.75");
    EXPECT_EQ(students(102, "Balance"), "7.5");

    const QString folder = a().ExternalsLocation + "Lunch/";
    const QStringList reports = QDir(folder).entryList(QDir::Files);
    ASSERT_EQ(reports.size(), 1);
    const QStringList lines = *TextLines::read(folder + reports[0]);
    ASSERT_GE(lines.size(), 130);
    EXPECT_EQ(lines[121], "2");
    EXPECT_EQ(lines.mid(122, 8), QStringList({"101", "Doe, Bo", "Meal", "27.75", "102", "Doe, Al", "Meal", "7.50"}));
    ASSERT_EQ(printer->files.size(), 1);
    const QString printed = pdfText(printer->files[0]);
    EXPECT_TRUE(printed.contains("27.75")) << printed.toStdString();
    EXPECT_FALSE(printed.contains("25.25")) << printed.toStdString();
}

}  // namespace
