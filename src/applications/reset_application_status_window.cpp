/*
 * Lists the students of a chosen status as of a comparison date and resets the checked ones to a
 * paid status in bulk. StatusViolationPOP_Change has the database fill the list and remembers the
 * word and date it used. Marks are then set by clicks or the two check buttons, and
 * BevelButton1_Action hands each checked row to ApplicationListed::resetStudent with that same
 * word and date. A list must therefore be filled before a reset has anything to work on, and a new
 * choice in the pull-down replaces the remembered word and date.
 */
#include "applications/reset_application_status_window.h"

#include "app/app.h"
#include "applications/application_lists_gui.h"
#include "store/application_entries.h"
#include "store/vrn.h"
#include "ui/calendar_date_widget.h"
#include "ui/code.h"
#include "ui/help_button_widget.h"
#include "ui/sortable_listbox_widget.h"
#include "ui/zrm.h"
#include "ui/window_controls_gui.h"

#include <algorithm>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>

namespace {

// A QPointer turns null by itself when the window is destroyed, so exists() then answers false and
// instance() builds a new window instead of using a dead pointer.
QPointer<ResetApplicationStatus> g_resetApplicationStatusWindow;

using WindowControls::place;

// The defaults suit the wrapped instruction texts; the two short labels above the list pass their
// own alignment and turn wrapping off.
QLabel* resetApplicationStatusLabel(QWidget* parent, const char* name, const QString& text, int left, int top, int width, int height,
              Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignTop, bool wrap = true)
{
    auto* l = place<QLabel>(parent, name, left, top, width, height);
    l->setText(text);
    l->setAlignment(alignment);
    l->setWordWrap(wrap);
    return l;
}

QPushButton* resetApplicationStatusButton(QWidget* parent, const char* name, const QString& caption, int left, int top, int width)
{
    auto* b = place<QPushButton>(parent, name, left, top, width, 22);
    b->setText(caption);
    return b;
}

}  // namespace

ResetApplicationStatus& ResetApplicationStatus::instance()
{
    // The pointer is set before the message goes out, so a call to instance() made while the
    // message is open gets this window and not a second one. The backup reminder belongs to
    // building the window: later calls return the existing one without repeating it.
    if (!g_resetApplicationStatusWindow) {
        g_resetApplicationStatusWindow = new ResetApplicationStatus;
        app().ui().message(QStringLiteral("Please do not attempt this process without having previously made a backup. "
                                          "If you have not made a backup, use the backup button at the bottom of this "
                                          "page."));
        g_resetApplicationStatusWindow->show();
    }
    return *g_resetApplicationStatusWindow;
}

// Lets a caller ask for the window without creating it and setting off the backup reminder.
bool ResetApplicationStatus::exists()
{
    return !g_resetApplicationStatusWindow.isNull();
}

ResetApplicationStatus::ResetApplicationStatus() : QWidget(nullptr)
{
    WindowControls::setUpSizable(this, QStringLiteral("Reset Application Status"), 600, 602);
    CreateControls();
}

ResetApplicationStatus::~ResetApplicationStatus() = default;

