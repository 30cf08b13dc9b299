// The merge of letter templates, the two bodies of a letter e-mail, the recipients taken from the
// list wizard's rows and the bulk window's bodies, ports and batches.
#include "app/app.h"
#include "email/bulk_mail.h"
#include "email/email_recipients.h"
#include "email/letter_merge.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using LetterMerge::Kind;

namespace {

// Runs without a mail server: functions are called directly and their results compared, mostly
// from tables of input and expected output. The merge tests fill fields of the shared App object,
// and LetterMerge::replaceFields reads them from there, so a field has to be set before the call.
// Its result has two forms, text() with raw values and htmlText() with escaped ones; the second
// goes on to MakeHTML, the first to StripSpecial. Rows built by wizardRow feed EmailRecipients,
// whose bulk rows have the column order that BulkMail::accountBody reads.
class LetterMergeTest : public ::testing::Test {
protected:
    // Must stay above a: members are initialised in declaration order, and app() is to be called
    // only once the scope exists.
    AppScope scope;
    App& a = app();

    QString merge(const QString& letter, Kind kind = Kind::Students)
    {
        return LetterMerge::replaceFields(letter, kind, a).text();
    }
};

TEST_F(LetterMergeTest, StudentFieldsMergeInOrderIgnoringCaseAsPlainText)
{
    a.First = "Ann";
    a.Last = "Zed";
    a.email = "ann@home.test";
    a.Phone = "555-0101";
    a.Balance = "12.5";
    a.Deposit_Total = "-3";
    a.Ala_Carte = "1.5";
    a.Lunches = "007";
    a.FamID = "41";
    a.ID = "5";
    a.ApplicationMethod = "11-Income";
    // Balance and Deposit_Total are reformatted to two decimals, while Ala_Carte and Lunches come
    // out as stored, so 1.5 and 007 stay. A known marker whose field is empty, here Teacher,
    // vanishes; a marker outside the student vocabulary is left standing.
    struct Case {
        const char* letter;
        const char* merged;
    } cases[] = {
        {"No markers at all.", "No markers at all."},
        {"<First> <first> <FIRST> and <First>", "Ann Ann Ann and Ann"},
        {"<Email> / <EMAIL>", "ann@home.test / ann@home.test"},
        {"<Balance>|<Deposit_Total>|<Ala_Carte>|<Lunches>", "12.50|-3.00|1.5|007"},
        {"<ID> of <FamilyID>", "5 of 41"},
        {"<Students> <FamilyPIN> <Nonsense>", "<Students> <FamilyPIN> <Nonsense>"},
        {"[<Teacher>]", "[]"},
        {"<ApplicationMethod>", "11-Income"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(merge(c.letter), c.merged) << c.letter;

    // Values are plain text: replacement syntax in a note stays as typed.
    a.Notes = "Pay $1 or \\1 & $& today";
    EXPECT_EQ(merge("Note: <Note>"), "Note: Pay $1 or \\1 & $& today");

    // A value that carries a later field's marker is merged in its turn; an earlier one's stays.
    a.Notes = "Call <Phone>, ask for <First>";
    // Fields are merged one after another over the whole text. First has had its turn before Note
    // brings in a new marker, so that marker stays, while Phone comes later and is still replaced.
    EXPECT_EQ(merge("<Note>"), "Call 555-0101, ask for <First>");
}

TEST_F(LetterMergeTest, MoneyFieldsShowTwoDecimals)
{
    // Text that is empty or not a number counts as zero and shows 0.00 rather than a blank. There
    // is no thousands separator: 1234.5 gives 1234.50.
    const std::pair<const char*, const char*> cases[] = {
        {"12.5", "12.50"}, {"1234.5", "1234.50"}, {"-3", "-3.00"}, {"", "0.00"}, {"abc", "0.00"}, {"0", "0.00"},
        {".5", "0.50"},    {"-0.25", "-0.25"},
    };
    for (const auto& [stored, shown] : cases) {
        a.Balance = stored;
        // Both fields get the same value so that one expected text serves the student and the
        // family letter.
        a.FamBalance = stored;
        EXPECT_EQ(merge("<Balance>"), shown) << stored;
        EXPECT_EQ(merge("<Balance>", Kind::Families), shown) << stored;
    }
}

TEST_F(LetterMergeTest, FamilyVocabularyLeavesStudentMarkers)
{
    a.FamFirst = "The";
    a.FamLast = "Bakers";
    a.FamEmail = "mum@home.test*|*dad@work.test";
    a.FamID = "40";
    a.FamPIN = "1234";
    a.FamStudents = "2:5:6:";
    // The same marker draws on another field here: First gives FamFirst, not the student's First.
    // Teacher, Track and PIN are no family markers and stay as typed, whereas an empty student
    // field would have been merged to nothing. The *|* between two addresses is merged as stored.
    EXPECT_EQ(merge("<First> <Last> <email> <FamilyID> <FamilyPIN> <Students> <Teacher> <Track> <PIN>", Kind::Families),
              "The Bakers mum@home.test*|*dad@work.test 40 1234 2:5:6: <Teacher> <Track> <PIN>");
    EXPECT_EQ(LetterMerge::kindOf("students"), Kind::Students);
    // Whatever calls kindOf with an empty text gets the family vocabulary, not an error.
    EXPECT_EQ(LetterMerge::kindOf(""), Kind::Families);
}

TEST_F(LetterMergeTest, TheHtmlBodyEscapesMergedValuesOnly)
{
    a.Last = "Smith & <Sons>";
    a.First = "Ann";
    // The letter has markup of its own and the last name has characters that look like markup, so
    // the two must be told apart while merging; afterwards the text alone no longer shows which is
    // which.
    const LetterMerge::Merged m = LetterMerge::replaceFields("Dear <b><First> <Last></b>,\r\rbye", Kind::Students, a);
    EXPECT_EQ(m.text(), "Dear <b>Ann Smith & <Sons></b>,\r\rbye");
    EXPECT_EQ(LetterMerge::MakeHTML(m.htmlText()),
              "<!DOCTYPE html><html><body style=font-family:arial;font-size:14px;width:610px;><p>"
              "Dear <b>Ann Smith &amp; &lt;Sons&gt;</b>,</p><p>bye</p></html>");
    // The letter's bold tags go, but Sons in angle brackets is not a tag that StripSpecial knows,
    // so the name survives in the plain body.
    EXPECT_EQ(LetterMerge::StripSpecial(m.text()), "Dear Ann Smith & <Sons>,\r\rbye");
}

TEST(LetterBodies, MakeHtmlLineEnds)
{
    const QString head = "<!DOCTYPE html><html><body style=font-family:arial;font-size:14px;width:610px;><p>";
    // Two equal line ends in a row become a paragraph break first, then a single one left over
    // becomes a br. Three returns thus give one paragraph break and one br, four line feeds give
    // two breaks. A return followed by a line feed is not an equal pair and yields two br. Plain
    // text is not escaped at this stage, so values must have been escaped before.
    const std::pair<const char*, const char*> cases[] = {
        {"", "</p></html>"},
        {"a\rb", "a<br>b</p></html>"},
        {"a\r\rb", "a</p><p>b</p></html>"},
        {"a\n\nb", "a</p><p>b</p></html>"},
        {"a\r\r\rb", "a</p><p><br>b</p></html>"},
        {"a\n\n\n\nb", "a</p><p></p><p>b</p></html>"},
        {"a\r\nb", "a<br><br>b</p></html>"},
        {"a\n", "a<br></p></html>"},
        {"\n\na", "</p><p>a</p></html>"},
        {"x < y & z", "x < y & z</p></html>"},
    };
    for (const auto& [text, tail] : cases)
        EXPECT_EQ(LetterMerge::MakeHTML(text), head + tail) << text;
}

TEST(LetterBodies, StripSpecialRemovesTagsInAnyCase)
{
    // Matching ignores case but is exact otherwise: a b tag with a space inside and a link with an
    // address are both kept.
    EXPECT_EQ(LetterMerge::StripSpecial("<B>bold</b> <I>it</i><BR>x <b >y <a href=\"u\">z</a>"),
              "bold itx <b >y <a href=\"u\">z</a>");
}

TEST(LetterBodies, TheAccountLinkIsOneLine)
{
    AppScope scope;
    App& a = app();
    a.RirirURL = "https://pay.example.test/school";
    // Long enough to show wrapping: 120 bytes make 160 base64 characters, more than the 76 at
    // which MIME encoders break lines. Three letters S encode to U1NT, which the link must begin
    // with after the #.
    a.RirirName = QString(120, QChar('S'));
    const QString link = LetterMerge::AddParlolink(a);
    EXPECT_TRUE(link.startsWith("<a href=\"https://pay.example.test/school#U1NT"));
    EXPECT_TRUE(link.endsWith("\">View Account</a>"));
    EXPECT_FALSE(link.contains('\n'));
    // Takes what lies between the # and the closing quote, so the whole encoded name is compared
    // and not just its start.
    EXPECT_EQ(link.mid(link.indexOf('#') + 1).section('"', 0, 0), QString(a.RirirName.toUtf8().toBase64()));
}

// A list wizard row: ID, Last, First, Balance ... Email (15), PIN (16), and a lasting key (22) of
// its own, "9" and the ID.
QStringList wizardRow(const QString& id, const QString& last, const QString& first, const QString& email,
                      const QString& balance = "5.00", const QString& pin = "1111")
{
    // Index 22 is the last one used, so the row needs 23 entries; columns not set below stay
    // empty.
    QStringList r(23);
    r[0] = id;
    r[1] = last;
    r[2] = first;
    r[3] = balance;
    r[15] = email;
    r[16] = pin;
    // Made to differ from the ID, so that a mix-up of the two shows: ID 5 has key 95.
    r[22] = "9" + id;
    return r;
}

TEST(Recipients, AddressesOfAnEmailText)
{
    // A comma decides first: the text is then split at commas only, untrimmed and with empty parts
    // kept, even if it also holds *|*. Without a comma, *|* separates two addresses, and a second
    // part without an @ is dropped. Text with no @ at all gives no addresses.
    const std::pair<const char*, QStringList> cases[] = {
        {"ann@home.test", {"ann@home.test"}},
        {" ann@home.test ", {" ann@home.test "}},
        {"a@x.test, b@y.test", {"a@x.test", "b@y.test"}},
        {"a@x.test,,b@y.test,", {"a@x.test", "", "b@y.test", ""}},
        {"note, a@x.test", {"note", "a@x.test"}},
        {"a@x.test b@y.test", {"a@x.test b@y.test"}},
        {"mum@h.test*|*dad@w.test", {"mum@h.test", "dad@w.test"}},
        {"mum@h.test*|*", {"mum@h.test"}},
        {"*|*dad@w.test", {"", "dad@w.test"}},
        {"mum@h.test*|*nobody", {"mum@h.test"}},
        {"*|*", {}},
        {"", {}},
        {"no address here", {}},
        {"a@x.test,b@y.test*|*c@z.test", {"a@x.test", "b@y.test*|*c@z.test"}},
    };
    for (const auto& [text, addresses] : cases)
        EXPECT_EQ(EmailRecipients::addressesOf(text), addresses) << text;
}

TEST(Recipients, RowsForTheWizardAndTheBulkWindow)
{
    // Three shapes of record: two addresses by comma, no usable address together with an empty
    // first name, and a family pair joined by *|*.
    const QVector<QStringList> list{wizardRow("5", "Zed", "Ann", "a@x.test, b@y.test", "-1.50", "1234"),
                                    wizardRow("6", "Yu", "", "none"),
                                    wizardRow("40", "Baker", "The", "mum@h.test*|*dad@w.test", "20.00", "9876")};
    // The letter rows carry the lasting key of the record listed.
    EXPECT_EQ(EmailRecipients::letterEmailRows(list),
              (QVector<QStringList>{{"5", "Ann Zed", "a@x.test", "95"},
                                    {"5", "Ann Zed", "b@y.test", "95"},
                                    {"40", "The Baker", "mum@h.test", "940"},
                                    {"40", "The Baker", "dad@w.test", "940"}}));
    // One row per record, whether or not it has an address, so record 6 appears here though the
    // e-mail rows leave it out. Its empty first name leaves the leading space in the name.
    EXPECT_EQ(EmailRecipients::letterPeopleRows(list),
              (QVector<QStringList>{{"5", "Ann Zed", "", "95"}, {"6", " Yu", "", "96"}, {"40", "The Baker", "", "940"}}));
    EXPECT_EQ(EmailRecipients::bulkRows(list),
              (QVector<QStringList>{{"Zed", "Ann", "-1.50", "a@x.test", "5", "1234"},
                                    {"Zed", "Ann", "-1.50", "b@y.test", "5", "1234"},
                                    {"Baker", "The", "20.00", "mum@h.test", "40", "9876"},
                                    {"Baker", "The", "20.00", "dad@w.test", "40", "9876"}}));
    EXPECT_TRUE(EmailRecipients::letterEmailRows({}).isEmpty());
    // Unlike addressesOf, this trims the parts and drops empty ones.
    EXPECT_EQ(EmailRecipients::splitAddresses(" a@x.test , b@y.test,"), (QStringList{"a@x.test", "b@y.test"}));
}

TEST(BulkMail, Bodies)
{
    // Same column order as bulkRows returns: last name, first name, balance, address, ID, PIN.
    const QStringList row{"Zed", "Ann", "-1.50", "ann@home.test", "5", "1234"};
    // The first flag picks the first message and adds the balance line; the second adds the
    // account ID. The PIN goes with the ID only when the first flag is off, as the third case
    // shows.
    EXPECT_EQ(BulkMail::accountBody(row, true, true, "Please pay.", "Hello."),
              "Account ID: 5\r\rAccount Name: Ann Zed\r\rCurrent Balance: -1.50\r\rPlease pay.");
    EXPECT_EQ(BulkMail::accountBody(row, false, false, "Please pay.", "Hello."), "Account Name: Ann Zed\r\rHello.");
    EXPECT_EQ(BulkMail::accountBody(row, false, true, "Please pay.", "Hello."),
              "Account ID: 5\rPIN: 1234\r\rAccount Name: Ann Zed\r\rHello.");
    EXPECT_EQ(BulkMail::noticeBody(true, "Please pay."),
              "The following message is being sent to delinquent accounts:\r\rPlease pay.");
    EXPECT_EQ(BulkMail::noticeBody(false, "Hello."),
              "The following message is being sent without balances to all accounts on list:\r\rHello.");
    EXPECT_EQ(BulkMail::subject("Lincoln", "News"), "Lincoln-News");
}

TEST(BulkMail, PortTable)
{
    // Empty, zero and unreadable settings fall back to 465. With TLS on, 25 is replaced by 465 as
    // well, while 587 is kept in both modes. Only the leading digits count: 26abc gives 26.
    struct Case {
        bool tls;
        const char* setting;
        int port;
    } cases[] = {
        {true, "", 465},  {false, "", 465},     {true, "0", 465},     {false, "0", 465},  {true, "25", 465},
        {false, "25", 25}, {true, "587", 587},  {false, "587", 587},  {false, "26abc", 26}, {true, "465.9", 465},
        {false, "abc", 465},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BulkMail::port(c.tls, c.setting), c.port) << c.tls << " " << c.setting;
}

TEST(BulkMail, BatchTable)
{
    // A number is capped at the rows present, so 10 of 5 gives 5. All is matched in any case. A
    // selection that is not offered, such as 15 or an empty one, gives a batch of 0 even with 25
    // rows waiting.
    struct Case {
        const char* selection;
        int rows;
        int batch;
    } cases[] = {
        {"All", 0, 0}, {"all", 1, 1}, {"All", 3, 3},  {"10", 5, 5},  {"10", 25, 10},
        {"20", 25, 20}, {"20", 7, 7},  {"15", 25, 0}, {"", 25, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BulkMail::batchSize(c.selection, c.rows), c.batch) << c.selection << " of " << c.rows;
}

TEST(BulkMail, TheAttachmentIsReadOnceWithItsOwnType)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("menu.png");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray::fromHex("89504e470d0a1a0a0000000d49484452"));
    // Closed before reading, so that the buffered bytes are in the file when readAttachment opens
    // it.
    f.close();
    QString problem;
    const auto file = BulkMail::readAttachment(path, &problem);
    // An assertion that ends the test, because the lines below dereference the result.
    ASSERT_TRUE(file);
    EXPECT_EQ(file->fileName, "menu.png");
    EXPECT_EQ(file->mimeType, "image/png");
    EXPECT_EQ(file->data.size(), 16);
    // A file that can't be read gives an empty result, and the problem text names the file for the
    // user.
    EXPECT_FALSE(BulkMail::readAttachment(dir.filePath("gone.pdf"), &problem));
    EXPECT_TRUE(problem.contains("gone.pdf"));
}

}  // namespace
