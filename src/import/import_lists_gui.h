#pragma once

#include "import/import_run.h"

#include <QPoint>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <optional>

class SortableListbox;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QWidget;

// The pairing lists both import windows share: DataList (column 0 a text of the file's first
// line, column 1 the field paired with that column) and FieldsList (the names not yet paired and
// one empty row that stands for no field).
namespace ImportLists {

// The windows' buttons (24 high) and their single-selection lists without a heading.
QPushButton* button(QWidget* parent, const char* name, const QString& caption, int left, int top, int width);
SortableListbox* list(QWidget* parent, const char* name, int columns);

// The status word fields (Free, Reduced, R2, P1, P2, P3, Adult), each with its caption, in that
// tab order. Field k has its caption at corner(k), labelWidth wide, and starts fieldOffset to the
// right of it, fieldWidth wide; rows are 20 high. Fills the window's label and field pointers.
struct StatusField {
    QLabel** label;
    QLineEdit** field;
};
void statusFields(QWidget* parent, const std::array<StatusField, 7>& fields, const std::function<QPoint(int k)>& corner,
                  int labelWidth, int fieldOffset, int fieldWidth);

// Refills FieldsList with the names and the empty row, sorted (the empty row first); empties
// DataList.
void resetFields(SortableListbox* fieldsList, SortableListbox* dataList, const QStringList& names);
// Pairs the selected FieldsList row with the selected DataList row; the name it replaces goes back
// to the top of FieldsList. False (and a beep) when no DataList row is selected.
bool moveField(SortableListbox* fieldsList, SortableListbox* dataList);
// True when the first DataList row paired with "ID" has a first-line text.
bool idPaired(const SortableListbox* dataList);
// Column 1 of every DataList row, first to last.
QStringList pairedNames(const SortableListbox* dataList);
// The first line of a chosen import file split at TABs; nothing when the file cannot be read. The
// same reader as the runs', so the preview and the run see the same texts.
std::optional<QStringList> firstLineFields(const QString& file);
// Asks for an import file and puts its first line's fields into DataList (one row a field, when
// there are two or more); the file, or empty when cancelled or unreadable (a beep).
QString readDataList(SortableListbox* dataList);
// Before a run: true when every paired DataList row stands for a column of the file's first line
// with the text it was paired for, or when the user, shown what the pairing would read from this
// file, chose to run it as it is. A file that cannot be read now is left to the run.
bool pairingRuns(const QString& file, const SortableListbox* dataList);
// What a run needs from a window: its pairing, its status words (Free, Reduced, R2, P1, P2, P3,
// Adult in that order) and "Compare Status".
ImportSetup setup(const QString& mode, const QString& file, const SortableListbox* dataList, ImportRules::Names names,
                  const QCheckBox* compareStatus, const std::array<const QLineEdit*, 7>& statusWords);
// Adds a line to a window's log: the kept text (CR line ends) and the shown one.
void addLog(QPlainTextEdit* shown, QString& kept, const QString& text);
// Asks for an import file ("Text Files": .txt, .rtf, .doc); empty when cancelled.
QString chooseImportFile();
// Asks for the picture folder and imports the photos named by account ID; the lines for accounts
// without a picture go to the top of the "Import" window's log.
void importPictures();

}  // namespace ImportLists
