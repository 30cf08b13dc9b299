#include "account_fix/change_id_window.h"

#include "app/app.h"
#include "store/account_support.h"
#include "store/vrn.h"
#include "ui/help_button_widget.h"
#include "ui/window_controls_gui.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

namespace {

QPointer<ChangeIDWnd> g_changeIdWindow;

const QString NameCaption = QStringLiteral("Account Holder Name");

using WindowControls::place;

}  // namespace

ChangeIDWnd& ChangeIDWnd::instance()
{
    if (!g_changeIdWindow)
        g_changeIdWindow = new ChangeIDWnd;
    return *g_changeIdWindow;
}

bool ChangeIDWnd::exists()
{
    return !g_changeIdWindow.isNull();
}

QString ChangeIDWnd::explanation()
{
    return QStringLiteral(
               "Changing student ID numbers should only be performed after some thought. ID numbers are linked to "
               "histories and meals that haven't been posted. Although we make every attempt to change things "
               "proberly please only perform this task after posting all meals and deposits.") +
           QStringLiteral("\n\n") +
           QStringLiteral("After changing an ID, check family accounts to make sure they are linked properly to the "
                          "new student ID. Also check history under with the new ID number.") +
           QStringLiteral("\n\n") + QStringLiteral("As always, only perform this task after making a complete backup.");
}

ChangeIDWnd::ChangeIDWnd() : QWidget(nullptr)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Change ID"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint);
    resize(600, 400);
    setMinimumSize(64, 64);
    setMaximumSize(32000, 32000);

    Label1 = place<QLabel>(this, "Label1", 42, 14, 517, 163);
    Label1->setWordWrap(true);
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Label1->setText(explanation());
    Label2 = place<QLabel>(this, "Label2", 51, 197, 298, 20);
    Label2->setText(QStringLiteral("Enter ID to be changed and press the TAB key."));
    OldID = place<QLineEdit>(this, "OldID", 51, 223, 80, 22);
    AccountName = place<QLabel>(this, "AccountName", 147, 223, 292, 20);
    AccountName->setText(NameCaption);
    Label3 = place<QLabel>(this, "Label3", 51, 257, 298, 20);
    Label3->setText(QStringLiteral("Enter new ID in the field below."));
    NewID = place<QLineEdit>(this, "NewID", 51, 289, 80, 22);
    Save = place<QPushButton>(this, "Save", 158, 289, 153, 22);
    Save->setText(QStringLiteral("Save New ID"));
    Save->setFocusPolicy(Qt::NoFocus);
    Save->setAutoDefault(false);
    Save->setVisible(false);
    PictureButton1 = new HelpButton(this);
    PictureButton1->setObjectName(QStringLiteral("PictureButton1"));
    PictureButton1->setGeometry(11, 371, 19, 19);
    PictureButton1->setFocusPolicy(Qt::NoFocus);
    setTabOrder(OldID, NewID);

    OldID->installEventFilter(this);
    NewID->installEventFilter(this);
    connect(Save, &QPushButton::clicked, this, [this] { Save_Action(); });
}

ChangeIDWnd::~ChangeIDWnd() = default;

bool ChangeIDWnd::eventFilter(QObject* watched, QEvent* event)
{
    if ((watched == OldID || watched == NewID) && event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        QString key = k->text();
        if (k->key() == Qt::Key_Tab)
            key = QStringLiteral("\t");
        else if (k->key() == Qt::Key_Backspace)
            key = QStringLiteral("\b");
        if (watched == OldID)
            return OldID_KeyDown(key);
        return NewID_KeyDown(key);
    }
    return QWidget::eventFilter(watched, event);
}

bool ChangeIDWnd::OldID_KeyDown(const QString& key)
{
    App& a = app();
    m_shownID.clear();
    m_shownKey = 0;
    if (key == QLatin1String("\t")) {
        a.First.clear();
        a.Last.clear();
        if (a.RDB && a.RDB->GetSingleRecord(OldID->text())) {
            if (const auto number = AccountSupport::accountNumber(OldID->text())) {
                m_shownID = QString::number(*number);
                m_shownKey = a.AccountKey.toLongLong();
            }
        }
        AccountName->setText(a.First + QLatin1Char(' ') + a.Last);
    } else {
        AccountName->clear();
    }
    return false;
}

