#include "platform/graphics.h"

#include <QFontMetricsF>
#include <QPagedPaintDevice>

namespace platform {

namespace {

// Texts are laid out with a font this many times their size and drawn scaled back down: the font
// engine rounds sizes to whole pixels and advances to 1/64 pixel, which at the size itself would put
// a column of figures a fraction of a point off.
constexpr double TextScale = 64;

}  // namespace

Graphics::Graphics(std::unique_ptr<QPagedPaintDevice> device) : m_job(std::move(device))
{
    if (m_job)
        start(m_job.get(), m_job->logicalDpiX() / 72.0);
}

Graphics::Graphics(QPaintDevice* picture)
{
    if (picture)
        start(picture, 1.0);
}

Graphics::~Graphics()
{
    end();
}

void Graphics::start(QPaintDevice* device, double unitScale)
{
    m_device = device;
    m_scale = unitScale;
    if (!m_painter.begin(device))
        return;
    m_painter.setRenderHint(QPainter::Antialiasing, false);
    m_painter.scale(m_scale, m_scale);
    applyFont();
}

bool Graphics::isActive() const
{
    return m_painter.isActive();
}

void Graphics::end()
{
    if (m_painter.isActive())
        m_painter.end();
}

void Graphics::requireActive(const char* where) const
{
    if (!m_painter.isActive())
        throw NilObjectException(where);
}

void Graphics::applyFont()
{
    if (!m_painter.isActive())
        return;
    QFont font(m_family);
    font.setBold(m_bold);
    font.setHintingPreference(QFont::PreferNoHinting);
    const int dpi = m_device->logicalDpiY() > 0 ? m_device->logicalDpiY() : 72;
    m_textFont = font;
    m_textFont.setPointSizeF(m_size * TextScale * 72.0 / dpi);
    // The painter's transform turns units into device pixels, so the painter's own font is sized for
    // the untransformed device: `size` device pixels before the transform are `size` units after it.
    font.setPointSizeF(m_size * 72.0 / dpi);
    m_painter.setFont(font);
}

void Graphics::setTextFont(const QString& family)
{
    m_family = family;
    applyFont();
}

void Graphics::setTextSize(double size)
{
    m_size = size;
    applyFont();
}

void Graphics::setBold(bool bold)
{
    m_bold = bold;
    applyFont();
}

double Graphics::stringWidth(const QString& text)
{
    requireActive("stringWidth");
    return QFontMetricsF(m_textFont, m_device).horizontalAdvance(text) / TextScale;
}

double Graphics::ascent()
{
    requireActive("ascent");
    return QFontMetricsF(m_textFont, m_device).ascent() / TextScale;
}

double Graphics::descent()
{
    requireActive("descent");
    return QFontMetricsF(m_textFont, m_device).descent() / TextScale;
}

void Graphics::drawString(const QString& text, double x, double y)
{
    requireActive("drawString");
    m_painter.save();
    m_painter.translate(x, y);
    m_painter.scale(1 / TextScale, 1 / TextScale);
    m_painter.setFont(m_textFont);
    m_painter.setPen(QPen(m_color));
    m_painter.drawText(QPointF(0, 0), text);
    m_painter.restore();
}

void Graphics::drawLine(double x1, double y1, double x2, double y2)
{
    requireActive("drawLine");
    QPen pen(m_color);
    pen.setWidthF(m_penWidth < 1 ? 1.0 : m_penWidth);
    pen.setCapStyle(Qt::FlatCap);
    m_painter.setPen(pen);
    m_painter.drawLine(QPointF(x1, y1), QPointF(x2, y2));
}

void Graphics::fillRect(double x, double y, double width, double height)
{
    requireActive("fillRect");
    m_painter.fillRect(QRectF(x, y, width, height), m_color);
}

void Graphics::drawPicture(const QImage& picture, double x, double y)
{
    requireActive("drawPicture");
    if (picture.isNull())
        throw NilObjectException("drawPicture");
    m_painter.drawImage(QRectF(x, y, picture.width(), picture.height()), picture);
}

bool Graphics::nextPage()
{
    if (!m_job || !m_painter.isActive())
        return false;
    if (!m_job->newPage())
        return false;
    ++m_pages;
    return true;
}

double Graphics::width() const
{
    return m_device ? m_device->width() / m_scale : 0;
}

double Graphics::height() const
{
    return m_device ? m_device->height() / m_scale : 0;
}

}  // namespace platform
