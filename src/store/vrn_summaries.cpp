// Summary records: one day's figures of a posted report, and their listing by month or school year.
#include "store/vrn.h"

#include "app/app.h"
#include "store/posting_money.h"

#include <cmath>

namespace {

// The columns a listing reads, in list order; the rowid follows them.
const QString kListColumns = QStringLiteral(
    "Type, Date, FW, RW, PW, AW, Free, Reduced, R2, Pay1, Pay2, Pay3, Adult, CG, AG, Milk, Meals, Total, AlaCarte, Adjust, "
    "rowid AS RowKey, Track");
constexpr int kAlaCarteColumn = 18;
constexpr int kAdjustColumn = 19;
// The hidden column of a listed row that holds the stored row's id.
constexpr int kRowIdColumn = 20;
// The columns of a summary record in record order (the track before the a la carte amount).
const char* const kRecordColumns[] = {"Type", "Date",  "FW",    "RW",    "PW",  "AW",    "Free",
                                      "Reduced", "R2", "Pay1",  "Pay2",  "Pay3", "Adult", "CG",
                                      "AG",   "Milk",  "Meals", "Total", "Track", "AlaCarte", "Adjust"};

// The listing query of one period pattern; values bound in the order of the returned parameters.
QString listQuery(const QString& type, qint64 track, db::Params& params, const QString& pattern)
{
    QString sql = QStringLiteral("SELECT ") + kListColumns + QStringLiteral(" FROM Summaries WHERE Date LIKE ?");
    params = {pattern};
    if (type != QLatin1String("A")) {
        sql += QStringLiteral(" AND Type = ?");
        params << type;
    }
    if (track == 0) {
        sql += QStringLiteral(" AND Track < 1");
    } else {
        sql += QStringLiteral(" AND Track = ?");
        params << track;
    }
    return sql + QStringLiteral(" ORDER BY rowid");
}

QString money(const QString& text)
{
    return App::SDollars(text);
}

// One school-year month row of one type.
struct MonthSums {
    qint64 whole[16] = {};  // columns 2..17 as whole numbers
    qint64 cents[16] = {};  // columns 2..17 in cents (deposits)
    qint64 alaCarte = 0;    // cents
};

}  // namespace

qint64 VRN::AddSummaryRecord(const QString& record)
{
    if (!RBData)
        return 0;
    const QStringList fields = record.split(QLatin1Char('*'));
    db::Record values;
    for (int k = 0; k < 21; ++k)
        values.append({QString::fromLatin1(kRecordColumns[k]), fields.value(k)});
    const bool ok = RBData->insert(QStringLiteral("Summaries"), values);
    CheckError(QStringLiteral("AddSummaryRecord"), 99);
    return ok ? 1 : 0;
}

bool VRN::SummaryDelete(const QString& rowid)
{
    bool isNumber = false;
    const qint64 key = rowid.trimmed().toLongLong(&isNumber);
    if (!isNumber || key <= 0 || !isOpen())
        return false;
    if (!RBData->execute(QStringLiteral("DELETE FROM Summaries WHERE rowid = ?"), {key})) {
        app().ui().message(QStringLiteral("Trouble deleting summary entry."));
        return false;
    }
    return RBData->changes() > 0;
}

void VRN::ChangeSummaryDate()
{
    if (!isOpen())
        return;
    auto rows = RBData->select(QStringLiteral("SELECT rowid AS RowKey, Date FROM Summaries ORDER BY rowid"));
    if (!rows || rows->rowCount() == 0) {
        app().ui().message(QStringLiteral("There are no summary dates to update."));
        return;
    }
    for (rows->moveFirst(); !rows->eof(); rows->moveNext()) {
        const QString date = rows->text(QStringLiteral("Date"));
        if (date.contains(QLatin1Char('-')))
            continue;
        const QStringList parts = date.split(QLatin1Char('/'));
        QString month = parts.value(0), day = parts.value(1), year = parts.value(2);
        // Earlier versions wrote month/day; a first field that cannot be a month was a day.
        if (month.toInt() > 12 && day.toInt() <= 12)
            std::swap(month, day);
        if (month.size() == 1)
            month.prepend(QLatin1Char('0'));
        if (day.size() == 1)
            day.prepend(QLatin1Char('0'));
        if (year.size() == 2)
            year.prepend(QStringLiteral("20"));
        RBData->execute(QStringLiteral("UPDATE Summaries SET Date = ? WHERE rowid = ?"),
                        {year + QLatin1Char('-') + month + QLatin1Char('-') + day, rows->integer(QStringLiteral("RowKey"))});
        CheckError(QStringLiteral("Change Summary Date"), 1);
    }
    CheckError(QStringLiteral("Change Summary Date"), 2);
    app().ui().message(QStringLiteral("Summary dates have been changed!"));
}

