#pragma once

#include "app/station_settings.h"
#include "app/work_table.h"
#include "platform/catching_ui.h"
#include "platform/clock.h"
#include "platform/paths.h"
#include "platform/ui.h"

#include <QDateTime>
#include <QImage>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <functional>
#include <memory>
#include <optional>

class AppShell;
class VRN;
namespace db {
class Connection;
}  // namespace db
namespace platform {
class DataFileLock;
class Graphics;
class Printer;
}  // namespace platform

// The one application object: the shared memory of the program. It owns the database object,
// the station and school settings, every loaded setting, the run selectors, the pending counts,
// the report work table, the folder paths, the window places and the current-record buffers.
// Every part of the program reaches it through app().
class App {
public:
    App();
    ~App();
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    // ---- Platform seam (set by main or by a test before start-up) ----
    platform::Ui& ui() { return m_front; }
    // While a catcher is set, the plain messages of ui() (the OK boxes) go to it in place of a
    // modal box; questions, prompts and file dialogs stay modal. The till sets one while it
    // handles an entry, so that no box takes the keys of the next scan. Returns the catcher it
    // replaces.
    platform::CatchingUi::Catcher setMessageCatcher(platform::CatchingUi::Catcher catcher)
    {
        return m_front.setCatcher(std::move(catcher));
    }
    // Modal messages also while a catcher is set: for what must be read before the program ends.
    platform::Ui& modalUi() { return *m_ui; }
    // The one notice of a lost server connection (app/lost_connection.cpp). The messages an
    // action shows right after a statement failed because the server's session was lost are
    // consequences of the loss: the notice is said once in their place, as a question with Retry,
    // or to the catcher (the till) as it stands.
    static QString lostConnectionText();
    // What the notice adds: a change cut off by the loss was not saved; a step that changed
    // nothing (a read, opening a window) is only to be done again.
    static QString lostConnectionExplanation(bool changeCut = true);
    // True when the message was such a consequence (and the notice has been said).
    bool sayConnectionLost();
    // The notice said for a step whose own reports of the loss were taken as those of an earlier
    // step told moments before (a window opened right after another step's notice). Nothing when
    // the session is not lost.
    void sayConnectionLostAgain();
    // Shows the plain messages said while this station held what other stations wait for, once
    // it holds nothing any more (no box waits for a person while rows or the lock are held).
    void showHeldBack() { m_front.showHeldBack(); }
    // How many notices of a lost connection were said so far. A save that finds the count grown
    // over its run was told as cut by the loss, and adds no report of its own that would call the
    // record gone or the change refused.
    int lostNoticesSaid() const { return m_lostNotices; }
    platform::Clock& clock() { return *m_clock; }
    platform::Paths& paths() { return m_paths; }
    AppShell* shell() { return m_shell; }
    platform::Printer& printer() { return *m_printer; }
    void setPrinter(std::unique_ptr<platform::Printer> printer);
    void setUi(std::unique_ptr<platform::Ui> ui);
    void setClock(std::unique_ptr<platform::Clock> clock);
    void setPaths(const platform::Paths& paths) { m_paths = paths; }
    void setShell(AppShell* shell) { m_shell = shell; }
    StationSettings& station() { return m_station; }
    // Reads the station file of the program's folder (creating it when missing) into the station
    // and school properties.
    void takeStationSettings();
    // Puts the station and school properties back into the station file's record (and file).
    bool saveStationSettings();

    // True once something asked the program to end; start-up stops at the next step.
    bool ending() const { return m_ending; }
    void quit();

    // ---- Start-up and shut-down ----
    void Event_Open();
    void Event_Close();
    bool CheckForDataFile();
    // Takes the lock of the data file for this program; false (told, and quitting) when another
    // program holds it.
    bool lockDataFile();
    bool checkPostgres();
    // The second half of start-up, once the data is open; false when the program stops there.
    bool finishOpen();
    void RestoreDate();

    // ---- Utility commands ----
    // Utilities > "Reset Lock": frees the meal posting lock after asking (master station only).
    void ResetLock();

    // ---- Menu commands that work in place (those that open windows: main_window/menu_commands) ----
    // Each is the command of the menu entry of the same name; the result means nothing.
    bool _FileClose_Action();
    bool _FilePageSetup_Action();
    bool _EditCopyRirirURLtoClipboard_Action();
    bool _UtilitiesVacuum_Action();
    bool _UtilitiesMoveMoney_Action();
    bool _UtilitiesUpdateFamilyAccounts_Action();
    bool _UtilitiesResetLock_Action();
    // The address of the school's page on the parent web service: RirirURL, "#", the Base64 form
    // of RirirName's UTF-8 bytes on one line.
    QString RirirPageAddress() const;
    // The whole-database copy of the open data into a new backup file (true when it is complete),
    // which the family re-index makes first; tests may put another copy in its place.
    static std::function<bool(const QString& file)>& backupCopy();

