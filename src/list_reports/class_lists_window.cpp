/*
 * Lets the user move class names between two list boxes and sends the chosen ones to
 * ClassListPrint. Both boxes are filled from the app's Teachers, and a double-click or a button
 * moves names so that each stands in one box at a time. The boxes themselves are the only record
 * of the choice: doClassLists reads the print list from top to bottom when printing starts. There
 * is one window at a time, which deletes itself on closing and is built anew by the next
 * instance() call.
 */
#include "list_reports/class_lists_window.h"

#include "app/app.h"
#include "list_reports/class_list_print.h"
#include "ui/code_gui.h"
#include "ui/help_button_widget.h"
#include "ui/sortable_listbox_widget.h"

#include <QCloseEvent>

namespace {
// The open window, or null when there is none. instance() sets it and the destructor clears it.
ClassLists* g_classListsWindow = nullptr;

// Both boxes are built here so that they have the same two columns, which lets moveSelected carry
// a row's cells from one to the other unchanged.
SortableListbox* nameList(QWidget* parent, const char* name, const QString& heading, QRect place)
{
    auto* list = new SortableListbox(parent);
    list->setObjectName(QLatin1String(name));
    list->setGeometry(place);
    list->setColumnCount(2);
    list->setHeadings({heading, QStringLiteral("#")});
    list->setHasHeading(true);
    list->setColumnWidths(QStringLiteral("120"));
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    QFont f = list->font();
    f.setPointSize(12);
    list->setFont(f);
    return list;
}
}  // namespace

// Builds and shows the window on the first call; while it is open, later calls return the same one
// without showing it again.
ClassLists& ClassLists::instance()
{
    if (!g_classListsWindow) {
        g_classListsWindow = new ClassLists();
        g_classListsWindow->show();
    }
    return *g_classListsWindow;
}

bool ClassLists::exists()
{
    return g_classListsWindow != nullptr;
}

ClassLists::ClassLists() : QWidget(nullptr, Qt::Window)
{
    // Closing must destroy the object so that the destructor resets the pointer. Without this
    // attribute the closed window would live on hidden, and instance() would return it without
    // showing it.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Class Lists"));
    setFixedSize(380, 505);
    setWindowFlag(Qt::WindowMaximizeButtonHint, false);

    StaticText1 = new QLabel(this);
    StaticText1->setObjectName(QStringLiteral("StaticText1"));
    StaticText1->setGeometry(11, 14, 356, 66);
    StaticText1->setWordWrap(true);
    StaticText1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    StaticText1->setText(QStringLiteral(
        "Double-click on teachers in the Teacher List to move them to the Print List. Press Begin Report to print class "
        "lists of teachers in the Print List. To remove a teacher from the Print List, double-click that teacher."));
    PrintBalances = new QCheckBox(QStringLiteral("Print Balances"), this);
    PrintBalances->setObjectName(QStringLiteral("PrintBalances"));
    PrintBalances->setGeometry(229, 78, 138, 20);
    Teacherlist = nameList(this, "Teacherlist", QStringLiteral("All Teachers"), QRect(17, 102, 166, 337));
    PrintList = nameList(this, "PrintList", QStringLiteral("Print List"), QRect(199, 102, 168, 337));
    BevelButton1 = new QPushButton(QStringLiteral("Move All>>"), this);
    BevelButton1->setObjectName(QStringLiteral("BevelButton1"));
    BevelButton1->setGeometry(17, 443, 166, 22);
    BevelButton2 = new QPushButton(QStringLiteral("Clear List"), this);
    BevelButton2->setObjectName(QStringLiteral("BevelButton2"));
    BevelButton2->setGeometry(199, 443, 168, 22);
    BevelButton4 = new QPushButton(QStringLiteral("Print Class Name List"), this);
    BevelButton4->setObjectName(QStringLiteral("BevelButton4"));
    BevelButton4->setGeometry(42, 477, 141, 22);
    BevelButton3 = new QPushButton(QStringLiteral("Print Classes"), this);
    BevelButton3->setObjectName(QStringLiteral("BevelButton3"));
    BevelButton3->setGeometry(199, 477, 168, 22);
    PictureButton1 = new HelpButton(this);
    PictureButton1->setObjectName(QStringLiteral("PictureButton1"));
    PictureButton1->setGeometry(11, 477, 19, 19);

    // The clicked item and column that the signal carries are dropped, because moveSelected works
    // from the selected row.
    connect(Teacherlist, &QTreeWidget::itemDoubleClicked, this, [this] { Teacherlist_DoubleClick(); });
    connect(PrintList, &QTreeWidget::itemDoubleClicked, this, [this] { PrintList_DoubleClick(); });
    connect(BevelButton1, &QPushButton::clicked, this, &ClassLists::BevelButton1_Action);
    connect(BevelButton2, &QPushButton::clicked, this, &ClassLists::BevelButton2_Action);
    connect(BevelButton3, &QPushButton::clicked, this, &ClassLists::BevelButton3_Action);
    connect(BevelButton4, &QPushButton::clicked, this, &ClassLists::BevelButton4_Action);

    Code::CenterStage(this);
    FillTeacherList();
}

