// The entries of a rebuilt meal report, held against what was posted: once when the rebuild has
// read them from the till's list backup, and again under the posting lock when CONTINUE posts.
#include "reports/meal_posting.h"

#include "app/app.h"
#include "store/posting_money.h"
#include "store/vrn.h"

#include <QSet>
#include <algorithm>

QString MealPosting::listedEntry(int row) const
{
    // Named by the number the till wrote, whatever number it is charged under.
    return QStringLiteral("# ") + VRN::MealReportListedNumber(*cTable, row) + QLatin1Char(' ') + cTable->cell(row, 1);
}

// Cell 0 is not read here, because an earlier comparison may have written it. With a listed 120,
// the rebuild may find numberNow 305 and put 305 in the cell; if the comparison under the posting
// lock then finds numberNow empty, 120 goes back in.
QString MealPosting::numberToCharge(int row, const QString& numberNow) const
{
    // Decided from the number the till wrote each time, never from one a time before set.
    return numberNow.isEmpty() ? VRN::MealReportListedNumber(*cTable, row) : numberNow;
}

// The tail for an entry whose number cannot be charged; compareRebuiltEntries adds it to the
// otherHolder and ownRecordGone lines. The name of the present holder, or the word that there is
// none, is what the office needs to check the entry by hand.
QString MealPosting::numberHeldNow(int row, const QString& nameNow) const
{
    const QString listed = VRN::MealReportListedNumber(*cTable, row);
    return nameNow.isEmpty() ? QStringLiteral(" (no account has # ") + listed + QStringLiteral(" now)")
                             : QStringLiteral(" (# ") + listed + QStringLiteral(" is ") + nameNow + QStringLiteral(" now)");
}

// notedEntries is shared by all the lists passed in, so an entry noted in one is not noted in
// another until the set is cleared. Prepending goes with the caller's walk from the last row to
// the first: rows 7, 5 and 2 arrive in that order and end up as 2, 5, 7.
void MealPosting::noteOnce(QStringList& list, int row, const QString& entry)
{
    // A run begun again after a question finds the same entries again; two entries of one child
    // read alike, and are told apart by what the list holds of them.
    QStringList cells{VRN::MealReportListedNumber(*cTable, row)};
    // Cell 0 is rewritten with the number to charge and cell 8 can gain the posted mark, so a key
    // holding them could change between two passes and let one entry in twice. The listed number
    // stands in for cell 0.
    for (int c = 1; c <= VRN::MealReportIdentityColumn; ++c)
        if (c != 8 && c != VRN::MealReportRowIdColumn)
            cells << cTable->cell(row, c);
    const QString key = cells.join(QLatin1Char('\t'));
    if (notedEntries.contains(key))
        return;
    notedEntries << key;
    list.prepend(entry);
}

