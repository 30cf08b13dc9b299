#pragma once

#include <QTextBrowser>
#include <QWidget>

// The preview of a letter body as a web page. One shared window: the first use creates and
// shows it, closing it destroys it.
class HTMLBodyViewer : public QWidget {
    Q_OBJECT
public:
    // The shared window, created (870 x 592, "Untitled") and shown when it is not open.
    static HTMLBodyViewer& instance();
    static bool exists();
    // The viewer of the shared window (opening the window when it is closed).
    static QTextBrowser* HTMLViewer1();

    QTextBrowser* viewer() const { return m_viewer; }
    // Loads page source, relative references resolved against the base folder ("" = the
    // program's working folder).
    void loadPage(const QString& html, const QString& baseFolder);

private:
    HTMLBodyViewer();
    ~HTMLBodyViewer() override;
    QTextBrowser* m_viewer;
};
