#include "ui/sortable_listbox_widget.h"

#include "app/app.h"
#include "ui/elastic_engine_gui.h"
#include "ui/name_order.h"

#include <QApplication>
#include <QHeaderView>
#include <QPainter>
#include <QStyledItemDelegate>
#include <algorithm>
#include <QResizeEvent>
#include <QSignalBlocker>
#include <QStyle>
#include <QTimer>
#include <cmath>

namespace {

// Thrown when a sort reads a cell the list does not have.
struct OutOfBounds {};

struct TextKey {
    QString s;
    bool operator<(const TextKey& o) const { return NameOrder::compare(s, o.s) < 0; }
    bool operator>(const TextKey& o) const { return NameOrder::compare(s, o.s) > 0; }
};

// Rows tall enough for the whole ink of the names: the accents above capitals (JOSÉ, ÅSTRÖM,
// ŠTEFANEK) and the descenders below, which in many fonts reach past the font's line box. The
// text is centred in its row on that line box, so the row grows by twice the larger overhang.
class InkRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        QFont font = option.font;
        if (const QVariant f = index.data(Qt::FontRole); f.canConvert<QFont>())
            font = f.value<QFont>().resolve(option.font);
        size.setHeight(std::max(size.height(), SortableListbox::inkRowHeight(font)));
        return size;
    }
    // The style clips a cell's text to the font's line box, which would cut the accents off
    // again however tall the row: the row is drawn without its text, then the text within the
    // whole height of the cell.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        const QString text = opt.text;
        opt.text.clear();
        const QWidget* widget = opt.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
        if (text.isEmpty())
            return;
        QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, widget);
        const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
        textRect.adjust(margin, 0, -margin, 0);
        const QPalette::ColorGroup group = !(opt.state & QStyle::State_Enabled) ? QPalette::Disabled
                                           : (opt.state & QStyle::State_Active) ? QPalette::Active
                                                                                 : QPalette::Inactive;
        painter->save();
        painter->setFont(opt.font);
        painter->setPen(opt.palette.color(group, (opt.state & QStyle::State_Selected) ? QPalette::HighlightedText
                                                                                       : QPalette::Text));
        QString shown = text;
        shown.replace(QLatin1Char('\n'), QChar::LineSeparator);
        if (!shown.contains(QChar::LineSeparator))
            shown = QFontMetrics(opt.font).elidedText(shown, opt.textElideMode, textRect.width());
        painter->drawText(textRect, static_cast<int>(opt.displayAlignment), shown);
        painter->restore();
    }
};

}  // namespace

int SortableListbox::inkRowHeight(const QFont& font)
{
    const QFontMetrics fm(font);
    const QRect ink = fm.tightBoundingRect(QStringLiteral("ÉÅŠÇÑÖÂgjpqy"));
    const int overhang = std::max({0, -ink.top() - fm.ascent(), ink.bottom() + 1 - fm.descent()});
    // One point of air above and below, as the toolkit's own rows have.
    return fm.height() + 2 * overhang + 2;
}

SortableListbox::SortableListbox(QWidget* parent) : QTreeWidget(parent)
{
    setItemDelegate(new InkRowDelegate(this));
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSortingEnabled(false);
    header()->setSectionsClickable(true);
    header()->setStretchLastSection(false);
    connect(header(), &QHeaderView::sectionClicked, this, [this](int column) { headingClicked(column); });
}

SortableListbox::~SortableListbox()
{
    // The tree view's destructor removes every row, and the context object's own disconnection
    // comes only after that: by then the list box's members are gone.
    for (const QMetaObject::Connection& c : std::as_const(m_widthWatch))
        disconnect(c);
}

void SortableListbox::setHeadings(const QStringList& headings)
{
    if (columnCount() < headings.size())
        setColumnCount(static_cast<int>(headings.size()));
    setHeaderLabels(headings);
    setHasHeading(true);
}

QString SortableListbox::Heading(int column) const
{
    return headerItem() ? headerItem()->text(column) : QString();
}

int SortableListbox::AddRow(const QStringList& cells)
{
    auto* item = new QTreeWidgetItem(cells);
    addTopLevelItem(item);
    return topLevelItemCount() - 1;
}

QString SortableListbox::Cell(int row, int column) const
{
    const QTreeWidgetItem* item = topLevelItem(row);
    return item ? item->text(column) : QString();
}

void SortableListbox::SetCell(int row, int column, const QString& text)
{
    if (QTreeWidgetItem* item = topLevelItem(row))
        item->setText(column, text);
}

