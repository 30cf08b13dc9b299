// Two stations edit the same account or family: a save writes what its user changed, and a
// change the other station made since the form loaded the record is told, never lost unseen.
#include "accounts/data_window_fixture.h"
#include "families/families_fixture.h"

namespace {

const QString kAccountChanged = QStringLiteral("Changes were made elsewhere to this account since you opened it.");
const QString kFamilyChanged = QStringLiteral("Changes were made elsewhere to this family since you opened it.");

class AccountEdits : public DataWindowFixture {
protected:
    void SetUp() override
    {
        DataWindowFixture::SetUp();
        addStudent(25, "Lee", "Ann",
                   {{"Teacher", "Smith"}, {"Address", "1 Elm"}, {"Status", "P1"}, {"Balance", "10"}, {"Phone", "555"}});
        other = otherStation();
        ASSERT_TRUE(other && other->isOpen());
    }
    void elsewhere(const QString& sql) { ASSERT_TRUE(other->execute(sql)) << other->errorMessage().toStdString(); }
    std::unique_ptr<db::Connection> other;
};

TEST_F(AccountEdits, ASaveWritesWhatItsUserChangedAndAsksWhenAnotherStationChangedTheAccount)
{
    struct Case {
        const char* name;
        const char* theirs;  // what the other station stored meanwhile ("" nothing)
        const char* answer;  // "" when no question may come
        const char* teacher, *address;  // stored afterwards
    };
    const Case cases[] = {
        // What the issue saw: the teacher set there was gone after this station's address save.
        {"different fields, keep theirs", "Teacher = 'Jones'", "Keep Theirs", "Jones", "9 Oak"},
        {"different fields, overwrite", "Teacher = 'Jones'", "Overwrite", "Jones", "9 Oak"},
        {"different fields, reload", "Teacher = 'Jones'", "Reload", "Jones", "1 Elm"},
        {"same field, keep theirs", "Address = '5 Pine'", "Keep Theirs", "Smith", "5 Pine"},
        {"same field, overwrite", "Address = '5 Pine'", "Overwrite", "Smith", "9 Oak"},
        {"same field, reload", "Address = '5 Pine'", "Reload", "Smith", "5 Pine"},
        // Cancel, Escape and the close box save nothing; the form keeps the user's edit.
        {"same field, cancel", "Address = '5 Pine'", "Cancel", "Smith", "5 Pine"},
        {"different fields, escape", "Teacher = 'Jones'", "<Escape>", "Jones", "1 Elm"},
        // A posting writes no form column: it is kept without a question.
        {"a posting meanwhile", "Balance = 7.5", "", "Smith", "9 Oak"},
    };
    Data& w = open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        exec("UPDATE Students SET Teacher = 'Smith', Address = '1 Elm', Balance = 10 WHERE ID = 25");
        ui().questions.clear();
        ui().messages.clear();
        openAccount(w, "25");
        elsewhere(QStringLiteral("UPDATE Students SET %1 WHERE ID = 25").arg(QLatin1String(c.theirs)));
        w.Address->setText("9 Oak");
        if (*c.answer)
            ui().answers = {QLatin1String(c.answer)};
        w.SaveNew_Action();
        EXPECT_EQ(students(25, "Teacher"), QLatin1String(c.teacher));
        EXPECT_EQ(students(25, "Address"), QLatin1String(c.address));
        EXPECT_EQ(students(25, "Phone"), "555");
        if (QLatin1String(c.name) == QLatin1String("same field, keep theirs")) {
            // The user's address was not written, and the user is told.
            EXPECT_EQ(ui().messages.size(), 1);
            EXPECT_TRUE(ui().lastMessage().startsWith("The account 25 was not saved: another station changed Address"))
                << ui().lastMessage().toStdString();
        } else {
            EXPECT_TRUE(ui().messages.isEmpty()) << ui().lastMessage().toStdString();
        }
        if (!*c.answer) {
            EXPECT_TRUE(ui().questions.isEmpty());
            EXPECT_EQ(students(25, "Balance"), "7.5");
            continue;
        }
        ASSERT_EQ(ui().questions.size(), 1);
        EXPECT_EQ(ui().questions[0].message, kAccountChanged);
        EXPECT_EQ(ui().questions[0].buttons, QStringList({"Keep Theirs", "Reload", "Overwrite", "Cancel"}));
        // Named as the form captions it.
        const QString column = QString(QLatin1String(c.theirs)).section(' ', 0, 0);
        EXPECT_TRUE(ui().questions[0].explanation.startsWith(
            QStringLiteral("Changed there: ") + (column == "Teacher" ? QStringLiteral("Class") : column) + "."));
        if (QLatin1String(c.answer) == QLatin1String("Cancel") || QLatin1String(c.answer) == ScriptedUi::Escape) {
            EXPECT_EQ(w.OpenRecord, "25");
            EXPECT_EQ(w.Address->text(), "9 Oak");
            EXPECT_TRUE(w.ID->isReadOnly());
        } else if (QLatin1String(c.answer) == QLatin1String("Reload")) {
            // The form shows the account as stored now; the user's change is gone from it.
            EXPECT_EQ(w.OpenRecord, "25");
            EXPECT_EQ(w.Address->text(), QLatin1String(c.address));
            EXPECT_EQ(w.Teacher->currentText(), QLatin1String(c.teacher));
        } else {
            EXPECT_TRUE(w.OpenRecord.isEmpty()) << "saved: the form is cleared";
        }
    }
}

