#include "store/posting_money.h"

#include "app/app.h"

namespace PostingMoney {

QString text(qint64 cents)
{
    const bool negative = cents < 0;
    const qint64 a = negative ? -cents : cents;
    return App::SDollars((negative ? QStringLiteral("-") : QString()) + QString::number(a / 100) + QLatin1Char('.') +
                         QString::number(a % 100).rightJustified(2, QLatin1Char('0')));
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

}  // namespace PostingMoney
