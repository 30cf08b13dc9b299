// The saves of the account form and the family form: they write the columns their user changed,
// and tell when another station changed the record since the form loaded it.
#include "store/vrn.h"

#include "app/app.h"
#include "store/account_support.h"
#include "store/family_forms.h"
#include "store/held_save.h"

#include <algorithm>

using AccountSupport::accountNumber;
using AccountSupport::AtomicChange;

namespace {

// The first row with the family number: the one the family form loads and saves.
const QString kFirstFamilyRow =
    QStringLiteral("(SELECT rowid FROM Families WHERE FamilyID = ? ORDER BY rowid LIMIT 1)");

// Two texts of one number column: the same whole number, however it is written ("101", "101.0").
bool sameNumber(const QString& stored, const QString& loaded)
{
    const auto a = accountNumber(stored);
    const auto b = accountNumber(loaded);
    return a && b ? *a == *b : stored == loaded;
}

// The stored texts of the columns of the row a condition names; nothing when no row or a failure
// (the connection's error state tells them apart).
std::optional<QStringList> storedTexts(db::Connection& c, const QString& table, const QStringList& columns,
                                       const QString& condition, const db::Params& values)
{
    auto rows = c.select(QStringLiteral("SELECT ") + columns.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") +
                             table + QStringLiteral(" WHERE ") + condition,
                         values);
    if (!rows || rows->rowCount() == 0)
        return std::nullopt;
    rows->moveFirst();
    QStringList texts;
    for (int i = 0; i < columns.size(); ++i)
        texts << rows->text(i);
    return texts;
}

// A record known by its key that is gone: its number given to another record since (OtherRecord), or
// to none (Missing); Failed when that could not be read.
VRN::FormSaved::Result gone(db::Connection& c, const VRN::RecordRef& record)
{
    if (record.numberColumn.isEmpty())
        return VRN::FormSaved::Missing;
    const auto number = accountNumber(record.number);
    if (!number)
        return VRN::FormSaved::Missing;
    auto rows = c.select(QStringLiteral("SELECT COUNT(*) FROM ") + record.table + QStringLiteral(" WHERE ") +
                             record.numberColumn + QStringLiteral(" = ?"),
                         {*number});
    if (!rows)
        return VRN::FormSaved::Failed;
    return db::RecordSet::asInteger(rows->value(0)) > 0 ? VRN::FormSaved::OtherRecord : VRN::FormSaved::Missing;
}


// "UPDATE table SET a = ?, b = ? WHERE condition" of the columns, with their values and the
// condition's values.
std::pair<QString, db::Params> updateOf(const QString& table, const QStringList& columns, const QList<int>& write,
                                        const VRN::FormEdit& edit, const QString& condition,
                                        const db::Params& conditionValues)
{
    QStringList sets;
    db::Params values;
    for (int i : write) {
        sets << columns[i] + QStringLiteral(" = ?");
        values << edit.values.value(i);
    }
    return {QStringLiteral("UPDATE ") + table + QStringLiteral(" SET ") + sets.join(QStringLiteral(", ")) +
                QStringLiteral(" WHERE ") + condition,
            values + conditionValues};
}

}  // namespace

QList<int> VRN::columnsToWrite(const QStringList& columns, const QStringList& stored, const FormEdit& edit,
                               OnChangedElsewhere onChanged, FormSaved& saved)
{
    QList<int> write;
    for (int i = 0; i < columns.size(); ++i) {
        // A form that could not read the record at its load knows nothing of it: every column
        // counts as changed elsewhere. A text that another station's save of the same form only
        // put in the form's own form (the block flags written out, the status upper-cased) is no
        // change of theirs.
        const bool theirs = i >= edit.loaded.size() ||
                            (edit.loaded[i] != stored.value(i) &&
                             (i >= edit.tidied.size() || edit.tidied[i] != stored.value(i)));
        if (theirs)
            saved.theirs << columns[i];
        const bool mine = edit.changed.value(i);
        // A column the user left alone that the form writes in its own form (the status upper-
        // cased, the block flags or the e-mail pair written out) is put in that form as before,
        // but never over another station's change.
        const bool tidied = !mine && !theirs && db::RecordSet::asText(edit.values.value(i)) != stored.value(i);
        if ((mine && !(theirs && onChanged == VRN::OnChangedElsewhere::KeepTheirs)) || tidied)
            write << i;
    }
    return write;
}

