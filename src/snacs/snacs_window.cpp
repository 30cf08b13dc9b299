/*
 * Builds one top-level window from fixed coordinates and turns each of its three export buttons
 * into a request struct for the export functions in Snacs. The constructor creates the controls
 * and connects the buttons to the action methods. Each action reads the controls at the moment of
 * the click, so no copy of the input has to be kept in step while the user types. The actions
 * share TracksDictionary, handing over its address for the export to fill. The window is made on
 * first use and frees itself on close.
 */
#include "snacs/snacs_window.h"

#include "app/app.h"
#include "snacs/snacs_export.h"
#include "ui/calendar_date_widget.h"
#include "ui/window_controls_gui.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

namespace {

// QPointer turns null by itself when the window is deleted, so the next call of instance() builds
// a new window instead of following a dangling pointer.
QPointer<SNACS> g_snacsWindow;

using WindowControls::place;

QFont helvetica(int size, bool bold = false)
{
    QFont f(QStringLiteral("Helvetica"), size);
    f.setBold(bold);
    return f;
}

QGroupBox* group(QWidget* parent, const char* name, const char* caption, int left, int top, int width, int height)
{
    auto* g = place<QGroupBox>(parent, name, left, top, width, height);
    g->setTitle(QLatin1String(caption));
    g->setFont(helvetica(16, true));
    return g;
}

// Controls inside a group keep the window's coordinates of the layout.
template <typename W>
W* inGroup(QGroupBox* g, const char* name, int left, int top, int width, int height)
{
    // The group's own position is subtracted, so the group must be placed before its controls:
    // left 294, top 229 in a group standing at 279, 176 becomes 15, 53.
    auto* w = place<W>(g, name, left - g->x(), top - g->y(), width, height);
    w->setFont(QFont());
    return w;
}

}  // namespace

// Shows the window only when it creates it; a later call returns the existing one as it stands.
// The reference holds only until the window is closed.
SNACS& SNACS::instance()
{
    if (!g_snacsWindow) {
        g_snacsWindow = new SNACS;
        g_snacsWindow->show();
    }
    return *g_snacsWindow;
}

bool SNACS::exists()
{
    return !g_snacsWindow.isNull();
}

