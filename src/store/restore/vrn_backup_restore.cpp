// The restore of one table from its table text backup, in steps: the file read and checked;
// what is stored now read; the plan made (who each row is, what each number in it names now, what
// goes, what comes back, what is left out and why); what belongs to it counted; the question asked
// in the plan's words; then the change, through the store's event functions. Each account, family
// and pending entry goes back under the lasting key it had, what the file does not hold is taken
// away with what belongs to it, and nothing is stored twice.
#include "store/vrn.h"

#include "app/app.h"
#include "app/money.h"
#include "platform/text_lines.h"
#include "store/account_support.h"
#include "store/application_entries.h"
#include "store/restore/table_restore_apply.h"
#include "store/restore/table_restore_checks.h"
#include "store/restore/table_restore_file.h"
#include "store/restore/table_restore_plan.h"

#include <QSet>

namespace {

using TableRestorePlan::columnIndex;
using TableRestorePlan::Row;
using TableRestorePlan::shownRecord;

bool isTable(const QString& table, const char* name)
{
    return table.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

QString plural(qsizetype n, const QString& one, const QString& many)
{
    return QString::number(n) + QLatin1Char(' ') + (n == 1 ? one : many);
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

// The plan counts a balance moved by a posting among the deposits it writes.
static_assert(VRN::MovedBalanceKind == 9);

// What is stored now, for the plan: the table's rows under their keys in the file's column order
// (never the lock row, which no restore matches, changes or removes), the accounts and households
// the rows name, this data file's name, and the history of the days of the file's entries.
std::optional<TableRestorePlan::Stored> storedNow(VRN& vrn, const QString& table, const TableRestoreFile::File& backup)
{
    TableRestorePlan::Stored now;
    db::Connection& c = *vrn.RBData;
    const bool students = isTable(table, "Students");
    const bool keyed = TableRestoreChecks::keyedTable(table);
    if (isTable(table, "Message"))
        return now;
    QStringList names;
    for (qsizetype k = 0; k < backup.header.size(); ++k)
        names << (k == backup.keyColumn ? QStringLiteral("rowid") : backup.header.at(k));
    QString sql = QStringLiteral("SELECT ") + (keyed ? QStringLiteral("rowid") : QStringLiteral("0")) +
                  (names.isEmpty() ? QString() : QStringLiteral(", ") + names.join(QStringLiteral(", "))) +
                  QStringLiteral(" FROM ") + table;
    if (students)
        sql += QStringLiteral(" WHERE ID <> -1");
    if (keyed)
        sql += QStringLiteral(" ORDER BY rowid");
    QVector<QStringList> texts;
    if (!c.selectTexts(sql, {}, texts))
        return std::nullopt;
    for (const QStringList& t : std::as_const(texts)) {
        Row r;
        r.key = t.value(0).toLongLong();
        r.values = t.mid(1);
        TableRestorePlan::nameRow(table, backup.header, r);
        now.rows.push_back(r);
    }
    if (students) {
        auto held = c.select(QStringLiteral("SELECT rowid, Guid FROM Students WHERE ID = -1"));
        if (!held)
            return std::nullopt;
        now.lockRowKept = held->rowCount() > 0;
        now.lockRowKey = now.lockRowKept ? db::RecordSet::asInteger(held->at(0, 0)) : 0;
        now.lockRowIdentity = now.lockRowKept ? held->text(1) : QString();
        // Whose applications a delete kept apart under each key: only that record takes the key again.
        const auto apart = vrn.KeysSetApart(VRN::Holder::Account);
        if (!apart)
            return std::nullopt;
        for (auto it = apart->cbegin(); it != apart->cend(); ++it)
            for (const VRN::KeptApart& k : it.value())
                now.keptApart[it.key()] << TableRestorePlan::Stored::Apart{k.number, k.identity};
    }
    if (!TableRestorePlan::references(table).isEmpty()) {
        const auto named = TableRestoreFile::namedNow(vrn);
        if (!named)
            return std::nullopt;
        now.named = *named;
    }
    if (backup.keyColumn >= 0) {
        const auto origin = TableRestoreFile::origin(vrn, false);
        if (!origin)
            return std::nullopt;
        now.origin = *origin;
    }
    if (isTable(table, "Meal"))
        for (const QString& day : TableRestorePlan::entryDays(backup)) {
            QVector<QStringList> history;
            if (!c.selectTexts(QStringLiteral("SELECT HistoryID, Trans, Amount FROM History WHERE MealDate = ?"), {day},
                               history))
                return std::nullopt;
            QHash<QString, qsizetype>& pool = now.postedByDay[day];
            for (const QStringList& h : std::as_const(history))
                TableRestorePlan::countPosted(pool, h.value(0), h.value(1), h.value(2));
        }
    return now;
}

// What the store lists as belonging to the records the plan takes away or brings back.
struct Belongs {
    QStringList removedNames;   // the records taken away
    QStringList pending;        // of them, those with pending entries (the restore stops)
    bool photo = false, listPlace = false, application = false, member = false;  // any of them has one
    QStringList historyJoined;  // records brought back under a number with history ("101 Adams, Bo (3 history rows)")
};
std::optional<Belongs> belongingsOf(VRN& vrn, const QString& table, const TableRestorePlan::Plan& plan,
                                    const QVector<Row>& stored)
{
    Belongs b;
    const bool students = isTable(table, "Students");
    if (!students && !isTable(table, "Families"))
        return b;
    const VRN::Holder holder = students ? VRN::Holder::Account : VRN::Holder::Household;
    using OnGo = VRN::Belonging::OnGo;
    for (const qsizetype s : plan.removed) {
        const Row& r = stored.at(s);
        b.removedNames << shownRecord(r);
        const auto number = AccountSupport::accountNumber(r.number);
        if (!number)
            continue;
        bool waiting = false;
        for (const VRN::Belonging& belonging : VRN::Belongings()) {
            if (belonging.holder != holder)
                continue;
            bool* has = belonging.onGo == OnGo::Take       ? &b.photo
                        : belonging.onGo == OnGo::Unlist   ? &b.listPlace
                        : belonging.onGo == OnGo::SetApart ? &b.application
                        : belonging.onGo == OnGo::Unlink   ? &b.member
                                                           : nullptr;
            if (belonging.onGo != OnGo::Pending && (!has || *has))
                continue;
            const std::optional<qint64> n = vrn.CountBelonging(belonging, *number);
            if (!n)
                return std::nullopt;
            if (has)
                *has = *n > 0;
            else
                waiting = waiting || *n > 0;
        }
        if (waiting)
            b.pending << shownRecord(r);
    }
    // A record put back under a number takes as its own the history kept under it.
    for (qsizetype f = 0; f < plan.rows.size(); ++f) {
        const auto number = AccountSupport::accountNumber(plan.rows.at(f).number);
        if (plan.skip.at(f) || plan.matched.storedOf.at(f) >= 0 || !number)
            continue;
        qint64 kept = 0;
        for (const VRN::Belonging& belonging : VRN::Belongings()) {
            if (belonging.holder != holder || belonging.onGo != OnGo::Keep)
                continue;
            const std::optional<qint64> n = vrn.CountBelonging(belonging, *number);
            if (!n)
                return std::nullopt;
            kept += *n;
        }
        if (kept > 0)
            b.historyJoined << shownRecord(plan.rows.at(f)) + QStringLiteral(" (") +
                                   plural(kept, QStringLiteral("history row"), QStringLiteral("history rows")) +
                                   QLatin1Char(')');
    }
    return b;
}

// The second question, in the plan's words: what the restore removes or deletes, the numbers a
// file matched by number holds under other names, the rows whose key is another record's here,
// the balances that go back, the changes of number it undoes and the history a record brought
// back takes; empty when it has nothing to say.
QString secondQuestion(const QString& table, const TableRestorePlan::Plan& plan, const Belongs& belongs)
{
    const bool students = isTable(table, "Students");
    const QString what = students ? QStringLiteral("account") : QStringLiteral("family");
    const QString whatMany = students ? QStringLiteral("accounts") : QStringLiteral("families");
    const QStringList& removedNames = belongs.removedNames;
    QStringList said;
    if (!removedNames.isEmpty()) {
        const bool one = removedNames.size() == 1;
        QString sentence = QStringLiteral("Restoring this file with \"Clear Table First\" removes ") +
                           plural(removedNames.size(), what, whatMany) +
                           QStringLiteral(" that the backup does not hold: ") + someRecords(removedNames);
        if (students) {
            QStringList with;
            if (belongs.photo)
                with << (one ? QStringLiteral("its photo") : QStringLiteral("their photos"));
            if (belongs.listPlace)
                with << (one ? QStringLiteral("its places in family lists") : QStringLiteral("their places in family lists"));
            if (!with.isEmpty())
                sentence += QStringLiteral(", with ") + with.join(QStringLiteral(" and "));
            sentence += belongs.application ? (one ? QStringLiteral("; its applications are kept apart, as a delete keeps them.")
                                              : QStringLiteral("; their applications are kept apart, as a delete keeps "
                                                               "them."))
                                       : QStringLiteral(".");
        } else {
            sentence += belongs.member ? (one ? QStringLiteral("; the accounts of its members are unlinked from it.")
                                              : QStringLiteral("; the accounts of their members are unlinked from "
                                                               "them."))
                                       : QStringLiteral(".");
        }
        said << sentence;
    }
    if (!plan.renamed.isEmpty()) {
        QStringList sentences;
        for (const QString& r : std::as_const(plan.renamed))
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
    if (!plan.keysOfOthers.isEmpty())
        said << QStringLiteral("The file's keys name other records here than its rows (a copy of this data file gives "
                               "the keys it has not given yet to records of its own): ") +
                    someRecords(plan.keysOfOthers) + QStringLiteral(". Restoring it stores those rows as ") +
                    (isTable(table, "Meal") ? QStringLiteral("entries") : QStringLiteral("records")) +
                    QStringLiteral(" of their own.");
    if (!plan.entriesDeleted.isEmpty())
        said << QStringLiteral("Restoring this file with \"Clear Table First\" deletes ") +
                    plural(plan.removed.size(), QStringLiteral("pending entry"), QStringLiteral("pending entries")) +
                    QStringLiteral(" that the backup does not hold, which no report will post then: ") +
                    plan.entriesDeleted + QLatin1Char('.');
    if (const TableRestorePlan::BalancesBack& balances = plan.balances; balances.count > 0) {
        const bool one = balances.count == 1;
        said << (one ? QStringLiteral("The balance of 1 ") + what + QStringLiteral(" goes back to the backup's figure, ")
                     : QStringLiteral("The balances of ") + plural(balances.count, what, whatMany) +
                           QStringLiteral(" go back to the backup's figures, ")) +
                    Money::plain(std::abs(balances.cents)) +
                    (balances.cents >= 0 ? QStringLiteral(" more") : QStringLiteral(" less")) +
                    (one ? QStringLiteral("; what was posted to it since stays in its history.")
                         : QStringLiteral(" in all; what was posted to them since stays in their history."));
    }
    if (!plan.renumbered.isEmpty())
        said << QStringLiteral("It undoes ") +
                    plural(plan.renumbered.size(), QStringLiteral("change of number"), QStringLiteral("changes of number")) +
                    QStringLiteral(" made since the backup: ") + someRecords(plan.renumbered) + QLatin1Char('.');
    if (const QStringList& historyJoined = belongs.historyJoined; !historyJoined.isEmpty())
        said << (historyJoined.size() == 1 ? QStringLiteral("Put back under its number, ")
                                           : QStringLiteral("Put back under their numbers, ")) +
                    someRecords(historyJoined) +
                    (historyJoined.size() == 1 ? QStringLiteral(" takes as its own the history stored under it.")
                                               : QStringLiteral(" take as their own the history stored under them."));
    return said.join(QStringLiteral("\r\r"));
}

// What the closing message adds: rows stored already, entries posted since or left out, links
// unlinked, places not put back, records removed and what went with them.
QString closingNote(const QString& table, const TableRestorePlan::Plan& plan, const QStringList& placesNotBack,
                    const QStringList& placesUnknown, const QStringList& removedNames, const QStringList& removedWith)
{
    const bool students = isTable(table, "Students");
    QStringList note;
    if (plan.storedAlready > 0)
        note << plural(plan.storedAlready, QStringLiteral("row of the file was"), QStringLiteral("rows of the file were")) +
                    QStringLiteral(" stored already and ") +
                    (plan.storedAlready == 1 ? QStringLiteral("was") : QStringLiteral("were")) +
                    QStringLiteral(" not added again.");
    if (!plan.posted.isEmpty())
        note << plural(plan.posted.size(), QStringLiteral("entry was"), QStringLiteral("entries were")) +
                    QStringLiteral(" posted since the backup and ") +
                    (plan.posted.size() == 1 ? QStringLiteral("was") : QStringLiteral("were")) +
                    QStringLiteral(" not put back among the pending entries: ") + someRecords(plan.posted) +
                    QLatin1Char('.');
    if (!plan.entriesLeftOut.isEmpty())
        note << plural(plan.entriesLeftOut.size(), QStringLiteral("entry was"), QStringLiteral("entries were")) +
                    QStringLiteral(" left out, as ") +
                    (plan.entriesLeftOut.size() == 1 ? QStringLiteral("the account or family it names is")
                                                : QStringLiteral("the accounts or families they name are")) +
                    QStringLiteral(" not the one the backup named: ") + someRecords(plan.entriesLeftOut) + QLatin1Char('.');
    if (!plan.linksLeftOut.isEmpty())
        note << (students ? QStringLiteral("Unlinked, as the family the backup names is no longer stored: ")
                          : QStringLiteral("Taken out of the member lists, as the account the backup names is no "
                                           "longer stored: ")) +
                    someRecords(plan.linksLeftOut) + QLatin1Char('.');
    if (!placesNotBack.isEmpty())
        note << (students ? QStringLiteral("Brought back, but not put back in the member list of the family each "
                                           "names, as another family lists them now: ")
                          : QStringLiteral("Brought back, but not linked again to the family that lists them, as "
                                           "they name another family now: ")) +
                    someRecords(placesNotBack) + QLatin1Char('.');
    if (!placesUnknown.isEmpty())
        note << (students ? QStringLiteral("Brought back, but not put back in the member list of the family each "
                                           "names, as the file does not say that this data file wrote it: ")
                          : QStringLiteral("Brought back, but its members were not linked to it again, as the file does "
                                           "not say that this data file wrote it: ")) +
                    someRecords(placesUnknown) + QLatin1Char('.');
    if (!removedNames.isEmpty())
        note << QStringLiteral("Removed, as the backup does not hold ") +
                    (removedNames.size() == 1 ? QStringLiteral("it: ") : QStringLiteral("them: ")) +
                    someRecords(removedNames) +
                    (removedWith.isEmpty() ? QString() : QStringLiteral("; with ") + (removedNames.size() == 1 ? QStringLiteral("it: ") : QStringLiteral("them: ")) +
                                                             removedWith.join(QStringLiteral(", "))) +
                    QLatin1Char('.');
    return note.join(QLatin1Char('\r'));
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
        // No Add gives a number between the read below and the restore's end: the Family
        // Manager's and the Account Manager's Add hold the families for adding while they check
        // and store a number (accounts and households share one number space), as the restore of
        // either table does.
        if ((families || students) && !RBData->holdForAdding(QStringLiteral("Families")))
            return failed();

        // What is stored now, read before anything changes; then the plan, free of the database.
        const std::optional<TableRestorePlan::Stored> now = storedNow(*this, table, backup);
        if (!now)
            return failed();
        const TableRestorePlan::Plan plan = TableRestorePlan::plan(table, backup, *now, clearFirst);
        if (!plan.refusal.isEmpty())
            return refuseOpen(plan.refusal);
        const QVector<Row>& stored = now->rows;
        const QVector<qsizetype>& removed = plan.removed;

        // What the store lists as belonging to what the plan takes away or brings back: pending
        // entries stop the restore; the rest is said in the question.
        const std::optional<Belongs> belongs = belongingsOf(*this, table, plan, stored);
        if (!belongs)
            return failed();
        const QStringList& removedNames = belongs->removedNames;
        if (!belongs->pending.isEmpty())
            return refuseOpen(
                QStringLiteral("The file cannot be restored with \"Clear Table First\": the backup does not hold the ") +
                (belongs->pending.size() == 1 ? what : whatMany) + QLatin1Char(' ') + someRecords(belongs->pending) +
                QStringLiteral(", added since, with pending entries that a restore would leave to the next holder of ") +
                (belongs->pending.size() == 1 ? QStringLiteral("its number") : QStringLiteral("their numbers")) +
                QStringLiteral(". Post or delete those entries first."));

        // The second question, asked again when the plan says otherwise by then.
        const QString question = secondQuestion(table, plan, *belongs);
        if (!question.isEmpty() && question != accepted) {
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
                                : !plan.entriesDeleted.isEmpty()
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

        // Then the change, as the plan says, through the store's event functions.
        const TableRestoreApply::Applied applied = TableRestoreApply::apply(
            *this, {table, backup, lines, declared, tableColumns, *now, plan, clearFirst, working});
        if (applied.result == TableRestoreApply::Applied::Refused)
            return refuseOpen(applied.refusal);
        if (applied.result != TableRestoreApply::Applied::Done) {
            undo();
            if (!applied.afterUndo.isEmpty())
                a.ui().message(applied.afterUndo);
            return TableRestore::Failed;
        }
        if (!RBData->commit())
            return failed();
        begun = false;
        lock.reset();
        wheel(false);

        m_restoreNote = closingNote(table, plan, applied.placesNotBack, applied.placesUnknown, removedNames,
                                    applied.removedWith);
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
