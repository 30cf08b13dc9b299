/*
 * Draws a straight line in a widget just large enough for it, letting mouse events through.
 */
#include "ui/line_widget.h"

#include <QPainter>

Line::Line(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setEndPoints(0, 0, 0, 0);
}

void Line::setEndPoints(int x1, int y1, int x2, int y2)
{
    m_x1 = x1;
    m_y1 = y1;
    m_x2 = x2;
    m_y2 = y2;
    // The added 1 keeps level and upright lines visible: (10, 5) to (50, 5) gives 41 x 1.
    setGeometry(qMin(x1, x2), qMin(y1, y2), qAbs(x2 - x1) + 1, qAbs(y2 - y1) + 1);
    update();
}

void Line::setLineColor(const QColor& c)
{
    m_color = c;
    update();
}

void Line::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setPen(m_color);
    const QPoint origin = geometry().topLeft();
    p.drawLine(QPoint(m_x1, m_y1) - origin, QPoint(m_x2, m_y2) - origin);
}
