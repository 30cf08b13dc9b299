// The summaries window and the adjustment window driven offscreen on a real data file.
#include "main_window/launcher_windows_gui.h"
#include "store/store_fixture.h"
#include "summaries/summaries_window.h"
#include "summaries/summary_adjust_window.h"
#include "summaries/summary_display.h"
#include "ui/sortable_listbox_widget.h"
#include "support/offscreen.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>

namespace {

void settle()
{
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
}

class SummariesWindowTest : public StoreFixture {
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        clock().set(QDateTime(QDate(2026, 9, 20), QTime(10, 0)));
    }
    void TearDown() override
    {
        offscreen::deleteWorkingWindows();
        settle();
    }
    void add(const QString& record) { ASSERT_EQ(rdb().AddSummaryRecord(record), 1); }
    SummariesWnd& open()
    {
        WindowDirectory().show(QStringLiteral("SummariesWnd"));
        settle();
        return SummariesWnd::instance();
    }
    static void choose(QComboBox* box, const QString& text)
    {
        const int row = box->findText(text);
        ASSERT_GE(row, 0) << text.toStdString();
        box->setCurrentIndex(row);
    }
    static QString result(SummariesWnd& w, int column) { return w.Result[column]->text(); }
    // Empties the figures (3 to 18 and 20), leaving type, date and track as their pop-ups set them.
    static void clearFigures(SummaryAdjustWnd& adjust)
    {
        for (int k = 3; k <= 20; ++k)
            if (k != 19)
                adjust.AdjField(k)->clear();
    }
    static void typeInto(QLineEdit* field, const QString& text)
    {
        field->setText(text);
        QKeyEvent up(QEvent::KeyRelease, Qt::Key_0, Qt::NoModifier, QStringLiteral("0"));
        QApplication::sendEvent(field, &up);
    }
};

TEST_F(SummariesWindowTest, OpensFromTheLauncherWithItsPresetsAndCounts)
{
    addStudent(1, QStringLiteral("A"), QStringLiteral("a"), {{QStringLiteral("Status"), QStringLiteral("F")}});
    addStudent(2, QStringLiteral("B"), QStringLiteral("b"), {{QStringLiteral("Status"), QStringLiteral("R2")}});
    SummariesWnd& w = open();
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.Month->currentText(), QStringLiteral("September"));
    EXPECT_EQ(w.Year->currentText(), QStringLiteral("2026"));
    EXPECT_EQ(w.Year->count(), 5);
    EXPECT_EQ(w.EnrolledFree->text(), QStringLiteral("F-1"));
    EXPECT_EQ(w.EnrolledReduced->text(), QStringLiteral("R-0"));
    EXPECT_EQ(w.EnrolledR2->text(), QStringLiteral("R2-1"));
    EXPECT_TRUE(w.PrintSummary->isVisibleTo(&w));
    EXPECT_FALSE(w.MoneySummary->isVisibleTo(&w));
    EXPECT_FALSE(w.BevelButton2->isVisibleTo(&w));
    EXPECT_EQ(result(w, 6), QStringLiteral("Free"));
}

