/*
 * Holds the entry form's fixed choices and the rules that judge it, as plain functions over their
 * arguments. Row numbers tie them together: statusRowOf and methodRowOf turn stored text into
 * positions in statusRows and methodRows, and checkSave takes a row above 0 as a choice made.
 */
#include "applications/application_texts.h"

#include "app/date_check.h"
#include "store/vrn.h"

#include <QRegularExpression>

namespace ApplicationTexts {

QStringList schoolYearRows(const QDate& today)
{
    // The school year turns over on 1 July: 30 June 2026 starts the list at "2025-2026", 1 July
    // 2026 at "2026-2027".
    const int first = today.month() >= 7 ? today.year() : today.year() - 1;
    QStringList rows;
    for (int y = first; y > first - 4; --y)
        rows << QString::number(y) + QLatin1Char('-') + QString::number(y + 1);
    return rows;
}

bool isSchoolYear(const QString& text)
{
    static const QRegularExpression form(QStringLiteral("^(\\d{4})-(\\d{4})$"));
    const QRegularExpressionMatch m = form.match(text);
    // The pattern alone would accept "2026-2028"; the sum turns it away, as 2028 is not 2026 + 1.
    return m.hasMatch() && m.captured(2).toInt() == m.captured(1).toInt() + 1;
}

const QStringList& methodRows()
{
    // The order matters: methodRowOf searches rows 1 to 3 by position, so a row inserted ahead of
    // them changes what it finds.
    static const QStringList rows{
        QStringLiteral("Choose Method"),      QStringLiteral("INCOME"),
        QStringLiteral("DC"),                 QStringLiteral("CATEGORICALLY"),
        QStringLiteral("-"),                  QStringLiteral("30-Carryover"),
        QStringLiteral("28-DC Foster"),       QStringLiteral("29-DC FoodShare"),
        QStringLiteral("7-DC Non-FoodShare"), QStringLiteral("3-Default"),
        QStringLiteral("16-Even Start"),      QStringLiteral("35-FDPIR"),
        QStringLiteral("36-FoodShare"),       QStringLiteral("2-Foster"),
        QStringLiteral("17-Head Start"),      QStringLiteral("8-Homeless"),
        QStringLiteral("11-Income"),          QStringLiteral("38-Incomplete"),
        QStringLiteral("20-Migrant"),         QStringLiteral("25-RCCI"),
        QStringLiteral("24-Refused/Declined"), QStringLiteral("21-Runaway"),
        QStringLiteral("4-Verification"),     QStringLiteral("40-W-2 Cash Benefits"),
        QStringLiteral("12-Categorical"),     QStringLiteral("31-Confirmation Review"),
        QStringLiteral("14-Denied"),          QStringLiteral("30-Other"),
        QStringLiteral("27-Removed"),         QStringLiteral("41-Withdrawal"),
    };
    return rows;
}

const QStringList& statusRows()
{
    static const QStringList rows{QStringLiteral("Choose"), QStringLiteral("Free"), QStringLiteral("Reduced"),
                                  QStringLiteral("X-Enrolled")};
    return rows;
}

int statusRowOf(const QString& status)
{
    // The whole text is compared, so "f" gives 1 while "Free" gives 0.
    const QString s = status.toUpper();
    if (s == QLatin1String("F"))
        return 1;
    if (s == QLatin1String("R"))
        return 2;
    if (s == QLatin1String("X"))
        return 3;
    return 0;
}

int methodRowOf(const QString& method)
{
    for (int row = 1; row <= 3; ++row)
        if (method.compare(methodRows().at(row), Qt::CaseInsensitive) == 0)
            return row;
    return 0;
}

bool checkSave(const QString& date, int statusRow, int methodRow, const QString& year, bool dateAsLoaded)
{
    // With dateAsLoaded set, DateCheck is not called at all, so a caller must clear the flag once
    // the date is edited.
    const bool dateTaken = dateAsLoaded ? date.size() >= 5 : DateCheck::read(date, false).ok;
    return dateTaken && statusRow > 0 && methodRow > 0 && isSchoolYear(year);
}

}  // namespace ApplicationTexts
