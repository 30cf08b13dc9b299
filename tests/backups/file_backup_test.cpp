// The file backup list and copy run on real folders, and the "Backup Files" window offscreen.
#include "backups/backup_window.h"
#include "backups/file_backup.h"
#include "support/app_fixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>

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

}  // namespace
