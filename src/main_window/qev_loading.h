#pragma once

#include "main_window/qev_client.h"

#include <QDate>
#include <QStringList>
#include <QVector>

namespace QEV {

// The rows that loading online payments puts into the deposit report: one per payment reference
// that is not known as credited (a reference the reply repeats is listed once). Cells: account,
// name, amount, payment date, "0", "0", payment reference, as received. A line without its account,
// reference or amount, with an account that is no number above 0 (every "F" removed) or an amount
// that is not a money amount (negative, letters, an exponent, more than two decimals, past
// 9,999,999.99) is refused: it is not listed, so it cannot be posted, and it is named in refused.
// A payment of no amount (0.00, -0.00) has nothing to credit: it is not listed either, and is
// named in the list `nothing`; its date is not kept, since no import will ever credit it. A payment
// date is not needed (paymentDay tells the posting what it can read).
// The main window's count of new payments counts exactly the listed rows.
struct Loaded {
    bool ok = false;
    QVector<QStringList> rows;
    QStringList refused;       // one text per refused line: the payment (paymentShown) and why
    QStringList refusedDates;  // their payment dates, so that the next import still takes them in
    QStringList nothing;       // one text per payment of no amount: "# ID Name amount, reference R"
    QString error;             // why the payments could not be loaded
};
Loaded newPayments(const QVector<PaymentLine>& lines,
                   const std::function<std::optional<bool>(const QString& reference)>& isDuplicate);
Loaded onlineRows(const QString& reply, const std::function<std::optional<bool>(const QString& reference)>& isDuplicate);
// Why a payment line cannot be posted, or an empty text.
QString lineProblem(const PaymentLine& line);
// The message listing the refused lines to the operator.
QString refusedMessage(const QStringList& refused);
// The message naming the payments of no amount, which were not listed.
QString nothingMessage(const QStringList& nothing);

// The words shown when loading failed, for the reason given.
QString loadFailure(const QString& reason);

// The day a payment was made, from its line's payment date: ISO 8601 with its time
// ("2026-12-13T08:00:00", also with fractions of a second and a zone, the school's day of that
// moment), or the first word as "yyyy-mm-dd", "yyyy/m/d", "m/d/yyyy" or "d.m.yyyy"; an invalid date
// when it is none, or a day before the year 1900 (a service's empty date, "0001-01-01").
QDate paymentDay(const QString& paymentDate);

// A payment as the messages name it: "# ID Name amount, reference R", with the amount as received
// when it is no money amount.
QString paymentShown(const QString& account, const QString& name, const QString& amount, const QString& reference);

// The closing message's words for the payments not credited because the record their line's
// number named on the payment's day is gone, or the number changed hands that day, each as
// "# ID Name amount, reference R (what became of the number)". The name on a line is the payer's:
// it is shown, never compared.
QString notCreditedMessage(const QStringList& payments);
// The closing message's words for the payments credited to the account that holds their line's
// number now because whose it was on the payment's day cannot be told (the date cannot be read, or
// the record of who held the number when disagrees with the accounts as they are), each as
// "# ID Name amount, reference R (why)".
QString creditedToHolderNowMessage(const QStringList& payments);
// The closing message's words for the payments that no account can be credited with because none
// has their line's number now, each as "# ID Name amount, reference R".
QString noHolderMessage(const QStringList& payments);
// The closing message's words for the payments credited to the record that held their line's
// number on the payment's day, which has another number now, each as
// "# ID Name amount, reference R, now # ID Last, First".
QString creditedUnderNumberNowMessage(const QStringList& payments);

}  // namespace QEV
