// The whole-database backup and the upload file, made from a real data file (or the test server)
// and read back with the stock sqlite3 client and the program's own SQLite layer.
#include "main_window/about_window.h"
#include "main_window/ririr_links.h"
#include "platform/db/sqlite_connection.h"
#include "store/store_fixture.h"
#include "store/restore/table_restore_file.h"
#include "ui/progress.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <csignal>
#include <functional>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Makes backups and upload files from a store seeded with awkward values and reads the results
// back. A copy takes two steps: CreateDataFile makes a working file, then CreateBACKUPFile or
// CreateUploadFile fills it and gives it its final name; the About window's buttons run both.
// Answers to file dialogs are queued in ui().fileAnswers, so they must be pushed before the call
// that asks. The shared progress handle doubles as a hook: a test can install its own display and
// act while a copy is at a given table. The upload tests build on the same rows, and the link test
// at the end needs no store.
class DatabaseBackupTest : public StoreFixture {
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        photo = jpeg(75, 85, Qt::blue);
        // The quote in the name, the blanks in the Pin and the private Note are there for the
        // upload tests, which expect O''Hara, 1234 and NULL from this row. A backup has to carry
        // the name unchanged.
        addStudent(101, QStringLiteral("O'Hara"), QStringLiteral("Ann"),
                   {{QStringLiteral("Balance"), 12.5}, {QStringLiteral("Teacher"), QStringLiteral("Room 4")},
                    {QStringLiteral("Pin"), QStringLiteral(" 12 34 ")}, {QStringLiteral("Note"), QStringLiteral("private")}});
        // 12.5 and -3.25 are exact in binary, so they can be compared as printed text without
        // rounding.
        addStudent(102, QStringLiteral("Baker"), QStringLiteral("Bo"), {{QStringLiteral("Balance"), -3.25}});
        addFamily(7, QStringLiteral("O'Hara"), QStringLiteral("101"), {{QStringLiteral("Family_Amt"), 40.0}});
        insertRow(QStringLiteral("Pictures"), {{QStringLiteral("PictureID"), 101}, {QStringLiteral("Image"), photo}}, {});
        insertRow(QStringLiteral("Summaries"),
                  {{QStringLiteral("Type"), QStringLiteral("L")}, {QStringLiteral("Adjust"), QStringLiteral("miscount")}}, {});
        insertRow(QStringLiteral("Application"),
                  {{QStringLiteral("ApplicationLink"), QStringLiteral("101")},
                   {QStringLiteral("ApplicationNotes"), QStringLiteral("signed")}}, {});
        // Leaves one row in CreditedPayments, which a backup must carry and an upload must not.
        // The student's Balance still reads 12.5 afterwards, and the backup checks count on that.
        EXPECT_TRUE(rdb().RecordCreditedPayment({.reference = QStringLiteral("REF-1"),
                                                 .account = QStringLiteral("101"),
                                                 .amount = QStringLiteral("5.00"),
                                                 .paymentDate = QStringLiteral("2024-03-01"),
                                                 .transDate = QStringLiteral("2024-03-02 10:00:00")}));
    }

    void TearDown() override
    {
        // Only some tests open the window, so its existence is asked before instance() is used.
        if (About::exists())
            delete &About::instance();
        // The handle is shared by the whole process. Closing it here keeps a test that stopped
        // half-way from upsetting the isOpen() checks of the next one.
        ProgressHandle::shared().close();
    }

    QString backupPath() const { return documentsFolder() + QStringLiteral("/Backup-2026-12-16.sqlite"); }

    QString makeBackupFile()
    {
        // Queued first because CreateDataFile takes the backup's name from the file dialog. The
        // path returned is that of the working file, not backupPath(): the chosen name appears on
        // disk once the copy has succeeded.
        ui().fileAnswers.push_back(backupPath());
        return rdb().CreateDataFile(QStringLiteral("BACKUP"));
    }

    // Kept so that the bytes read back from a copy can be compared with the bytes stored.
    QByteArray photo;
};

