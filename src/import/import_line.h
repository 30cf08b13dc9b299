#pragma once

#include "import/import_rules.h"
#include "platform/tab_text.h"

#include <QString>
#include <QStringList>
#include <array>
#include <optional>

// One line of an import file as a run reads it: its cells by field through the column map, and
// the values they give an account, each through the one check of its kind.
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

}  // namespace ImportLines
