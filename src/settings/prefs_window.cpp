/*
 * Builds the Preferences window from a layout table, fills it from App and the database, and
 * writes it back when the window closes. instance creates, shows and then opens the window;
 * opening fills the controls and takes a snapshot of them, against which the save later tells the
 * user's changes from those made elsewhere. Closing runs the checks in a fixed order, and any
 * refusal keeps the window open. Controls are reached by name through m_controls, and the numbers
 * in the table connect them to PrefsRules. Some fields also write to App as they change, before
 * anything is saved. The test e-mail runs as a job beside the window and blocks closing until it
 * ends.
 */
#include "settings/prefs_window.h"

#include "app/app.h"
#include "app/app_shell.h"
#include "accounts/changed_elsewhere.h"
#include "app/money.h"
#include "app/text_check.h"
#include "settings/prefs_layout.h"
#include "settings/prefs_rules.h"
#include "settings/station_settings_window.h"
#include "store/prefs_record.h"
#include "store/row_sink.h"
#include "store/vrn.h"
#include "ui/code_gui.h"
#include "ui/help_button_widget.h"
#include "ui/window_place_gui.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFocusEvent>
#include <QFrame>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTreeWidget>

using namespace PrefsLayout;

namespace {

// The window deletes itself on closing. A QPointer turns null at that moment, so exists() and
// instance() need no separate reset and cannot return a deleted window.
QPointer<PrefsWnd> g_prefsWindow;

// The list rows that a generator writes, cut at the list's capacity.
class CappedRows : public RowSink {
public:
    // The list is borrowed and must outlive the sink; the capacity is fixed for the life of the
    // sink.
    CappedRows(QTreeWidget* list, int capacity) : m_list(list), m_capacity(capacity) {}
    void clear() override { m_list->clear(); }
    void addRow(const QStringList& cells) override
    {
        // Rows beyond the capacity are counted but not added, so the caller can tell the user how
        // many names were left out.
        if (m_list->topLevelItemCount() >= m_capacity) {
            ++dropped;
            return;
        }
        // Just the first cell is kept, as the lists have one column. value(0) turns a row without
        // cells into an empty name instead of reading out of bounds.
        m_list->addTopLevelItem(new QTreeWidgetItem(QStringList{cells.value(0)}));
    }
    // Counts what is in the list, not what was offered; the rows that were cut are in dropped
    // alone.
    int rowCount() const override { return m_list->topLevelItemCount(); }
    int dropped = 0;

private:
    QTreeWidget* m_list;
    int m_capacity;
};

// Gives the key handlers one character to compare with: 13 for Return, 3 for the keypad's Enter, 9
// for Tab. Return and Enter are told apart here because the text Qt supplies need not distinguish
// them.
QString keyText(QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_Return: return QString(QChar(13));
    case Qt::Key_Enter: return QString(QChar(3));
    case Qt::Key_Tab: return QString(QChar(9));
    default: return e->text();
    }
}

// Reads the names from top to bottom, so the order the user made by dragging is the order that is
// recorded.
QStringList rows(const QTreeWidget* list)
{
    QStringList out;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        out << list->topLevelItem(i)->text(0);
    return out;
}

}  // namespace

// The pointer is set before the window is opened, so code that runs during opening already finds
// this window and does not create a second one. The reference is good only until the window
// closes; callers should not keep it.
PrefsWnd& PrefsWnd::instance()
{
    if (!g_prefsWindow) {
        g_prefsWindow = new PrefsWnd;
        g_prefsWindow->show();
        g_prefsWindow->Event_Open();
    }
    return *g_prefsWindow;
}

bool PrefsWnd::exists()
{
    return !g_prefsWindow.isNull();
}

// Only builds and connects. Filling is left to Event_Open, which instance calls after show, so a
// window made in another way would stay empty and have no snapshot to save against.
PrefsWnd::PrefsWnd() : QWidget(nullptr)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Preferences"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint);
    setFixedSize(598, 581);
    CreateControls();
    wire();
}

PrefsWnd::~PrefsWnd()
{
    // Whatever ended the window, the menus come back and no working window is recorded.
    if (!m_closed)
        finishClose();
}