TEST_F(DatabaseBackupTest, CopiesEveryValueWithItsKindAndOpensInTheStockClient)
{
    About& about = About::instance();
    ui().fileAnswers.push_back(backupPath());
    about.BackupBtn_Action();
    EXPECT_EQ(ui().lastMessage(), QStringLiteral("BACUP File Created!"));
    EXPECT_FALSE(ProgressHandle::shared().isOpen());
    ASSERT_TRUE(QFileInfo::exists(backupPath()));

    // Starts at 1 so that the check for 0 cannot pass unless runSqlite3 has set it.
    int rc = 1;
    // typeof() catches a picture that was copied as text. SQLite's hex() gives capitals and Qt's
    // toHex() small letters, hence toUpper().
    EXPECT_EQ(runSqlite3(backupPath(), QStringLiteral("SELECT typeof(Image), hex(Image) FROM Pictures;"), &rc).trimmed(),
              QStringLiteral("blob|") + QString::fromLatin1(photo.toHex().toUpper()));
    EXPECT_EQ(rc, 0);
    // ID > 0 leaves out the program's own row, numbered -1. The client prints columns with a bar
    // between them and rows on separate lines.
    EXPECT_EQ(runSqlite3(backupPath(), QStringLiteral("SELECT ID, typeof(Balance), Balance, Last FROM Students WHERE ID > 0 "
                                                      "ORDER BY ID;"))
                  .trimmed(),
              QStringLiteral("101|real|12.5|O'Hara\n102|real|-3.25|Baker"));
    EXPECT_EQ(runSqlite3(backupPath(), QStringLiteral("SELECT Adjust FROM Summaries; SELECT ApplicationNotes FROM Application;"))
                  .trimmed(),
              QStringLiteral("miscount\nsigned"));
    // The record of credited payments goes with the data: a payment credited stays credited in the
    // copy put back.
    EXPECT_EQ(runSqlite3(backupPath(), QStringLiteral("SELECT Reference, Kind, Number, Holder = (SELECT Guid FROM "
                                                      "Students WHERE ID = 101), Source FROM CreditedPayments;"))
                  .trimmed(),
              QStringLiteral("REF-1|A|101|1|QEV"));

    // A second backup of the day never replaces the first.
    ui().fileAnswers.push_back(backupPath());
    // The first backup still stands under this name, so the button must refuse. The refusal gives
    // its own message and the button's message follows, so only the second can be checked as the
    // last one.
    about.BackupBtn_Action();
    EXPECT_TRUE(ui().shown(QStringLiteral("YOUR BACKUP WAS NOT CREATED.")));
    EXPECT_EQ(ui().lastMessage(), QStringLiteral("The BACKUP File was not created. Try again."));
}

// Each case spoils the working file, not the data: the first makes an insert into Pictures fail,
// the second gives the backup's Students a column that the data lacks. The message has to carry
// the cause, either SQLite's own error text or the name of the column.
TEST_F(DatabaseBackupTest, AFailedCopyLeavesNoFileAndSaysWhatFailed)
{
    struct Case {
        const char* sabotage;
        const char* named;
    } cases[] = {
        {"CREATE TRIGGER refuse BEFORE INSERT ON Pictures BEGIN SELECT RAISE(ABORT, 'disk full'); END", "disk full"},
        {"ALTER TABLE Students ADD Nickname TEXT", "I think Nickname is the problem."},
    };
    // Both rounds use the same backup name, so a file left behind by the first would also get in
    // the way of the second.
    for (const Case& c : cases) {
        const QString file = makeBackupFile();
        // The working path must lead back to the chosen name and yet differ from it, or a
        // half-made copy would already sit under the backup's name.
        ASSERT_EQ(VRN::backupFinalPath(file), backupPath());
        ASSERT_NE(file, backupPath());
        {
            // The inner block ends this connection before the copy starts, so it cannot hold a
            // lock on the file and be the cause of the failure.
            db::SqliteConnection direct;
            ASSERT_TRUE(direct.open(file));
            ASSERT_TRUE(direct.execute(QLatin1String(c.sabotage)));
        }
        EXPECT_FALSE(rdb().CreateBACKUPFile(file)) << c.sabotage;
        EXPECT_FALSE(QFileInfo::exists(file)) << c.sabotage;
        EXPECT_FALSE(QFileInfo::exists(backupPath())) << c.sabotage;
        EXPECT_TRUE(ui().lastMessage().contains(QLatin1String(c.named))) << ui().lastMessage().toStdString();
        EXPECT_FALSE(ProgressHandle::shared().isOpen());
        // The data itself is untouched and still works.
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Students WHERE ID > 0")), 2);
    }
}

