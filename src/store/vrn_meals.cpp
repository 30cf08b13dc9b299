// Pending entries: adding them, removing them singly, by kind or all, and the kind match.
#include "store/vrn.h"

#include "app/app.h"
#include "app/money.h"
#include "store/account_support.h"
#include "store/listed_entry.h"
#include "store/schema.h"

#include <QHash>
#include <QSet>

QString VRN::StationKind(const QString& type)
{
    const qint64 station = app().ActLike;
    return station > 0 ? type + QString::number(station) : type;
}

QString VRN::KindCondition()
{
    // The master station matches the kind as a prefix, so it covers every station's entries. A
    // secondary station matches its own kind exactly: a prefix would let station 1 take the
    // entries of stations 10 to 19.
    return app().ActLike > 0 ? QStringLiteral("upper(MealType) = ?") : QStringLiteral("MealType LIKE ?");
}

QVariant VRN::KindValue(const QString& type)
{
    if (app().ActLike > 0)
        return StationKind(type).toUpper();
    return type + QLatin1Char('%');
}

db::Record VRN::MealEntryCells(const QString& type, const QString& amount, const QString& name, qint64 trans,
                               const QString& date, qint64 transNumber, const QString& alaCarte, const QString& identity)
{
    db::Record cells{{QStringLiteral("MealType"), StationKind(type)},
                     {QStringLiteral("MealAmt"), amount},
                     {QStringLiteral("MealName"), name},
                     {QStringLiteral("MealTrans"), trans},
                     {QStringLiteral("MealDate"), date},
                     {QStringLiteral("TransNumber"), transNumber},
                     {QStringLiteral("AlaCarte"), alaCarte}};
    if (!identity.isEmpty())
        cells.push_back({QLatin1String(Schema::IdentityColumn), identity});
    return cells;
}

qint64 VRN::AddMealRecord(const QString& type, const QString& amount, const QString& accountID, const QString& name,
                          qint64 trans, const QString& date, qint64 transNumber, const QString& alaCarte,
                          const QString& identity)
{
    if (!RBData)
        return 0;
    db::Record cells = MealEntryCells(type, amount, name, trans, date, transNumber, alaCarte, identity);
    cells.insert(2, {QStringLiteral("MealID"), accountID});
    const bool ok = RBData->insert(QStringLiteral("Meal"), cells);
    if (!ok) {
        reportAfterDayCounter(QStringLiteral("addMealRdb"), 2);
        return 0;
    }
    const qint64 rowId = RBData->lastInsertId();
    // The entry is stored once the call-up's held day counter is committed with it.
    return EndDayCounter() ? rowId : 0;
}

qint64 VRN::DepBulk(const QString& accountID, const QString& amount, const QString& name)
{
    if (!RBData)
        return 0;
    const QDate today = app().clock().today();
    const QString date = QString::number(today.year()) + QLatin1Char('/') + QString::number(today.month()) +
                         QLatin1Char('/') + QString::number(today.day());
    const bool ok = RBData->insert(QStringLiteral("Meal"), {{QStringLiteral("MealID"), accountID},
                                                           {QStringLiteral("MealTrans"), qint64(0)},
                                                           {QStringLiteral("MealType"), StationKind(QStringLiteral("D"))},
                                                           {QStringLiteral("MealAmt"), amount},
                                                           {QStringLiteral("MealName"), name},
                                                           {QStringLiteral("MealDate"), date}});
    if (!ok) {
        reportAfterDayCounter(QStringLiteral("DepositBulk"), 1);
        return 0;
    }
    const qint64 rowId = RBData->lastInsertId();
    return EndDayCounter() ? rowId : 0;
}

namespace {

// Deletes pending rows by their row ids, as one delete after another would: changes, when given,
// gets what each removed (a row listed twice is removed by the first). On the server one
// statement for all of them.
bool deleteRows(db::Connection& c, const QVector<qint64>& rowIds, QVector<qint64>* changes = nullptr)
{
    if (!c.hasSessionLocks() || rowIds.size() < 2) {
        QVector<db::Params> values;
        values.reserve(rowIds.size());
        for (qint64 id : rowIds)
            values.push_back({id});
        return c.executeEach(QStringLiteral("DELETE FROM Meal WHERE rowid = ?"), values, changes);
    }
    QList<qint64> ids(rowIds.cbegin(), rowIds.cend());
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    auto rows = c.select(QStringLiteral("DELETE FROM Meal WHERE rowid = ANY (CAST(? AS bigint[])) RETURNING rowid"),
                         {AccountSupport::numberArray(ids)});
    if (!rows)
        return false;
    QSet<qint64> removed;
    for (int r = 0; r < rows->rowCount(); ++r)
        removed.insert(db::RecordSet::asInteger(rows->at(r, 0)));
    if (changes) {
        changes->clear();
        for (const qint64 id : rowIds)
            *changes << (removed.remove(id) ? 1 : 0);
    }
    return true;
}

// The pending rows of the row ids as they are stored now, by row id, each with its rowid first and
// then the columns named: read together, and held on the server as they are read (from the lowest
// row id up) under serverLock. Nothing (the error state set) when the read failed.
std::optional<QHash<qint64, QStringList>> pendingRowsById(db::Connection& c, const QString& columns,
                                                          QList<qint64> rowIds, const QString& serverLock = QString())
{
    std::sort(rowIds.begin(), rowIds.end());
    rowIds.erase(std::unique(rowIds.begin(), rowIds.end()), rowIds.end());
    QVector<QStringList> rows;
    if (!AccountSupport::selectByNumbers(c, QStringLiteral("SELECT rowid, ") + columns + QStringLiteral(" FROM Meal WHERE rowid"),
                                         rowIds, QStringLiteral(" ORDER BY rowid"), rows, serverLock))
        return std::nullopt;
    QHash<qint64, QStringList> stored;
    for (QStringList& row : rows)
        stored.insert(row.value(0).toLongLong(), std::move(row));
    return stored;
}

}  // namespace

