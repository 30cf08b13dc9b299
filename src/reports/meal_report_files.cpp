/*
 * Saves a meal report's entries and totals as text files, reads the entries back and finds saved
 * files by the date in their names. A backup goes from BackupMeal through writeListBackup, which
 * puts list columns into file order, to writeLines; readListBackup turns the order round again,
 * and rowProblem and sameEntry decide what is let in. rebuildRow does the same turn for a single
 * line, so these three column mappings have to change together. SaveMeal writes the totals of a
 * posting as bare lines known by their position. The names that stamp and freeFileName build are
 * taken apart by nameField for listReports, so their dashes matter.
 */
#include "reports/meal_report_files.h"

#include "store/restore/table_restore_checks.h"

#include "app/app.h"
#include "app/money.h"
#include "platform/text_lines.h"
#include "reports/meal_posting.h"
#include "store/schema.h"
#include "store/vrn.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <algorithm>
#include <cmath>

namespace MealReportFiles {

namespace {

const QChar kTab(u'\t');

// A cell as one field of a line: TAB and line ends cannot be carried.
QString fieldText(const QString& cell)
{
    // Each replaced character becomes one blank, so the number of fields in a line holds. A name
    // "A<TAB>B" written as it is would push the later fields one place on, and a reload would take
    // part of the name for the entry kind.
    const auto carried = [](QChar c) { return c != kTab && c != QLatin1Char('\r') && c != QLatin1Char('\n'); };
    // Most cells need no change and are shared, not copied.
    if (std::all_of(cell.cbegin(), cell.cend(), carried))
        return cell;
    QString t = cell;
    for (QChar& c : t)
        if (!carried(c))
            c = QLatin1Char(' ');
    return t;
}

// An existing file is emptied on opening, so callers pick a free name first. errorNumber is
// written on failure alone and keeps its value otherwise.
bool writeLines(const QString& path, const QStringList& lines, int* errorNumber)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        if (errorNumber)
            *errorNumber = static_cast<int>(f.error());
        return false;
    }
    QByteArray out;
    for (const QString& l : lines)
        out += l.toUtf8() + '\n';
    // Data may still sit in the buffer after write, so the flush is part of the result: a full
    // disk may not show before it.
    const bool ok = f.write(out) == out.size() && f.flush();
    f.close();
    if (!ok && errorNumber)
        *errorNumber = static_cast<int>(f.error());
    return ok;
}

// Going through AddStrs with an empty second value gives the text the same form as the sums it is
// added to.
QString number(double v)
{
    return App::AddStrs(QString::number(v, 'f', 2), QString());
}

}  // namespace

// The order is that of the fields in writeListBackup. identityField and rebuildHeaderAccepted look
// names up by position, so a name that is moved or inserted here makes them misread files already
// written.
QStringList listBackupHeader()
{
    return {QStringLiteral("mealamt"),  QStringLiteral("mealid"),   QStringLiteral("mealname"),
            QStringLiteral("mealtrans"), QStringLiteral("mealtype"), QStringLiteral("MealDate"),
            QStringLiteral("TransNumber"), QStringLiteral("AlaCarte"), QStringLiteral("Guid")};
}

// A header of eight names has no ninth field, so value(8) is empty and the result is 0, which the
// field readers below answer with an empty cell.
int identityField(const QString& headerLine)
{
    // Files written before identities end with AlaCarte: their entries have none.
    return headerLine.split(kTab).value(8).trimmed().compare(QLatin1String("Guid"), Qt::CaseInsensitive) == 0 ? 9 : 0;
}

// Colons go because Windows file names cannot hold them. The two dashes of the date stay, as
// nameField splits at them.
QString stamp(const QDateTime& when)
{
    return when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).replace(QLatin1Char(':'), QLatin1Char('_'));
}

