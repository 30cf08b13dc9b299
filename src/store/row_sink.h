#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

// One row that a store operation hands to a list: its cells, the row's tag (the account ID of
// a pick list) and the row id of the stored row it shows (0 when it shows none), so that deletes
// and postings act on exactly that row.
struct ListRow {
    QStringList cells;
    QString tag;
    qint64 rowId = 0;
};

// A list that store operations fill. The windows' list boxes implement it; tests use RowList.
class RowSink {
public:
    virtual ~RowSink() = default;
    // The list is about to be refilled in one go (a window hides it and shrinks its text).
    virtual void beginFill() {}
    virtual void clear() = 0;
    virtual void addRow(const ListRow& row) = 0;
    // The fill is over (a window restores its text, shows it and sorts it).
    virtual void endFill() {}
};

// A list whose cells store operations read and mark.
class RowTable {
public:
    virtual ~RowTable() = default;
    virtual int rowCount() const = 0;
    // The empty text for a cell that does not exist.
    virtual QString cell(int row, int column) const = 0;
    virtual void setCell(int row, int column, const QString& text) = 0;
    virtual qint64 rowId(int row) const { return 0; }
};

// A plain list of rows, for core code and tests.
class RowList : public RowSink, public RowTable {
public:
    QVector<ListRow> rows;
    int fills = 0;
    bool filling = false;

    void beginFill() override
    {
        filling = true;
        ++fills;
    }
    void clear() override { rows.clear(); }
    void addRow(const ListRow& row) override { rows.push_back(row); }
    void endFill() override { filling = false; }

    int rowCount() const override { return static_cast<int>(rows.size()); }
    QString cell(int row, int column) const override
    {
        if (row < 0 || row >= rowCount() || column < 0 || column >= rows[row].cells.size())
            return {};
        return rows[row].cells[column];
    }
    void setCell(int row, int column, const QString& text) override
    {
        if (row < 0 || row >= rowCount() || column < 0)
            return;
        QStringList& cells = rows[row].cells;
        while (cells.size() <= column)
            cells << QString();
        cells[column] = text;
    }
    qint64 rowId(int row) const override { return row >= 0 && row < rowCount() ? rows[row].rowId : 0; }
};

// Progress of a long store operation; the window that runs it shows a progress window.
class ProgressSink {
public:
    virtual ~ProgressSink() = default;
    virtual void open(const QString& title, int maximum) = 0;
    virtual void setValue(int value) = 0;
    virtual void close() = 0;
};
