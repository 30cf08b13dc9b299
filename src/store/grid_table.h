/*
 * Holds a text grid in memory: rows are appended, then their cells are read, rewritten, marked
 * bold or removed by index. Rows may differ in length, and bold marks sit in a set of (row,
 * column) pairs apart from the texts. Reading a cell outside the grid gives empty text, and
 * writing a cell to a row that does not exist does nothing.
 */
#pragma once

#include "store/row_table.h"

#include <QSet>
#include <utility>

// A list that store operations fill, then read, mark, embolden and thin out (the application
// analysis grid, the list wizard's table).
class GridTable : public RowSink, public RowTable {
public:
    int rowCount() const override = 0;
    virtual void setBold(int row, int column, bool bold) = 0;
    virtual void removeRow(int row) = 0;
};

// The same in memory.
class VectorGridTable : public GridTable {
public:
    QVector<QStringList> rows;
    QSet<std::pair<int, int>> bold;

    void clear() override
    {
        rows.clear();
        bold.clear();
    }
    void addRow(const QStringList& cells) override { rows.push_back(cells); }
    int rowCount() const override { return static_cast<int>(rows.size()); }
    QString cell(int row, int column) const override
    {
        return row >= 0 && row < rowCount() ? rows[row].value(column) : QString();
    }
    void setCell(int row, int column, const QString& text) override
    {
        if (row < 0 || row >= rowCount() || column < 0)
            return;
        // Pads a short row first: writing column 4 of a two-cell row appends empty cells 2, 3 and
        // 4.
        while (rows[row].size() <= column)
            rows[row] << QString();
        rows[row][column] = text;
    }
    void setBold(int row, int column, bool on) override
    {
        if (on)
            bold.insert({row, column});
        else
            bold.remove({row, column});
    }
    bool isBold(int row, int column) const { return bold.contains({row, column}); }
    void removeRow(int row) override
    {
        if (row >= 0 && row < rowCount())
            rows.removeAt(row);
    }
};
