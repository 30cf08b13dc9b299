/*
 * Checks how application entries are stored and how student status, reset lists, the monthly grid
 * and agency look-ups follow from them. Tests seed rows through the fixture, call the store
 * returned by rdb(), then compare return values, sinks or rows read back by SQL. Adding an entry
 * goes through the shared record buffer a(), so that buffer still holds the last entry added or
 * loaded when the next step runs. Results that depend on the current school year or month follow
 * the fixture clock, which has to be set before the call under test.
 */
#include "store_fixture.h"
#include "store/application_entries.h"

#include "store/grid_table.h"

namespace {

class Applications : public StoreFixture {
protected:
    // Fills the shared buffer and then adds it as a new row, so each call leaves its own values
    // behind in a(). The default school year is not worked out from the date: an entry meant for
    // another year must pass the year itself. The ASSERT here leaves just this helper; the calling
    // test is marked failed but runs on.
    void entry(const QString& id, const QString& date, const QString& status, const QString& method = QStringLiteral("INCOME"),
               const QString& year = QStringLiteral("2026-2027"), const QString& number = QStringLiteral("7"))
    {
        App& x = a();
        x.ApplicationLink = id;
        x.ApplicationDate = date;
        x.ApplicationStatus = status;
        x.ApplicationMethod = method;
        x.ApplicationYear = year;
        x.ApplicationNumber = number;
        // Notes have no parameter, so they are cleared here; otherwise text left in the buffer by
        // an earlier load would go into this row.
        x.ApplicationNotes = QString();
        ASSERT_TRUE(rdb().ApplicationAddRecord());
    }
    // Call this before the store method whose answer depends on the current school year or month.
    // The time is mid-morning, well away from a date boundary.
    void today(int y, int m, int d) { clock().set(QDateTime(QDate(y, m, d), QTime(10, 30))); }
    // MAX picks the row with the highest rowid when a student has two entries on one day, and
    // keeps the result to a single value.
    QString rowidOf(const QString& id, const QString& date)
    {
        return scalar(QStringLiteral("SELECT MAX(rowid) FROM Application WHERE ApplicationLink = ? AND ApplicationDate = ?"), {id, date});
    }
    // The first name is fixed, so a student added as Lee appears as "Lee, Kid" wherever the full
    // name is expected.
    void student(qint64 id, const QString& last, const QString& status, qint64 track = 1)
    {
        addStudent(id, last, QStringLiteral("Kid"), {{QStringLiteral("Status"), status}, {QStringLiteral("Track"), track}});
    }
};

// Follows one entry through add, list, load, save and delete. The three entries go in out of date
// order, so the listing has to sort them itself.
TEST_F(Applications, EntriesAreAddedAsTypedSavedCleanAndListedByDate)
{
    a().ApplicationNotes = QString();
    // The number holds an apostrophe and double quotes: adding must keep them exactly, and they
    // must not break the SQL. The later save is where they are removed.
    entry(QStringLiteral("5"), QStringLiteral("2026-09-03"), QStringLiteral("F"), QStringLiteral("INCOME"), QStringLiteral("2026-2027"),
          QStringLiteral("O'Neil \"A\""));
    entry(QStringLiteral("5"), QStringLiteral("2026-08-20"), QStringLiteral("R"));
    entry(QStringLiteral("5"), QStringLiteral("2027-01-15"), QStringLiteral("F"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT ApplicationNumber FROM Application WHERE ApplicationDate = '2026-09-03'")),
              QStringLiteral("O'Neil \"A\""));

    VectorRowSink list;
    rdb().ApplicationDisplay(QStringLiteral("5"), list);
    ASSERT_EQ(list.rows.size(), 3);
    EXPECT_EQ(list.rows[0][0], QStringLiteral("2026-08-20"));
    EXPECT_EQ(list.rows[2][0], QStringLiteral("2027-01-15"));
    // A filled list starts with its first row selected; the empty list at the end of this test
    // reports -1 instead.
    EXPECT_EQ(list.selected, 0);

    // Column 4 carries the rowid as text, the key that the load, save and delete calls take. Row 1
    // is the middle date, 2026-09-03, which is the entry with the quotation marks.
    const QString key = list.rows[1][4];
    ASSERT_TRUE(rdb().ApplicationGetRecord(key));
    EXPECT_EQ(a().ApplicationNumber, QStringLiteral("O'Neil \"A\""));
    // A save of the entry as loaded stores its texts cleaned of quotation marks.
    const auto stored = rdb().ApplicationStored(key);
    ASSERT_TRUE(stored);
    // The edit holds the texts as stored, one false flag per field, and values that the loop fills
    // with the same texts. Nothing differs from the row, yet the save still has to write the
    // cleaned form.
    VRN::FormEdit edit{*stored, {}, QVector<bool>(stored->size(), false), {}};
    for (const QString& text : *stored)
        edit.values << text;
    EXPECT_EQ(rdb().ApplicationSaveRecord(key, edit, VRN::OnChangedElsewhere::Ask).result, VRN::FormSaved::Saved);
    EXPECT_EQ(scalar(QStringLiteral("SELECT ApplicationNumber FROM Application WHERE rowid = ?"), {key.toLongLong()}),
              QStringLiteral("ONeil A"));

    // A miss beeps and keeps the buffer.
    EXPECT_FALSE(rdb().ApplicationGetRecord(QStringLiteral("99999")));
    // The count is exact, so the successful load and the save above must not have beeped either.
    EXPECT_EQ(ui().beeps, 1);
    EXPECT_EQ(a().ApplicationNumber, QStringLiteral("O'Neil \"A\""));

    // A delete of the entry as saved removes it; a second one finds it gone and deletes nothing.
    const auto saved = rdb().ApplicationStored(key);
    // The texts are read again because the save turned the number into "ONeil A"; the earlier copy
    // no longer describes the row.
    ASSERT_TRUE(saved);
    EXPECT_EQ(rdb().ApplicationDeleteRecord(key, *saved), VRN::FormSaved::Saved);
    EXPECT_EQ(rdb().ApplicationDeleteRecord(key, *saved), VRN::FormSaved::Missing);
    // The missing row is reported through the return value alone, without a message to the user.
    EXPECT_TRUE(ui().messages.isEmpty()) << ui().lastMessage().toStdString();
    VectorRowSink none;
    rdb().ApplicationDisplay(QStringLiteral("6"), none);
    EXPECT_EQ(none.rowCount(), 0);
    EXPECT_EQ(none.selected, -1);
}

// The entry with the latest date decides the status, and on equal dates the one entered last wins.
// Here F and R are both dated 2026-10-02 and R was added second, so R2 becomes R.
TEST_F(Applications, StatusFollowsTheLatestEntryAndTheLaterOfOneDay)
{
    student(5, QStringLiteral("Lee"), QStringLiteral("R2"));
    // No entries: the status stays as it is.
    EXPECT_EQ(rdb().ApplicationStatusUpdate(QStringLiteral("5")), QStringLiteral("R2"));
    EXPECT_EQ(students(5, QStringLiteral("Status")), QStringLiteral("R2"));
    EXPECT_TRUE(rdb().ApplicationStatusUpdate(QStringLiteral("6")).isEmpty()) << "no such account";
    // With no entries the button shows a fixed caption; once there are some, it shows the date of
    // the latest one, as the end of this test checks.
    EXPECT_EQ(rdb().ApplicationButtonUpdate(QStringLiteral("5")), QStringLiteral("Application Info"));

    entry(QStringLiteral("5"), QStringLiteral("2026-09-01"), QStringLiteral("F"));
    entry(QStringLiteral("5"), QStringLiteral("2026-10-02"), QStringLiteral("F"));
    entry(QStringLiteral("5"), QStringLiteral("2026-10-02"), QStringLiteral("R"));  // entered later the same day
    // Insert order on the server is not row order by accident: check it holds on both.
    for (int k = 0; k < 3; ++k) {
        // The first pass changes R2 to R and the next two find R already in place. A repeated
        // update must therefore write nothing, or the history check below would find more than one
        // row.
        EXPECT_EQ(rdb().ApplicationStatusUpdate(QStringLiteral("5")), QStringLiteral("R"));
        EXPECT_EQ(students(5, QStringLiteral("Status")), QStringLiteral("R"));
    }
    // The change was stored once, with its one history row.
    EXPECT_EQ(scalar(QStringLiteral("SELECT group_concat(HistoryID || '|' || Trans || '|' || Amount) FROM History")),
              QStringLiteral("5|Change Status|R"));
    EXPECT_EQ(rdb().ApplicationButtonUpdate(QStringLiteral("5")), QStringLiteral("2026-10-02"));
}

// Both entries belong to 2024-2025, so they count until 30 June 2025 and drop out on 1 July, when
// the school year text becomes 2025-2026.
TEST_F(Applications, ChecksCountOnlyTheCurrentSchoolYear)
{
    entry(QStringLiteral("5"), QStringLiteral("2024-09-01"), QStringLiteral("F"), QStringLiteral("INCOME"), QStringLiteral("2024-2025"));
    entry(QStringLiteral("5"), QStringLiteral("2025-02-10"), QStringLiteral("R"), QStringLiteral("INCOME"), QStringLiteral("2024-2025"));
    struct Case {
        QDate day;
        bool r, f;
        const char* date;
    };
    // While the year is current, the February R outranks the September F, so the check for F is
    // false although such an entry exists. From 1 July both checks are false and the date is
    // empty.
    for (const Case& c : {Case{QDate(2025, 3, 1), true, false, "2025-02-10"}, Case{QDate(2025, 6, 30), true, false, "2025-02-10"},
                          Case{QDate(2025, 7, 1), false, false, ""}}) {
        today(c.day.year(), c.day.month(), c.day.day());
        // The status is asked for in lower case here, and must still match the stored R.
        EXPECT_EQ(rdb().ApplicationAccountCheck(QStringLiteral("5"), QStringLiteral("r")), c.r) << c.day.toString().toStdString();
        EXPECT_EQ(rdb().ApplicationAccountCheck(QStringLiteral("5"), QStringLiteral("F")), c.f);
        EXPECT_EQ(rdb().ApplicationDateCheck(QStringLiteral("5")), QLatin1String(c.date));
    }
    EXPECT_EQ(VRN::SchoolYearText(QDate(2025, 6, 30)), QStringLiteral("2024-2025"));
    EXPECT_EQ(VRN::SchoolYearText(QDate(2025, 7, 1)), QStringLiteral("2025-2026"));
}

// Students with the chosen status are listed unless an entry is dated on or after the given day.
// With 2027-01-15, student 9 (dated 01-14) and student 10 (dated 2025) are listed, while student
// 11, dated on the day itself, is left off.
TEST_F(Applications, ResetCandidatesLackACurrentEntryBeforeTheDate)
{
    student(9, QStringLiteral("Nine"), QStringLiteral("F"));
    student(10, QStringLiteral("Ten"), QStringLiteral("F"));
    student(11, QStringLiteral("Eleven"), QStringLiteral("F"));
    student(12, QStringLiteral("Twelve"), QStringLiteral("R2"));
    student(13, QStringLiteral("Blank"), QString());
    entry(QStringLiteral("9"), QStringLiteral("2027-01-14"), QStringLiteral("F"));
    entry(QStringLiteral("10"), QStringLiteral("2025-01-01"), QStringLiteral("F"), QStringLiteral("INCOME"), QStringLiteral("2024-2025"));
    entry(QStringLiteral("11"), QStringLiteral("2027-01-15"), QStringLiteral("F"));

    VectorRowSink list;
    rdb().StuffApplicaitonViolation(QStringLiteral("Free"), list, QStringLiteral("2027-01-15"));
    ASSERT_EQ(list.rows.size(), 2);
    EXPECT_EQ(list.rows[0][1], QStringLiteral("10"));  // sorted by the ID as text
    EXPECT_EQ(list.rows[1][1], QStringLiteral("9"));
    EXPECT_EQ(list.rows[1][2], QStringLiteral("Nine"));

    // The same sink is reused without clearing, so a size of 1 also shows that each call replaces
    // the rows of the one before.
    rdb().StuffApplicaitonViolation(QStringLiteral("Reduced 2"), list, QStringLiteral("2027-01-15"));
    ASSERT_EQ(list.rows.size(), 1);
    EXPECT_EQ(list.rows[0][1], QStringLiteral("12"));
    // The unselected caption of the status choice is a category of its own: it finds students
    // whose status is blank.
    rdb().StuffApplicaitonViolation(QStringLiteral("Choose Status Type"), list, QStringLiteral("2027-01-15"));
    ASSERT_EQ(list.rows.size(), 1);
    EXPECT_EQ(list.rows[0][1], QStringLiteral("13"));
}

// The status update and its history row must both be stored or both be absent. Each of the two
// writes is made to fail in turn to check this.
TEST_F(Applications, StatusChangeAndItsHistoryRowGoTogether)
{
    student(5, QStringLiteral("Lee"), QStringLiteral("F"));
    const QString rows = QStringLiteral("SELECT COUNT(*) FROM History WHERE HistoryID = 5 AND Trans = 'Change Status'");
    EXPECT_TRUE(rdb().UPdateStatus(QStringLiteral("5"), QStringLiteral("P1"), QStringLiteral("Lee, Kid")));
    EXPECT_EQ(students(5, QStringLiteral("Status")), QStringLiteral("P1"));
    // Unlike ApplicationStatusUpdate, this call records a history row even when the status does
    // not change, so two calls give two rows.
    EXPECT_TRUE(rdb().UPdateStatus(QStringLiteral("5"), QStringLiteral("P1"), QStringLiteral("Lee, Kid")));  // same status: still a row
    EXPECT_EQ(count(rows), 2);
    EXPECT_EQ(scalar(QStringLiteral("SELECT Amount FROM History WHERE HistoryID = 5 ORDER BY rowid")), QStringLiteral("P1"));

    // No such account: nothing changed, so no row.
    EXPECT_FALSE(rdb().UPdateStatus(QStringLiteral("77"), QStringLiteral("P2"), QStringLiteral("Nobody")));
    // Counts the whole table rather than one student, so a row written for account 77 would show
    // as well.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM History")), 2);

    failOn(QStringLiteral("UPDATE"), QStringLiteral("Students"));
    EXPECT_FALSE(rdb().UPdateStatus(QStringLiteral("5"), QStringLiteral("P3"), QStringLiteral("Lee, Kid")));
    // The failure has to be lifted before the next one is set, so that the history insert is the
    // step that fails and not the update again.
    stopFailing(QStringLiteral("UPDATE"), QStringLiteral("Students"));
    EXPECT_EQ(count(rows), 2);

    // A history row that cannot be written takes the status change back with it.
    failOn(QStringLiteral("INSERT"), QStringLiteral("History"));
    EXPECT_FALSE(rdb().UPdateStatus(QStringLiteral("5"), QStringLiteral("P3"), QStringLiteral("Lee, Kid")));
    stopFailing(QStringLiteral("INSERT"), QStringLiteral("History"));
    // P1 is the last status whose history row was written; P3 failed both times and must leave no
    // trace.
    EXPECT_EQ(students(5, QStringLiteral("Status")), QStringLiteral("P1"));
}

// Copying an entry to a sibling also recalculates that sibling's status from the sibling's own
// latest entry, not simply from the copied one.
TEST_F(Applications, SiblingCopyKeepsTheSiblingsOwnLaterEntry)
{
    student(5, QStringLiteral("Lee"), QStringLiteral("F"));
    student(6, QStringLiteral("Lee"), QStringLiteral("P1"));
    student(7, QStringLiteral("Lee"), QStringLiteral("P1"));
    entry(QStringLiteral("5"), QStringLiteral("2026-09-01"), QStringLiteral("F"));
    entry(QStringLiteral("7"), QStringLiteral("2026-11-01"), QStringLiteral("R"));
    // The entry as the window lists it: student, date, number, status, method.
    const ApplicationListed::Entry source{rowidOf(QStringLiteral("5"), QStringLiteral("2026-09-01")),
                                          {QStringLiteral("5"), QStringLiteral("2026-09-01"), QStringLiteral("7"),
                                           QStringLiteral("F"), QStringLiteral("INCOME")}};
    const auto entriesOf = [this](const char* id) {
        return count(QStringLiteral("SELECT COUNT(*) FROM Application WHERE ApplicationLink = ?"), {QLatin1String(id)});
    };

    // Student 6 has no entries, so the copied F becomes the latest and replaces P1.
    ApplicationListed::SiblingsCopied copied = ApplicationListed::copyToSiblings(rdb(), source, {QStringLiteral("6")});
    EXPECT_EQ(copied.result, VRN::FormSaved::Saved);
    EXPECT_EQ(copied.copiedTo, QStringList{QStringLiteral("6")});
    EXPECT_EQ(students(6, QStringLiteral("Status")), QStringLiteral("F"));
    // Student 7 already has an R dated 2026-11-01, later than the copied 2026-09-01. The copy is
    // stored, giving two entries, but the status moves from P1 to R rather than F.
    copied = ApplicationListed::copyToSiblings(rdb(), source, {QStringLiteral("7")});
    EXPECT_EQ(copied.copiedTo, QStringList{QStringLiteral("7")});
    EXPECT_EQ(students(7, QStringLiteral("Status")), QStringLiteral("R"));
    EXPECT_EQ(entriesOf("7"), 2);

    // A second copy to the same sibling is no failure: the result is still Saved, but the sibling
    // is reported under holding and no duplicate row is added.
    copied = ApplicationListed::copyToSiblings(rdb(), source, {QStringLiteral("6")});
    EXPECT_EQ(copied.result, VRN::FormSaved::Saved);
    EXPECT_EQ(copied.holding, QStringList{QStringLiteral("6")});
    EXPECT_TRUE(copied.copiedTo.isEmpty());
    EXPECT_EQ(entriesOf("6"), 1);

    // An entry that is not stored copies nothing, not the entry left in the buffer.
    ASSERT_TRUE(rdb().ApplicationGetRecord(source.rowid));
    // The texts are those of a real entry and the buffer has just been loaded with it, so the
    // unknown rowid is the one sign that the source is missing.
    const ApplicationListed::Entry gone{QStringLiteral("99999"), source.texts};
    copied = ApplicationListed::copyToSiblings(rdb(), gone, {QStringLiteral("7")});
    EXPECT_EQ(copied.result, VRN::FormSaved::Missing);
    EXPECT_TRUE(copied.copiedTo.isEmpty());
    EXPECT_EQ(entriesOf("7"), 2);
}

// The grid has one row per applicant: column 0 is the name, columns 1 to 12 run from July to June,
// and column 13 is the student ID. So September is 3, December 6, January 7 and March 9.
TEST_F(Applications, AnalysisGridCarriesEachStatusToTheCurrentMonth)
{
    student(5, QStringLiteral("Lee"), QStringLiteral("F"), 2);
    student(6, QStringLiteral("Ray"), QStringLiteral("R"), 1);
    entry(QStringLiteral("5"), QStringLiteral("2026-10-04"), QStringLiteral("F"), QStringLiteral("INCOME"));
    entry(QStringLiteral("6"), QStringLiteral("2026-08-01"), QStringLiteral("R"), QStringLiteral("DC"));
    entry(QStringLiteral("6"), QStringLiteral("2027-03-01"), QStringLiteral("R"), QStringLiteral("30-Carryover"));
    entry(QStringLiteral("8"), QStringLiteral("2026-09-01"), QStringLiteral("F"));  // no account
    // Sets December as the current month, which is how far a status is carried forward.
    today(2026, 12, 16);

    VectorGridTable grid;
    rdb().ApplicationAnalyze(grid, QStringLiteral("2026-2027"), 0, QString());
    // The third row belongs to student 8, who has an entry but no account: with no track chosen
    // such an entry still gets a row.
    ASSERT_EQ(grid.rowCount(), 3);
    // Finds Lee's row by ID, since the test does not rely on row order; if neither of the first
    // two rows matches, it must be the third.
    const int lee = grid.cell(0, 13) == QLatin1String("5") ? 0 : grid.cell(1, 13) == QLatin1String("5") ? 1 : 2;
    EXPECT_EQ(grid.cell(lee, 0), QStringLiteral("Lee, Kid"));
    EXPECT_EQ(grid.cell(lee, 3), QString());             // September, before the application
    // A cell is the status, a dash and the first five characters of the method, so INCOME becomes
    // INCOM and 30-Carryover becomes 30-Ca. Bold marks the month of the entry itself, as opposed
    // to a carried month.
    EXPECT_EQ(grid.cell(lee, 4), QStringLiteral("F-INCOM"));
    EXPECT_TRUE(grid.isBold(lee, 4));
    EXPECT_EQ(grid.cell(lee, 6), QStringLiteral("F-INCOM"));  // carried to December
    EXPECT_FALSE(grid.isBold(lee, 6));
    EXPECT_EQ(grid.cell(lee, 7), QString());             // January is still to come

    VectorGridTable track1;
    // Choosing track 1 leaves student 6 alone: Lee is on track 2, and student 8 has no account to
    // take a track from.
    rdb().ApplicationAnalyze(track1, QStringLiteral("2026-2027"), 1, QStringLiteral("1-North"));
    ASSERT_EQ(track1.rowCount(), 1);
    EXPECT_EQ(track1.cell(0, 2), QStringLiteral("R-DC"));
    EXPECT_EQ(track1.cell(0, 9), QStringLiteral("R-30-Ca"));  // a later month shows, unbolded
    EXPECT_FALSE(track1.isBold(0, 9));

    // The answer is the first entry's date, then the date, method and status of the latest entry
    // up to the limit. Day 00 sorts before every real day, so 2027-04-00 takes in everything to
    // the end of March. The limit day itself is included, and with nothing in range a lone colon
    // comes back.
    EXPECT_EQ(rdb().ApplicationCertChange(QStringLiteral("6"), QStringLiteral("2027-04-00")),
              QStringLiteral("2026-08-01:2027-03-01:30-Carryover:R"));
    EXPECT_EQ(rdb().ApplicationCertChange(QStringLiteral("6"), QStringLiteral("2026-08-01")),
              QStringLiteral("2026-08-01:2026-08-01:DC:R"));
    EXPECT_EQ(rdb().ApplicationCertChange(QStringLiteral("6"), QStringLiteral("2026-07-00")), QStringLiteral(":"));
}

TEST_F(Applications, GeneralInformationFigures)
{
    student(1, QStringLiteral("A"), QStringLiteral("R2"), 3);
    student(2, QStringLiteral("B"), QStringLiteral("F"), 1);
    student(3, QStringLiteral("C"), QStringLiteral("P0"), 3);
    student(4, QStringLiteral("D"), QStringLiteral("A"), 3);
    // Track 0 takes in all tracks here: the R2 and F students count, P0 and A do not. Track 3 has
    // three of the four students but only the R2 one counts.
    EXPECT_EQ(rdb().AppEnrolled(QStringLiteral("0")), 2);
    EXPECT_EQ(rdb().AppEnrolled(QStringLiteral("3")), 1);

    ASSERT_EQ(rdb().AddSummaryRecord(QStringLiteral("L*2026-09-02*2.5*0*0*0*2.5*1*1*1*1*1*9*0*0*0*0*0*0*0*")), 1);
    // A second record for the same day with a negative figure: it must be accepted as a correction
    // and added to the first, not replace it.
    ASSERT_EQ(rdb().AddSummaryRecord(QStringLiteral("L*2026-09-02*0*0*0*0*-1*0*0*0*0*0*0*0*0*0*0*0*0*0*fix")), 1);
    ASSERT_EQ(rdb().AddSummaryRecord(QStringLiteral("L*2026-09-03*0*0*0*0*5*0*0*0*0*0*0*0*0*0*0*0*2*0*")), 1);
    const QString sept = QStringLiteral("2026-09-00");
    // Figures come back as whole-number text although a record holds 2.5. Here "0" does not mean
    // all tracks: the 5 in the third record appears when "2" is asked for and is absent from the F
    // figure for "0".
    EXPECT_EQ(rdb().AppCategory(QStringLiteral("L"), QStringLiteral("F"), sept, QStringLiteral("0")), QStringLiteral("3"));
    EXPECT_EQ(rdb().AppCategory(QStringLiteral("L"), QStringLiteral("r"), sept, QStringLiteral("0")), QStringLiteral("2"));
    EXPECT_EQ(rdb().AppCategory(QStringLiteral("L"), QStringLiteral("ALL"), sept, QStringLiteral("0")), QStringLiteral("8"));
    // An unknown category gives "0" rather than an empty text.
    EXPECT_EQ(rdb().AppCategory(QStringLiteral("L"), QStringLiteral("Q"), sept, QStringLiteral("0")), QStringLiteral("0"));
    EXPECT_EQ(rdb().AppCategory(QStringLiteral("L"), QStringLiteral("F"), sept, QStringLiteral("2")), QStringLiteral("5"));
    // Two records are dated 2026-09-02, but they make one operating day. The 2026-09-03 record
    // belongs to "2" and is not counted.
    EXPECT_EQ(rdb().AppOperatingDays(QStringLiteral("L"), QStringLiteral("0"), sept), 1);
    EXPECT_EQ(rdb().AppOperatingDays(QStringLiteral("B"), QStringLiteral("0"), sept), 0);
}

// The search narrows a table that is already filled: rows whose student has no matching entry are
// removed, including student 3, who has no entries at all.
TEST_F(Applications, RangeSearchKeepsOnlyMatchingApplicants)
{
    entry(QStringLiteral("1"), QStringLiteral("2024-09-05"), QStringLiteral("F"), QStringLiteral("DC"));
    entry(QStringLiteral("2"), QStringLiteral("2026-10-05"), QStringLiteral("F"), QStringLiteral("INCOME"));
    VectorGridTable table;
    for (const char* id : {"1", "2", "3"})
        table.addRow({QLatin1String(id)});
    // The month is compared without regard to the year of the date, so 2024-09-05 matches "09"
    // while 2026-10-05 does not.
    rdb().DisplayApplicationCategory(QStringLiteral("Any"), QStringLiteral("09"), table);
    ASSERT_EQ(table.rowCount(), 1);
    EXPECT_EQ(table.cell(0, 0), QStringLiteral("1"));

    // A fresh table is needed because the first search has already cut the other one down to a
    // single row.
    VectorGridTable dc;
    for (const char* id : {"1", "2", "3"})
        dc.addRow({QLatin1String(id)});
    rdb().DisplayApplicationCategory(QStringLiteral("DC"), QStringLiteral("Entire Database"), dc);
    ASSERT_EQ(dc.rowCount(), 1);
    EXPECT_EQ(dc.cell(0, 0), QStringLiteral("1"));
}

// Each student's track equals the ID, so student 2 is expected as the pair 2 and 2. That student's
// status is stored as lower-case r2 and must still be counted.
TEST_F(Applications, AgencyLookUps)
{
    for (const auto& [id, status] : {std::pair{1, "F"}, {2, "r2"}, {3, "P0"}, {4, "A"}, {5, "X"}, {6, "CG"}})
        student(id, QStringLiteral("S"), QLatin1String(status), id);
    const auto tracks = rdb().LoadTracksDictionary();
    ASSERT_TRUE(tracks);
    ASSERT_EQ(tracks->size(), 3);
    EXPECT_EQ(tracks->at(1), std::make_pair(QStringLiteral("2"), QStringLiteral("2")));

    entry(QStringLiteral("1"), QStringLiteral("2026-08-01"), QStringLiteral("F"), QStringLiteral("30-Carryover"));
    entry(QStringLiteral("1"), QStringLiteral("2026-10-01"), QStringLiteral("F"), QStringLiteral("INCOME"));
    entry(QStringLiteral("1"), QStringLiteral("2026-12-01"), QStringLiteral("F"), QString());
    struct Case {
        QDate on;
        const char* expected;
    };
    // Looks for the latest entry before the given day and returns its date, a caret and the part
    // of the method before any hyphen: 30-Carryover gives 30, INCOME stays whole, and an empty
    // method leaves nothing after the caret. A plain date excludes entries of that same day, so
    // 2026-08-01 gives None.
    for (const Case& c : {Case{QDate(2026, 10, 1), "2026-08-01^30"}, Case{QDate(2026, 10, 2), "2026-10-01^INCOME"},
                          Case{QDate(2027, 1, 1), "2026-12-01^"}, Case{QDate(2026, 8, 1), "None"}})
        EXPECT_EQ(rdb().ApplicationDateQualification(QStringLiteral("1"), c.on), QLatin1String(c.expected))
            << c.on.toString().toStdString();
    // A student without any entries gives an empty text, which is different from None, the answer
    // when entries exist but all are too late.
    EXPECT_EQ(rdb().ApplicationDateQualification(QStringLiteral("2"), QDate(2027, 1, 1)), QString());
}

TEST_F(Applications, AgencyStudentsInNumericOrderAndFailedReadsTold)
{
    // Text order would give 10, 100, 9.
    for (qint64 id : {100, 9, 10})
        student(id, QStringLiteral("S"), QStringLiteral("F"), 0);
    const auto tracks = rdb().LoadTracksDictionary();
    ASSERT_TRUE(tracks);
    QStringList ids;
    for (const auto& t : *tracks)
        ids << t.first;
    EXPECT_EQ(ids, (QStringList{QStringLiteral("9"), QStringLiteral("10"), QStringLiteral("100")}));

    // An application dated on the qualification day counts once the value is past midnight.
    entry(QStringLiteral("9"), QStringLiteral("2026-10-01"), QStringLiteral("F"), QStringLiteral("11-Income"));
    // Starts as true so that the check below proves a successful call clears the flag, rather than
    // leaving it untouched.
    bool failed = true;
    EXPECT_EQ(rdb().ApplicationDateQualification(QStringLiteral("9"), QDateTime(QDate(2026, 10, 1), QTime(9, 15)), &failed),
              QStringLiteral("2026-10-01^11"));
    EXPECT_FALSE(failed);
    EXPECT_EQ(rdb().ApplicationDateQualification(QStringLiteral("9"), QDateTime(QDate(2026, 10, 1), QTime(0, 0)), &failed),
              QStringLiteral("None"));
    EXPECT_FALSE(failed) << "a real None";

    // Renaming the table makes the next read fail. The text returned is again None, so the flag is
    // all that tells a failed read from a real None.
    exec(QStringLiteral("ALTER TABLE Application RENAME TO Application_gone"));
    EXPECT_EQ(rdb().ApplicationDateQualification(QStringLiteral("9"), QDateTime(QDate(2027, 1, 1), QTime(9, 0)), &failed),
              QStringLiteral("None"));
    EXPECT_TRUE(failed);
    exec(QStringLiteral("ALTER TABLE Students RENAME TO Students_gone"));
    // The failed look-up above may already have shown messages, so the check is for growth from
    // this count and not for a fixed number.
    const int shown = ui().messages.size();
    // A failed read gives no value at all, which callers can tell apart from an empty list of
    // students.
    EXPECT_FALSE(rdb().LoadTracksDictionary());
    EXPECT_GT(ui().messages.size(), shown);
}

// One September entry is added to a past, the current and a future school year. The status is
// carried to June in the past year, to December in the current one, and not beyond September in
// the future one.
TEST_F(Applications, GridCarriesToTheEndOfAPastYearAndNotIntoAFutureOne)
{
    student(5, QStringLiteral("Lee"), QStringLiteral("F"));
    for (const char* year : {"2025-2026", "2026-2027", "2027-2028"}) {
        const QString y = QLatin1String(year);
        // The date is built from the first half of the year text, so "2025-2026" gives 2025-09-02.
        entry(QStringLiteral("5"), y.left(4) + QStringLiteral("-09-02"), QStringLiteral("F"), QStringLiteral("DC"), y);
    }
    today(2026, 12, 16);  // December of 2026-2027: column 6
    struct Case {
        const char* year;
        int lastCarried;  // the last month column holding the September status
    };
    for (const Case& c : {Case{"2025-2026", 12}, Case{"2026-2027", 6}, Case{"2027-2028", 3}}) {
        VectorGridTable grid;
        rdb().ApplicationAnalyze(grid, QLatin1String(c.year), 0, QString());
        ASSERT_EQ(grid.rowCount(), 1) << c.year;
        // Checks every month from September to June, so both a carry that stops early and one that
        // runs too far are caught.
        for (int column = 3; column <= 12; ++column)
            EXPECT_EQ(grid.cell(0, column), column <= c.lastCarried ? QStringLiteral("F-DC") : QString())
                << c.year << " column " << column;
        // A future year has no month of its own yet: its entries show, but not in bold.
        EXPECT_EQ(grid.isBold(0, 3), QLatin1String(c.year) != QLatin1String("2027-2028")) << c.year;
    }
}

// When applications cannot be read, nobody may be taken as lacking one; otherwise each student
// with the status would be offered for a reset. The list must end up empty and the user must be
// told.
TEST_F(Applications, UnreadableApplicationsMakeNoResetCandidates)
{
    student(9, QStringLiteral("Nine"), QStringLiteral("F"));
    exec(QStringLiteral("ALTER TABLE Application RENAME TO Application_away"));
    VectorRowSink list;
    // A leftover row is put in first, so that a row count of 0 shows the call emptied the list
    // even though the read failed.
    list.addRow({QString(), QStringLiteral("old")});
    rdb().StuffApplicaitonViolation(QStringLiteral("Free"), list, QStringLiteral("2027-01-15"));
    EXPECT_EQ(list.rowCount(), 0);
    EXPECT_TRUE(ui().shown(QStringLiteral("could not be read; they were left off the list.")));
}

// A reset changes the status, writes its history row and, on request, adds an un-enrolment entry.
// For each student these succeed or fail as one.
TEST_F(Applications, AResetIsWholeForEachStudent)
{
    // Splits a name such as "Lee, Kid" into its parts and passes the account key looked up for the
    // ID, or 0 if there is none. The last name given is the category the student was listed under,
    // and it fits the status stored at that point.
    const auto reset = [this](int id, const char* status, const char* name, bool unenroll, const char* listed) {
        const QStringList names = QString::fromLatin1(name).split(QStringLiteral(", "));
        return ApplicationListed::resetStudent(rdb(), rdb().AccountKey(id).value_or(0), QString::number(id),
                                               QLatin1String(status), names, unenroll, QLatin1String(listed),
                                               QStringLiteral("2027-01-15"))
            .result;
    };
    student(5, QStringLiteral("Lee"), QStringLiteral("F"));
    student(6, QStringLiteral("Ray"), QStringLiteral("R"));
    // The new entry takes its date and school year from this clock, 2027-03-15 and 2026-2027, not
    // from the due date of 2027-01-15 passed to the reset.
    today(2027, 3, 15);
    EXPECT_EQ(reset(5, "P2", "Lee, Kid", true, "Free"), VRN::FormSaved::Saved);
    EXPECT_EQ(students(5, QStringLiteral("Status")), QStringLiteral("P2"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT ApplicationDate || '|' || ApplicationMethod || '|' || ApplicationLink || '|' || "
                                    "ApplicationNotes || '|' || ApplicationStatus || '|' || ApplicationNumber || '|' || "
                                    "ApplicationYear FROM Application")),
              QStringLiteral("2027-03-15|Admin|5|This status was changed based on not receiving a current application by "
                             "due date.|X|None|2026-2027"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM History WHERE HistoryID = 5 AND Trans = 'Change Status' AND "
                                   "Amount = 'P2'")),
              1);

    // The un-enrolment entry refused: neither the status nor its history row stays.
    refuseInserts(QStringLiteral("Application"), QStringLiteral("ApplicationLink"), QStringLiteral("6"));
    // The refusal covers entries for student 6 alone, so the status and history writes are free to
    // succeed and must then be undone.
    EXPECT_EQ(reset(6, "P1", "Ray, Kid", true, "Reduced"), VRN::FormSaved::Failed);
    EXPECT_EQ(students(6, QStringLiteral("Status")), QStringLiteral("R"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM History WHERE HistoryID = 6")), 0);
    // Without the entry the same student is reset.
    EXPECT_EQ(reset(6, "P1", "Ray, Kid", false, "Reduced"), VRN::FormSaved::Saved);
    EXPECT_EQ(students(6, QStringLiteral("Status")), QStringLiteral("P1"));
    // The one remaining entry is student 5's. The refusal for student 6 is still in force, and the
    // last reset succeeds because it adds no entry.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Application")), 1);
}

}  // namespace
