/*
 * Merges a stored template with one record at a time and shows, prints or mails the result. The
 * window is built for mail or for letters, as App's Emails flag says when it is constructed.
 * Template and record pass through shared buffers, so before each merge the editor must hold the
 * unmerged template and the store the right record. A mail run is a chain: NextEmail prepares the
 * top row, DoUpload starts the transfer, and transferDone removes the row and calls NextEmail,
 * until the list is empty or something stops it.
 */
#include "email/email_wizard_window.h"

#include "accounts/changed_elsewhere.h"
#include "app/app.h"
#include "app/app_shell.h"
#include "app/text_check.h"
#include "email/bulk_mail.h"
#include "email/email_recipients.h"
#include "email/mail_upload_gui.h"
#include "main_window/menu_bar_gui.h"
#include "list_changes/list_exports.h"
#include "mail/upload_curl.h"
#include "platform/graphics.h"
#include "platform/printer.h"
#include "store/account_support.h"
#include "store/row_sink.h"
#include "store/vrn.h"
#include "ui/code_gui.h"
#include "ui/combo_rows_gui.h"
#include "ui/help_button_widget.h"
#include "ui/html_body_viewer_window.h"
#include "ui/sortable_listbox_widget.h"
#include "ui/printing.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenuBar>
#include <QMetaObject>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTextDocument>
#include <QTextEdit>

namespace {

QPointer<EmailWizard> g_window;
// Outlives the window: the rows are stored before the window is built, because Event_Open already
// lists them in letter mode, and a later letter window opened without new rows lists them again.
QVector<QStringList> g_listRows;

using enum AnchoredWidgets::Anchor;
constexpr int DesignedWidth = 1006;
constexpr int DesignedHeight = 643;
// Placed this far right of "Save Log", a button of the other mode stays out of view.
constexpr int OutOfView = 400;

const QString CR = QStringLiteral("\r");

QFont helvetica(int size)
{
    QFont f(QStringLiteral("Helvetica"));
    f.setPointSize(size);
    return f;
}

// The positions are used as indexes: special inserts the tag that stands at the same place in its
// own list, so a row added here needs one there.
const QStringList SpecialItems{QStringLiteral("Add Special"), QStringLiteral("Start Italics"),
                               QStringLiteral("End Italics"), QStringLiteral("Start Bold"), QStringLiteral("End Bold")};

}  // namespace

// ---------------------------------------------------------------------------------------------
// Opening
// ---------------------------------------------------------------------------------------------

EmailWizard& EmailWizard::instance()
{
    if (!g_window) {
        g_window = new EmailWizard;
        g_window->show();
    }
    return *g_window;
}

bool EmailWizard::exists()
{
    return !g_window.isNull();
}

void EmailWizard::setListRows(const QVector<QStringList>& rows)
{
    g_listRows = rows;
}

// Gets a window of the wanted mode ready for the callers that hand over recipients. Null comes
// back only while a mail run is going, so g_window is set in that case and the callers may return
// it. Null rows leave the stored list as it was, which is how FromRecord calls it.
EmailWizard* EmailWizard::handedOver(bool emails, const QVector<QStringList>* rows)
{
    App& a = app();
    if (g_window && g_window->runGoing()) {
        a.ui().message(QStringLiteral("The e-mails of the list in the Email Wizard are being sent. The list was not "
                                      "changed; hand the new list over again when the run has ended."));
        g_window->raise();
        return nullptr;
    }
    // A window of the other mode is laid out for it: a new window takes the list.
    if (g_window && g_window->m_emails != emails) {
        EmailWizard* old = g_window;
        // Qt deletes a window closed under WA_DeleteOnClose later, from the event loop. Dropping
        // the pointer first makes instance below build a new window at once instead of returning
        // the one being closed.
        g_window.clear();
        old->close();
    }
    // A new window copies this flag in its constructor and is laid out by it, so it has to be set
    // before instance is called.
    a.Emails = emails;
    if (rows)
        setListRows(*rows);
    return &instance();
}

// Replaces the recipients with one row per address, so an account with two addresses is listed and
// mailed twice. SearchType has to be set before BuildAddField, which takes the kind of record, and
// with it the merge fields offered, from that text.
EmailWizard& EmailWizard::ListEmail(const QString& kind, const QVector<QStringList>& rows)
{
    EmailWizard* open = handedOver(true, &rows);
    if (!open)
        return *g_window;
    EmailWizard& w = *open;
    w.show();
    w.raise();
    w.SearchType->setText(kind);
    w.EmailTo->DeleteAllRows();
    for (const QStringList& r : EmailRecipients::letterEmailRows(rows))
        w.addRecipient(r);
    w.BuildAddField();
    w.toSend->setText(QString::number(w.EmailTo->ListCount()));
    return w;
}

EmailWizard& EmailWizard::ListLetters(const QString& kind, const QVector<QStringList>& rows)
{
    App& a = app();
    // Event_Open reads this flag while the window is being built, so it is cleared before
    // handedOver. During a run the call will be refused, and the flag stays as it is for the
    // window at work.
    if (!(g_window && g_window->runGoing()))
        a.EmailFromDataWnd = false;
    EmailWizard* open = handedOver(false, &rows);
    if (!open)
        return *g_window;
    EmailWizard& w = *open;
    w.SearchType->setText(kind);
    // A window that was open already lists the new rows in place of the old ones.
    w.DisplayLetterPeople();
    w.countRule();
    w.BuildAddField();
    w.show();
    w.raise();
    return w;
}

void EmailWizard::PlaceholderChosen()
{
    if (!g_window)
        return;
    g_window->StepLetter->hide();
    g_window->BuildAddField();
}

EmailWizard& EmailWizard::FromRecord(bool emails, const QString& kind, const QVector<QStringList>& rows,
                                     const QString& subject)
{
    App& a = app();
    // A letter window opened from a record lists only the records handed to it.
    if (!emails && !(g_window && g_window->runGoing()))
        a.EmailFromDataWnd = true;
    EmailWizard* open = handedOver(emails, nullptr);
    if (!open)
        return *g_window;
    EmailWizard& w = *open;
    w.StepLetter->show();
    // Recipients of another kind would be merged as this kind: the list starts again.
    if (w.SearchType->text().compare(kind, Qt::CaseInsensitive) != 0)
        w.EmailTo->DeleteAllRows();
    w.SearchType->setText(kind);
    // Rows of the same kind are added to those already listed: calls for three accounts one after
    // another leave three recipients.
    for (const QStringList& r : rows)
        w.addRecipient(r);
    w.show();
    w.raise();
    // DBGetLetter leaves the template in App's letter fields, from where StuffLetter fills the
    // window. When it fails the fields are cleared, but the recipients stay listed.
    if (a.RDB && a.RDB->DBGetLetter(subject)) {
        w.StuffLetter();
        w.Save->show();
        w.TurnOnEmail();
    } else {
        a.ui().message(QStringLiteral("Could not retrieve letter."));
        w.Clear();
    }
    w.BuildAddField();
    w.countRule();
    return w;
}

