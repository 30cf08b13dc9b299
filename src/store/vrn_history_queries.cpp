// Reading the permanent history: counts, the history window's lists and searches, the payment
// duplicate test, the date repair, the a la carte tally and the meal report comparison.
#include "store/vrn.h"

#include "app/app.h"
#include "store/like_text.h"
#include "store/schema.h"

#include <cmath>

namespace {

// An account ID compared as a number where it is one.
QVariant idValue(const QString& id)
{
    bool ok = false;
    const qint64 n = id.trimmed().toLongLong(&ok);
    return ok ? QVariant(n) : QVariant(id);
}

}  // namespace

qint64 VRN::CountHistoryCursor(const QString& key, const QString& searchText)
{
    if (!RBData)
        return 0;
    std::unique_ptr<db::RecordSet> rows;
    if (searchText.contains(QLatin1Char('-')))
        rows = RBData->select(QStringLiteral("SELECT count(*) FROM History WHERE TransDate LIKE ?") +
                                  QLatin1String(LikeText::Escape),
                              {LikeText::startsWith(searchText)});
    else
        rows = RBData->select(QStringLiteral("SELECT count(*) FROM History WHERE HistoryID = ?"), {idValue(key)});
    if (!rows || rows->rowCount() == 0)
        return 0;
    return rows->value(0).toLongLong();
}

std::unique_ptr<db::RecordSet> VRN::DisplayHistory(const QString& statement, const db::Params& params)
{
    if (!RBData)
        return nullptr;
    auto rows = RBData->select(statement, params);
    if (RBData->error())
        app().ui().message(RBData->errorMessage());
    return rows;
}

std::unique_ptr<db::RecordSet> VRN::DisplayHistoryAlaCarte(const QString& statement, const db::Params& params)
{
    return DisplayHistory(statement, params);
}

void VRN::DisplayHistoryList(const QString& statement, const db::Params& params, RowSink& list)
{
    if (!RBData)
        return;
    auto rows = RBData->select(statement, params);
    const bool failed = RBData->error();
    const qint64 code = RBData->errorCode();
    const QString message = RBData->errorMessage();
    list.beginFill();
    list.clear();
    if (rows) {
        for (rows->moveFirst(); !rows->eof(); rows->moveNext()) {
            list.addRow({rows->text(QStringLiteral("ID")), rows->text(QStringLiteral("Last")),
                         rows->text(QStringLiteral("First"))});
        }
    }
    // A failed statement leaves the list empty and visible, and says why.
    list.endFill();
    if (failed)
        app().ui().message(routineReport(QStringLiteral("ListHistory"), code, 1, message));
}

std::unique_ptr<db::RecordSet> VRN::HistGetCounts(const QString& accountID, const QString& datePrefix)
{
    return DisplayHistory(QStringLiteral("SELECT rowid, Amount, Trans FROM History WHERE HistoryID = ? AND TransDate LIKE ?") +
                              QLatin1String(LikeText::Escape),
                          {idValue(accountID), LikeText::startsWith(datePrefix)});
}

std::unique_ptr<db::RecordSet> VRN::GetPOSHistory(const QString& accountID, const QString& begin, const QString& end)
{
    const QString select = QStringLiteral("SELECT TransDate, Trans, Eligibility FROM History WHERE HistoryID = ? AND "
                                          "Trans IN ('L', 'S', 'B', 'M') AND TransDate >= ? AND ");
    // The end is a day: every row posted on it belongs to the result, whatever its time. The rows
    // come in posting order, the same on either database (the order of the index by account
    // and posting time, so no sorting is needed).
    const QString order = QStringLiteral(" ORDER BY TransDate, rowid");
    const QDate endDay = QDate::fromString(end.trimmed(), QStringLiteral("yyyy-MM-dd"));
    if (endDay.isValid())
        return DisplayHistory(select + QStringLiteral("TransDate < ?") + order,
                              {idValue(accountID), begin, endDay.addDays(1).toString(QStringLiteral("yyyy-MM-dd"))});
    return DisplayHistory(select + QStringLiteral("TransDate <= ?") + order, {idValue(accountID), begin, end});
}

