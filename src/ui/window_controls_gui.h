#pragma once

#include <QApplication>
#include <QFont>
#include <QString>
#include <QWidget>

// What the windows built in code share when they lay themselves out.
namespace WindowControls {

// The program's font, at a point size of its own (0 keeps the size) and bold when asked.
inline QFont systemFont(int size = 0, bool bold = false)
{
    QFont f = QApplication::font();
    if (size > 0)
        f.setPointSize(size);
    f.setBold(bold);
    return f;
}

// A control created on its parent at its designed place, named so tests can find it.
template <typename W>
W* place(QWidget* parent, const char* name, int left, int top, int width, int height)
{
    auto* w = new W(parent);
    w->setObjectName(QLatin1String(name));
    w->setGeometry(left, top, width, height);
    return w;
}

// The same in a font of its own.
template <typename W>
W* place(QWidget* parent, const char* name, int left, int top, int width, int height, const QFont& font)
{
    W* w = place<W>(parent, name, left, top, width, height);
    w->setFont(font);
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
