/*
 * Runs the SNACS export window against a freshly opened data file and compares the tab-separated
 * text it writes with expected lines. The fixture seeds six students and their meal history; a
 * test adds what it needs, sets dates and boxes on the shared window, queues a path in
 * ui().fileAnswers and calls a Btn..._Action method. The file is then read back from the documents
 * folder, and messages and file dialogs are checked through ui(). The later tests cover failing
 * queries, the date and site helpers, and the way in from the menu.
 */
#include "main_window/launcher_windows_gui.h"
#include "main_window/menu_commands.h"
#include "snacs/snacs_export.h"
#include "snacs/snacs_window.h"
#include "store/vrn.h"
#include "support/app_fixture.h"
#include "support/offscreen.h"
#include "ui/calendar_date_widget.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>

namespace {

// The seeded rows sit on both sides of each rule under test: status, date range, transaction type
// and track. Changing one of them shifts the expected lines of several tests.
class SnacsExport : public AppFixture {
protected:
    void SetUp() override
    {
        openNewDataFile();
        // Only track 2 is given a name. Avery is on it and comes out as site "2", "North"; Baker
        // on track 0 keeps the code "0" with an empty name; Dunn's null track leaves the code
        // empty as well.
        a().Tracks[2] = QStringLiteral("North");
        // Students 9, 101 and 104 are exported (in numeric order); "f", "A" and "X" are not.
        student(101, "Avery", "Ann", "F", 2, {{"BirthDate", "2015-03-04"}, {"Grade", "3"}, {"Address", "1 Elm"},
                                                {"City", "Ames"}, {"State", "IA"}, {"Zip", "50010"},
                                                {"EnrollmentDate", "2020-08-20"}, {"FamilyID", 7}});
        // ID 9 shows that the order is numeric, since as text "9" would sort after "104". The
        // status "r2" counts as exported whatever its case, and the eligibility file shows its
        // first letter unchanged, "r".
        student(9, "Baker", "Bo", "r2", 0);
        student(104, "Dunn", "Dee", "P1", QVariant());
        student(102, "Cole", "Cy", "f", 1);
        student(103, "Adult", "Al", "A", 1);
        student(105, "Shut", "Sy", "X", 1);

        // Of these transactions only L, S, B and M reach the meal file; A, D and CL fall inside
        // the date range but are left out for their type.
        history(101, "L", "2024-03-07 11:45:10", "F");
        history(101, "A", "2024-03-08 11:00:00", "F");
        history(101, "D", "2024-03-08 11:00:00", "F");
        history(101, "CL", "2024-03-08 11:00:00", "F");
        history(101, "B", "2024-03-01 00:00:00", "");
        // A plain text comparison would put "2024-03-31 11:30:00" after "2024-03-31", so this row
        // is lost if the end date is ever used as a simple upper bound.
        history(101, "M", "2024-03-31 11:30:00", "R");  // the end day
        history(101, "L", "2024-04-01 11:30:00", "F");  // after it
        history(9, "L", "2024-02-29 11:30:00", "R");    // before the begin day
        history(9, "S", "2024-03-15 14:00:00", "R2");
        // Students 103 and 102 have lunches inside the range, the second even with eligibility
        // "F". They stay out because of the status in Students, not because of anything in their
        // history.
        history(103, "L", "2024-03-07 11:45:10", "A");
        history(102, "L", "2024-03-07 11:45:10", "F");
    }

    // Some tests untick CBUseTracks on the shared window while the menu test expects it ticked, so
    // a window must not carry its state from one test into the next.
    void TearDown() override
    {
        offscreen::deleteWorkingWindows();
        offscreen::settle();
    }

