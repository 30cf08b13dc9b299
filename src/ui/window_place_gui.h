#pragma once

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QString>

class QWidget;

// The place a window remembers between openings (the App.Wnd...L / App.Wnd...T texts): the
// top-left corner of its client area, the part inside the frame and title bar. The window is put
// back by that same corner, so closing and reopening leaves it where it was under any window
// manager; saving the frame's corner and restoring it as the client's would walk the window up
// by one title bar at every opening.
namespace WindowPlaces {

// Stores the window's client corner as two decimal texts.
void save(const QWidget* window, QString& left, QString& top);
// Puts the window's client corner at the remembered place. Nothing happens while top is empty;
// an empty or non-numeric left counts as 0. The place is first kept on the screens (fitOnScreens).
void restore(QWidget* window, const QString& left, const QString& top);

// Centres the window's client area on its owner's, as the owner's message boxes and dialogs
// open, kept on the screens; on the screen's centre when there is no owner shown.
void centreOn(QWidget* window, const QWidget* owner);

// A client corner moved, where needed, so that the window's title bar (the frame margins above
// and left of the client area) lies inside the screens' available area and at least a grip of
// the window stays inside it on the right and bottom. An invalid area changes nothing.
QPoint fitOnScreens(const QPoint& client, const QMargins& frame, const QRect& area);

// The frame margins of the windows shown now (the largest of each side): what a window about to
// be shown will get from the same window manager. None offscreen.
QMargins knownFrameMargins();

}  // namespace WindowPlaces