TEST_F(DatabaseBackupTest, ACopyRefusedWhileAnotherProgramHoldsTheDataFileNamesTheFile)
{
    if (onServer())
        GTEST_SKIP() << "the data file is the server's";
    const QString dataFile = a().paths().programFile(a().RdbDataFile);
    // Made before the lock is taken, so that the failure comes from the copy and not from creating
    // the file.
    const QString file = makeBackupFile();
    db::SqliteConnection other;
    ASSERT_TRUE(other.open(dataFile));
    // An exclusive transaction takes its lock at once and keeps other connections from writing
    // and, outside WAL mode, from reading as well.
    ASSERT_TRUE(other.execute(QStringLiteral("BEGIN EXCLUSIVE")));
    EXPECT_FALSE(rdb().CreateBACKUPFile(file));
    // The lock is dropped before the checks, so nothing that runs later meets it.
    other.execute(QStringLiteral("ROLLBACK"));
    EXPECT_TRUE(ui().lastMessage().startsWith(QStringLiteral("A problem happened trying to make a backup. I think the data "
                                                             "file \"") +
                                              QDir::toNativeSeparators(dataFile) + QStringLiteral("\" is the problem.")))
        << ui().lastMessage().toStdString();
    EXPECT_FALSE(QFileInfo::exists(file));
}

// A data file with a column and a table of its own that the backup does not have is copied row by
// row: every row of the backup's tables, with the backup's columns only.
TEST_F(DatabaseBackupTest, ADataFileWithColumnsOfItsOwnIsCopiedByRows)
{
    if (onServer())
        GTEST_SKIP() << "the server's rows are always copied one by one";
    // The backup's tables are made by CreateDataFile without this column, so the two layouts
    // differ and the file cannot be copied whole.
    exec(QStringLiteral("ALTER TABLE Students ADD Nickname TEXT"));
    exec(QStringLiteral("UPDATE Students SET Nickname = 'Annie' WHERE ID = 101"));
    exec(QStringLiteral("CREATE TABLE Scratch (x TEXT)"));
    const QString file = makeBackupFile();
    ASSERT_TRUE(rdb().CreateBACKUPFile(file)) << ui().lastMessage().toStdString();
    // A finished copy no longer exists under its working name.
    EXPECT_FALSE(QFileInfo::exists(file));
    EXPECT_EQ(runSqlite3(backupPath(), QStringLiteral("SELECT ID, Balance, Last FROM Students WHERE ID > 0 ORDER BY ID; "
                                                      "SELECT typeof(Image) FROM Pictures; SELECT Adjust FROM Summaries;"))
                  .trimmed(),
              QStringLiteral("101|12.5|O'Hara\n102|-3.25|Baker\nblob\nmiscount"));
    // The client's error text is part of what runSqlite3 returns, so a column that is absent can
    // be recognised by the complaint about it.
    EXPECT_TRUE(runSqlite3(backupPath(), QStringLiteral("SELECT Nickname FROM Students;")).contains(QStringLiteral("no such column")));
    // Copying by rows must still leave the backup with its indexes, not just its data.
    EXPECT_TRUE(runSqlite3(backupPath(), QStringLiteral(".indexes History")).contains(QStringLiteral("history_historyid_index")));
    // The extra column is left out of the copy but must survive in the data.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Students WHERE Nickname = 'Annie'")), 1);
}

