#pragma once

#include "platform/db/connection.h"
#include "store/account_support.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>
#include <optional>

// The plan of a table restore, made from the file and from what the table holds now before
// anything changes: which stored record each row of the file is and what each number inside a
// row names now, by one rule (the record's identity where the file carries it and it names a
// stored record; else the stored record with the file's number and names, entered again by hand;
// else none, and that is named), which stored records the file does not hold, which rows are
// stored already, posted since or left out and why, under which key a row brought back is stored,
// and what the question says. Widget-free and free of the database object, so that its rules are
// tested as shapes.
namespace TableRestorePlan {

// A row of the table as it is stored now, or of the file.
struct Row {
    qint64 key = 0;          // the lasting key (0: none, a file without keys, or a table without them)
    QString identity;        // the record's identity (empty: none, a file written before records had them)
    QString number;          // the account ID or family number as the program writes it (empty: none)
    QStringList names;       // Last and First, where the table has them
    QStringList values;      // every value of the row, in the file's column order
    QStringList absent;      // for a stored row: its values in the table's columns the file does not hold
    qsizetype line = -1;     // the file's line (index), for a row of the file
    // For a row of the file, one for each of the table's references: the key and the identity
    // the file holds beside the number (empty: none).
    QStringList referenceKeys;
    QStringList referenceIdentities;
};

// The number of an account row ("101", "-2"; the ID as the program writes it), of a family row
// ("57"), or empty when the text names none.
QString accountNumberText(const QString& text);
QString familyNumberText(const QString& text);
// A pending entry's account as the program writes it: "101", "F57", "-2"; the text unchanged when
// it is none of these (the row check refuses such a file before).
QString entryAccountText(const QString& text);

// The column's index in the header (any letter case), -1 when it has none.
qsizetype columnIndex(const QStringList& header, const QString& column);
// Whether the restore's table is the one named (any letter case, as the window and files name it).
bool isTable(const QString& table, const char* name);
// Sets the row's number, names and identity from its values (header: the columns of its values),
// as the restore of the table tells a record: an account's ID, a family's number, Last and First.
void nameRow(const QString& table, const QStringList& header, Row& row);
// The same, its columns found once for the rows of one header.
class RowNamer {
public:
    RowNamer(const QString& table, const QStringList& header);
    void operator()(Row& row) const;

private:
    bool m_records = false, m_students = false;
    qsizetype m_identity = -1, m_number = -1, m_last = -1, m_first = -1;
};

// What becomes of each row of the file and of each stored row.
struct Matched {
    // For each file row (same order): the stored row it is (index into stored), or -1 for a new one.
    QVector<qsizetype> storedOf;
    // For each file row: its key is another stored record's (a file of another data file, or of
    // another copy of this one), so it is stored under a key of its own.
    QVector<bool> keyTaken;
    // For each file row of a file without identities: the stored row its key names when that is
    // plainly another record (-1: none), which the question names.
    QVector<qsizetype> keyOfAnother;
    // The stored rows the file does not hold (indexes into stored).
    QVector<qsizetype> unmatched;
};

// Whose keys a file carries: this data file's (it says so), an older backup's that does not say
// which data file wrote it, or none that count here (a file without keys, or another data file's).
enum class FileKeys { Own, Unsaid, None };

// Which stored row each file row is.
// identities: the stored row of the row's identity, whatever its key, number and names are now.
// Otherwise, keys Own or Unsaid: the stored row of its key when it is plainly the same record
// (sameRecord: for a file written here, the number or one of the names agree, or the entry's moment,
// kind and amount; for an older file that does not say, the number or both names, or the entry's
// moment, number and amount); otherwise keyTaken, and keyOfAnother names the stored row.
// Then, enteredAgain: a row not found so is the stored record with its number and names, when one
// was entered again by hand.
// None without identities: the stored row with its number (byValues: with all its values, for
// pending entries), each stored row taken once, in key order.
struct MatchRules {
    FileKeys keys = FileKeys::None;
    bool identities = false;
    bool byValues = false;
    bool enteredAgain = false;
    std::function<bool(const Row& file, const Row& stored)> sameRecord;
};
Matched match(const QVector<Row>& file, const QVector<Row>& stored, const MatchRules& rules);

// For a file whose keys do not count here: each number the file holds under other names than are
// stored now, in the question's words ("the backup holds 101 as Smyth, Ann; 101 is now Smith, Ann").
QStringList renamedNumbers(const QVector<Row>& file, const QVector<Row>& stored, const Matched& matched);
// A record's names as the restore shows them: "Smith, Ann"; a family's "Jones" when it has no first.
QString shownNames(const QStringList& names);

// The rows of the file that are stored already value for value, each stored row standing for one
// file row only (indexes into file).
QVector<qsizetype> storedAlready(const QVector<Row>& file, const QVector<Row>& stored);

// ---- What the numbers inside a row name ----
// A record that a row may name by number (an account or a household), as it is stored now.
struct Holder {
    qint64 key = 0;
    QString number;     // as the program writes it
    QStringList names;  // Last and First
    QString identity{};  // empty: none
    // An account: the household it names. A household: the accounts it lists, by number and by
    // names ("Last, First"), and the names of the accounts that name it.
    QString household{};
    QStringList members{}, memberNames{}, linkedNames{};
};
class Holders {
public:
    void add(const Holder& holder);
    const Holder* ofKey(qint64 key) const;
    const Holder* ofIdentity(const QString& identity) const;
    // Every record, by its key.
    const QHash<qint64, Holder>& all() const { return m_byKey; }
    // The record under the number (of a household kept in several rows, the first); none: null.
    const Holder* ofNumber(const QString& number) const;

private:
    QHash<qint64, Holder> m_byKey;
    QHash<QString, qint64> m_keyOfNumber;
    QHash<QString, qint64> m_keyOfIdentity;
};
struct Named {
    Holders accounts, households;
    // For the member lists: every household row with its list, in key order.
    QVector<AccountSupport::ListRow> lists;
};

// How a column names other records: a pending entry's account or household ("101", "F57"), a
// child's household, a household's member list ("2:101:102:"), or a history row's account or
// household (a bare number of either).
enum class Naming { Entry, Household, Members, Number };
struct Reference {
    QString column;          // the column that holds the number
    QString keyColumn;       // the column beside it in the keyed backups of the previous version: the record's key
    QString identityColumn;  // the column beside it in the program's backups: the named record's identity
    Naming naming;
};
// The references of the table's rows (none for a table whose rows name no record by number).
const QVector<Reference>& references(const QString& table);
// Whether the column is the key or identity column of one of the table's references.
bool referenceKeyColumn(const QString& table, const QString& column);

// What a backup writes beside the value: the identity of the record it names now ("" when it
// names none); for a member list, one for each member (empty: no account holds it), joined by ":".
QString referenceIdentities(Naming naming, const QString& value, const Named& now);

// The record a pending entry's account names now ("101", or a household's "F57"): numbered false
// for an account that names no record (a bulk account); holder null where no record holds the number.
struct EntryHolder {
    bool numbered = false;
    const Holder* holder = nullptr;
};
EntryHolder entryHolder(const QString& value, const Named& now);

// What the file holds beside a number that names a record: nothing (an older file, or keys that
// count for another data file), the record's lasting key (a keyed file written here by the
// previous version: "0" or empty, none), or its identity (empty: it named none at the backup).
struct Beside {
    enum Kind { Nothing, Key, Identity };
    Kind kind = Nothing;
    QString text;
};
// The row that holds the number, as the file has it: its number and names, and a pending entry's
// name (MealName).
struct Holding {
    QString number;
    QStringList names;
    QString entryName;
};



// Where the file names a record by a number that another record holds now, beside the key or
// identity of the record it named (a number the office corrected in the file, or one given again
// since): each as "family 58 Smith by number but means family 57 Jones". The restore follows the
// record meant.
QStringList keyOverNumber(Naming naming, const QString& value, const Beside& beside, const Named& now);

// What becomes of the value when a row is restored.
struct Reached {
    QString value;          // the value to store: the number the named record has now
    bool leftOut = false;   // an entry whose record is gone, or is no longer the one it named
    QString why;            // for an entry left out, in words ("its account is no longer stored")
    QStringList unlinked;   // the numbers unlinked or taken out of the list, as the file held them: their record is gone
    // The same, where no record under the number now is the one the backup names (another holds
    // it, or none; or the file names none beside the number, and the one holding it now has other
    // names).
    QStringList unlinkedOther;
    bool confirmed = false; // the named record is the one the backup named
    // A number whose identity cell names another stored record than the number does, while the
    // row (an entry's name, a child, a household) is the number's record's: a sort that left a
    // column behind. Each record in words ("101 Adams, Bo"); the row is refused.
    QString byNumber, byIdentity;
};
// Who the number names, by one rule: the record of the identity (or of the key, when its number
// or names agree) beside it; else the stored record with the file's number whose names agree with
// the row (entered again by hand: an entry's name is its account's or its household's or one of
// the household's members'; a child's household lists her or has her surname; a member names the
// household or has its surname); else none, and the entry is left out or the link unlinked. A file
// that carries nothing beside the numbers leaves out an entry whose name is not that of its
// number's holder now; a history row of a record gone stays under its number, as its delete left
// its history.
Reached reach(Naming naming, const QString& value, const Beside& beside, const Holding& row, const Named& now);
// Whether a pending entry's name is the name of the record (as the till and the deposit window
// write it: "Last, First" of an account, at most 29 characters; of a household, its surname in it
// or one of its members' names, as a family deposit at the till is written).
bool entryNameAgrees(const QString& entryName, const Holder& holder, bool household);

// ---- What a restore changes, in the words of its question ----
// The pending entries of the rows (indexes), by kind and with their money: "4 lunches, 1 milk and
// 1 deposit of 7.00" (header: the columns of the rows' values).
// Deposits taken in and paid out are counted apart ("2 deposits of 7.00 in all and 1 deposit of -5.00").
QString entriesInWords(const QStringList& header, const QVector<Row>& rows, const QVector<qsizetype>& which);
// One pending entry by its kind and money: "a lunch", "a milk", "an a la carte sale of 1.25",
// "a deposit of 20.00".
QString entryInWords(const QStringList& header, const Row& row);
// A money cell in cents as the store keeps it (a float's text may carry noise, "19.649999999999999").
qint64 moneyCents(const QString& text);
// A number written as plain decimal digits ("-12.50", " 7 "): its digits and how many of them
// follow the point; nothing for any other text, or more digits than a double holds.
struct Decimal {
    qint64 mantissa = 0;
    int scale = 0;
};
std::optional<Decimal> plainDecimal(const QString& text);

// ---- The plan of a restore ----
// A table backup as the restore's first step read and checked it (TableRestoreFile::read).
struct File {
    QStringList header;           // the table's columns, as the file names them ("rowid": the key)
    QVector<TableRestorePlan::Row> rows;
    qsizetype keyColumn = -1;     // the key column in header, -1 when the file carries no keys
    qsizetype identityColumn = -1;  // the identity column in header, -1 when the file carries none
    QString origin;               // the data file that wrote it, when the file says (empty: not said)
    QVector<bool> referencesKeyed;  // for each of the table's references: the file carries its keys
    QVector<bool> referencesIdentified;  // and its identities
    QString messageText;          // the Message table's text
    bool empty = false;           // no rows (for the Message table: no text line)
};

// What is stored now, read in the restore's change before anything changes.
struct Stored {
    QVector<Row> rows;         // the table's rows under their keys, in the file's column order (not the lock row)
    Named named;               // every account and household, for a table whose rows name them
    QString origin;            // the name of this data file (empty: it has none)
    QSet<QString> numeric;     // the table's columns (lower case) that hold numbers
    // The table's columns the file does not hold (each stored row's values in them: Row::absent):
    // a row written in place keeps nothing in them.
    QStringList absent;
    bool lockRowKept = false;  // the accounts' lock row is there
    qint64 lockRowKey = 0;
    QString lockRowIdentity;
    // The keys of records gone whose applications are kept apart, with the number and identity
    // (empty: not known) of the record each link names.
    struct Apart {
        QString number, identity;
    };
    QHash<qint64, QVector<Apart>> keptApart;
    // The history of the days the file's entries were made: what a posting wrote, as countPosted
    // counts it; and the identities of the entries those rows post.
    QHash<QString, QHash<QString, qsizetype>> postedByDay;
    QSet<QString> postedIdentities;
};
// The days of the file's pending entries (MealDate), whose history the plan needs.
QStringList entryDays(const File& file);
// Counts a history row (HistoryID, Trans, Amount, and the identity of the entry it posts, empty for
// a row written before history rows held them) into the pool of its day: a row with an identity
// apart from those without, for the entries of a file that carry none.
void countPosted(QHash<QString, qsizetype>& pool, const QString& historyID, const QString& trans, const QString& amount,
                 const QString& identity = QString());

// "101 Cole, Cy" for an account, "57 Cole" for a family; "# 101 Adams, Bo of 2026-12-15" for an entry.
QString shownRecord(const Row& row);
QString shownEntry(const QStringList& header, const Row& row);

// A record the restore gives back an earlier number: it moves through a number no record has,
// so that two swapped numbers never meet.
struct NumberMove {
    qint64 key = 0;  // the stored record's key
    qint64 from = 0, through = 0, to = 0;
};

// A child the restore puts where the restored table says: in her household's list and in no
// other (and, in a Families restore, linked to the household whose restored list names her).
struct Placement {
    qint64 account = 0;     // her key (0: a record the restore adds under a key of its own giving)
    QString number;         // her number after the restore
    qint64 household = 0;   // the household she stands in after it (0: none)
    bool link = false;      // her link is written as well (a Families restore)
};

// A list the office reads: how many there are in all, and the first few in words (made only for
// those, so that a restore of thousands of records words ten).
class Listed {
public:
    static constexpr qsizetype Shown = 10;
    qsizetype size() const { return m_count; }
    bool isEmpty() const { return m_count == 0; }
    const QStringList& first() const { return m_first; }
    template <typename Words>
    void add(const Words& words)
    {
        if (m_first.size() < Shown)
            m_first << words();
        ++m_count;
    }

private:
    qsizetype m_count = 0;
    QStringList m_first;
};

// History rows counted by kind as an office names them ("lunch", "deposit with a reference",
// "lunch ... charged to the family of Amy", "class change"), with their money where the kind's
// amount is money.
struct HistoryByKind {
    struct Kind {
        QString one, many;    // "lunch", "lunches"
        QString after;        // after the count and the money: " charged to the family of Amy"
        qsizetype rows = 0;
        qint64 cents = 0;     // the sum of their amounts
        bool money = true;    // the kind's amounts are money, and every one of them reads
    };
    qsizetype rows = 0;
    QVector<Kind> kinds;      // in the order first met
    // Counts one row by its Trans, Amount and AlaCarte.
    void add(const QString& trans, const QString& amount, const QString& alaCarte);
    // "2 lunches of 5.00 in all, 1 lunch of 2.50 charged to the family of Amy and 1 class
    // change": the most rows first.
    QString inWords() const;
};

// Balances a restore changes, those that go up apart from those that go down, and the first few
// in words: "57 Doe: 5.50 becomes 8.00".
struct BalancesMoved {
    Listed records;
    qsizetype up = 0, down = 0;
    qint64 upCents = 0, downCents = 0;
    void add(const QString& record, qint64 from, qint64 to);
};

// What the store lists as belonging to the records the plan takes away or brings back, read
// after the plan: pending entries stop the restore; the rest is said in the question.
struct Belongs {
    QStringList pending;        // records taken away that have pending entries
    bool photo = false, listPlace = false, application = false, member = false;  // any of them has one
    // The history a record taken away leaves under its number for the record that takes it.
    struct HistoryLeft {
        QString number;     // "1029"
        QString from, by;   // "1029 Doe, Nora", "1129 OBrien, Mia"
        HistoryByKind rows;
    };
    QVector<HistoryLeft> historyLeft;
    // Records brought back with the backup's balance, against the last balance their history
    // shows (what was posted to them after the backup, up to their delete, stays in it).
    BalancesMoved balancesBack;
};

// The stored history rows a History restore with "Clear Table First" removes: those the restore
// does not write back (rows: the plan's rows, each under the number its record has now), posted
// since the backup was made. The balances keep what they posted; statements and claims lose them.
HistoryByKind historyGone(const QStringList& header, const QVector<Row>& rows, const Stored& now);


// The plan's whole difference from what is stored now, in the office's words.
struct Difference {
    // Records written in place, each kind of change apart: "1009 Eve, Ed: F becomes P1" (statuses),
    // "102 Forster, Ann becomes Foster, Ann" (names), "104 Cole, Cy: 10.00 becomes 12.50"
    // (balances), "101 Adams, Bo: Class and Grade go back to the backup's" (any other field).
    Listed statuses, names, fields;
    BalancesMoved balances;
    Listed added;               // records the table does not hold now: "101 Adams, Bo (P1, family 57, balance 10.00)"
    Listed removed;             // records taken away: "101 Dunn, Di (balance -2.50)"
    Listed removedNames;        // the same, as the closing message names them: "101 Dunn, Di"
    bool removedBalances = false;  // a record taken away has a balance, which goes with it
    Listed moves;               // children whose household changes: "Amy Doe goes back from family 60 to family 57"
    QString entriesAdded;       // the pending entries it adds, in words by kind and money
    Listed entriesUnheld;       // of them, those under a number no record holds now: "# 104 Dunn, Ed of 2026-12-15, a lunch"
    Listed entriesChanged;      // entries written in place: "# 101 Adams, Bo of 2026-12-15: a deposit of 25.00 becomes ..."
    Listed keyOverNumber;       // "101 Doe, Amy names family 58 Smith by number but means family 57 Jones"
    Listed takenBack;           // records entered again by hand that take back what was set apart: "101 Adams, Bo"
    // Records known by number and names under whose number a delete set apart what the file
    // cannot say was theirs (it names neither their key nor their identity): it stays apart.
    Listed leftApart;
    // Summaries put back over those stored for the same kind, day, track and adjustment: "the
    // lunch summary of 2026-12-15: Total: 45 becomes 40"; and of those added, those that stand
    // beside one stored for them (without "Clear Table First"), both counted then.
    Listed figures, addedBeside;
};

// Who each row is, what each number in it names now, what goes, what comes back, what is left out
// and why, and what the question says; or why the file cannot be restored.
struct Plan {
    QString refusal;               // the file cannot be restored: why, in words (nothing changes)
    FileKeys keys = FileKeys::None;
    QVector<Row> rows;             // the file's rows, each number in them as the record it names has it now
    QVector<bool> skip;            // rows not stored: stored already, posted, left out, the file's own lock row
    qsizetype storedAlready = 0;   // of them, stored already
    Matched matched;               // which stored record each row is (-1: a new one, or added to the table)
    QVector<qsizetype> removed;    // stored rows the restore takes away (with "Clear Table First")
    // Of them, the records that go with what belongs to them: a household an older file kept in
    // several rows loses one of them only while the file holds another, and keeps its number.
    QVector<qsizetype> recordsGone;
    QStringList posted;            // entries posted since the backup, left out
    QStringList entriesLeftOut;    // entries whose record is gone or another's, with why
    QStringList linksLeftOut;      // links and list places unlinked, as a record gone
    QStringList linksNotTheirs;    // the same, as the record under the number now is another
    QStringList renamed;           // numbers the file holds under other names (a file matched by number)
    QStringList renumbered;        // records given the number the backup holds them under ("503 Cole, Cy becomes 103")
    // Rows of a file without identities whose key names another record here ("the backup holds
    // 1008 Cole, Cy under the key of 1009 Eve, Ed here"): stored as records of their own.
    QStringList keysOfOthers;
    // For each row added to the table (matched.storedOf -1, not skipped): the key it is stored
    // under (0: a key of its own), and the identity (empty: one drawn anew). A row goes back under
    // its key only where no stored record has it and what was kept apart under it (applications)
    // is that record's.
    QVector<qint64> underKey;
    QStringList identityOf;
    QString entriesDeleted;        // the pending entries it deletes, in words
    // For each file row stored in place: the columns it changes (indexes into the file's header,
    // then past it into Stored::absent); empty: the row is stored as it is, and is not written.
    QVector<QVector<qsizetype>> writes;
    QVector<NumberMove> numberMoves;
    QVector<Placement> placements;
    // The numbers of records taken away that another record takes (a row brought back or added
    // under it, or a stored record given it back): that one takes the history left under it
    // (Belongs::historyLeft).
    struct NumberTaken {
        qsizetype stored = -1;  // the record taken away (index into stored)
        QString by;             // the record that takes its number, in words: "1129 OBrien, Mia"
    };
    QVector<NumberTaken> numbersTaken;
    // Records stored already, entered again by hand after a delete, that take back what was set
    // apart under the key and identity the backup gives them (their applications).
    struct TakeBack {
        qsizetype row = -1;  // the file row
        qint64 key = 0;      // the stored record's key
        qint64 apartKey = 0;
        QString apartIdentity;
    };
    QVector<TakeBack> takesBack;
    Difference difference;
    Belongs belongs;
    HistoryByKind historyGone;
};
Plan plan(const QString& table, const File& file, const Stored& now, bool clearFirst);
// Steps of plan(), each in a file of its own: what the rows change, record by record and entry by
// entry; and where each child stands after the restore.
void describe(const QString& table, const File& file, const Stored& now, bool clearFirst, Plan& p);
void place(const QString& table, const File& file, const Stored& now, Plan& p);
// Whether the plan changes anything that is stored (then the question is asked).
bool changesAnything(const Plan& p);

}  // namespace TableRestorePlan
