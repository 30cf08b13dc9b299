#pragma once

#include "ui/report_layout.h"

// The printed form of the monthly roster: eight bold column labels, the run date and page number
// in the page header, one line of eight fields per roster row with a rule under it.
class ApplicationRosterReport : public Report {
public:
    // The title prints centred in the page header of every page (empty: nothing).
    explicit ApplicationRosterReport(const QString& title = QString());
};
