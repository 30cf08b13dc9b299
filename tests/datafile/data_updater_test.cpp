/*
 * Runs DataUpdater on small SQLite files built in the program folder and checks what it leaves
 * behind: which files exist, what its log says, and which rows and columns the converted file
 * holds. The converting tests share one path: build a file under an earlier year's name, let
 * ScanForFiles choose it, let UpdateBtn_Action bring it to ZRD2011.vrn, then look at the folder or
 * open the result with a separate connection. Variants of the 2008 file show the price step
 * declining its work as well as doing it.
 */
#include "platform/db/sqlite_connection.h"
#include "store/data_updater.h"
#include "support/app_fixture.h"

#include <QFileInfo>
#include <tuple>

namespace {

// Supplies the old files and a reader for their prices. An ASSERT that fails inside makeOldFile
// ends that helper alone: the test is marked as failed, but its body still goes on.
class DataUpdaterTest : public AppFixture {
protected:
    // An earlier-year data file with the eight-rate price layout (101-132: price "p<number>").
    void makeOldFile(const QString& name, bool laterLayout = false)
    {
        db::SqliteConnection f;
        ASSERT_TRUE(f.open(programFile(name), true));
        // Summaries starts without R2, and Families and Students without their pin columns, so the
        // update has something to add. The single Pictures row later shows whether that table was
        // emptied or left alone.
        const char* statements[] = {
            "CREATE TABLE Families (FamilyID Integer, Last Text)",
            "CREATE TABLE Students (ID integer not Null, Last Text, primary key (ID))",
            "CREATE TABLE Summaries (Type Text, Date Text)",
            "CREATE TABLE Pictures (PictureID Integer, Image Blob)",
            "CREATE TABLE Prefs (PNumber Text, PValue Text)",
            "INSERT INTO Students VALUES (12, 'Ames')",
            "INSERT INTO Pictures VALUES (12, x'FFD8FF')",
        };
        for (const char* sql : statements)
            ASSERT_TRUE(f.execute(QLatin1String(sql))) << sql;
        // This variant already has what the steps from 2008 would add: the R2 column and prices
        // numbered up to 140. It returns early, so such a file has no row 500.
        if (laterLayout) {
            ASSERT_TRUE(f.execute(QStringLiteral("ALTER TABLE Summaries ADD R2 Varchar")));
            for (int n = 101; n <= 140; ++n)
                ASSERT_TRUE(f.execute(QStringLiteral("INSERT INTO Prefs VALUES (?, ?)"), {QString::number(n), QStringLiteral("new%1").arg(n)}));
            return;
        }
        for (int n = 101; n <= 132; ++n)
            ASSERT_TRUE(f.execute(QStringLiteral("INSERT INTO Prefs VALUES (?, ?)"), {QString::number(n), QStringLiteral("p%1").arg(n)}));
        ASSERT_TRUE(f.execute(QStringLiteral("INSERT INTO Prefs VALUES ('500', 'Adams')")));
    }
    QString price(db::SqliteConnection& f, int n)
    {
        // group_concat joins duplicates, so a number stored twice reads like "p132|twice" and
        // cannot pass for a single row. With no matching row the aggregate still gives one row
        // holding NULL, which reads as an empty string; "?" means the query itself failed.
        auto rows = f.select(QStringLiteral("SELECT group_concat(PValue, '|') FROM Prefs WHERE PNumber = ?"), {QString::number(n)});
        return rows ? rows->text(0) : QStringLiteral("?");
    }
};

TEST_F(DataUpdaterTest, ScanOffersTheNewestEarlierFile)
{
    makeOldFile(QStringLiteral("ZRD2008.vrn"));
    makeOldFile(QStringLiteral("ZRD2010.vrn"));
    DataUpdater u;
    u.ScanForFiles();
    EXPECT_EQ(u.buttonCaption(), QStringLiteral("Update 2010 to 2011"));
    EXPECT_TRUE(u.buttonVisible());
    EXPECT_TRUE(u.log().startsWith(QStringLiteral("I have scanned for files to update and  found that a ZRD2010.vrn file already exists.")));
    EXPECT_TRUE(u.log().endsWith(QStringLiteral("\r\rOnly preform this update procedure if you have made a backup.")));

    // From 2010 the file is only renamed; a copy of it is kept first.
    u.UpdateBtn_Action();
    EXPECT_TRUE(QFileInfo::exists(programFile(QStringLiteral("ZRD2011.vrn"))));
    EXPECT_FALSE(QFileInfo::exists(programFile(QStringLiteral("ZRD2010.vrn"))));
    EXPECT_TRUE(QFileInfo::exists(programFile(QStringLiteral("ZRD2010-before-update.vrn"))));
    EXPECT_TRUE(QFileInfo::exists(programFile(QStringLiteral("ZRD2008.vrn"))));
    EXPECT_FALSE(u.OpenFlag);
    EXPECT_FALSE(u.buttonVisible());
    EXPECT_TRUE(u.log().contains(QStringLiteral("\r\r2010 was updated to 2011!!\r\rI've done my best")));

    // The 2008 file is still in the folder, yet a fresh updater offers nothing: an existing
    // ZRD2011.vrn takes precedence over any earlier year.
    DataUpdater again;
    again.ScanForFiles();
    EXPECT_FALSE(again.buttonVisible());
    EXPECT_TRUE(again.log().contains(QStringLiteral("ZRD2011.vrn file already exists. Quit the program")));
}

// An earlier file that is no database is not converted: the update stops and says why, and the
// file stays as it was under its own name.
TEST_F(DataUpdaterTest, AnEarlierFileThatIsNoDatabaseStopsTheUpdate)
{
    // The two cases need separate detection. 4096 bytes of 'z' lack the SQLite header, while
    // SQLite would accept a file of zero bytes as a valid empty database.
    for (const auto& [year, bytes, words] :
         {std::tuple{2010, QByteArray(4096, 'z'), "is not a database"}, std::tuple{2008, QByteArray(), "is empty"}}) {
        SCOPED_TRACE(year);
        const QString name = QStringLiteral("ZRD%1.vrn").arg(year);
        QFile f(programFile(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.close();
        DataUpdater u;
        u.ScanForFiles();
        u.UpdateBtn_Action();
        EXPECT_TRUE(u.log().contains(QStringLiteral("The earlier data file ") + name + QLatin1Char(' ') + QLatin1String(words)))
            << u.log().toStdString();
        EXPECT_TRUE(u.log().contains(QStringLiteral("Nothing was updated.")));
        EXPECT_FALSE(u.log().contains(QStringLiteral("was updated to")));
        EXPECT_FALSE(u.buttonVisible());
        EXPECT_FALSE(QFileInfo::exists(programFile(QStringLiteral("ZRD2011.vrn"))));
        // Comparing every byte shows that the refused file was not touched, not merely that a file
        // of that name is still there.
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), bytes);
        f.close();
        // Without this the 2010 file would still be the newest in the second round, and the empty
        // 2008 file would never be chosen.
        QFile::remove(programFile(name));
    }
}

TEST_F(DataUpdaterTest, NothingFound)
{
    DataUpdater u;
    u.ScanForFiles();
    EXPECT_TRUE(u.log().isEmpty());
    EXPECT_EQ(u.buttonCaption(), QStringLiteral("Update"));
    // Each press with nothing to convert adds its own line to the log and leaves the button
    // showing, unlike an update that was stopped.
    u.UpdateBtn_Action();
    u.UpdateBtn_Action();
    EXPECT_EQ(u.log(), QStringLiteral("\r\rNothing was updated!!\r\rNothing was updated!!"));
    EXPECT_TRUE(u.buttonVisible());
}

TEST_F(DataUpdaterTest, FullChainFrom2007KeepsACopyAndLeavesOneRowPerPrice)
{
    makeOldFile(QStringLiteral("ZRD2007.vrn"));
    DataUpdater u;
    u.ScanForFiles();
    EXPECT_EQ(u.buttonCaption(), QStringLiteral("Update 2007 to 20011"));
    u.UpdateBtn_Action();
    u.close();

    for (const char* gone : {"ZRD2007.vrn", "ZRD2008.vrn", "ZRD2009.vrn", "ZRD2010.vrn"})
        EXPECT_FALSE(QFileInfo::exists(programFile(QLatin1String(gone)))) << gone;
    ASSERT_TRUE(QFileInfo::exists(programFile(QStringLiteral("ZRD2011.vrn"))));
    EXPECT_TRUE(QFileInfo::exists(programFile(QStringLiteral("ZRD2007-before-update.vrn"))));

    const QString log = u.log();
    const QStringList order = {QStringLiteral("FamilyPin Updated in family file"), QStringLiteral("Pin Updated in student file"),
                               QStringLiteral("Added Parent Checker Log Table"), QStringLiteral("2007 was updated to 2008!!"),
                               QStringLiteral("R2 updated in summaries file"), QStringLiteral("Reconfigured Picture Table"),
                               QStringLiteral("Rates have been updated."), QStringLiteral("2008 was updated to 2009!!"),
                               QStringLiteral("2009 was updated to 2010!!"), QStringLiteral("2010 was updated to 2011!!"),
                               QStringLiteral("I've done my best")};
    // Each search starts where the previous line was found, so the lines must appear in this
    // order. After a miss the position is -1, which makes the next search start at the last
    // character and miss too; -1 is not below -1, so the first missing line is the one reported.
    qsizetype at = 0;
    for (const QString& line : order) {
        const qsizetype found = log.indexOf(QStringLiteral("\r\r") + line, at);
        EXPECT_GE(found, at) << line.toStdString();
        at = found;
    }

    db::SqliteConnection f;
    ASSERT_TRUE(f.open(programFile(QStringLiteral("ZRD2011.vrn"))));
    // Both tables began with two columns, so a count of three means that exactly one was added to
    // each.
    EXPECT_EQ(f.columnList(QStringLiteral("Families"))->rowCount(), 3);
    EXPECT_EQ(f.columnList(QStringLiteral("Students"))->rowCount(), 3);
    EXPECT_EQ(f.select(QStringLiteral("SELECT count(*) FROM ParentCheck"))->text(0), QStringLiteral("0"));
    // Rebuilding the picture table drops its contents: the one row put in by makeOldFile is gone.
    EXPECT_EQ(f.select(QStringLiteral("SELECT count(*) FROM Pictures"))->text(0), QStringLiteral("0"));
    // One row per number 101 to 140, in the ten-rate layout; the rest untouched.
    EXPECT_EQ(f.select(QStringLiteral("SELECT count(*), count(DISTINCT PNumber) FROM Prefs WHERE CAST(PNumber AS INTEGER) BETWEEN 101 AND 140"))->text(0),
              QStringLiteral("40"));
    // Forty rows with forty different numbers, in a range that has just forty, leave no gap and no
    // duplicate.
    EXPECT_EQ(f.select(QStringLiteral("SELECT count(DISTINCT PNumber) FROM Prefs WHERE CAST(PNumber AS INTEGER) BETWEEN 101 AND 140"))->text(0),
              QStringLiteral("40"));
    struct Move {
        int to;
        const char* value;
    };
    // Prices move from four groups of eight to four groups of ten. In each new group places 1 and
    // 2 keep the old first two, place 3 is "0", places 4 to 9 take the old third to eighth, and
    // place 10 is "0". In the second group, 111 takes p109, 113 is "0" and 120 is "0"; in the
    // fourth, 139 takes p132, the last old price.
    const Move moves[] = {{101, "p101"}, {102, "p102"}, {103, "0"},    {104, "p103"}, {109, "p108"}, {110, "0"},
                          {111, "p109"}, {113, "0"},    {120, "0"},    {121, "p117"}, {123, "0"},    {129, "p124"},
                          {130, "0"},    {131, "p125"}, {132, "p126"}, {133, "0"},    {134, "p127"}, {139, "p132"},
                          {140, "0"}};
    for (const Move& m : moves)
        EXPECT_EQ(price(f, m.to).toStdString(), m.value) << m.to;
    EXPECT_EQ(price(f, 500), QStringLiteral("Adams"));
}

TEST_F(DataUpdaterTest, LaterLayoutUnder2008NameKeepsPhotosAndPrices)
{
    makeOldFile(QStringLiteral("ZRD2008.vrn"), true);
    DataUpdater u;
    u.ScanForFiles();
    u.UpdateBtn_Action();
    u.close();
    // SQLite answers the attempt to add R2 again with this error. The updater logs it and carries
    // on, since the file still ends up as ZRD2011.vrn.
    EXPECT_TRUE(u.log().contains(QStringLiteral("duplicate column name")));
    EXPECT_TRUE(u.log().contains(QStringLiteral("It appears that the meal prices have already been updated.")));
    EXPECT_FALSE(u.log().contains(QStringLiteral("Reconfigured Picture Table")));
    db::SqliteConnection f;
    ASSERT_TRUE(f.open(programFile(QStringLiteral("ZRD2011.vrn"))));
    EXPECT_EQ(f.select(QStringLiteral("SELECT count(*) FROM Pictures"))->text(0), QStringLiteral("1"));
    EXPECT_EQ(price(f, 103), QStringLiteral("new103"));
}

TEST_F(DataUpdaterTest, PriceMoveRefusesWithoutOneRow132)
{
    makeOldFile(QStringLiteral("ZRD2008.vrn"));
    {
        // The inner block ends this connection's lifetime before the updater starts work on the
        // same file.
        db::SqliteConnection f;
        ASSERT_TRUE(f.open(programFile(QStringLiteral("ZRD2008.vrn"))));
        ASSERT_TRUE(f.execute(QStringLiteral("INSERT INTO Prefs VALUES ('132', 'twice')")));
    }
    DataUpdater u;
    u.ScanForFiles();
    u.UpdateBtn_Action();
    u.close();
    EXPECT_TRUE(u.log().contains(QStringLiteral("I'm not having very good luck trying to update the meal prices.")));
    db::SqliteConnection f;
    ASSERT_TRUE(f.open(programFile(QStringLiteral("ZRD2011.vrn"))));
    // Nothing was shifted: 103 still has its old price rather than "0", and 140 does not exist.
    // The refusal stops the price step but not the chain, which still produces the 2011 file.
    EXPECT_EQ(price(f, 103), QStringLiteral("p103"));
    EXPECT_EQ(price(f, 140), QString());
}

}  // namespace
