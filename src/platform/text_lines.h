#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

// Reading the program's plain text files. The program writes UTF-8 with LF; files from older
// installations may be Mac Roman and end their lines with CR, and exports from office programs
// are often Windows-1252. A reader therefore takes UTF-8, reads every byte that is not part of a
// valid UTF-8 sequence by the one of those two tables that fits the file, and splits at CR, LF
// and CR LF alike.
namespace TextLines {

// The text of the bytes: valid UTF-8 sequences as UTF-8, every other byte by the one table that
// fits the file (fallbackEncoding). A leading UTF-8 byte-order mark is dropped. A file that
// starts with a UTF-16 byte-order mark (what spreadsheets save as "Unicode Text") is read as
// UTF-16 of that byte order.
QString decode(const QByteArray& bytes);
// The table for the bytes of a file that are not valid UTF-8: Windows-1252, the usual encoding of
// exports from office programs, or Mac Roman, that of files from older installations. The one
// whose characters read more like words wins; Mac Roman only when it reads clearly better, so
// a tie (all-capitals names such as "MUÑOZ" or "JOSÉ") is Windows-1252.
enum class Encoding { MacRoman, Windows1252 };
Encoding fallbackEncoding(const QByteArray& bytes);
// The character of a Mac Roman byte.
QChar macRoman(unsigned char byte);
// The character of a Windows-1252 byte (U+FFFD for the five bytes the table leaves out).
QChar windows1252(unsigned char byte);
// The lines of a text split at CR LF, CR and LF. A line end after the last line starts no further
// line; an empty text has no lines.
QStringList split(const QString& text);
// The lines of a file; nothing when it cannot be opened or read.
std::optional<QStringList> read(const QString& path);
// The whole file's text, decoded as decode() reads bytes; nothing when it cannot be opened or read.
std::optional<QString> readText(const QString& path);

}  // namespace TextLines
