#include "platform/db/connection.h"

#include <QRegularExpression>
#include <cmath>

namespace db {

RecordSet::RecordSet(QStringList columns, QVector<QVector<QVariant>> rows)
    : m_columns(std::move(columns)), m_rows(std::move(rows))
{
}

int RecordSet::columnIndex(const QString& name) const
{
    for (int i = 0; i < m_columns.size(); ++i) {
        if (m_columns[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QVariant RecordSet::at(int row, int column) const
{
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
    const QVariant v = value(column);
    if (v.typeId() == QMetaType::Double)
        return static_cast<qint64>(v.toDouble());
    bool ok = false;
    const qint64 n = v.toLongLong(&ok);
    if (ok)
        return n;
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
    if (v.typeId() == QMetaType::Double) {
        const double d = v.toDouble();
        if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 1e15)
            return QString::number(static_cast<qint64>(d));
        return QString::number(d, 'f', 10).remove(QRegularExpression(QStringLiteral("0+$"))).remove(QRegularExpression(QStringLiteral("\\.$")));
    }
    return v.toString();
}

}  // namespace db
