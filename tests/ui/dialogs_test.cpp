// The three-button question and the prompt: through the Ui seam, and their windows offscreen.
#include "platform/qt/qt_ui.h"
#include "support/app_fixture.h"
#include "ui/code.h"
#include "ui/code_gui.h"
#include "ui/answer_window.h"
#include "ui/ask_dialog.h"
#include "ui/general_utils.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QApplication>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

class QuestionTest : public AppFixture {};

// The captions are passed as left, middle, right, but the question lists them right, middle, left,
// so the default comes first. Empty captions at the end of that list are dropped, while an empty
// middle one stays as a placeholder when a left one follows: "Left", "", "Right" becomes {"Right",
// "", "Left"}. With no caption at all the single button is OK.
TEST_F(QuestionTest, CaptionsBecomeButtonsDefaultFirst)
{
    struct Case {
        const char* c1;
        const char* c2;
        const char* c3;
        QStringList buttons;
        const char* answer;
    };
    const Case cases[] = {
        {"", "", "", {"OK"}, "OK"},
        {"", "No", "Delete Now...", {"Delete Now...", "No"}, "No"},
        {"", "Discard", "Save", {"Save", "Discard"}, "Save"},
        {"Left", "Middle", "Right", {"Right", "Middle", "Left"}, "Left"},
        // No middle caption: the left one keeps its own slot.
        {"Left", "", "Right", {"Right", "", "Left"}, "Left"},
        // One blank is a caption: its button shows and answers with the blank.
        {"", " ", "Go", {"Go", " "}, " "},
    };
    for (const Case& c : cases) {
        // The log is emptied for each case, so that a size of 1 means exactly one question was
        // asked by this call.
        ui().questions.clear();
        ui().answers.push_back(QString::fromUtf8(c.answer));
        // Any value but 0 will do here: the check at the end of the round shows that AnswerDlg
        // sets it back to 0.
        a().WhichWindow = 9;
        const QString got = GeneralUtils::AnswerDlg(QStringLiteral("Line one\rLine two"), QString::fromUtf8(c.c1),
                                                    QString::fromUtf8(c.c2), QString::fromUtf8(c.c3));
        EXPECT_EQ(got, QString::fromUtf8(c.answer));
        // The answer is both returned and kept in AnswerResult, and the two must agree.
        EXPECT_EQ(GeneralUtils::AnswerResult, got);
        ASSERT_EQ(ui().questions.size(), 1);
        EXPECT_EQ(ui().questions[0].buttons, c.buttons);
        // The carriage return travels to the Ui unchanged; turning it into a line break is left to
        // the Answer window.
        EXPECT_EQ(ui().questions[0].message, QStringLiteral("Line one\rLine two"));
        EXPECT_EQ(a().WhichWindow, 0);
    }
}

TEST_F(QuestionTest, PromptStoresTypedTextOrNothing)
{
    // Blanks around the typed text belong to the answer and are not trimmed.
    ui().promptAnswers.push_back(QStringLiteral("  spaced  "));
    EXPECT_EQ(GeneralUtils::AskDlg(QStringLiteral("Name?")), QStringLiteral("  spaced  "));
    EXPECT_EQ(GeneralUtils::AskReturnValue, QStringLiteral("  spaced  "));
    // nullopt stands for a cancelled prompt. It comes back as an empty string, and it also
    // replaces the text kept in AskReturnValue, so the earlier answer does not linger.
    ui().promptAnswers.push_back(std::nullopt);
    a().WhichWindow = 4;
    EXPECT_EQ(GeneralUtils::AskDlg(QStringLiteral("Name?")), QString());
    EXPECT_EQ(GeneralUtils::AskReturnValue, QString());
    EXPECT_EQ(a().WhichWindow, 0);
    EXPECT_EQ(ui().prompts, QStringList({QStringLiteral("Name?"), QStringLiteral("Name?")}));
}

TEST(OneCharacterTexts, Codes)
{
    EXPECT_EQ(GeneralUtils::CR(), QString(QChar(13)));
    EXPECT_EQ(GeneralUtils::TAB(), QString(QChar(9)));
    // Entr is character 3, which differs from the carriage return that CR gives.
    EXPECT_EQ(GeneralUtils::Entr(), QString(QChar(3)));
}

void keyClick(QWidget* target, int key)
{
    // sendEvent delivers the key at once and does not take ownership, so the events can live on
    // the stack and their effect can be checked as soon as this returns. The key goes straight to
    // the target, whichever widget has the focus.
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(target, &release);
}

// Runs a dialog modally and acts on it once it shows.
template <typename Dialog, typename Act>
void whenShown(Dialog& dialog, Act act)
{
    // The timer must be set before exec(), which blocks; it fires once exec() runs its event loop.
    // The action has to close the dialog, or exec() does not return. With the dialog as context,
    // the action is dropped if the dialog is destroyed first.
    QTimer::singleShot(0, &dialog, [&dialog, act] { act(dialog); });
    dialog.exec();
}

