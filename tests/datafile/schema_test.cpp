/*
 * Checks the database files that VRN creates and upgrades: a new data file, a backup and an upload
 * file from CreateDataFile, and older or damaged layouts brought up to date by UpdateTables. The
 * tests set names and options on the shared application object a(), call VRN, and then read the
 * result through the stock sqlite3 client or a connection of their own, so VRN's own view of the
 * file is not taken for granted. Messages and queued file answers pass through ui(). The data
 * file's name has to be set before the file is created or opened.
 */
#include "platform/db/sqlite_connection.h"
#include "store/schema.h"
#include "store/vrn.h"
#include "support/app_fixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

using SchemaTest = AppFixture;

// Every table with its columns and declared types, as the stock client reports them.
QString schemaOf(const QString& file)
{
    // Each table gives one line such as "prefs|PNumber:Text,PValue:Text", because the client
    // separates result columns with "|" and ends each row with a line break. The expected strings
    // in the tests rely on that form.
    QString out;
    for (const Schema::Table& t : Schema::tables())
        out += runSqlite3(file, QStringLiteral("SELECT '%1', group_concat(name || ':' || type, ',') FROM pragma_table_info('%1');").arg(t.name));
    return out;
}

TEST_F(SchemaTest, NewDataFileHasEveryTableColumnTypeAndIndex)
{
    a().RdbDataFile = QStringLiteral("ZRD2011.vrn");
    a().RDB = std::make_unique<VRN>();
    const QString file = a().RDB->CreateDataFile(QStringLiteral("create"));  // letter case ignored
    ASSERT_EQ(file, programFile(QStringLiteral("ZRD2011.vrn")));

    // Starting from -1 means that a 0 has to come from the client's run and cannot be left over
    // from the initial value.
    int rc = -1;
    const QString tables = runSqlite3(file, QStringLiteral(".tables"), &rc);
    EXPECT_EQ(rc, 0) << tables.toStdString();
    for (const char* t : {"Families", "Application", "History", "Letters", "Meal", "Message", "ParentCheck", "Pictures",
                          "Prefs", "Students", "Summaries", "NumberHolders", "CreditedPayments"})
        EXPECT_TRUE(tables.contains(QLatin1String(t))) << t;
    // The name filter leaves out the indexes SQLite makes by itself for keys. The sorted result is
    // compared as a whole list, so an extra index fails the test just as a missing one does.
    const QString indexes = runSqlite3(file, QStringLiteral("SELECT name FROM sqlite_master WHERE type='index' AND name NOT LIKE 'sqlite_%' ORDER BY name;"));
    EXPECT_EQ(indexes.split(QLatin1Char('\n'), Qt::SkipEmptyParts),
              (QStringList{QStringLiteral("creditedpayments_referencekey_index"),
                           QStringLiteral("families_guid_index"),
                           QStringLiteral("history_entryguid_index"), QStringLiteral("history_historyid_index"),
                           QStringLiteral("history_mealdate_trans_index"), QStringLiteral("history_reference_index"),
                           QStringLiteral("history_transdate_index"), QStringLiteral("meal_guid_index"),
                           QStringLiteral("meal_mealid_index"), QStringLiteral("numberholders_number_index"),
                           QStringLiteral("pictures_pictureid_index"),
                           QStringLiteral("studentidindex"), QStringLiteral("students_guid_index"),
                           QStringLiteral("studentstatusindex")}));

    const QString schema = schemaOf(file);
    // Both sides are in lower case, so the letter case of names and types does not matter, but
    // column order does. Without a line break at the end, a string fixes the columns up to its
    // last one and would still match if more were appended.
    EXPECT_TRUE(schema.toLower().contains(QStringLiteral(
        "students|address:text,ala_carte:float,balance:float,block_activity:text,breakfasts:integer,city:text,"
        "deposit_total:float,extra:text,first:text,grade:text,id:integer,last:text,last_deposit:float,"
        "last_deposit_date:text,last_transaction_date:text,lunches:integer,marked:text,milks:integer,note:text,"
        "phone:text,pin:text,snacks:integer,state:text,status:text,teacher:text,track:integer,zip:text,"
        "familyid:integer,enrollmentdate:text,birthdate:text,email:text,guid:text")))
        << schema.toStdString();
    EXPECT_TRUE(schema.toLower().contains(QStringLiteral(
        "families|familyid:integer,first:text,last:text,address:text,city:text,state:text,zip:text,phone:text,"
        "email:text,students:text,familypin:text,status:text,note:text,family_amt:float,dep_total:text,guid:text")));
    EXPECT_TRUE(schema.toLower().contains(QStringLiteral(
        "history|amount:text,balance:text,historyid:integer,trans:text,mealdate:text,transnumber:integer,"
        "alacarte:text,transdate:text,eligibility:text,entryguid:text")));
    EXPECT_TRUE(schema.toLower().contains(QStringLiteral(
        "meal|mealamt:text,alacarte:text,mealid:text,mealname:text,mealtrans:integer,mealdate:text,"
        "transnumber:integer,mealtype:text,guid:text")));
    EXPECT_TRUE(schema.toLower().contains(QStringLiteral("letters|id:integer,active:text,subject:text,letter:text")));
    EXPECT_TRUE(schema.toLower().contains(QStringLiteral("pictures|pictureid:integer,image:blob")));
    EXPECT_TRUE(schema.toLower().contains(QStringLiteral("prefs|pnumber:text,pvalue:text")));
    EXPECT_TRUE(schema.toLower().contains(QStringLiteral("message|notes:text")));
    EXPECT_TRUE(schema.toLower().contains(QStringLiteral("numberholders|kind:text,number:integer,holder:text,since:text")));
    EXPECT_TRUE(schema.toLower().contains(QStringLiteral(
        "creditedpayments|reference:text,referencekey:text,kind:text,number:integer,holder:text,amount:text,"
        "paymentdate:text,transdate:text,source:text")));
    EXPECT_TRUE(schema.toLower().contains(QStringLiteral("parentcheck|date:text,who:text,location:text")));
    // Until the first upgrade, Summaries has 20 columns and Application 6.
    EXPECT_TRUE(schema.toLower().contains(QStringLiteral(
        "summaries|type:text,date:text,fw:text,rw:text,pw:text,aw:text,free:text,reduced:text,r2:text,pay1:text,"
        "pay2:text,pay3:text,adult:text,cg:text,ag:text,milk:text,meals:text,total:text,alacarte:text,track:integer\n")));
    EXPECT_TRUE(schema.toLower().contains(QStringLiteral(
        "application|applicationdate:text,applicationmethod:text,applicationlink:text,applicationstatus:text,"
        "applicationyear:text,applicationnumber:text\n")));
    // A file that has been created but not upgraded has no student rows at all; the lock row comes
    // with the upgrade.
    EXPECT_EQ(runSqlite3(file, QStringLiteral("SELECT count(*) FROM Students;")).trimmed(), QStringLiteral("0"));
}

