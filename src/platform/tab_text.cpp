#include "platform/tab_text.h"

#include "platform/text_lines.h"

#include <algorithm>

namespace TabText {

namespace {

bool breaksLine(QChar c)
{
    return c == QLatin1Char('\t') || c == QLatin1Char('\r') || c == QLatin1Char('\n');
}

}  // namespace

QString cell(const QString& value)
{
    // Most values hold none: they are handed back without a copy.
    if (std::none_of(value.begin(), value.end(), breaksLine))
        return value;
    QString out = value;
    for (QChar& c : out)
        if (breaksLine(c))
            c = QLatin1Char(' ');
    return out;
}

QString line(const QStringList& cells)
{
    QString out;
    for (qsizetype i = 0; i < cells.size(); ++i) {
        if (i > 0)
            out += QLatin1Char('\t');
        out += cell(cells.at(i));
    }
    out += QLatin1Char('\n');
    return out;
}

QString quotedLine(const QStringList& cells)
{
    QStringList out;
    out.reserve(cells.size());
    for (const QString& value : cells) {
        QString c = cell(value);
        if (c.startsWith(QLatin1Char('"')))
            c = QLatin1Char('"') + c.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
        out << c;
    }
    return line(out);
}

namespace {

bool lineEnd(QChar c)
{
    return c == QLatin1Char('\r') || c == QLatin1Char('\n');
}

// The position after the line end at i (CR LF counts as one).
qsizetype pastLineEnd(const QString& text, qsizetype i)
{
    if (text[i] == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n'))
        return i + 2;
    return i + 1;
}

}  // namespace

QVector<Record> records(const QString& text)
{
    QVector<Record> out;
    const qsizetype n = text.size();
    const QChar quote(QLatin1Char('"'));
    qsizetype i = 0;
    int lineNumber = 1;
    while (i < n) {
        Record record;
        record.line = lineNumber;
        const qsizetype start = i;
        const int startLine = lineNumber;
        QString current;
        bool ended = false;
        while (!ended) {
            if (i < n && text[i] == quote) {
                // A quoted cell: to the quote mark that is not doubled.
                const qsizetype cellStart = i;
                const int cellLine = lineNumber;
                bool tab = false;
                bool broken = false;
                ++i;
                bool closed = false;
                while (i < n) {
                    const QChar c = text[i];
                    if (c == quote) {
                        if (i + 1 < n && text[i + 1] == quote) {
                            current += quote;
                            i += 2;
                            continue;
                        }
                        ++i;
                        closed = true;
                        break;
                    }
                    if (lineEnd(c)) {
                        const qsizetype next = pastLineEnd(text, i);
                        current += text.mid(i, next - i);
                        ++lineNumber;
                        broken = true;
                        i = next;
                        continue;
                    }
                    tab = tab || c == QLatin1Char('\t');
                    current += c;
                    ++i;
                }
                // Blanks after the closing quote mark, before the TAB or the line end, are padding
                // (spreadsheets write them): the cell is still quoted whole, without them.
                if (closed) {
                    qsizetype past = i;
                    while (past < n && text[past] == QLatin1Char(' '))
                        ++past;
                    if (past == n || text[past] == QLatin1Char('\t') || lineEnd(text[past]))
                        i = past;
                }
                // Quoted whole, and not whole lines of a file without quoting: otherwise the
                // quote mark is part of a value read as it stands.
                if (closed && ((i < n && text[i] != QLatin1Char('\t') && !lineEnd(text[i])) || (tab && broken))) {
                    current.clear();
                    i = cellStart;
                    lineNumber = cellLine;
                    current += text[i++];
                }
                if (!closed) {
                    // Only the line it starts on is bad; the lines after it are read again.
                    record.unclosed = true;
                    record.cells.clear();
                    current.clear();
                    i = start;
                    while (i < n && !lineEnd(text[i]))
                        ++i;
                    lineNumber = startLine;
                }
            }
            // The rest of the cell as it stands, up to a TAB or the line end.
            while (i < n && text[i] != QLatin1Char('\t') && !lineEnd(text[i]))
                current += text[i++];
            record.cells << current;
            current.clear();
            if (i < n && text[i] == QLatin1Char('\t') && !record.unclosed) {
                ++i;
                continue;
            }
            ended = true;
        }
        if (i < n) {
            i = pastLineEnd(text, i);
            ++lineNumber;
        }
        out << record;
    }
    return out;
}

std::optional<QVector<Record>> readFile(const QString& path)
{
    const std::optional<QString> text = TextLines::readText(path);
    if (!text)
        return std::nullopt;
    return records(*text);
}

}  // namespace TabText
