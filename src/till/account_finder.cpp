/*
 * Builds the SQL and bound parameters for listing student accounts, sorted by last name, without
 * running them. The filters add a condition to one shared SELECT.
 */
#include "till/account_finder.h"

#include "store/like_text.h"

namespace AccountFinder {

namespace {

// Must keep its WHERE clause, because the filters append their condition with AND.
const QString kSelect = QStringLiteral("SELECT rowid, ID, Last, First FROM Students WHERE ID > 0");
const QString kOrder = QStringLiteral(" ORDER BY Last");

}  // namespace

Query all()
{
    return {kSelect + kOrder, {}};
}

Query byClass(const QString& className)
{
    // The text is bound as a parameter, and the escape clause must directly follow the LIKE
    // pattern.
    return {kSelect + QStringLiteral(" AND upper(Teacher) LIKE upper(?)") + QLatin1String(LikeText::Escape) + kOrder,
            {LikeText::startsWith(className)}};
}

Query byName(const QString& search)
{
    return {kSelect + QStringLiteral(" AND upper(Last) LIKE upper(?)") + QLatin1String(LikeText::Escape) + kOrder,
            {LikeText::startsWith(search)}};
}

Query forFilter(const QString& filter)
{
    if (filter.compare(QLatin1String("Show All"), Qt::CaseInsensitive) == 0)
        return all();
    return byClass(filter);
}

}  // namespace AccountFinder
