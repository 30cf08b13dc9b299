// Numbers given again, and records entered again by hand: a restore knows who each record and
// each number inside a row is by one rule (its identity, else the stored record with the file's
// number and names, else none), so a child and her household deleted and both numbers given to
// a new child and household never meet the new ones; and a record entered again by hand takes back
// what its delete set apart. Through the Backup and Restore Tables window's buttons.
#include "backups/restore_window_fixture.h"

#include <QFile>

namespace {

class RestoreGivenAgain : public RestoreWindowFixture {
protected:
    QString list(qint64 household) { return scalar(QStringLiteral("SELECT Students FROM Families WHERE FamilyID = ?"), {household}); }
};

// Flo Fox (102) in 60 Fox; both deleted, both numbers given to Gus Gray in 60 Gray. Neither
// restore brings Flo or Fox back with Gus or Gray's household.
TEST_F(RestoreGivenAgain, NumbersGivenAgainWithTheirHouseholdNeverMeetTheNewOnes)
{
    addFamily(60, QStringLiteral("Fox"), QStringLiteral("1:102:"));
    addStudent(102, QStringLiteral("Fox"), QStringLiteral("Flo"), {{QStringLiteral("FamilyID"), 60}});
    const QString accounts = backUp(QStringLiteral("Students"));
    const QString families = backUp(QStringLiteral("Families"));
    const auto giveAgain = [&] {
        ASSERT_TRUE(rdb().DeleteRecord(QStringLiteral("102")));
        ASSERT_EQ(rdb().RecordGoes(VRN::Holder::Household, 60, rdb().FamilyKey(60).value_or(0), VRN::PendingOnGo::Refuse).result,
                  VRN::RecordGone::Done);
        addFamily(60, QStringLiteral("Gray"), QStringLiteral("1:102:"));
        addStudent(102, QStringLiteral("Gray"), QStringLiteral("Gus"), {{QStringLiteral("FamilyID"), 60}});
    };
    giveAgain();
    EXPECT_TRUE(click(QStringLiteral("Students"), accounts, true, {QStringLiteral("Remove and Restore")})
                    .startsWith(QStringLiteral("Your Tables have been restored")));
    EXPECT_FALSE(ui().questions.last().message.contains(QStringLiteral("(family 60)"))) << ui().questions.last().message.toStdString();
    EXPECT_EQ(students(102, QStringLiteral("First")), QStringLiteral("Flo"));
    EXPECT_EQ(students(102, QStringLiteral("FamilyID")), QStringLiteral("0")) << "Gray's household is not hers";
    EXPECT_EQ(list(60), QStringLiteral("0"));
    EXPECT_EQ(ui().lastMessage(),
              QStringLiteral("Your Tables have been restored\r\rUnlinked, as the family the backup names is not stored "
                             "here: 102 Fox, Flo from family 60.\rRemoved, as the backup does not hold it: 102 Gray, Gus; with "
                             "it: 1 place in a family's member list taken out."));

    // The same at the Families end: Flo's household and Flo as the backup held them, then given again.
    EXPECT_TRUE(click(QStringLiteral("Families"), families, true, {QStringLiteral("Remove and Restore")})
                    .startsWith(QStringLiteral("Your Tables have been restored")));
    giveAgain();
    EXPECT_TRUE(click(QStringLiteral("Families"), families, true, {QStringLiteral("Remove and Restore")})
                    .startsWith(QStringLiteral("Your Tables have been restored")));
    const QString asked = ui().questions.last().message;
    EXPECT_TRUE(asked.contains(QStringLiteral("It changes the family of 1 account: Gus Gray leaves family 60."))) << asked.toStdString();
    EXPECT_EQ(scalar(QStringLiteral("SELECT Last FROM Families WHERE FamilyID = 60")), QStringLiteral("Fox"));
    EXPECT_EQ(list(60), QStringLiteral("0")) << "Gus is no child of Fox's";
    EXPECT_EQ(students(102, QStringLiteral("FamilyID")), QStringLiteral("0"));
}

// A child deleted by mistake and entered again by hand, then restored: the restore knows him by
// his number and names, says so, and he takes back the Free application his delete set apart.
TEST_F(RestoreGivenAgain, ARecordEnteredAgainByHandTakesBackWhatItsDeleteSetApart)
{
    addStudent(101, QStringLiteral("Adams"), QStringLiteral("Bo"), {{QStringLiteral("Status"), QStringLiteral("F")}});
    exec(QStringLiteral("INSERT INTO Application (ApplicationLink, ApplicationStatus) VALUES ('101', 'F')"));
    const QString backup = backUp(QStringLiteral("Students"));
    ASSERT_TRUE(rdb().DeleteRecord(QStringLiteral("101")));
    ASSERT_TRUE(scalar(QStringLiteral("SELECT ApplicationLink FROM Application")).startsWith(QStringLiteral("Deleted 101 #")));
    addStudent(101, QStringLiteral("Adams"), QStringLiteral("Bo"), {{QStringLiteral("Status"), QStringLiteral("P")}});
    const qint64 again = key(101);

    EXPECT_EQ(click(QStringLiteral("Students"), backup, true, {QStringLiteral("Restore")}),
              QStringLiteral("Your Tables have been restored"));
    EXPECT_EQ(ui().questions.last().message,
              QStringLiteral("It puts back the backup's status of 1 account: 101 Adams, Bo: P becomes F. \r\rIt gives back "
                             "what was set apart at its delete to 1 account entered again by hand, known by number and "
                             "names: 101 Adams, Bo."));
    EXPECT_EQ(key(101), again);
    EXPECT_EQ(students(101, QStringLiteral("Status")), QStringLiteral("F"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT ApplicationLink FROM Application")), QStringLiteral("101"));
}

// The same from backups that carry no identities: the previous version's keyed one (the key
// beside the rows, no Guid columns) takes back the application and the photo as the question
// says; a file without a key column cannot say whose they were, and the question says they stay
// apart.
TEST_F(RestoreGivenAgain, ABackupWithoutIdentitiesGivesBackWhatItSaysAndNamesWhatStaysApart)
{
    addStudent(101, QStringLiteral("Adams"), QStringLiteral("Bo"), {{QStringLiteral("Status"), QStringLiteral("F")}});
    exec(QStringLiteral("INSERT INTO Application (ApplicationLink, ApplicationStatus) VALUES ('101', 'F')"));
    exec(QStringLiteral("INSERT INTO Pictures (PictureID, Image) VALUES (101, NULL)"));
    const QString backup = backUp(QStringLiteral("Students"));
    ASSERT_TRUE(rdb().DeleteRecord(QStringLiteral("101")));
    addStudent(101, QStringLiteral("Adams"), QStringLiteral("Bo"), {{QStringLiteral("Status"), QStringLiteral("P")}});
    const QString application = QStringLiteral("SELECT ApplicationLink FROM Application");
    const QString photo = QStringLiteral("SELECT COUNT(*) FROM Pictures WHERE PictureID = 101");
    ASSERT_TRUE(scalar(application).startsWith(QStringLiteral("Deleted 101 #")));
    ASSERT_EQ(scalar(photo), QStringLiteral("0"));

    // The file's lines without the identity columns (and, for the second, without the key).
    QFile f(backup);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    const auto without = [&](bool key) {
        const QStringList header = lines.first().split(QLatin1Char('\t'));
        QStringList kept;
        for (const QString& line : lines) {
            QStringList cells = line.split(QLatin1Char('\t'));
            for (qsizetype k = header.size() - 1; k >= 0; --k)
                if (header.at(k) == QLatin1String("Guid") || header.at(k).endsWith(QLatin1String(".Guid")) || (key && k == 0))
                    cells.removeAt(k);
            kept << cells.join(QLatin1Char('\t'));
        }
        return write(QStringLiteral("Students"), (kept.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
    };

    EXPECT_EQ(click(QStringLiteral("Students"), without(true), true, {QStringLiteral("Restore")}),
              QStringLiteral("Your Tables have been restored"));
    EXPECT_EQ(ui().questions.last().message,
              QStringLiteral("It puts back the backup's status of 1 account: 101 Adams, Bo: P becomes F. \r\rWhat a delete "
                             "set apart under the number of 1 account stays apart, as the backup does not say whose it "
                             "was: 101 Adams, Bo."));
    EXPECT_TRUE(scalar(application).startsWith(QStringLiteral("Deleted 101 #")));
    EXPECT_EQ(scalar(photo), QStringLiteral("0"));

    exec(QStringLiteral("UPDATE Students SET Status = 'P' WHERE ID = 101"));
    EXPECT_EQ(click(QStringLiteral("Students"), without(false), true, {QStringLiteral("Restore")}),
              QStringLiteral("Your Tables have been restored"));
    EXPECT_EQ(ui().questions.last().message,
              QStringLiteral("It puts back the backup's status of 1 account: 101 Adams, Bo: P becomes F. \r\rIt gives back "
                             "what was set apart at its delete to 1 account entered again by hand, known by number and "
                             "names: 101 Adams, Bo."));
    EXPECT_EQ(students(101, QStringLiteral("Status")), QStringLiteral("F"));
    EXPECT_EQ(scalar(application), QStringLiteral("101"));
    EXPECT_EQ(scalar(photo), QStringLiteral("1"));
}

}  // namespace
