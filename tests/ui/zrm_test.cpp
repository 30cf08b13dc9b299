// The small shared utilities: window places, manual addresses, padding, the upload history
// range, the meal statistics file and whole-folder deletion.
#include "store/vrn.h"
#include "support/app_fixture.h"
#include "ui/progress.h"
#include "ui/zrm.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

// Checks the ZRM helpers against real files, a real data file and fixed dates, with the fixture's
// programFile and documentsFolder giving the places to write. The window and settings tests
// prepare a file or table rows, call the reader and then look at the fields it leaves in a(), so
// the input has to be in place before the call. Dialogs are played through ui(): a test queues the
// file name the user would pick, then reads back the messages and proposed names. Folder deletion
// runs on trees built for the purpose, including links and an entry that refuses to go.
class ZrmTest : public AppFixture {
protected:
    // ASSERT_TRUE leaves only the function it stands in, which must return void; a failed open is
    // recorded here, but the calling test carries on. The file is closed when f goes out of scope,
    // so its bytes are on disk before the caller's next step reads them.
    void writeProgramFile(const QString& name, const QByteArray& bytes)
    {
        QFile f(programFile(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // Only builds the path; nothing is created, so tests can also use it for files and folders
    // that must not exist.
    QString docs(const QString& name) const { return QDir(documentsFolder()).filePath(name); }
};

TEST_F(ZrmTest, ReadWindowsTakesTwentyLinesAsTheyStand)
{
    QByteArray file;
    for (int i = 1; i <= 22; ++i)
        file += QByteArray::number(i * 10) + "\n";
    writeProgramFile(QStringLiteral("Wnds.zrm"), file);
    ZRM::ReadWindows();
    EXPECT_EQ(a().WndDataL, QStringLiteral("10"));
    EXPECT_EQ(a().WndDataT, QStringLiteral("20"));
    EXPECT_EQ(a().WndLunchT, QStringLiteral("120"));
    EXPECT_EQ(a().WndExportRecordsT, QStringLiteral("200"));
}

TEST_F(ZrmTest, ReadWindowsShortEmptyAndNonNumericLines)
{
    // Three lines, CR line ends, an empty second line and a trailing text on the third.
    writeProgramFile(QStringLiteral("Wnds.zrm"), "100\r\r120px");
    // An old value in a field whose line is missing from the file shows that reading clears it and
    // does not leave it as it was.
    a().WndHistoryT = QStringLiteral("stale");
    ZRM::ReadWindows();
    EXPECT_EQ(a().WndDataL, QStringLiteral("100"));
    EXPECT_EQ(a().WndDataT, QString());
    EXPECT_EQ(a().WndMakeChangeL, QStringLiteral("120"));  // the number the text begins with
    // Lines past the end of the file are empty.
    EXPECT_EQ(a().WndMakeChangeT, QString());
    EXPECT_EQ(a().WndHistoryT, QString());
}

// A place from the file never overflows and never puts a window off the screens.
TEST_F(ZrmTest, ReadWindowsClampsPlacesToTheScreens)
{
    const QRect area = ZRM::ScreensArea();
    ASSERT_TRUE(area.isValid());
    // The largest place allowed keeps kWindowPlaceReach between the window's corner and the right
    // and bottom edges of the screens; on the left and top the limit is the edge itself.
    const QString right = QString::number(area.right() - ZRM::kWindowPlaceReach.width());
    const QString bottom = QString::number(area.bottom() - ZRM::kWindowPlaceReach.height());
    const QString left = QString::number(area.left()), top = QString::number(area.top());
    // Lines alternate between left and top places. The first is the lowest int and ends at the
    // left edge, the third is one past the highest int and ends at the right limit, and the
    // 23-digit numbers fit no integer type yet still end at the bottom and top limits by their
    // sign.
    writeProgramFile(QStringLiteral("Wnds.zrm"), "-2147483648\n99999999999999999999999\n"
                                                 "2147483648\n-99999999999999999999999\n"
                                                 "abc\n1e9\n");
    ZRM::ReadWindows();
    EXPECT_EQ(a().WndDataL, left);
    EXPECT_EQ(a().WndDataT, bottom);
    EXPECT_EQ(a().WndMakeChangeL, right);
    EXPECT_EQ(a().WndMakeChangeT, top);
    EXPECT_EQ(a().WndPrefsWndL, QString());  // no number: no saved place
    // Reading stops at the first character that is no digit, so "1e9" is 1 and not a thousand
    // million.
    EXPECT_EQ(a().WndPrefsWndT, QStringLiteral("1"));

    // Without a display only the int range is kept.
    EXPECT_EQ(ZRM::WindowPlace(QStringLiteral("-2147483648"), false, QRect()), QStringLiteral("-16000"));
    // Spaces around the number are dropped, and with an empty screen area a normal place passes
    // unchanged.
    EXPECT_EQ(ZRM::WindowPlace(QStringLiteral(" 250 "), true, QRect()), QStringLiteral("250"));
}

TEST_F(ZrmTest, ReadWindowsWithoutFileChangesNothing)
{
    // Differs from the empty text a short file would give, so a missing file can be told from an
    // empty one: it keeps the places already in memory.
    a().WndDataL = QStringLiteral("5");
    ZRM::ReadWindows();
    EXPECT_EQ(a().WndDataL, QStringLiteral("5"));
    EXPECT_TRUE(ui().messages.isEmpty());
}

TEST(ManualUrl, PagesByWindowTitle)
{
    const QString base = ZRM::ManualBase();
    // Each pair is a window title and the text expected after the manual's base address. An empty
    // second text therefore means the base address alone, and the second row shows that letter
    // case in the title does not matter.
    const char* cases[][2] = {
        {"Lunch Transactions", "doku.php?id=lunchroom_transactions"},
        {"lunch transactions", "doku.php?id=lunchroom_transactions"},
        {"Snack Transactions", "doku.php?id=lunchroom_transactions"},
        // The two addresses of another pattern, exactly as the manual has them.
        {"Backup and Restore Tables", "doku.php#backup_and_restore_tables"},
        {"Connect Script", "doku.php?id=configurations_single_user_multi-user_multi-school&#connect_script"},
        {"Deposit Report", "doku.php?id=daily_reports#deposit_reports"},
        {"Summary Adjustment", "doku.php?id=monthly_summaries#summary_report_adjustments"},
        {"Cantora 2013", "doku.php"},
        // Titles without a page of their own give the manual's start folder.
        {"Cantora 2020", ""},
        {"Trial Lunch", ""},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ZRM::ManualUrl(QString::fromUtf8(c[0])), base + QString::fromUtf8(c[1])) << c[0];
    EXPECT_TRUE(base.startsWith(QStringLiteral("https://")));
    EXPECT_TRUE(base.endsWith(QStringLiteral("/manual/")));
}

TEST_F(ZrmTest, PadIsLenDividerInc)
{
    // The value decides, not the length of the text: -5 already has two characters but is below
    // 10, so it still gets a zero in front and becomes "0-5". Numbers of three digits are left
    // whole.
    const std::pair<qint64, const char*> pads[] = {{0, "00"}, {7, "07"}, {9, "09"}, {10, "10"}, {31, "31"},
                                                   {123, "123"}, {-5, "0-5"}};
    for (const auto& [n, text] : pads)
        EXPECT_EQ(ZRM::pad(n), QString::fromLatin1(text)) << n;
    EXPECT_EQ(ZRM::isLen(QString()), QStringLiteral("0"));
    // A single space counts as text and comes back unchanged; only the empty text turns into "0".
    EXPECT_EQ(ZRM::isLen(QStringLiteral(" ")), QStringLiteral(" "));
    // Folder texts built with the divider are the ones the externals tree uses.
    EXPECT_EQ(ZRM::Divider(), QStringLiteral("/"));
    EXPECT_EQ(ZRM::Inc(41), 42);
    // Sets ExternalsLocation and makes the folders, so it must run before the path is put
    // together. The location already ends in a divider, which is why "Lunch" is joined on
    // directly.
    a().SetExternals();
    EXPECT_TRUE(QFileInfo(a().ExternalsLocation + QStringLiteral("Lunch") + ZRM::Divider()).isDir());
}

TEST(Range, DaysBackBySettingAndSchoolSize)
{
    struct Case {
        QDate today;
        QVariant setting;
        qint64 students;
        QDate expected;
    };
    // A setting such as 7 or 29 is used as the number of days whatever the student count: 7 days
    // before 2020-03-05 is 2020-02-27, as that February has 29 days. Otherwise more than 1000
    // students give 15 days (2020-02-19) and up to 1000 give 30 (2020-02-04), so 1000 and 1001 sit
    // on either side of the limit.
    const Case cases[] = {
        {{2020, 3, 5}, QStringLiteral("7"), 5000, {2020, 2, 27}},
        {{2020, 3, 5}, QStringLiteral("29"), 5000, {2020, 2, 5}},
        {{2021, 1, 3}, QStringLiteral("7"), 0, {2020, 12, 27}},
        // 30, 0, negative, empty or no number: by the size of the school.
        {{2020, 3, 5}, QStringLiteral("30"), 1001, {2020, 2, 19}},
        {{2020, 3, 5}, QStringLiteral("30"), 1000, {2020, 2, 4}},
        {{2020, 3, 5}, QStringLiteral("0"), 1001, {2020, 2, 19}},
        {{2020, 3, 5}, QStringLiteral("-3"), 10, {2020, 2, 4}},
        {{2020, 3, 5}, QVariant(), 2000, {2020, 2, 19}},
        {{2020, 3, 5}, QStringLiteral("abc"), 999, {2020, 2, 4}},
        {{2021, 1, 10}, QStringLiteral(""), 1, {2020, 12, 11}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ZRM::RangeDateFor(c.today, c.setting, c.students), c.expected)
            << c.setting.toString().toStdString() << " " << c.students;
}

TEST_F(ZrmTest, RangeCountsTheStudentsOfTheDataFile)
{
    openNewDataFile();
    // Range counts back from the fixture's clock, so the day is fixed first. The result comes with
    // its single quotes, ready to stand in SQL text.
    clock().set(QDateTime(QDate(2021, 1, 3), QTime(9, 0)));
    a().FlagRirirHistory = QStringLiteral("7");
    EXPECT_EQ(ZRM::Range(), QStringLiteral("'2020-12-27'"));

    a().FlagRirirHistory = QStringLiteral("0");
    // The data file holds rows of its own; fill the table up to exactly 1000 rows.
    const int present = scalar(QStringLiteral("SELECT count(*) FROM Students")).toInt();
    // One transaction around the inserts avoids a separate commit for each of up to 1000 rows.
    exec(QStringLiteral("BEGIN"));
    for (int id = 1; id <= 1000 - present; ++id)
        exec(QStringLiteral("INSERT INTO Students (ID, Last) VALUES (?, 'X')"), {id});
    exec(QStringLiteral("COMMIT"));
    EXPECT_EQ(ZRM::Range(), QStringLiteral("'2020-12-04'"));
    // Row 1001 crosses the limit, so the range shrinks from 30 days to 15. Its ID lies above the 1
    // to 1000 the loop can use.
    exec(QStringLiteral("INSERT INTO Students (ID, Last) VALUES (5000, 'X')"));
    EXPECT_EQ(ZRM::Range(), QStringLiteral("'2020-12-19'"));
    EXPECT_EQ(ZRM::RangeDate(), QDate(2020, 12, 19));
}

TEST_F(ZrmTest, ReadTeachersAndMessageComeFromTheSettings)
{
    openNewDataFile();
    exec(QStringLiteral("INSERT INTO Prefs (PNumber, PValue) VALUES ('500', 'Adams')"));
    // A one-letter value is not taken as a teacher, while the one-letter "K" under 700 is taken as
    // a grade.
    exec(QStringLiteral("INSERT INTO Prefs (PNumber, PValue) VALUES ('501', 'B')"));
    exec(QStringLiteral("INSERT INTO Prefs (PNumber, PValue) VALUES ('700', 'K')"));
    // With the table emptied first, the row inserted next is the only text ReadMessage can find.
    exec(QStringLiteral("DELETE FROM Message"));
    exec(QStringLiteral("INSERT INTO Message (Notes) VALUES ('Please pay.')"));
    // The rows went in by plain SQL, so this call stands after the inserts and before
    // ReadTeachers.
    a().RDB->PerfsMassLoad();
    ZRM::ReadTeachers();
    EXPECT_TRUE(a().Teachers.contains(QStringLiteral("Adams")));
    EXPECT_FALSE(a().Teachers.contains(QStringLiteral("B")));
    EXPECT_TRUE(a().Grades.contains(QStringLiteral("K")));
    ZRM::ReadMessage();
    EXPECT_EQ(a().msgtext, QStringLiteral("Please pay."));
}

class WriteTabTextFileTest : public ZrmTest {
protected:
    // A table with three headings and no rows; tests that need rows add them to their own copy.
    ListTable stats()
    {
        ListTable t;
        t.name = QStringLiteral("list");
        t.columnCount = 3;
        t.headings = {QStringLiteral("Month"), QStringLiteral("Lunches"), QStringLiteral("Breakfasts")};
        return t;
    }
};

TEST_F(WriteTabTextFileTest, HeadingsAlwaysThenRows)
{
    ListTable t = stats();
    // Each call of WriteTabTextFile that asks for a file needs its own queued answer, so the
    // second call below queues the same name again.
    ui().fileAnswers.push_back(docs(QStringLiteral("a.txt")));
    EXPECT_TRUE(ZRM::WriteTabTextFile(t));
    QFile f(docs(QStringLiteral("a.txt")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("Month\tLunches\tBreakfasts\n"));
    EXPECT_EQ(ui().lastMessage(), QStringLiteral("File Saved!"));
    EXPECT_TRUE(ui().fileProposals.value(0).endsWith(QStringLiteral("/Meal Stats 2026-12-16.txt")));

    t.rows = {{"2026-11", "310", "40"}, {"2026-12", "2\n5", ""}};
    ui().fileAnswers.push_back(docs(QStringLiteral("a.txt")));
    EXPECT_TRUE(ZRM::WriteTabTextFile(t));
    // An open QFile cannot be opened again, so it is closed before the second look. That look
    // finds one heading line, which shows that the second export replaced the file and did not add
    // to it.
    f.close();
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // A line break inside a cell is written as a space: one row, one line.
    EXPECT_EQ(f.readAll(), QByteArray("Month\tLunches\tBreakfasts\n2026-11\t310\t40\n2026-12\t2 5\t\n"));
    EXPECT_FALSE(ProgressHandle::shared().isOpen());
}

TEST_F(WriteTabTextFileTest, CancelIsNoFailureAndWriteFailureIsReportedToTheCaller)
{
    // An empty file name stands for a cancelled dialog. It returns true, so a caller that reports
    // on false stays quiet.
    ui().fileAnswers.push_back(QString());
    EXPECT_TRUE(ZRM::WriteTabTextFile(stats()));
    EXPECT_TRUE(ui().messages.isEmpty());

    // The parent folders do not exist, so the file cannot be opened. The function shows no message
    // itself; false is the caller's only sign, and the progress display must be closed on this way
    // out too.
    ui().fileAnswers.push_back(docs(QStringLiteral("missing/folder/a.txt")));
    EXPECT_FALSE(ZRM::WriteTabTextFile(stats()));
    EXPECT_TRUE(ui().messages.isEmpty());
    EXPECT_FALSE(ProgressHandle::shared().isOpen());
}

class DeleteFolderTest : public ZrmTest {
protected:
    void touch(const QString& path)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
};

TEST_F(DeleteFolderTest, MissingFolderIsSuccess)
{
    EXPECT_EQ(ZRM::DeleteEntireFolder(docs(QStringLiteral("none")), false), 0);
    // QDir takes an empty path as the working directory, so an empty name has to count as a
    // missing folder and not as a place to clear.
    EXPECT_EQ(ZRM::DeleteEntireFolder(QString(), false), 0);
}

TEST_F(DeleteFolderTest, DeletesTreeButNeverFollowsLinks)
{
    const QString root = docs(QStringLiteral("ZRExternals"));
    const QString keep = docs(QStringLiteral("Keep"));
    ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/Lunch/Old")));
    ASSERT_TRUE(QDir().mkpath(keep));
    touch(root + QStringLiteral("/a.txt"));
    touch(root + QStringLiteral("/Lunch/b.txt"));
    touch(root + QStringLiteral("/Lunch/Old/c.txt"));
    touch(keep + QStringLiteral("/precious.txt"));
    // Links to a folder and to a file outside the tree.
    ASSERT_TRUE(QFile::link(keep, root + QStringLiteral("/LinkToKeep")));
    // Together with the folder link this covers both kinds: the links must go, or the root could
    // not be removed, while precious.txt, which both lead to, must stay.
    ASSERT_TRUE(QFile::link(keep + QStringLiteral("/precious.txt"), root + QStringLiteral("/Lunch/link.txt")));

    EXPECT_EQ(ZRM::DeleteEntireFolder(root, false), 0);
    EXPECT_FALSE(QFileInfo::exists(root));
    EXPECT_TRUE(QFile::exists(keep + QStringLiteral("/precious.txt")));
}

// Makes a file that cannot be deleted: immutable for the superuser, in a read-only folder for
// anyone else. False when this system offers neither.
bool lockFile(const QString& folder, const QString& file, bool lock)
{
    // The superuser is not held back by permission bits, so the file itself is made immutable. If
    // chattr cannot be started or ends with an error the result is false, and the test is skipped.
    if (geteuid() == 0) {
        QProcess p;
        p.start(QStringLiteral("chattr"), {lock ? QStringLiteral("+i") : QStringLiteral("-i"), file});
        return p.waitForFinished(10000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }
    // Deleting a file needs write permission on its folder, not on the file, so the folder's owner
    // write bit is taken away and later given back.
    const auto rx = QFileDevice::ReadOwner | QFileDevice::ExeOwner;
    return QFile::setPermissions(folder, lock ? rx : rx | QFileDevice::WriteOwner);
}

TEST_F(DeleteFolderTest, FailureIsReturnedAndStopsUnlessGoingOn)
{
    const QString root = docs(QStringLiteral("ZRExternals"));
    const QString locked = root + QStringLiteral("/Locked");
    ASSERT_TRUE(QDir().mkpath(locked));
    ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/Later")));
    touch(locked + QStringLiteral("/x.txt"));
    touch(root + QStringLiteral("/Later/y.txt"));
    touch(root + QStringLiteral("/free.txt"));
    if (!lockFile(locked, locked + QStringLiteral("/x.txt"), true))
        GTEST_SKIP() << "no way to make an undeletable file here";

    // With false the deletion gives up at the locked file and returns a code other than 0.
    const qint64 first = ZRM::DeleteEntireFolder(root, false);
    EXPECT_NE(first, 0);
    EXPECT_TRUE(QFileInfo::exists(locked + QStringLiteral("/x.txt")));
    // Files go before subfolders.
    EXPECT_FALSE(QFileInfo::exists(root + QStringLiteral("/free.txt")));

    // The first run deleted this file, so it is put back to give the second run something to
    // remove beside the locked folder.
    touch(root + QStringLiteral("/free.txt"));
    const qint64 second = ZRM::DeleteEntireFolder(root, true);
    // Going on after a failure does not hide it: the rest of the tree is removed, but the same
    // code as before comes back.
    EXPECT_EQ(second, first);
    EXPECT_FALSE(QFileInfo::exists(root + QStringLiteral("/Later")));
    EXPECT_FALSE(QFileInfo::exists(root + QStringLiteral("/free.txt")));
    // The root still holds the locked folder, so it cannot be removed either.
    EXPECT_TRUE(QFileInfo::exists(root));

    // Between locking and this line the test uses only EXPECT checks, which do not leave it, so
    // the lock is lifted even when one fails. A file left locked would also stand in the way of
    // clearing the documents folder afterwards.
    ASSERT_TRUE(lockFile(locked, locked + QStringLiteral("/x.txt"), false));
    EXPECT_EQ(ZRM::DeleteEntireFolder(root, false), 0);
    EXPECT_FALSE(QFileInfo::exists(root));
}

}  // namespace
