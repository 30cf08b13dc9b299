// What the application windows and the state agency export read: the month grid of a school
// year, the general-information figures and the qualification look-ups.
#include "store/vrn.h"

#include "app/app.h"
#include "store/account_support.h"
#include "store/application_entries.h"

#include <cmath>

namespace {

// Every query on Application in this file that reads entries for one student appends this text,
// hence its leading space. Entries come oldest first, with ties on a date settled by rowid, and
// the callers depend on that: the month grid lets a later entry overwrite an earlier one, and the
// look-ups take the last row as the latest.
const QString kReportEntryOrder = QStringLiteral(" ORDER BY ApplicationDate, rowid");

// Statuses of students who count as enrolled.
const QString kEnrolled = QStringLiteral("Status IN ('F', 'R', 'R2', 'P1', 'P2', 'P3')");

// The grid column of a month: July is 1, June is 12.
int monthColumn(int month)
{
    // July gives 7 - 6 = 1, December 6, January 1 + 6 = 7 and June 12. The argument must be 1 to
    // 12: a 0 would land in December's column, so callers check the month first.
    return month >= 7 ? month - 6 : month + 6;
}

// The last grid column into which statuses are carried: a past school year is over, so every
// month carries; the current one carries to today's month; a future one has no month yet.
int carryLimit(const QString& schoolYear, const QDate& today)
{
    bool ok = false;
    const int first = schoolYear.section(QLatin1Char('-'), 0, 0).trimmed().toInt(&ok);
    // A school year is named by the calendar year it starts in, and July starts a new one: March
    // 2025 gives 2024, July 2025 gives 2025.
    const int current = today.month() >= 7 ? today.year() : today.year() - 1;
    // A school year whose first part is not a number is treated as the current one.
    if (!ok || first == current)
        return monthColumn(today.month());
    return first < current ? 12 : 0;
}

// The summary rows of one type and track in the month that the first eight characters of the date
// name ("2024-09-").
QString monthPrefix(const QString& date)
{
    // The trailing dash stays in the prefix, so "2024-09-15" becomes "2024-09-" and, with the %
    // the callers add, matches only that month's dates.
    return date.left(8);
}

}  // namespace

