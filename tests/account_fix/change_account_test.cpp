#include "account_fix_fixture.h"
#include "support/table_backups.h"

#include "account_fix/account_corrections.h"

#include <QScopeGuard>

namespace {

class EditAccount : public AccountFixFixture {
protected:
    void SetUp() override
    {
        AccountFixFixture::SetUp();
        addStudent(12, QStringLiteral("Lee"), QStringLiteral("Ann"),
                   {{"Lunches", 40}, {"Breakfasts", 7}, {"Snacks", 0}, {"Milks", 2}, {"Ala_Carte", 3.5},
                    {"Last_Deposit", 20}, {"Last_Deposit_Date", "2026-12-01"},
                    {"Last_Transaction_Date", "2026-12-15"}, {"Balance", 12.5}, {"Status", "F"}});
        addStudent(13, QStringLiteral("Kim"), QStringLiteral("Bo"), {{"Balance", -3.25}, {"Deposit_Total", 5}});
    }
    ChangeAccount& open() { return fromMenu<ChangeAccount>("UtilitiesEditAccount"); }
    void search(ChangeAccount& w, const QString& id)
    {
        w.EditField1->setText(id);
        w.SearchEdit_Action();
    }
    QStringList shown(ChangeAccount& w)
    {
        QStringList out;
        for (QLineEdit* f : w.figureFields())
            out << f->text();
        return out;
    }
    QStringList rows() { return historyRows(QStringLiteral("SELECT Trans || '=' || Amount FROM History ORDER BY rowid")); }
};

TEST_F(EditAccount, SearchShowsTheFiguresMoneyInItsForm)
{
    ChangeAccount& w = open();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("ChangeAccount"));
    EXPECT_FALSE(w.SaveEdit->isEnabled());
    search(w, QStringLiteral("12"));
    EXPECT_EQ(w.EditID->text(), QStringLiteral("12 Ann Lee"));
    EXPECT_EQ(shown(w), (QStringList{"40", "7", "0", "2", "3.5", "20.00", "2026-12-01", "2026-12-15", "12.50", "0.00"}));
    EXPECT_EQ(w.StaticStatus->text(), QStringLiteral("F"));
    EXPECT_EQ(a().Balance, QStringLiteral("12.50"));
    EXPECT_EQ(a().Deposit_Total, QStringLiteral("0.00"));
    EXPECT_TRUE(w.SaveEdit->isEnabled());
    EXPECT_TRUE(w.SaveEdit->isDefault());
    EXPECT_EQ(w.loadedAccount(), 12);
    // Searched again: the same texts, the money form of a money-form text being itself.
    search(w, QStringLiteral("12"));
    EXPECT_EQ(shown(w)[8], QStringLiteral("12.50"));
    search(w, QStringLiteral("13"));
    EXPECT_EQ(shown(w)[8], QStringLiteral("-3.25"));

    // An ID no account has: three beeps, nothing to save, the buffer holds no account.
    for (const char* id : {"99", "", "12a"}) {
        SCOPED_TRACE(id);
        ui().beeps = 0;
        search(w, QLatin1String(id));
        EXPECT_EQ(ui().beeps, 3);
        EXPECT_TRUE(w.EditField1->text().isEmpty());
        EXPECT_TRUE(w.EditID->text().isEmpty());
        EXPECT_TRUE(w.EditBalance->text().isEmpty());
        EXPECT_TRUE(a().ID.isEmpty());
        EXPECT_FALSE(w.SaveEdit->isEnabled());
        EXPECT_EQ(w.loadedAccount(), 0);
    }
    // Save with nothing loaded writes nothing, not even a row under an empty ID.
    w.EditBalance->setText(QStringLiteral("50"));
    w.SaveEdit_Action();
    EXPECT_TRUE(rows().isEmpty());
    EXPECT_EQ(students(13, QStringLiteral("Balance")), QStringLiteral("-3.25"));
}

