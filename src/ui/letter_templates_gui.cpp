#include "ui/letter_templates_gui.h"

#include "app/app.h"
#include "store/row_sink.h"
#include "store/vrn.h"

#include <QComboBox>

namespace LetterTemplates {

namespace {

// A pop-up menu as a row sink of the store.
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

}  // namespace

void Fill(QComboBox* pop)
{
    App& a = app();
    a.WindowOpening = true;
    ComboRows rows(pop);
    if (a.RDB && a.RDB->isOpen() && a.RDB->DBLoadLetterPop(rows))
        a.WindowOpening = false;
    else
        pop->clear();
}

}  // namespace LetterTemplates
