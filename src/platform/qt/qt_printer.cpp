#include "platform/qt/qt_printer.h"

#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>

bool QtPrinter::pageSetup(QPageLayout& layout)
{
    QPrinter printer(QPrinter::HighResolution);
    if (layout.isValid())
        printer.setPageLayout(layout);
    QPageSetupDialog dialog(&printer);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    layout = printer.pageLayout();
    return true;
}

std::unique_ptr<platform::Graphics> QtPrinter::openPrinter(const std::optional<QPageLayout>& layout)
{
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    if (layout && layout->isValid())
        printer->setPageLayout(*layout);
    QPrintDialog dialog(printer.get());
    if (dialog.exec() != QDialog::Accepted)
        return nullptr;
    return std::make_unique<platform::Graphics>(std::move(printer));
}
