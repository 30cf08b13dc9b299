/*
 * Builds the year-end window and carries the user's choices from its check boxes to the database.
 * The boxes are read into a Choice, which YearEndSteps turns into explanatory text while the user
 * clicks and into a string of step digits when the clearing starts. That same digit string feeds
 * both the confirmation question and the database run, so the two can't drift apart. The window
 * exists at most once through instance(), and it must be opened through there because the family
 * options are set up right after construction. Deleting the externals folder and making a backup
 * are separate actions that don't depend on the check boxes.
 */
#include "account_fix/year_end_clear_window.h"

#include "account_fix/externals_folder.h"
#include "app/app.h"
#include "store/row_sink.h"
#include "store/vrn.h"
#include "ui/calendar_date_widget.h"
#include "ui/code.h"
#include "ui/code_gui.h"
#include "ui/help_button_widget.h"
#include "ui/progress.h"
#include "ui/window_controls_gui.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDate>
#include <QGroupBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTextEdit>

namespace {

// A QPointer resets itself to null when the widget is destroyed, so instance() can't hand out a
// dead window and builds a new one instead.
QPointer<YearEndClearWnd> g_yearEndClearWindow;

const QString ExternalsTag =
    QStringLiteral("Used to delete backup files and saved reports from past years. Recommended at the end of the year.");

using WindowControls::place;

// A control inside a group box, placed by window coordinates.
template <typename W>
W* inGroup(QGroupBox* group, const char* name, int left, int top, int width, int height)
{
    // Callers give positions measured from the window, while Qt places a child relative to its
    // parent, so the group's own corner is subtracted. ClearTotals at 33, 136 in the group at 23,
    // 110 ends up at 10, 26 inside it. The group must therefore have its geometry before any child
    // is placed, and must be a direct child of the window.
    return place<W>(group, name, left - group->x(), top - group->y(), width, height);
}

QLabel* description(QGroupBox* group, const char* name, int left, int top, int width, int height, const QString& text)
{
    QLabel* l = inGroup<QLabel>(group, name, left, top, width, height);
    // Starting from the application font keeps its family and style; only the size is changed.
    QFont f = QApplication::font();
    f.setPointSize(10);
    l->setFont(f);
    l->setWordWrap(true);
    l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    l->setText(text);
    return l;
}

// The clearing run's own progress window.
class RunProgress : public ProgressSink {
public:
    // The progress window appears as soon as the object is constructed, before the run reports
    // anything.
    RunProgress() { m_handle.show(); }
    void setTitle(const QString& title) override
    {
        // A new title is followed at once by a refresh; the other setters only pass their value on
        // to the handle.
        m_handle.setTitle(title);
        m_handle.refresh();
    }
    void setLabel(const QString& label) override { m_handle.setStage(label); }
    void setMaximum(int maximum) override { m_handle.setMaximum(maximum); }
    void setValue(int value) override { m_handle.setValue(value); }
    void close() override { m_handle.close(); }

private:
    ProgressHandle m_handle;
};

}  // namespace

YearEndClearWnd& YearEndClearWnd::instance()
{
    // Event_Open() runs once per created window, not on each call. It comes after the pointer is
    // set, so exists() is already true while it runs.
    if (!g_yearEndClearWindow) {
        g_yearEndClearWindow = new YearEndClearWnd;
        g_yearEndClearWindow->Event_Open();
    }
    return *g_yearEndClearWindow;
}

bool YearEndClearWnd::exists()
{
    // Tells whether the window object is alive, not whether it is visible on the screen.
    return !g_yearEndClearWindow.isNull();
}

