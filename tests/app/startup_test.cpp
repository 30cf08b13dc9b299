/*
 * Runs the program's start-up with scripted answers in place of the operator, and checks what it
 * tells the user, what it asks of the shell and what it leaves on disk. Most tests prepare
 * settings or a data file, close that file with CloseNewData and call Event_Open; some call a
 * single step of the start directly. Where a damaged or outdated file must be refused, its bytes
 * are compared with those from before. Two scope guards, FullDisk and SmallDisk, limit the room
 * the program finds, so that an upgrade can be made to fail partway.
 */
#include "app/station_settings.h"
#include "platform/db/sqlite_connection.h"
#include "store/schema.h"
#include "store/vrn.h"
#include "support/app_fixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <csignal>
#include <functional>
#include <sys/resource.h>

namespace {

// Nothing is written before a test begins: each one decides whether a settings file or a data file
// is there, since start-up takes a different path for each case.
class StartupTest : public AppFixture {
protected:
    // With server set, the saved settings send start-up to the database server instead of the data
    // file. A failed ASSERT leaves only this helper: the test is marked as failed but runs on.
    void writeStation(bool server = false)
    {
        StationSettings s;
        s.postgres = server;
        s.SchoolName = QStringLiteral("Lincoln Elementary");
        s.SchoolAddrs = QStringLiteral("12 Main St");
        s.CSZ = QStringLiteral("Springfield, IL 62701");
        s.PhNumber = QStringLiteral("555-0100");
        s.InstallationKey = QByteArray(32, '\x33');
        ASSERT_TRUE(s.save(programFile(QLatin1String(StationSettings::FileName))));
    }
    // Replaces a file of that name in the program folder. The bytes are flushed when f goes out of
    // scope, so the file is complete once the helper returns.
    void writeFile(const QString& name, const QByteArray& bytes)
    {
        QFile f(programFile(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
};

TEST_F(StartupTest, FirstStartCreatesTheDataFileAndAsksForARestart)
{
    writeStation();
    ui().answers.push_back(QStringLiteral("Create Data File"));
    a().Event_Open();
    ASSERT_EQ(ui().questions.size(), 1);
    EXPECT_EQ(ui().questions[0].message, QStringLiteral("I am having trouble finding a data file. What would you like to do?"));
    EXPECT_EQ(ui().questions[0].buttons.first(), QStringLiteral("Create Data File"));
    EXPECT_EQ(ui().lastMessage(), QStringLiteral("The data file should have been created. You will now need to restart your program."));
    EXPECT_TRUE(a().ending());
    EXPECT_EQ(shell().quitRequests, 1);
    EXPECT_GE(shell().aboutShown, 1);
    EXPECT_TRUE(a().Version.startsWith(QStringLiteral("Build: 20")));
    // rc starts at -1 so that an exit code that was never filled in cannot pass for success.
    int rc = -1;
    EXPECT_TRUE(runSqlite3(programFile(QStringLiteral("ZRD2011.vrn")), QStringLiteral(".tables"), &rc).contains(QStringLiteral("Summaries")));
    EXPECT_EQ(rc, 0);
    for (const char* sub : {"Lunch", "Breakfast", "Snack", "Deposit", "RptBackup", "LWBackup", "StuffBackup"})
        EXPECT_TRUE(QFileInfo(documentsFolder() + QStringLiteral("/ZRExternals/") + QLatin1String(sub)).isDir()) << sub;
    a().Event_Close();  // nothing open: nothing to close, no message
    EXPECT_EQ(ui().messages.size(), 1);
}

TEST_F(StartupTest, SecondStartOpensUpgradesCountsAndLoads)
{
    if (onServer())
        GTEST_SKIP() << "the start-up on the data file; the server's start-up runs the same second half and is tested "
                        "with the server";
    writeStation();
    openNewDataFile();
    exec(QStringLiteral("DELETE FROM Students"));  // as a file made by an older release
    // No station number is set, and the S2 row still counts towards S: the two L rows give L 2,
    // and B, D and S2 give 1 each.
    for (const char* kind : {"L", "L", "B", "D", "S2"})
        exec(QStringLiteral("INSERT INTO Meal (MealType, MealAmt) VALUES (?, 'Meal')"), {QString::fromLatin1(kind)});
    // Row 412 must reach the shell as the last QEV time, and row 101 must become the first lunch
    // rate.
    exec(QStringLiteral("INSERT INTO Prefs VALUES ('412', '2026-12-10'), ('101', '3.25')"));
    a().RDB->CloseNewData();
    // Twenty window values, one to a line. The checks below read the first (10) and the last
    // (200), so a line lost or added on the way would show.
    writeFile(QStringLiteral("Wnds.zrm"), "10\n20\n30\n40\n50\n60\n70\n80\n90\n100\n110\n120\n130\n140\n150\n160\n170\n180\n190\n200\n");

    a().Event_Open();
    EXPECT_FALSE(a().ending());
    EXPECT_TRUE(ui().questions.isEmpty());
    EXPECT_TRUE(ui().messages.isEmpty()) << ui().lastMessage().toStdString();
    EXPECT_TRUE(a().OpenFlag);
    EXPECT_EQ(a().L, 2);
    EXPECT_EQ(a().B, 1);
    EXPECT_EQ(a().D, 1);
    EXPECT_EQ(a().S, 1);
    EXPECT_EQ(a().RatesLunch[0], QStringLiteral("3.25"));
    EXPECT_EQ(shell().qevLast, QStringLiteral("2026-12-10"));
    EXPECT_EQ(shell().schoolLines, (QStringList{QStringLiteral("Lincoln Elementary"), QStringLiteral("12 Main St"),
                                                QStringLiteral("Springfield, IL 62701"), QStringLiteral("555-0100")}));
    EXPECT_EQ(shell().menuOnCalls, 1);
    EXPECT_EQ(shell().qevTimerChecks, 1);
    // The expected moment is a constant, so the start must take its time from the fixture's clock
    // and not from the computer's.
    EXPECT_EQ(a().TodaysDate, QDateTime(QDate(2026, 12, 16), QTime(10, 30)));
    EXPECT_EQ(a().WndDataL, QStringLiteral("10"));
    EXPECT_EQ(a().WndExportRecordsT, QStringLiteral("200"));
    // Students was emptied above, so this row can only have been put back by start-up, with its
    // lock free.
    EXPECT_EQ(scalar(QStringLiteral("SELECT Track FROM Students WHERE ID = -1")), QStringLiteral("0"));
    // The write test of start-up leaves this row behind; without the table it fails, as a later
    // test shows.
    EXPECT_EQ(scalar(QStringLiteral("SELECT Who FROM ParentCheck")), QStringLiteral("test"));
    a().Event_Close();
    EXPECT_FALSE(a().RDB->isOpen());
}

TEST_F(StartupTest, SecondaryStationCountsOnlyItsOwnEntries)
{
    writeStation();
    openNewDataFile();
    // Station 2 counts only types that end in its own number: the two L2 rows give L 2 and B2
    // gives B 1, while the plain L and the D3 row add nothing. Counting every station would give L
    // 3 and D 1.
    for (const char* kind : {"L", "L2", "L2", "B2", "D3"})
        exec(QStringLiteral("INSERT INTO Meal (MealType) VALUES (?)"), {QString::fromLatin1(kind)});
    a().ActLike = 2;
    a().RDB->CountMealType();
    EXPECT_EQ(a().L, 2);
    EXPECT_EQ(a().B, 1);
    EXPECT_EQ(a().D, 0);
}

TEST_F(StartupTest, CancelAtTheDataFileQuestionEndsQuietly)
{
    ui().answers.push_back(QStringLiteral("Cancel"));
    a().Event_Open();
    EXPECT_TRUE(a().ending());
    EXPECT_EQ(shell().menuOnCalls, 0);
    EXPECT_TRUE(ui().messages.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(programFile(QStringLiteral("ZRD2011.vrn"))));
}

// Unlike Cancel, this answer keeps the program running, because the updater window still has its
// work to do. The menu stays off, as no data has been opened.
TEST_F(StartupTest, UpdateFromPriorYearOpensTheUpdaterAndLoadsNothing)
{
    ui().answers.push_back(QStringLiteral("Update from prior Year"));
    a().Event_Open();
    EXPECT_FALSE(a().ending());
    EXPECT_EQ(shell().updaterShown, 1);
    EXPECT_EQ(shell().menuOnCalls, 0);
    EXPECT_TRUE(ui().messages.isEmpty());
}

TEST_F(StartupTest, FailedCreationLeavesTheProgramRunningWithoutData)
{
    // SQLite does not create missing folders, so a data file cannot be made under this path. The
    // program then stays open for another try, whereas a successful creation ends it for the
    // restart.
    a().setPaths(platform::Paths(programFolder() + QStringLiteral("/gone"), documentsFolder()));
    ui().answers.push_back(QStringLiteral("Create Data File"));
    a().Event_Open();
    // The message before the last one. With fewer than two messages value() gives an empty string,
    // and the check fails without reading outside the list.
    EXPECT_EQ(ui().messages.value(ui().messages.size() - 2), QStringLiteral("Database not created"));
    EXPECT_EQ(ui().lastMessage(), QStringLiteral("The datafile was not created. Try again."));
    EXPECT_FALSE(a().ending());
    EXPECT_FALSE(a().RDB->isOpen());
}

TEST_F(StartupTest, DataFileNameTakenByAFolderEndsTheProgram)
{
    writeStation();
    // A folder cannot be opened as a database whatever rights the tests run with, so this forces
    // the open itself to fail.
    QDir(programFolder()).mkpath(QStringLiteral("ZRD2011.vrn"));
    a().Event_Open();
    EXPECT_TRUE(ui().lastMessage().startsWith(QStringLiteral("Can't open Database. Error: ")));
    EXPECT_EQ(ui().beeps, 1);
    EXPECT_TRUE(a().ending());
}

// A data file whose pages are damaged in the middle, its header whole: it opens, and only the
// database's own check finds the fault.
QByteArray damagedDataFile(const QString& path)
{
    {
        // The block closes the connection before the file is read and changed as plain bytes, so
        // that everything SQLite wrote is in it.
        db::SqliteConnection f;
        EXPECT_TRUE(f.open(path, true));
        EXPECT_TRUE(f.execute(QStringLiteral("CREATE TABLE Students (ID integer, Last Text)")));
        // 3000 rows of 80 random hex digits take about 240 KB, so the table reaches far beyond the
        // page that is damaged below.
        EXPECT_TRUE(f.execute(QStringLiteral("WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c WHERE i < 3000) "
                                             "INSERT INTO Students SELECT i, hex(randomblob(40)) FROM c")));
    }
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadWrite));
    QByteArray bytes = f.readAll();
    const int pageSize = 4096;
    // With pages of 4096 bytes, offset 4096 * 3 + 8 = 12296 lies just inside the fourth page, and
    // 64 bytes from there turn to 0xff. The first page, which holds the file header and the
    // schema, stays whole, so opening the file succeeds. The length stays the same, since 64 bytes
    // replace 64.
    bytes.replace(pageSize * 3 + 8, 64, QByteArray(64, '\xff'));
    f.seek(0);
    f.write(bytes);
    return bytes;
}

// A data file that is empty, not a database or damaged is never written: the program says in
// words what is wrong with which file, that the last backup should be restored, and ends.
TEST_F(StartupTest, ADataFileThatIsNoSoundDatabaseIsNeverWritten)
{
    // make is given the path and returns the bytes that the file must still hold afterwards. It
    // may write the file itself, as damagedDataFile does; if it leaves no file, the loop writes
    // the returned bytes. words is the part of the message that tells this case from the others.
    struct Case {
        const char* name;
        std::function<QByteArray(const QString&)> make;
        const char* words;
    };
    const QVector<Case> cases = {
        {"empty", [](const QString&) { return QByteArray(); }, "is empty"},
        {"not a database", [](const QString&) { return QByteArray(8192, 'z'); }, "is not a database"},
        {"text file", [](const QString&) { return QByteArray("Lunch,Doe,2.50\n"); }, "is not a database"},
        {"damaged pages", damagedDataFile, "is damaged"},
    };
    writeStation();
    const QString path = programFile(QStringLiteral("ZRD2011.vrn"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The file of the case before must go first, or the exists check below would take it for
        // one written by make and the new bytes would never be stored.
        QFile::remove(path);
        QByteArray bytes = c.make(path);
        if (!QFileInfo::exists(path))
            writeFile(QStringLiteral("ZRD2011.vrn"), bytes);
        ui().messages.clear();
        // The data-file step of start-up.
        a().RdbDataFile = QStringLiteral("ZRD2011.vrn");
        // A new VRN for each case, so that no connection or state from the case before has a part
        // in the result.
        a().RDB = std::make_unique<VRN>();
        EXPECT_FALSE(a().CheckForDataFile());
        EXPECT_TRUE(a().ending());
        EXPECT_EQ(shell().menuOnCalls, 0);
        ASSERT_EQ(ui().messages.size(), 1);
        const QString message = ui().lastMessage();
        EXPECT_TRUE(message.contains(QDir::toNativeSeparators(path))) << message.toStdString();
        EXPECT_TRUE(message.contains(QLatin1String(c.words))) << message.toStdString();
        EXPECT_TRUE(message.contains(QStringLiteral("Restore the data file from your last backup")));
        // The user must get a plain explanation, not the form with an error text that a failed
        // open shows.
        EXPECT_FALSE(message.contains(QStringLiteral("Error: ")));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), bytes) << "the file was written";
        EXPECT_FALSE(a().RDB->isOpen());
    }
}

TEST_F(StartupTest, AStationNumberOutsideZeroToSixStopsTheStart)
{
    // The settings are written as raw text so that the number reaches the program just as a user
    // might have typed it. The refusal must come before the data-file step: no question is asked
    // and no data file is made.
    writeFile(QLatin1String(StationSettings::FileName), "ActLike=-7\nInstallationKey=" + QByteArray(32, '\x33').toBase64() + "\n");
    a().Event_Open();
    EXPECT_TRUE(a().ending());
    ASSERT_EQ(ui().messages.size(), 1);
    EXPECT_TRUE(ui().lastMessage().contains(QStringLiteral("(ActLike) \"-7\"")));
    EXPECT_TRUE(ui().lastMessage().contains(QStringLiteral("0 (the master station) to 6")));
    EXPECT_TRUE(ui().questions.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(programFile(QStringLiteral("ZRD2011.vrn"))));
}

TEST_F(StartupTest, DataFileThatFailsTheWriteTestEndsAfterLoading)
{
    if (onServer())
        GTEST_SKIP() << "the start-up on the data file; the server's start-up runs the same second half and is tested "
                        "with the server";
    writeStation();
    openNewDataFile();
    // The write test needs this table. Without it that test fails, while opening the file and
    // loading the settings still work.
    exec(QStringLiteral("DROP TABLE ParentCheck"));
    a().RDB->CloseNewData();
    a().Event_Open();
    EXPECT_EQ(shell().menuOnCalls, 1);  // the settings were loaded first
    EXPECT_TRUE(ui().shown(QStringLiteral("The test results of the data file show that it is not writable.")));
    EXPECT_TRUE(a().ending());
}

TEST_F(StartupTest, ServerModeWithoutAConnectScriptAsksForTheServer)
{
    writeStation(true);
    a().Event_Open();
    EXPECT_TRUE(a().postgres);
    // Once before the folders are made, and once more when the server start-up finds no script.
    EXPECT_EQ(shell().connectShown, 2);
    EXPECT_FALSE(a().ending());
    EXPECT_FALSE(QFileInfo::exists(programFile(QStringLiteral("ZRD2011.vrn"))));
    EXPECT_TRUE(ui().messages.isEmpty());
    EXPECT_EQ(shell().menuOnCalls, 0);
}

// A disk with no room beyond what the data file holds now: every file this process writes stops
// growing there, as on a full disk, until the scope ends.
class FullDisk {
public:
    // RLIMIT_FSIZE caps the length of each file the process writes, not the free space of a disk.
    // With room set to the data file's present length, its pages can be rewritten in place but the
    // file cannot grow.
    explicit FullDisk(qint64 room)
    {
        getrlimit(RLIMIT_FSIZE, &m_before);
        // A write past the limit raises SIGXFSZ, which by default ends the process. With the
        // signal ignored the write fails with an error instead, which the program can handle as it
        // would a full disk.
        m_signal = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_before;
        // Only the soft limit is lowered. An ordinary process may not raise its hard limit again,
        // so the destructor could not undo a change to that one.
        limit.rlim_cur = static_cast<rlim_t>(room);
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FullDisk()
    {
        // The limit is lifted before the signal's old handling returns, so no write can meet the
        // limit while the signal would end the process.
        setrlimit(RLIMIT_FSIZE, &m_before);
        std::signal(SIGXFSZ, m_signal);
    }
    // A copy would put the old limit back when it died, while the first object still relies on the
    // low one.
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

private:
    rlimit m_before{};
    void (*m_signal)(int) = nullptr;
};

// An older data file whose accounts must be rebuilt with lasting keys, on a disk too full for the
// rebuild: the program says why in plain words and stops, the file byte for byte as it was, so
// that no window ever runs on accounts keyed by their numbers; the next start tries again.
TEST_F(StartupTest, AnOlderDataFileThatCannotBeBroughtUpToDateStopsTheStartUntouched)
{
    if (onServer())
        GTEST_SKIP() << "the server's row ids are lasting keys already; no rebuild runs there";
    writeStation();
    openNewDataFile();
    // Both tables are dropped and made again from the schema's own statement, which leaves them
    // without the lasting keys, so that start-up finds accounts it has to rebuild.
    for (const char* table : {"Students", "Families"}) {
        exec(QStringLiteral("DROP TABLE %1").arg(QLatin1String(table)));
        exec(Schema::createStatement(*Schema::find(QLatin1String(table))));
    }
    // Accounts 101 to 3100, each with a random note of 120 hex digits. The rebuild needs a second
    // copy of all this, which cannot fit within the file's present length.
    exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
                        "INSERT INTO Students (ID, Last, First, Note, Balance) SELECT 100 + i, 'Last' || i, 'First' || i, "
                        "hex(randomblob(60)), 1.5 FROM n"));
    exec(QStringLiteral("INSERT INTO Families (FamilyID, Last, Students) VALUES (7, 'Last1', '1:101:')"));
    a().RDB->CloseNewData();
    const QString path = programFile(QStringLiteral("ZRD2011.vrn"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();

    {
        // The limit holds for the whole process, so the block confines it to the start itself; the
        // checks below run without it.
        const FullDisk full(before.size());
        a().Event_Open();
    }
    EXPECT_TRUE(a().ending());
    EXPECT_GE(shell().quitRequests, 1);
    EXPECT_EQ(shell().menuOnCalls, 0);
    EXPECT_FALSE(a().RDB->isOpen());
    EXPECT_FALSE(a().OpenFlag);
    ASSERT_EQ(ui().messages.size(), 1) << ui().messages.join(QLatin1Char('\n')).toStdString();
    const QString message = ui().lastMessage();
    EXPECT_TRUE(message.startsWith(QStringLiteral("The data file \"") + QDir::toNativeSeparators(path) +
                                   QStringLiteral("\" could not be brought up to date for this version of the program: ")))
        << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("Make room on the disk"))) << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("Nothing in the data file was changed.")));
    EXPECT_TRUE(message.contains(QStringLiteral("it will try the update again")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Compared inside EXPECT_TRUE so that a failure prints the short text and not the bytes of
    // both files.
    EXPECT_TRUE(file.readAll() == before) << "the data file was written";
    // A journal left beside the file would mean an unfinished transaction, to be rolled back at
    // the next open.
    EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral("-journal")));
}

