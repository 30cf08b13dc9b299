// What the record import asks of the store beyond the account operations.
#include "store/vrn.h"

#include "store/application_entries.h"

namespace {

// The IDs one statement of a run's look-up or insert takes at most. The statements of a run come
// in a few fixed sizes (this one and its halves), so that the server prepares each once.
constexpr qsizetype kImportPiece = 128;

// The largest of the fixed sizes that fits in what is left, for rows of that many values in a
// statement that may carry at most so many (Connection::mostValues).
qsizetype importPiece(qsizetype left, qsizetype valuesPerRow = 1, qsizetype most = 999)
{
    qsizetype piece = kImportPiece;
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
        const qsizetype piece = importPiece(ids.size() - at);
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
    for (auto it = known.begin(); it != known.end();)
        it = ids.contains(it.key()) ? std::next(it) : known.erase(it);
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
    }
    if (ok && c.execute(QStringLiteral("RELEASE SAVEPOINT import_rows"))) {
        app().pict = QImage();
        return true;
    }
    c.execute(QStringLiteral("ROLLBACK TO SAVEPOINT import_rows"));
    c.execute(QStringLiteral("RELEASE SAVEPOINT import_rows"));
    return false;
}