void SortableListbox::RemoveRow(int row)
{
    delete takeTopLevelItem(row);
}

int SortableListbox::ListIndex() const
{
    const QList<QTreeWidgetItem*> selected = selectedItems();
    if (selected.isEmpty())
        return -1;
    return indexOfTopLevelItem(selected.first());
}

void SortableListbox::SetListIndex(int row)
{
    QTreeWidgetItem* item = row >= 0 ? topLevelItem(row) : nullptr;
    if (!item) {
        clearSelection();
        setCurrentItem(nullptr);
        return;
    }
    setCurrentItem(item);
    item->setSelected(true);
}

QVariant SortableListbox::RowRecord(int row) const
{
    const QTreeWidgetItem* item = topLevelItem(row);
    return item ? item->data(0, RecordRole) : QVariant();
}

void SortableListbox::SetRowRecord(int row, const QVariant& record)
{
    if (QTreeWidgetItem* item = topLevelItem(row))
        item->setData(0, RecordRole, record);
}

qint64 SortableListbox::RowKey(int row) const
{
    const QTreeWidgetItem* item = topLevelItem(row);
    return item ? item->data(0, KeyRole).toLongLong() : 0;
}

void SortableListbox::SetRowKey(int row, qint64 key)
{
    if (QTreeWidgetItem* item = topLevelItem(row))
        item->setData(0, KeyRole, key);
}

QVariant SortableListbox::RowTag(int row) const
{
    const QTreeWidgetItem* item = topLevelItem(row);
    return item ? item->data(0, Qt::UserRole) : QVariant();
}

void SortableListbox::SetRowTag(int row, const QVariant& tag)
{
    if (QTreeWidgetItem* item = topLevelItem(row))
        item->setData(0, Qt::UserRole, tag);
}

void SortableListbox::setColumnWidths(const QString& widths)
{
    m_columnWidths = widths;
    applyColumnWidths();
}

void SortableListbox::applyColumnWidths()
{
    if (m_columnWidths.isEmpty())
        return;
    const QStringList parts = m_columnWidths.split(QLatin1Char(','));
    const int total = viewport()->width();
    const int n = std::min(static_cast<int>(parts.size()), columnCount());
    QVector<int> widths(n, 0);
    QVector<bool> share(n, false);  // a percentage column, which gives room to a whole column
    for (int i = 0; i < n; ++i) {
        QString p = parts[i].trimmed();
        if (p.endsWith(QLatin1Char('%'))) {
            p.chop(1);
            widths[i] = static_cast<int>(total * NumericValue(p) / 100.0);
            share[i] = true;
        } else {
            widths[i] = static_cast<int>(NumericValue(p));
        }
    }
    // A column whose texts must show whole (IDs) takes the room its widest text needs from the
    // other percentage columns, in proportion to their widths.
    for (int column : std::as_const(m_wholeColumns)) {
        if (column >= n || widths[column] == 0)
            continue;
        const QFontMetrics fm(font());
        int needed = 0;
        for (int r = 0; r < topLevelItemCount(); ++r)
            needed = std::max(needed, fm.horizontalAdvance(topLevelItem(r)->text(column)));
        // The cell's own margins on both sides, as the rows draw them.
        needed += 2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1) + 2;
        const int extra = needed - widths[column];
        int others = 0;
        for (int i = 0; i < n; ++i)
            if (i != column && share[i])
                others += widths[i];
        if (extra <= 0 || others <= 0)
            continue;
        const int taken = std::min(extra, others);
        widths[column] += taken;
        int left = taken;
        for (int i = 0; i < n && left > 0; ++i) {
            if (i == column || !share[i])
                continue;
            const int part = std::min(left, static_cast<int>(std::ceil(static_cast<double>(taken) * widths[i] / others)));
            widths[i] -= part;
            left -= part;
        }
    }
    for (int i = 0; i < n; ++i) {
        setColumnHidden(i, widths[i] == 0);
        if (widths[i] > 0)
            setColumnWidth(i, widths[i]);
    }
}

void SortableListbox::keepWhole(int column)
{
    if (m_wholeColumns.contains(column))
        return;
    m_wholeColumns << column;
    if (m_wholeColumns.size() == 1) {
        // Rows come and go and change their texts; the widths follow once the change is done.
        const auto later = [this] {
            if (m_widthsPending)
                return;
            m_widthsPending = true;
            QTimer::singleShot(0, this, [this] {
                m_widthsPending = false;
                applyColumnWidths();
            });
        };
        m_widthWatch = {connect(model(), &QAbstractItemModel::rowsInserted, this, later),
                        connect(model(), &QAbstractItemModel::rowsRemoved, this, later),
                        connect(model(), &QAbstractItemModel::dataChanged, this, later),
                        connect(model(), &QAbstractItemModel::modelReset, this, later)};
    }
    applyColumnWidths();
}

