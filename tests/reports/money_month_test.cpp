// One worked month with a family, from the deposit and lunch reports to the printed money
// summary: every total of the statement adds up from its rows and agrees with the balances in
// the data file.
#include "main_window/launcher_windows_gui.h"
#include "platform/printer.h"
#include "reports/deposit_posting.h"
#include "reports/meal_report_fixture.h"
#include "store/row_table.h"
#include "summaries/summaries_window.h"
#include "support/offscreen.h"
#include "support/pdf_pages.h"

#include <QComboBox>
#include <QPushButton>

namespace {

class MoneyMonth : public MealReportFixture {
protected:
    void SetUp() override
    {
        MealReportFixture::SetUp();
        clock().set(QDateTime(QDate(2026, 9, 25), QTime(15, 0)));
        for (const char* sub : {"RptBackup", "Deposit"})
            QDir().mkpath(a().ExternalsLocation + QLatin1String(sub));
        QDir().mkpath(documentsFolder() + QStringLiteral("/print"));
        auto pdf = std::make_unique<platform::PdfPrinter>(documentsFolder() + QStringLiteral("/print"));
        printer = pdf.get();
        a().setPrinter(std::move(pdf));
        a().SchoolName = QStringLiteral("Hillside");
        a().FamilyBalance = true;
        a().QEVdeposit = false;
    }
    void TearDown() override
    {
        offscreen::deleteWorkingWindows();
        offscreen::settle();
    }

    // The deposit report over every pending deposit, dated the day; its printed report.
    PdfPages postDeposits(const QString& day)
    {
        a().Which = QStringLiteral("Deposit");
        VectorRowTable list;
        rdb().DepLoadReport(list);
        DepositPosting run;
        run.Dtable = &list;
        run.reportDateText = day;
        EXPECT_TRUE(run.Continue1_Action());
        EXPECT_TRUE(run.committed());
        return printer->files.isEmpty() ? PdfPages{} : readPdf(printer->files.last());
    }
    void deposit(const QString& id, const QString& amount)
    {
        ASSERT_GT(rdb().AddMealRecord(QStringLiteral("D"), amount, id, QStringLiteral("Name ") + id, 0,
                                      QStringLiteral("2026-09-02 08:00:00"), ++m_number, QString()),
                  0);
    }
    void postLunches(const QDate& day)
    {
        a().Which = QStringLiteral("Lunch Report");
        RecordingPosting run;
        load(run);
        run.CalendarDate1 = day;
        run.AutoDeposit = false;
        ASSERT_TRUE(run.ContinueMealReport_Action());
    }
    qint64 sumOf(const QString& sql) { return CentsValue(scalar(sql)); }

