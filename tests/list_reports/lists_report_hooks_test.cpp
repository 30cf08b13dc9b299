#include "list_fixture.h"

#include "import/import_wizard_window.h"
#include "list_changes/export_filter_window.h"
#include "list_reports/list_report_print.h"
#include "lists/lists_window.h"
#include "main_window/launcher_windows_gui.h"
#include "main_window/menu_commands.h"
#include "support/offscreen.h"
#include "ui/code.h"
#include "ui/sortable_listbox_widget.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

namespace {

// The list wizard opened as the launcher opens it, with its list actions reached through its
// buttons and menus as the user reaches them.
class ListsReportHooks : public ListFixture {
protected:
    ListsReportHooks()
    {
        a().setShell(&shell());
        a().Teachers = QStringList{QString(), "Ames", "Bell"};
        a().TrackNo[2] = 1;
        a().Tracks[2] = "North";
        addStudent(101, "Doe", "Jo", "Ames", 1, "1.25");
        addStudent(102, "Roe", "Al", "Ames", 1, "-0.75");
        // Listed once stored, each row with its account's lasting key.
        students = {listedAs(student("101", "Doe", "Jo", "1.25", "Ames")),
                    listedAs(student("102", "Roe", "Al", "-.75", "Ames"))};
    }
    ~ListsReportHooks() override
    {
        offscreen::deleteWorkingWindows();
        offscreen::settle();
    }
    Lists& open(const ListRows::Rows& rows)
    {
        WindowDirectory().show(QStringLiteral("Lists"));
        offscreen::settle();
        Lists& w = *Lists::instance();
        for (const QStringList& r : rows)
            w.STable->SetRowRecord(w.STable->AddRow(r), r);  // as a search fills it
        w.SearchType->setText(ListRows::isStudentRow(rows.value(0)) ? "Students" : "Families");
        return w;
    }
    static QStringList menu(QPushButton* button)
    {
        QStringList texts;
        for (QAction* action : button->menu()->actions())
            texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
        return texts;
    }
    static void choose(QPushButton* button, const QString& text)
    {
        for (QAction* action : button->menu()->actions())
            if (action->text() == text) {
                action->trigger();
                return;
            }
        ADD_FAILURE() << "no menu row " << text.toStdString();
    }
    ListRows::Rows students;
    // A row with the status and track its account was stored with when listed.
    static QStringList listedAs(QStringList r)
    {
        r[ListRows::Status] = "F";
        r[ListRows::Track] = "1";
        return r;
    }
};

TEST_F(ListsReportHooks, PrintReportMenuFollowsTheListKindAndPrints)
{
    Lists& w = open(students);
    EXPECT_TRUE(w.BtnPrintReport->isEnabled());
    EXPECT_EQ(menu(w.BtnPrintReport), ListReports::StudentItems());
    choose(w.BtnPrintReport, "Alpha/Numeric/Balances");
    EXPECT_EQ(w.BtnPrintReport->text(), "Print Report");
    EXPECT_EQ(printed().lineAt(1, 78 + 4 * 12), "TOTAL LIST BALANCE = $0.50");
    w.ReportsFamily();
    EXPECT_EQ(menu(w.BtnPrintReport), ListReports::FamilyItems());
    choose(w.BtnPrintReport, "Email Message");  // names no report: nothing printed
    EXPECT_EQ(printer->files.size(), 1);

    // Barcodes and labels from their buttons.
    w.BtnBarcodes->click();
    EXPECT_EQ(readBarcodes(printer->files.value(1)).size(), 2);
    choose(w.BtnLagels, "Mailing Labels");
    EXPECT_EQ(w.BtnLagels->text(), "Labels");
    EXPECT_EQ(printer->files.size(), 3);
}

TEST_F(ListsReportHooks, SpecialStatusChangeAndClassChangeThroughTheButtons)
{
    Lists& w = open(students);
    EXPECT_EQ(menu(w.BtnSpecial), (QStringList{"Change Class", "Change Track", "Change Status to P1",
                                               "Move Grades Forward", "-", "Generate Random PINs"}));
    ui().answers = {"Change Status to P1"};
    choose(w.BtnSpecial, "Change Status to P1");
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM Students WHERE Status = 'P1'"), "2");
    EXPECT_EQ(w.STable->ListCount(), 0);
    EXPECT_EQ(w.BtnSpecial->text(), "Special");

    for (const QStringList& r : students)
        w.STable->SetRowRecord(w.STable->AddRow(r), r);
    ui().answers = {"Change Class"};
    choose(w.BtnSpecial, "Change Class");
    EXPECT_FALSE(w.BtnChangeClass->isEnabled());
    EXPECT_EQ(menu(w.BtnClassList), (QStringList{"Ames", "Bell"}));
    choose(w.BtnClassList, "Bell");
    EXPECT_EQ(w.BtnClassList->text(), "Bell");
    ASSERT_TRUE(w.BtnChangeClass->isEnabled());
    w.BtnChangeClass->click();
    EXPECT_EQ(ui().lastMessage(), "The class has been change.");
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM Students WHERE Teacher = 'Bell'"), "2");
    EXPECT_EQ(w.STable->ListCount(), 0);
    EXPECT_FALSE(w.BtnChangeClass->isEnabled());
    EXPECT_FALSE(w.BtnClassList->isEnabled());
    EXPECT_EQ(w.BtnClassList->text(), "Class List");
}

TEST_F(ListsReportHooks, TrackChangeAndTypedClassNumbers)
{
    Lists& w = open(students);
    ui().answers = {"Change Track"};
    choose(w.BtnSpecial, "Change Track");
    EXPECT_EQ(w.ChangeWhich, "Track");
    EXPECT_EQ(w.BtnClassList->text(), "Choose A Track");
    EXPECT_TRUE(w.BtnPrintReport->isHidden());

    // A class number in a Class cell: 2 names Bell; 7 names no class and stores nothing.
    w.STable->SetCell(0, Lists::ColClass, "2");
    EXPECT_EQ(w.STable->Cell(0, Lists::ColClass), "Bell");
    EXPECT_EQ(scalar("SELECT Teacher FROM Students WHERE ID = 101"), "Bell");
    w.STable->SetCell(1, Lists::ColClass, "7");
    EXPECT_EQ(scalar("SELECT Teacher FROM Students WHERE ID = 102"), "Ames");

    // Change All before a track is chosen changes nothing and rests the buttons.
    w.BtnChangeClass->setEnabled(true);
    w.BtnChangeClass->click();
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM Students WHERE Track = 1"), "2");
    EXPECT_EQ(w.STable->ListCount(), 2);

    ui().answers = {"Change Track"};
    choose(w.BtnSpecial, "Change Track");
    choose(w.BtnClassList, "2 - North");
    w.BtnChangeClass->click();
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM Students WHERE Track = 2"), "2");
    EXPECT_EQ(w.STable->ListCount(), 0);
}

TEST_F(ListsReportHooks, SortingEditableClassCellsChangesNoClass)
{
    // Room numbers as class names: a moved "1" read as a typed class number would name class "2".
    a().Teachers = QStringList{QString(), "2", "1", "9"};
    addStudent(103, "Abe", "Cy", "1", 1, "0.00");
    addStudent(104, "Zed", "Di", "2", 1, "0.00");
    Lists& w = open({student("104", "Zed", "Di", "0.00", "2"), student("103", "Abe", "Cy", "0.00", "1")});
    ui().answers = {"Change Track"};
    choose(w.BtnSpecial, "Change Track");

    offscreen::clickHeading(w.STable->header(), 0);  // by number: 103 first
    ASSERT_EQ(w.STable->Cell(0, 0), "103");
    offscreen::clickHeading(w.STable->header(), Lists::ColLast);
    offscreen::clickHeading(w.STable->header(), Lists::ColLast);  // by name, Zed first
    ASSERT_EQ(w.STable->Cell(0, 0), "104");
    EXPECT_EQ(scalar("SELECT Teacher FROM Students WHERE ID = 103"), "1");
    EXPECT_EQ(scalar("SELECT Teacher FROM Students WHERE ID = 104"), "2");
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM History"), "0");
    EXPECT_EQ(ui().beeps, 0);
    for (int r = 0; r < 2; ++r)  // the cells stay editable with their rows
        EXPECT_TRUE(w.STable->topLevelItem(r)->flags() & Qt::ItemIsEditable) << r;

    // A class number typed after the sort goes to the student of that row.
    w.STable->SetCell(1, Lists::ColClass, "3");
    EXPECT_EQ(w.STable->Cell(1, Lists::ColClass), "9");
    EXPECT_EQ(scalar("SELECT Teacher FROM Students WHERE ID = 103"), "9");
    EXPECT_EQ(scalar("SELECT Teacher FROM Students WHERE ID = 104"), "2");
    EXPECT_EQ(scalar("SELECT HistoryID || Trans || Amount FROM History"), "103CT9");
}

TEST_F(ListsReportHooks, DeleteRefusesAMixedListAndExportsWriteFiles)
{
    Lists& w = open(students);
    addFamily(7, "Doe", "Ann", "0:");
    w.STable->AddRow(family("7", "Doe", "Ann", "3.00"));
    ui().answers = {"Delete Records"};
    w.BtnDelete->click();
    EXPECT_TRUE(ui().lastMessage().contains("Only a list of student accounts"));
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM Students WHERE ID > 0"), "2");
    EXPECT_EQ(w.STable->ListCount(), 3);

    const QString path = QDir(documentsFolder()).filePath("ids.txt");
    ui().fileAnswers = {path};
    choose(w.BtnExport, "ID and Balance");
    EXPECT_EQ(w.BtnExport->text(), "Export");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("101\t1.25\n102\t-.75\n7\t3.00\n"));

