/*
 * Builds the settings dialog from a StationForm and turns its widgets back into one when the user
 * saves. The constructor fills the widgets once from the application's current settings, and after
 * that the widgets alone hold the edits. Saving collects them through form() and passes the result
 * to StationEdit::save, which checks and stores it. Nothing typed here reaches the application's
 * settings by any other path, so Cancel has nothing to undo.
 */
#include "settings/station_settings_window.h"

#include "app/app.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The stored flag affects only the placeholder text. The secret itself is never passed in, so the
// field starts empty and shows merely that a value exists.
QLineEdit* secretField(QWidget* parent, bool stored)
{
    auto* f = new QLineEdit(parent);
    f->setEchoMode(QLineEdit::Password);
    f->setPlaceholderText(stored ? QStringLiteral("(stored; type to replace)") : QString());
    return f;
}

}  // namespace

StationSettingsWnd::StationSettingsWnd(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Station Settings"));
    const StationSettings& s = app().station();
    // The form's copy has its secrets left empty, so whether a password or key is stored has to be
    // asked of s, as the two secretField calls below do.
    const StationForm f = StationForm::of(s);

    // The object name lets a field be found by name through Qt's object tree. The dialog is the
    // parent and deletes the field with itself.
    auto line = [this](const char* name, const QString& value) {
        auto* e = new QLineEdit(value, this);
        e->setObjectName(QLatin1String(name));
        return e;
    };
    SchoolName = line("SchoolName", f.SchoolName);
    SchoolAddrs = line("SchoolAddrs", f.SchoolAddrs);
    CSZ = line("CSZ", f.CSZ);
    PhNumber = line("PhNumber", f.PhNumber);
    ActLike = line("ActLike", f.ActLike);
    LunchOnly = new QCheckBox(QStringLiteral("Meal entry only"), this);
    LunchOnly->setChecked(f.LunchOnly);
    ProgramType = new QComboBox(this);
    // Being editable, the box can show and return a stored kind that is not in its list;
    // setCurrentText would ignore such a text in a fixed list, and the next save would then lose
    // it.
    ProgramType->setEditable(true);
    ProgramType->addItems({QString(), QStringLiteral("MultiSchool-District")});
    ProgramType->setCurrentText(f.ProgramType);
    Postgres = new QCheckBox(QStringLiteral("Data on the shared server (server mode)"), this);
    Postgres->setChecked(f.postgres);
    ServerUser = line("ServerUser", f.ServerUser);
    ServerPassword = secretField(this, !s.ServerPassword.isEmpty());
    ServerCAFile = line("ServerCAFile", f.ServerCAFile);
    PaymentHost = line("PaymentHost", f.PaymentHost);
    PaymentCAFile = line("PaymentCAFile", f.PaymentCAFile);
    MailCAFile = line("MailCAFile", f.MailCAFile);
    Ririr = new QCheckBox(QStringLiteral("Use the parent web service"), this);
    Ririr->setChecked(f.Ririr);
    RirirName = line("RirirName", f.RirirName);
    RirirURL = line("RirirURL", f.RirirURL);
    RirirServer = line("RirirServer", f.RirirServer);
    UploadKey = secretField(this, !s.UploadKey.isEmpty());

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("School name:"), SchoolName);
    form->addRow(QStringLiteral("Address:"), SchoolAddrs);
    form->addRow(QStringLiteral("City, state, zip:"), CSZ);
    form->addRow(QStringLiteral("Telephone:"), PhNumber);
    form->addRow(QStringLiteral("Station number (0 = master):"), ActLike);
    form->addRow(QString(), LunchOnly);
    form->addRow(QStringLiteral("Installation kind:"), ProgramType);
    form->addRow(QString(), Postgres);
    form->addRow(QStringLiteral("Server user:"), ServerUser);
    form->addRow(QStringLiteral("Server password:"), ServerPassword);
    form->addRow(QStringLiteral("Server CA file:"), ServerCAFile);
    form->addRow(QStringLiteral("Payment host:"), PaymentHost);
    form->addRow(QStringLiteral("Payment CA file:"), PaymentCAFile);
    form->addRow(QStringLiteral("Mail server CA file:"), MailCAFile);
    form->addRow(QString(), Ririr);
    form->addRow(QStringLiteral("Web service name:"), RirirName);
    form->addRow(QStringLiteral("Web service address:"), RirirURL);
    form->addRow(QStringLiteral("Web service server:"), RirirServer);
    form->addRow(QStringLiteral("Upload file key:"), UploadKey);

    SaveBtn = new QPushButton(QStringLiteral("Save"), this);
    CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
    // Buttons in a QDialog are auto-default unless told otherwise, and Enter in a text field would
    // then click one of them.
    SaveBtn->setAutoDefault(false);
    CancelBtn->setAutoDefault(false);
    connect(SaveBtn, &QPushButton::clicked, this, [this] { Save_Action(); });
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(CancelBtn);
    buttons->addWidget(SaveBtn);
    // Constructing the layout on the dialog installs it; the form and button layouts, created
    // without a parent, are owned from here on.
    auto* all = new QVBoxLayout(this);
    all->addLayout(form);
    all->addLayout(buttons);
}

void StationSettingsWnd::editModally(QWidget* parent)
{
    StationSettingsWnd window(parent);
    window.exec();
}

// Texts are passed on exactly as typed, the station number included; checking is left to the save.
// An empty password or key means "keep the stored one", not "clear it".
StationForm StationSettingsWnd::form() const
{
    StationForm f;
    f.SchoolName = SchoolName->text();
    f.SchoolAddrs = SchoolAddrs->text();
    f.CSZ = CSZ->text();
    f.PhNumber = PhNumber->text();
    f.ActLike = ActLike->text();
    f.LunchOnly = LunchOnly->isChecked();
    f.ProgramType = ProgramType->currentText();
    f.postgres = Postgres->isChecked();
    f.ServerUser = ServerUser->text();
    f.ServerPassword = ServerPassword->text();
    f.ServerCAFile = ServerCAFile->text();
    f.PaymentHost = PaymentHost->text();
    f.PaymentCAFile = PaymentCAFile->text();
    f.MailCAFile = MailCAFile->text();
    f.Ririr = Ririr->isChecked();
    f.RirirName = RirirName->text();
    f.RirirURL = RirirURL->text();
    f.RirirServer = RirirServer->text();
    f.UploadKey = UploadKey->text();
    return f;
}

bool StationSettingsWnd::Save_Action()
{
    // On a refusal or a failed write the dialog stays open with everything typed still in place,
    // so the user can correct it and save again.
    if (!StationEdit::save(form()))
        return false;
    accept();
    return true;
}
