// A record is known by its descent: a copy of the data file (cp, the program's own whole-file
// backup put back, a server's rows and sequences set back as a dump puts them back) shares the
// records that existed when it was made, and every record made afterwards, in either copy, is its
// own; a record entered again by hand is the record the backup holds under its number and names,
// for its row and for every number inside other rows; History goes under the number its record
// has now. Through the Backup and Restore Tables window's buttons, on both back ends.
#include "backups/restore_window_fixture.h"
#include "store/application_entries.h"

#include <QFile>

namespace {

class RestoreDescent : public RestoreWindowFixture {
protected:
    // How the data was set back to an earlier copy of it.
    enum class SetBack { FileCopy, WholeFileBackup, ServerDump };

    // Takes the copy of the data as it is now.
    void takeCopy(SetBack how)
    {
        QFile::remove(copyPath());
        switch (how) {
        case SetBack::FileCopy: {
            rdb().CloseNewData();
            ASSERT_TRUE(QFile::copy(programFile(a().RdbDataFile), copyPath()));
            reopen();
            break;
        }
        case SetBack::WholeFileBackup: {
            ui().fileAnswers.push_back(copyPath());
            const QString working = rdb().CreateDataFile(QStringLiteral("BACKUP"));
            ASSERT_FALSE(working.isEmpty());
            ASSERT_TRUE(rdb().CreateBACKUPFile(working)) << ui().lastMessage().toStdString();
            break;
        }
        case SetBack::ServerDump:
            for (const char* table : kTables) {
                exec(QStringLiteral("DROP TABLE IF EXISTS saved_%1").arg(QLatin1String(table)));
                exec(QStringLiteral("CREATE TABLE saved_%1 AS SELECT * FROM %1").arg(QLatin1String(table)));
                exec(QStringLiteral("DELETE FROM saved_sequences WHERE name = ?"), {QLatin1String(table)});
                exec(QStringLiteral("INSERT INTO saved_sequences (name, value) SELECT ?, "
                                    "pg_sequence_last_value(pg_get_serial_sequence(lower(?), 'rowid')::regclass)"),
                     {QLatin1String(table), QLatin1String(table)});
            }
            break;
        }
    }
    // Puts the copy back in the data's place, as an office puts back a copy after a failure.
    void putCopyBack(SetBack how)
    {
        if (how == SetBack::ServerDump) {
            for (const char* table : kTables) {
                exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(table)));
                exec(QStringLiteral("INSERT INTO %1 SELECT * FROM saved_%1").arg(QLatin1String(table)));
                exec(QStringLiteral("SELECT setval(pg_get_serial_sequence(lower(?), 'rowid'), COALESCE(value, 1), value IS "
                                    "NOT NULL) FROM saved_sequences WHERE name = ?"),
                     {QLatin1String(table), QLatin1String(table)});
            }
            return;
        }
        rdb().CloseNewData();
        ASSERT_TRUE(QFile::remove(programFile(a().RdbDataFile)));
        ASSERT_TRUE(QFile::copy(copyPath(), programFile(a().RdbDataFile)));
        reopen();
    }
    void reopen()
    {
        rdb().OpenNewData();
        ASSERT_TRUE(rdb().isOpen());
        ASSERT_TRUE(rdb().UpdateTables());
    }
    QString copyPath() const { return documentsFolder() + QStringLiteral("/copy.vrn"); }
    static constexpr const char* kTables[] = {"Students", "Families", "Meal", "History", "Application"};

    QString identity(qint64 id) { return students(id, QStringLiteral("Guid")); }
    // Restores the file with "Clear Table First" and answers the second question Cancel: what it
    // asked, the tables as they were.
    QString askedAndCancelled(const QString& table, const QString& file, const QStringList& unchanged)
    {
        const auto dumps = [&] {
            QString all;
            for (const QString& t : unchanged)
                all += dump(t);
            return all;
        };
        const QString before = dumps();
        const qsizetype asked = ui().questions.size();
        EXPECT_EQ(click(table, file, true, {QStringLiteral("Cancel")}), QStringLiteral("No changes were made"));
        EXPECT_EQ(dumps(), before);
        return ui().questions.size() == asked + 2 ? ui().questions.last().message : QString();
    }
    QString pending()
    {
        QVector<QStringList> rows;
        EXPECT_TRUE(rdb().RBData->selectTexts(QStringLiteral("SELECT MealID, MealName, MealAmt FROM Meal ORDER BY rowid"), {},
                                              rows));
        QStringList entries;
        for (const QStringList& r : std::as_const(rows))
            entries << r.join(QLatin1Char(' '));
        return entries.join(QStringLiteral("; "));
    }
};

