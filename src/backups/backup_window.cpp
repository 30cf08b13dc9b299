/*
 * Lets the user edit a list of source and destination pairs and runs the copy from it. The table
 * rows are the working copy of that list: the constructor fills them from the list file, adding
 * and double-clicking change only the rows, and saving writes them back. A backup reads the rows,
 * not the file, so unsaved edits take part in it. The run calls back into the window for each log
 * line and does its work before control returns to the event loop.
 */
#include "backups/backup_window.h"

#include "app/app.h"
#include "backups/file_backup.h"
#include "ui/help_button_widget.h"

#include <QCheckBox>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>

namespace {

// Becomes null by itself when the window is deleted on close, so the next instance() call builds a
// fresh one instead of using a dangling pointer.
QPointer<Backup> g_backupWindow;

// Window heights. The setup controls start at y = 392, so at 385 they are merely cut off by the
// window edge; they are not hidden one by one.
constexpr int SetupHidden = 385;
constexpr int SetupShown = 548;

template <typename T>
T* backupPlace(QWidget* parent, const char* name, int left, int top, int width, int height)
{
    auto* w = new T(parent);
    w->setObjectName(QLatin1String(name));
    w->setGeometry(left, top, width, height);
    return w;
}

QPushButton* backupButton(QWidget* parent, const char* name, const QString& caption, int left, int top, int width, int height)
{
    auto* b = backupPlace<QPushButton>(parent, name, left, top, width, height);
    b->setText(caption);
    return b;
}

QPlainTextEdit* pathField(QWidget* parent, const char* name, int left, int top, int width)
{
    auto* f = backupPlace<QPlainTextEdit>(parent, name, left, top, width, 66);
    f->setReadOnly(true);
    return f;
}

}  // namespace

// Creates and shows the window on first use; while it is open, later calls just return it. The
// reference must not be kept past the window's closing.
Backup& Backup::instance()
{
    if (!g_backupWindow) {
        g_backupWindow = new Backup;
        g_backupWindow->show();
    }
    return *g_backupWindow;
}

bool Backup::exists()
{
    return !g_backupWindow.isNull();
}

Backup::Backup() : QWidget(nullptr)
{
    // Closing destroys the window, and rows that were not saved go with it.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Backup Files"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint);

    BackupList = backupPlace<QTableWidget>(this, "BackupList", 24, 14, 606, 160);
    BackupList->setColumnCount(2);
    BackupList->setHorizontalHeaderLabels({QStringLiteral("Source"), QStringLiteral("Destination")});
    BackupList->setColumnWidth(0, 606 * 60 / 100);
    BackupList->horizontalHeader()->setStretchLastSection(true);
    BackupList->verticalHeader()->hide();
    BackupList->setSelectionMode(QAbstractItemView::SingleSelection);
    BackupList->setSelectionBehavior(QAbstractItemView::SelectRows);
    BackupList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    connect(BackupList, &QTableWidget::cellDoubleClicked, this, [this] { BackupList_DoubleClick(); });

    LogFile = backupPlace<QPlainTextEdit>(this, "LogFile", 24, 190, 397, 180);
    LogFile->setReadOnly(true);
    BackupBtn = backupButton(this, "BackupBtn", QStringLiteral("Backup Files"), 433, 190, 197, 64);
    // Takes the same rectangle as BackupBtn; BackupNow() swaps which of the two is visible.
    BackupTxt = backupPlace<QLabel>(this, "BackupTxt", 433, 190, 197, 64);
    BackupTxt->setText(QStringLiteral("Performing Backup..."));
    BackupTxt->setAlignment(Qt::AlignCenter);
    BackupTxt->hide();
    BevelButton1 = backupButton(this, "BevelButton1", QStringLiteral("Refresh List"), 433, 266, 197, 22);
    CheckBox1 = backupPlace<QCheckBox>(this, "CheckBox1", 433, 300, 197, 20);
    CheckBox1->setText(QStringLiteral("Show Setup"));

    BevelButton3 = backupButton(this, "BevelButton3", QStringLiteral("Select Source File"), 24, 392, 146, 22);
    Bevelbtn3 = backupButton(this, "Bevelbtn3", QStringLiteral("Select Source Folder"), 178, 392, 146, 22);
    BevelButton4 = backupButton(this, "BevelButton4", QStringLiteral("Select Destination"), 340, 392, 290, 22);
    source = pathField(this, "source", 24, 420, 300);
    Destination = pathField(this, "Destination", 340, 420, 290);
    SaveList = backupButton(this, "SaveList", QStringLiteral("Save Backup List"), 24, 494, 146, 22);
    AddFile = backupButton(this, "AddFile", QStringLiteral("Add To List"), 484, 494, 146, 22);
    AddFile->hide();
    PictureButton1 = new HelpButton(this);
    PictureButton1->setObjectName(QStringLiteral("PictureButton1"));
    PictureButton1->setGeometry(4, 525, 19, 19);

    connect(BackupBtn, &QPushButton::clicked, this, &Backup::BackupBtn_Action);
    connect(BevelButton1, &QPushButton::clicked, this, &Backup::BevelButton1_Action);
    // clicked fires for the user's clicks only, so a setChecked() call from code would not resize
    // the window.
    connect(CheckBox1, &QCheckBox::clicked, this, &Backup::CheckBox1_Action);
    connect(BevelButton3, &QPushButton::clicked, this, &Backup::BevelButton3_Action);
    connect(Bevelbtn3, &QPushButton::clicked, this, &Backup::Bevelbtn3_Action);
    connect(BevelButton4, &QPushButton::clicked, this, &Backup::BevelButton4_Action);
    connect(AddFile, &QPushButton::clicked, this, &Backup::AddFile_Action);
    connect(SaveList, &QPushButton::clicked, this, &Backup::SaveList_Action);

    setFixedSize(666, SetupHidden);
    move(130, y());
    OpenList();
}

