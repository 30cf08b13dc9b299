#pragma once

#include "store/list_condition.h"

#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>
#include <optional>

class RowSink;
class VRN;

// The list wizard's searches, apart from the window: the built-in student and family searches,
// the class and grade selections, the designated students, and the custom search's field and
// operator menus turned into a condition. Every condition names fixed columns only; what a user
// types or picks travels as a bound value.
namespace ListSearches {

// One item of a built-in search menu. An item with an empty text is a separator.
struct Item {
    QString text;
    std::optional<ListCondition> condition;  // none: a separator or the designated search
};

// The student menu (21 searches with separators) and the family menu (7).
const QVector<Item>& studentItems();
const QVector<Item>& familyItems();
// The item of that text, letter case ignored; null when there is none.
const Item* findStudent(const QString& text);
const Item* findFamily(const QString& text);

inline constexpr const char* Designated = "Show Designated Students";
inline constexpr const char* DelinquentConsiderFamily = "Show All Delinquent consider Family";

// The list's name from a menu text: every "Show " taken out.
QString listName(const QString& menuText);

// The students of one class or one grade (the name bound), by last then first name.
ListCondition classCondition(const QString& className);
ListCondition gradeCondition(const QString& gradeName);

// One row for each student without a family, then one per family with members: its first member
// with the family's balance in the balance column (the hidden cells keep what the account itself
// stores, as every search's rows do). A family whose first member names no account gets no row. progress(done, total) after each family.
void designatedStudents(VRN& store, RowSink& rows, const std::function<void(int, int)>& progress = {});

}  // namespace ListSearches

// The custom search window's menus: the first field menu (students and families in one menu,
// with headings and a separator), the second field menu of one kind, and the operators.
namespace CustomSearch {

enum class Kind { None, Students, Families };

// The first field menu's rows, in order; the separator is an empty text.
const QStringList& firstFieldRows();
// The second field menu's rows for a kind (its heading first).
QStringList secondFieldRows(Kind kind);
// The operators, "=" first.
const QStringList& operatorRows();

// The kind that a row of the first menu chooses: none for row 0 (or no row), students for rows 1
// to 11, families for rows 12 and above.
Kind kindOfFirstRow(int row);
// The column a row names, or empty for a heading, the separator or no row.
QString firstColumn(int row);
QString secondColumn(Kind kind, int row);
// The operator sent for a row of the operator menu: "=" is sent as LIKE (letter case ignored,
// % and _ as patterns); empty for no row.
QString operatorOf(int row);

// A condition of one or two terms joined by AND; none when a term has no column or operator.
struct Term {
    QString column;
    QString op;
    QString value;
};
std::optional<ListCondition> condition(Kind kind, const QVector<Term>& terms);

// "Students" or "Families".
QString kindText(Kind kind);

}  // namespace CustomSearch