    choose(w.BtnExport, "Record Info");
    ASSERT_TRUE(ExportFilter::exists());
    EXPECT_EQ(ExportFilter::instance().windowTitle(), "Student Export Filter");

    w.STable->RemoveRow(2);
    // The rows as a search lists them, with the stored texts the delete compares.
    w.STable->DeleteAllRows();
    for (const char* id : {"101", "102"})
        w.STable->AddRow(listed(QString::fromLatin1(id)));
    ui().answers = {"Delete Records"};
    w.BtnDelete->click();
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM Students WHERE ID > 0"), "0");
    EXPECT_EQ(w.STable->ListCount(), 0);
}

TEST_F(ListsReportHooks, RecordInfoTakesUpTheListItIsHandedWhole)
{
    Lists& w = open(students);
    choose(w.BtnExport, "Record Info");
    ASSERT_TRUE(ExportFilter::exists());
    ExportFilter& filter = ExportFilter::instance();
    EXPECT_EQ(filter.windowTitle(), "Student Export Filter");

    // The list becomes a family list; Record Info again, the window still open.
    addFamily(7, "Doe", "Ann", "1:101:");
    w.BevelButton2_Action();
    w.STable->AddRow(family("7", "Doe", "Ann", "0.00"));
    w.SearchType->setText("Families");
    choose(w.BtnExport, "Record Info");
    EXPECT_EQ(&ExportFilter::instance(), &filter);
    EXPECT_EQ(filter.windowTitle(), "Family Export Filter");
    EXPECT_TRUE(filter.CBExport[11]->isHidden());
    EXPECT_TRUE(filter.CBExport[11]->text().isEmpty());
    filter.CBExport[1]->setChecked(true);
    filter.CBExport[8]->setChecked(true);

    // The window stays with that list while the list wizard moves on.
    w.BevelButton2_Action();
    w.STable->AddRow(students.first());
    const QString path = QDir(documentsFolder()).filePath("families.txt");
    ui().fileAnswers = {path};
    filter.BevelButton1_Action();
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("Last\tID\t\nDoe\t7\t\n"));
}

