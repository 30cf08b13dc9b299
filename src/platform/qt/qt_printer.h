#pragma once

#include "platform/printer.h"

class QPrinter;

// The system's page setup and printer dialogs over QPrinter. A job prints in points from the
// printable area's top-left corner (the graphics context maps them to the printer's resolution).
class QtPrinter : public platform::Printer {
public:
    bool pageSetup(QPageLayout& layout) override;
    std::unique_ptr<platform::Graphics> openPrinter(const std::optional<QPageLayout>& layout) override;

    // What a job is set to before the dialog: the layout when there is one; otherwise US Letter,
    // which the reports are laid out for, unless the printer names a page size of its own. A job
    // printed to a file is named after the job name (a report's kind, date and time), so no
    // report's file replaces another's.
    static void prepare(QPrinter& printer, const std::optional<QPageLayout>& layout, const QString& jobName);
};
