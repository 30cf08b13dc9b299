#pragma once

#include "ui/report_layout.h"

#include <QStringList>
#include <QTreeWidget>

// A list box that is at the same time the data of a report: the report reads its rows one by one
// through the data set operations, the list keeps filling, showing, sorting and headings.
// Eight text columns, served as the fields "Name", "Teacher", "Grade", "Status", "Method",
// "CertDate", "ChangeDate" and "Select".
class ReportDataListBox : public QTreeWidget, public ReportDataSource {
    Q_OBJECT
public:
    static constexpr int Columns = 8;

    explicit ReportDataListBox(QWidget* parent = nullptr);

    // The current row of a report run (0 for the first row).
    qint64 mRow = 0;

    void Run() override;
    bool Eof() override;
    bool NextRecord() override;
    QVariant Field(const QString& name) override;
    QVariant Field(int index) override;
    qint64 Type(const QString& name) override;

    // The list box's own side.
    void AddRow(const QStringList& cells);
    QString Cell(int row, int column) const;
    int ListCount() const { return topLevelItemCount(); }
    void DeleteAllRows() { clear(); }
};
