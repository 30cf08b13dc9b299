// A posting's stretches: the accounts and families a stretch of a report's list names, read at
// once as it opens, and what the posting changed of them, written once when it closes. On the
// shared server every statement is a round trip, and a posting that read and wrote each entry's
// account apart made several for every entry, and rewrote an account once for each of its
// entries; a stretch makes a few for all of its entries.
#include "store/vrn.h"

#include "app/app.h"
#include "store/account_support.h"
#include "store/posting_stretch.h"
#include "store/schema.h"

#include <algorithm>

namespace {

using Held = PostingStretch::Held;

qsizetype columnAt(const QStringList& columns, const QString& name)
{
    return AccountSupport::columnPositions({name}, columns).first();
}

// The number a row's key column holds.
std::optional<qint64> keyOf(bool family, const QString& text)
{
    return family ? AccountSupport::familyNumber(text) : AccountSupport::accountNumber(text);
}

// Reads the rows of the numbers, each with the look-up's columns, into held by number: every
// number gets its entry, with no rows when nothing has it. On the server the rows are held as
// they are read when hold is set, in the one lock order (by number, then row).
bool readRows(db::Connection& c, bool family, const QList<qint64>& numbers, bool hold, QHash<qint64, Held>& held)
{
    for (const qint64 n : numbers)
        held.insert(n, Held{});
    const QStringList& columns = family ? VRN::familyLoadColumns() : VRN::accountLoadColumns();
    const QString key = family ? QStringLiteral("FamilyID") : QStringLiteral("ID");
    const qsizetype keyAt = columnAt(columns, key);
    QVector<QStringList> rows;
    // A family stored twice is looked up by its first row.
    if (!AccountSupport::selectByNumbers(c,
                                         QStringLiteral("SELECT ") + columns.join(QStringLiteral(", ")) +
                                             QStringLiteral(" FROM ") +
                                             (family ? QStringLiteral("Families") : QStringLiteral("Students")) +
                                             QStringLiteral(" WHERE ") + key,
                                         numbers, QStringLiteral(" ORDER BY ") + key + QStringLiteral(", rowid"), rows,
                                         hold ? QStringLiteral(" FOR NO KEY UPDATE") : QString()))
        return false;
    for (QStringList& row : rows)
        if (const auto n = keyOf(family, row.value(keyAt)); n && held.contains(*n))
            held[*n].rows << std::move(row);
    return true;
}

// Where each column of the look-up stands in its rows, and how a read gives a value of it back once
// stored: a number column keeps the number, not the text it was given in ("7.50" is read "7.5").
struct LoadColumn {
    qsizetype at = -1;
    enum class Kind { Text, Float, Integer } kind = Kind::Text;
};

const QHash<QString, LoadColumn>& loadColumns(bool family)
{
    const auto build = [](bool families) {
        const QStringList& columns = families ? VRN::familyLoadColumns() : VRN::accountLoadColumns();
        const Schema::Table* table = Schema::find(families ? QStringLiteral("Families") : QStringLiteral("Students"));
        QHash<QString, LoadColumn> out;
        for (qsizetype k = 0; k < columns.size(); ++k) {
            LoadColumn c{k};
            for (const Schema::Column& declared : table ? table->columns : QVector<Schema::Column>{}) {
                if (declared.name.compare(columns.at(k), Qt::CaseInsensitive) != 0)
                    continue;
                const QString type = declared.type.toLower();
                c.kind = type.startsWith(QLatin1String("float"))     ? LoadColumn::Kind::Float
                         : type.startsWith(QLatin1String("integer")) ? LoadColumn::Kind::Integer
                                                                     : LoadColumn::Kind::Text;
            }
            out.insert(columns.at(k), c);
        }
        return out;
    };
    static const QHash<QString, LoadColumn> students = build(false);
    static const QHash<QString, LoadColumn> families = build(true);
    return family ? families : students;
}

QString storedText(LoadColumn::Kind kind, const QVariant& value)
{
    const QString text = db::RecordSet::asText(value);
    bool ok = false;
    if (kind == LoadColumn::Kind::Float) {
        const double d = text.toDouble(&ok);
        return ok ? db::RecordSet::numberText(d) : text;
    }
    if (kind == LoadColumn::Kind::Integer) {
        const qint64 n = text.toLongLong(&ok);
        return ok ? QString::number(n) : text;
    }
    return text;
}

// Writes the changed rows of one kind: one update for each set of columns changed, run for every
// number that changed those, from the lowest number up.
bool writeRows(VRN& vrn, bool family, const QHash<qint64, Held>& held)
{
    QList<qint64> numbers;
    for (auto it = held.cbegin(); it != held.cend(); ++it)
        if (!it->changed.isEmpty())
            numbers << it.key();
    std::sort(numbers.begin(), numbers.end());
    // The sets of columns, each with its numbers, in the order first met.
    QVector<std::pair<QStringList, QList<qint64>>> sets;
    for (const qint64 n : numbers) {
        QStringList columns;
        for (const auto& [column, value] : held.value(n).changed)
            columns << column;
        auto set = std::find_if(sets.begin(), sets.end(), [&](const auto& s) { return s.first == columns; });
        if (set == sets.end())
            sets.push_back({columns, {n}});
        else
            set->second << n;
    }
    for (const auto& [columns, of] : sets) {
        QString sql = (family ? QStringLiteral("UPDATE Families SET ") : QStringLiteral("UPDATE Students SET ")) +
                      columns.join(QStringLiteral(" = ?, ")) + QStringLiteral(" = ? WHERE ") +
                      (family ? QStringLiteral("FamilyID") : QStringLiteral("ID")) + QStringLiteral(" = ?");
        QVector<db::Params> values;
        values.reserve(of.size());
        for (const qint64 n : of) {
            db::Params row;
            for (const auto& [column, value] : held.value(n).changed)
                row << value;
            row << n;
            values << std::move(row);
        }
        if (!vrn.RBData->executeEach(sql, values)) {
            const Held& first = held.value(of.first());
            vrn.CheckError(first.routine, first.location);
            return false;
        }
    }
    return true;
}

}  // namespace

