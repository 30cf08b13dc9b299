/*
 * Lets the user call up one account, edit its ten figures and write the differences back. A search
 * fills the application's shared buffer and the fields, and keeps two snapshots: the texts as
 * stored and the texts as shown. A save measures the typed texts against the shown ones to find
 * the changes, then hands the stored ones to the store to notice figures altered elsewhere, and
 * asks the user before overwriting those. The snapshots, the fields, the buffer list and the
 * correction table share one index order.
 */
#include "account_fix/change_account_window.h"

#include "account_fix/account_corrections.h"
#include "accounts/changed_elsewhere.h"
#include "app/app.h"
#include "store/account_support.h"
#include "store/record_corrections.h"
#include "store/vrn.h"
#include "ui/code_gui.h"
#include "ui/help_button_widget.h"
#include "ui/window_controls_gui.h"

#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

namespace {

// Turns null by itself when the window is destroyed, so exists() then answers false and instance()
// builds a new one.
QPointer<ChangeAccount> g_window;

template <typename W>
W* changeAccountPlace(QWidget* parent, const QString& name, int left, int top, int width, int height, const QFont& font)
{
    auto* w = new W(parent);
    w->setObjectName(name);
    w->setGeometry(left, top, width, height);
    w->setFont(font);
    return w;
}

// The buffer properties of the ten figures, in field order.
QVector<QString*> bufferFigures(App& a)
{
    // Pointers into the live App object, not copies: writing through one changes the shared buffer
    // itself. The order must match AccountCorrections::fields(), because callers pair the two by
    // index.
    return {&a.Lunches,         &a.Breakfasts, &a.Snacks,  &a.Milks,   &a.Ala_Carte, &a.Last_Deposit, &a.Last_Deposit_Date,
            &a.Last_Transaction_Date, &a.Balance, &a.Deposit_Total};
}

}  // namespace

ChangeAccount& ChangeAccount::instance()
{
    // Centred before it is shown, so it does not jump on screen. A call while the window exists
    // just returns it, without centring or showing it again.
    if (!g_window) {
        g_window = new ChangeAccount;
        g_window->Event_Open();
        g_window->show();
    }
    return *g_window;
}

bool ChangeAccount::exists()
{
    return !g_window.isNull();
}

