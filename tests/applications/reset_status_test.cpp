// The status reset window reached by its menu command, on a real data file.
#include "applications/reset_application_status_window.h"
#include "main_window/launcher_windows_gui.h"
#include "main_window/menu_commands.h"
#include "store/store_fixture.h"
#include "support/offscreen.h"
#include "ui/calendar_date_widget.h"
#include "ui/sortable_listbox_widget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>

namespace {

class ResetStatus : public StoreFixture {
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        clock().set(QDateTime(QDate(2027, 3, 15), QTime(10, 30)));
        // IDs chosen so that text order differs from number order and from name order.
        for (const auto& [id, last, status] : {std::tuple{9, "Abel", "F"}, {10, "Zorn", "F"}, {11, "Moss", "F"},
                                               {12, "Kerr", "F"}, {20, "Reed", "R"}, {30, "Ford", "F"}}) {
            addStudent(id, QLatin1String(last), QStringLiteral("Kid"), {{QStringLiteral("Status"), QLatin1String(status)}});
        }
        entry(9, "2027-01-14", "2026-2027");
        entry(11, "2027-01-15", "2026-2027");  // on the comparison date: current
        entry(12, "2026-12-01", "2026-2027");
        entry(12, "2027-02-01", "2026-2027");  // only the latest counts
        entry(30, "2026-05-01", "2025-2026");  // an earlier school year only
    }
    void TearDown() override
    {
        offscreen::deleteWorkingWindows();
        offscreen::settle();
    }
    void entry(int id, const char* date, const char* year)
    {
        exec(QStringLiteral("INSERT INTO Application (ApplicationLink, ApplicationDate, ApplicationStatus, ApplicationMethod, "
                            "ApplicationYear) VALUES (?, ?, 'F', 'INCOME', ?)"),
             {QString::number(id), QLatin1String(date), QLatin1String(year)});
    }
    ResetApplicationStatus& open()
    {
        WindowDirectory windows;
        EXPECT_TRUE(MenuCommands::run(QStringLiteral("UtilitiesResetApplicationStatus"), windows));
        offscreen::settle();
        EXPECT_TRUE(ResetApplicationStatus::exists());
        ResetApplicationStatus& w = ResetApplicationStatus::instance();
        w.ViolationDate->NewDate->setDate(QDate(2027, 1, 15));
        return w;
    }
    static QStringList ids(ResetApplicationStatus& w)
    {
        QStringList out;
        for (int r = 0; r < w.LIstViolators->ListCount(); ++r)
            out << w.LIstViolators->Cell(r, 1);
        return out;
    }
};

TEST_F(ResetStatus, ListsStudentsWithoutACurrentApplicationSortedByIdText)
{
    ResetApplicationStatus& w = open();
    EXPECT_TRUE(ui().shown(QStringLiteral("Please do not attempt this process without having previously made a backup. "
                                          "If you have not made a backup, use the backup button at the bottom of this "
                                          "page.")));
    EXPECT_TRUE(w.CBUnenroll->isChecked());
    w.StatusViolationPOP->setCurrentIndex(1);
    EXPECT_EQ(ids(w), (QStringList{"10", "30", "9"}));
    EXPECT_EQ(w.LabelCount->text(), QStringLiteral("3"));
    EXPECT_EQ(w.EFAnalyzeWhich->text(), QStringLiteral("Free"));
    EXPECT_EQ(w.StatusViolationPOP->currentIndex(), 0);
    EXPECT_FALSE(w.isChecked(0));

    // A click anywhere on a row flips its box; the same choice again rebuilds and unchecks.
    w.LIstViolators_CellClick(1);
    EXPECT_TRUE(w.isChecked(1));
    w.LIstViolators_CellClick(1);
    EXPECT_FALSE(w.isChecked(1));
    w.CheckAll_Action();
    w.StatusViolationPOP->setCurrentIndex(1);
    EXPECT_FALSE(w.isChecked(0));

    w.StatusViolationPOP->setCurrentIndex(2);
    EXPECT_EQ(ids(w), QStringList{"20"});
    EXPECT_EQ(w.EFAnalyzeWhich->text(), QStringLiteral("Reduced"));

    // Showing it again brings the same window, without a second warning.
    const auto warnings = ui().messages.size();
    open();
    EXPECT_EQ(ui().messages.size(), warnings);
}

