/*
 * Connects the window names used by the launcher to the real window classes, through a table of
 * functions that make or find each window and tell whether it exists. It also watches over
 * openings: beforeMaking() notes the time and the count of loss notices before a window is made,
 * and show() passes that record to whole() once the window is visible. If the server was lost in
 * between, the window is thrown away and its title may be kept for openAgain(), which tells the
 * launcher to run its steps once more.
 */
#include "main_window/launcher_windows_gui.h"

#include "app/app.h"
#include "store/vrn.h"

#include "account_fix/change_account_window.h"
#include "account_fix/change_id_window.h"
#include "account_fix/year_end_clear_window.h"
#include "accounts/data_window.h"
#include "applications/application_analyze_window.h"
#include "applications/reset_application_status_window.h"
#include "families/edit_family_bal_window.h"
#include "list_tools/ala_carte_analyzer_window.h"
#include "list_tools/pin_generator_window.h"
#include "families/families_window.h"
#include "history/history_window.h"
#include "list_reports/class_lists_window.h"
#include "import/import_wizard_window.h"
#include "lists/list_wizard_search_window.h"
#include "lists/lists_window.h"
#include "main_window/about_window.h"
#include "photos/size_and_send_window.h"
#include "backups/backup_restore_window.h"
#include "backups/backup_window.h"
#include "reports/deposit_report_window.h"
#include "reports/deposit_window.h"
#include "reports/last_report_window.h"
#include "reports/meal_report_window.h"
#include "reports/report_backup_manager_window.h"
#include "settings/prefs_window.h"
#include "snacs/snacs_window.h"
#include "summaries/summaries_window.h"
#include "till/clear_meals_window.h"
#include "till/lunch_window.h"

#include <QPointer>

// The names here must match those in the launcher's button and code tables; a line added here is
// what makes available() true for a window. The till has a third function, since it has to be
// created for a given meal kind.
WindowDirectory::WindowDirectory()
    : m_table{
          // One line per working window, as the windows are added to the program:
          {QStringLiteral("Deposit"), entry<Deposit>()},
          {QStringLiteral("DepositReport"), entry<DepositReport>()},
          {QStringLiteral("MealReport"), entry<MealReport>()},
          {QStringLiteral("LastReport"), entry<LastReport>()},
          {QStringLiteral("Lunch"), {[]() -> QWidget* { return Lunch::current(); }, [] { return Lunch::exists(); },
                                     [](const TillKind& kind) -> QWidget* { return &Lunch::open(kind); }}},
          {QStringLiteral("SummariesWnd"), entry<SummariesWnd>()},
          {QStringLiteral("ClearMeals"), entry<ClearMeals>()},
          {QStringLiteral("ReportBackupManager"), entry<ReportBackupManager>()},
          {QStringLiteral("PrefsWnd"), entry<PrefsWnd>()},
          {QStringLiteral("Data"), entry<Data>()},
          {QStringLiteral("Families"), entry<Families>()},
          {QStringLiteral("EditFamilyBal"), entry<EditFamilyBal>()},
          {QStringLiteral("History"), entry<History>()},
          {QStringLiteral("Backup"), entry<Backup>()},
          {QStringLiteral("BackupRestore"), entry<BackupRestore>()},
          {QStringLiteral("SizeAndSend"), entry<SizeAndSend>()},
          {QStringLiteral("SNACS"), entry<SNACS>()},
          {QStringLiteral("AlaCarteAnalyzer"), entry<AlaCarteAnalyzer>()},
          {QStringLiteral("PINGenerator"), entry<PINGenerator>()},
          {QStringLiteral("ImportWizardWnd"), entry<ImportWizardWnd>()},
          {QStringLiteral("Lists"), {[]() -> QWidget* { return Lists::instance(); }, [] { return Lists::exists(); }}},
          {QStringLiteral("ListWizardSearch"), entry<ListWizardSearch>()},
          {QStringLiteral("ApplicationAnalyze"), entry<ApplicationAnalyze>()},
          {QStringLiteral("ResetApplicationStatus"), entry<ResetApplicationStatus>()},
          {QStringLiteral("ClassLists"), entry<ClassLists>()},
          {QStringLiteral("ChangeAccount"), entry<ChangeAccount>()},
          {QStringLiteral("ChangeIDWnd"), entry<ChangeIDWnd>()},
          {QStringLiteral("YearEndClearWnd"), entry<YearEndClearWnd>()},
      }
{
}

bool WindowDirectory::available(const QString& window) const
{
    return m_table.contains(window);
}

bool WindowDirectory::isOpen(const QString& window) const
{
    const auto it = m_table.constFind(window);
    return it != m_table.constEnd() && it->exists();
}

