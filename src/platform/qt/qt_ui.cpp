/*
 * Puts the program's questions, notices, file choices and clipboard access on screen through Qt's
 * widgets and static helpers. Requests go straight to one Qt call, except that a question takes
 * one of two routes: the program's own answer window, or a QMessageBox when it has an icon or more
 * than three buttons. Either way the caller gets back a button's label, not its index. Boxes and
 * file dialogs take the active window as parent, and the calls that show them return only once the
 * user has answered.
 */
#include "platform/qt/qt_ui.h"

#include "ui/answer_window.h"
#include "ui/ask_dialog.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QFileDialog>
#include <QGuiApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QUrl>

namespace {

// Texts of the program break lines with carriage returns; the widgets want line feeds.
QString shown(const QString& text)
{
    // CR LF must go first: "a\r\nb\rc" becomes "a\nb\nc", whereas replacing single CRs first would
    // turn the pair into two line feeds and show an empty line.
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return t;
}

}  // namespace

void QtUi::message(const QString& text)
{
    QMessageBox box(QApplication::activeWindow());
    box.setText(shown(text));
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
}

void QtUi::beep()
{
    QApplication::beep();
}

// Pitch and duration are ignored: any note sounds as the system beep.
void QtUi::playNote(int, double)
{
    QApplication::beep();
}

QString QtUi::ask(const platform::Question& question)
{
    // The program's own question window: default button on the right, the second (cancel)
    // button in the middle, the third on the left.
    if (question.icon == platform::Icon::None && question.buttons.size() <= 3) {
        QString message = question.message;
        // QList::value gives an empty string past the end, so with two buttons the first argument
        // after the message is empty. The list order is reversed here: buttons[0] goes last.
        if (!question.explanation.isEmpty())
            message += QStringLiteral("\r\r") + question.explanation;
        return Answer::Show(message, question.buttons.value(2), question.buttons.value(1), question.buttons.value(0),
                            question.title);
    }
    QMessageBox box(QApplication::activeWindow());
    switch (question.icon) {
    case platform::Icon::Caution: box.setIcon(QMessageBox::Warning); break;
    case platform::Icon::Stop: box.setIcon(QMessageBox::Critical); break;
    case platform::Icon::Note: box.setIcon(QMessageBox::Information); break;
    case platform::Icon::None: break;
    }
    if (!question.title.isEmpty())
        box.setWindowTitle(question.title);
    box.setText(shown(question.message));
    if (!question.explanation.isEmpty())
        box.setInformativeText(shown(question.explanation));
    // Escape and the close box press the button that answers as they do; without one they are
    // ignored and the question waits for a button.
    const QString escape = platform::escapeAnswer(question);
    // Filled in the same order as question.buttons, so an index found here also selects the label
    // to return.
    QList<QAbstractButton*> buttons;
    for (int i = 0; i < question.buttons.size(); ++i) {
        const bool escapes = !escape.isEmpty() && question.buttons[i] == escape;
        // The escape test comes before the test for the first button: a single button that is also
        // the escape answer gets RejectRole, not AcceptRole.
        QPushButton* b = box.addButton(question.buttons[i], escapes  ? QMessageBox::RejectRole
                                                            : i == 0 ? QMessageBox::AcceptRole
                                                                     : QMessageBox::ActionRole);
        buttons << b;
        if (escapes)
            box.setEscapeButton(b);
        if (i == question.defaultButton)
            box.setDefaultButton(b);
    }
    box.exec();
    // The index is -1 when the clicked button is none of those added above, for instance the OK
    // button Qt supplies when the question has no buttons.
    const int index = static_cast<int>(buttons.indexOf(box.clickedButton()));
    if (index >= 0)
        return question.buttons[index];
    if (!escape.isEmpty())
        return escape;
    return question.buttons.isEmpty() ? QString() : question.buttons.last();
}

std::optional<QString> QtUi::prompt(const QString& title, const QString& label, const QString& initial, bool masked)
{
    return Ask::Run(title, label, initial, masked);
}

QString QtUi::openFile(const QString& caption, const QString& folder, const QString& filter)
{
    return QFileDialog::getOpenFileName(QApplication::activeWindow(), caption, folder, filter);
}

QString QtUi::saveFile(const QString& caption, const QString& proposedPath, const QString& filter)
{
    // The program decides itself whether an existing file may be replaced.
    return QFileDialog::getSaveFileName(QApplication::activeWindow(), caption, proposedPath, filter, nullptr,
                                        QFileDialog::DontConfirmOverwrite);
}

QString QtUi::chooseFolder(const QString& caption, const QString& folder)
{
    return QFileDialog::getExistingDirectory(QApplication::activeWindow(), caption, folder);
}

bool QtUi::openUrl(const QString& url)
{
    return QDesktopServices::openUrl(QUrl(url));
}

void QtUi::setClipboard(const QString& text)
{
    QGuiApplication::clipboard()->setText(text);
}

QString QtUi::clipboard()
{
    return QGuiApplication::clipboard()->text();
}

// Asks for the keys held at this moment, not the state at the last event handled.
bool QtUi::shiftDown()
{
    return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ShiftModifier);
}

// On macOS Qt reports the Command key as ControlModifier by default.
bool QtUi::controlDown()
{
    return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ControlModifier);
}
