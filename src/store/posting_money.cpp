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

}  // namespace PostingMoney
