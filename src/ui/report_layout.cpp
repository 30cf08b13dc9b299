/*
 * Lays a report out into pages of positioned items, then draws those pages to an image or a print
 * job. Report::Run walks the data source once, turning each section's controls from inches into
 * points at a running height y and adding them to the last page of a new ReportDocument. Page and
 * Print both go through drawPage, so screen and paper share the same fonts, alignment and
 * positions.
 */
#include "ui/report_layout.h"

#include "app/app.h"
#include "platform/printer.h"

#include <QLocale>

namespace {

constexpr double PointsPerInch = 72.0;

}  // namespace

ReportControl ReportControl::label(const QString& name, double left, double top, double width, double height,
                                   const QString& text, double size, bool bold, Qt::Alignment alignment)
{
    ReportControl c;
    c.kind = Label;
    c.name = name;
    c.left = left;
    c.top = top;
    c.width = width;
    c.height = height;
    c.text = text;
    c.size = size;
    c.bold = bold;
    c.alignment = alignment;
    return c;
}

ReportControl ReportControl::field(const QString& name, double left, double top, double width, double height,
                                   const QString& dataField, double size, bool bold, Qt::Alignment alignment)
{
    ReportControl c = label(name, left, top, width, height, dataField, size, bold, alignment);
    // The label call has stored the field name as text too, which is only a placeholder: the run
    // prints the value found under dataField.
    c.kind = Field;
    c.dataField = dataField;
    return c;
}

ReportControl ReportControl::line(const QString& name, double x1, double y1, double x2, double y2)
{
    ReportControl c;
    c.kind = Line;
    c.name = name;
    c.left = x1;
    c.top = y1;
    c.x2 = x2;
    c.y2 = y2;
    return c;
}

ReportControl ReportControl::dateLabel(const QString& name, double left, double top, double width, double height,
                                       double size, bool bold)
{
    ReportControl c = label(name, left, top, width, height, QString(), size, bold);
    c.kind = DateLabel;
    return c;
}

ReportControl ReportControl::pageNumberLabel(const QString& name, double left, double top, double width,
                                             double height, double size, bool bold)
{
    ReportControl c = label(name, left, top, width, height, QString(), size, bold);
    c.kind = PageNumberLabel;
    return c;
}

// ---- The document ----

QImage ReportDocument::Page(qint64 n) const
{
    // Pages count from 1 while the vector behind items() counts from 0, so this test also keeps
    // its index in range.
    if (n < 1 || n > PageCount())
        return {};
    // The page size is in points, so one point becomes one pixel; at least one pixel each way
    // keeps the image from being null.
    QImage image(qMax(1, qRound(m_pageSize.width())), qMax(1, qRound(m_pageSize.height())), QImage::Format_RGB32);
    image.fill(Qt::white);
    platform::Graphics g(&image);
    drawPage(g, n);
    g.end();
    return image;
}

void ReportDocument::Print(platform::Graphics& g) const
{
    for (qint64 n = 1; n <= PageCount(); ++n) {
        if (n > 1)
            g.nextPage();
        drawPage(g, n);
    }
}

void ReportDocument::drawPage(platform::Graphics& g, qint64 n) const
{
    for (const Item& item : items(n)) {
        g.setForeColor(item.color);
        if (item.kind == Item::Line) {
            g.setPenWidth(1);
            g.drawLine(item.box.left(), item.box.top(), item.box.right(), item.box.bottom());
            continue;
        }
        g.setTextFont(item.fontName);
        g.setTextSize(item.size);
        g.setBold(item.bold);
        // Measured only after font, size and bold are set, since the centred and right-aligned
        // positions depend on this width.
        const double width = g.stringWidth(item.text);
        double x = item.box.left();
        if (item.alignment & Qt::AlignHCenter)
            x = item.box.left() + (item.box.width() - width) / 2;
        else if (item.alignment & Qt::AlignRight)
            x = item.box.right() - width;
        const double ascent = g.ascent();
        // Centres the text's height in the box and then goes down by the ascent to the baseline. A
        // box at 100 with height 20, ascent 9 and descent 3 gives 100 + 4 + 9 = 113.
        const double baseline = item.box.top() + (item.box.height() - (ascent + g.descent())) / 2 + ascent;
        // One line, never wrapped; like every printed text of the program it is not cut at its box.
        g.drawString(item.text, x, baseline);
    }
}

// ---- The run ----

