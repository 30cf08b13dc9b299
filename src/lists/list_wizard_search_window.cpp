#include "lists/list_wizard_search_window.h"

#include "app/app.h"
#include "lists/lists_window.h"
#include "ui/code_gui.h"

#include <QCloseEvent>
#include <QPointer>

namespace {
QPointer<ListWizardSearch> g_search;
}  // namespace

ListWizardSearch& ListWizardSearch::instance()
{
    if (!g_search) {
        g_search = new ListWizardSearch;
        g_search->show();
    }
    return *g_search;
}

bool ListWizardSearch::exists()
{
    return !g_search.isNull();
}

ListWizardSearch::ListWizardSearch() : QWidget(nullptr)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("ListWizardSearch"));
    setWindowTitle(QStringLiteral("List Wizard Search"));
    setFixedSize(374, 640);
    Event_Open();
}

ListWizardSearch::~ListWizardSearch() = default;

void ListWizardSearch::Event_Open()
{
    // The list wizard opens behind it: found accounts are moved there.
    Lists::instance();
    app().menuOff();
    Code::CenterStage(this);
}

void ListWizardSearch::closeEvent(QCloseEvent* event)
{
    Event_Close();
    QWidget::closeEvent(event);
}

void ListWizardSearch::Event_Close()
{
    App& a = app();
    a.WhichWindow = 0;
    a.ShowSchool();
    a.MenuOn();
}