// Builds the controls at fixed places for a window of 600 by 602. resizeEvent uses the list and
// the help button without a null test, so both must exist before the window is first shown.
void ResetApplicationStatus::CreateControls()
{
    // The columns are used by number elsewhere: 0 holds the check mark, 1 the ID, 2 and 3 the last
    // and first name, 4 the key the reset goes by. Moving one means changing BevelButton1_Action
    // and the code that fills the list.
    LIstViolators = place<SortableListbox>(this, "LIstViolators", 307, 66, 286, 526);
    LIstViolators->setColumnCount(5);
    LIstViolators->setHeadings(
        {QString(), QStringLiteral("ID"), QStringLiteral("Last"), QStringLiteral("First"), QString()});
    LIstViolators->setColumnHidden(4, true);  // the account's lasting key
    // Four widths for the four visible columns, 100% together; the hidden key column takes none.
    LIstViolators->setColumnWidths(QStringLiteral("8%, 20%, 36%, 36%"));
    LIstViolators->setSelectionMode(QAbstractItemView::SingleSelection);
    LIstViolators->setRootIsDecorated(false);
    // The row order is the ID text order the fill gives; a heading click sorts nothing here.
    LIstViolators->numberSortOnFirstHeading = false;
    // The handler works on row numbers, so the item is turned into its top-level index. That is -1
    // for an item that is not a top-level row, which the handler's range test turns away.
    connect(LIstViolators, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* item, int) { LIstViolators_CellClick(LIstViolators->indexOfTopLevelItem(item)); });

    ViolationDate = place<CalendarDate>(this, "ViolationDate", 79, 107, 136, 36);
    BevelButton1 = resetApplicationStatusButton(this, "BevelButton1", QStringLiteral("Reset Status"), 79, 498, 139);
    connect(BevelButton1, &QPushButton::clicked, this, [this] { BevelButton1_Action(); });

    StatusViolationPOP = place<QComboBox>(this, "StatusViolationPOP", 13, 215, 282, 20);
    // The text before the first "-" is more than a caption: it is passed to the database as the
    // status word, so "Reduced 2-no current application" asks for "Reduced 2". Rewording that part
    // changes the search.
    StatusViolationPOP->addItems({QStringLiteral("Choose Status Type"), QStringLiteral("Free-no current application"),
                                  QStringLiteral("Reduced-no current application"),
                                  QStringLiteral("Reduced 2-no current application")});
    // Connected after the rows are added, because filling an empty combo box changes its current
    // index and would call the handler during construction.
    connect(StatusViolationPOP, &QComboBox::currentIndexChanged, this, [this] { StatusViolationPOP_Change(); });

    CheckAll = resetApplicationStatusButton(this, "CheckAll", QStringLiteral("Check All"), 302, 11, 85);
    connect(CheckAll, &QPushButton::clicked, this, [this] { CheckAll_Action(); });
    UnCheckAll = resetApplicationStatusButton(this, "UnCheckAll", QStringLiteral("Un Check All"), 399, 11, 118);
    connect(UnCheckAll, &QPushButton::clicked, this, [this] { UnCheckAll_Action(); });

    Label1 = resetApplicationStatusLabel(this, "Label1",
                   QStringLiteral("Select the status type you wish to analyze from the pull down below.\n"), 13, 163, 282,
                   47);
    StatusResetPOP = place<QComboBox>(this, "StatusResetPOP", 13, 309, 282, 20);
    // The part after "-" is the code handed to the reset, so it must stay in step with the stored
    // statuses.
    StatusResetPOP->addItems({QStringLiteral("Choose Status Reset Type"), QStringLiteral("Reset to Pay1-P1"),
                              QStringLiteral("Reset to Pay2-P2"), QStringLiteral("Reset to Pay3-P3")});
    Label2 = resetApplicationStatusLabel(this, "Label2",
                   QStringLiteral("Select the status type you wish to assign each checked account in the list on the "
                                  "right"),
                   13, 260, 282, 47);
    Label3 = resetApplicationStatusLabel(this, "Label3",
                   QStringLiteral("Select a comparison date. Any non current application from this date until today "
                                  "will be reset to the status reset type below.\n"),
                   13, 20, 282, 83);
    LabelAnalyzationType = resetApplicationStatusLabel(this, "LabelAnalyzationType", QStringLiteral("Analyzation Type"), 292, 38, 130, 24,
                                 Qt::AlignRight | Qt::AlignVCenter, false);
    // Shows which status word the list was filled by, since the pull-down itself goes back to its
    // prompt after each choice.
    EFAnalyzeWhich = place<QLineEdit>(this, "EFAnalyzeWhich", 434, 39, 101, 22);
    EFAnalyzeWhich->setReadOnly(true);
    LabelCount = resetApplicationStatusLabel(this, "LabelCount", QString(), 547, 38, 46, 24, Qt::AlignRight | Qt::AlignVCenter, false);

    CBUnenroll = place<QCheckBox>(this, "CBUnenroll", 20, 360, 270, 20);
    CBUnenroll->setText(QStringLiteral("Make Application Un-enrolled"));
    // Starts checked, so a reset asks for the application to be un-enrolled as well unless the
    // user clears the box first.
    CBUnenroll->setChecked(true);

    BackupBtn = resetApplicationStatusButton(this, "BackupBtn", QStringLiteral("Create Backup File"), 79, 551, 139);
    QFont black(QStringLiteral("Arial Black"));
    black.setPointSize(11);
    BackupBtn->setFont(black);
    connect(BackupBtn, &QPushButton::clicked, this, [this] { BackupBtn_Action(); });

    PictureButton1 = place<HelpButton>(this, "PictureButton1", 13, 573, 19, 19);
}

