#pragma once

#include <QList>
#include <QString>
#include <QVariant>
#include <utility>

class VRN;

// A pending entry written for the account or household that a window or a till visit showed. A
// number does not stay with one record (Change ID, a swap through a spare number, a number given
// again after a delete), and a typed number may be written in many ways ("01001"). The entry is
// therefore written by the lasting key of the record shown, and its MealID is the number that
// record holds in the statement that writes it, in its stored form: the record renumbered meanwhile
// gets it under its number now, and a record gone gets nothing.
namespace KeyedEntry {

// Whose number the entry goes under.
enum class Under {
    Account,         // the account's ID (a Students row)
    Family,          // "F" and the family's number (a Families row)
    // The family the account names ("F" and its FamilyID) when it names one that exists, else the
    // account's ID: the till's cash when deposits go to the family.
    AccountsFamily,
};

struct Written {
    qint64 rowId = 0;     // above 0 when the entry is stored
    QString mealID;       // the MealID it is stored under
    bool gone = false;    // nothing written: no row has the key any more
    bool ranOut = false;  // nothing written: a renumber or delete of the row under way held it too long
};

// Who tells a failure: the store, in a message under routine and location, or the caller alone.
enum class Told { ByStore, ByCaller };

// Inserts one Meal row of the given cells (MealID aside) under the record with the key. On the
// server the record's row is held against a change of its number or its delete until the entry
// commits, and that wait is bounded; a statement that failed is reported under routine and location
// unless told is ByCaller (a wait that ran out never is: the caller tells it in its own way). A day
// counter the till holds is committed with the entry.
Written insert(VRN& vrn, Under under, qint64 key, const QList<std::pair<QString, QVariant>>& cells,
               const QString& routine, qint64 location, Told told = Told::ByStore);

}  // namespace KeyedEntry
