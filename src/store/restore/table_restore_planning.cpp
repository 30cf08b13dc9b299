// The plan of a table restore, made from the file and from what is stored now, before anything
// changes: free of the database and of windows.
#include "store/restore/table_restore_plan.h"

#include "app/money.h"
#include "store/account_support.h"
#include "store/schema.h"

#include <QSet>

namespace TableRestorePlan {

namespace {

// The history code a posting writes for a pending entry, and the number its history row is kept
// under; nothing for an entry no posting keeps in the history (a bulk deposit).
struct Posted {
    QString historyID, code;
};
std::optional<Posted> postedAs(const QString& account, const QString& trans, const QString& type)
{
    QString id = account;
    if (id.startsWith(QLatin1Char('F')))
        id = id.mid(1);
    if (!AccountSupport::accountNumber(id))
        return std::nullopt;
    const QString kind = Money::trimBlanks(trans);
    const QString first = Money::trimBlanks(type).left(1).toUpper();
    if (kind == QLatin1String("1"))
        return Posted{id, first};
    if (kind == QLatin1String("2"))
        return Posted{id, QStringLiteral("M")};
    if (kind == QLatin1String("3"))
        return Posted{id, QStringLiteral("A")};
    // 0: a deposit; 9: a balance moved by a posting.
    if (kind == QLatin1String("0") || kind == QLatin1String("9"))
        return Posted{id, QStringLiteral("D")};
    return std::nullopt;
}

}  // namespace

QStringList entryDays(const File& file)
{
    const qsizetype date = columnIndex(file.header, QStringLiteral("MealDate"));
    QSet<QString> days;
    for (const Row& row : file.rows)
        if (date >= 0)
            days.insert(row.values.value(date));
    QStringList list(days.cbegin(), days.cend());
    list.sort();
    return list;
}

namespace {

// The pool key of history rows that hold an entry's identity, beside the key of those that hold none.
QString identifiedKey(const QString& key)
{
    return QChar(1) + key;
}

}  // namespace

void countPosted(QHash<QString, qsizetype>& pool, const QString& historyID, const QString& trans, const QString& amount,
                 const QString& identity)
{
    const QString id = accountNumberText(historyID);
    const auto count = [&](const QString& key) { ++pool[identity.isEmpty() ? key : identifiedKey(key)]; };
    count(id + QChar(0) + trans.trimmed().toUpper());
    // A deposit's row also names its amount.
    if (const Money::Amount m = Money::read(amount); m.ok)
        count(id + QChar(0) + trans.trimmed().toUpper() + QChar(0) + QString::number(m.cents));
}

QString shownRecord(const Row& r)
{
    const QString names = shownNames(r.names);
    return names.isEmpty() ? r.number : r.number + QLatin1Char(' ') + names;
}

QString shownEntry(const QStringList& header, const Row& row)
{
    const QString name = row.values.value(columnIndex(header, QStringLiteral("MealName")));
    const QString day = row.values.value(columnIndex(header, QStringLiteral("MealDate")));
    return QStringLiteral("# ") + row.values.value(columnIndex(header, QStringLiteral("MealID"))) +
           (name.isEmpty() ? QString() : QLatin1Char(' ') + name) + (day.isEmpty() ? QString() : QStringLiteral(" of ") + day);
}

namespace {

// The entries of the file without an identity (a file written before them, a cell emptied since)
// that no stored entry matched, but that are stored as pending all the same: a stored entry that
// nothing of the file matched, of the same account, moment, entry number, kind and amount. Each
// stored entry stands for one.
QVector<qsizetype> pendingWithoutIdentity(const QVector<Row>& file, const QVector<Row>& stored, const Matched& m,
                                          const QStringList& header)
{
    QVector<qsizetype> columns;
    for (const char* name : {"MealID", "MealDate", "TransNumber", "MealTrans", "MealAmt", "MealType"})
        if (const qsizetype c = columnIndex(header, QLatin1String(name)); c >= 0)
            columns << c;
    const auto entryText = [&](const Row& r) {
        QStringList parts;
        for (const qsizetype c : std::as_const(columns))
            parts << Money::trimBlanks(r.values.value(c));
        return parts.join(QChar(0));
    };
    QHash<QString, qsizetype> pool;
    for (const qsizetype s : m.unmatched)
        ++pool[entryText(stored.at(s))];
    QVector<qsizetype> already;
    for (qsizetype f = 0; f < file.size(); ++f) {
        if (m.storedOf.at(f) >= 0 || Schema::isIdentity(file.at(f).identity))
            continue;
        auto it = pool.find(entryText(file.at(f)));
        if (it != pool.end() && *it > 0) {
            --*it;
            already.push_back(f);
        }
    }
    return already;
}

// Leaves out the entries of the file (not stored now) that a posting wrote into the history: an
// entry with an identity when a history row holds it, or, posted before history rows held
// identities, when a row without one of its record, moment and kind (for a deposit, amount) is
// there; an entry without an identity (a file written before them, a cell emptied since) when such
// a row is there, or one of another entry's identity that no entry of the file holds. Each history
// row accounts for one entry; another entry's posting of the same day is never this one's.
void leaveOutPosted(Plan& p, const QStringList& header, const Stored& now, qsizetype entryDate, qsizetype entryTrans,
                    qsizetype entryType, qsizetype entryAmount)
{
    const qsizetype entryColumn = columnIndex(header, QStringLiteral("MealID"));
    if (entryColumn < 0 || entryDate < 0)
        return;
    QHash<QString, QHash<QString, qsizetype>> byDay = now.postedByDay;
    const auto keyOf = [&](const Row& row) -> std::optional<QString> {
        const auto as = postedAs(row.values.at(entryColumn), entryTrans >= 0 ? row.values.at(entryTrans) : QString(),
                                 entryType >= 0 ? row.values.at(entryType) : QString());
        if (!as)
            return std::nullopt;
        QString key = as->historyID + QChar(0) + as->code;
        if (as->code == QLatin1String("D")) {
            const Money::Amount m = Money::read(entryAmount >= 0 ? row.values.at(entryAmount) : QString());
            if (!m.ok)
                return std::nullopt;
            key += QChar(0) + QString::number(m.cents);
        }
        return key;
    };
    const auto takeFrom = [](QHash<QString, qsizetype>& pool, const QString& key) {
        auto it = pool.find(key);
        if (it == pool.end() || *it <= 0)
            return false;
        --*it;
        return true;
    };
    // The entries with identities first, so that a row holding one is never taken for another.
    for (const bool identified : {true, false})
        for (qsizetype f = 0; f < p.rows.size(); ++f) {
            const Row& row = p.rows.at(f);
            // Pending now (the same entry stored), it is no posted entry.
            if (p.skip.at(f) || p.matched.storedOf.at(f) >= 0 || Schema::isIdentity(row.identity) != identified)
                continue;
            const std::optional<QString> key = keyOf(row);
            if (!key)
                continue;
            QHash<QString, qsizetype>& pool = byDay[row.values.at(entryDate)];
            bool posted = false;
            if (identified) {
                posted = now.postedIdentities.contains(row.identity);
                if (posted)
                    takeFrom(pool, identifiedKey(*key));
                else
                    posted = takeFrom(pool, *key);
            } else {
                posted = takeFrom(pool, *key) || takeFrom(pool, identifiedKey(*key));
            }
            if (!posted)
                continue;
            p.skip[f] = true;
            p.posted << shownEntry(header, row) + QStringLiteral(", ") + entryInWords(header, row);
        }
}

}  // namespace

Plan plan(const QString& table, const File& file, const Stored& now, bool clearFirst)
{
    Plan p;
    const bool students = isTable(table, "Students");
    const bool families = isTable(table, "Families");
    const bool meal = isTable(table, "Meal");
    const bool records = students || families;
    const QStringList& header = file.header;
    const QVector<Row>& stored = now.rows;
    const auto refused = [&p](const QString& why) {
        p.refusal = why;
        return p;
    };
    const auto onLine = [](const Row& row) {
        return QStringLiteral("The file cannot be restored: on line ") + QString::number(row.line + 1) + QStringLiteral(", ");
    };

    // Whose keys the file carries: a backup names the data file that wrote it, and its keys count
    // only there (and in its copies). Who its records are, it says by their identities, wherever
    // it was written.
    if (file.keyColumn >= 0)
        p.keys = file.origin.isEmpty() ? FileKeys::Unsaid : file.origin == now.origin ? FileKeys::Own : FileKeys::None;
    const bool keysCount = p.keys != FileKeys::None;
    const bool identities = file.identityColumn >= 0;
    // The lock row's key and identity are the program's own: no row of a file takes them.
    if (students)
        for (const Row& row : file.rows) {
            if (row.number == QLatin1String("-1"))
                continue;
            if (keysCount && now.lockRowKey > 0 && row.key == now.lockRowKey)
                return refused(onLine(row) + QStringLiteral("the record key ") + QString::number(row.key) +
                               QStringLiteral(" is the key of the program's own lock row, which no restore replaces."));
            if (!row.identity.isEmpty() && row.identity == now.lockRowIdentity)
                return refused(onLine(row) + QStringLiteral("the record identity ") + row.identity +
                               QStringLiteral(" is the identity of the program's own lock row, which no restore "
                                              "replaces."));
        }

    // What each number inside a row names now, by the one rule (reach): the number its record has
    // now; an entry whose record is gone (or, in a file that carries nothing beside its numbers,
    // whose name is another's) is left out, a link or list place to a record gone is unlinked, each
    // named. The keys beside the numbers count where the file says it was written; the identities
    // wherever it was.
    p.rows = file.rows;
    p.skip.fill(false, p.rows.size());
    const QVector<Reference>& references = TableRestorePlan::references(table);
    const qsizetype nameColumn = meal ? columnIndex(header, QStringLiteral("MealName")) : -1;
    for (qsizetype f = 0; f < p.rows.size(); ++f) {
        Row& row = p.rows[f];
        for (qsizetype r = 0; r < references.size(); ++r) {
            const qsizetype c = columnIndex(header, references.at(r).column);
            if (c < 0)
                continue;
            Beside beside;
            if (file.referencesIdentified.value(r))
                beside = {Beside::Identity, row.referenceIdentities.value(r)};
            else if (p.keys == FileKeys::Own && file.referencesKeyed.value(r))
                beside = {Beside::Key, row.referenceKeys.value(r)};
            const Holding holding{row.number, row.names, nameColumn >= 0 ? row.values.at(nameColumn) : QString()};
            const Reached got = reach(references.at(r).naming, row.values.at(c), beside, holding, now.named);
            for (const QString& d : keyOverNumber(references.at(r).naming, row.values.at(c), beside, now.named))
                p.difference.keyOverNumber.add([&] {
                    return (meal ? shownEntry(header, row) : (families ? QStringLiteral("family ") : QString()) + shownRecord(row)) +
                           QStringLiteral(" names ") + d;
                });
            row.values[c] = got.value;
            if (got.leftOut) {
                p.skip[f] = true;
                p.entriesLeftOut << shownEntry(header, row) + QStringLiteral(", ") + entryInWords(header, row) +
                                        QStringLiteral(" (") + got.why + QLatin1Char(')');
            }
            for (const QString& gone : got.unlinked)
                p.linksLeftOut << (students ? shownRecord(row) + QStringLiteral(" from family ") + gone
                                            : gone + QStringLiteral(" from family ") + shownRecord(row));
        }
    }

    // A row of the file and a stored row under one key are one record when that is plain: written
    // here, unless the number and both names differ (a copy of this data file gives its next key
    // to a record of its own), or an entry's moment, kind and amount differ; of an older file that
    // does not say which data file wrote it, an account or family whose number or names agree
    // (renumbered, or renamed, since), an entry of the same moment, number and amount.
    const qsizetype entryDate = columnIndex(header, QStringLiteral("MealDate"));
    const qsizetype entryNumber = columnIndex(header, QStringLiteral("TransNumber"));
    const qsizetype entryAmount = columnIndex(header, QStringLiteral("MealAmt"));
    const qsizetype entryTrans = columnIndex(header, QStringLiteral("MealTrans"));
    const qsizetype entryType = columnIndex(header, QStringLiteral("MealType"));
    const bool own = p.keys == FileKeys::Own;
    const auto sameRecord = [&](const Row& f, const Row& s) {
        if (records)
            return f.number == s.number || f.names == s.names ||
                   (own && (f.names.value(0) == s.names.value(0) || f.names.value(1) == s.names.value(1)));
        const std::initializer_list<qsizetype> moment{entryDate, entryTrans, entryType, entryAmount};
        const std::initializer_list<qsizetype> older{entryDate, entryNumber, entryAmount};
        for (const qsizetype k : own ? moment : older)
            if (k >= 0 && f.values.value(k) != s.values.value(k))
                return false;
        return true;
    };
    MatchRules rules{p.keys, identities, false, keysCount || identities, sameRecord};
    p.matched.storedOf.fill(-1, p.rows.size());
    p.matched.keyTaken.fill(false, p.rows.size());
    p.matched.keyOfAnother.fill(-1, p.rows.size());
    const auto leaveOut = [&](const QVector<qsizetype>& rowsStored) {
        for (const qsizetype f : rowsStored)
            if (!p.skip[f]) {
                p.skip[f] = true;
                ++p.storedAlready;
            }
    };
    if (students)
        for (qsizetype f = 0; f < p.rows.size(); ++f)
            if (p.rows.at(f).number == QLatin1String("-1") && now.lockRowKept)
                p.skip[f] = true;  // a file's own lock row adds no second one

    const QString what = students ? QStringLiteral("account") : QStringLiteral("family");
    if (records) {
        p.matched = match(p.rows, stored, rules);
        if (!clearFirst) {
            // Added to the table: a number or a record stored already cannot be added a second time.
            QSet<QString> numbers;
            for (const Row& s : stored)
                if (!s.number.isEmpty())
                    numbers.insert(s.number);
            for (qsizetype f = 0; f < p.rows.size(); ++f) {
                const Row& row = p.rows.at(f);
                if (p.skip.at(f))
                    continue;
                const QString line = QStringLiteral(" on line ") + QString::number(row.line + 1);
                if (!row.number.isEmpty() && numbers.contains(row.number))
                    return refused(QStringLiteral("The file cannot be restored without \"Clear Table First\": the ") +
                                   (students ? QStringLiteral("account ID ") : QStringLiteral("family number ")) +
                                   row.number + line + QStringLiteral(" is stored already."));
                if ((keysCount || identities) && p.matched.storedOf.at(f) >= 0)
                    return refused(QStringLiteral("The file cannot be restored without \"Clear Table First\": the ") +
                                   what + line + QStringLiteral(" is stored already, as ") +
                                   shownRecord(stored.at(p.matched.storedOf.at(f))) + QLatin1Char('.'));
            }
            p.matched.storedOf.fill(-1, p.rows.size());
        } else {
            p.removed = p.matched.unmatched;
            QSet<QString> numbersKept;
            for (qsizetype f = 0; f < p.rows.size(); ++f)
                if (p.matched.storedOf.at(f) >= 0)
                    numbersKept.insert(stored.at(p.matched.storedOf.at(f)).number);
            for (const qsizetype s : std::as_const(p.removed))
                if (const QString& number = stored.at(s).number;
                    !number.isEmpty() && !(families && numbersKept.contains(number)))
                    p.recordsGone << s;
        }
    } else if (meal) {
        rules.enteredAgain = false;
        if (clearFirst) {
            rules.byValues = !keysCount && !identities;
            p.matched = match(p.rows, stored, rules);
            p.removed = p.matched.unmatched;
        } else if (keysCount || identities) {
            // An entry stored already (under its key, or its identity) is not added again.
            const Matched m = match(p.rows, stored, rules);
            QVector<qsizetype> already;
            for (qsizetype f = 0; f < p.rows.size(); ++f)
                if (m.storedOf.at(f) >= 0)
                    already.push_back(f);
            already << pendingWithoutIdentity(p.rows, stored, m, header);
            p.matched.keyTaken = m.keyTaken;
            p.matched.keyOfAnother = m.keyOfAnother;
            leaveOut(already);
        } else {
            leaveOut(storedAlready(p.rows, stored));
        }
    } else if (!clearFirst && (isTable(table, "Summaries") || isTable(table, "History"))) {
        leaveOut(storedAlready(p.rows, stored));
    }

    // An entry that a report posted since the backup is in the history, under the number its
    // record has now: back among the pending entries, the next report would charge or credit it
    // a second time.
    if (meal)
        leaveOutPosted(p, header, now, entryDate, entryTrans, entryType, entryAmount);

    // Accounts and families share one number space: no row takes a number the other kind holds.
    // Nor does a real account or family take a bulk account's number or the lock row's, or the
    // reverse.
    const qsizetype numberColumn = columnIndex(header, students ? QStringLiteral("ID") : QStringLiteral("FamilyID"));
    if (records)
        for (qsizetype f = 0; f < p.rows.size(); ++f) {
            const Row& row = p.rows.at(f);
            const qsizetype s = p.matched.storedOf.at(f);
            if (p.skip.at(f))
                continue;
            const QString given = row.number.isEmpty() && numberColumn >= 0 ? Money::trimBlanks(row.values.value(numberColumn))
                                                                            : row.number;
            if (s >= 0 && stored.at(s).number != row.number &&
                (!AccountSupport::accountNumber(stored.at(s).number) || !AccountSupport::accountNumber(row.number)))
                return refused(onLine(row) + QStringLiteral("it holds the ") + what + QLatin1Char(' ') +
                               shownRecord(stored.at(s)) + QStringLiteral(" under ") + (given.isEmpty() ? QStringLiteral("no number") : given) +
                               (students ? QStringLiteral(", and the numbers of the bulk accounts and of the lock row are "
                                                          "never given to another account.")
                                         : QStringLiteral(", and the numbers of the bulk accounts are never given to a "
                                                          "family.")));
            const Holder* other = students ? now.named.households.ofNumber(row.number) : now.named.accounts.ofNumber(row.number);
            if (row.number.isEmpty() || !other || (s >= 0 && stored.at(s).number == row.number))
                continue;
            const QString names = shownNames(other->names);
            return refused(QStringLiteral("The file cannot be restored: the ") +
                           (students ? QStringLiteral("account ID ") : QStringLiteral("family number ")) + row.number +
                           QStringLiteral(" on line ") + QString::number(row.line + 1) + QStringLiteral(" is held by the ") +
                           (students ? QStringLiteral("family ") : QStringLiteral("account ")) + other->number +
                           (names.isEmpty() ? QString() : QLatin1Char(' ') + names) +
                           QStringLiteral(", and accounts and families share one number space."));
        }

    // Under which key and with which identity each row added to the table is stored: its own key
    // where no stored record has it and whatever a delete kept apart under it (applications) was
    // this record's, by its identity or, in a file without identities, by its number; otherwise a
    // key of its own. A record brought back so has its identity again.
    p.underKey.fill(0, p.rows.size());
    p.identityOf.fill(QString(), p.rows.size());
    QSet<qint64> storedKeys;
    for (const Row& s : stored)
        storedKeys.insert(s.key);
    for (qsizetype f = 0; f < p.rows.size(); ++f) {
        const Row& row = p.rows.at(f);
        if (p.skip.at(f) || p.matched.storedOf.at(f) >= 0)
            continue;
        if (identities && Schema::isIdentity(row.identity))
            p.identityOf[f] = row.identity;
        if (!keysCount || row.key <= 0 || p.matched.keyTaken.at(f) || storedKeys.contains(row.key) ||
            row.key == now.lockRowKey || (students && row.number == QLatin1String("-1")))
            continue;
        const QVector<Stored::Apart> apart = now.keptApart.value(row.key);
        const auto its = [&](const Stored::Apart& a) {
            return !a.identity.isEmpty() && !row.identity.isEmpty() ? a.identity == row.identity : a.number == row.number;
        };
        if (!std::all_of(apart.cbegin(), apart.cend(), its))
            continue;
        p.underKey[f] = row.key;
        if (p.identityOf.at(f).isEmpty())
            for (const Stored::Apart& a : apart)
                if (Schema::isIdentity(a.identity))
                    p.identityOf[f] = a.identity;
    }

    // What the question says: the numbers a file matched by number holds under other names (an
    // older keyed file's key may be another data file's, equal to the number there), the rows
    // whose key is another record's here, the entries deleted, the balances that go back, the
    // changes of number undone.
    if (records && p.keys != FileKeys::Own && !identities && clearFirst) {
        QVector<Row> asked;
        Matched shown;
        for (qsizetype f = 0; f < p.rows.size(); ++f)
            if (!p.skip.at(f)) {
                asked << p.rows.at(f);
                shown.storedOf << p.matched.storedOf.at(f);
            }
        p.renamed = renamedNumbers(asked, stored, shown);
    }
    if (!identities && clearFirst)
        for (qsizetype f = 0; f < p.rows.size(); ++f)
            if (const qsizetype s = p.matched.keyOfAnother.value(f, -1); s >= 0 && !p.skip.at(f))
                p.keysOfOthers << QStringLiteral("the backup holds ") +
                                      (records ? shownRecord(p.rows.at(f)) : shownEntry(header, p.rows.at(f))) +
                                      QStringLiteral(" under the key of ") +
                                      (records ? shownRecord(stored.at(s)) : shownEntry(header, stored.at(s))) +
                                      QStringLiteral(" here");
    // (A file without rows empties the table only when the user agreed to that before.)
    if (meal && clearFirst && !file.empty && !p.removed.isEmpty())
        p.entriesDeleted = entriesInWords(header, stored, p.removed);
    if (records && clearFirst) {
        // A record the backup holds under another number goes back to it with what belongs to
        // it, through a number no record has.
        QSet<QString> used;
        for (const Row& r : stored)
            used.insert(r.number);
        for (const Row& r : std::as_const(p.rows))
            used.insert(r.number);
        qint64 spare = AccountSupport::MaxAccountNumber;
        for (qsizetype f = 0; f < p.rows.size(); ++f) {
            const qsizetype s = p.matched.storedOf.at(f);
            if (p.skip.at(f) || s < 0 || stored.at(s).number == p.rows.at(f).number)
                continue;
            p.renumbered << shownRecord(stored.at(s)) + QStringLiteral(" becomes ") + p.rows.at(f).number +
                                QStringLiteral(" again");
            const auto from = AccountSupport::accountNumber(stored.at(s).number);
            const auto to = AccountSupport::accountNumber(p.rows.at(f).number);
            if (!from || !to)
                continue;
            while (used.contains(QString::number(spare)))
                --spare;
            used.insert(QString::number(spare));
            p.numberMoves.push_back({stored.at(s).key, *from, spare, *to});
        }
        // A record brought back under a number that a record taken away holds now takes the
        // history that one leaves under it.
        QSet<QString> goingNumbers;
        for (const qsizetype s : std::as_const(p.removed))
            goingNumbers.insert(stored.at(s).number);
        for (qsizetype f = 0; f < p.rows.size(); ++f)
            if (!p.skip.at(f) && p.matched.storedOf.at(f) < 0 && !p.rows.at(f).number.isEmpty() &&
                goingNumbers.contains(p.rows.at(f).number))
                p.historyShared << f;
    }
    describe(table, file, now, p);
    place(table, file, now, p);
    return p;
}

}  // namespace TableRestorePlan
