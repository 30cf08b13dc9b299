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

// What every step of the plan reads: the table, the file, what is stored now, and what kind of
// rows they are.
struct Planning {
    const QString& table;
    const File& file;
    const Stored& now;
    bool clearFirst;
    Plan& p;
    bool students = isTable(table, "Students");
    bool families = isTable(table, "Families");
    bool meal = isTable(table, "Meal");
    bool records = students || families;
    const QStringList& header = file.header;
    const QVector<Row>& stored = now.rows;
    bool identities = file.identityColumn >= 0;
    QString what = students ? QStringLiteral("account") : QStringLiteral("family");

    bool keysCount() const { return p.keys != FileKeys::None; }
    bool refused(const QString& why) const
    {
        p.refusal = why;
        return false;
    }
    static QString onLine(const Row& row)
    {
        return QStringLiteral("The file cannot be restored: on line ") + QString::number(row.line + 1) + QStringLiteral(", ");
    }
    void leaveOut(const QVector<qsizetype>& rowsStored) const
    {
        for (const qsizetype f : rowsStored)
            if (!p.skip[f]) {
                p.skip[f] = true;
                ++p.storedAlready;
            }
    }
};

// Whose keys the file carries: a backup names the data file that wrote it, and its keys count
// only there (and in its copies). Who its records are, it says by their identities, wherever it
// was written.
FileKeys keysOf(const File& file, const Stored& now)
{
    if (file.keyColumn < 0)
        return FileKeys::None;
    return file.origin.isEmpty() ? FileKeys::Unsaid : file.origin == now.origin ? FileKeys::Own : FileKeys::None;
}

// The lock row's key and identity are the program's own: no row of a file takes them.
bool lockRowUntaken(const Planning& g)
{
    if (!g.students)
        return true;
    for (const Row& row : g.file.rows) {
        if (row.number == QLatin1String("-1"))
            continue;
        if (g.keysCount() && g.now.lockRowKey > 0 && row.key == g.now.lockRowKey)
            return g.refused(g.onLine(row) + QStringLiteral("the record key ") + QString::number(row.key) +
                             QStringLiteral(" is the key of the program's own lock row, which no restore replaces."));
        if (!row.identity.isEmpty() && row.identity == g.now.lockRowIdentity)
            return g.refused(g.onLine(row) + QStringLiteral("the record identity ") + row.identity +
                             QStringLiteral(" is the identity of the program's own lock row, which no restore "
                                            "replaces."));
    }
    return true;
}

