/*
 * Checks how the numbered rows of Prefs become the app's settings and how a settings record is
 * written back. The tests put raw rows in the table or save a PrefsRecord, then compare the app's
 * fields, the stored text and the message shown to the user. Rows put straight into the table
 * reach the app's fields only through load(), so a test that changes rows loads again before it
 * looks. The save tests share sampleRecord() and pass both the new record and the one the window
 * showed, since the difference between the two decides what is written.
 */
#include "app/protected_text.h"
#include "store/prefs_record.h"
#include "store/vrn.h"
#include "support/app_fixture.h"

namespace {

class SettingsTest : public AppFixture {
protected:
    void SetUp() override { openNewDataFile(); }
    VRN& vrn() { return *a().RDB; }
    // A plain insert, with no check of the value and no removal of an earlier row, so a test can
    // store bad figures and several rows under one number.
    void put(const QString& number, const QString& value)
    {
        exec(QStringLiteral("INSERT INTO Prefs (PNumber, PValue) VALUES (?, ?)"), {number, value});
    }
    void load()
    {
        a().GetPerfs();
    }
    // The settings window's save of r, as by a window that showed `shown` when it opened.
    bool save(const PrefsRecord& r, const PrefsRecord& shown = PrefsRecord())
    {
        // Tests write to the table directly, so the rows are read again before they are taken as
        // the state the window opened with. The present message goes in as well; otherwise the
        // save could take the test's own rows for a change made elsewhere.
        vrn().PerfsMassLoad();
        const PrefsOpened opened{shown, vrn().Perfs(),
                                 scalar(QStringLiteral("SELECT Notes FROM Message ORDER BY rowid LIMIT 1")), {}};
        // Any result other than Saved counts as a failed save.
        return vrn().PrefsWrite(opened, r, VRN::OnChangedElsewhere::Ask).result == VRN::FormSaved::Saved;
    }
    // Joins all the rows of a number with "|", so a duplicate shows up as "a|b" instead of hiding
    // behind the first row. A number without rows compares equal to an empty string.
    QString stored(const QString& number)
    {
        return scalar(QStringLiteral("SELECT group_concat(PValue, '|') FROM Prefs WHERE PNumber = ?"), {number});
    }
};

TEST_F(SettingsTest, EmptyTableLoadsEmptyOffAndZero)
{
    load();
    EXPECT_TRUE(a().RatesLunch[0].isEmpty());
    EXPECT_TRUE(a().AlaItem[25].isEmpty());
    EXPECT_FALSE(a().trackYesNo);
    EXPECT_EQ(a().TrackNo[3], 0);
    EXPECT_EQ(a().PrintHistoryQty, 0);
    // The lists start with one empty entry even when no teacher or grade is stored, so the first
    // real name is at index 1.
    EXPECT_EQ(a().Teachers, QStringList{QString()});
    EXPECT_EQ(a().Grades, QStringList{QString()});
    EXPECT_TRUE(a().QEVLast.isEmpty());
    EXPECT_TRUE(shell().qevLast.isEmpty());
}

TEST_F(SettingsTest, FlagsWholeNumbersAndLookUps)
{
    struct FlagCase {
        const char* value;
        bool on;
    };
    // A flag is on when its text is a number above zero: "1.5" is on, "-1" is off, and words such
    // as "True" count as off.
    const FlagCase flags[] = {{"1", true}, {"2", true}, {"1.5", true}, {"0", false}, {"-1", false},
                              {"True", false}, {"yes", false}, {"", false}};
    for (const auto& f : flags) {
        // The first row of a number wins, so without this each pass would read the value of the
        // first one again.
        exec(QStringLiteral("DELETE FROM Prefs"));
        put(QStringLiteral("320"), QString::fromUtf8(f.value));
        load();
        EXPECT_EQ(a().ShowStatus, f.on) << f.value;
    }
    // Blanks around a number are accepted, but "12.9" is not cut down to 12: it is no whole
    // number, so the field stays 0.
    struct WholeCase {
        const char* value;
        qint64 n;
    };
    // A count that fails the settings window's check is not used (see below).
    for (const WholeCase& w : {WholeCase{"12", 12}, WholeCase{" 7 ", 7}, WholeCase{"12.9", 0}, WholeCase{"-3.7", 0},
                               WholeCase{"abc", 0}}) {
        exec(QStringLiteral("DELETE FROM Prefs"));
        put(QStringLiteral("341"), QString::fromUtf8(w.value));
        load();
        EXPECT_EQ(a().PrintHistoryQty, w.n) << w.value;
    }

    exec(QStringLiteral("DELETE FROM Prefs"));
    put(QStringLiteral("412"), QStringLiteral("2026-12-01"));
    put(QStringLiteral("412"), QStringLiteral("second"));  // the first row of a number wins
    put(QStringLiteral("0300"), QStringLiteral("1"));      // not setting 300
    // Setting numbers are matched as exact text. Both this row and "0300" would equal 300 as
    // numbers, yet trackYesNo must stay off.
    put(QStringLiteral("300 "), QStringLiteral("1"));
    // Prices lie in four blocks of ten from 101 on: lunch, breakfast, milk, snack. Setting 140 is
    // 101 + 30 + 9, the last snack price. Item names count from 201 and their prices from 251, so
    // 226 and 276 both belong to item 25.
    put(QStringLiteral("101"), QStringLiteral("2.50"));
    put(QStringLiteral("140"), QStringLiteral("0.75"));
    put(QStringLiteral("226"), QStringLiteral("Cookie"));
    put(QStringLiteral("276"), QStringLiteral(".60"));
    // The track arrays use the last digit as index: 303 is TrackNo[3] and 313 is Tracks[3].
    put(QStringLiteral("303"), QStringLiteral("1"));
    put(QStringLiteral("313"), QStringLiteral("Blue"));
    put(QStringLiteral("500"), QStringLiteral("Adams"));
    put(QStringLiteral("501"), QStringLiteral("B"));  // one letter: only the main loader lists it
    // Number 502 is left out on purpose; the loaded list closes the gap and has no blank entry
    // between "B" and "Cruz".
    put(QStringLiteral("503"), QStringLiteral("Cruz"));
    put(QStringLiteral("700"), QStringLiteral("K"));
    put(QStringLiteral("701"), QStringLiteral("1"));
    put(QStringLiteral("750"), QStringLiteral("SCH-1"));
    put(QStringLiteral("2000"), QStringLiteral("maps"));
    // A table longer than any fixed cache still loads every row.
    for (int n = 3000; n < 3800; ++n)
        put(QString::number(n), QStringLiteral("x"));
    // Inserted after the 800 filler rows, so a loader that stopped early would miss it.
    put(QStringLiteral("355"), QStringLiteral("office@school.org"));
    load();
    EXPECT_EQ(a().QEVLast, QStringLiteral("2026-12-01"));
    EXPECT_EQ(shell().qevLast, QStringLiteral("2026-12-01"));
    EXPECT_FALSE(a().trackYesNo);
    EXPECT_EQ(a().RatesLunch[0], QStringLiteral("2.50"));
    EXPECT_EQ(a().RatesSnack[9], QStringLiteral("0.75"));
    EXPECT_EQ(a().AlaItem[25], QStringLiteral("Cookie"));
    EXPECT_EQ(a().AlaAmt[25], QStringLiteral(".60"));
    EXPECT_EQ(a().TrackNo[3], 1);
    EXPECT_EQ(a().Tracks[3], QStringLiteral("Blue"));
    EXPECT_EQ(a().Teachers, (QStringList{QString(), QStringLiteral("Adams"), QStringLiteral("B"), QStringLiteral("Cruz")}));
    EXPECT_EQ(a().Grades, (QStringList{QString(), QStringLiteral("K"), QStringLiteral("1")}));
    EXPECT_EQ(a().SNACSSingleCode, QStringLiteral("SCH-1"));
    EXPECT_EQ(a().ImportMaps, QStringLiteral("maps"));
    EXPECT_EQ(a().ReturnAddress, QStringLiteral("office@school.org"));
    // Read twice to show that the list is replaced and not appended to. This reader also skips the
    // one-letter "B" that the main loader kept.
    vrn().PrefsReadTeachers();
    vrn().PrefsReadTeachers();
    EXPECT_EQ(a().Teachers, (QStringList{QString(), QStringLiteral("Adams"), QStringLiteral("Cruz")}));
}

TEST_F(SettingsTest, StoredFiguresThatFailTheirCheckAreNotUsedAndAreNamed)
{
    struct Case {
        int setting;
        const char* stored;
        const char* named;  // the line of the message
    };
    // Each row fails in its own way, and the message must name the field as the user sees it.
    // Setting 253 is index 2 counted from 251, so it is reported as item C.
    const Case cases[] = {
        {101, "-1.00", "The Lunch price for Free on the Rates tab of Preferences: the stored value \"-1.00\" is negative."},
        {113, "1e3", "The Breakfast price for R-2 on the Rates tab of Preferences: the stored value \"1e3\" is not a number."},
        {124, "12345678901234567890",
         "The Milk price for Pay-1 on the Rates tab of Preferences: the stored value \"12345678901234567890\" is larger than "
         "9,999,999.99."},
        {140, "$2.00", "The Snack price for Other on the Rates tab of Preferences: the stored value \"$2.00\" is not a number."},
        {253, "2.555",
         "The A La Carte price of item C on the Rates tab of Preferences: the stored value \"2.555\" has more than two "
         "decimals."},
        {330, "-2", "The Meal Flag on the General tab of Preferences: the stored value \"-2\" is not a whole number."},
        {331, "45", "The Ririr Hist QTY on the General tab of Preferences: the stored value \"45\" is larger than 30."},
        {341, "99999999999999999999",
         "The Print History Qty on the General tab of Preferences: the stored value \"99999999999999999999\" is larger than "
         "99999."},
        {412, "yesterday",
         "The Last QEV Deposit on the Special tab of Preferences: the stored value \"yesterday\" is not a date (yyyy-mm-dd, "
         "with a time or not)."},
    };
    // All the bad rows are stored together, so a single message has to name every one of them.
    for (const Case& c : cases)
        put(QString::number(c.setting), QLatin1String(c.stored));
    // A good price next to the bad 101: one unusable row must not keep its neighbours from
    // loading.
    put(QStringLiteral("102"), QStringLiteral("2.50"));
    load();
    EXPECT_TRUE(a().RatesLunch[0].isEmpty());
    EXPECT_TRUE(a().RatesBreak[2].isEmpty());
    EXPECT_TRUE(a().RatesMilk[3].isEmpty());
    EXPECT_TRUE(a().RatesSnack[9].isEmpty());
    EXPECT_TRUE(a().AlaAmt[2].isEmpty());
    EXPECT_TRUE(a().FlagMeal.isEmpty());
    EXPECT_TRUE(a().FlagRirirHistory.toString().isEmpty());
    EXPECT_EQ(a().PrintHistoryQty, 0);
    EXPECT_TRUE(a().QEVLast.isEmpty());
    EXPECT_EQ(a().RatesLunch[1], QStringLiteral("2.50"));
    // Returns true when there was something to report and false when every stored setting is
    // usable, as the end of this test checks.
    ASSERT_TRUE(vrn().ReportUnusableSettings());
    const QString message = ui().lastMessage();
    EXPECT_TRUE(message.startsWith(QStringLiteral("Some stored settings cannot be used:\r\r")));
    EXPECT_TRUE(message.endsWith(QStringLiteral("Nothing is charged with a setting that cannot be used until it is corrected.")));
    for (const Case& c : cases)
        EXPECT_TRUE(message.contains(QLatin1String(c.named))) << c.named;
    // Limited to prices, the message leaves out settings of other tabs, such as the Meal Flag.
    EXPECT_FALSE(vrn().UnusableSettingsMessage(VRN::SettingsShown::Prices).contains(QStringLiteral("Meal Flag")));

    // Corrected, they are used again and nothing is named.
    exec(QStringLiteral("DELETE FROM Prefs"));
    put(QStringLiteral("101"), QStringLiteral("3.25"));
    put(QStringLiteral("341"), QStringLiteral("12"));
    load();
    EXPECT_EQ(a().RatesLunch[0], QStringLiteral("3.25"));
    EXPECT_EQ(a().PrintHistoryQty, 12);
    EXPECT_FALSE(vrn().ReportUnusableSettings());
}

// The common starting record of the save tests. A test changes a few fields of one copy and passes
// an untouched copy as what the window showed, so that only those fields differ. GradeList is left
// empty here.
PrefsRecord sampleRecord()
{
    PrefsRecord r;
    // Gives each price its own text, so a mix-up of positions shows: index 0 is "1.00" and index
    // 29 is "30.09".
    for (int i = 0; i < 40; ++i)
        r.MR[i] = QStringLiteral("%1.%2").arg(i + 1).arg(i % 10, 2, 10, QLatin1Char('0'));
    r.AlaName[0] = QStringLiteral("Chips");
    r.AlaPrice[0] = QStringLiteral(".75");
    r.UseTracks = true;
    r.TrackBtn[1] = true;
    // The record counts from 0 and the app from 1: index 1 here is stored as setting 312 and loads
    // as Tracks[2].
    r.EFTrack[1] = QStringLiteral("Green");
    r.EFFreeCode = QStringLiteral("Free");
    r.ShowNotes = true;
    r.UseSSLSMTP = true;
    r.ShowNegBal = true;
    r.FamBal = true;
    r.Password = QStringLiteral("mail-secret");
    r.MerchantCode = QStringLiteral("merchant-secret");
    r.MerchantID = QStringLiteral("M-42");
    r.QEVLastDeposit = QStringLiteral("2026-12-15");
    r.TeacherList = {QStringLiteral("O'Neil"), QStringLiteral("Baker"), QStringLiteral("Chu")};
    r.SNACSsingleCode = QStringLiteral("750code");
    r.SNACSCode[5] = QStringLiteral("T6");
    // Quotes, an apostrophe and both kinds of line break, which must all come back unchanged from
    // the Message table.
    r.message = QStringLiteral("Lunch is \"free\" on Friday's\rsecond line\nthird");
    return r;
}

// The window is taken to have shown an empty record, so the filled fields count as changed. The
// rows put in first show what a save leaves alone and what it replaces.
TEST_F(SettingsTest, SaveWritesWhatChangedOnceAndLoadsBack)
{
    put(QStringLiteral("354"), QStringLiteral("kept: the window does not show it"));
    put(QStringLiteral("306"), QStringLiteral("2"));
    put(QStringLiteral("2000"), QStringLiteral("the import maps"));
    put(QStringLiteral("412"), QStringLiteral("2026-12-01"));
    PrefsRecord r = sampleRecord();
    r.SchoolName = QStringLiteral("Lincoln");
    ASSERT_TRUE(save(r));
    EXPECT_TRUE(ui().messages.isEmpty()) << ui().lastMessage().toStdString();

    // Equal counts mean that no number has two rows; 412 was stored before the save and must be
    // replaced, not added again.
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM Prefs")),
              scalar(QStringLiteral("SELECT count(DISTINCT PNumber) FROM Prefs")));
    EXPECT_EQ(stored(QStringLiteral("354")), QStringLiteral("kept: the window does not show it"));
    EXPECT_EQ(stored(QStringLiteral("306")), QStringLiteral("2"));  // left off, as the window showed it
    EXPECT_EQ(stored(QStringLiteral("2000")), QStringLiteral("the import maps"));
    EXPECT_EQ(stored(QStringLiteral("412")), QStringLiteral("2026-12-15"));  // a date typed in its field
    EXPECT_EQ(stored(QStringLiteral("335")), QStringLiteral("1"));
    EXPECT_EQ(stored(QStringLiteral("336")), QStringLiteral("1"));
    EXPECT_EQ(stored(QStringLiteral("362")), QStringLiteral("1"));
    EXPECT_EQ(stored(QStringLiteral("370")), QStringLiteral("1"));
    // Unlike the switches above, which are stored as "1", this one is stored as "2".
    EXPECT_EQ(stored(QStringLiteral("338")), QStringLiteral("2"));
    // EFTrack[0] is empty in the sample, so there is no text under 311.
    EXPECT_EQ(stored(QStringLiteral("311")), QString());
    EXPECT_EQ(stored(QStringLiteral("500")), QStringLiteral("O'Neil"));
    EXPECT_EQ(stored(QStringLiteral("1000")), QStringLiteral("Lincoln"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM Prefs WHERE CAST(PNumber AS INTEGER) BETWEEN 700 AND 749")),
              QStringLiteral("0"));
    // A second message row would be joined on with a comma and fail the comparison.
    EXPECT_EQ(scalar(QStringLiteral("SELECT group_concat(Notes) FROM Message")), sampleRecord().message);
    // Secrets are never stored in the clear.
    EXPECT_TRUE(ProtectedText::isProtected(stored(QStringLiteral("351"))));
    EXPECT_TRUE(ProtectedText::isProtected(stored(QStringLiteral("411"))));
    // Both sample secrets contain this word, so one search of the whole table covers the two.
    EXPECT_FALSE(dump(QStringLiteral("Prefs")).contains(QStringLiteral("secret")));

    // No load has run since the save: the save itself must bring the app's fields up to date.
    EXPECT_EQ(a().Teachers, (QStringList{QString(), QStringLiteral("O'Neil"), QStringLiteral("Baker"), QStringLiteral("Chu")}));
    EXPECT_EQ(a().Grades, QStringList{QString()});
    EXPECT_EQ(a().MerchantCode, QStringLiteral("merchant-secret"));
    EXPECT_EQ(shell().qevLast, QStringLiteral("2026-12-15"));

    // Emptied so that the values compared below can only come from the load and not be left over
    // from the save.
    a().Password.clear();
    a().MerchantCode.clear();
    load();
    vrn().MessageRead();
    EXPECT_EQ(a().Password, QStringLiteral("mail-secret"));
    EXPECT_EQ(a().MerchantCode, QStringLiteral("merchant-secret"));
    // MR[29] is 20 + 9, the last price of the third block, so it must load as the last milk price.
    EXPECT_EQ(a().RatesMilk[9], QStringLiteral("30.09"));
    EXPECT_EQ(a().AlaItem[0], QStringLiteral("Chips"));
    EXPECT_EQ(a().Tracks[2], QStringLiteral("Green"));
    EXPECT_TRUE(a().FlagMonthEnd);
    EXPECT_TRUE(a().PTLog);
    EXPECT_EQ(a().ShowBalanceDefault, QStringLiteral("2"));
    EXPECT_EQ(a().SNACSCode6, QStringLiteral("T6"));
    EXPECT_EQ(a().msgtext, sampleRecord().message);
}

TEST_F(SettingsTest, OlderClearSecretsLoadAndAreProtectedAtTheNextSave)
{
    put(QStringLiteral("351"), QStringLiteral("old-clear-password"));
    load();
    EXPECT_EQ(a().Password, QStringLiteral("old-clear-password"));
    PrefsRecord r = sampleRecord();
    // The password goes back unchanged, yet its stored form must change from clear to protected.
    r.Password = a().Password;
    ASSERT_TRUE(save(r));
    EXPECT_TRUE(ProtectedText::isProtected(stored(QStringLiteral("351"))));

    // A station with another installation key cannot read them, and its save keeps them.
    const QString before = stored(QStringLiteral("351"));
    // From here on neither secret can be read. Both are named in the message because the save
    // above protected the merchant code too.
    a().station().InstallationKey = QByteArray(32, '\x01');
    load();
    EXPECT_TRUE(a().Password.isEmpty());
    ASSERT_TRUE(vrn().ReportUnusableSettings());
    EXPECT_EQ(ui().lastMessage(), QStringLiteral("Some stored settings cannot be used:\r\rThe e-mail password could not be read "
                                                 "with this station's installation key: type it again on the Email Info tab "
                                                 "of Preferences.\rThe merchant code could not be read with this station's "
                                                 "installation key: type it again on the Special tab of Preferences."));
    // Taken before the password is emptied, so the empty field differs from what was shown. Even
    // so, the stored text must stay and not be overwritten with nothing.
    const PrefsRecord shown = r;
    r.Password.clear();
    ASSERT_TRUE(save(r, shown));
    EXPECT_EQ(stored(QStringLiteral("351")), before);
}

TEST_F(SettingsTest, WithoutAnInstallationKeyTypedSecretsAreKeptOutAndTheUserIsTold)
{
    ASSERT_TRUE(save(sampleRecord()));
    const QString password = stored(QStringLiteral("351"));
    const QString code = stored(QStringLiteral("411"));
    load();
    // The station file could not be written at start-up: no key was kept.
    a().station().InstallationKey.clear();
    PrefsRecord r = sampleRecord();
    r.Password = QStringLiteral("new-mail-secret");
    r.MerchantCode = QStringLiteral("new-merchant-secret");
    r.EFTrack[1] = QStringLiteral("Blue");
    // The save still counts as done, although the two secrets were held back; only the message
    // tells the user. The track name shows that the other changes went through.
    ASSERT_TRUE(save(r, sampleRecord()));
    EXPECT_EQ(stored(QStringLiteral("312")), QStringLiteral("Blue"));  // the rest is saved
    EXPECT_EQ(stored(QStringLiteral("351")), password);
    EXPECT_EQ(stored(QStringLiteral("411")), code);
    EXPECT_TRUE(ui().lastMessage().startsWith(QStringLiteral("The e-mail password and the merchant code could not be "
                                                             "saved: this station has no installation key")))
        << ui().lastMessage().toStdString();
}

// The refused value comes along with a new message and a changed switch, so a save that wrote or
// applied only part of the record would be noticed.
TEST_F(SettingsTest, AFailedSaveChangesNothingAndIsReportedOnce)
{
    ASSERT_TRUE(save(sampleRecord()));
    const QString before = dump(QStringLiteral("Prefs")) + dump(QStringLiteral("Message"));
    refuseInserts(QStringLiteral("Prefs"), QStringLiteral("PValue"), QStringLiteral("boom"));
    PrefsRecord r = sampleRecord();
    r.EFTrack[5] = QStringLiteral("boom");
    r.message = QStringLiteral("a new message");
    r.FamBal = false;
    // The record has this switch off, so it would turn false if the save updated the app before
    // the rows were written.
    a().FamilyBalance = true;
    EXPECT_FALSE(save(r, sampleRecord()));
    ASSERT_EQ(ui().messages.size(), 1);
    EXPECT_TRUE(ui().lastMessage().startsWith(QStringLiteral("there is an error in :PrefsWrite\r")));
    EXPECT_TRUE(ui().lastMessage().contains(QStringLiteral("refused")));
    EXPECT_EQ(dump(QStringLiteral("Prefs")) + dump(QStringLiteral("Message")), before);
    EXPECT_TRUE(a().FamilyBalance);  // nothing in App changed either
    // The failed save must also end its transaction; left open, later writes would become part of
    // it.
    EXPECT_FALSE(vrn().RBData->inTransaction());
}

TEST_F(SettingsTest, PerfAddLeavesOneRowAndKeepsTheOldOneOnFailure)
{
    // Two rows under one number: PerfAdd has to replace both, or stored() would give joined
    // values.
    put(QStringLiteral("412"), QStringLiteral("a"));
    put(QStringLiteral("412"), QStringLiteral("b"));
    ASSERT_TRUE(vrn().PerfAdd(QStringLiteral("412"), QStringLiteral("2026-12-16 O'Clock")));
    EXPECT_EQ(stored(QStringLiteral("412")), QStringLiteral("2026-12-16 O'Clock"));

    refuseInserts(QStringLiteral("Prefs"), QStringLiteral("PValue"), QStringLiteral("boom"));
    EXPECT_FALSE(vrn().PerfAdd(QStringLiteral("412"), QStringLiteral("boom")));
    // The message separates its lines with a carriage return, character 13; the third line names
    // the value that was being written.
    const QStringList lines = ui().lastMessage().split(QChar(13));
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[0], QStringLiteral("There is an error Writing Perfs:"));
    EXPECT_EQ(lines[2], QStringLiteral("Location boom"));
    // The old row survives the refused insert, so removing it and adding the new one must succeed
    // or fail together.
    EXPECT_EQ(stored(QStringLiteral("412")), QStringLiteral("2026-12-16 O'Clock"));
}

