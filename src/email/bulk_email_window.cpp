/*
 * Sends one message per list row and keeps the list in step with the server's answers. Event_Open
 * fills the list and gives each row a tag; a send button goes through startRun to SendMail, which
 * hands the batch to the sender with those tags and notes them in m_queued. The answers arrive
 * later through the sender's signals: the handlers clear the tag, and an accepted message takes
 * its row out of the list. So the tags, not row numbers or addresses, tie an answer to its row,
 * and whatever changes the list has to keep m_queued in agreement.
 */
#include "email/bulk_email_window.h"

#include "app/app.h"
#include "email/bulk_mail.h"
#include "email/email_recipients.h"
#include "store/vrn.h"
#include "ui/code_gui.h"
#include "ui/sortable_listbox_widget.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>

namespace {

// Turns null by itself when the window is destroyed, so after a close both open and exists see no
// window and nothing has to reset it.
QPointer<EmailWnd> g_bulkEmailWindow;

}  // namespace

EmailWnd& EmailWnd::open(const QVector<QStringList>& listRows)
{
    if (!g_bulkEmailWindow) {
        g_bulkEmailWindow = new EmailWnd;
        g_bulkEmailWindow->Event_Open(listRows);
        g_bulkEmailWindow->show();
    } else if (!listRows.isEmpty()) {
        // An open window handed a list takes it up whole, unless messages of its list are still
        // on their way: then the list stays, and the user is told.
        if (g_bulkEmailWindow->inFlight() > 0)
            app().ui().message(QStringLiteral("The e-mails of the list in the e-mail window are still being sent. "
                                              "The list was not changed; hand the new list over again when they "
                                              "have gone."));
        else
            g_bulkEmailWindow->stufflist(listRows);
    }
    g_bulkEmailWindow->show();
    g_bulkEmailWindow->raise();
    return *g_bulkEmailWindow;
}

// The empty list only asks for the window: open leaves the rows of a window that is already there
// as they are, and otherwise builds a new one with no rows.
EmailWnd& EmailWnd::instance()
{
    return open({});
}

bool EmailWnd::exists()
{
    return !g_bulkEmailWindow.isNull();
}

EmailWnd::EmailWnd() : QWidget(nullptr)
{
    // Closing destroys the window together with its child controls and its sender. The next open
    // starts from a new object, with an empty log, no queued tags and tags counted from 1 again.
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("EmailWnd"));
    setWindowTitle(QStringLiteral("Email Window"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint);
    setFixedSize(1003, 656);
    CreateControls();
}

EmailWnd::~EmailWnd() = default;

