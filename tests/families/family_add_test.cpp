// The Family Manager's Add gives a number to one household only, and asks only about what a record
// that went left under it, in that record's own words.
#include "families_fixture.h"
#include "support/family_resync.h"
#include "support/offscreen.h"

#include <QScopeGuard>

namespace {

class FamilyAdd : public FamiliesFixture {
protected:
    // Types a new family into the form and presses Add Family.
    static void add(Families& w, const QString& id, const QString& last)
    {
        w.FamilyIDEF->setText(id);
        w.LastEf->setText(last);
        w.AddFamily->click();
    }
};

// Another station (or a restore) gives the number while this one's question about what was left
// under it is open: the Add is told so in words, the form keeps what was typed, and the number
// names the one record the other stored.
TEST_F(FamilyAdd, ANumberGivenElsewhereMeanwhileIsToldAndNothingIsStoredTwice)
{
    auto other = otherStation();
    ASSERT_TRUE(other && other->isOpen());
    struct Case {
        const char* name;
        const char* elsewhere;
        const char* givenTo;
    };
    const Case cases[] = {
        {"another household", "INSERT INTO Families (FamilyID, Last, Students) VALUES (800, 'Other', '0:')",
         "another family"},
        {"an account", "INSERT INTO Students (ID, Last, First, FamilyID) VALUES (800, 'Kid', 'Other', 0)",
         "an account"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        exec(QStringLiteral("DELETE FROM Families"));
        exec(QStringLiteral("DELETE FROM Students WHERE ID = 800"));
        exec(QStringLiteral("DELETE FROM History"));
        exec(QStringLiteral("INSERT INTO History (HistoryID, Trans, Amount) VALUES (800, 'D', '20')"));
        Families& w = open();
        ui().messages.clear();
        ui().questions.clear();
        ui().answers = {QStringLiteral("Add Family")};
        ui().whileAsking = [&](const platform::Question&) {
            ASSERT_TRUE(other->execute(QLatin1String(c.elsewhere))) << other->errorMessage().toStdString();
        };
        add(w, QStringLiteral("800"), QStringLiteral("Mine"));
        ui().whileAsking = nullptr;
        ASSERT_EQ(ui().questions.size(), 1);
        EXPECT_EQ(ui().messages, QStringList{VRN::NumberJustGiven(QStringLiteral("family ID 800"),
                                                                  QLatin1String(c.givenTo),
                                                                  QStringLiteral("this family"))});
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Families WHERE FamilyID = 800 AND Last = 'Mine'")), 0);
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Families WHERE FamilyID = 800")),
                  QLatin1String(c.givenTo) == QLatin1String("another family") ? 1 : 0);
        EXPECT_EQ(w.FamilyIDEF->text(), QStringLiteral("800"));
        EXPECT_EQ(w.LastEf->text(), QStringLiteral("Mine"));
        EXPECT_EQ(w.AddFamily->text(), QStringLiteral("Add Family"));
        offscreen::deleteWorkingWindows();
        settle();
    }
}

// What the Add asks about a number, by what stands under it: only what a record gone left (its
// history) or money that no family holds (a pending deposit, told as what it is and what the next
// deposit report does with it); a child linked through her FamilyID box before the household was
// made is no record gone: she stays linked to the new household and stands in its list.
TEST_F(FamilyAdd, TheQuestionTellsOnlyWhatARecordGoneLeftAndWhatAPendingDepositIs)
{
    struct Case {
        const char* name;
        QStringList planted;
        const char* message;  // "" when no question may come
        const char* explanation;
    };
    const Case cases[] = {
        {"a child linked through her FamilyID box",
         {"INSERT INTO Students (ID, Last, First, FamilyID) VALUES (101, 'Renn', 'Ada', 57)"}, "", ""},
        {"history of a record gone",
         {"INSERT INTO History (HistoryID, Trans, Amount) VALUES (57, 'D', '20')",
          "INSERT INTO Students (ID, Last, First, FamilyID) VALUES (101, 'Renn', 'Ada', 57)"},
         "The family ID 57 still has 1 history row from an account or family that was deleted.",
         "If you add this family with this ID, that will be shown as its own. Choose another ID to keep the two "
         "apart."},
        {"a pending deposit that no family holds",
         {"INSERT INTO Meal (MealID, MealName, MealAmt, MealTrans, MealType, MealDate) "
          "VALUES ('F57', 'Renn, Ada', '20', 0, 'D', '2026-12-16 10:05:00')"},
         "The family ID 57 has 1 pending deposit that no family holds, which the next report posts to the family "
         "given the ID: a deposit of 20.00 for Renn, Ada, entered 2026-12-16 10:05:00 (credited by the deposit "
         "report).",
         "If you add this family with this ID, those deposits will be credited to it. Choose another ID to keep them "
         "apart."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        exec(QStringLiteral("DELETE FROM Families"));
        exec(QStringLiteral("DELETE FROM Students"));
        exec(QStringLiteral("DELETE FROM History"));
        exec(QStringLiteral("DELETE FROM Meal"));
        for (const QString& sql : c.planted)
            exec(sql);
        for (const bool cancel : {true, false}) {
            if (!*c.message && cancel)
                continue;
            Families& w = open();
            ui().messages.clear();
            ui().questions.clear();
            if (*c.message)
                ui().answers = {cancel ? QStringLiteral("Cancel") : QStringLiteral("Add Family")};
            add(w, QStringLiteral("57"), QStringLiteral("Renn"));
            if (*c.message) {
                ASSERT_EQ(ui().questions.size(), 1);
                EXPECT_EQ(ui().questions[0].message, QLatin1String(c.message));
                EXPECT_EQ(ui().questions[0].explanation, QLatin1String(c.explanation));
            } else {
                EXPECT_TRUE(ui().questions.isEmpty()) << ui().questions.value(0).message.toStdString();
            }
            // The child linked to the number before is the new household's member: its list names
            // her, so that the resynchronisation keeps her link.
            const bool linked = !c.planted.filter(QStringLiteral("INTO Students")).isEmpty();
            EXPECT_EQ(ui().messages,
                      linked && !cancel ? QStringList{QStringLiteral("Account 101 was linked to this family's number "
                                                                     "already, and the family lists it among its "
                                                                     "members now.")}
                                        : QStringList{})
                << ui().lastMessage().toStdString();
            EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Families WHERE FamilyID = 57")), cancel ? 0 : 1);
            offscreen::deleteWorkingWindows();
            settle();
            if (linked && !cancel) {
                EXPECT_EQ(family(57, QStringLiteral("Students")), QStringLiteral("1:101:"));
                EXPECT_TRUE(pressResynchronizeAndClose());
                EXPECT_EQ(students(101, QStringLiteral("FamilyID")), QStringLiteral("57"));
                EXPECT_EQ(family(57, QStringLiteral("Students")), QStringLiteral("1:101:"));
            }
        }
    }
}

// Another station holds the families for adding (its own Add, or a restore) longer than an Add
// waits: nothing is added, the user is told who holds them, and the next press adds.
TEST_F(FamilyAdd, AnAddThatWaitedTooLongForAnotherAddOrARestoreSaysSoAndAddsAtTheNextPress)
{
    auto other = otherStation();
    ASSERT_TRUE(other && other->isOpen());
    const int wait = VRN::SaveLockWaitMs;
    VRN::SaveLockWaitMs = 300;
    const auto restoreWait = qScopeGuard([wait] { VRN::SaveLockWaitMs = wait; });
    ASSERT_TRUE(other->begin());
    ASSERT_TRUE(other->holdForAdding(QStringLiteral("Families"))) << other->errorMessage().toStdString();
    Families& w = open();
    add(w, QStringLiteral("800"), QStringLiteral("Mine"));
    const QString held = (onServer() ? QStringLiteral("Another station is adding, importing or restoring accounts or "
                                                      "families at the moment")
                                     : QStringLiteral("Another program is using the data file")) +
                         QStringLiteral(", so the family 800 could not be added now. The form still holds what you "
                                        "entered: press Add Family again in a moment.");
    EXPECT_EQ(ui().messages, QStringList{held});
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Families WHERE FamilyID = 800")), 0);
    EXPECT_EQ(w.LastEf->text(), QStringLiteral("Mine"));

    ASSERT_TRUE(other->rollback());
    ui().messages.clear();
    w.AddFamily->click();
    EXPECT_TRUE(ui().messages.isEmpty()) << ui().lastMessage().toStdString();
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Families WHERE FamilyID = 800 AND Last = 'Mine'")), 1);
}

}  // namespace