YearEndClearWnd::YearEndClearWnd() : QWidget(nullptr)
{
    WindowControls::setUpSizable(this, QStringLiteral("Year-End File Clear"), 874, 643);
    setMaximumSize(32000, 32000);

    StaticText1 = place<QLabel>(this, "StaticText1", 13, 14, 832, 95);
    StaticText1->setWordWrap(true);
    StaticText1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    StaticText1->setText(
        QStringLiteral("This operation will clear out all the accumulated data from throughout the year from the "
                       "options checked. Please read carefully be for making any selections. It is a good idea to make "
                       "a backup before continuing with this process.") +
        QStringLiteral("\n\n") +
        QStringLiteral("This process is generally done at the end of the year or to begin a new year from scratch "
                       "with the same accounts."));

    GroupBox1 = place<QGroupBox>(this, "GroupBox1", 23, 110, 246, 233);
    GroupBox1->setTitle(QStringLiteral("Student Information"));
    ClearTotals = inGroup<QCheckBox>(GroupBox1, "ClearTotals", 33, 136, 162, 22);
    ClearTotals->setText(QStringLiteral("Clear Account Totals"));
    StaticText2 = description(GroupBox1, "StaticText2", 56, 160, 193, 63,
                              QStringLiteral("Clears out account totals from student accounts. Account balances are "
                                             "left intact unless the option below is checked."));
    Clearbalance = inGroup<QCheckBox>(GroupBox1, "Clearbalance", 33, 231, 162, 22);
    Clearbalance->setText(QStringLiteral("Clear Account Balance"));
    StaticText3 = description(GroupBox1, "StaticText3", 56, 258, 193, 24,
                              QStringLiteral("Sets student account balances to zero. "));

    GroupBox2 = place<QGroupBox>(this, "GroupBox2", 313, 110, 258, 233);
    GroupBox2->setTitle(QStringLiteral("Family Information"));
    ClearFamTotals = inGroup<QCheckBox>(GroupBox2, "ClearFamTotals", 324, 126, 162, 22);
    ClearFamTotals->setText(QStringLiteral("Clear Family Totals"));
    StaticText5 = description(GroupBox2, "StaticText5", 344, 150, 170, 49,
                              QStringLiteral("Clears family totals from family accounts. To clear family balances, "
                                             "check  below."));
    ClearFamBal = inGroup<QCheckBox>(GroupBox2, "ClearFamBal", 324, 221, 162, 22);
    ClearFamBal->setText(QStringLiteral("Clear Family Balance"));
    StaticText7 = description(GroupBox2, "StaticText7", 344, 244, 160, 49,
                              QStringLiteral("Clears family balance from the family accounts."));

    GroupBox3 = place<QGroupBox>(this, "GroupBox3", 611, 110, 244, 373);
    GroupBox3->setTitle(QStringLiteral("Other"));
    ClearHistory = inGroup<QCheckBox>(GroupBox3, "ClearHistory", 631, 134, 162, 22);
    ClearHistory->setText(QStringLiteral("Clear History"));
    StaticText4 = description(GroupBox3, "StaticText4", 649, 160, 196, 34,
                              QStringLiteral("Clears out all accumulated histories from the history file."));
    HistDate = new CalendarDate(GroupBox3);
    HistDate->setObjectName(QStringLiteral("HistDate"));
    // This control is created directly and not through inGroup(), so the same conversion is
    // written out: 649 - 611 and 191 - 110 put it at 38, 81 inside the group.
    HistDate->setGeometry(649 - GroupBox3->x(), 191 - GroupBox3->y(), 136, 36);
    PostHistoryBalance = inGroup<QCheckBox>(GroupBox3, "PostHistoryBalance", 631, 235, 204, 22);
    PostHistoryBalance->setText(QStringLiteral("Post HIstory Balance Item"));
    StaticText61 = description(GroupBox3, "StaticText61", 649, 260, 190, 32,
                               QStringLiteral("Add a history item for ending year balance"));
    ClearSummaries = inGroup<QCheckBox>(GroupBox3, "ClearSummaries", 631, 292, 162, 22);
    ClearSummaries->setText(QStringLiteral("Clear Summaries"));
    StaticText6 = description(GroupBox3, "StaticText6", 649, 316, 190, 32,
                              QStringLiteral("Clears out monthly summary information."));
    SummariesDate = new CalendarDate(GroupBox3);
    SummariesDate->setObjectName(QStringLiteral("SummariesDate"));
    SummariesDate->setGeometry(649 - GroupBox3->x(), 351 - GroupBox3->y(), 136, 36);
    ClearExternals = inGroup<QCheckBox>(GroupBox3, "ClearExternals", 631, 399, 162, 22);
    ClearExternals->setText(QStringLiteral("Clear ZRExternals"));
    Label1 = description(GroupBox3, "Label1", 649, 423, 190, 32,
                         QStringLiteral("Clears out past meal reports and other automatic backed up items."));

    Explain = place<QTextEdit>(this, "Explain", 20, 355, 551, 277);
    Explain->setReadOnly(true);
    Explain->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Explain->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    const QFont helvetica(QStringLiteral("Helvetica"));
    PushButton1 = place<QPushButton>(this, "PushButton1", 601, 495, 124, 20);
    PushButton1->setText(QStringLiteral("Cancel"));
    PushButton1->setFont(helvetica);
    Clear = place<QPushButton>(this, "Clear", 737, 495, 124, 20);
    Clear->setText(QStringLiteral("Clear Data"));
    Clear->setFont(QFont(QStringLiteral("Helvetica"), 12));
    BackupBtn = place<QPushButton>(this, "BackupBtn", 645, 533, 166, 22);
    BackupBtn->setText(QStringLiteral("Create Backup File"));
    BackupBtn->setFont(QFont(QStringLiteral("Arial Black"), 11));
    DeleteExternals = place<QPushButton>(this, "DeleteExternals", 645, 559, 166, 22);
    DeleteExternals->setText(QStringLiteral("Clear ZRExternals Folder"));
    DeleteExternals->setFont(helvetica);
    DeleteExternals->setToolTip(ExternalsTag);
    PictureButton1 = new HelpButton(this);
    PictureButton1->setObjectName(QStringLiteral("PictureButton1"));
    PictureButton1->setGeometry(583, 562, 19, 19);
    ZRExternalsInfo = place<QPushButton>(this, "ZRExternalsInfo", 583, 610, 291, 22);
    ZRExternalsInfo->setText(QStringLiteral("Important ZR Externals Information!"));
    ZRExternalsInfo->setFont(helvetica);
    ZRExternalsInfo->setToolTip(ExternalsTag);
    // Return and Escape press no button of this window.
    for (QPushButton* b : {PushButton1, Clear, BackupBtn, DeleteExternals, ZRExternalsInfo})
        b->setAutoDefault(false);

    // The clicked signal follows user clicks and not setChecked(), so code that changes a box has
    // to call FillExplain() itself if the text is to follow. Neither the constructor nor
    // Event_Open() does, so the explanation box starts out blank.
    for (QCheckBox* box : {ClearTotals, Clearbalance, ClearFamTotals, ClearFamBal, ClearHistory, ClearSummaries,
                           PostHistoryBalance, ClearExternals})
        connect(box, &QCheckBox::clicked, this, [this] { FillExplain(); });
    // dateChanged, unlike clicked, is also emitted when code sets a different date, so setting one
    // of these dates from code rebuilds the explanation too.
    for (CalendarDate* date : {HistDate, SummariesDate})
        connect(date->NewDate, &QDateEdit::dateChanged, this, [this] { FillExplain(); });
    connect(PushButton1, &QPushButton::clicked, this, [this] { PushButton1_Action(); });
    connect(Clear, &QPushButton::clicked, this, [this] { Clear_Action(); });
    connect(BackupBtn, &QPushButton::clicked, this, [this] { BackupBtn_Action(); });
    connect(DeleteExternals, &QPushButton::clicked, this, [this] { DeleteExternals_Action(); });
    connect(ZRExternalsInfo, &QPushButton::clicked, this, [this] { ZRExternalsInfo_Action(); });
}

