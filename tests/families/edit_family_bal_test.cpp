#include "families_fixture.h"
#include "support/table_backups.h"

#include "main_window/menu_commands.h"

#include <QScopeGuard>

namespace {

class BalanceEditor : public FamiliesFixture {
protected:
    void SetUp() override
    {
        FamiliesFixture::SetUp();
        addFamily(20, QStringLiteral("Young"), QStringLiteral("0:"),
                  {{"First", "Pat"}, {"Family_Amt", 7}, {"Dep_Total", "40"}, {"Note", "n"}});
        addFamily(21, QStringLiteral("Other"), QStringLiteral("0:"), {{"Family_Amt", 1}});
    }
    EditFamilyBal& open() { return EditFamilyBal::instance(); }
    void search(EditFamilyBal& w, const QString& id)
    {
        w.EditField1->setText(id);
        w.SearchEdit_Action();
    }
    int corrections() { return count(QStringLiteral("SELECT count(*) FROM History WHERE Trans = 'CFB'")); }
    qint64 balance(qint64 id) { return CentsValue(family(id, QStringLiteral("Family_Amt"))); }
};

TEST_F(BalanceEditor, SearchShowsTheFamilyWithTwoDecimals)
{
    EditFamilyBal& w = open();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Edit Family Balance"));
    struct Case {
        double stored;
        const char* shown;
    };
    for (const Case& c : {Case{12.5, "12.50"}, Case{-3, "-3.00"}, Case{0, "0.00"}, Case{0.05, "0.05"}}) {
        exec(QStringLiteral("UPDATE Families SET Family_Amt = ? WHERE FamilyID = 20"), {c.stored});
        search(w, QStringLiteral("20"));
        EXPECT_EQ(w.EditBalance->text(), QLatin1String(c.shown));
    }
    EXPECT_EQ(w.EditID->text(), QStringLiteral("20 Pat Young"));
    EXPECT_TRUE(w.SaveEdit->isDefault());
    EXPECT_FALSE(w.SearchEdit->isDefault());

    search(w, QStringLiteral("99"));
    EXPECT_EQ(ui().beeps, 3);
    EXPECT_TRUE(w.EditBalance->text().isEmpty());
    EXPECT_TRUE(w.EditID->text().isEmpty());
    EXPECT_TRUE(w.loadedFamily().isEmpty());
}

TEST_F(BalanceEditor, SaveStoresOnlyAChangedAmountAndRecordsIt)
{
    EditFamilyBal& w = open();
    // Unchanged, also when typed differently: nothing is written, so a posting made since the
    // search stays.
    for (const char* typed : {"7.00", "7", " 7.0 "}) {
        SCOPED_TRACE(typed);
        search(w, QStringLiteral("20"));
        exec(QStringLiteral("UPDATE Families SET Family_Amt = 9 WHERE FamilyID = 20"));
        w.EditBalance->setText(QLatin1String(typed));
        w.SaveEdit_Action();
        EXPECT_EQ(balance(20), 900);
        EXPECT_EQ(corrections(), 0);
        EXPECT_TRUE(w.EditField1->text().isEmpty());
        EXPECT_TRUE(w.SearchEdit->isDefault());
        exec(QStringLiteral("UPDATE Families SET Family_Amt = 7 WHERE FamilyID = 20"));
    }

    // A new amount is stored with two decimals and recorded; the rest of the family stays.
    search(w, QStringLiteral("20"));
    w.EditBalance->setText(QStringLiteral("12.5"));
    w.SaveEdit_Action();
    EXPECT_EQ(balance(20), 1250);
    EXPECT_EQ(scalar(QStringLiteral("SELECT Amount FROM History WHERE Trans = 'CFB'")), QStringLiteral("12.50"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT Balance FROM History WHERE Trans = 'CFB'")), QStringLiteral("12.50"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT HistoryID FROM History WHERE Trans = 'CFB'")), QStringLiteral("20"));
    EXPECT_EQ(family(20, QStringLiteral("Dep_Total")), QStringLiteral("40"));
    EXPECT_EQ(family(20, QStringLiteral("Note")), QStringLiteral("n"));
    EXPECT_TRUE(ui().messages.isEmpty());
}

TEST_F(BalanceEditor, InvalidAmountsAreRefusedAndKept)
{
    EditFamilyBal& w = open();
    search(w, QStringLiteral("20"));
    for (const char* typed : {"", "abc", "7.005", "1e3", "12,50", "5-", "10000000"}) {
        SCOPED_TRACE(typed);
        ui().messages.clear();
        w.EditBalance->setText(QLatin1String(typed));
        w.SaveEdit_Action();
        EXPECT_EQ(ui().messages.size(), 1);
        EXPECT_TRUE(ui().lastMessage().startsWith(QStringLiteral("The amount \"") + QLatin1String(typed)));
        EXPECT_EQ(w.EditBalance->text(), QLatin1String(typed));
        EXPECT_EQ(w.loadedFamily(), QStringLiteral("20"));
    }
    EXPECT_EQ(balance(20), 700);
    EXPECT_EQ(corrections(), 0);
}

