#pragma once

#include <QString>
#include <QStringList>
#include <QVector>
#include <array>

class VRN;

// The two printouts of the summaries window: the summary report of the listed records (deposit
// or meal layout, with the totals, the enrolment line and the page of totals per track) and the
// one-page money summary (money by category, student and family balances by status).
namespace SummaryPrint {

// What the window listed, as it shows it. The header and the track totals use the selection the
// rows were listed with, so the printout always describes the rows it prints.
struct Listing {
    QString typeText;    // "Lunch", "Breakfast", "Snack", "Deposit", "All"
    QString monthText;   // a month name or "Entire School Year"
    QString yearText;    // four digits
    QString trackText;   // "All Entries" or "n - name"
    QString reportName;  // the window's report title
    QVector<QStringList> rows;    // the list's cells, columns 0 to 19
    QStringList totals;           // index c = the totals label of column c (2 to 18)
    QStringList enrolled;         // the seven enrolment labels: F, R, R2, P1, P2, P3, A
};

// Prints the summary report. An empty list beeps twice and prints nothing; a cancelled printer
// dialog prints nothing. False when nothing was printed.
bool PrintSummary(const Listing& listing);

// The track text of one track number for the listing's type, month and year: nine totals each
// after "*:*", "0" when no record matches, empty for a whole school year.
QString SummarizeTrack(VRN& rdb, const Listing& listing, const QString& track);

// The money summary. False when the printer dialog was cancelled.
bool PrintMoneySummary(const Listing& listing);

// The money table: kind 1 deposits, 2 lunch, 3 breakfast, 4 snack, 5 net; line 1..9 the
// categories F to AG, 10 milk, 11 a la carte, 13 deposits to accounts of no known status (a
// family without a status, most often), 12 the totals of all the other lines. Amounts in cents.
using MoneyTable = std::array<std::array<qint64, 14>, 6>;
constexpr int OtherStatusLine = 13;
// The meal sums text of one kind (1 lunch, 2 breakfast, 3 snack) over the rows: columns 5 to 18,
// each as money and followed by ":".
QString ReadMoneyMealSmry(const QVector<QStringList>& rows, int kind);
// The deposit sums text: columns 6 to 15, 18, then 17, as money, joined by ":".
QString ReadMoneyDeposit(const QVector<QStringList>& rows);
// Deposits of the rows in no category, in cents: a posted deposit row's Total holds every deposit
// of its report, its category cells only those of accounts with a known status. Adjustment rows
// (a reason of two characters or more in column 19) are entered by category and add nothing here.
qint64 OtherStatusDeposits(const QVector<QStringList>& rows);
// The money table of the rows at the application's current rates.
MoneyTable moneyTable(const QVector<QStringList>& rows);

// Number patterns of the printouts: "-######" (nothing for zero) and "-####.00".
QString wholeOrBlank(const QString& text);

}  // namespace SummaryPrint
