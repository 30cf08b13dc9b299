// Account lists: the account manager's list, the list wizard's table, counts and class lists.
#include "store/vrn.h"

#include "app/app.h"
#include "store/account_support.h"

using AccountSupport::accountNumber;

namespace {

// Runs account queries on Students and Families and turns the results into list rows, counts, a
// count with a total, or one holder's name. A query comes either as finished text with its bound
// values or as a ListCondition, which selectFrom combines with one of the two filters here.
// Finished text may lack such a filter, so those results pass through realAccountRow one row at a
// time. Callers should note that the methods differ in how they tell a failed read from an empty
// one.
const QString kRealAccounts = QStringLiteral("ID > 0");
const QString kRealFamilies = QStringLiteral("FamilyID > 0");

// True when the current row may be shown as an account: results without an ID column are
// counted as they are; rows of the lock row or other IDs of 0 and below are left out.
bool realAccountRow(const db::RecordSet& rows, int idColumn)
{
    // The negative index is tested first, since columns().at must not be reached with it.
    return idColumn < 0 || rows.integer(rows.columns().at(idColumn)) > 0;
}

QString money(const QString& text)
{
    return App::SDollars(text);
}

}  // namespace

QString VRN::RecordsShowing(int count)
{
    return QString::number(count) + QStringLiteral(" Records Showing");
}

// No value means the database was closed or the query failed, and the list then keeps its old
// rows. A query that finds nothing still clears the list.
std::optional<int> VRN::DisplayData(const QString& query, const db::Params& values, RowSink& list)
{
    if (!isOpen())
        return std::nullopt;
    auto rows = RBData->select(query, values);
    if (!rows) {
        CheckError(QStringLiteral("DisplayData"), 1);
        return std::nullopt;
    }
    const int idColumn = rows->columnIndex(QStringLiteral("ID"));
    const int keyColumn = rows->columnIndex(QStringLiteral("rowid"));
    list.beginFill();
    list.clear();
    for (rows->moveFirst(); !rows->eof(); rows->moveNext()) {
        if (!realAccountRow(*rows, idColumn))
            continue;
        // The row key is the rowid when the query selects one, otherwise 0, so a caller that needs
        // to find the record by key must include rowid in its query.
        list.addKeyedRow({rows->text(QStringLiteral("ID")), rows->text(QStringLiteral("Last")),
                          rows->text(QStringLiteral("First"))},
                         keyColumn >= 0 ? rows->value(keyColumn).toLongLong() : 0);
    }
    list.endFill();
    list.sortByColumn(1);
    return list.rowCount();
}

// Any kind other than "Students", compared without regard to case, lists families. Both kinds
// produce rows of 23 cells with the same meaning by position, so a reader of the list can use one
// set of indexes. A failed or empty read returns false before the list is touched.
bool VRN::DisplayList(const QString& kind, RowSink& list, const ListCondition& condition, bool)
{
    if (!isOpen())
        return false;
    const bool students = kind.compare(QLatin1String("Students"), Qt::CaseInsensitive) == 0;
    const QString routine = students ? QStringLiteral("Display List Students") : QStringLiteral("Display List Families");
    const QString query = students ? condition.selectFrom(QStringLiteral("Students"), kRealAccounts)
                                   : condition.selectFrom(QStringLiteral("Families"), kRealFamilies);
    auto rows = RBData->select(query, condition.values());
    if (!rows) {
        // The search could not be run: as for a count of none.
        if (students) {
            CheckError(QStringLiteral("countStudentCursor"), 1);
            app().ui().message(QStringLiteral("there are no matches"));
        } else {
            CheckError(QStringLiteral("countFamilyCursor"), 1);
        }
        return false;
    }
    if (rows->rowCount() < 1)
        return false;
    list.beginFill();
    for (rows->moveFirst(); !rows->eof(); rows->moveNext()) {
        auto t = [&](const char* column) { return rows->text(QLatin1String(column)); };
        if (students) {
            list.addRow({t("ID"), t("Last"), t("First"), money(t("Balance")), t("Teacher"), t("Status"), t("Track"),
                         t("Last_Transaction_Date"), t("Phone"), t("Address"), t("City"), t("State"), t("Zip"),
                         t("Marked"), QStringLiteral("S"), t("Email"), t("Pin"), t("FamilyID"), t("Balance"),
                         t("Grade"), t("Last"), t("First"), t("rowid")});
        } else {
            // Blank cells stand in for what only students have, which keeps Phone at index 8 and
            // the S or F marker at index 14 in both kinds. The amount appears twice, formatted at
            // index 3 and as stored at index 18. A cell added or dropped here must be matched in
            // the student row above.
            list.addRow({t("FamilyID"), t("Last"), t("First"), money(t("Family_Amt")), QString(), t("Status"),
                         QString(), QString(), t("Phone"), t("Address"), t("City"), t("State"), t("Zip"), QString(),
                         QStringLiteral("F"), t("Email"), t("FamilyPIN"), QString(), t("Family_Amt"), QString(),
                         t("Last"), t("First"), t("rowid")});
        }
    }
    CheckError(routine, 2);
    list.endFill();
    if (list.rowCount() > 0)
        list.selectRow(0);
    return true;
}

