// The numbered settings: the cache and the loaders that copy them into App.
#include "store/vrn.h"

#include "app/app.h"
#include "app/app_shell.h"
#include "app/protected_text.h"

namespace {

bool flagOn(const QString& value)
{
    return NumericValue(value) > 0;
}

qint64 wholeNumber(const QString& value)
{
    return static_cast<qint64>(NumericValue(value));  // truncates toward zero
}

}  // namespace

void VRN::PerfsMassLoad()
{
    if (!RBData)
        return;
    auto rows = RBData->select(QStringLiteral("Select rowid,PNumber, PValue from Prefs"));
    if (!rows)
        return;
    m_perfs.clear();
    for (rows->moveFirst(); !rows->eof(); rows->moveNext()) {
        const QString number = rows->text(QStringLiteral("PNumber"));
        // The first row of a number wins, as the settings have always been read.
        if (!m_perfs.contains(number))
            m_perfs.insert(number, rows->text(QStringLiteral("PValue")));
    }
}

QString VRN::GetPerf(const QString& number) const
{
    return m_perfs.value(number);
}

void VRN::PrefsReadRates()
{
    App& a = app();
    for (int i = 0; i <= 9; ++i) {
        a.RatesLunch[i] = GetPerf(QString::number(101 + i));
        a.RatesBreak[i] = GetPerf(QString::number(111 + i));
        a.RatesMilk[i] = GetPerf(QString::number(121 + i));
        a.RatesSnack[i] = GetPerf(QString::number(131 + i));
    }
    for (int j = 0; j <= 25; ++j) {
        a.AlaItem[j] = GetPerf(QString::number(201 + j));
        a.AlaAmt[j] = GetPerf(QString::number(251 + j));
    }
}

void VRN::PrefsReadTeachers()
{
    App& a = app();
    a.Teachers = QStringList{QString()};
    a.Grades = QStringList{QString()};
    for (int n = 500; n <= 699; ++n) {
        const QString v = GetPerf(QString::number(n));
        if (v.size() >= 2)
            a.Teachers << v;
    }
    for (int n = 700; n <= 749; ++n) {
        const QString v = GetPerf(QString::number(n));
        if (!v.isEmpty())
            a.Grades << v;
    }
}

void VRN::PrefsRead()
{
    App& a = app();
    auto get = [this](int n) { return GetPerf(QString::number(n)); };
    a.trackYesNo = flagOn(get(300));
    for (int n = 1; n <= 6; ++n)
        a.TrackNo[n] = flagOn(get(300 + n)) ? 1 : 0;
    for (int n = 1; n <= 6; ++n)
        a.Tracks[n] = get(310 + n);
    a.ShowStatus = flagOn(get(320));
    a.StatFree = get(321);
    a.StatReduced = get(322);
    a.StatP1 = get(323);
    a.StatP2 = get(324);
    a.StatP3 = get(325);
    a.StatAdult = get(326);
    a.StatGChild = get(327);
    a.StatGAdult = get(328);
    a.StatR2 = get(329);
    a.FlagMeal = get(330);
    a.FlagRirirHistory = QVariant(get(331));
    a.Flag2Meal = flagOn(get(332));
    a.Flag2Milk = flagOn(get(333));
    a.FlagGiveChange = flagOn(get(334));
    a.FlagShowNotes = flagOn(get(335));
    a.FlagMonthEnd = flagOn(get(336));
    a.FlagShowPic = flagOn(get(337));
    a.ShowBalanceDefault = get(338);
    a.FamilyBalance = flagOn(get(339)) && a.CodeFamily;
    a.Master2Pages = flagOn(get(340));
    a.PrintHistoryQty = wholeNumber(get(341));
    a.DistDep = flagOn(get(342));
    a.DistMealRept = flagOn(get(343));
    a.DepositInFamily = flagOn(get(344));
    a.smallWindow = flagOn(get(346));
    a.NoLunchDefault = flagOn(get(347));

    a.smptServer = get(350);
    a.Password = ProtectedText::reveal(get(351), a.installationKey()).value_or(QString());
    a.UserName = get(352);
    a.TestEmail = get(353);
    a.AdditionalRecipants = get(354);
    a.ReturnAddress = get(355);
    a.EmailMsg1 = get(360);
    a.EmailMsg2 = get(361);
    a.port = get(363);
    a.UseSSLsmtp = flagOn(get(362));
    a.PTLog = flagOn(get(370));

    a.PSExportLocation = get(400);
    a.PSImportLocation = get(401);
    a.MerchantID = get(410);
    a.MerchantCode = ProtectedText::reveal(get(411), a.installationKey()).value_or(QString());
    a.QEVLast = get(412);
    a.QEVAutoCheck = flagOn(get(413));
    a.PrintStatus = flagOn(get(414));

    a.Teachers = QStringList{QString()};
    for (int n = 500; n <= 699; ++n) {
        const QString v = get(n);
        if (!v.isEmpty())
            a.Teachers << v;
    }

    a.SNACSSingleCode = get(750);
    a.SNACSCode1 = get(751);
    a.SNACSCode2 = get(752);
    a.SNACSCode3 = get(753);
    a.SNACSCode4 = get(754);
    a.SNACSCode5 = get(755);
    a.SNACSCode6 = get(756);

    if (a.shell())
        a.shell()->setQEVLast(a.QEVLast);

    a.ImportMaps = get(2000);
}

void VRN::MessageRead()
{
    if (!RBData)
        return;
    auto rows = RBData->select(QStringLiteral("Select rowid,Notes from message"));
    CheckError(QStringLiteral("messageRead"), 0);
    // A data file whose settings were never saved has no message yet: the message is empty.
    app().msgtext = rows && rows->rowCount() > 0 ? rows->text(QStringLiteral("Notes")) : QString();
}