// Works in two passes: the first adds one row per application link with its entries in their month
// columns, the second carries each status forward. When the database is closed the grid keeps its
// old contents.
void VRN::ApplicationAnalyze(GridTable& grid, const QString& schoolYear, int trackIndex, const QString& trackText)
{
    if (!isOpen())
        return;
    const int limit = carryLimit(schoolYear, app().clock().today());

    std::unique_ptr<db::RecordSet> ids;
    // Index 0 means all tracks. Otherwise the number before the first dash of the track text is
    // the filter, and the inner join drops links with no Students row, so entries without an
    // account show only when all tracks are chosen.
    if (trackIndex == 0) {
        ids = RBData->select(QStringLiteral("SELECT DISTINCT ApplicationLink FROM Application WHERE ApplicationYear = ? "
                                            "ORDER BY ApplicationLink"),
                             {schoolYear});
    } else {
        const qint64 track = static_cast<qint64>(NumericValue(trackText.section(QLatin1Char('-'), 0, 0)));
        ids = RBData->select(QStringLiteral("SELECT DISTINCT Application.ApplicationLink FROM Application INNER JOIN Students "
                                            "ON Application.ApplicationLink = CAST(Students.ID AS TEXT) "
                                            "WHERE Application.ApplicationYear = ? AND Students.Track = ? "
                                            "ORDER BY Application.ApplicationLink"),
                             {schoolYear, track});
    }
    // Clearing comes before the result is tested, so a failed query leaves an empty grid and not
    // the figures of an earlier choice.
    grid.clear();
    if (!ids) {
        CheckError(QStringLiteral("ApplicationAnalyze"), 1);
        return;
    }
    grid.beginFill();
    for (ids->moveFirst(); !ids->eof(); ids->moveNext()) {
        const QString id = ids->text(0);
        // An application whose account was deleted still shows, under its ID, so that no
        // other student's name stands beside it.
        QString name = QStringLiteral("(no account) ") + id;
        // The deleted form is tried before the ID is read as an account number. If neither fits,
        // or no student has that number, the "(no account)" name set above stays.
        if (const auto kept = ApplicationListed::deletedNumber(id)) {
            name = QStringLiteral("(deleted account) ") + *kept;
        } else if (const auto number = AccountSupport::accountNumber(id)) {
            auto student = RBData->select(QStringLiteral("SELECT Last, First FROM Students WHERE ID = ?"), {*number});
            if (student && student->rowCount() > 0) {
                student->moveFirst();
                name = student->text(QStringLiteral("Last")) + QStringLiteral(", ") + student->text(QStringLiteral("First"));
            }
        }
        // Cell 0 holds the name, 1 to 12 the months from July to June, and 13 the link ID.
        QStringList cells(14);
        cells[0] = name;
        cells[13] = id;
        auto entries = RBData->select(QStringLiteral("SELECT rowid AS RowKey, ApplicationDate, ApplicationStatus, "
                                                     "ApplicationMethod FROM Application WHERE ApplicationLink = ? AND "
                                                     "ApplicationYear = ?") +
                                          kReportEntryOrder,
                                      {id, schoolYear});
        if (entries) {
            for (entries->moveFirst(); !entries->eof(); entries->moveNext()) {
                const int month = entries->text(QStringLiteral("ApplicationDate")).section(QLatin1Char('-'), 1, 1).toInt();
                // Text that does not read as a month gives 0 and is skipped here, since
                // monthColumn would otherwise put it under a wrong month or outside the row.
                if (month < 1 || month > 12)
                    continue;
                // Status F with method "ABCDEFG" shows as "F-ABCDE". The dash keeps the cell
                // non-empty even if both values are blank, which is how the second pass recognises
                // an entry's own month. Of several entries in one month the latest remains.
                cells[monthColumn(month)] = entries->text(QStringLiteral("ApplicationStatus")) + QLatin1Char('-') +
                                            entries->text(QStringLiteral("ApplicationMethod")).left(5);
            }
        }
        grid.addRow(cells);
    }
    grid.endFill();

    // Each month up to the current one shows the status then in force: an application's own
    // month in bold, the months after it carried in plain type.
    for (int row = 0; row < grid.rowCount(); ++row) {
        // Starts empty for each row, so no status passes from one student to the next and months
        // before the first entry stay blank.
        QString carried;
        // With a limit of 9 (March) and entries in September and January, column 3 is bold, 4 to 6
        // repeat it, 7 is bold, and 8 and 9 repeat January. A limit of 0 skips the loop.
        for (int column = 1; column <= limit; ++column) {
            const QString cell = grid.cell(row, column);
            if (!cell.isEmpty()) {
                grid.setBold(row, column, true);
                carried = cell;
            } else {
                grid.setCell(row, column, carried);
            }
        }
    }
}

// Returns first date, last date, last method and last status, joined by colons, from the entries
// dated up to and including the bound. A lone ":" stands for a closed database, a failed query or
// no entries; with a single entry both dates are the same.
QString VRN::ApplicationCertChange(const QString& studentID, const QString& bound)
{
    if (!isOpen())
        return QStringLiteral(":");
    CheckError(QStringLiteral("Display Applications"), 1);
    auto rows = RBData->select(QStringLiteral("SELECT rowid AS RowKey, ApplicationDate, ApplicationStatus, ApplicationMethod "
                                              "FROM Application WHERE ApplicationLink = ? AND ApplicationDate <= ?") +
                                   kReportEntryOrder,
                               {studentID, bound});
    if (!rows) {
        app().ui().beep();
        return QStringLiteral(":");
    }
    if (rows->rowCount() == 0)
        return QStringLiteral(":");
    const int last = rows->rowCount() - 1;
    auto at = [&](int row, const char* column) { return db::RecordSet::asText(rows->at(row, QLatin1String(column))); };
    return at(0, "ApplicationDate") + QLatin1Char(':') + at(last, "ApplicationDate") + QLatin1Char(':') +
           at(last, "ApplicationMethod") + QLatin1Char(':') + at(last, "ApplicationStatus");
}

