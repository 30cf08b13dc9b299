#pragma once

#include "email/letter_mail.h"
#include "email/letter_merge.h"
#include "ui/anchored_widgets_gui.h"

#include <QRect>
#include <QStringList>
#include <QVector>
#include <QWidget>
#include <atomic>
#include <memory>
#include <optional>

class HelpButton;
class MailJob;
class QComboBox;
class QLabel;
class QMenuBar;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTextEdit;
class QTreeWidgetItem;
class SortableListbox;
class UploadCURL;
namespace platform {
class Graphics;
}

// The letter and e-mail wizard: one letter template merged with each listed recipient's record,
// e-mailed (title "Email Wizard") or printed (title "Letter Writer"). App.Emails and
// App.EmailFromDataWnd, as they stand when the window is first reached, choose the mode.
// A list handed to an open window is taken up whole (mode, kind and rows; a window of the other
// mode is replaced by a new one), or, while a send run is going, refused with a message and
// nothing changed. Each recipient row keeps the lasting key of the record it was listed from, and
// its letter is filled from that record as it is now: a record that is gone, or whose listed
// number names another record now, gets no letter; the log and the run's closing report name it
// with the reason.
class EmailWizard : public QWidget {
    Q_OBJECT
public:
    // The open window, or a new one (laid out, opened in the mode of App's flags and shown).
    static EmailWizard& instance();
    static bool exists();
    ~EmailWizard() override;

    // ---- openers ----
    // The list wizard's rows (18 cells each) that a letter-mode opening lists when
    // App.EmailFromDataWnd is false; the list wizard hands them over before it reaches the window.
    static void setListRows(const QVector<QStringList>& rows);
    // The list wizard's "Email" button (Control not held) over its rows and its kind label.
    static EmailWizard& ListEmail(const QString& kind, const QVector<QStringList>& rows);
    // The list wizard's "Letters" button.
    static EmailWizard& ListLetters(const QString& kind, const QVector<QStringList>& rows);
    // A template picked in the account or family window's pop-ups: kind "Students" or "Families",
    // the recipient rows (ID, name, address, the record's lasting key) it adds, and the template's
    // subject.
    // "Choose a letter" picked in one of those pop-ups: an open letter writer hides its Step
    // button and rebuilds its field pop-up (no window is opened for it).
    static void PlaceholderChosen();
    static EmailWizard& FromRecord(bool emails, const QString& kind, const QVector<QStringList>& rows,
                                   const QString& subject);

    // ---- window operations ----
    void Clear();
    void TurnOnEmail();
    void TurnOffEmail();
    void DisplayLetterPeople();
    void StuffLetter();
    void GetFields();
    void BuildAddField();
    // Merges the record in App's buffers into Letter; the last merge is kept for the HTML body.
    bool ReplaceFields();
    void NextEmail();
    void DoUpload();
    void PrintTestPrint();
    void PrintLetter(platform::Graphics& g);

    // ---- handlers ----
    void LetterPop_Change();
    void Save_Action();
    void Clealrl_Action();
    void RemoveTemplate_Action();
    void LetterID_TextChange();
    void AddField_Change();
    void SpecialPOPUP1_Change() { special(SpecialPOPUP1); }
    void SpecialPOPUP_Change() { special(SpecialPOPUP); }
    void FontPop1_Change();
    void ViewHTML_Action();
    void StepLetter_Action();
    void TestPrint_Action();
    void Print_Action() { PrintTestPrint(); }
    void SendEmail_Action();
    void SendQTY_Action();
    void EmailTo_DoubleClick();
    bool EmailTo_CellClick(int row, int column);
    void BtnSaveLog_Action();
    void BrowseAttachment_Action();

    // ---- the log, newest entry first, each ended by a carriage return ----
    QString logText() const { return m_log; }
    void addLog(const QString& entry);
    // True while a letter is in transfer.
    bool sending() const { return m_sending; }
    // True from the first letter of a send run until the run has ended.
    bool runGoing() const { return m_sending || m_runStarted; }
    // Rows of the recipient list as shown.
    QVector<QStringList> recipients() const;
    // The recipient list's selected rows, lowest first.
    QVector<int> selectedRows() const;

