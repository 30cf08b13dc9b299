/*
 * Keeps a progress window's state and passes each change to its display. The setters share one
 * path: touch() opens a closed window, the field changes, and push() hands over the whole state.
 * Both ways of closing reset the state, so nothing carries over to the next job.
 */
#include "ui/progress.h"

#include <QCoreApplication>

namespace {

ProgressHandle::DisplayFactory& factory()
{
    // Built on first use, so a factory can be set even while other static objects are being
    // constructed.
    static ProgressHandle::DisplayFactory f;
    return f;
}

}  // namespace

ProgressHandle::ProgressHandle(Kind kind) : m_kind(kind), m_state(fresh(kind)) {}

ProgressHandle::~ProgressHandle()
{
    // The shared windows outlive the application object at program end; their widgets are gone
    // with it by then.
    if (!QCoreApplication::instance())
        (void)m_display.release();
    close();
}

ProgressState ProgressHandle::fresh(Kind kind)
{
    ProgressState s;
    s.title = kind == Kind::Progress ? QStringLiteral("Progress") : QStringLiteral("Uploading...");
    return s;
}

ProgressHandle& ProgressHandle::shared()
{
    static ProgressHandle h(Kind::Progress);
    return h;
}

ProgressHandle& ProgressHandle::sharedUploading()
{
    static ProgressHandle h(Kind::Uploading);
    return h;
}

void ProgressHandle::setDisplayFactory(DisplayFactory f)
{
    factory() = std::move(f);
}

void ProgressHandle::touch()
{
    if (m_open)
        return;
    // Set before the factory runs, so a factory that calls back into this handle does not make a
    // second display.
    m_open = true;
    m_state = fresh(m_kind);
    if (factory())
        m_display = factory()(*this);
}

void ProgressHandle::push(bool repaint)
{
    if (m_display)
        m_display->showState(m_state, repaint);
}

void ProgressHandle::show()
{
    touch();
    push();
}

void ProgressHandle::setTitle(const QString& title)
{
    touch();
    m_state.title = title;
    push();
}

void ProgressHandle::setStage(const QString& text)
{
    touch();
    m_state.stage = text;
    push();
}

void ProgressHandle::setMaximum(qint64 maximum)
{
    touch();
    // The value stays as it was; a job that starts a new count in an open window must set it back
    // itself.
    m_state.maximum = maximum;
    push();
}

void ProgressHandle::setValue(qint64 value)
{
    touch();
    m_state.value = value;
    push();
}

void ProgressHandle::refresh()
{
    touch();
    push(true);
}

void ProgressHandle::close()
{
    m_display.reset();
    m_open = false;
    m_state = fresh(m_kind);
}

void ProgressHandle::closedByUser()
{
    // The widget is going away by itself; forget it without deleting it twice.
    (void)m_display.release();
    m_open = false;
    m_state = fresh(m_kind);
}