qint64 VRN::AppEnrolled(const QString& track)
{
    if (!isOpen())
        return 0;
    // Track "0" counts the enrolled students of all tracks; any other value is turned into a
    // number and filters on it.
    std::unique_ptr<db::RecordSet> rows =
        track.trimmed() == QLatin1String("0")
            ? RBData->select(QStringLiteral("SELECT COUNT(*) FROM Students WHERE ") + kEnrolled)
            : RBData->select(QStringLiteral("SELECT COUNT(*) FROM Students WHERE ") + kEnrolled +
                                 QStringLiteral(" AND Track = ?"),
                             {static_cast<qint64>(NumericValue(track))});
    if (!rows || rows->rowCount() == 0)
        return 0;
    rows->moveFirst();
    return rows->value(0).toLongLong();
}

// Counts different dates, so several summary rows on one date make one operating day. Track "0"
// has no special meaning here, unlike in AppEnrolled: it matches only rows stored with track 0.
qint64 VRN::AppOperatingDays(const QString& type, const QString& track, const QString& date)
{
    if (!isOpen())
        return 0;
    auto rows = RBData->select(QStringLiteral("SELECT COUNT(DISTINCT Date) FROM Summaries WHERE Date LIKE ? AND Type = ? "
                                              "AND Track = ?"),
                               {monthPrefix(date) + QLatin1Char('%'), type, static_cast<qint64>(NumericValue(track))});
    if (!rows || rows->rowCount() == 0)
        return 0;
    rows->moveFirst();
    return rows->value(0).toLongLong();
}

QString VRN::AppCategory(const QString& type, const QString& category, const QString& date, const QString& track)
{
    if (!isOpen())
        return QStringLiteral("Error");
    auto rows = RBData->select(QStringLiteral("SELECT FW, Free, RW, Reduced, R2, PW, Pay1, Pay2, Pay3 FROM Summaries "
                                              "WHERE Track = ? AND Date LIKE ? AND Type = ? ORDER BY rowid"),
                               {static_cast<qint64>(NumericValue(track)), monthPrefix(date) + QLatin1Char('%'), type});
    if (!rows)
        return QStringLiteral("Error");
    // A code other than F, R, P or ALL leaves this list empty, so the result is "0" and not
    // "Error", which is kept for a closed database or a failed query.
    QStringList columns;
    const QString code = category.toUpper();
    if (code == QLatin1String("F"))
        columns = {QStringLiteral("FW"), QStringLiteral("Free")};
    else if (code == QLatin1String("R"))
        columns = {QStringLiteral("RW"), QStringLiteral("Reduced"), QStringLiteral("R2")};
    else if (code == QLatin1String("P"))
        columns = {QStringLiteral("PW"), QStringLiteral("Pay1"), QStringLiteral("Pay2"), QStringLiteral("Pay3")};
    else if (code == QLatin1String("ALL"))
        columns = {QStringLiteral("FW"), QStringLiteral("Free"), QStringLiteral("RW"),   QStringLiteral("Reduced"),
                   QStringLiteral("R2"), QStringLiteral("PW"),   QStringLiteral("Pay1"), QStringLiteral("Pay2"),
                   QStringLiteral("Pay3")};
    double total = 0;
    for (rows->moveFirst(); !rows->eof(); rows->moveNext())
        for (const QString& column : columns)
            total = std::trunc(total + NumericValue(rows->text(column)));
    return QString::number(static_cast<qint64>(total));
}

