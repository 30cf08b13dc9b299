#pragma once

#include "till/till_entry_list.h"
#include "ui/sortable_listbox_widget.h"

// A SortableListbox as the till's entry list or as a store list's row sink: the list keeps the
// order the cashier sorted it into; hidden cells are ordinary columns of zero width.
class ListboxRows : public TillEntryList {
public:
    explicit ListboxRows(SortableListbox* list) : m_list(list) {}
    void clear() override { m_list->DeleteAllRows(); }
    void addRow(const QStringList& cells) override { m_list->AddRow(cells); }
    int rowCount() const override { return m_list->ListCount(); }
    void beginFill() override { m_list->setUpdatesEnabled(false); }
    void endFill() override { m_list->setUpdatesEnabled(true); }
    void selectRow(int row) override { m_list->SetListIndex(row); }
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

private:
    SortableListbox* m_list;
};
