#pragma once

#include <QString>
#include <QStringList>
#include <optional>

class SortableListbox;
class QWidget;

// The pairing lists both import windows share: DataList (column 0 a text of the file's first
// line, column 1 the field paired with that column) and FieldsList (the names not yet paired and
// one empty row that stands for no field).
namespace ImportLists {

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
// Asks for an import file ("Text Files": .txt, .rtf, .doc); empty when cancelled.
QString chooseImportFile();
// Asks for the picture folder and imports the photos named by account ID; the lines for accounts
// without a picture go to the top of the "Import" window's log.
void importPictures();

}  // namespace ImportLists