// What each number inside a row names now, by the one rule (reach): the number its record has
// now; an entry whose record is gone (or, in a file that carries nothing beside its numbers,
// whose name is another's) is left out, a link or list place to a record gone is unlinked, each
// named. The keys beside the numbers count where the file says it was written; the identities
// wherever it was. A row whose identity cell names another record than its number and name is
// refused: a sort left a column behind.
bool reachReferences(const Planning& g)
{
    Plan& p = g.p;
    p.rows = g.file.rows;
    p.skip.fill(false, p.rows.size());
    const QVector<Reference>& references = TableRestorePlan::references(g.table);
    const qsizetype nameColumn = g.meal ? columnIndex(g.header, QStringLiteral("MealName")) : -1;
    for (qsizetype f = 0; f < p.rows.size(); ++f) {
        Row& row = p.rows[f];
        for (qsizetype r = 0; r < references.size(); ++r) {
            const qsizetype c = columnIndex(g.header, references.at(r).column);
            if (c < 0)
                continue;
            Beside beside;
            if (g.file.referencesIdentified.value(r))
                beside = {Beside::Identity, row.referenceIdentities.value(r)};
            else if (p.keys == FileKeys::Own && g.file.referencesKeyed.value(r))
                beside = {Beside::Key, row.referenceKeys.value(r)};
            const Holding holding{row.number, row.names, nameColumn >= 0 ? row.values.at(nameColumn) : QString()};
            const Reached got = reach(references.at(r).naming, row.values.at(c), beside, holding, g.now.named);
            if (!got.byIdentity.isEmpty())
                return g.refused(g.onLine(row) + QStringLiteral("the row's ") + references.at(r).column +
                                 (g.meal ? QStringLiteral(" and MealName name ") : QStringLiteral(" names ")) +
                                 got.byNumber + QStringLiteral(" and its ") + references.at(r).identityColumn +
                                 QStringLiteral(" names ") + got.byIdentity +
                                 QStringLiteral(": a sort may have left a column behind."));
            for (const QString& d : keyOverNumber(references.at(r).naming, row.values.at(c), beside, g.now.named))
                p.difference.keyOverNumber.add([&] {
                    return (g.meal ? shownEntry(g.header, row)
                                   : (g.families ? QStringLiteral("family ") : QString()) + shownRecord(row)) +
                           QStringLiteral(" names ") + d;
                });
            row.values[c] = got.value;
            if (got.leftOut) {
                p.skip[f] = true;
                p.entriesLeftOut << shownEntry(g.header, row) + QStringLiteral(", ") + entryInWords(g.header, row) +
                                        QStringLiteral(" (") + got.why + QLatin1Char(')');
            }
            const auto link = [&](const QString& number) {
                return g.students ? shownRecord(row) + QStringLiteral(" from family ") + number
                                  : number + QStringLiteral(" from family ") + shownRecord(row);
            };
            for (const QString& gone : got.unlinked)
                p.linksLeftOut << link(gone);
            for (const QString& other : got.unlinkedOther)
                p.linksNotTheirs << link(other);
        }
    }
    return true;
}

// A row whose key names one stored record and whose identity another, while its number or names
// are the key's record's, is a row whose identity cell a sort left behind: refused, naming both.
// (A row of a copy's record brought here once before under a key of its own is its identity's
// record, by its number and names.) So is a row whose identity names one stored record while both
// its names are another's: a sort of the data cells that left the key and identity cells behind.
// A record renamed since is itself, even where a record added since took its old names: only a
// record the file lists too can have lent a row its names.
bool cellsBesideTheirRows(const Planning& g)
{
    if (!g.identities || !g.records)
        return true;
    QHash<qint64, qsizetype> byKey;
    QHash<QString, qsizetype> byIdentity;
    QHash<QStringList, qsizetype> byNames;
    for (qsizetype s = 0; s < g.stored.size(); ++s) {
        byKey.insert(g.stored.at(s).key, s);
        if (!g.stored.at(s).identity.isEmpty())
            byIdentity.insert(g.stored.at(s).identity, s);
        byNames.insert(g.stored.at(s).names, s);
    }
    // Only a file that holds both names says whose names a row has.
    const bool bothNames = columnIndex(g.header, QStringLiteral("Last")) >= 0 && columnIndex(g.header, QStringLiteral("First")) >= 0;
    const auto agrees = [](const Row& f, const Row& s) { return f.number == s.number || f.names == s.names; };
    const auto shown = [&](const Row& r) { return (g.families ? QStringLiteral("family ") : QString()) + shownRecord(r); };
    QSet<QString> listed;
    for (const Row& row : g.file.rows)
        if (!row.identity.isEmpty())
            listed.insert(row.identity);
    for (const Row& row : g.file.rows) {
        const auto k = g.keysCount() && row.key > 0 ? byKey.constFind(row.key) : byKey.cend();
        const auto i = row.identity.isEmpty() ? byIdentity.cend() : byIdentity.constFind(row.identity);
        if (i == byIdentity.cend())
            continue;
        const Row& ofIdentity = g.stored.at(*i);
        if (k != byKey.cend() && *k != *i && agrees(row, g.stored.at(*k)) && !agrees(row, ofIdentity))
            return g.refused(g.onLine(row) + QStringLiteral("the row's key names ") + shownRecord(g.stored.at(*k)) +
                             QStringLiteral(" and its ") + QLatin1String(Schema::IdentityColumn) + QStringLiteral(" names ") +
                             shownRecord(ofIdentity) + QStringLiteral(": a sort may have left a column behind."));
        const auto n = bothNames && !shownNames(row.names).isEmpty() && row.names != ofIdentity.names
                           ? byNames.constFind(row.names)
                           : byNames.cend();
        if (n != byNames.cend() && *n != *i && listed.contains(g.stored.at(*n).identity))
            return g.refused(g.onLine(row) + QStringLiteral("the row's Last and First name ") + shown(g.stored.at(*n)) +
                             QStringLiteral(" and its ") + QLatin1String(Schema::IdentityColumn) + QStringLiteral(" names ") +
                             shown(ofIdentity) + QStringLiteral(": a sort may have left a column behind."));
    }
    return true;
}

