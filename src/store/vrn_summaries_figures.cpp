// Figures of the printed summaries: per-track category sums, enrolment counts, money totals.
#include "store/vrn.h"

#include "app/app.h"

#include <cmath>

namespace {

// "$1,234.50" for a total in cents; a negative total reads "zero", as the summaries always showed it.
QString summaryMoney(qint64 cents)
{
    // Past this check cents is zero or more, so neither the division nor the remainder below can
    // bring in a minus sign.
    if (cents < 0)
        return QStringLiteral("zero");
    // Below one dollar the whole part stays empty, so 50 cents reads "$.50" and a zero total reads
    // "$.00".
    QString whole = cents >= 100 ? QString::number(cents / 100) : QString();
    // Commas go in from the right so that earlier insertions do not shift later ones. For
    // 123456789 cents, "1234567" becomes "1234,567" at position 4 and "1,234,567" at position 1.
    // Stopping at 0 keeps "123" free of a leading comma.
    for (int at = static_cast<int>(whole.size()) - 3; at > 0; at -= 3)
        whole.insert(at, QLatin1Char(','));
    return QLatin1Char('$') + whole + QLatin1Char('.') + QString::number(cents % 100).rightJustified(2, QLatin1Char('0'));
}

}  // namespace

// Returns nine whole sums in the order of the SELECT, each preceded by "*:*", so splitting the
// result on that mark gives an empty first piece. A plain "0" without marks means a closed store,
// a failed query or no matching rows.
QString VRN::GetTrackSummary(const QString& type, const QString& month, const QString& year, const QString& track)
{
    if (!isOpen())
        return QStringLiteral("0");
    // Dates are matched as text, so month "3" has to become "03" to fit the pattern "2024-03-%".
    const QString mm = month.size() == 1 ? QLatin1Char('0') + month : month;
    QString sql = QStringLiteral(
        "SELECT Free, Reduced, R2, Pay1, Pay2, Pay3, Adult, CG, AG FROM Summaries WHERE Date LIKE ? AND Track = ?");
    // Values are bound by position: date pattern, track, then the type if it is appended below.
    db::Params params{year + QLatin1Char('-') + mm + QStringLiteral("-%"),
                      static_cast<qint64>(NumericValue(track))};
    if (type.toUpper() != QLatin1String("A")) {
        sql += QStringLiteral(" AND Type = ?");
        params << type;
    }
    auto rows = RBData->select(sql + QStringLiteral(" ORDER BY rowid"), params);
    CheckError(QStringLiteral("GetTrackSummry"), 3);
    if (!rows || rows->rowCount() == 0)
        return QStringLiteral("0");
    double sums[9] = {};
    for (rows->moveFirst(); !rows->eof(); rows->moveNext())
        for (int c = 0; c < 9; ++c)
            sums[c] = std::trunc(sums[c] + NumericValue(rows->text(c)));
    QString out;
    for (double s : sums)
        out += QStringLiteral("*:*") + QString::number(static_cast<qint64>(s));
    return out;
}

// Track 0 counts the status across all tracks. An empty result means the count could not be taken,
// which callers must keep apart from a real "0".
QString VRN::GetEnrollment(const QString& status, qint64 track)
{
    if (!isOpen())
        return {};
    std::unique_ptr<db::RecordSet> rows =
        track != 0 ? RBData->select(QStringLiteral("SELECT COUNT(*) FROM Students WHERE Status = ? AND Track = ?"),
                                    {status, track})
                   : RBData->select(QStringLiteral("SELECT COUNT(*) FROM Students WHERE Status = ?"), {status});
    // COUNT(*) gives one row even when no student matches, so a missing row points to a failed
    // query.
    if (!rows || rows->rowCount() == 0) {
        CheckError(QStringLiteral("GetEnrollment"), 1);
        return {};
    }
    rows->moveFirst();
    return QString::number(rows->value(0).toLongLong());
}

// Returns the student total and the family total joined by a colon. Amounts are added in whole
// cents, and negative balances reduce the total.
QString VRN::GetMoneySummary()
{
    if (!isOpen())
        return QStringLiteral("0:0");
    qint64 students = 0;
    if (auto rows = RBData->select(QStringLiteral("SELECT Balance FROM Students WHERE ID > 0")))
        for (rows->moveFirst(); !rows->eof(); rows->moveNext())
            students += CentsValue(rows->text(0));
    auto families = RBData->select(QStringLiteral("SELECT Family_Amt FROM Families"));
    if (!families) {
        app().ui().message(QStringLiteral("there are no matches"));
        return QStringLiteral("0:0");
    }
    qint64 familyTotal = 0;
    for (families->moveFirst(); !families->eof(); families->moveNext())
        familyTotal += CentsValue(families->text(0));
    return summaryMoney(students) + QLatin1Char(':') + summaryMoney(familyTotal);
}

// Fills one entry per status in the order of codes, plus the catch-all. The vector gets its full
// size before the first check, so it can be indexed even after a false return.
bool VRN::AccountsByStatus(bool families, QVector<StatusMoney>& out)
{
    static const QStringList codes = {QStringLiteral("F"),  QStringLiteral("R"), QStringLiteral("R2"),
                                      QStringLiteral("P1"), QStringLiteral("P2"), QStringLiteral("P3"),
                                      QStringLiteral("A"),  QStringLiteral("CG"), QStringLiteral("AG")};
    // The last entry gathers every account of another status or none.
    out = QVector<StatusMoney>(codes.size() + 1);
    if (!isOpen())
        return false;
    auto rows = RBData->select(families ? QStringLiteral("SELECT Status, Family_Amt FROM Families")
                                        : QStringLiteral("SELECT Status, Balance FROM Students WHERE ID > 0"));
    if (!rows) {
        CheckError(QStringLiteral("AccountsByStatus"), 1);
        return false;
    }
    for (rows->moveFirst(); !rows->eof(); rows->moveNext()) {
        const qsizetype i = codes.indexOf(rows->text(0));
        StatusMoney& s = out[i < 0 ? codes.size() : i];
        const qint64 cents = CentsValue(rows->text(1));
        ++s.count;
        // A zero balance raises only count, so count may exceed below plus above. The sum in
        // belowCents stays negative.
        if (cents < 0) {
            ++s.below;
            s.belowCents += cents;
        } else if (cents > 0) {
            ++s.above;
            s.aboveCents += cents;
        }
    }
    return true;
}
