#pragma once

#include "reports/posting_questions.h"
#include "store/row_table.h"
#include "store/vrn.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>

// One deposit report run: what the deposit report window's Continue button does, with the
// window's totals and report date. A real run credits the listed pending deposits (removing
// exactly the pending rows it credited), a trial run only computes, and an online run credits
// the payments fetched from the online payment service. The window copies its controls in and
// gives the list; the run itself needs no widget.
//
// One object serves one run: the window that owns it is closed after the run.
class DepositPosting {
public:
    DepositPosting();
    virtual ~DepositPosting();

    // The list columns: the seven the operator's list holds, then the pending row's id (empty for
    // an online payment).
    enum Column { ColID = 0, ColName, ColAmount, ColDate, ColMealTrans, ColTransNumber, ColReference, ColRowId, ColIdentity };
    static constexpr int ColumnCount = 8;

    // ---- The run selectors, copied from App when the report is opened ----
    // A later command changes App's selectors; the run reads only these copies.
    QString which;        // App.Which: "Deposit" or "Trial"
    bool online = false;  // App.QEVdeposit: a run of online payments

    // ---- What the window gives the run ----
    RowTable* Dtable = nullptr;
    // The report date picked in the window, "yyyy-mm-dd".
    QString reportDateText;
    // The payment dates of online payments the operator took off the list: they were not posted.
    QStringList removedOnlineDates;
    // The first day the import of the listed online payments asked the payment service for, as
    // sent: a payment left unposted whose date cannot be read lies from it on.
    QString onlineAskedFrom;

    // ---- Window properties ----
    QString ReportDate;  // "yyyy-mm-dd hh:mm:ss": the picked date, the time Continue was pressed
    QString FreeAmt, ReducedAmt, R2Amt, Pay1Amt, Pay2Amt, Pay3Amt, AdultAmt, gcAmt, gaAmt, MilkAmt, alaAmt,
        TotalDeposit;
    // Balances moved from students into their family accounts (the family halves of the moves):
    // posted, but no deposit, so in no category and not in TotalDeposit.
    QString MovedAmt;
    // The part of TotalDeposit in no category: deposits to accounts of no known status.
    qint64 otherStatusCents() const;

    // ---- Operations ----
    // The Continue button. False when the run was refused before it began (a report date that is
    // no date): the window stays as it was for another try.
    bool Continue1_Action();
    void DoDeposit();
    void AddStatus(const QString& amount, const QString& kind);
    // The totals of the bulk accounts: "-1" and "-5" (milk tickets) and "Milk" to MilkAmt, "-4" to
    // alaAmt, "-2" to gcAmt, "-3" to gaAmt; any other account adds nothing.
    void DepBulk(const QString& account, const QString& amount);
    // 1 go on (written, skipped or given up), 0 the operator left the posting (rolled back).
    qint64 PostHistory(const QString& account, const QString& amount, const QString& entryDate,
                       const QString& balance, const QString& reference, const QString& entry = QString());
    // 1 saved, 0 the run was left (the operator's Exit Post Process or ten refused attempts).
    qint64 SaveDepositSummary();
    QString summaryRecord() const;
    // The list backup file of the rows; false when it could not be written (the program then ends).
    bool BackupDeposit();
    QString backupText() const;
    // The printed report of the run's count entries; false when it was not printed (cancelled).
    bool DoDepositReport(qint64 count);
    // The last deposit report file; false when it could not be written (said to the operator).
    bool SaveDepositReport(qint64 count);
    QString depositReportText(qint64 count) const;
    QString depositReportPath() const;

    bool isTrial() const;
    bool isOnline() const;
    // A text that is a real calendar date written "yyyy-mm-dd".
    static bool isReportDate(const QString& text);

    // ---- What the run leaves ----
    bool left() const { return m_left; }
    bool committed() const { return m_committed; }
    // When the posting started; an online run records it (or an earlier date) as the last import.
    QDateTime postingStart() const { return m_start; }
    // The last import time an online run stored, empty when it stored none.
    QString storedQevLast() const { return m_qevLast; }
    // The entries that were not posted, by list row.
    QVector<int> notPosted() const { return m_notPosted; }
    // The accounts credited without their history row (skipped, or tried until the tries ran out).
    QStringList historyNotWritten() const { return m_historyNotWritten; }
    // The listed deposits that were no longer pending when the run reached them.
    QStringList postedElsewhere() const { return m_postedElsewhere; }
    // The listed deposits whose account was given another number after the list was loaded (as
    // "# ID Name amount, now # ID"): credited under the number the account has now.
    QStringList renumbered() const { return m_renumbered; }

protected:
    // ---- The window's part ----
    virtual void hideContinue() {}
    virtual void closeWindow() {}
    // An online run was committed: the main window's QEV button shows its plain caption again.
    virtual void onlineRunPosted() {}

