// The account manager: opening and modes, loading, saving, deleting and the photo.
#include "support/table_backups.h"
#include "support/offscreen.h"
#include "data_window_fixture.h"

#include <chrono>
#include <functional>
#include <condition_variable>
#include <mutex>
#include <thread>
#include "applications/application_info_window.h"
#include "backups/backup_restore_window.h"
#include "email/email_wizard_window.h"
#include "email/single_email_window.h"
#include "main_window/launcher.h"
#include "ui/sortable_listbox_widget.h"

#include "ui/calendar_selector_widget.h"

#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QKeyEvent>
#include <QScopeGuard>
#include <QTextEdit>

namespace {

using DataWindow = DataWindowFixture;

TEST_F(DataWindow, OpensFromTheLauncherInDataEntryModeWithRealAccountsOnly)
{
    ASSERT_EQ(count("SELECT COUNT(*) FROM Students WHERE ID = -1"), 1) << "the lock row";
    addStudent(0, "Zero", "Row");
    addStudent(102, "Smith", "Al");
    addStudent(101, "Adams", "Bo");
    Data& w = open();
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.windowTitle(), "Account Manager");
    EXPECT_EQ(a().trans, "Data");
    EXPECT_EQ(shell().menuOffCalls >= 1, true);
    EXPECT_EQ(rows(w), (QStringList{"101 Adams Bo", "102 Smith Al"}));
    EXPECT_EQ(w.View->text(), "2 Records Showing");
    EXPECT_EQ(w.Mode->text(), "Data Entry Mode");
    EXPECT_EQ(w.SaveNew->text(), "Add New Record");
    EXPECT_TRUE(w.SaveNew->isVisibleTo(&w));
    EXPECT_TRUE(w.CommonData->isVisibleTo(&w));
    EXPECT_FALSE(w.Delete->isVisibleTo(&w));
    EXPECT_FALSE(w.PrintWindow->isVisibleTo(&w));
    EXPECT_FALSE(w.BirthDate->isVisibleTo(&w));
    EXPECT_EQ(w.BtnApplicaiton->text(), "Application Info");
    EXPECT_EQ(w.EnrollmentDate->Title->text(), "Enrollment Date");
    EXPECT_EQ(w.Teacher->count(), 2);
    EXPECT_EQ(ui().beeps, 0);

    // Browse mode keeps the clear, show-all and save buttons; only the caption changes.
    openAccount(w, "102");
    EXPECT_EQ(w.Mode->text(), "Browse Mode");
    EXPECT_EQ(w.SaveNew->text(), "Save Current Record");
    EXPECT_TRUE(w.Delete->isVisibleTo(&w));
    EXPECT_FALSE(w.CommonData->isVisibleTo(&w));
    EXPECT_TRUE(w.ID->isReadOnly());
    EXPECT_FALSE(w.PrintWindow->isVisibleTo(&w));

    // An account deleted at another station since the list was filled opens nothing, and shows
    // nothing of the account opened before.
    exec("UPDATE Students SET Email = 'al@example.org', Note = 'Al only' WHERE ID = 102");
    openAccount(w, "102");
    EXPECT_EQ(w.email->text(), "al@example.org");
    exec("DELETE FROM Students WHERE ID = 101");
    const int beeps = ui().beeps;
    openAccount(w, "101");
    EXPECT_EQ(ui().beeps, beeps + 2);
    EXPECT_EQ(w.Mode->text(), "Data Entry Mode");
    EXPECT_TRUE(w.email->text().isEmpty());
    EXPECT_TRUE(w.EFNotes->toPlainText().isEmpty());
    EXPECT_TRUE(w.ID->text().isEmpty());
    addStudent(101, "Adams", "Bo");

    // Controls scale with the window.
    w.resize(907 / 2, 651 / 2);
    settle();
    const int across = (907 / 2) * 100 / 907;  // whole percentages
    EXPECT_EQ(w.ListAccounts->x(), 621 * across / 100);
    EXPECT_EQ(w.SaveNew->width(), 163 * across / 100);
    w.resize(907, 651);
    settle();
    EXPECT_EQ(w.ListAccounts->geometry(), QRect(621, 34, 277, 606));

    w.move(40, 50);
    // The place kept is the client area's corner, the one the window is put back by.
    const QPoint client = w.geometry().topLeft();
    w.close();
    settle();
    EXPECT_FALSE(Data::exists());
    EXPECT_EQ(a().WhichWindow, 0);
    EXPECT_TRUE(a().trans.isEmpty());
    EXPECT_GE(shell().menuOnCalls, 1);
    EXPECT_EQ(a().WndDataL, QString::number(client.x()));
    EXPECT_EQ(a().WndDataT, QString::number(client.y()));
    Data& again = open();
    EXPECT_EQ(again.pos(), QPoint(40, 50));
    if (qEnvironmentVariableIsSet("ACCOUNTS_SCREENSHOT")) {
        openAccount(again, "101");
        again.grab().save(qEnvironmentVariable("ACCOUNTS_SCREENSHOT"));
    }
}

TEST_F(DataWindow, AfterAHeadingSortADoubleClickLoadsThatRowsAccount)
{
    addStudent(30, "Adams", "Al");
    addStudent(4, "Cole", "Cy");
    addStudent(200, "Baker", "Bo");
    Data& w = open();
    ASSERT_EQ(rows(w), (QStringList{"30 Adams Al", "200 Baker Bo", "4 Cole Cy"}));
    struct Case {
        int heading;
        int clicks;
        QStringList order;
    };
    const Case cases[] = {{0, 1, {"4", "30", "200"}}, {2, 2, {"4", "200", "30"}}};
    for (const Case& c : cases) {
        for (int i = 0; i < c.clicks; ++i)
            offscreen::clickHeading(w.ListAccounts->header(), c.heading);
        for (int row = 0; row < 3; ++row) {
            ASSERT_EQ(w.ListAccounts->Cell(row, 0), c.order[row]) << c.heading;
            w.ListAccounts->SetListIndex(row);
            w.ListAccounts_DoubleClick();
            EXPECT_EQ(w.ID->text(), c.order[row]) << c.heading << " row " << row;
            EXPECT_EQ(w.Last->text(), w.ListAccounts->Cell(row, 1)) << c.heading << " row " << row;
        }
    }
}

TEST_F(DataWindow, AnEmptyDataFileBeepsOnceAndOpensForTheFirstAccount)
{
    addStudent(0, "Zero", "Row");
    Data& w = open();
    EXPECT_EQ(ui().beeps, 1);
    EXPECT_EQ(w.ListAccounts->ListCount(), 0);
    EXPECT_EQ(w.Mode->text(), "Data Entry Mode");
    EXPECT_TRUE(ui().messages.isEmpty());
}

TEST_F(DataWindow, LoadShowsTheAccountAndASaveWithoutEditsChangesNoMoney)
{
    addStudent(101, "Adams", "Bo",
               {{"Balance", "12.5"}, {"Ala_Carte", "3"}, {"Deposit_Total", "40"}, {"Last_Deposit", "-3"},
                {"Last_Deposit_Date", "2026-12-01"}, {"Lunches", 7}, {"Milks", 2}, {"Status", "r2"},
                {"Teacher", "Smith"}, {"Block_Activity", "1*0*1*x*"}, {"Extra", "2026-12-16:L1"},
                {"Marked", "M"}, {"Note", "Peanuts"}, {"BirthDate", "2015-04-01"}, {"Track", 0}});
    Data& w = open();
    openAccount(w, "101");
    EXPECT_EQ(w.Balance->text(), "12.50");
    EXPECT_EQ(w.Ala_Carte->text(), "3.00");
    EXPECT_EQ(w.Last_Deposit->text(), "-3.00");
    EXPECT_EQ(w.Lunches->text(), "7");
    EXPECT_EQ(w.OpenRecord, "101");
    EXPECT_TRUE(w.Block_Lunch->isChecked());
    EXPECT_FALSE(w.Block_Breakfast->isChecked());
    EXPECT_TRUE(w.Block_Ala->isChecked());
    EXPECT_FALSE(w.Block_Milk->isChecked());
    EXPECT_EQ(w.StaticStatus->text(), "Reduced2");  // the double-click's status name
    EXPECT_EQ(w.StaticTrack->text(), "Track Zero");
    EXPECT_EQ(w.BirthDate->GetDate(), "2015-04-01");
    EXPECT_FALSE(w.Siblings->isVisibleTo(&w));
    EXPECT_TRUE(w.FamBal->text().isEmpty());

    // Another station posts a lunch while the account is open.
    exec("UPDATE Students SET Balance = 9.95, Lunches = 8 WHERE ID = 101");
    w.SaveNew->click();
    EXPECT_TRUE(ui().messages.isEmpty()) << ui().lastMessage().toStdString();
    EXPECT_EQ(NumericValue(students(101, "Balance")), 9.95);
    EXPECT_EQ(students(101, "Lunches"), "8");
    EXPECT_EQ(NumericValue(students(101, "Ala_Carte")), 3);
    EXPECT_EQ(students(101, "Extra"), "2026-12-16:L1");
    EXPECT_EQ(students(101, "Marked"), "M");
    EXPECT_EQ(students(101, "Status"), "R2");
    EXPECT_EQ(students(101, "Block_Activity"), "1*0*1*0*");
    EXPECT_EQ(students(101, "BirthDate"), "2015-04-01");
    EXPECT_EQ(students(101, "Note"), "Peanuts");
    EXPECT_EQ(count("SELECT COUNT(*) FROM History"), 0) << "a case-only status change writes no row";
    EXPECT_EQ(w.Mode->text(), "Data Entry Mode");
    EXPECT_TRUE(w.OpenRecord.isEmpty());
    EXPECT_EQ(rows(w), QStringList{"101 Adams Bo"});
}

