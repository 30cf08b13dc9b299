#include "platform/qt/qt_printer.h"

#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QDir>
#include <QFileInfo>
#include <QPrinter>
#include <QPrinterInfo>

bool QtPrinter::pageSetup(QPageLayout& layout)
{
    // The dialog opens on the paper every printout starts from, not on the locale's own default.
    QPrinter printer(QPrinter::HighResolution);
    prepare(printer, layout.isValid() ? std::optional<QPageLayout>(layout) : std::nullopt, QString());
    QPageSetupDialog dialog(&printer);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    layout = printer.pageLayout();
    return true;
}

std::unique_ptr<platform::Graphics> QtPrinter::openPrinter(const std::optional<QPageLayout>& layout)
{
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    prepare(*printer, layout, takeJobName());
    QPrintDialog dialog(printer.get());
    if (dialog.exec() != QDialog::Accepted)
        return nullptr;
    return std::make_unique<platform::Graphics>(std::move(printer));
}

void QtPrinter::prepare(QPrinter& printer, const std::optional<QPageLayout>& layout, const QString& jobName)
{
    if (layout && layout->isValid()) {
        printer.setPageLayout(*layout);
    } else {
        const QPrinterInfo info(printer);
        if (info.isNull() || !info.defaultPageSize().isValid())
            printer.setPageSize(QPageSize(QPageSize::Letter));
    }
    if (!jobName.isEmpty()) {
        // The name stays one file name inside the folder whatever the report kind holds.
        QString name = jobName;
        for (QChar& c : name)
            if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':'))
                c = QLatin1Char('_');
        printer.setDocName(name);
        // Printing to a file offers a file of this name, never the last job's.
        if (!printer.outputFileName().isEmpty())
            printer.setOutputFileName(QFileInfo(printer.outputFileName()).dir().filePath(name + QStringLiteral(".pdf")));
    }
}
