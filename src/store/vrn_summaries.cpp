// Summary records: one day's figures of a posted report.
#include "store/vrn.h"

#include "app/app.h"

qint64 VRN::AddSummaryRecord(const QString& record)
{
    if (!RBData)
        return 0;
    static const char* const columns[] = {"Type", "Date",  "FW",    "RW",    "PW",  "AW",    "Free",
                                          "Reduced", "R2", "Pay1",  "Pay2",  "Pay3", "Adult", "CG",
                                          "AG",   "Milk",  "Meals", "Total", "Track", "AlaCarte", "Adjust"};
    const QStringList fields = record.split(QLatin1Char('*'));
    db::Record values;
    for (int k = 0; k < 21; ++k)
        values.append({QString::fromLatin1(columns[k]), fields.value(k)});
    const bool ok = RBData->insert(QStringLiteral("Summaries"), values);
    CheckError(QStringLiteral("AddSummaryRecord"), 99);
    return ok ? 1 : 0;
}
