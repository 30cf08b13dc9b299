/*
 * Drives the Preferences window offscreen on the store fixture's data file. A test seeds settings
 * with setPref, opens the window with open(), edits its fields, closes it with closeWindow() and
 * reads the result with pref(). Closing is the step that saves, and it can be refused, so its
 * result has to be checked before stored values are trusted.
 */
#pragma once

#include "main_window/launcher.h"
#include "main_window/launcher_windows_gui.h"
#include "settings/prefs_window.h"
#include "store/store_fixture.h"
#include "support/offscreen.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>

// The settings window on a real data file, driven offscreen.
class PrefsFixture : public StoreFixture {
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        a().station().InstallationKey = QByteArray(32, '\x5a');
        a().CodeFamily = true;
    }
    void TearDown() override
    {
        // Windows are deleted before the base fixture takes down the store they use.
        offscreen::deleteWorkingWindows();
        settle();
        StoreFixture::TearDown();
    }
    static void settle() { offscreen::settle(); }
    void setPref(int number, const QString& value)
    {
        // This inserts and never updates, so a test that seeds the same number again deletes the
        // old rows first.
        exec("INSERT INTO Prefs (PNumber, PValue) VALUES (?, ?)", {QString::number(number), value});
    }
    QString pref(int number) { return scalar("SELECT PValue FROM Prefs WHERE PNumber = ?", {QString::number(number)}); }

    // Opens the window with the main window's Preferences button.
    PrefsWnd& open()
    {
        WindowDirectory directory;
        EXPECT_TRUE(Launcher::press(QStringLiteral("PreferencesBtn"), directory));
        settle();
        PrefsWnd& w = PrefsWnd::instance();
        w.activateWindow();
        // Focus checks through QApplication::focusWidget() need an active window.
        QApplication::setActiveWindow(&w);
        settle();
        return w;
    }
    // Closes it as the close button does; true when it went away.
    bool closeWindow(PrefsWnd& w)
    {
        w.close();
        settle();
        return !PrefsWnd::exists();
    }

    static void key(QWidget* w, int k, const QString& text = {}) { offscreen::key(w, k, text); }
    static void type(QWidget* w, const QString& text) { offscreen::type(w, text); }
    static void returnKey(QWidget* w) { key(w, Qt::Key_Return, QStringLiteral("\r")); }
};