// Each entry of the layout table becomes one widget, registered under its key. fill, record and
// the checks walk the same table later, so a control added there takes part in all of them without
// further code, provided its kind and format suit each other.
void PrefsWnd::CreateControls()
{
    PrefsPanel = new QTabWidget(this);
    PrefsPanel->setObjectName(QStringLiteral("PrefsPanel"));
    PrefsPanel->setGeometry(9, 0, 580, 571);
    for (const QString& caption : pages()) {
        auto* page = new QWidget;
        page->setObjectName(caption);
        PrefsPanel->addTab(page, caption);
        m_pages << page;
    }
    // Places are given in the window's coordinates; a page starts below the tab captions.
    const QPoint pageOrigin(9 + 1, PrefsPanel->tabBar()->sizeHint().height() + 1);

    QHash<QString, QButtonGroup*> groups;
    // One map per page, with index 0 for controls placed directly on the window, so page numbers
    // must stay within 0 to 6. The map sorts by tab position, and controls that share a position
    // keep their order in the table.
    QMap<int, QList<QWidget*>> order[7];
    for (const Control& c : controls()) {
        QWidget* parent = c.page == 0 ? static_cast<QWidget*>(this) : m_pages[c.page - 1];
        QWidget* w = nullptr;
        switch (c.kind) {
        case Kind::TextField: {
            auto* f = new QLineEdit(parent);
            if (c.format == Format::Secret)
                f->setEchoMode(QLineEdit::Password);
            if (c.style & RightAligned)
                f->setAlignment(Qt::AlignRight);
            if (!c.cue.isEmpty())
                f->setPlaceholderText(c.cue);
            if (c.maxLength > 0)
                f->setMaxLength(c.maxLength);
            w = f;
            break;
        }
        case Kind::TextArea: {
            auto* a = new QPlainTextEdit(parent);
            a->setTabChangesFocus(true);
            w = a;
            break;
        }
        case Kind::Label: {
            auto* l = new QLabel(c.caption, parent);
            l->setAlignment((c.style & LeftAligned) ? Qt::AlignLeft | Qt::AlignVCenter
                            : (c.style & Centred)   ? Qt::AlignCenter
                                                    : Qt::AlignRight | Qt::AlignVCenter);
            l->setWordWrap(c.style & Wraps);
            if (c.style & Wraps)
                l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            if (c.style & Navy)
                l->setStyleSheet(QStringLiteral("color: rgb(0,0,128)"));
            if (c.style & Violet)
                l->setStyleSheet(QStringLiteral("color: rgb(64,0,128)"));
            w = l;
            break;
        }
        case Kind::CheckBox: w = new QCheckBox(c.caption, parent); break;
        case Kind::RadioButton: {
            auto* r = new QRadioButton(c.caption, parent);
            // Qt will not let the checked button of an exclusive set be unchecked, so fill could
            // not show a stored value that matches none of the choices. With this off, the click
            // handlers in wire keep the choice to one.
            r->setAutoExclusive(false);
            w = r;
            break;
        }
        case Kind::GroupBox: w = new QGroupBox(c.caption, parent); break;
        case Kind::Separator: {
            auto* s = new QFrame(parent);
            s->setFrameShape(QFrame::HLine);
            w = s;
            break;
        }
        case Kind::BevelButton:
        case Kind::PushButton: {
            auto* b = new QPushButton(c.caption, parent);
            b->setAutoDefault(false);
            // A bevel button normally leaves the cursor where it is. Clicking it therefore sends
            // no focus-out to the field being edited, and the formatting done on leaving a price
            // field does not run.
            if (c.kind == Kind::BevelButton && !(c.style & TakesFocus))
                b->setFocusPolicy(Qt::NoFocus);
            w = b;
            break;
        }
        case Kind::ListBox: {
            auto* list = new QTreeWidget(parent);
            list->setColumnCount(1);
            list->setRootIsDecorated(false);
            list->setSelectionMode(QAbstractItemView::SingleSelection);
            // Rows can be dragged to a new place within the list, which matters because the lists
            // are recorded in row order.
            list->setDragEnabled(true);
            list->setDragDropMode(QAbstractItemView::InternalMove);
            list->setDefaultDropAction(Qt::MoveAction);
            list->header()->setSectionsMovable(false);
            w = list;
            break;
        }
        case Kind::PictureButton: w = PictureButton1 = new HelpButton(parent); break;
        case Kind::ProgressBar: {
            auto* p = new QProgressBar(parent);
            // A range from 0 to 0 makes Qt show a busy indicator with no percentage.
            p->setRange(0, 0);
            p->setValue(0);
            w = ProgressBar1 = p;
            break;
        }
        }
        w->setObjectName(c.key());
        // The table gives places in window coordinates, so a control on a tab is moved back by the
        // origin of its page. A table x of 418 becomes 408 within the page, since pages start at x
        // 10.
        w->setGeometry(c.page == 0 ? c.place : c.place.translated(-pageOrigin));
        if (c.fontSize > 0 || (c.style & Bold)) {
            QFont f = w->font();
            if (c.fontSize > 0)
                f.setPointSize(c.fontSize);
            f.setBold(c.style & Bold);
            w->setFont(f);
        }
        // A hidden control is still registered. fill and record treat it like the others;
        // checkFigures skips it.
        if (c.style & Hidden)
            w->hide();
        // The key combines name and index, so the members of an indexed group do not overwrite
        // each other. control() has to build the same key to find them again.
        m_controls.insert(c.key(), w);
        if (c.tabOrder >= 0 && w->focusPolicy() != Qt::NoFocus)
            order[c.page][c.tabOrder] << w;
    }
    // Tab order is chained pair by pair, from one control to the next. previous starts afresh for
    // every page, so no chain leads from one tab into another.
    for (auto& page : order) {
        QWidget* previous = nullptr;
        for (const QList<QWidget*>& ws : std::as_const(page))
            for (QWidget* w : ws) {
                if (previous)
                    QWidget::setTabOrder(previous, w);
                previous = w;
            }
    }
    // Kept as members because the event filter compares against them on mouse events. They exist
    // only after the loop, and wire uses them at once, so it has to run after this function.
    TeacherList = qobject_cast<QTreeWidget*>(control(QStringLiteral("TeacherList")));
    GradeList = qobject_cast<QTreeWidget*>(control(QStringLiteral("GradeList")));
    // TeacherList_Open, GradeList_Open: the headings.
    TeacherList->setHeaderLabels({QStringLiteral("Teachers")});
    GradeList->setHeaderLabels({QStringLiteral("Grades")});

    // The station's own settings live outside the database; they are edited in a window of
    // their own.
    StationSettingsBtn = new QPushButton(QStringLiteral("Station Settings..."), m_pages[0]);
    StationSettingsBtn->setObjectName(QStringLiteral("StationSettingsBtn"));
    StationSettingsBtn->setAutoDefault(false);
    StationSettingsBtn->setGeometry(QRect(418, 547, 160, 22).translated(-pageOrigin));
}