    // ---- Settings, school display, folders ----
    void GetPerfs();
    void ShowAbout();
    void ShowSchool();
    void SetExternals();
    void MenuOn();
    void menuOff();
    // The station-role and Control-key rules on their own.
    void MenuOnMaster();

    // ---- Pricing and money texts ----
    QString FigureMealPrice(const QString& kind) const;
    QString FigureMilkPrice() const;
    static QString SDollars(const QString& amount);
    static QString AddStrs(const QString& first, const QString& second);
    static bool emailtest(const QString& address);
    void NilException(qint64 location, const QString& method);

    // ---- Buffers ----
    void ClearVariables();
    void ClearWork();

    // ---- Data store and station ----
    std::unique_ptr<VRN> RDB;
    QString RdbDataFile;
    bool postgres = false;
    qint64 ActLike = 0;
    QString LunchOnly;
    QString ProgramType;
    bool master = false;
    bool CodeFamily = false;
    bool OpenFlag = false;
    QString dataFile;

    // ---- School identity ----
    QString SchoolName, SchoolAddrs, CSZ, PhNumber;

    // ---- Parent web service and payments ----
    QString Ririr, RirirName, RirirURL, RirirServer;
    bool SendEncrypted = false;
    bool QEVdeposit = false;

    // ---- Current account (table Students) ----
    QString ID, Last, First, Teacher, Grade, Track, Status, Balance;
    QString Lunches, Breakfasts, Snacks, Milks, Ala_Carte;
    QString Deposit_Total, Last_Deposit, Last_Deposit_Date, Last_Transaction_Date;
    QString Blocked, Marked, Address, City, ST, Zip, Phone;
    QString email, PIN, Notes, Extra, Birthdate, EnrollmentDate;
    // The account's lasting key (its row id), which stays with it whatever its number or names.
    QString AccountKey;
    QImage pict;

    // ---- Current family (table Families) ----
    QString FamID, FamLast, FamFirst, FamBalance, FamAddress, FamCity, FamState, FamZip, FamPhone;
    QString FamEmail, FamStudents, FamNote, FamStatus, FamDepTotal, FamPIN;
    QString FamKey;  // the lasting key of the family's row

    // ---- Current application (table Application) ----
    QString ApplicationDate, ApplicationMethod, ApplicationLink, ApplicationNotes, ApplicationStatus;
    QString ApplicationNumber, ApplicationYear;

    // ---- Current letter (table Letters) ----
    QVariant LetterID;
    QString subject, Letter, Active;

    // ---- The settings pair ----
    QString PNumber, PValue;

    // ---- Prices and lists ----
    QVector<QString> RatesLunch = QVector<QString>(11);
    QVector<QString> RatesBreak = QVector<QString>(11);
    QVector<QString> RatesSnack = QVector<QString>(11);
    QVector<QString> RatesMilk = QVector<QString>(11);
    QVector<QString> AlaItem = QVector<QString>(27);
    QVector<QString> AlaAmt = QVector<QString>(27);
    QStringList Teachers = QStringList{QString()};
    QStringList Grades = QStringList{QString()};
    QVector<QString> Tracks = QVector<QString>(12);
    QVector<qint64> TrackNo = QVector<qint64>(12);
    bool trackYesNo = false;

    // ---- Other loaded settings ----
    bool ShowStatus = false, Flag2Meal = false, Flag2Milk = false, FlagGiveChange = false;
    bool FlagShowNotes = false, FlagMonthEnd = false, FlagShowPic = false, FamilyBalance = false;
    bool Master2Pages = false, DistDep = false, DistMealRept = false, DepositInFamily = false;
    bool smallWindow = false, NoLunchDefault = false, UseSSLsmtp = false, PTLog = false;
    bool QEVAutoCheck = false, PrintStatus = false;
    qint64 PrintHistoryQty = 0;
    QVariant FlagRirirHistory;
    QString StatFree, StatReduced, StatR2, StatP1, StatP2, StatP3, StatAdult, StatGChild, StatGAdult;
    QString FlagMeal, ShowBalanceDefault;
    QString smptServer, port, UserName, Password, ReturnAddress, TestEmail, AdditionalRecipants;
    QString EmailMsg1, EmailMsg2, PSExportLocation, PSImportLocation;
    QString MerchantID, MerchantCode, QEVLast;
    QString SNACSSingleCode, SNACSCode1, SNACSCode2, SNACSCode3, SNACSCode4, SNACSCode5, SNACSCode6;
    QString ImportMaps;
    QString msgtext;
    // The stored settings that failed their check when they were last loaded (setting number ->
    // what is wrong and where to correct it): their value is not used, and nothing is charged
    // with them. The secrets that could not be read are listed here too.
    QMap<int, QString> UnusableSettings;

