/*
 * Collects the options and the listed rows in a modal dialog and hands them to PinGeneration::Run.
 * instance() builds the window, connects it to the list wizard's table if that is open, and shows
 * it. The kind given to setList decides whether the family option is visible and how the rows are
 * written. Generate works inside the click handler: it copies options and rows, runs with a
 * progress bar, then closes the window, which also deletes it.
 */
#include "list_tools/pin_generator_window.h"

#include "app/app.h"
#include "list_tools/pin_generator.h"
#include "lists/lists_window.h"
#include "store/vrn.h"
#include "ui/code_gui.h"
#include "ui/help_button_widget.h"
#include "ui/sortable_listbox_widget.h"
#include "ui/window_controls_gui.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>

namespace {

QPointer<PINGenerator> g_pinGeneratorWindow;

using WindowControls::place;

}  // namespace

PINGenerator& PINGenerator::instance()
{
    // The table and kind are set only on creation; a call while the window is open returns it
    // unchanged.
    if (!g_pinGeneratorWindow) {
        g_pinGeneratorWindow = new PINGenerator;
        // Opened over the list wizard: its table, and its kind as it is now.
        if (Lists::exists())
            g_pinGeneratorWindow->setList(Lists::instance()->STable, Lists::instance()->SearchType->text());
        Code::CenterStage(g_pinGeneratorWindow);
        g_pinGeneratorWindow->show();
    }
    return *g_pinGeneratorWindow;
}

bool PINGenerator::exists()
{
    return !g_pinGeneratorWindow.isNull();
}

PINGenerator::PINGenerator() : QDialog(nullptr)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("PIN Generator"));
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint);
    // Blocks input to the application's other windows, yet show() returns at once, unlike exec().
    setWindowModality(Qt::ApplicationModal);
    resize(500, 234);

    Label1 = place<QLabel>(this, "Label1", 24, 23, 223, 23);
    Label1->setText(QStringLiteral("Working With"));
    WorkWhich = place<QLabel>(this, "WorkWhich", 21, 49, 186, 30);
    QFont big = WorkWhich->font();
    big.setPointSize(18);
    WorkWhich->setFont(big);
    PINCommon = place<QCheckBox>(this, "PINCommon", 19, 81, 190, 40);
    PINCommon->setText(QStringLiteral("Assign all family members the same PIN"));
    PINReplace = place<QCheckBox>(this, "PINReplace", 19, 127, 241, 20);
    PINReplace->setText(QStringLiteral("Replace previously assigned PINs"));
    PINReplace->setToolTip(QStringLiteral("Checking this box will replace any previously assigned PIN to accounts."));
    GroupBox2 = place<QGroupBox>(this, "GroupBox2", 259, 21, 212, 105);
    GroupBox2->setTitle(QStringLiteral("PIN Size"));
    // A child's position counts from its group box, which sits at (259, 21), so the window
    // position (275, 49) becomes (16, 28).
    PIN4 = place<QRadioButton>(GroupBox2, "PIN4", 275 - 259, 49 - 21, 178, 40);
    PIN4->setText(QStringLiteral("4-Digit PIN"));
    // Radio buttons with the same parent exclude each other, so reading PIN4 alone later settles
    // the size.
    PIN4->setChecked(true);
    PIN5 = place<QRadioButton>(GroupBox2, "PIN5", 275 - 259, 81 - 21, 178, 28);
    PIN5->setText(QStringLiteral("5-digit PIN"));
    ProgressBar1 = place<QProgressBar>(this, "ProgressBar1", 287, 153, 156, 20);
    ProgressBar1->setMaximum(100);
    ProgressBar1->setValue(0);
    ProgressBar1->hide();
    Cancel = place<QPushButton>(this, "Cancel", 142, 194, 121, 20);
    Cancel->setText(QStringLiteral("Cancel"));
    Generate = place<QPushButton>(this, "Generate", 287, 194, 156, 20);
    Generate->setText(QStringLiteral("Generate PINs"));
    // Neither button answers Return or Escape.
    for (QPushButton* b : {Cancel, Generate}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    PictureButton1 = new HelpButton(this);
    PictureButton1->setObjectName(QStringLiteral("PictureButton1"));
    PictureButton1->setGeometry(10, 206, 19, 19);

    connect(Generate, &QPushButton::clicked, this, &PINGenerator::Generate_Action);
    connect(Cancel, &QPushButton::clicked, this, &PINGenerator::Cancel_Action);
    // Has to come after the controls are built, since setList writes to WorkWhich and PINCommon.
    // It also hides the family option until a family list is set.
    setList(nullptr, QStringLiteral("Students"));
}

PINGenerator::~PINGenerator() = default;

bool PINGenerator::families() const
{
    // Any kind other than "Families", in whatever case, is treated as students.
    return m_kind.compare(QLatin1String("Families"), Qt::CaseInsensitive) == 0;
}

void PINGenerator::setList(SortableListbox* table, const QString& kind)
{
    m_table = table;
    // Set before the lines below, because families() reads it.
    m_kind = kind;
    WorkWhich->setText(families() ? QStringLiteral("Families") : QStringLiteral("Students"));
    PINCommon->setVisible(families());
}

void PINGenerator::Generate_Action()
{
    PIN4digit = PIN4->isChecked();
    // The check box can be hidden and still checked, so the kind is tested as well.
    FamilySame = families() && PINCommon->isChecked();
    RewritePIN = PINReplace->isChecked();
    // Each row as the list showed it: its number and the lasting key of its record.
    QVector<PinGeneration::Listed> listed;
    // The pointer is null if the table was never set or has been destroyed; the run then has no
    // rows and the window just closes.
    const int n = m_table ? m_table->ListCount() : 0;
    // All rows are copied before the first write, so the run does not depend on the table any
    // more. A key cell that is not a number becomes 0.
    for (int i = 0; i < n; ++i)
        listed.push_back({m_table->Cell(i, Lists::ColID), m_table->Cell(i, Lists::ColStoredKey).toLongLong()});
    // Progress reports row indexes: five rows run from 0 to 4. The lower limit keeps an empty list
    // from giving -1.
    ProgressBar1->setMaximum(std::max(0, n - 1));
    ProgressBar1->setValue(0);
    ProgressBar1->show();
    App& a = app();
    // The values in braces follow the field order of Options: fourDigits, familySame, rewrite.
    // Three bools in the wrong order would still compile.
    if (a.RDB)
        PinGeneration::Run(*a.RDB, listed, families(), {PIN4digit, FamilySame, RewritePIN}, PinGeneration::SystemRandom,
                           [this](int i) {
                               ProgressBar1->setValue(i);
                               // Paints at once, as an ordinary update would wait for the event
                               // loop while the run is holding it up.
                               ProgressBar1->repaint();
                           });
    ProgressBar1->hide();
    // Deletion on close is deferred by Qt, so this method can still return normally.
    close();
}

void PINGenerator::Cancel_Action()
{
    // PINs are written only from Generate_Action, so closing here changes no account.
    close();
}
