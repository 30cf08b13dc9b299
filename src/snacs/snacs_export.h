#pragma once

#include "store/vrn.h"

#include <QDate>
#include <QDateTime>
#include <QIODevice>
#include <QString>
#include <QStringList>
#include <QVector>

// The three files for the state agency's school-nutrition reporting: meals served (POS),
// eligibility and the student roster. All three cover the same students (status "F", or
// beginning with "R" or "P"), in ascending account-ID order; fields are separated by one tab,
// never quoted; every line ends with a line feed.
//
// A file is written whole or not at all: it goes to a temporary file beside the chosen one and
// takes its place only once every line is written. A look-up that fails stops the export with a
// message, so no file ever holds a stand-in for data that could not be read.
namespace Snacs {

// Where a student's site code and name come from.
struct SiteRule {
    bool useTracks = true;  // the student's track number and the track's name in the settings
    QString altCode;        // otherwise these two, the same on every line
    QString altName;
};

// The site code and name of a student whose Track column holds the text.
std::pair<QString, QString> siteOf(const SiteRule& rule, const QString& track, const QVector<QString>& trackNames);

// The posting date-time "YYYY-MM-DD HH:MM:SS" as MM/DD/YYYY, piece by piece, unchecked.
QString servingDate(const QString& transDate);

// The header lines (fields joined by tabs, no line end).
QString posHeader();
QString eligibilityHeader();
QString studentHeader();

struct PosRequest {
    QDate begin;
    QDate end;
    bool headers = false;
    SiteRule site;
};

struct EligibilityRequest {
    QDateTime qualification;  // the application's day, at midnight, must lie before it
    bool headers = false;
};

struct StudentRequest {
    bool headers = false;
    SiteRule site;
    QString localAgency;
};

// Writes one file's lines for the students to the device. False, with *problem telling what could
// not be read or written, as soon as one step fails; what was written by then is to be thrown away.
bool writePos(VRN& rdb, const VRN::TracksList& students, const PosRequest& request, const QVector<QString>& trackNames,
              QIODevice& out, QString* problem);
bool writeEligibility(VRN& rdb, const VRN::TracksList& students, const EligibilityRequest& request, QIODevice& out,
                      QString* problem);
bool writeStudents(VRN& rdb, const VRN::TracksList& students, const StudentRequest& request,
                   const QVector<QString>& trackNames, QIODevice& out, QString* problem);

// Default file names.
QString posFileName(const QDate& today);
QString eligibilityFileName(const QDate& qualification);
QString studentFileName(const QDate& today);

enum class Outcome { Written, Cancelled, Failed };

// One export from the button press to the closed file: the students are read afresh (into
// *students, before the save dialog), the save dialog is offered with the default name, then the
// file is written. Failures are shown to the user; a failed or cancelled export leaves any file
// of the chosen name as it was.
Outcome exportPos(const PosRequest& request, VRN::TracksList* students);
Outcome exportEligibility(const EligibilityRequest& request, VRN::TracksList* students);
Outcome exportStudents(const StudentRequest& request, VRN::TracksList* students);

}  // namespace Snacs
