#pragma once

#include <QRect>
#include <QVector>
#include <QWidget>

// Controls that keep their distance to chosen edges of a resizable window: a control anchored
// left and right (top and bottom) stretches with the window, one anchored only right (bottom)
// moves with that edge, the rest stay where they were designed.
namespace AnchoredWidgets {

enum Anchor { L = 1, T = 2, R = 4, B = 8 };

struct Anchored {
    QWidget* widget;
    QRect designed;
    int anchors;
};

// Places every control for a window dw wider and dh taller than designed.
inline void place(const QVector<Anchored>& controls, int dw, int dh)
{
    for (const Anchored& c : controls) {
        QRect r = c.designed;
        if ((c.anchors & L) && (c.anchors & R))
            r.setWidth(r.width() + dw);
        else if (c.anchors & R)
            r.moveLeft(r.left() + dw);
        if ((c.anchors & T) && (c.anchors & B))
            r.setHeight(r.height() + dh);
        else if (c.anchors & B)
            r.moveTop(r.top() + dh);
        c.widget->setGeometry(r);
    }
}

}  // namespace AnchoredWidgets