    // ---- Folders ----
    QString ExternalsLocation;
    QString ExtLunch, ExtBreakfast, ExtSnack, ExtDeposit, ExtRptBackup, ExtLWBackup, EXTStuffBackup;
    QString BackupPath;

    // ---- Reports and printing ----
    WorkTable Work;
    QString ReportName;
    QString Which;
    bool RebuildMealFlag = false;
    bool loadingBackup = false;
    bool LastReportFlag = false;
    qint64 WhichLastReport = 0;
    QString DateShortDate, DateLongDate, DateLongTime;
    bool MealReportOpen = false;
    qint64 MealPostError = 0;
    qint64 Horizontal = 0, Verticle = 0;
    QString PageSetupPrefs;
    // Prints rows 1..lastRow of Work as the two-column body of a report, under the page header,
    // from the top of the page g is on; "Entries = " shows `entries`.
    void ReportBody(platform::Graphics* g, qint64 lastRow, qint64 entries);

    // ---- Run state and run selectors ----
    QString Version;
    QDateTime TodaysDate;
    QString trans;
    QString Transaction;
    qint64 WhichWindow = 0;
    bool HelloOpen = false;
    qint64 L = 0, B = 0, S = 0, D = 0;
    bool Emails = false;
    bool EmailFromDataWnd = false;
    bool WindowOpening = false;
    QString historyemail;
    QImage pic;
    bool DuplicateNotice = false;

    // ---- Window places, read from the window-position file ----
    QString WndDataL, WndDataT, WndMakeChangeL, WndMakeChangeT, WndPrefsWndL, WndPrefsWndT;
    QString WndDepositL, WndDepositT, WndDepositReportL, WndDepositReportT, WndLunchL, WndLunchT;
    QString WndMealReportL, WndMealReportT, WndListsL, WndListsT, WndHistoryL, WndHistoryT;
    QString WndExportRecordsL, WndExportRecordsT;

    // The installation key of the station file, for the protected settings.
    QByteArray installationKey() const { return m_station.InstallationKey; }

private:
    // Asks the notice of the loss (Retry or OK) and counts it.
    void askConnectionLost(db::Connection& connection);
    // Once the step under way is over (its boxes closed), tries once to connect a lost session
    // again, so that what waits for the session's return (the menus' counts) does not wait for
    // the user's next step.
    void connectAgainAfterStep();
    std::unique_ptr<platform::Ui> m_ui;
    platform::CatchingUi m_front;
    // When the notice of a lost connection was last dismissed (or handed to the catcher).
    qint64 m_lostSaidAt = -1;
    int m_lostNotices = 0;
    std::unique_ptr<platform::Clock> m_clock;
    std::unique_ptr<platform::Printer> m_printer;
    platform::Paths m_paths;
    AppShell* m_shell = nullptr;
    // Whether the menus asked the lost server session for a new count once it is back.
    bool m_menusAskedOnReconnect = false;
    StationSettings m_station;
    bool m_ending = false;
    // Held while this program has its data file open: one program per data file.
    std::shared_ptr<platform::DataFileLock> m_dataFileLock;
};

// The one application object. It exists from program start to program end (tests create a fresh
// one for each case with AppScope).
App& app();
// False between application objects (a deferred event may arrive then in tests).
bool appExists();

// Creates the application object for a scope (main, or one test) and removes it afterwards.
class AppScope {
public:
    AppScope();
    ~AppScope();
    AppScope(const AppScope&) = delete;
    AppScope& operator=(const AppScope&) = delete;
    App& operator*() { return app(); }
    App* operator->() { return &app(); }
};

// The numeric value of a money or settings text: the number at its start (an optional sign,
// digits, an optional fraction after "."), 0 when it does not begin with one.
double NumericValue(const QString& text);
// The same value, exact, in cents (rounded half away from zero).
qint64 CentsValue(const QString& text);
// The value in cents when it is a whole number of cents, nothing when it has a fraction of one.
std::optional<qint64> ExactCentsValue(const QString& text);
