#pragma once

#include <QString>
#include <QStringList>

// What the clear window does, without its window: the choices, the question before a delete and
// the delete itself.
namespace ClearMealsLogic {

// The six rows of the choice list, row 0 first.
QStringList choices();

struct Outcome {
    bool deleted = false;  // the office confirmed and the rows were deleted
    QString message;       // the outcome message (empty: the label keeps its text)
    int beeps = 0;
};

// "Clear Selection" with the given choice: counts the entries, asks first, naming the kind and
// their number, then deletes the entries it counted and no other (on a secondary station only
// its own entries, also for "Clear All"); the pending counts are recounted in every case.
Outcome clear(const QString& choice);

}  // namespace ClearMealsLogic
