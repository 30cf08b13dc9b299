/*
 * Brings one line of an import file into the shared student buffer in two steps. lineValues first
 * converts and checks the paired cells without changing the buffer, and gives up the whole line at
 * the first cell it refuses. fillBuffer then writes the values over the account that app() holds,
 * or fillNew empties the buffer before doing so. Both steps must be given the same Line, because
 * each goes by its column map and field names.
 */
#include "import/import_line.h"

#include "app/app.h"
#include "app/date_check.h"
#include "app/money.h"
#include "ui/code.h"

using namespace ImportRules;

namespace ImportLines {

namespace {

// The student buffer property each import field fills.
QString App::*const kProperty[FieldCount] = {
    &App::ID,         &App::First,        &App::Last,    &App::Status,  &App::Teacher,
    &App::Track,      &App::Address,      &App::City,    &App::ST,      &App::Zip,
    &App::Phone,      &App::Balance,      &App::Last_Deposit, &App::Last_Deposit_Date,
    &App::Last_Transaction_Date, &App::Deposit_Total, &App::Lunches, &App::Milks, &App::Breakfasts,
    &App::Snacks,     &App::Ala_Carte,    &App::email,   &App::PIN,     &App::Grade,
    &App::EnrollmentDate};

// The account column each import field fills.
const char* const kColumn[FieldCount] = {
    "ID",         "First",        "Last",    "Status",  "Teacher",
    "Track",      "Address",      "City",    "State",   "Zip",
    "Phone",      "Balance",      "Last_Deposit", "Last_Deposit_Date",
    "Last_Transaction_Date", "Deposit_Total", "Lunches", "Milks", "Breakfasts",
    "Snacks",     "Ala_Carte",    "Email",   "Pin",     "Grade",
    "EnrollmentDate"};

// A new account starts from nothing: no other account's note, counters, family or birth date.
void emptyRecord(App& a)
{
    // Extra, Notes and Birthdate have no import field, so fillBuffer never touches them; the
    // previous account's texts would stay if they were missing here.
    for (QString* p : {&a.Address, &a.Ala_Carte, &a.Balance, &a.Blocked, &a.Breakfasts, &a.City, &a.Deposit_Total,
                       &a.Extra, &a.First, &a.ID, &a.Last, &a.Last_Deposit, &a.Last_Deposit_Date,
                       &a.Last_Transaction_Date, &a.Lunches, &a.Marked, &a.Milks, &a.Phone, &a.Snacks, &a.ST,
                       &a.Teacher, &a.Track, &a.Zip, &a.email, &a.PIN, &a.Notes, &a.Grade, &a.EnrollmentDate,
                       &a.Birthdate})
        p->clear();
    a.Status = QStringLiteral("P1");
    a.FamID = QStringLiteral("0");
    a.pict = QImage();
}

// A cell as the account stores it: amounts, counts and posting dates through the one check of
// their kind, tracks through the track rule, other texts without quotation marks. The status is
// translated by the caller. On a refused cell, *problem says why.
std::optional<QString> storedValue(int field, const QString& cell, QString* problem)
{
    if (isAmount(field) || isCount(field)) {
        // A blank amount or count is not refused. It becomes an empty text that still counts as a
        // value, so on a replace it overwrites what the account holds.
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
        // An entry left without a value tells fillBuffer that the line does not carry the field,
        // which differs from a paired cell that is empty.
        if (!cell)
            continue;
        // No text of the program holds a NUL character: the data file would keep it whole, the
        // server would cut the text at it.
        if (const qsizetype at = cell->indexOf(QChar(0)); at >= 0) {
            *problem = QStringLiteral("the ") + fieldName(f, Names::Wizard) + QStringLiteral(" \"") + cell->left(at) +
                       QStringLiteral("...\" holds a NUL character (code 0), which no text may hold");
            return std::nullopt;
        }
        // Kept as read because the translation needs the StatusRule, which is passed to the fill
        // and not here. An unknown status word therefore does not refuse the line.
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

// One digit anywhere decides against a caption: "Student ID" gives true, "A12" gives false, and so
// does an empty text.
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

// Returns the live property, so assigning to the result changes the buffer. The field must be from
// 0 to FieldCount - 1, as nothing checks it here.
QString& bufferField(App& a, int field)
{
    return a.*(kProperty[field]);
}

QLatin1String accountColumn(int field)
{
    return QLatin1String(kColumn[field]);
}

// A field without a value is emptied, or set to "0" for Track, unless keepPosting protects it. So
// a replace without Address and Balance columns clears the address and keeps the balance.
void fillBuffer(const Line& line, const Values& values, const StatusRule& status, bool keepPosting)
{
    App& a = app();
    for (int f = 0; f < FieldCount; ++f) {
        if (f == ID || !line.known(f))
            continue;
        const auto& v = values[f];
        // Asks the line, not the value: a short line that ends before the Status column also
        // leaves the status alone. A cell that names no status gives "P1" even on a replace.
        if (f == Status && keepPosting && !line.raw(Status))
            continue;
        if (f == Status)
            a.Status = v ? translateStatus(*v, status).value_or(QStringLiteral("P1")) : QStringLiteral("P1");
        else if (v)
            bufferField(a, f) = *v;
        else if (!(keepPosting && isPostingField(f)))
            bufferField(a, f) = f == Track ? QStringLiteral("0") : QString();
    }
    a.Marked.clear();
    a.Blocked.clear();
}

// emptyRecord clears the ID and fillBuffer skips it, so it is set between the two. The id must not
// refer to the buffer's own ID, which is cleared before id is read.
void fillNew(const Line& line, const Values& values, const QString& id, const StatusRule& status)
{
    App& a = app();
    emptyRecord(a);
    a.ID = id;
    fillBuffer(line, values, status, false);
}

}  // namespace ImportLines
