#include "store/restore/table_restore_checks.h"

#include "app/money.h"
#include "settings/prefs_rules.h"
#include "store/account_support.h"
#include "store/schema.h"
#include "store/vrn.h"
#include "summaries/summary_display.h"

#include <QRegularExpression>
#include <cmath>
#include <limits>

namespace TableRestoreChecks {

namespace {

enum class Kind { Key, RowKey, Id, Money, Count, Number, Date, Track, EntryIdentity };

struct Rule {
    const char* table;
    const char* column;
    Kind kind;
};

// Only columns whose every writer keeps to the kind: History's Amount also carries status and
// class names, and the enrolment and birth dates come from rosters as they were imported. The
// pending entries (Meal) and the settings (Prefs) are checked row by row, below: what a cell
// must hold depends on the row's kind or setting number.
const Rule kRules[] = {
    {"Students", "ID", Kind::Key},
    {"Students", "ID", Kind::Id},
    {"Students", "Balance", Kind::Money},
    {"Students", "Ala_Carte", Kind::Money},
    {"Students", "Deposit_Total", Kind::Money},
    {"Students", "Last_Deposit", Kind::Money},
    {"Students", "Lunches", Kind::Count},
    {"Students", "Milks", Kind::Count},
    {"Students", "Breakfasts", Kind::Count},
    {"Students", "Snacks", Kind::Count},
    {"Students", "Track", Kind::Track},
    {"Students", "FamilyID", Kind::Id},
    {"Students", "Last_Deposit_Date", Kind::Date},
    {"Students", "Last_Transaction_Date", Kind::Date},
    {"Families", "FamilyID", Kind::Key},
    {"Families", "FamilyID", Kind::Id},
    {"Families", "Family_Amt", Kind::Money},
    {"Families", "Dep_Total", Kind::Money},
    {"History", "HistoryID", Kind::Key},
    {"History", "HistoryID", Kind::Id},
    {"History", "Balance", Kind::Money},
    {"History", "TransNumber", Kind::Number},
    {"History", "TransDate", Kind::Date},
    {"History", "EntryGuid", Kind::EntryIdentity},
    {"Summaries", "Track", Kind::Number},
    {"Prefs", "PNumber", Kind::Key},
    {"Students", "rowid", Kind::RowKey},
    {"Families", "rowid", Kind::RowKey},
    {"Meal", "rowid", Kind::RowKey},
};

// The largest whole number a number column takes: far beyond any count, inside 64 bits.
constexpr qint64 MaxNumber = std::numeric_limits<qint64>::max() / 10;
// The bulk accounts, for money that belongs to no account, are -1 to -5 (-1 is also the lock row
// of the accounts).
constexpr qint64 LowestBulkAccount = -5;

// A whole number with an optional minus sign, through the count check; empty when it is one.
QString wholeNumberProblem(const QString& text, bool emptyAllowed, qint64* value = nullptr)
{
    const QString t = Money::trimBlanks(text);
    const bool negative = t.startsWith(QLatin1Char('-'));
    if (negative && t.size() == 1)
        return QStringLiteral("is not a whole number");
    const Money::Count count = Money::readCount(negative ? t.mid(1) : t, MaxNumber, emptyAllowed);
    if (!count.ok)
        return count.problem;
    if (value)
        *value = negative ? -count.value : count.value;
    return {};
}

// An account or family ID as the windows and the import take one: a whole number up to the
// program's bound, or a bulk account's.
QString idProblem(const QString& text)
{
    if (Money::trimBlanks(text).isEmpty())
        return {};
    qint64 id = 0;
    if (!wholeNumberProblem(text, true, &id).isEmpty())
        return QStringLiteral("is not a whole number");
    if (id > AccountSupport::MaxAccountNumber)
        return QStringLiteral("is larger than ") + QString::number(AccountSupport::MaxAccountNumber);
    if (id < LowestBulkAccount)
        return QStringLiteral("is smaller than ") + QString::number(LowestBulkAccount);
    return {};
}

QString problemOf(Kind kind, const QString& text, const QString& table, const QString& rowKey)
{
    switch (kind) {
    case Kind::Key: {
        const QString t = Money::trimBlanks(text);
        if (t.isEmpty())
            return QStringLiteral("is empty");
        static const QRegularExpression digits(QStringLiteral("^-?[0-9]+$"));
        if (!digits.match(t).hasMatch())
            return QStringLiteral("is not a whole number");
        qint64 key = 0;
        const bool fits = wholeNumberProblem(t, false, &key).isEmpty();
        // The settings are numbered from 0 to 99999, as the settings window keeps them.
        if (table.compare(QLatin1String("Prefs"), Qt::CaseInsensitive) == 0)
            return fits && key >= 0 && key <= 99999 ? QString() : QStringLiteral("is not a setting number (0 to 99999)");
        if (!fits)
            return t.startsWith(QLatin1Char('-')) ? QStringLiteral("is smaller than ") + QString::number(LowestBulkAccount)
                                                  : QStringLiteral("is larger than ") +
                                                        QString::number(AccountSupport::MaxAccountNumber);
        // No account, family or history row has the number 0 ("-0" included).
        if (key == 0)
            return QStringLiteral("is 0, which names no record");
        return {};
    }
    case Kind::RowKey: {
        // A lasting key as the program gives them: a whole number from 1 up; none (a row typed
        // into the file in a spreadsheet) for a record new to the table, as an empty Guid is.
        if (Money::trimBlanks(text).isEmpty())
            return {};
        static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
        qint64 key = 0;
        if (!digits.match(text).hasMatch() || !wholeNumberProblem(text, false, &key).isEmpty() || key < 1)
            return QStringLiteral("is not a record key (a whole number from 1 up)");
        return {};
    }
    case Kind::Id:
        return idProblem(text);
    case Kind::Money:
        if (Money::trimBlanks(text).isEmpty())
            return {};
        return Money::read(text).problem;
    case Kind::Count:
        return Money::readCount(text).problem;
    case Kind::Number:
        return wholeNumberProblem(text, true);
    case Kind::Date:
        return PrefsRules::isDepositDate(Money::trimBlanks(text)) ? QString()
                                                                  : QStringLiteral("is not a date (yyyy-mm-dd, with a time or not)");
    case Kind::EntryIdentity:
        // The identity of the entry a posting wrote the row for, as the program gives them
        // exactly, or none (a row no entry wrote): by it a reloaded report knows the entry posted.
        return text.isEmpty() || Schema::isIdentity(text)
                   ? QString()
                   : QStringLiteral("is not an entry identity (32 of the characters 0-9 and a-f)");
    case Kind::Track: {
        qint64 track = 0;
        if (!wholeNumberProblem(text, true, &track).isEmpty() || track > 6 || track < -1 ||
            // Only the lock row of the accounts carries -1 (a station holds the lock).
            (track == -1 && !(table == QLatin1String("Students") && Money::trimBlanks(rowKey) == QLatin1String("-1"))))
            return QStringLiteral("is not a track (0 to 6)");
        return {};
    }
    }
    return {};
}

QString cellProblem(const QString& column, const QString& value, const QString& problem)
{
    return QStringLiteral("the ") + column + QLatin1Char(' ') + quoted(value) + QLatin1Char(' ') + problem;
}

// The cells of a row by column name (any letter case); a column the file lacks gives no cell.
class Cells {
public:
    Cells(const QStringList& header, const QStringList& values) : m_header(header), m_values(values) {}
    bool has(const char* column) const { return index(column) >= 0; }
    QString operator[](const char* column) const
    {
        const qsizetype k = index(column);
        return k >= 0 ? m_values.value(k) : QString();
    }

private:
    qsizetype index(const char* column) const
    {
        for (qsizetype k = 0; k < m_header.size(); ++k)
            if (m_header.at(k).compare(QLatin1String(column), Qt::CaseInsensitive) == 0)
                return k;
        return -1;
    }
    const QStringList& m_header;
    const QStringList& m_values;
};

// A pending entry as the till, the deposit window and the postings write and read it.
QString mealRowProblem(const Cells& cells)
{
    const QString type = cells["MealType"];
    static const QRegularExpression kindForm(QStringLiteral("^([LBSDlbsd])[0-9]{0,9}$"));
    const auto kind = kindForm.match(type);
    if (!kind.hasMatch())
        return cellProblem(QStringLiteral("MealType"), type,
                           QStringLiteral("is not a kind of entry (L, B, S or D, followed by a station number or not)"));
    const bool deposit = kind.captured(1).compare(QLatin1String("D"), Qt::CaseInsensitive) == 0;

    // Rows written before the entries carried their code give it by their amount, as the meal
    // report's rebuild reads them.
    QString trans = Money::trimBlanks(cells["MealTrans"]);
    const QString amount = cells["MealAmt"];
    if (trans.isEmpty()) {
        if (deposit)
            trans = QStringLiteral("0");
        else if (Money::trimBlanks(amount).compare(QLatin1String("Meal"), Qt::CaseInsensitive) == 0)
            trans = QStringLiteral("1");
        else if (Money::trimBlanks(amount).compare(QLatin1String("Milk"), Qt::CaseInsensitive) == 0)
            trans = QStringLiteral("2");
        else
            trans = QStringLiteral("3");
    }
    // Move Money writes its deposits with a code of their own, so that a second move knows them.
    const bool moved = trans == QString::number(VRN::MovedBalanceKind);
    if (moved && !deposit)
        return cellProblem(QStringLiteral("MealTrans"), cells["MealTrans"],
                           QStringLiteral("is the code of a balance moved to a family account, but the MealType is ") + type);
    if (moved)
        trans = QStringLiteral("0");
    const EntryProblem entry = pendingEntryProblem(trans, amount, cells["TransNumber"], cells["AlaCarte"], true);
    if (!entry.column.isEmpty())
        return cellProblem(entry.column, entry.value, entry.problem);
    if (deposit != (trans == QLatin1String("0")))
        return cellProblem(QStringLiteral("MealTrans"), cells["MealTrans"],
                           deposit ? QStringLiteral("is not 0, the code of a deposit (MealType ") + type + QLatin1Char(')')
                                   : QStringLiteral("is the code of a deposit, but the MealType is ") + type);

    // The account: a real one, or on a deposit also a family ("F" and its number) or a bulk account.
    const QString id = Money::trimBlanks(cells["MealID"]);
    bool known = AccountSupport::accountNumber(id).has_value();
    if (!known && deposit) {
        if (id.startsWith(QLatin1Char('F'), Qt::CaseInsensitive))
            known = AccountSupport::accountNumber(id.mid(1)).has_value();
        else
            known = id.size() == 2 && id.at(0) == QLatin1Char('-') && id.at(1) >= QLatin1Char('1') &&
                    id.at(1) <= QLatin1Char('5');
    }
    if (!known)
        return cellProblem(QStringLiteral("MealID"), cells["MealID"],
                           deposit ? QStringLiteral("is not an account (1 to 999999999999), a family (F and its number) or a "
                                                    "bulk account (-1 to -5)")
                                   : QStringLiteral("is not an account (1 to 999999999999)"));
    return {};
}

// A summary's date: a calendar day, yyyy-mm-dd with a time or not; rows kept from earlier years
// may write the month or the day with one digit, which the month listing finds as well.
bool summaryDate(const QString& text)
{
    static const QRegularExpression form(
        QStringLiteral("^(\\d{4})-(\\d{1,2})-(\\d{1,2})(?: ([01]\\d|2[0-3]):([0-5]\\d)(?::([0-5]\\d))?)?$"));
    const auto m = form.match(text);
    return m.hasMatch() && QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt()).isValid();
}

// A summary record as the postings and the adjustment window store it: every figure through the
// adjustment window's check of its kind, the date as the postings write it (with a time or not).
// Only an adjustment, which gives its reason, takes meals back: a posted count is never negative.
QString summariesRowProblem(const Cells& cells)
{
    static const char* const columns[] = {"",      "Type",  "Date",  "FW",    "RW",    "PW",    "AW",
                                          "Free",  "Reduced", "R2",  "Pay1",  "Pay2",  "Pay3",  "Adult",
                                          "CG",    "AG",    "Milk",  "Meals", "Total", "Track", "AlaCarte"};
    if (cells.has("Date")) {
        const QString date = Money::trimBlanks(cells["Date"]);
        if (!summaryDate(date))
            return cellProblem(QStringLiteral("Date"), cells["Date"],
                               QStringLiteral("is not a date (yyyy-mm-dd, with a time or not)"));
    }
    const bool deposit = Money::trimBlanks(cells["Type"]) == QLatin1String("D");
    const bool adjustment = !Money::trimBlanks(cells["Adjust"]).isEmpty();
    for (int k = 3; k <= 20; ++k) {
        if (k == 19 || !cells.has(columns[k]))
            continue;
        const QString text = cells[columns[k]];
        QString problem = SummaryAdjust::figureProblem(k, text, deposit);
        if (problem.isEmpty() && !deposit && k != 20 && !adjustment && Money::trimBlanks(text).startsWith(QLatin1Char('-')))
            problem = SummaryAdjust::caption(k) + QStringLiteral(": \"") + text +
                      QStringLiteral("\" is negative: only an adjustment, which gives its reason, takes meals back");
        if (problem.isEmpty())
            continue;
        if (problem.endsWith(QLatin1Char('.')))
            problem.chop(1);
        // The adjustment window quotes what was typed; a restored cell may be far too long to quote.
        return problem.replace(QLatin1Char('"') + text + QLatin1Char('"'), quoted(text));
    }
    return {};
}

// A setting as the settings window would have stored it.
QString prefsRowProblem(const Cells& cells)
{
    qint64 number = 0;
    if (!wholeNumberProblem(cells["PNumber"], false, &number).isEmpty() || number < 0 || number > 99999)
        return {};  // the key check names it
    const QString value = cells["PValue"];
    const QString problem = PrefsRules::storedProblem(static_cast<int>(number), value);
    if (problem.isEmpty())
        return {};
    return QStringLiteral("the PValue ") + quoted(value) + QStringLiteral(" of setting ") + QString::number(number) + QStringLiteral(" (") +
           PrefsRules::settingPlace(static_cast<int>(number)) + QStringLiteral(") ") + problem;
}

}  // namespace

