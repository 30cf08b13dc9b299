/*
 * Links the till's controls to a TillEngine, which holds the state of the visit while the widgets
 * show a copy of it. An action usually opens a NoticeScope to catch messages for the warning
 * label, copies the field and buttons into the engine with pullModes, calls the engine, redraws
 * with showState and returns the keyboard to the entry field. When the server is lost during
 * filling, callbacks on the connection fill the lists again or call up kept scans later. One till
 * exists at a time, held in a pointer that open() sets and the destructor clears.
 */
#include "till/lunch_window.h"

#include "app/app.h"
#include "platform/ui.h"
#include "store/vrn.h"
#include "till/account_finder.h"
#include "till/ala_carte_panel.h"
#include "till/make_change_window.h"
#include "till/track_data_window.h"
#include "ui/calendar_date_widget.h"
#include "ui/code_gui.h"
#include "ui/elastic_canvas_widget.h"
#include "ui/fitting_label_widget.h"
#include "ui/help_button_widget.h"
#include "ui/pictures.h"
#include "ui/window_place_gui.h"

#include <QApplication>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QPointer>
#include <QHeaderView>
#include <QKeyEvent>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <cmath>

namespace {
Lunch* g_lunch = nullptr;

// Returns the widget with its own type, so that creating, naming and placing a control fit into
// one assignment.
template <class W>
W* place(W* w, const QString& objectName, int left, int top, int width, int height)
{
    w->setObjectName(objectName);
    w->setGeometry(left, top, width, height);
    return w;
}

// Starts from the widget's current font, so an empty family keeps the present one. Bold is set on
// each call: leaving the argument out turns bold off.
void textStyle(QWidget* w, int size, bool bold = false, const QString& family = {})
{
    QFont f = w->font();
    if (!family.isEmpty())
        f.setFamily(family);
    f.setPointSize(size);
    f.setBold(bold);
    w->setFont(f);
}

void setColour(QLabel* l, const QColor& c)
{
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, c);
    l->setPalette(p);
}

// Makes a button's caption fit its width: the text size comes down a point at a time until the
// caption and the button's margins fit (never below 8 points).
void fitCaption(QPushButton* b)
{
    // The room for the text is the width less the button margin and a frame on both sides: with a
    // width of 160, a margin of 6 and a frame of 2 it is 160 - 6 - 4 = 150 pixels.
    const int room = b->width() - b->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, b) -
                     2 * b->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, b);
    QFont f = b->font();
    // A caption that is still too wide at 8 points stays at 8; a font that starts at 8 or less is
    // not changed.
    while (f.pointSize() > 8 && QFontMetrics(f).horizontalAdvance(b->text()) > room)
        f.setPointSize(f.pointSize() - 1);
    b->setFont(f);
}

// The till's texts separate lines with carriage returns, while the widgets here are given line
// feeds. A text must pass through here before it is compared with what a text widget holds.
QString display(const QString& text)
{
    QString out = text;
    out.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return out;
}

}  // namespace

const QString Lunch::LunchWarning = QStringLiteral(
    "WARNING!!!\r\rYou are attempting to run lunch at a time that is normaly designated as the breakfast hour. "
    "This is just a warning incase you selected the wrong the wrong meal to run at this time!!");
const QString Lunch::BreakfastWarning = QStringLiteral(
    "WARNING!!!\r\rYou are attempting to run breakfast at a time that is normaly designated as a time for lunch. "
    "This is just a warning incase you selected the wrong the wrong meal to run at this time!!");

// The kind counts only when a new till is made: with a till already open, the call returns that
// one and its kind stays as it was. The pointer is set before show(), so code that runs during the
// opening can already reach the till through current() or instance().
Lunch& Lunch::open(const TillKind& kind)
{
    if (!g_lunch) {
        g_lunch = new Lunch(kind);
        // Showing the window runs its opening (after the scaling records the controls).
        g_lunch->show();
    }
    return *g_lunch;
}

Lunch* Lunch::current()
{
    return g_lunch;
}

// For callers that need an open till: without one the program ends here. Callers that can do
// without use current() or exists().
Lunch& Lunch::instance()
{
    if (!g_lunch)
        qFatal("The till was asked for while none is open.");
    return *g_lunch;
}

bool Lunch::exists()
{
    return g_lunch != nullptr;
}

// The order matters: the row adapters wrap lists that CreateControls makes, and the engine gets
// its host and entry list before Open() runs it. The compact layout has to be in place before the
// window is shown.
Lunch::Lunch(const TillKind& kind) : ElasticWindow(nullptr), m_kind(kind)
{
    setWindowTitle(kind.title);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::Window | Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint);
    resize(934, 700);
    setMinimumSize(64, 64);
    setMaximumSize(32000, 32000);
    CreateControls();
    m_engine.setHost(this);
    m_bufferRows = std::make_unique<ListboxRows>(BufferList);
    m_studentRows = std::make_unique<ListboxRows>(StudentList);
    m_engine.setBufferList(m_bufferRows.get());
    compactArrangement();
    EnterID->setFocus();
}

Lunch::~Lunch()
{
    // The engine is detached while the window's members still exist, so that it cannot call back
    // into a half-destroyed window or a freed list adapter.
    m_engine.setHost(nullptr);
    m_engine.setBufferList(nullptr);
    if (g_lunch == this)
        g_lunch = nullptr;
}

