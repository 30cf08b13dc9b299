#pragma once

#include "store/row_sink.h"

#include <QString>
#include <QStringList>
#include <QVector>

// The till's entry list (BufferList): one row per pending entry of the window's kind. Columns:
// 0 account ID, 1 name, 2 amount, 3 entry date and time, 4 empty, 5 entry number, 6 item list,
// 7 track, 8 (hidden) the Meal row id. The window's sortable list box implements it, so the rows
// keep whatever order the cashier sorted them into; tests use VectorTillEntryList.
class TillEntryList : public RowSink {
public:
    // The empty text for a cell that does not exist.
    virtual QString cell(int row, int column) const = 0;
    // Puts a row before the given one (0: at the top).
    virtual void insertRow(int row, const QStringList& cells) = 0;
    virtual void removeRow(int row) = 0;
};

// The rows kept in memory.
class VectorTillEntryList : public TillEntryList {
public:
    QVector<QStringList> rows;

    void clear() override { rows.clear(); }
    void addRow(const QStringList& cells) override { rows.push_back(cells); }
    int rowCount() const override { return static_cast<int>(rows.size()); }
    QString cell(int row, int column) const override
    {
        if (row < 0 || row >= rowCount())
            return {};
        return rows[row].value(column);
    }
    void insertRow(int row, const QStringList& cells) override
    {
        rows.insert(qBound(0, row, rowCount()), cells);
    }
    void removeRow(int row) override
    {
        if (row >= 0 && row < rowCount())
            rows.removeAt(row);
    }
};
