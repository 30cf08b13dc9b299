#pragma once

#include "platform/printer.h"
#include "support/app_fixture.h"
#include "support/pdf_pages.h"
#include "ui/printing.h"

#include <functional>

// An application whose printer writes PDF files into the test's folder.
class PrintFixture : public AppFixture {
protected:
    PrintFixture()
    {
        auto printer = std::make_unique<platform::PdfPrinter>(programFolder());
        m_printer = printer.get();
        a().setPrinter(std::move(printer));
        a().setShell(&shell());
    }

    platform::PdfPrinter& printer() { return *m_printer; }

    // One print job: draws with `draw` on its pages and returns the PDF file.
    QString print(const std::function<void(platform::Graphics&)>& draw)
    {
        auto g = Printing::OpenPrinter();
        EXPECT_TRUE(g);
        if (!g)
            return {};
        draw(*g);
        g->end();
        return printer().files.last();
    }

private:
    platform::PdfPrinter* m_printer = nullptr;
};