// Positions are those of a window of 934 by 700 pixels. The second set of command buttons, from
// Rectangle3 on, starts at 709 and so lies below the bottom edge until compactArrangement moves it
// up. Signals are connected at the end, so that setting up the controls does not run the handlers.
void Lunch::CreateControls()
{
    auto label = [this](const QString& n, const QString& text, int l, int t, int w, int h, int size, bool bold = false,
                        QWidget* parent = nullptr) {
        auto* x = place(new QLabel(text, parent ? parent : this), n, l, t, w, h);
        textStyle(x, size, bold);
        return x;
    };
    // Without a focus policy of its own, a clicked button leaves the keyboard in the entry field,
    // where the next scan is expected.
    auto bevel = [this](const QString& n, const QString& text, int l, int t, int w, int h, int size, bool bold = true,
                        QWidget* parent = nullptr) {
        auto* b = place(new QPushButton(text, parent ? parent : this), n, l, t, w, h);
        b->setFocusPolicy(Qt::NoFocus);
        textStyle(b, size, bold);
        return b;
    };
    // Subtracting the box's corner turns window positions into box positions: MealBtn at 23, 497
    // in a box at 14, 489 lands at 9, 8. As children of the box the buttons move and hide together
    // with it. The event filter reports when the pointer leaves them.
    auto toggle = [&](const QString& n, const QString& text, int l, int t, int w, int h, int size, bool bold,
                      QFrame* box) {
        // Positions inside the box are given in window coordinates.
        auto* b = bevel(n, text, l - box->x(), t - box->y(), w, h, size, bold, box);
        b->setCheckable(true);
        b->installEventFilter(this);
        return b;
    };
    // The style names the box by its object name, so the green background does not spread to the
    // buttons inside it.
    auto greenBox = [this](const QString& n, int l, int t, int w, int h) {
        auto* r = place(new QFrame(this), n, l, t, w, h);
        r->setStyleSheet(QStringLiteral("QFrame#%1 { background-color: rgb(29,141,35); border: 1px solid black; }").arg(n));
        return r;
    };

    MealPic = place(new ElasticCanvas(this), QStringLiteral("MealPic"), 0, 0, 934, 67);
    MealPic->setBackdrop(Pictures::Lunchh());
    MealPic->setFocusPolicy(Qt::NoFocus);
    BevelButton1 = bevel(QStringLiteral("BevelButton1"), QStringLiteral("Refresh Transactions"), 766, 40, 160, 20, 10, false);
    CalendarDate1 = place(new CalendarDate(this), QStringLiteral("CalendarDate1"), 622, 26, 136, 36);
    // The calendar is not seen, but calendarDate() still reads its date.
    CalendarDate1->hide();
    BevelButton2 = bevel(QStringLiteral("BevelButton2"), QStringLiteral("Tracks Info"), 766, 13, 160, 20, 10, false);
    Rectangle1 = greenBox(QStringLiteral("Rectangle1"), 14, 489, 274, 100);
    MealBtn = toggle(QStringLiteral("MealBtn"), QStringLiteral("Meal"), 23, 497, 71, 83, 16, true, Rectangle1);
    AlaBtn = toggle(QStringLiteral("AlaBtn"), QStringLiteral("Ala Carte"), 180, 497, 100, 83, 12, false, Rectangle1);
    Milkbtn = toggle(QStringLiteral("Milkbtn"), QStringLiteral("Milk"), 104, 497, 66, 83, 12, false, Rectangle1);
    MealBtn->setChecked(true);
    AlaList = place(new SortableListbox(this), QStringLiteral("AlaList"), 283, 155, 140, 200);
    AlaList->setColumnCount(3);
    AlaList->setHasHeading(false);
    AlaList->setColumnWidths(QStringLiteral("15%,55%,30%"));
    AlaList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    AlaList->setFocusPolicy(Qt::NoFocus);
    textStyle(AlaList, 14);
    StaticText1 = label(QStringLiteral("StaticText1"), QStringLiteral("Total"), 295, 362, 47, 16, 14);
    AlaTotal = label(QStringLiteral("AlaTotal"), {}, 342, 356, 81, 27, 14);
    StaticText4 = label(QStringLiteral("StaticText4"), QStringLiteral("Total Saved"), 281, 74, 84, 21, 14);
    TotalEntries = label(QStringLiteral("TotalEntries"), {}, 366, 72, 60, 27, 14);
    Status = label(QStringLiteral("Status"), {}, 283, 103, 89, 21, 10);
    StaticText6 = label(QStringLiteral("StaticText6"), QStringLiteral("Ala Carte"), 283, 127, 112, 16, 14);
    efBal = label(QStringLiteral("efBal"), {}, 16, 74, 256, 50, 16, true);
    TransactionData = place(new QGroupBox(QStringLiteral("TRANSACTION DATA"), this), QStringLiteral("TransactionData"), 10,
                            135, 262, 248);
    textStyle(TransactionData, 12);
    const QColor blue(24, 34, 205), red(237, 24, 30);
    StaticText2 = label(QStringLiteral("StaticText2"), QStringLiteral("Account #:"), 17, 157, 81, 18, 14);
    ID = label(QStringLiteral("ID"), {}, 101, 155, 158, 20, 18, true);
    setColour(ID, blue);
    StaticText3 = label(QStringLiteral("StaticText3"), QStringLiteral("Name:"), 26, 180, 43, 18, 14);
    name = label(QStringLiteral("name"), {}, 77, 179, 195, 23, 18, true);
    setColour(name, blue);
    StaticText7 = label(QStringLiteral("StaticText7"), QStringLiteral("Meals"), 9, 213, 47, 16, 14);
    Meals = label(QStringLiteral("Meals"), {}, 65, 210, 28, 24, 14);
    setColour(Meals, red);
    StaticText11 = label(QStringLiteral("StaticText11"), QStringLiteral("Milk"), 101, 214, 30, 16, 14);
    Milk = label(QStringLiteral("Milk"), {}, 139, 211, 28, 23, 14);
    setColour(Milk, red);
    LPicture = place(new ElasticCanvas(this), QStringLiteral("LPicture"), 188, 209, 75, 80);
    LPicture->setFocusPolicy(Qt::NoFocus);
    StaticText9 = label(QStringLiteral("StaticText9"), QStringLiteral("Ala Carte:"), 18, 238, 92, 23, 14);
    Ala = label(QStringLiteral("Ala"), {}, 118, 238, 59, 26, 14);
    setColour(Ala, red);
    StaticText13 = label(QStringLiteral("StaticText13"), QStringLiteral("Deposit Amt:"), 9, 265, 101, 24, 14);
    Dep = label(QStringLiteral("Dep"), {}, 118, 265, 57, 24, 14);
    setColour(Dep, red);
    // A long warning (the one for a meal run outside its hours) is shown whole, smaller if need be.
    Warning = place(new FittingLabel(this), QStringLiteral("Warning"), 26, 300, 233, 76);
    textStyle(Warning, 12);
    Warning->setWordWrap(true);
    Warning->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setColour(Warning, QColor(255, 0, 0));
    EFNotes = place(new QTextEdit(this), QStringLiteral("EFNotes"), 15, 386, 408, 68);
    EFNotes->setReadOnly(true);
    EFNotes->setFocusPolicy(Qt::NoFocus);
    textStyle(EFNotes, 12);
    KeepDefault = place(new QCheckBox(QStringLiteral("Keep Default"), this), QStringLiteral("KeepDefault"), 13, 458, 115, 27);
    KeepDefault->setFocusPolicy(Qt::NoFocus);
    textStyle(KeepDefault, 14);
    PictureButton1 = place(new HelpButton(this), QStringLiteral("PictureButton1"), 138, 464, 22, 20);
    PictureButton1->setFocusPolicy(Qt::NoFocus);
    Entry = label(QStringLiteral("Entry"), QStringLiteral("Entry"), 237, 466, 48, 19, 16);
    EnterID = place(new QLineEdit(this), QStringLiteral("EnterID"), 295, 466, 128, 26);
    textStyle(EnterID, 14);
    // At most twelve letters and digits: a scanned ID, a word command or an item letter.
    EnterID->setValidator(
        new QRegularExpressionValidator(
            QRegularExpression(QStringLiteral("[A-Za-z0-9]{0,%1}").arg(TillEngine::EntryRoom)), EnterID));
    EnterID->installEventFilter(this);
    // The mark of a cut entry belongs to exactly one text. Once the field holds anything else, by
    // typing, deleting or a program change, the mark is dropped.
    connect(EnterID, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (text != m_cutEntry)
            m_cutEntry.clear();
    });
    Save = bevel(QStringLiteral("Save"), QStringLiteral("Save"), 294, 497, 131, 49, 16);
    AddMeal = bevel(QStringLiteral("AddMeal"), QStringLiteral("Meal +"), 295, 548, 131, 51, 16);
    AddMilk = bevel(QStringLiteral("AddMilk"), QStringLiteral("Milk +"), 295, 600, 131, 58, 16);
    SegmentedControl1 = place(new QTabBar(this), QStringLiteral("SegmentedControl1"), 295, 663, 127, 24);
    SegmentedControl1->setFocusPolicy(Qt::NoFocus);
    SegmentedControl1->setExpanding(true);
    for (const char* s : {"8", "15", "24"})
        SegmentedControl1->addTab(QString::fromLatin1(s));
    SegmentedControl1->setCurrentIndex(0);
    MakeChange = bevel(QStringLiteral("MakeChange"), QStringLiteral("Make Change"), 164, 592, 124, 44, 16);
    Clear = bevel(QStringLiteral("Clear"), QStringLiteral("Clear"), 13, 640, 79, 47, 16);
    ShowBalance = bevel(QStringLiteral("ShowBalance"), QStringLiteral("Show Balance"), 97, 640, 189, 47, 16);
    BufferList = place(new SortableListbox(this), QStringLiteral("BufferList"), 435, 66, 335, 452);
    // The hidden columns: the kind, the entry number, the items, "", the row id and the identity.
    BufferList->setColumnCount(10);
    BufferList->setHeadings({QStringLiteral("ID"), QStringLiteral("Name"), QStringLiteral("Type"), QStringLiteral("Scan Time"),
                             QString(), QString(), QString(), QString(), QString(), QString()});
    // The four visible columns share 22 + 35 + 20 + 23 = 100 percent; the six zeros hide the rest.
    // Column count, headings and widths must stay in step, since entryItems and the delete
    // question read cells by their column number.
    BufferList->setColumnWidths(QStringLiteral("22%,35%,20%,23%,0,0,0,0,0,0"));
    // Fixed sections keep a drag on the heading from opening the hidden columns.
    BufferList->header()->setSectionResizeMode(QHeaderView::Fixed);
    BufferList->setFocusPolicy(Qt::NoFocus);
    textStyle(BufferList, 10);
    ShowClass = place(new QComboBox(this), QStringLiteral("ShowClass"), 770, 68, 164, 20);
    // Gives the filter a valid text from the start; showClassesAndItems replaces it once the
    // classes are known.
    ShowClass->addItem(QStringLiteral("Show All"));
    ShowClass->setFocusPolicy(Qt::NoFocus);
    textStyle(ShowClass, 11);
    FindName = place(new QLineEdit(this), QStringLiteral("FindName"), 770, 90, 161, 22);
    FindName->installEventFilter(this);
    StudentList = place(new SortableListbox(this), QStringLiteral("StudentList"), 770, 112, 161, 406);
    StudentList->setColumnCount(3);
    StudentList->setHasHeading(false);
    // The two columns of zero width travel unseen with the name, so a row can carry more than it
    // shows. StudentList_DoubleClick takes the account's number and key from the row's cells.
    StudentList->setColumnWidths(QStringLiteral("100%,0,0"));
    StudentList->setFocusPolicy(Qt::NoFocus);
    textStyle(StudentList, 12);
    // The three item panels share one place and just one is seen at a time. The first is visible,
    // matching tab 0 selected above.
    AlaCarte8 = place(new AlaCarte(this), QStringLiteral("AlaCarte8"), 437, 525, 497, 168);
    AlaCarte15 = place(new AlaCarte2(this), QStringLiteral("AlaCarte15"), 435, 525, 497, 168);
    AlaCarte15->hide();
    AlaCarte24 = place(new AlaCarte1(this), QStringLiteral("AlaCarte24"), 435, 525, 493, 168);
    AlaCarte24->hide();
    for (AlaCartePanel* p : {static_cast<AlaCartePanel*>(AlaCarte8), static_cast<AlaCartePanel*>(AlaCarte15),
                             static_cast<AlaCartePanel*>(AlaCarte24)}) {
        // An item button works through the entry field as if its letter had been typed there,
        // replacing what the field held.
        p->enterLetter = [this](const QString& letter) {
            EnterID->setText(letter);
            ProcessIDField();
        };
    }
    Rectangle3 = greenBox(QStringLiteral("Rectangle3"), 13, 709, 274, 43);
    MealBtn2 = toggle(QStringLiteral("MealBtn2"), QStringLiteral("Meal"), 22, 717, 71, 26, 16, true, Rectangle3);
    Milkbtn2 = toggle(QStringLiteral("Milkbtn2"), QStringLiteral("Milk"), 103, 717, 66, 26, 16, true, Rectangle3);
    AlaBtn2 = toggle(QStringLiteral("AlaBtn2"), QStringLiteral("Ala Carte"), 179, 717, 100, 26, 16, true, Rectangle3);
    MealBtn2->setChecked(true);
    Save1 = bevel(QStringLiteral("Save1"), QStringLiteral("Save"), 295, 717, 61, 29, 16);
    AddMeal1 = bevel(QStringLiteral("AddMeal1"), QStringLiteral("Meal +"), 362, 717, 60, 29, 12);
    Clear1 = bevel(QStringLiteral("Clear1"), QStringLiteral("Clear"), 16, 756, 78, 25, 12);
    ShowBalance1 = bevel(QStringLiteral("ShowBalance1"), QStringLiteral("Show Balance"), 98, 756, 131, 25, 12);
    MakeChange1 = bevel(QStringLiteral("MakeChange1"), QStringLiteral("Make Change"), 234, 754, 122, 27, 12);
    AddMilk1 = bevel(QStringLiteral("AddMilk1"), QStringLiteral("Milk +"), 363, 754, 60, 27, 12);
    BtnShowTrackData = bevel(QStringLiteral("BtnShowTrackData"), QStringLiteral("Show Track Data"), 14, 592, 145, 44, 16);
    // The captions of the command buttons fit their buttons whatever the fonts at hand; the mode
    // buttons keep the sizes their row shows the mode with.
    for (QPushButton* b : findChildren<QPushButton*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (!b->isCheckable())
            fitCaption(b);
    }

    // The handlers hang on clicked, which only a user's click sends. The setChecked calls in
    // showState therefore do not start a mode change.
    connect(MealBtn, &QPushButton::clicked, this, &Lunch::MealBtn_Action);
    connect(Milkbtn, &QPushButton::clicked, this, &Lunch::Milkbtn_Action);
    connect(AlaBtn, &QPushButton::clicked, this, &Lunch::AlaBtn_Action);
    connect(MealBtn2, &QPushButton::clicked, this, &Lunch::MealBtn2_Action);
    connect(Milkbtn2, &QPushButton::clicked, this, &Lunch::Milkbtn2_Action);
    connect(AlaBtn2, &QPushButton::clicked, this, &Lunch::AlaBtn2_Action);
    connect(KeepDefault, &QCheckBox::clicked, this, &Lunch::KeepDefault_Action);
    // The full and the compact button of a command share one handler, so the two layouts cannot
    // drift apart.
    for (auto [b, f] : {std::pair{Save, &Lunch::Save_Action}, std::pair{Save1, &Lunch::Save_Action},
                        std::pair{Clear, &Lunch::Clear_Action}, std::pair{Clear1, &Lunch::Clear_Action},
                        std::pair{ShowBalance, &Lunch::ShowBalance_Action}, std::pair{ShowBalance1, &Lunch::ShowBalance_Action},
                        std::pair{MakeChange, &Lunch::MakeChange_Action}, std::pair{MakeChange1, &Lunch::MakeChange_Action},
                        std::pair{AddMeal, &Lunch::AddMeal_Action}, std::pair{AddMeal1, &Lunch::AddMeal_Action},
                        std::pair{AddMilk, &Lunch::AddMilk_Action}, std::pair{AddMilk1, &Lunch::AddMilk_Action},
                        std::pair{BevelButton1, &Lunch::BevelButton1_Action},
                        std::pair{BevelButton2, &Lunch::BevelButton2_Action},
                        std::pair{BtnShowTrackData, &Lunch::BtnShowTrackData_Action}})
        connect(b, &QPushButton::clicked, this, f);
    // A click on the tab that is already current sends no currentChanged, and a change by keyboard
    // or program sends no click, so both signals are connected. When both arrive, the second run
    // sets the same visibility again.
    connect(SegmentedControl1, &QTabBar::tabBarClicked, this, &Lunch::SegmentedControl1_Action);
    connect(SegmentedControl1, &QTabBar::currentChanged, this, &Lunch::SegmentedControl1_Action);
    connect(BufferList, &QTreeWidget::itemDoubleClicked, this, [this] { BufferList_DoubleClick(); });
    connect(AlaList, &QTreeWidget::itemDoubleClicked, this, [this] { AlaList_DoubleClick(); });
    connect(StudentList, &QTreeWidget::itemDoubleClicked, this, [this] { StudentList_DoubleClick(); });
    connect(ShowClass, &QComboBox::currentIndexChanged, this, [this] { ShowClass_Change(); });
}

