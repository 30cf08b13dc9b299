// The last step of a table restore: the plan applied inside the restore's change, through the
// store's event functions. What goes goes with what belongs to it, a number moves with what
// stands under it, a number given has back what was kept apart for its record, and every child
// the plan places stands in the list of the household her link names and in no other.
#include "store/restore/table_restore_apply.h"

#include "app/money.h"
#include "store/account_support.h"
#include "store/restore/table_restore_checks.h"
#include "store/schema.h"
#include "store/vrn.h"

#include <QSet>
#include <algorithm>

namespace TableRestoreApply {

namespace {

using TableRestorePlan::isTable;

using TableRestorePlan::Row;
using TableRestorePlan::shownRecord;

// One statement over the rows that take it, run together where the store can (on the server one
// statement over arrays), and one row at a time where that failed, so that the bad row is found
// and told as the restore tells a bad record.
struct Runs {
    bool update = false;
    QVector<db::Params> values;
    QVector<qsizetype> rows;  // the file row of each run
};

// How running the rows of a statement ended.
struct RunsOutcome {
    enum Kind { Done, Gone, Failed } kind = Done;
    qsizetype row = -1;  // Gone: the row whose record another station took away; Failed: the bad one
};

RunsOutcome run(db::Connection& c, const QString& sql, const Runs& runs)
{
    const auto oneByOne = [&]() -> RunsOutcome {
        for (qsizetype i = 0; i < runs.values.size(); ++i) {
            if (!c.execute(sql, runs.values.at(i)))
                return {RunsOutcome::Failed, runs.rows.at(i)};
            if (runs.update && c.changes() != 1)
                return {RunsOutcome::Gone, runs.rows.at(i)};
        }
        return {};
    };
    if (runs.values.size() == 1 || !c.execute(QStringLiteral("SAVEPOINT restore_rows")))
        return oneByOne();
    QVector<qint64> changes;
    if (c.executeEach(sql, runs.values, &changes)) {
        if (!c.execute(QStringLiteral("RELEASE SAVEPOINT restore_rows")))
            return {RunsOutcome::Failed, runs.rows.first()};
        for (qsizetype i = 0; i < changes.size(); ++i)
            if (runs.update && changes.at(i) != 1)
                return {RunsOutcome::Gone, runs.rows.at(i)};
        return {};
    }
    // Which run failed is not told: undone together, then run one by one.
    if (!c.execute(QStringLiteral("ROLLBACK TO SAVEPOINT restore_rows")) ||
        !c.execute(QStringLiteral("RELEASE SAVEPOINT restore_rows")))
        return {RunsOutcome::Failed, runs.rows.first()};
    return oneByOne();
}

// The steps of apply(), each of one matter, over what the restore planned. Each returns false
// when it stopped the restore (done then says how).
class Applying {
public:
    Applying(VRN& vrn, const Planned& planned)
        : m_vrn(vrn), c(*vrn.RBData), planned(planned), table(planned.table), header(planned.file.header),
          plan(planned.plan), now(planned.now), stored(now.rows), rows(plan.rows)
    {
    }
    bool takeAway();
    bool storeMessage();
    bool storeRows();
    bool bringBack();
    bool keepKeys();
    bool placeChildren();
    bool count();
    bool isMessage() const { return message; }
    Applied done;

private:
    bool failed()
    {
        m_vrn.CheckDatabaseError(QStringLiteral("Restoring records."));
        return false;
    }
    bool refused(const QString& why)
    {
        done.result = Applied::Refused;
        done.refusal = why;
        return false;
    }
    // The rows were read in this change, but no other station is kept from them: one that took a
    // record away meanwhile stops the restore rather than lose it (what: "the account 101 Adams, Bo").
    bool goneMeanwhile(const QString& what)
    {
        return refused(QStringLiteral("The file cannot be restored: ") + what +
                       QStringLiteral(" was taken away at another station while the restore ran. "
                                      "Please restore the file again."));
    }
    QVariant valueOf(const Row& row, qsizetype k) const;
    void makeStatements();
    bool findNamedNumbers();
    bool tellBad(qsizetype f);
    bool flush(const QString& sql);
    bool flushAll();
    bool queue(qsizetype f);

