#include "ui/zrm.h"

#include "app/app.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>

namespace ZRM {

void ReadWindows()
{
    QFile f(app().paths().programFile(QStringLiteral("Wnds.zrm")));
    if (!f.open(QIODevice::ReadOnly))
        return;
    const QStringList lines = QString::fromUtf8(f.readAll()).split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    App& a = app();
    QString* places[] = {&a.WndDataL,          &a.WndDataT,          &a.WndMakeChangeL, &a.WndMakeChangeT,
                         &a.WndPrefsWndL,      &a.WndPrefsWndT,      &a.WndDepositL,    &a.WndDepositT,
                         &a.WndDepositReportL, &a.WndDepositReportT, &a.WndLunchL,      &a.WndLunchT,
                         &a.WndMealReportL,    &a.WndMealReportT,    &a.WndListsL,      &a.WndListsT,
                         &a.WndHistoryL,       &a.WndHistoryT,       &a.WndExportRecordsL, &a.WndExportRecordsT};
    for (int i = 0; i < 20; ++i)
        *places[i] = i < lines.size() ? lines[i] : QString();
}

QString isLen(const QString& text)
{
    return text.isEmpty() ? QStringLiteral("0") : text;
}

QString ManualUrl(const QString& windowTitle)
{
    static const QString base = QStringLiteral("https://www.norvex.example/manual/");
    static const QHash<QString, QString> pages = {
        {QStringLiteral("Connect Script"), QStringLiteral("connect-script.html")},
        {QStringLiteral("Data Updater"), QStringLiteral("data-updater.html")},
    };
    const QString page = pages.value(windowTitle);
    if (!page.isEmpty())
        return base + page;
    // Windows without a page of their own: a page named after the title.
    QString slug = windowTitle.toLower();
    slug.replace(QRegularExpression(QStringLiteral("[^a-z0-9]+")), QStringLiteral("-"));
    slug.remove(QRegularExpression(QStringLiteral("^-+|-+$")));
    return base + (slug.isEmpty() ? QStringLiteral("index") : slug) + QStringLiteral(".html");
}

}  // namespace ZRM
