#pragma once

#include "import/import_rules.h"
#include "platform/tab_text.h"

#include <QString>
#include <QStringList>

class VRN;

// Where an import run writes what it did: its window's log and its "Importing Record #:" number.
class ImportView {
public:
    virtual ~ImportView() = default;
    // Appends the text and one carriage return to the log.
    virtual void AddLog(const QString& text) = 0;
    // Shows the number and has it redrawn at once (the run keeps the main thread busy).
    virtual void setRecordNumber(const QString& number) = 0;
};

// What a window hands to a run: the mode, the chosen file, its pairing and the status rule.
struct ImportSetup {
    QString mode;              // "IMPORT", "CHANGE" or "MESH" (letter case ignored)
    QString file;              // empty when no file was chosen
    QStringList pairedNames;   // column 1 of the pairing rows, row r for TAB field r + 1
    ImportRules::Names names = ImportRules::Names::Wizard;
    ImportRules::StatusRule status;
};

struct ImportTotals {
    qint64 imported = 0;  // new accounts stored
    qint64 replaced = 0;  // existing accounts replaced (IMPORT)
    qint64 ignored = 0;   // existing accounts kept, MESH lines of existing IDs, "Don't Add New"
    qint64 rejected = 0;  // lines refused: no usable ID, a bad amount, a write the store refused
    qint64 changed = 0;   // existing accounts changed (CHANGE, the change pass)
    bool aborted = false;   // the user answered "Abort"
    bool stopped = false;   // a failure ended the run early (told once)
};

// The record import of the import windows. A run reads the whole file from its first line, each
// record one account by its ID (a record is a line, or more where a quoted cell holds a line
// break; a first line whose ID cell is a word is the column captions), and works in one
// transaction of the data file, so a large file takes seconds. Before each question the run keeps
// what it has done and lets go of every hold, so that no station waits while the question is
// open; after the answer it holds again and carries the answer out on what the store holds then.
// After "Abort" the lines before it stay.
class ImportRun {
public:
    ImportRun(VRN& vrn, ImportView& view);

    // The import of the wizard ("IMPORT", "CHANGE", "MESH") and of the older window ("IMPORT").
    ImportTotals ImportRecords(const ImportSetup& setup);
    // The older window's change pass: every paired field of each existing account is rewritten
    // from its line, empty cells included; lines whose ID names no account are rejected.
    ImportTotals ChangeData(const ImportSetup& setup);

    // The dated heading of a log: long date, long time, 25 hyphens (one clock reading).
    static void AddLogDate(ImportView& view);
    // The log line of a paired field at the start of the change pass ("" for the ID).
    static QString changeFieldLine(int field);

private:
    bool readLines(const ImportSetup& setup, QVector<TabText::Record>& records);
    void reloadSettings(bool teachers);

    VRN& m_vrn;
    ImportView& m_view;
};