TEST_F(EditAccount, SaveRecordsEachChangedFieldAndWritesOnlyThoseColumns)
{
    ChangeAccount& w = open();
    // Nothing changed: no row, and a posting made since the search is kept.
    search(w, QStringLiteral("12"));
    exec(QStringLiteral("UPDATE Students SET Balance = 8.25, Milks = 3 WHERE ID = 12"));
    w.SaveEdit_Action();
    EXPECT_TRUE(rows().isEmpty());
    EXPECT_EQ(students(12, QStringLiteral("Balance")), QStringLiteral("8.25"));
    EXPECT_TRUE(w.EditID->text().isEmpty());
    EXPECT_TRUE(shown(w).join(QString()).isEmpty());
    EXPECT_TRUE(w.SearchEdit->isDefault());
    EXPECT_FALSE(w.SaveEdit->isEnabled());

    // Counters store the new value, not a difference; 12.5 typed over 12.50 is a change; a
    // field emptied is logged empty; the rows come in the order of the fields.
    search(w, QStringLiteral("12"));
    w.EditLunch->setText(QStringLiteral("38"));
    w.EditLastDeposit->setText(QString());
    w.EditBalance->setText(QStringLiteral("12.5"));
    w.EditDepositTotal->setText(QStringLiteral("0.00"));  // unchanged
    w.EditMilk->setText(QStringLiteral("3"));             // unchanged as text: "3" was loaded
    ASSERT_TRUE(a().ID == QStringLiteral("12"));
    // Another window loads another account meanwhile: this window still saves account 12.
    ASSERT_TRUE(rdb().GetSingleRecord(QStringLiteral("13")));
    w.SaveEdit_Action();
    EXPECT_EQ(rows(), (QStringList{"CL=38", "CLD=", "CBA=12.5"}));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM History WHERE HistoryID = 12")), 3);
    EXPECT_EQ(students(12, QStringLiteral("Lunches")), QStringLiteral("38"));
    EXPECT_EQ(students(12, QStringLiteral("Last_Deposit_Date")), QString());
    EXPECT_EQ(students(12, QStringLiteral("Balance")), QStringLiteral("12.5"));
    EXPECT_EQ(students(13, QStringLiteral("Lunches")), QString());
    EXPECT_EQ(a().Lunches, QString()) << "the buffer holds account 13 and keeps its values";
}

TEST_F(EditAccount, TextsThatAreNoCountAmountOrDateAreRefusedAndKept)
{
    ChangeAccount& w = open();
    search(w, QStringLiteral("12"));
    struct Case {
        QLineEdit* field;
        const char* typed;
        const char* said;
    };
    for (const Case& c : {Case{w.EditLunch, "forty", "Lunches: \"forty\" is not a whole number"},
                          Case{w.EditMilk, "-1", "Milks: \"-1\" is not a whole number"},
                          Case{w.EditBalance, "7.005", "Balance: The amount \"7.005\""},
                          Case{w.EditAlaCarte, "1e3", "Ala Carte: The amount \"1e3\""},
                          Case{w.EditDepositTotal, "", "Deposit Total: The amount \"\""},
                          Case{w.EditLastDeposit, "abc", "Last Deposit Date: \"abc\" is not a date written as yyyy-mm-dd"},
                          Case{w.EditLastDeposit, "20262026202620262026", "Last Deposit Date: \"20262026202620262026\" is not"},
                          Case{w.EditLastTransDate, "-1", "Last Transaction Date: \"-1\" is not a date"},
                          Case{w.EditLastTransDate, "2026-02-30", "Last Transaction Date: \"2026-02-30\" is no day"},
                          Case{w.EditLastTransDate, "12/31/2026", "Last Transaction Date: \"12/31/2026\" is not a date"}}) {
        SCOPED_TRACE(c.typed);
        const QString before = c.field->text();
        c.field->setText(QLatin1String(c.typed));
        ui().messages.clear();
        w.SaveEdit_Action();
        ASSERT_EQ(ui().messages.size(), 1);
        EXPECT_TRUE(ui().lastMessage().startsWith(QLatin1String(c.said))) << ui().lastMessage().toStdString();
        EXPECT_EQ(c.field->text(), QLatin1String(c.typed));
        EXPECT_EQ(w.loadedAccount(), 12);
        c.field->setText(before);
    }
    EXPECT_TRUE(rows().isEmpty());
    EXPECT_EQ(students(12, QStringLiteral("Lunches")), QStringLiteral("40"));
}

