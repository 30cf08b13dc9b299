#include "import/import_line.h"

#include "app/app.h"
#include "app/date_check.h"
#include "app/money.h"
#include "ui/code.h"

using namespace ImportRules;

namespace ImportLines {

namespace {

// A cell as the account stores it: amounts, counts and posting dates through the one check of
// their kind, tracks through the track rule, other texts without quotation marks. The status is
// translated by the caller. On a refused cell, *problem says why.
std::optional<QString> storedValue(int field, const QString& cell, QString* problem)
{
    if (isAmount(field) || isCount(field)) {
        if (cell.trimmed().isEmpty())
            return QString();
        if (isAmount(field)) {
            const Money::Amount amount = Money::read(cell);
            if (amount.ok)
                return Money::plain(amount.cents);
            *problem = QStringLiteral("the ") + fieldName(field, Names::Wizard) + QStringLiteral(" \"") + cell +
                       QStringLiteral("\" ") + amount.problem;
            return std::nullopt;
        }
        const Money::Count count = Money::readCount(cell);
        if (count.ok)
            return QString::number(count.value);
        *problem = QStringLiteral("the ") + fieldName(field, Names::Wizard) + QStringLiteral(" \"") + cell +
                   QStringLiteral("\" ") + count.problem;
        return std::nullopt;
    }
    if (field == Last_Deposit_Date || field == Last_Transaction_Date) {
        const DateCheck::Day day = DateCheck::read(cell);
        if (day.ok)
            return day.text;
        *problem = QStringLiteral("the ") + fieldName(field, Names::Wizard) + QStringLiteral(" \"") + cell +
                   QStringLiteral("\" ") + day.problem;
        return std::nullopt;
    }
    if (field == Track)
        return translateTrack(cell, app().Tracks);
    return Code::CleanStr(cell);
}

}  // namespace

std::optional<Values> lineValues(const Line& line, QString* problem)
{
    Values values;
    for (int f = 0; f < FieldCount; ++f) {
        if (f == ID || !line.known(f))
            continue;
        const auto cell = line.raw(f);
        if (!cell)
            continue;
        // No text of the program holds a NUL character: the data file would keep it whole, the
        // server would cut the text at it.
        if (const qsizetype at = cell->indexOf(QChar(0)); at >= 0) {
            *problem = QStringLiteral("the ") + fieldName(f, Names::Wizard) + QStringLiteral(" \"") + cell->left(at) +
                       QStringLiteral("...\" holds a NUL character (code 0), which no text may hold");
            return std::nullopt;
        }
        if (f == Status) {
            values[f] = *cell;
            continue;
        }
        auto v = storedValue(f, *cell, problem);
        if (!v)
            return std::nullopt;
        values[f] = *v;
    }
    return values;
}

bool captionId(const QString& idText)
{
    bool letter = false;
    for (const QChar c : idText) {
        if (c.isDigit())
            return false;
        letter = letter || c.isLetter();
    }
    return letter;
}

bool blankRecord(const TabText::Record& record)
{
    for (const QString& cell : record.cells)
        if (!cell.trimmed().isEmpty())
            return false;
    return !record.unclosed;
}

}  // namespace ImportLines
