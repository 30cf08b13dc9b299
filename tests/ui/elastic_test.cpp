// Proportional resizing: the records taken at opening, the resize arithmetic, the aspect lock,
// the error report and the panel and canvas classes.
#include "support/app_fixture.h"
#include "ui/elastic_canvas_widget.h"
#include "ui/elastic_container_control_widget.h"
#include "ui/elastic_window.h"
#include "ui/line_widget.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Runs the queue three times, because handling one event can post others, such as a repaint or a
// layout request, which a single round may leave waiting.
void settle()
{
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
}

// Cuts the size to whole points, so a font of 11.9 points reads as 11. A font sized in pixels
// would read as -1.
int textSize(QWidget* w)
{
    return static_cast<int>(w->font().pointSizeF());
}

TEST(ElasticMath, FactorsAndScaling)
{
    struct Case {
        qint64 current, initial, value, expected;
    };
    // Factors are whole percentages and both divisions drop the fraction. 1000 of 800 gives 125,
    // and 30 * 125 / 100 = 37.5 becomes 37. 799 of 800 gives 99, not 99.875, so 700 becomes 693.
    // Negative values are cut toward zero: -15 at 150 percent is -22.5 and becomes -22.
    const Case cases[] = {
        {1000, 800, 30, 37}, {1000, 800, 95, 118}, {799, 800, 700, 693}, {1200, 800, -15, -22},
        {800, 800, 123, 123}, {400, 800, 9, 4},
        // A recorded size of 0: the factor is the current size itself.
        {640, 0, 100, 640},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ElasticMath::scaled(ElasticMath::factor(c.current, c.initial), c.value), c.expected)
            << c.current << "/" << c.initial << " of " << c.value;
    EXPECT_EQ(ElasticMath::factor(799, 800), 99);
    // The flag says whether fonts scale at all. With it the factors 150 and 120 give 120, without
    // it the result is 100, which leaves text as recorded.
    EXPECT_EQ(ElasticMath::textFactor(150, 120, true), 120);
    EXPECT_EQ(ElasticMath::textFactor(150, 120, false), 100);
    // 15.6 is cut to 15, and 11.4 in the next line to 11. Nothing is rounded up.
    EXPECT_EQ(ElasticMath::scaled(120, 13), 15);
    EXPECT_EQ(ElasticMath::scaled(95, 12), 11);
    // 1000 / 1.5 is 666.67, also cut.
    EXPECT_EQ(ElasticMath::lockedHeight(1000, 1.5), 666);
}

// Only assigning 0 turns it into 13. A record whose size was never set still reads 0, and a
// negative size is kept as it is.
TEST(ElasticWindowControlRecord, TextSizeZeroIsThirteen)
{
    ElasticWindowControl r;
    EXPECT_EQ(r.TextSize(), 0);
    r.setTextSize(0);
    EXPECT_EQ(r.TextSize(), 13);
    r.setTextSize(-4);
    EXPECT_EQ(r.TextSize(), -4);
    // A placeholder carries an ordinary control type, so code that walks the records has to ask
    // NotARec() before it trusts ControlType().
    const ElasticWindowControl blank = ElasticWindowControl::placeholder();
    EXPECT_TRUE(blank.NotARec());
    EXPECT_EQ(blank.ControlType(), ElasticWindowControl::BevelButton);
    EXPECT_EQ(blank.TextSize(), 13);
    EXPECT_FALSE(blank.Visible());
}

// A line whose end points cannot be read.
class BrokenLine : public Line {
public:
    using Line::Line;
    // Thrown while the window takes its records at opening, which is how one control can fail
    // without the others being at fault.
    int X1() const override { throw std::runtime_error("the line's end point cannot be read"); }
};