    // Builds the column list and the value list side by side, so both must grow together. Avery
    // has five basic and eight extra columns, which gives 13 names, 13 question marks and 13
    // values. Column names go straight into the SQL text, while values are bound, so a QVariant()
    // is stored as null.
    void student(qint64 id, const char* last, const char* first, const char* status, const QVariant& track,
                 const QVector<std::pair<const char*, QVariant>>& more = {})
    {
        QStringList names{"ID", "Last", "First", "Status", "Track"};
        QVector<QVariant> values{id, QLatin1String(last), QLatin1String(first), QLatin1String(status), track};
        for (const auto& [n, v] : more) {
            names << QLatin1String(n);
            values << v;
        }
        exec(QStringLiteral("INSERT INTO Students (%1) VALUES (%2)")
                 .arg(names.join(','), QStringList(names.size(), QStringLiteral("?")).join(',')),
             values);
    }
    // The one time stamp fills both TransDate and MealDate; the amount and the transaction number
    // are the same for every row because no test here looks at them.
    void history(qint64 id, const char* trans, const char* when, const char* eligibility)
    {
        exec(QStringLiteral("INSERT INTO History (HistoryID, Trans, Amount, TransDate, MealDate, TransNumber, Eligibility) "
                            "VALUES (?, ?, '2.50', ?, ?, 1, ?)"),
             {id, QLatin1String(trans), QLatin1String(when), QLatin1String(when), QLatin1String(eligibility)});
    }
    void application(const char* id, const char* date, const char* method)
    {
        exec(QStringLiteral("INSERT INTO Application (ApplicationLink, ApplicationDate, ApplicationMethod, ApplicationStatus) "
                            "VALUES (?, ?, ?, 'F')"),
             {QLatin1String(id), QLatin1String(date), QLatin1String(method)});
    }

    // The tests also compare the proposed file name with this path, which is how they check that
    // the dialog starts in the documents folder.
    QString out(const QString& name) const { return QDir(documentsFolder()).filePath(name); }
    // A file that cannot be opened gives "<no file>" and an empty one gives an empty string, so a
    // test can tell "nothing exported" from "never created".
    QString read(const QString& path) const
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QStringLiteral("<no file>");
    }
    // Ends each line with a line feed, the last one included, because the exported files do the
    // same.
    static QString lines(std::initializer_list<const char*> l)
    {
        QString text;
        for (const char* line : l)
            text += QLatin1String(line) + QLatin1Char('\n');
        return text;
    }

    // Sets only the two dates, March 1 to 31, 2024. Check boxes keep whatever state they have, so
    // a test that depends on one sets it itself.
    SNACS& window()
    {
        SNACS& w = SNACS::instance();
        w.CDBegin1->SetDate(QStringLiteral("2024-03-01"));
        w.CDEnd1->SetDate(QStringLiteral("2024-03-31"));
        return w;
    }
};

