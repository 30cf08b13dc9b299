// The school years, the entry form's rows and check, and the monthly roster built from the month
// grid of a real data file.
#include "applications/application_roster.h"
#include "applications/application_texts.h"
#include "applications/general_information.h"
#include "store/store_fixture.h"

namespace {

// The list holds four school years, newest first, and its top row changes on 1 July: 30 June 2022
// still starts with 2021-2022, the day after with 2022-2023. The case of 1 January 2023 gives the
// same rows as 1 July 2022, so a new calendar year moves nothing.
TEST(ApplicationTexts, SchoolYearsTurnOnTheFirstOfJuly)
{
    struct Case {
        QDate day;
        const char* rows;
    };
    // Joining the rows lets one comparison cover their number, order and text; the day is printed
    // because the cases share one assertion.
    for (const Case& c : {Case{QDate(2022, 6, 30), "2021-2022,2020-2021,2019-2020,2018-2019"},
                          Case{QDate(2022, 7, 1), "2022-2023,2021-2022,2020-2021,2019-2020"},
                          Case{QDate(2023, 1, 1), "2022-2023,2021-2022,2020-2021,2019-2020"}})
        EXPECT_EQ(ApplicationTexts::schoolYearRows(c.day).join(QLatin1Char(',')), QLatin1String(c.rows))
            << c.day.toString(Qt::ISODate).toStdString();
}

TEST(ApplicationTexts, AFormIsStoredOnlyWhenComplete)
{
    struct Case {
        const char* date;
        int status, method;
        const char* year;
        bool ok;
    };
    // Status and method are row numbers of the form, and row 0 of either is refused. The pair 3
    // and 29 holds the last method row, so the upper end is accepted. The year must be two full
    // years in succession: a short second half, a gap of two years, a blank before or a letter
    // after each fail.
    const Case cases[] = {
        {"2021-09-01", 1, 1, "2021-2022", true},   {"", 0, 0, "2021-2022", false},
        {"2021", 1, 1, "2021-2022", false},        {"2021-", 1, 1, "2021-2022", false},
        {"2021-09-01", 0, 1, "2021-2022", false},  {"2021-09-01", 1, 0, "2021-2022", false},
        {"2021-09-01", 3, 29, "2021-2022", true},  {"2021-09-01", 1, 1, "2021", false},
        {"2021-09-01", 1, 1, "2021-22", false},    {"2021-09-01", 1, 1, "2021-2023", false},
        {"2021-09-01", 1, 1, " 2021-2022", false}, {"2021-09-01", 1, 1, "2021-2022x", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ApplicationTexts::checkSave(QLatin1String(c.date), c.status, c.method, QLatin1String(c.year)), c.ok)
            << c.date << " " << c.status << " " << c.method << " " << c.year;
    // A date left as the opened entry stored it is not held to the date check again.
    EXPECT_TRUE(ApplicationTexts::checkSave(QStringLiteral("9/1/2021"), 1, 1, QStringLiteral("2021-2022"), true));
    EXPECT_FALSE(ApplicationTexts::checkSave(QStringLiteral("9/1/2021"), 1, 1, QStringLiteral("2021-2022")));
    // The flag excuses the form of a stored date, not every date: "9/1/2021" passes with it and
    // fails without it, while "9/1" fails even with it.
    EXPECT_FALSE(ApplicationTexts::checkSave(QStringLiteral("9/1"), 1, 1, QStringLiteral("2021-2022"), true));
}

TEST(ApplicationTexts, StoredEntriesFindTheirFormRows)
{
    const QStringList& methods = ApplicationTexts::methodRows();
    // This stops the test on a wrong size, because the at(29) below needs thirty rows to exist.
    ASSERT_EQ(methods.size(), 30);
    EXPECT_EQ(methods.at(4), QStringLiteral("-"));
    EXPECT_EQ(methods.count(QStringLiteral("30-Carryover")) + methods.count(QStringLiteral("30-Other")), 2);
    EXPECT_EQ(methods.at(29), QStringLiteral("41-Withdrawal"));
    // Letter case does not matter, so "r" finds row 2. The match is on the whole text: "R2" finds
    // nothing and gives row 0, a row that checkSave refuses until the user picks another.
    for (const auto& [status, row] : {std::pair{"F", 1}, {"r", 2}, {"X", 3}, {"R2", 0}, {"", 0}})
        EXPECT_EQ(ApplicationTexts::statusRowOf(QLatin1String(status)), row) << status;
    // The text "-" is itself a method row, at position 4, yet a stored "-" gives 0 like any
    // unknown text.
    for (const auto& [method, row] : {std::pair{"INCOME", 1}, {"dc", 2}, {"Categorically", 3}, {"11-Income", 0}, {"-", 0}})
        EXPECT_EQ(ApplicationTexts::methodRowOf(QLatin1String(method)), row) << method;
}

TEST(ApplicationTexts, RosterMonthsAndTheirBounds)
{
    struct Case {
        int index;
        const char* year;
        const char* text;
        const char* start;
        const char* end;
    };
    // Index 0 is July and 11 is June, so 0 to 5 take the first year of the pair and 6 to 11 the
    // second. Each bound is a month with day 00, which sorts before every real day of that month;
    // the end is the next month's start, so December 2019 ends at 2020-01-00. A year text without
    // a second half leaves the year empty in the text and in both bounds.
    const Case cases[] = {
        {0, "2019-2020", "July, 2019", "2019-07-00", "2019-08-00"},
        {3, "2019-2020", "October, 2019", "2019-10-00", "2019-11-00"},
        {5, "2019-2020", "December, 2019", "2019-12-00", "2020-01-00"},
        {6, "2019-2020", "January, 2020", "2020-01-00", "2020-02-00"},
        {11, "2019-2020", "June, 2020", "2020-06-00", "2020-07-00"},
        {6, "2019", "January, ", "-01-00", "-02-00"},
    };
    for (const Case& c : cases) {
        const MonthlyRoster::Month m = MonthlyRoster::month(c.index, QLatin1String(c.year));
        EXPECT_EQ(m.text, QLatin1String(c.text)) << c.index;
        EXPECT_EQ(m.start, QLatin1String(c.start)) << c.index;
        EXPECT_EQ(m.end, QLatin1String(c.end)) << c.index;
    }
    // 31 December counts for December, 1 January does not.
    EXPECT_LE(QStringLiteral("2019-12-31"), MonthlyRoster::month(5, QStringLiteral("2019-2020")).end);
    // The dates compare as text, character by character: "2020-01-01" exceeds the bound
    // "2020-01-00" only in its last digit.
    EXPECT_GT(QStringLiteral("2020-01-01"), MonthlyRoster::month(5, QStringLiteral("2019-2020")).end);
}

TEST(GeneralInformation, ApprovedCountsAndTrackOfTheGroup)
{
    const QStringList statuses{QStringLiteral("F"), QStringLiteral("f"), QStringLiteral("Reduced 2"), QStringLiteral("R"),
                               QString(), QStringLiteral("X")};
    EXPECT_EQ(GeneralInformation::countStatus(statuses, QStringLiteral("F")), 2);
    // Unlike the form's row lookup, the count takes in longer texts that begin with the letter:
    // "Reduced 2" and "R" make two. The empty status and "X" fall into neither count.
    EXPECT_EQ(GeneralInformation::countStatus(statuses, QStringLiteral("R")), 2);
    EXPECT_EQ(GeneralInformation::countStatus({}, QStringLiteral("F")), 0);
    EXPECT_EQ(GeneralInformation::trackText(0, QStringLiteral("Entire Database")), QStringLiteral("0"));
    // Only the leading number is left, although the track's name has a hyphen of its own.
    EXPECT_EQ(GeneralInformation::trackText(3, QStringLiteral("3-South-East")), QStringLiteral("3"));
}

// A school year 2026-2027 seen in March 2027.
class Roster : public StoreFixture {
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        // The day matters to the rosters: April, the month after it, must come out empty.
        clock().set(QDateTime(QDate(2027, 3, 20), QTime(9, 0)));
        addStudent(1, QStringLiteral("Ames"), QStringLiteral("Al"), {{QStringLiteral("Teacher"), QStringLiteral("Smith")},
                                                                    {QStringLiteral("Grade"), QStringLiteral("3")}});
        addStudent(2, QStringLiteral("Bell"), QStringLiteral("Bo"), {{QStringLiteral("Teacher"), QStringLiteral("Jones")},
                                                                    {QStringLiteral("Grade"), QStringLiteral("4")}});
        addStudent(3, QStringLiteral("Cole"), QStringLiteral("Cy"), {{QStringLiteral("Teacher"), QStringLiteral("Kay")},
                                                                    {QStringLiteral("Grade"), QStringLiteral("5")}});
        // Ames changes from free to reduced in January, which gives a roster of January with the
        // previous month two different statuses to list.
        entry(1, "2026-09-02", "F", "INCOME");
        entry(1, "2027-01-10", "R", "DC");
        entry(2, "2026-08-15", "R", "DC");
        entry(3, "2026-10-05", "F", "INCOME");
        entry(3, "2027-02-03", "X", "30-Carryover");
        entry(4, "2026-09-01", "F", "INCOME");  // its account was deleted
        // The grid is filled here once, so the students and entries must already be in the file;
        // an entry that a test adds later would need another call.
        rdb().ApplicationAnalyze(grid, QStringLiteral("2026-2027"), 0, QString());
    }
    void entry(int id, const char* date, const char* status, const char* method)
    {
        exec(QStringLiteral("INSERT INTO Application (ApplicationLink, ApplicationDate, ApplicationStatus, ApplicationMethod, "
                            "ApplicationYear) VALUES (?, ?, ?, ?, '2026-2027')"),
             {QString::number(id), QLatin1String(date), QLatin1String(status), QLatin1String(method)});
    }
    // The index and the text of the status choice must agree, so the text is picked by the index:
    // 0 for both, 1 for free, 2 for reduced. The roster lands in the shared rows, the headings in
    // the returned result.
    MonthlyRoster::Result build(int month, int status, bool currentOnly)
    {
        MonthlyRoster::Choice c;
        c.monthIndex = month;
        c.statusIndex = status;
        c.statusText = QStringList{QStringLiteral("Free and Reduced"), QStringLiteral("Free"), QStringLiteral("Reduced")}.at(status);
        c.schoolYear = QStringLiteral("2026-2027");
        c.currentOnly = currentOnly;
        return MonthlyRoster::build(rdb(), c, grid, rows);
    }
    QStringList lines() const
    {
        QStringList out;
        for (const QStringList& r : rows.rows)
            out << r.join(QLatin1Char('|'));
        return out;
    }

    VectorGridTable grid;
    VectorRowSink rows;
};

TEST_F(Roster, JanuaryListsEachQualifyingStatusOfTheGrid)
{
    // A row put in beforehand shows that a build empties the sink first; the later test relies on
    // this when it builds several times into the same rows.
    rows.addRow({QStringLiteral("left from an earlier roster")});
    const MonthlyRoster::Result r = build(6, 0, false);
    // December and January are both looked at, and a student gets one row for each different
    // status: two for Ames, one for Bell, who is reduced in both. The method and dates belong to
    // the student, not the row, so Ames's free row also shows DC and the January date.
    EXPECT_EQ(lines(), (QStringList{
                           "Ames, Al|Smith|3|F|DC|2026-09-02|2027-01-10|",  // free in December
                           "Ames, Al|Smith|3|R|DC|2026-09-02|2027-01-10|",
                           "Bell, Bo|Jones|4|R|DC|2026-08-15||",
                           "Cole, Cy|Kay|5|F|INCOME|2026-10-05||",
                           "(no account) 4|||F|INCOME|2026-09-01||",  // no class or grade of Cole's
                       }));
    // This is the start bound of the chosen month, in the same day 00 form.
    EXPECT_EQ(r.when, QStringLiteral("2027-01-00"));
    EXPECT_EQ(r.title, QStringLiteral("Free and Reduced Report for January, 2027 Current and Previous Month"));
    EXPECT_EQ(r.reportName, QString::fromUtf8("Student Roster for Free and Reduced \u2014 January, 2027"));
    // The report name is also left in the application state, where it has to equal the returned
    // one.
    EXPECT_EQ(a().ReportName, r.reportName);
}

TEST_F(Roster, StatusChoiceAndThePreviousMonth)
{
    // Cole is un-enrolled in February after a free January.
    const MonthlyRoster::Result current = build(7, 1, true);
    EXPECT_EQ(lines(), QStringList{"(no account) 4|||F|INCOME|2026-09-01||"});
    EXPECT_EQ(current.title, QStringLiteral("Free Report for February, 2027 Current Month Only"));
    // The comparison is exact, down to the two blanks after "Free".
    EXPECT_EQ(current.reportName, QString::fromUtf8("Student Roster for Free  \u2014 February, 2027"));

    build(7, 1, false);
    // With January included Cole is listed as free again, but the method and second date now come
    // from the February entry. The January roster above showed INCOME and no second date, since
    // that entry lay after its month.
    EXPECT_EQ(lines(), (QStringList{"Cole, Cy|Kay|5|F|30-Carryover|2026-10-05|2027-02-03|",
                                    "(no account) 4|||F|INCOME|2026-09-01||"}));

    // Reduced in January after a free December: one reduced row only.
    const MonthlyRoster::Result reduced = build(6, 2, false);
    EXPECT_EQ(lines(), (QStringList{"Ames, Al|Smith|3|R|DC|2026-09-02|2027-01-10|", "Bell, Bo|Jones|4|R|DC|2026-08-15||"}));
    EXPECT_EQ(reduced.reportName, QString::fromUtf8("Student Roster for Reduced \u2014 January, 2027"));

    // July has no month before it in the grid; after today's month nothing is carried.
    build(0, 0, false);
    EXPECT_TRUE(rows.rows.isEmpty());
    // Index 9 is April 2027, past the clock's 20 March. The list stays empty even though the
    // previous month is asked for as well.
    build(9, 0, false);
    EXPECT_TRUE(rows.rows.isEmpty());
}

}  // namespace
