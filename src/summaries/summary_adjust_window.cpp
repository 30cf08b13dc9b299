/*
 * Runs the form in which one summary record is typed in, totalled and stored, as a new row or in
 * place of a listed one. The constructor builds the widgets, then takes the starting kind, date
 * and track from the summaries window, or today's date without it. After that the selectors write
 * fields 1, 2 and 19, key releases recompute Meals and Total, and Save sends the field texts
 * through SummaryAdjust's check, record and save. A caller that wants a row replaced must fill the
 * fields first and then call takeRow, which reads them.
 */
#include "summaries/summary_adjust_window.h"

#include "app/app.h"
#include "main_window/menu_bar_gui.h"
#include "store/vrn.h"
#include "summaries/summaries_window.h"
#include "summaries/summary_display.h"
#include "ui/help_button_widget.h"
#include "ui/sortable_listbox_widget.h"
#include "ui/window_place_gui.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

namespace {

// A QPointer turns null once its widget is destroyed, so the next call of instance() after that
// builds a new window.
QPointer<SummaryAdjustWnd> g_summaryAdjustWindow;

// Heights are not held here because CreateControls sets them. The table below leaves entry 0 empty
// so that a field's number is its index.
struct FieldPlace {
    int left, top, width;
    int labelLeft, labelTop, labelWidth;
};

// Where fields 1 to 21 of the record and their captions stand.
const FieldPlace kFields[22] = {
    {},
    {67, 74, 80, -5, 75, 61},
    {208, 75, 124, 147, 76, 49},
    {145, 120, 80, 30, 121, 100},
    {145, 140, 80, -3, 141, 133},
    {145, 160, 80, 30, 161, 100},
    {145, 180, 80, 30, 181, 100},
    {145, 200, 80, 30, 201, 100},
    {145, 220, 80, 30, 221, 100},
    {145, 240, 80, 30, 241, 100},
    {145, 260, 80, 30, 261, 100},
    {145, 281, 80, 30, 282, 100},
    {361, 119, 80, 248, 120, 100},
    {361, 139, 80, 248, 140, 100},
    {361, 159, 80, 248, 160, 100},
    {361, 179, 80, 248, 180, 100},
    {361, 199, 80, 248, 200, 100},
    {361, 219, 80, 248, 220, 100},
    {361, 239, 80, 248, 240, 100},
    {388, 75, 80, 324, 76, 57},
    {361, 260, 80, 248, 261, 100},
    {20, 347, 445, 22, 323, 147},
};

QComboBox* popup(QWidget* parent, const char* name, int left, int top, int width, int height)
{
    auto* p = new QComboBox(parent);
    p->setObjectName(QLatin1String(name));
    p->setGeometry(left, top, width, height);
    QFont f = QApplication::font();
    f.setPointSize(12);
    p->setFont(f);
    return p;
}

}  // namespace

// An open window is returned as it stands, without reading the summaries window again. The
// constructor, Event_Open included, ends before the pointer is set, so exists() is still false
// while it runs.
SummaryAdjustWnd& SummaryAdjustWnd::instance()
{
    if (!g_summaryAdjustWindow) {
        g_summaryAdjustWindow = new SummaryAdjustWnd;
        // It opens over the summaries window, as that window's messages do.
        WindowPlaces::centreOn(g_summaryAdjustWindow,
                               SummariesWnd::exists() ? &SummariesWnd::instance() : nullptr);
        g_summaryAdjustWindow->show();
    }
    return *g_summaryAdjustWindow;
}

bool SummaryAdjustWnd::exists()
{
    return !g_summaryAdjustWindow.isNull();
}

SummaryAdjustWnd::SummaryAdjustWnd() : QWidget(nullptr)
{
    // Closing destroys the widget with its texts, row id and loaded copy, so nothing carries over
    // to the next record.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Summary Adjustment"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(488, 480);
    // The widgets must exist before Event_Open, which sets the selectors and writes to the fields.
    CreateControls();
    // The program's menu bar shows here too; its commands are the application's.
    Menu::instance().installOn(this);
    Event_Open();
}

