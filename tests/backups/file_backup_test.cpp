// The file backup list and copy run on real folders, and the "Backup Files" window offscreen.
#include "backups/backup_window.h"
#include "backups/file_backup.h"
#include "platform/db/sqlite_connection.h"
#include "support/app_fixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QCoreApplication>
#include <QProcess>
#include <QPushButton>
#include <QTableWidget>
#include <unistd.h>

namespace {

void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Makes a file or folder that cannot be deleted, renamed or changed (immutable): only the
// superuser can, on a file system that offers it. False when it could not be done.
bool setImmutable(const QString& path, bool on)
{
    if (geteuid() != 0)
        return false;
    QProcess p;
    p.start(QStringLiteral("chattr"), {on ? QStringLiteral("+i") : QStringLiteral("-i"), path});
    return p.waitForFinished(10000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

class FileBackupTest : public AppFixture {
protected:
    void SetUp() override { root = documentsFolder(); }
    void TearDown() override
    {
        if (Backup::exists())
            delete &Backup::instance();
    }
    QString path(const QString& relative) const { return root + QLatin1Char('/') + relative; }

    int run(const QVector<FileBackup::Pair>& pairs)
    {
        FileBackup::RunLog log;
        log.top = [this](const QString& l) { top.prepend(l); };
        log.append = [this](const QString& l) { appended << l; };
        return FileBackup::run(pairs, log);
    }

    QString root;
    QStringList top;
    QStringList appended;
};

TEST_F(FileBackupTest, ListLinesAndAnEmptyListAreSavedAsTheyAre)
{
    EXPECT_EQ(FileBackup::parseLine(QStringLiteral("/a/b***###***/c***###***/dropped")).destination, QStringLiteral("/c"));
    EXPECT_EQ(FileBackup::parseLine(QStringLiteral("/only")).destination, QString());
    const QString list = programFile(FileBackup::ListFileName);
    EXPECT_FALSE(FileBackup::readList(list).has_value());
    ASSERT_TRUE(FileBackup::writeList(list, {{QStringLiteral("/s"), QStringLiteral("/d")}}));
    EXPECT_EQ(readFile(list), QByteArray("/s***###***/d\n"));
    // Every row removed and saved: the file is emptied, so the rows do not come back.
    ASSERT_TRUE(FileBackup::writeList(list, {}));
    ASSERT_TRUE(FileBackup::readList(list).has_value());
    EXPECT_TRUE(FileBackup::readList(list)->isEmpty());
}

TEST_F(FileBackupTest, ARunStopsAtAMissingSourceAndReplacesAnOldFolderCopy)
{
    writeFile(path(QStringLiteral("src/Reports/a.txt")), "new a");
    writeFile(path(QStringLiteral("src/Reports/sub/b.txt")), "new b");
    writeFile(path(QStringLiteral("dest/Reports/old.txt")), "old");
    writeFile(path(QStringLiteral("src/third.txt")), "3");
    QDir().mkpath(path(QStringLiteral("dest3")));
    const QVector<FileBackup::Pair> pairs = {{path(QStringLiteral("src/Reports")), path(QStringLiteral("dest"))},
                                             {path(QStringLiteral("src/gone.txt")), path(QStringLiteral("dest"))},
                                             {path(QStringLiteral("src/third.txt")), path(QStringLiteral("dest3"))}};
    EXPECT_EQ(run(pairs), 1);
    EXPECT_TRUE(ui().lastMessage().startsWith(QStringLiteral("I'm trying to back up item number 2 and I can't find the file.")));
    EXPECT_EQ(readFile(path(QStringLiteral("dest/Reports/a.txt"))), QByteArray("new a"));
    EXPECT_EQ(readFile(path(QStringLiteral("dest/Reports/sub/b.txt"))), QByteArray("new b"));
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("dest/Reports/old.txt"))));
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("dest3/third.txt"))));
    EXPECT_EQ(QDir(path(QStringLiteral("dest"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{QStringLiteral("Reports")});
    // The log: the copied items (the subfolder after its content), then the old copy's removal.
    EXPECT_TRUE(top.first().endsWith(QStringLiteral(".....New File sub Copied")) ||
                top.first().endsWith(QStringLiteral(".....New File a.txt Copied")))
        << top.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(top.filter(QStringLiteral("New File b.txt Copied")).size(), 1);
    ASSERT_EQ(appended.size(), 2);
    EXPECT_TRUE(appended[0].endsWith(QStringLiteral(".....Old File old.txt Deleted")));
    EXPECT_TRUE(appended[1].endsWith(QStringLiteral(".....Old Folder Reports Deleted")));
}

TEST_F(FileBackupTest, ADestinationThatIsTheSourceOrInsideItIsRefusedAndLinksAreNotFollowed)
{
    writeFile(path(QStringLiteral("data/file.txt")), "keep me");
    QDir().mkpath(path(QStringLiteral("data/inner")));
    const struct {
        const char* source;
        const char* destination;
    } cases[] = {{"data", "data"}, {"data", "data/inner"}, {"data/file.txt", "data"}};
    for (const auto& c : cases) {
        EXPECT_EQ(run({{path(QLatin1String(c.source)), path(QLatin1String(c.destination))}}), 0) << c.source;
        EXPECT_TRUE(ui().lastMessage().contains(QStringLiteral("would replace or contain itself"))) << c.destination;
        EXPECT_EQ(readFile(path(QStringLiteral("data/file.txt"))), QByteArray("keep me"));
    }

    // An old copy that is a link to another folder: the link goes, never what it points to; a
    // link inside the source that leads back into it is copied once, not without end.
    writeFile(path(QStringLiteral("elsewhere/precious.txt")), "precious");
    QDir().mkpath(path(QStringLiteral("out")));
    ASSERT_TRUE(QFile::link(path(QStringLiteral("elsewhere")), path(QStringLiteral("out/data"))));
    ASSERT_TRUE(QFile::link(path(QStringLiteral("data")), path(QStringLiteral("data/inner/loop"))));
    EXPECT_EQ(run({{path(QStringLiteral("data")), path(QStringLiteral("out"))}}), 1);
    EXPECT_EQ(readFile(path(QStringLiteral("elsewhere/precious.txt"))), QByteArray("precious"));
    EXPECT_FALSE(QFileInfo(path(QStringLiteral("out/data"))).isSymLink());
    EXPECT_EQ(readFile(path(QStringLiteral("out/data/file.txt"))), QByteArray("keep me"));
}

TEST_F(FileBackupTest, TheWindowAddsSavesAndRunsThePairs)
{
    writeFile(path(QStringLiteral("src/one.txt")), "1");
    QDir().mkpath(path(QStringLiteral("dst")));
    writeFile(programFile(FileBackup::ListFileName), "");
    Backup& w = Backup::instance();
    EXPECT_EQ(w.height(), 385);
    EXPECT_EQ(w.BackupList->rowCount(), 0);
    EXPECT_FALSE(w.AddFile->isVisible());

    ui().fileAnswers.push_back(path(QStringLiteral("src/one.txt")));
    w.BevelButton3->click();
    EXPECT_FALSE(w.AddFile->isVisibleTo(&w));
    ui().fileAnswers.push_back(path(QStringLiteral("dst")));
    w.BevelButton4->click();
    EXPECT_TRUE(w.AddFile->isVisibleTo(&w));
    w.AddFile->click();
    EXPECT_FALSE(w.AddFile->isVisibleTo(&w));
    ASSERT_EQ(w.BackupList->rowCount(), 1);
    w.SaveList->click();
    EXPECT_EQ(readFile(programFile(FileBackup::ListFileName)),
              (path(QStringLiteral("src/one.txt")) + QStringLiteral("***###***") + path(QStringLiteral("dst")) + QLatin1Char('\n'))
                  .toUtf8());

    w.LogFile->setPlainText(QStringLiteral("an earlier run"));
    w.BackupBtn->click();
    EXPECT_EQ(readFile(path(QStringLiteral("dst/one.txt"))), QByteArray("1"));
    EXPECT_TRUE(w.LogFile->toPlainText().endsWith(QStringLiteral(".....New File one.txt Copied")));
    EXPECT_FALSE(w.LogFile->toPlainText().contains(QStringLiteral("earlier")));
    EXPECT_TRUE(w.BackupBtn->isVisibleTo(&w));
    EXPECT_FALSE(w.BackupTxt->isVisibleTo(&w));

    w.BackupList->selectRow(0);
    w.BackupList_DoubleClick();
    EXPECT_EQ(w.BackupList->rowCount(), 0);
    w.SaveList->click();
    w.BevelButton1->click();
    EXPECT_EQ(w.BackupList->rowCount(), 0) << "an emptied list stays empty";
}

// The new copy replaces the old one only once the old one has been moved aside whole: an old
// item that cannot be deleted costs neither generation, and an old copy that cannot be moved at
// all stays, with the new copy beside it under its working name, and the log says which and why.
TEST_F(FileBackupTest, TheOldCopyGoesOnlyOnceTheNewOneIsInPlace)
{
    writeFile(path(QStringLiteral("src/Reports/a.txt")), "new a");
    writeFile(path(QStringLiteral("dest/Reports/a.txt")), "old a");
    writeFile(path(QStringLiteral("dest/Reports/stuck.txt")), "old stuck");
    const QVector<FileBackup::Pair> pairs = {{path(QStringLiteral("src/Reports")), path(QStringLiteral("dest"))}};
    if (!setImmutable(path(QStringLiteral("dest/Reports/stuck.txt")), true))
        GTEST_SKIP() << "no way to make an undeletable file here";

    // One old item cannot be deleted: the new copy is in place all the same, and what is left of
    // the old one stays aside.
    EXPECT_EQ(run(pairs), 1);
    EXPECT_EQ(readFile(path(QStringLiteral("dest/Reports/a.txt"))), QByteArray("new a"));
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("dest/Reports/stuck.txt"))));
    EXPECT_EQ(readFile(path(QStringLiteral("dest/.backup-old-Reports/stuck.txt"))), QByteArray("old stuck"));
    EXPECT_EQ(appended.filter(QStringLiteral("Old File stuck.txt could not be deleted")).size(), 1)
        << appended.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(appended.filter(QStringLiteral("Old File a.txt Deleted")).size(), 1);
    EXPECT_TRUE(appended.last().contains(QStringLiteral("Old Folder Reports could not be deleted; what is left of it "
                                                        "stays as .backup-old-Reports")));
    setImmutable(path(QStringLiteral("dest/.backup-old-Reports/stuck.txt")), false);

    // The old copy itself cannot be moved: it stays whole, the new copy stays beside it.
    writeFile(path(QStringLiteral("src/Reports/a.txt")), "newer a");
    ASSERT_TRUE(setImmutable(path(QStringLiteral("dest/Reports")), true));
    top.clear();
    EXPECT_EQ(run(pairs), 0);
    setImmutable(path(QStringLiteral("dest/Reports")), false);
    EXPECT_EQ(readFile(path(QStringLiteral("dest/Reports/a.txt"))), QByteArray("new a"));
    EXPECT_EQ(readFile(path(QStringLiteral("dest/.backup-copy-Reports/a.txt"))), QByteArray("newer a"));
    ASSERT_FALSE(top.isEmpty());
    EXPECT_TRUE(top.first().contains(QStringLiteral("Backup of Reports (item 1) failed: the old copy could not be "
                                                    "moved aside (")))
        << top.first().toStdString();
    EXPECT_TRUE(top.first().endsWith(QStringLiteral("the old copy was kept and the new copy stays as .backup-copy-Reports")));
}