// The folder must end with its separator, as the name is simply appended. The counter follows an
// underscore, not a dash, so "2026-03-04 09_05_03_2.txt" still has its day in the third field.
QString freeFileName(const QString& folder, const QString& stem, const QString& ext)
{
    QString name = stem + ext;
    for (int k = 2; QFileInfo::exists(folder + name); ++k)
        name = stem + QLatin1Char('_') + QString::number(k) + ext;
    return name;
}

QString kindCode(const QString& which, qint64 actLike)
{
    QString code = which.left(1);
    if (actLike > 0)
        code += QString::number(actLike);
    return code;
}

// The fields stand in header order, not list order: the amount comes from cell 2, the name from
// cell 1, the date from cell 3. A list without rows still gives a file with its header line.
bool writeListBackup(const QString& path, const RowTable& rows, const QString& kind, int* errorNumber)
{
    QStringList lines{listBackupHeader().join(kTab)};
    for (int r = 0; r < rows.rowCount(); ++r) {
        // An entry read from a file keeps the number its till wrote, from which a reload finds its
        // own record again at its moment.
        const QStringList fields = {rows.cell(r, 2), VRN::MealReportListedNumber(rows, r), rows.cell(r, 1),
                                    rows.cell(r, 4), kind,  rows.cell(r, 3), rows.cell(r, 5), rows.cell(r, 6),
                                    rows.cell(r, VRN::MealReportIdentityColumn)};
        QStringList clean;
        for (const QString& f : fields)
            clean << fieldText(f);
        lines << clean.join(kTab);
    }
    return writeLines(path, lines, errorNumber);
}

// False comes after the program has been told to quit, and the caller has to stop on it, as quit
// returns here. writtenPath is set on success alone.
bool BackupMeal(const RowTable& rows, QString* writtenPath, const QString* whichCopy)
{
    App& a = app();
    // Renews TodaysDate, from which the file name is made below; without it the name would carry
    // an earlier moment.
    a.RestoreDate();
    const QString which = whichCopy ? *whichCopy : a.Which;
    const QString folder = a.ExternalsLocation + QStringLiteral("RptBackup") + QLatin1Char('/');
    // The word before the first blank becomes the part before the first dash, which listReports
    // compares with the kind.
    const QString first = which.section(QLatin1Char(' '), 0, 0);
    const QString name = freeFileName(folder, first + QLatin1Char('-') + stamp(a.TodaysDate), QStringLiteral(".txt"));
    const QString quitText = QStringLiteral(
        "We were unable to create the meal backup file. The program will now quit. Try restarting the program and "
        "doing the meal report one more time. If this problem continues, call Norvex.");
    int error = 0;
    // Without a location the path would be relative and the backup would land in whatever folder
    // is current.
    if (a.ExternalsLocation.isEmpty()) {
        a.ui().message(quitText);
        a.quit();
        return false;
    }
    // Start-up makes the subfolder; it is made again should it have gone since.
    QDir().mkpath(folder);
    if (!writeListBackup(folder + name, rows, kindCode(which, a.ActLike), &error)) {
        a.ui().message(QStringLiteral("There was an error: ") + QString::number(error) + QLatin1Char('\r') + quitText);
        a.quit();
        return false;
    }
    if (writtenPath)
        *writtenPath = folder + name;
    return true;
}

// readListBackup passes each field through this, while rebuildRow keeps the text as the file has
// it. A name written with an apostrophe therefore reads differently from the two.
QString Strip(const QString& text)
{
    QString t = text;
    t.remove(QLatin1Char('\''));
    t.remove(QLatin1Char('\\'));
    return t;
}