    VRN& m_vrn;
    db::Connection& c;
    const Planned& planned;
    const QString& table;
    const QStringList& header;
    const TableRestorePlan::Plan& plan;
    const TableRestorePlan::Stored& now;
    const QVector<Row>& stored;
    const QVector<Row>& rows;
    const qsizetype keyColumn = planned.file.keyColumn;
    const qsizetype identityColumn = planned.file.identityColumn;
    const bool message = isTable(table, "Message");
    const bool students = isTable(table, "Students");
    const bool families = isTable(table, "Families");
    const bool records = students || families;  // known by a number and names
    const bool keyed = TableRestoreChecks::keyedTable(table);
    const VRN::Holder holder = students ? VRN::Holder::Account : VRN::Holder::Household;
    const QString routine = QStringLiteral("RestoreTablesFromText");

    bool changed = false;  // whether a record stored before was changed or taken away
    qsizetype added = 0;
    QVector<qint64> changedKeys;  // the records changed, put back or taken away, by key
    // The statements, each made once.
    QVector<bool> numeric;
    QString inserts[2][2];
    QHash<QVector<qsizetype>, QString> updates;
    QSet<qint64> namedNumbers;
    // The runs of one statement waiting to go together, in the order they were begun.
    QVector<qint64> good;  // how many rows were done before each, for the message on a bad one
    qint64 handled = 0;
    QVector<QString> order;
    QHash<QString, Runs> pending;
    bool keysKept = false;
    QVector<std::pair<qsizetype, qint64>> broughtBack;  // file row, the key it is stored under
};

// With "Clear Table First": what the plan takes away goes with what belongs to it, and a number
// the backup holds for another record moves back; a table without keys is emptied.
bool Applying::takeAway()
{
    if (!planned.clearFirst)
        return true;
    planned.working(QStringLiteral("Clearing Table: ") + table);
    if (!keyed) {
        c.execute(QStringLiteral("DELETE FROM ") + table);
        if (m_vrn.CheckDatabaseError(QStringLiteral("Truncating records.")))
            return false;
        changed = true;
        return true;
    }
    // A household an older file kept in several rows loses one of them only: its number, and
    // what belongs to it, stay with the rows the file holds.
    const QSet<qsizetype> recordsGone(plan.recordsGone.cbegin(), plan.recordsGone.cend());
    for (const qsizetype s : plan.removed) {
        const Row& r = stored.at(s);
        if (recordsGone.contains(s)) {
            QString refusal;
            const std::optional<QStringList> went = m_vrn.RestoreTakesAway(students, r.number, r.key, &refusal);
            // A till that stored an entry for it since the question stops the restore.
            if (!went && !refusal.isEmpty())
                return refused(QStringLiteral("The file cannot be restored with \"Clear Table First\": ") + refusal);
            if (!went)
                return failed();
            done.removedWith << *went;
        }
        if (!c.execute(QStringLiteral("DELETE FROM ") + table + QStringLiteral(" WHERE rowid = ?"), {r.key}))
            return failed();
        changedKeys << r.key;
        changed = true;
    }
    // A record the backup holds under another number goes back to it with what belongs to it,
    // through a number no record has, so that two swapped numbers never meet.
    for (const bool second : {false, true})
        for (const TableRestorePlan::NumberMove& m : plan.numberMoves) {
            if (!m_vrn.NumberMoves(holder, second ? m.through : m.from, second ? m.to : m.through, m.key, routine))
                return failed();
            if (!second)
                changedKeys << m.key;
            changed = true;
        }
    return true;
}

bool Applying::storeMessage()
{
    c.insert(QStringLiteral("Message"), {{QStringLiteral("Notes"), planned.file.messageText}});
    m_vrn.CheckError(routine, 3);
    if (m_vrn.CheckDatabaseError(QStringLiteral("Restoring records.")))
        return false;
    changed = true;
    return true;
}

// Numbers, not texts: an empty field goes in as NULL there, which both back ends accept.
QVariant Applying::valueOf(const Row& row, qsizetype k) const
{
    if (k >= header.size())
        return QVariant();  // a column the file does not hold
    const QString& value = row.values.at(k);
    if (value.isEmpty() && numeric.at(k))
        return QVariant();
    return value;
}

// An insert under the key the row had or under one of the store's giving, with the identity the
// plan gives it or one the table draws. A stored record keeps its identity.
void Applying::makeStatements()
{
    for (const QString& column : header)
        numeric << now.numeric.contains(column.toLower());
    for (const bool underKey : {false, true})
        for (const bool identified : {false, true}) {
            QStringList names, marks;
            if (underKey)
                names << QStringLiteral("rowid");
            for (qsizetype k = 0; k < header.size(); ++k)
                if (k != keyColumn && k != identityColumn)
                    names << header.at(k);
            if (identified)
                names << QLatin1String(Schema::IdentityColumn);
            for (qsizetype i = 0; i < names.size(); ++i)
                marks << QStringLiteral("?");
            inserts[underKey][identified] = QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (") +
                                            names.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (") +
                                            marks.join(QStringLiteral(", ")) + QLatin1Char(')');
        }
}

// A record stored here is handed to the giving of its number only when something stands under
// that number or its key: a restore into a new data file stores thousands of records that nothing
// names.
bool Applying::findNamedNumbers()
{
    if (!records)
        return true;
    QVector<qint64> numbers;
    for (qsizetype f = 0; f < rows.size(); ++f)
        if (const auto n = AccountSupport::accountNumber(rows.at(f).number); n && !plan.skip.at(f) && plan.matched.storedOf.at(f) < 0)
            numbers << *n;
    const auto named = m_vrn.NumbersWithBelongings(holder, numbers);
    if (!named)
        return failed();
    namedNumbers = *named;
    return true;
}

bool Applying::tellBad(qsizetype f)
{
    m_vrn.CheckError(routine, 2);
    m_vrn.CheckDatabaseError(QStringLiteral("Restoring records."));
    done.afterUndo = QStringLiteral("This error happened after ") + QString::number(good.at(f)) +
                     QStringLiteral(" good records. The bad record was:") + QStringLiteral("\r\r") +
                     TableRestoreChecks::shownLine(planned.lines.at(rows.at(f).line));
    return false;
}

bool Applying::flush(const QString& sql)
{
    const Runs runs = pending.take(sql);
    const RunsOutcome out = run(c, sql, runs);
    if (out.kind == RunsOutcome::Failed)
        return tellBad(out.row);
    if (out.kind == RunsOutcome::Gone) {
        const Row& was = stored.at(plan.matched.storedOf.at(out.row));
        return goneMeanwhile(records ? QStringLiteral("the ") + (students ? QStringLiteral("account ") : QStringLiteral("family ")) +
                                           shownRecord(was)
                                     : QStringLiteral("a pending entry of line ") + QString::number(rows.at(out.row).line + 1));
    }
    return true;
}

bool Applying::flushAll()
{
    for (const QString& sql : std::as_const(order))
        if (pending.contains(sql) && !flush(sql))
            return false;
    return true;
}

// One row as the plan says: written in place under its key where it differs (only what differs),
// stored under the key it had, or stored anew; runs of one statement go together.
bool Applying::queue(qsizetype f)
{
    constexpr qsizetype kRunsTogether = 4096;
    const Row& row = rows.at(f);
    good[f] = handled;
    const qsizetype s = plan.matched.storedOf.at(f);
    QString sql;
    db::Params params;
    if (s >= 0) {
        // The same record: written in place under its key, so that a writer waiting for its row
        // goes on with it, and nothing changes when nothing differs.
        const QVector<qsizetype>& writes = plan.writes.at(f);
        ++handled;
        if (writes.isEmpty())
            return true;
        auto update = updates.find(writes);
        if (update == updates.end()) {
            QStringList sets;
            for (const qsizetype k : writes)
                sets << (k < header.size() ? header.at(k) : now.absent.at(k - header.size())) + QStringLiteral(" = ?");
            update = updates.insert(writes, QStringLiteral("UPDATE ") + table + QStringLiteral(" SET ") +
                                                sets.join(QStringLiteral(", ")) + QStringLiteral(" WHERE rowid = ?"));
        }
        sql = *update;
        for (const qsizetype k : writes)
            params << valueOf(row, k);
        params << stored.at(s).key;
        changedKeys << stored.at(s).key;
        changed = true;
    } else {
        const qint64 underKey = plan.underKey.value(f);
        if (underKey <= 0 && !keysKept && keyed) {
            // The rows under the keys they had are in; a key put back by hand does not move the
            // server's counter of keys.
            if (!flushAll())
                return false;
            if (!c.keepKeysPastStored(table))
                return failed();
            keysKept = true;
        }
        const QString identity = plan.identityOf.value(f);
        params.reserve(header.size() + 2);
        if (underKey > 0) {
            params << underKey;
            changedKeys << underKey;
        }
        for (qsizetype k = 0; k < header.size(); ++k)
            if (k != keyColumn && k != identityColumn)
                params << valueOf(row, k);
        if (!identity.isEmpty())
            params << identity;
        ++added;
        ++handled;
        sql = inserts[underKey > 0][!identity.isEmpty()];
        // A record stored under a key of the store's giving is stored alone, for its key.
        if (records && underKey <= 0) {
            if (!c.execute(sql, params))
                return tellBad(f);
            broughtBack.push_back({f, c.lastInsertId()});
            return true;
        }
        if (records)
            broughtBack.push_back({f, underKey});
    }
    auto it = pending.find(sql);
    if (it == pending.end()) {
        it = pending.insert(sql, Runs{s >= 0, {}, {}});
        order << sql;
    }
    it->values << params;
    it->rows << f;
    if (it->values.size() == kRunsTogether)
        return flush(sql);
    return true;
}

// Every row the plan stores. Rows under keys of their own go in after those under the keys they
// had, which no key the table gives can then meet.
bool Applying::storeRows()
{
    makeStatements();
    if (!findNamedNumbers())
        return false;
    // The table gives new rows keys above those the rows go back under before any of them is
    // written: another station's entry meanwhile never takes one of them.
    qint64 highest = 0;
    for (qsizetype f = 0; f < rows.size(); ++f)
        if (!plan.skip.at(f) && plan.matched.storedOf.at(f) < 0)
            highest = std::max(highest, plan.underKey.value(f));
    if (keyed && highest > 0 && !c.keepKeysPastStored(table, highest))
        return failed();
    good.fill(0, rows.size());
    for (const bool ownKey : {false, true})
        for (qsizetype f = 0; f < rows.size(); ++f)
            if (!plan.skip.at(f) && (plan.matched.storedOf.at(f) < 0 && plan.underKey.value(f) <= 0) == ownKey &&
                !queue(f))
                return false;
    return flushAll();
}

// A record brought back under its key has back what its delete kept apart; a new one takes
// nothing a record gone left under its number.
bool Applying::bringBack()
{
    QVector<std::pair<qint64, qint64>> givenOnly;  // only who holds the number is recorded
    for (const auto& [f, key] : std::as_const(broughtBack)) {
        const auto number = AccountSupport::accountNumber(rows.at(f).number);
        if (number && (namedNumbers.contains(*number) || now.keptApart.contains(key)) &&
            !m_vrn.RestoreBringsBack(students, rows.at(f).number, key))
            return failed();
        if (number && !namedNumbers.contains(*number) && !now.keptApart.contains(key))
            givenOnly.push_back({*number, key});
    }
    if (!m_vrn.NumbersGiven(holder, givenOnly, routine))
        return failed();
    // So does a record entered again by hand, known by its number and names.
    for (const TableRestorePlan::Plan::TakeBack& t : plan.takesBack) {
        if (!m_vrn.RestoreBringsBack(students, rows.at(t.row).number, t.key, VRN::SetApartUnder{t.apartKey, t.apartIdentity}))
            return failed();
        changedKeys << t.key;
        changed = true;
    }
    return true;
}

// A key put back is never given to another record afterwards.
bool Applying::keepKeys()
{
    return !keyed || c.keepKeysPastStored(table) || failed();
}

// Each child the plan places stands in the list of the household the restored table names for
// her, and in no other.
bool Applying::placeChildren()
{
    for (const TableRestorePlan::Placement& place : plan.placements) {
        if (place.link) {
            if (!c.execute(QStringLiteral("UPDATE Students SET FamilyID = ? WHERE rowid = ?"), {place.household, place.account}))
                return failed();
            // A child gone meanwhile would leave her number in the list she is put into.
            if (c.changes() != 1) {
                const TableRestorePlan::Holder* child = now.named.accounts.ofKey(place.account);
                const QString names = child ? TableRestorePlan::shownNames(child->names) : QString();
                return goneMeanwhile(QStringLiteral("the account ") + place.number +
                                     (names.isEmpty() ? QString() : QLatin1Char(' ') + names));
            }
        }
        const auto number = AccountSupport::accountNumber(place.number);
        if (number && !m_vrn.ListOnlyIn(*number, place.household))
            return failed();
        changed = true;
    }
    return true;
}

// Counted in the same change when it changed what was stored: a window open across the restore
// tells its record was restored since, not changed elsewhere. Rows only added are no change to a
// record a window holds.
bool Applying::count()
{
    if ((changed || !changedKeys.isEmpty() || (!keyed && added > 0)) &&
        !m_vrn.CountTableRestore(table, keyed ? std::optional<QVector<qint64>>(changedKeys) : std::nullopt))
        return failed();
    done.result = Applied::Done;
    return true;
}

}  // namespace

Applied apply(VRN& vrn, const Planned& planned)
{
    Applying a(vrn, planned);
    if (!a.takeAway())
        return a.done;
    planned.working(QStringLiteral("Restoring Records in Table: ") + planned.table);
    if (a.isMessage() ? !a.storeMessage()
                      : !a.storeRows() || !a.bringBack() || !a.keepKeys() || !a.placeChildren())
        return a.done;
    a.count();
    return a.done;
}

}  // namespace TableRestoreApply
