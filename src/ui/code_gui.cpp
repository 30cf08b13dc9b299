/*
 * Connects real widgets to the widget-free operations: it reads a window's geometry or a list
 * box's texts into plain values and passes them on.
 */
#include "ui/code_gui.h"

#include "ui/code.h"
#include "ui/zrm.h"

#include <QGuiApplication>
#include <QHeaderView>
#include <QScreen>
#include <QTreeWidget>
#include <QWidget>

namespace Code {

void CenterStage(QWidget* window)
{
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!window || !screen)
        return;
    const QSize available = screen->availableGeometry().size();
    const QPoint at = CenterStagePosition(available, QRect(window->pos(), window->size()));
    window->move(at);
}

ListTable ListTableOf(const QTreeWidget* list)
{
    ListTable t;
    if (!list)
        return t;
    t.name = list->objectName();
    // The header's own hidden flag is read, so the answer does not depend on whether the window is
    // on screen.
    t.hasHeading = !list->header()->isHidden();
    t.columnCount = list->columnCount();
    for (int c = 0; c < t.columnCount; ++c)
        t.headings << (list->headerItem() ? list->headerItem()->text(c) : QString());
    // Only top-level items become rows; nested items are not read.
    for (int r = 0; r < list->topLevelItemCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < t.columnCount; ++c)
            cells << list->topLevelItem(r)->text(c);
        t.rows << cells;
    }
    return t;
}

void ListExport(const QTreeWidget* list)
{
    // The ListTable argument selects the overload from code.h, so this does not call itself.
    ListExport(ListTableOf(list));
}

}  // namespace Code

namespace ZRM {

bool WriteTabTextFile(const QTreeWidget* list)
{
    return WriteTabTextFile(Code::ListTableOf(list));
}

}  // namespace ZRM