EmailWizard::EmailWizard() : QWidget(nullptr)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("EmailWizard"));
    setWindowTitle(QStringLiteral("Email Wizard"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowMaximizeButtonHint);
    resize(DesignedWidth, DesignedHeight);
    setMinimumSize(64, 64);
    setMaximumSize(32000, 32000);
    m_emails = app().Emails;
    CreateControls();
    // The program's menu bar shows here as on the main window; the controls sit below it and keep
    // their designed distances to the window's edges.
    m_menuBar = Menu::instance().installOn(this);
    m_barHeight = m_menuBar->height();
    // Shifts the design down by the bar's height, and resizeEvent takes the same height off again.
    // With a bar of 22 in a window 643 high, SendEmail's designed top goes from 591 to 613 while
    // dh is -22, so what hangs on the bottom edge is moved back by as much.
    for (Anchored& c : m_anchored)
        c.designed.translate(0, m_barHeight);
    // The order counts: the anchors must be complete and shifted before this layout, and
    // Event_Open then changes the design by mode and lays out once more.
    resizeEvent(nullptr);
    Event_Open();
}

EmailWizard::~EmailWizard() = default;

void EmailWizard::CreateControls()
{
    App& a = app();
    // Besides placing the control, this records its designed rectangle and anchors. Later layouts
    // are worked out from that record, so a control placed without this helper would not follow
    // the window's size.
    const auto place = [this](QWidget* w, const char* name, int left, int top, int width, int height, int anchors) {
        w->setObjectName(QLatin1String(name));
        w->setGeometry(left, top, width, height);
        m_anchored.push_back({w, QRect(left, top, width, height), anchors});
    };
    const auto button = [&](QPushButton*& b, const char* name, const QString& text, int left, int top, int width,
                            int height, int anchors) {
        b = new QPushButton(text, this);
        place(b, name, left, top, width, height, anchors);
    };
    const auto label = [&](QLabel*& l, const char* name, const QString& text, int left, int top, int width, int height,
                           int anchors, Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter) {
        l = new QLabel(text, this);
        l->setAlignment(align);
        place(l, name, left, top, width, height, anchors);
    };
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;

    LetterPop = new QComboBox(this);
    place(LetterPop, "LetterPop", 27, 14, 173, 20, L | T);
    button(Save, "Save", QStringLiteral("Save"), 26, 40, 100, 24, L | T);
    button(Clealrl, "Clealrl", QStringLiteral("Clear"), 130, 40, 69, 24, L | T);
    button(SendEmail, "SendEmail", QStringLiteral("Send Emails"), 888, 591, 114, 21, R | B);
    button(StepLetter, "StepLetter", QStringLiteral("Step"), 888, 511, 114, 21, R | B);
    button(TestPrint, "TestPrint", QStringLiteral("View Sample"), 888, 484, 114, 21, R | B);
    SendEmail->hide();
    StepLetter->hide();
    TestPrint->hide();
    EmailTo = new SortableListbox(this);
    place(EmailTo, "EmailTo", 590, 0, 414, 466, T | R | B);
    // The fourth cell, hidden, is the lasting key of the record the row was listed from.
    EmailTo->setHeadings({QString(), QString(), QString(), QString()});
    EmailTo->setColumnWidths(QStringLiteral("15%,40%,45%"));
    EmailTo->setColumnHidden(3, true);
    EmailTo->setSelectionMode(QAbstractItemView::ExtendedSelection);
    EmailTo->setEditTriggers(QAbstractItemView::NoEditTriggers);
    EmailTo->numberSortOnFirstHeading = false;
    Subject = new QLineEdit(this);
    place(Subject, "Subject", 86, 70, 302, 22, L | T);
    Letter = new QTextEdit(this);
    // Bold and italics are typed tags, not formatting: the letter is read and stored as plain
    // text, so formatting that came in with a paste would be lost on saving.
    Letter->setAcceptRichText(false);
    place(Letter, "Letter", 8, 98, 570, 489, L | T | R | B);
    label(Label1, "Label1", QStringLiteral("Subject"), 19, 71, 55, 20, L | T, right);
    AddField = new QComboBox(this);
    place(AddField, "AddField", 398, 46, 177, 20, L | T);
    logfile = new QPlainTextEdit(this);
    logfile->setReadOnly(true);
    logfile->setFont(helvetica(12));
    place(logfile, "logfile", 590, 467, 295, 169, R | B);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    ProgressBar1->hide();
    place(ProgressBar1, "ProgressBar1", 904, 460, 98, 17, R | B);
    SpecialPOPUP = new QComboBox(this);
    place(SpecialPOPUP, "SpecialPOPUP", 594, -72, 164, 20, L | T);
    SpecialPOPUP->hide();
    SpecialPOPUP->setEnabled(false);
    label(SearchType, "SearchType", QString(), 240, 7, 163, 28, L | T);
    SearchType->setFont(helvetica(24));
    button(SendQTY, "SendQTY", QStringLiteral("Remove Emails"), 888, 566, 114, 22, R | B);
    button(BtnSaveLog, "BtnSaveLog", QStringLiteral("Save Log"), 888, 616, 114, 22, R | B);
    SpecialPOPUP1 = new QComboBox(this);
    place(SpecialPOPUP1, "SpecialPOPUP1", 400, 70, 174, 20, L | T);
    button(ViewHTML, "ViewHTML", QStringLiteral("View as HTML"), 888, 539, 114, 22, R | B);
    ViewHTML->hide();
    FontPop1 = new QComboBox(this);
    FontPop1->addItems({QStringLiteral("Select Font Size"), QStringLiteral("10"), QStringLiteral("11"),
                        QStringLiteral("12"), QStringLiteral("13"), QStringLiteral("14")});
    place(FontPop1, "FontPop1", 385, 608, 150, 20, L | B);
    FontPop1->hide();
    label(FontST, "FontST", QStringLiteral("12"), 540, 609, 38, 20, L | B);
    FontST->hide();
    leftM = new QLineEdit(this);
    place(leftM, "leftM", 86, 609, 80, 22, L | B);
    RightM = new QLineEdit(this);
    place(RightM, "RightM", 280, 608, 80, 22, L | B);
    label(StaticText1, "StaticText1", QStringLiteral("Left Adjust"), -12, 609, 88, 20, L | B, right);
    label(StaticText2, "StaticText2", QStringLiteral("Right Adjust"), 180, 609, 88, 20, L | B, right);
    label(StaticText3, "StaticText3",
          QStringLiteral("A positive number makes margine bigger, negative adjust margine smaller"), 3, 590, 353, 20,
          L | B);
    QFont small = StaticText3->font();
    small.setPointSize(9);
    StaticText3->setFont(small);
    button(Print, "Print", QStringLiteral("Print Letters"), 888, 566, 98, 23, R | B);
    // Beside the attachment field, it follows the bottom edge with it.
    button(BrowseAttachment, "BrowseAttachment", QStringLiteral("Browse Attachment"), 412, 615, 163, 22, L | B);
    EFAttachment = new QLineEdit(this);
    EFAttachment->setEnabled(false);
    EFAttachment->setAlignment(Qt::AlignRight);
    place(EFAttachment, "EFAttachment", 8, 615, 391, 22, L | B);
    label(toSend, "toSend", QString(), 524, 3, 50, 20, L | T);
    label(Sent, "Sent", QString(), 524, 24, 50, 23, L | T);
    label(Label4, "Label4", QStringLiteral("To Send:"), 438, 3, 74, 20, L | T, right);
    label(Label5, "Label5", QStringLiteral("Sent:"), 438, 24, 74, 23, L | T, right);
    button(RemoveTemplate, "RemoveTemplate", QStringLiteral("Remove Template"), 257, 40, 131, 24, L | T);
    RemoveTemplate->hide();
    LetterID = new QLineEdit(this);
    // Not for typing: the field carries the number of the template on show from StuffLetter to
    // saving and removing, and its changes switch the Remove Template button.
    LetterID->setReadOnly(true);
    place(LetterID, "LetterID", 211, 11, 80, 22, L | T);
    // Stays in the subject row at the top.
    PictureButton1 = new HelpButton(this);
    place(PictureButton1, "PictureButton1", 4, 70, 19, 19, L | T);

    SendEmail->setToolTip(QStringLiteral("SEND EMAILS attempts to send the quantity in the quantity button. If no "
                                         "quantity is set, all emails will be attempted."));
    StepLetter->setToolTip(
        QStringLiteral("STEP allows you to step through the list to see how the merging data looks."));
    TestPrint->setToolTip(QStringLiteral("View Sample allows you to view how the email will be viewed by reciepant.") +
                          CR + CR + QStringLiteral("No email is actually sent with this option"));
    SendQTY->setToolTip(QStringLiteral(
        "Some email servers are set to limit the number of emails that can be sent at once. Choose the quantity that "
        "suites you needs and each time you press SEND EMAILS, that quantity will be attempted."));
    BtnSaveLog->setToolTip(
        QStringLiteral("To save a text file of all activity listed in the log to the left, press this button."));
    Print->setToolTip(QStringLiteral("If no names are highlighted in the list above all letters will be printed. If "
                                     "individual names are highlighted above then only those letters will be printed."));

    // ---- the controls' own opening steps (the letter pop-up is filled by Event_Open) ----
    Letter->setFont(helvetica(static_cast<int>(NumericValue(FontST->text()))));
    SpecialPOPUP->addItems(SpecialItems);
    SpecialPOPUP1->addItems(SpecialItems);
    const int saveLogLeft = 888;
    // SendQTY and Print share one place in the button column, so one of them is moved away by
    // mode. 888 + 400 is 1288, past the designed width of 1006, and being anchored to the right it
    // stays past the edge when the window is widened.
    placeLeft(SendQTY, a.Emails ? saveLogLeft : saveLogLeft + OutOfView);
    placeLeft(ViewHTML, a.Emails ? saveLogLeft : saveLogLeft + OutOfView);
    placeLeft(Print, a.Emails ? saveLogLeft + OutOfView : saveLogLeft);
    Print->hide();
    LetterID->hide();

    // ---- events ----
    connect(LetterPop, &QComboBox::activated, this, [this] { LetterPop_Change(); });
    connect(Save, &QPushButton::clicked, this, [this] { Save_Action(); });
    connect(Clealrl, &QPushButton::clicked, this, [this] { Clealrl_Action(); });
    connect(RemoveTemplate, &QPushButton::clicked, this, [this] { RemoveTemplate_Action(); });
    connect(LetterID, &QLineEdit::textChanged, this, [this] { LetterID_TextChange(); });
    // The activated signal is emitted only for a choice by the user, so a handler that sets its
    // pop-up back to row 0 does not start itself again.
    connect(AddField, &QComboBox::activated, this, [this] { AddField_Change(); });
    connect(SpecialPOPUP1, &QComboBox::activated, this, [this] { SpecialPOPUP1_Change(); });
    connect(SpecialPOPUP, &QComboBox::activated, this, [this] { SpecialPOPUP_Change(); });
    connect(FontPop1, &QComboBox::activated, this, [this] { FontPop1_Change(); });
    connect(ViewHTML, &QPushButton::clicked, this, [this] { ViewHTML_Action(); });
    connect(StepLetter, &QPushButton::clicked, this, [this] { StepLetter_Action(); });
    connect(TestPrint, &QPushButton::clicked, this, [this] { TestPrint_Action(); });
    connect(Print, &QPushButton::clicked, this, [this] { Print_Action(); });
    connect(SendEmail, &QPushButton::clicked, this, [this] { SendEmail_Action(); });
    connect(SendQTY, &QPushButton::clicked, this, [this] { SendQTY_Action(); });
    connect(BtnSaveLog, &QPushButton::clicked, this, [this] { BtnSaveLog_Action(); });
    connect(BrowseAttachment, &QPushButton::clicked, this, [this] { BrowseAttachment_Action(); });
    connect(EmailTo, &QTreeWidget::itemSelectionChanged, this, [this] { countRule(); });
    connect(EmailTo, &QTreeWidget::itemDoubleClicked, this, [this] { EmailTo_DoubleClick(); });
    connect(EmailTo, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item, int column) {
        EmailTo_CellClick(EmailTo->indexOfTopLevelItem(item), column);
    });
    Letter->installEventFilter(this);
    Subject->installEventFilter(this);
}

