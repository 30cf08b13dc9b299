// The deposit report's run: report date, list backup, transaction, the posting of each entry,
// summary record, commit or rollback, then the printout and the last deposit report file.
#include "reports/deposit_posting.h"

#include "app/app.h"
#include "app/app_shell.h"
#include "app/money.h"
#include "main_window/qev_client.h"
#include "main_window/qev_loading.h"
#include "platform/printer.h"
#include "store/account_support.h"
#include "store/posting_money.h"
#include "store/vrn.h"
#include "ui/printing.h"
#include "ui/progress.h"

#include <QDir>
#include <QLocale>
#include <QRegularExpression>
#include <QFile>
#include <QSaveFile>
#include <algorithm>
#include <stdexcept>
#include <utility>

namespace {

// Shown by BackupDeposit both when the backup folder is missing and when the file cannot be
// written; in each case the program is told to quit right after, which is what the text announces.
const QString kPostingBackupFailed = QStringLiteral(
    "We were unable to create the backup file. The program will now quit. Try restarting the program and doing the "
    "deposit report one more time. If this problem continues, call Norvex.");
// The numbered choices follow the order of the buttons a question is given, here Try Again, Skip,
// Exit. A button added or moved has to be changed in this text as well, since nothing ties the two
// together.
const QString kExplainThree = QStringList{QStringLiteral("Please choose one of the following: "), QString(),
                                          QStringLiteral("1) Try Again"), QStringLiteral("2) Skip and check record later"),
                                          QStringLiteral("3) Exit Post Process with out saving chages")}
                                  .join(QLatin1Char('\r'));
// For the questions without Skip: those where going on would leave a payment unrecorded or
// unchecked, or the run without its summary. It goes with the buttons Try Again and Exit, in that
// order.
const QString kExplainTwo = QStringList{QStringLiteral("Please choose one of the following: "), QString(),
                                        QStringLiteral("1) Try Again"),
                                        QStringLiteral("2) Exit Post Process with out saving chages")}
                                .join(QLatin1Char('\r'));
// The button texts are also the answers: what m_questions gives back is compared with these three
// constants, so a question has to be built from them and not from a text of its own.
const QString kTryAgain = QStringLiteral("Try Again");
const QString kSkip = QStringLiteral("Skip");
const QString kExit = QStringLiteral("Exit Post Process");

// A cell as one field of a line: no line break or TAB of its own.
QString oneField(QString text)
{
    // Each such character becomes one blank, so "a TAB b" stays one cell. The list backup joins
    // its cells with TABs and the report file holds one value to a line; a stray TAB or line break
    // would shift whatever follows it.
    for (QChar& c : text)
        if (c == QLatin1Char('\t') || c == QLatin1Char('\r') || c == QLatin1Char('\n'))
            c = QLatin1Char(' ');
    return text;
}

// The texts and buttons are passed through as they are; what the questions of this run share is
// the caution icon. The caller sees to it that the explanation numbers the buttons in the order
// given.
platform::Question question(const QString& message, const QString& explanation, const QStringList& buttons)
{
    platform::Question q;
    q.message = message;
    q.explanation = explanation;
    q.buttons = buttons;
    q.icon = platform::Icon::Caution;
    return q;
}

}  // namespace

// The run works from its own copies of the report kind, the online flag and the date, so a later
// change in App does not turn a trial into a real run half way. The date starts as today's and is
// checked again when the run begins, as it may hold another text by then.
DepositPosting::DepositPosting()
    : which(app().Which),
      online(app().QEVdeposit),
      reportDateText(app().clock().today().toString(QStringLiteral("yyyy-MM-dd")))
{
}

DepositPosting::~DepositPosting() = default;

// Whatever is not "Deposit", in capitals or not, counts as a trial. So "deposit" is a real run,
// while "Trial" or an unexpected kind takes no posting lock and ends in a rollback instead of a
// commit.
bool DepositPosting::isTrial() const
{
    return which.compare(QLatin1String("Deposit"), Qt::CaseInsensitive) != 0;
}

// The online flag alone is not enough: a trial of online payments goes the way of a trial, with no
// search for the payment reference and no payee look-up. The printed headings use the plain flag
// instead, so such a trial is still headed as an online report.
bool DepositPosting::isOnline() const
{
    return !isTrial() && online;
}

