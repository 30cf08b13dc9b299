// Counts of the pending entries by kind.
#include "store/vrn.h"

#include "app/app.h"

void VRN::CountMealType()
{
    App& a = app();
    a.L = a.B = a.S = a.D = 0;
    if (!RBData)
        return;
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
        CheckError(QStringLiteral("countMeal"), 1);
        return;
    }
    for (rows->moveFirst(); !rows->eof(); rows->moveNext()) {
        const QString kind = rows->text(QStringLiteral("Kind"));
        const qint64 n = rows->integer(QStringLiteral("N"));
        if (kind == QLatin1String("L")) a.L = n;
        else if (kind == QLatin1String("B")) a.B = n;
        else if (kind == QLatin1String("S")) a.S = n;
        else if (kind == QLatin1String("D")) a.D = n;
    }
}
