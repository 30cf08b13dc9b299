/*
 * A fixed-size, application-modal window that shows the progress state its handle passes to
 * showState, appearing on the first call. Closing it tells the handle and then disposes of the
 * window.
 */
#include "ui/uploading_progress_window.h"

#include "ui/progress_window.h"

#include <QCloseEvent>

ProgressWindow::ProgressWindow(ProgressHandle* handle) : QWidget(nullptr), m_handle(handle)
{
    setObjectName(QStringLiteral("ProgressWindow"));
    setWindowTitle(QStringLiteral("Uploading..."));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::WindowMinimizeButtonHint);
    setWindowModality(Qt::ApplicationModal);
    setFixedSize(400, 118);
    StaticText1 = new QLabel(QStringLiteral("File:"), this);
    StaticText1->setObjectName(QStringLiteral("StaticText1"));
    StaticText1->setGeometry(20, 14, 49, 20);
    file = new QLabel(this);
    file->setObjectName(QStringLiteral("file"));
    file->setGeometry(81, 14, 299, 20);
    status = new QLabel(this);
    status->setObjectName(QStringLiteral("status"));
    status->setGeometry(20, 46, 360, 20);
    bar = new QProgressBar(this);
    bar->setObjectName(QStringLiteral("bar"));
    bar->setGeometry(20, 78, 360, 20);
    bar->setRange(0, 100);
    bar->setValue(0);
    bar->setTextVisible(false);
}

void ProgressWindow::showState(const ProgressState& state, bool repaint)
{
    setWindowTitle(state.title);
    applyProgressBar(bar, state);
    if (isHidden())
        show();
    // Paints at once, so progress shows even while a job keeps the event loop from running; the
    // parameter hides the method's name, hence the qualified call.
    if (repaint)
        QWidget::repaint();
}

void ProgressWindow::closeEvent(QCloseEvent* event)
{
    QWidget::closeEvent(event);
    // Only the window the handle currently displays reports the close. Deletion waits for the
    // event loop because this handler is still running on the object.
    if (m_handle && m_handle->display() == this) {
        m_handle->closedByUser();
        deleteLater();
    }
}

ProgressWindow* ProgressWindow::of(ProgressHandle& handle)
{
    // Null when the handle has no display or one of another type.
    return dynamic_cast<ProgressWindow*>(handle.display());
}
