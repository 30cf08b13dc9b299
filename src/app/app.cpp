/*
 * Holds the program's one application object and carries it from start-up to closing. Event_Open
 * copies the station settings into the shared fields, resets the run state, then has
 * CheckForDataFile connect to the server or lock and open the local data file, with finishOpen
 * loading settings and filling the main window. Stopping is cooperative: quit() sets a flag, and
 * the start-up steps test it after calls that may have raised it. User messages go through one
 * front object, which can hold them back or replace them while a connection is lost. The shell may
 * be null, so window work is skipped without one. The remaining methods price meals from the
 * current account's status and clear shared buffers.
 */
#include "app/app.h"

#include "app/app_shell.h"
#include "app/build_info.h"
#include "app/support_contact.h"
#include "platform/data_file_lock.h"
#include "platform/db/connection.h"
#include "platform/null_ui.h"
#include "platform/printer.h"
#include "store/vrn.h"
#include "ui/zrm.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

namespace {

// Set only by AppScope's constructor and cleared by its destructor, which also deletes the object.
App* g_app = nullptr;


const QString DataFileQuestion = QStringLiteral("I am having trouble finding a data file. What would you like to do?");
const QString DataFileExplanation = QStringLiteral(
    "If you are using the program for the first time you will want to create a data file. If you think you should "
    "already have a data file, quit now and check deeper into the situation. It may have been moved from the Cantora "
    "folder. If this is an upgrade from a prior year, try to update the data file ");

}  // namespace

App& app()
{
    // Callers need a live AppScope. Deferred code that may run after the scope has ended has to
    // ask appExists() first.
    Q_ASSERT(g_app);
    return *g_app;
}

bool appExists()
{
    return g_app != nullptr;
}

AppScope::AppScope()
{
    // Scopes cannot be nested: a second one would overwrite the pointer to the first object. While
    // the App constructor runs, g_app is still null, so nothing called from there may use app().
    Q_ASSERT(!g_app);
    g_app = new App;
}

AppScope::~AppScope()
{
    // The pointer is cleared only after the delete, so app() still answers while the object's
    // members are being destroyed.
    delete g_app;
    g_app = nullptr;
}

App::App()
    : m_ui(std::make_unique<platform::NullUi>()),
      m_clock(std::make_unique<platform::SystemClock>()),
      m_printer(std::make_unique<platform::NoPrinter>())
{
    // m_front is given a bare pointer while m_ui keeps the ownership, so each change of m_ui has
    // to be followed by a new setTarget.
    m_front.setTarget(m_ui.get());
    // A report that carries the loss itself adds nothing to the notice, also once Retry has
    // connected again.
    m_front.setFilter([this](const QString& text) {
        // sayConnectionLost() stands first because it does work as well as answer: it may show the
        // notice. The text comparison is reached only when it returns false, and applies only once
        // a notice has been said (m_lostSaidAt starts at -1).
        return sayConnectionLost() || (m_lostSaidAt >= 0 && text.contains(lostConnectionText()));
    });
    // RDB is null until Event_Open creates it, and messages may be shown before that.
    m_front.setHolding([this] { return RDB && RDB->holdsAnything(); });
    // The hook is shared by the connections and not tied to one App, so it captures no pointer and
    // looks the object up each time it runs.
    db::Connection::setTransactionEndHook([] {
        if (appExists())
            app().showHeldBack();
    });
}

App::~App()
{
    // Has to happen before the members go. They are destroyed in reverse order of declaration, so
    // m_front is gone before RDB, and g_app is still set; a transaction ending while RDB closes
    // would otherwise reach a destroyed m_front.
    db::Connection::setTransactionEndHook({});
}

void App::setUi(std::unique_ptr<platform::Ui> ui)
{
    // The assignment destroys the previous Ui, so no message may be shown until the next line has
    // given m_front the new one.
    m_ui = std::move(ui);
    m_front.setTarget(m_ui.get());
}

void App::setPrinter(std::unique_ptr<platform::Printer> printer)
{
    // The previous printer is destroyed here; a reference taken earlier from printer() must not be
    // used afterwards.
    m_printer = std::move(printer);
}