// The controls' opening handlers of the compact layout, before the scaling records the geometry.
void Lunch::compactArrangement()
{
    if (!app().smallWindow)
        return;
    Rectangle1->hide();
    for (QWidget* w : {static_cast<QWidget*>(Save), static_cast<QWidget*>(AddMeal), static_cast<QWidget*>(AddMilk),
                       static_cast<QWidget*>(MakeChange), static_cast<QWidget*>(Clear), static_cast<QWidget*>(ShowBalance)})
        w->hide();
    // The mode buttons inside the box move with it by 709 - 489 = 220 pixels, so MealBtn2 goes
    // from 717 to 497. Save1 and AddMeal1 are placed at 497 to stand level with it.
    Rectangle3->move(Rectangle3->x(), 489);
    Save1->move(Save1->x(), 497);
    AddMeal1->move(AddMeal1->x(), 497);
    for (QWidget* w : {static_cast<QWidget*>(Clear1), static_cast<QWidget*>(ShowBalance1),
                       static_cast<QWidget*>(MakeChange1), static_cast<QWidget*>(AddMilk1)})
        w->move(w->x(), 534);
    // The track button takes the free place at the end of the lower compact row.
    BtnShowTrackData->setGeometry(295, 571, 127, 44);
    textStyle(BtnShowTrackData, 12, true);
    // The caption was fitted to a width of 145 when the button was made and has to be fitted again
    // to 127.
    fitCaption(BtnShowTrackData);
}

