/*
 * Checks the state and helpers of the application object, then the two pieces that guard a
 * station's own data: protected text and the settings file. The AppFixture tests reach the object
 * through a() and mostly fill its public fields first, because its methods take their input from
 * those fields and leave results there. The later tests need no fixture and work on values or in a
 * temporary folder of their own. In the settings tests the file on disk carries the state: one
 * object saves it, or the test writes it by hand, and another reads it back.
 */
#include "app/app.h"
#include "app/protected_text.h"
#include "app/station_settings.h"
#include "support/app_fixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

using AppObjectTest = AppFixture;

TEST_F(AppObjectTest, NewObjectHasItsArrays)
{
    // One blank entry is not an empty list: the size is 1 and index 0 can be read.
    EXPECT_EQ(a().Teachers, QStringList{QString()});
    EXPECT_EQ(a().Grades, QStringList{QString()});
    // The sizes fix the highest index that exists from the start: 11 for the tracks, 10 for the
    // rates, 26 for the Ala arrays and row 4000 for Work.
    EXPECT_EQ(a().Tracks.size(), 12);
    EXPECT_EQ(a().TrackNo.size(), 12);
    EXPECT_EQ(a().RatesLunch.size(), 11);
    EXPECT_EQ(a().RatesMilk.size(), 11);
    EXPECT_EQ(a().AlaItem.size(), 27);
    EXPECT_EQ(a().AlaAmt.size(), 27);
    EXPECT_EQ(a().Work.rows(), 4001);
    EXPECT_FALSE(a().NoLunchDefault);
    EXPECT_FALSE(a().SendEncrypted);
}

TEST_F(AppObjectTest, ClearVariablesEmptiesTheMarkedBuffersOnly)
{
    // Every buffer is filled first, so that finding it empty afterwards proves the clearing and
    // not merely a fresh object.
    for (QString* p : {&a().ID, &a().Last, &a().First, &a().Teacher, &a().Track, &a().Status, &a().Balance, &a().Zip,
                       &a().Extra, &a().Marked, &a().Blocked, &a().Lunches, &a().Phone, &a().ST})
        *p = QStringLiteral("x");
    a().Grade = QStringLiteral("5");
    a().email = QStringLiteral("a@b.org");
    a().PIN = QStringLiteral("1234");
    a().Notes = QStringLiteral("note");
    a().Birthdate = QStringLiteral("2015-01-01");
    a().EnrollmentDate = QStringLiteral("2020-09-01");
    a().pict = QImage(4, 4, QImage::Format_RGB32);
    a().ClearVariables();
    for (QString* p : {&a().ID, &a().Last, &a().First, &a().Teacher, &a().Track, &a().Status, &a().Balance, &a().Zip,
                       &a().Extra, &a().Marked, &a().Blocked, &a().Lunches, &a().Phone, &a().ST})
        EXPECT_TRUE(p->isEmpty());
    // These fields and the picture outlive the call. Code that moves from one account to the next
    // must overwrite or empty them itself, or the earlier account's values stay.
    EXPECT_EQ(a().Grade, QStringLiteral("5"));
    EXPECT_EQ(a().email, QStringLiteral("a@b.org"));
    EXPECT_EQ(a().PIN, QStringLiteral("1234"));
    EXPECT_EQ(a().Notes, QStringLiteral("note"));
    EXPECT_EQ(a().Birthdate, QStringLiteral("2015-01-01"));
    EXPECT_EQ(a().EnrollmentDate, QStringLiteral("2020-09-01"));
    EXPECT_FALSE(a().pict.isNull());
}

