/*
 * Checks the year-end clearing from its wording to its effect on the data. The YearEndSteps
 * functions are tested alone, without a window or database. The fixture then seeds accounts, a
 * family and history around one cut-off day, and the tests tick choices in the window, run the
 * clearing and read the tables back. Answers to questions and file dialogs are queued in ui()
 * before the action that asks for them. A finished or closed window is gone once events have
 * settled, so a test opens a new one to continue. The last tests delete the ZRExternals folder on
 * disk and check that linked files outside it survive.
 */
#include "account_fix_fixture.h"

#include "account_fix/externals_folder.h"
#include "account_fix/year_end_steps.h"

#include "ui/calendar_date_widget.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTextEdit>

#include <initializer_list>
#include <utility>

namespace {

using YearEndSteps::Choice;

// Bit i of the counter ticks choice i, and each ticked choice adds the digit i + 1 in ascending
// order. For bits = 5, choices 0 and 2 are ticked and the text is "13"; 0 gives an empty text and
// 255 gives "12345678".
TEST(YearEndChoice, StepDigitsForEveryCombination)
{
    for (int bits = 0; bits < 256; ++bits) {
        Choice c{};
        QString expected;
        for (int i = 0; i < 8; ++i) {
            c[i] = (bits >> i) & 1;
            if (c[i])
                expected += QString::number(i + 1);
        }
        ASSERT_EQ(YearEndSteps::stepText(c), expected) << bits;
    }
}

// Splits the explanation at its blank lines and compares it piece by piece: eight paragraphs, each
// closed by a blank line, make nine pieces.
TEST(YearEndChoice, ExplanationParagraphs)
{
    Choice none{};
    const QStringList withFamilies = YearEndSteps::explanation(none, true).split(QStringLiteral("\n\n"));
    // Every paragraph, the last too, is followed by the blank line.
    ASSERT_EQ(withFamilies.size(), 9);
    EXPECT_TRUE(withFamilies.last().isEmpty());
    // The paragraphs must come in this order. The two family ones stand at indexes 2 and 3, in the
    // middle, so leaving them out must not disturb the others.
    const YearEndSteps::Option order[] = {YearEndSteps::ClearTotals,  YearEndSteps::Clearbalance,
                                          YearEndSteps::ClearFamTotals, YearEndSteps::ClearFamBal,
                                          YearEndSteps::ClearHistory, YearEndSteps::PostHistoryBalance,
                                          YearEndSteps::ClearSummaries, YearEndSteps::ClearExternals};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(withFamilies[i], YearEndSteps::sentence(order[i], false)) << i;
    EXPECT_TRUE(withFamilies[2].startsWith(QStringLiteral("FAMILY TOTALS will not be cleared")));

    const QString without = YearEndSteps::explanation(none, false);
    // Without the two family paragraphs six remain, which split into seven pieces, the last one
    // empty.
    EXPECT_EQ(without.split(QStringLiteral("\n\n")).size(), 7);
    EXPECT_FALSE(without.contains(QStringLiteral("FAMILY")));

    Choice all{};
    all.fill(true);
    const QString checked = YearEndSteps::explanation(all, true);
    EXPECT_TRUE(checked.startsWith(QStringLiteral("ACCOUNT TOTALS will be cleared for the new year (Best Option).")));
    EXPECT_TRUE(checked.endsWith(QStringLiteral("The ZRExternals folder will be emptied.\n\n")));
}

// Seeds one account in credit (12.5), one in debt (-3.2) and a family holding 40, so that a
// carry-over has to keep the sign and tell accounts from families.
class YearEnd : public AccountFixFixture {
protected:
    void SetUp() override
    {
        AccountFixFixture::SetUp();
        addStudent(1, QStringLiteral("A"), QStringLiteral("a"), {{"Balance", 12.5}, {"Lunches", 30}, {"Status", "F"}});
        addStudent(2, QStringLiteral("B"), QStringLiteral("b"), {{"Balance", -3.2}});
        addFamily(9, QStringLiteral("F"), QStringLiteral("1:1:"), {{"Family_Amt", 40}, {"Dep_Total", "55"}});
        // The rows lie around the start of 2026-06-30: the last second before it, the day without
        // a time, its midnight, and the next day. A cut-off on that day may take the first row
        // alone.
        for (const char* when : {"2026-06-29 23:59:59", "2026-06-30", "2026-06-30 00:00:00", "2026-07-01 08:00:00"})
            exec(QStringLiteral("INSERT INTO History (HistoryID, Trans, TransDate) VALUES (1, 'L', ?)"),
                 {QString::fromUtf8(when)});
    }
    // The family setting has to be in place before the window is opened, because the window keeps
    // the value it found then.
    YearEndClearWnd& open(bool familyBalance)
    {
        a().FamilyBalance = familyBalance;
        return fromMenu<YearEndClearWnd>("UtilitiesYearEnd");
    }
    QString externals() { return QDir(documentsFolder()).filePath(QStringLiteral("ZRExternals")); }
};

TEST_F(YearEnd, WindowExplainsEveryChoice)
{
    YearEndClearWnd& off = open(false);
    EXPECT_FALSE(off.ClearFamTotals->isEnabled());
    EXPECT_FALSE(off.ClearFamBal->isEnabled());
    EXPECT_FALSE(off.StaticText5->isVisibleTo(&off));
    EXPECT_TRUE(off.Explain->toPlainText().isEmpty()) << "built at the first click, not at opening";
    off.ClearHistory->click();
    const QString once = off.Explain->toPlainText();
    EXPECT_TRUE(once.contains(QStringLiteral("HISTORY will be cleared from the date")));
    EXPECT_FALSE(once.contains(QStringLiteral("FAMILY")));
    // Unticking and ticking again must give the same text, which shows that it is rebuilt at each
    // click and not appended to.
    off.ClearHistory->click();
    off.ClearHistory->click();
    EXPECT_EQ(off.Explain->toPlainText(), once);
    // Setting the date is no click on a choice, so the text stays as the last click left it.
    off.HistDate->SetDate(QStringLiteral("2026-06-30"));
    EXPECT_EQ(off.Explain->toPlainText(), once);
    // The setting as it stood when the window opened decides, while the window is open.
    a().FamilyBalance = true;
    // This click rebuilds the text; without it the check below would read the old text and could
    // not notice the changed setting.
    off.ClearTotals->click();
    EXPECT_FALSE(off.Explain->toPlainText().contains(QStringLiteral("FAMILY")));
    off.PushButton1_Action();
    offscreen::settle();
    EXPECT_FALSE(YearEndClearWnd::exists());

    YearEndClearWnd& on = open(true);
    EXPECT_TRUE(on.ClearFamBal->isEnabled());
    on.ClearFamBal->click();
    EXPECT_TRUE(on.Explain->toPlainText().contains(QStringLiteral("You will be clearing FAMILY BALANCES.")));
}

// The carry-over rows must hold 12.50, -3.20 and 40.00 although the balances end at 0. That works
// only if the rows are posted before the balances are cleared; in the other order they would carry
// zeros.
TEST_F(YearEnd, ClearDataAsksFirstThenCarriesTheBalancesBeforeClearingThem)
{
    YearEndClearWnd& w = open(true);
    w.Clearbalance->click();
    w.ClearFamBal->click();
    w.ClearHistory->click();
    w.PostHistoryBalance->click();
    w.HistDate->SetDate(QStringLiteral("2026-06-30"));

    // Cancelled: the question listed the steps, nothing changed, the window stays.
    ui().answers.push_back(QStringLiteral("Cancel"));
    w.Clear_Action();
    ASSERT_EQ(ui().questions.size(), 1);
    const QString listed = ui().questions[0].explanation;
    EXPECT_TRUE(listed.contains(QStringLiteral("Set every student account balance to zero.")));
    EXPECT_TRUE(listed.contains(QStringLiteral("Set every family balance to zero.")));
    EXPECT_TRUE(listed.contains(QStringLiteral("2026-06-30")));
    EXPECT_FALSE(listed.contains(QStringLiteral("account totals")));
    EXPECT_EQ(ui().questions[0].buttons, (QStringList{"Clear Data", "Cancel"}));
    EXPECT_EQ(students(1, QStringLiteral("Balance")), QStringLiteral("12.5"));
    EXPECT_TRUE(YearEndClearWnd::exists());

    // The choices are still ticked after the cancelled question, so a new answer is enough to run
    // the same steps.
    ui().answers.push_back(QStringLiteral("Clear Data"));
    w.Clear_Action();
    offscreen::settle();
    EXPECT_EQ(students(1, QStringLiteral("Balance")), QStringLiteral("0"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT Family_Amt FROM Families")), QStringLiteral("0"));
    EXPECT_EQ(students(1, QStringLiteral("Lunches")), QStringLiteral("30")) << "totals were not chosen";
    EXPECT_EQ(historyRows(QStringLiteral("SELECT HistoryID || '=' || Amount FROM History WHERE Trans = 'Year End "
                                         "Balance' ORDER BY HistoryID")),
              (QStringList{"1=12.50", "2=-3.20", "9=40.00"}));
    // The cut-off day itself is kept, in both spellings of its date; just the row of 23:59:59 the
    // evening before is gone.
    EXPECT_EQ(historyRows(QStringLiteral("SELECT TransDate FROM History WHERE Trans = 'L' ORDER BY TransDate")),
              (QStringList{"2026-06-30", "2026-06-30 00:00:00", "2026-07-01 08:00:00"}));
    EXPECT_EQ(ui().lastMessage(), QStringLiteral("Vacuum complete!"));
    EXPECT_FALSE(YearEndClearWnd::exists());
}

// The question names whole days: the summaries up to and including the cut-off day and the
// history of the days before it, whatever time of day a row carries (a meal summary is stored with
// the time of its posting, a deposit summary with the bare day).
TEST_F(YearEnd, TheCutOffsGoByTheDayWhateverTimeARowCarries)
{
    // With one date for both cut-offs, summaries go through the end of that day and history stops
    // before it. The 11:30 row is the telling one: compared as plain text, "2026-06-30 11:30:00"
    // sorts after "2026-06-30" and would wrongly be kept.
    for (const auto& [type, when] : std::initializer_list<std::pair<const char*, const char*>>{
             {"Lunch", "2026-06-29 12:00:00"},
             {"Lunch", "2026-06-30 11:30:00"},
             {"Deposit", "2026-06-30"},
             {"Lunch", "2026-07-01 00:00:00"},
             {"Deposit", "2026-07-01"}})
        exec(QStringLiteral("INSERT INTO Summaries (Type, Date) VALUES (?, ?)"),
             {QString::fromUtf8(type), QString::fromUtf8(when)});
    YearEndClearWnd& w = open(false);
    w.ClearHistory->click();
    w.ClearSummaries->click();
    w.HistDate->SetDate(QStringLiteral("2026-06-30"));
    w.SummariesDate->SetDate(QStringLiteral("2026-06-30"));
    ui().answers.push_back(QStringLiteral("Clear Data"));
    w.Clear->click();
    offscreen::settle();
    // value(0) gives an empty question when none was asked, so the checks below fail instead of
    // reading past the end of the list.
    const QString asked = ui().questions.value(0).explanation;
    EXPECT_TRUE(asked.contains(QStringLiteral("Delete the monthly summaries up to and including 2026-06-30.")))
        << asked.toStdString();
    EXPECT_TRUE(asked.contains(QStringLiteral("Delete the history of the days before 2026-06-30.")))
        << asked.toStdString();
    EXPECT_EQ(historyRows(QStringLiteral("SELECT Type || ' ' || Date FROM Summaries ORDER BY Type")),
              (QStringList{"Deposit 2026-07-01", "Lunch 2026-07-01 00:00:00"}));
    EXPECT_EQ(historyRows(QStringLiteral("SELECT TransDate FROM History ORDER BY TransDate")),
              (QStringList{"2026-06-30", "2026-06-30 00:00:00", "2026-07-01 08:00:00"}));
    EXPECT_FALSE(YearEndClearWnd::exists());
}

// A clearing run again the same year is told that the carry-over rows are there already; the
// first run of the year (and a run without the carry-over step) hears nothing of it.
TEST_F(YearEnd, ASecondCarryOverThisYearIsSaidBeforeItRuns)
{
    // A carry-over row of the year before, which must not count as one of this year's.
    exec(QStringLiteral("INSERT INTO History (HistoryID, Trans, TransDate) VALUES (1, 'Year End Balance', "
                        "'2025-12-31 10:00:00')"));
    // Ticks one step, cancels the question and returns its explanation. Nothing is posted by
    // asking, and closing the window lets the next call start with no step ticked.
    const auto ask = [&](bool carryOver) {
        YearEndClearWnd& w = open(false);
        if (carryOver)
            w.PostHistoryBalance->click();
        else
            w.ClearTotals->click();
        ui().answers.push_back(QStringLiteral("Cancel"));
        w.Clear_Action();
        const QString said = ui().questions.last().explanation;
        w.PushButton1_Action();
        offscreen::settle();
        return said;
    };
    EXPECT_FALSE(ask(true).contains(QStringLiteral("carry-over rows are already there")));

    YearEndClearWnd& w = open(false);
    w.PostHistoryBalance->click();
    ui().answers.push_back(QStringLiteral("Clear Data"));
    w.Clear_Action();
    offscreen::settle();
    // One row seeded for 2025 and two posted now make three. The family's 40 is not carried, since
    // family balances are off here; the notice below therefore speaks of 2 rows.
    ASSERT_EQ(count(QStringLiteral("SELECT count(*) FROM History WHERE Trans = 'Year End Balance'")), 3);

    const QString again = ask(true);
    EXPECT_TRUE(again.startsWith(QStringLiteral("This year's carry-over rows are already there: 2 \"Year End "
                                                "Balance\" history rows, the latest posted on 2026-12-16.")))
        << again.toStdString();
    EXPECT_FALSE(ask(false).contains(QStringLiteral("carry-over")));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM History WHERE Trans = 'Year End Balance'")), 3);
}

// A file answer without a name must end in the failure message, and the window has to stay usable
// for the second try.
TEST_F(YearEnd, BackupFirst)
{
    YearEndClearWnd& w = open(false);
    ui().fileAnswers.push_back(QString());
    w.BackupBtn->click();
    EXPECT_EQ(ui().lastMessage(), QStringLiteral("The BACKUP File was not created. Try again."));

    const QString file = programFile(QStringLiteral("Backup-2026-12-16.sqlite"));
    ui().fileAnswers.push_back(file);
    w.BackupBtn->click();
    EXPECT_EQ(ui().lastMessage(), QStringLiteral("BACUP File Created!"));
    // Reads the backup file by itself, so the balance has to be in that file and not just in the
    // open database.
    EXPECT_EQ(runSqlite3(file, QStringLiteral("SELECT Balance FROM Students WHERE ID = 1;")).trimmed(),
              QStringLiteral("12.5"));
    EXPECT_TRUE(YearEndClearWnd::exists());
}

TEST_F(YearEnd, ExternalsFolderDeletion)
{
    YearEndClearWnd& w = open(false);
    // No folder: said so, and the program goes on.
    QDir(externals()).removeRecursively();
    ui().answers.push_back(QStringLiteral("Clear Now"));
    w.DeleteExternals_Action();
    // Only server mode speaks of the other stations.
    EXPECT_EQ(ui().questions.last().explanation.contains(QStringLiteral("Other computers")), onServer());
    EXPECT_TRUE(ui().lastMessage().contains(QStringLiteral("nothing to delete")));
    EXPECT_FALSE(a().ending());

    // A link inside the folder goes as a link: what it points to stays.
    QTemporaryDir elsewhere;
    QFile kept(elsewhere.filePath(QStringLiteral("keep.txt")));
    ASSERT_TRUE(kept.open(QIODevice::WriteOnly));
    kept.close();
    ASSERT_TRUE(QDir().mkpath(externals() + QStringLiteral("/Lunch")));
    ASSERT_TRUE(QFile::link(elsewhere.path(), externals() + QStringLiteral("/Lunch/linked")));
    // Switches the server wording on even when the test runs on a data file, so the warning about
    // other computers is checked in both cases.
    a().postgres = true;
    ui().answers.push_back(QStringLiteral("Cancel"));
    w.DeleteExternals_Action();
    EXPECT_TRUE(ui().questions.last().explanation.contains(QStringLiteral("Other computers using Cantora")));
    EXPECT_TRUE(QDir(externals()).exists());

    ui().answers.push_back(QStringLiteral("Clear Now"));
    w.DeleteExternals_Action();
    EXPECT_FALSE(QFileInfo::exists(externals()));
    EXPECT_TRUE(QFile::exists(elsewhere.filePath(QStringLiteral("keep.txt"))));
    EXPECT_TRUE(ui().lastMessage().startsWith(QStringLiteral("The ZRExternals folder was deleted successfully!")));
    // A successful deletion ends the program, unlike the run above that found no folder, so this
    // check comes last.
    EXPECT_TRUE(a().ending());
}

TEST_F(YearEnd, ExternalsFolderInPlaceOfALinkKeepsTheTarget)
{
    QTemporaryDir elsewhere;
    QFile kept(elsewhere.filePath(QStringLiteral("keep.txt")));
    ASSERT_TRUE(kept.open(QIODevice::WriteOnly));
    kept.close();
    // The real folder has to go first, because a link cannot be created under a name that is
    // taken.
    QDir(externals()).removeRecursively();
    ASSERT_TRUE(QFile::link(elsewhere.path(), externals()));
    EXPECT_EQ(ExternalsFolder::clear(), ExternalsFolder::Outcome::Deleted);
    // Asks about the link itself, not its target, so a link left behind would be noticed even if
    // it pointed nowhere.
    EXPECT_FALSE(QFileInfo(externals()).isSymLink());
    EXPECT_TRUE(QFile::exists(elsewhere.filePath(QStringLiteral("keep.txt"))));
}

}  // namespace