ChangeAccount::ChangeAccount() : QWidget(nullptr)
{
    WindowControls::setUpSizable(this, QStringLiteral("ChangeAccount"), 298, 435);
    const QFont labels = WindowControls::systemFont(12);
    const QFont small(QStringLiteral("Geneva"), 10);

    Label1 = changeAccountPlace<QLabel>(this, QStringLiteral("Label1"), 9, 17, 123, 16, labels);
    Label1->setText(QStringLiteral("Enter Account ID"));
    Label1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    EditField1 = changeAccountPlace<QLineEdit>(this, QStringLiteral("EditField1"), 144, 16, 52, 22, small);
    SearchEdit = changeAccountPlace<QPushButton>(this, QStringLiteral("SearchEdit"), 208, 16, 60, 20, small);
    SearchEdit->setText(QStringLiteral("Search"));
    EditID = changeAccountPlace<QLabel>(this, QStringLiteral("EditID"), 19, 59, 262, 22, labels);
    EditID->setAlignment(Qt::AlignCenter);

    // Addresses of the member pointers, so that the loop below can fill each member in table
    // order. An entry out of place would put a figure under the wrong caption and save it to the
    // wrong column.
    QLineEdit** figures[] = {&EditLunch,       &EditBreakfast,     &EditSnack,   &EditMilk,        &EditAlaCarte,
                             &EditDeposit,     &EditLastDeposit,   &EditLastTransDate, &EditBalance, &EditDepositTotal};
    const QVector<AccountCorrections::Field>& fields = AccountCorrections::fields();
    for (int i = 0; i < fields.size(); ++i) {
        const int top = 103 + 25 * i;
        QLabel* caption = changeAccountPlace<QLabel>(this, QStringLiteral("StaticText%1").arg(i + 1), 8, top + 3, 140, 16, labels);
        caption->setText(fields[i].caption);
        caption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        StaticText << caption;
        *figures[i] = changeAccountPlace<QLineEdit>(this, fields[i].control, 168, top, 99, 22, small);
    }
    StaticText11 = changeAccountPlace<QLabel>(this, QStringLiteral("StaticText11"), 13, 368, 134, 16, labels);
    StaticText11->setText(QStringLiteral("Status"));
    StaticText11->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    StaticStatus = changeAccountPlace<QLabel>(this, QStringLiteral("StaticStatus"), 168, 367, 79, 16, small);
    SaveEdit = changeAccountPlace<QPushButton>(this, QStringLiteral("SaveEdit"), 119, 395, 60, 20, small);
    SaveEdit->setText(QStringLiteral("Save"));
    // Nothing to save until a search has loaded an account.
    SaveEdit->setEnabled(false);
    PictureButton1 = new HelpButton(this);
    PictureButton1->setObjectName(QStringLiteral("PictureButton1"));
    PictureButton1->setGeometry(7, 408, 19, 19);
    SearchEdit->setAutoDefault(false);
    SaveEdit->setAutoDefault(false);

    setTabOrder(SearchEdit, SaveEdit);
    setTabOrder(SaveEdit, EditField1);
    QWidget* previous = EditField1;
    for (QLineEdit* f : figureFields()) {
        setTabOrder(previous, f);
        previous = f;
    }

    connect(SearchEdit, &QPushButton::clicked, this, [this] { SearchEdit_Action(); });
    connect(SaveEdit, &QPushButton::clicked, this, [this] { SaveEdit_Action(); });
    // Return presses the default button: none when the window opens, Save once an account is
    // loaded, Search after a save.
    QVector<QLineEdit*> all = figureFields();
    all << EditField1;
    // This window is a plain QWidget, and Qt presses a default button by itself just in a QDialog.
    // The default flag therefore serves as a marker here, and Return in each field is routed by
    // hand.
    for (QLineEdit* e : all)
        connect(e, &QLineEdit::returnPressed, this, [this] {
            if (SaveEdit->isDefault() && SaveEdit->isEnabled())
                SaveEdit_Action();
            else if (SearchEdit->isDefault())
                SearchEdit_Action();
        });
}

ChangeAccount::~ChangeAccount() = default;

QVector<QLineEdit*> ChangeAccount::figureFields() const
{
    return {EditLunch,   EditBreakfast,   EditSnack,         EditMilk,    EditAlaCarte,
            EditDeposit, EditLastDeposit, EditLastTransDate, EditBalance, EditDepositTotal};
}

void ChangeAccount::Event_Open()
{
    Code::CenterStage(this);
}

void ChangeAccount::Event_Close()
{
    app().MenuOn();
}

void ChangeAccount::closeEvent(QCloseEvent* event)
{
    Event_Close();
    QWidget::closeEvent(event);
}

void ChangeAccount::setDefault(QPushButton* button)
{
    SearchEdit->setDefault(button == SearchEdit);
    SaveEdit->setDefault(button == SaveEdit);
}

void ChangeAccount::forgetAccount()
{
    // Zero is the mark of no account, which SaveEdit_Action tests. m_restoreMark may keep its old
    // value, since a successful search replaces it before Save is enabled again.
    m_accountID = 0;
    m_loaded.clear();
    m_stored.clear();
    m_key = 0;
    SaveEdit->setEnabled(false);
}

void ChangeAccount::SearchEdit_Action()
{
    showAccount(EditField1->text());
}

