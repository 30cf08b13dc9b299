#include "email/single_email_window.h"

#include "app/app.h"
#include "app/app_shell.h"
#include "email/letter_mail.h"
#include "mail/upload_curl.h"
#include "ui/code_gui.h"
#include "ui/help_button_widget.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMetaObject>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTextEdit>

namespace {

QPointer<SingleEmailWnd> g_window;
const QString CR = QStringLiteral("\r");

}  // namespace

SingleEmailWnd& SingleEmailWnd::open(const QString& addressField, std::function<AccountShown()> shown)
{
    if (!g_window) {
        g_window = new SingleEmailWnd;
        g_window->m_shown = std::move(shown);
        g_window->Event_Open(addressField);
    }
    g_window->show();
    g_window->raise();
    return *g_window;
}

SingleEmailWnd& SingleEmailWnd::instance()
{
    return open(QString(), nullptr);
}

bool SingleEmailWnd::exists()
{
    return !g_window.isNull();
}

SingleEmailWnd::SingleEmailWnd() : QWidget(nullptr)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("SingleEmailWnd"));
    setWindowTitle(QStringLiteral("Send Email"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint);
    resize(671, 463);
    const auto place = [](QWidget* w, const char* name, int left, int top, int width, int height) {
        w->setObjectName(QLatin1String(name));
        w->setGeometry(left, top, width, height);
    };
    StaticText2 = new QLabel(QStringLiteral("To:"), this);
    place(StaticText2, "StaticText2", 37, 24, 45, 20);
    EmailAddress = new QLineEdit(this);
    EmailAddress->setReadOnly(true);
    place(EmailAddress, "EmailAddress", 87, 23, 409, 22);
    MessagePopup = new QComboBox(this);
    place(MessagePopup, "MessagePopup", 84, 57, 412, 20);
    Send = new QPushButton(QStringLiteral("Send"), this);
    place(Send, "Send", 547, 57, 96, 22);
    StaticText1 = new QLabel(QStringLiteral("Subject"), this);
    place(StaticText1, "StaticText1", 66, 95, 60, 20);
    Subject = new QLineEdit(this);
    place(Subject, "Subject", 138, 95, 358, 22);
    PictureButton1 = new HelpButton(this);
    place(PictureButton1, "PictureButton1", 13, 112, 19, 19);
    Message = new QTextEdit(this);
    Message->setAcceptRichText(false);
    place(Message, "Message", 13, 143, 648, 309);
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
    const auto accountLines = [this] {
        const AccountShown s = m_shown ? m_shown() : AccountShown{};
        return QStringLiteral("Account ID: ") + s.id + CR + QStringLiteral("Account Name: ") + s.first +
               QLatin1Char(' ') + s.last + CR + QStringLiteral("Current Balance: ") + s.balance + CR + CR;
    };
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
    App& a = app();
    d.reset();
    d = std::make_shared<UploadCURL>(a.paths().programFile(QStringLiteral("email.log")));
    d->SetupEmail(*Email);
    d->YieldTime = true;
    d->OptionVerbose = false;
    d->OptionCAInfo = a.station().MailCAFile;
    // The main window's upload bar follows the transfer.
    d->onProgress = [](qint64 maximum, qint64 value) {
        QMetaObject::invokeMethod(
            qApp,
            [maximum, value] {
                if (appExists() && app().shell())
                    app().shell()->setUploadProgress(maximum, value);
            },
            Qt::QueuedConnection);
    };
    if (!m_job) {
        m_job = new MailJob(this);
        connect(m_job, &MailJob::finished, this, [this](int result) {
            Send->setEnabled(true);
            emit sendFinished(result);
            if (result == 0) {
                close();
                return;
            }
            app().ui().message(QStringLiteral("Error: ") + QString::number(result) + QStringLiteral("Email failed to send."));
        });
    }
    Send->setEnabled(false);
    m_job->start(d);
}
