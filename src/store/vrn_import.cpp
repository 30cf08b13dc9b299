// What the record import asks of the store beyond the account operations.
#include "store/vrn.h"

#include "store/account_support.h"
#include "store/application_entries.h"

#include <algorithm>

namespace {

// The rows one statement of a run's insert takes at most, and the IDs one look-up takes at most.
// The statements of a run come in a few fixed sizes (these and their halves), so that the server
// prepares each once.
constexpr qsizetype kImportPiece = 128;
constexpr qsizetype kLookUpPiece = 4096;

// The largest of the fixed sizes up to the first that fits in what is left, for rows of that many
// values in a statement that may carry at most so many (Connection::mostValues).
qsizetype importPiece(qsizetype left, qsizetype valuesPerRow, qsizetype most, qsizetype first = kImportPiece)
{
    qsizetype piece = first;
    while (piece > 1 && (piece > left || piece * valuesPerRow > most))
        piece /= 2;
    return piece;
}

// "?, ?, ..." for n values.
QString importMarks(qsizetype n)
{
    QString marks;
    for (qsizetype i = 0; i < n; ++i)
        marks += i == 0 ? QStringLiteral("?") : QStringLiteral(", ?");
    return marks;
}

}  // namespace

std::optional<int> VRN::ImportCountID(qint64 id)
{
    if (!isOpen())
        return std::nullopt;
    auto rows = RBData->select(QStringLiteral("SELECT rowid, ID FROM Students WHERE ID = ?"), {id});
    if (!rows)
        return std::nullopt;
    return rows->rowCount();
}

std::optional<QHash<qint64, VRN::ImportKnown>> VRN::ImportKnownIDs(const QVector<qint64>& ids)
{
    if (!isOpen())
        return std::nullopt;
    QHash<qint64, ImportKnown> known;
    for (const qint64 id : ids)
        known.insert(id, ImportKnown{});
    bool familiesRead = true;
    for (qsizetype at = 0; at < ids.size();) {
        const qsizetype piece = importPiece(ids.size() - at, 1, RBData->mostValues(), kLookUpPiece);
        const db::Params params(ids.begin() + at, ids.begin() + at + piece);
        at += piece;
        const QString in = QStringLiteral(" IN (") + importMarks(piece) + QLatin1Char(')');
        auto accounts = RBData->select(QStringLiteral("SELECT ID FROM Students WHERE ID") + in, params);
        if (!accounts)
            return std::nullopt;
        for (int r = 0; r < accounts->rowCount(); ++r)
            ++known[db::RecordSet::asInteger(accounts->at(r, 0))].accounts;
        if (familiesRead) {
            if (auto families = RBData->select(QStringLiteral("SELECT FamilyID FROM Families WHERE FamilyID") + in,
                                               params)) {
                for (int r = 0; r < families->rowCount(); ++r)
                    known[db::RecordSet::asInteger(families->at(r, 0))].family = true;
            } else {
                // Told once, as a single look-up tells it; the IDs read as no family's.
                CheckError(QStringLiteral("countFamilyCursor"), 1);
                familiesRead = false;
            }
        }
    }
    // Only the IDs asked about: a value the store holds in another form names none of them.
    const QSet<qint64> asked(ids.cbegin(), ids.cend());
    for (auto it = known.begin(); it != known.end();)
        it = asked.contains(it.key()) ? std::next(it) : known.erase(it);
    return known;
}

