// The till's account look-up with its per-day counters, and the projected balance of the
// entries that wait for their report.
#include "store/vrn.h"

#include "app/app.h"
#include "app/money.h"
#include "app/support_contact.h"
#include "store/account_support.h"
#include "store/keyed_entry.h"
#include "store/like_text.h"
#include "store/till_visit.h"

#include <QSet>
#include <algorithm>
#include <cmath>

namespace {

bool allDigits(const QString& text)
{
    if (text.isEmpty())
        return false;
    for (QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

}  // namespace

qint64 VRN::MealsInWaitingCents(const QString& accountID)
{
    if (!allDigits(accountID) || !RBData)
        return 0;
    auto rows = RBData->select(QStringLiteral("SELECT MealAmt, MealType FROM Meal WHERE MealID = ?"), {accountID});
    if (!rows)
        return 0;
    App& a = app();
    // The account's category prices its meals and milks. An ID without an account has no
    // category (a miss empties the buffer): its meals count nothing rather than at another
    // account's rates.
    GetSingleRecord(accountID);
    const qint64 lunch = CentsValue(a.FigureMealPrice(QStringLiteral("Lunch")));
    const qint64 breakfast = CentsValue(a.FigureMealPrice(QStringLiteral("Breakfast")));
    const qint64 snack = CentsValue(a.FigureMealPrice(QStringLiteral("Snack")));
    const qint64 milk = CentsValue(a.FigureMilkPrice());

    qint64 sum = 0;
    for (rows->moveFirst(); !rows->eof(); rows->moveNext()) {
        const QString amount = rows->text(QStringLiteral("MealAmt"));
        const QString type = rows->text(QStringLiteral("MealType"));
        const QChar kind = type.isEmpty() ? QChar() : type.at(0).toUpper();
        const qint64 value = CentsValue(amount);
        if (kind == QLatin1Char('D')) {
            sum += value;
            continue;
        }
        if (value > 0)
            sum -= value;
        if (kind == QLatin1Char('L') || kind == QLatin1Char('B') || kind == QLatin1Char('S')) {
            if (amount.compare(QLatin1String("Meal"), Qt::CaseInsensitive) == 0)
                sum -= kind == QLatin1Char('L') ? lunch : kind == QLatin1Char('B') ? breakfast : snack;
            else if (amount.compare(QLatin1String("Milk"), Qt::CaseInsensitive) == 0)
                sum -= milk;
        }
    }
    return sum;
}

double VRN::MealsInWaiting(const QString& accountID)
{
    return static_cast<double>(MealsInWaitingCents(accountID)) / 100.0;
}

qint64 VRN::MealsInWaitingFamilyCents(const QString& members)
{
    if (!RBData)
        return 0;
    const QStringList fields = members.split(QLatin1Char(':'));
    const double n = std::trunc(NumericValue(fields.value(0)));
    auto rows = RBData->select(QStringLiteral("SELECT MealAmt FROM Meal WHERE MealID = ?"),
                               {QStringLiteral("F") + app().FamID});
    if (!rows) {
        app().ui().beep();
        app().ui().message(QStringLiteral("error MealsInWaitingFamily"));
        return 0;
    }
    qint64 sum = 0;
    for (rows->moveFirst(); !rows->eof(); rows->moveNext())
        sum += CentsValue(rows->text(QStringLiteral("MealAmt")));
    // A count larger than the IDs that follow adds nothing for the missing members; a member the
    // list names twice has its entries counted once.
    const qint64 last = std::min<qint64>(n > 0 ? static_cast<qint64>(n) : 0, fields.size() - 1);
    QSet<QString> counted;
    for (qint64 k = 1; k <= last; ++k) {
        const QString& member = fields.at(k);
        if (counted.contains(member))
            continue;
        counted.insert(member);
        sum += MealsInWaitingCents(member);
    }
    return sum;
}

double VRN::MealsInWaitingFamily(const QString& members)
{
    return static_cast<double>(MealsInWaitingFamilyCents(members)) / 100.0;
}

namespace {

// The day counter of an account, written only when no other station holds its row (a posting at
// another station holds every account it lists until it ends, and the till never waits for it)
// and only over the text it was counted from: a count another till stored meanwhile is added to,
// never written over.
const QString kCounterWhenFree = QStringLiteral(
    "UPDATE Students SET Extra = ? WHERE rowid = (SELECT rowid FROM Students WHERE rowid = ? FOR NO KEY UPDATE SKIP "
    "LOCKED) AND COALESCE(Extra, '') = ?");
const QString kCounterAsRead =
    QStringLiteral("UPDATE Students SET Extra = ? WHERE rowid = ? AND COALESCE(Extra, '') = ?");

// "day:breakfasts:lunches:snacks" as four fields; the counts of another day than the given one
// count nothing.
QStringList dayFields(const QString& extra, const QString& day)
{
    QStringList fields = extra.split(QLatin1Char(':'));
    while (fields.size() < 4)
        fields << QString();
    if (fields.at(0) != day) {
        fields[1].clear();
        fields[2].clear();
        fields[3].clear();
    }
    fields[0] = day;
    return fields.mid(0, 4);
}

// A stored count through the one check of a count: a field that is no count (not digits, negative,
// past the largest count) reads as an empty one, so that a damaged counter starts the day again
// rather than wrap into a negative count that no later call-up would ever raise to a repeat.
qint64 countOf(const QString& field)
{
    const Money::Count count = Money::readCount(field);
    return count.ok ? count.value : 0;
}

// The stored counts with the counts of call-ups not stored yet added, slot by slot. A slot
// neither of them counted stays as the stored text has it.
QStringList withLater(const QStringList& stored, const QStringList& later)
{
    QStringList fields = stored;
    for (int slot = 1; slot <= 3; ++slot) {
        const qint64 add = countOf(later.value(slot));
        if (add != 0)
            fields[slot] = QString::number(countOf(stored.value(slot)) + add);
    }
    return fields;
}

QString extraText(const QStringList& fields)
{
    return fields.mid(0, 4).join(QLatin1Char(':'));
}

// The slot of a meal kind in the day counters: 1 breakfast, 2 lunch, 3 snack; 0 for another kind.
int counterSlot(const QString& mealKind)
{
    const QString kind = mealKind.trimmed();
    if (kind.compare(QLatin1String("Breakfast"), Qt::CaseInsensitive) == 0)
        return 1;
    if (kind.compare(QLatin1String("Lunch"), Qt::CaseInsensitive) == 0)
        return 2;
    if (kind.compare(QLatin1String("Snack"), Qt::CaseInsensitive) == 0)
        return 3;
    return 0;
}

// A day count that a posting's hold keeps in this station's memory is shown to the other tills by a
// session mark per account, day and meal kind, so that a second call-up there is a repeat even
// before this till has written the visit or the count. The marks follow the counts kept: held
// while a count of the kind is kept for the day, dropped once it is stored (or of an earlier day).
qint64 keptCountMark(qint64 rowKey, const QString& day, int slot)
{
    const qint64 dayOfMonth = day.toLongLong() & 31;
    return (Q_INT64_C(0x54434D) << 40) | (qint64(slot & 3) << 37) | (dayOfMonth << 32) | (rowKey & 0xFFFFFFFFLL);
}

QSet<qint64> keptCountMarks(qint64 rowKey, const QString& later)
{
    QSet<qint64> marks;
    const QStringList fields = later.split(QLatin1Char(':'));
    for (int slot = 1; slot <= 3 && !later.isEmpty(); ++slot)
        if (countOf(fields.value(slot)) > 0)
            marks.insert(keptCountMark(rowKey, fields.value(0), slot));
    return marks;
}

// Moves the marks of an account from the counts it kept (before) to those it keeps now (after; empty
// when none). A mark that could not be taken leaves the other tills without the warning, never the
// till without its scan.
void followKeptCount(db::Connection& connection, qint64 rowKey, const QString& before, const QString& after)
{
    if (!connection.hasSessionLocks())
        return;
    const QSet<qint64> now = keptCountMarks(rowKey, after);
    for (qint64 key : keptCountMarks(rowKey, before))
        if (!now.contains(key))
            connection.dropSessionMark(key);
    for (qint64 key : now)
        connection.holdSessionMark(key);
    connection.clearError();
}

}  // namespace

bool VRN::visitedToday(qint64 accountID, const QString& kindLetter, qint64 keptMark)
{
    const QString today = app().clock().today().toString(QStringLiteral("yyyy-MM-dd"));
    const QString entryToday = QStringLiteral("SELECT rowid FROM Meal WHERE MealID = ? AND MealType LIKE ?") +
                               QLatin1String(LikeText::Escape) + QStringLiteral(" AND MealDate LIKE ?") +
                               QLatin1String(LikeText::Escape);
    db::Params params{QString::number(accountID), LikeText::startsWith(kindLetter), LikeText::startsWith(today)};
    // Where another till can keep a count (the server), the question of its mark goes to the server
    // in the same statement as the read of the entries: one round trip per call-up for both.
    const QString marked = RBData->markedElsewhereCondition();
    QString sql = entryToday + QStringLiteral(" LIMIT 1");
    if (!marked.isEmpty()) {
        sql = QStringLiteral("SELECT 1 WHERE EXISTS (") + entryToday + QStringLiteral(") OR ") + marked;
        params << keptMark;
    }
    auto rows = RBData->select(sql, params);
    if (!rows) {
        // Only a warning rests on it: the stored count alone tells then.
        RBData->clearError();
        return false;
    }
    return rows->rowCount() > 0;
}

void VRN::writeLaterDayCounters()
{
    if (m_laterDayCounters.isEmpty() || !RBData || RBData->inTransaction())
        return;
    const QString day = QString::number(app().clock().today().day());
    // While the first is still held, the posting that holds it most likely holds the others too:
    // one statement per call-up then, not one per kept counter.
    for (auto it = m_laterDayCounters.begin(); it != m_laterDayCounters.end();) {
        const QStringList later = it.value().split(QLatin1Char(':'));
        // Counts of an earlier day no longer tell anything at the till.
        if (later.value(0) != day) {
            followKeptCount(*RBData, it.key(), it.value(), QString());
            it = m_laterDayCounters.erase(it);
            continue;
        }
        auto rows = RBData->select(QStringLiteral("SELECT COALESCE(Extra, '') FROM Students WHERE rowid = ?"), {it.key()});
        if (!rows || rows->rowCount() == 0) {
            if (!rows)
                break;
            followKeptCount(*RBData, it.key(), it.value(), QString());
            it = m_laterDayCounters.erase(it);  // the account is gone
            continue;
        }
        const QString stored = db::RecordSet::asText(rows->at(0, 0));
        const QString counted = extraText(withLater(dayFields(stored, day), later));
        if (!RBData->execute(kCounterWhenFree, {counted, it.key(), stored}) || RBData->changes() != 1)
            break;
        followKeptCount(*RBData, it.key(), it.value(), QString());
        it = m_laterDayCounters.erase(it);
    }
    // The counts still kept show again after a session that was lost took their marks with it.
    for (auto it = m_laterDayCounters.cbegin(); it != m_laterDayCounters.cend() && !RBData->connectionLost(); ++it)
        followKeptCount(*RBData, it.key(), QString(), it.value());
    RBData->clearError();
}

qint64 VRN::GetSingleLunch(const QString& id, const QString& mealKind, bool* closed, bool holdCounter, qint64 onlyKey)
{
    App& a = app();
    if (closed)
        *closed = false;
    const auto number = AccountSupport::accountNumber(id);
    if (!number || !RBData)
        return -1;
    const bool server = RBData->hasSessionLocks();
    if (server)
        writeLaterDayCounters();
    auto rows = RBData->select(QStringLiteral("SELECT rowid AS RowKey, ID, Ala_Carte, Balance, Breakfasts, Extra, First, "
                                              "Last, Last_Transaction_Date, Lunches, Milks, Snacks, Status, Track, "
                                              "Block_Activity, Note, FamilyID FROM Students WHERE ID = ?"),
                               {*number});
    CheckError(QStringLiteral("GetSingleLunch"), 1);
    if (!rows || rows->rowCount() == 0)
        return -1;
    rows->moveFirst();
    if (onlyKey > 0 && rows->integer(QStringLiteral("RowKey")) != onlyKey)
        return -1;
    a.Ala_Carte = rows->text(QStringLiteral("Ala_Carte"));
    a.Balance = rows->text(QStringLiteral("Balance"));
    a.Breakfasts = rows->text(QStringLiteral("Breakfasts"));
    a.Extra = rows->text(QStringLiteral("Extra"));
    a.First = rows->text(QStringLiteral("First"));
    a.ID = rows->text(QStringLiteral("ID"));
    a.Last = rows->text(QStringLiteral("Last"));
    a.Last_Transaction_Date = rows->text(QStringLiteral("Last_Transaction_Date"));
    a.Lunches = rows->text(QStringLiteral("Lunches"));
    a.Milks = rows->text(QStringLiteral("Milks"));
    a.Snacks = rows->text(QStringLiteral("Snacks"));
    a.Status = rows->text(QStringLiteral("Status"));
    a.Track = rows->text(QStringLiteral("Track"));
    a.FamID = rows->text(QStringLiteral("FamilyID"));
    a.Blocked = rows->text(QStringLiteral("Block_Activity"));
    a.Notes = rows->text(QStringLiteral("Note"));
    const qint64 rowKey = rows->integer(QStringLiteral("RowKey"));
    m_lunchRowKey = rowKey;
    a.pict = GetImage(a.ID);
    CheckError(QStringLiteral("GetSingleLunch"), 3);

    if (a.Status.compare(QLatin1String("X"), Qt::CaseInsensitive) == 0) {
        if (closed)
            *closed = true;
        return -1;
    }

    // Extra holds "day:breakfasts:lunches:snacks" of the last day the account came to the till.
    // The count goes on from the stored one, with this station's call-ups that could not be
    // stored yet added to it.
    const QString day = QString::number(a.clock().today().day());
    QString stored = rows->text(QStringLiteral("Extra"));
    QStringList later = m_laterDayCounters.value(rowKey).split(QLatin1Char(':'));
    if (later.value(0) != day)
        later = QStringList{day, QString(), QString(), QString()};
    while (later.size() < 4)
        later << QString();
    const int slot = counterSlot(mealKind);
    if (slot > 0)
        later[slot] = QString::number(countOf(later.at(slot)) + 1);
    // Another till's count may be held back in that till while a posting holds the account (or
    // until that till's next call-up, after a posting that was killed): a visit it has written
    // today left a pending entry of the kind, and one still on its screen shows by the mark of its
    // kept count. Either makes this call-up at least the second.
    const bool visitedBefore =
        slot > 0 && visitedToday(*number, mealKind.left(1).toUpper(), keptCountMark(rowKey, day, slot));
    // A held count opens the transaction that the scan's first entry commits. A count already
    // held (a look-up without its scan's end) is committed first, so that it is never lost with a
    // later rollback.
    if (holdCounter && !EndDayCounter())
        holdCounter = false;
    const bool hold = holdCounter && !RBData->inTransaction() && RBData->begin();
    // Written over the text it was counted from; when another till stored a count in between,
    // the count is made again from the new text. The till never waits: an account a posting
    // holds keeps this station's count for a later call-up.
    qint64 result = 0;
    for (int attempt = 0;; ++attempt) {
        const QStringList fields = withLater(dayFields(stored, day), later);
        result = slot > 0 ? countOf(fields.at(slot)) : 0;
        a.Extra = extraText(fields);
        const bool written = server ? RBData->execute(kCounterWhenFree, {a.Extra, rowKey, stored})
                                    : RBData->execute(kCounterAsRead, {a.Extra, rowKey, stored});
        if (!written) {
            const qint64 code = RBData->errorCode();
            const QString why = RBData->errorMessage();
            if (hold)
                RBData->rollback();
            a.ui().message(routineReport(QStringLiteral("GetSingleLunch"), code, 7, why));
            return result;
        }
        if (RBData->changes() == 1) {
            followKeptCount(*RBData, rowKey, m_laterDayCounters.take(rowKey), QString());
            break;
        }
        auto now = RBData->select(QStringLiteral("SELECT COALESCE(Extra, '') FROM Students WHERE rowid = ?"), {rowKey});
        const bool changed = now && now->rowCount() > 0 && db::RecordSet::asText(now->at(0, 0)) != stored;
        if (!changed || attempt >= 3) {
            // Held by a posting (or gone): this station's count waits for a later call-up.
            RBData->clearError();
            const QString kept = extraText(later);
            followKeptCount(*RBData, rowKey, m_laterDayCounters.value(rowKey), kept);
            m_laterDayCounters.insert(rowKey, kept);
            break;
        }
        stored = db::RecordSet::asText(now->at(0, 0));
    }
    m_dayCounterHeld = hold;
    return visitedBefore ? std::max<qint64>(result, 2) : result;
}

qint64 VRN::CheckDup(const QString& id)
{
    App& a = app();
    const auto number = AccountSupport::accountNumber(id);
    if (!number || !isOpen())
        return 0;
    // A posting at another station may hold the account: the wait for it is bounded, then said.
    const AccountSupport::BoundedWait wait(*this);
    AccountSupport::AtomicChange change(*this, QStringLiteral("Checkdup"));
    // Held first (a write that changes nothing), so that the count read is the one written over.
    if (!change.execute(1, QStringLiteral("UPDATE Students SET Extra = Extra WHERE ID = ?"), {*number})) {
        if (wait.ranOut())
            a.ui().message(RBData->hasSessionLocks() ? db::Connection::heldText() : db::Connection::busyText());
        return 0;
    }
    if (RBData->changes() == 0)
        return 0;
    auto rows = RBData->select(QStringLiteral("SELECT COALESCE(Extra, '') FROM Students WHERE ID = ?"), {*number});
    if (!rows || rows->rowCount() == 0) {
        change.fail(1);
        return 0;
    }
    QStringList fields = dayFields(db::RecordSet::asText(rows->at(0, 0)), QString::number(a.clock().today().day()));
    const int slot = counterSlot(a.Transaction);
    qint64 result = 0;
    if (slot > 0) {
        result = countOf(fields.at(slot)) + 1;
        fields[slot] = QString::number(result);
    }
    a.Extra = extraText(fields);
    change.execute(1, QStringLiteral("UPDATE Students SET Extra = ? WHERE ID = ?"), {a.Extra, *number});
    // A refused write has been reported; the count is returned all the same.
    change.commit();
    return result;
}

bool VRN::EndDayCounter(bool told)
{
    if (!m_dayCounterHeld)
        return true;
    m_dayCounterHeld = false;
    if (!RBData || !RBData->inTransaction())
        return false;
    if (RBData->commit())
        return true;
    // The file refused the commit (full, or held by another program): the count stays as it was.
    const qint64 code = RBData->errorCode();
    const QString why = RBData->errorMessage();
    RBData->rollback();
    if (told)
        app().ui().message(routineReport(QStringLiteral("GetSingleLunch"), code, 7, why));
    return false;
}

void VRN::reportAfterDayCounter(const QString& routine, qint64 location)
{
    if (!m_dayCounterHeld) {
        CheckError(routine, location);
        return;
    }
    const bool failed = RBData && RBData->error();
    const qint64 code = failed ? RBData->errorCode() : 0;
    const QString why = failed ? RBData->errorMessage() : QString();
    EndDayCounter();
    if (failed)
        app().ui().message(routineReport(routine, code, location, why));
}

namespace {

// The row of the visit's account, by its lasting key: the account called up whatever its number or
// names are now (a name corrected at the office is the same child).
const QString kVisitAccount = QStringLiteral(" FROM Students WHERE rowid = ?");

// One Meal row of the visit under the number its account (or, for the cash, the family it names)
// has at this write.
TillVisit::Written insertUnderVisitAccount(VRN& vrn, const TillVisit::Account& account, KeyedEntry::Under under,
                                           const QList<std::pair<QString, QVariant>>& cells, const QString& routine,
                                           qint64 location)
{
    // A failure is the till's to tell, in its warning area: a box would be closed unread by the
    // next scan's Return, and the database's own words tell a cashier nothing.
    const KeyedEntry::Written keyed =
        KeyedEntry::insert(vrn, under, account.rowKey, cells, routine, location, KeyedEntry::Told::ByCaller);
    TillVisit::Written written;
    written.rowId = keyed.rowId;
    written.accountID = keyed.mealID;
    written.otherAccount = keyed.gone;
    return written;
}

}  // namespace

std::optional<QString> TillVisit::currentID(VRN& vrn, const Account& account)
{
    if (account.rowKey <= 0 || !vrn.RBData)
        return std::nullopt;
    auto rows = vrn.RBData->select(QStringLiteral("SELECT ID") + kVisitAccount, {account.rowKey});
    if (!rows) {
        // The write that follows meets the same trouble and says so.
        vrn.RBData->clearError();
        return std::nullopt;
    }
    return rows->rowCount() > 0 ? rows->text(0) : QString();
}

TillVisit::Written TillVisit::addEntry(VRN& vrn, const Account& account, const QString& type, const QString& amount,
                                       const QString& name, qint64 trans, const QString& date, qint64 transNumber,
                                       const QString& alaCarte, const QString& identity)
{
    if (!vrn.RBData)
        return {};
    return insertUnderVisitAccount(vrn, account, KeyedEntry::Under::Account,
                                   VRN::MealEntryCells(type, amount, name, trans, date, transNumber, alaCarte, identity),
                                   QStringLiteral("addMealRdb"), 2);
}

TillVisit::Written TillVisit::addDeposit(VRN& vrn, const Account& account, const QString& amount, const QString& name,
                                         bool toFamily)
{
    if (!vrn.RBData)
        return {};
    const QDate today = app().clock().today();
    const QString date = QString::number(today.year()) + QLatin1Char('/') + QString::number(today.month()) +
                         QLatin1Char('/') + QString::number(today.day());
    return insertUnderVisitAccount(vrn, account,
                                   toFamily ? KeyedEntry::Under::AccountsFamily : KeyedEntry::Under::Account,
                                   {{QStringLiteral("MealTrans"), qint64(0)},
                                    {QStringLiteral("MealType"), VRN::StationKind(QStringLiteral("D"))},
                                    {QStringLiteral("MealAmt"), amount},
                                    {QStringLiteral("MealName"), name},
                                    {QStringLiteral("MealDate"), date}},
                                   QStringLiteral("DepositBulk"), 1);
}
