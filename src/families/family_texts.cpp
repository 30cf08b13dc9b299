#include "families/family_texts.h"

#include "app/app.h"
#include "reports/deposit_entry.h"

#include <cmath>

namespace FamilyTexts {

namespace {
const QString kSeparator = QStringLiteral("*|*");
// Larger balances are typing mistakes, and stay far inside exact cents.
constexpr qint64 kMaxCents = 99999999999LL;
}  // namespace

QString memberList(const QStringList& ids)
{
    QString text = QString::number(ids.size()) + QLatin1Char(':');
    for (const QString& id : ids)
        text += id + QLatin1Char(':');
    return text;
}

QStringList listedMembers(const QString& list)
{
    const QStringList fields = list.split(QLatin1Char(':'));
    const double count = std::trunc(NumericValue(fields.value(0)));
    QStringList ids;
    for (int i = 1; i <= count && i <= 100000; ++i)
        ids << fields.value(i);
    return ids;
}

QString emailPair(const QString& first, const QString& second)
{
    return first + kSeparator + second;
}

std::pair<QString, QString> emailAddresses(const QString& pair)
{
    const int at = static_cast<int>(pair.indexOf(kSeparator));
    if (at < 0)
        return {pair, QString()};
    const QString rest = pair.mid(at + kSeparator.size());
    const int next = static_cast<int>(rest.indexOf(kSeparator));
    return {pair.left(at), next < 0 ? rest : rest.left(next)};
}

std::optional<qint64> typedBalance(const QString& text)
{
    if (!DepositEntry::isAmount(text))
        return std::nullopt;
    const QString t = text.trimmed();
    const int point = static_cast<int>(t.indexOf(QLatin1Char('.')));
    if (point >= 0 && t.size() - point - 1 > 2)
        return std::nullopt;
    if ((point < 0 ? t.size() : point) > 12)
        return std::nullopt;
    const qint64 cents = CentsValue(t);
    if (cents > kMaxCents || cents < -kMaxCents)
        return std::nullopt;
    return cents;
}

QString balanceText(qint64 cents)
{
    const qint64 whole = cents < 0 ? -cents : cents;
    return (cents < 0 ? QStringLiteral("-") : QString()) + QString::number(whole / 100) + QLatin1Char('.') +
           QStringLiteral("%1").arg(whole % 100, 2, 10, QLatin1Char('0'));
}

}  // namespace FamilyTexts
