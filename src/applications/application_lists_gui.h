#pragma once

#include "store/grid_table.h"
#include "store/row_sink.h"

class SortableListbox;
class ReportDataListBox;

// The application windows' list boxes as the store fills and reads them.
namespace ApplicationLists {

// A list whose rows keep the stored row's id (or account ID) as their tag: the cell at tagColumn
// of each added row becomes the tag and is not shown.
class TaggedRows : public RowSink {
public:
    TaggedRows(SortableListbox* list, int tagColumn) : m_list(list), m_tag(tagColumn) {}
    void clear() override;
    void addRow(const QStringList& cells) override;
    int rowCount() const override;
    void beginFill() override;
    void endFill() override;
    void selectRow(int row) override;

private:
    SortableListbox* m_list;
    int m_tag;
};

// The analysis grid: name, twelve months, the account ID in column 13 (hidden) and the row tag.
class Grid : public GridTable {
public:
    explicit Grid(SortableListbox* list) : m_list(list) {}
    void clear() override;
    void addRow(const QStringList& cells) override;
    int rowCount() const override;
    void beginFill() override;
    void endFill() override;
    QString cell(int row, int column) const override;
    void setCell(int row, int column, const QString& text) override;
    void setBold(int row, int column, bool bold) override;
    void removeRow(int row) override;

private:
    SortableListbox* m_list;
};

// The status reset list: a check box in column 0 of every row, sorted by the ID text.
class CheckRows : public RowSink {
public:
    explicit CheckRows(SortableListbox* list) : m_list(list) {}
    void clear() override;
    void addRow(const QStringList& cells) override;
    int rowCount() const override;
    void beginFill() override;
    void endFill() override;
    void sortByColumn(int column) override;

private:
    SortableListbox* m_list;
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
