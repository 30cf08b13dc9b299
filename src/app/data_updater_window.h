#pragma once

#include "store/data_updater.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QWidget>

class HelpButton;

// The updater window: converts the data file of an earlier school year into the current one.
// Closing it ends the program.
class DataUpdaterWindow : public QWidget {
    Q_OBJECT
public:
    static DataUpdaterWindow& instance();
    static bool exists();

    QPlainTextEdit* Log;
    QPushButton* UpdateBtn;
    QPushButton* QuitBtn;
    HelpButton* PictureButton1;  // the question-mark picture, as on every window

    DataUpdater& updater() { return m_updater; }

    void UpdateBtn_Action();
    void QuitBtn_Action();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    DataUpdaterWindow();
    void Event_Open();
    void refresh();
    DataUpdater m_updater;
};
