// A number given again: the applications of a deleted child stay that child's record, and the
// child given its number later starts with none of them, through the account manager and the
// application window on a real data file.
#include "accounts/data_window_fixture.h"
#include "applications/application_analyze_window.h"
#include "applications/application_info_window.h"
#include "applications/reset_application_status_window.h"
#include "main_window/menu_commands.h"
#include "ui/calendar_date_widget.h"
#include "support/offscreen.h"
#include "ui/sortable_listbox_widget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>

namespace {

class DeletedHolder : public DataWindowFixture {
protected:
    void SetUp() override
    {
        DataWindowFixture::SetUp();
        clock().set(QDateTime(QDate(2026, 12, 16), QTime(10, 30)));
    }
    void entry(const QString& link, const char* date, const char* status)
    {
        exec(QStringLiteral("INSERT INTO Application (ApplicationLink, ApplicationDate, ApplicationStatus, ApplicationMethod, "
                            "ApplicationNumber, ApplicationYear, ApplicationNotes) VALUES (?, ?, ?, 'INCOME', '7', "
                            "'2026-2027', '')"),
             {link, QLatin1String(date), QLatin1String(status)});
    }
    ApplicationInfo& applications(Data& w, const QString& id)
    {
        openAccount(w, id);
        w.BtnApplicaiton_Action();
        settle();
        EXPECT_TRUE(ApplicationInfo::exists());
        return ApplicationInfo::instance();
    }
    // The analysis grid's rows of the school year, as "name: cells of September to December".
    QStringList analysis()
    {
        WindowDirectory().show(QStringLiteral("ApplicationAnalyze"));
        settle();
        ApplicationAnalyze& w = ApplicationAnalyze::instance();
        w.PushButton1_Action();
        QStringList out;
        for (int r = 0; r < w.AppStats->ListCount(); ++r)
            out << w.AppStats->Cell(r, 0) + QStringLiteral(": ") + w.AppStats->Cell(r, 3) + QLatin1Char(' ') +
                       w.AppStats->Cell(r, 4) + QLatin1Char(' ') + w.AppStats->Cell(r, 5) + QLatin1Char(' ') +
                       w.AppStats->Cell(r, 6);
        w.close();
        settle();
        return out;
    }
};

// Child 101 with a current Free application leaves: deleted at the account manager (or, in a file
// an older version kept, deleted leaving its entries under 101). A new child added as 101 is asked
// nothing about them, lists none of them, keeps her own status on leaving the window, and her own
// Reduced application is not overruled by the deleted child's later one. The deleted child's
// entries are kept and still show in the analysis, as that child's.
TEST_F(DeletedHolder, ANewChildGivenTheNumberStartsWithNoneOfTheDeletedChildsApplications)
{
    for (const bool leftByAnOlderVersion : {false, true}) {
        SCOPED_TRACE(leftByAnOlderVersion ? "left by an older version" : "deleted here");
        exec(QStringLiteral("DELETE FROM Students WHERE ID > 0"));
        exec(QStringLiteral("DELETE FROM Application"));
        exec(QStringLiteral("DELETE FROM History"));
        addStudent(101, QStringLiteral("Adams"), QStringLiteral("Bo"),
                   {{QStringLiteral("Status"), QStringLiteral("F")}, {QStringLiteral("Teacher"), QStringLiteral("Smith")}});
        entry(QStringLiteral("101"), "2026-09-01", "F");
        entry(QStringLiteral("101"), "2026-11-01", "F");
        Data& w = open();
        if (leftByAnOlderVersion) {
            exec(QStringLiteral("DELETE FROM Students WHERE ID = 101"));
            w.ShowAll_Action();
        } else {
            openAccount(w, QStringLiteral("101"));
            ui().answers.push_back(QStringLiteral("Delete Record"));
            w.Delete_Action();
            ASSERT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Students WHERE ID = 101")), 0);
        }

        const qsizetype asked = ui().questions.size();
        w.ClearNew_Action();
        type(w, QStringLiteral("101"), QStringLiteral("Baird"), QStringLiteral("Ann"));
        w.SaveNew_Action();
        EXPECT_EQ(ui().questions.size(), asked) << "no history: nothing to ask";
        ASSERT_EQ(students(101, QStringLiteral("Last")), QStringLiteral("Baird"));

        ApplicationInfo& info = applications(w, QStringLiteral("101"));
        EXPECT_EQ(info.listAppEntries->ListCount(), 0);
        EXPECT_EQ(w.BtnApplicaiton->text(), QStringLiteral("Application Info"));
        info.btnLeaveUpdate_Action();
        settle();
        EXPECT_EQ(students(101, QStringLiteral("Status")), QStringLiteral("P1"));
        EXPECT_EQ(w.Status->text(), QStringLiteral("P1"));

        // Her own Reduced application, dated before the deleted child's last Free one.
        ApplicationInfo& again = applications(w, QStringLiteral("101"));
        again.EFApplicationDate->setText(QStringLiteral("2026-10-01"));
        again.PopStatus->setCurrentIndex(2);  // Reduced
        again.PoPAppMethod->setCurrentIndex(1);
        again.BtnUpdate_Action();
        EXPECT_EQ(students(101, QStringLiteral("Status")), QStringLiteral("R"));
        EXPECT_EQ(again.listAppEntries->ListCount(), 1);
        again.close();
        settle();

        // Kept, apart from her.
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Application WHERE ApplicationLink = '101'")), 1);
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Application WHERE ApplicationLink LIKE 'Deleted 101%' AND "
                                       "ApplicationStatus = 'F'")),
                  2);
        EXPECT_EQ(analysis(), (QStringList{"Baird, Ann:  R-INCOM R-INCOM R-INCOM",
                                           "(deleted account) 101: F-INCOM F-INCOM F-INCOM F-INCOM"}));
        w.close();
        settle();
    }
}