TEST_F(AppObjectTest, WorkTableGrowsAndClearWorkEmptiesTheFirst3001Rows)
{
    // Fills exactly the rows the table starts with, 0 to 4000, so the growth tested next comes
    // from the single write at row 5000.
    for (int r = 0; r <= 4000; ++r)
        for (int c = 0; c < 7; ++c)
            a().Work(r, c) = QStringLiteral("v");
    // Writing through the call operator stretches the table to the index plus one, here 5001 rows,
    // while at() past the end gives an empty text.
    a().Work(5000, 3) = QStringLiteral("far");
    EXPECT_EQ(a().Work.rows(), 5001);
    EXPECT_EQ(a().Work.at(5000, 3), QStringLiteral("far"));
    EXPECT_EQ(a().Work.at(9999, 0), QString());
    EXPECT_EQ(a().Work.rows(), 5001);  // reading does not grow it
    a().ClearWork();
    EXPECT_EQ(a().Work.at(0, 0), QString());
    EXPECT_EQ(a().Work.at(3000, 6), QString());
    // Clearing stops after row 3000. Rows from 3001 on keep their old texts, so a job that used
    // more rows cannot count on a blank table afterwards.
    EXPECT_EQ(a().Work.at(3001, 0), QStringLiteral("v"));
    EXPECT_EQ(a().Work.at(4000, 6), QStringLiteral("v"));
}

TEST_F(AppObjectTest, PricingByKindAndStatus)
{
    // Each rate spells its own table and slot, so a wrong result shows at once which entry was
    // read: "S8" is slot 8 of the snack rates.
    for (int i = 0; i < 10; ++i) {
        a().RatesLunch[i] = QStringLiteral("L%1").arg(i);
        a().RatesBreak[i] = QStringLiteral("B%1").arg(i);
        a().RatesSnack[i] = QStringLiteral("S%1").arg(i);
        a().RatesMilk[i] = QStringLiteral("M%1").arg(i);
    }
    // "0.00" must come back as it stands, which tells a free meal from the "0" given when no price
    // is found.
    a().RatesLunch[0] = QStringLiteral("0.00");
    a().RatesLunch[5] = QString();
    struct Case {
        const char* kind;
        const char* status;
        const char* price;
    };
    // The status picks the slot and the kind picks the table, both without regard to case: R is 1,
    // R2 is 2, p2 is 4, AG is 8 and P0 is 9. Blanks are not trimmed, so " F" is an unknown status.
    // Unknown statuses, unknown kinds and empty entries all give "0"; "Milk" is unknown here
    // because milk has its own method.
    const Case cases[] = {
        {"Lunch", "F", "0.00"},     {"lunch", "p2", "L4"},     {"BreakFast", "R", "B1"}, {"Snack", "AG", "S8"},
        {"Lunch", "R2", "L2"},      {"Lunch", "P0", "L9"},     {"Lunch", "X", "0"},      {"Lunch", "", "0"},
        {"Lunch", " F", "0"},       {"Lunch", "F ", "0"},      {"Milk", "F", "0"},       {"", "A", "0"},
        {"Lunch", "P3", "0"},  // empty entry
    };
    for (const auto& c : cases) {
        a().Status = QString::fromUtf8(c.status);
        EXPECT_EQ(a().FigureMealPrice(QString::fromUtf8(c.kind)).toStdString(), c.price) << c.kind << "/" << c.status;
    }
    // The milk price takes no kind and follows the same slots: P0 reads entry 9 and cg, in small
    // letters, entry 7.
    a().Status = QStringLiteral("P0");
    EXPECT_EQ(a().FigureMilkPrice(), QStringLiteral("M9"));
    a().Status = QStringLiteral("cg");
    EXPECT_EQ(a().FigureMilkPrice(), QStringLiteral("M7"));
}

TEST_F(AppObjectTest, NilExceptionBeepsTwiceAndNamesLocationAndMethod)
{
    a().NilException(0, QString());
    EXPECT_EQ(ui().beeps, 2);
    // The message parts its lines with a carriage return, character 13, not a line feed. The size
    // is asserted before the lines are indexed, since a shorter message would otherwise read past
    // the list.
    const QStringList lines = ui().lastMessage().split(QChar(13));
    ASSERT_GE(lines.size(), 5);
    EXPECT_EQ(lines[0], QStringLiteral("There has been an NilException error."));
    EXPECT_EQ(lines[1], QStringLiteral("Location: 0"));
    EXPECT_EQ(lines[2], QStringLiteral("Method: "));
    EXPECT_EQ(lines[3], QString());
    EXPECT_TRUE(lines[4].contains(QStringLiteral("Norvex")));
}

