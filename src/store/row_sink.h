#pragma once

#include <QString>
#include <QStringList>
#include <QVector>
#include <algorithm>

// Where the store's list fillers put their rows: the windows' list boxes implement it (hiding
// while they fill, showing at the end), and tests or exports use the plain VectorRowSink.
class RowSink {
public:
    virtual ~RowSink() = default;

    // Removes every row.
    virtual void clear() = 0;
    // Appends one row; cells past the given ones are empty.
    virtual void addRow(const QStringList& cells) = 0;
    // Appends one row of a stored record with its lasting key, which a pick from the list goes
    // by; a sink that keeps no keys keeps the cells.
    virtual void addKeyedRow(const QStringList& cells, qint64 key)
    {
        (void)key;
        addRow(cells);
    }
    virtual int rowCount() const = 0;
    // A fill is about to write many rows (a list box hides itself) / has ended (it shows itself).
    virtual void beginFill() {}
    virtual void endFill() {}
    // Selects one row.
    virtual void selectRow(int row) {}
    // Sorts the rows by a column as text, keeping the column's current direction.
    virtual void sortByColumn(int column) {}
};

// The rows kept in memory.
class VectorRowSink : public RowSink {
public:
    QVector<QStringList> rows;
    int selected = -1;
    int fills = 0;
    bool filling = false;
    int sortedBy = -1;

    void clear() override
    {
        rows.clear();
        selected = -1;
    }
    void addRow(const QStringList& cells) override { rows.push_back(cells); }
    int rowCount() const override { return static_cast<int>(rows.size()); }
    void beginFill() override { filling = true; }
    void endFill() override
    {
        filling = false;
        ++fills;
    }
    void selectRow(int row) override { selected = row; }
    void sortByColumn(int column) override
    {
        sortedBy = column;
        std::stable_sort(rows.begin(), rows.end(), [column](const QStringList& x, const QStringList& y) {
            return x.value(column) < y.value(column);
        });
    }
};

// Where long store jobs show how far they are: the windows' progress window implements it.
class ProgressSink {
public:
    virtual ~ProgressSink() = default;
    virtual void setTitle(const QString& title) = 0;
    virtual void setLabel(const QString& label) {}
    // A maximum of 0 shows activity without a measure.
    virtual void setMaximum(int maximum) = 0;
    virtual void setValue(int value) = 0;
    virtual void close() {}
};
