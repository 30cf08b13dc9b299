/*
 * Shows HTML in one window shared through a file-level pointer. instance() builds the window when
 * the pointer is null; closing it deletes the widget, and the destructor clears the pointer, so
 * the next use starts with a new one.
 */
#include "ui/html_body_viewer_window.h"

#include "app/app.h"
#include "ui/zrm.h"

#include <QDir>
#include <QUrl>
#include <QVBoxLayout>

namespace {
HTMLBodyViewer* g_viewer = nullptr;
}

HTMLBodyViewer::HTMLBodyViewer() : QWidget(nullptr)
{
    setObjectName(QStringLiteral("HTMLBodyViewer"));
    // Without this, closing would only hide the window: g_viewer would stay set and instance()
    // would return it without showing it again.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Untitled"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint);
    resize(870, 592);
    m_viewer = new QTextBrowser(this);
    m_viewer->setObjectName(QStringLiteral("HTMLViewer1"));
    // Links in a letter open in the user's browser.
    m_viewer->setOpenLinks(false);
    connect(m_viewer, &QTextBrowser::anchorClicked, this, [](const QUrl& url) { ZRM::OpenWebPage(url.toString()); });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_viewer);
}

HTMLBodyViewer::~HTMLBodyViewer()
{
    if (g_viewer == this)
        g_viewer = nullptr;
}

HTMLBodyViewer& HTMLBodyViewer::instance()
{
    if (!g_viewer) {
        g_viewer = new HTMLBodyViewer();
        g_viewer->show();
    }
    return *g_viewer;
}

bool HTMLBodyViewer::exists()
{
    return g_viewer != nullptr;
}

QTextBrowser* HTMLBodyViewer::HTMLViewer1()
{
    return instance().m_viewer;
}

void HTMLBodyViewer::loadPage(const QString& html, const QString& baseFolder)
{
    const QString base = baseFolder.isEmpty() ? QDir::currentPath() : baseFolder;
    // The trailing slash marks the base as a folder; without it "logo.png" would resolve beside
    // the folder, not inside it.
    m_viewer->document()->setBaseUrl(QUrl::fromLocalFile(QDir(base).absolutePath() + QLatin1Char('/')));
    m_viewer->setSearchPaths({base});
    m_viewer->setHtml(html);
}
