// What a restore changes, record by record and entry by entry: the plan's whole difference from
// what is stored now, which its question shows in the office's words before anything changes.
#include "store/restore/table_restore_plan.h"

#include "app/money.h"
#include "store/account_support.h"
#include "store/schema.h"

namespace TableRestorePlan {

namespace {

// Equal as the table holds them: a number the same however it is written ("4.5", "4.50").
bool sameValue(const QString& stored, const QString& restored, bool numeric)
{
    if (stored == restored)
        return true;
    if (!numeric)
        return false;
    // Plain decimals compare by their digits ("4.5" and "4.50"), without reading a double.
    if (const auto x = plainDecimal(stored), y = plainDecimal(restored); x && y) {
        Decimal a = *x, b = *y;
        while (a.scale > b.scale && a.mantissa % 10 == 0) {
            a.mantissa /= 10;
            --a.scale;
        }
        while (b.scale > a.scale && b.mantissa % 10 == 0) {
            b.mantissa /= 10;
            --b.scale;
        }
        return a.mantissa == b.mantissa && a.scale == b.scale;
    }
    bool okStored = false, okRestored = false;
    const double x = Money::trimBlanks(stored).toDouble(&okStored);
    const double y = Money::trimBlanks(restored).toDouble(&okRestored);
    return okStored && okRestored && x == y;
}

// A column as the office reads it: "Last Deposit Date" for Last_Deposit_Date.
QString columnWords(const QString& column)
{
    QString words = column;
    words.replace(QLatin1Char('_'), QLatin1Char(' '));
    return words;
}

QString listed(const QStringList& parts)
{
    if (parts.size() <= 1)
        return parts.join(QString());
    return parts.mid(0, parts.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" and ") + parts.last();
}

QString shownValue(const QString& value)
{
    return Money::trimBlanks(value).isEmpty() ? QStringLiteral("none") : Money::trimBlanks(value);
}

}  // namespace

void describe(const QString& table, const File& file, const Stored& now, Plan& p)
{
    const bool students = isTable(table, "Students");
    const bool families = isTable(table, "Families");
    const bool meal = isTable(table, "Meal");
    const QStringList& header = file.header;
    const QVector<Row>& stored = now.rows;
    Difference& d = p.difference;
    p.writes.fill({}, p.rows.size());
    if (!students && !families && !meal)
        return;
    // The columns of a stored row: the file's, then those it lacks, which the restore empties.
    const QStringList all = header + now.absent;
    const auto column = [&](const char* name) { return columnIndex(all, QLatin1String(name)); };
    const auto storedValue = [&](const Row& r, qsizetype k) {
        return k < header.size() ? r.values.value(k) : r.absent.value(k - header.size());
    };
    const auto restoredValue = [&](const Row& r, qsizetype k) { return k < header.size() ? r.values.value(k) : QString(); };
    const qsizetype last = column("Last");
    const qsizetype first = column("First");
    const qsizetype status = students ? column("Status") : -1;
    const qsizetype balance = students ? column("Balance") : families ? column("Family_Amt") : -1;
    const qsizetype number = column(students ? "ID" : "FamilyID");
    // Told apart from the record's own fields: the household a child stands in, and the members
    // a household lists, are the moves (place()); the number, the changes of number.
    const qsizetype household = column(students ? "FamilyID" : "Students");
    QVector<bool> numericAt;
    for (const QString& c : all)
        numericAt << now.numeric.contains(c.toLower());
    const auto numeric = [&](qsizetype k) { return numericAt.value(k); };
    // What else goes back, by the columns' names; and what the file has no column for.
    const auto others = [&](const QVector<qsizetype>& columns) {
        QStringList back, emptied;
        for (const qsizetype k : columns)
            (k < header.size() ? back : emptied) << columnWords(all.at(k));
        QStringList said;
        if (!back.isEmpty())
            said << listed(back) + (back.size() == 1 ? QStringLiteral(" goes back to the backup's")
                                                     : QStringLiteral(" go back to the backup's"));
        if (!emptied.isEmpty())
            said << listed(emptied) + (emptied.size() == 1 ? QStringLiteral(" is emptied, as the file has no such column")
                                                           : QStringLiteral(" are emptied, as the file has no such columns"));
        return said;
    };

    static const QStringList kinds{QStringLiteral("MealTrans"), QStringLiteral("MealType"), QStringLiteral("MealAmt")};
    QVector<qsizetype> added;
    for (qsizetype f = 0; f < p.rows.size(); ++f) {
        if (p.skip.at(f))
            continue;
        const Row& row = p.rows.at(f);
        const qsizetype s = p.matched.storedOf.at(f);
        if (s < 0) {
            added << f;
            continue;
        }
        const Row& was = stored.at(s);
        QVector<qsizetype>& writes = p.writes[f];
        for (qsizetype k = 0; k < header.size(); ++k)
            if (k != file.keyColumn && k != file.identityColumn &&
                !sameValue(was.values.value(k), row.values.value(k), numeric(k)))
                writes << k;
        // A column the file does not hold keeps nothing of what it holds now (a stored record keeps
        // its identity).
        for (qsizetype j = 0; j < now.absent.size(); ++j)
            if (!was.absent.value(j).isEmpty() &&
                now.absent.at(j).compare(QLatin1String(Schema::IdentityColumn), Qt::CaseInsensitive) != 0)
                writes << header.size() + j;
        if (writes.isEmpty())
            continue;
        if (meal) {
            const QString before = entryInWords(header, was), after = entryInWords(header, row);
            QVector<qsizetype> rest;
            for (const qsizetype k : std::as_const(writes))
                if (k >= header.size() || !kinds.contains(header.at(k), Qt::CaseInsensitive))
                    rest << k;
            QStringList said = others(rest);
            if (before != after)
                said.prepend(before + QStringLiteral(" becomes ") + after);
            d.entriesChanged.add([&] { return shownEntry(header, was) + QStringLiteral(": ") + said.join(QStringLiteral(", and ")); });
            continue;
        }
        QStringList said;
        QVector<qsizetype> rest;
        bool named = false;
        for (const qsizetype k : std::as_const(writes)) {
            if (k == number || k == household)
                continue;
            if (k == last || k == first) {
                if (!named)
                    said << QStringLiteral("name ") + shownNames(was.names) + QStringLiteral(" becomes ") +
                                shownNames(row.names);
                named = true;
            } else if (k == status) {
                said << QStringLiteral("status ") + shownValue(storedValue(was, k)) + QStringLiteral(" becomes ") +
                            shownValue(restoredValue(row, k));
            } else if (k == balance) {
                const qint64 from = moneyCents(storedValue(was, k)), to = moneyCents(restoredValue(row, k));
                if (from == to)
                    continue;
                if (k >= header.size()) {
                    said << QStringLiteral("balance ") + Money::plain(from) +
                                QStringLiteral(" is emptied, as the file has no such column");
                    continue;
                }
                said << QStringLiteral("balance ") + Money::plain(from) + QStringLiteral(" becomes ") + Money::plain(to);
                (to > from ? d.up : d.down) += 1;
                (to > from ? d.upCents : d.downCents) += std::abs(to - from);
            } else {
                rest << k;
            }
        }
        said << others(rest);
        if (!said.isEmpty())
            d.changed.add([&] { return shownRecord(was) + QStringLiteral(": ") + said.join(QStringLiteral(", ")); });
    }

    if (meal) {
        d.entriesAdded = entriesInWords(header, p.rows, added);
        return;
    }
    // A record the table does not hold now, and one taken away, with what the office reads of it.
    const auto details = [&](const Row& r, bool isStored) {
        const auto value = [&](qsizetype k) { return isStored ? storedValue(r, k) : restoredValue(r, k); };
        QStringList parts;
        if (!isStored && status >= 0 && !Money::trimBlanks(value(status)).isEmpty())
            parts << Money::trimBlanks(value(status));
        if (!isStored && students && household >= 0)
            if (const auto h = AccountSupport::familyNumber(Money::trimBlanks(value(household))); h && *h > 0)
                parts << QStringLiteral("family ") + QString::number(*h);
        if (const qint64 cents = balance >= 0 ? moneyCents(value(balance)) : 0; cents != 0)
            parts << QStringLiteral("balance ") + Money::plain(cents);
        return parts.isEmpty() ? shownRecord(r) : shownRecord(r) + QStringLiteral(" (") + parts.join(QStringLiteral(", ")) + QLatin1Char(')');
    };
    for (const qsizetype f : std::as_const(added))
        d.added.add([&] { return details(p.rows.at(f), false); });
    for (const qsizetype s : std::as_const(p.removed)) {
        d.removed.add([&] { return details(stored.at(s), true); });
        d.removedNames.add([&] { return shownRecord(stored.at(s)); });
        d.removedBalances = d.removedBalances || (balance >= 0 && moneyCents(storedValue(stored.at(s), balance)) != 0);
    }
}

bool changesAnything(const Plan& p)
{
    const Difference& d = p.difference;
    // (Pending entries a file without rows takes away were agreed to before: "Empty the Table".)
    if (!d.removed.isEmpty() || !p.entriesDeleted.isEmpty() || !p.numberMoves.isEmpty() || !p.placements.isEmpty() ||
        !d.added.isEmpty() || !d.entriesAdded.isEmpty() || p.historyGone.rows > 0)
        return true;
    for (const QVector<qsizetype>& w : p.writes)
        if (!w.isEmpty())
            return true;
    return false;
}

}  // namespace TableRestorePlan