TEST_F(BalanceEditor, SavesOnlyTheFamilyItLookedUp)
{
    EditFamilyBal& w = open();
    // Save before any search: nothing to write.
    w.EditBalance->setText(QStringLiteral("5"));
    w.SaveEdit_Action();
    EXPECT_EQ(ui().beeps, 1);
    EXPECT_EQ(corrections(), 0);

    search(w, QStringLiteral("20"));
    // Another ID typed without a search, and another family loaded into the shared buffer by
    // another window: the family shown is the one saved.
    w.EditField1->setText(QStringLiteral("21"));
    ASSERT_TRUE(rdb().FamilyGet(QStringLiteral("21")));
    w.EditBalance->setText(QStringLiteral("-2.25"));
    w.SaveEdit_Action();
    EXPECT_EQ(balance(20), -225);
    EXPECT_EQ(balance(21), 100);
    EXPECT_EQ(corrections(), 1);

    // After the save the window holds no family: another save writes nothing.
    w.EditBalance->setText(QStringLiteral("3"));
    w.SaveEdit_Action();
    EXPECT_EQ(corrections(), 1);
    EXPECT_EQ(balance(20), -225);
}

// A balance typed over one that a deposit changed since the search: the user is told both and
// chooses; a plain correction asks nothing.
TEST_F(BalanceEditor, ABalanceChangedElsewhereSinceTheSearchIsToldBeforeItIsReplaced)
{
    struct Case {
        const char* name;
        const char* theirs;  // the balance another station stored meanwhile ("" none)
        const char* answer;  // "" when no question may come
        qint64 cents;        // stored afterwards
        int corrections;     // CFB rows afterwards
    };
    const Case cases[] = {
        {"nothing elsewhere", "", "", 1600, 1},
        {"a deposit, overwrite", "35.5", "Overwrite", 1600, 1},
        {"a deposit, reload", "35.5", "Reload", 3550, 0},
        {"a deposit, cancel", "35.5", "Cancel", 3550, 0},
    };
    auto other = otherStation();
    ASSERT_TRUE(other && other->isOpen());
    WindowDirectory windows;
    ASSERT_TRUE(MenuCommands::run(QStringLiteral("UtilitiesEidtFamilyBalance"), windows));
    settle();
    ASSERT_TRUE(EditFamilyBal::exists());
    EditFamilyBal& w = EditFamilyBal::instance();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        exec(QStringLiteral("DELETE FROM History"));
        exec(QStringLiteral("UPDATE Families SET Family_Amt = 15.5 WHERE FamilyID = 20"));
        ui().questions.clear();
        search(w, QStringLiteral("20"));
        ASSERT_EQ(w.EditBalance->text(), QStringLiteral("15.50"));
        if (*c.theirs) {
            ASSERT_TRUE(other->execute(QStringLiteral("UPDATE Families SET Family_Amt = ? WHERE FamilyID = 20"),
                                       {QString::fromLatin1(c.theirs).toDouble()}));
        }
        w.EditBalance->setText(QStringLiteral("16.00"));
        if (*c.answer)
            ui().answers = {QLatin1String(c.answer)};
        w.SaveEdit_Action();
        EXPECT_EQ(balance(20), c.cents);
        EXPECT_EQ(corrections(), c.corrections);
        EXPECT_EQ(family(20, QStringLiteral("Dep_Total")), QStringLiteral("40"));
        EXPECT_TRUE(ui().messages.isEmpty()) << ui().lastMessage().toStdString();
        const QString answer = QLatin1String(c.answer);
        if (answer.isEmpty()) {
            EXPECT_TRUE(ui().questions.isEmpty());
            EXPECT_TRUE(w.loadedFamily().isEmpty()) << "saved: the window is emptied";
            continue;
        }
        ASSERT_EQ(ui().questions.size(), 1);
        const platform::Question& q = ui().questions[0];
        EXPECT_EQ(q.message, QStringLiteral("Changes were made elsewhere to this family since you looked it up."));
        EXPECT_EQ(q.buttons, QStringList({"Overwrite", "Reload", "Cancel"}));
        EXPECT_TRUE(q.explanation.startsWith(QStringLiteral("Balance: 15.50 shown here, 35.50 stored now.\r")))
            << q.explanation.toStdString();
        if (answer == QLatin1String("Overwrite")) {
            EXPECT_TRUE(w.loadedFamily().isEmpty());
        } else if (answer == QLatin1String("Reload")) {
            EXPECT_EQ(w.loadedFamily(), QStringLiteral("20"));
            EXPECT_EQ(w.EditBalance->text(), QStringLiteral("35.50"));
        } else {
            EXPECT_EQ(w.loadedFamily(), QStringLiteral("20"));
            EXPECT_EQ(w.EditBalance->text(), QStringLiteral("16.00"));
        }
    }
    // After a reload, the balance as shown is saved as a plain correction.
    ui().questions.clear();
    search(w, QStringLiteral("20"));
    w.EditBalance->setText(QStringLiteral("30"));
    w.SaveEdit_Action();
    EXPECT_TRUE(ui().questions.isEmpty());
    EXPECT_EQ(balance(20), 3000);
}