int VRN::CountStudentCursor(const QString& query, const db::Params& values)
{
    if (!isOpen())
        return 0;
    // A count a lost server cut is told once, and counted again once Retry has connected, so that
    // the step goes on with the number it asked for.
    std::unique_ptr<db::RecordSet> rows;
    // The lambda leaves its result in rows, so a repeated attempt replaces the failed one and the
    // loop below reads the attempt that succeeded.
    if (!AccountSupport::readThroughLoss(*this, QStringLiteral("countStudentCursor"), 1,
                                         [&] { return bool(rows = RBData->select(query, values)); })) {
        app().ui().message(QStringLiteral("there are no matches"));
        return 0;
    }
    const int idColumn = rows->columnIndex(QStringLiteral("ID"));
    int n = 0;
    for (rows->moveFirst(); !rows->eof(); rows->moveNext()) {
        // Counted row by row instead of with rowCount, because rows with an ID of 0 or below must
        // not be included.
        if (realAccountRow(*rows, idColumn))
            ++n;
    }
    return n;
}

// The counts run parallel to the statuses asked for, and a status no account has stays 0. With 12
// accounts on F and 3 on R, asking for {"F", "R", "F"} gives {12, 3, 12}, since each returned
// group is added at every matching position. A failed read also gives zeros, after a message.
QVector<int> VRN::CountStudentsByStatus(const QStringList& statuses)
{
    QVector<int> counts(statuses.size(), 0);
    if (!isOpen() || statuses.isEmpty())
        return counts;
    db::Params values;
    for (const QString& status : statuses)
        values << status;
    QVector<QStringList> rows;
    // One placeholder is written per status, so three statuses give "?, ?, ?" and the bound values
    // line up with them. The early return for an empty list keeps this from becoming an IN with
    // nothing inside. The casts make the stored status compare as text.
    if (!RBData->selectTexts(QStringLiteral("SELECT CAST(Status AS TEXT), count(*) FROM Students WHERE CAST(Status AS "
                                            "TEXT) IN (") +
                                 QStringList(statuses.size(), QStringLiteral("?")).join(QStringLiteral(", ")) +
                                 QStringLiteral(") GROUP BY CAST(Status AS TEXT)"),
                             values, rows)) {
        CheckError(QStringLiteral("countStudentCursor"), 1);
        app().ui().message(QStringLiteral("there are no matches"));
        return counts;
    }
    for (const QStringList& row : std::as_const(rows))
        for (qsizetype k = 0; k < statuses.size(); ++k)
            if (statuses.at(k) == row.value(0))
                counts[k] += row.value(1).toInt();
    return counts;
}

