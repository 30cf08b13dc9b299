#pragma once

#include "ui/list_table.h"

#include <QDate>
#include <QRect>
#include <QSize>
#include <QString>
#include <QVariant>

// Small shared helpers of the program's windows.
namespace ZRM {

// The track number (as text) of the list wizard's latest bulk track change; empty until the first.
extern QString Track;

// Reads the twenty window places of the window-position file "Wnds.zrm" in the program's folder
// into App, one per line (left and top of each window in turn); a missing file changes nothing.
// Each place is clamped to the screens (WindowPlace); a line that is no whole number gives none.
void ReadWindows();
// How much of a window placed at a saved corner stays on the screens at least.
inline constexpr QSize kWindowPlaceReach{100, 60};
// The united available area of the screens; an invalid rectangle without a display.
QRect ScreensArea();
// One line of the window-position file as a place: the whole number it begins with, clamped so
// that the window's corner lies in the area with kWindowPlaceReach of it visible (a top when top
// is set, else a left); the empty text for a line that begins with no number.
QString WindowPlace(const QString& text, bool top, const QRect& area);
// Adds the teacher and grade names kept in the settings to App.Teachers and App.Grades.
void ReadTeachers();
// Loads the stored letter text into App.msgtext.
void ReadMessage();

// The address of the online manual's page for the window of the given title.
QString ManualUrl(const QString& windowTitle);
// The manual's start folder; every page address begins with it.
QString ManualBase();
// Hands a web page to the system's browser. Where none takes it (no browser, no desktop), says
// so in a message that names the address, so the user can open it elsewhere; false then.
bool OpenWebPage(const QString& url);

// Waits the given number of ticks (sixty a second) without handling user input.
void Pause(qint64 ticks);
// The text itself when it has at least one character, else "0".
QString isLen(const QString& text);
// The separator of the program's folder path texts (App.ExternalsLocation + "Backup" + Divider()
// names the backup folder). Folder texts use "/", which Qt reads on every platform.
QString Divider();
// Two digits for numbers below ten ("07"), the plain digits otherwise.
QString pad(qint64 n);
qint64 Inc(qint64 n);

// The first day of account history that goes into the upload file, in quotation marks
// ('yyyy-mm-dd'). Prefer RangeDate() and bind it as a value.
QString Range();
// The same day as a date: today less the days of setting 331 when that is 1 to 29, otherwise
// less 15 days for schools of more than 1000 students and 30 days for the others.
QDate RangeDate();
// The rule of RangeDate for a given day, setting value and student count.
QDate RangeDateFor(const QDate& today, const QVariant& historyDays, qint64 studentCount);

// Saves a list as a tab-separated text file ("Meal Stats " + today + ".txt" proposed): the heading
// line, then one line per row. True when written or when the user cancelled the dialog; false
// when writing failed.
bool WriteTabTextFile(const ListTable& list);

// Deletes a folder with everything in it: files (links as links, never what they point to)
// before subfolders, the folder itself last and only once it is empty. Returns 0 on success or
// when the folder does not exist, else the system's error code of the first deletion that failed;
// without keepGoing it stops at that failure.
qint64 DeleteEntireFolder(const QString& folder, bool keepGoing);

}  // namespace ZRM
