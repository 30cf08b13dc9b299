/*
 * Runs the window that writes database tables to text files and reads them back one at a time. A
 * backup button's index picks a table through TableName, or all seven for 0, while a restore
 * button carries its table's name. Both pass the work to the open VRN and hand it this window,
 * which offers the methods for showing progress. The window deletes itself when closed, and
 * closing also calls CountMealType and MenuOn on the way out.
 */
#include "backups/backup_restore_window.h"

#include "app/app.h"
#include "app/support_contact.h"
#include "ui/code_gui.h"
#include "ui/help_button_widget.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>

namespace {

// The window is deleted on close, and the QPointer then turns null. A plain pointer would still
// look valid, and instance() would return a destroyed window.
QPointer<BackupRestore> g_backupRestoreWindow;

QPushButton* restoreButton(QWidget* parent, const QString& name, const QString& caption, int left, int top, int width)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setGeometry(left, top, width, 22);
    return b;
}

// Three messages quote the support number, and they take it from here so that they agree.
QString phone()
{
    return QLatin1String(SupportContact::Phone);
}

}  // namespace

BackupRestore& BackupRestore::instance()
{
    if (!g_backupRestoreWindow) {
        g_backupRestoreWindow = new BackupRestore;
        g_backupRestoreWindow->show();
        Code::CenterStage(g_backupRestoreWindow);
    }
    return *g_backupRestoreWindow;
}

// Asks about the window without opening it, as instance() would.
bool BackupRestore::exists()
{
    return !g_backupRestoreWindow.isNull();
}

BackupRestore::BackupRestore() : QWidget(nullptr)
{
    // Closing destroys the window and its child controls, so a reference obtained from instance()
    // must not be kept past that.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Backup and Restore Tables"));
    // These flags replace the default set and leave out the maximize hint; the controls sit at
    // fixed places and do not follow the window's size.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint);
    resize(495, 324);
    setMinimumSize(64, 64);

    TabPanel1 = new QTabWidget(this);
    TabPanel1->setObjectName(QStringLiteral("TabPanel1"));
    TabPanel1->setGeometry(14, 12, 467, 250);
    // The pages are made without a parent; addTab makes the tab widget their owner.
    auto* backupTab = new QWidget;
    auto* restoreTab = new QWidget;
    TabPanel1->addTab(backupTab, QStringLiteral("Backup"));
    TabPanel1->addTab(restoreTab, QStringLiteral("Restore"));

    // Index 0 is "Backup All" and 1 to 7 are the single tables. The captions below must keep the
    // order of TableName, since the handler turns the index, not the caption, into a table: button
    // 1 reads "Preferences" and saves "Prefs".
    BackupBtn.resize(8);
    BackupBtn[0] = restoreButton(backupTab, QStringLiteral("BackupBtn"), QStringLiteral("Backup All"), 20, 20, 108);
    BevelButton1 = restoreButton(backupTab, QStringLiteral("BevelButton1"), QStringLiteral("Instructions"), 20, 170, 108);
    GroupBox1 = new QGroupBox(QStringLiteral("Backup Single Tables"), backupTab);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    GroupBox1->setGeometry(150, 10, 290, 190);
    const QStringList captions = {QString(),          QStringLiteral("Preferences"), QStringLiteral("Meal"),
                                  QStringLiteral("History"), QStringLiteral("Message"), QStringLiteral("Summaries"),
                                  QStringLiteral("Families"), QStringLiteral("Students")};
    for (int i = 1; i <= 7; ++i) {
        // Buttons 1 to 4 fill the left column and 5 to 7 the right. Button 6 gets column 1 and row
        // 1, which puts it at 160, 66 in the group box.
        const int column = i <= 4 ? 0 : 1;
        const int row = i <= 4 ? i - 1 : i - 5;
        BackupBtn[i] = restoreButton(GroupBox1, QStringLiteral("BackupBtn"), captions[i], 20 + column * 140, 30 + row * 36, 100);
    }
    for (int i = 0; i < 8; ++i) {
        BackupBtn[i]->setProperty("index", i);
        // The index is captured by value, because the loop variable is gone by the time a button
        // is clicked.
        connect(BackupBtn[i], &QPushButton::clicked, this, [this, i] { BackupBtn_Action(i); });
    }
    connect(BevelButton1, &QPushButton::clicked, this, &BackupRestore::BevelButton1_Action);

    BevelButton2 = restoreButton(restoreTab, QStringLiteral("BevelButton2"), QStringLiteral("Instructions"), 20, 14, 108);
    // One row describes one restore button. control holds the address of the member that is to
    // receive it, so the loop can both create the button and store it.
    struct RestoreSpec {
        QPushButton** control;
        const char* name;
        const char* caption;
        const char* table;
        int column;
        int row;
    };
    // Caption and table are separate because two differ: "Meals" restores "Meal" and "Preferences"
    // restores "Prefs". The last column is what reaches RestoreButton.
    const RestoreSpec restores[] = {
        {&StudentsRestore, "StudentsRestore", "Students", "Students", 1, 2},
        {&FamiliesRestore, "FamiliesRestore", "Families", "Families", 1, 1},
        {&SummariesRestore, "SummariesRestore", "Summaries", "Summaries", 1, 0},
        {&MessageRestore, "MessageRestore", "Message", "Message", 0, 3},
        {&HistoryRestore, "HistoryRestore", "History", "History", 0, 2},
        {&MealRestore, "MealRestore", "Meals", "Meal", 0, 1},
        {&PrefsRestore, "PrefsRestore", "Preferences", "Prefs", 0, 0},
    };
    for (const RestoreSpec& r : restores) {
        *r.control = restoreButton(restoreTab, QLatin1String(r.name), QLatin1String(r.caption), 170 + r.column * 140,
                            40 + r.row * 36, 100);
        // The lambda keeps its own copy of the name, since the array ends with the constructor.
        // ClearFirst is created only further down; the lambda reads it at the click, and so gets
        // the box's state at that moment.
        const QString table = QLatin1String(r.table);
        connect(*r.control, &QPushButton::clicked, this, [this, table] { RestoreButton(table, ClearFirst->isChecked()); });
    }
    connect(BevelButton2, &QPushButton::clicked, this, &BackupRestore::BevelButton2_Action);
    ClearFirst = new QCheckBox(QStringLiteral("Clear Table First"), restoreTab);
    ClearFirst->setObjectName(QStringLiteral("ClearFirst"));
    ClearFirst->setGeometry(20, 180, 160, 20);
    // Starts checked, so a restore asks for the table to be cleared unless the user decides
    // otherwise.
    ClearFirst->setChecked(true);

    ProgressWheel1 = new QProgressBar(this);
    ProgressWheel1->setObjectName(QStringLiteral("ProgressWheel1"));
    ProgressWheel1->setGeometry(40, 272, 16, 16);
    // A range of 0 to 0 makes Qt show a busy indicator without a percentage.
    ProgressWheel1->setRange(0, 0);
    ProgressWheel1->setTextVisible(false);
    ProgressWheel1->hide();
    WorkingOn = new QLabel(QStringLiteral("Working on . . ."), this);
    WorkingOn->setObjectName(QStringLiteral("WorkingOn"));
    WorkingOn->setGeometry(64, 270, 331, 20);
    WorkingOn->hide();
    PictureButton1 = new HelpButton(this);
    PictureButton1->setObjectName(QStringLiteral("PictureButton1"));
    PictureButton1->setGeometry(4, 301, 19, 19);
}

