/*
 * Supplies the list wizard's searches: two fixed menus pairing a text with a condition, the class
 * and grade selections, the designated students, and the tables that turn custom search rows into
 * a condition. A menu text is looked up to an Item; an Item without a condition is either a
 * separator or the designated search, which designatedStudents runs against the store in two
 * passes. In the custom search, position carries the meaning: a row number picks a column or an
 * operator, so the lists of fields, columns and operators must stay in step with the rows shown.
 */
#include "lists/list_searches.h"

#include "app/app.h"
#include "list_reports/list_rows.h"
#include "store/account_support.h"
#include "store/row_sink.h"
#include "store/vrn.h"

namespace ListSearches {

namespace {

Item item(const char* text, ListCondition condition)
{
    return {QString::fromUtf8(text), std::move(condition)};
}
Item separator()
{
    return {QString(), std::nullopt};
}

// Returns a pointer into the menu's own vector. Both menus are constant statics, so the pointer
// stays good for the rest of the run and the caller must not delete it.
const Item* find(const QVector<Item>& items, const QString& text)
{
    // Separators have empty texts, so without this test an empty search text would match the first
    // separator instead of giving null.
    if (text.isEmpty())
        return nullptr;
    for (const Item& i : items)
        if (i.text.compare(text, Qt::CaseInsensitive) == 0)
            return &i;
    return nullptr;
}

}  // namespace

const QVector<Item>& studentItems()
{
    // Built once, on the first call, and shared afterwards. Status tests are exact, so 'R' does
    // not take in 'R2'. The "consider Family" search uses Balance < 1 where the plain delinquent
    // one uses Balance < 0: an account at 0.50 is listed by the first and not by the second. The
    // designated entry is written without item() because item() requires a condition.
    static const QVector<Item> items = {
        item("Show All Students", ListCondition::fixed("ID > 0 order by last, first")),
        {QString::fromUtf8(Designated), std::nullopt},
        separator(),
        item("Show All Free Students", ListCondition::fixed("CAST(status AS TEXT) = 'F' order by last, first")),
        item("Show All Reduced Students", ListCondition::fixed("CAST(status AS TEXT) = 'R' order by last, first")),
        item("Show All R2 Students", ListCondition::fixed("CAST(status AS TEXT) = 'R2' order by last, first")),
        item("Show All Pay 1 Students", ListCondition::fixed("CAST(status AS TEXT) = 'P1' order by last, first")),
        item("Show All Pay 2 Students", ListCondition::fixed("CAST(status AS TEXT) = 'P2' order by last, first")),
        item("Show All Pay 3 Students", ListCondition::fixed("CAST(status AS TEXT) = 'P3' order by last, first")),
        item("Show All Adults", ListCondition::fixed("CAST(status AS TEXT) = 'A' order by last, first")),
        separator(),
        item("Show All Delinquent Accounts", ListCondition::fixed("Balance < 0 order by last, first")),
        item(DelinquentConsiderFamily, ListCondition::fixed("Balance < 1 order by last, first")),
        item("Show All Delinquent Accounts w/Email",
             ListCondition::fixed("Balance < 0 and email like '%@%' order by last, first")),
        item("Show Delinquent Accounts without Email",
             ListCondition::fixed("Balance < 0 and email not like '%@%' order by last, first")),
        separator(),
        item("Show All Accounts without Email", ListCondition::fixed("email not like '%@%' order by last, first")),
        item("Show All Accounts with Email", ListCondition::fixed("email  like '%@%' order by last, first")),
        item("Show Accounts with Email but no Families",
             ListCondition::fixed("email  like '%@%'  and  FamilyID < 1 order by last, first")),
        item("Show Accounts with no PIN", ListCondition::fixed("PIN IS NULL or PIN = '0' or PIN = '' order by last, first")),
        item("Show Students with no Family", ListCondition::fixed("FamilyID < 1 order by last, first")),
        item("Show Accounts with Notes", ListCondition::fixed("Note <> '' or Note <> null order by last, first")),
        item("Show Accounts with Grades", ListCondition::fixed("Grade <> '' or Grade <> null order by last, first")),
        item("Show Accounts with no Grades", ListCondition::fixed("Grade = '' or Grade IS NULL order by last, first")),
    };
    return items;
}

const QVector<Item>& familyItems()
{
    // "Show Accounts with no PIN" is also a text of the student menu, but here it tests FamilyPIN
    // instead of PIN. This is why the two menus have separate lookups: one search over both would
    // return the student condition for a family list.
    static const QVector<Item> items = {
        item("Show All Families", ListCondition::fixed("FamilyID > 0 order by last, first")),
        separator(),
        item("Show All Delinquent Family Accounts", ListCondition::fixed("Family_Amt < 0 order by last, first")),
        item("Show All Delinquent Family Accounts w/email",
             ListCondition::fixed("Family_Amt < 0 and email like '%@%' order by last, first")),
        item("Show Delinquent Family Accounts without Email",
             ListCondition::fixed("Family_Amt < 0 and email Not like '%@%' order by last, first")),
        separator(),
        item("Show Family Accounts without Email", ListCondition::fixed("email NOT Like '%@%' order by last, first")),
        item("Show Family Accounts with Email", ListCondition::fixed("email like '%@%' order by last, first")),
        item("Show Accounts with no PIN",
             ListCondition::fixed("FamilyPIN IS NULL or FamilyPIN='0' or FamilyPIN='' order by last, first")),
    };
    return items;
}

const Item* findStudent(const QString& text)
{
    return find(studentItems(), text);
}

const Item* findFamily(const QString& text)
{
    return find(familyItems(), text);
}

QString listName(const QString& menuText)
{
    QString name = menuText;
    // Works on a copy, since remove() changes the string in place. "Show All Adults" becomes "All
    // Adults"; a text without "Show " comes back unchanged, and so does one that has it in other
    // letter case.
    name.remove(QStringLiteral("Show "));
    return name;
}

ListCondition classCondition(const QString& className)
{
    // The name fills the ? as a value, so a quote or an apostrophe in a class name stays part of
    // the name and cannot end the SQL text early.
    return ListCondition::fixed("Teacher = ? order by Last, First", {className});
}

ListCondition gradeCondition(const QString& gradeName)
{
    return ListCondition::fixed("Grade = ? order by Last, First", {gradeName});
}

void designatedStudents(VRN& store, RowSink& rows, const std::function<void(int, int)>& progress)
{
    // The students without a family go into the sink first, so they are already there if the
    // families cannot be read and the function leaves early.
    store.DisplayList(QStringLiteral("Students"), rows, ListCondition::fixed("FamilyID < 1 order by last, first"));
    const auto families = store.FamilyRecordset(QStringLiteral("Select rowid, Students, Family_Amt from Families order by Last"));
    if (!families)
        return;  // the store has reported it
    const int total = families->rowCount();
    int done = 0;
    for (families->moveFirst(); !families->eof(); families->moveNext()) {
        // The Students text is a colon-separated list, with the number of members first and the
        // account numbers after it: "2:15:16" gives 2 members, of which 15 is the first. value()
        // yields an empty text for a field that is not there, where [] would go out of range.
        const QStringList fields = families->text(QStringLiteral("Students")).split(QLatin1Char(':'));
        const qint64 members = static_cast<qint64>(NumericValue(fields.value(0)));
        // The first member is loaded (a miss beeps and gives no row), and listed as every search
        // lists an account, its hidden cells holding what it stores, which a delete or a change
        // compares with; only the shown balance is the family's.
        if (members > 0 && store.GetSingleRecordNoPicture(fields.value(1))) {
            // A sink of its own holds the member's row, so that the balance cell can be replaced
            // before the row goes on to the caller's sink.
            VectorRowSink member;
            if (const auto first = AccountSupport::accountNumber(fields.value(1));
                first && store.DisplayList(QStringLiteral("Students"), member, ListCondition::fixed("ID = ?", {*first}))) {
                QStringList cells = member.rows.value(0);
                cells[ListRows::Balance] = App::SDollars(families->text(QStringLiteral("Family_Amt")));
                rows.addRow(cells);
            }
        }
        // Counted for families that give no row as well, so done reaches total at the last family
        // and a progress display runs to its end.
        ++done;
        if (progress)
            progress(done, total);
    }
}

}  // namespace ListSearches

