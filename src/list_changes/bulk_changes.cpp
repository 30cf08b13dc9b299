#include "list_changes/bulk_changes.h"

#include "app/app.h"
#include "store/account_support.h"
#include "store/vrn.h"
#include "ui/progress.h"
#include "ui/zrm.h"

#include <QDate>
#include <QHash>
#include <QMap>
#include <QSet>
#include <QVector>
#include <algorithm>
#include <functional>

namespace ListChanges {

namespace {

using Outcome = RowOutcome;

// The lasting key of the row's account as listed.
qint64 keyOf(const QStringList& row)
{
    return row.value(ListRows::StoredKey).toLongLong();
}

// The check of a listed account as one outcome: its number names the listed account still, with
// every column as listed (Changed, for the caller to go on), or not.
Outcome checked(const VRN::FormSaved& held)
{
    if (!held.numberNow.isEmpty() && held.result != VRN::FormSaved::Failed && held.result != VRN::FormSaved::Held)
        return Outcome::Renumbered;
    switch (held.result) {
    case VRN::FormSaved::Saved:
        return Outcome::Changed;
    case VRN::FormSaved::ChangedElsewhere:
        return Outcome::ChangedSince;
    case VRN::FormSaved::OtherRecord:
        return Outcome::OtherRecord;
    case VRN::FormSaved::Missing:
        return Outcome::Missing;
    case VRN::FormSaved::Failed:
    case VRN::FormSaved::Held:
        break;
    }
    return Outcome::Failed;
}

// One account's change and, after it, its history row, as one transaction. The account is held
// first and compared with what the list was built from: a number that names another account now
// (or none) and an account whose column changed since are left as they are. The history row is
// written only when the change took place, and a failed history row undoes the change.
Outcome changeAccount(const QString& routine, const QStringList& row, const QString& column, const QString& listed,
                      const std::function<bool(VRN&)>& change, const std::function<void(VRN&)>& history = {},
                      const QString& unchangedWhen = {})
{
    App& a = app();
    const auto number = AccountSupport::accountNumber(row.value(ListRows::ID));
    if (!number || !a.RDB || !a.RDB->isOpen())
        return Outcome::Failed;
    VRN& vrn = *a.RDB;
    AccountSupport::AtomicChange atomic(vrn, routine);
    if (!atomic.ok())
        return Outcome::Failed;
    const Outcome held = checked(vrn.CheckRecordAsLoaded(VRN::AccountRef(keyOf(row), *number), {column}, {listed}, routine));
    if (held != Outcome::Changed) {
        atomic.abandon();
        return held;
    }
    // Already what the change would make it: nothing to write, no history row.
    if (!unchangedWhen.isNull() && listed == unchangedWhen) {
        atomic.abandon();
        return Outcome::Unchanged;
    }
    if (!change(vrn)) {
        atomic.abandon();
        return Outcome::Failed;
    }
    if (history) {
        history(vrn);
        if (vrn.RBData->error())
            atomic.abandon();
    }
    return atomic.commit() ? Outcome::Changed : Outcome::Failed;
}

// "ID Last, First" of a row, as a run names the accounts it left.
QString rowName(const QStringList& row)
{
    return row.value(ListRows::ID) + QLatin1Char(' ') + row.value(ListRows::Last) + QStringLiteral(", ") +
           row.value(ListRows::First);
}

void historyRow(VRN& vrn, const QString& id, const QString& trans, const QString& amount)
{
    vrn.AddHistoryRecord(id, QString(), trans, amount, QString(), QString(), QString(), QString(), 0, QString());
}

// The number a row names, in one spelling ("0101" is 101).
QString numberText(const QStringList& row)
{
    const QString id = row.value(ListRows::ID);
    const auto number = AccountSupport::accountNumber(id);
    return number ? QString::number(*number) : id;
}

// The account a row names, as one key for every spelling of its ID, with the account's lasting
// key: a row of another account given the same number since is another key.
QString accountKey(const QStringList& row)
{
    return numberText(row) + QLatin1Char('\n') + QString::number(keyOf(row));
}

// The number the row's account has now, when it was renumbered since the row was listed; empty
// when it is gone or could not be read.
QString numberNowOf(const QStringList& row)
{
    const auto number = AccountSupport::accountNumber(row.value(ListRows::ID));
    return app().RDB->RecordNow(VRN::AccountRef(keyOf(row), number.value_or(0))).numberNow;
}

// The sentence for a row whose account is gone or has another number now, when a row of this run
// changed or deleted the account that has the row's number: "nothing was deleted" would be untrue
// of the number, so the row itself is named as the one left.
QString RowLeftMessage(const QStringList& row, Outcome outcome)
{
    const QString now = outcome == Outcome::Renumbered ? numberNowOf(row) : QString();
    if (!now.isEmpty())
        return QStringLiteral("The row %1 lists the account now numbered %2; that row was left.").arg(rowName(row), now);
    return QStringLiteral("The row %1 lists an account that is no longer stored; that row was left.").arg(rowName(row));
}

// The sentences for the rows of one run whose number named another account, or none: a number
// this run changed or deleted from another row is told of the row left, any other as the number's.
class OtherRows {
public:
    void add(const QStringList& row, Outcome outcome) { m_rows.append({row, outcome}); }
    void acted(const QStringList& row) { m_acted.insert(numberText(row)); }
    QStringList sentences(const QString& notDone) const
    {
        QStringList said;
        for (const auto& [row, outcome] : m_rows)
            said << (m_acted.contains(numberText(row)) ? RowLeftMessage(row, outcome)
                                                       : OtherRecordMessage(outcome, row, notDone));
        said.removeDuplicates();
        return said;
    }

private:
    QVector<std::pair<QStringList, Outcome>> m_rows;
    QSet<QString> m_acted;
};

// What a run did to the accounts of its list so far. An account can stand on a list more than
// once (the custom search appends what it finds again): once this run has changed or deleted it,
// its later rows no longer hold what it stores, and they are passed over rather than named as
// changed elsewhere. An account left as changed since is named once, and not at all when a later
// row of it (found again after the change) goes through. A row whose number names another
// account now, or none, is named once, and its later rows are passed over; what is said of it
// waits for the end of the run (finish), when it is known whether another row of its number went
// through.
class RunAccounts {
public:
    explicit RunAccounts(RunResult& result) : m_result(result) {}
    // True when the row's account was settled by an earlier row of this run.
    bool settled(const QStringList& row) const { return m_settled.contains(accountKey(row)); }
    // acted: the run changed (or deleted) the row's account.
    void done(const QStringList& row, bool acted = false)
    {
        const QString key = accountKey(row);
        m_settled.insert(key);
        if (acted)
            m_other.acted(row);
        if (const auto named = m_named.find(key); named != m_named.end()) {
            m_result.changedSince.removeOne(named.value());
            m_named.erase(named);
        }
    }
    void changedSince(const QStringList& row)
    {
        const QString key = accountKey(row);
        if (m_named.contains(key))
            return;
        m_named.insert(key, rowName(row));
        m_result.changedSince << rowName(row);
    }
    void otherRecord(const QStringList& row, Outcome outcome)
    {
        const QString key = accountKey(row);
        if (m_settled.contains(key))
            return;
        m_settled.insert(key);
        m_other.add(row, outcome);
    }
    // The run is over: what is said of the rows whose number named another account, or none.
    void finish(const QString& notDone) { m_result.otherRecords << m_other.sentences(notDone); }

private:
    RunResult& m_result;
    QSet<QString> m_settled;
    QHash<QString, QString> m_named;
    OtherRows m_other;
};

// Runs the change over the student rows, moving the bar to the row's number counted from 1;
// family rows are passed over, and so are later rows of an account this run settled.
RunResult overStudents(const Rows& rows, ProgressHandle* progress, const std::function<Outcome(const QStringList& row)>& one)
{
    ProgressHandle own;
    ProgressHandle& bar = progress ? *progress : own;
    bar.show();
    bar.setMaximum(rows.size());
    RunResult result;
    RunAccounts accounts(result);
    for (int r = 0; r < rows.size(); ++r) {
        const QStringList& row = rows.at(r);
        if (!ListRows::isStudentRow(row) || accounts.settled(row))
            continue;
        const Outcome outcome = one(row);
        switch (outcome) {
        case Outcome::Changed:
            ++result.changed;
            accounts.done(row, true);
            break;
        case Outcome::ChangedSince:
            accounts.changedSince(row);
            break;
        case Outcome::Failed:
            ++result.failed;
            accounts.done(row);
            break;
        case Outcome::Unchanged:
            accounts.done(row);
            break;
        case Outcome::OtherRecord:
        case Outcome::Missing:
        case Outcome::Renumbered:
            accounts.otherRecord(row, outcome);
            break;
        }
        bar.setValue(r + 1);
        bar.refresh();
    }
    accounts.finish(QStringLiteral("changed"));
    bar.close();
    return result;
}

}  // namespace

QString OtherRecordMessage(RowOutcome outcome, const QStringList& row, const QString& notDone)
{
    if (outcome == RowOutcome::OtherRecord)
        return VRN::NowAnother(numberText(row), QStringLiteral("student's account"), notDone);
    if (outcome == RowOutcome::Missing)
        return VRN::NoLonger(QStringLiteral("account"), numberText(row), notDone);
    if (outcome == RowOutcome::Renumbered) {
        const QString now = numberNowOf(row);
        return now.isEmpty() ? QStringLiteral("The account ") + numberText(row) +
                                   QStringLiteral(" has another number now; nothing was ") + notDone + QLatin1Char('.')
                             : VRN::NowNumbered(QStringLiteral("account"), numberText(row), now,
                                                QStringLiteral("nothing was ") + notDone + QLatin1Char('.'));
    }
    return {};
}

QStringList ClassMenuItems()
{
    return app().Teachers.mid(1);
}

QStringList TrackMenuItems()
{
    App& a = app();
    QStringList items;
    for (int n = 1; n <= 6; ++n)
        if (a.TrackNo.value(n) == 1)
            items << QString::number(n) + QStringLiteral(" - ") + a.Tracks.value(n);
    return items;
}

std::optional<QString> ClassChoice(const QString& caption)
{
    // Only a class of the settings: the pick list's resting caption is no class.
    if (caption.isEmpty() || !ClassMenuItems().contains(caption))
        return std::nullopt;
    return caption;
}

std::optional<QString> TrackChoice(const QString& caption)
{
    const qsizetype at = caption.indexOf(QStringLiteral(" - "));
    const QString number = at < 0 ? caption : caption.left(at);
    for (const QString& item : TrackMenuItems())
        if (item.startsWith(number + QStringLiteral(" - ")))
            return number;
    return std::nullopt;
}

RunResult ChangeToP1(const Rows& rows, ProgressHandle* progress)
{
    const QString p1 = QStringLiteral("P1");
    return overStudents(rows, progress, [&](const QStringList& row) {
        const QString id = row.value(ListRows::ID);
        // An account that is P1 already keeps its history as it is: a run repeated after a crash
        // writes no second "Change Status" row.
        return changeAccount(
            QStringLiteral("ChangeStatus"), row, QStringLiteral("Status"), row.value(ListRows::Status),
            [&](VRN& v) { return v.ChangeStatus(id, p1); },
            [&](VRN& v) { historyRow(v, id, QStringLiteral("Change Status"), p1); }, p1);
    });
}

RunResult ChangeAllClass(const Rows& rows, const QString& className, ProgressHandle* progress)
{
    return overStudents(rows, progress, [&](const QStringList& row) {
        return ChangeOneClass(row, className);
    });
}

RunResult ChangeAllTrack(const Rows& rows, const QString& track, ProgressHandle* progress)
{
    ZRM::Track = track;
    return overStudents(rows, progress, [&](const QStringList& row) {
        const QString id = row.value(ListRows::ID);
        return changeAccount(QStringLiteral("ChangeTrack"), row, QStringLiteral("Track"), row.value(ListRows::Track),
                             [&](VRN& v) { return v.ChangeTrack(id, track); });
    });
}

std::optional<QString> ClassForTypedNumber(const QStringList& row, const QString& typed)
{
    if (!ListRows::isStudentRow(row))
        return std::nullopt;
    // Only a whole number that names a class of the settings: a fraction, 0 or a number past
    // the list would otherwise store the typed text as a class that does not exist.
    bool ok = false;
    const qint64 n = typed.trimmed().toLongLong(&ok);
    const QStringList& teachers = app().Teachers;
    if (!ok || n < 1 || n >= teachers.size() || teachers.at(n).isEmpty())
        return std::nullopt;
    return teachers.at(n);
}

RowOutcome ChangeOneClass(const QStringList& row, const QString& className)
{
    const QString id = row.value(ListRows::ID);
    return changeAccount(
        QStringLiteral("ChangeTeacher"), row, QStringLiteral("Teacher"), row.value(ListRows::Teacher),
        [&](VRN& v) { return v.ChangeTeacher(id, className); },
        [&](VRN& v) { historyRow(v, id, QStringLiteral("CT"), className); });
}

std::optional<QString> NextGrade(const QStringList& grades, const QString& grade)
{
    for (int k = 1; k < grades.size(); ++k) {
        if (grades.at(k).compare(grade, Qt::CaseInsensitive) != 0)
            continue;
        return k + 1 < grades.size() ? grades.at(k + 1) : QString();
    }
    return std::nullopt;
}

static QString AdvanceRefusal()
{
    return QStringLiteral(
        "This list holds family rows as well as student accounts. Grades are advanced only for a list of student "
        "accounts; search for the students again and advance that list. No grade was changed.");
}

RunResult AdvanceGrades(const Rows& rows, ProgressHandle* progress)
{
    App& a = app();
    RunResult result;
    // A family row's ID would advance the student of the same number.
    for (const QStringList& row : rows) {
        if (!ListRows::isStudentRow(row)) {
            a.ui().message(AdvanceRefusal());
            result.refused = true;
            return result;
        }
    }
    if (!a.RDB || !a.RDB->isOpen())
        return result;
    VRN& vrn = *a.RDB;
    // Each account once, from the lowest ID: the order in which every writer holds accounts. An
    // account listed more than once advances once, from a grade one of its rows showed. Rows of
    // one number listed under other names (the number given to another student between two
    // searches) are other accounts: at most the one the number names now advances.
    struct Listed {
        qint64 key = 0;      // its lasting key as listed
        QStringList grades;  // the grades its rows showed
        QStringList row;     // its first row, to name it
    };
    QMap<qint64, QVector<Listed>> accounts;
    int listedCount = 0;
    for (const QStringList& row : rows) {
        const auto number = AccountSupport::accountNumber(row.value(ListRows::ID));
        if (!number)
            continue;
        QVector<Listed>& named = accounts[*number];
        const qint64 key = keyOf(row);
        auto listed = std::find_if(named.begin(), named.end(), [&](const Listed& l) { return l.key == key; });
        if (listed == named.end()) {
            named.push_back({key, {}, row});
            listed = named.end() - 1;
            ++listedCount;
        }
        listed->grades << row.value(ListRows::StoredGrade);
    }
    // The posting lock, as every bulk writer takes it, so that no posting holds these accounts
    // while the run waits for them, nor the other way round.
    const AccountSupport::PostingLockHold lock(vrn);
    if (!lock.taken()) {
        result.refused = true;
        return result;
    }
    ProgressHandle& bar = progress ? *progress : ProgressHandle::shared();
    bar.show();
    bar.setMaximum(listedCount);
    const QStringList grades = a.Grades;
    // The whole run is one change: a run cut short leaves every grade as it was, so running it
    // again never advances a student twice.
    AccountSupport::AtomicChange change(vrn, QStringLiteral("GradeSave"));
    QStringList ids;
    for (auto it = accounts.cbegin(); it != accounts.cend(); ++it)
        ids << QString::number(it.key());
    if (change.ok() && !vrn.HoldForPosting(ids, false))
        change.abandon();
    int advanced = 0;
    int done = 0;
    OtherRows others;
    for (auto it = accounts.cbegin(); it != accounts.cend() && change.ok(); ++it) {
        const qint64 number = it.key();
        for (const Listed& listed : it.value()) {
            if (!change.ok())
                break;
            bar.setValue(done++);
            // Who the number names is compared first, then the grade is held and compared with
            // what the list showed before the next one replaces it: a grade set meanwhile at
            // another station is left as it is, and the student named.
            const VRN::FormSaved held =
                vrn.CheckRecordAsLoaded(VRN::AccountRef(listed.key, number), {QStringLiteral("Grade")},
                                        {listed.grades.first()}, QStringLiteral("GradeSave"));
            const Outcome outcome = checked(held);
            if (outcome == Outcome::OtherRecord || outcome == Outcome::Missing || outcome == Outcome::Renumbered) {
                others.add(listed.row, outcome);
                continue;
            }
            if (outcome == Outcome::Failed) {
                change.abandon();
                break;
            }
            const QString grade = held.stored.value(0);
            if (!listed.grades.contains(grade)) {
                result.changedSince << rowName(listed.row);
                continue;
            }
            const auto next = NextGrade(grades, grade);
            if (!next)
                continue;
            if (change.execute(1, QStringLiteral("UPDATE Students SET Grade = ? WHERE rowid = ?"), {*next, listed.key})) {
                ++advanced;
                others.acted(listed.row);
            }
        }
    }
    result.otherRecords << others.sentences(QStringLiteral("changed"));
    bar.close();
    // Undone as a whole, every listed student is as it was (the store has said why).
    if (change.commit()) {
        result.changed = advanced;
    } else {
        result.failed = std::max(listedCount, 1);
        result.changedSince.clear();
        result.otherRecords.clear();
    }
    return result;
}

DeleteRefusal CheckDeletable(const QString& searchType, const Rows& rows)
{
    if (searchType.compare(QLatin1String("Families"), Qt::CaseInsensitive) == 0)
        return DeleteRefusal::Families;
    // A family ID handed to the account delete would take another account, or the family's
    // whole history: only a list of student rows is deleted.
    for (const QStringList& row : rows)
        if (!ListRows::isStudentRow(row))
            return DeleteRefusal::NotStudents;
    return DeleteRefusal::None;
}

QString RefusalMessage(DeleteRefusal refusal)
{
    switch (refusal) {
    case DeleteRefusal::Families:
        return QStringLiteral(
            "You are unable to delete families in this manner. You will need to delete them one at a time. If you would "
            "like help clearing the family table, contact Norvex for help.");
    case DeleteRefusal::NotStudents:
        return QStringLiteral(
            "This list holds family rows as well as student accounts. Only a list of student accounts can be deleted "
            "this way; search for the students again and delete that list. Nothing was deleted.");
    case DeleteRefusal::None:
        break;
    }
    return {};
}

RunResult DeleteRightList(const QString& searchType, const Rows& rows)
{
    App& a = app();
    RunResult result;
    const DeleteRefusal refusal = CheckDeletable(searchType, rows);
    if (refusal != DeleteRefusal::None) {
        a.ui().message(RefusalMessage(refusal));
        return result;
    }
    // One hold of the posting lock for the whole run, so that a posting starting meanwhile does not
    // refuse the deletes one by one.
    if (!a.RDB)
        return result;
    const AccountSupport::PostingLockHold lock(*a.RDB);
    if (!lock.taken())
        return result;
    ProgressHandle& bar = ProgressHandle::shared();
    bar.show();
    bar.setTitle(QStringLiteral("Deleting Records..."));
    bar.setMaximum(0);
    bar.refresh();
    // What each row was listed with, compared with what the account holds when it is deleted.
    static const QStringList compared{QStringLiteral("Balance"), QStringLiteral("Status"), QStringLiteral("FamilyID")};
    RunAccounts accounts(result);
    for (const QStringList& row : rows) {
        const QString id = row.value(ListRows::ID);
        if (!a.RDB)
            break;
        if (accounts.settled(row))
            continue;
        const auto number = AccountSupport::accountNumber(id);
        if (!number) {
            ++result.failed;
            accounts.done(row);
            continue;
        }
        AccountSupport::AtomicChange change(*a.RDB, QStringLiteral("DeleteRecord"));
        if (!change.ok()) {
            ++result.failed;
            continue;
        }
        const Outcome found = checked(a.RDB->CheckRecordAsLoaded(
            VRN::AccountRef(keyOf(row), *number), compared,
            {row.value(ListRows::StoredBalance), row.value(ListRows::Status), row.value(ListRows::FamilyID)},
            QStringLiteral("DeleteRecord")));
        if (found == Outcome::ChangedSince) {
            change.abandon();
            accounts.changedSince(row);
            continue;
        }
        // Its number names another account now, or none: that account is not the user's to lose.
        if (found == Outcome::OtherRecord || found == Outcome::Missing || found == Outcome::Renumbered) {
            change.abandon();
            accounts.otherRecord(row, found);
            continue;
        }
        if (found != Outcome::Changed) {
            change.abandon();
            ++result.failed;
            accounts.done(row);
            continue;
        }
        // Each account leaves its own family's member list: its family is read from the account
        // itself, never left over from whatever was loaded before.
        if (!a.RDB->SearchSingle(id) || !a.RDB->GetSingleRecordNoPicture(id))
            a.FamID.clear();
        if (!a.RDB->DeleteRecord(id))
            change.abandon();
        const bool deleted = change.commit();
        if (deleted)
            ++result.changed;
        else
            ++result.failed;
        accounts.done(row, deleted);
    }
    accounts.finish(QStringLiteral("deleted"));
    a.ui().beep();
    bar.close();
    return result;
}

bool MakeBackupFirst()
{
    App& a = app();
    const QString file = a.RDB ? a.RDB->CreateDataFile(QStringLiteral("BACKUP")) : QString();
    if (file.isEmpty())
        return false;
    if (a.RDB->CreateBACKUPFile(file)) {
        a.ui().message(QStringLiteral("BACUP File Created!"));
        ProgressHandle::shared().close();
        return true;
    }
    a.ui().message(QStringLiteral("Backup was not created."));
    return false;
}

}  // namespace ListChanges
