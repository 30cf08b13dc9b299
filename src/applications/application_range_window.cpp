/*
 * Offers a menu of months and uses the chosen one to rebuild the list wizard's list. The wizard is
 * first filled with the students of three statuses, then the same table goes to the store together
 * with the method and the period. The method is read from the read-only ApplicationType field, so
 * whoever opens the window must fill that field before a range is chosen.
 */
#include "applications/application_range_window.h"

#include "app/app.h"
#include "applications/application_lists_gui.h"
#include "lists/lists_window.h"
#include "store/vrn.h"
#include "ui/code_gui.h"
#include "ui/listbox_rows_gui.h"
#include "ui/sortable_listbox_widget.h"

#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QToolButton>

namespace {

// Turns null by itself when the window is deleted on closing, so the next instance() builds a new
// one instead of returning a dead pointer.
QPointer<ApplicationRange> g_applicationRangeWindow;

}  // namespace

ApplicationRange& ApplicationRange::instance()
{
    if (!g_applicationRangeWindow) {
        g_applicationRangeWindow = new ApplicationRange;
        Code::CenterStage(g_applicationRangeWindow);
    }
    return *g_applicationRangeWindow;
}

bool ApplicationRange::exists()
{
    return !g_applicationRangeWindow.isNull();
}

QStringList ApplicationRange::rangeEntries()
{
    // The text before the hyphen is the period given to the store and the text after it is the
    // month name for the title; BTNApplicationSearch_Action relies on this form.
    return {QStringLiteral("08-August"),  QStringLiteral("09-September"), QStringLiteral("10-October"),
            QStringLiteral("11-November"), QStringLiteral("12-December"), QStringLiteral("01-January"),
            QStringLiteral("02-February"), QStringLiteral("03-March"),    QStringLiteral("04-April"),
            QStringLiteral("05-May"),      QStringLiteral("06-June"),     QStringLiteral("07-July"),
            QString(),                     QStringLiteral("Entire Database"), QString()};
}

ApplicationRange::ApplicationRange() : QWidget(nullptr)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Application Range"));
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowMaximizeButtonHint);
    resize(162, 64);
    setMinimumSize(64, 64);

    BTNApplicationSearch = new QToolButton(this);
    BTNApplicationSearch->setObjectName(QStringLiteral("BTNApplicationSearch"));
    BTNApplicationSearch->setGeometry(9, 27, 144, 30);
    BTNApplicationSearch->setText(QStringLiteral("Choose Search Range"));
    QFont f(QStringLiteral("Helvetica"));
    f.setPointSize(12);
    BTNApplicationSearch->setFont(f);
    BTNApplicationSearch->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(BTNApplicationSearch);
    for (const QString& entry : rangeEntries()) {
        if (entry.isEmpty()) {
            menu->addSeparator();
            continue;
        }
        // The entry is captured by value because the list it comes from is gone by the time the
        // user picks an action.
        connect(menu->addAction(entry), &QAction::triggered, this, [this, entry] { BTNApplicationSearch_Action(entry); });
    }
    BTNApplicationSearch->setMenu(menu);

    ApplicationType = new QLineEdit(this);
    ApplicationType->setObjectName(QStringLiteral("ApplicationType"));
    ApplicationType->setGeometry(9, 3, 144, 22);
    ApplicationType->setReadOnly(true);
    setTabOrder(BTNApplicationSearch, ApplicationType);
}

ApplicationRange::~ApplicationRange() = default;

void ApplicationRange::BTNApplicationSearch_Action(const QString& entry)
{
    App& a = app();
    // Without an open data file nothing is changed and the window stays open.
    if (!a.RDB || entry.isEmpty())
        return;
    // "08-August" gives the period "08" and the month name "August". "Entire Database" has no
    // hyphen, so the whole text becomes the period and the month name stays empty.
    const QString period = entry.section(QLatin1Char('-'), 0, 0);
    const QString monthName = entry.section(QLatin1Char('-'), 1);
    Lists* lists = Lists::instance();
    lists->STable->DeleteAllRows();
    a.RDB->DisplayList(QStringLiteral("Students"), *lists->listedRowSink(),
                       ListCondition::fixed("Status = 'F' or Status = 'R' or Status = 'R2' order by Last, First"));
    lists->SearchType->setText(QStringLiteral("Students"));
    // The result is an ordinary student list: the report menus follow it.
    lists->ReportsStudent();
    lists->Display->setText(entry == QLatin1String("Entire Database")
                                ? QStringLiteral("All Application by ") + ApplicationType->text()
                                : QStringLiteral("Application by ") + ApplicationType->text() + QStringLiteral(" for ") +
                                      monthName);
    // This wraps the wizard's own list rather than a copy, so what the store changes through it
    // shows there at once. The count has to follow it.
    ApplicationLists::ListGrid table(lists->STable);
    a.RDB->DisplayApplicationCategory(ApplicationType->text(), period, table);
    lists->CountStable();
    close();
}
