// The one report of failed statements.
#include "store/vrn.h"

#include "app/app.h"

QString VRN::routineReport(const QString& routine, qint64 code, qint64 location, const QString& message)
{
    // A wait for the data file or for rows held at another station is no program error: its
    // words stand alone.
    if (message == db::Connection::busyText() || message == db::Connection::heldText())
        return message;
    const QChar cr(13);
    return QStringLiteral("there is an error in :") + routine + cr + QStringLiteral("error number: ") +
           QString::number(code) + cr + QStringLiteral("location: ") + QString::number(location) + cr +
           QStringLiteral("Message: ") + message;
}

QString VRN::stepReport(const QString& step, qint64 code, const QString& message)
{
    if (message == db::Connection::busyText() || message == db::Connection::heldText())
        return message;
    const QChar cr(13);
    return QStringLiteral("Error: ") + step + cr + QStringLiteral("Error: ") + QString::number(code) + cr + message;
}

void VRN::CheckError(const QString& routine, qint64 location)
{
    CheckError1(routine, location);
}

bool VRN::CheckError1(const QString& routine, qint64 location)
{
    if (!RBData || !RBData->error())
        return false;
    // A limited wait that ran out is told by the one who limited it.
    if (RBData->lockWaitLimited() && RBData->lockWaitRanOut())
        return true;
    app().ui().message(routineReport(routine, RBData->errorCode(), location, RBData->errorMessage()));
    return true;
}

bool VRN::CheckDatabaseError(const QString& step)
{
    if (!RBData || !RBData->error())
        return false;
    app().ui().message(stepReport(step, RBData->errorCode(), RBData->errorMessage()));
    return RBData->error();
}
