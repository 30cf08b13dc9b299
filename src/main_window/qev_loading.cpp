#include "main_window/qev_loading.h"

#include "app/app.h"
#include "app/money.h"
#include "store/account_support.h"
#include "store/posting_money.h"

#include <QSet>

namespace QEV {

QString lineProblem(const PaymentLine& line)
{
    const std::pair<const char*, QString> fields[] = {{"account", line.account()},
                                                      {"payment reference", line.reference()},
                                                      {"amount", line.amount()},
                                                      {"payment date", line.paymentDate()}};
    for (const auto& [name, value] : fields)
        if (value.trimmed().isEmpty())
            return QStringLiteral("the ") + QLatin1String(name) + QStringLiteral(" is missing");
    QString account = line.account().trimmed();
    if (account.startsWith(QLatin1Char('F'), Qt::CaseInsensitive))
        account.remove(0, 1);
    if (!AccountSupport::accountNumber(account))
        return QStringLiteral("the account \"") + line.account() + QStringLiteral("\" is no account number");
    const Money::Amount amount = Money::read(line.amount(), Money::Sign::NotNegative);
    if (!amount.ok)
        return QStringLiteral("the amount \"") + line.amount() + QStringLiteral("\" ") + amount.problem;
    // Who is credited is read from who held the number on that day.
    if (!paymentDay(line.paymentDate()).isValid())
        return QStringLiteral("the payment date \"") + line.paymentDate() + QStringLiteral("\" is no date");
    return {};
}

Loaded newPayments(const QVector<PaymentLine>& lines,
                   const std::function<std::optional<bool>(const QString& reference)>& isDuplicate)
{
    Loaded out;
    QSet<QString> listed;
    for (const PaymentLine& line : lines) {
        const QString reference = line.reference();
        // A reference the reply repeats is one payment: listed (and counted) once.
        if (!reference.isEmpty() && listed.contains(reference))
            continue;
        const QString problem = lineProblem(line);
        if (!problem.isEmpty()) {
            out.refused << (reference.isEmpty() ? QStringLiteral("(no reference)") : reference) +
                               (line.name().isEmpty() ? QString() : QStringLiteral(" ") + line.name()) +
                               QStringLiteral(": ") + problem;
            out.refusedDates << line.paymentDate();
            continue;
        }
        const std::optional<bool> duplicate = isDuplicate(reference);
        if (!duplicate) {
            // Without the duplicate test a payment might be offered a second time: nothing is loaded.
            out.rows.clear();
            out.refused.clear();
            out.refusedDates.clear();
            out.nothing.clear();
            out.error = QStringLiteral("The history could not be searched for the payment reference ") + reference +
                        QLatin1Char('.');
            return out;
        }
        if (*duplicate)
            continue;
        listed.insert(reference);
        // A payment of nothing has nothing to credit, at this import or any other: named, and its
        // date not kept for the next import.
        if (Money::read(line.amount(), Money::Sign::NotNegative).cents == 0) {
            out.nothing << QStringLiteral("# ") + line.account().trimmed() + QLatin1Char(' ') + line.name() +
                               QLatin1Char(' ') + line.amount().trimmed() + QStringLiteral(", reference ") + reference;
            continue;
        }
        out.rows << QStringList{line.account(),     line.name(),        line.amount(),     line.paymentDate(),
                                QStringLiteral("0"), QStringLiteral("0"), reference};
    }
    out.ok = true;
    return out;
}

Loaded onlineRows(const QString& reply, const std::function<std::optional<bool>(const QString& reference)>& isDuplicate)
{
    return newPayments(paymentLines(reply), isDuplicate);
}

Count countNew(const QVector<PaymentLine>& lines,
               const std::function<std::optional<bool>(const QString& reference)>& isDuplicate)
{
    // The same rows the loading lists, so the caption and the list agree.
    const Loaded loaded = newPayments(lines, isDuplicate);
    Count c;
    c.ok = loaded.ok;
    c.error = loaded.error;
    c.count = loaded.ok ? loaded.rows.size() : 0;
    return c;
}

QString refusedMessage(const QStringList& refused)
{
    return QStringLiteral("These online payments were not listed and will not be posted, because their lines from the "
                          "payment service are not sound:\r") +
           refused.join(QLatin1Char('\r')) +
           QStringLiteral("\rThey stay with the payment service and are offered again at the next import; please "
                          "check them with the payment service.");
}

QString nothingMessage(const QStringList& nothing)
{
    return QStringLiteral("These online payments of 0.00 were not listed, as there is nothing to credit:\r") +
           nothing.join(QLatin1Char('\r'));
}

QString loadFailure(const QString& reason)
{
    return QStringLiteral("The online payments could not be loaded, so none are listed.\r") + reason +
           QStringLiteral("\rClose the deposit report and try the online deposits again later.");
}

QDate paymentDay(const QString& paymentDate)
{
    const QString word = paymentDate.trimmed().section(QLatin1Char(' '), 0, 0);
    for (const char* f : {"yyyy-MM-dd", "yyyy/M/d", "M/d/yyyy"}) {
        const QDate d = QDate::fromString(word, QLatin1String(f));
        if (d.isValid())
            return d;
    }
    return {};
}

QString notCreditedMessage(const QStringList& payments)
{
    return PostingMoney::postedElsewhere(
        payments,
        QStringLiteral("online payment was not credited, because the account that its number named on the payment's "
                       "day is gone, or the number passed to another account that day; it is offered again at the next "
                       "import, and can be entered by hand in the deposit window under the right account with its "
                       "payment reference as the reference"),
        QStringLiteral("online payments were not credited, because the accounts that their numbers named on the "
                       "payments' days are gone, or the numbers passed to other accounts those days; they are offered "
                       "again at the next import, and can be entered by hand in the deposit window under the right "
                       "accounts with their payment references as the references"));
}

QString creditedUnderNumberNowMessage(const QStringList& payments)
{
    return PostingMoney::postedElsewhere(
        payments,
        QStringLiteral("online payment was credited to the account that held its number on the payment's day, which "
                       "has another number now"),
        QStringLiteral("online payments were credited to the accounts that held their numbers on the payments' days, "
                       "which have other numbers now"));
}

}  // namespace QEV
