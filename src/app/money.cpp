// Money texts: the numeric value of a text, the display form and the exact sum.
#include "app/app.h"
#include "app/money.h"

#include <limits>

namespace {

// The leading number of a text, exactly: sign, whole digits and fraction digits (views into the
// text, which outlives them).
struct Decimal {
    // Stays false when no digits were found, so a lone "-" is plain zero.
    bool negative = false;
    QStringView whole;
    QStringView fraction;
};

// Reads as far as the text forms a number and ignores the rest: " -12.5abc" gives negative, whole
// 12 and fraction 5. Nothing is reported as wrong: "abc" gives two empty parts, and "1,234.50"
// reads as 1 because the comma ends the number. Money::read is the strict counterpart.
Decimal leadingNumber(QStringView text)
{
    Decimal d;
    qsizetype i = 0;
    const qsizetype n = text.size();
    // The bound is tested before the character, so the loops may run up to the end of the text.
    auto digit = [&](qsizetype k) { return k < n && text[k] >= QLatin1Char('0') && text[k] <= QLatin1Char('9'); };
    while (i < n && Money::isBlank(text[i]))
        ++i;
    if (i < n && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+'))) {
        d.negative = text[i] == QLatin1Char('-');
        ++i;
    }
    const qsizetype wholeStart = i;
    while (digit(i))
        ++i;
    d.whole = text.sliced(wholeStart, i - wholeStart);
    if (i < n && text[i] == QLatin1Char('.')) {
        ++i;
        const qsizetype fractionStart = i;
        while (digit(i))
            ++i;
        d.fraction = text.sliced(fractionStart, i - fractionStart);
    }
    if (d.whole.isEmpty() && d.fraction.isEmpty())
        d.negative = false;
    return d;
}

// The value in units of 10^-9, exact for every amount the program handles.
constexpr int Scale = 9;

// Joins both parts into one integer: "12.345" becomes 12345000000. Missing fraction digits count
// as 0, and digits past the ninth are dropped without rounding.
__int128 scaled(const QString& text)
{
    const Decimal d = leadingNumber(text);
    __int128 v = 0;
    for (QChar c : d.whole) {
        // Past 10^20 the value only saturates: the scaled value must stay far inside 128 bits.
        if (v > (__int128)100000000000000000LL * 1000)
            break;
        v = v * 10 + (c.unicode() - '0');
    }
    // The whole part is at most about 10^21 here, so nine more places reach about 10^30; a signed
    // 128-bit integer holds about 1.7 * 10^38.
    for (int i = 0; i < Scale; ++i)
        v = v * 10 + (i < d.fraction.size() ? d.fraction[i].unicode() - '0' : 0);
    return d.negative ? -v : v;
}

// Rounds a scaled value to cents, half away from zero.
__int128 toCents(__int128 v)
{
    constexpr __int128 unit = 10000000;  // 10^(Scale - 2)
    // Rounds the magnitude, because integer division cuts toward zero. 0.125 is 125000000; adding
    // 5000000 and dividing by 10000000 gives 13 cents, and -0.125 gives -13.
    const bool neg = v < 0;
    __int128 a = neg ? -v : v;
    __int128 cents = (a + unit / 2) / unit;
    return neg ? -cents : cents;
}

// Takes the magnitude only: a negative value would skip the loop and give an empty text.
QString int128Text(__int128 v)
{
    if (v == 0)
        return QStringLiteral("0");
    QString s;
    while (v > 0) {
        s.prepend(QChar('0' + static_cast<int>(v % 10)));
        v /= 10;
    }
    return s;
}

}  // namespace

// Gives the leading number as a double, and 0 when the text has none.
double NumericValue(const QString& text)
{
    const Decimal d = leadingNumber(text);
    if (d.whole.size() + d.fraction.size() <= 15) {
        // Both parts are whole numbers below 2^53, exact as doubles, and so is the power of ten:
        // one division rounds the quotient exactly as reading the decimal text would.
        qint64 whole = 0, fraction = 0, scale = 1;
        for (QChar c : d.whole)
            whole = whole * 10 + (c.unicode() - '0');
        for (QChar c : d.fraction) {
            fraction = fraction * 10 + (c.unicode() - '0');
            scale *= 10;
        }
        // "12.50" has whole 12, fraction 50 and scale 100, so this is 1250 / 100 = 12.5.
        const double v = static_cast<double>(whole * scale + fraction) / static_cast<double>(scale);
        return d.negative ? -v : v;
    }
    QString t;
    t.reserve(d.whole.size() + d.fraction.size() + 4);
    if (d.negative)
        t += QLatin1Char('-');
    if (d.whole.isEmpty())
        t += QLatin1Char('0');
    else
        t += d.whole;
    t += QLatin1Char('.');
    if (d.fraction.isEmpty())
        t += QLatin1Char('0');
    else
        t += d.fraction;
    return t.toDouble();
}

