/*
 * Translates between setting numbers, the values held in App, the text of the window's controls
 * and the fields of a PrefsRecord, and judges what that text may hold. shown reads App by number
 * and store writes a record by the same number, so both must agree on what a number means. Price
 * text goes through one reader, priceOf, whether a field is being left, the window is closing or a
 * stored value is being judged, so those paths cannot disagree about an amount. The caption and
 * place functions turn a number back into words for messages. Nothing here keeps state between
 * calls.
 */
#include "settings/prefs_rules.h"

#include "app/app.h"
#include "app/date_check.h"
#include "app/money.h"
#include "mail/upload_curl.h"
#include "settings/prefs_layout.h"
#include "store/prefs_record.h"

#include <QDate>
#include <QRegularExpression>
#include <cstdlib>

namespace PrefsRules {

namespace {

// Flags travel as the texts "1" and "0", so that a check box and a text field can go through the
// same string interface. This and on() must stay each other's inverse.
QString flag(bool on)
{
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

// Exactly "1" is on; an empty text, "0", "true" or " 1" all count as off.
bool on(const QString& value)
{
    return value == QLatin1String("1");
}

}  // namespace

// The counterpart of store: a number answered here but not there would be displayed and then lost
// on the way into the record. An unknown number gives an empty string, not an error.
QString shown(int s)
{
    const App& a = app();
    // The forty meal prices lie in four blocks of ten, one block per meal. Setting 113 gives k = 1
    // and c = 2, the third entry of RatesBreak; 140 gives 3 and 9, the last of RatesSnack. value()
    // returns an empty string where a list is shorter than ten, where indexing with [] would be
    // out of bounds.
    if (s >= 101 && s <= 140) {
        const int k = (s - 101) / 10, c = (s - 101) % 10;
        const QVector<QString>* tables[4] = {&a.RatesLunch, &a.RatesBreak, &a.RatesMilk, &a.RatesSnack};
        return tables[k]->value(c);
    }
    if (s >= 201 && s <= 226)
        return a.AlaItem.value(s - 201);
    if (s >= 251 && s <= 276)
        return a.AlaAmt.value(s - 251);
    // TrackNo and Tracks are read from index 1, so 301 and 311 both mean entry 1. The record
    // counts its tracks from 0, which is why store subtracts 301 and 311 instead of 300 and 310.
    if (s >= 301 && s <= 306)
        return flag(a.TrackNo.value(s - 300) > 0);
    if (s >= 311 && s <= 316)
        return a.Tracks.value(s - 310);
    switch (s) {
    case 300: return flag(a.trackYesNo);
    case 320: return flag(a.ShowStatus);
    case 321: return a.StatFree;
    case 322: return a.StatReduced;
    case 323: return a.StatP1;
    case 324: return a.StatP2;
    case 325: return a.StatP3;
    case 326: return a.StatAdult;
    case 327: return a.StatGChild;
    case 328: return a.StatGAdult;
    case 329: return a.StatR2;
    case 330: return a.FlagMeal;
    case 331: return a.FlagRirirHistory.toString();
    case 332: return flag(a.Flag2Meal);
    case 333: return flag(a.Flag2Milk);
    case 334: return flag(a.FlagGiveChange);
    case 335: return flag(a.FlagShowNotes);
    case 337: return flag(a.FlagShowPic);
    case 338: return a.ShowBalanceDefault;
    case 339: return flag(a.FamilyBalance);
    case 340: return flag(a.Master2Pages);
    case 341: return QString::number(a.PrintHistoryQty);
    case 342: return flag(a.DistDep);
    case 343: return flag(a.DistMealRept);
    case 344: return flag(a.DepositInFamily);
    case 346: return flag(a.smallWindow);
    case 347: return flag(a.NoLunchDefault);
    case 350: return a.smptServer;
    case 351: return a.Password;
    case 352: return a.UserName;
    case 353: return a.TestEmail;
    case 355: return a.ReturnAddress;
    case 360: return a.EmailMsg1;
    case 361: return a.EmailMsg2;
    case 362: return flag(a.UseSSLsmtp);
    case 363: return a.port;
    case 410: return a.MerchantID;
    case 411: return a.MerchantCode;
    case 412: return a.QEVLast;
    case 413: return flag(a.QEVAutoCheck);
    case 414: return flag(a.PrintStatus);
    case 750: return a.SNACSSingleCode;
    case 751: return a.SNACSCode1;
    case 752: return a.SNACSCode2;
    case 753: return a.SNACSCode3;
    case 754: return a.SNACSCode4;
    case 755: return a.SNACSCode5;
    case 756: return a.SNACSCode6;
    default: return {};
    }
}

// The ranges come first and return at once; the switch then takes the single numbers. An unknown
// number changes nothing in the record. The array offsets rely on the range tests above them, so a
// range may not be widened without checking the size of its array in PrefsRecord.
void store(PrefsRecord& r, int s, const QString& v)
{
    if (s >= 101 && s <= 140) {
        r.MR[s - 101] = v;
        return;
    }
    if (s >= 201 && s <= 226) {
        r.AlaName[s - 201] = v;
        return;
    }
    if (s >= 251 && s <= 276) {
        r.AlaPrice[s - 251] = v;
        return;
    }
    if (s >= 301 && s <= 306) {
        r.TrackBtn[s - 301] = on(v);
        return;
    }
    if (s >= 311 && s <= 316) {
        r.EFTrack[s - 311] = v;
        return;
    }
    // The six numbered codes share an array here although shown lists them one by one: 751 goes to
    // entry 0 and 756 to entry 5. 750 is a field of its own and is handled in the switch.
    if (s >= 751 && s <= 756) {
        r.SNACSCode[s - 751] = v;
        return;
    }
    switch (s) {
    case 300: r.UseTracks = on(v); break;
    case 320: r.ShowStatus = on(v); break;
    case 321: r.EFFreeCode = v; break;
    case 322: r.EFReducedCode = v; break;
    case 323: r.EFPay1Code = v; break;
    case 324: r.EFPay2Code = v; break;
    case 325: r.EFPay3Code = v; break;
    case 326: r.EFAdultCode = v; break;
    case 327: r.EFGuestCCode = v; break;
    case 328: r.EFGuestACode = v; break;
    case 329: r.EFR2Code = v; break;
    case 330: r.EFMealFlag = v; break;
    case 331: r.EFRirirHist = v; break;
    case 332: r.SecondMeal = on(v); break;
    case 333: r.SecondMilk = on(v); break;
    case 334: r.GiveChange = on(v); break;
    case 335: r.ShowNotes = on(v); break;
    case 337: r.ShowPic = on(v); break;
    // One choice is spread over three flags. All three are assigned each time, so an earlier
    // choice cannot remain set beside the new one; a value other than "1", "2" or "3" clears them
    // all.
    case 338:
        r.ShowAllBal = v == QLatin1String("1");
        r.ShowNegBal = v == QLatin1String("2");
        r.ShowNoneBal = v == QLatin1String("3");
        break;
    case 339: r.FamBal = on(v); break;
    case 340: r.Master2page = on(v); break;
    case 341: r.HistoryQTY = v; break;
    case 342: r.DistDeposit = on(v); break;
    case 343: r.DistMealRept = on(v); break;
    case 344: r.DepositInFamily = on(v); break;
    case 346: r.smallWindow = on(v); break;
    case 347: r.NoLunchDefault = on(v); break;
    case 350: r.smtpserver = v; break;
    case 351: r.Password = v; break;
    case 352: r.UserName = v; break;
    case 353: r.TestAddrs = v; break;
    case 355: r.ReturnAddress = v; break;
    case 360: r.EmailMsg1 = v; break;
    case 361: r.EmailMsg2 = v; break;
    case 362: r.UseSSLSMTP = on(v); break;
    case 363: r.Port = v; break;
    case 410: r.MerchantID = v; break;
    case 411: r.MerchantCode = v; break;
    case 412: r.QEVLastDeposit = v; break;
    case 413: r.QEVAutoCheck = on(v); break;
    case 414: r.PrintStatusOnReport = on(v); break;
    case 750: r.SNACSsingleCode = v; break;
    default: break;
    }
}

namespace {

// A price as its field shows it, from the cents the money check read: "##0.00" for a rate,
// "##.00" for an a la carte price.
QString priceForm(qint64 cents, bool rate)
{
    // The formatted amount can begin with the point when it is below one. 50 cents as ".50" stays
    // so for an a la carte price and becomes "0.50" for a rate; 250 cents gives "2.50" for both.
    const QString money = App::SDollars(Money::plain(cents));
    if (rate && money.startsWith(QLatin1Char('.')))
        return QLatin1Char('0') + money;
    return money;
}

// The price a field's text holds: never negative, an empty field is 0.
Money::Amount priceOf(const QString& text)
{
    // Blanks are trimmed before the test for empty, so a field holding nothing but blanks is also
    // read as 0 and not refused as no number.
    const QString t = Money::trimBlanks(text);
    return Money::read(t.isEmpty() ? QStringLiteral("0") : t, Money::Sign::NotNegative);
}

}  // namespace

// Gives back the caller's own text, blanks included, when it cannot be read, so leaving a field
// never destroys what was typed. Formatting its own result again gives the same text.
QString rateText(const QString& text)
{
    const Money::Amount amount = priceOf(text);
    return amount.ok ? priceForm(amount.cents, true) : text;
}

QString priceText(const QString& text)
{
    const Money::Amount amount = priceOf(text);
    return amount.ok ? priceForm(amount.cents, false) : text;
}

// problem is written only on refusal and must not be null then. On success the result is the text
// to store, which may differ from the text passed in.
std::optional<QString> checkedPrice(const QString& caption, const QString& text, bool rate, QString* problem)
{
    const Money::Amount amount = priceOf(text);
    if (!amount.ok) {
        *problem = caption + QStringLiteral(": ") + Money::refusal(text, amount) +
                   QStringLiteral(" A price is never negative. Correct it, then close Preferences again.");
        return std::nullopt;
    }
    // A text already in stored form is returned untouched, even with an unusual number of digits
    // before the point. As a rate, ".50" and "2.50" stay as they are, while "2.5" becomes "2.50"
    // and an empty text becomes "0.00". This keeps the close from rewriting figures that need no
    // change.
    static const QRegularExpression plain(QStringLiteral("^\\d*\\.\\d\\d$"));
    if (plain.match(text).hasMatch())
        return text;
    return priceForm(amount.cents, rate);
}

// The 0 for other settings doubles as the answer "not a count", which storedProblem relies on. A
// count whose largest value is really 0 could not be expressed this way.
qint64 countMax(int setting)
{
    switch (setting) {
    case 330:
    case 341: return Money::MaxCount;
    case 331: return 30;
    default: return 0;
    }
}

// Gives only the reason, without naming the setting, so that unusableText can put the place and
// the value in front of it. Price settings return here whether they pass or not; the later tests
// are for the other numbers.
QString storedProblem(int setting, const QString& value)
{
    if ((setting >= 101 && setting <= 140) || (setting >= 251 && setting <= 276))
        return priceOf(value).problem;
    // A maximum of 0 means the setting is no count, and the check falls through to the deposit
    // date below.
    if (const qint64 max = countMax(setting))
        return Money::readCount(value, max).problem;
    if (setting == 412 && !isDepositDate(value))
        return QStringLiteral("is not a date (yyyy-mm-dd, with a time or not)");
    return {};
}

QString unusableText(int setting, const QString& value)
{
    const QString problem = storedProblem(setting, value);
    if (problem.isEmpty())
        return {};
    // settingPlace answers every number with a non-empty text, so the first character exists. It
    // is made a capital because the place starts the sentence here, while elsewhere it can stand
    // inside one.
    QString place = settingPlace(setting);
    place[0] = place[0].toUpper();
    return place + QStringLiteral(": the stored value \"") + value + QStringLiteral("\" ") + problem + QLatin1Char('.');
}

// The words are fixed here and not taken from the layout table, unlike those of settingCaption. If
// a row, column or tab is renamed in the window, these texts have to be changed by hand.
QString settingPlace(int setting)
{
    // Order matters: columns follow the blocks of ten from 101 and rows the places within a block.
    // Setting 104 is column 0 and row 3, "the Lunch price for Pay-1"; setting 113 is column 1 and
    // row 2, Breakfast for R-2.
    static const char* const columns[4] = {"Lunch", "Breakfast", "Milk", "Snack"};
    static const char* const rows[10] = {"Free",  "R",     "R-2",         "Pay-1",       "Pay-2",
                                         "Pay3",  "Adult", "Guest Child", "Guest Adult", "Other"};
    if (setting >= 101 && setting <= 140)
        return QStringLiteral("the ") + QLatin1String(columns[(setting - 101) / 10]) + QStringLiteral(" price for ") +
               QLatin1String(rows[(setting - 101) % 10]) + QStringLiteral(" on the Rates tab of Preferences");
    if (setting >= 251 && setting <= 276)
        return QStringLiteral("the A La Carte price of item ") + QChar('A' + (setting - 251)) +
               QStringLiteral(" on the Rates tab of Preferences");
    switch (setting) {
    case 330: return QStringLiteral("the Meal Flag on the General tab of Preferences");
    case 331: return QStringLiteral("the Ririr Hist QTY on the General tab of Preferences");
    case 341: return QStringLiteral("the Print History Qty on the General tab of Preferences");
    case 412: return QStringLiteral("the Last QEV Deposit on the Special tab of Preferences");
    default: return QStringLiteral("setting ") + QString::number(setting) + QStringLiteral(" of Preferences");
    }
}

// Grouped settings are named by rule, a few by fixed text, and the rest by searching the layout
// for a label near the control. Several numbers may share a name: 303 and 313 are both "Track 3",
// and all of 500 to 699 are "Teachers". A caller that lists names has to drop the repeats.
QString settingCaption(int setting)
{
    using namespace PrefsLayout;
    // A name missing from the layout gives an empty caption, so the sentence built from it stays
    // usable instead of failing on a null pointer.
    auto caption = [](const QString& name) {
        const Control* c = find(name);
        return c ? c->caption : QString();
    };
    // StaticText23 to 26 head the four meal columns and StaticText27 to 36 the ten rows. Setting
    // 104 therefore joins the captions of StaticText23 and StaticText30. checkFigures builds the
    // same names from a field's index, so renumbering the labels affects both.
    if (setting >= 101 && setting <= 140)
        return caption(QStringLiteral("StaticText%1").arg(23 + (setting - 101) / 10)) + QStringLiteral(" price for ") +
               caption(QStringLiteral("StaticText%1").arg(27 + (setting - 101) % 10));
    if (setting >= 201 && setting <= 226)
        return QStringLiteral("A La Carte item ") + QChar('A' + (setting - 201));
    if (setting >= 251 && setting <= 276)
        return QStringLiteral("A La Carte price of item ") + QChar('A' + (setting - 251));
    if ((setting >= 301 && setting <= 306) || (setting >= 311 && setting <= 316))
        return QStringLiteral("Track ") + QString::number(setting % 10);
    if (setting >= 500 && setting <= 699)
        return QStringLiteral("Teachers");
    if (setting >= 700 && setting <= 749)
        return QStringLiteral("Grades");
    switch (setting) {
    case 336: return caption(QStringLiteral("ShowNotesBtn"));
    case 338: return caption(QStringLiteral("GroupBox1"));
    case 363: return QStringLiteral("Port");
    case 370: return QStringLiteral("Use SSL");
    case 1000: return QStringLiteral("School Name");
    case 1001: return QStringLiteral("School Address");
    case 1002: return QStringLiteral("School Phone");
    default: break;
    }
    // The loop runs to the end, so if several controls carry the same number the last one in the
    // table is used.
    const Control* shown = nullptr;
    for (const Control& c : controls())
        if (c.setting == setting)
            shown = &c;
    if (!shown)
        return QStringLiteral("setting ") + QString::number(setting);
    if (shown->kind == Kind::CheckBox)
        return shown->caption;
    // A field is named by its label: the one on its line to its left, or else the one just above it.
    const QRect at = shown->place;
    const Control* best = nullptr;
    // The highest score wins, and 0 means no label fits. A label on the field's line scores 10000
    // less the gap, one above it 5000 less the gap: 5 pixels to the left gives 9995, 3 pixels
    // above gives 4997. A label on the line thus beats one above, however near that one is.
    int bestScore = 0;
    for (const Control& c : controls()) {
        if (c.kind != Kind::Label || c.page != shown->page || c.caption.trimmed().isEmpty())
            continue;
        int score = 0;
        // Labels are drawn wider than their text: one may reach a little under its field.
        if (c.place.center().x() < at.left() && c.place.top() <= at.center().y() && c.place.bottom() >= at.center().y())
            score = 10000 - std::abs(at.left() - c.place.right());
        else if (c.place.bottom() <= at.top() + 4 && c.place.left() < at.right() && c.place.right() > at.left())
            score = 5000 - (at.top() - c.place.bottom());
        // Strictly greater, so of two labels with equal scores the earlier one in the table is
        // kept.
        if (score > bestScore) {
            bestScore = score;
            best = &c;
        }
    }
    if (!best)
        return QStringLiteral("setting ") + QString::number(setting);
    // The colon belongs to the form, not to the name, and would look wrong inside a list of names.
    // Only one is removed.
    QString text = best->caption.trimmed();
    if (text.endsWith(QLatin1Char(':')))
        text.chop(1);
    return text;
}

// The limits themselves are kept: "30" and "0" stay, "31" is emptied. The upper limit is the same
// 30 that countMax gives for setting 331.
QString ririrGuard(const QString& text)
{
    QString t = text;
    if (NumericValue(t) > 30)
        t.clear();
    if (NumericValue(t) < 0)
        t.clear();
    return t;
}

// The pattern settles the shape and DateCheck the calendar. "2024-05-06 23:59" has a valid shape,
// "2024-05-06 24:00" does not, and "2024-02-30" passes the pattern alone, which is why the second
// test is needed.
bool isDepositDate(const QString& text)
{
    if (text.isEmpty())
        return true;
    static const QRegularExpression form(
        QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})(?: ([01]\\d|2[0-3]):([0-5]\\d)(?::([0-5]\\d))?)?$"));
    const auto m = form.match(text);
    // The day itself passes the program's one date check; a time may follow it.
    return m.hasMatch() && DateCheck::read(text.left(10), false).ok;
}

// Runs parallel to longGrades: the same 25 grades in the same order. Keep both in step, and below
// MaxGrades, because the window puts them into the list without a capacity check.
const QStringList& shortGrades()
{
    static const QStringList g{"IU", "B2", "E3", "3E", "E4", "E5", "C1", "HD", "K3", "K4", "PK", "KG", "1",
                               "2",  "3",  "4",  "5",  "6",  "7",  "8",  "9",  "10", "11", "12", "US"};
    return g;
}

// Each entry is the long form of the entry at the same position in shortGrades, from "IU" for
// infants to "US" for ungraded secondary.
const QStringList& longGrades()
{
    static const QStringList g{"Infants (under 12 months)",
                               "Special Ed birth through age 2",
                               "Special Ed for age 3",
                               "Special Ed for age 3 through 5",
                               "Special Ed for age 4",
                               "Special Ed for age 5",
                               "Chapter 1 Preschool",
                               "Headstart",
                               "3-year-old Kindergarten",
                               "4-year-old Kindergarten",
                               "Pre-Kindergarten",
                               "Kindergarten",
                               "First Grade",
                               "Second Grade",
                               "Third Grade",
                               "Fourth Grade",
                               "Fifth Grade",
                               "Sixth Grade",
                               "Seventh Grade",
                               "Eighth Grade",
                               "Ninth Grade",
                               "Tenth Grade",
                               "Eleventh Grade",
                               "Twelfth Grade",
                               "Ungraded Secondary"};
    return g;
}

// The entries are control names, not captions. The window looks each one up while it is being
// wired and uses the result directly, so a name that is not in the layout would be a null pointer
// there. The order differs from that of the setting numbers: EFR2Code is 329 but stands third.
const QStringList& codeRing()
{
    static const QStringList ring{"EFFreeCode",  "EFReducedCode", "EFR2Code",     "EFPay1Code",  "EFPay2Code",
                                  "EFPay3Code",  "EFAdultCode",   "EFGuestCCode", "EFGuestACode"};
    return ring;
}

// Everything variable comes in as an argument, so the test uses what is in the fields at that
// moment, saved or not. The sender and recipient display names, the subject and the text are
// fixed.
OutgoingEmail testEmail(const QString& returnAddress, const QString& testAddress, const QString& userName,
                        const QString& server, const QString& password)
{
    OutgoingEmail e(QStringLiteral("UTF-8"));
    e.SetFrom(returnAddress, QStringLiteral("Admin"));
    e.AddTo(testAddress, QStringLiteral("Test Email"));
    e.SMTPUsername = userName;
    e.SMTPServer = server;
    e.SMTPPassword = password;
    e.Subject = QStringLiteral("Test Email");
    e.PlainText = QStringLiteral("If you received this email the test worked. Congratulations.");
    e.UseSSL = true;
    return e;
}

// Only 0 is success; any other value is handed on for libcurl's own kind of explanation.
QString testOutcome(int result)
{
    if (result == 0)
        return QStringLiteral("Test emailwas sent. Please check your inbox in a few minutes.");
    return CurlTransfer::failureMessage(result);
}

QString gmailAdvice()
{
    // Two carriage returns make the blank line between the paragraphs of the message.
    const QString gap = QString(QChar(13)) + QChar(13);
    return QStringLiteral("Error 67 can be related to two things that we have see so far:") + gap +
           QStringLiteral("1-Gmail requires that you open security to use apps that are not approved by google. Check "
                          "the manual for further details.") +
           gap +
           QStringLiteral("2-Gmail may restrict too many log-in attempts requiring you to try back later after many "
                          "emails have already been sent.");
}

}  // namespace PrefsRules
