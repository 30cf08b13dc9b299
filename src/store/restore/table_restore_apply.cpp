// A record a restore brings back stands where it stood: a child in her household's list, a
// household's members linked to it.
#include "store/restore/table_restore_apply.h"

#include "store/account_support.h"
#include "store/vrn.h"

namespace TableRestoreApply {

namespace {

bool lists(const QString& list, qint64 account)
{
    for (const QString& id : AccountSupport::memberIds(list))
        if (AccountSupport::accountNumber(id) == account)
            return true;
    return false;
}

}  // namespace

std::optional<QString> childBackInList(VRN& vrn, qint64 account, qint64 household)
{
    db::Connection& c = *vrn.RBData;
    QVector<QStringList> rows;
    if (!c.selectTexts(QStringLiteral("SELECT rowid, FamilyID, Students FROM Families WHERE Students LIKE ? ORDER BY rowid"),
                       {QStringLiteral("%") + QString::number(account) + QStringLiteral("%")}, rows))
        return std::nullopt;
    for (const QStringList& r : std::as_const(rows))
        if (AccountSupport::familyNumber(r.value(1)) != household && lists(r.value(2), account))
            return QStringLiteral("listed by family ") + r.value(1);
    QVector<QStringList> own;
    if (!c.selectTexts(QStringLiteral("SELECT rowid, Students FROM Families WHERE FamilyID = ? ORDER BY rowid"), {household},
                       own))
        return std::nullopt;
    if (own.isEmpty())
        return QStringLiteral("family ") + QString::number(household) + QStringLiteral(" is not stored");
    for (const QStringList& r : std::as_const(own))
        if (lists(r.value(1), account))
            return QString();
    QStringList ids = AccountSupport::memberIds(own.first().value(1));
    ids << QString::number(account);
    if (!c.execute(QStringLiteral("UPDATE Families SET Students = ? WHERE rowid = ?"),
                   {AccountSupport::memberList(ids), own.first().value(0).toLongLong()}))
        return std::nullopt;
    return QString();
}

std::optional<QStringList> membersLinkedAgain(VRN& vrn, qint64 rowKey, qint64 household, const QString& list)
{
    db::Connection& c = *vrn.RBData;
    QStringList notLinked, kept;
    const QStringList ids = AccountSupport::memberIds(list);
    for (const QString& id : ids) {
        const auto account = AccountSupport::accountNumber(id);
        QVector<QStringList> rows;
        if (!account) {
            kept << id;
            continue;
        }
        if (!c.selectTexts(QStringLiteral("SELECT rowid, FamilyID, Last, First FROM Students WHERE ID = ?"), {*account}, rows))
            return std::nullopt;
        if (rows.isEmpty()) {
            kept << id;
            continue;
        }
        const QStringList& r = rows.first();
        const auto names = AccountSupport::familyNumber(r.value(1));
        if (names && *names != household) {
            notLinked << id + QLatin1Char(' ') + r.value(2) + QStringLiteral(", ") + r.value(3) +
                             QStringLiteral(", who names family ") + QString::number(*names);
            continue;
        }
        kept << id;
        if (!names && !c.execute(QStringLiteral("UPDATE Students SET FamilyID = ? WHERE rowid = ?"),
                                 {household, r.value(0).toLongLong()}))
            return std::nullopt;
    }
    if (kept != ids &&
        !c.execute(QStringLiteral("UPDATE Families SET Students = ? WHERE rowid = ?"), {AccountSupport::memberList(kept), rowKey}))
        return std::nullopt;
    return notLinked;
}

std::optional<bool> childLeftOutOfList(VRN& vrn, qint64 account, qint64 household)
{
    QVector<QStringList> own;
    if (!vrn.RBData->selectTexts(QStringLiteral("SELECT Students FROM Families WHERE FamilyID = ?"), {household}, own))
        return std::nullopt;
    return !own.isEmpty() && std::none_of(own.cbegin(), own.cend(), [&](const QStringList& r) { return lists(r.value(0), account); });
}

std::optional<QStringList> membersLeftUnlinked(VRN& vrn, const QString& list)
{
    QStringList unlinked;
    for (const QString& id : AccountSupport::memberIds(list)) {
        const auto account = AccountSupport::accountNumber(id);
        QVector<QStringList> rows;
        if (!account)
            continue;
        if (!vrn.RBData->selectTexts(QStringLiteral("SELECT FamilyID, Last, First FROM Students WHERE ID = ?"), {*account},
                                     rows))
            return std::nullopt;
        if (!rows.isEmpty() && !AccountSupport::familyNumber(rows.first().value(0)))
            unlinked << id + QLatin1Char(' ') + rows.first().value(1) + QStringLiteral(", ") + rows.first().value(2);
    }
    return unlinked;
}

}  // namespace TableRestoreApply