// The answer is the count, a colon and the total of the third column, whatever that column is
// called, so the query must put the amount there. Two accepted rows give "2:" followed by their
// sum from AddStrs. A closed database, a failed read and a result without accepted rows all give
// "0:" with no total.
QString VRN::AddStudentCursor(const QString& query, const db::Params& values)
{
    if (!isOpen())
        return QStringLiteral("0:");
    auto rows = RBData->select(query, values);
    if (!rows)
        return QStringLiteral("0:");
    // The width matters only when there are rows, because the third column is read inside the loop
    // alone.
    if (rows->rowCount() > 0 && rows->columnCount() < 3) {
        app().ui().message(QStringLiteral("there are no matches"));
        return QStringLiteral("0:0");
    }
    const int idColumn = rows->columnIndex(QStringLiteral("ID"));
    int n = 0;
    QString total;
    for (rows->moveFirst(); !rows->eof(); rows->moveNext()) {
        if (!realAccountRow(*rows, idColumn))
            continue;
        total = App::AddStrs(total, rows->text(2));
        ++n;
    }
    return QString::number(n) + QLatin1Char(':') + total;
}

void VRN::DisplayClassList(const ListCondition& condition, RowSink& list, bool balances)
{
    if (!isOpen())
        return;
    const QString query = condition.selectFrom(QStringLiteral("Students"), kRealAccounts);
    auto rows = RBData->select(query, condition.values());
    if (!rows) {
        CheckError(QStringLiteral("countStudentCursor"), 1);
        app().ui().message(QStringLiteral("there are no matches"));
        return;
    }
    if (rows->rowCount() < 1)
        return;
    list.beginFill();
    for (rows->moveFirst(); !rows->eof(); rows->moveNext()) {
        QStringList cells{rows->text(QStringLiteral("ID")), rows->text(QStringLiteral("Last")),
                          rows->text(QStringLiteral("First"))};
        // The balance goes last, so ID, Last and First keep their positions with or without it.
        if (balances)
            cells << money(rows->text(QStringLiteral("Balance")));
        list.addRow(cells);
    }
    if (list.rowCount() > 0)
        list.selectRow(0);
    list.endFill();
}

// True means the update reported a changed row. A number that no account has gives false without
// an error being recorded.
bool VRN::ChangeTeacher(const QString& id, const QString& teacher)
{
    const auto number = accountNumber(id);
    if (!number || !isOpen())
        return false;
    if (!RBData->execute(QStringLiteral("UPDATE Students SET Teacher = ? WHERE ID = ?"), {teacher, *number})) {
        CheckError(QStringLiteral("ChangeTeacher"), 2);
        return false;
    }
    return RBData->changes() > 0;
}

// False covers a bad number, a closed database and a failed read as well as an absent ID, so it
// does not prove that the ID is free. AccountHolderNow reports a failed read separately.
bool VRN::SearchSingle(const QString& id)
{
    const auto number = accountNumber(id);
    if (!number || !isOpen())
        return false;
    auto rows = RBData->select(QStringLiteral("SELECT rowid, ID FROM Students WHERE ID = ?"), {*number});
    return rows && rows->rowCount() > 0;
}

// A leading F in either case marks a family: " f12" is trimmed, 12 is looked up in Families, and
// the name shown starts with "family ". Plain "12" is looked up in Students. No value means that
// the read failed; a bad number, a closed database or an unknown account returns a holder that was
// not filled in.
std::optional<VRN::AccountHolder> VRN::AccountHolderNow(const QString& account)
{
    AccountHolder holder;
    const QString text = account.trimmed();
    const bool family = text.startsWith(QLatin1Char('F'), Qt::CaseInsensitive);
    const auto number = accountNumber(family ? text.mid(1) : text);
    if (!number || !isOpen())
        return holder;
    auto rows = RBData->select(family ? QStringLiteral("SELECT Last, First FROM Families WHERE FamilyID = ? ORDER BY rowid")
                                      : QStringLiteral("SELECT Last, First FROM Students WHERE ID = ?"),
                               {*number});
    if (!rows) {
        CheckError(QStringLiteral("AccountHolderNow"), 1);
        return std::nullopt;
    }
    if (rows->rowCount() == 0)
        return holder;
    holder.found = true;
    holder.shown = (family ? QStringLiteral("family ") : QString()) + rows->text(QStringLiteral("Last")) +
                   QStringLiteral(", ") + rows->text(QStringLiteral("First"));
    return holder;
}
