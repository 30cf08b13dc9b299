// The list wizard's built-in searches, class and grade selections, and the custom search's way in.
#include "app/app.h"
#include "applications/application_range_window.h"
#include "lists/list_rows.h"
#include "lists/list_searches.h"
#include "lists/list_wizard_search_window.h"
#include "lists/lists_window.h"
#include "store/vrn.h"
#include "ui/listbox_rows_gui.h"
#include "ui/progress.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

namespace {

// The list wizard's table as a search fills it: each row keeps what it was built from, which the
// changes of the listed accounts compare with.
class ListedRowSink : public ListboxRowSink<> {
public:
    using ListboxRowSink::ListboxRowSink;
    void addRow(const QStringList& cells) override { m_list->SetRowRecord(m_list->AddRow(cells), cells); }
};

QStringList texts(const QVector<ListSearches::Item>& items)
{
    QStringList out;
    for (const ListSearches::Item& i : items)
        out << i.text;
    return out;
}

// The menu row's text, or empty for a separator or a position outside the menu.
QString rowText(QPushButton* button, int position)
{
    const QList<QAction*> actions = button->menu()->actions();
    if (position < 0 || position >= actions.size() || actions[position]->isSeparator())
        return {};
    return actions[position]->text();
}

// A class or grade menu row chosen: the list becomes the students the row's condition finds, the
// button showing the row while they are found and its caption again after.
void selectStudents(Lists& w, QPushButton* button, int position, ListCondition (*condition)(const QString&),
                    const QString& caption)
{
    App& a = app();
    const QString name = rowText(button, position);
    if (name.isEmpty())
        return;
    w.STable->DeleteAllRows();
    w.SearchType->setText(QStringLiteral("Students"));
    w.ReportsStudent();
    button->setText(name);
    ListedRowSink rows(w.STable);
    if (!a.RDB->DisplayList(QStringLiteral("Students"), rows, condition(name))) {
        a.ui().beep();
        a.ui().beep();
    }
    w.Display->setText(ListSearches::listName(name));
    button->setText(caption);
}

}  // namespace

std::unique_ptr<RowSink> Lists::listedRowSink()
{
    return std::make_unique<ListedRowSink>(STable);
}

void Lists::fillMenu(QPushButton* button, const QStringList& rows, const std::function<void(int)>& chosen)
{
    QMenu* menu = menuOf(button);
    menu->clear();
    for (int i = 0; i < rows.size(); ++i) {
        if (rows[i].isEmpty()) {
            menu->addSeparator();
            continue;
        }
        QAction* action = menu->addAction(rows[i]);
        QObject::connect(action, &QAction::triggered, button, [chosen, i] { chosen(i); });
    }
}

void Lists::BtnStudentSearch_Open()
{
    fillMenu(BtnStudentSearch, texts(ListSearches::studentItems()), [this](int i) { BtnStudentSearch_Action(i); });
}

void Lists::BtnFamilySearch_Open()
{
    fillMenu(BtnFamilySearch, texts(ListSearches::familyItems()), [this](int i) { BtnFamilySearch_Action(i); });
}

void Lists::BtnSelectClass_Open()
{
    fillMenu(BtnSelectClass, app().Teachers.mid(1), [this](int i) { BtnSelectClass_Action(i); });
}

void Lists::BtnSelectGrade_Open()
{
    fillMenu(BtnSelectGrade, app().Grades.mid(1), [this](int i) { BtnSelectGrade_Action(i); });
}

QStringList Lists::applicationMethods()
{
    // "Any" finds an application of whatever method.
    return {QStringLiteral("INCOME"), QStringLiteral("DC"), QStringLiteral("CATEGORICALLY"), QStringLiteral("Any")};
}

void Lists::BtnApplicationInfo_Action(const QString& method)
{
    if (method.isEmpty())
        return;
    ApplicationRange& range = ApplicationRange::instance();
    range.ApplicationType->setText(method);
    range.show();
    range.raise();
    range.activateWindow();
}

