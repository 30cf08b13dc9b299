#include "accounts/changed_elsewhere.h"

#include "app/app.h"

namespace ChangedElsewhere {

Choice ask(const QString& record, const QStringList& fields)
{
    platform::Question q;
    q.message = QStringLiteral("Another station changed this ") + record + QStringLiteral(" since you opened it.");
    q.explanation = QStringLiteral("Changed there: ") + fields.join(QStringLiteral(", ")) +
                    QStringLiteral(".\rKeep Theirs saves your changes, but not over the fields changed there. Reload "
                                   "shows the ") +
                    record +
                    QStringLiteral(" as it is stored now, without your changes. Overwrite saves all your changes.");
    q.buttons = {QStringLiteral("Keep Theirs"), QStringLiteral("Reload"), QStringLiteral("Overwrite")};
    q.icon = platform::Icon::Caution;
    const QString answer = app().ui().ask(q);
    if (answer == QLatin1String("Overwrite"))
        return Choice::Overwrite;
    if (answer == QLatin1String("Reload"))
        return Choice::Reload;
    if (answer == QLatin1String("Keep Theirs"))
        return Choice::KeepTheirs;
    return Choice::Cancel;
}

}  // namespace ChangedElsewhere