TEST_F(ResetStatus, ResetsTheCheckedRowsEachWhole)
{
    ResetApplicationStatus& w = open();
    w.StatusViolationPOP->setCurrentIndex(1);  // 10, 30, 9
    w.LIstViolators_CellClick(0);
    w.LIstViolators_CellClick(2);
    w.BevelButton1_Action();
    EXPECT_EQ(ui().lastMessage(), QStringLiteral("Please choose a status for the reset!"));
    EXPECT_EQ(ids(w).size(), 3);

    // Student 9's un-enrolment entry is refused: 9 keeps its status and stays checked.
    refuseInserts(QStringLiteral("Application"), QStringLiteral("ApplicationLink"), QStringLiteral("9"));
    w.StatusResetPOP->setCurrentIndex(2);
    w.BevelButton1_Action();
    EXPECT_EQ(ids(w), (QStringList{"30", "9"}));
    EXPECT_FALSE(w.isChecked(0));
    EXPECT_TRUE(w.isChecked(1));
    EXPECT_EQ(w.LabelCount->text(), QStringLiteral("2"));
    EXPECT_EQ(students(10, QStringLiteral("Status")), QStringLiteral("P2"));
    EXPECT_EQ(students(9, QStringLiteral("Status")), QStringLiteral("F"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM History WHERE Trans = 'Change Status' AND Amount = 'P2'")), 1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT ApplicationDate || ' ' || ApplicationStatus || ' ' || ApplicationYear || ' ' || "
                                    "ApplicationNumber FROM Application WHERE ApplicationLink = '10'")),
              QStringLiteral("2027-03-15 X 2026-2027 None"));

    // Without the un-enrolment entry 9 is reset, and no entry is written.
    w.CBUnenroll->setChecked(false);
    w.BevelButton1_Action();
    EXPECT_EQ(ids(w), QStringList{"30"});
    EXPECT_EQ(students(9, QStringLiteral("Status")), QStringLiteral("P2"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Application WHERE ApplicationLink = '9'")), 1);
    EXPECT_EQ(w.LabelCount->text(), QStringLiteral("1"));
}

TEST_F(ResetStatus, AHeadingSortKeepsEachCheckWithItsStudent)
{
    ResetApplicationStatus& w = open();
    w.CBUnenroll->setChecked(false);
    w.StatusViolationPOP->setCurrentIndex(1);  // 10, 30, 9
    w.LIstViolators_CellClick(0);              // 10
    offscreen::clickHeading(w.LIstViolators->header(), 1);
    offscreen::clickHeading(w.LIstViolators->header(), 1);
    // IDs by their value, largest first.
    ASSERT_EQ(ids(w), (QStringList{"30", "10", "9"}));
    EXPECT_EQ(QList<bool>({w.isChecked(0), w.isChecked(1), w.isChecked(2)}), QList<bool>({false, true, false}));
    w.LIstViolators_CellClick(2);  // 9
    w.StatusResetPOP->setCurrentIndex(2);
    w.BevelButton1_Action();
    EXPECT_EQ(ids(w), QStringList{"30"});
    EXPECT_EQ(students(10, QStringLiteral("Status")), QStringLiteral("P2"));
    EXPECT_EQ(students(9, QStringLiteral("Status")), QStringLiteral("P2"));
    EXPECT_EQ(students(30, QStringLiteral("Status")), QStringLiteral("F"));
}

TEST_F(ResetStatus, StudentsThatNoLongerQualifyAreSkippedAndNamed)
{
    ResetApplicationStatus& w = open();
    w.StatusViolationPOP->setCurrentIndex(1);  // 10, 30, 9
    w.CheckAll_Action();
    w.StatusResetPOP->setCurrentIndex(1);
    // Since the list was filled: a current form for 10 at another station, 30's status corrected
    // there; 9 still qualifies.
    auto other = otherStation();
    ASSERT_TRUE(other->execute(QStringLiteral("INSERT INTO Application (ApplicationLink, ApplicationDate, ApplicationStatus, "
                                              "ApplicationMethod, ApplicationYear) VALUES ('10', '2027-03-01', 'F', 'INCOME', "
                                              "'2026-2027')")));
    ASSERT_TRUE(other->execute(QStringLiteral("UPDATE Students SET Status = 'R' WHERE ID = 30")));

    w.BevelButton1_Action();
    EXPECT_EQ(students(10, QStringLiteral("Status")), QStringLiteral("F"));
    EXPECT_EQ(students(30, QStringLiteral("Status")), QStringLiteral("R"));
    EXPECT_EQ(students(9, QStringLiteral("Status")), QStringLiteral("P1"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Application WHERE ApplicationStatus = 'X'")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM History WHERE Trans = 'Change Status'")), 1);
    EXPECT_TRUE(ids(w).isEmpty());
    EXPECT_EQ(w.LabelCount->text(), QStringLiteral("0"));
    EXPECT_TRUE(ui().shown(QStringLiteral("10 Zorn, Kid")));
    EXPECT_TRUE(ui().shown(QStringLiteral("30 Ford, Kid")));
    EXPECT_FALSE(ui().shown(QStringLiteral("9 Abel, Kid")));
}