TEST_F(SchemaTest, UpgradeAddsTheMissingColumnsOnceAndTheFreeLockRow)
{
    openNewDataFile();
    // A table's columns as the database lists them (the server's names are in lower case).
    const auto columns = [this](const QString& table) {
        QStringList names;
        auto rows = a().RDB->RBData->columnList(table);
        // When the column list cannot be read, rows is null and the loop does not run, so the
        // result is an empty string instead of a crash.
        for (int r = 0; rows && r < rows->rowCount(); ++r)
            names << rows->at(r, QStringLiteral("name")).toString().toLower();
        return names.join(QLatin1Char(','));
    };
    const auto schema = [&] {
        QString out;
        for (const Schema::Table& t : Schema::tables())
            out += t.name + QLatin1Char(':') + columns(t.name) + QLatin1Char('\n');
        // The stock client's listing names the indexes too.
        if (!onServer())
            out += runSqlite3(programFile(QStringLiteral("ZRD2011.vrn")), QStringLiteral(".schema"));
        return out;
    };
    // Added columns stand at the end of their tables, right after the last column of the
    // unupgraded layout.
    EXPECT_TRUE(columns(QStringLiteral("Summaries")).contains(QStringLiteral("track,adjust")));
    EXPECT_TRUE(columns(QStringLiteral("Application")).contains(QStringLiteral("applicationnumber,applicationnotes")));
    // The row with ID -1 is the lock row, and a Track of 0 means that nobody holds it.
    EXPECT_EQ(scalar(QStringLiteral("SELECT Track FROM Students WHERE ID = -1")), QStringLiteral("0"));
    const QString before = schema();
    // Two runs in a row must leave the listing unchanged, which shows that the upgrade can be
    // repeated at every start.
    a().RDB->UpdateTables();
    a().RDB->UpdateTables();
    EXPECT_EQ(schema(), before);
    // A database of an earlier version, without the records of number holders and of credited
    // payments, is given them (the listing then names them last).
    exec(QStringLiteral("DROP TABLE NumberHolders"));
    exec(QStringLiteral("DROP TABLE CreditedPayments"));
    a().RDB->UpdateTables();
    // Tables made again are listed in a different place, so the listings are compared as sorted
    // lines: the same content passes whatever its order.
    const auto sorted = [](const QString& text) {
        QStringList lines = text.split(QLatin1Char('\n'));
        lines.sort();
        return lines;
    };
    EXPECT_EQ(sorted(schema()), sorted(before));
    // The single student is the lock row. Four upgrades or fewer, it must not be inserted a second
    // time.
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM Students")), QStringLiteral("1"));
    EXPECT_TRUE(ui().messages.isEmpty());
}