void EmailWnd::CreateControls()
{
    const auto place = [](QWidget* w, const char* name, int left, int top, int width, int height) {
        w->setObjectName(QLatin1String(name));
        w->setGeometry(left, top, width, height);
    };
    const auto label = [&](QLabel*& l, const char* name, const QString& text, int left, int top, int width, int height) {
        l = new QLabel(text, this);
        place(l, name, left, top, width, height);
    };
    const auto button = [&](QPushButton*& b, const char* name, const QString& text, int left, int top, int width,
                            int height) {
        b = new QPushButton(text, this);
        place(b, name, left, top, width, height);
    };

    emailto = new SortableListbox(this);
    place(emailto, "emailto", 20, 24, 565, 624);
    // The column order is the order of the cells bulkRows makes, and it is relied on by number:
    // SendMail and the click handler take column 3 as the address, and accountBody reads the same
    // six cells.
    emailto->setHeadings({QStringLiteral("Last Name"), QStringLiteral("First Name"), QStringLiteral("Balance"),
                          QStringLiteral("Email"), QStringLiteral("Account ID"), QStringLiteral("PIN")});
    emailto->setColumnWidths(QStringLiteral("18%,18%,14%,30%,10%,10%"));
    emailto->setSelectionMode(QAbstractItemView::SingleSelection);
    // With no edit triggers a cell opens only through the editItem call of the click handler
    // below, which keeps the other columns from being typed into.
    emailto->setEditTriggers(QAbstractItemView::NoEditTriggers);
    emailto->numberSortOnFirstHeading = false;
    label(StaticText3, "StaticText3",
          QStringLiteral("Only selections that appear to have a valid email will appear in this window."), 609, 14, 373,
          44);
    StaticText3->setWordWrap(true);
    button(Attachment, "Attachment", QStringLiteral("Attachment"), 608, 70, 138, 20);
    label(messageAttachment, "messageAttachment", QStringLiteral("No Attachment"), 758, 70, 219, 52);
    messageAttachment->setWordWrap(true);
    messageAttachment->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    button(Attachment1, "Attachment1", QStringLiteral("Clear Attachment"), 609, 102, 137, 20);
    button(Send, "Send", QStringLiteral("Send All"), 609, 133, 91, 20);
    button(Send1, "Send1", QStringLiteral("Send 10"), 712, 133, 91, 20);
    button(Send11, "Send11", QStringLiteral("Send 20"), 815, 133, 91, 20);
    button(Send111, "Send111", QStringLiteral("Fill Test"), 918, 133, 73, 20);
    // The three send buttons come into view only when a radio button is clicked, so a kind of
    // message has been chosen before a run can start from them.
    Send->hide();
    Send1->hide();
    Send11->hide();
    ProgressBar1 = new QProgressBar(this);
    place(ProgressBar1, "ProgressBar1", 609, 165, 368, 12);
    ProgressBar1->setRange(0, 0);
    ProgressBar1->setValue(0);
    ProgressBar1->hide();
    label(Count, "Count", QString(), 608, 184, 111, 20);
    label(StaticText2, "StaticText2", QStringLiteral("Acitvity Log"), 607, 205, 80, 20);
    label(StaticText4, "StaticText4", QStringLiteral("Messages Sent ="), 740, 206, 123, 20);
    label(Sent, "Sent", QString(), 875, 206, 58, 20);
    logfile = new QPlainTextEdit(this);
    place(logfile, "logfile", 603, 231, 374, 93);
    label(StaticText1, "StaticText1", QStringLiteral("Subject:"), 600, 337, 50, 20);
    subject = new QLineEdit(this);
    place(subject, "subject", 671, 336, 306, 21);
    RadioButton1 = new QRadioButton(QStringLiteral("Message for Delinquent Accounts"), this);
    place(RadioButton1, "RadioButton1", 606, 362, 293, 20);
    msg1 = new QPlainTextEdit(this);
    msg1->setReadOnly(true);
    place(msg1, "msg1", 607, 383, 374, 107);
    RadioButton2 = new QRadioButton(QStringLiteral("General Message"), this);
    place(RadioButton2, "RadioButton2", 615, 502, 137, 20);
    IncludePIN = new QCheckBox(QStringLiteral("Include PIN"), this);
    place(IncludePIN, "IncludePIN", 849, 502, 132, 20);
    msg2 = new QPlainTextEdit(this);
    msg2->setReadOnly(true);
    place(msg2, "msg2", 608, 524, 374, 118);
    TCPSocket1 = new platform::SmtpSender(this);

    connect(RadioButton1, &QRadioButton::clicked, this, [this] { RadioButton1_Action(); });
    connect(RadioButton2, &QRadioButton::clicked, this, [this] { RadioButton2_Action(); });
    connect(emailto, &QTreeWidget::itemDoubleClicked, this, [this] { emailto_DoubleClick(); });
    connect(emailto, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item, int column) {
        // The address column is typed into in place.
        if (column == 3)
            emailto->editItem(item, 3);
    });
    connect(Send, &QPushButton::clicked, this, [this] { Send_Action(); });
    connect(Send1, &QPushButton::clicked, this, [this] { Send1_Action(); });
    connect(Send11, &QPushButton::clicked, this, [this] { Send11_Action(); });
    connect(Send111, &QPushButton::clicked, this, [this] { Send111_Action(); });
    connect(Attachment, &QPushButton::clicked, this, [this] { Attachment_Action(); });
    connect(Attachment1, &QPushButton::clicked, this, [this] { Attachment1_Action(); });
    connect(TCPSocket1, &platform::SmtpSender::connectionEstablished, this, [this] { TCPSocket1_ConnectionEstablished(); });
    connect(TCPSocket1, &platform::SmtpSender::messageSent, this,
            [this](const platform::MailMessage& m) { TCPSocket1_MessageSent(m); });
    connect(TCPSocket1, &platform::SmtpSender::mailSent, this, [this] { TCPSocket1_MailSent(); });
    connect(TCPSocket1, &platform::SmtpSender::error, this, [this](int code, const QString&, int) { TCPSocket1_Error(code); });
    connect(TCPSocket1, &platform::SmtpSender::serverError, this,
            [this](int code, const QString& text, const platform::MailMessage& m) { TCPSocket1_ServerError(code, text, m); });
}

void EmailWnd::Event_Open(const QVector<QStringList>& listRows)
{
    App& a = app();
    Code::CenterStage(this);
    stufflist(listRows);
    msg1->setPlainText(a.EmailMsg1);
    msg2->setPlainText(a.EmailMsg2);
    if (a.RDB && a.RDB->isOpen()) {
        a.RDB->PerfsMassLoad();
        a.RDB->PrefsRead();
    }
}

