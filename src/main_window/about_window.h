#pragma once

#include "main_window/qev_polling.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

class DepositReport;
class LauncherWindows;

// The main window: the launcher that opens first and stays open, behind the working windows,
// until the program ends. Closing it ends the program.
class About : public QWidget {
    Q_OBJECT
public:
    // The one main window; created on first use.
    static About& instance();
    static bool exists();

    // Set on a window that HideAll hid: it stays open although it is not visible.
    static constexpr const char* HiddenByLauncher = "hiddenByLauncher";

    // The backdrop of the whole window; presses on it reach the window.
    QWidget* Canvas1;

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
    // The help button.
    QPushButton* PictureButton1;

    QLabel* StaticText3;
    QLabel* Type;
    QLabel* Registered;
    QLabel* schooladdrs;
    QLabel* csz;
    QLabel* phone;
    QLabel* LastQEV1;
    QLabel* QEVLast;
    // The status of the online-payment polling: why the last check could not count, empty while
    // the checks succeed.
    QLabel* QEVStatus;
    QLabel* Version;
    // Progress of a mail transfer; never shown.
    QProgressBar* ULProgress;

    // The online-payment polling, its timers and its count (polling->QEVCount).
    QevPolling* polling;
    QTimer* QEVTimer;
    QTimer* QEVBtnUpdate;
    QTimer* QEVLoadTimer;
    QTimer* QEVLoadButton;

    // A failed check of the online payments: shown in QEVStatus, and in the till's warning label
    // while a till is open. Never a message box, which a scan's Return would dismiss.
    void showQEVFailure(const QString& text);

    // Starts or stops the polling from App.QEVAutoCheck; run once at the end of start-up.
    void QEVTimerCheck() { polling->QEVTimerCheck(); }
    void QEVInfoUpdate() { polling->QEVInfoUpdate(); }

    // The twenty buttons of the left column, top to bottom.
    QList<QPushButton*> launcherButtons() const;

    // Launcher buttons: each hides the other windows, writes its run selectors and opens its window.
    void BreakfastBtn_Action();
    void BreakfastRptBtn_Action();
    void LunchBtn_Action();
    void LunchRptBtn_Action();
    void DepositBtn_Action();
    void DepositRptBtn_Action();
    void SnackBtn_Action();
    void SnackRptBtn_Action();
    void AccountManagerBtn_Action();
    void FamilyManagerBtn_Action();
    void ListWizardBtn_Action();
    void HistoryBtn_Action();
    void SummariesBtn_Action();
    void LastReportMgrBtn_Action();
    void PreferencesBtn_Action();
    void BtnApplicationAlanyze_Action();
    // "Create Backup File": a whole-database backup where the user chooses.
    void BackupBtn_Action();
    // "Upload Ririr File": makes the upload file and opens the service's uploader page.
    void UploadBtn_Action();
    // "Access Ririr": opens the school's page on the service.
    void LaunchRirir_Action();
    // Opens the manual's page for this window.
    void PictureButton1_Action();
    // The QEV button: opens the deposit report for a run of online payments and loads the new ones.
    void QEVBtn_Action();
    // Fetches the payments from the payment service and lists those not yet in the history in the
    // deposit report. The transfer runs off the main thread; the window cannot start its run until
    // the list is in, and not at all when the payments could not be loaded.
    void QEVAutoProcess(DepositReport& window);

    void Event_Open();
    void Event_Close();
    // Closes every other open window (hidden ones included) through its own closing steps, the
    // till first. False, with that window brought forward, when one refused to close.
    bool closeWorkingWindows();
    // The menu bar is about to be used while this window is in front.
    void Event_EnableMenuItems();
    // A press on the window's surface: brings the open working window forward. Never consumes it.
    bool Event_MouseDown(int x, int y);
    // Hides every open window but this one; they stay open.
    void HideAll();

    // This window's part of App.MenuOn: the report, family, settings and meal-entry-only rules.
    void MenuOn();

    // The working windows the launcher opens: the program's own unless others were given.
    LauncherWindows& windows();
    // Gives other windows (null: the program's own) and updates which launcher buttons work.
    void setWindows(LauncherWindows* windows);

    // The open windows of the program, hidden ones that HideAll hid included.
    static QList<QWidget*> openWindows();

    // The school's parent web service settings: the online-payment button and the second line of
    // the build label.
    void applyWebService();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;


private:
    // After a load whose search of the history a lost server cut since `since`: loads the list
    // again once connected (true), or false when no loss cut it.
    bool loadAgainOnceConnected(const QPointer<DepositReport>& target, const QElapsedTimer& since);
    About();
    void launch(const QString& button);
    // Enables the launcher buttons whose windows exist (the rest stay off).
    void applyAvailability();
    bool works(QPushButton* button);

    LauncherWindows* m_windows = nullptr;
    bool m_opened = false;
};
