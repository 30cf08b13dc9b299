// Money texts: the numeric value of a text, the display form and the exact sum.
#include "app/app.h"

namespace {

// The leading number of a text, exactly: sign, whole digits and fraction digits (views into the
// text, which outlives them).
struct Decimal {
    bool negative = false;
    QStringView whole;
    QStringView fraction;
};

Decimal leadingNumber(QStringView text)
{
    Decimal d;
    qsizetype i = 0;
    const qsizetype n = text.size();
    auto digit = [&](qsizetype k) { return k < n && text[k] >= QLatin1Char('0') && text[k] <= QLatin1Char('9'); };
    while (i < n && (text[i] == QLatin1Char(' ') || text[i] == QLatin1Char('\t')))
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

__int128 scaled(const QString& text)
{
    const Decimal d = leadingNumber(text);
    __int128 v = 0;
    for (QChar c : d.whole) {
        v = v * 10 + (c.unicode() - '0');
        if (v > (__int128)1 << 100)
            break;
    }
    for (int i = 0; i < Scale; ++i)
        v = v * 10 + (i < d.fraction.size() ? d.fraction[i].unicode() - '0' : 0);
    return d.negative ? -v : v;
}

// Rounds a scaled value to cents, half away from zero.
__int128 toCents(__int128 v)
{
    constexpr __int128 unit = 10000000;  // 10^(Scale - 2)
    const bool neg = v < 0;
    __int128 a = neg ? -v : v;
    __int128 cents = (a + unit / 2) / unit;
    return neg ? -cents : cents;
}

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

qint64 CentsValue(const QString& text)
{
    return static_cast<qint64>(toCents(scaled(text)));
}

std::optional<qint64> ExactCentsValue(const QString& text)
{
    constexpr __int128 unit = 10000000;  // one cent in units of 10^-Scale
    const __int128 v = scaled(text);
    if (v % unit != 0)
        return std::nullopt;
    return static_cast<qint64>(v / unit);
}

QString App::SDollars(const QString& amount)
{
    const __int128 cents = toCents(scaled(amount.isEmpty() ? QStringLiteral("0") : amount));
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

QString App::AddStrs(const QString& first, const QString& second)
{
    const __int128 cents = toCents(scaled(first) + scaled(second));
    const bool neg = cents < 0;
    const __int128 a = neg ? -cents : cents;
    QString out = int128Text(a / 100);
    const int frac = static_cast<int>(a % 100);
    if (frac != 0) {
        QString f = QString::number(frac).rightJustified(2, QLatin1Char('0'));
        if (f.endsWith(QLatin1Char('0')))
            f.chop(1);
        out += QLatin1Char('.') + f;
    }
    if (neg && a != 0)
        out.prepend(QLatin1Char('-'));
    return out;
}

bool App::emailtest(const QString& address)
{
    return address.size() >= 7 && address.contains(QLatin1Char('@')) && address.contains(QLatin1Char('.'));
}