namespace {

// The listed entry, and not a later one given the same row id.
const QString kListedEntry =
    QStringLiteral(" WHERE rowid = ? AND COALESCE(MealID, '') = ? AND COALESCE(MealDate, '') = ?");

}  // namespace

std::optional<QVector<VRN::CountedEntry>> VRN::MealRowsToClear(const QString& type)
{
    if (!RBData)
        return std::nullopt;
    QString sql = QStringLiteral("SELECT rowid AS RowKey, MealID, MealDate FROM Meal");
    db::Params values;
    if (type == QLatin1String("*")) {
        // A secondary station clears only its own entries of every kind.
        if (app().ActLike > 0) {
            QStringList kinds;
            for (const char* kind : {"L", "B", "S", "D"}) {
                kinds << QLatin1Char('(') + KindCondition() + QLatin1Char(')');
                values << KindValue(QLatin1String(kind));
            }
            sql += QStringLiteral(" WHERE ") + kinds.join(QStringLiteral(" OR "));
        }
    } else {
        sql += QStringLiteral(" WHERE ") + KindCondition();
        values << KindValue(type);
    }
    auto rows = RBData->select(sql + QStringLiteral(" ORDER BY rowid"), values);
    if (!rows) {
        CheckError(QStringLiteral("MealDelete"), 1);
        return std::nullopt;
    }
    QVector<CountedEntry> entries;
    for (rows->moveFirst(); !rows->eof(); rows->moveNext())
        entries.push_back({rows->integer(QStringLiteral("RowKey")), rows->text(QStringLiteral("MealID")),
                           rows->text(QStringLiteral("MealDate"))});
    return entries;
}

qint64 VRN::MealDeleteCounted(const QVector<CountedEntry>& entries)
{
    if (!RBData)
        return -1;
    AccountSupport::AtomicChange change(*this, QStringLiteral("MealDelete"));
    qint64 deleted = 0;
    for (const CountedEntry& entry : entries) {
        if (!change.execute(2, QStringLiteral("DELETE FROM Meal") + kListedEntry,
                            {entry.rowId, entry.accountID, entry.date}))
            break;
        deleted += RBData->changes();
    }
    return change.commit() ? deleted : -1;
}

bool VRN::MealDeletePost(const RowTable& list, QVector<int>* notPending, QVector<RenumberedEntry>* renumbered)
{
    // Runs inside the posting transaction and under the posting lock; the report decides on
    // commit or rollback. An entry that another station's posting removed since the list was
    // loaded is not there any more: what each listed row holds now tells which entries are still
    // this report's.
    if (!RBData)
        return false;
    QList<qint64> ids;
    for (int r = 0; r < list.rowCount(); ++r)
        if (const qint64 id = list.cell(r, MealReportRowIdColumn).toLongLong(); id > 0)
            ids << id;
    const auto read = pendingRowsById(*RBData, QStringLiteral("MealID, MealDate, MealAmt, MealTrans, TransNumber"), ids,
                                      QStringLiteral(" FOR UPDATE"));
    if (!read)
        return false;
    const QHash<qint64, QStringList>& stored = *read;
    QVector<qint64> taken;
    QVector<int> takenRows;
    QVector<RenumberedEntry> moved;
    QSet<qint64> seen;
    for (int r = 0; r < list.rowCount(); ++r) {
        const qint64 id = list.cell(r, MealReportRowIdColumn).toLongLong();
        if (id <= 0)
            continue;
        const auto it = stored.constFind(id);
        // A row listed twice is the entry once.
        if (it == stored.cend() || seen.contains(id)) {
            if (notPending)
                *notPending << r;
            continue;
        }
        const QStringList& row = *it;
        // The listed entry, and not a later one given the same row id (on a data file).
        const bool listed = row.value(1) == list.cell(r, 0) && row.value(2) == list.cell(r, 3);
        // Change ID moves an account's pending entries to its new number in the same rows, and a
        // row id is never given out again: the row that still holds the listed date, number, kind
        // and amount is the listed entry, now under the number its account has. A row that differs
        // in any of these is no longer this list's entry.
        const bool same = row.value(2) == list.cell(r, 3) && row.value(3) == list.cell(r, 2) &&
                          row.value(4) == list.cell(r, 4) && row.value(5) == list.cell(r, 5);
        if (!listed && !same) {
            if (notPending)
                *notPending << r;
            continue;
        }
        seen.insert(id);
        taken << id;
        takenRows << r;
        if (!listed)
            moved << RenumberedEntry{r, row.value(1)};
    }
    QVector<qint64> deleted;
    if (!deleteRows(*RBData, taken, &deleted))
        return false;
    for (qsizetype k = 0; k < taken.size(); ++k)
        if (deleted.value(k) != 1 && notPending)
            *notPending << takenRows.at(k);
    if (notPending)
        std::sort(notPending->begin(), notPending->end());
    for (const RenumberedEntry& m : std::as_const(moved))
        if (renumbered && !(notPending && notPending->contains(m.row)))
            *renumbered << m;
    return true;
}