// Students come in ID order and each one's meals in date order: Avery's breakfast of March 1 was
// inserted after the lunch of March 7 but is listed first. Baker's meal is stored with eligibility
// "R2" and written as "R".
TEST_F(SnacsExport, MealsServedFile)
{
    SNACS& w = window();
    w.CBIncludePOSHeaders->setChecked(true);
    ui().fileAnswers.push_back(out("pos.csv"));
    w.BtnPos_Action();
    EXPECT_EQ(ui().fileProposals.value(0), out("POS-2026-12-16.csv"));
    const QString expected = lines({
        "Site Code\tSite Name\tStudent Local ID\tStudent Last Name\tStudent First Name\tStudent MI\tServing Date\t"
        "Eligibility\tMeal Type",
        "0\t\t9\tBaker\tBo\t\t03/15/2024\tR\tS",
        "2\tNorth\t101\tAvery\tAnn\t\t03/01/2024\t\tB",
        "2\tNorth\t101\tAvery\tAnn\t\t03/07/2024\tF\tL",
        "2\tNorth\t101\tAvery\tAnn\t\t03/31/2024\tR\tM",
    });
    EXPECT_EQ(read(out("pos.csv")), expected);
    // Nine columns need eight tabs on every line, also where the site name, middle initial or
    // eligibility is empty. A dropped empty field would move all later columns to the left.
    for (const QString& line : read(out("pos.csv")).split('\n', Qt::SkipEmptyParts))
        EXPECT_EQ(line.count('\t'), 8) << line.toStdString();

    // Alternate site fields, no header; an empty name keeps the columns in place.
    w.CBIncludePOSHeaders->setChecked(false);
    w.CBUseTracks->setChecked(false);
    // The alternate code is text, so its leading zeros must come through unchanged.
    w.AltSiteCode->setText(QStringLiteral("0042"));
    ui().fileAnswers.push_back(out("pos2.csv"));
    w.BtnPos_Action();
    EXPECT_TRUE(read(out("pos2.csv")).startsWith(QLatin1String("0042\t\t9\tBaker\tBo\t\t03/15/2024\tR\tS\n")));

    // Begin after end: no meal lines.
    w.CDBegin1->SetDate(QStringLiteral("2024-04-02"));
    // The file is still created, only empty: read() would give "<no file>" otherwise. An empty
    // range is not treated as an error, so no message appears.
    ui().fileAnswers.push_back(out("pos3.csv"));
    w.BtnPos_Action();
    EXPECT_EQ(read(out("pos3.csv")), QString());
    EXPECT_TRUE(ui().messages.isEmpty());
}

// Meals posted at the same moment come in the order they were posted, whatever their meal type.
TEST_F(SnacsExport, MealsOfOneMomentKeepTheirPostingOrder)
{
    // Posted as M, L, B, which sorting by meal type would turn into B, L, M. The meal of March 15
    // still comes first because the date outranks the posting order.
    history(9, "M", "2024-03-20 12:00:00", "R");
    history(9, "L", "2024-03-20 12:00:00", "R");
    history(9, "B", "2024-03-20 12:00:00", "R");
    SNACS& w = window();
    ui().fileAnswers.push_back(out("pos.csv"));
    w.BtnPos_Action();
    EXPECT_TRUE(read(out("pos.csv")).startsWith(lines({"0\t\t9\tBaker\tBo\t\t03/15/2024\tR\tS",
                                                      "0\t\t9\tBaker\tBo\t\t03/20/2024\tR\tM",
                                                      "0\t\t9\tBaker\tBo\t\t03/20/2024\tR\tL",
                                                      "0\t\t9\tBaker\tBo\t\t03/20/2024\tR\tB"})))
        << read(out("pos.csv")).toStdString();
}

// For 101 the application of October 31 wins over the older one of September 14, and the one of
// December 1 is too late. Its method "30-Carryover" gives the reason "30", the part before the
// dash. Student 9, with later applications only, gets "None" as approval date, while 104 without
// any gets an empty field.
TEST_F(SnacsExport, EligibilityFile)
{
    // 101: the latest before the date (entered on the day itself, the window opened at 10:30).
    application("101", "2024-09-14", "11-Income");
    application("101", "2024-10-31", "30-Carryover");
    application("101", "2024-12-01", "INCOME");
    // 9: every application after the date. 104: none at all.
    application("9", "2024-11-05", "CATEGORICALLY");
    SNACS& w = window();
    w.DateQualification->SetDate(QStringLiteral("2024-10-31"));
    w.CBIncludeStudentHeaders->setChecked(true);
    // With this box off and the student box on the header still appears, so the eligibility file
    // follows CBIncludeStudentHeaders.
    w.CBIncludePOSHeaders->setChecked(false);
    ui().fileAnswers.push_back(out("elig.csv"));
    w.BtnEligibility_Action();
    // The proposed name carries the qualification date, whereas the other two exports propose the
    // current day of the test, 2026-12-16.
    EXPECT_EQ(ui().fileProposals.value(0), out("Eligibility-2024-10-31.csv"));
    EXPECT_EQ(read(out("elig.csv")), lines({
                                         "Student Local ID\tStudent Last Name\tStudent First Name\tStudent MI\t"
                                         "Eligibility\tApproval Date\tReason\tNotes",
                                         "9\tBaker\tBo\t\tr\tNone\t\t",
                                         "101\tAvery\tAnn\t\tF\t2024-10-31\t30\t",
                                         "104\tDunn\tDee\t\tP\t\t\t",
                                     }));
    ASSERT_EQ(w.TracksDictionary.size(), 3);
    EXPECT_TRUE(ui().messages.isEmpty());
}

