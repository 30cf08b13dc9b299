// The history window driven offscreen on a real data file: opening from the launcher, the pick
// lists, the searches, the list tools, the printout read back from PDF, and e-mail through a real
// SMTP server with TLS.
#include "history/history_window.h"
#include "main_window/launcher_windows_gui.h"
#include "platform/printer.h"
#include "store/store_fixture.h"
#include "support/https_test_server.h"
#include "support/pdf_pages.h"
#include "support/smtp_test_server.h"
#include "support/wait.h"
#include "ui/calendar_date_widget.h"
#include "ui/help_button_widget.h"
#include "ui/sortable_listbox_widget.h"
#include "support/offscreen.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>

namespace {

// Runs what the window has queued. processEvents leaves deferred deletions waiting, so they are
// sent explicitly; several rounds are made because handling one event can queue the next.
void settle()
{
    for (int i = 0; i < 5; ++i) {
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Runs each test on a data file of its own with a printer that writes PDF files and a shell that
// counts menu calls. Tests fill the tables first and then call open(), since the window reads its
// pick lists when it opens.
class HistoryWindowTest : public StoreFixture {
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        // The application takes the printer over, so its address is noted before the move;
        // afterwards the unique_ptr here is empty.
        auto printer = std::make_unique<platform::PdfPrinter>(programFolder());
        m_printer = printer.get();
        a().setPrinter(std::move(printer));
        a().setShell(&shell());
        a().FamilyBalance = true;
        a().SchoolName = QStringLiteral("Lincoln");
    }
    void TearDown() override
    {
        // The window is a single shared instance, so it has to be really gone, deferred deletion
        // included, before another test opens one.
        offscreen::deleteWorkingWindows();
        settle();
    }

    // Opens the window by name through the launcher's directory and hands out the shared instance.
    // The reference is dead once the window has been closed and settle() has run; call open()
    // again for a new one.
    History& open()
    {
        a().WhichWindow = 13;  // as the launcher sets it
        WindowDirectory().show(QStringLiteral("History"));
        settle();
        return History::instance();
    }
    // Reads the cells row by row as the list now stands, so it also shows the effect of sorting,
    // filtering and opened item rows.
    static QStringList column(SortableListbox* list, int c)
    {
        QStringList out;
        for (int r = 0; r < list->ListCount(); ++r)
            out << list->Cell(r, c);
        return out;
    }
    // Only selects the first row with this ID in column 0; the caller still has to call the
    // double-click handler. If there is no such row the test is marked failed but runs on with the
    // old selection.
    static void pick(SortableListbox* list, const QString& id)
    {
        for (int r = 0; r < list->ListCount(); ++r)
            if (list->Cell(r, 0) == id) {
                list->SetListIndex(r);
                return;
            }
        ADD_FAILURE() << "no row " << id.toStdString();
    }
    // Sends the key press straight to the field, so no focus is needed. The text is what the field
    // receives as typed, which is why Tab and Backspace pass "\t" and "\b".
    static void key(QLineEdit* field, Qt::Key k, const QString& text)
    {
        QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier, text);
        QApplication::sendEvent(field, &press);
    }
    // Stores an entry under its raw code ("L", "D", "A"), not the shown name. The meal date is the
    // first ten characters of the time stamp, so the time stamp must begin with a full date.
    void history(qint64 id, const QString& trans, const QString& when, const QString& amount = QStringLiteral("1.00"),
                 const QString& items = QString(), const QString& balance = QStringLiteral("5.00"))
    {
        exec("INSERT INTO History (HistoryID, Trans, TransDate, MealDate, Amount, Balance, AlaCarte, TransNumber) "
             "VALUES (?, ?, ?, ?, ?, ?, ?, 0)",
             {id, trans, when, when.left(10), amount, balance, items});
    }
    platform::PdfPrinter& printer() { return *m_printer; }

private:
    // Not owned: the application holds the printer, and this pointer is good only as long as it
    // does.
    platform::PdfPrinter* m_printer = nullptr;
};

TEST_F(HistoryWindowTest, OpensFromTheLauncherWithItsPickListsAndClosesGivingTheMenusBack)
{
    addStudent(12, "Young", "Bo");
    addStudent(5, "Adams", "Ann");
    addFamily(40, "Baker", "12", {{"First", "The"}});
    // Slot 1 is left empty on purpose, to see that the search list skips it without moving the
    // letters of the slots after it.
    a().AlaItem[0] = QStringLiteral("Chips");
    a().AlaItem[2] = QStringLiteral("Ice-Cream");
    History& w = open();
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.windowTitle(), "History");
    EXPECT_EQ(column(w.StudentList, 1), (QStringList{"Adams", "Young"}));  // the lock row is nobody's
    EXPECT_EQ(column(w.FamilyList, 0), QStringList{"40"});
    EXPECT_TRUE(w.FamilyList->isVisibleTo(&w));
    // Asked relative to the window, so the answer is the button's own state. It stays hidden until
    // an account with a usable address is listed.
    EXPECT_FALSE(w.EmailHistory->isVisibleTo(&w));
    EXPECT_TRUE(w.PrintAll->isChecked());
    EXPECT_TRUE(w.PrintAlaCarte->isChecked());
    EXPECT_EQ(w.RemoveType->currentText(), "Remove Nothing");
    // The first entry is no item, then come the two filled slots. The letter comes from the slot
    // and not from the place in the list: slot 2 is C although it is the second item.
    EXPECT_EQ(w.SearchAla->count(), 3);
    EXPECT_EQ(w.SearchAla->itemText(2), "C-Ice-Cream");
    // The calendar opens on the test clock's day, the day the printout's job name also carries.
    EXPECT_EQ(w.CDBegin->GetDate(), "2026-12-16");
    EXPECT_GE(shell().menuOffCalls, 1);