// Asking for the instance could create the window, so a window that is not open gives an empty
// title before instance() is reached.
QString WindowDirectory::title(const QString& window) const
{
    if (!isOpen(window))
        return {};
    QWidget* w = m_table.value(window).instance();
    return w ? w->windowTitle() : QString();
}

namespace {

// Null until both the database object and its connection exist. The connection stays owned by
// RBData, so callers must not delete it.
db::Connection* connection()
{
    App& a = app();
    return a.RDB && a.RDB->RBData ? a.RDB->RBData.get() : nullptr;
}

// Closes a window and lets it go now, not at the next turn of the event loop, so that the step
// run again at once makes it anew; false when it refused to close.
bool discard(QWidget* w)
{
    // close() may itself destroy the window. The QPointer then turns null, and deleting null does
    // nothing.
    QPointer<QWidget> window(w);
    if (!window->close())
        return false;
    delete window.data();
    return true;
}

}  // namespace

// A window that already exists gets no new record. When setTitle() makes the window and show()
// follows, the record from setTitle() therefore stays, and the time measured covers the whole
// opening.
void WindowDirectory::beforeMaking(const QString& window, const Entry& entry)
{
    if (entry.exists() || m_making.contains(window))
        return;
    Making making;
    making.since.start();
    making.notices = app().lostNoticesSaid();
    m_making.insert(window, making);
}

void WindowDirectory::setTitle(const QString& window, const QString& title)
{
    const auto it = m_table.constFind(window);
    if (it == m_table.constEnd())
        return;
    beforeMaking(window, *it);
    if (QWidget* w = it->instance())
        w->setWindowTitle(title);
}

// An entry without its own till function falls back to instance(). Unlike setTitle(), this starts
// no record of the opening.
void WindowDirectory::openTill(const TillKind& kind)
{
    const auto it = m_table.constFind(QStringLiteral("Lunch"));
    if (it == m_table.constEnd())
        return;
    QWidget* till = it->openTill ? it->openTill(kind) : it->instance();
    if (till)
        till->setWindowTitle(kind.title);
}

void WindowDirectory::show(const QString& window)
{
    const auto it = m_table.constFind(window);
    if (it == m_table.constEnd())
        return;
    beforeMaking(window, *it);
    QWidget* w = it->instance();
    if (!w)
        return;
    // The window is about to be visible again, so the mark that HideAll left on it no longer
    // applies.
    w->setProperty(About::HiddenByLauncher, false);
    w->show();
    // The check comes after show(), so that a loss while the window fills on being shown counts
    // too. take() removes the record, so a later show() of the same window is not checked against
    // it. When whole() gives false the window has been deleted, and w must not be used any more.
    if (m_making.contains(window) && !whole(w, m_making.take(window)))
        return;
    w->raise();
    w->activateWindow();
}

// True means that the window still exists and may be brought to the front, also when it refused to
// close. Without a connection there is no loss to look for.
bool WindowDirectory::whole(QWidget* made, const Making& making)
{
    // A window whose filling met a lost server would stand half filled: an empty list, a count of
    // 0, no button to go on, as if there were nothing.
    db::Connection* c = connection();
    if (!c)
        return true;
    const qint64 sinceLoss = c->sinceLostFailure();
    const bool said = app().lostNoticesSaid() != making.notices;
    // The loss belongs to this opening if it is no older than the opening itself. With an opening
    // begun 800 ms ago, a loss 300 ms ago discards the window, while one 2000 ms ago leaves it
    // standing. A notice said since the record began counts as a loss whatever the times are.
    if (!said && (sinceLoss < 0 || sinceLoss > making.since.elapsed()))
        return true;
    // The title has to be read here, because discard() deletes the window and openAgain() needs it
    // afterwards.
    const QString title = made->windowTitle();
    if (!discard(made))
        return true;
    // Its own reports of the loss taken as those of a notice said just before, it says it now.
    if (!said && c->connectionLost() && !c->lossHeld())
        app().sayConnectionLostAgain();
    // Told as not done, it opens whole at the next press once connected; connected again (Retry,
    // or a later statement of its opening), the step that opened it runs once more.
    if (!c->connectionLost())
        m_openAgain = title;
    return false;
}

QString WindowDirectory::openAgain()
{
    return std::exchange(m_openAgain, {});
}

// The control is looked up by its object name at any depth within the window; an unknown name
// changes nothing. The window should be open already, as instance() is called here without a
// record of an opening.
void WindowDirectory::showControl(const QString& window, const QString& control)
{
    const auto it = m_table.constFind(window);
    if (it == m_table.constEnd())
        return;
    QWidget* w = it->instance();
    if (QWidget* c = w ? w->findChild<QWidget*>(control) : nullptr)
        c->setVisible(true);
}

// About::instance() would create the main window on first use, so its existence is checked first.
void WindowDirectory::hideAll()
{
    if (About::exists())
        About::instance().HideAll();
}
