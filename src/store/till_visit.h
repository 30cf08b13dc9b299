#pragma once

#include <QString>
#include <optional>

class VRN;

// The writes of a visit at the till. A number does not stay with one account: the office may
// renumber the account while its visit is on screen, swap two IDs through a spare one, or delete
// the account and give its number to another, and may correct its names. A visit therefore knows
// its account by the lasting key of the row it was called up from, and each entry is written
// under the ID that account has at the moment of the write, in the statement that writes it.
namespace TillVisit {

struct Account {
    qint64 rowKey = 0;  // the lasting key of the account as called up
    QString last, first;  // its names as called up, as the till shows them
};

// The ID the visit's account has now, read without waiting. Empty when the account is gone;
// nothing when the read failed.
std::optional<QString> currentID(VRN& vrn, const Account& account);

struct Written {
    qint64 rowId = 0;          // above 0 when the entry is stored
    QString accountID;         // the ID it is stored under
    bool otherAccount = false; // nothing written: the row no longer holds the visit's account
};

// One pending entry of the visit (a meal, milk or a la carte entry) or its cash deposit: to the
// account itself, or with toFamily to the family the account names at the write (the account
// itself when it names none, or one that no longer exists), so that a family number another account had meanwhile never
// receives the visit's cash. On the server the account's row is held against a change of its ID
// or its delete until the entry is committed (a renumber moves the entries in its own change), and
// the wait for a renumber or a delete under way is bounded: a till never waits long. A failure is
// reported as AddMealRecord reports it; a wait that ran out is left to the till's own warning.
// identity: the entry's identity, drawn by the till so that its backup files carry it.
Written addEntry(VRN& vrn, const Account& account, const QString& type, const QString& amount, const QString& name,
                 qint64 trans, const QString& date, qint64 transNumber, const QString& alaCarte,
                 const QString& identity = QString());
Written addDeposit(VRN& vrn, const Account& account, const QString& amount, const QString& name,
                   bool toFamily = false);

}  // namespace TillVisit
