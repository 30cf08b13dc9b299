/*
 * Records where the controls of an owner stood when it opened and, on a resize, sets geometry and
 * text from that record instead of from the current values, so truncation does not add up over
 * repeated resizes. The owner calls InitWin, raises its open event, sets m_bVisible and then
 * forces a first pass; ResizeWindow returns at once until that flag is set. m_aControls and
 * m_controlList run in parallel and are cleared and filled together. Exceptions raised in the
 * guarded operations end in an error message to the user.
 */
#include "ui/elastic_engine_gui.h"

#include "app/app.h"
#include "ui/elastic_canvas_widget.h"
#include "ui/elastic_container_control_widget.h"
#include "ui/line_widget.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolButton>
#include <QWidget>
#include <new>
#include <typeinfo>

ElasticEngine::ElasticEngine(QWidget* owner) : m_owner(owner)
{
    isBeingIgnored = [this](const QString& name) { return IsBeingIgnored(name); };
}

template <typename F>
bool ElasticEngine::guarded(F&& f)
{
    // Failures stop here because Qt does not support exceptions passing through its event
    // handling. A nested guarded call reports its own failure and returns, so the outer one
    // carries on and the user sees one message for it.
    try {
        f();
        return true;
    } catch (...) {
        ResizeHandleError(std::current_exception());
        return false;
    }
}

namespace {

bool isPlainContainer(QWidget* w)
{
    // Compares the exact class, because a QLabel is also a QFrame yet must not be searched. A
    // subclass with its own Q_OBJECT, such as ElasticContainerControl, is likewise left out and
    // scales its own contents.
    const QMetaObject* m = w->metaObject();
    return m == &QWidget::staticMetaObject || m == &QFrame::staticMetaObject || qobject_cast<QGroupBox*>(w);
}

bool managedByLayout(QWidget* w)
{
    // A layout sets the geometry of its widgets itself and would undo what a pass sets.
    QWidget* parent = w->parentWidget();
    return parent && parent->layout();
}

void collect(QWidget* parent, QList<QObject*>& out)
{
    for (QObject* o : parent->children()) {
        // Qt gives internal children such names, among them the page stack of a QTabWidget, which
        // is why the pages are visited separately below.
        if (o->objectName().startsWith(QLatin1String("qt_")))
            continue;
        if (auto* w = qobject_cast<QWidget*>(o)) {
            if (w->isWindow())
                continue;
            if (!managedByLayout(w))
                out << w;
            if (isPlainContainer(w))
                collect(w, out);
            if (auto* tabs = qobject_cast<QTabWidget*>(w)) {
                for (int i = 0; i < tabs->count(); ++i)
                    collect(tabs->widget(i), out);
            }
        } else if (!o->objectName().isEmpty() && !qobject_cast<QLayout*>(o)) {
            // A control without a rectangle (a timer): an entry of the list all the same.
            out << o;
        }
    }
}

}  // namespace

QList<QObject*> ElasticEngine::controlList(QWidget* owner)
{
    QList<QObject*> out;
    collect(owner, out);
    return out;
}

qint64 ElasticEngine::kindOf(QObject* o)
{
    using K = ElasticWindowControl;
    auto combo = qobject_cast<QComboBox*>(o);
    if (qobject_cast<QToolButton*>(o)) return K::BevelButton;
    if (qobject_cast<QCheckBox*>(o)) return K::CheckBox;
    if (combo && combo->isEditable()) return K::ComboBox;
    if (qobject_cast<QLineEdit*>(o)) return K::TextField;
    if (qobject_cast<QTextEdit*>(o) || qobject_cast<QPlainTextEdit*>(o)) return K::TextArea;
    if (qobject_cast<QGroupBox*>(o)) return K::GroupBox;
    if (qobject_cast<QAbstractItemView*>(o)) return K::ListBox;
    if (combo) return K::PopupMenu;
    if (qobject_cast<QPushButton*>(o)) return K::PushButton;
    if (qobject_cast<QRadioButton*>(o)) return K::RadioButton;
    if (qobject_cast<QLabel*>(o)) return K::Label;
    if (qobject_cast<QTabWidget*>(o)) return K::TabPanel;
    if (qobject_cast<Line*>(o)) return K::Line;
    if (qobject_cast<ElasticCanvas*>(o)) return K::Canvas;
    if (qobject_cast<QTabBar*>(o)) return K::SegmentedControl;
    // A nested elastic panel ends up here: its rectangle scales, while its font is left alone
    // because hasTextSize rejects 999.
    return K::Other;
}

qint64 ElasticEngine::recordedTextSize(QWidget* w)
{
    const QFont f = w->font();
    // A size set in pixels gives -1 points and counts as unset. The 0 returned is stored by
    // setTextSize as 13, so such a control gets an explicit 13-point font in a pass at 100
    // percent.
    if (!(f.resolveMask() & QFont::SizeResolved) || f.pointSizeF() <= 0)
        return 0;
    return static_cast<qint64>(f.pointSizeF());  // truncated toward zero
}

