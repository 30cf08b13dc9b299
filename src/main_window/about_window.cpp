/*
 * Builds the program's main window with its launcher buttons, school details and payment status,
 * and decides which buttons are on. Presses go by button name through launch to the Launcher
 * table, while backup, upload, web links and online payments have their own actions. The windows
 * come from one directory, which setWindows can replace. Online payments load in steps: the
 * deposit report is put into loading, the request goes out, and the reply either fills the list,
 * fails it or has it loaded again after a lost connection. Closing this window first closes the
 * other open ones and then quits the program.
 */
#include "main_window/about_window.h"

#include "store/vrn.h"

#include "app/app.h"
#include "main_window/launcher.h"
#include "main_window/launcher_windows_gui.h"
#include "main_window/menu_bar_gui.h"
#include "main_window/menu_rules.h"
#include "main_window/qev_loading.h"
#include "main_window/ririr_links.h"
#include "reports/deposit_report_window.h"
#include "till/lunch_window.h"
#include "ui/fitting_label_widget.h"
#include "ui/code.h"
#include "ui/code_gui.h"
#include "ui/progress.h"
#include "ui/zrm.h"

#include <QApplication>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>

namespace {

// The window deletes itself on closing, and this pointer then turns null by itself. A plain
// pointer would be left dangling.
QPointer<About> g_about;

// The directory used while setWindows has given no other. It is made at the first call and kept
// until the program ends.
WindowDirectory& programWindows()
{
    static WindowDirectory directory;
    return directory;
}

QString buildLine()
{
    return QStringLiteral("Built with Qt ") + QLatin1String(QT_VERSION_STR);
}

// Whether a database is open: every launcher needs one, and a button that cannot work is shown
// disabled rather than beeping (no data file yet, or the updater window is running).
bool dataOpen()
{
    const App& a = app();
    return a.RDB && a.RDB->isOpen();
}

// A button that would be on but for the data waits, marked, until the data opens.
constexpr const char* kWaitsForData = "waitsForData";

// Sets the button and its waiting mark together. Wanted with the data open: enabled, no mark.
// Wanted with the data closed: disabled and marked, so MenuOn can bring it on later. Not wanted:
// disabled and unmarked, so opening the data does not wake it.
void enableWhenData(QPushButton* button, bool on)
{
    button->setEnabled(on && dataOpen());
    button->setProperty(kWaitsForData, on && !dataOpen());
}

// Makes one button of the left column; only the top differs between them. The object name matters
// beyond looks, because findChild and the Launcher table look the button up by it.
QPushButton* launcher(QWidget* parent, const char* name, const QString& caption, int top)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    b->setGeometry(11, top, 124, 22);
    b->setFocusPolicy(Qt::NoFocus);
    QFont f(QStringLiteral("Arial Black"));
    f.setPointSize(11);
    b->setFont(f);
    return b;
}

// An empty family keeps the label's own font family. The colour is set as the whole style sheet,
// so a later setStyleSheet on the same label replaces it.
QLabel* label(QWidget* parent, const char* name, const QRect& geometry, const QString& family, int pointSize,
              bool bold, const QString& color)
{
    auto* l = new QLabel(parent);
    l->setObjectName(QLatin1String(name));
    l->setGeometry(geometry);
    QFont f = l->font();
    if (!family.isEmpty())
        f.setFamily(family);
    f.setPointSize(pointSize);
    f.setBold(bold);
    l->setFont(f);
    l->setStyleSheet(QStringLiteral("color: %1;").arg(color));
    return l;
}

}  // namespace

// Makes the window at the first call, and again if it was closed since. The object has no parent
// and is freed by its own closing, so a caller should not keep the reference beyond that.
About& About::instance()
{
    if (!g_about)
        g_about = new About;
    return *g_about;
}

// Asks for the window without making one, which instance would do.
bool About::exists()
{
    return !g_about.isNull();
}

