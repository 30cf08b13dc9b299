// Account deletion, the year-end clearing steps, the per-day counters and the account move.
#include "store/vrn.h"

#include "account_fix/externals_folder.h"
#include "app/app.h"
#include "app/date_check.h"
#include "store/account_support.h"
#include "store/application_entries.h"

#include <QDate>

using AccountSupport::accountNumber;
using AccountSupport::AtomicChange;
using AccountSupport::familyNumber;
using AccountSupport::PostingLockHold;

namespace {

// The account's delete: its pending entries, its row and everything else that belongs to it by
// its number (VRN::Belongings), as one change. With entries, exactly those pending entries go
// (their row ids, as the question that asked for the delete listed them): an entry gone
// meanwhile, or another one stored under the number, stops the delete whole (EntriesChanged), so
// that no lunch is taken with the account unasked and none is left pending under a deleted number.
AccountSupport::AccountDeleted deleteAccount(VRN& vrn, qint64 number, const QStringList* entries)
{
    using AccountSupport::AccountDeleted;
    if (!vrn.isOpen())
        return AccountDeleted::Failed;
    // The account's pending entries go with it: no posting may hold them meanwhile.
    const PostingLockHold lock(vrn);
    if (!lock.taken())
        return AccountDeleted::Failed;
    const VRN::RecordGone gone =
        vrn.RecordGoes(VRN::Holder::Account, number, 0,
                       entries ? VRN::PendingOnGo::TakeListed : VRN::PendingOnGo::TakeAll, entries ? *entries : QStringList());
    switch (gone.result) {
    case VRN::RecordGone::Done:
        return AccountDeleted::Deleted;
    case VRN::RecordGone::EntriesChanged:
    case VRN::RecordGone::Refused:
        return AccountDeleted::EntriesChanged;
    case VRN::RecordGone::Failed:
        break;
    }
    return AccountDeleted::Failed;
}

}  // namespace

bool VRN::DeleteRecord(const QString& id)
{
    const auto number = accountNumber(id);
    if (!number)
        return false;
    return deleteAccount(*this, *number, nullptr) == AccountSupport::AccountDeleted::Deleted;
}

AccountSupport::AccountDeleted AccountSupport::deleteAccountWithEntries(VRN& vrn, qint64 id, const QStringList& entries)
{
    return deleteAccount(vrn, id, &entries);
}

std::optional<QStringList> AccountSupport::pendingEntryRows(VRN& vrn, qint64 id)
{
    if (!vrn.isOpen())
        return std::nullopt;
    auto rows = vrn.RBData->select(QStringLiteral("SELECT rowid FROM Meal WHERE MealID = ? ORDER BY rowid"),
                                   {QString::number(id)});
    if (!rows) {
        vrn.CheckError(QStringLiteral("AccountStanding"), 3);
        return std::nullopt;
    }
    QStringList entries;
    for (int r = 0; r < rows->rowCount(); ++r)
        entries << db::RecordSet::asText(rows->at(r, 0));
    return entries;
}