// The outcome is one of three: failed for a file that cannot be read, refused with no rows for a
// bad line, or the rows. An empty file, or one with just a header, gives no rows and neither of
// the other two.
BackupRows readListBackup(const QString& path)
{
    BackupRows out;
    const auto lines = TextLines::read(path);
    if (!lines) {
        out.failed = true;
        return out;
    }
    const int identity = lines->isEmpty() ? 0 : identityField(lines->first());
    for (int i = 1; i < lines->size(); ++i) {
        // A blank line is no entry.
        if (lines->at(i).trimmed().isEmpty())
            continue;
        const QStringList f = lines->at(i).split(kTab);
        // Fields are counted from 1, and 0 stands for a field the file does not have. A line that
        // is too short gives empty cells, which rowProblem then judges.
        const auto field = [&](int n) { return n > 0 ? Strip(f.value(n - 1)) : QString(); };
        // The number goes in twice: cell 0 may later be changed to the number to charge, while the
        // last cell keeps what the till wrote.
        const QStringList row{field(2), field(3), field(1), field(6), field(4), field(7),
                              field(8), field(5), {},       {},       field(identity).trimmed(), field(2)};
        const QString problem = rowProblem(row);
        if (!problem.isEmpty()) {
            // Nothing of a file with a bad line is loaded: it would be posted as read.
            out.rows.clear();
            out.refused = refusedLine(path, i + 1, problem);
            return out;
        }
        // An entry is one entry however often the file lists it.
        if (std::none_of(out.rows.cbegin(), out.rows.cend(), [&](const QStringList& r) { return sameEntry(row, r); }))
            out.rows << row;
    }
    return out;
}

namespace {

// An entry's moment as the till writes it ("2026-12-16 11:00:01"), or as older files do
// ("2026/12/16", "2026/12/16 11:00"): a day the calendar has, with a time of day or not.
bool entryMoment(const QString& text)
{
    // Groups 2 and 3 hold month and day of the dashed form, 4 and 5 those of the slashed form, 6
    // to 8 the time. Adding a group shifts the numbers used below.
    static const QRegularExpression form(QStringLiteral(
        "^(\\d{4})(?:-(\\d{2})-(\\d{2})|/(\\d{1,2})/(\\d{1,2}))(?: (\\d{2}):(\\d{2})(?::(\\d{2}))?)?$"));
    const auto m = form.match(text);
    if (!m.hasMatch())
        return false;
    const bool dashed = !m.captured(2).isEmpty();
    // The pattern lets 2026-02-30 through; QDate finds that there is no such day. A time without
    // seconds has an empty group 8, which toInt reads as 0, so "11:00" is tested as 11:00:00.
    const QDate day(m.captured(1).toInt(), m.captured(dashed ? 2 : 4).toInt(), m.captured(dashed ? 3 : 5).toInt());
    return day.isValid() && (m.captured(6).isEmpty() ||
                             QTime(m.captured(6).toInt(), m.captured(7).toInt(), m.captured(8).toInt()).isValid());
}

}  // namespace

// The first problem found is the one reported, in this order: identity, the shared entry check,
// date, entry number. Each text is a clause without a full stop, because refusedLine sets it into
// a sentence.
QString rowProblem(const QStringList& row)
{
    // The one check of a pending entry, which the table restore gives the Meal table too; a
    // report's list holds no deposits.
    const QString identity = row.value(VRN::MealReportIdentityColumn);
    if (!identity.isEmpty() && !Schema::isIdentity(identity))
        return QStringLiteral("the entry's identity \"") + identity.left(40) +
               QStringLiteral("\" is not one the program gives (32 characters 0 to 9 and a to f)");
    const TableRestoreChecks::EntryProblem p =
        TableRestoreChecks::pendingEntryProblem(row.value(4), row.value(2), row.value(5), row.value(6), false);
    if (p.column.isEmpty()) {
        // A line a till cut off while it wrote it (it stopped, the disk filled) lacks its moment
        // or its entry number, by which the entry is known: it is no entry to charge.
        const QString cut = QStringLiteral(": the line may have been cut off while it was written");
        const QString date = row.value(3).trimmed();
        if (date.isEmpty())
            return QStringLiteral("the entry's date is missing") + cut;
        if (!entryMoment(date))
            return QStringLiteral("the entry's date \"") + date.left(40) +
                   QStringLiteral("\" is not a date and time as the till writes them (yyyy-mm-dd hh:mm:ss)");
        if (row.value(5).trimmed().isEmpty())
            return QStringLiteral("the entry number is missing") + cut;
        return {};
    }
    // A column other than these three is reported as the item count, so a new column in the shared
    // check needs its own name here.
    const QString what = p.column == QLatin1String("MealTrans")     ? QStringLiteral("the entry kind")
                         : p.column == QLatin1String("MealAmt")     ? QStringLiteral("the amount")
                         : p.column == QLatin1String("TransNumber") ? QStringLiteral("the entry number")
                                                                    : QStringLiteral("the item count");
    const QString value = p.column == QLatin1String("MealTrans") ? Money::trimBlanks(p.value) : p.value;
    return what + QStringLiteral(" \"") + value + QStringLiteral("\" ") + p.problem;
}

