// The Reset Lock command of the Utilities menu.
#include "app/app.h"

#include "store/vrn.h"

void App::ResetLock()
{
    // The master station looks after the data file; the menu hides the command elsewhere.
    if (ActLike > 0) {
        ui().message(QStringLiteral("The data file lock can only be reset on the master station."));
        return;
    }
    if (!RDB || !RDB->isOpen()) {
        ui().beep();
        return;
    }
    platform::Question q;
    q.icon = platform::Icon::Caution;
    q.message = QStringLiteral("Reset the data file lock?");
    q.explanation = QStringLiteral(
        "Another station may be posting a meal report right now. Reset the lock only when you are sure that no "
        "station is posting, for example after a station was switched off while it posted.");
    q.buttons = {QStringLiteral("Reset Lock"), QStringLiteral("Cancel")};
    if (ui().ask(q) != QLatin1String("Reset Lock"))
        return;
    ui().message(RDB->LockReset() ? QStringLiteral("Record Lock Cleared.") : QStringLiteral("Unable to clear record lock."));
}
