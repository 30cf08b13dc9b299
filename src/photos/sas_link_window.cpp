/*
 * Offers the accounts a photo can be linked to and keeps the names of a folder's photos still to
 * come. The store fills the account list through the AccountRows sink; a double-clicked row or a
 * typed ID then goes through link(), which writes the account's text and key into the photo
 * window. That window in turn hands over the folder's names and takes them off one at a time. The
 * palette is made on first use and deleted after closing, so code that must not create it asks
 * exists() first.
 */
#include "photos/sas_link_window.h"

#include "app/app.h"
#include "photos/size_and_send_window.h"
#include "store/vrn.h"
#include "ui/code_gui.h"
#include "ui/help_button_widget.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>

namespace {

// A QPointer turns null by itself when its window is destroyed. WA_DeleteOnClose destroys it by a
// deferred delete, so for a moment after close() exists() still answers true.
QPointer<SASLink> g_palette;

// The account list as the store fills it.
class AccountRows : public RowSink {
public:
    explicit AccountRows(QTableWidget* table) : m_table(table) {}
    void clear() override { m_table->setRowCount(0); }
    void addRow(const QStringList& cells) override
    {
        const int row = m_table->rowCount();
        m_table->insertRow(row);
        // value() gives an empty string where the list is too short, so a row with missing cells
        // still gets an item in each of the three columns. The fourth cell, index 3, is the key
        // and has no column.
        for (int c = 0; c < 3; ++c)
            m_table->setItem(row, c, new QTableWidgetItem(cells.value(c)));
        // The account's lasting key travels with its row through every sort.
        m_table->item(row, 0)->setData(Qt::UserRole, cells.value(3).toLongLong());
    }
    int rowCount() const override { return m_table->rowCount(); }
    // Repainting stays off until endFill, so each beginFill needs its endFill or the table no
    // longer redraws.
    void beginFill() override { m_table->setUpdatesEnabled(false); }
    void endFill() override { m_table->setUpdatesEnabled(true); }
    void selectRow(int row) override { m_table->selectRow(row); }

private:
    QTableWidget* m_table;
};

QTableWidget* list(QWidget* parent, const char* name, const QStringList& headings, const QRect& place)
{
    auto* t = new QTableWidget(parent);
    t->setObjectName(QLatin1String(name));
    t->setColumnCount(static_cast<int>(headings.size()));
    t->setHorizontalHeaderLabels(headings);
    t->verticalHeader()->hide();
    t->setSelectionMode(QAbstractItemView::SingleSelection);
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->setSortingEnabled(true);
    t->horizontalHeader()->setStretchLastSection(true);
    t->setGeometry(place);
    return t;
}

}  // namespace

// g_palette is set only after the constructor has returned. Nothing the constructor calls may come
// back here, or another palette would be built.
SASLink& SASLink::instance()
{
    if (!g_palette) {
        g_palette = new SASLink;
        g_palette->show();
    }
    return *g_palette;
}

bool SASLink::exists()
{
    return !g_palette.isNull();
}

SASLink::SASLink() : QWidget(nullptr)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Untitled"));
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::CustomizeWindowHint | Qt::WindowMinimizeButtonHint);
    setMinimumSize(64, 64);

    Show = new QToolButton(this);
    Show->setObjectName(QStringLiteral("Show"));
    Show->setText(QStringLiteral("Show"));
    Show->setGeometry(4, 6, 80, 22);
    Show->setPopupMode(QToolButton::InstantPopup);
    auto* showMenu = new QMenu(Show);
    showMenu->addAction(QStringLiteral("Show All"), this, &SASLink::showAll);
    showMenu->addAction(QStringLiteral("Show Empty Photo"), this, &SASLink::showEmptyPhoto);
    Show->setMenu(showMenu);

    ShowByClass = new QToolButton(this);
    ShowByClass->setObjectName(QStringLiteral("ShowByClass"));
    ShowByClass->setText(QStringLiteral("Show Class"));
    ShowByClass->setGeometry(90, 6, 100, 22);
    ShowByClass->setPopupMode(QToolButton::InstantPopup);
    auto* classMenu = new QMenu(ShowByClass);
    // The class names are read once, while the palette is built; a class added later shows when
    // the palette is next created. Each action keeps its own copy of the name, because the loop
    // variable is gone by the time it is chosen.
    if (app().RDB) {
        for (const QString& name : app().RDB->TeacherGenerateSASLink())
            classMenu->addAction(name, this, [this, name] { showClass(name); });
    }
    ShowByClass->setMenu(classMenu);

    Accounts = list(this, "Accounts", {QStringLiteral("ID"), QStringLiteral("Last"), QStringLiteral("First")},
                    QRect(0, 48, 257, 607));
    // In whole numbers 257 * 25 / 100 gives 64 and 257 * 35 / 100 gives 89. The last column
    // stretches over the rest.
    Accounts->setColumnWidth(0, 257 * 25 / 100);
    Accounts->setColumnWidth(1, 257 * 35 / 100);
    connect(Accounts, &QTableWidget::cellDoubleClicked, this, [this] { Accounts_DoubleClick(); });
    StaticText1 = new QLabel(QStringLiteral("Student ID Link"), this);
    StaticText1->setObjectName(QStringLiteral("StaticText1"));
    StaticText1->setGeometry(4, 660, 100, 20);
    TextField1 = new QLineEdit(this);
    TextField1->setObjectName(QStringLiteral("TextField1"));
    TextField1->setGeometry(108, 660, 120, 22);
    TextField1->installEventFilter(this);
    // Begins at x 262, beyond NarrowWidth (257), so it is out of sight until the photo window
    // widens the palette: 262 + 238 is exactly WideWidth, 500.
    Photos = list(this, "Photos", {QStringLiteral("Photos")}, QRect(262, 48, 238, 607));
    connect(Photos, &QTableWidget::cellDoubleClicked, this, [this] { Photos_DoubleClick(); });
    PictureButton1 = new HelpButton(this);
    PictureButton1->setObjectName(QStringLiteral("PictureButton1"));
    PictureButton1->setGeometry(234, 662, 19, 19);
    for (QTableWidget* t : {Accounts, Photos})
        t->installEventFilter(this);

    resize(NarrowWidth, 690);
    Code::CenterStage(this);
    showAll();
}