void App::setClock(std::unique_ptr<platform::Clock> clock)
{
    m_clock = std::move(clock);
}

void App::quit()
{
    // Only a request: the call returns and the caller goes on running, so start-up code has to
    // return by itself or test m_ending. Without a shell the flag is the only effect.
    m_ending = true;
    if (m_shell)
        m_shell->quit();
}

void App::takeStationSettings()
{
    QString error;
    m_station = StationSettings::loadOrCreate(m_paths.programFolder(), &error);
    // An error is told but does not stop the loading; the record that loadOrCreate returned is
    // used either way.
    if (!error.isEmpty())
        ui().message(error);
    if (m_station.invalidActLike) {
        ui().message(QStringLiteral("The station number (ActLike) \"") + *m_station.invalidActLike +
                     QStringLiteral("\" in the station settings file \"") +
                     QDir::toNativeSeparators(m_paths.programFile(QLatin1String(StationSettings::FileName))) +
                     QStringLiteral("\" is not one of 0 (the master station) to 6. Correct it, then start the program "
                                    "again."));
        // The copying below still takes place after this; Event_Open sees the flag and stops
        // before any data is opened.
        quit();
    }
    // The rest of the program works on these copies, not on m_station. A field added here also
    // needs its line in saveStationSettings, or changes to it are never written.
    postgres = m_station.postgres;
    ActLike = m_station.ActLike;
    LunchOnly = m_station.LunchOnly;
    ProgramType = m_station.ProgramType;
    SchoolName = m_station.SchoolName;
    SchoolAddrs = m_station.SchoolAddrs;
    CSZ = m_station.CSZ;
    PhNumber = m_station.PhNumber;
    Ririr = m_station.Ririr;
    RirirName = m_station.RirirName;
    RirirURL = m_station.RirirURL;
    RirirServer = m_station.RirirServer;
}

