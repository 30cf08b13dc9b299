#include "ui/code_gui.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace Code {

void CenterStage(QWidget* window)
{
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!window || !screen)
        return;
    const QRect area = screen->availableGeometry();
    const QSize size = window->frameGeometry().size();
    window->move(area.left() + (area.width() - size.width()) / 2, area.top() + (area.height() - size.height()) / 2);
}

}  // namespace Code
