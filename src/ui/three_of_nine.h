#pragma once

#include "platform/graphics.h"

#include <QString>
#include <array>

// Account IDs drawn as Code 39 barcodes, for a scanner to type into the till: the start and stop
// character "*" around the ID's digits, one glyph every 16 points. Only digits are encoded; no
// check character and no readable text.
namespace ThreeOfNine {

// Draws the barcode of the ID's digits (white space at both ends removed, at most the first 20
// characters, other characters skipped without a gap) with the start glyph's left edge at x and
// every glyph's top edge at y. Leaves g drawing black with pen width 0. A missing context is passed
// on to the caller as platform::NilObjectException.
void PrintBarcode(platform::Graphics* g, const QString& text, qint64 x, qint64 y);

// The nine elements of a character (digits and the start/stop "*"), bar first, '1' for a wide
// element; nullptr for any other character.
const char* Elements(QChar c);

// One glyph each, drawn at (move, YPOS) in GR; each advances move by 16.
void Astrix();
void One();
void Two();
void Three();
void Four();
void Five();
void Six();
void Seven();
void Eight();
void Nine();
void Zero();

// Size of a glyph: bars 1 point (narrow) or 3 points (wide) wide, so a character takes 15 of its
// 16 points and the last point is the gap before the next one.
constexpr int Pitch = 16;
constexpr int GlyphWidth = 15;
constexpr int GlyphHeight = 36;

// State of the barcode being drawn.
extern platform::Graphics* GR;
extern qint64 move;
extern qint64 YPOS;
extern std::array<QString, 22> BarCode;

}  // namespace ThreeOfNine
