/*
 * Declares the widget side of the AppShell interface, so that code holding an AppShell can drive
 * the windows without including their headers.
 */
#pragma once

#include "app/app_shell.h"

// The application object's view of the program's windows, on Qt widgets.
class GuiShell : public AppShell {
public:
    void showAbout() override;
    void applyWebServiceSettings() override;
    void setSchoolLines(const QString& name, const QString& address, const QString& csz, const QString& phone) override;
    void setQEVLast(const QString& text) override;
    void qevTimerCheck() override;
    void qevRecount() override;
    void menuOn() override;
    void menuOff() override;
    void menuOnMaster() override;
    void closeFrontWindow() override;
    void showConnect(const QString& host) override;
    void showUpdater() override;
    // Returns at once; the program ends when the event loop next runs.
    void quit() override;
    bool mealReportPrintSpecial() override;
    // Both numbers must be in the same unit, as they are scaled together.
    void setUploadProgress(qint64 maximum, qint64 value) override;
    void showStationSettings() override;
};