// Replaces the list, with a fresh tag for each row. m_nextTag is not set back: three rows get 1, 2
// and 3, and a second list of two gets 4 and 5, where a late answer for tag 2 finds no row. Zero
// is never given to a row, since SendMail uses it for the notice copy. m_queued is left alone,
// which is why open asks inFlight before it calls this.
void EmailWnd::stufflist(const QVector<QStringList>& listRows)
{
    emailto->DeleteAllRows();
    for (const QStringList& r : EmailRecipients::bulkRows(listRows)) {
        const int row = emailto->AddRow(r);
        // The row's own mark: the server's answer for its message finds the row by it.
        emailto->SetRowTag(row, m_nextTag++);
        emailto->topLevelItem(row)->setFlags(emailto->topLevelItem(row)->flags() | Qt::ItemIsEditable);
    }
}

QVector<QStringList> EmailWnd::rows() const
{
    QVector<QStringList> out;
    for (int i = 0; i < emailto->ListCount(); ++i)
        out << rowCells(i);
    return out;
}

QStringList EmailWnd::rowCells(int row) const
{
    QStringList r;
    for (int c = 0; c < 6; ++c)
        r << emailto->Cell(row, c);
    return r;
}

// Adds the sign once only: "18" gives "18%", "18%" stays as it is and an empty text gives "%".
QString EmailWnd::AddPercentSign(const QString& text)
{
    return text.endsWith(QLatin1Char('%')) ? text : text + QLatin1Char('%');
}

void EmailWnd::addLog(const QString& entry)
{
    // The newest entry goes on top: "A" and then "B" make "B", return, "A", return. m_log keeps
    // the carriage returns that logText hands out, and only the shown copy gets line feeds.
    m_log = entry + cr() + m_log;
    QString shown = m_log;
    shown.replace(QChar(13), QChar(10));
    logfile->setPlainText(shown);
}

void EmailWnd::clearLog()
{
    m_log.clear();
    logfile->clear();
}

// Looks the row up afresh each time, because removals shift the row numbers while messages are on
// their way. The result is -1 when the row has left the list meanwhile.
int EmailWnd::rowOfTag(quint64 tag) const
{
    for (int i = 0; i < emailto->ListCount(); ++i)
        if (emailto->RowTag(i).toULongLong() == tag)
            return i;
    return -1;
}

// ---- buttons ----

void EmailWnd::RadioButton1_Action()
{
    for (QPushButton* b : {Send, Send1, Send11, Send111})
        b->show();
}

void EmailWnd::RadioButton2_Action()
{
    RadioButton1_Action();
}

void EmailWnd::emailto_DoubleClick()
{
    const int row = emailto->ListIndex();
    if (row < 0) {
        app().ui().beep();
        return;
    }
    // The tag is read before the row goes, as the index names another row afterwards. Forgetting
    // it does not call back a message already handed over; its answer then simply finds no row.
    m_queued.remove(emailto->RowTag(row).toULongLong());
    emailto->RemoveRow(row);
}

void EmailWnd::Send111_Action()
{
    const QString test = app().TestEmail;
    // Overwrites the address in every row, and SendMail reads addresses from these cells, so the
    // messages of a following run go to the test address. The former addresses are not kept in the
    // window.
    for (int i = 0; i < emailto->ListCount(); ++i)
        emailto->SetCell(i, 3, test);
}

void EmailWnd::Attachment_Action()
{
    const QString path = app().ui().openFile(QStringLiteral("Attachment"), QString(), QString());
    if (!path.isEmpty())
        messageAttachment->setText(QFileInfo(path).absoluteFilePath());
}

void EmailWnd::Attachment1_Action()
{
    // The label's text is itself the attachment setting: SendMail takes this wording, in any
    // letter case, as none and anything else as a path.
    messageAttachment->setText(QStringLiteral("No Attachment"));
}

void EmailWnd::startRun(const QString& selection)
{
    clearLog();
    SendMail(selection);
}

// ---- the send run ----