// Values as the account form stores them, quote marks where a person typed them, go out through
// the list wizard's Record Info export and come back through File > Import Records: every
// account whole, in its own line, under its own ID.
TEST_F(ListsReportHooks, RecordInfoExportReadsBackWholeThroughTheImport)
{
    addStudent(103, "Cole", "Cy", "Bell", 0);
    addStudent(104, "Dunn", "Di", "Bell", 0);
    const QString set = QStringLiteral("UPDATE Students SET First = ?, Email = ?, Note = ? WHERE ID = ?");
    exec(set, {"\"Sunny\" Jo", "jo@school.org", "\"late\" payer", 101});
    exec(set, {"Al", "\"al@school.org", "pays\tby check", 102});
    exec(set, {"Cy", "cy@school.org\"", "\"", 103});
    exec(set, {"Di", "\"di@school.org\"", "\"call first", 104});
    const QStringList ids{"101", "102", "103", "104"};
    QMap<QString, QStringList> before;
    for (const QString& id : ids)
        before[id] = {scalar("SELECT First FROM Students WHERE ID = ?", {id}), scalar("SELECT Last FROM Students WHERE ID = ?", {id}),
                      scalar("SELECT Email FROM Students WHERE ID = ?", {id})};

    Lists& w = open({student("101", "Doe", "Jo"), student("102", "Roe", "Al"), student("103", "Cole", "Cy"),
                     student("104", "Dunn", "Di")});
    choose(w.BtnExport, "Record Info");
    ASSERT_TRUE(ExportFilter::exists());
    ExportFilter& filter = ExportFilter::instance();
    for (int box : {0, 1, 7, 8, 14})  // First, Last, Email, ID, Note
        filter.CBExport[box]->setChecked(true);
    const QString path = QDir(documentsFolder()).filePath("students.txt");
    ui().fileAnswers = {path};
    filter.BevelButton1_Action();
    ASSERT_TRUE(QFile::exists(path));

    exec("DELETE FROM Students WHERE ID > 0");
    WindowDirectory windows;
    ui().answers.push_back("Go to Import");
    ASSERT_TRUE(MenuCommands::run("FileImportRecords", windows));
    ASSERT_TRUE(ImportWizardWnd::exists());
    ImportWizardWnd& import = ImportWizardWnd::instance();
    ui().fileAnswers.push_back(path);
    import.BtnGetFile->click();
    import.BtnAutoMatch->click();
    import.BtnImport->click();
    const QStringList log = import.logText().split(QChar(13));
    EXPECT_TRUE(log.contains("4 Records were imported")) << import.logText().toStdString();
    EXPECT_TRUE(log.contains("0 Records were rejected"));
    for (const QString& id : ids) {
        SCOPED_TRACE(id.toStdString());
        // The import has always taken quote marks out of the texts it stores.
        EXPECT_EQ(scalar("SELECT First || '|' || Last || '|' || Email FROM Students WHERE ID = ?", {id}),
                  Code::CleanStr(before[id].join('|')));
    }
}

}  // namespace
