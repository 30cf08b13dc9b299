// The list wizard's printed lists, barcodes, labels, deletion, exports, special changes and the
// class or track change. The work itself lives in list_reports/ and list_changes/; this file ties
// it to the window's buttons and table.
#include "app/app.h"
#include "list_changes/bulk_changes.h"
#include "list_changes/export_filter_window.h"
#include "list_changes/list_commands.h"
#include "list_changes/list_exports.h"
#include "list_reports/list_labels.h"
#include "list_reports/list_report_print.h"
#include "lists/lists_window.h"
#include "main_window/launcher_windows_gui.h"
#include "ui/sortable_listbox_widget.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <memory>

namespace {

// Menus keep "-" for a separator; the window's menu filler takes an empty text.
QStringList menuRows(const QStringList& items)
{
    QStringList rows = items;
    for (QString& r : rows)
        if (r == QLatin1String("-"))
            r.clear();
    return rows;
}

// Only the Class column takes typing, and only while its cells are made editable.
class ClassCellDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        if (index.column() != Lists::ColClass)
            return nullptr;
        return QStyledItemDelegate::createEditor(parent, option, index);
    }
};

// The menu entry chosen on the Class List button: its caption holds the choice.
void classListChosen(Lists* w, const QString& entry)
{
    w->BtnClassList->setText(entry);
    w->BtnChangeClass->setEnabled(true);
}

// Prepares the bulk track change: the pick list offers the tracks in use, the Class cells take
// a typed class number, and the report controls step aside.
void setupTrackChange(Lists* w)
{
    w->ChangeWhich = QStringLiteral("Track");
    w->ReportType->hide();
    w->BtnPrintReport->hide();
    w->OtherListName->hide();
    w->StaticText1->hide();
    for (int r = 0; r < w->STable->ListCount(); ++r) {
        QTreeWidgetItem* item = w->STable->topLevelItem(r);
        item->setFlags(item->flags() | Qt::ItemIsEditable);
    }
    w->STable->setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
    const QStringList tracks = ListChanges::TrackMenuItems();
    Lists::fillMenu(w->BtnClassList, tracks, [w, tracks](int i) { classListChosen(w, tracks.value(i)); });
    w->BtnClassList->setText(QStringLiteral("Choose A Track"));
    w->BtnClassList->setEnabled(true);
}

// Change All: the choice on the pick list goes to every listed student, then both buttons rest.
void changeAll(Lists* w)
{
    if (ListCommands::RunChangeAll(w->ChangeWhich, w->BtnClassList->text(), w->listedRows())) {
        w->STable->DeleteAllRows();
        w->CountStable();
    }
    w->BtnChangeClass->setEnabled(false);
    w->BtnClassList->setEnabled(false);
    w->BtnClassList->setText(QStringLiteral("Class List"));
    w->BtnClassList->update();
}

// A class number typed into a Class cell gives that student the class of that number.
void classCellEdited(Lists* w, QTreeWidgetItem* item, int column, bool* busy)
{
    if (*busy || column != Lists::ColClass || !(item->flags() & Qt::ItemIsEditable))
        return;
    const int row = w->STable->indexOfTopLevelItem(item);
    const QStringList cells = w->rowAt(row);
    const auto cls = ListChanges::ClassForTypedNumber(cells, cells.value(Lists::ColClass));
    if (!cls) {
        // Not a class of the settings: nothing is stored; the typed text shows until the next search.
        app().ui().beep();
        return;
    }
    QStringList listed = w->listedRowAt(row);
    const ListChanges::RowOutcome outcome = ListChanges::ChangeOneClass(listed, *cls);
    *busy = true;
    if (outcome == ListChanges::RowOutcome::Changed) {
        w->STable->SetCell(row, Lists::ColClass, *cls);
        // Stored now: the row's class is the one a later change compares with.
        listed[ListRows::Teacher] = *cls;
        w->STable->SetRowRecord(row, listed);
    } else if (outcome == ListChanges::RowOutcome::OtherRecord || outcome == ListChanges::RowOutcome::Missing ||
               outcome == ListChanges::RowOutcome::Renumbered) {
        // The number names another student now, or none: nothing was stored for the row.
        w->STable->SetCell(row, Lists::ColClass, listed.value(ListRows::Teacher));
        ListCommands::ReportOtherRecords({ListChanges::OtherRecordMessage(outcome, listed, QStringLiteral("changed"))});
    } else if (outcome == ListChanges::RowOutcome::ChangedSince) {
        w->STable->SetCell(row, Lists::ColClass, listed.value(ListRows::Teacher));
        ListCommands::ReportChangedSince({listed.value(ListRows::ID) + QLatin1Char(' ') +
                                          listed.value(ListRows::Last) + QStringLiteral(", ") +
                                          listed.value(ListRows::First)});
    } else {
        w->STable->SetCell(row, Lists::ColClass, *cls);
    }
    *busy = false;
}