// The order matters here: the buttons are made and named before the loop over the Launcher table
// and applyAvailability look them up, and polling is made before its members are copied and its
// signals connected.
About::About()
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Cantora 2020"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setFixedSize(878, 630);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);

    // The backdrop covers the whole window and lets presses through to it.
    Canvas1 = new QWidget(this);
    // The #Canvas1 selector in the style sheet matches this name, which keeps the gradient off
    // other widgets. Being the first child made, the backdrop lies beneath the buttons and labels
    // that follow.
    Canvas1->setObjectName(QStringLiteral("Canvas1"));
    Canvas1->setGeometry(0, 0, 878, 630);
    Canvas1->setAttribute(Qt::WA_TransparentForMouseEvents);
    Canvas1->setAttribute(Qt::WA_StyledBackground);
    Canvas1->setFocusPolicy(Qt::NoFocus);
    Canvas1->setStyleSheet(QStringLiteral(
        "#Canvas1 { background: qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 #2b5a87, stop:0.6 #1d3b5c, "
        "stop:1 #10243a); }"));

    BreakfastBtn = launcher(this, "BreakfastBtn", QStringLiteral("Breakfast"), 15);
    BreakfastRptBtn = launcher(this, "BreakfastRptBtn", QStringLiteral("Breakfast Report"), 40);
    LunchBtn = launcher(this, "LunchBtn", QStringLiteral("Lunch"), 70);
    LunchRptBtn = launcher(this, "LunchRptBtn", QStringLiteral("Lunch Report"), 95);
    DepositBtn = launcher(this, "DepositBtn", QStringLiteral("Deposit"), 124);
    DepositRptBtn = launcher(this, "DepositRptBtn", QStringLiteral("Deposit Report"), 149);
    SnackBtn = launcher(this, "SnackBtn", QStringLiteral("Snack"), 180);
    SnackRptBtn = launcher(this, "SnackRptBtn", QStringLiteral("Snack Report"), 205);
    AccountManagerBtn = launcher(this, "AccountManagerBtn", QStringLiteral("Account Manager"), 236);
    FamilyManagerBtn = launcher(this, "FamilyManagerBtn", QStringLiteral("Family Manager"), 263);
    ListWizardBtn = launcher(this, "ListWizardBtn", QStringLiteral("List Wizard"), 290);
    HistoryBtn = launcher(this, "HistoryBtn", QStringLiteral("History"), 317);
    SummariesBtn = launcher(this, "SummariesBtn", QStringLiteral("Summaries"), 344);
    LastReportMgrBtn = launcher(this, "LastReportMgrBtn", QStringLiteral("Last Report Mgr"), 371);
    PreferencesBtn = launcher(this, "PreferencesBtn", QStringLiteral("Preferences"), 398);
    BtnApplicationAlanyze = launcher(this, "BtnApplicationAlanyze", QStringLiteral("Application Stats"), 425);
    BackupBtn = launcher(this, "BackupBtn", QStringLiteral("Create Backup File"), 452);
    UploadBtn = launcher(this, "UploadBtn", QStringLiteral("Upload Ririr File"), 478);
    LaunchRirir = launcher(this, "LaunchRirir", QStringLiteral("Access Ririr"), 504);
    QEVBtn = launcher(this, "QEVBtn", QStringLiteral("QEV"), 530);
    QEVBtn->setToolTip(QStringLiteral("This button serves the online card-payment service. A school that wants to use "
                                      "the service contacts Norvex."));
    // The web-service buttons are on only for a school that uses the service (applyWebService).
    for (QPushButton* b : {UploadBtn, LaunchRirir})
        b->setEnabled(false);
    // These buttons run their own actions. The ones that open a window through the Launcher table
    // are connected in the loop further down.
    connect(QEVBtn, &QPushButton::clicked, this, &About::QEVBtn_Action);
    connect(BackupBtn, &QPushButton::clicked, this, &About::BackupBtn_Action);
    connect(UploadBtn, &QPushButton::clicked, this, &About::UploadBtn_Action);
    connect(LaunchRirir, &QPushButton::clicked, this, &About::LaunchRirir_Action);

    const QString build = buildLine();
    StaticText3 = label(this, "StaticText3", QRect(154, 454, 201, 21), QStringLiteral("Arial"), 9, false,
                        QStringLiteral("white"));
    StaticText3->setText(build);
    Type = label(this, "Type", QRect(154, 515, 98, 17), QStringLiteral("Times"), 10, true, QStringLiteral("black"));
    // Replaces the style sheet that label() set, so the text colour has to be given again beside
    // the background.
    Type->setStyleSheet(QStringLiteral("color: black; background: #d8d8d8;"));
    Registered = label(this, "Registered", QRect(574, 486, 296, 21), QString(), 18, true, QStringLiteral("white"));
    schooladdrs = label(this, "schooladdrs", QRect(574, 514, 284, 21), QString(), 10, false, QStringLiteral("white"));
    csz = label(this, "csz", QRect(574, 533, 272, 21), QString(), 10, false, QStringLiteral("white"));
    phone = label(this, "phone", QRect(574, 552, 284, 21), QString(), 10, false, QStringLiteral("white"));
    // The school's lines stay empty until a data file is open and its settings are read.
    LastQEV1 = label(this, "LastQEV1", QRect(0, 575, 59, 20), QString(), 10, false, QStringLiteral("#CCCCCC"));
    LastQEV1->setText(QStringLiteral("Last QEV: "));
    LastQEV1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QEVLast = label(this, "QEVLast", QRect(63, 575, 197, 20), QString(), 10, false, QStringLiteral("#CCCCCC"));
    QEVStatus = new FittingLabel(this);
    QEVStatus->setObjectName(QStringLiteral("QEVStatus"));
    QEVStatus->setGeometry(154, 537, 410, 36);
    QEVStatus->setWordWrap(true);
    QEVStatus->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QEVStatus->setStyleSheet(QStringLiteral("color: #FFB4B4;"));
    {
        QFont f = QEVStatus->font();
        f.setPointSize(9);
        QEVStatus->setFont(f);
    }
    Version = label(this, "Version", QRect(574, 575, 265, 54), QStringLiteral("Arial"), 10, false,
                    QStringLiteral("#E6E6E6"));
    Version->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    ULProgress = new QProgressBar(this);
    ULProgress->setObjectName(QStringLiteral("ULProgress"));
    ULProgress->setGeometry(205, 575, 345, 21);
    ULProgress->setMaximum(100);
    ULProgress->setValue(0);
    ULProgress->hide();

    PictureButton1 = new QPushButton(QStringLiteral("?"), this);
    PictureButton1->setObjectName(QStringLiteral("PictureButton1"));
    PictureButton1->setGeometry(11, 600, 21, 20);
    PictureButton1->setFocusPolicy(Qt::NoFocus);
    connect(PictureButton1, &QPushButton::clicked, this, &About::PictureButton1_Action);

    // A table entry without a button in this window is passed over. The name is captured on its
    // own because b is only valid during its turn of the loop.
    for (const Launcher::Button& b : Launcher::buttons()) {
        QPushButton* button = findChild<QPushButton*>(b.name, Qt::FindDirectChildrenOnly);
        if (button)
            connect(button, &QPushButton::clicked, this, [this, name = b.name] { launch(name); });
    }
    applyAvailability();

    polling = new QevPolling(this);
    QEVTimer = polling->QEVTimer;
    QEVBtnUpdate = polling->QEVBtnUpdate;
    QEVLoadTimer = polling->QEVLoadTimer;
    QEVLoadButton = polling->QEVLoadButton;
    connect(polling, &QevPolling::captionChanged, this, [this](const QString& caption) {
        QEVBtn->setText(caption);
        QEVBtn->update();
    });
    // A failure text stays on the window until a fetch finishes with QEVError empty; a fetch that
    // ends in another error does not clear it.
    connect(polling, &QevPolling::failureNoticed, this, &About::showQEVFailure);
    connect(polling, &QevPolling::fetchFinished, this, [this] {
        if (polling->QEVError.isEmpty()) {
            QEVStatus->clear();
            QEVStatus->setToolTip(QString());
        }
    });

    Menu::instance().installOn(this);
}