bool ChangeAccount::showAccount(const QString& id)
{
    App& a = app();
    // Emptied first, so that an ID left by an earlier look-up cannot be taken for the result of
    // this one.
    a.ID.clear();
    const bool found = a.RDB && a.RDB->GetSingleRecord(id);
    EditID->setText(a.ID + QLatin1Char(' ') + a.First + QLatin1Char(' ') + a.Last);
    // The counters, the a la carte figure and the dates show as stored; the three money fields in
    // their money form, which the buffer takes too. The texts as stored are kept for the save.
    const QVector<QString*> buffer = bufferFigures(a);
    const QVector<QLineEdit*> shown = figureFields();
    const QVector<AccountCorrections::Field>& fields = AccountCorrections::fields();
    QStringList stored;
    for (int i = 0; i < shown.size(); ++i) {
        // The raw text must be kept before the next step rewrites the buffer. A Balance stored as
        // 12.5 gives 12.5 in stored but 12.50 in the buffer and the field.
        stored << *buffer[i];
        if (fields[i].moneyShown)
            *buffer[i] = AccountCorrections::moneyForm(*buffer[i]);
        shown[i]->setText(*buffer[i]);
    }
    StaticStatus->setText(a.Status);
    const auto number = AccountSupport::accountNumber(a.ID);
    if (found && number) {
        m_accountID = *number;
        m_stored = stored;
        m_key = a.AccountKey.toLongLong();
        // Taken after the look-up, which meets and tells a lost server.
        m_restoreMark = a.RDB->RestoreMark();
        // Read back from the fields, not from the buffer, so that a field the user leaves alone
        // compares equal when saved.
        m_loaded.clear();
        for (QLineEdit* f : shown)
            m_loaded << f->text();
        SaveEdit->setEnabled(true);
        setDefault(SaveEdit);
        return true;
    }
    // A failed search also drops the account loaded before it, so a later Save cannot write to an
    // account the window no longer names.
    forgetAccount();
    EditBalance->clear();
    EditField1->clear();
    EditID->clear();
    a.ui().beep();
    return false;
}