// A container with one button of known geometry. The button belongs to the panel, so its
// coordinates are relative to the panel and it is scaled by the panel's factors, not by those of
// the window around it.
class Panel : public ElasticContainerControl {
public:
    explicit Panel(QWidget* parent) : ElasticContainerControl(parent)
    {
        button = new QPushButton(QStringLiteral("Chips"), this);
        button->setObjectName(QStringLiteral("chips"));
        button->setGeometry(10, 10, 40, 20);
    }
    QPushButton* button;
    int opens = 0;

protected:
    void Open() override { ++opens; }
};

class TestWindow : public ElasticWindow {
public:
    explicit TestWindow(bool brokenLine = false)
    {
        // The size at opening is the 100 percent that later factors refer to, so the expected
        // numbers depend on 800 by 600.
        resize(800, 600);
        button = make<QPushButton>("button", QRect(30, 50, 95, 20));
        QFont f = button->font();
        f.setPointSize(12);
        button->setFont(f);
        // Gets no font of its own, unlike the button, so its record falls back to 13.
        label = make<QLabel>("label", QRect(700, 100, 60, 20));
        timer = new QTimer(this);
        timer->setObjectName(QStringLiteral("timer"));
        field = make<QLineEdit>("field", QRect(10, 200, 100, 22));
        f.setPointSizeF(11.9);
        field->setFont(f);
        combo = make<QComboBox>("combo", QRect(10, 240, 100, 22));
        // Being editable is what makes this one a ComboBox record, while the popup below becomes a
        // PopupMenu.
        combo->setEditable(true);
        popup = make<QComboBox>("popup", QRect(10, 280, 100, 22));
        line = brokenLine ? new BrokenLine(this) : new Line(this);
        line->setObjectName(QStringLiteral("line"));
        line->setEndPoints(10, 20, 110, 20);
        canvas = make<ElasticCanvas>("canvas", QRect(0, 0, 100, 67));
        group = make<QGroupBox>("group", QRect(300, 300, 200, 100));
        // A child of the group, not of the window. Its record follows directly after the group's,
        // and its position is relative to the group.
        check = new QCheckBox(QStringLiteral("Blocked"), group);
        check->setObjectName(QStringLiteral("check"));
        check->setGeometry(10, 20, 80, 20);
        // Starts left of the window's edge to exercise negative coordinates.
        edge = make<QLabel>("edge", QRect(-15, 500, 50, 20));
        panel = new Panel(this);
        panel->setObjectName(QStringLiteral("panel"));
        panel->setGeometry(100, 400, 200, 100);
        // Hidden explicitly, so showing the window does not show the panel and its record says not
        // visible.
        panel->hide();
    }
    template <typename W>
    W* make(const char* name, const QRect& r)
    {
        auto* w = new W(this);
        w->setObjectName(QString::fromLatin1(name));
        w->setGeometry(r);
        return w;
    }
    QPushButton* button;
    QLabel* label;
    QTimer* timer;
    QLineEdit* field;
    QComboBox* combo;
    QComboBox* popup;
    Line* line;
    ElasticCanvas* canvas;
    QGroupBox* group;
    QCheckBox* check;
    QLabel* edge;
    Panel* panel;
    int opens = 0;
    QSize openSize;

protected:
    // A size set in here must count as a resize from the recorded layout, not as the layout
    // itself.
    void Open() override
    {
        ++opens;
        if (openSize.isValid())
            resize(openSize);
    }
};

class ElasticTest : public AppFixture {
protected:
    void sizeTo(QWidget& w, int width, int height)
    {
        w.resize(width, height);
        settle();
    }
};

