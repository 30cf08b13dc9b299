#pragma once

#include "platform/ui.h"

namespace platform {

// A Ui that shows nothing and answers every question with its last button (or its first, for a
// run that must go on): what the program has before its real Ui is set, and what benchmarks run
// with.
class NullUi : public Ui {
public:
    explicit NullUi(bool firstButton = false) : m_first(firstButton) {}
    void message(const QString&) override {}
    void beep() override {}
    QString ask(const Question& q) override
    {
        if (q.buttons.isEmpty())
            return {};
        return m_first ? q.buttons.first() : q.buttons.last();
    }
    std::optional<QString> prompt(const QString&, const QString&, const QString&, bool) override { return {}; }
    QString openFile(const QString&, const QString&, const QString&) override { return {}; }
    QString saveFile(const QString&, const QString&, const QString&) override { return {}; }
    QString chooseFolder(const QString&, const QString&) override { return {}; }
    bool openUrl(const QString&) override { return false; }
    void setClipboard(const QString&) override {}
    QString clipboard() override { return {}; }
    bool shiftDown() override { return false; }
    bool controlDown() override { return false; }

private:
    bool m_first;
};

}  // namespace platform