// Settings are read before the engine opens, and the class filter is shown after it, since the
// engine supplies the classes. The state is shown twice: early, so the window has its opening
// modes while the data is read, and again with the loaded figures.
void Lunch::Open()
{
    NoticeScope notices(*this);
    App& a = app();
    // Started before the first read, so that fillOnceConnected can tell a loss during this opening
    // from an older one.
    QElapsedTimer opening;
    opening.start();
    Code::CenterStage(this);
    m_engine.setOpeningModes();
    showState();
    a.menuOff();
    readSettings();
    const QDateTime now = a.clock().now();
    const QString& kind = m_kind.letter;
    // Ten o'clock is the border between the two meals: lunch opened at 9:59 warns and at 10:00
    // does not, while breakfast warns from 10:00 on. The warning does not stop the opening.
    if (kind == QLatin1String("L")) {
        if (now.time().hour() < 10)
            a.ui().message(LunchWarning);
        MealPic->setBackdrop(Pictures::Lunchh());
        // The lunch service opens with one short note.
        a.ui().playNote(60, 0.25);
    } else if (kind == QLatin1String("B")) {
        if (now.time().hour() >= 10)
            a.ui().message(BreakfastWarning);
        MealPic->setBackdrop(Pictures::Breakfast());
    } else if (kind == QLatin1String("S")) {
        MealPic->setBackdrop(Pictures::Snack());
    }
    readNames();
    // The engine's share: kind, counters, modes, the entry list, the class filter and the
    // running backup file.
    m_engine.Open(m_kind);
    showClassesAndItems();
    // The compact layout needs less height: 700 pixels become 560.
    if (a.smallWindow)
        resize(width(), height() - 140);
    MealPic->update();
    // Centred a second time because the compact till has just changed its height.
    Code::CenterStage(this);
    showState();
    focusEntry();
    // Comes last, so that a loss during any of the reads above is noticed.
    fillOnceConnected(opening);
}

// Used for the opening and for filling again after a loss. Without a data object it returns, and
// the settings stay as they were.
void Lunch::readSettings()
{
    App& a = app();
    if (!a.RDB)
        return;
    a.RDB->PerfsMassLoad();
    a.RDB->PrefsRead();
    a.RDB->PrefsReadRates();
    // Another station may have stored figures that fail their check: they are named here.
    a.RDB->ReportUnusableSettings(VRN::SettingsShown::Figures);
    a.RDB->CountMealType();
}

// Lists the accounts without a class filter, so it fits a filter that stands on its first entry,
// as showClassesAndItems leaves it.
void Lunch::readNames()
{
    App& a = app();
    if (!a.RDB)
        return;
    const AccountFinder::Query q = AccountFinder::all();
    a.RDB->DisplayLRM(q.sql, q.params, *m_studentRows);
}

