#pragma once

#include <QString>
#include <QVector>
#include <array>

// The report work table: rows of seven text cells that a report fills and the page body prints.
// It starts with 4,001 empty rows and grows when a report writes past its end, so a long report
// never stops in the middle.
class WorkTable {
public:
    static constexpr int Columns = 7;
    static constexpr int InitialRows = 4001;

    WorkTable() : m_rows(InitialRows) {}

    int rows() const { return static_cast<int>(m_rows.size()); }

    // The cell, growing the table when the row lies past its end.
    QString& operator()(int row, int column)
    {
        if (row >= rows())
            m_rows.resize(row + 1);
        return m_rows[row][column];
    }
    // Reading past the end gives the empty text and does not grow the table.
    QString at(int row, int column) const
    {
        if (row < 0 || row >= rows() || column < 0 || column >= Columns)
            return {};
        return m_rows[row][column];
    }
    // Empties rows first..last (inclusive); rows past the end are empty already.
    void clearRows(int first, int last)
    {
        for (int r = first; r <= last && r < rows(); ++r)
            m_rows[r].fill(QString());
    }

private:
    QVector<std::array<QString, Columns>> m_rows;
};
