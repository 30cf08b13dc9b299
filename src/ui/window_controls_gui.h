#pragma once

#include <QString>
#include <QWidget>

// What the windows built in code share when they lay themselves out.
namespace WindowControls {

// A control created on its parent at its designed place, named so tests can find it.
template <typename W>
W* place(QWidget* parent, const char* name, int left, int top, int width, int height)
{
    auto* w = new W(parent);
    w->setObjectName(QLatin1String(name));
    w->setGeometry(left, top, width, height);
    return w;
}

// A window of its own at its designed size that the user may resize, minimize and maximize; it is
// deleted when it closes.
inline void setUpSizable(QWidget* window, const QString& title, int width, int height)
{
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowTitle(title);
    window->setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint |
                           Qt::WindowMaximizeButtonHint);
    window->resize(width, height);
    window->setMinimumSize(64, 64);
}

}  // namespace WindowControls
