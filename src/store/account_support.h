#pragma once

#include "platform/db/connection.h"

#include <QString>
#include <functional>
#include <optional>

class VRN;

// Small helpers shared by the account and family operations of the store.
namespace AccountSupport {

// The largest account or family number: far above any the office gives, and stored exactly by both
// back ends and by every number column and report that carries one.
inline constexpr qint64 MaxAccountNumber = 999999999999LL;

// The number of a real account or family typed, scanned or listed as text: a whole number from 1
// to 999,999,999,999, blanks around it ignored, leading zeros allowed ("007" is 7). Anything else
// (empty, letters, fractions, 0, negative numbers such as the lock row's -1, longer numbers) is no
// account.
std::optional<qint64> accountNumber(const QString& text);

// A family number as the family records hold it: the whole part of the text's numeric value
// (12.7 is 12), when from 1 to 999,999,999,999.
std::optional<qint64> familyNumber(const QString& text);

// The account numbers among the texts (accountNumber), each once, from the lowest up.
QList<qint64> sortedNumbers(const QStringList& ids);
// The server's array text of the numbers ("{1,2,3}"), bound to "= ANY (CAST(? AS bigint[]))".
QString numberArray(const QList<qint64>& numbers);
// Where each of the names stands among the columns of a read (letter case ignored): past the end,
// so that a row's value() there is empty, where the read lacks it.
QVector<qsizetype> columnPositions(const QStringList& names, const QStringList& columns);

// Runs "head = ANY (...numbers...) tail serverLock" (the server, one statement; serverLock a row
// lock such as " FOR UPDATE", which a data file held whole by its transaction needs not) or "head
// IN (?, ...) tail" (the data file, as many numbers a statement as it takes values, in a few fixed
// counts) and gives the rows of all of them, each as the program moves its texts. False (the
// error state set) when a statement failed.
bool selectByNumbers(db::Connection& c, const QString& head, const QList<qint64>& numbers, const QString& tail,
                     QVector<QStringList>& rows, const QString& serverLock = QString());

// The text with every double and single quotation mark removed (how some writers clean the texts
// they store).
QString cleanText(const QString& text);

// The first n characters of a text, never splitting a character made of two UTF-16 units.
QString firstCharacters(const QString& text, int n);

// The report that ends the program after a record could not be read or written: shown, then the
// program is asked to quit.
void recordFailure(const QString& lead, const QString& id, const QString& tail = QString());

// The fields of a member list ("2:101:102:") after the count: every field whose numeric value is
// above 0, in order, as written. Empty, zero, negative and non-numeric fields are dropped.
QStringList memberIds(const QString& list);
// A member list written from member IDs: the count, then each ID, every field followed by ":";
// "0" when there is none.
QString memberList(const QStringList& ids);
// The list with every field naming the account `from` put to `to` (nothing: taken out), once:
// the count is made true again, and a member listed twice is listed once.
QString listRewritten(const QString& list, qint64 from, std::optional<qint64> to);
// Whether the list names the account in one of its fields.
bool listNames(const QString& list, qint64 account);

// A household's row with its member list, as the store keeps it (Families: rowid, FamilyID, Students).
struct ListRow {
    qint64 key = 0;
    QString household;  // the FamilyID as stored
    QString list;
};
// The one rule of the member lists: an account linked to a household (0: none) stands in that
// household's list, among the members its count covers, and in no other. rows: every row whose
// list names the account and every row of the household (those in key order). The rows whose
// lists change, as they become (empty: the account stands where it should); a household kept in
// several rows takes the account into its first row, unless another of its rows names it.
QVector<ListRow> listedOnlyIn(const QVector<ListRow>& rows, qint64 account, qint64 household);

// Several statements that must take effect together. Opens a transaction (or, inside one that a
// caller already holds, a savepoint); unless commit() succeeds, everything is undone when the
// object goes away. A failure is reported once, through the store's uniform report, before the
// undo (whose own success would clear the connection's error state).
class AtomicChange {
public:
    AtomicChange(VRN& vrn, const QString& routine);
    ~AtomicChange();
    AtomicChange(const AtomicChange&) = delete;
    AtomicChange& operator=(const AtomicChange&) = delete;

    // True while every statement so far succeeded.
    bool ok() const { return m_ok; }
    // Runs one statement inside the change; after a failure it runs nothing more. A failure is
    // reported with the routine's name and the location.
    bool execute(qint64 location, const QString& sql, const db::Params& params = {});
    // The same, reported under another routine's name.
    bool execute(const QString& routine, qint64 location, const QString& sql, const db::Params& params = {});
    // Marks the change failed without a database report (the caller has told the user).
    void abandon() { m_ok = false; }
    // Marks the change failed at a location (the connection's error state is reported).
    void fail(qint64 location);
    // Makes the change lasting. False (and everything undone) when any step failed.
    bool commit();

private:
    void undo();

