// Hand corrections of one account's running figures, each recorded in the account's history.
#include "store/vrn.h"

#include "app/app.h"
#include "store/account_support.h"
#include "store/record_corrections.h"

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

namespace {

VRN::FormSaved saveCorrections(VRN& vrn, const VRN::RecordRef& account, qint64 id,
                               const QVector<VRN::AccountCorrection>& corrections, VRN::OnChangedElsewhere onChanged)
{
    using FormSaved = VRN::FormSaved;
    FormSaved saved;
    if (id <= 0 || !vrn.isOpen() || corrections.isEmpty())
        return saved;
    QStringList columns;
    VRN::FormEdit edit;
    for (const VRN::AccountCorrection& c : corrections) {
        if (!correctableColumns().contains(c.column))
            return saved;
        columns << c.column;
        edit.loaded << c.loaded;
        edit.values << c.value;
        edit.changed << true;
    }
    QString historyID = QString::number(id);
    // The figures and their correction rows are one change: a figure is never stored without its
    // row, nor a row written for a figure that was not.
    AtomicChange change(vrn, QStringLiteral("SaveOpenRecord"));
    if (!change.ok())
        return saved;
    saved = vrn.SaveRecordEdit(account, columns, edit, onChanged, QStringLiteral("SaveOpenRecord"));
    if (saved.result != FormSaved::Saved) {
        change.abandon();
        if (saved.result == FormSaved::Missing)
            app().ui().message(QStringLiteral("There is no account with the ID ") + historyID +
                               QStringLiteral(" any more. Nothing was saved."));
        return saved;
    }
    // Renumbered since the search: the same account, whose rows go under the number it has now.
    if (!saved.numberNow.isEmpty())
        historyID = saved.numberNow;
    const QString stamp = vrn.SaveDate();
    for (const VRN::AccountCorrection& c : corrections) {
        if (!saved.written.contains(c.column))
            continue;
        if (vrn.AddMealDepositHistoryRecord(historyID, QString(), c.code, c.amount, QString(), stamp, QString(), QString(),
                                        0, QString()) != 1) {
            change.abandon();
            break;
        }
    }
    if (!change.commit())
        saved.result = FormSaved::Failed;
    return saved;
}

}  // namespace

VRN::FormSaved RecordCorrections::saveAccount(VRN& vrn, qint64 key, qint64 id,
                                              const QVector<VRN::AccountCorrection>& corrections,
                                              VRN::OnChangedElsewhere onChanged)
{
    return saveCorrections(vrn, VRN::AccountRef(key, id), id, corrections, onChanged);
}
