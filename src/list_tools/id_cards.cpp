/*
 * Lays out one identification card and draws it through a Graphics, either at a caller's position
 * or on a fresh white image. SampleCard runs DrawCard at (0, 0), so a change to the layout shows
 * in the sample too. Positions inside a card are points from its top-left corner.
 */
#include "list_tools/id_cards.h"

#include "app/app.h"
#include "ui/three_of_nine.h"

#include <QPainter>
#include <cmath>

namespace IdCards {

Card Card::fromRow(const QStringList& row)
{
    // Column 3 is skipped, and a row that is too short gives empty texts rather than failing.
    return {row.value(0), row.value(1), row.value(2), row.value(4)};
}

QPoint SlotOffset(int slot)
{
    // The second modulo brings negative slots into range: -1 becomes 9, and 10 wraps to 0. Slot 7
    // lies at (252, 288).
    const int s = ((slot % PerPage) + PerPage) % PerPage;
    return {s < 5 ? 0 : CardWidth, (s % 5) * CardHeight};
}

double AdjustValue(const QString& text)
{
    return NumericValue(text.trimmed());
}

int SheetOrigin(double paperEdge, int margin, const QString& adjust)
{
    return static_cast<int>(std::trunc(paperEdge + margin + AdjustValue(adjust)));
}

namespace {

// A text centred on a line: its left end at trunc(centre - trunc(width) / 2).
void centred(platform::Graphics& g, const QString& text, double cardLeft, double centre, double baseline)
{
    // A text 81.6 wide on centre 90 counts as 81 and starts at trunc(49.5) = 49.
    const double width = std::trunc(g.stringWidth(text));
    g.drawString(text, cardLeft + std::trunc(centre - width / 2), baseline);
}

}  // namespace

void DrawCard(platform::Graphics& g, const Card& card, const QString& schoolName, const QImage& photo, double left,
              double top, int photoLeft, bool includeClass)
{
    // Each character of the ID starts the barcode 7 points further left: five characters start at
    // left + 75.
    ThreeOfNine::PrintBarcode(&g, card.id, static_cast<qint64>(left) + 110 - 7 * card.id.size(),
                              static_cast<qint64>(top) + 110);
    // Only the lines below the school's name move left to make room for the photo.
    const double c = photo.isNull() ? 126 : 90;
    g.setForeColor(Qt::black);
    g.setTextFont(QStringLiteral("Helvetica"));
    g.setTextSize(20);
    g.setBold(true);
    centred(g, schoolName, left, 126, top + 28);
    g.setTextSize(14);
    centred(g, card.first + QLatin1Char(' ') + card.last, left, c, top + 56);
    g.setTextSize(24);
    centred(g, card.id, left, c, top + 80);
    if (includeClass) {
        g.setTextSize(10);
        g.setBold(false);
        centred(g, card.className, left, c, top + 93);
    }
    if (!photo.isNull())
        g.painter().drawImage(QRectF(left + photoLeft, top + 36, 60, 68), photo, QRectF(0, 0, 75, 85));
}

QImage SampleCard(const Card& card, const QString& schoolName, const QImage& photo, bool includeClass)
{
    QImage picture(CardWidth, CardHeight, QImage::Format_RGB32);
    picture.fill(Qt::white);
    platform::Graphics g(&picture);
    DrawCard(g, card, schoolName, photo, 0, 0, PreviewPhotoLeft, includeClass);
    // Painting has to end before the picture is handed back.
    g.end();
    return picture;
}

}  // namespace IdCards