    // Anchors: the list stretches, the pick lists follow the right edge, the buttons the bottom.
    w.resize(1139, 700);
    // The window is now 100 wider and 200 taller than its smallest size, 1039 by 500, so these
    // places show which edges each control follows.
    EXPECT_EQ(w.HistoryList->geometry(), QRect(0, 38, 653, 435));
    EXPECT_EQ(w.StudentList->geometry(), QRect(670, 34, 227, 655));
    EXPECT_EQ(w.ClearHistory->geometry(), QRect(273, 659, 131, 30));
    // This box lies below the window's bottom edge even at a height of 700, and it moves with that
    // edge like the buttons.
    EXPECT_EQ(w.PrintQtY->geometry(), QRect(410, 1259, 80, 22));
    // A size below the minimum is raised to it in both directions.
    w.resize(900, 400);
    EXPECT_EQ(w.size(), QSize(1039, 500));

    w.move(40, 60);
    // The place kept is the client area's corner, the one the window is put back by.
    const int left = w.geometry().left();
    // The shell's calls add up over the test, so closing is judged by the rise from this count.
    const int menuOn = shell().menuOnCalls;
    w.close();
    settle();
    EXPECT_FALSE(History::exists());
    EXPECT_EQ(a().WhichWindow, 0);
    EXPECT_EQ(a().WndHistoryL, QString::number(left));
    EXPECT_FALSE(a().WndHistoryT.isEmpty());
    EXPECT_GT(shell().menuOnCalls, menuOn);

    // Set before the window is opened again. The family controls are then hidden, but the family
    // list is still filled, as the count of 1 shows.
    a().FamilyBalance = false;
    History& again = open();
    EXPECT_FALSE(again.FamilyList->isVisibleTo(&again));
    EXPECT_FALSE(again.FindName->isVisibleTo(&again));
    EXPECT_FALSE(again.Label2->isVisibleTo(&again));
    EXPECT_EQ(again.FamilyList->ListCount(), 1);
}

TEST_F(HistoryWindowTest, AnAccountsHistoryWholeOrInATimeFrameAndItsEmailButton)
{
    addStudent(5, "Zed", "Ann", {{"Email", "ann@home.test"}});
    // Five characters with an @ in them: the length alone keeps this address from being offered
    // for mail.
    addStudent(6, "Yu", "Bo", {{"Email", "b@x.t"}});
    history(5, "L", "2020-03-04 12:00:00", "2.5");
    // "CHK 1001" is long enough to be a reference, so this deposit is listed as Deposit-REF and
    // its double-click tells the reference.
    history(5, "D", "2020-03-05 09:00:00", "10", "CHK 1001", "12.50");
    history(5, "Change Status", "2020-03-31 09:00:00", "F");
    history(6, "L", "2020-03-05 12:00:00");
    History& w = open();

    pick(w.StudentList, "5");
    w.StudentList_DoubleClick();
    EXPECT_EQ(column(w.HistoryList, 2), (QStringList{"Lunch", "Deposit-REF", "Change Status"}));
    EXPECT_EQ(column(w.HistoryList, 3), (QStringList{"2.50", "10.00", "F"}));
    EXPECT_EQ(column(w.HistoryList, 1).first(), "2020-03-04 12:00:00");
    EXPECT_EQ(w.HName->text(), "Ann Zed");
    EXPECT_EQ(w.HID->text(), "5");
    EXPECT_TRUE(w.EmailHistory->isVisibleTo(&w));
    EXPECT_EQ(a().historyemail, "ann@home.test");
    EXPECT_TRUE(w.HistoryList->RowTag(0).isValid());

    // A time frame holds both its days; one date gives that day.
    w.CDBegin->SetDate("2020-03-05");
    w.CDEnd->SetDate("2020-03-31");
    w.StudentList_DoubleClick();
    EXPECT_EQ(column(w.HistoryList, 2), (QStringList{"Deposit-REF", "Change Status"}));
    w.HistoryList->SetListIndex(0);
    w.HistoryList_DoubleClick();
    EXPECT_EQ(ui().lastMessage(), "Deposit Reference: \rCHK 1001");
    w.CDEnd->SetDate("2020-03-05");
    w.StudentList_DoubleClick();
    EXPECT_EQ(column(w.HistoryList, 2), QStringList{"Deposit-REF"});

    // Reset: both dates today again, and the whole history.
    w.Reset_Action();
    EXPECT_EQ(w.CDBegin->GetDate(), w.CDEnd->GetDate());
    w.StudentList_DoubleClick();
    EXPECT_EQ(column(w.HistoryList, 2), (QStringList{"Lunch", "Deposit-REF", "Change Status"}));

    pick(w.StudentList, "6");
    w.StudentList_DoubleClick();
    // Listing an account without a usable address hides the button but leaves the stored address
    // as it was, so the button's state, not historyemail, tells whether the account listed can get
    // mail.
    EXPECT_FALSE(w.EmailHistory->isVisibleTo(&w)) << "an address of five characters is no address";
    EXPECT_EQ(a().historyemail, "ann@home.test");

    w.ClearHistory->click();
    EXPECT_EQ(w.HistoryList->ListCount(), 0);
    EXPECT_TRUE(w.HName->text().isEmpty());
    EXPECT_TRUE(w.HID->text().isEmpty());

    // An account deleted since the list was filled shows its ID, never the last account's name.
    exec("DELETE FROM Students WHERE ID = 6");
    const int beeps = ui().beeps;
    w.StudentList_DoubleClick();
    EXPECT_EQ(w.HName->text(), "");
    EXPECT_EQ(w.HID->text(), "6");
    EXPECT_GT(ui().beeps, beeps);
}

