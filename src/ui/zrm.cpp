/*
 * Gathers helpers the program's windows share: cleaning up saved window places, finding manual
 * pages, working out where account history starts, writing a list to a text file and deleting a
 * folder tree. Most work on the one App object reached through app(), which supplies paths, clock,
 * dialogs and the data store, so it must be set up before they are called. Window places run from
 * ReadWindows through WindowPlace, bounded by ScreensArea. The history day runs from RangeDate
 * through RangeDateFor, and Range only puts it into text.
 */
#include "ui/zrm.h"

#include "app/app.h"
#include "platform/tab_text.h"
#include "store/vrn.h"
#include "ui/file_types.h"
#include "ui/progress.h"

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QScreen>
#include <QFile>
#include <QSaveFile>
#include <QHash>
#include <QRegularExpression>
#include <QThread>

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace ZRM {

QString Track;


QRect ScreensArea()
{
    // Starts as a null rectangle, which united() ignores, so the first screen's area is taken as
    // it is. The result is the bounding rectangle of the screens, not their exact outline.
    QRect area;
    // qGuiApp is null until the application object exists; the invalid rectangle returned then
    // makes WindowPlace use its fixed bounds.
    if (qGuiApp) {
        for (const QScreen* screen : QGuiApplication::screens())
            area = area.united(screen->availableGeometry());
    }
    return area;
}

QString WindowPlace(const QString& text, bool top, const QRect& area)
{
    // The number the text begins with, as every number read from text.
    static const QRegularExpression leading(QStringLiteral("^\\s*([-+]?[0-9]+)"));
    // Only leading digits count: "12.7" and "12abc" both give 12, while "abc" gives no place.
    const QRegularExpressionMatch m = leading.match(text);
    if (!m.hasMatch())
        return {};
    // Read as a double: any number of digits gives a value to clamp, never an overflow.
    const double value = m.captured(1).toDouble();
    // Without a screen (no display), a bound that keeps every place a sane int.
    double low = -16000, high = 16000;
    if (area.isValid()) {
        // The window's corner stays where its title bar can still be reached.
        low = top ? area.top() : area.left();
        // On an area of 1920 by 1080 at 0,0, bottom() is 1079, so the largest top is 1019: a saved
        // "2000" becomes "1019" and "-5" becomes "0". For a left, right() is 1919 and the limit
        // 1819.
        high = top ? area.bottom() - kWindowPlaceReach.height() : area.right() - kWindowPlaceReach.width();
        // An area smaller than the reach would put high below low, and std::clamp is undefined for
        // such bounds; the corner then falls on low.
        high = std::max(high, low);
    }
    return QString::number(static_cast<qint64>(std::clamp(value, low, high)));
}

void ReadWindows()
{
    QFile f(app().paths().programFile(QStringLiteral("Wnds.zrm")));
    if (!f.open(QIODevice::ReadOnly))
        return;
    // The pair \r\n stands first in the pattern so that it counts as one line end. Matched as two,
    // it would add an empty line after each place and shift all that follow.
    const QStringList lines = QString::fromUtf8(f.readAll()).split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    App& a = app();
    // The order here is the file's line order, left before top for each window. Inserting or
    // swapping an entry would give existing files' places to the wrong windows.
    QString* places[] = {&a.WndDataL,          &a.WndDataT,          &a.WndMakeChangeL, &a.WndMakeChangeT,
                         &a.WndPrefsWndL,      &a.WndPrefsWndT,      &a.WndDepositL,    &a.WndDepositT,
                         &a.WndDepositReportL, &a.WndDepositReportT, &a.WndLunchL,      &a.WndLunchT,
                         &a.WndMealReportL,    &a.WndMealReportT,    &a.WndListsL,      &a.WndListsT,
                         &a.WndHistoryL,       &a.WndHistoryT,       &a.WndExportRecordsL, &a.WndExportRecordsT};
    // The file may be old, edited or damaged: each place is a whole number on the screens, or no
    // place at all.
    const QRect area = ScreensArea();
    // Odd indexes are tops. Places beyond the end of a short file are emptied rather than kept,
    // and WindowPlaces::restore leaves a window alone when its top is empty.
    for (int i = 0; i < 20; ++i)
        *places[i] = i < lines.size() ? WindowPlace(lines[i], i % 2 == 1, area) : QString();
}

void ReadTeachers()
{
    // Without an open data store the call does nothing.
    if (app().RDB)
        app().RDB->PrefsReadTeachers();
}

void ReadMessage()
{
    if (app().RDB)
        app().RDB->MessageRead();
}

QString ManualBase()
{
    return QStringLiteral("https://www.norvex.example/manual/");
}

QString ManualUrl(const QString& windowTitle)
{
    // One page (or section) of the manual per window title; titles compare without regard to case.
    static const QHash<QString, QString> pages = [] {
        // The first text is the window title, the second what follows ManualBase(). Several titles
        // may share a page, but a repeated title would replace the earlier entry.
        const char* table[][2] = {
            {"Cantora 2013", "doku.php"},
            {"Breakfast Transactions", "doku.php?id=lunchroom_transactions"},
            {"Lunch Transactions", "doku.php?id=lunchroom_transactions"},
            {"Snack Transactions", "doku.php?id=lunchroom_transactions"},
            {"Deposit", "doku.php?id=making_deposits"},
            {"Account Manager", "doku.php?id=account_manager"},
            {"Family Manager", "doku.php?id=family_accounts"},
            {"List Wizard", "doku.php?id=list_wizard"},
            {"List Wizard Search", "doku.php?id=list_wizard"},
            {"ID Card Viewer", "doku.php?id=list_wizard#printing_id_cards"},
            {"PIN Generator", "doku.php?id=list_wizard#generate_random_pins"},
            {"Meal Stats", "doku.php?id=list_wizard#meal_stats"},
            {"History", "doku.php?id=account_history"},
            {"Summaries", "doku.php?id=monthly_summaries"},
            {"Last Report Manager", "doku.php?id=last_report_manager"},
            {"Preferences", "doku.php?id=preferences"},
            {"Backup and Restore Tables", "doku.php#backup_and_restore_tables"},
            {"Photo Size and Send", "doku.php?id=photo_size_send"},
            {"Class Lists", "doku.php?id=class_lists"},
            {"Connect Script", "doku.php?id=configurations_single_user_multi-user_multi-school&#connect_script"},
            {"Make Change", "doku.php?id=lunchroom_transactions#make_change"},
            {"Send Email", "doku.php?id=account_manager#sending_emails_from_the_account_manager"},
            {"Backup Files", "doku.php?id=making_backups"},
            {"Data Updater", "doku.php?id=editing_an_account"},
            {"Year-End File Clear", "doku.php?id=year_end_maintenance"},
            {"Snack Report", "doku.php?id=daily_reports#meal_reports"},
            {"Deposit Report", "doku.php?id=daily_reports#deposit_reports"},
            {"Lunch Report", "doku.php?id=daily_reports#meal_reports"},
            {"Breakfast Report", "doku.php?id=daily_reports#meal_reports"},
            {"Student Export Filter", "doku.php?id=list_wizard#exporting_data"},
            {"Email Wizard", "doku.php?id=list_wizard#email_wizard"},
            {"Reset Application Status", "doku.php?id=reset_applications"},
            {"Application Analysis", "doku.php?id=application_tracking"},
            {"Summary Adjustment", "doku.php?id=monthly_summaries#summary_report_adjustments"},
        };
        QHash<QString, QString> h;
        // Keys are stored in lower case because the lookup below lowers the title too; the two
        // must change together.
        for (const auto& row : table)
            h.insert(QString::fromUtf8(row[0]).toLower(), QString::fromUtf8(row[1]));
        return h;
    }();
    // A title without a page of its own gives the manual's start folder.
    return ManualBase() + pages.value(windowTitle.toLower());
}

bool OpenWebPage(const QString& url)
{
    if (app().ui().openUrl(url))
        return true;
    app().ui().message(QStringLiteral("The web page could not be opened. Please open this address in a web browser:") +
                       QStringLiteral("\r\r") + url);
    return false;
}

void Pause(qint64 ticks)
{
    if (ticks <= 0)
        return;
    // A busy wait that lets the program's other threads run and handles no events.
    QElapsedTimer t;
    t.start();
    // Whole milliseconds, rounded down: 30 ticks wait 500 ms, 1 tick waits 16 ms.
    const qint64 ms = ticks * 1000 / 60;
    while (t.elapsed() < ms)
        QThread::yieldCurrentThread();
}

QString isLen(const QString& text)
{
    // Only an empty text is replaced; a single space is returned unchanged.
    return text.isEmpty() ? QStringLiteral("0") : text;
}

QString Divider()
{
    return QStringLiteral("/");
}

QString pad(qint64 n)
{
    return n < 10 ? QStringLiteral("0") + QString::number(n) : QString::number(n);
}

qint64 Inc(qint64 n)
{
    return n + 1;
}

QDate RangeDateFor(const QDate& today, const QVariant& historyDays, qint64 studentCount)
{
    const qint64 n = static_cast<qint64>(NumericValue(historyDays.toString()));
    // For 2026-03-20, a setting of "7" gives 2026-03-13. A setting of "30" is outside the range,
    // so the count decides: 1200 students give 2026-03-05, exactly 1000 give 2026-02-18.
    if (n > 0 && n < 30)
        return today.addDays(-n);
    return today.addDays(studentCount > 1000 ? -15 : -30);
}

namespace {

// The number of student accounts.
qint64 studentCount()
{
    App& a = app();
    if (!a.RDB || !a.RDB->RBData)
        return 0;
    auto rows = a.RDB->RBData->select(QStringLiteral("Select rowid,ID from students"));
    // A failed query is reported through CheckError and then counts as 0 students, which leads
    // RangeDateFor to its 30 days.
    if (!rows) {
        a.RDB->CheckError(QStringLiteral("countStudentCursor"), 1);
        return 0;
    }
    return rows->rowCount();
}

}  // namespace

QDate RangeDate()
{
    App& a = app();
    const QDate today = a.clock().today();
    // Reads and tests the setting exactly as RangeDateFor does. The two must agree: if only this
    // one took the setting as deciding, the 0 passed as the count would pass for a small school.
    const qint64 n = static_cast<qint64>(NumericValue(a.FlagRirirHistory.toString()));
    // The students are counted only when the setting does not decide.
    const qint64 count = (n > 0 && n < 30) ? 0 : studentCount();
    return RangeDateFor(today, a.FlagRirirHistory, count);
}

QString Range()
{
    const QDate d = RangeDate();
    // Month and day are padded so that the text is a proper yyyy-mm-dd and compares in date order.
    return QLatin1Char('\'') + QString::number(d.year()) + QLatin1Char('-') + pad(d.month()) + QLatin1Char('-') +
           pad(d.day()) + QLatin1Char('\'');
}

bool WriteTabTextFile(const ListTable& list)
{
    App& a = app();
    ProgressHandle& progress = ProgressHandle::shared();
    // Shown before the file dialog opens, so every return below has to close it first.
    progress.show();
    const QString name = QStringLiteral("Meal Stats ") + a.clock().today().toString(QStringLiteral("yyyy-MM-dd")) +
                         QStringLiteral(".txt");
    const QString path = a.ui().saveFile(QStringLiteral("Save the meal statistics as"),
                                         QDir(a.paths().documentsFolder()).filePath(name), FileTypes::txt().filter());
    if (path.isEmpty()) {
        progress.close();
        return true;
    }
    // Written beside the chosen file and put in its place only when whole.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) {
        progress.close();
        return false;
    }
    progress.setMaximum(list.rows.size());
    progress.refresh();
    auto writeLine = [&](const QStringList& cells) {
        const QByteArray bytes = TabText::line(cells).toUtf8();
        // A short write counts as a failure as well as an error does, so a full disk ends the loop
        // instead of leaving a truncated line.
        return f.write(bytes) == bytes.size();
    };
    QStringList head;
    // The heading line and the rows both run to columnCount, so each line has the same number of
    // cells.
    for (int c = 0; c < list.columnCount; ++c)
        head << list.headings.value(c);
    bool ok = writeLine(head);
    for (int r = 0; ok && r < list.rows.size(); ++r) {
        QStringList cells;
        for (int c = 0; c < list.columnCount; ++c)
            cells << list.cell(r, c);
        ok = writeLine(cells);
        // Counts finished rows, so the last one brings the bar exactly to the maximum set above.
        progress.setValue(r + 1);
        progress.refresh();
    }
    // Only commit() replaces the chosen file. After a failed line the partial data is dropped, and
    // a file already there under that name keeps its old content.
    if (ok)
        ok = f.commit();
    else
        f.cancelWriting();
    progress.close();
    if (!ok)
        return false;
    a.ui().message(QStringLiteral("File Saved!"));
    return true;
}