void EmailWizard::Event_Open()
{
    App& a = app();
    Code::CenterStage(this);
    ComboRows rows(LetterPop);
    // A data file with no saved template yet is no failure: the pop-up stays empty. A database
    // error is reported by the store itself.
    if (!a.RDB || !a.RDB->isOpen())
        a.ui().message(QStringLiteral("Couldn't load letters."));
    else
        a.RDB->DBLoadLetterPop(rows);
    if (a.Emails) {
        for (QWidget* w : {static_cast<QWidget*>(StaticText3), static_cast<QWidget*>(StaticText2),
                           static_cast<QWidget*>(StaticText1), static_cast<QWidget*>(FontPop1),
                           static_cast<QWidget*>(leftM), static_cast<QWidget*>(RightM), static_cast<QWidget*>(FontST)})
            w->hide();
        BrowseAttachment->show();
        EFAttachment->show();
        // With the margin fields hidden the letter may grow from 489 to 515. In the design before
        // the menu bar's shift it then ends at 98 + 515 = 613, just above the attachment row at
        // 615. Only the design is changed here; the resizeEvent call at the end applies it.
        for (Anchored& c : m_anchored)
            if (c.widget == Letter)
                c.designed.setHeight(515);
    } else {
        BrowseAttachment->hide();
        EFAttachment->hide();
        SpecialPOPUP1->hide();
        // Opened from a record, the window stays empty here and FromRecord adds its own rows;
        // otherwise the list kept in g_listRows would be mixed in with them.
        if (!a.EmailFromDataWnd)
            DisplayLetterPeople();
        setWindowTitle(QStringLiteral("Letter Writer"));
    }
    toSend->setText(QString::number(EmailTo->ListCount()));
    resizeEvent(nullptr);
}

