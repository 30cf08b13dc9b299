// Opening, testing, compacting and closing the local data file.
#include "store/vrn.h"

#include "app/app.h"
#include "platform/db/sqlite_connection.h"

void VRN::setConnection(std::unique_ptr<db::Connection> connection)
{
    RBData = std::move(connection);
}

void VRN::OpenNewData()
{
    App& a = app();
    auto connection = std::make_unique<db::SqliteConnection>();
    const QString path = a.paths().programFile(a.RdbDataFile);
    if (connection->open(path)) {
        RBData = std::move(connection);
        a.OpenFlag = true;
        return;
    }
    a.ui().message(QStringLiteral("Can't open Database. Error: ") + QString::number(connection->errorCode()));
    a.ui().beep();
    a.quit();
}

bool VRN::CheckWriteData()
{
    if (!isOpen())
        return false;
    RBData->execute(QStringLiteral("Delete from ParentCheck"));
    CheckError(QStringLiteral("CheckWriteData"), 1);
    if (RBData->error())
        return false;
    auto rows = RBData->select(QStringLiteral("Select rowid, * from parentcheck"));
    CheckError(QStringLiteral("CheckWriteData"), 1);
    if (!rows || rows->rowCount() > 0)
        return false;
    if (!RBData->insert(QStringLiteral("ParentCheck"), {{QStringLiteral("Who"), QStringLiteral("test")}})) {
        CheckError(QStringLiteral("CheckWriteData"), 1);
        return false;
    }
    rows = RBData->select(QStringLiteral("Select rowid, * from parentcheck"));
    CheckError(QStringLiteral("CheckWriteData"), 1);
    return rows && rows->rowCount() > 0;
}

void VRN::CloseNewData()
{
    if (RBData)
        RBData->close();
}

void VRN::VAC()
{
    if (!RBData)
        return;
    RBData->execute(QStringLiteral("VACUUM"));
    CheckError(QStringLiteral("Error on Vacuum"), 3);
}
