// An account and a family are known by a key that never changes and is never given to another
// record, on both back ends; older data files get it once, keeping every row.
#include "store/schema.h"
#include "store_fixture.h"

#include <QSet>

namespace {

class LastingKey : public StoreFixture {};

// The key outlives Change ID and a corrected name, and a key once given (even that of the account
// or family with the highest key, deleted) is never given again.
TEST_F(LastingKey, AKeyStaysWithItsRecordAndIsNeverGivenAgain)
{
    addStudent(101, QStringLiteral("Adams"), QStringLiteral("Amy"));
    addStudent(102, QStringLiteral("Baker"), QStringLiteral("Bo"));
    addFamily(7, QStringLiteral("Adams"), QStringLiteral("1:101:"));
    const qint64 amy = rdb().AccountKey(101).value_or(0);
    const qint64 bo = rdb().AccountKey(102).value_or(0);
    const qint64 family = rdb().FamilyKey(7).value_or(0);
    ASSERT_GT(amy, 0);
    ASSERT_GT(bo, amy);
    ASSERT_GT(family, 0);
    EXPECT_EQ(rdb().AccountKey(999), std::optional<qint64>(0));

    ASSERT_TRUE(rdb().ChangeAccountID(QStringLiteral("101"), QStringLiteral("1101")));
    exec(QStringLiteral("UPDATE Students SET Last = 'Adams-Lee' WHERE ID = 1101"));
    exec(QStringLiteral("UPDATE Families SET FamilyID = 70 WHERE FamilyID = 7"));
    EXPECT_EQ(rdb().AccountKey(1101), amy);
    EXPECT_EQ(rdb().FamilyKey(70), family);
    const VRN::FormSaved now = rdb().RecordNow(VRN::AccountRef(amy, 101));
    EXPECT_EQ(now.result, VRN::FormSaved::Saved);
    EXPECT_EQ(now.numberNow, QStringLiteral("1101"));

    // The highest keys deleted, and their numbers given again: new keys, and the old ones name
    // nothing.
    exec(QStringLiteral("DELETE FROM Students WHERE ID = 102"));
    exec(QStringLiteral("DELETE FROM Families WHERE FamilyID = 70"));
    addStudent(102, QStringLiteral("Cole"), QStringLiteral("Cy"));
    addFamily(70, QStringLiteral("Cole"), QStringLiteral("1:102:"));
    EXPECT_GT(rdb().AccountKey(102).value_or(0), bo);
    EXPECT_GT(rdb().FamilyKey(70).value_or(0), family);
    EXPECT_EQ(rdb().RecordNow(VRN::AccountRef(bo, 102)).result, VRN::FormSaved::OtherRecord);
    EXPECT_EQ(rdb().RecordNow(VRN::FamilyRef(family, 70)).result, VRN::FormSaved::OtherRecord);
    exec(QStringLiteral("DELETE FROM Students WHERE ID = 102"));
    EXPECT_EQ(rdb().RecordNow(VRN::AccountRef(bo, 102)).result, VRN::FormSaved::Missing);
}

// A data file of an earlier release, whose account rows were keyed by their ID and whose family
// rows by ids the file hands out again, keeps every row, its columns and its indexes when the
// keys are made lasting; an ID is still taken once only; the upgrade runs once.
TEST_F(LastingKey, AnOlderDataFileKeepsItsAccountsAndFamilies)
{
    if (onServer())
        GTEST_SKIP() << "the server's row ids are lasting keys already";
    for (const char* table : {"Students", "Families"}) {
        exec(QStringLiteral("DROP TABLE %1").arg(QLatin1String(table)));
        exec(Schema::createStatement(*Schema::find(QLatin1String(table)), false));
    }
    for (const QString& index : Schema::indexesAfter(QStringLiteral("Students"), false))
        exec(index);
    exec(QStringLiteral("INSERT INTO Students (ID, Last, First, Balance, Status) VALUES (-1, 'Lock', '', 0, ''), "
                        "(101, 'Adams', 'Amy', 12.5, 'F'), (205, 'Baker', 'Bo', -3, 'P1')"));
    exec(QStringLiteral("INSERT INTO Families (FamilyID, Last, Students, Family_Amt) VALUES (7, 'Adams', '1:101:', 4), "
                        "(9, 'Baker', '1:205:', 0)"));
    const QString accounts = QStringLiteral(
        "SELECT group_concat(ID || '|' || Last || '|' || First || '|' || Balance || '|' || Status, ';') FROM "
        "(SELECT * FROM Students ORDER BY ID)");
    const QString families = QStringLiteral(
        "SELECT group_concat(rowid || '|' || FamilyID || '|' || Last || '|' || Students || '|' || Family_Amt, ';') "
        "FROM (SELECT rowid, * FROM Families ORDER BY rowid)");
    const QString accountsBefore = scalar(accounts);
    const QString familiesBefore = scalar(families);
    rdb().UpdateTables();
    EXPECT_TRUE(ui().messages.isEmpty()) << ui().messages.join('\n').toStdString();
    EXPECT_EQ(scalar(accounts), accountsBefore);
    EXPECT_EQ(scalar(families), familiesBefore);
    EXPECT_TRUE(hasIndex(QStringLiteral("studentidindex")));
    EXPECT_TRUE(hasIndex(QStringLiteral("studentstatusindex")));
    for (const char* table : {"Students", "Families"}) {
        auto columns = a().RDB->RBData->columnList(QLatin1String(table));
        ASSERT_TRUE(columns);
        EXPECT_EQ(columns->rowCount(), Schema::find(QLatin1String(table))->columns.size()) << table;
    }
    // An ID is taken once only, as before.
    EXPECT_FALSE(a().RDB->RBData->execute(QStringLiteral("INSERT INTO Students (ID, Last) VALUES (101, 'Twice')")));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Students WHERE ID = 101")), 1);
    // The highest account's key is not given again once it is deleted.
    const qint64 bo = rdb().AccountKey(205).value_or(0);
    exec(QStringLiteral("DELETE FROM Students WHERE ID = 205"));
    addStudent(205, QStringLiteral("Cole"), QStringLiteral("Cy"));
    EXPECT_GT(rdb().AccountKey(205).value_or(0), bo);
    const QString kept = scalar(QStringLiteral("SELECT group_concat(sql, ';') FROM sqlite_master WHERE name IN "
                                               "('Students', 'Families')"));
    rdb().UpdateTables();
    EXPECT_EQ(scalar(QStringLiteral("SELECT group_concat(sql, ';') FROM sqlite_master WHERE name IN "
                                    "('Students', 'Families')")),
              kept);
}

// Every account, family and pending entry has an identity of its own, drawn by the store as the
// row is stored, whatever door stores it; an older data file's records (of the earliest layout,
// or keyed already by the previous version) each get one at the upgrade, once, and a key once
// given is not given again after it.
TEST_F(LastingKey, EveryRecordHasAnIdentityOfItsOwnFromTheStoreAndFromTheUpgrade)
{
    const auto identities = [this](const QString& table) {
        QVector<QStringList> rows;
        EXPECT_TRUE(rdb().RBData->selectTexts(QStringLiteral("SELECT Guid FROM ") + table + QStringLiteral(" ORDER BY rowid"),
                                              {}, rows));
        QStringList all;
        for (const QStringList& r : std::as_const(rows)) {
            EXPECT_TRUE(Schema::isIdentity(r.value(0))) << table.toStdString() << ": " << r.value(0).toStdString();
            all << r.value(0);
        }
        EXPECT_EQ(QSet<QString>(all.cbegin(), all.cend()).size(), all.size()) << table.toStdString();
        return all;
    };
    addStudent(101, QStringLiteral("Adams"), QStringLiteral("Amy"));
    addFamily(7, QStringLiteral("Adams"), QStringLiteral("1:101:"));
    ASSERT_TRUE(rdb().AddMealRecord(QStringLiteral("L"), QStringLiteral("Meal"), QStringLiteral("101"),
                                    QStringLiteral("Adams, Amy"), 1, QStringLiteral("2026-12-16 10:30"), 1, QString()) > 0);
    for (const char* table : {"Students", "Families", "Meal"})
        EXPECT_EQ(identities(QLatin1String(table)).size(), QLatin1String(table) == QLatin1String("Students") ? 2 : 1);
    // No door gives a record another's identity.
    EXPECT_FALSE(rdb().RBData->execute(QStringLiteral("UPDATE Students SET Guid = (SELECT Guid FROM Students WHERE ID = -1) "
                                                      "WHERE ID = 101")));

    // An older file: its tables without identities, one keyed by the previous version, whose
    // highest key was deleted.
    const QVector<std::pair<QString, bool>> older{{QStringLiteral("Students"), false},
                                                   {QStringLiteral("Families"), true},
                                                   {QStringLiteral("Meal"), true}};
    qint64 deleted = 0;
    for (const auto& [table, keyed] : older) {
        if (onServer()) {
            exec(QStringLiteral("DROP INDEX ") + table.toLower() + QStringLiteral("_guid_index"));
            exec(QStringLiteral("ALTER TABLE ") + table + QStringLiteral(" DROP COLUMN Guid"));
            continue;
        }
        exec(QStringLiteral("DROP TABLE ") + table);
        QString create = Schema::createStatement(*Schema::find(table), false);
        if (keyed)
            create.replace(QStringLiteral(" ("), QStringLiteral(" (rowid INTEGER PRIMARY KEY AUTOINCREMENT, "));
        exec(create);
    }
    for (int i = 0; i < 3; ++i) {
        addStudent(201 + i, QStringLiteral("Baker"), QStringLiteral("Bo"));
        addFamily(301 + i, QStringLiteral("Baker"), QStringLiteral("0"));
    }
    deleted = rdb().FamilyKey(303).value_or(0);
    exec(QStringLiteral("DELETE FROM Families WHERE FamilyID = 303"));
    rdb().UpdateTables();
    EXPECT_TRUE(ui().messages.isEmpty()) << ui().messages.join('\n').toStdString();
    EXPECT_EQ(identities(QStringLiteral("Students")).size(), count(QStringLiteral("SELECT count(*) FROM Students")));
    const QStringList families = identities(QStringLiteral("Families"));
    EXPECT_EQ(families.size(), count(QStringLiteral("SELECT count(*) FROM Families")));
    EXPECT_GE(families.size(), 2);
    addFamily(303, QStringLiteral("Cole"), QStringLiteral("0"));
    EXPECT_GT(rdb().FamilyKey(303).value_or(0), deleted);
    EXPECT_EQ(identities(QStringLiteral("Families")).mid(0, families.size()), families);
    // Once: the next start keeps them.
    rdb().UpdateTables();
    EXPECT_EQ(identities(QStringLiteral("Families")).mid(0, families.size()), families);
}

}  // namespace