// Runs once, after the controls exist and before they are filled. The connections are therefore
// live while the window is filled, and values set by fill go through the same handlers as typed
// ones. The lookups here are used without a null check, so each name must be in the layout.
void PrefsWnd::wire()
{
    for (int i = 0; i < 40; ++i)
        MR(i)->installEventFilter(this);
    for (int i = 0; i < 26; ++i)
        AlaPrice(i)->installEventFilter(this);
    // The status-code fields are watched so that Return moves along the ring; their objectName is
    // what the filter looks up in it.
    for (const QString& name : PrefsRules::codeRing())
        field(name)->installEventFilter(this);
    field(QStringLiteral("EFRirirHist"))->installEventFilter(this);
    field(QStringLiteral("EFTeacher"))->installEventFilter(this);
    field(QStringLiteral("EFGrade"))->installEventFilter(this);
    // Mouse events of an item view go to its viewport, not to the view itself, so a filter on the
    // list alone would miss the double click.
    TeacherList->viewport()->installEventFilter(this);
    GradeList->viewport()->installEventFilter(this);

    App* a = &app();
    // The App property follows the field with each change of text. A later refusal or cancelled
    // save does not take this back, and the rest of the program may see a half-typed value.
    auto text = [this](const char* name, QString App::*property) {
        QLineEdit* f = field(QLatin1String(name));
        connect(f, &QLineEdit::textChanged, this, [property](const QString& t) { app().*property = t; });
    };
    text("smtpserver", &App::smptServer);
    text("UserName", &App::UserName);
    text("Password", &App::Password);
    text("ReturnAddress", &App::ReturnAddress);
    text("TestAddrs", &App::TestEmail);
    text("Port", &App::port);
    connect(field(QStringLiteral("QEVLastDeposit")), &QLineEdit::textChanged, this, [this] { QEVLastDeposit_TextChange(); });

    // The boxes that act at once.
    auto now = [this](const char* name, bool App::*property) {
        connect(check(QLatin1String(name)), &QCheckBox::toggled, this, [property](bool on) { app().*property = on; });
    };
    now("FamBalBtn", &App::FamilyBalance);
    now("DistDepositBtn", &App::DistDep);
    now("DistMealReptBtn", &App::DistMealRept);
    now("Master2page", &App::Master2Pages);
    now("smallWindow", &App::smallWindow);
    now("NoLunchDefault", &App::NoLunchDefault);
    now("PrintStatusOnReport", &App::PrintStatus);
    now("UseSSLSMTP", &App::UseSSLsmtp);
    Q_UNUSED(a);

    // The balance choice: one of three, or none as stored.
    for (const char* name : {"ShowAllBal", "ShowNegBal", "ShowNoneBal"})
        connect(radio(QLatin1String(name)), &QRadioButton::clicked, this, [this, name] {
            // A click on the choice already set would switch it off, as the buttons are not
            // exclusive; setting all three again restores it. setChecked does not emit clicked, so
            // this does not call itself.
            for (const char* other : {"ShowAllBal", "ShowNegBal", "ShowNoneBal"})
                radio(QLatin1String(other))->setChecked(qstrcmp(other, name) == 0);
        });

    auto click = [this](const char* name, void (PrefsWnd::*handler)()) {
        connect(button(QLatin1String(name)), &QPushButton::clicked, this, handler);
    };
    click("BevelButton1", &PrefsWnd::BevelButton1_Action);
    click("BevelButton2", &PrefsWnd::BevelButton2_Action);
    click("BevelButton3", &PrefsWnd::BevelButton3_Action);
    click("BevelButton4", &PrefsWnd::BevelButton4_Action);
    click("BevelButton5", &PrefsWnd::BevelButton5_Action);
    click("BevelButton6", &PrefsWnd::BevelButton6_Action);
    click("BtnGenerateTeachers", &PrefsWnd::BtnGenerateTeachers_Action);
    click("BtnGenerateGrades", &PrefsWnd::BtnGenerateGrades_Action);
    click("BtnClearTeachers", &PrefsWnd::BtnClearTeachers_Action);
    click("BtnClearGrades", &PrefsWnd::BtnClearGrades_Action);
    click("BtnShortGrades", &PrefsWnd::BtnShortGrades_Action);
    click("BtnLongGrades", &PrefsWnd::BtnLongGrades_Action);
    click("Send", &PrefsWnd::Send_Action);
    click("BevelButton7", &PrefsWnd::BevelButton7_Action);
    connect(StationSettingsBtn, &QPushButton::clicked, this, &PrefsWnd::StationSettingsBtn_Action);
}

// Fills in just the name and index of a Control, because that is what it takes to get the key from
// the same function that registered the widget. An unknown name or index gives a null pointer.
QWidget* PrefsWnd::control(const QString& name, int index) const
{
    Control probe;
    probe.name = name;
    probe.index = index;
    return m_controls.value(probe.key());
}

// The typed lookups return null both for an unknown name and for a control of another type. Most
// callers dereference the result directly, so changing a control's kind in the layout means
// checking its users.
QLineEdit* PrefsWnd::field(const QString& name, int index) const
{
    return qobject_cast<QLineEdit*>(control(name, index));
}

QCheckBox* PrefsWnd::check(const QString& name) const
{
    return qobject_cast<QCheckBox*>(control(name));
}

QRadioButton* PrefsWnd::radio(const QString& name) const
{
    return qobject_cast<QRadioButton*>(control(name));
}

QPushButton* PrefsWnd::button(const QString& name) const
{
    return qobject_cast<QPushButton*>(control(name));
}

QPlainTextEdit* PrefsWnd::area(const QString& name) const
{
    return qobject_cast<QPlainTextEdit*>(control(name));
}

// ---------------------------------------------------------------------------------------------
// Opening and filling
// ---------------------------------------------------------------------------------------------

void PrefsWnd::Event_Open()
{
    App& a = app();
    WindowPlaces::restore(this, a.WndPrefsWndL, a.WndPrefsWndT);
    Code::CenterStage(this);
    // The three fills come before takeOpened, because the snapshot is read back from the controls.
    // Taken earlier, it would be a snapshot of empty fields, and every stored value would look
    // like a change by the user.
    FillRates();
    FillPerfsWnd();
    FillMessage();
    // The two district boxes are merely hidden for other program types. They are still filled and
    // recorded, so their stored values survive a save.
    const bool district = a.ProgramType == QLatin1String("MultiSchool-District");
    check(QStringLiteral("DistDepositBtn"))->setVisible(district);
    check(QStringLiteral("DistMealReptBtn"))->setVisible(district);
    takeOpened();
    // Paired with MenuOn in finishClose, which also runs from the destructor if the window ends in
    // another way.
    a.menuOff();
}

