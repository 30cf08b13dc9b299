#pragma once

#include <QString>
#include <optional>

class VRN;

// Deleting one pending entry (a meal, milk, a la carte item or deposit) that a list shows. The
// entry is known by its own row id and by what the list showed of it; a delete that deleted
// nothing says why, so that no window shows an entry gone that is still pending.
namespace ListedEntry {

struct Shown {
    QString kind;       // the list's kind, "L", "B", "S" or "D" (the station number is added)
    qint64 rowId = 0;   // the entry's row id; 0 when the list has none (a list read from a file)
    QString accountID;  // the texts as listed
    QString name;
    QString date;
    std::optional<qint64> number;  // compared when the list shows one
    QString amount;                // compared as money when both texts are amounts, else as text
};

enum class Outcome {
    Deleted,     // the listed entry is gone by this delete
    Posted,      // not deleted: a posting took it meanwhile (the account's history holds it)
    Gone,        // not deleted: it is no longer pending (deleted, or posted, meanwhile)
    OtherEntry,  // not deleted: its row holds another entry now
    Held,        // not deleted: a posting at another station holds it; nothing was reported
    Failed       // not deleted: a statement failed (reported)
};

// Deletes the listed entry. With a row id, that row goes only while it still holds the listed
// kind, date, number and amount. Without one, one row of those that agree with the list's kind,
// account, date, amount and (when given) number goes, never more.
Outcome remove(VRN& vrn, const Shown& entry);

// What the user is told of an entry that was not deleted (Posted, Gone, OtherEntry, Held); the
// caller adds what it does about its list. restored: the pending entries were restored from a
// backup since the list was filled (RestoredSince "Meal"), which is why one is gone or another.
QString notDeleted(Outcome why, const Shown& entry, bool restored = false);

}  // namespace ListedEntry
