#pragma once

#include <QString>

// The three-button question, the one-line prompt and the one-character texts used to build
// messages, logs and tab-separated files.
namespace GeneralUtils {

// The caption of the button pressed in the latest question; "" while a question is open.
extern QString AnswerResult;
// The answer of the latest prompt: the typed text after "OK", "" after "Cancel".
extern QString AskReturnValue;

// Shows the question with up to three buttons: caption1 on the left, caption2 in the middle (the
// cancel button, Escape) and caption3 on the right (the default button, Return; "OK" when
// caption3 is empty). An empty caption1 or caption2 hides its button. Returns the caption of the
// button pressed, or "" when the window closed without one.
QString AnswerDlg(const QString& message, const QString& caption1, const QString& caption2, const QString& caption3);

// The one-line prompt: the label's text is the question. Returns (and keeps in AskReturnValue)
// the typed text after "OK", "" after "Cancel".
QString AskDlg(const QString& label);

// Carriage return (13): the line break of message texts.
QString CR();
// Horizontal tab (9): the field separator of tab-separated files.
QString TAB();
// Character 3: the key code of the keypad Enter key.
QString Entr();

}  // namespace GeneralUtils
