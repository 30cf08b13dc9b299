// What a restore changes, record by record and entry by entry: the plan's whole difference from
// what is stored now, which its question shows in the office's words before anything changes.
#include "store/restore/table_restore_plan.h"

#include "app/money.h"
#include "store/account_support.h"
#include "store/field_captions.h"
#include "store/schema.h"
#include "summaries/summary_display.h"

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

// A column as the windows name it (the Account Manager's and the Family Manager's captions), so
// that the office reads "Class", not the table's Teacher; a column no window shows by the words
// the office knows it by.
QString columnWords(const QString& column, bool households)
{
    if (const QString caption = FieldCaptions::of(households ? FieldCaptions::household() : FieldCaptions::account(), column);
        !caption.isEmpty())
        return caption;
    static const QHash<QString, QString> unshown{
        {QStringLiteral("extra"), QStringLiteral("the day's meal counts")},
        {QStringLiteral("last_deposit_date"), QStringLiteral("the last deposit's date")},
        {QStringLiteral("last_transaction_date"), QStringLiteral("the last transaction's date")},
        {QStringLiteral("marked"), QStringLiteral("the account's mark")},
        {QStringLiteral("note"), QStringLiteral("Notes")},
    };
    if (const auto it = unshown.constFind(column.toLower()); it != unshown.cend())
        return *it;
    QString words = column;
    words.replace(QLatin1Char('_'), QLatin1Char(' '));
    return words;
}

// The block flags of an account as the Account Manager shows them ("1*0*0*0": blocked for Lunch),
// each that differs: "Lunch becomes blocked". A text that differs without any flag (an empty one
// for "0*0*0*0") changes nothing the office sees.
QStringList blockChanges(const QString& stored, const QString& restored)
{
    static const char* const kFlags[] = {"Lunch", "Breakfast", "A la Carte", "Milk"};
    const QStringList was = stored.split(QLatin1Char('*')), will = restored.split(QLatin1Char('*'));
    QStringList said;
    for (int i = 0; i < int(std::size(kFlags)); ++i) {
        const bool before = was.value(i) == QLatin1String("1"), after = will.value(i) == QLatin1String("1");
        if (before != after)
            said << QLatin1String(kFlags[i]) + (after ? QStringLiteral(" becomes blocked") : QStringLiteral(" becomes unblocked"));
    }
    return said;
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

// A field that goes back, from what it holds now to what the backup holds: "Class: Boyd becomes
// Ames"; money as money, a long text cut. A field whose text the office does not read as it is
// stored (the day's meal counts, an entry's item list) only goes back.
QString fieldChange(const QString& column, bool households, const QString& stored, const QString& restored)
{
    const QString words = columnWords(column, households);
    const QString lower = column.toLower();
    if (lower == QLatin1String("extra"))
        return words + QStringLiteral(" go back to the backup's");
    if (lower == QLatin1String("alacarte"))
        return words + QStringLiteral(" goes back to the backup's");
    static const QSet<QString> money{QStringLiteral("ala_carte"), QStringLiteral("deposit_total"),
                                     QStringLiteral("last_deposit"), QStringLiteral("dep_total")};
    const auto shown = [&](const QString& value) {
        if (money.contains(lower) && !Money::trimBlanks(value).isEmpty())
            return Money::plain(moneyCents(value));
        constexpr qsizetype longest = 40;
        const QString text = shownValue(value).simplified();
        return text.size() > longest ? text.left(longest - 1) + QChar(0x2026) : text;
    };
    return words + QStringLiteral(": ") + shown(stored) + QStringLiteral(" becomes ") + shown(restored);
}

// A summary as the office names it: "the lunch summary of 2026-12-15", with its track and an
// adjustment's reason where it has them.
QString summaryInWords(const QStringList& header, const Row& r)
{
    const auto cell = [&](const char* column) {
        return Money::trimBlanks(r.values.value(columnIndex(header, QLatin1String(column))));
    };
    static const QHash<QString, QString> kinds{{QStringLiteral("L"), QStringLiteral("lunch")},
                                               {QStringLiteral("B"), QStringLiteral("breakfast")},
                                               {QStringLiteral("S"), QStringLiteral("snack")},
                                               {QStringLiteral("D"), QStringLiteral("deposit")}};
    const QString type = cell("Type");
    QString words = QStringLiteral("the ") + kinds.value(type.toUpper(), type) + QStringLiteral(" summary of ") +
                    cell("Date").left(10);
    if (const QString track = cell("Track"); !track.isEmpty() && track != QLatin1String("0"))
        words += QStringLiteral(", track ") + track;
    if (const QString reason = cell("Adjust"); !reason.isEmpty())
        words += QStringLiteral(" (adjustment: ") + reason.left(40) + QLatin1Char(')');
    return words;
}

// A Summaries restore's difference: the summaries it puts back over those stored for the same
// kind, day, track and adjustment (with "Clear Table First"), those it removes, and those it adds,
// beside a stored one of the same kind and day where there is one (both are counted then).
void describeSummaries(const File& file, const Stored& now, bool clearFirst, Plan& p)
{
    const QStringList& header = file.header;
    Difference& d = p.difference;
    const auto text = [](const Row& r) { return r.values.join(QChar(0x1f)); };
    const auto identity = [&](const Row& r) {
        QStringList parts;
        for (const char* column : {"Type", "Date", "Track", "Adjust"}) {
            const QString cell = Money::trimBlanks(r.values.value(columnIndex(header, QLatin1String(column))));
            parts << (QLatin1String(column) == QLatin1String("Date") ? cell.left(10) : cell);
        }
        return parts.join(QChar(0x1f));
    };
    QVector<bool> used(now.rows.size(), false);
    QHash<QString, QVector<qsizetype>> byText, byIdentity;
    for (qsizetype s = 0; s < now.rows.size(); ++s)
        byText[text(now.rows.at(s))] << s;
    QVector<qsizetype> rest;
    for (qsizetype f = 0; f < p.rows.size(); ++f) {
        if (p.skip.at(f))
            continue;
        if (QVector<qsizetype>& same = byText[text(p.rows.at(f))]; !same.isEmpty())
            used[same.takeFirst()] = true;
        else
            rest << f;
    }
    for (qsizetype s = 0; s < now.rows.size(); ++s)
        if (!used.at(s))
            byIdentity[identity(now.rows.at(s))] << s;
    for (const qsizetype f : std::as_const(rest)) {
        const Row& row = p.rows.at(f);
        QVector<qsizetype>& same = byIdentity[identity(row)];
        if (same.isEmpty()) {
            d.added.add([&] { return summaryInWords(header, row); });
            continue;
        }
        const qsizetype s = same.takeFirst();
        used[s] = true;
        if (!clearFirst) {
            d.added.add([&] { return summaryInWords(header, row); });
            d.addedBeside.add([&] { return summaryInWords(header, row); });
            continue;
        }
        d.figures.add([&] {
            QStringList changes;
            for (qsizetype k = 0; k < header.size(); ++k)
                if (const QString was = Money::trimBlanks(now.rows.at(s).values.value(k)),
                    will = Money::trimBlanks(row.values.value(k));
                    was != will && header.at(k).compare(QLatin1String("Date"), Qt::CaseInsensitive) != 0) {
                    const qsizetype field = columnIndex(SummaryAdjust::recordColumns(), header.at(k));
                    changes << (field >= 0 ? SummaryAdjust::caption(int(field) + 1) : header.at(k)) + QStringLiteral(": ") +
                                   shownValue(was) + QStringLiteral(" becomes ") + shownValue(will);
                }
            return summaryInWords(header, row) + QStringLiteral(": ") + changes.join(QStringLiteral(", "));
        });
    }
    // (A file without rows empties the table only when the user agreed to that before.)
    if (clearFirst && !file.empty)
        for (qsizetype s = 0; s < now.rows.size(); ++s)
            if (!used.at(s)) {
                d.removed.add([&] { return summaryInWords(header, now.rows.at(s)); });
                d.removedNames.add([&] { return summaryInWords(header, now.rows.at(s)); });
            }
}

}  // namespace

