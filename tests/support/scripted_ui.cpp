/*
 * Plays the person at the screen: each call is recorded, then answered from the front of the
 * matching queue. Questions, prompts and file dialogs first pass expectNothingHeld and are
 * recorded before an answer is looked for, so the lists hold even a call that finds its queue
 * empty. Failures here do not stop the test: the program gets a value back and runs on.
 */
#include "support/scripted_ui.h"

#include "app/app.h"
#include "store/vrn.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// No box waits for a person while this station holds what other stations wait for: a question,
// prompt or file dialog asked then, or a message that reached the screen then, fails the test.
void expectNothingHeld(const char* kind, const QString& text)
{
    // Evaluated left to right, so holdsAnything is reached only with an App and its RDB in place;
    // without them there is nothing to hold.
    if (!appExists() || !app().RDB || !app().RDB->holdsAnything())
        return;
    ADD_FAILURE() << "A " << kind << " waits for a person while "
                  << (app().RDB->holdsLock() ? "the posting lock" : "a transaction") << " is held: "
                  << text.toStdString();
}

}  // namespace

void ScriptedUi::message(const QString& text)
{
    expectNothingHeld("message", text);
    messages << text;
}

// An empty part is contained in any message, so it only tells whether there was one.
bool ScriptedUi::shown(const QString& part) const
{
    for (const QString& m : messages) {
        if (m.contains(part))
            return true;
    }
    return false;
}

namespace {
const QString FirstShownMark = QStringLiteral("<First shown>");
}

// The captions "Save" and "Close" become "<First shown>Save", a line feed and "Close". ask()
// splits at the line feed, so a caption must not contain one.
QString ScriptedUi::firstShown(const QStringList& captions)
{
    return FirstShownMark + captions.join(QLatin1Char('\n'));
}

QString ScriptedUi::ask(const platform::Question& question)
{
    expectNothingHeld("question", question.message);
    questions << question;
    // Runs before the queue is looked at, so it can still push the answer to this very question.
    if (whileAsking)
        whileAsking(question);
    if (answers.empty()) {
        ADD_FAILURE() << "Unexpected question: " << question.message.toStdString();
        return question.buttons.isEmpty() ? QString() : question.buttons.last();
    }
    QString a = answers.front();
    answers.pop_front();
    if (a == Escape) {
        a = platform::escapeAnswer(question);
        EXPECT_FALSE(a.isEmpty()) << "Escape does not answer the question \"" << question.message.toStdString() << '"';
        return a;
    }
    if (a.startsWith(FirstShownMark)) {
        const QStringList captions = a.mid(FirstShownMark.size()).split(QLatin1Char('\n'));
        // The order of the captions decides, not that of the buttons: "Save", "Close" picks Save
        // even where Close is the first button.
        const auto shown = std::find_if(captions.cbegin(), captions.cend(),
                                        [&](const QString& c) { return question.buttons.contains(c); });
        if (shown != captions.cend())
            return *shown;
        // None is shown, so the joined text makes the check below fail and name them all.
        a = captions.join(QStringLiteral(" or "));
    }
    EXPECT_TRUE(question.buttons.contains(a)) << "The question \"" << question.message.toStdString()
                                              << "\" has no button " << a.toStdString() << " (it shows "
                                              << question.buttons.join(QStringLiteral(", ")).toStdString() << ')';
    return a;
}

// The initial text is not used: a test that accepts it must queue it as the answer.
std::optional<QString> ScriptedUi::prompt(const QString& title, const QString& label, const QString&, bool)
{
    expectNothingHeld("prompt", label);
    prompts << label;
    if (promptAnswers.empty()) {
        ADD_FAILURE() << "Unexpected prompt: " << title.toStdString() << " / " << label.toStdString();
        return std::nullopt;
    }
    auto a = promptAnswers.front();
    promptAnswers.pop_front();
    return a;
}

QString ScriptedUi::nextFile(const QString& kind, const QString& caption)
{
    expectNothingHeld("file dialog", caption);
    fileDialogs << kind + QStringLiteral(": ") + caption;
    if (fileAnswers.empty()) {
        ADD_FAILURE() << "Unexpected " << kind.toStdString() << " dialog: " << caption.toStdString();
        return {};
    }
    QString a = fileAnswers.front();
    fileAnswers.pop_front();
    return a;
}

QString ScriptedUi::openFile(const QString& caption, const QString& folder, const QString& filter)
{
    fileProposals << folder;
    fileFilters << filter;
    return nextFile(QStringLiteral("open"), caption);
}

QString ScriptedUi::saveFile(const QString& caption, const QString& proposedPath, const QString& filter)
{
    fileProposals << proposedPath;
    fileFilters << filter;
    return nextFile(QStringLiteral("save"), caption);
}

// A folder dialog has no type filter, so after one fileFilters is shorter than fileProposals and
// their indexes no longer match.
QString ScriptedUi::chooseFolder(const QString& caption, const QString& folder)
{
    fileProposals << folder;
    return nextFile(QStringLiteral("folder"), caption);
}