namespace {

// A name as a reloaded backup lists it: the first 29 characters the till stores, without the
// quotes and backslashes the reload drops.
QString listedName(const QString& name)
{
    QString text = AccountSupport::firstCharacters(name, 29);
    text.remove(QLatin1Char('\''));
    text.remove(QLatin1Char('\\'));
    return text;
}

}  // namespace

namespace {

// Whether a name the till or a file wrote and the name a record bears now name one child: the same
// name, or the same first name (a surname's typo fixed, a married name). Until the record of holders
// says who held a number when, this tells a corrected name from another child given the number.
bool sameChild(const QString& listed, const QString& now)
{
    if (listed.isEmpty() || listed == now)
        return true;
    const auto parts = [](const QString& name) {
        const QStringList p = name.split(QLatin1Char(','));
        return std::pair<QString, QString>{p.value(0).trimmed().toCaseFolded(), p.mid(1).join(QLatin1Char(',')).trimmed().toCaseFolded()};
    };
    // The first name decides: a surname corrected or changed keeps it, while a brother or sister
    // given the number shares the surname only.
    return !parts(listed).second.isEmpty() && parts(listed).second == parts(now).second;
}

}  // namespace

std::optional<VRN::EntryRecord> VRN::EntryOwnRecord(const QString& number, const QString& name, const QString& moment)
{
    EntryRecord own;
    const auto account = AccountSupport::accountNumber(number);
    if (!account || !RBData)
        return own;
    // A record gone left its history under the number itself.
    own.number = QString::number(*account);
    // The record that held the number at the entry's moment, wherever its number is now.
    std::optional<NumberHeld> held;
    if (const QDateTime at = QDateTime::fromString(moment.trimmed(), QStringLiteral("yyyy-MM-dd HH:mm:ss")); at.isValid()) {
        held = NumberHolderAt(Holder::Account, *account, at);
        if (!held)
            return std::nullopt;
        if (held->known && !held->gone) {
            if (held->key <= 0)
                return own;
            own.number = QString::number(held->numberNow);
            own.name = listedName(held->shown);
            own.is = EntryRecord::Is::Own;
            return own;
        }
    }
    // Who holds the number now: a record gone is named beside it; a number the record of holders
    // does not know (stored before it) is its holder's now, and the entry's name then tells a
    // corrected name from another child given the number since.
    auto rows = RBData->select(QStringLiteral("SELECT ID, Last, First FROM Students WHERE ID = ?"), {*account});
    if (!rows) {
        CheckError(QStringLiteral("EntryOwnRecord"), 1);
        return std::nullopt;
    }
    const bool gone = held && held->known;
    own.is = gone ? EntryRecord::Is::Gone : EntryRecord::Is::None;
    // No account holds it: what stands under it (the history of a record gone) is its own still.
    if (rows->rowCount() == 0)
        return own;
    own.name = listedName(rows->text(QStringLiteral("Last")) + QStringLiteral(", ") + rows->text(QStringLiteral("First")));
    if (gone)
        return own;
    own.number = rows->text(QStringLiteral("ID"));
    own.is = sameChild(listedName(name), own.name) ? EntryRecord::Is::Own : EntryRecord::Is::Other;
    return own;
}

QString VRN::MealReportListedNumber(const RowTable& list, int row)
{
    const QString listed = list.cell(row, MealReportListedNumberColumn);
    return listed.isEmpty() ? list.cell(row, 0) : listed;
}

namespace {

using BackupWhere = VRN::BackupEntryFound::Where;

// A posting of a moment, or a pending row of one, that a listed entry may be.
struct BackupCandidate {
    QString account;   // the number it stands under now
    QString name;      // pending rows: the name it bears, as a backup lists it
    QString identity;  // the entry identity it holds (empty: none of the program's form)
    bool taken = false;
};
using BackupPool = QVector<BackupCandidate>;

// An identity as the program gives them, or none.
QString identityOrNone(const QString& text)
{
    const QString identity = text.trimmed();
    return Schema::isIdentity(identity) ? identity : QString();
}

// A listed entry as the matching knows it.
struct BackupListed {
    QString id;        // the number the till wrote
    QString name, date, identity;
    std::optional<qint64> account;
    QString historyKey, pendingKey;  // its moment's pools (empty: it can have none)
    std::optional<VRN::EntryRecord> own;
    bool matched = false;
};

// The entries of a list reloaded or rebuilt from a backup file held against the history and the
// pending entries, step by step (VRN::BackupEntriesPosted): each step settles what it can, and
// leaves the rest to the next. An entry is known by its identity wherever it went: pending, it is
// stored under it; posted, its history rows hold it. An entry without one that is stored (a file
// written before identities, a cell edited by hand), or posted before its history rows held
// identities, is known by what its posting or its pending row records of the entry itself (its
// date, kind and entry number) under its own record, never by another account's posting of the
// same moment. Each posting (each pending row) of one moment is matched with one listed entry at
// most.
class BackupMatching {
public:
    BackupMatching(VRN& vrn, const RowTable& list, const QString& mealCode)
        : m_vrn(vrn), m_list(list), m_mealCode(mealCode), m_entries(list.rowCount())
    {
    }