TEST_F(SummariesWindowTest, ListsAMonthStoredWithTwoDigitsAndTotalsByType)
{
    add(QStringLiteral("L*2026-09-02 11:00*1*0*0*0*12*3*0*4*0*0*0*0*0**20*21*0*1.25*"));
    add(QStringLiteral("L*2026-09-03*0*0*0*0*30*1*0*4*0*0*0*0*0*2*35*37*0*0.50*"));
    add(QStringLiteral("D*2026-09-03 14:05* * * * *12.5**0*30*0*0*0*0*0*0*0*42.5*0*0*"));
    SummariesWnd& w = open();
    w.Search_Action();
    ASSERT_EQ(w.SumList->ListCount(), 2);
    EXPECT_EQ(w.SumList->Cell(0, 1), QStringLiteral("2026-09-02"));  // the time of day cut off
    EXPECT_EQ(w.SumList->Cell(0, 15), QStringLiteral("0"));          // an empty count shows 0
    EXPECT_EQ(result(w, 6), QStringLiteral("42"));
    EXPECT_EQ(result(w, 15), QStringLiteral("2"));
    EXPECT_EQ(result(w, 18), QStringLiteral("1.75"));
    EXPECT_EQ(w.ReportName, QStringLiteral("Lunch Summary Report"));
    EXPECT_TRUE(w.BevelButton2->isVisibleTo(&w));

    choose(w.Type, QStringLiteral("Deposit"));
    w.Search_Action();
    ASSERT_EQ(w.SumList->ListCount(), 1);
    EXPECT_EQ(w.SumList->Cell(0, 1), QStringLiteral("2026-09-03 14:05"));
    EXPECT_EQ(result(w, 6), QStringLiteral("12.50"));
    EXPECT_EQ(result(w, 7), QStringLiteral("0.00"));  // a money total of zero
    EXPECT_EQ(result(w, 17), QStringLiteral("42.50"));
    EXPECT_EQ(result(w, 2), QString());

    // "All" totals every row it lists, of every type, and swaps the print buttons.
    choose(w.Type, QStringLiteral("All"));
    w.Search_Action();
    EXPECT_EQ(w.SumList->ListCount(), 3);
    EXPECT_EQ(result(w, 2), QStringLiteral("1"));
    EXPECT_EQ(result(w, 6), QStringLiteral("54.5"));
    EXPECT_EQ(result(w, 9), QStringLiteral("38"));
    EXPECT_EQ(result(w, 17), QStringLiteral("100.5"));
    EXPECT_EQ(result(w, 18), QStringLiteral("1.75"));
    EXPECT_FALSE(w.PrintSummary->isVisibleTo(&w));
    EXPECT_TRUE(w.MoneySummary->isVisibleTo(&w));
    EXPECT_EQ(w.ReportName, QStringLiteral("Money Summary Report"));

    // Nothing in October: an empty list, empty totals.
    choose(w.Type, QStringLiteral("Lunch"));
    choose(w.Month, QStringLiteral("October"));
    w.Search_Action();
    EXPECT_EQ(w.SumList->ListCount(), 0);
    EXPECT_EQ(result(w, 6), QString());
}