void SortableListbox::resizeEvent(QResizeEvent* event)
{
    QTreeWidget::resizeEvent(event);
    applyColumnWidths();
}

ListTable SortableListbox::contents() const
{
    ListTable t;
    t.name = objectName();
    t.hasHeading = HasHeading();
    t.columnCount = columnCount();
    for (int col = 0; col < t.columnCount; ++col)
        t.headings << Heading(col);
    for (int r = 0; r < topLevelItemCount(); ++r) {
        QStringList cells;
        for (int col = 0; col < t.columnCount; ++col)
            cells << topLevelItem(r)->text(col);
        t.rows << cells;
    }
    return t;
}

// ---- sorting ----

QString SortableListbox::key(int row) const
{
    if (row < 0 || row >= m_order.size() || c < 0 || c >= columnCount())
        throw OutOfBounds{};
    return m_order.at(row)->text(c);
}

QDateTime SortableListbox::parseDateText(const QString& text)
{
    const QString t = text.trimmed();
    static const char* formats[] = {"yyyy-M-d H:mm:ss", "yyyy-M-d H:mm", "yyyy-M-d",      "M/d/yyyy h:mm:ss AP",
                                    "M/d/yyyy h:mm AP", "M/d/yyyy H:mm:ss", "M/d/yyyy H:mm", "M/d/yyyy",
                                    "M/d/yy"};
    for (const char* f : formats) {
        const QString format = QString::fromLatin1(f);
        if (format.contains(QLatin1Char(':'))) {
            const QDateTime dt = QDateTime::fromString(t, format);
            if (dt.isValid())
                return dt;
        } else {
            QDate d = QDate::fromString(t, format);
            if (d.isValid()) {
                if (format == QLatin1String("M/d/yy") && d.year() < 1950)
                    d = d.addYears(100);
                return QDateTime(d, QTime(0, 0));
            }
        }
    }
    return {};
}

template <typename Key, typename KeyOf>
void SortableListbox::quickSort(int first, int last, int d, KeyOf keyOf, bool reportFailures)
{
    try {
        if (d != 1)
            std::swap(first, last);
        // The middle row's key; of two middle rows the later one.
        const int middle = static_cast<int>(std::ceil((first + last) / 2.0));
        const Key pivot = keyOf(middle);
        int i = first;
        int j = last;
        while (d * i <= d * j) {
            while (keyOf(i) < pivot)
                i += d;
            while (keyOf(j) > pivot)
                j -= d;
            if (d * i <= d * j) {
                swap(i, j);
                i += d;
                j -= d;
            }
        }
        if (d * first < d * j)
            quickSort<Key>(std::min(first, j), std::max(first, j), d, keyOf, reportFailures);
        if (d * i < d * last)
            quickSort<Key>(std::min(i, last), std::max(i, last), d, keyOf, reportFailures);
    } catch (const OutOfBounds&) {
        // This range ends with its rows as they stand; a calling level goes on with the rest.
        if (reportFailures)
            app().ui().message(QStringLiteral("Oops! You shouldn't use this sorting method for this column because it "
                                              "leads to an OutOfBoundsException."));
    }
}

void SortableListbox::aSort(int first, int last, int direction)
{
    quickSort<TextKey>(first, last, direction, [this](int row) { return TextKey{key(row)}; }, true);
}

void SortableListbox::nSort(int first, int last, int direction)
{
    quickSort<double>(
        first, last, direction,
        [this](int row) {
            // Amounts as the lists show them ("$1,234.50") by their whole value.
            const QString text = key(row);
            return NameOrder::isNumber(text) ? NameOrder::numberValue(text) : NumericValue(text);
        },
        true);
}

void SortableListbox::dSort(int first, int last, int direction)
{
    quickSort<qint64>(
        first, last, direction,
        [this](int row) {
            const QDateTime dt = parseDateText(key(row));
            return (dt.isValid() ? dt : m_now).toSecsSinceEpoch();
        },
        true);
}