    // What the list says of each entry.
    void readList()
    {
        for (int r = 0; r < m_list.rowCount(); ++r) {
            BackupListed& e = m_entries[r];
            e.id = VRN::MealReportListedNumber(m_list, r);
            // A rebuilt list has the till's names as written; a reloaded one, without quotes.
            e.name = listedName(m_list.cell(r, 1));
            e.date = m_list.cell(r, 3);
            e.identity = identityOrNone(m_list.cell(r, VRN::MealReportIdentityColumn));
            // Only an account number has history rows of its own.
            e.account = AccountSupport::accountNumber(e.id);
        }
    }

    // Each entry whose identity is stored: pending under it, whatever number it stands under
    // now, or posted, named by the row of the child it was charged to under the number she has
    // now (a family's row of the same entry names the family).
    bool findByIdentity()
    {
        for (int r = 0; r < m_entries.size(); ++r) {
            BackupListed& e = m_entries[r];
            if (e.identity.isEmpty())
                continue;
            auto pending = m_vrn.RBData->select(QStringLiteral("SELECT MealID FROM Meal WHERE Guid = ?"), {e.identity});
            if (!pending)
                return failed(4);
            if (pending->rowCount() > 0) {
                m_pendingIdentities.insert(e.identity);
                record(r, BackupWhere::Pending, pending->text(0));
                continue;
            }
            auto posted = m_vrn.RBData->select(QStringLiteral("SELECT HistoryID, Trans FROM History WHERE EntryGuid = ? "
                                                              "ORDER BY rowid"),
                                               {e.identity});
            if (!posted)
                return failed(5);
            QString to;
            for (posted->moveFirst(); !posted->eof(); posted->moveNext())
                if (to.isEmpty() || !posted->text(QStringLiteral("Trans")).contains(QLatin1String("--")))
                    to = posted->text(QStringLiteral("HistoryID"));
            if (!to.isEmpty()) {
                m_postedIdentities.insert(e.identity);
                record(r, BackupWhere::History, to);
            }
        }
        return true;
    }

    // The postings and the pending rows of each other entry's moment: its date and history code,
    // its date, entry number and kind.
    bool readMoments()
    {
        for (int r = 0; r < m_entries.size(); ++r) {
            BackupListed& e = m_entries[r];
            if (e.matched)
                continue;
            const QString kind = m_list.cell(r, 4).trimmed();
            const QString code = kind == QLatin1String("1")   ? m_mealCode
                                 : kind == QLatin1String("2") ? QStringLiteral("M")
                                 : kind == QLatin1String("3") ? QStringLiteral("A")
                                                              : QString();
            if (e.account && !code.isEmpty()) {
                e.historyKey = e.date + kTab + code;
                if (!m_history.contains(e.historyKey)) {
                    auto rows = m_vrn.RBData->select(QStringLiteral("SELECT HistoryID, EntryGuid FROM History WHERE "
                                                                    "MealDate = ? AND Trans = ?"),
                                                     {e.date, code});
                    if (!rows)
                        return failed(1);
                    BackupPool pool;
                    for (rows->moveFirst(); !rows->eof(); rows->moveNext())
                        pool.push_back({rows->text(QStringLiteral("HistoryID")), QString(),
                                        identityOrNone(rows->text(QStringLiteral("EntryGuid")))});
                    m_history.insert(e.historyKey, pool);
                }
            }
            bool numbered = false, kindRead = false;
            const qint64 number = m_list.cell(r, 5).trimmed().toLongLong(&numbered);
            const qint64 trans = kind.toLongLong(&kindRead);
            if (!numbered || !kindRead)
                continue;
            e.pendingKey = e.date + kTab + QString::number(number) + kTab + QString::number(trans);
            if (!m_pending.contains(e.pendingKey)) {
                auto rows = m_vrn.RBData->select(QStringLiteral("SELECT MealID, MealName, Guid FROM Meal WHERE MealDate = "
                                                                "? AND TransNumber = ? AND MealTrans = ?"),
                                                 {e.date, number, trans});
                if (!rows)
                    return failed(2);
                BackupPool pool;
                for (rows->moveFirst(); !rows->eof(); rows->moveNext())
                    pool.push_back({rows->text(QStringLiteral("MealID")), listedName(rows->text(QStringLiteral("MealName"))),
                                    identityOrNone(rows->text(QStringLiteral("Guid")))});
                m_pending.insert(e.pendingKey, pool);
            }
        }
        return true;
    }

    // A posting or a pending row that holds the identity of an entry found by it is that entry's.
    void setFoundOnesAside()
    {
        for (const auto& [pools, identities] : {std::pair{&m_history, &m_postedIdentities},
                                                std::pair{&m_pending, &m_pendingIdentities}})
            for (BackupPool& pool : *pools)
                for (BackupCandidate& c : pool)
                    c.taken = !c.identity.isEmpty() && identities->contains(c.identity);
    }