// Takes the base for the next save: what is stored, and what the window shows of it. It must be
// called again after each reload, or the next save would compare with values that are no longer on
// display.
void PrefsWnd::takeOpened()
{
    App& a = app();
    // Lets save find out later whether a restore from a backup took place after this point.
    // Without a database there is no mark, and the stored values are empty.
    m_opened.restoreMark = a.RDB ? a.RDB->RestoreMark() : std::nullopt;
    m_opened.stored = a.RDB ? a.RDB->Perfs() : QHash<QString, QString>();
    m_opened.storedMessage.clear();
    if (a.RDB) {
        // As stored, not as the text area gives it back (line ends may differ).
        const auto message = a.RDB->RecordStored(
            {QStringLiteral("Message"), VRN::MessageRowCondition(), {}, {}, {}},
            {QStringLiteral("Notes")});
        m_opened.storedMessage = message ? message->value(0) : QString();
    }
    // Read through record(), the same way as at the save, so any change a control makes to its
    // text, such as cutting it to its length, is on both sides and does not count as an edit.
    m_opened.shown = record();
}

// Sets either the price controls (settings 101 to 140 and 201 to 276) or all the others, so the
// two groups can be loaded separately. The item names are in the first group because they stand
// with their prices. Controls with setting 0 belong to no setting and are skipped.
void PrefsWnd::fill(bool rates)
{
    for (const Control& c : controls()) {
        if (!c.setting)
            continue;
        const bool rate = (c.setting >= 101 && c.setting <= 140) || (c.setting >= 201 && c.setting <= 276);
        if (rate != rates)
            continue;
        QString value = PrefsRules::shown(c.setting);
        // A stored price that fails its check is shown as stored, for the user to correct it.
        if ((c.format == Format::Rate || c.format == Format::Price) && app().UnusableSettings.contains(c.setting) &&
            app().RDB)
            value = app().RDB->GetPerf(QString::number(c.setting));
        QWidget* w = m_controls.value(c.key());
        switch (c.format) {
        // The casts are unchecked: the layout must use the Flag format only on check boxes and the
        // Choice format only on radio buttons.
        case Format::Flag: static_cast<QCheckBox*>(w)->setChecked(value == QLatin1String("1")); break;
        // Each button compares the value with its own choice, so a value matching none leaves them
        // all unset.
        case Format::Choice: static_cast<QRadioButton*>(w)->setChecked(value == c.choice); break;
        default:
            if (auto* f = qobject_cast<QLineEdit*>(w))
                f->setText(value);
            else if (auto* t = qobject_cast<QPlainTextEdit*>(w))
                t->setPlainText(value);
            break;
        }
    }
}

// Reads the prices from the database into App first, and then from App into the fields. Without a
// database the fields show what App already holds.
void PrefsWnd::FillRates()
{
    App& a = app();
    if (a.RDB) {
        a.RDB->PerfsMassLoad();
        a.RDB->PrefsReadRates();
    }
    fill(true);
}

// Loads everything but the prices: first into App, then into the controls and the two lists. The
// lists are cleared before they are filled, so a reload does not append to the rows already shown.
void PrefsWnd::FillPerfsWnd()
{
    App& a = app();
    if (a.RDB) {
        // The lists are read again with the rest, as the start-up reads them: the save compares
        // them row by row with what was stored when they were shown.
        a.RDB->PerfsMassLoad();
        a.RDB->PrefsReadTeachers();
        a.RDB->PrefsRead();
    }
    fill(false);
    TeacherList->clear();
    // Teachers and Grades are used from index 1; entry 0 is not a name. An empty vector adds
    // nothing.
    for (int i = 1; i < a.Teachers.size(); ++i)
        addRow(TeacherList, a.Teachers[i]);
    GradeList->clear();
    for (int i = 1; i < a.Grades.size(); ++i)
        addRow(GradeList, a.Grades[i]);
}

// The message is stored apart from the numbered settings, so it has its own read here and its own
// line in record().
void PrefsWnd::FillMessage()
{
    App& a = app();
    if (a.RDB)
        a.RDB->MessageRead();
    area(QStringLiteral("message"))->setPlainText(a.msgtext);
}

// Both ends are included, and they are field indexes from 0 to 39, not setting numbers. The cursor
// goes to the first field with its text selected, so new prices can be typed straight away.
// Nothing is stored until the window closes.
void PrefsWnd::ClearRates(int first, int last)
{
    for (int i = first; i <= last; ++i)
        MR(i)->setText(QStringLiteral("0.00"));
    MR(first)->setFocus();
    MR(first)->selectAll();
}

