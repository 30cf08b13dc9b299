// Free and reduced-price meal application entries, and the rules that tie an account's status to
// its latest entry.
#include "store/vrn.h"

#include "app/app.h"
#include "store/account_support.h"
#include "store/application_entries.h"
#include "ui/code.h"

#include <QRegularExpression>
#include <QSet>

namespace {

// A student's entries in the order that decides which is the latest: by date, and among entries
// of one date by the order they were entered.
const QString kEntryOrder = QStringLiteral(" ORDER BY ApplicationDate, rowid");

std::optional<qint64> rowKey(const QString& rowid)
{
    bool ok = false;
    const qint64 key = rowid.trimmed().toLongLong(&ok);
    if (!ok || key <= 0)
        return std::nullopt;
    return key;
}

QString lastText(db::RecordSet& rows, const QString& column)
{
    return rows.at(rows.rowCount() - 1, column).isNull() ? QString()
                                                         : db::RecordSet::asText(rows.at(rows.rowCount() - 1, column));
}

// The status code of a status word of the reset's candidate list.
QString violationCode(const QString& statusWord)
{
    if (statusWord == QLatin1String("Free"))
        return QStringLiteral("F");
    if (statusWord == QLatin1String("Reduced"))
        return QStringLiteral("R");
    if (statusWord == QLatin1String("Reduced 2"))
        return QStringLiteral("R2");
    return {};
}

VRN::RecordRef applicationRef(qint64 key, const QString& link)
{
    QStringList hold;
    if (const auto id = AccountSupport::accountNumber(link))
        hold << QString::number(*id);
    return {QStringLiteral("Application"), QStringLiteral("rowid = ?"), {key}, hold, {}};
}

}  // namespace

QString VRN::SchoolYearText(const QDate& date)
{
    const int first = date.month() >= 7 ? date.year() : date.year() - 1;
    return QString::number(first) + QLatin1Char('-') + QString::number(first + 1);
}

QString VRN::CurrentSchoolYear()
{
    return SchoolYearText(app().clock().today());
}

bool VRN::ApplicationGetRecord(const QString& rowid)
{
    App& a = app();
    const auto key = rowKey(rowid);
    std::unique_ptr<db::RecordSet> rows;
    if (key && isOpen())
        rows = RBData->select(QStringLiteral("SELECT rowid AS RowKey, * FROM Application WHERE rowid = ?"), {*key});
    const bool found = rows && rows->rowCount() > 0;
    if (!found) {
        a.ui().beep();
    } else {
        rows->moveFirst();
        a.ApplicationDate = rows->text(QStringLiteral("ApplicationDate"));
        a.ApplicationMethod = rows->text(QStringLiteral("ApplicationMethod"));
        a.ApplicationLink = rows->text(QStringLiteral("ApplicationLink"));
        a.ApplicationNotes = rows->text(QStringLiteral("ApplicationNotes"));
        a.ApplicationStatus = rows->text(QStringLiteral("ApplicationStatus"));
        a.ApplicationNumber = rows->text(QStringLiteral("ApplicationNumber"));
        a.ApplicationYear = rows->text(QStringLiteral("ApplicationYear"));
    }
    CheckError(QStringLiteral("GetApplicationRecord"), 7);
    return found;
}

const QStringList& VRN::applicationColumns()
{
    static const QStringList columns{QStringLiteral("ApplicationDate"),   QStringLiteral("ApplicationMethod"),
                                     QStringLiteral("ApplicationLink"),   QStringLiteral("ApplicationNotes"),
                                     QStringLiteral("ApplicationStatus"), QStringLiteral("ApplicationNumber"),
                                     QStringLiteral("ApplicationYear")};
    return columns;
}

std::optional<QStringList> VRN::ApplicationStored(const QString& rowid)
{
    const auto key = rowKey(rowid);
    if (!key)
        return std::nullopt;
    return RecordStored(applicationRef(*key, {}), applicationColumns());
}