    // The entry's own record: its posting of the moment, or its pending row as the list names it.
    bool matchOwnRecords()
    {
        for (int r = 0; r < m_entries.size(); ++r) {
            BackupListed& e = m_entries[r];
            if (e.matched)
                continue;
            e.own = m_vrn.EntryOwnRecord(e.id, e.name, e.date);
            if (!e.own)
                return false;
            const QString ownNumber = e.own->number;
            const auto ofOwnRecord = [&](const BackupCandidate& c) -> std::optional<bool> {
                return !ownNumber.isEmpty() &&
                       AccountSupport::accountNumber(c.account) == AccountSupport::accountNumber(ownNumber);
            };
            const auto sameID = [&](const BackupCandidate& c) -> std::optional<bool> { return c.account == e.id; };
            if (!*take(r, m_history, e.historyKey, BackupWhere::History, ofOwnRecord))
                take(r, m_pending, e.pendingKey, BackupWhere::Pending, sameID);
        }
        return true;
    }

    // An entry whose child was renumbered since, posted before history rows held identities: the
    // account that bears the listed name now, with a posting of the moment, or a pending row of
    // that name.
    bool matchNamesNow()
    {
        for (int r = 0; r < m_entries.size(); ++r) {
            BackupListed& e = m_entries[r];
            if (e.matched)
                continue;
            const auto bearsName = [&](const BackupCandidate& c) -> std::optional<bool> {
                const auto account = AccountSupport::accountNumber(c.account);
                if (!account)
                    return false;
                const std::optional<QString> name = nameNow(*account);
                if (!name)
                    return std::nullopt;
                return !name->isEmpty() && *name == e.name;
            };
            const auto namedSo = [&](const BackupCandidate& c) -> std::optional<bool> { return c.name == e.name; };
            const std::optional<bool> inHistory = take(r, m_history, e.historyKey, BackupWhere::History, bearsName);
            if (!inHistory)
                return false;
            if (!*inHistory)
                take(r, m_pending, e.pendingKey, BackupWhere::Pending, namedSo);
        }
        return true;
    }

    // Never posted: charged to its own record, under the number that record has now. A number
    // whose account now is another child's, or whose record is gone, is not charged; a number
    // without an account is the posting's own "not found".
    void chargeNeverPosted()
    {
        for (int r = 0; r < m_entries.size(); ++r) {
            const BackupListed& e = m_entries[r];
            if (e.matched || !e.account || !e.own)
                continue;
            const VRN::EntryRecord& own = *e.own;
            switch (own.is) {
            case VRN::EntryRecord::Is::Other:
                m_found << VRN::BackupEntryFound{r, BackupWhere::OtherHolder, QString(), own.name};
                break;
            case VRN::EntryRecord::Is::Gone:
                m_found << VRN::BackupEntryFound{r, BackupWhere::Gone, QString(), own.name};
                break;
            case VRN::EntryRecord::Is::Own:
                m_found << VRN::BackupEntryFound{
                    r, BackupWhere::Unposted,
                    AccountSupport::accountNumber(own.number) != e.account ? own.number : QString(), QString()};
                break;
            case VRN::EntryRecord::Is::None:
                break;
            }
        }
    }

    const QVector<VRN::BackupEntryFound>& found() const { return m_found; }

private:
    static constexpr QChar kTab = u'\t';

    bool failed(int step)
    {
        m_vrn.CheckError(QStringLiteral("BackupEntriesPosted"), step);
        return false;
    }

    void record(int r, BackupWhere where, const QString& account)
    {
        BackupListed& e = m_entries[r];
        e.matched = true;
        m_found << VRN::BackupEntryFound{r, where, account == e.id ? QString() : account, QString()};
    }

    // Takes the first candidate of the entry's pool that fits; false when none does, nothing when
    // a look-up failed (reported).
    template <class Fits>
    std::optional<bool> take(int r, QHash<QString, BackupPool>& pools, const QString& key, BackupWhere where,
                             const Fits& fits)
    {
        if (key.isEmpty())
            return false;
        for (BackupCandidate& c : pools[key]) {
            if (c.taken)
                continue;
            const std::optional<bool> ok = fits(c);
            if (!ok)
                return std::nullopt;
            if (*ok) {
                c.taken = true;
                record(r, where, c.account);
                return true;
            }
        }
        return false;
    }

    // The name the account of that number bears now, as a backup lists it (empty: none has it).
    std::optional<QString> nameNow(qint64 account)
    {
        if (const auto it = m_namesNow.constFind(account); it != m_namesNow.cend())
            return *it;
        auto rows = m_vrn.RBData->select(QStringLiteral("SELECT Last, First FROM Students WHERE ID = ?"), {account});
        if (!rows) {
            failed(3);
            return std::nullopt;
        }
        const QString name = rows->rowCount() > 0 ? listedName(rows->text(QStringLiteral("Last")) + QStringLiteral(", ") +
                                                               rows->text(QStringLiteral("First")))
                                                  : QString();
        m_namesNow.insert(account, name);
        return name;
    }

    VRN& m_vrn;
    const RowTable& m_list;
    const QString m_mealCode;
    QVector<BackupListed> m_entries;
    QHash<QString, BackupPool> m_history, m_pending;
    QSet<QString> m_postedIdentities, m_pendingIdentities;
    QHash<qint64, QString> m_namesNow;
    QVector<VRN::BackupEntryFound> m_found;
};

}  // namespace