const QStringList& VRN::accountFormColumns()
{
    static const QStringList columns{
        QStringLiteral("Address"), QStringLiteral("Block_Activity"), QStringLiteral("City"),   QStringLiteral("FamilyID"),
        QStringLiteral("First"),   QStringLiteral("Grade"),          QStringLiteral("Last"),   QStringLiteral("Note"),
        QStringLiteral("Phone"),   QStringLiteral("Pin"),            QStringLiteral("State"),  QStringLiteral("Status"),
        QStringLiteral("Teacher"), QStringLiteral("Track"),          QStringLiteral("Zip"),    QStringLiteral("Email"),
        QStringLiteral("EnrollmentDate"), QStringLiteral("BirthDate")};
    return columns;
}

const QStringList& VRN::familyFormColumns()
{
    static const QStringList columns{QStringLiteral("First"),  QStringLiteral("Last"),   QStringLiteral("Address"),
                                     QStringLiteral("City"),   QStringLiteral("State"),  QStringLiteral("Zip"),
                                     QStringLiteral("Phone"),  QStringLiteral("Email"),  QStringLiteral("Students"),
                                     QStringLiteral("Status"), QStringLiteral("FamilyPIN")};
    return columns;
}

std::optional<QStringList> VRN::AccountFormStored(const QString& id)
{
    const auto number = accountNumber(id);
    if (!number || !isOpen())
        return std::nullopt;
    return storedTexts(*RBData, QStringLiteral("Students"), accountFormColumns(), QStringLiteral("ID = ?"), {*number});
}

std::optional<QStringList> VRN::FamilyFormStored(const QString& familyID)
{
    const auto family = accountNumber(familyID);
    if (!family || !isOpen())
        return std::nullopt;
    return storedTexts(*RBData, QStringLiteral("Families"), familyFormColumns(),
                       QStringLiteral("rowid = ") + kFirstFamilyRow, {*family});
}

std::optional<QStringList> VRN::RecordStored(const RecordRef& record, const QStringList& columns)
{
    if (!isOpen() || columns.isEmpty())
        return std::nullopt;
    return storedTexts(*RBData, record.table, columns, record.condition, record.values);
}

VRN::FormSaved VRN::CheckRecordAsLoaded(const RecordRef& record, const QStringList& columns,
                                        const QStringList& loaded, const QString& routine)
{
    FormSaved saved;
    if (!isOpen() || columns.isEmpty())
        return saved;
    // Held first (a write that changes nothing), so that the comparison still holds when the
    // caller goes on to change or delete the row.
    const QString& first = columns.first();
    if (!RBData->execute(QStringLiteral("UPDATE ") + record.table + QStringLiteral(" SET ") + first +
                             QStringLiteral(" = ") + first + QStringLiteral(" WHERE ") + record.condition,
                         record.values)) {
        CheckError(routine, 1);
        return saved;
    }
    if (RBData->changes() == 0) {
        saved.result = gone(*RBData, record);
        if (saved.result == FormSaved::Failed)
            CheckError(routine, 5);
        return saved;
    }
    // Who the row is comes first: a number given to another record since the load names a row
    // whose other columns may well match (a new account's defaults), and it is not the user's.
    if (!record.whoColumns.isEmpty()) {
        const auto who = storedTexts(*RBData, record.table, record.whoColumns, record.condition, record.values);
        if (!who) {
            CheckError(routine, 3);
            return saved;
        }
        if (*who != record.who) {
            saved.result = FormSaved::OtherRecord;
            return saved;
        }
    }
    const auto stored = storedTexts(*RBData, record.table, columns, record.condition, record.values);
    if (!stored) {
        CheckError(routine, 2);
        return saved;
    }
    if (!record.numberColumn.isEmpty()) {
        const auto number = storedTexts(*RBData, record.table, {record.numberColumn}, record.condition, record.values);
        if (!number) {
            CheckError(routine, 3);
            return saved;
        }
        if (!sameNumber(number->value(0), record.number))
            saved.numberNow = number->value(0);
    }
    saved.stored = *stored;
    for (int i = 0; i < columns.size(); ++i)
        if (i >= loaded.size() || loaded[i] != stored->value(i))
            saved.theirs << columns[i];
    saved.result = saved.theirs.isEmpty() ? FormSaved::Saved : FormSaved::ChangedElsewhere;
    return saved;
}

QStringList VRN::accountWhoColumns()
{
    return {QStringLiteral("Last"), QStringLiteral("First")};
}

