// The record of credited payments: what was credited under each payment reference, kept apart
// from the history, which the year-end clears and a table restore rewrites.
#include "store/vrn.h"

#include "store/account_support.h"
#include "store/schema.h"

#include <QCryptographicHash>

namespace {

// What the record's index holds of a reference: a key of fixed length, so that a reference of any
// length is stored whole and found on either back end.
QString referenceKey(const QString& reference)
{
    return QString::fromLatin1(QCryptographicHash::hash(reference.toUtf8(), QCryptographicHash::Sha256).toHex());
}

const QString kOnline = QStringLiteral("QEV");
const QString kByHand = QStringLiteral("Hand");

}  // namespace

bool VRN::RecordCreditedPayment(const CreditedPayment& payment)
{
    if (!RBData)
        return false;
    const QString account = payment.account.trimmed();
    const bool family = account.startsWith(QLatin1Char('F'), Qt::CaseInsensitive);
    const std::optional<qint64> number = AccountSupport::accountNumber(family ? account.mid(1) : account);
    if (!number)
        return false;
    QVector<QStringList> holder;
    if (!RBData->selectTexts(family ? QStringLiteral("SELECT Guid FROM Families WHERE FamilyID = ?")
                                    : QStringLiteral("SELECT Guid FROM Students WHERE ID = ?"),
                             {*number}, holder) ||
        holder.size() != 1)
        return false;
    return RBData->execute(QStringLiteral("INSERT INTO ") + QLatin1String(Schema::CreditedTable) +
                               QStringLiteral(" (Reference, ReferenceKey, Kind, Number, Holder, Amount, PaymentDate, "
                                              "TransDate, Source) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                           {payment.reference, referenceKey(payment.reference),
                            family ? QStringLiteral("F") : QStringLiteral("A"), *number, holder.first().value(0),
                            payment.amount, payment.paymentDate, payment.transDate,
                            payment.online ? kOnline : kByHand});
}

std::optional<VRN::PaymentKnown> VRN::PaymentStanding(const QString& reference)
{
    if (!RBData || !RBData->isOpen())
        return std::nullopt;
    db::Connection& c = *RBData;
    auto recorded = c.select(QStringLiteral("SELECT rowid FROM ") + QLatin1String(Schema::CreditedTable) +
                                 QStringLiteral(" WHERE ReferenceKey = ? AND Reference = ? LIMIT 1"),
                             {referenceKey(reference), reference});
    if (!recorded)
        return std::nullopt;
    if (recorded->rowCount() > 0)
        return PaymentKnown::Credited;
    // Payments credited before the record began are known by their history rows.
    auto history = c.select(QStringLiteral("SELECT rowid FROM History WHERE ") + QLatin1String(Schema::HistoryReferenceIs) +
                                QStringLiteral(" LIMIT 1"),
                            {reference, reference});
    if (!history)
        return std::nullopt;
    if (history->rowCount() > 0)
        return PaymentKnown::Credited;
    // A payment entered by hand in the deposit window, as the closing message of a run that could
    // not credit it says, is credited by the deposit report; any station's deposits count.
    auto pending = c.select(QStringLiteral("SELECT rowid FROM Meal WHERE MealType LIKE ? AND AlaCarte = ? LIMIT 1"),
                            {QStringLiteral("D%"), reference});
    if (!pending)
        return std::nullopt;
    return pending->rowCount() > 0 ? PaymentKnown::PendingByHand : PaymentKnown::Unknown;
}

std::optional<bool> VRN::PaymentCreditedOnline(const QString& reference)
{
    if (!RBData || !RBData->isOpen())
        return std::nullopt;
    auto rows = RBData->select(QStringLiteral("SELECT rowid FROM ") + QLatin1String(Schema::CreditedTable) +
                                   QStringLiteral(" WHERE ReferenceKey = ? AND Reference = ? AND Source = ? LIMIT 1"),
                               {referenceKey(reference), reference, kOnline});
    if (!rows)
        return std::nullopt;
    return rows->rowCount() > 0;
}