namespace {

// Which clearing: the year-end window's (history and summaries up to dates, carry-over rows)
// or the whole-table one (history and summaries emptied).
enum class Clearing { UpToDates, WholeTables };

bool validDate(const QString& text)
{
    return DateCheck::read(text, false).ok;
}

// The balances carried into the new year: one row per account (and per family when family
// balances are in use), read before any step of the clearing runs, so that clearing the balances
// in the same run does not carry zeros over.
struct CarryOver {
    qint64 id = 0;
    QString balance;
    QString eligibility;
};

bool readCarryOver(VRN& vrn, QVector<CarryOver>& out)
{
    auto students = vrn.RBData->select(QStringLiteral("SELECT ID, Balance, Status FROM Students WHERE ID > 0 ORDER BY ID"));
    if (!students)
        return false;
    for (students->moveFirst(); !students->eof(); students->moveNext())
        out.push_back({students->integer(QStringLiteral("ID")), App::SDollars(students->text(QStringLiteral("Balance"))),
                       students->text(QStringLiteral("Status")).left(1).toUpper()});
    if (!app().FamilyBalance)
        return true;
    auto families =
        vrn.RBData->select(QStringLiteral("SELECT FamilyID, Family_Amt FROM Families WHERE FamilyID > 0 ORDER BY rowid"));
    if (!families)
        return false;
    for (families->moveFirst(); !families->eof(); families->moveNext())
        out.push_back({families->integer(QStringLiteral("FamilyID")),
                       App::SDollars(families->text(QStringLiteral("Family_Amt"))), QString()});
    return true;
}

void postCarryOverRows(const QVector<CarryOver>& rows, AtomicChange& change)
{
    const QDateTime now = app().clock().now();
    const QString mealDate = now.date().toString(QStringLiteral("yyyy-MM-dd"));
    const QString transDate = now.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    const QString insert = QStringLiteral(
        "INSERT INTO History (HistoryID, Trans, Amount, Balance, MealDate, TransNumber, AlaCarte, TransDate, "
        "Eligibility) VALUES (?, 'Year End Balance', ?, ?, ?, 0, '', ?, ?)");
    for (const CarryOver& row : rows)
        if (!change.execute(7, insert, {row.id, row.balance, row.balance, mealDate, transDate, row.eligibility}))
            return;
}

// Runs the data steps of the text in its order inside one change. True when stored.
bool runClearing(VRN& vrn, const QString& steps, Clearing kind, const QString& historyDate,
                 const QString& summariesDate, ProgressSink* progress)
{
    // Runs under the posting lock (taken by the caller).
    AtomicChange change(vrn, QStringLiteral("Year Clear"));
    // On the server the accounts and families are then held whole until the clearing ends, so
    // that no other station's change falls between the balance a carry-over row records and the
    // clearing of that balance (a data file is held whole by the change itself).
    if (change.ok() && vrn.RBData->hasSessionLocks())
        change.execute(7, QStringLiteral("LOCK TABLE Students, Families IN SHARE ROW EXCLUSIVE MODE"));
    QVector<CarryOver> carryOver;
    if (change.ok() && kind == Clearing::UpToDates && steps.contains(QLatin1Char('7')) && !readCarryOver(vrn, carryOver))
        change.fail(7);
    auto title = [progress](const char* text) {
        if (progress)
            progress->setTitle(QLatin1String(text));
    };
    for (const QChar code : steps) {
        if (!change.ok())
            break;
        switch (code.unicode()) {
        case '1':
            title("Clearing Accounts Data...");
            for (const char* sql : {"UPDATE Students SET Milks = 0 WHERE ID > 0",
                                    "UPDATE Students SET Breakfasts = 0 WHERE ID > 0",
                                    "UPDATE Students SET Lunches = 0 WHERE ID > 0",
                                    "UPDATE Students SET Snacks = 0 WHERE ID > 0",
                                    "UPDATE Students SET Ala_Carte = 0 WHERE ID > 0",
                                    "UPDATE Students SET Deposit_Total = 0 WHERE ID > 0",
                                    "UPDATE Students SET Last_Deposit = 0 WHERE ID > 0",
                                    "UPDATE Students SET Last_Deposit_Date = ' ' WHERE ID > 0",
                                    "UPDATE Students SET Last_Transaction_Date = ' ' WHERE ID > 0"})
                change.execute(1, QLatin1String(sql));
            break;
        case '2':
            title("Clearing Account Balances...");
            change.execute(2, QStringLiteral("UPDATE Students SET Balance = '0' WHERE ID > 0"));
            break;
        case '3':
            title("Clearing Family Data...");
            change.execute(3, QStringLiteral("UPDATE Families SET Dep_Total = '0'"));
            break;
        case '4':
            title("Clearing Family Balances...");
            change.execute(4, QStringLiteral("UPDATE Families SET Family_Amt = 0"));
            break;
        case '5':
            title("Clearing History Data...");
            // The question names the days before the cut-off day: a row of that day stays whatever
            // time it carries, also one stored with the bare day.
            if (kind == Clearing::UpToDates)
                change.execute(5, QStringLiteral("DELETE FROM History WHERE TransDate < ?"), {historyDate});
            else
                change.execute(5, QStringLiteral("DELETE FROM History"));
            break;
        case '6':
            title("Clearing Summary Data...");
            // Up to and including the cut-off day: a summary of that day goes whatever time it
            // carries (a meal summary is stored with the time of its posting).
            if (kind == Clearing::UpToDates)
                change.execute(6, QStringLiteral("DELETE FROM Summaries WHERE substr(Date, 1, 10) <= ?"),
                               {summariesDate});
            else
                change.execute(6, QStringLiteral("DELETE FROM Summaries"));
            break;
        case '7':
            if (kind == Clearing::UpToDates)
                postCarryOverRows(carryOver, change);
            break;
        default:
            break;
        }
    }
    return change.commit();
}

void finishClearing(ProgressSink* progress)
{
    if (progress)
        progress->close();
    app().MenuOn();
}

bool wholeTableClearing(VRN& vrn, const QString& steps, ProgressSink* progress)
{
    if (progress)
        progress->setMaximum(0);
    // Under the posting lock: no posting charges or credits an account while the clearing runs.
    // While one runs the clearing is refused with the lock message alone.
    const PostingLockHold lock(vrn);
    if (!lock.taken()) {
        finishClearing(progress);
        return false;
    }
    const bool done = vrn.isOpen() && runClearing(vrn, steps, Clearing::WholeTables, {}, {}, progress);
    if (!done)
        app().ui().message(QStringLiteral("The clearing could not be completed. Nothing was changed."));
    finishClearing(progress);
    return done;
}

}  // namespace

