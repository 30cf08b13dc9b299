// The account list and class menu of the photo window's account palette.
#include "store/vrn.h"

#include "app/app.h"

// Without a teacher the list covers all classes; with one, it is narrowed to that class, and
// withoutPhoto narrows either further.
void VRN::DisplaySASLinkData(RowSink& list, const std::optional<QString>& teacher, bool withoutPhoto)
{
    if (!isOpen())
        return;
    QString sql = QStringLiteral("SELECT ID, First, Last, rowid FROM Students WHERE ID > 0");
    db::Params params;
    if (teacher) {
        sql += QStringLiteral(" AND Teacher = ?");
        params << *teacher;
    }
    if (withoutPhoto)
        sql += QStringLiteral(" AND NOT EXISTS (SELECT 1 FROM Pictures WHERE Pictures.PictureID = Students.ID)");
    sql += QStringLiteral(" ORDER BY ID");
    auto rows = RBData->select(sql, params);
    if (!rows) {
        CheckError(QStringLiteral("DisplaySASLinkData"), 1);
        return;
    }
    // Returning before the clear leaves the list's present rows in place, and means selectRow(0)
    // below has a row to select.
    if (rows->rowCount() == 0)
        return;
    list.beginFill();
    list.clear();
    // Last goes ahead of First: a record read as 12, Ann, Lee, 7 is added as 12, Lee, Ann, 7.
    for (rows->moveFirst(); !rows->eof(); rows->moveNext())
        list.addRow({rows->text(0), rows->text(2), rows->text(1), rows->text(3)});
    list.selectRow(0);
    list.endFill();
}

// A closed database and a failed read both give an empty list; only the failed read goes through
// CheckError.
QStringList VRN::TeacherGenerateSASLink()
{
    QStringList names;
    if (!isOpen())
        return names;
    auto rows = RBData->select(QStringLiteral("SELECT DISTINCT Teacher FROM Students WHERE Teacher IS NOT NULL ORDER BY Teacher"));
    if (!rows) {
        CheckError(QStringLiteral("TeachersGenerate"), 1);
        return names;
    }
    for (rows->moveFirst(); !rows->eof(); rows->moveNext())
        names << rows->text(0);
    return names;
}
