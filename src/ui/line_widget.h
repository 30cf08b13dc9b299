#pragma once

#include <QWidget>

// A line drawn between two end points, given in its parent's coordinates. It occupies the
// rectangle between them; an elastic window scales its end points rather than its rectangle.
class Line : public QWidget {
    Q_OBJECT
public:
    explicit Line(QWidget* parent = nullptr);

    virtual int X1() const { return m_x1; }
    virtual int Y1() const { return m_y1; }
    virtual int X2() const { return m_x2; }
    virtual int Y2() const { return m_y2; }
    void setEndPoints(int x1, int y1, int x2, int y2);
    void setX1(int v) { setEndPoints(v, m_y1, m_x2, m_y2); }
    void setY1(int v) { setEndPoints(m_x1, v, m_x2, m_y2); }
    void setX2(int v) { setEndPoints(m_x1, m_y1, v, m_y2); }
    void setY2(int v) { setEndPoints(m_x1, m_y1, m_x2, v); }

    QColor lineColor() const { return m_color; }
    void setLineColor(const QColor& c);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_x1 = 0, m_y1 = 0, m_x2 = 0, m_y2 = 0;
    QColor m_color = Qt::black;
};
