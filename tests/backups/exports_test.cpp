// The photo export writes every readable stored photo as "<ID>.jpg" and counts the ones it skips.
#include "backups/photo_export.h"
#include "store/store_fixture.h"

#include <QDir>
#include <QImage>

namespace {

// Runs the photo export and the PaySchools send file against a seeded store and reads back what
// they wrote. The photo export asks twice, first an alert and then a folder chooser, so the tests
// queue an answer for each before the call. The send file asks nothing here: it takes its folder
// from the settings and joins each student with the track name and the family's amount.
class PhotoExportTest : public StoreFixture {};

TEST_F(PhotoExportTest, ReadablePhotosAreWrittenAndTheOthersCounted)
{
    const QString folder = documentsFolder() + QStringLiteral("/out");
    QDir().mkpath(folder);
    // The alert comes first; cancelling it opens no folder chooser.
    ui().answers.push_back(QStringLiteral("Cancel"));
    PhotoExport::UtilitiesExportPhotos();
    ASSERT_EQ(ui().questions.size(), 1);
    EXPECT_EQ(ui().questions.last().message, QStringLiteral("Photo Export Section"));
    EXPECT_EQ(ui().questions.last().buttons.first(), QStringLiteral("Begin Export"));
    EXPECT_TRUE(ui().fileDialogs.isEmpty());

    ui().answers.push_back(QStringLiteral("Begin Export"));
    ui().fileAnswers.push_back(folder);
    PhotoExport::UtilitiesExportPhotos();
    EXPECT_EQ(ui().fileDialogs.last(), QStringLiteral("folder: Export Photos"));
    EXPECT_EQ(ui().fileProposals.last(), a().paths().desktopFolder());
    EXPECT_EQ(ui().lastMessage(), QStringLiteral("There are no pictures to export."));
    // With no pictures stored the chosen folder must stay empty.
    EXPECT_TRUE(QDir(folder).isEmpty());

    // One real JPEG and one row of plain text, so a single run shows both the written file and the
    // count of skipped ones.
    insertRow(QStringLiteral("Pictures"), {{QStringLiteral("PictureID"), 101}, {QStringLiteral("Image"), jpeg(75, 85, Qt::red)}}, {});
    insertRow(QStringLiteral("Pictures"), {{QStringLiteral("PictureID"), 102}, {QStringLiteral("Image"), QByteArray("not a picture")}}, {});
    ui().answers.push_back(QStringLiteral("Begin Export"));
    ui().fileAnswers.push_back(folder);
    PhotoExport::UtilitiesExportPhotos();
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{QStringLiteral("101.jpg")});
    const QImage written(folder + QStringLiteral("/101.jpg"));
    EXPECT_EQ(written.size(), QSize(75, 85));
    // JPEG is lossy, so the red is checked against a floor and not for exactly 255.
    EXPECT_GT(qRed(written.pixel(10, 10)), 200);
    EXPECT_TRUE(ui().lastMessage().startsWith(QStringLiteral("1 photos were exported.")));
    EXPECT_TRUE(ui().lastMessage().contains(QStringLiteral("1 stored photos could not be read as pictures and were skipped")))
        << ui().lastMessage().toStdString();
}

}  // namespace

namespace {

TEST_F(PhotoExportTest, TheSendFileQuotesEveryFieldAndFormatsTheMoney)
{
    // The location ends in a slash because send.txt is expected directly inside this folder.
    a().PSExportLocation = documentsFolder() + QLatin1Char('/');
    a().Tracks[0] = QStringLiteral("Main");
    // Track is an index into Tracks: 2 gives "Blue" for the first student, and 0 gives "Main" for
    // the second.
    a().Tracks[2] = QStringLiteral("Blue");
    // The comma and the inner quotes show that a field is wrapped in quotes and otherwise written
    // as it stands.
    addStudent(101, QStringLiteral("Ames, Jr"), QStringLiteral("Al \"Sonny\""),
               {{QStringLiteral("Balance"), -12.5}, {QStringLiteral("Track"), 2}, {QStringLiteral("FamilyID"), 7},
                {QStringLiteral("Pin"), QStringLiteral("1234")}});
    addStudent(102, QStringLiteral("Bell"), QStringLiteral("Bea"), {{QStringLiteral("Balance"), 0}, {QStringLiteral("Track"), 0}});
    addFamily(7, QStringLiteral("Ames"), QStringLiteral("101"), {{QStringLiteral("Family_Amt"), 40}});
    rdb().ExportPaySchools();
    EXPECT_EQ(ui().lastMessage(), QStringLiteral("PaySchools SEND File Created!"));
    QFile f(documentsFolder() + QStringLiteral("/send.txt"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QStringList lines = QString::fromUtf8(f.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    // Sorted so that the test does not depend on the order of the rows in the file.
    lines.sort();
    // Money has two decimals and no leading zero: -12.5 becomes -12.50 and 0 becomes .00. Student
    // 102 has no family, so the amount is .00 and the last field is empty.
    EXPECT_EQ(lines, (QStringList{
                         QStringLiteral("\"101\",\"1234\",\"Al \"Sonny\"\",\"\",\"Ames, Jr\",\"\",\"\",\"\",\"\",\"Blue\",\"A\",\"-12.50\",\"40.00\",\"\",\"\",\"7\""),
                         QStringLiteral("\"102\",\"\",\"Bea\",\"\",\"Bell\",\"\",\"\",\"\",\"\",\"Main\",\"A\",\".00\",\".00\",\"\",\"\",\"\""),
                     }));
}

}  // namespace