void EmailWizard::resizeEvent(QResizeEvent* event)
{
    if (event)
        QWidget::resizeEvent(event);
    const int dw = width() - DesignedWidth;
    const int dh = height() - DesignedHeight - m_barHeight;
    AnchoredWidgets::place(m_anchored, dw, dh);
    if (m_menuBar)
        m_menuBar->setGeometry(0, 0, width(), m_barHeight);
}

void EmailWizard::placeLeft(QWidget* w, int left)
{
    // Moves the designed position, not the widget: a direct move would be undone by the next
    // layout.
    for (Anchored& c : m_anchored)
        if (c.widget == w)
            c.designed.moveLeft(left);
    resizeEvent(nullptr);
}

bool EmailWizard::eventFilter(QObject* watched, QEvent* event)
{
    // Every key in the letter or the subject hides the buttons that act on the stored template.
    if ((watched == Letter || watched == Subject) && event->type() == QEvent::KeyPress)
        TurnOffEmail();
    // The key is only watched, not swallowed: the base class's answer lets it go on to the editor.
    // The hidden buttons come back when a template is loaded again, since stepping and sending
    // read the stored text and would pass over what was just typed.
    return QWidget::eventFilter(watched, event);
}

void EmailWizard::Clear()
{
    setLetterText(QString());
    LetterID->setText(QString());
    Subject->setText(QString());
    TurnOffEmail();
}

void EmailWizard::TurnOnEmail()
{
    if (app().Emails) {
        TestPrint->show();
        StepLetter->show();
        SendEmail->show();
        ViewHTML->show();
        SendQTY->show();
    } else {
        Print->show();
        StepLetter->show();
    }
}

void EmailWizard::TurnOffEmail()
{
    for (QWidget* w : {TestPrint, StepLetter, SendEmail, SendQTY, ViewHTML, Print})
        w->hide();
}

void EmailWizard::DisplayLetterPeople()
{
    // Starts from an empty list, so calling it twice gives no double rows: a new letter window
    // fills itself in Event_Open and ListLetters fills it again.
    EmailTo->DeleteAllRows();
    for (const QStringList& r : EmailRecipients::letterPeopleRows(g_listRows))
        addRecipient(r);
}

void EmailWizard::addRecipient(const QStringList& cells)
{
    const int row = EmailTo->AddRow(cells);
    // Every row keeps its own mark: the send run removes the row it sent by the mark, wherever
    // the row stands by then.
    EmailTo->SetRowTag(row, m_nextTag++);
    EmailTo->topLevelItem(row)->setFlags(EmailTo->topLevelItem(row)->flags() | Qt::ItemIsEditable);
}

QVector<QStringList> EmailWizard::recipients() const
{
    QVector<QStringList> out;
    for (int i = 0; i < EmailTo->ListCount(); ++i)
        out.push_back({EmailTo->Cell(i, 0), EmailTo->Cell(i, 1), EmailTo->Cell(i, 2)});
    return out;
}

QVector<int> EmailWizard::selectedRows() const
{
    // Goes from top to bottom, so callers that take the first entry get the topmost selected row,
    // not the one clicked first.
    QVector<int> out;
    for (int i = 0; i < EmailTo->ListCount(); ++i)
        if (EmailTo->topLevelItem(i)->isSelected())
            out << i;
    return out;
}

// ---------------------------------------------------------------------------------------------
// Templates
// ---------------------------------------------------------------------------------------------

void EmailWizard::setLetterText(const QString& text)
{
    Letter->setPlainText(text);
}

void EmailWizard::StuffLetter()
{
    App& a = app();
    Subject->setText(a.subject);
    LetterID->setText(a.LetterID.toString());
    setLetterText(a.Letter);
    // The letter buffer holds the template as it was just read from the store, whichever door
    // read it (the pop-up, an account or family window, a send run, a reload): its save compares
    // with this, never with a template that was in the fields before.
    m_loadedLetter = {a.subject, a.Letter};
}

// The way back from StuffLetter: the window's fields overwrite App's letter buffers. DBAddLetter
// is called without arguments, so a new template depends on this having run before it.
void EmailWizard::GetFields()
{
    App& a = app();
    a.subject = Subject->text();
    a.Letter = Letter->toPlainText();
    a.LetterID = LetterID->text();
}

void EmailWizard::LetterPop_Change()
{
    App& a = app();
    if (LetterPop->currentIndex() <= 0) {
        StepLetter->hide();
        return;
    }
    StepLetter->show();
    if (a.RDB && a.RDB->DBGetLetter(LetterPop->currentText())) {
        StuffLetter();
        Save->show();
        TurnOnEmail();
    } else {
        a.ui().message(QStringLiteral("Could not retrieve letter."));
        Clear();
    }
    LetterPop->setCurrentIndex(0);
}

