/*
 * Asks a modal question and reports the answer as the caption of the pressed button. The static
 * Show builds a window, fills it through setUp, runs it and reads the result. Every button ends in
 * press, which stores the caption and closes the window, so callers compare texts, not dialog
 * codes.
 */
#include "ui/answer_window.h"

#include "ui/code_gui.h"

#include <QShowEvent>

namespace {

QString lines(const QString& text)
{
    QString t = text;
    // The pairs go first; replacing single carriage returns before them would turn each pair into
    // two line breaks.
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return t;
}

}  // namespace

Answer::Answer(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Answer"));
    setWindowTitle(QString());
    // The hints leave out the close button, so the title bar offers no way past the buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint);
    setFixedSize(426, 223);
    setModal(true);
    QFont f = font();
    f.setPointSize(10);

    EditField1 = new QTextEdit(this);
    EditField1->setObjectName(QStringLiteral("EditField1"));
    EditField1->setGeometry(13, 13, 400, 163);
    EditField1->setReadOnly(true);
    EditField1->setFrameStyle(QFrame::NoFrame);
    EditField1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    EditField1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    EditField1->setStyleSheet(QStringLiteral("color: black; background: white;"));
    EditField1->setFont(f);

    Btn3 = new QPushButton(QStringLiteral("No"), this);
    Btn3->setObjectName(QStringLiteral("Btn3"));
    Btn3->setGeometry(39, 189, 86, 20);
    Btn2 = new QPushButton(QStringLiteral("Cancel"), this);
    Btn2->setObjectName(QStringLiteral("Btn2"));
    Btn2->setGeometry(142, 189, 138, 20);
    Btn1 = new QPushButton(QStringLiteral("OK"), this);
    Btn1->setObjectName(QStringLiteral("Btn1"));
    Btn1->setGeometry(301, 189, 107, 20);
    Btn1->setDefault(true);
    Btn1->setAutoDefault(true);
    for (QPushButton* b : {Btn1, Btn2, Btn3})
        b->setFont(f);
    Btn2->setAutoDefault(false);
    Btn3->setAutoDefault(false);
    setTabOrder(Btn1, Btn2);
    setTabOrder(Btn2, Btn3);
    setTabOrder(Btn3, EditField1);

    connect(Btn1, &QPushButton::clicked, this, [this] { Btn1_Action(); });
    connect(Btn2, &QPushButton::clicked, this, [this] { Btn2_Action(); });
    connect(Btn3, &QPushButton::clicked, this, [this] { Btn3_Action(); });
}

void Answer::setUp(const QString& message, const QString& caption1, const QString& caption2, const QString& caption3)
{
    EditField1->setPlainText(lines(message));
    // Captions run left to right while the button numbers run right to left, so caption1 belongs
    // to Btn3 and caption3 to Btn1.
    Btn3->setText(caption1);
    Btn3->setVisible(!caption1.isEmpty());
    Btn2->setText(caption2);
    Btn2->setVisible(!caption2.isEmpty());
    // An empty caption keeps the button's present text, which is "OK" only until an earlier call
    // has changed it.
    if (!caption3.isEmpty())
        Btn1->setText(caption3);
    Btn1->setVisible(true);
    m_result.clear();
}

void Answer::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Only the first show centres the window; later ones leave it where the user moved it.
    if (!m_opened) {
        m_opened = true;
        Event_Open();
    }
}

void Answer::Event_Open()
{
    Code::CenterStage(this);
}

void Answer::press(QPushButton* button)
{
    m_result = button->text();
    // Cancel comes through here too, so the dialog code is Accepted for every button and cannot
    // tell the answers apart.
    accept();
}

void Answer::reject()
{
    // Clicking the button records its caption like a mouse press. When it is hidden, the base
    // reject is not called, so Escape leaves the window open.
    if (!Btn2->isHidden())
        Btn2->click();
}

QString Answer::Show(const QString& message, const QString& caption1, const QString& caption2, const QString& caption3,
                     const QString& title)
{
    Answer w;
    w.setUp(message, caption1, caption2, caption3);
    if (!title.isEmpty())
        w.setWindowTitle(title);
    w.exec();
    // This is the caption text; the class's result() hides the integer one of QDialog.
    return w.result();
}