// Tuesday: Cy Cole enrolled (1009) and his 20.00 deposit taken; the tables backed up. Wednesday:
// the data set back to Monday's copy, then Ed Eve enrolled (1009, the next number again; Free) and
// a lunch sold to Bo: both copies gave their next keys to their own new child and entry. Tuesday's backups restored:
// the question names Ed's removal, never a change of number; Cy comes back as a record of his own,
// without Ed's key or his application, and his deposit beside Bo's lunch, which the question
// names before a restore would delete it.
TEST_F(RestoreDescent, RecordsMadeAfterACopyInEitherCopyAreNeverTakenForOneAnother)
{
    const QVector<SetBack> ways = onServer() ? QVector<SetBack>{SetBack::ServerDump}
                                             : QVector<SetBack>{SetBack::FileCopy, SetBack::WholeFileBackup};
    if (onServer())
        exec(QStringLiteral("CREATE TABLE saved_sequences (name text, value bigint)"));
    for (const SetBack how : ways) {
        SCOPED_TRACE(static_cast<int>(how));
        for (const char* table : kTables)
            exec(QStringLiteral("DELETE FROM %1 WHERE %2").arg(QLatin1String(table),
                                                               QLatin1String(table) == QLatin1String("Students")
                                                                   ? QStringLiteral("ID <> -1")
                                                                   : QStringLiteral("1 = 1")));
        addStudent(1001, QStringLiteral("Adams"), QStringLiteral("Bo"));
        const QString boIdentity = identity(1001);
        backUp(QStringLiteral("Students"));  // Monday's: the copy names the data file its backups name
        takeCopy(how);

        addStudent(1009, QStringLiteral("Cole"), QStringLiteral("Cy"));
        ASSERT_GT(rdb().DepBulk(QStringLiteral("1009"), QStringLiteral("20.00"), QStringLiteral("Cole, Cy")), 0);
        const QString tuesdayStudents = backUp(QStringLiteral("Students"));
        const QString tuesdayMeal = backUp(QStringLiteral("Meal"));
        const qint64 cyKey = key(1009);
        const qint64 depositKey = scalar(QStringLiteral("SELECT rowid FROM Meal")).toLongLong();

        putCopyBack(how);
        ASSERT_EQ(identity(1001), boIdentity) << "a copy keeps the identities of the records it holds";
        addStudent(1009, QStringLiteral("Eve"), QStringLiteral("Ed"), {{QStringLiteral("Status"), QStringLiteral("F")}});
        exec(QStringLiteral("INSERT INTO Application (ApplicationLink, ApplicationStatus) VALUES ('1009', 'F')"));
        ASSERT_GT(rdb().AddMealRecord(QStringLiteral("L"), QStringLiteral("Meal"), QStringLiteral("1001"),
                                      QStringLiteral("Adams, Bo"), 1, QStringLiteral("2026-12-16 11:05"), 1, QString()),
                  0);
        const qint64 ed = key(1009);
        const QString edIdentity = identity(1009);
        if (how != SetBack::WholeFileBackup) {
            ASSERT_EQ(ed, cyKey) << "the copies gave the same next key";
            ASSERT_EQ(scalar(QStringLiteral("SELECT rowid FROM Meal")).toLongLong(), depositKey);
        }

        // With "Clear Table First": the question says what goes, and nothing of a change of number.
        EXPECT_EQ(askedAndCancelled(QStringLiteral("Students"), tuesdayStudents,
                                    {QStringLiteral("Students"), QStringLiteral("Application")}),
                  QStringLiteral("Restoring this file with \"Clear Table First\" removes 1 account that the backup does "
                                 "not hold: 1009 Eve, Ed; its applications are kept apart, as a delete keeps them. \r\rIt "
                                 "adds 1 account that is not stored now: 1009 Cole, Cy."));
        EXPECT_EQ(click(QStringLiteral("Students"), tuesdayStudents, true, {QStringLiteral("Remove and Restore")}),
                  QStringLiteral("Your Tables have been restored\r\rRemoved, as the backup does not hold it: 1009 Eve, "
                                 "Ed; with it: 1 application set apart as \"") +
                      ApplicationListed::deletedLink(1009, ed, edIdentity) + QStringLiteral("\"."));
        EXPECT_EQ(students(1009, QStringLiteral("Last")), QStringLiteral("Cole"));
        EXPECT_NE(key(1009), ed);
        EXPECT_NE(identity(1009), edIdentity);
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Application WHERE ApplicationLink = '1009'")), 0);

        EXPECT_EQ(askedAndCancelled(QStringLiteral("Meal"), tuesdayMeal, {QStringLiteral("Meal")}),
                  QStringLiteral("Restoring this file with \"Clear Table First\" deletes 1 pending entry that the backup "
                                 "does not hold, which no report will post then: 1 lunch. \r\rIt adds pending entries "
                                 "that are not stored now, which the next reports post: 1 deposit of 20.00."));
        EXPECT_EQ(click(QStringLiteral("Meal"), tuesdayMeal, false, {QStringLiteral("Restore")}),
                  QStringLiteral("Your Tables have been restored"));
        EXPECT_EQ(pending(), QStringLiteral("1001 Adams, Bo Meal; 1009 Cole, Cy 20.00"));
    }
}

