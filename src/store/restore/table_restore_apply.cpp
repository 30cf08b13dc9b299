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

}  // namespace

Applied apply(VRN& vrn, const Planned& planned)
{
    Applied done;
    db::Connection& c = *vrn.RBData;
    const QString& table = planned.table;
    const QStringList& header = planned.file.header;
    const qsizetype keyColumn = planned.file.keyColumn;
    const TableRestorePlan::Plan& plan = planned.plan;
    const TableRestorePlan::Stored& now = planned.now;
    const QVector<Row>& stored = now.rows;
    const QVector<Row>& rows = plan.rows;
    const bool message = isTable(table, "Message");
    const bool students = isTable(table, "Students");
    const bool families = isTable(table, "Families");
    const bool records = students || families;  // known by a number and names
    const bool keyed = TableRestoreChecks::keyedTable(table);
    const VRN::Holder holder = students ? VRN::Holder::Account : VRN::Holder::Household;
    const QString routine = QStringLiteral("RestoreTablesFromText");
    // A failure reported (the statement's own error, when it left one), or a refusal to say.
    const auto failed = [&]() {
        vrn.CheckDatabaseError(QStringLiteral("Restoring records."));
        return done;
    };
    const auto refused = [&](const QString& why) {
        Applied r = done;
        r.result = Applied::Refused;
        r.refusal = why;
        return r;
    };
    // The rows were read in this change, but no other station is kept from them: one that took a
    // record away meanwhile stops the restore rather than lose it (what: "the account 101 Adams, Bo").
    const auto goneMeanwhile = [&](const QString& what) {
        return refused(QStringLiteral("The file cannot be restored: ") + what +
                       QStringLiteral(" was taken away at another station while the restore ran. "
                                      "Please restore the file again."));
    };

    bool changed = false;  // whether a record stored before was changed or taken away
    qsizetype added = 0;
    QVector<qint64> changedKeys;  // the records changed, put back or taken away, by key
    if (planned.clearFirst) {
        planned.working(QStringLiteral("Clearing Table: ") + table);
        if (keyed) {
            // A household an older file kept in several rows loses one of them only: its number,
            // and what belongs to it, stay with the rows the file holds.
            const QSet<qsizetype> recordsGone(plan.recordsGone.cbegin(), plan.recordsGone.cend());
            for (const qsizetype s : plan.removed) {
                const Row& r = stored.at(s);
                if (recordsGone.contains(s)) {
                    QString refusal;
                    const std::optional<QStringList> went = vrn.RestoreTakesAway(students, r.number, r.key, &refusal);
                    // A till that stored an entry for it since the question stops the restore.
                    if (!went && !refusal.isEmpty())
                        return refused(QStringLiteral("The file cannot be restored with \"Clear Table First\": ") +
                                       refusal);
                    if (!went)
                        return failed();
                    done.removedWith << *went;
                }
                if (!c.execute(QStringLiteral("DELETE FROM ") + table + QStringLiteral(" WHERE rowid = ?"), {r.key}))
                    return failed();
                changedKeys << r.key;
                changed = true;
            }
            // A record the backup holds under another number goes back to it with what belongs to
            // it, through a number no record has, so that two swapped numbers never meet.
            for (const bool second : {false, true})
                for (const TableRestorePlan::NumberMove& m : plan.numberMoves) {
                    if (!vrn.NumberMoves(holder, second ? m.through : m.from, second ? m.to : m.through, m.key, routine))
                        return failed();
                    if (!second)
                        changedKeys << m.key;
                    changed = true;
                }
        } else {
            c.execute(QStringLiteral("DELETE FROM ") + table);
            if (vrn.CheckDatabaseError(QStringLiteral("Truncating records.")))
                return done;
            changed = true;
        }
    }
    planned.working(QStringLiteral("Restoring Records in Table: ") + table);

    if (message) {
        c.insert(QStringLiteral("Message"), {{QStringLiteral("Notes"), planned.file.messageText}});
        vrn.CheckError(routine, 3);
        if (vrn.CheckDatabaseError(QStringLiteral("Restoring records.")))
            return done;
        changed = true;
    } else {
        // Numbers, not texts: an empty field goes in as NULL there, which both back ends accept.
        QVector<bool> numeric;
        for (const QString& column : header)
            numeric << now.numeric.contains(column.toLower());
        const auto valueOf = [&](const Row& row, qsizetype k) -> QVariant {
            if (k >= header.size())
                return QVariant();  // a column the file does not hold
            const QString& value = row.values.at(k);
            if (value.isEmpty() && numeric.at(k))
                return QVariant();
            return value;
        };
        // The statements, each made once: an insert under the key the row had or under one of
        // the store's giving, with the identity the plan gives it or one the table draws, and an
        // update of each set of columns. A stored record keeps its identity.
        const qsizetype identityColumn = planned.file.identityColumn;
        QString inserts[2][2];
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
        QHash<QVector<qsizetype>, QString> updates;
        // A record stored here is handed to the giving of its number only when something stands
        // under that number or its key: a restore into a new data file stores thousands of
        // records that nothing names.
        QSet<qint64> namedNumbers;
        if (records) {
            QVector<qint64> numbers;
            for (qsizetype f = 0; f < rows.size(); ++f)
                if (const auto n = AccountSupport::accountNumber(rows.at(f).number);
                    n && !plan.skip.at(f) && plan.matched.storedOf.at(f) < 0)
                    numbers << *n;
            const auto named = vrn.NumbersWithBelongings(holder, numbers);
            if (!named)
                return failed();
            namedNumbers = *named;
        }

        // The rows, each as the plan says: written in place under its key where it differs (only
        // what differs), stored under the key it had, or stored anew; runs of one statement go
        // together. good: how many rows were done before each, for the message on a bad one.
        QVector<qint64> good(rows.size(), 0);
        qint64 handled = 0;
        QVector<QString> order;
        QHash<QString, Runs> pending;
        QVector<std::pair<qsizetype, qint64>> broughtBack;  // file row, the key it is stored under
        const auto tellBad = [&](qsizetype f) {
            vrn.CheckError(routine, 2);
            vrn.CheckDatabaseError(QStringLiteral("Restoring records."));
            done.afterUndo = QStringLiteral("This error happened after ") + QString::number(good.at(f)) +
                             QStringLiteral(" good records. The bad record was:") + QStringLiteral("\r\r") +
                             TableRestoreChecks::shownLine(planned.lines.at(rows.at(f).line));
            return done;
        };
        const auto flush = [&](const QString& sql) -> std::optional<Applied> {
            const Runs runs = pending.take(sql);
            const RunsOutcome out = run(c, sql, runs);
            if (out.kind == RunsOutcome::Failed)
                return tellBad(out.row);
            if (out.kind == RunsOutcome::Gone) {
                const Row& was = stored.at(plan.matched.storedOf.at(out.row));
                return goneMeanwhile(records ? QStringLiteral("the ") +
                                                   (students ? QStringLiteral("account ") : QStringLiteral("family ")) +
                                                   shownRecord(was)
                                             : QStringLiteral("a pending entry of line ") +
                                                   QString::number(rows.at(out.row).line + 1));
            }
            return std::nullopt;
        };
        constexpr qsizetype kRunsTogether = 4096;
        // Rows under keys of their own go in after those under the keys they had, which no key the
        // table gives can then meet.
        QVector<qsizetype> rowOrder;
        for (const bool ownKey : {false, true})
            for (qsizetype f = 0; f < rows.size(); ++f)
                if (!plan.skip.at(f) && (plan.matched.storedOf.at(f) < 0 && plan.underKey.value(f) <= 0) == ownKey)
                    rowOrder << f;
        bool keysKept = false;
        for (const qsizetype f : std::as_const(rowOrder)) {
            const Row& row = rows.at(f);
            good[f] = handled;
            const qsizetype s = plan.matched.storedOf.at(f);
            QString sql;
            db::Params params;
            if (s >= 0) {
                // The same record: written in place under its key, so that a writer waiting for
                // its row goes on with it, and nothing changes when nothing differs.
                const QVector<qsizetype>& writes = plan.writes.at(f);
                ++handled;
                if (writes.isEmpty())
                    continue;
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
                    // The rows under the keys they had are in; a key put back by hand does not
                    // move the server's counter of keys.
                    for (const QString& waiting : std::as_const(order))
                        if (pending.contains(waiting))
                            if (const auto stop = flush(waiting))
                                return *stop;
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
                    continue;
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
                if (const auto stop = flush(sql))
                    return *stop;
        }
        for (const QString& sql : std::as_const(order))
            if (pending.contains(sql))
                if (const auto stop = flush(sql))
                    return *stop;

        // A record brought back under its key has back what its delete kept apart; a new one
        // takes nothing a record gone left under its number.
        QVector<std::pair<qint64, qint64>> givenOnly;  // only who holds the number is recorded
        for (const auto& [f, key] : std::as_const(broughtBack)) {
            const auto number = AccountSupport::accountNumber(rows.at(f).number);
            if (number && (namedNumbers.contains(*number) || now.keptApart.contains(key)) &&
                !vrn.RestoreBringsBack(students, rows.at(f).number, key))
                return failed();
            if (number && !namedNumbers.contains(*number) && !now.keptApart.contains(key))
                givenOnly.push_back({*number, key});
        }
        if (!vrn.NumbersGiven(holder, givenOnly, routine))
            return failed();
        // A key put back is never given to another record afterwards.
        if (keyed && !c.keepKeysPastStored(table))
            return failed();
        // Each child the plan places stands in the list of the household the restored table
        // names for her, and in no other.
        for (const TableRestorePlan::Placement& place : plan.placements) {
            if (place.link) {
                if (!c.execute(QStringLiteral("UPDATE Students SET FamilyID = ? WHERE rowid = ?"),
                               {place.household, place.account}))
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
            if (number && !vrn.ListOnlyIn(*number, place.household))
                return failed();
            changed = true;
        }
    }
    // Counted in the same change when it changed what was stored: a window open across the
    // restore tells its record was restored since, not changed elsewhere. Rows only added are no
    // change to a record a window holds.
    if (changed || !changedKeys.isEmpty() || (!keyed && added > 0)) {
        if (!vrn.CountTableRestore(table, keyed ? std::optional<QVector<qint64>>(changedKeys) : std::nullopt))
            return failed();
    }
    done.result = Applied::Done;
    return done;
}

}  // namespace TableRestoreApply