// Shows the failure here and, if the till exists, there too. Carriage returns become line feeds
// for the label and its tooltip, so "A\rB" takes two lines; the till gets the text unchanged.
void About::showQEVFailure(const QString& text)
{
    QString shown = text;
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QEVStatus->setText(shown);
    QEVStatus->setToolTip(shown);
    if (Lunch::exists())
        Lunch::instance().notice(text);
}

// MenuOn walks this list to find the buttons marked as waiting for the data. A new button that
// uses enableWhenData must be added here, or it stays off after the data opens.
QList<QPushButton*> About::launcherButtons() const
{
    return {BreakfastBtn,   BreakfastRptBtn,   LunchBtn,       LunchRptBtn,           DepositBtn,
            DepositRptBtn,  SnackBtn,          SnackRptBtn,    AccountManagerBtn,     FamilyManagerBtn,
            ListWizardBtn,  HistoryBtn,        SummariesBtn,   LastReportMgrBtn,      PreferencesBtn,
            BtnApplicationAlanyze, BackupBtn,  UploadBtn,      LaunchRirir,           QEVBtn};
}

// ---------------------------------------------------------------------------------------------
// Launcher buttons
// ---------------------------------------------------------------------------------------------

LauncherWindows& About::windows()
{
    // Both the availability checks and the launching ask through here, so a button is judged by
    // the same directory that later opens its window.
    return m_windows ? *m_windows : programWindows();
}