void EmailWizard::Save_Action()
{
    App& a = app();
    // Checked before GetFields, so a refused text does not reach App's buffers and the fields stay
    // as typed.
    if (const QString refusal = TextCheck::nulRefusal({{QStringLiteral("Subject"), Subject->text()},
                                                       {QStringLiteral("template text"), Letter->toPlainText()}});
        !refusal.isEmpty()) {
        a.ui().message(refusal);
        return;
    }
    GetFields();
    // Zero means a template that has no row yet and is added; any other number goes through the
    // compared save.
    const bool isNew = NumericValue(a.LetterID.toString()) == 0;
    bool saved = false;
    VRN::FormSaved outcome;
    if (a.RDB && isNew) {
        saved = a.RDB->DBAddLetter();
    } else if (a.RDB) {
        // The template's own row, compared with what was loaded: a template changed at another
        // station meanwhile is asked about, never stored a second time.
        VRN::OnChangedElsewhere how = VRN::OnChangedElsewhere::Ask;
        // Repeats until the store gives a final answer. The first round uses Ask; if another
        // station changed the template, the user's choice becomes the way of the second round, and
        // a further ChangedElsewhere answer leads to the question again. Cancel and Held leave
        // with the fields as typed.
        for (;;) {
            const VRN::FormSaved result = a.RDB->DBSaveLetter(LetterID->text(), m_loadedLetter, how);
            if (result.result == VRN::FormSaved::Held) {
                a.ui().message(VRN::HeldByPosting(QStringLiteral("the template")));
                return;
            }
            if (result.result != VRN::FormSaved::ChangedElsewhere) {
                saved = result.result == VRN::FormSaved::Saved;
                outcome = result;
                break;
            }
            const auto choice = ChangedElsewhere::ask(QStringLiteral("template"), result.theirs);
            if (choice == ChangedElsewhere::Choice::Cancel)
                return;
            // Writes nothing. LetterID keeps the number GetFields put there, and StuffLetter also
            // renews m_loadedLetter, so the next save is compared with the version now shown.
            if (choice == ChangedElsewhere::Choice::Reload) {
                a.subject = result.stored.value(0);
                a.Letter = result.stored.value(1);
                StuffLetter();
                return;
            }
            how = choice == ChangedElsewhere::Choice::Overwrite ? VRN::OnChangedElsewhere::Overwrite
                                                                : VRN::OnChangedElsewhere::KeepTheirs;
        }
    }
    if (!saved) {
        a.ui().message(QStringLiteral("TEMPLATE WAS NOT SAVED."));
        return;
    }
    // Only the compared save fills outcome. For a new template it still has its initial value,
    // hence the test on isNew first.
    if (!isNew && outcome.written.isEmpty()) {
        // Nothing was written: never said to be saved.
        if (!outcome.theirs.isEmpty()) {
            // Every part the user changed was changed at another station too, and theirs was kept:
            // the template is shown as it is stored, so the user sees what stands.
            a.subject = outcome.stored.value(0);
            a.Letter = outcome.stored.value(1);
            StuffLetter();
            a.ui().message(QStringLiteral("The template was not saved: another station changed ") +
                           outcome.theirs.join(QStringLiteral(" and ")) +
                           QStringLiteral(" since you opened it, and theirs was kept. The template is shown as it is "
                                          "stored now."));
        } else {
            a.ui().message(QStringLiteral("Nothing in the template was changed, so nothing was saved."));
        }
        return;
    }
    a.ui().message(isNew ? QStringLiteral("New template is saved.") : QStringLiteral("Template was saved."));
    ComboRows rows(LetterPop);
    a.RDB->DBLoadLetterPop(rows);
    Clear();
}

void EmailWizard::Clealrl_Action()
{
    Clear();
    // Stepping, viewing a sample and sending hide Save; once the merged text is cleared away,
    // saving is possible again.
    Save->show();
}

void EmailWizard::RemoveTemplate_Action()
{
    App& a = app();
    Save->show();
    if (NumericValue(LetterID->text()) <= 0) {
        a.ui().beep();
        return;
    }
    platform::Question q;
    q.message = QStringLiteral("You are about to remove the active letter template?");
    q.explanation = QStringLiteral("I");
    q.buttons = {QStringLiteral("Remove"), QStringLiteral("Cancel")};
    q.icon = platform::Icon::Caution;
    // Return keeps the template; removing it takes a deliberate click.
    q.defaultButton = 1;
    if (a.ui().ask(q) != QLatin1String("Remove"))
        return;
    ComboRows rows(LetterPop);
    if (a.RDB)
        a.RDB->DBRemoveLetter(LetterID->text(), &rows);
    Clear();
}

void EmailWizard::LetterID_TextChange()
{
    RemoveTemplate->setVisible(NumericValue(LetterID->text()) > 0);
}

// ---------------------------------------------------------------------------------------------
// Merge fields, markup
// ---------------------------------------------------------------------------------------------

void EmailWizard::BuildAddField()
{
    AddField->clear();
    AddField->addItems(LetterMerge::popupRows(LetterMerge::kindOf(SearchType->text())));
    AddField->setCurrentIndex(0);
}

void EmailWizard::AddField_Change()
{
    const QString row = AddField->currentText();
    if (row.compare(QLatin1String("Ririr Link"), Qt::CaseInsensitive) == 0) {
        Letter->textCursor().insertText(LetterMerge::AddParlolink(app()));
        return;
    }
    // Row 0 inserts nothing. The text of any other row goes in at the cursor between angle
    // brackets, as a placeholder that stands in the template until ReplaceFields merges a record.
    if (AddField->currentIndex() > 0)
        Letter->textCursor().insertText(QLatin1Char('<') + row + QLatin1Char('>'));
    AddField->setCurrentIndex(0);
}

void EmailWizard::special(QComboBox* pop)
{
    // The places follow SpecialItems: row 0 is the title and inserts nothing, row 3, Start Bold,
    // gives the opening bold tag. The size test below keeps a longer pop-up from reading past the
    // end.
    static const QStringList tags{QString(), QStringLiteral("<i>"), QStringLiteral("</i>"), QStringLiteral("<b>"),
                                  QStringLiteral("</b>")};
    const int i = pop->currentIndex();
    if (i > 0 && i < tags.size())
        Letter->textCursor().insertText(tags.at(i));
    pop->setCurrentIndex(0);
}