// Where a Meal file's cells of an entry stand in its header (-1: the file has no such column).
struct EntryColumns {
    explicit EntryColumns(const QStringList& header)
        : account(columnIndex(header, QStringLiteral("MealID"))),
          date(columnIndex(header, QStringLiteral("MealDate"))),
          number(columnIndex(header, QStringLiteral("TransNumber"))),
          amount(columnIndex(header, QStringLiteral("MealAmt"))),
          trans(columnIndex(header, QStringLiteral("MealTrans"))),
          type(columnIndex(header, QStringLiteral("MealType")))
    {
    }
    qsizetype account, date, number, amount, trans, type;
};

// A row of the file and a stored row under one key are one record when that is plain: written
// here, unless the number and both names differ (a copy of this data file gives its next key to a
// record of its own), or an entry's moment, kind and amount differ; of an older file that does not
// say which data file wrote it, an account or family whose number or names agree (renumbered, or
// renamed, since), an entry of the same moment, number and amount.
MatchRules matchRules(const Planning& g)
{
    const EntryColumns e(g.header);
    const bool own = g.p.keys == FileKeys::Own;
    const bool records = g.records;
    const auto sameRecord = [=](const Row& f, const Row& s) {
        if (records)
            return f.number == s.number || f.names == s.names ||
                   (own && (f.names.value(0) == s.names.value(0) || f.names.value(1) == s.names.value(1)));
        const std::initializer_list<qsizetype> moment{e.date, e.trans, e.type, e.amount};
        const std::initializer_list<qsizetype> older{e.date, e.number, e.amount};
        for (const qsizetype k : own ? moment : older)
            if (k >= 0 && f.values.value(k) != s.values.value(k))
                return false;
        return true;
    };
    return MatchRules{g.p.keys, g.identities, false, g.keysCount() || g.identities, sameRecord};
}

// Which stored account or family each row is. Added to the table (without "Clear Table First"),
// a number or a record stored already cannot be added a second time; with it, the stored records
// the file does not hold go.
bool matchRecords(const Planning& g, const MatchRules& rules)
{
    Plan& p = g.p;
    p.matched = match(p.rows, g.stored, rules);
    if (g.clearFirst) {
        p.removed = p.matched.unmatched;
        QSet<QString> numbersKept;
        for (qsizetype f = 0; f < p.rows.size(); ++f)
            if (p.matched.storedOf.at(f) >= 0)
                numbersKept.insert(g.stored.at(p.matched.storedOf.at(f)).number);
        for (const qsizetype s : std::as_const(p.removed))
            if (const QString& number = g.stored.at(s).number; !number.isEmpty() && !(g.families && numbersKept.contains(number)))
                p.recordsGone << s;
        return true;
    }
    QSet<QString> numbers;
    for (const Row& s : g.stored)
        if (!s.number.isEmpty())
            numbers.insert(s.number);
    for (qsizetype f = 0; f < p.rows.size(); ++f) {
        const Row& row = p.rows.at(f);
        if (p.skip.at(f))
            continue;
        const QString line = QStringLiteral(" on line ") + QString::number(row.line + 1);
        if (!row.number.isEmpty() && numbers.contains(row.number))
            return g.refused(QStringLiteral("The file cannot be restored without \"Clear Table First\": the ") +
                             (g.students ? QStringLiteral("account ID ") : QStringLiteral("family number ")) + row.number +
                             line + QStringLiteral(" is stored already."));
        if ((g.keysCount() || g.identities) && p.matched.storedOf.at(f) >= 0)
            return g.refused(QStringLiteral("The file cannot be restored without \"Clear Table First\": the ") + g.what +
                             line + QStringLiteral(" is stored already, as ") +
                             shownRecord(g.stored.at(p.matched.storedOf.at(f))) + QLatin1Char('.'));
    }
    p.matched.storedOf.fill(-1, p.rows.size());
    return true;
}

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

