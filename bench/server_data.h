#pragma once
// A benchmark's own database on the test server, opened as the program's data.
#include "app/app.h"
#include "bench_server.h"
#include "platform/null_ui.h"
#include "school_file.h"
#include "store/server_schema.h"
#include "store/vrn.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <functional>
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

// A database of this run with a school in it, to be made once and copied for each run: fill puts
// its rows in, in one transaction of the application object that setUp readies for a folder, whose
// prices are then stored. Empty without a server or when it could not be filled.
inline QString schoolTemplate(const QString& purpose, void (*setUp)(const QString& folder),
                              const std::function<void(db::Connection&)>& fill)
{
    AppScope scope;
    QTemporaryDir folder;
    setUp(folder.path());
    const QString database = openNewData(purpose);
    if (database.isEmpty())
        return QString();
    App& a = app();
    db::Connection& c = *a.RDB->RBData;
    c.begin();
    fill(c);
    if (!c.commit())
        return QString();
    SchoolFile::storePrices(*a.RDB);
    // As a server that has run a while knows its tables.
    c.execute(QStringLiteral("ANALYZE"));
    a.RDB->RBData.reset();
    return database;
}

// A copy of a prepared database of the test server for one run (a run changes it), made from it
// as a template and dropped when the run is done; its name is empty when it could not be made.
class Copy {
public:
    Copy(const QString& from, const QString& purpose)
    {
        auto admin = connectTo(QStringLiteral("postgres"));
        const QString name = QStringLiteral("bench_%1_run_%2").arg(purpose).arg(QCoreApplication::applicationPid());
        if (from.isEmpty() || !admin)
            return;
        admin->execute(QStringLiteral("DROP DATABASE IF EXISTS ") + name);
        if (admin->execute(QStringLiteral("CREATE DATABASE ") + name + QStringLiteral(" TEMPLATE ") + from))
            m_name = name;
    }
    ~Copy()
    {
        if (m_name.isEmpty())
            return;
        if (auto admin = connectTo(QStringLiteral("postgres")))
            admin->execute(QStringLiteral("DROP DATABASE IF EXISTS ") + m_name);
    }
    Copy(const Copy&) = delete;
    Copy& operator=(const Copy&) = delete;
    const QString& name() const { return m_name; }

private:
    QString m_name;
};

// Opens the copy as the data of the application object (which the caller's AppScope holds) in
// server mode, with the stored settings and prices taken up as a station's start takes them.
// False when it could not be opened.
inline bool openCopy(const Copy& copy)
{
    App& a = app();
    a.postgres = true;
    a.RDB = std::make_unique<VRN>();
    if (!copy.name().isEmpty())
        a.RDB->setConnection(connectTo(copy.name()));
    if (!a.RDB->isOpen())
        return false;
    a.RDB->PerfsMassLoad();
    a.RDB->PrefsReadRates();
    return true;
}

}  // namespace BenchServer
