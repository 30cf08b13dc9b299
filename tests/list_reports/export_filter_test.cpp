/*
 * Exercises the record export window over one family row, checking which boxes a family or a
 * student list offers and what lands in the file. The tests call the button actions directly,
 * queue the file dialog's answer beforehand, and call settle() before checking whether the window
 * still exists.
 */
#include "list_fixture.h"

#include "list_changes/export_filter_window.h"
#include "support/offscreen.h"

#include <QDir>
#include <QFile>

namespace {

class ExportFilterTest : public ListFixture {
protected:
    // Runs before the base fixtures are torn down, so the windows go while the application behind
    // them is still up.
    ~ExportFilterTest() override { offscreen::deleteWorkingWindows(); }
    ListRows::Rows rows{family("7", "Doe", "Ann")};
    ExportFilter& open(const QString& kind)
    {
        return ExportFilter::instance(kind, rows);
    }
    QStringList shownBoxes(ExportFilter& w)
    {
        QStringList shown;
        // isHidden() reports a box's own hidden state, so the answer does not depend on the window
        // being on screen.
        for (QCheckBox* box : w.CBExport)
            if (!box->isHidden())
                shown << box->text();
        return shown;
    }
};

TEST_F(ExportFilterTest, FamilyListOffersTheTwelveFamilyFields)
{
    exec("INSERT INTO Families (FamilyID, Last, First, Family_Amt) VALUES (7, 'Doe', 'Ann', 5.5)");
    // Must follow the INSERT: the member's first value looked up its key before this family was
    // stored.
    rows = {family("7", "Doe", "Ann")};  // listed with its lasting key
    ExportFilter& w = open("families");
    EXPECT_EQ(w.windowTitle(), "Family Export Filter");
    EXPECT_EQ(shownBoxes(w), (QStringList{"First", "Last", "Address", "City", "State", "Zip", "Phone", "Email", "ID", "PIN",
                                          "Note", "Balance"}));
    w.BevelButton2_Action();
    EXPECT_TRUE(w.CBExport[12]->isChecked());   // hidden boxes are checked too
    EXPECT_FALSE(w.CBExport[23]->isChecked());  // never the family balance option

    const QString path = QDir(documentsFolder()).filePath("f.txt");
    ui().fileAnswers = {path};
    w.BevelButton1_Action();
    offscreen::settle();
    EXPECT_FALSE(ExportFilter::exists());  // closed once the file is written
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // A tab follows the last field too. The listed row has an empty balance cell, so 5.5 comes
    // from the stored Family_Amt.
    EXPECT_EQ(f.readAll(), QByteArray("First\tLast\tAddress\tCity\tState\tZip\tPhone\tEmail\tID\tPIN\tNote\tBalance\t\n"
                                      "Ann\tDoe\t\t\t\t\t\t\t7\t\t\t5.5\t\n"));
}

TEST_F(ExportFilterTest, StudentListShowsEveryBoxAndStaysOpenAfterAFailure)
{
    ExportFilter& w = open("");
    EXPECT_EQ(w.windowTitle(), "Student Export Filter");
    EXPECT_EQ(shownBoxes(w).size(), 24);
    w.CBExport[23]->setChecked(true);
    w.BevelButton2_Action();
    // Box 23, checked by hand above, keeps its check while box 0 loses the one it had.
    w.BevelButton3_Action();
    EXPECT_FALSE(w.CBExport[0]->isChecked());
    EXPECT_TRUE(w.CBExport[23]->isChecked());

    ui().fileAnswers = {QDir(documentsFolder()).filePath("missing folder/s.txt")};
    w.BevelButton1_Action();
    offscreen::settle();
    EXPECT_TRUE(ExportFilter::exists());
    EXPECT_EQ(ui().lastMessage(), "The export did not happen.");
    EXPECT_FALSE(w.ProgressBar1->isHidden());
}

}  // namespace
