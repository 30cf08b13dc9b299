#pragma once

#include "reports/posting_questions.h"
#include "store/row_table.h"

#include <QDate>
#include <QMap>
#include <QSet>
#include <QString>
#include <QVector>
#include <array>
#include <optional>

class ProgressHandle;

// The posting of one meal report: what the meal report window's CONTINUE button does, and every
// figure the run keeps. It holds the window's hand-entered fields and its tallies, so the window
// only copies its controls in and shows the results; the run itself needs no widget.
//
// One object serves one report: the window that owns it is closed after the run, and a new
// report starts with a new object.
class MealPosting {
public:
    MealPosting();
    virtual ~MealPosting();

    // ---- The run selectors, copied from App when the report is opened ----
    // A later command (the online-payment button, another report) changes App's selectors; the
    // report reads only these copies.
    QString which;              // App.Which: "Lunch Report", "Trial Snack", ...
    bool loadingBackup = false; // App.loadingBackup: the list comes from a backup file
    QString backupPath;         // App.BackupPath
    bool rebuildMealFlag = false;
    qint64 whichLastReport = 1;  // 1 lunch, 2 breakfast, 3 snack

    // ---- What the window gives the run ----
    QString reportType;  // "Lunch", "BreakFast" or "Snack"
    QString Trans;       // "L", "B" or "S"
    bool Rebuild = false;
    bool AutoDeposit = true;
    QDate CalendarDate1;  // the report date picked in the window
    // The hand-entered bulk rows, as typed.
    QString FW, RW, PW, AW, MT, GC, GA;
    std::array<QString, 26> aQty;  // bulk a la carte quantities A..Z
    std::array<QString, 26> aAmt;  // their amount labels
    QString BulkAmt;               // the bulk amount label
    // The report list: columns 0 MealID, 1 MealName, 2 MealAmt, 3 MealDate, 4 MealTrans,
    // 5 TransNumber, 6 AlaCarte, 7 MealType, 8 rebuild mark, and the Meal row id in
    // VRN::MealReportRowIdColumn (empty for rows reloaded from a backup file).
    RowTable* cTable = nullptr;

    // ---- Report dates ----
    QString EFShortDate, EFLongDate, EFLongTime;
    QString DateShort, DateLong, DateTime;

    // ---- Bulk totals ----
    QString WorkersQty, GuestChildAmount, GuestAdultAmount, MilkAmount, MilkBulkQty, AlaBulkQty, AlaCarteAmount;

    // ---- Tallies ----
    QString FreeQty, FreeAmt, ReducedQty, ReducedAmt, R2Qty, R2Amt, Pay1Qty, Pay1Amt, Pay2Qty, Pay2Amt, Pay3Qty,
        Pay3Amt, AdultQty, AdultAmt, GCQty, GCAmt, GAQty, GAAmt;
    QString TrayQty, TrayAmt, TrayMilkQty, TrayMilkAmt, MilkQty, MilkAmt, AlaQty, AlaAmt;
    QString AlaFree, AlaReduced, AlaR2, AlaPay1, AlaPay2, AlaPay3, AlaAdult, AlaGC, AlaGA;
    QString EnrolledFree, EnrolledReduced, EnrolledR2, EnrolledAdult, EnrolledP1, EnrolledP2, EnrolledP3, EnrolledGC,
        EnrolledGA;
    std::array<qint64, 28> AlaCount{};
    std::array<std::array<qint64, 8>, 12> accuCount{};
    qint64 ChargedAccounts = 0;
    QString ChargedAmount;
    // The entry IDs that had a meal (a milk) earlier in this run, compared ignoring case.
    QSet<QString> dupmeal, dupmilk;
    // The number of entries the last run went through.
    qint64 entryCount = 0;
    // The Meal row ids the run deleted (a real run on a list loaded from the pending table).
    QVector<qint64> postedRowIds;
    // The entries (as "# ID Name") that were no longer pending when the run reached them, taken off
    // the list and not charged: those another station had posted since the list was loaded, those
    // whose account was deleted since, and those voided, deleted or cleared since.
    QStringList notChargedAgain, accountDeleted, removedElsewhere;
    // The entries (as "# ID Name, now # ID") whose account was given another number since the list
    // was loaded: charged under the number the account has now.
    QStringList renumbered;
    // The entries (as "# ID Name") of a list reloaded from a backup file that were not charged:
    // those the History holds already, and those still pending, which the meal report posts.
    QStringList alreadyPosted, stillPending;
    // The entries of such a list, or of a rebuilt one, that were never posted and whose account
    // holds another number now (as "# ID Name (now # ID)"): charged under that number.
    QStringList chargedRenumbered;
    // The entries of such a list, or of a rebuilt one, that were never posted and whose number an
    // account of another name holds now (as "# ID Name (# ID is Name now)"): not charged.
    QStringList otherHolder;
    // The entries of such a list, or of a rebuilt one, that were never posted and whose own record
    // (who held the number at the sale) is gone (as "# ID Name (# ID is Name now)" or "... (no
    // account has # ID now)"): not charged.
    QStringList ownRecordGone;
    // The entries of a rebuilt list found in the history under the number their child has now (as
    // "# ID Name (now # ID)"): marked as posted and listed under that number.
    QStringList rebuiltRenumbered;
    // The entries a rebuild read from its file that were never posted, each as CONTINUE charges
    // it ("# ID Name", with " (now # ID)" when its account has another number now).
    QStringList rebuiltNeverPosted;
    // The entries noted in the lists above (by what the list holds of them), each noted once.
    QStringList notedEntries;
    // The accounts whose history row could not be written (skipped, or tried until the tries ran
    // out) although the account was charged.
    QStringList historyNotWritten;
    // The last meal report file the run wrote, empty when none.
    QString reportFile;