// Rounds to whole cents: "12.345" gives 1235, and a text without a number gives 0.
qint64 CentsValue(const QString& text)
{
    // Saturates rather than wraps; amounts from outside are held to Money::read's bound first.
    const __int128 c = toCents(scaled(text));
    if (c > std::numeric_limits<qint64>::max())
        return std::numeric_limits<qint64>::max();
    // The lower bound is the negated maximum, not the type's minimum, so the result can be negated
    // without overflow.
    if (c < -std::numeric_limits<qint64>::max())
        return -std::numeric_limits<qint64>::max();
    return static_cast<qint64>(c);
}

// Gives a value only when no part of a cent is left over: "12.50" and "12.500" give 1250, "12.505"
// gives none. A text without a number counts as 0 cents, not as a missing value.
std::optional<qint64> ExactCentsValue(const QString& text)
{
    constexpr __int128 unit = 10000000;  // one cent in units of 10^-Scale
    const __int128 v = scaled(text);
    if (v % unit != 0)
        return std::nullopt;
    return static_cast<qint64>(v / unit);
}

// Writes two decimals and no zero before the point: "0.5" gives ".50", "-3" gives "-3.00" and an
// empty text ".00".
QString App::SDollars(const QString& amount)
{
    const __int128 cents = toCents(scaled(amount.isEmpty() ? QStringLiteral("0") : amount));
    // The sign is taken after rounding, so "-0.004" shows as ".00" without a minus.
    const bool neg = cents < 0;
    const __int128 a = neg ? -cents : cents;
    const __int128 whole = a / 100;
    const int frac = static_cast<int>(a % 100);
    QString out = neg ? QStringLiteral("-") : QString();
    if (whole > 0)
        out += int128Text(whole);
    out += QLatin1Char('.') + QString::number(frac).rightJustified(2, QLatin1Char('0'));
    return out;
}

// Only the sum is rounded: "0.004" and "0.004" give "0.01", where rounding each first would give
// 0. Trailing zeros are left out, so "1.25" twice gives "2.5" and "1.50" twice gives "3".
QString App::AddStrs(const QString& first, const QString& second)
{
    const __int128 cents = toCents(scaled(first) + scaled(second));
    const bool neg = cents < 0;
    const __int128 a = neg ? -cents : cents;
    QString out = int128Text(a / 100);
    const int frac = static_cast<int>(a % 100);
    if (frac != 0) {
        QString f = QString::number(frac).rightJustified(2, QLatin1Char('0'));
        // One digit at most can go, since frac is not 0 here: 50 becomes ".5", while 5 stays
        // ".05".
        if (f.endsWith(QLatin1Char('0')))
            f.chop(1);
        out += QLatin1Char('.') + f;
    }
    if (neg && a != 0)
        out.prepend(QLatin1Char('-'));
    return out;
}

// A rough test only: the position of the two characters does not matter, so "a.b@cdef" passes.
bool App::emailtest(const QString& address)
{
    return address.size() >= 7 && address.contains(QLatin1Char('@')) && address.contains(QLatin1Char('.'));
}

// ---------------------------------------------------------------------------------------------
// The one check of an amount and of a count
// ---------------------------------------------------------------------------------------------

