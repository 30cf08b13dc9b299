#pragma once

#include <QString>
#include <QtGlobal>

// The one definition of a money amount and of a count for everything that enters the program from
// outside: a typed field, a file read back, a service reply, an import. Amounts are kept in cents
// and added and multiplied only through the checked operations, which report an overflow instead
// of wrapping.
namespace Money {

// The largest magnitude of an amount: 9,999,999.99.
inline constexpr qint64 MaxCents = 999999999;
// The largest count a field or a file may give (meals, items, workers, guests).
inline constexpr qint64 MaxCount = 99999;

enum class Sign { Any, NotNegative };

// The blanks an amount or a count may have around it: the space and the tab, and nothing else.
// The reader of stored amounts skips the same ones, so that a text the check takes is read as
// the amount it was taken for (a no-break space is no blank: the check refuses it).
bool isBlank(QChar c);
QString trimBlanks(const QString& text);

// An amount read from a text, or why it is refused.
struct Amount {
    bool ok = false;
    qint64 cents = 0;
    QString problem;  // "is not a number", "has more than two decimals", ... (empty when ok)
};

// Reads an amount: blanks around it allowed, an optional sign, digits with an optional fraction of
// at most two digits ("25", "12.5", ".50", "-3."), at most 9,999,999.99 either way. No exponent,
// no thousands separator, no currency sign, nothing after the number.
Amount read(const QString& text, Sign sign = Sign::Any);
// "The amount "x" <problem>." with what is accepted, for a message.
QString refusal(const QString& text, const Amount& amount);

// A count read from a text: blanks around it allowed, digits only, 0 to max. An empty text is 0
// when emptyIsZero. With Sign::Any a leading minus is allowed too (-max to max), for the counts
// of an adjustment that takes meals back.
struct Count {
    bool ok = false;
    qint64 value = 0;
    QString problem;
};
Count readCount(const QString& text, qint64 max = MaxCount, bool emptyIsZero = true, Sign sign = Sign::NotNegative);

// Cents as a plain amount text: "-12.05", "0.50".
QString plain(qint64 cents);

// Checked arithmetic on cents: false (and *out untouched) when the result does not fit.
bool add(qint64 a, qint64 b, qint64* out);
bool multiply(qint64 count, qint64 cents, qint64* out);

}  // namespace Money