ClassLists::~ClassLists()
{
    if (g_classListsWindow == this)
        g_classListsWindow = nullptr;
}

// The box is emptied first, so calling this again does not double the names. Entry 0 of Teachers
// is skipped, as in printClassNameList.
void ClassLists::FillTeacherList()
{
    Teacherlist->DeleteAllRows();
    const QStringList& teachers = app().Teachers;
    for (int i = 1; i < teachers.size(); ++i)
        Teacherlist->AddRow({teachers.at(i)});
}

// Rebuilds the print list from Teachers instead of moving the remaining rows, so names moved
// earlier are not doubled and the order is that of Teachers again.
void ClassLists::FillPrintList()
{
    Teacherlist->DeleteAllRows();
    PrintList->DeleteAllRows();
    const QStringList& teachers = app().Teachers;
    for (int i = 1; i < teachers.size(); ++i)
        PrintList->AddRow({teachers.at(i)});
}

void ClassLists::moveSelected(SortableListbox* from, SortableListbox* to)
{
    const int row = from->ListIndex();
    if (row < 0) {
        app().ui().beep();
        return;
    }
    // Both cells are read before the row is removed, since afterwards the same index stands for
    // another row or none.
    const QString name = from->Cell(row, 0);
    const QString second = from->Cell(row, 1);
    from->RemoveRow(row);
    const int added = to->AddRow({name});
    to->SetCell(added, 1, second);
}

void ClassLists::Teacherlist_DoubleClick()
{
    moveSelected(Teacherlist, PrintList);
}

void ClassLists::PrintList_DoubleClick()
{
    moveSelected(PrintList, Teacherlist);
}

void ClassLists::BevelButton1_Action()
{
    FillPrintList();
}

void ClassLists::BevelButton2_Action()
{
    // Emptying one box and refilling the other with all names keeps each name in one box only.
    PrintList->DeleteAllRows();
    FillTeacherList();
}

void ClassLists::BevelButton3_Action()
{
    doClassLists();
}

void ClassLists::BevelButton4_Action()
{
    ClassListPrint::printClassNameList();
}

void ClassLists::doClassLists()
{
    // The order of the rows at this moment becomes the printing order. An empty print list is
    // passed on as it is, and ClassListPrint::doClassLists answers it with two beeps.
    QStringList classes;
    for (int r = 0; r < PrintList->ListCount(); ++r)
        classes << PrintList->Cell(r, 0);
    ClassListPrint::doClassLists(classes, PrintBalances->isChecked());
}

void ClassLists::closeEvent(QCloseEvent* event)
{
    app().MenuOn();
    QWidget::closeEvent(event);
}