// A start on a database that lacks nothing of what an upgrade adds writes nothing and waits for
// no one, whatever the upgrade's list holds: another program holding the data file for writing,
// or, on the server, another station holding the upgrade's hold, never stops it.
TEST_F(SchemaTest, AStartOnAnUpToDateDatabaseWaitsForNoWriter)
{
    openNewDataFile();
    auto other = otherStation();
    // The other station keeps its transaction open until the commit at the end of the test, so its
    // lock is held during the whole of the upgrade call.
    ASSERT_TRUE(other->begin());
    if (onServer())
        ASSERT_TRUE(other->execute(QStringLiteral("SELECT pg_advisory_xact_lock(CAST(? AS bigint))"), {VRN::UpgradeLockKey}));
    else
        ASSERT_TRUE(other->execute(QStringLiteral("UPDATE Prefs SET PValue = PValue")));
    // These waits are static and outlive the test, so they are saved and put back afterwards.
    // Lowering them to 200 makes an upgrade that does wait give up quickly. The check between uses
    // EXPECT rather than ASSERT, so the old values are restored even when it fails.
    const int usualWait = VRN::UpgradeWaitMs;
    const int usualTableWait = VRN::UpgradeTableWaitMs;
    VRN::UpgradeWaitMs = 200;
    VRN::UpgradeTableWaitMs = 200;
    EXPECT_TRUE(a().RDB->UpdateTables());
    VRN::UpgradeWaitMs = usualWait;
    VRN::UpgradeTableWaitMs = usualTableWait;
    EXPECT_TRUE(ui().messages.isEmpty()) << ui().messages.join('\n').toStdString();
    EXPECT_TRUE(other->commit());
}

