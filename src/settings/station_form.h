#pragma once

#include "app/station_settings.h"

#include <QString>

// The station and school settings as the Station Settings window edits them. Secrets (the server
// account's password, the upload-file key) are never shown: an empty field keeps what is stored.
struct StationForm {
    QString SchoolName, SchoolAddrs, CSZ, PhNumber;
    QString ActLike;              // station number: 0 the master station, 1 to 6 the others
    bool LunchOnly = false;       // meal entry only
    QString ProgramType;          // installation kind ("MultiSchool-District" for a district)
    bool postgres = false;        // data on the shared server
    QString ServerUser, ServerPassword, ServerCAFile;
    QString PaymentHost, PaymentCAFile;
    QString MailCAFile;
    bool Ririr = false;           // the parent web service is used
    QString RirirName, RirirURL, RirirServer, UploadKey;

    // The form of the stored settings, secrets left empty.
    static StationForm of(const StationSettings& s);

    // Why the form cannot be saved, in words for the user; empty when it can.
    QString problem() const;
    // The stored settings with the form's values put in.
    StationSettings applied(StationSettings s) const;
};

namespace StationEdit {

// Saves the form into the station file of the program's folder. When the file cannot be written
// (or the form is refused) nothing changes, the reason is shown, and false comes back; otherwise
// the application takes the new settings and the main window shows the school at once. Server
// mode and the station number take effect at the next start.
bool save(const StationForm& form);

}  // namespace StationEdit
