#pragma once

#include "store/row_sink.h"

// A list whose cells store operations read and mark after it was filled (the meal report list,
// the deposit report list, the a la carte analysis list). The windows' list boxes implement it.
class RowTable {
public:
    virtual ~RowTable() = default;
    virtual int rowCount() const = 0;
    // The empty text for a cell that does not exist.
    virtual QString cell(int row, int column) const = 0;
    virtual void setCell(int row, int column, const QString& text) = 0;
    // Takes a row off the list (an entry a posting found no longer pending); false when the list
    // cannot lose rows.
    virtual bool takeRow(int row)
    {
        Q_UNUSED(row);
        return false;
    }
};

// Rows kept in memory that can be filled and then read and marked.
class VectorRowTable : public VectorRowSink, public RowTable {
public:
    int rowCount() const override { return VectorRowSink::rowCount(); }
    QString cell(int row, int column) const override
    {
        if (row < 0 || row >= rowCount())
            return {};
        return rows[row].value(column);
    }
    void setCell(int row, int column, const QString& text) override
    {
        if (row < 0 || row >= rowCount() || column < 0)
            return;
        QStringList& cells = rows[row];
        while (cells.size() <= column)
            cells << QString();
        cells[column] = text;
    }
    bool takeRow(int row) override
    {
        if (row < 0 || row >= rowCount())
            return false;
        rows.remove(row);
        return true;
    }
};