// A posting at another station holds the family: the save waits a short time, then says so; the
// typed balance stays for another press, which stores it once the posting has ended.
TEST_F(BalanceEditor, ASaveOfABalanceAPostingHoldsSaysSoAndKeepsTheEdit)
{
    VRN::SaveLockWaitMs = 200;
    const auto usualWait = qScopeGuard([] { VRN::SaveLockWaitMs = 2000; });
    if (onServer())
        exec(QStringLiteral("SET statement_timeout = '20s'"));  // a wait without a bound fails, not hangs
    WindowDirectory windows;
    ASSERT_TRUE(MenuCommands::run(QStringLiteral("UtilitiesEidtFamilyBalance"), windows));
    settle();
    EditFamilyBal& w = EditFamilyBal::instance();
    search(w, QStringLiteral("20"));
    w.EditBalance->setText(QStringLiteral("9.00"));
    auto posting = otherStation();
    ASSERT_TRUE(posting && posting->begin());
    ASSERT_TRUE(posting->execute(QStringLiteral("UPDATE Families SET Dep_Total = Dep_Total WHERE FamilyID = 20")));
    w.SaveEdit->click();
    const QString holder = onServer() ? QStringLiteral("Another station is posting a report, importing, restoring or "
                                                       "changing many accounts at the moment")
                                      : QStringLiteral("Another program is using the data file");
    EXPECT_EQ(ui().messages, QStringList{holder + QStringLiteral(", so the balance of family 20 could not be saved "
                                                                 "now. Your changes are still in the form: press "
                                                                 "Save again in a moment.")});
    EXPECT_EQ(w.loadedFamily(), QStringLiteral("20"));
    EXPECT_EQ(w.EditBalance->text(), QStringLiteral("9.00"));
    ASSERT_TRUE(posting->commit());
    w.SaveEdit->click();
    EXPECT_EQ(ui().messages.size(), 1) << ui().lastMessage().toStdString();
    EXPECT_EQ(balance(20), 900);
    EXPECT_EQ(corrections(), 1);
}

// The balance is written only to the family the search showed: a family deleted and its number
// given to another household, or deleted alone, gets nothing, and the user is told plainly.
TEST_F(BalanceEditor, ABalanceIsWrittenOnlyToTheFamilyTheSearchShowed)
{
    struct Case {
        const char* name;
        bool reused;
        const char* said;
    };
    const Case cases[] = {
        {"number given to another household", true, "20 is now another family; nothing was saved."},
        {"deleted", false, "No family 20 is stored any more; nothing was saved."},
    };
    auto office = otherStation();
    ASSERT_TRUE(office && office->isOpen());
    EditFamilyBal& w = open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        exec(QStringLiteral("DELETE FROM Families WHERE FamilyID = 20"));
        addFamily(20, QStringLiteral("Young"), QStringLiteral("0:"), {{"First", "Pat"}, {"Family_Amt", 7}});
        ui().messages.clear();
        search(w, QStringLiteral("20"));
        ASSERT_EQ(w.EditBalance->text(), QStringLiteral("7.00"));
        ASSERT_TRUE(office->execute(QStringLiteral("DELETE FROM Families WHERE FamilyID = 20")));
        if (c.reused) {
            ASSERT_TRUE(office->execute(QStringLiteral(
                "INSERT INTO Families (FamilyID, Last, First, Students, Family_Amt) VALUES (20, 'Ng', 'Lu', '0:', 7)")));
        }
        w.EditBalance->setText(QStringLiteral("25.00"));
        w.SaveEdit_Action();
        EXPECT_EQ(ui().messages, QStringList{QLatin1String(c.said)});
        EXPECT_TRUE(ui().questions.isEmpty());
        if (c.reused) {
            EXPECT_EQ(balance(20), 700);
        }
        EXPECT_EQ(corrections(), 0);
    }
    // The household's names corrected at another station: the same family, whose balance is saved.
    exec(QStringLiteral("DELETE FROM Families WHERE FamilyID = 20"));
    addFamily(20, QStringLiteral("Young"), QStringLiteral("0:"), {{"First", "Pat"}, {"Family_Amt", 7}});
    ui().messages.clear();
    search(w, QStringLiteral("20"));
    ASSERT_TRUE(office->execute(QStringLiteral("UPDATE Families SET Last = 'Young-Ng' WHERE FamilyID = 20")));
    w.EditBalance->setText(QStringLiteral("25.00"));
    w.SaveEdit_Action();
    EXPECT_EQ(ui().messages, QStringList{});
    EXPECT_EQ(balance(20), 2500);
    EXPECT_EQ(corrections(), 1);
}

