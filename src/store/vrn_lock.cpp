// The multi-user lock of meal postings and the named posting transactions.
#include "store/vrn.h"

#include "app/app.h"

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
    if (rows->rowCount() == 0)
        return false;
    return rows->integer(QStringLiteral("Track")) == -1;
}

bool VRN::LockSet()
{
    if (!RBData)
        return false;
    // One statement takes the lock, so two stations cannot both take it.
    if (!RBData->execute(QStringLiteral("UPDATE Students SET Track = -1 WHERE ID = -1 AND Track <> -1"))) {
        app().ui().message(RBData->errorMessage());
        return false;
    }
    return RBData->changes() == 1;
}

bool VRN::LockReset()
{
    if (!RBData)
        return false;
    if (!RBData->execute(QStringLiteral("UPDATE Students SET Track = 0 WHERE ID = -1"))) {
        app().ui().message(RBData->errorMessage());
        return false;
    }
    return true;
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
