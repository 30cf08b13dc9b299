#include "store/table_restore_checks.h"

#include "app/money.h"
#include "settings/prefs_rules.h"

#include <limits>

namespace TableRestoreChecks {

namespace {

enum class Kind { Key, Money, Count, Number, Date, Track };

struct Rule {
    const char* table;
    const char* column;
    Kind kind;
};

// Only columns whose every writer keeps to the kind: History's Amount also carries status and
// class names, Meal's amounts and dates take the till's words and older date forms, and the
// enrolment and birth dates come from rosters as they were imported.
const Rule kRules[] = {
    {"Students", "ID", Kind::Key},
    {"Students", "Balance", Kind::Money},
    {"Students", "Ala_Carte", Kind::Money},
    {"Students", "Deposit_Total", Kind::Money},
    {"Students", "Last_Deposit", Kind::Money},
    {"Students", "Lunches", Kind::Count},
    {"Students", "Milks", Kind::Count},
    {"Students", "Breakfasts", Kind::Count},
    {"Students", "Snacks", Kind::Count},
    {"Students", "Track", Kind::Track},
    {"Students", "FamilyID", Kind::Number},
    {"Students", "Last_Deposit_Date", Kind::Date},
    {"Students", "Last_Transaction_Date", Kind::Date},
    {"Families", "FamilyID", Kind::Key},
    {"Families", "Family_Amt", Kind::Money},
    {"Families", "Dep_Total", Kind::Money},
    {"History", "HistoryID", Kind::Key},
    {"History", "Balance", Kind::Money},
    {"History", "TransNumber", Kind::Number},
    {"History", "TransDate", Kind::Date},
    {"Meal", "MealTrans", Kind::Number},
    {"Meal", "TransNumber", Kind::Number},
    {"Summaries", "Track", Kind::Number},
    {"Prefs", "PNumber", Kind::Key},
};

// The largest whole number a number column takes: far beyond any count, inside 64 bits.
constexpr qint64 MaxNumber = std::numeric_limits<qint64>::max() / 10;

// A whole number with an optional minus sign, through the count check; empty when it is one.
QString wholeNumberProblem(const QString& text, bool emptyAllowed, qint64* value = nullptr)
{
    const QString t = text.trimmed();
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

QString problemOf(Kind kind, const QString& text, const QString& table, const QString& rowKey)
{
    switch (kind) {
    case Kind::Key:
        if (text.trimmed().isEmpty())
            return QStringLiteral("is empty");
        return wholeNumberProblem(text, false).isEmpty() ? QString() : QStringLiteral("is not a whole number");
    case Kind::Money:
        if (text.trimmed().isEmpty())
            return {};
        return Money::read(text).problem;
    case Kind::Count:
        return Money::readCount(text).problem;
    case Kind::Number:
        return wholeNumberProblem(text, true);
    case Kind::Date:
        return PrefsRules::isDepositDate(text.trimmed()) ? QString()
                                                          : QStringLiteral("is not a date (yyyy-mm-dd, with a time or not)");
    case Kind::Track: {
        qint64 track = 0;
        if (!wholeNumberProblem(text, true, &track).isEmpty() || track > 6 || track < -1 ||
            // Only the lock row of the accounts carries -1 (a station holds the lock).
            (track == -1 && !(table == QLatin1String("Students") && rowKey.trimmed() == QLatin1String("-1"))))
            return QStringLiteral("is not a track (0 to 6)");
        return {};
    }
    }
    return {};
}

}  // namespace

QString keyColumn(const QString& table)
{
    for (const Rule& r : kRules)
        if (r.kind == Kind::Key && table.compare(QLatin1String(r.table), Qt::CaseInsensitive) == 0)
            return QLatin1String(r.column);
    return {};
}

QString rowProblem(const QString& table, const QStringList& header, const QStringList& values)
{
    const QString key = keyColumn(table);
    QString rowKey;
    for (qsizetype k = 0; k < header.size(); ++k)
        if (!key.isEmpty() && header.at(k).compare(key, Qt::CaseInsensitive) == 0)
            rowKey = values.value(k);
    for (qsizetype k = 0; k < header.size(); ++k) {
        for (const Rule& r : kRules) {
            if (table.compare(QLatin1String(r.table), Qt::CaseInsensitive) != 0 ||
                header.at(k).compare(QLatin1String(r.column), Qt::CaseInsensitive) != 0)
                continue;
            const QString value = values.value(k);
            const QString problem = problemOf(r.kind, value, QLatin1String(r.table), rowKey);
            if (!problem.isEmpty())
                return QStringLiteral("the ") + QLatin1String(r.column) + QStringLiteral(" \"") + value +
                       QStringLiteral("\" ") + problem;
        }
    }
    return {};
}

}  // namespace TableRestoreChecks
