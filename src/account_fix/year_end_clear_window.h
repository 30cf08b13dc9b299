#pragma once

#include "account_fix/year_end_steps.h"

#include <QWidget>

class CalendarDate;
class HelpButton;
class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QTextEdit;

// The year-end window: chooses which of the year's data is cleared, explains every choice in
// words, makes a backup first when asked, runs the clearing and can empty the externals folder.
class YearEndClearWnd : public QWidget {
    Q_OBJECT
public:
    static YearEndClearWnd& instance();
    static bool exists();
    ~YearEndClearWnd() override;

    void Event_Open();
    void Event_Close();
    void FillExplain();
    void PushButton1_Action();
    void Clear_Action();
    void BackupBtn_Action();
    void DeleteExternals_Action();
    void ZRExternalsInfo_Action();

    // The state of the eight options, in step-digit order.
    YearEndSteps::Choice choice() const;

    QLabel* StaticText1 = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    QCheckBox* ClearTotals = nullptr;
    QLabel* StaticText2 = nullptr;
    QCheckBox* Clearbalance = nullptr;
    QLabel* StaticText3 = nullptr;
    QGroupBox* GroupBox2 = nullptr;
    QCheckBox* ClearFamTotals = nullptr;
    QLabel* StaticText5 = nullptr;
    QCheckBox* ClearFamBal = nullptr;
    QLabel* StaticText7 = nullptr;
    QGroupBox* GroupBox3 = nullptr;
    QCheckBox* ClearHistory = nullptr;
    QLabel* StaticText4 = nullptr;
    CalendarDate* HistDate = nullptr;
    QCheckBox* PostHistoryBalance = nullptr;
    QLabel* StaticText61 = nullptr;
    QCheckBox* ClearSummaries = nullptr;
    QLabel* StaticText6 = nullptr;
    CalendarDate* SummariesDate = nullptr;
    QCheckBox* ClearExternals = nullptr;
    QLabel* Label1 = nullptr;
    QTextEdit* Explain = nullptr;
    QPushButton* PushButton1 = nullptr;
    QPushButton* Clear = nullptr;
    QPushButton* BackupBtn = nullptr;
    QPushButton* DeleteExternals = nullptr;
    HelpButton* PictureButton1 = nullptr;
    QPushButton* ZRExternalsInfo = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    YearEndClearWnd();
    // Whether the school keeps family balances, as it stood when the window opened.
    bool m_familyBalance = false;
};