// Which stored pending entry each row is: with "Clear Table First" the stored ones the file does
// not hold go; added to the table, an entry stored already (under its key, or its identity, or
// value for value) is not added again.
void matchEntries(const Planning& g, MatchRules rules)
{
    Plan& p = g.p;
    rules.enteredAgain = false;
    if (g.clearFirst) {
        rules.byValues = !g.keysCount() && !g.identities;
        p.matched = match(p.rows, g.stored, rules);
        p.removed = p.matched.unmatched;
    } else if (g.keysCount() || g.identities) {
        const Matched m = match(p.rows, g.stored, rules);
        QVector<qsizetype> already;
        for (qsizetype f = 0; f < p.rows.size(); ++f)
            if (m.storedOf.at(f) >= 0)
                already.push_back(f);
        already << pendingWithoutIdentity(p.rows, g.stored, m, g.header);
        p.matched.keyTaken = m.keyTaken;
        p.matched.keyOfAnother = m.keyOfAnother;
        g.leaveOut(already);
    } else {
        g.leaveOut(storedAlready(p.rows, g.stored));
    }
}

// Who each row is: a stored record, a stored entry, a row stored already, or a new one.
bool matchRows(const Planning& g)
{
    Plan& p = g.p;
    p.matched.storedOf.fill(-1, p.rows.size());
    p.matched.keyTaken.fill(false, p.rows.size());
    p.matched.keyOfAnother.fill(-1, p.rows.size());
    if (g.students)
        for (qsizetype f = 0; f < p.rows.size(); ++f)
            if (p.rows.at(f).number == QLatin1String("-1") && g.now.lockRowKept)
                p.skip[f] = true;  // a file's own lock row adds no second one
    const MatchRules rules = matchRules(g);
    if (g.records)
        return matchRecords(g, rules);
    if (g.meal)
        matchEntries(g, rules);
    else if (!g.clearFirst && (isTable(g.table, "Summaries") || isTable(g.table, "History")))
        g.leaveOut(storedAlready(p.rows, g.stored));
    return true;
}