QString quoted(const QString& text)
{
    constexpr qsizetype Shown = 40;
    if (text.size() <= Shown)
        return QLatin1Char('"') + text + QLatin1Char('"');
    return QLatin1Char('"') + text.left(Shown) + QStringLiteral("...\" (") + QString::number(text.size()) +
           QStringLiteral(" characters)");
}

QString shownLine(const QString& line)
{
    return line.size() <= 200 ? line : quoted(line);
}

EntryProblem pendingEntryProblem(const QString& trans, const QString& amount, const QString& number,
                                 const QString& items, bool depositsAllowed)
{
    const QString kind = Money::trimBlanks(trans);
    if (kind == QLatin1String("1") || kind == QLatin1String("2")) {
        const QString expected = kind == QLatin1String("1") ? QStringLiteral("Meal") : QStringLiteral("Milk");
        if (Money::trimBlanks(amount).compare(expected, Qt::CaseInsensitive) != 0)
            return {QStringLiteral("MealAmt"), amount,
                    QStringLiteral("of a ") + expected.toLower() + QStringLiteral(" entry is not \"") + expected +
                        QLatin1Char('"')};
    } else if (kind == QLatin1String("3") || (depositsAllowed && kind == QLatin1String("0"))) {
        const Money::Amount a =
            Money::read(amount, kind == QLatin1String("3") ? Money::Sign::NotNegative : Money::Sign::Any);
        if (!a.ok)
            return {QStringLiteral("MealAmt"), amount, a.problem};
    } else {
        return {QStringLiteral("MealTrans"), trans,
                depositsAllowed ? QStringLiteral("is not 0 (deposit), 1 (meal), 2 (milk) or 3 (a la carte)")
                                : QStringLiteral("is not 1 (meal), 2 (milk) or 3 (a la carte)")};
    }
    const Money::Count entryNumber = Money::readCount(number, 999999999);
    if (!entryNumber.ok)
        return {QStringLiteral("TransNumber"), number, entryNumber.problem};
    // A deposit's item column holds its payment reference, not an item list.
    if (!items.isEmpty() && kind != QLatin1String("0")) {
        const QStringList parts = items.split(QStringLiteral(":::"));
        int held = 0;
        for (int k = 1; k < parts.size(); ++k)
            if (!parts[k].isEmpty())
                ++held;
        const Money::Count count = Money::readCount(parts.value(0), held);
        if (!count.ok)
            return {QStringLiteral("AlaCarte"), parts.value(0),
                    count.problem + QStringLiteral(" (the entry lists ") + QString::number(held) + QStringLiteral(" items)")};
    }
    return {};
}