// A posting at another station holds the account: the correction waits a short time, then says
// so; the typed figures stay for another press, which stores them once the posting has ended.
TEST_F(EditAccount, ACorrectionOfAnAccountAPostingHoldsSaysSoAndKeepsTheEdit)
{
    VRN::SaveLockWaitMs = 200;
    const auto usualWait = qScopeGuard([] { VRN::SaveLockWaitMs = 2000; });
    if (onServer())
        exec(QStringLiteral("SET statement_timeout = '20s'"));  // a wait without a bound fails, not hangs
    ChangeAccount& w = open();
    search(w, QStringLiteral("12"));
    w.EditBalance->setText(QStringLiteral("25.00"));
    auto posting = otherStation();
    ASSERT_TRUE(posting && posting->begin());
    ASSERT_TRUE(posting->execute(QStringLiteral("UPDATE Students SET Lunches = Lunches + 1 WHERE ID = 12")));
    w.SaveEdit->click();
    const QString holder = onServer() ? QStringLiteral("Another station is posting a report, importing, restoring or "
                                                       "changing many accounts at the moment")
                                      : QStringLiteral("Another program is using the data file");
    EXPECT_EQ(ui().messages, QStringList{holder + QStringLiteral(", so account 12 could not be saved now. Your "
                                                                 "changes are still in the form: press Save again in "
                                                                 "a moment.")});
    EXPECT_EQ(w.loadedAccount(), 12);
    EXPECT_EQ(w.EditBalance->text(), QStringLiteral("25.00"));
    ASSERT_TRUE(posting->commit());
    w.SaveEdit->click();
    EXPECT_EQ(ui().messages.size(), 1) << ui().lastMessage().toStdString();
    EXPECT_EQ(NumericValue(students(12, QStringLiteral("Balance"))), 25);
    EXPECT_EQ(students(12, QStringLiteral("Lunches")), QStringLiteral("41"));
    EXPECT_EQ(rows(), QStringList{"CBA=25.00"});
}

// A correction typed over a figure that a posting changed since the search: the user is told what
// the window showed and what is stored now, and chooses; a figure changed elsewhere that the user
// left alone is kept without a question.
TEST_F(EditAccount, ACorrectionOverAFigureChangedElsewhereAsksFirst)
{
    struct Case {
        const char* name;
        const char* theirs;  // what the other station stored meanwhile ("" nothing)
        const char* answer;  // "" when no question may come
        const char* balance, *lunches;  // stored afterwards
        int corrections;                // CBA rows afterwards
    };
    const Case cases[] = {
        {"nothing elsewhere", "", "", "25", "40", 1},
        {"a posting to another figure", "Lunches = 41", "", "25", "41", 1},
        {"a posting to the balance, overwrite", "Balance = 17.5, Lunches = 41", "Overwrite", "25", "41", 1},
        {"a posting to the balance, reload", "Balance = 17.5, Lunches = 41", "Reload", "17.5", "41", 0},
        {"a posting to the balance, cancel", "Balance = 17.5, Lunches = 41", "Cancel", "17.5", "41", 0},
    };
    auto other = otherStation();
    ASSERT_TRUE(other && other->isOpen());
    ChangeAccount& w = open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        exec(QStringLiteral("DELETE FROM History"));
        exec(QStringLiteral("UPDATE Students SET Balance = 20, Lunches = 40 WHERE ID = 12"));
        ui().questions.clear();
        search(w, QStringLiteral("12"));
        ASSERT_EQ(w.EditBalance->text(), QStringLiteral("20.00"));
        if (*c.theirs) {
            ASSERT_TRUE(
                other->execute(QStringLiteral("UPDATE Students SET %1 WHERE ID = 12").arg(QLatin1String(c.theirs))));
        }
        w.EditBalance->setText(QStringLiteral("25.00"));
        if (*c.answer)
            ui().answers = {QLatin1String(c.answer)};
        w.SaveEdit_Action();
        EXPECT_EQ(NumericValue(students(12, QStringLiteral("Balance"))), NumericValue(QLatin1String(c.balance)));
        EXPECT_EQ(students(12, QStringLiteral("Lunches")), QLatin1String(c.lunches));
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM History WHERE Trans = 'CBA'")), c.corrections);
        EXPECT_TRUE(ui().messages.isEmpty()) << ui().lastMessage().toStdString();
        const QString answer = QLatin1String(c.answer);
        if (answer.isEmpty()) {
            EXPECT_TRUE(ui().questions.isEmpty());
            EXPECT_EQ(w.loadedAccount(), 0) << "saved: the window is emptied";
            continue;
        }
        ASSERT_EQ(ui().questions.size(), 1);
        const platform::Question& q = ui().questions[0];
        EXPECT_EQ(q.message, QStringLiteral("Changes were made elsewhere to this account since you looked it up."));
        EXPECT_EQ(q.buttons, QStringList({"Overwrite", "Reload", "Cancel"}));
        EXPECT_TRUE(q.explanation.startsWith(QStringLiteral("Balance: 20.00 shown here, 17.50 stored now.\r")))
            << q.explanation.toStdString();
        if (answer == QLatin1String("Overwrite")) {
            EXPECT_EQ(w.loadedAccount(), 0);
        } else if (answer == QLatin1String("Reload")) {
            // The figures as stored now, ready for another correction.
            EXPECT_EQ(w.loadedAccount(), 12);
            EXPECT_EQ(w.EditBalance->text(), QStringLiteral("17.50"));
            EXPECT_EQ(w.EditLunch->text(), QStringLiteral("41"));
        } else {
            // Nothing saved; the window keeps what the user typed.
            EXPECT_EQ(w.loadedAccount(), 12);
            EXPECT_EQ(w.EditBalance->text(), QStringLiteral("25.00"));
        }
    }
    // After a reload, a save with the figures untouched asks nothing and writes nothing.
    ui().questions.clear();
    search(w, QStringLiteral("12"));
    w.SaveEdit_Action();
    EXPECT_TRUE(ui().questions.isEmpty());
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM History")), 0);
}

