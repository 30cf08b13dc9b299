#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

// What a table text backup must hold before a restore may put it into a table: the key column
// of each table that has one (a whole number on every row), and the money, count, date, track,
// ID and number columns, the pending entries and the settings, each through the check the
// program's own windows and postings use for that column. No text may hold a NUL character.
namespace TableRestoreChecks {

// The column that names each row of the table ("ID", "FamilyID", "HistoryID", "PNumber"), or
// empty for a table without one.
QString keyColumn(const QString& table);

// The tables whose records are known by a lasting key (the accounts, the families and the
// pending entries): their backups carry each row's key in a first column of this name.
bool keyedTable(const QString& table);
QString KeyColumnName();
// Whether the table's column holds money, and such a value as a backup writes it: a number as
// money ("690411.32", "-3.50"), a text or an empty value as it is.
bool moneyColumn(const QString& table, const QString& column);
QString moneyText(const QVariant& value);

// Why the row's values cannot be restored into the table ("the Balance "abc" is not a number"),
// or empty when every checked value passes. header holds the file's column names (any letter
// case), values the row's decoded values in the same order; a value the row lacks is empty.
// Columns are found by name, so a column the checks do not know is only held to having no NUL.
QString rowProblem(const QString& table, const QStringList& header, const QStringList& values);
// The same checks found once for a table and a header, for every row of a file.
class RowCheck {
public:
    RowCheck(const QString& table, const QStringList& header);
    QString problem(const QStringList& values) const;

private:
    QString m_table;
    QStringList m_header;
    QVector<QVector<int>> m_rules;  // for each column, the checks of its kind
    qsizetype m_keyColumn = -1;
    enum class Whole { None, Meal, Prefs, Summaries } m_whole = Whole::None;
};

// The text as a refusal quotes it: whole between quote marks when it is short; otherwise its first
// characters, "..." and how long it is, so that a message never carries a huge cell or line.
QString quoted(const QString& text);
// A whole line of a file as a message shows it: as it stands when it is short, otherwise as quoted().
QString shownLine(const QString& line);

// A pending entry of the till, the deposit window or the meal report, as a posting takes it: its
// kind code (MealTrans: 1 meal, 2 milk, 3 a la carte; 0 a deposit, when deposits are allowed),
// its amount (MealAmt: "Meal", "Milk", a la carte total of at most two decimals and never
// negative, a deposit amount of either sign), its entry number (TransNumber, a count) and its
// item list (AlaCarte of an a la carte entry: the count in front no more than the items held).
struct EntryProblem {
    QString column;   // "MealTrans", "MealAmt", "TransNumber" or "AlaCarte"; empty when it passes
    QString value;    // the text refused (for the item list, its count)
    QString problem;  // "is negative", ...
};
EntryProblem pendingEntryProblem(const QString& trans, const QString& amount, const QString& number,
                                 const QString& items, bool depositsAllowed);

}  // namespace TableRestoreChecks
