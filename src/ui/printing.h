#pragma once

#include "platform/graphics.h"

#include <QPageLayout>
#include <QString>
#include <memory>
#include <optional>

// Placing one text at a fixed point of a printed page, and opening print jobs.
namespace Printing {

// The text from (x, y) plus the print offsets App.Horizontal / App.Verticle; y is the baseline.
void PRNT(platform::Graphics* g, const QString& text, qint64 x, qint64 y);
// The text right-aligned in the 100-point field from x: it starts at x + 100 - its width (cut to
// whole points). No print offsets.
void PrintLeft(platform::Graphics* g, const QString& text, qint64 x, qint64 y);
// As PrintLeft, plus the print offsets.
void PrintLft(platform::Graphics* g, const QString& text, qint64 x, qint64 y);

// The page layout kept in App.PageSetupPrefs by the page setup command; nothing when none is kept
// (or the kept text cannot be read).
std::optional<QPageLayout> PageSetupPrefsLayout();
// The page setup dialog, starting from App.PageSetupPrefs; when the user confirms, the choice is
// kept there. True when confirmed.
bool PageSetup();
// The printer dialog, starting from the layout given (the printer's defaults without one). The
// graphics of the first page, or nothing when the user cancelled or the job could not start (the
// user is told).
std::unique_ptr<platform::Graphics> OpenPrinter(const std::optional<QPageLayout>& layout = std::nullopt);
// Names the next print job after its kind and the moment it starts ("Mailing Labels 2026-12-16
// 10_30_00"): printed to a file, each printout gets a file of its own instead of replacing the
// last one. A job opened without a name is named "Printout" and its time.
void NameJob(const QString& kind);

}  // namespace Printing
