#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <utility>

namespace platform {
class Graphics;
}

// Printing a saved report again from the last report file a meal or deposit report run left
// behind: the file is read line by line into the report state (dates, kind, work table, track
// counts) and printed in the layout of the first printout.
namespace ZRM {

// The track counts of the last meal report read back: rows 1..10 (meal category), columns 0..6
// (0: accounts without a track, 1..6 the tracks).
extern qint64 accucount[12][8];

// Reprints a saved meal report (lunch, breakfast or snack). A file that cannot be opened gives two
// beeps and changes nothing; a cancelled printer dialog prints nothing but leaves the saved
// report's values in place. Throws std::runtime_error when the file's entry count cannot be right
// (more entries than any report holds and than the file carries).
void PrintLastMeal(const QString& path);
// The same for a saved deposit report.
void PrintLastDeposit(const QString& path);

}  // namespace ZRM

namespace Reprint {

// The lines of a saved report file, numbered from 1; a line asked for after the last one (or
// before the first) reads as the empty text.
class SavedLines {
public:
    explicit SavedLines(QStringList lines) : m_lines(std::move(lines)) {}
    QString line(qint64 n) const
    {
        return n >= 1 && n <= m_lines.size() ? m_lines.at(static_cast<int>(n - 1)) : QString();
    }
    qint64 size() const { return m_lines.size(); }

private:
    QStringList m_lines;
};

// The whole number a count text begins with, cut toward zero; 0 when it begins with no number.
qint64 wholeValue(const QString& text);
// The entry count of a saved report: the whole value of the count text, 0 below 1. A count larger
// than the work table's 4,000 report rows that the file does not carry either (its entries would
// start at line firstEntryLine) is taken as a damaged file: std::runtime_error.
qint64 savedEntryCount(const SavedLines& file, qint64 countLine, qint64 firstEntryLine);
// Reads a saved report's common part into App: the dates (lines 1 to 3), the kind (line 4) and
// its entries, four lines each from firstEntryLine, into work table rows 1..N columns 1..4 (the
// rest of the table cleared). The file and N; nothing when it cannot be opened, the state then
// left alone. A damaged count throws as savedEntryCount does.
std::optional<std::pair<SavedLines, qint64>> loadSavedEntries(const QString& path, qint64 countLine,
                                                              qint64 firstEntryLine);

// Reads a last meal report file into App (dates, kind, title, work table rows 1..N columns 1..4,
// the rest of the work table cleared) and ZRM::accucount. Nothing when the file cannot be opened;
// the state is then left alone.
std::optional<SavedLines> loadLastMeal(const QString& path);
// Draws the summary page of a loaded meal report, starts the next page and prints the entries.
void drawLastMeal(platform::Graphics* g, const SavedLines& file);

// Reads a last deposit report file into App (dates, kind, title "DEPOSIT REPORT", work table) and
// renews today's date. Nothing when the file cannot be opened.
std::optional<SavedLines> loadLastDeposit(const QString& path);
// Draws the deposit summary page, starts the next page and prints the entries.
void drawLastDeposit(platform::Graphics* g, const SavedLines& file);

// One reprint: loads the file (two beeps and nothing more when it cannot be opened), opens the
// printer dialog from the page setup the user chose and draws the report.
void printSaved(const QString& path, std::optional<SavedLines> (*load)(const QString&),
                void (*draw)(platform::Graphics*, const SavedLines&));

}  // namespace Reprint
