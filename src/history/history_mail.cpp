/*
 * Prepares what a history e-mail needs: port, recipients, subject and a tab-separated body. Body
 * takes the list's rows as they stand and leaves the reading of packed item texts to HistoryRows,
 * so both follow one format.
 */
#include "history/history_mail.h"

#include "app/app.h"
#include "history/history_rows.h"

#include <cmath>

namespace HistoryMail {

int Port(bool secure, const QString& portSetting)
{
    // The fraction goes before the comparison: "25.9" becomes 25 and falls through to the default,
    // while "587.9" gives 587.
    const double value = std::trunc(NumericValue(portSetting));
    if (value > 25)
        return value > 65535 ? 65536 : static_cast<int>(value);  // past the last port: refused when sending
    return secure ? 465 : 25;
}

QStringList Recipients(QString& recipientText)
{
    // The caller's text is changed too, so after the call it holds the comma form.
    recipientText.replace(QStringLiteral("*|*"), QStringLiteral(","));
    if (!recipientText.contains(QLatin1Char(',')))
        return {recipientText};
    QStringList out;
    const QStringList fields = recipientText.split(QLatin1Char(','));
    // A pair whose second half is empty yields the first address alone, because the empty field
    // has no "@".
    for (int i : {1, 0})
        if (fields.value(i).contains(QLatin1Char('@')))
            out << fields.value(i);
    return out;
}

QString Subject(const QString& schoolName)
{
    return schoolName + QStringLiteral("- Lunch Account History");
}

QString Body(const QString& caption, const QVector<QStringList>& rows, bool withItems)
{
    const QString cr = QStringLiteral("\r");
    const QString tab = QStringLiteral("\t");
    QString body = QStringLiteral("Below is the meal account history for: ") + cr + cr + caption + cr + cr;
    body += cr + QStringLiteral("Legend") + cr + QStringLiteral("COLUMN 1= Date") + cr +
            QStringLiteral("COLUMN 2= Transaction Type") + cr + QStringLiteral("COLUMN 3= Transaction Amount") + cr +
            QStringLiteral("COLUMN 4= Balance after Transaction") + cr + cr;
    for (const QStringList& row : rows) {
        QString kind = row.value(2);
        if (kind == QLatin1String("Milk"))
            kind += QStringLiteral("         ");
        body += row.value(1) + tab + tab + kind + tab + tab + row.value(3) + tab + tab + row.value(4) + cr;
        if (!withItems)
            continue;
        const QString items = row.value(HistoryRows::ItemsColumn);
        const int count = HistoryRows::ItemCount(items);
        if (count <= 0)
            continue;
        // Without part marks there is no name or price to pick out, so the raw text goes out once,
        // whatever its count says.
        if (!items.contains(QLatin1String(":*:"))) {
            body += tab + tab + tab + items + tab + tab + cr;
            continue;
        }
        // Items start at 1 because field 0 is the count; they are written in stored order.
        for (int k = 1; k <= count; ++k) {
            const QStringList item = HistoryRows::Item(items, k);
            body += tab + tab + tab + item.value(1) + tab + tab + item.value(2) + cr;
        }
    }
    return body;
}

}  // namespace HistoryMail
