/*
 * Turns the text cells of backup rows and stored rows into comparable numbers, names and cents,
 * pairs the two sets of rows, and words the outcome for a question. A RowNamer first fills a Row's
 * identity, number and names from its values; match() then reads those fields with the key and
 * returns indexes into both vectors, which renamedNumbers() follows. Both vectors must therefore
 * keep their order between these calls. The functions for pending entries work from the raw cells
 * and the header instead.
 */
#include "store/restore/table_restore_plan.h"

#include "app/money.h"
#include "store/account_support.h"
#include "store/schema.h"

#include <QRegularExpression>
#include <cmath>

namespace TableRestorePlan {

namespace {

// A whole number written in any of the ways a file may hold it ("101", " 0101", "101.0", "-2").
std::optional<qint64> wholeNumber(const QString& text)
{
    const QString t = Money::trimBlanks(text);
    bool ok = false;
    const qint64 n = t.toLongLong(&ok);
    if (ok)
        return n;
    // This second reading is for text such as "101.0", which toLongLong refuses; the floor test
    // below turns away "101.5".
    const double d = t.toDouble(&ok);
    // Below 1e15 a double holds each whole number exactly and the cast cannot overflow; a larger
    // value read this way gives nothing rather than a rounded number.
    if (ok && std::isfinite(d) && d == std::floor(d) && std::abs(d) < 1e15)
        return static_cast<qint64>(d);
    return std::nullopt;
}

QString valuesText(const QStringList& values)
{
    // The null character keeps the cells apart: without it "1", "23" and "12", "3" would both join
    // to "123" and count as equal rows.
    return values.join(QChar(0));
}

}  // namespace

QString accountNumberText(const QString& text)
{
    // "0101" and " 101.0" both come out as "101", so numbers can be compared as strings
    // afterwards. Text that is no whole number gives the empty string, which match() takes as no
    // number.
    const auto n = wholeNumber(text);
    return n ? QString::number(*n) : QString();
}

QString familyNumberText(const QString& text)
{
    const auto n = AccountSupport::familyNumber(Money::trimBlanks(text));
    return n ? QString::number(*n) : QString();
}

QString entryAccountText(const QString& text)
{
    const QString t = Money::trimBlanks(text);
    if (t.startsWith(QLatin1Char('F'), Qt::CaseInsensitive)) {
        const auto family = AccountSupport::accountNumber(t.mid(1));
        return family ? QStringLiteral("F") + QString::number(*family) : text;
    }
    // Only bare digits are rewritten: "0101" becomes "101", while "101.0" stays as it is, although
    // accountNumberText() would read it.
    static const QRegularExpression whole(QStringLiteral("^-?[0-9]+$"));
    if (!whole.match(t).hasMatch())
        return text;
    // A run of digits too long for qint64 gives nothing here, and the text then goes back
    // untrimmed.
    const auto n = wholeNumber(t);
    return n ? QString::number(*n) : text;
}

bool isTable(const QString& table, const char* name)
{
    return table.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

qsizetype columnIndex(const QStringList& header, const QString& column)
{
    // Where a heading occurs twice, the first one counts.
    for (qsizetype k = 0; k < header.size(); ++k)
        if (header.at(k).compare(column, Qt::CaseInsensitive) == 0)
            return k;
    return -1;
}

RowNamer::RowNamer(const QString& table, const QStringList& header)
{
    // Otherwise m_identity stays -1 and operator() leaves Row::identity alone.
    if (Schema::identified(table))
        m_identity = columnIndex(header, QLatin1String(Schema::IdentityColumn));
    const bool students = table.compare(QLatin1String("Students"), Qt::CaseInsensitive) == 0;
    const bool families = table.compare(QLatin1String("Families"), Qt::CaseInsensitive) == 0;
    m_records = students || families;
    m_students = students;
    // Tables other than Students look for FamilyID here, but outside Students and Families
    // m_records is false and operator() returns before it uses this index.
    m_number = columnIndex(header, students ? QStringLiteral("ID") : QStringLiteral("FamilyID"));
    m_last = columnIndex(header, QStringLiteral("Last"));
    m_first = columnIndex(header, QStringLiteral("First"));
}

void RowNamer::operator()(Row& row) const
{
    // QStringList::value gives an empty string past the end, so a row shorter than its header is
    // read as having blank cells there.
    if (m_identity >= 0)
        row.identity = Money::trimBlanks(row.values.value(m_identity));
    if (!m_records)
        return;
    if (m_number >= 0)
        row.number = m_students ? accountNumberText(row.values.value(m_number)) : familyNumberText(row.values.value(m_number));
    // The list has two places, Last before First, even when a column is missing, because
    // shownNames() and the comparisons of names go by position.
    row.names = QStringList{m_last >= 0 ? row.values.value(m_last) : QString(), m_first >= 0 ? row.values.value(m_first) : QString()};
}

void nameRow(const QString& table, const QStringList& header, Row& row)
{
    RowNamer(table, header)(row);
}

// Runs one main pass, by identity, by key, or by number or values, then the optional pass for
// records entered again, and settles the key flags last. The passes share taken, so a stored row
// stands for at most one file row. Rules with keys but without identities need sameRecord set,
// because calling an empty std::function throws.
Matched match(const QVector<Row>& file, const QVector<Row>& stored, const MatchRules& rules)
{
    Matched m;
    m.storedOf.fill(-1, file.size());
    m.keyTaken.fill(false, file.size());
    m.keyOfAnother.fill(-1, file.size());
    QVector<bool> taken(stored.size(), false);
    const bool byValues = rules.byValues;
    // Stored rows in key order, each standing for one file row.
    const auto byIdentity = [&](const std::function<QString(const Row&)>& identity, const QVector<bool>& asked) {
        // Stored rows with the same text queue up in the order of stored, so the caller has to
        // pass them in key order. With two stored rows and three file rows of one text, the first
        // two file rows are paired and the third keeps -1.
        QHash<QString, QList<qsizetype>> pool;
        for (qsizetype s = 0; s < stored.size(); ++s)
            if (!taken.at(s) && (byValues || !stored.at(s).number.isEmpty()))
                pool[identity(stored.at(s))].push_back(s);
        for (qsizetype f = 0; f < file.size(); ++f) {
            // Rows without a number are passed over on both sides, or blank would pair with blank;
            // when whole values are compared the number does not matter.
            if (!asked.at(f) || (!byValues && file.at(f).number.isEmpty()))
                continue;
            auto it = pool.find(identity(file.at(f)));
            if (it == pool.end() || it->isEmpty())
                continue;
            const qsizetype s = it->takeFirst();
            m.storedOf[f] = s;
            taken[s] = true;
        }
    };
    QHash<qint64, qsizetype> byKey;
    for (qsizetype s = 0; s < stored.size(); ++s)
        byKey.insert(stored.at(s).key, s);
    // Stays false throughout when rows are matched by number or values, so the pass for records
    // entered again then looks for none.
    QVector<bool> notFound(file.size(), false);
    if (rules.identities) {
        // By descent: the identity decides, whatever the key, number and names are now.
        QHash<QString, qsizetype> byDescent;
        for (qsizetype s = 0; s < stored.size(); ++s)
            if (!stored.at(s).identity.isEmpty())
                byDescent.insert(stored.at(s).identity, s);
        for (qsizetype f = 0; f < file.size(); ++f) {
            // The end iterator stands for a row without an identity as well as for one whose
            // identity is not stored, so both take the else branch.
            const auto it = file.at(f).identity.isEmpty() ? byDescent.cend() : byDescent.constFind(file.at(f).identity);
            // A second file row with the same identity finds the stored row taken and is treated
            // as not found.
            if (it != byDescent.cend() && !taken.at(*it)) {
                m.storedOf[f] = *it;
                taken[*it] = true;
            } else {
                notFound[f] = true;
            }
        }
    } else if (rules.keys != FileKeys::None) {
        for (qsizetype f = 0; f < file.size(); ++f) {
            const auto it = byKey.constFind(file.at(f).key);
            // A key of 0 means no key, so it must not meet a stored row whose key is 0 too.
            if (file.at(f).key <= 0 || it == byKey.cend()) {
                notFound[f] = true;
                continue;
            }
            if (!taken.at(*it) && rules.sameRecord(file.at(f), stored.at(*it))) {
                m.storedOf[f] = *it;
                taken[*it] = true;
            } else {
                // Provisional: the last loop clears it if the row is still found by its number and
                // names.
                m.keyOfAnother[f] = *it;
                notFound[f] = true;
            }
        }
    } else {
        byIdentity([&](const Row& r) { return byValues ? valuesText(r.values) : r.number; },
                   QVector<bool>(file.size(), true));
    }
    // Entered again by hand under a key of its own: the same number and names.
    if (rules.enteredAgain && !byValues)
        byIdentity([](const Row& r) { return r.number + QChar(0) + valuesText(r.names); }, notFound);
    // Runs after all pairing, since only then is it known which rows lack a stored record. A row
    // with key 12 that found no partner is flagged when any stored row has key 12, so that it is
    // not stored over that one.
    for (qsizetype f = 0; f < file.size(); ++f) {
        if (m.storedOf.at(f) >= 0) {
            m.keyOfAnother[f] = -1;
            continue;
        }
        // Its key names another record here: it is stored under one of its own.
        m.keyTaken[f] = rules.keys != FileKeys::None && file.at(f).key > 0 && byKey.contains(file.at(f).key);
    }
    for (qsizetype s = 0; s < stored.size(); ++s)
        if (!taken.at(s))
            m.unmatched.push_back(s);
    return m;
}

QString shownNames(const QStringList& names)
{
    QString text = names.value(0);
    // "Smith" and "Ann" give "Smith, Ann"; an empty first place gives "Ann" without a leading
    // comma.
    if (!names.value(1).isEmpty())
        text += (text.isEmpty() ? QString() : QStringLiteral(", ")) + names.value(1);
    return text;
}

QStringList renamedNumbers(const QVector<Row>& file, const QVector<Row>& stored, const Matched& matched)
{
    QStringList said;
    for (qsizetype f = 0; f < file.size(); ++f) {
        const qsizetype s = matched.storedOf.value(f, -1);
        // The comparison is exact, so a difference in letter case alone is told as well.
        if (s < 0 || file.at(f).names == stored.at(s).names)
            continue;
        said << QStringLiteral("the backup holds ") + file.at(f).number + QStringLiteral(" as ") +
                    shownNames(file.at(f).names) + QStringLiteral("; ") + stored.at(s).number + QStringLiteral(" is now ") +
                    shownNames(stored.at(s).names);
    }
    return said;
}

QVector<qsizetype> storedAlready(const QVector<Row>& file, const QVector<Row>& stored)
{
    QHash<QString, qsizetype> pool;
    // Counts copies instead of noting presence: with two equal rows stored and three in the file,
    // the first two count as stored already and the third does not.
    for (const Row& r : stored)
        ++pool[valuesText(r.values)];
    QVector<qsizetype> already;
    for (qsizetype f = 0; f < file.size(); ++f) {
        auto it = pool.find(valuesText(file.at(f).values));
        if (it != pool.end() && *it > 0) {
            --*it;
            already.push_back(f);
        }
    }
    return already;
}

namespace {

// The kinds of pending entries as the office names them, in the order they are told.
struct EntryKind {
    const char* one;
    const char* many;
    // Whether the wording gives an amount; for the other kinds entryKind() returns none.
    bool money;
};
constexpr EntryKind kEntryKinds[] = {
    {"lunch", "lunches", false},       {"breakfast", "breakfasts", false},
    {"snack", "snacks", false},        {"milk", "milks", false},
    {"a la carte sale", "a la carte sales", true},
    {"deposit", "deposits", true},     {"deposit", "deposits", true},  // taken in, paid out
    {"other entry", "other entries", false}};
// Positions in kEntryKinds. entryKind() and entryInWords() also use bare positions, with 7 for the
// last kind, so a change to the table's order has to be carried into both.
constexpr int kDepositIn = 5, kDepositOut = 6;

// The kind of a row and its money (cents, when the kind has money and the amount reads).
std::pair<int, std::optional<qint64>> entryKind(const QStringList& header, const Row& r)
{
    const QString code = Money::trimBlanks(r.values.value(columnIndex(header, QStringLiteral("MealTrans"))));
    const QString first = Money::trimBlanks(r.values.value(columnIndex(header, QStringLiteral("MealType")))).left(1).toUpper();
    const Money::Amount m = Money::read(r.values.value(columnIndex(header, QStringLiteral("MealAmt"))));
    // The code is tested before the type: code "1" with a type starting with D is still a lunch,
    // and the D makes a deposit only when the code is not 1, 2 or 3. A missing column reads as
    // empty text and can end in the last kind.
    int k = code == QLatin1String("1")   ? (first == QLatin1String("B") ? 1 : first == QLatin1String("S") ? 2 : 0)
            : code == QLatin1String("2") ? 3
            : code == QLatin1String("3") ? 4
            : code == QLatin1String("0") || first == QLatin1String("D") ? kDepositIn
                                                                          : 7;
    // Only the sign tells the two apart: "-5.00" moves from place 5 to place 6, so money paid out
    // does not cancel money taken in within one sum.
    if (k == kDepositIn && m.ok && m.cents < 0)
        k = kDepositOut;
    return {k, kEntryKinds[k].money && m.ok ? std::optional<qint64>(m.cents) : std::nullopt};
}

}  // namespace

QString entriesInWords(const QStringList& header, const QVector<Row>& rows, const QVector<qsizetype>& which)
{
    constexpr int kinds = int(std::size(kEntryKinds));
    qsizetype count[kinds] = {};
    qint64 cents[kinds] = {};
    for (const qsizetype i : which) {
        const auto [k, money] = entryKind(header, rows.at(i));
        ++count[k];
        // An amount that does not read adds nothing to the sum, though its entry is counted.
        cents[k] += money.value_or(0);
    }
    QStringList parts;
    for (int k = 0; k < kinds; ++k) {
        if (count[k] == 0)
            continue;
        QString part = QString::number(count[k]) + QLatin1Char(' ') +
                       QLatin1String(count[k] == 1 ? kEntryKinds[k].one : kEntryKinds[k].many);
        if (kEntryKinds[k].money)
            part += QStringLiteral(" of ") + Money::plain(cents[k]) + (count[k] == 1 ? QString() : QStringLiteral(" in all"));
        parts << part;
    }
    // No entries give an empty string, and a single kind needs no joining word.
    if (parts.size() <= 1)
        return parts.join(QString());
    const QString last = parts.takeLast();
    return parts.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last;
}

QString entryInWords(const QStringList& header, const Row& row)
{
    const auto [k, money] = entryKind(header, row);
    if (k == 7)
        return QStringLiteral("an entry of another kind");
    const QString kind = QLatin1String(kEntryKinds[k].one);
    // The article follows the first letter, as in "an a la carte sale". The amount is left off
    // when it does not read.
    return (kind.startsWith(QLatin1Char('a')) ? QStringLiteral("an ") : QStringLiteral("a ")) + kind +
           (money ? QStringLiteral(" of ") + Money::plain(*money) : QString());
}

std::optional<Decimal> plainDecimal(const QString& text)
{
    // Blanks around it, as trimBlanks takes them away.
    qsizetype from = 0, to = text.size();
    // Moves two bounds inward instead of making a trimmed copy of the text.
    while (from < to && text.at(from).isSpace())
        ++from;
    while (to > from && text.at(to - 1).isSpace())
        --to;
    Decimal d;
    bool negative = false, point = false, digits = false;
    for (qsizetype i = from; i < to; ++i) {
        const QChar c = text.at(i);
        // A minus sign is taken only in first place; "5-" and "--5" fall through to the refusal,
        // as does a plus sign.
        if (c == QLatin1Char('-') && i == from) {
            negative = true;
        } else if (c == QLatin1Char('.') && !point) {
            point = true;
        } else if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            // Beyond 15 digits a double no longer holds every one.
            if (d.mantissa >= 100000000000000LL)
                return std::nullopt;
            // For "-12.50" the mantissa grows 1, 12, 125, 1250 while the scale rises to 2; the
            // sign is applied at the end. Leading zeros leave the mantissa at 0 and do not use up
            // the 15 digits.
            d.mantissa = d.mantissa * 10 + (c.unicode() - '0');
            d.scale += point ? 1 : 0;
            digits = true;
        } else {
            return std::nullopt;
        }
    }
    // Turns away empty text, "-" and ".", which pass the loop without a digit; "5." and ".5" are
    // accepted.
    if (!digits)
        return std::nullopt;
    if (negative)
        d.mantissa = -d.mantissa;
    return d;
}

qint64 moneyCents(const QString& text)
{
    // Most cells are plain amounts: counted exactly, without reading them as a double.
    if (const auto d = plainDecimal(text); d && d->scale <= 2)
        return d->mantissa * (d->scale == 0 ? 100 : d->scale == 1 ? 10 : 1);
    // Reached by text with more than two decimals, too many digits or another notation.
    // "19.649999999999999" has 17 digits and rounds to 1965 cents; text that is no number reads as
    // 0.
    const double v = Money::trimBlanks(text).toDouble();
    // The bound keeps the product within what llround can return; values beyond it, and infinite
    // ones, count as 0.
    return std::isfinite(v) && std::abs(v) < 1e15 ? std::llround(v * 100.0) : 0;
}

}  // namespace TableRestorePlan