VRN::FormSaved VRN::ApplicationSaveRecord(const QString& rowid, const FormEdit& edit, OnChangedElsewhere onChanged)
{
    const auto key = rowKey(rowid);
    if (!key || !isOpen())
        return {};
    FormEdit cleaned = edit;
    for (QVariant& value : cleaned.values)
        value = Code::CleanStr(db::RecordSet::asText(value));
    const int link = static_cast<int>(applicationColumns().indexOf(QStringLiteral("ApplicationLink")));
    // The entry is the student's it was loaded as: a row number given to another student's entry
    // since is not this form's to write, whatever its other columns hold.
    VRN::RecordRef ref = applicationRef(*key, edit.loaded.value(link));
    ref.whoColumns = {QStringLiteral("ApplicationLink")};
    ref.who = {edit.loaded.value(link)};
    return SaveRecordEdit(ref, applicationColumns(), cleaned, onChanged, QStringLiteral("SaveOpenApplication"));
}

bool VRN::ApplicationAddRecord()
{
    App& a = app();
    if (!isOpen())
        return false;
    CheckError(QStringLiteral("addRecordRdb"), 0);
    const db::Record record{
        {QStringLiteral("ApplicationDate"), a.ApplicationDate},   {QStringLiteral("ApplicationMethod"), a.ApplicationMethod},
        {QStringLiteral("ApplicationLink"), a.ApplicationLink},   {QStringLiteral("ApplicationNotes"), a.ApplicationNotes},
        {QStringLiteral("ApplicationStatus"), a.ApplicationStatus}, {QStringLiteral("ApplicationNumber"), a.ApplicationNumber},
        {QStringLiteral("ApplicationYear"), a.ApplicationYear},
    };
    if (!RBData->insert(QStringLiteral("Application"), record)) {
        a.ui().message(RBData->errorMessage());
        return false;
    }
    return true;
}

VRN::FormSaved::Result VRN::ApplicationDeleteRecord(const QString& rowid, const QStringList& loaded)
{
    const auto key = rowKey(rowid);
    if (!key || !isOpen())
        return FormSaved::Failed;
    AtomicChange change(*this, QStringLiteral("DeleteApplication"));
    if (!change.ok())
        return FormSaved::Failed;
    const FormSaved found = CheckRecordAsLoaded(applicationRef(*key, {}), applicationColumns(), loaded,
                                                QStringLiteral("DeleteApplication"));
    if (found.result != FormSaved::Saved) {
        change.abandon();
        return found.result;
    }
    if (!change.execute(1, QStringLiteral("DELETE FROM Application WHERE rowid = ?"), {*key}))
        return FormSaved::Failed;
    return change.commit() ? FormSaved::Saved : FormSaved::Failed;
}

void VRN::ApplicationDisplay(const QString& studentID, RowSink& list)
{
    list.clear();
    if (!isOpen())
        return;
    CheckError(QStringLiteral("Display Applications"), 1);
    auto rows = RBData->select(QStringLiteral("SELECT rowid AS RowKey, ApplicationDate, ApplicationStatus, ApplicationMethod, "
                                              "ApplicationNumber FROM Application WHERE ApplicationLink = ?") +
                                   kEntryOrder,
                               {studentID});
    if (!rows) {
        app().ui().beep();
        return;
    }
    list.beginFill();
    for (rows->moveFirst(); !rows->eof(); rows->moveNext())
        list.addRow({rows->text(QStringLiteral("ApplicationDate")), rows->text(QStringLiteral("ApplicationStatus")),
                     rows->text(QStringLiteral("ApplicationMethod")), rows->text(QStringLiteral("ApplicationNumber")),
                     rows->text(QStringLiteral("RowKey"))});
    list.endFill();
    if (list.rowCount() > 0)
        list.selectRow(0);
}

