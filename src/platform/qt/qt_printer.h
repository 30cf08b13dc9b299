#pragma once

#include "platform/printer.h"

// The system's page setup and printer dialogs over QPrinter. A job prints in points from the
// printable area's top-left corner (the graphics context maps them to the printer's resolution).
class QtPrinter : public platform::Printer {
public:
    bool pageSetup(QPageLayout& layout) override;
    std::unique_ptr<platform::Graphics> openPrinter(const std::optional<QPageLayout>& layout) override;
};