    // Leaves the posting: one rollback, the outcome 1, the progress window closed.
    void leavePosting();

private:
    // One run of Continue; stops at the first question it has no answer to (PostingQuestions).
    bool postOnce();
    enum class Step { Posted, Skipped, Left };
    Step postEntry(int row);
    Step creditEntry(int row, bool family, const QString& account, const QString& amount);
    // Whom the online payments of the list rows from to to are credited to (m_payees): the record
    // that held the line's number on the payment's day, under its number now; a number the record
    // of holders does not know, or does not agree with, and a payment date that cannot be read,
    // are the number's holder's now (the last two named). A record gone, a number that changed
    // hands on the payment's day, or one that no account has now, is credited to no one. The name
    // on a line is the payer's: it is never compared. False when the run stopped for a question or
    // was left.
    bool findPayees(int from, int to);
    // Holds the pending rows of the list rows from to to and opens the store's stretch of their
    // accounts (VRN::OpenPostingStretch); false (reported, the posting left) when that failed.
    bool openStretch(int from, int to);
    // Writes what the stretch changed, removes the pending rows it credited (exactly those), then
    // writes its history rows; false when the posting was left.
    bool writeStretch();
    // Writes the history rows held back: all together, or one by one with the question of each
    // that cannot be written. False when the posting was left.
    bool writeHeldHistory();
    // After a read or write that failed, the question Try Again / Exit of key: true to try again;
    // false when the run stopped for the question, or the operator left (the posting left).
    bool triesAgain(const QString& key, const QString& message);
    // Whether the online payment with the reference was credited; nothing when the posting was
    // left (the search failed and the operator chose to leave, or its tries ran out).
    std::optional<bool> creditedOnlineAlready(const QString& reference);
    // Records the list row's payment as credited to the account ("F" + number for a family) in the
    // posting's change; false when the posting was left.
    bool recordCredit(int row, const QString& account);
    // A half of a balance moved into a family account (written by the move, not the deposit
    // window): posted to the balance only, and no deposit.
    bool isMovedBalance(int row) const;
    // Holds the listed accounts for the posting in one order; false (said) when it failed.
    bool holdListedAccounts();
    // What the closing message says of the listed deposits that were not pending any more: posted
    // at another station, their account deleted, taken off the pending list, or renumbered while
    // the report posted. Empty when there were none.
    QString notCreditedAgainText() const;
    // What the closing message says of the deposits entered by hand with the reference of an
    // online payment credited already; empty when there were none.
    QString creditedOnlineText() const;
    // What the closing message says of the online payments credited to no one. Empty when there
    // were none.
    QString onlineNotCreditedText() const;
    // Takes the number that each listed deposit's account has now, when Change ID gave it another
    // since the list was loaded: the deposit is still that account's, and is credited (held,
    // backed up and reported) under its number now.
    void takeNumbersNow();
    // The count of listed deposits that were no longer pending.
    qsizetype noLongerPending() const
    {
        return m_postedElsewhere.size() + m_accountDeleted.size() + m_removedElsewhere.size() +
               m_renumberedDuring.size();
    }
    void markNotPosted(int row, const QString& why);
    QString onlineLastImport() const;
    void finishRun();

    PostingQuestions m_questions;
    // The list backup file of the run, once written.
    QString m_backupFile;
    bool m_left = false;
    bool m_committed = false;
    // The open stretch's pending rows as they were held (list row: 1 held, 0 no longer pending),
    // the list rows it credited, and its history rows not written yet.
    QHash<int, qint64> m_pendingHeld;
    QVector<int> m_credited;
    QVector<VRN::PostingHistoryRow> m_history;
    bool m_running = false;
    bool m_failed = false;
    QDateTime m_start;
    QString m_qevLast;
    QVector<int> m_notPosted;
    QStringList m_historyNotWritten;
    // The listed deposits that were no longer pending (as "# ID Name amount"), not credited: those
    // another station had posted since the list was loaded, those whose account was deleted since,
    // those voided, deleted or cleared since, and those whose account was given another number
    // while the report posted (pending still, under that number).
    QStringList m_postedElsewhere, m_accountDeleted, m_removedElsewhere, m_renumberedDuring;
    QStringList m_renumbered;
    // Each online payment's payee, by list row: the account credited ("F" + number for a
    // family), or, when it is credited to no one, what became of its line's number.
    struct Payee {
        QString account;
        QString notCredited;
        QString numberNow;  // credited under another number than its line's: "now # ID Last, First"
        QString holderNow;  // credited to the number's holder now, as its day cannot be told: why
        bool noHolder = false;  // credited to no one: no account has the number now
    };
    QHash<int, Payee> m_payees;
    // The online payments credited to no one, as "# ID Name amount, reference R (what became of
    // the number)", and as "# ID Name amount, reference R" where no account has the number now;
    // those credited under another number now, as "# ID Name amount, reference R, now # ID Last,
    // First"; and those credited to the number's holder now, as "# ID Name amount, reference R
    // (why)".
    QStringList m_notCredited, m_noHolder, m_creditedUnderNumberNow, m_creditedToHolderNow;
    // The deposits entered by hand whose reference is that of an online payment credited already,
    // as "# ID Name amount, reference R": not credited, pending still.
    QStringList m_creditedOnline;
};