namespace {

namespace fs = std::filesystem;

// Empties the folder depth first, calling itself for subfolders, and returns 0 or an error code.
// With keepGoing it still tries everything else but returns the first code met: if one file cannot
// be removed, its sibling folders are emptied all the same.
qint64 deleteFolder(const fs::path& folder, bool keepGoing)
{
    std::error_code ec;
    // The folder's items, links taken as themselves.
    std::vector<fs::path> files, folders;
    // The items are listed completely before any is removed, because deleting entries during the
    // iteration leaves it unspecified what the iterator still finds.
    fs::directory_iterator it(folder, ec);
    if (ec)
        return ec.value();
    for (const fs::directory_entry& e : it) {
        std::error_code sec;
        const fs::file_status st = e.symlink_status(sec);
        // symlink_status does not follow links, so a link to a folder lands among the files and is
        // removed itself. Following it would delete the content of its target.
        if (!sec && fs::is_directory(st))
            folders.push_back(e.path());
        else
            files.push_back(e.path());
    }
    qint64 remembered = 0;
    for (const fs::path& p : files) {
        std::error_code rec;
        fs::remove(p, rec);
        if (rec) {
            if (!keepGoing)
                return rec.value();
            if (remembered == 0)
                remembered = rec.value();
        }
    }
    files.clear();
    for (const fs::path& p : folders) {
        const qint64 code = deleteFolder(p, keepGoing);
        if (code != 0) {
            if (!keepGoing)
                return code;
            if (remembered == 0)
                remembered = code;
        }
    }
    // Something is still inside, so removing the folder would fail too, and that "not empty" code
    // would hide the real cause.
    if (remembered != 0)
        return remembered;
    std::error_code rec;
    fs::remove(folder, rec);
    return rec ? rec.value() : 0;
}

}  // namespace

qint64 DeleteEntireFolder(const QString& folder, bool keepGoing)
{
    // An empty text names no folder and ends here, before any path is built from it.
    if (folder.isEmpty())
        return 0;
    const fs::path p(folder.toStdString());
    std::error_code ec;
    const fs::file_status st = fs::symlink_status(p, ec);
    if (ec || !fs::exists(st))
        return 0;
    // A link in the place of the folder is removed as a link; its target is left alone.
    if (!fs::is_directory(st)) {
        fs::remove(p, ec);
        return ec ? ec.value() : 0;
    }
    return deleteFolder(p, keepGoing);
}

}  // namespace ZRM
