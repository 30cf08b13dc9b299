#pragma once

#include "store/row_sink.h"
#include "ui/sortable_listbox_widget.h"

// A store list's rows into a list box of the list windows. Selecting a row changes the list
// box's selection, so its change handler (the list wizard's count) runs as it would for a user.
class ListsTableRows : public RowSink {
public:
    explicit ListsTableRows(SortableListbox* list) : m_list(list) {}
    void clear() override { m_list->DeleteAllRows(); }
    void addRow(const QStringList& cells) override { m_list->AddRow(cells); }
    int rowCount() const override { return m_list->ListCount(); }
    void beginFill() override { m_list->setUpdatesEnabled(false); }
    void endFill() override { m_list->setUpdatesEnabled(true); }
    void selectRow(int row) override { m_list->SetListIndex(row); }

private:
    SortableListbox* m_list;
};