TEST_F(QuestionTest, AnswerWindowLayoutAndKeys)
{
    {
        Answer w;
        // setUp takes the captions as left, middle, right, which land on Btn3, Btn2 and Btn1. The
        // empty left caption hides Btn3.
        w.setUp(QStringLiteral("Delete?\rThis cannot be undone."), QString(), QStringLiteral("No"),
                QStringLiteral("Delete Now..."));
        EXPECT_TRUE(w.Btn3->isHidden());
        EXPECT_FALSE(w.Btn2->isHidden());
        EXPECT_EQ(w.Btn1->text(), QStringLiteral("Delete Now..."));
        EXPECT_EQ(w.Btn1->geometry(), QRect(301, 189, 107, 20));
        EXPECT_EQ(w.EditField1->toPlainText(), QStringLiteral("Delete?\nThis cannot be undone."));
        // The key is sent to the window and not to a button, so the result shows that Return
        // answers with the right button.
        whenShown(w, [](Answer& d) { keyClick(&d, Qt::Key_Return); });
        EXPECT_EQ(w.result(), QStringLiteral("Delete Now..."));
    }
    {
        Answer w;
        w.setUp(QStringLiteral("Save?"), QString(), QStringLiteral("Discard"), QStringLiteral("Save"));
        // Escape answers with the caption of the middle button, whatever that caption says.
        whenShown(w, [](Answer& d) { keyClick(&d, Qt::Key_Escape); });
        EXPECT_EQ(w.result(), QStringLiteral("Discard"));
    }
    {
        // Without a middle button Escape does nothing; the right button still answers "OK".
        Answer w;
        w.setUp(QStringLiteral("Done."), QString(), QString(), QString());
        whenShown(w, [](Answer& d) {
            keyClick(&d, Qt::Key_Escape);
            EXPECT_TRUE(d.isVisible());
            // Escape has left the window open, so a click is needed to end exec().
            d.Btn1->click();
        });
        EXPECT_EQ(w.result(), QStringLiteral("OK"));
        EXPECT_TRUE(w.Btn2->isHidden());
        EXPECT_TRUE(w.Btn3->isHidden());
    }
}

TEST_F(QuestionTest, AskWindowOkCancelAndKeys)
{
    {
        Ask w;
        whenShown(w, [](Ask& d) {
            d.EditField1->setText(QStringLiteral(" typed "));
            // Return is sent to the text field here, and it still accepts the whole dialog.
            keyClick(d.EditField1, Qt::Key_Return);
        });
        EXPECT_TRUE(w.accepted());
        EXPECT_EQ(w.answer(), QStringLiteral(" typed "));
    }
    {
        Ask w;
        whenShown(w, [](Ask& d) {
            d.EditField1->setText(QStringLiteral("typed"));
            // In this window Btn1 cancels and Btn2 accepts, unlike the Answer window, where Btn1
            // is the default answer.
            d.Btn1->click();
        });
        EXPECT_FALSE(w.accepted());
        // A cancelled dialog hands out an empty answer although text had been typed into the
        // field.
        EXPECT_EQ(w.answer(), QString());
    }
    {
        Ask w;
        whenShown(w, [](Ask& d) {
            d.EditField1->setText(QStringLiteral("typed"));
            keyClick(&d, Qt::Key_Escape);
        });
        EXPECT_FALSE(w.accepted());
        EXPECT_EQ(w.answer(), QString());
    }
    // This window is not run; its size and background colour are already set by construction.
    Ask w;
    EXPECT_EQ(w.size(), QSize(423, 144));
    EXPECT_EQ(w.palette().color(QPalette::Window), QColor(0xBC, 0xC8, 0xE5));
}

TEST_F(QuestionTest, ReturnInAnIconQuestionPressesItsNamedDefaultButton)
{
    // The real Ui is used in place of the scripted one, so a window does open and has to be
    // answered from a timer.
    QtUi real;
    platform::Question q;
    q.icon = platform::Icon::Note;
    q.message = QStringLiteral("You are about to delete an entry");
    q.buttons = {QStringLiteral("Delete Entry"), QStringLiteral("Cancel")};
    // Both positions are tried, so that the result follows defaultButton and not merely the order
    // of the buttons.
    for (const int defaultButton : {0, 1}) {
        q.defaultButton = defaultButton;
        // ask() blocks until the box is answered, so the key press is scheduled beforehand and
        // runs inside the box's own event loop. The box is found as the active modal widget,
        // because ask() gives no access to it.
        QTimer::singleShot(0, [] {
            QWidget* w = QApplication::activeModalWidget();
            if (!w) {
                ADD_FAILURE() << "no question box";
                return;
            }
            keyClick(w, Qt::Key_Return);
        });
        EXPECT_EQ(real.ask(q), q.buttons[defaultButton]);
    }
}

