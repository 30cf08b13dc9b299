/*
 * Runs the poppler and zbar command-line tools on a PDF and turns their standard output into
 * values a test can compare. readPdf parses the XML of pdftotext into one flat word list, which
 * find, first and lineAt search without starting a tool again. pdfText and readBarcodes start
 * their tools at every call. A tool that hangs or cannot start fails the test without ending it,
 * and the caller goes on with empty output.
 */
#include "support/pdf_pages.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>

namespace {

// Waits two minutes (120000 ms) at most. A caller that passes exitCode judges the code itself, so
// a nonzero one is no failure here; after a timeout exitCode keeps the value it had.
QByteArray run(const QString& program, const QStringList& args, int* exitCode = nullptr)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(120000)) {
        ADD_FAILURE() << program.toStdString() << " did not finish";
        return {};
    }
    if (exitCode)
        *exitCode = p.exitCode();
    else if (p.exitCode() != 0)
        ADD_FAILURE() << program.toStdString() << " failed: " << p.readAllStandardError().toStdString();
    return p.readAllStandardOutput();
}

}  // namespace

QVector<PdfWord> PdfPages::find(const QString& text, int page) const
{
    QVector<PdfWord> out;
    for (const PdfWord& w : words)
        if (w.text == text && (page == 0 || w.page == page))
            out << w;
    return out;
}

PdfWord PdfPages::first(const QString& text, int page) const
{
    const QVector<PdfWord> all = find(text, page);
    return all.isEmpty() ? PdfWord{} : all.first();
}

QString PdfPages::lineAt(int page, double baseline, double size) const
{
    QVector<PdfWord> line;
    // With size 10, a word whose yMax is 102.99 has its baseline at 100, so it is on the line for
    // a baseline above 99 and below 101.
    for (const PdfWord& w : words)
        if (w.page == page && std::abs(w.baseline(size) - baseline) < 1.0)
            line << w;
    std::sort(line.begin(), line.end(), [](const PdfWord& a, const PdfWord& b) { return a.xMin < b.xMin; });
    QStringList texts;
    for (const PdfWord& w : line)
        texts << w.text;
    return texts.join(QLatin1Char(' '));
}

PdfPages readPdf(const QString& pdf)
{
    PdfPages pages;
    const QByteArray xml = run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    QXmlStreamReader reader(xml);
    // atEnd also turns true on a parse error, so the empty output of a failed run ends the loop
    // with no pages.
    while (!reader.atEnd()) {
        reader.readNext();
        if (!reader.isStartElement())
            continue;
        if (reader.name() == QLatin1String("page")) {
            ++pages.pageCount;
        } else if (reader.name() == QLatin1String("word")) {
            PdfWord w;
            w.page = pages.pageCount;
            const auto a = reader.attributes();
            w.xMin = a.value(QLatin1String("xMin")).toDouble();
            w.yMin = a.value(QLatin1String("yMin")).toDouble();
            w.xMax = a.value(QLatin1String("xMax")).toDouble();
            w.yMax = a.value(QLatin1String("yMax")).toDouble();
            // Moves the reader on to the end tag, so the attributes must be taken before it.
            w.text = reader.readElementText();
            pages.words << w;
        }
    }
    return pages;
}

QString pdfText(const QString& pdf)
{
    return QString::fromUtf8(run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")}));
}

QStringList readBarcodes(const QString& pdf, int dpi)
{
    QTemporaryDir dir;
    run(QStringLiteral("pdftoppm"),
        {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-png"), pdf, dir.filePath(QStringLiteral("page"))});
    QStringList found;
    // pdftoppm pads the page numbers to one width, so name order is page order.
    for (const QString& png : QDir(dir.path()).entryList({QStringLiteral("*.png")}, QDir::Files, QDir::Name)) {
        int code = 0;
        // zbarimg ends with 4 when it finds no barcode on the picture.
        const QByteArray out =
            run(QStringLiteral("zbarimg"), {QStringLiteral("-q"), dir.filePath(png)}, &code);
        for (const QByteArray& line : out.split('\n'))
            if (!line.trimmed().isEmpty())
                found << QString::fromUtf8(line.trimmed());
    }
    return found;
}