TEST_F(AppObjectTest, ExternalsTreeIsCreatedWithoutTouchingWhatIsThere)
{
    const QDir docs(documentsFolder());
    // A file named "Lunch" stays a file; a file inside an existing folder stays.
    docs.mkpath(QStringLiteral("ZRExternals/Deposit"));
    // A plain file takes the name of a folder the tree wants. SetExternals has to leave it and
    // still make the other folders.
    QFile lunch(docs.filePath(QStringLiteral("ZRExternals/Lunch")));
    ASSERT_TRUE(lunch.open(QIODevice::WriteOnly));
    lunch.write("keep");
    lunch.close();
    QFile report(docs.filePath(QStringLiteral("ZRExternals/Deposit/old.txt")));
    ASSERT_TRUE(report.open(QIODevice::WriteOnly));
    report.write("old");
    report.close();

    a().SetExternals();
    // The location is a full path and ends in a slash, so names are appended to it directly;
    // ExtRptBackup stays relative.
    EXPECT_EQ(a().ExternalsLocation, docs.filePath(QStringLiteral("ZRExternals")) + QStringLiteral("/"));
    EXPECT_EQ(a().ExtRptBackup, QStringLiteral("ZRExternals/RptBackup/"));
    for (const char* sub : {"Breakfast", "Snack", "Deposit", "RptBackup", "LWBackup", "StuffBackup"})
        EXPECT_TRUE(QFileInfo(a().ExternalsLocation + QLatin1String(sub)).isDir()) << sub;
    EXPECT_TRUE(QFileInfo(a().ExternalsLocation + QStringLiteral("Lunch")).isFile());
    EXPECT_TRUE(QFileInfo::exists(a().ExternalsLocation + QStringLiteral("Deposit/old.txt")));

    // After the tree is gone, the next start makes it anew.
    QDir(a().ExternalsLocation).removeRecursively();
    // With the blocking file gone along with the tree, Lunch now becomes a folder.
    a().SetExternals();
    EXPECT_TRUE(QFileInfo(a().ExternalsLocation + QStringLiteral("Lunch")).isDir());
}

TEST(ProtectedText, RoundTripsAndReadsOlderClearText)
{
    const QByteArray key(32, '\x11');
    // Quotes and a line break are included because the secret must come back character for
    // character.
    const QString secret = QStringLiteral("p@ss'word \"1\"\nsecond line");
    const QString stored = ProtectedText::protect(secret, key);
    EXPECT_TRUE(ProtectedText::isProtected(stored));
    EXPECT_FALSE(stored.contains(QStringLiteral("p@ss")));
    // Equal secrets give different stored texts, so comparing stored texts cannot tell whether a
    // secret has changed.
    EXPECT_NE(ProtectedText::protect(secret, key), stored);  // a fresh nonce every time
    EXPECT_EQ(ProtectedText::reveal(stored, key), secret);
    EXPECT_EQ(ProtectedText::reveal(QStringLiteral("plain older value"), key), QStringLiteral("plain older value"));
    // A wrong key gives no value at all rather than garbled text, so callers must test the result
    // before using it.
    EXPECT_FALSE(ProtectedText::reveal(stored, QByteArray(32, '\x22')).has_value());
    QString tampered = stored;
    // Swaps one character near the end for A, or for B if it already is A. The text is thus sure
    // to differ while its length stays the same.
    tampered[tampered.size() - 3] = tampered[tampered.size() - 3] == QLatin1Char('A') ? QLatin1Char('B') : QLatin1Char('A');
    EXPECT_FALSE(ProtectedText::reveal(tampered, key).has_value());
    EXPECT_EQ(ProtectedText::protect(QString(), key), QString());
}

