/*
 * Connects list box widgets to the row and grid interfaces through which the store fills and edits
 * them. An added row goes in as text cells; some adapters also keep one cell as the row's tag or
 * give the row a check box. The grid adapter skips row numbers outside the list, so its callers
 * may pass a stale one without harm.
 */
#include "applications/application_lists_gui.h"

#include "ui/report_data_list_box_widget.h"
#include "ui/sortable_listbox_widget.h"

#include <algorithm>

namespace ApplicationLists {

void TaggedRows::addRow(const QStringList& cells)
{
    // With m_tag 3, cells 0 to 2 are shown and cell 3 becomes the tag; a shorter row gets an empty
    // tag.
    const int row = m_list->AddRow(cells.mid(0, m_tag));
    m_list->SetRowTag(row, cells.value(m_tag));
}

QString ListGrid::cell(int row, int column) const
{
    if (row < 0 || row >= m_list->ListCount())
        return {};
    return m_list->Cell(row, column);
}

void ListGrid::setCell(int row, int column, const QString& text)
{
    if (row >= 0 && row < m_list->ListCount())
        m_list->SetCell(row, column, text);
}

void ListGrid::setBold(int row, int column, bool bold)
{
    // The item is null for a row outside the list, so this is the range check.
    QTreeWidgetItem* item = m_list->topLevelItem(row);
    if (!item)
        return;
    QFont f = item->font(column);
    f.setBold(bold);
    item->setFont(column, f);
}

void ListGrid::removeRow(int row)
{
    if (row >= 0 && row < m_list->ListCount())
        m_list->RemoveRow(row);
}

void Grid::addRow(const QStringList& cells)
{
    const int row = m_list->AddRow(cells);
    m_list->SetRowTag(row, cells.value(13));
    QTreeWidgetItem* item = m_list->topLevelItem(row);
    for (int column = 1; column <= 12; ++column)
        item->setTextAlignment(column, Qt::AlignHCenter | Qt::AlignVCenter);
}

void CheckRows::addRow(const QStringList& cells)
{
    const int row = m_list->AddRow(cells);
    QTreeWidgetItem* item = m_list->topLevelItem(row);
    // The window flips the box on a click anywhere in the row; the box must not flip itself too.
    item->setFlags(item->flags() & ~Qt::ItemIsUserCheckable);
    item->setCheckState(0, Qt::Unchecked);
}

void CheckRows::beginFill()
{
    m_list->setVisible(false);
}

void CheckRows::endFill()
{
    m_list->setVisible(true);
}

void CheckRows::sortByColumn(int column)
{
    // Plain text order of the cells, as stored, keeping each row's check state with it.
    const int n = m_list->ListCount();
    QList<QTreeWidgetItem*> items;
    for (int i = 0; i < n; ++i)
        items << m_list->topLevelItem(i);
    std::stable_sort(items.begin(), items.end(), [column](QTreeWidgetItem* x, QTreeWidgetItem* y) {
        return x->text(column) < y->text(column);
    });
    // Taking an item does not delete it, so the pointers in items stay good; going backwards keeps
    // the lower indexes valid.
    for (int i = n - 1; i >= 0; --i)
        m_list->takeTopLevelItem(i);
    m_list->addTopLevelItems(items);
}

void RosterRows::clear()
{
    m_list->DeleteAllRows();
}

void RosterRows::addRow(const QStringList& cells)
{
    m_list->AddRow(cells);
}

int RosterRows::rowCount() const
{
    return m_list->ListCount();
}

}  // namespace ApplicationLists