// An entry that a report posted since the backup is in the history, under the number its record
// has now: back among the pending entries, the next report would charge or credit it a second time.
// So this leaves out the entries of the file (not stored now) that a posting wrote into the history: an
// entry with an identity when a history row holds it, or, posted before history rows held
// identities, when a row without one of its record, moment and kind (for a deposit, amount) is
// there; an entry without an identity (a file written before them, a cell emptied since) when such
// a row is there, or one of another entry's identity that no entry of the file holds. Each history
// row accounts for one entry; another entry's posting of the same day is never this one's.
void leaveOutPosted(const Planning& g)
{
    if (!g.meal)
        return;
    Plan& p = g.p;
    const QStringList& header = g.header;
    const Stored& now = g.now;
    const EntryColumns e(header);
    if (e.account < 0 || e.date < 0)
        return;
    QHash<QString, QHash<QString, qsizetype>> byDay = now.postedByDay;
    const auto keyOf = [&](const Row& row) -> std::optional<QString> {
        const auto as = postedAs(row.values.at(e.account), e.trans >= 0 ? row.values.at(e.trans) : QString(),
                                 e.type >= 0 ? row.values.at(e.type) : QString());
        if (!as)
            return std::nullopt;
        QString key = as->historyID + QChar(0) + as->code;
        if (as->code == QLatin1String("D")) {
            const Money::Amount m = Money::read(e.amount >= 0 ? row.values.at(e.amount) : QString());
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
            QHash<QString, qsizetype>& pool = byDay[row.values.at(e.date)];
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

// Accounts and families share one number space: no row takes a number the other kind holds. Nor
// does a real account or family take a bulk account's number or the lock row's, or the reverse.
bool numbersInTheirSpace(const Planning& g)
{
    if (!g.records)
        return true;
    const Plan& p = g.p;
    const qsizetype numberColumn = columnIndex(g.header, g.students ? QStringLiteral("ID") : QStringLiteral("FamilyID"));
    for (qsizetype f = 0; f < p.rows.size(); ++f) {
        const Row& row = p.rows.at(f);
        const qsizetype s = p.matched.storedOf.at(f);
        if (p.skip.at(f))
            continue;
        const QString given =
            row.number.isEmpty() && numberColumn >= 0 ? Money::trimBlanks(row.values.value(numberColumn)) : row.number;
        if (s >= 0 && g.stored.at(s).number != row.number &&
            (!AccountSupport::accountNumber(g.stored.at(s).number) || !AccountSupport::accountNumber(row.number)))
            return g.refused(g.onLine(row) + QStringLiteral("it holds the ") + g.what + QLatin1Char(' ') +
                             shownRecord(g.stored.at(s)) + QStringLiteral(" under ") +
                             (given.isEmpty() ? QStringLiteral("no number") : given) +
                             (g.students ? QStringLiteral(", and the numbers of the bulk accounts and of the lock row are "
                                                          "never given to another account.")
                                         : QStringLiteral(", and the numbers of the bulk accounts are never given to a "
                                                          "family.")));
        const Holder* other =
            g.students ? g.now.named.households.ofNumber(row.number) : g.now.named.accounts.ofNumber(row.number);
        if (row.number.isEmpty() || !other || (s >= 0 && g.stored.at(s).number == row.number))
            continue;
        const QString names = shownNames(other->names);
        return g.refused(QStringLiteral("The file cannot be restored: the ") +
                         (g.students ? QStringLiteral("account ID ") : QStringLiteral("family number ")) + row.number +
                         QStringLiteral(" on line ") + QString::number(row.line + 1) + QStringLiteral(" is held by the ") +
                         (g.students ? QStringLiteral("family ") : QStringLiteral("account ")) + other->number +
                         (names.isEmpty() ? QString() : QLatin1Char(' ') + names) +
                         QStringLiteral(", and accounts and families share one number space."));
    }
    return true;
}

// Under which key and with which identity each row added to the table is stored: its own key
// where no stored record has it and whatever a delete kept apart under it (applications) was this
// record's, by its identity or, in a file without identities, by its number; otherwise a key of
// its own. A record brought back so has its identity again.
void chooseKeys(const Planning& g)
{
    Plan& p = g.p;
    p.underKey.fill(0, p.rows.size());
    p.identityOf.fill(QString(), p.rows.size());
    QSet<qint64> storedKeys;
    for (const Row& s : g.stored)
        storedKeys.insert(s.key);
    for (qsizetype f = 0; f < p.rows.size(); ++f) {
        const Row& row = p.rows.at(f);
        if (p.skip.at(f) || p.matched.storedOf.at(f) >= 0)
            continue;
        if (g.identities && Schema::isIdentity(row.identity))
            p.identityOf[f] = row.identity;
        if (!g.keysCount() || row.key <= 0 || p.matched.keyTaken.at(f) || storedKeys.contains(row.key) ||
            row.key == g.now.lockRowKey || (g.students && row.number == QLatin1String("-1")))
            continue;
        const QVector<Stored::Apart> apart = g.now.keptApart.value(row.key);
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
}

// A record the restore knows by its number and names (entered again by hand after a delete) takes
// back what was set apart under the identity the backup gives it, as a record the restore adds
// does: under the backup's key where the file's keys count, and of that identity (or, without
// one, that number: then of the one record set apart under that key). A file that names neither
// the key nor the identity cannot say whose is what a delete set apart under the number of a
// record it holds with the same names: it stays apart, and the question says so.
void takeBackSetApart(const Planning& g)
{
    if (!g.records || g.now.keptApart.isEmpty())
        return;
    Plan& p = g.p;
    QHash<QString, qint64> keyOfIdentity;  // the key each set-apart identity was set apart under
    for (auto it = g.now.keptApart.cbegin(); it != g.now.keptApart.cend(); ++it)
        for (const Stored::Apart& a : it.value())
            if (!a.identity.isEmpty())
                keyOfIdentity.insert(a.identity, it.key());
    for (qsizetype f = 0; f < p.rows.size(); ++f) {
        const Row& row = p.rows.at(f);
        const qsizetype s = p.matched.storedOf.at(f);
        // (A record of the backup's identity is the one the delete set apart: nothing was.)
        if (p.skip.at(f) || s < 0 || (!row.identity.isEmpty() && g.stored.at(s).identity == row.identity))
            continue;
        qint64 apartKey = row.identity.isEmpty() ? 0 : keyOfIdentity.value(row.identity);
        if (apartKey == 0 && g.keysCount() && row.key > 0 && row.key != g.stored.at(s).key)
            apartKey = row.key;
        const auto apart = apartKey > 0 ? g.now.keptApart.constFind(apartKey) : g.now.keptApart.cend();
        const auto underNumber = [&](const Stored::Apart& a) { return a.number == row.number; };
        if (apart == g.now.keptApart.cend()) {
            if (row.identity.isEmpty() && !row.number.isEmpty() && row.names == g.stored.at(s).names)
                for (auto it = g.now.keptApart.cbegin(); it != g.now.keptApart.cend(); ++it)
                    if (it.key() != g.stored.at(s).key && std::any_of(it->cbegin(), it->cend(), underNumber)) {
                        p.difference.leftApart.add([&] { return shownRecord(g.stored.at(s)); });
                        break;
                    }
            continue;
        }
        const auto its = [&](const Stored::Apart& a) {
            return !a.identity.isEmpty() && !row.identity.isEmpty() ? a.identity == row.identity : a.number == row.number;
        };
        if (!std::all_of(apart->cbegin(), apart->cend(), its))
            continue;
        // Of a row without an identity, the identity the set-apart links name (one record's).
        QString identity = row.identity;
        if (identity.isEmpty()) {
            QSet<QString> named;
            for (const Stored::Apart& a : *apart)
                if (!a.identity.isEmpty())
                    named.insert(a.identity);
            if (named.size() > 1) {
                p.difference.leftApart.add([&] { return shownRecord(g.stored.at(s)); });
                continue;
            }
            if (!named.isEmpty())
                identity = *named.cbegin();
        }
        p.takesBack.push_back({f, g.stored.at(s).key, apartKey, identity});
        p.difference.takenBack.add([&] { return shownRecord(g.stored.at(s)); });
    }
}

// What the question says of how the rows were matched: the numbers a file matched by number holds
// under other names (an older keyed file's key may be another data file's, equal to the number
// there), the rows whose key is another record's here, and the entries deleted.
void sayMatching(const Planning& g)
{
    if (!g.clearFirst)
        return;
    Plan& p = g.p;
    if (g.records && p.keys != FileKeys::Own && !g.identities) {
        QVector<Row> asked;
        Matched shown;
        for (qsizetype f = 0; f < p.rows.size(); ++f)
            if (!p.skip.at(f)) {
                asked << p.rows.at(f);
                shown.storedOf << p.matched.storedOf.at(f);
            }
        p.renamed = renamedNumbers(asked, g.stored, shown);
    }
    if (!g.identities)
        for (qsizetype f = 0; f < p.rows.size(); ++f)
            if (const qsizetype s = p.matched.keyOfAnother.value(f, -1); s >= 0 && !p.skip.at(f))
                p.keysOfOthers << QStringLiteral("the backup holds ") +
                                      (g.records ? shownRecord(p.rows.at(f)) : shownEntry(g.header, p.rows.at(f))) +
                                      QStringLiteral(" under the key of ") +
                                      (g.records ? shownRecord(g.stored.at(s)) : shownEntry(g.header, g.stored.at(s))) +
                                      QStringLiteral(" here");
    // (A file without rows empties the table only when the user agreed to that before.)
    if (g.meal && !g.file.empty && !p.removed.isEmpty())
        p.entriesDeleted = entriesInWords(g.header, g.stored, p.removed);
}

// A record the backup holds under another number goes back to it with what belongs to it, through
// a number no record has.
void moveNumbers(const Planning& g)
{
    if (!g.records || !g.clearFirst)
        return;
    Plan& p = g.p;
    QSet<QString> used;
    for (const Row& r : g.stored)
        used.insert(r.number);
    for (const Row& r : std::as_const(p.rows))
        used.insert(r.number);
    qint64 spare = AccountSupport::MaxAccountNumber;
    for (qsizetype f = 0; f < p.rows.size(); ++f) {
        const qsizetype s = p.matched.storedOf.at(f);
        if (p.skip.at(f) || s < 0 || g.stored.at(s).number == p.rows.at(f).number)
            continue;
        p.renumbered << shownRecord(g.stored.at(s)) + QStringLiteral(" becomes ") + p.rows.at(f).number;
        const auto from = AccountSupport::accountNumber(g.stored.at(s).number);
        const auto to = AccountSupport::accountNumber(p.rows.at(f).number);
        if (!from || !to)
            continue;
        while (used.contains(QString::number(spare)))
            --spare;
        used.insert(QString::number(spare));
        p.numberMoves.push_back({g.stored.at(s).key, *from, spare, *to});
    }
}

// A number that a record taken away holds now and another record takes (brought back or added
// under it, or given it back) hands that one the history left under it.
void shareHistory(const Planning& g)
{
    if (!g.records || !g.clearFirst)
        return;
    Plan& p = g.p;
    QHash<QString, qsizetype> going;
    for (const qsizetype s : std::as_const(p.recordsGone))
        if (!g.stored.at(s).number.isEmpty())
            going.insert(g.stored.at(s).number, s);
    for (qsizetype f = 0; f < p.rows.size(); ++f) {
        const qsizetype s = p.matched.storedOf.at(f);
        const Row& row = p.rows.at(f);
        const auto gone = going.constFind(row.number);
        if (p.skip.at(f) || gone == going.cend() || (s >= 0 && g.stored.at(s).number == row.number))
            continue;
        p.numbersTaken.push_back({*gone, s >= 0 ? shownRecord(g.stored.at(s)) : shownRecord(row)});
    }
}

}  // namespace

Plan plan(const QString& table, const File& file, const Stored& now, bool clearFirst)
{
    Plan p;
    const Planning g{table, file, now, clearFirst, p};
    p.keys = keysOf(file, now);
    if (!lockRowUntaken(g) || !cellsBesideTheirRows(g) || !reachReferences(g) || !matchRows(g))
        return p;
    leaveOutPosted(g);
    if (!numbersInTheirSpace(g))
        return p;
    chooseKeys(g);
    takeBackSetApart(g);
    sayMatching(g);
    moveNumbers(g);
    shareHistory(g);
    describe(table, file, now, clearFirst, p);
    place(table, file, now, p);
    return p;
}

}  // namespace TableRestorePlan
