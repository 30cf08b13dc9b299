#include "ui/progress_window.h"

#include "ui/uploading_progress_window.h"

#include <QCloseEvent>

Progress::Progress(ProgressHandle* handle) : QWidget(nullptr), m_handle(handle)
{
    setObjectName(QStringLiteral("Progress"));
    setWindowTitle(QStringLiteral("Progress"));
    resize(292, 68);
    NameT = new QLabel(this);
    NameT->setObjectName(QStringLiteral("NameT"));
    NameT->setGeometry(13, 6, 257, 16);
    NameT->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    QFont f = NameT->font();
    f.setPointSize(12);
    NameT->setFont(f);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setGeometry(13, 32, 266, 18);
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    ProgressBar1->setTextVisible(false);
}

Progress::~Progress() = default;

void applyProgressBar(QProgressBar* bar, const ProgressState& state)
{
    if (state.maximum <= 0) {
        bar->setRange(0, 0);  // not counted: indeterminate activity
        return;
    }
    // Bars hold int; very long jobs are shown to scale.
    qint64 max = state.maximum, value = qBound<qint64>(0, state.value, state.maximum);
    while (max > INT_MAX) {
        max /= 2;
        value /= 2;
    }
    bar->setRange(0, static_cast<int>(max));
    bar->setValue(static_cast<int>(value));
}

void Progress::showState(const ProgressState& state, bool repaint)
{
    setWindowTitle(state.title);
    NameT->setText(state.stage);
    const qint64 fill = state.maximum > 0
                            ? static_cast<qint64>(static_cast<double>(qBound<qint64>(0, state.value, state.maximum)) *
                                                  ProgressBar1->width() / static_cast<double>(state.maximum))
                            : -1;
    if (state.maximum <= 0 || state.maximum != m_barMaximum || fill != m_barFill) {
        // A fill that moves again within a frame of the last drawn one is drawn with the next
        // frame: a fast job would otherwise spend more time drawing its bar than working. A new
        // scale and the full bar are drawn at once.
        const bool wait = state.maximum > 0 && state.maximum == m_barMaximum && state.value < state.maximum &&
                          m_barDrawn.isValid() && m_barDrawn.elapsed() < kFrameMs;
        if (wait)
            ProgressBar1->setUpdatesEnabled(false);
        applyProgressBar(ProgressBar1, state);
        if (wait) {
            ProgressBar1->setUpdatesEnabled(true);
            m_barBehind = true;
        } else {
            m_barDrawn.start();
            m_barBehind = false;
        }
        m_barMaximum = state.maximum;
        m_barFill = fill;
    }
    if (isHidden()) {
        show();
        m_painted.reset();
    }
    if (!repaint)
        return;
    // An indeterminate bar moves on every repaint; a counted one redraws its own fill.
    const Painted now{state.title, state.stage, ProgressBar1->minimum(), ProgressBar1->maximum()};
    if (m_painted == now && now.maximum > now.minimum) {
        if (m_barBehind && m_barDrawn.elapsed() >= kFrameMs) {
            ProgressBar1->repaint();
            m_barDrawn.start();
            m_barBehind = false;
        }
        return;
    }
    QWidget::repaint();
    m_painted = now;
    m_barDrawn.start();
    m_barBehind = false;
}

void Progress::closeEvent(QCloseEvent* event)
{
    QWidget::closeEvent(event);
    // Closed by its close box: the job goes on, and its next update opens a fresh window.
    if (m_handle && m_handle->display() == this) {
        m_handle->closedByUser();
        deleteLater();
    }
}

Progress* Progress::of(ProgressHandle& handle)
{
    return dynamic_cast<Progress*>(handle.display());
}

void Progress::install()
{
    ProgressHandle::setDisplayFactory([](ProgressHandle& handle) -> std::unique_ptr<ProgressHandle::Display> {
        if (handle.kind() == ProgressHandle::Kind::Uploading)
            return std::make_unique<ProgressWindow>(&handle);
        return std::make_unique<Progress>(&handle);
    });
}
