#include "store/posting_money.h"

#include "app/app.h"
#include "app/money.h"

#include <limits>

namespace PostingMoney {

QString text(qint64 cents)
{
    // As App::SDollars writes a whole number of cents: no "0" before the point.
    const bool negative = cents < 0;
    const quint64 a = negative ? 0 - static_cast<quint64>(cents) : static_cast<quint64>(cents);
    QString out;
    out.reserve(24);
    if (negative)
        out += QLatin1Char('-');
    if (a / 100 > 0)
        out += QString::number(a / 100);
    const int fraction = static_cast<int>(a % 100);
    out += QLatin1Char('.');
    out += QLatin1Char(char('0' + fraction / 10));
    out += QLatin1Char(char('0' + fraction % 10));
    return out;
}

Amount::Amount(const QString& amount) : text(amount), cents(ExactCentsValue(amount)) {}

void Tally::add(const Amount& amount)
{
    if (m_read && amount.cents) {
        // A total of whole cents plus whole cents: the sum App::AddStrs makes, without its text.
        m_cents += *amount.cents;
        m_dirty = true;
        return;
    }
    // The first amount (the text may hold a fraction of a cent) and fractions of a cent go
    // through the text itself, which AddStrs leaves in whole cents.
    flush();
    m_total = App::AddStrs(m_total, amount.text);
    m_cents = CentsValue(m_total);
    m_read = true;
}

void Tally::addOne()
{
    static const Amount one(QStringLiteral("1"));
    add(one);
}

void Tally::flush()
{
    if (!m_dirty)
        return;
    m_total = App::AddStrs(text(m_cents), QString());
    m_dirty = false;
}

bool plus(const QString& stored, qint64 change, QString* out)
{
    qint64 sum = 0;
    if (!Money::add(CentsValue(stored), change, &sum) || sum == std::numeric_limits<qint64>::min())
        return false;
    *out = text(sum);
    return true;
}

QString postedElsewhere(const QStringList& names, const QString& oneText, const QString& manyText)
{
    const qsizetype n = names.size();
    QString text = n == 1 ? QStringLiteral("1 ") + oneText : QString::number(n) + QLatin1Char(' ') + manyText;
    constexpr qsizetype named = 20;
    text += QStringLiteral(": ") + QStringList(names.mid(0, named)).join(QStringLiteral("; "));
    if (n > named)
        text += QStringLiteral("; and ") + QString::number(n - named) + QStringLiteral(" more");
    return text + QLatin1Char('.');
}

}  // namespace PostingMoney
