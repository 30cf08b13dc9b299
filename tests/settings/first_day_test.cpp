// A school's first day: the settings typed in Preferences and Station Settings are what the till
// charges, what the meal report posts and what the printout carries.
#include "prefs_fixture.h"
#include "reports/meal_report_fixture.h"

#include "platform/printer.h"
#include "reports/meal_report_window.h"
#include "settings/station_settings_window.h"
#include "support/pdf_pages.h"
#include "main_window/launcher.h"
#include "main_window/launcher_windows_gui.h"
#include "till/lunch_window.h"
#include "ui/calendar_date_widget.h"
#include "support/offscreen.h"

#include <QCheckBox>
#include <QPushButton>

namespace {

// Runs the day through the real windows on top of the meal report fixture. A PDF printer stands in
// for the real one, so the printout can be read back as text after the report is posted.
class FirstDay : public MealReportFixture {
protected:
    void SetUp() override
    {
        MealReportFixture::SetUp();
        a().station().InstallationKey = QByteArray(32, '\x21');
        a().SetExternals();
        // The raw pointer is taken before the move because setPrinter takes over ownership. The
        // test may read through it but must not delete it.
        auto pdf = std::make_unique<platform::PdfPrinter>(programFolder());
        printer = pdf.get();
        a().setPrinter(std::move(pdf));
    }
    void TearDown() override
    {
        // Windows go first, while the application and data file they work on still exist; the base
        // TearDown comes after them.
        offscreen::deleteWorkingWindows();
        offscreen::settle();
        MealReportFixture::TearDown();
    }
    static void scan(Lunch& w, const QString& text)
    {
        offscreen::type(w.EnterID, text);
        offscreen::key(w.EnterID, Qt::Key_Return, QStringLiteral("\r"));
    }
    platform::PdfPrinter* printer = nullptr;
};

TEST_F(FirstDay, PricesAndTheSchoolNameSetInTheWindowsReachTheTillTheReportAndThePrintout)
{
    addStudent(101, "Doe", "Jo", {{"Balance", "10.00"}, {"Status", "P1"}});

    StationSettingsWnd station;
    station.SchoolName->setText("Maple Grove School");
    ASSERT_TRUE(station.Save_Action());
    EXPECT_EQ(shell().schoolLines.value(0), "Maple Grove School");

    WindowDirectory directory;
    ASSERT_TRUE(Launcher::press(QStringLiteral("PreferencesBtn"), directory));
    PrefsWnd& prefs = PrefsWnd::instance();
    // MR counts from 0 and lunch for Free is setting 101, so MR(3) is setting 104, the Pay-1 lunch
    // price. Jo's status P1 is charged from it.
    prefs.MR(3)->setText("3.10");     // lunch, Pay 1
    prefs.AlaName(2)->setText("Apple");
    prefs.AlaPrice(2)->setText(".65");
    prefs.close();
    offscreen::settle();
    ASSERT_FALSE(PrefsWnd::exists());

    // The time is fixed before the till opens, so the sales fall on the day the report asks for
    // below.
    clock().set(QDateTime(QDate(2026, 12, 16), QTime(11, 30)));
    WindowDirectory windows;
    ASSERT_TRUE(Launcher::press("LunchBtn", windows));
    Lunch& till = Lunch::instance();
    scan(till, "101");
    // The letter picks the A La Carte item: index 2 is item C, priced .65 above.
    scan(till, "c");
    EXPECT_EQ(till.Ala->text(), "0.65");
    till.close();
    offscreen::settle();

    a().Which = "Lunch Report";
    MealReport& report = MealReport::instance();
    report.show();
    report.AutoDeposit->setChecked(false);
    report.CalendarDate1->SetDate("2026-12-16");
    report.ContinueMealReport->click();
    offscreen::settle();
    EXPECT_TRUE(ui().shown("The Meal Report was posted successfully.")) << ui().messages.join("\n").toStdString();
    // 10.00 less the 3.10 lunch and the 0.65 apple leaves 6.25.
    EXPECT_EQ(students(101, "Balance"), "6.25");
    EXPECT_EQ(history("Trans, Amount"), "L|3.10\nA|0.65");
    ASSERT_FALSE(printer->files.isEmpty());
    EXPECT_TRUE(pdfText(printer->files.first()).contains("Maple Grove School"));
}

}  // namespace