bool VRN::OpenPostingStretch(const QStringList& accountIDs, const QStringList& familyIDs, bool familiesOfAccounts,
                             bool hold, std::function<bool()> beforeAsking)
{
    m_stretch.reset();
    if (!RBData)
        return false;
    auto stretch = std::make_unique<PostingStretch>();
    stretch->beforeAsking = std::move(beforeAsking);
    const bool holding = hold && RBData->hasSessionLocks();
    if (!readRows(*RBData, false, AccountSupport::sortedNumbers(accountIDs), holding, stretch->students)) {
        CheckError(QStringLiteral("GetSingleRecord"), 1);
        return false;
    }
    QList<qint64> families;
    for (const QString& id : familyIDs)
        if (const auto n = AccountSupport::familyNumber(id))
            families << *n;
    if (familiesOfAccounts) {
        static const qsizetype familyAt = columnAt(accountLoadColumns(), QStringLiteral("FamilyID"));
        for (const Held& account : std::as_const(stretch->students))
            if (!account.rows.isEmpty())
                if (const auto n = AccountSupport::familyNumber(account.rows.first().value(familyAt)))
                    families << *n;
    }
    std::sort(families.begin(), families.end());
    families.erase(std::unique(families.begin(), families.end()), families.end());
    if (!readRows(*RBData, true, families, holding, stretch->families)) {
        CheckError(QStringLiteral("FamilyGet"), 1);
        return false;
    }
    m_stretch = std::move(stretch);
    return true;
}

bool VRN::WritePostingStretch()
{
    const std::unique_ptr<PostingStretch> stretch = std::move(m_stretch);
    if (!stretch)
        return true;
    if (!RBData)
        return false;
    return writeRows(*this, false, stretch->students) && writeRows(*this, true, stretch->families);
}

void VRN::DropPostingStretch()
{
    m_stretch.reset();
}

const QVector<QStringList>* VRN::StretchRows(bool family, qint64 number) const
{
    if (!m_stretch)
        return nullptr;
    const QHash<qint64, Held>& held = family ? m_stretch->families : m_stretch->students;
    const auto it = held.constFind(number);
    return it == held.cend() ? nullptr : &it->rows;
}

bool VRN::StretchChange(bool family, qint64 number, const db::Record& values, const QString& routine,
                        qint64 location)
{
    if (!m_stretch)
        return false;
    QHash<qint64, Held>& held = family ? m_stretch->families : m_stretch->students;
    const auto it = held.find(number);
    if (it == held.end() || it->rows.isEmpty())
        return false;
    const QHash<QString, LoadColumn>& columns = loadColumns(family);
    QStringList& row = it->rows.first();
    for (const auto& [column, value] : values) {
        // Named as the look-up names it.
        if (const auto c = columns.constFind(column); c != columns.cend())
            row[c->at] = storedText(c->kind, value);
        auto changed = std::find_if(it->changed.begin(), it->changed.end(),
                                    [&](const auto& c) { return c.first == column; });
        if (changed == it->changed.end())
            it->changed.push_back({column, value});
        else
            changed->second = value;
    }
    it->routine = routine;
    it->location = location;
    return true;
}

bool VRN::BeforeAskingInStretch()
{
    // A copy runs: a posting left meanwhile closes the stretch.
    if (!m_stretch || !m_stretch->beforeAsking)
        return true;
    const std::function<bool()> call = m_stretch->beforeAsking;
    return call();
}
