/*
 * Previews and prints ID cards for the rows of a list table held in m_table, with m_kind telling
 * families from accounts. The arrows move that table's own selection and DisplaySample draws the
 * selected row; printing walks through all rows in order. Both go through cardOf, which reads the
 * record afresh by its stored key, so a card carries the number and names held now, not those
 * listed. Event_Open must run before the first preview, since DisplaySample refuses to draw while
 * photo is null. A null m_table is treated as an empty list.
 */
#include "list_tools/id_card_window.h"

#include "app/app.h"
#include "list_tools/id_cards.h"
#include "platform/printer.h"
#include "list_reports/list_rows.h"
#include "store/account_support.h"
#include "store/vrn.h"
#include "ui/code_gui.h"
#include "ui/help_button_widget.h"
#include "ui/printing.h"
#include "ui/sortable_listbox_widget.h"
#include "ui/window_controls_gui.h"

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QToolButton>
#include <exception>

namespace {

// Becomes null by itself when the window is deleted on closing, which lets instance build a new
// one.
QPointer<IDCardWnd> g_idCardWindow;

using WindowControls::place;

QLabel* label(QWidget* parent, const char* name, const char* text, int left, int top, int width, int height,
              Qt::Alignment align)
{
    auto* l = place<QLabel>(parent, name, left, top, width, height);
    l->setText(QLatin1String(text));
    l->setAlignment(align);
    return l;
}

}  // namespace

IDCardWnd& IDCardWnd::instance()
{
    // Event_Open runs once for each new window, before it is shown; an open window is returned
    // untouched.
    if (!g_idCardWindow) {
        g_idCardWindow = new IDCardWnd;
        g_idCardWindow->Event_Open();
        g_idCardWindow->show();
    }
    return *g_idCardWindow;
}

bool IDCardWnd::exists()
{
    return !g_idCardWindow.isNull();
}

IDCardWnd::IDCardWnd() : QDialog(nullptr)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("IDCardWnd"));
    setWindowTitle(QStringLiteral("ID Card Viewer"));
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint);
    // Blocks the program's other windows while this one is open, so the user cannot change the
    // list under the preview.
    setWindowModality(Qt::ApplicationModal);
    resize(381, 237);
    setMinimumSize(64, 64);

    UpDownArrows1 = place<QWidget>(this, "UpDownArrows1", 30, 14, 13, 23);
    ArrowUp = place<QToolButton>(UpDownArrows1, "ArrowUp", 0, 0, 13, 11);
    ArrowUp->setArrowType(Qt::UpArrow);
    ArrowDown = place<QToolButton>(UpDownArrows1, "ArrowDown", 0, 12, 13, 11);
    ArrowDown->setArrowType(Qt::DownArrow);
    StaticText1 = label(this, "StaticText1", "Use arrows to scroll through cards.", 51, 14, 232, 20, Qt::AlignLeft);
    // The frame is one pixel larger than the card on each side, leaving its black border visible
    // around the picture.
    Rectangle1 = place<QFrame>(this, "Rectangle1", 20, 46, 254, 146);
    Rectangle1->setStyleSheet(QStringLiteral("background: white; border: 1px solid black;"));
    Card = place<QLabel>(this, "Card", 21, 47, 252, 144);
    StaticText2 = label(this, "StaticText2", "Top Adjust", 281, 40, 100, 20, Qt::AlignHCenter);
    TopAdjust = place<QLineEdit>(this, "TopAdjust", 295, 64, 70, 22);
    StaticText3 = label(this, "StaticText3", "L/R Adjust", 281, 82, 100, 20, Qt::AlignHCenter);
    LRAdjust = place<QLineEdit>(this, "LRAdjust", 296, 103, 70, 22);
    StaticText4 = label(this, "StaticText4",
                        "Positive values move printed cards down and to the right. Negative values move cards up and "
                        "to the left.",
                        281, 128, 100, 79, Qt::AlignLeft);
    StaticText4->setWordWrap(true);
    StaticText4->setFont(QFont(QStringLiteral("Helvetica"), 10));
    PictureButton1 = new HelpButton(this);
    PictureButton1->setObjectName(QStringLiteral("PictureButton1"));
    PictureButton1->setGeometry(12, 208, 19, 19);
    BevelButton1 = place<QPushButton>(this, "BevelButton1", 55, 208, 147, 22);
    BevelButton1->setText(QStringLiteral("Print Cards"));
    // In a dialog a push button is auto-default unless told otherwise, and Enter in an adjust
    // field could then start a print.
    BevelButton1->setAutoDefault(false);
    IncludeTeacher = place<QCheckBox>(this, "IncludeTeacher", 214, 210, 160, 20);
    IncludeTeacher->setText(QStringLiteral("Include Class Name"));
    // The box is read at each drawing and has no handler of its own here, so a change shows in the
    // preview at the next arrow press.
    IncludeTeacher->setChecked(true);

    connect(ArrowUp, &QToolButton::clicked, this, &IDCardWnd::UpDownArrows1_Up);
    connect(ArrowDown, &QToolButton::clicked, this, &IDCardWnd::UpDownArrows1_Down);
    connect(BevelButton1, &QPushButton::clicked, this, &IDCardWnd::BevelButton1_Action);
}

