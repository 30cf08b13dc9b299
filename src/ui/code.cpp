/*
 * Holds the widget-free half of the shared window operations: it works on sizes, texts and
 * ListTable values, and reaches the user through the app's ui object. A list export first checks
 * for rows, then asks for a path, builds the whole text in memory and writes it in one go. A
 * backup likewise obtains a file first and only then fills it.
 */
#include "ui/code.h"

#include "app/app.h"
#include "platform/tab_text.h"
#include "store/vrn.h"
#include "ui/file_types.h"
#include "ui/general_utils.h"
#include "ui/progress.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace Code {

QPoint CenterStagePosition(const QSize& available, const QRect& window)
{
    // Starting from the window's own corner lets a direction that fails its test keep its place.
    QPoint p = window.topLeft();
    // Computed with fractions, then cut to a whole number.
    if (window.width() < available.width())
        p.setX(static_cast<int>(available.width() / 2.0 - window.width() / 2.0));
    // With 900 available and a height of 223 this gives 450 - 111.5 + 20 = 358.5, cut to 358.
    if (window.height() + 22 < available.height())
        p.setY(static_cast<int>(available.height() / 2.0 - window.height() / 2.0 + 20));
    return p;
}

QString ListExportText(const ListTable& list)
{
    QString out;
    auto line = [&](const QStringList& cells) { out += TabText::line(cells); };
    const int n = list.columnCount;
    if (list.hasHeading) {
        QStringList h;
        // A missing heading becomes an empty cell, so the heading line has as many columns as the
        // rows.
        for (int c = 0; c < n; ++c)
            h << list.headings.value(c);
        line(h);
    }
    for (int r = 0; r < list.rows.size(); ++r) {
        QStringList cells;
        for (int c = 0; c < n; ++c)
            cells << list.cell(r, c);
        line(cells);
    }
    return out;
}

void ListExport(const ListTable& list)
{
    App& a = app();
    if (list.rows.isEmpty()) {
        a.ui().beep();
        return;
    }
    const QString name = list.name + QLatin1Char('_') + a.clock().today().toString(QStringLiteral("yyyy-MM-dd")) +
                         QStringLiteral(".txt");
    const QString path = a.ui().saveFile(QStringLiteral("Export the list as"),
                                         QDir(a.paths().documentsFolder()).filePath(name), FileTypes::txt().filter());
    // No path means that no file was chosen, so it ends without a message.
    if (path.isEmpty())
        return;
    // Written beside the chosen file and put in its place only when whole.
    QSaveFile f(path);
    const QByteArray bytes = ListExportText(list).toUtf8();
    // The order matters: commit is reached only after a successful open and a complete write. If
    // any step fails, the temporary file is dropped and a file already at the path keeps its
    // content.
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit()) {
        a.ui().message(QStringLiteral("File was not expoted. Something went wrong."));
        return;
    }
    a.ui().message(QStringLiteral("Your file was exported."));
}

QString CleanStr(const QString& text)
{
    QString t = text;
    t.remove(QLatin1Char('"'));
    t.remove(QLatin1Char('\''));
    return t;
}

QString Dollars(const QString& text)
{
    return App::SDollars(text);
}

QString padDate(const QString& text)
{
    // The first three fields between "-", a missing field being empty.
    const QStringList parts = text.split(QLatin1Char('-'));
    const QString year = parts.value(0);
    QString month = parts.value(1);
    QString day = parts.value(2);
    // One zero is added at most: "2024-3-5" becomes "2024-03-05", but a missing part becomes "0",
    // so "2024" gives "2024-0-0".
    if (month.size() < 2)
        month.prepend(QLatin1Char('0'));
    if (day.size() < 2)
        day.prepend(QLatin1Char('0'));
    return year + QLatin1Char('-') + month + QLatin1Char('-') + day;
}

void CreateBackup()
{
    App& a = app();
    // A missing database yields the same empty name as a file that was not created, so both end in
    // the message below.
    const QString file = a.RDB ? a.RDB->CreateDataFile(QStringLiteral("BACKUP")) : QString();
    if (file.isEmpty()) {
        a.ui().message(QStringLiteral("The BACKUP File was not created. Try again."));
        ProgressHandle::shared().close();
        return;
    }
    if (a.RDB->CreateBACKUPFile(file)) {
        a.ui().message(QStringLiteral("BACUP File Created!"));
        ProgressHandle::shared().close();
    }
}

}  // namespace Code