SummaryAdjustWnd::~SummaryAdjustWnd() = default;

void SummaryAdjustWnd::CreateControls()
{
    BtnSave = new QPushButton(QStringLiteral("Save"), this);
    BtnSave->setObjectName(QStringLiteral("BtnSave"));
    BtnSave->setGeometry(390, 446, 71, 22);
    connect(BtnSave, &QPushButton::clicked, this, [this] { BtnSave_Action(); });
    BtnClear = new QPushButton(QStringLiteral("Clear"), this);
    BtnClear->setObjectName(QStringLiteral("BtnClear"));
    BtnClear->setGeometry(294, 446, 84, 22);
    connect(BtnClear, &QPushButton::clicked, this, [this] { BtnClear_Action(); });
    // Hidden carrier of the row id that save() replaces. It stays empty unless takeRow fills it,
    // and an empty id makes the save a plain addition.
    rowID = new QLineEdit(this);
    rowID->setObjectName(QStringLiteral("rowID"));
    rowID->setGeometry(453, 120, 24, 22);
    rowID->setReadOnly(true);
    rowID->setEnabled(false);
    rowID->hide();

    for (int k = 1; k <= 21; ++k) {
        const FieldPlace& f = kFields[k];
        auto* field = new QLineEdit(this);
        field->setObjectName(QStringLiteral("AdjField%1").arg(k));
        field->setGeometry(f.left, f.top, f.width, k == 21 ? 87 : 22);
        // These three are written by the Type, date and Track selectors, so they take no typing.
        field->setReadOnly(k == 1 || k == 2 || k == 19);
        field->installEventFilter(this);
        m_fields[k] = field;
        auto* label = new QLabel(SummaryAdjust::caption(k), this);
        label->setObjectName(QStringLiteral("Label%1").arg(k));
        label->setGeometry(f.labelLeft, f.labelTop, f.labelWidth, 20);
        label->setAlignment(k == 21 ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignCenter);
    }

    Day = popup(this, "Day", 87, 8, 80, 20);
    // Row 0 is a heading, which makes each later row's index equal to its day; Event_Open relies
    // on that.
    Day->addItem(QStringLiteral("Day"));
    for (int d = 1; d <= 31; ++d)
        Day->addItem(QString::number(d).rightJustified(2, QLatin1Char('0')));
    Month = popup(this, "Month", 175, 8, 121, 20);
    // The thirteenth row, the entire school year, is left out because a record has a single date.
    Month->addItems(SummaryDisplay::monthRows().mid(0, 12));
    Year = popup(this, "Year", 308, 8, 80, 20);
    const QDate today = app().clock().today();
    Year->addItems(SummaryDisplay::yearRows(today.year()));
    Type = popup(this, "Type", 20, 40, 130, 19);
    // An empty text takes the place of "All" as row 4, so the row numbers still match those of the
    // summaries window. Choosing it empties field 1, which check() refuses.
    Type->addItems(SummaryDisplay::typeRows().mid(0, 4) << QString());
    Track = popup(this, "Track", 313, 46, 153, 20);
    Track->addItems(SummaryDisplay::trackRows(app().TrackNo, app().Tracks));

    PictureButton1 = new HelpButton(this);
    PictureButton1->setObjectName(QStringLiteral("PictureButton1"));
    PictureButton1->setGeometry(12, 446, 19, 19);

    // The handlers are connected after the lists are filled: the first item added to an empty
    // combo box already changes its index, and CalcDate needs Day, Month and Year all to be there.
    connect(Type, &QComboBox::currentIndexChanged, this, [this] {
        AdjField(1)->setText(Type->currentText().left(1));
        m_depositColumns.reset();
        // The Total shown is the one the new kind saves: a deposit record sums its amounts, the
        // others count their meals.
        if (m_opened) {
            Calculate();
            // Calculate has just set a deposit's Total to the sum of its amounts, so that sum is
            // the base from which later typing moves it.
            m_depositColumns = SummaryAdjust::depositColumns(fieldTexts());
        }
    });
    connect(Track, &QComboBox::currentIndexChanged, this,
            [this] { AdjField(19)->setText(QString::number(SummaryDisplay::trackValue(Track->currentText()))); });
    for (QComboBox* date : {Day, Month, Year})
        connect(date, &QComboBox::currentIndexChanged, this, [this] { CalcDate(); });
}

