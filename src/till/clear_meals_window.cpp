/*
 * Runs a single window that passes the picked choice text to ClearMealsLogic::clear and shows the
 * message it returns. The first call of instance() creates and shows the window; while it lives,
 * later calls return the same one. Closing it calls the application's MenuOn and deletes the
 * object, whose destructor resets the shared pointer so that the next call builds a new window.
 */
#include "till/clear_meals_window.h"

#include "app/app.h"
#include "till/clear_meals.h"
#include "ui/help_button_widget.h"

#include <QCloseEvent>

namespace {
ClearMeals* g_window = nullptr;
}

ClearMeals& ClearMeals::instance()
{
    if (!g_window) {
        g_window = new ClearMeals();
        g_window->show();
    }
    return *g_window;
}

bool ClearMeals::exists()
{
    return g_window != nullptr;
}

ClearMeals::ClearMeals() : QWidget(nullptr, Qt::Window)
{
    // Closing destroys the object, so a reference kept from instance() is invalid afterwards;
    // exists() tells whether there is still a window.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Clear Meals/Deposit"));
    resize(300, 300);
    setMinimumSize(64, 64);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(230, 230, 230));
    setPalette(p);
    setAutoFillBackground(true);
    StaticText1 = new QLabel(this);
    StaticText1->setObjectName(QStringLiteral("StaticText1"));
    StaticText1->setGeometry(20, 14, 265, 202);
    StaticText1->setWordWrap(true);
    StaticText1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    StaticText1->setText(QStringLiteral(
        "In this section you may clear a meal file or a deposit file that has not yet been posted. This process will give "
        "you a clean slate to begin re-entering new information for meals or deposit. The use of this feature is intended "
        "for when you feel you have made a major mess of things and wish to start a particular process from scratch. It "
        "is advised that you make a backup before continuing with this process.\n\nChoose an option and press \"CLEAR\" "
        "to continue."));
    PopupMenu1 = new QComboBox(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    PopupMenu1->setGeometry(35, 164, 217, 20);
    PopupMenu1->addItems(ClearMealsLogic::choices());
    PopupMenu1->setCurrentIndex(0);
    // The filter lets eventFilter see the pointer leave the choice list.
    PopupMenu1->installEventFilter(this);
    StaticText2 = new QLabel(this);
    StaticText2->setObjectName(QStringLiteral("StaticText2"));
    StaticText2->setGeometry(35, 196, 245, 51);
    PushButton1 = new QPushButton(QStringLiteral("Clear Selection"), this);
    PushButton1->setObjectName(QStringLiteral("PushButton1"));
    PushButton1->setGeometry(35, 253, 146, 20);
    Cancel = new QPushButton(QStringLiteral("Cancel"), this);
    Cancel->setObjectName(QStringLiteral("Cancel"));
    Cancel->setGeometry(211, 253, 69, 20);
    // Return presses Cancel by default, so a stray Return does not start a delete.
    Cancel->setDefault(true);
    Cancel->setAutoDefault(true);
    PictureButton1 = new HelpButton(this);
    PictureButton1->setObjectName(QStringLiteral("PictureButton1"));
    PictureButton1->setGeometry(8, 273, 19, 19);
    setTabOrder(PopupMenu1, Cancel);
    setTabOrder(Cancel, PushButton1);
    setTabOrder(PushButton1, PictureButton1);
    connect(PushButton1, &QPushButton::clicked, this, &ClearMeals::PushButton1_Action);
    connect(Cancel, &QPushButton::clicked, this, &QWidget::close);
}

ClearMeals::~ClearMeals()
{
    // Without this reset, instance() would hand out a destroyed window.
    if (g_window == this)
        g_window = nullptr;
}

void ClearMeals::PushButton1_Action()
{
    // The choice goes over as its text, not its index, so the list must hold exactly the texts
    // from choices().
    const ClearMealsLogic::Outcome out = ClearMealsLogic::clear(PopupMenu1->currentText());
    if (!out.message.isEmpty())
        StaticText2->setText(out.message);
}

bool ClearMeals::eventFilter(QObject* watched, QEvent* event)
{
    // The last outcome disappears once the pointer leaves the choice list, so it is not taken for
    // the result of the next choice. The event itself still goes on to the base class.
    if (watched == PopupMenu1 && event->type() == QEvent::Leave)
        StaticText2->clear();
    return QWidget::eventFilter(watched, event);
}

void ClearMeals::closeEvent(QCloseEvent* event)
{
    app().MenuOn();
    QWidget::closeEvent(event);
}