void VRN::GetSummary(const QString& typeArg, const QString& month, const QString& year, const QString& trackText,
                     RowSink& list)
{
    if (!isOpen())
        return;
    const QString type = typeArg.toUpper();
    const auto track = static_cast<qint64>(NumericValue(trackText));
    const bool deposit = type == QLatin1String("D");

    if (NumericValue(month) < 13) {
        db::Params params;
        const QString sql = listQuery(type, track, params, year + QLatin1Char('-') + month + QStringLiteral("-%"));
        auto rows = RBData->select(sql, params);
        CheckError(QStringLiteral("GetSummry"), 3);
        if (!rows) {
            app().ui().message(QStringLiteral("There is no summary data of this type."));
            list.clear();
            return;
        }
        for (rows->moveFirst(); !rows->eof(); rows->moveNext()) {
            QStringList cells;
            cells << rows->text(0) << rows->text(1);
            for (int c = 2; c < kAlaCarteColumn; ++c)
                cells << (deposit ? money(rows->text(c)) : rows->text(c));
            cells << money(rows->text(kAlaCarteColumn));
            const QString adjust = rows->text(kAdjustColumn);
            cells << (adjust.size() > 1 ? adjust : QString());
            cells << rows->text(QStringLiteral("RowKey"));
            // The row as stored when listed, in record order: what a change made from the list
            // compares with, so that a correction made since, or another summary given the row
            // id, is never written over.
            for (const char* column : kRecordColumns)
                cells << rows->text(QLatin1String(column));
            list.addRow(cells);
        }
        return;
    }

    // The school year, August of the given year to July of the next. A month row stands for many
    // stored rows, so it carries no row id; with type "A" each kind gets its own row, so that
    // deposit money is never added to meal counts.
    const auto firstYear = static_cast<qint64>(NumericValue(year));
    static const char* const months[] = {"08", "09", "10", "11", "12", "01", "02", "03", "04", "05", "06", "07"};
    for (int m = 0; m < 12; ++m) {
        const QString prefix = QString::number(m < 5 ? firstYear : firstYear + 1) + QLatin1Char('-') +
                               QLatin1String(months[m]) + QLatin1Char('-');
        db::Params params;
        auto rows = RBData->select(listQuery(type, track, params, prefix + QLatin1Char('%')), params);
        CheckError(QStringLiteral("GetSummry"), 4);
        if (!rows || rows->rowCount() == 0)
            continue;
        QStringList kinds;
        QHash<QString, MonthSums> sums;
        for (rows->moveFirst(); !rows->eof(); rows->moveNext()) {
            const QString kind = type == QLatin1String("A") ? rows->text(0).toUpper() : type;
            if (!kinds.contains(kind))
                kinds << kind;
            MonthSums& s = sums[kind];
            for (int c = 2; c < kAlaCarteColumn; ++c) {
                const QString text = rows->text(c);
                s.whole[c - 2] += static_cast<qint64>(std::trunc(NumericValue(text)));
                s.cents[c - 2] += CentsValue(text);
            }
            s.alaCarte += CentsValue(rows->text(kAlaCarteColumn));
        }
        // Meal kinds first in their usual order, deposits after them, anything else last.
        static const QStringList order = {QStringLiteral("L"), QStringLiteral("B"), QStringLiteral("S"),
                                          QStringLiteral("D")};
        std::stable_sort(kinds.begin(), kinds.end(), [](const QString& x, const QString& y) {
            const auto rank = [](const QString& k) { return order.contains(k) ? order.indexOf(k) : order.size(); };
            return rank(x) < rank(y);
        });
        for (const QString& kind : kinds) {
            const MonthSums& s = sums[kind];
            const bool money = kind == QLatin1String("D");
            QStringList cells;
            cells << kind << prefix + QStringLiteral("00");
            for (int c = 0; c < 16; ++c)
                cells << (money ? PostingMoney::text(s.cents[c]) : QString::number(s.whole[c]));
            cells << PostingMoney::text(s.alaCarte) << QString() << QString();
            list.addRow(cells);
        }
    }
}
