// Opening, testing, compacting and closing the local data file.
#include "store/vrn.h"

#include "app/app.h"
#include "platform/db/sqlite_connection.h"
#include "store/data_file_check.h"

#include <QDir>

// Puts in place, tests, compacts and closes the connection held in RBData, on which the statements
// here run. It is either handed in ready or opened from the path built from App's RdbDataFile.
// OpenNewData sets RBData and OpenFlag only once the open has succeeded; a fault or failed open
// leaves both as they were and asks the program to quit.
void VRN::setConnection(std::unique_ptr<db::Connection> connection)
{
    RBData = std::move(connection);
}

void VRN::OpenNewData()
{
    App& a = app();
    auto connection = std::make_unique<db::SqliteConnection>();
    const QString path = a.paths().programFile(a.RdbDataFile);
    const DataFileCheck::Finding finding = DataFileCheck::inspect(path);
    if (finding.fault != DataFileCheck::Fault::None) {
        a.ui().message(QStringLiteral("The data file \"") + QDir::toNativeSeparators(path) + QStringLiteral("\" ") +
                       DataFileCheck::problem(finding) +
                       QStringLiteral(". The program has not opened it and has written nothing to it. Restore the data "
                                      "file from your last backup, then start the program again."));
        a.ui().beep();
        a.quit();
        return;
    }
    if (connection->open(path)) {
        RBData = std::move(connection);
        a.OpenFlag = true;
        return;
    }
    // The connection is still the local one here, since it is moved only on success, so its error
    // code can be read.
    a.ui().message(QStringLiteral("Can't open Database. Error: ") + QString::number(connection->errorCode()));
    a.ui().beep();
    a.quit();
}

// Proves the file writable by a round trip: ParentCheck is emptied, seen to hold no rows, given
// one and seen to hold it. That row stays until the next call deletes it, so the table can keep
// nothing else.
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
    // RBData is closed but not reset, so a plain null test on it still passes afterwards.
    if (RBData)
        RBData->close();
}

bool VRN::VAC()
{
    if (!RBData)
        return false;
    // SQLite refuses VACUUM inside an open transaction, so no change may be under way.
    const bool done = RBData->execute(QStringLiteral("VACUUM"));
    CheckError(QStringLiteral("Error on Vacuum"), 3);
    return done;
}
