#pragma once

#include <optional>
#include <QString>
#include <QStringList>
#include <QVector>
#include <QWidget>

class HelpButton;
class QLabel;
class QLineEdit;
class QPushButton;

// The edit-account window: calls one account up by its ID and corrects its counters, money
// fields and dates by hand, each correction recorded in the account's history.
class ChangeAccount : public QWidget {
    Q_OBJECT
public:
    static ChangeAccount& instance();
    static bool exists();
    ~ChangeAccount() override;

    void Event_Open();
    void Event_Close();
    void SearchEdit_Action();
    void SaveEdit_Action();

    // The account the last successful search loaded (0 when none). Save writes only this account,
    // compared with the texts that search showed, whatever another window loads meanwhile.
    qint64 loadedAccount() const { return m_accountID; }

    QPushButton* SearchEdit = nullptr;
    QPushButton* SaveEdit = nullptr;
    QLineEdit* EditField1 = nullptr;
    QLabel* EditID = nullptr;
    QVector<QLabel*> StaticText;  // StaticText1 .. StaticText10
    QLineEdit* EditLunch = nullptr;
    QLineEdit* EditBreakfast = nullptr;
    QLineEdit* EditSnack = nullptr;
    QLineEdit* EditMilk = nullptr;
    QLineEdit* EditAlaCarte = nullptr;
    QLineEdit* EditDeposit = nullptr;
    QLineEdit* EditLastDeposit = nullptr;
    QLineEdit* EditLastTransDate = nullptr;
    QLineEdit* EditBalance = nullptr;
    QLineEdit* EditDepositTotal = nullptr;
    QLabel* StaticText11 = nullptr;
    QLabel* StaticStatus = nullptr;
    HelpButton* PictureButton1 = nullptr;
    QLabel* Label1 = nullptr;

    // The ten figure fields in their order.
    QVector<QLineEdit*> figureFields() const;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    ChangeAccount();
    void setDefault(QPushButton* button);
    void forgetAccount();
    // Loads the account into the buffer and the fields; false (after the beeps) when there is none.
    bool showAccount(const QString& id);

    qint64 m_accountID = 0;
    QStringList m_loaded;  // the ten texts as shown by the search
    QStringList m_stored;  // the ten texts as stored then, which a save compares with
    qint64 m_key = 0;      // the account's lasting key: its number may be changed or given again
    // The restore marks taken as the search showed the account: a restore since is told as such.
    std::optional<QString> m_restoreMark;
};
