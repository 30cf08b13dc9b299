#include "ui/window_place_gui.h"

#include "app/app.h"
#include "ui/code_gui.h"
#include "ui/zrm.h"

#include <QApplication>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace WindowPlaces {

void save(const QWidget* window, QString& left, QString& top)
{
    // geometry() of a window is its client area on the desktop; pos() and x()/y() would be the
    // frame's corner once the window manager has framed it.
    const QPoint corner = window->geometry().topLeft();
    left = QString::number(corner.x());
    top = QString::number(corner.y());
}

QPoint fitOnScreens(const QPoint& client, const QMargins& frame, const QRect& area)
{
    if (!area.isValid())
        return client;
    const auto fit = [](int value, int low, int high) { return std::clamp(value, low, std::max(low, high)); };
    return {fit(client.x(), area.left() + frame.left(), area.right() - ZRM::kWindowPlaceReach.width()),
            fit(client.y(), area.top() + frame.top(), area.bottom() - ZRM::kWindowPlaceReach.height())};
}

QMargins knownFrameMargins()
{
    QMargins known;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (!w->isVisible() || !w->windowHandle())
            continue;
        const QMargins m = w->windowHandle()->frameMargins();
        known = QMargins(std::max(known.left(), m.left()), std::max(known.top(), m.top()),
                         std::max(known.right(), m.right()), std::max(known.bottom(), m.bottom()));
    }
    return known;
}

void restore(QWidget* window, const QString& left, const QString& top)
{
    if (top.isEmpty())
        return;
    const QPoint wanted(static_cast<int>(NumericValue(left)), static_cast<int>(NumericValue(top)));
    QMargins frame = window->windowHandle() ? window->windowHandle()->frameMargins() : QMargins();
    if (frame.isNull())
        frame = knownFrameMargins();
    // setGeometry places the client area (move() would place the frame, or the client area
    // while the window manager has not framed the window yet).
    window->setGeometry(QRect(fitOnScreens(wanted, frame, ZRM::ScreensArea()), window->size()));
}

void centreOn(QWidget* window, const QWidget* owner)
{
    if (!owner || !owner->isVisible()) {
        Code::CenterStage(window);
        return;
    }
    QRect place(QPoint(), window->size());
    place.moveCenter(owner->geometry().center());
    QMargins frame = window->windowHandle() ? window->windowHandle()->frameMargins() : QMargins();
    if (frame.isNull())
        frame = knownFrameMargins();
    window->setGeometry(QRect(fitOnScreens(place.topLeft(), frame, ZRM::ScreensArea()), window->size()));
}

}  // namespace WindowPlaces