// Null goes back to the program's own directory. Only the pointer is stored, so the object must
// live as long as this window uses it. The buttons are worked out again at once, since another
// directory may offer other windows.
void About::setWindows(LauncherWindows* windows)
{
    m_windows = windows;
    applyAvailability();
}

// True only for a button that is in the Launcher table, whose window is available and while the
// data is open. A button missing from the table gives false, whatever the data's state.
bool About::works(QPushButton* button)
{
    const Launcher::Button* b = Launcher::find(button->objectName());
    return b && Launcher::available(*b, windows()) && dataOpen();
}

// Sets each button of the Launcher table by whether its window is available, with the data's state
// on top. Buttons whose window is available but whose data is still closed get the waiting mark
// here.
void About::applyAvailability()
{
    for (const Launcher::Button& b : Launcher::buttons())
        if (QPushButton* button = findChild<QPushButton*>(b.name, Qt::FindDirectChildrenOnly))
            enableWhenData(button, Launcher::available(b, windows()));
    // The backup button depends on the data alone.
    enableWhenData(BackupBtn, true);
    // The online payments are loaded into the deposit report.
    enableWhenData(QEVBtn, windows().available(QStringLiteral("DepositReport")));
}

// Applies the school's settings; only the exact text "yes" counts as on. With Ririr and LunchOnly
// both "yes", the QEV button may come on, the upload and access buttons stay off, and the version
// text still gets its second line with the server.
void About::applyWebService()
{
    const App& a = app();
    const bool service = a.Ririr == QLatin1String("yes");
    enableWhenData(QEVBtn, service && windows().available(QStringLiteral("DepositReport")));
    const bool mealEntryOnly = a.LunchOnly == QLatin1String("yes");
    enableWhenData(UploadBtn, service && !mealEntryOnly);
    // Set directly and not through enableWhenData, because its action only opens a web page and
    // needs no database.
    LaunchRirir->setEnabled(service && !mealEntryOnly);
    Version->setText(service ? a.Version + QLatin1Char('\n') + QStringLiteral("Ririr ") + a.RirirServer : a.Version);
}

// Clicks on the table's buttons and the short action methods below both come through here. The
// button's object name is the key that Launcher::press receives.
void About::launch(const QString& button)
{
    // Without an open database (the data file is missing, or the updater is running) there is
    // nothing a working window could show or store.
    App& a = app();
    if (!a.RDB || !a.RDB->isOpen()) {
        a.ui().beep();
        return;
    }
    Launcher::press(button, windows());
}