// A disk of its own, of the size given, mounted over a folder and let go at the end of the scope.
// Mounting needs the right to mount; without it a test says so and is skipped.
class SmallDisk {
public:
    // The new disk hides whatever the folder held before. execute() returns the exit code of
    // mount, or a negative number when it could not be run, so anything but 0 counts as not
    // mounted.
    SmallDisk(const QString& folder, qint64 kilobytes) : m_folder(folder)
    {
        m_mounted = QProcess::execute(QStringLiteral("mount"),
                                      {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                                       QStringLiteral("size=%1k").arg(kilobytes), QStringLiteral("tmpfs"), folder}) == 0;
    }
    ~SmallDisk()
    {
        // The lazy unmount detaches the folder at once even if a file on the disk is still open,
        // so the next disk can be mounted on the same folder. It runs at the end of the scope,
        // also when a check leaves the test early.
        if (m_mounted)
            QProcess::execute(QStringLiteral("umount"), {QStringLiteral("-l"), m_folder});
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;
    bool mounted() const { return m_mounted; }
    // From now on nothing on it can be written, whoever writes (root included).
    bool makeReadOnly()
    {
        // Remounting keeps the files that are on the disk, so the data file has to be put there
        // before this call.
        return QProcess::execute(QStringLiteral("mount"),
                                 {QStringLiteral("-o"), QStringLiteral("remount,ro"), m_folder}) == 0;
    }

private:
    QString m_folder;
    bool m_mounted = false;
};

// A data file as an earlier version left it, with enough accounts and history that its upgrade
// needs room: its bytes. Before the lasting keys, its accounts are rebuilt first; after them, only
// the entries' identities, the photo links and the record of the numbers' holders are added.
QByteArray previousVersionDataFile(const std::function<void(const QString&)>& exec, const QString& path, bool keyed)
{
    // Each table treated here is dropped and made again in its earlier shape, which also empties
    // it. When keyed is set only History goes through this, and Students, Families and Meal keep
    // their present form.
    for (const char* table : {"Students", "Families", "Meal", "History"}) {
        if (keyed && QLatin1String(table) != QLatin1String("History"))
            continue;
        exec(QStringLiteral("DROP TABLE %1").arg(QLatin1String(table)));
        exec(Schema::createStatement(*Schema::find(QLatin1String(table)), false));
    }
    exec(QStringLiteral("DROP TABLE Pictures"));
    exec(QStringLiteral("CREATE TABLE Pictures (PictureID Integer, Image Blob)"));
    // Without this table the upgrade has to create it again, which the test of the schema looks
    // for under the name NumberHolders.
    exec(QStringLiteral("DROP TABLE ") + QLatin1String(Schema::HoldersTable));
    exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 400) "
                        "INSERT INTO Students (ID, Last, First, Note, Balance) SELECT 100 + i, 'Last' || i, 'First' || i, "
                        "hex(randomblob(40)), 1.5 FROM n"));
    exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 400) "
                        "INSERT INTO History (HistoryID, Trans, Amount, MealDate) SELECT 100 + i, 'L', '2.50', "
                        "'2026-12-15 11:00:00' FROM n"));
    exec(QStringLiteral("INSERT INTO Meal (MealType, MealID, MealAmt, MealDate) VALUES ('L', '101', '2.50', "
                        "'2026-12-16 10:00:00')"));
    app().RDB->CloseNewData();
    // The file is read only after CloseNewData, when everything is written. An unreadable file
    // gives an empty array, which makeOlderFile treats as a failure.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// makeOlderFile builds the file in the program folder and keeps its bytes in before; putOnDisk