YearEndClearWnd::~YearEndClearWnd() = default;

void YearEndClearWnd::Event_Open()
{
    Code::CenterStage(this);
    // The setting is read once here and kept, so the explanation stays consistent with the boxes
    // disabled below even if the application's value changes while the window is open.
    m_familyBalance = app().FamilyBalance;
    // Without family balances the two boxes are unchecked as well as disabled. The unchecking is
    // what matters for the run: choice() reads only the checked state, so a box left checked would
    // still send its step digit to the database.
    if (!m_familyBalance) {
        ClearFamTotals->setChecked(false);
        ClearFamBal->setChecked(false);
        ClearFamTotals->setEnabled(false);
        ClearFamBal->setEnabled(false);
        StaticText5->setVisible(false);
        StaticText7->setVisible(false);
    }
}

void YearEndClearWnd::Event_Close()
{
    // Reached through closeEvent(), so the menu comes back on however the window is closed: by
    // Cancel, by the window frame or after a finished clearing.
    app().MenuOn();
}

void YearEndClearWnd::closeEvent(QCloseEvent* event)
{
    Event_Close();
    QWidget::closeEvent(event);
}

YearEndSteps::Choice YearEndClearWnd::choice() const
{
    // The value starts with every option off, and each box is stored under its option's name, not
    // its place on the screen. The distinction matters because PostHistoryBalance is shown above
    // ClearSummaries but has the later digit, 7 against 6. A new option needs a line here, or it
    // would always count as unchecked.
    YearEndSteps::Choice c{};
    c[YearEndSteps::ClearTotals] = ClearTotals->isChecked();
    c[YearEndSteps::Clearbalance] = Clearbalance->isChecked();
    c[YearEndSteps::ClearFamTotals] = ClearFamTotals->isChecked();
    c[YearEndSteps::ClearFamBal] = ClearFamBal->isChecked();
    c[YearEndSteps::ClearHistory] = ClearHistory->isChecked();
    c[YearEndSteps::ClearSummaries] = ClearSummaries->isChecked();
    c[YearEndSteps::PostHistoryBalance] = PostHistoryBalance->isChecked();
    c[YearEndSteps::ClearExternals] = ClearExternals->isChecked();
    return c;
}

