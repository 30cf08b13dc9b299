#pragma once

#include "platform/ui.h"

#include <QStringList>
#include <deque>
#include <functional>
#include <optional>

// The Ui seam for tests: records every message, beep, opened address and clipboard text, and
// answers questions, prompts and file dialogs from queues the test fills. A question, prompt or
// file dialog that finds its queue empty fails the test.
class ScriptedUi : public platform::Ui {
public:
    // What the program showed.
    QStringList messages;
    QList<platform::Question> questions;
    QStringList prompts;
    QStringList fileDialogs;
    QStringList fileProposals;  // the proposed path (save) or folder (open, folder) of each file dialog
    QStringList fileFilters;    // the type filter of each file dialog
    QStringList openedUrls;
    QString clipboardText;
    int beeps = 0;
    int notes = 0;

    // What the test answers, in order.
    std::deque<QString> answers;                    // captions for ask(), or Escape
    // An answer that presses Escape (or the close box): the question gets what the real one
    // gives then; a question that Escape cannot answer fails the test.
    static inline const QString Escape = QStringLiteral("<Escape>");
    // An answer that presses the first of the captions that the question shows, for a question
    // whose buttons follow what it asks about; a question that shows none of them fails the test.
    static QString firstShown(const QStringList& captions);
    std::deque<std::optional<QString>> promptAnswers;  // nullopt = cancel
    std::deque<QString> fileAnswers;                // paths for open/save/folder dialogs ("" = cancel)
    bool shift = false;
    bool urlsOpen = true;  // false: no browser takes a web address
    bool control = false;
    // Runs while a question is open, before it is answered: what another station does meanwhile.
    std::function<void(const platform::Question&)> whileAsking;

    void message(const QString& text) override;
    void beep() override { ++beeps; }
    void playNote(int, double) override { ++notes; }
    QString ask(const platform::Question& question) override;
    std::optional<QString> prompt(const QString& title, const QString& label, const QString& initial,
                                  bool masked) override;
    QString openFile(const QString& caption, const QString& folder, const QString& filter) override;
    QString saveFile(const QString& caption, const QString& proposedPath, const QString& filter) override;
    QString chooseFolder(const QString& caption, const QString& folder) override;
    bool openUrl(const QString& url) override
    {
        openedUrls << url;
        return urlsOpen;
    }
    void setClipboard(const QString& text) override { clipboardText = text; }
    QString clipboard() override { return clipboardText; }
    bool shiftDown() override { return shift; }
    bool controlDown() override { return control; }

    // The last message, with its carriage returns as they were.
    QString lastMessage() const { return messages.isEmpty() ? QString() : messages.last(); }
    // True when some message contains the text.
    bool shown(const QString& part) const;

private:
    QString nextFile(const QString& kind, const QString& caption);
};
