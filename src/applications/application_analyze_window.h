#pragma once

#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;
class HelpButton;
class SortableListbox;

// "Application Analysis": for one school year and the whole school or one track, each student's
// application status month by month; its month menu builds the monthly roster.
class ApplicationAnalyze : public QWidget {
    Q_OBJECT
public:
    static ApplicationAnalyze& instance();
    static bool exists();
    ~ApplicationAnalyze() override;

    // Handlers.
    void PushButton1_Action();
    // A month chosen from "Prepare Report For..." (0 "JUL" .. 11 "JUN"): builds the roster.
    void BtnReportMonth_Action(int index);

    SortableListbox* AppStats = nullptr;
    QLabel* Label1 = nullptr;
    QComboBox* CBApplicationYear = nullptr;
    QPushButton* PushButton1 = nullptr;
    QComboBox* POPGroup = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QComboBox* PoPReportStatus = nullptr;
    QRadioButton* RBBoth = nullptr;
    QRadioButton* RBCurrent = nullptr;
    QLabel* Label4 = nullptr;
    QToolButton* BtnReportMonth = nullptr;
    QLineEdit* EFWhen = nullptr;
    HelpButton* PictureButton1 = nullptr;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    ApplicationAnalyze();
    void CreateControls();
    void CBApplicationYear_Open();
    void POPGroup_Open();
};