// Escape and the close box answer an icon question with its Cancel button, wherever it stands.
TEST_F(QuestionTest, EscapeAndTheCloseBoxAnswerAnIconQuestionWithCancel)
{
    QtUi real;
    platform::Question q;
    q.icon = platform::Icon::Caution;
    q.message = QStringLiteral("Changed elsewhere");
    // Cancel stands last of four here, so an answer taken from the first button would be noticed.
    q.buttons = {QStringLiteral("Keep Theirs"), QStringLiteral("Reload"), QStringLiteral("Overwrite"),
                 QStringLiteral("Cancel")};
    for (const bool closeBox : {false, true}) {
        QTimer::singleShot(0, [closeBox] {
            QWidget* w = QApplication::activeModalWidget();
            if (!w) {
                ADD_FAILURE() << "no question box";
                return;
            }
            if (closeBox)
                w->close();
            else
                keyClick(w, Qt::Key_Escape);
            // If the box ignored the key or the close, its first button is clicked after the
            // failure is noted; otherwise ask() would wait forever and hang the test run.
            if (w->isVisible()) {
                ADD_FAILURE() << "the question stayed open";
                w->findChildren<QPushButton*>().value(0)->click();
            }
        });
        EXPECT_EQ(real.ask(q), QStringLiteral("Cancel")) << (closeBox ? "close box" : "Escape");
    }
}

TEST_F(QuestionTest, TheRealUiShowsTheProgramsOwnQuestionAndPrompt)
{
    // Without an icon set, the question is shown in the program's own Answer window, which the
    // cast below relies on.
    QtUi real;
    platform::Question q;
    q.message = QStringLiteral("Move the money?");
    q.buttons = {QStringLiteral("Move Money"), QStringLiteral("Cancel")};
    QTimer::singleShot(0, [] {
        auto* w = qobject_cast<Answer*>(QApplication::activeModalWidget());
        if (!w) {
            ADD_FAILURE() << "no question window";
            return;
        }
        // Two buttons fill the right and middle slots, Btn1 and Btn2, so the left one stays
        // hidden.
        EXPECT_TRUE(w->Btn3->isHidden());
        EXPECT_EQ(w->Btn1->text(), QStringLiteral("Move Money"));
        EXPECT_TRUE(w->Btn1->isDefault());
        w->Btn2->click();
    });
    EXPECT_EQ(real.ask(q), QStringLiteral("Cancel"));

    // A left caption without a middle one lands on the left button; the middle slot stays empty
    // and Escape does not answer with the left caption.
    app().setUi(std::make_unique<QtUi>());
    // From here on AnswerDlg goes to the real windows, so its answer comes from this timer and not
    // from a queue.
    QTimer::singleShot(0, [] {
        auto* w = qobject_cast<Answer*>(QApplication::activeModalWidget());
        if (!w) {
            ADD_FAILURE() << "no question window";
            return;
        }
        EXPECT_EQ(w->Btn3->text(), QStringLiteral("Keep"));
        EXPECT_FALSE(w->Btn3->isHidden());
        EXPECT_TRUE(w->Btn2->isHidden());
        // An empty right caption turns into OK here too, even though the left button has a caption
        // of its own.
        EXPECT_EQ(w->Btn1->text(), QStringLiteral("OK"));
        keyClick(w, Qt::Key_Escape);
        EXPECT_TRUE(w->isVisible());
        // Escape had no middle button to press, so this click is what lets AnswerDlg return.
        w->Btn3->click();
    });
    EXPECT_EQ(GeneralUtils::AnswerDlg(QStringLiteral("Keep it?"), QStringLiteral("Keep"), QString(), QString()),
              QStringLiteral("Keep"));

    QTimer::singleShot(0, [] {
        auto* w = qobject_cast<Ask*>(QApplication::activeModalWidget());
        if (!w) {
            ADD_FAILURE() << "no prompt window";
            return;
        }
        EXPECT_EQ(w->StaticText1->text(), QStringLiteral("Name?"));
        w->EditField1->setText(QStringLiteral("abc"));
        w->Btn2->click();
    });
    // The result is an optional, so a cancelled prompt can be told apart from one accepted with
    // empty text.
    EXPECT_EQ(real.prompt(QString(), QStringLiteral("Name?"), QString(), false), std::optional<QString>(QStringLiteral("abc")));
    QTimer::singleShot(0, [] {
        if (auto* w = qobject_cast<Ask*>(QApplication::activeModalWidget()))
            w->Btn1->click();
    });
    // Cancelling gives nullopt, not the "x" that was passed in.
    EXPECT_EQ(real.prompt(QString(), QStringLiteral("Name?"), QStringLiteral("x"), false), std::nullopt);
}

TEST(CenterStageWindow, MovesTheWindowIntoTheMiddle)
{
    const QSize area = QGuiApplication::primaryScreen()->availableGeometry().size();
    QWidget w;
    // Half the screen's size fits on both axes of any usual screen, so both coordinates are
    // recalculated. On an area of 800 by 600 a window of 400 by 300 would go to 200, 170.
    w.resize(area.width() / 2, area.height() / 2);
    w.move(3, 4);
    Code::CenterStage(&w);
    // The move is compared with the pure calculation for the same area and starting rectangle, so
    // the test holds for any screen size.
    EXPECT_EQ(w.pos(), Code::CenterStagePosition(area, QRect(QPoint(3, 4), w.size())));
    // This rules out that the two agree only because the window was never moved.
    EXPECT_NE(w.pos(), QPoint(3, 4));
}

}  // namespace
