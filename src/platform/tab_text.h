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
// them: a cell quoted whole (a quote mark first, its closing quote mark last, before the TAB or the
// line end; blanks after the closing mark are padding and dropped) is the text between them, a
// doubled quote mark inside it is one quote mark, and TABs or line breaks inside it belong to the
// cell. Any other cell is read as it stands, quote marks included, up to the next TAB or line
// end: a value that only begins with a quote mark ("Sunny" Al) is no quoting, nor is a quote that
// would run over both TABs and line ends, taking whole lines of a file written without quoting
// into one cell. So a file without quoting reads exactly as its lines split at TABs.
namespace TabText {

// ---- Writer ----
// The value as one cell of an export: TAB, CR and LF each become a space.
QString cell(const QString& value);
// The cells as one line of an export: each through cell(), joined by TAB, ended by LF.
QString line(const QStringList& cells);
// The cells as one line of a file that the program's own import reads back: as line(), but a cell
// that begins with a quote mark (the reader would take it as quoting) is written quoted whole, its
// quote marks doubled, so that it reads back as it was.
QString quotedLine(const QStringList& cells);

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