QString refusedLine(const QString& path, int line, const QString& problem)
{
    return QStringLiteral("The backup file \"") + path + QStringLiteral("\" cannot be loaded: on line ") +
           QString::number(line) + QStringLiteral(", ") + problem + QStringLiteral(".\rNothing was loaded from it.");
}

// Fields 4 and 7 to 9 are not tested: rebuildRow can work out an empty field 4 and leaves the
// others empty when the line lacks them.
bool rebuildHeaderAccepted(const QString& line)
{
    const QStringList f = line.split(kTab);
    const auto is = [&](int n, const char* name) {
        return f.value(n - 1).compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
    };
    return is(1, "mealamt") && is(2, "mealid") && is(3, "mealname") && is(5, "mealtype") && is(6, "MealDate");
}

// Neither strips nor checks the line. The cells have the order readListBackup gives, so rowProblem
// and sameEntry work on both kinds of row.
QStringList rebuildRow(const QString& line, int identity)
{
    const QStringList f = line.split(kTab);
    const auto field = [&](int n) { return n > 0 ? f.value(n - 1) : QString(); };
    QString trans = field(4);
    // A kind the file states is kept, even where the amount suggests another. For an empty one,
    // "Milk" gives 2 and "0.75" gives 3, while "0.00" matches nothing and the kind stays empty.
    if (trans.isEmpty()) {
        const QString amt = field(1);
        if (amt.compare(QLatin1String("Meal"), Qt::CaseInsensitive) == 0)
            trans = QStringLiteral("1");
        else if (amt.compare(QLatin1String("Milk"), Qt::CaseInsensitive) == 0)
            trans = QStringLiteral("2");
        else if (NumericValue(amt) > 0)
            trans = QStringLiteral("3");
    }
    return {field(2), field(3), field(1), field(6), trans, field(7), field(8), field(5), {}, {}, field(identity).trimmed(),
            field(2)};
}

namespace {

// The second entry is read through a function, so one rule serves a table row and a plain list of
// cells alike.
template <class Cell>
bool sameEntryOf(const QStringList& row, const Cell& cell)
{
    // An entry known by its identity is the same entry as the one listed with it, and no other.
    const QString identity = row.value(VRN::MealReportIdentityColumn);
    const QString listed = cell(VRN::MealReportIdentityColumn);
    // Identities decide when both sides have one: two sales alike in number, date, entry number
    // and amount stay two entries if their identities differ. If either side lacks one, as rows
    // from older files do, the four cells below decide.
    if (!identity.isEmpty() && !listed.isEmpty())
        return identity == listed;
    for (int c : {0, 3, 5, 2})
        if (row.value(c) != cell(c))
            return false;
    return true;
}

}  // namespace

bool sameEntry(const QStringList& row, const RowTable& list, int listRow)
{
    return sameEntryOf(row, [&](int c) { return list.cell(listRow, c); });
}

bool sameEntry(const QStringList& row, const QStringList& other)
{
    return sameEntryOf(row, [&](int c) { return other.value(c); });
}

QString ratioText(double value)
{
    // QString::number would write "nan" or "inf" here, neither of which is an amount SDollars
    // could format.
    if (!std::isfinite(value))
        return QStringLiteral(".00");
    return App::SDollars(QString::number(value, 'f', 2));
}

