#pragma once

#include "history/history_rows.h"
#include "platform/smtp_sender.h"
#include "ui/anchored_widgets_gui.h"

#include <QVector>
#include <QWidget>

class CalendarDate;
class HelpButton;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class SortableListbox;

// The history window: the posted transactions of one account or family (whole or between two
// days), all rows of one day, or the buyers of one a la carte item on a day; with the kind
// filter, the item rows, printing, export and e-mailing the list. Its controls keep their
// distance to the edges they are anchored to; they are not scaled.
class History : public QWidget {
    Q_OBJECT
public:
    static History& instance();
    static bool exists();
    ~History() override;

    // True until the first mouse press on SearchAla: selection changes made before it (while
    // the window opens) search nothing.
    bool OpenFlag = true;
    // Whether a time frame was picked (a date changed in CDBegin or CDEnd since the window opened
    // or Reset): then an account's history is the rows from the begin day through the end day,
    // both included, one day when the two are equal; otherwise its whole history.
    bool TimeFrameSet = false;
    // How long the mail server may take to answer the connection and the login.
    int mailConnectTimeoutMs = 20000;

    // ---- operations of the window ----
    void Clear();
    void DisplayHistory(db::RecordSet* rows);
    void ShowClicked(const QString& id);
    bool DisplayHistorySearch(const QString& unused = QString());
    void RemoveDateInfo();
    void RemoveAlaCarte();
    void HistoryDump();

    // ---- handlers ----
    void RemoveType_Change() { RemoveDateInfo(); }
    void BeginHistorySearch_Action();
    void SearchAla_Open();
    bool SearchAla_MouseDown();
    void SearchAla_Change();
    void Reset_Action();
    void ClearHistory_Action() { Clear(); }
    void PrintHistory_Action() { HistoryDump(); }
    bool HistoryList_SortColumn(int column);
    void HistoryList_DoubleClick();
    void EmailHistory_Action();
    void SMTPSocket1_ServerError(int code, const QString& text);
    void SMTPSocket1_MailSent();
    void SMTPSocket1_Error(int code, const QString& text);
    void ShowAlaCarte_Action();
    void HideAlaCarte_Action() { RemoveAlaCarte(); }
    void BevelButton1_Action();
    void BevelButton2_Action();
    void FamilyList_DoubleClick();
    void StudentList_DoubleClick();
    // Find as the user types: every key is handled here (true: consumed).
    bool FindStudent_KeyDown(const QString& key);
    bool FindName_KeyDown(const QString& key);

    // The rows of the history list as shown, in its order.
    QVector<HistoryLine> shownRows() const;

    // ---- controls ----
    QLabel* HName = nullptr;
    QLabel* HID = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* FindStudent = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* FindName = nullptr;
    SortableListbox* HistoryList = nullptr;
    SortableListbox* StudentList = nullptr;
    SortableListbox* FamilyList = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    QPushButton* HideAlaCarte = nullptr;
    QPushButton* ShowAlaCarte = nullptr;
    QPushButton* EmailHistory = nullptr;
    QCheckBox* PrintAlaCarte = nullptr;
    QGroupBox* GroupBox2 = nullptr;
    CalendarDate* SingleDaySearch = nullptr;
    QComboBox* RemoveType = nullptr;
    QPushButton* BeginHistorySearch = nullptr;
    QComboBox* SearchAla = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    CalendarDate* CDBegin = nullptr;
    CalendarDate* CDEnd = nullptr;
    QPushButton* Reset = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    HelpButton* PictureButton1 = nullptr;
    QPushButton* BevelButton2 = nullptr;
    QPushButton* ClearHistory = nullptr;
    QPushButton* PrintHistory = nullptr;
    QRadioButton* PrintAll = nullptr;
    QRadioButton* PrintOnly = nullptr;
    QLineEdit* PrintQtY = nullptr;
    QLineEdit* SearchHistoryID = nullptr;
    QPushButton* BevelButton1 = nullptr;
    platform::SmtpSender* SMTPSocket1 = nullptr;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    History();
    void CreateControls();
    void Event_Open();
    void Event_Close();
    void setRows(const QVector<HistoryLine>& lines);
    QString dayCaption(const QDate& day) const;
    void refillStudents(const QString& lastName, bool every);
    void refillFamilies(const QString& lastName, bool every);

    using Anchored = AnchoredWidgets::Anchored;
    QVector<Anchored> m_anchored;
};
