/*
 * Builds the table that describes the settings window and offers lookups into it. Small makers
 * (label, field, box, button) turn one line of data into a Control, and one function per tab, with
 * mail covering two, appends its controls in creation order. controls() runs build() once and
 * keeps the result; find() searches it through a hash of keys made on first use. Settings numbers
 * tie a control to its stored value, so changing one here makes the control show and save a
 * different setting. Many numbers are computed from loop indexes, which makes the order of rows
 * and columns part of the stored format.
 */
#include "settings/prefs_layout.h"

#include <QHash>
#include <QStringList>

namespace PrefsLayout {

namespace {

using K = Kind;
using F = Format;

// Window is for controls that belong to no tab. The others must keep the order of the captions in
// pages(), where page n has its caption at position n - 1.
enum Page { Window = 0, General = 1, Rates = 2, Teachers = 3, Special = 4, Message = 5, EmailInfo = 6 };

// Leaves the setting at 0 and the tab order at -1, so a label shows no stored value and has no
// keyboard place.
Control label(const char* name, int page, QRect place, const char* caption, unsigned style = 0, int size = 0)
{
    Control c;
    c.name = QLatin1String(name);
    c.kind = K::Label;
    c.page = page;
    c.place = place;
    c.caption = QString::fromUtf8(caption);
    c.style = style;
    c.fontSize = size;
    return c;
}

// Without a setting the format is forced to None, whatever was passed, so the entry fields for
// teachers and grades are not tied to any stored value. Callers that need a TextArea change the
// kind afterwards.
Control field(const char* name, int page, QRect place, int setting, int tab, Format format = F::Text, int size = 0)
{
    Control c;
    c.name = QLatin1String(name);
    c.kind = K::TextField;
    c.page = page;
    c.place = place;
    c.setting = setting;
    c.format = setting ? format : F::None;
    c.tabOrder = tab;
    c.fontSize = size;
    return c;
}

// The format is always Flag, so the number given as setting holds "1" or "0" after a save.
Control box(const char* name, int page, QRect place, const char* caption, int setting, int tab)
{
    Control c;
    c.name = QLatin1String(name);
    c.kind = K::CheckBox;
    c.page = page;
    c.place = place;
    c.caption = QString::fromUtf8(caption);
    c.setting = setting;
    c.format = F::Flag;
    c.tabOrder = tab;
    return c;
}

// Makes every kind that starts without a setting, including separators, group boxes, list boxes
// and the progress bar. The radio buttons add their setting and format afterwards.
Control button(const char* name, Kind kind, int page, QRect place, const char* caption, int tab = -1)
{
    Control c;
    c.name = QLatin1String(name);
    c.kind = kind;
    c.page = page;
    c.place = place;
    c.caption = QString::fromUtf8(caption);
    c.tabOrder = tab;
    return c;
}

// Adds to the styles already set, whereas assigning c.style directly, as other places here do,
// replaces them.
Control with(Control c, unsigned style)
{
    c.style |= style;
    return c;
}

void general(QVector<Control>& t)
{
    t << label("StaticText3", General, {105, 28, 388, 18}, "LUNCHROOM INFO", Centred | Navy, 14)
      << label("StaticText1", General, {26, 51, 95, 18}, "TRACKS", LeftAligned | Navy, 14)
      << box("UseTracksBtn", General, {26, 67, 123, 21}, "Use Tracks", 300, 77);
    // The tops and heights are uneven, so they are listed row by row instead of being computed.
    const int boxTops[6] = {89, 111, 126, 144, 165, 182};
    const int boxHeights[6] = {20, 14, 20, 20, 18, 20};
    const int nameTops[6] = {90, 109, 127, 147, 165, 184};
    static const char* const boxNames[6] = {"Track1Btn", "Track2Btn", "Track3Btn", "Track4Btn", "Track5Btn", "Track6Btn"};
    static const char* const nameNames[6] = {"EFTrack1", "EFTrack2", "EFTrack3", "EFTrack4", "EFTrack5", "EFTrack6"};
    static const char* const digits[6] = {"1", "2", "3", "4", "5", "6"};
    for (int i = 0; i < 6; ++i) {
        t << box(boxNames[i], General, {26, boxTops[i], 32, boxHeights[i]}, digits[i], 301 + i, 19 + i);
        // Track i + 1 uses setting 301 + i for its check box and 311 + i for its name. The tab
        // places of the names run from 25 to 29 and then jump to 31, because ShowStatusBtn holds
        // 30. Track 6 therefore has settings 306 and 316 and tab places 24 and 31.
        t << field(nameNames[i], General, {62, nameTops[i], 141, 17}, 311 + i, i < 5 ? 25 + i : 31);
    }
    t << box("ShowStatusBtn", General, {250, 59, 141, 19}, "Show Status Code", 320, 30);
    struct Code {
        const char* label;
        const char* caption;
        QRect labelPlace;
        const char* name;
        QPoint at;
        int setting;
    };
    // The rows follow the screen and not the settings: R2 stands third but uses 329, so the number
    // is given for each row and cannot be counted up.
    const Code codes[] = {
        {"StaticText5", "Free", {250, 82, 60, 16}, "EFFreeCode", {322, 81}, 321},
        {"StaticText6", "Reduced", {250, 101, 60, 16}, "EFReducedCode", {322, 100}, 322},
        {"StaticText37", "R2", {250, 120, 60, 16}, "EFR2Code", {322, 119}, 329},
        {"StaticText7", "Pay 1", {250, 139, 60, 16}, "EFPay1Code", {322, 138}, 323},
        {"StaticText8", "Pay 2", {250, 159, 60, 16}, "EFPay2Code", {322, 157}, 324},
        {"StaticText9", "Pay 3", {250, 178, 60, 16}, "EFPay3Code", {322, 176}, 325},
        {"StaticText10", "Adult", {424, 82, 60, 16}, "EFAdultCode", {496, 81}, 326},
        {"StaticText11", "Guest Child", {405, 101, 79, 15}, "EFGuestCCode", {496, 100}, 327},
        {"StaticText13", "Guest Adult", {405, 119, 79, 15}, "EFGuestACode", {496, 119}, 328},
    };
    // The nine codes take places 39 to 47, and SecondMealBtn carries on at 48. Another code would
    // need the later places moved.
    int tab = 39;
    for (const Code& c : codes) {
        t << label(c.label, General, c.labelPlace, c.caption, 0, 12);
        t << field(c.name, General, {c.at.x(), c.at.y(), 80, 17}, c.setting, tab++);
    }

    // The last number of each box is its keyboard place, which is independent of its position in
    // the table: DepositInFamily has 1 and so comes before the track boxes at 19 to 24, though it
    // is created long after them.
    t << label("StaticText4", General, {39, 215, 141, 18}, "OTHER", LeftAligned | Navy, 14)
      << button("Separator2", K::Separator, General, {90, 230, 488, 1}, "")
      << box("SecondMealBtn", General, {29, 243, 203, 20}, "Bill 2nd Meal at Adult Rate", 332, 48)
      << box("SecondMilkBtn", General, {29, 265, 203, 20}, "Bill 2nd Milk at  Adult Rate", 333, 56)
      << box("GiveChangeBtn", General, {29, 287, 112, 20}, "Give Change", 334, 49)
      << box("ShowNotesBtn", General, {29, 309, 191, 20}, "Show Notes at Lunch Line", 335, 50)
      << box("ShowPicBtn", General, {29, 331, 204, 20}, "Show Picture at Lunch Line", 337, 51)
      << box("FamBalBtn", General, {29, 353, 204, 20}, "Use Family Balance", 339, 62)
      << box("Master2page", General, {29, 375, 223, 20}, "Print Two Master Report Pages", 340, 76)
      << box("DistDepositBtn", General, {29, 397, 204, 20}, "Print Deposits by Dristict", 342, 74)
      << box("DistMealReptBtn", General, {29, 419, 197, 20}, "Print Meal Reports by District", 343, 75)
      << box("DepositInFamily", General, {29, 441, 472, 26},
             "Deposit Student Money In Family Account When Family Account Exists", 344, 1)
      << box("smallWindow", General, {29, 468, 317, 20}, "Use Small Screen Option", 346, 81)
      << box("NoLunchDefault", General, {29, 489, 491, 20}, "No Lunchroom Default (unchecked default is set to Meal)",
             347, 82)
      << box("PrintStatusOnReport", General, {29, 510, 491, 20}, "Print Account Status on Meal Report", 414, 84)
      << label("StaticText2", General, {437, 278, 75, 16}, "Meal Flag", 0, 12)
      << field("EFMealFlag", General, {517, 278, 60, 17}, 330, 53)
      << label("StaticText22", General, {409, 301, 102, 16}, "Print History Qty", 0, 12)
      << field("HistoryQTY", General, {517, 300, 60, 17}, 341, 72)
      << label("StaticText12", General, {414, 324, 98, 16}, "Ririr Hist QTY", 0, 12);
    // Built apart from the chain because field() has no arguments for a cue or a length limit.
    Control ririr = field("EFRirirHist", General, {517, 323, 60, 17}, 331, 54);
    ririr.cue = QStringLiteral("0<n<30");
    ririr.maxLength = 2;
    t << ririr;
    // Added ahead of the radio buttons that lie inside its frame, since table order is creation
    // order.
    Control group = button("GroupBox1", K::GroupBox, General, {268, 253, 138, 96}, "Balances");
    group.fontSize = 12;
    t << group;
    struct Radio {
        const char* name;
        QRect place;
        const char* caption;
        const char* value;
    };
    // The value is what gets matched with the setting, not the position: "None" is listed second
    // but stands for "3", and "Negative" is listed third and stands for "2".
    const Radio radios[] = {{"ShowAllBal", {276, 275, 80, 20}, "Show all", "1"},
                            {"ShowNoneBal", {276, 318, 114, 20}, "Show None", "3"},
                            {"ShowNegBal", {276, 297, 114, 22}, "Show Negative ", "2"}};
    for (const Radio& r : radios) {
        // All three share setting 338 and tab place 58, so they act as one stop and one stored
        // value. With "2" stored, ShowNegBal is the one selected.
        Control c = button(r.name, K::RadioButton, General, r.place, r.caption, 58);
        c.setting = 338;
        c.format = F::Choice;
        c.choice = QLatin1String(r.value);
        t << c;
    }
    t << button("PictureButton1", K::PictureButton, General, {11, 549, 19, 19}, "", 83);
}

void rates(QVector<Control>& t)
{
    t << button("BevelButton2", K::BevelButton, Rates, {25, 37, 125, 22}, "Reset Meals")
      << button("BevelButton1", K::BevelButton, Rates, {169, 37, 67, 22}, "Reset")
      << button("BevelButton3", K::BevelButton, Rates, {253, 37, 67, 22}, "Reset")
      << button("BevelButton4", K::BevelButton, Rates, {338, 37, 67, 22}, "Reset")
      << button("BevelButton5", K::BevelButton, Rates, {423, 37, 67, 22}, "Reset");
    // The same left edges as the four "Reset" buttons above, so each button stands over its own
    // meal column.
    const int lefts[4] = {169, 253, 338, 423};
    static const char* const heads[4] = {"Lunch", "Breakfast", "Milk", "Snack"};
    static const char* const headNames[4] = {"StaticText23", "StaticText24", "StaticText25", "StaticText26"};
    for (int k = 0; k < 4; ++k)
        t << label(headNames[k], Rates, {lefts[k], 65, 67, 20}, heads[k], Bold | Centred);
    static const char* const rows[10] = {"Free",  "R",     "R-2",         "Pay-1",       "Pay-2",
                                         "Pay3",  "Adult", "Guest Child", "Guest Adult", "Other"};
    const int rowTops[10] = {85, 110, 136, 162, 187, 213, 239, 264, 290, 316};
    for (int r = 0; r < 10; ++r) {
        // The longer captions get a wider box that starts further left; both end at the same right
        // edge, 98 + 59 = 75 + 82 = 157.
        const QRect place = r < 7 ? QRect(98, rowTops[r], 59, 20) : QRect(75, rowTops[r], 82, 20);
        // The tenth row, "Other", is hidden here and in the price loop below, yet its four prices
        // stay in the table with settings 110, 120, 130 and 140.
        Control c = label("", Rates, place, rows[r], Bold | (r == 9 ? Hidden : 0u));
        c.name = QStringLiteral("StaticText%1").arg(27 + r);
        t << c;
    }
    // The columns differ by a pixel or two in places, so each has its own list of tops.
    const int tops[4][10] = {{86, 111, 136, 161, 186, 211, 236, 262, 288, 314},
                             {86, 111, 136, 162, 186, 211, 236, 262, 288, 314},
                             {86, 111, 136, 162, 187, 212, 238, 263, 288, 314},
                             {84, 109, 135, 160, 186, 211, 237, 262, 288, 314}};
    for (int k = 0; k < 4; ++k)
        for (int r = 0; r < 10; ++r) {
            // Numbers the prices down one meal and then on to the next, which also sets the
            // keyboard order. Milk (k = 2) at Pay-1 (r = 3) is MR(23), with setting 124 and tab
            // place 23. Reordering the meals or rows would attach stored prices to the wrong
            // cells.
            const int i = 10 * k + r;
            Control c = field("MR", Rates, {lefts[k], tops[k][r], 67, 22}, 101 + i, i, F::Rate);
            c.index = i;
            c.style = RightAligned | (r == 9 ? Hidden : 0u);
            t << c;
        }

    t << with(label("StaticText38", Rates, {9, 331, 98, 25}, "A La Carte"), Bold | Violet)
      << button("Separator1", K::Separator, Rates, {115, 346, 450, 5}, "");
    // The number in the name of each letter's label, from A to Z. The numbers do not follow the
    // alphabet: A is StaticText39 and B is StaticText46.
    const int letterLabels[26] = {39, 46, 40, 41, 42, 43, 44, 45, 47, 48, 55, 49, 50,
                                  51, 52, 53, 54, 56, 65, 58, 64, 63, 62, 61, 60, 59};
    struct Column {
        int first, last, labelLeft, nameLeft, priceLeft, top;
    };
    // Splits the 26 letters into A to I, J to R and S to Z. The ranges must meet without gap or
    // overlap, because i also gives the index, the settings and the tab places.
    const Column columns[3] = {{0, 8, 15, 38, 155, 361}, {9, 17, 208, 231, 348, 363}, {18, 25, 395, 418, 535, 360}};
    for (const Column& col : columns)
        for (int i = col.first; i <= col.last; ++i) {
            const int r = i - col.first;
            const int top = col.top + 23 * r;
            Control letter = label("", Rates, {col.labelLeft, top, 16, 20}, "");
            letter.name = QStringLiteral("StaticText%1").arg(letterLabels[i]);
            letter.caption = QString(QChar('A' + i));
            t << letter;
            // Name and price of an item use settings 50 apart and neighbouring tab places,
            // starting at 40, after the 40 meal prices. N (i = 13) is row 4 of the second column:
            // settings 214 and 264, tab places 66 and 67, and both fields at 363 + 92 + 1 = 456.
            Control name = field("AlaName", Rates, {col.nameLeft, top + (r < 4 ? 0 : r < 8 ? 1 : 2), 112, 18}, 201 + i,
                                 40 + 2 * i);
            name.index = i;
            Control price = field("AlaPrice", Rates, {col.priceLeft, top + (r < 8 ? 1 : 2), 43, 18}, 251 + i,
                                  41 + 2 * i, F::Price);
            price.index = i;
            t << name << price;
        }
    t << button("BevelButton6", K::BevelButton, Rates, {418, 547, 160, 22}, "Reset A La Carte");
}

// Nothing on this tab has a setting, so the table ties neither the lists nor the entry fields to
// stored values. The keyboard goes from the teacher field to the teacher list, then the grade
// list, then the grade field.
void teachers(QVector<Control>& t)
{
    t << button("BtnGenerateTeachers", K::BevelButton, Teachers, {23, 31, 172, 22}, "Generate Teachers")
      << button("BtnClearTeachers", K::BevelButton, Teachers, {199, 31, 69, 22}, "Clear")
      << field("EFTeacher", Teachers, {23, 57, 245, 22}, 0, 0)
      << button("TeacherList", K::ListBox, Teachers, {23, 83, 244, 473}, "Teachers", 1)
      << button("BtnGenerateGrades", K::BevelButton, Teachers, {325, 31, 243, 22}, "Generate Grades From Data")
      << button("BtnShortGrades", K::BevelButton, Teachers, {324, 57, 93, 22}, "Short Names")
      << button("BtnLongGrades", K::BevelButton, Teachers, {421, 57, 93, 22}, "Long Names")
      << button("BtnClearGrades", K::BevelButton, Teachers, {517, 57, 52, 22}, "Clear")
      << field("EFGrade", Teachers, {324, 83, 245, 22}, 0, 7)
      << button("GradeList", K::ListBox, Teachers, {325, 108, 244, 448}, "Grades", 4);
}

void special(QVector<Control>& t)
{
    t << button("GroupBox3", K::GroupBox, Special, {43, 65, 513, 160}, "QEV Information")
      << label("Label1", Special, {70, 99, 100, 20}, "Merchant ID:")
      << field("MerchantID", Special, {183, 98, 222, 22}, 410, 0)
      << label("Label2", Special, {70, 131, 100, 20}, "Merchant Code:")
      << field("MerchantCode", Special, {183, 130, 222, 22}, 411, 1, F::Secret)
      << label("Label3", Special, {49, 164, 121, 20}, "Last QEV Deposit:")
      << field("QEVLastDeposit", Special, {183, 162, 222, 22}, 412, 2)
      << label("Label4", Special, {417, 165, 128, 20}, "(YYYY-MM-DD)", LeftAligned, 11)
      << box("QEVAutoCheck", Special, {181, 193, 364, 20}, "Auto Check QEV Deposits", 413, 3)
      << button("GroupBox4", K::GroupBox, Special, {43, 237, 226, 287}, "SNACS School Code")
      << label("Label5", Special, {54, 274, 160, 20}, "Single Location Code:", LeftAligned)
      << field("SNACSsingleCode", Special, {134, 298, 124, 22}, 750, 4)
      << label("Label6", Special, {54, 332, 160, 20}, "Track Codes:", LeftAligned);
    const int tops[6] = {352, 379, 405, 431, 457, 482};
    const int labelTops[6] = {353, 379, 405, 431, 457, 482};
    const int order[6] = {6, 7, 8, 9, 10, 5};  // Code 6 comes straight after the single code
    // Code k + 1 uses setting 751 + k, right after the single code's 750, and its label is
    // numbered from Label7. Code 3 (k = 2) has Label9, setting 753 and tab place 8.
    for (int k = 0; k < 6; ++k) {
        Control l = label("", Special, {54, labelTops[k], 68, 20}, "");
        l.name = QStringLiteral("Label%1").arg(7 + k);
        l.caption = QStringLiteral("Code %1:").arg(k + 1);
        Control f = field("", Special, {134, tops[k], 124, 22}, 751 + k, order[k]);
        f.name = QStringLiteral("SNACSCode%1").arg(k + 1);
        t << l << f;
    }
}

void mail(QVector<Control>& t)
{
    // Has no setting, so its text is not stored through this table.
    Control message = field("", Message, {32, 85, 535, 450}, 0, 0);
    message.name = QStringLiteral("message");
    message.kind = K::TextArea;
    message.fontSize = 10;
    t << message;

    // Both message areas and their captions are hidden but remain in the table, so settings 360
    // and 361 still have a control.
    Control msg1 = field("EmailMsg1EF", EmailInfo, {20, 237, 559, 136}, 360, 7);
    msg1.kind = K::TextArea;
    msg1.style = Hidden;
    Control msg2 = field("EmailMsg2EF", EmailInfo, {19, 400, 560, 157}, 361, 8);
    msg2.kind = K::TextArea;
    msg2.style = Hidden;
    Control progress = button("ProgressBar1", K::ProgressBar, EmailInfo, {434, 149, 144, 12}, "");
    progress.style = Hidden;
    t << label("StaticText14", EmailInfo, {20, 28, 203, 20}, "Outgoing Mail Server (SMTP):", LeftAligned)
      << field("smtpserver", EmailInfo, {20, 48, 239, 22}, 350, 0, F::Text, 12)
      << label("StaticText16", EmailInfo, {393, 31, 80, 20}, "User Name:", LeftAligned)
      << field("UserName", EmailInfo, {465, 31, 113, 22}, 352, 1)
      << label("StaticText17", EmailInfo, {402, 63, 71, 20}, "Password:", LeftAligned)
      << field("Password", EmailInfo, {465, 63, 113, 22}, 351, 2, F::Secret)
      << label("StaticText66", EmailInfo, {20, 74, 377, 87},
               "Current email system uses port 465 and TLS1.2 security. If your current email server will not "
               "support this configuration we recommend using a Gmail account for sending emails with Cantora.",
               LeftAligned | Wraps)
      << with(button("BevelButton7", K::BevelButton, EmailInfo, {465, 104, 113, 22}, "Gmail Issues", 76), TakesFocus)
      << progress
      << label("StaticText19", EmailInfo, {28, 163, 142, 20}, "Reply Address", LeftAligned)
      << field("ReturnAddress", EmailInfo, {23, 185, 183, 22}, 355, 4)
      << label("StaticText18", EmailInfo, {218, 163, 93, 20}, "Test Address", LeftAligned)
      << field("TestAddrs", EmailInfo, {213, 185, 183, 22}, 353, 10)
      << button("Send", K::PushButton, EmailInfo, {496, 171, 82, 20}, "Send Test", 74)
      << label("StaticText20", EmailInfo, {25, 213, 554, 20},
               "Message 1: Delinquent Message (E-mail will contain balance information)", LeftAligned | Hidden)
      << msg1 << label("StaticText21", EmailInfo, {20, 376, 425, 20}, "Message 2: General Message", LeftAligned | Hidden)
      << msg2;

    // Never seen: both lie wholly left of the window, yet carry their settings through every save.
    t << field("Port", Window, {-145, 111, 71, 22}, 363, 2)
      << box("UseSSLSMTP", Window, {-150, 56, 136, 20}, "Use SSL SMTP", 362, 4);
}

// The order of these calls is the order of creation across the tabs.
QVector<Control> build()
{
    QVector<Control> t;
    general(t);
    rates(t);
    teachers(t);
    special(t);
    mail(t);
    return t;
}

}  // namespace

const QStringList& pages()
{
    static const QStringList p{QStringLiteral("General"), QStringLiteral("Rates"),   QStringLiteral("Teachers"),
                               QStringLiteral("Special"), QStringLiteral("Message"), QStringLiteral("Email Info")};
    return p;
}

// Built on the first call and constant afterwards, so references to it and the pointers find()
// returns stay valid while the program runs.
const QVector<Control>& controls()
{
    static const QVector<Control> table = build();
    return table;
}

// Looks up the exact key, case included. An array element needs its index: find("MR", 23) searches
// for "MR(23)", while find("MR") yields nullptr because no control has the bare key "MR".
const Control* find(const QString& name, int index)
{
    static const QHash<QString, int> byKey = [] {
        QHash<QString, int> h;
        const QVector<Control>& t = controls();
        // The hash stores positions in the table. A repeated key would replace the earlier one, so
        // each control that is to be found needs a name and index of its own.
        for (int i = 0; i < t.size(); ++i)
            h.insert(t[i].key(), i);
        return h;
    }();
    // Borrows Control::key() so that the lookup and the hash form their keys by the same rule.
    Control probe;
    probe.name = name;
    probe.index = index;
    const auto it = byKey.constFind(probe.key());
    return it == byKey.constEnd() ? nullptr : &controls()[*it];
}

}  // namespace PrefsLayout
