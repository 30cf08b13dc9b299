#include "main_window/qev_loading.h"

namespace QEV {

Loaded onlineRows(const QString& reply, const std::function<std::optional<bool>(const QString& reference)>& isDuplicate)
{
    Loaded out;
    for (const PaymentLine& line : paymentLines(reply)) {
        const std::optional<bool> duplicate = isDuplicate(line.reference());
        if (!duplicate) {
            // Without the duplicate test a payment might be offered a second time: nothing is loaded.
            out.rows.clear();
            out.error = QStringLiteral("The history could not be searched for the payment reference ") +
                        line.reference() + QLatin1Char('.');
            return out;
        }
        if (*duplicate || !(line.accountNumber() > 0))
            continue;
        out.rows << QStringList{line.account(),     line.name(),        line.amount(),     line.paymentDate(),
                                QStringLiteral("0"), QStringLiteral("0"), line.reference()};
    }
    out.ok = true;
    return out;
}

QString loadFailure(const QString& reason)
{
    return QStringLiteral("The online payments could not be loaded, so none are listed.\r") + reason +
           QStringLiteral("\rClose the deposit report and try the online deposits again later.");
}

}  // namespace QEV
