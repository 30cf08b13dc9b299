/*
 * Draws barcodes with ThreeOfNine and checks them in two ways: a printed PDF is read back by a
 * barcode reader, and pictures are examined pixel by pixel. For the pictures, drawBarcode paints
 * one code on a white image and barsOnRow turns a row of it into a list of bars, whose positions
 * the tests compare with the 16-point glyph grid. The remaining tests cover the drawing state left
 * on the context and the call without a context.
 */
#include "print_fixture.h"
#include "ui/three_of_nine.h"

namespace {

using BarcodeTest = PrintFixture;

TEST_F(BarcodeTest, PrintedBarcodesScanAsTheIdsDigits)
{
    struct Case {
        QString id, scanned;
    };
    const QVector<Case> cases = {
        {QStringLiteral("1234"), QStringLiteral("1234")},
        {QStringLiteral(" 1234 "), QStringLiteral("1234")},
        {QStringLiteral("12-34"), QStringLiteral("1234")},
        {QStringLiteral("12 34"), QStringLiteral("1234")},
        {QStringLiteral("7"), QStringLiteral("7")},
        {QStringLiteral("90817263544536271809"), QStringLiteral("90817263544536271809")},
        // Only the first 20 characters count.
        {QStringLiteral("1234567890123456789054321"), QStringLiteral("12345678901234567890")},
    };
    const QString pdf = print([&](platform::Graphics& g) {
        for (int i = 0; i < cases.size(); ++i) {
            // The page is turned only between barcodes, so case i stands on page i and no blank
            // page comes first.
            if (i > 0)
                g.nextPage();
            ThreeOfNine::PrintBarcode(&g, cases[i].id, 72, 100);
        }
    });
    const QStringList scanned = readBarcodes(pdf);
    // The loop below indexes scanned by case number, so a differing count has to stop the test
    // here.
    ASSERT_EQ(scanned.size(), cases.size()) << scanned.join(',').toStdString();
    for (int i = 0; i < cases.size(); ++i)
        EXPECT_EQ(scanned[i], QStringLiteral("CODE-39:") + cases[i].scanned) << cases[i].id.toStdString();
}

// The columns [from, to) that hold ink on one row of a picture.
QVector<QPair<int, int>> barsOnRow(const QImage& image, int y)
{
    QVector<QPair<int, int>> bars;
    int start = -1;
    // x runs one past the last column, where ink is false, so a bar touching the right edge is
    // still closed and recorded.
    for (int x = 0; x <= image.width(); ++x) {
        // The width check comes first and keeps pixel() from being called outside the image.
        const bool ink = x < image.width() && qGray(image.pixel(x, y)) < 128;
        if (ink && start < 0)
            start = x;
        if (!ink && start >= 0) {
            bars.append({start, x});
            start = -1;
        }
    }
    return bars;
}

QImage drawBarcode(const QString& id, qint64 x, qint64 y)
{
    QImage image(420, 60, QImage::Format_RGB32);
    image.fill(Qt::white);
    platform::Graphics g(&image);
    ThreeOfNine::PrintBarcode(&g, id, x, y);
    // Painting is ended before the image is handed back, so that no painter is still active on it.
    g.end();
    return image;
}

TEST_F(BarcodeTest, GlyphsSitSixteenPointsApartFromXWithTheirTopsAtY)
{
    const QImage image = drawBarcode(QStringLiteral("1234"), 10, 5);
    const auto bars = barsOnRow(image, 20);
    // Five bars per glyph, six glyphs: "*", 1, 2, 3, 4, "*".
    ASSERT_EQ(bars.size(), 30);
    // Every fifth bar opens a glyph: for x = 10 the glyphs start at 10, 26, 42, 58, 74 and 90.
    for (int k = 0; k < 6; ++k)
        EXPECT_EQ(bars[5 * k].first, 10 + 16 * k) << "glyph " << k;
    // The stop glyph ends one point short of its 16.
    EXPECT_EQ(bars.last().second, 10 + 16 * 5 + 15);
    // Start and stop: narrow bar, wide space, narrow bar, narrow space, wide bar, ...
    EXPECT_EQ(bars[0], qMakePair(10, 11));
    // The wide space covers columns 11 to 13, and the narrow one is column 15 alone.
    EXPECT_EQ(bars[1], qMakePair(14, 15));
    EXPECT_EQ(bars[2], qMakePair(16, 19));
    EXPECT_TRUE(barsOnRow(image, 4).isEmpty());
    EXPECT_EQ(barsOnRow(image, 5).size(), 30);
    EXPECT_EQ(barsOnRow(image, 5 + ThreeOfNine::GlyphHeight - 1).size(), 30);
    EXPECT_TRUE(barsOnRow(image, 5 + ThreeOfNine::GlyphHeight).isEmpty());
    // After a draw, move holds the x at which a further glyph would start: 106 here, one column
    // past the gap at 105.
    EXPECT_EQ(ThreeOfNine::move, 10 + 16 * 6);
    EXPECT_EQ(ThreeOfNine::GR, nullptr);

    // Blanks at the ends and characters that are no digits change nothing.
    for (const char* same : {" 1234 ", "12-34", "12 34", "\t1a2b3c4"})
        EXPECT_EQ(drawBarcode(QString::fromUtf8(same), 10, 5), image) << same;
}

TEST_F(BarcodeTest, WithoutDigitsOnlyStartAndStopAreDrawn)
{
    for (const char* id : {"", "    ", "ABC"}) {
        const auto bars = barsOnRow(drawBarcode(QString::fromUtf8(id), 30, 5), 20);
        ASSERT_EQ(bars.size(), 10) << id;
        EXPECT_EQ(bars.first().first, 30);
        EXPECT_EQ(bars[5].first, 46);
        EXPECT_EQ(bars.last().second, 46 + 15);
    }
    // 25 digits: the start, 20 digits and the stop at x + 336.
    const auto bars = barsOnRow(drawBarcode(QStringLiteral("1234567890123456789054321"), 0, 5), 20);
    // 22 glyphs of five bars; the stop is glyph 21, so it starts at 21 * 16 = 336.
    ASSERT_EQ(bars.size(), 22 * 5);
    EXPECT_EQ(bars[21 * 5].first, 336);
}

TEST_F(BarcodeTest, LeavesTheContextBlackWithPenWidthZero)
{
    QImage image(200, 60, QImage::Format_RGB32);
    image.fill(Qt::white);
    platform::Graphics g(&image);
    // Red and a width of 3 differ from the expected end state, so the checks show that
    // PrintBarcode itself set black and 0.
    g.setForeColor(Qt::red);
    g.setPenWidth(3);
    ThreeOfNine::PrintBarcode(&g, QStringLiteral("5"), 10, 5);
    EXPECT_EQ(g.foreColor(), QColor(0, 0, 0));
    EXPECT_EQ(g.penWidth(), 0);
}

TEST_F(BarcodeTest, NoContextIsPassedToTheCaller)
{
    EXPECT_THROW(ThreeOfNine::PrintBarcode(nullptr, QStringLiteral("12"), 0, 0), platform::NilObjectException);
    EXPECT_TRUE(ui().messages.isEmpty());
}

}  // namespace