    VRN& m_vrn;
    QString m_routine;
    bool m_nested = false;
    bool m_open = false;
    bool m_ok = false;
};

// A save's wait for rows that another writer holds (a report posting at another station) is
// bounded by VRN::SaveLockWaitMs while this object lives; made before the save's change opens, so
// that it ends after the change has ended. Inside an outer bound it changes nothing. A statement
// that gives up is not reported by the store: the save returns Held and its caller tells the user.
class BoundedWait {
public:
    explicit BoundedWait(VRN& vrn);
    ~BoundedWait();
    BoundedWait(const BoundedWait&) = delete;
    BoundedWait& operator=(const BoundedWait&) = delete;

    // True when a statement gave up waiting while the bound was set.
    bool ranOut() const;

private:
    db::Connection* m_connection = nullptr;
    bool m_own = false;
};

// The posting lock for a change of several accounts, families or pending rows made outside a
// posting (Change ID, deleting accounts, the import, the year-end clearing): while a posting runs
// it is refused with the lock message and changes nothing, so the two never hold rows at once.
// Made before the change opens and ended after it has ended. A station that already holds the
// lock (a delete inside a family delete) keeps it. Inside an open transaction whose owner took no
// lock it is refused too: a lock taken there would be given back before that transaction ends,
// leaving its rows held with no lock to keep a posting away.
class PostingLockHold {
public:
    // Whether a lock that another station holds is told here, or left to the caller (a refused
    // statement is told in the database's own words either way); WaitedFor leaves it to the
    // caller once it has been waited for within the bound of every wait (VRN::WaitForPostingLock).
    enum class HeldElsewhere { Said, LeftToCaller, WaitedFor };
    explicit PostingLockHold(VRN& vrn, HeldElsewhere held = HeldElsewhere::Said);
    ~PostingLockHold();
    PostingLockHold(const PostingLockHold&) = delete;
    PostingLockHold& operator=(const PostingLockHold&) = delete;

    // False when the lock was refused (the operator has been told, unless it was left to the
    // caller).
    bool taken() const { return m_taken; }
    // True when it was refused because another station holds it (or took it at that moment).
    bool heldElsewhere() const { return m_heldElsewhere; }

private:
    VRN& m_vrn;
    bool m_own = false;
    bool m_taken = false;
    bool m_heldElsewhere = false;
};

// A read of one record that a lost server cut: its failure is reported (the loss's notice, whose
// Retry connects again), and when Retry has connected and no transaction was cut with the session
// the read runs once more, so that the action goes on as if nothing had happened. True when a
// read succeeded; false after a failure that has been reported (routine, location).
bool readThroughLoss(VRN& vrn, const QString& routine, qint64 location, const std::function<bool()>& read);

// What the operator is told when the posting lock is held, whoever holds it (another station, or
// another posting or open change of this program): one refusal, one text, on either back end.
QString lockHeldText();

// The row ids of the account's pending entries, in row order, as the account's delete question
// lists them; nothing after a failure (reported).
std::optional<QStringList> pendingEntryRows(VRN& vrn, qint64 id);
// The account's delete (as VRN::DeleteRecord) that takes exactly the pending entries listed by
// their row ids: an entry cleared or posted meanwhile, or a lunch stored under the number since,
// deletes nothing (EntriesChanged). Made inside the caller's change, which has compared the account.
enum class AccountDeleted { Deleted, EntriesChanged, Failed };
AccountDeleted deleteAccountWithEntries(VRN& vrn, qint64 id, const QStringList& entries);

// History outlives a deleted account: before an account takes an ID that still has history rows
// (a new account, or an account given a new ID), the user is told that the history would show as
// the account's own (explanation), and of pending entries that no account holds under the ID,
// what each is and that the next report posts it to the account (pendingExplanation). goOn is the
// caption of the button that goes on; true when the ID may be taken (nothing of either, or the
// user chose goOn).
bool takeIdWithLeftHistory(const QString& number, const QString& goOn, const QString& explanation,
                           const QString& pendingExplanation);
// The words for what a deleted account left under an ID (VRN::LeftUnder: "The ID 7 still has 2
// history rows from an account that was deleted."); empty when it has none.
QString leftHistory(VRN& vrn, const QString& number);
// The words for the pending entries that no account holds under an ID (VRN::PendingUnder);
// empty when there are none.
QString leftPending(VRN& vrn, const QString& number);

}  // namespace AccountSupport
