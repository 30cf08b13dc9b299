// Posting meals and deposits to student and family accounts, inside the posting transaction
// that the meal or deposit report opened.
//
// On the shared server every posting first changes the account's row in place ("SET Balance =
// Balance"), which makes sure exactly one row exists and holds it for this transaction, so that
// another station waits for the row. A data file is held whole by the posting transaction from
// its first write on, so there the row is only counted. The new values are then computed from the
// stored ones, not from a copy loaded earlier, so a change made meanwhile by another station is
// never overwritten, and the values written are read back into the buffers for the history row.
// What the account's look-up read moments before is the stored row as long as the held file has
// not changed since, and is used instead of reading the row a second time. A report's posting
// reads its accounts by stretches of its list (vrn_posting_stretch.cpp): an account its open
// stretch holds is charged or credited from what the stretch read (held as it was read) and
// changed since, and written when the stretch closes.
#include "store/vrn.h"

#include "app/app.h"
#include "store/account_support.h"
#include "store/posting_money.h"
#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <utility>
#include <stdexcept>

namespace {

QVariant idValue(const QString& id)
{
    bool ok = false;
    const qint64 n = id.trimmed().toLongLong(&ok);
    return ok ? QVariant(n) : QVariant(id);
}

// Locks the account's row for the posting; the number of rows it matched (-1 on an error).
// Texts that are no account number (the lock row's -1 among them) match nothing.
qint64 holdRow(db::Connection& c, const QString& sql, const QString& id)
{
    if (!AccountSupport::accountNumber(id))
        return 0;
    if (!c.execute(sql, {idValue(id)}))
        return -1;
    return c.changes();
}

const QString kHoldStudent = QStringLiteral("UPDATE Students SET Balance = Balance WHERE ID = ?");
const QString kHoldFamily = QStringLiteral("UPDATE Families SET Family_Amt = Family_Amt WHERE FamilyID = ?");

}  // namespace

VRN::PostResult VRN::missing(const QString& message, const QString& explanation)
{
    // Asked by the posting once it has let go of its rows and the lock, never while it holds them.
    m_unposted = {message, explanation};
    return PostResult::Missing;
}

namespace {

using AccountSupport::numberArray;
using AccountSupport::sortedNumbers;

// The one order in which every writer of several rows holds them on the server: the pending rows
// first (a posting removes its listed entries before anything else), then the accounts from the
// lowest number up, then the families from the lowest number up. Writers that keep it never wait
// for each other in a circle. Each kind is held by one statement; its rows are sorted before they
// are locked, so the statement takes them in that order.
const QString kHoldStudentsInOrder =
    QStringLiteral("SELECT ID, FamilyID FROM Students WHERE ID = ANY (CAST(? AS bigint[])) ORDER BY ID FOR NO KEY UPDATE");
const QString kHoldFamiliesInOrder = QStringLiteral(
    "SELECT FamilyID FROM Families WHERE FamilyID = ANY (CAST(? AS bigint[])) ORDER BY FamilyID, rowid FOR NO KEY UPDATE");

}  // namespace

bool VRN::HoldForPosting(const QStringList& accountIDs, bool withFamilies, const QStringList& familyIDs)
{
    if (!RBData || !RBData->hasSessionLocks())
        return true;
    QStringList families = familyIDs;
    const QList<qint64> students = sortedNumbers(accountIDs);
    if (!students.isEmpty()) {
        QVector<QStringList> rows;
        if (!RBData->selectTexts(kHoldStudentsInOrder, {numberArray(students)}, rows)) {
            CheckError(QStringLiteral("HoldForPosting"), 1);
            return false;
        }
        if (withFamilies)
            for (const QStringList& row : std::as_const(rows))
                families << row.value(1);
    }
    const QList<qint64> familyNumbers = sortedNumbers(families);
    if (familyNumbers.isEmpty())
        return true;
    QVector<QStringList> rows;
    if (!RBData->selectTexts(kHoldFamiliesInOrder, {numberArray(familyNumbers)}, rows)) {
        CheckError(QStringLiteral("HoldForPosting"), 3);
        return false;
    }
    return true;
}