// A figure whose stored text changed only in a form the window shows alike (an empty counter
// written as 0) is no change: it is neither named in the question nor a reason for one.
TEST_F(EditAccount, AFigureStoredAgainInAnotherFormIsNoChange)
{
    auto other = otherStation();
    ASSERT_TRUE(other && other->isOpen());
    ChangeAccount& w = open();
    struct Case {
        const char* name;
        const char* theirs;
        bool asked;  // Balance named alone
    };
    const Case cases[] = {
        {"an empty counter written as 0", "Milks = 0", false},
        {"and a real change beside it", "Milks = 0, Balance = 17.5", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        exec(QStringLiteral("UPDATE Students SET Milks = NULL, Balance = 20 WHERE ID = 12"));
        ui().questions.clear();
        search(w, QStringLiteral("12"));
        ASSERT_TRUE(w.EditMilk->text().isEmpty());
        ASSERT_TRUE(other->execute(QStringLiteral("UPDATE Students SET %1 WHERE ID = 12").arg(QLatin1String(c.theirs))));
        w.EditMilk->setText(QStringLiteral("3"));
        w.EditBalance->setText(QStringLiteral("25.00"));
        if (c.asked)
            ui().answers = {QStringLiteral("Overwrite")};
        w.SaveEdit_Action();
        EXPECT_EQ(students(12, QStringLiteral("Milks")), QStringLiteral("3"));
        EXPECT_EQ(NumericValue(students(12, QStringLiteral("Balance"))), 25);
        ASSERT_EQ(ui().questions.size(), c.asked ? 1 : 0);
        if (c.asked) {
            EXPECT_EQ(ui().questions[0].explanation.section(QLatin1Char('\r'), 0, 0),
                      QStringLiteral("Balance: 20.00 shown here, 17.50 stored now."));
        }
    }
}

TEST(AccountCorrectionsForm, MoneyForm)
{
    for (const auto& [in, out] : {std::pair{"12.5", "12.50"}, {"20", "20.00"}, {"7.128", "7.13"}, {"", "0.00"},
                                  {"-3.25", "-3.25"}, {"abc", "0.00"}, {"0.5", "0.50"}})
        EXPECT_EQ(AccountCorrections::moneyForm(QLatin1String(in)), QLatin1String(out)) << in;
}

// A correction is written only to the account the search showed: once the office renumbered it
// (or deleted it) and gave the number to a new child with the same figures, nothing is written
// and the user is told plainly.
// The correction goes to the account the search showed, known by its lasting key: renamed or
// renumbered since (even with a new student under its old number) it is still corrected, under its
// number now; deleted and its number given again, nothing is written.
TEST_F(EditAccount, ACorrectionIsWrittenOnlyToTheAccountTheSearchShowed)
{
    struct Case {
        const char* name;
        const char* elsewhere;
        bool reused;
        const char* said;
        qint64 corrected;  // the number whose balance is corrected (0 none)
    };
    const Case cases[] = {
        {"name corrected", "UPDATE Students SET First = 'Anne' WHERE ID = 12", false, "", 12},
        {"renumbered, number given again", "UPDATE Students SET ID = 1012 WHERE ID = 12", true,
         "The account 12 is now numbered 1012; the corrections were saved under 1012.", 1012},
        {"deleted, number given again", "DELETE FROM Students WHERE ID = 12", true,
         "12 is now another student's account; nothing was saved.", 0},
        {"deleted", "DELETE FROM Students WHERE ID = 12", false,
         "There is no account with the ID 12 any more. Nothing was saved.", 0},
    };
    auto office = otherStation();
    ASSERT_TRUE(office && office->isOpen());
    ChangeAccount& w = open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        exec(QStringLiteral("DELETE FROM Students WHERE ID IN (12, 1012)"));
        exec(QStringLiteral("DELETE FROM History"));
        addStudent(12, QStringLiteral("Lee"), QStringLiteral("Ann"), {{"Balance", 0}, {"Lunches", 0}});
        ui().messages.clear();
        search(w, QStringLiteral("12"));
        ASSERT_EQ(w.EditBalance->text(), QStringLiteral("0.00"));
        ASSERT_TRUE(office->execute(QLatin1String(c.elsewhere)));
        if (c.reused) {
            ASSERT_TRUE(office->execute(QStringLiteral(
                "INSERT INTO Students (ID, Last, First, Balance, Lunches) VALUES (12, 'Ray', 'Cy', 0, 0)")));
        }
        w.EditBalance->setText(QStringLiteral("25.00"));
        w.SaveEdit_Action();
        EXPECT_EQ(ui().messages, c.said[0] ? QStringList{QLatin1String(c.said)} : QStringList{});
        EXPECT_TRUE(ui().questions.isEmpty());
        EXPECT_EQ(NumericValue(scalar(QStringLiteral("SELECT Balance FROM Students WHERE Last = 'Lee'"))),
                  c.corrected ? 25 : 0);
        if (c.reused) {
            EXPECT_EQ(NumericValue(scalar(QStringLiteral("SELECT Balance FROM Students WHERE First = 'Cy'"))), 0);
        }
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM History")), c.corrected ? 1 : 0);
        if (c.corrected) {
            EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM History WHERE HistoryID = ?"), {c.corrected}), 1);
        }
    }
}

