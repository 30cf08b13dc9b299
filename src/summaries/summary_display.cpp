/*
 * Turns selector texts into a store request, shapes and totals the rows that come back, and holds
 * the calculation, checking and storing of a single adjustment. In the first namespace, select()
 * builds the request, load() fetches and pads the rows, and totals() adds them up. In the second,
 * the functions take 22 texts whose index is the field number, and a record passes from check()
 * through record() to save(). Nothing here touches a widget or keeps state between calls, apart
 * from constant lists. The row orders of the selector lists are shared knowledge: several
 * functions translate by position.
 */
#include "summaries/summary_display.h"

#include "app/app.h"
#include "app/date_check.h"
#include "app/money.h"
#include "store/account_support.h"
#include "store/posting_money.h"
#include "store/vrn.h"

#include <QDate>
#include <cmath>

namespace SummaryDisplay {

// The order is fixed: select() pairs these rows by position with its letters and report titles,
// and the adjustment window takes the first four.
QStringList typeRows()
{
    return {QStringLiteral("Lunch"), QStringLiteral("Breakfast"), QStringLiteral("Snack"), QStringLiteral("Deposit"),
            QStringLiteral("All")};
}

// Row 12 stands for the whole year; monthRowOf, select and SummaryAdjust::CalcDate all count on
// August being row 0.
QStringList monthRows()
{
    return {QStringLiteral("August"),  QStringLiteral("September"), QStringLiteral("October"), QStringLiteral("November"),
            QStringLiteral("December"), QStringLiteral("January"),  QStringLiteral("February"), QStringLiteral("March"),
            QStringLiteral("April"),   QStringLiteral("May"),       QStringLiteral("June"),    QStringLiteral("July"),
            QStringLiteral("Entire School Year")};
}

QStringList yearRows(int year)
{
    QStringList rows;
    // For 2024 this gives 2021 to 2025, with the given year at row 3.
    for (int y = year - 3; y <= year + 1; ++y)
        rows << QString::number(y);
    return rows;
}

QStringList trackRows(const QVector<qint64>& trackNo, const QVector<QString>& tracks)
{
    QStringList rows{QStringLiteral("All Entries")};
    // value() gives 0 or an empty text beyond a vector's end, so a short track list simply yields
    // fewer rows. Each row starts with its number because trackValue reads it back from there.
    for (int n = 1; n <= 6; ++n)
        if (trackNo.value(n) == 1)
            rows << QString::number(n) + QStringLiteral(" - ") + tracks.value(n);
    return rows;
}

int trackValue(const QString& row)
{
    // "All Entries" starts with a letter and an empty text gives a null character, so both fall
    // outside 1 to 6 and become 0.
    const QChar first = row.isEmpty() ? QChar() : row.at(0);
    return first >= QLatin1Char('1') && first <= QLatin1Char('6') ? first.digitValue() : 0;
}

int monthRowOf(int month)
{
    // August is (8 + 4) % 12 = 0, December 4, January 5 and July (7 + 4) % 12 = 11.
    return (month + 4) % 12;
}

Selection select(const QString& typeText, const QString& monthText, const QString& yearText, const QString& trackText)
{
    Selection s;
    s.typeText = typeText;
    s.monthText = monthText;
    s.yearText = yearText;
    s.trackText = trackText;
    s.track = QString::number(trackValue(trackText));
    static const QStringList letters = {QStringLiteral("L"), QStringLiteral("B"), QStringLiteral("S"),
                                        QStringLiteral("D"), QStringLiteral("A")};
    static const QStringList names = {QStringLiteral("Lunch Summary Report"), QStringLiteral("Breakfast Summary Report"),
                                      QStringLiteral("Snack Summary Report"), QStringLiteral("Deposit Summary Report"),
                                      QStringLiteral("Money Summary Report")};
    // The comparison ignores case. A text that matches no row leaves type and reportName empty.
    for (int k = 0; k < typeRows().size(); ++k) {
        if (typeText.compare(typeRows().at(k), Qt::CaseInsensitive) == 0) {
            s.type = letters.at(k);
            s.reportName = names.at(k);
        }
    }
    const int row = monthRows().indexOf(monthText);
    // Rows 0 to 4 are August to December, so row 0 gives 8; rows 5 to 11 are January to July, so
    // row 5 gives 1. An unknown month text gives an empty month.
    s.month = row == 12 ? QStringLiteral("13") : row >= 0 ? QString::number(row < 5 ? row + 8 : row - 4) : QString();
    s.year = yearText;
    return s;
}

QVector<QStringList> load(VRN& vrn, const Selection& s)
{
    VectorRowSink sink;
    vrn.GetSummary(s.type, s.month, s.year, s.track, sink);
    const int month = s.month.toInt();
    // Only months 1 to 9 have a second spelling, such as "08" for "8"; 10 to 12 and the school
    // year's 13 read the same either way.
    if (sink.rows.isEmpty() && month >= 1 && month <= 9)
        vrn.GetSummary(s.type, QLatin1Char('0') + s.month, s.year, s.track, sink);
    QVector<QStringList> rows = sink.rows;
    for (QStringList& row : rows) {
        // Padding comes first because the steps below index the cells directly, which a shorter
        // row would not allow.
        while (row.size() < 21)
            row << QString();
        // Empty cells become zeros except in a deposit listing, where they stay blank.
        if (s.type != QLatin1String("D"))
            for (int c = 1; c <= 18; ++c)
                if (row[c].isEmpty())
                    row[c] = QStringLiteral("0");
        // Meal lists show the day alone, even where a time of day was stored with it.
        if (s.type != QLatin1String("D") && s.type != QLatin1String("A"))
            row[1] = row[1].section(QLatin1Char(' '), 0, 0);
    }
    return rows;
}

QString plainNumber(double value)
{
    // The bound keeps the conversion to a 64-bit integer within range; larger values take the text
    // route below.
    if (std::floor(value) == value && std::fabs(value) < 1e15)
        return QString::number(static_cast<qint64>(value));
    QString text = QString::number(value, 'f', 6);
    // 2.5 becomes "2.500000" and is cut back to "2.5". The decimal point stops the loop, so zeros
    // of the whole part are never removed; a point left at the end goes next.
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text;
}

// Each path returns 17 texts, for columns 2 to 18 in that order, so entry 0 belongs to column 2.
// An empty listing gives blanks, except for deposits, which show zero amounts.
std::optional<QStringList> totals(const QVector<QStringList>& rows, const QString& type)
{
    QStringList out;
    if (type == QLatin1String("A")) {
        // Every type is listed: each column totals what it lists, in cents, so that the row under
        // the list never shows another listing's figures.
        if (rows.isEmpty()) {
            for (int c = 2; c <= 18; ++c)
                out << QString();
            return out;
        }
        qint64 sums[17] = {};
        for (const QStringList& row : rows)
            for (int c = 2; c <= 18; ++c)
                sums[c - 2] += CentsValue(row.value(c));
        for (int c = 2; c <= 17; ++c) {
            const qint64 s = sums[c - 2];
            // A column may mix counts and money here, so whole sums drop the decimals: 1200 cents
            // show as "12" and 1250 as "12.5".
            out << (s % 100 == 0 ? QString::number(s / 100) : plainNumber(static_cast<double>(s) / 100.0));
        }
        out << Money::plain(sums[16]);
        return out;
    }
    if (type == QLatin1String("D")) {
        // Deposit rows are totalled from column 6 on; columns 2 to 5 get blanks so that the
        // positions still match.
        qint64 sums[13] = {};
        for (const QStringList& row : rows)
            for (int c = 6; c <= 18; ++c)
                sums[c - 6] += CentsValue(row.value(c));
        for (int c = 2; c <= 5; ++c)
            out << QString();
        for (qint64 s : sums)
            out << Money::plain(s);  // a money total: zero is 0.00
        return out;
    }
    // Counts are added as plain numbers, while column 18 is money and is added in cents to avoid
    // rounding drift.
    double sums[16] = {};
    qint64 alaCarte = 0;
    for (const QStringList& row : rows) {
        for (int c = 2; c <= 17; ++c)
            sums[c - 2] += NumericValue(row.value(c));
        alaCarte += CentsValue(row.value(18));
    }
    if (rows.isEmpty()) {
        for (int c = 2; c <= 18; ++c)
            out << QString();
        return out;
    }
    for (double s : sums)
        out << plainNumber(s);
    out << Money::plain(alaCarte);
    return out;
}

QString controlAlaCarte(const QStringList& row)
{
    // The result goes through plainNumber, so 3.50 plus a count of 4 shows as "7.5".
    double sum = NumericValue(row.value(18));
    for (int j = 6; j <= 16; ++j)
        sum += NumericValue(row.value(j));
    return plainNumber(sum);
}

}  // namespace SummaryDisplay