// A keyed backup of the last version, which carried no identities, written in a copy of this data
// file: where the record under a row's key differs in number and both names, or the entry under an
// entry's key in its moment, kind and amount, it is not that record, and the question names both.
TEST_F(RestoreDescent, ALastVersionsFileOfACopyNamesTheRecordItsKeyNamesHere)
{
    const SetBack how = onServer() ? SetBack::ServerDump : SetBack::FileCopy;
    if (onServer())
        exec(QStringLiteral("CREATE TABLE saved_sequences (name text, value bigint)"));
    addStudent(1001, QStringLiteral("Adams"), QStringLiteral("Bo"));
    backUp(QStringLiteral("Students"));  // Monday's: the copy names the data file its backups name
    takeCopy(how);
    addStudent(1008, QStringLiteral("Cole"), QStringLiteral("Cy"));
    ASSERT_GT(rdb().DepBulk(QStringLiteral("1008"), QStringLiteral("20.00"), QStringLiteral("Cole, Cy")), 0);
    // As the last version wrote them: no identity beside a row or a number.
    const auto lastVersions = [this](const QString& table) {
        QFile file(backUp(table));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        QVector<QStringList> lines;
        for (const QString& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            lines << line.split(QLatin1Char('\t'));
        for (qsizetype k = lines.first().size() - 1; k >= 0; --k)
            if (lines.first().at(k).endsWith(QStringLiteral("Guid")))
                for (QStringList& line : lines)
                    line.removeAt(k);
        QByteArray text;
        for (const QStringList& line : std::as_const(lines))
            text += line.join(QLatin1Char('\t')).toUtf8() + '\n';
        return write(table, text);
    };
    const QString accounts = lastVersions(QStringLiteral("Students"));
    const QString entries = lastVersions(QStringLiteral("Meal"));

    putCopyBack(how);
    addStudent(1009, QStringLiteral("Eve"), QStringLiteral("Ed"));
    const qint64 ed = key(1009);
    EXPECT_EQ(askedAndCancelled(QStringLiteral("Students"), accounts, {QStringLiteral("Students")}),
              QStringLiteral("Restoring this file with \"Clear Table First\" removes 1 account that the backup does not "
                             "hold: 1009 Eve, Ed. \r\rThe file's keys name other records here than its rows (a copy of "
                             "this data file gives the keys it has not given yet to records of its own): the backup holds "
                             "1008 Cole, Cy under the key of 1009 Eve, Ed here. Restoring it stores those rows as records "
                             "of their own. \r\rIt adds 1 account that is not stored now: 1008 Cole, Cy."));
    EXPECT_TRUE(click(QStringLiteral("Students"), accounts, true, {QStringLiteral("Remove and Restore")})
                    .startsWith(QStringLiteral("Your Tables have been restored")));
    EXPECT_NE(key(1008), ed);

    ASSERT_GT(rdb().AddMealRecord(QStringLiteral("L"), QStringLiteral("Meal"), QStringLiteral("1001"),
                                  QStringLiteral("Adams, Bo"), 1, QStringLiteral("2026-12-16 11:05"), 1, QString()),
              0);
    const QString asked = askedAndCancelled(QStringLiteral("Meal"), entries, {QStringLiteral("Meal")});
    EXPECT_TRUE(asked.contains(QStringLiteral("the backup holds # 1008 Cole, Cy of 2026/12/16 under the key of # 1001 "
                                              "Adams, Bo of 2026-12-16 11:05 here")))
        << asked.toStdString();
    EXPECT_EQ(click(QStringLiteral("Meal"), entries, false, {QStringLiteral("Restore")}), QStringLiteral("Your Tables have been restored"));
    EXPECT_EQ(pending(), QStringLiteral("1001 Adams, Bo Meal; 1008 Cole, Cy 20.00"));
}

// Bo and household 57 deleted by mistake, with the Meal table cleared before, then entered again
// by hand under their numbers and names: the restores know them as the backup's records, for
// their rows and for every number inside a row. Each deposit is credited to its own.
TEST_F(RestoreDescent, ARecordEnteredAgainByHandIsTheBackupsForEveryNumberThatNamesIt)
{
    addStudent(101, QStringLiteral("Adams"), QStringLiteral("Bo"), {{QStringLiteral("FamilyID"), 57}});
    addFamily(57, QStringLiteral("Jones"), QStringLiteral("1:101:"));
    ASSERT_GT(rdb().DepBulk(QStringLiteral("101"), QStringLiteral("20.00"), QStringLiteral("Adams, Bo")), 0);
    ASSERT_GT(rdb().DepBulk(QStringLiteral("F57"), QStringLiteral("40.00"), QStringLiteral("Adams, Bo")), 0);
    const QString meal = backUp(QStringLiteral("Meal"));
    const QString accounts = backUp(QStringLiteral("Students"));
    const QString households = backUp(QStringLiteral("Families"));

    exec(QStringLiteral("DELETE FROM Meal"));
    ASSERT_TRUE(rdb().DeleteRecord(QStringLiteral("101")));
    ASSERT_EQ(rdb().RecordGoes(VRN::Holder::Household, 57, rdb().FamilyKey(57).value_or(0), VRN::PendingOnGo::Refuse).result,
              VRN::RecordGone::Done);
    addStudent(101, QStringLiteral("Adams"), QStringLiteral("Bo"), {{QStringLiteral("FamilyID"), 57}});
    addFamily(57, QStringLiteral("Jones"), QStringLiteral("1:101:"));
    exec(QStringLiteral("INSERT INTO Pictures (PictureID, Image) VALUES (101, NULL)"));
    const qint64 bo = key(101);

    EXPECT_EQ(click(QStringLiteral("Meal"), meal, false, {QStringLiteral("Restore")}), QStringLiteral("Your Tables have been restored"));
    EXPECT_EQ(pending(), QStringLiteral("101 Adams, Bo 20.00; F57 Adams, Bo 40.00"));
    EXPECT_EQ(click(QStringLiteral("Students"), accounts, true), QStringLiteral("Your Tables have been restored"));
    EXPECT_EQ(key(101), bo);
    EXPECT_EQ(students(101, QStringLiteral("FamilyID")), QStringLiteral("57"));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Pictures WHERE PictureID = 101")), 1);
    EXPECT_EQ(click(QStringLiteral("Families"), households, true), QStringLiteral("Your Tables have been restored"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT Students FROM Families WHERE FamilyID = 57")), QStringLiteral("1:101:"));
    EXPECT_EQ(students(101, QStringLiteral("FamilyID")), QStringLiteral("57"));
}

// A keyed backup of the previous version (a plain rowid column): Bo, deleted and entered again by
// hand since, is the record entered, with his new photo and application; the row under the key of
// Ed, deleted here, is another child's and takes neither his key nor his set-apart application.
TEST_F(RestoreDescent, APreviousVersionsFileKnowsAReentryAndADeletedChildsKey)
{
    addStudent(101, QStringLiteral("Adams"), QStringLiteral("Bo"));
    addStudent(103, QStringLiteral("Dunn"), QStringLiteral("Ed"), {{QStringLiteral("Status"), QStringLiteral("F")}});
    const qint64 oldBo = key(101), ed = key(103);
    const QString edIdentity = identity(103);
    exec(QStringLiteral("INSERT INTO Application (ApplicationLink, ApplicationStatus) VALUES ('103', 'F')"));
    ASSERT_TRUE(rdb().DeleteRecord(QStringLiteral("103")));
    ASSERT_TRUE(rdb().DeleteRecord(QStringLiteral("101")));
    addStudent(101, QStringLiteral("Adams"), QStringLiteral("Bo"), {{QStringLiteral("Status"), QStringLiteral("F")}});
    exec(QStringLiteral("INSERT INTO Application (ApplicationLink, ApplicationStatus) VALUES ('101', 'F')"));
    exec(QStringLiteral("INSERT INTO Pictures (PictureID, Image) VALUES (101, NULL)"));
    const qint64 bo = key(101);
    const QString older = write(QStringLiteral("Students"), "rowid\tID\tLast\tFirst\tStatus\n" + QByteArray::number(oldBo) +
                                                                "\t101\tAdams\tBo\tP\n" + QByteArray::number(ed) +
                                                                "\t900\tZed\tZoe\tP\n");

    EXPECT_EQ(click(QStringLiteral("Students"), older, true, {QStringLiteral("Restore")}), QStringLiteral("Your Tables have been restored"));
    EXPECT_EQ(ui().questions.last().message,
              QStringLiteral("It adds 1 account that is not stored now: 900 Zed, Zoe (P). \r\rIt puts back the backup's "
                             "status of 1 account: 101 Adams, Bo: F becomes P."));
    EXPECT_EQ(key(101), bo);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Pictures WHERE PictureID = 101")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Application WHERE ApplicationLink = '101'")), 1);
    EXPECT_NE(key(900), ed);
    EXPECT_EQ(scalar(QStringLiteral("SELECT ApplicationLink FROM Application WHERE ApplicationLink <> '101'")),
              ApplicationListed::deletedLink(103, ed, edIdentity));
}

