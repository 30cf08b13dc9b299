#pragma once

#include "list_reports/list_rows.h"

#include <QString>
#include <QStringList>
#include <optional>

class ProgressHandle;

// Changes to every listed student: the status "P1", a class, a track, the next grade, and the
// deletion of the listed accounts. Each account changes in a transaction of its own, its history
// row written only after the change itself succeeded; a failure on one account is reported by
// the store and the run goes on with the next.
namespace ListChanges {

using ListRows::Rows;

struct RunResult {
    int changed = 0;  // accounts changed (with their history row where one is written)
    int failed = 0;   // student rows whose account could not be changed (missing or refused)
    bool refused = false;  // the list was refused as a whole (said to the user); nothing ran
    // "ID Last, First" of the listed accounts left as they are because what the run checks no
    // longer holds what the list was built from (changed or deleted since, here or at another
    // station).
    QStringList changedSince;
    // One sentence for each listed account that is gone (its number given to a new student, or to
    // none) or has another number now: "101 is now another student's account; nothing was
    // changed.", "The account 101 is now numbered 1101; nothing was changed." Nothing was written
    // or deleted for it. When another row of the list under that number was changed or deleted by
    // the run, the sentence names the row left instead: "The row 101 Doe, Jo lists the account now
    // numbered 1101; that row was left." / "... lists an account that is no longer stored; ..."
    QStringList otherRecords;
};

// What the change of one listed account came to. OtherRecord: the account listed is gone and its
// number names another account now; Missing: it names none; Renumbered: the account listed has
// another number now (the run acts by the number the list shows, so it is left as it is).
enum class RowOutcome { Changed, Unchanged, ChangedSince, Failed, OtherRecord, Missing, Renumbered };

// The sentence that tells the user a row's account was not changed (or deleted, as notDone says)
// because its number names another account now (OtherRecord) or none (Missing), or because the
// account has another number now (Renumbered); empty for any other outcome.
QString OtherRecordMessage(RowOutcome outcome, const QStringList& row, const QString& notDone);

// The class menu of the Change All pick list: the class names of the settings, in order.
QStringList ClassMenuItems();
// The track menu: "n - name" for every track n (1 to 6) in use, in order.
QStringList TrackMenuItems();

// The class a Change All caption names: one of the class names of the settings; nothing for the
// "Class List" caption or any other text.
std::optional<QString> ClassChoice(const QString& caption);
// The track number a caption names: the text before the first " - ", when it is a track in use.
std::optional<QString> TrackChoice(const QString& caption);

// Each of these changes an account only while its number still names the account listed (its
// names as the list stored them) and the column it changes still holds the row's text (Status,
// Teacher, Track as listed); an account changed since is left and named in changedSince, once,
// and a number that names another account now, or none, in otherRecords. An account listed more
// than once is changed once: its later rows are passed over, never named as changed since.
// Every student row to status "P1", each with its "Change Status" history row; an account that
// is "P1" already is left as it is, with no history row.
RunResult ChangeToP1(const Rows& rows, ProgressHandle* progress = nullptr);
// Every student row to the class, each with its "CT" history row.
RunResult ChangeAllClass(const Rows& rows, const QString& className, ProgressHandle* progress = nullptr);
// Every student row to the track number (no history row); the number is kept in ZRM::Track.
RunResult ChangeAllTrack(const Rows& rows, const QString& track, ProgressHandle* progress = nullptr);

// A class number typed into a row's Class cell: the class of that number in the settings, when
// the row is a student's and the number names a class. Nothing otherwise.
std::optional<QString> ClassForTypedNumber(const QStringList& row, const QString& typed);
// Gives the student of the row that class, with its "CT" history row, when its number still
// names the listed student and its class is still the row's Teacher text.
RowOutcome ChangeOneClass(const QStringList& row, const QString& className);

// Every listed student account to the grade after the one its row showed, in the school's grade
// list; the last grade becomes empty, a grade not in the list stays. A number that names another
// student now, or none, is left and named in otherRecords. Each student advances once, all in one
// change (all or nothing) under the posting lock, the accounts held from the lowest ID up; a
// student whose grade is no longer what the list showed is left and named. A list holding any
// other row than a student's is refused, with its message and nothing changed; so is a run while
// another station posts (refused, told by the lock).
RunResult AdvanceGrades(const Rows& rows, ProgressHandle* progress = nullptr);
// The grade that follows a grade in the list (letter case ignored, the first match decides);
// nothing when the grade is not in the list.
std::optional<QString> NextGrade(const QStringList& grades, const QString& grade);

// Why a list cannot be deleted: a family list, or a list that holds other rows than students'.
enum class DeleteRefusal { None, Families, NotStudents };
DeleteRefusal CheckDeletable(const QString& searchType, const Rows& rows);
// The message for a refusal.
QString RefusalMessage(DeleteRefusal refusal);
// Deletes every listed student account with its photo and pending entries (its history stays), each
// account as one change that also takes it out of its own family's member list. An account whose
// balance, status or family is no longer what the list was made from (another station deposited,
// closed or moved it meanwhile) is left alone and named in changedSince; a number that names
// another account now (renumbered or deleted since, and given again), or none, is left and named
// in otherRecords; an account listed more than once is deleted once, its later rows passed over.
// Refuses (with its message, nothing deleted) what CheckDeletable refuses.
RunResult DeleteRightList(const QString& searchType, const Rows& rows);

// The backup offered before a bulk change: a whole-database copy in a file the user names.
// True when the backup was made.
bool MakeBackupFirst();

}  // namespace ListChanges