// Records follow the creation order, with children directly after their parent. The panel's button
// has no record here, because the panel looks after its own controls.
TEST_F(ElasticTest, OpeningRecordsEveryControlInOrder)
{
    TestWindow w;
    w.show();
    settle();
    EXPECT_EQ(w.opens, 1);
    const auto& r = w.elastic().m_aControls;
    using K = ElasticWindowControl;
    // -1 marks the place where a placeholder is expected.
    const qint64 kinds[] = {K::PushButton, K::Label, -1,           K::TextField, K::ComboBox, K::PopupMenu, K::Line,
                            K::Canvas,     K::GroupBox, K::CheckBox, K::Label,  K::Other};
    // Has to stop the test on a mismatch, because the loop indexes kinds by the number of records.
    ASSERT_EQ(r.size(), static_cast<int>(std::size(kinds)));
    for (int i = 0; i < r.size(); ++i) {
        if (kinds[i] == -1)
            EXPECT_TRUE(r[i].NotARec()) << i;  // the timer has no rectangle
        else
            EXPECT_EQ(r[i].ControlType(), kinds[i]) << i;
    }
    EXPECT_EQ(r[0].TextSize(), 12);
    EXPECT_EQ(r[1].TextSize(), 13);  // the system's size
    EXPECT_EQ(r[3].TextSize(), 11);  // 11.9 truncated
    EXPECT_EQ(r[6].Left(), 10);
    EXPECT_EQ(r[6].Top(), 20);
    // For a line, Width and Height hold the second end point (110, 20), not an extent. The line
    // runs from x = 10 and is only 100 long.
    EXPECT_EQ(r[6].Width(), 110);
    EXPECT_EQ(r[6].Height(), 20);
    EXPECT_EQ(r[6].TextSize(), 0);
    EXPECT_EQ(r[7].TextSize(), 13);
    EXPECT_FALSE(r[11].Visible());
    // The forced pass at opening gives the system-size label 13 points.
    EXPECT_EQ(textSize(w.label), 13);
    EXPECT_EQ(w.button->geometry(), QRect(30, 50, 95, 20));
    EXPECT_DOUBLE_EQ(w.aspectRatio(), 800.0 / 600.0);
    EXPECT_EQ(w.Version(), QStringLiteral("2.1"));
    EXPECT_TRUE(ui().messages.isEmpty());
}

// Each pass calculates from the opening records and not from the present geometry. The fractions
// cut at the sizes in between therefore do not add up, and 800 by 600 gives back the exact start.
TEST_F(ElasticTest, ResizeScalesAndResizingBackRestoresExactly)
{
    TestWindow w;
    w.show();
    settle();
    sizeTo(w, 1000, 600);
    EXPECT_EQ(w.button->geometry(), QRect(37, 50, 118, 20));
    // The height did not change, so the text factor stays at 100 although the width grew to 125
    // percent.
    EXPECT_EQ(textSize(w.button), 12);
    EXPECT_EQ(w.line->X1(), 12);
    EXPECT_EQ(w.line->X2(), 137);
    sizeTo(w, 799, 600);
    EXPECT_EQ(w.label->geometry().left(), 693);
    sizeTo(w, 1200, 720);
    // 720 of 600 is 120 percent: 13 becomes 15.6, cut to 15, and the button's 12 becomes 14.4, cut
    // to 14.
    EXPECT_EQ(textSize(w.label), 15);
    EXPECT_EQ(textSize(w.button), 14);
    EXPECT_EQ(w.edge->geometry().left(), -22);
    // The canvas is moved and sized but keeps its text size.
    EXPECT_EQ(w.canvas->geometry(), QRect(0, 0, 150, 80));
    // The panel inside the window follows, although it is hidden.
    EXPECT_EQ(w.panel->geometry(), QRect(150, 480, 300, 120));
    // Scaled by the panel's own change from 200 by 100 to 300 by 120, so 10, 10, 40, 20 become 15,
    // 12, 60, 24.
    EXPECT_EQ(w.panel->button->geometry(), QRect(15, 12, 60, 24));
    sizeTo(w, 400, 300);
    EXPECT_EQ(textSize(w.label), 6);
    sizeTo(w, 800, 600);
    EXPECT_EQ(w.button->geometry(), QRect(30, 50, 95, 20));
    EXPECT_EQ(w.check->geometry(), QRect(10, 20, 80, 20));
    EXPECT_EQ(w.panel->geometry(), QRect(100, 400, 200, 100));
    EXPECT_EQ(w.panel->button->geometry(), QRect(10, 10, 40, 20));
    EXPECT_EQ(textSize(w.button), 12);
    EXPECT_EQ(textSize(w.field), 11);
    EXPECT_EQ(w.line->X2(), 110);
    EXPECT_TRUE(ui().messages.isEmpty());
}