bool VRN::BackupEntriesPosted(const RowTable& list, const QString& mealCode, QVector<BackupEntryFound>* found)
{
    if (!RBData)
        return false;
    BackupMatching m(*this, list, mealCode);
    m.readList();
    if (!m.findByIdentity() || !m.readMoments())
        return false;
    m.setFoundOnesAside();
    if (!m.matchOwnRecords() || !m.matchNamesNow())
        return false;
    m.chargeNeverPosted();
    if (found)
        *found = m.found();
    return true;
}

qint64 VRN::PendingHold(qint64 rowId, const QString& accountID, const QString& date)
{
    const std::optional<QVector<qint64>> held = PendingHolds({{rowId, accountID, date}});
    return held ? held->value(0) : -1;
}

std::optional<QVector<qint64>> VRN::PendingHolds(const QVector<CountedEntry>& entries)
{
    if (!RBData)
        return std::nullopt;
    if (RBData->hasSessionLocks() && entries.size() > 1) {
        // The rows held as they are read in one statement, each then compared with its listing.
        QList<qint64> ids;
        for (const CountedEntry& e : entries)
            ids << e.rowId;
        const auto stored = pendingRowsById(*RBData, QStringLiteral("MealID, MealDate"), ids,
                                            QStringLiteral(" FOR NO KEY UPDATE"));
        if (!stored)
            return std::nullopt;
        QVector<qint64> held;
        held.reserve(entries.size());
        for (const CountedEntry& e : entries) {
            const auto it = stored->constFind(e.rowId);
            held << (it != stored->cend() && it->value(1) == e.accountID && it->value(2) == e.date ? 1 : 0);
        }
        return held;
    }
    QVector<db::Params> values;
    values.reserve(entries.size());
    for (const CountedEntry& e : entries)
        values.push_back({e.rowId, e.accountID, e.date});
    QVector<qint64> held;
    // Changing each row in place locks it on the server (a station that would delete it waits for
    // this transaction) and holds a data file whole; the count says whether it is still there.
    if (!RBData->executeEach(QStringLiteral("UPDATE Meal SET MealAmt = MealAmt") + kListedEntry, values, &held))
        return std::nullopt;
    for (qint64& h : held)
        h = h == 1 ? 1 : 0;
    return held;
}

bool VRN::DepDelete(const QVector<qint64>& rowIds, QVector<qint64>* changes)
{
    if (!RBData)
        return false;
    const bool ok = deleteRows(*RBData, rowIds, changes);
    if (!ok)
        CheckError(QStringLiteral("DepDelete"), 1);
    return ok;
}