// Each of these does what a click on the button of the same name does. The name is repeated as
// text, so a renamed button must be changed here, in the constructor and in the Launcher table
// alike.
void About::BreakfastBtn_Action() { launch(QStringLiteral("BreakfastBtn")); }
void About::BreakfastRptBtn_Action() { launch(QStringLiteral("BreakfastRptBtn")); }
void About::LunchBtn_Action() { launch(QStringLiteral("LunchBtn")); }
void About::LunchRptBtn_Action() { launch(QStringLiteral("LunchRptBtn")); }
void About::DepositBtn_Action() { launch(QStringLiteral("DepositBtn")); }
void About::DepositRptBtn_Action() { launch(QStringLiteral("DepositRptBtn")); }
void About::SnackBtn_Action() { launch(QStringLiteral("SnackBtn")); }
void About::SnackRptBtn_Action() { launch(QStringLiteral("SnackRptBtn")); }
void About::AccountManagerBtn_Action() { launch(QStringLiteral("AccountManagerBtn")); }
void About::FamilyManagerBtn_Action() { launch(QStringLiteral("FamilyManagerBtn")); }
void About::ListWizardBtn_Action() { launch(QStringLiteral("ListWizardBtn")); }
void About::HistoryBtn_Action() { launch(QStringLiteral("HistoryBtn")); }
void About::SummariesBtn_Action() { launch(QStringLiteral("SummariesBtn")); }
void About::LastReportMgrBtn_Action() { launch(QStringLiteral("LastReportMgrBtn")); }
void About::PreferencesBtn_Action() { launch(QStringLiteral("PreferencesBtn")); }
void About::BtnApplicationAlanyze_Action() { launch(QStringLiteral("BtnApplicationAlanyze")); }

// The data is checked again at the press, because the button's state dates from the last time it
// was worked out.
void About::BackupBtn_Action()
{
    App& a = app();
    if (!a.RDB || !a.RDB->isOpen()) {
        a.ui().beep();
        return;
    }
    Code::CreateBackup();
}

// The file is made first and the uploader page opened last, so the page appears only when there is
// a file to send. An empty file name or a failed CreateUploadFile ends the action, with no message
// from this method.
void About::UploadBtn_Action()
{
    App& a = app();
    if (!a.RDB || !a.RDB->isOpen()) {
        a.ui().beep();
        return;
    }
    a.SendEncrypted = true;
    const QString file = a.RDB->CreateDataFile(QStringLiteral("UPLOAD"));
    if (file.isEmpty())
        return;
    if (!a.RDB->CreateUploadFile(file))
        return;
    ZRM::OpenWebPage(RirirLinks::uploaderLink(a.RirirURL, a.RirirName));
}

void About::LaunchRirir_Action()
{
    const App& a = app();
    ZRM::OpenWebPage(RirirLinks::accountLink(a.RirirURL, a.RirirName));
}

// The manual page is looked up by the window title, so the title set in the constructor also
// serves as a key.
void About::PictureButton1_Action()
{
    ZRM::OpenWebPage(ZRM::ManualUrl(windowTitle()));
}

// Opens the deposit report in its online form and starts loading. The flags are set before the
// window is fetched, and QEVdeposit must still be set when the reply comes, or the reply is
// dropped.
void About::QEVBtn_Action()
{
    if (!windows().available(QStringLiteral("DepositReport")))
        return;
    App& a = app();
    a.QEVdeposit = true;
    a.Which = QStringLiteral("Deposit");
    polling->QevDeposit = true;
    DepositReport& w = DepositReport::instance();
    w.show();
    w.raise();
    QEVAutoProcess(w);
}

