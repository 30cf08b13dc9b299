#pragma once

#include "import/import_rules.h"
#include "platform/tab_text.h"

#include <QString>
#include <QStringList>
#include <array>
#include <optional>

class App;

// One line of an import file as a run reads it: its cells by field through the column map, the
// values they give an account, each through the one check of its kind, and the student buffer
// they fill.
namespace ImportLines {

// One line of the file as the run sees it: its TAB fields through the column map.
struct Line {
    int number = 0;
    QStringList cells;
    const ImportRules::ColumnMap* map = nullptr;
    ImportRules::Names names = ImportRules::Names::Wizard;

    // The cell of a field, nothing when the field is not paired or the line ends before it.
    std::optional<QString> raw(int field) const
    {
        const int column = (*map)[field];
        if (column < 1 || column > cells.size())
            return std::nullopt;
        return cells.at(column - 1);
    }
    bool known(int field) const { return !ImportRules::fieldName(field, names).isEmpty(); }
};

// The stored value of each field a line carries; nothing for a field it does not carry.
using Values = std::array<std::optional<QString>, ImportRules::FieldCount>;

// The stored values of every paired cell of the line (the status untranslated, the ID left out);
// nothing when a cell is refused (*problem says which and why).
std::optional<Values> lineValues(const Line& line, QString* problem);

// An ID cell that names the column rather than holding a number: a letter and no digit.
bool captionId(const QString& idText);

// A line of nothing but blanks.
bool blankRecord(const TabText::Record& record);

// The student buffer's property that a field fills, and the account column that stores it.
QString& bufferField(App& a, int field);
QLatin1String accountColumn(int field);

// The line's values over the buffer: every field the window knows, the status translated ("P1"
// when it names none). With keepPosting (a replace), the money, counters and their dates that the
// file does not pair keep what the account holds, and so does the status when the file has no
// Status column.
void fillBuffer(const Line& line, const Values& values, const ImportRules::StatusRule& status, bool keepPosting);
// A new account in the buffer under the ID, from the line alone: nothing of another account (its
// note, counters, family or birth date) stays.
void fillNew(const Line& line, const Values& values, const QString& id, const ImportRules::StatusRule& status);

}  // namespace ImportLines
