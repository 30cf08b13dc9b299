// Copies of data-file contents in outside files: account photos, the payment service's send file
// and the search export.
#include "store/vrn.h"

#include "app/app.h"
#include "platform/tab_text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QSaveFile>

// Copies stored data out to files in three independent exports that share the open data connection
// and the application's paths and messages. Each stops at once when no data file is open, runs one
// main select, then walks its rows into output: one picture file per row, or one line per row.
// Photos and the send file go through QSaveFile, which puts a file under its final name only at
// commit, while the search export appends straight to its file. No export changes stored data.
int VRN::ExportPhotos(const QString& folder, int* skipped)
{
    App& a = app();
    // Set before the first early return, so a caller reading it after -1 finds 0.
    if (skipped)
        *skipped = 0;
    if (!isOpen())
        return -1;
    // A photo kept apart from a deleted child stands under no number, and names no file.
    auto rows = RBData->select(QStringLiteral("SELECT Image, PictureID FROM Pictures WHERE PictureID IS NOT NULL"));
    if (!rows) {
        CheckError(QStringLiteral("ExportPhotos"), 1);
        return -1;
    }
    // An empty result also gives -1, so a return of 0 means rows were found but none could be
    // written.
    if (rows->rowCount() == 0) {
        a.ui().message(QStringLiteral("There are no pictures to export."));
        return -1;
    }
    const QDir target(folder);
    int written = 0;
    int bad = 0;
    QStringList failed;
    for (rows->moveFirst(); !rows->eof(); rows->moveNext()) {
        const QString id = rows->text(1);
        // Only a plain account number names a file: nothing read from the data file picks a path.
        const auto number = id.toLongLong();
        // Turning the number back into text must give the stored text: "007" reads as 7, and "7"
        // differs from "007", so that row counts as bad. Text that is no number reads as 0 and
        // fails the first test.
        if (number <= 0 || QString::number(number) != id.trimmed()) {
            ++bad;
            continue;
        }
        const QImage picture = QImage::fromData(rows->value(0).toByteArray());
        if (picture.isNull()) {
            ++bad;
            continue;
        }
        const QByteArray jpeg = EncodeJpeg(picture, -1);
        QSaveFile file(target.filePath(QString::number(number) + QStringLiteral(".jpg")));
        // The tests run left to right, so a failed open or short write never reaches commit. The
        // uncommitted QSaveFile is then discarded at the end of this pass, leaving an earlier
        // photo of that name untouched.
        if (jpeg.isEmpty() || !file.open(QIODevice::WriteOnly) || file.write(jpeg) != jpeg.size() || !file.commit()) {
            failed << QString::number(number);
            continue;
        }
        ++written;
    }
    // Write failures are not part of this count. With 10 rows, 2 unreadable and 1 not writable,
    // the method returns 7, gives 2 here and names the third kind only in the message.
    if (skipped)
        *skipped = bad;
    // The run always ends with its count, so the office knows whether the folder holds every photo.
    QString text = QString::number(written) + QStringLiteral(" photos were exported.");
    if (bad > 0)
        text += QLatin1Char('\r') + QString::number(bad) +
                QStringLiteral(" stored photos could not be read as pictures and were skipped.");
    if (!failed.isEmpty())
        text += QLatin1Char('\r') + QString::number(failed.size()) +
                QStringLiteral(" photos could not be written into the folder: ") + failed.join(QStringLiteral(", "));
    a.ui().message(text);
    return written;
}

