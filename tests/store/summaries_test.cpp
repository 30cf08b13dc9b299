/*
 * Tests the store's summary records and the figures read back from them, together with the
 * enrolment counts and money totals of student and family accounts. A summary goes in as one
 * string of fields separated by "*"; a test then reads the table directly with SQL, or asks the
 * store for a listing or a sum. Listings arrive in a row sink, whose cells are checked by
 * position. Where a query has to fail, the test renames the table away first and then looks for
 * the message shown to the user.
 */
#include "store_fixture.h"

namespace {

// The insert helper asserts inside a void function, so a refused record fails the test but returns
// only from the helper: the test body runs on with that row absent.
class Summaries : public StoreFixture {
protected:
    // A whole-school meal record of the reports' shape.
    void add(const QString& record) { ASSERT_EQ(rdb().AddSummaryRecord(record), 1) << record.toStdString(); }
    // Only the Free count varies among the figures. Meals (7), Total (11) and A la carte (1.50)
    // are fixed and do not follow freeCount, so compare Free to tell rows apart.
    void meal(const QString& type, const QString& date, int freeCount, int track = 0, const QString& adjust = {})
    {
        // The first arg call fills %1 and %2 together; each later call fills the lowest marker
        // left, so the order of the calls is the order of the fields. An empty adjust leaves the
        // record ending in "*".
        add(QStringLiteral("%1*%2*0*0*0*0*%3*1*0*2*0*0*0*0*0*4*7*11*%4*1.50*%5").arg(type, date).arg(freeCount).arg(track).arg(adjust));
    }
    // Without a condition it reads from the whole table in rowid order, so a test that wants a
    // later record must delete the earlier ones or name a condition.
    QString row(const QString& column, const QString& where = QStringLiteral("1 = 1"))
    {
        return scalar(QStringLiteral("SELECT %1 FROM Summaries WHERE %2 ORDER BY rowid").arg(column, where));
    }
    VectorRowSink list(const QString& type, const QString& month, const QString& year, const QString& track)
    {
        // Cells count from 0 and the track has no cell: 6 is Free, 17 Total, 18 A la carte, 19 the
        // reason and 20 the row id.
        VectorRowSink sink;
        rdb().GetSummary(type, month, year, track, sink);
        return sink;
    }
};

TEST_F(Summaries, RecordFieldsLandInTheirColumns)
{
    // Field 19 is the track and field 20 the a la carte amount, the reverse of the table.
    add(QStringLiteral("L*2026-12-01*1*2*3*4*5*6*7*8*9*10*11*12*13*14*15*16*3*12.50*Counted twice*ignored"));
    EXPECT_EQ(row(QStringLiteral("Track")), QStringLiteral("3"));
    EXPECT_EQ(row(QStringLiteral("AlaCarte")), QStringLiteral("12.50"));
    EXPECT_EQ(row(QStringLiteral("Adjust")), QStringLiteral("Counted twice"));
    // Fields 3 to 18 hold 1 to 16, each its position less two, so a shift by one column would show
    // here as 15 or a track.
    EXPECT_EQ(row(QStringLiteral("Total")), QStringLiteral("16"));
    exec(QStringLiteral("DELETE FROM Summaries"));

    // A reason with "*" is cut there; a short record leaves the rest empty.
    add(QStringLiteral("L*2026-12-02*1*2*3*4*5*6*7*8*9*10*11*12*13*14*15*16*0*1.00*late*lunch"));
    EXPECT_EQ(row(QStringLiteral("Adjust")), QStringLiteral("late"));
    add(QStringLiteral("B*2026-12-03*1"));
    // COALESCE lets the check pass whether a field absent from the record is stored as NULL or as
    // an empty string.
    EXPECT_EQ(row(QStringLiteral("COALESCE(Free, '')"), QStringLiteral("Type = 'B'")), QString());
    EXPECT_EQ(row(QStringLiteral("COALESCE(Adjust, '')"), QStringLiteral("Type = 'B'")), QString());
}

TEST_F(Summaries, DeleteSaysWhetherARowWent)
{
    meal(QStringLiteral("L"), QStringLiteral("2026-12-01"), 3);
    const QString id = row(QStringLiteral("rowid"));
    // An unknown id and an empty one both answer false, and neither shows the user a message.
    EXPECT_FALSE(rdb().SummaryDelete(QStringLiteral("99999")));
    EXPECT_FALSE(rdb().SummaryDelete(QString()));
    EXPECT_TRUE(rdb().SummaryDelete(id));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Summaries")), 0);
    EXPECT_TRUE(ui().messages.isEmpty());
}

TEST_F(Summaries, MonthListingFindsStoredDatesAsWrittenAndOnlyItsTrack)
{
    meal(QStringLiteral("L"), QStringLiteral("2026-8-05"), 3);
    meal(QStringLiteral("L"), QStringLiteral("2026-08-15"), 4);
    meal(QStringLiteral("L"), QStringLiteral("2026-08-15"), 9, 3);
    meal(QStringLiteral("L"), QStringLiteral("2026-08-16"), 5, 0, QStringLiteral("Late count"));
    meal(QStringLiteral("B"), QStringLiteral("2026-08-15"), 6);

    // The month is matched as it is written: "8" finds only 2026-8-05, and "08" below finds only
    // the two-digit dates. The type may be given in lower case.
    VectorRowSink eight = list(QStringLiteral("L"), QStringLiteral("8"), QStringLiteral("2026"), QStringLiteral("0"));
    ASSERT_EQ(eight.rows.size(), 1);
    EXPECT_EQ(eight.rows[0][6], QStringLiteral("3"));

    VectorRowSink zeroEight = list(QStringLiteral("l"), QStringLiteral("08"), QStringLiteral("2026"), QStringLiteral("0"));
    ASSERT_EQ(zeroEight.rows.size(), 2);  // the track row stays out of the whole-school listing
    EXPECT_EQ(zeroEight.rows[0][18], QStringLiteral("1.50"));
    EXPECT_EQ(zeroEight.rows[1][19], QStringLiteral("Late count"));
    // Each listed row carries the id of the stored row it shows.
    EXPECT_EQ(zeroEight.rows[1][20], row(QStringLiteral("rowid"), QStringLiteral("Date = '2026-08-16'")));

    VectorRowSink trackThree = list(QStringLiteral("L"), QStringLiteral("08"), QStringLiteral("2026"), QStringLiteral("3"));
    ASSERT_EQ(trackThree.rows.size(), 1);
    EXPECT_EQ(trackThree.rows[0][6], QStringLiteral("9"));

    // Type "A" takes every kind but still keeps to the track: two lunches and one breakfast,
    // without the track 3 row.
    VectorRowSink all = list(QStringLiteral("A"), QStringLiteral("08"), QStringLiteral("2026"), QStringLiteral("0"));
    EXPECT_EQ(all.rows.size(), 3);
}

TEST_F(Summaries, SchoolYearGivesAMonthRowPerKindWithoutRowIds)
{
    meal(QStringLiteral("L"), QStringLiteral("2026-09-02"), 12);
    meal(QStringLiteral("L"), QStringLiteral("2026-09-03"), 30);
    meal(QStringLiteral("L"), QStringLiteral("2027-03-03"), 1);
    meal(QStringLiteral("L"), QStringLiteral("2027-08-03"), 50);  // the next school year
    add(QStringLiteral("D*2026-09-04* * * * *12.5*0*0*30*0*0*0*0*0*0*0*42.5*0*0*"));
    add(QStringLiteral("D*2026-09-05* * * * *30*0*0*0*0*0*0*0*0*0*0*30*0*0*"));

    // Month "13" asks for the whole school year that begins in the given year. September 2026 and
    // March 2027 belong to it, August 2027 does not. A month row is dated with day 00.
    VectorRowSink lunch = list(QStringLiteral("L"), QStringLiteral("13"), QStringLiteral("2026"), QStringLiteral("0"));
    ASSERT_EQ(lunch.rows.size(), 2);
    EXPECT_EQ(lunch.rows[0][1], QStringLiteral("2026-09-00"));
    EXPECT_EQ(lunch.rows[0][6], QStringLiteral("42"));
    EXPECT_EQ(lunch.rows[0][18], QStringLiteral("3.00"));
    EXPECT_EQ(lunch.rows[1][1], QStringLiteral("2027-03-00"));
    for (const QStringList& r : lunch.rows)
        EXPECT_EQ(r.value(20), QString()) << "a month row names no stored row";

    VectorRowSink deposits = list(QStringLiteral("D"), QStringLiteral("13"), QStringLiteral("2026"), QStringLiteral("0"));
    ASSERT_EQ(deposits.rows.size(), 1);
    EXPECT_EQ(deposits.rows[0][6], QStringLiteral("42.50"));

    // "All": one row per kind, deposits as money, never added to meal counts.
    VectorRowSink all = list(QStringLiteral("A"), QStringLiteral("13"), QStringLiteral("2026"), QStringLiteral("0"));
    ASSERT_EQ(all.rows.size(), 3);
    EXPECT_EQ(all.rows[0][0], QStringLiteral("L"));
    EXPECT_EQ(all.rows[0][6], QStringLiteral("42"));
    EXPECT_EQ(all.rows[1][0], QStringLiteral("D"));
    // 42.5 + 30 from the Total field of the two deposits.
    EXPECT_EQ(all.rows[1][17], QStringLiteral("72.50"));
    EXPECT_EQ(all.rows[2][1], QStringLiteral("2027-03-00"));
}

TEST_F(Summaries, AFailingMonthQueryEmptiesTheListAndSaysSo)
{
    exec(QStringLiteral("ALTER TABLE Summaries RENAME TO SummariesAway"));
    VectorRowSink sink;
    // A row left from an earlier listing must not survive the failed query and pass for its
    // result.
    sink.addRow({QStringLiteral("earlier")});
    rdb().GetSummary(QStringLiteral("L"), QStringLiteral("8"), QStringLiteral("2026"), QStringLiteral("0"), sink);
    EXPECT_EQ(sink.rowCount(), 0);
    EXPECT_TRUE(ui().shown(QStringLiteral("There is no summary data of this type.")));
}

TEST_F(Summaries, TrackSumsCutEachAdditionToWholeNumbers)
{
    add(QStringLiteral("L*2026-12-01*0*0*0*0*1.5*0*0*0*0*0*0*0*word*0*0*0*2*0*"));
    add(QStringLiteral("L*2026-12-02*0*0*0*0*1.5*2*0*0*0*0*0*0**0*0*0*2*0*"));
    add(QStringLiteral("L*2026-12-02*0*0*0*0*100*0*0*0*0*0*0*0*0*0*0*0*0*0*"));
    // Nine sums come back, for fields 7 to 15. Free is 1.5 + 1.5 but gives 2, because the fraction
    // is lost at each row: 1.5 becomes 1, then 2.5 becomes 2. The word and the empty field count
    // as 0.
    EXPECT_EQ(rdb().GetTrackSummary(QStringLiteral("L"), QStringLiteral("12"), QStringLiteral("2026"), QStringLiteral("2")),
              QStringLiteral("*:*2*:*2*:*0*:*0*:*0*:*0*:*0*:*0*:*0"));
    EXPECT_EQ(rdb().GetTrackSummary(QStringLiteral("a"), QStringLiteral("12"), QStringLiteral("2026"), QStringLiteral("0")),
              QStringLiteral("*:*100*:*0*:*0*:*0*:*0*:*0*:*0*:*0*:*0"));
    // No row matches, so the answer is a bare "0" without separators. Month "1" must not take in
    // the December rows, though "2026-12" begins with "2026-1".
    EXPECT_EQ(rdb().GetTrackSummary(QStringLiteral("L"), QStringLiteral("1"), QStringLiteral("2026"), QStringLiteral("2")),
              QStringLiteral("0"));
}

TEST_F(Summaries, EnrolmentCountsOneStatusAsWritten)
{
    addStudent(1, QStringLiteral("A"), QStringLiteral("a"), {{QStringLiteral("Status"), QStringLiteral("F")}, {QStringLiteral("Track"), 3}});
    addStudent(2, QStringLiteral("B"), QStringLiteral("b"), {{QStringLiteral("Status"), QStringLiteral("F")}, {QStringLiteral("Track"), 1}});
    addStudent(3, QStringLiteral("C"), QStringLiteral("c"), {{QStringLiteral("Status"), QStringLiteral("f")}, {QStringLiteral("Track"), 3}});
    // Track 0 counts the students of every track. The status is compared with its case, so "f" is
    // left out.
    EXPECT_EQ(rdb().GetEnrollment(QStringLiteral("F"), 0), QStringLiteral("2"));
    EXPECT_EQ(rdb().GetEnrollment(QStringLiteral("F"), 3), QStringLiteral("1"));
    EXPECT_EQ(rdb().GetEnrollment(QStringLiteral("R"), 0), QStringLiteral("0"));

    exec(QStringLiteral("ALTER TABLE Students RENAME TO StudentsAway"));
    // A failed query gives an empty string, which keeps it apart from the "0" of a status nobody
    // has.
    EXPECT_EQ(rdb().GetEnrollment(QStringLiteral("F"), 0), QString());
    EXPECT_TRUE(ui().shown(QStringLiteral("GetEnrollment")));
}

TEST_F(Summaries, MoneySummaryTotalsBalancesExactly)
{
    addStudent(1, QStringLiteral("A"), QStringLiteral("a"), {{QStringLiteral("Balance"), 1000.10}});
    addStudent(2, QStringLiteral("B"), QStringLiteral("b"), {{QStringLiteral("Balance"), 234.20}});
    EXPECT_EQ(rdb().GetMoneySummary(), QStringLiteral("$1,234.30:$.00"));
    addFamily(5, QStringLiteral("F"), QStringLiteral("0"), {{QStringLiteral("Family_Amt"), -5.0}});
    // The part before the colon is the students' sum, the part after it the families'. A family
    // sum of -5.00 is given as the word "zero".
    EXPECT_EQ(rdb().GetMoneySummary(), QStringLiteral("$1,234.30:zero"));
}

// Every account's money is in one entry: the nine statuses, then every other status or none.
TEST_F(Summaries, AccountsOfNoOrAnUnknownStatusHaveAnEntryOfTheirOwn)
{
    // The student rows are still there in the second pass, so a count that mixed the two tables
    // would come out too high.
    for (const bool families : {false, true}) {
        SCOPED_TRACE(families);
        const QVector<std::pair<QVariant, double>> accounts = {
            {QStringLiteral("F"), -2.5}, {QStringLiteral("f"), 4.0}, {QString(), -1.25},
            {QVariant(), 3.0},           {QStringLiteral("P0"), 0.0}, {QStringLiteral("X"), 10.0}};
        qint64 id = 1;
        for (const auto& [status, money] : accounts) {
            if (families)
                addFamily(id++, QStringLiteral("F"), QStringLiteral("0"), {{"Status", status}, {"Family_Amt", money}});
            else
                addStudent(id++, QStringLiteral("S"), QStringLiteral("s"), {{"Status", status}, {"Balance", money}});
        }
        QVector<VRN::StatusMoney> out;
        ASSERT_TRUE(rdb().AccountsByStatus(families, out));
        ASSERT_EQ(out.size(), 10);
        EXPECT_EQ(out[0].count, 1);
        EXPECT_EQ(out[0].belowCents, -250);
        const VRN::StatusMoney& other = out[9];
        EXPECT_EQ(other.count, 5);
        EXPECT_EQ(other.below, 1);
        EXPECT_EQ(other.belowCents, -125);
        // 4.00, 3.00 and 10.00 make the 1700 cents. The P0 account at 0.00 is in the count of 5
        // but neither below nor above.
        EXPECT_EQ(other.above, 3);
        EXPECT_EQ(other.aboveCents, 1700);
        qint64 all = 0;
        for (const VRN::StatusMoney& s : out)
            all += s.belowCents + s.aboveCents;
        EXPECT_EQ(all, 1325);  // every balance of the table
    }
}

}  // namespace