bool VRN::CheckdupHist(const QString& reference)
{
    // A payment without a reference cannot be matched to an earlier one: it is never a duplicate
    // (meal rows and manual changes carry no reference either).
    if (reference.trimmed().isEmpty() || !RBData)
        return false;
    QVector<QStringList> rows;
    return RBData->selectTexts(QStringLiteral("SELECT 1 FROM History WHERE ") +
                                   QLatin1String(Schema::HistoryReferenceIs) + QStringLiteral(" LIMIT 1"),
                               {reference, reference}, rows) &&
           !rows.isEmpty();
}

void VRN::FixHistory()
{
    if (!RBData)
        return;
    auto rows = RBData->select(QStringLiteral("Select rowid AS RowKey, MealDate, TransDate from History where "
                                              "(MealDate LIKE '%/%' or TransDate LIKE '%/%')"));
    if (!rows) {
        CheckError(QStringLiteral("FixHistDate"), 1);
        return;
    }
    for (rows->moveFirst(); !rows->eof(); rows->moveNext()) {
        QString mealDate = rows->text(QStringLiteral("MealDate"));
        QString transDate = rows->text(QStringLiteral("TransDate"));
        mealDate.replace(QLatin1Char('/'), QLatin1Char('-'));
        transDate.replace(QLatin1Char('/'), QLatin1Char('-'));
        RBData->execute(QStringLiteral("UPDATE History SET MealDate = ?, TransDate = ? WHERE rowid = ?"),
                        {mealDate, transDate, rows->integer(QStringLiteral("RowKey"))});
        CheckError(QStringLiteral("FixHistDate"), 3);
    }
}

namespace {

const char* HistoryColumns =
    "SELECT rowid, HistoryID, Trans, Amount, Balance, MealDate, AlaCarte, TransDate, TransNumber FROM History ";

}  // namespace

std::unique_ptr<db::RecordSet> VRN::AccountHistory(const QString& id, const QString& begin, const QString& end)
{
    const QString select = QLatin1String(HistoryColumns);
    if (begin.isEmpty() && end.isEmpty())
        return DisplayHistory(select + QStringLiteral("WHERE HistoryID = ? ORDER BY TransDate, TransNumber"), {idValue(id)});
    // Both days belong to the frame: every row posted on the end day, whatever its time, comes
    // before the start of the next day.
    const QDate endDay = QDate::fromString(end.trimmed(), QStringLiteral("yyyy-MM-dd"));
    const QString afterEnd = endDay.isValid() ? endDay.addDays(1).toString(QStringLiteral("yyyy-MM-dd")) : end;
    return DisplayHistory(select + QStringLiteral("WHERE TransDate >= ? AND TransDate < ? AND HistoryID = ? "
                                                  "ORDER BY TransDate, TransNumber"),
                          {begin, afterEnd, idValue(id)});
}

std::unique_ptr<db::RecordSet> VRN::DayHistory(const QString& day)
{
    return DisplayHistory(QLatin1String(HistoryColumns) + QStringLiteral("WHERE TransDate LIKE ?") +
                              QLatin1String(LikeText::Escape) + QStringLiteral(" ORDER BY TransDate, TransNumber"),
                          {LikeText::startsWith(day)});
}

std::unique_ptr<db::RecordSet> VRN::AlaCarteBuyerRows(const QString& day, const QString& itemName)
{
    // The item's name is found with every character it holds, "%" and "_" included.
    return DisplayHistory(QLatin1String(HistoryColumns) + QStringLiteral("WHERE MealDate LIKE ?") +
                              QLatin1String(LikeText::Escape) + QStringLiteral(" AND AlaCarte LIKE ?") +
                              QLatin1String(LikeText::Escape),
                          {LikeText::startsWith(day), QLatin1Char('%') + LikeText::literal(itemName) + QLatin1Char('%')});
}