void SortableListbox::Sort(int column, int kind, bool reverse)
{
    c = column;
    idx = ListIndex();
    // A text that is no date stands for the present moment, the same one for the whole sort.
    m_now = app().clock().now();
    setVisible(false);
    // The sort orders the row items themselves; the list takes the new order once at the end, so
    // each row keeps everything it carries and no cell is ever written by the sort.
    m_order.clear();
    for (int r = 0; r < topLevelItemCount(); ++r)
        m_order << topLevelItem(r);
    m_sorting = true;
    const int direction = reverse ? -1 : 1;
    const int last = static_cast<int>(m_order.size()) - 1;
    // The program sorts its lists as it fills them, empty ones too (the till opening on a new data
    // file): an empty list has nothing to sort, and its sort must not ask the user about the
    // column. A user's click on a heading keeps the list's rule and its notice.
    if (last < 0 && !m_byUser)
        kind = -1;
    switch (kind) {
    case Text: aSort(0, last, direction); break;
    case Number: nSort(0, last, direction); break;
    case Date: dSort(0, last, direction); break;
    default: break;
    }
    m_sorting = false;
    placeRows(m_order);
    m_order.clear();
    SetListIndex(idx);
    setVisible(true);
}

void SortableListbox::SortBy(const std::function<int(const QStringList&, const QStringList&)>& order)
{
    QVector<std::pair<QStringList, QTreeWidgetItem*>> rows;
    for (int r = 0; r < topLevelItemCount(); ++r) {
        QStringList cells;
        for (int col = 0; col < columnCount(); ++col)
            cells << topLevelItem(r)->text(col);
        rows.push_back({cells, topLevelItem(r)});
    }
    std::stable_sort(rows.begin(), rows.end(), [&](const auto& a, const auto& b) { return order(a.first, b.first) < 0; });
    QList<QTreeWidgetItem*> items;
    for (const auto& row : std::as_const(rows))
        items << row.second;
    placeRows(items);
}

void SortableListbox::placeRows(const QList<QTreeWidgetItem*>& order)
{
    bool same = order.size() == topLevelItemCount();
    for (int r = 0; same && r < order.size(); ++r)
        same = topLevelItem(r) == order.at(r);
    if (same)
        return;
    QTreeWidgetItem* current = currentItem();
    const QList<QTreeWidgetItem*> selected = selectedItems();
    // Moving rows is no edit and no new choice: the list's own signals (cell changed, selection
    // changed) stay quiet while the items are taken out and put back in their new order.
    const QSignalBlocker quiet(this);
    invisibleRootItem()->takeChildren();
    addTopLevelItems(order);
    if (current)
        setCurrentItem(current, 0, QItemSelectionModel::NoUpdate);
    for (QTreeWidgetItem* item : selected)
        item->setSelected(true);
}

void SortableListbox::swap(int rowA, int rowB)
{
    if (rowA == rowB)
        return;
    if (m_sorting) {
        if (rowA < 0 || rowB < 0 || rowA >= m_order.size() || rowB >= m_order.size())
            throw OutOfBounds{};
        m_order.swapItemsAt(rowA, rowB);
    } else {
        if (!topLevelItem(rowA) || !topLevelItem(rowB))
            throw OutOfBounds{};
        QList<QTreeWidgetItem*> order;
        for (int r = 0; r < topLevelItemCount(); ++r)
            order << topLevelItem(r);
        order.swapItemsAt(rowA, rowB);
        placeRows(order);
    }
    if (idx == rowA)
        idx = rowB;
    else if (idx == rowB)
        idx = rowA;
}

bool SortableListbox::SortColumn(int column)
{
    if (column == 0 && numberSortOnFirstHeading) {
        Sort(0, Number, false);
        return true;
    }
    return false;
}

void SortableListbox::headingClicked(int column)
{
    m_byUser = true;
    const bool handled = SortColumn(column);
    m_byUser = false;
    if (handled) {
        header()->setSortIndicatorShown(false);
        return;
    }
    // The list's own sort: by text, turning between ascending and descending; an empty list has
    // nothing to sort.
    if (ListCount() == 0)
        return;
    m_ownSortDescending = (m_ownSortColumn == column) ? !m_ownSortDescending : false;
    m_ownSortColumn = column;
    // IDs, amounts and counts by their value; names and other texts as people read them.
    bool numbers = false;
    for (int r = 0; r < ListCount(); ++r) {
        const QString text = Cell(r, column).trimmed();
        if (text.isEmpty())
            continue;
        numbers = NameOrder::isNumber(text);
        if (!numbers)
            break;
    }
    Sort(column, numbers ? Number : Text, m_ownSortDescending);
    header()->setSortIndicatorShown(true);
    header()->setSortIndicator(column, m_ownSortDescending ? Qt::DescendingOrder : Qt::AscendingOrder);
}
