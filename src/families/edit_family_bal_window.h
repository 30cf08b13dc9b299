#pragma once

#include <optional>
#include <QString>
#include <QWidget>

class HelpButton;
class QLabel;
class QLineEdit;
class QPushButton;

// The family balance editor: sets one family's balance by hand and records the correction in
// the family's history.
class EditFamilyBal : public QWidget {
    Q_OBJECT
public:
    static EditFamilyBal& instance();
    static bool exists();
    ~EditFamilyBal() override;

    void Event_Open();
    void Event_Close();
    void SearchEdit_Action();
    void SaveEdit_Action();

    // The family the last successful search found (empty when none), and its balance as shown.
    // A save writes only this family, whatever another window loads into the shared buffer.
    QString loadedFamily() const { return m_familyID; }

    QLabel* EditID = nullptr;
    QPushButton* SearchEdit = nullptr;
    QLineEdit* EditField1 = nullptr;
    QPushButton* SaveEdit = nullptr;
    QLabel* StaticText9 = nullptr;
    QLineEdit* EditBalance = nullptr;
    HelpButton* PictureButton1 = nullptr;
    QLabel* Label1 = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    EditFamilyBal();
    void clearFields();
    void setDefault(QPushButton* button);
    // Loads the family and shows its balance; false (after the beeps) when there is none.
    bool showFamily(const QString& familyID);

    QString m_familyID;
    qint64 m_shownCents = 0;
    QString m_storedBalance;  // the balance as stored when it was shown, which a save compares with
    qint64 m_key = 0;         // the family's lasting key: its number may be changed or given again
    // The restore marks taken as the search showed the family: a restore since is told as such.
    std::optional<QString> m_restoreMark;
};
