// Writing the numbered settings back: the whole save in one transaction, and single settings.
#include "store/vrn.h"

#include "app/app.h"
#include "app/app_shell.h"
#include "app/protected_text.h"
#include "store/prefs_record.h"

#include <utility>

namespace {

constexpr int MaxTeachers = 200;
constexpr int MaxGrades = 50;

QString flag(bool on)
{
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

QString perfAddFailure(const db::Connection& c, const QString& value)
{
    const QChar cr(13);
    return QStringLiteral("There is an error Writing Perfs:") + cr + QStringLiteral("error number: ") +
           QString::number(c.errorCode()) + cr + QStringLiteral("Location ") + value + cr + QStringLiteral("Message: ") +
           c.errorMessage();
}

// The stored form of a secret setting. A stored value that this station cannot read (it was
// protected under another installation key) is kept as it is while the field stays empty, so a
// save never wipes it.
// Without an installation key a typed secret cannot be protected: the stored value is kept, and
// the secret's name is added to `unsaved` for the user to be told.
QString protectedValue(const VRN& vrn, const QString& number, const QString& clear, const QString& name,
                       QStringList& unsaved)
{
    const QString stored = vrn.GetPerf(number);
    if (!clear.isEmpty() && app().installationKey().size() != 32) {
        if (clear != stored)
            unsaved << name;
        return stored;
    }
    if (clear.isEmpty() && ProtectedText::isProtected(stored) &&
        !ProtectedText::reveal(stored, app().installationKey()).has_value())
        return stored;
    return ProtectedText::protect(clear, app().installationKey());
}

}  // namespace

bool VRN::PerfAdd(const QString& number, const QString& value)
{
    if (!RBData)
        return false;
    App& a = app();
    // Delete and insert belong together: alone, they run in a transaction of their own.
    const bool own = !RBData->inTransaction();
    if (own && !RBData->begin()) {
        a.ui().message(perfAddFailure(*RBData, value));
        return false;
    }
    const bool ok = RBData->execute(QStringLiteral("Delete from Prefs where PNumber = ?"), {number}) &&
                    RBData->execute(QStringLiteral("Insert into Prefs (PNumber, PValue) values (?, ?)"), {number, value}) &&
                    (!own || RBData->commit());
    if (!ok) {
        a.ui().message(perfAddFailure(*RBData, value));
        if (own)
            RBData->rollback();
        return false;
    }
    return true;
}

bool VRN::PrefsWrite(const PrefsRecord& r)
{
    App& a = app();
    if (!RBData)
        return false;
    if (RBData->inTransaction()) {
        a.ui().message(QStringLiteral("The settings were not saved: another change to the data file is still open. "
                                      "Close it and save the settings again."));
        return false;
    }

    // Every row of the save, in the writing order.
    QVector<std::pair<QString, QString>> rows;
    auto add = [&rows](int number, const QString& value) { rows.push_back({QString::number(number), value}); };
    for (int i = 0; i < 40; ++i)
        add(101 + i, r.MR[i]);
    for (int i = 0; i < 26; ++i) {
        add(201 + i, r.AlaName[i]);
        add(251 + i, r.AlaPrice[i]);
    }
    add(300, flag(r.UseTracks));
    for (int i = 0; i < 6; ++i)
        add(301 + i, flag(r.TrackBtn[i]));
    for (int i = 0; i < 6; ++i)
        add(311 + i, r.EFTrack[i]);
    add(320, flag(r.ShowStatus));
    add(321, r.EFFreeCode);
    add(322, r.EFReducedCode);
    add(323, r.EFPay1Code);
    add(324, r.EFPay2Code);
    add(325, r.EFPay3Code);
    add(326, r.EFAdultCode);
    add(327, r.EFGuestCCode);
    add(328, r.EFGuestACode);
    add(329, r.EFR2Code);
    add(330, r.EFMealFlag);
    add(331, r.EFRirirHist);
    add(332, flag(r.SecondMeal));
    add(333, flag(r.SecondMilk));
    add(334, flag(r.GiveChange));
    add(335, flag(r.ShowNotes));
    add(336, flag(r.ShowNotes));
    add(337, flag(r.ShowPic));
    add(338, r.ShowAllBal ? QStringLiteral("1") : r.ShowNegBal ? QStringLiteral("2") : r.ShowNoneBal ? QStringLiteral("3") : QString());
    add(339, flag(r.FamBal));
    add(340, flag(r.Master2page));
    add(341, r.HistoryQTY);
    add(342, flag(r.DistDeposit));
    add(343, flag(r.DistMealRept));
    add(344, flag(r.DepositInFamily));
    add(346, flag(r.smallWindow));
    add(347, flag(r.NoLunchDefault));
    add(350, r.smtpserver);
    QStringList unsavedSecrets;
    add(351, protectedValue(*this, QStringLiteral("351"), r.Password, QStringLiteral("the e-mail password"), unsavedSecrets));
    add(352, r.UserName);
    add(353, r.TestAddrs);
    add(355, r.ReturnAddress);
    add(360, r.EmailMsg1);
    add(361, r.EmailMsg2);
    add(362, flag(r.UseSSLSMTP));
    add(363, r.Port);
    add(370, flag(r.UseSSLSMTP));
    add(410, r.MerchantID);
    add(411, protectedValue(*this, QStringLiteral("411"), r.MerchantCode, QStringLiteral("the merchant code"),
                            unsavedSecrets));
    add(412, r.QEVLastDeposit);
    add(413, flag(r.QEVAutoCheck));
    add(414, flag(r.PrintStatusOnReport));
    const int teachers = std::min<int>(r.TeacherList.size(), MaxTeachers);
    const int grades = std::min<int>(r.GradeList.size(), MaxGrades);
    for (int i = 0; i < teachers; ++i)
        add(500 + i, r.TeacherList[i]);
    for (int i = 0; i < grades; ++i)
        add(700 + i, r.GradeList[i]);
    add(750, r.SNACSsingleCode);
    for (int i = 0; i < 6; ++i)
        add(751 + i, r.SNACSCode[i]);
    add(1000, a.SchoolName);
    add(1001, a.SchoolAddrs + QStringLiteral(" -- ") + a.CSZ);
    add(1002, a.PhNumber);
    add(2000, a.ImportMaps);

    // All or nothing: the first failed statement rolls the whole save back.
    QString routine = QStringLiteral("PrefsWrite");
    qint64 location = 1;
    bool ok = RBData->begin();
    ok = ok && RBData->execute(QStringLiteral("Delete from Message"));
    ok = ok && RBData->execute(QStringLiteral("Insert into Message (Notes) values (?)"), {r.message});
    if (ok)
        location = 110;
    ok = ok && RBData->execute(QStringLiteral("Delete from Prefs"));
    if (ok)
        location = 120;
    for (const auto& [number, value] : std::as_const(rows)) {
        if (!ok)
            break;
        ok = RBData->execute(QStringLiteral("Insert into Prefs (PNumber, PValue) values (?, ?)"), {number, value});
    }
    if (ok) {
        routine = QStringLiteral("Perfs Commit Error");
        location = 999;
        ok = RBData->commit();
    }
    if (!ok) {
        const QString report = routineReport(routine, RBData->errorCode(), location, RBData->errorMessage());
        RBData->rollback();
        a.ui().message(report + QChar(13) + QChar(13) + QStringLiteral("The settings were not saved."));
        return false;
    }

    // What is stored is what the program runs on from now: every setting is taken up again by the
    // load of the start-up (prices, status names, switches, lists and secrets alike), never a
    // copy of some of the fields.
    PerfsMassLoad();
    PrefsReadRates();
    PrefsReadTeachers();
    PrefsRead();
    if (!unsavedSecrets.isEmpty()) {
        QString names = unsavedSecrets.join(QStringLiteral(" and "));
        names[0] = names[0].toUpper();
        a.ui().message(names + QStringLiteral(" could not be saved: this station has no installation key to protect "
                                              "secrets with, because its station settings file \"Station.cfg\" could not "
                                              "be written. Make the program's folder writable, start the program "
                                              "again and type them once more. The other settings were saved."));
    }
    if (r.TeacherList.size() > MaxTeachers || r.GradeList.size() > MaxGrades)
        a.ui().message(QStringLiteral("Only the first 200 teachers and the first 50 grades can be saved; the rest "
                                      "were left out."));
    return true;
}

void VRN::ImportMapsSave()
{
    if (!RBData)
        return;
    if (!RBData->execute(QStringLiteral("UPDATE Prefs SET PValue = ? WHERE PNumber = '2000'"), {app().ImportMaps}))
        app().ui().message(RBData->errorMessage());
}