bool keyedTable(const QString& table)
{
    for (const char* t : {"Students", "Families", "Meal"})
        if (table.compare(QLatin1String(t), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QString KeyColumnName()
{
    return QStringLiteral("rowid");
}

bool moneyColumn(const QString& table, const QString& column)
{
    for (const Rule& r : kRules)
        if (r.kind == Kind::Money && table.compare(QLatin1String(r.table), Qt::CaseInsensitive) == 0 &&
            column.compare(QLatin1String(r.column), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QString moneyText(const QVariant& value)
{
    if (value.isNull() || value.typeId() != QMetaType::Double)
        return db::RecordSet::asText(value);
    const double v = value.toDouble();
    // Beyond what any amount can be, the number is written as it is (the restore names it).
    if (!std::isfinite(v) || std::abs(v) >= 1e15)
        return db::RecordSet::asText(value);
    return Money::plain(std::llround(v * 100.0));
}

QString keyColumn(const QString& table)
{
    for (const Rule& r : kRules)
        if (r.kind == Kind::Key && table.compare(QLatin1String(r.table), Qt::CaseInsensitive) == 0)
            return QLatin1String(r.column);
    return {};
}

RowCheck::RowCheck(const QString& table, const QStringList& header) : m_table(table), m_header(header)
{
    m_rules.resize(header.size());
    for (qsizetype k = 0; k < header.size(); ++k)
        for (int r = 0; r < int(std::size(kRules)); ++r)
            if (table.compare(QLatin1String(kRules[r].table), Qt::CaseInsensitive) == 0 &&
                header.at(k).compare(QLatin1String(kRules[r].column), Qt::CaseInsensitive) == 0)
                m_rules[k] << r;
    const QString key = keyColumn(table);
    for (qsizetype k = 0; k < header.size() && !key.isEmpty(); ++k)
        if (header.at(k).compare(key, Qt::CaseInsensitive) == 0) {
            m_keyColumn = k;
            break;
        }
    m_whole = table.compare(QLatin1String("Meal"), Qt::CaseInsensitive) == 0        ? Whole::Meal
              : table.compare(QLatin1String("Prefs"), Qt::CaseInsensitive) == 0     ? Whole::Prefs
              : table.compare(QLatin1String("Summaries"), Qt::CaseInsensitive) == 0 ? Whole::Summaries
                                                                                    : Whole::None;
}

QString RowCheck::problem(const QStringList& values) const
{
    // No text of the program holds a NUL character: the data file would keep it whole, the server
    // would cut the text at it.
    for (qsizetype k = 0; k < m_header.size(); ++k) {
        const QString value = values.value(k);
        if (const qsizetype at = value.indexOf(QChar(0)); at >= 0)
            return QStringLiteral("the ") + m_header.at(k) + QStringLiteral(" \"") +
                   value.left(std::min<qsizetype>(at, 40)) +
                   QStringLiteral("...\" holds a NUL character (code 0), which no text may hold");
    }
    const QString rowKey = m_keyColumn >= 0 ? values.value(m_keyColumn) : QString();
    for (qsizetype k = 0; k < m_header.size(); ++k)
        for (const int r : m_rules.at(k)) {
            const QString value = values.value(k);
            const QString problem = problemOf(kRules[r].kind, value, QLatin1String(kRules[r].table), rowKey);
            if (!problem.isEmpty())
                return cellProblem(QLatin1String(kRules[r].column), value, problem);
        }
    const Cells cells(m_header, values);
    switch (m_whole) {
    case Whole::Meal: return mealRowProblem(cells);
    case Whole::Prefs: return prefsRowProblem(cells);
    case Whole::Summaries: return summariesRowProblem(cells);
    case Whole::None: break;
    }
    return {};
}

QString rowProblem(const QString& table, const QStringList& header, const QStringList& values)
{
    return RowCheck(table, header).problem(values);
}

}  // namespace TableRestoreChecks