// A copy made row by row gives its rows keys of its own: a data file made from it is another
// data file, whose table backups do not pass for this one's. A copy made whole keeps the name.
TEST_F(DatabaseBackupTest, ACopyWhoseRowsTookKeysOfTheirOwnIsAnotherDataFile)
{
    const std::optional<QString> name = TableRestoreFile::origin(rdb(), true);
    ASSERT_TRUE(name && !name->isEmpty());
    // A data file's name is kept in the Address of the Students row numbered -1. A whole copy
    // carries it along, while a copy by rows must have it blank.
    const QString lockRowName = QStringLiteral("SELECT Address FROM Students WHERE ID = -1;");
    // The server's rows are copied one by one in any case, so the whole copy can be tried with a
    // data file only.
    if (!onServer()) {
        const QString whole = makeBackupFile();
        ASSERT_TRUE(rdb().CreateBACKUPFile(whole)) << ui().lastMessage().toStdString();
        EXPECT_EQ(runSqlite3(backupPath(), lockRowName).trimmed(), *name);
        // Frees the name for the second backup, which would otherwise be refused.
        ASSERT_TRUE(QFile::remove(backupPath()));
        // The added column forces the next copy to go by rows.
        exec(QStringLiteral("ALTER TABLE Students ADD Nickname TEXT"));
    }
    const QString byRows = makeBackupFile();
    ASSERT_TRUE(rdb().CreateBACKUPFile(byRows)) << ui().lastMessage().toStdString();
    EXPECT_EQ(runSqlite3(backupPath(), lockRowName).trimmed(), QString());
    EXPECT_EQ(TableRestoreFile::origin(rdb(), false), name) << "the data keeps its own";
}

// Calls back whenever the copy shows a table's stage, with the row count it has reached.
class StageWatch : public ProgressHandle::Display {
public:
    explicit StageWatch(std::function<void(const ProgressState&)> seen) : m_seen(std::move(seen)) {}
    // Hands the state straight on, so whatever the callback does is finished before showState
    // returns. The flag is not needed here.
    void showState(const ProgressState& state, bool) override { m_seen(state); }

private:
    std::function<void(const ProgressState&)> m_seen;
};

// Gives each display made from now on a StageWatch with its own copy of the callback. The factory
// stays installed until another replaces it, so a callback that refers to a test's local variables
// must be taken out before that test ends.
void watchProgress(std::function<void(const ProgressState&)> seen)
{
    ProgressHandle::setDisplayFactory([seen](ProgressHandle&) -> std::unique_ptr<ProgressHandle::Display> {
        return std::make_unique<StageWatch>(seen);
    });
}

