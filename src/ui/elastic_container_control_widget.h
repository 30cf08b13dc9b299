#pragma once

#include "ui/elastic_engine_gui.h"

#include <QWidget>

// A panel that scales its own controls and their text with its own rectangle. It records its
// controls when it opens (when it or its window is first shown, or when Event_Open is called)
// and rescales them whenever its rectangle changes, also while it is hidden.
class ElasticContainerControl : public QWidget {
    Q_OBJECT
public:
    explicit ElasticContainerControl(QWidget* parent = nullptr);

    virtual void Ignore(const QString& name, bool value) { m_engine.Ignore(name, value); }
    virtual bool IsBeingIgnored(const QString& name) { return m_engine.IsBeingIgnored(name); }
    virtual void ResetSize() { m_engine.ResetSize(); }
    virtual void ResizeFonts(bool value, bool apply) { m_engine.ResizeFonts(value, apply); }
    virtual void ResizeMode(qint64 mode) { m_engine.ResizeMode(mode); }

    virtual void Event_Open();
    virtual void Event_Resized();
    virtual void Event_Resizing();

    // Runs an unforced pass for a rectangle set by code (the toolkit does not notify a hidden
    // panel of it).
    void followGeometry() { m_engine.ResizeWindow(false); }

    bool opened() const { return m_opened; }
    const ElasticEngine& elastic() const { return m_engine; }

protected:
    virtual void Open() {}
    virtual void Resized() {}
    virtual void Resizing() {}

    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;

private:
    void watchWindow();

    ElasticEngine m_engine;
    bool m_opened = false;
    QWidget* m_watched = nullptr;
};