// The reverse of fill: collects what the controls hold at this moment, without checking or
// changing anything. It serves both for the snapshot at opening and for the save, so the two can
// be compared field by field.
PrefsRecord PrefsWnd::record() const
{
    PrefsRecord r;
    for (const Control& c : controls()) {
        if (!c.setting)
            continue;
        QWidget* w = m_controls.value(c.key());
        switch (c.format) {
        case Format::Flag:
            PrefsRules::store(r, c.setting, static_cast<QCheckBox*>(w)->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
            break;
        case Format::Choice:
            // Only the checked button writes. If unchecked ones wrote too, the last in the table
            // would overwrite the user's choice. With none checked, the record keeps its initial
            // flags.
            if (static_cast<QRadioButton*>(w)->isChecked())
                PrefsRules::store(r, c.setting, c.choice);
            break;
        default:
            if (auto* f = qobject_cast<QLineEdit*>(w))
                PrefsRules::store(r, c.setting, f->text());
            else if (auto* t = qobject_cast<QPlainTextEdit*>(w))
                PrefsRules::store(r, c.setting, t->toPlainText());
            break;
        }
    }
    r.TeacherList = rows(TeacherList);
    r.GradeList = rows(GradeList);
    r.message = area(QStringLiteral("message"))->toPlainText();
    const App& a = app();
    // The school's details have no control read here. They are copied from App so that the record
    // is complete, with address and CSZ joined by " -- " into one text.
    r.SchoolName = a.SchoolName;
    r.SchoolAddrs = a.SchoolAddrs + QStringLiteral(" -- ") + a.CSZ;
    r.PhNumber = a.PhNumber;
    return r;
}

// ---------------------------------------------------------------------------------------------
// Closing
// ---------------------------------------------------------------------------------------------

void PrefsWnd::closeEvent(QCloseEvent* event)
{
    // Once finishClose has run, further close events are accepted at once, so the checks and the
    // save are not repeated.
    if (m_closed || Event_Close())
        event->accept();
    else
        event->ignore();
}

// The order matters: first the conditions that forbid closing, then the checks, then the save, and
// finishClose last. Each refusal returns before finishClose, so the menus stay off while the
// window remains open.
bool PrefsWnd::Event_Close()
{
    App& a = app();
    if (sending()) {
        a.ui().message(QStringLiteral("The test e-mail is still being sent. Please wait for its result before closing "
                                      "Preferences."));
        return false;
    }
    if (const QString refusal = nulInFields(); !refusal.isEmpty()) {
        a.ui().message(refusal);
        return false;  // nothing was changed and the window stays open
    }
    // The prices as typed, before the check puts them in their fields' form.
    const PrefsRecord typed = record();
    if (!checkFigures())
        return false;
    // The field may hold a date that is not whole, since QEVLastDeposit_TextChange ignores such
    // text without a message. This is where the user is told.
    QLineEdit* last = field(QStringLiteral("QEVLastDeposit"));
    if (!PrefsRules::isDepositDate(last->text())) {
        a.ui().message(QStringLiteral("\"Last QEV Deposit\" must be a date in the form YYYY-MM-DD, optionally followed "
                                      "by a blank and the time (HH:MM or HH:MM:SS), or be left empty. Correct it, then "
                                      "close Preferences again."));
        // Tabs count from 0, so this is the fourth one. It has to be in front before the field can
        // usefully take the cursor.
        PrefsPanel->setCurrentIndex(3);
        last->setFocus();
        return false;
    }
    if (a.shell())
        a.shell()->setQEVLast(last->text());
    WindowPlaces::save(this, a.WndPrefsWndL, a.WndPrefsWndT);
    // Without an open database the window closes with nothing written. Otherwise typed goes along
    // so that save can tell a price the user changed from one the check merely reformatted.
    if (a.RDB && a.RDB->isOpen() && !save(typed))
        return false;  // nothing was changed and the window stays open
    finishClose();
    return true;
}

// Returns an empty text when no field contains a NUL character, otherwise one refusal. It looks at
// the whole table, including fields without a setting number such as the entry boxes.
QString PrefsWnd::nulInFields() const
{
    // A field is named by the caption beside it on its tab: the label on its line that ends
    // nearest before it, else the label just above it.
    const auto captionOf = [](const Control& field) {
        const Control* best = nullptr;
        // Here the lowest score wins, the reverse of settingCaption. A label on the same line
        // scores its gap in pixels and one above scores 1000 plus its gap: 6 to the left gives 6,
        // 3 above gives 1003. The 1000 makes the label on the line win.
        int bestScore = 0;
        for (const Control& l : controls()) {
            if (l.kind != Kind::Label || l.page != field.page || l.caption.trimmed().isEmpty())
                continue;
            const QRect& f = field.place;
            const QRect& r = l.place;
            int score = -1;
            if (r.bottom() >= f.top() && r.top() <= f.bottom() && r.left() < f.left() && r.right() <= f.left() + 4)
                score = f.left() - r.right();
            else if (r.bottom() <= f.top() + 2 && f.top() - r.bottom() <= 24 && r.left() < f.right() &&
                     r.right() > f.left())
                score = 1000 + f.top() - r.bottom();
            if (score >= 0 && (!best || score < bestScore)) {
                best = &l;
                bestScore = score;
            }
        }
        // The control's own name is the last resort, so the refusal always has something to call
        // the field.
        return best ? best->caption.trimmed() : field.name;
    };
    QVector<TextCheck::Field> fields;
    for (const Control& c : controls()) {
        QWidget* w = m_controls.value(c.key());
        // Labels, buttons and the like fail both casts and are passed over. All affected fields
        // are collected first, so they can be reported together.
        if (auto* f = qobject_cast<QLineEdit*>(w); f && f->text().contains(QChar(0)))
            fields.push_back({captionOf(c), f->text()});
        else if (auto* t = qobject_cast<QPlainTextEdit*>(w); t && t->toPlainText().contains(QChar(0)))
            fields.push_back({captionOf(c), t->toPlainText()});
    }
    return TextCheck::nulRefusal(fields);
}

// Writes the record, and asks the user if the stored settings changed since the snapshot. True
// means saved; false keeps the window open with its contents. It relies on checkFigures having
// passed.
bool PrefsWnd::save(const PrefsRecord& typed)
{
    App& a = app();
    PrefsRecord r = record();
    // A price field the user left as it was shown is no change of the user's, even where the
    // close put it in its field's form ("" or "2.5" shown, "0.00" or "2.50" now): it keeps what
    // is stored.
    for (int i = 0; i < 40; ++i)
        if (typed.MR[i] == m_opened.shown.MR[i])
            r.MR[i] = m_opened.shown.MR[i];
    for (int i = 0; i < 26; ++i)
        if (typed.AlaPrice[i] == m_opened.shown.AlaPrice[i])
            r.AlaPrice[i] = m_opened.shown.AlaPrice[i];
    VRN::OnChangedElsewhere how = VRN::OnChangedElsewhere::Ask;
    // At most two rounds. The first goes out with Ask; if the user picks a side, the second
    // carries that decision, and each of its outcomes returns, because how is then no longer Ask.
    for (;;) {
        const VRN::FormSaved saved = a.RDB->PrefsWrite(m_opened, r, how);
        if (saved.result == VRN::FormSaved::Saved)
            return true;
        if (saved.result == VRN::FormSaved::Held) {
            a.ui().message(VRN::HeldByPosting(QStringLiteral("the settings"), QStringLiteral("close Preferences again")));
            return false;
        }
        if (saved.result != VRN::FormSaved::ChangedElsewhere || how != VRN::OnChangedElsewhere::Ask)
            return false;  // the save said why
        // Asked with nothing held; the settings are named as the window shows them.
        QStringList names;
        // theirs holds setting numbers as text, apart from the word "Message", which toInt could
        // not read. Repeats are dropped because many settings share a name: ten changed teachers
        // appear as one "Teachers".
        for (const QString& number : saved.theirs) {
            const QString name = number == QLatin1String("Message") ? QStringLiteral("Message")
                                                                     : PrefsRules::settingCaption(number.toInt());
            if (!names.contains(name))
                names << name;
        }
        // A restore of the settings (or of the message) from a backup since the window opened is
        // told as the restore's.
        const bool restored = a.RDB->RestoredSince(QStringLiteral("Prefs"), m_opened.restoreMark) ||
                              (saved.theirs.contains(QStringLiteral("Message")) &&
                               a.RDB->RestoredSince(QStringLiteral("Message"), m_opened.restoreMark));
        switch (ChangedElsewhere::ask(QStringLiteral("window's settings"), names, restored)) {
        case ChangedElsewhere::Choice::KeepTheirs: how = VRN::OnChangedElsewhere::KeepTheirs; break;
        case ChangedElsewhere::Choice::Overwrite: how = VRN::OnChangedElsewhere::Overwrite; break;
        // Gives up the user's edits and shows the stored state. The snapshot is taken again after
        // the three fills, so the next close starts from these values and does not ask about the
        // same change twice.
        case ChangedElsewhere::Choice::Reload:
            FillRates();
            FillPerfsWnd();
            FillMessage();
            takeOpened();
            return false;
        case ChangedElsewhere::Choice::Cancel: return false;
        }
    }
}

// Stops at the first bad figure, brings its tab forward and selects its text. Prices that passed
// before it have already been put in their final form, so a refusal can still leave some fields
// reformatted.
bool PrefsWnd::checkFigures()
{
    // Every price the user can reach, also one whose field still has the cursor in it: the till
    // charges and credits what is stored here.
    auto caption = [this](const QString& name) {
        auto* l = qobject_cast<QLabel*>(control(name));
        return l ? l->text() : QString();
    };
    for (const Control& c : controls()) {
        if (c.format != Format::Rate && c.format != Format::Price)
            continue;
        // isHidden is true just for a field hidden on its own account. A field on a tab that is
        // not in front is not skipped, which isVisible would have caused.
        QLineEdit* f = field(c.name, c.index);
        // A hidden field (the unused last row) is no door: nobody can type into it or correct it.
        if (!f || f->isHidden())
            continue;
        // A stored price that fails its check and that the user left as it was is kept as stored
        // (and stays named as unusable); only a typed one must pass.
        if (app().UnusableSettings.contains(c.setting) && app().RDB &&
            f->text() == app().RDB->GetPerf(QString::number(c.setting)))
            continue;
        // The caption is built from the field's index: 13 gives StaticText24 and StaticText30, the
        // second meal and the fourth row. An a la carte price is named by its letter, index 0
        // being A, followed by the item's name in brackets if it has one.
        QString what;
        if (c.format == Format::Rate)
            what = caption(QStringLiteral("StaticText%1").arg(23 + c.index / 10)) + QStringLiteral(" price for ") +
                   caption(QStringLiteral("StaticText%1").arg(27 + c.index % 10));
        else
            what = QStringLiteral("A La Carte price of item ") + QChar('A' + c.index) +
                   (AlaName(c.index)->text().trimmed().isEmpty() ? QString()
                                                                  : QStringLiteral(" (") + AlaName(c.index)->text().trimmed() +
                                                                        QLatin1Char(')'));
        QString problem;
        const auto price = PrefsRules::checkedPrice(what, f->text(), c.format == Format::Rate, &problem);
        if (!price) {
            app().ui().message(problem);
            PrefsPanel->setCurrentIndex(1);
            f->setFocus();
            f->selectAll();
            return false;
        }
        // Writes back only a real change of form, such as "2.5" to "2.50", so text that already
        // fits is left alone.
        if (*price != f->text())
            f->setText(*price);
    }
    // The counts of the "General" tab: the meal flag (meals' worth of balance), how many history
    // rows a print holds, and the days of history the till looks back.
    struct CountField {
        const char* name;
        const char* caption;
        // The largest value allowed, itself included.
        qint64 max;
    };
    // These limits repeat PrefsRules::countMax for settings 330, 341 and 331. Change them
    // together, or a value accepted here could be reported as unusable when it is read back.
    static const CountField counts[] = {{"EFMealFlag", "Meal Flag", Money::MaxCount},
                                        {"HistoryQTY", "Print History Qty", Money::MaxCount},
                                        {"EFRirirHist", "Ririr Hist QTY", 30}};
    for (const CountField& c : counts) {
        QLineEdit* f = field(QLatin1String(c.name));
        const Money::Count n = Money::readCount(f->text(), c.max);
        if (n.ok)
            continue;
        app().ui().message(QLatin1String(c.caption) + QStringLiteral(": \"") + f->text() + QStringLiteral("\" ") + n.problem +
                           QStringLiteral(". A count is a whole number from 0 to ") + QString::number(c.max) +
                           QStringLiteral(". Correct it, then close Preferences again."));
        // The three count fields are on the first tab.
        PrefsPanel->setCurrentIndex(0);
        f->setFocus();
        f->selectAll();
        return false;
    }
    return true;
}

// Gives the program back to the main window. Event_Close calls it after a successful close, and
// the destructor calls it if that did not happen. m_closed is set first and makes sure it runs
// once per window.
void PrefsWnd::finishClose()
{
    m_closed = true;
    App& a = app();
    a.MenuOn();
    a.WhichWindow = 0;
    a.ShowSchool();
}

// ---------------------------------------------------------------------------------------------
// Keys, focus and lists
// ---------------------------------------------------------------------------------------------

bool PrefsWnd::eventFilter(QObject* watched, QEvent* event)
{
    // The key handlers all return false, so the field still receives the key after the handler has
    // acted. Only a double click on a list is swallowed.
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        auto* f = qobject_cast<QLineEdit*>(watched);
        if (!f)
            return false;
        const QString name = f->objectName();
        if (name == QLatin1String("EFRirirHist"))
            return EFRirirHist_KeyDown(keyText(key));
        if (name == QLatin1String("EFTeacher"))
            return EFTeacher_KeyDown(keyText(key));
        if (name == QLatin1String("EFGrade"))
            return EFGrade_KeyDown(keyText(key));
        if (PrefsRules::codeRing().contains(name))
            return CodeField_KeyDown(f, keyText(key));
        return false;
    }
    // The prefix with its opening bracket matches the indexed names, so one branch serves a whole
    // group of price fields. Focus events are passed on, as the field needs them to show its
    // cursor.
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
        auto* f = qobject_cast<QLineEdit*>(watched);
        if (!f)
            return false;
        const bool in = event->type() == QEvent::FocusIn;
        if (f->objectName().startsWith(QLatin1String("MR(")))
            in ? MR_GotFocus(f) : MR_LostFocus(f);
        else if (!in && f->objectName().startsWith(QLatin1String("AlaPrice(")))
            AlaPrice_LostFocus(f);
        return false;
    }
    if (event->type() == QEvent::MouseButtonDblClick) {
        // The viewport tells which list was hit; any other watched object gives null and is
        // ignored.
        auto* list = watched == TeacherList->viewport() ? TeacherList : watched == GradeList->viewport() ? GradeList : nullptr;
        if (!list)
            return false;
        auto* mouse = static_cast<QMouseEvent*>(event);
        QTreeWidgetItem* item = list->itemAt(mouse->position().toPoint());
        // The selection is set to exactly the row under the mouse, because the handlers remove the
        // selected row. On the blank area nothing stays selected, so no row is lost and the user
        // hears a beep.
        list->clearSelection();
        if (item)
            item->setSelected(true);
        list == TeacherList ? TeacherList_DoubleClick() : GradeList_DoubleClick();
        // The row may just have been deleted, so the view must not go on to handle the double
        // click on it.
        return true;
    }
    return false;
}