bool VRN::HoldAccountsReading(const QVector<qint64>& numbers, const QStringList& columns, QVector<QStringList>& rows)
{
    rows.clear();
    if (!RBData || !RBData->hasSessionLocks())
        return true;
    QList<qint64> sorted(numbers.begin(), numbers.end());
    std::sort(sorted.begin(), sorted.end());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    if (sorted.isEmpty())
        return true;
    // The order and the lock of kHoldStudentsInOrder.
    if (!RBData->selectTexts(QStringLiteral("SELECT ID, ") + columns.join(QStringLiteral(", ")) +
                                 QStringLiteral(" FROM Students WHERE ID = ANY (CAST(? AS bigint[])) ORDER BY ID FOR NO "
                                                "KEY UPDATE"),
                             {numberArray(sorted)}, rows)) {
        CheckError(QStringLiteral("HoldForPosting"), 1);
        return false;
    }
    return true;
}

bool VRN::HoldFamilyAndMembers(qint64 familyID, const QStringList& memberIDs)
{
    if (!RBData || !RBData->hasSessionLocks())
        return true;
    // The accounts that name the family now and those that will: all of them before the family.
    QVector<QStringList> rows;
    if (!RBData->selectTexts(QStringLiteral("SELECT ID FROM Students WHERE ID = ANY (CAST(? AS bigint[])) OR FamilyID = ? "
                                            "ORDER BY ID FOR NO KEY UPDATE"),
                             {numberArray(sortedNumbers(memberIDs)), familyID}, rows) ||
        !RBData->selectTexts(kHoldFamiliesInOrder, {numberArray({familyID})}, rows)) {
        CheckError(QStringLiteral("FamilySave"), 12);
        return false;
    }
    return true;
}

namespace {

// The posting columns of one account or family, in the order VRN::postingColumns gives them.
const QString kReadStudent =
    QStringLiteral("SELECT ") + VRN::postingColumns(false).join(QStringLiteral(", ")) +
    QStringLiteral(" FROM Students WHERE ID = ?");
const QString kReadFamily = QStringLiteral("SELECT ") + VRN::postingColumns(true).join(QStringLiteral(", ")) +
                            QStringLiteral(" FROM Families WHERE FamilyID = ?");

// The stored posting columns of an account (as texts) and how many rows have its number; rows
// -1 and failedAt set when a statement failed.
struct StoredRow {
    qint64 rows = 0;
    qint64 failedAt = 0;
    QStringList values;
};

}  // namespace

const QStringList& VRN::postingColumns(bool family)
{
    static const QStringList student = {QStringLiteral("Balance"),   QStringLiteral("Breakfasts"),
                                        QStringLiteral("Lunches"),   QStringLiteral("Milks"),
                                        QStringLiteral("Snacks"),    QStringLiteral("Ala_Carte"),
                                        QStringLiteral("Last_Transaction_Date")};
    static const QStringList familyColumns = {QStringLiteral("Family_Amt")};
    return family ? familyColumns : student;
}

QVector<qsizetype> VRN::postingPositions(bool family, const QStringList& columns)
{
    return AccountSupport::columnPositions(postingColumns(family), columns);
}

void VRN::keepPostingRead(bool family, qint64 number, int rows, QStringList values)
{
    PostingRead& kept = family ? m_familyRead : m_studentRead;
    kept = PostingRead{};
    const std::optional<qint64> mark = RBData ? RBData->unchangedMark() : std::nullopt;
    if (!mark || number <= 0)
        return;
    kept.number = number;
    kept.rows = rows;
    kept.mark = *mark;
    kept.values = std::move(values);
}

