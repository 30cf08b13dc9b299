/*
 * Lets a report walk the rows of a tree widget through one cursor, mRow. Run puts it on row 0,
 * NextRecord moves it on, and Field reads the cell under it until Eof finds it past the last row.
 */
#include "ui/report_data_list_box_widget.h"

namespace {

// The position in this table is the column number, so "Grade" reads column 2.
const char* const FieldNames[ReportDataListBox::Columns] = {"Name",   "Teacher",  "Grade",      "Status",
                                                            "Method", "CertDate", "ChangeDate", "Select"};

}  // namespace

ReportDataListBox::ReportDataListBox(QWidget* parent) : QTreeWidget(parent)
{
    setColumnCount(Columns);
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
}

void ReportDataListBox::Run()
{
    mRow = 0;
}

bool ReportDataListBox::Eof()
{
    // An empty list gives 0 > -1, so it is at its end straight after Run.
    return mRow > ListCount() - 1;
}

bool ReportDataListBox::NextRecord()
{
    ++mRow;
    return false;
}

QVariant ReportDataListBox::Field(const QString& name)
{
    for (int i = 0; i < Columns; ++i)
        if (name.compare(QLatin1String(FieldNames[i]), Qt::CaseInsensitive) == 0)
            return Cell(static_cast<int>(mRow), i);
    // An unknown name yields an empty string, not an error.
    return QString();
}

QVariant ReportDataListBox::Field(int index)
{
    if (index < 0 || index >= Columns)
        return QString();
    return Field(QLatin1String(FieldNames[index]));
}

qint64 ReportDataListBox::Type(const QString&)
{
    return 5;  // text, for every field
}

void ReportDataListBox::AddRow(const QStringList& cells)
{
    auto* item = new QTreeWidgetItem(this);
    // Cells beyond the eighth are dropped, and a shorter list leaves its last columns empty.
    for (int i = 0; i < cells.size() && i < Columns; ++i)
        item->setText(i, cells[i]);
}

QString ReportDataListBox::Cell(int row, int column) const
{
    // A row outside the list reads as empty rather than failing.
    const QTreeWidgetItem* item = topLevelItem(row);
    return item ? item->text(column) : QString();
}
