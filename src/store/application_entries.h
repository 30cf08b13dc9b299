#pragma once

#include "store/vrn.h"

#include <QString>
#include <QStringList>

#include <optional>

// Application entries as a list or a question showed them. A data file gives a deleted entry's
// row number to the next entry, and another station may correct an entry while it is listed here:
// what is done from the list is done only to the entry the list showed, as it showed it.
namespace ApplicationListed {

// The columns a listed entry carries besides its row id: the student, the date and the number
// (who the entry is), then the status and the method.
const QStringList& columns();

struct Entry {
    QString rowid;
    QStringList texts;  // the stored texts of columns(), as listed
};

// Holds the entry's row and compares it with the listing, inside the caller's change: Saved when
// it is stored as listed; OtherRecord when the row holds another entry now (another student,
// date or number); ChangedElsewhere when its status or method changed; Missing when the row is
// gone; Failed (reported) when it could not be read.
VRN::FormSaved::Result check(VRN& vrn, const Entry& entry, const QString& routine);

struct SiblingsCopied {
    VRN::FormSaved::Result result = VRN::FormSaved::Failed;
    QStringList copiedTo;  // the siblings that got the entry
    QStringList holding;   // the siblings that held an entry like it already
};
// Copies the entry to each sibling that holds no entry like it (whose status then follows its
// own latest entry), all or nothing, and only while the entry is stored as listed; otherwise
// nothing is copied and the result says why.
SiblingsCopied copyToSiblings(VRN& vrn, const Entry& entry, const QStringList& siblings);

// What became of a write to the student a window shows, known by its lasting key and the number
// it was shown under: Saved (numberNow set when the student has another number now, under which
// it was written); Missing when it is gone and no account has its number, OtherRecord when
// another account has that number now (nothing written either way); Held when another writer held
// the account past the bounded wait; Failed (reported).
struct StudentWritten {
    VRN::FormSaved::Result result = VRN::FormSaved::Failed;
    QString numberNow;
    QString status;  // the student's status as stored afterwards
};
// Adds the entry of the application buffer to the student and brings its status to its latest
// entry, as one change, under the number the student has at the write.
StudentWritten addEntry(VRN& vrn, qint64 key, const QString& shownID);
// Brings the student's status to its latest entry, under the number it has at the write.
StudentWritten updateStatus(VRN& vrn, qint64 key, const QString& shownID);

// The entries of a deleted account are the school's record of that child: they are kept, linked
// to a text no account number can be ("Deleted 101 #57 @6fdf...": the number it had, its lasting
// key and its identity, when known), so that no later holder of the number lists them, counts them
// or takes a status from them, and only that child, brought back, takes them again. The
// application analysis and its roster still show them under that child.
QString deletedLink(qint64 number, qint64 key, const QString& identity = {});
// The number a kept entry's link names ("101"); nothing for any other link.
std::optional<QString> deletedNumber(const QString& link);

// The status reset of one student of the reset list, known by its lasting key (names: its Last
// and First as listed, for its history row): an ID that names another account now is left alone
// (OtherRecord), a student gone is Missing, one whose status changed or that has a current
// application since the list was filled is ChangedElsewhere. A student renumbered since is judged
// and reset under the number it has now (numberNow set). Its new status, its history row and (with
// unenroll) an un-enrolment entry are written as one change.
StudentWritten resetStudent(VRN& vrn, qint64 key, const QString& studentID, const QString& status,
                            const QStringList& names, bool unenroll, const QString& listedStatusWord,
                            const QString& compareDate);

}  // namespace ApplicationListed