QRect ElasticEngine::controlRect(QWidget* w)
{
    return w->geometry();
}

void ElasticEngine::InitWin()
{
    guarded([&] {
        // Drops ignored names and a mode set before opening, so both have to be set from Open or
        // later.
        m_dictIgnore = QHash<QString, bool>();
        m_Mode = ElasticWindowModule::PerControl;
        const QRect g = m_owner->geometry();
        m_iInitialLeft = g.left();
        m_iInitialTop = g.top();
        m_iInitialHeight = g.height();
        m_iInitialWidth = g.width();
        GrabAllWindowControls();
    });
}

void ElasticEngine::GrabAllWindowControls()
{
    guarded([&] {
        m_aControls.clear();
        m_controlList.clear();
        const QList<QObject*> controls = controlList(m_owner);
        for (QObject* o : controls) {
            m_controlList << QPointer<QObject>(o);
            // A control whose geometry cannot be recorded still gets a record of its own (a
            // placeholder), so every later record stays with its own control.
            if (!qobject_cast<QWidget*>(o) || !AddControl(o))
                AddBlankControl();
        }
    });
}

bool ElasticEngine::AddControl(QObject* control)
{
    return guarded([&] {
        auto* w = qobject_cast<QWidget*>(control);
        if (!w)
            throw ElasticFailure(ElasticFailure::NilObject, "The control has no rectangle.");
        ElasticWindowControl r;
        const QRect g = controlRect(w);
        r.setLeft(g.left());
        r.setTop(g.top());
        r.setHeight(g.height());
        r.setWidth(g.width());
        r.setVisible(!w->isHidden());
        r.setNotARec(false);
        const qint64 kind = kindOf(w);
        if (kind == ElasticWindowControl::Line) {
            // Width and Height hold the line's second end point here, not an extent; ResizeWindow
            // reads them back the same way.
            auto* line = static_cast<Line*>(w);
            r.setLeft(line->X1());
            r.setTop(line->Y1());
            r.setWidth(line->X2());
            r.setHeight(line->Y2());
        } else if (ElasticWindowControl::hasTextSize(kind)) {
            r.setTextSize(recordedTextSize(w));
        } else {
            r.setTextSize(0);
        }
        r.setControlType(kind);
        m_aControls << r;
    });
}

void ElasticEngine::AddBlankControl()
{
    guarded([&] { m_aControls << ElasticWindowControl::placeholder(); });
}

void ElasticEngine::RemoveAllControls()
{
    guarded([&] {
        m_aControls.clear();
        m_controlList.clear();
    });
}

void ElasticEngine::ResizeWindow(bool force)
{
    guarded([&] {
        if (!m_bVisible)
            return;
        const qint64 width = m_owner->width();
        const qint64 height = m_owner->height();
        // Setting a nested panel's geometry can already run its pass through resizeEvent; this
        // test then makes the followGeometry call that comes after it do nothing.
        if (!force && width == rs_WindowWidth && height == rs_WindowHeight)
            return;
        rs_WindowWidth = width;
        rs_WindowHeight = height;
        // With a recorded width of 300 and a current one of 400, h is 400 * 100 / 300 = 133, and a
        // control recorded at left 50 goes to 133 * 50 / 100 = 66.
        const qint64 h = ElasticMath::factor(width, m_iInitialWidth);
        const qint64 v = ElasticMath::factor(height, m_iInitialHeight);
        const qint64 t = ElasticMath::textFactor(h, v, m_bResizeFonts);
        if (m_Mode == ElasticWindowModule::HideWhole)
            m_owner->hide();
        for (int i = 0; i < m_aControls.size(); ++i) {
            const ElasticWindowControl& r = m_aControls[i];
            if (r.NotARec())
                continue;
            if (i >= m_controlList.size())
                throw ElasticFailure(ElasticFailure::OutOfBounds, "The window has no control at index " + std::to_string(i) + ".");
            QObject* o = m_controlList[i].data();
            // The QPointer turns null when a control is deleted after the recording. The throw
            // ends the pass, so code that deletes a recorded control should call ResetSize before
            // the next one.
            if (!o)
                throw ElasticFailure(ElasticFailure::NilObject,
                                     "The control at index " + std::to_string(i) + " no longer exists.");
            // Lines leave the loop body before the ignore test, so naming a line in Ignore does
            // not hold it in place.
            if (r.ControlType() == ElasticWindowControl::Line) {
                auto* line = qobject_cast<Line*>(o);
                if (!line)
                    throw ElasticFailure(ElasticFailure::IllegalCast, "The control at index " + std::to_string(i) + " is not a line.");
                line->setEndPoints(static_cast<int>(ElasticMath::scaled(h, r.Left())),
                                   static_cast<int>(ElasticMath::scaled(v, r.Top())),
                                   static_cast<int>(ElasticMath::scaled(h, r.Width())),
                                   static_cast<int>(ElasticMath::scaled(v, r.Height())));
                continue;
            }
            auto* w = qobject_cast<QWidget*>(o);
            if (!w)
                throw ElasticFailure(ElasticFailure::IllegalCast,
                                     "The control at index " + std::to_string(i) + " has no rectangle.");
            if (isBeingIgnored(w->objectName()))
                continue;
            w->setGeometry(static_cast<int>(ElasticMath::scaled(h, r.Left())), static_cast<int>(ElasticMath::scaled(v, r.Top())),
                           static_cast<int>(ElasticMath::scaled(h, r.Width())),
                           static_cast<int>(ElasticMath::scaled(v, r.Height())));
            // Truncated like the rectangles: with text scaling on, 12 points at h = 150 and v =
            // 120 use t = 120 and become 14, not 14.4.
            if (ElasticWindowControl::hasTextSize(r.ControlType())) {
                // The toolkit has no text below one point.
                const qint64 size = qMax<qint64>(1, ElasticMath::scaled(t, r.TextSize()));
                QFont f = w->font();
                f.setPointSizeF(static_cast<double>(size));
                w->setFont(f);
            }
            // A hidden panel gets no notification of its new rectangle; it rescales now.
            if (auto* panel = qobject_cast<ElasticContainerControl*>(w))
                panel->followGeometry();
        }
        if (m_Mode == ElasticWindowModule::HideWhole)
            m_owner->show();
    });
}

