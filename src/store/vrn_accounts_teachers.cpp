// Teacher and grade lists built from the accounts, the photo palette's account list, grades.
#include "store/vrn.h"

#include "app/app.h"
#include "store/account_support.h"

using AccountSupport::accountNumber;

namespace {

// The distinct values of one column over the real accounts, as the database sorts text.
void distinctValues(VRN& vrn, const QString& sql, const QString& routine, RowSink& list)
{
    // The list is emptied before the read, so a closed database or a failed query leaves it blank
    // instead of showing old values.
    list.beginFill();
    list.clear();
    // A null result means either a closed database or a failed query. The second isOpen test below
    // separates them, so only a failed query goes to CheckError.
    auto rows = vrn.isOpen() ? vrn.RBData->select(sql) : nullptr;
    if (rows) {
        for (rows->moveFirst(); !rows->eof(); rows->moveNext())
            list.addRow({rows->text(0)});
    } else if (vrn.isOpen()) {
        vrn.CheckError(routine, 1);
    }
    list.endFill();
}

}  // namespace

void VRN::TeacherGenerate(RowSink& list)
{
    // Teachers is set back to a single blank entry, and the names read go to the list alone.
    app().Teachers = QStringList{QString()};
    distinctValues(*this, QStringLiteral("SELECT DISTINCT Teacher FROM Students WHERE ID > 0 ORDER BY Teacher"),
                   QStringLiteral("TeachersGenerate"), list);
}

void VRN::GradeGenerate(RowSink& list)
{
    app().Grades = QStringList{QString()};
    distinctValues(*this, QStringLiteral("SELECT DISTINCT Grade FROM Students WHERE ID > 0 ORDER BY Grade"),
                   QStringLiteral("GradeGenerate"), list);
}

// Runs the same query as TeacherGenerate but leaves the Teachers list of App untouched, so this
// menu can be filled without resetting it.
void VRN::TeacherGenerateSASLink(RowSink& menu)
{
    distinctValues(*this, QStringLiteral("SELECT DISTINCT Teacher FROM Students WHERE ID > 0 ORDER BY Teacher"),
                   QStringLiteral("TeachersGenerate"), menu);
}

// Failed and empty reads return before the list is cleared, so its earlier rows stay in place.
// Only a failed read brings up the message.
void VRN::DisplaySASLinkData(const ListCondition& condition, RowSink& list)
{
    if (!isOpen())
        return;
    auto rows = RBData->select(condition.selectFrom(QStringLiteral("Students"), QStringLiteral("ID > 0")),
                               condition.values());
    if (!rows) {
        CheckError(QStringLiteral("countStudentCursor"), 1);
        app().ui().message(QStringLiteral("there are no matches"));
        return;
    }
    if (rows->rowCount() < 1)
        return;
    list.beginFill();
    list.clear();
    for (rows->moveFirst(); !rows->eof(); rows->moveNext())
        list.addRow({rows->text(QStringLiteral("ID")), rows->text(QStringLiteral("Last")),
                     rows->text(QStringLiteral("First"))});
    // There is at least one row by now, because an empty result has already returned.
    list.selectRow(0);
    list.endFill();
}

// An empty answer can mean a blank grade, an unknown account, a bad number, a closed database or a
// failed read, and the caller cannot tell which.
QString VRN::GradeGet(const QString& id)
{
    const auto number = accountNumber(id);
    if (!number || !isOpen())
        return {};
    auto rows = RBData->select(QStringLiteral("SELECT Grade FROM Students WHERE ID = ?"), {*number});
    if (!rows || rows->rowCount() == 0)
        return {};
    return rows->text(0);
}