IDCardWnd::~IDCardWnd() = default;

void IDCardWnd::Event_Open()
{
    Code::CenterStage(this);
    // A blank white card makes photo non-null, which DisplaySample takes as its sign that the
    // window is ready.
    photo = QImage(IdCards::CardWidth, IdCards::CardHeight, QImage::Format_RGB32);
    photo.fill(Qt::white);
}

QStringList IDCardWnd::rowCells(int row) const
{
    // Needs a non-null m_table; callers get their row from that table, so a valid row implies one.
    // All cells are read, the hidden ones too, because the stored key is the last of them.
    QStringList cells;
    for (int c = 0; c < ListRows::Count; ++c)
        cells << m_table->Cell(row, c);
    return cells;
}

bool IDCardWnd::cardOf(int row, IdCards::Card* card, QImage* picture, QString* why) const
{
    // Loads the record into the App's current family or account fields and copies the card from
    // there, so each call replaces the record the App holds. On failure card and picture are left
    // alone, and why, when asked for, gets the reason if a database is open.
    App& a = app();
    const QStringList cells = rowCells(row);
    // Any kind other than "Families", letter case ignored, is looked up as an account.
    const bool families = m_kind.compare(QLatin1String("Families"), Qt::CaseInsensitive) == 0;
    const qint64 key = cells.value(ListRows::StoredKey).toLongLong();
    // Looked up by key because a number may have passed to another record since the list was made.
    const bool found = a.RDB && (families ? a.RDB->FamilyGetByKey(key) : a.RDB->GetRecordByKey(key));
    if (!found) {
        if (why && a.RDB)
            *why = VRN::PassedOver(families, cells.value(ListRows::ID),
                                   a.RDB->ListedRecordNow(families, key,
                                                          AccountSupport::accountNumber(cells.value(ListRows::ID)).value_or(0)));
        return false;
    }
    // A family has no photo of its own.
    if (families) {
        *card = {a.FamID, a.FamLast, a.FamFirst, QString()};
        *picture = QImage();
    } else {
        *card = {a.ID, a.Last, a.First, a.Teacher};
        *picture = a.RDB->GetImage(a.ID);
    }
    return true;
}

void IDCardWnd::UpDownArrows1_Down()
{
    const int count = m_table ? m_table->ListCount() : 0;
    // With no row selected the index is -1, so the first press of the down arrow selects row 0. On
    // the last of 10 rows, 9 + 1 < 10 fails and it beeps twice instead.
    const int at = m_table ? m_table->ListIndex() : -1;
    if (at + 1 < count) {
        m_table->SetListIndex(at + 1);
    } else {
        app().ui().beep();
        app().ui().beep();
    }
    DisplaySample();
}

void IDCardWnd::UpDownArrows1_Up()
{
    const int at = m_table ? m_table->ListIndex() : -1;
    // Row 0 and no selection (-1) both fail this test, so the selection stays and two beeps sound.
    if (at - 1 > -1) {
        m_table->SetListIndex(at - 1);
    } else {
        app().ui().beep();
        app().ui().beep();
    }
    DisplaySample();
}