QString VRN::ApplicationStatusUpdate(const QString& studentID)
{
    const auto id = AccountSupport::accountNumber(studentID);
    if (!id || !isOpen())
        return {};
    auto account = RBData->select(QStringLiteral("SELECT Status, Last, First FROM Students WHERE ID = ?"), {*id});
    if (!account) {
        CheckError(QStringLiteral("ApplicationStatusUpdate"), 1);
        return {};
    }
    if (account->rowCount() == 0)
        return {};
    account->moveFirst();
    const QString stored = account->text(QStringLiteral("Status"));
    auto rows = RBData->select(
        QStringLiteral("SELECT rowid AS RowKey, ApplicationStatus FROM Application WHERE ApplicationLink = ?") + kEntryOrder,
        {studentID});
    if (!rows) {
        CheckError(QStringLiteral("ApplicationStatusUpdate"), 2);
        return stored;
    }
    // No entry says anything about the account: its status stays as it is.
    if (rows->rowCount() == 0)
        return stored;
    const QString status = lastText(*rows, QStringLiteral("ApplicationStatus"));
    if (status.compare(stored, Qt::CaseInsensitive) == 0)
        return stored;
    const QString name = account->text(QStringLiteral("Last")) + QStringLiteral(", ") + account->text(QStringLiteral("First"));
    return UPdateStatus(studentID, status, name) ? status : stored;
}

QString VRN::ApplicationButtonUpdate(const QString& studentID)
{
    if (!isOpen())
        return QStringLiteral("Application Info");
    auto rows = RBData->select(
        QStringLiteral("SELECT rowid AS RowKey, ApplicationDate FROM Application WHERE ApplicationLink = ?") + kEntryOrder,
        {studentID});
    if (!rows) {
        app().ui().message(RBData->errorMessage());
        return QStringLiteral("Application Info");
    }
    if (rows->rowCount() == 0)
        return QStringLiteral("Application Info");
    return lastText(*rows, QStringLiteral("ApplicationDate"));
}

bool VRN::ApplicationAccountCheck(const QString& studentID, const QString& status)
{
    if (!isOpen())
        return false;
    auto rows = RBData->select(QStringLiteral("SELECT rowid AS RowKey, ApplicationStatus FROM Application "
                                              "WHERE ApplicationYear = ? AND ApplicationLink = ?") +
                                   kEntryOrder,
                               {CurrentSchoolYear(), studentID});
    if (!rows || rows->rowCount() == 0)
        return false;
    return status.compare(lastText(*rows, QStringLiteral("ApplicationStatus")), Qt::CaseInsensitive) == 0;
}

QString VRN::ApplicationDateCheck(const QString& studentID)
{
    return LatestCurrentApplicationDate(studentID).value_or(QString());
}

std::optional<QString> VRN::LatestCurrentApplicationDate(const QString& studentID)
{
    if (!isOpen())
        return std::nullopt;
    auto rows = RBData->select(QStringLiteral("SELECT rowid AS RowKey, ApplicationDate FROM Application "
                                              "WHERE ApplicationYear = ? AND ApplicationLink = ?") +
                                   kEntryOrder,
                               {CurrentSchoolYear(), studentID});
    if (!rows)
        return std::nullopt;
    if (rows->rowCount() == 0)
        return QString();
    return lastText(*rows, QStringLiteral("ApplicationDate"));
}

void VRN::StuffApplicaitonViolation(const QString& statusWord, RowSink& list, const QString& compareDate)
{
    if (!isOpen())
        return;
    const QString code = violationCode(statusWord);
    auto rows = RBData->select(
        QStringLiteral("SELECT ID, Last, First, rowid AS AccountKey FROM Students WHERE Status = ? ORDER BY Last, ID"),
        {code});
    if (!rows) {
        CheckError(QStringLiteral("StuffApplicationViolation"), 1);
        return;
    }
    list.beginFill();
    list.clear();
    // A student whose applications could not be read is no candidate: resetting on a guess would
    // take a free or reduced status from a child who may hold a current application.
    int unread = 0;
    QString firstError;
    for (rows->moveFirst(); !rows->eof(); rows->moveNext()) {
        const QString id = rows->text(QStringLiteral("ID"));
        const std::optional<QString> latest = LatestCurrentApplicationDate(id);
        if (!latest) {
            if (unread++ == 0)
                firstError = RBData->errorMessage();
            continue;
        }
        if (*latest < compareDate)
            list.addRow({QString(), id, rows->text(QStringLiteral("Last")), rows->text(QStringLiteral("First")),
                         rows->text(QStringLiteral("AccountKey"))});
    }
    list.endFill();
    if (unread > 0)
        app().ui().message(QStringLiteral("The applications of %1 student(s) could not be read; they were left off the "
                                          "list.")
                               .arg(unread) +
                           QLatin1Char('\r') + QLatin1Char('\r') + firstError);
    else
        CheckError(QStringLiteral("StuffApplicationViolation"), 1);
    list.sortByColumn(1);
}

