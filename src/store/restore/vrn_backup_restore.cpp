// The restore of one table from its table text backup, in steps: the file read and checked;
// what is stored now read; the plan made (who each row is, what each number in it names now, what
// goes, what comes back, what is left out, what changes and where each child stands); what
// belongs to it counted; the question asked with the plan's whole difference; then the plan
// applied through the store's event functions, and what it did told. Each account, family and
// pending entry goes back under the lasting key it had, what the file does not hold is taken away
// with what belongs to it, and nothing is stored twice.
#include "store/vrn.h"

#include "app/app.h"
#include "app/money.h"
#include "platform/text_lines.h"
#include "store/account_support.h"
#include "store/restore/table_restore_apply.h"
#include "store/restore/table_restore_checks.h"
#include "store/restore/table_restore_file.h"
#include "store/restore/table_restore_plan.h"
#include "store/restore/table_restore_words.h"
#include "store/schema.h"

namespace {

using TableRestorePlan::isTable;

using TableRestorePlan::Row;
using TableRestorePlan::shownRecord;

// Numbers, not texts: an empty field goes in as NULL there, which both back ends accept.
bool numericType(const QString& declared)
{
    const QString t = declared.toUpper();
    return t.contains(QLatin1String("INT")) || t.contains(QLatin1String("FLOA")) || t.contains(QLatin1String("REAL")) ||
           t.contains(QLatin1String("DOUB")) || t.contains(QLatin1String("NUM"));
}

// The table's columns, by their lower-case names, with their declared types, in the table's order.
struct Columns {
    QHash<QString, QString> declared;
    QStringList names;
};

// The plan counts a balance moved by a posting among the deposits it writes.
static_assert(VRN::MovedBalanceKind == 9);

// What is stored now, for the plan: the table's rows under their keys in the file's column order
// (never the lock row, which no restore matches, changes or removes) and what they hold in the
// columns the file lacks, the accounts and households the rows name with their links and lists,
// this data file's name, and the history of the days of the file's entries.
std::optional<TableRestorePlan::Stored> storedNow(VRN& vrn, const QString& table, const TableRestoreFile::File& backup,
                                                  const Columns& columns)
{
    TableRestorePlan::Stored now;
    db::Connection& c = *vrn.RBData;
    const bool students = isTable(table, "Students");
    const bool keyed = TableRestoreChecks::keyedTable(table);
    if (isTable(table, "Message"))
        return now;
    for (auto it = columns.declared.cbegin(); it != columns.declared.cend(); ++it)
        if (numericType(it.value()))
            now.numeric.insert(it.key());
    QStringList names;
    for (qsizetype k = 0; k < backup.header.size(); ++k)
        names << (k == backup.keyColumn ? QStringLiteral("rowid") : backup.header.at(k));
    if (keyed)
        for (const QString& column : columns.names)
            if (!backup.header.contains(column, Qt::CaseInsensitive))
                now.absent << column;
    const QStringList read = names + now.absent;
    QString sql = QStringLiteral("SELECT ") + (keyed ? QStringLiteral("rowid") : QStringLiteral("0")) +
                  (read.isEmpty() ? QString() : QStringLiteral(", ") + read.join(QStringLiteral(", "))) +
                  QStringLiteral(" FROM ") + table;
    if (students)
        sql += QStringLiteral(" WHERE ID <> -1");
    if (keyed)
        sql += QStringLiteral(" ORDER BY rowid");
    QVector<QStringList> texts;
    if (!c.selectTexts(sql, {}, texts))
        return std::nullopt;
    now.rows.reserve(texts.size());
    const TableRestorePlan::RowNamer name(table, backup.header);
    const qsizetype absentFrom = 1 + names.size();
    for (QStringList& t : texts) {
        Row r;
        r.key = t.value(0).toLongLong();
        r.absent = t.mid(absentFrom, now.absent.size());
        t.erase(t.begin() + std::min<qsizetype>(t.size(), absentFrom), t.end());
        t.removeFirst();
        r.values = std::move(t);
        name(r);
        now.rows.push_back(std::move(r));
    }
    if (students) {
        auto held = c.select(QStringLiteral("SELECT rowid, Guid FROM Students WHERE ID = -1"));
        if (!held)
            return std::nullopt;
        now.lockRowKept = held->rowCount() > 0;
        now.lockRowKey = now.lockRowKept ? db::RecordSet::asInteger(held->at(0, 0)) : 0;
        now.lockRowIdentity = now.lockRowKept ? held->text(1) : QString();
    }
    if (students || isTable(table, "Families")) {
        // Whose belongings a delete kept apart under each key (an account's applications): only
        // that record takes the key again.
        const auto apart = vrn.KeysSetApart(students ? VRN::Holder::Account : VRN::Holder::Household);
        if (!apart)
            return std::nullopt;
        for (auto it = apart->cbegin(); it != apart->cend(); ++it)
            for (const VRN::KeptApart& k : it.value())
                now.keptApart[it.key()] << TableRestorePlan::Stored::Apart{k.number, k.identity};
    }
    if (!TableRestorePlan::references(table).isEmpty()) {
        auto named = TableRestoreFile::namedNow(vrn);
        if (!named)
            return std::nullopt;
        now.named = std::move(*named);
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
            if (!c.selectTexts(QStringLiteral("SELECT HistoryID, Trans, Amount, EntryGuid FROM History WHERE MealDate = ?"),
                               {day}, history))
                return std::nullopt;
            QHash<QString, qsizetype>& pool = now.postedByDay[day];
            for (const QStringList& h : std::as_const(history)) {
                const QString identity = h.value(3).trimmed();
                TableRestorePlan::countPosted(pool, h.value(0), h.value(1), h.value(2), identity);
                if (!identity.isEmpty())
                    now.postedIdentities.insert(identity);
            }
        }
    return now;
}

// A record brought back comes back with the backup's balance: set against the last balance its
// history shows, where the record of who held its number says it held it last (what is posted
// under it is its own), as a balance written in place is told. False when a read failed.
bool balancesBroughtBack(VRN& vrn, bool students, const QStringList& header, TableRestorePlan::Plan& plan)
{
    const qsizetype balance = TableRestorePlan::columnIndex(header, students ? QStringLiteral("Balance")
                                                                             : QStringLiteral("Family_Amt"));
    if (balance < 0)
        return true;
    const VRN::Holder holder = students ? VRN::Holder::Account : VRN::Holder::Household;
    for (qsizetype f = 0; f < plan.rows.size(); ++f) {
        const Row& row = plan.rows.at(f);
        const auto number = AccountSupport::accountNumber(row.number);
        if (plan.skip.at(f) || plan.matched.storedOf.at(f) >= 0 || !number || !Schema::isIdentity(row.identity))
            continue;
        const std::optional<VRN::NumberHeld> held = vrn.NumberHolderAt(holder, *number, app().clock().now());
        if (!held)
            return false;
        // (A number a record taken away holds now is that one's: its history is said apart.)
        if (!held->known || held->identity != row.identity || held->key > 0)
            continue;
        QVector<QStringList> last;
        if (!vrn.RBData->selectTexts(QStringLiteral("SELECT Balance FROM History WHERE HistoryID = ? AND Balance IS NOT NULL "
                                                    "AND Balance <> '' ORDER BY rowid DESC LIMIT 1"),
                                     {*number}, last))
            return false;
        const Money::Amount was = Money::read(last.value(0).value(0));
        if (!was.ok)
            continue;
        if (const qint64 to = TableRestorePlan::moneyCents(row.values.value(balance)); to != was.cents)
            plan.belongs.balancesBack.add(shownRecord(row), was.cents, to);
    }
    return true;
}

// What the store lists as belonging to the records the plan takes away, the history one taken
// away leaves under a number another record takes, and the balances of records brought back;
// false when a read failed.
bool belongingsOf(VRN& vrn, const QString& table, const QStringList& header, TableRestorePlan::Plan& plan,
                  const QVector<Row>& stored)
{
    TableRestorePlan::Belongs& b = plan.belongs;
    const bool students = isTable(table, "Students");
    if (!students && !isTable(table, "Families"))
        return true;
    const VRN::Holder holder = students ? VRN::Holder::Account : VRN::Holder::Household;
    using OnGo = VRN::Belonging::OnGo;
    // A household an older file kept in several rows keeps its number, and what belongs to it,
    // while the file holds one of them.
    for (const qsizetype s : std::as_const(plan.recordsGone)) {
        const Row& r = stored.at(s);
        const auto number = AccountSupport::accountNumber(r.number);
        if (!number)
            continue;
        bool waiting = false;
        for (const VRN::Belonging& belonging : VRN::Belongings()) {
            if (belonging.holder != holder)
                continue;
            // The photo is set apart beside the applications, and named apart from them.
            const bool photo = belonging.table == QLatin1String("Pictures");
            bool* has = photo                              ? &b.photo
                        : belonging.onGo == OnGo::Unlist   ? &b.listPlace
                        : belonging.onGo == OnGo::SetApart ? &b.application
                        : belonging.onGo == OnGo::Unlink   ? &b.member
                                                           : nullptr;
            if (belonging.onGo != OnGo::Pending && (!has || *has))
                continue;
            const std::optional<qint64> n = vrn.CountBelonging(belonging, *number);
            if (!n)
                return false;
            if (has)
                *has = *n > 0;
            else
                waiting = waiting || *n > 0;
        }
        if (waiting)
            b.pending << shownRecord(r);
    }
    // History stays under its number when its record goes: what the one taken away leaves there,
    // by kind, for the record that takes the number.
    for (const TableRestorePlan::Plan::NumberTaken& taken : std::as_const(plan.numbersTaken)) {
        const Row& r = stored.at(taken.stored);
        const auto number = AccountSupport::accountNumber(r.number);
        if (!number)
            continue;
        TableRestorePlan::Belongs::HistoryLeft left{r.number, shownRecord(r), taken.by, {}};
        for (const VRN::Belonging& belonging : VRN::Belongings()) {
            if (belonging.holder != holder || belonging.onGo != OnGo::Keep || belonging.table != QLatin1String("History"))
                continue;
            QVector<QStringList> rows;
            if (!vrn.RBData->selectTexts(QStringLiteral("SELECT Trans, Amount, AlaCarte FROM ") + belonging.table +
                                             QStringLiteral(" WHERE ") + belonging.column + QStringLiteral(" = ?"),
                                         {*number}, rows))
                return false;
            for (const QStringList& h : std::as_const(rows))
                left.rows.add(h.value(0), h.value(1), h.value(2));
        }
        if (left.rows.rows > 0)
            b.historyLeft << left;
    }
    return balancesBroughtBack(vrn, students, header, plan);
}

// The file read and checked against the table's columns: the header must name columns of this
// table, so that a file of another table is refused before anything is deleted. Nothing when it
// failed (reported) or was refused (refusal says why).
struct Backup {
    QStringList lines;
    Columns columns;
    TableRestoreFile::File file;
};
std::optional<Backup> readBackup(VRN& vrn, const QString& table, const QString& path, QString& refusal)
{
    Backup b;
    const std::optional<QStringList> read = TextLines::read(path);
    if (!read)
        return std::nullopt;
    b.lines = *read;
    auto columns = vrn.RBData->columnList(table);
    if (!columns || columns->rowCount() == 0) {
        vrn.CheckDatabaseError(QStringLiteral("Restoring records."));
        return std::nullopt;
    }
    for (columns->moveFirst(); !columns->eof(); columns->moveNext()) {
        b.columns.declared.insert(columns->text(0).toLower(), columns->text(1));
        b.columns.names << columns->text(0);
    }
    TableRestoreFile::Read checked = TableRestoreFile::read(table, b.lines, b.columns.declared);
    if (!checked.file) {
        refusal = checked.refusal;
        return std::nullopt;
    }
    b.file = std::move(*checked.file);
    return b;
}

// The window's wheel, and what it says the restore is working on.
struct Shown {
    VRN::TableTextView* view = nullptr;
    void wheel(bool on) const
    {
        if (view)
            view->setWheel(on);
    }
    void working(const QString& text) const
    {
        if (view)
            view->setWorkingOn(text);
    }
};

// The question for a file without rows, which empties the table with "Clear Table First".
bool agreedToEmpty(App& a, const QString& table)
{
    platform::Question q;
    q.icon = platform::Icon::Caution;
    q.message = QStringLiteral("The file holds no rows of the ") + table +
                QStringLiteral(" table. Restoring it with \"Clear Table First\" leaves the table empty.");
    q.explanation = QStringLiteral("Do you want to empty the ") + table + QStringLiteral(" table?");
    q.buttons = {QStringLiteral("Empty the Table"), QStringLiteral("Cancel")};
    return a.ui().ask(q) == QLatin1String("Empty the Table");
}

// The second question, with the plan's whole difference.
bool agreedToChange(App& a, const QString& question, const TableRestorePlan::Plan& plan)
{
    platform::Question q;
    q.icon = platform::Icon::Caution;
    q.message = question;
    q.explanation = TableRestoreWords::explanation(plan);
    // The button says what it does: it removes nothing where the plan takes nothing away. Asked
    // again for a plan that changed meanwhile, the button follows that plan.
    const QString agree = TableRestoreWords::agreeButton(plan);
    q.buttons = {agree, QStringLiteral("Cancel")};
    return a.ui().ask(q) == agree;
}

// One round of the restore under its holds, given back when it goes unless committed. A restore
// rewrites whole tables: no posting may run meanwhile (it would charge again the entries it has
// just posted, or post into accounts being replaced). No Add gives a number between the reads and
// the restore's end: the Family Manager's and the Account Manager's Add hold the families for
// adding while they check and store a number (accounts and households share one number space),
// as the restore of either table does.
class Round {
public:
    Round(VRN& vrn, const QString& table) : m_vrn(vrn)
    {
        m_lock.emplace(vrn);
        if (!m_lock->taken())
            return;
        m_begun = vrn.RBData->begin();
        m_open = m_begun && (!(isTable(table, "Families") || isTable(table, "Students")) ||
                             vrn.RBData->holdForAdding(QStringLiteral("Families")));
    }
    ~Round() { giveBack(); }
    Round(const Round&) = delete;
    Round& operator=(const Round&) = delete;
    bool locked() const { return m_lock && m_lock->taken(); }
    bool open() const { return m_open; }
    // On the server, before the first write: every account, then every household, held against
    // other writers in the one lock order (accounts by number, then households), as a posting
    // holds its rows. A till holds one account's day count while its visit waits for the account
    // it writes under; a restore that took a key (a number put back, a record taken away) and then
    // waited for that day count would wait on the till in a circle. Held first, the restore never
    // waits for a row after it has taken a key, and a till skips a count it holds. The data file
    // is held whole by the change.
    bool holdRecords(const QString& table)
    {
        db::Connection& c = *m_vrn.RBData;
        if (!c.hasSessionLocks() || !(isTable(table, "Families") || isTable(table, "Students")))
            return true;
        return c.execute(QStringLiteral("SELECT rowid FROM Students WHERE ID <> -1 ORDER BY ID, rowid FOR NO KEY UPDATE")) &&
               c.execute(QStringLiteral("SELECT rowid FROM Families ORDER BY FamilyID, rowid FOR NO KEY UPDATE"));
    }
    // Undone, and the lock given back.
    void giveBack()
    {
        if (m_begun)
            m_vrn.RBData->rollback();
        m_begun = m_open = false;
        m_lock.reset();
    }
    bool commit()
    {
        if (!m_vrn.RBData->commit())
            return false;
        m_begun = false;
        giveBack();
        return true;
    }

private:
    VRN& m_vrn;
    std::optional<AccountSupport::PostingLockHold> m_lock;
    bool m_begun = false, m_open = false;
};

// What one round reads and plans: what is stored now, read before anything changes; the plan,
// free of the database; and what belongs to what it takes away. Nothing when a read failed.
struct Planned {
    TableRestorePlan::Stored now;
    TableRestorePlan::Plan plan;
};
std::optional<Planned> planNow(VRN& vrn, const QString& table, const Backup& backup, bool clearFirst)
{
    std::optional<TableRestorePlan::Stored> now = storedNow(vrn, table, backup.file, backup.columns);
    if (!now)
        return std::nullopt;
    Planned planned{std::move(*now), {}};
    planned.plan = TableRestorePlan::plan(table, backup.file, planned.now, clearFirst);
    // The postings a cleared History loses are named before they go: the stored rows that the
    // rows it writes (each under the number its record has now) do not hold.
    if (clearFirst && isTable(table, "History") && planned.plan.refusal.isEmpty())
        planned.plan.historyGone = TableRestorePlan::historyGone(backup.file.header, planned.plan.rows, planned.now);
    if (planned.plan.refusal.isEmpty() && !belongingsOf(vrn, table, backup.file.header, planned.plan, planned.now.rows))
        return std::nullopt;
    if (planned.plan.refusal.isEmpty() && !planned.plan.belongs.pending.isEmpty())
        planned.plan.refusal = TableRestoreWords::pendingRefusal(table, planned.plan.belongs.pending);
    return planned;
}

}  // namespace