Backup::~Backup() = default;

QString Backup::listFilePath() const
{
    return app().paths().programFile(FileBackup::ListFileName);
}

// Appends at the end, which matters because pairs are backed up in row order. The table takes
// ownership of the items.
void Backup::addRow(const QString& src, const QString& destination)
{
    const int row = BackupList->rowCount();
    BackupList->insertRow(row);
    BackupList->setItem(row, 0, new QTableWidgetItem(src));
    BackupList->setItem(row, 1, new QTableWidgetItem(destination));
}

void Backup::OpenList()
{
    // A missing or unreadable file leaves the rows as they are, while an existing empty file
    // clears them. Otherwise the file's pairs replace all rows, unsaved edits included.
    const auto pairs = FileBackup::readList(listFilePath());
    if (!pairs)
        return;
    BackupList->setRowCount(0);
    for (const FileBackup::Pair& p : *pairs)
        addRow(p.source, p.destination);
}

void Backup::SaveListFile()
{
    // An emptied list is saved too: rows the user removed must not come back.
    QVector<FileBackup::Pair> pairs;
    for (int r = 0; r < BackupList->rowCount(); ++r) {
        // A cell without an item yields a null pointer, which is read here as empty text.
        auto text = [&](int c) { return BackupList->item(r, c) ? BackupList->item(r, c)->text() : QString(); };
        pairs.push_back({text(0), text(1)});
    }
    // The file is replaced only on a successful commit, so a failed save leaves the previous list
    // in place.
    if (!FileBackup::writeList(listFilePath(), pairs))
        app().ui().message(QStringLiteral("The backup list could not be saved in \"") +
                           QDir::toNativeSeparators(listFilePath()) + QStringLiteral("\"."));
}

// Must be called after every change to either path field, since no signal is connected to them.
void Backup::CheckAdd()
{
    AddFile->setVisible(!source->toPlainText().isEmpty() && !Destination->toPlainText().isEmpty());
}

void Backup::BackupNow()
{
    QVector<FileBackup::Pair> pairs;
    for (int r = 0; r < BackupList->rowCount(); ++r) {
        auto text = [&](int c) { return BackupList->item(r, c) ? BackupList->item(r, c)->text() : QString(); };
        pairs.push_back({text(0), text(1)});
    }
    BackupBtn->hide();
    BackupTxt->show();
    QStringList top;
    QStringList appended;
    // Rebuilds the whole log: newest top lines first, then a blank line and the appended ones in
    // order of arrival. Top "a", top "b", append "x" shows b, a, blank, x.
    auto show = [&] {
        QStringList lines = top;
        if (!appended.isEmpty())
            lines << QString() << appended;
        LogFile->setPlainText(lines.join(QLatin1Char('\n')));
        // Paints at once; a queued update would wait for the event loop, which the run does not
        // return to between lines.
        repaint();
    };
    // run() calls top and append without checking them, so both must be set. The callbacks refer
    // to locals here, so log must not outlive this call.
    FileBackup::RunLog log;
    log.top = [&](const QString& line) {
        top.prepend(line);
        show();
    };
    log.append = [&](const QString& line) {
        appended << line;
        show();
    };
    log.redraw = [this] { repaint(); };
    FileBackup::run(pairs, log);
    BackupBtn->show();
    BackupTxt->hide();
}

void Backup::BackupList_DoubleClick()
{
    const int row = BackupList->currentRow();
    // A row can stay current with nothing selected; the second test keeps such a row from being
    // removed.
    if (row < 0 || BackupList->selectedItems().isEmpty())
        return;
    BackupList->removeRow(row);
}

void Backup::BackupBtn_Action()
{
    // The log text is otherwise replaced only when a line arrives, so a run stopped at its first
    // pair by a message would leave the previous log standing.
    LogFile->clear();
    BackupNow();
}

void Backup::BevelButton3_Action()
{
    const QString path = app().ui().openFile(QStringLiteral("Select Source File"), QString(), QString());
    // run() refuses relative paths and names the copy by the last path part. Cleaning drops a
    // trailing slash: "/data/photos/" would give an empty name, "/data/photos" gives "photos".
    if (!path.isEmpty())
        source->setPlainText(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
    CheckAdd();
}

void Backup::Bevelbtn3_Action()
{
    const QString path = app().ui().chooseFolder(QStringLiteral("Select Source Folder"), QString());
    if (!path.isEmpty())
        source->setPlainText(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
    CheckAdd();
}

// Picks the folder that will hold the copy, not the copy's own path: "/data/a.txt" with "/backup"
// ends up as "/backup/a.txt".
void Backup::BevelButton4_Action()
{
    const QString path = app().ui().chooseFolder(QStringLiteral("Select Destination"), QString());
    if (!path.isEmpty())
        Destination->setPlainText(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
    CheckAdd();
}

void Backup::AddFile_Action()
{
    addRow(source->toPlainText(), Destination->toPlainText());
    source->clear();
    Destination->clear();
    // With both fields now empty, this hides the add button until two new paths are chosen.
    CheckAdd();
}

void Backup::CheckBox1_Action()
{
    setFixedSize(666, CheckBox1->isChecked() ? SetupShown : SetupHidden);
}