namespace SummaryAdjust {

bool isDepositTotalField(int k)
{
    // Leaves out the worker fields 3 to 6, Meals, Total and Track.
    return (k >= 7 && k <= 16) || k == 20;
}

std::optional<qint64> depositColumns(const QStringList& fields)
{
    qint64 total = 0;
    for (int k = 1; k <= 20; ++k) {
        if (!isDepositTotalField(k))
            continue;
        const QString& text = fields.value(k);
        // A blank field counts as zero. One unreadable amount, or a sum that cannot be held, voids
        // the whole result, so a caller never gets a partial sum.
        const Money::Amount amount = Money::read(text.trimmed().isEmpty() ? QStringLiteral("0") : text);
        if (!amount.ok || !Money::add(total, amount.cents, &total))
            return std::nullopt;
    }
    return total;
}

// With a Total of 12.00 and amounts that went from 10.00 to 11.50, the Total becomes 13.50; the
// 2.00 that no field carries is kept.
QString movedDepositTotal(const QStringList& fields, std::optional<qint64> before)
{
    const std::optional<qint64> after = depositColumns(fields);
    if (!after)
        return fields.value(18);
    const QString& shown = fields.value(18);
    const Money::Amount total = Money::read(shown);
    qint64 moved = 0;
    // A Total moved beyond what an amount holds is shown as it is: the save names it.
    if (before && !Money::trimBlanks(shown).isEmpty() && total.ok && Money::add(total.cents, *after - *before, &moved))
        return Money::plain(moved);
    return Money::plain(*after);
}

std::pair<QString, QString> Calculate(const QStringList& fields)
{
    if (fields.value(1) == QLatin1String("D")) {
        const std::optional<qint64> total = depositColumns(fields);
        return {QStringLiteral("0"), total ? Money::plain(*total) : QString()};
    }
    // A figure beyond any count or amount (the save refuses it) gives no total rather than a
    // wrapped one: the sums below stay far inside what a whole number holds.
    constexpr double largest = static_cast<double>(Money::MaxCents) / 100.0;
    for (int k = 3; k <= 16; ++k)
        if (!(std::fabs(NumericValue(fields.value(k))) <= largest))
            return {QString(), QString()};
    double meals = 0;
    for (int k = 3; k <= 15; ++k)
        meals = std::trunc(meals + NumericValue(fields.value(k)));
    const QString mealsText = QString::number(static_cast<qint64>(meals));
    return {mealsText, SummaryDisplay::plainNumber(NumericValue(fields.value(16)) + meals)};
}

QString caption(int k)
{
    static const char* const captions[22] = {
        "",          "Type",    "Date",      "Free Workers", "Reduced Workers", "Paid Workers", "Adult Workers",
        "Free",      "Reduced", "Reduced 2", "Pay 1",        "Pay 2",           "Pay 3",        "Adult",
        "Child Guest", "Adult Guest", "Milks", "Meals",     "Total",           "Track",        "Ala Carte",
        "Adjustment Reason"};
    // Entry 0 is a filler that keeps the index equal to the field number; a number out of range
    // gives an empty caption.
    return k >= 1 && k <= 21 ? QLatin1String(captions[k]) : QString();
}

// Stops at the first problem, in the order reason, type, date, track, figures and separator, so
// the user gets one message at a time.
QString check(const QStringList& fields)
{
    if (fields.value(21).size() < 6)
        return QStringLiteral("You must enter an explaination for this adjustment.");
    if (fields.value(1).isEmpty())
        return QStringLiteral("You must enter a type for this adjustment. Choose an option from the type selector "
                              "provided.");
    // A day that no calendar has (April 31, a missing month) would be filed under no month.
    if (!DateCheck::read(fields.value(2), false).ok)
        return QStringLiteral("You must enter a proper date using the selectors provided.");
    if (fields.value(19).isEmpty())
        return QStringLiteral("You must enter a Track option from the selector provided.");
    const bool deposit = fields.value(1) == QLatin1String("D");
    for (int k = 3; k <= 20; ++k) {
        // The track is a selector value, not a figure, and was tested above.
        if (k == 19)
            continue;
        if (const QString problem = figureProblem(k, fields.value(k), deposit); !problem.isEmpty())
            return problem;
    }
    // record() joins the fields with this character, so one inside a text would shift every field
    // after it.
    for (int k = 1; k <= 21; ++k)
        if (fields.value(k).contains(QLatin1Char('*')))
            return QStringLiteral("The character \"*\" cannot be used in a summary entry.");
    return {};
}

QString figureProblem(int k, const QString& text, bool deposit)
{
    // In a deposit record the worker fields and Meals are read as amounts too; Ala Carte is an
    // amount in every kind.
    if (deposit || k == 20) {
        const Money::Amount amount = Money::read(text.trimmed().isEmpty() ? QStringLiteral("0") : text);
        if (!amount.ok)
            return caption(k) + QStringLiteral(": ") + Money::refusal(text, amount);
        return {};
    }
    // Meals and Total add up the counts (and the milks): their bound is the sum's.
    const qint64 max = k <= 16 ? Money::MaxCount : 14 * Money::MaxCount;
    const Money::Count count = Money::readCount(text, max, true, Money::Sign::Any);
    if (!count.ok)
        return caption(k) + QStringLiteral(": \"") + text + QStringLiteral("\" ") + count.problem +
               QStringLiteral(". A count is a whole number from -") + QString::number(max) + QStringLiteral(" to ") +
               QString::number(max) + QLatin1Char('.');
    return {};
}

QString record(const QStringList& fields)
{
    QStringList parts;
    // Starts at 1 to skip the unused entry, so the type comes first and the text has 21 parts.
    for (int k = 1; k <= 21; ++k)
        parts << fields.value(k);
    return parts.join(QLatin1Char('*'));
}

const QStringList& recordColumns()
{
    // Position 0 is field 1, so a column's index is one below its field number. The names must
    // stay in step with record(), because the loaded texts are compared by this order.
    static const QStringList columns{
        QStringLiteral("Type"),  QStringLiteral("Date"),     QStringLiteral("FW"),   QStringLiteral("RW"),
        QStringLiteral("PW"),    QStringLiteral("AW"),       QStringLiteral("Free"), QStringLiteral("Reduced"),
        QStringLiteral("R2"),    QStringLiteral("Pay1"),     QStringLiteral("Pay2"), QStringLiteral("Pay3"),
        QStringLiteral("Adult"), QStringLiteral("CG"),       QStringLiteral("AG"),   QStringLiteral("Milk"),
        QStringLiteral("Meals"), QStringLiteral("Total"),    QStringLiteral("Track"), QStringLiteral("AlaCarte"),
        QStringLiteral("Adjust")};
    return columns;
}

// Opens the change, checks and deletes the old row if there is one, adds the new record and
// commits. Callers are expected to have run check() first, as nothing here tests the figures.
SaveOutcome save(VRN& vrn, const QString& record, const QString& rowid, const QStringList& loaded)
{
    AccountSupport::AtomicChange change(vrn, QStringLiteral("AddSummaryRecord"));
    if (!change.ok())
        return SaveOutcome::Failed;
    bool isNumber = false;
    // An empty id, one that is not a number, or one of 0 or less skips the replacement and just
    // adds the record.
    const qint64 key = rowid.trimmed().toLongLong(&isNumber);
    if (isNumber && key > 0) {
        // The row is held and compared first: a data file gives a deleted row's id out again, and
        // a row another station replaced meanwhile is not this window's to delete.
        // A summary is known by its kind, day and track as well as its row id.
        const QStringList who{QStringLiteral("Type"), QStringLiteral("Date"), QStringLiteral("Track")};
        QStringList whoLoaded;
        for (const QString& column : who)
            whoLoaded << loaded.value(static_cast<int>(recordColumns().indexOf(column)));
        const VRN::FormSaved found = vrn.CheckRecordAsLoaded(
            {QStringLiteral("Summaries"), QStringLiteral("rowid = ?"), {key}, {}, {}, who, whoLoaded}, recordColumns(),
            loaded, QStringLiteral("SummaryDelete"));
        // Saved means here that the row still matches what was loaded; any other result abandons
        // the change before something is deleted.
        if (found.result != VRN::FormSaved::Saved) {
            change.abandon();
            switch (found.result) {
            case VRN::FormSaved::Missing:
                return SaveOutcome::Gone;
            case VRN::FormSaved::ChangedElsewhere:
                return SaveOutcome::ChangedElsewhere;
            case VRN::FormSaved::OtherRecord:
                return SaveOutcome::OtherRecord;
            case VRN::FormSaved::Saved:
            // A row that is held or could not be checked has no outcome of its own and is reported
            // as Failed.
            case VRN::FormSaved::Held:
            case VRN::FormSaved::Failed:
                break;
            }
            return SaveOutcome::Failed;
        }
        if (!change.execute(QStringLiteral("SummaryDelete"), 1, QStringLiteral("DELETE FROM Summaries WHERE rowid = ?"),
                            {key}))
            return SaveOutcome::Failed;
    }
    // Abandoning before the commit keeps the deletion above from standing without its replacement.
    if (vrn.AddSummaryRecord(record) != 1)
        change.abandon();
    return change.commit() ? SaveOutcome::Stored : SaveOutcome::Failed;
}

QString CalcDate(const QString& year, int monthRow, const QString& day)
{
    static const char* const months[] = {"08", "09", "10", "11", "12", "01", "02", "03", "04", "05", "06", "07"};
    // Row 6 is February, so "2024", 6 and "15" give "2024-02-15". The year text is used as it is,
    // as a calendar year: January does not move it on.
    const QString month = monthRow >= 0 && monthRow < 12 ? QLatin1String(months[monthRow]) : QString();
    return year + QLatin1Char('-') + month + QLatin1Char('-') + day;
}

int ExtractDay(const QString& date)
{
    // Section 2 is the text after the second dash, so a time stored behind the day is passed along
    // with it to NumericValue.
    return static_cast<int>(NumericValue(date.section(QLatin1Char('-'), 2, 2)));
}

}  // namespace SummaryAdjust
