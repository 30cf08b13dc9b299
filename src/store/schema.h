#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

// The tables of the data file, as the creation statements lay them down.
namespace Schema {

struct Column {
    QString name;
    QString type;  // declared type, as written in the creation statement
};

struct Table {
    QString name;
    QVector<Column> columns;
    QString constraint;  // table constraint after the columns, or empty
};

// Every table in creation order, with the index statements that follow each.
const QVector<Table>& tables();
// The index statements that follow a table's creation ("" when none).
QStringList indexesAfter(const QString& table);
// The creation statement of one table.
QString createStatement(const Table& table);
const Table* find(const QString& name);

}  // namespace Schema