void ResetApplicationStatus::StatusViolationPOP_Change()
{
    App& a = app();
    // Row 0 is the prompt. Setting the index back to 0 at the end calls this handler a second
    // time, and this test ends that call before it could touch the list.
    if (StatusViolationPOP->currentIndex() <= 0 || !a.RDB)
        return;
    const QString word = StatusViolationPOP->currentText().section(QLatin1Char('-'), 0, 0);
    EFAnalyzeWhich->setText(word);
    // The date is read at this moment. Changing ViolationDate later alters neither the list nor
    // the reset until a status type is chosen again.
    const QDate d = ViolationDate->NewDate->date();
    const QString compare = QString::number(d.year()) + QLatin1Char('-') + ZRM::pad(d.month()) + QLatin1Char('-') +
                            ZRM::pad(d.day());
    ApplicationLists::CheckRows rows(LIstViolators);
    a.RDB->StuffApplicaitonViolation(word, rows, compare);
    // What the list was filled by: each reset judges its student again by the same.
    m_listedWord = word;
    m_listedCompare = compare;
    LabelCount->setText(QString::number(LIstViolators->ListCount()));
    // Back on the prompt; that change starts nothing.
    StatusViolationPOP->setCurrentIndex(0);
}

bool ResetApplicationStatus::isChecked(int row) const
{
    // topLevelItem gives null for a row outside the list, which counts as not checked.
    const QTreeWidgetItem* item = LIstViolators->topLevelItem(row);
    return item && item->checkState(0) == Qt::Checked;
}

void ResetApplicationStatus::setCheck(int row, Qt::CheckState state)
{
    if (QTreeWidgetItem* item = LIstViolators->topLevelItem(row))
        item->setCheckState(0, state);
}

void ResetApplicationStatus::LIstViolators_CellClick(int row)
{
    if (row < 0 || row >= LIstViolators->ListCount())
        return;
    setCheck(row, isChecked(row) ? Qt::Unchecked : Qt::Checked);
}

void ResetApplicationStatus::CheckAll_Action()
{
    // Only the marks change here; no student is touched until the reset button is pressed.
    for (int row = 0; row < LIstViolators->ListCount(); ++row)
        setCheck(row, Qt::Checked);
}

void ResetApplicationStatus::UnCheckAll_Action()
{
    for (int row = 0; row < LIstViolators->ListCount(); ++row)
        setCheck(row, Qt::Unchecked);
}

