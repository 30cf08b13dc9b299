/*
 * Shows the per-track counts of the open till in a single window that is created on first request
 * and then reused. Opening it fills in the track names and runs the count, which also writes each
 * account's track back into the till's list. The counts are a snapshot: they change only when
 * UpdateTracks runs again. Closing the window destroys it, and the next request builds and counts
 * afresh.
 */
#include "till/track_data_window.h"

#include "till/lunch_window.h"
#include "till/track_counts.h"

#include <QApplication>

namespace {
TrackData* g_trackDataWindow = nullptr;
}

TrackData& TrackData::instance()
{
    if (!g_trackDataWindow) {
        // The pointer is set before Open runs, so exists() is already true during the count and a
        // nested call to instance() gets this same window.
        g_trackDataWindow = new TrackData();
        g_trackDataWindow->Open();
        g_trackDataWindow->show();
    }
    return *g_trackDataWindow;
}

bool TrackData::exists()
{
    return g_trackDataWindow != nullptr;
}

TrackData::TrackData() : QWidget(nullptr, Qt::Window)
{
    // Closing must run the destructor, which resets the shared pointer; a merely hidden window
    // would be returned by instance() without being shown again.
    setAttribute(Qt::WA_DeleteOnClose);
    // Opened from the till, which keeps the keyboard for the next scan.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setWindowTitle(QStringLiteral("Meal Track Data"));
    resize(502, 328);
    setMinimumSize(64, 64);
    auto label = [this](const QString& n, const QString& text, QRect r, Qt::Alignment align) {
        auto* l = new QLabel(text, this);
        l->setObjectName(n);
        l->setGeometry(r);
        l->setAlignment(align | Qt::AlignVCenter);
    };
    label(QStringLiteral("Label1"), QStringLiteral("Tracks"), {35, 20, 100, 20}, Qt::AlignLeft);
    label(QStringLiteral("Label2"), QStringLiteral("Meals"), {231, 20, 75, 20}, Qt::AlignLeft);
    label(QStringLiteral("Label3"), QStringLiteral("Milks"), {318, 20, 68, 20}, Qt::AlignLeft);
    label(QStringLiteral("Label4"), QStringLiteral("Ala Carte"), {413, 20, 100, 20}, Qt::AlignLeft);
    label(QStringLiteral("Label5"), QStringLiteral("Totals"), {127, 242, 52, 20}, Qt::AlignRight);
    const int tops[7] = {63, 92, 121, 150, 179, 207, 241};
    auto field = [this](const QString& n, int k, int left, int top, int width, Qt::Alignment align) {
        auto* f = new QLineEdit(this);
        f->setObjectName(n + QString::number(k));
        f->setGeometry(left, top, width, 22);
        f->setReadOnly(true);
        // The fields only display, so a click on them cannot take the keyboard focus.
        f->setFocusPolicy(Qt::NoFocus);
        f->setAlignment(align);
        return f;
    };
    for (int k = 0; k < 7; ++k) {
        // Row 6 holds the totals and has no track name, so Tracks gets six fields and the other
        // columns seven.
        if (k < 6)
            Tracks << field(QStringLiteral("Tracks"), k, 20, tops[k], 160, Qt::AlignLeft);
        // A few fields sit a point or two off the common row tops: the second meal field is at 93,
        // its neighbours at 92.
        const int mealTop = k == 1 ? 93 : k == 2 ? 123 : tops[k];
        Meals << field(QStringLiteral("Meals"), k, 202, mealTop, 80, Qt::AlignRight);
        Milks << field(QStringLiteral("Milks"), k, 294, tops[k], 80, Qt::AlignRight);
        Ala << field(QStringLiteral("Ala"), k, 386, k == 6 ? 242 : tops[k], 88, Qt::AlignRight);
    }
    PB = new QProgressBar(this);
    PB->setObjectName(QStringLiteral("PB"));
    PB->setGeometry(20, 288, 454, 20);
    PB->setRange(0, 100);
    PB->setValue(50);
    PB->hide();
}

TrackData::~TrackData()
{
    if (g_trackDataWindow == this)
        g_trackDataWindow = nullptr;
}

void TrackData::Open()
{
    StuffTracks();
    UpdateTracks();
}

void TrackData::StuffTracks()
{
    const QStringList names = TrackCounting::names();
    for (int k = 0; k < 6; ++k)
        Tracks[k]->setText(names.value(k));
}

bool TrackData::UpdateTracks()
{
    // Without a till the fields stay as they are and the caller gets false.
    if (!Lunch::exists())
        return false;
    Lunch& till = Lunch::instance();
    SortableListbox* list = till.BufferList;
    ListboxRows rows(list);
    PB->show();
    const TrackCounts counts = TrackCounting::count(
        rows, [list](int row, const QString& track) { list->SetCell(row, 7, track); },
        [this](int maximum, int value) {
            // The maximum goes first because a progress bar ignores a value outside its range:
            // with 300 rows, value 150 would be lost against the initial 100.
            PB->setMaximum(maximum);
            PB->setValue(value);
        });
    PB->hide();
    for (int k = 0; k < 7; ++k) {
        Meals[k]->setText(counts.meals.value(k));
        Milks[k]->setText(counts.milks.value(k));
        Ala[k]->setText(counts.ala.value(k));
    }
    return true;
}
