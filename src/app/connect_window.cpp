/*
 * Builds the dialog that asks for the database server's address and port, and acts on its buttons.
 * Try This needs both fields filled, writes them to the connect script, closes the dialog and has
 * the application check the server again. An empty field or a failed write leaves the dialog open
 * with its entries in place.
 */
#include "app/connect_window.h"

#include "app/app.h"
#include "ui/code_gui.h"
#include "ui/zrm.h"
#include "ui/help_button_widget.h"

#include <QSaveFile>

Connect::Connect(QWidget* parent) : QDialog(parent)
{
    // The title also selects the manual page in PictureButton1_Action, so a changed title asks for
    // a different page.
    setWindowTitle(QStringLiteral("Connect Script"));
    // The controls below have fixed coordinates and no layout, so they would not follow a change
    // of size.
    setFixedSize(300, 300);
    setModal(true);
    QFont font = this->font();
    font.setPointSize(12);
    setFont(font);

    StaticText1 = new QLabel(
        QStringLiteral("Before we can proceed I need to know where to connect. Please enter the IP address and PORT number "
                       "for the database server. Use 127.0.0.1 for the IP if the server is on this computer. Otherwise use "
                       "the IP address of the computer where the server is."),
        this);
    StaticText1->setWordWrap(true);
    StaticText1->setGeometry(20, 11, 265, 132);
    StaticText2 = new QLabel(QStringLiteral("Host IP Address:"), this);
    StaticText2->setGeometry(9, 156, 113, 20);
    StaticText2->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    StaticText3 = new QLabel(QStringLiteral("Host Port #:"), this);
    StaticText3->setGeometry(48, 182, 74, 20);
    StaticText3->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Host = new QLineEdit(this);
    Host->setObjectName(QStringLiteral("Host"));
    Host->setGeometry(134, 154, 114, 22);
    Port = new QLineEdit(QStringLiteral("4430"), this);
    Port->setObjectName(QStringLiteral("Port"));
    Port->setGeometry(134, 181, 114, 22);
    PushButton1 = new QPushButton(QStringLiteral("Try This"), this);
    PushButton1->setGeometry(134, 225, 146, 20);
    PushButton1->setDefault(true);
    PushButton2 = new QPushButton(QStringLiteral("Quit Program"), this);
    PushButton2->setGeometry(9, 225, 100, 20);
    // Its own click opens the manual's page for this window's title (PictureButton1_Action).
    PictureButton1 = new HelpButton(this);
    PictureButton1->setObjectName(QStringLiteral("PictureButton1"));
    PictureButton1->setGeometry(9, 272, 19, 19);
    setTabOrder(Host, Port);
    setTabOrder(Port, PushButton1);
    setTabOrder(PushButton1, PushButton2);

    connect(PushButton1, &QPushButton::clicked, this, &Connect::PushButton1_Action);
    connect(PushButton2, &QPushButton::clicked, this, &Connect::PushButton2_Action);
    move(300, 300);
    Code::CenterStage(this);
}

bool Connect::writeScript(const QString& host, const QString& port, QString* error)
{
    // QSaveFile writes to a temporary file and replaces the old script only in commit(), so a
    // failure leaves the previous script as it was.
    QSaveFile f(app().paths().programFile(QStringLiteral("ConnectScript.txt")));
    if (!f.open(QIODevice::WriteOnly)) {
        *error = f.errorString();
        return false;
    }
    f.write((host + QLatin1Char('\n') + port + QLatin1Char('\n')).toUtf8());
    if (!f.commit()) {
        *error = f.errorString();
        return false;
    }
    return true;
}

void Connect::PushButton1_Action()
{
    App& a = app();
    if (Host->text().isEmpty())
        return;
    if (Port->text().isEmpty()) {
        a.ui().beep();
        return;
    }
    QString error;
    if (!writeScript(Host->text(), Port->text(), &error)) {
        a.ui().message(QStringLiteral("The connect script could not be written: ") + error);
        return;
    }
    // This hides the dialog, but exec() returns only after this handler has ended, so the object
    // is still valid during the check.
    close();
    a.checkPostgres();
    a.ui().beep();
}

void Connect::PushButton2_Action()
{
    close();
    app().quit();
}

void Connect::PictureButton1_Action()
{
    ZRM::OpenWebPage(ZRM::ManualUrl(windowTitle()));
}