std::optional<VRN::PostingRead> VRN::takePostingRead(bool family, qint64 number)
{
    PostingRead& kept = family ? m_familyRead : m_studentRead;
    std::optional<PostingRead> result;
    const std::optional<qint64> mark = RBData ? RBData->unchangedMark() : std::nullopt;
    if (kept.number > 0 && kept.number == number && mark && *mark == kept.mark)
        result = std::move(kept);
    kept = PostingRead{};
    return result;
}

namespace {

// The stored row of the account for its posting, held as the connection needs: what the
// posting's stretch read (and holds) of it; else on the server the row is locked first; on a held
// data file it is counted by the read itself, or taken from the look-up that read it moments
// before. The read names the posting columns in their order.
StoredRow storedForPosting(db::Connection& c, const QString& hold, const QString& read, const QString& id,
                           const std::optional<VRN::PostingRead>& kept, const QVector<QStringList>* held, bool family)
{
    StoredRow stored;
    if (held) {
        static const QVector<qsizetype> studentAt = VRN::postingPositions(false, VRN::accountLoadColumns());
        static const QVector<qsizetype> familyAt = VRN::postingPositions(true, VRN::familyLoadColumns());
        stored.rows = held->size();
        if (!held->isEmpty())
            for (const qsizetype k : family ? familyAt : studentAt)
                stored.values << held->first().value(k);
        return stored;
    }
    QVector<QStringList> rows;
    if (!c.holdsDatabase()) {
        stored.rows = holdRow(c, hold, id);
        if (stored.rows < 0) {
            stored.failedAt = 1;
            return stored;
        }
        if (stored.rows != 1)
            return stored;
        if (!c.selectTexts(read, {idValue(id)}, rows) || rows.size() != 1) {
            stored.rows = -1;
            stored.failedAt = 2;
            return stored;
        }
        stored.values = rows.first();
        return stored;
    }
    if (kept) {
        stored.rows = kept->rows;
        stored.values = kept->values;
        return stored;
    }
    const auto number = AccountSupport::accountNumber(id);
    if (!number)
        return stored;
    if (!c.selectTexts(read, {*number}, rows)) {
        stored.rows = -1;
        stored.failedAt = 2;
        return stored;
    }
    stored.rows = rows.size();
    if (!rows.isEmpty())
        stored.values = rows.first();
    return stored;
}

}  // namespace

