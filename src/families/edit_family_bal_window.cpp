/*
 * Lets the user look up one family by number, type a new balance and store it. A search loads the
 * family through the shared App buffer, then copies its number, key, stored text, shown cents and
 * restore mark into the window, and the save works from those copies. The save compares the typed
 * amount with the shown one, writes under the family's key, and may ask about a balance changed
 * meanwhile. After a save the window is emptied, so a further save needs a new search.
 */
#include "families/edit_family_bal_window.h"

#include "accounts/changed_elsewhere.h"
#include "app/app.h"
#include "app/money.h"
#include "store/account_support.h"
#include "store/record_corrections.h"
#include "store/vrn.h"
#include "ui/window_controls_gui.h"
#include "ui/code_gui.h"
#include "ui/help_button_widget.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpressionValidator>

namespace {

// QPointer turns null when the widget is destroyed. The window deletes itself on close, so once
// that has run exists() is false and the next instance() builds a new window.
QPointer<EditFamilyBal> g_editFamilyBalWindow;

using WindowControls::place;

}  // namespace

EditFamilyBal& EditFamilyBal::instance()
{
    if (!g_editFamilyBalWindow) {
        g_editFamilyBalWindow = new EditFamilyBal;
        g_editFamilyBalWindow->Event_Open();
        g_editFamilyBalWindow->show();
    }
    return *g_editFamilyBalWindow;
}

bool EditFamilyBal::exists()
{
    return !g_editFamilyBalWindow.isNull();
}

EditFamilyBal::EditFamilyBal() : QWidget(nullptr)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Edit Family Balance"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowMaximizeButtonHint);
    resize(253, 197);
    setMinimumSize(64, 64);
    QFont labels = QApplication::font();
    labels.setPointSize(12);
    const QFont small(QStringLiteral("Geneva"), 10);

    EditID = place<QLabel>(this, "EditID", 12, 52, 237, 22, labels);
    EditID->setAlignment(Qt::AlignCenter);
    SearchEdit = place<QPushButton>(this, "SearchEdit", 180, 20, 60, 20, small);
    SearchEdit->setText(QStringLiteral("Search"));
    EditField1 = place<QLineEdit>(this, "EditField1", 122, 20, 52, 22, small);
    // A family ID is a whole number, digits only.
    EditField1->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), EditField1));
    SaveEdit = place<QPushButton>(this, "SaveEdit", 106, 136, 60, 20, small);
    SaveEdit->setText(QStringLiteral("Save"));
    StaticText9 = place<QLabel>(this, "StaticText9", 37, 89, 57, 16, labels);
    StaticText9->setText(QStringLiteral("Balance"));
    StaticText9->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    EditBalance = place<QLineEdit>(this, "EditBalance", 106, 88, 71, 22, small);
    PictureButton1 = new HelpButton(this);
    PictureButton1->setObjectName(QStringLiteral("PictureButton1"));
    PictureButton1->setGeometry(8, 168, 19, 19);
    Label1 = place<QLabel>(this, "Label1", 12, 21, 102, 16, labels);
    Label1->setText(QStringLiteral("Enter Account ID"));
    Label1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    SearchEdit->setAutoDefault(false);
    SaveEdit->setAutoDefault(false);
    setTabOrder(SearchEdit, EditField1);
    setTabOrder(EditField1, SaveEdit);
    setTabOrder(SaveEdit, EditBalance);

    connect(SearchEdit, &QPushButton::clicked, this, [this] { SearchEdit_Action(); });
    connect(SaveEdit, &QPushButton::clicked, this, [this] { SaveEdit_Action(); });
    // Return presses the default button: Search until a family is found, then Save.
    for (QLineEdit* e : {EditField1, EditBalance})
        connect(e, &QLineEdit::returnPressed, this, [this] {
            if (SaveEdit->isDefault())
                SaveEdit_Action();
            else if (SearchEdit->isDefault())
                SearchEdit_Action();
        });
}

EditFamilyBal::~EditFamilyBal() = default;

void EditFamilyBal::Event_Open()
{
    Code::CenterStage(this);
}

void EditFamilyBal::Event_Close()
{
    app().MenuOn();
}

void EditFamilyBal::closeEvent(QCloseEvent* event)
{
    Event_Close();
    QWidget::closeEvent(event);
}

// The comparison gives true for one button and false for the other, so at most one carries the
// default mark that the Return handler reads.
void EditFamilyBal::setDefault(QPushButton* button)
{
    SearchEdit->setDefault(button == SearchEdit);
    SaveEdit->setDefault(button == SaveEdit);
}

// The empty m_familyID is what makes a later save refuse. m_restoreMark stays as it was; the next
// successful search sets it anew before a save can use it.
void EditFamilyBal::clearFields()
{
    EditBalance->clear();
    EditField1->clear();
    EditID->clear();
    m_familyID.clear();
    m_shownCents = 0;
    m_storedBalance.clear();
    m_key = 0;
}

void EditFamilyBal::SearchEdit_Action()
{
    showFamily(EditField1->text());
}