// Number columns right-aligned, headings too; the widths fill the list with no horizontal scroll
// bar; the month pop-up shows "Entire School Year" whole.
TEST_F(SummariesWindowTest, ListAndMonthPopUpAsDrawn)
{
    add(QStringLiteral("L*2026-09-02*1*0*0*0*12*3*0*4*0*0*0*0*0**20*21*0*1.25*"));
    SummariesWnd& w = open();
    w.Search_Action();
    ASSERT_EQ(w.SumList->ListCount(), 1);
    QTreeWidgetItem* row = w.SumList->topLevelItem(0);
    for (int c = 0; c < 20; ++c) {
        const bool number = c >= 2 && c <= 18;
        const Qt::Alignment horizontal = Qt::Alignment(row->textAlignment(c)) & Qt::AlignHorizontal_Mask;
        EXPECT_EQ(horizontal == Qt::AlignRight, number) << "cell " << c;
        const Qt::Alignment heading =
            Qt::Alignment(w.SumList->headerItem()->textAlignment(c)) & Qt::AlignHorizontal_Mask;
        EXPECT_EQ(heading == Qt::AlignRight, number) << "heading " << c;
    }
    EXPECT_EQ(w.SumList->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_FALSE(w.SumList->horizontalScrollBar()->isVisible());
    EXPECT_TRUE(w.SumList->isColumnHidden(19));

    const int row12 = w.Month->findText(QStringLiteral("Entire School Year"));
    ASSERT_EQ(row12, 12);
    const int needed = QFontMetrics(w.Month->font()).horizontalAdvance(QStringLiteral("Entire School Year"));
    EXPECT_GT(w.Month->view()->minimumWidth(), needed);
}

TEST_F(SummariesWindowTest, AdjustmentChecksComeInOrderAndNeedARealDate)
{
    SummariesWnd& w = open();
    w.BevelButton2_Action();
    SummaryAdjustWnd& adjust = SummaryAdjustWnd::instance();
    EXPECT_EQ(adjust.AdjField(1)->text(), QStringLiteral("L"));
    EXPECT_EQ(adjust.AdjField(2)->text(), QStringLiteral("2026-09-20"));  // today's day on an empty list
    EXPECT_EQ(adjust.AdjField(19)->text(), QStringLiteral("0"));

    struct Case {
        const char* reason;
        int type;   // type row
        int day;    // day row
        int month;  // month row
        const char* message;
    };
    const Case cases[] = {
        {"short", 0, 20, 1, "You must enter an explaination for this adjustment."},
        {"      ", 4, 20, 1, "You must enter a type for this adjustment."},
        {"Recount", 0, 0, 1, "You must enter a proper date using the selectors provided."},
        {"Recount", 0, 30, 6, "You must enter a proper date using the selectors provided."},  // February 30
        {"Recount", 0, 31, 8, "You must enter a proper date using the selectors provided."},  // April 31
    };
    for (const Case& c : cases) {
        ui().messages.clear();
        adjust.AdjField(21)->setText(QLatin1String(c.reason));
        adjust.Type->setCurrentIndex(c.type);
        adjust.Month->setCurrentIndex(c.month);
        adjust.Day->setCurrentIndex(c.day);
        adjust.BtnSave_Action();
        ASSERT_EQ(ui().messages.size(), 1) << c.reason;
        EXPECT_TRUE(ui().messages.first().startsWith(QLatin1String(c.message))) << ui().messages.first().toStdString();
    }
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Summaries")), 0);
    EXPECT_TRUE(SummaryAdjustWnd::exists());
}

TEST_F(SummariesWindowTest, TheAdjustmentWindowOpensCentredOnTheSummariesWindow)
{
    SummariesWnd& w = open();
    w.move(40, 30);
    w.Search->click();
    settle();
    ASSERT_TRUE(w.BevelButton2->isVisible());
    w.BevelButton2->click();
    settle();
    ASSERT_TRUE(SummaryAdjustWnd::exists());
    const QPoint off = SummaryAdjustWnd::instance().geometry().center() - w.geometry().center();
    EXPECT_LE(off.manhattanLength(), 1) << off.x() << "," << off.y();
}

TEST_F(SummariesWindowTest, MealsAndTotalFollowEachKey)
{
    SummariesWnd& w = open();
    w.BevelButton2_Action();
    SummaryAdjustWnd& adjust = SummaryAdjustWnd::instance();
    typeInto(adjust.AdjField(3), QStringLiteral("1.5"));
    typeInto(adjust.AdjField(7), QStringLiteral("2.7"));
    typeInto(adjust.AdjField(8), QStringLiteral("12 trays"));
    typeInto(adjust.AdjField(16), QStringLiteral("2.5"));
    EXPECT_EQ(adjust.AdjField(17)->text(), QStringLiteral("15"));
    EXPECT_EQ(adjust.AdjField(18)->text(), QStringLiteral("17.5"));
    typeInto(adjust.AdjField(17), QStringLiteral("99"));  // typed over: recomputed at once
    EXPECT_EQ(adjust.AdjField(17)->text(), QStringLiteral("15"));
    // A count no whole number holds (refused at save) shows no total, never a wrapped one.
    for (const char* huge : {"12345678901234567890", "-99999999999999999999", "10000000"}) {
        typeInto(adjust.AdjField(9), QLatin1String(huge));
        EXPECT_TRUE(adjust.AdjField(17)->text().isEmpty()) << huge;
        EXPECT_TRUE(adjust.AdjField(18)->text().isEmpty()) << huge;
    }
    typeInto(adjust.AdjField(9), QStringLiteral("1"));
    EXPECT_EQ(adjust.AdjField(17)->text(), QStringLiteral("16"));
}

TEST_F(SummariesWindowTest, EditingAnAdjustmentReplacesItOnlyWhenTheNewRecordIsStored)
{
    add(QStringLiteral("L*2026-09-07*0*0*0*0*5*0*0*0*0*0*0*0*0*0*5*5*0*2.00*Counted late"));
    SummariesWnd& w = open();
    choose(w.Month, QStringLiteral("September"));
    w.Search_Action();
    ASSERT_EQ(w.SumList->ListCount(), 1);
    EXPECT_EQ(w.SumList->topLevelItem(0)->foreground(3).color(), QColor(255, 0, 0));

    // With the Control key the list shows the a la carte cell changed; the hand-over takes the
    // stored values.
    ui().control = true;
    w.Search_Action();
    ui().control = false;
    EXPECT_EQ(w.SumList->Cell(0, 18), QStringLiteral("12"));
    w.SumList->SetListIndex(0);
    ui().shift = true;
    w.SumList_DoubleClick();
    ui().shift = false;
    ASSERT_TRUE(SummaryAdjustWnd::exists());
    SummaryAdjustWnd& adjust = SummaryAdjustWnd::instance();
    EXPECT_EQ(adjust.AdjField(20)->text(), QStringLiteral("2.00"));
    EXPECT_EQ(adjust.AdjField(7)->text(), QStringLiteral("5"));
    EXPECT_EQ(adjust.AdjField(2)->text(), QStringLiteral("2026-09-07"));
    EXPECT_FALSE(adjust.rowID->text().isEmpty());

    // The new record is refused: the old one stays, the window stays open.
    adjust.AdjField(7)->setText(QStringLiteral("6"));
    failOn(QStringLiteral("INSERT"), QStringLiteral("Summaries"));
    ui().messages.clear();
    adjust.BtnSave_Action();
    stopFailing(QStringLiteral("INSERT"), QStringLiteral("Summaries"));
    EXPECT_TRUE(ui().shown(QStringLiteral("Summary was not added")));
    EXPECT_TRUE(SummaryAdjustWnd::exists());
    EXPECT_EQ(scalar(QStringLiteral("SELECT Free FROM Summaries")), QStringLiteral("5"));

    adjust.BtnSave_Action();
    settle();
    EXPECT_FALSE(SummaryAdjustWnd::exists());
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Summaries")), 1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT Free FROM Summaries")), QStringLiteral("6"));
    ASSERT_EQ(w.SumList->ListCount(), 1);
    EXPECT_EQ(w.SumList->Cell(0, 6), QStringLiteral("6"));

    // A plain double-click shows the reason.
    w.SumList->SetListIndex(0);
    w.SumList_DoubleClick();
    EXPECT_TRUE(ui().shown(QStringLiteral("This was an adjustment entry.\r\rCounted late")));
}

