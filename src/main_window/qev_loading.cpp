#include "main_window/qev_loading.h"

#include "app/app.h"
#include "app/money.h"
#include "store/account_support.h"
#include "store/posting_money.h"

#include <QSet>
#include <algorithm>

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
            out.error = QStringLiteral("The history could not be searched for the payment reference ") + reference +
                        QLatin1Char('.');
            return out;
        }
        if (*duplicate)
            continue;
        listed.insert(reference);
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

QString loadFailure(const QString& reason)
{
    return QStringLiteral("The online payments could not be loaded, so none are listed.\r") + reason +
           QStringLiteral("\rClose the deposit report and try the online deposits again later.");
}

namespace {

// The words of a name in small letters; an apostrophe joins, anything else but a letter or digit
// parts ("O'Brien" is "obrien", "Smith-Jones" is "smith" and "jones").
QStringList nameWords(QString name)
{
    for (const QChar apostrophe : {QChar(u'\''), QChar(u'\u2019'), QChar(u'`')})
        name.remove(apostrophe);
    QStringList words;
    QString word;
    for (const QChar c : name.toLower()) {
        if (c.isLetterOrNumber()) {
            word += c;
        } else if (!word.isEmpty()) {
            words << word;
            word.clear();
        }
    }
    if (!word.isEmpty())
        words << word;
    return words;
}

}  // namespace

bool namesOnLine(const QString& lineName, const QVector<std::pair<QString, QString>>& names)
{
    const QStringList onLine = nameWords(lineName);
    const auto standsOnLine = [&](const QString& part) {
        const QStringList words = nameWords(part);
        return !words.isEmpty() && std::all_of(words.cbegin(), words.cend(),
                                               [&](const QString& w) { return onLine.contains(w); });
    };
    return std::any_of(names.cbegin(), names.cend(),
                       [&](const auto& n) { return standsOnLine(n.first) || standsOnLine(n.second); });
}

QString otherNameMessage(const QStringList& payments)
{
    return PostingMoney::postedElsewhere(
        payments,
        QStringLiteral("online payment was not credited, because the name on its line is not that of the account that "
                       "holds its number now; it is offered again at the next import, and can be entered by hand in "
                       "the deposit window under the right account with its payment reference as the reference"),
        QStringLiteral("online payments were not credited, because the names on their lines are not those of the "
                       "accounts that hold their numbers now; they are offered again at the next import, and can be "
                       "entered by hand in the deposit window under the right accounts with their payment references "
                       "as the references"));
}

}  // namespace QEV
