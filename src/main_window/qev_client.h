#pragma once

#include <QDate>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>
#include <optional>

// The client of the online card-payment service (QEV): the request sent to it and its reply. The
// test that recognises a payment credited already is the store's (VRN::PaymentStanding).
namespace QEV {

// The path of the payment list on the payment service host.
inline constexpr const char* Path = "/qev/cart/epay_payments.php";
// What separates the address from the form body in a request text.
inline constexpr const char* Separator = "***";

// "https://" + host + the path.
QString serviceAddress(const QString& host);

// The first word of the last-import text (its text before the first blank), or, when that is
// empty, the date 30 days before today; as YYYY-MM-DD.
QString startDate(const QString& qevLast, const QDate& today);

// The form body. Merchant ID, code and dates are percent-encoded, so that a "&", "=", "+" or "***"
// in a setting stays inside its field; letters and digits go as they are.
QByteArray formBody(const QString& merchantID, const QString& merchantCode, const QString& startDate,
                    const QString& endDate);

// The request text: the service address, "***", then the form body, for the dates of a fetch made
// today.
QString requestText(const QString& host, const QString& merchantID, const QString& merchantCode,
                    const QString& qevLast, const QDate& today);

// A request text split into its address (up to the first "***") and its form body (up to the
// second "***", or all of the rest).
struct Request {
    QString address;
    QByteArray body;
};
Request splitRequest(const QString& requestText);

// One payment line of the reply. Fields are numbered from 1; a field beyond the end is empty.
struct PaymentLine {
    QStringList fields;

    QString field(int n) const { return n >= 1 && n <= fields.size() ? fields[n - 1] : QString(); }
    QString account() const { return field(2); }    // student ID, or "F" + family ID
    QString reference() const { return field(4); }  // the payment reference
    QString name() const { return field(6); }
    QString amount() const { return field(8); }
    QString paymentDate() const { return field(11); }
    // The account with every "F" (either case) removed, read as a number.
    double accountNumber() const;
};

// True when the line's first five characters read as a number above 9999.
bool isPaymentLine(const QString& line);

// The payment lines of a reply, in order. Lines end with LF; a CR before the LF (or at the end of
// the reply) is not part of the last field.
QVector<PaymentLine> paymentLines(const QString& reply);

// Counts the payment lines that are new: exactly the rows the loading of the online payments would
// list (QEV::newPayments): not known as credited by their reference, sound in every field, a
// reference once however often the reply repeats it. The duplicate test answers nothing when it
// fails; then the count fails as a whole.
struct Count {
    bool ok = false;
    qint64 count = 0;
    QString error;  // why it failed
};
Count countNew(const QVector<PaymentLine>& lines,
               const std::function<std::optional<bool>(const QString& reference)>& isDuplicate);

}  // namespace QEV
