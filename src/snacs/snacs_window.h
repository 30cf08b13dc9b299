#pragma once

#include "store/vrn.h"

#include <QString>
#include <QTime>
#include <QWidget>

class CalendarDate;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The state agency export window: the meals-served (POS), eligibility and student roster files.
// It leaves the menus alone, so the rest of the program stays usable beside it.
class SNACS : public QWidget {
    Q_OBJECT
public:
    static SNACS& instance();
    static bool exists();
    ~SNACS() override;

    // The exported students of the last export (ID and track), refilled by every export.
    VRN::TracksList TracksDictionary;
    // The local agency code as the last student roster export took it.
    QString LocalAgency;

    // Reads the exported students afresh; false (after the messages) when they could not be read.
    bool BuildTracks();
    void BtnPos_Action();
    void BtnEligibility_Action();
    void BtnStudent_Action();
    // Nothing to reset: the dates beside it are left as they are.
    void Reset_Action();

    QGroupBox* GroupBox1 = nullptr;
    QLabel* Label1 = nullptr;
    CalendarDate* CDBegin1 = nullptr;
    QLabel* Label2 = nullptr;
    CalendarDate* CDEnd1 = nullptr;
    QPushButton* Reset = nullptr;
    QCheckBox* CBIncludePOSHeaders = nullptr;
    QPushButton* BtnPos = nullptr;
    QGroupBox* GroupBox2 = nullptr;
    CalendarDate* DateQualification = nullptr;
    QPushButton* BtnEligibility = nullptr;
    QGroupBox* GroupBox3 = nullptr;
    QCheckBox* CBIncludeStudentHeaders = nullptr;
    QPushButton* BtnStudent = nullptr;
    QCheckBox* CBUseTracks = nullptr;
    QLabel* Label3 = nullptr;
    QLineEdit* AltSiteCode = nullptr;
    QLabel* Label4 = nullptr;
    QLineEdit* AltSiteName = nullptr;
    QLabel* Label5 = nullptr;
    QLineEdit* LocalAgencyCode = nullptr;

private:
    SNACS();
    // The qualification value: the chosen day at the time of day the window opened.
    QDateTime qualificationValue() const;

    QTime m_openedAt;
};
