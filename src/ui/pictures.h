#pragma once

#include <QImage>

// The program's pictures: the meal banners of the lunchroom window, the Code 39 patterns of the
// digits and of the start and stop character, the help button's icon and the main window's
// backdrop. They are drawn by the program itself on first use and kept; every later call
// returns the kept picture.
namespace Pictures {

QImage Lunchh();
QImage Breakfast();
QImage Snack();
QImage Zero1();
QImage one1();
QImage Two1();
QImage Three1();
QImage Four1();
QImage Five1();
QImage Six1();
QImage Seven1();
QImage Eight1();
QImage Nine1();
QImage Asterix1();
QImage QMark();
QImage Startup4();

// The Code 39 pattern of one of the characters 0-9 and "*" (a null picture for any other).
QImage code39Pattern(QChar c);
// How many pictures have been drawn so far (each is drawn once per run).
int drawnCount();

// The step between two barcode characters, in points.
inline constexpr int BarcodeStep = 16;

}  // namespace Pictures