// A data file inside a source folder, written by another program while the run copies it, is
// copied through SQLite's online copy: the copy holds the committed rows only, and a file held
// locked mid-write is reported as not copied, with the old copy kept.
TEST_F(FileBackupTest, ADataFileBeingWrittenIsCopiedWholeOrNotAtAll)
{
    const QString data = path(QStringLiteral("src/Data/ZRD2011.vrn"));
    QDir().mkpath(path(QStringLiteral("src/Data")));
    QDir().mkpath(path(QStringLiteral("dest")));
    db::SqliteConnection writer;
    ASSERT_TRUE(writer.open(data, true));
    ASSERT_TRUE(writer.execute(QStringLiteral("CREATE TABLE t (x TEXT)")));
    ASSERT_TRUE(writer.begin());
    for (int i = 0; i < 100; ++i)
        ASSERT_TRUE(writer.execute(QStringLiteral("INSERT INTO t VALUES (?)"), {QString(200, QLatin1Char('c'))}));
    ASSERT_TRUE(writer.commit());
    writeFile(path(QStringLiteral("src/Data/notes.txt")), "notes");
    const QVector<FileBackup::Pair> pairs = {{path(QStringLiteral("src/Data")), path(QStringLiteral("dest"))}};
    auto copiedRows = [&] {
        db::SqliteConnection copy;
        if (!copy.open(path(QStringLiteral("dest/Data/ZRD2011.vrn"))))
            return QStringLiteral("<no copy>");
        auto check = copy.select(QStringLiteral("PRAGMA integrity_check"));
        auto rows = copy.select(QStringLiteral("SELECT count(*) FROM t"));
        return (check ? check->text(0) : QStringLiteral("?")) + QLatin1Char('|') + (rows ? rows->text(0) : QStringLiteral("?"));
    };

    // Another program is in the middle of a transaction: its rows are not in the copy.
    ASSERT_TRUE(writer.begin());
    ASSERT_TRUE(writer.execute(QStringLiteral("INSERT INTO t VALUES ('uncommitted')")));
    EXPECT_EQ(run(pairs), 1);
    EXPECT_EQ(copiedRows(), QStringLiteral("ok|100"));
    EXPECT_EQ(readFile(path(QStringLiteral("dest/Data/notes.txt"))), QByteArray("notes"));
    EXPECT_EQ(top.filter(QStringLiteral("New File ZRD2011.vrn Copied")).size(), 1);

    // Its transaction has outgrown memory and is writing into the file itself: the file is
    // locked, and the run says it could not be copied rather than copying a torn file.
    ASSERT_TRUE(writer.execute(QStringLiteral("PRAGMA cache_size = 2")));
    for (int i = 0; i < 400; ++i)
        ASSERT_TRUE(writer.execute(QStringLiteral("INSERT INTO t VALUES (?)"), {QString(500, QLatin1Char('u'))}));
    top.clear();
    EXPECT_EQ(run(pairs), 0);
    EXPECT_EQ(top.filter(QStringLiteral("New File ZRD2011.vrn could not be copied: another program was writing it")).size(), 1)
        << top.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(top.first().contains(QStringLiteral("Backup of Data failed; the old copy was kept")));
    EXPECT_EQ(copiedRows(), QStringLiteral("ok|100"));
    ASSERT_TRUE(writer.commit());
}

// A pair added and not yet saved stays in the list when the window comes to the front again (a
// folder chooser opening and closing); the list file is read at opening and on "Refresh List".
TEST_F(FileBackupTest, AnUnsavedPairStaysWhenTheWindowIsActivatedAgain)
{
    writeFile(programFile(FileBackup::ListFileName), "");
    Backup& w = Backup::instance();
    ui().fileAnswers.push_back(path(QStringLiteral("src")));
    w.Bevelbtn3->click();
    ui().fileAnswers.push_back(path(QStringLiteral("dst")));
    w.BevelButton4->click();
    w.AddFile->click();
    ASSERT_EQ(w.BackupList->rowCount(), 1);
    QEvent activate(QEvent::WindowActivate);
    QCoreApplication::sendEvent(&w, &activate);
    EXPECT_EQ(w.BackupList->rowCount(), 1);
    w.BevelButton1->click();
    EXPECT_EQ(w.BackupList->rowCount(), 0);
}

}  // namespace