namespace Money {

// Line breaks and other kinds of space are not blanks, so read() refuses a text that contains
// them.
bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

QString trimBlanks(const QString& text)
{
    qsizetype from = 0, to = text.size();
    while (from < to && isBlank(text[from]))
        ++from;
    // Stops at from, so a text of blanks alone gives an empty result.
    while (to > from && isBlank(text[to - 1]))
        --to;
    return text.mid(from, to - from);
}

// Takes the text only if all of it, apart from outer blanks, is an amount; the first failed check
// sets problem. "25" gives 2500, and ".5" and "5." are taken, but "1,234" is refused.
Amount read(const QString& text, Sign sign)
{
    Amount out;
    const QString t = trimBlanks(text);
    int i = 0;
    const int n = static_cast<int>(t.size());
    bool negative = false;
    if (i < n && (t[i] == QLatin1Char('-') || t[i] == QLatin1Char('+'))) {
        negative = t[i] == QLatin1Char('-');
        ++i;
    }
    QString whole, fraction;
    bool point = false;
    while (i < n && t[i] >= QLatin1Char('0') && t[i] <= QLatin1Char('9'))
        whole += t[i++];
    if (i < n && t[i] == QLatin1Char('.')) {
        point = true;
        ++i;
        while (i < n && t[i] >= QLatin1Char('0') && t[i] <= QLatin1Char('9'))
            fraction += t[i++];
    }
    if (t.isEmpty()) {
        out.problem = QStringLiteral("is empty");
        return out;
    }
    // A position before the end means that something other than the number is left over.
    if (i < n || (whole.isEmpty() && fraction.isEmpty())) {
        out.problem = QStringLiteral("is not a number");
        return out;
    }
    Q_UNUSED(point);
    // Decimals are counted as written, so "1.500" is refused too.
    if (fraction.size() > 2) {
        out.problem = QStringLiteral("has more than two decimals");
        return out;
    }
    // Leading zeros go before the digits are counted, so that "00000012" is not taken for too
    // large.
    while (whole.size() > 1 && whole.startsWith(QLatin1Char('0')))
        whole.remove(0, 1);
    // Counted before it is converted, so that no length of digits can overflow.
    if (whole.size() > 7) {
        out.problem = QStringLiteral("is larger than 9,999,999.99");
        return out;
    }
    // The fraction is padded on the right: "12.5" gives 12 * 100 + 50 = 1250, not 1205.
    const qint64 cents = (whole.isEmpty() ? 0 : whole.toLongLong()) * 100 +
                         (fraction.isEmpty() ? 0 : fraction.leftJustified(2, QLatin1Char('0')).toLongLong());
    if (cents > MaxCents) {
        out.problem = QStringLiteral("is larger than 9,999,999.99");
        return out;
    }
    // "-0" and "-0.00" pass even here, since their value is zero.
    if (negative && cents != 0 && sign == Sign::NotNegative) {
        out.problem = QStringLiteral("is negative");
        return out;
    }
    out.ok = true;
    out.cents = negative ? -cents : cents;
    return out;
}

// Expects an amount that read() refused, whose problem phrase continues the sentence.
QString refusal(const QString& text, const Amount& amount)
{
    return QStringLiteral("The amount \"") + text + QStringLiteral("\" ") + amount.problem +
           QStringLiteral(". An amount is written in dollars and cents, such as 25 or 12.50, at most 9,999,999.99.");
}

// Reads a whole number up to max, and down to -max with Sign::Any. Unlike read(), it refuses a
// leading plus sign.
Count readCount(const QString& text, qint64 max, bool emptyIsZero, Sign sign)
{
    Count out;
    QString t = trimBlanks(text);
    if (t.isEmpty()) {
        out.ok = emptyIsZero;
        if (!out.ok)
            out.problem = QStringLiteral("is empty");
        return out;
    }
    // A lone "-" is not taken as a sign, and without Sign::Any the minus stays in the text; both
    // then fail the digit test below.
    const bool negative = sign == Sign::Any && t.size() > 1 && t.startsWith(QLatin1Char('-'));
    if (negative)
        t.remove(0, 1);
    for (QChar c : t) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
            out.problem = QStringLiteral("is not a whole number");
            return out;
        }
    }
    while (t.size() > 1 && t.startsWith(QLatin1Char('0')))
        t.remove(0, 1);
    // Eighteen digits always fit a qint64. A longer number is replaced by max + 1 just to fail the
    // next test, so max must be below the largest qint64.
    const qint64 v = t.size() > 18 ? max + 1 : t.toLongLong();
    if (v > max) {
        out.problem = negative ? QStringLiteral("is smaller than -") + QString::number(max)
                               : QStringLiteral("is larger than ") + QString::number(max);
        return out;
    }
    out.ok = true;
    out.value = negative ? -v : v;
    return out;
}

// Unlike SDollars, writes a zero before the point: 50 gives "0.50" and -1205 gives "-12.05".
QString plain(qint64 cents)
{
    const bool neg = cents < 0;
    // Negated as unsigned, because the smallest qint64 has no positive counterpart in the signed
    // type.
    const quint64 a = neg ? 0 - static_cast<quint64>(cents) : static_cast<quint64>(cents);
    return (neg ? QStringLiteral("-") : QString()) + QString::number(a / 100) + QLatin1Char('.') +
           QString::number(a % 100).rightJustified(2, QLatin1Char('0'));
}

// On overflow returns false and leaves *out as it was, so the result must be tested before the sum
// is used.
bool add(qint64 a, qint64 b, qint64* out)
{
    qint64 r = 0;
    if (__builtin_add_overflow(a, b, &r))
        return false;
    *out = r;
    return true;
}

// Keeps the same contract as add(): 3 times 275 stores 825, and an overflow stores nothing.
bool multiply(qint64 count, qint64 cents, qint64* out)
{
    qint64 r = 0;
    if (__builtin_mul_overflow(count, cents, &r))
        return false;
    *out = r;
    return true;
}

}  // namespace Money
