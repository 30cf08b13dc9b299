// Pending entries: adding them, removing them singly, by kind or all, and the kind match.
#include "store/vrn.h"

#include "app/app.h"
#include "store/account_support.h"

#include <QHash>

QString VRN::StationKind(const QString& type)
{
    const qint64 station = app().ActLike;
    return station > 0 ? type + QString::number(station) : type;
}

QString VRN::KindCondition()
{
    // The master station matches the kind as a prefix, so it covers every station's entries. A
    // secondary station matches its own kind exactly: a prefix would let station 1 take the
    // entries of stations 10 to 19.
    return app().ActLike > 0 ? QStringLiteral("upper(MealType) = ?") : QStringLiteral("MealType LIKE ?");
}

QVariant VRN::KindValue(const QString& type)
{
    if (app().ActLike > 0)
        return StationKind(type).toUpper();
    return type + QLatin1Char('%');
}

qint64 VRN::AddMealRecord(const QString& type, const QString& amount, const QString& accountID, const QString& name,
                          qint64 trans, const QString& date, qint64 transNumber, const QString& alaCarte)
{
    if (!RBData)
        return 0;
    const bool ok = RBData->insert(QStringLiteral("Meal"), {{QStringLiteral("MealType"), StationKind(type)},
                                                           {QStringLiteral("MealAmt"), amount},
                                                           {QStringLiteral("MealID"), accountID},
                                                           {QStringLiteral("MealName"), name},
                                                           {QStringLiteral("MealTrans"), trans},
                                                           {QStringLiteral("MealDate"), date},
                                                           {QStringLiteral("TransNumber"), transNumber},
                                                           {QStringLiteral("AlaCarte"), alaCarte}});
    if (!ok) {
        reportAfterDayCounter(QStringLiteral("addMealRdb"), 2);
        return 0;
    }
    const qint64 rowId = RBData->lastInsertId();
    // The entry is stored once the call-up's held day counter is committed with it.
    return EndDayCounter() ? rowId : 0;
}

qint64 VRN::DepBulk(const QString& accountID, const QString& amount, const QString& name)
{
    if (!RBData)
        return 0;
    const QDate today = app().clock().today();
    const QString date = QString::number(today.year()) + QLatin1Char('/') + QString::number(today.month()) +
                         QLatin1Char('/') + QString::number(today.day());
    const bool ok = RBData->insert(QStringLiteral("Meal"), {{QStringLiteral("MealID"), accountID},
                                                           {QStringLiteral("MealTrans"), qint64(0)},
                                                           {QStringLiteral("MealType"), StationKind(QStringLiteral("D"))},
                                                           {QStringLiteral("MealAmt"), amount},
                                                           {QStringLiteral("MealName"), name},
                                                           {QStringLiteral("MealDate"), date}});
    if (!ok) {
        reportAfterDayCounter(QStringLiteral("DepositBulk"), 1);
        return 0;
    }
    const qint64 rowId = RBData->lastInsertId();
    return EndDayCounter() ? rowId : 0;
}

namespace {

bool deleteRows(db::Connection& c, const QVector<qint64>& rowIds)
{
    for (qint64 id : rowIds) {
        if (!c.execute(QStringLiteral("DELETE FROM Meal WHERE rowid = ?"), {id}))
            return false;
    }
    return true;
}

}  // namespace

namespace {

// The listed entry, and not a later one given the same row id.
const QString kListedEntry =
    QStringLiteral(" WHERE rowid = ? AND COALESCE(MealID, '') = ? AND COALESCE(MealDate, '') = ?");

}  // namespace