namespace CustomSearch {

namespace {
const QString StudentHeading = QStringLiteral("Student Search Options");
const QString FamilyHeading = QStringLiteral("Family Search Options");
// The fields shown and the columns they name.
const QStringList StudentFields{QStringLiteral("Last"),    QStringLiteral("ID"),       QStringLiteral("Class"),
                                QStringLiteral("Status"),  QStringLiteral("Track"),    QStringLiteral("FamilyID"),
                                QStringLiteral("Balance"), QStringLiteral("Email"),    QStringLiteral("Last_Transaction_Date")};
// Matched to StudentFields by position, so an entry added, removed or moved in one list needs the
// same change in the other. The names differ only for "Class", which is the Teacher column.
const QStringList StudentColumns{QStringLiteral("Last"),    QStringLiteral("ID"),       QStringLiteral("Teacher"),
                                 QStringLiteral("Status"),  QStringLiteral("Track"),    QStringLiteral("FamilyID"),
                                 QStringLiteral("Balance"), QStringLiteral("Email"),    QStringLiteral("Last_Transaction_Date")};
const QStringList FamilyFields{QStringLiteral("Last"), QStringLiteral("FamilyID"), QStringLiteral("Status"),
                               QStringLiteral("Balance"), QStringLiteral("Email")};
// Matched to FamilyFields by position in the same way; here "Balance" stands for Family_Amt.
const QStringList FamilyColumns{QStringLiteral("Last"), QStringLiteral("FamilyID"), QStringLiteral("Status"),
                                QStringLiteral("Family_Amt"), QStringLiteral("Email")};
// Rows of the first menu: heading, 9 student fields, separator, heading, 5 family fields.
constexpr int FirstFamilyRow = 12;
}  // namespace

const QStringList& firstFieldRows()
{
    // The row numbers follow from this order: heading 0, student fields 1 to 9, separator 10,
    // second heading 11, family fields 12 to 16. A student field added or removed shifts the
    // family rows, and FirstFamilyRow must change with it.
    static const QStringList rows = QStringList{StudentHeading} + StudentFields + QStringList{QString(), FamilyHeading} +
                                    FamilyFields;
    return rows;
}

QStringList secondFieldRows(Kind kind)
{
    if (kind == Kind::Families)
        return QStringList{FamilyHeading} + FamilyFields;
    return QStringList{StudentHeading} + StudentFields;
}

const QStringList& operatorRows()
{
    static const QStringList rows{QStringLiteral("="),  QStringLiteral("<"),  QStringLiteral(">"),
                                  QStringLiteral("<>"), QStringLiteral("<="), QStringLiteral(">=")};
    return rows;
}

Kind kindOfFirstRow(int row)
{
    // Covers -1 too, which a combo box gives when nothing is chosen.
    if (row <= 0)
        return Kind::None;
    // Rows 10 and 11, the separator and the family heading, count as Students here, so a kind
    // alone does not mean that a field was chosen; firstColumn() must be asked as well.
    return row >= FirstFamilyRow ? Kind::Families : Kind::Students;
}

QString firstColumn(int row)
{
    // Row 0 is the heading, so row n is entry n - 1: row 3, "Class", gives Teacher. Family rows
    // count from 12 instead, so row 15 gives entry 3, Family_Amt.
    if (row >= 1 && row <= StudentColumns.size())
        return StudentColumns[row - 1];
    if (row >= FirstFamilyRow && row < FirstFamilyRow + FamilyColumns.size())
        return FamilyColumns[row - FirstFamilyRow];
    return {};
}

QString secondColumn(Kind kind, int row)
{
    const QStringList& columns = kind == Kind::Families ? FamilyColumns : StudentColumns;
    // The None test is needed because the line above falls back to the student columns for every
    // kind but Families.
    if (kind == Kind::None || row < 1 || row > columns.size())
        return {};
    return columns[row - 1];
}

QString operatorOf(int row)
{
    // Only row 0 is translated; the other rows send the text they show, so row 4 sends "<=".
    if (row == 0)
        return QStringLiteral("LIKE");
    if (row > 0 && row < operatorRows().size())
        return operatorRows()[row];
    return {};
}

QString kindText(Kind kind)
{
    // None also reads as "Students", so a caller has to rule None out first, as condition() does
    // by returning nothing for it.
    return kind == Kind::Families ? QStringLiteral("Families") : QStringLiteral("Students");
}

std::optional<ListCondition> condition(Kind kind, const QVector<Term>& terms)
{
    if (kind == Kind::None || terms.isEmpty())
        return std::nullopt;
    QVector<ListCondition::Term> checked;
    for (const Term& t : terms) {
        // One incomplete term rejects the whole condition. Dropping just that term would leave a
        // wider search than the one asked for.
        if (t.column.isEmpty() || t.op.isEmpty())
            return std::nullopt;
        checked.push_back({t.column, t.op, t.value});
    }
    return ListCondition::search(kind == Kind::Families ? QStringLiteral("Families") : QStringLiteral("Students"), checked,
                                 QStringLiteral("AND"));
}

}  // namespace CustomSearch
