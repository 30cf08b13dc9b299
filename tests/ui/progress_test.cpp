// The progress windows as long jobs drive them.
#include "support/app_fixture.h"
#include "ui/progress.h"
#include "ui/progress_window.h"
#include "ui/uploading_progress_window.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QHash>
#include <QWindow>
#include <gtest/gtest.h>

namespace {

// The two shared handles outlive a single test, so a window or title left behind would show up in
// the next one. The destructor closes both and removes the display factory, which leaves later
// tests without progress windows unless they install them again.
class ProgressTest : public AppFixture {
protected:
    ProgressTest() { Progress::install(); }
    ~ProgressTest() override
    {
        ProgressHandle::shared().close();
        ProgressHandle::sharedUploading().close();
        ProgressHandle::setDisplayFactory({});
    }
};

TEST_F(ProgressTest, JobShowsTitleStageAndBar)
{
    // Nothing calls show() here. Setting a value on a closed handle opens its window.
    ProgressHandle& p = ProgressHandle::shared();
    p.setTitle(QStringLiteral("Posting Deposits..."));
    p.setStage(QStringLiteral("Backing up Table Students...."));
    p.setMaximum(40);
    p.setValue(10);
    p.refresh();
    Progress* w = Progress::of(p);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Posting Deposits..."));
    EXPECT_EQ(w->NameT->text(), QStringLiteral("Backing up Table Students...."));
    EXPECT_EQ(w->ProgressBar1->maximum(), 40);
    EXPECT_EQ(w->ProgressBar1->value(), 10);
    // Not counted: indeterminate activity.
    p.setMaximum(0);
    // Qt shows a busy bar when minimum and maximum are both 0.
    EXPECT_EQ(w->ProgressBar1->minimum(), 0);
    EXPECT_EQ(w->ProgressBar1->maximum(), 0);
}

// Closing drops the title, the stage and the numbers, so a job that opens the window again has to
// set them again.
TEST_F(ProgressTest, AFreshWindowAfterCloseStartsFromTheLayout)
{
    ProgressHandle& p = ProgressHandle::shared();
    p.setTitle(QStringLiteral("Importing Records..."));
    p.setStage(QStringLiteral("stage"));
    p.close();
    EXPECT_FALSE(p.isOpen());
    p.close();  // closing a closed window leaves none open
    EXPECT_FALSE(p.isOpen());
    p.show();
    Progress* w = Progress::of(p);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Progress"));
    EXPECT_EQ(w->NameT->text(), QString());
    EXPECT_EQ(w->ProgressBar1->value(), 0);
    EXPECT_EQ(w->ProgressBar1->maximum(), 100);
}

TEST_F(ProgressTest, ClosedByTheUserTheJobGoesOn)
{
    ProgressHandle& p = ProgressHandle::shared();
    p.setTitle(QStringLiteral("Updating Accounts..."));
    Progress* w = Progress::of(p);
    ASSERT_NE(w, nullptr);
    w->close();
    // The closed window is deleted later, through a posted event. It is sent by hand because no
    // event loop is running that would deliver it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(p.isOpen());
    // The job does not notice the closing. Its next step opens a new window that has the new value
    // but only the default title, since the title was set before.
    p.setValue(3);
    ASSERT_NE(Progress::of(p), nullptr);
    EXPECT_EQ(Progress::of(p)->windowTitle(), QStringLiteral("Progress"));
    EXPECT_EQ(Progress::of(p)->ProgressBar1->value(), 3);
}

TEST_F(ProgressTest, PrivateAndUploadingWindows)
{
    {
        ProgressHandle mine;
        mine.setTitle(QStringLiteral("Clearing History Data..."));
        ASSERT_NE(Progress::of(mine), nullptr);
        EXPECT_NE(Progress::of(mine), Progress::of(ProgressHandle::shared()));
        // Asking for the shared handle's window must not open one.
        EXPECT_FALSE(ProgressHandle::shared().isOpen());
    }
    ProgressHandle& up = ProgressHandle::sharedUploading();
    up.setMaximum(0);
    ProgressWindow* w = ProgressWindow::of(up);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Uploading..."));
    EXPECT_EQ(w->StaticText1->text(), QStringLiteral("File:"));
    up.setTitle(QStringLiteral("Finding designated student..."));
    up.setMaximum(3);
    up.setValue(2);
    EXPECT_EQ(w->bar->value(), 2);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Finding designated student..."));
}

// Counts the paint events of the widgets it watches.
class PaintCounter : public QObject {
public:
    QHash<QObject*, int> paints;
    // Returns false so that the event still reaches the widget, which then paints as usual.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints[watched];
        return false;
    }
};

TEST_F(ProgressTest, AJobsRefreshRepaintsOnlyWhatChanged)
{
    ProgressHandle& p = ProgressHandle::shared();
    p.setTitle(QStringLiteral("Updating Accounts..."));
    p.setMaximum(10000);
    p.refresh();
    Progress* w = Progress::of(p);
    ASSERT_NE(w, nullptr);
    // Drawn only once the platform has exposed the window.
    for (int i = 0; i < 200 && !(w->windowHandle() && w->windowHandle()->isExposed()); ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_TRUE(w->windowHandle() && w->windowHandle()->isExposed());
    // Handles paints still waiting from the opening before the counter is attached, or they would
    // be counted as the job's.
    QCoreApplication::processEvents();
    PaintCounter counter;
    w->NameT->installEventFilter(&counter);
    w->ProgressBar1->installEventFilter(&counter);
    // There are more steps than the bar has pixels, so many of them change nothing visible and
    // must not cause a repaint.
    for (int v = 1; v <= 10000; ++v) {
        p.setValue(v);
        p.refresh();
    }
    // The bar ends full, having been drawn no more than once per pixel of its width; the label,
    // which did not change, not at all.
    EXPECT_EQ(w->ProgressBar1->value(), 10000);
    EXPECT_GT(counter.paints[w->ProgressBar1], 0);
    EXPECT_LE(counter.paints[w->ProgressBar1], w->ProgressBar1->width());
    // Reading a widget that was never painted gives 0, because the hash adds a missing entry with
    // that value.
    EXPECT_EQ(counter.paints[w->NameT], 0);
    // A new stage is drawn at once, and only once.
    p.setStage(QStringLiteral("Saving the summary..."));
    p.refresh();
    const int drawn = counter.paints[w->NameT];
    EXPECT_GE(drawn, 1);
    // Nothing changed since the last refresh, so the count has to stay the same.
    p.refresh();
    EXPECT_EQ(counter.paints[w->NameT], drawn);
}

// Runs without the fixture, so no windows are installed. The handle still counts as open once a
// value is set, keeps -1 unchanged, and returns to its defaults on close.
TEST(ProgressHandleAlone, KeepsStateWithoutWidgets)
{
    ProgressHandle p;
    EXPECT_FALSE(p.isOpen());
    p.setMaximum(-1);
    EXPECT_TRUE(p.isOpen());
    EXPECT_EQ(p.state().title, QStringLiteral("Progress"));
    EXPECT_EQ(p.state().maximum, -1);
    p.close();
    EXPECT_EQ(p.state().maximum, 100);
}

}  // namespace
