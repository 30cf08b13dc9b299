/*
 * Carries the station settings into an editable form and back. A form is filled from the stored
 * settings, checked as a whole, laid over a copy of the current settings and written to the
 * settings file; the running program takes the values over only after that write succeeds. The
 * check has to come before the overlay, because the overlay converts the station number without
 * testing the result.
 */
#include "settings/station_form.h"

#include "app/app.h"
#include "app/app_shell.h"
#include "app/money.h"

#include <QFileInfo>

// The password and the upload key are not copied into the form, so applied() can read an empty one
// as "unchanged".
StationForm StationForm::of(const StationSettings& s)
{
    StationForm f;
    f.SchoolName = s.SchoolName;
    f.SchoolAddrs = s.SchoolAddrs;
    f.CSZ = s.CSZ;
    f.PhNumber = s.PhNumber;
    f.ActLike = QString::number(s.ActLike);
    // Only the exact text "yes" turns the flag on; applied() writes back "yes" or an empty string,
    // so another stored value becomes empty on the next save.
    f.LunchOnly = s.LunchOnly == QLatin1String("yes");
    f.ProgramType = s.ProgramType;
    f.postgres = s.postgres;
    f.ServerUser = s.ServerUser;
    f.ServerCAFile = s.ServerCAFile;
    f.PaymentHost = s.PaymentHost;
    f.PaymentCAFile = s.PaymentCAFile;
    f.MailCAFile = s.MailCAFile;
    f.Ririr = s.Ririr == QLatin1String("yes");
    f.RirirName = s.RirirName;
    f.RirirURL = s.RirirURL;
    f.RirirServer = s.RirirServer;
    return f;
}

// Gives the message for the first rule broken, or an empty string when the form can be saved.
QString StationForm::problem() const
{
    if (!Money::readCount(ActLike, StationSettings::MaxStation, false).ok)
        return QStringLiteral("The station number must be 0 (the master station) or a number from 1 to 6.");
    const QString lines[] = {SchoolName, SchoolAddrs, CSZ, PhNumber, ProgramType, ServerUser, PaymentHost,
                             RirirName, RirirURL, RirirServer, ServerCAFile, PaymentCAFile, MailCAFile};
    for (const QString& t : lines)
        if (t.contains(QLatin1Char('\n')) || t.contains(QLatin1Char('\r')))
            return QStringLiteral("A setting holds a line break; each setting is one line.");
    if (PaymentHost.contains(QLatin1Char(' ')) || PaymentHost.contains(QLatin1Char('/')))
        return QStringLiteral("The payment host is a host name only, such as payments.example.org.");
    const std::pair<QString, QString> files[] = {{ServerCAFile, QStringLiteral("server")},
                                                 {PaymentCAFile, QStringLiteral("payment service")},
                                                 {MailCAFile, QStringLiteral("mail server")}};
    // An empty path is allowed and skips the file test.
    for (const auto& [file, what] : files)
        if (!file.isEmpty() && !QFileInfo(file).isReadable())
            return QStringLiteral("The CA file of the ") + what + QStringLiteral(" \"") + file +
                   QStringLiteral("\" cannot be read.");
    if (postgres && ServerUser.trimmed().isEmpty())
        return QStringLiteral("Server mode needs the server account's user name.");
    return {};
}

// Takes the settings by value, so whatever the form does not hold keeps its present value and the
// caller's object stays untouched until it is assigned. Call it only when problem() is empty.
StationSettings StationForm::applied(StationSettings s) const
{
    s.SchoolName = SchoolName;
    s.SchoolAddrs = SchoolAddrs;
    s.CSZ = CSZ;
    s.PhNumber = PhNumber;
    s.ActLike = Money::readCount(ActLike, StationSettings::MaxStation, false).value;
    s.invalidActLike.reset();
    s.LunchOnly = LunchOnly ? QStringLiteral("yes") : QString();
    s.ProgramType = ProgramType;
    s.postgres = postgres;
    s.ServerUser = ServerUser;
    // An empty entry keeps the stored password, so it cannot be erased through this form.
    if (!ServerPassword.isEmpty())
        s.ServerPassword = ServerPassword;
    s.ServerCAFile = ServerCAFile;
    s.PaymentHost = PaymentHost;
    s.PaymentCAFile = PaymentCAFile;
    s.MailCAFile = MailCAFile;
    s.Ririr = Ririr ? QStringLiteral("yes") : QString();
    s.RirirName = RirirName;
    s.RirirURL = RirirURL;
    s.RirirServer = RirirServer;
    if (!UploadKey.isEmpty())
        s.UploadKey = UploadKey;
    return s;
}

namespace StationEdit {

bool save(const StationForm& form)
{
    App& a = app();
    const QString problem = form.problem();
    if (!problem.isEmpty()) {
        a.ui().message(problem);
        return false;
    }
    const StationSettings next = form.applied(a.station());
    QString error;
    // Written before anything in memory changes, so after a failure the program goes on with its
    // former settings.
    if (!next.save(a.paths().programFile(QLatin1String(StationSettings::FileName)), &error)) {
        a.ui().message(QStringLiteral("The station settings could not be saved (") + error +
                       QStringLiteral("). Nothing was changed."));
        return false;
    }
    a.station() = next;
    // The school and the services apply at once; the station's role and where its data lives are
    // settled at start-up, so they wait for the next start.
    a.SchoolName = next.SchoolName;
    a.SchoolAddrs = next.SchoolAddrs;
    a.CSZ = next.CSZ;
    a.PhNumber = next.PhNumber;
    a.ProgramType = next.ProgramType;
    a.LunchOnly = next.LunchOnly;
    a.Ririr = next.Ririr;
    a.RirirName = next.RirirName;
    a.RirirURL = next.RirirURL;
    a.RirirServer = next.RirirServer;
    a.ShowSchool();
    if (a.shell())
        a.shell()->applyWebServiceSettings();
    // Compares with the values the program is running on, which are not updated here. Running as
    // station 2, saving 3 shows the notice, and so does each later save until 2 is saved again or
    // the program restarts.
    if (next.postgres != a.postgres || next.ActLike != a.ActLike)
        a.ui().message(QStringLiteral("The station number and the server mode take effect when the program is started "
                                      "again."));
    return true;
}

}  // namespace StationEdit
