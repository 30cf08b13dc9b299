/*
 * Prints class lists by filling the app's shared work table row by row with SetWorkRow, setting
 * ReportName and then calling ReportBody with the number of rows to draw. A job is named, opened
 * with OpenPrinter and closed with end(). Because every list goes through the same table and the
 * same name, each one is filled and drawn before the next overwrites it.
 */
#include "list_reports/class_list_print.h"

#include "app/app.h"
#include "list_reports/list_report_print.h"
#include "store/list_condition.h"
#include "store/row_sink.h"
#include "store/vrn.h"
#include "ui/printing.h"

#include <algorithm>

namespace ClassListPrint {

using ListReports::SetWorkRow;

bool doClassLists(const QStringList& classes, bool balances)
{
    App& a = app();
    if (classes.isEmpty()) {
        a.ui().beep();
        a.ui().beep();
        return false;
    }
    Printing::NameJob(QStringLiteral("Class Lists"));
    auto g = Printing::OpenPrinter();
    if (!g)
        return false;
    bool printed = false;
    for (const QString& name : classes) {
        VectorRowSink list;
        if (a.RDB)
            a.RDB->DisplayClassList(ListCondition::fixed("Teacher = ?", {name}), list, balances);
        if (list.rows.isEmpty())
            continue;
        // Column 1 holds the last name. The sort is stable, so accounts whose last names differ
        // only in letter case, or not at all, keep the order the store gave them.
        std::stable_sort(list.rows.begin(), list.rows.end(), [](const QStringList& x, const QStringList& y) {
            return x.value(1).compare(y.value(1), Qt::CaseInsensitive) < 0;
        });
        // Each class on a page of its own; a class without accounts takes no page, so no blank
        // sheet follows when the last classes are empty.
        if (printed)
            g->nextPage();
        a.ReportName = QStringLiteral("Class List For ") + name;
        const int n = static_cast<int>(list.rows.size());
        for (int r = 1; r <= n; ++r) {
            const QStringList& row = list.rows.at(r - 1);
            SetWorkRow(r, row.value(0), row.value(1) + QStringLiteral(", ") + row.value(2), QString(),
                       balances ? row.value(3) : QString());
        }
        a.ReportBody(g.get(), n, n);
        printed = true;
    }
    g->end();
    return true;
}

bool printClassNameList()
{
    App& a = app();
    // Names start at index 1 and entry 0 is not printed: 4 entries give m = 3 and work rows 1 to
    // 3.
    const int m = static_cast<int>(a.Teachers.size()) - 1;
    for (int i = 1; i <= m; ++i)
        SetWorkRow(i, a.Teachers.at(i));
    Printing::NameJob(QStringLiteral("Class Names"));
    auto g = Printing::OpenPrinter();
    if (!g)
        return false;
    a.ReportName = QStringLiteral("Class Name List");
    a.ReportBody(g.get(), m, m);
    g->end();
    return true;
}

}  // namespace ClassListPrint