// The class change row is written only with a class that was stored.
TEST_F(AccountEdits, KeepingTheirClassWritesNoChangeRowForIt)
{
    Data& w = open();
    openAccount(w, "25");
    elsewhere("UPDATE Students SET Teacher = 'Brown' WHERE ID = 25");
    w.Teacher->setEditText("Jones");
    ui().answers = {QStringLiteral("Keep Theirs")};
    w.SaveNew_Action();
    EXPECT_EQ(students(25, "Teacher"), "Brown");
    EXPECT_EQ(count("SELECT COUNT(*) FROM History WHERE Trans = 'CT'"), 0);

    openAccount(w, "25");
    elsewhere("UPDATE Students SET Teacher = 'Brown2' WHERE ID = 25");
    w.Teacher->setEditText("Jones");
    ui().answers = {QStringLiteral("Overwrite")};
    w.SaveNew_Action();
    EXPECT_EQ(students(25, "Teacher"), "Jones");
    EXPECT_EQ(count("SELECT COUNT(*) FROM History WHERE Trans = 'CT'"), 1);
}

class FamilyEdits : public FamiliesFixture {
protected:
    void SetUp() override
    {
        FamiliesFixture::SetUp();
        addStudent(5, "Kay", "Bo", {{"FamilyID", 40}});
        addStudent(6, "Kay", "Cy", {{"FamilyID", 40}});
        addFamily(40, "Kay", "2:5:6:", {{"First", "Di"}, {"Phone", "111"}});
        other = otherStation();
        ASSERT_TRUE(other && other->isOpen());
    }
    void elsewhere(const QString& sql) { ASSERT_TRUE(other->execute(sql)) << other->errorMessage().toStdString(); }
    std::unique_ptr<db::Connection> other;
};

// What the issue saw: member 6 taken off at one station came back with the other station's phone
// save, and still pointed at the family.
TEST_F(FamilyEdits, AMemberTakenOffElsewhereIsNeverRestoredFromAStaleList)
{
    Families& w = open();
    for (const char* answer : {"Keep Theirs", "Overwrite", "Reload"}) {
        SCOPED_TRACE(answer);
        exec("UPDATE Families SET Students = '2:5:6:', Phone = '111' WHERE FamilyID = 40");
        exec("UPDATE Students SET FamilyID = 40 WHERE ID IN (5, 6)");
        ui().questions.clear();
        openFamily(w, "40");
        ASSERT_EQ(w.memberIDs(), QStringList({"5", "6"}));
        elsewhere("UPDATE Families SET Students = '1:5:' WHERE FamilyID = 40");
        elsewhere("UPDATE Students SET FamilyID = 0 WHERE ID = 6");
        w.PhoneEF->setText("222");
        ui().answers = {QLatin1String(answer)};
        w.AddFamily_Action();
        ASSERT_EQ(ui().questions.size(), 1);
        EXPECT_EQ(ui().questions[0].message, kFamilyChanged);
        EXPECT_TRUE(ui().questions[0].explanation.startsWith("Changed there: Sibling ID's."));
        EXPECT_EQ(family(40, "Students"), "1:5:");
        EXPECT_EQ(students(6, "FamilyID"), "0");
        EXPECT_EQ(students(5, "FamilyID"), "40");
        const bool reload = QLatin1String(answer) == QLatin1String("Reload");
        EXPECT_EQ(family(40, "Phone"), reload ? "111" : "222");
        if (reload) {
            EXPECT_EQ(w.memberIDs(), QStringList({"5"}));
        }
        EXPECT_TRUE(ui().messages.isEmpty()) << ui().lastMessage().toStdString();
    }
}

