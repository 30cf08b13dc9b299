// The permanent history: posting rows, manual-change rows and the year-end carry-over rows.
#include "store/vrn.h"

#include "app/app.h"

namespace {

// One statement text for every row, so the prepared statement is found at once.
const QString kInsertHistory = QStringLiteral(
    "INSERT INTO History (Amount, Balance, HistoryID, Trans, MealDate, AlaCarte, TransNumber, TransDate, "
    "Eligibility, EntryGuid) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");

// The values of one History row, as both writers store it.
db::Params historyRow(const QString& historyID, const QString& trans, const QString& amount, const QString& balance,
                      const QString& transDate, const QString& mealDate, const QString& alaCarte, qint64 transNumber,
                      const QString& eligibility, const QString& entry = QString())
{
    // A row that no entry wrote holds no identity (NULL), as the rows written before.
    return {amount, balance, historyID, trans, mealDate, alaCarte, transNumber, transDate, eligibility,
            entry.isEmpty() ? QVariant() : QVariant(entry)};
}

bool insertHistoryRow(db::Connection& c, const QString& historyID, const QString& trans, const QString& amount,
                      const QString& balance, const QString& transDate, const QString& mealDate,
                      const QString& alaCarte, qint64 transNumber, const QString& eligibility, const QString& entry)
{
    return c.execute(kInsertHistory, historyRow(historyID, trans, amount, balance, transDate, mealDate, alaCarte,
                                                transNumber, eligibility, entry));
}

}  // namespace

QString VRN::SaveDate()
{
    return app().clock().now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

qint64 VRN::AddMealDepositHistoryRecord(const QString& historyID, const QString& name, const QString& trans,
                                        const QString& amount, const QString& balance, const QString& transDate,
                                        const QString& mealDate, const QString& alaCarte, qint64 transNumber,
                                        const QString& eligibility, const QString& entry)
{
    if (!RBData)
        return 0;
    // Only this insert decides the result: an error left by an earlier statement was reported
    // where it happened, and must not make a retry fail for ever.
    const bool ok = insertHistoryRow(*RBData, historyID, trans, amount, balance, transDate, mealDate, alaCarte,
                                     transNumber, eligibility, entry);
    if (!ok) {
        CheckError(QStringLiteral("AddMealDepositHistoryRecord"), 4);
        return 0;
    }
    return 1;
}

void VRN::AddHistoryRecord(const QString& historyID, const QString& name, const QString& trans, const QString& amount,
                           const QString& balance, const QString& date, const QString& mealDate,
                           const QString& alaCarte, qint64 transNumber, const QString& status)
{
    if (!RBData)
        return;
    const bool ok = insertHistoryRow(*RBData, historyID, trans, amount, balance, SaveDate(), mealDate, alaCarte,
                                     transNumber, status.left(1).toUpper(), QString());
    if (!ok)
        CheckError(QStringLiteral("AddHistoryRecord"), 4);
}

namespace {

// History rows in few statements, in their order. The server takes the rows of one insert run for
// each of them as one statement; the data file steps through a statement of many rows faster than
// through a row's statement each. False at the first statement that failed.
bool insertHistoryRows(db::Connection& c, const QVector<db::Params>& rows)
{
    if (c.hasSessionLocks())
        return c.executeEach(kInsertHistory, rows);
    // As many rows a statement as the data file takes values, in a few fixed counts.
    const QString oneRow = kInsertHistory.mid(kInsertHistory.lastIndexOf(QLatin1Char('(')));
    const QString head = kInsertHistory.left(kInsertHistory.lastIndexOf(QLatin1Char('(')));
    for (qsizetype at = 0; at < rows.size();) {
        qsizetype piece = 128;
        while (piece > 1 && (piece > rows.size() - at || piece * 10 > c.mostValues()))
            piece /= 2;
        QStringList marks;
        db::Params values;
        for (qsizetype i = at; i < at + piece; ++i) {
            marks << oneRow;
            values << rows.at(i);
        }
        at += piece;
        if (!c.execute(head + marks.join(QStringLiteral(", ")), values))
            return false;
    }
    return true;
}

}  // namespace

bool VRN::AddHistoryRecords(const QVector<HistoryNote>& rows)
{
    if (!RBData)
        return false;
    const QString now = SaveDate();
    QVector<db::Params> values;
    values.reserve(rows.size());
    for (const HistoryNote& row : rows)
        values << historyRow(row.historyID, row.trans, row.amount, QString(), now, QString(), QString(), 0, QString());
    return insertHistoryRows(*RBData, values);
}

bool VRN::AddMealDepositHistoryRecords(const QVector<PostingHistoryRow>& rows)
{
    if (!RBData)
        return false;
    if (rows.isEmpty())
        return true;
    QVector<db::Params> values;
    values.reserve(rows.size());
    for (const PostingHistoryRow& r : rows)
        values << historyRow(r.historyID, r.trans, r.amount, r.balance, r.transDate, r.mealDate, r.alaCarte,
                             r.transNumber, r.eligibility, r.entry);
    // All or none: the caller writes them one by one when they cannot go together.
    db::Connection& c = *RBData;
    if (!c.execute(QStringLiteral("SAVEPOINT posting_history")))
        return false;
    if (insertHistoryRows(c, values))
        return c.execute(QStringLiteral("RELEASE SAVEPOINT posting_history"));
    c.execute(QStringLiteral("ROLLBACK TO SAVEPOINT posting_history"));
    c.execute(QStringLiteral("RELEASE SAVEPOINT posting_history"));
    return false;
}

void VRN::PostHistoryStudentBalance()
{
    if (!RBData)
        return;
    const QString today = app().clock().today().toString(QStringLiteral("yyyy-MM-dd"));
    auto rows = RBData->select(QStringLiteral("SELECT ID, Balance, Status FROM Students"));
    if (!rows)
        return;
    for (rows->moveFirst(); !rows->eof(); rows->moveNext()) {
        const QString balance = App::SDollars(rows->text(QStringLiteral("Balance")));
        AddHistoryRecord(rows->text(QStringLiteral("ID")), QString(), QStringLiteral("Year End Balance"), balance,
                         balance, QString(), today, QString(), 0, rows->text(QStringLiteral("Status")));
    }
}

void VRN::PostHistoryFamBalance()
{
    if (!RBData)
        return;
    const QString today = app().clock().today().toString(QStringLiteral("yyyy-MM-dd"));
    auto rows = RBData->select(QStringLiteral("SELECT FamilyID, Family_Amt FROM Families"));
    if (!rows) {
        app().ui().message(RBData->errorMessage());
        return;
    }
    for (rows->moveFirst(); !rows->eof(); rows->moveNext()) {
        const QString balance = App::SDollars(rows->text(QStringLiteral("Family_Amt")));
        AddHistoryRecord(rows->text(QStringLiteral("FamilyID")), QString(), QStringLiteral("Year End Balance"), balance,
                         balance, QString(), today, QString(), 0, QString());
    }
}