// Another school's keyed file of the previous version, restored without "Clear Table First": its
// rows are added under keys of their own where theirs are taken here, beside those whose keys are
// free, and nothing stored here changes.
TEST_F(RestoreDescent, AnotherSchoolsPreviousVersionFileIsAddedUnderKeysOfItsOwn)
{
    addStudent(101, QStringLiteral("Adams"), QStringLiteral("Bo"));
    addStudent(102, QStringLiteral("Baker"), QStringLiteral("Ann"));
    const qint64 high = std::max(key(101), key(102));
    const QString ours = QStringLiteral("SELECT group_concat(k, ';') FROM (SELECT rowid || ' ' || ID || ' ' || Last AS k "
                                        "FROM Students WHERE ID > 0 ORDER BY rowid) s");
    const QString before = scalar(ours);
    const QByteArray text = "rowid\tID\tLast\tFirst\n" + QByteArray::number(key(101)) + "\t501\tZed\tZoe\n" +
                            QByteArray::number(high + 1) + "\t502\tYu\tYan\n" + QByteArray::number(high + 2) +
                            "\t503\tXu\tXi\n";
    EXPECT_EQ(click(QStringLiteral("Students"), write(QStringLiteral("Students"), text), false, {QStringLiteral("Restore")}),
              QStringLiteral("Your Tables have been restored"));
    EXPECT_TRUE(scalar(ours).startsWith(before + QLatin1Char(';'))) << scalar(ours).toStdString();
    EXPECT_EQ(key(502), high + 1);
    EXPECT_EQ(key(503), high + 2);
    EXPECT_GT(key(501), high + 2);
}

