// The last step of a table restore: the plan applied inside the restore's change, through the
// store's event functions. What goes goes with what belongs to it, a number moves with what
// stands under it, a number given has back what was kept apart for its record, and a record
// brought back stands where it stood: a child in her household's list, a household's members
// linked to it.
#include "store/restore/table_restore_apply.h"

#include "app/money.h"
#include "store/account_support.h"
#include "store/restore/table_restore_checks.h"
#include "store/schema.h"
#include "store/vrn.h"

#include <QSet>

namespace TableRestoreApply {

namespace {

bool lists(const QString& list, qint64 account)
{
    for (const QString& id : AccountSupport::memberIds(list))
        if (AccountSupport::accountNumber(id) == account)
            return true;
    return false;
}

using TableRestorePlan::columnIndex;
using TableRestorePlan::Row;
using TableRestorePlan::shownRecord;

// Numbers, not texts: an empty field goes in as NULL there, which both back ends accept.
bool restoreNumericType(const QString& declared)
{
    const QString t = declared.toUpper();
    return t.contains(QLatin1String("INT")) || t.contains(QLatin1String("FLOA")) || t.contains(QLatin1String("REAL")) ||
           t.contains(QLatin1String("DOUB")) || t.contains(QLatin1String("NUM"));
}

bool isTable(const QString& table, const char* name)
{
    return table.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

// A record brought back stands again where it stood: a child in the list of the household her
// row names, a household's listed members linked to it, when the file tells that what the row
// names is the same record (confirmed); otherwise it is left as it is. What could not be put back
// is added to notBack, what the file cannot tell to unknown. False when a statement failed.
bool placesBack(VRN& vrn, bool students, const QStringList& header, const Row& row, qint64 number, qint64 key,
                bool confirmed, QStringList& notBack, QStringList& unknown)
{
    const qsizetype naming = columnIndex(header, students ? QStringLiteral("FamilyID") : QStringLiteral("Students"));
    if (naming < 0)
        return true;
    const auto household =
        AccountSupport::familyNumber(students ? Money::trimBlanks(row.values.at(naming)) : row.number);
    if (!household)
        return true;
    const QString inFamily = QStringLiteral(" (family ") + QString::number(*household);
    if (students) {
        if (confirmed) {
            const std::optional<QString> out = childBackInList(vrn, number, *household);
            if (!out)
                return false;
            if (!out->isEmpty())
                notBack << shownRecord(row) + inFamily + QStringLiteral(", ") + *out + QLatin1Char(')');
        } else {
            const std::optional<bool> out = childLeftOutOfList(vrn, number, *household);
            if (!out)
                return false;
            if (*out)
                unknown << shownRecord(row) + inFamily + QLatin1Char(')');
        }
        return true;
    }
    const std::optional<QStringList> members =
        confirmed ? membersLinkedAgain(vrn, key, *household, row.values.at(naming))
                  : membersLeftUnlinked(vrn, row.values.at(naming));
    if (!members)
        return false;
    for (const QString& member : *members)
        (confirmed ? notBack : unknown) << member + QStringLiteral(" (family ") + shownRecord(row) + QLatin1Char(')');
    return true;
}

}  // namespace

Applied apply(VRN& vrn, const Planned& planned)
{
    Applied done;
    const QString& table = planned.table;
    const bool clearFirst = planned.clearFirst;
    const QStringList& lines = planned.lines;
    const QHash<QString, QString>& declared = planned.declared;
    const QStringList& tableColumns = planned.tableColumns;
    const QStringList& header = planned.file.header;
    const QString& messageText = planned.file.messageText;
    const qsizetype keyColumn = planned.file.keyColumn;
    const TableRestorePlan::Plan& plan = planned.plan;
    const QVector<Row>& stored = planned.now.rows;
    const QVector<Row>& rows = plan.rows;
    const QVector<bool>& skip = plan.skip;
    const TableRestorePlan::Matched& matched = plan.matched;
    const QVector<qsizetype>& removed = plan.removed;
    const bool message = isTable(table, "Message");
    const bool students = isTable(table, "Students");
    const bool families = isTable(table, "Families");
    const bool records = students || families;  // known by a number and names
    const bool keyed = TableRestoreChecks::keyedTable(table);
    const QString what = students ? QStringLiteral("account") : QStringLiteral("family");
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

    bool changed = false;  // whether a record stored before was changed or taken away
    qsizetype added = 0;
    QVector<qint64> changedKeys;  // the records changed, put back or taken away, by key
    if (clearFirst) {
        planned.working(QStringLiteral("Clearing Table: ") + table);
        if (keyed) {
            // A household an older file kept in several rows loses one of them only: its number,
            // and what belongs to it, stay with the rows the file holds.
            QSet<QString> numbersKept;
            for (qsizetype f = 0; f < rows.size(); ++f)
                if (matched.storedOf.at(f) >= 0)
                    numbersKept.insert(stored.at(matched.storedOf.at(f)).number);
            for (const qsizetype s : std::as_const(removed)) {
                const Row& r = stored.at(s);
                if (records && !r.number.isEmpty() && !(families && numbersKept.contains(r.number))) {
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
                if (!vrn.RBData->execute(QStringLiteral("DELETE FROM ") + table + QStringLiteral(" WHERE rowid = ?"), {r.key}))
                    return failed();
                changedKeys << r.key;
                changed = true;
            }
            // A record the backup holds under another number goes back to it with what belongs
            // to it, through a number no record has, so that two swapped numbers never meet.
            if (records) {
                QSet<QString> used;
                for (const Row& r : std::as_const(stored))
                    used.insert(r.number);
                for (const Row& r : std::as_const(rows))
                    used.insert(r.number);
                qint64 spare = AccountSupport::MaxAccountNumber;
                QVector<std::pair<qsizetype, qint64>> moving;  // file row, spare number
                for (qsizetype f = 0; f < rows.size(); ++f) {
                    const qsizetype s = matched.storedOf.at(f);
                    const auto from = AccountSupport::accountNumber(s >= 0 ? stored.at(s).number : QString());
                    if (s < 0 || skip.at(f) || stored.at(s).number == rows.at(f).number || !from ||
                        !AccountSupport::accountNumber(rows.at(f).number))
                        continue;
                    while (used.contains(QString::number(spare)))
                        --spare;
                    used.insert(QString::number(spare));
                    if (!vrn.NumberMoves(students ? VRN::Holder::Account : VRN::Holder::Household, *from, spare, stored.at(s).key,
                                     QStringLiteral("RestoreTablesFromText")))
                        return failed();
                    moving.push_back({f, spare});
                    changedKeys << stored.at(s).key;
                }
                for (const auto& [f, through] : std::as_const(moving))
                    if (!vrn.NumberMoves(students ? VRN::Holder::Account : VRN::Holder::Household, through,
                                     rows.at(f).number.toLongLong(), stored.at(matched.storedOf.at(f)).key,
                                     QStringLiteral("RestoreTablesFromText")))
                        return failed();
                changed = changed || !moving.isEmpty();
            }
        } else {
            vrn.RBData->execute(QStringLiteral("DELETE FROM ") + table);
            if (vrn.CheckDatabaseError(QStringLiteral("Truncating records.")))
                return done;
            changed = true;
        }
    }
    planned.working(QStringLiteral("Restoring Records in Table: ") + table);

    if (message) {
        vrn.RBData->insert(QStringLiteral("Message"), {{QStringLiteral("Notes"), messageText}});
        vrn.CheckError(QStringLiteral("RestoreTablesFromText"), 3);
        if (vrn.CheckDatabaseError(QStringLiteral("Restoring records.")))
            return done;
        changed = true;
    } else {
        qint64 good = 0;
        // A stored record keeps its identity, and a record added takes the one the plan gives it
        // (or a new one, drawn by the table).
        const qsizetype identityColumn = planned.file.identityColumn;
        const QString identityName = QLatin1String(Schema::IdentityColumn);
        // Equal as the table holds them: a number the same however it is written ("4.5", "4.50").
        const auto sameValues = [&](const QStringList& x, const QStringList& y) {
            for (qsizetype k = 0; k < header.size(); ++k) {
                if (k == keyColumn || k == identityColumn || x.value(k) == y.value(k))
                    continue;
                if (!restoreNumericType(declared.value(header.at(k).toLower())))
                    return false;
                bool okX = false, okY = false;
                const double dx = Money::trimBlanks(x.value(k)).toDouble(&okX);
                const double dy = Money::trimBlanks(y.value(k)).toDouble(&okY);
                if (!okX || !okY || dx != dy)
                    return false;
            }
            return true;
        };
        const auto valueOf = [&](const Row& row, qsizetype k) -> QVariant {
            const QString& value = row.values.at(k);
            if (value.isEmpty() && restoreNumericType(declared.value(header.at(k).toLower())))
                return QVariant();
            return value;
        };
        // A record stored here is handed to the giving of its number only when something
        // stands under that number or its key: a restore into a new data file stores thousands
        // of records that nothing names.
        QSet<qint64> namedNumbers;
        QHash<qint64, QVector<VRN::KeptApart>> keysApart;
        if (records) {
            QVector<qint64> numbers;
            for (qsizetype f = 0; f < rows.size(); ++f)
                if (const auto n = AccountSupport::accountNumber(rows.at(f).number);
                    n && !skip.at(f) && matched.storedOf.at(f) < 0)
                    numbers << *n;
            const VRN::Holder holder = students ? VRN::Holder::Account : VRN::Holder::Household;
            const auto named = vrn.NumbersWithBelongings(holder, numbers);
            const auto apart = vrn.KeysSetApart(holder);
            if (!named || !apart)
                return failed();
            namedNumbers = *named;
            keysApart = *apart;
        }
        // Rows under keys of their own go in after those under the keys they had, which no key the
        // table gives can then meet.
        QVector<qsizetype> order;
        for (const bool ownKey : {false, true})
            for (qsizetype f = 0; f < rows.size(); ++f)
                if (!skip.at(f) && (matched.storedOf.at(f) < 0 && plan.underKey.value(f) <= 0) == ownKey)
                    order << f;
        bool keysKept = false;
        for (const qsizetype f : std::as_const(order)) {
            const Row& row = rows.at(f);
            const qsizetype s = matched.storedOf.at(f);
            if (s >= 0) {
                // The same record: written in place under its key, so that a writer waiting for
                // its row goes on with it, and nothing changes when nothing differs.
                const Row& was = stored.at(s);
                if (sameValues(was.values, row.values)) {
                    ++good;
                    continue;
                }
                QStringList sets;
                db::Params params;
                for (const QString& column : std::as_const(tableColumns)) {
                    if (column.compare(identityName, Qt::CaseInsensitive) == 0)
                        continue;
                    sets << column + QStringLiteral(" = ?");
                    const qsizetype k = columnIndex(header, column);
                    params << (k >= 0 ? valueOf(row, k) : QVariant());
                }
                params << was.key;
                changedKeys << was.key;
                // The row was read in this change, but no other station is kept from it: one
                // that took it away meanwhile stops the restore rather than lose the record.
                if (vrn.RBData->execute(QStringLiteral("UPDATE ") + table + QStringLiteral(" SET ") +
                                        sets.join(QStringLiteral(", ")) + QStringLiteral(" WHERE rowid = ?"),
                                    params) &&
                    vrn.RBData->changes() != 1)
                    return refused(QStringLiteral("The file cannot be restored: ") +
                                      (records ? QStringLiteral("the ") + what + QLatin1Char(' ') + shownRecord(was)
                                               : QStringLiteral("a pending entry of line ") +
                                                     QString::number(row.line + 1)) +
                                      QStringLiteral(" was taken away at another station while the restore ran. "
                                                     "Please restore the file again."));
                changed = true;
            } else {
                db::Record record;
                const qint64 underKey = plan.underKey.value(f);
                if (underKey > 0) {
                    record.push_back({QStringLiteral("rowid"), underKey});
                    changedKeys << underKey;
                } else if (!keysKept && keyed) {
                    // A key put back by hand does not move the server's counter of keys.
                    if (!vrn.RBData->keepKeysPastStored(table))
                        return failed();
                    keysKept = true;
                }
                for (qsizetype k = 0; k < header.size(); ++k)
                    if (k != keyColumn && k != identityColumn)
                        record.push_back({header.at(k), valueOf(row, k)});
                if (const QString identity = plan.identityOf.value(f); !identity.isEmpty())
                    record.push_back({identityName, identity});
                vrn.RBData->insert(table, record);
                ++added;
            }
            vrn.CheckError(QStringLiteral("RestoreTablesFromText"), 2);
            if (vrn.CheckDatabaseError(QStringLiteral("Restoring records."))) {
                done.afterUndo = QStringLiteral("This error happened after ") + QString::number(good) +
                                 QStringLiteral(" good records. The bad record was:") + QStringLiteral("\r\r") +
                                 TableRestoreChecks::shownLine(lines.at(row.line));
                return done;
            }
            // A record brought back under its key has back what its delete kept apart; a new
            // one takes nothing a record gone left under its number.
            if (s < 0 && records) {
                const auto number = AccountSupport::accountNumber(row.number);
                const qint64 key = plan.underKey.value(f) > 0 ? plan.underKey.value(f) : vrn.RBData->lastInsertId();
                if (number && (namedNumbers.contains(*number) || keysApart.contains(key)) &&
                    !vrn.RestoreBringsBack(students, row.number, key))
                    return failed();
                // And its places: a child in her household's list, a household's members linked.
                if (number && !placesBack(vrn, students, header, row, *number, key, plan.namesConfirmed.at(f),
                                          done.placesNotBack, done.placesUnknown))
                    return failed();
            }
            ++good;
        }
        // A key put back is never given to another record afterwards.
        if (keyed && !vrn.RBData->keepKeysPastStored(table))
            return failed();
    }
    // Counted in the same change when it changed what was stored: a window open across the
    // restore tells its record was restored since, not changed elsewhere. Rows only added are
    // no change to a record a window holds.
    if (changed || !changedKeys.isEmpty() || (!keyed && added > 0)) {
        if (!vrn.CountTableRestore(table, keyed ? std::optional<QVector<qint64>>(changedKeys) : std::nullopt))
            return failed();
    }
    done.result = Applied::Done;
    return done;
}

std::optional<QString> childBackInList(VRN& vrn, qint64 account, qint64 household)
{
    db::Connection& c = *vrn.RBData;
    QVector<QStringList> rows;
    if (!c.selectTexts(QStringLiteral("SELECT rowid, FamilyID, Students FROM Families WHERE Students LIKE ? ORDER BY rowid"),
                       {QStringLiteral("%") + QString::number(account) + QStringLiteral("%")}, rows))
        return std::nullopt;
    for (const QStringList& r : std::as_const(rows))
        if (AccountSupport::familyNumber(r.value(1)) != household && lists(r.value(2), account))
            return QStringLiteral("listed by family ") + r.value(1);
    QVector<QStringList> own;
    if (!c.selectTexts(QStringLiteral("SELECT rowid, Students FROM Families WHERE FamilyID = ? ORDER BY rowid"), {household},
                       own))
        return std::nullopt;
    if (own.isEmpty())
        return QStringLiteral("family ") + QString::number(household) + QStringLiteral(" is not stored");
    for (const QStringList& r : std::as_const(own))
        if (lists(r.value(1), account))
            return QString();
    QStringList ids = AccountSupport::memberIds(own.first().value(1));
    ids << QString::number(account);
    if (!c.execute(QStringLiteral("UPDATE Families SET Students = ? WHERE rowid = ?"),
                   {AccountSupport::memberList(ids), own.first().value(0).toLongLong()}))
        return std::nullopt;
    return QString();
}

std::optional<QStringList> membersLinkedAgain(VRN& vrn, qint64 rowKey, qint64 household, const QString& list)
{
    db::Connection& c = *vrn.RBData;
    QStringList notLinked, kept;
    const QStringList ids = AccountSupport::memberIds(list);
    for (const QString& id : ids) {
        const auto account = AccountSupport::accountNumber(id);
        QVector<QStringList> rows;
        if (!account) {
            kept << id;
            continue;
        }
        if (!c.selectTexts(QStringLiteral("SELECT rowid, FamilyID, Last, First FROM Students WHERE ID = ?"), {*account}, rows))
            return std::nullopt;
        if (rows.isEmpty()) {
            kept << id;
            continue;
        }
        const QStringList& r = rows.first();
        const auto names = AccountSupport::familyNumber(r.value(1));
        if (names && *names != household) {
            notLinked << id + QLatin1Char(' ') + r.value(2) + QStringLiteral(", ") + r.value(3) +
                             QStringLiteral(", who names family ") + QString::number(*names);
            continue;
        }
        kept << id;
        if (!names && !c.execute(QStringLiteral("UPDATE Students SET FamilyID = ? WHERE rowid = ?"),
                                 {household, r.value(0).toLongLong()}))
            return std::nullopt;
    }
    if (kept != ids &&
        !c.execute(QStringLiteral("UPDATE Families SET Students = ? WHERE rowid = ?"), {AccountSupport::memberList(kept), rowKey}))
        return std::nullopt;
    return notLinked;
}

std::optional<bool> childLeftOutOfList(VRN& vrn, qint64 account, qint64 household)
{
    QVector<QStringList> own;
    if (!vrn.RBData->selectTexts(QStringLiteral("SELECT Students FROM Families WHERE FamilyID = ?"), {household}, own))
        return std::nullopt;
    return !own.isEmpty() && std::none_of(own.cbegin(), own.cend(), [&](const QStringList& r) { return lists(r.value(0), account); });
}

std::optional<QStringList> membersLeftUnlinked(VRN& vrn, const QString& list)
{
    QStringList unlinked;
    for (const QString& id : AccountSupport::memberIds(list)) {
        const auto account = AccountSupport::accountNumber(id);
        QVector<QStringList> rows;
        if (!account)
            continue;
        if (!vrn.RBData->selectTexts(QStringLiteral("SELECT FamilyID, Last, First FROM Students WHERE ID = ?"), {*account},
                                     rows))
            return std::nullopt;
        if (!rows.isEmpty() && !AccountSupport::familyNumber(rows.first().value(0)))
            unlinked << id + QLatin1Char(' ') + rows.first().value(1) + QStringLiteral(", ") + rows.first().value(2);
    }
    return unlinked;
}

}  // namespace TableRestoreApply
