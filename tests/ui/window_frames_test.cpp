// Window places under a real window manager: a window that remembers its place opens again where
// it closed, however often, and never with its title bar above the screen. Offscreen windows have
// no frames, so this test starts a virtual X display with a window manager and runs the office's
// steps in a child process of its own on it.
#include "accounts/data_window.h"
#include "main_window/about_window.h"
#include "store/vrn.h"
#include "support/app_fixture.h"
#include "support/child_process.h"
#include "support/wait.h"
#include "ui/window_place_gui.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTemporaryDir>
#include <QWindow>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <poll.h>
#include <xcb/xcb.h>

namespace {

void say(const QString& line)
{
    std::fputs((line + QLatin1Char('\n')).toUtf8().constData(), stdout);
    std::fflush(stdout);
}

// The longest any step may take before the test gives up: a safety net against a hung display,
// never a measure of speed (a loaded machine may be slow at every step).
constexpr int SafetyMs = 90000;

// Waits until the window manager has framed the window and left it in one place for a while.
bool framedAndStill(QWidget* w)
{
    if (!waitUntil([w] { return w->isVisible() && w->windowHandle() && w->windowHandle()->frameMargins().top() > 0; },
                   SafetyMs))
        return false;
    QDeadlineTimer deadline(SafetyMs);
    QRect last = w->windowHandle()->frameGeometry();
    for (;;) {
        QElapsedTimer quiet;
        quiet.start();
        while (quiet.elapsed() < 150)
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        if (w->windowHandle()->frameGeometry() == last)
            return true;
        last = w->windowHandle()->frameGeometry();
        if (deadline.hasExpired())
            return false;
    }
}

// The child: the office on the X display, pressing the Account Manager button again and again.
class FramedOffice : public AppFixture {
public:
    void TestBody() override {}

    // Opens the account manager from the launcher and reports where it stands, then closes it.
    bool openAndClose(About& about, const QString& label)
    {
        about.AccountManagerBtn->click();
        if (!Data::exists() || !framedAndStill(&Data::instance())) {
            say(QStringLiteral("failed the account manager was not framed: ") +
                (Data::exists() ? QStringLiteral("visible %1 margins %2")
                                      .arg(Data::instance().isVisible())
                                      .arg(Data::instance().windowHandle() ? Data::instance().windowHandle()->frameMargins().top() : -1)
                                : QStringLiteral("no window")));
            return false;
        }
        Data& w = Data::instance();
        say(QStringLiteral("%1 client %2 %3 frame %4 %5 saved-before %6")
                .arg(label)
                .arg(w.geometry().left())
                .arg(w.geometry().top())
                .arg(w.windowHandle()->frameGeometry().left())
                .arg(w.windowHandle()->frameGeometry().top())
                .arg(a().WndDataT));
        w.close();
        waitUntil([] { return !Data::exists(); }, SafetyMs);
        say(QStringLiteral("%1 saved %2 %3").arg(label, a().WndDataL, a().WndDataT));
        return true;
    }

    int run(const QStringList&)
    {
        openNewDataFile();
        About& about = About::instance();
        about.show();
        if (!framedAndStill(&about)) {
            say(QStringLiteral("failed no window manager framed the main window"));
            return 2;
        }
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        say(QStringLiteral("area %1 %2").arg(area.left()).arg(area.top()));

        // Twelve reopenings from a remembered place.
        a().WndDataL = QStringLiteral("150");
        a().WndDataT = QStringLiteral("200");
        for (int i = 1; i <= 12; ++i)
            if (!openAndClose(about, QStringLiteral("open%1").arg(i)))
                return 3;
        // Remembered places at and above the screen's top edge, as an edited position file has them.
        for (const char* top : {"0", "-40"}) {
            a().WndDataT = QLatin1String(top);
            if (!openAndClose(about, QStringLiteral("top%1").arg(QLatin1String(top))))
                return 3;
        }
        delete &about;
        say(QStringLiteral("done"));
        return 0;
    }
};

[[maybe_unused]] const bool registered = ChildProcess::add("framed-office", [](const QStringList& args) {
    FramedOffice office;
    return office.run(args);
});

// A process the test started, ended when the test ends. What it writes that the test does not
// read goes to the test's own output: a pipe nobody reads while the test waits for the office
// would stop the display or the window manager once it filled up.
class Started {
public:
    Started(const QString& program, const QStringList& arguments, QProcess::ProcessChannelMode channels,
            const QProcessEnvironment& env = {})
    {
        if (!env.isEmpty())
            m_process.setProcessEnvironment(env);
        m_process.setProcessChannelMode(channels);
        m_process.setProgram(program);
        m_process.setArguments(arguments);
        m_process.start();
        m_started = m_process.waitForStarted(10000);
    }
    ~Started()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.terminate();
            if (!m_process.waitForFinished(5000)) {
                m_process.kill();
                m_process.waitForFinished(5000);
            }
        }
    }
    bool started() const { return m_started; }
    QProcess& process() { return m_process; }

