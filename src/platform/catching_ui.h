#pragma once

#include "platform/ui.h"

#include <functional>

namespace platform {

// The Ui the program talks to: it hands everything to the real Ui, except that while a catcher is
// set the plain messages (the OK boxes) go to the catcher in place of a modal box. Questions,
// prompts and file dialogs are never caught: they wait for an answer.
class CatchingUi : public Ui {
public:
    using Catcher = std::function<void(const QString&)>;
    // Sees every plain message first; true when it has dealt with the message itself.
    using Filter = std::function<bool(const QString&)>;

    void setTarget(Ui* target) { m_target = target; }
    // Returns the catcher it replaces; an empty one shows messages modally again.
    Catcher setCatcher(Catcher catcher)
    {
        Catcher before = std::move(m_catcher);
        m_catcher = std::move(catcher);
        return before;
    }

    void setFilter(Filter filter) { m_filter = std::move(filter); }
    bool catching() const { return static_cast<bool>(m_catcher); }
    // A plain message past the filter: to the catcher while one is set, else in a modal box.
    void deliver(const QString& text)
    {
        if (m_catcher)
            m_catcher(text);
        else
            m_target->message(text);
    }

    void message(const QString& text) override
    {
        if (m_filter && m_filter(text))
            return;
        if (m_catcher)
            m_catcher(text);
        else
            m_target->message(text);
    }
    void beep() override { m_target->beep(); }
    void playNote(int midiNote, double seconds) override { m_target->playNote(midiNote, seconds); }
    QString ask(const Question& question) override { return m_target->ask(question); }
    std::optional<QString> prompt(const QString& title, const QString& label, const QString& initial,
                                  bool masked) override
    {
        return m_target->prompt(title, label, initial, masked);
    }
    QString openFile(const QString& caption, const QString& folder, const QString& filter) override
    {
        return m_target->openFile(caption, folder, filter);
    }
    QString saveFile(const QString& caption, const QString& proposedPath, const QString& filter) override
    {
        return m_target->saveFile(caption, proposedPath, filter);
    }
    QString chooseFolder(const QString& caption, const QString& folder) override
    {
        return m_target->chooseFolder(caption, folder);
    }
    bool openUrl(const QString& url) override { return m_target->openUrl(url); }
    void setClipboard(const QString& text) override { m_target->setClipboard(text); }
    QString clipboard() override { return m_target->clipboard(); }
    bool shiftDown() override { return m_target->shiftDown(); }
    bool controlDown() override { return m_target->controlDown(); }

private:
    Ui* m_target = nullptr;
    Catcher m_catcher;
    Filter m_filter;
};

}  // namespace platform
