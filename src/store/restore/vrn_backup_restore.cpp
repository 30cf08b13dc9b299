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
        auto held = c.select(QStringLiteral("SELECT rowid FROM Students WHERE ID = -1"));
        if (!held)
            return std::nullopt;
        now.lockRowKept = held->rowCount() > 0;
        now.lockRowKey = now.lockRowKept ? db::RecordSet::asInteger(held->at(0, 0)) : 0;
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
// file matched by number holds under other names, the balances that go back, the changes of
// number it undoes and the history a record brought back takes; empty when it has nothing to say.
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

// A record brought back stands again where it stood: a child in the list of the household her
// row names, a household's listed members linked to it, when the file tells that what the row
// names is the same record (confirmed); otherwise it is left as it is. What could not be put back
// is added to notBack, what the file cannot tell to unknown. False when a statement failed.
bool placesBack(VRN& vrn, bool students, const QStringList& header, const Row& row, qint64 number, qint64 key,
                bool confirmed, QStringList& notBack, QStringList& unknown)
{
    const qsizetype naming = columnIndex(header, students ? QStringLiteral("FamilyID") : QStringLiteral("Students"));
    if (naming < 0)
        return true;
    const auto household =
        AccountSupport::familyNumber(students ? Money::trimBlanks(row.values.at(naming)) : row.number);
    if (!household)
        return true;
    const QString inFamily = QStringLiteral(" (family ") + QString::number(*household);
    if (students) {
        if (confirmed) {
            const std::optional<QString> out = TableRestoreApply::childBackInList(vrn, number, *household);
            if (!out)
                return false;
            if (!out->isEmpty())
                notBack << shownRecord(row) + inFamily + QStringLiteral(", ") + *out + QLatin1Char(')');
        } else {
            const std::optional<bool> out = TableRestoreApply::childLeftOutOfList(vrn, number, *household);
            if (!out)
                return false;
            if (*out)
                unknown << shownRecord(row) + inFamily + QLatin1Char(')');
        }
        return true;
    }
    const std::optional<QStringList> members =
        confirmed ? TableRestoreApply::membersLinkedAgain(vrn, key, *household, row.values.at(naming))
                  : TableRestoreApply::membersLeftUnlinked(vrn, row.values.at(naming));
    if (!members)
        return false;
    for (const QString& member : *members)
        (confirmed ? notBack : unknown) << member + QStringLiteral(" (family ") + shownRecord(row) + QLatin1Char(')');
    return true;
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
    const QString& messageText = backup.messageText;
    const qsizetype keyColumn = backup.keyColumn;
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
        const QVector<Row>& rows = plan.rows;
        const QVector<bool>& skip = plan.skip;
        const TableRestorePlan::Matched& matched = plan.matched;
        const QVector<qsizetype>& removed = plan.removed;
        const bool keysCount = plan.keys != TableRestorePlan::FileKeys::None;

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
        QStringList removedWith;  // what went or was set apart with them, in words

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

        // Then the change, through the store's event functions: what goes goes with what belongs
        // to it, a number moves with what stands under it, a number given has back what was kept
        // apart for its record.
        QStringList placesNotBack;  // a record brought back that could not stand where it stood
        QStringList placesUnknown;  // one whose places a file matched by number cannot tell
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
            QSet<qint64> namedNumbers;
            QHash<qint64, QVector<KeptApart>> keysApart;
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
                    if (number && !placesBack(*this, students, header, row, *number, key, plan.namesConfirmed.at(f),
                                              placesNotBack, placesUnknown))
                        return failed();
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

        m_restoreNote = closingNote(table, plan, placesNotBack, placesUnknown, removedNames, removedWith);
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