// A box shows at most its length, but a stored value longer than its box (an import, a restore)
// is not cut by a save that left the box alone; a box the user edits stores what it holds.
TEST_F(DataWindow, AStoredValueLongerThanItsBoxIsKeptWhenTheBoxIsLeftAlone)
{
    const QString note = QString(230, QLatin1Char('n'));
    const QVector<std::pair<QString, QVariant>> longer{
        {"Phone", "(555) 010-1234 x5"}, {"Address", "1234 Long Meadow Lane, Apartment 56"},
        {"City", "North Springfield Heights"}, {"Zip", "12345-6789"}, {"State", "Calif"},
        {"Note", note}, {"Teacher", "Smith"}, {"Status", "P1"}};
    addStudent(101, "Montgomery-Wellington", "Alexandria-Rose", longer + decltype(longer){{"Grade", "K"}});
    Data& w = open();
    openAccount(w, "101");
    ASSERT_EQ(w.Phone->text(), "(555) 010-1234");  // the box holds 14
    w.Grade->setEditText("1");
    w.SaveNew_Action();
    ASSERT_TRUE(ui().messages.isEmpty()) << ui().lastMessage().toStdString();
    EXPECT_EQ(students(101, "Grade"), "1");
    EXPECT_EQ(students(101, "Last"), "Montgomery-Wellington");
    EXPECT_EQ(students(101, "First"), "Alexandria-Rose");
    for (const auto& [column, value] : longer)
        EXPECT_EQ(students(101, column), value.toString()) << column.toStdString();

    // A box the user edits stores what it holds.
    openAccount(w, "101");
    w.Phone->setText("555-0100");
    w.SaveNew_Action();
    EXPECT_EQ(students(101, "Phone"), "555-0100");
    EXPECT_EQ(students(101, "Zip"), "12345-6789");
}

TEST_F(DataWindow, RequiredFieldsRefuseBadIdsAndStatuses)
{
    struct Case {
        const char* id;
        const char* status;
        bool accepted;
    };
    const Case cases[] = {
        {"", "P1", false},  {"0", "P1", false},  {"-3", "P1", false}, {"abc", "P1", false},
        {"12abc", "P1", false}, {"7", "p2", true}, {"8", "P0", false}, {"9", " F", false},
        {"10", "", false},  {"11", "Z", false},  {"025", "X", true},
        {"1000000000000", "P1", false}, {"9007199254740993", "P1", false}, {"999999999999", "P1", true},
    };
    Data& w = open();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.id) + "/" + c.status);
        ui().messages.clear();
        w.ClearNew_Action();
        type(w, c.id, "Last", "First", "Smith", c.status);
        w.SaveNew_Action();
        if (c.accepted) {
            EXPECT_TRUE(ui().messages.isEmpty()) << ui().lastMessage().toStdString();
        } else {
            EXPECT_EQ(ui().lastMessage(), "There is an error in our data entry. All fields labeled in BLUE must be "
                                          "entered correctly.\rPLEASE TRY AGAIN!!!");
            EXPECT_EQ(w.Last->text(), "Last") << "a refused add keeps the form";
        }
    }
    EXPECT_EQ(students(7, "Status"), "P2");
    EXPECT_EQ(students(25, "Last"), "Last") << "025 is account 25";
    EXPECT_EQ(students(999999999999LL, "ID"), "999999999999");
    EXPECT_EQ(count("SELECT COUNT(*) FROM Students WHERE ID > 0"), 3);

    // The save's own wording has no "our".
    openAccount(w, "7");
    w.Status->setText("P0");
    w.SaveNew_Action();
    EXPECT_EQ(ui().lastMessage(), "There is an error in data entry. All fields labeled in BLUE must be entered "
                                  "correctly.\rPLEASE TRY AGAIN!!!");
    EXPECT_EQ(students(7, "Status"), "P2");
}

TEST_F(DataWindow, EnrollmentAndBirthDatesPassTheDateCheckOnAddAndOnSave)
{
    Data& w = open();
    const char* bad[] = {"abc", "-1", "20262026202620262026", "2026-13-45", "12/31/2026", "2026-02-30"};
    for (CalendarSelector* field : {w.EnrollmentDate, w.BirthDate}) {
        for (const char* text : bad) {
            SCOPED_TRACE(field->Title->text().toStdString() + " " + text);
            w.ClearNew_Action();
            type(w, "40", "New", "One");
            field->SetDate(QLatin1String(text));
            ui().messages.clear();
            w.SaveNew_Action();
            ASSERT_EQ(ui().messages.size(), 1);
            EXPECT_TRUE(ui().lastMessage().startsWith(field->Title->text() + ": \"" + text + "\" "))
                << ui().lastMessage().toStdString();
            EXPECT_EQ(field->GetDate(), QLatin1String(text)) << "the form keeps what was typed";
            EXPECT_EQ(w.Last->text(), "New");
        }
    }
    EXPECT_EQ(count("SELECT COUNT(*) FROM Students WHERE ID > 0"), 0);

    w.ClearNew_Action();
    type(w, "40", "New", "One");
    w.EnrollmentDate->SetDate(" 2026-08-24 ");
    w.SaveNew_Action();
    EXPECT_EQ(students(40, "EnrollmentDate"), "2026-08-24");
    EXPECT_EQ(students(40, "BirthDate"), "");

    // Saving an opened account holds it to the same check.
    openAccount(w, "40");
    w.BirthDate->SetDate("2015-04-31");
    ui().messages.clear();
    w.SaveNew_Action();
    EXPECT_TRUE(ui().lastMessage().startsWith("Birthdate: \"2015-04-31\" is no day of the calendar."));
    EXPECT_EQ(students(40, "BirthDate"), "");
    w.BirthDate->SetDate("2015-04-30");
    w.SaveNew_Action();
    EXPECT_EQ(students(40, "BirthDate"), "2015-04-30");
}

// An account imported or restored with its dates as rosters write them is still saved when the
// user changes something else; a date is checked only when the user changed it.
TEST_F(DataWindow, DatesLeftAsLoadedAreNotCheckedAgain)
{
    addStudent(41, "Roster", "Ann", {{"Teacher", "Smith"}, {"Status", "P1"}, {"Phone", "555-0100"},
                                      {"EnrollmentDate", "9/1/2026"}, {"BirthDate", "4/30/2015"}});
    Data& w = open();
    openAccount(w, "41");
    ASSERT_EQ(w.EnrollmentDate->GetDate(), "9/1/2026");
    w.Phone->setText("555-0199");
    ui().messages.clear();
    w.SaveNew_Action();
    EXPECT_TRUE(ui().messages.isEmpty()) << ui().lastMessage().toStdString();
    EXPECT_EQ(students(41, "Phone"), "555-0199");
    EXPECT_EQ(students(41, "EnrollmentDate"), "9/1/2026");
    EXPECT_EQ(students(41, "BirthDate"), "4/30/2015");

    // A date the user changes must pass the check; the other one, left as loaded, is not held to it.
    openAccount(w, "41");
    w.EnrollmentDate->SetDate("9/2/2026");
    w.Phone->setText("555-0111");
    w.SaveNew_Action();
    EXPECT_TRUE(ui().lastMessage().startsWith("Enrollment Date: \"9/2/2026\" ")) << ui().lastMessage().toStdString();
    EXPECT_EQ(students(41, "Phone"), "555-0199");
    w.EnrollmentDate->SetDate("2026-09-02");
    ui().messages.clear();
    w.SaveNew_Action();
    EXPECT_TRUE(ui().messages.isEmpty()) << ui().lastMessage().toStdString();
    EXPECT_EQ(students(41, "EnrollmentDate"), "2026-09-02");
    EXPECT_EQ(students(41, "BirthDate"), "4/30/2015");
    EXPECT_EQ(students(41, "Phone"), "555-0111");
}