// The application window stays open on child 101 while the account manager deletes her and adds
// a new child as 101 with an application of her own: the window, still showing the deleted child,
// never lists the new child's entries, whatever it reloads after.
TEST_F(DeletedHolder, AnOpenWindowNeverListsTheEntriesOfTheChildGivenItsNumber)
{
    addStudent(101, QStringLiteral("Adams"), QStringLiteral("Bo"),
               {{QStringLiteral("Status"), QStringLiteral("F")}, {QStringLiteral("Teacher"), QStringLiteral("Smith")}});
    entry(QStringLiteral("101"), "2026-09-01", "F");
    Data& w = open();
    ApplicationInfo& info = applications(w, QStringLiteral("101"));
    ASSERT_EQ(info.listAppEntries->ListCount(), 1);
    offscreen::doubleClickRow(info.listAppEntries, 0);
    ASSERT_EQ(info.BtnUpdate->text(), QStringLiteral("Save"));

    ui().answers.push_back(QStringLiteral("Delete Record"));
    w.Delete_Action();
    w.ClearNew_Action();
    type(w, QStringLiteral("101"), QStringLiteral("Baird"), QStringLiteral("Ann"));
    w.SaveNew_Action();
    ASSERT_EQ(students(101, QStringLiteral("Last")), QStringLiteral("Baird"));
    entry(QStringLiteral("101"), "2026-10-01", "R");

    info.PopStatus->setCurrentIndex(2);
    info.BtnUpdate_Action();
    EXPECT_EQ(info.listAppEntries->ListCount(), 0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT ApplicationStatus FROM Application WHERE ApplicationLink = '101'")),
              QStringLiteral("R"));
    EXPECT_EQ(students(101, QStringLiteral("Status")), QStringLiteral("P1"));
}

// A child typed in as Free under the number of a deleted child whose Free application is current
// has no application of her own: Reset Application Status lists her and resets her.
TEST_F(DeletedHolder, TheStatusResetJudgesTheNewChildByHerOwnApplicationsOnly)
{
    addStudent(102, QStringLiteral("Cole"), QStringLiteral("Di"),
               {{QStringLiteral("Status"), QStringLiteral("F")}, {QStringLiteral("Teacher"), QStringLiteral("Smith")}});
    entry(QStringLiteral("102"), "2026-11-20", "F");
    Data& w = open();
    openAccount(w, QStringLiteral("102"));
    ui().answers.push_back(QStringLiteral("Delete Record"));
    w.Delete_Action();
    w.ClearNew_Action();
    type(w, QStringLiteral("102"), QStringLiteral("Dunn"), QStringLiteral("Eve"), QStringLiteral("Smith"),
         QStringLiteral("F"));
    w.SaveNew_Action();
    ASSERT_EQ(students(102, QStringLiteral("Last")), QStringLiteral("Dunn"));
    ASSERT_EQ(students(102, QStringLiteral("Status")), QStringLiteral("F"));

    WindowDirectory windows;
    ASSERT_TRUE(MenuCommands::run(QStringLiteral("UtilitiesResetApplicationStatus"), windows));
    settle();
    ResetApplicationStatus& reset = ResetApplicationStatus::instance();
    reset.ViolationDate->NewDate->setDate(QDate(2026, 11, 1));
    reset.StatusViolationPOP->setCurrentIndex(1);  // Free
    ASSERT_EQ(reset.LIstViolators->ListCount(), 1);
    EXPECT_EQ(reset.LIstViolators->Cell(0, 2), QStringLiteral("Dunn"));
    reset.CBUnenroll->setChecked(false);
    reset.CheckAll_Action();
    reset.StatusResetPOP->setCurrentIndex(1);  // P1
    reset.BevelButton1_Action();
    EXPECT_EQ(students(102, QStringLiteral("Status")), QStringLiteral("P1"));
    EXPECT_EQ(reset.LIstViolators->ListCount(), 0);
}

}  // namespace