// Starts from today and lets the summaries window, when open, override the kind, year, track,
// month and day. It sets selectors and the fields they feed, and leaves the figures alone.
void SummaryAdjustWnd::Event_Open()
{
    const QDate today = app().clock().today();
    int typeRow = 0, monthRow = SummaryDisplay::monthRowOf(today.month());
    QString year = QString::number(today.year());
    int track = 0;
    int day = 0;
    if (SummariesWnd::exists()) {
        SummariesWnd& summaries = SummariesWnd::instance();
        typeRow = summaries.Type->currentIndex();
        // The year and the track go over by what they say, not by where they stand in the list.
        year = summaries.Year->currentText();
        track = SummaryDisplay::trackValue(summaries.Track->currentText());
        const int rows = summaries.SumList->ListCount();
        if (rows > 0) {
            int row = summaries.SumList->ListIndex();
            // With no row selected, the last listed row gives the date.
            if (row < 0 || row >= rows)
                row = rows - 1;
            const QString date = summaries.listedRecord(row).value(1);
            day = SummaryAdjust::ExtractDay(date);
            if (summaries.Month->currentIndex() == 12) {
                // A school-year listing names a month in each row's date.
                const int month = date.section(QLatin1Char('-'), 1, 1).toInt();
                if (month >= 1 && month <= 12)
                    monthRow = SummaryDisplay::monthRowOf(month);
            }
        }
        // A listing of a single month decides the month itself; the row's own month counts for the
        // school-year listing.
        if (summaries.Month->currentIndex() >= 0 && summaries.Month->currentIndex() < 12)
            monthRow = summaries.Month->currentIndex();
    }
    // ExtractDay gives 0 for a date without a day, and day is still 0 when nothing is listed; both
    // fall back to today's day.
    if (day < 1 || day > 31)
        day = today.day();
    Type->setCurrentIndex(typeRow == 4 ? 4 : typeRow);
    Month->setCurrentIndex(monthRow);
    // A year outside the five offered falls back to row 3, which is the current year because the
    // list starts three years before it.
    const int yearRow = Year->findText(year);
    Year->setCurrentIndex(yearRow >= 0 ? yearRow : 3);
    int trackRow = 0;
    // The list holds just the tracks in use, so a track's row can differ from its number and is
    // searched by value. A track not found leaves row 0, all entries.
    for (int r = 0; r < Track->count(); ++r)
        if (SummaryDisplay::trackValue(Track->itemText(r)) == track)
            trackRow = r;
    Track->setCurrentIndex(trackRow);
    Day->setCurrentIndex(day);
    // Setting a selector to the row it already shows sends no signal, as with Lunch at row 0, so
    // the fields are written here directly as well.
    AdjField(1)->setText(Type->currentText().left(1));
    AdjField(19)->setText(QString::number(SummaryDisplay::trackValue(Track->currentText())));
    CalcDate();
    // Set last, so that the selector changes above do not make the Type handler compute Meals and
    // Total.
    m_opened = true;
}

QStringList SummaryAdjustWnd::fieldTexts() const
{
    // The empty first entry makes the list index equal the field number, as the SummaryAdjust
    // functions expect.
    QStringList fields{QString()};
    for (int k = 1; k <= 21; ++k)
        fields << m_fields[k]->text();
    return fields;
}

void SummaryAdjustWnd::CalcDate()
{
    AdjField(2)->setText(SummaryAdjust::CalcDate(Year->currentText(), Month->currentIndex(), Day->currentText()));
}

// Overwrites Meals and Total whatever they held, including figures typed by hand.
void SummaryAdjustWnd::Calculate()
{
    const auto [meals, total] = SummaryAdjust::Calculate(fieldTexts());
    AdjField(17)->setText(meals);
    AdjField(18)->setText(total);
}