TEST_F(DataWindow, AnIdHeldByAStudentOrAFamilyIsRefused)
{
    addStudent(25, "Held", "By");
    addFamily(30, "Family", "0");
    Data& w = open();
    const std::pair<const char*, const char*> cases[] = {
        {"025", "You have already used this ID for another student!"},
        {"25", "You have already used this ID for another student!"},
        {"30", "You have already used this ID for a family!"},
    };
    for (const auto& [id, said] : cases) {
        const int beeps = ui().beeps;
        w.ClearNew_Action();
        type(w, id, "New", "One");
        w.SaveNew_Action();
        EXPECT_EQ(ui().lastMessage(), said);
        EXPECT_EQ(ui().beeps, beeps + 2);
        EXPECT_EQ(w.Last->text(), "New");
    }
    EXPECT_EQ(count("SELECT COUNT(*) FROM Students WHERE ID > 0"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Families"), 1);
}

TEST_F(DataWindow, AFailedInsertKeepsTheFormAndSaysSo)
{
    failOn("INSERT", "Students");
    Data& w = open();
    type(w, "40", "Kept", "Form");
    w.SaveNew_Action();
    EXPECT_TRUE(ui().shown("was not added"));
    EXPECT_EQ(w.ID->text(), "40");
    EXPECT_EQ(w.Last->text(), "Kept");
    EXPECT_EQ(w.ListAccounts->ListCount(), 0);
    stopFailing("INSERT", "Students");
    w.SaveNew_Action();
    EXPECT_EQ(students(40, "Last"), "Kept");
    EXPECT_EQ(rows(w), QStringList{"40 Kept Form"});
}

TEST_F(DataWindow, StatusAndClassChangesWriteTheirRowsInOrder)
{
    clock().set(QDateTime(QDate(2026, 12, 16), QTime(9, 15, 0)));
    addStudent(101, "Adams", "Bo", {{"Status", "F"}, {"Teacher", "smith"}, {"Balance", "4"}});
    Data& w = open();
    openAccount(w, "101");
    w.Teacher->setEditText("Smith");
    w.SaveNew_Action();
    EXPECT_EQ(count("SELECT COUNT(*) FROM History"), 0);
    EXPECT_EQ(students(101, "Teacher"), "Smith");

    openAccount(w, "101");
    w.Status->setText("r");
    w.Teacher->setEditText("Jones");
    w.SaveNew_Action();
    EXPECT_EQ(historyRows("HistoryID, Trans, Amount, Balance, MealDate, AlaCarte, TransNumber, TransDate, Eligibility"),
              "101|Change Status|R||||0|2026-12-16 09:15:00|\n101|CT|Jones||||0|2026-12-16 09:15:00|");
    EXPECT_EQ(students(101, "Status"), "R");
    EXPECT_EQ(students(101, "Teacher"), "Jones");
}

TEST_F(DataWindow, NamesNotesAndBlocksAreStoredAndShownExactly)
{
    Data& w = open();
    type(w, "50", "O'Brien", "\"Sunny\" Al");
    w.EFNotes->setPlainText("Says \"no\" to milk; Mrs. O'Hara's note");
    w.Block_Lunch->setChecked(true);
    w.Block_Milk->setChecked(true);
    w.EnrollmentDate->SetDate("2026-08-20");
    w.SaveNew_Action();
    ASSERT_TRUE(ui().messages.isEmpty()) << ui().lastMessage().toStdString();
    EXPECT_EQ(students(50, "Last"), "O'Brien");
    EXPECT_EQ(students(50, "First"), "\"Sunny\" Al");
    EXPECT_EQ(students(50, "Note"), "Says \"no\" to milk; Mrs. O'Hara's note");
    EXPECT_EQ(students(50, "Block_Activity"), "1*0*0*1*");
    EXPECT_EQ(students(50, "FamilyID"), "0");
    EXPECT_EQ(students(50, "EnrollmentDate"), "2026-08-20");

    openAccount(w, "50");
    EXPECT_EQ(w.Last->text(), "O'Brien");
    EXPECT_EQ(w.EFNotes->toPlainText(), "Says \"no\" to milk; Mrs. O'Hara's note");
    w.Block_Lunch->setChecked(false);
    w.Block_Milk->setChecked(false);
    w.SaveNew_Action();
    EXPECT_EQ(students(50, "Last"), "O'Brien");
    EXPECT_EQ(students(50, "Block_Activity"), "0*0*0*0*");
}

TEST_F(DataWindow, RememberCommonDataKeepsTheSharedFieldsForTheNextAccount)
{
    Data& w = open();
    w.CommonData->setChecked(true);
    type(w, "60", "First", "Kid", "Jones", "R");
    w.City->setText("Elm");
    w.Zip->setText("12345");
    w.Phone->setText("555");
    w.SaveNew_Action();
    EXPECT_EQ(w.City->text(), "Elm");
    EXPECT_EQ(w.Zip->text(), "12345");
    EXPECT_EQ(w.Teacher->currentText(), "Jones");
    EXPECT_EQ(w.Status->text(), "R");
    EXPECT_TRUE(w.ID->text().isEmpty());
    EXPECT_TRUE(w.Phone->text().isEmpty());
    EXPECT_TRUE(a().ID.isEmpty());
    w.CommonData->setChecked(false);
    w.ClearNew_Action();
    EXPECT_TRUE(w.City->text().isEmpty());
    EXPECT_TRUE(w.Status->text().isEmpty());
}

// A child deleted by mistake at the account manager comes back from a Students restore with her
// photo, with or without an application: the delete sets the photo apart with the applications,
// under her key, where the next holder of her number never takes it; the restore that brings her
// back under that key takes both back. The restore of a file without her sets the photo apart
// again, and its question says so.
TEST_F(DataWindow, AChildDeletedByMistakeComesBackFromAStudentsRestoreWithHerPhoto)
{
    for (const bool withApplication : {false, true}) {
        SCOPED_TRACE(withApplication ? "with an application" : "with a photo alone");
        exec("DELETE FROM Students WHERE ID > 0");
        exec("DELETE FROM Pictures");
        exec("DELETE FROM Application");
        addStudent(101, "Adams", "Bo", {{"Status", "F"}});
        addStudent(102, "Baker", "Cy");
        const QByteArray photo = jpeg();
        ASSERT_TRUE(rdb().AddImage("101", photo));
        if (withApplication)
            exec("INSERT INTO Application (ApplicationLink, ApplicationStatus) VALUES ('101', 'F')");
        const auto guard = TableBackups::windowClosedAtEnd();
        const QString backup = TableBackups::backUp(ui(), "Students", documentsFolder() + "/students");
        ASSERT_FALSE(backup.isEmpty());

        Data& w = open();
        openAccount(w, "101");
        ui().answers.push_back("Delete Record");
        w.Delete_Action();
        ASSERT_EQ(count("SELECT COUNT(*) FROM Students WHERE ID = 101"), 0);
        EXPECT_TRUE(rdb().GetImageData("101").isEmpty()) << "nothing of hers stays under her number";
        EXPECT_EQ(count("SELECT COUNT(*) FROM Pictures"), 1) << "set apart, not taken";
        w.close();
        settle();

        TableBackups::restore(ui(), "Students", backup);
        EXPECT_EQ(rdb().GetImageData("101"), photo);
        EXPECT_EQ(count("SELECT COUNT(*) FROM Pictures"), 1);
        EXPECT_EQ(count("SELECT COUNT(*) FROM Application WHERE ApplicationLink = '101'"), withApplication ? 1 : 0);

        // A file without her takes her away again: her photo is kept apart, and the question says so.
        exec("DELETE FROM Students WHERE ID = 101");
        const QString without = TableBackups::backUp(ui(), "Students", documentsFolder() + "/without");
        exec("INSERT INTO Students (ID, Last, First, Status) VALUES (101, 'Adams', 'Bo', 'F')");
        ASSERT_TRUE(rdb().AddImage("101", photo));
        TableBackups::restore(ui(), "Students", without, "101 Adams, Bo",
                              withApplication ? "its applications and its photo are kept apart, as a delete keeps them"
                                              : "its photo is kept apart, as a delete keeps it");
        EXPECT_TRUE(rdb().GetImageData("101").isEmpty());
    }
}

TEST_F(DataWindow, DeletingAsksFirstAndTakesTheAccountOutOfItsFamily)
{
    addStudent(101, "Adams", "Bo", {{"FamilyID", 900}, {"Balance", "2.5"}});
    addStudent(102, "Baker", "Cy", {{"FamilyID", 900}});
    addFamily(900, "Fam", "2:101:102:");
    rdb().AddImage("101", jpeg());
    rdb().AddMealRecord("L", "Meal", "101", "Adams, Bo", 1, "2026/12/16", 1, "");
    rdb().AddMealRecord("D", "5", "F900", "Fam", 1, "2026/12/16", 2, "");
    Data& w = open();
    openAccount(w, "101");

    ui().answers.push_back("Cancel");
    w.Delete_Action();
    ASSERT_EQ(ui().questions.size(), 1);
    const platform::Question q = ui().questions.last();
    EXPECT_EQ(q.message, "You are about to delete the record \r101 Bo Adams\r");
    EXPECT_TRUE(q.explanation.startsWith("Deleting this record will not delete associated history"));
    EXPECT_TRUE(q.explanation.contains("balance of 2.50")) << q.explanation.toStdString();
    EXPECT_TRUE(q.explanation.contains("\rIt has 1 pending entry, which is deleted and never posted."))
        << q.explanation.toStdString();
    EXPECT_EQ(q.buttons, (QStringList{"Delete Record", "Cancel"}));
    EXPECT_EQ(count("SELECT COUNT(*) FROM Students WHERE ID = 101"), 1);
    EXPECT_EQ(w.Mode->text(), "Browse Mode");

    ui().answers.push_back("Delete Record");
    w.Delete_Action();
    EXPECT_EQ(count("SELECT COUNT(*) FROM Students WHERE ID = 101"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Pictures WHERE PictureID IS NOT NULL"), 0) << "no photo stays under a number";
    EXPECT_EQ(scalar("SELECT Students FROM Families WHERE FamilyID = 900"), "1:102:");
    EXPECT_EQ(scalar("SELECT MealID FROM Meal"), "F900") << "the family's own pending deposit stays";
    EXPECT_EQ(rows(w), QStringList{"102 Baker Cy"});
    EXPECT_EQ(w.Mode->text(), "Data Entry Mode");
    EXPECT_TRUE(w.OpenRecord.isEmpty());

    // The only listed account deleted: the list shows every account again.
    addStudent(103, "Cole", "Di");
    w.FindName_KeyDown("B");
    ASSERT_EQ(rows(w), QStringList{"102 Baker Cy"});
    openAccount(w, "102");
    ui().answers.push_back("Delete Record");
    w.Delete_Action();
    EXPECT_EQ(scalar("SELECT Students FROM Families WHERE FamilyID = 900"), "0");
    EXPECT_EQ(rows(w), QStringList{"103 Cole Di"});
}

// An account's delete takes it out of every family list that names it, not only its own family's
// (a list kept by another family, or one that names it with leading zeros): no list names the next
// child given the number.
TEST_F(DataWindow, DeletingAnAccountTakesItOutOfEveryFamilyListThatNamesIt)
{
    addStudent(101, "Adams", "Bo", {{"FamilyID", 900}});
    addStudent(102, "Baker", "Cy", {{"FamilyID", 901}});
    addFamily(900, "Fam", "2:101:102:");
    addFamily(901, "Other", "3:102:0101:1010:");
    addFamily(902, "Kept", "1:1101:");
    Data& w = open();
    openAccount(w, "101");
    ui().answers.push_back("Delete Record");
    w.Delete_Action();
    ASSERT_EQ(count("SELECT COUNT(*) FROM Students WHERE ID = 101"), 0);
    EXPECT_EQ(scalar("SELECT Students FROM Families WHERE FamilyID = 900"), "1:102:");
    EXPECT_EQ(scalar("SELECT Students FROM Families WHERE FamilyID = 901"), "2:102:1010:");
    EXPECT_EQ(scalar("SELECT Students FROM Families WHERE FamilyID = 902"), "1:1101:");
}

// What the delete question showed (the balance, the pending entries) and the family the form
// loaded are compared under the posting lock: an account changed meanwhile is not deleted, and
// the user is told what changed.
TEST_F(DataWindow, ADeleteSkipsAnAccountChangedSinceItWasShown)
{
    struct Case {
        const char* name;
        const char* beforeDelete;  // by another station after the form loaded the account
        const char* whileAsking;   // by another station while the question is open
        const char* said;
        int pending;  // the account's pending entries afterwards
    };
    const Case cases[] = {
        {"a deposit posted", nullptr, "UPDATE Students SET Balance = 22.50 WHERE ID = 101", "its balance", 1},
        {"a lunch stored at a till", nullptr,
         "INSERT INTO Meal (MealAmt, MealID, MealName, MealTrans, MealDate, TransNumber, MealType) "
         "VALUES ('Meal', '101', 'Adams, Bo', 1, '2026/12/16', 9, 'L')",
         "its pending entries", 2},
        {"moved to another family", "UPDATE Students SET FamilyID = 901 WHERE ID = 101", nullptr, "its family", 1},
    };
    addFamily(900, "Fam", "1:101:");
    addFamily(901, "Other", "1:101:");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        exec("DELETE FROM Students WHERE ID = 101");
        exec("DELETE FROM Meal");
        addStudent(101, "Adams", "Bo", {{"FamilyID", 900}, {"Balance", "2.5"}, {"Teacher", "Smith"}, {"Status", "P1"}});
        rdb().AddMealRecord("L", "Meal", "101", "Adams, Bo", 1, "2026/12/16", 1, "");
        Data& w = open();
        w.ShowAll_Action();
        openAccount(w, "101");
        auto other = otherStation();
        if (c.beforeDelete) {
            ASSERT_TRUE(other->execute(QLatin1String(c.beforeDelete)));
        }
        ui().whileAsking = [&](const platform::Question&) {
            if (c.whileAsking) {
                ASSERT_TRUE(other->execute(QLatin1String(c.whileAsking)));
            }
        };
        ui().messages.clear();
        ui().answers.push_back("Delete Record");
        w.Delete_Action();
        ui().whileAsking = nullptr;
        EXPECT_EQ(count("SELECT COUNT(*) FROM Students WHERE ID = 101"), 1);
        EXPECT_EQ(count("SELECT COUNT(*) FROM Meal WHERE MealID = '101'"), c.pending);
        EXPECT_EQ(scalar("SELECT Students FROM Families WHERE FamilyID = 900"), "1:101:");
        ASSERT_EQ(ui().messages.size(), 1);
        EXPECT_TRUE(ui().lastMessage().startsWith("The account 101 was not deleted: ")) << ui().lastMessage().toStdString();
        EXPECT_TRUE(ui().lastMessage().contains(QLatin1String(c.said))) << ui().lastMessage().toStdString();
        EXPECT_EQ(rows(w), QStringList{"101 Adams Bo"});
    }
}

// The account manager's delete keeps the history, as its question says; the ID's history is
// named before a new account is given that ID.
TEST_F(DataWindow, AHistoryOutlivesItsAccountAndIsNamedBeforeItsIdIsUsedAgain)
{
    addStudent(101, "Adams", "Bo");
    for (const char* trans : {"D", "L"})
        exec("INSERT INTO History (HistoryID, Trans, Amount) VALUES (101, ?, '1.00')", {QString::fromLatin1(trans)});
    Data& w = open();
    openAccount(w, "101");
    ui().answers.push_back("Delete Record");
    w.Delete_Action();
    EXPECT_EQ(count("SELECT COUNT(*) FROM Students WHERE ID = 101"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM History WHERE HistoryID = 101"), 2);

    // Cancelled: nothing added, the form keeps what was typed.
    const qsizetype asked = ui().questions.size();
    w.ClearNew_Action();
    type(w, "0101", "New", "One");
    ui().answers.push_back("Cancel");
    w.SaveNew_Action();
    ASSERT_EQ(ui().questions.size(), asked + 1);
    EXPECT_EQ(ui().questions.last().message, "The ID 101 still has 2 history rows from an account that was deleted.");
    EXPECT_EQ(ui().questions.last().buttons, (QStringList{"Add Record", "Cancel"}));
    EXPECT_EQ(count("SELECT COUNT(*) FROM Students WHERE ID = 101"), 0);
    EXPECT_EQ(w.Last->text(), "New");

    ui().answers.push_back("Add Record");
    w.SaveNew_Action();
    EXPECT_EQ(students(101, "Last"), "New");

    // An ID without history is added without a question.
    type(w, "102", "Fresh", "Two");
    w.SaveNew_Action();
    EXPECT_EQ(students(102, "Last"), "Fresh");
    EXPECT_EQ(ui().questions.size(), asked + 2);
}

TEST_F(DataWindow, NewAccountsGoToTheirAlphabeticalPlace)
{
    const std::pair<const char*, int> cases[] = {
        {"Smith", 1}, {"smith", 1}, {"Baker", 1}, {"Zimmer", 3}, {"ZZZZZZ", 3}, {"Aaron", 0},
    };
    for (const auto& [last, at] : cases) {
        SCOPED_TRACE(last);
        Data& w = open();
        w.ListAccounts->DeleteAllRows();
        for (const char* name : {"Adams", "Smith", "Young"})
            w.ListAccounts->AddRow({"1", name, "x"});
        w.View->setText("3 Records Showing");
        type(w, "9", last, "New");
        w.InsertNewItem();
        EXPECT_EQ(w.ListAccounts->Cell(at, 1), last);
        EXPECT_EQ(w.ListAccounts->Cell(at, 0), "9");
        EXPECT_EQ(w.ListAccounts->ListCount(), 4);
        EXPECT_EQ(w.View->text(), "3 Records Showing");
        w.close();
        settle();
    }
    Data& w = open();
    type(w, "9", "Only", "One");
    w.InsertNewItem();
    EXPECT_EQ(rows(w), QStringList{"9 Only One"});
}

TEST_F(DataWindow, ASavedAccountIsRelistedByItsIdEvenAfterTheListChanged)
{
    for (const auto& [id, last, first] : {std::tuple{101, "Adams", "Bo"}, {102, "Baker", "Cy"}, {103, "Cole", "Di"}})
        addStudent(id, last, first, {{"Teacher", "Smith"}, {"Status", "P1"}});
    Data& w = open();
    openAccount(w, "101");
    EXPECT_EQ(w.ClickedRow, 0);
    // The list is narrowed while the account is open: row 0 is now another account.
    w.FindName_KeyDown("C");
    ASSERT_EQ(rows(w), QStringList{"103 Cole Di"});
    w.Last->setText("Young");
    w.SaveNew_Action();
    EXPECT_EQ(rows(w), (QStringList{"103 Cole Di", "101 Young Bo"}));
    EXPECT_EQ(students(101, "Last"), "Young");
}

TEST_F(DataWindow, SiblingsListTheOtherMembersAndOpenThem)
{
    addFamily(900, "Fam", "3:101:102:103:", {{"Family_Amt", -3}});
    addStudent(101, "Lee", "Ann", {{"FamilyID", 900}});
    addStudent(102, "Lee", "Ben", {{"FamilyID", 900}});
    addStudent(103, "Lee", "Cal", {{"FamilyID", 900}});
    Data& w = open();
    openAccount(w, "102");
    EXPECT_TRUE(w.Siblings->isVisibleTo(&w));
    EXPECT_EQ(w.FamBal->text(), "-$3.00");
    ASSERT_EQ(w.Siblings->count(), 3);
    EXPECT_EQ(w.Siblings->itemText(0), "...Siblings");
    EXPECT_EQ(w.Siblings->itemText(1), "101 Ann Lee");
    EXPECT_EQ(w.Siblings->itemText(2), "103 Cal Lee");
    EXPECT_EQ(w.Siblings->currentIndex(), 0);

    // A picture chosen for 102 is not carried over to the sibling.
    const QString file = programFile("kid.jpg");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(jpeg());
    f.close();
    ui().fileAnswers.push_back(file);
    w.GetPicture_Action();
    EXPECT_FALSE(w.CurrentImage.isEmpty());
    w.Siblings->setCurrentIndex(2);
    EXPECT_EQ(w.ID->text(), "103");
    EXPECT_EQ(w.Siblings->currentIndex(), 0);
    EXPECT_EQ(w.Siblings->itemText(1), "101 Ann Lee");
    EXPECT_EQ(w.Siblings->itemText(2), "102 Ben Lee");
    EXPECT_TRUE(w.CurrentImage.isEmpty());
    w.SaveNew_Action();
    EXPECT_EQ(count("SELECT COUNT(*) FROM Pictures"), 0);
}

TEST_F(DataWindow, PhotoIsChosenStoredAndClearedOnlyForTheOpenedAccount)
{
    addStudent(101, "Adams", "Bo", {{"Status", "F"}, {"Teacher", "Smith"}});
    addStudent(102, "Baker", "Cy");
    rdb().AddImage("102", jpeg(20, 20, Qt::blue));
    const QString file = programFile("bo.jpg");
    const QByteArray bytes = jpeg(120, 40);
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.close();

    Data& w = open();
    openAccount(w, "101");
    EXPECT_TRUE(w.backdrop().isNull());
    ui().fileAnswers.push_back(file);
    w.GetPicture_Action();
    EXPECT_EQ(w.backdrop().width(), 120);
    ui().fileAnswers.push_back("");  // cancelled: the canvas empties, the chosen file stays pending
    w.GetPicture_Action();
    EXPECT_TRUE(w.backdrop().isNull());
    w.SaveNew_Action();
    EXPECT_EQ(rdb().GetImageData("101"), bytes);

    // Data-entry mode: "Clear Picture" never deletes the photo of an ID merely typed.
    w.ClearNew_Action();
    w.ID->setText("102");
    w.ClearPic_Action();
    EXPECT_FALSE(rdb().GetImageData("102").isEmpty());

    openAccount(w, "102");
    EXPECT_EQ(w.backdrop().width(), 20);
    w.ClearPic_Action();
    EXPECT_TRUE(rdb().GetImageData("102").isEmpty());
    EXPECT_TRUE(w.backdrop().isNull());

    // A file that is no picture is refused and nothing is kept.
    const QString text = programFile("notes.jpg");
    QFile t(text);
    ASSERT_TRUE(t.open(QIODevice::WriteOnly));
    t.write("not a picture");
    t.close();
    ui().fileAnswers.push_back(text);
    w.GetPicture_Action();
    EXPECT_TRUE(ui().shown("is not a picture"));
    EXPECT_TRUE(w.CurrentImage.isEmpty());
}

// Clear Picture removes the photo of the account the form loaded, by its lasting key, under the
// ID it has then; another child's photo under the number it showed is never lost.
TEST_F(DataWindow, ClearPictureRemovesThePhotoOfTheAccountItLoaded)
{
    struct Shape {
        const char* name;
        QStringList elsewhere;  // at another station, after the account was opened
        QStringList photosLeft;  // "ID|First" of the photos left
        const char* said;
    };
    const Shape shapes[] = {
        {"name corrected", {"UPDATE Students SET First = 'Bob' WHERE ID = 101"}, {"102|Cy"}, ""},
        {"renumbered", {"UPDATE Students SET ID = 1101 WHERE ID = 101", "UPDATE Pictures SET PictureID = 1101 WHERE PictureID = 101"},
         {"102|Cy"}, "The account 101 is now numbered 1101; its photo was removed under 1101."},
        {"deleted and given again",
         {"DELETE FROM Students WHERE ID = 101", "DELETE FROM Pictures WHERE PictureID = 101",
          "INSERT INTO Students (ID, Last, First) VALUES (101, 'New', 'Bea')",
          "INSERT INTO Pictures (PictureID, Image) SELECT 101, Image FROM Pictures WHERE PictureID = 102"},
         {"101|Bea", "102|Cy"}, "101 is now another student's account; nothing was deleted."},
        {"swapped through a spare",
         {"UPDATE Students SET ID = 999 WHERE ID = 101", "UPDATE Students SET ID = 101 WHERE ID = 102",
          "UPDATE Students SET ID = 102 WHERE ID = 999", "UPDATE Pictures SET PictureID = 999 WHERE PictureID = 101",
          "UPDATE Pictures SET PictureID = 101 WHERE PictureID = 102",
          "UPDATE Pictures SET PictureID = 102 WHERE PictureID = 999"},
         {"101|Cy"}, "The account 101 is now numbered 102; its photo was removed under 102."},
    };
    auto office = otherStation();
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(shape.name);
        exec("DELETE FROM Students");
        exec("DELETE FROM Pictures");
        addStudent(101, "Adams", "Bo", {{"Status", "F"}, {"Teacher", "Smith"}});
        addStudent(102, "Baker", "Cy", {{"Status", "F"}, {"Teacher", "Smith"}});
        rdb().AddImage("101", jpeg(20, 20, Qt::red));
        rdb().AddImage("102", jpeg(20, 20, Qt::blue));
        Data& w = open();
        w.ShowAll_Action();
        openAccount(w, "101");
        for (const QString& sql : shape.elsewhere)
            ASSERT_TRUE(office->execute(sql)) << sql.toStdString();
        ui().messages.clear();
        w.ClearPic->click();
        EXPECT_EQ(ui().messages, *shape.said ? QStringList{QLatin1String(shape.said)} : QStringList{});
        QStringList left;
        for (const char* id : {"101", "102", "1101"})
            if (!rdb().GetImageData(QLatin1String(id)).isEmpty())
                left << QLatin1String(id) + QLatin1Char('|') + scalar("SELECT First FROM Students WHERE ID = ?", {QByteArray(id).toLongLong()});
        EXPECT_EQ(left, shape.photosLeft);
    }
}

TEST_F(DataWindow, ApplicationLetterAndEmailButtonsOpenTheirWindows)
{
    addStudent(101, "Adams", "Bo", {{"Email", "bo@example.org, al@example.org"}});
    exec("INSERT INTO Letters (Active, Subject, Letter) VALUES ('YES', 'Low balance', 'Dear <First>')");
    exec("INSERT INTO Application (ApplicationDate, ApplicationStatus, ApplicationLink, ApplicationYear) VALUES "
         "('2023-09-01', 'F', '101', '2023-2024'), ('2024-08-20', 'R', '101', '2024-2025')");
    Data& w = open();
    EXPECT_EQ(w.LetterPop->count(), 2);
    EXPECT_FALSE(a().WindowOpening);

    w.BtnApplicaiton_Action();  // no account loaded
    EXPECT_EQ(ui().beeps, 0 + 1);
    w.EmailBtn_Action();  // empty address
    EXPECT_EQ(ui().beeps, 2);
    EXPECT_FALSE(SingleEmailWnd::exists());
    EXPECT_TRUE(ui().messages.isEmpty());

    openAccount(w, "101");
    EXPECT_EQ(w.BtnApplicaiton->text(), "2024-08-20");
    w.BtnApplicaiton_Action();
    ASSERT_TRUE(ApplicationInfo::exists());
    ApplicationInfo& info = ApplicationInfo::instance();
    EXPECT_EQ(info.EFApplicationLink->text(), "101");
    EXPECT_EQ(info.LabelLast->text(), "Adams");
    EXPECT_EQ(info.LabelFirst->text(), "Bo");
    ASSERT_EQ(info.listAppEntries->ListCount(), 2);
    EXPECT_EQ(info.listAppEntries->Cell(1, 0), "2024-08-20");

    // The e-mail button: the single-account window with the account's whole address field.
    w.EmailBtn_Action();
    ASSERT_TRUE(SingleEmailWnd::exists());
    EXPECT_EQ(SingleEmailWnd::instance().EmailAddress->text(), "bo@example.org, al@example.org");
    SingleEmailWnd::instance().MessagePopup->setCurrentIndex(1);
    SingleEmailWnd::instance().MessagePopup_Change();
    EXPECT_TRUE(SingleEmailWnd::instance().Message->toPlainText().startsWith("Account ID: 101\nAccount Name: Bo Adams\n"));

    // The letter pop-up: the letter writer with this one account and the template loaded.
    w.LetterPop1->setCurrentIndex(1);
    w.LetterPop1_Change();
    EXPECT_TRUE(a().EmailFromDataWnd);
    EXPECT_FALSE(a().Emails);
    EXPECT_EQ(w.LetterPop1->currentIndex(), 0);
    ASSERT_TRUE(EmailWizard::exists());
    EmailWizard& l = EmailWizard::instance();
    EXPECT_EQ(l.windowTitle(), "Letter Writer");
    EXPECT_EQ(l.recipients(), (QVector<QStringList>{{"101", "Bo Adams", ""}}));
    EXPECT_EQ(l.Subject->text(), "Low balance");
    EXPECT_TRUE(l.Print->isVisibleTo(&l));
    EXPECT_EQ(l.SearchType->text(), "Students");

    // The e-mail pop-up while the letter writer is open: an e-mail window takes the account's
    // addresses (one row each, blanks trimmed) in the letter writer's place.
    QPointer<EmailWizard> letters(&l);
    w.LetterPop->setCurrentIndex(1);
    w.LetterPop_Change();
    offscreen::settle();
    EXPECT_TRUE(a().Emails);
    EXPECT_TRUE(letters.isNull());
    EmailWizard& m = EmailWizard::instance();
    EXPECT_EQ(m.windowTitle(), "Email Wizard");
    EXPECT_EQ(m.recipients(), (QVector<QStringList>{{"101", "Bo Adams", "bo@example.org"},
                                                    {"101", "Bo Adams", "al@example.org"}}));
    EXPECT_TRUE(ui().messages.isEmpty()) << ui().lastMessage().toStdString();
}

// A template picked in the account's pop-ups is saved over its own row as it was loaded there:
// nobody else changed it, so nothing is asked and the edit is stored. The same when the open
// wizard had another template in hand before the account handed it this one.
TEST_F(DataWindow, ATemplateOpenedFromTheAccountSavesWithoutAQuestion)
{
    addStudent(101, "Adams", "Bo", {{"Email", "bo@example.org"}});
    exec("INSERT INTO Letters (Active, Subject, Letter) VALUES ('YES', 'Low balance', 'Dear <First>')");
    exec("INSERT INTO Letters (Active, Subject, Letter) VALUES ('YES', 'Menu', 'Soup on Friday')");
    Data& w = open();
    openAccount(w, "101");
    auto pick = [](QComboBox* pop, const QString& subject) {
        const int i = pop->findText(subject);
        ASSERT_GT(i, 0) << subject.toStdString();
        ASSERT_TRUE(offscreen::pickFromPopup(pop, i)) << subject.toStdString();
    };
    const auto stored = [this] {
        QStringList out;
        auto rows = rdb().RBData->select(QStringLiteral("SELECT Subject, Letter FROM Letters ORDER BY ID"));
        for (rows->moveFirst(); !rows->eof(); rows->moveNext())
            out << rows->text(0) + '=' + rows->text(1);
        return out.join(';');
    };

    for (QComboBox* door : {w.LetterPop, w.LetterPop1}) {
        SCOPED_TRACE(door->objectName().toStdString());
        pick(door, "Low balance");
        ASSERT_TRUE(EmailWizard::exists());
        EmailWizard& l = EmailWizard::instance();
        ASSERT_EQ(l.Subject->text(), "Low balance");
        l.Letter->setPlainText(door == w.LetterPop ? "Dear <First>, mail" : "Dear <First>, paper");
        ui().messages.clear();
        l.Save->click();
        EXPECT_TRUE(ui().questions.isEmpty()) << ui().questions.value(0).explanation.toStdString();
        EXPECT_EQ(ui().lastMessage(), "Template was saved.");
        EXPECT_EQ(stored(), door == w.LetterPop ? "Low balance=Dear <First>, mail;Menu=Soup on Friday"
                                                : "Low balance=Dear <First>, paper;Menu=Soup on Friday");
    }

    // The open letter writer holds "Menu" from its own pop-up; the account hands it "Low balance".
    EmailWizard& l = EmailWizard::instance();
    pick(l.LetterPop, "Menu");
    ASSERT_EQ(l.Letter->toPlainText(), "Soup on Friday");
    pick(w.LetterPop1, "Low balance");
    ASSERT_EQ(&EmailWizard::instance(), &l);
    ASSERT_EQ(l.Subject->text(), "Low balance");
    l.Subject->setText("Low balance notice");
    ui().messages.clear();
    l.Save->click();
    EXPECT_TRUE(ui().questions.isEmpty()) << ui().questions.value(0).explanation.toStdString();
    EXPECT_EQ(ui().lastMessage(), "Template was saved.");
    EXPECT_EQ(stored(), "Low balance notice=Dear <First>, paper;Menu=Soup on Friday");
}

// Keys as the keyboard sends them: the field is given the focus as a click or Tab gives it, and
// every key goes to whatever then has the focus (an editable box takes it from its line edit).
void typeKeys(QWidget* field, const QString& text)
{
    field->setFocus(Qt::TabFocusReason);
    QWidget* focused = QApplication::focusWidget();
    ASSERT_NE(focused, nullptr);
    ASSERT_TRUE(focused == field || focused == field->focusProxy()) << focused->metaObject()->className();
    for (QChar c : text) {
        const int key = c.isLetter() ? Qt::Key_A + (c.toUpper().unicode() - 'A')
                        : c.isDigit() ? Qt::Key_0 + (c.unicode() - '0')
                                      : c.unicode();
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
        QApplication::sendEvent(QApplication::focusWidget(), &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(c));
        QApplication::sendEvent(QApplication::focusWidget(), &release);
    }
}

void pressReturn(QWidget* field)
{
    field->setFocus(Qt::TabFocusReason);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QApplication::sendEvent(QApplication::focusWidget(), &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QApplication::sendEvent(QApplication::focusWidget(), &release);
}

// The class and grade boxes offer the lists but store what was typed, not the first entry that
// starts with it; Return in a field (the boxes included) presses the add or save button. The
// form is opened by the Account Manager button and typed into through the keyboard's focus.
TEST_F(DataWindow, ClassAndGradeStoreWhatWasTypedAndReturnPressesSave)
{
    a().Teachers = QStringList{QString(), QStringLiteral("Leeds"), QStringLiteral("Smith")};
    a().Grades = QStringList{QString(), QStringLiteral("3E"), QStringLiteral("K3")};
    WindowDirectory windows;
    ASSERT_TRUE(Launcher::press("AccountManagerBtn", windows));
    Data& w = Data::instance();
    w.activateWindow();
    settle();
    struct Case {
        QString id, teacher, grade;
        QWidget* returnIn;
    };
    const Case cases[] = {
        {"61", "Lee", "3", w.Grade},
        {"62", "smith", "K", w.Teacher},
        {"63", "Leeds", "3E", w.Last},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id.toStdString());
        typeKeys(w.ID, c.id);
        typeKeys(w.Last, "Ames");
        typeKeys(w.First, "Cy");
        typeKeys(w.Status, "P1");
        typeKeys(w.Teacher, c.teacher);
        typeKeys(w.Grade, c.grade);
        EXPECT_EQ(w.Teacher->currentText(), c.teacher);
        pressReturn(c.returnIn);
        EXPECT_TRUE(ui().messages.isEmpty()) << ui().lastMessage().toStdString();
        EXPECT_EQ(students(c.id.toLongLong(), "Teacher"), c.teacher);
        EXPECT_EQ(students(c.id.toLongLong(), "Grade"), c.grade);
        // The lists stay as they were: nothing typed is added to them.
        EXPECT_EQ(w.Grade->count(), 2);
    }

    // In browse mode Return saves the opened account, from the grade box as from a field.
    for (QWidget* returnIn : {static_cast<QWidget*>(w.First), static_cast<QWidget*>(w.Grade)}) {
        openAccount(w, "61");
        const QString grade = returnIn == w.First ? QStringLiteral("K") : QStringLiteral("2");
        w.Grade->lineEdit()->clear();
        typeKeys(w.Grade, grade);
        pressReturn(returnIn);
        EXPECT_EQ(students(61, "Grade"), grade);
        EXPECT_EQ(w.Mode->text(), "Data Entry Mode");
    }
}

// A save of an account that another writer holds (a report posting at another station) waits a
// short, bounded time, then says so plainly; the edit stays in the form for another try.
TEST_F(DataWindow, ASaveOfAnAccountAPostingHoldsSaysSoAndKeepsTheEdit)
{
    VRN::SaveLockWaitMs = 200;
    const auto usualWait = qScopeGuard([] { VRN::SaveLockWaitMs = 2000; });
    addStudent(101, "Adams", "Bo", {{"Status", "P1"}, {"Teacher", "Smith"}, {"Balance", "4"}});
    Data& w = open();
    openAccount(w, "101");
    w.Last->setText("Adamson");
    auto posting = otherStation();
    ASSERT_TRUE(posting->begin());
    ASSERT_TRUE(posting->execute("UPDATE Students SET Balance = Balance + 1 WHERE ID = 101"));

    // The test's own limit: should the save wait for the posting with no bound, the posting is
    // ended after a while, so that the test fails instead of hanging.
    std::mutex watch;
    std::condition_variable saveReturned;
    bool returned = false;
    bool ranOut = false;
    std::thread watchdog([&] {
        std::unique_lock lock(watch);
        if (!saveReturned.wait_for(lock, std::chrono::seconds(30), [&] { return returned; })) {
            ranOut = true;
            posting->rollback();
        }
    });
    w.SaveNew->click();
    {
        const std::lock_guard lock(watch);
        returned = true;
    }
    saveReturned.notify_one();
    watchdog.join();
    ASSERT_FALSE(ranOut) << "the save waited for the posting's hold without a bound";
    // Told by the button's own name, and by the holder there can be on each kind of data.
    const QString holder = onServer() ? QStringLiteral("Another station is posting a report, importing, restoring or "
                                                       "changing many accounts at the moment")
                                      : QStringLiteral("Another program is using the data file");
    EXPECT_EQ(ui().messages, QStringList{holder + ", so account 101 could not be saved now. Your changes are still in "
                                                  "the form: press Save Current Record again in a moment."});
    EXPECT_EQ(w.Last->text(), "Adamson");
    EXPECT_EQ(w.ID->text(), "101");
    EXPECT_EQ(w.Mode->text(), "Browse Mode");

    // The posting ends; the same form saves.
    ASSERT_TRUE(posting->commit());
    w.SaveNew->click();
    EXPECT_EQ(ui().messages.size(), 1) << ui().lastMessage().toStdString();
    EXPECT_EQ(students(101, "Last"), "Adamson");
    EXPECT_EQ(students(101, "Balance"), "5");
}

// The form knows its account by its lasting key. A name corrected elsewhere is the same child; an
// account renumbered elsewhere (alone, with a new student under its old number, or swapped with
// another through a spare number) is saved under its number now and never deleted from a question
// about its old number; a number deleted and given again, or left empty, touches nothing.
TEST_F(DataWindow, ASaveOrDeleteActsOnTheAccountItLoadedWhateverItsNumberOrNamesNow)
{
    enum Office { Renamed, Renumbered, RenumberedAndReused, Swapped, DeletedAndReused, Deleted };
    struct Case {
        const char* name;
        Office office;
        bool save;         // Save with Status F typed, else Delete
        bool whileAsking;  // the office's change comes while the delete question is open
        const char* said;  // "" nothing said
        const char* adams; // Adams's number afterwards ("" gone)
        const char* row;   // the list's row of 101 afterwards ("" none)
    };
    const char* renumbered = "The account 101 is now numbered 1101; nothing was deleted. The form now shows it under "
                             "its number; delete it again if it should go.";
    const char* swapped = "The account 101 is now numbered 102; nothing was deleted. The form now shows it under "
                          "its number; delete it again if it should go.";
    const Case cases[] = {
        {"save, name corrected", Renamed, true, false, "", "101", "101 Adams-Lee Bo"},
        {"delete, name corrected", Renamed, false, false, "", "", ""},
        {"delete, name corrected while asked", Renamed, false, true, "", "", ""},
        {"save, renumbered", Renumbered, true, false,
         "The account 101 is now numbered 1101; your changes were saved to it under 1101.", "1101", ""},
        {"save, renumbered and 101 given again", RenumberedAndReused, true, false,
         "The account 101 is now numbered 1101; your changes were saved to it under 1101.", "1101", "101 Baker Cy"},
        {"save, swapped", Swapped, true, false,
         "The account 101 is now numbered 102; your changes were saved to it under 102.", "102", "101 Baker Cy"},
        {"delete, renumbered", Renumbered, false, false, renumbered, "1101", ""},
        {"delete, renumbered and 101 given again", RenumberedAndReused, false, false, renumbered, "1101",
         "101 Baker Cy"},
        {"delete, renumbered and 101 given again while asked", RenumberedAndReused, false, true, renumbered, "1101",
         "101 Baker Cy"},
        {"delete, swapped", Swapped, false, false, swapped, "102", "101 Baker Cy"},
        {"delete, deleted and 101 given again", DeletedAndReused, false, false,
         "101 is now another student's account; nothing was deleted.", "", "101 Baker Cy"},
        {"delete, deleted", Deleted, false, false, "No account 101 is stored any more; nothing was deleted.", "", ""},
        {"save, deleted and 101 given again", DeletedAndReused, true, false,
         "101 is now another student's account; nothing was saved.", "", "101 Baker Cy"},
        {"save, deleted", Deleted, true, false, "No account 101 is stored any more; nothing was saved.", "", ""},
    };
    auto office = otherStation();
    ASSERT_TRUE(office && office->isOpen());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        exec("DELETE FROM Students");
        exec("DELETE FROM Meal");
        exec("DELETE FROM History");
        addStudent(101, "Adams", "Bo", {{"Balance", "20"}, {"Teacher", "Smith"}, {"Status", "P1"}});
        rdb().AddMealRecord("L", "Meal", "101", "Adams, Bo", 1, "2026/12/16", 1, "");
        Data& w = open();
        w.ShowAll_Action();
        openAccount(w, "101");
        // Student B: the same balance, status and class, and a lunch of its own pending.
        const auto enrolBaker = [&](int id) {
            ASSERT_TRUE(office->execute("INSERT INTO Students (ID, Last, First, Balance, Teacher, Status) "
                                        "VALUES (?, 'Baker', 'Cy', 20, 'Smith', 'P1')",
                                        {id}));
            ASSERT_TRUE(office->execute("INSERT INTO Meal (MealAmt, MealID, MealName, MealTrans, MealDate, TransNumber, "
                                        "MealType) VALUES ('Meal', ?, 'Baker, Cy', 1, '2026/12/16', 7, 'L')",
                                        {QString::number(id)}));
        };
        const auto renumber = [&](int from, int to) {
            ASSERT_TRUE(office->execute("UPDATE Students SET ID = ? WHERE ID = ?", {to, from}));
            ASSERT_TRUE(office->execute("UPDATE Meal SET MealID = ? WHERE MealID = ?",
                                        {QString::number(to), QString::number(from)}));
        };
        const auto change = [&] {
            switch (c.office) {
            case Renamed:
                ASSERT_TRUE(office->execute("UPDATE Students SET Last = 'Adams-Lee' WHERE ID = 101"));
                break;
            case Renumbered:
                renumber(101, 1101);
                break;
            case RenumberedAndReused:
                renumber(101, 1101);
                enrolBaker(101);
                break;
            case Swapped:
                enrolBaker(102);
                renumber(101, 9999);
                renumber(102, 101);
                renumber(9999, 102);
                break;
            case DeletedAndReused:
            case Deleted:
                ASSERT_TRUE(office->execute("DELETE FROM Students WHERE ID = 101"));
                ASSERT_TRUE(office->execute("DELETE FROM Meal WHERE MealID = '101'"));
                if (c.office == DeletedAndReused)
                    enrolBaker(101);
                break;
            }
        };
        ui().messages.clear();
        ui().questions.clear();
        if (!c.save)
            ui().answers = {"Delete Record"};
        if (c.whileAsking)
            ui().whileAsking = [&](const platform::Question&) { change(); };
        else
            change();
        if (c.save) {
            w.Status->setText("F");
            w.SaveNew_Action();
        } else {
            w.Delete_Action();
        }
        ui().whileAsking = nullptr;
        ui().answers.clear();
        EXPECT_EQ(ui().messages, c.said[0] ? QStringList{QLatin1String(c.said)} : QStringList{});
        const bool asked = !c.save && (c.whileAsking || c.office == Renamed);
        EXPECT_EQ(ui().questions.size(), asked ? 1 : 0) << "no question as if a field had changed";
        const QString adams = scalar("SELECT ID FROM Students WHERE First = 'Bo'");
        EXPECT_EQ(adams, QLatin1String(c.adams));
        if (!adams.isEmpty()) {
            EXPECT_EQ(students(adams.toLongLong(), "Status"), c.save ? "F" : "P1");
            EXPECT_EQ(count("SELECT COUNT(*) FROM Meal WHERE MealID = ?", {adams}), 1) << "its lunch stays with it";
        }
        if (c.save && !adams.isEmpty()) {
            EXPECT_EQ(count("SELECT COUNT(*) FROM History WHERE HistoryID = ? AND Trans = 'Change Status'", {adams}), 1)
                << "its history row goes under its number now";
        } else {
            EXPECT_EQ(count("SELECT COUNT(*) FROM History"), 0);
        }
        const QString baker = scalar("SELECT ID FROM Students WHERE First = 'Cy'");
        if (!baker.isEmpty()) {
            EXPECT_EQ(students(baker.toLongLong(), "Status"), "P1") << "the other student is never touched";
            EXPECT_EQ(count("SELECT COUNT(*) FROM Meal WHERE MealID = ?", {baker}), 1);
        }
        QStringList listed;
        for (const QString& row : rows(w))
            if (row.startsWith("101 "))
                listed << row;
        EXPECT_EQ(listed, c.row[0] ? QStringList{QLatin1String(c.row)} : QStringList{});
    }
}

// The delete compares the pending entries the question counted, entry by entry: one cleared and
// one new lunch stored meanwhile keep the count, and still nothing is deleted.
TEST_F(DataWindow, ADeleteComparesThePendingEntriesThemselvesNotTheirCount)
{
    addStudent(101, "Adams", "Bo", {{"Balance", "2.5"}, {"Teacher", "Smith"}, {"Status", "P1"}});
    rdb().AddMealRecord("L", "Meal", "101", "Adams, Bo", 1, "2026/12/16", 1, "");
    Data& w = open();
    w.ShowAll_Action();
    openAccount(w, "101");
    auto till = otherStation();
    ui().whileAsking = [&](const platform::Question&) {
        ASSERT_TRUE(till->execute("DELETE FROM Meal WHERE MealID = '101'"));
        ASSERT_TRUE(till->execute("INSERT INTO Meal (MealAmt, MealID, MealName, MealTrans, MealDate, TransNumber, "
                                  "MealType) VALUES ('Meal', '101', 'Adams, Bo', 1, '2026/12/17', 8, 'L')"));
    };
    ui().answers = {"Delete Record"};
    w.Delete_Action();
    ui().whileAsking = nullptr;
    EXPECT_EQ(count("SELECT COUNT(*) FROM Students WHERE ID = 101"), 1);
    EXPECT_EQ(scalar("SELECT MealDate FROM Meal WHERE MealID = '101'"), "2026/12/17");
    ASSERT_EQ(ui().messages.size(), 1);
    EXPECT_TRUE(ui().lastMessage().startsWith("The account 101 was not deleted: its pending entries changed"))
        << ui().lastMessage().toStdString();

    // Asked again with the entries as they are now, the delete takes exactly those.
    ui().answers = {"Delete Record"};
    w.Delete_Action();
    EXPECT_EQ(count("SELECT COUNT(*) FROM Students WHERE ID = 101"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Meal WHERE MealID = '101'"), 0);
}

// A save that kept another station's change of the same field says that the user's change was
// not written; the list shows the names as stored, also when the kept change was a name.
TEST_F(DataWindow, KeepingTheirsSaysSoAndTheListShowsTheStoredNames)
{
    addStudent(101, "Adams", "Bo", {{"Teacher", "Smith"}, {"Status", "P1"}, {"Address", "1 Elm"}});
    Data& w = open();
    w.ShowAll_Action();
    auto office = otherStation();

    openAccount(w, "101");
    ASSERT_TRUE(office->execute("UPDATE Students SET Address = '5 Pine' WHERE ID = 101"));
    w.Address->setText("9 Oak");
    w.Last->setText("Adamson");
    ui().answers = {"Keep Theirs"};
    w.SaveNew_Action();
    EXPECT_EQ(students(101, "Address"), "5 Pine");
    EXPECT_EQ(students(101, "Last"), "Adamson");
    EXPECT_EQ(ui().messages, QStringList{"Your change of Address in account 101 was not saved: another station "
                                         "changed it since you opened it, and theirs was kept. The list shows the "
                                         "account as it is stored now."});
    EXPECT_EQ(rows(w), QStringList{"101 Adamson Bo"});

    // Only the kept field changed: nothing of the user's was written.
    openAccount(w, "101");
    ASSERT_TRUE(office->execute("UPDATE Students SET Address = '7 Ash' WHERE ID = 101"));
    w.Address->setText("9 Oak");
    ui().messages.clear();
    ui().answers = {"Keep Theirs"};
    w.SaveNew_Action();
    EXPECT_EQ(students(101, "Address"), "7 Ash");
    EXPECT_EQ(ui().messages, QStringList{"The account 101 was not saved: another station changed Address since you "
                                         "opened it, and theirs was kept. The list shows the account as it is stored "
                                         "now."});

    // The last name corrected elsewhere while the user typed another: the same account, and the
    // usual question names the name; kept as theirs, the list shows the stored name, not the one
    // typed.
    openAccount(w, "101");
    ASSERT_TRUE(office->execute("UPDATE Students SET Last = 'Adamsen' WHERE ID = 101"));
    w.Last->setText("Adamsohn");
    ui().messages.clear();
    ui().questions.clear();
    ui().answers = {"Keep Theirs"};
    w.SaveNew_Action();
    EXPECT_EQ(ui().questions.size(), 1);
    EXPECT_EQ(students(101, "Last"), "Adamsen");
    ASSERT_EQ(ui().messages.size(), 1);
    EXPECT_TRUE(ui().messages.first().startsWith("The account 101 was not saved: another station changed "))
        << ui().messages.first().toStdString();
    EXPECT_EQ(rows(w), QStringList{"101 Adamsen Bo"});
}

// A NUL typed or pasted into a box is refused by the box's caption and nothing is written: the
// server would keep only the text before it and say it was saved.
TEST_F(DataWindow, ATextHoldingANulIsRefusedByItsFieldAndNothingIsWritten)
{
    addStudent(101, "Adams", "Bo", {{"Teacher", "Smith"}, {"Status", "P1"}, {"Pin", "77"}});
    const QString nul = QStringLiteral("12") + QChar(0) + QStringLiteral("34");
    struct Case {
        const char* caption;
        std::function<void(Data&)> type;
    };
    const Case cases[] = {
        {"PIN #", [&](Data& w) { w.PIN->setText(nul); }},
        {"Email", [&](Data& w) { w.email->setText(nul); }},
        {"Class", [&](Data& w) { w.Teacher->setEditText(nul); }},
        {"Grade", [&](Data& w) { w.Grade->setEditText(nul); }},
    };
    Data& w = open();
    w.ShowAll_Action();
    const QString before = dump("Students");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        openAccount(w, "101");
        c.type(w);
        ui().messages.clear();
        w.SaveNew_Action();
        EXPECT_EQ(ui().messages, QStringList{QStringLiteral("The ") + QLatin1String(c.caption) +
                                             " \"12...\" holds a NUL character (code 0), which no text may hold. "
                                             "Nothing was saved."});
        EXPECT_EQ(dump("Students"), before);
        EXPECT_EQ(w.OpenRecord, "101") << "the form keeps the edit";
    }
    // A new account is not added either.
    w.ClearNew_Action();
    type(w, "102", "Baker", "Cy");
    w.City->setText(nul);
    ui().messages.clear();
    w.SaveNew_Action();
    ASSERT_EQ(ui().messages.size(), 1);
    EXPECT_TRUE(ui().lastMessage().startsWith("The City \"12...\" holds a NUL")) << ui().lastMessage().toStdString();
    EXPECT_EQ(dump("Students"), before);
}

// The accounts restored from the program's own backup while an account is open in the Account
// Manager: the account is put back under its lasting key, so its save goes on. Where the restore
// changed what the form shows (a name the backup holds otherwise), the save asks, as the
// restore's; an account the backup does not hold is told as restored away. Neither is ever told
// as another student's account.
TEST_F(DataWindow, ASaveAfterTheAccountsAreRestoredFromTheirBackupSaysWhatTheRestoreDid)
{
    addStudent(101, "Adams", "Bo", {{"Balance", "20"}, {"Teacher", "Smith"}, {"Status", "P1"}});
    const auto guard = TableBackups::windowClosedAtEnd();
    const QString backup = TableBackups::backUp(ui(), "Students", documentsFolder() + QStringLiteral("/tables"));
    ASSERT_FALSE(backup.isEmpty());
    // Since the backup: a child added, and a name corrected.
    addStudent(102, "Baker", "Cy", {{"Balance", "20"}, {"Teacher", "Smith"}, {"Status", "P1"}});
    const auto restoreFrom = [&](const QString& file) { TableBackups::restore(ui(), "Students", file); };
    const auto restore = [&] { restoreFrom(backup); };

    Data& w = open();
    w.ShowAll_Action();
    openAccount(w, "102");
    TableBackups::restore(ui(), "Students", backup, "102 Baker, Cy");
    w.Status->setText("F");
    w.SaveNew_Action();
    EXPECT_EQ(ui().messages, QStringList{"The accounts were restored from a backup since you opened this account, "
                                         "and the backup holds no account 102; nothing was saved."});
    EXPECT_TRUE(ui().questions.isEmpty());
    EXPECT_EQ(count("SELECT COUNT(*) FROM Students WHERE ID = 102"), 0);
    ui().messages.clear();
    w.Delete_Action();
    EXPECT_EQ(ui().messages, QStringList{"The accounts were restored from a backup since you opened this account, "
                                         "and the backup holds no account 102; nothing was deleted."});
    EXPECT_TRUE(ui().questions.isEmpty());

    exec("UPDATE Students SET Last = 'Adams-Lee' WHERE ID = 101");
    openAccount(w, "101");
    ASSERT_EQ(w.Last->text(), "Adams-Lee");
    restore();
    ui().messages.clear();
    w.Status->setText("F");
    ui().answers.push_back("Keep Theirs");
    w.SaveNew_Action();
    ASSERT_EQ(ui().questions.size(), 1);
    EXPECT_EQ(ui().questions.first().message, "This account was restored from a backup since you opened it.");
    EXPECT_TRUE(ui().questions.first().explanation.startsWith("Changed by the restore: Last."))
        << ui().questions.first().explanation.toStdString();
    EXPECT_TRUE(ui().messages.isEmpty()) << ui().messages.join('\n').toStdString();
    EXPECT_EQ(scalar("SELECT Status || ' ' || Last FROM Students WHERE ID = 101"), "F Adams");

    // Restored as it was (from a backup made just before): the save goes on without a word.
    const QString asItIs = TableBackups::backUp(ui(), "Students", documentsFolder() + QStringLiteral("/now"));
    ASSERT_FALSE(asItIs.isEmpty());
    openAccount(w, "101");
    restoreFrom(asItIs);
    w.Phone->setText("555-0101");
    w.SaveNew_Action();
    EXPECT_TRUE(ui().questions.isEmpty());
    EXPECT_TRUE(ui().messages.isEmpty()) << ui().messages.join('\n').toStdString();
    EXPECT_EQ(students(101, "Phone"), "555-0101");
}

// A restore that changed other accounts says nothing of this one: another station's change of it
// since is told as another station's.
TEST_F(DataWindow, AChangeElsewhereAfterARestoreOfOtherAccountsIsToldAsSuch)
{
    addStudent(101, "Adams", "Bo", {{"Balance", "20"}, {"Teacher", "Smith"}, {"Status", "P1"}});
    addStudent(102, "Baker", "Cy", {{"Balance", "20"}, {"Teacher", "Smith"}, {"Status", "P1"}});
    const auto guard = TableBackups::windowClosedAtEnd();
    const QString backup = TableBackups::backUp(ui(), "Students", documentsFolder() + QStringLiteral("/tables"));
    ASSERT_FALSE(backup.isEmpty());
    exec("UPDATE Students SET Phone = '555-0100' WHERE ID = 101");
    Data& w = open();
    w.ShowAll_Action();
    openAccount(w, "102");
    TableBackups::restore(ui(), "Students", backup);
    ASSERT_EQ(students(101, "Phone"), "");
    auto other = otherStation();
    ASSERT_TRUE(other);
    ASSERT_TRUE(other->execute(QStringLiteral("UPDATE Students SET Phone = '555-0199' WHERE ID = 102")));
    w.Phone->setText("555-0102");
    ui().answers.push_back("Cancel");
    w.SaveNew_Action();
    ASSERT_EQ(ui().questions.size(), 1) << ui().messages.join('|').toStdString();
    EXPECT_EQ(ui().questions.first().message, "Changes were made elsewhere to this account since you opened it.");
    EXPECT_EQ(students(102, "Phone"), "555-0199");
}

// Bo left after the backup and Di was given 101; the Account Manager shows Di as the office
// restores the accounts: Di is gone and Bo is back under his own key. Neither Keep Theirs nor
// Overwrite can put Di's form on Bo: the save writes nothing and names the restore.
TEST_F(DataWindow, ASaveForAChildARestoreTookAwayWritesOnNobody)
{
    addStudent(101, "Adams", "Bo", {{"Balance", "20"}, {"Teacher", "Smith"}, {"Status", "P1"}});
    const auto guard = TableBackups::windowClosedAtEnd();
    const QString backup = TableBackups::backUp(ui(), "Students", documentsFolder() + QStringLiteral("/tables"));
    ASSERT_FALSE(backup.isEmpty());
    ASSERT_TRUE(rdb().DeleteRecord("101"));
    addStudent(101, "Cole", "Di", {{"Balance", "20"}, {"Teacher", "Smith"}, {"Status", "P1"}});
    const QString bo = "P1 Adams";
    Data& w = open();
    w.ShowAll_Action();
    openAccount(w, "101");
    ASSERT_EQ(w.Last->text(), "Cole");
    TableBackups::restore(ui(), "Students", backup, "101 Cole, Di");
    w.Status->setText("F");
    w.SaveNew_Action();
    EXPECT_EQ(ui().messages, QStringList{"The accounts were restored from a backup since you opened this account, "
                                         "and the backup holds Adams, Bo under 101; nothing was saved."});
    EXPECT_TRUE(ui().questions.isEmpty());
    EXPECT_EQ(scalar("SELECT Status || ' ' || Last FROM Students WHERE ID = 101"), bo);
}

}  // namespace
