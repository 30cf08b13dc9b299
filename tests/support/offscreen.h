#pragma once

#include <QApplication>
#include <QKeyEvent>
#include <QList>
#include <QMouseEvent>
#include <QPointer>
#include <QTreeWidget>
#include <QWidget>

// Events as the window system delivers them, for windows driven offscreen.
namespace offscreen {
inline void settle()
{
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
inline void key(QWidget* w, int key, const QString& text = {})
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(w, &release);
}
// Types letters, digits and other characters one key at a time.
inline void type(QWidget* w, const QString& text)
{
    for (QChar c : text)
        key(w, c.isDigit() ? Qt::Key_0 + (c.unicode() - '0') : c.isLetter() ? Qt::Key_A + (c.toUpper().unicode() - 'A') : c.unicode(),
            QString(c));
}
// Deletes the program's windows a test left open. Deleting one window can delete another it
// owns, so they are held by guarded pointers.
inline void deleteWorkingWindows()
{
    QList<QPointer<QWidget>> windows;
    for (QWidget* w : QApplication::topLevelWidgets())
        windows.append(w);
    for (const QPointer<QWidget>& w : windows)
        if (w && w->testAttribute(Qt::WA_DeleteOnClose))
            delete w.data();
}
// A double-click on a row of a list, as the mouse makes it: press, release, double-click,
// release, in the middle of the row. The list's window must be shown.
inline void doubleClickRow(QTreeWidget* list, int row)
{
    QWidget* viewport = list->viewport();
    const QPointF at = list->visualItemRect(list->topLevelItem(row)).center();
    const QPointF global = viewport->mapToGlobal(at);
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
                              QEvent::MouseButtonRelease}) {
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, at, global, Qt::LeftButton, held, Qt::NoModifier);
        QApplication::sendEvent(viewport, &event);
    }
}
}  // namespace offscreen
