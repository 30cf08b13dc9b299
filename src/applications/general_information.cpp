/*
 * Draws one page onto a Graphics the caller supplies: heading and school details, the approved
 * counts, then two blocks of the same layout for the kinds "L" and "B". Title, counts, month,
 * track and time arrive in Inputs; the school's details and the line offsets come from app(), and
 * the block figures are asked of the VRN while each block is drawn. Bold and text size set on g
 * stay in force for the calls that follow, so the drawing order matters.
 */
#include "applications/general_information.h"

#include "app/app.h"
#include "platform/graphics.h"
#include "store/vrn.h"
#include "ui/printing.h"

#include <QLocale>

namespace GeneralInformation {

QString trackText(int groupIndex, const QString& groupText)
{
    // No selection (-1) counts as the whole school too. Otherwise "3-North" gives "3", and a text
    // without "-" comes back whole.
    if (groupIndex <= 0)
        return QStringLiteral("0");
    return groupText.section(QLatin1Char('-'), 0, 0);
}

qint64 countStatus(const QStringList& statuses, const QString& letter)
{
    qint64 n = 0;
    // Only first characters are compared, so "Free" and "f" both count for "F". The empty tests
    // are needed because two empty strings would compare equal and be counted.
    for (const QString& s : statuses)
        if (!s.isEmpty() && !letter.isEmpty() && s.left(1).compare(letter.left(1), Qt::CaseInsensitive) == 0)
            ++n;
    return n;
}

namespace {

// Positions hang on origin: the heading sits at origin + 35 and the seven rows run from origin +
// 50 to origin + 122 in steps of 12.
void block(platform::Graphics& g, VRN& rdb, const Inputs& in, int origin, const QString& kind, const QString& heading)
{
    App& a = app();
    g.setBold(true);
    Printing::PRNT(&g, heading, 20, origin + 35);
    g.drawLine(20 + a.Horizontal, origin + 38 + a.Verticle, 520 + a.Horizontal, origin + 38 + a.Verticle);
    g.setBold(false);
    const char* const labels[] = {"Authorized Sites Participating:", "Enrollment:*", "Number Operating Days:",
                                  "Free Meals Served:", "Reduced Priced Meals Served:", "Full Paid Meals Served:",
                                  "Total Meals Served:"};
    for (int i = 0; i < 7; ++i)
        Printing::PRNT(&g, QLatin1String(labels[i]), 20, origin + 50 + 12 * i);
    // The order must match labels, since one index pairs each label with its value. Enrollment is
    // asked by track alone, so it depends on neither the program nor the month.
    const QString values[] = {
        QStringLiteral("1"),
        QString::number(rdb.AppEnrolled(in.track)),
        QString::number(rdb.AppOperatingDays(kind, in.track, in.month)),
        rdb.AppCategory(kind, QStringLiteral("F"), in.month, in.track),
        rdb.AppCategory(kind, QStringLiteral("R"), in.month, in.track),
        rdb.AppCategory(kind, QStringLiteral("P"), in.month, in.track),
        rdb.AppCategory(kind, QStringLiteral("ALL"), in.month, in.track),
    };
    for (int i = 0; i < 7; ++i)
        Printing::PrintLft(&g, values[i], 220, origin + 50 + 12 * i);
}

}  // namespace

void draw(platform::Graphics& g, VRN& rdb, const Inputs& in)
{
    App& a = app();
    const QLocale locale;
    g.setTextFont(QStringLiteral("Helvetica"));
    g.setBold(true);
    g.setTextSize(12);
    Printing::PRNT(&g, in.rosterTitle.toUpper(), 20, 25);
    g.setTextSize(10);
    Printing::PRNT(&g, a.SchoolName, 20, 42);
    g.setBold(false);
    Printing::PRNT(&g, a.SchoolAddrs, 20, 54);
    Printing::PRNT(&g, a.CSZ, 20, 66);
    Printing::PRNT(&g, a.PhNumber, 20, 78);
    Printing::PRNT(&g, QStringLiteral("Date: ") + locale.toString(in.now.date(), QLocale::ShortFormat), 300, 42);
    Printing::PRNT(&g, QStringLiteral("Time: ") + locale.toString(in.now.time(), QLocale::ShortFormat), 300, 54);

    g.setBold(true);
    Printing::PRNT(&g, QStringLiteral("School Nutrition Program General Information"), 20, 115);
    g.drawLine(20 + a.Horizontal, 118 + a.Verticle, 520 + a.Horizontal, 118 + a.Verticle);
    g.setBold(false);
    Printing::PRNT(&g, QStringLiteral("Number of Children Approved to Receive Free Meals:"), 20, 130);
    Printing::PRNT(&g, QStringLiteral("Number of Children Approved to Receive Reduced Meals:"), 20, 142);
    Printing::PrintLft(&g, QString::number(in.approvedFree), 220, 130);
    Printing::PrintLft(&g, QString::number(in.approvedReduced), 220, 142);

    // With origins 140 apart, the first block's last row lands at 264 and the second block's
    // heading at 317.
    block(g, rdb, in, 142, QStringLiteral("L"), QStringLiteral("National Cantora Program"));
    block(g, rdb, in, 282, QStringLiteral("B"), QStringLiteral("National School Breakfast Program"));
    Printing::PRNT(&g, QStringLiteral("*Enrollment figure is based on when report was printed"), 20, 582);
}

}  // namespace GeneralInformation