SNACS::SNACS() : QWidget(nullptr), m_openedAt(app().clock().now().time())
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("SNACS"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowMaximizeButtonHint);
    resize(600, 400);
    setMinimumSize(64, 64);

    GroupBox1 = group(this, "GroupBox1", "POS Export File", 279, 176, 310, 158);
    Label1 = inGroup<QLabel>(GroupBox1, "Label1", 371, 217, 72, 20);
    Label1->setText(QStringLiteral("Begin Date"));
    // inGroup has already set a font on the label, so its own font must be set afterwards.
    Label1->setFont(helvetica(14));
    CDBegin1 = inGroup<CalendarDate>(GroupBox1, "CDBegin1", 448, 207, 136, 36);
    Label2 = inGroup<QLabel>(GroupBox1, "Label2", 373, 249, 72, 20);
    Label2->setText(QStringLiteral("End Date"));
    Label2->setFont(helvetica(14));
    CDEnd1 = inGroup<CalendarDate>(GroupBox1, "CDEnd1", 448, 240, 136, 36);
    Reset = inGroup<QPushButton>(GroupBox1, "Reset", 294, 229, 65, 22);
    Reset->setText(QStringLiteral("Reset"));
    Reset->setFont(helvetica(14));
    CBIncludePOSHeaders = inGroup<QCheckBox>(GroupBox1, "CBIncludePOSHeaders", 294, 300, 145, 20);
    CBIncludePOSHeaders->setText(QStringLiteral("Include Headers"));
    BtnPos = inGroup<QPushButton>(GroupBox1, "BtnPos", 448, 300, 130, 22);
    BtnPos->setText(QStringLiteral("Create POS File"));

    GroupBox2 = group(this, "GroupBox2", "ELIGIBILITY Export", 10, 13, 257, 122);
    DateQualification = inGroup<CalendarDate>(GroupBox2, "DateQualification", 121, 46, 136, 36);
    BtnEligibility = inGroup<QPushButton>(GroupBox2, "BtnEligibility", 91, 103, 166, 22);
    BtnEligibility->setText(QStringLiteral("Create Eligibility File"));

    GroupBox3 = group(this, "GroupBox3", "STUDENT Export", 10, 176, 257, 144);
    CBIncludeStudentHeaders = inGroup<QCheckBox>(GroupBox3, "CBIncludeStudentHeaders", 66, 245, 145, 20);
    CBIncludeStudentHeaders->setText(QStringLiteral("Include Headers"));
    BtnStudent = inGroup<QPushButton>(GroupBox3, "BtnStudent", 46, 276, 166, 22);
    BtnStudent->setText(QStringLiteral("Create Student File"));

    CBUseTracks = place<QCheckBox>(this, "CBUseTracks", 292, 20, 297, 20);
    CBUseTracks->setText(QStringLiteral("Use Track Name and Number"));
    // Starts out like SiteRule::useTracks, whose default is also true.
    CBUseTracks->setChecked(true);
    Label3 = place<QLabel>(this, "Label3", 292, 49, 100, 20);
    Label3->setText(QStringLiteral("Alt. Site Code"));
    AltSiteCode = place<QLineEdit>(this, "AltSiteCode", 292, 70, 108, 22);
    Label4 = place<QLabel>(this, "Label4", 411, 50, 100, 20);
    Label4->setText(QStringLiteral("Alt. Site Name"));
    AltSiteName = place<QLineEdit>(this, "AltSiteName", 411, 70, 170, 22);
    Label5 = place<QLabel>(this, "Label5", 292, 104, 140, 20);
    Label5->setText(QStringLiteral("Local Agency Code"));
    LocalAgencyCode = place<QLineEdit>(this, "LocalAgencyCode", 292, 125, 140, 22);

    for (QPushButton* b : {Reset, BtnPos, BtnEligibility, BtnStudent})
        b->setAutoDefault(false);
    connect(BtnPos, &QPushButton::clicked, this, &SNACS::BtnPos_Action);
    connect(BtnEligibility, &QPushButton::clicked, this, &SNACS::BtnEligibility_Action);
    connect(BtnStudent, &QPushButton::clicked, this, &SNACS::BtnStudent_Action);
    connect(Reset, &QPushButton::clicked, this, &SNACS::Reset_Action);
}

SNACS::~SNACS() = default;

// Replaces the list only after a successful load; without a store or after a failed load the
// previous list stays.
bool SNACS::BuildTracks()
{
    App& a = app();
    if (!a.RDB)
        return false;
    auto list = a.RDB->LoadTracksDictionary();
    if (!list)
        return false;
    TracksDictionary = *list;
    return true;
}

// The time of day lets the chosen day itself qualify: with a window opened at 09:30, that day's
// midnight lies before the value. Opened exactly at midnight, it would not.
QDateTime SNACS::qualificationValue() const
{
    return QDateTime(DateQualification->NewDate->date(), m_openedAt);
}

void SNACS::BtnPos_Action()
{
    Snacs::PosRequest r;
    r.begin = CDBegin1->NewDate->date();
    r.end = CDEnd1->NewDate->date();
    r.headers = CBIncludePOSHeaders->isChecked();
    // The braces fill the fields in declared order: useTracks, altCode, altName.
    r.site = {CBUseTracks->isChecked(), AltSiteCode->text(), AltSiteName->text()};
    Snacs::exportPos(r, &TracksDictionary);
}

void SNACS::BtnEligibility_Action()
{
    Snacs::EligibilityRequest r;
    r.qualification = qualificationValue();
    // The eligibility group has no headers box of its own; the box in the student group governs
    // both files.
    r.headers = CBIncludeStudentHeaders->isChecked();
    Snacs::exportEligibility(r, &TracksDictionary);
}

void SNACS::BtnStudent_Action()
{
    Snacs::StudentRequest r;
    r.headers = CBIncludeStudentHeaders->isChecked();
    r.site = {CBUseTracks->isChecked(), AltSiteCode->text(), QString()};
    // Stored before the export runs, so the window keeps the code even when the export is
    // cancelled or fails.
    LocalAgency = LocalAgencyCode->text();
    r.localAgency = LocalAgency;
    Snacs::exportStudents(r, &TracksDictionary);
}

void SNACS::Reset_Action() {}