TEST_F(SnacsExport, StudentRosterFile)
{
    SNACS& w = window();
    w.LocalAgencyCode->setText(QStringLiteral("LA-1"));
    w.CBIncludeStudentHeaders->setChecked(true);
    ui().fileAnswers.push_back(out("roster.csv"));
    w.BtnStudent_Action();
    EXPECT_EQ(ui().fileProposals.value(0), out("Student-2026-12-16.csv"));
    const QStringList got = read(out("roster.csv")).split('\n');
    ASSERT_EQ(got.size(), 5);  // header, three students, the empty text after the last line end
    EXPECT_EQ(got[0], Snacs::studentHeader());
    EXPECT_TRUE(got[0].startsWith(QLatin1String("Locan Agency Code\tLocal Site Code\t")));
    // Six fields hold five tabs and 25 more follow, which makes the 30 tabs of a 31-column line.
    // The first name stands before the last name here, the reverse of the meal file.
    EXPECT_EQ(got[1], QStringLiteral("LA-1\t0\t9\t\tBo\tBaker") + QString(25, '\t'));
    EXPECT_EQ(got[2], QStringLiteral("LA-1\t2\t101\t\tAnn\tAvery\t\t2015-03-04\t3\t\t\t1 Elm\t\t\tAmes\tIA\t50010") +
                          QString(13, '\t') + QStringLiteral("2020-08-20\t"));
    EXPECT_EQ(got[3], QStringLiteral("LA-1\t\t104\t\tDee\tDunn") + QString(25, '\t'));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(got[i].count('\t'), 30) << i;
    // Running the export also copies the agency code from the edit box into LocalAgency.
    EXPECT_EQ(w.LocalAgency, QStringLiteral("LA-1"));

    // Header off, tracks off: the alternate code on every line, the name never written.
    w.CBIncludeStudentHeaders->setChecked(false);
    w.CBUseTracks->setChecked(false);
    w.AltSiteCode->setText(QStringLiteral("S7"));
    w.AltSiteName->setText(QStringLiteral("Unused"));
    ui().fileAnswers.push_back(out("roster2.csv"));
    w.BtnStudent_Action();
    const QString second = read(out("roster2.csv"));
    EXPECT_TRUE(second.startsWith(QLatin1String("LA-1\tS7\t9\t")));
    // One match for each of the three students, so 104 gets the alternate code too although it has
    // no track.
    EXPECT_EQ(second.count(QLatin1String("\tS7\t")), 3);
    EXPECT_FALSE(second.contains(QLatin1String("Unused")));
}