bool VRN::UPdateStatus(const QString& studentID, const QString& status, const QString& name)
{
    const auto id = AccountSupport::accountNumber(studentID);
    if (!id || !isOpen())
        return false;
    // The status and its history row stand or fall together: a status changed without its row,
    // or a row for a change that never happened, would both mislead the office.
    AccountSupport::AtomicChange change(*this, QStringLiteral("UPdateStatus"));
    if (!change.execute(1, QStringLiteral("UPDATE Students SET Status = ? WHERE ID = ?"), {status, *id}))
        return false;
    if (RBData->changes() == 0) {
        change.abandon();
        return false;
    }
    AddHistoryRecord(studentID, name, QStringLiteral("Change Status"), status, QString(),
                     app().clock().today().toString(QStringLiteral("yyyy-MM-dd")), QString(), QString(), 0, QString());
    if (RBData->error())
        change.abandon();
    return change.commit();
}

std::optional<QStringList> VRN::SiblingsNow(const QString& studentID)
{
    const auto id = AccountSupport::accountNumber(studentID);
    if (!id || !isOpen())
        return std::nullopt;
    auto account = RBData->select(QStringLiteral("SELECT FamilyID FROM Students WHERE ID = ?"), {*id});
    if (!account) {
        CheckError(QStringLiteral("SiblingsNow"), 1);
        return std::nullopt;
    }
    QStringList siblings;
    if (account->rowCount() == 0)
        return siblings;
    account->moveFirst();
    const auto family = AccountSupport::familyNumber(account->text(QStringLiteral("FamilyID")));
    if (!family)
        return siblings;
    // The member list the family form shows (the family's first row), and the accounts that name
    // the family: a member is on both.
    auto list = RBData->select(
        QStringLiteral("SELECT Students FROM Families WHERE FamilyID = ? ORDER BY rowid LIMIT 1"), {*family});
    auto naming = list ? RBData->select(QStringLiteral("SELECT ID FROM Students WHERE FamilyID = ?"), {*family})
                       : nullptr;
    if (!list || !naming) {
        CheckError(QStringLiteral("SiblingsNow"), 2);
        return std::nullopt;
    }
    QSet<qint64> named;
    for (naming->moveFirst(); !naming->eof(); naming->moveNext())
        named.insert(naming->integer(QStringLiteral("ID")));
    if (list->rowCount() == 0)
        return siblings;
    list->moveFirst();
    for (const QString& member : AccountSupport::memberIds(list->text(QStringLiteral("Students")))) {
        const auto number = AccountSupport::accountNumber(member);
        if (number && *number != *id && named.contains(*number) && !siblings.contains(QString::number(*number)))
            siblings << QString::number(*number);
    }
    return siblings;
}

const QStringList& ApplicationListed::columns()
{
    static const QStringList listed{QStringLiteral("ApplicationLink"), QStringLiteral("ApplicationDate"),
                                    QStringLiteral("ApplicationNumber"), QStringLiteral("ApplicationStatus"),
                                    QStringLiteral("ApplicationMethod")};
    return listed;
}

VRN::FormSaved::Result ApplicationListed::check(VRN& vrn, const Entry& entry, const QString& routine)
{
    const auto key = rowKey(entry.rowid);
    if (!key)
        return VRN::FormSaved::Missing;
    // The student, the date and the number tell the entry apart from one given its row number
    // since; its status and method are what a correction changes.
    constexpr int who = 3;
    VRN::RecordRef ref = applicationRef(*key, {});
    ref.whoColumns = columns().mid(0, who);
    ref.who = entry.texts.mid(0, who);
    return vrn.CheckRecordAsLoaded(ref, columns().mid(who), entry.texts.mid(who), routine).result;
}