BackupRestore::~BackupRestore() = default;

QString BackupRestore::TableName(int index)
{
    static const QStringList names = {QString(),          QStringLiteral("Prefs"),     QStringLiteral("Meal"),
                                      QStringLiteral("History"), QStringLiteral("Message"), QStringLiteral("Summaries"),
                                      QStringLiteral("Families"), QStringLiteral("Students")};
    // value() gives an empty string for an index outside the list instead of failing; index 0,
    // which stands for all tables, has an empty name too.
    return names.value(index);
}

// The label is hidden from the start and setWorkingOn changes only its text, so this call is
// needed before any of it can be seen.
void BackupRestore::showWorkingOn()
{
    WorkingOn->show();
}

void BackupRestore::setWorkingOn(const QString& text)
{
    WorkingOn->setText(text);
    // repaint draws at once. Without it the new text would wait for the event loop, which does not
    // run while a long job holds the thread.
    WorkingOn->repaint();
}

void BackupRestore::setWheel(bool turning)
{
    ProgressWheel1->setVisible(turning);
}

void BackupRestore::BackupBtn_Action(int index)
{
    App& a = app();
    // Tested before the folder is asked for, so the user does not choose one for a backup that
    // cannot run.
    if (!a.RDB || !a.RDB->isOpen()) {
        a.ui().beep();
        return;
    }
    const QString folder = a.ui().chooseFolder(QStringLiteral("Choose the folder for the table backups"), QString());
    if (folder.isEmpty())
        return;
    QStringList tables;
    if (index == 0) {
        for (int i = 1; i <= 7; ++i)
            tables << TableName(i);
    } else {
        tables << TableName(index);
    }
    // A table that fails is named in a message and the loop goes on, so with "Backup All" one
    // failure does not keep the remaining tables from being tried. All of them go to the one
    // chosen folder.
    for (const QString& table : tables) {
        if (!a.RDB->BackupTablesToText(table, folder, this))
            a.ui().message(QStringLiteral("There was a problem backing up ") + table);
    }
}