QStringList lastMealReportLines(MealPosting& p, qint64 n)
{
    App& a = app();
    const auto money = [](const QString& v) { return App::SDollars(v); };
    QStringList out;
    out << a.DateShortDate << a.DateLongDate << a.DateLongTime << p.which;
    out << p.FreeQty << p.ReducedQty << p.R2Qty << p.Pay1Qty << p.Pay2Qty << p.Pay3Qty << p.AdultQty << p.GCQty
        << p.GAQty << p.MilkQty << p.AlaQty << p.TrayQty << p.TrayMilkQty;
    for (const QString* v : {&p.FreeAmt, &p.ReducedAmt, &p.R2Amt, &p.Pay1Amt, &p.Pay2Amt, &p.Pay3Amt, &p.AdultAmt,
                             &p.GCAmt, &p.GAAmt, &p.MilkAmt, &p.AlaAmt, &p.TrayAmt, &p.TrayMilkAmt})
        out << money(*v);
    out << p.FW << p.RW << p.PW << p.AW << p.MT;
    // The order must match enrolled below, as both are read with the same index. Free, reduced and
    // first paid add a second count to their quantity; the other three have none.
    const QString qualifying[6] = {App::AddStrs(p.FW, p.FreeQty),  App::AddStrs(p.RW, p.ReducedQty),
                                   App::AddStrs(QString(), p.R2Qty), App::AddStrs(p.PW, p.Pay1Qty),
                                   App::AddStrs(QString(), p.Pay2Qty), App::AddStrs(QString(), p.Pay3Qty)};
    QString* enrolled[6] = {&p.EnrolledFree, &p.EnrolledReduced, &p.EnrolledR2,
                            &p.EnrolledP1,   &p.EnrolledP2,      &p.EnrolledP3};
    // Writes into the posting itself through the pointers, so p keeps these zeros after the call
    // and the enrolment lines further down show "0" and not a blank.
    for (QString* e : enrolled)
        if (e->isEmpty())
            *e = QStringLiteral("0");
    for (const QString& q : qualifying)
        out << q;
    for (int r = 0; r < 6; ++r) {
        // Floating-point division by an enrolment of 0 does not stop the program; it gives a value
        // that is not finite, which ratioText shows as ".00". 30 meals of 40 enrolled give 0.75.
        double ratio = NumericValue(qualifying[r]) / NumericValue(*enrolled[r]);
        // Rows 4 and 5 are the second and third paid statuses. A ratio of 0.006 would round up to
        // .01; for these two it becomes 0, for the first four it is left to round.
        if (r >= 4 && ratio < 0.01)
            ratio = 0;
        out << ratioText(ratio);
    }
    QString total;
    for (const QString* e : {&p.EnrolledFree, &p.EnrolledReduced, &p.EnrolledR2, &p.EnrolledP1, &p.EnrolledP2,
                             &p.EnrolledP3, &p.EnrolledAdult, &p.EnrolledGC, &p.EnrolledGA}) {
        out << *e;
        total = App::AddStrs(total, number(NumericValue(*e)));
    }
    out << total;
    for (const QString* v : {&p.AlaFree, &p.AlaReduced, &p.AlaR2, &p.AlaPay1, &p.AlaPay2, &p.AlaPay3, &p.AlaAdult,
                             &p.AlaGC, &p.AlaGA, &p.AlaCarteAmount})
        out << money(*v);
    out << QString::number(p.ChargedAccounts) << money(p.ChargedAmount);
    for (int k = 0; k < 26; ++k)
        out << a.AlaItem.value(k) << QString::number(p.AlaCount[k]);
    // The count goes ahead of the entries, because a reader has no other sign of where their four
    // lines each end and the closing counts begin.
    out << QString::number(n);
    for (qint64 i = 1; i <= n; ++i)
        for (int c = 1; c <= 4; ++c)
            out << a.Work.at(static_cast<int>(i), c);
    // The second index runs in the outer loop: ten values for k = 0 come first, then ten for k =
    // 1, up to 6.
    for (int k = 0; k <= 6; ++k)
        for (int c = 1; c <= 10; ++c)
            out << QString::number(p.accuCount[c][k]);
    return out;
}

