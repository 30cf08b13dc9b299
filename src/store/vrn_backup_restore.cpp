// The restore of one table from its table text backup: every row checked before anything
// changes, each account, family and pending entry put back under the lasting key it had, what the
// file does not hold taken away with what belongs to it, and nothing stored twice.
#include "store/vrn.h"

#include "app/app.h"
#include "app/money.h"
#include "platform/text_lines.h"
#include "store/account_support.h"
#include "store/application_entries.h"
#include "store/table_restore_apply.h"
#include "store/table_restore_checks.h"
#include "store/table_restore_file.h"
#include "store/table_restore_plan.h"

#include <QSet>

namespace {

using TableRestorePlan::columnIndex;
using TableRestorePlan::Row;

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

QString plural(qsizetype n, const QString& one, const QString& many)
{
    return QString::number(n) + QLatin1Char(' ') + (n == 1 ? one : many);
}

// "101 Cole, Cy" for an account, "57 Cole" for a family, as the restore names a record.
QString shownRecord(const Row& r)
{
    QString names = r.names.value(0);
    if (!r.names.value(1).isEmpty())
        names += (names.isEmpty() ? QString() : QStringLiteral(", ")) + r.names.value(1);
    return names.isEmpty() ? r.number : r.number + QLatin1Char(' ') + names;
}

// "# 101 Adams, Bo of 2026-12-15", as the restore names a pending entry.
QString shownEntry(const QStringList& header, const Row& row)
{
    const QString name = row.values.value(columnIndex(header, QStringLiteral("MealName")));
    const QString day = row.values.value(columnIndex(header, QStringLiteral("MealDate")));
    return QStringLiteral("# ") + row.values.value(columnIndex(header, QStringLiteral("MealID"))) +
           (name.isEmpty() ? QString() : QLatin1Char(' ') + name) + (day.isEmpty() ? QString() : QStringLiteral(" of ") + day);
}

// The first few records of a list, and how many more.
QString someRecords(const QStringList& records)
{
    constexpr qsizetype shown = 10;
    QString text = records.mid(0, shown).join(QStringLiteral("; "));
    if (records.size() > shown)
        text += QStringLiteral("; and ") + QString::number(records.size() - shown) + QStringLiteral(" more");
    return text;
}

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
    if (kind == QLatin1String("0") || kind == QString::number(VRN::MovedBalanceKind))
        return Posted{id, QStringLiteral("D")};
    return std::nullopt;
}

}  // namespace

