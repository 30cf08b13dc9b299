// The till's two text copies of its entries: the running backup file (StuffBackup), made when the
// window opens and appended to with every entry, and the closing backup file (LWBackup), a copy
// of the entry list written when the window closes.
#include "till/till_engine.h"

#include "app/app.h"
#include "platform/tab_text.h"
#include "store/vrn.h"
#include "ui/zrm.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

const QString kCreateFailed = QStringLiteral(
    "We were unable to create the meal backup file. The program will now quit. Try restarting the program and "
    "doing the meal report one more time. If this problem continues, call Norvex.");
const QString kAppendFailed = QStringLiteral(
    "We were unable to append to the stuff backup. The program will now quit. Restart and try again. If this "
    "problem continues, call Norvex.");

QString line(const QStringList& fields)
{
    return TabText::line(fields);
}

bool writeAll(QFile& file, const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    return file.write(bytes) == bytes.size() && file.flush();
}

void fatal(const QString& message, const QFile* failed)
{
    App& a = app();
    if (failed)
        a.modalUi().message(QStringLiteral("There was an error: ") + QString::number(static_cast<int>(failed->error())));
    // The program ends next: the message is read in a box, even at the till.
    a.modalUi().message(message);
    a.quit();
}

// The folder of a backup file, or the empty text when it is not there.
QString folder(const QString& subfolder)
{
    const QString path = app().ExternalsLocation + subfolder + ZRM::Divider();
    if (app().ExternalsLocation.isEmpty() || !QFileInfo(path).isDir())
        return {};
    return path;
}

}  // namespace

QString TillEngine::backupFileName(const QString& kind, const QString& which, const QDateTime& at)
{
    const QString word = which.section(QLatin1Char(' '), 0, 0);
    QString tail = word + QLatin1Char('-') + at.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QStringLiteral(".txt");
    tail.replace(QLatin1Char(':'), QLatin1Char('_'));
    // The name stays inside its folder whatever the selector holds.
    tail.replace(QLatin1Char('/'), QLatin1Char('_'));
    tail.replace(QLatin1Char('\\'), QLatin1Char('_'));
    return kind + tail;
}

QString TillEngine::backupHeader()
{
    return QStringList{QStringLiteral("mealamt"), QStringLiteral("mealid"), QStringLiteral("mealname"),
                       QStringLiteral("mealtrans"), QStringLiteral("mealtype"), QStringLiteral("MealDate"),
                       QStringLiteral("TransNumber"), QStringLiteral("AlaCarte"), QStringLiteral("Guid")}
               .join(QLatin1Char('\t')) +
           QLatin1Char('\n');
}

void TillEngine::CreateStuffBackup()
{
    App& a = app();
    f.clear();
    const QString dir = folder(QStringLiteral("StuffBackup"));
    if (dir.isEmpty()) {
        fatal(kCreateFailed, nullptr);
        return;
    }
    const QString path = dir + backupFileName(Trans, Which, a.TodaysDate);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || !writeAll(file, backupHeader())) {
        fatal(kCreateFailed, &file);
        return;
    }
    file.close();
    f = path;
}

bool TillEngine::SaveStuffBackupItem(const QString& kind, const QString& amount, const QString& accountID,
                                     const QString& name, qint64 code, const QString& dateTime, qint64 transNumber,
                                     const QString& alaCarte, const QString& identity)
{
    if (f.isEmpty()) {
        m_backupFailed = true;
        m_backupNoFile = true;
        return false;
    }
    QFile file(f);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append) ||
        !writeAll(file, line({amount, accountID, name, QString::number(code), VRN::StationKind(kind), dateTime,
                              QString::number(transNumber), alaCarte, identity}))) {
        m_backupFailed = true;
        m_backupError = static_cast<qint64>(file.error());
        return false;
    }
    file.close();
    return true;
}

void TillEngine::reportBackupFailure()
{
    // Reported once the visit's entries are all in the data file, which is the record.
    App& a = app();
    if (!m_backupNoFile)
        a.modalUi().message(QStringLiteral("There was an error: ") + QString::number(m_backupError));
    a.modalUi().message(kAppendFailed);
    m_backupFailed = false;
    m_backupNoFile = false;
    a.quit();
}

void TillEngine::BackupMeal()
{
    App& a = app();
    a.RestoreDate();
    const QString dir = folder(QStringLiteral("LWBackup"));
    if (dir.isEmpty()) {
        fatal(kCreateFailed, nullptr);
        return;
    }
    QFile file(dir + backupFileName(Trans, Which, a.TodaysDate));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || !writeAll(file, backupHeader())) {
        fatal(kCreateFailed, &file);
        return;
    }
    const QString kind = VRN::StationKind(Trans);
    for (int row = 0; row < m_list->rowCount(); ++row) {
        auto c = [&](int column) { return m_list->cell(row, column); };
        if (!writeAll(file, line({c(2), c(0), c(1), c(4), kind, c(3), c(5), c(6), c(VRN::TillIdentityColumn)}))) {
            fatal(kCreateFailed, &file);
            return;
        }
    }
    file.close();
}