// A student is known by its names as listed: an ID given to another account since the list was
// filled (the listed one deleted, a new one added under its number with the same status) is left
// alone and named, though its status and applications would qualify it.
TEST_F(ResetStatus, AnIdGivenToAnotherStudentSinceTheListIsNotReset)
{
    ResetApplicationStatus& w = open();
    w.StatusViolationPOP->setCurrentIndex(1);  // 10, 30, 9
    w.CheckAll_Action();
    w.StatusResetPOP->setCurrentIndex(1);
    auto other = otherStation();
    ASSERT_TRUE(other->execute(QStringLiteral("DELETE FROM Students WHERE ID = 10")));
    ASSERT_TRUE(other->execute(
        QStringLiteral("INSERT INTO Students (ID, Last, First, Status) VALUES (10, 'Baird', 'Ann', 'F')")));

    w.BevelButton1_Action();
    EXPECT_EQ(students(10, QStringLiteral("Status")), QStringLiteral("F"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Application WHERE ApplicationLink = '10'")), 0);
    EXPECT_EQ(students(9, QStringLiteral("Status")), QStringLiteral("P1"));
    EXPECT_EQ(students(30, QStringLiteral("Status")), QStringLiteral("P1"));
    EXPECT_TRUE(ui().shown(QStringLiteral("10 is now another student's account; nothing was reset.")))
        << ui().messages.join('\n').toStdString();
    EXPECT_TRUE(ids(w).isEmpty());
}

// A name corrected at another station after the list was filled is the same child: the reset
// still takes its free meals away without a current application.
TEST_F(ResetStatus, AStudentRenamedSinceTheListIsReset)
{
    ResetApplicationStatus& w = open();
    w.StatusViolationPOP->setCurrentIndex(1);  // 10, 30, 9
    w.CheckAll_Action();
    w.StatusResetPOP->setCurrentIndex(1);
    auto other = otherStation();
    ASSERT_TRUE(other->execute(QStringLiteral("UPDATE Students SET Last = 'Corrected' WHERE ID = 10")));

    w.BevelButton1_Action();
    EXPECT_EQ(students(10, QStringLiteral("Status")), QStringLiteral("P1"));
    EXPECT_EQ(students(9, QStringLiteral("Status")), QStringLiteral("P1"));
    EXPECT_EQ(students(30, QStringLiteral("Status")), QStringLiteral("P1"));
    EXPECT_FALSE(ui().shown(QStringLiteral("nothing was reset"))) << ui().messages.join('\n').toStdString();
    EXPECT_TRUE(ids(w).isEmpty());
}

// A student renumbered at another station after the list was filled is the same child: reset
// under its number now (its status, its history row and its un-enrolment entry), and the user is
// told under which number. One renumbered onto a number where a current application of its own
// now stands is judged by it and left.
TEST_F(ResetStatus, AStudentRenumberedSinceTheListIsResetUnderItsNumberNow)
{
    ResetApplicationStatus& w = open();
    w.StatusViolationPOP->setCurrentIndex(1);  // 10, 30, 9
    w.CheckAll_Action();
    w.StatusResetPOP->setCurrentIndex(1);
    auto other = otherStation();
    for (const char* sql : {"UPDATE Students SET ID = 40 WHERE ID = 10", "UPDATE Application SET ApplicationLink = '40' "
                                                                         "WHERE ApplicationLink = '10'",
                            "UPDATE Students SET ID = 50 WHERE ID = 30",
                            "INSERT INTO Application (ApplicationLink, ApplicationDate, ApplicationStatus, ApplicationMethod, "
                            "ApplicationYear) VALUES ('50', '2027-03-01', 'F', 'INCOME', '2026-2027')"})
        ASSERT_TRUE(other->execute(QLatin1String(sql)));

    w.BevelButton1_Action();
    EXPECT_EQ(students(40, QStringLiteral("Status")), QStringLiteral("P1"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM History WHERE HistoryID = 40 AND Trans = 'Change Status' AND "
                                   "Amount = 'P1'")),
              1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Application WHERE ApplicationLink = '40' AND "
                                   "ApplicationStatus = 'X'")),
              1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Application WHERE ApplicationLink = '10'")), 0);
    EXPECT_EQ(students(50, QStringLiteral("Status")), QStringLiteral("F"));
    EXPECT_EQ(students(9, QStringLiteral("Status")), QStringLiteral("P1"));
    EXPECT_TRUE(ui().shown(QStringLiteral("The account 10 is now numbered 40; its status was reset under 40.")))
        << ui().messages.join('\n').toStdString();
    EXPECT_TRUE(ui().shown(QStringLiteral("30 Ford, Kid")));
    EXPECT_FALSE(ui().shown(QStringLiteral("10 Zorn, Kid")));
    EXPECT_TRUE(ids(w).isEmpty());
}

TEST_F(ResetStatus, BackupButton)
{
    ResetApplicationStatus& w = open();
    ui().fileAnswers.push_back(QString());
    w.BackupBtn_Action();
    EXPECT_EQ(ui().lastMessage(), QStringLiteral("The BACKUP File was not created. Try again."));

    const QString target = QDir(programFolder()).filePath(QStringLiteral("Backup-2027-03-15.sqlite"));
    ui().fileAnswers.push_back(target);
    w.BackupBtn_Action();
    EXPECT_EQ(ui().lastMessage(), QStringLiteral("BACUP File Created!"));
    EXPECT_TRUE(QFile::exists(target));
}

}  // namespace
