#pragma once

#include <QImage>
#include <QWidget>
#include <functional>

// A canvas that paints its SourceImage stretched over its whole rectangle, so the picture follows
// the canvas when an elastic window rescales it. Its Paint event runs first; a handler that
// returns true has painted the canvas itself.
class ElasticCanvas : public QWidget {
    Q_OBJECT
public:
    explicit ElasticCanvas(QWidget* parent = nullptr);

    QImage SourceImage() const { return mSourceImage; }
    // Stores the picture; it shows at the next paint.
    void setSourceImage(const QImage& image) { mSourceImage = image; }

    // The canvas's backdrop, drawn at its own size in the top left corner before anything else.
    QImage Backdrop() const { return m_backdrop; }
    void setBackdrop(const QImage& image);

    // The Paint event: (painter, areas) -> true when the handler painted the canvas itself.
    std::function<bool(QPainter&, const QRegion&)> Paint;

protected:
    void paintEvent(QPaintEvent* event) override;
    // What the canvas does on a paint notification (the toolkit calls it through paintEvent).
    void Event_Paint(QPainter& g, const QRegion& areas);

private:
    QImage mSourceImage;
    QImage m_backdrop;
};
