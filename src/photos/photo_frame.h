#pragma once

#include <QImage>
#include <QString>

// The framing of one photo in the photo window's 300 x 340 view: the photo scaled to fit the view
// (a landscape photo to its height, any other to its width), zoomed in steps of 1 % of that fit
// and moved in steps of 10 points. What the view frames is what an account's photo becomes.
class PhotoFrame {
public:
    static constexpr int ViewWidth = 300;
    static constexpr int ViewHeight = 340;
    static constexpr int StoredWidth = 75;
    static constexpr int StoredHeight = 85;
    static constexpr int Step = 10;
    // Zoom values run from -MaxZoom (enlarged) to MaxZoom (shrunk); past 99 nothing would be left.
    static constexpr int MaxZoom = 90;

    enum class Move { Up, Down, Left, Right };

    qint64 XScroll = 0;
    qint64 YScroll = 0;
    QImage Sizepic;
    double OriginalRatio = 0;
    double NewSizeRatio = 0;
    double SizeChange = 0;

    // Scales the photo at the zoom value into Sizepic and returns it.
    QImage DrawPicture(const QImage& photo, double zoom);
    // Position and ratios back to 0 (the zoom value stays).
    void resetPic();
    // Moves the photo by one step. False (nothing changed) when the move is refused.
    bool move(Move direction);
    // The framed area reduced to the stored 75 x 85 size.
    QImage framed() const;
    // The zoom value a zoom text reads as ("Untitled" and other texts read as 0).
    static int zoomValue(const QString& text);
};
