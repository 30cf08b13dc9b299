/*
 * Checks how one account travels between the Students table and the App object's fields, and how
 * its photo is kept in Pictures. GetSingleRecord fills the fields, which act as a single shared
 * buffer; AddRecord and SaveOpenRecordAsLoaded write them back. Because the next caller sees
 * whatever is left there, many checks are about what a failed load clears and what a write leaves
 * in place. The photo tests work on the JPEG bytes and make sure that a failed store, even inside
 * a larger transaction, loses nothing.
 */
#include "store_fixture.h"

#include <QDir>
#include <QFile>

namespace {

// The helpers follow the order a window uses: read the stored texts, edit the buffer, then save
// with those texts as the loaded state.
class AccountRecord : public StoreFixture {
protected:
    // The account's stored texts of the buffer's columns, as a window reads them before a save.
    QStringList stored(qint64 id)
    {
        // An account that cannot be read gives an empty list.
        return rdb()
            .RecordStored({QStringLiteral("Students"), QStringLiteral("ID = ?"), {id}, {}, {}}, VRN::openRecordColumns())
            .value_or(QStringList());
    }
    VRN::FormSaved::Result save(const QString& id, const QStringList& loaded)
    {
        // Overwrite is used so that a difference between the loaded and the stored texts does not
        // hold up these tests, which are about what is written.
        return rdb().SaveOpenRecordAsLoaded(id, loaded, VRN::OnChangedElsewhere::Overwrite).result;
    }
};

TEST_F(AccountRecord, LoadCopiesEveryColumnAsStoredText)
{
    addStudent(12, QStringLiteral("O'Brien"), QStringLiteral("Ann"),
               {{"Address", "1 Main St"}, {"Ala_Carte", 3.25}, {"Balance", 12.5}, {"Block_Activity", "BL"},
                {"Breakfasts", 4}, {"City", "Town"}, {"Deposit_Total", 40}, {"Extra", "16:1:2:0"},
                {"Last_Deposit", 20}, {"Last_Deposit_Date", "2026-12-01"}, {"Last_Transaction_Date", "2026-12-15"},
                {"Lunches", 30}, {"Marked", "X"}, {"Milks", 2}, {"Note", "allergic"}, {"Phone", "555-1234"},
                {"Snacks", 1}, {"State", "OR"}, {"Status", "F"}, {"Teacher", "Smith"}, {"Track", 2},
                {"Zip", "97000"}, {"FamilyID", 7}, {"Email", "a@b.org"}, {"Pin", "0123"}, {"Grade", "3"},
                {"EnrollmentDate", "2026-09-01"}, {"BirthDate", "2018-04-02"}});
    // A leftover family number; the load has to replace it with the account's own 7.
    a().FamID = QStringLiteral("99");

    // The leading zeros are dropped for the look-up, and the ID field then holds 12, not the text
    // that was asked for.
    EXPECT_TRUE(rdb().GetSingleRecord(QStringLiteral("0012")));

    // Pairs each field with its expected text through member pointers. Several fields are named
    // differently from their columns, such as Blocked for Block_Activity, Notes for Note, ST for
    // State and FamID for FamilyID, and a mix-up there would show here.
    const std::pair<QString App::*, const char*> expected[] = {
        {&App::ID, "12"},         {&App::Last, "O'Brien"},   {&App::First, "Ann"},
        {&App::Address, "1 Main St"}, {&App::Ala_Carte, "3.25"}, {&App::Balance, "12.5"},
        {&App::Blocked, "BL"},    {&App::Breakfasts, "4"},    {&App::City, "Town"},
        {&App::Deposit_Total, "40"}, {&App::Extra, "16:1:2:0"}, {&App::Last_Deposit, "20"},
        {&App::Last_Deposit_Date, "2026-12-01"}, {&App::Last_Transaction_Date, "2026-12-15"},
        {&App::Lunches, "30"},    {&App::Marked, "X"},        {&App::Milks, "2"},
        {&App::Notes, "allergic"}, {&App::Phone, "555-1234"}, {&App::Snacks, "1"},
        {&App::ST, "OR"},         {&App::Status, "F"},        {&App::Teacher, "Smith"},
        {&App::Track, "2"},       {&App::Zip, "97000"},       {&App::FamID, "7"},
        {&App::email, "a@b.org"}, {&App::PIN, "0123"},        {&App::Grade, "3"},
        {&App::EnrollmentDate, "2026-09-01"}, {&App::Birthdate, "2018-04-02"},
    };
    for (const auto& [property, text] : expected)
        EXPECT_EQ((a().*property).toStdString(), text);
    // Having no photo is not an error: the picture is empty, but there is no beep and no message.
    EXPECT_TRUE(a().pict.isNull());
    EXPECT_EQ(ui().beeps, 0);
    EXPECT_TRUE(ui().messages.isEmpty());
}

TEST_F(AccountRecord, NullColumnsLoadAsEmptyTextReplacingTheBuffer)
{
    addStudent(5, QStringLiteral("Lee"), QStringLiteral("Bo"));
    // Old values are set first. If NULL columns were skipped instead of loaded as empty text, this
    // account would take on another one's family and note.
    a().FamID = QStringLiteral("3");
    a().Notes = QStringLiteral("old note");
    EXPECT_TRUE(rdb().GetSingleRecord(QStringLiteral("5")));
    EXPECT_EQ(a().FamID, QString());
    EXPECT_EQ(a().Notes, QString());
    EXPECT_EQ(a().Balance, QString());
}

TEST_F(AccountRecord, MissesEmptyTheWholeBuffer)
{
    addStudent(7, QStringLiteral("Kim"), QStringLiteral("Jo"), {{"FamilyID", 40}, {"Pin", "4321"}, {"Balance", 17.25}});
    ASSERT_TRUE(rdb().AddImage(QStringLiteral("7"), jpeg()));
    // Besides unknown and empty IDs the table has texts that begin with the valid 7, such as 7.0
    // and 7a. A lenient conversion would load account 7 for them.
    const char* misses[] = {"999", "", "abc", "-1", "0", "7.0", "7a", " "};
    for (const char* id : misses) {
        // The account is loaded again before each miss, so the buffer is full each time and the
        // emptiness checked below is the work of that miss.
        ASSERT_TRUE(rdb().GetSingleRecord(QStringLiteral("7")));
        ASSERT_FALSE(a().pict.isNull());
        ui().beeps = 0;
        EXPECT_FALSE(rdb().GetSingleRecord(QString::fromUtf8(id))) << id;
        // A miss is signalled by two beeps and no message box.
        EXPECT_EQ(ui().beeps, 2) << id;
        // Nothing of the account loaded before is left for a caller to use.
        for (const QString& left : {a().ID, a().Last, a().First, a().FamID, a().PIN, a().Balance})
            EXPECT_TRUE(left.isEmpty()) << id << ": " << left.toStdString();
        EXPECT_TRUE(a().pict.isNull()) << id;
    }
    EXPECT_TRUE(ui().messages.isEmpty());
}

TEST_F(AccountRecord, FieldLoaderLeavesThePhotoOut)
{
    addStudent(7, QStringLiteral("Kim"), QStringLiteral("Jo"));
    addStudent(8, QStringLiteral("Lee"), QStringLiteral("Al"));
    ASSERT_TRUE(rdb().AddImage(QStringLiteral("7"), jpeg()));
    ASSERT_TRUE(rdb().AddImage(QStringLiteral("8"), jpeg()));
    ASSERT_TRUE(rdb().GetSingleRecord(QStringLiteral("7")));
    ASSERT_FALSE(a().pict.isNull());
    // Account 8 has a photo as well, so the empty picture shows that this loader skips it and also
    // drops account 7's.
    ASSERT_TRUE(rdb().GetSingleRecordNoPicture(QStringLiteral("8")));
    EXPECT_EQ(a().Last, QStringLiteral("Lee"));
    EXPECT_TRUE(a().pict.isNull());  // never the photo of the account loaded before
    EXPECT_FALSE(rdb().GetSingleRecordNoPicture(QStringLiteral("9")));
    EXPECT_TRUE(a().ID.isEmpty());
    EXPECT_TRUE(a().Last.isEmpty());
    // Both beeps come from the one miss, account 9; the loads that succeeded are silent.
    EXPECT_EQ(ui().beeps, 2);
}

TEST_F(AccountRecord, LoadWithoutDataFileReportsAndEnds)
{
    rdb().CloseNewData();
    EXPECT_FALSE(rdb().GetSingleRecord(QStringLiteral("44")));
    // Unlike an unknown ID, closed data brings a message that names the record, and it ends the
    // program.
    ASSERT_EQ(ui().messages.size(), 1);
    EXPECT_TRUE(ui().lastMessage().startsWith(
        QStringLiteral("Error happened in GetSingleRecord.  Trying to access record number 44. Please report")));
    EXPECT_TRUE(a().ending());
}

// The two writers prepare the buffer's texts differently; a table of the differences.
TEST_F(AccountRecord, AddAndSavePrepareTextsTheirOwnWay)
{
    // held is the text in the buffer, added is what AddRecord stores for it and saved is what a
    // save stores for the same text.
    struct Case {
        QString App::*property;
        const char* column;
        const char* held;
        const char* added;
        const char* saved;
    };
    // Adding cuts long texts, the first name to 19 characters and the address to 34, but keeps
    // quotes in most fields. Saving keeps the full length but drops apostrophes or double quotes
    // from several fields and turns the status p1 into P1. Birthdate loses its apostrophe both
    // ways, and Phone and Extra pass unchanged.
    const Case cases[] = {
        {&App::First, "First", "Maximiliana-Josephine Xy", "Maximiliana-Josephi", "Maximiliana-Josephine Xy"},
        {&App::Last, "Last", "O'Brien", "O'Brien", "OBrien"},
        {&App::Address, "Address", "1234 Long Meadow Lane, Apartment 56B", "1234 Long Meadow Lane, Apartment 5",
         "1234 Long Meadow Lane, Apartment 56B"},
        {&App::City, "City", "Coeur d'Alene", "Coeur d'Alene", "Coeur dAlene"},
        {&App::Notes, "Note", "says \"hi\"", "says \"hi\"", "says hi"},
        {&App::Status, "Status", "p1", "p1", "P1"},
        {&App::Teacher, "Teacher", "Mrs. O'Neil", "Mrs. O'Neil", "Mrs. ONeil"},
        {&App::PIN, "Pin", "'0042", "'0042", "0042"},
        {&App::Birthdate, "BirthDate", "2019-'01-02", "2019-01-02", "2019-01-02"},
        {&App::Phone, "Phone", "555 'x' 1", "555 'x' 1", "555 'x' 1"},
        {&App::Extra, "Extra", "16:1::", "16:1::", "16:1::"},
    };
    // Clears what earlier loads may have left, so that the new account gets only the texts set
    // here.
    a().ClearVariables();
    a().ID = QStringLiteral("301");
    for (const Case& c : cases)
        a().*(c.property) = QString::fromUtf8(c.held);
    // Any picture will do: it is there to show that AddRecord empties it, while the save further
    // down leaves the photo in place.
    a().pict = QImage(2, 2, QImage::Format_RGB32);
    ASSERT_TRUE(rdb().AddRecord());
    EXPECT_TRUE(a().pict.isNull());
    for (const Case& c : cases)
        EXPECT_EQ(students(301, QLatin1String(c.column)).toStdString(), c.added) << c.column;

    // These are the texts as AddRecord prepared them. The save starts from them, while the buffer
    // is set back to the held texts so that both writers are given the same input.
    const QStringList added = stored(301);
    for (const Case& c : cases)
        a().*(c.property) = QString::fromUtf8(c.held);
    const QImage photo(3, 3, QImage::Format_RGB32);
    a().pict = photo;
    ASSERT_EQ(save(QStringLiteral("301"), added), VRN::FormSaved::Saved);
    EXPECT_EQ(a().pict.size(), photo.size());
    for (const Case& c : cases) {
        EXPECT_EQ(students(301, QLatin1String(c.column)).toStdString(), c.saved) << c.column;
        // The buffer keeps its own text.
        EXPECT_EQ((a().*(c.property)).toStdString(), c.held) << c.column;
    }
}

TEST_F(AccountRecord, AddRefusesAnIdInUseAndReportsOnce)
{
    addStudent(15, QStringLiteral("First"), QStringLiteral("Owner"));
    a().ClearVariables();
    a().ID = QStringLiteral("15");
    a().Last = QStringLiteral("Second");
    EXPECT_FALSE(rdb().AddRecord());
    // One refused insert gives one message, not a second from a caller further up.
    ASSERT_EQ(ui().messages.size(), 1);
    EXPECT_TRUE(ui().lastMessage().startsWith(QStringLiteral("there is an error in :addRecordRdb")));
    EXPECT_EQ(students(15, QStringLiteral("Last")), QStringLiteral("First"));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Students WHERE ID = 15")), 1);
}

// The last part shows the other side of the rule: 0077 is a valid number and is stored as 77.
TEST_F(AccountRecord, AddRefusesIdsThatAreNoAccountNumber)
{
    for (const char* id : {"", "0", "-1", "abc", "4.5"}) {
        a().ID = QString::fromUtf8(id);
        EXPECT_FALSE(rdb().AddRecord()) << id;
    }
    // Counting the whole table also catches an account stored under an ID that nobody expected.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Students")), 1);  // the lock row alone
    a().ID = QStringLiteral("0077");
    EXPECT_TRUE(rdb().AddRecord());
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Students WHERE ID = 77")), 1);
}

TEST_F(AccountRecord, SaveWritesTheRowOfTheGivenIdOnly)
{
    addStudent(12, QStringLiteral("Twelve"), QStringLiteral("A"));
    addStudent(15, QStringLiteral("Fifteen"), QStringLiteral("B"));
    ASSERT_TRUE(rdb().GetSingleRecord(QStringLiteral("12")));
    const QStringList loaded = stored(12);
    // The buffer's ID now disagrees with the ID given to the save. The given one decides, or
    // account 15 would be overwritten with account 12's data.
    a().ID = QStringLiteral("15");
    a().Last = QStringLiteral("Changed");
    EXPECT_EQ(save(QStringLiteral("12"), loaded), VRN::FormSaved::Saved);
    EXPECT_EQ(students(12, QStringLiteral("Last")), QStringLiteral("Changed"));
    EXPECT_EQ(students(15, QStringLiteral("Last")), QStringLiteral("Fifteen"));

    // No account, and never the lock row; only columns the account has.
    EXPECT_EQ(save(QStringLiteral("404"), loaded), VRN::FormSaved::Missing);
    // The lock row exists, so it is not Missing; the save is refused as Failed.
    EXPECT_EQ(save(QStringLiteral("-1"), loaded), VRN::FormSaved::Failed);
    // One text for one column, so the lists match in length and the unknown column name is what
    // makes the save fail.
    EXPECT_EQ(rdb().SaveOpenRecordAsLoaded(QStringLiteral("12"), {QString()}, VRN::OnChangedElsewhere::Overwrite,
                                           {QStringLiteral("NoColumn")})
                  .result,
              VRN::FormSaved::Failed);
    // The lock row still has no last name and track 0, as it had before the refused save.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Students WHERE ID = -1 AND Last IS NULL AND Track = 0")), 1);
    EXPECT_TRUE(ui().messages.isEmpty());
}

TEST_F(AccountRecord, SaveRefusedByTheFileIsReportedAndChangesNothing)
{
    addStudent(12, QStringLiteral("Twelve"), QStringLiteral("A"));
    ASSERT_TRUE(rdb().GetSingleRecord(QStringLiteral("12")));
    const QStringList loaded = stored(12);
    failOn(QStringLiteral("UPDATE"), QStringLiteral("Students"));
    a().Last = QStringLiteral("Changed");
    EXPECT_EQ(save(QStringLiteral("12"), loaded), VRN::FormSaved::Failed);
    EXPECT_TRUE(ui().shown(QStringLiteral("there is an error in :SaveOpenRecord")));
    // A write the database refuses is reported, but the program goes on, unlike when the data is
    // closed.
    EXPECT_FALSE(a().ending());
    EXPECT_EQ(students(12, QStringLiteral("Last")), QStringLiteral("Twelve"));
}

class AccountPhotos : public StoreFixture {};

TEST_F(AccountPhotos, RoundTripByteForByteAndOneRowPerAccount)
{
    addStudent(57, QStringLiteral("Ray"), QStringLiteral("Al"));
    // The two photos differ in size and colour, so both their bytes and the size of the loaded
    // picture tell which one is stored.
    const QByteArray first = jpeg(75, 85, Qt::red);
    const QByteArray second = jpeg(40, 50, Qt::blue);
    ASSERT_TRUE(rdb().AddImage(QStringLiteral("57"), first));
    EXPECT_EQ(rdb().GetImageData(QStringLiteral("57")), first);
    // A picture is put in the buffer to show that storing a photo empties it. The ID 057 must
    // replace the photo of 57 and not add a second row.
    a().pict = QImage(1, 1, QImage::Format_RGB32);
    ASSERT_TRUE(rdb().AddImage(QStringLiteral("057"), second));
    EXPECT_TRUE(a().pict.isNull());
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Pictures WHERE PictureID = 57")), 1);
    EXPECT_EQ(rdb().GetImageData(QStringLiteral("57")), second);

    ASSERT_TRUE(rdb().GetSingleRecord(QStringLiteral("57")));
    // Loading the account brings in the second photo, recognised by its 40 by 50 size.
    EXPECT_EQ(a().pict.size(), QSize(40, 50));

    // Empty bytes remove the photo.
    EXPECT_TRUE(rdb().AddImage(QStringLiteral("57"), QByteArray()));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Pictures WHERE PictureID = 57")), 0);
    EXPECT_TRUE(rdb().GetImage(QStringLiteral("57")).isNull());
    EXPECT_TRUE(rdb().GetImage(QString()).isNull());
}

TEST_F(AccountPhotos, PicturesEncodeToJpegInMemory)
{
    QImage card(75, 85, QImage::Format_RGB32);
    card.fill(QColor(20, 120, 200));
    const QByteArray bytes = VRN::EncodeJpeg(card);
    ASSERT_TRUE(bytes.startsWith("\xFF\xD8"));  // a JPEG stream
    // No account 3 was added in this test: a photo can be stored without a row in Students.
    ASSERT_TRUE(rdb().AddImage(QStringLiteral("3"), bytes));
    const QImage back = rdb().GetImage(QStringLiteral("3"));
    ASSERT_EQ(back.size(), QSize(75, 85));
    const QColor centre = back.pixelColor(37, 42);
    // JPEG loses detail, so the colour in the middle of the card may be off by up to 8 per
    // channel.
    EXPECT_NEAR(centre.blue(), 200, 8);
    EXPECT_NEAR(centre.red(), 20, 8);
    // An empty picture encodes to empty bytes, and AddImage takes empty bytes as a request to
    // remove the photo.
    EXPECT_TRUE(VRN::EncodeJpeg(QImage()).isEmpty());
}

TEST_F(AccountPhotos, BytesThatAreNoPictureGiveNoPicture)
{
    exec(QStringLiteral("INSERT INTO Pictures (PictureID, Image) VALUES (9, ?)"), {QByteArray("not a jpeg")});
    // Unreadable bytes give an empty picture without failing, while GetImageData still returns
    // them exactly as stored.
    EXPECT_TRUE(rdb().GetImage(QStringLiteral("9")).isNull());
    EXPECT_EQ(rdb().GetImageData(QStringLiteral("9")), QByteArray("not a jpeg"));
}

TEST_F(AccountPhotos, AFailedStoreKeepsTheEarlierPhoto)
{
    const QByteArray first = jpeg();
    ASSERT_TRUE(rdb().AddImage(QStringLiteral("57"), first));
    // The insert of the new photo is what fails, so anything done to the old one before it must be
    // undone.
    failOn(QStringLiteral("INSERT"), QStringLiteral("Pictures"));
    EXPECT_FALSE(rdb().AddImage(QStringLiteral("57"), jpeg(10, 10, Qt::green)));
    EXPECT_TRUE(ui().shown(QStringLiteral("there is an error in :addPicturesRdb")));
    EXPECT_EQ(rdb().GetImageData(QStringLiteral("57")), first);
    EXPECT_FALSE(a().RDB->RBData->inTransaction());
}

TEST_F(AccountPhotos, AddInsideAnOpenPostingUndoesOnlyItsOwnSteps)
{
    const QByteArray first = jpeg();
    ASSERT_TRUE(rdb().AddImage(QStringLiteral("57"), first));
    failOn(QStringLiteral("INSERT"), QStringLiteral("Pictures"));
    ASSERT_TRUE(a().RDB->RBData->begin());
    // Stands for work of a caller that has already begun its own transaction.
    exec(QStringLiteral("INSERT INTO History (HistoryID, Trans) VALUES (57, 'outer')"));
    EXPECT_FALSE(rdb().AddImage(QStringLiteral("57"), jpeg(10, 10)));
    // The failed store must not roll back or end a transaction it did not begin; if it did, the
    // caller's History row would be lost or the commit below would have nothing to commit.
    EXPECT_TRUE(a().RDB->RBData->inTransaction());
    ASSERT_TRUE(a().RDB->RBData->commit());
    EXPECT_EQ(rdb().GetImageData(QStringLiteral("57")), first);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM History WHERE Trans = 'outer'")), 1);
}

TEST_F(AccountPhotos, ImportStoresFilesNamedByIdAndLogsTheRest)
{
    // The import goes by account and looks for a file named by the ID: 8 has a good one, 10 a
    // broken one, 7 one under the wrong name and 9 none.
    for (qint64 id : {7, 8, 9, 10})
        addStudent(id, QStringLiteral("S"), QString::number(id));
    const QByteArray eight = jpeg(10, 10);
    const QByteArray earlierTen = jpeg(20, 20);
    ASSERT_TRUE(rdb().AddImage(QStringLiteral("10"), earlierTen));
    const QDir folder(documentsFolder());
    // The file closes when the lambda returns, so its bytes are on disk before the import reads
    // them. A failed ASSERT_TRUE in here leaves only the lambda, not the test.
    auto write = [&](const QString& name, const QByteArray& bytes) {
        QFile f(folder.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    write(QStringLiteral("8.jpg"), eight);
    write(QStringLiteral("007.jpg"), jpeg());            // a leading zero names no account
    write(QStringLiteral("10.jpg"), QByteArray("text")); // no picture: the earlier photo stays
    write(QStringLiteral("-1.jpg"), jpeg());             // the lock row is never looked at

    QStringList log;
    const int stored = rdb().ImportPictures(documentsFolder() + QLatin1Char('/'),
                                            [&](const QString& line) { log.prepend(line); });
    // Only account 8's file counts as stored.
    EXPECT_EQ(stored, 1);
    EXPECT_EQ(rdb().GetImageData(QStringLiteral("8")), eight);
    EXPECT_EQ(rdb().GetImageData(QStringLiteral("10")), earlierTen);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Pictures WHERE PictureID <= 0")), 0);
    QStringList sorted = log;
    // The order of the log lines is not part of the check, so they are sorted first. As text,
    // Record: 10 comes before Record: 7.
    sorted.sort();
    EXPECT_EQ(sorted, (QStringList{QStringLiteral("Record: 10 no picture!"), QStringLiteral("Record: 7 no picture!"),
                                   QStringLiteral("Record: 9 no picture!")}));
}

}  // namespace