// A copy killed part-way (in a child process, as a power cut or a crash would end it) leaves no
// file under the backup's name, so the next backup of the day under that name is made, whole.
TEST_F(DatabaseBackupTest, AKilledCopyLeavesNoFileUnderTheBackupsName)
{
    // One transaction around the 300 inserts saves a commit for each row.
    exec(QStringLiteral("BEGIN"));
    for (int i = 0; i < 300; ++i)
        insertRow(QStringLiteral("History"),
                  {{QStringLiteral("HistoryID"), 101}, {QStringLiteral("Trans"), QStringLiteral("L")},
                   {QStringLiteral("TransNumber"), i}},
                  {});
    exec(QStringLiteral("COMMIT"));
    const QString file = makeBackupFile();
    ASSERT_FALSE(file.isEmpty());

    // The working file already exists at this point, so parent and child know the same path.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The child copies on a connection of its own and dies part-way, History copied and the
        // tables after it not. The parent's connection is left alone, not closed: its session
        // belongs to the parent.
        (void)a().RDB->RBData.release();
        a().RDB->RBData = otherStation();
        // _exit skips destructors and exit handlers, which would otherwise act on state inherited
        // from the parent. Code 3 means no connection could be had, and code 4 that the copy ended
        // without being killed.
        if (!a().RDB->RBData)
            ::_exit(3);
        // SIGKILL cannot be caught, so no clean-up code gets to run in the child, just as in a
        // power cut.
        watchProgress([](const ProgressState& state) {
            if (state.stage == QLatin1String("Backing up Table Meal...."))
                ::kill(::getpid(), SIGKILL);
        });
        rdb().CreateBACKUPFile(file);
        ::_exit(4);  // the copy ended without reaching the table: the test fails below
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // Death by a signal proves that the copy was cut off at the chosen table. Otherwise the child
    // left by _exit and the message shows its code, 3 or 4.
    ASSERT_TRUE(WIFSIGNALED(status)) << "child exit code " << WEXITSTATUS(status);
    EXPECT_FALSE(QFileInfo::exists(backupPath()));

    // The next backup of the day under the same name is made and holds every row.
    ui().fileAnswers.push_back(backupPath());
    // This runs in the parent, whose own connection the child left alone.
    About::instance().BackupBtn_Action();
    EXPECT_EQ(ui().lastMessage(), QStringLiteral("BACUP File Created!"));
    // TransNumber runs from 0 to 299, so the sum is 299 * 300 / 2 = 44850. A row that was lost,
    // doubled or changed would show in the count or the sum.
    EXPECT_EQ(runSqlite3(backupPath(), QStringLiteral("SELECT count(*), sum(TransNumber) FROM History;")).trimmed(),
              QStringLiteral("300|44850"));
    EXPECT_EQ(runSqlite3(backupPath(), QStringLiteral("PRAGMA integrity_check;")).trimmed(), QStringLiteral("ok"));
    // The working file for this name has to be gone too, including anything the killed copy left
    // there.
    EXPECT_FALSE(QFileInfo::exists(VRN::backupWorkingPath(backupPath())));
}

// A posting at another station while the copy runs lands wholly outside the copy: the history
// row and the balance it changed stay in step. (A data file serves one station, whose own
// postings wait for the copy.)
TEST_F(DatabaseBackupTest, TheCopyReadsOneSnapshotWhileAnotherStationPosts)
{
    if (!onServer())
        GTEST_SKIP() << "another station posts only through the shared server";
    // The one history row that exists before the copy starts: the copy must show 1 row for this
    // student, and the data 2 after the posting.
    insertRow(QStringLiteral("History"), {{QStringLiteral("HistoryID"), 102}, {QStringLiteral("Trans"), QStringLiteral("D")}}, {});
    std::unique_ptr<db::Connection> station = otherStation();
    ASSERT_TRUE(station);
    bool posted = false;
    // History is copied before Students: without one snapshot the copy would hold the new
    // balance without the history row that explains it.
    watchProgress([&](const ProgressState& state) {
        // A stage may be shown more than once, so the flag lets the posting happen a single time.
        // It is set before the work begins.
        if (posted || state.stage != QLatin1String("Backing up Table History...."))
            return;
        posted = true;
        EXPECT_TRUE(station->begin());
        // The amount and the new balance belong together: -3.25 - 2.50 = -5.75. Both go in one
        // transaction, as a real posting must.
        EXPECT_TRUE(station->execute(QStringLiteral("INSERT INTO History (HistoryID, Trans, Amount) VALUES (?, ?, ?)"),
                                     {102, QStringLiteral("L"), QStringLiteral("-2.50")}));
        EXPECT_TRUE(station->execute(QStringLiteral("UPDATE Students SET Balance = ? WHERE ID = ?"), {-5.75, 102}));
        EXPECT_TRUE(station->commit()) << station->errorMessage().toStdString();
    });
    const QString file = makeBackupFile();
    const bool made = rdb().CreateBACKUPFile(file);
    // The callback refers to local variables of this test, so it is taken out before the first
    // ASSERT that could end the test early.
    ProgressHandle::setDisplayFactory({});
    ASSERT_TRUE(made) << ui().lastMessage().toStdString();
    ASSERT_TRUE(posted);
    // One history row with -3.25 is the state before the posting. One row with -5.75 would mean
    // that the tables were read at different moments.
    EXPECT_EQ(runSqlite3(backupPath(), QStringLiteral("SELECT count(*) FROM History WHERE HistoryID = 102; "
                                                      "SELECT Balance FROM Students WHERE ID = 102;"))
                  .trimmed(),
              QStringLiteral("1\n-3.25"));
    // The data itself has the posting, and the data's connection is free for the next one.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM History WHERE HistoryID = 102")), 2);
    // The copy must end the transaction that it read under, or later postings on this connection
    // would fall inside it.
    EXPECT_FALSE(rdb().RBData->inTransaction());
}

