#pragma once

#include <QString>
#include <functional>
#include <memory>

// What a progress window shows; every text and number is put there by the job that shows it.
struct ProgressState {
    QString title;
    QString stage;        // the label above the bar (Progress.NameT); "" in a fresh window
    qint64 maximum = 100; // 0: the job does not count its items (indeterminate activity)
    qint64 value = 0;
};

// A progress window as a long job drives it: the shared `Progress` window (shared()), the
// "Uploading..." window (sharedUploading()), or a private `Progress` a job makes for itself.
// Touching a closed window opens a fresh one with the layout's state; closing it forgets
// everything. The windows themselves are made by the widget layer (setDisplayFactory); without
// one (core tests) the handle keeps the state alone, so a test can read what a job showed.
class ProgressHandle {
public:
    enum class Kind { Progress, Uploading };

    explicit ProgressHandle(Kind kind = Kind::Progress);
    ~ProgressHandle();
    ProgressHandle(const ProgressHandle&) = delete;
    ProgressHandle& operator=(const ProgressHandle&) = delete;

    void show();
    void setTitle(const QString& title);
    void setStage(const QString& text);
    void setMaximum(qint64 maximum);
    void setValue(qint64 value);
    // Forces a repaint now: the job's loop keeps the main thread busy.
    void refresh();
    void close();

    bool isOpen() const { return m_open; }
    Kind kind() const { return m_kind; }
    const ProgressState& state() const { return m_state; }
    // The layout's state of a fresh window of this kind.
    static ProgressState fresh(Kind kind);

    // The shared instances, reached by every job.
    static ProgressHandle& shared();
    static ProgressHandle& sharedUploading();

    // The widget side of one open window.
    class Display {
    public:
        virtual ~Display() = default;
        virtual void showState(const ProgressState& state, bool repaint) = 0;
    };
    using DisplayFactory = std::function<std::unique_ptr<Display>(ProgressHandle& handle)>;
    static void setDisplayFactory(DisplayFactory factory);
    // The widget tells its handle that the user closed the window by its close box.
    void closedByUser();
    Display* display() const { return m_display.get(); }

private:
    void touch();
    void push(bool repaint = false);

    Kind m_kind;
    bool m_open = false;
    ProgressState m_state;
    std::unique_ptr<Display> m_display;
};