void BackupRestore::BevelButton1_Action()
{
    const QString crcr = QStringLiteral("\r\r");
    app().ui().message(
        QStringLiteral("This backup system will back up data from individual tables and save it to text files with the "
                       "same names as the tables. A complete backup can be preformed or you can back up tables "
                       "individually. When pressing a backup button, you will be asked to choose a backup location. "
                       "Create a new folder if necessary so backups will be easy to locate.") +
        crcr +
        QStringLiteral("WARNING: Account photos cannot be backuped using this system. To backup photos, use the EXPORT "
                       "PHOTOS option from the utilities menu.") +
        crcr + QStringLiteral("If you would like help with this process, please call Norvex support at ") + phone() +
        QLatin1Char('.'));
}

void BackupRestore::BevelButton2_Action()
{
    const QString crcr = QStringLiteral("\r\r");
    app().ui().message(
        QStringLiteral("Text files made from this backup system can be restored one at a time using the restore buttons "
                       "in this window. Usually the only time you would want to do this is after you have made a new "
                       "data file. We strongly recommend that you call Norvex support at ") +
        phone() + QStringLiteral(" for help before you restore a table.") + crcr +
        QStringLiteral("NOTICE: Photos can be restored using IMPORT RECORDS from the FILE menu") + crcr +
        QStringLiteral("WARNING: Always make a copy of your data file before performing a restore on a table. Previous "
                       "data in the table will be lost."));
}

// Asks for confirmation, then for the file, and only then starts the restore; a cancel at either
// step returns before the table is touched.
void BackupRestore::RestoreButton(const QString& table, bool clearFirst)
{
    App& a = app();
    platform::Question q;
    q.icon = platform::Icon::Caution;
    q.buttons = {QStringLiteral("Restore Table"), QStringLiteral("Cancel")};
    q.explanation = QStringLiteral("Please call Norvex support at ") + phone() + QStringLiteral(" if you need help with this process.");
    // Clears what an earlier run may have left in the progress label.
    WorkingOn->setText(QString());
    q.message = clearFirst ? QStringLiteral("Are you sure you wish to Delete then Restore the ") + table +
                                 QStringLiteral(" Table?")
                           : QStringLiteral("Are you sure you wish to Restore the ") + table +
                                 QStringLiteral(" Table without deleting?");
    // The answer is the text of the chosen button, so this must match the entry in q.buttons
    // exactly; a different answer counts as a cancel.
    if (a.ui().ask(q) != QLatin1String("Restore Table")) {
        a.ui().message(QStringLiteral("No changes were made"));
        return;
    }
    const QString file = a.ui().openFile(QStringLiteral("Choose the table backup file"), QString(),
                                         QStringLiteral("Text files (*.txt *.text)"));
    if (file.isEmpty()) {
        a.ui().message(QStringLiteral("Process Canceled..."));
        return;
    }
    // Noted before the restore so that a rise shows a lost connection was reported while it ran.
    // From 2 to 3 the failure message below is left out; 2 and still 2 brings it up.
    const int lossesTold = a.lostNoticesSaid();
    // Without an open database nothing is called and the outcome is Failed, which leads to the
    // message about the connection.
    const VRN::TableRestore outcome = a.RDB && a.RDB->isOpen()
                                          ? a.RDB->RestoreTablesFromText(table, file, clearFirst, this)
                                          : VRN::TableRestore::Failed;
    // A refused file has been explained already; nothing of it points at the connection.
    if (outcome == VRN::TableRestore::Restored) {
        // Restored can only have come from the call on an open database, so RDB can be used here
        // without another test.
        const QString note = a.RDB->LastRestoreNote();
        a.ui().message(QStringLiteral("Your Tables have been restored") +
                       (note.isEmpty() ? QString() : QStringLiteral("\r\r") + note));
    }
    // A lost server has been told once, and the restore was not done: that is all there is to say.
    else if (outcome == VRN::TableRestore::Failed && a.lostNoticesSaid() == lossesTold)
        a.ui().message(QStringLiteral("A Fatal error occurred. Please check your connection information."));
}

void BackupRestore::closeEvent(QCloseEvent* event)
{
    App& a = app();
    // Runs on each close, whether or not a table was restored, but needs an open database. MenuOn
    // is called either way, so the menu does not depend on the connection.
    if (a.RDB && a.RDB->isOpen())
        a.RDB->CountMealType();
    a.MenuOn();
    QWidget::closeEvent(event);
}