void YearEndClearWnd::FillExplain()
{
    Explain->setPlainText(QString());
    // The whole text is rebuilt from the current boxes each time, so there is no earlier state to
    // keep in step.
    Explain->setPlainText(YearEndSteps::explanation(choice(), m_familyBalance));
}

void YearEndClearWnd::PushButton1_Action()
{
    // Cancel calls MenuOnMaster() first; close() then leads to closeEvent(), which calls MenuOn()
    // as well.
    app().MenuOnMaster();
    close();
}

// Runs the clearing in a fixed order: read the choices, look for earlier carry-over rows if
// balances are to be posted, ask, clear, compact, close. Each return before YearClear() leaves the
// data as it was and the window open.
void YearEndClearWnd::Clear_Action()
{
    App& a = app();
    if (!a.RDB)
        return;
    // The steps and both dates are read once, before the question, and the same values go to
    // confirmation() and YearClear(). Reading the controls again after the answer could run
    // something other than what the user agreed to.
    const QString steps = YearEndSteps::stepText(choice());
    const QString historyDate = HistDate->GetDate();
    const QString summariesDate = SummariesDate->GetDate();
    // Nothing is cleared before the user has read what will be.
    platform::Question q;
    q.message = QStringLiteral("Clear the year's data now?");
    q.explanation = YearEndSteps::confirmation(steps, historyDate, summariesDate);
    // A clearing run again (after a crash, or by mistake) would carry every balance over twice.
    if (steps.contains(QLatin1Char('7'))) {
        // The search starts at the first of January of the current year by the application's
        // clock: on 15 June 2025 it asks for rows since "2025-01-01".
        const QDate today = a.clock().today();
        const auto found = a.RDB->CarryOverRowsSince(QDate(today.year(), 1, 1).toString(QStringLiteral("yyyy-MM-dd")));
        // No result means the lookup gave no answer, which is different from a count of zero. The
        // run stops here, since it can't tell whether the balances were already posted.
        if (!found)
            return;
        // Earlier rows don't forbid another run. The count and the latest day are put in front of
        // the normal explanation, and the user decides.
        if (found->count > 0)
            q.explanation = QStringLiteral("This year's carry-over rows are already there: ") +
                            QString::number(found->count) + QStringLiteral(" \"Year End Balance\" history rows, the "
                                                                            "latest posted on ") +
                            found->latestDay +
                            QStringLiteral(". Clearing again adds another one for every account.\r\r") + q.explanation;
    }
    q.buttons = {QStringLiteral("Clear Data"), QStringLiteral("Cancel")};
    q.icon = platform::Icon::Caution;
    q.defaultButton = 1;
    // The answer is compared with the button's label, so the text here and in the button list must
    // change together. Any other answer cancels.
    if (a.ui().ask(q) != QLatin1String("Clear Data"))
        return;
    bool stored = false;
    {
        // The inner block destroys the progress object before the result is handled, so it doesn't
        // outlive the run into the message below.
        RunProgress progress;
        stored = a.RDB->YearClear(steps, historyDate, summariesDate, &progress);
    }
    // A clearing that could not be stored changed nothing: the window stays for another try.
    if (!stored)
        return;
    // VAC() stands first in the condition so that it runs after every stored clearing, even with
    // no option checked, which is what the confirmation text announces. Swapping the operands
    // would skip it when the application is ending. Only the message depends on both, and the
    // window closes whatever VAC() returns.
    if (a.RDB->VAC() && !a.ending())
        a.ui().message(QStringLiteral("Vacuum complete!"));
    close();
}

