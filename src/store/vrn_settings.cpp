// The numbered settings: the cache and the loaders that copy them into App.
#include "store/vrn.h"

#include "app/app.h"
#include "app/app_shell.h"
#include "app/money.h"
#include "app/protected_text.h"
#include "settings/prefs_rules.h"

namespace {

// Loads the numbered settings from the Prefs table and spreads them over the fields of App.
// PerfsMassLoad has to run first, because the Prefs loaders read only its cache, through GetPerf;
// MessageRead queries its own table. Checked figures and secrets that cannot be used become empty,
// with the reason noted in UnusableSettings, from which the report to the user is built.
// PrefsReadTeachers and PrefsRead both fill Teachers, so the one called last decides its content.
bool flagOn(const QString& value)
{
    return NumericValue(value) > 0;
}

// A stored figure through the check the settings window gives it: the value when it passes;
// otherwise nothing (an empty value), and the setting is listed as unusable with what is wrong.
QString checkedFigure(int setting, const QString& value)
{
    App& a = app();
    const QString unusable = PrefsRules::unusableText(setting, value);
    if (unusable.isEmpty()) {
        // An earlier complaint is dropped here, so a corrected setting leaves the list at the next
        // load.
        a.UnusableSettings.remove(setting);
        return value;
    }
    a.UnusableSettings.insert(setting, unusable);
    return {};
}

// A stored secret through the installation key: empty (and listed as unusable) when it is stored
// but cannot be read, as after settings restored from another installation.
QString revealedSecret(int setting, const QString& stored, const QString& name, const QString& tab)
{
    App& a = app();
    // A secret that is not stored comes back empty without being listed as unusable.
    if (stored.isEmpty()) {
        a.UnusableSettings.remove(setting);
        return {};
    }
    const std::optional<QString> plain = ProtectedText::reveal(stored, a.installationKey());
    if (plain) {
        a.UnusableSettings.remove(setting);
        return *plain;
    }
    a.UnusableSettings.insert(setting, QStringLiteral("The ") + name +
                                           QStringLiteral(" could not be read with this station's installation key: type "
                                                          "it again on the ") +
                                           tab + QStringLiteral(" tab of Preferences."));
    return {};
}

}  // namespace

