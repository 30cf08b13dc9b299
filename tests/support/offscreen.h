#pragma once

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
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
// A click on a heading of a list, as the mouse makes it: press and release in the middle of the
// heading. A heading that does not take clicks does nothing, as it does for the user.
inline void clickHeading(QHeaderView* header, int section)
{
    QWidget* viewport = header->viewport();
    const int along = header->sectionViewportPosition(section) + header->sectionSize(section) / 2;
    const QPointF at = header->orientation() == Qt::Horizontal ? QPointF(along, header->height() / 2.0)
                                                               : QPointF(header->width() / 2.0, along);
    const QPointF global = viewport->mapToGlobal(at);
    QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &release);
}
// Picks an item of a pop-up list as the mouse does: the list opens, and a click on the item
// chooses it and closes the list. False when the list did not open.
inline bool pickFromPopup(QComboBox* box, int index)
{
    box->showPopup();
    settle();
    QAbstractItemView* view = box->view();
    if (!view->isVisible())
        return false;
    QWidget* viewport = view->viewport();
    const QModelIndex item = view->model()->index(index, box->modelColumn(), view->rootIndex());
    view->scrollTo(item);
    const QPointF at = view->visualRect(item).center();
    const QPointF global = viewport->mapToGlobal(at);
    QMouseEvent move(QEvent::MouseMove, at, global, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &move);
    QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &release);
    settle();
    return true;
}
}  // namespace offscreen