// Another station changed, replaced or deleted the entry while it was open here: the save deletes
// nothing of theirs, adds nothing and says so. (On the data file a replacing row may take the
// old row's id.)
TEST_F(SummariesWindowTest, SavingAnEntryChangedElsewhereLeavesTheirsAndTells)
{
    struct Case {
        const char* name;
        QStringList elsewhere;  // run at the other station
        const char* left;       // Free || Adjust of every row afterwards
    };
    const Case cases[] = {
        {"changed", {"UPDATE Summaries SET Free = '7'"}, "7|Counted late"},
        {"replaced",
         {"DELETE FROM Summaries",
          "INSERT INTO Summaries (Type, Date, Free, Meals, Total, Track, AlaCarte, Adjust) VALUES "
          "('L', '2026-09-07', '8', '8', '8', '0', '0', 'Recounted')"},
         "8|Recounted"},
        {"deleted", {"DELETE FROM Summaries"}, ""},
    };
    SummariesWnd& w = open();
    choose(w.Month, QStringLiteral("September"));
    auto other = otherStation();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        exec(QStringLiteral("DELETE FROM Summaries"));
        add(QStringLiteral("L*2026-09-07*0*0*0*0*5*0*0*0*0*0*0*0*0*0*5*5*0*2.00*Counted late"));
        w.Search_Action();
        ASSERT_EQ(w.SumList->ListCount(), 1);
        w.SumList->SetListIndex(0);
        ui().shift = true;
        w.SumList_DoubleClick();
        ui().shift = false;
        ASSERT_TRUE(SummaryAdjustWnd::exists());
        SummaryAdjustWnd& adjust = SummaryAdjustWnd::instance();
        for (const QString& sql : c.elsewhere)
            ASSERT_TRUE(other->execute(sql)) << sql.toStdString();
        typeInto(adjust.AdjField(7), QStringLiteral("6"));
        ui().messages.clear();
        adjust.BtnSave_Action();
        settle();
        EXPECT_TRUE(ui().shown(QStringLiteral("at another station since it was opened here")))
            << ui().messages.join('\n').toStdString();
        EXPECT_FALSE(ui().shown(QStringLiteral("Summary was not added")));
        EXPECT_TRUE(SummaryAdjustWnd::exists());
        EXPECT_EQ(scalar(QStringLiteral("SELECT Free || '|' || Adjust FROM Summaries")), QLatin1String(c.left));
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Summaries")), QByteArray(c.left).isEmpty() ? 0 : 1);
    }
}