// Loads the online payments into the given report. Once beginOnlineLoading has run, each way out
// here calls failOnlineLoading or hands over to the request, whose reply ends the loading unless
// it is dropped as out of date.
void About::QEVAutoProcess(DepositReport& window)
{
    App& a = app();
    a.QEVdeposit = true;
    const QDate today = a.clock().today();
    window.beginOnlineLoading(QEV::startDate(a.QEVLast, today));
    a.Which = QStringLiteral("Deposit");
    window.DepReport->setText(a.Which);
    // An ID that NumericValue turns into 0 or less takes this way out, without a message to the
    // user.
    if (!(NumericValue(a.MerchantID) > 0)) {
        // No payment service for this school: an empty list that cannot be run.
        window.failOnlineLoading();
        return;
    }
    // Trimmed first, so an address of blanks alone counts as not set. Unlike a missing merchant,
    // this is told to the user, as the school has the service but the station lacks its address.
    const QString host = a.station().PaymentHost.trimmed();
    if (host.isEmpty()) {
        window.failOnlineLoading();
        a.ui().message(QEV::loadFailure(
            QStringLiteral("The address of the payment service is not set in this station's settings.")));
        return;
    }
    window.setWindowTitle(QStringLiteral("QEV DEPOSIT REPORT"));
    // The reply comes later, when the report may already be deleted. This pointer is null by then,
    // where a captured reference would dangle.
    QPointer<DepositReport> target(&window);
    polling->mGetQEV(QEV::requestText(host, a.MerchantID, a.MerchantCode, a.QEVLast, today),
                     [this, target](const platform::HttpResponse& response) {
                         // The window may have been closed, or another load begun, meanwhile.
                         if (!target || !target->onlineLoading() || !app().QEVdeposit)
                             return;
                         // Here the request itself failed. A reply that did arrive can still fail
                         // below, while its rows are read and checked.
                         if (!response.ok) {
                             target->failOnlineLoading();
                             app().ui().message(QEV::loadFailure(response.error));
                             return;
                         }
                         // Times the duplicate check alone, so that loadAgainOnceConnected can
                         // tell a connection lost during it from an older loss.
                         QElapsedTimer checking;
                         checking.start();
                         const QEV::Loaded loaded =
                             QEV::onlineRows(QString::fromUtf8(response.body),
                                             [this](const QString& reference) { return polling->QEVCheckDup(reference); });
                         if (!loaded.ok) {
                             // The loading is ended before the retry is arranged, because the
                             // retry goes ahead only when the report is no longer loading.
                             target->failOnlineLoading();
                             if (!loadAgainOnceConnected(target, checking))
                                 app().ui().message(QEV::loadFailure(loaded.error));
                             return;
                         }
                         // An empty list is a success too: the loading ends in the normal way and
                         // the message then explains why nothing is shown.
                         target->endOnlineLoading(loaded);
                         if (loaded.rows.isEmpty())
                             app().ui().message(
                                 QStringLiteral("There are no new QEV deposits to process at this time."));
                     });
}

// Returns true when a lost connection explains the failure; the user has then been told and a new
// load arranged, so the caller shows no message of its own. False leaves the telling to the
// caller.
bool About::loadAgainOnceConnected(const QPointer<DepositReport>& target, const QElapsedTimer& since)
{
    App& a = app();
    db::Connection* c = a.RDB && a.RDB->RBData ? a.RDB->RBData.get() : nullptr;
    // Without a connection object the value is -1, which the next test rejects. If the check has
    // run 800 ms, a loss 300 ms ago fell within it and is handled here, while one 5000 ms ago came
    // before it and is not the cause.
    const qint64 sinceLoss = c ? c->sinceLostFailure() : -1;
    if (sinceLoss < 0 || sinceLoss > since.elapsed())
        return false;
    // A lost server cut the search for payments imported already: the loss is told (with Retry),
    // and the list loads again once a step has connected again, Retry's or the next one's.
    a.sayConnectionLost();
    // The zero timer puts the new load off until control is back in the event loop, so it does not
    // run inside the reconnect callback. The conditions are tested only then, since the report may
    // have closed or begun another load meanwhile.
    const auto load = [this, target] {
        QTimer::singleShot(0, this, [this, target] {
            if (target && !target->onlineLoading() && app().QEVdeposit)
                QEVAutoProcess(*target);
        });
    };
    // Asked after sayConnectionLost, since Retry may have connected again already. There would
    // then be no reconnection left to wait for, so the load is arranged straight away.
    if (c->connectionLost())
        c->callOnReconnect(load);
    else
        load();
    return true;
}

// Works in two passes. The first wakes the marked buttons and clears their mark; the second
// applies the rules, which therefore have the last word. A button the rules do not mention keeps
// its state from the first pass.
void About::MenuOn()
{
    MenuSwitches switches;
    MenuRules::MenuOn(MenuInputs::fromApp(), switches);
    // The buttons that waited for the data come on once it is open; then the rules' own.
    for (QPushButton* b : launcherButtons())
        if (b->property(kWaitsForData).toBool() && dataOpen())
            enableWhenData(b, true);
    // A button is switched on only when its window is part of the program.
    for (auto it = switches.buttons.constBegin(); it != switches.buttons.constEnd(); ++it)
        if (QPushButton* b = findChild<QPushButton*>(it.key(), Qt::FindDirectChildrenOnly))
            b->setEnabled(it.value() && works(b));
}

// ---------------------------------------------------------------------------------------------
// Window events
// ---------------------------------------------------------------------------------------------

