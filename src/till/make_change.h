#pragma once

#include <QString>

// The cash step of the till, without its window: what a press of Accept, GiveChange or KeepAll
// writes into the till's deposit and message labels.
namespace MakeChange {

struct Result {
    bool enough = false;  // the cash covers the charges (the window closes; else it hides)
    QString dep;          // the amount to deposit for the account
    QString warning;      // the till's message, lines joined by carriage returns
    // Why the cash typed was not taken (it is no amount of money); empty when it was. A refused
    // press changes nothing.
    QString refusal;
};

// charges: the visit's charges as the till filled them; tendered: the text typed by the cashier;
// giveChange: hand back what exceeds the charges (else everything received is deposited).
Result press(const QString& charges, const QString& tendered, bool giveChange);

// The message box of the too-little case.
extern const QString NotEnough;
// The refusal of cash of .00: no money was received, so nothing is deposited.
extern const QString NoCash;

}  // namespace MakeChange