// The adjustment opened from the list shows the row as the list read it at Search, and its save
// compares with that: a correction made before the double-click is not written over, and another
// day's summary that took the row number on the data file is not deleted. (On the server the
// replaced row is simply gone.)
TEST_F(SummariesWindowTest, TheAdjustmentComparesWithTheRowAsTheListShowedIt)
{
    struct Case {
        const char* name;
        QStringList elsewhere;  // between the Search and the double-click; ? is the listed row's id
        const char* left;       // Date || Free || Adjust of every row afterwards
    };
    const Case cases[] = {
        {"corrected", {"UPDATE Summaries SET Free = '7' WHERE rowid = ?"},
         "2026-09-06|3|Earlier;2026-09-07|7|Counted late"},
        {"another day's summary took its row",
         {"DELETE FROM Summaries WHERE rowid = ?",
          "INSERT INTO Summaries (Type, Date, Free, Meals, Total, Track, AlaCarte, Adjust) VALUES "
          "('L', '2026-09-08', '9', '9', '9', '0', '0', 'Next day')"},
         "2026-09-06|3|Earlier;2026-09-08|9|Next day"},
    };
    SummariesWnd& w = open();
    choose(w.Month, QStringLiteral("September"));
    auto other = otherStation();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        exec(QStringLiteral("DELETE FROM Summaries"));
        add(QStringLiteral("L*2026-09-06*0*0*0*0*3*0*0*0*0*0*0*0*0*0*3*3*0*0*Earlier"));
        add(QStringLiteral("L*2026-09-07*0*0*0*0*5*0*0*0*0*0*0*0*0*0*5*5*0*2.00*Counted late"));
        w.Search_Action();
        ASSERT_EQ(w.SumList->ListCount(), 2);
        const QString listed = w.SumList->RowTag(1).toString();
        for (const QString& sql : c.elsewhere)
            ASSERT_TRUE(other->execute(sql, sql.contains(QLatin1Char('?')) ? db::Params{listed.toLongLong()}
                                                                             : db::Params{}))
                << sql.toStdString();
        if (QByteArray(c.name).startsWith("another") && !onServer()) {
            ASSERT_EQ(scalar(QStringLiteral("SELECT Date FROM Summaries WHERE rowid = ?"), {listed.toLongLong()}),
                      QStringLiteral("2026-09-08"));
        }
        w.SumList->SetListIndex(1);
        ui().shift = true;
        w.SumList_DoubleClick();
        ui().shift = false;
        ASSERT_TRUE(SummaryAdjustWnd::exists());
        SummaryAdjustWnd& adjust = SummaryAdjustWnd::instance();
        EXPECT_EQ(adjust.AdjField(7)->text(), QStringLiteral("5"));
        typeInto(adjust.AdjField(8), QStringLiteral("1"));
        ui().messages.clear();
        adjust.BtnSave_Action();
        settle();
        EXPECT_TRUE(ui().shown(QStringLiteral("at another station since it was opened here")))
            << ui().messages.join('\n').toStdString();
        const QStringList left = QString::fromLatin1(c.left).split(QLatin1Char(';'));
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Summaries")), left.size());
        for (const QString& row : left)
            EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Summaries WHERE Date || '|' || Free || '|' || Adjust = ?"),
                            {row}),
                      1)
                << row.toStdString();
        // Closed by a save that went through: nothing is left to close then.
        if (SummaryAdjustWnd::exists())
            SummaryAdjustWnd::instance().close();
        settle();
    }
}

// Changing the kind after figures were typed shows the Total that kind saves at once: a deposit
// record sums its amounts, the others count their meals.
TEST_F(SummariesWindowTest, ChangingTheKindShowsTheTotalOfThatKind)
{
    SummariesWnd& w = open();
    w.BevelButton2_Action();
    SummaryAdjustWnd& adjust = SummaryAdjustWnd::instance();
    clearFigures(adjust);
    adjust.Type->setCurrentIndex(3);  // Deposit
    typeInto(adjust.AdjField(7), QStringLiteral("2"));
    typeInto(adjust.AdjField(8), QStringLiteral("3"));
    typeInto(adjust.AdjField(20), QStringLiteral("1.50"));
    ASSERT_EQ(adjust.AdjField(18)->text(), QStringLiteral("6.50"));
    const struct {
        int row;
        const char* meals;
        const char* total;
    } kinds[] = {{0, "5", "5"}, {3, "0", "6.50"}, {1, "5", "5"}};
    for (const auto& k : kinds) {
        adjust.Type->setCurrentIndex(k.row);
        EXPECT_EQ(adjust.AdjField(17)->text(), QLatin1String(k.meals)) << k.row;
        EXPECT_EQ(adjust.AdjField(18)->text(), QLatin1String(k.total)) << k.row;
    }
}