// A family's cash deposit taken at the till is stored under the household with the name of the
// child who brought it; an older Meal file's deposit so is the household's, whatever its surname.
TEST_F(RestoreDescent, AFamilysTillDepositFromAnOlderFileIsTheHouseholds)
{
    addFamily(501, QStringLiteral("Smith"), QStringLiteral("1:1001:"));
    addStudent(1001, QStringLiteral("Brown"), QStringLiteral("Mary"), {{QStringLiteral("FamilyID"), 501}});
    const QString older = write(QStringLiteral("Meal"), "MealID\tMealName\tMealType\tMealAmt\tMealTrans\tMealDate\n"
                                                        "F501\tBrown, Mary\tD\t20.00\t0\t2026/12/16\n"
                                                        "F501\tGrey, Tom\tD\t5.00\t0\t2026/12/16\n");
    EXPECT_EQ(click(QStringLiteral("Meal"), older, false, {QStringLiteral("Restore")}),
              QStringLiteral("Your Tables have been restored\r\r1 entry was left out, as the account or family it names "
                             "is not the one the backup named: # F501 Grey, Tom of 2026/12/16, a deposit of 5.00 (501 is now "
                             "Smith)."));
    EXPECT_EQ(pending(), QStringLiteral("F501 Brown, Mary 20.00"));
}