private:
    QProcess m_process;
    bool m_started = false;
};

// Waits until a window manager frames windows on the X display: a probe window of the test's own
// is mapped and the wait ends when the manager has put it in a frame and marked it managed
// (WM_STATE). A manager announcing itself (_NET_SUPPORTING_WM_CHECK) is not enough: openbox
// announces itself early in its start, and a window mapped while it is still starting can sit in
// its queue unhandled until some later X event wakes it, so on a loaded machine the office's
// first window could stay without a frame for good. While no answer comes, the wait changes a
// property of the root window now and then: an X event that every manager listens to, which wakes
// one that has stalled so. The wait sleeps on the display's events; false (and why) when the
// manager did not frame the probe in time. The probe is gone before this returns.
bool windowManagerFramesWindows(const QString& display, QString* why)
{
    int screenNumber = 0;
    const std::unique_ptr<xcb_connection_t, void (*)(xcb_connection_t*)> c(
        xcb_connect(display.toLocal8Bit().constData(), &screenNumber), xcb_disconnect);
    if (xcb_connection_has_error(c.get())) {
        *why = QStringLiteral("no connection to the display ") + display;
        return false;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(c.get()));
    for (int i = 0; i < screenNumber && screens.rem > 0; ++i)
        xcb_screen_next(&screens);
    const xcb_window_t root = screens.data->root;
    const auto atom = [&](const char* name) -> xcb_atom_t {
        const std::unique_ptr<xcb_intern_atom_reply_t, void (*)(void*)> reply(
            xcb_intern_atom_reply(c.get(), xcb_intern_atom(c.get(), 0, std::strlen(name), name), nullptr), free);
        return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    };
    const xcb_atom_t wmState = atom("WM_STATE");
    const xcb_atom_t wake = atom("_LUNCHROOM_TEST_WAKE");
    if (wmState == XCB_ATOM_NONE || wake == XCB_ATOM_NONE) {
        *why = QStringLiteral("the display answered no atom");
        return false;
    }

    // Events about the probe (its frame, its WM_STATE) are what the wait sleeps on.
    const xcb_window_t probe = xcb_generate_id(c.get());
    const uint32_t events = XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(c.get(), XCB_COPY_FROM_PARENT, probe, root, 0, 0, 64, 64, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      screens.data->root_visual, XCB_CW_EVENT_MASK, &events);
    xcb_map_window(c.get(), probe);
    xcb_flush(c.get());
    const auto framed = [&] {
        const std::unique_ptr<xcb_get_property_reply_t, void (*)(void*)> state(
            xcb_get_property_reply(c.get(), xcb_get_property(c.get(), 0, probe, wmState, XCB_GET_PROPERTY_TYPE_ANY, 0, 2),
                                   nullptr),
            free);
        const std::unique_ptr<xcb_query_tree_reply_t, void (*)(void*)> tree(
            xcb_query_tree_reply(c.get(), xcb_query_tree(c.get(), probe), nullptr), free);
        return state && state->type != XCB_ATOM_NONE && tree && tree->parent != root;
    };

    // How long the display may stay quiet before the manager is woken again: it only decides how
    // soon a stalled manager carries on, never whether the wait succeeds.
    constexpr int WakeEveryMs = 250;
    QDeadlineTimer deadline(SafetyMs);
    uint32_t wakes = 0;
    while (!framed()) {
        xcb_generic_event_t* event = xcb_poll_for_event(c.get());
        while (!event) {
            if (xcb_connection_has_error(c.get())) {
                *why = QStringLiteral("the display closed the connection");
                return false;
            }
            if (deadline.hasExpired()) {
                *why = QStringLiteral("no window manager framed a window on the display");
                return false;
            }
            pollfd fd{xcb_get_file_descriptor(c.get()), POLLIN, 0};
            if (poll(&fd, 1, static_cast<int>(std::min<qint64>(deadline.remainingTime(), WakeEveryMs))) == 0) {
                ++wakes;
                xcb_change_property(c.get(), XCB_PROP_MODE_REPLACE, root, wake, XCB_ATOM_CARDINAL, 32, 1, &wakes);
                xcb_flush(c.get());
            }
            event = xcb_poll_for_event(c.get());
        }
        free(event);
    }
    // The manager hears of the probe's end before anything the office asks of it: the X server
    // sends each client its events in the order it carried out the requests, and the round trip
    // makes sure it has carried out this one before the office starts.
    xcb_destroy_window(c.get(), probe);
    free(xcb_get_input_focus_reply(c.get(), xcb_get_input_focus(c.get()), nullptr));
    return true;
}