void VRN::PerfsMassLoad()
{
    if (!RBData)
        return;
    auto rows = RBData->select(QStringLiteral("Select rowid,PNumber, PValue from Prefs"));
    // The cache is cleared only after the query has succeeded, so a failed read keeps the settings
    // loaded before.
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

// Answers from the cache, with an empty string for a number that has no row. PerfAdd writes to the
// table alone, so its value shows here only after another PerfsMassLoad.
QString VRN::GetPerf(const QString& number) const
{
    return m_perfs.value(number);
}

void VRN::PrefsReadRates()
{
    App& a = app();
    auto price = [this](int n) { return checkedFigure(n, GetPerf(QString::number(n))); };
    // Four blocks of ten prices: i = 3 reads settings 104, 114, 124 and 134.
    for (int i = 0; i <= 9; ++i) {
        a.RatesLunch[i] = price(101 + i);
        a.RatesBreak[i] = price(111 + i);
        a.RatesMilk[i] = price(121 + i);
        a.RatesSnack[i] = price(131 + i);
    }
    // Names sit in 201 to 226 and their prices 50 higher, so j = 2 pairs 203 with 253. Only the
    // price is checked; the name is taken as stored.
    for (int j = 0; j <= 25; ++j) {
        a.AlaItem[j] = GetPerf(QString::number(201 + j));
        a.AlaAmt[j] = price(251 + j);
    }
}

void VRN::PrefsReadTeachers()
{
    App& a = app();
    // Both lists start with an empty entry, so the first name has index 1. Skipped rows leave no
    // gap: with 500 and 502 filled and 501 empty, the name from 502 lands at index 2.
    a.Teachers = QStringList{QString()};
    a.Grades = QStringList{QString()};
    for (int n = 500; n <= 699; ++n) {
        const QString v = GetPerf(QString::number(n));
        // One-character names are left out here, whereas PrefsRead keeps them when it rebuilds the
        // list.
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
    a.FlagMeal = checkedFigure(330, get(330));
    a.FlagRirirHistory = QVariant(checkedFigure(331, get(331)));
    a.Flag2Meal = flagOn(get(332));
    a.Flag2Milk = flagOn(get(333));
    a.FlagGiveChange = flagOn(get(334));
    a.FlagShowNotes = flagOn(get(335));
    a.FlagMonthEnd = flagOn(get(336));
    a.FlagShowPic = flagOn(get(337));
    a.ShowBalanceDefault = get(338);
    // CodeFamily has to be set before this load, since a false value there overrides the stored
    // choice.
    a.FamilyBalance = flagOn(get(339)) && a.CodeFamily;
    a.Master2Pages = flagOn(get(340));
    a.PrintHistoryQty = Money::readCount(checkedFigure(341, get(341))).value;
    a.DistDep = flagOn(get(342));
    a.DistMealRept = flagOn(get(343));
    a.DepositInFamily = flagOn(get(344));
    a.smallWindow = flagOn(get(346));
    a.NoLunchDefault = flagOn(get(347));

    a.smptServer = get(350);
    a.Password = revealedSecret(351, get(351), QStringLiteral("e-mail password"), QStringLiteral("Email Info"));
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
    a.MerchantCode = revealedSecret(411, get(411), QStringLiteral("merchant code"), QStringLiteral("Special"));
    a.QEVLast = checkedFigure(412, get(412));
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

// Reads what the loaders noted, so they have to run first. Prices are listed for every value of
// shown, other figures for Figures and Everything, secrets for Everything alone: an unusable 330
// appears under Figures, but 351 does not.
QString VRN::UnusableSettingsMessage(SettingsShown shown) const
{
    QStringList lines;
    bool figures = false;
    for (auto it = app().UnusableSettings.cbegin(); it != app().UnusableSettings.cend(); ++it) {
        const int n = it.key();
        const bool price = (n >= 101 && n <= 140) || (n >= 251 && n <= 276);
        const bool secret = n == 351 || n == 411;
        if (shown == SettingsShown::Everything || (shown == SettingsShown::Figures && !secret) || price) {
            lines << it.value();
            // One listed figure is enough to add the closing sentence about charging; a list of
            // secrets alone goes without it.
            figures = figures || !secret;
        }
    }
    if (lines.isEmpty())
        return {};
    return QStringLiteral("Some stored settings cannot be used:\r\r") + lines.join(QLatin1Char('\r')) +
           (figures ? QStringLiteral("\r\rNothing is charged with a setting that cannot be used until it is corrected.")
                    : QString());
}

// True means a message was shown, false that nothing was listed for this choice.
bool VRN::ReportUnusableSettings(SettingsShown shown)
{
    const QString message = UnusableSettingsMessage(shown);
    if (message.isEmpty())
        return false;
    app().ui().message(message);
    return true;
}

// MessageRead and PrefsWrite share this condition, so both work on the row with the lowest rowid.
// In an empty table MIN gives NULL and no row matches.
QString VRN::MessageRowCondition()
{
    return QStringLiteral("rowid = (SELECT MIN(rowid) FROM Message)");
}

void VRN::MessageRead()
{
    if (!RBData)
        return;
    auto rows = RBData->select(QStringLiteral("Select rowid,Notes from message WHERE ") + MessageRowCondition());
    CheckError(QStringLiteral("messageRead"), 0);
    // A failed read, or a data file whose settings were never saved (no message row), leaves the
    // message as it was.
    if (rows && rows->rowCount() > 0)
        app().msgtext = rows->text(QStringLiteral("Notes"));
}
