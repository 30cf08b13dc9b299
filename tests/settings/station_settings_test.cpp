// The Station Settings window and the station file it writes.
#include "prefs_fixture.h"

#include "app/app_shell_gui.h"
#include "app/station_settings.h"
#include "main_window/about_window.h"
#include "settings/station_settings_window.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

namespace {

// Each test starts with a station file on disk that holds a known school name and two secrets, so
// a test can read back what a save changed or left alone. SetUp fills only the station record; the
// app's own SchoolName stays empty, which the refused-save test relies on.
class StationSettingsTest : public PrefsFixture {
protected:
    void SetUp() override
    {
        PrefsFixture::SetUp();
        StationSettings& s = a().station();
        s.SchoolName = "Old Name";
        s.ServerPassword = "server-secret";
        s.UploadKey = "upload-secret";
        ASSERT_TRUE(s.save(stationFile()));
    }
    QString stationFile() { return programFile(QLatin1String(StationSettings::FileName)); }
};

TEST_F(StationSettingsTest, SavesTheSchoolAtOnceAndKeepsSecretsUnshown)
{
    StationSettingsWnd w;
    // The file holds both secrets, yet their fields open empty, so an empty field has to mean
    // "unchanged" when saving.
    EXPECT_TRUE(w.ServerPassword->text().isEmpty());
    EXPECT_TRUE(w.UploadKey->text().isEmpty());
    EXPECT_EQ(w.ServerPassword->echoMode(), QLineEdit::Password);
    w.SchoolName->setText("Lincoln Elementary");
    w.CSZ->setText("Springfield, IL 62701");
    w.ActLike->setText("2");
    ASSERT_TRUE(w.Save_Action());
    EXPECT_EQ(a().SchoolName, "Lincoln Elementary");
    EXPECT_EQ(shell().schoolLines.value(0), "Lincoln Elementary");
    EXPECT_EQ(shell().schoolLines.value(2), "Springfield, IL 62701");
    EXPECT_TRUE(ui().lastMessage().contains("started again"));  // the station number waits for a restart
    EXPECT_EQ(a().ActLike, 0);
    // A fresh object loaded from disk shows what was written, not what is still in memory.
    StationSettings stored;
    ASSERT_TRUE(stored.load(stationFile()));
    EXPECT_EQ(stored.SchoolName, "Lincoln Elementary");
    EXPECT_EQ(stored.ActLike, 2);
    EXPECT_EQ(stored.ServerPassword, "server-secret");  // an empty field keeps it
    EXPECT_EQ(stored.UploadKey, "upload-secret");
    EXPECT_EQ(stored.InstallationKey, a().installationKey());
    EXPECT_EQ(QFile::permissions(stationFile()) & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);
}

TEST_F(StationSettingsTest, RefusedOrUnwritableSavesChangeNothing)
{
    StationSettingsWnd w;
    // Covers out of range, negative, decimal, text, empty, and a number too large for a signed
    // 64-bit integer.
    for (const char* bad : {"9", "-1", "2.0", "abc", "", "99999999999999999999"}) {
        SCOPED_TRACE(bad);
        w.ActLike->setText(QLatin1String(bad));
        // Without this, the refusal from the previous pass could satisfy the message check.
        ui().messages.clear();
        EXPECT_FALSE(w.Save_Action());
        EXPECT_TRUE(ui().lastMessage().contains("station number"));
    }
    // A valid number lets the save get past the station number check and reach the certificate
    // path.
    w.ActLike->setText("0");
    w.MailCAFile->setText(programFile("missing.pem"));
    EXPECT_FALSE(w.Save_Action());
    EXPECT_TRUE(ui().lastMessage().contains("cannot be read"));

    w.MailCAFile->clear();
    w.SchoolName->setText("New Name");
    // The file has to go first, because mkpath cannot create a folder where a file exists.
    QFile::remove(stationFile());
    ASSERT_TRUE(QDir().mkpath(stationFile()));  // a folder where the file should be
    EXPECT_FALSE(w.Save_Action());
    EXPECT_TRUE(ui().lastMessage().contains("Nothing was changed"));
    EXPECT_EQ(a().SchoolName, QString());
    EXPECT_EQ(a().station().SchoolName, "Old Name");
    QDir(stationFile()).removeRecursively();
}

TEST_F(StationSettingsTest, ReachedFromPreferences)
{
    PrefsWnd& prefs = open();
    // Queued before the click because the modal window runs its own event loop inside click(); the
    // timer fires in that loop, fills the field and saves.
    QTimer::singleShot(0, [] {
        auto* w = qobject_cast<StationSettingsWnd*>(QApplication::activeModalWidget());
        ASSERT_NE(w, nullptr);
        w->PhNumber->setText("555-0199");
        w->SaveBtn->click();
    });
    prefs.StationSettingsBtn->click();
    EXPECT_EQ(a().PhNumber, "555-0199");
    EXPECT_EQ(shell().schoolLines.value(3), "555-0199");
}

TEST_F(StationSettingsTest, OfferedAfterANewDataFileAndShownOnTheMainWindow)
{
    GuiShell gui;
    a().setShell(&gui);
    // The scripted answer must be waiting before showStationSettings asks its question; it picks
    // the button that opens the window.
    ui().answers.push_back(QStringLiteral("Station Settings"));
    QTimer::singleShot(0, [] {
        auto* w = qobject_cast<StationSettingsWnd*>(QApplication::activeModalWidget());
        ASSERT_NE(w, nullptr);
        w->SchoolName->setText("Cedar Park School");
        w->SaveBtn->click();
    });
    gui.showStationSettings();
    EXPECT_EQ(ui().questions.value(0).buttons, (QStringList{"Station Settings", "Later"}));
    ASSERT_TRUE(About::exists());
    EXPECT_EQ(About::instance().Registered->text(), "Cedar Park School");
    // The app holds a pointer to the local gui, so the fixture's shell goes back before gui is
    // destroyed.
    a().setShell(&shell());
    delete &About::instance();
}

}  // namespace
