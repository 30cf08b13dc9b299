#pragma once

#include "ui/progress.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QProgressBar>
#include <QWidget>
#include <optional>

// The shared progress window of long jobs: a label for the stage and a bar. It has no code of
// its own: jobs drive it through a ProgressHandle (ProgressHandle::shared() or a private one).
class Progress : public QWidget, public ProgressHandle::Display {
    Q_OBJECT
public:
    explicit Progress(ProgressHandle* handle = nullptr);

    QLabel* NameT;
    QProgressBar* ProgressBar1;

    void showState(const ProgressState& state, bool repaint) override;

    // Makes the widget layer draw every progress window from now on.
    static void install();
    // The open window of a handle, or null.
    static Progress* of(ProgressHandle& handle);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // What the last repaint drew besides the bar's fill: the bar repaints itself when its fill
    // changes by a pixel, so a job's refresh repaints the window only when something else did.
    struct Painted {
        QString title;
        QString stage;
        int minimum = 0;
        int maximum = 0;
        bool operator==(const Painted&) const = default;
    };

    ProgressHandle* m_handle;
    bool m_closingByCode = false;
    std::optional<Painted> m_painted;
    // The bar's maximum and fill in pixels as last handed to it: a value that moves the fill by
    // less than a pixel shows nothing new, and asking the bar costs it style computations.
    qint64 m_barMaximum = -1;
    qint64 m_barFill = -1;
    // When the bar was last drawn, and whether it holds a fill not drawn yet.
    static constexpr qint64 kFrameMs = 40;
    QElapsedTimer m_barDrawn;
    bool m_barBehind = false;

public:
    ~Progress() override;
};

// Shows a progress bar's value as the fraction value / maximum; a maximum of 0 or less shows
// indeterminate activity.
void applyProgressBar(QProgressBar* bar, const ProgressState& state);