// The user's own member change is stored, with the other station's phone kept.
TEST_F(FamilyEdits, TheUsersMemberChangeIsStoredAndTheirPhoneKept)
{
    Families& w = open();
    openFamily(w, "40");
    elsewhere("UPDATE Families SET Phone = '333' WHERE FamilyID = 40");
    w.ListStudents->SetListIndex(1);
    w.ListStudents_DoubleClick();  // member 6 off
    ui().answers = {QStringLiteral("Keep Theirs")};
    w.AddFamily_Action();
    EXPECT_EQ(family(40, "Students"), "1:5:");
    EXPECT_EQ(family(40, "Phone"), "333");
    EXPECT_EQ(students(6, "FamilyID"), "0");
    EXPECT_EQ(students(5, "FamilyID"), "40");

    // With no change elsewhere, no question.
    openFamily(w, "40");
    w.PhoneEF->setText("444");
    w.AddFamily_Action();
    EXPECT_EQ(family(40, "Phone"), "444");
    EXPECT_EQ(ui().questions.size(), 1);
}

// The question names the fields the other station really changed, as the form captions them. A
// form save there writes the block flags and the status in its own form: that alone is no change.
TEST_F(AccountEdits, TheQuestionNamesWhatReallyChangedThereByTheFormsCaptions)
{
    struct Case {
        const char* theirs;
        const char* named;
    };
    const Case cases[] = {
        {"Address = '5 Pine', Block_Activity = '0*0*0*0*', Status = 'P1', FamilyID = 0", "Address"},
        {"Pin = '99', Teacher = 'Jones', Block_Activity = '1*0*0*0*'", "Block Activity, PIN #, Class"},
        {"Note = 'nuts', State = 'MN', EnrollmentDate = '2026-09-01'", "Notes, ST, Enrollment Date"},
    };
    Data& w = open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.theirs);
        exec("UPDATE Students SET Address = '1 Elm', Block_Activity = '', Status = 'p1', FamilyID = NULL, Pin = '', "
             "Teacher = 'Smith', Note = '', State = '', EnrollmentDate = '' WHERE ID = 25");
        ui().questions.clear();
        openAccount(w, "25");
        elsewhere(QStringLiteral("UPDATE Students SET %1 WHERE ID = 25").arg(QLatin1String(c.theirs)));
        w.Phone->setText("777");
        ui().answers = {QStringLiteral("Keep Theirs")};
        w.SaveNew_Action();
        ASSERT_EQ(ui().questions.size(), 1);
        EXPECT_TRUE(ui().questions[0].explanation.startsWith(QStringLiteral("Changed there: ") +
                                                              QLatin1String(c.named) + QStringLiteral(".\r")))
            << ui().questions[0].explanation.toStdString();
        EXPECT_EQ(students(25, "Phone"), "777");
    }
}

TEST_F(FamilyEdits, TheQuestionNamesWhatReallyChangedThereByTheFormsCaptions)
{
    struct Case {
        const char* theirs;
        const char* named;
    };
    const Case cases[] = {
        {"Address = '2 Oak', FamilyPIN = '1234', Status = 'R'", "Address"},
        {"FamilyPIN = '77', Email = 'x@y.org', Students = '1:5:'", "Email, Sibling ID's, PIN"},
    };
    Families& w = open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.theirs);
        exec("UPDATE Families SET Address = '', FamilyPIN = '12 34', Status = 'r', Email = '', Students = '2:5:6:' "
             "WHERE FamilyID = 40");
        ui().questions.clear();
        openFamily(w, "40");
        elsewhere(QStringLiteral("UPDATE Families SET %1 WHERE FamilyID = 40").arg(QLatin1String(c.theirs)));
        w.PhoneEF->setText("222");
        ui().answers = {QStringLiteral("Keep Theirs")};
        w.AddFamily_Action();
        ASSERT_EQ(ui().questions.size(), 1);
        EXPECT_TRUE(ui().questions[0].explanation.startsWith(QStringLiteral("Changed there: ") +
                                                              QLatin1String(c.named) + QStringLiteral(".\r")))
            << ui().questions[0].explanation.toStdString();
        EXPECT_EQ(family(40, "Phone"), "222");
    }
}

}  // namespace
