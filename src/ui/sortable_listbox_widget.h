#pragma once

#include "ui/list_table.h"

#include <QDateTime>
#include <QHeaderView>
#include <QTreeWidget>
#include <functional>

// The program's multi-column list box. Beside the ordinary list operations it sorts all its rows
// in place by one column read as text, as numbers or as dates, keeping the selected row selected.
// A click on the first heading sorts by number (SortColumn); a click on another heading runs the
// list's own sort: by value for a column of numbers (IDs, amounts), else by text as people read it.
class SortableListbox : public QTreeWidget {
    Q_OBJECT
public:
    enum SortKind { Text = 0, Number = 1, Date = 2 };

    explicit SortableListbox(QWidget* parent = nullptr);
    ~SortableListbox() override;

    // The height of a row in this font: the line with the full ink of accented capitals and
    // descenders inside it.
    static int inkRowHeight(const QFont& font);

    // ---- list operations ----
    void setHeadings(const QStringList& headings);
    QString Heading(int column) const;
    bool HasHeading() const { return !header()->isHidden(); }
    void setHasHeading(bool value) { header()->setHidden(!value); }
    int ColumnCount() const { return columnCount(); }
    int ListCount() const { return topLevelItemCount(); }
    // Appends a row; returns its index.
    int AddRow(const QStringList& cells);
    QString Cell(int row, int column) const;
    void SetCell(int row, int column, const QString& text);
    void RemoveRow(int row);
    void DeleteAllRows() { clear(); }
    // The selected row, -1 for none.
    int ListIndex() const;
    void SetListIndex(int row);
    // A value kept with a row (a row id, a mark).
    QVariant RowTag(int row) const;
    void SetRowTag(int row, const QVariant& tag);
    // The whole record a row was made from (the stored values, where the cells show a view of
    // them); it travels with the row, so a window reads a picked row's record here.
    static constexpr int RecordRole = Qt::UserRole + 1;
    QVariant RowRecord(int row) const;
    void SetRowRecord(int row, const QVariant& record);
    // The lasting key of the stored record a row shows (0: none kept), which a pick goes by; it
    // travels with the row through sorts like the tag.
    static constexpr int KeyRole = Qt::UserRole + 2;
    qint64 RowKey(int row) const;
    void SetRowKey(int row, qint64 key);
    // Column widths as a comma-separated list of percentages of the list's width or plain pixel
    // widths ("25%,40%,35%"); a width of 0 hides the column.
    void setColumnWidths(const QString& widths);
    // Shows the column's texts whole (IDs): it widens to its widest text, taking the room from
    // the other percentage columns, whenever rows change or the list is resized.
    void keepWhole(int column);
    // The list's texts, for the exports.
    ListTable contents() const;

    // ---- sorting ----
    // Sorts every row by a column: kind 0 text (as people read names: letter case ignored,
    // accented letters with their plain ones), 1 numbers (an amount's whole value, "$1,234.50";
    // otherwise the number a text begins with, 0 when none), 2 dates (a text that is no date counts as the present
    // moment); any other kind sorts nothing. reverse: descending.
    void Sort(int column, int kind, bool reverse);
    // Sorts every row by its cells ({column 0, column 1, ...}): `order` gives below 0, 0 or above
    // 0 as one row comes before, with or after another; rows it finds alike keep their order.
    // Each row moves whole, as in Sort.
    void SortBy(const std::function<int(const QStringList&, const QStringList&)>& order);
    void aSort(int first, int last, int direction);
    void nSort(int first, int last, int direction);
    void dSort(int first, int last, int direction);
    // Exchanges two rows whole: each row item moves with everything it carries (texts, tags,
    // records, marks, colours, flags). No cell is written, so no cell-changed handler runs.
    void swap(int rowA, int rowB);

    // The heading-click event: true when handled. By default a click on the first heading sorts
    // by number, unless numberSortOnFirstHeading is off.
    virtual bool SortColumn(int column);
    bool numberSortOnFirstHeading = true;

    // The date texts the date sort reads (yyyy-mm-dd with an optional time, m/d/yyyy).
    static QDateTime parseDateText(const QString& text);

    // The column being sorted and the selected row while a sort moves rows.
    int c = 0;
    int idx = -1;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QString key(int row) const;  // the text of column c; throws when out of bounds
    template <typename Key, typename KeyOf>
    void quickSort(int first, int last, int direction, KeyOf keyOf, bool reportFailures);
    void headingClicked(int column);
    // Puts the row items in the given order, keeping the current and selected items.
    void placeRows(const QList<QTreeWidgetItem*>& order);
    void applyColumnWidths();

    QString m_columnWidths;
    QList<int> m_wholeColumns;
    // The model's signals that make the whole columns follow their rows: ended with this list,
    // before the tree view's own destruction empties the model.
    QList<QMetaObject::Connection> m_widthWatch;
    bool m_widthsPending = false;
    QDateTime m_now;
    int m_ownSortColumn = -1;
    bool m_ownSortDescending = false;
    // The rows in the order a running sort has put them so far.
    QList<QTreeWidgetItem*> m_order;
    bool m_sorting = false;
    // A heading click is running: a sort now is the user's, not the program's.
    bool m_byUser = false;
};