VRN::TableRestore VRN::RestoreTablesFromText(const QString& table, const QString& file, bool clearFirst,
                                             TableTextView* view)
{
    App& a = app();
    m_restoreNote.clear();
    const auto wheel = [view](bool on) {
        if (view)
            view->setWheel(on);
    };
    const auto working = [view](const QString& text) {
        if (view)
            view->setWorkingOn(text);
    };
    if (view)
        view->showWorkingOn();
    wheel(true);
    working(QStringLiteral("Restoring Table: ") + table);
    if (!isOpen()) {
        wheel(false);
        return TableRestore::Failed;
    }
    const std::optional<QStringList> read = TextLines::read(file);
    if (!read) {
        wheel(false);
        return TableRestore::Failed;
    }
    const QStringList& lines = *read;
    const bool message = isTable(table, "Message");
    const bool students = isTable(table, "Students");
    const bool families = isTable(table, "Families");
    const bool meal = isTable(table, "Meal");
    const bool records = students || families;  // known by a number and names
    const auto refuse = [&](const QString& why) {
        a.ui().message(why + QStringLiteral(" Nothing was restored."));
        wheel(false);
        return TableRestore::Refused;
    };

    // The header must name columns of this table: a file of another table is refused before
    // anything is deleted.
    QHash<QString, QString> declared;  // column name (lower case) -> declared type
    QStringList tableColumns;
    auto columns = RBData->columnList(table);
    if (!columns || columns->rowCount() == 0) {
        CheckDatabaseError(QStringLiteral("Restoring records."));
        wheel(false);
        return TableRestore::Failed;
    }
    for (columns->moveFirst(); !columns->eof(); columns->moveNext()) {
        declared.insert(columns->text(0).toLower(), columns->text(1));
        tableColumns << columns->text(0);
    }
    const TableRestoreFile::Read checked = TableRestoreFile::read(table, lines, declared);
    if (!checked.file)
        return refuse(checked.refusal);
    const TableRestoreFile::File& backup = *checked.file;
    const QStringList& header = backup.header;
    const QVector<Row>& fileRows = backup.rows;
    const QString& messageText = backup.messageText;
    const qsizetype keyColumn = backup.keyColumn;
    const qsizetype entryColumn = meal ? columnIndex(header, QStringLiteral("MealID")) : -1;
    const auto nameRow = [&](Row& row) { TableRestorePlan::nameRow(table, header, row); };
    const bool empty = backup.empty;
    if (empty && clearFirst) {
        platform::Question q;
        q.icon = platform::Icon::Caution;
        q.message = QStringLiteral("The file holds no rows of the ") + table +
                    QStringLiteral(" table. Restoring it with \"Clear Table First\" leaves the table empty.");
        q.explanation = QStringLiteral("Do you want to empty the ") + table + QStringLiteral(" table?");
        q.buttons = {QStringLiteral("Empty the Table"), QStringLiteral("Cancel")};
        if (a.ui().ask(q) != QLatin1String("Empty the Table")) {
            a.ui().message(QStringLiteral("No changes were made"));
            wheel(false);
            return TableRestore::Refused;
        }
    }

    const bool keyed = TableRestoreChecks::keyedTable(table);
    const QString what = students ? QStringLiteral("account") : QStringLiteral("family");
    const QString whatMany = students ? QStringLiteral("accounts") : QStringLiteral("families");
    // The second question the user agreed to; asked again when the plan says otherwise by then.
    QString accepted;
    for (;;) {
        // A restore rewrites whole tables: no posting may run meanwhile (it would charge again the
        // entries it has just posted, or post into accounts being replaced).
        std::optional<AccountSupport::PostingLockHold> lock;
        lock.emplace(*this);
        if (!lock->taken()) {
            wheel(false);
            return TableRestore::Refused;
        }
        bool begun = false;
        auto undo = [&]() {
            if (begun)
                RBData->rollback();
            begun = false;
            wheel(false);
            return TableRestore::Failed;
        };
        // Refused after the change opened: undone, the lock given back, then said.
        auto refuseOpen = [&](const QString& why) {
            undo();
            lock.reset();
            return refuse(why);
        };
        const auto failed = [&]() {
            CheckDatabaseError(QStringLiteral("Restoring records."));
            return undo();
        };
        if (!RBData->begin()) {
            CheckDatabaseError(QStringLiteral("Restoring records."));
            wheel(false);
            return TableRestore::Failed;
        }
        begun = true;

        // The rows stored now, each under its lasting key, in the file's column order, read before
        // anything changes.
        QVector<Row> stored;
        bool lockRowKept = false;
        qint64 lockRowKey = 0;
        if (!message) {
            QStringList names;
            for (qsizetype k = 0; k < header.size(); ++k)
                names << (k == keyColumn ? QStringLiteral("rowid") : header.at(k));
            QString sql = QStringLiteral("SELECT ") + (keyed ? QStringLiteral("rowid") : QStringLiteral("0")) +
                          (names.isEmpty() ? QString() : QStringLiteral(", ") + names.join(QStringLiteral(", "))) +
                          QStringLiteral(" FROM ") + table;
            // The lock row of the accounts is the program's own: no restore matches, changes or
            // removes it.
            if (students)
                sql += QStringLiteral(" WHERE ID <> -1");
            if (keyed)
                sql += QStringLiteral(" ORDER BY rowid");
            QVector<QStringList> texts;
            if (!RBData->selectTexts(sql, {}, texts))
                return failed();
            for (const QStringList& t : std::as_const(texts)) {
                Row r;
                r.key = t.value(0).toLongLong();
                r.values = t.mid(1);
                nameRow(r);
                stored.push_back(r);
            }
            if (students) {
                auto held = RBData->select(QStringLiteral("SELECT rowid FROM Students WHERE ID = -1"));
                if (!held)
                    return failed();
                lockRowKept = held->rowCount() > 0;
                lockRowKey = lockRowKept ? db::RecordSet::asInteger(held->at(0, 0)) : 0;
            }
        }

        // Whose keys the file carries: a backup names the data file that wrote it, and its keys
        // count only there.
        TableRestorePlan::FileKeys fileKeys = TableRestorePlan::FileKeys::None;
        if (keyColumn >= 0) {
            const auto ours = TableRestoreFile::origin(*this, false);
            if (!ours)
                return failed();
            fileKeys = backup.origin.isEmpty()   ? TableRestorePlan::FileKeys::Unsaid
                       : backup.origin == *ours ? TableRestorePlan::FileKeys::Own
                                                : TableRestorePlan::FileKeys::None;
        }
        const bool keysCount = fileKeys != TableRestorePlan::FileKeys::None;
        // The lock row's key is the program's own: no row of a file takes it.
        if (students && keysCount && lockRowKey > 0)
            for (const Row& row : std::as_const(fileRows))
                if (row.key == lockRowKey && row.number != QLatin1String("-1"))
                    return refuseOpen(QStringLiteral("The file cannot be restored: on line ") +
                                      QString::number(row.line + 1) + QStringLiteral(", the record key ") +
                                      QString::number(row.key) +
                                      QStringLiteral(" is the key of the program's own lock row, which no restore "
                                                     "replaces."));

        // What each number inside a row names now: the number its record has now; an entry whose
        // record is gone (or, in a file without keys, whose name is another's) is left out, a link
        // or list place to a record gone is unlinked, each named.
        QVector<Row> rows = fileRows;
        QVector<bool> reachedOut(rows.size(), false);
        // A record brought back stands where it stood when what its row names is the same by key.
        QVector<bool> namesConfirmed(rows.size(), false);
        QStringList entriesLeftOut, linksLeftOut;
        TableRestorePlan::Named now;
        // The keys beside the numbers count where the file says it was written.
        const bool ownKeys = fileKeys == TableRestorePlan::FileKeys::Own;
        if (!message && !TableRestorePlan::references(table).isEmpty()) {
            const auto named = TableRestoreFile::namedNow(*this);
            if (!named)
                return failed();
            now = *named;
            const QVector<TableRestorePlan::Reference>& references = TableRestorePlan::references(table);
            const qsizetype nameColumn = columnIndex(header, meal ? QStringLiteral("MealName") : QString());
            for (qsizetype f = 0; f < rows.size(); ++f) {
                Row& row = rows[f];
                for (qsizetype r = 0; r < references.size(); ++r) {
                    const qsizetype c = columnIndex(header, references.at(r).column);
                    if (c < 0)
                        continue;
                    const std::optional<QString> keys = ownKeys && backup.referencesKeyed.value(r)
                                                            ? std::optional<QString>(row.referenceKeys.value(r))
                                                            : std::nullopt;
                    const QString was = row.values.at(c);
                    const TableRestorePlan::Reached got = TableRestorePlan::reach(
                        references.at(r).naming, was, keys, nameColumn >= 0 ? row.values.at(nameColumn) : QString(), now);
                    row.values[c] = got.value;
                    namesConfirmed[f] = got.confirmed;
                    if (got.leftOut) {
                        reachedOut[f] = true;
                        entriesLeftOut << shownEntry(header, row) + QStringLiteral(" (") + got.why + QLatin1Char(')');
                    }
                    for (const QString& gone : got.unlinked)
                        linksLeftOut << (students ? shownRecord(row) + QStringLiteral(" from family ") + gone
                                                  : gone + QStringLiteral(" from family ") + shownRecord(row));
                }
            }
        }

        // A row of the file and a stored row under one key are one record when that is plain: an
        // account or family whose number or names agree (renumbered, or renamed, since), an entry
        // of the same moment and amount. A key another data file gave names another record here.
        const qsizetype entryDate = columnIndex(header, QStringLiteral("MealDate"));
        const qsizetype entryNumber = columnIndex(header, QStringLiteral("TransNumber"));
        const qsizetype entryAmount = columnIndex(header, QStringLiteral("MealAmt"));
        const auto sameRecord = [&](const Row& f, const Row& s) {
            if (records)
                return f.number == s.number || f.names == s.names;
            for (const qsizetype k : {entryDate, entryNumber, entryAmount})
                if (k >= 0 && f.values.value(k) != s.values.value(k))
                    return false;
            return true;
        };
        QVector<bool> skip(rows.size(), false);  // file rows not added: stored already
        qsizetype storedAlready = 0;
        QVector<qsizetype> removed;             // stored rows the restore takes away
        TableRestorePlan::Matched matched;      // keyed tables: which stored row each file row is
        matched.storedOf.fill(-1, rows.size());
        matched.keyTaken.fill(false, rows.size());
        const auto leaveOut = [&](const QVector<qsizetype>& rowsStored) {
            for (const qsizetype f : rowsStored)
                if (!skip[f]) {
                    skip[f] = true;
                    ++storedAlready;
                }
        };
        if (students)
            for (qsizetype f = 0; f < rows.size(); ++f)
                if (rows.at(f).number == QLatin1String("-1") && lockRowKept)
                    skip[f] = true;  // a file's own lock row adds no second one
        for (qsizetype f = 0; f < rows.size(); ++f)
            if (reachedOut.at(f))
                skip[f] = true;

        if (records) {
            matched = TableRestorePlan::match(rows, stored, fileKeys, false, sameRecord);
            if (!clearFirst) {
                // Added to the table: a number or a record stored already cannot be added a second time.
                QHash<QString, qsizetype> numbers;
                for (qsizetype s = 0; s < stored.size(); ++s)
                    if (!stored.at(s).number.isEmpty())
                        numbers.insert(stored.at(s).number, s);
                for (qsizetype f = 0; f < rows.size(); ++f) {
                    const Row& row = rows.at(f);
                    if (skip.at(f))
                        continue;
                    const QString line = QStringLiteral(" on line ") + QString::number(row.line + 1);
                    if (!row.number.isEmpty() && numbers.contains(row.number))
                        return refuseOpen(QStringLiteral("The file cannot be restored without \"Clear Table First\": the ") +
                                          (students ? QStringLiteral("account ID ") : QStringLiteral("family number ")) +
                                          row.number + line + QStringLiteral(" is stored already."));
                    if (keysCount && matched.storedOf.at(f) >= 0)
                        return refuseOpen(QStringLiteral("The file cannot be restored without \"Clear Table First\": the ") +
                                          what + line + QStringLiteral(" is stored already, as ") +
                                          shownRecord(stored.at(matched.storedOf.at(f))) + QLatin1Char('.'));
                }
                matched.storedOf.fill(-1, rows.size());
            } else {
                removed = matched.unmatched;
            }
        } else if (meal) {
            if (clearFirst) {
                matched = TableRestorePlan::match(rows, stored, fileKeys, !keysCount, sameRecord);
                removed = matched.unmatched;
            } else if (keysCount) {
                // An entry stored already under its key is not added again.
                matched = TableRestorePlan::match(rows, stored, fileKeys, false, sameRecord);
                QVector<qsizetype> already;
                for (qsizetype f = 0; f < rows.size(); ++f)
                    if (matched.storedOf.at(f) >= 0)
                        already.push_back(f);
                matched.storedOf.fill(-1, rows.size());
                leaveOut(already);
            } else {
                leaveOut(TableRestorePlan::storedAlready(rows, stored));
            }
        } else if (!clearFirst && (isTable(table, "Summaries") || isTable(table, "History"))) {
            leaveOut(TableRestorePlan::storedAlready(rows, stored));
        }

        // An entry that a report posted since the backup is in the history: back among the pending
        // entries, the next report would charge or credit it a second time.
        QStringList postedNames;
        if (meal) {
            const qsizetype trans = columnIndex(header, QStringLiteral("MealTrans"));
            const qsizetype type = columnIndex(header, QStringLiteral("MealType"));
            const qsizetype date = columnIndex(header, QStringLiteral("MealDate"));
            const qsizetype amount = columnIndex(header, QStringLiteral("MealAmt"));
            const qsizetype name = columnIndex(header, QStringLiteral("MealName"));
            QHash<QString, QHash<QString, qsizetype>> byDate;  // date -> history row text -> count
            for (qsizetype f = 0; f < rows.size(); ++f) {
                const Row& row = rows.at(f);
                // Pending now (the same entry stored), it is no posted entry.
                if (skip.at(f) || matched.storedOf.at(f) >= 0 || entryColumn < 0 || date < 0)
                    continue;
                const auto as = postedAs(row.values.at(entryColumn), trans >= 0 ? row.values.at(trans) : QString(),
                                         type >= 0 ? row.values.at(type) : QString());
                if (!as)
                    continue;
                const QString day = row.values.at(date);
                if (!byDate.contains(day)) {
                    QVector<QStringList> history;
                    if (!RBData->selectTexts(
                            QStringLiteral("SELECT HistoryID, Trans, Amount FROM History WHERE MealDate = ?"), {day}, history))
                        return failed();
                    QHash<QString, qsizetype> pool;
                    for (const QStringList& h : std::as_const(history)) {
                        const QString id = TableRestorePlan::accountNumberText(h.value(0));
                        ++pool[id + QChar(0) + h.value(1).trimmed().toUpper()];
                        // A deposit's row also names its amount.
                        if (const Money::Amount m = Money::read(h.value(2)); m.ok)
                            ++pool[id + QChar(0) + h.value(1).trimmed().toUpper() + QChar(0) + QString::number(m.cents)];
                    }
                    byDate.insert(day, pool);
                }
                QHash<QString, qsizetype>& pool = byDate[day];
                QString key = as->historyID + QChar(0) + as->code;
                if (as->code == QLatin1String("D")) {
                    const Money::Amount m = Money::read(amount >= 0 ? row.values.at(amount) : QString());
                    if (!m.ok)
                        continue;
                    key += QChar(0) + QString::number(m.cents);
                }
                auto it = pool.find(key);
                if (it == pool.end() || *it <= 0)
                    continue;
                --*it;
                skip[f] = true;
                postedNames << QStringLiteral("# ") + row.values.at(entryColumn) +
                                   (name >= 0 && !row.values.at(name).isEmpty() ? QLatin1Char(' ') + row.values.at(name)
                                                                                : QString()) +
                                   QStringLiteral(" of ") + day;
            }
        }

        // Accounts and families share one number space: no row takes a number the other kind holds.
        // Nor does a real account take a bulk account's number or the lock row's, or the reverse.
        if (records)
            for (qsizetype f = 0; f < rows.size(); ++f) {
                const Row& row = rows.at(f);
                const qsizetype s = matched.storedOf.at(f);
                if (students && !skip.at(f) && s >= 0 && stored.at(s).number != row.number &&
                    (!AccountSupport::accountNumber(stored.at(s).number) || !AccountSupport::accountNumber(row.number)))
                    return refuseOpen(QStringLiteral("The file cannot be restored: on line ") +
                                      QString::number(row.line + 1) + QStringLiteral(", it holds the account ") +
                                      shownRecord(stored.at(s)) + QStringLiteral(" under ") + row.number +
                                      QStringLiteral(", and the numbers of the bulk accounts and of the lock row are never "
                                                     "given to another account."));
                const TableRestorePlan::Holder* other =
                    students ? now.households.ofNumber(row.number) : now.accounts.ofNumber(row.number);
                if (skip.at(f) || row.number.isEmpty() || !other || (s >= 0 && stored.at(s).number == row.number))
                    continue;
                QString names = other->names.value(0);
                if (!other->names.value(1).isEmpty())
                    names += (names.isEmpty() ? QString() : QStringLiteral(", ")) + other->names.value(1);
                return refuseOpen(QStringLiteral("The file cannot be restored: the ") +
                                  (students ? QStringLiteral("account ID ") : QStringLiteral("family number ")) +
                                  row.number + QStringLiteral(" on line ") + QString::number(row.line + 1) +
                                  QStringLiteral(" is held by the ") +
                                  (students ? QStringLiteral("family ") : QStringLiteral("account ")) + other->number +
                                  (names.isEmpty() ? QString() : QLatin1Char(' ') + names) +
                                  QStringLiteral(", and accounts and families share one number space."));
            }

        // A record the restore takes away must take nothing of its own unasked: its pending
        // entries (money received, meals served) must reach a report first; the rest goes with it
        // as with a delete, once the user agrees.
        QStringList removedNames;
        QStringList removedWith;  // what went or was set apart with them, in words
        bool removedHave[4] = {false, false, false, false};  // a photo, a list place, an application, a member
        if (records && !removed.isEmpty()) {
            QStringList pending;
            for (const qsizetype s : std::as_const(removed)) {
                const Row& r = stored.at(s);
                removedNames << shownRecord(r);
                const auto number = AccountSupport::accountNumber(r.number);
                if (!number)
                    continue;
                // What waits to be settled under its number, and what goes with it, as the store lists it.
                bool waiting = false;
                for (const Belonging& b : Belongings()) {
                    if (b.holder != (students ? Holder::Account : Holder::Household))
                        continue;
                    const int kind = b.onGo == Belonging::OnGo::Take      ? 0
                                     : b.onGo == Belonging::OnGo::Unlist   ? 1
                                     : b.onGo == Belonging::OnGo::SetApart ? 2
                                     : b.onGo == Belonging::OnGo::Unlink   ? 3
                                                                            : -1;
                    if (b.onGo != Belonging::OnGo::Pending && (kind < 0 || removedHave[kind]))
                        continue;
                    const std::optional<qint64> n = CountBelonging(b, *number);
                    if (!n)
                        return failed();
                    if (b.onGo == Belonging::OnGo::Pending)
                        waiting = waiting || *n > 0;
                    else
                        removedHave[kind] = removedHave[kind] || *n > 0;
                }
                if (waiting)
                    pending << shownRecord(r);
            }
            if (!pending.isEmpty())
                return refuseOpen(
                    QStringLiteral("The file cannot be restored with \"Clear Table First\": the backup does not hold the ") +
                    (pending.size() == 1 ? what : whatMany) + QLatin1Char(' ') + someRecords(pending) +
                    QStringLiteral(", added since, with pending entries that a restore would leave to the next holder of ") +
                    (pending.size() == 1 ? QStringLiteral("its number") : QStringLiteral("their numbers")) +
                    QStringLiteral(". Post or delete those entries first."));
        }
        // A file whose keys do not count here is matched by number: each number it holds under
        // other names than are stored now is named before anything changes.
        QStringList renamed;
        if (records && !keysCount) {
            QVector<Row> asked;
            TableRestorePlan::Matched shown;
            for (qsizetype f = 0; f < rows.size(); ++f)
                if (!skip.at(f)) {
                    asked << rows.at(f);
                    shown.storedOf << (clearFirst ? matched.storedOf.at(f) : -1);
                }
            renamed = TableRestorePlan::renamedNumbers(asked, stored, shown);
        }

        // What else it changes, said before it changes it: the entries it deletes, the balances
        // that go back, the changes of number it undoes, the history a record brought back takes.
        QString entriesDeleted;
        // (A file without rows empties the table only when the user agreed to that before.)
        if (meal && clearFirst && !empty && !removed.isEmpty())
            entriesDeleted = TableRestorePlan::entriesInWords(header, stored, removed);
        TableRestorePlan::BalancesBack balances;
        QStringList renumbered, historyJoined;
        if (records) {
            if (clearFirst)
                balances = TableRestorePlan::balancesBack(header, students ? QStringLiteral("Balance") : QStringLiteral("Family_Amt"),
                                                          rows, stored, matched.storedOf, skip);
            for (qsizetype f = 0; f < rows.size(); ++f) {
                const Row& row = rows.at(f);
                const qsizetype s = matched.storedOf.at(f);
                if (skip.at(f))
                    continue;
                if (s >= 0 && stored.at(s).number != row.number) {
                    renumbered << shownRecord(stored.at(s)) + QStringLiteral(" becomes ") + row.number + QStringLiteral(" again");
                    continue;
                }
                const auto number = AccountSupport::accountNumber(row.number);
                if (s >= 0 || !number)
                    continue;
                qint64 kept = 0;
                for (const Belonging& b : Belongings()) {
                    if (b.holder != (students ? Holder::Account : Holder::Household) || b.onGo != Belonging::OnGo::Keep)
                        continue;
                    const std::optional<qint64> n = CountBelonging(b, *number);
                    if (!n)
                        return failed();
                    kept += *n;
                }
                if (kept > 0)
                    historyJoined << shownRecord(row) + QStringLiteral(" (") +
                                         plural(kept, QStringLiteral("history row"), QStringLiteral("history rows")) +
                                         QLatin1Char(')');
            }
        }

        // The second question: what the restore removes and what it writes over, in the plan's words,
        // asked again when the plan says otherwise by then.
        QStringList said;
        if (!removedNames.isEmpty()) {
            const bool one = removedNames.size() == 1;
            QString sentence = QStringLiteral("Restoring this file with \"Clear Table First\" removes ") +
                               plural(removedNames.size(), what, whatMany) +
                               QStringLiteral(" that the backup does not hold: ") + someRecords(removedNames);
            if (students) {
                QStringList with;
                if (removedHave[0])
                    with << (one ? QStringLiteral("its photo") : QStringLiteral("their photos"));
                if (removedHave[1])
                    with << (one ? QStringLiteral("its places in family lists") : QStringLiteral("their places in family lists"));
                if (!with.isEmpty())
                    sentence += QStringLiteral(", with ") + with.join(QStringLiteral(" and "));
                sentence += removedHave[2] ? (one ? QStringLiteral("; its applications are kept apart, as a delete keeps them.")
                                                  : QStringLiteral("; their applications are kept apart, as a delete keeps "
                                                                   "them."))
                                           : QStringLiteral(".");
            } else {
                sentence += removedHave[3] ? (one ? QStringLiteral("; the accounts of its members are unlinked from it.")
                                                  : QStringLiteral("; the accounts of their members are unlinked from "
                                                                   "them."))
                                           : QStringLiteral(".");
            }
            said << sentence;
        }
        if (!renamed.isEmpty()) {
            QStringList sentences;
            for (const QString& r : std::as_const(renamed))
                sentences << r.left(1).toUpper() + r.mid(1) + QLatin1Char('.');
            constexpr qsizetype shownMost = 10;
            said << QStringLiteral("The file does not say that this data file wrote it: its rows are matched by number, "
                                   "and it holds numbers under other names than are stored now. ") +
                        sentences.mid(0, shownMost).join(QLatin1Char(' ')) +
                        (sentences.size() > shownMost
                             ? QStringLiteral(" And ") + QString::number(sentences.size() - shownMost) + QStringLiteral(" more.")
                             : QString()) +
                        QStringLiteral(" Restoring it writes the backup's rows under those numbers.");
        }
        if (!entriesDeleted.isEmpty())
            said << QStringLiteral("Restoring this file with \"Clear Table First\" deletes ") +
                        plural(removed.size(), QStringLiteral("pending entry"), QStringLiteral("pending entries")) +
                        QStringLiteral(" that the backup does not hold, which no report will post then: ") +
                        entriesDeleted + QLatin1Char('.');
        if (balances.count > 0) {
            const bool one = balances.count == 1;
            said << (one ? QStringLiteral("The balance of 1 ") + what + QStringLiteral(" goes back to the backup's figure, ")
                         : QStringLiteral("The balances of ") + plural(balances.count, what, whatMany) +
                               QStringLiteral(" go back to the backup's figures, ")) +
                        Money::plain(std::abs(balances.cents)) +
                        (balances.cents >= 0 ? QStringLiteral(" more") : QStringLiteral(" less")) +
                        (one ? QStringLiteral("; what was posted to it since stays in its history.")
                             : QStringLiteral(" in all; what was posted to them since stays in their history."));
        }
        if (!renumbered.isEmpty())
            said << QStringLiteral("It undoes ") +
                        plural(renumbered.size(), QStringLiteral("change of number"), QStringLiteral("changes of number")) +
                        QStringLiteral(" made since the backup: ") + someRecords(renumbered) + QLatin1Char('.');
        if (!historyJoined.isEmpty())
            said << (historyJoined.size() == 1 ? QStringLiteral("Put back under its number, ")
                                               : QStringLiteral("Put back under their numbers, ")) +
                        someRecords(historyJoined) +
                        (historyJoined.size() == 1 ? QStringLiteral(" takes as its own the history stored under it.")
                                                   : QStringLiteral(" take as their own the history stored under them."));
        const QString question = said.join(QStringLiteral("\r\r"));
        if (!said.isEmpty() && question != accepted) {
            // Nothing is held while the question is open; the plan is made again after it.
            undo();
            lock.reset();
            platform::Question q;
            q.icon = platform::Icon::Caution;
            q.message = question;
            q.explanation = !removedNames.isEmpty()
                                ? QStringLiteral("Do you want to remove ") +
                                      (removedNames.size() == 1 ? QStringLiteral("it") : QStringLiteral("them")) +
                                      QStringLiteral(" and restore the file?")
                                : !entriesDeleted.isEmpty()
                                ? QStringLiteral("Do you want to delete ") +
                                      (removed.size() == 1 ? QStringLiteral("it") : QStringLiteral("them")) +
                                      QStringLiteral(" and restore the file?")
                                : QStringLiteral("Do you want to restore the file?");
            q.buttons = {QStringLiteral("Remove and Restore"), QStringLiteral("Cancel")};
            if (a.ui().ask(q) != QLatin1String("Remove and Restore")) {
                a.ui().message(QStringLiteral("No changes were made"));
                return TableRestore::Refused;
            }
            accepted = question;
            wheel(true);
            continue;
        }

        QStringList placesNotBack;  // a record brought back that could not stand where it stood
        bool changed = false;  // whether a record stored before was changed or taken away
        qsizetype added = 0;
        QVector<qint64> changedKeys;  // the records changed, put back or taken away, by key
        if (clearFirst) {
            working(QStringLiteral("Clearing Table: ") + table);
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
                        const std::optional<QStringList> went = RestoreTakesAway(students, r.number, r.key, &refusal);
                        // A till that stored an entry for it since the question stops the restore.
                        if (!went && !refusal.isEmpty())
                            return refuseOpen(QStringLiteral("The file cannot be restored with \"Clear Table First\": ") +
                                              refusal);
                        if (!went)
                            return failed();
                        removedWith << *went;
                    }
                    if (!RBData->execute(QStringLiteral("DELETE FROM ") + table + QStringLiteral(" WHERE rowid = ?"), {r.key}))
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
                        if (!NumberMoves(students ? Holder::Account : Holder::Household, *from, spare, stored.at(s).key,
                                         QStringLiteral("RestoreTablesFromText")))
                            return failed();
                        moving.push_back({f, spare});
                        changedKeys << stored.at(s).key;
                    }
                    for (const auto& [f, through] : std::as_const(moving))
                        if (!NumberMoves(students ? Holder::Account : Holder::Household, through,
                                         rows.at(f).number.toLongLong(), stored.at(matched.storedOf.at(f)).key,
                                         QStringLiteral("RestoreTablesFromText")))
                            return failed();
                    changed = changed || !moving.isEmpty();
                }
            } else {
                RBData->execute(QStringLiteral("DELETE FROM ") + table);
                if (CheckDatabaseError(QStringLiteral("Truncating records.")))
                    return undo();
                changed = true;
            }
        }
        working(QStringLiteral("Restoring Records in Table: ") + table);

        if (message) {
            RBData->insert(QStringLiteral("Message"), {{QStringLiteral("Notes"), messageText}});
            CheckError(QStringLiteral("RestoreTablesFromText"), 3);
            if (CheckDatabaseError(QStringLiteral("Restoring records.")))
                return undo();
            changed = true;
        } else {
            qint64 good = 0;
            // Equal as the table holds them: a number the same however it is written ("4.5", "4.50").
            const auto sameValues = [&](const QStringList& x, const QStringList& y) {
                for (qsizetype k = 0; k < header.size(); ++k) {
                    if (k == keyColumn || x.value(k) == y.value(k))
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
            QSet<qint64> namedNumbers, keysApart;
            if (records) {
                QVector<qint64> numbers;
                for (qsizetype f = 0; f < rows.size(); ++f)
                    if (const auto n = AccountSupport::accountNumber(rows.at(f).number);
                        n && !skip.at(f) && matched.storedOf.at(f) < 0)
                        numbers << *n;
                const Holder holder = students ? Holder::Account : Holder::Household;
                const auto named = NumbersWithBelongings(holder, numbers);
                const auto apart = KeysSetApart(holder);
                if (!named || !apart)
                    return failed();
                namedNumbers = *named;
                keysApart = *apart;
            }
            for (qsizetype f = 0; f < rows.size(); ++f) {
                const Row& row = rows.at(f);
                if (skip.at(f))
                    continue;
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
                        sets << column + QStringLiteral(" = ?");
                        const qsizetype k = columnIndex(header, column);
                        params << (k >= 0 ? valueOf(row, k) : QVariant());
                    }
                    params << was.key;
                    changedKeys << was.key;
                    // The row was read in this change, but no other station is kept from it: one
                    // that took it away meanwhile stops the restore rather than lose the record.
                    if (RBData->execute(QStringLiteral("UPDATE ") + table + QStringLiteral(" SET ") +
                                            sets.join(QStringLiteral(", ")) + QStringLiteral(" WHERE rowid = ?"),
                                        params) &&
                        RBData->changes() != 1)
                        return refuseOpen(QStringLiteral("The file cannot be restored: ") +
                                          (records ? QStringLiteral("the ") + what + QLatin1Char(' ') + shownRecord(was)
                                                   : QStringLiteral("a pending entry of line ") +
                                                         QString::number(row.line + 1)) +
                                          QStringLiteral(" was taken away at another station while the restore ran. "
                                                         "Please restore the file again."));
                    changed = true;
                } else {
                    db::Record record;
                    const bool underKey = keysCount && row.key > 0 && !matched.keyTaken.at(f) &&
                                          !(students && row.number == QLatin1String("-1"));
                    if (underKey) {
                        record.push_back({QStringLiteral("rowid"), row.key});
                        changedKeys << row.key;
                    }
                    for (qsizetype k = 0; k < header.size(); ++k)
                        if (k != keyColumn)
                            record.push_back({header.at(k), valueOf(row, k)});
                    RBData->insert(table, record);
                    ++added;
                }
                CheckError(QStringLiteral("RestoreTablesFromText"), 2);
                if (CheckDatabaseError(QStringLiteral("Restoring records."))) {
                    undo();
                    a.ui().message(QStringLiteral("This error happened after ") + QString::number(good) +
                                   QStringLiteral(" good records. The bad record was:") + QStringLiteral("\r\r") +
                                   TableRestoreChecks::shownLine(lines.at(row.line)));
                    return TableRestore::Failed;
                }
                // A record brought back under its key has back what its delete kept apart; a new
                // one takes nothing a record gone left under its number.
                if (s < 0 && records) {
                    const auto number = AccountSupport::accountNumber(row.number);
                    const qint64 key =
                        keysCount && row.key > 0 && !matched.keyTaken.at(f) ? row.key : RBData->lastInsertId();
                    if (number && (namedNumbers.contains(*number) || keysApart.contains(key)) &&
                        !RestoreBringsBack(students, row.number, key))
                        return failed();
                    // And its places: a child in her household's list, a household's members linked.
                    const qsizetype naming = columnIndex(header, students ? QStringLiteral("FamilyID") : QStringLiteral("Students"));
                    const auto household = AccountSupport::familyNumber(
                        students && naming >= 0 ? Money::trimBlanks(row.values.at(naming)) : row.number);
                    if (number && household && naming >= 0 && namesConfirmed.at(f)) {
                        if (students) {
                            const std::optional<QString> notBack = TableRestoreApply::childBackInList(*this, *number, *household);
                            if (!notBack)
                                return failed();
                            if (!notBack->isEmpty())
                                placesNotBack << shownRecord(row) + QStringLiteral(" (family ") +
                                                     QString::number(*household) + QStringLiteral(", ") + *notBack +
                                                     QLatin1Char(')');
                        } else {
                            const std::optional<QStringList> notLinked =
                                TableRestoreApply::membersLinkedAgain(*this, key, *household, row.values.at(naming));
                            if (!notLinked)
                                return failed();
                            for (const QString& member : *notLinked)
                                placesNotBack << member + QStringLiteral(" (family ") + shownRecord(row) + QLatin1Char(')');
                        }
                    }
                }
                ++good;
            }
            // A key put back is never given to another record afterwards.
            if (keyed && !RBData->keepKeysPastStored(table))
                return failed();
        }
        // Counted in the same change when it changed what was stored: a window open across the
        // restore tells its record was restored since, not changed elsewhere. Rows only added are
        // no change to a record a window holds.
        if (changed || !changedKeys.isEmpty() || (!keyed && added > 0)) {
            if (!CountTableRestore(table, keyed ? std::optional<QVector<qint64>>(changedKeys) : std::nullopt))
                return failed();
        }
        if (!RBData->commit())
            return failed();
        begun = false;
        lock.reset();
        wheel(false);

        QStringList note;
        if (storedAlready > 0)
            note << plural(storedAlready, QStringLiteral("row of the file was"), QStringLiteral("rows of the file were")) +
                        QStringLiteral(" stored already and ") +
                        (storedAlready == 1 ? QStringLiteral("was") : QStringLiteral("were")) +
                        QStringLiteral(" not added again.");
        if (!postedNames.isEmpty())
            note << plural(postedNames.size(), QStringLiteral("entry was"), QStringLiteral("entries were")) +
                        QStringLiteral(" posted since the backup and ") +
                        (postedNames.size() == 1 ? QStringLiteral("was") : QStringLiteral("were")) +
                        QStringLiteral(" not put back among the pending entries: ") + someRecords(postedNames) +
                        QLatin1Char('.');
        if (!entriesLeftOut.isEmpty())
            note << plural(entriesLeftOut.size(), QStringLiteral("entry was"), QStringLiteral("entries were")) +
                        QStringLiteral(" left out, as ") +
                        (entriesLeftOut.size() == 1 ? QStringLiteral("the account or family it names is")
                                                    : QStringLiteral("the accounts or families they name are")) +
                        QStringLiteral(" not the one the backup named: ") + someRecords(entriesLeftOut) + QLatin1Char('.');
        if (!linksLeftOut.isEmpty())
            note << (students ? QStringLiteral("Unlinked, as the family the backup names is no longer stored: ")
                              : QStringLiteral("Taken out of the member lists, as the account the backup names is no "
                                               "longer stored: ")) +
                        someRecords(linksLeftOut) + QLatin1Char('.');
        if (!placesNotBack.isEmpty())
            note << (students ? QStringLiteral("Brought back, but not put back in the member list of the family each "
                                               "names, as another family lists them now: ")
                              : QStringLiteral("Brought back, but not linked again to the family that lists them, as "
                                               "they name another family now: ")) +
                        someRecords(placesNotBack) + QLatin1Char('.');
        if (!removedNames.isEmpty())
            note << QStringLiteral("Removed, as the backup does not hold ") +
                        (removedNames.size() == 1 ? QStringLiteral("it: ") : QStringLiteral("them: ")) +
                        someRecords(removedNames) +
                        (removedWith.isEmpty() ? QString() : QStringLiteral("; with ") + (removedNames.size() == 1 ? QStringLiteral("it: ") : QStringLiteral("them: ")) +
                                                                 removedWith.join(QStringLiteral(", "))) +
                        QLatin1Char('.');
        m_restoreNote = note.join(QLatin1Char('\r'));
        break;
    }
    // Settings restored under the running program are taken up at once, so that nothing holding
    // the old values writes them back.
    if (isTable(table, "Prefs")) {
        // All of them, the prices included, as the start-up loads them; what cannot be used (a
        // secret protected under another installation's key) is named.
        PerfsMassLoad();
        PrefsReadRates();
        PrefsReadTeachers();
        PrefsRead();
        ReportUnusableSettings();
    } else if (message) {
        MessageRead();
    }
    return TableRestore::Restored;
}

// What belongs to an account or a family that a restore takes away goes as with its delete; its
// pending entries were asked about before (none may be left).
std::optional<QStringList> VRN::RestoreTakesAway(bool account, const QString& number, qint64 key, QString* refusal)
{
    const auto n = AccountSupport::accountNumber(number);
    if (!n)
        return QStringList();
    const RecordGone gone = RecordGoes(account ? Holder::Account : Holder::Household, *n, key, PendingOnGo::Refuse, {},
                                       QStringLiteral("RestoreTablesFromText"));
    if (gone.result == RecordGone::Refused && refusal)
        *refusal = gone.refusal;
    if (gone.result != RecordGone::Done)
        return std::nullopt;
    return gone.removed;
}

// What a delete kept apart of a record that a restore brings back under its key comes back to it;
// a record new to the table takes nothing another left under its number.
bool VRN::RestoreBringsBack(bool account, const QString& number, qint64 key)
{
    const auto n = AccountSupport::accountNumber(number);
    return !n || NumberGiven(account ? Holder::Account : Holder::Household, *n, key, QStringLiteral("RestoreTablesFromText"));
}
