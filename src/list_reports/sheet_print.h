#pragma once

#include "platform/graphics.h"

#include <QString>
#include <QtGlobal>
#include <memory>

// Opening a print job on sheets of labels or letters, placed from the paper's edges.
namespace SheetPrint {

struct Job {
    std::unique_ptr<platform::Graphics> g;  // nothing when a dialog was cancelled
    // The paper's top-left corner in the graphics, whose origin is the printable area.
    qint64 pageLeft = 0;
    qint64 pageTop = 0;
};

// The page setup dialog from the kept setup (this print's choice is not kept; a choice without a
// valid page prints on the default page), then the printer dialog.
// The job is named after the kind of sheets ("Mailing Labels", "Letters").
Job Open(const QString& kind);

}  // namespace SheetPrint