// Numbers of a reported line: "open3 client 150 200 frame 149 178 ..." -> {150, 200, 149, 178}.
QList<int> numbers(const QString& line)
{
    QList<int> out;
    static const QRegularExpression number(QStringLiteral("(?<=\\s)-?\\d+"));
    for (auto it = number.globalMatch(line); it.hasNext();)
        out << it.next().captured().toInt();
    return out;
}

TEST(WindowFramesUnderAWindowManager, TheAccountManagerReopensWhereItClosedWithItsTitleBarOnTheScreen)
{
    // The virtual display: Xvfb picks a free display number and writes it to its output.
    Started display(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                                             QStringLiteral("0"), QStringLiteral("1280x1024x24"),
                                             QStringLiteral("-nolisten"), QStringLiteral("tcp")},
                    QProcess::ForwardedErrorChannel);
    ASSERT_TRUE(display.started()) << "Xvfb is missing (scripts/packages.txt installs it)";
    QString number;
    QDeadlineTimer deadline(SafetyMs);
    while (number.isEmpty() && !deadline.hasExpired() && display.process().state() == QProcess::Running) {
        display.process().waitForReadyRead(100);
        if (display.process().canReadLine())
            number = QString::fromUtf8(display.process().readLine()).trimmed();
    }
    ASSERT_FALSE(number.isEmpty()) << "Xvfb gave no display";

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), QLatin1Char(':') + number);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    // The window manager reads its settings and writes its log in folders of this test alone, so
    // that a developer's own settings change no frame and the two copies of this test that run at
    // once share no file.
    const QTemporaryDir managerHome;
    ASSERT_TRUE(managerHome.isValid());
    QProcessEnvironment managerEnv = env;
    managerEnv.insert(QStringLiteral("XDG_CONFIG_HOME"), managerHome.filePath(QStringLiteral("config")));
    managerEnv.insert(QStringLiteral("XDG_CACHE_HOME"), managerHome.filePath(QStringLiteral("cache")));
    Started manager(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")}, QProcess::ForwardedChannels, managerEnv);
    ASSERT_TRUE(manager.started()) << "openbox is missing (scripts/packages.txt installs it)";
    // The office starts only once the window manager frames windows: its first window must not
    // reach the manager while the manager is still starting.
    QString why;
    ASSERT_TRUE(windowManagerFramesWindows(QLatin1Char(':') + number, &why))
        << why.toStdString() << "; openbox " << (manager.process().state() == QProcess::Running ? "runs" : "has ended");

    QProcess office;
    office.setProcessEnvironment(env);
    office.setProgram(QCoreApplication::applicationFilePath());
    office.setArguments(ChildProcess::arguments("framed-office", {}));
    office.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    office.start();
    ASSERT_TRUE(office.waitForFinished(4 * SafetyMs)) << "the office on the X display did not finish";
    const QStringList lines = QString::fromUtf8(office.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_TRUE(lines.contains(QStringLiteral("done"))) << lines.join(QLatin1Char('\n')).toStdString();

    QHash<QString, QList<int>> at;  // label -> client left, top, frame left, top
    QList<int> area;
    for (const QString& line : lines) {
        const QString label = line.section(QLatin1Char(' '), 0, 0);
        if (label == QLatin1String("area"))
            area = numbers(line);
        else if (line.section(QLatin1Char(' '), 1, 1) == QLatin1String("client"))
            at.insert(label, numbers(line).mid(0, 4));
    }
    ASSERT_EQ(area.size(), 2);
    for (int i = 1; i <= 12; ++i) {
        const QList<int> p = at.value(QStringLiteral("open%1").arg(i));
        ASSERT_EQ(p.size(), 4) << i;
        // Where it was put the first time, and a real frame with a title bar above the client area.
        EXPECT_EQ(p.mid(0, 2), (QList<int>{150, 200})) << "opening " << i;
        EXPECT_LT(p[3], p[1]) << "opening " << i << ": no title bar above the client area";
    }
    for (const char* label : {"top0", "top-40"}) {
        const QList<int> p = at.value(QLatin1String(label));
        ASSERT_EQ(p.size(), 4) << label;
        EXPECT_GE(p[3], area[1]) << label << ": the title bar is above the screen";
        EXPECT_EQ(p[0], 150) << label;
    }
    // What the window saved is what it showed: closing again at once changes nothing.
    EXPECT_TRUE(lines.contains(QStringLiteral("open12 saved 150 200"))) << lines.join(QLatin1Char('\n')).toStdString();
}

}  // namespace