// Adds the upload settings, and rows that the upload has to leave out, to the rows of the backup
// tests.
class UploadFileTest : public DatabaseBackupTest {
protected:
    void SetUp() override
    {
        DatabaseBackupTest::SetUp();
        clock().set(QDateTime(QDate(2024, 3, 15), QTime(9, 0)));
        // Serves as the name of the upload file, Lincoln_Elem.vrn, and as part of the link to the
        // uploader page.
        a().RirirName = QStringLiteral("Lincoln_Elem");
        a().RirirURL = QStringLiteral("https://parents.example/");
        a().station().UploadKey = QStringLiteral("abcdefghijklmnopq");
        a().FlagRirirHistory = QStringLiteral("10");
        // Student 0 must not reach the upload, which is expected to hold 101 and 102 only.
        addStudent(0, QStringLiteral("Nobody"), QStringLiteral("Zero"));
        // Of these three settings only 352 may travel; the values of 351 and 411 must stay at
        // home.
        for (auto [number, value] : {std::pair{"351", "mail-secret"}, std::pair{"411", "merchant-secret"},
                                     std::pair{"352", "office@school.example"}})
            insertRow(QStringLiteral("Prefs"),
                      {{QStringLiteral("PNumber"), QLatin1String(number)}, {QStringLiteral("PValue"), QLatin1String(value)}}, {});
        auto history = [&](const char* date, qint64 number) {
            insertRow(QStringLiteral("History"),
                      {{QStringLiteral("HistoryID"), 101}, {QStringLiteral("TransDate"), QLatin1String(date)},
                       {QStringLiteral("Amount"), QStringLiteral("2.50")}, {QStringLiteral("TransNumber"), number},
                       {QStringLiteral("Eligibility"), QStringLiteral("F")}},
                      {});
        };
        // With the clock at 15 March and a history of 10 days, the limit falls on 5 March. It
        // counts whole days: 08:00 on the 5th is kept, although it is more than 240 hours before
        // 09:00 on the 15th, and the last second of the 4th is dropped.
        history("2024-03-05 08:00:00", 12);
        history("2024-03-04 23:59:59", 13);
    }

    QString uploadPath() const { return programFile(QStringLiteral("Lincoln_Elem.vrn")); }

    // Lays rows out as the stock client does, but writes NULL in full so that it differs from an
    // empty text. A failed query comes back as its error text in angle brackets, so it fails a
    // comparison visibly and can be tested for by the leading "<".
    static QString rows(db::Connection& c, const QString& sql)
    {
        auto r = c.select(sql);
        if (!r)
            return QStringLiteral("<") + c.errorMessage() + QLatin1Char('>');
        QStringList lines;
        for (r->moveFirst(); !r->eof(); r->moveNext()) {
            QStringList cells;
            for (int i = 0; i < r->columnCount(); ++i)
                cells << (r->value(i).isNull() ? QStringLiteral("NULL") : r->text(i));
            lines << cells.join(QLatin1Char('|'));
        }
        return lines.join(QLatin1Char('\n'));
    }
};

