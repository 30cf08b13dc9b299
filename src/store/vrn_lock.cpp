// The multi-user lock of meal postings and the named posting transactions.
#include "store/vrn.h"

#include "app/app.h"
#include "store/account_support.h"

#include <QDeadlineTimer>
#include <QThread>
#include <algorithm>

bool VRN::LockCheck()
{
    App& a = app();
    if (!a.postgres || !RBData)
        return false;
    auto rows = RBData->select(QStringLiteral("Select rowid,Track from Students where ID = -1"));
    if (!rows) {
        a.ui().message(QStringLiteral("The database check routine failed. Please report to Norvex. Let the tech know "
                                      "exactly what process you were trying to preform."));
        return false;
    }
    // A missing lock row reads as free.
    if (rows->rowCount() == 0 || rows->integer(QStringLiteral("Track")) != -1)
        return false;
    // Where no session lock can be asked about, the row alone tells.
    if (m_holdsLock || !RBData->hasSessionLocks())
        return true;
    // The row says held. It is, while the holder's session lock is taken; a station that died
    // while posting took its session lock with it, and the row it left is stale.
    if (!RBData->trySessionLock(PostingLockKey))
        return true;
    RBData->execute(QStringLiteral("UPDATE Students SET Track = 0 WHERE ID = -1 AND Track = -1"));
    const bool freed = !RBData->error();
    RBData->releaseSessionLock(PostingLockKey);
    return !freed;
}

bool VRN::LockSet()
{
    m_lockFailed = false;
    if (!RBData)
        return false;
    // One posting at a time, also on this station.
    if (m_holdsLock)
        return false;
    // The session lock is the step that only one station can win; the row then tells the others.
    if (!RBData->trySessionLock(PostingLockKey)) {
        if (RBData->error()) {
            m_lockFailed = true;
            app().ui().message(RBData->errorMessage());
        }
        return false;
    }
    if (!RBData->execute(QStringLiteral("UPDATE Students SET Track = -1 WHERE ID = -1"))) {
        // The database's own words (a full disk, a refused write), never a lock message.
        m_lockFailed = true;
        const QString message = RBData->errorMessage();
        RBData->releaseSessionLock(PostingLockKey);
        app().ui().message(message);
        return false;
    }
    m_holdsLock = true;
    return true;
}

bool VRN::LockReset()
{
    if (!RBData)
        return false;
    if (!RBData->execute(QStringLiteral("UPDATE Students SET Track = 0 WHERE ID = -1"))) {
        app().ui().message(RBData->errorMessage());
        return false;
    }
    // Inside the posting's transaction the row is freed only by the commit: the session lock is
    // kept until the posting has ended.
    if (!RBData->inTransaction())
        LockRelease();
    return true;
}

void VRN::LockRelease()
{
    if (!m_holdsLock)
        return;
    m_holdsLock = false;
    if (RBData && RBData->isOpen())
        RBData->releaseSessionLock(PostingLockKey);
    // What was said while the lock was held is shown now.
    app().showHeldBack();
}

bool VRN::holdsAnything() const
{
    if (!RBData || !RBData->isOpen() || RBData->connectionLost())
        return false;
    return m_holdsLock || RBData->inTransaction();
}

bool VRN::TakePostingLock(bool sayHeld)
{
    App& a = app();
    m_lockFailed = false;
    if (LockCheck()) {
        if (!sayHeld)
            return false;
        a.ui().message(AccountSupport::lockHeldText());
        return false;
    }
    if (!LockSet()) {
        // A refused statement (a full disk) has been reported in the database's own words; else
        // the lock is held (by another station that took it a moment ago, or by another posting
        // of this program): the same refusal as above, in the same words.
        if (!lockFailed() && sayHeld)
            a.ui().message(AccountSupport::lockHeldText());
        return false;
    }
    return true;
}

bool VRN::WaitForPostingLock()
{
    // The data file's write lock is waited for by the statement itself: the bound is set on it.
    const AccountSupport::BoundedWait bound(*this);
    const QDeadlineTimer deadline(SaveLockWaitMs);
    for (;;) {
        if (TakePostingLock(false))
            return true;
        if (lockFailed() || !RBData || RBData->connectionLost() || deadline.hasExpired())
            return false;
        QThread::msleep(std::min<qint64>(50, std::max<qint64>(deadline.remainingTime(), 1)));
    }
}

void VRN::GivePostingLockBack()
{
    if (!LockReset())
        app().ui().message(QStringLiteral("There was a problem resetting the data file lock. Contact your Cantora "
                                          "administrator to reset the data file lock."));
    LockRelease();
}

void VRN::FreeLeftLock()
{
    if (!RBData || app().postgres)
        return;
    // A failure here is left to the write test of start-up, which reports a file that cannot be
    // written in words.
    RBData->execute(QStringLiteral("UPDATE Students SET Track = 0 WHERE ID = -1 AND Track = -1"));
}

void VRN::SectionBeginPostMeal()
{
    if (!RBData)
        return;
    RBData->begin(QStringLiteral("PostMeal"));
    CheckError(QStringLiteral("BeginTransactionPostMeal"), 3);
}

void VRN::SectionBeginPostDeposit()
{
    if (!RBData)
        return;
    RBData->begin(QStringLiteral("PostDeposit"));
    CheckError(QStringLiteral("BeginTransactionPostDeposit"), 3);
}

void VRN::SectionRollBackPostMeal()
{
    // What a stretch read is undone with the posting.
    DropPostingStretch();
    // Only an open transaction is rolled back, so a second rollback is no error.
    if (!RBData || !RBData->inTransaction())
        return;
    RBData->rollback();
    CheckError(QStringLiteral("Error on Rollback"), 3);
}

void VRN::SectionRollBackPostDeposit()
{
    SectionRollBackPostMeal();
}

namespace {

void endPosting(VRN& vrn, const QString& failure, const QString& success)
{
    App& a = app();
    if (!vrn.RBData || !vrn.RBData->inTransaction()) {
        a.ui().message(failure);
        return;
    }
    if (!vrn.RBData->commit()) {
        a.ui().message(failure);
        vrn.SectionRollBackPostMeal();
        return;
    }
    a.ui().message(success);
}

}  // namespace

void VRN::SectionEndPostMeal()
{
    endPosting(*this,
               QStringLiteral("The Meal Report may not have been posted corectly. Please check histories and the summary "
                              "report. If the report did not post properly you may be able to try again. Call Norvex "
                              "with questions."),
               QStringLiteral("The Meal Report was posted successfully."));
}

void VRN::SectionEndPostDeposit()
{
    endPosting(*this,
               QStringLiteral("The deposit report may not have been posted correctly. Please check histories and the "
                              "summary report. If the report did not post properly you may be able to try again. Call "
                              "Norvex with questions."),
               QStringLiteral("The deposit report was posted successfully."));
}

void VRN::SectionEnd()
{
    if (RBData && RBData->inTransaction())
        RBData->commit();
}
