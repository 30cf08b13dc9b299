// The photo export writes every readable stored photo as "<ID>.jpg" and counts the ones it skips.
#include "backups/photo_export.h"
#include "store/store_fixture.h"

#include <QDir>
#include <QImage>

namespace {

class PhotoExportTest : public StoreFixture {};

// Exports twice into one folder, first with no stored photos and then with two, so the check for
// an empty folder has to come before the rows are inserted.
TEST_F(PhotoExportTest, ReadablePhotosAreWrittenAndTheOthersCounted)
{
    const QString folder = documentsFolder() + QStringLiteral("/out");
    QDir().mkpath(folder);
    ui().fileAnswers.push_back(folder);
    PhotoExport::UtilitiesExportPhotos();
    EXPECT_EQ(ui().lastMessage(), QStringLiteral("There are no pictures to export."));
    EXPECT_TRUE(QDir(folder).isEmpty());

    insertRow(QStringLiteral("Pictures"), {{QStringLiteral("PictureID"), 101}, {QStringLiteral("Image"), jpeg(75, 85, Qt::red)}}, {});
    // These bytes decode as no image, so 102 must leave no file behind, not even an empty 102.jpg,
    // and makes the skipped count 1.
    insertRow(QStringLiteral("Pictures"), {{QStringLiteral("PictureID"), 102}, {QStringLiteral("Image"), QByteArray("not a picture")}}, {});
    ui().fileAnswers.push_back(folder);
    PhotoExport::UtilitiesExportPhotos();
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{QStringLiteral("101.jpg")});
    // A file that failed to load would give a null image of size 0 x 0, so the size check also
    // proves 101.jpg is readable.
    const QImage written(folder + QStringLiteral("/101.jpg"));
    EXPECT_EQ(written.size(), QSize(75, 85));
    // JPEG is lossy, so red may come back slightly below 255; a threshold is tested instead of the
    // exact colour.
    EXPECT_GT(qRed(written.pixel(10, 10)), 200);
    EXPECT_TRUE(ui().lastMessage().contains(QStringLiteral("1 stored photos could not be read as pictures and were skipped")))
        << ui().lastMessage().toStdString();
}

}  // namespace