void describe(const QString& table, const File& file, const Stored& now, bool clearFirst, Plan& p)
{
    const bool students = isTable(table, "Students");
    const bool families = isTable(table, "Families");
    const bool meal = isTable(table, "Meal");
    const bool records = students || families;
    const QStringList& header = file.header;
    const QVector<Row>& stored = now.rows;
    Difference& d = p.difference;
    p.writes.fill({}, p.rows.size());
    if (isTable(table, "Summaries"))
        describeSummaries(file, now, clearFirst, p);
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
    const qsizetype status = column("Status");  // an account's eligibility, a family's
    const qsizetype balance = students ? column("Balance") : families ? column("Family_Amt") : -1;
    const qsizetype number = column(students ? "ID" : "FamilyID");
    // Told apart from the record's own fields: the household a child stands in, and the members
    // a household lists, are the moves (place()); the number, the changes of number.
    const qsizetype household = column(students ? "FamilyID" : "Students");
    QVector<bool> numericAt;
    for (const QString& c : all)
        numericAt << now.numeric.contains(c.toLower());
    const auto numeric = [&](qsizetype k) { return numericAt.value(k); };
    // What else goes back, by the columns' names, each from what it holds now to the backup's; and
    // what the file has no column for.
    const auto others = [&](const Row& was, const Row& row, const QVector<qsizetype>& columns) {
        QStringList said, emptied;
        for (const qsizetype k : columns) {
            if (k >= header.size())
                emptied << columnWords(all.at(k), families);
            else
                said << fieldChange(all.at(k), families, storedValue(was, k), restoredValue(row, k));
        }
        if (!emptied.isEmpty())
            said << listed(emptied) + (emptied.size() == 1 ? QStringLiteral(" is emptied, as the file has no such column")
                                                           : QStringLiteral(" are emptied, as the file has no such columns"));
        return said;
    };
    const qsizetype blocks = students ? column("Block_Activity") : -1;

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
        // its identity, and its names: a spreadsheet that saved the file without its First or Last
        // column did not mean to empty every name).
        for (qsizetype j = 0; j < now.absent.size(); ++j)
            if (const qsizetype k = header.size() + j; !was.absent.value(j).isEmpty() &&
                now.absent.at(j).compare(QLatin1String(Schema::IdentityColumn), Qt::CaseInsensitive) != 0 &&
                !(records && (k == last || k == first)))
                writes << k;
        if (writes.isEmpty())
            continue;
        if (meal) {
            const QString before = entryInWords(header, was), after = entryInWords(header, row);
            QVector<qsizetype> rest;
            for (const qsizetype k : std::as_const(writes))
                if (k >= header.size() || !kinds.contains(header.at(k), Qt::CaseInsensitive))
                    rest << k;
            QStringList said = others(was, row, rest);
            if (before != after)
                said.prepend(before + QStringLiteral(" becomes ") + after);
            d.entriesChanged.add([&] { return shownEntry(header, was) + QStringLiteral(": ") + said.join(QStringLiteral(", and ")); });
            continue;
        }
        // Each kind of change in a list of its own, so that a status going back is never hidden
        // behind the balances a day of postings puts back.
        QVector<qsizetype> rest;
        QStringList flags;
        QString emptiedBalance;
        bool named = false;
        for (const qsizetype k : std::as_const(writes)) {
            if (k == number || k == household)
                continue;
            if (k == last || k == first) {
                if (!named)
                    d.names.add([&] { return shownRecord(was) + QStringLiteral(" becomes ") + shownNames(row.names); });
                named = true;
            } else if (k == status) {
                d.statuses.add([&] {
                    return shownRecord(was) + QStringLiteral(": ") + shownValue(storedValue(was, k)) +
                           QStringLiteral(" becomes ") + shownValue(restoredValue(row, k));
                });
            } else if (k == balance) {
                const qint64 from = moneyCents(storedValue(was, k)), to = moneyCents(restoredValue(row, k));
                if (from == to)
                    continue;
                if (k >= header.size()) {
                    emptiedBalance = QStringLiteral("balance ") + Money::plain(from) +
                                     QStringLiteral(" is emptied, as the file has no such column");
                    continue;
                }
                d.balances.add(shownRecord(was), from, to);
            } else if (k == blocks && k < header.size()) {
                flags << blockChanges(storedValue(was, k), restoredValue(row, k));
            } else {
                rest << k;
            }
        }
        QStringList said = others(was, row, rest);
        if (!flags.isEmpty())
            said.prepend(columnWords(QStringLiteral("Block_Activity"), false) + QStringLiteral(": ") + listed(flags));
        if (!emptiedBalance.isEmpty())
            said.prepend(emptiedBalance);
        if (!said.isEmpty())
            d.fields.add([&] { return shownRecord(was) + QStringLiteral(": ") + said.join(QStringLiteral(", ")); });
    }

    if (meal) {
        d.entriesAdded = entriesInWords(header, p.rows, added);
        // An entry put back under a number that no record holds now (an older file's, of a record
        // deleted since) waits for the record the number is given to next.
        const qsizetype account = columnIndex(header, QStringLiteral("MealID"));
        for (const qsizetype f : std::as_const(added))
            if (const EntryHolder h = entryHolder(p.rows.at(f).values.value(account), now.named); h.numbered && !h.holder)
                d.entriesUnheld.add([&] {
                    return shownEntry(header, p.rows.at(f)) + QStringLiteral(", ") + entryInWords(header, p.rows.at(f));
                });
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

void BalancesMoved::add(const QString& record, qint64 from, qint64 to)
{
    records.add([&] { return record + QStringLiteral(": ") + Money::plain(from) + QStringLiteral(" becomes ") + Money::plain(to); });
    (to > from ? up : down) += 1;
    (to > from ? upCents : downCents) += std::abs(to - from);
}

bool changesAnything(const Plan& p)
{
    const Difference& d = p.difference;
    // (Pending entries a file without rows takes away were agreed to before: "Empty the Table".)
    if (!d.removed.isEmpty() || !p.entriesDeleted.isEmpty() || !p.numberMoves.isEmpty() || !p.placements.isEmpty() ||
        !d.added.isEmpty() || !d.entriesAdded.isEmpty() || !p.takesBack.isEmpty() || p.historyGone.rows > 0 ||
        !d.figures.isEmpty())
        return true;
    for (const QVector<qsizetype>& w : p.writes)
        if (!w.isEmpty())
            return true;
    return false;
}

}  // namespace TableRestorePlan