// copies them to the small disk, start runs the upgrade there and bytesOf reads the result back.
// One build thus serves every disk size, and each run begins from the same bytes.
class StartupOnSmallDisk : public StartupTest {
protected:
    void SetUp() override
    {
        // A skip in SetUp also keeps the test body from running, so no test here needs its own
        // server check.
        if (onServer())
            GTEST_SKIP() << "the data file's disk; the server keeps its own";
        disk = QDir(documentsFolder()).filePath(QStringLiteral("disk"));
        ASSERT_TRUE(QDir().mkpath(disk));
    }
    void makeOlderFile(bool keyed)
    {
        // A test may call this once for each kind of file, so the one built before is removed and
        // a new data file is made.
        QFile::remove(programFile(QStringLiteral("ZRD2011.vrn")));
        openNewDataFile();
        before = previousVersionDataFile([this](const QString& sql) { exec(sql); },
                                         programFile(QStringLiteral("ZRD2011.vrn")), keyed);
        ASSERT_FALSE(before.isEmpty());
    }
    // The older file put on the disk.
    void putOnDisk(const QString& file)
    {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        ASSERT_EQ(out.write(before), before.size());
    }
    // The start-up's second half run on the file: whether it started.
    bool start(const QString& file)
    {
        // Cleared so that the caller counts only the messages of this run.
        ui().messages.clear();
        a().RdbDataFile = file;
        a().RDB = std::make_unique<VRN>();
        a().RDB->OpenNewData();
        if (!a().RDB->isOpen())
            return false;
        const bool started = a().finishOpen();
        // Closed whatever the outcome, so that callers read the file, or let the disk go, with no
        // connection left on it.
        a().RDB->CloseNewData();
        return started;
    }
    QByteArray bytesOf(const QString& file)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QByteArray before;
    QString disk;
};

