// Hand corrections of one account's running figures, each recorded in the account's history.
#include "store/vrn.h"

#include "app/app.h"
#include "store/account_support.h"

#include <QSet>

using AccountSupport::AtomicChange;

namespace {

// The columns a hand correction may write: the counters, the a la carte figure, the money fields
// and the two dates. Names reach the SQL text only from this set.
const QSet<QString>& correctableColumns()
{
    static const QSet<QString> columns{
        QStringLiteral("Lunches"),           QStringLiteral("Breakfasts"),        QStringLiteral("Snacks"),
        QStringLiteral("Milks"),             QStringLiteral("Ala_Carte"),         QStringLiteral("Last_Deposit"),
        QStringLiteral("Last_Deposit_Date"), QStringLiteral("Last_Transaction_Date"), QStringLiteral("Balance"),
        QStringLiteral("Deposit_Total")};
    return columns;
}

}  // namespace

bool VRN::SaveAccountCorrections(qint64 id, const QVector<AccountCorrection>& corrections)
{
    if (id <= 0 || !isOpen())
        return false;
    for (const AccountCorrection& c : corrections)
        if (!correctableColumns().contains(c.column))
            return false;
    AtomicChange change(*this, QStringLiteral("SaveOpenRecord"));
    const QString historyID = QString::number(id);
    const QString stamp = SaveDate();
    for (const AccountCorrection& c : corrections) {
        if (!change.execute(3, QStringLiteral("UPDATE Students SET %1 = ? WHERE ID = ?").arg(c.column), {c.value, id}))
            break;
        if (RBData->changes() == 0) {
            app().ui().message(QStringLiteral("There is no account with the ID ") + historyID +
                               QStringLiteral(" any more. Nothing was saved."));
            change.abandon();
            break;
        }
        if (AddMealDepositHistoryRecord(historyID, QString(), c.code, c.amount, QString(), stamp, QString(), QString(),
                                        0, QString()) != 1) {
            change.abandon();
            break;
        }
    }
    return change.commit();
}
