#include "backups/file_backup.h"

#include "app/app.h"
#include "platform/db/sqlite_file_copy.h"
#include "platform/text_lines.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSaveFile>
#include <QSet>
#include <filesystem>

namespace FileBackup {

Pair parseLine(const QString& line)
{
    Pair p;
    const qsizetype first = line.indexOf(Separator);
    if (first < 0) {
        p.source = line;
        return p;
    }
    p.source = line.left(first);
    const QString rest = line.mid(first + Separator.size());
    const qsizetype second = rest.indexOf(Separator);
    p.destination = second < 0 ? rest : rest.left(second);
    return p;
}

std::optional<QVector<Pair>> readList(const QString& path)
{
    if (!QFileInfo::exists(path))
        return std::nullopt;
    const std::optional<QStringList> lines = TextLines::read(path);
    if (!lines)
        return std::nullopt;
    QVector<Pair> pairs;
    for (const QString& line : *lines) {
        if (line.isEmpty())
            continue;
        pairs << parseLine(line);
    }
    return pairs;
}

bool writeList(const QString& path, const QVector<Pair>& pairs)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    for (const Pair& p : pairs)
        file.write((p.source + Separator + p.destination).toUtf8() + '\n');
    return file.commit();
}

QString logLine(const QString& stamp, const QString& before, const QString& name, const QString& after)
{
    return stamp + QStringLiteral(".....") + before + name + after;
}

QString stampNow()
{
    const QDateTime now = app().clock().now();
    const QLocale locale;
    return locale.toString(now.date(), QLocale::ShortFormat) + QStringLiteral("--") +
           locale.toString(now.time(), QLocale::LongFormat);
}

namespace {

const QString WorkingPrefix = QStringLiteral(".backup-copy-");
// Where the old copy is moved, whole, while the new one takes its place.
const QString AsidePrefix = QStringLiteral(".backup-old-");

// Renames a file or folder in one step (never onto an existing item); *why tells the reason of a
// failure.
bool renameItem(const QString& from, const QString& to, QString* why)
{
    if (QFileInfo::exists(to) || QFileInfo(to).isSymLink()) {
        if (why)
            *why = QStringLiteral("an item of that name is in the way");
        return false;
    }
    std::error_code error;
    std::filesystem::rename(std::filesystem::path(from.toStdU16String()), std::filesystem::path(to.toStdU16String()),
                            error);
    if (!error)
        return true;
    if (why)
        *why = QString::fromStdString(error.message());
    return false;
}

// Removes an item without following links: a link goes, never what it points to.
bool removeItem(const QString& path, QString* why)
{
    const QFileInfo info(path);
    if (info.isSymLink() || !info.isDir()) {
        QFile f(path);
        if (f.remove())
            return true;
        if (why)
            *why = f.errorString();
        return false;
    }
    QDir dir(path);
    if (dir.removeRecursively())
        return true;
    if (why)
        *why = QStringLiteral("the folder could not be removed");
    return false;
}

// True when inner is outer or lies inside it (canonical paths, links resolved).
bool sameOrInside(const QString& inner, const QString& outer)
{
    if (inner.isEmpty() || outer.isEmpty())
        return false;
    if (inner == outer)
        return true;
    const QString prefix = outer.endsWith(QLatin1Char('/')) ? outer : outer + QLatin1Char('/');
    return inner.startsWith(prefix);
}

class Copier {
public:
    explicit Copier(const RunLog& log) : m_log(log) {}