void ChangeAccount::SaveEdit_Action()
{
    App& a = app();
    // Only an account this window's search loaded is written.
    if (m_accountID == 0) {
        a.ui().beep();
        return;
    }
    const QVector<QLineEdit*> shown = figureFields();
    QStringList typed;
    for (QLineEdit* f : shown)
        typed << f->text();
    // Compared with the texts as shown, since those are what the user edited. Against the stored
    // texts, a Balance stored as 12.5 and shown as 12.50 would look like a correction.
    AccountCorrections::Result result = AccountCorrections::collect(m_loaded, typed);
    if (result.refused >= 0) {
        a.ui().message(result.message);
        shown[result.refused]->setFocus();
        return;
    }
    // Each correction is compared with the figure as stored when the search showed it.
    const QVector<AccountCorrections::Field>& fields = AccountCorrections::fields();
    // Maps each correction back to its row in the table, because the list holds just the changed
    // fields. If Milks and Balance changed, fieldOf is 3, 8.
    QVector<int> fieldOf;
    for (VRN::AccountCorrection& c : result.corrections) {
        int i = 0;
        while (i < fields.size() && fields[i].column != c.column)
            ++i;
        fieldOf << i;
        c.loaded = m_stored.value(i);
    }
    // Nothing changed writes nothing, so postings made since the search are kept.
    if (!result.corrections.isEmpty()) {
        auto onChanged = VRN::OnChangedElsewhere::Ask;
        // Goes round again in two cases: the differences were in writing alone, or the user chose
        // to overwrite. Saved leaves the loop and goes on to clear the window; the other outcomes
        // return at once.
        for (;;) {
            // Written only to the account the search showed, known by its lasting key.
            const VRN::FormSaved saved =
                RecordCorrections::saveAccount(*a.RDB, m_key, m_accountID, result.corrections, onChanged);
            if (saved.result == VRN::FormSaved::Saved) {
                // A number here means the account was renumbered since the search; the save still
                // reached it by its key, and the user is told the new number.
                if (!saved.numberNow.isEmpty())
                    a.ui().message(VRN::NowNumbered(QStringLiteral("account"), QString::number(m_accountID),
                                                    saved.numberNow,
                                                    QStringLiteral("the corrections were saved under ") +
                                                        saved.numberNow + QStringLiteral(".")));
                break;
            }
            // (A search's account that is gone, the store has told.)
            if (saved.result == VRN::FormSaved::OtherRecord &&
                a.RDB->RestoredSince(QStringLiteral("Students"), m_restoreMark, m_key)) {
                a.ui().message(a.RDB->RestoredAway(false, QString::number(m_accountID),
                                                   QStringLiteral("you looked this account up"),
                                                   QStringLiteral("saved")));
                return;
            }
            if (saved.result == VRN::FormSaved::OtherRecord) {
                a.ui().message(VRN::NowAnother(QString::number(m_accountID), QStringLiteral("student's account"),
                                               QStringLiteral("saved")));
                return;
            }
            if (saved.result == VRN::FormSaved::Held) {
                a.ui().message(VRN::HeldByPosting(QStringLiteral("account ") + QString::number(m_accountID)));
                return;
            }
            if (saved.result != VRN::FormSaved::ChangedElsewhere || onChanged != VRN::OnChangedElsewhere::Ask)
                return;  // told by the store; the window keeps the account and the typed texts
            // Asked with nothing held: the figures stored elsewhere since the search, as shown
            // here and as stored now. A figure only written again in another form (an empty
            // counter as 0) is no change: it is compared with its stored text from now on.
            QVector<ChangedElsewhere::Figure> figures;
            for (int k = 0; k < result.corrections.size(); ++k) {
                if (!saved.theirs.contains(result.corrections[k].column))
                    continue;
                const AccountCorrections::Field& f = fields.value(fieldOf[k]);
                const QString now = saved.stored.value(k);
                if (AccountCorrections::sameFigure(f, result.corrections[k].loaded, now)) {
                    // An empty Lunches now stored as 0 lands here. Without taking over the new
                    // text, the next try would meet the same difference again.
                    result.corrections[k].loaded = now;
                    continue;
                }
                // The earlier side is the text the window showed, and the current side gets the
                // same money form, so that the user compares like with like.
                figures.push_back({f.caption, m_loaded.value(fieldOf[k]),
                                   f.moneyShown ? AccountCorrections::moneyForm(now) : now});
            }
            // No figure really differs, so the save is tried again without a question. onChanged
            // stays at Ask, so a real change made in between is still put to the user.
            if (figures.isEmpty())
                continue;
            const auto choice = ChangedElsewhere::askFigures(
                QStringLiteral("account"), figures, a.RDB->RestoredSince(QStringLiteral("Students"), m_restoreMark, m_key));
            if (choice == ChangedElsewhere::Choice::Reload) {
                showAccount(QString::number(m_accountID));
                return;
            }
            if (choice != ChangedElsewhere::Choice::Overwrite)
                return;
            // Consent covers one more try: if the store still answers ChangedElsewhere, the test
            // above ends the save.
            onChanged = VRN::OnChangedElsewhere::Overwrite;
        }
    }
    // The buffer follows the saved values while it still holds this account.
    if (AccountSupport::accountNumber(a.ID) == m_accountID) {
        const QVector<QString*> buffer = bufferFigures(a);
        // Changed figures take the text as typed, not the checked value from collect; the rest
        // keep what the buffer holds.
        for (int i = 0; i < typed.size(); ++i)
            if (typed[i].compare(m_loaded[i], Qt::CaseInsensitive) != 0)
                *buffer[i] = typed[i];
    }
    // Has to follow the buffer update, which still needs m_accountID and m_loaded. A save with
    // nothing changed also ends in this clearing.
    forgetAccount();
    EditID->clear();
    for (QLineEdit* f : shown)
        f->clear();
    EditField1->clear();
    StaticStatus->clear();
    EditField1->setFocus();
    // Save is disabled by now, so Return in the ID field starts the next search.
    setDefault(SearchEdit);
}
