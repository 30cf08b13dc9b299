#include "ui/elastic_window.h"

#include "app/app.h"

#include <QResizeEvent>
#include <QShowEvent>

ElasticWindow::ElasticWindow(QWidget* parent) : QWidget(parent), m_engine(this)
{
    m_engine.isBeingIgnored = [this](const QString& name) { return IsBeingIgnored(name); };
}

void ElasticWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!m_opened) {
        m_opened = true;
        Event_Open();
    }
}

void ElasticWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (!m_opened || m_inResize)
        return;
    m_inResize = true;
    // Every size change arrives here; one made while the Control key is held is a resize that
    // keeps the proportions, any other a finished resize that takes the new proportions.
    if (app().ui().controlDown())
        Event_Resizing();
    else
        Event_Resized();
    m_inResize = false;
}

void ElasticWindow::Event_Open()
{
    m_engine.InitWin();
    Open();
    m_engine.m_bVisible = true;
    m_engine.ResizeWindow(true);
    m_dAspectRatio = static_cast<double>(width()) / static_cast<double>(height());
}

void ElasticWindow::Event_Resized()
{
    m_engine.ResizeWindow(false);
    Resized();
    m_dAspectRatio = static_cast<double>(width()) / static_cast<double>(height());
}

void ElasticWindow::Event_Resizing()
{
    if (app().ui().controlDown() && m_dAspectRatio > 0)
        resize(width(), static_cast<int>(ElasticMath::lockedHeight(width(), m_dAspectRatio)));
    m_engine.ResizeWindow(false);
    Resizing();
}
