/*
 * Builds a window for browsing report files by kind and month, and fills its list. A pick in a
 * kind button's menu goes through kindChosen to the subclass, which can call populate to read a
 * folder and refill the list. A double-click on a row comes back out through clicked, so the
 * subclass decides what happens to the chosen file.
 */
#include "reports/report_archive_window.h"

#include "app/app.h"
#include "reports/meal_report_files.h"
#include "ui/help_button_widget.h"
#include "ui/sortable_listbox_widget.h"

#include <QMenu>
#include <stdexcept>

QStringList ReportArchive::monthRows()
{
    // Position is meaning here: the row number travels through kindChosen to populate as the
    // month, so March at position 3 stands for month 3.
    return {QStringLiteral("Today"),   QStringLiteral("January"),  QStringLiteral("February"),
            QStringLiteral("March"),   QStringLiteral("April"),    QStringLiteral("May"),
            QStringLiteral("June"),    QStringLiteral("July"),     QStringLiteral("August"),
            QStringLiteral("September"), QStringLiteral("October"), QStringLiteral("November"),
            QStringLiteral("December")};
}

ReportArchive::ReportArchive(const Layout& layout)
{
    // Closing destroys the window, so it must be created with new, and a pointer kept to it has to
    // notice the deletion.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setWindowTitle(layout.title);
    setMinimumSize(64, 64);
    resize(layout.width, layout.height);

    // The caption doubles as the kind handed to kindChosen, which populate can use as a folder
    // name, so rewording it changes more than the label.
    Breakfast = kindButton(QStringLiteral("Breakfast"), layout.breakfast);
    Lunch = kindButton(QStringLiteral("Lunch"), layout.lunch);
    Deposit = kindButton(QStringLiteral("Deposit"), layout.deposit);
    Snack = kindButton(QStringLiteral("Snack"), layout.snack);

    ReportsList = new SortableListbox(this);
    ReportsList->setObjectName(QStringLiteral("ReportsList"));
    ReportsList->setGeometry(layout.list.x(), layout.list.y(), 414, 462);
    ReportsList->setColumnCount(1);
    ReportsList->setHeadings({QStringLiteral("Meal Reports")});
    ReportsList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The one column takes the list's whole width: names of one day differ only at their end.
    ReportsList->setColumnWidths(QStringLiteral("100%"));
    connect(ReportsList, &QTreeWidget::itemDoubleClicked, this, [this] { ReportsList_DoubleClick(); });

    RemoveOld = new QCheckBox(QStringLiteral("Remove Old Reports"), this);
    RemoveOld->setGeometry(layout.removeOld.x(), layout.removeOld.y(), 205, 20);
    connect(RemoveOld, &QCheckBox::toggled, this, [this] { RemoveOld_Action(); });

    StaticText1 = new QLabel(layout.explanation, this);
    StaticText1->setGeometry(layout.text.x(), layout.text.y(), 205, 314);
    StaticText1->setWordWrap(true);
    StaticText1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QFont f = StaticText1->font();
    f.setPointSize(10);
    StaticText1->setFont(f);

    PictureButton1 = new HelpButton(this);
    PictureButton1->setGeometry(layout.help.x(), layout.help.y(), 19, 19);
}

QToolButton* ReportArchive::kindButton(const QString& caption, QPoint at)
{
    auto* b = new QToolButton(this);
    b->setObjectName(caption);
    b->setText(caption);
    b->setGeometry(at.x(), at.y(), 100, 22);
    b->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(b);
    const QStringList rows = monthRows();
    // The lambda copies caption and i, since both are gone by the time a row is picked.
    for (int i = 0; i < rows.size(); ++i)
        connect(menu->addAction(rows[i]), &QAction::triggered, this, [this, caption, i] { kindChosen(caption, i); });
    b->setMenu(menu);
    return b;
}

void ReportArchive::populate(const QString& kind, const QString& monthText, int monthIndex, bool backup)
{
    App& a = app();
    const QDate today = a.clock().now().date();
    // Cleared before the read, so a folder that cannot be reached does not leave the previous
    // listing under the new heading.
    ReportsList->DeleteAllRows();
    // Nothing is put between the parts, so ExternalsLocation must already end in a separator.
    // Lunch reads Lunch/ below it; with backup, the kinds share RptBackup.
    ReportPath = a.ExternalsLocation + (backup ? QStringLiteral("RptBackup") : kind) + QLatin1Char('/');
    ReportsList->setHeadings({monthIndex == 0 ? kind + QStringLiteral(" Reports from Today")
                                              : kind + QStringLiteral(" Reports from ") + monthText});
    // A folder that was reached but holds no matching name gives an empty list without the
    // message.
    bool reachable = false;
    const QStringList names = MealReportFiles::listReports(ReportPath, kind, monthIndex, today, backup, &reachable);
    if (!reachable) {
        a.ui().message(QStringLiteral("Nothing available to view."));
        return;
    }
    for (const QString& name : names)
        ReportsList->AddRow({name});
}

void ReportArchive::ReportsList_DoubleClick()
{
    App& a = app();
    try {
        const int row = ReportsList->ListIndex();
        if (a.ui().shiftDown()) {
            // The throw ends in the beep below. Without Shift, a missing selection is passed on as
            // an empty name instead.
            if (row < 0)
                throw std::out_of_range("no row selected");
            ReportsList->RemoveRow(row);
            return;
        }
        clicked(row < 0 ? QString() : ReportsList->Cell(row, 0));
    } catch (const std::exception&) {
        a.ui().beep();
    }
}

void ReportArchive::RemoveOld_Action()
{
    // With the list at x 11 and 414 wide, its right edge is 425: a width of 431 just shows it, and
    // 650 uncovers the text beside it.
    resize(RemoveOld->isChecked() ? 650 : 431, height());
}
