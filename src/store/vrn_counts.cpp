// Counts of the pending entries by kind.
#include "store/vrn.h"

#include "app/app.h"

void VRN::CountMealType()
{
    App& a = app();
    if (!RBData) {
        m_countLost = false;
        a.L = a.B = a.S = a.D = 0;
        return;
    }
    std::unique_ptr<db::RecordSet> rows;
    // On a secondary station only its own entries count: their kind ends in its number.
    if (a.ActLike > 0) {
        rows = RBData->select(QStringLiteral("SELECT upper(substr(MealType, 1, 1)) AS Kind, count(*) AS N FROM Meal "
                                             "WHERE substr(MealType, length(MealType), 1) = ? GROUP BY upper(substr(MealType, 1, 1))"),
                              {QString::number(a.ActLike)});
    } else {
        rows = RBData->select(QStringLiteral("SELECT upper(substr(MealType, 1, 1)) AS Kind, count(*) AS N FROM Meal "
                                             "GROUP BY upper(substr(MealType, 1, 1))"));
    }
    if (!rows) {
        // A count that could not be read keeps the counts it had (the report buttons stay as they
        // were); the menus ask for them again once a lost server is back.
        m_countLost = RBData->connectionLost();
        CheckError(QStringLiteral("countMeal"), 1);
        return;
    }
    m_countLost = false;
    a.L = a.B = a.S = a.D = 0;
    for (rows->moveFirst(); !rows->eof(); rows->moveNext()) {
        const QString kind = rows->text(QStringLiteral("Kind"));
        const qint64 n = rows->integer(QStringLiteral("N"));
        if (kind == QLatin1String("L")) a.L = n;
        else if (kind == QLatin1String("B")) a.B = n;
        else if (kind == QLatin1String("S")) a.S = n;
        else if (kind == QLatin1String("D")) a.D = n;
    }
}
