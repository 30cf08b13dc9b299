#include "till/clear_meals.h"

#include "app/app.h"
#include "platform/ui.h"
#include "store/vrn.h"

namespace ClearMealsLogic {

namespace {

struct Choice {
    QString text;
    QString kind;     // "L", "B", "S", "D"; "*" for all; empty for none
    QString noun;     // for the question
    QString message;  // after the delete
};

const QVector<Choice>& table()
{
    static const QVector<Choice> t = {
        {QStringLiteral("Choose a file type to clear"), {}, {}, {}},
        {QStringLiteral("Clear Lunch"), QStringLiteral("L"), QStringLiteral("lunch"), QStringLiteral("Lunch File Cleared!!")},
        {QStringLiteral("Clear Breakfast"), QStringLiteral("B"), QStringLiteral("breakfast"),
         QStringLiteral("Breakfast File Cleared!!")},
        {QStringLiteral("Clear Snack"), QStringLiteral("S"), QStringLiteral("snack"), QStringLiteral("Snack File Cleared!!")},
        {QStringLiteral("Clear Deposit"), QStringLiteral("D"), QStringLiteral("deposit"),
         QStringLiteral("Deposit File Cleared!!")},
        {QStringLiteral("Clear All Meals And Deposits"), QStringLiteral("*"), {}, {}},
    };
    return t;
}

const QStringList kAllKinds = {QStringLiteral("L"), QStringLiteral("B"), QStringLiteral("S"), QStringLiteral("D")};

}  // namespace

QStringList choices()
{
    QStringList out;
    for (const Choice& c : table())
        out << c.text;
    return out;
}

qint64 pendingCount(const QString& kind)
{
    VRN* rdb = app().RDB.get();
    if (!rdb || !rdb->RBData)
        return -1;
    if (kind == QLatin1String("*")) {
        if (app().ActLike > 0) {
            qint64 n = 0;
            for (const QString& k : kAllKinds) {
                const qint64 one = pendingCount(k);
                if (one < 0)
                    return -1;
                n += one;
            }
            return n;
        }
        auto rows = rdb->RBData->select(QStringLiteral("SELECT count(*) AS n FROM Meal"));
        return rows && rows->rowCount() > 0 ? rows->at(0, 0).toLongLong() : -1;
    }
    auto rows = rdb->RBData->select(QStringLiteral("SELECT count(*) AS n FROM Meal WHERE ") + VRN::KindCondition(),
                                    {VRN::KindValue(kind)});
    return rows && rows->rowCount() > 0 ? rows->at(0, 0).toLongLong() : -1;
}

Outcome clear(const QString& choiceText)
{
    Outcome out;
    App& a = app();
    const Choice* choice = nullptr;
    for (const Choice& c : table()) {
        if (c.text == choiceText)
            choice = &c;
    }
    if (choice && !choice->kind.isEmpty() && a.RDB) {
        const qint64 n = pendingCount(choice->kind);
        const QString number = n < 0 ? QStringLiteral("all") : QString::number(n);
        QString message;
        if (choice->kind == QLatin1String("*"))
            message = a.ActLike > 0 ? QStringLiteral("You are about to clear %1 pending entries of this station (meals and deposits).").arg(number)
                                    : QStringLiteral("You are about to clear %1 pending entries of every kind (meals and deposits).").arg(number);
        else
            message = QStringLiteral("You are about to clear %1 pending %2 entries.").arg(number, choice->noun);
        platform::Question q;
        q.message = message;
        q.explanation = QStringLiteral("The entries are deleted and cannot be brought back.");
        q.buttons = {QStringLiteral("Clear"), QStringLiteral("Cancel")};
        q.icon = platform::Icon::Caution;
        if (a.ui().ask(q) == QLatin1String("Clear")) {
            out.deleted = true;
            if (choice->kind == QLatin1String("*")) {
                // A secondary station clears only its own entries of every kind.
                if (a.ActLike > 0) {
                    for (const QString& k : kAllKinds)
                        a.RDB->MealDelete(k);
                } else {
                    a.RDB->MealDeleteAll();
                }
                out.beeps = 2;
            } else {
                a.RDB->MealDelete(choice->kind);
                out.message = choice->message;
                out.beeps = 1;
            }
            for (int i = 0; i < out.beeps; ++i)
                a.ui().beep();
        }
    }
    if (a.RDB)
        a.RDB->CountMealType();
    return out;
}

}  // namespace ClearMealsLogic