VRN::RecordRef VRN::AccountRef(qint64 key, qint64 id)
{
    RecordRef ref{QStringLiteral("Students"), QStringLiteral("rowid = ?"), {key}, {QString::number(id)}, {}};
    ref.key = key;
    ref.numberColumn = QStringLiteral("ID");
    ref.number = QString::number(id);
    ref.askIfMineOnly = accountWhoColumns();
    return ref;
}

VRN::RecordRef VRN::AccountNumbered(qint64 id)
{
    return {QStringLiteral("Students"), QStringLiteral("ID = ?"), {id}, {QString::number(id)}, {}};
}

std::optional<qint64> VRN::AccountKey(qint64 id)
{
    if (!isOpen())
        return std::nullopt;
    auto rows = RBData->select(QStringLiteral("SELECT rowid FROM Students WHERE ID = ?"), {id});
    if (!rows)
        return std::nullopt;
    return rows->rowCount() == 0 ? 0 : db::RecordSet::asInteger(rows->at(0, 0));
}

std::optional<qint64> VRN::FamilyKey(qint64 familyID)
{
    if (!isOpen())
        return std::nullopt;
    auto rows = RBData->select(kFirstFamilyRow.mid(1, kFirstFamilyRow.size() - 2), {familyID});
    if (!rows)
        return std::nullopt;
    return rows->rowCount() == 0 ? 0 : db::RecordSet::asInteger(rows->at(0, 0));
}

QStringList VRN::familyWhoColumns()
{
    return {QStringLiteral("Last"), QStringLiteral("First")};
}

VRN::RecordRef VRN::FamilyRef(qint64 key, qint64 familyID)
{
    RecordRef ref{QStringLiteral("Families"), QStringLiteral("rowid = ?"), {key}, {}, {QString::number(familyID)}};
    ref.key = key;
    ref.numberColumn = QStringLiteral("FamilyID");
    ref.number = QString::number(familyID);
    ref.askIfMineOnly = familyWhoColumns();
    return ref;
}

VRN::RecordRef VRN::FamilyNumbered(qint64 familyID)
{
    return {QStringLiteral("Families"), QStringLiteral("rowid = ") + kFirstFamilyRow, {familyID}, {},
            {QString::number(familyID)}};
}

VRN::FormSaved VRN::RecordNow(const RecordRef& record)
{
    FormSaved now;
    if (!isOpen())
        return now;
    const QString column = record.numberColumn.isEmpty() ? QStringLiteral("1") : record.numberColumn;
    auto rows = RBData->select(QStringLiteral("SELECT ") + column + QStringLiteral(" FROM ") + record.table +
                                   QStringLiteral(" WHERE ") + record.condition,
                               record.values);
    if (!rows)
        return now;
    if (rows->rowCount() == 0) {
        now.result = gone(*RBData, record);
        return now;
    }
    const QString number = rows->text(0);
    if (!record.numberColumn.isEmpty() && !sameNumber(number, record.number))
        now.numberNow = number;
    now.result = FormSaved::Saved;
    return now;
}

VRN::ListedNow VRN::ListedRecordNow(bool families, qint64 key, qint64 number)
{
    ListedNow listed;
    static_cast<FormSaved&>(listed) = RecordNow(families ? FamilyRef(key, number) : AccountRef(key, number));
    if (listed.result == FormSaved::Saved && !listed.numberNow.isEmpty()) {
        const auto holder = families ? FamilyKey(number) : AccountKey(number);
        if (!holder)
            listed.result = FormSaved::Failed;
        else
            listed.numberTaken = *holder != 0 && *holder != key;
    }
    return listed;
}

QString VRN::PassedOver(bool families, const QString& number, const ListedNow& now)
{
    const QString what = families ? QStringLiteral("family ") : QStringLiteral("account ");
    const QString whose = families ? QStringLiteral("family") : QStringLiteral("student's account");
    switch (now.result) {
    case FormSaved::Missing:
        return what + number + QStringLiteral(" is no longer in the data file");
    case FormSaved::OtherRecord:
        return QStringLiteral("the ") + what + QStringLiteral("listed as ") + number + QStringLiteral(" is gone, and ") +
               number + QStringLiteral(" is another ") + whose + QStringLiteral(" now");
    case FormSaved::Saved:
        if (!now.numberTaken)
            return {};
        return QStringLiteral("the ") + what + QStringLiteral("listed as ") + number + QStringLiteral(" is now numbered ") +
               now.numberNow + QStringLiteral(", and ") + number + QStringLiteral(" is another ") + whose +
               QStringLiteral(" now");
    default:
        return what + number + QStringLiteral(" could not be read");
    }
}

