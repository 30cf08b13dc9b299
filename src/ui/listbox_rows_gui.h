#pragma once

#include "store/row_sink.h"
#include "ui/sortable_listbox_widget.h"

// A SortableListbox as a store list's row sink: it hides while a fill writes its rows, and
// selecting a row changes the list box's selection, so its change handler runs as it would for a
// user. `Sink` is RowSink or an interface built on it that a caller extends further.
template <class Sink = RowSink>
class ListboxRowSink : public Sink {
public:
    explicit ListboxRowSink(SortableListbox* list) : m_list(list) {}
    void clear() override { m_list->DeleteAllRows(); }
    void addRow(const QStringList& cells) override { m_list->AddRow(cells); }
    int rowCount() const override { return m_list->ListCount(); }
    void beginFill() override { m_list->setUpdatesEnabled(false); }
    void endFill() override { m_list->setUpdatesEnabled(true); }
    void selectRow(int row) override { m_list->SetListIndex(row); }

protected:
    SortableListbox* m_list;
};
