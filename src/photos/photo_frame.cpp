/*
 * Scales a photo into Sizepic, shifts it behind a fixed view and reduces what the view frames to
 * the stored size. DrawPicture has to come first, since move and framed work on Sizepic. XScroll
 * and YScroll are the photo's top left corner relative to the view, so move keeps them at 0 or
 * below; DrawPicture does not touch them.
 */
#include "photos/photo_frame.h"

#include "app/app.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

int PhotoFrame::zoomValue(const QString& text)
{
    const double v = NumericValue(text.trimmed());
    if (!std::isfinite(v))
        return 0;
    // Clamping before the cast keeps huge values within int. 12.9 gives 12, and 250 gives 90.
    return static_cast<int>(std::clamp(std::trunc(v), double(-MaxZoom), double(MaxZoom)));
}

QImage PhotoFrame::DrawPicture(const QImage& photo, double zoom)
{
    SizeChange = zoom;
    // Without a photo the previous picture and ratios stay, though SizeChange already holds the
    // new zoom.
    if (photo.isNull() || photo.width() <= 0 || photo.height() <= 0)
        return Sizepic;
    const double w = photo.width();
    const double h = photo.height();
    // An 800 x 680 photo gets 340 / 680 = 0.5 and becomes 400 x 340; at zoom 50 the scale is 0.25,
    // giving 200 x 170.
    OriginalRatio = h < w ? ViewHeight / h : ViewWidth / w;
    const double s = OriginalRatio * (1.0 - SizeChange / 100.0);
    // At least one pixel, since a very narrow photo could otherwise truncate to 0.
    const int scaledWidth = std::max(1, static_cast<int>(std::trunc(w * s)));
    const int scaledHeight = std::max(1, static_cast<int>(std::trunc(h * s)));
    QImage picture(scaledWidth, scaledHeight, QImage::Format_ARGB32);
    picture.fill(Qt::white);
    {
        // The inner block ends the painter before the image is shared with Sizepic.
        QPainter p(&picture);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(QRect(0, 0, scaledWidth, scaledHeight), photo, QRect(0, 0, photo.width(), photo.height()));
    }
    Sizepic = picture;
    NewSizeRatio = s;
    return picture;
}

void PhotoFrame::resetPic()
{
    XScroll = YScroll = 0;
    SizeChange = OriginalRatio = NewSizeRatio = 0;
}

bool PhotoFrame::move(Move direction)
{
    // A photo edge may come back to the view's edge but not into it; the bottom may stand 5
    // points below the view.
    const qint64 width = Sizepic.width();
    const qint64 height = Sizepic.height();
    switch (direction) {
    case Move::Up:
        // At height 400 the limit is -55, so steps of 10 reach -50 and the next is refused.
        if (Sizepic.isNull() || YScroll - Step < 345 - height)
            return false;
        YScroll -= Step;
        return true;
    case Move::Down:
        if (YScroll + Step > 0)
            return false;
        YScroll += Step;
        return true;
    case Move::Left:
        // At width 400 the limit is -100, which is reached exactly. A photo narrower than the view
        // cannot leave 0.
        if (Sizepic.isNull() || XScroll - Step < ViewWidth - width)
            return false;
        XScroll -= Step;
        return true;
    case Move::Right:
        if (XScroll + Step > 0)
            return false;
        XScroll += Step;
        return true;
    }
    return false;
}

QImage PhotoFrame::framed() const
{
    QImage out(StoredWidth, StoredHeight, QImage::Format_RGB32);
    out.fill(Qt::white);
    QPainter p(&out);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // An XScroll of -50 reads from x = 50. Both sides shrink by 4, so proportions hold; where the
    // photo does not fill the view, the white stays.
    p.drawImage(QRect(0, 0, StoredWidth, StoredHeight), Sizepic,
                QRect(static_cast<int>(-XScroll), static_cast<int>(-YScroll), ViewWidth, ViewHeight));
    return out;
}