QString VRN::NowNumbered(const QString& what, const QString& number, const QString& now, const QString& told)
{
    return QStringLiteral("The ") + what + QLatin1Char(' ') + number + QStringLiteral(" is now numbered ") + now +
           QStringLiteral("; ") + told;
}

QString VRN::NowAnother(const QString& number, const QString& whose, const QString& notDone)
{
    return number + QStringLiteral(" is now another ") + whose + QStringLiteral("; nothing was ") + notDone +
           QStringLiteral(".");
}

QString VRN::NoLonger(const QString& what, const QString& number, const QString& notDone)
{
    return QStringLiteral("No ") + what + QLatin1Char(' ') + number + QStringLiteral(" is stored any more; nothing was ") +
           notDone + QStringLiteral(".");
}

QString VRN::HeldByPosting(const QString& what, const QString& again)
{
    return HeldSave::message(what, QStringLiteral("the form"), again);
}

QString HeldSave::message(const QString& what, const QString& where, const QString& again)
{
    // On the server the rows are held by another station that changes many of them in one go: a
    // report posting, an import, a restore, a bulk change. A data file has no other station, and
    // this station's windows, till and postings all write through its one connection, so none of
    // them keeps a save of its own waiting: only another program that has the file open (a copy
    // tool, a program on another computer that shares the file) does.
    const QString holder = app().postgres ? QStringLiteral("Another station is posting a report, importing, restoring "
                                                           "or changing many accounts at the moment")
                                          : QStringLiteral("Another program is using the data file");
    return holder + QStringLiteral(", so ") + what + QStringLiteral(" could not be saved now. Your changes are still in ") +
           where + QStringLiteral(": ") + again + QStringLiteral(" in a moment.");
}

VRN::FormSaved VRN::SaveRecordEdit(const RecordRef& record, const QStringList& columns, const FormEdit& edit,
                                   OnChangedElsewhere onChanged, const QString& routine)
{
    FormSaved saved;
    if (!isOpen() || columns.isEmpty())
        return saved;
    const AccountSupport::BoundedWait wait(*this);
    const auto failed = [&wait] { return wait.ranOut() ? FormSaved::Held : FormSaved::Failed; };
    AtomicChange change(*this, routine);
    if (!change.ok()) {
        saved.result = failed();
        return saved;
    }
    if (!HoldForPosting(record.holdAccounts, false, record.holdFamilies)) {
        change.abandon();
        saved.result = failed();
        return saved;
    }
    const FormSaved found = CheckRecordAsLoaded(record, columns, edit.loaded, routine);
    // Asked once the record was reached: a lost server has been met and told by then.
    if (found.result != FormSaved::Failed)
        saved.restored = record.restoreMark && RestoredSince(record.table, record.restoreMark, record.key);
    if (found.result == FormSaved::Missing || found.result == FormSaved::Failed ||
        found.result == FormSaved::OtherRecord) {
        change.abandon();
        saved.result = found.result == FormSaved::Failed ? failed() : found.result;
        return saved;
    }
    saved.stored = found.stored;
    saved.numberNow = found.numberNow;
    const QList<int> write = columnsToWrite(columns, found.stored, edit, onChanged, saved);
    const bool askFirst = std::any_of(saved.theirs.cbegin(), saved.theirs.cend(), [&](const QString& column) {
        return saved.restored || !record.askIfMineOnly.contains(column) || edit.changed.value(columns.indexOf(column));
    });
    if (askFirst && onChanged == OnChangedElsewhere::Ask) {
        change.abandon();
        saved.result = FormSaved::ChangedElsewhere;
        return saved;
    }
    if (!write.isEmpty()) {
        const auto [sql, values] = updateOf(record.table, columns, write, edit, record.condition, record.values);
        if (!change.execute(4, sql, values)) {
            saved.result = failed();
            return saved;
        }
    }
    if (!change.commit()) {
        saved.result = failed();
        return saved;
    }
    for (int i : write)
        saved.written << columns[i];
    saved.result = FormSaved::Saved;
    return saved;
}

