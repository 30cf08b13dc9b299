#pragma once

#include <QString>

// What the application object needs of the program's windows. The widget library gives the real
// one (the main window and friends); tests of the core give a recorder or nothing.
class AppShell {
public:
    virtual ~AppShell() = default;

    // Creates the main window on first use and makes it visible.
    virtual void showAbout() = 0;
    // The school's parent web service settings on the main window: the online-payment button and
    // the service's server under the build date.
    virtual void applyWebServiceSettings() {}
    // The four school lines of the main window: name, address, city-state-zip, telephone.
    virtual void setSchoolLines(const QString& name, const QString& address, const QString& csz,
                                const QString& phone) = 0;
    // The main window's "Last QEV: " label.
    virtual void setQEVLast(const QString& text) = 0;
    // Starts or stops the online-payment polling from App.QEVAutoCheck.
    virtual void qevTimerCheck() = 0;
    // A report posted online payments: the main window's count of the new ones is out of date and
    // is made afresh (a poll step).
    virtual void qevRecount() {}
    // Enables the menu commands and launcher buttons the station may use / disables them while a
    // working window is open.
    virtual void menuOn() = 0;
    virtual void menuOff() = 0;
    virtual void menuOnMaster() {}
    // Closes the window in front, as its close box would; nothing when no window is open.
    virtual void closeFrontWindow() {}
    // The connect window, shown modally; returns when it has closed.
    virtual void showConnect(const QString& host) = 0;
    // The updater window for data files of earlier years, not modal.
    virtual void showUpdater() = 0;
    // The meal report window's "print school by school" flag; asked only while that window is open
    // (App.MealReportOpen), so the question never creates the window.
    virtual bool mealReportPrintSpecial() { return false; }
    // The main window's upload progress bar: its maximum and value (bytes).
    virtual void setUploadProgress(qint64 maximum, qint64 value) {}
    // The station settings window, modally; returns when it has closed.
    virtual void showStationSettings() {}
    // Ends the program once control returns to the event loop.
    virtual void quit() = 0;
};