// A failure here is reported but stops nothing, unlike one in BackupMeal; the empty result tells
// the caller that there is no file.
QString SaveMeal(MealPosting& p, qint64 n)
{
    App& a = app();
    a.RestoreDate();
    static const char* const kFolders[] = {"Lunch", "Breakfast", "Snack"};
    // Values outside 1 to 3 are drawn to the nearest end, so 0 picks Lunch and 7 picks Snack, and
    // kFolders is not read past its bounds.
    const int kind = static_cast<int>(qBound<qint64>(qint64(1), p.whichLastReport, qint64(3)));
    const QString folder = a.ExternalsLocation + QLatin1String(kFolders[kind - 1]) + QLatin1Char('/');
    if (!a.ExternalsLocation.isEmpty())
        QDir().mkpath(folder);
    const QString path = folder + freeFileName(folder, stamp(a.TodaysDate), QStringLiteral(".txt"));
    // Built before the location is tested, so the empty enrolment counts in p become "0" even when
    // no file can be written.
    const QStringList lines = lastMealReportLines(p, n);
    if (a.ExternalsLocation.isEmpty() || !writeLines(path, lines, nullptr)) {
        a.ui().message(QStringLiteral("The last meal report file could not be written to \"") + path +
                       QStringLiteral("\". The report is printed all the same."));
        return {};
    }
    return path;
}

qint64 nameField(const QString& name, int n)
{
    const QString f = name.section(QLatin1Char('-'), n - 1, n - 1);
    // An n below 1 has to be caught, as section counts negative positions from the end and would
    // return a field from there.
    if (n < 1 || n - 1 > name.count(QLatin1Char('-')))
        return 0;
    qint64 v = 0;
    int digits = 0;
    for (QChar c : f) {
        // isDigit also accepts digits of other scripts, hence the limit to ASCII. Eighteen digits
        // fit a qint64 and longer runs are cut there, so v cannot overflow. The field "04
        // 09_05_03.txt" stops at the blank and gives 4.
        if (!c.isDigit() || c.unicode() > 127 || digits >= 18)
            break;
        v = v * 10 + c.digitValue();
        ++digits;
    }
    return v;
}

QStringList listReports(const QString& folder, const QString& kind, int monthIndex, const QDate& today, bool backup,
                        bool* reachable)
{
    QDir dir(folder);
    if (reachable)
        *reachable = !folder.isEmpty() && dir.exists();
    if (folder.isEmpty() || !dir.exists())
        return {};
    // A backup name starts with its kind, which moves year, month and day one field on: the month
    // is field 3 of "Lunch-2026-03-04 09_05_03.txt" and field 2 of the same name without the kind.
    const int off = backup ? 1 : 0;
    QStringList out;
    // Sorting by name puts the files of one kind in order of time, since their names carry the
    // date from year to second. Folders and hidden entries are listed as well, and stay if their
    // name fits.
    const QStringList names =
        dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& name : names) {
        if (backup && name.section(QLatin1Char('-'), 0, 0).compare(kind, Qt::CaseInsensitive) != 0)
            continue;
        bool keep = false;
        // Today needs year, month and day to agree, while a month index matches that month in any
        // year. A name without a date gives 0 for its month and so matches no index from 1 to 12.
        if (monthIndex == 0)
            keep = nameField(name, 1 + off) == today.year() && nameField(name, 2 + off) == today.month() &&
                   nameField(name, 3 + off) == today.day();
        else
            keep = nameField(name, 2 + off) == monthIndex;
        if (keep)
            out << name;
    }
    return out;
}

}  // namespace MealReportFiles