    // Copies the source (following links) to exactly the path target. Lines go to the top of the
    // log under the item's own name. False when anything failed.
    bool copyItem(const QFileInfo& source, const QString& target, const QString& name, int depth)
    {
        const QString stamp = stampNow();
        if (source.isDir()) {
            const QString canonical = source.canonicalFilePath();
            // A link inside the folder that leads back into a folder being copied would never end.
            if (m_open.contains(canonical)) {
                m_log.top(logLine(stamp, QStringLiteral("Folder "), name,
                                  QStringLiteral(" skipped: it leads back into a folder being copied")));
                return true;
            }
            if (!QDir().mkpath(target)) {
                m_log.top(logLine(stamp, QStringLiteral("New File "), name, QStringLiteral(" could not be copied")));
                return false;
            }
            m_open.insert(canonical);
            bool ok = true;
            const QFileInfoList items = QDir(source.filePath())
                                            .entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden |
                                                           QDir::System);
            for (const QFileInfo& item : items) {
                const QString itemTarget = QDir(target).filePath(item.fileName());
                bool copied;
                if (item.isDir()) {
                    copied = copyItem(item, itemTarget, item.fileName(), depth + 1);
                } else {
                    copied = copyFile(item, itemTarget);
                }
                if (copied) {
                    if (!item.isDir())
                        m_log.top(logLine(stamp, QStringLiteral("New File "), item.fileName(), QStringLiteral(" Copied")));
                } else {
                    ok = false;
                }
            }
            m_open.remove(canonical);
            // A subfolder's own line follows its content's lines; the folder of the pair has none.
            if (depth > 0 && ok)
                m_log.top(logLine(stamp, QStringLiteral("New File "), name, QStringLiteral(" Copied")));
            return ok;
        }
        if (!copyFile(source, target))
            return false;
        if (depth == 0)
            m_log.top(logLine(stamp, QStringLiteral("New File "), name, QStringLiteral(" Copied")));
        return true;
    }

    bool copyFile(const QFileInfo& source, const QString& target)
    {
        // A data file may be written by this or another station while it is copied: it is copied
        // through SQLite's own online copy, which gives one consistent state of it, never a
        // torn mixture of before and after.
        if (db::isSqliteFile(source.filePath())) {
            QString why;
            if (!db::copySqliteFile(source.filePath(), target, &why)) {
                m_log.top(logLine(stampNow(), QStringLiteral("New File "), source.fileName(),
                                  QStringLiteral(" could not be copied: ") + why));
                return false;
            }
            return true;
        }
        QFile in(source.filePath());
        if (!QFile::copy(source.filePath(), target)) {
            m_log.top(logLine(stampNow(), QStringLiteral("New File "), source.fileName(),
                              QStringLiteral(" could not be copied: ") +
                                  (in.exists() ? QStringLiteral("the copy failed") : QStringLiteral("it is missing"))));
            return false;
        }
        // The copy must hold what the source holds.
        if (QFileInfo(target).size() != QFileInfo(source.canonicalFilePath()).size()) {
            m_log.top(logLine(stampNow(), QStringLiteral("New File "), source.fileName(),
                              QStringLiteral(" could not be copied: the copy is incomplete")));
            return false;
        }
        return true;
    }

private:
    const RunLog& m_log;
    QSet<QString> m_open;
};

}  // namespace