void EmailWizard::FontPop1_Change()
{
    if (FontPop1->currentIndex() > 0)
        FontST->setText(FontPop1->currentText());
    FontPop1->setCurrentIndex(0);
}

bool EmailWizard::ReplaceFields()
{
    // Merges whatever the editor holds and writes the result back over it. The placeholders are
    // gone afterwards, so a caller that goes on to another record must put the template back
    // first, or the next person would get this one's values. m_merged keeps the result for the
    // mail, which is built from it and not from the editor.
    m_merged = LetterMerge::replaceFields(Letter->toPlainText(), LetterMerge::kindOf(SearchType->text()), app());
    setLetterText(m_merged.text());
    return true;
}

void EmailWizard::ViewHTML_Action()
{
    HTMLBodyViewer::instance().loadPage(LetterMerge::MakeHTML(Letter->toPlainText()), QString());
}

// Brings the record of a row into the store's buffers for the merge, found by the hidden key and
// not by the listed number alone. An empty return means it is loaded; any other text is the reason
// for the log, and then nothing may be merged. The mail run passes toRowAddress as true; previews
// and printing leave it out.
QString EmailWizard::loadRecord(int row, bool toRowAddress)
{
    App& a = app();
    const bool families = LetterMerge::kindOf(SearchType->text()) == LetterMerge::Kind::Families;
    const QString listed = EmailTo->Cell(row, 0);
    const qint64 key = EmailTo->Cell(row, 3).toLongLong();
    if (!a.RDB)
        return (families ? QStringLiteral("family ") : QStringLiteral("account ")) + listed +
               QStringLiteral(" could not be read");
    // The record the row listed, whatever number or names it has now. Mailed to the row's address,
    // a letter of a record whose listed number names another record now would put one family's
    // letter in another's hands; printed, it is that record's letter whatever its number.
    const VRN::ListedNow now =
        a.RDB->ListedRecordNow(families, key, AccountSupport::accountNumber(listed).value_or(0));
    // Say a row listed account 12 and its record is now 15, while 12 belongs to someone else:
    // printing takes the record by its key, mailing turns it down.
    const bool take = now.result == VRN::FormSaved::Saved && !(toRowAddress && now.numberTaken);
    if (take && (families ? a.RDB->FamilyGetByKey(key) : a.RDB->GetRecordByKey(key)))
        return {};
    if (take) {
        // Gone between the look and the load.
        VRN::ListedNow gone;
        gone.result = VRN::FormSaved::Missing;
        return VRN::PassedOver(families, listed, gone);
    }
    // Nothing of the record before stays in the buffers.
    if (families)
        a.RDB->FamilyGetByKey(0);
    else
        a.RDB->GetRecordByKey(0);
    return VRN::PassedOver(families, listed, now);
}

// ---------------------------------------------------------------------------------------------
// Preview
// ---------------------------------------------------------------------------------------------

void EmailWizard::StepLetter_Action()
{
    App& a = app();
    // From here the editor can show one person's merged letter, and saving that would write it
    // over the template.
    Save->hide();
    if (EmailTo->ListCount() == 0) {
        a.ui().beep();
        return;
    }
    const QVector<int> selected = selectedRows();
    const int row = selected.isEmpty() ? 0 : selected.first();
    const QString why = loadRecord(row);
    // Read again from the store at each step, by its subject, because the editor may still hold
    // the merge of the step before.
    if (a.RDB && a.RDB->DBGetLetter(Subject->text())) {
        setLetterText(a.Letter);
        // A gone record merges nothing: the template shows as it is stored.
        if (why.isEmpty())
            ReplaceFields();
    }
    if (!why.isEmpty())
        addLog(QStringLiteral("Not merged: ") + EmailTo->Cell(row, 1) + QStringLiteral(" (") + why + QLatin1Char(')'));
    // Moves the selection on for the next press. With three rows and nothing selected, three
    // presses show rows 1, 2 and 3; the third beeps and stays, so a further press shows row 3
    // again. The old selection is cleared first because several rows can be selected at once.
    if (row < EmailTo->ListCount() - 1) {
        EmailTo->clearSelection();
        EmailTo->SetListIndex(row + 1);
    } else {
        EmailTo->clearSelection();
        EmailTo->SetListIndex(row);
        a.ui().beep();
    }
}

void EmailWizard::TestPrint_Action()
{
    App& a = app();
    Save->hide();
    if (EmailTo->ListCount() == 0) {
        a.ui().beep();
        return;
    }
    if (const QString why = loadRecord(0); !why.isEmpty()) {
        addLog(QStringLiteral("Not merged: ") + EmailTo->Cell(0, 1) + QStringLiteral(" (") + why + QLatin1Char(')'));
        return;
    }
    ReplaceFields();
}

// ---------------------------------------------------------------------------------------------
// Printing
// ---------------------------------------------------------------------------------------------

void EmailWizard::PrintTestPrint()
{
    App& a = app();
    if (EmailTo->ListCount() == 0) {
        a.ui().beep();
        return;
    }
    // The printer is asked for at the first recipient whose record is there: a letter of a gone
    // record is neither printed nor merged with the record before it.
    std::unique_ptr<platform::Graphics> g;
    int printed = 0;
    int missing = 0;
    for (int i = 0; i <= EmailTo->ListCount() - 1; ++i) {
        if (const QString why = loadRecord(i); !why.isEmpty()) {
            ++missing;
            addLog(QStringLiteral("Not printed: ") + EmailTo->Cell(i, 1) + QStringLiteral(" (") + why + QLatin1Char(')'));
            continue;
        }
        if (!g) {
            Printing::NameJob(QStringLiteral("Letters"));
            g = a.printer().openPrinter(std::nullopt);
            // Without an active printer the job ends here, before the editor's text has been
            // replaced by a merge.
            if (!g || !g->isActive())
                return;
        }
        // App still holds the unmerged template; it goes back into the editor for each letter, as
        // the last merge replaced it.
        setLetterText(a.Letter);
        ReplaceFields();
        // Breaks the page before the second and later letters only: three letters make two breaks,
        // and rows passed over leave no blank sheet.
        if (printed++ > 0)
            g->nextPage();
        PrintLetter(*g);
    }
    if (g)
        g->end();
    if (missing > 0)
        a.ui().message(QStringLiteral("Letters not printed: ") + QString::number(missing) +
                       QStringLiteral(". Their records are no longer in the data file; the log lists each with "
                                      "the reason."));
}

