// The restore's plan without a data file or a window: what each number inside a row names now.
#include "store/schema.h"
#include "store/restore/table_restore_file.h"
#include "store/restore/table_restore_plan.h"
#include "store/restore/table_restore_words.h"

#include <gtest/gtest.h>

namespace {

using namespace TableRestorePlan;

// Now: Bo (key 11, identity i-bo) holds 501 and is in household Jones, Di (key 14) 101, Ann (12)
// 103, Mary Smith (15) 107 in household Smith; household Jones (key 21) is 68, Smith (key 24) 57,
// entered again by hand (a new identity).
Named office()
{
    // The numbers 101 and 57 have changed hands on purpose. The cases' backups knew Bo as 101 and
    // household Jones as 57, while here Di holds 101 and Smith holds 57. A lookup by number alone
    // therefore reaches a different record from one by key or identity, and a case that took the
    // wrong way would fail.
    Named n;
    n.accounts.add({11, "501", {"Adams", "Bo"}, "i-bo", "68", {}, {}});
    n.accounts.add({14, "101", {"Cole", "Di"}, "i-di", {}, {}, {}});
    n.accounts.add({12, "103", {"Baker", "Ann"}, "i-ann", {}, {}, {}});
    // The cases' files name Mary by i-mary, which is not stored here, so a lookup by identity
    // finds nothing. She can be reached only by the second way, through her number and agreeing
    // names. Household Smith below is set up likewise.
    n.accounts.add({15, "107", {"Smith", "Mary"}, "i-mary-again", "57", {}, {}});
    n.households.add({21, "68", {"Jones", QString()}, "i-jones", {}, {"501"}, {"Adams, Bo"}});
    // The last two lists hold the household's members by number and by name. Because of the
    // member's name, a deposit for F57 written as "Smith, Mary" can count as this household's own,
    // although the household itself is named Smith, Al.
    n.households.add({24, "57", {"Smith", "Al"}, "i-smith-again", {}, {"107"}, {"Smith, Mary"}});
    return n;
}

// One rule for every number inside a row: the identity beside it (a keyed file of the previous
// version: the key, when its number or names agree), else the stored record with the number whose
// names agree with the row (entered again by hand), else none.
TEST(RestorePlan, EachNumberInsideARowNamesTheRecordItNamedAtTheBackup)
{
    const Named now = office();
    // Stands for a file with no column beside the number, which differs from an empty key or
    // identity. Empty text says that the backup looked and knew no record. The entry 101 of "Cole,
    // Di" shows the difference: with nothing beside it, it is kept, as Di holds 101 now; with an
    // empty key it is left out, because the account it was stored under was not hers.
    const Beside none;
    const auto key = [](const char* k) { return Beside{Beside::Key, QString::fromLatin1(k)}; };
    const auto identity = [](const char* i) { return Beside{Beside::Identity, QString::fromLatin1(i)}; };
    // These are rows as the file has them, so their numbers may be old ones: Bo is 101 here and
    // 501 in office(), Ann is 102 here and 103 there.
    const Holding bo{"101", {"Adams", "Bo"}, {}}, ann{"102", {"Baker", "Ann"}, {}}, mary{"107", {"Smith", "Mary"}, {}};
    const Holding smith{"57", {"Smith", "Al"}, {}};
    // A pending entry carries one name text instead of number and names, and that text is compared
    // with the holder's names. Where it is empty there is nothing to disagree with, and the entry
    // stays under its number.
    const auto entry = [](const char* name) { return Holding{{}, {}, QString::fromLatin1(name)}; };
    const struct Case {
        const char* shape;
        // The naming decides how the value is read. In an entry, F57 is a household and 101 an
        // account; a household link and a history number have no prefix; a member list starts with
        // its count. The household with key 21 thus comes back as F68 for an entry but as 68 for a
        // link or a history number.
        Naming naming;
        QString value;
        // For a member list, the keys or identities stand in the order of the members, parted by
        // colons. In "3:101:102:104:" beside "11:12:13", key 11 is now 501, key 12 is now 103 and
        // key 13 is gone, so the list written is "2:501:103:", with its count lowered to match,
        // and 104 is reported as unlinked.
        Beside beside;
        // The row can settle a link whose identity is no longer stored. Mary's link to 57 is kept
        // because the household holding 57 now is a Smith that lists her. Ann's link to 57, under
        // an identity that is not stored either, becomes 0, as nothing ties her to that household.
        Holding row;
        QString stored;  // the value written
        // Only entries are left out, and their value then stays as the file had it. A history
        // number whose record is gone also keeps its value but is not left out, so the history
        // remains under the old number.
        bool leftOut;
        // The file's numbers whose link is dropped. An unknown household is dropped only when its
        // number belongs to somebody now: 99, held by nobody, stays as it is, while 57 beside an
        // empty key becomes 0 and is listed here.
        QStringList unlinked;
    } cases[] = {
        {"entry of a child renumbered", Naming::Entry, "101", key("11"), entry("Adams, Bo"), "501", false, {}},
        {"entry of a household renumbered", Naming::Entry, "F57", key("21"), entry("Jones"), "F68", false, {}},
        {"entry of a child gone", Naming::Entry, "104", key("13"), entry("Dunn, Ed"), "104", true, {}},
        {"entry of a bulk account", Naming::Entry, "-4", key(""), entry("Bulk"), "-4", false, {}},
        {"entry the backup knew no account for", Naming::Entry, "777", key(""), entry("Fox, Fay"), "777", false, {}},
        {"entry the backup knew no account for, its number another's now", Naming::Entry, "101", key(""),
         entry("Cole, Di"), "101", true, {}},
        {"entry under the key of another copy's child", Naming::Entry, "103", key("11"), entry("Cole, Cy"), "103", true, {}},
        {"entry of a child entered again by hand, by key", Naming::Entry, "101", key("13"), entry("Cole, Di"), "101",
         false, {}},
        {"entry of a child renumbered, by identity", Naming::Entry, "101", identity("i-bo"), entry("Adams, Bo"), "501",
         false, {}},
        {"entry of a child entered again by hand", Naming::Entry, "101", identity("i-di-before"), entry("Cole, Di"),
         "101", false, {}},
        {"entry of a child gone, its number another's", Naming::Entry, "101", identity("i-ed"), entry("Dunn, Ed"), "101",
         true, {}},
        {"entry of a household entered again by hand", Naming::Entry, "F57", identity("i-smith"), entry("Smith"), "F57",
         false, {}},
        {"family deposit of a household entered again, in a member's name", Naming::Entry, "F57", identity("i-smith"),
         entry("Smith, Mary"), "F57", false, {}},
        {"older file: the holder's own entry", Naming::Entry, "101", none, entry("Cole, Di"), "101", false, {}},
        {"older file: any case and quotes", Naming::Entry, "101", none, entry("COLE, D'i"), "101", false, {}},
        {"older file: another's entry", Naming::Entry, "101", none, entry("Adams, Bo"), "101", true, {}},
        {"older file: no name to compare", Naming::Entry, "101", none, entry(""), "101", false, {}},
        {"older file: nobody holds it", Naming::Entry, "301", none, entry("Fox, Fay"), "301", false, {}},
        {"older file: a family deposit", Naming::Entry, "F57", none, entry("Smith Family"), "F57", false, {}},
        {"older file: a family deposit at the till, in a member's name", Naming::Entry, "F57", none,
         entry("Smith, Mary"), "F57", false, {}},
        {"older file: another family's deposit", Naming::Entry, "F57", none, entry("Jones Family"), "F57", true, {}},
        {"child of a household renumbered", Naming::Household, "57", key("21"), bo, "68", false, {}},
        {"child of a household gone", Naming::Household, "57", key("22"), ann, "0", false, {"57"}},
        {"child of no household", Naming::Household, "0", key(""), bo, "0", false, {}},
        {"child of a household not stored at the backup", Naming::Household, "99", key(""), bo, "99", false, {}},
        {"child of a household not stored at the backup, its number another's now", Naming::Household, "57", key(""),
         bo, "0", false, {"57"}},
        {"child of a household renumbered, by identity", Naming::Household, "57", identity("i-jones"), bo, "68", false,
         {}},
        {"child of a household entered again by hand, which lists her", Naming::Household, "57", identity("i-smith"),
         mary, "57", false, {}},
        {"child of a household gone, its number another's", Naming::Household, "57", identity("i-kemp"), ann, "0",
         false, {"57"}},
        {"older file: a child's household", Naming::Household, "57", none, ann, "57", false, {}},
        {"members renumbered and gone", Naming::Members, "3:101:102:104:", key("11:12:13"), {"68", {"Jones", ""}, {}},
         "2:501:103:", false, {"104"}},
        {"members unchanged", Naming::Members, "2:501:103:", key("11:12"), {"68", {"Jones", ""}, {}}, "2:501:103:",
         false, {}},
        {"members by identity, one entered again by hand", Naming::Members, "3:101:107:104:",
         identity("i-bo:i-mary:i-ed"), smith, "2:501:107:", false, {"104"}},
        {"older file: members", Naming::Members, "2:101:102:", none, smith, "2:101:102:", false, {}},
        {"history of a child renumbered", Naming::Number, "101", identity("i-bo"), {}, "501", false, {}},
        {"history of a household renumbered", Naming::Number, "57", identity("i-jones"), {}, "68", false, {}},
        {"history of a record gone stays under its number", Naming::Number, "101", identity("i-ed"), {}, "101", false, {}},
        {"history the backup knew no record for", Naming::Number, "101", identity(""), {}, "101", false, {}},
        {"older file: history", Naming::Number, "101", none, {}, "101", false, {}},
    };
    for (const Case& c : cases) {
        // The shape is printed with each failure. The checks below do not stop the loop, so one
        // run shows every case that is wrong.
        SCOPED_TRACE(c.shape);
        const Reached got = reach(c.naming, c.value, c.beside, c.row, now);
        EXPECT_EQ(got.value, c.stored);
        EXPECT_EQ(got.leftOut, c.leftOut);
        // (Of a record gone, or where the record under the number now is another: said apart.)
        EXPECT_EQ(got.unlinked + got.unlinkedOther, c.unlinked);
    }
}

// What a backup writes beside the numbers is what the restore reads back.
TEST(RestorePlan, TheIdentitiesABackupWritesAreTheOnesARestoreReads)
{
    const Named now = office();
    EXPECT_EQ(referenceIdentities(Naming::Entry, QStringLiteral("501"), now), QStringLiteral("i-bo"));
    EXPECT_EQ(referenceIdentities(Naming::Entry, QStringLiteral("F68"), now), QStringLiteral("i-jones"));
    // A bulk account's negative number and household 0 name no single record, so the backup writes
    // empty text beside them. A restore reads that as "no record known" and keeps the value.
    EXPECT_EQ(referenceIdentities(Naming::Entry, QStringLiteral("-4"), now), QString());
    EXPECT_EQ(referenceIdentities(Naming::Household, QStringLiteral("0"), now), QString());
    // The unknown member 999 leaves an empty place between the two colons. Without it i-ann would
    // move up to the second place and be read as the identity of 999.
    EXPECT_EQ(referenceIdentities(Naming::Members, QStringLiteral("3:501:999:103:"), now), QStringLiteral("i-bo::i-ann"));
    EXPECT_EQ(referenceIdentities(Naming::Number, QStringLiteral("68"), now), QStringLiteral("i-jones"));
    // This feeds the text just written back in, so that writer and reader are held to one format.
    // Number 999 has an empty identity and nobody holds it now, so it drops out and the count goes
    // from 3 to 2.
    const Reached back = reach(Naming::Members, QStringLiteral("3:501:999:103:"), {Beside::Identity, "i-bo::i-ann"},
                               {"68", {"Jones", ""}, {}}, now);
    EXPECT_EQ(back.value, QStringLiteral("2:501:103:"));
    // The dropped member is expected in this list and not in the one for records gone since,
    // because the backup itself had no account for it. The table of cases above adds the two lists
    // together and would not notice a mix-up.
    EXPECT_EQ(back.unlinkedOther, QStringList{QStringLiteral("999")}) << "no account held 999 at the backup";
}

// Who each row of a file is, for each kind of file: stored now are Bo (key 1, 101), Ann (key 2,
// 102, entered again by hand after her delete) and Cy (key 3, 103).
TEST(RestorePlan, WhoARowIsDependsOnWhatTheFileCarries)
{
    // The identity is empty unless given, as in a file that has no identity column.
    const auto row = [](qint64 key, const char* number, const char* last, const char* first, const char* identity = "") {
        Row r;
        r.key = key;
        r.number = QString::fromLatin1(number);
        r.names = QStringList{QString::fromLatin1(last), QString::fromLatin1(first)};
        r.identity = QString::fromLatin1(identity);
        return r;
    };
    // The cases name these rows by position, not by key: 0 is Bo, 1 is Ann and 2 is Cy.
    const QVector<Row> stored{row(1, "101", "Adams", "Bo", "i-bo"), row(2, "102", "Baker", "Ann", "i-ann-again"),
                              row(3, "103", "Cole", "Cy", "i-cy")};
    // The strict comparison asks for the same number or for all names alike. Key 1 with "501
    // Adams, Bo" is still Bo by his names, but "501 Adams, Bob" agrees in neither and counts as a
    // stranger under Bo's key.
    const auto plainlySame = [](const Row& f, const Row& s) { return f.number == s.number || f.names == s.names; };
    // The looser comparison accepts one agreeing name and is used below only where the file's keys
    // are known to be this data file's own. There "501 Adams, Bob" under key 1 is still Bo, since
    // the last name agrees. "1008 Eve, Ed" under the same key agrees in nothing and is taken for a
    // record made in a copy.
    const auto oneNameAgrees = [](const Row& f, const Row& s) {
        return f.number == s.number || f.names.value(0) == s.names.value(0) || f.names.value(1) == s.names.value(1);
    };
    const struct Case {
        const char* shape;
        // Own means keys of this data file, Unsaid means the file has keys but does not say whose,
        // and None means its keys do not count. With None and no identities the number alone
        // decides: 101 is Bo even when the file calls him Smyth, Ann.
        FileKeys keys;
        // With identities, the identity decides before key, number and names: i-bo is Bo although
        // key, number and both names differ. If the identity is not stored, number and names must
        // both agree. So "102 Baker, Ann" is the Ann entered again, while "1008 Cole, Cy" under an
        // unknown identity is a new record despite Cy's names.
        bool identities;
        Row file;
        qsizetype is;  // the stored row it is, -1: a new record
        // True when the file row is a new record but a different stored record has its key, so the
        // row cannot simply go back under that key.
        bool keyTaken;
        // The position of the stored row that has the key, for naming it to the user. It is set
        // only where the file has no identities; with them the key is still reported as taken, but
        // this stays -1.
        qsizetype keyOfAnother;
    } cases[] = {
        {"own: renumbered and renamed since", FileKeys::Own, false, row(1, "501", "Adams", "Bob"), 0, false, -1},
        {"own: a copy's record under the key", FileKeys::Own, false, row(1, "1008", "Eve", "Ed"), -1, true, 0},
        {"own: deleted and entered again by hand", FileKeys::Own, false, row(7, "102", "Baker", "Ann"), 1, false, -1},
        {"own: deleted, its number another's now", FileKeys::Own, false, row(7, "102", "Baker", "Di"), -1, false, -1},
        {"unsaid: renumbered and renamed is a stranger", FileKeys::Unsaid, false, row(1, "501", "Adams", "Bob"), -1, true,
         0},
        {"unsaid: renumbered", FileKeys::Unsaid, false, row(1, "501", "Adams", "Bo"), 0, false, -1},
        {"unsaid: deleted and entered again by hand", FileKeys::Unsaid, false, row(7, "102", "Baker", "Ann"), 1, false,
         -1},
        {"none: by number whatever the names", FileKeys::None, false, row(3, "101", "Smyth", "Ann"), 0, false, -1},
        {"none: a number not stored", FileKeys::None, false, row(1, "900", "Adams", "Bo"), -1, false, -1},
        {"identity: renumbered and renamed, under another key", FileKeys::Own, true, row(9, "501", "Adamz", "Bob", "i-bo"),
         0, false, -1},
        {"identity: a copy's record under the key", FileKeys::Own, true, row(1, "1008", "Cole", "Cy", "i-cy-copy"), -1,
         true, -1},
        {"identity: not stored, the number and names are", FileKeys::Own, true, row(1, "101", "Adams", "Bo", "i-bo-before"),
         0, false, -1},
        {"identity: deleted and entered again by hand", FileKeys::None, true, row(7, "102", "Baker", "Ann", "i-ann"), 1,
         false, -1},
        {"identity: of another data file, a number stored", FileKeys::None, true, row(1, "103", "Zed", "Zoe", "i-zoe"), -1,
         false, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shape);
        // The fourth value is false only for a file with neither usable keys nor identities, the
        // one kind that goes by number whatever the names say. The comparison at the end depends
        // on the keys: the looser one for the data file's own, the strict one for the rest.
        const MatchRules rules{c.keys, c.identities, false, c.keys != FileKeys::None || c.identities,
                               c.keys == FileKeys::Own ? oneNameAgrees : plainlySame};
        const Matched m = match({c.file}, stored, rules);
        EXPECT_EQ(m.storedOf.value(0), c.is);
        EXPECT_EQ(m.keyTaken.value(0), c.keyTaken);
        EXPECT_EQ(m.keyOfAnother.value(0), c.keyOfAnother);
        // Three rows are stored and the file has one, so two remain unmatched when it is one of
        // them and all three when it is new. A plan that clears the table first takes its removed
        // rows from such leftovers.
        EXPECT_EQ(m.unmatched.size(), c.is >= 0 ? 2 : 3);
    }
    // Only a file whose keys do not count names the numbers it holds under other names.
    const QVector<Row> file{row(0, "101", "Smyth", "Ann"), row(0, "103", "Cole", "Cy")};
    const Matched byNumber = match(file, stored, MatchRules{FileKeys::None, false, false, false, plainlySame});
    // Both numbers are matched, but only 101 has other names than the stored row. The row for 103
    // is in the file to show that an agreeing one is not listed.
    EXPECT_EQ(renamedNumbers(file, stored, byNumber),
              QStringList{QStringLiteral("the backup holds 101 as Smyth, Ann; 101 is now Adams, Bo")});
}

// The table's columns and their declared types, as a restore reads them.
QHash<QString, QString> declaredOf(const QString& table)
{
    QHash<QString, QString> declared;
    // The table must be one the schema knows, as the result of the search is used without a check.
    // Names go in as lower case, so whoever looks up a column in this map has to lower its name
    // too.
    for (const Schema::Column& column : Schema::find(table)->columns)
        declared.insert(column.name.toLower(), column.type);
    return declared;
}

// What is stored in this data file ("me", its lock row under key 9), before the case's rows.
Stored storedHere()
{
    Stored now;
    // A heading "rowid@me" matches this name, which makes the file's keys this data file's own.
    // "rowid@other" names a different data file, so those keys do not count, and a bare "rowid"
    // leaves open whose they are.
    now.origin = QStringLiteral("me");
    // With the lock row kept, a file row under key 9 must be refused. One case tries that, so
    // ordinary cases must not use key 9.
    now.lockRowKept = true;
    now.lockRowKey = 9;
    return now;
}

// The whole plan, as one line: which stored row each file row is ("-": left out), the stored rows
// taken away, and each thing the closing message or the question names.
QString summary(const Plan& p)
{
    // A refused plan is summed up by its reason alone. The code below reads several lists by row
    // position, and that is left undone for a plan that will not be carried out.
    if (!p.refusal.isEmpty())
        return QStringLiteral("refused: ") + p.refusal;
    QStringList is;
    // The rows, the skip marks and the matches run side by side, one for each file row. A number
    // is the position of the stored row, -1 a new record and "-" a row left out, so "is -1 -1"
    // means that two records are added.
    for (qsizetype f = 0; f < p.rows.size(); ++f)
        is << (p.skip.at(f) ? QStringLiteral("-") : QString::number(p.matched.storedOf.at(f)));
    QStringList parts{QStringLiteral("is ") + is.join(QLatin1Char(' '))};
    QStringList removed;
    // These too are positions among the stored rows, not keys. With entries stored under keys 3
    // and 4 and only key 3 in the file, the summary says "is 0 | removed: 1", where 1 is the entry
    // with key 4.
    for (const qsizetype s : p.removed)
        removed << QString::number(s);
    const std::pair<const char*, QStringList> lists[] = {
        {"removed", removed},     {"posted", p.posted},   {"left out", p.entriesLeftOut}, {"links", p.linksLeftOut},
        {"renamed", p.renamed}, {"renumbered", p.renumbered}};
    // Empty lists leave no trace in the line, so a case that expects only "is 0" also proves that
    // nothing was removed, renamed, renumbered or left out.
    for (const auto& [name, list] : lists)
        if (!list.isEmpty())
            parts << QLatin1String(name) + QStringLiteral(": ") + list.join(QStringLiteral("; "));
    if (!p.keysOfOthers.isEmpty())
        parts << QStringLiteral("keys of others: ") + p.keysOfOthers.join(QStringLiteral("; "));
    // Amounts are whole cents, with a count of records beside each: a balance of 7.5 going back to
    // 10 gives "up 1 by 250, down 0 by 0". The test is on the counts, so the part appears as soon
    // as one balance moves.
    if (const BalancesMoved& d = p.difference.balances; d.up + d.down > 0)
        parts << QStringLiteral("balances up %1 by %2, down %3 by %4").arg(d.up).arg(d.upCents).arg(d.down).arg(d.downCents);
    if (!p.entriesDeleted.isEmpty())
        parts << QStringLiteral("deletes ") + p.entriesDeleted;
    // Under which key each added row of a keyed file goes ("new": one of its own), and the
    // identity a row without one takes back.
    QStringList under, back;
    // Only rows that are both written and new have a key to report. A row that is already stored
    // keeps the key it has there.
    for (qsizetype f = 0; f < p.rows.size(); ++f)
        if (!p.skip.at(f) && p.matched.storedOf.at(f) < 0) {
            under << (p.underKey.at(f) > 0 ? QString::number(p.underKey.at(f)) : QStringLiteral("new"));
            // Only the first four characters are shown, enough to tell the test's identities
            // apart, as each repeats one letter 32 times. A row that carries its own identity is
            // not listed, since it takes nothing back.
            if (p.rows.at(f).identity.isEmpty() && !p.identityOf.at(f).isEmpty())
                back << p.identityOf.at(f).left(4);
        }
    // Where the file's keys do not count, this part is left out, as there is no old key for a row
    // to return to. The case with another data file's keys therefore ends at "removed: 0",
    // although its one row is added.
    if (p.keys != FileKeys::None && !under.isEmpty())
        parts << QStringLiteral("under: ") + under.join(QLatin1Char(' '));
    if (!back.isEmpty())
        parts << QStringLiteral("back as: ") + back.join(QLatin1Char(' '));
    return parts.join(QStringLiteral(" | "));
}

// One table of shapes: a file (this data file is "me"), what is stored now, and the plan.
TEST(RestorePlan, ThePlanOfEachShapeOfRestore)
{
    const QString students = QStringLiteral("Students"), families = QStringLiteral("Families"), meal = QStringLiteral("Meal");
    // The last column holds the key of the account each entry belonged to. The entry under 105
    // with key 11 can so be found under 505, the number that account has now.
    const QString mealHead = QStringLiteral("rowid@me\tMealID\tMealName\tMealType\tMealAmt\tMealTrans\tMealDate\tMealID.rowid");
    // Identities as the store gives them: Bo's, Cy's, Ed's and the lock row's.
    const QString bo(32, QLatin1Char('b')), cy(32, QLatin1Char('c')), ed(32, QLatin1Char('e')), lock(32, QLatin1Char('f'));
    const QString withIdentity = QStringLiteral("rowid@me\tID\tLast\tFirst\tGuid");
    const struct Case {
        const char* shape;
        QString table;
        QStringList file;                               // its lines
        // The values stand in the order of the file's heading, with the key repeated first where
        // the heading starts with rowid. The column of keys beside a number is left off at the
        // end, since it exists in files and not in the table.
        QVector<std::pair<qint64, QString>> stored;     // key, values in the file's columns
        QVector<Holder> accounts, households;           // besides the stored rows of the table
        // When true, stored rows that the file does not have are taken away. When false, the file
        // is added to what is there, and a number that is stored already refuses the whole
        // restore, as the case with 101 shows.
        bool clearFirst;
        QString plan;
        // Lists, by key, the number and identity of deleted records whose key is still spoken for.
        // Keys 7 and 8 are both noted for 103. The file's 900 under key 7 is somebody else and
        // gets a new key, while its 103 under key 8 is the same child and returns to it. If her
        // file has no identities, she also gets the noted one back.
        QHash<qint64, QVector<Stored::Apart>> apart = {};  // applications kept apart under keys
    } cases[] = {
        {"own file: a child renumbered, her household renumbered, her balance posted",
         students, {"rowid@me\tID\tLast\tFirst\tBalance\tFamilyID\tFamilyID.rowid", "1\t101\tAdams\tBo\t10\t57\t21"},
         {{1, "1\t501\tAdams\tBo\t7.5\t68"}}, {}, {{21, "68", {"Jones", ""}}}, true,
         "is 0 | renumbered: 501 Adams, Bo becomes 101 | balances up 1 by 250, down 0 by 0"},
        {"older file after a name correction", students, {"ID\tLast\tFirst", "101\tSmyth\tAnn"},
         {{1, "101\tSmith\tAnn"}}, {}, {}, true,
         "is 0 | renamed: the backup holds 101 as Smyth, Ann; 101 is now Smith, Ann"},
        {"another data file's keys", students, {"rowid@other\tID\tLast\tFirst", "1\t900\tZed\tZoe"},
         {{1, "1\t101\tAdams\tBo"}}, {}, {}, true, "is -1 | removed: 0"},
        {"a number a household holds", students, {"rowid@me\tID\tLast\tFirst", "5\t57\tAdams\tBo"}, {}, {},
         {{21, "57", {"Jones", ""}}}, true,
         "refused: The file cannot be restored: the account ID 57 on line 2 is held by the family 57 Jones, and "
         "accounts and families share one number space."},
        {"the lock row's key", students, {"rowid@me\tID\tLast", "9\t201\tCole"}, {}, {}, {}, true,
         "refused: The file cannot be restored: on line 2, the record key 9 is the key of the program's own lock row, "
         "which no restore replaces."},
        {"a number stored already, added to the table", students, {"ID\tLast", "101\tAdams"}, {{1, "101\tAdams"}}, {},
         {}, false,
         "refused: The file cannot be restored without \"Clear Table First\": the account ID 101 on line 2 is stored "
         "already."},
        {"an entry posted since, found under her number now", meal,
         {mealHead, "3\t105\tEast, Flo\tL\tMeal\t1\t2026-12-15\t11"}, {}, {{11, "505", {"East", "Flo"}}}, {}, true,
         "is - | posted: # 505 East, Flo of 2026-12-15, a lunch"},
        {"an entry of a child gone", meal, {mealHead, "3\t104\tDunn, Ed\tL\tMeal\t1\t2026-12-15\t13"}, {}, {}, {},
         false, "is - | left out: # 104 Dunn, Ed of 2026-12-15, a lunch (its account is no longer stored)"},
        {"entries stored since the backup", meal, {mealHead, "3\t101\tAdams, Bo\tL\tMeal\t1\t2026-12-16\t11"},
         {{3, "3\t101\tAdams, Bo\tL\tMeal\t1\t2026-12-16"}, {4, "4\t101\tAdams, Bo\tD1\t7.00\t0\t2026-12-16"}},
         {{11, "101", {"Adams", "Bo"}}}, {}, true, "is 0 | removed: 1 | deletes 1 deposit of 7.00"},
        {"a household's member renumbered, another gone", families,
         {"rowid@me\tFamilyID\tLast\tStudents\tStudents.rowid", "21\t57\tJones\t2:101:102:\t11:12"},
         {{21, "21\t57\tJones\t1:501:"}}, {{11, "501", {"Jones", "Bo"}}}, {}, true,
         "is 0 | links: 102 from family 57 Jones"},
        {"own file without identities: a copy's record under the key of one made here", students,
         {"rowid@me\tID\tLast\tFirst", "1\t1008\tCole\tCy"}, {{1, "1\t1009\tEve\tEd"}}, {}, {}, true,
         "is -1 | removed: 0 | keys of others: the backup holds 1008 Cole, Cy under the key of 1009 Eve, Ed here | "
         "under: new"},
        {"own file without identities: an entry under the key of one sold here", meal,
         {mealHead, "3\t101\tAdams, Bo\tD\t20.00\t0\t2026-12-15\t11"}, {{3, "3\t102\tBaker, Ann\tL\tMeal\t1\t2026-12-16"}},
         {{11, "101", {"Adams", "Bo"}}, {12, "102", {"Baker", "Ann"}}}, {}, true,
         "is -1 | removed: 0 | keys of others: the backup holds # 101 Adams, Bo of 2026-12-15 under the key of # 102 "
         "Baker, Ann of 2026-12-16 here | deletes 1 lunch | under: new"},
        {"identities: renumbered and renamed since, under another key", students,
         {withIdentity, "1\t101\tAdams\tBo\t" + bo}, {{4, "4\t501\tAdamz\tBob\t" + bo}}, {}, {}, true,
         "is 0 | renumbered: 501 Adamz, Bob becomes 101"},
        {"identities: a copy's record under a stored key and number", students, {withIdentity, "1\t1009\tCole\tCy\t" + cy},
         {{1, "1\t1009\tEve\tEd\t" + ed}}, {}, {}, true, "is -1 | removed: 0 | under: new"},
        {"identities: a record brought back under its key, another under a deleted child's", students,
         {withIdentity, "7\t900\tZed\tZoe\t" + cy, "8\t103\tDunn\tEd\t" + ed}, {}, {}, {}, false, "is -1 -1 | under: new 8",
         {{7, {{"103", ed}}}, {8, {{"103", ed}}}}},
        {"older keyed file: a child brought back under her key takes her identity back", students,
         {"rowid\tID\tLast\tFirst", "7\t900\tZed\tZoe", "8\t103\tDunn\tEd"}, {}, {}, {}, false,
         "is -1 -1 | under: new 8 | back as: eeee", {{7, {{"103", ed}}}, {8, {{"103", ed}}}}},
        {"the lock row's identity", students, {"ID\tLast\tGuid", "201\tCole\t" + lock}, {}, {}, {}, true,
         "refused: The file cannot be restored: on line 2, the record identity " + lock +
             " is the identity of the program's own lock row, which no restore replaces."},
        {"a household moved to a bulk number", families, {"rowid@me\tFamilyID\tLast", "21\t-2\tJones"},
         {{21, "21\t57\tJones"}}, {}, {}, true,
         "refused: The file cannot be restored: on line 2, it holds the family 57 Jones under -2, and the numbers of the "
         "bulk accounts are never given to a family."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shape);
        const QHash<QString, QString> declared = declaredOf(c.table);
        const TableRestoreFile::Read read = TableRestoreFile::read(c.table, c.file, declared);
        // The file is used right below, so a failed read has to end the test here. A file that
        // reads well can still be refused by the plan, and those refusals are compared as part of
        // the summary.
        ASSERT_TRUE(read.file) << read.refusal.toStdString();
        // Built afresh for each case, so that no rows or holders of one case reach the next.
        Stored now = storedHere();
        now.lockRowIdentity = lock;
        now.keptApart = c.apart;
        for (const auto& [key, values] : c.stored) {
            Row r;
            r.key = key;
            r.values = values.split(QLatin1Char('\t'));
            // This takes the row's number and names out of its values by the heading. It has to
            // come before the row is stored and before its holder is added, as both use those
            // fields.
            nameRow(c.table, read.file->header, r);
            now.rows << r;
            if (c.table == students || c.table == families)
                (c.table == students ? now.named.accounts : now.named.households).add({key, r.number, r.names});
        }
        for (const Holder& h : c.accounts)
            now.named.accounts.add(h);
        for (const Holder& h : c.households)
            now.named.households.add(h);
        // One lunch for 505 counts as posted on 2026-12-15 in every case. It matters only to the
        // entry that the file has under 105: its key leads to 505, the posted lunch is found
        // there, and the entry is left out as posted. A search under the file's own number would
        // find nothing and bring back a lunch already charged.
        countPosted(now.postedByDay[QStringLiteral("2026-12-15")], QStringLiteral("505"), QStringLiteral("L"),
                    QStringLiteral("2.50"));
        EXPECT_EQ(summary(plan(c.table, *read.file, now, c.clearFirst)), c.plan);
    }
}

// What a plan changes, as one line: each record and entry it writes back and how, what it adds
// and removes, the balances up and down, each child whose family changes and where it puts her.
QString difference(const Plan& p)
{
    if (!p.refusal.isEmpty())
        return QStringLiteral("refused: ") + p.refusal;
    const Difference& d = p.difference;
    QStringList parts;
    // The order here fixes the order in the expected texts, whatever order the plan fills its
    // lists in. The entries are pointers into the plan, which outlives this function's use of
    // them.
    const std::pair<const char*, const Listed*> lists[] = {
        {"statuses", &d.statuses}, {"names", &d.names}, {"balances", &d.balances.records}, {"fields", &d.fields},
        {"added", &d.added},   {"removed", &d.removed}, {"moves", &d.moves},
        {"key over number", &d.keyOverNumber}, {"entries changed", &d.entriesChanged}};
    for (const auto& [name, list] : lists)
        if (!list->isEmpty())
            parts << QLatin1String(name) + QStringLiteral(": ") + list->first().join(QStringLiteral("; "));
    // Ups and downs stay apart, so 7.5 to 10 for one child and 6 to 5 for another read "up 1 by
    // 250, down 1 by 100" and not as a net 150.
    if (const BalancesMoved& b = d.balances; b.up + b.down > 0)
        parts << QStringLiteral("up %1 by %2, down %3 by %4").arg(b.up).arg(b.upCents).arg(b.down).arg(b.downCents);
    if (!d.entriesAdded.isEmpty())
        parts << QStringLiteral("entries added: ") + d.entriesAdded;
    if (!p.linksLeftOut.isEmpty())
        parts << QStringLiteral("links: ") + p.linksLeftOut.join(QStringLiteral("; "));
    QStringList placed;
    // Household 0 means that the child ends in no list. In the cases "linked" appears for a
    // Families restore, where the child's own link has to follow the restored list, and not for a
    // Students restore, whose rows bring the link with them.
    for (const Placement& place : p.placements)
        placed << place.number + QStringLiteral(" in ") + QString::number(place.household) +
                      (place.link ? QStringLiteral(" linked") : QString());
    if (!placed.isEmpty())
        parts << QStringLiteral("place ") + placed.join(QStringLiteral(", "));
    // An empty result gets words of its own, so a case in which nothing changes states that
    // outright.
    return parts.isEmpty() ? QStringLiteral("no change") : parts.join(QStringLiteral(" | "));
}

// One table of shapes for what a restore changes. This data file is "me"; now: the households
// 57 Doe (key 21) and 60 Eve (key 22), 58 Smith (key 23) and the accounts the case names, each with
// her link; the lists as the case says.
TEST(RestorePlan, WhatEachShapeChangesAndWhereEachChildStands)
{
    const QString students = QStringLiteral("Students"), families = QStringLiteral("Families"), meal = QStringLiteral("Meal");
    const QString childHead = QStringLiteral("rowid@me\tID\tLast\tFirst\tStatus\tBalance\tFamilyID\tFamilyID.rowid");
    const QString householdHead = QStringLiteral("rowid@me\tFamilyID\tLast\tFamily_Amt\tStudents\tStudents.rowid");
    const struct Case {
        const char* shape;
        QString table;
        QStringList file;
        QVector<std::pair<qint64, QString>> stored;  // key, values in the file's columns
        // Each account comes with the number of the household she is linked to now, "0" for none.
        // These are needed mainly for Families and Meal files, whose own rows do not say who the
        // accounts are.
        QVector<std::pair<Holder, QString>> accounts;  // besides the stored rows: each with her link
        QStringList lists;                             // "57:1:101:": each household's list now
        bool clearFirst;
        QString changes;
    } cases[] = {
        {"a child moved since, her list with her", students, {childHead, "1\t101\tDoe\tAmy\tP1\t5\t57\t21"},
         {{1, "1\t101\tDoe\tAmy\tP1\t5\t60"}}, {}, {"57:0", "60:1:101:"}, true,
         "moves: Amy Doe goes back from family 60 to family 57 | place 101 in 57"},
        {"a child unlinked since, another linked", students,
         {childHead, "1\t101\tDoe\tAmy\tP1\t5\t57\t21", "2\t102\tFox\tFay\tP1\t5\t0\t"},
         {{1, "1\t101\tDoe\tAmy\tP1\t5\t0"}, {2, "2\t102\tFox\tFay\tP1\t5\t57"}}, {}, {"57:1:102:"}, true,
         "moves: Amy Doe goes back to family 57; Fay Fox leaves family 57 | place 101 in 57, 102 in 0"},
        {"a child whose link stayed, listed by another household", students, {childHead, "1\t101\tDoe\tAmy\tP1\t5\t57\t21"},
         {{1, "1\t101\tDoe\tAmy\tP1\t5\t57"}}, {}, {"57:1:101:", "60:1:101:"}, true,
         "moves: Amy Doe leaves the list of family 60 | place 101 in 57"},
        {"status, names and balances up and down", students,
         {childHead, "1\t101\tFoster\tAnn\tP1\t10\t0\t", "2\t102\tLane\tLeo\tF\t5\t0\t"},
         {{1, "1\t101\tForster\tAnn\tP1\t7.5\t0"}, {2, "2\t102\tLane\tLeo\tP1\t6\t0"}}, {}, {}, true,
         "statuses: 102 Lane, Leo: P1 becomes F | names: 101 Forster, Ann becomes Foster, Ann | balances: 101 Forster, "
         "Ann: 7.50 becomes 10.00; 102 Lane, Leo: 6.00 becomes 5.00 | up 1 by 250, down 1 by 100"},
        {"a record brought back and one taken away, with their money", students,
         {childHead, "1\t101\tAdams\tBo\tR\t10\t57\t21"}, {{2, "2\t102\tDunn\tDi\tP1\t-2.5\t0"}}, {},
         {"57:0"}, true,
         "added: 101 Adams, Bo (R, family 57, balance 10.00) | removed: 102 Dunn, Di (balance -2.50) | place 101 in 57"},
        {"a household's corrected number beside its old key", students, {childHead, "1\t101\tDoe\tAmy\tP1\t5\t58\t21"},
         {{1, "1\t101\tDoe\tAmy\tP1\t5\t57"}}, {}, {"57:1:101:"}, true,
         "key over number: 101 Doe, Amy names family 58 Smith by number but means family 57 Doe"},
        {"a file without the balance column", students, {"ID\tLast\tFirst", "101\tAdams\tBo"}, {{1, "101\tAdams\tBo"}},
         {}, {}, true, "fields: 101 Adams, Bo: balance 4.00 is emptied, as the file has no such column"},
        {"a household restored links the members its list names and unlinks one it does not", families,
         {householdHead, "21\t57\tDoe\t30\t1:101:\t11"}, {{21, "21\t57\tDoe\t30\t1:102:"}},
         {{{11, "101", {"Doe", "Amy"}}, "60"}, {{12, "102", {"Doe", "Ben"}}, "57"}}, {"60:1:101:"}, true,
         "moves: Amy Doe goes back from family 60 to family 57; Ben Doe leaves family 57 | place 101 in 57 linked, 102 in 0 linked"},
        {"households taken away, with their balances", families, {householdHead, "21\t57\tDoe\t30\t0\t"},
         {{21, "21\t57\tDoe\t12.5\t0"}, {22, "22\t60\tEve\t15\t0"}}, {}, {}, true,
         "balances: 57 Doe: 12.50 becomes 30.00 | removed: 60 Eve (balance 15.00) | up 1 by 1750, down 0 by 0"},
        {"an older file's household, its members by number", families, {"FamilyID\tLast\tStudents", "58\tKemp\t2:102:104:"},
         {}, {{{12, "102", {"Kemp", "Ann"}}, "0"}}, {}, false,
         "added: 58 Kemp | moves: Ann Kemp is linked to family 58 | links: 104 from family 58 Kemp | place 102 in 58 linked"},
        {"pending entries added and one written back", meal,
         {QStringLiteral("rowid@me\tMealID\tMealName\tMealType\tMealAmt\tMealTrans\tMealDate\tMealID.rowid"),
          "3\t101\tAdams, Bo\tL\tMeal\t1\t2026-12-16\t11", "4\t101\tAdams, Bo\tD\t20.00\t0\t2026-12-16\t11",
          "5\t101\tAdams, Bo\tD\t25.00\t0\t2026-12-16\t11"},
         {{5, "5\t101\tAdams, B.\tD\t25.00\t0\t2026-12-16"}}, {{{11, "101", {"Adams", "Bo"}}, "0"}}, {}, true,
         "entries changed: # 101 Adams, B. of 2026-12-16: MealName: Adams, B. becomes Adams, Bo | entries added: 1 "
         "lunch and 1 deposit of 20.00"},
        {"the same rows", students, {childHead, "1\t101\tDoe\tAmy\tP1\t5.00\t57\t21"},
         {{1, "1\t101\tDoe\tAmy\tP1\t5\t57"}}, {}, {"57:1:101:"}, true, "no change"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shape);
        const QHash<QString, QString> declared = declaredOf(c.table);
        const TableRestoreFile::Read read = TableRestoreFile::read(c.table, c.file, declared);
        ASSERT_TRUE(read.file) << read.refusal.toStdString();
        const QStringList& header = read.file->header;
        Stored now = storedHere();
        // A column counts as numeric when its declared type contains INT, REAL or NUM in any case,
        // and it goes in under the lower-case name that declaredOf gives it.
        for (auto it = declared.cbegin(); it != declared.cend(); ++it)
            if (it.value().contains(QLatin1String("INT"), Qt::CaseInsensitive) || it.value().contains(QLatin1String("REAL"), Qt::CaseInsensitive) ||
                it.value().contains(QLatin1String("NUM"), Qt::CaseInsensitive))
                now.numeric.insert(it.key());
        // A file without its Balance column: the stored rows hold 4.00 there.
        if (!header.contains(QStringLiteral("Balance")) && c.table == students)
            now.absent << QStringLiteral("Balance");
        for (const auto& [key, values] : c.stored) {
            Row r;
            r.key = key;
            r.values = values.split(QLatin1Char('\t'));
            // One value for each absent column, in the same order; only Balance is ever absent
            // here. It is what the expected "balance 4.00 is emptied" is made from: a column that
            // the file lacks still loses its stored value.
            if (!now.absent.isEmpty())
                r.absent << QStringLiteral("4");
            nameRow(c.table, header, r);
            now.rows << r;
            if (c.table == students) {
                Holder h{key, r.number, r.names};
                // The child's present link comes from her stored row. The plan needs it to word a
                // move: with 60 here and 57 in the file, she "goes back from family 60 to family
                // 57".
                h.household = familyNumberText(r.values.value(columnIndex(header, QStringLiteral("FamilyID"))));
                now.named.accounts.add(h);
            } else if (c.table == families) {
                now.named.households.add({key, r.number, r.names});
            }
        }
        // Taken by value on purpose: the cases are constant, and the holder has to be given its
        // link before it is added.
        for (auto [holder, link] : c.accounts) {
            holder.household = familyNumberText(link);
            now.named.accounts.add(holder);
        }
        // In a Families case the households are the stored rows added above, and adding these
        // three as well would give a number two holders. This must run before the lists are read,
        // because they look their household up by number.
        if (c.table != families)
            for (const Holder& h : {Holder{21, "57", {"Doe", ""}}, Holder{22, "60", {"Eve", ""}}, Holder{23, "58", {"Smith", ""}}})
                now.named.households.add(h);
        for (const QString& list : c.lists) {
            // "60:1:101:" is cut at its first colon into the household 60 and its list "1:101:",
            // and "57:0" into 57 and the empty list "0".
            const qint64 number = list.section(QLatin1Char(':'), 0, 0).toLongLong();
            // The household may be missing: in a Families case that stores only 57, a list for 60
            // has no holder. It then goes in under key 0 with its number kept, and the move is
            // still worded as coming from family 60.
            const Holder* h = now.named.households.ofNumber(QString::number(number));
            now.named.lists.push_back({h ? h->key : 0, QString::number(number), list.section(QLatin1Char(':'), 1)});
        }
        // In a Families case the stored rows carry their lists themselves, in addition to those
        // the case names. They are needed to see who leaves: with 102 in the stored list of 57 and
        // only 101 in the file, 102 is unlinked.
        for (const Row& r : std::as_const(now.rows))
            if (c.table == families)
                now.named.lists.push_back({r.key, r.number, r.values.value(columnIndex(header, QStringLiteral("Students")))});
        // The last case expects no change although the file says 5.00 and the table 5, so equal
        // amounts written differently must not be reported.
        EXPECT_EQ(difference(plan(c.table, *read.file, now, c.clearFirst)), c.changes);
    }
}

// The question words the plan: balances up and down apart, never as a sum that hides them; long
// lists by their first ten and a count; paragraphs apart, each ending in a full stop.
TEST(RestorePlan, TheQuestionWordsTheDifference)
{
    // Builds a plan by hand with only the figures that the wording depends on, so no file or
    // stored rows are needed. The amounts are in cents: 250 is worded as 2.50.
    const auto words = [](qsizetype up, qint64 upCents, qsizetype down, qint64 downCents, qsizetype added) {
        Plan p;
        p.difference.balances.up = up;
        p.difference.balances.upCents = upCents;
        p.difference.balances.down = down;
        p.difference.balances.downCents = downCents;
        for (qsizetype i = 0; i < added; ++i)
            p.difference.added.add([&] { return QString::number(101 + i); });
        p.writes.fill({0}, up + down);
        return TableRestoreWords::question(QStringLiteral("Students"), p);
    };
    // The cases cover the turns of the wording: one account or several, only up, only down, both,
    // and a list longer than ten. With 500 up and 500 down the sum is nothing, yet the question
    // must still name 3 accounts and both amounts.
    const struct Case {
        const char* shape;
        QString said;
    } cases[] = {
        {"one up", words(1, 250, 0, 0, 0)},
        {"several up", words(2, 500, 0, 0, 0)},
        {"several down", words(0, 0, 2, 700, 0)},
        {"up and down that cancel", words(2, 500, 1, 500, 0)},
        {"twelve added", words(0, 0, 0, 0, 12)},
    };
    // These stand in the order of the cases above and are paired with them by position, so a case
    // that is added, moved or removed needs the same done here. Of the twelve added, 101 to 110
    // are named and the other two become "and 2 more".
    const QStringList expected{
        "The balance of 1 account goes back to the backup's figure, 2.50 more; what was posted to it since stays in its history.",
        "The balances of 2 accounts go back to the backup's figures, 5.00 more in all; what was posted to them since stays in their history.",
        "The balances of 2 accounts go back to the backup's figures, 7.00 less in all; what was posted to them since stays in their history.",
        "The balances of 3 accounts go back to the backup's figures: 2 go up by 5.00 in all, 1 goes down by 5.00; what was posted to them "
        "since stays in their history.",
        "It adds 12 accounts that are not stored now: 101; 102; 103; 104; 105; 106; 107; 108; 109; 110; and 2 more."};
    for (qsizetype i = 0; i < qsizetype(std::size(cases)); ++i) {
        SCOPED_TRACE(cases[i].shape);
        EXPECT_EQ(cases[i].said, expected.at(i));
    }
    // Three kinds of change at once, a balance, an added account and a renumbering, so that the
    // question has to part several paragraphs.
    Plan both;
    both.difference.balances.up = 1;
    both.difference.balances.upCents = 100;
    both.difference.added.add([] { return QStringLiteral("101 Adams, Bo"); });
    both.renumbered << QStringLiteral("503 Cole, Cy becomes 103 again");
    const QString said = TableRestoreWords::question(QStringLiteral("Students"), both);
    // Paragraphs are parted by a space and two carriage returns. Any return left inside a piece
    // means that a separator was written in another form and the split missed it.
    for (const QString& paragraph : said.split(QStringLiteral(" \r\r")))
        EXPECT_TRUE(paragraph.endsWith(QLatin1Char('.')) && !paragraph.contains(QLatin1Char('\r'))) << paragraph.toStdString();
    // Three paragraphs have two gaps, each right after a full stop. Without this count, a question
    // that ran everything together into one paragraph would pass the loop above.
    EXPECT_EQ(said.count(QStringLiteral(". \r\r")), 2) << said.toStdString();
}

}  // namespace
