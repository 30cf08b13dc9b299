#pragma once

#include "platform/graphics.h"

#include <QImage>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>

// Identification cards of 3.5 x 2 inches (252 x 144 points): the school's name, the holder's
// name, the account ID in large type, optionally the class, the stored photo and a Code 39
// barcode of the ID. Printed ten to a sheet, five down each of two columns.
namespace IdCards {

inline constexpr int CardWidth = 252;
inline constexpr int CardHeight = 144;
inline constexpr int PerPage = 10;
// The photo's left edge on the printed card and on the sample card of the window.
inline constexpr int PrintedPhotoLeft = 175;
inline constexpr int PreviewPhotoLeft = 180;

// What one card shows, from one row of the list: ID (column 0), last (1), first (2), class (4).
struct Card {
    QString id;
    QString last;
    QString first;
    QString className;
    static Card fromRow(const QStringList& row);
};

// The offset of a card slot (0 to 9) from the sheet's origin: slots 0 to 4 down the left column,
// 5 to 9 down the right.
QPoint SlotOffset(int slot);
// The number a field's text begins with (fractions allowed), 0 for none.
double AdjustValue(const QString& text);
// The sheet's origin on the page: the paper's edge (in the page's drawing coordinates) plus the
// margin of the sheet plus the adjustment, cut to a whole point.
int SheetOrigin(double paperEdge, int margin, const QString& adjust);

// Draws the card with its top-left corner at (left, top): the barcode, the texts centred on 90
// with a photo and on 126 without, then the photo (its top-left 75 x 85 pixels scaled into 60 x 68
// points at photoLeft, 36).
void DrawCard(platform::Graphics& g, const Card& card, const QString& schoolName, const QImage& photo, double left,
              double top, int photoLeft, bool includeClass);

// The sample card of the window: a white picture of the card's size with the card drawn on it.
QImage SampleCard(const Card& card, const QString& schoolName, const QImage& photo, bool includeClass);

}  // namespace IdCards