void Lunch::showClassesAndItems()
{
    // Clearing and refilling the box changes its index several times. With signals blocked,
    // ShowClass_Change does not query the accounts for each of these steps.
    ShowClass->blockSignals(true);
    ShowClass->clear();
    // An engine without classes still leaves one entry, so refillByClass has a filter text to work
    // with.
    ShowClass->addItems(m_engine.ShowClass.isEmpty() ? QStringList{QStringLiteral("Show All")} : m_engine.ShowClass);
    ShowClass->setCurrentIndex(0);
    ShowClass->blockSignals(false);
    for (AlaCartePanel* p : {static_cast<AlaCartePanel*>(AlaCarte8), static_cast<AlaCartePanel*>(AlaCarte15),
                             static_cast<AlaCartePanel*>(AlaCarte24)})
        p->setCaptions();
}

// Checks whether the connection failed since the given timer started and, if so, arranges another
// filling. It is called at the end of a filling, with the timer of that filling.
void Lunch::fillOnceConnected(const QElapsedTimer& since)
{
    App& a = app();
    db::Connection* c = a.RDB && a.RDB->RBData ? a.RDB->RBData.get() : nullptr;
    // A negative value means there was no such failure. Otherwise the two ages are compared: with
    // a filling that took 800 ms, a failure 300 ms ago fell into it and calls for another, while
    // one 5000 ms ago is older and is ignored.
    const qint64 sinceLoss = c ? c->sinceLostFailure() : -1;
    if (sinceLoss < 0 || sinceLoss > since.elapsed())
        return;
    // A lost server cut the filling: the till names the loss and stays for the next scan, and
    // fills itself once a step has connected again, after that step.
    QPointer<Lunch> till(this);
    // The zero timer lets the step that reconnected finish before the till uses the connection
    // itself. The window may be closed before the callback or the timer runs, so the pointer is
    // checked both times.
    const auto fill = [till] {
        if (till)
            QTimer::singleShot(0, till.data(), [till] {
                if (till)
                    till->fillAgain();
            });
    };
    // The connection may have come back while the filling was still running. Then there is no
    // reconnect to wait for, and the filling is queued at once.
    if (c->connectionLost())
        c->callOnReconnect(fill);
    else
        fill();
}

// Repeats the reads of the opening without running the engine's Open again: the entry list and the
// classes are loaded by their own calls. The classes are shown only after PopulateTeacher has run.
void Lunch::fillAgain()
{
    // What the step that connected again said stays in the label.
    NoticeScope notices(*this, false);
    QElapsedTimer filling;
    filling.start();
    readSettings();
    readNames();
    m_engine.LoadBufferList();
    m_engine.PopulateTeacher();
    showClassesAndItems();
    showState();
    // The new timer covers just this round, so the loss that caused it does not count again.
    // Another loss during the round queues a further one.
    fillOnceConnected(filling);
}

// Waits for the connection before calling up the kept scans. The flag allows one waiting callback
// at a time, however often this is asked for.
void Lunch::callUpKeptOnceConnected()
{
    App& a = app();
    db::Connection* c = a.RDB && a.RDB->RBData ? a.RDB->RBData.get() : nullptr;
    if (!c || m_keptAsked)
        return;
    m_keptAsked = true;
    QPointer<Lunch> till(this);
    c->callOnReconnect([till] {
        if (!till)
            return;
        // Cleared before the call is queued, so that callUpKept can ask again if the server is
        // lost once more.
        till->m_keptAsked = false;
        QTimer::singleShot(0, till.data(), [till] {
            if (till)
                till->callUpKept();
        });
    });
}

// Runs from a timer and may come at an awkward moment, so it first checks that the till is still
// open, that scans are waiting and that the cashier is not busy elsewhere.
void Lunch::callUpKept()
{
    if (m_closed || m_engine.keptScans().isEmpty())
        return;
    // Change being made for the visit on screen, or a box open: the next Return calls them up.
    if ((WndMakeChange::exists() && WndMakeChange::instance().isVisible()) || QApplication::activeModalWidget())
        return;
    App& a = app();
    db::Connection* c = a.RDB && a.RDB->RBData ? a.RDB->RBData.get() : nullptr;
    // The server may be lost again between the reconnect and this call; the scans then stay kept
    // and wait for the next reconnect.
    if (c && c->connectionLost()) {
        callUpKeptOnceConnected();
        return;
    }
    NoticeScope notices(*this);
    // The call-up was not started by the cashier, so the keyboard goes back to where it was, such
    // as the name search. The guarded pointer covers a widget that is destroyed in between.
    const QPointer<QWidget> focus = QApplication::focusWidget();
    // Hands over what has been typed so far; otherwise showState could put an older text back into
    // the field.
    pullModes();
    m_engine.CallUpKept();
    showState();
    if (focus && focus != EnterID)
        focus->setFocus(Qt::OtherFocusReason);
}

// The closing work is done once, guarded by m_closed. The window's place is saved first, even when
// the close is then refused.
void Lunch::closeEvent(QCloseEvent* event)
{
    App& a = app();
    if (!m_closed) {
        WindowPlaces::save(this, a.WndLunchL, a.WndLunchT);
        pullModes();
        const bool written = m_engine.Close();
        // A failed store keeps the till open only while the program goes on; when the application
        // is ending, the window closes all the same.
        if (!written && !a.ending()) {
            // The open account's entries could not be stored: the till stays open with them.
            showState();
            event->ignore();
            return;
        }
        m_closed = true;
        // The change window holds a pointer to this engine and a callback into this window, so it
        // is told before both are destroyed.
        WndMakeChange::tillClosed(&m_engine);
        a.WhichWindow = 0;
        if (a.RDB)
            a.RDB->CountMealType();
        a.ShowSchool();
        a.trans.clear();
        // Undoes the menuOff() of the opening. A refused close returns earlier and leaves the menu
        // off.
        a.MenuOn();
    }
    ElasticWindow::closeEvent(event);
}

// ---------------------------------------------------------------------------------------------
// Showing the engine
// ---------------------------------------------------------------------------------------------

