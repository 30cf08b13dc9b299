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
    const double d = t.toDouble(&ok);
    if (ok && std::isfinite(d) && d == std::floor(d) && std::abs(d) < 1e15)
        return static_cast<qint64>(d);
    return std::nullopt;
}

QString valuesText(const QStringList& values)
{
    return values.join(QChar(0));
}

}  // namespace

QString accountNumberText(const QString& text)
{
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
    static const QRegularExpression whole(QStringLiteral("^-?[0-9]+$"));
    if (!whole.match(t).hasMatch())
        return text;
    const auto n = wholeNumber(t);
    return n ? QString::number(*n) : text;
}

qsizetype columnIndex(const QStringList& header, const QString& column)
{
    for (qsizetype k = 0; k < header.size(); ++k)
        if (header.at(k).compare(column, Qt::CaseInsensitive) == 0)
            return k;
    return -1;
}

void nameRow(const QString& table, const QStringList& header, Row& row)
{
    if (Schema::identified(table))
        if (const qsizetype identity = columnIndex(header, QLatin1String(Schema::IdentityColumn)); identity >= 0)
            row.identity = Money::trimBlanks(row.values.value(identity));
    const bool students = table.compare(QLatin1String("Students"), Qt::CaseInsensitive) == 0;
    const bool families = table.compare(QLatin1String("Families"), Qt::CaseInsensitive) == 0;
    if (!students && !families)
        return;
    const qsizetype number = columnIndex(header, students ? QStringLiteral("ID") : QStringLiteral("FamilyID"));
    const qsizetype last = columnIndex(header, QStringLiteral("Last"));
    const qsizetype first = columnIndex(header, QStringLiteral("First"));
    if (number >= 0)
        row.number = students ? accountNumberText(row.values.value(number)) : familyNumberText(row.values.value(number));
    row.names = QStringList{last >= 0 ? row.values.value(last) : QString(), first >= 0 ? row.values.value(first) : QString()};
}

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
        QHash<QString, QList<qsizetype>> pool;
        for (qsizetype s = 0; s < stored.size(); ++s)
            if (!taken.at(s) && (byValues || !stored.at(s).number.isEmpty()))
                pool[identity(stored.at(s))].push_back(s);
        for (qsizetype f = 0; f < file.size(); ++f) {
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
    QVector<bool> notFound(file.size(), false);
    if (rules.identities) {
        // By descent: the identity decides, whatever the key, number and names are now.
        QHash<QString, qsizetype> byDescent;
        for (qsizetype s = 0; s < stored.size(); ++s)
            if (!stored.at(s).identity.isEmpty())
                byDescent.insert(stored.at(s).identity, s);
        for (qsizetype f = 0; f < file.size(); ++f) {
            const auto it = file.at(f).identity.isEmpty() ? byDescent.cend() : byDescent.constFind(file.at(f).identity);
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
            if (file.at(f).key <= 0 || it == byKey.cend()) {
                notFound[f] = true;
                continue;
            }
            if (!taken.at(*it) && rules.sameRecord(file.at(f), stored.at(*it))) {
                m.storedOf[f] = *it;
                taken[*it] = true;
            } else {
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
    if (!names.value(1).isEmpty())
        text += (text.isEmpty() ? QString() : QStringLiteral(", ")) + names.value(1);
    return text;
}

QStringList renamedNumbers(const QVector<Row>& file, const QVector<Row>& stored, const Matched& matched)
{
    QStringList said;
    for (qsizetype f = 0; f < file.size(); ++f) {
        const qsizetype s = matched.storedOf.value(f, -1);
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

QString entriesInWords(const QStringList& header, const QVector<Row>& rows, const QVector<qsizetype>& which)
{
    const qsizetype trans = columnIndex(header, QStringLiteral("MealTrans"));
    const qsizetype type = columnIndex(header, QStringLiteral("MealType"));
    const qsizetype amount = columnIndex(header, QStringLiteral("MealAmt"));
    struct Kind {
        QString one, many;
        bool money = false;
        qsizetype count = 0;
        qint64 cents = 0;
    };
    QVector<Kind> kinds{{QStringLiteral("lunch"), QStringLiteral("lunches")},
                        {QStringLiteral("breakfast"), QStringLiteral("breakfasts")},
                        {QStringLiteral("snack"), QStringLiteral("snacks")},
                        {QStringLiteral("milk"), QStringLiteral("milks")},
                        {QStringLiteral("a la carte sale"), QStringLiteral("a la carte sales"), true},
                        {QStringLiteral("deposit"), QStringLiteral("deposits"), true},
                        {QStringLiteral("other entry"), QStringLiteral("other entries")}};
    for (const qsizetype i : which) {
        const Row& r = rows.at(i);
        const QString code = Money::trimBlanks(r.values.value(trans));
        const QString first = Money::trimBlanks(r.values.value(type)).left(1).toUpper();
        const qsizetype k = code == QLatin1String("1")
                                ? (first == QLatin1String("B") ? 1 : first == QLatin1String("S") ? 2 : 0)
                            : code == QLatin1String("2") ? 3
                            : code == QLatin1String("3") ? 4
                            : code == QLatin1String("0") || first == QLatin1String("D") ? 5
                                                                                          : 6;
        ++kinds[k].count;
        if (const Money::Amount m = Money::read(r.values.value(amount)); kinds[k].money && m.ok)
            kinds[k].cents += m.cents;
    }
    QStringList parts;
    for (const Kind& k : std::as_const(kinds)) {
        if (k.count == 0)
            continue;
        QString part = QString::number(k.count) + QLatin1Char(' ') + (k.count == 1 ? k.one : k.many);
        if (k.money)
            part += QStringLiteral(" of ") + Money::plain(k.cents) + (k.count == 1 ? QString() : QStringLiteral(" in all"));
        parts << part;
    }
    if (parts.size() <= 1)
        return parts.join(QString());
    const QString last = parts.takeLast();
    return parts.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last;
}

BalancesBack balancesBack(const QStringList& header, const QString& column, const QVector<Row>& file,
                          const QVector<Row>& stored, const QVector<qsizetype>& storedOf, const QVector<bool>& leftOut)
{
    BalancesBack back;
    const qsizetype k = columnIndex(header, column);
    if (k < 0)
        return back;
    for (qsizetype f = 0; f < file.size(); ++f) {
        const qsizetype s = storedOf.value(f, -1);
        if (s < 0 || leftOut.value(f))
            continue;
        // A stored float's text may carry noise ("19.649999999999999"): compared in cents.
        const auto cents = [](const QString& text) {
            const double v = Money::trimBlanks(text).toDouble();
            return std::isfinite(v) && std::abs(v) < 1e15 ? std::llround(v * 100.0) : 0LL;
        };
        const qint64 from = cents(stored.at(s).values.value(k)), to = cents(file.at(f).values.value(k));
        if (from == to)
            continue;
        ++back.count;
        back.cents += to - from;
    }
    return back;
}

}  // namespace TableRestorePlan