// Teachers have the numbers 500 to 699 and grades 700 to 749, directly followed by the code at
// 750. Unchecked, the 205 teachers would run on to 704 among the grades, and the 51st grade would
// land on 750.
TEST_F(SettingsTest, TeachersAndGradesBeyondTheNumberingAreLeftOutWithAMessage)
{
    PrefsRecord r = sampleRecord();
    r.TeacherList.clear();
    for (int i = 0; i < 205; ++i)
        r.TeacherList << QStringLiteral("Teacher %1").arg(i);
    for (int i = 0; i < 51; ++i)
        r.GradeList << QStringLiteral("G%1").arg(i);
    ASSERT_TRUE(save(r));
    EXPECT_TRUE(ui().lastMessage().contains(QStringLiteral("200 teachers")));
    EXPECT_EQ(stored(QStringLiteral("699")), QStringLiteral("Teacher 199"));
    EXPECT_EQ(stored(QStringLiteral("749")), QStringLiteral("G49"));
    EXPECT_EQ(stored(QStringLiteral("750")), QStringLiteral("750code"));
    // 200 stored teachers plus the empty first entry; the grades likewise are 50 plus one.
    EXPECT_EQ(a().Teachers.size(), 201);
    EXPECT_EQ(a().Grades.size(), 51);
}

}  // namespace