    platform::PdfPrinter* printer = nullptr;
};

// The figures of a printed line after its label (the label's words dropped), in cents.
QVector<qint64> figures(const QString& line, int labelWords)
{
    QVector<qint64> out;
    const QStringList words = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (int i = labelWords; i < words.size(); ++i)
        out << CentsValue(words[i]);
    return out;
}

TEST_F(MoneyMonth, EveryTotalOfTheMoneySummaryAddsUpAndMatchesTheBalances)
{
    // Ann (Pay 1) eats on her family's account; Bob (Reduced) pays for himself. The family, made
    // in the family manager, has no status.
    addStudent(101, "Ames", "Ann", {{"Status", "P1"}, {"Balance", "0"}, {"FamilyID", 501}});
    addStudent(102, "Bell", "Bob", {{"Status", "R"}, {"Balance", "0"}});
    addFamily(501, "Ames", "1:101:", {{"Family_Amt", "0"}});

    // Deposits: to Ann 30.00, to Bob 5.00, to the family 40.00.
    deposit("101", "30.00");
    deposit("102", "5.00");
    deposit("F501", "40.00");
    const PdfPages taken = postDeposits(QStringLiteral("2026-09-02"));
    EXPECT_EQ(taken.lineAt(1, 104), "Pay 1 30.00");
    EXPECT_EQ(taken.lineAt(1, 80), "Reduced 5.00");
    EXPECT_EQ(taken.lineAt(1, 200), "Other Status 40.00");  // the family's deposit, in no category
    EXPECT_EQ(taken.lineAt(1, 222), "DEPOSIT TOTAL 75.00");

    // Two lunches for Ann, charged to the family at 2.50; one for Bob at 0.40.
    sale("101", "1");
    sale("101", "1");
    sale("102", "1");
    postLunches(QDate(2026, 9, 3));
    EXPECT_EQ(CentsValue(scalar("SELECT Family_Amt FROM Families WHERE FamilyID = 501")), 3500);

    // Ann's 30.00 moved to the family: no money taken in, and the report says what it is.
    rdb().MoveMoney();
    const PdfPages moved = postDeposits(QStringLiteral("2026-09-04"));
    EXPECT_EQ(moved.lineAt(1, 104), "Pay 1 .00");
    EXPECT_EQ(moved.lineAt(1, 222), "DEPOSIT TOTAL .00");
    EXPECT_EQ(moved.lineAt(1, 246), "Moved to family accounts 30.00");
    EXPECT_TRUE(moved.lineAt(1, 200).isEmpty()) << moved.lineAt(1, 200).toStdString();

    // The balances in the data file.
    const qint64 students = sumOf("SELECT SUM(CAST(Balance AS REAL)) FROM Students WHERE ID > 0");
    const qint64 families = sumOf("SELECT SUM(CAST(Family_Amt AS REAL)) FROM Families");
    EXPECT_EQ(students, 460);    // Bob 5.00 - 0.40, Ann 0
    EXPECT_EQ(families, 6500);   // 40.00 - 5.00 + 30.00

    // The money summary of September, as the office prints it.
    WindowDirectory().show(QStringLiteral("SummariesWnd"));
    offscreen::settle();
    SummariesWnd& w = SummariesWnd::instance();
    w.Type->setCurrentIndex(w.Type->findText(QStringLiteral("All")));
    w.Month->setCurrentIndex(w.Month->findText(QStringLiteral("September")));
    w.Year->setCurrentIndex(w.Year->findText(QStringLiteral("2026")));
    w.Search->click();
    offscreen::settle();
    w.MoneySummary->click();
    const PdfPages page = readPdf(printer->files.last());
    ASSERT_EQ(page.pageCount, 1);

    // Category table: each column's TOTALS is the sum of its lines; each line's net the sum of
    // its four kinds. Deposits: 30 + 5 + 40 taken in; the move is in none of them.
    const struct {
        double y;
        int labelWords;
    } lines[] = {{98, 1}, {110, 1}, {122, 1}, {134, 2}, {146, 2}, {158, 2}, {170, 1},
                 {182, 2}, {194, 2}, {206, 1}, {218, 2}, {230, 2}};
    QVector<qint64> columnSums(5, 0);
    for (const auto& l : lines) {
        const QVector<qint64> f = figures(page.lineAt(1, l.y), l.labelWords);
        ASSERT_EQ(f.size(), 5) << page.lineAt(1, l.y).toStdString();
        EXPECT_EQ(f[0] + f[1] + f[2] + f[3], f[4]) << page.lineAt(1, l.y).toStdString();
        for (int k = 0; k < 5; ++k)
            columnSums[k] += f[k];
    }
    EXPECT_EQ(page.lineAt(1, 134), "Pay 1 30.00 -5.00 .00 .00 25.00");
    EXPECT_EQ(page.lineAt(1, 110), "Reduced 5.00 -.40 .00 .00 4.60");
    EXPECT_EQ(page.lineAt(1, 230), "Other Status 40.00 .00 .00 .00 40.00");
    const QVector<qint64> totals = figures(page.lineAt(1, 252), 1);
    EXPECT_EQ(totals, columnSums);
    EXPECT_EQ(totals, (QVector<qint64>{7500, -540, 0, 0, 6960}));

    // Account tables: TOTALS the sum of the ten status rows, net the two amount totals, and both
    // nets the balances in the data file.
    const auto accountTable = [&](double firstRow, double totalsY, double netY, int netWords) {
        QVector<qint64> sums(5, 0);
        for (int i = 0; i < 10; ++i) {
            const QString line = page.lineAt(1, firstRow + 12 * i);
            const QVector<qint64> f = figures(line, static_cast<int>(line.split(' ').size()) - 5);
            for (int k = 0; k < 5; ++k)
                sums[k] += f.value(k);
        }
        const QVector<qint64> t = figures(page.lineAt(1, totalsY), 1);
        EXPECT_EQ(t, sums) << page.lineAt(1, totalsY).toStdString();
        const QVector<qint64> net = figures(page.lineAt(1, netY), netWords);
        EXPECT_EQ(net.value(0), t.value(2) + t.value(4));
        return net.value(0);
    };
    EXPECT_EQ(accountTable(352, 472, 496, 4), students);
    EXPECT_EQ(accountTable(576, 696, 718, 4), families);
    EXPECT_EQ(page.lineAt(1, 684), "Other Status 1 0 .00 1 65.00");
    EXPECT_EQ(page.lineAt(1, 718), "NET TOTAL FAMILY MONEY 65.00");

    // The two halves of the statement agree: the month's net is the money the accounts hold.
    EXPECT_EQ(totals[4], students + families);
}

}  // namespace
