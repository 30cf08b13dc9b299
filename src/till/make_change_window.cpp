/*
 * Runs the till's cash window from its filling to the press that settles the visit. The till hands
 * over its engine, the account's name, the charges and a redraw callback through fill(); each of
 * the three settling buttons then ends in MakeMessage(), which has MakeChange::press work out the
 * result and writes the deposit and warning into that engine. One window exists at a time, reached
 * through a file-wide pointer that instance() sets and the destructor clears. Hiding keeps the
 * window and its contents, while closing destroys it.
 */
#include "till/make_change_window.h"

#include "app/app.h"
#include "platform/ui.h"
#include "till/lunch_window.h"
#include "till/make_change.h"
#include "till/till_engine.h"
#include "ui/code_gui.h"
#include "ui/help_button_widget.h"
#include "ui/window_place_gui.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <optional>

namespace {
WndMakeChange* g_makeChangeWindow = nullptr;
}

const QString WndMakeChange::AccountChanged = QStringLiteral(
    "The till is on another account now. Call that account up again and make change for it.");

// Only a newly made window is shown here: one that was hidden comes back still hidden, so the
// caller has to show it.
WndMakeChange& WndMakeChange::instance()
{
    if (!g_makeChangeWindow) {
        g_makeChangeWindow = new WndMakeChange();
        g_makeChangeWindow->Open();
        g_makeChangeWindow->show();
    }
    return *g_makeChangeWindow;
}

bool WndMakeChange::exists()
{
    return g_makeChangeWindow != nullptr;
}

void WndMakeChange::tillClosed(const TillEngine* till)
{
    // The window holds a bare pointer to the engine, so it must not stay behind when that till
    // goes. A window filled by a different till is left open.
    if (g_makeChangeWindow && g_makeChangeWindow->m_till == till)
        g_makeChangeWindow->close();
}

// Qt::CustomizeWindowHint turns off the default title bar buttons, which leaves minimize but no
// close button; the window is left through its own buttons or closed by the program.
WndMakeChange::WndMakeChange() : QWidget(nullptr, Qt::Window | Qt::WindowMinimizeButtonHint | Qt::WindowTitleHint |
                                                     Qt::CustomizeWindowHint)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Make Change"));
    setFixedSize(233, 195);
    auto label = [this](const QString& objectName, const QString& text, QRect r, int size) {
        auto* l = new QLabel(text, this);
        l->setObjectName(objectName);
        l->setGeometry(r);
        QFont f = l->font();
        f.setPointSize(size);
        l->setFont(f);
        return l;
    };
    name = label(QStringLiteral("name"), QStringLiteral("Label:"), {23, 23, 185, 16}, 12);
    StaticText2 = label(QStringLiteral("StaticText2"), QStringLiteral("Total Charges"), {18, 53, 79, 16}, 10);
    Charges = label(QStringLiteral("Charges"), QStringLiteral("Amount"), {111, 53, 82, 16}, 12);
    StaticText1 = label(QStringLiteral("StaticText1"), QStringLiteral("Cash Tendered"), {18, 87, 79, 16}, 10);
    Tendered = new QLineEdit(this);
    Tendered->setObjectName(QStringLiteral("Tendered"));
    Tendered->setGeometry(111, 83, 80, 22);
    auto button = [this](const QString& objectName, const QString& text, QRect r) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(objectName);
        b->setGeometry(r);
        return b;
    };
    exit1 = button(QStringLiteral("exit1"), QStringLiteral("Clear/Exit"), {18, 117, 89, 20});
    Accept = button(QStringLiteral("Accept"), QStringLiteral("Accept"), {119, 117, 89, 20});
    GiveChange = button(QStringLiteral("GiveChange"), QStringLiteral("GiveChange"), {18, 143, 89, 20});
    KeepAll = button(QStringLiteral("KeepAll"), QStringLiteral("KeepAll"), {119, 143, 89, 20});
    Accept->setDefault(true);
    PictureButton1 = new HelpButton(this);
    PictureButton1->setObjectName(QStringLiteral("PictureButton1"));
    PictureButton1->setGeometry(8, 170, 19, 19);
    PictureButton1->setFocusPolicy(Qt::NoFocus);
    setTabOrder(Tendered, exit1);
    setTabOrder(exit1, Accept);
    setTabOrder(Accept, GiveChange);
    setTabOrder(GiveChange, KeepAll);
    connect(exit1, &QPushButton::clicked, this, &WndMakeChange::exit1_Action);
    connect(Accept, &QPushButton::clicked, this, &WndMakeChange::Accept_Action);
    connect(GiveChange, &QPushButton::clicked, this, &WndMakeChange::GiveChange_Action);
    connect(KeepAll, &QPushButton::clicked, this, &WndMakeChange::KeepAll_Action);
    // Return in the cash field presses Accept.
    connect(Tendered, &QLineEdit::returnPressed, this, &WndMakeChange::Accept_Action);
}