void Lists::BtnStudentSearch_Action(int position)
{
    App& a = app();
    const ListSearches::Item* item = ListSearches::findStudent(rowText(BtnStudentSearch, position));
    if (!item)
        return;
    STable->DeleteAllRows();
    SearchType->setText(QStringLiteral("Students"));
    ReportsStudent();
    BtnStudentSearch->setText(item->text);
    ListedRowSink rows(STable);
    if (item->text == QLatin1String(ListSearches::Designated)) {
        // This search has the larger "Uploading..." window of its own, titled by what it does.
        ProgressHandle& progress = ProgressHandle::sharedUploading();
        progress.show();
        progress.setTitle(QStringLiteral("Finding designated student..."));
        progress.setMaximum(0);
        progress.setValue(0);
        ListSearches::designatedStudents(*a.RDB, rows, [&progress](int done, int total) {
            progress.setMaximum(total);
            progress.setValue(done);
            progress.refresh();
        });
        Display->setText(QStringLiteral("Designated Students"));
        CountStable();
        progress.close();
        return;  // the caption keeps naming the designated search
    }
    if (!a.RDB->DisplayList(QStringLiteral("Students"), rows, *item->condition)) {
        a.ui().beep();
        a.ui().beep();
    } else if (item->text == QLatin1String(ListSearches::DelinquentConsiderFamily)) {
        GetFamilyBal();
        RemoveBalance(QStringLiteral(">=0"));
        CountStable();
    }
    Display->setText(ListSearches::listName(item->text));
    BtnStudentSearch->setText(QStringLiteral("Select Student Search"));
}

void Lists::BtnFamilySearch_Action(int position)
{
    App& a = app();
    const ListSearches::Item* item = ListSearches::findFamily(rowText(BtnFamilySearch, position));
    if (!item)
        return;
    SearchType->setText(QStringLiteral("Families"));
    ReportsFamily();
    STable->DeleteAllRows();
    BtnFamilySearch->setText(item->text);
    ListedRowSink rows(STable);
    if (!a.RDB->DisplayList(QStringLiteral("Family"), rows, *item->condition)) {
        a.ui().beep();
        a.ui().beep();
    }
    Display->setText(ListSearches::listName(item->text));
    BtnFamilySearch->setText(QStringLiteral("Select Family Search"));
}

void Lists::BtnSelectClass_Action(int position)
{
    selectStudents(*this, BtnSelectClass, position, ListSearches::classCondition, QStringLiteral("Select Class"));
}

void Lists::BtnSelectGrade_Action(int position)
{
    selectStudents(*this, BtnSelectGrade, position, ListSearches::gradeCondition, QStringLiteral("Select Grade"));
}

void Lists::PushButton1_Action()
{
    ListWizardSearch::instance().openModal();
}

bool Lists::AppendFound(const QVector<QStringList>& found)
{
    if (found.isEmpty())
        return true;
    const QString kind = ListRows::kindOf(found.first());
    for (const QStringList& r : found) {
        if (ListRows::kindOf(r) != kind) {
            app().ui().message(QStringLiteral("The found rows hold both students and families, which one list cannot "
                                              "hold. Remove the rows of one kind from the search first."));
            return false;
        }
    }
    // The list's rows tell its kind; an empty list takes the kind of what comes in. Actions pick
    // the student or the family record of every row by the list's one kind, so kinds never mix.
    if (STable->ListCount() > 0) {
        const QString held = ListRows::kindOf(rowAt(0));
        if (held != kind) {
            app().ui().message(QStringLiteral("The list holds ") + held.toLower() + QStringLiteral(", so ") + kind.toLower() +
                               QStringLiteral(" cannot be added to it. Reset the list first."));
            return false;
        }
    }
    if (SearchType->text().compare(kind, Qt::CaseInsensitive) != 0 || STable->ListCount() == 0) {
        SearchType->setText(kind);
        if (kind == QLatin1String("Families"))
            ReportsFamily();
        else
            ReportsStudent();
    }
    STable->setVisible(false);
    for (const QStringList& r : found) {
        // The row keeps what it was built from: a change of the listed accounts compares with it.
        const QStringList cells = ListRows::moved(r);
        STable->SetRowRecord(STable->AddRow(cells), cells);
    }
    STable->setVisible(true);
    STable->repaint();
    return true;
}
