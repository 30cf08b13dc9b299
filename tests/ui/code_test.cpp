// Window centring, quote removal, money and date forms, list export and the backup command.
#include "store/vrn.h"
#include "support/app_fixture.h"
#include "ui/code.h"
#include "ui/progress.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

// An unreadable file gives a marker text instead of an empty string, so a missing file cannot pass
// for an empty one.
QString readFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("<missing>");
    return QString::fromUtf8(f.readAll());
}

// Each axis is decided on its own. The left edge is half the spare width, (1440 - 600) / 2 = 420;
// the top is half the spare height plus 20, (870 - 500) / 2 + 20 = 205. An axis on which the
// window does not fit keeps its old value.
TEST(CenterStage, PlacesOnlyWhatFits)
{
    struct Case {
        QSize area;
        QRect window;
        QPoint expected;
    };
    const Case cases[] = {
        {{1440, 870}, {5, 7, 600, 500}, {420, 205}},
        // 720 - 300.5 = 419.5: the fraction is dropped.
        {{1440, 870}, {5, 7, 601, 500}, {419, 205}},
        // Exactly as wide as the area: the left edge stays.
        {{1440, 870}, {33, 7, 1440, 500}, {33, 205}},
        // Wider than the area: never moved to a negative left edge.
        {{1440, 870}, {12, 7, 2000, 500}, {12, 205}},
        // Height plus 22 equal to the area's height: the top stays.
        {{1440, 870}, {5, 44, 600, 848}, {420, 44}},
        {{1440, 870}, {5, 44, 600, 847}, {420, 31}},
        {{800, 600}, {0, 0, 878, 630}, {0, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Code::CenterStagePosition(c.area, c.window), c.expected)
            << c.window.width() << "x" << c.window.height();
}

// Single and double straight quotes go wherever they stand, not just in pairs; a backtick is not
// counted as a quote.
TEST(CleanStr, RemovesEveryQuotationMark)
{
    const char* cases[][2] = {
        {"O'Brien", "OBrien"}, {"\"\"''\"", ""}, {"say \"hi\" it's", "say hi its"}, {"plain", "plain"}, {"", ""},
        {"`back` tick", "`back` tick"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Code::CleanStr(QString::fromUtf8(c[0])), QString::fromUtf8(c[1])) << c[0];
}

TEST(Dollars, DisplayForm)
{
    const char* cases[][2] = {
        {"12.5", "12.50"}, {"-3", "-3.00"}, {"0", ".00"}, {"", ".00"}, {"abc", ".00"}, {"0.456", ".46"},
        {"1234567", "1234567.00"}, {"-0.25", "-.25"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Code::Dollars(QString::fromUtf8(c[0])), QString::fromUtf8(c[1])) << c[0];
}

// Only a month or day of exactly one character gets a zero in front. A missing part becomes a
// single 0 that is not padded, so "2020-1" gives "2020-01-0". Longer parts and a short year pass
// unchanged, and anything after the third part is dropped.
TEST(PadDate, TwoDigitMonthAndDay)
{
    const char* cases[][2] = {
        {"2020-5-7", "2020-05-07"}, {"2020-12-25", "2020-12-25"}, {"2020", "2020-0-0"}, {"2020-1", "2020-01-0"},
        {"2020-123-4", "2020-123-04"}, {"20-1-2", "20-01-02"}, {"2024-3-5-9", "2024-03-05"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Code::padDate(QString::fromUtf8(c[0])), QString::fromUtf8(c[1])) << c[0];
}

class ListExportTest : public AppFixture {
protected:
    ListTable history()
    {
        ListTable t;
        t.name = QStringLiteral("HistoryList");
        t.hasHeading = true;
        t.columnCount = 4;
        t.headings = {QStringLiteral("ID"), QStringLiteral("Trans"), QStringLiteral("Amount"), QStringLiteral("rowid")};
        // The fourth column is the hidden row id; it is exported all the same.
        t.rows = {{"1001", "Lunch", "-2.50", "7"}, {"1002", "Deposit", "20.00", "9"}};
        return t;
    }
    QString target() const { return QDir(documentsFolder()).filePath(QStringLiteral("out.txt")); }
};

TEST_F(ListExportTest, WritesHeadingAndEveryColumn)
{
    // The path has to be queued before the call, because ListExport asks for it while it runs.
    ui().fileAnswers.push_back(target());
    Code::ListExport(history());
    // Cells are parted by tabs, and every line ends with a newline, the last one included.
    EXPECT_EQ(readFile(target()), QStringLiteral("ID\tTrans\tAmount\trowid\n1001\tLunch\t-2.50\t7\n1002\tDeposit\t20.00\t9\n"));
    EXPECT_EQ(ui().lastMessage(), QStringLiteral("Your file was exported."));
    ASSERT_EQ(ui().fileProposals.size(), 1);
    // The proposed name is made of the table's name and the current day. Only its end is compared,
    // which leaves the folder open. The file itself goes to the path answered, out.txt, not to the
    // proposal.
    EXPECT_TRUE(ui().fileProposals[0].endsWith(QStringLiteral("/HistoryList_2026-12-16.txt")));
    EXPECT_EQ(ui().fileFilters.value(0), QStringLiteral("ZRText File (*.txt)"));
}

TEST_F(ListExportTest, WithoutHeadingRowAndWithAwkwardCells)
{
    ListTable t = history();
    t.hasHeading = false;
    t.rows[0][1] = QStringLiteral("two\twords");
    ui().fileAnswers.push_back(target());
    Code::ListExport(t);
    // A TAB inside a cell is written as a space: the columns stay in place.
    EXPECT_EQ(readFile(target()), QStringLiteral("1001\ttwo words\t-2.50\t7\n1002\tDeposit\t20.00\t9\n"));
}

TEST_F(ListExportTest, EmptyListOnlyBeepsAndCancelWritesNothing)
{
    // The headings stay and only the rows are removed, so it is the lack of rows that stops the
    // export. No path is queued, as the dialog must not be reached.
    ListTable empty = history();
    empty.rows.clear();
    Code::ListExport(empty);
    EXPECT_EQ(ui().beeps, 1);
    EXPECT_TRUE(ui().fileDialogs.isEmpty());

    // An empty path stands for a cancelled dialog; the export then ends silently, with neither a
    // message nor a file.
    ui().fileAnswers.push_back(QString());
    Code::ListExport(history());
    EXPECT_TRUE(ui().messages.isEmpty());
    EXPECT_TRUE(QDir(documentsFolder()).entryList(QDir::Files).isEmpty());
}

TEST_F(ListExportTest, UnwritableFileIsReported)
{
    // The folders in this path are not there, so the file cannot be opened for writing.
    ui().fileAnswers.push_back(QDir(documentsFolder()).filePath(QStringLiteral("no/such/folder/out.txt")));
    Code::ListExport(history());
    EXPECT_EQ(ui().lastMessage(), QStringLiteral("File was not expoted. Something went wrong."));
}

class CreateBackupTest : public AppFixture {};

TEST_F(CreateBackupTest, CancelledDialogReportsAndClosesProgress)
{
    openNewDataFile();
    // A stage from earlier work is set first, so the check that progress is closed also covers
    // what was there before the cancelled backup.
    ProgressHandle::shared().setStage(QStringLiteral("left over"));
    ui().fileAnswers.push_back(QString());
    Code::CreateBackup();
    // Unlike a cancelled ListExport, which stays silent, a cancelled backup is reported to the
    // user.
    EXPECT_EQ(ui().lastMessage(), QStringLiteral("The BACKUP File was not created. Try again."));
    EXPECT_FALSE(ProgressHandle::shared().isOpen());
    EXPECT_TRUE(QDir(documentsFolder()).entryList(QDir::Files).isEmpty());
}

TEST_F(CreateBackupTest, AMadeBackupIsReportedWithTheProgressClosed)
{
    // A data file has to be open first, as it gives the command something to back up.
    openNewDataFile();
    const QString file = QDir(documentsFolder()).filePath(QStringLiteral("Backup-2026-12-16.sqlite"));
    ui().fileAnswers.push_back(file);
    Code::CreateBackup();
    EXPECT_EQ(ui().lastMessage(), QStringLiteral("BACUP File Created!"));
    EXPECT_TRUE(QFile::exists(file));
    EXPECT_FALSE(ProgressHandle::shared().isOpen());
}

}  // namespace