// Selects twice: at once for entry by keyboard, and again from the event queue, because a mouse
// click gives focus first and then places the cursor, which would undo the first selection.
void PrefsWnd::MR_GotFocus(QLineEdit* f)
{
    QMetaObject::invokeMethod(f, &QLineEdit::selectAll, Qt::QueuedConnection);
    f->selectAll();
}

// "2.5" becomes "2.50" when the cursor leaves. Text that is no price stays as typed, and no
// message appears until the window is closed.
void PrefsWnd::MR_LostFocus(QLineEdit* f)
{
    f->setText(PrefsRules::rateText(f->text()));
}

// The same for a la carte prices, where an amount below one has no leading zero: "0.5" becomes
// ".50".
void PrefsWnd::AlaPrice_LostFocus(QLineEdit* f)
{
    f->setText(PrefsRules::priceText(f->text()));
}

// Empties all 26 items. "0.00" already counts as a finished price, so the close keeps it as it is,
// though leaving such a field turns it into ".00". The stored items change only with the save.
void PrefsWnd::BevelButton6_Action()
{
    for (int i = 0; i < 26; ++i) {
        AlaName(i)->clear();
        AlaPrice(i)->setText(QStringLiteral("0.00"));
    }
    AlaName(0)->setFocus();
}

bool PrefsWnd::CodeField_KeyDown(QLineEdit* f, const QString& key)
{
    if (key == QString(QChar(13)) || key == QString(QChar(3))) {
        const QStringList& ring = PrefsRules::codeRing();
        const int at = static_cast<int>(ring.indexOf(f->objectName()));
        // The remainder closes the ring: from EFGuestACode at position 8 the next is 9 % 9 = 0,
        // which is EFFreeCode.
        field(ring[(at + 1) % ring.size()])->setFocus();
    }
    return false;
}

