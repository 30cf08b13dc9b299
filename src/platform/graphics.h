#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QString>
#include <memory>
#include <stdexcept>

class QPagedPaintDevice;
class QPaintDevice;

namespace platform {

// Raised where a drawing routine is handed no graphics context (or one whose job has ended);
// the routines that report such a failure themselves catch it, the others pass it on.
class NilObjectException : public std::runtime_error {
public:
    explicit NilObjectException(const char* where) : std::runtime_error(where) {}
};

// The graphics context of a printed page or of a picture, as the printouts use it: a font by name,
// a text size and bold, texts drawn on one line with y on their baseline, text widths, lines,
// filled rectangles, pictures at their own size and, for a print job, the next page.
//
// A print job works in points from the top-left corner of the page's printable area, whatever the
// printer's resolution; a picture works in its own pixels. The state (font, size, bold, pen width,
// colour) is kept by the context and survives a change of page.
class Graphics {
public:
    // A print job on a paged device (printer or PDF file); the job owns the device and sends it out
    // when the context ends.
    explicit Graphics(std::unique_ptr<QPagedPaintDevice> device);
    // Drawing into a picture (not owned), one unit per pixel.
    explicit Graphics(QPaintDevice* picture);
    ~Graphics();
    Graphics(const Graphics&) = delete;
    Graphics& operator=(const Graphics&) = delete;

    // False when the job could not start or has ended.
    bool isActive() const;
    // Ends the job: the pages go to the printer or file. Nothing can be drawn afterwards.
    void end();

    void setTextFont(const QString& family);
    QString textFont() const { return m_family; }
    void setTextSize(double size);
    double textSize() const { return m_size; }
    void setBold(bool bold);
    bool bold() const { return m_bold; }
    void setPenWidth(double width) { m_penWidth = width; }
    double penWidth() const { return m_penWidth; }
    void setForeColor(const QColor& color) { m_color = color; }
    QColor foreColor() const { return m_color; }

    // The width of a text in the current font, in units.
    double stringWidth(const QString& text);
    // Height above and below the baseline of the current font, in units.
    double ascent();
    double descent();
    // A text on one line, its left end at x and its baseline at y; never wrapped or cut.
    void drawString(const QString& text, double x, double y);
    // A line in the current colour; a pen width below 1 draws 1 unit wide.
    void drawLine(double x1, double y1, double x2, double y2);
    // A rectangle filled with the current colour.
    void fillRect(double x, double y, double width, double height);
    // A picture at its own size (one pixel per unit), its top-left corner at (x, y).
    void drawPicture(const QImage& picture, double x, double y);

    // Starts the next page of a print job; false for a picture or an ended job.
    bool nextPage();
    // Pages begun so far (1 for the first page).
    int pageCount() const { return m_pages; }
    // Size of the drawing area in units.
    double width() const;
    double height() const;

    // The painter, for drawing that the operations above do not cover. Its transform maps units.
    QPainter& painter() { return m_painter; }

private:
    void start(QPaintDevice* device, double unitScale);
    void applyFont();
    void requireActive(const char* where) const;

    std::unique_ptr<QPagedPaintDevice> m_job;  // declared before the painter: the painter ends first
    QPaintDevice* m_device = nullptr;
    QPainter m_painter;
    double m_scale = 1.0;  // device pixels per unit
    QFont m_textFont;      // the current font at TextScale times its size, for exact text widths
    QString m_family = QStringLiteral("Helvetica");
    double m_size = 12;
    bool m_bold = false;
    double m_penWidth = 1;
    QColor m_color = Qt::black;
    int m_pages = 1;
};

}  // namespace platform
