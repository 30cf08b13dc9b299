/*
 * Loads a photo, lets the user frame it with the arrow keys and stores the framed part for the
 * linked account. LoadImage reads the file, GetPic_Action keeps the full-size image in App.pic,
 * and DrawPicture scales it into frame, which PhotoCanvas paints. The palette supplies the link
 * through AccountLink and linkKey, and in folder mode the next file name as well. Send_Action
 * needs both a link and a scaled photo, and drops the link once the photo is stored. Most handlers
 * end in focusView(), since the zoom and move keys arrive through the canvas.
 */
#include "photos/size_and_send_window.h"

#include "app/app.h"
#include "photos/picture_file.h"
#include "photos/sas_link_window.h"
#include "store/account_support.h"
#include "store/vrn.h"
#include "ui/code_gui.h"
#include "ui/help_button_widget.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPalette>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>

namespace {

QPointer<SizeAndSend> g_window;

// The view: the scaled photo at its position, framed by a one-point line.
class PhotoCanvas : public QWidget {
public:
    explicit PhotoCanvas(SizeAndSend* owner) : QWidget(owner), m_owner(owner)
    {
        // Without a focus policy a plain widget takes no focus by click or Tab; the arrow keys
        // reach keyPressEvent only while the canvas has it.
        setFocusPolicy(Qt::StrongFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), Qt::white);
        // The photo's top left corner lies at XScroll, YScroll within the view, and the painter
        // clips what falls outside. An XScroll of -40 puts the photo's 40 leftmost columns out of
        // view.
        const PhotoFrame& f = m_owner->frame;
        if (!f.Sizepic.isNull())
            p.drawImage(QPoint(static_cast<int>(f.XScroll), static_cast<int>(f.YScroll)), f.Sizepic);
        p.setPen(palette().color(QPalette::Highlight));
        // A one-point outline covers one pixel more than the width and height given, so the -1
        // keeps the right and bottom lines inside the widget.
        p.drawRect(0, 0, width() - 1, height() - 1);
    }
    void keyPressEvent(QKeyEvent* event) override
    {
        m_owner->Event_KeyDown(event->key());
        // Ignored even after it was acted on, so the key also travels on to the parent widget.
        event->ignore();
    }

private:
    SizeAndSend* m_owner;
};

QPushButton* button(QWidget* parent, const char* name, const QString& caption, int left, int top, int width)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    b->setGeometry(left, top, width, 22);
    return b;
}

QLabel* label(QWidget* parent, const char* name, const QString& text, int left, int top, int width)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    l->setGeometry(left, top, width, 20);
    return l;
}

}  // namespace

SizeAndSend& SizeAndSend::instance()
{
    if (!g_window) {
        g_window = new SizeAndSend;
        g_window->show();
        g_window->move(130, g_window->y());
        Code::CenterStage(g_window);
        // Comes last, when the window has been shown and moved, because the palette is placed by
        // the window's frame.
        g_window->placePalette();
    }
    return *g_window;
}

bool SizeAndSend::exists()
{
    return !g_window.isNull();
}

