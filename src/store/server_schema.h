#pragma once

#include <QStringList>

// The schema of the data file as the shared server holds it: the tables with their upgrades,
// the free lock row, and the few functions the program's SQL uses that the server lacks.
// scripts/server-schema.sql is this script, for preparing a new server database.
namespace ServerSchema {

// The statements, in order, in the program's own SQL (the server connection translates them).
QStringList statements();
// The script as the server reads it, one statement per line group.
QString script();

}  // namespace ServerSchema