TEST_F(SnacsExport, ATabOrLineBreakInAValueNeverSplitsALine)
{
    // Each tab, carriage return or line feed becomes one space, so "Ann\r\nMarie" comes out with
    // two spaces and "Avery\tJr" with one.
    exec(QStringLiteral("UPDATE Students SET Last = ?, First = ?, Address = ? WHERE ID = 101"),
         {QStringLiteral("Avery\tJr"), QStringLiteral("Ann\r\nMarie"), QStringLiteral("1 Elm\nApt 2")});
    SNACS& w = window();
    w.CBIncludePOSHeaders->setChecked(true);
    w.CBIncludeStudentHeaders->setChecked(true);
    // The answers are used up in the order they were queued, so the meal export must run before
    // the roster export.
    ui().fileAnswers = {out("pos.csv"), out("roster.csv")};
    w.BtnPos_Action();
    w.BtnStudent_Action();
    const QStringList pos = read(out("pos.csv")).split('\n', Qt::SkipEmptyParts);
    // A header and four meals. Index 2 is Avery's first meal, after the header and Baker's only
    // line.
    ASSERT_EQ(pos.size(), 5);
    EXPECT_EQ(pos[2], QStringLiteral("2\tNorth\t101\tAvery Jr\tAnn  Marie\t\t03/01/2024\t\tB"));
    for (const QString& line : pos)
        EXPECT_EQ(line.count('\t'), 8) << line.toStdString();
    const QStringList roster = read(out("roster.csv")).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(roster.size(), 4);
    EXPECT_TRUE(roster[2].contains(QLatin1String("\tAnn  Marie\tAvery Jr\t\t2015-03-04\t3\t\t\t1 Elm Apt 2\t")));
    for (const QString& line : roster)
        EXPECT_EQ(line.count('\t'), 30) << line.toStdString();
}

TEST_F(SnacsExport, NoStudentsGivesTheHeaderAloneOrNothing)
{
    // With every status set to A no student qualifies. The eligibility header is ticked and so
    // stands alone; the meal header is left at its unticked default, which gives an empty file.
    exec(QStringLiteral("UPDATE Students SET Status = 'A'"));
    SNACS& w = window();
    w.CBIncludeStudentHeaders->setChecked(true);
    ui().fileAnswers.push_back(out("e.csv"));
    w.BtnEligibility_Action();
    EXPECT_EQ(read(out("e.csv")), Snacs::eligibilityHeader() + QLatin1Char('\n'));
    ui().fileAnswers.push_back(out("p.csv"));
    w.BtnPos_Action();
    EXPECT_EQ(read(out("p.csv")), QString());
}

TEST_F(SnacsExport, FailuresAndCancelLeaveNoFile)
{
    SNACS& w = window();
    const QString kept = out("kept.csv");
    {
        // The inner block closes the file at its end, so the text is on disk before an export is
        // pointed at the same path.
        QFile f(kept);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old contents\n");
    }
    // Cancel: nothing written, nothing shown.
    ui().fileAnswers.push_back(QString());
    w.BtnPos_Action();
    EXPECT_TRUE(ui().messages.isEmpty());

    // An application look-up that fails stops the export; the chosen file keeps what it held.
    exec(QStringLiteral("ALTER TABLE Application RENAME TO Application_gone"));
    ui().fileAnswers.push_back(kept);
    w.BtnEligibility_Action();
    ASSERT_FALSE(ui().messages.isEmpty());
    EXPECT_TRUE(ui().lastMessage().contains(QLatin1String("No file was written."))) << ui().lastMessage().toStdString();
    EXPECT_EQ(read(kept), QStringLiteral("old contents\n"));

    // So does a history query that fails.
    ui().messages.clear();
    exec(QStringLiteral("ALTER TABLE History RENAME TO History_gone"));
    ui().fileAnswers.push_back(kept);
    w.BtnPos_Action();
    EXPECT_TRUE(ui().shown(QStringLiteral("could not be read. No file was written."))) << ui().lastMessage().toStdString();
    EXPECT_EQ(read(kept), QStringLiteral("old contents\n"));

    // A file that cannot be created is reported.
    ui().messages.clear();
    ui().fileAnswers.push_back(out("no such folder/s.csv"));
    w.BtnStudent_Action();
    EXPECT_TRUE(ui().shown(QStringLiteral("could not be created"))) << ui().lastMessage().toStdString();
    EXPECT_FALSE(QFile::exists(out("no such folder/s.csv")));

    // The student list that cannot be read: no dialog, no file.
    ui().messages.clear();
    exec(QStringLiteral("ALTER TABLE Students RENAME TO Students_gone"));
    // The count is taken before the click because the students are read before the dialog opens.
    // The application and history failures above come later, when a file has already been chosen.
    const int dialogs = ui().fileDialogs.size();
    w.BtnStudent_Action();
    EXPECT_EQ(ui().fileDialogs.size(), dialogs);
    EXPECT_TRUE(ui().shown(QStringLiteral("The student list could not be read.")));
}