// The upgrade of an older data file on a disk that fills, wherever it fills: it finishes whole, or
// it stops the start with one message that says to make room, the file byte for byte as it was
// (never a program running on a file half brought up to date).
TEST_F(StartupOnSmallDisk, AnUpgradeOnADiskThatFillsFinishesWholeOrLeavesTheFileAsItWas)
{
    for (const bool keyed : {false, true}) {
    SCOPED_TRACE(keyed ? "accounts keyed already" : "accounts to be keyed");
    makeOlderFile(keyed);
    // Counted anew for each kind of file, so both kinds must show both outcomes.
    int stopped = 0;
    int started = 0;
    // Kilobytes beyond the file's own size. The steps are small at first, so that the disk fills
    // at different points of the upgrade, and the last one leaves ample room.
    for (const qint64 room : {4, 8, 12, 16, 20, 24, 32, 48, 64, 96, 128, 192, 1024}) {
        SCOPED_TRACE(room);
        // Rounds the file up to whole kilobytes before the room is added: 102400 bytes count as
        // 100 and 102401 as 101, so with a room of 4 the disks have 104 and 105 KB. The untouched
        // file is meant to fit in each case.
        const qint64 kilobytes = (before.size() + 1023) / 1024 + room;
        SmallDisk small(disk, kilobytes);
        if (!small.mounted())
            GTEST_SKIP() << "a small disk cannot be mounted here (mounting is not permitted)";
        const QString file = QDir(disk).filePath(QStringLiteral("ZRD2011.vrn"));
        putOnDisk(file);
        const bool ok = start(file);
        if (ok) {
            ++started;
            EXPECT_TRUE(ui().messages.isEmpty()) << ui().messages.join('\n').toStdString();
            const QString tables = runSqlite3(file, QStringLiteral(".schema"));
            // Each name stands for a part that the upgrade adds, so a start that reported success
            // after skipping one of them fails here.
            for (const char* part : {"NumberHolders", "EntryGuid", "PictureLink", "history_entryguid_index",
                                     "students_guid_index", "AUTOINCREMENT"})
                EXPECT_TRUE(tables.contains(QLatin1String(part))) << part;
        } else {
            ++stopped;
            ASSERT_EQ(ui().messages.size(), 1) << ui().messages.join('\n').toStdString();
            const QString message = ui().lastMessage();
            EXPECT_TRUE(message.startsWith(QStringLiteral("The data file \"") + QDir::toNativeSeparators(file) +
                                           QStringLiteral("\" could not be brought up to date for this version of "
                                                          "the program: ")))
                << message.toStdString();
            EXPECT_TRUE(message.contains(QStringLiteral("Make room on the disk that holds the data file")))
                << message.toStdString();
            // SQLite's own wording, "database or disk is full", must not be quoted at the end of a
            // sentence meant for the user.
            EXPECT_FALSE(message.contains(QStringLiteral("full\""))) << message.toStdString();
            EXPECT_TRUE(bytesOf(file) == before) << "the data file was changed";
            EXPECT_FALSE(QFileInfo::exists(file + QStringLiteral("-journal")));
        }
    }
    // If every size ended the same way, one of the two branches above would have checked nothing;
    // the sizes must then be chosen again.
    EXPECT_GT(stopped, 0);
    EXPECT_GT(started, 0);
    }
}

