#pragma once

#include "families/families_window.h"
#include "main_window/launcher_windows_gui.h"
#include "support/offscreen.h"

#include <QPointer>
#include <QPushButton>

// The Family Manager opened as the launcher opens it and its "Resyncronize and Close" pressed, as
// the office does after linking children. True when the window closed (the run went through).
inline bool pressResynchronizeAndClose()
{
    WindowDirectory().show(QStringLiteral("Families"));
    offscreen::settle();
    QPointer<Families> w = &Families::instance();
    w->ClearFamily1->click();
    offscreen::settle();
    const bool closed = w.isNull() || !w->isVisible();
    offscreen::deleteWorkingWindows();
    offscreen::settle();
    return closed;
}
