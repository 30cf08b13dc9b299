/*
 * Holds the decisions of a bulk run that need no window: texts, port, batch size and the
 * attachment's content come back as values worked out from the arguments, and readAttachment alone
 * touches the disk.
 */
#include "email/bulk_mail.h"

#include "app/app.h"

#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <cmath>

namespace BulkMail {

namespace {

const QString CR = QStringLiteral("\r");

QString cell(const QStringList& row, int column)
{
    return column < row.size() ? row.at(column) : QString();
}

}  // namespace

QString subject(const QString& schoolName, const QString& typed)
{
    return schoolName + QLatin1Char('-') + typed;
}

QString accountBody(const QStringList& row, bool delinquent, bool includePin, const QString& msg1, const QString& msg2)
{
    const QString name = QStringLiteral("Account Name: ") + cell(row, 1) + QLatin1Char(' ') + cell(row, 0) + CR + CR;
    if (delinquent)
        return QStringLiteral("Account ID: ") + cell(row, 4) + CR + CR + name + QStringLiteral("Current Balance: ") +
               cell(row, 2) + CR + CR + msg1;
    if (includePin)
        return QStringLiteral("Account ID: ") + cell(row, 4) + CR + QStringLiteral("PIN: ") + cell(row, 5) + CR + CR +
               name + msg2;
    return name + msg2;
}

QString noticeBody(bool delinquent, const QString& message)
{
    return (delinquent ? QStringLiteral("The following message is being sent to delinquent accounts:")
                       : QStringLiteral("The following message is being sent without balances to all accounts on list:")) +
           CR + CR + message;
}

int port(bool useSSL, const QString& portSetting)
{
    // The fraction goes first, so 25.9 counts as 25 and not as above it. With the switch on, 25
    // falls through to 465; 587 is used as it is, and 70000 gives 65536.
    const double value = std::trunc(NumericValue(portSetting));
    if (value > 25)
        return value > 65535 ? 65536 : static_cast<int>(value);  // past the last port: refused when sending
    if (value == 25 && !useSSL)
        return 25;
    return 465;
}

int batchSize(const QString& selection, int rowCount)
{
    int wanted = 0;
    if (selection.compare(QLatin1String("All"), Qt::CaseInsensitive) == 0)
        wanted = rowCount;
    else if (selection == QLatin1String("10"))
        wanted = 10;
    else if (selection == QLatin1String("20"))
        wanted = 20;
    // Ten wanted from seven rows gives 7. The inner qMax keeps the upper bound from dropping below
    // the lower one, which qBound requires.
    return qBound(0, wanted, qMax(rowCount, 0));
}

std::optional<platform::MailAttachment> readAttachment(const QString& path, QString* problem)
{
    QFile f(path);
    // The isFile test turns down folders and missing paths before opening. The reason is written
    // only when the caller passed a place for it.
    if (!QFileInfo(path).isFile() || !f.open(QIODevice::ReadOnly)) {
        if (problem)
            *problem = QStringLiteral("The attachment \"") + path + QStringLiteral("\" cannot be read.");
        return std::nullopt;
    }
    platform::MailAttachment a;
    a.fileName = QFileInfo(path).fileName();
    a.data = f.readAll();
    // Needs the data read above: the type is judged from the content as well as from the name.
    a.mimeType = QMimeDatabase().mimeTypeForFileNameAndData(path, a.data).name();
    return a;
}

}  // namespace BulkMail
