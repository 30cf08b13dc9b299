#pragma once

#include "mail/upload_curl.h"
#include "store/prefs_record.h"

#include <QHash>
#include <QWidget>
#include <memory>

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTreeWidget;
class HelpButton;

// The settings window "Preferences": six tabs holding every school setting of the settings
// table, built from the control table of PrefsLayout. Opening fills every control from the stored
// settings; closing is the one save, in one transaction, of the settings its user changed (a
// setting another station changed meanwhile is asked about); a save that fails keeps the window
// open.
class PrefsWnd : public QWidget {
    Q_OBJECT
public:
    static PrefsWnd& instance();
    static bool exists();
    ~PrefsWnd() override;

    // Every control by its name (and index for the arrays MR, AlaName, AlaPrice).
    QWidget* control(const QString& name, int index = -1) const;
    QLineEdit* field(const QString& name, int index = -1) const;
    QCheckBox* check(const QString& name) const;
    QRadioButton* radio(const QString& name) const;
    QPushButton* button(const QString& name) const;
    QPlainTextEdit* area(const QString& name) const;
    QLineEdit* MR(int index) const { return field(QStringLiteral("MR"), index); }
    QLineEdit* AlaName(int index) const { return field(QStringLiteral("AlaName"), index); }
    QLineEdit* AlaPrice(int index) const { return field(QStringLiteral("AlaPrice"), index); }

    QTabWidget* PrefsPanel = nullptr;
    QTreeWidget* TeacherList = nullptr;
    QTreeWidget* GradeList = nullptr;
    HelpButton* PictureButton1 = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    QPushButton* StationSettingsBtn = nullptr;

    // Opening and closing.
    void Event_Open();
    // The closing sequence; false when the window must stay open (a transfer still runs, a price
    // or count is refused, the last-deposit date is not a date, or the save failed).
    bool Event_Close();
    // Every price field through the money check (never negative, each rewritten in its field's
    // form) and the counts of "General" through the count check; false after the message naming
    // the first bad one, which then has the focus.
    bool checkFigures();
    void FillRates();
    void FillPerfsWnd();
    void FillMessage();
    void ClearRates(int first, int last);
    // What the close saves, read from the controls.
    PrefsRecord record() const;

    // Handlers.
    void MR_GotFocus(QLineEdit* field);
    void MR_LostFocus(QLineEdit* field);
    void AlaPrice_LostFocus(QLineEdit* field);
    void BevelButton1_Action() { ClearRates(0, 9); }
    void BevelButton2_Action() { ClearRates(0, 39); }
    void BevelButton3_Action() { ClearRates(10, 19); }
    void BevelButton4_Action() { ClearRates(20, 29); }
    void BevelButton5_Action() { ClearRates(30, 39); }
    void BevelButton6_Action();
    bool CodeField_KeyDown(QLineEdit* field, const QString& key);
    bool EFRirirHist_KeyDown(const QString& key);
    bool EFTeacher_KeyDown(const QString& key);
    bool EFGrade_KeyDown(const QString& key);
    void TeacherList_DoubleClick();
    void GradeList_DoubleClick();
    void BtnGenerateTeachers_Action();
    void BtnGenerateGrades_Action();
    void BtnClearTeachers_Action();
    void BtnClearGrades_Action();
    void BtnShortGrades_Action();
    void BtnLongGrades_Action();
    void QEVLastDeposit_TextChange();
    void Send_Action();
    void DoUpload();
    void BevelButton7_Action();
    void StationSettingsBtn_Action();

    // The test e-mail: the latest message and transfer, and whether it still runs.
    std::unique_ptr<OutgoingEmail> Email;
    std::shared_ptr<UploadCURL> d;
    bool sending() const;
    // Runs the event loop until the running test has ended (tests).
    bool waitForSend(int deadlineMs = 60000);

signals:
    void testFinished(int result);

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    PrefsWnd();
    void CreateControls();
    void wire();
    void fill(bool rates);
    void addRow(QTreeWidget* list, const QString& text);
    bool addTyped(QLineEdit* entry, QTreeWidget* list, int capacity, const QString& what);
    void removeSelected(QTreeWidget* list);
    void generate(QTreeWidget* list, bool teachers);
    void replaceGrades(const QStringList& names);
    void finishClose();
    void takeOpened();
    bool save(const PrefsRecord& typed);
    // The refusal of a field whose text holds a NUL character, by its caption; empty when none does.
    QString nulInFields() const;

    QHash<QString, QWidget*> m_controls;
    QList<QWidget*> m_pages;
    MailJob* m_job = nullptr;
    bool m_closed = false;
    // What the window showed and what was stored when it was filled last.
    PrefsOpened m_opened;
};
