#pragma once

#include "mail/outgoing_email.h"

#include <QString>
#include <QWidget>
#include <functional>
#include <memory>

class HelpButton;
class MailJob;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTextEdit;
class UploadCURL;

// "Send Email": one plain-text message to the account that the account window shows, from a
// canned body or typed text. A message that went out closes the window.
class SingleEmailWnd : public QWidget {
    Q_OBJECT
public:
    // What the account window shows when a canned body with account lines is chosen.
    struct AccountShown {
        QString id, first, last, balance;
    };

    // The open window brought to the front (keeping its address and text), or a new one for the
    // address field, reading the account lines from `shown` when a body needs them.
    static SingleEmailWnd& open(const QString& addressField, std::function<AccountShown()> shown);
    static SingleEmailWnd& instance();
    static bool exists();
    ~SingleEmailWnd() override;

    void MessagePopup_Change();
    void Send_Action();
    void DoUpload();
    bool sending() const;

    QLabel* StaticText2 = nullptr;
    QLineEdit* EmailAddress = nullptr;
    QComboBox* MessagePopup = nullptr;
    QPushButton* Send = nullptr;
    QLabel* StaticText1 = nullptr;
    QLineEdit* Subject = nullptr;
    HelpButton* PictureButton1 = nullptr;
    QTextEdit* Message = nullptr;

    std::unique_ptr<OutgoingEmail> Email;
    std::shared_ptr<UploadCURL> d;

signals:
    void sendFinished(int result);

private:
    SingleEmailWnd();
    void Event_Open(const QString& addressField);

    std::function<AccountShown()> m_shown;
    MailJob* m_job = nullptr;
};
