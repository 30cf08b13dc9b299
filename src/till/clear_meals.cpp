/*
 * Deletes pending meal and deposit entries of a chosen kind once the user has confirmed. The
 * choice text is looked up in a fixed table, the matching entries are collected, the question
 * states their number, and exactly those are deleted. The meal count is refreshed on every path
 * that has a database open.
 */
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

// The texts serve both as the list offered by choices() and as the key clear() looks up, so they
// are kept in one place. The first row is a prompt: its empty kind makes clear() delete nothing.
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

}  // namespace

QStringList choices()
{
    QStringList out;
    for (const Choice& c : table())
        out << c.text;
    return out;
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
        // The entries are counted once: the question names them, and only they are deleted, so an
        // entry stored at a till while the question is open is neither counted nor lost.
        const auto counted = a.RDB->MealRowsToClear(choice->kind);
        // Without a collected set there is nothing to ask about, so this path refreshes the count
        // itself and leaves early.
        if (!counted) {
            a.RDB->CountMealType();
            return out;
        }
        const QString number = QString::number(counted->size());
        QString message;
        // For all kinds the wording depends on ActLike: above 0 it speaks of this station's
        // entries only. A single kind uses its noun, as in "12 pending lunch entries".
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
            // A negative result means the delete failed; no beep count or message is then set.
            out.deleted = a.RDB->MealDeleteCounted(*counted) >= 0;
            if (out.deleted) {
                // Clearing everything is signalled by two beeps and no message, a single kind by
                // one beep and its own message.
                out.beeps = choice->kind == QLatin1String("*") ? 2 : 1;
                if (choice->kind != QLatin1String("*"))
                    out.message = choice->message;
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