// With the key held the width decides and the height follows from the ratio. Without it the ratio
// follows the window.
TEST_F(ElasticTest, ControlKeyKeepsTheProportions)
{
    TestWindow w;
    w.resize(900, 600);
    w.show();
    settle();
    EXPECT_DOUBLE_EQ(w.aspectRatio(), 1.5);
    ui().control = true;
    sizeTo(w, 1000, 600);
    // The requested 600 is replaced by 1000 / 1.5, cut to 666. The ratio must stay 1.5 and not be
    // taken anew from 1000 / 666, or it would drift with each resize.
    EXPECT_EQ(w.height(), 666);
    EXPECT_DOUBLE_EQ(w.aspectRatio(), 1.5);
    ui().control = false;
    sizeTo(w, 1000, 500);
    EXPECT_DOUBLE_EQ(w.aspectRatio(), 2.0);
}

TEST_F(ElasticTest, FontsIgnoreAndReset)
{
    TestWindow w;
    w.show();
    settle();
    // Controls are ignored by object name.
    w.Ignore(QStringLiteral("button"), true);
    w.Ignore(QStringLiteral("line"), true);
    sizeTo(w, 1200, 720);
    EXPECT_EQ(w.button->geometry(), QRect(30, 50, 95, 20));
    EXPECT_EQ(w.line->X2(), 165);  // lines are never ignored
    w.Ignore(QStringLiteral("button"), false);
    EXPECT_FALSE(w.IsBeingIgnored(QStringLiteral("button")));
    EXPECT_FALSE(w.IsBeingIgnored(QString()));

    // No resize takes place here. The call itself has to run a pass, which puts the label back to
    // its recorded 13 points and moves the button, no longer ignored, to 150 and 120 percent.
    w.ResizeFonts(false, true);
    EXPECT_EQ(textSize(w.label), 13);
    EXPECT_EQ(w.button->geometry(), QRect(45, 60, 142, 24));
    w.ResizeFonts(true, true);
    EXPECT_EQ(textSize(w.label), 15);

    // After ResetSize the present layout is the new 100 percent, and a control added later counts.
    auto* late = w.make<QPushButton>("late", QRect(10, 10, 50, 20));
    // Qt does not show a child added to a visible parent until it is told to.
    late->show();
    w.ResetSize();
    // 1800 of the new base 1200 is 150 percent and the height is unchanged, so only x and width
    // grow.
    sizeTo(w, 1800, 720);
    EXPECT_EQ(late->geometry(), QRect(15, 10, 75, 20));
    EXPECT_TRUE(ui().messages.isEmpty());
}

TEST_F(ElasticTest, SizeSetWhileOpeningGetsTheForcedPassOnly)
{
    TestWindow w;
    w.openSize = QSize(1000, 600);
    w.show();
    settle();
    EXPECT_EQ(w.opens, 1);
    EXPECT_EQ(w.width(), 1000);
    // The button was recorded at 800 wide and then scaled to 125 percent. Had the records been
    // taken after Open, it would still be at 30.
    EXPECT_EQ(w.button->geometry(), QRect(37, 50, 118, 20));
}

TEST_F(ElasticTest, VanishedControlIsReportedAndTheRestKept)
{
    TestWindow w;
    w.show();
    settle();
    delete w.combo;  // record 4
    sizeTo(w, 1000, 600);
    ASSERT_EQ(ui().messages.size(), 1);
    // Only the beginning is compared, so the wording of the exception itself stays free.
    EXPECT_TRUE(ui().messages[0].startsWith(QStringLiteral("An Elastic Window error occurred.\r\rType: Nil Object Exception\rMessage: ")));
    // Controls before the failing index were rescaled, the ones after it were not.
    EXPECT_EQ(w.button->geometry(), QRect(37, 50, 118, 20));
    EXPECT_EQ(w.popup->geometry(), QRect(10, 280, 100, 22));
}

