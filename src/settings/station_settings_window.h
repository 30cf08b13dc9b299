#pragma once

#include "settings/station_form.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

// "Station Settings": the school's name and address lines and this station's own settings, kept
// in the station file beside the program rather than in the database. Reached from Preferences
// and offered once a new data file has been created. The password and key fields never show what
// is stored; left empty they keep it.
class StationSettingsWnd : public QDialog {
    Q_OBJECT
public:
    explicit StationSettingsWnd(QWidget* parent = nullptr);
    // Shows the window modally over a parent and returns when it has closed.
    static void editModally(QWidget* parent);

    QLineEdit* SchoolName;
    QLineEdit* SchoolAddrs;
    QLineEdit* CSZ;
    QLineEdit* PhNumber;
    QLineEdit* ActLike;
    QCheckBox* LunchOnly;
    QComboBox* ProgramType;
    QCheckBox* Postgres;
    QLineEdit* ServerUser;
    QLineEdit* ServerPassword;
    QLineEdit* ServerCAFile;
    QLineEdit* PaymentHost;
    QLineEdit* PaymentCAFile;
    QLineEdit* MailCAFile;
    QCheckBox* Ririr;
    QLineEdit* RirirName;
    QLineEdit* RirirURL;
    QLineEdit* RirirServer;
    QLineEdit* UploadKey;
    QPushButton* SaveBtn;
    QPushButton* CancelBtn;

    StationForm form() const;
    // Saves; the window closes only when the settings were written.
    bool Save_Action();
};
