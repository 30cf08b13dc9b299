// Moving every family member's balance into the family account, as pending deposits that the
// next deposit report posts.
#include "store/vrn.h"

#include "app/app.h"
#include "store/account_support.h"
#include "store/posting_money.h"
#include "app/money.h"

#include <QSet>
#include <cmath>

QString VRN::MovedBalanceReference()
{
    return QStringLiteral("Balance moved to family account");
}

void VRN::MoveMoney(ProgressSink* progress)
{
    App& a = app();
    if (!RBData)
        return;
    // The balances moved are read and written as pending entries under the posting lock: a meal
    // or deposit posting at another station cannot change one between its read and the commit.
    if (!TakePostingLock())
        return;
    struct GiveBack {
        VRN& vrn;
        ~GiveBack() { vrn.GivePostingLockBack(); }
    } giveBack{*this};
    // The entries of a move change no balance until the deposit report posts them: a second move
    // before that would move the same balances again. They are known by their kind; earlier
    // versions wrote a move as plain deposits (kind 0) carrying the move's reference, and a data
    // file may still hold such a move unposted.
    auto waiting = RBData->select(QStringLiteral("SELECT count(*) FROM Meal WHERE MealTrans = ? OR (MealType = 'D' "
                                                 "AND MealTrans = 0 AND AlaCarte = ?)"),
                                  {MovedBalanceKind, MovedBalanceReference()});
    if (!waiting) {
        CheckError(QStringLiteral("MoveMoney"), 1);
        return;
    }
    if (waiting->value(0).toLongLong() > 0) {
        a.ui().message(QStringLiteral("Balances have already been moved to family accounts and the deposit report "
                                      "has not been posted yet. Please print and post the deposit report before moving "
                                      "money again."));
        return;
    }
    auto families = RBData->select(
        QStringLiteral("Select rowid,  FamilyID, Students, last, first FROM Families WHERE FamilyId > 0"));
    if (!families) {
        CheckError(QStringLiteral("MoveMoney"), 2);
        return;
    }
    const int count = families->rowCount();
    if (count <= 0)
        return;
    if (progress) {
        progress->setTitle(QStringLiteral("Moving Money to Families..."));
        progress->setMaximum(count);
    }
    for (int j = 1; j <= count; ++j) {
        a.Work(j, 1) = families->at(j - 1, QStringLiteral("FamilyID")).toString();
        a.Work(j, 2) = db::RecordSet::asText(families->at(j - 1, QStringLiteral("Students")));
        a.Work(j, 3) = db::RecordSet::asText(families->at(j - 1, QStringLiteral("Last")));
        a.Work(j, 4) = db::RecordSet::asText(families->at(j - 1, QStringLiteral("First")));
    }

    // All the entries of one run are written together or not at all.
    RBData->begin(QStringLiteral("MoveMoney"));
    bool ok = !RBData->error();
    // A member list may name an account twice, and two families' lists the same account: each
    // account moves once, into the family its own FamilyID names.
    QSet<qint64> moved;
    // Listed members with a balance whose account names no family or another: their balance
    // stays where it is, and the operator is told which they are.
    struct Left {
        qint64 account;
        QString line;
    };
    QVector<Left> left;
    for (int i = 1; ok && i <= count; ++i) {
        if (progress)
            progress->setValue(i);
        const QStringList fields = a.Work.at(i, 2).split(QLatin1Char(':'));
        const double n = std::trunc(NumericValue(fields.value(0)));
        const qint64 last = std::min<qint64>(n > 0 ? static_cast<qint64>(n) : 0, fields.size() - 1);
        const auto family = AccountSupport::accountNumber(a.Work.at(i, 1));
        qint64 sum = 0;
        for (qint64 k = 1; ok && k <= last; ++k) {
            const QString member = fields.at(k);
            const auto account = AccountSupport::accountNumber(member);
            if (!account || moved.contains(*account) || !GetSingleRecordNoPicture(member))
                continue;
            if (!family || AccountSupport::accountNumber(a.FamID) != family) {
                // A member with nothing to move lost nothing by staying: only money that stayed
                // behind is named.
                if (CentsValue(a.Balance) == 0)
                    continue;
                const auto named = AccountSupport::accountNumber(a.FamID);
                left.push_back({*account, a.ID + QLatin1Char(' ') + a.Last + QStringLiteral(", ") + a.First +
                                              QStringLiteral(" (balance ") + Money::plain(CentsValue(a.Balance)) +
                                              QStringLiteral("), listed in family ") + a.Work.at(i, 1) +
                                              (named ? QStringLiteral(", its account names family ") + QString::number(*named)
                                                     : QStringLiteral(", its account names no family"))});
                continue;
            }
            moved.insert(*account);
            const qint64 balance = CentsValue(a.Balance);
            if (balance == 0)
                continue;
            sum += balance;
            ok = AddMealRecord(QStringLiteral("D"), PostingMoney::text(-balance), a.ID,
                               AccountSupport::firstCharacters(a.Last + QStringLiteral(", ") + a.First, 29), MovedBalanceKind,
                               SaveDate(), i, MovedBalanceReference()) > 0;
        }
        if (ok && sum != 0) {
            ok = AddMealRecord(QStringLiteral("D"), PostingMoney::text(sum), QStringLiteral("F") + a.Work.at(i, 1),
                               AccountSupport::firstCharacters(a.Work.at(i, 3) + QStringLiteral(", ") + a.Work.at(i, 4), 29),
                               MovedBalanceKind, SaveDate(), i, MovedBalanceReference()) > 0;
        }
    }
    if (ok)
        ok = RBData->commit();
    if (!ok) {
        CheckError(QStringLiteral("MoveMoney"), 40);
        RBData->rollback();
        a.ui().message(QStringLiteral("No money was moved: the entries could not be written."));
        if (progress)
            progress->close();
        return;
    }
    // Each once, as its first listing found it.
    QStringList notMoved;
    QSet<qint64> named;
    for (const Left& l : std::as_const(left)) {
        if (moved.contains(l.account) || named.contains(l.account))
            continue;
        named.insert(l.account);
        notMoved << l.line;
    }
    QString said = QStringLiteral("Money has been moved to family accounts from students accounts. To complete this "
                                  "process, it is important to print a deposit report at this time.");
    if (!notMoved.isEmpty())
        said += QStringLiteral("\r\rThe balances of these students were not moved: a family lists them, but their "
                               "accounts do not name that family. Resyncronize the families in the Family Manager, "
                               "then move their money after the deposit report is posted.\r") +
                notMoved.join(QLatin1Char('\r'));
    a.ui().message(said);
    if (progress)
        progress->close();
}
