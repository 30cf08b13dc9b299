#pragma once

#include <QString>
#include <QStringList>
#include <QVector>
#include <optional>

// The program's one reader and one writer of TAB-separated text.
//
// The writer serves every export: these formats have no quoting, so a TAB or a line break inside
// a value is written as a space, and every record stays one line with its columns in place.
//
// The reader serves files that come from outside, as spreadsheets and student systems write
// them: a cell that starts with a quote mark runs to its closing quote mark, a doubled quote mark
// inside it is one quote mark, and TABs and line breaks inside it belong to the cell. A cell that
// does not start with a quote mark is read as it stands, quote marks included, up to the next TAB
// or line end, so a file without quoting reads exactly as its lines split at TABs.
namespace TabText {

// ---- Writer ----
// The value as one cell of an export: TAB, CR and LF each become a space.
QString cell(const QString& value);
// The cells as one line of an export: each through cell(), joined by TAB, ended by LF.
QString line(const QStringList& cells);

// ---- Reader ----
struct Record {
    int line = 0;          // the line of the file it starts on, counted from 1
    QStringList cells;     // at least one; an empty line is one empty cell
    bool unclosed = false; // a quoted cell has no closing quote mark: a bad line, its cells unusable
};
// The records of a text. Records end at CR LF, CR or LF outside a quoted cell; a line end after
// the last record starts no further record; an empty text has none. A record whose quoted cell is
// never closed covers its first line only, and reading goes on with the next line.
QVector<Record> records(const QString& text);
// The records of a file, its bytes read as TextLines::decode reads them; nothing when it cannot
// be opened or read.
std::optional<QVector<Record>> readFile(const QString& path);

}  // namespace TabText
