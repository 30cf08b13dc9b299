#pragma once

#include "ui/elastic_window.h"

#include <optional>
#include <QByteArray>
#include <QImage>
#include <QString>

class CalendarSelector;
class HelpButton;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class SortableListbox;

// The account manager: one student or adult account as a form beside the account list, in data
// entry mode (an empty form whose save adds an account) or browse mode (an account opened from
// the list, whose save writes it back).
class Data : public ElasticWindow {
    Q_OBJECT
public:
    static Data& instance();
    static bool exists();
    ~Data() override;

    // ---- Window state ----
    // The ID of the account loaded into the form.
    QString OpenRecord;
    // The index of the row selected at the last double-click (-1 none).
    int ClickedRow = 0;
    // The bytes of a picture file chosen for the account and not yet stored.
    QByteArray CurrentImage;

    // ---- Modes ----
    void TurnOffBrowse();
    void TurnOnBrowse();
    void TurnOffEntry();
    void TurnOnEntry();

    // ---- Saving ----
    bool CheckSave();
    bool checkDupID();
    void AddNew();
    void UnloadFields();
    void SaveNew_Action();

    // ---- The list ----
    void InsertNewItem();
    void UpdateListAccounts();
    void ListAccounts_DoubleClick();

    // ---- Loading ----
    void FillFields();
    // The status that the applications window has just stored for the account in the form (with
    // its history row): shown, and taken as the status the form loaded, so that the next save
    // writes no second change row for it.
    void statusStored(const QString& status);
    // The lasting key of the account the form loaded; 0 when none.
    qint64 loadedKey() const { return m_loaded.key; }
    void PopulateSiblings();
    void Siblings_Change();
    // A picture file chosen in the open dialog (its bytes kept in CurrentImage); null when cancelled.
    QImage LoadImage();

    // ---- Status, track, classes and grades ----
    void ShowStatus1();
    void ShowRate();
    void ShowTrack();
    void PopulateTeacher();
    void Status_LostFocus() { ShowRate(); }
    void Track_LostFocus() { ShowTrack(); }

    // ---- Filters and name search ----
    void ShowAll_Action();
    // A key typed into the name search: "\t" Tab, "\b" Backspace, else the key's character.
    bool FindName_KeyDown(const QString& key);
    void Srch_Action();
    void ShowClass_Action(int item);
    void ShowStatus_Action(int item);
    void BevelButton5_Action(int item);
    void ShowGrade_Action(int item);

    // ---- Delete, photo, clear ----
    void Delete_Action();
    void GetPicture_Action();
    void ClearPic_Action();
    // A picture dropped onto the photo: shown only, never stored.
    void APicture_DropObject(const QImage& picture);
    void ClearData();
    void ClearNew_Action();

    // ---- Letters, e-mail, applications ----
    void LetterPop_Open();
    void LetterPop1_Open();
    void LetterPop_Change();
    void LetterPop1_Change();
    void EmailBtn_Action();
    void BtnApplicaiton_Action();

    // The picture the photo shows (null for none).
    QImage backdrop() const { return m_backdrop; }

    // ---- Controls ----
    QLabel* Mode = nullptr;
    QLabel* View = nullptr;
    QPushButton* Srch = nullptr;
    QLineEdit* FindName = nullptr;
    SortableListbox* ListAccounts = nullptr;

    QLabel* StaticText1 = nullptr;
    QLineEdit* ID = nullptr;
    QLabel* StaticText24 = nullptr;
    QLineEdit* PIN = nullptr;
    QLabel* StaticText3 = nullptr;
    QLineEdit* Last = nullptr;
    QLabel* StaticText4 = nullptr;
    QLineEdit* First = nullptr;
    QLabel* StaticText5 = nullptr;
    QComboBox* Teacher = nullptr;
    QLabel* TrackLabel1 = nullptr;
    QComboBox* Grade = nullptr;
    QLabel* StatusLabel = nullptr;
    QLineEdit* Status = nullptr;
    QLabel* StaticStatus = nullptr;
    QPushButton* BtnApplicaiton = nullptr;
    QLabel* TrackLabel = nullptr;
    QLineEdit* Track = nullptr;
    QLabel* StaticTrack = nullptr;
    QLabel* StaticText22 = nullptr;
    QLineEdit* EFFamilyID = nullptr;
    QComboBox* Siblings = nullptr;
    QLabel* StaticText2 = nullptr;
    QLineEdit* Phone = nullptr;
    QLabel* StaticText23 = nullptr;
    QLineEdit* email = nullptr;
    QLabel* StaticText7 = nullptr;
    QLineEdit* Address = nullptr;
    QLabel* StaticText8 = nullptr;
    QLineEdit* City = nullptr;
    QLabel* StaticText9 = nullptr;
    QLineEdit* ST = nullptr;
    QLabel* StaticText10 = nullptr;
    QLineEdit* Zip = nullptr;
    QLabel* Label1 = nullptr;
    QPlainTextEdit* EFNotes = nullptr;

