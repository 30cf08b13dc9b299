#pragma once

#include <optional>
#include <QHash>
#include <QString>
#include <QStringList>
#include <array>

// Everything the settings save writes, as the settings window holds it when it closes. The
// settings window fills it from its controls; the save reads nothing else of the window.
struct PrefsRecord {
    std::array<QString, 40> MR;        // rates: MR[10*k + c], k = lunch, breakfast, milk, snack
    std::array<QString, 26> AlaName;   // a la carte names "A" to "Z"
    std::array<QString, 26> AlaPrice;  // and their prices
    bool UseTracks = false;
    std::array<bool, 6> TrackBtn{};
    std::array<QString, 6> EFTrack;
    bool ShowStatus = false;
    QString EFFreeCode, EFReducedCode, EFPay1Code, EFPay2Code, EFPay3Code, EFAdultCode, EFGuestCCode,
        EFGuestACode, EFR2Code;
    QString EFMealFlag;
    QString EFRirirHist;
    bool SecondMeal = false, SecondMilk = false, GiveChange = false, ShowNotes = false, ShowPic = false;
    bool ShowAllBal = false, ShowNegBal = false, ShowNoneBal = false;
    bool FamBal = false, Master2page = false, DistDeposit = false, DistMealRept = false;
    bool DepositInFamily = false, smallWindow = false, NoLunchDefault = false, PrintStatusOnReport = false;
    QString HistoryQTY;
    QString smtpserver, Password, UserName, TestAddrs, ReturnAddress;
    QString EmailMsg1, EmailMsg2;
    bool UseSSLSMTP = false;
    QString Port;
    QString MerchantID, MerchantCode, QEVLastDeposit;
    bool QEVAutoCheck = false;
    QStringList TeacherList;
    QStringList GradeList;
    QString SNACSsingleCode;
    std::array<QString, 6> SNACSCode;
    QString message;
    // The school's identity, as App holds it (edited in the station settings).
    QString SchoolName, SchoolAddrs, PhNumber;
};

// What the settings window showed when it opened, for its save to tell the settings its user
// changed from those another station changed meanwhile.
struct PrefsOpened {
    PrefsRecord shown;                // the controls as filled
    QHash<QString, QString> stored;   // the stored texts of the settings then, by number
    QString storedMessage;            // and of the message
    // The restore marks then: a restore of the settings or the message since is told as such.
    std::optional<QString> restoreMark;
};
