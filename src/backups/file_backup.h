#pragma once

#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>
#include <optional>

// The file backup: a list of pairs (a file or folder, and the folder that receives its copy),
// kept in "BackUpList.txt" beside the program, and the run that copies each source into its
// destination in list order.
namespace FileBackup {

struct Pair {
    QString source;
    QString destination;
};

// The separator between the two paths of a line of the list file.
inline const QString Separator = QStringLiteral("***###***");
inline const QString ListFileName = QStringLiteral("BackUpList.txt");

// One line of the list file: the source before the first separator (the whole line without one),
// the destination up to a second separator.
Pair parseLine(const QString& line);
// The pairs of a list file; nothing when there is no such file. Lines with no text at all are no
// pairs.
std::optional<QVector<Pair>> readList(const QString& path);
// Writes the pairs as the whole list file, an empty list too (an empty file). True when written.
bool writeList(const QString& path, const QVector<Pair>& pairs);

// Where a run writes its log and its messages.
struct RunLog {
    // A line put at the top of the log (newest first), and one appended at its end.
    std::function<void(const QString&)> top;
    std::function<void(const QString&)> append;
    // Lets the window show the progress so far.
    std::function<void()> redraw;
};

// A log line: date "--" time "....." words, the clock read once per step that writes lines.
QString logLine(const QString& stamp, const QString& before, const QString& name, const QString& after);
// The stamp of the program clock now: short date, "--", long time.
QString stampNow();

// Backs up every pair in list order. A missing source, a destination that is no folder, or a
// destination that is the source or lies inside it stops the run there with a message (the
// pairs above keep their fresh copies). Each copy is made under a working name beside the old
// copy; once it is complete the old copy is moved aside whole, the new one takes its place, and
// only then is the old one deleted. A copy that fails, or an old copy that cannot be moved aside,
// keeps the old one (the new one then stays under its working name) and the log says which pair
// and why. An SQLite data file is copied through SQLite's online copy, as one consistent state.
// Returns the number of pairs copied whole.
int run(const QVector<Pair>& pairs, const RunLog& log);

}  // namespace FileBackup