// Acts on the text as it was before this key, whatever the key is. With "31" in the field, typing
// 5 first empties it and then leaves "5". A last "31" with no key after it stays in the field and
// is refused by checkFigures at the close.
bool PrefsWnd::EFRirirHist_KeyDown(const QString&)
{
    QLineEdit* f = field(QStringLiteral("EFRirirHist"));
    const QString kept = PrefsRules::ririrGuard(f->text());
    if (kept != f->text())
        f->setText(kept);
    return false;
}

// Moves the typed name to the end of the list and makes the entry field ready for the next one.
// Empty text is ignored, repeated names are accepted, and when the list is full the text stays so
// that it is not lost. Neither caller uses the return value.
bool PrefsWnd::addTyped(QLineEdit* entry, QTreeWidget* list, int capacity, const QString& what)
{
    if (entry->text().isEmpty())
        return false;
    if (list->topLevelItemCount() >= capacity) {
        app().ui().message(QStringLiteral("The list of ") + what + QStringLiteral(" holds at most ") +
                           QString::number(capacity) + QStringLiteral(" names. Remove one before adding another."));
        return false;
    }
    addRow(list, entry->text());
    entry->clear();
    entry->setFocus();
    return false;
}

// Return and Tab both add the name. The event is passed on afterwards, so Tab still moves to the
// next control.
bool PrefsWnd::EFTeacher_KeyDown(const QString& key)
{
    if (key == QString(QChar(13)) || key == QString(QChar(9)) || key == QString(QChar(10)))
        addTyped(field(QStringLiteral("EFTeacher")), TeacherList, PrefsRules::MaxTeachers, QStringLiteral("teachers"));
    return false;
}

// Works like the teachers' entry, but with the capacity for grades, 50 instead of 200.
bool PrefsWnd::EFGrade_KeyDown(const QString& key)
{
    if (key == QString(QChar(13)) || key == QString(QChar(9)) || key == QString(QChar(10)))
        addTyped(field(QStringLiteral("EFGrade")), GradeList, PrefsRules::MaxGrades, QStringLiteral("grades"));
    return false;
}

void PrefsWnd::addRow(QTreeWidget* list, const QString& text)
{
    auto* item = new QTreeWidgetItem(QStringList{text});
    // Dropping onto a row is deliberately absent from these flags: a dragged row can then land
    // only between others. Dropped onto one, it would become its child and be missing from rows(),
    // which reads the top level.
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled);
    list->addTopLevelItem(item);
}

void PrefsWnd::removeSelected(QTreeWidget* list)
{
    const QList<QTreeWidgetItem*> selected = list->selectedItems();
    if (selected.isEmpty()) {
        app().ui().beep();
        return;
    }
    // Deleting the item also takes it out of the tree. The lists allow a single selection, so the
    // first is the only one.
    delete selected.first();
}

void PrefsWnd::TeacherList_DoubleClick()
{
    removeSelected(TeacherList);
}

