/*
 * Carries out the application object's requests on the actual widgets and keeps no state of its
 * own. The About, menu bar and updater windows are reached through their instance() accessors,
 * while the connect and station settings dialogs are built on the stack and run with exec(), so
 * those calls return only after the dialog has closed.
 */
#include "app/app_shell_gui.h"

#include "app/app.h"

#include "app/connect_window.h"
#include "app/data_updater_window.h"
#include "main_window/about_window.h"
#include "main_window/menu_bar_gui.h"
#include "reports/meal_report_window.h"
#include "settings/station_settings_window.h"

#include <QApplication>
#include <QCoreApplication>
#include <QProgressBar>
#include <QTimer>
#include <limits>

void GuiShell::showAbout()
{
    About& about = About::instance();
    about.show();
    about.raise();
}

void GuiShell::applyWebServiceSettings()
{
    About::instance().applyWebService();
}

void GuiShell::setSchoolLines(const QString& name, const QString& address, const QString& csz, const QString& phone)
{
    About& about = About::instance();
    about.Registered->setText(name);
    about.schooladdrs->setText(address);
    about.csz->setText(csz);
    about.phone->setText(phone);
}

void GuiShell::setQEVLast(const QString& text)
{
    About::instance().QEVLast->setText(text);
}

void GuiShell::qevTimerCheck()
{
    About::instance().QEVTimerCheck();
}

void GuiShell::qevRecount()
{
    // Tested before instance() is called, so a recount without an About window does nothing.
    if (About::exists())
        About::instance().QEVInfoUpdate();
}

void GuiShell::menuOn()
{
    Menu::instance().MenuOn();
}

void GuiShell::menuOff()
{
    Menu::instance().menuOff();
}

void GuiShell::menuOnMaster()
{
    Menu::instance().MenuOnMaster();
}

void GuiShell::closeFrontWindow()
{
    // The window in front, as its close box would close it; the main window's close ends the program.
    QWidget* front = QApplication::activeWindow();
    // activeWindow() is null when no window of the program is active; a window that About does not
    // list stays open.
    if (front && About::openWindows().contains(front))
        front->close();
}

void GuiShell::showConnect(const QString& host)
{
    Connect window;
    // With an empty host the field stays blank; the port keeps its preset either way.
    if (!host.isEmpty())
        window.Host->setText(host);
    window.exec();
}

void GuiShell::showUpdater()
{
    DataUpdaterWindow::instance();
}

void GuiShell::quit()
{
    // The zero timer lets the calling step finish first. It also works before the event loop has
    // started, when a direct quit() would have no effect.
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
}

bool GuiShell::mealReportPrintSpecial()
{
    return MealReport::exists() && MealReport::instance().PrintSpecial;
}

void GuiShell::setUploadProgress(qint64 maximum, qint64 value)
{
    QProgressBar* bar = About::instance().ULProgress;
    // The bar counts in ints; large uploads are shown in kilobytes.
    const int shift = maximum > std::numeric_limits<int>::max() ? 10 : 0;
    // One shift serves both numbers, so the proportion holds: a maximum of 3,000,000,000 with
    // value 1,500,000,000 becomes 2,929,687 and 1,464,843.
    bar->setMaximum(static_cast<int>(maximum >> shift));
    bar->setValue(static_cast<int>(value >> shift));
}

void GuiShell::showStationSettings()
{
    platform::Question q;
    q.message = QStringLiteral("The data file has been created. Would you like to enter the school's name and this "
                               "station's settings now?");
    q.explanation = QStringLiteral("They can be changed later under Preferences, \"Station Settings...\".");
    q.buttons = {QStringLiteral("Station Settings"), QStringLiteral("Later")};
    // The answer is compared by caption, so this text must match the entry in q.buttons; with
    // another answer the dialog is skipped.
    if (app().ui().ask(q) != QLatin1String("Station Settings"))
        return;
    StationSettingsWnd window;
    window.exec();
}
