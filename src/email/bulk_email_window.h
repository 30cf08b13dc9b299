#pragma once

#include "platform/smtp_sender.h"

#include <QSet>
#include <QStringList>
#include <QVector>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QCheckBox;
class SortableListbox;

// The bulk e-mail window ("Email Window"): a balance notice or the general message to every
// address of the list wizard's rows, over the window's own SMTP sender. Rows leave the list as
// the server accepts their messages.
class EmailWnd : public QWidget {
    Q_OBJECT
public:
    // The open window brought to the front, or a new one over the list wizard's rows (18 cells).
    // An open window takes up rows handed to it in place of its list, or, while messages of its
    // list are still on their way, keeps its list and says so.
    static EmailWnd& open(const QVector<QStringList>& listRows);
    static EmailWnd& instance();
    static bool exists();
    ~EmailWnd() override;

    // ---- handlers ----
    void RadioButton1_Action();
    void RadioButton2_Action();
    void emailto_DoubleClick();
    void Send_Action() { startRun(QStringLiteral("All")); }
    void Send1_Action() { startRun(QStringLiteral("10")); }
    void Send11_Action() { startRun(QStringLiteral("20")); }
    void Send111_Action();
    void Attachment_Action();
    void Attachment1_Action();
    void TCPSocket1_ConnectionEstablished();
    void TCPSocket1_MessageSent(const platform::MailMessage& message);
    void TCPSocket1_MailSent();
    void TCPSocket1_Error(int code);
    void TCPSocket1_ServerError(int code, const QString& text, const platform::MailMessage& message);

    // ---- operations ----
    void stufflist(const QVector<QStringList>& listRows);
    // The send run over the rows the selection names ("All", "10", "20").
    void SendMail(const QString& selection);
    static QString cr() { return QStringLiteral("\r"); }
    static QString AddPercentSign(const QString& text);

    QString logText() const { return m_log; }
    // Messages handed to the sender and not yet answered.
    int inFlight() const { return static_cast<int>(m_queued.size()); }
    QVector<QStringList> rows() const;

    // ---- controls ----
    SortableListbox* emailto = nullptr;
    QLabel* StaticText3 = nullptr;
    QPushButton* Attachment = nullptr;
    QLabel* messageAttachment = nullptr;
    QPushButton* Attachment1 = nullptr;
    QPushButton* Send = nullptr;
    QPushButton* Send1 = nullptr;
    QPushButton* Send11 = nullptr;
    QPushButton* Send111 = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    QLabel* Count = nullptr;
    QLabel* StaticText2 = nullptr;
    QLabel* StaticText4 = nullptr;
    QLabel* Sent = nullptr;
    QPlainTextEdit* logfile = nullptr;
    QLabel* StaticText1 = nullptr;
    QLineEdit* subject = nullptr;
    QRadioButton* RadioButton1 = nullptr;
    QPlainTextEdit* msg1 = nullptr;
    QRadioButton* RadioButton2 = nullptr;
    QCheckBox* IncludePIN = nullptr;
    QPlainTextEdit* msg2 = nullptr;
    platform::SmtpSender* TCPSocket1 = nullptr;

private:
    EmailWnd();
    void CreateControls();
    void Event_Open(const QVector<QStringList>& listRows);
    void startRun(const QString& selection);
    void addLog(const QString& entry);
    void clearLog();
    int rowOfTag(quint64 tag) const;
    // The six cells of a list row.
    QStringList rowCells(int row) const;

    QString m_log;
    quint64 m_nextTag = 1;
    // Tags of the rows whose messages wait for the server's answer: a further send leaves them out.
    QSet<quint64> m_queued;
};
