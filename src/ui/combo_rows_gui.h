#pragma once

#include "store/row_sink.h"

#include <QComboBox>

// A pop-up menu as a row sink of the store: one item a row, the row's first cell.
class ComboRows : public RowSink {
public:
    explicit ComboRows(QComboBox* box) : m_box(box) {}
    void clear() override { m_box->clear(); }
    void addRow(const QStringList& cells) override { m_box->addItem(cells.value(0)); }
    int rowCount() const override { return m_box->count(); }
    void selectRow(int row) override { m_box->setCurrentIndex(row); }

private:
    QComboBox* m_box;
};
