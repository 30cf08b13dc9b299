#pragma once

#include "platform/ui.h"

#include <QStringList>
#include <functional>

namespace platform {

// The Ui the program talks to: it hands everything to the real Ui, except that while a catcher is
// set the plain messages (the OK boxes) go to the catcher in place of a modal box. Questions,
// prompts and file dialogs are never caught: they wait for an answer.
//
// No box waits for a person while the program holds what other stations wait for (a transaction,
// the posting lock): a plain message said then is held back, and shown, in its order, as soon as
// nothing is held any more (showHeldBack, which the store calls when a hold ends).
class CatchingUi : public Ui {
public:
    using Catcher = std::function<void(const QString&)>;
    // Sees every plain message first; true when it has dealt with the message itself.
    using Filter = std::function<bool(const QString&)>;
    // True while the program holds what other stations wait for.
    using Holding = std::function<bool()>;

    void setTarget(Ui* target) { m_target = target; }
    // Returns the catcher it replaces; an empty one shows messages modally again.
    Catcher setCatcher(Catcher catcher)
    {
        Catcher before = std::move(m_catcher);
        m_catcher = std::move(catcher);
        return before;
    }

    void setFilter(Filter filter) { m_filter = std::move(filter); }
    void setHolding(Holding holding) { m_holding = std::move(holding); }
    // Shows the messages held back, once nothing is held.
    void showHeldBack()
    {
        if (!holding())
            showAllHeldBack();
    }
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
        if (m_catcher) {
            m_catcher(text);
        } else if (holding()) {
            m_heldBack << text;
        } else {
            showAllHeldBack();
            m_target->message(text);
        }
    }
    void beep() override { m_target->beep(); }
    void playNote(int midiNote, double seconds) override { m_target->playNote(midiNote, seconds); }
    // What waits for an answer comes after every message said before it.
    QString ask(const Question& question) override
    {
        showAllHeldBack();
        return m_target->ask(question);
    }
    std::optional<QString> prompt(const QString& title, const QString& label, const QString& initial,
                                  bool masked) override
    {
        showAllHeldBack();
        return m_target->prompt(title, label, initial, masked);
    }
    QString openFile(const QString& caption, const QString& folder, const QString& filter) override
    {
        showAllHeldBack();
        return m_target->openFile(caption, folder, filter);
    }
    QString saveFile(const QString& caption, const QString& proposedPath, const QString& filter) override
    {
        showAllHeldBack();
        return m_target->saveFile(caption, proposedPath, filter);
    }
    QString chooseFolder(const QString& caption, const QString& folder) override
    {
        showAllHeldBack();
        return m_target->chooseFolder(caption, folder);
    }
    bool openUrl(const QString& url) override { return m_target->openUrl(url); }
    void setClipboard(const QString& text) override { m_target->setClipboard(text); }
    QString clipboard() override { return m_target->clipboard(); }
    bool shiftDown() override { return m_target->shiftDown(); }
    bool controlDown() override { return m_target->controlDown(); }

private:
    bool holding() const { return m_holding && m_holding(); }
    void showAllHeldBack()
    {
        // Each is taken off before it shows: a box runs an event loop, in which more may come.
        while (!m_heldBack.isEmpty())
            m_target->message(m_heldBack.takeFirst());
    }

    Ui* m_target = nullptr;
    Catcher m_catcher;
    Filter m_filter;
    Holding m_holding;
    QStringList m_heldBack;
};

}  // namespace platform