bool App::saveStationSettings()
{
    // The record is updated before the file is written, so after a failed save m_station already
    // holds the new values while the file may not. Record fields without a copy in App, such as
    // InstallationKey, are left untouched.
    m_station.postgres = postgres;
    m_station.ActLike = ActLike;
    m_station.LunchOnly = LunchOnly;
    m_station.ProgramType = ProgramType;
    m_station.SchoolName = SchoolName;
    m_station.SchoolAddrs = SchoolAddrs;
    m_station.CSZ = CSZ;
    m_station.PhNumber = PhNumber;
    m_station.Ririr = Ririr;
    m_station.RirirName = RirirName;
    m_station.RirirURL = RirirURL;
    m_station.RirirServer = RirirServer;
    QString error;
    if (!m_station.save(m_paths.programFile(QLatin1String(StationSettings::FileName)), &error)) {
        ui().message(QStringLiteral("The station settings could not be saved: ") + error);
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Start-up and shut-down
// ---------------------------------------------------------------------------------------------

void App::Event_Open()
{
    RdbDataFile = QStringLiteral("ZRD2011.vrn");
    // The database object is made before any step that can stop the start-up, so RDB is not null
    // even when the program ends early. Nothing is open in it yet.
    RDB = std::make_unique<VRN>();
    Version = QStringLiteral("Build: ") + BuildInfo::buildDate();
    takeStationSettings();
    if (m_ending)
        return;
    if (m_shell) {
        m_shell->showAbout();
        m_shell->applyWebServiceSettings();
    }
    if (postgres) {
        // The script is opened only to learn whether it can be read; its content is not used here,
        // and the file closes at the end of the block. If it cannot be opened, the connect window
        // asks instead.
        QFile script(m_paths.programFile(QStringLiteral("ConnectScript.txt")));
        if (!script.open(QIODevice::ReadOnly | QIODevice::Text)) {
            if (m_shell)
                m_shell->showConnect(QString());
        }
    }
    // The connect window is modal, so the program may have been told to quit while it was showing.
    if (m_ending)
        return;
    CodeFamily = true;
    Verticle = 0;
    Horizontal = 0;
    master = true;
    L = B = D = S = 0;
    trans.clear();
    dataFile.clear();
    SetExternals();
    OpenFlag = false;
    PageSetupPrefs.clear();
    LastReportFlag = false;
    // False does not always mean quitting: after the updater was chosen or a creation failed, the
    // program keeps running with no data open.
    if (!CheckForDataFile())
        return;
    if (m_ending)
        return;
    // Runs last because it needs the open data. It also covers the case where lockDataFile let the
    // start-up go on without a lock file.
    if (!RDB->CheckWriteData()) {
        ui().message(QStringLiteral("The test results of the data file show that it is not writable. For further "
                                    "instructions on how to proceed, contact Norvex at ") +
                     QLatin1String(SupportContact::Phone) + QStringLiteral("."));
        quit();
    }
}

void App::Event_Close()
{
    if (RDB && RDB->isOpen())
        RDB->CloseNewData();
}

// True only when the data is ready for use. When the local file is missing, each answer leads to
// false, even a successful creation, since the new file is first opened after a restart.
bool App::CheckForDataFile()
{
    if (postgres)
        return checkPostgres();
    if (QFileInfo::exists(m_paths.programFile(RdbDataFile))) {
        // The lock comes before OpenNewData so that a second program never touches the file.
        if (!lockDataFile())
            return false;
        RDB->OpenNewData();
        // OpenNewData gives no result that is used here; a stop requested while opening shows only
        // in the flag.
        if (m_ending)
            return false;
        return finishOpen();
    }
    platform::Question q;
    q.icon = platform::Icon::Caution;
    q.message = DataFileQuestion;
    q.explanation = DataFileExplanation;
    q.buttons = {QStringLiteral("Create Data File"), QStringLiteral("Update from prior Year"), QStringLiteral("Cancel")};
    const QString answer = ui().ask(q);
    if (answer == QLatin1String("Create Data File")) {
        // A non-empty result counts as success.
        if (!RDB->CreateDataFile(QStringLiteral("CREATE")).isEmpty()) {
            // A first start: the school and the station are set up before the restart.
            if (m_shell)
                m_shell->showStationSettings();
            ui().message(QStringLiteral(
                "The data file should have been created. You will now need to restart your program."));
            quit();
        } else {
            ui().message(QStringLiteral("The datafile was not created. Try again."));
        }
        return false;
    }
    if (answer == QLatin1String("Update from prior Year")) {
        if (m_shell)
            m_shell->showUpdater();
        return false;
    }
    // Reached for "Cancel" and for any other answer that is not one of the two handled above.
    quit();
    return false;
}

bool App::lockDataFile()
{
    // Two programs on one data file would each post from lists the other has already changed;
    // the second one is refused before it opens the file.
    if (!m_dataFileLock)
        m_dataFileLock = std::make_shared<platform::DataFileLock>();
    const QString file = m_paths.programFile(RdbDataFile);
    switch (m_dataFileLock->take(file)) {
    case platform::DataFileLock::Result::Taken:
        return true;
    case platform::DataFileLock::Result::Failed:
        // No lock file beside the data file (a folder that cannot be written): the write test of
        // the start-up tells that the data file cannot be used either.
        return true;
    case platform::DataFileLock::Result::HeldElsewhere:
        break;
    }
    ui().message(QStringLiteral("The data file \"") + QDir::toNativeSeparators(file) +
                 QStringLiteral("\" is already in use by another copy of this program, on this computer or on another "
                                "computer that shares its folder. Only one program at a time may use a data file: close "
                                "the other one and start the program again. To work at several stations at once, use "
                                "the shared server. The program will now quit."));
    quit();
    return false;
}

bool App::checkPostgres()
{
    return RDB->ServerStartup();
}

bool App::finishOpen()
{
    // The order matters from here on: the counts are read before MenuOn needs them, and settings
    // are loaded only after UpdateTables has succeeded.
    RDB->CountMealType();
    PageSetupPrefs.clear();
    if (!RDB->UpdateTables()) {
        // The file stays as it was, and nothing runs on it; the next start tries again.
        RDB->CloseNewData();
        OpenFlag = false;
        quit();
        return false;
    }
    RDB->FreeLeftLock();
    GetPerfs();
    // Has to follow GetPerfs, because loading the settings is what fills the list of unusable
    // ones.
    RDB->ReportUnusableSettings();
    ShowAbout();
    MenuOn();
    RestoreDate();
    ZRM::ReadWindows();
    ShowSchool();
    pict = QImage();
    // Also depends on GetPerfs: the polling is started or stopped according to the loaded
    // QEVAutoCheck.
    if (m_shell)
        m_shell->qevTimerCheck();
    return true;
}

void App::RestoreDate()
{
    // A snapshot, not a running clock: TodaysDate keeps this moment until it is set again.
    TodaysDate = clock().now();
}

// ---------------------------------------------------------------------------------------------
// Settings, school display, folders, menus
// ---------------------------------------------------------------------------------------------

void App::GetPerfs()
{
    RDB->PerfsMassLoad();
    RDB->PrefsReadRates();
    RDB->PrefsReadTeachers();
    RDB->PrefsRead();
}

void App::ShowAbout()
{
    if (m_shell)
        m_shell->showAbout();
    // Sent after showAbout because that call may only just have created the window that shows the
    // lines.
    ShowSchool();
}

void App::ShowSchool()
{
    if (m_shell)
        m_shell->setSchoolLines(SchoolName, SchoolAddrs, CSZ, PhNumber);
}

void App::MenuOn()
{
    // The report buttons follow the pending counts. A count a lost server session kept from being
    // read is read again here once the session is back; while it is away, the step that connects
    // again has the menus asked for once more (after that statement, never inside it).
    if (RDB && RDB->RBData) {
        db::Connection& data = *RDB->RBData;
        if (!data.connectionLost()) {
            m_menusAskedOnReconnect = false;
            if (RDB->countLost())
                RDB->CountMealType();
        } else if (RDB->countLost() && !m_menusAskedOnReconnect) {
            m_menusAskedOnReconnect = true;
            data.callOnReconnect([] {
                // The zero timer moves the work to the event loop, after the reconnecting
                // statement has finished. By then the application object or the open data may be
                // gone, so both are tested again.
                QTimer::singleShot(0, [] {
                    if (appExists() && app().RDB && app().RDB->isOpen())
                        app().MenuOn();
                });
            });
            // The main window may well wait for a press with the buttons of an old count: a server
            // back by the time the notice's step is over gives them their count at once.
            connectAgainAfterStep();
        }
    }
    // Done in every case, even when the count could not be refreshed.
    if (m_shell)
        m_shell->menuOn();
}

void App::menuOff()
{
    if (m_shell)
        m_shell->menuOff();
}

void App::MenuOnMaster()
{
    if (m_shell)
        m_shell->menuOnMaster();
}

// Builds the export folder paths and creates those folders that do not exist. The Ext... paths
// already begin with "ZRExternals" and end with a slash, so they are relative to the documents
// folder, not to the final ExternalsLocation.
void App::SetExternals()
{
    const QString sep = QStringLiteral("/");
    const QString root = QStringLiteral("ZRExternals");
    ExtLunch = root + sep + QStringLiteral("Lunch") + sep;
    ExtBreakfast = root + sep + QStringLiteral("Breakfast") + sep;
    ExtSnack = root + sep + QStringLiteral("Snack") + sep;
    ExtRptBackup = root + sep + QStringLiteral("RptBackup") + sep;
    ExtLWBackup = root + sep + QStringLiteral("LWBackup") + sep;
    EXTStuffBackup = root + sep + QStringLiteral("StuffBackup") + sep;
    ExtDeposit = root + sep + QStringLiteral("Deposit") + sep;
    QString documents = m_paths.documentsFolder();
    if (!documents.endsWith(sep))
        documents += sep;
    ExternalsLocation = documents;
    QDir dir(documents);
    if (!QFileInfo::exists(documents + root))
        dir.mkpath(root);
    for (const QString* sub : {&ExtLunch, &ExtBreakfast, &ExtSnack, &ExtDeposit, &ExtLWBackup, &ExtRptBackup,
                               &EXTStuffBackup}) {
        const QString path = documents + *sub;
        // Drops the closing slash: "ZRExternals/Lunch/" is tested and created as
        // "ZRExternals/Lunch". mkpath works relative to the documents folder.
        if (!QFileInfo::exists(path.chopped(1)))
            dir.mkpath(sub->chopped(1));
    }
    ExternalsLocation = documents + root + sep;
}

// ---------------------------------------------------------------------------------------------
// Pricing
// ---------------------------------------------------------------------------------------------

namespace {

int categoryEntry(const QString& status)
{
    // The position of a code is its index in the rate tables, so the order must not change: "F" is
    // 0, "r2" becomes "R2" and gives 2, "P0" is 9. An unknown or empty status gives -1.
    static const QStringList codes = {QStringLiteral("F"),  QStringLiteral("R"),  QStringLiteral("R2"),
                                      QStringLiteral("P1"), QStringLiteral("P2"), QStringLiteral("P3"),
                                      QStringLiteral("A"),  QStringLiteral("CG"), QStringLiteral("AG"),
                                      QStringLiteral("P0")};
    return static_cast<int>(codes.indexOf(status.toUpper()));
}

QString priceFrom(const QVector<QString>& table, const QString& status)
{
    // With "0.40" at index 2, status "r2" gives "0.40". An unknown status, a table that is too
    // short and an empty entry all give "0", so the result is never an empty text.
    const int entry = categoryEntry(status);
    const QString price = entry >= 0 ? table.value(entry) : QString();
    return price.isEmpty() ? QStringLiteral("0") : price;
}

}  // namespace

// Prices the account now in the shared buffers, so Status must be loaded first; after
// ClearVariables it is empty and the price is "0". An unknown kind also gives "0", which a caller
// cannot tell from a free meal.
QString App::FigureMealPrice(const QString& kind) const
{
    if (kind.compare(QLatin1String("Breakfast"), Qt::CaseInsensitive) == 0)
        return priceFrom(RatesBreak, Status);
    if (kind.compare(QLatin1String("Lunch"), Qt::CaseInsensitive) == 0)
        return priceFrom(RatesLunch, Status);
    if (kind.compare(QLatin1String("Snack"), Qt::CaseInsensitive) == 0)
        return priceFrom(RatesSnack, Status);
    return QStringLiteral("0");
}

QString App::FigureMilkPrice() const
{
    return priceFrom(RatesMilk, Status);
}

// ---------------------------------------------------------------------------------------------
// Buffers
// ---------------------------------------------------------------------------------------------

void App::ClearVariables()
{
    // Only the listed buffers are emptied. Others of the current account, such as AccountKey,
    // Grade, Notes and pict, keep their values.
    for (QString* p : {&Address, &Ala_Carte, &Balance, &Blocked, &Breakfasts, &City, &Deposit_Total, &Extra, &First,
                       &ID, &Last, &Last_Deposit, &Last_Deposit_Date, &Last_Transaction_Date, &Lunches, &Marked,
                       &Milks, &Phone, &Snacks, &ST, &Status, &Teacher, &Track, &Zip})
        p->clear();
}

void App::ClearWork()
{
    Work.clearRows(0, 3000);
}

// Only reports: it neither throws nor quits, so control returns to the caller. The text goes
// through ui(), so a message catcher that is set receives it in place of a box.
void App::NilException(qint64 location, const QString& method)
{
    ui().beep();
    ui().beep();
    const QChar cr(13);
    ui().message(QStringLiteral("There has been an NilException error.") + cr + QStringLiteral("Location: ") +
                 QString::number(location) + cr + QStringLiteral("Method: ") + method + cr + cr +
                 QStringLiteral("Please report this information to Norvex by e-mail at ") +
                 QLatin1String(SupportContact::Email) + QStringLiteral(" or by telephone at ") +
                 QLatin1String(SupportContact::Phone) + QStringLiteral("."));
}
