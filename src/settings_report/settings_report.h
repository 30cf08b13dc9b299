#pragma once

// The one-page printout of the school's main settings: tracks, category codes, till switches,
// the meal flag, the balance display, the meal and milk prices and the a la carte items.
namespace ZRM {

// Sets App.ReportName to "Preferences Report", reloads the teacher and grade lists and prints the
// page from the settings held in App. A cancelled printer dialog prints nothing.
void PrintPreferences();

}  // namespace ZRM
