/*
 * Prints jobs into numbered PDF files and turns page layouts into text and back. Each dialog call
 * counts itself and takes one queued answer if there is one; a confirmed print job is recorded,
 * then its configured writer passes to a Graphics that owns it. The text functions are a pair: the
 * reader accepts what the writer produces for an ordinary layout, but checks each part and returns
 * nothing rather than a partly filled layout.
 */
#include "platform/printer.h"

#include <QDir>
#include <QPdfWriter>
#include <QRegularExpression>

namespace platform {

PdfPrinter::PdfPrinter(const QString& folder) : m_folder(folder) {}

QPageLayout PdfPrinter::defaultLayout()
{
    return QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Point);
}

bool PdfPrinter::pageSetup(QPageLayout& layout)
{
    ++pageSetupDialogs;
    if (!pageSetupAnswers.empty()) {
        const bool confirmed = pageSetupAnswers.front();
        pageSetupAnswers.pop_front();
        if (!confirmed)
            return false;
    }
    // With no choice set, confirming leaves the caller's layout as it is, and only an invalid one
    // is replaced.
    if (pageSetupChoice)
        layout = *pageSetupChoice;
    else if (!layout.isValid())
        layout = defaultLayout();
    return true;
}

std::unique_ptr<Graphics> PdfPrinter::openPrinter(const std::optional<QPageLayout>& layout)
{
    ++printerDialogs;
    lastLayout = layout;
    // Taken before the answer is known, so a cancelled dialog uses the name up and it cannot pass
    // to a later job.
    const QString jobName = takeJobName();
    if (!printerAnswers.empty()) {
        const bool confirmed = printerAnswers.front();
        printerAnswers.pop_front();
        if (!confirmed)
            return nullptr;
    }
    // Numbered by jobs begun, not by dialogs shown: after two confirmed jobs and a cancelled one,
    // the next file is job3.pdf.
    const QString file = QDir(m_folder).filePath(QStringLiteral("job%1.pdf").arg(files.size() + 1));
    files << file;
    jobNames << jobName;
    auto writer = std::make_unique<QPdfWriter>(file);
    // A fine resolution, so that pictures keep their detail; the graphics still work in points.
    writer->setResolution(1200);
    // Set before the Graphics is made, because its constructor starts painting and with that the
    // first page.
    writer->setPageLayout(layout ? *layout : defaultLayout());
    return std::make_unique<Graphics>(std::move(writer));
}

QString pageLayoutText(const QPageLayout& layout)
{
    const QSizeF size = layout.pageSize().size(QPageSize::Point);
    const QMarginsF m = layout.margins(QPageLayout::Point);
    // Two decimals with the trailing zeros cut, and the point too when nothing follows it: 612.00
    // gives 612, 12.50 gives 12.5.
    auto n = [](double v) { return QString::number(v, 'f', 2).remove(QRegularExpression(QStringLiteral("\\.?0+$"))); };
    return QStringLiteral("size=%1x%2;orientation=%3;margins=%4,%5,%6,%7")
        .arg(n(size.width()), n(size.height()),
             layout.orientation() == QPageLayout::Landscape ? QStringLiteral("landscape") : QStringLiteral("portrait"),
             n(m.left()), n(m.top()), n(m.right()), n(m.bottom()));
}

std::optional<QPageLayout> pageLayoutFromText(const QString& text)
{
    QSizeF size;
    std::optional<QPageLayout::Orientation> orientation;
    std::optional<QMarginsF> margins;
    auto number = [](const QString& s, bool* ok) {
        const double v = s.trimmed().toDouble(ok);
        if (*ok && (v < 0 || v > 100000))
            *ok = false;
        return v;
    };
    // Parts may come in any order; an unknown key with a value is skipped, and a repeated key
    // replaces the earlier value.
    for (const QString& part : text.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const int eq = part.indexOf(QLatin1Char('='));
        if (eq < 0)
            return std::nullopt;
        const QString key = part.left(eq).trimmed().toLower();
        const QString value = part.mid(eq + 1).trimmed();
        if (key == QLatin1String("size")) {
            const QStringList wh = value.split(QLatin1Char('x'));
            bool ok1 = false, ok2 = false;
            if (wh.size() != 2)
                return std::nullopt;
            size = QSizeF(number(wh[0], &ok1), number(wh[1], &ok2));
            if (!ok1 || !ok2 || size.width() < 1 || size.height() < 1)
                return std::nullopt;
        } else if (key == QLatin1String("orientation")) {
            if (value.compare(QLatin1String("portrait"), Qt::CaseInsensitive) == 0)
                orientation = QPageLayout::Portrait;
            else if (value.compare(QLatin1String("landscape"), Qt::CaseInsensitive) == 0)
                orientation = QPageLayout::Landscape;
            else
                return std::nullopt;
        } else if (key == QLatin1String("margins")) {
            const QStringList v = value.split(QLatin1Char(','));
            if (v.size() != 4)
                return std::nullopt;
            bool ok[4];
            margins = QMarginsF(number(v[0], &ok[0]), number(v[1], &ok[1]), number(v[2], &ok[2]), number(v[3], &ok[3]));
            if (!ok[0] || !ok[1] || !ok[2] || !ok[3])
                return std::nullopt;
        }
    }
    // A size that was never given is still the default QSizeF, which counts as empty, so all three
    // parts are required.
    if (size.isEmpty() || !orientation || !margins)
        return std::nullopt;
    // Margins are measured on the sheet as turned: 612x792 in landscape is 792 wide, so side
    // margins of 350 each fit (700 is below 792), while in portrait they are refused.
    const QSizeF sheet = *orientation == QPageLayout::Landscape ? size.transposed() : size;
    if (margins->left() + margins->right() >= sheet.width() || margins->top() + margins->bottom() >= sheet.height())
        return std::nullopt;
    QPageLayout layout(QPageSize(size, QPageSize::Point), *orientation, *margins, QPageLayout::Point);
    // Margins that leave no room on the sheet are refused by the layout.
    if (!layout.isValid() || layout.margins(QPageLayout::Point) != *margins)
        return std::nullopt;
    return layout;
}

}  // namespace platform