ApplicationListed::SiblingsCopied ApplicationListed::copyToSiblings(VRN& vrn, const Entry& entry,
                                                                   const QStringList& siblings)
{
    App& a = app();
    SiblingsCopied copied;
    if (!vrn.isOpen() || entry.texts.size() != columns().size())
        return copied;
    // The entry, its copies and the siblings' statuses are one change, made only while the entry
    // is the one the question showed: nothing is said while it is held.
    AccountSupport::AtomicChange change(vrn, QStringLiteral("ApplicationCheckAddSibs"));
    if (!change.ok())
        return copied;
    copied.result = check(vrn, entry, QStringLiteral("ApplicationCheckAddSibs"));
    if (copied.result != VRN::FormSaved::Saved) {
        change.abandon();
        return copied;
    }
    if (!vrn.ApplicationGetRecord(entry.rowid)) {
        change.fail(1);
        copied.result = VRN::FormSaved::Failed;
        return copied;
    }
    for (const QString& sibling : siblings) {
        if (!AccountSupport::accountNumber(sibling))
            continue;
        a.ApplicationLink = sibling;
        auto same = vrn.RBData->select(
            QStringLiteral("SELECT rowid AS RowKey FROM Application WHERE ApplicationLink = ? AND "
                           "COALESCE(ApplicationDate, '') = ? AND COALESCE(ApplicationMethod, '') = ? AND "
                           "COALESCE(ApplicationStatus, '') = ? AND COALESCE(ApplicationNumber, '') = ?"),
            {a.ApplicationLink, a.ApplicationDate, a.ApplicationMethod, a.ApplicationStatus, a.ApplicationNumber});
        if (!same) {
            change.fail(2);
            break;
        }
        if (same->rowCount() > 0) {
            copied.holding << sibling;
            continue;
        }
        if (!vrn.ApplicationAddRecord()) {
            change.abandon();
            break;
        }
        // The sibling may have a later entry of its own: its status follows its latest entry,
        // which is the copied one only when nothing later exists.
        vrn.ApplicationStatusUpdate(sibling);
        copied.copiedTo << sibling;
    }
    if (!change.commit()) {
        copied.result = VRN::FormSaved::Failed;
        copied.copiedTo.clear();
        copied.holding.clear();
    }
    return copied;
}

namespace {

// Holds the row of the student known by its lasting key inside the caller's change and tells where
// it is (RecordNow's results). Held, a renumber or a delete at another station waits for the
// change: the number read is the one the change writes under.
VRN::FormSaved holdStudent(VRN& vrn, qint64 key, qint64 shownID, const QString& routine)
{
    // The status is what the change writes; compared with nothing, it only holds the row.
    VRN::FormSaved held =
        vrn.CheckRecordAsLoaded(VRN::AccountRef(key, shownID), {QStringLiteral("Status")}, {}, routine);
    if (held.result == VRN::FormSaved::ChangedElsewhere)
        held.result = VRN::FormSaved::Saved;
    return held;
}

ApplicationListed::StudentWritten writeToStudent(VRN& vrn, qint64 key, const QString& shownID, bool withEntry)
{
    using FormSaved = VRN::FormSaved;
    ApplicationListed::StudentWritten written;
    const auto id = AccountSupport::accountNumber(shownID);
    if (!id || !vrn.isOpen())
        return written;
    const QString routine = withEntry ? QStringLiteral("ApplicationAddRecord") : QStringLiteral("ApplicationStatusUpdate");
    const AccountSupport::BoundedWait wait(vrn);
    const auto failed = [&wait] { return wait.ranOut() ? FormSaved::Held : FormSaved::Failed; };
    AccountSupport::AtomicChange change(vrn, routine);
    if (!change.ok()) {
        written.result = failed();
        return written;
    }
    // The student the window showed, whatever its number or names now: its old number may name
    // another child by now, who must get neither the entry nor the status.
    const FormSaved held = holdStudent(vrn, key, *id, routine);
    if (held.result != FormSaved::Saved) {
        change.abandon();
        written.result = held.result == FormSaved::Failed ? failed() : held.result;
        return written;
    }
    const QString number = held.numberNow.isEmpty() ? QString::number(*id) : held.numberNow;
    if (withEntry) {
        app().ApplicationLink = number;
        if (!vrn.ApplicationAddRecord()) {
            change.abandon();
            return written;
        }
    }
    // A status that cannot be stored is reported by the store and leaves the one stored; the entry
    // stays added.
    const QString status = vrn.ApplicationStatusUpdate(number);
    if (!change.commit()) {
        written.result = failed();
        return written;
    }
    written.result = FormSaved::Saved;
    written.numberNow = held.numberNow;
    written.status = status;
    return written;
}

}  // namespace

