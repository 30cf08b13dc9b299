#pragma once

#include "list_reports/list_rows.h"
#include "store/row_sink.h"
#include "ui/anchored_widgets_gui.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVector>
#include <QWidget>
#include <functional>
#include <memory>

class HelpButton;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class SortableListbox;

// The list wizard: the current list of student or family accounts in one table, built from the
// built-in searches, one class or grade, or the custom search, trimmed by the narrowing commands,
// and read row by row by every list action (printing, bulk changes, exports, PINs, ID cards, meal
// statistics, e-mail). No list is stored: the table is the list.
//
// The list actions hang on the window through three hook files (lists_report_hooks.cpp,
// lists_tool_hooks.cpp, lists_mail_hooks.cpp), each a set of members the window calls while it is
// built: setupReportActions(), setupToolActions(), setupMailActions().
class Lists : public QWidget {
    Q_OBJECT
public:
    // The one window, created and opened on first use.
    static Lists* instance();
    static bool exists();
    ~Lists() override;

    // The table's columns: the cells of a list row.
    enum Column {
        ColID = ListRows::ID, ColLast = ListRows::Last, ColFirst = ListRows::First, ColBal = ListRows::Balance,
        ColClass = ListRows::Teacher, ColStatus = ListRows::Status, ColTrack = ListRows::Track,
        ColLastTrans = ListRows::LastTransactionDate, ColPhone = ListRows::Phone, ColAddress = ListRows::Address,
        ColCity = ListRows::City, ColState = ListRows::State, ColZip = ListRows::Zip, ColMarked = ListRows::Marked,
        ColType = ListRows::Type, ColEmail = ListRows::Email, ColPIN = ListRows::PIN, ColFamilyID = ListRows::FamilyID,
        ColStoredBalance = ListRows::StoredBalance, ColStoredGrade = ListRows::StoredGrade,
        ColStoredLast = ListRows::StoredLast, ColStoredFirst = ListRows::StoredFirst,
        ColStoredKey = ListRows::StoredKey, ColumnCount = ListRows::Count
    };
    static QStringList headings();

    // ---- window properties ----
    bool SearchStudents = false;
    bool TrackFlag = false;
    QString ChangeWhich;
    int column[15] = {};

    // ---- shared operations ----
    void SetUpTable();
    void ResetFields();
    void CountStable();
    // Kept for the list actions that call it after changing rows: CountStable keeps the count.
    void ShowCount() {}
    void RemoveRow(int column, const QString& value);

    // ---- hooks of the list actions (one file each) ----
    void setupReportActions();
    void setupToolActions();
    void setupMailActions();
    void ReportsStudent();
    void ReportsFamily();
    void SetupTeacherChange();

    // ---- searches and selections (lists_search_gui.cpp) ----
    void BtnStudentSearch_Open();
    void BtnFamilySearch_Open();
    void BtnSelectClass_Open();
    void BtnSelectGrade_Open();
    void BtnStudentSearch_Action(int position);
    void BtnFamilySearch_Action(int position);
    void BtnSelectClass_Action(int position);
    void BtnSelectGrade_Action(int position);
    // The application button's menu: the methods an application can have been taken by. Each opens
    // the application range window over this list, with the method filled in.
    static QStringList applicationMethods();
    void BtnApplicationInfo_Action(const QString& method);
    void PushButton1_Action();
    // Where a search puts the rows of the list: each row keeps the cells it was built from
    // (listedRowAt), which the changes and deletes of the listed accounts compare with. Every door
    // that fills the list fills it through this.
    std::unique_ptr<RowSink> listedRowSink();
    // Appends found rows of one kind (the custom search's move). The list takes the rows' kind
    // when it is empty; rows of the other kind than those it holds are refused with a message.
    // True when the rows were added.
    bool AppendFound(const QVector<QStringList>& rows);

    // ---- narrowing (lists_narrowing_gui.cpp) ----
    void BtnRemove_Open();
    void BtnRemove_Action(int position);
    void RemoveBalance(const QString& threshold);
    void RemoveEmail(const QString& which);
    void GetFamilyBal();
    void BevelButton3_Action();
    void BtnMySchool_Action();
    void BtnAddFamilyBalance_Action() { GetFamilyBal(); }
    void BevelButton1_Action();
    void BevelButton2_Action();

    // The rows of the table, in its order; one row's cells.
    QVector<QStringList> rows() const;
    QStringList rowAt(int row) const;
    // The row as the search stored it (what the list was built from), before any cell was typed
    // over; the row's cells when it has no such record.
    QStringList listedRowAt(int row) const;
    QVector<QStringList> listedRows() const;

    // ---- table events ----
    void STable_Change();
    void STable_DoubleClick();
    bool STable_SortColumn(int column);

    // ---- controls ----
    QLabel* SearchType = nullptr;
    QLabel* Display = nullptr;
    QLabel* SearchDisplayed = nullptr;
    SortableListbox* STable = nullptr;
    QPushButton* BtnStudentSearch = nullptr;
    QPushButton* BevelButton3 = nullptr;
    QPushButton* BtnFamilySearch = nullptr;
    QPushButton* BtnMySchool = nullptr;
    QPushButton* PushButton1 = nullptr;
    QPushButton* BtnSelectClass = nullptr;
    QPushButton* BtnSelectGrade = nullptr;
    QPushButton* BtnApplicationInfo = nullptr;
    QPushButton* BevelButton1 = nullptr;
    QPushButton* BevelButton2 = nullptr;
    HelpButton* PictureButton1 = nullptr;
    QPushButton* BtnDelete = nullptr;
    QGroupBox* GroupBox3 = nullptr;
    QPushButton* BtnPrintReport = nullptr;
    QPushButton* BtnBarcodes = nullptr;
    QPushButton* BtnLagels = nullptr;
    QPushButton* BevelButton9 = nullptr;
    QGroupBox* GroupBox2 = nullptr;
    QPushButton* BtnEmail = nullptr;
    QPushButton* BtnExport = nullptr;
    QPushButton* BtnMealStats = nullptr;
    QPushButton* BtnRemove = nullptr;
    QPushButton* BtnAddFamilyBalance = nullptr;
    QPushButton* BtnLetters = nullptr;
    QPushButton* BtnSpecial = nullptr;
    QPushButton* BtnClassList = nullptr;
    QPushButton* BtnChangeClass = nullptr;
    // Working controls below the window's lower edge: read and written by the list actions.
    QLineEdit* OtherListName = nullptr;
    QLabel* StaticText1 = nullptr;
    QComboBox* ReportType = nullptr;
    QComboBox* RepField1 = nullptr;
    QComboBox* RepField2 = nullptr;
    QComboBox* RepField3 = nullptr;
    QComboBox* RepField4 = nullptr;
    QComboBox* RepField5 = nullptr;
    QComboBox* RepField6 = nullptr;

    // A menu button's menu (created with the button, filled by whoever answers it).
    static QMenu* menuOf(QPushButton* button);
    // Fills a menu button's menu with rows (an empty text is a separator, which takes a position
    // like an item); choosing row i runs chosen(i).
    static void fillMenu(QPushButton* button, const QStringList& rows, const std::function<void(int)>& chosen);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    Lists();
    void CreateControls();
    void Event_Open();
    void Event_Close();

    using Anchored = AnchoredWidgets::Anchored;
    QVector<Anchored> m_anchored;
    QSize m_designed;
};
