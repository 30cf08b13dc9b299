/*
 * Turns a chosen menu item into a printed list. RunPrintReport either fills the app's shared work
 * table, for a column report or a family list, or hands the rows to ListLetters for the messages.
 * StuffWork and StuffMasterFamilyWork write the table through SetWorkRow and return the last row
 * they used, and printWork then draws it. The table and ReportName must both be set before
 * printWork runs, as it takes only row counts.
 */
#include "list_reports/list_report_print.h"

#include "app/app.h"
#include "app/money.h"
#include "list_reports/list_letters.h"
#include "list_reports/listed_now.h"
#include "store/account_support.h"
#include "store/vrn.h"
#include "ui/printing.h"

#include <QHash>
#include <cmath>

namespace ListReports {

namespace {

// Names no report: RunPrintReport returns false for it.
const QString Separator = QStringLiteral("-");

// lastRow is the last filled work row and entries the number of things listed. A report of 20
// accounts with a total line passes 23 and 20.
bool printWork(int lastRow, int entries)
{
    Printing::NameJob(QStringLiteral("List Report"));
    auto g = Printing::OpenPrinter();
    if (!g)
        return false;
    app().ReportBody(g.get(), lastRow, entries);
    g->end();
    return true;
}

// The pairs of StuffReport, by menu item.
struct Columns {
    // Column numbers count from 1, and StuffWork subtracts 1 before reading a cell: 9 reads cell
    // 8. A 0 leaves that work column empty.
    int third;
    int fourth;
};
// The texts must match those in StudentItems and FamilyItems exactly, since they are the lookup
// keys. The pair 5, 5 selects StuffWork's layout of number and balance without names.
const QHash<QString, Columns>& columnReports()
{
    static const QHash<QString, Columns> all = {
        {QStringLiteral("Alpha/Numeric/Balances"), {0, 4}},
        {QStringLiteral("Alpha/Numeric/No Balances"), {0, 0}},
        {QStringLiteral("Alpha/Numeric/Phone List"), {9, 0}},
        {QStringLiteral("Alpha/Numeric/PIN"), {17, 0}},
        {QStringLiteral("Alpha/Numeric/Family ID"), {18, 0}},
        {QStringLiteral("Numeric/Balances/No Names"), {5, 5}},
        {QStringLiteral("4 Col Status/Balances"), {6, 4}},
        {QStringLiteral("4 Col Teacher/Balances"), {5, 4}},
        {QStringLiteral("4 Col Track/Balances"), {7, 4}},
        {QStringLiteral("3 Col Status/No Balances"), {6, 0}},
        {QStringLiteral("3 Col Teacher/No Balances"), {5, 0}},
        {QStringLiteral("3 Col Track/No Balances"), {7, 0}},
    };
    return all;
}

}  // namespace

const QStringList& StudentItems()
{
    static const QStringList items = {
        "Alpha/Numeric/Balances", "Alpha/Numeric/No Balances", "Alpha/Numeric/Phone List", "Alpha/Numeric/PIN",
        "Alpha/Numeric/Family ID", "Numeric/Balances/No Names", Separator, "4 Col Status/Balances",
        "4 Col Teacher/Balances", "4 Col Track/Balances", Separator, "3 Col Status/No Balances",
        "3 Col Teacher/No Balances", "3 Col Track/No Balances", Separator, "2/Page Message", "3/Page Message"};
    return items;
}

// "Email Message" is offered here, but PrintsReport and RunPrintReport both return false for it.
const QStringList& FamilyItems()
{
    static const QStringList items = {
        "Alpha/Numeric/Balances", "Alpha/Numeric/No Balances", "Alpha/Numeric/Phone List", "Alpha/Numeric/PIN",
        "Numeric/Balances/No Names", Separator, "2/Page Message", "3/Page Message", "Email Message", Separator,
        "Master Family List", "Family List with Tracks"};
    return items;
}

// Names the same items that RunPrintReport handles, so an item added to one has to be added to the
// other.
bool PrintsReport(const QString& item)
{
    return columnReports().contains(item) || item == QLatin1String("2/Page Message") ||
           item == QLatin1String("3/Page Message") || item == QLatin1String("Master Family List") ||
           item == QLatin1String("Family List with Tracks");
}

// True means that the item was recognised, not that it was printed: a cancelled printer dialog
// still gives true, because the results of the printing calls are not passed on.
bool RunPrintReport(const QString& item, const ReportContext& context, bool* trackFlag)
{
    const auto column = columnReports().constFind(item);
    if (column != columnReports().constEnd()) {
        StuffReport(context.rows, column->third, column->fourth,
                    ReportTitle(context.otherListName, context.reportType, context.display));
        return true;
    }
    if (item == QLatin1String("2/Page Message") || item == QLatin1String("3/Page Message")) {
        // Each message carries its account's number: the one the record holds now, read by the
        // row's key; a row whose record is gone gets none.
        const ListedNow::Taken current = ListedNow::Current(context.rows);
        const QString told = ListedNow::Report(current, QStringLiteral("message was printed"));
        // An empty list still goes to PrintMessages, but when rows were listed and none of their
        // records is left, no dialog opens and only the report of the missing ones appears.
        if (!current.rows.isEmpty() || context.rows.isEmpty())
            ListLetters::PrintMessages(current.rows, item == QLatin1String("2/Page Message") ? 2 : 3);
        if (!told.isEmpty())
            app().ui().message(told);
        return true;
    }
    if (item == QLatin1String("Master Family List") || item == QLatin1String("Family List with Tracks")) {
        const bool withTracks = item == QLatin1String("Family List with Tracks");
        // Written only for the two family lists; other items leave the caller's flag as it was.
        if (trackFlag)
            *trackFlag = withTracks;
        StuffMasterFamilyList(context.rows, withTracks);
        return true;
    }
    return false;
}

QString ReportTitle(const QString& otherListName, const QString& reportType, const QString& display)
{
    // A name of one character counts as no name, and the title is then built from the report type
    // and the display text.
    if (otherListName.size() > 1)
        return otherListName;
    return reportType + QStringLiteral(" -- ") + display;
}

QString TotalLine(qint64 cents)
{
    const QString sign = cents < 0 ? QStringLiteral("-") : QString();
    return QStringLiteral("TOTAL LIST BALANCE = ") + sign + QLatin1Char('$') + Money::plain(cents < 0 ? -cents : cents);
}

int StuffWork(const Rows& rows, int thirdColumn, int fourthColumn)
{
    App& a = app();
    // Clears what an earlier, longer report left in the table before the new rows are written.
    a.ClearWork();
    const int n = static_cast<int>(rows.size());
    // This layout returns before the summing below, so it never gets a total line.
    if (thirdColumn == 5 && fourthColumn == 5) {
        for (int r = 1; r <= n; ++r)
            SetWorkRow(r, ListRows::cell(rows, r - 1, ListRows::ID), ListRows::cell(rows, r - 1, ListRows::Balance));
        return n;
    }
    // The total is kept in cents: adding the balance texts as floating-point numbers can end a
    // list that balances out at "-$0.00".
    qint64 total = 0;
    bool overflow = false;
    for (int r = 1; r <= n; ++r) {
        const int t = r - 1;
        const QString third = thirdColumn > 0 ? ListRows::cell(rows, t, thirdColumn - 1) : QString();
        const QString fourth = fourthColumn > 0 ? ListRows::cell(rows, t, fourthColumn - 1) : QString();
        SetWorkRow(r, ListRows::cell(rows, t, ListRows::ID),
                   ListRows::cell(rows, t, ListRows::Last) + QStringLiteral(", ") + ListRows::cell(rows, t, ListRows::First),
                   third, fourth);
        if (fourthColumn > 0) {
            const Money::Amount amount = Money::read(fourth);
            // A text that cannot be read as money adds nothing. If a sum does not fit, the total
            // line is left out altogether, since the total would be incomplete.
            if (amount.ok && !Money::add(total, amount.cents, &total))
                overflow = true;
        }
    }
    // With 20 rows and a total other than zero, rows 21 and 22 stay blank and row 23 holds the
    // total, so 23 is returned. Without a total line the result is 20.
    if (fourthColumn == 0 || total == 0 || overflow)
        return n;
    SetWorkRow(n + 1, {});
    SetWorkRow(n + 2, {});
    SetWorkRow(n + 3, TotalLine(total));
    return n + 3;
}

// Clears every column of the row before setting 1 to 4, so callers that do not empty the whole
// table first leave no old text in the rows they write.
void SetWorkRow(int row, const QString& c1, const QString& c2, const QString& c3, const QString& c4)
{
    WorkTable& w = app().Work;
    for (int c = 0; c < WorkTable::Columns; ++c)
        w(row, c).clear();
    w(row, 1) = c1;
    w(row, 2) = c2;
    w(row, 3) = c3;
    w(row, 4) = c4;
}

bool StuffReport(const Rows& rows, int thirdColumn, int fourthColumn, const QString& title)
{
    App& a = app();
    a.ReportName = title;
    const int last = StuffWork(rows, thirdColumn, fourthColumn);
    return printWork(last, static_cast<int>(rows.size()));
}

int StuffMasterFamilyWork(const Rows& rows, bool withTracks, QStringList* leftOut)
{
    App& a = app();
    int r = 0;
    for (int t = 0; t < rows.size(); ++t) {
        const QString listedID = ListRows::cell(rows, t, ListRows::ID);
        const qint64 key = ListRows::cell(rows, t, ListRows::StoredKey).toLongLong();
        // The family the row listed, as it is now: its number, names and member list are its own,
        // never those of another family given its number since.
        if (!a.RDB || !a.RDB->FamilyGetByKey(key)) {
            if (leftOut && a.RDB)
                *leftOut << VRN::PassedOver(true, listedID,
                                            a.RDB->ListedRecordNow(true, key,
                                                                   AccountSupport::accountNumber(listedID).value_or(0)));
            continue;
        }
        SetWorkRow(++r, a.FamID, a.FamLast + QStringLiteral(", ") + a.FamFirst);
        // The first field is the number of members and their account numbers follow: "2:101:102"
        // gives m = 2 and the members 101 and 102.
        const QStringList fields = a.FamStudents.split(QLatin1Char(':'));
        const double m = NumericValue(fields.value(0));
        // Bounded by both the count and the fields present: a count that is too high stops at the
        // last field, and fields beyond the count are ignored.
        for (qsizetype k = 1; k <= m && k < fields.size(); ++k) {
            const QString member = fields.at(k);
            // A member that is not found or does not load gets no row and is not added to leftOut.
            // Loading sets the app's Last, First and Track, which the lines below read.
            if (!a.RDB->SearchSingle(member) || !a.RDB->GetSingleRecordNoPicture(member))
                continue;
            QString trackName;
            if (withTracks) {
                // The student's track is used as an index into Tracks, so "2" picks entry 2. An
                // index outside the list leaves the name blank.
                const double index = std::trunc(NumericValue(a.Track));
                if (index >= 0 && index < a.Tracks.size())
                    trackName = a.Tracks.at(static_cast<int>(index));
            }
            SetWorkRow(++r, member, QStringLiteral("     ") + a.Last + QStringLiteral(", ") + a.First, trackName);
        }
    }
    return r;
}

bool StuffMasterFamilyList(const Rows& rows, bool withTracks)
{
    app().ReportName = QStringLiteral("Master Family List");
    QStringList leftOut;
    // r counts family and member rows together, and printWork gets it both as last row and as
    // number of entries.
    const int r = StuffMasterFamilyWork(rows, withTracks, &leftOut);
    const bool printed = printWork(r, r);
    // The families left out are named only after printing; a cancelled dialog ends without this
    // message.
    if (printed && !leftOut.isEmpty())
        app().ui().message(QStringLiteral("Left out of the family list: ") + leftOut.join(QStringLiteral("; ")) +
                           QLatin1Char('.'));
    return printed;
}

}  // namespace ListReports
