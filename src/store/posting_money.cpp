#include "store/posting_money.h"

#include "app/app.h"
#include "app/money.h"

#include <limits>

namespace PostingMoney {

QString text(qint64 cents)
{
    const bool negative = cents < 0;
    const qint64 a = negative ? -cents : cents;
    return App::SDollars((negative ? QStringLiteral("-") : QString()) + QString::number(a / 100) + QLatin1Char('.') +
                         QString::number(a % 100).rightJustified(2, QLatin1Char('0')));
}

bool plus(const QString& stored, qint64 change, QString* out)
{
    qint64 sum = 0;
    if (!Money::add(CentsValue(stored), change, &sum) || sum == std::numeric_limits<qint64>::min())
        return false;
    *out = text(sum);
    return true;
}

}  // namespace PostingMoney