SizeAndSend::SizeAndSend() : QWidget(nullptr)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Photo Size and Send"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(350, 619);

    auto* Rectangle1 = new QWidget(this);
    Rectangle1->setObjectName(QStringLiteral("Rectangle1"));
    Rectangle1->setGeometry(22, 14, 306, 346);
    // The selector matches the object name set above; with another name the border and background
    // would be lost.
    Rectangle1->setStyleSheet(QStringLiteral("#Rectangle1 { background: white; border: 2px solid black; }"));
    Rectangle1->setAttribute(Qt::WA_StyledBackground);
    Canvas1 = new PhotoCanvas(this);
    Canvas1->setObjectName(QStringLiteral("Canvas1"));
    // Made after Rectangle1 and so lies on top of it. A view of 300 x 340 at 25, 17 leaves 3
    // pixels on each side of the 306 x 346 rectangle: 2 of border and 1 of white.
    Canvas1->setGeometry(25, 17, PhotoFrame::ViewWidth, PhotoFrame::ViewHeight);

    GetPic = button(this, "GetPic", QStringLiteral("Get Single Picture"), 22, 378, 150);
    KeepSettings = new QCheckBox(QStringLiteral("Keep Settings"), this);
    KeepSettings->setObjectName(QStringLiteral("KeepSettings"));
    KeepSettings->setGeometry(190, 378, 140, 22);
    KeepSettings->setChecked(true);
    GetFolder = button(this, "GetFolder", QStringLiteral("Locate Picture Folder"), 22, 410, 150);
    Send = button(this, "Send", QStringLiteral("Send Picture"), 190, 410, 138);
    StaticText1 = label(this, "StaticText1", QStringLiteral("Picture:"), 22, 450, 70);
    Photo = label(this, "Photo", QString(), 96, 450, 232);
    StaticText2 = label(this, "StaticText2", QStringLiteral("Account:"), 22, 476, 70);
    AccountLink = label(this, "AccountLink", QString(), 96, 476, 232);
    BackToSingle = button(this, "BackToSingle", QStringLiteral("Back To Single"), 22, 560, 150);
    Clear = button(this, "Clear", QStringLiteral("Clear"), 190, 560, 138);
    PictureButton1 = new HelpButton(this);
    PictureButton1->setObjectName(QStringLiteral("PictureButton1"));
    PictureButton1->setGeometry(4, 596, 19, 19);
    // Never seen by the user: the text of this hidden label is where the zoom is kept. DrawPicture
    // and Event_KeyDown read it through PhotoFrame::zoomValue.
    Size = label(this, "Size", QStringLiteral("Untitled"), 250, 596, 80);
    Size->hide();

    connect(GetPic, &QPushButton::clicked, this, &SizeAndSend::GetPic_Action);
    connect(GetFolder, &QPushButton::clicked, this, &SizeAndSend::GetFolder_Action);
    connect(Send, &QPushButton::clicked, this, &SizeAndSend::Send_Action);
    connect(Clear, &QPushButton::clicked, this, &SizeAndSend::Clear_Action);
    connect(BackToSingle, &QPushButton::clicked, this, &SizeAndSend::BackToSingle_Action);
    // setChecked() from code does not emit clicked, so setting the box by program leaves the
    // framing alone.
    connect(KeepSettings, &QCheckBox::clicked, this, &SizeAndSend::KeepSettings_Action);

    GetSingle = true;
    frame.resetPic();
    // Opens the palette if there is none yet. g_window is still null here, so code run while the
    // palette is built must not ask for SizeAndSend::instance().
    SASLink& p = SASLink::instance();
    p.resize(SASLink::NarrowWidth, p.height());
}

SizeAndSend::~SizeAndSend() = default;

// Hides QWidget::palette() inside this class: a plain palette() here means the account window, not
// the colours, and creates that window if it was closed.
SASLink& SizeAndSend::palette()
{
    return SASLink::instance();
}

void SizeAndSend::placePalette()
{
    // By the frames: a window manager's border and title bar lie outside width(), and the
    // palette's own frame is what move() places.
    if (SASLink::exists()) {
        const QRect frame = frameGeometry();
        // QRect::right() is the last column inside the frame, so + 3 leaves a gap of two pixels. A
        // frame 350 wide at x 130 ends at 479 and the palette starts at 482.
        SASLink::instance().move(frame.right() + 3, frame.top());
    }
}

bool SizeAndSend::event(QEvent* event)
{
    const bool handled = QWidget::event(event);
    // A window manager frames and places the window after it is shown, and tells of its frame
    // only then; the palette follows each of these steps, not only a move.
    switch (event->type()) {
    case QEvent::Show:
    case QEvent::Resize:
    case QEvent::WindowActivate:
    case QEvent::ActivationChange:
        placePalette();
        break;
    default:
        break;
    }
    return handled;
}

void SizeAndSend::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    placePalette();
}

void SizeAndSend::closeEvent(QCloseEvent* event)
{
    // Asked first, since instance() would otherwise build a palette only to close it.
    if (SASLink::exists())
        SASLink::instance().close();
    QWidget::closeEvent(event);
}

void SizeAndSend::focusView()
{
    Canvas1->setFocus();
}

