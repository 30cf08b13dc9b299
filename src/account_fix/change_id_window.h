#pragma once

#include <QString>
#include <QWidget>

class HelpButton;
class QLabel;
class QLineEdit;
class QPushButton;

// The change-ID window: gives one student or adult account a new ID and carries its history,
// pending entries, photo, applications and family membership over to it.
class ChangeIDWnd : public QWidget {
    Q_OBJECT
public:
    static ChangeIDWnd& instance();
    static bool exists();
    ~ChangeIDWnd() override;

    // Run before the key takes effect in the field; the key is never swallowed. Tab is "\t".
    bool OldID_KeyDown(const QString& key);
    bool NewID_KeyDown(const QString& key);
    void Save_Action();

    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* OldID = nullptr;
    QLabel* AccountName = nullptr;
    QLabel* Label3 = nullptr;
    QLineEdit* NewID = nullptr;
    QPushButton* Save = nullptr;
    HelpButton* PictureButton1 = nullptr;

    static QString explanation();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ChangeIDWnd();
    // The account whose name Tab showed: its ID and its names as stored then. A save of that ID
    // changes only that account; the number may have been given to another since.
    QString m_shownID;
    qint64 m_shownKey = 0;  // the lasting key of the account whose name Tab showed
};
