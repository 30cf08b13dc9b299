#include "main_window/about_window.h"

#include "app/app.h"
#include "ui/code_gui.h"
#include "ui/zrm.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QPointer>

namespace {

QPointer<About> g_about;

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

QLabel* label(QWidget* parent, const char* name, const QRect& geometry, int pointSize, bool bold, const QString& color)
{
    auto* l = new QLabel(parent);
    l->setObjectName(QLatin1String(name));
    l->setGeometry(geometry);
    QFont f = l->font();
    f.setPointSize(pointSize);
    f.setBold(bold);
    l->setFont(f);
    l->setStyleSheet(QStringLiteral("color: %1;").arg(color));
    return l;
}

}  // namespace

About& About::instance()
{
    if (!g_about)
        g_about = new About;
    return *g_about;
}

bool About::exists()
{
    return !g_about.isNull();
}

About::About()
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Cantora 2020"));
    setFixedSize(878, 630);
    setAutoFillBackground(true);
    setStyleSheet(QStringLiteral("About { background-color: #1d3b5c; }"));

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
    // Every launcher stays off until the window it opens exists and the menu rules turn it on.
    for (QPushButton* b : launcherButtons())
        b->setEnabled(false);

    const QString build = app().Version;
    StaticText3 = label(this, "StaticText3", QRect(154, 454, 201, 21), 9, false, QStringLiteral("white"));
    StaticText3->setText(build);
    Type = label(this, "Type", QRect(154, 515, 98, 17), 10, true, QStringLiteral("black"));
    Type->setStyleSheet(QStringLiteral("color: black; background: #d8d8d8;"));
    Registered = label(this, "Registered", QRect(574, 486, 296, 21), 18, true, QStringLiteral("white"));
    schooladdrs = label(this, "schooladdrs", QRect(574, 514, 284, 21), 10, false, QStringLiteral("white"));
    csz = label(this, "csz", QRect(574, 533, 272, 21), 10, false, QStringLiteral("white"));
    phone = label(this, "phone", QRect(574, 552, 284, 21), 10, false, QStringLiteral("white"));
    for (QLabel* l : {Registered, schooladdrs, csz, phone})
        l->setText(build);
    LastQEV1 = label(this, "LastQEV1", QRect(0, 575, 59, 20), 10, false, QStringLiteral("#CCCCCC"));
    LastQEV1->setText(QStringLiteral("Last QEV: "));
    LastQEV1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QEVLast = label(this, "QEVLast", QRect(63, 575, 197, 20), 10, false, QStringLiteral("#CCCCCC"));
    Version = label(this, "Version", QRect(574, 575, 265, 54), 10, false, QStringLiteral("#E6E6E6"));
    Version->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    PictureButton1 = new QPushButton(QStringLiteral("?"), this);
    PictureButton1->setObjectName(QStringLiteral("PictureButton1"));
    PictureButton1->setGeometry(11, 600, 21, 20);
    PictureButton1->setFocusPolicy(Qt::NoFocus);
    connect(PictureButton1, &QPushButton::clicked, this,
            [this] { app().ui().openUrl(ZRM::ManualUrl(windowTitle())); });

    QEVTimer = new QTimer(this);
    QEVTimer->setObjectName(QStringLiteral("QEVTimer"));
}

QList<QPushButton*> About::launcherButtons() const
{
    return {BreakfastBtn,   BreakfastRptBtn, LunchBtn,    LunchRptBtn,  DepositBtn,       DepositRptBtn,
            SnackBtn,       SnackRptBtn,     AccountManagerBtn, FamilyManagerBtn, ListWizardBtn, HistoryBtn,
            SummariesBtn,   LastReportMgrBtn, PreferencesBtn, BtnApplicationAlanyze, BackupBtn, UploadBtn,
            LaunchRirir,    QEVBtn};
}

void About::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!m_opened) {
        m_opened = true;
        Event_Open();
    }
}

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
    app().HelloOpen = false;
    QWidget::closeEvent(event);
    QCoreApplication::quit();
}

void About::QEVTimerCheck()
{
    if (app().QEVAutoCheck) {
        QEVTimer->setInterval(600000);
        QEVTimer->setSingleShot(false);
        QEVTimer->start();
    } else {
        QEVTimer->stop();
    }
}