namespace ListedEntry {

namespace {

bool sameAmount(const QString& listed, const QString& stored)
{
    // Lists show amounts in their own form ("1184.50" for a stored "1184.5"); a text that is no
    // amount ("Meal") is compared as it stands.
    const Money::Amount a = Money::read(listed);
    const Money::Amount b = Money::read(stored);
    if (a.ok && b.ok)
        return a.cents == b.cents;
    return listed == stored;
}

// Whether the account's history holds a posting of the entry: the same account and entry date,
// a deposit or a meal as the entry is. Only for the wording of what the user is told.
bool historyHolds(VRN& vrn, const Shown& entry)
{
    const auto account = AccountSupport::accountNumber(entry.accountID);
    if (!account)
        return false;
    db::Connection& c = *vrn.RBData;
    const bool deposit = entry.kind.compare(QLatin1String("D"), Qt::CaseInsensitive) == 0;
    auto rows = c.select(QStringLiteral("SELECT count(*) FROM History WHERE HistoryID = ? AND MealDate = ? AND ") +
                             (deposit ? QStringLiteral("upper(Trans) = 'D'") : QStringLiteral("upper(Trans) <> 'D'")),
                         {*account, entry.date});
    const bool holds = rows && rows->rowCount() > 0 && rows->value(0).toLongLong() > 0;
    if (!rows)
        c.clearError();
    return holds;
}

// Why the row of a listed entry holds no pending entry of the list's kind any more.
Outcome whyNotThere(VRN& vrn, const Shown& entry)
{
    db::Connection& c = *vrn.RBData;
    auto rows = c.select(QStringLiteral("SELECT count(*) FROM Meal WHERE rowid = ?"), {entry.rowId});
    if (!rows) {
        vrn.CheckError(QStringLiteral("DeleteMeal"), 1);
        return Outcome::Failed;
    }
    if (rows->rowCount() > 0 && rows->value(0).toLongLong() > 0)
        return Outcome::OtherEntry;
    return historyHolds(vrn, entry) ? Outcome::Posted : Outcome::Gone;
}

Outcome removeByRow(VRN& vrn, const Shown& entry)
{
    db::Connection& c = *vrn.RBData;
    // A row id is never given out again, and an entry is never edited but for its account number:
    // Change ID moves an account's pending entries to its new number, in the same rows. The row
    // that still holds the listed kind, date, number and amount is therefore the entry the user
    // picked, under whatever number its account has now, and deleting it is what was asked.
    // Refusing it would leave no better choice: the entry the user deleted would stay pending,
    // to be charged or credited by the next report. A row that differs in any of these is
    // another entry and is left alone.
    for (int attempt = 0; attempt < 3; ++attempt) {
        auto rows = c.select(QStringLiteral("SELECT MealID, MealDate, MealAmt, TransNumber FROM Meal WHERE rowid = ? AND ") +
                                 VRN::KindCondition(),
                             {entry.rowId, VRN::KindValue(entry.kind)});
        if (!rows) {
            vrn.CheckError(QStringLiteral("DeleteMeal"), 1);
            return c.lockWaitRanOut() ? Outcome::Held : Outcome::Failed;
        }
        if (rows->rowCount() == 0)
            return whyNotThere(vrn, entry);
        const QString account = rows->text(QStringLiteral("MealID"));
        const QString date = rows->text(QStringLiteral("MealDate"));
        const QString amount = rows->text(QStringLiteral("MealAmt"));
        if (date != entry.date || !sameAmount(entry.amount, amount) ||
            (entry.number && rows->value(QStringLiteral("TransNumber")).toLongLong() != *entry.number))
            return Outcome::OtherEntry;
        // Deleted only as read: a posting that took the row meanwhile (the server makes this
        // statement wait for it) or a second Change ID leaves it to the next look.
        if (!c.execute(QStringLiteral("DELETE FROM Meal WHERE rowid = ? AND COALESCE(MealID, '') = ? AND "
                                      "COALESCE(MealDate, '') = ? AND COALESCE(MealAmt, '') = ?"),
                       {entry.rowId, account, date, amount})) {
            vrn.CheckError(QStringLiteral("DeleteMeal"), 1);
            return c.lockWaitRanOut() ? Outcome::Held : Outcome::Failed;
        }
        if (c.changes() == 1)
            return Outcome::Deleted;
    }
    return Outcome::OtherEntry;
}

Outcome removeAgreeing(VRN& vrn, const Shown& entry)
{
    db::Connection& c = *vrn.RBData;
    QString agreeing = QStringLiteral(" AND MealID = ? AND MealDate = ? AND MealAmt = ?");
    db::Params values{VRN::KindValue(entry.kind), entry.accountID, entry.date, entry.amount};
    if (entry.number) {
        agreeing += QStringLiteral(" AND TransNumber = ?");
        values << *entry.number;
    }
    // One of the rows that agree, never all of them.
    if (!c.execute(QStringLiteral("DELETE FROM Meal WHERE rowid = (SELECT min(rowid) FROM Meal WHERE ") +
                       VRN::KindCondition() + agreeing + QLatin1Char(')'),
                   values)) {
        vrn.CheckError(QStringLiteral("DeleteMeal"), 1);
        return c.lockWaitRanOut() ? Outcome::Held : Outcome::Failed;
    }
    return c.changes() == 1 ? Outcome::Deleted : Outcome::Gone;
}

}  // namespace

Outcome remove(VRN& vrn, const Shown& entry)
{
    if (!vrn.RBData)
        return Outcome::Failed;
    // A posting at another station holds its entries until it commits: the delete waits for it
    // a short time only, then says so and leaves the entry listed.
    const AccountSupport::BoundedWait wait(vrn);
    return entry.rowId > 0 ? removeByRow(vrn, entry) : removeAgreeing(vrn, entry);
}

QString notDeleted(Outcome why, const Shown& entry, bool restored)
{
    const bool deposit = entry.kind.compare(QLatin1String("D"), Qt::CaseInsensitive) == 0;
    const QString who = entry.accountID + (entry.name.isEmpty() ? QString() : QLatin1Char(' ') + entry.name);
    const QString what = deposit ? QStringLiteral("The deposit of ") + entry.amount + QStringLiteral(" for ") + who
                                 : QStringLiteral("The entry ") + who + QStringLiteral(" (") + entry.amount +
                                       QLatin1Char(')');
    if (restored && (why == Outcome::Gone || why == Outcome::OtherEntry))
        return what + QStringLiteral(" was not deleted: the pending entries were restored from a backup since the "
                                     "list was filled, and the backup does not hold it as listed.");
    switch (why) {
    case Outcome::Posted:
        return what + QStringLiteral(" was not deleted: it was posted meanwhile and is no longer pending.");
    case Outcome::Gone:
        return what + QStringLiteral(" was not deleted: it is no longer pending; it was deleted or posted meanwhile.");
    case Outcome::OtherEntry:
        return what + QStringLiteral(" was not deleted: its place in the pending list now holds another entry.");
    case Outcome::Held:
        return what + QStringLiteral(" was not deleted: another station holds it at the moment (a report being "
                                     "posted). Please wait a moment and try again.");
    case Outcome::Deleted:
    case Outcome::Failed:
        break;
    }
    return QString();
}

}  // namespace ListedEntry