int run(const QVector<Pair>& pairs, const RunLog& log)
{
    App& a = app();
    const QString runStamp = stampNow();
    int done = 0;
    const QString end = QStringLiteral("\r\rNothing else will be backed up at this time.");
    for (int i = 0; i < pairs.size(); ++i) {
        const QString n = QString::number(i + 1);
        const Pair& pair = pairs.at(i);
        const QFileInfo source(pair.source);
        if (pair.source.isEmpty() || !source.isAbsolute() || !source.exists()) {
            a.ui().message(QStringLiteral("I'm trying to back up item number ") + n +
                           QStringLiteral(" and I can't find the file.  Please make sure your backup is set up "
                                          "properly and try again.") +
                           end);
            return done;
        }
        const QFileInfo destination(pair.destination);
        if (pair.destination.isEmpty() || !destination.isAbsolute() || !destination.isDir()) {
            a.ui().message(QStringLiteral("I'm trying to back up item number ") + n +
                           QStringLiteral(" and the folder where you want me to save your backup doesn't exits.  "
                                          "Please make sure your backup is set up properly and try again.") +
                           end);
            return done;
        }
        const QString name = source.fileName();
        const QString oldCopy = QDir(destination.absoluteFilePath()).filePath(name);
        const QString sourceCanonical = source.canonicalFilePath();
        const QString destinationCanonical = destination.canonicalFilePath();
        // The old copy would be the source itself, or the copy would land inside what it copies.
        if (sameOrInside(destinationCanonical, sourceCanonical) ||
            QFileInfo(oldCopy).canonicalFilePath() == sourceCanonical ||
            QFileInfo(oldCopy).absoluteFilePath() == source.absoluteFilePath()) {
            a.ui().message(QStringLiteral("I'm trying to back up item number ") + n +
                           QStringLiteral(" but its destination folder is the folder that holds it, or lies inside "
                                          "it, so its copy would replace or contain itself.  Please choose another "
                                          "destination and try again.") +
                           end);
            return done;
        }
        if (log.redraw)
            log.redraw();

        // The new copy is made beside the old one under a working name; the old one goes only
        // when the new one is complete.
        const QString working = QDir(destination.absoluteFilePath()).filePath(WorkingPrefix + name);
        if (QFileInfo::exists(working) || QFileInfo(working).isSymLink())
            removeItem(working, nullptr);
        Copier copier(log);
        const bool copied = copier.copyItem(source, working, name, 0);
        if (log.redraw)
            log.redraw();
        if (!copied) {
            removeItem(working, nullptr);
            log.top(logLine(stampNow(), QStringLiteral("Backup of "), name,
                            QStringLiteral(" failed; the old copy was kept")));
            continue;
        }

        // The old copy is first moved aside whole, in one step, and the new one put in its place;
        // only then is the old one deleted. When the old copy cannot be moved aside it stays as it
        // is and the new one stays under its working name: one generation is always whole.
        const QFileInfo old(oldCopy);
        const QString aside = QDir(destination.absoluteFilePath()).filePath(AsidePrefix + name);
        const bool hadOld = old.isSymLink() || old.exists();
        if (hadOld) {
            QString why;
            if ((QFileInfo::exists(aside) || QFileInfo(aside).isSymLink()) && !removeItem(aside, &why)) {
                log.top(logLine(stampNow(), QStringLiteral("Backup of "), name,
                                QStringLiteral(" (item ") + n + QStringLiteral(") failed: ") + AsidePrefix + name +
                                    QStringLiteral(" left by an earlier run could not be deleted (") + why +
                                    QStringLiteral("); the old copy was kept and the new copy stays as ") +
                                    WorkingPrefix + name));
                continue;
            }
            if (!renameItem(oldCopy, aside, &why)) {
                log.top(logLine(stampNow(), QStringLiteral("Backup of "), name,
                                QStringLiteral(" (item ") + n + QStringLiteral(") failed: the old copy could not be moved aside (") +
                                    why + QStringLiteral("); the old copy was kept and the new copy stays as ") +
                                    WorkingPrefix + name));
                continue;
            }
        }
        QString why;
        if (!renameItem(working, oldCopy, &why)) {
            if (hadOld)
                renameItem(aside, oldCopy, nullptr);
            log.top(logLine(stampNow(), QStringLiteral("Backup of "), name,
                            QStringLiteral(" (item ") + n + QStringLiteral(") failed: the new copy could not be put in place (") +
                                why + QStringLiteral("); the old copy was kept and the new copy stays as ") +
                                WorkingPrefix + name));
            continue;
        }
        if (hadOld) {
            const QFileInfo moved(aside);
            if (moved.isDir() && !moved.isSymLink()) {
                // The old folder's items, then the folder, each logged at the end (taken as they
                // are: a link goes, never what it points to).
                const QString stamp = stampNow();
                const QFileInfoList items = QDir(aside).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot |
                                                                       QDir::Hidden | QDir::System);
                bool removed = true;
                for (const QFileInfo& item : items) {
                    QString itemWhy;
                    if (removeItem(item.absoluteFilePath(), &itemWhy)) {
                        log.append(logLine(stamp, QStringLiteral("Old File "), item.fileName(), QStringLiteral(" Deleted")));
                    } else {
                        removed = false;
                        log.append(logLine(stamp, QStringLiteral("Old File "), item.fileName(),
                                           QStringLiteral(" could not be deleted: ") + itemWhy));
                    }
                }
                if (removed && QDir().rmdir(aside))
                    log.append(logLine(stamp, QStringLiteral("Old Folder "), name, QStringLiteral(" Deleted")));
                else
                    log.append(logLine(stamp, QStringLiteral("Old Folder "), name,
                                       QStringLiteral(" could not be deleted; what is left of it stays as ") +
                                           AsidePrefix + name));
            } else {
                QString oldWhy;
                if (removeItem(aside, &oldWhy))
                    log.top(logLine(runStamp, QStringLiteral("Old File "), name, QStringLiteral(" Deleted")));
                else
                    log.top(logLine(runStamp, QStringLiteral("Old File "), name,
                                    QStringLiteral(" could not be deleted (") + oldWhy + QStringLiteral("); it stays as ") +
                                        AsidePrefix + name));
            }
        }
        ++done;
        if (log.redraw)
            log.redraw();
    }
    return done;
}

}  // namespace FileBackup
