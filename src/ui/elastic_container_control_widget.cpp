/*
 * Connects a panel's Qt events to its ElasticEngine. The first show of the panel or of its window
 * runs Event_Open, which records the controls, lets Open run and then forces a pass; size changes
 * after that run further passes. The window's show is caught by an event filter that watchWindow
 * moves when the parent changes.
 */
#include "ui/elastic_container_control_widget.h"

#include <QEvent>
#include <QResizeEvent>
#include <QShowEvent>

ElasticContainerControl::ElasticContainerControl(QWidget* parent) : QWidget(parent), m_engine(this)
{
    m_engine.isBeingIgnored = [this](const QString& name) { return IsBeingIgnored(name); };
    watchWindow();
}

void ElasticContainerControl::watchWindow()
{
    QWidget* w = window();
    if (w == m_watched)
        return;
    if (m_watched)
        m_watched->removeEventFilter(this);
    // A panel without a parent is its own window and opens through showEvent alone.
    m_watched = w != this ? w : nullptr;
    if (m_watched)
        m_watched->installEventFilter(this);
}

bool ElasticContainerControl::event(QEvent* event)
{
    if (event->type() == QEvent::ParentChange)
        watchWindow();
    return QWidget::event(event);
}

bool ElasticContainerControl::eventFilter(QObject* watched, QEvent* event)
{
    // The panel opens with its window, also when the panel itself is hidden.
    if (watched == m_watched && event->type() == QEvent::Show && !m_opened)
        Event_Open();
    return QWidget::eventFilter(watched, event);
}

void ElasticContainerControl::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!m_opened)
        Event_Open();
}

void ElasticContainerControl::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (m_opened)
        Event_Resized();
}

void ElasticContainerControl::Event_Open()
{
    if (m_opened)
        return;
    // Set before the work, so a show event raised from within Open does not start a second
    // recording.
    m_opened = true;
    m_engine.InitWin();
    Open();
    m_engine.m_bVisible = true;
    m_engine.ResizeWindow(true);
}

void ElasticContainerControl::Event_Resized()
{
    m_engine.ResizeWindow(false);
    Resized();
}

void ElasticContainerControl::Event_Resizing()
{
    m_engine.ResizeWindow(false);
    Resizing();
}
