#pragma once

#include <QString>
#include <QStringList>

// Printing from the class lists window: one class list per chosen class, or the list of every
// class name of the settings.
namespace ClassListPrint {

// Prints one class list per class name, in the order given, each on a page of its own: the
// accounts of the class sorted by last name, with their balances when asked. A class without
// accounts is skipped (no page). An empty list of names beeps twice. False when nothing was
// printed (no names, or the printer dialog cancelled).
bool doClassLists(const QStringList& classes, bool balances);

// Fills App.Work with the class name list (rows 1 to the number of class names) and prints it
// under "Class Name List". False when the printer dialog was cancelled.
bool printClassNameList();

}  // namespace ClassListPrint