// An older data file on a disk that cannot be written: one message that says so, the file as it was.
TEST_F(StartupOnSmallDisk, AnUpgradeOfAFileThatCannotBeWrittenSaysSoAndChangesNothing)
{
    makeOlderFile(true);
    // 4096 KB is ample for the upgrade, so the only thing that can stop it is the write protection
    // set below.
    SmallDisk small(disk, 4096);
    if (!small.mounted())
        GTEST_SKIP() << "a small disk cannot be mounted here (mounting is not permitted)";
    const QString file = QDir(disk).filePath(QStringLiteral("ZRD2011.vrn"));
    putOnDisk(file);
    ASSERT_TRUE(small.makeReadOnly());
    EXPECT_FALSE(start(file));
    // Comparing the whole list checks the wording and also that no second message was shown.
    EXPECT_EQ(ui().messages,
              QStringList{QStringLiteral("The data file \"") + QDir::toNativeSeparators(file) +
                          QStringLiteral("\" could not be brought up to date for this version of the program: the data "
                                         "file, or the folder that holds it, cannot be written. Make both writable. "
                                         "Nothing in the data file was changed. The program will now quit; start it "
                                         "again once this is done, and it will try the update again.")});
    EXPECT_TRUE(a().ending());
    EXPECT_TRUE(bytesOf(file) == before) << "the data file was changed";
}

}  // namespace