// Makes the present layout the new base: a window recorded at width 400 and now 600 wide goes from
// 150 percent back to 100. Unlike InitWin it leaves the ignored names and the mode alone. No pass
// runs here.
void ElasticEngine::ResetSize()
{
    guarded([&] {
        const QRect g = m_owner->geometry();
        m_iInitialLeft = g.left();
        m_iInitialTop = g.top();
        m_iInitialHeight = g.height();
        m_iInitialWidth = g.width();
        RemoveAllControls();
        GrabAllWindowControls();
    });
}

void ElasticEngine::ResizeFonts(bool value, bool apply)
{
    guarded([&] {
        m_bResizeFonts = value;
        // Forced because the size is unchanged and an ordinary pass would return early. With text
        // scaling off the factor is 100, which puts text back to its recorded size.
        if (apply)
            ResizeWindow(true);
    });
}

void ElasticEngine::ResizeMode(qint64 mode)
{
    guarded([&] { m_Mode = mode; });
}

void ElasticEngine::Ignore(const QString& name, bool value)
{
    if (!m_dictIgnore)
        m_dictIgnore = QHash<QString, bool>();
    // A false value is stored as well and lets the name scale again from the next pass on.
    m_dictIgnore->insert(name, value);
}

bool ElasticEngine::IsBeingIgnored(const QString& name) const
{
    return m_dictIgnore ? m_dictIgnore->value(name, false) : false;
}

QString ElasticEngine::failureKind(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const ElasticFailure& f) {
        // Indexed by ElasticFailure::Kind, so the texts must stay in the order of that enum. This
        // handler also has to precede the one for std::exception, from which ElasticFailure
        // derives.
        static const char* kinds[] = {"Illegal Cast Exception", "Key Not Found Exception", "Nil Object Exception",
                                      "Out Of Bounds Exception", "Out Of Memory Exception", "Stack Overflow Exception",
                                      "Type Mismatch Exception", "Unsupported Format Exception", "End Exception",
                                      "Invalid Parent Exception", "Runtime Exception"};
        return QString::fromLatin1(kinds[f.kind()]);
    } catch (const std::bad_cast&) {
        return QStringLiteral("Illegal Cast Exception");
    } catch (const std::out_of_range&) {
        return QStringLiteral("Out Of Bounds Exception");
    } catch (const std::bad_alloc&) {
        return QStringLiteral("Out Of Memory Exception");
    } catch (const std::exception&) {
        return QStringLiteral("Runtime Exception");
    } catch (...) {
        return QStringLiteral("Unknown Exception");
    }
}

void ElasticEngine::ResizeHandleError(std::exception_ptr error)
{
    QString message;
    try {
        // Rethrowing gives access to the exception behind the pointer; one not derived from
        // std::exception leaves the message empty.
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        message = QString::fromUtf8(e.what());
    } catch (...) {
    }
    const QString cr = QStringLiteral("\r");
    app().ui().message(QStringLiteral("An Elastic Window error occurred.") + cr + cr + QStringLiteral("Type: ") +
                       failureKind(error) + cr + QStringLiteral("Message: ") + message);
}