VRN::PostResult VRN::PostStudentMeal(const QString& id, const MealCharge& charge)
{
    if (!RBData)
        return PostResult::Failed;
    App& a = app();
    const auto number = AccountSupport::accountNumber(id);
    const QVector<QStringList>* held = number ? StretchRows(false, *number) : nullptr;
    const StoredRow stored = storedForPosting(*RBData, kHoldStudent, kReadStudent, id,
                                              held ? std::nullopt : takePostingRead(false, number.value_or(0)), held,
                                              false);
    if (stored.rows < 0) {
        CheckError(QStringLiteral("PostOpenRecord"), stored.failedAt);
        return PostResult::Failed;
    }
    if (stored.rows != 1) {
        return missing(
            QStringLiteral("Error happened while posting to student account ") + id +
                QStringLiteral(". This student may not exist."),
            QStringLiteral("You may try and cancel from this transaction, fix the issue and try the report again. This "
                           "student will not be charged for this meal but will appear on the report. The safer option "
                           "would be to write this number down, continue with the report and fix it later. Which would "
                           "you like to do?"));
    }
    const QStringList& v = stored.values;
    using db::RecordSet;
    QString balance, alaCarte;
    if (!PostingMoney::plus(v[0], -CentsValue(charge.price), &balance) ||
        !PostingMoney::plus(v[5], CentsValue(charge.alaCarte), &alaCarte))
        throw std::overflow_error("account total out of range");
    // A count reads as RecordSet::asInteger reads the stored value (its text form cuts the same).
    const qint64 breakfasts = RecordSet::asInteger(v[1]) + charge.breakfasts;
    const qint64 lunches = RecordSet::asInteger(v[2]) + charge.lunches;
    const qint64 milks = RecordSet::asInteger(v[3]) + charge.milks;
    const qint64 snacks = RecordSet::asInteger(v[4]) + charge.snacks;
    const QString lastDate = charge.lastTransactionDate.isEmpty() ? v[6] : charge.lastTransactionDate;
    // In a stretch the account is written when the stretch closes, once for all its entries.
    const bool kept = held && StretchChange(false, *number,
                                            {{QStringLiteral("Balance"), balance},
                                             {QStringLiteral("Breakfasts"), breakfasts},
                                             {QStringLiteral("Last_Transaction_Date"), lastDate},
                                             {QStringLiteral("Lunches"), lunches},
                                             {QStringLiteral("Milks"), milks},
                                             {QStringLiteral("Snacks"), snacks},
                                             {QStringLiteral("Ala_Carte"), alaCarte}},
                                            QStringLiteral("PostOpenRecord"), 4);
    if (!kept &&
        !RBData->execute(QStringLiteral("UPDATE Students SET Balance = ?, Breakfasts = ?, Last_Transaction_Date = ?, "
                                        "Lunches = ?, Milks = ?, Snacks = ?, Ala_Carte = ? WHERE ID = ?"),
                         {balance, breakfasts, lastDate, lunches, milks, snacks, alaCarte, idValue(id)})) {
        CheckError(QStringLiteral("PostOpenRecord"), 4);
        return PostResult::Failed;
    }
    a.Balance = balance;
    a.Breakfasts = QString::number(breakfasts);
    a.Lunches = QString::number(lunches);
    a.Milks = QString::number(milks);
    a.Snacks = QString::number(snacks);
    a.Ala_Carte = alaCarte;
    a.Last_Transaction_Date = lastDate;
    return PostResult::Posted;
}

VRN::PostResult VRN::PostFamilyMeal(const QString& familyID, const QString& price)
{
    if (!RBData)
        return PostResult::Failed;
    App& a = app();
    const auto number = AccountSupport::accountNumber(familyID);
    const QVector<QStringList>* held = number ? StretchRows(true, *number) : nullptr;
    const StoredRow stored = storedForPosting(*RBData, kHoldFamily, kReadFamily, familyID,
                                              held ? std::nullopt : takePostingRead(true, number.value_or(0)), held,
                                              true);
    if (stored.rows < 0) {
        CheckError(QStringLiteral("PostFamilyMeal"), stored.failedAt);
        return PostResult::Failed;
    }
    const QString explanation =
        QStringLiteral("You may try and cancel from this transaction, fix the issue and try the report again. The "
                       "student with the family problem is: ") +
        a.ID +
        QStringLiteral(". This student will not be charged for this meal but will appear on the report. The safer "
                       "option would be to write this number down, continue with the report and fix it later. Which "
                       "would you like to do?");
    if (stored.rows == 0)
        return missing(QStringLiteral("Error happened while posting to family number ") + familyID +
                           QStringLiteral(" and the family seems not to exist."),
                       explanation);
    if (stored.rows > 1)
        return missing(QStringLiteral("Error happened while posting to family number ") + familyID +
                           QStringLiteral(": the family is stored more than once."),
                       explanation);
    QString balance;
    if (!PostingMoney::plus(stored.values[0], -CentsValue(price), &balance))
        throw std::overflow_error("family balance out of range");
    const bool kept = held && StretchChange(true, *number, {{QStringLiteral("Family_Amt"), balance}},
                                            QStringLiteral("PostFamilyMeal"), 4);
    if (!kept && !RBData->execute(QStringLiteral("UPDATE Families SET Family_Amt = ? WHERE FamilyID = ?"),
                                  {balance, idValue(familyID)})) {
        CheckError(QStringLiteral("PostFamilyMeal"), 4);
        return PostResult::Failed;
    }
    a.FamBalance = balance;
    return PostResult::Posted;
}

