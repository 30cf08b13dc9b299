#pragma once

#include "main_window/launcher.h"
#include "main_window/launcher_windows_gui.h"
#include "settings/prefs_window.h"
#include "store/store_fixture.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>

// Events as the window system delivers them, for windows driven offscreen.
namespace offscreen {
inline void settle()
{
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
inline void key(QWidget* w, int key, const QString& text = {})
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(w, &release);
}
// Types letters, digits and other characters one key at a time.
inline void type(QWidget* w, const QString& text)
{
    for (QChar c : text)
        key(w, c.isDigit() ? Qt::Key_0 + (c.unicode() - '0') : c.isLetter() ? Qt::Key_A + (c.toUpper().unicode() - 'A') : c.unicode(),
            QString(c));
}
}  // namespace offscreen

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
        QList<QPointer<QWidget>> windows;
        for (QWidget* w : QApplication::topLevelWidgets())
            windows.append(w);
        for (const QPointer<QWidget>& w : windows)
            if (w && w->testAttribute(Qt::WA_DeleteOnClose))
                delete w.data();
        settle();
        StoreFixture::TearDown();
    }
    static void settle() { offscreen::settle(); }
    void setPref(int number, const QString& value)
    {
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
