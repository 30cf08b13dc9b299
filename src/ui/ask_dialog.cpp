/*
 * Prompts for one line of text in a modal window. Run sets up the window, waits for it to close
 * and turns its state into an optional: "OK" stores the field's text and marks it accepted, while
 * "Cancel" and Escape leave it unaccepted. An empty text confirmed with "OK" therefore stays
 * distinct from a cancelled prompt.
 */
#include "ui/ask_dialog.h"

Ask::Ask(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Ask"));
    setWindowTitle(QString());
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(423, 144);
    setModal(true);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0xBC, 0xC8, 0xE5));
    setPalette(pal);
    QFont small = font();
    small.setPointSize(10);
    QFont buttons = font();
    buttons.setPointSize(12);

    StaticText1 = new QLabel(this);
    StaticText1->setObjectName(QStringLiteral("StaticText1"));
    StaticText1->setGeometry(13, 13, 397, 32);
    StaticText1->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    StaticText1->setFont(small);
    EditField1 = new QLineEdit(this);
    EditField1->setObjectName(QStringLiteral("EditField1"));
    EditField1->setGeometry(13, 57, 397, 26);
    EditField1->setFont(small);
    Btn2 = new QPushButton(QStringLiteral("OK"), this);
    Btn2->setObjectName(QStringLiteral("Btn2"));
    Btn2->setGeometry(350, 111, 60, 20);
    Btn2->setDefault(true);
    Btn2->setFont(buttons);
    Btn1 = new QPushButton(QStringLiteral("Cancel"), this);
    Btn1->setObjectName(QStringLiteral("Btn1"));
    Btn1->setGeometry(229, 111, 75, 20);
    // Without this, "Cancel" would become the default button while it has the focus, and Enter
    // would press it instead of "OK".
    Btn1->setAutoDefault(false);
    Btn1->setFont(buttons);
    setTabOrder(EditField1, Btn2);
    setTabOrder(Btn2, Btn1);
    EditField1->setFocus();

    connect(Btn2, &QPushButton::clicked, this, [this] { Btn2_Action(); });
    connect(Btn1, &QPushButton::clicked, this, [this] { Btn1_Action(); });
    // Escape presses "Cancel".
    connect(this, &QDialog::rejected, this, [this] {
        if (!m_accepted)
            m_answer.clear();
    });
}

void Ask::Btn2_Action()
{
    m_answer = EditField1->text();
    // The flag and the text must be set before accept, since Run reads them as soon as exec
    // returns.
    m_accepted = true;
    accept();
}

void Ask::Btn1_Action()
{
    m_answer.clear();
    m_accepted = false;
    reject();
}

std::optional<QString> Ask::Run(const QString& title, const QString& label, const QString& initial, bool masked)
{
    Ask w;
    if (!title.isEmpty())
        w.setWindowTitle(title);
    w.StaticText1->setText(label);
    w.EditField1->setText(initial);
    // Masking changes only what the field displays; text() still returns what was typed.
    if (masked)
        w.EditField1->setEchoMode(QLineEdit::Password);
    w.exec();
    if (!w.accepted())
        return std::nullopt;
    return w.answer();
}
