#pragma once

#include <QString>
#include <QStringList>
#include <QVector>
#include <array>
#include <optional>

// What a line of a tab-delimited import file gives an account: the fields an import can fill, the
// column map built from a window's pairing list, and the status and track rules. Both import
// windows use these, so a file means the same in either.
namespace ImportRules {

enum Field {
    ID, First, Last, Status, Teacher, Track, Address, City, State, Zip, Phone, Balance, Last_Deposit,
    Last_Deposit_Date, Last_Transaction_Date, Deposit_Total, Lunches, Milks, Breakfasts, Snacks, Ala_Carte,
    Email, PIN, Grade, EnrollmentDate,
    FieldCount
};

// Which window's names a pairing list carries: the wizard names the state "State" and knows grade
// and enrollment date; the older window names it "St" and knows neither.
enum class Names { Wizard, Window };

// The name of a field in a pairing list of that window; empty for a field it does not know.
QString fieldName(int field, Names names);
// The field a pairing-list name stands for (letter case ignored); -1 for any other text.
int fieldOf(const QString& name, Names names);
// The names each window offers in its field list, in the order they are added.
QStringList offeredNames(Names names);
// The money fields (amounts) and the counter fields (whole counts).
bool isAmount(int field);
bool isCount(int field);
// The money, counter and posting-date fields: what postings keep up to date.
bool isPostingField(int field);

// For each field the TAB field (counted from 1) of a line that feeds it, 0 for none. Built from
// column 1 of the pairing rows, first to last: a name given twice takes the later row.
using ColumnMap = std::array<int, FieldCount>;
ColumnMap columnMap(const QStringList& pairedNames, Names names);

// The status codes an import gives, and the seven code fields that translate a file's own words.
struct StatusRule {
    bool compare = false;                 // "Compare Status" ticked
    std::array<QString, 7> words;         // the file's word for F, R, R2, P1, P2, P3, A
};
const std::array<QString, 7>& statusCodes();
// The code of a status cell, or nothing when the cell names none. With "Compare Status" the cell
// is compared with the seven words (an empty word matches nothing); otherwise it must be a code
// itself. Letter case is ignored and blanks around the cell do not count.
std::optional<QString> translateStatus(const QString& cell, const StatusRule& rule);

// The track number of a track cell: a track name (entries 1 to 6 of the names, empty names match
// nothing, the first match wins) or a whole number 1 to 6; "0" (no track) for anything else,
// a blank cell included.
QString translateTrack(const QString& cell, const QVector<QString>& trackNames);

}  // namespace ImportRules
