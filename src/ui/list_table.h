#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

// The texts of a list box, as the list exports read them: its control name, whether it shows a
// heading row, its headings and its rows, every column included (also those shown with zero width).
struct ListTable {
    QString name;
    bool hasHeading = false;
    QStringList headings;
    int columnCount = 0;
    QVector<QStringList> rows;

    // The text of a cell; "" for a cell the row does not hold.
    QString cell(int row, int column) const
    {
        const QStringList& r = rows.at(row);
        return column < r.size() ? r.at(column) : QString();
    }
};