WndMakeChange::~WndMakeChange()
{
    if (g_makeChangeWindow == this)
        g_makeChangeWindow = nullptr;
}

void WndMakeChange::Open()
{
    App& a = app();
    WindowPlaces::restore(this, a.WndMakeChangeL, a.WndMakeChangeT);
    TempGiveChange = a.FlagGiveChange;
    Code::CenterStage(this);
    Tendered->setFocus();
}

void WndMakeChange::fill(TillEngine* till, const QString& accountName, const QString& charges,
                         std::function<void()> refresh)
{
    m_till = till;
    // The ID is copied, not looked up later, so that MakeMessage() can tell when the engine has
    // moved on to another account.
    m_accountID = till ? till->ID : QString();
    m_refresh = std::move(refresh);
    name->setText(accountName);
    Charges->setText(charges);
}

void WndMakeChange::exit1_Action()
{
    hide();
}

// Uses the choice as it stands, which is the program's setting read at opening or after the last
// press.
void WndMakeChange::Accept_Action()
{
    MakeMessage();
}

void WndMakeChange::GiveChange_Action()
{
    TempGiveChange = true;
    MakeMessage();
}

void WndMakeChange::KeepAll_Action()
{
    TempGiveChange = false;
    MakeMessage();
}

void WndMakeChange::MakeMessage()
{
    App& a = app();
    // Its messages show in the till's warning label, like the till's own: the next scan may
    // already be on its way.
    std::optional<Lunch::NoticeScope> notices;
    // Lunch::instance() stops the program when no till is open, hence the test first. The scope
    // lasts until the method returns, so it covers each message below.
    if (Lunch::exists())
        notices.emplace(Lunch::instance());
    // The choice is taken and put back to the setting before any early return, so it counts for
    // one press only. With the setting off, GiveChange on refused cash hands change back for that
    // press, and a following Accept keeps everything again.
    const bool give = TempGiveChange;
    TempGiveChange = a.FlagGiveChange;
    // The result belongs to the account the window was filled for: with no till, or with the
    // till on another account, the press changes nothing.
    if (!m_till) {
        a.ui().beep();
        hide();
        return;
    }
    if (m_till->ID != m_accountID) {
        a.ui().message(AccountChanged);
        hide();
        return;
    }
    // With charges of 2.50 and 5.00 tendered, giving change deposits 2.50 and reports 2.50 change;
    // keeping all deposits 5.00. With 2.00 tendered, the 2.00 is deposited either way and enough
    // is false.
    const MakeChange::Result r = MakeChange::press(Charges->text(), Tendered->text(), give);
    if (!r.refusal.isEmpty()) {
        // The window stays, the cash selected for typing again; the till is left as it was.
        a.ui().message(r.refusal);
        activateWindow();
        Tendered->setFocus();
        Tendered->selectAll();
        return;
    }
    m_till->Dep = r.dep;
    m_till->Warning = r.warning;
    // A balance on show takes the deposit in at once.
    if (!m_till->efBal.isEmpty())
        m_till->ShowBal(m_till->CheckBalance());
    if (m_refresh)
        m_refresh();
    if (!r.enough) {
        a.ui().message(MakeChange::NotEnough);
        hide();
        return;
    }
    close();
}

// Reached by closing but not by hiding, so the window's place is saved only when it really closes.
void WndMakeChange::closeEvent(QCloseEvent* event)
{
    App& a = app();
    WindowPlaces::save(this, a.WndMakeChangeL, a.WndMakeChangeT);
    a.WhichWindow = 0;
    QWidget::closeEvent(event);
}

void WndMakeChange::keyPressEvent(QKeyEvent* event)
{
    // No cancel button: Escape does not close the window.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}
