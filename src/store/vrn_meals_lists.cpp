// Lists of pending entries for the till, the meal report and the deposit windows, and the
// account pick lists of the till and the deposit window.
#include "store/vrn.h"

#include "app/app.h"

namespace {

// The text stops at WHERE, so each use appends KindCondition() and an order, and binds KindValue()
// as the one parameter. The row id is read back under the alias RowKey.
const QString kSelectMeal = QStringLiteral("SELECT rowid AS RowKey, MealAmt, AlaCarte, MealID, MealName, MealTrans, "
                                           "MealDate, TransNumber, MealType, Guid FROM Meal WHERE ");
// The row id comes last to settle ties, so entries sharing a date and number list in the same
// order on each load.
const QString kEntryOrder = QStringLiteral(" ORDER BY MealDate, TransNumber, rowid");

}  // namespace

// The list is emptied before anything can fail: without a connection it stays empty silently, and
// after a failed select it stays empty with the database's message shown.
void VRN::GetLunchData(const QString& type, RowSink& list)
{
    list.clear();
    if (!RBData)
        return;
    auto rows = RBData->select(kSelectMeal + KindCondition() + kEntryOrder, {KindValue(type)});
    if (!rows) {
        app().ui().message(RBData->errorMessage());
        return;
    }
    for (rows->moveFirst(); !rows->eof(); rows->moveNext()) {
        // Cells go by position, and the two blanks hold places 4 and 7 (counted from 0), which
        // keeps RowKey at 8 and Guid at 9.
        list.addRow({rows->text(QStringLiteral("MealID")), rows->text(QStringLiteral("MealName")),
                     rows->text(QStringLiteral("MealAmt")), rows->text(QStringLiteral("MealDate")), QString(),
                     rows->text(QStringLiteral("TransNumber")), rows->text(QStringLiteral("AlaCarte")), QString(),
                     rows->text(QStringLiteral("RowKey")), rows->text(QStringLiteral("Guid"))});
    }
}

// The caller's statement must yield columns named Last, First, ID and rowid, since the rows are
// read by those names. Without a connection the list is left as it was.
void VRN::DisplayLRM(const QString& statement, const db::Params& params, RowSink& list)
{
    if (!RBData)
        return;
    auto rows = RBData->select(statement, params);
    if (!rows) {
        // The list keeps what it showed; the operator sees why nothing was listed.
        CheckError(QStringLiteral("LunchDisplayStudents"), 1);
        return;
    }
    // Filling starts only once the rows are in hand, so neither early return leaves a beginFill()
    // without its endFill().
    list.beginFill();
    list.clear();
    for (rows->moveFirst(); !rows->eof(); rows->moveNext()) {
        list.addRow({rows->text(QStringLiteral("Last")) + QStringLiteral(", ") + rows->text(QStringLiteral("First")),
                     rows->text(QStringLiteral("ID")), rows->text(QStringLiteral("rowid"))});
    }
    // The final order comes from the joined "Last, First" text in column 0, whatever order the
    // statement gave.
    list.sortByColumn(0);
    list.endFill();
    CheckError(QStringLiteral("LunchDisplayStudents"), 1);
}

// Returns false only when the entries could not be read. An order outside -1 to 2 runs no query
// and returns true with the list emptied.
bool VRN::MealLoadReport(const QString& kind, qint64 order, RowSink& list)
{
    list.clear();
    QString orderBy;
    switch (order) {
    case -1:
    case 0:
        orderBy = kEntryOrder;
        break;
    case 1:
        orderBy = QStringLiteral(" ORDER BY MealType, MealName, rowid");
        break;
    case 2:
        orderBy = QStringLiteral(" ORDER BY MealType, MealID, rowid");
        break;
    default:
        return true;
    }
    // A missing connection becomes a null result here, so it is reported like a failed select.
    auto rows = RBData ? RBData->select(kSelectMeal + KindCondition() + orderBy, {KindValue(kind)}) : nullptr;
    if (!rows) {
        // An empty list would look like nothing pending: the failure is said, as the deposit
        // lists say theirs.
        app().ui().beep();
        app().ui().message(QStringLiteral("error MealLoadReport"));
        return false;
    }
    for (rows->moveFirst(); !rows->eof(); rows->moveNext()) {
        // MealTrans and MealType have cells here, which puts RowKey at position 9 and Guid at 10,
        // one further along than in GetLunchData.
        list.addRow({rows->text(QStringLiteral("MealID")), rows->text(QStringLiteral("MealName")),
                     rows->text(QStringLiteral("MealAmt")), rows->text(QStringLiteral("MealDate")),
                     rows->text(QStringLiteral("MealTrans")), rows->text(QStringLiteral("TransNumber")),
                     rows->text(QStringLiteral("AlaCarte")), rows->text(QStringLiteral("MealType")), QString(),
                     rows->text(QStringLiteral("RowKey")), rows->text(QStringLiteral("Guid"))});
    }
    return true;
}

namespace {

// Shared by both deposit lists, which differ only in the amount's form and the failure text. A
// missing connection leaves the list empty with no message.
void loadDeposits(VRN& vrn, RowSink& list, bool moneyForm, const QString& failure)
{
    list.clear();
    if (!vrn.RBData)
        return;
    auto rows = vrn.RBData->select(kSelectMeal + VRN::KindCondition() + kEntryOrder,
                                   {VRN::KindValue(QStringLiteral("D"))});
    if (!rows) {
        // An empty list would look like no deposits pending: the failure is said.
        app().ui().beep();
        app().ui().message(failure);
        return;
    }
    for (rows->moveFirst(); !rows->eof(); rows->moveNext()) {
        const QString amount = rows->text(QStringLiteral("MealAmt"));
        // No blank cells in this layout: RowKey is at position 7 and Guid at 8.
        list.addRow({rows->text(QStringLiteral("MealID")), rows->text(QStringLiteral("MealName")),
                     moneyForm ? App::SDollars(amount) : amount, rows->text(QStringLiteral("MealDate")),
                     rows->text(QStringLiteral("MealTrans")), rows->text(QStringLiteral("TransNumber")),
                     rows->text(QStringLiteral("AlaCarte")), rows->text(QStringLiteral("RowKey")),
                     rows->text(QStringLiteral("Guid"))});
    }
}

}  // namespace

void VRN::DepLoadDep(RowSink& list)
{
    loadDeposits(*this, list, true, QStringLiteral("error DepLoadDep"));
}

// Amounts are passed on as the stored text, where DepLoadDep puts them through App::SDollars.
void VRN::DepLoadReport(RowSink& list)
{
    loadDeposits(*this, list, false, QStringLiteral("error DepLoadReport"));
}