// servingDate splits at the dashes, drops the time and puts the pieces together as month/day/year.
// Missing pieces stay empty: "2024-03" has no day and gives "03//2024", and "garbled" is taken as
// the year alone.
TEST_F(SnacsExport, ServingDateAndSiteRule)
{
    EXPECT_EQ(Snacs::servingDate(QStringLiteral("2024-03-07 11:45:10")), QStringLiteral("03/07/2024"));
    // The pieces are copied, not checked.
    EXPECT_EQ(Snacs::servingDate(QStringLiteral("2024-3-7")), QStringLiteral("3/7/2024"));
    EXPECT_EQ(Snacs::servingDate(QStringLiteral("2024-03-07-x")), QStringLiteral("03/07/2024"));
    EXPECT_EQ(Snacs::servingDate(QStringLiteral("2024-03")), QStringLiteral("03//2024"));
    EXPECT_EQ(Snacs::servingDate(QStringLiteral("garbled")), QStringLiteral("//garbled"));
    const QVector<QString> names{QString(), QStringLiteral("South"), QStringLiteral("North")};
    // A default rule uses the tracks: the code is the track as given, and the name is looked up by
    // it as an index. An empty track, 44 or -1 finds no name and must not read outside the list.
    const Snacs::SiteRule tracks;
    EXPECT_EQ(Snacs::siteOf(tracks, QStringLiteral("2"), names), std::make_pair(QStringLiteral("2"), QStringLiteral("North")));
    EXPECT_EQ(Snacs::siteOf(tracks, QString(), names), std::make_pair(QString(), QString()));
    EXPECT_EQ(Snacs::siteOf(tracks, QStringLiteral("44"), names), std::make_pair(QStringLiteral("44"), QString()));
    EXPECT_EQ(Snacs::siteOf(tracks, QStringLiteral("-1"), names), std::make_pair(QStringLiteral("-1"), QString()));
    // With tracks off the rule's own code and name are returned, whatever the track is.
    const Snacs::SiteRule alt{false, QStringLiteral("C"), QStringLiteral("N")};
    EXPECT_EQ(Snacs::siteOf(alt, QStringLiteral("2"), names), std::make_pair(QStringLiteral("C"), QStringLiteral("N")));
}

TEST_F(SnacsExport, ReachedFromTheReportsMenuAndServedByTheIndex)
{
    WindowDirectory windows;
    ASSERT_TRUE(MenuCommands::run(QStringLiteral("ReportsSNACSExport"), windows));
    ASSERT_TRUE(SNACS::exists());
    EXPECT_EQ(SNACS::instance().windowTitle(), QStringLiteral("SNACS"));
    EXPECT_TRUE(SNACS::instance().CBUseTracks->isChecked());
    EXPECT_FALSE(SNACS::instance().CBIncludePOSHeaders->isChecked());
    if (onServer())
        return;  // the server's planner may take either history index on a table this small
    // The range ends before April 1 so that every time on March 31 is included, and rowid breaks
    // ties in posting order. The SQL is spelled out here, so a change to the export's own query
    // has to be repeated for this check to keep its meaning.
    EXPECT_TRUE(queryPlan(QStringLiteral("SELECT TransDate, Trans, Eligibility FROM History WHERE HistoryID = 101 AND "
                                         "Trans IN ('L', 'S', 'B', 'M') AND TransDate >= '2024-03-01' AND "
                                         "TransDate < '2024-04-01' ORDER BY TransDate, rowid"))
                    .contains(QLatin1String("history_id_transdate_index")));
}

}  // namespace
