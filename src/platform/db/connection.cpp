/*
 * Holds the parts of the database layer that do not depend on the driver: reading a result's
 * fields, turning values into numbers and text, and plain forms of the batch and row-wise calls
 * built on execute() and select(). A field read by name goes through the shared column names to a
 * position, then through the bounds check in at(), so an absent name ends as a null value. One
 * hook, shared by the whole program, runs after a transaction has ended.
 */
#include "platform/db/connection.h"

#include <cmath>

namespace db {

namespace {
std::function<void()>& transactionEndHook()
{
    static std::function<void()> hook;
    return hook;
}
}  // namespace

void Connection::setTransactionEndHook(std::function<void()> hook)
{
    transactionEndHook() = std::move(hook);
}

void Connection::transactionEnded()
{
    // A connection that still counts as in a transaction keeps the hook waiting, so it must be
    // called after the state has changed.
    if (inTransaction() || !transactionEndHook())
        return;
    // The hook may run statements on this connection, which would overwrite the outcome of the
    // commit or rollback before the caller reads it.
    const bool failed = m_error;
    const qint64 code = m_errorCode;
    const QString message = m_errorMessage;
    const bool ranOut = m_waitRanOut;
    transactionEndHook()();
    m_error = failed;
    m_errorCode = code;
    m_errorMessage = message;
    m_waitRanOut = ranOut;
}

int ColumnNames::indexOf(const QString& name) const
{
    // Misses are remembered as -1 too, so an absent column is searched for once.
    if (const auto it = m_found.constFind(name); it != m_found.constEnd())
        return *it;
    int index = -1;
    for (int i = 0; i < m_names.size(); ++i) {
        if (m_names[i].compare(name, Qt::CaseInsensitive) == 0) {
            index = i;
            break;
        }
    }
    // The program asks for a fixed set of names; a caller that asks for ever new ones only
    // stops being remembered.
    if (m_found.size() < 256)
        m_found.insert(name, index);
    return index;
}

RecordSet::RecordSet(QStringList columns, QVector<QVector<QVariant>> rows)
    : m_names(std::make_shared<ColumnNames>(std::move(columns))), m_rows(std::move(rows))
{
}

// A null pointer becomes an empty list of names, since the other methods use m_names without a
// check.
RecordSet::RecordSet(std::shared_ptr<const ColumnNames> columns, QVector<QVector<QVariant>> rows)
    : m_names(columns ? std::move(columns) : std::make_shared<ColumnNames>()), m_rows(std::move(rows))
{
}

int RecordSet::columnIndex(const QString& name) const
{
    return m_names->indexOf(name);
}

QVariant RecordSet::at(int row, int column) const
{
    // The row's own length is tested, so a row shorter than the list of names reads as null at its
    // end.
    if (row < 0 || row >= rowCount() || column < 0 || column >= m_rows[row].size())
        return {};
    return m_rows[row][column];
}

QVariant RecordSet::at(int row, const QString& column) const
{
    return at(row, columnIndex(column));
}

QVariant RecordSet::value(const QString& column) const
{
    return at(m_pos, columnIndex(column));
}

QVariant RecordSet::value(int column) const
{
    return at(m_pos, column);
}

qint64 RecordSet::integer(const QString& column) const
{
    return asInteger(value(column));
}

qint64 RecordSet::asInteger(const QVariant& v)
{
    // QVariant would round a double to the nearest whole number; the cast cuts it, so 2.7 gives 2.
    if (v.typeId() == QMetaType::Double)
        return static_cast<qint64>(v.toDouble());
    bool ok = false;
    const qint64 n = v.toLongLong(&ok);
    if (ok)
        return n;
    // A text such as "12.7" fails as a whole number and is read as a double, giving 12; a text
    // that is no number gives 0.
    return static_cast<qint64>(v.toString().toDouble());
}

double RecordSet::number(const QString& column) const
{
    return value(column).toDouble();
}

QString RecordSet::asText(const QVariant& v)
{
    if (v.isNull())
        return {};
    if (v.typeId() == QMetaType::Double)
        return numberText(v.toDouble());
    return v.toString();
}

QString RecordSet::numberText(double d)
{
    // Below 1e15 a whole double fits qint64 exactly; negative zero comes out as "0".
    if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 1e15)
        return QString::number(static_cast<qint64>(d));
    // A money value: the double nearest to a whole number of cents, small enough that its
    // ten decimals show the cents and then zeros only. Written without the general rounding.
    if (std::fabs(d) < 500000) {
        const qint64 cents = std::llround(d * 100);
        // Dividing back proves that the cents stand for this very double: 0.125 rounds to 13
        // cents, 0.13 differs, and the general way below takes it.
        if (static_cast<double>(cents) / 100.0 == d) {
            const qint64 a = cents < 0 ? -cents : cents;
            QString text = QString::number(a / 100);
            // The sign comes from cents, as the whole part may be zero: -0.05 gives -5 cents, then
            // "0", "-0", "-0." and "-0.05".
            if (cents < 0)
                text.prepend(QLatin1Char('-'));
            text += QLatin1Char('.');
            text += QLatin1Char(char('0' + a % 100 / 10));
            // A last zero is left out, so 12.5 (1250 cents) reads "12.5".
            if (a % 10 != 0)
                text += QLatin1Char(char('0' + a % 10));
            return text;
        }
    }
    // Ten decimals, then the trailing zeros and a point left bare dropped.
    QString text = QString::number(d, 'f', 10);
    qsizetype end = text.size();
    // The point stops this loop, so zeros of the whole part stay.
    while (end > 0 && text[end - 1] == QLatin1Char('0'))
        --end;
    if (end > 0 && text[end - 1] == QLatin1Char('.'))
        --end;
    text.truncate(end);
    return text;
}

bool Connection::executeEach(const QString& sql, const QVector<Params>& values, QVector<qint64>* changes)
{
    if (changes)
        changes->clear();
    for (const Params& params : values) {
        // On a failure, changes keeps the counts of the runs before it.
        if (!execute(sql, params))
            return false;
        if (changes)
            *changes << this->changes();
    }
    return true;
}

bool Connection::selectTexts(const QString& sql, const Params& params, QVector<QStringList>& rows)
{
    // Emptied before the query, so a failed one leaves no old rows behind.
    rows.clear();
    auto found = select(sql, params);
    if (!found)
        return false;
    rows.reserve(found->rowCount());
    for (int r = 0; r < found->rowCount(); ++r) {
        QStringList row;
        row.reserve(found->columnCount());
        for (int c = 0; c < found->columnCount(); ++c)
            row << RecordSet::asText(found->at(r, c));
        rows << std::move(row);
    }
    return true;
}

bool Connection::selectEach(const QString& sql, const Params& params, const RowHandler& onRow)
{
    auto rows = select(sql, params);
    if (!rows)
        return false;
    for (int r = 0; r < rows->rowCount(); ++r) {
        QVector<QVariant> values;
        values.reserve(rows->columnCount());
        for (int c = 0; c < rows->columnCount(); ++c)
            values << rows->at(r, c);
        // Stopping early still counts as success.
        if (!onRow(values))
            break;
    }
    return true;
}

}  // namespace db