bool SummaryAdjustWnd::eventFilter(QObject* watched, QEvent* event)
{
    // Entry 0 of m_fields is null and so is the cast of anything but a line edit, so a foreign
    // object is found at 0; that is why k must be above 0.
    const int k = static_cast<int>(m_fields.indexOf(qobject_cast<QLineEdit*>(watched)));
    // By key release the field already holds the new text, which a key press would not yet show.
    if (event->type() == QEvent::KeyRelease && k > 0) {
        // For kinds other than deposits, a key released in any field recomputes both results, so
        // text typed into Meals or Total is replaced at once.
        if (AdjField(1)->text() != QLatin1String("D")) {
            Calculate();
        } else {
            // A deposit record's Total moves with its amounts as they are typed, keeping what no
            // amount carries (a Total typed by hand or stored, a family deposit without a status).
            const QStringList fields = fieldTexts();
            // Typing in Total itself is not a change of an amount, so a Total entered by hand
            // stands.
            if (SummaryAdjust::isDepositTotalField(k)) {
                AdjField(17)->setText(QStringLiteral("0"));
                AdjField(18)->setText(SummaryAdjust::movedDepositTotal(fields, m_depositColumns));
            }
            // The base moves on only when every amount can be read. While one is half typed the
            // last good sum stays, and the next readable state moves the Total by the whole
            // difference.
            if (const std::optional<qint64> columns = SummaryAdjust::depositColumns(fields))
                m_depositColumns = columns;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Call this after the fields are filled, since the base sum is taken from what they show. A list
// of the wrong length is kept as empty rather than compared column by column out of step.
void SummaryAdjustWnd::takeRow(const QString& rowid, const QStringList& listed)
{
    rowID->setText(rowid);
    // Not a read of the row now: the fields show the list, and a correction made since the list
    // was read must stop the save, not be written over.
    m_loaded = listed.size() == SummaryAdjust::recordColumns().size() ? listed : QStringList();
    // The Total shown is the record's own: a change of its amounts moves it from here.
    m_depositColumns = SummaryAdjust::depositColumns(fieldTexts());
}

// Empties the selector-fed fields too, while the selectors, rowID and the loaded copy keep their
// values. A save after refilling therefore still replaces the row that was opened.
void SummaryAdjustWnd::BtnClear_Action()
{
    for (int k = 1; k <= 21; ++k)
        m_fields[k]->clear();
    // Without a base, the next amount typed sets the Total to the plain sum of the amounts.
    m_depositColumns.reset();
}

// Checks the texts, stores them and reports the outcome. The window closes only when the record
// was stored; otherwise the typed texts stay for another try.
void SummaryAdjustWnd::BtnSave_Action()
{
    App& a = app();
    const QStringList fields = fieldTexts();
    const QString problem = SummaryAdjust::check(fields);
    if (!problem.isEmpty()) {
        a.ui().message(problem);
        return;
    }
    if (!a.RDB)
        return;
    switch (SummaryAdjust::save(*a.RDB, SummaryAdjust::record(fields), rowID->text(), m_loaded)) {
    case SummaryAdjust::SaveOutcome::Stored:
        close();
        break;
    case SummaryAdjust::SaveOutcome::Gone:
        a.ui().message(QStringLiteral("The summary entry was deleted at another station since it was opened here. "
                                      "Nothing was saved."));
        break;
    case SummaryAdjust::SaveOutcome::ChangedElsewhere:
        a.ui().message(QStringLiteral("The summary entry was changed at another station since it was opened here. "
                                      "Nothing was saved: open it again from the list to see it as it is now."));
        break;
    case SummaryAdjust::SaveOutcome::OtherRecord:
        a.ui().message(QStringLiteral("The summary entry opened here is no longer stored: another summary entry took its "
                                      "place at another station since it was opened here. Nothing was saved or "
                                      "deleted."));
        break;
    case SummaryAdjust::SaveOutcome::Failed:
        a.ui().message(QStringLiteral("Summary was not added"));
        break;
    }
    // Reached after every save attempt, failed ones included, so the list also shows what another
    // station changed. close() only schedules the deletion, so this object still exists here.
    SummariesWnd::instance().DisplaySummary();
}