bool Report::Run(ReportDataSource& data, const std::optional<QPageLayout>& setup)
{
    // Dropped first, so that a run that returns false leaves no document from an earlier run
    // behind.
    m_document.reset();
    const QPageLayout layout = setup && setup->isValid() ? *setup : platform::PdfPrinter::defaultLayout();
    const QSizeF pageSize = layout.paintRectPoints().size();
    if (pageSize.isEmpty())
        return false;
    auto document = std::make_shared<ReportDocument>(pageSize);
    // Taken once, so every page carries the same date even when the run passes midnight.
    const QString runDate = QLocale().toString(app().clock().today(), QLocale::ShortFormat);

    qint64 page = 0;
    double y = 0;  // points from the top of the page
    const double footerHeight = PageFooter ? PageFooter->height * PointsPerInch : 0;
    // The lowest point the body may reach: a page 720 points high with a half-inch footer gives
    // 720 - 36 = 684.
    const double bottom = pageSize.height() - footerHeight;

    // Puts a section's controls at the current y and then moves y down by the section's stated
    // height, whatever its controls take up. The items go to the document's last page, so
    // startPage must have run before.
    auto place = [&](const ReportSection& section) {
        for (const ReportControl& c : section.controls) {
            ReportDocument::Item item;
            item.color = c.color;
            if (c.kind == ReportControl::Line) {
                item.kind = ReportDocument::Item::Line;
                // Built from its two end points, not from a size, so a line running up or to the
                // left keeps its direction when drawn.
                item.box = QRectF(QPointF(c.left * PointsPerInch, y + c.top * PointsPerInch),
                                  QPointF(c.x2 * PointsPerInch, y + c.y2 * PointsPerInch));
                document->add(item);
                continue;
            }
            item.box = QRectF(c.left * PointsPerInch, y + c.top * PointsPerInch, c.width * PointsPerInch,
                              c.height * PointsPerInch);
            item.fontName = c.fontName;
            item.size = c.size;
            item.bold = c.bold;
            item.alignment = c.alignment;
            switch (c.kind) {
            case ReportControl::Label: item.text = c.text; break;
            case ReportControl::DateLabel: item.text = runDate; break;
            case ReportControl::PageNumberLabel: item.text = QString::number(page); break;
            case ReportControl::Field:
                // Every value prints as text; outside a row (a header of an empty report) there is none.
                data.Type(c.dataField);
                // Group footers come after the last row, so their fields print empty. Fields in a
                // page header or footer read the row that is current when the page starts or ends.
                item.text = data.Eof() ? QString() : data.Field(c.dataField).toString();
                break;
            case ReportControl::Line: break;
            }
            document->add(item);
        }
        y += section.height * PointsPerInch;
    };
    auto endPage = [&] {
        if (PageFooter) {
            // The footer stands at a fixed height, however far down the body came.
            y = bottom;
            place(*PageFooter);
        }
    };
    auto startPage = [&] {
        document->addPage();
        ++page;
        y = 0;
        if (PageHeader)
            place(*PageHeader);
    };
    const double bodyTop = PageHeader ? PageHeader->height * PointsPerInch : 0;
    // A section that does not fit below what the page holds already goes to the next page; on an
    // otherwise empty page it is placed anyway, so a run always ends.
    auto fit = [&](const ReportSection& section) {
        // With bottom at 684, a one-inch page header and 18-point details, 34 rows fit: the last
        // ends exactly at 684, which is still allowed, and the 35th opens a new page.
        if (y > bodyTop && y + section.height * PointsPerInch > bottom) {
            // The footer has to be placed before the new page is added, or it would land on that
            // one.
            endPage();
            startPage();
        }
        place(section);
    };

    // The source is rewound before the first page starts, because the page header may already read
    // fields of the first row.
    data.Run();
    startPage();
    for (const ReportGroup& group : Groups)
        if (group.header)
            fit(*group.header);
    while (!data.Eof()) {
        // Every group prints its detail for the same row; the source moves on only after the last
        // of them.
        for (const ReportGroup& group : Groups)
            fit(group.detail);
        data.NextRecord();
    }
    // Footers run backwards so that groups nest: headers A, B are closed by footers B, A.
    for (auto it = Groups.crbegin(); it != Groups.crend(); ++it)
        if (it->footer)
            fit(*it->footer);
    // Closes the last page, which no page break has done. A source without rows still yields one
    // page with its header and footer.
    endPage();

    // Handed over only when complete, so Document() never shows a half-built run.
    m_document = document;
    return true;
}