VRN::NoLongerPending VRN::WhyNoLongerPending(const QString& kind, const QString& accountID, const QString& name,
                                             const QString& date)
{
    if (!RBData)
        return NoLongerPending::Removed;
    db::Connection& c = *RBData;
    const QString id = accountID.trimmed();
    const bool family = id.startsWith(QLatin1Char('F'), Qt::CaseInsensitive);
    const std::optional<qint64> number = AccountSupport::accountNumber(family ? id.mid(1) : id);
    if (number && ListedEntry::historyHolds(*this, {kind, 0, QString::number(*number), name, date, std::nullopt, {}}))
        return NoLongerPending::Posted;
    // Only told, so a look-up that fails says the plainer "removed".
    if (family) {
        auto rows = number ? c.select(QStringLiteral("SELECT count(*) FROM Families WHERE FamilyID = ?"), {*number})
                           : nullptr;
        if (!rows)
            c.clearError();
        return rows && rows->rowCount() > 0 && rows->value(0).toLongLong() == 0 ? NoLongerPending::AccountDeleted
                                                                                 : NoLongerPending::Removed;
    }
    // The account is gone when its number holds none and no account bears the listed name (a
    // child renumbered keeps it). A number that holds an account may have been given again after
    // a delete, or hold the same child under a corrected name: that is not told as a delete.
    const QString listed = listedName(name);
    if (!number || listed.isEmpty())
        return NoLongerPending::Removed;
    // Posted, and its account renumbered since (before or after the posting): the history of the
    // entry's moment and kind is filed under the number the account has now, which still bears
    // the listed name.
    {
        const bool deposit = kind.compare(QLatin1String("D"), Qt::CaseInsensitive) == 0;
        auto posted = c.select(QStringLiteral("SELECT DISTINCT HistoryID FROM History WHERE MealDate = ? AND ") +
                                   (deposit ? QStringLiteral("upper(Trans) = 'D'") : QStringLiteral("upper(Trans) <> 'D'")),
                               {date});
        if (!posted)
            c.clearError();
        for (int r = 0; posted && r < posted->rowCount(); ++r) {
            const auto account = AccountSupport::accountNumber(db::RecordSet::asText(posted->at(r, 0)));
            if (!account || *account == *number)
                continue;
            auto holder = c.select(QStringLiteral("SELECT Last, First FROM Students WHERE ID = ?"), {*account});
            if (!holder) {
                c.clearError();
                continue;
            }
            if (holder->rowCount() > 0 &&
                listedName(holder->text(QStringLiteral("Last")) + QStringLiteral(", ") +
                           holder->text(QStringLiteral("First"))) == listed)
                return NoLongerPending::Posted;
        }
    }
    auto underNumber = c.select(QStringLiteral("SELECT count(*) FROM Students WHERE ID = ?"), {*number});
    if (!underNumber || underNumber->rowCount() == 0 || underNumber->value(0).toLongLong() != 0) {
        if (!underNumber)
            c.clearError();
        return NoLongerPending::Removed;
    }
    auto named = c.select(QStringLiteral("SELECT Last, First FROM Students WHERE Last = ? AND ID > 0"),
                          {name.section(QLatin1Char(','), 0, 0).trimmed()});
    if (!named) {
        c.clearError();
        return NoLongerPending::Removed;
    }
    for (named->moveFirst(); !named->eof(); named->moveNext())
        if (listedName(named->text(QStringLiteral("Last")) + QStringLiteral(", ") + named->text(QStringLiteral("First"))) ==
            listed)
            return NoLongerPending::Removed;
    return NoLongerPending::AccountDeleted;
}

QString VRN::RenumberedPending(qint64 rowId, const QString& date, const QString& amount, const QString& trans,
                               const QString& transNumber)
{
    return RenumberedPendings({{rowId, date, amount, trans, transNumber}}).value(0);
}

QStringList VRN::RenumberedPendings(const QVector<ListedPending>& entries)
{
    QStringList now(entries.size());
    QList<qint64> rowIds;
    for (const ListedPending& e : entries)
        if (e.rowId > 0)
            rowIds << e.rowId;
    if (!RBData || rowIds.isEmpty())
        return now;
    const auto read = pendingRowsById(*RBData, QStringLiteral("MealID, MealDate, MealAmt, MealTrans, TransNumber"), rowIds);
    if (!read) {
        RBData->clearError();
        return now;
    }
    const QHash<qint64, QStringList>& stored = *read;
    for (qsizetype k = 0; k < entries.size(); ++k) {
        const ListedPending& e = entries.at(k);
        const auto it = stored.constFind(e.rowId);
        if (e.rowId <= 0 || it == stored.cend())
            continue;
        const QStringList& row = *it;
        if (row.value(2) == e.date && ListedEntry::sameAmount(e.amount, row.value(3)) &&
            row.value(4).trimmed() == e.trans.trimmed() && row.value(5).trimmed() == e.transNumber.trimmed())
            now[k] = row.value(1);
    }
    return now;
}

bool VRN::DeleteMealItem(const QString& type, const QString& accountID, const QString& date, qint64 transNumber,
                         const QString& amount, qint64 rowId)
{
    return ListedEntry::remove(*this, {type, rowId, accountID, QString(), date, transNumber, amount}) ==
           ListedEntry::Outcome::Deleted;
}

bool VRN::DeleteDepositItem(const QString& type, const QString& accountID, const QString& date, qint64 transNumber,
                            const QString& amount, qint64 rowId)
{
    // Deposits agree on account, date and amount; a listed number is compared only for a row
    // found by its id (a deposit listed without one shows an empty number).
    const std::optional<qint64> number = rowId > 0 && transNumber > 0 ? std::optional<qint64>(transNumber) : std::nullopt;
    return ListedEntry::remove(*this, {type, rowId, accountID, QString(), date, number, amount}) ==
           ListedEntry::Outcome::Deleted;
}