void Lunch::showState()
{
    TillEngine& e = m_engine;
    // Setting a text again would move the cursor and lose the selection, so the field is touched
    // only when the texts differ.
    if (EnterID->text() != e.EnterID)
        EnterID->setText(e.EnterID);
    ID->setText(e.ID);
    name->setText(e.name);
    Meals->setText(e.Meals);
    Milk->setText(e.Milk);
    Ala->setText(e.Ala);
    AlaTotal->setText(e.AlaTotal);
    Dep->setText(e.Dep);
    Status->setText(e.Status);
    showWarning();
    efBal->setText(e.efBal);
    setColour(efBal, e.efBalRed ? QColor(255, 0, 0) : QColor(0, 0, 0));
    // The editor holds line feeds, so the comparison uses the converted text. An unchanged note
    // keeps its scroll position.
    if (EFNotes->toPlainText() != display(e.EFNotes))
        EFNotes->setPlainText(display(e.EFNotes));
    LPicture->setBackdrop(e.LPicture);
    TotalEntries->setText(e.TotalEntries);
    Entry->setText(e.Entry);
    KeepDefault->setChecked(e.KeepDefault);
    // The list is built anew on each call, so item pointers and the current row do not outlast it.
    AlaList->clear();
    for (const QStringList& row : e.AlaList)
        AlaList->addTopLevelItem(new QTreeWidgetItem(row));
    // The full set takes text size and weight from the engine, which makes the active mode stand
    // out. The compact set changes only its checked state and keeps the style it was created with.
    auto mode = [](QPushButton* b, const TillEngine::ModeButton& m, bool styled) {
        b->setChecked(m.value);
        if (styled)
            textStyle(b, m.textSize, m.bold);
    };
    mode(MealBtn, e.MealBtn, true);
    mode(Milkbtn, e.Milkbtn, true);
    mode(AlaBtn, e.AlaBtn, true);
    mode(MealBtn2, e.MealBtn2, false);
    mode(Milkbtn2, e.Milkbtn2, false);
    mode(AlaBtn2, e.AlaBtn2, false);
}

// While the scope lives, messages go to the warning label instead of a box that would wait for an
// answer. A fresh scope first forgets the notices of the previous action; passing false keeps
// them, as fillAgain does.
Lunch::NoticeScope::NoticeScope(Lunch& till, bool fresh)
{
    if (fresh)
        till.m_notices.clear();
    QPointer<Lunch> window(&till);
    // The previous catcher is kept, so scopes can be nested. Should the till be gone while its
    // catcher is still set, the message is shown in a box rather than lost.
    m_before = app().setMessageCatcher([window](const QString& text) {
        if (window)
            window->notice(text);
        else
            app().modalUi().message(text);
    });
}

// Scopes end in reverse order, so each puts back the catcher it found, and the outermost restores
// the state from before the action.
Lunch::NoticeScope::~NoticeScope()
{
    app().setMessageCatcher(std::move(m_before));
}

void Lunch::notice(const QString& text)
{
    // Said once in the label, however many steps of the action report it.
    if (m_notices.contains(text))
        return;
    m_notices << text;
    // Sounds once for each different text, since repeats have already returned above.
    app().ui().beep();
    showWarning();
}

// Joins the caught notices and the engine's own warning, notices first, one below the other. Both
// notice() and showState() come through here, so a change of one does not wipe out the other.
void Lunch::showWarning()
{
    QStringList lines = m_notices;
    if (!m_engine.Warning.isEmpty())
        lines << m_engine.Warning;
    const QString text = display(lines.join(QLatin1Char('\r')));
    Warning->setText(text);
    // A long message may not fit the label; the whole of it stays at hand.
    Warning->setToolTip(text);
}

// The opposite direction of showState: takes the typed text and the checked buttons into the
// engine. It must run before the engine call, because the showState that follows writes the
// engine's values back.
void Lunch::pullModes()
{
    TillEngine& e = m_engine;
    e.EnterID = EnterID->text();
    e.KeepDefault = KeepDefault->isChecked();
    e.MealBtn.value = MealBtn->isChecked();
    e.Milkbtn.value = Milkbtn->isChecked();
    e.AlaBtn.value = AlaBtn->isChecked();
    e.MealBtn2.value = MealBtn2->isChecked();
    e.Milkbtn2.value = Milkbtn2->isChecked();
    e.AlaBtn2.value = AlaBtn2->isChecked();
}

// Processes what the field holds without the Return key. The item panels and the meal and milk
// buttons use it after putting their text into the field.
void Lunch::ProcessIDField()
{
    NoticeScope notices(*this);
    pullModes();
    m_engine.ProcessIDField();
    showState();
    focusEntry();
}

// With this focus reason a line edit does not select its text, so an entry in progress is not
// overwritten by the next key. Where overwriting is wanted, the caller selects the text itself.
void Lunch::focusEntry()
{
    EnterID->setFocus(Qt::OtherFocusReason);
}

// The selected text is replaced by the next key or scan, so the entry can be read but need not be
// deleted first.
void Lunch::selectEntryText()
{
    EnterID->setText(m_engine.EnterID);
    EnterID->selectAll();
}

QDate Lunch::calendarDate()
{
    return CalendarDate1->NewDate->date();
}

// Passes the change window a pointer to the engine and a callback that redraws the till. Both are
// valid only as long as this window lives, which is why closeEvent calls tillClosed.
void Lunch::showMakeChange(const QString& accountName, const QString& charges)
{
    WndMakeChange& w = WndMakeChange::instance();
    w.fill(&m_engine, accountName, charges, [this] { showState(); });
    w.show();
    w.raise();
}

// Asks exists() first, because instance() is meant for a window that is wanted; moving the focus
// should not bring one up.
void Lunch::focusTendered()
{
    if (WndMakeChange::exists()) {
        WndMakeChange::instance().activateWindow();
        WndMakeChange::instance().Tendered->setFocus();
    }
}

// ---------------------------------------------------------------------------------------------
// The entry field and the mode buttons
// ---------------------------------------------------------------------------------------------

bool Lunch::eventFilter(QObject* watched, QEvent* event)
{
    // The filter sees the key before the field does, which is the only chance to treat Tab as the
    // end of an entry.
    if (watched == EnterID && event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter || k->key() == Qt::Key_Tab) {
            EnterID_KeyDown(k->key());
            // The entry has been ended; Tab must not move the focus out of the field.
            return true;
        }
        // A letter or digit that the full field will refuse: the entry does not fit, and what the
        // field keeps of it is another entry (a 13-digit scan would call up its first 12 digits).
        const QString typed = k->text();
        // Selected characters make room, since a typed one replaces them: 12 held and none
        // selected gives 12 - 0, which reaches the limit and marks the entry, while 12 held and
        // all selected gives 0. The mark is the text itself, so it can be compared when the entry
        // ends.
        if (typed.size() == 1 && typed.at(0).unicode() < 128 && typed.at(0).isLetterOrNumber() &&
            EnterID->text().size() - EnterID->selectedText().size() >= TillEngine::EntryRoom)
            m_cutEntry = EnterID->text();
    }
    if (watched == FindName && event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        QString text = k->text();
        // Tab, Backspace and Return are given fixed characters, so FindName_KeyDown need not
        // depend on what text the key event carries for them.
        if (k->key() == Qt::Key_Tab)
            text = QStringLiteral("\t");
        else if (k->key() == Qt::Key_Backspace)
            text = QStringLiteral("\b");
        else if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter)
            text = QStringLiteral("\r");
        // Keys without text, such as the arrows or Shift, are left to the field. The others are
        // consumed, and FindName_KeyDown sets the field's text itself.
        if (text.isEmpty())
            return false;
        return FindName_KeyDown(text);
    }
    // When the pointer leaves a mode button, the keyboard goes back to the entry field. The event
    // is not consumed.
    if (event->type() == QEvent::Leave) {
        for (QPushButton* b : {MealBtn, Milkbtn, AlaBtn, MealBtn2, Milkbtn2, AlaBtn2}) {
            if (watched == b)
                focusEntry();
        }
    }
    return ElasticWindow::eventFilter(watched, event);
}

