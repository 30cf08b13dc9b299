#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <optional>

class HelpButton;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class SortableListbox;

// The family manager: one family (guardian) account as a form, its member accounts, the list of
// families with a name search and, when expanded, the school's accounts to pick members from.
class Families : public QWidget {
    Q_OBJECT
public:
    static Families& instance();
    static bool exists();
    ~Families() override;

    static constexpr int CollapsedWidth = 609;
    static constexpr int ExpandedWidth = 848;

    // ---- Window state ----
    // The FamilyList row the open family was opened from (where it was at that moment).
    int clickedRow = 0;
    // The ID of the family opened from the list; empty when none is open.
    QString OpenFamilyRecord;
    // The last key typed into IDEnterEF.
    QString KeyPressed;

    // ---- Opening, closing, layout ----
    void Event_Open();
    void Event_Close();
    void displayCount();
    void BevelButton1_Action();

    // ---- The record form ----
    void ClearFields();
    bool CheckDupID();
    void CaptureFields();
    void Stuff();
    bool CheckStatus() { return true; }
    // The member IDs of ListStudents, in row order.
    QStringList memberIDs() const;

    // ---- Saving ----
    void AddFamily_Action();

    // ---- Members ----
    // A key typed into IDEnterEF: "\t" Tab, else the key's character.
    bool IDEnterEF_KeyDown(const QString& key);
    void IDEnterEF_LostFocus();
    void GetStudentName(const QString& id);
    void AddStudent();
    bool StuffStudentInfo();
    void ListStudents_DoubleClick();
    void GetData_Action();

    // ---- The lists ----
    void FamilyList_DoubleClick();
    bool GetClickedSelection();
    // A key typed into a search field: "\t" Tab, "\b" Backspace, else the key's character.
    bool FindName_KeyDown(const QString& key);
    bool FindStudent_KeyDown(const QString& key);
    void ListAccounts_DoubleClick();
    void InsertNewItem();

    // ---- Delete, clear, resynchronise ----
    void DeleteFamily_Action();
    // What a delete refused for the family's pending deposits tells, with their count.
    static QString pendingRefusal(const QString& family, int pending);
    void ClearFamily_Action();
    void ClearFamily1_Action();

    // ---- Letters and e-mail ----
    void LetterPop_Open();
    void LetterPop1_Open();
    void LetterPop_Change();
    void LetterPop1_Change();
    void BevelButton2_Action();

    // ---- Controls ----
    SortableListbox* FamilyList = nullptr;
    QLineEdit* FamilyIDEF = nullptr;
    QLabel* StaticText1 = nullptr;
    QLabel* StaticText2 = nullptr;
    QLabel* StaticText3 = nullptr;
    QLabel* StaticText4 = nullptr;
    QLabel* StaticText5 = nullptr;
    QLabel* StaticText6 = nullptr;
    QLabel* StaticText7 = nullptr;
    QLabel* StaticText8 = nullptr;
    QLabel* StaticText9 = nullptr;
    QLineEdit* LastEf = nullptr;
    QLineEdit* FirstEF = nullptr;
    QLineEdit* AddressEF = nullptr;
    QLineEdit* CityEf = nullptr;
    QLineEdit* StateEF = nullptr;
    QLineEdit* ZipEF = nullptr;
    QLineEdit* PhoneEF = nullptr;
    QLineEdit* EmailEF = nullptr;
    QLineEdit* StatusEF = nullptr;
    QLabel* StaticText10 = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    QLabel* StaticText11 = nullptr;
    SortableListbox* ListStudents = nullptr;
    QPushButton* GetData = nullptr;
    QLineEdit* IDEnterEF = nullptr;
    QPushButton* AddFamily = nullptr;
    QPushButton* DeleteFamily = nullptr;
    QPushButton* ClearFamily = nullptr;
    QLabel* StaticText12 = nullptr;
    QLabel* StaticText13 = nullptr;
    QLabel* view = nullptr;
    QCheckBox* addressetc = nullptr;
    QLineEdit* FamBalEF = nullptr;
    QCheckBox* RemoveStudents = nullptr;
    QCheckBox* KeepComon = nullptr;
    QLabel* StaticText14 = nullptr;
    QLabel* StaticDepTotal = nullptr;
    QLineEdit* FamilyPin = nullptr;
    QLabel* StaticText15 = nullptr;
    QLineEdit* EmailEF1 = nullptr;
    QLabel* StaticText16 = nullptr;
    QPushButton* ClearFamily1 = nullptr;
    QLineEdit* FindName = nullptr;
    QLineEdit* FindStudent = nullptr;
    SortableListbox* ListAccounts = nullptr;
    QLabel* StaticText101 = nullptr;
    QLabel* StaticText1011 = nullptr;
    QPushButton* BevelButton1 = nullptr;
    HelpButton* PictureButton1 = nullptr;
    QLabel* StaticText241 = nullptr;
    QComboBox* LetterPop = nullptr;
    QLabel* Label1 = nullptr;
    QComboBox* LetterPop1 = nullptr;
    QPushButton* BevelButton2 = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;

private:
    Families();
    void CreateControls();
    void fillFamilies(const QString& statement, const QVector<QVariant>& values = {});
    void fillAccounts(const QString& statement, const QVector<QVariant>& values = {});
    void chooseTemplate(QComboBox* pop, bool emails);
    // Indexes of the FamilyList rows of a family, by its number.
    QList<int> familyRows(const QString& familyID) const;
    // The form's values of the columns the family form writes, in their order.
    QVector<QVariant> formValues() const;
    // Shows the family of the family buffer (just looked up) in the form and keeps what it loaded.
    void showLoaded(const QString& familyID);
    // Keeps what the form loaded: the stored texts and the form's values, the family's lasting key
    // (as the look-up read it) and its members as listed.
    void rememberLoaded(const QString& familyID, qint64 key);
    // The family's FamilyList rows show its names as stored now.
    void showStoredNames(const QString& familyID);
    // The family's FamilyList rows go, and the count follows.
    void dropRows(const QString& familyID);
    // The open family's lasting key: its number may be changed or given to another household, and
    // its names corrected, while it is open.
    qint64 m_loadedKey = 0;
    // The members listed when it was loaded: account number -> the account's lasting key.
    QHash<qint64, qint64> m_loadedMembers;
    // The stored texts of the form's columns and the form's values as loaded: the save writes
    // what the user changed and sees what another station changed meanwhile.
    QStringList m_loadedStored;
    QVector<QVariant> m_loadedForm;
    // The restore marks as the family was loaded: a restore of the families since is told as such.
    std::optional<QString> m_loadedRestoreMark;
};