    // ---- controls ----
    QComboBox* LetterPop = nullptr;
    QPushButton* Save = nullptr;
    QPushButton* Clealrl = nullptr;
    QPushButton* SendEmail = nullptr;
    QPushButton* StepLetter = nullptr;
    QPushButton* TestPrint = nullptr;
    SortableListbox* EmailTo = nullptr;
    QLineEdit* Subject = nullptr;
    QTextEdit* Letter = nullptr;
    QLabel* Label1 = nullptr;
    QComboBox* AddField = nullptr;
    QPlainTextEdit* logfile = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    QComboBox* SpecialPOPUP = nullptr;
    QLabel* SearchType = nullptr;
    QPushButton* SendQTY = nullptr;
    QPushButton* BtnSaveLog = nullptr;
    QComboBox* SpecialPOPUP1 = nullptr;
    QPushButton* ViewHTML = nullptr;
    QComboBox* FontPop1 = nullptr;
    QLabel* FontST = nullptr;
    QLineEdit* leftM = nullptr;
    QLineEdit* RightM = nullptr;
    QLabel* StaticText1 = nullptr;
    QLabel* StaticText2 = nullptr;
    QLabel* StaticText3 = nullptr;
    QPushButton* Print = nullptr;
    QPushButton* BrowseAttachment = nullptr;
    QLineEdit* EFAttachment = nullptr;
    QLabel* toSend = nullptr;
    QLabel* Sent = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label5 = nullptr;
    QPushButton* RemoveTemplate = nullptr;
    QLineEdit* LetterID = nullptr;
    HelpButton* PictureButton1 = nullptr;

    // The message of the letter in hand and its transfer.
    std::unique_ptr<OutgoingEmail> Email;
    std::shared_ptr<UploadCURL> d;

signals:
    // A send run has ended (sent, stopped or failed).
    void runEnded();

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    EmailWizard();
    void CreateControls();
    void Event_Open();
    void special(QComboBox* pop);
    void countRule();
    // Loads the record the row listed, by its lasting key, into App's buffers: empty when loaded,
    // else why the row gets no letter ("account 12 is no longer in the data file"), the buffers
    // emptied. A letter mailed goes to the address of the list row, which was that number's when
    // listed: with toRowAddress, a record whose listed number names another record now gets no
    // letter either. A printed letter carries the record's own data only, and is printed.
    QString loadRecord(int row, bool toRowAddress = false);
    // The window for a hand-over in the mode asked for, or nothing when a run is going (said).
    // rows, when given, become the list wizard's rows for a letter-mode opening.
    static EmailWizard* handedOver(bool emails, const QVector<QStringList>* rows);
    void finishRun();
    void setLetterText(const QString& text);
    void placeLeft(QWidget* w, int left);
    void addRecipient(const QStringList& cells);
    void endRun();
    void transferDone(int result);
    int rowOfTag(quint64 tag) const;

    using Anchored = AnchoredWidgets::Anchored;
    QVector<Anchored> m_anchored;
    // The program's menu bar, at the top; the controls' designed places start below it.
    QMenuBar* m_menuBar = nullptr;
    int m_barHeight = 0;
    QString m_log;
    LetterMerge::Merged m_merged;
    MailJob* m_job = nullptr;
    bool m_sending = false;
    bool m_runStarted = false;
    // The mode the window was opened in (e-mail or letters).
    bool m_emails = false;
    std::optional<platform::MailAttachment> m_attachment;
    quint64 m_nextTag = 1;
    int m_sentCount = 0;
    int m_sentAtRunStart = 0;
    // Rows of this run skipped for having no address at all.
    int m_skippedNoAddress = 0;
    // Rows of this run not sent for their record, each "name <address>: why".
    QStringList m_notSent;
    quint64 m_inFlightTag = 0;
    QString m_inFlightAddress;
    // The stored subject and text of the template in hand as it was loaded, for its save.
    QStringList m_loadedLetter;
    std::shared_ptr<std::atomic<bool>> m_logFailed;
};