std::optional<QVector<VRN::CountedEntry>> VRN::MealRowsToClear(const QString& type)
{
    if (!RBData)
        return std::nullopt;
    QString sql = QStringLiteral("SELECT rowid AS RowKey, MealID, MealDate FROM Meal");
    db::Params values;
    if (type == QLatin1String("*")) {
        // A secondary station clears only its own entries of every kind.
        if (app().ActLike > 0) {
            QStringList kinds;
            for (const char* kind : {"L", "B", "S", "D"}) {
                kinds << QLatin1Char('(') + KindCondition() + QLatin1Char(')');
                values << KindValue(QLatin1String(kind));
            }
            sql += QStringLiteral(" WHERE ") + kinds.join(QStringLiteral(" OR "));
        }
    } else {
        sql += QStringLiteral(" WHERE ") + KindCondition();
        values << KindValue(type);
    }
    auto rows = RBData->select(sql + QStringLiteral(" ORDER BY rowid"), values);
    if (!rows) {
        CheckError(QStringLiteral("MealDelete"), 1);
        return std::nullopt;
    }
    QVector<CountedEntry> entries;
    for (rows->moveFirst(); !rows->eof(); rows->moveNext())
        entries.push_back({rows->integer(QStringLiteral("RowKey")), rows->text(QStringLiteral("MealID")),
                           rows->text(QStringLiteral("MealDate"))});
    return entries;
}

qint64 VRN::MealDeleteCounted(const QVector<CountedEntry>& entries)
{
    if (!RBData)
        return -1;
    AccountSupport::AtomicChange change(*this, QStringLiteral("MealDelete"));
    qint64 deleted = 0;
    for (const CountedEntry& entry : entries) {
        if (!change.execute(2, QStringLiteral("DELETE FROM Meal") + kListedEntry,
                            {entry.rowId, entry.accountID, entry.date}))
            break;
        deleted += RBData->changes();
    }
    return change.commit() ? deleted : -1;
}

bool VRN::MealDeletePost(const RowTable& list, QVector<int>* notPending)
{
    // Runs inside the posting transaction and under the posting lock; the report decides on
    // commit or rollback. An entry that another station's posting removed since the list was
    // loaded deletes nothing here: the count of each delete tells which entries are still this
    // report's.
    if (!RBData)
        return false;
    for (int r = 0; r < list.rowCount(); ++r) {
        const qint64 id = list.cell(r, MealReportRowIdColumn).toLongLong();
        if (id <= 0)
            continue;
        if (!RBData->execute(QStringLiteral("DELETE FROM Meal") + kListedEntry, {id, list.cell(r, 0), list.cell(r, 3)}))
            return false;
        if (RBData->changes() != 1 && notPending)
            *notPending << r;
    }
    return true;
}

bool VRN::BackupEntriesPosted(const RowTable& list, const QString& mealCode, QVector<int>* inHistory,
                              QVector<int>* pending)
{
    if (!RBData)
        return false;
    // For each distinct entry, how many the History (the pending table) holds that the list has
    // not yet been matched with.
    QHash<QString, qint64> historyLeft, pendingLeft;
    const auto left = [&](QHash<QString, qint64>& counts, const QString& key, const QString& sql,
                          const db::Params& values, qint64 step) -> qint64* {
        auto it = counts.find(key);
        if (it == counts.end()) {
            auto rows = RBData->select(sql, values);
            if (!rows) {
                CheckError(QStringLiteral("BackupEntriesPosted"), step);
                return nullptr;
            }
            it = counts.insert(key, rows->rowCount() > 0 ? rows->value(0).toLongLong() : 0);
        }
        return &it.value();
    };
    const QChar tab(u'\t');
    for (int r = 0; r < list.rowCount(); ++r) {
        const QString id = list.cell(r, 0);
        const QString date = list.cell(r, 3);
        const QString kind = list.cell(r, 4).trimmed();
        const QString code = kind == QLatin1String("1")   ? mealCode
                             : kind == QLatin1String("2") ? QStringLiteral("M")
                             : kind == QLatin1String("3") ? QStringLiteral("A")
                                                          : QString();
        // Only an account number has history rows of its own.
        if (const auto account = AccountSupport::accountNumber(id); account && !code.isEmpty()) {
            qint64* n = left(historyLeft, QString::number(*account) + tab + date + tab + code,
                             QStringLiteral("SELECT count(*) FROM History WHERE HistoryID = ? AND MealDate = ? AND Trans = ?"),
                             {*account, date, code}, 1);
            if (!n)
                return false;
            if (*n > 0) {
                --*n;
                if (inHistory)
                    *inHistory << r;
                continue;
            }
        }
        bool numbered = false, kindRead = false;
        const qint64 number = list.cell(r, 5).trimmed().toLongLong(&numbered);
        const qint64 trans = kind.toLongLong(&kindRead);
        if (!numbered || !kindRead)
            continue;
        qint64* n = left(pendingLeft, id + tab + date + tab + QString::number(number) + tab + QString::number(trans),
                         QStringLiteral("SELECT count(*) FROM Meal WHERE MealID = ? AND MealDate = ? AND TransNumber = ? "
                                        "AND MealTrans = ?"),
                         {id, date, number, trans}, 2);
        if (!n)
            return false;
        if (*n > 0) {
            --*n;
            if (pending)
                *pending << r;
        }
    }
    return true;
}

