#pragma once

#include "ui/elastic_engine_gui.h"

#include <QWidget>

// A window whose controls and text grow and shrink with it. When it first opens it records every
// control (Open runs after the recording); from then on every change of its size rescales each
// control from its record. While the Control key is held during a resize the window keeps its
// proportions.
class ElasticWindow : public QWidget {
    Q_OBJECT
public:
    explicit ElasticWindow(QWidget* parent = nullptr);

    virtual void Ignore(const QString& name, bool value) { m_engine.Ignore(name, value); }
    virtual bool IsBeingIgnored(const QString& name) { return m_engine.IsBeingIgnored(name); }
    virtual void ResetSize() { m_engine.ResetSize(); }
    virtual void ResizeFonts(bool value, bool apply) { m_engine.ResizeFonts(value, apply); }
    virtual void ResizeMode(qint64 mode) { m_engine.ResizeMode(mode); }
    virtual QString Version() const { return QStringLiteral("2.1"); }

    // The handlers of the window's open, resized and resizing notifications.
    virtual void Event_Open();
    virtual void Event_Resized();
    virtual void Event_Resizing();

    // The recording, for inspection.
    const ElasticEngine& elastic() const { return m_engine; }
    double aspectRatio() const { return m_dAspectRatio; }

protected:
    // The events raised to the window built on this class, after the class's own work.
    virtual void Open() {}
    virtual void Resized() {}
    virtual void Resizing() {}

    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    ElasticEngine m_engine;
    double m_dAspectRatio = 0;
    bool m_opened = false;
    bool m_inResize = false;
};