// A deposit adjustment holds amounts: its Meals stay 0 and its Total is the sum of its amounts
// (Free to Milks and Ala Carte) to the cent, as the deposit report stores it; a Total typed by hand
// keeps what it holds beyond the amounts when an amount changes.
TEST_F(SummariesWindowTest, ADepositAdjustmentTotalsItsAmountsToTheCent)
{
    SummariesWnd& w = open();
    choose(w.Month, QStringLiteral("September"));
    w.BevelButton2_Action();
    SummaryAdjustWnd& adjust = SummaryAdjustWnd::instance();
    clearFigures(adjust);
    adjust.Type->setCurrentIndex(3);
    ASSERT_EQ(adjust.AdjField(1)->text(), QStringLiteral("D"));
    adjust.Day->setCurrentIndex(5);
    typeInto(adjust.AdjField(7), QStringLiteral("12.50"));
    typeInto(adjust.AdjField(16), QStringLiteral("0.75"));
    EXPECT_EQ(adjust.AdjField(17)->text(), QStringLiteral("0"));
    EXPECT_EQ(adjust.AdjField(18)->text(), QStringLiteral("13.25"));

    typeInto(adjust.AdjField(18), QStringLiteral("20.00"));
    typeInto(adjust.AdjField(21), QStringLiteral("Deposits counted late"));
    EXPECT_EQ(adjust.AdjField(18)->text(), QStringLiteral("20.00"));
    typeInto(adjust.AdjField(20), QStringLiteral("1.05"));
    EXPECT_EQ(adjust.AdjField(18)->text(), QStringLiteral("21.05"));

    ui().messages.clear();
    adjust.BtnSave_Action();
    settle();
    EXPECT_TRUE(ui().messages.isEmpty()) << ui().messages.value(0).toStdString();
    EXPECT_EQ(scalar(QStringLiteral("SELECT Free || '|' || Milk || '|' || Meals || '|' || Total || '|' || AlaCarte "
                                    "FROM Summaries")),
              QStringLiteral("12.50|0.75|0|21.05|1.05"));
}

// An explanation holding a NUL character is stored whole (the data file keeps it) or not at all
// (the server refuses it): never cut at the NUL, and a refused one is told with the window open.
TEST_F(SummariesWindowTest, AnExplanationHoldingANulIsStoredWholeOrNotAtAll)
{
    SummariesWnd& w = open();
    choose(w.Month, QStringLiteral("September"));
    w.BevelButton2_Action();
    SummaryAdjustWnd& adjust = SummaryAdjustWnd::instance();
    clearFigures(adjust);
    adjust.Day->setCurrentIndex(5);
    typeInto(adjust.AdjField(7), QStringLiteral("3"));
    const QString reason = QStringLiteral("Counted") + QChar(0) + QStringLiteral(" late");
    typeInto(adjust.AdjField(21), reason);
    ui().messages.clear();
    adjust.BtnSave_Action();
    settle();
    const bool saved = !SummaryAdjustWnd::exists();
    if (saved) {
        EXPECT_EQ(scalar(QStringLiteral("SELECT Adjust FROM Summaries")), reason);
        EXPECT_TRUE(ui().messages.isEmpty()) << ui().lastMessage().toStdString();
    } else {
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Summaries")), 0);
        EXPECT_TRUE(ui().shown(QStringLiteral("Summary was not added")));
        EXPECT_EQ(SummaryAdjustWnd::instance().AdjField(21)->text(), reason);
    }
    EXPECT_EQ(saved, !onServer());
}

// A stored deposit Total may hold deposits that no column shows (a family deposit without a
// status): correcting an amount moves the Total by the correction, key by key, and that is stored.
TEST_F(SummariesWindowTest, CorrectingADepositAmountKeepsWhatNoColumnCarries)
{
    add(QStringLiteral("D*2026-09-07*0*0*0*0*10.00*0*0*0*0*0*0*0*0*0*0*60.00*0*0*Family deposits"));
    SummariesWnd& w = open();
    choose(w.Type, QStringLiteral("Deposit"));
    choose(w.Month, QStringLiteral("September"));
    w.Search_Action();
    ASSERT_EQ(w.SumList->ListCount(), 1);
    w.SumList->SetListIndex(0);
    ui().shift = true;
    w.SumList_DoubleClick();
    ui().shift = false;
    ASSERT_TRUE(SummaryAdjustWnd::exists());
    SummaryAdjustWnd& adjust = SummaryAdjustWnd::instance();
    ASSERT_EQ(adjust.AdjField(1)->text(), QStringLiteral("D"));
    ASSERT_EQ(adjust.AdjField(18)->text(), QStringLiteral("60.00"));

    // A field is erased key by key from its end.
    const auto erase = [&adjust](int k) {
        adjust.AdjField(k)->setFocus();
        settle();
        ASSERT_EQ(QApplication::focusWidget(), adjust.AdjField(k));
        offscreen::key(QApplication::focusWidget(), Qt::Key_End);
        for (qsizetype i = adjust.AdjField(k)->text().size(); i > 0; --i)
            offscreen::key(QApplication::focusWidget(), Qt::Key_Backspace);
    };
    // Free 10.00 becomes 12.
    adjust.activateWindow();
    erase(7);
    EXPECT_EQ(adjust.AdjField(18)->text(), QStringLiteral("50.00"));
    offscreen::type(QApplication::focusWidget(), QStringLiteral("12"));
    EXPECT_EQ(adjust.AdjField(7)->text(), QStringLiteral("12"));
    EXPECT_EQ(adjust.AdjField(18)->text(), QStringLiteral("62.00"));
    // Another amount moves it on; a figure that is no amount leaves it where it is.
    erase(16);
    offscreen::type(QApplication::focusWidget(), QStringLiteral("1.5x"));
    EXPECT_EQ(adjust.AdjField(18)->text(), QStringLiteral("63.50"));
    offscreen::key(QApplication::focusWidget(), Qt::Key_Backspace);
    EXPECT_EQ(adjust.AdjField(18)->text(), QStringLiteral("63.50"));

    ui().messages.clear();
    adjust.BtnSave_Action();
    settle();
    EXPECT_TRUE(ui().messages.isEmpty()) << ui().messages.value(0).toStdString();
    EXPECT_EQ(scalar(QStringLiteral("SELECT Free || '|' || Milk || '|' || Total FROM Summaries")),
              QStringLiteral("12|1.5|63.50"));
}

