/*
 * Runs the Special menu commands, the change of class for a whole list and the delete command
 * against a list of two students with a family between them. Answers to the questions are queued
 * beforehand, the window's callbacks write to a shared log and caption, and the database is read
 * back to see what really changed. A command that is cancelled or refused must leave the records
 * as they were.
 */
#include "../list_reports/list_fixture.h"

#include "list_changes/bulk_changes.h"
#include "list_changes/list_commands.h"

namespace {

class ListCommandTest : public ListFixture {
protected:
    ListCommandTest()
    {
        a().Teachers = QStringList{QString(), "Ames", "Bell"};
        addStudent(101, "Doe", "Jo", "Ames");
        addStudent(102, "Roe", "Al", "Ames");
        // The family sits between the students, so a command that stopped at the first row it
        // cannot use would miss 102.
        window.rows = {listed(101), family("7", "Doe", "Ann"), listed(102)};
        window.setupTeacherChange = [this] { log << "class setup"; };
        window.setupTrackChange = [this] { log << "track setup"; };
        window.emptyTable = [this] { log << "emptied"; };
        window.setCaption = [this](const QString& c) { caption = c; };
        // Logs the caption as it stands during the call, so a case can check it apart from the
        // caption left afterwards.
        window.showPinGenerator = [this] { log << "pins while " + caption; };
    }
    ListCommands::SpecialWindow window;
    QStringList log;
    QString caption;
    QString statuses()
    {
        return scalar("SELECT Status FROM Students WHERE ID = 101") + "," + scalar("SELECT Status FROM Students WHERE ID = 102");
    }
};

TEST_F(ListCommandTest, SpecialMenuAsksFirstAndLeavesTheCaptionAsTheChoiceRequires)
{
    struct Case {
        QString item, answer;
        QStringList log;
        QString caption;
    };
    const QVector<Case> cases = {
        {"Change Class", "Cancel", {}, "Special"},
        {"change track", "Change Track", {"track setup"}, "Special"},
        {"Change Status to P1", "Cancel", {}, "Change Status to P1"},
        {"Move Grades Forward", "Cancel", {}, "Move Grades Forward"},
        {"Generate Random PINs", "", {"pins while Sepcial"}, "Special"},
        {"Change Class", "Change Class", {"class setup"}, "Special"},
    };
    for (const Case& c : cases) {
        // The log starts empty for each case but the caption carries over, so the PIN case also
        // shows it being set back after the cancelled Move Grades Forward.
        log.clear();
        // An empty answer marks the item that asks nothing, which is why six cases give five
        // questions and questions[2] belongs to the status item.
        if (!c.answer.isEmpty())
            ui().answers = {c.answer};
        ListCommands::RunSpecial(c.item, window);
        EXPECT_EQ(log, c.log) << c.item.toStdString();
        EXPECT_EQ(caption, c.caption) << c.item.toStdString();
    }
    ASSERT_EQ(ui().questions.size(), 5);
    EXPECT_EQ(ui().questions[2].buttons, (QStringList{"Change Status to P1", "Cancel", "Make Backkup First"}));
    EXPECT_EQ(ui().questions[2].icon, platform::Icon::Caution);
    EXPECT_EQ(statuses(), "F,F");
}

TEST_F(ListCommandTest, StatusP1OnAMixedListThenTheTableIsEmptied)
{
    ui().answers = {"Change Status to P1"};
    ListCommands::RunSpecial("Change Status to P1", window);
    EXPECT_EQ(statuses(), "P1,P1");
    EXPECT_EQ(log, QStringList{"emptied"});
    EXPECT_EQ(caption, "Special");
    EXPECT_TRUE(ui().messages.isEmpty());
}

TEST_F(ListCommandTest, BackupFirstChangesNothing)
{
    ui().answers = {"Make Backkup First"};
    ui().fileAnswers = {QString()};  // the save dialog cancelled: no backup, no further message
    ListCommands::RunSpecial("Change Status to P1", window);
    EXPECT_EQ(statuses(), "F,F");
    EXPECT_EQ(caption, "Special");
    EXPECT_TRUE(ui().messages.isEmpty());

    ui().answers = {"Make Backup First"};
    ui().fileAnswers = {QString()};
    // Here a cancelled save dialog does give a message, and the delete stops with both students
    // still stored.
    EXPECT_FALSE(ListCommands::RunDelete("Students", {student("101", "Doe", "Jo")}));
    EXPECT_EQ(ui().lastMessage(), "The BACKUP File was not created. Try again.");
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM Students WHERE ID > 0"), "2");
}

TEST_F(ListCommandTest, ChangeAllNeedsAValidChoice)
{
    // The first two calls pass a text that is not a usable choice, the third a real class but no
    // kind of change.
    EXPECT_FALSE(ListCommands::RunChangeAll("Class", "Class List", window.rows));
    EXPECT_FALSE(ListCommands::RunChangeAll("Track", "Choose A Track", window.rows));
    EXPECT_FALSE(ListCommands::RunChangeAll("", "Bell", window.rows));
    EXPECT_TRUE(ui().messages.isEmpty());
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM History"), "0");

    EXPECT_TRUE(ListCommands::RunChangeAll("Class", "Bell", window.rows));
    EXPECT_EQ(ui().messages, QStringList{"The class has been change."});
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM Students WHERE Teacher = 'Bell'"), "2");
    // One History row for each student moved; the family in the list adds none.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM History WHERE Trans = 'CT'"), "2");
}

TEST_F(ListCommandTest, DeleteAsksThenRefusesAMixedListAndDeletesAStudentList)
{
    // One answer for each of the three calls. The question comes before the check of the list: if
    // the mixed list were refused first, Cancel would still be waiting for the last call and 102
    // would not be deleted.
    ui().answers = {"Cancel", "Delete Records", "Delete Records"};
    EXPECT_FALSE(ListCommands::RunDelete("Students", window.rows));
    EXPECT_FALSE(ListCommands::RunDelete("Students", window.rows));
    EXPECT_EQ(ui().lastMessage(), ListChanges::RefusalMessage(ListChanges::DeleteRefusal::NotStudents));
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM Students WHERE ID > 0"), "2");
    EXPECT_TRUE(ListCommands::RunDelete("Students", {listed("102")}));
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM Students WHERE ID > 0"), "1");
    EXPECT_EQ(ui().questions[0].message,
              "Completing this action will permanently  delete all shown accounts from your program?");
}

}  // namespace