// Narrows a table already filled with IDs in column 0: a row stays only if that ID has an
// application matching both the method and the period.
void VRN::DisplayApplicationCategory(const QString& method, const QString& period, GridTable& table)
{
    if (!isOpen())
        return;
    const bool anyMethod = method.compare(QLatin1String("Any"), Qt::CaseInsensitive) == 0;
    const bool anyDate = period.compare(QLatin1String("Entire Database"), Qt::CaseInsensitive) == 0;
    // Runs from the bottom up because removing a row shifts those below it, which have already
    // been handled.
    for (int row = table.rowCount() - 1; row >= 0; --row) {
        QString sql = QStringLiteral("SELECT rowid AS RowKey, ApplicationLink FROM Application WHERE ApplicationLink = ?");
        db::Params params{table.cell(row, 0)};
        if (!anyMethod) {
            sql += QStringLiteral(" AND ApplicationMethod = ?");
            params << method;
        }
        if (!anyDate) {
            sql += QStringLiteral(" AND ApplicationDate LIKE ?");
            // The period is the middle part of the date, so "09" becomes "%-09-%" and matches
            // September of any year.
            params << QStringLiteral("%-") + period + QStringLiteral("-%");
        }
        auto rows = RBData->select(sql + kReportEntryOrder, params);
        if (!rows)
            app().ui().message(RBData->errorMessage());
        // Column 1 is ApplicationLink, which must also read as a number other than zero. A failed
        // query shows its message and the row is removed as well.
        const bool keep = rows && rows->rowCount() > 0 &&
                          NumericValue(db::RecordSet::asText(rows->at(rows->rowCount() - 1, 1))) != 0;
        if (!keep)
            table.removeRow(row);
    }
}

std::optional<VRN::TracksList> VRN::LoadTracksDictionary()
{
    if (!isOpen())
        return std::nullopt;
    // Wider than kEnrolled: any status beginning with R or P counts, in either letter case, while
    // F must match exactly.
    auto rows = RBData->select(QStringLiteral("SELECT ID, Track FROM Students WHERE ID > 0 AND (Status = 'F' OR "
                                              "UPPER(Status) LIKE 'R%' OR UPPER(Status) LIKE 'P%') ORDER BY ID"));
    if (!rows) {
        app().ui().message(RBData->errorMessage());
        // No value means the list could not be read; an empty list means that no student matched.
        return std::nullopt;
    }
    TracksList tracks;
    tracks.reserve(rows->rowCount());
    for (rows->moveFirst(); !rows->eof(); rows->moveNext())
        tracks.push_back({rows->text(QStringLiteral("ID")), rows->text(QStringLiteral("Track"))});
    return tracks;
}

QString VRN::ApplicationDateQualification(const QString& studentID, const QDate& qualificationDate)
{
    // The start of the day is the limit, so an application dated on the qualification date itself
    // does not qualify, only one from an earlier day.
    return ApplicationDateQualification(studentID, qualificationDate.startOfDay());
}

// Returns the date and method of the latest application before the given moment. Empty text means
// the student has no applications at all, "None" that none qualifies or that the read failed; only
// the failed flag tells those last two apart.
QString VRN::ApplicationDateQualification(const QString& studentID, const QDateTime& qualificationValue, bool* failed)
{
    if (failed)
        *failed = false;
    if (!isOpen()) {
        if (failed)
            *failed = true;
        return QStringLiteral("None");
    }
    CheckError(QStringLiteral("Display Applications"), 1);
    auto rows = RBData->select(QStringLiteral("SELECT rowid AS RowKey, ApplicationDate, ApplicationStatus, ApplicationMethod, "
                                              "ApplicationNumber FROM Application WHERE ApplicationLink = ?") +
                                   kReportEntryOrder,
                               {studentID});
    if (!rows) {
        app().ui().beep();
        if (failed)
            *failed = true;
        return QStringLiteral("None");
    }
    if (rows->rowCount() == 0)
        return {};
    // Goes from the newest entry back, so the first one that passes is the latest that qualifies.
    for (int row = rows->rowCount() - 1; row >= 0; --row) {
        const QString dateText = db::RecordSet::asText(rows->at(row, QStringLiteral("ApplicationDate")));
        const QDate date = QDate::fromString(dateText.left(10), QStringLiteral("yyyy-MM-dd"));
        // A date that does not read cannot qualify; an older entry still may.
        if (!date.isValid() || !(date.startOfDay() < qualificationValue))
            continue;
        const QString method = db::RecordSet::asText(rows->at(row, QStringLiteral("ApplicationMethod")));
        // Only the part of the method before its first dash is returned, so "AB-12" on 2024-09-10
        // gives "2024-09-10^AB".
        return date.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char('^') + method.section(QLatin1Char('-'), 0, 0);
    }
    return QStringLiteral("None");
}
