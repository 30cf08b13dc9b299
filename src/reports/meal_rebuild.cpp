// The entries of a rebuilt meal report, held against what was posted: once when the rebuild has
// read them from the till's list backup, and again under the posting lock when CONTINUE posts.
#include "reports/meal_posting.h"

#include "app/app.h"
#include "store/posting_money.h"
#include "store/vrn.h"

#include <QSet>
#include <algorithm>

bool MealPosting::compareRebuiltEntries(bool posting)
{
    App& a = app();
    if (!(posting && m_again)) {
        rebuiltRenumbered.clear();
        alreadyPosted.clear();
        stillPending.clear();
        chargedRenumbered.clear();
        otherHolder.clear();
    }
    if (!cTable || !a.RDB)
        return true;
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
    std::sort(found.begin(), found.end(), [](const auto& x, const auto& y) { return x.row < y.row; });
    using Where = VRN::BackupEntryFound::Where;
    for (auto f = found.crbegin(); f != found.crend(); ++f) {
        const QString listed = cTable->cell(f->row, 0);
        QString entry = QStringLiteral("# ") + listed + QLatin1Char(' ') + cTable->cell(f->row, 1);
        const bool newlyMarked = !markedBefore.contains(f->row);
        switch (f->where) {
        case Where::History:
            // Marked as posted; listed, counted and reported under the child's number now.
            if (!f->numberNow.isEmpty()) {
                entry += QStringLiteral(" (now # ") + f->numberNow + QLatin1Char(')');
                cTable->setCell(f->row, 0, f->numberNow);
            }
            if (posting && (newlyMarked || !f->numberNow.isEmpty()))
                alreadyPosted.prepend(entry);
            else if (!posting && !f->numberNow.isEmpty())
                rebuiltRenumbered.prepend(entry);
            continue;
        case Where::Unposted:
            // Never posted: its own account pays for it, under the number it has now.
            chargedRenumbered.prepend(entry + QStringLiteral(" (now # ") + f->numberNow + QLatin1Char(')'));
            cTable->setCell(f->row, 0, f->numberNow);
            continue;
        case Where::Pending:
            stillPending.prepend(f->numberNow.isEmpty() ? entry
                                                        : entry + QStringLiteral(" (now # ") + f->numberNow +
                                                              QLatin1Char(')'));
            break;
        case Where::OtherHolder:
            otherHolder.prepend(entry + QStringLiteral(" (# ") + listed + QStringLiteral(" is ") + f->nameNow +
                                QStringLiteral(" now)"));
            break;
        }
        // Not this list's to charge: its own report posts a pending entry, and the office charges
        // by hand what no number can be trusted with.
        if (!cTable->takeRow(f->row)) {
            a.ui().message(QStringLiteral("The report list could not be brought up to date, so nothing was posted. "
                                          "Please rebuild the report again."));
            return false;
        }
    }
    if (posting && cTable->rowCount() == 0) {
        a.ui().message(backupSkippedText() +
                       QStringLiteral("\rNo entry of this report was left to post, so nothing was posted."));
        return false;
    }
    return true;
}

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
    if (!chargedRenumbered.isEmpty())
        parts << PostingMoney::postedElsewhere(
            chargedRenumbered,
            QStringLiteral("entry had never been posted; it is listed under the number its account has now, and "
                           "CONTINUE charges it there"),
            QStringLiteral("entries had never been posted; they are listed under the numbers their accounts have now, "
                           "and CONTINUE charges them there"));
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
    return parts.join(QLatin1Char('\r'));
}