    // The prices the report shows, as the window opened with them: CONTINUE names every price
    // stored since then that differs, whether it was saved at this station or at another.
    void takeShownPrices();

    // ---- Operations ----
    // Holds the entries a rebuild read from a file (the rows without a row id) against what was
    // posted, as a reloaded backup's are (VRN::mealCompare): those the history holds are marked as
    // posted and listed under their child's number now; those never posted are listed under it
    // too, to be charged there; those still pending, those whose number an account of another
    // name holds now and those whose own record is gone leave the list. Each time, who an entry's
    // own record is follows from the number the till wrote, never from the number a time before
    // listed it under. The rebuild runs it on the rows it read (posting false); CONTINUE again,
    // under the posting lock. False (said) when nothing may be posted.
    bool compareRebuiltEntries(bool posting);
    // A row found by the comparison named as the list found it ("# ID Name", by the number the
    // till wrote); what holds that number now (" (# ID is Name now)", " (no account has # ID
    // now)"); an entry noted in a list of the closing words, once however often the run begins.
    QString listedEntry(int row) const;
    // The number a row found by the comparison is charged under: the one its record has now, else
    // the one the till wrote.
    QString numberToCharge(int row, const QString& numberNow) const;
    QString numberHeldNow(int row, const QString& nameNow) const;
    void noteOnce(QStringList& list, int row, const QString& entry);
    // What the rebuild says of the entries above; empty when there is nothing to say.
    QString rebuiltText() const;
    // The CONTINUE button: lock, dates, bulk totals, transaction, backup and removal of the
    // listed pending entries, the posting, commit or rollback, lock released. Returns false
    // when the run was refused before it began (the window stays open for another try).
    bool ContinueMealReport_Action();
    // Fills the three date fields from the picked date and the clock's time of day.
    void GetTodaysDate();
    void SumBulk();
    // The amount label of bulk a la carte row k (0 = A) after its quantity changed.
    void setBulkRowAmount(int k);
    void ReadAlaCarte();
    void depositBulk();
    void GetEnrolled();
    void PostMeal();
    bool CheckMealDup(const QString& id, const QString& kind);
    bool CheckMilkDup(const QString& id, const QString& kind);
    void IncEaten(const QString& status, const QString& track);
    void AlaAdd(const QString& items);
    static QString StatusCode(const QString& status);
    // 1 written, skipped or given up; 0 when the operator left the posting.
    qint64 PostHistory(const QString& historyID, const QString& name, const QString& trans, const QString& amount,
                       const QString& balance, const QString& transDate, const QString& mealDate,
                       const QString& alaCarte, qint64 transNumber, const QString& eligibility,
                       const QString& entry = QString());
    void SaveMealSummary();
    // The school record and the track records of the run, as they would be saved.
    QStringList summaryRecords() const;

