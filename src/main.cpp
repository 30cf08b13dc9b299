/*
 * Sets up the Qt application, reads the command line, gives the shared App its paths, user
 * interface, printer and shell, then runs the event loop between the App's opening and closing
 * steps.
 */
#include "app/app.h"
#include "app/app_shell_gui.h"
#include "platform/qt/qt_printer.h"
#include "platform/qt/qt_ui.h"
#include "ui/file_types.h"
#include "ui/progress_window.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>

int main(int argc, char* argv[])
{
    // Windows are laid out in points, as the office staff know them; one point is one pixel, so
    // text sizes keep their proportion to the controls they sit in.
    qputenv("QT_FONT_DPI", "72");
    QApplication application(argc, argv);
    FileTypes::RegisterAll();
    QApplication::setApplicationName(QStringLiteral("Cantora"));
    // Closing or hiding the last window does not end the event loop; the program has to ask for
    // its end.
    QApplication::setQuitOnLastWindowClosed(false);

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("School food-service accounts and lunchroom till"));
    parser.addHelpOption();
    QCommandLineOption folder(QStringLiteral("program-folder"),
                              QStringLiteral("The folder of the data file, connect script, window places and station "
                                             "settings (default: the program's own folder)."),
                              QStringLiteral("folder"));
    parser.addOption(folder);
    parser.process(application);

    AppScope scope;
    App& a = app();
    platform::Paths paths;
    if (parser.isSet(folder))
        paths.setProgramFolder(QDir(parser.value(folder)).absolutePath());
    a.setPaths(paths);
    a.setUi(std::make_unique<QtUi>());
    a.setPrinter(std::make_unique<QtPrinter>());
    Progress::install();
    GuiShell shell;
    a.setShell(&shell);

    a.Event_Open();
    int rc = 0;
    // If ending() is already true after the opening, the loop is skipped, Event_Close still runs
    // and the result is 0.
    if (!a.ending())
        rc = application.exec();
    a.Event_Close();
    // The shell lives on main's stack, so the App's pointer to it is cleared before it is
    // destroyed.
    a.setShell(nullptr);
    return rc;
}
