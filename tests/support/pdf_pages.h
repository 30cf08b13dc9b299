#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

// Reading printed PDF files back with the poppler and zbar tools.

// One word as pdftotext -bbox places it: page from 1, box in points from the page's top-left.
struct PdfWord {
    int page = 0;
    double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    QString text;
    // The baseline of a Helvetica-like font of the given size (its descent lies below it).
    double baseline(double size = 10) const { return yMax - 0.299 * size; }
};

struct PdfPages {
    int pageCount = 0;
    QVector<PdfWord> words;

    // Words of a page (0 = every page) equal to the text.
    QVector<PdfWord> find(const QString& text, int page = 0) const;
    // The words of one line: same page, baseline within 1 point of y, in x order, joined by blanks.
    QString lineAt(int page, double baseline, double size = 10) const;
    // The first word found, or an empty word with page 0.
    PdfWord first(const QString& text, int page = 0) const;
};

// pdftotext -bbox of the file; a test failure when the tool fails.
PdfPages readPdf(const QString& pdf);
// The plain text (pdftotext -layout).
QString pdfText(const QString& pdf);
// Every barcode zbarimg finds on the pages rasterised at the given resolution, as "TYPE:data".
QStringList readBarcodes(const QString& pdf, int dpi = 300);
