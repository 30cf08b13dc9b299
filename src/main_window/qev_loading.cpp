#include "main_window/qev_loading.h"

#include "app/app.h"
#include "app/date_check.h"
#include "app/money.h"
#include "store/account_support.h"
#include "store/posting_money.h"

#include <QSet>

namespace QEV {

QString lineProblem(const PaymentLine& line)
{
    // The payment date is not needed: a line whose date cannot be read is credited to the
    // number's holder now, and the closing message names it.
    const std::pair<const char*, QString> fields[] = {
        {"account", line.account()}, {"payment reference", line.reference()}, {"amount", line.amount()}};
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
            out.refused << paymentShown(line.account(), line.name(), line.amount(), reference) +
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
    const QString text = paymentDate.trimmed();
    QDate day;
    if (text.contains(QLatin1Char('T'))) {
        // ISO 8601 with its time, as payment services send it, also with fractions of a second
        // and a zone ("Z", "+01:00"). A moment given with its zone falls on the school's day of
        // that moment; one without is the day written.
        const QDateTime at = QDateTime::fromString(text, Qt::ISODateWithMs);
        if (at.isValid())
            day = at.timeSpec() == Qt::LocalTime ? at.date() : at.toLocalTime().date();
    } else {
        // The first word: year first with hyphens or slashes, the month first with slashes, the
        // day first with dots (the dotted form is written day first wherever it is used).
        const QString word = text.section(QLatin1Char(' '), 0, 0);
        for (const char* f : {"yyyy-MM-dd", "yyyy/M/d", "M/d/yyyy", "d.M.yyyy"}) {
            day = QDate::fromString(word, QLatin1String(f));
            if (day.isValid())
                break;
        }
    }
    // A service's empty date ("0001-01-01") is no day a payment was made.
    if (!day.isValid() || day.year() < DateCheck::FirstYear)
        return {};
    return day;
}

QString paymentShown(const QString& account, const QString& name, const QString& amount, const QString& reference)
{
    const QString id = account.trimmed();
    QString shown = QStringLiteral("# ") + (id.isEmpty() ? QStringLiteral("(no account)") : id);
    if (!name.isEmpty())
        shown += QLatin1Char(' ') + name;
    // An amount that is no money amount is shown as it came.
    shown += QLatin1Char(' ') + (amount.trimmed().isEmpty() ? QStringLiteral("(no amount)")
                                 : Money::read(amount, Money::Sign::NotNegative).ok ? App::SDollars(amount)
                                                                                     : amount);
    return shown + QStringLiteral(", reference ") + (reference.isEmpty() ? QStringLiteral("(none)") : reference);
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

QString creditedToHolderNowMessage(const QStringList& payments)
{
    return PostingMoney::postedElsewhere(
        payments,
        QStringLiteral("online payment was credited to the account that holds its number now, because the account "
                       "that held the number on the payment's day cannot be told"),
        QStringLiteral("online payments were credited to the accounts that hold their numbers now, because the "
                       "accounts that held the numbers on the payments' days cannot be told"));
}

QString noHolderMessage(const QStringList& payments)
{
    return PostingMoney::postedElsewhere(
        payments,
        QStringLiteral("online payment was not credited, because no account has its number now; it is offered again "
                       "at the next import, and can be entered by hand in the deposit window under the right account "
                       "with its payment reference as the reference"),
        QStringLiteral("online payments were not credited, because no accounts have their numbers now; they are "
                       "offered again at the next import, and can be entered by hand in the deposit window under the "
                       "right accounts with their payment references as the references"));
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
