#pragma once

#include <QStringList>
#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class HelpButton;
class SortableListbox;

// "Application Information": the free and reduced-price application entries of one student, one
// entry form, the account status that follows the latest entry and the copy to siblings.
class ApplicationInfo : public QWidget {
    Q_OBJECT
public:
    static ApplicationInfo& instance();
    static bool exists();
    ~ApplicationInfo() override;

    // The row id of the entry opened into the form; empty when none is (the form adds).
    QString OpenRecord;
    // True while an entry is copied to the siblings.
    bool PostSiblings = false;

    // The form.
    void Clear();
    void Stuff();
    void Unload();
    bool CheckSave() const;
    void PopulateSiblings();
    // Fills the entry list with the entries of the account the window shows.
    void reloadList();
    // Shows the student known by its lasting key (0: the account that has the number now), as its
    // opener shows it: its number, its names and its entries.
    void showStudent(qint64 key, const QString& id, const QString& first, const QString& last);

    // Handlers.
    void EFApplicationLink_TextChange();
    void BtnDate_Action();
    void BtnUpdate_Action();
    void BtnDelete_Action();
    void BtnClear_Action() { Clear(); }
    void listAppEntries_DoubleClick();
    void btnLeaveUpdate_Action();
    void POPSiblings_Change();
    void BtnLeaveUpdateSiblings_Action();

    QLabel* AppDatelalbel = nullptr;
    QLineEdit* EFApplicationDate = nullptr;
    QComboBox* PoPAppMethod = nullptr;
    QToolButton* BtnDate = nullptr;
    QLabel* AppDatelalbel1 = nullptr;
    QLineEdit* EFApplicationLink = nullptr;
    QLabel* LabelFirst = nullptr;
    QLabel* LabelLast = nullptr;
    QPushButton* BtnUpdate = nullptr;
    QPlainTextEdit* EFApplicationNotes = nullptr;
    QLineEdit* EFNumber = nullptr;
    QLabel* Label1 = nullptr;
    QPushButton* BtnDelete = nullptr;
    QPushButton* BtnClear = nullptr;
    QComboBox* PopStatus = nullptr;
    SortableListbox* listAppEntries = nullptr;
    QLabel* AppDatelalbel2 = nullptr;
    QPushButton* btnLeaveUpdate = nullptr;
    HelpButton* PictureButton1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QComboBox* CBApplicationYear = nullptr;
    QComboBox* POPSiblings = nullptr;
    QPushButton* BtnLeaveUpdateSiblings = nullptr;

private:
    ApplicationInfo();
    void CreateControls();
    void Event_Open();
    // The row of the list shown whose entry is the opened one, -1 when it is not on it.
    int openRow() const;
    // The recomputed status goes to the account buffer and to the account manager only where they
    // hold the account whose entries this window shows.
    void writeStatus(const QString& status);
    // The date text of the opened entry as it was stored; a save that leaves it so does not check it.
    QString m_loadedDate;
    // The form's values in the order of the entry's columns.
    QStringList formValues() const;
    // Shows the entry (loaded into the application buffer) as the opened one.
    void openEntry(const QString& rowid);
    // Saves the opened entry: only what the user changed, asking when another station changed it.
    void saveOpened();
    // The opened entry's stored texts at its load, and the form's values as it showed them.
    QStringList m_loaded;
    QStringList m_shown;
    // The student whose entries the list shows, as it was filled.
    QString m_listedStudent;
    // The lasting key of the student the window shows: its number may be changed or given to
    // another child meanwhile, and its names corrected; an entry added and the status go to it.
    qint64 m_studentKey = 0;
    // Adds the form's entry (in the application buffer) to the student the window shows.
    void addToStudent();
};
