// After any restore every child stands in the list of the household her link names and in no
// other, as the restored table says, and the question names each child whose household changes;
// the Family Manager's "Resyncronize and Close" then changes nothing. Through the Backup and
// Restore Tables window's buttons and the Family Manager's button.
#include "backups/restore_window_fixture.h"
#include "support/family_resync.h"

namespace {

class RestorePlaces : public RestoreWindowFixture {
protected:
    // At the backup: Amy in household 57, Gil in 59, Cy in 60, Fay in none.
    void SetUp() override
    {
        RestoreWindowFixture::SetUp();
        addFamily(57, QStringLiteral("Doe"), QStringLiteral("1:101:"));
        addFamily(59, QStringLiteral("Fox"), QStringLiteral("1:103:"));
        addFamily(60, QStringLiteral("Eve"), QStringLiteral("1:104:"));
        addStudent(101, QStringLiteral("Doe"), QStringLiteral("Amy"), {{QStringLiteral("FamilyID"), 57}});
        addStudent(102, QStringLiteral("Fox"), QStringLiteral("Fay"), {{QStringLiteral("FamilyID"), 0}});
        addStudent(103, QStringLiteral("Fox"), QStringLiteral("Gil"), {{QStringLiteral("FamilyID"), 59}});
        addStudent(104, QStringLiteral("Eve"), QStringLiteral("Cy"), {{QStringLiteral("FamilyID"), 60}});
    }
    // The office's work since, as the Account Manager's FamilyID box does it: Amy moved to 60,
    // Fay linked to 59, Gil unlinked.
    void changeSince()
    {
        for (const auto& [id, household] : {std::pair{101, 60}, std::pair{102, 59}, std::pair{103, 0}}) {
            exec(QStringLiteral("UPDATE Students SET FamilyID = ? WHERE ID = ?"), {household, id});
            ASSERT_TRUE(rdb().ListOnlyIn(id, household));
        }
        ASSERT_EQ(places(), QStringLiteral("57 0 | 59 1:102: | 60 2:104:101: | 101 60 | 102 59 | 103 0 | 104 60"));
    }
    // Each household's list and each child's link.
    QString places()
    {
        QVector<QStringList> lists, links;
        EXPECT_TRUE(rdb().RBData->selectTexts(QStringLiteral("SELECT FamilyID, Students FROM Families ORDER BY FamilyID"), {}, lists));
        EXPECT_TRUE(rdb().RBData->selectTexts(QStringLiteral("SELECT ID, FamilyID FROM Students WHERE ID > 0 ORDER BY ID"), {}, links));
        QStringList all;
        for (const QStringList& r : lists + links)
            all << r.join(QLatin1Char(' '));
        return all.join(QStringLiteral(" | "));
    }
    QString whole() { return dump(QStringLiteral("Students")) + dump(QStringLiteral("Families")); }
};

TEST_F(RestorePlaces, EachRestoreOfAChildMovedLinkedOrUnlinkedSincePutsHerWhereTheRestoredTableSays)
{
    const QString students = backUp(QStringLiteral("Students"));
    const QString families = backUp(QStringLiteral("Families"));
    const QString atBackup = QStringLiteral("57 1:101: | 59 1:103: | 60 1:104: | 101 57 | 102 0 | 103 59 | 104 60");
    ASSERT_EQ(places(), atBackup);
    for (const QString& table : {QStringLiteral("Students"), QStringLiteral("Families")}) {
        SCOPED_TRACE(table.toStdString());
        changeSince();
        const QString since = whole();
        EXPECT_EQ(click(table, table == QLatin1String("Students") ? students : families, true, {QStringLiteral("Cancel")}),
                  QStringLiteral("No changes were made"));
        EXPECT_EQ(ui().questions.last().message,
                  QStringLiteral("It changes the family of 3 accounts: Amy Doe goes back from family 60 to family 57; Fay "
                                 "Fox leaves family 59; Gil Fox goes back to family 59."));
        EXPECT_EQ(whole(), since);

        EXPECT_EQ(click(table, table == QLatin1String("Students") ? students : families, true,
                        {QStringLiteral("Restore")}),
                  QStringLiteral("Your Tables have been restored"));
        EXPECT_EQ(places(), atBackup);
        const QString restored = whole();
        EXPECT_TRUE(pressResynchronizeAndClose());
        EXPECT_EQ(whole(), restored) << "the resynchronisation finds nothing to change";
    }
}

// A child the restore brings back, while another household lists her number now, stands in her
// own household's list only; a household brought back links its members, and takes a member
// from the household she names now, as its restored list says; each is said first.
TEST_F(RestorePlaces, ARecordBroughtBackTakesItsPlacesFromTheOneItLeft)
{
    const QString students = backUp(QStringLiteral("Students"));
    const QString families = backUp(QStringLiteral("Families"));
    ASSERT_TRUE(rdb().DeleteRecord(QStringLiteral("101")));
    exec(QStringLiteral("UPDATE Families SET Students = '2:104:101:' WHERE FamilyID = 60"));  // a place left under 101
    EXPECT_EQ(click(QStringLiteral("Students"), students, true, {QStringLiteral("Restore")}),
              QStringLiteral("Your Tables have been restored"));
    EXPECT_EQ(ui().questions.last().message,
              QStringLiteral("It adds 1 account that is not stored now: 101 Doe, Amy (family 57). \r\rIt changes the "
                             "family of 1 account: Amy Doe leaves the list of family 60."));
    EXPECT_EQ(places(), QStringLiteral("57 1:101: | 59 1:103: | 60 1:104: | 101 57 | 102 0 | 103 59 | 104 60"));

    // Household 59 deleted with Gil moved to 60 since; it comes back, and Gil with it.
    ASSERT_EQ(rdb().RecordGoes(VRN::Holder::Household, 59, rdb().FamilyKey(59).value_or(0), VRN::PendingOnGo::Refuse).result,
              VRN::RecordGone::Done);
    exec(QStringLiteral("UPDATE Students SET FamilyID = 60 WHERE ID = 103"));
    ASSERT_TRUE(rdb().ListOnlyIn(103, 60));
    EXPECT_EQ(click(QStringLiteral("Families"), families, true, {QStringLiteral("Restore")}),
              QStringLiteral("Your Tables have been restored"));
    EXPECT_EQ(ui().questions.last().message,
              QStringLiteral("It adds 1 family that is not stored now: 59 Fox. \r\rIt changes the family of 1 account: "
                             "Gil Fox goes back from family 60 to family 59."));
    EXPECT_EQ(places(), QStringLiteral("57 1:101: | 59 1:103: | 60 1:104: | 101 57 | 102 0 | 103 59 | 104 60"));
    const QString restored = whole();
    EXPECT_TRUE(pressResynchronizeAndClose());
    EXPECT_EQ(whole(), restored);
}

}  // namespace