void IDCardWnd::DisplaySample()
{
    // Null only until Event_Open has made the blank card.
    if (photo.isNull()) {
        app().ui().message(QStringLiteral("no photo exists"));
        return;
    }
    // Without a selected row there is no account to draw: the card stays as it was.
    const int row = m_table ? m_table->ListIndex() : -1;
    if (row < 0)
        return;
    App& a = app();
    IdCards::Card card;
    if (!cardOf(row, &card, &PhotoPic, nullptr)) {
        // Its record is gone: no card to show.
        PhotoPic = QImage();
        // A blank card replaces the last one, so the preview does not show another record's card
        // beside the selected row.
        photo = QImage(IdCards::CardWidth, IdCards::CardHeight, QImage::Format_RGB32);
        photo.fill(Qt::white);
        Card->setPixmap(QPixmap::fromImage(photo));
        a.ui().beep();
        return;
    }
    photo = IdCards::SampleCard(card, a.SchoolName, PhotoPic, IncludeTeacher->isChecked());
    Card->setPixmap(QPixmap::fromImage(photo));
}

void IDCardWnd::BevelButton1_Action()
{
    App& a = app();
    const int count = m_table ? m_table->ListCount() : 0;
    // The saved setup is only the start: this print's choice is never kept.
    QPageLayout layout = Printing::PageSetupPrefsLayout().value_or(QPageLayout());
    if (!a.printer().pageSetup(layout))
        return;
    // A layout without a valid page is passed on as no choice, and the margins below then count as
    // zero.
    const std::optional<QPageLayout> chosen = layout.isValid() ? std::optional<QPageLayout>(layout) : std::nullopt;
    Printing::NameJob(QStringLiteral("ID Cards"));
    auto g = Printing::OpenPrinter(chosen);
    if (!g)
        return;
    // Drawing starts at the printable area, so the negated margins lead back to the paper's edge;
    // the user's adjustments are then handed in as text.
    const QMarginsF margins = chosen ? chosen->margins(QPageLayout::Point) : QMarginsF();
    const int left = IdCards::SheetOrigin(-margins.left(), 54, LRAdjust->text());
    const int top = IdCards::SheetOrigin(-margins.top(), 36, TopAdjust->text());
    QStringList leftOut;
    try {
        // Counts cards printed, not rows read: if row 1 of three is left out, rows 0 and 2 take
        // slots 0 and 1 and the sheet has no gap.
        int slot = 0;
        for (int n = 0; n < count; ++n) {
            // Moves the selection along with the printing, so the last row is selected when the
            // loop is through.
            m_table->SetListIndex(n);
            IdCards::Card card;
            QImage picture;
            QString why;
            if (!cardOf(n, &card, &picture, &why)) {
                leftOut << why;
                continue;
            }
            // The window previews each card as it is printed.
            PhotoPic = picture;
            photo = IdCards::SampleCard(card, a.SchoolName, PhotoPic, IncludeTeacher->isChecked());
            Card->setPixmap(QPixmap::fromImage(photo));
            // The page is turned just before the first card that needs it, not after a full one,
            // so a count that exactly fills the last page adds no blank sheet.
            if (slot > 0 && slot % IdCards::PerPage == 0)
                g->nextPage();
            // The slot on the page is worked out from the running count, which is raised only
            // after use.
            const QPoint offset = IdCards::SlotOffset(slot++);
            IdCards::DrawCard(*g, card, a.SchoolName, picture, left + offset.x(), top + offset.y(),
                              IdCards::PrintedPhotoLeft, IncludeTeacher->isChecked());
        }
    } catch (const std::exception&) {
        a.ui().message(QStringLiteral("Got an unhandlednilexception"));
    }
    // Reached after an exception too, so the job is ended in either case and the records left out
    // until then are still named.
    g->end();
    if (!leftOut.isEmpty())
        a.ui().message(QStringLiteral("No card was printed for ") + QString::number(leftOut.size()) +
                       (leftOut.size() == 1 ? QStringLiteral(" listed record: ") : QStringLiteral(" listed records: ")) +
                       leftOut.join(QStringLiteral("; ")) + QLatin1Char('.'));
}
