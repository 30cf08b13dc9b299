// The saves of the account form and the family form: they write the columns their user changed,
// and tell when another station changed the record since the form loaded it.
#include "store/vrn.h"

#include "app/app.h"
#include "store/account_support.h"

using AccountSupport::accountNumber;
using AccountSupport::AtomicChange;

namespace {

// The first row with the family number: the one the family form loads and saves.
const QString kFirstFamilyRow =
    QStringLiteral("(SELECT rowid FROM Families WHERE FamilyID = ? ORDER BY rowid LIMIT 1)");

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

// The columns to write: those the user changed, less the ones another station changed when the
// user keeps theirs. Fills saved.theirs.
QList<int> columnsToWrite(const QStringList& columns, const QStringList& stored, const VRN::FormEdit& edit,
                          VRN::OnChangedElsewhere onChanged, VRN::FormSaved& saved)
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
        saved.result = FormSaved::Missing;
        return saved;
    }
    const auto stored = storedTexts(*RBData, record.table, columns, record.condition, record.values);
    if (!stored) {
        CheckError(routine, 2);
        return saved;
    }
    saved.stored = *stored;
    for (int i = 0; i < columns.size(); ++i)
        if (i >= loaded.size() || loaded[i] != stored->value(i))
            saved.theirs << columns[i];
    saved.result = saved.theirs.isEmpty() ? FormSaved::Saved : FormSaved::ChangedElsewhere;
    return saved;
}

VRN::FormSaved VRN::SaveRecordEdit(const RecordRef& record, const QStringList& columns, const FormEdit& edit,
                                   OnChangedElsewhere onChanged, const QString& routine)
{
    FormSaved saved;
    if (!isOpen() || columns.isEmpty())
        return saved;
    AtomicChange change(*this, routine);
    if (!change.ok())
        return saved;
    if (!HoldForPosting(record.holdAccounts, false, record.holdFamilies)) {
        change.abandon();
        return saved;
    }
    const FormSaved found = CheckRecordAsLoaded(record, columns, edit.loaded, routine);
    if (found.result == FormSaved::Missing || found.result == FormSaved::Failed) {
        change.abandon();
        saved.result = found.result;
        return saved;
    }
    saved.stored = found.stored;
    const QList<int> write = columnsToWrite(columns, found.stored, edit, onChanged, saved);
    if (!saved.theirs.isEmpty() && onChanged == OnChangedElsewhere::Ask) {
        change.abandon();
        saved.result = FormSaved::ChangedElsewhere;
        return saved;
    }
    if (!write.isEmpty()) {
        const auto [sql, values] = updateOf(record.table, columns, write, edit, record.condition, record.values);
        if (!change.execute(4, sql, values))
            return saved;
    }
    if (!change.commit())
        return saved;
    for (int i : write)
        saved.written << columns[i];
    saved.result = FormSaved::Saved;
    return saved;
}

VRN::FormSaved VRN::SaveAccountForm(const QString& id, const FormEdit& edit, OnChangedElsewhere onChanged)
{
    const auto number = accountNumber(id);
    if (!number || !isOpen())
        return {};
    return SaveRecordEdit({QStringLiteral("Students"), QStringLiteral("ID = ?"), {*number}, {QString::number(*number)}, {}},
                          accountFormColumns(), edit, onChanged, QStringLiteral("SaveOpenRecord"));
}

VRN::FormSaved VRN::FamilyFormSave(const QString& familyID, const FormEdit& edit, OnChangedElsewhere onChanged,
                                   bool updateContact)
{
    FormSaved saved;
    const auto family = accountNumber(familyID);
    if (!family || !isOpen())
        return saved;
    const QString firstRow = QStringLiteral("rowid = ") + kFirstFamilyRow;
    const int studentsColumn = static_cast<int>(familyFormColumns().indexOf(QStringLiteral("Students")));
    AtomicChange change(*this, QStringLiteral("FamilySave"));
    if (!change.ok())
        return saved;
    // The member accounts this save may touch are held before the family, in the order every
    // posting holds its rows, so that the save and a posting never wait for each other.
    QStringList members = AccountSupport::memberIds(edit.values.value(studentsColumn).toString());
    if (auto linked = RBData->select(QStringLiteral("SELECT ID FROM Students WHERE FamilyID = ?"), {*family})) {
        for (int r = 0; r < linked->rowCount(); ++r)
            members << db::RecordSet::asText(linked->at(r, 0));
    } else {
        change.fail(1);
        return saved;
    }
    if (const auto listed = storedTexts(*RBData, QStringLiteral("Families"), {QStringLiteral("Students")}, firstRow,
                                        {*family}))
        members << AccountSupport::memberIds(listed->value(0));
    if (!HoldForPosting(members, false, {QString::number(*family)})) {
        change.abandon();
        return saved;
    }
    if (!change.execute(1, QStringLiteral("UPDATE Families SET Family_Amt = Family_Amt WHERE ") + firstRow, {*family}))
        return saved;
    if (RBData->changes() == 0) {
        // Deleted at another station since it was opened: not made again here.
        saved.result = FormSaved::Missing;
        return saved;
    }
    const QStringList& columns = familyFormColumns();
    const auto stored = storedTexts(*RBData, QStringLiteral("Families"), columns, firstRow, {*family});
    if (!stored) {
        change.fail(2);
        return saved;
    }
    const QList<int> write = columnsToWrite(columns, *stored, edit, onChanged, saved);
    if (!saved.theirs.isEmpty() && onChanged == OnChangedElsewhere::Ask) {
        saved.result = FormSaved::ChangedElsewhere;
        return saved;
    }
    if (!write.isEmpty()) {
        const auto [sql, values] = updateOf(QStringLiteral("Families"), columns, write, edit, firstRow, {*family});
        change.execute(3, sql, values);
    }
    if (write.contains(studentsColumn)) {
        // The member list is what the family holds: an account taken off it stops naming the
        // family, before the listed members are linked again.
        change.execute(9, QStringLiteral("UPDATE Students SET FamilyID = 0 WHERE FamilyID = ?"), {*family});
        for (const QString& member : AccountSupport::memberIds(edit.values.value(studentsColumn).toString())) {
            if (const auto id = accountNumber(member))
                change.execute(11, QStringLiteral("UPDATE Students SET FamilyID = ? WHERE ID = ?"), {*family, *id});
        }
    }
    if (updateContact && change.ok()) {
        // The family's contact data as stored now go to the members its stored list names.
        static const QStringList contact{QStringLiteral("Address"), QStringLiteral("City"), QStringLiteral("State"),
                                         QStringLiteral("Zip"), QStringLiteral("Phone"), QStringLiteral("Email"),
                                         QStringLiteral("Students")};
        const auto now = storedTexts(*RBData, QStringLiteral("Families"), contact, firstRow, {*family});
        if (!now) {
            change.fail(12);
            return saved;
        }
        for (const QString& member : AccountSupport::memberIds(now->value(6))) {
            if (const auto id = accountNumber(member))
                change.execute(10,
                               QStringLiteral("UPDATE Students SET FamilyID = ?, Address = ?, City = ?, State = ?, "
                                              "Zip = ?, Phone = ?, Marked = ? WHERE ID = ?"),
                               {*family, now->value(0), now->value(1), now->value(2), now->value(3), now->value(4),
                                now->value(5), *id});
        }
    }
    if (!change.commit())
        return saved;
    for (int i : write)
        saved.written << columns[i];
    saved.result = FormSaved::Saved;
    return saved;
}