TEST_F(SchemaTest, UpgradeOfAnOlderFileKeepsItsRows)
{
    // An older file: no Letters, no Application, no Eligibility, dates or Adjust.
    {
        db::SqliteConnection old;
        ASSERT_TRUE(old.open(programFile(QStringLiteral("ZRD2011.vrn")), true));
        for (const char* sql : {"CREATE TABLE Students (ID integer not Null, Last Text, Track Integer, primary key (ID))",
                                "CREATE TABLE History (Amount Text, HistoryID Integer, AlaCarte Text)",
                                "CREATE TABLE Summaries (Type Text, Date Text)",
                                "INSERT INTO Students (ID, Last, Track) VALUES (5, 'Ames', 2)",
                                "INSERT INTO History VALUES ('3.00', 5, '')"})
            ASSERT_TRUE(old.execute(QLatin1String(sql))) << sql;
    }
    // The name must be set before OpenNewData, and the file must be open before UpdateTables can
    // work on it.
    a().RdbDataFile = QStringLiteral("ZRD2011.vrn");
    a().RDB = std::make_unique<VRN>();
    a().RDB->OpenNewData();
    a().RDB->UpdateTables();
    EXPECT_TRUE(ui().messages.isEmpty()) << ui().lastMessage().toStdString();
    const QString file = programFile(QStringLiteral("ZRD2011.vrn"));
    // ApplicationNotes stands in the middle here because the whole table was missing and was
    // created in one go. In a file that already had the table, the column is appended after
    // ApplicationNumber, as the earlier upgrade test expects.
    EXPECT_TRUE(runSqlite3(file, QStringLiteral("SELECT group_concat(name) FROM pragma_table_info('Application');"))
                    .contains(QStringLiteral("ApplicationDate,ApplicationMethod,ApplicationLink,ApplicationNotes,ApplicationStatus,ApplicationYear,ApplicationNumber")));
    EXPECT_TRUE(runSqlite3(file, QStringLiteral(".tables")).contains(QStringLiteral("Letters")));
    // The record of number holders begins empty: what it does not know is its holder's now.
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM NumberHolders")), QStringLiteral("0"));
    EXPECT_TRUE(runSqlite3(file, QStringLiteral(".indexes NumberHolders")).contains(QStringLiteral("numberholders_number_index")));
    // The record of credited payments begins empty: a payment credited before is known by its
    // history row.
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM CreditedPayments")), QStringLiteral("0"));
    EXPECT_TRUE(runSqlite3(file, QStringLiteral(".indexes CreditedPayments"))
                    .contains(QStringLiteral("creditedpayments_referencekey_index")));
    // Joining text with NULL gives NULL in SQL, so ifnull keeps the unfilled new date columns from
    // wiping out the whole result. "Ames:2:" means that the name and Track survived and both dates
    // are empty.
    EXPECT_EQ(scalar(QStringLiteral("SELECT Last || ':' || Track || ':' || ifnull(EnrollmentDate,'') || ifnull(BirthDate,'') FROM Students WHERE ID = 5")),
              QStringLiteral("Ames:2:"));
    // The old history row keeps its amount, and its new Eligibility stays NULL rather than being
    // given a made-up value.
    EXPECT_EQ(scalar(QStringLiteral("SELECT Amount || ':' || ifnull(Eligibility, 'none') FROM History")), QStringLiteral("3.00:none"));
    // Naming Adjust makes the query fail if the upgrade did not add that column; no Summaries row
    // was inserted above.
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM Summaries WHERE Adjust IS NULL")), QStringLiteral("0"));
}

