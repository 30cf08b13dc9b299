#pragma once

#include "platform/graphics.h"

#include <QColor>
#include <QDate>
#include <QImage>
#include <QPageLayout>
#include <QString>
#include <QVariant>
#include <QVector>
#include <memory>
#include <optional>

// A small banded report engine: a layout of sections (page header, the detail of a group once per
// data row, page footer) holding labels, data-bound fields, lines, the run date and the page number,
// measured in inches, run over a data source into a paged document that a window can show page by
// page and that can be printed into a print job already open.

// The rows a report reads, one at a time. `Eof` is the data set's end test (EOF is a macro of the C
// library, so the name cannot be used in C++).
class ReportDataSource {
public:
    virtual ~ReportDataSource() = default;
    // Back to the first row.
    virtual void Run() = 0;
    // True once the current row has passed the last one.
    virtual bool Eof() = 0;
    // On to the next row; the result means nothing to the engine.
    virtual bool NextRecord() = 0;
    virtual QVariant Field(const QString& name) = 0;
    virtual QVariant Field(int index) = 0;
    // The engine's type code of a field (5 is text).
    virtual qint64 Type(const QString& name) = 0;
};

// One control of a section. Positions and sizes in inches from the section's top-left corner.
struct ReportControl {
    enum Kind { Label, Field, Line, DateLabel, PageNumberLabel };
    Kind kind = Label;
    QString name;
    double left = 0, top = 0, width = 0, height = 0;
    // Label: the text; Field: the placeholder shown while designing (never printed).
    QString text;
    QString dataField;  // Field: the data source's field name
    QString fontName = QStringLiteral("Helvetica");
    double size = 12;  // points
    bool bold = false;
    Qt::Alignment alignment = Qt::AlignLeft;
    QColor color = Qt::black;
    // Line: from (left, top) to (x2, y2).
    double x2 = 0, y2 = 0;

    static ReportControl label(const QString& name, double left, double top, double width, double height,
                               const QString& text, double size, bool bold = false,
                               Qt::Alignment alignment = Qt::AlignLeft);
    static ReportControl field(const QString& name, double left, double top, double width, double height,
                               const QString& dataField, double size, bool bold = false,
                               Qt::Alignment alignment = Qt::AlignLeft);
    static ReportControl line(const QString& name, double x1, double y1, double x2, double y2);
    static ReportControl dateLabel(const QString& name, double left, double top, double width, double height,
                                   double size, bool bold = false);
    static ReportControl pageNumberLabel(const QString& name, double left, double top, double width, double height,
                                         double size, bool bold = false);
};

struct ReportSection {
    QString name;
    double height = 0;  // inches
    QVector<ReportControl> controls;  // in the order added
    void add(const ReportControl& control) { controls.push_back(control); }
};

// A group prints its header once before the rows, its detail once per row and its footer after them.
struct ReportGroup {
    QString name;
    std::optional<ReportSection> header;
    ReportSection detail;
    std::optional<ReportSection> footer;
};

// The laid-out pages of one run. Each page is kept as what was placed on it, in points, so it can be
// pictured for the screen and printed sharp.
class ReportDocument {
public:
    struct Item {
        enum Kind { Text, Line } kind = Text;
        QRectF box;  // Text: the box; Line: from topLeft to bottomRight
        QString text;
        QString fontName;
        double size = 12;
        bool bold = false;
        Qt::Alignment alignment = Qt::AlignLeft;
        QColor color = Qt::black;
    };

    explicit ReportDocument(QSizeF pageSize) : m_pageSize(pageSize) {}

    qint64 PageCount() const { return m_pages.size(); }
    // Page n (from 1) as a picture, one pixel per point, white paper; a null image for no such page.
    QImage Page(qint64 n) const;
    // Draws the pages into an open print job: page 1 on the page g is on, each further page after a
    // new page.
    void Print(platform::Graphics& g) const;
    QSizeF pageSize() const { return m_pageSize; }

    // Building, for the engine.
    void addPage() { m_pages.push_back({}); }
    void add(const Item& item) { m_pages.back().push_back(item); }
    const QVector<Item>& items(qint64 n) const { return m_pages.at(n - 1); }

private:
    void drawPage(platform::Graphics& g, qint64 n) const;

    QSizeF m_pageSize;
    QVector<QVector<Item>> m_pages;
};

// A report layout in inches. Build it, then Run it over a data source.
class Report {
public:
    virtual ~Report() = default;

    std::optional<ReportSection> PageHeader;
    std::optional<ReportSection> PageFooter;
    QVector<ReportGroup> Groups;

    // Lays the report out over the data source on pages of the setup's printable area (the default
    // page when none is given). True when a document was produced.
    bool Run(ReportDataSource& data, const std::optional<QPageLayout>& setup = std::nullopt);
    // The document of the last successful run, or nothing.
    std::shared_ptr<ReportDocument> Document() const { return m_document; }

private:
    std::shared_ptr<ReportDocument> m_document;
};