// The accounts restored from their backup since the search: a figure the restore put back
// otherwise is asked about as the restore's.
TEST_F(EditAccount, AFigureARestoreChangedSinceTheSearchIsAskedAboutAsTheRestores)
{
    const auto guard = TableBackups::windowClosedAtEnd();
    const QString backup =
        TableBackups::backUp(ui(), QStringLiteral("Students"), documentsFolder() + QStringLiteral("/tables"));
    ASSERT_FALSE(backup.isEmpty());
    exec(QStringLiteral("UPDATE Students SET Balance = 30 WHERE ID = 12"));
    ChangeAccount& w = open();
    search(w, QStringLiteral("12"));
    ASSERT_EQ(w.EditBalance->text(), QStringLiteral("30.00"));
    TableBackups::restore(ui(), QStringLiteral("Students"), backup, {},
                          QStringLiteral("The balance of 1 account goes back to the backup's figure, 17.50 less (12 "
                                         "Lee, Ann: 30.00 becomes 12.50); what was posted to it since stays in its "
                                         "history."));

    w.EditBalance->setText(QStringLiteral("40.00"));
    ui().answers.push_back(QStringLiteral("Cancel"));
    w.SaveEdit_Action();
    ASSERT_EQ(ui().questions.size(), 1);
    EXPECT_EQ(ui().questions.first().message,
              QStringLiteral("This account was restored from a backup since you looked it up."));
    EXPECT_TRUE(ui().questions.first().explanation.contains(QStringLiteral("30.00 shown here, 12.50 stored now")))
        << ui().questions.first().explanation.toStdString();
    EXPECT_EQ(scalar(QStringLiteral("SELECT Balance FROM Students WHERE ID = 12")), QStringLiteral("12.5"));
}

// 12 was deleted after the backup and given to Di since; Edit Account looks Di up, and the office
// restores the accounts: Di is gone, Ann is back under 12 with her own key. A figure typed for Di
// is never written onto Ann, and the restore is named.
TEST_F(EditAccount, AFigureTypedForAChildARestoreTookAwayIsWrittenOnNobody)
{
    const auto guard = TableBackups::windowClosedAtEnd();
    const QString backup =
        TableBackups::backUp(ui(), QStringLiteral("Students"), documentsFolder() + QStringLiteral("/tables"));
    ASSERT_FALSE(backup.isEmpty());
    ASSERT_TRUE(rdb().DeleteRecord(QStringLiteral("12")));
    addStudent(12, QStringLiteral("Cole"), QStringLiteral("Di"), {{"Balance", 4}});
    ChangeAccount& w = open();
    search(w, QStringLiteral("12"));
    ASSERT_EQ(w.EditBalance->text(), QStringLiteral("4.00"));
    TableBackups::restore(ui(), QStringLiteral("Students"), backup, QStringLiteral("12 Cole, Di"));

    w.EditBalance->setText(QStringLiteral("40.00"));
    w.SaveEdit_Action();
    EXPECT_EQ(ui().messages, QStringList{QStringLiteral("The accounts were restored from a backup since you looked this "
                                                        "account up, and the backup holds Lee, Ann under 12; nothing was "
                                                        "saved.")});
    EXPECT_TRUE(ui().questions.isEmpty());
    EXPECT_EQ(scalar(QStringLiteral("SELECT Last || ' ' || Balance FROM Students WHERE ID = 12")), QStringLiteral("Lee 12.5"));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM History")), 0);
}

}  // namespace