void YearEndClearWnd::BackupBtn_Action()
{
    Code::CreateBackup();
}

// Deletes the folder straight away after one question, without going through YearClear() and
// regardless of the ClearExternals box.
void YearEndClearWnd::DeleteExternals_Action()
{
    App& a = app();
    platform::Question q;
    q.message = QStringLiteral("Clicking CLEAR NOW will remove all backups and last reports from the ZRExternals folder?");
    q.explanation = QStringLiteral(
        "This process should be done at the end of a school year. If for some reason you want to keep all the last "
        "meal reports and automatic backup files, make a backup of the ZRExternals folder found in the documents "
        "folder on this computer.");
    // The deletion only reaches this computer's documents folder, so with a shared database the
    // user is told to clear the other computers by hand.
    if (a.postgres)
        q.explanation += QStringLiteral("\n\nOther computers using Cantora connected to this network that will need to "
                                        "have their ZRExternals folders cleared out manually. Simply delete the "
                                        "ZRExternals folder in the \"My Documents\" and a new empty folder will be "
                                        "created the next time you run Cantora.");
    q.buttons = {QStringLiteral("Clear Now"), QStringLiteral("Cancel")};
    q.icon = platform::Icon::Caution;
    if (a.ui().ask(q) != QLatin1String("Clear Now"))
        return;
    // The outcome needs no handling here because the function has already told the user. When the
    // folder is missing or can't be deleted, this window simply stays open.
    ExternalsFolder::clearAndReport();
}

void YearEndClearWnd::ZRExternalsInfo_Action()
{
    app().ui().message(
        QStringLiteral("The ZRExternals folder contains past last meal reports and other important automatic backups. "
                       "It can accumulate many files over the year and should be cleared at the end of each year.") +
        QStringLiteral("\r\r") +
        QStringLiteral("If you are using a multi-user or multi-school system, it is important to clear out the "
                       "ZRExternals folder on each computer that runs the program. ") +
        QStringLiteral("This is unique to the ZRExternals folder only and does not pertain to other "
                       "year-end-file-clear information."));
}