TEST_F(SummariesWindowTest, EveryFigureOfAnAdjustmentPassesItsCheckBeforeAnythingIsStored)
{
    SummariesWnd& w = open();
    choose(w.Month, QStringLiteral("September"));
    w.BevelButton2_Action();
    SummaryAdjustWnd& adjust = SummaryAdjustWnd::instance();
    struct Case {
        int type;  // type row: 0 Lunch, 3 Deposit
        int field;
        const char* text;
        const char* message;  // the message begins with it
    };
    const Case bad[] = {
        {0, 7, "99999999999999999999", "Free: \"99999999999999999999\" is larger than 99999."},
        {0, 3, "abc", "Free Workers: \"abc\" is not a whole number."},
        {0, 10, "2.5", "Pay 1: \"2.5\" is not a whole number."},
        {0, 15, "-100000", "Adult Guest: \"-100000\" is smaller than -99999."},
        {0, 16, "1e3", "Milks: \"1e3\" is not a whole number."},
        {0, 20, "$2", "Ala Carte: The amount \"$2\" is not a number."},
        {0, 20, "1.005", "Ala Carte: The amount \"1.005\" has more than two decimals."},
        {3, 7, "12.505", "Free: The amount \"12.505\" has more than two decimals."},
        {3, 16, "99999999999", "Milks: The amount \"99999999999\" is larger than 9,999,999.99."},
    };
    for (const Case& c : bad) {
        SCOPED_TRACE(c.text);
        clearFigures(adjust);
        adjust.Type->setCurrentIndex(c.type);
        adjust.Day->setCurrentIndex(5);
        adjust.AdjField(21)->setText(QStringLiteral("Recount of the week"));
        typeInto(adjust.AdjField(c.field), QLatin1String(c.text));
        ui().messages.clear();
        adjust.BtnSave_Action();
        ASSERT_EQ(ui().messages.size(), 1);
        EXPECT_TRUE(ui().messages.first().startsWith(QLatin1String(c.message))) << ui().messages.first().toStdString();
        EXPECT_TRUE(SummaryAdjustWnd::exists());
    }
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Summaries")), 0);

    // An adjustment may take meals back; its Meals and Total follow the counts, and the school
    // year shows what was stored.
    clearFigures(adjust);
    adjust.Type->setCurrentIndex(0);
    adjust.Day->setCurrentIndex(5);
    adjust.AdjField(21)->setText(QStringLiteral("Two lunches counted twice"));
    typeInto(adjust.AdjField(7), QStringLiteral("-2"));
    typeInto(adjust.AdjField(16), QStringLiteral(" 1 "));
    typeInto(adjust.AdjField(20), QStringLiteral("-1.25"));
    ui().messages.clear();
    adjust.BtnSave_Action();
    settle();
    EXPECT_TRUE(ui().messages.isEmpty()) << ui().messages.value(0).toStdString();
    EXPECT_FALSE(SummaryAdjustWnd::exists());
    EXPECT_EQ(scalar(QStringLiteral("SELECT Free || '|' || Meals || '|' || Total || '|' || AlaCarte FROM Summaries")),
              QStringLiteral("-2|-2|-1|-1.25"));
    add(QStringLiteral("L*2026-09-07*0*0*0*0*5*0*0*0*0*0*0*0*0*0*5*5*0*2.00*"));
    choose(w.Month, QStringLiteral("Entire School Year"));
    w.Search_Action();
    ASSERT_EQ(w.SumList->ListCount(), 1);
    EXPECT_EQ(w.SumList->Cell(0, 6), QStringLiteral("3"));
}