void EmailWizard::PrintLetter(platform::Graphics& g)
{
    const double left = NumericValue(leftM->text());
    const double rightAdjust = NumericValue(RightM->text());
    // The text column starts at 70 and is 468 wide before adjustment. A left adjust of 10 and a
    // right one of 20 give x = 80 and width = 438, so it ends at 518 instead of 538; negative
    // numbers widen it.
    const int x = static_cast<int>(70 + left);
    const double size = NumericValue(FontST->text());
    g.setTextSize(size);
    const int width = static_cast<int>(468 - left - rightAdjust);
    // Adjustments that leave no room print nothing rather than a column one letter wide.
    if (width <= 0)
        return;
    QTextDocument doc;
    QFont font(QStringLiteral("Helvetica"));
    // Qt accepts only pixel sizes above zero, so a size that comes out as 0 or less prints at 1.
    font.setPixelSize(qMax(1, static_cast<int>(size)));
    doc.setDefaultFont(font);
    // The document's default margin would push the text in by its own amount, away from the place
    // worked out above.
    doc.setDocumentMargin(0);
    doc.setPlainText(Letter->toPlainText());
    doc.setTextWidth(width);
    QPainter& p = g.painter();
    // The painter serves the following pages as well; without the restore below, its shift and
    // clipping would carry over into the next letter.
    p.save();
    p.translate(x, 70);
    // One letter gets one block of 720 down the page. What runs longer is clipped, not continued
    // on another sheet.
    const QRectF block(0, 0, width, 720);
    p.setClipRect(block);
    QAbstractTextDocumentLayout::PaintContext context;
    context.clip = block;
    context.palette.setColor(QPalette::Text, Qt::black);
    doc.documentLayout()->draw(&p, context);
    p.restore();
}

// ---------------------------------------------------------------------------------------------
// Recipient list, log, send run
// ---------------------------------------------------------------------------------------------

void EmailWizard::countRule()
{
    toSend->setText(QString::number(EmailTo->ListCount()));
}

void EmailWizard::addLog(const QString& entry)
{
    // The newest entry comes first. m_log holds carriage returns, turned into line feeds only in
    // the copy shown; saving the log does its own conversion.
    m_log = entry + CR + m_log;
    QString shown = m_log;
    shown.replace(QChar(13), QChar(10));
    logfile->setPlainText(shown);
    countRule();
}

bool EmailWizard::EmailTo_CellClick(int row, int column)
{
    if (column != 2 || row < 0)
        return false;
    EmailTo->editItem(EmailTo->topLevelItem(row), 2);
    return true;
}

void EmailWizard::EmailTo_DoubleClick()
{
    App& a = app();
    // Removal takes the shift key. A plain double click leaves the row, which matters because
    // clicks in the address column open its editor.
    if (!a.ui().shiftDown())
        return;
    const QVector<int> selected = selectedRows();
    if (selected.isEmpty()) {
        a.ui().beep();
        return;
    }
    const int row = selected.first();
    addLog(QStringLiteral("Removed: ") + EmailTo->Cell(row, 1));
    EmailTo->RemoveRow(row);
    countRule();
}

void EmailWizard::SendQTY_Action()
{
    // Runs from the bottom up, because removing a row renumbers those below it. With rows 2 and 5
    // selected, 5 goes first and 2 is still 2; the other way round, 5 would have become 4.
    for (int i = EmailTo->ListCount() - 1; i >= 0; --i)
        if (EmailTo->topLevelItem(i)->isSelected())
            EmailTo->RemoveRow(i);
    countRule();
}

void EmailWizard::BtnSaveLog_Action()
{
    App& a = app();
    const QString date = QLocale().toString(a.clock().now().date(), QLocale::LongFormat);
    addLog(QStringLiteral("Email Log From: ") + date + CR);
    const QString path = a.ui().saveFile(QStringLiteral("Save Log"), QStringLiteral("Email Log.txt"), QString());
    if (path.isEmpty())
        return;
    // The program's text files end their lines with LF; the file is replaced only when whole.
    QString text = m_log;
    // Pairs go first. Were the single returns replaced before them, each pair would become two
    // line feeds and leave an empty line.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    if (!text.endsWith(QLatin1Char('\n')))
        text += QLatin1Char('\n');
    if (!ListExports::WriteWholeFile(path, text))
        a.ui().message(QStringLiteral("The log could not be written to \"") + path + QStringLiteral("\"."));
}

void EmailWizard::BrowseAttachment_Action()
{
    const QString path = app().ui().openFile(QStringLiteral("Browse Attachment"), QString(), QString());
    if (!path.isEmpty())
        EFAttachment->setText(QFileInfo(path).absoluteFilePath());
}

void EmailWizard::SendEmail_Action()
{
    // One run at a time: its letters go one after another.
    if (m_sending)
        return;
    m_runStarted = false;
    // m_sentCount runs on for the whole window, so a run's own number is a difference: with 12 at
    // the start and 15 at the end, finishRun reports 3.
    m_sentAtRunStart = m_sentCount;
    m_skippedNoAddress = 0;
    m_notSent.clear();
    NextEmail();
}

// Every way out of a run leads here, whether it finished or was stopped. The state is put back
// before runEnded is emitted, so a listener that starts another run or hands over a list finds the
// window idle.
void EmailWizard::endRun()
{
    m_sending = false;
    m_runStarted = false;
    m_attachment.reset();
    SendEmail->setEnabled(true);
    emit runEnded();
}

// The row number of a letter in transfer can change while the user works in the list, so it is
// looked up when the answer is in; -1 means the row has gone.
int EmailWizard::rowOfTag(quint64 tag) const
{
    for (int i = 0; i < EmailTo->ListCount(); ++i)
        if (EmailTo->RowTag(i).toULongLong() == tag)
            return i;
    return -1;
}