TEST_F(HistoryWindowTest, AfterHeadingSortsThePickedRowsAccountAndEntryAreShown)
{
    // IDs and names are chosen to sort differently: by last name the order is 30, 200, 4, by
    // number 4, 30, 200, and by text it would be 200, 30, 4. A handler that used the row's old
    // place would open another account.
    addStudent(30, "Adams", "Al");
    addStudent(4, "Cole", "Cy");
    addStudent(200, "Baker", "Bo");
    history(4, "D", "2020-03-05 09:00:00", "10", "CHK 4", "10.00");
    history(4, "D", "2020-03-06 09:00:00", "20", "CHK 5", "30.00");
    history(4, "D", "2020-03-07 09:00:00", "5", "CHK 6", "35.00");
    History& w = open();
    offscreen::clickHeading(w.StudentList->header(), 0);
    const QStringList ids{"4", "30", "200"};
    for (int row = 0; row < 3; ++row) {
        ASSERT_EQ(w.StudentList->Cell(row, 0), ids[row]);
        w.StudentList->SetListIndex(row);
        w.StudentList_DoubleClick();
        EXPECT_EQ(w.HID->text(), ids[row]) << row;
    }
    w.StudentList->SetListIndex(0);
    w.StudentList_DoubleClick();
    // The entries by amount (by value, not by text), largest first: each row's reference is its own.
    offscreen::clickHeading(w.HistoryList->header(), 3);
    offscreen::clickHeading(w.HistoryList->header(), 3);
    ASSERT_EQ(column(w.HistoryList, 3), (QStringList{"20.00", "10.00", "5.00"}));
    // The references in the sorted order of 20, 10 and 5. The deposits were stored as CHK 4, 5, 6,
    // so a double-click that went by the stored order would name the wrong one.
    const char* refs[] = {"CHK 5", "CHK 4", "CHK 6"};
    for (int row = 0; row < 3; ++row) {
        w.HistoryList->SetListIndex(row);
        w.HistoryList_DoubleClick();
        EXPECT_EQ(ui().lastMessage(), QStringLiteral("Deposit Reference: \r") + refs[row]) << row;
    }
}

TEST_F(HistoryWindowTest, ADayListNamesFamiliesAndDeletedAccountsByThemselves)
{
    addStudent(5, "Zed", "Ann");
    addFamily(40, "Baker", "12", {{"First", "The"}});
    // Three kinds of owner on one day: a student's ID, a family's ID, and one found in neither
    // table, which is shown as the bare number.
    history(5, "L", "2020-03-05 10:00:00");
    history(40, "D", "2020-03-05 11:00:00");
    history(9, "L", "2020-03-05 12:00:00");  // an account deleted since
    history(5, "B", "2020-03-05 13:00:00");
    history(5, "L", "2020-03-15 10:00:00");  // the 15th is not the 5th
    History& w = open();
    // A made-up ID and a button shown by hand, so that the test can see what a day search touches:
    // it leaves the ID box alone and hides the button.
    w.HID->setText("77");
    w.EmailHistory->show();
    w.SingleDaySearch->SetDate("2020-03-05");
    w.BeginHistorySearch->click();
    // In a day list column 1 holds the owner's name where one account's history has the time
    // stamp. The caption in HName tells which of the two the list is.
    EXPECT_EQ(column(w.HistoryList, 1), (QStringList{"Zed, Ann", "Baker, The", "9", "Zed, Ann"}));
    EXPECT_EQ(w.HName->text(), "All history for Thursday, 5 March 2020");
    EXPECT_EQ(w.HID->text(), "77");
    EXPECT_FALSE(w.EmailHistory->isVisibleTo(&w));
    EXPECT_EQ(ui().beeps, 0);

    w.SingleDaySearch->SetDate("2020-03-06");
    // A day without entries empties the list without a beep; it is an answer and not an error.
    w.BeginHistorySearch->click();
    EXPECT_EQ(w.HistoryList->ListCount(), 0);
    EXPECT_EQ(ui().beeps, 0);

    // After a day list, an account's double-click lists it as one account's history again.
    pick(w.StudentList, "5");
    w.StudentList_DoubleClick();
    EXPECT_EQ(column(w.HistoryList, 1).first(), "2020-03-05 10:00:00");
}

