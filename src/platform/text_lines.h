#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

// Reading the program's plain text files. The program writes UTF-8 with LF; files from older
// installations may be Mac Roman and end their lines with CR. A reader therefore takes UTF-8, reads
// every byte that is not part of a valid UTF-8 sequence as Mac Roman, and splits at CR, LF and
// CR LF alike.
namespace TextLines {

// The text of the bytes: valid UTF-8 sequences as UTF-8, every other byte as Mac Roman. A leading
// UTF-8 byte-order mark is dropped.
QString decode(const QByteArray& bytes);
// The character of a Mac Roman byte.
QChar macRoman(unsigned char byte);
// The lines of a text split at CR LF, CR and LF. A line end after the last line starts no further
// line; an empty text has no lines.
QStringList split(const QString& text);
// The lines of a file; nothing when it cannot be opened or read.
std::optional<QStringList> read(const QString& path);

}  // namespace TextLines