TEST_F(SchemaTest, BackupFileGetsTheUpgradedColumnsAndNeverReplacesAFile)
{
    a().RDB = std::make_unique<VRN>();
    const QString target = QDir(documentsFolder()).filePath(QStringLiteral("Backup-2026-12-16.sqlite"));
    // Queued answers stand in for the user's choice of file, so one has to be pushed before each
    // call that asks for a name.
    ui().fileAnswers.push_back(target);
    // The empty backup is made under its working name; the copy renames it when whole.
    const QString working = a().RDB->CreateDataFile(QStringLiteral("BACKUP"));
    ASSERT_EQ(working, VRN::backupWorkingPath(target));
    EXPECT_FALSE(QFile::exists(target));
    // Summaries has 20 columns and Application 6 when first created, so 21 and 7 show that a
    // backup gets Adjust and ApplicationNotes at once, without a separate upgrade call.
    EXPECT_TRUE(runSqlite3(working, QStringLiteral("SELECT count(*) FROM pragma_table_info('Summaries');")).trimmed() == QStringLiteral("21"));
    EXPECT_TRUE(runSqlite3(working, QStringLiteral("SELECT count(*) FROM pragma_table_info('Application');")).trimmed() == QStringLiteral("7"));
    // Renaming by hand puts a finished backup under the chosen name, which sets up the refusal
    // tested next.
    ASSERT_TRUE(QFile::rename(working, target));

    // The contents are kept so that the refused attempt can be shown to have left the existing
    // backup unchanged byte for byte.
    const QByteArray before = [&] { QFile f(target); f.open(QIODevice::ReadOnly); return f.readAll(); }();
    ui().fileAnswers.push_back(target);
    EXPECT_EQ(a().RDB->CreateDataFile(QStringLiteral("Backup")), QString());
    EXPECT_TRUE(ui().lastMessage().startsWith(QStringLiteral("YOUR BACKUP WAS NOT CREATED.\r\r")));
    EXPECT_TRUE(ui().lastMessage().endsWith(QStringLiteral("EXAMPLE:\rBackup-2019-05-24a.sqlite")));
    QFile f(target);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);

    ui().fileAnswers.push_back(QString());  // cancelled
    EXPECT_EQ(a().RDB->CreateDataFile(QStringLiteral("BACKUP")), QString());
    // A kind that is not known also gives an empty name, and no file answer is queued for it.
    EXPECT_EQ(a().RDB->CreateDataFile(QStringLiteral("OTHER")), QString());
}

TEST_F(SchemaTest, UploadFileIsKeyedReplacedAndNamedInsideTheProgramFolder)
{
    a().RDB = std::make_unique<VRN>();
    // The upload file takes its name from this value, giving Lincoln.vrn.new in the program
    // folder.
    a().RirirName = QStringLiteral("Lincoln");
    a().SendEncrypted = true;
    a().station().UploadKey = QStringLiteral("abcdefghijklmnopq");
    // Made under a working name; the upload run puts it in place when it is complete.
    const QString file = a().RDB->CreateDataFile(QStringLiteral("UPLOAD"));
    ASSERT_EQ(file, programFile(QStringLiteral("Lincoln.vrn.new")));
    int rc = 0;
    runSqlite3(file, QStringLiteral(".tables"), &rc);
    EXPECT_NE(rc, 0);  // encrypted: the stock client cannot read it
    db::SqliteConnection keyed;
    ASSERT_TRUE(keyed.open(file, false, "abcdefghijklmnopq"));
    // An upload file keeps the 20 columns of the first layout, unlike a backup, which has 21.
    EXPECT_EQ(keyed.columnList(QStringLiteral("Summaries"))->rowCount(), 20);
    // The connection is closed before the next creation replaces this same file.
    keyed.close();

    // Temp.vrn left over goes; a working file left over is made anew.
    QFile temp(programFile(QStringLiteral("Temp.vrn")));
    ASSERT_TRUE(temp.open(QIODevice::WriteOnly));
    temp.close();
    // With encryption off, the stock client can read the new file. That also proves the keyed file
    // left from the first call was replaced, since the client could not have read that one.
    a().SendEncrypted = false;
    ASSERT_EQ(a().RDB->CreateDataFile(QStringLiteral("UPLOAD")), file);
    EXPECT_FALSE(QFileInfo::exists(programFile(QStringLiteral("Temp.vrn"))));
    // An upload file holds 11 tables, against the 13 names checked in a new data file.
    EXPECT_EQ(runSqlite3(file, QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite_%';"), &rc).trimmed(),
              QStringLiteral("11"));
}

TEST_F(SchemaTest, FailedCreationReturnsNoFile)
{
    a().RdbDataFile = QStringLiteral("ZRD2011.vrn");
    a().RDB = std::make_unique<VRN>();
    // The folder does not exist and SQLite does not create folders, so the file cannot be made.
    // The caller learns of it from the empty name, and the user from the message.
    a().setPaths(platform::Paths(programFolder() + QStringLiteral("/missing/folder"), documentsFolder()));
    EXPECT_EQ(a().RDB->CreateDataFile(QStringLiteral("CREATE")), QString());
    EXPECT_EQ(ui().lastMessage(), QStringLiteral("Database not created"));
}

}  // namespace