// The families restored from their backup since the search: a balance the restore put back
// otherwise is asked about as the restore's, and a family the backup does not hold is told as
// restored away.
TEST_F(BalanceEditor, ASaveAfterTheFamiliesAreRestoredSaysWhatTheRestoreDid)
{
    const auto guard = TableBackups::windowClosedAtEnd();
    const QString backup =
        TableBackups::backUp(ui(), QStringLiteral("Families"), documentsFolder() + QStringLiteral("/tables"));
    ASSERT_FALSE(backup.isEmpty());
    exec(QStringLiteral("UPDATE Families SET Family_Amt = 9 WHERE FamilyID = 20"));
    EditFamilyBal& w = open();

    search(w, QStringLiteral("20"));
    ASSERT_EQ(w.EditBalance->text(), QStringLiteral("9.00"));
    TableBackups::restore(ui(), QStringLiteral("Families"), backup, {},
                          QStringLiteral("The balance of 1 family goes back to the backup's figure, 2.00 less (20 "
                                         "Young, Pat: 9.00 becomes 7.00); what was posted to it since stays in its "
                                         "history."));
    w.EditBalance->setText(QStringLiteral("25.00"));
    ui().answers.push_back(QStringLiteral("Cancel"));
    w.SaveEdit_Action();
    ASSERT_EQ(ui().questions.size(), 1);
    EXPECT_EQ(ui().questions.first().message, QStringLiteral("This family was restored from a backup since you looked it up."));
    EXPECT_EQ(balance(20), 700);

    addFamily(22, QStringLiteral("New"), QStringLiteral("0:"), {{"Family_Amt", 3}});  // since the backup
    search(w, QStringLiteral("22"));
    ASSERT_EQ(w.EditBalance->text(), QStringLiteral("3.00"));
    TableBackups::restore(ui(), QStringLiteral("Families"), backup, QStringLiteral("22 New"));
    w.EditBalance->setText(QStringLiteral("25.00"));
    w.SaveEdit_Action();
    EXPECT_EQ(ui().messages, QStringList{QStringLiteral("The families were restored from a backup since you looked this "
                                                        "family up, and the backup holds no family 22; nothing was saved.")});
    EXPECT_TRUE(ui().questions.isEmpty());
    EXPECT_EQ(corrections(), 0);
}

// Family 20 was deleted after the backup and its number given to the Coles; the editor shows the
// Coles as the office restores the families: the Coles are gone and the Youngs are back under
// their own key. A balance typed for the Coles is never written onto the Youngs.
TEST_F(BalanceEditor, ABalanceTypedForAFamilyARestoreTookAwayIsWrittenOnNobody)
{
    const auto guard = TableBackups::windowClosedAtEnd();
    const QString backup =
        TableBackups::backUp(ui(), QStringLiteral("Families"), documentsFolder() + QStringLiteral("/tables"));
    ASSERT_FALSE(backup.isEmpty());
    exec(QStringLiteral("DELETE FROM Families WHERE FamilyID = 20"));
    addFamily(20, QStringLiteral("Cole"), QStringLiteral("0:"), {{"Family_Amt", 3}});
    EditFamilyBal& w = open();
    search(w, QStringLiteral("20"));
    ASSERT_EQ(w.EditBalance->text(), QStringLiteral("3.00"));
    TableBackups::restore(ui(), QStringLiteral("Families"), backup, QStringLiteral("20 Cole"));
    w.EditBalance->setText(QStringLiteral("25.00"));
    w.SaveEdit_Action();
    EXPECT_EQ(ui().messages, QStringList{QStringLiteral("The families were restored from a backup since you looked this "
                                                        "family up, and the backup holds Young, Pat under 20; nothing was "
                                                        "saved.")});
    EXPECT_TRUE(ui().questions.isEmpty());
    EXPECT_EQ(balance(20), 700);
    EXPECT_EQ(corrections(), 0);
}

}  // namespace
