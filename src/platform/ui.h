#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace platform {

enum class Icon { None, Note, Caution, Stop };

// A modal question with up to three buttons. The first button is the default action; the
// caption of the button pressed is the answer. A question without an icon shows in the program's
// own question window: first button on the right (Return), second in the middle (Escape), third
// on the left; an empty caption leaves its button's slot empty. A question with an icon may have
// more buttons; there Escape and the close box answer its "Cancel" button, when it has one.
struct Question {
    QString message;
    QString explanation;
    QStringList buttons;
    Icon icon = Icon::None;
    QString title;
    // The button that Return presses, by its place in `buttons`; with an icon only. A question
    // whose first button destroys something can make a later, harmless one the default.
    int defaultButton = 0;
};

// The answer that Escape or the close box gives the question; empty when they give none (the
// question then stays open until a button is pressed).
inline QString escapeAnswer(const Question& question)
{
    if (question.icon == Icon::None && question.buttons.size() <= 3)
        return question.buttons.value(1);
    return question.buttons.contains(QStringLiteral("Cancel")) ? QStringLiteral("Cancel") : QString();
}

// Every modal message, question, prompt, file dialog, beep, browser opening and clipboard use of
// the program goes through this seam, so that tests can answer and watch them.
class Ui {
public:
    virtual ~Ui() = default;

    // A modal message box with one OK button.
    virtual void message(const QString& text) = 0;
    virtual void beep() = 0;
    // A short tone (the till's opening note); the system beep will do where no tone can play.
    virtual void playNote(int midiNote, double seconds) { beep(); }
    // The caption of the button pressed.
    virtual QString ask(const Question& question) = 0;
    // One line of text; nullopt when cancelled.
    virtual std::optional<QString> prompt(const QString& title, const QString& label, const QString& initial,
                                          bool masked = false) = 0;
    // File dialogs: the chosen path, empty when cancelled.
    virtual QString openFile(const QString& caption, const QString& folder, const QString& filter) = 0;
    virtual QString saveFile(const QString& caption, const QString& proposedPath, const QString& filter) = 0;
    virtual QString chooseFolder(const QString& caption, const QString& folder) = 0;
    // Hands a web address to the system's browser; false when no browser took it.
    virtual bool openUrl(const QString& url) = 0;
    virtual void setClipboard(const QString& text) = 0;
    virtual QString clipboard() = 0;
    // Modifier keys held now (tests set them; an offscreen window has no live keyboard).
    virtual bool shiftDown() = 0;
    virtual bool controlDown() = 0;
};

}  // namespace platform
