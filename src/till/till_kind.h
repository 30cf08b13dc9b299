#pragma once

#include <QString>

// The meal a till serves. Its opener names it, and the till keeps it for as long as it is open:
// the letter of its pending entries, the meal name its prices and the account's day counter go
// by, and its window title all come from this one value, never from a selector read later.
struct TillKind {
    QString letter;  // "L", "B" or "S"; empty for no meal
    QString meal;    // "Lunch", "Breakfast" or "Snack"
    QString title;   // the till window's title

    bool isValid() const { return !letter.isEmpty(); }

    // The kind of a meal letter (either case; only its first character counts); an empty kind
    // for anything else.
    static TillKind of(const QString& letter)
    {
        const QString l = letter.left(1).toUpper();
        if (l == QLatin1String("L"))
            return {l, QStringLiteral("Lunch"), QStringLiteral("Lunch Transactions")};
        if (l == QLatin1String("B"))
            return {l, QStringLiteral("Breakfast"), QStringLiteral("Breakfast Transactions")};
        if (l == QLatin1String("S"))
            return {l, QStringLiteral("Snack"), QStringLiteral("Snack Transactions")};
        return {};
    }
};