void EmailWizard::finishRun()
{
    const int sent = m_sentCount - m_sentAtRunStart;
    if (!m_notSent.isEmpty()) {
        QString report = (sent > 0 ? QStringLiteral("E-mails sent: ") + QString::number(sent) + QStringLiteral(". ")
                                   : QStringLiteral("No e-mail was sent. ")) +
                         QStringLiteral("Not sent:") + CR + m_notSent.join(CR);
        if (m_skippedNoAddress > 0)
            report += CR + QStringLiteral("Recipients without an e-mail address: ") +
                      QString::number(m_skippedNoAddress) + QStringLiteral("; the log lists them.");
        app().ui().message(report);
    } else if (m_sentCount == m_sentAtRunStart && m_skippedNoAddress > 0)
        app().ui().message(QStringLiteral("No e-mail was sent: the recipients left have no e-mail address, or their "
                                          "records are no longer in the data file. The log lists them."));
    else if (m_sentCount == m_sentAtRunStart)
        app().ui().message(QStringLiteral("No e-mail was sent: the records of the recipients left are no longer in the "
                                          "data file. The log lists them."));
    else
        app().ui().message(QStringLiteral("All emails should have been sent!"));
    ProgressBar1->hide();
    endRun();
}

// Prepares and starts one letter, taken from the top row. An unusable row leaves the list and the
// method calls itself for the next; a problem that needs the user stops the run through endRun
// with the row left in place; otherwise DoUpload starts the transfer and the method returns, to be
// called again from transferDone while rows are left.
void EmailWizard::NextEmail()
{
    App& a = app();
    Save->hide();
    if (EmailTo->ListCount() == 0) {
        // The rows left were all of gone records or of no address: the run has done what it could.
        if (m_runStarted || m_skippedNoAddress > 0)
            finishRun();
        else
            endRun();
        return;
    }
    ProgressBar1->setRange(0, 0);
    ProgressBar1->show();
    const QString address = EmailTo->Cell(0, 2);
    if (address.trimmed().isEmpty()) {
        // A row with no address at all (an e-mail text ending in a comma lists one): nothing to
        // correct in it, so it leaves the list, named in the log, and the run goes on.
        addLog(QStringLiteral("Not sent to: ") + EmailTo->Cell(0, 0) + QLatin1Char(' ') + EmailTo->Cell(0, 1) +
               QStringLiteral(" (no e-mail address)"));
        EmailTo->RemoveRow(0);
        countRule();
        ++m_skippedNoAddress;
        // The nesting comes to an end because the row was removed before the call, so each nested
        // call starts with one row less.
        NextEmail();
        return;
    }
    // An address that is present but not valid stops the run and stays at the top, where it can be
    // corrected and the run started again; a blank one is only passed over.
    if (!VRN::emailtest(address)) {
        addLog(QStringLiteral("Invalid Email...") + address);
        endRun();
        return;
    }
    // Read again for every letter, since StuffLetter below has to put the unmerged template back
    // over the last merge. If the store no longer finds the subject, the run stops here with the
    // remaining rows still listed.
    if (!a.RDB || !a.RDB->DBGetLetter(Subject->text())) {
        addLog(QStringLiteral("Could not read letter from database. Process aborted."));
        endRun();
        return;
    }
    // The attachment is read once, before the first letter goes: a file that cannot be read
    // stops the run before anyone is mailed.
    if (!m_runStarted) {
        // Set ahead of the attachment, whose failure goes through endRun and resets it. Later rows
        // of the run skip this block and use the file as read, even when the field has been
        // changed meanwhile.
        m_runStarted = true;
        m_attachment.reset();
        if (!EFAttachment->text().isEmpty()) {
            QString problem;
            m_attachment = BulkMail::readAttachment(EFAttachment->text(), &problem);
            if (!m_attachment) {
                a.ui().message(problem + QStringLiteral(" No email was sent."));
                endRun();
                return;
            }
        }
    }
    StuffLetter();
    if (const QString why = loadRecord(0, true); !why.isEmpty()) {
        // No letter for a record that is gone or whose number names another record now: it leaves
        // the list with the reason in the log and in the closing report, and the run goes on with
        // the next row.
        addLog(QStringLiteral("Not sent to: ") + address + QStringLiteral(" (") + why + QLatin1Char(')'));
        m_notSent << EmailTo->Cell(0, 1) + QStringLiteral(" <") + address.trimmed() + QStringLiteral(">: ") + why;
        EmailTo->RemoveRow(0);
        countRule();
        NextEmail();
        return;
    }
    ReplaceFields();
    Email = std::make_unique<OutgoingEmail>(LetterMail::letterEmail(a, Subject->text(), m_merged, address,
                                                                     m_attachment ? &*m_attachment : nullptr));
    // The row this letter serves, captured now: whatever happens to the list while the letter is
    // in transfer, this row (and only it) leaves the list when the letter has gone.
    m_inFlightTag = EmailTo->RowTag(0).toULongLong();
    // Kept apart from the cell, which can be edited during the transfer, so that the log names the
    // address the letter went to.
    m_inFlightAddress = address;
    DoUpload();
}

void EmailWizard::DoUpload()
{
    d.reset();
    d = newMailUpload(*Email);
    d->OptionVerbose = true;
    d->OptionConnectionTimeout = 5;
    d->OptionSSLVersion = 0;
    // The callback outlives this call and may run on another thread, so the flag is atomic and
    // shared: the callback and m_logFailed each hold it.
    auto logFailed = std::make_shared<std::atomic<bool>>(false);
    d->onLogFailure = [logFailed] { *logFailed = true; };
    // One job serves the whole window. Connecting it once matters: a connection per letter would
    // call transferDone twice for the second letter and three times for the third.
    if (!m_job) {
        m_job = new MailJob(this);
        connect(m_job, &MailJob::finished, this, [this](int result) { transferDone(result); });
    }
    m_logFailed = logFailed;
    m_sending = true;
    SendEmail->setEnabled(false);
    m_job->start(d);
}

void EmailWizard::transferDone(int result)
{
    App& a = app();
    if (m_logFailed && *m_logFailed)
        a.ui().message(QStringLiteral("Unable to write log"));
    m_logFailed.reset();
    // A failed transfer ends the run but keeps the row in the list, so a new run can try the same
    // recipient again.
    if (result != 0) {
        a.ui().message(CurlTransfer::failureMessage(result));
        endRun();
        return;
    }
    addLog(QStringLiteral("Sent to: ") + m_inFlightAddress);
    // "Sent:" counts the letters that went out since the window opened.
    Sent->setText(QString::number(++m_sentCount));
    // The user may have removed the row during the transfer; then nothing is removed, and no other
    // recipient is taken out in its place.
    const int row = rowOfTag(m_inFlightTag);
    if (row >= 0)
        EmailTo->RemoveRow(row);
    countRule();
    if (EmailTo->ListCount() > 0) {
        m_sending = false;
        NextEmail();
        return;
    }
    finishRun();
}
