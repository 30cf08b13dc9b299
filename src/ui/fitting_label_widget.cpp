/*
 * Shrinks a label's text until it fits its contents rectangle. Each paint measures the text afresh
 * and draws it with the font found, so a resize or new text needs no extra call.
 */
#include "ui/fitting_label_widget.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>

namespace {

bool fits(const QFont& font, const QString& text, const QSize& box, int flags)
{
    // The height of 1e6 lets the text wrap downward freely, so the measured height is what this
    // width demands.
    const QRectF needed = QFontMetricsF(font).boundingRect(QRectF(0, 0, box.width(), 1e6), flags, text);
    return needed.height() <= box.height() && needed.width() <= box.width() + 0.5;
}

}  // namespace

QFont FittingLabel::fittedFont(const QFont& base, const QString& text, const QSize& box, int flags)
{
    if (text.isEmpty() || box.isEmpty() || fits(base, text, box, flags))
        return base;
    QFont f = base;
    // A font set in pixels reports a point size of -1; the search then starts from 12.
    double size = base.pointSizeF() > 0 ? base.pointSizeF() : 12.0;
    while (size > MinimumPointSize) {
        // The clamp makes the last try exactly the floor: 6.3 is followed by 6.0, and the loop
        // ends there.
        size = qMax(MinimumPointSize, size - 0.5);
        f.setPointSizeF(size);
        if (fits(f, text, box, flags))
            break;
    }
    return f;
}

int FittingLabel::textFlags() const
{
    int flags = static_cast<int>(alignment());
    if (wordWrap())
        flags |= Qt::TextWordWrap;
    return flags;
}

QFont FittingLabel::drawnFont() const
{
    return fittedFont(font(), text(), contentsRect().size(), textFlags());
}

void FittingLabel::paintEvent(QPaintEvent* event)
{
    if (textFormat() == Qt::RichText || text().isEmpty()) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter p(this);
    QStyleOption option;
    option.initFrom(this);
    drawFrame(&p);
    p.setFont(drawnFont());
    style()->drawItemText(&p, contentsRect(), textFlags(), option.palette, isEnabled(), text(), foregroundRole());
}