TEST_F(UploadFileTest, MadeEncryptedWithoutSecretsAndOpensTheUploaderPage)
{
    // An account that is not among the seeded students, so an upload that used these fields while
    // walking through the rows would be noticed.
    a().ID = QStringLiteral("555");
    a().Last = QStringLiteral("Current");
    About::instance().UploadBtn_Action();
    ASSERT_EQ(ui().openedUrls.size(), 1) << ui().messages.join(QLatin1Char('\n')).toStdString();
    // The part after # is the Base64 form of "UPL" followed by the name.
    EXPECT_EQ(ui().openedUrls.first(), QStringLiteral("https://parents.example/#") +
                                           QString::fromLatin1(QByteArray("UPLLincoln_Elem").toBase64()));
    EXPECT_FALSE(QFileInfo::exists(uploadPath() + QStringLiteral(".new")));
    // The account on screen stays the account on screen.
    EXPECT_EQ(a().ID, QStringLiteral("555"));
    EXPECT_EQ(a().Last, QStringLiteral("Current"));

    int rc = 0;
    // rc starts at 0 this time, so the check needs the client to have reported a failure.
    runSqlite3(uploadPath(), QStringLiteral("SELECT count(*) FROM Students;"), &rc);
    EXPECT_NE(rc, 0) << "readable without the key";
    db::SqliteConnection wrong;
    // This key differs from the right one in its 17th and last character only, so a key cut short
    // at 16 would open the file and fail the check.
    EXPECT_FALSE(wrong.open(uploadPath(), false, "abcdefghijklmnopz"));

    db::SqliteConnection keyed;
    ASSERT_TRUE(keyed.open(uploadPath(), false, "abcdefghijklmnopq"));
    // Names have their quote doubled in the file itself, blanks are gone from the Pin and Note is
    // NULL. Bo's missing Pin and Teacher arrive as empty text, not as NULL.
    EXPECT_EQ(rows(keyed, QStringLiteral("SELECT ID, Last, Pin, Note, Teacher FROM Students ORDER BY ID")),
              QStringLiteral("101|O''Hara|1234|NULL|Room 4\n102|Baker||NULL|"));
    EXPECT_EQ(rows(keyed, QStringLiteral("SELECT FamilyID, Last, Dep_Total, Family_Amt FROM Families")),
              QStringLiteral("7|O''Hara||40"));
    EXPECT_EQ(rows(keyed, QStringLiteral("SELECT PNumber FROM Prefs ORDER BY PNumber")), QStringLiteral("352"));
    EXPECT_EQ(rows(keyed, QStringLiteral("SELECT TransDate, TransNumber, Eligibility FROM History")),
              QStringLiteral("2024-03-05 08:00:00|12|NULL"));
    EXPECT_EQ(rows(keyed, QStringLiteral("SELECT count(*) FROM Pictures")), QStringLiteral("0"));
    // Nor is the record of the payments credited the service's.
    EXPECT_TRUE(rows(keyed, QStringLiteral("SELECT count(*) FROM CreditedPayments")).startsWith(QLatin1Char('<')));
    // The records' identities are the program's own: the service gets none.
    for (const char* table : {"Students", "Families", "Meal"}) {
        auto columns = keyed.columnList(QLatin1String(table));
        // Without this check a table that is absent would pass, since the loop below would have
        // nothing to look at.
        ASSERT_TRUE(columns && columns->rowCount() > 0) << table;
        for (int c = 0; c < columns->rowCount(); ++c)
            EXPECT_NE(db::RecordSet::asText(columns->at(c, 0)), QStringLiteral("Guid")) << table;
    }
}