bool VRN::AddAccountRows(const QVector<std::pair<qint64, db::Record>>& given, QHash<qint64, QString>* left,
                         QHash<qint64, QString>* pending)
{
    if (given.isEmpty())
        return true;
    if (!isOpen() || !RBData->inTransaction())
        return false;
    db::Connection& c = *RBData;
    const db::Record& first = given.first().second;
    QStringList names;
    for (const auto& [name, value] : first)
        names << name;
    const QString columns = names.join(QStringLiteral(", "));
    const QString oneRow = QLatin1Char('(') + importMarks(names.size()) + QLatin1Char(')');
    if (!c.execute(QStringLiteral("SAVEPOINT import_rows")))
        return false;
    // Each number is given as a single add gives it, but only where something stands under it:
    // told (read before the account holds it) and then set apart or taken out.
    QVector<qint64> all;
    all.reserve(given.size());
    for (const auto& [number, row] : given)
        all << number;
    const std::optional<QSet<qint64>> standing = NumbersWithBelongings(Holder::Account, all);
    bool ok = standing.has_value();
    // With pending, a number under which pending entries stand that no account holds is not
    // given: the row is left out, and the entries are told by number.
    QSet<qint64> withheld;
    if (ok && pending)
        for (const qint64 n : *standing)
            if (const QString entries = PendingUnder(Holder::Account, n); !entries.isEmpty()) {
                pending->insert(n, entries);
                withheld.insert(n);
            }
    if (ok && left)
        for (const qint64 n : *standing)
            if (!withheld.contains(n))
                left->insert(n, LeftUnder(Holder::Account, n));
    QVector<std::pair<qint64, db::Record>> kept;
    if (!withheld.isEmpty())
        for (const auto& entry : given)
            if (!withheld.contains(entry.first))
                kept.push_back(entry);
    const QVector<std::pair<qint64, db::Record>>& rows = withheld.isEmpty() ? given : kept;
    QVector<std::pair<qint64, qint64>> others;  // the numbers given where nothing stood
    for (qsizetype at = 0; ok && at < rows.size();) {
        const qsizetype piece = importPiece(rows.size() - at, names.size(), c.mostValues());
        QStringList values;
        db::Params params;
        QVector<qint64> numbers;
        for (qsizetype i = at; ok && i < at + piece; ++i) {
            const db::Record& row = rows.at(i).second;
            ok = row.size() == first.size();
            for (qsizetype k = 0; ok && k < row.size(); ++k) {
                ok = row.at(k).first == first.at(k).first;
                params << row.at(k).second;
            }
            values << oneRow;
            numbers << rows.at(i).first;
        }
        at += piece;
        ok = ok &&
             c.execute(QStringLiteral("INSERT INTO Students (") + columns + QStringLiteral(") VALUES ") +
                           values.join(QStringLiteral(", ")),
                       params) &&
             c.changes() == piece;
        for (const qint64 n : numbers)
            if (ok && standing->contains(n))
                ok = NumberGiven(Holder::Account, n, 0, QStringLiteral("addRecordRdb"));
            else if (ok)
                others.push_back({n, 0});
    }
    // Who holds each of the other numbers from now.
    ok = ok && NumbersGiven(Holder::Account, others, QStringLiteral("addRecordRdb"));
    if (ok && c.execute(QStringLiteral("RELEASE SAVEPOINT import_rows"))) {
        app().pict = QImage();
        return true;
    }
    c.execute(QStringLiteral("ROLLBACK TO SAVEPOINT import_rows"));
    c.execute(QStringLiteral("RELEASE SAVEPOINT import_rows"));
    return false;
}

std::optional<QHash<qint64, QStringList>> VRN::ImportAccountsRead(const QVector<qint64>& ids)
{
    if (!isOpen())
        return std::nullopt;
    const QStringList& columns = accountLoadColumns();
    const qsizetype idAt = columns.indexOf(QStringLiteral("ID"));
    QHash<qint64, QStringList> read;
    for (qsizetype at = 0; at < ids.size();) {
        const qsizetype piece = importPiece(ids.size() - at, 1, RBData->mostValues(), kLookUpPiece);
        const db::Params params(ids.begin() + at, ids.begin() + at + piece);
        at += piece;
        QVector<QStringList> rows;
        if (!RBData->selectTexts(QStringLiteral("SELECT ") + columns.join(QStringLiteral(", ")) +
                                     QStringLiteral(" FROM Students WHERE ID IN (") + importMarks(piece) +
                                     QLatin1Char(')'),
                                 params, rows))
            return std::nullopt;
        for (QStringList& row : rows)
            if (const auto number = AccountSupport::accountNumber(row.value(idAt)))
                read.insert(*number, std::move(row));
    }
    // Only the IDs asked about: a value the store holds in another form names none of them.
    const QSet<qint64> asked(ids.cbegin(), ids.cend());
    for (auto it = read.begin(); it != read.end();)
        it = asked.contains(it.key()) ? std::next(it) : read.erase(it);
    return read;
}

