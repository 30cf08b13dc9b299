// The list wizard driven offscreen on a real data file: opening and closing, the compact layout,
// the table's own handling (count, sorting, removal).
#include "lists_fixture.h"
#include "ui/help_button_widget.h"

#include <QComboBox>
#include <QGroupBox>

namespace {

class ListsWindowTest : public ListsFixture {
protected:
    void SetUp() override
    {
        ListsFixture::SetUp();
        a().Teachers = {QString(), QStringLiteral("Smith"), QStringLiteral("Jones")};
    }
    static QStringList row(const QString& id, const QString& status = QStringLiteral("F"))
    {
        QStringList cells(Lists::ColumnCount);
        cells[0] = id;
        cells[Lists::ColStatus] = status;
        cells[Lists::ColType] = QStringLiteral("S");
        return cells;
    }
};

TEST_F(ListsWindowTest, OpensWithItsTableAndMenusAndClosesGivingThemBack)
{
    for (const qint64 station : {0, 3}) {
        a().ActLike = station;
        Lists& w = open();
        EXPECT_EQ(w.windowTitle(), QStringLiteral("List Wizard"));
        EXPECT_EQ(w.BtnMySchool->isVisibleTo(&w), station > 0);
        EXPECT_TRUE(w.SearchStudents);
        EXPECT_EQ(w.STable->ColumnCount(), 23);  // the last five hidden
        EXPECT_EQ(w.STable->Heading(0), QStringLiteral("ID"));
        EXPECT_EQ(w.STable->Heading(17), QStringLiteral("Family ID"));
        EXPECT_EQ(w.STable->ListCount(), 0);
        EXPECT_TRUE(w.SearchType->text().isEmpty());
        EXPECT_EQ(w.SearchDisplayed->text(), QStringLiteral("Search Displayed"));
        // The class list is filled for a change of class, but waits for its set-up.
        EXPECT_EQ(w.ChangeWhich, QStringLiteral("Class"));
        EXPECT_FALSE(w.BtnClassList->isEnabled());
        EXPECT_EQ(w.BtnClassList->menu()->actions().size(), 2);
        EXPECT_FALSE(w.BtnChangeClass->isEnabled());
        EXPECT_EQ(w.BtnPrintReport->text(), QStringLiteral("Print Report"));
        EXPECT_EQ(shell().menuOffCalls, 1);

        // Its client area placed there: that corner is the place it keeps.
        w.setGeometry(QRect(QPoint(210, 57), w.size()));
        w.close();
        offscreen::settle();
        EXPECT_FALSE(Lists::exists());
        EXPECT_EQ(a().WhichWindow, 0);
        EXPECT_EQ(shell().menuOnCalls, 1);
        EXPECT_EQ(a().WndListsL, QStringLiteral("210"));
        EXPECT_EQ(a().WndListsT, QStringLiteral("57"));
        shell().menuOffCalls = shell().menuOnCalls = 0;
    }
}

TEST_F(ListsWindowTest, CompactLayoutCutsTheFootOfTheTable)
{
    Lists& big = open();
    const QRect tableBig = big.STable->geometry();
    const QRect resetBig = big.BevelButton2->geometry();
    const QRect groupBig = big.GroupBox2->geometry();
    big.close();
    offscreen::settle();

    a().smallWindow = true;
    Lists& w = open();
    EXPECT_EQ(w.size(), QSize(900, 560));
    EXPECT_EQ(w.STable->geometry().top(), tableBig.top());
    EXPECT_EQ(w.STable->height(), tableBig.height() - 140);
    EXPECT_EQ(w.BevelButton2->geometry(), resetBig.translated(0, -140));
    EXPECT_EQ(w.GroupBox2->geometry(), groupBig.translated(0, -140));
    EXPECT_GT(w.ReportType->geometry().top(), w.height()) << "working controls stay out of view";

    // From then on the controls follow their anchors.
    w.resize(1200, 900);
    EXPECT_EQ(w.STable->height(), 356 + 340);
    EXPECT_EQ(w.GroupBox2->geometry().topLeft(), groupBig.topLeft() + QPoint(300, 200));
    EXPECT_EQ(w.BtnStudentSearch->geometry().topLeft(), QPoint(12, 734));
    EXPECT_GT(w.ReportType->geometry().top(), w.height());

    w.PictureButton1->click();
    ASSERT_EQ(ui().openedUrls.size(), 1);
    EXPECT_TRUE(ui().openedUrls[0].endsWith(QStringLiteral("doku.php?id=list_wizard")));
}

TEST_F(ListsWindowTest, TableCountsSortsByIdAndRemovesRows)
{
    Lists& w = open();
    for (const QString& id : {QStringLiteral("100"), QStringLiteral("9"), QStringLiteral("10")})
        w.STable->AddRow(row(id, id == QLatin1String("9") ? QStringLiteral("R") : QStringLiteral("F")));
    w.STable->SetListIndex(0);
    EXPECT_EQ(w.SearchDisplayed->text(), QStringLiteral("Records on List: 3"));

    // The ID heading sorts by number, ascending on every click.
    for (int click = 0; click < 2; ++click) {
        w.STable->header()->sectionClicked(0);
        EXPECT_EQ(column(w.STable, 0), (QStringList{"9", "10", "100"}));
    }

    // RemoveRow ignores letter case; ShowCount leaves the label alone.
    w.RemoveRow(Lists::ColStatus, QStringLiteral("f"));
    EXPECT_EQ(column(w.STable, 0), QStringList{"9"});
    EXPECT_EQ(w.SearchDisplayed->text(), QStringLiteral("Records on List: 3"));

    // A double-click removes the selected row; with none selected it only beeps.
    w.STable->SetListIndex(0);
    w.STable_DoubleClick();
    EXPECT_EQ(w.STable->ListCount(), 0);
    w.STable_DoubleClick();
    EXPECT_EQ(ui().beeps, 1);
}

}  // namespace
