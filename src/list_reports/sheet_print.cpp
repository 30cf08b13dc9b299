/*
 * Runs page setup and then opens the printer, returning the graphics with the paper's corner as an
 * offset; a cancelled page setup returns an empty Job.
 */
#include "list_reports/sheet_print.h"

#include "app/app.h"
#include "platform/printer.h"
#include "ui/printing.h"

#include <cmath>

namespace SheetPrint {

Job Open(const QString& kind)
{
    Printing::NameJob(kind);
    QPageLayout layout = Printing::PageSetupPrefsLayout().value_or(QPageLayout());
    if (!app().printer().pageSetup(layout))
        return {};
    if (!layout.isValid())
        layout = platform::PdfPrinter::defaultLayout();
    Job job;
    job.g = Printing::OpenPrinter(layout);
    const QMarginsF margins = layout.margins(QPageLayout::Point);
    // Negative because the corner lies outside the printable area: a left margin of 18.7 points
    // gives -18.
    job.pageLeft = -static_cast<qint64>(std::trunc(margins.left()));
    job.pageTop = -static_cast<qint64>(std::trunc(margins.top()));
    return job;
}

}  // namespace SheetPrint