std::optional<QVector<VRN::FormSaved>> VRN::ImportSaveChanges(const QVector<ImportChange>& changes)
{
    if (changes.isEmpty())
        return QVector<FormSaved>();
    if (!isOpen() || !RBData->inTransaction())
        return std::nullopt;
    db::Connection& c = *RBData;
    const QStringList& all = openRecordColumns();
    QVector<qint64> numbers;
    QSet<qint64> given;
    QList<bool> compared(all.size(), false);
    for (const ImportChange& change : changes) {
        if (given.contains(change.number))
            return std::nullopt;  // each account once: a second change compares with what the first wrote
        given.insert(change.number);
        numbers << change.number;
        for (const QString& column : change.columns) {
            const qsizetype at = all.indexOf(column);
            if (at < 0)
                return std::nullopt;
            compared[at] = true;
        }
    }
    // The columns the changes compare, in one order whatever the lines carry.
    QStringList columns;
    for (qsizetype at = 0; at < all.size(); ++at)
        if (compared.at(at))
            columns << all.at(at);
    const AccountSupport::BoundedWait wait(*this);
    if (!c.execute(QStringLiteral("SAVEPOINT import_changes")))
        return std::nullopt;
    const auto undo = [&c]() -> std::optional<QVector<FormSaved>> {
        c.execute(QStringLiteral("ROLLBACK TO SAVEPOINT import_changes"));
        c.execute(QStringLiteral("RELEASE SAVEPOINT import_changes"));
        return std::nullopt;
    };
    // Held in the one lock order and read again as they are held: what another station stored
    // since the lines were read is what each compare meets, and nothing changes it before the
    // writes. The data file is held whole by the open change already.
    QVector<QStringList> rows;
    if (!HoldAccountsReading(numbers, columns, rows))
        return undo();
    for (qsizetype at = 0; !c.hasSessionLocks() && at < numbers.size();) {
        const qsizetype piece = importPiece(numbers.size() - at, 1, c.mostValues(), kLookUpPiece);
        const db::Params params(numbers.begin() + at, numbers.begin() + at + piece);
        at += piece;
        QVector<QStringList> read;
        if (!c.selectTexts(QStringLiteral("SELECT ID, ") + columns.join(QStringLiteral(", ")) +
                               QStringLiteral(" FROM Students WHERE ID IN (") + importMarks(piece) + QLatin1Char(')'),
                           params, read))
            return undo();
        rows << read;
    }
    QHash<qint64, QStringList> stored;
    for (QStringList& row : rows) {
        const auto number = AccountSupport::accountNumber(row.takeFirst());
        if (number && stored.contains(*number))
            return undo();  // two rows under one number: each is written as a single save writes it
        if (number)
            stored.insert(*number, std::move(row));
    }
    // The compare of each change, and what it writes: the accounts that write the same columns
    // are written by one statement, run for each of them.
    QVector<FormSaved> results;
    results.reserve(changes.size());
    QStringList groupKeys;
    QHash<QString, QVector<db::Params>> groups;
    QVector<HistoryNote> statusRows;
    for (const ImportChange& change : changes) {
        FormSaved saved;
        const auto row = stored.constFind(change.number);
        if (row == stored.constEnd()) {
            saved.result = FormSaved::Missing;
            results << saved;
            continue;
        }
        for (const QString& column : change.columns)
            saved.stored << row->value(columns.indexOf(column));
        db::Params values;
        for (const int i : columnsToWrite(change.columns, saved.stored, change.edit, OnChangedElsewhere::KeepTheirs,
                                          saved)) {
            saved.written << change.columns.at(i);
            values << change.edit.values.value(i);
        }
        saved.result = FormSaved::Saved;
        const qsizetype status = change.columns.indexOf(QStringLiteral("Status"));
        if (saved.written.contains(QStringLiteral("Status")) &&
            saved.stored.value(status).compare(change.status, Qt::CaseInsensitive) != 0)
            statusRows.push_back({QString::number(change.number), QStringLiteral("Change Status"), change.status});
        if (!saved.written.isEmpty()) {
            const QString sql = QStringLiteral("UPDATE Students SET ") +
                                saved.written.join(QStringLiteral(" = ?, ")) + QStringLiteral(" = ? WHERE ID = ?");
            if (!groups.contains(sql))
                groupKeys << sql;
            groups[sql] << (values << change.number);
        }
        results << saved;
    }
    for (const QString& sql : std::as_const(groupKeys)) {
        QVector<qint64> changed;
        if (!c.executeEach(sql, groups.value(sql), &changed) ||
            std::any_of(changed.cbegin(), changed.cend(), [](qint64 n) { return n != 1; }))
            return undo();
    }
    // The "Change Status" rows, as AddHistoryRecord stores each.
    if (!statusRows.isEmpty() && !AddHistoryRecords(statusRows))
        return undo();
    if (!c.execute(QStringLiteral("RELEASE SAVEPOINT import_changes")))
        return undo();
    return results;
}