// Both tests are needed. The pattern fixes the shape, so "2024-3-5" is refused; the calendar check
// then refuses "2024-02-30", which has the right shape but is no day.
bool DepositPosting::isReportDate(const QString& text)
{
    static const QRegularExpression form(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    return form.match(text).hasMatch() && QDate::fromString(text, QStringLiteral("yyyy-MM-dd")).isValid();
}

// ---------------------------------------------------------------------------------------------
// The run of the Continue button
// ---------------------------------------------------------------------------------------------

bool DepositPosting::Continue1_Action()
{
    // Carries the run through its questions: postOnce is one attempt, "again" puts the state back
    // before another one, and "left" closes the window after Exit. Since an attempt is undone
    // before its question is put, each new one starts from the first row of the list.
    App& a = app();
    // m_running is set while postOnce posts and finishes. A second press in that time is turned
    // away here, before it could copy or reset the state the first run is working with.
    if (m_running)
        return false;
    // The snapshot has to be taken before the first attempt. Totals, held history rows, lists of
    // skipped entries and flags all go back to it; without that, a deposit of 20.00 counted in an
    // undone attempt would stand as 40.00 in the next one's totals.
    const DepositPosting fresh = *this;
    // Begun again after a question: the numbers the list was given stay with it and are said at
    // the end; everything else begins anew.
    const auto again = [&] {
        // Saved across the reset because it cannot be worked out twice: takeNumbersNow wrote the
        // new numbers into the list, so a second attempt compares equal numbers and would report
        // nothing as renumbered.
        const QStringList renumbered = m_renumbered;
        // The undone attempt's list backup goes, as the next attempt writes its own under a new
        // time. The path must be read before the snapshot is put back, since that wipes
        // m_backupFile.
        if (!m_backupFile.isEmpty())
            QFile::remove(m_backupFile);
        static_cast<DepositPosting&>(*this) = fresh;
        m_renumbered = renumbered;
    };
    const auto left = [&](const QString&) {
        // Nothing was posted: the run was undone before the question.
        a.MealPostError = 1;
        m_left = true;
        closeWindow();
    };
    return m_questions.run(a.ui(), {kExit}, [this] { return postOnce(); }, again, left);
}

bool DepositPosting::postOnce()
{
    // Makes one attempt. False is returned where the run did not begin and the window stays in
    // use: a date that is no date, or a posting lock not obtained. True means the attempt came to
    // an end of some kind, be it posted, undone, waiting on a question or with the program told to
    // quit.
    App& a = app();
    const QDateTime now = a.clock().now();
    // The date names the report file and dates the history rows: it must be a real date.
    if (!isReportDate(reportDateText)) {
        a.ui().message(QStringLiteral("The report date \"") + reportDateText +
                       QStringLiteral("\" is not a date. Please choose the report date again (yyyy-mm-dd)."));
        return false;
    }
    // How the run ends is told by this value: 0 lets finishRun commit, 1 marks a run that was
    // undone or broke off, and 3 a trial that went through. It has to be reset here so that an
    // earlier run's value does not decide this one.
    a.MealPostError = 0;
    // The chosen day gets the present time of day: "2024-03-05" run at 14:07:09 becomes
    // "2024-03-05 14:07:09". The history rows, the date in the summary and the name of the report
    // file are all taken from this one value, so it stays fixed for the whole attempt.
    ReportDate = reportDateText + QLatin1Char(' ') + now.time().toString(QStringLiteral("HH:mm:ss"));
    // Checked before the posting lock is taken, so that this way out has nothing to give back.
    if (a.ExternalsLocation.isEmpty() || !QDir(a.ExternalsLocation).exists()) {
        a.ui().message(QStringLiteral("We were unable to ZRExternals directory. The program will now quit. Try "
                                      "restarting the program and doing the deposit report one more time. If this "
                                      "problem continues, call Norvex."));
        a.quit();
        return true;
    }
    VRN& vrn = *a.RDB;
    // A real run writes balances: it posts under the same lock as every other posting, so it never
    // holds accounts at the same time as a meal report (nor another deposit report) does.
    if (!isTrial() && !vrn.TakePostingLock())
        return false;
    // A trial reports the deposits under the numbers they would be credited to.
    if (!isOnline())
        takeNumbersNow();
    // The list goes to a file before the transaction begins, so its entries are on disk before a
    // balance changes. It comes after takeNumbersNow and therefore holds the numbers the run will
    // use. BackupDeposit has told the user of a failure itself; what is left to do here is to give
    // the lock back, which a trial does not hold.
    if (!BackupDeposit()) {
        if (vrn.holdsLock())
            vrn.GivePostingLockBack();
        return true;
    }
    hideContinue();
    m_running = true;
    // A trial opens the transaction too, and finishRun rolls it back at the end. Whether the
    // opening worked is read from the connection on the next line, not from this call.
    vrn.SectionBeginPostDeposit();
    if (!vrn.RBData || !vrn.RBData->inTransaction()) {
        // Without the transaction the run could not be undone as a whole: nothing is posted.
        a.ui().message(QStringLiteral("The deposit report could not begin its posting, so nothing was posted. Please "
                                      "try the deposit report again."));
        a.MealPostError = 1;
        m_left = true;
    } else if (!isTrial() && !holdListedAccounts()) {
        // holdListedAccounts has told the user already. Nothing was written yet, so setting the
        // error and m_left is enough for finishRun to roll back and close the window.
        a.MealPostError = 1;
        m_left = true;
    } else {
        DoDeposit();
    }
    // Reached from each of the branches above, since ending the transaction and giving back the
    // lock are both done in there. m_running is cleared after it, so the messages and the printout
    // still count as part of the run.
    finishRun();
    m_running = false;
    return true;
}

// Ends what postOnce began, in an order that matters: commit or roll back, let the lock go, write
// the report file, and only then show messages and print, which may wait for the operator. The
// closing message is put together before the lock goes but shown after the file is written. A run
// stopped by a question takes the short way out at the top.
void DepositPosting::finishRun()
{
    App& a = app();
    VRN& vrn = *a.RDB;
    db::Connection* c = vrn.RBData.get();
    // Returns before any closing message and without closing the window, because the answer may
    // start another attempt on the same list.
    if (m_questions.stopped()) {
        // Undone and let go before the question is asked.
        vrn.SectionRollBackPostDeposit();
        if (vrn.holdsLock())
            vrn.GivePostingLockBack();
        return;
    }
    QString posted;  // the closing message of a committed run, shown once its report file is written
    // Commits just when no step set an error, nobody left the posting and the transaction is still
    // open. A finished trial carries the value 3 and so falls to the rollback below.
    if (a.MealPostError == 0 && !m_left && c && c->inTransaction()) {
        // The lock row is freed by the same commit.
        m_committed = vrn.LockReset() && c->commit();
        // If the lock row cannot be reset, the commit is not attempted at all. The database's own
        // words are read into the message first, before the rollback uses the connection again.
        if (!m_committed) {
            a.ui().message(QStringLiteral("The deposit report may not have been posted correctly. Please check "
                                          "histories and the summary report. If the report did not post properly you "
                                          "may be able to try again. Call Norvex with questions.") +
                           (c->errorMessage().isEmpty() ? QString()
                                                        : QStringLiteral("\rThe database said: ") + c->errorMessage()));
            vrn.SectionRollBackPostDeposit();
        } else if (m_historyNotWritten.isEmpty()) {
            posted = QStringLiteral("The deposit report was posted successfully.");
        } else {
            // Credited without every history row: said so rather than "successfully".
            posted = QStringLiteral("The deposit report was posted, but ") + QString::number(m_historyNotWritten.size()) +
                     (m_historyNotWritten.size() == 1 ? QStringLiteral(" history row") : QStringLiteral(" history rows")) +
                     QStringLiteral(" could not be written, for account # ") +
                     m_historyNotWritten.join(QStringLiteral(", # ")) +
                     QStringLiteral(". Those accounts were credited; please check their history.");
        }
    } else {
        // A second rollback finds no open transaction and does nothing.
        vrn.SectionRollBackPostDeposit();
    }
    // A text in "posted" stands for "the commit held". The additions below are all tied to it, as
    // a run that was rolled back credited nobody and must not report who was credited under which
    // number.
    if (!posted.isEmpty() && !m_renumbered.isEmpty())
        posted += QLatin1Char('\r') +
                  PostingMoney::postedElsewhere(m_renumbered,
                                                QStringLiteral("deposit's account was given another number after the "
                                                               "list was loaded; it was credited under its number now"),
                                                QStringLiteral("deposits' accounts were given other numbers after the "
                                                               "list was loaded; they were credited under their numbers "
                                                               "now"));
    if (!posted.isEmpty() && !m_creditedUnderNumberNow.isEmpty())
        posted += QLatin1Char('\r') + QEV::creditedUnderNumberNowMessage(m_creditedUnderNumberNow);
    if (!posted.isEmpty() && !m_creditedToHolderNow.isEmpty())
        posted += QLatin1Char('\r') + QEV::creditedToHolderNowMessage(m_creditedToHolderNow);
    // Reached with payments left over just when others were credited. A run that credited none of
    // them has said so in DoDeposit and left, so the same list is not shown twice.
    if (!posted.isEmpty() && !onlineNotCreditedText().isEmpty())
        posted += QLatin1Char('\r') + onlineNotCreditedText();
    if (!posted.isEmpty() && !m_creditedOnline.isEmpty())
        posted += QLatin1Char('\r') + creditedOnlineText();
    if (!posted.isEmpty() && noLongerPending() > 0) {
        // What is pending now, as the main window's report button will count it.
        vrn.CountMealType();
        posted += QLatin1Char('\r') + notCreditedAgainText() + QLatin1Char('\r') +
                  (a.D == 1 ? QStringLiteral("1 deposit is still pending.")
                            : QString::number(a.D) + QStringLiteral(" deposits are still pending."));
    }
    // After a commit the lock row was freed by that same change, so LockRelease ends the holding.
    // Without one the reset was rolled back or not made, and the lock has to be given back by
    // GivePostingLockBack. A trial took no lock and passes by.
    if (vrn.holdsLock()) {
        if (m_committed)
            vrn.LockRelease();
        else
            vrn.GivePostingLockBack();
    }
    // The stored import time went with the rollback, so the copy held here goes as well.
    if (!m_committed)
        m_qevLast.clear();
    if (m_committed && isOnline()) {
        // App and the main window take over the new import time after the commit, so they match
        // what was stored. It is empty when it could not be stored or a payment's date could not
        // be placed; then the former time stays on show, while onlineRunPosted is still told of
        // the run.
        if (!m_qevLast.isEmpty()) {
            a.QEVLast = m_qevLast;
            if (a.shell())
                a.shell()->setQEVLast(m_qevLast);
        }
        onlineRunPosted();
    }
    // The printout and the report file follow a posting that holds: a committed run or a trial.
    const qint64 count = Dtable ? Dtable->rowCount() : 0;
    // A real run must be committed and a trial must have reached its end with the value 3.
    // Otherwise the totals belong to a run that was undone, and neither a file nor a printout is
    // made from them.
    const bool holds = (m_committed || (isTrial() && a.MealPostError == 3)) && !m_left && !m_failed;
    // The report file follows the commit at once, before anything waits for the operator.
    const bool saved = holds && count > 0 && SaveDepositReport(count);
    if (!posted.isEmpty())
        a.ui().message(posted);
    if (holds && count > 0) {
        // A printout that fails or is cancelled has the file to be printed from.
        bool printed = false;
        // The posting is already committed here, so an exception from the printing is turned into
        // "not printed" and must not reach the caller as a failed run.
        try {
            printed = DoDepositReport(count);
        } catch (const std::exception&) {
            printed = false;
        }
        // The way back to the entries depends on the report file: with it, the message names the
        // path to print from; without it, the list backup made before the posting is the remaining
        // record.
        if (!printed)
            a.ui().message((isTrial() ? QStringLiteral("The trial deposit report was not printed.")
                                      : QStringLiteral("The deposit report was posted, but it was not printed.")) +
                           (saved ? QStringLiteral(" Its last report file is \"") + depositReportPath() +
                                        QStringLiteral("\"; it can be printed from the Last Report Manager.")
                                  : QStringLiteral(" Its last report file could not be written either; the list "
                                                   "backup file in the RptBackup folder holds its entries.")));
    }
    // The window's close recounts the pending entries, now that the transaction has ended.
    if (!m_failed)
        closeWindow();
}

// ---------------------------------------------------------------------------------------------
// The posting
// ---------------------------------------------------------------------------------------------

void DepositPosting::leavePosting()
{
    // Gives up the whole run at once. m_left keeps writeHeldHistory from writing more rows, and
    // the error value keeps finishRun from committing. Callers must return straight after it,
    // because the transaction they were working in is gone.
    App& a = app();
    m_left = true;
    a.RDB->SectionRollBackPostDeposit();
    a.MealPostError = 1;
    ProgressHandle::shared().close();
}

// Posts the list stretch by stretch, then decides whether there is anything to keep. A helper that
// returns false or Step::Left has either undone the run or left a question standing, so this
// method just returns without setting the value that lets a run commit as finished. The summary
// and the import time come last, inside the same transaction as the balances.
void DepositPosting::DoDeposit()
{
    App& a = app();
    ProgressHandle& progress = ProgressHandle::shared();
    // Also the latest time onlineLastImport can give as the new import time, which is why it is
    // taken before the first entry and not after the last.
    m_start = a.clock().now();
    m_notPosted.clear();
    alaAmt.clear();
    gaAmt.clear();
    gcAmt.clear();
    MilkAmt.clear();
    MovedAmt.clear();
    const int count = Dtable ? Dtable->rowCount() : 0;
    try {
        if (count > 0) {
            progress.show();
            progress.setTitle(QStringLiteral("Posting Deposits..."));
            progress.setMaximum(count);
            // Stretch by stretch: the accounts and pending rows of a stretch are held and read at
            // once, and what its entries changed is written once, when it has been gone through.
            int credited = 0;
            // "to" is one past the last row of the stretch. With stretches of 500 entries, a list
            // of 1200 rows would go as 0 to 499, 500 to 999 and 1000 to 1199, the minimum cutting
            // the last one short.
            for (int from = 0; from < count; from += VRN::PostingStretchEntries) {
                const int to = std::min(count, from + VRN::PostingStretchEntries);
                if (!openStretch(from, to))
                    return;
                for (int row = from; row < to; ++row) {
                    progress.setValue(row + 1);
                    progress.refresh();
                    const Step step = postEntry(row);
                    if (step == Step::Left)
                        return;
                    // The comparison adds 1 for a posted entry and 0 for a skipped one. The tests
                    // after the loop use the sum to tell a run that credited something from one
                    // that did not.
                    credited += step == Step::Posted;
                }
                if (!writeStretch())
                    return;
            }
            progress.close();
            // Nothing credited and some payments refused: the run is undone, so no empty summary
            // is written and the import time stays. Payments skipped because they were credited
            // before are not in this text; a list of only those goes on to the summary and moves
            // the import time forward.
            if (isOnline() && credited == 0 && !onlineNotCreditedText().isEmpty()) {
                a.ui().message(onlineNotCreditedText() +
                               QStringLiteral(" No payment of this report was credited, so nothing was posted."));
                leavePosting();
                return;
            }
            if (!isOnline() && !isTrial() && credited == 0 && !m_creditedOnline.isEmpty()) {
                // The first of the two texts is empty when no entry had lost its pending row.
                // Taking empty parts out keeps the message from starting with a bare line break.
                QStringList parts{notCreditedAgainText(), creditedOnlineText()};
                parts.removeAll(QString());
                a.ui().message(parts.join(QLatin1Char('\r')) +
                               QStringLiteral(" No deposit of this report was credited, so nothing was posted."));
                leavePosting();
                return;
            }
            // "count" is above zero in this block, so an empty list does not meet this test by 0
            // == 0.
            if (noLongerPending() == count) {
                // Nothing of the list was still pending: no empty summary, nothing to commit.
                a.ui().message(notCreditedAgainText() +
                               QStringLiteral(" No deposit of this report was still pending, so nothing was posted."));
                leavePosting();
                return;
            }
            // A trial writes no summary. Anything but 1 means that the posting was left or that a
            // question stands, and SaveDepositSummary has seen to both.
            if (!isTrial() && SaveDepositSummary() != 1)
                return;
        }
        // An empty list comes straight here. A real run of no entries then counts as finished and
        // is committed, while a trial gets 3 and is rolled back.
        a.MealPostError = isTrial() ? 3 : 0;
        if (isOnline()) {
            // Stored inside the transaction: a rollback leaves the last import time as it was.
            m_qevLast = onlineLastImport();
            // A failure to store the time does not undo the deposits. The text is cleared instead,
            // so that finishRun does not show a time that was not stored.
            if (!m_qevLast.isEmpty() && !a.RDB->PerfAdd(QStringLiteral("412"), m_qevLast))
                m_qevLast.clear();
        }
    } catch (const std::exception&) {
        // The error value makes finishRun roll everything back; m_failed also keeps it from
        // closing the window, unlike a run the user chose to leave.
        m_failed = true;
        a.MealPostError = 1;
        a.ui().message(
            QStringLiteral("An error happened while posting the deposit. Please report exactly what happened to Norvex."));
    }
}

// Takes one entry through its checks, the crediting and the bookkeeping. The checks come first, so
// an entry skipped by them has changed no balance. Posted means credited (or reckoned, in a
// trial), Skipped means the row carries a reason in the report and the run goes on, and Left means
// the caller must stop because the run is undone or a question stands.
DepositPosting::Step DepositPosting::postEntry(int row)
{
    App& a = app();
    VRN& vrn = *a.RDB;
    const QString entryDate = Dtable->cell(row, ColDate);
    const QString reference = Dtable->cell(row, ColReference);
    QString account = Dtable->cell(row, ColID).trimmed();
    const QString name = Dtable->cell(row, ColName);
    const QString amount = Dtable->cell(row, ColAmount);
    // "F1204" or "f1204" gives a family with id "1204"; "1204" is taken as a student's. The id
    // without its letter is what the store calls and the report rows use, and "account" keeps the
    // letter.
    bool family = account.startsWith(QLatin1Char('F'), Qt::CaseInsensitive);
    QString id = family ? account.mid(1).left(25) : account;

    if (isOnline()) {
        // An online payment is credited once: its reference is looked for again now, inside the
        // transaction, so a payment posted meanwhile (or listed twice) is not credited again. The
        // history rows held back go first, so that a payment listed twice finds the first.
        if (!writeHeldHistory())
            return Step::Left;
        // Goes round until the search itself has worked. No value means that it failed and says
        // nothing about the payment; Unknown means that it ran and found no such payment, which is
        // what lets the entry through.
        for (;;) {
            const std::optional<VRN::PaymentKnown> known = vrn.PaymentStanding(reference);
            if (known) {
                if (*known != VRN::PaymentKnown::Unknown) {
                    // Credited already, or entered by hand meanwhile: that deposit credits it.
                    WorkTable& work = a.Work;
                    // The list counts its rows from 0 and the work table from 1, so list row 0 is
                    // work row 1. The cells are filled here and not by markNotPosted, because that
                    // would also note the row as not posted and hold the next import back to its
                    // date, which a payment credited already does not need.
                    work.clearRows(row + 1, row + 1);
                    work(row + 1, 1) = id;
                    work(row + 1, 2) = name;
                    work(row + 1, 3) = amount;
                    work(row + 1, 4) = *known == VRN::PaymentKnown::Credited ? QStringLiteral("Already posted")
                                                                             : QStringLiteral("Entered by hand");
                    return Step::Skipped;
                }
                break;
            }
            const std::optional<QString> answer = m_questions.retried(
                QStringLiteral("search ") + reference,
                question(QStringLiteral("The history could not be searched for the payment reference ") + reference +
                             QStringLiteral(", so the payment cannot be posted safely."),
                         kExplainTwo, {kTryAgain, kExit}),
                kExit);
            // Three ways on: Try Again repeats the search, Exit undoes the run, and no answer yet
            // means the question waits until finishRun has rolled back. In the last case
            // leavePosting must not be called, or the run would count as left by the user.
            if (answer != kTryAgain) {
                if (answer)
                    leavePosting();
                return Step::Left;
            }
        }
        const Payee payee = m_payees.value(row);
        // openStretch kept these payments out of the accounts it opened, so they have to be turned
        // away before the crediting.
        if (!payee.notCredited.isEmpty() || payee.noHolder) {
            const QString shown = QEV::paymentShown(account, name, amount, reference);
            if (payee.noHolder)
                m_noHolder << shown;
            else
                m_notCredited << shown + QStringLiteral(" (") + payee.notCredited + QLatin1Char(')');
            // This also puts the payment's date among those that the next import must still reach.
            markNotPosted(row, QStringLiteral("Not credited"));
            return Step::Skipped;
        }
        // Credited, and written in the history, under the number its record has now.
        account = payee.account;
        family = account.startsWith(QLatin1Char('F'), Qt::CaseInsensitive);
        id = family ? account.mid(1).left(25) : account;
    }

    // A listed deposit is credited only while its pending row is still there: held now, under the
    // lock and inside the transaction, so that no other station can take it before the commit.
    const qint64 rowId = Dtable->cell(row, ColRowId).toLongLong();
    // A trial, an online payment and a row without a usable row id have no pending entry to check.
    // An id cell that is empty or not a number reads as 0 and passes by here.
    if (!isTrial() && !isOnline() && rowId > 0) {
        // Held with the stretch's other pending rows as it opened.
        if (m_pendingHeld.value(row) == 0) {
            // What became of it is read from the history: this run's rows go there first.
            if (!writeHeldHistory())
                return Step::Left;
            // Not this run's any more: the closing message says what became of it.
            const QString entry =
                QStringLiteral("# ") + account + QLatin1Char(' ') + name + QStringLiteral(" ") + App::SDollars(amount);
            using Why = VRN::NoLongerPending;
            const QString now = vrn.RenumberedPending(rowId, entryDate, amount, Dtable->cell(row, ColMealTrans),
                                                      Dtable->cell(row, ColTransNumber));
            // Asked before the reason for the loss: an entry whose account was renumbered is still
            // pending under its new number, and calling it removed would be wrong. It is left for
            // another report and not credited in this one.
            if (!now.isEmpty()) {
                m_renumberedDuring << entry + QStringLiteral(", now # ") + now;
                markNotPosted(row, QStringLiteral("Renumbered"));
                return Step::Skipped;
            }
            // One reason picks both the list for the closing message and the word in the printed
            // row. Anything that is neither posted nor lost with its account is filed as removed
            // elsewhere, so a new reason would land there until it is given a place in both
            // choices.
            const Why why = vrn.WhyNoLongerPending(QStringLiteral("D"), account, name, entryDate);
            (why == Why::Posted ? m_postedElsewhere : why == Why::AccountDeleted ? m_accountDeleted : m_removedElsewhere)
                << entry;
            markNotPosted(row, why == Why::Posted           ? QStringLiteral("Posted elsewhere")
                               : why == Why::AccountDeleted ? QStringLiteral("Account deleted")
                                                            : QStringLiteral("Removed elsewhere"));
            return Step::Skipped;
        }
    }

    // A deposit entered by hand with the reference of an online payment credited already would
    // credit that payment twice: it is not credited, and stays pending for the office to delete.
    const bool byHandWithReference = !isOnline() && !reference.trimmed().isEmpty() && !isMovedBalance(row);
    if (byHandWithReference) {
        const std::optional<bool> creditedOnline = creditedOnlineAlready(reference);
        if (!creditedOnline)
            return Step::Left;
        if (*creditedOnline) {
            // The row does not get into m_credited, so writeStretch leaves its pending entry
            // alone.
            m_creditedOnline << QEV::paymentShown(account, name, amount, reference);
            markNotPosted(row, QStringLiteral("Credited online"));
            return Step::Skipped;
        }
    }

    // The balance printed for the entry and the status its amount is counted under are read from
    // App further down. A step put in between that loads another account would give this entry
    // that account's figures.
    const Step credited = creditEntry(row, family, id, amount);
    if (credited != Step::Posted)
        return credited;
    // The payment stays known as credited past every clearing of the history: recorded in this
    // same change.
    if (!isTrial() && (isOnline() || (byHandWithReference && NumericValue(id) > 0)) &&
        !recordCredit(row, (family ? QStringLiteral("F") : QString()) + id))
        return Step::Left;
    // The payment is named by the number it was listed under, read from the list again, because
    // "account" has held the number credited since the payee was taken over.
    if (isOnline() && !m_payees.value(row).numberNow.isEmpty())
        m_creditedUnderNumberNow << QEV::paymentShown(Dtable->cell(row, ColID), name, amount, reference) +
                                        QStringLiteral(", ") + m_payees.value(row).numberNow;
    if (isOnline() && !m_payees.value(row).holderNow.isEmpty())
        m_creditedToHolderNow << QEV::paymentShown(Dtable->cell(row, ColID), name, amount, reference) +
                                     QStringLiteral(" (") + m_payees.value(row).holderNow + QLatin1Char(')');
    // Exactly the pending row that was credited goes, when the stretch is written.
    if (!isTrial() && !isOnline() && rowId > 0)
        m_credited << row;

    WorkTable& work = a.Work;
    const int w = row + 1;
    // Bulk accounts are told by a number below zero, such as "-2". A family is ruled out first, as
    // its text starts with a letter.
    const bool bulk = !family && NumericValue(account) < 0;
    work.clearRows(w, w);
    work(w, 1) = id;
    work(w, 2) = name;
    work(w, 3) = amount;
    // A bulk account has no balance of its own.
    work(w, 4) = family ? a.FamBalance : bulk ? QString() : a.Balance;
    // DepBulk adds to a category but not to the total, so the total is raised here; AddStatus does
    // both. A bulk number that DepBulk does not know still counts in the total and shows up as
    // Other Status. Of a moved balance just the family's half is summed, so a move is counted
    // once.
    if (bulk) {
        DepBulk(account, amount);
        TotalDeposit = App::AddStrs(TotalDeposit, amount);
    } else if (isMovedBalance(row)) {
        // A balance moved between a student and its family is no money taken in: neither half
        // counts as a deposit, and the report shows what was moved on a line of its own.
        if (family)
            MovedAmt = App::AddStrs(MovedAmt, amount);
    } else {
        AddStatus(amount, family ? QStringLiteral("F") : QStringLiteral("S"));
    }
    // The row is kept back and written with others by writeHeldHistory. Bulk accounts have numbers
    // below zero and get no history row. The balance is the one just put into the work table, so
    // this has to come after the cells are filled.
    if (!isTrial() && NumericValue(work.at(w, 1)) > 0)
        m_history.push_back({.historyID = work.at(w, 1),
                             .trans = QStringLiteral("D"),
                             .amount = amount,
                             .balance = work.at(w, 4),
                             .transDate = ReportDate,
                             .mealDate = entryDate,
                             .alaCarte = reference,
                             .transNumber = 0,
                             .eligibility = QString(),
                             .entry = Dtable->cell(row, ColIdentity)});
    return Step::Posted;
}

// Prepares the rows from "from" up to but not including "to": payees first, since they decide
// which accounts are needed, then the pending rows, then the accounts. On false the run has been
// undone or a question stands, and the caller just returns.
bool DepositPosting::openStretch(int from, int to)
{
    App& a = app();
    VRN& vrn = *a.RDB;
    // Both belong to a single stretch. Left uncleared, credited rows of the stretch before would
    // be deleted a second time and found missing.
    m_pendingHeld.clear();
    m_credited.clear();
    if (isOnline() && !findPayees(from, to))
        return false;
    QStringList students, families;
    QVector<VRN::CountedEntry> pending;
    QVector<int> pendingRows;
    for (int r = from; r < to; ++r) {
        if (isOnline() && (!m_payees.value(r).notCredited.isEmpty() || m_payees.value(r).noHolder))
            continue;
        // An online payment opens the account it will be credited to, which may have another
        // number than the list shows. For other runs the listed number is right, as takeNumbersNow
        // has brought it up to date.
        const QString account = isOnline() ? m_payees.value(r).account : Dtable->cell(r, ColID).trimmed();
        if (account.startsWith(QLatin1Char('F'), Qt::CaseInsensitive))
            families << account.mid(1).left(25);
        else
            students << account;
        const qint64 rowId = Dtable->cell(r, ColRowId).toLongLong();
        if (!isTrial() && !isOnline() && rowId > 0) {
            // The two lists run side by side: entry k of "pending" belongs to list row
            // pendingRows[k]. If rows 4 and 6 have pending entries, pendingRows is 4, 6, and the
            // second hold that comes back is row 6's.
            pending.push_back({rowId, Dtable->cell(r, ColID), Dtable->cell(r, ColDate)});
            pendingRows << r;
        }
    }
    // A listed deposit is credited only while its pending row is still there: held now, under the
    // lock and inside the transaction, so that no other station can take it before the commit.
    const std::optional<QVector<qint64>> held = vrn.PendingHolds(pending);
    // No value means the holds could not be taken at all, so nothing is known of any entry and the
    // run is undone. A single entry that is gone is a 0 within the list instead, and postEntry
    // skips just that one.
    if (!held) {
        vrn.CheckError(QStringLiteral("DepositPending"), 1);
        leavePosting();
        return false;
    }
    for (qsizetype k = 0; k < pendingRows.size(); ++k)
        m_pendingHeld.insert(pendingRows.at(k), held->value(k));
    // Students and families are opened together before the first entry is credited.
    // writeHeldHistory is handed along so that history rows still held back can be written from
    // within the opening.
    if (!vrn.OpenPostingStretch(students, families, false, !isTrial(), [this] { return writeHeldHistory(); })) {
        leavePosting();
        return false;
    }
    return true;
}

// Writes what the stretch changed: balances, then the removal of the credited pending rows, then
// the history. All of it lies in the run's one transaction, so a failure here also undoes the
// stretches before. In a trial there are no credited rows and no held history to deal with.
bool DepositPosting::writeStretch()
{
    App& a = app();
    VRN& vrn = *a.RDB;
    if (!vrn.WritePostingStretch()) {
        leavePosting();
        return false;
    }
    QVector<qint64> rowIds;
    for (const int row : std::as_const(m_credited))
        rowIds << Dtable->cell(row, ColRowId).toLongLong();
    QVector<qint64> removed;
    const bool ran = vrn.DepDelete(rowIds, &removed);
    // Each credited entry must have lost exactly one pending row. Any other count would leave a
    // deposit credited here and open to being credited again elsewhere, so the first such entry
    // undoes the run. When the deletion itself did not run, this message is left out, as it would
    // blame another station.
    for (qsizetype k = 0; k < m_credited.size(); ++k) {
        if (ran && removed.value(k) == 1)
            continue;
        const int row = m_credited.at(k);
        if (ran)
            a.ui().message(QStringLiteral("The deposit of ") + App::SDollars(Dtable->cell(row, ColAmount)) +
                           QStringLiteral(" for account # ") + Dtable->cell(row, ColID) +
                           QStringLiteral(" is no longer pending: it was posted or deleted at another station while "
                                          "this report was open. Nothing has been posted. Open the deposit report "
                                          "again to post the deposits that are still pending."));
        leavePosting();
        return false;
    }
    m_credited.clear();
    return writeHeldHistory();
}

// Writes the history rows kept back by postEntry. It is also called before anything that reads the
// history or puts a question about a later entry, so that rows and questions keep the order of the
// list. False means that nothing further may be written in this run.
bool DepositPosting::writeHeldHistory()
{
    if (m_left || m_questions.stopped())
        return false;
    if (m_history.isEmpty())
        return true;
    // Emptied before the writing starts, so that a later call does not find the same rows and
    // write them twice.
    const QVector<VRN::PostingHistoryRow> rows = std::exchange(m_history, {});
    // When the batch fails, its rows are all written again singly to find the one that gives
    // trouble. That needs the failed batch to have left none of them behind, or an account would
    // get its row twice. A row the user skips does not stop the others.
    if (app().RDB->AddMealDepositHistoryRecords(rows))
        return true;
    // One by one, each that cannot be written with its question.
    for (const VRN::PostingHistoryRow& r : rows)
        if (PostHistory(r.historyID, r.amount, r.mealDate, r.balance, r.alaCarte, r.entry) == 0)
            return false;
    return true;
}

// Chooses the store call by family or student, then trial before moved balance, so a move in a
// trial is reckoned like a trial deposit. A result of 1 is success. For anything else it finds out
// whether the account is missing or the posting failed, because the two get different questions.
DepositPosting::Step DepositPosting::creditEntry(int row, bool family, const QString& id, const QString& amount)
{
    App& a = app();
    VRN& vrn = *a.RDB;
    const bool trial = isTrial();
    const QString kind = family ? QStringLiteral("family") : QStringLiteral("student");
    qint64 done = 0;
    const bool moved = isMovedBalance(row);
    if (family) {
        a.FamID.clear();
        done = trial   ? vrn.PostFamilyDepositTrial(id, amount)
               : moved ? vrn.PostFamilyMovedBalance(id, amount)
                       : vrn.PostFamilyDeposit(id, amount);
    } else {
        a.ID.clear();
        done = trial   ? vrn.PostStudentDepositTrial(id, amount)
               : moved ? vrn.PostStudentMovedBalance(id, amount)
                       : vrn.PostStudentDeposit(id, amount);
    }
    if (done == 1)
        return Step::Posted;
    // What the entries before it had to say comes first.
    if (!writeHeldHistory())
        return Step::Left;

    // An account that is not there cannot be posted however often it is tried.
    bool missing = false;
    // An account counts as missing only on the word of a read that worked. A family query that
    // gave no result set is treated as trouble, with Try Again on offer; no rows, or an id not
    // above zero, means that there is no such family.
    if (family) {
        auto rows = NumericValue(id) > 0 && vrn.RBData
                        ? vrn.FamilyRecordset(QStringLiteral("SELECT FamilyID FROM Families WHERE FamilyID = ?"),
                                              {static_cast<qint64>(NumericValue(id))})
                        : nullptr;
        missing = NumericValue(id) <= 0 || (rows && rows->rowCount() == 0);
    } else {
        // The same rule for a student: not found counts as missing only if the connection reports
        // no error.
        missing = !vrn.SearchSingle(id) && !(vrn.RBData && vrn.RBData->error());
    }
    const QString account = (family ? QStringLiteral("F") : QString()) + id;
    // A missing account gets no Try Again, since a repeat cannot bring it back. The keys begin
    // with "missing" or "credit" and carry the account, "F" included, so the answers for family
    // 1204 and student 1204 are kept apart.
    const std::optional<QString> answer =
        missing ? m_questions.answerTo(QStringLiteral("missing ") + account,
                           question(QStringLiteral("There is no ") + kind + QStringLiteral(" account # ") + id +
                                        (isOnline() ? QStringLiteral(", so its online payment of ") +
                                                          App::SDollars(amount) +
                                                          QStringLiteral(" cannot be credited. It is offered again at "
                                                                         "the next import.")
                                                    : QStringLiteral(", so its deposit of ") + App::SDollars(amount) +
                                                          QStringLiteral(" cannot be posted. The deposit stays "
                                                                         "pending.")),
                                    QStringList{QStringLiteral("Please choose one of the following: "), QString(),
                                                QStringLiteral("1) Skip and check record later"),
                                                QStringLiteral("2) Exit Post Process with out saving chages")}
                                        .join(QLatin1Char('\r')),
                                    {kSkip, kExit}))
                : m_questions.retried(QStringLiteral("credit ") + account,
                          question(QStringLiteral("The program experienced trouble posting to ") + kind +
                                       QStringLiteral(" account # ") + id,
                                   kExplainThree, {kTryAgain, kSkip, kExit}),
                          kSkip);
    if (!answer)
        return Step::Left;
    // After Skip the entry is in neither the totals nor m_credited. A hand-entered deposit
    // therefore stays pending, and an online payment keeps the next import reaching back to its
    // date.
    if (*answer == kSkip) {
        // An online payment not credited is named at the end with the others.
        if (isOnline() && missing)
            m_noHolder << QEV::paymentShown(account, Dtable->cell(row, ColName), amount,
                                            Dtable->cell(row, ColReference));
        markNotPosted(row, QStringLiteral("Not posted"));
        return Step::Skipped;
    }
    leavePosting();
    return Step::Left;
}

// Settles for each online payment of the stretch who gets it: whoever held the number on the day
// of payment, under the number that holder has now. If # 1204 was paid for and its holder is now #
// 1310, the payee's account becomes "1310" and the closing message says so. The answers go into
// m_payees by list row, where openStretch and postEntry pick them up.
bool DepositPosting::findPayees(int from, int to)
{
    App& a = app();
    VRN& vrn = *a.RDB;
    for (int row = from; row < to; ++row) {
        const QString account = Dtable->cell(row, ColID).trimmed();
        const bool family = account.startsWith(QLatin1Char('F'), Qt::CaseInsensitive);
        const auto number = AccountSupport::accountNumber(family ? account.mid(1) : account);
        const QString date = Dtable->cell(row, ColDate);
        const QDate paid = QEV::paymentDay(date);
        Payee payee{account, {}, {}, {}, false};
        if (!number) {
            // Refused when the payments were loaded; the crediting tells what it cannot post.
            m_payees.insert(row, payee);
            continue;
        }
        // Read inside the transaction and under the posting lock: no number moves meanwhile. The
        // service dates a payment by its day: whoever held the number at the end of it. A date
        // that cannot be read tells no day: the number's holder now is credited.
        const QDateTime at = paid.isValid() ? QDateTime(paid, QTime(23, 59, 59)) : a.clock().now();
        const std::optional<VRN::NumberHeld> held =
            vrn.NumberHolderAt(family ? VRN::Holder::Household : VRN::Holder::Account, *number, at);
        // Both reads must work: who held the number then, and who has it now. The second is tried
        // just when the first succeeded, and if either fails the user is asked. Without the answer
        // the payment might go to the wrong account.
        std::optional<VRN::AccountHolder> now;
        if (held)
            now = vrn.AccountHolderNow(account);
        if (!held || !now) {
            const QString reference = Dtable->cell(row, ColReference);
            const std::optional<QString> answer = m_questions.retried(
                QStringLiteral("payee ") + reference,
                question(QStringLiteral("The account # ") + account +
                             QStringLiteral(" could not be read, so the payment ") + reference +
                             QStringLiteral(" cannot be posted safely."),
                         kExplainTwo, {kTryAgain, kExit}),
                kExit);
            if (answer)
                leavePosting();
            return false;
        }
        const QString kind = family ? QStringLiteral("family") : QStringLiteral("account");
        // Ends the explanations below with today's state, such as "no account has # 1204 now", so
        // that the office can see why a payment was refused or where it went.
        const QString numberNow = now->found ? QStringLiteral("# ") + account + QStringLiteral(" is ") + now->shown +
                                                   QStringLiteral(" now")
                                             : QStringLiteral("no ") + kind + QStringLiteral(" has # ") + account +
                                                   QStringLiteral(" now");
        const QString day = paid.toString(QStringLiteral("yyyy-MM-dd"));
        // The record of the day is followed only if the date can be read and the holder on it is
        // known. In the other cases the number's present holder gets the payment, or nobody if
        // there is none.
        const bool byDay = paid.isValid() && held->known;
        // The order of the cases counts. A number that changed hands on the very day leaves open
        // who paid, so it is refused before anything else is looked at; then comes a holder that
        // is gone, then one with a new number. If no case applies, the payee stays the account as
        // listed, with nothing to tell.
        if (byDay && held->changedHands) {
            payee.notCredited = QStringLiteral("# ") + account + QStringLiteral(" passed from one ") + kind +
                                QStringLiteral(" to another on ") + day + QStringLiteral(", the payment's day; ") +
                                numberNow;
        } else if (byDay && held->gone) {
            payee.notCredited = QStringLiteral("the ") + kind + QStringLiteral(" that held # ") + account +
                                QStringLiteral(" on ") + day + QStringLiteral(" is gone; ") + numberNow;
        } else if (byDay && held->numberNow > 0 && held->numberNow != *number) {
            payee.account = (family ? QStringLiteral("F") : QString()) + QString::number(held->numberNow);
            payee.numberNow = QStringLiteral("now # ") + payee.account + QLatin1Char(' ') +
                              (family ? QStringLiteral("family ") : QString()) + held->shown;
        } else if (!byDay && !now->found) {
            payee.noHolder = true;
        } else if (!paid.isValid()) {
            // The payment is credited all the same, to the present holder. This text only makes
            // the closing message say on what ground, so that the office can check it.
            payee.holderNow = (date.trimmed().isEmpty() ? QStringLiteral("the line gives no payment date")
                                                        : QStringLiteral("the payment date \"") + date +
                                                              QStringLiteral("\" is no date")) +
                              QStringLiteral("; ") + numberNow;
        } else if (held->untrusted) {
            payee.holderNow = QStringLiteral("the record of who held # ") + account +
                              QStringLiteral(" when does not agree with who holds it now, as after a change of "
                                             "numbers at a station of an older version; ") +
                              numberNow;
        }
        m_payees.insert(row, payee);
    }
    return true;
}

// Puts a question that has no Skip. True means the caller should repeat its step. False means the
// caller must stop: the run was undone after Exit, or the question is still to be asked, so
// callers need not tell the two apart.
bool DepositPosting::triesAgain(const QString& key, const QString& message)
{
    const std::optional<QString> answer =
        m_questions.retried(key, question(message, kExplainTwo, {kTryAgain, kExit}), kExit);
    if (answer == kTryAgain)
        return true;
    if (answer)
        leavePosting();
    return false;
}

// The search runs at least once and is repeated for as long as it fails and the user wants another
// try. No value therefore means "the run is over", not "not credited", and must not be read as
// false.
std::optional<bool> DepositPosting::creditedOnlineAlready(const QString& reference)
{
    do {
        if (const std::optional<bool> credited = app().RDB->PaymentCreditedOnline(reference))
            return credited;
    } while (triesAgain(QStringLiteral("credited ") + reference,
                        QStringLiteral("The payments credited online could not be searched for the reference ") +
                            reference + QStringLiteral(", so the deposit cannot be posted safely.")));
    return std::nullopt;
}

// Stores the payment in the run's transaction, so that the credit and its record come or go
// together. The account is passed in with its "F" for a family and is the one credited, not the
// one listed. False comes back only when triesAgain has ended the attempt.
bool DepositPosting::recordCredit(int row, const QString& account)
{
    const VRN::CreditedPayment payment{.reference = Dtable->cell(row, ColReference),
                                       .account = account,
                                       .amount = Dtable->cell(row, ColAmount),
                                       .paymentDate = Dtable->cell(row, ColDate),
                                       .transDate = ReportDate,
                                       .online = isOnline()};
    // Without its record a payment would be credited again once its history is cleared: it has no
    // Skip.
    do {
        if (app().RDB->RecordCreditedPayment(payment))
            return true;
    } while (triesAgain(QStringLiteral("record ") + payment.reference,
                        QStringLiteral("The payment ") + payment.reference +
                            QStringLiteral(" could not be recorded as credited to account # ") + account +
                            QStringLiteral(", so it cannot be posted safely.")));
    return false;
}

// The answer steers three things: which store call creditEntry uses, whether the amount counts as
// money taken in, and whether the reference is searched among the online payments.
bool DepositPosting::isMovedBalance(int row) const
{
    // Only the move writes this kind; a deposit typed with the move's reference text is a deposit.
    return !isOnline() && Dtable &&
           Dtable->cell(row, ColMealTrans).trimmed() == QString::number(VRN::MovedBalanceKind);
}

// Empty when each payment found its payee. The callers use that emptiness as their test for
// whether there is something to tell, so no heading or blank may be added for the empty case.
QString DepositPosting::onlineNotCreditedText() const
{
    QStringList parts;
    if (!m_notCredited.isEmpty())
        parts << QEV::notCreditedMessage(m_notCredited);
    if (!m_noHolder.isEmpty())
        parts << QEV::noHolderMessage(m_noHolder);
    return parts.join(QLatin1Char('\r'));
}

// One sentence for each reason an entry lost its pending row, in a fixed order, leaving out
// reasons that did not occur. An entry is filed under a single reason, so no deposit is named
// twice. The text serves both the closing message and the one for a run that posted nothing.
QString DepositPosting::notCreditedAgainText() const
{
    QStringList parts;
    if (!m_postedElsewhere.isEmpty())
        parts << PostingMoney::postedElsewhere(
            m_postedElsewhere, QStringLiteral("deposit had been posted at another station and was not credited again"),
            QStringLiteral("deposits had been posted at another station and were not credited again"));
    if (!m_accountDeleted.isEmpty())
        parts << PostingMoney::postedElsewhere(
            m_accountDeleted,
            QStringLiteral("deposit was not credited: its account was deleted after the list was loaded, and its "
                           "pending entries with it"),
            QStringLiteral("deposits were not credited: their accounts were deleted after the list was loaded, and "
                           "their pending entries with them"));
    if (!m_removedElsewhere.isEmpty())
        parts << PostingMoney::postedElsewhere(
            m_removedElsewhere,
            QStringLiteral("deposit was not credited: it was taken off the pending deposits after the list was loaded "
                           "(deleted or cleared, or its account deleted)"),
            QStringLiteral("deposits were not credited: they were taken off the pending deposits after the list was "
                           "loaded (deleted or cleared, or their accounts deleted)"));
    if (!m_renumberedDuring.isEmpty())
        parts << PostingMoney::postedElsewhere(
            m_renumberedDuring,
            QStringLiteral("deposit was not credited: its account was given another number while the report was "
                           "posting; it stays pending under that number"),
            QStringLiteral("deposits were not credited: their accounts were given other numbers while the report was "
                           "posting; they stay pending under those numbers"));
    return parts.join(QLatin1Char('\r'));
}

QString DepositPosting::creditedOnlineText() const
{
    if (m_creditedOnline.isEmpty())
        return {};
    return PostingMoney::postedElsewhere(
        m_creditedOnline,
        QStringLiteral("deposit entered by hand was not credited, because the online payment with its reference was "
                       "credited already; it stays pending, to be deleted from the deposit report's list"),
        QStringLiteral("deposits entered by hand were not credited, because the online payments with their references "
                       "were credited already; they stay pending, to be deleted from the deposit report's list"));
}

// Brings the list up to the accounts' present numbers before the backup and the posting, so that
// the file, the crediting and the report agree. A row listed as 1204 whose account is now 1310
// gets 1310 in its ID cell and is noted as "# 1204 ..., now # 1310" for the closing message.
// Online runs do not come here; findPayees deals with their numbers.
void DepositPosting::takeNumbersNow()
{
    App& a = app();
    VRN& vrn = *a.RDB;
    const int n = Dtable ? Dtable->rowCount() : 0;
    QVector<VRN::ListedPending> entries;
    entries.reserve(n);
    // Rows without a pending entry are sent along too, with row id 0, because the answers are
    // matched to the list by position. Leaving one out would give the rows after it their
    // neighbours' numbers.
    for (int r = 0; r < n; ++r)
        entries.push_back({Dtable->cell(r, ColRowId).toLongLong(), Dtable->cell(r, ColDate), Dtable->cell(r, ColAmount),
                           Dtable->cell(r, ColMealTrans), Dtable->cell(r, ColTransNumber)});
    const QStringList numbersNow = vrn.RenumberedPendings(entries);
    for (int r = 0; r < n; ++r) {
        const QString listed = Dtable->cell(r, ColID);
        const QString now = numbersNow.value(r);
        if (now.isEmpty() || now == listed)
            continue;
        m_renumbered << QStringLiteral("# ") + listed.trimmed() + QLatin1Char(' ') + Dtable->cell(r, ColName) +
                            QLatin1Char(' ') + App::SDollars(Dtable->cell(r, ColAmount)) + QStringLiteral(", now # ") +
                            now.trimmed();
        Dtable->setCell(r, ColID, now);
    }
}

// Holds the accounts of the whole list in one call before the first entry is credited, so that a
// failure shows while there is nothing to undo. The numbers are those in the list; an online
// payment whose holder has another number now gets its account when its stretch is opened.
bool DepositPosting::holdListedAccounts()
{
    App& a = app();
    QStringList students, families;
    const int n = Dtable ? Dtable->rowCount() : 0;
    for (int r = 0; r < n; ++r) {
        const QString account = Dtable->cell(r, ColID).trimmed();
        if (account.startsWith(QLatin1Char('F'), Qt::CaseInsensitive))
            families << account.mid(1).left(25);
        else
            students << account;
    }
    if (a.RDB->HoldForPosting(students, false, families))
        return true;
    a.ui().message(QStringLiteral("The accounts of this report could not be held for the posting, so nothing was "
                                  "posted. Please try the deposit report again."));
    return false;
}

// Gives a skipped entry its row in the report, with the reason in the column where a posted one
// has its balance. The row is also noted in m_notPosted, from which onlineLastImport works out how
// far back the next import must reach. No total is touched.
void DepositPosting::markNotPosted(int row, const QString& why)
{
    m_notPosted << row;
    WorkTable& work = app().Work;
    const QString account = Dtable->cell(row, ColID).trimmed();
    const bool family = account.startsWith(QLatin1Char('F'), Qt::CaseInsensitive);
    work.clearRows(row + 1, row + 1);
    work(row + 1, 1) = family ? account.mid(1).left(25) : account;
    work(row + 1, 2) = Dtable->cell(row, ColName);
    work(row + 1, 3) = Dtable->cell(row, ColAmount);
    work(row + 1, 4) = why;
}

// Gives the start of the posting as the new import time, or the start of an earlier day if a
// payment from then is still open. For a run begun on 2024-03-10 at 14:05:00 with a skipped
// payment of 2024-03-07 it gives "2024-03-07 00:00:00"; with none older than the 10th, "2024-03-10
// 14:05:00". An empty result means that the stored time must not be changed.
QString DepositPosting::onlineLastImport() const
{
    // The next import starts from the date of this text; a payment that was not posted must still
    // be inside it. One whose date cannot be read lies somewhere from the day this import asked
    // from.
    QDate earliest = m_start.date();
    // These dates are weighed together with those of the rows the run skipped, so each of them can
    // pull the import time back in the same way.
    QStringList dates = removedOnlineDates;
    for (int row : m_notPosted)
        dates << Dtable->cell(row, ColDate);
    for (const QString& date : dates) {
        QDate paid = QEV::paymentDay(date);
        if (!paid.isValid())
            paid = QEV::paymentDay(onlineAskedFrom);
        if (!paid.isValid())
            return {};  // cannot tell where it lies: the last import time stays as it was
        if (paid < earliest)
            earliest = paid;
    }
    if (earliest < m_start.date())
        return earliest.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00");
    return m_start.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// ---------------------------------------------------------------------------------------------
// Totals, history and summary
// ---------------------------------------------------------------------------------------------

void DepositPosting::AddStatus(const QString& amount, const QString& kind)
{
    const App& a = app();
    // Read from what the crediting of this entry left in App: the student's status for "S", the
    // family's for anything else. It is put into capitals because the codes below are compared
    // exactly.
    const QString status =
        (kind.compare(QLatin1String("S"), Qt::CaseInsensitive) == 0 ? a.Status : a.FamStatus).toUpper();
    // At most one total fits a status. An amount of 20.00 with status "R" goes into ReducedAmt and
    // the grand total; with a status not in this table it goes into the grand total alone, and
    // otherStatusCents brings it back as a line of its own.
    const std::pair<const char*, QString*> totals[] = {
        {"F", &FreeAmt},  {"R", &ReducedAmt}, {"R2", &R2Amt},    {"P1", &Pay1Amt}, {"P2", &Pay2Amt},
        {"P3", &Pay3Amt}, {"A", &AdultAmt},   {"AG", &gaAmt},    {"CG", &gcAmt}};
    for (const auto& [code, total] : totals)
        if (status == QLatin1String(code))
            *total = App::AddStrs(*total, amount);
    TotalDeposit = App::AddStrs(TotalDeposit, amount);
}

// Sorts a bulk deposit by its account: -1, -5 and "Milk" go to milk, -4 to ala carte, -2 and -3 to
// the two guest totals. Another number changes nothing here. The grand total is left to the
// caller, so adding it here would count the amount twice.
void DepositPosting::DepBulk(const QString& account, const QString& amount)
{
    App& a = app();
    const QString acct = account.trimmed();
    if (acct == QLatin1String("-1") || acct == QLatin1String("-5") ||
        acct.compare(QLatin1String("Milk"), Qt::CaseInsensitive) == 0) {
        MilkAmt = App::AddStrs(MilkAmt, amount);
        a.Status.clear();
    } else if (acct == QLatin1String("-4")) {
        alaAmt = App::AddStrs(alaAmt, amount);
        a.Status.clear();
    } else if (acct == QLatin1String("-2")) {
        a.Status = QStringLiteral("GC");
        gcAmt = App::AddStrs(gcAmt, amount);
    } else if (acct == QLatin1String("-3")) {
        a.Status = QStringLiteral("GA");
        gaAmt = App::AddStrs(gaAmt, amount);
    }
}

qint64 DepositPosting::PostHistory(const QString& account, const QString& amount, const QString& entryDate,
                                   const QString& balance, const QString& reference, const QString& entry)
{
    // Writes a single history row and puts the question if that fails. It returns 1 when the run
    // may go on, which includes a row the user chose to skip, and 0 when it must stop.
    App& a = app();
    if (a.RDB->AddMealDepositHistoryRecord(account, QString(), QStringLiteral("D"), amount, balance, ReportDate,
                                           entryDate, reference, 0, QString(), entry) == 1)
        return 1;
    // An online payment without its history row would be imported again: it has no Skip.
    const bool online = isOnline();
    const platform::Question q =
        question(QStringLiteral("I'm having trouble posting the history for account # ") + account,
                 online ? kExplainTwo : kExplainThree,
                 online ? QStringList{kTryAgain, kExit} : QStringList{kTryAgain, kSkip, kExit});
    // The key carries the account, so the tries are counted for each account and trouble with one
    // does not use up those of the next.
    const QString key = QStringLiteral("history ") + account;
    const std::optional<QString> answer = m_questions.retried(key, q, online ? kExit : kSkip);
    if (!answer)
        return 0;
    if (*answer == kSkip) {
        // The account has been credited without its history row. It is kept so that finishRun
        // names it in place of the plain success message.
        m_historyNotWritten << account;
        return 1;
    }
    // After ten tries the message gives the reason before the run is undone, so that it does not
    // simply end. Only online runs are likely to be here with that many, as the others are given
    // Skip as their fallback.
    if (m_questions.tries(key) >= 10)
        a.ui().message(QStringLiteral("The history of an online payment could not be written after ten attempts. "
                                      "Nothing has been posted; please try the online deposits again later."));
    leavePosting();
    return 0;
}

// Works in whole cents, so that no rounding can leave a false remainder. With a total of 50.00,
// 20.00 reduced and 5.00 milk it gives 5000 - 2500 = 2500, which prints as 25.00. Moved balances
// are in neither side. A new category has to be added to this list, or its money would appear a
// second time as Other Status.
qint64 DepositPosting::otherStatusCents() const
{
    qint64 inCategories = 0;
    for (const QString* amount : {&FreeAmt, &ReducedAmt, &R2Amt, &Pay1Amt, &Pay2Amt, &Pay3Amt, &AdultAmt, &gcAmt,
                                  &gaAmt, &MilkAmt, &alaAmt})
        inCategories += CentsValue(*amount);
    return CentsValue(TotalDeposit) - inCategories;
}

// The fields are told apart by their position between the asterisks, so none may be left out or
// moved. Just the day of ReportDate goes in: "2024-03-05 14:07:09" gives "2024-03-05". Moved
// balances and amounts of no known status have no field of their own; the latter are still in the
// total.
QString DepositPosting::summaryRecord() const
{
    return QStringLiteral("D*") + ReportDate.section(QLatin1Char(' '), 0, 0) + QStringLiteral("* * * * *") + FreeAmt +
           QLatin1Char('*') + ReducedAmt + QLatin1Char('*') + R2Amt + QLatin1Char('*') + Pay1Amt + QLatin1Char('*') +
           Pay2Amt + QLatin1Char('*') + Pay3Amt + QLatin1Char('*') + AdultAmt + QLatin1Char('*') + gcAmt +
           QLatin1Char('*') + gaAmt + QLatin1Char('*') + MilkAmt + QStringLiteral("*0*") + TotalDeposit +
           QStringLiteral("*0*") + alaAmt + QLatin1Char('*');
}

// Returns 1 once the summary is stored. On 0 the run must not be committed: either the question is
// still to be asked or the posting has been undone here.
qint64 DepositPosting::SaveDepositSummary()
{
    App& a = app();
    if (a.RDB->AddSummaryRecord(summaryRecord()) == 1)
        return 1;
    const std::optional<QString> answer = m_questions.retried(
        QStringLiteral("summary"),
        question(QStringLiteral("I'm having trouble saving the summary "), kExplainTwo, {kTryAgain, kExit}), kExit);
    if (!answer)
        return 0;
    // A run is not committed without its summary: the month's summaries would lack it.
    if (m_questions.tries(QStringLiteral("summary")) >= 10)
        a.ui().message(QStringLiteral("The summary of the deposit report could not be saved after ten attempts. "
                                      "Nothing has been posted; please try the deposit report again."));
    leavePosting();
    return 0;
}

// ---------------------------------------------------------------------------------------------
// Files
// ---------------------------------------------------------------------------------------------

QString DepositPosting::backupText() const
{
    const App& a = app();
    // The first letter of the report kind, followed by ActLike if that is above zero: "Deposit"
    // gives "D", or "D2" with an ActLike of 2.
    const QString kind = which.left(1) + (a.ActLike > 0 ? QString::number(a.ActLike) : QString());
    // The heading names the columns in the order in which the cells of each row are joined below.
    // A column moved in one place has to be moved in the other.
    QStringList lines{QStringList{QStringLiteral("mealamt"), QStringLiteral("mealid"), QStringLiteral("mealname"),
                                  QStringLiteral("mealtrans"), QStringLiteral("mealtype"), QStringLiteral("MealDate"),
                                  QStringLiteral("TransNumber"), QStringLiteral("AlaCarte")}
                          .join(QLatin1Char('\t'))};
    const int n = Dtable ? Dtable->rowCount() : 0;
    for (int r = 0; r < n; ++r) {
        auto c = [&](int col) { return oneField(Dtable->cell(r, col)); };
        lines << QStringList{c(ColAmount), c(ColID),  c(ColName),        c(ColMealTrans),
                             kind,         c(ColDate), c(ColTransNumber), c(ColReference)}
                     .join(QLatin1Char('\t'));
    }
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

// Writes the list to its own file, named by date and time, before anything is posted. The folder
// is not created when it is missing; that counts as a failure like a file that cannot be written.
// The user is told here, so the caller needs no message of its own.
bool DepositPosting::BackupDeposit()
{
    App& a = app();
    a.RestoreDate();
    QString name = QStringLiteral("Deposit-") + a.TodaysDate.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) +
                   QStringLiteral(".txt");
    // Windows does not allow a colon in a file name, so 14:07:09 becomes 14_07_09.
    name.replace(QLatin1Char(':'), QLatin1Char('_'));
    // The folder name is added without a separator, so ExternalsLocation has to end with one. The
    // paths of the deposit report rely on the same.
    const QString folder = a.ExternalsLocation + QStringLiteral("RptBackup");
    if (a.ExternalsLocation.isEmpty() || !QDir(folder).exists()) {
        a.ui().message(kPostingBackupFailed);
        a.quit();
        return false;
    }
    // QSaveFile puts the file in place on commit, so a write that breaks off leaves no
    // half-written backup under this name.
    QSaveFile file(QDir(folder).filePath(name));
    const QByteArray bytes = backupText().toUtf8();
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        a.ui().message(QStringLiteral("There was an error: ") + QString::number(static_cast<int>(file.error())));
        a.ui().message(kPostingBackupFailed);
        a.quit();
        return false;
    }
    // Kept for Continue1_Action, which removes the file if the run is begun again. It is set after
    // the commit, so it names a file that was really written.
    m_backupFile = file.fileName();
    return true;
}

// Named by the time of the run and without an extension, for instance "2024-03-05 14_07_09". As it
// is built from ReportDate, the path shown in a message is the one the file was written to.
QString DepositPosting::depositReportPath() const
{
    QString name = ReportDate;
    name.replace(QLatin1Char(':'), QLatin1Char('_'));
    return app().ExternalsLocation + QStringLiteral("Deposit/") + name;
}

// One value to a line in a fixed order: 17 lines of dates, kind, totals and count, then four lines
// for each entry. Two entries make 17 + 8 = 25 lines. A value added among the first 17 would shift
// the entries for whoever reads the file by line number.
QString DepositPosting::depositReportText(qint64 count) const
{
    const App& a = app();
    const QLocale locale;
    QStringList lines{a.TodaysDate.toString(QStringLiteral("yyyy-MM-dd")),
                      locale.toString(a.TodaysDate.date(), QLocale::LongFormat),
                      locale.toString(a.TodaysDate.time(), QLocale::LongFormat),
                      which,
                      FreeAmt,
                      ReducedAmt,
                      R2Amt,
                      Pay1Amt,
                      Pay2Amt,
                      Pay3Amt,
                      AdultAmt,
                      gcAmt,
                      gaAmt,
                      MilkAmt,
                      alaAmt,
                      TotalDeposit,
                      QString::number(count)};
    for (qint64 i = 1; i <= count; ++i)
        for (int c = 1; c <= 4; ++c)
            lines << oneField(a.Work.at(static_cast<int>(i), c));
    // Covers the lines at the top as well, such as the report kind. A line break inside any value
    // would push all later values out of place.
    for (QString& l : lines)
        l = oneField(l);
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

// Called when the run already holds, so a failure is reported and returned but undoes nothing.
// finishRun uses the result to choose what it says if the printout fails too.
bool DepositPosting::SaveDepositReport(qint64 count)
{
    App& a = app();
    if (a.ExternalsLocation.isEmpty() || !QDir(a.ExternalsLocation + QStringLiteral("Deposit")).exists()) {
        a.ui().message(QStringLiteral(
            "We were unable to Save the Last Deposit Report.  Please report the problem to Norvex"));
        return false;
    }
    QSaveFile file(depositReportPath());
    const QByteArray bytes = depositReportText(count).toUtf8();
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        // The posting is committed already: the operator is told and nothing is lost.
        a.ui().message(QStringLiteral("There was an error: ") + QString::number(static_cast<int>(file.error())));
        a.ui().message(QStringLiteral(
            "We were unable to create the Last Deposit Report. Please report the error to Norvex."));
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// The printed report
// ---------------------------------------------------------------------------------------------

bool DepositPosting::DoDepositReport(qint64 count)
{
    App& a = app();
    a.ReportName = online ? QStringLiteral("QEV-DEPOSIT REPORT") : QStringLiteral("DEPOSIT REPORT");
    // Read back from ReportDate and not from the clock, so the first page shows the chosen report
    // day and the time at which the run began.
    const QDateTime at = QDateTime::fromString(ReportDate, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    const QLocale locale;
    const QString D = locale.toString(at.date(), QLocale::LongFormat);
    const QString T = locale.toString(at.time(), QLocale::LongFormat);
    const int copies = a.Master2Pages ? 2 : 1;
    const bool trial = which.compare(QLatin1String("Trial"), Qt::CaseInsensitive) == 0;
    // Printed to a file, each report keeps its own file: named by its kind, date and time.
    a.printer().setJobName((online ? QStringLiteral("QEV Deposit Report ")
                                   : trial ? QStringLiteral("Trial Deposit Report ") : QStringLiteral("Deposit Report ")) +
                           a.clock().now().toString(QStringLiteral("yyyy-MM-dd HH_mm_ss")));
    // No graphics object means that no printing was started. False sends finishRun to its message
    // about the report file, and nothing has been drawn or changed in App's report kind by then.
    std::unique_ptr<platform::Graphics> g = Printing::OpenPrinter(std::nullopt);
    if (!g)
        return false;
    platform::Graphics* p = g.get();
    // Labels and amounts are drawn in two passes over this one list, which keeps them on the same
    // lines. Eleven entries from 68 in steps of 12 end at 188, so Other Status falls on 200 and
    // the total stands at a fixed 222. Two more categories would put Other Status at 224, on top
    // of the total.
    const std::pair<const char*, const QString*> categories[] = {
        {"Free", &FreeAmt},     {"Reduced", &ReducedAmt},     {"Reduced-2", &R2Amt},    {"Pay 1", &Pay1Amt},
        {"Pay 2", &Pay2Amt},    {"Pay 3", &Pay3Amt},          {"Adult", &AdultAmt},     {"Child Guest", &gcAmt},
        {"Adult Guest", &gaAmt}, {"Milk", &MilkAmt},          {"Ala Carte", &alaAmt}};
    for (int copy = 0; copy < copies; ++copy) {
        p->setTextFont(QStringLiteral("Helvetica"));
        p->setBold(true);
        p->setTextSize(10);
        QString banner;
        if (trial) {
            Printing::PRNT(p, QStringLiteral("Balances on trial reports will not be acurate for second entries. "), 10,
                           700);
            Printing::PRNT(p, QStringLiteral("True posting takes place on the regular report."), 10, 712);
            banner = QStringLiteral(". . . . This a trial report not to be used as an official report");
        }
        Printing::PRNT(p, a.ReportName + banner, 10, 10);
        Printing::PRNT(p, a.SchoolName, 10, 22);
        p->setBold(false);
        Printing::PRNT(p, D + QStringLiteral("  ") + T + QStringLiteral("          ") + QString::number(count) +
                              QStringLiteral(" ENTRIES"),
                       10, 34);
        qint64 y = 68;
        for (const auto& [label, amount] : categories) {
            Printing::PRNT(p, QLatin1String(label), 10, y);
            y += 12;
        }
        p->setBold(true);
        Printing::PRNT(p, QStringLiteral("DEPOSIT TOTAL"), 10, 222);
        Printing::PRNT(p, App::SDollars(TotalDeposit), 164, 222);
        p->setBold(false);
        y = 68;
        for (const auto& [label, amount] : categories) {
            Printing::PrintLft(p, App::SDollars(*amount), 100, y);
            y += 12;
        }
        // Deposits to accounts of no known status (a family without one, most often) are in the
        // total but in no category: a line of their own, so the lines add up to the total.
        const qint64 other = otherStatusCents();
        if (other != 0) {
            Printing::PRNT(p, QStringLiteral("Other Status"), 10, y);
            Printing::PrintLft(p, App::SDollars(Money::plain(other)), 100, y);
        }
        // Placed below the total line and explained in words, because this amount is deliberately
        // not part of the sum above it.
        if (CentsValue(MovedAmt) != 0) {
            Printing::PRNT(p, QStringLiteral("Moved to family accounts"), 10, 246);
            Printing::PrintLft(p, App::SDollars(MovedAmt), 100, 246);
            Printing::PRNT(p, QStringLiteral("Student balances moved into their family accounts: not deposits, not in "
                                             "the deposit total."),
                           10, 258);
        }
        // Ends the cover page of this copy, so that the next copy, or the list of entries after
        // the last one, starts on a fresh page. With Master2Pages the cover page comes twice and
        // the entries once.
        p->nextPage();
    }
    // The page body reads the report kind from App.Which: this run's own for the printout, App's
    // again afterwards. It heads the pages with the present time, never a stored report's.
    struct Restore {
        // The destructor puts App's kind back even if the page body throws. finishRun catches such
        // an exception and carries on, and would otherwise do so with this run's kind left in App.
        QString which;
        ~Restore() { app().Which = which; }
    } restore{a.Which};
    a.Which = which;
    a.LastReportFlag = false;
    a.ReportBody(p, count, count);
    p->end();
    return true;
}
