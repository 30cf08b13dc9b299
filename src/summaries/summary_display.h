#pragma once

#include <QString>
#include <QStringList>
#include <QVector>
#include <optional>

class VRN;

// What the summaries window shows for its four selectors, apart from the widgets.
namespace SummaryDisplay {

// The request that the selectors' texts stand for.
struct Selection {
    QString type;        // "L", "B", "S", "D", "A"
    QString month;       // "1".."12", "13" for the school year
    QString year;        // four digits
    QString track;       // "0" for all entries, else "1".."6"
    QString reportName;  // the printed summary's title
    // The selectors' texts as shown, for the printouts.
    QString typeText, monthText, yearText, trackText;
};

// Type rows, month rows (school-year order) as the selectors list them.
QStringList typeRows();
QStringList monthRows();
// The five years from three before the given year to one after it.
QStringList yearRows(int year);
// "All Entries", then "n - name" for each track in use.
QStringList trackRows(const QVector<qint64>& trackNo, const QVector<QString>& tracks);
// The track value of a track row: 0 for "All Entries", else the number the row begins with.
int trackValue(const QString& row);
// The month row of a calendar month (August 0 .. July 11).
int monthRowOf(int month);

Selection select(const QString& typeText, const QString& monthText, const QString& yearText, const QString& trackText);

// Lists the summaries of the selection into rows (21 cells: the 20 shown and the row id), asking
// the store a second time with a two-digit month when the first request found nothing.
QVector<QStringList> load(VRN& vrn, const Selection& s);

// The totals under the list, Result2 to Result18, for the listed rows. For type "A" each column
// adds what it lists, the meal counts and the deposit amounts of its rows alike.
std::optional<QStringList> totals(const QVector<QStringList>& rows, const QString& type);

// Cell 18 of the Control-key view: the a la carte amount plus the row's counts 6 to 16.
QString controlAlaCarte(const QStringList& row);

// A number the way the totals show it: whole numbers without a point.
QString plainNumber(double value);

}  // namespace SummaryDisplay

// The adjustment window's logic.
namespace SummaryAdjust {

// Meals (fields 3..15, each addition cut to a whole number) and Total (Milk + Meals) of the 21
// record fields (index 0 unused). A deposit record ("D") holds amounts: its Meals stay "0" and its
// Total is the sum of its deposit fields (Free to Milks and Ala Carte) to the cent; a figure that
// is no amount leaves the Total empty.
std::pair<QString, QString> Calculate(const QStringList& fields);
// True when field k of a deposit record goes into its Total.
bool isDepositTotalField(int k);
// The sum of a deposit record's fields that go into its Total, in cents; nothing when one of
// them is no amount.
std::optional<qint64> depositColumns(const QStringList& fields);
// A deposit record's Total (field 18) once its amounts changed from summing `before` to what the
// fields hold now: the Total moves by their change, so that the part of it that no field carries
// (a family deposit without a status is counted only in the Total) stays. With nothing before,
// or a Total that is empty or no amount, it is the amounts' sum; while an amount is no amount,
// the Total stays as it is.
QString movedDepositTotal(const QStringList& fields, std::optional<qint64> before);
// The caption of record field k (1 to 21), as the window labels it.
QString caption(int k);
// The first reason a record cannot be saved, or the empty text. Besides the reason, type, date
// and track, every figure passes the one check of its kind: for a deposit record ("D") fields 3
// to 18 are amounts, for the others they are whole counts (Meals and Total up to the sum of the
// counts); field 20 is an amount. Figures may be negative: an adjustment can take meals or money
// back.
QString check(const QStringList& fields);
// The check of one figure, field k (3 to 20, not the track) of a record that is a deposit record
// or not: the message that check() gives for it, or the empty text when it passes.
QString figureProblem(int k, const QString& text, bool deposit);
// The 21 fields joined by "*".
QString record(const QStringList& fields);
// The Summaries columns of the 21 record fields, in record order.
const QStringList& recordColumns();
// OtherRecord: the row id now names another summary (another kind, day or track) than the one
// loaded.
enum class SaveOutcome { Stored, Gone, ChangedElsewhere, OtherRecord, Failed };
// Stores the record, replacing the row with that id (when it is a number above 0) in the same
// transaction: either the new record stands and the old is gone, or nothing changed. The row is
// replaced only while its stored texts (recordColumns) are still those loaded (as the list that
// opened the window showed them); a row another station deleted, changed or gave to another
// summary meanwhile is left alone and nothing is stored.
SaveOutcome save(VRN& vrn, const QString& record, const QString& rowid, const QStringList& loaded);
// year-mm-dd from the year text, the month row (August 0 .. July 11; other rows give an empty
// month) and the day text.
QString CalcDate(const QString& year, int monthRow, const QString& day);
// The day of a list date yyyy-mm-dd..., 0 when it has none.
int ExtractDay(const QString& date);

}  // namespace SummaryAdjust
