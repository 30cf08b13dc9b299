/*
 * Puts a DataUpdater's log and button state on screen in a single window. Opening it scans for
 * files at once, unless a server connection is in use: then the user gets a message and the
 * program is asked to quit. The updater's onLogChanged callback runs refresh(), which copies log,
 * caption and visibility to the widgets.
 */
#include "app/data_updater_window.h"

#include "app/app.h"
#include "ui/zrm.h"
#include "ui/help_button_widget.h"

#include <QCloseEvent>
#include <QPointer>

namespace {
// Turns null by itself when the window is deleted, so the next instance() call builds a new one.
QPointer<DataUpdaterWindow> g_dataUpdaterWindow;
}

DataUpdaterWindow& DataUpdaterWindow::instance()
{
    if (!g_dataUpdaterWindow) {
        // The pointer is set only after the constructor, with Event_Open and its scan, has
        // returned; until then exists() is false.
        g_dataUpdaterWindow = new DataUpdaterWindow;
        g_dataUpdaterWindow->show();
    }
    return *g_dataUpdaterWindow;
}

bool DataUpdaterWindow::exists()
{
    return !g_dataUpdaterWindow.isNull();
}

DataUpdaterWindow::DataUpdaterWindow()
{
    // A reference kept from instance() is no longer valid once the window has closed.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Data Updater"));
    resize(600, 400);
    setMinimumSize(64, 64);
    setWindowFlags(Qt::Window | Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint);

    Log = new QPlainTextEdit(this);
    Log->setObjectName(QStringLiteral("Log"));
    Log->setGeometry(20, 14, 382, 366);
    UpdateBtn = new QPushButton(QStringLiteral("Update"), this);
    UpdateBtn->setObjectName(QStringLiteral("UpdateBtn"));
    UpdateBtn->setGeometry(410, 268, 180, 22);
    QuitBtn = new QPushButton(QStringLiteral("Quit"), this);
    QuitBtn->setObjectName(QStringLiteral("QuitBtn"));
    QuitBtn->setGeometry(440, 358, 150, 22);
    // Its own click opens the manual's page for the window's title, "Data Updater".
    PictureButton1 = new HelpButton(this);
    PictureButton1->setObjectName(QStringLiteral("PictureButton1"));
    PictureButton1->setGeometry(409, 360, 19, 19);
    setTabOrder(UpdateBtn, Log);
    setTabOrder(Log, QuitBtn);
    setTabOrder(QuitBtn, PictureButton1);

    connect(UpdateBtn, &QPushButton::clicked, this, &DataUpdaterWindow::UpdateBtn_Action);
    connect(QuitBtn, &QPushButton::clicked, this, &DataUpdaterWindow::QuitBtn_Action);
    // Set before Event_Open, so that log changes during the first scan already reach the screen.
    m_updater.onLogChanged = [this](const QString&) { refresh(); };
    Event_Open();
}

void DataUpdaterWindow::Event_Open()
{
    App& a = app();
    if (a.postgres) {
        a.ui().message(QStringLiteral(
            "It appears that you are using a networked version of the program and you data file may not match your "
            "program. Contact Norvex directly for help updating your datafile from a previous year."));
        a.quit();
        return;
    }
    m_updater.ScanForFiles();
    refresh();
    move(100, y());
}

void DataUpdaterWindow::refresh()
{
    QString text = m_updater.log();
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    Log->setPlainText(text);
    UpdateBtn->setText(m_updater.buttonCaption());
    UpdateBtn->setVisible(m_updater.buttonVisible());
}

void DataUpdaterWindow::UpdateBtn_Action()
{
    m_updater.UpdateBtn_Action();
    // Refreshed here as well, since caption and visibility may change without a new log line.
    refresh();
}

void DataUpdaterWindow::QuitBtn_Action()
{
    close();
}

void DataUpdaterWindow::closeEvent(QCloseEvent* event)
{
    // Closed while the widgets still exist, because a log change reported now still goes through
    // refresh().
    m_updater.close();
    QWidget::closeEvent(event);
    app().quit();
}
