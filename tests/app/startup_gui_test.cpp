// Start-up with the real windows, offscreen.
#include "app/app_shell_gui.h"
#include "app/data_updater_window.h"
#include "ui/help_button_widget.h"
#include "app/station_settings.h"
#include "main_window/about_window.h"
#include "main_window/menu_bar_gui.h"
#include "platform/db/sqlite_connection.h"
#include "store/vrn.h"
#include "support/app_fixture.h"

#include <QAction>
#include <QMenu>
#include <QFileInfo>
#include <QPushButton>

namespace {

// Runs Event_Open with a GuiShell as the application's shell, so that start-up acts on the real
// window objects. Each test begins with saved school settings; the tests that need a data file
// make it themselves and close it with CloseNewData before the start.
class StartupGuiTest : public AppFixture {
protected:
    void SetUp() override
    {
        StationSettings s;
        s.SchoolName = QStringLiteral("Lincoln Elementary");
        s.SchoolAddrs = QStringLiteral("12 Main St");
        s.CSZ = QStringLiteral("Springfield, IL 62701");
        s.PhNumber = QStringLiteral("555-0100");
        s.InstallationKey = QByteArray(32, '\x33');
        ASSERT_TRUE(s.save(programFile(QLatin1String(StationSettings::FileName))));
        a().setShell(&gui);
    }
    // The shell is detached first, because gui is a member and dies with the fixture. The exists()
    // checks limit the clean-up to windows that the test really opened, and deleting them gives
    // the next test fresh ones.
    void TearDown() override
    {
        a().setShell(nullptr);
        if (DataUpdaterWindow::exists())
            delete &DataUpdaterWindow::instance();
        if (About::exists())
            delete &About::instance();
    }
    GuiShell gui;
};

TEST_F(StartupGuiTest, MainWindowShowsTheSchoolAfterStartUp)
{
    // The answers are used in order: the first makes the data file, which ends this run because a
    // restart is needed, and the second puts off the station settings.
    ui().answers.push_back(QStringLiteral("Create Data File"));
    ui().answers.push_back(QStringLiteral("Later"));
    a().Event_Open();
    ASSERT_TRUE(a().ending());
    // value() gives an empty entry when there was no second question, so a missing question fails
    // the check instead of reading past the list.
    EXPECT_EQ(ui().questions.value(1).buttons.value(0), QStringLiteral("Station Settings"));
    ASSERT_TRUE(About::exists());
    EXPECT_TRUE(About::instance().isVisible());
    EXPECT_EQ(About::instance().Type->text(), QStringLiteral("Single-User"));
    EXPECT_EQ(About::instance().Version->text(), a().Version);
    EXPECT_TRUE(a().HelloOpen);
}

TEST_F(StartupGuiTest, SecondStartFillsTheLabels)
{
    if (onServer())
        GTEST_SKIP() << "the start-up on the data file; the server's start-up runs the same second half and is tested "
                        "with the server";
    openNewDataFile();
    // Number 412 in Prefs is the row whose text the QEVLast label must show after the start.
    a().RDB->RBData->execute(QStringLiteral("INSERT INTO Prefs VALUES ('412', '2026-12-01 08:00')"));
    a().RDB->CloseNewData();
    a().Event_Open();
    ASSERT_FALSE(a().ending());
    About& about = About::instance();
    EXPECT_EQ(about.Registered->text(), QStringLiteral("Lincoln Elementary"));
    EXPECT_EQ(about.schooladdrs->text(), QStringLiteral("12 Main St"));
    EXPECT_EQ(about.csz->text(), QStringLiteral("Springfield, IL 62701"));
    EXPECT_EQ(about.phone->text(), QStringLiteral("555-0100"));
    EXPECT_EQ(about.QEVLast->text(), QStringLiteral("2026-12-01 08:00"));
    // With the data open the launchers and the data entry commands work.
    Menu::instance().refresh();
    for (QPushButton* b : {about.LunchBtn, about.AccountManagerBtn, about.ListWizardBtn, about.BackupBtn})
        EXPECT_TRUE(b->isEnabled()) << b->objectName().toStdString();
    for (const char* entry : {"DataEntryLunch", "DataEntryAccountData", "FileBackup"})
        EXPECT_TRUE(Menu::instance().entry(QLatin1String(entry))->isEnabled()) << entry;
    // Start-up leaves the timer idle. It runs only once QEVAutoCheck is set and QEVTimerCheck is
    // called, and its interval is in milliseconds, so 600000 is ten minutes.
    EXPECT_FALSE(about.QEVTimer->isActive());
    a().QEVAutoCheck = true;
    about.QEVTimerCheck();
    EXPECT_TRUE(about.QEVTimer->isActive());
    EXPECT_EQ(about.QEVTimer->interval(), 600000);
}

TEST_F(StartupGuiTest, WebServiceSettingsDecideTheOnlinePaymentButton)
{
    if (onServer())
        GTEST_SKIP() << "the start-up on the data file; the server's start-up runs the same second half and is tested "
                        "with the server";
    openNewDataFile();
    a().RDB->CloseNewData();
    // The settings saved by SetUp are loaded and added to, not written anew, so that the school
    // and the installation key stay in the file.
    StationSettings s;
    s.load(programFile(QLatin1String(StationSettings::FileName)));
    s.Ririr = QStringLiteral("yes");
    s.RirirServer = QStringLiteral("portal-3");
    ASSERT_TRUE(s.save(programFile(QLatin1String(StationSettings::FileName))));
    a().Event_Open();
    ASSERT_FALSE(a().ending());
    About& about = About::instance();
    EXPECT_TRUE(about.QEVBtn->isEnabled());
    EXPECT_TRUE(about.UploadBtn->isEnabled());
    EXPECT_TRUE(about.LaunchRirir->isEnabled());
    // With the web service on, the label gets a second line that names the server, here "Ririr
    // portal-3" below the build.
    EXPECT_EQ(about.Version->text(), a().Version + QStringLiteral("\nRirir portal-3"));
}

// The counterpart of the test above: the same start with Ririr left as SetUp saved it, so the
// three buttons go off and the version label has no second line.
TEST_F(StartupGuiTest, WithoutTheWebServiceTheOnlinePaymentButtonStaysOff)
{
    if (onServer())
        GTEST_SKIP() << "the start-up on the data file; the server's start-up runs the same second half and is tested "
                        "with the server";
    openNewDataFile();
    a().RDB->CloseNewData();
    a().Event_Open();
    ASSERT_FALSE(a().ending());
    EXPECT_FALSE(About::instance().QEVBtn->isEnabled());
    EXPECT_FALSE(About::instance().UploadBtn->isEnabled());
    EXPECT_FALSE(About::instance().LaunchRirir->isEnabled());
    EXPECT_EQ(About::instance().Version->text(), a().Version);
}

TEST_F(StartupGuiTest, WithoutADataFileTheLaunchersAndDataCommandsShowDisabled)
{
    // The web service is switched on so that LaunchRirir has a reason to be enabled; the loop
    // below can then tell it apart from the launchers that lack data.
    StationSettings s;
    s.load(programFile(QLatin1String(StationSettings::FileName)));
    s.Ririr = QStringLiteral("yes");
    ASSERT_TRUE(s.save(programFile(QLatin1String(StationSettings::FileName))));
    // This answer opens the updater and keeps the program running with no data file open, which is
    // the state the test needs.
    ui().answers.push_back(QStringLiteral("Update from prior Year"));
    a().Event_Open();
    ASSERT_TRUE(DataUpdaterWindow::exists());
    ASSERT_FALSE(a().RDB->isOpen());
    Menu::instance().refresh(true);
    // Only the web service's own page needs no data.
    for (QPushButton* b : About::instance().launcherButtons())
        EXPECT_EQ(b->isEnabled(), b == About::instance().LaunchRirir) << b->objectName().toStdString();
    for (QAction* entry : Menu::instance().menu(QStringLiteral("DataEntryMenu"))->actions())
        EXPECT_FALSE(entry->isEnabled()) << entry->objectName().toStdString();
    for (const char* entry : {"FileImportRecords", "FileBackup", "ReportsLists", "ReportsHistory", "ReportsSummary"})
        EXPECT_FALSE(Menu::instance().entry(QLatin1String(entry))->isEnabled()) << entry;
    // What needs no data still works.
    EXPECT_TRUE(Menu::instance().entry(QStringLiteral("FileQuit"))->isEnabled());
}

TEST_F(StartupGuiTest, UpdaterWindowConvertsAnEarlierFile)
{
    {
        // The inner block closes this connection before start-up looks for earlier files, so the
        // updater finds a finished file that nobody else holds.
        db::SqliteConnection f;
        ASSERT_TRUE(f.open(programFile(QStringLiteral("ZRD2009.vrn")), true));
        ASSERT_TRUE(f.execute(QStringLiteral("CREATE TABLE Prefs (PNumber Text, PValue Text)")));
    }
    ui().answers.push_back(QStringLiteral("Update from prior Year"));
    a().Event_Open();
    ASSERT_TRUE(DataUpdaterWindow::exists());
    DataUpdaterWindow& w = DataUpdaterWindow::instance();
    EXPECT_EQ(w.UpdateBtn->text(), QStringLiteral("Update 2009 to 2011"));
    EXPECT_TRUE(w.Log->toPlainText().contains(QStringLiteral("found that a ZRD2009.vrn file exists.")));
    EXPECT_EQ(w.x(), 100);
    // click() runs the whole conversion before it returns. The log names the step from 2009 to
    // 2010, and the 2011 file exists afterwards, so one click carries the file through the year
    // between.
    w.UpdateBtn->click();
    EXPECT_TRUE(w.UpdateBtn->isHidden());
    EXPECT_TRUE(w.Log->toPlainText().contains(QStringLiteral("2009 was updated to 2010!!")));
    EXPECT_TRUE(QFileInfo::exists(programFile(QStringLiteral("ZRD2011.vrn"))));
    // The help button is the question-mark picture of every window, and opens the page once.
    EXPECT_TRUE(w.PictureButton1->text().isEmpty());
    EXPECT_FALSE(w.PictureButton1->icon().isNull());
    w.PictureButton1->click();
    EXPECT_EQ(ui().openedUrls, QStringList{QStringLiteral("https://www.norvex.example/manual/doku.php?id=editing_an_account")});
    // The updater was opened in place of a normal start, so leaving it has to end the program as
    // well.
    w.QuitBtn->click();
    EXPECT_TRUE(a().ending());
}

}  // namespace
