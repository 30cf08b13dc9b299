#include "list_reports/list_labels.h"

#include "app/app.h"
#include "list_reports/listed_now.h"
#include "list_reports/sheet_print.h"
#include "ui/printing.h"
#include "ui/three_of_nine.h"

#include <QLocale>
#include <cmath>

namespace ListLabels {

namespace {

constexpr int PerPage = 30;
constexpr int PerColumn = 10;

QString canonicalKind(const QString& kind)
{
    for (const QString& k : {Barcodes, AccountInfo, AccountInfoPIN, Mailing})
        if (kind.compare(k, Qt::CaseInsensitive) == 0)
            return k;
    return {};
}

struct Place {
    qint64 x;
    qint64 y;
};

void accountInfo(platform::Graphics* g, const QStringList& row, const QString& date, bool withPin, Place p)
{
    App& a = app();
    g->setTextFont(QStringLiteral("Helvetica"));
    g->setTextSize(9);
    g->setBold(false);
    const QString third = withPin ? QStringLiteral("PIN:") : QStringLiteral("Class:");
    const QString thirdValue = row.value(withPin ? ListRows::PIN : ListRows::Teacher);
    const struct {
        QString caption;
        QString value;
        qint64 dy;
    } lines[] = {
        {QStringLiteral("Account#:"), row.value(ListRows::ID) + QStringLiteral("--") + a.SchoolName, -13},
        {QStringLiteral("Name:"), row.value(ListRows::First) + QLatin1Char(' ') + row.value(ListRows::Last), -2},
        {third, thirdValue, 10},
        {QStringLiteral("Date:"), date, 21},
        {QStringLiteral("Balance:"), row.value(ListRows::Balance), 33},
    };
    for (const auto& line : lines) {
        Printing::PrintLft(g, line.caption, p.x - 84, p.y + line.dy);
        Printing::PRNT(g, line.value, p.x + 20, p.y + line.dy);
    }
}

void mailing(platform::Graphics* g, const QStringList& row, const QString& reportName, Place p)
{
    g->setTextFont(QStringLiteral("Helvetica"));
    g->setTextSize(10);
    g->setBold(false);
    Printing::PRNT(g, reportName, p.x - 20, p.y - 10);
    Printing::PRNT(g, row.value(ListRows::First) + QLatin1Char(' ') + row.value(ListRows::Last), p.x - 20, p.y + 1);
    Printing::PRNT(g, row.value(ListRows::Address), p.x - 20, p.y + 13);
    Printing::PRNT(g,
                   row.value(ListRows::City) + QLatin1Char(' ') + row.value(ListRows::State) + QLatin1Char(' ') +
                       row.value(ListRows::Zip),
                   p.x - 20, p.y + 24);
}

// A line centred on x + 50: its left end at x + 50 less half its width (cut to whole points).
void centred(platform::Graphics* g, const QString& text, qint64 x, qint64 y)
{
    const double width = std::trunc(g->stringWidth(text));
    Printing::PRNT(g, text, static_cast<qint64>(std::trunc(x + 50 - width / 2)), y);
}

void barcode(platform::Graphics* g, const QStringList& row, Place p)
{
    App& a = app();
    const QString id = row.value(ListRows::ID);
    g->setTextFont(QStringLiteral("Helvetica"));
    g->setBold(false);
    g->setTextSize(7);
    centred(g, (a.SchoolName + QStringLiteral("--") + row.value(ListRows::Teacher)).toUpper(), p.x, p.y - 15);
    g->setTextSize(10);
    centred(g,
            (row.value(ListRows::First) + QLatin1Char(' ') + row.value(ListRows::Last) + QStringLiteral("    #") + id)
                .toUpper(),
            p.x, p.y - 5);
    ThreeOfNine::PrintBarcode(g, id, p.x + 30 - 7 * id.size() + a.Horizontal, p.y + a.Verticle);
}

}  // namespace

QStringList LabelMenuItems()
{
    return {Mailing, AccountInfo, AccountInfoPIN};
}

QPoint LabelOrigin(int count)
{
    static const int columnOffset[] = {16, 216, 414};
    const int place = count % PerPage;
    return {38 + columnOffset[place / PerColumn], 66 + 72 * (place % PerColumn)};
}

bool BarcodeLabels(const QString& kindText, const ListRows::Rows& listedRows, const QString& reportName)
{
    App& a = app();
    const QString kind = canonicalKind(kindText);
    if (kind.isEmpty())
        return false;
    const QString date = QLocale().toString(a.clock().today(), QLocale::ShortFormat);

    // A barcode or an account label carries the account's number, which a cashier scans or types
    // at the till: each is printed under the number its record holds now, read by the row's key,
    // and a row whose record is gone gets none. A mailing label carries no number.
    ListedNow::Taken current;
    if (kind != Mailing)
        current = ListedNow::Current(listedRows);
    const ListRows::Rows& rows = kind == Mailing ? listedRows : current.rows;
    const QString told = ListedNow::Report(current, kind == Barcodes ? QStringLiteral("barcode was printed")
                                                                     : QStringLiteral("label was printed"));
    if (rows.isEmpty() && !listedRows.isEmpty()) {
        a.ui().message(told);
        return false;
    }

    const SheetPrint::Job job = SheetPrint::Open(kind);
    const auto& g = job.g;
    if (!g)
        return false;
    const qint64 pageLeft = job.pageLeft;
    const qint64 pageTop = job.pageTop;
    const int n = static_cast<int>(rows.size());
    try {
        for (int i = 0; i < n; ++i) {
            const QPoint origin = LabelOrigin(i);
            const Place p{pageLeft + origin.x(), pageTop + origin.y()};
            const QStringList& row = rows.at(i);
            if (kind == Barcodes)
                barcode(g.get(), row, p);
            else if (kind == Mailing)
                mailing(g.get(), row, reportName, p);
            else
                accountInfo(g.get(), row, date, kind == AccountInfoPIN, p);
            // A new sheet only for a label still to come: a full last sheet is not followed by a
            // blank one.
            if ((i + 1) % PerPage == 0 && i + 1 < n)
                g->nextPage();
        }
    } catch (const std::exception&) {
        // The labels drawn so far are printed when the job ends; nothing stored has changed.
    }
    g->end();
    if (!told.isEmpty())
        a.ui().message(told);
    return true;
}

}  // namespace ListLabels