void printReportMenu(Lists* w, const QStringList& items)
{
    Lists::fillMenu(w->BtnPrintReport, menuRows(items), [w, items](int i) {
        const ListReports::ReportContext context{w->rows(), w->OtherListName->text(), w->ReportType->currentText(),
                                                 w->Display->text()};
        ListReports::RunPrintReport(items.value(i), context, &w->TrackFlag);
        w->OtherListName->setFocus();
        w->BtnPrintReport->setText(QStringLiteral("Print Report"));
    });
    // An entry that prints nothing is shown but cannot be chosen.
    for (QAction* action : Lists::menuOf(w->BtnPrintReport)->actions())
        if (!action->isSeparator() && !ListReports::PrintsReport(action->text()))
            action->setEnabled(false);
    w->BtnPrintReport->setText(QStringLiteral("Print Report"));
}

void exportChosen(Lists* w, const QString& item)
{
    if (item == QLatin1String("Record Info")) {
        ExportFilter& filter = ExportFilter::instance(w->SearchType->text(), w->rows());
        filter.show();
        filter.raise();
    } else if (item == QLatin1String("ID and Balance")) {
        ListExports::ExportIDBalance(w->rows());
    } else if (item == QLatin1String("Blackboard")) {
        ListExports::ExportBlackBoard(w->rows());
    }
    w->BtnExport->setText(QStringLiteral("Export"));
}

void specialChosen(Lists* w, const QString& item)
{
    ListCommands::SpecialWindow target;
    target.rows = w->listedRows();
    target.setupTeacherChange = [w] { w->SetupTeacherChange(); };
    target.setupTrackChange = [w] { setupTrackChange(w); };
    target.emptyTable = [w] {
        w->STable->DeleteAllRows();
        w->ShowCount();
        w->CountStable();
    };
    target.setCaption = [w](const QString& caption) { w->BtnSpecial->setText(caption); };
    target.showPinGenerator = [] {
        // The PIN generator is its own window; it reads the list wizard's table itself.
        WindowDirectory windows;
        if (windows.available(QStringLiteral("PINGenerator")))
            windows.show(QStringLiteral("PINGenerator"));
    };
    ListCommands::RunSpecial(item, target);
}

}  // namespace

void Lists::setupReportActions()
{
    // Print Report: its menu follows the list kind (ReportsStudent / ReportsFamily).
    BtnPrintReport->setEnabled(true);

    BtnBarcodes->setEnabled(true);
    connect(BtnBarcodes, &QPushButton::clicked, this,
            [this] { ListLabels::BarcodeLabels(ListLabels::Barcodes, rows(), OtherListName->text()); });

    const QStringList labels = ListLabels::LabelMenuItems();
    fillMenu(BtnLagels, labels, [this, labels](int i) {
        ListLabels::BarcodeLabels(labels.value(i), rows(), OtherListName->text());
        BtnLagels->setText(QStringLiteral("Labels"));
    });
    BtnLagels->setEnabled(true);

    BtnDelete->setEnabled(true);
    connect(BtnDelete, &QPushButton::clicked, this, [this] {
        if (ListCommands::RunDelete(SearchType->text(), rows())) {
            STable->DeleteAllRows();
            ShowCount();
            CountStable();
        }
    });

    const QStringList exports = {QStringLiteral("Record Info"), QStringLiteral("ID and Balance"),
                                 QStringLiteral("Blackboard")};
    fillMenu(BtnExport, exports, [this, exports](int i) { exportChosen(this, exports.value(i)); });
    BtnExport->setEnabled(true);

    const QStringList special = ListCommands::SpecialItems();
    fillMenu(BtnSpecial, menuRows(special), [this, special](int i) { specialChosen(this, special.value(i)); });
    BtnSpecial->setEnabled(true);

    connect(BtnChangeClass, &QPushButton::clicked, this, [this] { changeAll(this); });

    STable->setItemDelegate(new ClassCellDelegate(STable));
    STable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    auto busy = std::make_shared<bool>(false);
    connect(STable, &QTreeWidget::itemChanged, this,
            [this, busy](QTreeWidgetItem* item, int column) { classCellEdited(this, item, column, busy.get()); });
}

void Lists::ReportsStudent()
{
    printReportMenu(this, ListReports::StudentItems());
}

void Lists::ReportsFamily()
{
    printReportMenu(this, ListReports::FamilyItems());
}

void Lists::SetupTeacherChange()
{
    const QStringList classes = ListChanges::ClassMenuItems();
    fillMenu(BtnClassList, classes, [this, classes](int i) { classListChosen(this, classes.value(i)); });
    BtnClassList->setText(QStringLiteral("Class List"));
    BtnClassList->setEnabled(true);
    ChangeWhich = QStringLiteral("Class");
}