// A failed record is replaced by a placeholder rather than left out, since later records would
// otherwise move down one index and no longer match their controls.
TEST_F(ElasticTest, ControlThatCannotBeRecordedKeepsItsPlace)
{
    TestWindow w(true);
    w.show();
    settle();
    ASSERT_EQ(ui().messages.size(), 1);
    EXPECT_EQ(ui().messages[0], QStringLiteral("An Elastic Window error occurred.\r\rType: Runtime Exception\r"
                                               "Message: the line's end point cannot be read"));
    const auto& r = w.elastic().m_aControls;
    ASSERT_EQ(r.size(), 12);
    EXPECT_TRUE(r[6].NotARec());
    EXPECT_EQ(r[7].ControlType(), ElasticWindowControl::Canvas);
    sizeTo(w, 1600, 600);
    EXPECT_EQ(w.canvas->geometry(), QRect(0, 0, 200, 67));
    // Later passes skip the placeholder quietly, so the error is reported once and not at each
    // resize.
    EXPECT_EQ(ui().messages.size(), 1);
}

// The host is a plain widget, so the panel must take its records and scale without an elastic
// window around it.
TEST_F(ElasticTest, PanelScalesItsOwnControls)
{
    QWidget host;
    host.resize(600, 400);
    auto* panel = new Panel(&host);
    panel->setGeometry(0, 0, 200, 100);
    host.show();
    settle();
    EXPECT_EQ(panel->opens, 1);
    EXPECT_EQ(textSize(panel->button), 13);
    panel->resize(300, 100);
    settle();
    EXPECT_EQ(panel->button->geometry(), QRect(15, 10, 60, 20));
    EXPECT_EQ(textSize(panel->button), 13);
    panel->resize(200, 100);
    settle();
    EXPECT_EQ(panel->button->geometry(), QRect(10, 10, 40, 20));
}

// Red on the left and blue on the right, so the place where the colour changes shows how the
// picture was scaled.
QImage halves()
{
    QImage img(200, 100, QImage::Format_RGB32);
    img.fill(Qt::blue);
    QPainter p(&img);
    p.fillRect(0, 0, 100, 100, Qt::red);
    return img;
}

TEST_F(ElasticTest, CanvasStretchesItsPicture)
{
    ElasticCanvas canvas;
    canvas.resize(100, 100);
    canvas.setAutoFillBackground(true);
    QPalette pal = canvas.palette();
    pal.setColor(QPalette::Window, Qt::white);
    canvas.setPalette(pal);
    // Without a picture the canvas draws nothing and its background shows.
    EXPECT_EQ(canvas.grab().toImage().pixelColor(50, 50), QColor(Qt::white));

    canvas.setSourceImage(halves());
    QImage shot = canvas.grab().toImage();
    // Squeezed to half its width, full height.
    EXPECT_EQ(shot.pixelColor(20, 50), QColor(Qt::red));
    // A picture drawn at its own size would still be red at x = 80, since its red half is 100
    // wide.
    EXPECT_EQ(shot.pixelColor(80, 50), QColor(Qt::blue));

    // Returning true means the handler has done the painting, so the picture is left out. With
    // false the picture is drawn afterwards and covers the green.
    canvas.Paint = [](QPainter& g, const QRegion&) {
        g.fillRect(0, 0, 100, 100, Qt::green);
        return true;
    };
    EXPECT_EQ(canvas.grab().toImage().pixelColor(20, 50), QColor(Qt::green));
    canvas.Paint = [](QPainter& g, const QRegion&) {
        g.fillRect(0, 0, 100, 100, Qt::green);
        return false;
    };
    EXPECT_EQ(canvas.grab().toImage().pixelColor(20, 50), QColor(Qt::red));
}

}  // namespace
