/*
 * Prints the preferences page to PDF and reads its text back by position. The fixture fills the
 * data file and the app's fields with values that can be told apart on paper; each test then sets
 * the switches, calls ZRM::PrintPreferences and opens the file the printer recorded. A line is
 * looked up by its height on the page, so one expected string spans the settings on the left and
 * the price columns beside them.
 */
#include "app/app.h"
#include "platform/printer.h"
#include "settings_report/settings_report.h"
#include "store/vrn.h"
#include "support/app_fixture.h"
#include "support/pdf_pages.h"

#include <QLocale>

namespace {

class SettingsReport : public AppFixture {
protected:
    // Borrowed: the app owns the printer once it is moved in, so the address is taken before the
    // move leaves the unique_ptr null.
    platform::PdfPrinter* printer = nullptr;

    void SetUp() override
    {
        auto pdf = std::make_unique<platform::PdfPrinter>(programFolder());
        printer = pdf.get();
        a().setPrinter(std::move(pdf));
        openNewDataFile();
        // The tests expect this row's name in Teachers and the next one's in Grades.
        exec("INSERT INTO Prefs (PNumber, PValue) VALUES ('500', 'Adams')");
        exec("INSERT INTO Prefs (PNumber, PValue) VALUES ('700', 'Kinder')");
        a().RDB->PerfsMassLoad();
        App& s = a();
        s.SchoolName = "Hillside School";
        s.SchoolAddrs = "1 Main St";
        s.Tracks[1] = "North";
        s.Tracks[6] = "West";
        s.StatFree = "F";
        s.StatR2 = "R2";
        s.StatGAdult = "GA";
        s.FlagMeal = "M";
        s.FlagGiveChange = true;
        // Each meal has its own range of ten, so a price tells both its column and its category:
        // index 6 gives 7, 17, 27 and 37, the Adult row.
        for (int r = 0; r <= 9; ++r) {
            s.RatesLunch[r] = QString::number(1 + r);
            s.RatesBreak[r] = QString::number(11 + r);
            s.RatesSnack[r] = QString::number(21 + r);
            s.RatesMilk[r] = QString::number(31 + r);
        }
        s.RatesLunch[9] = "77";  // the tenth category has no row
        // Indexes 0 to 25 stand for the letters A to Z. The page pairs A to M with N to Z, so
        // index 0 shares a line with 13, and 12 with 25.
        s.AlaItem[0] = "Cookie";
        s.AlaAmt[0] = ".5";
        s.AlaItem[12] = "Muffin";
        s.AlaAmt[13] = "1.25";  // item N without a name
        s.AlaItem[25] = "Zest";
        s.AlaAmt[25] = "2.75";
    }
};

TEST_F(SettingsReport, PrintsTheSettingsPage)
{
    a().trackYesNo = true;
    a().ShowStatus = false;
    a().ShowBalanceDefault = "2";
    ZRM::PrintPreferences();
    EXPECT_EQ(a().ReportName, "Preferences Report");
    EXPECT_TRUE(a().Teachers.contains("Adams"));
    EXPECT_TRUE(a().Grades.contains("Kinder"));

    EXPECT_EQ(printer->jobNames, QStringList{"Preferences Report 2026-12-16 10_30_00"});
    const PdfPages pages = readPdf(printer->files.value(0));
    ASSERT_EQ(pages.pageCount, 1);
    EXPECT_EQ(pages.lineAt(1, 25, 18), "PREFERENCES REPORT");
    // The expected date is built with the default locale, so the check does not depend on the
    // machine's language.
    const QLocale locale;
    EXPECT_EQ(pages.lineAt(1, 42), "Hillside School Date: " + locale.toString(clock().today(), QLocale::LongFormat));
    EXPECT_EQ(pages.lineAt(1, 100), "GENERAL PREFERENCES CATEGORIES LUNCH BRKFST SNACK MILK");
    // Rows are 12 apart, starting here with category index 0; index 6 therefore sits at 112 + 72 =
    // 184.
    EXPECT_EQ(pages.lineAt(1, 112), "Tracks On Yes Free 1.00 11.00 21.00 31.00");
    EXPECT_EQ(pages.lineAt(1, 124), "Track 1 North Reduced 2.00 12.00 22.00 32.00");
    EXPECT_EQ(pages.lineAt(1, 184), "Track 6 West Adult 7.00 17.00 27.00 37.00");
    EXPECT_EQ(pages.lineAt(1, 208), "Show Status No Guest Adult 9.00 19.00 29.00 39.00");
    EXPECT_TRUE(pages.find("77.00").isEmpty());
    // Index 9 of the milk prices is 31 + 9 = 40, so this shows the tenth category is left out
    // there too.
    EXPECT_TRUE(pages.find("40.00").isEmpty());
    // A tenth category row would fall at this height, 112 + 9 * 12, but only the setting is
    // printed.
    EXPECT_EQ(pages.lineAt(1, 220), "Free F");
    EXPECT_EQ(pages.lineAt(1, 232), "Reduced A LA CARTE PRICES");
    EXPECT_EQ(pages.lineAt(1, 244), "Reduced-2 R2 A Cookie .50 N 1.25");
    EXPECT_EQ(pages.lineAt(1, 316), "Adult Guest GA G .00 T .00");
    EXPECT_EQ(pages.lineAt(1, 340), "2nd Meal as Adult No I .00 V .00");
    EXPECT_EQ(pages.lineAt(1, 364), "Give Change Yes K .00 X .00");
    EXPECT_EQ(pages.lineAt(1, 376), "Meal Flag M L .00 Y .00");
    EXPECT_EQ(pages.lineAt(1, 388), "Show Negative Balances M Muffin .00 Z Zest 2.75");
    EXPECT_EQ(pages.lineAt(1, 425), "Class lists can be printed from the Class List Report");
    // Prices end at 375 and 530; names start at 265 and 420.
    EXPECT_NEAR(pages.first(".50").xMax, 375, 1.5);
    EXPECT_NEAR(pages.first("2.75").xMax, 530, 1.5);
    EXPECT_NEAR(pages.first("Zest").xMin, 420, 1.5);
    // The names are loaded into the lists, but the page itself does not show them.
    EXPECT_TRUE(pages.find("Adams").isEmpty());
    EXPECT_TRUE(pages.find("Kinder").isEmpty());
}

TEST_F(SettingsReport, BalanceChoiceSwitchesAndOffsets)
{
    struct Case {
        QString balance;
        QString line388;
    };
    // An empty or unknown choice prints no caption at all.
    const Case cases[] = {{"1", "Show All Balances"}, {"3", "Show No Balances"}, {"", ""}, {"4", ""}};
    a().trackYesNo = false;
    a().ShowStatus = true;
    int job = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.balance.toStdString());
        a().ShowBalanceDefault = c.balance;
        ZRM::PrintPreferences();
        // Each print adds one file, so job points at the newest and afterwards equals the number
        // printed.
        const PdfPages pages = readPdf(printer->files.value(job++));
        // With no caption the string would start with a space, which trimmed() removes.
        EXPECT_EQ(pages.lineAt(1, 388), QString(c.line388 + " M Muffin .00 Z Zest 2.75").trimmed());
        EXPECT_TRUE(pages.lineAt(1, 112).startsWith("Tracks On No"));
        EXPECT_TRUE(pages.lineAt(1, 208).startsWith("Show Status Yes"));
    }

    // Offsets move every text of the page alike.
    a().Horizontal = 20;
    a().Verticle = 30;
    ZRM::PrintPreferences();
    const PdfPages moved = readPdf(printer->files.value(job++));
    // The closing line moves from 425 to 425 + 30, and the price edge below from 375 to 375 + 20.
    EXPECT_EQ(moved.lineAt(1, 455), "Class lists can be printed from the Class List Report");
    EXPECT_NEAR(moved.first("Class").xMin, 30, 1.5);
    EXPECT_NEAR(moved.first(".50").xMax, 395, 1.5);

    // A cancelled printer dialog prints nothing, but the title and the lists are set.
    a().ReportName.clear();
    // Cleared so that values left by the earlier prints cannot satisfy the checks below.
    a().Teachers.clear();
    printer->printerAnswers = {false};
    ZRM::PrintPreferences();
    EXPECT_EQ(printer->files.size(), job);
    EXPECT_EQ(a().ReportName, "Preferences Report");
    EXPECT_TRUE(a().Teachers.contains("Adams"));
    EXPECT_TRUE(ui().messages.isEmpty());
}

}  // namespace
