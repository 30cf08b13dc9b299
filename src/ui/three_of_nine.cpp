/*
 * Draws a barcode through glyph functions that share a drawing context and a position.
 * PrintBarcode sets both, then calls one function per digit between two start/stop glyphs; each
 * fills its bars and moves the position on. The state is global, so barcodes must be drawn one
 * after another.
 */
#include "ui/three_of_nine.h"

#include <algorithm>

namespace ThreeOfNine {

platform::Graphics* GR = nullptr;
qint64 move = 0;
qint64 YPOS = 0;
std::array<QString, 22> BarCode;

const char* Elements(QChar c)
{
    switch (c.unicode()) {
    case '0': return "000110100";
    case '1': return "100100001";
    case '2': return "001100001";
    case '3': return "101100000";
    case '4': return "000110001";
    case '5': return "100110000";
    case '6': return "001110000";
    case '7': return "000100101";
    case '8': return "100100100";
    case '9': return "001100100";
    case '*': return "010010100";
    default: return nullptr;
    }
}

namespace {

constexpr int Narrow = 1;
constexpr int Wide = 3;

void Glyph(char c)
{
    if (!GR)
        throw platform::NilObjectException("ThreeOfNine");
    const char* elements = Elements(QLatin1Char(c));
    qint64 x = move;
    for (int i = 0; i < 9; ++i) {
        const int width = elements[i] == '1' ? Wide : Narrow;
        // Even elements are bars, odd ones are gaps that only move x: '1' (100100001) gets bars at
        // offsets 0, 4, 8, 10 and 12.
        if (i % 2 == 0)
            GR->fillRect(double(x), double(YPOS), width, GlyphHeight);
        x += width;
    }
    move += Pitch;
}

}  // namespace

void Astrix() { Glyph('*'); }
void One() { Glyph('1'); }
void Two() { Glyph('2'); }
void Three() { Glyph('3'); }
void Four() { Glyph('4'); }
void Five() { Glyph('5'); }
void Six() { Glyph('6'); }
void Seven() { Glyph('7'); }
void Eight() { Glyph('8'); }
void Nine() { Glyph('9'); }
void Zero() { Glyph('0'); }

void PrintBarcode(platform::Graphics* g, const QString& text, qint64 x, qint64 y)
{
    GR = g;
    if (!g)
        throw platform::NilObjectException("PrintBarcode");
    g->setPenWidth(0);
    g->setForeColor(QColor(0, 0, 0));
    move = x;
    YPOS = y;

    const QString id = text.trimmed();
    const int n = std::min<int>(static_cast<int>(id.size()), 20);
    for (int i = 1; i <= n; ++i)
        BarCode[i] = id.at(i - 1);

    Astrix();
    static void (*const digits[])() = {One, Two, Three, Four, Five, Six, Seven, Eight, Nine, Zero};
    static const char order[] = "1234567890";
    for (int i = 1; i <= n; ++i) {
        // A character with no match draws nothing and leaves move alone, so "1-2" takes four
        // glyphs, 64 points in all.
        for (int d = 0; d < 10; ++d) {
            if (BarCode[i] == QLatin1Char(order[d])) {
                digits[d]();
                break;
            }
        }
    }
    Astrix();
    // A glyph function called on its own after this throws instead of drawing into a context that
    // may be gone.
    GR = nullptr;
}

}  // namespace ThreeOfNine
