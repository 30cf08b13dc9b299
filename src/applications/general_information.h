#pragma once

#include <QDateTime>
#include <QString>

class VRN;
namespace platform {
class Graphics;
}

// The one-page general information sheet of the two national meal programs that heads the
// printed roster.
namespace GeneralInformation {

struct Inputs {
    QString rosterTitle;
    qint64 approvedFree = 0;
    qint64 approvedReduced = 0;
    QString track;  // "0" for the whole school
    QString month;  // "yyyy-mm-00"
    QDateTime now;
};

// The track text of a group entry: "0" for the whole school (index 0), else the number before the
// entry's first "-".
QString trackText(int groupIndex, const QString& groupText);

// How many roster statuses begin with the letter (letter case ignored).
qint64 countStatus(const QStringList& statuses, const QString& letter);

// Draws the sheet on the page g is on.
void draw(platform::Graphics& g, VRN& rdb, const Inputs& in);

}  // namespace GeneralInformation