void PrefsWnd::GradeList_DoubleClick()
{
    removeSelected(GradeList);
}

// Lets the database write names straight into the list through a sink that enforces the capacity.
// Without a database the list is left as it is.
void PrefsWnd::generate(QTreeWidget* list, bool teachers)
{
    App& a = app();
    const int capacity = teachers ? PrefsRules::MaxTeachers : PrefsRules::MaxGrades;
    CappedRows sink(list, capacity);
    if (!a.RDB)
        return;
    if (teachers)
        a.RDB->TeacherGenerate(sink);
    else
        a.RDB->GradeGenerate(sink);
    // The sink creates rows with Qt's default flags, which permit dropping onto them. They are set
    // to the same flags as in addRow, so generated and typed rows behave alike.
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        list->topLevelItem(i)->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled);
    // The total is the rows kept plus those cut: with 203 teachers the list holds 200 and dropped
    // is 3, so the message speaks of 203, the first 200 and the last 3.
    if (sink.dropped > 0)
        a.ui().message(QStringLiteral("The accounts name %1 %2; only the first %3 can be kept, so the last %4 were left "
                                      "out of the list.")
                           .arg(list->topLevelItemCount() + sink.dropped)
                           .arg(teachers ? QStringLiteral("teachers") : QStringLiteral("grades"))
                           .arg(capacity)
                           .arg(sink.dropped));
}

void PrefsWnd::BtnGenerateTeachers_Action()
{
    generate(TeacherList, true);
}

void PrefsWnd::BtnGenerateGrades_Action()
{
    generate(GradeList, false);
}

// Clears the display only. The stored teachers remain until the window is closed and saved.
void PrefsWnd::BtnClearTeachers_Action()
{
    TeacherList->clear();
}

void PrefsWnd::BtnClearGrades_Action()
{
    GradeList->clear();
}

// Discards the grades now in the list, typed ones included, before adding the new set. There is no
// capacity check here, so the names passed in must fit within MaxGrades.
void PrefsWnd::replaceGrades(const QStringList& names)
{
    GradeList->clear();
    for (const QString& n : names)
        addRow(GradeList, n);
}

void PrefsWnd::BtnShortGrades_Action()
{
    replaceGrades(PrefsRules::shortGrades());
}

void PrefsWnd::BtnLongGrades_Action()
{
    replaceGrades(PrefsRules::longGrades());
}

void PrefsWnd::QEVLastDeposit_TextChange()
{
    // Only a whole date reaches the payment service's next request and the main window.
    const QString text = field(QStringLiteral("QEVLastDeposit"))->text();
    // While "2024-05-0" is being typed App keeps the previous date. An empty field passes the
    // check, so clearing it clears the date in App at once.
    if (!PrefsRules::isDepositDate(text))
        return;
    App& a = app();
    a.QEVLast = text;
    if (a.shell())
        a.shell()->setQEVLast(text);
}

// ---------------------------------------------------------------------------------------------
// The test e-mail
// ---------------------------------------------------------------------------------------------

void PrefsWnd::Send_Action()
{
    // The button is disabled during a test, but this also covers a call that does not come from
    // the button. Starting over would replace the message of a running job.
    if (sending())
        return;
    // Built from the fields as they stand, so settings can be tried before they are saved. The
    // message is kept as a member and is set up for sending in DoUpload, which must come after
    // this.
    Email = std::make_unique<OutgoingEmail>(PrefsRules::testEmail(
        field(QStringLiteral("ReturnAddress"))->text(), field(QStringLiteral("TestAddrs"))->text(),
        field(QStringLiteral("UserName"))->text(), field(QStringLiteral("smtpserver"))->text(),
        field(QStringLiteral("Password"))->text()));
    DoUpload();
}

// Needs Email to be set. A fresh upload object is made for every test, while the job that runs it
// is created once and used again.
void PrefsWnd::DoUpload()
{
    App& a = app();
    d.reset();
    d = std::make_shared<UploadCURL>(a.paths().programFile(QStringLiteral("email.log")));
    d->SetupEmail(*Email);
    d->YieldTime = true;
    d->OptionVerbose = false;
    d->CollectOutputData = true;
    d->CollectDebugData = true;
    d->OptionCAInfo = a.station().MailCAFile;
    // The update is queued to the application object, so the main window is touched from its event
    // loop even if the callback runs elsewhere. The two numbers are captured by value and this
    // window not at all, so a late update does no harm after it has closed. The shell is looked up
    // when the update runs, as it may be gone by then.
    d->onProgress = [](qint64 maximum, qint64 value) {
        QMetaObject::invokeMethod(
            qApp,
            [maximum, value] {
                if (app().shell())
                    app().shell()->setUploadProgress(maximum, value);
            },
            Qt::QueuedConnection);
    };
    // Created and connected only the first time. A connection made for each test would show the
    // result once for every test run so far. As a child of the window, the job is deleted with it.
    if (!m_job) {
        m_job = new MailJob(this);
        connect(m_job, &MailJob::finished, this, [this](int result) {
            button(QStringLiteral("Send"))->setEnabled(true);
            app().ui().message(PrefsRules::testOutcome(result));
            emit testFinished(result);
        });
    }
    // Disabled before the start, so that even a job that finishes very quickly enables it again
    // afterwards and not before.
    button(QStringLiteral("Send"))->setEnabled(false);
    m_job->start(d);
}

bool PrefsWnd::sending() const
{
    // m_job is null until the first test, which counts as not sending.
    return m_job && m_job->running();
}

// Keeps the event loop turning in slices of up to 50 ms, because the job's end can only be noticed
// if events are handled. Returns true when nothing is running, also when no test was ever started,
// and false if the deadline passed first. With a deadline of 0 it just reports the state.
bool PrefsWnd::waitForSend(int deadlineMs)
{
    QElapsedTimer timer;
    timer.start();
    while (sending() && timer.elapsed() < deadlineMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    return !sending();
}

void PrefsWnd::BevelButton7_Action()
{
    app().ui().message(PrefsRules::gmailAdvice());
}

void PrefsWnd::StationSettingsBtn_Action()
{
    StationSettingsWnd::editModally(this);
}