TEST(StationSettingsFile, OwnerOnlyAndRoundTrip)
{
    QTemporaryDir dir;
    QString error;
    StationSettings s = StationSettings::loadOrCreate(dir.path(), &error);
    EXPECT_TRUE(error.isEmpty());
    EXPECT_EQ(s.InstallationKey.size(), 32);
    const QString path = dir.filePath(QLatin1String(StationSettings::FileName));
    EXPECT_EQ(QFile::permissions(path) & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup |
                                          QFileDevice::WriteOther),
              QFileDevice::Permissions());
    // The file holds name=value lines, so an equals sign, a backslash and a line break inside a
    // value are the characters that could break reading it back.
    s.SchoolName = QStringLiteral("Lincoln = Elementary\\North");
    s.SchoolAddrs = QStringLiteral("12 Main St\nBuilding B");
    s.ActLike = 3;
    s.postgres = true;
    s.ServerPassword = QStringLiteral("secret");
    ASSERT_TRUE(s.save(path, &error));
    StationSettings back = StationSettings::loadOrCreate(dir.path(), &error);
    EXPECT_EQ(back.SchoolName, s.SchoolName);
    EXPECT_EQ(back.SchoolAddrs, s.SchoolAddrs);
    EXPECT_EQ(back.ActLike, 3);
    EXPECT_TRUE(back.postgres);
    EXPECT_EQ(back.ServerPassword, QStringLiteral("secret"));
    // The second load must find the key in the file. A newly made one would leave texts protected
    // with the first key unreadable.
    EXPECT_EQ(back.InstallationKey, s.InstallationKey);
}

TEST(StationSettingsFile, AnExistingFileIsMadeOwnerOnlyAtStartUp)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QLatin1String(StationSettings::FileName));
    StationSettings s;
    s.InstallationKey = QByteArray(32, '\x44');
    ASSERT_TRUE(s.save(path));
    // Opens the file to group and others on purpose; loading must take that away again without
    // changing the key.
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                                                QFileDevice::ReadOther));
    QString error;
    const StationSettings back = StationSettings::loadOrCreate(dir.path(), &error);
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    EXPECT_EQ(back.InstallationKey, s.InstallationKey);
    EXPECT_EQ(QFile::permissions(path) & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions());
}

TEST(StationSettingsFile, AFileThatCannotBeWrittenKeepsNoKeyAndSaysSo)
{
    QTemporaryDir dir;
    // This folder is never created, so there is nothing to read and nowhere to write. Only the
    // failed write may be reported, since a missing file is the normal first start.
    const QString folder = dir.filePath(QStringLiteral("gone"));
    QString error;
    const StationSettings s = StationSettings::loadOrCreate(folder, &error);
    EXPECT_TRUE(s.InstallationKey.isEmpty()) << "a key that is not in the file would protect secrets that are then lost";
    EXPECT_TRUE(error.contains(QStringLiteral("could not be written"))) << error.toStdString();
    EXPECT_TRUE(error.contains(QStringLiteral("cannot be saved on this station")));
    EXPECT_FALSE(error.contains(QStringLiteral("could not be read")));
}

TEST(StationSettingsFile, AStationNumberOutsideZeroToSixIsRefused)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QLatin1String(StationSettings::FileName));
    // Whole numbers 0 to 6 pass, with blanks around them allowed; an empty value is refused like a
    // wrong one.
    const struct {
        const char* text;
        bool valid;
        qint64 station;
    } cases[] = {{"abc", false, 0}, {"-7", false, 0}, {"7", false, 0}, {"1.5", false, 0}, {"", false, 0},
                 {"0", true, 0},    {" 6 ", true, 6},  {"3", true, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QByteArray("ActLike=") + c.text + "\n");
        f.close();
        StationSettings s;
        // A refused number does not make the load fail. ActLike is then 0, the same as for a valid
        // "0", so only invalidActLike tells the two apart.
        ASSERT_TRUE(s.load(path));
        EXPECT_EQ(s.invalidActLike.has_value(), !c.valid);
        EXPECT_EQ(s.ActLike, c.station);
    }
}

}  // namespace
