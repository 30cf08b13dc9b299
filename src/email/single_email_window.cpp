/*
 * Shows the "Send Email" window and carries one message from its fields to a transfer. There is
 * one window at a time: open() reuses or creates it, a pop-up choice fills the body, and Send
 * builds Email, from which DoUpload() makes the transfer d that the job runs. When the job
 * finishes, the window either closes or shows the failure and stays ready for another try.
 */
#include "email/single_email_window.h"

#include "app/app.h"
#include "app/app_shell.h"
#include "email/letter_mail.h"
#include "email/mail_upload_gui.h"
#include "mail/upload_curl.h"
#include "ui/code_gui.h"
#include "ui/help_button_widget.h"
#include "ui/window_controls_gui.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMetaObject>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTextEdit>

namespace {

// Goes back to null by itself when the closed window is deleted, so the next open() makes a new
// one.
QPointer<SingleEmailWnd> g_singleEmailWindow;
const QString SingleEmailCR = QStringLiteral("\r");

}  // namespace

SingleEmailWnd& SingleEmailWnd::open(const QString& addressField, std::function<AccountShown()> shown)
{
    if (!g_singleEmailWindow) {
        g_singleEmailWindow = new SingleEmailWnd;
        // Set before Event_Open(), which already runs MessagePopup_Change(). While a window is
        // open, a new address and callback are both ignored.
        g_singleEmailWindow->m_shown = std::move(shown);
        g_singleEmailWindow->Event_Open(addressField);
    }
    g_singleEmailWindow->show();
    g_singleEmailWindow->raise();
    return *g_singleEmailWindow;
}

SingleEmailWnd& SingleEmailWnd::instance()
{
    return open(QString(), nullptr);
}

bool SingleEmailWnd::exists()
{
    return !g_singleEmailWindow.isNull();
}

SingleEmailWnd::SingleEmailWnd() : QWidget(nullptr)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("SingleEmailWnd"));
    setWindowTitle(QStringLiteral("Send Email"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint);
    resize(671, 463);
    using WindowControls::place;
    StaticText2 = place<QLabel>(this, "StaticText2", 37, 24, 45, 20);
    StaticText2->setText(QStringLiteral("To:"));
    EmailAddress = place<QLineEdit>(this, "EmailAddress", 87, 23, 409, 22);
    EmailAddress->setReadOnly(true);
    MessagePopup = place<QComboBox>(this, "MessagePopup", 84, 57, 412, 20);
    Send = place<QPushButton>(this, "Send", 547, 57, 96, 22);
    Send->setText(QStringLiteral("Send"));
    StaticText1 = place<QLabel>(this, "StaticText1", 66, 95, 60, 20);
    StaticText1->setText(QStringLiteral("Subject"));
    Subject = place<QLineEdit>(this, "Subject", 138, 95, 358, 22);
    PictureButton1 = place<HelpButton>(this, "PictureButton1", 13, 112, 19, 19);
    Message = place<QTextEdit>(this, "Message", 13, 143, 648, 309);
    Message->setAcceptRichText(false);
    // The activated signal comes only from the user's choice, even of the row already shown;
    // that's why Event_Open() calls the handler itself after setting the index.
    connect(MessagePopup, &QComboBox::activated, this, [this] { MessagePopup_Change(); });
    connect(Send, &QPushButton::clicked, this, [this] { Send_Action(); });
}

SingleEmailWnd::~SingleEmailWnd() = default;

void SingleEmailWnd::Event_Open(const QString& addressField)
{
    Code::CenterStage(this);
    EmailAddress->setText(addressField);
    MessagePopup->addItems({QStringLiteral("Enter your own blank message"),
                            QStringLiteral("Blank message with name & balance"),
                            QStringLiteral("Use preference message #1 with account info"),
                            QStringLiteral("Use preference message #2")});
    MessagePopup->setCurrentIndex(0);
    MessagePopup_Change();
}

void SingleEmailWnd::MessagePopup_Change()
{
    App& a = app();
    const int row = MessagePopup->currentIndex();
    // Asks for the account at the moment of the choice, so the lines hold what the callback
    // reports then; without a callback the values are blank.
    const auto accountLines = [this] {
        const AccountShown s = m_shown ? m_shown() : AccountShown{};
        return QStringLiteral("Account ID: ") + s.id + SingleEmailCR + QStringLiteral("Account Name: ") + s.first +
               QLatin1Char(' ') + s.last + SingleEmailCR + QStringLiteral("Current Balance: ") + s.balance + SingleEmailCR + SingleEmailCR;
    };
    // A choice replaces the whole message, typed text included; with no row selected the message
    // stays as it is.
    switch (row) {
    case 0: Message->setPlainText(QString()); break;
    case 1: Message->setPlainText(accountLines()); break;
    case 2: Message->setPlainText(accountLines() + a.EmailMsg1); break;
    case 3: Message->setPlainText(a.EmailMsg2); break;
    default: break;
    }
}

void SingleEmailWnd::Send_Action()
{
    if (sending())
        return;
    QString body = Message->toPlainText();
    Email = std::make_unique<OutgoingEmail>(LetterMail::singleEmail(app(), EmailAddress->text(), Subject->text(), body));
    DoUpload();
}

bool SingleEmailWnd::sending() const
{
    return m_job && m_job->running();
}

void SingleEmailWnd::DoUpload()
{
    d.reset();
    d = newMailUpload(*Email);
    d->OptionVerbose = false;
    // Made and connected once, as a new connection for every attempt would report one result
    // several times.
    if (!m_job) {
        m_job = new MailJob(this);
        connect(m_job, &MailJob::finished, this, [this](int result) {
            Send->setEnabled(true);
            emit sendFinished(result);
            // Zero means the message went out. Closing leads to the window's deletion, so
            // sendFinished is emitted before it.
            if (result == 0) {
                close();
                return;
            }
            app().ui().message(CurlTransfer::failureMessage(result));
        });
    }
    // Disabled before start(), so this line can't undo the enabling done by the finished handler.
    Send->setEnabled(false);
    m_job->start(d);
}
