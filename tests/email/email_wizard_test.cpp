// The letter and e-mail wizard: its two modes, templates, merge fields, preview and printing.
#include "support/offscreen.h"
#include "email_fixture.h"

#include "support/pdf_pages.h"
#include "ui/html_body_viewer_window.h"

#include "main_window/menu_bar_gui.h"

#include <QDate>
#include <QHash>
#include <QHeaderView>
#include <QMenu>
#include <QMenuBar>
#include <QFile>
#include <QLocale>
#include <QPointer>
#include <QTextBrowser>
#include <QTextCursor>

namespace {

// Drives the letter and e-mail wizard in both modes, from the list handed over through choosing,
// editing and saving templates to merging, previewing and printing. A test stores templates and
// accounts first, opens the wizard with ListEmail or ListLetters, loads a template with choose and
// then calls the action methods as the buttons would. Results are read from the window's fields,
// the recorded messages and questions, the data file and the printed PDF. Answers to dialogs are
// queued before the action that asks for them. The recipient list shows the rows in their current
// order, and stepping, removing and printing all work from it.
class EmailWizardTest : public EmailFixture {};

TEST_F(EmailWizardTest, TheListHandOffOpensEachModeWithItsControls)
{
    // Covers the address forms: two addresses separated by a comma, "none", and two joined by *|*.
    // The second account has no first name, which shows in how its name is put together.
    const QVector<QStringList> list{listRow("5", "Zed", "Ann", "a@x.test, b@y.test"), listRow("6", "Yu", "", "none"),
                                    listRow("40", "Baker", "The", "mum@h.test*|*dad@w.test")};
    EmailWizard& w = EmailWizard::ListEmail("Students", list);
    EXPECT_TRUE(ui().messages.isEmpty()) << "no template stored yet is no failure";
    EXPECT_EQ(w.windowTitle(), "Email Wizard");
    EXPECT_TRUE(a().Emails);
    EXPECT_EQ(w.Letter->height(), 515);
    // E-mail mode makes one row per address, so two accounts give four rows and the account with
    // "none" gives no row.
    EXPECT_EQ(w.recipients(), (QVector<QStringList>{{"5", "Ann Zed", "a@x.test"},
                                                    {"5", "Ann Zed", "b@y.test"},
                                                    {"40", "The Baker", "mum@h.test"},
                                                    {"40", "The Baker", "dad@w.test"}}));
    EXPECT_EQ(w.toSend->text(), "4");
    EXPECT_EQ(w.SearchType->text(), "Students");
    // The number of merge fields depends on the kind of list: 25 for students here, 15 for
    // families further down.
    EXPECT_EQ(w.AddField->count(), 25);
    EXPECT_EQ(w.AddField->itemText(22), "ApplicationDate");
    EXPECT_EQ(w.AddField->itemText(23), "PIN");
    for (QWidget* shown : {(QWidget*)w.EFAttachment, (QWidget*)w.BrowseAttachment, (QWidget*)w.SpecialPOPUP1,
                           (QWidget*)w.SendQTY})
        EXPECT_TRUE(shown->isVisibleTo(&w)) << shown->objectName().toStdString();
    for (QWidget* hidden : {(QWidget*)w.leftM, (QWidget*)w.RightM, (QWidget*)w.StaticText3, (QWidget*)w.TestPrint,
                            (QWidget*)w.StepLetter, (QWidget*)w.SendEmail, (QWidget*)w.ViewHTML, (QWidget*)w.Print})
        EXPECT_FALSE(hidden->isVisibleTo(&w)) << hidden->objectName().toStdString();
    EXPECT_EQ(w.SendQTY->x(), w.BtnSaveLog->x());
    // Shows the buttons that need a finished letter. Which ones appear depends on the mode: here
    // the e-mail buttons without Print, in letter mode Print without SendEmail.
    w.TurnOnEmail();
    for (QWidget* shown : {(QWidget*)w.TestPrint, (QWidget*)w.StepLetter, (QWidget*)w.SendEmail, (QWidget*)w.ViewHTML})
        EXPECT_TRUE(shown->isVisibleTo(&w));
    EXPECT_FALSE(w.Print->isVisibleTo(&w));

    // The letter button while the e-mail window is open: a letter window takes the list whole,
    // in place of the e-mail window. It lists every table row once.
    QPointer<EmailWizard> mailWindow(&w);
    EmailWizard& l = EmailWizard::ListLetters("Families", list);
    offscreen::settle();
    // A QPointer turns null when its object is deleted, so this proves the e-mail window is gone.
    // The reference w must not be used from here on.
    EXPECT_TRUE(mailWindow.isNull());
    EXPECT_EQ(l.AddField->count(), 15);
    EXPECT_EQ(l.windowTitle(), "Letter Writer");
    // Letter mode makes one row per account and leaves the address empty, so the account without
    // an address is now included. Its name is " Yu" because the blank between first and last name
    // stays when the first name is empty.
    EXPECT_EQ(l.recipients(), (QVector<QStringList>{{"5", "Ann Zed", ""}, {"6", " Yu", ""}, {"40", "The Baker", ""}}));
    EXPECT_EQ(l.toSend->text(), "3");
    EXPECT_EQ(l.Letter->height(), 489);
    EXPECT_TRUE(l.leftM->isVisibleTo(&l));
    EXPECT_TRUE(l.StaticText3->isVisibleTo(&l));
    EXPECT_FALSE(l.EFAttachment->isVisibleTo(&l));
    EXPECT_FALSE(l.SpecialPOPUP1->isVisibleTo(&l));
    l.TurnOnEmail();
    EXPECT_TRUE(l.Print->isVisibleTo(&l));
    EXPECT_TRUE(l.StepLetter->isVisibleTo(&l));
    EXPECT_FALSE(l.SendEmail->isVisibleTo(&l));
    // A very wide window shows that SendQTY is placed relative to the width and not at a fixed
    // position that a large window would uncover.
    l.resize(3000, 900);
    EXPECT_GE(l.SendQTY->x(), l.width()) << "out of view at any width";
    EXPECT_EQ(l.Print->x(), l.BtnSaveLog->x());
    l.TurnOffEmail();
    EXPECT_FALSE(l.Print->isVisibleTo(&l));
    EXPECT_FALSE(l.StepLetter->isVisibleTo(&l));
}

TEST_F(EmailWizardTest, TemplatesAreChosenSavedAndRemoved)
{
    addLetter("Low balance", "Dear <First>, first");
    // The same subject twice is allowed, and the pop-up then shows it twice. The steps below show
    // which of the two rows gets loaded.
    addLetter("Low balance", "second");
    addLetter("Bob's \"notice\"", "Hi");
    EmailWizard& w = EmailWizard::ListEmail("Students", {listRow("5", "Zed", "Ann", "ann@home.test")});
    EXPECT_TRUE(ui().messages.isEmpty());
    // Three templates plus the entry at index 0, which is no template. That is why choose insists
    // on an index above 0.
    ASSERT_EQ(w.LetterPop->count(), 4);
    EXPECT_EQ(w.LetterPop->itemText(1), "Low balance");
    EXPECT_EQ(w.LetterPop->itemText(2), "Low balance");

    // Both kinds of quote in the subject must survive the lookup of the template by its subject.
    choose(w, "Bob's \"notice\"");
    EXPECT_EQ(w.Subject->text(), "Bob's \"notice\"");
    EXPECT_EQ(w.LetterPop->currentIndex(), 0);
    EXPECT_TRUE(w.RemoveTemplate->isVisibleTo(&w));
    EXPECT_TRUE(w.SendEmail->isVisibleTo(&w));

    // Index 2 is the second of the two equal entries. The template is found by its subject and not
    // by its position, so the text of the first row appears.
    w.LetterPop->setCurrentIndex(2);
    w.LetterPop_Change();
    EXPECT_EQ(w.Letter->toPlainText(), "Dear <First>, first") << "the first stored row of the subject";
    // Kept to prove later that saving under a new subject writes to this same row.
    const QString oldId = w.LetterID->text();

    // A key in the subject hides the buttons; a tag from Add Special does not.
    offscreen::key(w.Subject, Qt::Key_Left);
    EXPECT_FALSE(w.SendEmail->isVisibleTo(&w));
    // Brings the buttons back, so that the check after the inserted tag can tell whether the
    // insertion hid them.
    w.TurnOnEmail();
    w.Letter->moveCursor(QTextCursor::End);
    w.SpecialPOPUP1->setCurrentIndex(3);
    w.SpecialPOPUP1_Change();
    EXPECT_EQ(w.Letter->toPlainText(), "Dear <First>, first<b>");
    EXPECT_TRUE(w.SendEmail->isVisibleTo(&w));
    EXPECT_EQ(w.SpecialPOPUP1->currentIndex(), 0);

    // A field from the pop-up replaces the selection.
    w.Letter->moveCursor(QTextCursor::Start);
    // The selection runs to the start of the next word and so takes in the blank after "Dear". The
    // field replaces both, hence <Last><First> with nothing between.
    w.Letter->moveCursor(QTextCursor::NextWord, QTextCursor::KeepAnchor);
    w.AddField->setCurrentIndex(w.AddField->findText("Last"));
    w.AddField_Change();
    EXPECT_TRUE(w.Letter->toPlainText().startsWith("<Last><First>")) << w.Letter->toPlainText().toStdString();
    EXPECT_EQ(w.AddField->currentIndex(), 0);

    // A save the store refuses keeps the template in the fields.
    w.Subject->setText("Reminder");
    // Makes the store refuse updates of Letters until stopFailing, so the same edit can be saved
    // first without and then with success.
    failOn("UPDATE", "Letters");
    w.Save_Action();
    EXPECT_EQ(ui().lastMessage(), "TEMPLATE WAS NOT SAVED.");
    EXPECT_EQ(w.Subject->text(), "Reminder");
    EXPECT_EQ(w.LetterID->text(), oldId);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Letters WHERE ID = ?", {oldId}), 1) << "the stored row stays";
    stopFailing("UPDATE", "Letters");

    // Saving stores the template in its own row; the old subject leaves the pop-up.
    w.Save_Action();
    EXPECT_EQ(ui().lastMessage(), "Template was saved.");
    // Nobody else changed the row since it was loaded, so the save must not ask anything.
    EXPECT_TRUE(ui().questions.isEmpty());
    EXPECT_TRUE(w.Subject->text().isEmpty());
    EXPECT_EQ(scalar("SELECT ID || ':' || Letter FROM Letters WHERE Subject = 'Reminder'"),
              oldId + ":<Last><First>, first<b>");
    // The renamed template took over its old row, so there are still three. A save that inserted a
    // row would give four.
    EXPECT_EQ(count("SELECT COUNT(*) FROM Letters"), 3);
    EXPECT_EQ(w.LetterPop->findText("Reminder"), 1);
    EXPECT_EQ(w.LetterPop->count(), 4);

    // Remove Template asks; Cancel keeps it, Remove deletes it and refreshes the pop-up.
    w.RemoveTemplate_Action();
    EXPECT_EQ(ui().beeps, 1) << "no stored template in hand";
    choose(w, "Reminder");
    ui().answers.push_back("Cancel");
    w.RemoveTemplate_Action();
    EXPECT_EQ(ui().questions.last().message, "You are about to remove the active letter template?");
    EXPECT_EQ(w.Subject->text(), "Reminder");
    ui().answers.push_back("Remove");
    w.RemoveTemplate_Action();
    EXPECT_EQ(count("SELECT COUNT(*) FROM Letters WHERE Subject = 'Reminder'"), 0);
    EXPECT_EQ(w.LetterPop->findText("Reminder"), -1);
    EXPECT_TRUE(w.Subject->text().isEmpty());
    EXPECT_FALSE(w.RemoveTemplate->isVisibleTo(&w));

    // A new template.
    w.Subject->setText("Welcome");
    w.Letter->setPlainText("Hello <First>");
    w.Save_Action();
    EXPECT_EQ(ui().lastMessage(), "New template is saved.");
    EXPECT_EQ(scalar("SELECT Letter FROM Letters WHERE Subject = 'Welcome'"), "Hello <First>");
}

TEST_F(EmailWizardTest, ATemplateChangedAtAnotherStationIsAskedAboutAndNeverDoubled)
{
    // One round per answer to the conflict question. Each round has the same start: "Ours" is
    // loaded here, "Theirs" is stored by the other station, and "Mine" is typed before saving.
    struct Case {
        const char* answer;
        const char* stored;  // the template's text afterwards
        const char* shown;   // in the wizard afterwards
        const char* said;    // the last message
    };
    // Keeping theirs over the one part the user changed writes nothing: it is never said to be saved.
    for (const Case& c :
         {Case{"Keep Theirs", "Theirs", "Theirs",
               "The template was not saved: another station changed Letter since you opened it, and theirs was kept. "
               "The template is shown as it is stored now."},
          Case{"Overwrite", "Mine", "", "Template was saved."}, Case{"Reload", "Theirs", "Theirs", ""}}) {
        SCOPED_TRACE(c.answer);
        exec("DELETE FROM Letters");
        addLetter("Menu", "Ours");
        // The checks below read the first question and the last message, so leftovers of the
        // previous round would be mistaken for this one's. Reload expects no message at all.
        ui().questions.clear();
        ui().messages.clear();
        EmailWizard& w = EmailWizard::ListEmail("Students", {listRow("5", "Zed", "Ann", "ann@home.test")});
        choose(w, "Menu");
        ASSERT_EQ(w.Letter->toPlainText(), "Ours");
        auto other = otherStation();
        // The change has to come after choose and before Save_Action. Made earlier, it would
        // simply be the text that gets loaded, and there would be no conflict.
        ASSERT_TRUE(other->execute("UPDATE Letters SET Letter = ? WHERE Subject = 'Menu'", {QStringLiteral("Theirs")}));
        w.Letter->setPlainText("Mine");
        ui().answers.push_back(c.answer);
        w.Save_Action();
        ASSERT_EQ(ui().questions.size(), 1);
        EXPECT_EQ(ui().questions[0].message, "Changes were made elsewhere to this template since you opened it.");
        // The explanation names the parts that differ in the data file. The subject was not
        // touched there, so Letter stands alone.
        EXPECT_TRUE(ui().questions[0].explanation.startsWith("Changed there: Letter."));
        EXPECT_EQ(count("SELECT COUNT(*) FROM Letters"), 1);
        EXPECT_EQ(scalar("SELECT Subject || ':' || Letter FROM Letters"), QStringLiteral("Menu:") + c.stored);
        // Overwrite ends as a normal save and empties the fields, while the other two answers
        // leave the stored text on show.
        EXPECT_EQ(w.Letter->toPlainText(), c.shown);
        EXPECT_EQ(ui().lastMessage(), c.said);
        // The window is removed so that the next round opens a new one that remembers nothing of
        // this template.
        offscreen::deleteWorkingWindows();
        offscreen::settle();
    }
}

TEST_F(EmailWizardTest, StepAndViewSampleMergeEachRecipient)
{
    addLetter("Balance", "Dear <First> <Last>, you owe <Balance>.");
    for (int id = 1; id <= 6; ++id)
        addStudent(id, QStringLiteral("Last%1").arg(id), QStringLiteral("First%1").arg(id), {{"Balance", id * 1.5}});
    QVector<QStringList> list;
    // These rows carry listRow's default balance of 5.00, while the stored accounts hold 1.50 to
    // 9.00. The merged letters show the stored figures, so the merge reads the account and not the
    // list.
    for (int id = 1; id <= 6; ++id)
        list << listRow(QString::number(id), QStringLiteral("Last%1").arg(id), QStringLiteral("First%1").arg(id));
    EmailWizard& w = EmailWizard::ListLetters("Students", list);
    choose(w, "Balance");

    // Merges the first row and moves the selection on to row 1, ready for the next press.
    w.StepLetter_Action();
    EXPECT_EQ(w.Letter->toPlainText(), "Dear First1 Last1, you owe 1.50.");
    EXPECT_EQ(w.selectedRows(), QVector<int>{1});
    EXPECT_FALSE(w.Save->isVisibleTo(&w));

    w.EmailTo->clearSelection();
    w.EmailTo->topLevelItem(2)->setSelected(true);
    w.EmailTo->topLevelItem(5)->setSelected(true);
    // With rows 2 and 5 selected, the upper one is merged and the selection becomes the single row
    // after it, 3.
    w.StepLetter_Action();
    EXPECT_EQ(w.Letter->toPlainText(), "Dear First3 Last3, you owe 4.50.");
    EXPECT_EQ(w.selectedRows(), QVector<int>{3});

    w.EmailTo->SetListIndex(5);
    // Row 5 is the last one. Each of the two presses merges it, beeps because there is no next
    // row, and leaves it selected.
    w.StepLetter_Action();
    w.StepLetter_Action();
    EXPECT_EQ(w.Letter->toPlainText(), "Dear First6 Last6, you owe 9.00.");
    EXPECT_EQ(w.selectedRows(), QVector<int>{5});
    EXPECT_EQ(ui().beeps, 2);

    // View Sample merges row 0 into the letter as it stands and leaves the selection.
    w.Letter->setPlainText("Hi <First>");
    // Row 5 is still selected, so First1 in the result proves that the sample uses row 0 whatever
    // the selection is.
    w.TestPrint_Action();
    EXPECT_EQ(w.Letter->toPlainText(), "Hi First1");
    EXPECT_EQ(w.selectedRows(), QVector<int>{5});

    // The HTML preview shows the letter's body.
    w.Letter->setPlainText("<b>Bold</b>\n\nNext");
    w.ViewHTML_Action();
    ASSERT_TRUE(HTMLBodyViewer::exists());
    // The viewer interprets the tags, so they are missing from its plain text, and the empty line
    // in the letter comes out as a single line break.
    EXPECT_EQ(HTMLBodyViewer::instance().viewer()->toPlainText(), "Bold\nNext");
}

TEST_F(EmailWizardTest, PrintingGivesOnePagePerRecipientWithTheMargins)
{
    addLetter("Note", "Dear <First> <Last>,\nyour balance is <Balance>.");
    // The stored amounts are written without two decimals on purpose: the printed letters must
    // show 2.50 and -1.00.
    addStudent(1, "Adams", "Bo", {{"Balance", "2.5"}});
    addStudent(2, "Baker", "Cy", {{"Balance", "-1"}});
    addFamily(40, "Cole", "0:", {{"First", "Di"}, {"Family_Amt", "7"}});
    EmailWizard& w = EmailWizard::ListLetters("Students", {listRow("1", "Adams", "Bo"), listRow("2", "Baker", "Cy")});
    choose(w, "Note");
    ASSERT_TRUE(w.Print->isVisibleTo(&w));

    // Cancelling the dialog prints nothing and leaves the letter.
    printer().printerAnswers.push_back(false);
    w.Print_Action();
    EXPECT_TRUE(printer().files.isEmpty());
    EXPECT_EQ(w.Letter->toPlainText(), "Dear <First> <Last>,\nyour balance is <Balance>.");

    // A third recipient added by the family window's letter pop-up; unsaved edits are not printed.
    w.EmailTo->AddRow({"2", "Cy Baker", "", QString::number(a().RDB->AccountKey(2).value_or(0))});
    w.Letter->setPlainText("edited");
    w.leftM->setText("10");
    w.RightM->setText("20");
    w.Print_Action();
    ASSERT_EQ(printer().files.size(), 1);
    const PdfPages pages = readPdf(printer().files.last());
    // One page for each row, in list order: Bo, Cy and the added Cy.
    ASSERT_EQ(pages.pageCount, 3);
    EXPECT_EQ(pages.first("Bo").page, 1);
    EXPECT_EQ(pages.first("Cy", 2).page, 2);
    EXPECT_EQ(pages.first("Cy", 3).page, 3);
    EXPECT_FALSE(pdfText(printer().files.last()).contains("edited"));
    EXPECT_TRUE(pdfText(printer().files.last()).contains("your balance is 2.50."));
    EXPECT_TRUE(pdfText(printer().files.last()).contains("your balance is -1.00."));
    EXPECT_NEAR(pages.first("Dear").xMin, 80, 1.5) << "left edge 70 + 10";
    // Printing leaves the letter of the last recipient in the window, merged from the stored
    // template, so the text "edited" is gone.
    EXPECT_EQ(w.Letter->toPlainText(), "Dear Cy Baker,\nyour balance is -1.00.");
}

TEST_F(EmailWizardTest, AfterAHeadingSortStepAndRemoveUseTheRowsAsShown)
{
    addLetter("Hello", "Dear <First>");
    // Sorted by name these become Amy, Max, Zed, an order in which every row moves. A step or
    // removal that still used the order handed over would hit another account.
    const char* firsts[] = {"Zed", "Amy", "Max"};
    QVector<QStringList> list;
    for (int id = 1; id <= 3; ++id) {
        addStudent(id, QStringLiteral("Last%1").arg(id), firsts[id - 1]);
        list << listRow(QString::number(id), QStringLiteral("Last%1").arg(id), firsts[id - 1]);
    }
    EmailWizard& w = EmailWizard::ListLetters("Students", list);
    choose(w, "Hello");
    QHash<QString, qulonglong> markOf;  // the send run's mark of each account's row, as handed over
    // Records each account's mark before the sort, keyed by account number, so it can be compared
    // after the rows have moved.
    for (int r = 0; r < w.EmailTo->ListCount(); ++r)
        markOf.insert(w.recipients().at(r).at(0), w.EmailTo->RowTag(r).toULongLong());
    offscreen::clickHeading(w.EmailTo->header(), 1);  // by name: Amy, Max, Zed
    ASSERT_EQ(w.recipients(), (QVector<QStringList>{{"2", "Amy Last2", ""}, {"3", "Max Last3", ""}, {"1", "Zed Last1", ""}}));
    // Each row keeps the send run's mark it was given.
    EXPECT_EQ(w.EmailTo->RowTag(0).toULongLong(), markOf.value("2"));
    EXPECT_EQ(w.EmailTo->RowTag(2).toULongLong(), markOf.value("1"));
    // If the marks were all the same, the two comparisons above would hold even when rows had
    // swapped them.
    EXPECT_NE(markOf.value("1"), markOf.value("2"));

    w.EmailTo->SetListIndex(0);
    w.StepLetter_Action();
    EXPECT_EQ(w.Letter->toPlainText(), "Dear Amy");
    // The step goes on to the row shown next, which is Max, and not to the account that followed
    // Amy in the list handed over.
    EXPECT_EQ(w.selectedRows(), QVector<int>{1});

    w.EmailTo->SetListIndex(2);
    // A double-click removes a row while Shift is down. It is released right afterwards so that it
    // does not affect later input.
    ui().shift = true;
    w.EmailTo_DoubleClick();
    ui().shift = false;
    EXPECT_EQ(w.logText(), "Removed: Zed Last1\r");
    EXPECT_EQ(w.recipients(), (QVector<QStringList>{{"2", "Amy Last2", ""}, {"3", "Max Last3", ""}}));
}

TEST_F(EmailWizardTest, ShowsTheProgramsMenuBarAboveItsControls)
{
    EmailWizard& w = EmailWizard::ListEmail("Students", {listRow("5", "Zed", "Ann", "a@x.test")});
    const QMenuBar* bar = w.findChild<QMenuBar*>(QStringLiteral("Menu"));
    ASSERT_TRUE(bar);
    // The bar must hold the same menu objects as the program's shared Menu, not copies of them.
    EXPECT_TRUE(bar->actions().contains(Menu::instance().menu("FileMenu")->menuAction()));
    EXPECT_TRUE(bar->actions().contains(Menu::instance().menu("ReportsMenu")->menuAction()));
    // All controls move down by the height of the bar, which is measured because it is not a fixed
    // number: the pop-up sits 14 below it and the list directly below it.
    EXPECT_EQ(w.LetterPop->y(), 14 + bar->height());
    EXPECT_EQ(w.EmailTo->y(), bar->height());
    // Resized, the bar spans the window and the bottom controls keep their distance to the bottom.
    const int fromBottom = w.height() - w.SendQTY->y();
    w.resize(1400, 900);
    EXPECT_EQ(bar->width(), 1400);
    EXPECT_EQ(w.height() - w.SendQTY->y(), fromBottom);
    // The controls at the top depend on the bar alone, so a new window height must not move them.
    EXPECT_EQ(w.LetterPop->y(), 14 + bar->height());
}

TEST_F(EmailWizardTest, LettersOfGoneRecordsAreNeitherMergedNorPrinted)
{
    addLetter("Note", "Dear <First> <Last>, balance <Balance>.");
    // Accounts 1 and 3 are stored and 2 is not, although the list names it. The missing one is in
    // the middle, so the test also shows that the work goes on after it.
    addStudent(1, "Adams", "Bo", {{"Balance", 17.25}});
    addStudent(3, "Cole", "Di", {{"Balance", 2}});
    EmailWizard& w = EmailWizard::ListLetters(
        "Students", {listRow("1", "Adams", "Bo"), listRow("2", "Baker", "Cy"), listRow("3", "Cole", "Di")});
    choose(w, "Note");

    // Step after Bo onto Cy, whose account is gone: the template shows unmerged.
    w.StepLetter_Action();
    EXPECT_EQ(w.Letter->toPlainText(), "Dear Bo Adams, balance 17.25.");
    // Stepping onto a missing account is not silent: the log names it, and the unmerged template
    // replaces Bo's letter, which could otherwise be taken for Cy's.
    w.StepLetter_Action();
    EXPECT_EQ(w.Letter->toPlainText(), "Dear <First> <Last>, balance <Balance>.");
    EXPECT_EQ(w.logText(), "Not merged: Cy Baker (account 2 is no longer in the data file)\r");

    w.Print_Action();
    ASSERT_EQ(printer().files.size(), 1);
    const PdfPages pages = readPdf(printer().files.last());
    // The missing account gets neither a letter nor an empty page, so three rows give two pages.
    EXPECT_EQ(pages.pageCount, 2);
    const QString text = pdfText(printer().files.last());
    EXPECT_EQ(text.count("Bo Adams"), 1) << text.toStdString();
    EXPECT_TRUE(text.contains("Dear Di Cole, balance 2.00."));
    EXPECT_FALSE(text.contains("Cy"));
    EXPECT_TRUE(ui().lastMessage().startsWith("Letters not printed: 1.")) << ui().lastMessage().toStdString();
    // New entries go to the top of the log, so the print entry now stands before the one made by
    // the step.
    EXPECT_TRUE(w.logText().startsWith("Not printed: Cy Baker (account 2 is no longer in the data file)\r"));

    // A letter list handed over again replaces the rows and the kind.
    EmailWizard& again = EmailWizard::ListLetters("Families", {familyRow("40", "Gone", "Fam")});
    // The window is already in letter mode, so it is used again, whereas a change from e-mail to
    // letters replaces the window.
    EXPECT_EQ(&again, &w);
    EXPECT_EQ(w.recipients(), (QVector<QStringList>{{"40", "Fam Gone", ""}}));
    EXPECT_EQ(w.toSend->text(), "1");
    // Nothing left to print: no printer is asked for, and the user is told.
    const qsizetype said = ui().messages.size();
    w.Print_Action();
    // The count is still 1 from the earlier printing.
    EXPECT_EQ(printer().files.size(), 1);
    EXPECT_EQ(ui().messages.size(), said + 1);
    // The new list is of families, so the entry speaks of family 40 where the student list gave an
    // account number.
    EXPECT_TRUE(w.logText().startsWith("Not printed: Fam Gone (family 40 is no longer in the data file)\r"));
}

TEST_F(EmailWizardTest, RecipientRowsAndTheLogFile)
{
    // Gives three rows: two for The Baker, one per address, and one for Di Cole.
    EmailWizard& w = EmailWizard::ListEmail("Families", {familyRow("40", "Baker", "The", "mum@h.test*|*dad@w.test"),
                                                         familyRow("41", "Cole", "Di", "di@h.test")});
    // Shift double-click removes the selected row and says so; without Shift nothing happens.
    w.EmailTo->SetListIndex(1);
    w.EmailTo_DoubleClick();
    EXPECT_EQ(w.EmailTo->ListCount(), 3);
    ui().shift = true;
    w.EmailTo_DoubleClick();
    EXPECT_EQ(w.EmailTo->ListCount(), 2);
    EXPECT_EQ(w.logText(), "Removed: The Baker\r");
    EXPECT_EQ(w.toSend->text(), "2");
    w.EmailTo->clearSelection();
    // Shift is still down here, so the beep comes from the empty selection.
    w.EmailTo_DoubleClick();
    EXPECT_EQ(ui().beeps, 1);

    // "Remove Emails" takes exactly the selected rows and logs nothing.
    w.EmailTo->topLevelItem(1)->setSelected(true);
    // Removes the selection without a double-click or Shift. The log stays as it was, unlike after
    // a removal by double-click.
    w.SendQTY_Action();
    EXPECT_EQ(w.recipients(), (QVector<QStringList>{{"40", "The Baker", "mum@h.test"}}));
    EXPECT_EQ(w.toSend->text(), "1");
    EXPECT_EQ(w.logText(), "Removed: The Baker\r");
    EXPECT_TRUE(w.EmailTo_CellClick(0, 2)) << "the address column is typed into";
    EXPECT_FALSE(w.EmailTo_CellClick(0, 1));

    // "Save Log": the header goes first also when the dialog is cancelled.
    const QString header = "Email Log From: " + QLocale().toString(QDate(2026, 12, 16), QLocale::LongFormat) + "\r\r";
    ui().fileAnswers.push_back("");
    w.BtnSaveLog_Action();
    // The header is put in front of the text in the window before the dialog is answered, so a
    // cancelled save leaves it there.
    EXPECT_EQ(w.logText(), header + "Removed: The Baker\r");
    ui().fileAnswers.push_back(programFile("log.txt"));
    // The second press adds another header, which is why the file is expected to start with two.
    w.BtnSaveLog_Action();
    EXPECT_EQ(ui().fileProposals.last(), "Email Log.txt");
    QFile f(programFile("log.txt"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // LF line ends only: the log reads as lines everywhere.
    QString lines = header + header + "Removed: The Baker\n";
    // The window's log separates lines with CR, and the expected text gets the same conversion to
    // LF that the file must show.
    lines.replace('\r', '\n');
    EXPECT_EQ(QString::fromUtf8(f.readAll()), lines);
    f.close();
    // An unwritable place says so and leaves no partial file.
    ui().fileAnswers.push_back(programFile("no such folder/log.txt"));
    w.BtnSaveLog_Action();
    EXPECT_TRUE(ui().lastMessage().startsWith("The log could not be written to")) << ui().lastMessage().toStdString();
}

// A NUL typed or pasted into a template's subject or text is refused by the field and nothing is
// stored: the server would keep only the text before it and the save would still say "saved".
TEST_F(EmailWizardTest, ATemplateHoldingANulIsRefusedAndNothingIsStored)
{
    addLetter("Low balance", "Dear <First>");
    EmailWizard& w = EmailWizard::ListEmail("Students", {listRow("5", "Zed", "Ann", "ann@home.test")});
    // The NUL is joined in as a QChar with text on both sides. The message quotes the part before
    // it, "ab", followed by dots.
    const QString nul = QStringLiteral("ab") + QChar(0) + QStringLiteral("cd");
    struct Case {
        const char* name;
        bool stored;   // the stored template, else a new one
        bool subject;  // the NUL in the subject, else in the text
        const char* said;
    };
    // The new templates come before the stored ones on purpose. Once choose has loaded a template,
    // the window keeps its ID, and typing another subject would then edit that row and not start a
    // new one.
    const Case cases[] = {
        {"new, subject", false, true, "The Subject \"ab...\""},
        {"new, text", false, false, "The template text \"ab...\""},
        {"stored, text", true, false, "The template text \"ab...\""},
        {"stored, subject", true, true, "The Subject \"ab...\""},
    };
    // One copy taken before the loop serves every case, because none of them may change the table.
    const QString before = dump("Letters");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.stored) {
            choose(w, "Low balance");
        } else {
            w.Subject->setText("Welcome");
            w.Letter->setPlainText("Hello");
        }
        // The NUL replaces one field and the other keeps valid text, so the message must name the
        // field that really holds it.
        if (c.subject)
            w.Subject->setText(nul);
        else
            w.Letter->setPlainText(nul);
        ui().messages.clear();
        w.Save_Action();
        // The whole list is compared, so a second message, such as one saying that the template
        // was saved, would fail the test.
        EXPECT_EQ(ui().messages, QStringList{QLatin1String(c.said) +
                                             " holds a NUL character (code 0), which no text may hold. Nothing was "
                                             "saved."});
        EXPECT_EQ(dump("Letters"), before);
    }
}

}  // namespace
