#pragma once

#include <QString>

// Small shared helpers of the program's windows.
namespace ZRM {

// Reads the twenty window places of the window-position file "Wnds.zrm" in the program's folder
// into App, one per line; a missing file changes nothing.
void ReadWindows();

// The text itself when it has at least one character, else "0".
QString isLen(const QString& text);

// The address of the online manual's page for the window of the given title.
QString ManualUrl(const QString& windowTitle);

}  // namespace ZRM