// Ends an entry as a scanner or the cashier does. The result is false on each path and the event
// filter does not use it; the filter consumes the key itself.
bool Lunch::EnterID_KeyDown(int key)
{
    NoticeScope notices(*this);
    if (key != Qt::Key_Return && key != Qt::Key_Enter && key != Qt::Key_Tab)
        return false;
    pullModes();
    // Set before EnterKey, so the engine knows that characters are missing. After a 13-digit scan
    // the field and the mark hold the same 12 digits, which gives true; an entry corrected since
    // then has lost its mark.
    m_engine.EntryCut = !m_cutEntry.isEmpty() && EnterID->text() == m_cutEntry;
    // The next entry starts without a mark, even if it happens to be the same text.
    m_cutEntry.clear();
    m_engine.EnterKey();
    showState();
    // An entry that the engine left in the field is selected, so the next scan replaces it instead
    // of being added to it.
    if (!m_engine.EnterID.isEmpty())
        EnterID->selectAll();
    focusEntry();
    return false;
}

// Makes one button of the chosen set active: 1 is meal, 2 milk and 3 ala carte. The compact flag
// picks the set, and the other set keeps its values.
void Lunch::modeAction(int mode, bool compact)
{
    pullModes();
    TillEngine& e = m_engine;
    TillEngine::ModeButton* set[3] = {compact ? &e.MealBtn2 : &e.MealBtn, compact ? &e.Milkbtn2 : &e.Milkbtn,
                                      compact ? &e.AlaBtn2 : &e.AlaBtn};
    // Overwrites what pullModes has just read, because a click toggles a button: clicking the
    // active mode would otherwise switch it off. Mode 2 gives false, true, false.
    for (int i = 0; i < 3; ++i)
        set[i]->value = i + 1 == mode;
    e.transaction = mode;
    focusEntry();
    if (!compact)
        e.UpdateState();
    showState();
}

// Takes over just this one value, so the rest of the engine's state and the display stay
// untouched.
void Lunch::KeepDefault_Action()
{
    m_engine.KeepDefault = KeepDefault->isChecked();
    focusEntry();
}

// ---------------------------------------------------------------------------------------------
// Command buttons
// ---------------------------------------------------------------------------------------------

void Lunch::Save_Action()
{
    NoticeScope notices(*this);
    pullModes();
    m_engine.Flush();
    showState();
    focusEntry();
}

void Lunch::Clear_Action()
{
    NoticeScope notices(*this);
    pullModes();
    // The kept scans go as well; otherwise a later call-up could bring back entries after the
    // cashier has cleared the till.
    m_engine.DropKept();
    m_engine.ClearLunch();
    showState();
    focusEntry();
}

void Lunch::ShowBalance_Action()
{
    NoticeScope notices(*this);
    pullModes();
    // The balance check runs first, and its result decides what ShowBal displays.
    m_engine.ShowBal(m_engine.CheckBalance());
    showState();
    focusEntry();
}

void Lunch::MakeChange_Action()
{
    NoticeScope notices(*this);
    // Done before the engine call and not after it, unlike in the other commands: opening the
    // change window may move the keyboard to the tendered amount, and it must stay there.
    focusEntry();
    pullModes();
    // An amount from an earlier visit is removed only when ShowChange reports success and the
    // window exists.
    if (m_engine.ShowChange() && WndMakeChange::exists())
        WndMakeChange::instance().Tendered->clear();
    showState();
}

// Enters the word command as if typed. Anything half typed in the field is replaced.
void Lunch::AddMeal_Action()
{
    EnterID->setText(QStringLiteral("AML"));
    ProcessIDField();
}

void Lunch::AddMilk_Action()
{
    EnterID->setText(QStringLiteral("AMK"));
    ProcessIDField();
}

void Lunch::BevelButton1_Action()
{
    NoticeScope notices(*this);
    pullModes();
    // Remembered before the flush, which may leave the engine's count empty. With 37 shown and an
    // empty count afterwards, the label still reads 37.
    const QString count = m_engine.TotalEntries;
    // The open visit is flushed before the reload, so that its entries can appear in the list.
    m_engine.Flush();
    if (app().RDB)
        app().RDB->GetLunchData(m_engine.Trans, *m_bufferRows);
    showState();
    // The count label keeps the value it had; the list is reloaded as stored.
    TotalEntries->setText(m_engine.TotalEntries.isEmpty() ? count : m_engine.TotalEntries);
}

void Lunch::BevelButton2_Action()
{
    NoticeScope notices(*this);
    pullModes();
    // Flushed before the counts are shown, so they can include the visit on screen.
    // BtnShowTrackData_Action shows them without this step.
    m_engine.Flush();
    showState();
    showTrackData();
}

void Lunch::BtnShowTrackData_Action()
{
    showTrackData();
}

namespace {

// Where the track counts open: beside the till (right of it, else left of it) on the till's
// screen, else against the screen's right edge; level with the till's top.
QPoint besideTill(const QRect& till, const QSize& size, const QRect& screen)
{
    // A rectangle's right() is its last pixel, hence the + 1. A till at 100 with a width of 934
    // gives x = 1034. A window 300 wide fits a screen of 1920, but on one of 1280 it would end at
    // 1334; the left side gives -200, so it goes to 1280 - 300 = 980.
    int x = till.right() + 1;
    if (x + size.width() > screen.right() + 1) {
        x = till.left() - size.width();
        if (x < screen.left())
            x = screen.right() + 1 - size.width();
    }
    // Raised above the till's top when the window would pass the lower edge of the screen. One
    // taller than the screen starts at the screen's top, so its title stays within reach.
    const int y = std::max(screen.top(), std::min(till.top(), screen.bottom() + 1 - size.height()));
    return {std::max(x, screen.left()), y};
}

}  // namespace

void Lunch::showTrackData()
{
    // Asked before instance(), which creates the window. Only a new one is placed, so a window
    // that the user has moved stays where it is.
    const bool opening = !TrackData::exists();
    TrackData& t = TrackData::instance();
    if (opening && screen())
        t.move(besideTill(frameGeometry(), t.frameGeometry().size(), screen()->availableGeometry()));
    t.show();
    t.raise();
    // The counts are only read: the keyboard stays in the entry field for the next scan.
    activateWindow();
    EnterID->setFocus(Qt::OtherFocusReason);
}