QImage SizeAndSend::LoadImage()
{
    App& a = app();
    QString path;
    if (GetSingle) {
        path = a.ui().openFile(QStringLiteral("Get Single Picture"), a.paths().documentsFolder(),
                               QStringLiteral("jpg files (*.jpg *.jpeg);;Image Files (*.bmp *.gif)"));
        if (path.isEmpty())
            return {};
    } else {
        SASLink& p = palette();
        if (p.photoNames().isEmpty()) {
            a.ui().beep();
            a.ui().beep();
            return {};
        }
        // Tested before a name is taken: a cancelled folder choice empties PhotoFolder while names
        // may still be listed, and those must not be used up without a folder.
        if (PhotoFolder.isEmpty())
            return {};
        // Taken off before the file is read, so an unreadable file is reported once and the next
        // try goes on to the following name.
        const QString name = p.takeFirstPhoto();
        path = QDir(PhotoFolder).filePath(name);
    }
    // The name shows only for a picture that was read whole; anything else is said in words.
    QString why;
    const PictureFile::Picture picture = PictureFile::read(path, &why);
    if (picture.isNull()) {
        Photo->clear();
        a.ui().message(PictureFile::notAPictureMessage(path, why));
        return {};
    }
    Photo->setText(QFileInfo(path).fileName());
    return picture.image;
}

QImage SizeAndSend::DrawPicture()
{
    // Scales from the full-size App.pic each time, not from the last scaled copy, so zooming in
    // and out does not add up losses. update() only asks for a repaint, which then paints
    // frame.Sizepic.
    const QImage scaled = frame.DrawPicture(app().pic, PhotoFrame::zoomValue(Size->text()));
    Canvas1->update();
    return scaled;
}

void SizeAndSend::GetPic_Action()
{
    // A null image covers a cancelled dialog, an empty list and an unreadable file alike; App.pic
    // and the framing then stay as they were.
    const QImage picture = LoadImage();
    if (picture.isNull()) {
        focusView();
        return;
    }
    app().pic = picture;
    // Has to come before DrawPicture, so that the new photo is scaled and placed from the reset
    // framing and not from the last photo's.
    if (!KeepSettings->isChecked())
        resetPic();
    DrawPicture();
    focusView();
    SASLink& p = palette();
    p.Accounts->clearSelection();
    p.Photos->clearSelection();
}