namespace {

// The accounts among ids that name a family other than this one now, as listed.
std::optional<QVector<VRN::FamilyMember>> ofOtherFamilies(db::Connection& c, qint64 family, const QStringList& ids)
{
    QVector<VRN::FamilyMember> others;
    for (const QString& id : ids) {
        const auto number = accountNumber(id);
        if (!number)
            continue;
        auto rows = c.select(QStringLiteral("SELECT FamilyID FROM Students WHERE ID = ?"), {*number});
        if (!rows)
            return std::nullopt;
        if (rows->rowCount() == 0)
            continue;
        const QString named = db::RecordSet::asText(rows->at(0, 0));
        const auto theirs = AccountSupport::familyNumber(named);
        if (theirs && *theirs != family &&
            std::none_of(others.cbegin(), others.cend(), [&](const VRN::FamilyMember& m) { return m.id == id; }))
            others.push_back({id, QString::number(*theirs)});
    }
    return others;
}

}  // namespace

std::optional<QVector<VRN::FamilyMember>> VRN::MembersOfOtherFamilies(qint64 familyID, const QStringList& memberIDs)
{
    if (!isOpen())
        return std::nullopt;
    return ofOtherFamilies(*RBData, familyID, memberIDs);
}

VRN::FamilySaved FamilyForms::Save(VRN& vrn, const QString& familyID, qint64 key, const VRN::FormEdit& edit,
                                   const QVector<VRN::ShownAccount>& shownMembers, VRN::OnChangedElsewhere onChanged,
                                   bool updateContact, const std::optional<QString>& restoreMark)
{
    using FormSaved = VRN::FormSaved;
    VRN::FamilySaved saved;
    const auto family = accountNumber(familyID);
    if (!family || !vrn.isOpen())
        return saved;
    db::Connection& c = *vrn.RBData;
    const QString firstRow = QStringLiteral("rowid = ") + kFirstFamilyRow;
    const int studentsColumn = static_cast<int>(VRN::familyFormColumns().indexOf(QStringLiteral("Students")));
    const AccountSupport::BoundedWait wait(vrn);
    const auto failed = [&wait] { return wait.ranOut() ? FormSaved::Held : FormSaved::Failed; };
    AtomicChange change(vrn, QStringLiteral("FamilySave"));
    if (!change.ok())
        return saved;
    // The member accounts this save may touch are held before the family, in the order every
    // posting holds its rows, so that the save and a posting never wait for each other: the
    // members under the numbers shown and those they have as last read (once held, they are read
    // again by key), those that name the family now and those its stored list names.
    QStringList members = AccountSupport::memberIds(edit.values.value(studentsColumn).toString());
    {
        VRN::FamilySaved unheld;
        const auto seen = MembersNow(vrn, shownMembers, unheld);
        if (!seen) {
            change.fail(14);
            return saved;
        }
        for (const qint64 id : *seen)
            members << QString::number(id);
    }
    if (auto linked = c.select(QStringLiteral("SELECT ID FROM Students WHERE FamilyID = ?"), {*family})) {
        for (int r = 0; r < linked->rowCount(); ++r)
            members << db::RecordSet::asText(linked->at(r, 0));
    } else {
        change.fail(1);
        return saved;
    }
    if (const auto stored = storedTexts(c, QStringLiteral("Families"), {QStringLiteral("Students")}, firstRow,
                                        {*family}))
        members << AccountSupport::memberIds(stored->value(0));
    // The family the user edited, known by its lasting key: the number given to another household
    // since the load is not it.
    VRN::RecordRef record = VRN::FamilyRef(key, *family);
    record.holdAccounts = members;
    record.restoreMark = restoreMark;
    const auto unsaved = [&](FormSaved::Result result) {
        change.abandon();
        saved.written.clear();
        saved.result = result;
        return saved;
    };
    // The members the window showed, as they are now: held first, so that no Change ID moves them
    // between this read and the write. The member list the save writes names them by their
    // numbers now.
    VRN::FamilySaved found;
    std::optional<QList<qint64>> now;
    VRN::FormEdit asNow = edit;
    {
        if (!vrn.HoldForPosting(members, false)) {
            change.abandon();
            saved.result = failed();
            return saved;
        }
        now = MembersNow(vrn, shownMembers, found);
        if (!now) {
            change.fail(14);
            return unsaved(failed());
        }
        if (studentsColumn >= 0 && found.memberGone.isEmpty() && studentsColumn < asNow.values.size())
            asNow.values[studentsColumn] = MemberListText(*now);
    }
    static_cast<FormSaved&>(saved) =
        vrn.SaveRecordEdit(record, VRN::familyFormColumns(), asNow, onChanged, QStringLiteral("FamilySave"));
    if (saved.result != FormSaved::Saved) {
        change.abandon();
        return saved;
    }
    // Its members are linked by its number: renumbered at another station since the load, it is
    // saved under its number now, opened again.
    if (!saved.numberNow.isEmpty())
        return unsaved(FormSaved::Failed);
    // A member gone since the window showed it, its number another account's or none's, is
    // linked to nothing: nothing is saved, and the user is told.
    if (!found.memberGone.isEmpty()) {
        saved.memberGone = found.memberGone;
        saved.memberNumberTaken = found.memberNumberTaken;
        return unsaved(FormSaved::Failed);
    }
    // The accounts this save links: the listed ones when the list is written, and with
    // updateContact those the stored list names now (the family's contact data as stored now go
    // to them).
    static const QStringList contactColumns{QStringLiteral("Address"), QStringLiteral("City"),
                                            QStringLiteral("State"),   QStringLiteral("Zip"),
                                            QStringLiteral("Phone"),   QStringLiteral("Email"),
                                            QStringLiteral("Students")};
    const bool relink = saved.written.contains(QStringLiteral("Students"));
    QStringList linking;
    if (relink)
        for (const qint64 id : *now)
            linking << QString::number(id);
    std::optional<QStringList> contact;
    if (updateContact) {
        contact = storedTexts(c, QStringLiteral("Families"), contactColumns, firstRow, {*family});
        if (!contact) {
            change.fail(12);
            return unsaved(failed());
        }
        linking << AccountSupport::memberIds(contact->value(6));
    }
    // An account another station put into another family since it was listed here stays there:
    // its meals are charged to the family it names, which lists it. It is named by the number the
    // window shows.
    auto others = ofOtherFamilies(c, *family, linking);
    if (!others) {
        change.fail(13);
        return unsaved(failed());
    }
    if (!others->isEmpty()) {
        for (VRN::FamilyMember& other : *others) {
            const qsizetype at = now->indexOf(accountNumber(other.id).value_or(0));
            if (at >= 0)
                other.id = QString::number(shownMembers[at].id);
        }
        saved.otherFamilies = *others;
        return unsaved(FormSaved::Failed);
    }
    if (relink) {
        // The member list is what the family holds: an account taken off it stops naming the
        // family, before the listed members are linked again, each the account the window showed.
        change.execute(9, QStringLiteral("UPDATE Students SET FamilyID = 0 WHERE FamilyID = ?"), {*family});
        for (const VRN::ShownAccount& member : shownMembers)
            change.execute(11, QStringLiteral("UPDATE Students SET FamilyID = ? WHERE rowid = ?"), {*family, member.key});
        // Linked here, a member leaves every other family's list it stood in.
        for (const qint64 id : *now) {
            if (!change.ok())
                break;
            const auto outOf = vrn.ListOnlyIn(id, *family);
            if (!outOf)
                change.abandon();
            else
                for (const QString& other : *outOf)
                    saved.takenOutOf.push_back({QString::number(id), other});
        }
    }
    if (contact) {
        // The list written is the members shown, by key; a list kept as another station stored it
        // names its members by their numbers as stored.
        const QString set = QStringLiteral("UPDATE Students SET FamilyID = ?, Address = ?, City = ?, State = ?, "
                                           "Zip = ?, Phone = ?, Marked = ? WHERE ");
        const db::Params values{*family,           contact->value(0), contact->value(1), contact->value(2),
                                contact->value(3), contact->value(4), contact->value(5)};
        if (relink) {
            for (const VRN::ShownAccount& member : shownMembers)
                change.execute(10, set + QStringLiteral("rowid = ?"), values + db::Params{member.key});
        } else {
            // Linked again here, each leaves every other family's list that still names it.
            for (const QString& member : AccountSupport::memberIds(contact->value(6))) {
                const auto id = accountNumber(member);
                if (!id || !change.ok())
                    continue;
                change.execute(10, set + QStringLiteral("ID = ?"), values + db::Params{*id});
                const auto outOf = change.ok() ? vrn.ListOnlyIn(*id, *family) : std::nullopt;
                if (!outOf)
                    change.abandon();
                else
                    for (const QString& other : *outOf)
                        saved.takenOutOf.push_back({QString::number(*id), other});
            }
        }
    }
    if (!change.commit())
        return unsaved(failed());
    // Said only where the list written names them so.
    if (relink)
        saved.membersRenumbered = found.membersRenumbered;
    return saved;
}