// History backed up, then Ben renumbered 1002 to 1502 and Nora given 1002, Ed deleted: a History
// restore puts Ben's lunches under his number now, never under Nora's, and Ed's history stays
// under his number, as his delete left it.
TEST_F(RestoreDescent, AHistoryRestoreWritesEachRowUnderTheNumberItsRecordHasNow)
{
    addStudent(1002, QStringLiteral("Bell"), QStringLiteral("Ben"));
    addStudent(1003, QStringLiteral("Eve"), QStringLiteral("Ed"));
    addFamily(57, QStringLiteral("Bell"), QStringLiteral("1:1002:"));
    for (const char* id : {"1002", "1002", "1003", "57"})
        exec(QStringLiteral("INSERT INTO History (HistoryID, Trans, Amount, MealDate) VALUES (?, 'L', '2.50', "
                            "'2026-12-15')"),
             {QLatin1String(id)});
    const QString backup = backUp(QStringLiteral("History"));
    ASSERT_TRUE(rdb().ChangeAccountID(QStringLiteral("1002"), QStringLiteral("1502")));
    ASSERT_TRUE(rdb().NumberMoves(VRN::Holder::Household, 57, 67, rdb().FamilyKey(57).value_or(0)));
    addStudent(1002, QStringLiteral("Nash"), QStringLiteral("Nora"));
    ASSERT_TRUE(rdb().DeleteRecord(QStringLiteral("1003")));
    exec(QStringLiteral("DELETE FROM History"));

    EXPECT_EQ(click(QStringLiteral("History"), backup, true),
              QStringLiteral("Your Tables have been restored"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT group_concat(CAST(HistoryID AS TEXT), ',') FROM (SELECT HistoryID FROM History "
                                    "ORDER BY rowid) h")),
              QStringLiteral("1502,1502,1003,67"));
    // Restored again without clearing: every row is stored already, under its number now.
    EXPECT_EQ(click(QStringLiteral("History"), backup, false),
              QStringLiteral("Your Tables have been restored\r\r4 rows of the file were stored already and were not added "
                             "again."));
}

}  // namespace
