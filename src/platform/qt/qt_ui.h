/*
 * Declares the widget-based implementation of platform::Ui, which callers can use through the base
 * interface. It adds no fields of its own, so its methods share no state here and need no order of
 * calls.
 */
#pragma once

#include "platform/ui.h"

// The Ui seam on Qt widgets: message boxes, dialogs, the system beep, the browser, the clipboard.
class QtUi : public platform::Ui {
public:
    void message(const QString& text) override;
    void beep() override;
    void playNote(int midiNote, double seconds) override;
    // The answer is the text of a button, so labels within one question should differ.
    QString ask(const platform::Question& question) override;
    std::optional<QString> prompt(const QString& title, const QString& label, const QString& initial,
                                  bool masked) override;
    QString openFile(const QString& caption, const QString& folder, const QString& filter) override;
    QString saveFile(const QString& caption, const QString& proposedPath, const QString& filter) override;
    QString chooseFolder(const QString& caption, const QString& folder) override;
    bool openUrl(const QString& url) override;
    void setClipboard(const QString& text) override;
    QString clipboard() override;
    bool shiftDown() override;
    bool controlDown() override;
};
