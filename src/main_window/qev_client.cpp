/*
 * Builds the request text for the payment service and picks the payment lines out of its reply.
 * requestText joins the address and the encoded form body with Separator, and splitRequest takes
 * them apart again. Replies go through paymentLines, and historyHolds answers whether a payment
 * reference is already in the History table.
 */
#include "main_window/qev_client.h"

#include "app/app.h"
#include "platform/db/connection.h"
#include "store/schema.h"

namespace QEV {

namespace {

QString isoDate(const QDate& d)
{
    return d.toString(QStringLiteral("yyyy-MM-dd"));
}

QByteArray encoded(const QString& value)
{
    // Letters, digits and "-._~" stay as they are; everything else, "*" included, is escaped.
    return value.toUtf8().toPercentEncoding();
}

}  // namespace

QString serviceAddress(const QString& host)
{
    return QStringLiteral("https://") + host + QLatin1String(Path);
}

// An empty text and one that starts with a blank both leave no first word, so both fall back to 30
// days before today. The word is not checked to be a date.
QString startDate(const QString& qevLast, const QDate& today)
{
    const int blank = static_cast<int>(qevLast.indexOf(QLatin1Char(' ')));
    const QString first = blank < 0 ? qevLast : qevLast.left(blank);
    if (!first.isEmpty())
        return first;
    return isoDate(today.addDays(-30));
}

// Percent-encoding leaves plain ASCII, so requestText can read the body as Latin-1 without loss.
QByteArray formBody(const QString& merchantID, const QString& merchantCode, const QString& start,
                    const QString& end)
{
    return "Merchant_ID=" + encoded(merchantID) + "&Merchant_Code=" + encoded(merchantCode) +
           "&Category=Lunch%20Money&StartDate=" + encoded(start) + "&EndDate=" + encoded(end);
}

QString requestText(const QString& host, const QString& merchantID, const QString& merchantCode,
                    const QString& qevLast, const QDate& today)
{
    return serviceAddress(host) + QLatin1String(Separator) +
           QString::fromLatin1(formBody(merchantID, merchantCode, startDate(qevLast, today), isoDate(today)));
}

// Without a separator the whole text is the address and the body stays empty.
Request splitRequest(const QString& requestText)
{
    Request r;
    const QString sep = QLatin1String(Separator);
    const auto first = requestText.indexOf(sep);
    if (first < 0) {
        r.address = requestText;
        return r;
    }
    r.address = requestText.left(first);
    const auto from = first + sep.size();
    const auto second = requestText.indexOf(sep, from);
    r.body = (second < 0 ? requestText.mid(from) : requestText.mid(from, second - from)).toUtf8();
    return r;
}

double PaymentLine::accountNumber() const
{
    QString a = account();
    a.remove(QLatin1Char('F'), Qt::CaseInsensitive);
    return NumericValue(a);
}

// "12345" passes and "09999" does not, which also drops headings and blank lines.
bool isPaymentLine(const QString& line)
{
    return NumericValue(line.left(5)) > 9999;
}

QVector<PaymentLine> paymentLines(const QString& reply)
{
    QVector<PaymentLine> out;
    const QStringList lines = reply.split(QLatin1Char('\n'));
    for (QString line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (!isPaymentLine(line))
            continue;
        // Empty parts are kept, so an empty field does not shift the numbers of those after it.
        out.push_back(PaymentLine{line.split(QLatin1Char('\t'))});
    }
    return out;
}

// No value means the search could not be made, which callers must keep apart from false, "not
// found".
std::optional<bool> historyHolds(db::Connection& connection, const QString& reference)
{
    if (!connection.isOpen())
        return std::nullopt;
    auto rows = connection.select(QStringLiteral("SELECT rowid FROM History WHERE ") +
                                      QLatin1String(Schema::HistoryReferenceIs) + QStringLiteral(" LIMIT 1"),
                                  {QVariant(reference), QVariant(reference)});
    if (!rows)
        return std::nullopt;
    return rows->rowCount() > 0;
}

}  // namespace QEV