bool ChangeIDWnd::NewID_KeyDown(const QString&)
{
    Save->setVisible(!NewID->text().isEmpty());
    return false;
}

void ChangeIDWnd::Save_Action()
{
    App& a = app();
    // A whole number above 0 in digits only (blanks around it and leading zeros allowed).
    const auto oldID = AccountSupport::accountNumber(OldID->text());
    const auto newID = AccountSupport::accountNumber(NewID->text());
    if (!oldID || !newID) {
        a.ui().message(QStringLiteral("Check IDs and try again."));
        return;
    }
    // Account and family IDs share one number space: the new ID must be free among both. The
    // account itself holds its old ID, so an unchanged ID ends here too.
    if (a.RDB->StudentIdUsed(*newID) || a.RDB->FamilyIdUsed(*newID)) {
        a.ui().message(QStringLiteral("Duplicate ID Number!!"));
        OldID->setFocus();
        return;
    }
    // Only a student or adult account's ID is changed: a family's history rows carry its own ID in
    // the same column and must stay where they are.
    if (!a.RDB->StudentIdUsed(*oldID)) {
        a.ui().message(QStringLiteral("There is no student or adult account with the ID ") + QString::number(*oldID) +
                       QStringLiteral(". Check IDs and try again."));
        OldID->setFocus();
        return;
    }
    // The history of an account deleted long ago outlives it: the moved account would show that
    // history as its own, so the user is told first.
    const QString newText = QString::number(*newID);
    if (!AccountSupport::takeIdWithLeftHistory(
            newText, QStringLiteral("Change ID"),
            QStringLiteral("If you give this account that ID, that history will be shown as its own. Choose another ID "
                           "to keep the two apart."),
            QStringLiteral("If you give this account that ID, those entries will be posted to it. Choose another ID to "
                           "keep them apart."))) {
        NewID->setFocus();
        return;
    }
    // Everything filed under the old ID moves as one change, with the member list of the family
    // the account itself names; a failure leaves all of it as it was (told by the store).
    const QString oldText = QString::number(*oldID);
    if (oldText == m_shownID) {
        // The account whose name was shown, and no other: the number may have been given to
        // another account since Tab named it. Checked and changed in one change, under the
        // posting lock the change itself takes.
        QString refusal;
        {
            const AccountSupport::PostingLockHold lock(*a.RDB);
            if (!lock.taken())
                return;
            AccountSupport::AtomicChange change(*a.RDB, QStringLiteral("Change ID"));
            if (!change.ok())
                return;
            const VRN::FormSaved found =
                a.RDB->CheckRecordAsLoaded(VRN::AccountRef(m_shownKey, *oldID), {QStringLiteral("ID")}, {oldText},
                                           QStringLiteral("Change ID"));
            // The number is what the user changes: an account renumbered since Tab named it is
            // not renumbered again from a number it no longer has.
            if (!found.numberNow.isEmpty() && found.result != VRN::FormSaved::Failed)
                refusal = VRN::NowNumbered(QStringLiteral("account"), oldText, found.numberNow,
                                           QStringLiteral("nothing was changed."));
            else if (found.result == VRN::FormSaved::OtherRecord)
                refusal = VRN::NowAnother(oldText, QStringLiteral("student's account"), QStringLiteral("changed"));
            else if (found.result == VRN::FormSaved::Missing)
                refusal = VRN::NoLonger(QStringLiteral("account"), oldText, QStringLiteral("changed"));
            else if (found.result != VRN::FormSaved::Saved)
                return;  // reported by the store
            if (!refusal.isEmpty()) {
                change.abandon();
            } else if (!a.RDB->ChangeAccountID(oldText, QString::number(*newID)) || !change.commit()) {
                return;  // reported by the store; everything stays as it was
            }
        }
        if (!refusal.isEmpty()) {
            // Told with nothing held; the name is cleared, so that Tab shows who holds the number now.
            a.ui().message(refusal);
            m_shownID.clear();
            m_shownKey = 0;
            AccountName->setText(NameCaption);
            OldID->setFocus();
            return;
        }
    } else if (!a.RDB->ChangeAccountID(oldText, QString::number(*newID))) {
        return;
    }
    m_shownID.clear();
    m_shownKey = 0;
    OldID->clear();
    NewID->clear();
    AccountName->setText(NameCaption);
}