std::optional<VRN::CarryOverRows> VRN::CarryOverRowsSince(const QString& day)
{
    if (!isOpen())
        return std::nullopt;
    auto rows = RBData->select(QStringLiteral("SELECT count(*), max(TransDate) FROM History WHERE Trans = ? AND "
                                              "TransDate >= ?"),
                               {QStringLiteral("Year End Balance"), day});
    if (!rows || rows->rowCount() == 0) {
        CheckError(QStringLiteral("CarryOverRows"), 1);
        return std::nullopt;
    }
    rows->moveFirst();
    CarryOverRows found;
    found.count = rows->value(0).toLongLong();
    found.latestDay = rows->text(1).section(QLatin1Char(' '), 0, 0);
    return found;
}

bool VRN::YearClear(const QString& steps, const QString& historyDate, const QString& summariesDate,
                    ProgressSink* progress)
{
    App& a = app();
    if (steps.contains(QLatin1Char('5')) && !validDate(historyDate)) {
        a.ui().message(QStringLiteral("The history date \"") + historyDate +
                       QStringLiteral("\" is not a valid date. Nothing was cleared."));
        finishClearing(progress);
        return false;
    }
    if (steps.contains(QLatin1Char('6')) && !validDate(summariesDate)) {
        a.ui().message(QStringLiteral("The summaries date \"") + summariesDate +
                       QStringLiteral("\" is not a valid date. Nothing was cleared."));
        finishClearing(progress);
        return false;
    }
    if (progress)
        progress->setMaximum(0);
    // Under the posting lock: no posting charges or credits an account between the balances the
    // carry-over rows record and their clearing. While one runs the clearing is refused with the
    // lock message alone.
    const PostingLockHold lock(*this);
    if (!lock.taken()) {
        finishClearing(progress);
        return false;
    }
    const bool done = isOpen() && runClearing(*this, steps, Clearing::UpToDates, historyDate, summariesDate, progress);
    if (!done) {
        a.ui().message(QStringLiteral("The year-end clearing could not be completed. Nothing was changed."));
        finishClearing(progress);
        return false;
    }
    // The externals folder goes only once the data steps are stored.
    if (steps.contains(QLatin1Char('8'))) {
        if (ExternalsFolder::clearAndReport() == ExternalsFolder::Outcome::Deleted) {
            finishClearing(progress);
            return true;
        }
    }
    finishClearing(progress);
    return true;
}

bool VRN::YearClear1(const QString& steps, ProgressSink* progress) { return wholeTableClearing(*this, steps, progress); }
bool VRN::YearClear2(const QString& steps, ProgressSink* progress) { return wholeTableClearing(*this, steps, progress); }
bool VRN::YearClear3(const QString& steps, ProgressSink* progress) { return wholeTableClearing(*this, steps, progress); }
bool VRN::YearClear4(const QString& steps, ProgressSink* progress) { return wholeTableClearing(*this, steps, progress); }
bool VRN::YearClear5(const QString& steps, ProgressSink* progress) { return wholeTableClearing(*this, steps, progress); }
bool VRN::YearClear6(const QString& steps, ProgressSink* progress) { return wholeTableClearing(*this, steps, progress); }
bool VRN::YearClear7(const QString& steps, ProgressSink* progress) { return wholeTableClearing(*this, steps, progress); }
bool VRN::YearClear8(const QString& steps, ProgressSink* progress) { return wholeTableClearing(*this, steps, progress); }

void VRN::MoveAccounts(ProgressSink* progress)
{
    App& a = app();
    if (!isOpen())
        return;
    auto rows = RBData->select(QStringLiteral("SELECT rowid, ID FROM Students WHERE ID > 0 ORDER BY ID"));
    if (!rows) {
        CheckError(QStringLiteral("MoveAccounts"), 1);
        return;
    }
    const int n = rows->rowCount();
    QStringList ids;
    if (progress) {
        progress->setMaximum(n);
        progress->setTitle(QStringLiteral("Getting ID Numbers..."));
    }
    for (rows->moveFirst(); !rows->eof(); rows->moveNext()) {
        ids << rows->text(QStringLiteral("ID"));
        if (progress)
            progress->setValue(static_cast<int>(ids.size()));
    }
    if (progress) {
        progress->setMaximum(n);
        progress->setTitle(QStringLiteral("Moving Records..."));
    }
    for (int i = 0; i < ids.size(); ++i) {
        if (progress)
            progress->setValue(i + 1);
        a.dataFile = QStringLiteral("Temp.vdb");
        const bool found = GetSingleRecordNoPicture(ids[i]);
        if (a.ending())
            return;
        a.dataFile = QStringLiteral("Accounts.vdb");
        // An account gone since the IDs were read has nothing to move: an empty buffer is no account.
        if (!found)
            continue;
        a.ID = ids[i];
        // One data file holds both ends of the move: an account already there is not added again.
        if (!SearchSingle(ids[i]))
            AddRecord();
    }
    if (progress)
        progress->close();
}