TEST_F(SummariesWindowTest, AfterAHeadingSortEachRowActsWithItsOwnRecord)
{
    add(QStringLiteral("L*2026-09-02*0*0*0*0*5*0*0*0*0*0*0*0*0*0*5*5*0*2.00*Counted late"));
    add(QStringLiteral("L*2026-09-07*0*0*0*0*7*0*0*0*0*0*0*0*0*0*7*7*0*0.00*"));
    add(QStringLiteral("L*2026-09-15*0*0*0*0*9*0*0*0*0*0*0*0*0*0*9*9*0*0.00*"));
    const QString adjustmentID = scalar(QStringLiteral("SELECT rowid FROM Summaries WHERE Date LIKE '2026-09-02%'"));
    SummariesWnd& w = open();
    choose(w.Month, QStringLiteral("September"));
    w.Search_Action();
    ASSERT_EQ(w.SumList->ListCount(), 3);
    // Two clicks on the Date heading: newest first, the adjustment row moves to the end.
    offscreen::clickHeading(w.SumList->header(), 1);
    offscreen::clickHeading(w.SumList->header(), 1);
    ASSERT_EQ(w.SumList->Cell(0, 1), QStringLiteral("2026-09-15"));
    ASSERT_EQ(w.SumList->Cell(2, 1), QStringLiteral("2026-09-02"));

    // A plain double-click tells of an adjustment only on the adjustment's own row.
    for (int row = 0; row < 3; ++row) {
        ui().messages.clear();
        w.SumList->SetListIndex(row);
        w.SumList_DoubleClick();
        EXPECT_EQ(ui().shown(QStringLiteral("This was an adjustment entry.\r\rCounted late")), row == 2) << row;
    }

    // The adjustment window takes its day from the picked row.
    w.SumList->SetListIndex(0);
    w.BevelButton2_Action();
    settle();
    ASSERT_TRUE(SummaryAdjustWnd::exists());
    EXPECT_EQ(SummaryAdjustWnd::instance().Day->currentIndex(), 15);
    SummaryAdjustWnd::instance().close();
    settle();

    // Shift-double-click on the adjustment row fills the window with that record, its row id
    // included; on a plain row it opens nothing.
    w.SumList->SetListIndex(0);
    ui().shift = true;
    w.SumList_DoubleClick();
    EXPECT_FALSE(SummaryAdjustWnd::exists() && SummaryAdjustWnd::instance().isVisible());
    w.SumList->SetListIndex(2);
    w.SumList_DoubleClick();
    ui().shift = false;
    ASSERT_TRUE(SummaryAdjustWnd::exists());
    SummaryAdjustWnd& adjust = SummaryAdjustWnd::instance();
    EXPECT_EQ(adjust.rowID->text(), adjustmentID);
    EXPECT_EQ(adjust.AdjField(2)->text(), QStringLiteral("2026-09-02"));
    EXPECT_EQ(adjust.AdjField(7)->text(), QStringLiteral("5"));
    EXPECT_EQ(adjust.AdjField(21)->text(), QStringLiteral("Counted late"));
}

TEST(SummaryAdjust, DatesAndDays)
{
    EXPECT_EQ(SummaryAdjust::CalcDate(QStringLiteral("2025"), 5, QStringLiteral("15")), QStringLiteral("2025-01-15"));
    EXPECT_EQ(SummaryAdjust::CalcDate(QStringLiteral("2024"), 4, QStringLiteral("31")), QStringLiteral("2024-12-31"));
    EXPECT_EQ(SummaryAdjust::CalcDate(QStringLiteral("2024"), 12, QStringLiteral("31")), QStringLiteral("2024--31"));
    EXPECT_EQ(SummaryAdjust::ExtractDay(QStringLiteral("2024-03-07")), 7);
    EXPECT_EQ(SummaryAdjust::ExtractDay(QStringLiteral("2024-03-00")), 0);
    EXPECT_EQ(SummaryAdjust::ExtractDay(QStringLiteral("2024")), 0);
}

}  // namespace