// Goes through the list once and resets each checked student in a call of its own, so one that
// fails does not stop the others. What needs telling is gathered on the way and shown after the
// loop.
void ResetApplicationStatus::BevelButton1_Action()
{
    App& a = app();
    if (StatusResetPOP->currentIndex() <= 0) {
        a.ui().message(QStringLiteral("Please choose a status for the reset!"));
        return;
    }
    if (!a.RDB)
        return;
    // Takes the second part of the text: "Reset to Pay2-P2" gives "P2". This and the un-enroll
    // choice are read once, so the whole run uses the same values.
    const QString code = StatusResetPOP->currentText().section(QLatin1Char('-'), 1, 1);
    const bool unenroll = CBUnenroll->isChecked();
    QStringList skipped;
    QStringList others;
    QStringList renumbered;
    int row = 0;
    // row moves on only when the row stays, because a removal brings the next one to the same
    // index. With five rows and rows 1 and 2 checked, index 1 is removed twice, then the last two
    // are passed and the loop ends at row 3 with three left. The count is read afresh on each pass
    // for the same reason.
    while (row <= LIstViolators->ListCount() - 1) {
        if (!isChecked(row)) {
            ++row;
            continue;
        }
        const QString id = LIstViolators->Cell(row, 1);
        const QString name = LIstViolators->Cell(row, 2) + QStringLiteral(", ") + LIstViolators->Cell(row, 3);
        // Each student's change is whole or not made; a student not reset stays listed and
        // checked, so the office sees who is left.
        // The student as listed, known by its lasting key: an ID given to another account since is
        // not reset, and a student renumbered since is reset under its number now.
        const ApplicationListed::StudentWritten reset = ApplicationListed::resetStudent(
            *a.RDB, LIstViolators->Cell(row, 4).toLongLong(), id, code,
            {LIstViolators->Cell(row, 2), LIstViolators->Cell(row, 3)}, unenroll, m_listedWord, m_listedCompare);
        // Four results take the row off the list; with another one it keeps its mark, so pressing
        // the button again retries it. In the chain below, what is neither OtherRecord, Missing
        // nor Saved can only be ChangedElsewhere and goes to skipped. A saved student is mentioned
        // only if its number has changed.
        const VRN::FormSaved::Result result = reset.result;
        if (result == VRN::FormSaved::Saved || result == VRN::FormSaved::ChangedElsewhere ||
            result == VRN::FormSaved::Missing || result == VRN::FormSaved::OtherRecord) {
            // A student changed since the list was filled no longer belongs on it: left as it
            // is, and named below.
            if (result == VRN::FormSaved::OtherRecord)
                others << VRN::NowAnother(id, QStringLiteral("student's account"), QStringLiteral("reset"));
            else if (result == VRN::FormSaved::Missing)
                others << VRN::NoLonger(QStringLiteral("account"), id, QStringLiteral("reset"));
            else if (result != VRN::FormSaved::Saved)
                skipped << id + QLatin1Char(' ') + name;
            else if (!reset.numberNow.isEmpty())
                renumbered << VRN::NowNumbered(QStringLiteral("account"), id, reset.numberNow,
                                               QStringLiteral("its status was reset under ") + reset.numberNow +
                                                   QLatin1Char('.'));
            LIstViolators->RemoveRow(row);
            LIstViolators->update();
        } else {
            ++row;
        }
    }
    // What remains is the unchecked rows and the checked ones that could not be reset.
    LabelCount->setText(QString::number(LIstViolators->ListCount()));
    // Each kind of note is joined into one message, so ten renumbered students bring up one box
    // and not ten.
    if (!renumbered.isEmpty())
        a.ui().message(renumbered.join(QLatin1Char('\r')));
    if (!others.isEmpty())
        a.ui().message(others.join(QLatin1Char('\r')));
    if (!skipped.isEmpty())
        a.ui().message(QStringLiteral("These students changed since the list was filled (a new application or "
                                      "another status) and were not reset:") +
                       QLatin1Char('\r') + skipped.join(QLatin1Char('\r')));
}

void ResetApplicationStatus::BackupBtn_Action()
{
    Code::CreateBackup();
}

void ResetApplicationStatus::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const QSize s = event->size();
    // 314 is the list's left edge of 307 plus a margin of 7, and 76 its top of 66 plus a margin of
    // 10. At 600 by 602 this gives 286 by 526, the size CreateControls set. The max keeps a very
    // small window from giving a negative size.
    LIstViolators->setGeometry(307, 66, std::max(0, s.width() - 314), std::max(0, s.height() - 76));
    // Keeps the 19-pixel button 10 pixels above the bottom edge: at height 602 it sits at 573,
    // where it was first placed.
    PictureButton1->move(13, s.height() - 29);
}