void SizeAndSend::GetFolder_Action()
{
    App& a = app();
    // Cancelling gives an empty path, which replaces the former folder too. The palette is widened
    // in either case, but the listed names and GetSingle change only further down.
    PhotoFolder = a.ui().chooseFolder(QStringLiteral("Original Photo Folder"), a.paths().documentsFolder());
    BackToSingle->show();
    SASLink& p = palette();
    p.resize(SASLink::WideWidth, p.height());
    if (PhotoFolder.isEmpty()) {
        focusView();
        return;
    }
    const QStringList entries =
        QDir(PhotoFolder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
    p.setPhotoNames({});
    if (!entries.isEmpty()) {
        QStringList names;
        // QDir::Hidden brings in names that begin with a dot; they are dropped here and never
        // offered as photos.
        for (const QString& e : entries)
            if (!e.startsWith(QLatin1Char('.')))
                names << e;
        p.setPhotoNames(names);
        // From now on LoadImage takes its names from the palette and no longer opens the file
        // dialog, until BackToSingle_Action sets this back.
        GetSingle = false;
        GetPic->setText(QStringLiteral("Get Next Photo"));
    }
    focusView();
}

void SizeAndSend::Send_Action()
{
    App& a = app();
    const QString link = AccountLink->text();
    // Two beeps mean that no account is linked, a single one below that there is no photo to send.
    if (link.isEmpty()) {
        a.ui().beep();
        a.ui().beep();
        focusView();
        return;
    }
    if (frame.Sizepic.isNull()) {
        a.ui().beep();
        focusView();
        return;
    }
    // Encoded in memory: no work file that another photo or another program could change.
    currentImage = VRN::EncodeJpeg(frame.framed(), -1);
    // "1042--Ann Lee" has its first "--" at 4, which leaves "1042". Because the first mark counts,
    // a "--" within the name does no harm.
    const qsizetype cut = link.indexOf(QStringLiteral("--"));
    const QString id = cut < 0 ? link : link.left(cut);
    // The store is called only when it is there and the encoding gave some bytes. linkKey says
    // which account is meant, and the ID goes along as a number, or 0 when it is not one.
    const VRN::FormSaved saved =
        a.RDB && !currentImage.isEmpty()
            ? a.RDB->SetPictureOfKey(linkKey, AccountSupport::accountNumber(id).value_or(0), currentImage)
            : VRN::FormSaved{};
    if (saved.result == VRN::FormSaved::OtherRecord || saved.result == VRN::FormSaved::Missing) {
        // The account linked is gone: another child's photo is never replaced in its place.
        a.ui().message(saved.result == VRN::FormSaved::OtherRecord
                           ? VRN::NowAnother(id, QStringLiteral("student's account"), QStringLiteral("stored"))
                           : VRN::NoLonger(QStringLiteral("account"), id, QStringLiteral("stored")));
        // The dead link is dropped so that Send can't be tried on it again. The photo and its
        // framing stay, ready for another account to be linked.
        AccountLink->clear();
        linkKey = 0;
        Send->hide();
        focusView();
        return;
    }
    if (saved.result != VRN::FormSaved::Saved) {
        // Here the link and the button are kept, so the user can press Send again without picking
        // the account anew.
        a.ui().message(QStringLiteral("The photo was not stored for account ") + id + QLatin1Char('.'));
        focusView();
        return;
    }
    // Filled when the account has another number than the one linked. The photo is already stored
    // at this point; the message only tells the user under which number.
    if (!saved.numberNow.isEmpty())
        a.ui().message(VRN::NowNumbered(QStringLiteral("account"), id, saved.numberNow,
                                        QStringLiteral("the photo was stored under ") + saved.numberNow +
                                            QLatin1Char('.')));
    // With the link gone the same photo can't be stored a second time by mistake. Send stays
    // hidden until SASLink::link() shows it for the next account.
    AccountLink->clear();
    linkKey = 0;
    Photo->clear();
    Send->hide();
    focusView();
}

// Forgets the photo's name and the link, always text and key together. App.pic and the framing are
// left alone, so the photo stays in view.
void SizeAndSend::Clear_Action()
{
    Photo->clear();
    AccountLink->clear();
    linkKey = 0;
    focusView();
}

// PhotoFolder and the listed names are kept; narrowing the palette just puts the photo list out of
// sight.
void SizeAndSend::BackToSingle_Action()
{
    BackToSingle->hide();
    GetSingle = true;
    GetPic->setText(QStringLiteral("Get Single Picture"));
    SASLink& p = palette();
    p.resize(SASLink::NarrowWidth, p.height());
    focusView();
}

void SizeAndSend::KeepSettings_Action()
{
    if (KeepSettings->isChecked()) {
        resetPic();
        Canvas1->update();
    }
}

// Shift with Left or Right zooms, the arrows alone move the photo. The modifiers come from the Ui
// because only the key code is passed in.
bool SizeAndSend::Event_KeyDown(int key)
{
    App& a = app();
    if (a.ui().shiftDown()) {
        if (key != Qt::Key_Left && key != Qt::Key_Right)
            return false;
        if (a.pic.isNull())
            return false;
        // One step per key: from 2, Left gives 1 and Right gives 3. Both limits, -MaxZoom and
        // MaxZoom, can still be reached; a step beyond them beeps and leaves Size unchanged.
        const int zoom = PhotoFrame::zoomValue(Size->text()) + (key == Qt::Key_Left ? -1 : 1);
        if (zoom < -PhotoFrame::MaxZoom || zoom > PhotoFrame::MaxZoom) {
            a.ui().beep();
            return false;
        }
        // Written before DrawPicture is called, which reads the zoom back from this text.
        Size->setText(QString::number(zoom));
        DrawPicture();
        return false;
    }
    const bool control = a.ui().controlDown();
    PhotoFrame::Move move;
    switch (key) {
    case Qt::Key_Up: move = PhotoFrame::Move::Up; break;
    case Qt::Key_Down: move = PhotoFrame::Move::Down; break;
    case Qt::Key_Left:
        // Control with Left or Right does nothing, without a beep; with Up or Down it makes no
        // difference.
        if (control)
            return false;
        move = PhotoFrame::Move::Left;
        break;
    case Qt::Key_Right:
        if (control)
            return false;
        move = PhotoFrame::Move::Right;
        break;
    default: return false;
    }
    // The frame decides whether the move is possible, and a refused one is answered with a beep.
    if (!frame.move(move))
        a.ui().beep();
    Canvas1->update();
    return false;
}