std::optional<QString> VRN::HolderName(const QString& id)
{
    // Real accounts and families only: the posting lock's row (ID -1) is no one.
    bool ok = false;
    const qint64 key = id.trimmed().toLongLong(&ok);
    if (!ok || key <= 0 || !isOpen())
        return std::nullopt;
    for (const char* sql : {"SELECT Last, First FROM Students WHERE ID = ?", "SELECT Last, First FROM Families WHERE FamilyID = ?"}) {
        auto rows = RBData->select(QLatin1String(sql), {key});
        if (rows && rows->rowCount() > 0)
            return rows->text(0) + QStringLiteral(", ") + rows->text(1);
    }
    return std::nullopt;
}

QString VRN::AlaCarteSearch(RowTable& list, const QString& month, const QString& year)
{
    if (!RBData)
        return QStringLiteral("0");
    const QString period = year + QLatin1Char('-') + month;
    auto rows = RBData->select(QStringLiteral("SELECT rowid, AlaCarte FROM History WHERE Trans = 'A' AND MealDate LIKE ? "
                                              "AND AlaCarte LIKE '%:::%'"),
                               {QLatin1Char('%') + period + QLatin1Char('%')});
    if (!rows) {
        CheckError(QStringLiteral("Search AlaCarteHistory"), 1);
        return QStringLiteral("0");
    }
    const QString fieldMark = QStringLiteral(":::");
    const QString partMark = QStringLiteral(":*:");
    for (rows->moveFirst(); !rows->eof(); rows->moveNext()) {
        const QStringList fields = rows->text(QStringLiteral("AlaCarte")).split(fieldMark);
        const double count = std::trunc(NumericValue(fields.value(0)));
        // Items past the end of the list (a count larger than the items) are empty and skipped.
        const qint64 last = std::min<qint64>(count > 0 ? static_cast<qint64>(count) : 0, fields.size() - 1);
        for (qint64 i = 1; i <= last; ++i) {
            const QString letter = fields.at(i).split(partMark).value(0).toUpper();
            // An item's letter is one of A to Z; any other text names no slot.
            if (letter.size() != 1)
                continue;
            const int slot = letter.at(0).unicode() - 'A';
            // Only the 26 item slots A to Z have a row; anything else has nowhere to count.
            if (slot < 0 || slot >= 26 || slot >= list.rowCount())
                continue;
            const qint64 qty = static_cast<qint64>(std::trunc(NumericValue(list.cell(slot, 3))));
            list.setCell(slot, 3, QString::number(qty + 1));
        }
    }
    return QString::number(rows->rowCount());
}

bool VRN::mealCompare(RowTable& list, const QString& mealCode, QVector<BackupEntryFound>* found)
{
    if (list.rowCount() == 0) {
        app().ui().message(QStringLiteral("There is nothing to compare."));
        return true;
    }
    // The entries read from the file (no row id) and the pending entries of the list are held
    // against the postings apart: a pending entry is found among the pending rows as itself, and
    // must not stand for an entry of the file that is the same entry.
    using Where = BackupEntryFound::Where;
    QVector<BackupEntryFound> findings;
    for (const bool pending : {false, true}) {
        VectorRowTable rows;
        QVector<int> rowOf;
        for (int r = 0; r < list.rowCount(); ++r) {
            if ((list.cell(r, MealReportRowIdColumn).toLongLong() > 0) != pending)
                continue;
            QStringList cells;
            for (int c = 0; c <= MealReportListedNumberColumn; ++c)
                cells << list.cell(r, c);
            rows.addRow(cells);
            rowOf << r;
        }
        QVector<BackupEntryFound> of;
        if (!rows.rows.isEmpty() && !BackupEntriesPosted(rows, mealCode, &of))
            return false;
        for (BackupEntryFound& f : of) {
            f.row = rowOf.at(f.row);
            // A pending entry stays the posting's to take off the pending list, unless the history
            // holds it already.
            if (!pending || f.where == Where::History)
                findings << f;
        }
    }
    for (const BackupEntryFound& f : std::as_const(findings))
        if (f.where == Where::History)
            list.setCell(f.row, 8, QStringLiteral("X"));
    if (found)
        *found = findings;
    return true;
}