qint64 VRN::PendingHold(qint64 rowId, const QString& accountID, const QString& date)
{
    if (!RBData)
        return -1;
    // Changing the row in place locks it on the server (a station that would delete it waits for
    // this transaction) and holds a data file whole; the count says whether it is still there.
    if (!RBData->execute(QStringLiteral("UPDATE Meal SET MealAmt = MealAmt") + kListedEntry, {rowId, accountID, date}))
        return -1;
    return RBData->changes() == 1 ? 1 : 0;
}

bool VRN::DepDelete(const QVector<qint64>& rowIds)
{
    if (!RBData)
        return false;
    const bool ok = deleteRows(*RBData, rowIds);
    if (!ok)
        CheckError(QStringLiteral("DepDelete"), 1);
    return ok;
}

namespace {

// Deletes one pending entry: the row with the given id, or, without one, one row of those that
// agree with the given fields (never all of them). True when a row was deleted.
bool deleteOneEntry(VRN& vrn, const QString& type, qint64 rowId, const QString& accountID, const QString& agreeing,
                    db::Params values)
{
    db::Connection& c = *vrn.RBData;
    if (rowId > 0) {
        // The account too: a data file gives a deleted row's id out again, and a later entry of
        // another account under that id is not the listed one.
        c.execute(QStringLiteral("DELETE FROM Meal WHERE rowid = ? AND COALESCE(MealID, '') = ? AND ") +
                      VRN::KindCondition(),
                  {rowId, accountID, VRN::KindValue(type)});
    } else {
        values.prepend(VRN::KindValue(type));
        c.execute(QStringLiteral("DELETE FROM Meal WHERE rowid = (SELECT min(rowid) FROM Meal WHERE ") +
                      VRN::KindCondition() + agreeing + QLatin1Char(')'),
                  values);
    }
    const bool removed = !c.error() && c.changes() == 1;
    vrn.CheckError(QStringLiteral("DeleteMeal"), 1);
    return removed;
}

}  // namespace

bool VRN::DeleteMealItem(const QString& type, const QString& accountID, const QString& date, qint64 transNumber,
                         const QString& amount, qint64 rowId)
{
    if (!RBData)
        return false;
    return deleteOneEntry(*this, type, rowId, accountID,
                          QStringLiteral(" AND MealID = ? AND MealDate = ? AND TransNumber = ? AND MealAmt = ?"),
                          {accountID, date, transNumber, amount});
}

bool VRN::DeleteDepositItem(const QString& type, const QString& accountID, const QString& date, qint64 transNumber,
                            const QString& amount, qint64 rowId)
{
    if (!RBData)
        return false;
    Q_UNUSED(transNumber);  // deposits agree on account, date and amount
    return deleteOneEntry(*this, type, rowId, accountID, QStringLiteral(" AND MealID = ? AND MealDate = ? AND MealAmt = ?"),
                          {accountID, date, amount});
}

