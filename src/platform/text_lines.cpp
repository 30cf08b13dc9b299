#include "platform/text_lines.h"

#include <QFile>

namespace TextLines {

namespace {

// Mac Roman 0x80..0xFF.
const char16_t kMacRoman[128] = {
    0x00C4, 0x00C5, 0x00C7, 0x00C9, 0x00D1, 0x00D6, 0x00DC, 0x00E1, 0x00E0, 0x00E2, 0x00E4, 0x00E3, 0x00E5, 0x00E7,
    0x00E9, 0x00E8, 0x00EA, 0x00EB, 0x00ED, 0x00EC, 0x00EE, 0x00EF, 0x00F1, 0x00F3, 0x00F2, 0x00F4, 0x00F6, 0x00F5,
    0x00FA, 0x00F9, 0x00FB, 0x00FC, 0x2020, 0x00B0, 0x00A2, 0x00A3, 0x00A7, 0x2022, 0x00B6, 0x00DF, 0x00AE, 0x00A9,
    0x2122, 0x00B4, 0x00A8, 0x2260, 0x00C6, 0x00D8, 0x221E, 0x00B1, 0x2264, 0x2265, 0x00A5, 0x00B5, 0x2202, 0x2211,
    0x220F, 0x03C0, 0x222B, 0x00AA, 0x00BA, 0x03A9, 0x00E6, 0x00F8, 0x00BF, 0x00A1, 0x00AC, 0x221A, 0x0192, 0x2248,
    0x2206, 0x00AB, 0x00BB, 0x2026, 0x00A0, 0x00C0, 0x00C3, 0x00D5, 0x0152, 0x0153, 0x2013, 0x2014, 0x201C, 0x201D,
    0x2018, 0x2019, 0x00F7, 0x25CA, 0x00FF, 0x0178, 0x2044, 0x20AC, 0x2039, 0x203A, 0xFB01, 0xFB02, 0x2021, 0x00B7,
    0x201A, 0x201E, 0x2030, 0x00C2, 0x00CA, 0x00C1, 0x00CB, 0x00C8, 0x00CD, 0x00CE, 0x00CF, 0x00CC, 0x00D3, 0x00D4,
    0xF8FF, 0x00D2, 0x00DA, 0x00DB, 0x00D9, 0x0131, 0x02C6, 0x02DC, 0x00AF, 0x02D8, 0x02D9, 0x02DA, 0x00B8, 0x02DD,
    0x02DB, 0x02C7};

// Windows-1252 0x80..0x9F (0 where the table has no character); 0xA0..0xFF are Latin-1.
const char16_t kWindows1252[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,
    0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A,
    0x0153, 0,      0x017E, 0x0178};

// The length of the valid UTF-8 sequence at i (0 when there is none) and its code point.
int utf8Sequence(const QByteArray& b, qsizetype i, char32_t& cp)
{
    const auto at = [&](qsizetype k) { return static_cast<unsigned char>(b[k]); };
    const unsigned char c = at(i);
    int len = 0;
    char32_t min = 0;
    if (c >= 0xC2 && c <= 0xDF) {
        len = 2;
        cp = c & 0x1F;
        min = 0x80;
    } else if (c >= 0xE0 && c <= 0xEF) {
        len = 3;
        cp = c & 0x0F;
        min = 0x800;
    } else if (c >= 0xF0 && c <= 0xF4) {
        len = 4;
        cp = c & 0x07;
        min = 0x10000;
    } else {
        return 0;
    }
    if (i + len > b.size())
        return 0;
    for (int k = 1; k < len; ++k) {
        const unsigned char t = at(i + k);
        if ((t & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (t & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return len;
}

}  // namespace

QChar macRoman(unsigned char byte)
{
    return byte < 0x80 ? QChar(byte) : QChar(kMacRoman[byte - 0x80]);
}

QChar windows1252(unsigned char byte)
{
    if (byte < 0x80 || byte >= 0xA0)
        return QChar(byte);
    const char16_t c = kWindows1252[byte - 0x80];
    return c ? QChar(c) : QChar(0xFFFD);
}

namespace {

// How likely a character is in a name or an address beside its neighbours: a letter whose case
// fits them, or common punctuation. A capital right after a small letter, a small letter right
// before a capital, a lone small letter after a capital ("MuÒoz", "OíBrien", "MUñOZ") or a letter
// that names seldom hold ("Mšller") is what a wrong table gives; so is a dash or an ellipsis
// inside a word ("MU—OZ"). An apostrophe inside
// a word ("O’Brien") is what the right table gives.
int likelihood(QChar c, QChar before, QChar after)
{
    if (c == QChar(0xFFFD))
        return -1000;
    if (c.isLetter()) {
        // Names take their accented letters from Latin-1 (é, ñ, ö, É); the others that the two
        // tables share out (š, Ž, ƒ, Ÿ, œ, ı) are what a wrong table gives far more often.
        if (c.unicode() < 0xC0 || c.unicode() > 0xFF)
            return 0;
        if (c.isUpper() && before.isLower())
            return 0;
        if (c.isLower() && after.isUpper())
            return 0;
        if (c.isLower() && before.isUpper() && !after.isLetter())
            return 0;
        return c.isLower() ? 2 : 1;
    }
    const bool inWord = before.isLetter() && after.isLetter();
    switch (c.unicode()) {
    case 0x2018: case 0x2019:
        return inWord ? 2 : 1;
    case 0x201C: case 0x201D: case 0x2013: case 0x2014: case 0x2026:
        return inWord ? 0 : 1;
    case 0x00A0: case 0x20AC:
        return 1;
    default:
        return 0;
    }
}

}  // namespace

Encoding fallbackEncoding(const QByteArray& bytes)
{
    // The bytes that are no part of a UTF-8 sequence, read both ways and weighed in their places.
    qint64 mac = 0, windows = 0;
    qsizetype i = bytes.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    const auto neighbour = [&](qsizetype k, bool asMac) -> QChar {
        if (k < 0 || k >= bytes.size())
            return QChar(' ');
        const unsigned char b = static_cast<unsigned char>(bytes[k]);
        return asMac ? macRoman(b) : windows1252(b);
    };
    while (i < bytes.size()) {
        const unsigned char c = static_cast<unsigned char>(bytes[i]);
        char32_t cp = 0;
        const int len = c < 0x80 ? 1 : utf8Sequence(bytes, i, cp);
        if (len > 0) {
            i += len;
            continue;
        }
        mac += likelihood(macRoman(c), neighbour(i - 1, true), neighbour(i + 1, true));
        windows += likelihood(windows1252(c), neighbour(i - 1, false), neighbour(i + 1, false));
        ++i;
    }
    // Mac Roman only when it reads clearly better: a tie is the office programs' table.
    return mac > windows ? Encoding::MacRoman : Encoding::Windows1252;
}

namespace {

// UTF-16 of the byte order its mark names, the mark dropped; a last odd byte is U+FFFD.
QString utf16(const QByteArray& bytes, bool bigEndian)
{
    QString out;
    out.reserve(bytes.size() / 2);
    for (qsizetype i = 2; i + 1 < bytes.size(); i += 2) {
        const auto hi = static_cast<unsigned char>(bytes[bigEndian ? i : i + 1]);
        const auto lo = static_cast<unsigned char>(bytes[bigEndian ? i + 1 : i]);
        out += QChar(static_cast<char16_t>(hi << 8 | lo));
    }
    if (bytes.size() % 2 != 0)
        out += QChar(0xFFFD);
    return out;
}

}  // namespace

QString decode(const QByteArray& bytes)
{
    if (bytes.startsWith("\xFF\xFE"))
        return utf16(bytes, false);
    if (bytes.startsWith("\xFE\xFF"))
        return utf16(bytes, true);
    const Encoding fallback = fallbackEncoding(bytes);
    QString out;
    out.reserve(bytes.size());
    qsizetype i = 0;
    if (bytes.startsWith("\xEF\xBB\xBF"))
        i = 3;
    while (i < bytes.size()) {
        const unsigned char c = static_cast<unsigned char>(bytes[i]);
        if (c < 0x80) {
            out += QChar(c);
            ++i;
            continue;
        }
        char32_t cp = 0;
        const int len = utf8Sequence(bytes, i, cp);
        if (len > 0) {
            out += QString::fromUcs4(&cp, 1);
            i += len;
        } else {
            out += fallback == Encoding::Windows1252 ? windows1252(c) : macRoman(c);
            ++i;
        }
    }
    return out;
}

QStringList split(const QString& text)
{
    QStringList lines;
    QString current;
    bool open = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            lines << current;
            current.clear();
            open = false;
            if (c == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n'))
                ++i;
        } else {
            current += c;
            open = true;
        }
    }
    if (open)
        lines << current;
    return lines;
}

std::optional<QString> readText(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError)
        return std::nullopt;
    return decode(bytes);
}

std::optional<QStringList> read(const QString& path)
{
    const std::optional<QString> text = readText(path);
    if (!text)
        return std::nullopt;
    return split(*text);
}

}  // namespace TextLines
