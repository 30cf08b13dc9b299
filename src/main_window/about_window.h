#pragma once

#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

// The main window: the launcher that opens first and stays open, behind the working windows,
// until the program ends. Closing it ends the program.
class About : public QWidget {
    Q_OBJECT
public:
    // The one main window; created on first use.
    static About& instance();
    static bool exists();

    // Launcher buttons, top to bottom.
    QPushButton* BreakfastBtn;
    QPushButton* BreakfastRptBtn;
    QPushButton* LunchBtn;
    QPushButton* LunchRptBtn;
    QPushButton* DepositBtn;
    QPushButton* DepositRptBtn;
    QPushButton* SnackBtn;
    QPushButton* SnackRptBtn;
    QPushButton* AccountManagerBtn;
    QPushButton* FamilyManagerBtn;
    QPushButton* ListWizardBtn;
    QPushButton* HistoryBtn;
    QPushButton* SummariesBtn;
    QPushButton* LastReportMgrBtn;
    QPushButton* PreferencesBtn;
    QPushButton* BtnApplicationAlanyze;
    QPushButton* BackupBtn;
    QPushButton* UploadBtn;
    QPushButton* LaunchRirir;
    QPushButton* QEVBtn;
    QPushButton* PictureButton1;

    QLabel* StaticText3;
    QLabel* Type;
    QLabel* Registered;
    QLabel* schooladdrs;
    QLabel* csz;
    QLabel* phone;
    QLabel* LastQEV1;
    QLabel* QEVLast;
    QLabel* Version;

    // The online-payment polling timer (every 600000 ms while automatic checking is on).
    QTimer* QEVTimer;

    // Starts or stops the polling from App.QEVAutoCheck.
    void QEVTimerCheck();
    // The launcher buttons as a list, top to bottom.
    QList<QPushButton*> launcherButtons() const;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    About();
    void Event_Open();
    bool m_opened = false;
};