ApplicationListed::StudentWritten ApplicationListed::addEntry(VRN& vrn, qint64 key, const QString& shownID)
{
    return writeToStudent(vrn, key, shownID, true);
}

ApplicationListed::StudentWritten ApplicationListed::updateStatus(VRN& vrn, qint64 key, const QString& shownID)
{
    return writeToStudent(vrn, key, shownID, false);
}

ApplicationListed::StudentWritten ApplicationListed::resetStudent(VRN& vrn, qint64 key, const QString& studentID,
                                                                  const QString& status, const QStringList& names,
                                                                  bool unenroll, const QString& listedStatusWord,
                                                                  const QString& compareDate)
{
    using FormSaved = VRN::FormSaved;
    App& a = app();
    StudentWritten written;
    const auto id = AccountSupport::accountNumber(studentID);
    if (!id || !vrn.isOpen())
        return written;
    const QString name = names.value(0) + QStringLiteral(", ") + names.value(1);
    // The new status, its history row and the un-enrolment entry are one change: a student must
    // never be left paid without the record of why, nor un-enrolled without the status.
    AccountSupport::AtomicChange change(vrn, QStringLiteral("ResetApplicationStatus"));
    if (!change.ok())
        return written;
    // The list was filled when the window opened: the student is held and judged again, so a
    // status corrected or a form entered since (here or at another station) is never overridden,
    // and a number given to another account since names nobody this reset may touch. A student
    // renumbered since is the same child: judged and reset under the number it has now.
    const FormSaved held = vrn.CheckRecordAsLoaded(VRN::AccountRef(key, *id), {QStringLiteral("Status")},
                                                   {violationCode(listedStatusWord)},
                                                   QStringLiteral("ResetApplicationStatus"));
    if (held.result != FormSaved::Saved) {
        change.abandon();
        written.result = held.result;
        return written;
    }
    const QString number = held.numberNow.isEmpty() ? QString::number(*id) : held.numberNow;
    const std::optional<QString> latest = vrn.LatestCurrentApplicationDate(number);
    if (!latest) {
        change.fail(3);
        return written;
    }
    if (!(*latest < compareDate)) {
        change.abandon();
        written.result = FormSaved::ChangedElsewhere;
        return written;
    }
    if (!vrn.UPdateStatus(number, status, name)) {
        change.abandon();
        return written;
    }
    if (unenroll) {
        const QDate today = a.clock().today();
        a.ApplicationDate = today.toString(QStringLiteral("yyyy-MM-dd"));
        a.ApplicationMethod = QStringLiteral("Admin");
        a.ApplicationLink = number;
        a.ApplicationNotes =
            QStringLiteral("This status was changed based on not receiving a current application by due date.");
        a.ApplicationStatus = QStringLiteral("X");
        a.ApplicationNumber = QStringLiteral("None");
        a.ApplicationYear = VRN::SchoolYearText(today);
        if (!vrn.ApplicationAddRecord())
            change.abandon();
    }
    if (!change.commit())
        return written;
    written.result = FormSaved::Saved;
    written.numberNow = held.numberNow;
    written.status = status;
    return written;
}

QString ApplicationListed::deletedLink(qint64 number, qint64 key, const QString& identity)
{
    QString link = QStringLiteral("Deleted ") + QString::number(number);
    if (key > 0)
        link += QStringLiteral(" #") + QString::number(key);
    if (key > 0 && !identity.isEmpty())
        link += QStringLiteral(" @") + identity;
    return link;
}

std::optional<QString> ApplicationListed::deletedNumber(const QString& link)
{
    static const QRegularExpression kept(QStringLiteral("^Deleted (\\d+)( #\\d+( @[0-9a-f]+)?)?$"));
    const QRegularExpressionMatch match = kept.match(link);
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1);
}