    bool isTrial() const;
    // True once the run has been left (the operator's Exit Post Process, a failed summary, an
    // abort): nothing more may be written.
    bool left() const { return m_left; }

    // ---- Hooks of the report printing and report files ----
    // The list backup file of the whole list; false when it could not be written (the hook has
    // said so). Filled by the report files.
    virtual bool BackupMeal() { return true; }
    // The last meal report file, from the totals as they stand at the call; its path, or an empty
    // text when it was not written.
    virtual QString SaveMeal(qint64 count)
    {
        Q_UNUSED(count);
        return {};
    }
    // The printed meal report; false when it was not printed (cancelled or failed).
    virtual bool doMealReport(qint64 count)
    {
        Q_UNUSED(count);
        return true;
    }
    // The window's part: hide CONTINUE, close the window.
    virtual void hideContinue() {}
    virtual void closeWindow() {}
    // The run was undone to ask a question and begins again: the list backup file it wrote goes,
    // as the run begun again writes its own.
    virtual void dropBackup() {}

protected:
    // Leaves the posting: one rollback, the outcome 1, the progress window and the window closed.
    void leavePosting();

private:
    // One run of CONTINUE; stops at the first question it has no answer to (PostingQuestions).
    bool postOnce();
    // Whether the run goes on past the missing account or family the store told of (its question
    // answered "Continue").
    bool goOnPastMissing(const QString& key);
    bool stopped() const { return m_left || m_questions.stopped(); }
    void postEntry(int row, qint64& postingNumber, ProgressHandle& progress);
    // Opens the store's stretch of the list rows from to to (VRN::OpenPostingStretch); false when
    // their accounts could not be read (reported).
    bool openStretch(int from, int to);
    // Writes what the stretch changed (throws when its accounts could not be written), then its
    // history rows.
    void writeStretch();
    // Writes the history rows held back: all together, or one by one with the question of each
    // that cannot be written. False when the operator left the posting (or it was left before).
    bool writeHeldHistory();
    bool commitPosting();
    // Takes the listed entries off the pending list (real runs); entries no longer pending leave
    // the list. False (said to the operator) when nothing may be posted.
    bool takeListedEntries();
    // Takes the entries of a reloaded backup list that were posted already, are still pending, or
    // may have been posted under another number off the list (real runs); false (said) when
    // nothing may be posted.
    bool skipPostedBackupEntries();
    // What the closing message says of the entries skipped above; empty when none were.
    QString backupSkippedText() const;
    // Holds the listed accounts for the posting in one order; false (said) when it failed.
    bool holdListedAccounts();
    // What the closing message says of the entries above; empty when there were none.
    QString noLongerPendingText() const;
    // "The Meal Report was posted successfully.", or how many history rows are missing and whose.
    void postedMessage();
    bool workerFieldsClean() const;
    // The hand-entered counts, each a whole number within the count bound; false after saying
    // which is not.
    bool typedCountsClean() const;
    // The bulk counts that become money (milk tickets, child and adult guests) each have a price;
    // false after saying which has none (it would be claimed and deposited as nothing).
    bool bulkCountsPriced();
    // Reads the prices the run charges from the store again (under the posting lock) and takes
    // them up; empty when they are those the report showed, else a message naming each price
    // shown and stored now.
    QString pricesSavedSinceShown();
    // The report's price settings (its meal column, the milk column and every a la carte item),
    // each as charged (cents, or what is wrong with it) and as said to the user, from the prices
    // the program holds now.
    struct PriceShown {
        QString charged, said;
    };
    QMap<int, PriceShown> pricesHeld() const;

    bool m_left = false;
    bool m_windowClosed = false;
    PostingQuestions m_questions;
    // A run begun again after a question: what the first found of the list (the entries it took
    // off, the numbers it changed) stays, with the list, and is added to, not found anew.
    bool m_again = false;
    // The prices the report showed (takeShownPrices); empty until taken.
    QMap<int, PriceShown> m_shownPrices;
    // What the run keeps while it goes through the entries (meal_posting.cpp).
    struct RunState;
    RunState* m_run = nullptr;
};
