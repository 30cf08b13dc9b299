#pragma once

#include "main_window/launcher_windows_gui.h"
#include "till/ala_carte_panel.h"
#include "till/lunch_window.h"
#include "till/make_change_window.h"
#include "till/till_fixture.h"
#include "till/track_data_window.h"
#include "support/offscreen.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>

// Key events sent to a control as the keyboard sends them.
namespace keys {
inline void click(QWidget* w, int key, const QString& text = {})
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(w, &release);
}
inline void clicks(QWidget* w, const QString& text)
{
    for (QChar c : text) {
        const int key = c.isLetter() ? Qt::Key_A + (c.toUpper().unicode() - 'A')
                        : c.isDigit() ? Qt::Key_0 + (c.unicode() - '0')
                                      : c.unicode();
        click(w, key, QString(c));
    }
}
}  // namespace keys

// The lunchroom window on a data file with a few accounts and item settings, driven offscreen.
class LunchWindowFixture : public TillFixture {
protected:
    void SetUp() override
    {
        TillFixture::SetUp();
        setPref(201, "Cookie");  // item A
        setPref(251, "0.75");
        setPref(202, "Chips");   // item B
        setPref(252, "1.00");
    }
    void TearDown() override
    {
        offscreen::deleteWorkingWindows();
        TillFixture::TearDown();
    }

    void setPref(int number, const QString& value)
    {
        exec("INSERT INTO Prefs (PNumber, PValue) VALUES (?, ?)", {QString::number(number), value});
    }

    // Opens the window for a kind at a time of day through the kind's launcher button.
    Lunch& openWindow(const QString& kind = "L", QTime at = QTime(11, 30))
    {
        clock().set(QDateTime(QDate(2026, 12, 16), at));
        WindowDirectory windows;
        EXPECT_TRUE(Launcher::press(kind == "B" ? "BreakfastBtn" : kind == "S" ? "SnackBtn" : "LunchBtn", windows));
        Lunch& w = Lunch::instance();
        // The opening reloads the settings; the prices the tests use come after it.
        a().RatesLunch[3] = "2.50";
        a().RatesBreak[3] = "1.25";
        a().RatesMilk[3] = "0.50";
        return w;
    }

    // Types a text into the entry field and ends it with a key, as a scanner does.
    static void scan(Lunch& w, const QString& text, Qt::Key end = Qt::Key_Return)
    {
        keys::clicks(w.EnterID, text);
        keys::click(w.EnterID, end, end == Qt::Key_Tab ? QStringLiteral("\t") : QStringLiteral("\r"));
    }
};
