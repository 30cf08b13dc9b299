#pragma once

#include <QtGlobal>

class MealPosting;

// The printed meal report of a posting run: the summary page (once, or twice when the school
// prints two master pages), then the list of the report's entries.
namespace MealReportPrint {

// Prints the report of n entries from the run's figures on the posting. printSpecial asks for the
// entry list to be headed track by track; it is cleared afterwards. False when the print dialog
// was cancelled (nothing printed). App.SchoolName holds the school's own name again afterwards,
// also when printing fails part way.
bool doMealReport(MealPosting& p, qint64 n, bool& printSpecial);

// The summary page's ratio of a qualifying count over its enrolment, as printed ("#.00").
double printedRatio(const QString& count, const QString& enrolled);

}  // namespace MealReportPrint