    QLabel* APicture = nullptr;
    QPushButton* GetPicture = nullptr;
    QPushButton* ClearPic = nullptr;

    QGroupBox* GroupBox1 = nullptr;
    QLabel* StaticText19 = nullptr;
    QLabel* Balance = nullptr;
    QLabel* Last_Transaction_Date = nullptr;
    QLabel* StaticText121 = nullptr;
    QLabel* FamBal = nullptr;
    QLabel* StaticText12 = nullptr;
    QLabel* Last_Deposit = nullptr;
    QLabel* Last_Deposit_Date = nullptr;
    QLabel* StaticText13 = nullptr;
    QLabel* Deposit_Total = nullptr;
    QLabel* StaticText14 = nullptr;
    QLabel* Lunches = nullptr;
    QLabel* StaticText15 = nullptr;
    QLabel* Breakfasts = nullptr;
    QLabel* StaticText16 = nullptr;
    QLabel* Milks = nullptr;
    QLabel* StaticText17 = nullptr;
    QLabel* Snacks = nullptr;
    QLabel* StaticText18 = nullptr;
    QLabel* Ala_Carte = nullptr;

    QGroupBox* GroupBox3 = nullptr;
    QCheckBox* Block_Lunch = nullptr;
    QCheckBox* Block_Breakfast = nullptr;
    QCheckBox* Block_Ala = nullptr;
    QCheckBox* Block_Milk = nullptr;

    HelpButton* PictureButton1 = nullptr;
    QPushButton* Delete = nullptr;
    QPushButton* PrintWindow = nullptr;
    QPushButton* EmailBtn = nullptr;

    QPushButton* ShowAll = nullptr;
    QToolButton* ShowClass = nullptr;
    QToolButton* ShowStatus = nullptr;
    QToolButton* BevelButton5 = nullptr;
    QToolButton* ShowGrade = nullptr;
    QLabel* StaticText241 = nullptr;
    QComboBox* LetterPop = nullptr;
    QLabel* Label2 = nullptr;
    QComboBox* LetterPop1 = nullptr;
    CalendarSelector* EnrollmentDate = nullptr;
    CalendarSelector* BirthDate = nullptr;
    QPushButton* ClearNew = nullptr;
    QPushButton* SaveNew = nullptr;
    QCheckBox* CommonData = nullptr;
    QLabel* Separator1 = nullptr;

protected:
    void Open() override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;

private:
    Data();
    void CreateControls();
    void fill(const QString& statement, const QVector<QVariant>& values = {});
    void setBackdrop(const QImage& picture);
    void markRow(int row);
    void chooseTemplate(QComboBox* pop, bool emails);

    QImage m_backdrop;
    QMenu* m_classMenu = nullptr;
    QMenu* m_statusMenu = nullptr;
    QMenu* m_trackMenu = nullptr;
    QMenu* m_gradeMenu = nullptr;
    QVector<int> m_trackNumbers;
    // The fields in which Return presses the add or save button.
    QList<QObject*> m_returnFields;
    bool m_siblingsFilling = false;
    // What the form loaded, kept by the form itself: the shared account buffer may hold another
    // account by the time the form is saved (a sibling chosen in another window, a list walked).
    struct Loaded {
        QString status, teacher, family;
        QString enrollment, birth;  // the date texts as loaded, which a save leaves unchecked
        // The stored texts of the columns the form writes, and the form's values, as loaded: the
        // save writes what the user changed and sees what another station changed meanwhile.
        QStringList stored;
        QVector<QVariant> form;
        // The account's lasting key: its number may be changed or given to another account
        // meanwhile, and its names corrected; a save or delete acts on this account only.
        qint64 key = 0;
        // The restore marks as the form loaded the account: a restore of the accounts since is
        // told as such at the save.
        std::optional<QString> restoreMark;
    } m_loaded;
    // The form's values of the columns the account form writes, in their order.
    QVector<QVariant> formValues() const;
    // Loads the account again into the form (the user's changes dropped).
    void reloadAccount(const QString& id);
    // The list rows of the account number show the names stored now; gone when no account has it.
    void showStoredRow(const QString& id);
};
