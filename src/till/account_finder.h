#pragma once

#include "platform/db/connection.h"

#include <QString>

// The account queries of the till's finder. Every one lists only real accounts (ID above 0): the
// lock row (ID -1) and any other placeholder row never reach the list.
namespace AccountFinder {

struct Query {
    QString sql;
    db::Params params;
};

Query all();
// Accounts whose class begins with the text (letter case ignored).
Query byClass(const QString& className);
// Accounts whose last name begins with the text (letter case ignored).
Query byName(const QString& search);
// The class filter's query: all for "Show All", else by class.
Query forFilter(const QString& filter);

}  // namespace AccountFinder