void EmailWnd::SendMail(const QString& selection)
{
    App& a = app();
    const bool delinquent = RadioButton1->isChecked();

    // The batch is taken from the list as it stands now, each row with its mark, before anything
    // is handed to the sender; rows whose messages still wait for the server are not taken again.
    QVector<QPair<quint64, QStringList>> batch;
    {
        QVector<QPair<quint64, QStringList>> waiting;
        for (int i = 0; i < emailto->ListCount(); ++i) {
            const quint64 tag = emailto->RowTag(i).toULongLong();
            if (m_queued.contains(tag))
                continue;
            waiting.push_back({tag, rowCells(i)});
        }
        // The batch is counted over the waiting rows only. With 30 rows, Send 10 takes rows 1 to
        // 10; pressed again before an answer has come, it takes 11 to 20.
        batch = waiting.mid(0, BulkMail::batchSize(selection, static_cast<int>(waiting.size())));
    }

    // One attachment for the whole run, read and checked before anything is sent.
    std::optional<platform::MailAttachment> attachment;
    if (messageAttachment->text().compare(QLatin1String("No Attachment"), Qt::CaseInsensitive) != 0) {
        QString problem;
        attachment = BulkMail::readAttachment(messageAttachment->text(), &problem);
        if (!attachment) {
            a.ui().message(problem + QStringLiteral(" No email was sent."));
            return;
        }
        a.ui().message(QStringLiteral("Appending Attachment"));
    }

    platform::SmtpSettings s;
    s.server = a.smptServer;
    s.port = BulkMail::port(a.UseSSLsmtp, a.port);
    s.tls = platform::SmtpSettings::Tls::Auto;
    s.userName = a.UserName;
    s.password = a.Password;
    s.caFile = a.station().MailCAFile;
    TCPSocket1->setSettings(s);

    const QString subjectText = BulkMail::subject(a.SchoolName, subject->text());
    const auto message = [&](const QString& to, const QString& body, quint64 tag) {
        platform::MailMessage m;
        m.from = a.ReturnAddress;
        m.to = QStringList{to};
        m.subject = subjectText;
        m.body = body;
        if (attachment)
            m.attachments << *attachment;
        m.tag = tag;
        return m;
    };

    addLog(delinquent ? QStringLiteral("Adding Delinquent Accounts...") : QStringLiteral("Adding Accounts..."));
    bool queued = false;
    // The notice copy goes first, and only when the test address passes the check. It carries tag
    // 0, so inFlight does not count it and it removes no row, and it is sent even when the batch
    // is empty.
    if (VRN::emailtest(a.TestEmail)) {
        TCPSocket1->append(message(a.TestEmail,
                                   BulkMail::noticeBody(delinquent, delinquent ? msg1->toPlainText() : msg2->toPlainText()),
                                   0));
        queued = true;
        ProgressBar1->show();
    }
    Count->setText(QString::number(emailto->ListCount()));
    for (const auto& [tag, row] : std::as_const(batch)) {
        const QString address = row.value(3);
        // A row with an invalid address stays in the list, unmarked, so it can be corrected and
        // sent later, but it has used up its place: Send 10 over ten rows with two such addresses
        // queues eight.
        if (!VRN::emailtest(address)) {
            addLog(QStringLiteral("Invalid Email...") + address);
            continue;
        }
        addLog(row.value(0));
        TCPSocket1->append(message(address,
                                   BulkMail::accountBody(row, delinquent, IncludePIN->isChecked(), msg1->toPlainText(),
                                                         msg2->toPlainText()),
                                   tag));
        m_queued.insert(tag);
        queued = true;
    }
    if (queued)
        TCPSocket1->send();
    ProgressBar1->hide();
}

// ---- the sender's reports ----

void EmailWnd::TCPSocket1_ConnectionEstablished()
{
    addLog(QStringLiteral("Connection was established..."));
    ProgressBar1->show();
    // The bar now measures against the rows in the list. With no rows, as when only the notice
    // copy goes out, the maximum is 0 and Qt draws the bar as busy.
    ProgressBar1->setMaximum(emailto->ListCount());
    // The label is itself the counter: each connection starts it at zero, and
    // TCPSocket1_MessageSent adds one to the number it reads there.
    Sent->setText(QStringLiteral("0"));
}

void EmailWnd::TCPSocket1_MessageSent(const platform::MailMessage& message)
{
    addLog(QStringLiteral("Message was sent to: ") + message.to.join(QLatin1Char(',')));
    Sent->setText(QString::number(static_cast<qint64>(NumericValue(Sent->text())) + 1));
    ProgressBar1->setValue(ProgressBar1->value() + 1);
    // The row of this message, whatever its address reads now; the notice copy has none.
    if (message.tag != 0) {
        // Only an accepted message takes its row away, so a row still listed can be sent again.
        // The row may already be gone through a double click, hence the test on the result of
        // rowOfTag.
        m_queued.remove(message.tag);
        const int row = rowOfTag(message.tag);
        if (row >= 0)
            emailto->RemoveRow(row);
    }
}

void EmailWnd::TCPSocket1_MailSent()
{
    ProgressBar1->hide();
    addLog(QStringLiteral("Mail Sent."));
}

void EmailWnd::TCPSocket1_Error(int code)
{
    ProgressBar1->hide();
    addLog(QStringLiteral("Error...") + QString::number(code));
    // The sender dropped what it had not sent: those rows may be sent again.
    m_queued.clear();
}

void EmailWnd::TCPSocket1_ServerError(int code, const QString& text, const platform::MailMessage& message)
{
    // Only this message was refused, so only its tag is released. Its row stays in the list, free
    // to be corrected and sent again, while the others go on waiting. For the notice copy the tag
    // is 0 and nothing is removed.
    m_queued.remove(message.tag);
    app().ui().message(QStringLiteral("ServerError: ") + QString::number(code) + QStringLiteral(":  ") + text);
}