namespace {

// The balance, deposit total and status of one account or family for a deposit, read after its
// row is held (a real posting on the server); none when the number is no account number, has no
// single row or a statement failed (that one reported).
std::optional<QStringList> depositRow(VRN& vrn, bool family, const QString& hold, const QString& read, const QString& id,
                                      bool real, const QString& routine)
{
    if (!vrn.RBData)
        return std::nullopt;
    db::Connection& c = *vrn.RBData;
    // Only an account number is posted to. A held data file needs no hold: the read below
    // counts the rows.
    const auto number = AccountSupport::accountNumber(id);
    if (real && !number)
        return std::nullopt;
    if (const QVector<QStringList>* held = number ? vrn.StretchRows(family, *number) : nullptr) {
        // What the posting's stretch read (and holds) of it, with what the posting credited since.
        if (held->size() != 1)
            return std::nullopt;
        static const QVector<qsizetype> studentAt = AccountSupport::columnPositions(
            {QStringLiteral("Balance"), QStringLiteral("Deposit_Total"), QStringLiteral("Status")},
            VRN::accountLoadColumns());
        static const QVector<qsizetype> familyAt = AccountSupport::columnPositions(
            {QStringLiteral("Family_Amt"), QStringLiteral("Dep_Total"), QStringLiteral("Status")},
            VRN::familyLoadColumns());
        QStringList row;
        for (const qsizetype k : family ? familyAt : studentAt)
            row << held->first().value(k);
        return row;
    }
    if (real && !c.holdsDatabase()) {
        const qint64 held = holdRow(c, hold, id);
        if (held < 0)
            vrn.CheckError(routine, 1);
        if (held != 1)
            return std::nullopt;
    }
    QVector<QStringList> rows;
    if (!c.selectTexts(read, {idValue(id)}, rows)) {
        vrn.CheckError(routine, 1);
        return std::nullopt;
    }
    if (rows.size() != 1)
        return std::nullopt;
    return rows.first();
}

// The new balance and deposit total after the credit; none when one would leave the money range
// (asked about like any refused credit; nothing wraps).
std::optional<std::pair<QString, QString>> credited(const QStringList& row, const QString& amount)
{
    const qint64 credit = CentsValue(amount);
    QString balance, total;
    if (!PostingMoney::plus(row.value(0), credit, &balance) || !PostingMoney::plus(row.value(1), credit, &total))
        return std::nullopt;
    return std::make_pair(balance, total);
}

// How a credit is written: a real deposit, a moved balance (the balance only), or a trial
// (nothing written; the buffers get the figures a deposit would give).
enum class Credit { Deposit, Moved, Trial };

qint64 postStudentDeposit(VRN& vrn, const QString& id, const QString& amount, Credit credit)
{
    const bool real = credit != Credit::Trial;
    // The bulk accounts (IDs below 0) have no row: their deposits only count on the report.
    if (NumericValue(id) < 0)
        return 1;
    const QString routine = QStringLiteral("StudentPostDeposit");
    const auto row = depositRow(vrn, false, kHoldStudent,
                                QStringLiteral("SELECT Balance, Deposit_Total, Status FROM Students WHERE ID = ?"), id,
                                real, routine);
    const auto sums = row ? credited(*row, amount) : std::nullopt;
    if (!sums)
        return 0;
    App& a = app();
    // In a stretch the account is written when the stretch closes, once for all its credits.
    const auto number = AccountSupport::accountNumber(id);
    const auto kept = [&](const db::Record& values) {
        return number && vrn.StretchChange(false, *number, values, routine, 3);
    };
    if (credit == Credit::Deposit) {
        const QString today = a.clock().today().toString(QStringLiteral("yyyy-MM-dd"));
        if (!kept({{QStringLiteral("Balance"), sums->first},
                   {QStringLiteral("Deposit_Total"), sums->second},
                   {QStringLiteral("Last_Deposit"), App::SDollars(amount)},
                   {QStringLiteral("Last_Deposit_Date"), today}}) &&
            !vrn.RBData->execute(QStringLiteral("UPDATE Students SET Balance = ?, Deposit_Total = ?, Last_Deposit = ?, "
                                                "Last_Deposit_Date = ? WHERE ID = ?"),
                                 {sums->first, sums->second, App::SDollars(amount), today, idValue(id)})) {
            vrn.CheckError(routine, 3);
            return 0;
        }
    } else if (credit == Credit::Moved) {
        if (!kept({{QStringLiteral("Balance"), sums->first}}) &&
            !vrn.RBData->execute(QStringLiteral("UPDATE Students SET Balance = ? WHERE ID = ?"),
                                 {sums->first, idValue(id)})) {
            vrn.CheckError(routine, 3);
            return 0;
        }
    }
    a.Balance = sums->first;
    a.Deposit_Total = credit == Credit::Moved ? row->value(1) : sums->second;
    a.Status = row->value(2);
    return 1;
}

qint64 postFamilyDeposit(VRN& vrn, const QString& familyID, const QString& amount, Credit credit)
{
    const bool real = credit != Credit::Trial;
    const QString routine = QStringLiteral("FamilyPostDeposit");
    const auto row = depositRow(vrn, true, kHoldFamily,
                                QStringLiteral("SELECT Family_Amt, Dep_Total, Status FROM Families WHERE FamilyID = ?"),
                                familyID, real, routine);
    const auto sums = row ? credited(*row, amount) : std::nullopt;
    if (!sums)
        return 0;
    // In a stretch the family is written when the stretch closes, once for all its credits.
    const auto number = AccountSupport::accountNumber(familyID);
    const bool kept =
        credit != Credit::Trial && number &&
        vrn.StretchChange(true, *number,
                          credit == Credit::Moved
                              ? db::Record{{QStringLiteral("Family_Amt"), sums->first}}
                              : db::Record{{QStringLiteral("Family_Amt"), sums->first},
                                           {QStringLiteral("Dep_Total"), sums->second}},
                          routine, 3);
    const bool written =
        credit == Credit::Trial || kept ||
        (credit == Credit::Moved
             ? vrn.RBData->execute(QStringLiteral("UPDATE Families SET Family_Amt = ? WHERE FamilyID = ?"),
                                   {sums->first, idValue(familyID)})
             : vrn.RBData->execute(QStringLiteral("UPDATE Families SET Family_Amt = ?, Dep_Total = ? WHERE FamilyID = ?"),
                                   {sums->first, sums->second, idValue(familyID)}));
    if (!written) {
        vrn.CheckError(routine, 3);
        return 0;
    }
    App& a = app();
    a.FamBalance = sums->first;
    a.FamDepTotal = credit == Credit::Moved ? row->value(1) : sums->second;
    a.FamStatus = row->value(2);
    return 1;
}

}  // namespace

qint64 VRN::PostStudentDeposit(const QString& id, const QString& amount)
{
    return postStudentDeposit(*this, id, amount, Credit::Deposit);
}

qint64 VRN::PostStudentDepositTrial(const QString& id, const QString& amount)
{
    return postStudentDeposit(*this, id, amount, Credit::Trial);
}

qint64 VRN::PostFamilyDeposit(const QString& familyID, const QString& amount)
{
    return postFamilyDeposit(*this, familyID, amount, Credit::Deposit);
}

qint64 VRN::PostFamilyDepositTrial(const QString& familyID, const QString& amount)
{
    return postFamilyDeposit(*this, familyID, amount, Credit::Trial);
}

qint64 VRN::PostStudentMovedBalance(const QString& id, const QString& amount)
{
    return postStudentDeposit(*this, id, amount, Credit::Moved);
}

qint64 VRN::PostFamilyMovedBalance(const QString& familyID, const QString& amount)
{
    return postFamilyDeposit(*this, familyID, amount, Credit::Moved);
}
