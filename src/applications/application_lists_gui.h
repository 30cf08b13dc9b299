#pragma once

#include "store/grid_table.h"
#include "store/row_sink.h"
#include "ui/listbox_rows_gui.h"

class ReportDataListBox;

// The application windows' list boxes as the store fills and reads them.
namespace ApplicationLists {

// A list whose rows keep the stored row's id (or account ID) as their tag: the cell at tagColumn
// of each added row becomes the tag and is not shown.
class TaggedRows : public ListboxRowSink<> {
public:
    TaggedRows(SortableListbox* list, int tagColumn) : ListboxRowSink(list), m_tag(tagColumn) {}
    void addRow(const QStringList& cells) override;

private:
    int m_tag;
};

// A list box as a grid the store reads, marks, emboldens and thins out after filling it (the list
// wizard's table as the application check narrows it).
class ListGrid : public ListboxRowSink<GridTable> {
public:
    using ListboxRowSink::ListboxRowSink;
    QString cell(int row, int column) const override;
    void setCell(int row, int column, const QString& text) override;
    void setBold(int row, int column, bool bold) override;
    void removeRow(int row) override;
};

// The analysis grid: name, twelve months, the account ID in column 13 (hidden) and the row tag.
class Grid : public ListGrid {
public:
    using ListGrid::ListGrid;
    void addRow(const QStringList& cells) override;
};

// The status reset list: a check box in column 0 of every row, sorted by the ID text.
class CheckRows : public ListboxRowSink<> {
public:
    using ListboxRowSink::ListboxRowSink;
    void addRow(const QStringList& cells) override;
    void beginFill() override;
    void endFill() override;
    void sortByColumn(int column) override;
};

// The roster list.
class RosterRows : public RowSink {
public:
    explicit RosterRows(ReportDataListBox* list) : m_list(list) {}
    void clear() override;
    void addRow(const QStringList& cells) override;
    int rowCount() const override;

private:
    ReportDataListBox* m_list;
};

}  // namespace ApplicationLists
