/*
 * Paints the program's pictures in code. Each named function hands a key and a drawing function to
 * kept(), which returns the stored image or draws and stores a new one. The meal banners share
 * banner(), and the barcode characters share code39Pattern(), which takes its bar widths from
 * ThreeOfNine.
 */
#include "ui/pictures.h"

#include "ui/three_of_nine.h"

#include <QFont>
#include <QHash>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace Pictures {

namespace {

int g_drawn = 0;

// The name is the lookup key, so each picture needs its own: of two functions sharing a name, the
// second would get the first one's picture. The drawing function is a plain pointer, so the
// lambdas passed here cannot capture anything.
QImage kept(const QString& name, QImage (*draw)())
{
    static QHash<QString, QImage> pictures;
    auto it = pictures.constFind(name);
    if (it != pictures.constEnd())
        return *it;
    QImage img = draw();
    // Counts attempts, so a picture that comes out null and is drawn again counts twice.
    ++g_drawn;
    // A picture that could not be made is not kept, so the next call tries again.
    if (!img.isNull())
        pictures.insert(name, img);
    return img;
}

QImage banner(const QString& caption, QColor top, QColor bottom)
{
    QImage img(934, 67, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, 67);
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    p.fillRect(img.rect(), g);
    // A light band of plates between the caption and the till's two banner buttons, which take
    // the right end from x = 766 on.
    p.setPen(Qt::NoPen);
    // The centres run from x = 540 to 730, so with a radius of 14 the last plate ends at 744,
    // short of the buttons. Opacity rises from 40 to 90.
    for (int i = 0; i < 6; ++i) {
        p.setBrush(QColor(255, 255, 255, 40 + i * 10));
        p.drawEllipse(QPointF(540 + i * 38, 33.5), 14, 14);
    }
    QFont f(QStringLiteral("Helvetica"));
    f.setPixelSize(40);
    f.setBold(true);
    p.setFont(f);
    // The dark copy, 2 pixels right and down, goes first so that the white caption covers it and
    // leaves only a shadow.
    p.setPen(QColor(0, 0, 0, 90));
    p.drawText(QRect(22, 2, 600, 67), Qt::AlignVCenter | Qt::AlignLeft, caption);
    p.setPen(Qt::white);
    p.drawText(QRect(20, 0, 600, 67), Qt::AlignVCenter | Qt::AlignLeft, caption);
    return img;
}



}  // namespace

QImage code39Pattern(QChar c)
{
    const char* e = ThreeOfNine::Elements(c);
    if (!e)
        return {};
    // Narrow 1 point, wide 3: nine elements make 15 points; the 16-point step leaves one narrow
    // space between characters.
    QImage img(15, 40, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    int x = 0;
    for (int i = 0; i < 9; ++i) {
        // Even elements are bars, odd ones spaces that only move x on. "010010100" puts bars at 0,
        // 4, 6, 10 and 14, of widths 1, 1, 3, 3 and 1, and ends at 15, the image's width.
        const int w = e[i] == '1' ? 3 : 1;
        if (i % 2 == 0)
            p.fillRect(x, 0, w, img.height(), Qt::black);
        x += w;
    }
    return img;
}

int drawnCount()
{
    return g_drawn;
}

// The first colour is the banner's top edge, the second its bottom; the gradient runs between
// them.
QImage Lunchh() { return kept(QStringLiteral("Lunch.jpg"), [] { return banner(QStringLiteral("Lunch"), QColor(46, 125, 50), QColor(27, 94, 32)); }); }
QImage Breakfast() { return kept(QStringLiteral("Breakfast.jpg"), [] { return banner(QStringLiteral("Breakfast"), QColor(239, 150, 36), QColor(200, 105, 20)); }); }
QImage Snack() { return kept(QStringLiteral("Snack.jpg"), [] { return banner(QStringLiteral("Snack"), QColor(63, 81, 181), QColor(40, 53, 147)); }); }
// code39Pattern() draws anew on each call; going through these functions reuses the kept image.
QImage Zero1() { return kept(QStringLiteral("Zero1.png"), [] { return code39Pattern(QLatin1Char('0')); }); }
QImage one1() { return kept(QStringLiteral("one1.png"), [] { return code39Pattern(QLatin1Char('1')); }); }
QImage Two1() { return kept(QStringLiteral("Two1.png"), [] { return code39Pattern(QLatin1Char('2')); }); }
QImage Three1() { return kept(QStringLiteral("Three1.png"), [] { return code39Pattern(QLatin1Char('3')); }); }
QImage Four1() { return kept(QStringLiteral("Four1.png"), [] { return code39Pattern(QLatin1Char('4')); }); }
QImage Five1() { return kept(QStringLiteral("Five1.png"), [] { return code39Pattern(QLatin1Char('5')); }); }
QImage Six1() { return kept(QStringLiteral("Six1.png"), [] { return code39Pattern(QLatin1Char('6')); }); }
QImage Seven1() { return kept(QStringLiteral("Seven1.png"), [] { return code39Pattern(QLatin1Char('7')); }); }
QImage Eight1() { return kept(QStringLiteral("Eight1.png"), [] { return code39Pattern(QLatin1Char('8')); }); }
QImage Nine1() { return kept(QStringLiteral("Nine1.png"), [] { return code39Pattern(QLatin1Char('9')); }); }
QImage Asterix1() { return kept(QStringLiteral("Asterix1.png"), [] { return code39Pattern(QLatin1Char('*')); }); }

QImage QMark()
{
    return kept(QStringLiteral("QMark.png"), [] {
        // The alpha channel keeps the corners around the disc clear, so the button's own
        // background shows there.
        QImage img(19, 19, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(30, 70, 150), 1));
        p.setBrush(QColor(70, 130, 220));
        // The half-pixel inset makes room for the outline: a pen 1 wide on an edge from 0.5 to
        // 18.5 covers exactly 0 to 19.
        p.drawEllipse(QRectF(0.5, 0.5, 18, 18));
        QFont f(QStringLiteral("Helvetica"));
        f.setPixelSize(14);
        f.setBold(true);
        p.setFont(f);
        p.setPen(Qt::white);
        p.drawText(QRect(0, 0, 19, 19), Qt::AlignCenter, QStringLiteral("?"));
        return img;
    });
}

QImage Startup4()
{
    return kept(QStringLiteral("2020 Startup.jpg"), [] {
        QImage img(878, 630, QImage::Format_RGB32);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        QLinearGradient g(0, 0, 878, 630);
        g.setColorAt(0, QColor(24, 60, 110));
        g.setColorAt(1, QColor(10, 28, 56));
        p.fillRect(img.rect(), g);
        // Soft circles behind the launcher buttons and the school's name.
        p.setPen(Qt::NoPen);
        // Each circle lies inside the one before: the centre moves about 22 while the radius
        // shrinks by 25, from 210 to 60. The layers add up, so the glow is brightest in the
        // innermost.
        for (int i = 0; i < 7; ++i) {
            p.setBrush(QColor(255, 255, 255, 12 + i * 3));
            p.drawEllipse(QPointF(640 + i * 20, 180 - i * 10), 210 - i * 25, 210 - i * 25);
        }
        // The dark panel reaches the right and bottom edges exactly: 560 + 318 = 878 and 470 + 160
        // = 630.
        p.setBrush(QColor(0, 0, 0, 70));
        p.drawRect(560, 470, 318, 160);
        return img;
    });
}

}  // namespace Pictures
