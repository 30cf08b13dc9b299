// The Account Manager's list filters and its name search: each fills the account list with the
// accounts it finds.
#include "accounts/account_form.h"
#include "accounts/data_window.h"
#include "app/app.h"
#include "store/like_text.h"
#include "store/vrn.h"
#include "ui/sortable_listbox_widget.h"

#include <QLineEdit>
#include <QPushButton>

namespace {

// Takes only IDs above zero and asks for no order, so the rows come as the database returns them.
const QString kShowAll = QStringLiteral("Select rowid,  Id, Last, First FROM Students WHERE ID >0");
// Has no ID condition, so rows that kShowAll leaves out can appear here; sorted by last name.
const QString kEveryRow = QStringLiteral("Select rowid,id, Last, first, last from Students order by Last");

}  // namespace

void Data::ShowAll_Action()
{
    fill(kShowAll);
}

// Edits the search text itself and returns true for every key. Tab empties the field but leaves
// the list as it is; Backspace drops the whole text, not one character, and lists all accounts
// again.
bool Data::FindName_KeyDown(const QString& key)
{
    if (key == QLatin1String("\t")) {
        FindName->clear();
        return true;
    }
    if (key == QLatin1String("\b")) {
        FindName->clear();
        fill(kEveryRow);
        return true;
    }
    FindName->setText(FindName->text() + key);
    // The selection does not affect the next key handled here, which is appended to the full text:
    // "Sm" and then "i" searches for "Smi".
    FindName->selectAll();
    const bool byLast = Srch->text().compare(QLatin1String("Last"), Qt::CaseInsensitive) == 0;
    // What is typed is matched as typed: "%", "_" and "\" find themselves on both back ends.
    const QString statement = byLast
        ? QStringLiteral("Select rowid, id, Last, First from Students WHERE Last LIKE ?%1 order by Last")
        : QStringLiteral("Select rowid, id, Last, First from Students WHERE First LIKE ?%1 order by Last");
    // Only the escape text is put into the statement; the typed text is bound as a value, so a
    // quote in a name cannot break the SQL.
    fill(statement.arg(QLatin1String(LikeText::Escape)), {LikeText::startsWith(FindName->text())});
    return true;
}

// The button's caption is the search mode itself: FindName_KeyDown reads it to choose the column,
// so a changed caption text must be changed there too.
void Data::Srch_Action()
{
    Srch->setText(Srch->text().compare(QLatin1String("Last"), Qt::CaseInsensitive) == 0 ? QStringLiteral("First")
                                                                                        : QStringLiteral("Last"));
    FindName->setFocus();
    FindName->clear();
    fill(QStringLiteral("Select rowid,id, Last, first from Students WHERE ID > 0 ORDER by Last "));
}

void Data::ShowClass_Action(int item)
{
    const App& a = app();
    // Menu items count from 0 but skip entry 0 of Teachers. With 5 entries, items 0 to 3 reach
    // entries 1 to 4, and item 4 is refused because 4 + 1 is not below 5.
    if (item + 1 >= a.Teachers.size() || item < 0)
        return;
    fill(QStringLiteral("Select rowid, Id, Last, First FROM Students WHERE Teacher LIKE ?") +
             QLatin1String(LikeText::Escape) + QStringLiteral(" ORDER BY Last"),
         {LikeText::startsWith(a.Teachers[item + 1])});
}

void Data::ShowGrade_Action(int item)
{
    const App& a = app();
    if (item + 1 >= a.Grades.size() || item < 0)
        return;
    fill(QStringLiteral("Select rowid, Id, Last, First FROM Students WHERE Grade LIKE ?") +
             QLatin1String(LikeText::Escape) + QStringLiteral(" ORDER BY Last"),
         {LikeText::startsWith(a.Grades[item + 1])});
}

void Data::ShowStatus_Action(int item)
{
    const auto& choices = AccountForm::statusChoices();
    // An item outside the choices gives a default StatusChoice instead of reading past the end.
    const AccountForm::StatusChoice choice = item >= 0 && item < choices.size() ? choices[item] : AccountForm::StatusChoice{};
    fill(QStringLiteral("Select rowid,  Id, Last, First FROM Students WHERE Status LIKE ?") +
             QLatin1String(LikeText::Escape) + QStringLiteral(" ORDER By Last"),
         {LikeText::startsWith(choice.code)});
    if (choice.check.isEmpty())
        return;
    // Accounts whose application of this school year does not agree are marked.
    VRN& rdb = *app().RDB;
    // Must follow the fill, since it walks the rows now in the list and runs one check for each.
    for (int row = 0; row < ListAccounts->ListCount(); ++row)
        if (!rdb.ApplicationAccountCheck(ListAccounts->Cell(row, 0), choice.check))
            markRow(row);
}

void Data::BevelButton5_Action(int item)
{
    // The menu position is looked up in m_trackNumbers: with 3 and 7 held there, item 1 gives "7".
    const QString track = item >= 0 && item < m_trackNumbers.size() ? QString::number(m_trackNumbers[item]) : QString();
    // The track is a whole number: its text form is compared (the server has no LIKE on a number).
    fill(QStringLiteral("Select rowid,  Id, Last, First FROM Students WHERE CAST(Track AS TEXT) LIKE ?") +
             QLatin1String(LikeText::Escape) + QStringLiteral(" ORDER By Last"),
         {LikeText::startsWith(track)});
}