bool EditFamilyBal::showFamily(const QString& familyID)
{
    App& a = app();
    // accountNumber() yields no value for text that names no number, and the && chain then stops
    // before the store is asked. A missing RDB ends it the same way, so the lines after the check
    // can use a.RDB.
    const auto number = AccountSupport::accountNumber(familyID);
    const bool found = number && a.RDB && a.RDB->FamilyGet(familyID);
    if (!found) {
        // Text that is no number gets two extra beeps, three in all from here; a number with no
        // family gets one.
        if (!AccountSupport::accountNumber(familyID)) {
            a.ui().beep();
            a.ui().beep();
        }
        clearFields();
        a.ui().beep();
        return false;
    }
    m_familyID = a.FamID;
    m_storedBalance = a.FamBalance;
    m_key = a.FamKey.toLongLong();
    // Taken after the look-up, which meets and tells a lost server.
    m_restoreMark = a.RDB->RestoreMark();
    // Three forms of the balance are kept: the stored text for the store's comparison, cents to
    // tell whether the user changed it, and plain text for the field. With 1250 cents shown, a
    // typed amount that reads as 1250 counts as unchanged however it is written.
    m_shownCents = CentsValue(a.FamBalance);
    EditID->setText(a.FamID + QLatin1Char(' ') + a.FamFirst + QLatin1Char(' ') + a.FamLast);
    const QString shown = Money::plain(m_shownCents);
    EditBalance->setText(shown);
    a.FamBalance = shown;
    setDefault(SaveEdit);
    return true;
}

void EditFamilyBal::SaveEdit_Action()
{
    App& a = app();
    // Only the family this window looked up is written; without one there is nothing to save.
    if (m_familyID.isEmpty()) {
        a.ui().beep();
        return;
    }
    const Money::Amount typed = Money::read(EditBalance->text());
    if (!typed.ok) {
        a.ui().message(Money::refusal(EditBalance->text(), typed));
        EditBalance->setFocus();
        return;
    }
    // An unchanged balance writes nothing, so a posting made since the search is kept. A changed
    // one goes over the stored balance only when that is still the one shown, or the user says so.
    auto onChanged = VRN::OnChangedElsewhere::Ask;
    const int lossesTold = a.lostNoticesSaid();
    // The body runs at most twice. The first pass goes with Ask; only the Overwrite choice leads
    // to a second, and a ChangedElsewhere result there ends in the general message below, since
    // onChanged is no longer Ask. An unchanged amount skips the loop and just empties the window.
    while (typed.cents != m_shownCents) {
        const VRN::FormSaved saved =
            RecordCorrections::saveFamilyBalance(*a.RDB, m_key, m_familyID, m_storedBalance,
                                                 Money::plain(typed.cents), onChanged);
        if (saved.result == VRN::FormSaved::Saved) {
            if (!saved.numberNow.isEmpty())
                a.ui().message(VRN::NowNumbered(QStringLiteral("family"), m_familyID, saved.numberNow,
                                                QStringLiteral("its balance was saved under ") + saved.numberNow +
                                                    QStringLiteral(".")));
            break;
        }
        // Written only to the family the search showed, known by its lasting key.
        if ((saved.result == VRN::FormSaved::OtherRecord || saved.result == VRN::FormSaved::Missing) &&
            a.RDB->RestoredSince(QStringLiteral("Families"), m_restoreMark, m_key)) {
            // A restore explains both a vanished family and a number that now names another, so it
            // is tested before the two plain messages for those results.
            a.ui().message(a.RDB->RestoredAway(true, m_familyID, QStringLiteral("you looked this family up"),
                                               QStringLiteral("saved")));
            return;
        }
        if (saved.result == VRN::FormSaved::OtherRecord) {
            a.ui().message(VRN::NowAnother(m_familyID, QStringLiteral("family"), QStringLiteral("saved")));
            return;
        }
        if (saved.result == VRN::FormSaved::Missing) {
            a.ui().message(VRN::NoLonger(QStringLiteral("family"), m_familyID, QStringLiteral("saved")));
            return;
        }
        if (saved.result == VRN::FormSaved::Held) {
            a.ui().message(VRN::HeldByPosting(QStringLiteral("the balance of family ") + m_familyID));
            return;
        }
        // Catches the results not handled above, and a second ChangedElsewhere after the user had
        // chosen to overwrite.
        if (saved.result != VRN::FormSaved::ChangedElsewhere || onChanged != VRN::OnChangedElsewhere::Ask) {
            // Cut by a lost server, which was told: the family is not gone.
            if (a.lostNoticesSaid() != lossesTold)
                return;
            a.ui().message(QStringLiteral("The balance of family ") + m_familyID +
                           QStringLiteral(" could not be saved: the family is no longer in the data file, or the "
                                          "data file refused the change."));
            return;
        }
        // Asked with nothing held.
        const auto choice = ChangedElsewhere::askFigures(
            QStringLiteral("family"),
            {{StaticText9->text(), Money::plain(m_shownCents), Money::plain(CentsValue(saved.stored.value(0)))}},
            a.RDB->RestoredSince(QStringLiteral("Families"), m_restoreMark, m_key));
        if (choice == ChangedElsewhere::Choice::Reload) {
            // A copy is passed because showFamily takes a reference and sets or clears m_familyID
            // while it runs.
            showFamily(saved.numberNow.isEmpty() ? QString(m_familyID) : saved.numberNow);
            return;
        }
        if (choice != ChangedElsewhere::Choice::Overwrite)
            return;
        onChanged = VRN::OnChangedElsewhere::Overwrite;
    }
    clearFields();
    EditField1->setFocus();
    setDefault(SearchEdit);
}
