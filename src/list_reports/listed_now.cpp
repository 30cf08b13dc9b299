/*
 * Looks up every listed row by its stored key and sorts the outcome into rows to carry, rows left
 * out and rows renumbered. Current does the lookups and gathers the wording row by row; Report
 * then joins that wording into one message, so it needs the Taken that Current returned. Rows kept
 * stay in list order.
 */
#include "list_reports/listed_now.h"

#include "app/app.h"
#include "store/account_support.h"
#include "store/vrn.h"

namespace ListedNow {

Taken Current(const ListRows::Rows& rows)
{
    App& a = app();
    Taken taken;
    for (const QStringList& row : rows) {
        // Any Type other than "S", an empty one included, is looked up as a family.
        const bool families = !ListRows::isStudentRow(row);
        const QString listed = row.value(ListRows::ID);
        const qint64 key = row.value(ListRows::StoredKey).toLongLong();
        // A key of 0 or less, which is also what an empty or non-numeric cell gives, names no
        // record, so the row is left out without a lookup.
        if (!a.RDB || key <= 0) {
            VRN::ListedNow gone;
            gone.result = VRN::FormSaved::Missing;
            taken.leftOut << VRN::PassedOver(families, listed, gone);
            continue;
        }
        const VRN::ListedNow now =
            a.RDB->ListedRecordNow(families, key, AccountSupport::accountNumber(listed).value_or(0));
        if (now.result != VRN::FormSaved::Saved) {
            taken.leftOut << VRN::PassedOver(families, listed, now);
            continue;
        }
        QStringList current = row;
        // Only the ID cell changes. An empty numberNow keeps the listed number.
        if (!now.numberNow.isEmpty() && now.numberNow != listed) {
            current[ListRows::ID] = now.numberNow;
            taken.renumbered << (now.numberTaken ? VRN::PassedOver(families, listed, now)
                                                 : QStringLiteral("the ") +
                                                       (families ? QStringLiteral("family") : QStringLiteral("account")) +
                                                       QStringLiteral(" listed as ") + listed +
                                                       QStringLiteral(" is now numbered ") + now.numberNow);
        }
        taken.rows << current;
    }
    return taken;
}

QString Report(const Taken& taken, const QString& what)
{
    // With what "label" and two rows left out this gives "No label for 2 listed records: ...;
    // ....".
    QStringList parts;
    if (!taken.leftOut.isEmpty())
        parts << QStringLiteral("No ") + what + QStringLiteral(" for ") + QString::number(taken.leftOut.size()) +
                     (taken.leftOut.size() == 1 ? QStringLiteral(" listed record: ") : QStringLiteral(" listed records: ")) +
                     taken.leftOut.join(QStringLiteral("; ")) + QLatin1Char('.');
    if (!taken.renumbered.isEmpty())
        parts << QStringLiteral("Under the number each holds now: ") + taken.renumbered.join(QStringLiteral("; ")) +
                     QLatin1Char('.');
    return parts.join(QLatin1Char(' '));
}

}  // namespace ListedNow