TEST_F(HistoryWindowTest, BuyersOfAnItemOnADay)
{
    addStudent(5, "Zed", "Ann");
    addStudent(6, "Yu", "Bo");
    addFamily(40, "Baker", "12");
    // The quote in the name would end a text literal early if the search put the name into its SQL
    // unescaped.
    a().AlaItem[0] = QStringLiteral("Joe's Pie");
    a().AlaItem[1] = QStringLiteral("Milk");
    history(5, "A", "2020-03-05 10:00:00", "1.25", "1:::A:*:Joe's Pie:*:1.25:::");
    history(5, "A", "2020-03-05 11:00:00", "1.25", "1:::A:*:Joe's Pie:*:1.25:::");
    history(6, "A", "2020-03-05 10:00:00", ".75", "1:::B:*:Chocolate Milk:*:.75:::");
    history(40, "A", "2020-03-05 10:00:00", "1.25", "1:::A:*:Joe's Pie:*:1.25:::");
    History& w = open();
    pick(w.StudentList, "6");
    w.StudentList_DoubleClick();
    // The search for buyers refills the pick list only, so the history listed now must still be
    // there at the end.
    const QStringList shownBefore = column(w.HistoryList, 2);
    w.SingleDaySearch->SetDate("2020-03-05");

    w.SearchAla->setCurrentIndex(1);  // before the first press on the pop-up: no search
    EXPECT_EQ(w.StudentList->ListCount(), 2);
    EXPECT_EQ(w.HName->text(), "Bo Yu");

    // The press is what arms the search: until then OpenFlag keeps a change of the choice from
    // searching, such as one made while the window fills the box. The pop-up the press opens is
    // closed again before the choice is set.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w.SearchAla, &press);
    EXPECT_FALSE(w.OpenFlag);
    w.SearchAla->hidePopup();
    w.SearchAla->setCurrentIndex(2);  // B-Milk: also the chocolate milk
    // The name is looked for anywhere in the items text, so Milk also finds Chocolate Milk.
    EXPECT_EQ(column(w.StudentList, 0), QStringList{"6"});
    w.SearchAla->setCurrentIndex(1);  // A-Joe's Pie, quote and all; twice bought, twice listed; no family
    // One row for each purchase, so student 5 stands there twice. Family 40 bought the same pie
    // but is no student and is left out.
    EXPECT_EQ(column(w.StudentList, 0), (QStringList{"5", "5"}));
    EXPECT_EQ(w.HName->text(), "All history for Thursday, 5 March 2020");
    EXPECT_FALSE(w.EmailHistory->isVisibleTo(&w));
    EXPECT_EQ(column(w.HistoryList, 2), shownBefore);
    EXPECT_EQ(a().ID, "5");
    EXPECT_TRUE(a().pict.isNull());
}

TEST_F(HistoryWindowTest, FindAsYouType)
{
    addStudent(1, "Smith", "A");
    addStudent(2, "Small", "B");
    addStudent(3, "Jones", "C");
    addFamily(40, "Smart", "1");
    addFamily(41, "Jones", "3");
    History& w = open();
    // The list is filled anew at each key with the last names that begin with the text typed.
    key(w.FindStudent, Qt::Key_S, "S");
    EXPECT_EQ(column(w.StudentList, 1), (QStringList{"Small", "Smith"}));
    // If the underscore were passed on as a LIKE wildcard, "S_" would match both Small and Smith.
    key(w.FindStudent, Qt::Key_Underscore, "_");  // a letter to find, not a wildcard
    EXPECT_EQ(w.StudentList->ListCount(), 0);
    // Backspace empties the whole box instead of taking one character: after "S_", Backspace, "S"
    // and "i" it holds "Si" and not "SSi".
    key(w.FindStudent, Qt::Key_Backspace, "\b");
    key(w.FindStudent, Qt::Key_S, "S");
    key(w.FindStudent, Qt::Key_I, "i");
    EXPECT_EQ(w.FindStudent->text(), "Si");
    EXPECT_EQ(w.StudentList->ListCount(), 0);
    // Tab clears this box without searching again: the list stays empty, where a search for an
    // empty text would bring back all three students.
    key(w.FindStudent, Qt::Key_Tab, "\t");
    EXPECT_EQ(w.FindStudent->text(), "");
    EXPECT_EQ(w.StudentList->ListCount(), 0);
    key(w.FindStudent, Qt::Key_Apostrophe, "'");  // a quote is only a character
    EXPECT_EQ(w.StudentList->ListCount(), 0);
    key(w.FindStudent, Qt::Key_Backspace, "\b");
    EXPECT_EQ(column(w.StudentList, 1), (QStringList{"Jones", "Small", "Smith"}));

    key(w.FindName, Qt::Key_J, "j");
    EXPECT_EQ(column(w.FamilyList, 0), QStringList{"41"});
    // In the family box Tab is an ordinary character. It is added to the text, and the search for
    // "j" and a tab finds nobody.
    key(w.FindName, Qt::Key_Tab, "\t");
    EXPECT_EQ(w.FindName->text(), "j\t");
    EXPECT_EQ(w.FamilyList->ListCount(), 0);
    key(w.FindName, Qt::Key_Backspace, "\b");
    EXPECT_EQ(w.FamilyList->ListCount(), 2);
    // A search that failed on the quote or the underscore would have shown a message.
    EXPECT_TRUE(ui().messages.isEmpty()) << ui().messages.join(" | ").toStdString();
}

