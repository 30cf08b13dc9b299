/*
 * Carries out bulk changes and deletions of listed accounts: it asks a question where one is due,
 * hands the rows to ListChanges and tells the user which accounts were left unchanged.
 * RunSpecial() runs the status and grade changes at once, but for class and track it only calls
 * the window's setup callback; the change itself comes later through RunChangeAll(). The window is
 * reached only through callbacks and return values, which tell it when to empty its table. Answers
 * are matched by a button's position in the question, an order fixed by warning().
 */
#include "list_changes/list_commands.h"

#include "app/app.h"
#include "list_changes/bulk_changes.h"
#include "ui/code.h"


namespace ListCommands {

namespace {

const QString MakeBackup = QStringLiteral("Make Backup First");
const QString Cancel = QStringLiteral("Cancel");
const QString BackupAdvice = QStringLiteral("Please make a backup before completing this operation. ");

// RunSpecial() and RunDelete() rely on the button order: 0 goes ahead, 1 cancels, 2 is the backup.
platform::Question warning(const QString& action, const QString& alternate, const QString& message,
                           const QString& explanation)
{
    platform::Question q;
    q.icon = platform::Icon::Caution;
    q.buttons = {action, Cancel, alternate};
    q.message = message;
    q.explanation = explanation;
    return q;
}

// A run that left accounts unchanged says so: the store has shown each failure, this counts them.
void reportFailures(const ListChanges::RunResult& result)
{
    // Up to three messages follow one another, each skipped when there is nothing to tell, so a
    // run without trouble stays silent.
    ListCommands::ReportOtherRecords(result.otherRecords);
    ListCommands::ReportChangedSince(result.changedSince);
    if (result.failed > 0)
        app().ui().message(QStringLiteral("%1 of the listed accounts could not be changed; they are as they were.")
                               .arg(result.failed));
}

}  // namespace

void ReportChangedSince(const QStringList& names)
{
    if (names.isEmpty())
        return;
    app().ui().message(QStringLiteral("These accounts were changed since the list was made and were left as they "
                                      "are; search again to include them:") +
                       QLatin1Char('\r') + names.join(QLatin1Char('\r')));
}

void ReportOtherRecords(const QStringList& sentences)
{
    if (!sentences.isEmpty())
        app().ui().message(sentences.join(QLatin1Char('\r')));
}

const QStringList& SpecialItems()
{
    // RunSpecial() compares against these spellings, so a reworded entry must be changed there too
    // or its choice does nothing.
    static const QStringList items = {"Change Class", "Change Track", "Change Status to P1", "Move Grades Forward",
                                      "-", "Generate Random PINs"};
    return items;
}

void RunSpecial(const QString& chosen, const SpecialWindow& w)
{
    App& a = app();
    // setCaption may be unset, so the caption changes below go through this guard.
    auto caption = [&](const QString& text) {
        if (w.setCaption)
            w.setCaption(text);
    };
    caption(chosen);
    // The choice is compared ignoring letter case, then handled under its own spelling.
    QString item;
    // A chosen "change track" becomes "Change Track"; a text that matches no entry leaves item
    // empty and ends in the last else, with nothing asked or changed.
    for (const QString& known : SpecialItems())
        if (known.compare(chosen, Qt::CaseInsensitive) == 0)
            item = known;
    if (item == QLatin1String("Generate Random PINs")) {
        caption(QStringLiteral("Sepcial"));
        if (w.showPinGenerator)
            w.showPinGenerator();
        caption(QStringLiteral("Special"));
        return;
    }
    platform::Question q;
    std::function<void()> action;
    // Cancel puts the caption back to Special, except for the two choices that change rows
    // straight away, where the chosen text stays.
    bool cancelKeepsCaption = false;
    if (item == QLatin1String("Change Class")) {
        q = warning(QStringLiteral("Change Class"), MakeBackup,
                    QStringLiteral("Completing this action will change the class of all students on the list?"),
                    BackupAdvice + QStringLiteral(
                        "If you are sure you want to change the class press CHANGE CLASS to be able to select the class "
                        "to change. After choosing the class from the Class List, press the CHANGE ALL button."));
        // Nothing is changed yet: the callback prepares the window for picking a class, and an
        // unset one leaves action empty, which is tested before the call.
        action = w.setupTeacherChange;
    } else if (item == QLatin1String("Change Track")) {
        q = warning(QStringLiteral("Change Track"), MakeBackup,
                    QStringLiteral("Completing this action will change the track of all students on the list?"),
                    BackupAdvice + QStringLiteral(
                        "If you are sure you want to change the track press CHANGE TRACK to be able to select the track "
                        "to change. After choosing the Track from the Track List, press the CHANGE ALL button."));
        action = w.setupTrackChange;
    } else if (item == QLatin1String("Change Status to P1")) {
        q = warning(QStringLiteral("Change Status to P1"), QStringLiteral("Make Backkup First"),
                    QStringLiteral("Completing this action will change the status of all students on the list to P1."),
                    BackupAdvice + QStringLiteral("If you are sure you want to change the status press CHANGE STATUS."));
        // The captures by reference hold because action is called before RunSpecial() returns.
        action = [&] {
            reportFailures(ListChanges::ChangeToP1(w.rows));
            if (w.emptyTable)
                w.emptyTable();
        };
        cancelKeepsCaption = true;
    } else if (item == QLatin1String("Move Grades Forward")) {
        q = warning(
            QStringLiteral("Advance Grades"), MakeBackup,
            QStringLiteral(
                "Completing this action will advance the grade of the listed students to the next grade in the grade "
                "list. Please review your grade list in preferences to make sure they are in the  correct order. This "
                "process should be done to the entire school at once or grade at a time beginning with the higher "
                "grades. If you advance part of the school to a new grade, those new grades will be comingled with "
                "grades that were not changed. If you have questions, please refer to the manual."),
            BackupAdvice + QStringLiteral("If you are sure you want to advance grades, press the ADVANCE GRADES."));
        action = [&] {
            const ListChanges::RunResult result = ListChanges::AdvanceGrades(w.rows);
            reportFailures(result);
            // A refused run keeps the table, so the rows are still listed for another try.
            if (!result.refused && w.emptyTable)
                w.emptyTable();
        };
        cancelKeepsCaption = true;
    } else {
        return;
    }
    const QString answer = a.ui().ask(q);
    // Compared with the button's text, not with item: Move Grades Forward goes ahead on a button
    // named Advance Grades.
    if (answer == q.buttons.at(0)) {
        if (action)
            action();
        caption(QStringLiteral("Special"));
    } else if (answer == q.buttons.at(2)) {
        // The backup does not lead on to the change; the user has to choose the command again.
        ListChanges::MakeBackupFirst();
        caption(QStringLiteral("Special"));
    } else if (!cancelKeepsCaption) {
        caption(QStringLiteral("Special"));
    }
}

bool RunChangeAll(const QString& changeWhich, const QString& caption, const Rows& rows)
{
    if (changeWhich == QLatin1String("Track")) {
        // The caption is resolved before any account is touched, so an invalid choice returns
        // false with the accounts unchanged.
        const auto track = ListChanges::TrackChoice(caption);
        if (!track)
            return false;
        reportFailures(ListChanges::ChangeAllTrack(rows, *track));
        // True means the run took place, even if some accounts failed; reportFailures() has told
        // of those.
        return true;
    }
    if (changeWhich == QLatin1String("Class")) {
        const auto cls = ListChanges::ClassChoice(caption);
        if (!cls)
            return false;
        const ListChanges::RunResult result = ListChanges::ChangeAllClass(rows, *cls);
        app().ui().message(QStringLiteral("The class has been change."));
        reportFailures(result);
        return true;
    }
    return false;
}

bool RunDelete(const QString& searchType, const Rows& rows)
{
    App& a = app();
    platform::Question q = warning(
        QStringLiteral("Delete Records"), MakeBackup,
        QStringLiteral("Completing this action will permanently  delete all shown accounts from your program?"),
        QStringLiteral("Please make a backup before completing this operation. If you are sure you want to delete all "
                       "listed records press the DELETE button. \r\rIf you make a backup first you will need to press the "
                       "delete button again to delete records.\r\rEach account goes with its balance, photo and "
                       "pending entries, and leaves its family's member list; its history stays and is still found "
                       "by its ID."));
    const QString answer = a.ui().ask(q);
    if (answer == q.buttons.at(2)) {
        // The backup ends this press of Delete; deleting takes a second one, as the question says.
        Code::CreateBackup();
        return false;
    }
    // Cancel, or an answer that is none of the buttons, ends here with nothing deleted.
    if (answer != q.buttons.at(0))
        return false;
    // Checked after the user agrees and before the first deletion, so a refusal stops the whole
    // run with no account deleted.
    const ListChanges::DeleteRefusal refusal = ListChanges::CheckDeletable(searchType, rows);
    if (refusal != ListChanges::DeleteRefusal::None) {
        a.ui().message(ListChanges::RefusalMessage(refusal));
        return false;
    }
    const ListChanges::RunResult result = ListChanges::DeleteRightList(searchType, rows);
    // reportFailures() is not used here, since its messages speak of changes and a deletion words
    // its own.
    ReportOtherRecords(result.otherRecords);
    if (result.failed > 0)
        a.ui().message(QStringLiteral("%1 of the listed accounts could not be deleted; they are as they were.")
                           .arg(result.failed));
    if (!result.changedSince.isEmpty())
        a.ui().message(QStringLiteral("%1 of the listed accounts changed at another station since the list was made "
                                      "and were not deleted: %2. Search again to see them as they are now.")
                           .arg(result.changedSince.size())
                           .arg(result.changedSince.join(QStringLiteral("; "))));
    // As in RunChangeAll(), true says that the run took place, not that every account is gone.
    return true;
}

}  // namespace ListCommands