TEST_F(UploadFileTest, AFailedUploadKeepsTheLastGoodFileAndOpensNoPage)
{
    // The steps are called directly here and not through the button, so the test sets the flag
    // itself.
    a().SendEncrypted = true;
    QString file = rdb().CreateDataFile(QStringLiteral("UPLOAD"));
    ASSERT_TRUE(rdb().CreateUploadFile(file));
    ASSERT_TRUE(QFileInfo::exists(uploadPath()));

    // A second good upload replaces the first and says so in those words.
    file = rdb().CreateDataFile(QStringLiteral("UPLOAD"));
    ASSERT_TRUE(rdb().CreateUploadFile(file));
    EXPECT_EQ(ui().lastMessage(), QStringLiteral("The earlier upload file was replaced by the new one."));
    // The file is closed when the lambda returns, before the next upload is tried.
    const QByteArray good = [&] {
        QFile f(uploadPath());
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();

    file = rdb().CreateDataFile(QStringLiteral("UPLOAD"));
    {
        db::SqliteConnection direct;
        // The working file is encrypted from the moment it is made, so even this connection needs
        // the key.
        ASSERT_TRUE(direct.open(file, false, "abcdefghijklmnopq"));
        ASSERT_TRUE(direct.execute(
            QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON Families BEGIN SELECT RAISE(ABORT, 'refused'); END")));
    }
    EXPECT_FALSE(rdb().CreateUploadFile(file));
    EXPECT_TRUE(ui().shown(QStringLiteral("Unable to create upload file")));
    EXPECT_FALSE(QFileInfo::exists(file));
    QFile f(uploadPath());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Compared byte for byte: the failed upload must not have touched the earlier file.
    EXPECT_EQ(f.readAll(), good);
    EXPECT_FALSE(ProgressHandle::shared().isOpen());
}

TEST_F(UploadFileTest, TheFileNameMustBePlainAndNotTheDataFile)
{
    a().SendEncrypted = true;
    // A path, a blank, an empty name, and the data file's own name in both letter cases, because
    // some file systems treat ZRD2011.vrn and zrd2011.vrn as one file.
    for (const char* name : {"../evil", "a b", "", "ZRD2011", "zrd2011"}) {
        a().RdbDataFile = QStringLiteral("ZRD2011.vrn");
        a().RirirName = QLatin1String(name);
        EXPECT_EQ(rdb().CreateDataFile(QStringLiteral("UPLOAD")), QString()) << name;
        EXPECT_TRUE(ui().lastMessage().startsWith(QStringLiteral("The upload file was not made"))) << name;
    }
    // A refused name must not leave a working file behind either.
    EXPECT_EQ(QDir(programFolder()).entryList({QStringLiteral("*.new")}, QDir::Files), QStringList());
}

TEST(RirirLinksTest, LongPayloadsBreakIntoLinesOf76)
{
    EXPECT_EQ(RirirLinks::accountLink(QStringLiteral("https://p.example/"), QString()), QStringLiteral("https://p.example/#"));
    // VVBM is Base64 for the prefix "UPL" alone. An account link has no such prefix, so its empty
    // payload stays empty.
    EXPECT_EQ(RirirLinks::uploaderLink(QStringLiteral("https://p.example/"), QString()),
              QStringLiteral("https://p.example/#VVBM"));
    // With the three letters of the prefix this makes 57 bytes, and 57 / 3 * 4 = 76 characters:
    // exactly one full line, so no break may follow.
    const QString name54(54, QLatin1Char('x'));
    EXPECT_FALSE(RirirLinks::uploaderLink(QString(), name54).contains(QLatin1Char('\n')));
    // 58 bytes make 80 characters with padding, which break into a line of 76 and a line of 4.
    const QStringList lines = RirirLinks::base64Lines(QString(58, QLatin1Char('y'))).split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines.first().size(), 76);
}

}  // namespace