void Lunch::SegmentedControl1_Action(int index)
{
    // A click beside the tabs reports -1; without this check it would hide all three panels.
    if (index < 0 || index > 2)
        return;
    AlaCarte8->setVisible(index == 0);
    AlaCarte15->setVisible(index == 1);
    AlaCarte24->setVisible(index == 2);
}

// ---------------------------------------------------------------------------------------------
// Entry list and item list
// ---------------------------------------------------------------------------------------------

bool Lunch::BufferList_SortColumn(int column)
{
    // The result tells the caller whether the sort was done here; columns other than the first are
    // left to it.
    if (column != 0)
        return false;
    // Sorted as numbers, so that 9 comes before 10; as text, 10 would come first.
    BufferList->Sort(0, SortableListbox::Number, false);
    return true;
}

// Builds the item lines from the hidden column 6: a count, then the items, divided by ":::", with
// the name as the second part of each item. "2:::A:*:Milk:::B:*:Juice" gives one line for Milk and
// one for Juice. A count higher than the items present gives blank lines, since value() returns an
// empty text past the end.
QString Lunch::entryItems(int row) const
{
    const QStringList fields = BufferList->Cell(row, 6).split(QStringLiteral(":::"));
    const int count = static_cast<int>(std::trunc(NumericValue(fields.value(0))));
    QString out;
    for (int i = 1; i <= count; ++i)
        out += QStringLiteral("     ") + fields.value(i).split(QStringLiteral(":*:")).value(1) + QLatin1Char('\r');
    return out;
}

// A plain double-click shows the items of the entry; with Shift held it asks whether to delete the
// entry.
void Lunch::BufferList_DoubleClick()
{
    NoticeScope notices(*this);
    App& a = app();
    const int row = BufferList->ListIndex();
    if (row < 0) {
        a.ui().beep();
        focusEntry();
        return;
    }
    if (!a.ui().shiftDown()) {
        if (std::trunc(NumericValue(BufferList->Cell(row, 6).section(QStringLiteral(":::"), 0, 0))) > 0)
            a.ui().message(QStringLiteral("Ala Carte Items:\r") + entryItems(row));
    } else {
        platform::Question q;
        q.icon = platform::Icon::Note;
        q.message = QStringLiteral("You are about to delete an entry");
        q.explanation = QStringLiteral("Student ID = ") + BufferList->Cell(row, 0) + QLatin1Char('\r') +
                        QStringLiteral("Student Name = ") + BufferList->Cell(row, 1) + QLatin1Char('\r') +
                        QStringLiteral("Transaction = ") + BufferList->Cell(row, 2) + QLatin1Char('\r');
        if (NumericValue(BufferList->Cell(row, 2)) > 0)
            q.explanation += QStringLiteral("Ala Carte Items:\r") + entryItems(row);
        q.buttons = {QStringLiteral("Delete Entry"), QStringLiteral("Cancel")};
        // A scan's Return landing in this box must not delete the entry.
        q.defaultButton = 1;
        // The answer comes back as the button's caption, so this text and the one in the button
        // list must stay the same.
        if (a.ui().ask(q) == QLatin1String("Delete Entry")) {
            // The entry is deleted by the row id kept with it; the list row goes only when
            // exactly that entry left the data file.
            if (!m_engine.DeleteEntry(row))
                a.ui().beep();
        }
    }
    // Counted from the list itself, so the figure is right whether or not an entry was deleted. It
    // goes into the engine because showState takes it from there.
    m_engine.TotalEntries = QString::number(BufferList->ListCount());
    showState();
    focusEntry();
}

void Lunch::AlaList_DoubleClick()
{
    NoticeScope notices(*this);
    QTreeWidgetItem* item = AlaList->currentItem();
    // showState adds the items in the engine's order, so the row's index also names the item to
    // remove. Without a current row the index is -1 and the till beeps.
    const int row = item ? AlaList->indexOfTopLevelItem(item) : -1;
    if (row < 0 || !m_engine.RemoveAlaItem(row))
        app().ui().beep();
    showState();
    focusEntry();
}

// ---------------------------------------------------------------------------------------------
// Account finder
// ---------------------------------------------------------------------------------------------

void Lunch::refillByClass()
{
    if (!app().RDB)
        return;
    const AccountFinder::Query q = AccountFinder::forFilter(ShowClass->currentText());
    app().RDB->DisplayLRM(q.sql, q.params, *m_studentRows);
}

// The search text is collected in m_search and the field only displays it: typing s and then m
// searches for "s" and then "sm". A name search uses this text alone, without the class filter.
bool Lunch::FindName_KeyDown(const QString& key)
{
    NoticeScope notices(*this);
    if (key == QLatin1String("\t")) {
        m_search.clear();
        FindName->clear();
        focusEntry();
        return true;
    }
    // Backspace drops the whole search, not just its last character, and shows the class again.
    // Tab also clears the search but leaves the found names in the list.
    if (key == QLatin1String("\b")) {
        m_search.clear();
        FindName->clear();
        refillByClass();
        return true;
    }
    m_search += key;
    FindName->setText(m_search);
    FindName->selectAll();
    if (app().RDB) {
        const AccountFinder::Query q = AccountFinder::byName(m_search);
        app().RDB->DisplayLRM(q.sql, q.params, *m_studentRows);
    }
    return true;
}

void Lunch::ShowClass_Change()
{
    NoticeScope notices(*this);
    refillByClass();
}

void Lunch::StudentList_DoubleClick()
{
    NoticeScope notices(*this);
    const int row = StudentList->ListIndex();
    if (row < 0) {
        app().ui().beep();
        return;
    }
    // The row's account is known by the key the row carries: its listed number may be another
    // child's since the list was filled.
    const QString listed = StudentList->Cell(row, VRN::PickListIdColumn);
    // A cell that holds no number gives 0, which the test for the same account below does not
    // accept as a key.
    const qint64 key = StudentList->Cell(row, VRN::PickListKeyColumn).toLongLong();
    EnterID->setText(listed);
    pullModes();
    const auto pick = [&] {
        m_engine.ProcessPicked(key, listed);
        showState();
        focusEntry();
    };
    // Guards against counting a child twice: if the picked account is already on screen with a
    // meal, the double-click needs Control to go through. With key 42 on screen, picking 42 again
    // does nothing, while picking 43 is processed at once.
    if (NumericValue(m_engine.Meals) > 0 && key > 0 && key == m_engine.rowKey()) {
        if (app().ui().controlDown())
            pick();
    } else {
        pick();
    }
    // The search ends with the pick, processed or not, and the list shows the chosen class again
    // for the next child.
    m_search.clear();
    FindName->clear();
    refillByClass();
}