// Settles what becomes of each entry mealCompare reports: it stays under the number to charge, or
// it is noted and taken off the list. False means the caller must not post, and the user has been
// told why by then.
bool MealPosting::compareRebuiltEntries(bool posting)
{
    App& a = app();
    // A posting run begun again keeps what it has noted so far, and noteOnce holds off the
    // doubles. Any other call starts with empty lists, so nothing of an earlier rebuild gets into
    // its texts.
    if (!(posting && m_again)) {
        rebuiltRenumbered.clear();
        rebuiltNeverPosted.clear();
        notedEntries.clear();
        alreadyPosted.clear();
        stillPending.clear();
        chargedRenumbered.clear();
        otherHolder.clear();
        ownRecordGone.clear();
    }
    // With no list or no database there is nothing to compare, and true lets the caller go on. The
    // lists have been cleared by then.
    if (!cTable || !a.RDB)
        return true;
    // Taken before mealCompare runs: the posted marks can change during the comparison, and
    // newlyMarked below needs to know which rows had theirs beforehand.
    QSet<int> markedBefore;
    for (int r = 0; r < cTable->rowCount(); ++r)
        if (cTable->cell(r, 8).compare(QLatin1String("X"), Qt::CaseInsensitive) == 0)
            markedBefore.insert(r);
    QVector<VRN::BackupEntryFound> found;
    if (!a.RDB->mealCompare(*cTable, Trans, &found)) {
        a.ui().message(posting ? QStringLiteral("The entries of the rebuilt report could not be compared with the "
                                                "history and the pending entries, so nothing was posted. Please try "
                                                "again.")
                               : QStringLiteral("The entries of the file could not be compared with the history and "
                                                "the pending entries. CONTINUE compares them again before it charges "
                                                "any of them."));
        return false;
    }
    // Rows are handled from the highest down, because takeRow moves the rows below the taken one
    // up. With 2, 5 and 7 found, taking 7 leaves 2 and 5 where they were; taking 2 first would
    // turn 5 into 4, and the wrong entry would be changed next.
    std::sort(found.begin(), found.end(), [](const auto& x, const auto& y) { return x.row < y.row; });
    using Where = VRN::BackupEntryFound::Where;
    for (auto f = found.crbegin(); f != found.crend(); ++f) {
        QString entry = listedEntry(f->row);
        const QString now = f->numberNow.isEmpty() ? QString() : QStringLiteral(" (now # ") + f->numberNow + QLatin1Char(')');
        const bool newlyMarked = !markedBefore.contains(f->row);
        switch (f->where) {
        case Where::History:
            // Marked as posted; listed, counted and reported under the child's number now.
            cTable->setCell(f->row, 0, numberToCharge(f->row, f->numberNow));
            // Posting also reports an entry under an unchanged number when its mark is new, since
            // it was posted after the list was shown. A row that had its X before and kept its
            // number is passed over in both modes.
            if (posting && (newlyMarked || !now.isEmpty()))
                noteOnce(alreadyPosted, f->row, entry + now);
            else if (!posting && !now.isEmpty())
                noteOnce(rebuiltRenumbered, f->row, entry + now);
            // This continue belongs to the loop and skips the takeRow below the switch, so the row
            // stays listed. The cases that end in break reach takeRow and lose their row; a new
            // case has to choose between the two.
            continue;
        case Where::Unposted:
            // Never posted: its own account pays for it, under the number it has now.
            cTable->setCell(f->row, 0, numberToCharge(f->row, f->numberNow));
            // The rebuild names each entry that was never posted, as CONTINUE will charge it. The
            // posting names just those whose number has changed.
            if (!posting)
                noteOnce(rebuiltNeverPosted, f->row, entry + now);
            else if (!now.isEmpty())
                noteOnce(chargedRenumbered, f->row, entry + now);
            continue;
        case Where::Pending:
            noteOnce(stillPending, f->row, entry + now);
            break;
        case Where::OtherHolder:
            noteOnce(otherHolder, f->row, entry + numberHeldNow(f->row, f->nameNow));
            break;
        case Where::Gone:
            noteOnce(ownRecordGone, f->row, entry + numberHeldNow(f->row, f->nameNow));
            break;
        }
        // Not this list's to charge: its own report posts a pending entry, and the office charges
        // by hand what no number can be trusted with.
        if (!cTable->takeRow(f->row)) {
            a.ui().message(QStringLiteral("The report list could not be brought up to date, so nothing was posted. "
                                          "Please rebuild the report again."));
            // Rows taken earlier in this loop stay off, so the list is partly brought up to date
            // here and cannot be posted as it stands.
            return false;
        }
    }
    // An empty list stops a posting but not a rebuild, where rebuiltText can still say why entries
    // are absent. Rows marked as posted stay in the table and count here, so a list of nothing but
    // marked rows gets past this test.
    if (posting && cTable->rowCount() == 0) {
        a.ui().message(backupSkippedText() +
                       QStringLiteral("\rNo entry of this report was left to post, so nothing was posted."));
        return false;
    }
    return true;
}

// Each list with entries gives one paragraph, with its singular and plural wording handed to
// postedElsewhere; with all of them empty the text is empty. alreadyPosted and chargedRenumbered
// are filled while posting and are not part of this text.
QString MealPosting::rebuiltText() const
{
    QStringList parts;
    if (!rebuiltRenumbered.isEmpty())
        parts << PostingMoney::postedElsewhere(
            rebuiltRenumbered,
            QStringLiteral("entry had been posted already under the number its account has now; it is marked as "
                           "posted and listed under that number"),
            QStringLiteral("entries had been posted already under the numbers their accounts have now; they are "
                           "marked as posted and listed under those numbers"));
    if (!rebuiltNeverPosted.isEmpty())
        parts << PostingMoney::postedElsewhere(
            rebuiltNeverPosted,
            QStringLiteral("entry of the file had never been posted, and CONTINUE charges it to its account, listed "
                           "under the number the account has now"),
            QStringLiteral("entries of the file had never been posted, and CONTINUE charges them to their accounts, "
                           "listed under the numbers the accounts have now"));
    if (!stillPending.isEmpty())
        parts << PostingMoney::postedElsewhere(
            stillPending,
            QStringLiteral("entry was left off the list: it is still pending, and the meal report of its kind posts it"),
            QStringLiteral("entries were left off the list: they are still pending, and the meal report of their kind "
                           "posts them"));
    if (!otherHolder.isEmpty())
        parts << PostingMoney::postedElsewhere(
            otherHolder,
            QStringLiteral("entry was left off the list and will not be charged: its number belongs to an account of "
                           "another name now; please check before charging it by hand"),
            QStringLiteral("entries were left off the list and will not be charged: their numbers belong to accounts "
                           "of other names now; please check before charging them by hand"));
    if (!ownRecordGone.isEmpty())
        parts << PostingMoney::postedElsewhere(
            ownRecordGone,
            QStringLiteral("entry was left off the list and will not be charged: the account that held its number at "
                           "the sale is gone; please check before charging it by hand"),
            QStringLiteral("entries were left off the list and will not be charged: the accounts that held their "
                           "numbers at the sale are gone; please check before charging them by hand"));
    return parts.join(QLatin1Char('\r'));
}
