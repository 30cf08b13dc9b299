/*
 * Asks the user what to do when a record was changed in the store after a window loaded it, and
 * turns the button pressed into a Choice. ask names the changed fields and offers to save around
 * them; askFigures sets the shown and the stored texts side by side and has no such middle way.
 * Both end in chosen, which goes by the button's caption. Nothing is saved or reloaded here: the
 * caller carries out the answer.
 */
#include "accounts/changed_elsewhere.h"

#include "app/app.h"

namespace ChangedElsewhere {

namespace {

// The captions are compared exactly, so they must match the button lists below word for word. Any
// other answer falls through to Cancel, the choice that stores nothing.
Choice chosen(const QString& answer)
{
    if (answer == QLatin1String("Overwrite"))
        return Choice::Overwrite;
    if (answer == QLatin1String("Reload"))
        return Choice::Reload;
    if (answer == QLatin1String("Keep Theirs"))
        return Choice::KeepTheirs;
    return Choice::Cancel;
}

}  // namespace

Choice ask(const QString& record, const QStringList& fields, bool restored)
{
    // A record name ending in "settings" takes the plural, "were" and "them"; "account" gives
    // "This account was restored from a backup since you opened it."
    platform::Question q;
    // Any other writer: another station, this station's posting or another of its windows; or the
    // office's restore of the table from a backup, which is told as such.
    q.message = restored ? QStringLiteral("This ") + record +
                               (record.endsWith(QLatin1String("settings")) ? QStringLiteral(" were") : QStringLiteral(" was")) +
                               QStringLiteral(" restored from a backup since you opened ") +
                               (record.endsWith(QLatin1String("settings")) ? QStringLiteral("them.") : QStringLiteral("it."))
                         : QStringLiteral("Changes were made elsewhere to this ") + record +
                               QStringLiteral(" since you opened it.");
    // Used twice in the explanation, so that both sentences name the same cause as the message
    // above them.
    const QString there = restored ? QStringLiteral("by the restore") : QStringLiteral("there");
    q.explanation = QStringLiteral("Changed ") + there + QStringLiteral(": ") + fields.join(QStringLiteral(", ")) +
                    QStringLiteral(".\rKeep Theirs saves your changes, but not over the fields changed ") + there +
                    QStringLiteral(". Reload shows the ") +
                    record +
                    QStringLiteral(" as it is stored now, without your changes. Overwrite saves all your changes. "
                                   "Cancel saves nothing and keeps what you entered.");
    // Escape and the close box answer Cancel.
    q.buttons = {QStringLiteral("Keep Theirs"), QStringLiteral("Reload"), QStringLiteral("Overwrite"),
                 QStringLiteral("Cancel")};
    q.icon = platform::Icon::Caution;
    return chosen(app().ui().ask(q));
}

// Two columns that share a caption are named once, at the place of the first. The order of the
// columns is otherwise kept.
QStringList captions(const QStringList& columns, const QHash<QString, QString>& captionOf)
{
    QStringList named;
    for (const QString& column : columns) {
        const QString caption = captionOf.value(column, column);
        if (!named.contains(caption))
            named << caption;
    }
    return named;
}

Choice askFigures(const QString& record, const QVector<Figure>& figures, bool restored)
{
    platform::Question q;
    q.message = restored ? QStringLiteral("This ") + record +
                               QStringLiteral(" was restored from a backup since you looked it up.")
                         : QStringLiteral("Changes were made elsewhere to this ") + record +
                               QStringLiteral(" since you looked it up.");
    QStringList lines;
    for (const Figure& f : figures)
        lines << f.caption + QStringLiteral(": ") + f.shown + QStringLiteral(" shown here, ") + f.stored +
                     QStringLiteral(" stored now.");
    q.explanation = lines.join(QLatin1Char('\r')) +
                    QStringLiteral("\rOverwrite stores what you typed over the figures stored now. Reload shows the ") +
                    record +
                    QStringLiteral(" as it is stored now, without your changes. Cancel saves nothing and keeps what "
                                   "you typed.");
    // The default button below is given by its place in this list, so a button added or moved here
    // needs that number checked too.
    q.buttons = {QStringLiteral("Overwrite"), QStringLiteral("Reload"), QStringLiteral("Cancel")};
    q.icon = platform::Icon::Caution;
    // Return presses the harmless button: nothing is stored over figures changed elsewhere by
    // accident.
    q.defaultButton = 2;
    return chosen(app().ui().ask(q));
}

}  // namespace ChangedElsewhere