void About::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Show events come again whenever the window is hidden and shown, so the flag limits the
    // opening steps to the first one.
    if (!m_opened) {
        m_opened = true;
        // The polling runs from the window's first showing, which start-up does as it creates
        // it: one check a second later, whatever the settings say; QEVTimerCheck at the end of
        // start-up sets the rest.
        polling->startWithWindow();
        Event_Open();
    }
}

// Writes the plain version, so applyWebService has to run after this for its server line to
// remain.
void About::Event_Open()
{
    App& a = app();
    Version->setText(a.Version);
    Code::CenterStage(this);
    a.LastReportFlag = false;
    a.HelloOpen = true;
    Type->setText(a.postgres ? QStringLiteral("Multi-User") : QStringLiteral("Single-User"));
}

void About::closeEvent(QCloseEvent* event)
{
    // Quitting: every working window closes through its own closing steps first (the till
    // writes its open visit and its closing backup file); one that cannot close stops the quit.
    if (!closeWorkingWindows()) {
        // An ignored close leaves the window in place; WA_DeleteOnClose acts only on an accepted
        // one.
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
    Event_Close();
}

// Closes the other windows one by one and stops at the first that refuses. Those closed before it
// stay closed.
bool About::closeWorkingWindows()
{
    // The list is gathered before anything closes, because closing changes the set of open
    // windows. The guarded pointers turn null for windows deleted along the way.
    QList<QPointer<QWidget>> open;
    for (QWidget* w : openWindows()) {
        if (w == this)
            continue;
        // The till first: its closing also settles its make-change window.
        if (w->inherits("Lunch"))
            open.prepend(w);
        else
            open.append(w);
    }
    // Windows that HideAll has hidden are closed as well, recognised by their mark, so their
    // closing steps are not missed on quitting.
    for (const QPointer<QWidget>& w : open) {
        // A window may have closed with another one (the till takes its make-change window).
        if (!w || (!w->isVisible() && !w->property(HiddenByLauncher).toBool()))
            continue;
        if (!w->close()) {
            // It stays open and says why; bring it to the user.
            if (w) {
                // The mark is taken off because the window is shown again; left on, openWindows
                // would still count it as open after it was hidden later.
                w->setProperty(HiddenByLauncher, false);
                w->show();
                w->raise();
                w->activateWindow();
            }
            return false;
        }
    }
    return true;
}

// Undoes the HelloOpen flag of Event_Open and asks for the end. closeEvent calls it only after the
// other windows have closed.
void About::Event_Close()
{
    App& a = app();
    a.WhichWindow = 0;
    a.HelloOpen = false;
    // Ends the program with exit code 0 once control is back in the event loop; the application's
    // close then closes the data.
    a.quit();
}

// The count includes this window while it is shown, so the menus are worked out again only with at
// most one other window open. With three or more, nothing changes.
void About::Event_EnableMenuItems()
{
    if (openWindows().size() <= 2)
        app().MenuOn();
}

void About::mousePressEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    if (!Event_MouseDown(p.x(), p.y()))
        event->ignore();
}

// A press anywhere on the backdrop brings the launched windows forward, so the position is not
// used. The false result makes mousePressEvent pass the event on as not handled.
bool About::Event_MouseDown(int, int)
{
    Launcher::bringForward(windows());
    return false;
}

// Lists the open windows, this one included, so callers that mean the others must skip it. A
// window hidden by HideAll still counts, through its mark.
QList<QWidget*> About::openWindows()
{
    QList<QWidget*> open;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (!w->isWindow())
            continue;
        // Popups, tooltips and splash screens are top-level widgets too; the type test keeps them
        // out.
        const Qt::WindowType type = w->windowType();
        if (type != Qt::Window && type != Qt::Dialog && type != Qt::Sheet && type != Qt::Tool)
            continue;
        if (w->isVisible() || w->property(HiddenByLauncher).toBool())
            open << w;
    }
    return open;
}

// Hides the other windows but marks them first, which tells them from closed ones: openWindows
// still lists them, and quitting still closes them.
void About::HideAll()
{
    for (QWidget* w : openWindows()) {
        if (w == this)
            continue;
        w->setProperty(HiddenByLauncher, true);
        w->hide();
    }
}
