#pragma once

#include "till/till_entry_list.h"
#include "ui/listbox_rows_gui.h"

// A SortableListbox as the till's entry list: the list keeps the order the cashier sorted it
// into; hidden cells are ordinary columns of zero width.
class ListboxRows : public ListboxRowSink<TillEntryList> {
public:
    using ListboxRowSink::ListboxRowSink;
    void sortByColumn(int column) override { m_list->Sort(column, SortableListbox::Text, false); }
    QString cell(int row, int column) const override
    {
        if (row < 0 || row >= rowCount())
            return {};
        return m_list->Cell(row, column);
    }
    void insertRow(int row, const QStringList& cells) override
    {
        const int at = qBound(0, row, rowCount());
        auto* item = new QTreeWidgetItem(cells);
        m_list->insertTopLevelItem(at, item);
    }
    void removeRow(int row) override
    {
        if (row >= 0 && row < rowCount())
            m_list->RemoveRow(row);
    }
};
