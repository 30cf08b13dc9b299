/*
 * Paints a widget in layers: the backdrop first, then either the Paint handler's own drawing or
 * the source picture stretched to the widget.
 */
#include "ui/elastic_canvas_widget.h"

#include <QPaintEvent>
#include <QPainter>

ElasticCanvas::ElasticCanvas(QWidget* parent) : QWidget(parent) {}

void ElasticCanvas::setBackdrop(const QImage& image)
{
    m_backdrop = image;
    update();
}

void ElasticCanvas::paintEvent(QPaintEvent* event)
{
    QPainter g(this);
    if (!m_backdrop.isNull())
        g.drawImage(QPoint(0, 0), m_backdrop);
    Event_Paint(g, event->region());
}

void ElasticCanvas::Event_Paint(QPainter& g, const QRegion& areas)
{
    // The size when the paint began.
    const int w = width();
    const int h = height();
    // A handler that draws and returns false gets the source picture painted over its work.
    if (Paint && Paint(g, areas))
        return;
    if (mSourceImage.isNull())
        return;
    g.drawImage(QRect(0, 0, w, h), mSourceImage, QRect(0, 0, mSourceImage.width(), mSourceImage.height()));
}
