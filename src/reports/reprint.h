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
// beeps and changes nothing; a file that is not a saved report (see Reprint::notASavedReport) is
// named in a message, prints nothing and changes nothing; a cancelled printer dialog prints
// nothing but leaves the saved report's values in place.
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
// Why the lines are not a saved report, or the empty text when they may be one: no text at all
// (an empty file, or blank lines only), a character that
// no report writes (a control character, as bytes that are no text give), a line longer than any
// report writes, or an entry count (on countLine; a missing line counts none) that is not a whole
// number or whose entries, four lines each from firstEntryLine, the file does not carry.
QString notASavedReport(const SavedLines& file, qint64 countLine, qint64 firstEntryLine);
// The entry count of a saved report that passed notASavedReport.
qint64 savedEntryCount(const SavedLines& file, qint64 countLine);
// Reads a saved report's common part into App: the dates (lines 1 to 3), the kind (line 4) and
// its entries, four lines each from firstEntryLine, into work table rows 1..N columns 1..4 (the
// rest of the table cleared). The file and N; nothing when it cannot be opened or is not a saved
// report (then *notReport, when given, says why), the state then left alone.
std::optional<std::pair<SavedLines, qint64>> loadSavedEntries(const QString& path, qint64 countLine,
                                                              qint64 firstEntryLine, QString* notReport = nullptr);

// Reads a last meal report file into App (dates, kind, title, work table rows 1..N columns 1..4,
// the rest of the work table cleared) and ZRM::accucount. Nothing when the file cannot be opened
// or is not a saved report (*notReport then says why); the state is then left alone.
std::optional<SavedLines> loadLastMeal(const QString& path, QString* notReport = nullptr);
// Draws the summary page of a loaded meal report, starts the next page and prints the entries.
void drawLastMeal(platform::Graphics* g, const SavedLines& file);

// Reads a last deposit report file into App (dates, kind, title "DEPOSIT REPORT", work table) and
// renews today's date. Nothing when the file cannot be opened or is not a saved report.
std::optional<SavedLines> loadLastDeposit(const QString& path, QString* notReport = nullptr);
// Draws the deposit summary page, starts the next page and prints the entries.
void drawLastDeposit(platform::Graphics* g, const SavedLines& file);

// One reprint: loads the file (two beeps and nothing more when it cannot be opened; a message and
// nothing more when it is not a saved report), opens the printer dialog from the page setup the
// user chose and draws the report.
void printSaved(const QString& path, std::optional<SavedLines> (*load)(const QString&, QString*),
                void (*draw)(platform::Graphics*, const SavedLines&));

}  // namespace Reprint