TEST_F(HistoryWindowTest, KindFilterItemRowsAndExport)
{
    addStudent(5, "Zed", "Ann");
    history(5, "L", "2020-03-05 10:00:00");
    history(5, "A", "2020-03-05 11:00:00", "1.75", "2:::B:*:Juice:*:1.25:::A:*:Chips:*:.5:::");
    history(5, "S", "2020-03-05 12:00:00");
    history(5, "D", "2020-03-05 13:00:00");
    History& w = open();
    pick(w.StudentList, "5");
    w.StudentList_DoubleClick();
    w.ShowAlaCarte->click();
    // The items open below their entry, Chips first, while the message further down names Juice
    // first, as the text is stored.
    EXPECT_EQ(column(w.HistoryList, 2), (QStringList{"Lunch", "Ala Carte", "Chips", "Juice", "Snack", "Deposit"}));
    EXPECT_EQ(column(w.HistoryList, 3)[2], "     .50");
    w.HistoryList->SetListIndex(1);
    w.HistoryList_DoubleClick();
    EXPECT_EQ(ui().lastMessage(), "Ala Carte Items:\r     Juice\r     Chips\r");

    // The answer to the file dialog has to be queued before the click, because the click asks for
    // it at once.
    ui().fileAnswers.push_back(programFile("export.txt"));
    w.BevelButton2->click();
    QFile f(programFile("export.txt"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
    // The heading line, four entries and the two open item rows: what is exported is the list as
    // shown.
    ASSERT_EQ(lines.size(), 7);
    EXPECT_TRUE(lines[0].startsWith("ID\tDate\tTrans\tAmount\tBalance\tScan Date"));
    EXPECT_EQ(lines[3], "\t\tChips\t     .50\t\t\t");
    // The entry's raw items text goes along as the last column.
    EXPECT_TRUE(lines[2].endsWith("\t2:::B:*:Juice:*:1.25:::A:*:Chips:*:.5:::"));

    // Each choice works at once on the rows still listed, so Lunch stays away when Snack is
    // removed. Chips and Juice survive both, since neither begins with L or S.
    w.RemoveType->setCurrentText("Remove Lunches");
    w.RemoveType->setCurrentText("Remove Snacks");
    EXPECT_EQ(column(w.HistoryList, 2), (QStringList{"Ala Carte", "Chips", "Juice", "Deposit"}));
    w.HideAlaCarte->click();
    EXPECT_EQ(column(w.HistoryList, 2), (QStringList{"Ala Carte", "Deposit"}));
    // A new search does not apply the choice still standing in the filter box.
    w.StudentList_DoubleClick();  // a new search brings every row back
    EXPECT_EQ(w.HistoryList->ListCount(), 4);
}

TEST_F(HistoryWindowTest, ToolsBelowTheFoldAndTheHelpButton)
{
    addStudent(5, "Zed", "Ann");
    // Stored with slashes on purpose, for the date fix further down to turn into hyphens.
    history(5, "L", "2020/03/05 10:00:00");
    History& w = open();
    pick(w.StudentList, "5");
    w.StudentList_DoubleClick();
    struct Case {
        const char* typed;
        bool found;
        const char* caption;
    };
    // An empty text, one that is no number, and 0 are turned away without a caption; 6 is a proper
    // number without entries and gets one. An entry that is found clears the account's name, so
    // its caption is empty too.
    const Case cases[] = {{"", false, ""}, {"F12", false, ""}, {"0", false, ""}, {"6", false, "No History for Entry"},
                          {"5", true, ""}};
    for (const Case& c : cases) {
        // Lists the account again first, so that each case starts with a row and a name to lose.
        w.StudentList_DoubleClick();
        const int beeps = ui().beeps;
        w.SearchHistoryID->setText(c.typed);
        EXPECT_EQ(w.DisplayHistorySearch(), c.found) << c.typed;
        EXPECT_EQ(w.HName->text(), c.caption) << c.typed;
        EXPECT_EQ(w.HistoryList->ListCount(), c.found ? 1 : 0) << c.typed;
        // A failed search beeps twice, whatever the reason.
        EXPECT_EQ(ui().beeps - beeps, c.found ? 0 : 2) << c.typed;
        EXPECT_TRUE(w.SearchHistoryID->text().isEmpty());
        EXPECT_FALSE(w.ProgressBar1->isVisibleTo(&w));
    }

    // The fix rewrites the stored dates themselves, so it is checked in the table and not in the
    // list.
    w.BevelButton1->click();  // "Fix History Date"
    EXPECT_EQ(scalar("SELECT TransDate FROM History"), "2020-03-05 10:00:00");
    EXPECT_TRUE(ui().messages.isEmpty());
    w.PictureButton1->click();
    ASSERT_EQ(ui().openedUrls.size(), 1);
    EXPECT_TRUE(ui().openedUrls[0].endsWith("doku.php?id=account_history")) << ui().openedUrls[0].toStdString();
}

TEST_F(HistoryWindowTest, PrintoutPagesReadBackFromPdf)
{
    addStudent(5, "Zed", "Ann");
    // One entry a minute, so each printed line can be told by its time. Fifty-three is the most
    // entries a page takes: the first stands at 78, each next one 12 lower, and the last at 78 +
    // 52 * 12 = 702.
    for (int i = 0; i < 53; ++i)
        history(5, "L", QStringLiteral("2020-03-05 10:%1:00").arg(i, 2, 10, QLatin1Char('0')), "2.5");
    History& w = open();
    pick(w.StudentList, "5");
    w.StudentList_DoubleClick();
    w.PrintHistory->click();
    ASSERT_EQ(printer().files.size(), 1);
    EXPECT_EQ(printer().jobNames, QStringList{"History 2026-12-16 10_30_00"});
    PdfPages pages = readPdf(printer().files.last());
    EXPECT_EQ(pages.pageCount, 1);
    EXPECT_EQ(pages.lineAt(1, 10), "History");
    EXPECT_EQ(pages.lineAt(1, 22), "Lincoln");
    EXPECT_EQ(pages.lineAt(1, 46), "5 Ann Zed Entries = 53");
    EXPECT_EQ(pages.lineAt(1, 58), "Page 1");
    EXPECT_EQ(pages.lineAt(1, 78), "5 2020-03-05 10:00:00 Lunch 2.50 5.00 2020-03-05");
    EXPECT_EQ(pages.lineAt(1, 702), "5 2020-03-05 10:52:00 Lunch 2.50 5.00 2020-03-05");
    // Right-aligned: the balance ends at 390.
    EXPECT_NEAR(pages.first("5.00").xMax, 390, 1.5);

    // The 54th entry no longer fits and opens page 2 at 78. Its items follow 12 apart, in stored
    // order and with the amounts as stored.
    history(5, "A", "2020-03-05 11:00:00", "1.75", "2:::B:*:Juice:*:1.25:::A:*:Chips:*:.5:::");
    w.StudentList_DoubleClick();
    w.PrintHistory->click();
    pages = readPdf(printer().files.last());
    ASSERT_EQ(pages.pageCount, 2);
    EXPECT_EQ(pages.lineAt(2, 58), "Page 2");
    EXPECT_EQ(pages.lineAt(2, 46), "5 Ann Zed Entries = 54");
    EXPECT_EQ(pages.lineAt(2, 78), "5 2020-03-05 11:00:00 Ala Carte 1.75 5.00 2020-03-05");
    EXPECT_EQ(pages.lineAt(2, 90), "Juice 1.25");
    EXPECT_EQ(pages.lineAt(2, 102), "Chips .5");
    EXPECT_NEAR(pages.first("Juice", 2).xMin, 185, 1);

    // Item rows shown in the list take a count but no line; unticked, the items are not printed.
    w.ShowAlaCarte->click();
    w.PrintAlaCarte->setChecked(false);
    w.PrintHistory->click();
    pages = readPdf(printer().files.last());
    ASSERT_EQ(pages.pageCount, 2);
    EXPECT_EQ(pages.lineAt(2, 78), "5 2020-03-05 11:00:00 Ala Carte 1.75 5.00 2020-03-05");
    EXPECT_EQ(pages.lineAt(2, 90), "");
    EXPECT_EQ(pages.lineAt(2, 46), "5 Ann Zed Entries = 56");

    // Print Only: the last rows; the count of entries stays the whole list's.
    w.HideAlaCarte->click();
    w.PrintOnly->setChecked(true);
    EXPECT_FALSE(w.PrintAll->isChecked());
    // A fraction is rounded up to a whole row here: 2.5 prints three entries, those of 10:51,
    // 10:52 and 11:00, at 78, 90 and 102.
    w.PrintQtY->setText("2.5");
    w.PrintHistory->click();
    pages = readPdf(printer().files.last());
    ASSERT_EQ(pages.pageCount, 1);
    EXPECT_EQ(pages.lineAt(1, 46), "5 Ann Zed Entries = 54");
    EXPECT_EQ(pages.lineAt(1, 78), "5 2020-03-05 10:51:00 Lunch 2.50 5.00 2020-03-05");
    EXPECT_EQ(pages.lineAt(1, 102), "5 2020-03-05 11:00:00 Ala Carte 1.75 5.00 2020-03-05");
    EXPECT_EQ(pages.lineAt(1, 114), "");

    // The queued answer stands for Cancel in the printer dialog, so the number of files must not
    // grow.
    printer().printerAnswers.push_back(false);  // cancelled: nothing printed, nothing said
    const int jobs = printer().files.size();
    w.PrintHistory->click();
    EXPECT_EQ(printer().files.size(), jobs);
    EXPECT_TRUE(ui().messages.isEmpty()) << ui().messages.join(" | ").toStdString();
}

TEST_F(HistoryWindowTest, ItemLinesCarryAPageOverItsEnd)
{
    addStudent(5, "Zed", "Ann");
    // Fifty-two lunches fill the page from 78 down to 690, which leaves 702 for the entry with
    // items. An entry is not printed below 702, but an item line still is, at 714.
    for (int i = 0; i < 52; ++i)
        history(5, "L", QStringLiteral("2020-03-05 10:%1:00").arg(i, 2, 10, QLatin1Char('0')));
    history(5, "A", "2020-03-05 11:00:00", "1.75", "3:::C:*:Pie:*:1:::B:*:Juice:*:1.25:::A:*:Chips:*:.5:::");
    History& w = open();
    pick(w.StudentList, "5");
    w.StudentList_DoubleClick();
    w.PrintHistory->click();
    const PdfPages pages = readPdf(printer().files.last());
    // The entry is line 53 of page 1; its first item is the page's 54th line, printed at 714; the
    // next item opens page 2.
    ASSERT_EQ(pages.pageCount, 2);
    EXPECT_EQ(pages.lineAt(1, 702), "5 2020-03-05 11:00:00 Ala Carte 1.75 5.00 2020-03-05");
    EXPECT_EQ(pages.lineAt(1, 714), "Pie 1");
    EXPECT_EQ(pages.lineAt(2, 58), "Page 2");
    EXPECT_EQ(pages.lineAt(2, 78), "Juice 1.25");
    EXPECT_EQ(pages.lineAt(2, 90), "Chips .5");
}

// Adds mail to the window's fixture: point the settings at a test server with useServer(), list an
// account with listed(), then send with sendAndWait().
class HistoryMailTest : public HistoryWindowTest {
protected:
    // Fills in the mail settings an office would enter. An empty password means the server's own;
    // another one is passed to have the login refused. The server must have started, since its
    // port is read here.
    void useServer(const SmtpTestServer& server, const QString& password = QString())
    {
        App& x = a();
        x.smptServer = server.host();
        x.port = QString::number(server.port());
        x.UseSSLsmtp = false;
        x.UserName = server.user();
        x.Password = password.isEmpty() ? server.password() : password;
        x.ReturnAddress = QStringLiteral("office@lincoln.test");
        // Names the test server's own authority for the mail connection to check its certificate
        // against.
        x.station().MailCAFile = server.caFile();
    }
    // Opens the window and lists one account. In these tests IDs from 40 up are families, so the
    // number alone decides which pick list and which handler is used.
    History& listed(qint64 id)
    {
        History& w = open();
        pick(id >= 40 ? w.FamilyList : w.StudentList, QString::number(id));
        if (id >= 40)
            w.FamilyList_DoubleClick();
        else
            w.StudentList_DoubleClick();
        return w;
    }
    // Clicks and waits for the message that ends the sending, whether it went well or not. A
    // failed ASSERT leaves only this helper, and the calling test goes on.
    void sendAndWait(History& w)
    {
        ASSERT_TRUE(w.EmailHistory->isVisibleTo(&w));
        // Sending runs on after the click, so its end is seen by a new message and not by the
        // click's return.
        const int before = ui().messages.size();
        w.EmailHistory->click();
        // The message may already have come during the click, and then the button is free again;
        // the waiting state can be checked only if it has not.
        if (ui().messages.size() == before) {
            EXPECT_FALSE(w.EmailHistory->isEnabled()) << "one message at a time";
            EXPECT_TRUE(w.ProgressBar1->isVisibleTo(&w));
        }
        ASSERT_TRUE(waitUntil([&] { return ui().messages.size() > before; }, 40000));
        // The message can come before the button is given back, so that is waited for separately.
        ASSERT_TRUE(waitUntil([&] { return w.EmailHistory->isEnabled(); }));
        EXPECT_FALSE(w.ProgressBar1->isVisibleTo(&w));
    }
};

TEST_F(HistoryMailTest, AThreeRowHistoryArrivesAsTheListShowsIt)
{
    SmtpTestServer server;
    ASSERT_TRUE(server.started()) << server.error().toStdString();
    useServer(server);
    addStudent(5, "Zed", "Ann", {{"Email", "ann@home.test"}});
    history(5, "M", "2020-03-05 10:00:00", ".5", "", "9.50");
    history(5, "A", "2020-03-05 11:00:00", "1.75", "2:::B:*:Juice:*:1.25:::A:*:Chips:*:.5:::", "7.75");
    history(5, "D", "2020-03-05 12:00:00", "10", "", "17.75");
    History& w = listed(5);
    sendAndWait(w);
    EXPECT_EQ(ui().lastMessage(), "Your emaill has been sent.");
    ASSERT_TRUE(server.waitForMessages(1));
    const ReceivedMail mail = server.messages().first();
    EXPECT_EQ(mail.from, "office@lincoln.test");
    EXPECT_EQ(mail.to, QStringList{"ann@home.test"});
    EXPECT_TRUE(mail.data.contains("Subject: Lincoln- Lunch Account History\r\n"));
    // The whole text is compared, since each \r of the body has to arrive as a full CRLF line end.
    // Milk keeps its padding, and the items follow their entry although the list shows no item
    // rows.
    const QByteArray body = mail.textPart();
    EXPECT_EQ(body, QByteArray("Below is the meal account history for: \r\n\r\nAnn Zed\r\n\r\n\r\nLegend\r\n"
                               "COLUMN 1= Date\r\nCOLUMN 2= Transaction Type\r\nCOLUMN 3= Transaction Amount\r\n"
                               "COLUMN 4= Balance after Transaction\r\n\r\n"
                               "2020-03-05 10:00:00\t\tMilk         \t\t.50\t\t9.50\r\n"
                               "2020-03-05 11:00:00\t\tAla Carte\t\t1.75\t\t7.75\r\n"
                               "\t\t\tJuice\t\t1.25\r\n\t\t\tChips\t\t.5\r\n"
                               "2020-03-05 12:00:00\t\tDeposit\t\t10.00\t\t17.75\r\n"));
    EXPECT_EQ(w.HistoryList->Cell(0, 2), "Milk") << "the list is left as it is";
}

TEST_F(HistoryMailTest, AFamilyPairGoesToBothAddresses)
{
    SmtpTestServer server;
    ASSERT_TRUE(server.started()) << server.error().toStdString();
    useServer(server);
    addFamily(40, "Baker", "12", {{"First", "The"}, {"Email", "mum@home.test*|*dad@work.test"}});
    History& w = listed(40);
    EXPECT_EQ(w.HName->text(), "The Baker");
    sendAndWait(w);
    EXPECT_EQ(ui().lastMessage(), "Your emaill has been sent.");
    ASSERT_TRUE(server.waitForMessages(1));
    // The second address of the pair is served first. The stored text keeps the order of the pair,
    // with a comma in place of the separator.
    EXPECT_EQ(server.messages().first().to, (QStringList{"dad@work.test", "mum@home.test"}));
    EXPECT_EQ(a().historyemail, "mum@home.test,dad@work.test");
}

TEST_F(HistoryMailTest, NoAddressARefusedLoginAndASilentServerAreSaid)
{
    SmtpTestServer server;
    ASSERT_TRUE(server.started()) << server.error().toStdString();
    useServer(server, QStringLiteral("wrong-secret"));
    // Long enough for the button to be offered, but neither part of the comma list has an @, so no
    // recipient is left and the click ends with the message before anything is sent.
    addStudent(5, "Zed", "Ann", {{"Email", "ann at home,work"}});
    addStudent(6, "Yu", "Bo", {{"Email", "bo@home.test"}});
    History& w = listed(5);
    w.EmailHistory->click();
    EXPECT_EQ(ui().lastMessage(), "I couldn't find a valid looking email address. Please check account and try again.");
    EXPECT_TRUE(w.EmailHistory->isEnabled());

    pick(w.StudentList, "6");
    w.StudentList_DoubleClick();
    sendAndWait(w);
    // 535 is the SMTP reply to a refused login. The message passes the server's answer on, but it
    // must not show the password that was tried.
    EXPECT_TRUE(ui().lastMessage().startsWith("Error: 535")) << ui().lastMessage().toStdString();
    EXPECT_FALSE(ui().lastMessage().contains("wrong-secret"));
    EXPECT_TRUE(server.messages().isEmpty());

    HttpsTestServer silent(HttpsTestServer::Mode::Silent);
    ASSERT_TRUE(silent.started());
    // Only the port is changed, so the window now talks to a server that never answers the mail
    // conversation.
    a().port = QString::number(silent.port());
    // Shortened so that the window gives up well within the 40 seconds sendAndWait() allows.
    w.mailConnectTimeoutMs = 1500;
    sendAndWait(w);
    EXPECT_TRUE(ui().lastMessage().startsWith("Error: 28\r")) << ui().lastMessage().toStdString();
}

}  // namespace
