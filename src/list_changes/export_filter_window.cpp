/*
 * Shows one window in which the user ticks fields and exports them for a list handed in by the
 * caller. instance() creates or reuses the window through g_window, and takeKind() fits it to a
 * student or family list. The title and the box captions are working state, not decoration:
 * families() reads the kind back from the title, and an empty caption keeps a hidden box out of
 * the file. The Export button turns the kept rows into keyed records and passes them, with ticks
 * and captions, to ListExports::ExportFields().
 */
#include "list_changes/export_filter_window.h"

#include "app/app.h"
#include "list_changes/list_exports.h"
#include "ui/help_button_widget.h"

#include <QResizeEvent>

namespace {
ExportFilter* g_window = nullptr;

struct BoxPlace {
    int left, top, width;
    // Must agree with ListExports::FamilyFields(): boxes 0 to 9, 14 and 15 in both.
    bool family;
};
// The places of the 24 boxes, by index, and whether a family list keeps them.
const BoxPlace kBoxes[24] = {
    {38, 66, 98, true},    {38, 86, 98, true},    {38, 107, 98, true},   {38, 126, 98, true},
    {38, 146, 98, true},   {38, 166, 98, true},   {38, 186, 98, true},   {38, 206, 98, true},
    {190, 66, 98, true},   {190, 86, 98, true},   {190, 106, 98, false}, {190, 146, 98, false},
    {190, 166, 98, false}, {190, 186, 98, false}, {190, 206, 98, true},  {344, 66, 98, true},
    {190, 228, 98, false}, {344, 86, 98, false},  {344, 106, 98, false}, {344, 126, 98, false},
    {344, 146, 98, false}, {344, 166, 98, false}, {344, 186, 136, false}, {344, 228, 169, false},
};
}  // namespace

ExportFilter& ExportFilter::instance(const QString& searchType, std::optional<ListRows::Rows> rows)
{
    if (!g_window) {
        g_window = new ExportFilter(searchType, rows.value_or(ListRows::Rows()));
        g_window->show();
    } else if (rows) {
        // Reached only when rows are handed over; without them an open window keeps its kind and
        // rows, and searchType is ignored.
        g_window->takeKind(searchType);
        g_window->m_rows = std::move(*rows);
    }
    return *g_window;
}

bool ExportFilter::exists()
{
    return g_window != nullptr;
}

ExportFilter::ExportFilter(const QString& searchType, ListRows::Rows rows)
    : QWidget(nullptr, Qt::Window), m_rows(std::move(rows))
{
    // Closing frees the window, and the destructor then clears g_window, so a later instance()
    // builds a new one.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Student Export Filter"));
    resize(548, 342);
    Label1 = new QLabel(QStringLiteral("Check the box next to each field you would like to export."), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(20, 20, 460, 32);
    Label1->setWordWrap(true);
    const QStringList& captions = ListExports::FieldCaptions();
    for (int i = 0; i < 24; ++i) {
        auto* box = new QCheckBox(captions.at(i), this);
        box->setObjectName(QStringLiteral("CBExport%1").arg(i));
        box->setGeometry(kBoxes[i].left, kBoxes[i].top, kBoxes[i].width, 20);
        CBExport << box;
    }
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setGeometry(38, 270, 475, 20);
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(50);
    ProgressBar1->hide();
    BevelButton1 = new QPushButton(QStringLiteral("Export"), this);
    BevelButton1->setObjectName(QStringLiteral("BevelButton1"));
    BevelButton1->setGeometry(402, 302, 112, 22);
    BevelButton2 = new QPushButton(QStringLiteral("Check All"), this);
    BevelButton2->setObjectName(QStringLiteral("BevelButton2"));
    BevelButton2->setGeometry(38, 302, 112, 22);
    BevelButton3 = new QPushButton(QStringLiteral("Uncheck All"), this);
    BevelButton3->setObjectName(QStringLiteral("BevelButton3"));
    BevelButton3->setGeometry(162, 302, 112, 22);
    PictureButton1 = new HelpButton(this);
    PictureButton1->setObjectName(QStringLiteral("PictureButton1"));
    PictureButton1->setGeometry(7, 305, 19, 19);
    connect(BevelButton1, &QPushButton::clicked, this, &ExportFilter::BevelButton1_Action);
    connect(BevelButton2, &QPushButton::clicked, this, &ExportFilter::BevelButton2_Action);
    connect(BevelButton3, &QPushButton::clicked, this, &ExportFilter::BevelButton3_Action);

    takeKind(searchType);
}

void ExportFilter::takeKind(const QString& searchType)
{
    // A family list keeps the family fields only; a student list has every box.
    const bool family = searchType.compare(QLatin1String("Families"), Qt::CaseInsensitive) == 0;
    setWindowTitle(family ? QStringLiteral("Family Export Filter") : QStringLiteral("Student Export Filter"));
    const QStringList& captions = ListExports::FieldCaptions();
    for (int i = 0; i < 24; ++i) {
        const bool shown = !family || kBoxes[i].family;
        // A hidden box may still be ticked; its empty caption is what makes FieldExportText() pass
        // it over.
        CBExport[i]->setText(shown ? captions.at(i) : QString());
        CBExport[i]->setVisible(shown);
    }
}

ExportFilter::~ExportFilter()
{
    if (g_window == this)
        g_window = nullptr;
}

bool ExportFilter::families() const
{
    // "Family Export Filter" gives "Family", so rewording the titles in takeKind() would change
    // the kind exported.
    return windowTitle().section(QLatin1Char(' '), 0, 0) == QLatin1String("Family");
}

void ExportFilter::BevelButton2_Action()
{
    // Box 23, the family balance, keeps its own tick here and in Uncheck All.
    for (int i = 0; i <= 22; ++i)
        CBExport[i]->setChecked(true);
}

void ExportFilter::BevelButton3_Action()
{
    for (int i = 0; i <= 22; ++i)
        CBExport[i]->setChecked(false);
}

void ExportFilter::BevelButton1_Action()
{
    // Each row's record by its lasting key, as the list showed it.
    const QVector<ListExports::ListedRecord> listed = ListExports::ListedRecords(m_rows);
    QVector<bool> checked;
    QStringList captions;
    for (QCheckBox* box : CBExport) {
        checked << box->isChecked();
        captions << box->text();
    }
    // Rows are reported as 0 to size - 1, so 5 rows give a range of 0 to 4 and the last one fills
    // the bar; max() keeps an empty list from giving -1.
    ProgressBar1->setRange(0, std::max<int>(0, listed.size() - 1));
    ProgressBar1->setValue(0);
    ProgressBar1->show();
    const auto outcome = ListExports::ExportFields(families(), checked, captions, listed, [this](int i) {
        ProgressBar1->setValue(i);
        // The export does not return to the event loop between rows, so the bar is painted at
        // once.
        ProgressBar1->repaint();
    });
    // After a failure the window stays open, so the user can try again.
    if (outcome != ListExports::ExportOutcome::Failed)
        close();
}

// Qt holds back resize events for a window not yet shown, so the constructor's resize() does not
// get here before PictureButton1 exists. At the starting height of 342 the button lands at 342 -
// 37 = 305, where the constructor put it.
void ExportFilter::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The help button keeps its distance to the bottom edge; everything else stays put.
    PictureButton1->move(7, height() - 37);
}
