#pragma once
// A benchmark's own database on the test server, opened as the program's data.
#include "app/app.h"
#include "bench_server.h"
#include "platform/null_ui.h"
#include "store/server_schema.h"
#include "store/vrn.h"

#include <memory>

namespace BenchServer {

// Makes a new database of this run, named after its purpose, and opens it as the data of the
// application object (which the caller's AppScope holds) in server mode, with the server's tables
// made and brought up to date. Empty without a server.
inline QString openNewData(const QString& purpose)
{
    const QString name = newDatabase(purpose);
    if (name.isEmpty())
        return name;
    App& a = app();
    a.setUi(std::make_unique<platform::NullUi>(true));
    a.postgres = true;
    a.RDB = std::make_unique<VRN>();
    a.RDB->setConnection(connectTo(name));
    for (const QString& statement : ServerSchema::statements())
        a.RDB->RBData->execute(statement);
    a.RDB->UpdateTables();
    return name;
}

}  // namespace BenchServer
