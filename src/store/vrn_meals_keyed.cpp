// Pending entries written by the lasting key of the account or household shown.
#include "store/keyed_entry.h"

#include "app/app.h"
#include "store/account_support.h"
#include "store/vrn.h"

namespace {

// The number the entry goes under, read from the keyed row in the statement that writes it, and
// that row. The stored number as text: a number typed with leading zeros or blanks never reaches
// the entry, so that Change ID, the account delete and the reports, which go by the stored number,
// find it.
struct Holder {
    QString mealID;
    QString from;
};

Holder holderOf(KeyedEntry::Under under, bool server)
{
    switch (under) {
    case KeyedEntry::Under::Family:
        return {QStringLiteral("'F' || CAST(CAST(FamilyID AS BIGINT) AS TEXT)"),
                QStringLiteral(" FROM Families WHERE rowid = ?")};
    case KeyedEntry::Under::AccountsFamily:
        // The family as the account names it at this write, whatever account had the visit's
        // number meanwhile, when that family exists. On the server the family's row is held
        // against its delete under way (which unlinks its members); a posting's hold is no
        // obstacle.
        return {QStringLiteral("CASE WHEN CAST(FamilyID AS BIGINT) > 0 AND EXISTS (SELECT 1 FROM Families WHERE "
                               "Families.FamilyID = Students.FamilyID") +
                    (server ? QStringLiteral(" FOR KEY SHARE") : QString()) +
                    QStringLiteral(") THEN 'F' || CAST(CAST(FamilyID AS BIGINT) AS TEXT) ELSE CAST(ID AS TEXT) END"),
                QStringLiteral(" FROM Students WHERE rowid = ?")};
    case KeyedEntry::Under::Account:
        break;
    }
    return {QStringLiteral("CAST(ID AS TEXT)"), QStringLiteral(" FROM Students WHERE rowid = ?")};
}

}  // namespace

KeyedEntry::Written KeyedEntry::insert(VRN& vrn, Under under, qint64 key,
                                       const QList<std::pair<QString, QVariant>>& cells, const QString& routine,
                                       qint64 location, Told told)
{
    Written written;
    if (!vrn.RBData)
        return written;
    db::Connection& c = *vrn.RBData;
    const Holder holder = holderOf(under, c.hasSessionLocks());
    QStringList columns, values;
    db::Params params;
    for (const auto& [column, value] : cells) {
        columns << column;
        // Typed, so that the server knows each value's type in a select list.
        const bool number = value.typeId() == QMetaType::LongLong || value.typeId() == QMetaType::Int;
        values << (number ? QStringLiteral("CAST(? AS BIGINT)") : QStringLiteral("CAST(? AS TEXT)"));
        params << value;
    }
    columns << QStringLiteral("MealID");
    values << holder.mealID;
    params << key;
    // On the server the row is held against a change of its number (a key change) or its delete
    // until the entry commits; a posting's hold (no key change) is no obstacle.
    QString sql = QStringLiteral("INSERT INTO Meal (") + columns.join(QStringLiteral(", ")) +
                  QStringLiteral(") SELECT ") + values.join(QStringLiteral(", ")) + holder.from +
                  (c.hasSessionLocks() ? QStringLiteral(" FOR KEY SHARE") : QString());
    // The row id and the ID stored come back with the insert where the database can say them.
    const bool returns = c.insertReturnsRows();
    if (returns)
        sql += QStringLiteral(" RETURNING rowid, MealID");
    std::unique_ptr<db::RecordSet> stored;
    auto run = [&]() {
        if (!returns)
            return c.execute(sql, params);
        stored = c.select(sql, params);
        return stored != nullptr;
    };
    bool ok = false;
    if (c.hasSessionLocks()) {
        // Only a renumber or a delete of the record under way holds its row against the entry.
        const AccountSupport::BoundedWait wait(vrn);
        ok = run();
        written.ranOut = !ok && wait.ranOut();
    } else {
        ok = run();
    }
    if (ok && returns) {
        if (stored->rowCount() == 1) {
            written.rowId = db::RecordSet::asInteger(stored->value(0));
            written.mealID = stored->text(1);
        } else {
            written.gone = true;
        }
    } else if (ok && c.changes() == 1) {
        written.rowId = c.lastInsertId();
        // Stored is stored: an ID that cannot be read back leaves the caller with none.
        auto rows = c.select(QStringLiteral("SELECT MealID FROM Meal WHERE rowid = ?"), {written.rowId});
        if (rows && rows->rowCount() > 0)
            written.mealID = rows->text(0);
        else
            c.clearError();
    } else if (ok) {
        written.gone = true;
    }
    if (!ok) {
        // A day counter the till's call-up holds is ended first: no message waits while it holds
        // the file. A wait that ran out is the caller's to tell.
        const qint64 code = c.errorCode();
        const QString why = c.errorMessage();
        vrn.EndDayCounter(told == Told::ByStore);
        if (!written.ranOut && told == Told::ByStore)
            app().ui().message(VRN::routineReport(routine, code, location, why));
        return written;
    }
    // The entry is stored once the call-up's held day counter is committed with it.
    if (!vrn.EndDayCounter(told == Told::ByStore))
        written.rowId = 0;
    return written;
}