VRN::TableRestore VRN::RestoreTablesFromText(const QString& table, const QString& file, bool clearFirst,
                                             TableTextView* view)
{
    App& a = app();
    m_restoreNote.clear();
    const Shown shown{view};
    if (view)
        view->showWorkingOn();
    shown.wheel(true);
    shown.working(QStringLiteral("Restoring Table: ") + table);
    const auto ended = [&](TableRestore outcome, const QString& said = {}) {
        if (!said.isEmpty())
            a.ui().message(said);
        shown.wheel(false);
        return outcome;
    };
    const auto refused = [&](const QString& why) { return ended(TableRestore::Refused, why + QStringLiteral(" Nothing was restored.")); };

    // The file, read and checked before anything of the table is read or changed.
    QString refusal;
    const std::optional<Backup> backup = isOpen() ? readBackup(*this, table, file, refusal) : std::nullopt;
    if (!backup)
        return refusal.isEmpty() ? ended(TableRestore::Failed) : refused(refusal);
    if (backup->file.empty && clearFirst && !agreedToEmpty(a, table))
        return ended(TableRestore::Refused, QStringLiteral("No changes were made"));

    // Planned under the holds, asked with nothing held, then planned again, and asked again when
    // the plan says otherwise by then; applied through the store's event functions; told.
    QString accepted;
    // What the question showed, and the data's stamp while it was open: where nothing changed
    // meanwhile, it is what the plan would be again.
    std::optional<Planned> shownPlan;
    std::optional<QString> shownAt;
    const int lossesTold = a.lostNoticesSaid();
    for (;;) {
        const std::optional<QString> stamp = RBData->quietStamp();
        Round round(*this, table);
        if (!round.locked())
            return ended(TableRestore::Refused);
        const auto failed = [&]() {
            CheckDatabaseError(QStringLiteral("Restoring records."));
            round.giveBack();
            return ended(TableRestore::Failed);
        };
        std::optional<Planned> planned;
        if (round.open())
            planned = shownPlan && stamp && stamp == shownAt ? std::move(shownPlan) : planNow(*this, table, *backup, clearFirst);
        if (!planned)
            return failed();
        const TableRestorePlan::Plan& plan = planned->plan;
        if (!plan.refusal.isEmpty()) {
            round.giveBack();
            return refused(plan.refusal);
        }
        if (const QString question = TableRestoreWords::question(table, plan); !question.isEmpty() && question != accepted) {
            round.giveBack();
            shown.wheel(false);
            shownAt = RBData->quietStamp();
            if (!agreedToChange(a, question, plan))
                return ended(TableRestore::Refused, QStringLiteral("No changes were made"));
            shownPlan = std::move(planned);
            accepted = question;
            shown.wheel(true);
            continue;
        }
        if (!round.holdRecords(table))
            return failed();
        const TableRestoreApply::Applied applied = TableRestoreApply::apply(
            *this, {table, backup->file, backup->lines, planned->now, plan, clearFirst,
                    [&](const QString& text) { shown.working(text); }});
        if (applied.result != TableRestoreApply::Applied::Done) {
            round.giveBack();
            if (applied.result == TableRestoreApply::Applied::Refused)
                return refused(applied.refusal);
            // A lost server has been told once; what it cut adds nothing to that.
            return ended(TableRestore::Failed, a.lostNoticesSaid() == lossesTold ? applied.afterUndo : QString());
        }
        if (!round.commit())
            return failed();
        m_restoreNote = TableRestoreWords::closingNote(table, plan, applied.removedWith);
        break;
    }
    takeUpRestored(table);
    return ended(TableRestore::Restored);
}

// Settings restored under the running program are taken up at once, so that nothing holding the
// old values writes them back: all of them, the prices included, as the start-up loads them; what
// cannot be used (a secret protected under another installation's key) is named.
void VRN::takeUpRestored(const QString& table)
{
    if (isTable(table, "Prefs")) {
        PerfsMassLoad();
        PrefsReadRates();
        PrefsReadTeachers();
        PrefsRead();
        ReportUnusableSettings();
    } else if (isTable(table, "Message")) {
        MessageRead();
    }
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

// What a delete kept apart of a record that a restore brings back under its key comes back to it,
// as it does to a record entered again by hand that the restore knows by number and names (under:
// the key and identity the backup gives it); a record new to the table takes nothing another left
// under its number.
bool VRN::RestoreBringsBack(bool account, const QString& number, qint64 key, const std::optional<SetApartUnder>& under)
{
    const auto n = AccountSupport::accountNumber(number);
    return !n ||
           NumberGiven(account ? Holder::Account : Holder::Household, *n, key, QStringLiteral("RestoreTablesFromText"), under);
}