void VRN::ExportPaySchools()
{
    App& a = app();
    if (!isOpen())
        return;
    const QString prefix = a.PSExportLocation;
    // The location is joined to the name as it stands, so it must end with its own separator:
    // "out/" gives "out/send.txt".
    const QString path = prefix.isEmpty() ? a.paths().programFile(QStringLiteral("send.txt"))
                                          : prefix + QStringLiteral("send.txt");
    if (!QFileInfo(QFileInfo(path).absolutePath()).isDir()) {
        a.ui().message(QStringLiteral("I'm trying to save a send file but the chosen folder doesn't exist.  Please make "
                                      "sure your backup is set up properly and try again.") +
                       QStringLiteral("\r\r") +
                       QStringLiteral("No new information has been saved at this time up at this time."));
        return;
    }
    auto rows = RBData->select(QStringLiteral("SELECT ID, First, Last, Teacher, Track, Status, Balance, Lunches, "
                                              "Breakfasts, FamilyID, Pin FROM Students WHERE ID > 0"));
    if (!rows)
        return;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        a.ui().message(QStringLiteral("there are no matches"));
        return;
    }
    // Closes one quoted field and opens the next; with the outer quotes added at the write, 12 and
    // 3401 become "12","3401".
    const QString sep = QStringLiteral("\",\"");
    for (rows->moveFirst(); !rows->eof(); rows->moveNext()) {
        const QString familyID = rows->text(QStringLiteral("FamilyID"));
        QString familyBalance;
        // The family amount stays empty when the student has no positive family number or the
        // lookup finds no row.
        if (NumericValue(familyID) > 0) {
            auto family = RBData->select(QStringLiteral("SELECT Family_Amt FROM Families WHERE FamilyID = ?"),
                                         {static_cast<qint64>(NumericValue(familyID))});
            if (family && family->rowCount() > 0)
                familyBalance = family->text(0);
        }
        familyBalance = App::SDollars(familyBalance);
        // The track is an index into Tracks: with 4 tracks, 0 to 3 pass. The test is made before
        // the cast, which drops any fraction.
        const double trackNumber = NumericValue(rows->text(QStringLiteral("Track")));
        if (trackNumber < 0 || trackNumber >= a.Tracks.size()) {
            file.commit();
            a.ui().message(QStringLiteral("there are no matches"));
            return;
        }
        // Fields are known by position, so the empty strings hold places and must stay: 16 fields
        // in each line.
        const QStringList fields = {rows->text(QStringLiteral("ID")),
                                    rows->text(QStringLiteral("Pin")),
                                    rows->text(QStringLiteral("First")),
                                    QString(),
                                    rows->text(QStringLiteral("Last")),
                                    QString(),
                                    rows->text(QStringLiteral("Teacher")),
                                    QString(),
                                    QString(),
                                    a.Tracks.at(static_cast<int>(trackNumber)),
                                    QStringLiteral("A"),
                                    App::SDollars(rows->text(QStringLiteral("Balance"))),
                                    familyBalance,
                                    rows->text(QStringLiteral("Lunches")),
                                    rows->text(QStringLiteral("Breakfasts")),
                                    familyID};
        file.write((QLatin1Char('"') + fields.join(sep) + QLatin1Char('"')).toUtf8() + "\r\n");
    }
    // The results of the single writes are not looked at, because QSaveFile remembers a write
    // error and commit then returns false.
    if (!file.commit()) {
        a.ui().message(QStringLiteral("there are no matches"));
        return;
    }
    a.ui().beep();
    a.ui().beep();
    a.ui().message(QStringLiteral("PaySchools SEND File Created!"));
}

void VRN::ExportSearchCriteria(const QString& statement)
{
    App& a = app();
    if (!isOpen())
        return;
    QFile file(a.paths().programFile(QStringLiteral("ExportData.txt")));
    // Append creates the file when it is missing and otherwise keeps what earlier exports wrote,
    // so repeated runs add up.
    if (!file.open(QIODevice::Append)) {
        a.ui().message(QStringLiteral("there are no matches"));
        return;
    }
    auto rows = RBData->select(statement);
    if (!rows)
        return;
    // The caller's statement must yield at least 29 columns, as the loop below reads 0 to 28 by
    // position; further columns are ignored. A result without rows passes, adds nothing and still
    // ends with the beeps.
    if (rows->rowCount() > 0 && rows->columnCount() < 29) {
        a.ui().message(QStringLiteral("there are no matches"));
        return;
    }
    for (rows->moveFirst(); !rows->eof(); rows->moveNext()) {
        QStringList values;
        for (int c = 0; c < 29; ++c)
            values << rows->text(c);
        file.write(TabText::line(values).toUtf8());
    }
    file.close();
    a.ui().beep();
    a.ui().beep();
}