SASLink::~SASLink() = default;

void SASLink::showAll()
{
    // Without a store the list keeps the rows it has.
    if (!app().RDB)
        return;
    AccountRows rows(Accounts);
    app().RDB->DisplaySASLinkData(rows);
}

void SASLink::showClass(const QString& name)
{
    if (!app().RDB)
        return;
    AccountRows rows(Accounts);
    app().RDB->DisplaySASLinkData(rows, name);
}

void SASLink::showEmptyPhoto()
{
    if (!app().RDB)
        return;
    AccountRows rows(Accounts);
    app().RDB->DisplaySASLinkData(rows, std::nullopt, true);
}

// The text takes the form "1042--Ann Lee", and SizeAndSend::Send_Action cuts the ID off at the
// first "--", so both must agree on that mark. Text and key belong together and are set together.
// Send is shown again here because it is hidden after a photo has been stored.
void SASLink::link(const QString& id, const QString& first, const QString& last, qint64 key)
{
    SizeAndSend& w = SizeAndSend::instance();
    w.AccountLink->setText(id + QStringLiteral("--") + first + QLatin1Char(' ') + last);
    w.linkKey = key;
    w.Send->show();
}

void SASLink::Accounts_DoubleClick()
{
    const int row = Accounts->currentRow();
    if (row < 0 || Accounts->selectedItems().isEmpty()) {
        app().ui().beep();
        return;
    }
    auto cell = [&](int c) { return Accounts->item(row, c) ? Accounts->item(row, c)->text() : QString(); };
    // The columns run ID, Last, First while link() wants the first name before the last, hence
    // cell 2 before cell 1. A row without an ID item gives the key 0.
    link(cell(0), cell(2), cell(1), Accounts->item(row, 0) ? Accounts->item(row, 0)->data(Qt::UserRole).toLongLong() : 0);
    Accounts->clearSelection();
    Photos->clearSelection();
}

bool SASLink::TextField1_KeyDown(int key)
{
    if (key != Qt::Key_Return && key != Qt::Key_Tab)
        return false;
    App& a = app();
    // Cleared before the lookup so that an ID left from an earlier record can't pass for a match;
    // the link is made only if the ID is filled afterwards.
    a.ID.clear();
    if (a.RDB && a.RDB->GetSingleRecord(TextField1->text()) && !a.ID.isEmpty()) {
        link(a.ID, a.First, a.Last, a.AccountKey.toLongLong());
    } else {
        a.ui().beep();
        a.ui().beep();
    }
    if (SizeAndSend::exists())
        SizeAndSend::instance().Canvas1->setFocus();
    return false;
}

void SASLink::Photos_DoubleClick()
{
    const int row = Photos->currentRow();
    if (row < 0 || Photos->selectedItems().isEmpty()) {
        app().ui().beep();
        return;
    }
    // Drops the name from the waiting list only; the file in the folder is not touched.
    Photos->removeRow(row);
    Accounts->clearSelection();
    Photos->clearSelection();
}

// Runs when the mouse leaves either list. The exists() test keeps a mere mouse movement from
// opening a photo window.
void SASLink::leaveLists()
{
    Accounts->clearSelection();
    Photos->clearSelection();
    if (SizeAndSend::exists())
        SizeAndSend::instance().Canvas1->setFocus();
}

QStringList SASLink::photoNames() const
{
    QStringList names;
    for (int r = 0; r < Photos->rowCount(); ++r)
        names << (Photos->item(r, 0) ? Photos->item(r, 0)->text() : QString());
    return names;
}

void SASLink::setPhotoNames(const QStringList& names)
{
    // With sorting on, setItem could move the new row at once, and row would then point at another
    // one. Switching it on again sorts the finished list.
    Photos->setSortingEnabled(false);
    Photos->setRowCount(0);
    for (const QString& n : names) {
        const int row = Photos->rowCount();
        Photos->insertRow(row);
        Photos->setItem(row, 0, new QTableWidgetItem(n));
    }
    Photos->setSortingEnabled(true);
}

// First means the top row as the table is sorted now. The name is gone from the list afterwards,
// whether or not its file can be read.
QString SASLink::takeFirstPhoto()
{
    if (Photos->rowCount() == 0)
        return {};
    const QString name = Photos->item(0, 0) ? Photos->item(0, 0)->text() : QString();
    Photos->removeRow(0);
    return name;
}

bool SASLink::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == TextField1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Consumed here whatever TextField1_KeyDown returns: passed on, Tab would move the focus
        // away from the view that has just received it.
        if (key == Qt::Key_Return || key == Qt::Key_Tab) {
            TextField1_KeyDown(key);
            return true;  // the focus has gone to the photo view already
        }
    }
    if ((watched == Accounts || watched == Photos) && event->type() == QEvent::Leave)
        leaveLists();
    return QWidget::eventFilter(watched, event);
}
