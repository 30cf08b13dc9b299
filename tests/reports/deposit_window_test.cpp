// The deposit window driven offscreen from the keyboard, on a real data file.
#include "support/table_backups.h"
#include "backups/backup_restore_window.h"
#include "main_window/launcher.h"
#include "main_window/launcher_windows_gui.h"
#include "main_window/menu_commands.h"
#include "reports/deposit_fixture.h"
#include "reports/deposit_window.h"
#include "store/vrn.h"
#include "support/offscreen.h"
#include "ui/calendar_date_widget.h"
#include "ui/sortable_listbox_widget.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QDir>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>

namespace {

void settle()
{
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
}

// A key pressed and released on the widget that has the keyboard focus.
void press(int key, const QString& text = QString())
{
    QWidget* target = QApplication::focusWidget();
    ASSERT_NE(target, nullptr);
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &down);
    QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &up);
    settle();
}

void type(const QString& text)
{
    for (const QChar c : text) {
        const int key = c == QLatin1Char(' ') ? int(Qt::Key_Space) : int(c.toUpper().unicode());
        press(key, QString(c));
    }
}

class DepositWindowTest : public DepositFixture {
protected:
    void TearDown() override
    {
        if (Deposit::exists()) {
            Deposit::instance().close();
            settle();
        }
    }

    // Opens the window the way the Deposit button does.
    Deposit& open()
    {
        a().WhichWindow = 8;
        a().trans = QStringLiteral("D");
        Deposit& w = Deposit::instance();
        w.activateWindow();
        settle();
        EXPECT_EQ(QApplication::activeWindow(), &w);
        return w;
    }

    static QString panel(Deposit& w) { return w.ShowDeposit->text(); }
};

TEST_F(DepositWindowTest, KeyboardDepositIdAmountReferenceReturn)
{
    Deposit& w = open();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Deposit"));
    EXPECT_EQ(QApplication::focusWidget(), w.IDNumber);
    EXPECT_EQ(w.TotalSaved->text(), QStringLiteral("0"));
    EXPECT_EQ(w.DepositTotal->text(), QStringLiteral(".00"));
    EXPECT_EQ(shell().menuOffCalls, 1);
    EXPECT_EQ(w.StudentList->ListCount(), 7);

    type(QStringLiteral("1001"));
    press(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), w.DepositAmount);
    EXPECT_EQ(panel(w), QStringLiteral("Smith, Anna\nCurrent Balance = 5.50\n"));
    EXPECT_EQ(w.DNotes->toPlainText(), QStringLiteral("Likes milk"));
    type(QStringLiteral("20"));
    press(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), w.Reference);
    EXPECT_EQ(panel(w), QStringLiteral("Smith, Anna\nCurrent Balance = 5.50\nFuture Balance = 25.50"));
    type(QStringLiteral("CHK 881"));
    press(Qt::Key_Return);

    EXPECT_EQ(pending(), QStringList{QStringLiteral("D|20.00|1001|Smith, Anna|0|2026-12-16 10:30:00|1|CHK 881")});
    ASSERT_EQ(w.ListDeposit->ListCount(), 1);
    EXPECT_EQ(w.ListDeposit->Cell(0, 0), QStringLiteral("1001"));
    EXPECT_EQ(w.ListDeposit->Cell(0, 2), QStringLiteral("20.00"));
    EXPECT_EQ(w.ListDeposit->Cell(0, 6), QStringLiteral("CHK 881"));
    EXPECT_EQ(w.TotalSaved->text(), QStringLiteral("1"));
    EXPECT_EQ(w.DepositTotal->text(), QStringLiteral("20.00"));
    EXPECT_TRUE(w.IDNumber->text().isEmpty());
    EXPECT_TRUE(w.DepositAmount->text().isEmpty());
    EXPECT_TRUE(w.Reference->text().isEmpty());
    EXPECT_TRUE(panel(w).isEmpty());
    EXPECT_TRUE(w.DNotes->toPlainText().isEmpty());
    EXPECT_EQ(QApplication::focusWidget(), w.IDNumber);

    // The next deposit goes on top, with Return straight after the amount.
    type(QStringLiteral("1003"));
    press(Qt::Key_Tab);
    type(QStringLiteral("5.5"));
    press(Qt::Key_Return);
    ASSERT_EQ(w.ListDeposit->ListCount(), 2);
    EXPECT_EQ(w.ListDeposit->Cell(0, 0), QStringLiteral("1003"));
    EXPECT_EQ(w.DepositTotal->text(), QStringLiteral("25.50"));
    EXPECT_EQ(a().D, 0);
    EXPECT_TRUE(ui().messages.isEmpty());
}

TEST_F(DepositWindowTest, ReturnWithoutAmountMovesOnAndAnEmptyIdBeeps)
{
    Deposit& w = open();
    press(Qt::Key_Return);
    EXPECT_EQ(ui().beeps, 1);
    press(Qt::Key_Tab);  // an empty ID: the amount field sends the focus back
    EXPECT_EQ(QApplication::focusWidget(), w.IDNumber);

    type(QStringLiteral("1001"));
    press(Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), w.DepositAmount);
    EXPECT_EQ(panel(w), QStringLiteral("Smith, Anna\nCurrent Balance = 5.50\n"));
    type(QStringLiteral("25"));
    press(Qt::Key_Return);
    EXPECT_EQ(pending().size(), 1);
}

TEST_F(DepositWindowTest, FamilyRoutingAndUnknownIds)
{
    a().DepositInFamily = true;
    Deposit& w = open();
    type(QStringLiteral("1002"));
    press(Qt::Key_Tab);
    EXPECT_EQ(w.IDNumber->text(), QStringLiteral("57"));
    EXPECT_EQ(panel(w), QStringLiteral("Jones, Pat\nCurrent Balance = 40.00\n"));
    EXPECT_EQ(w.DNotes->toPlainText(), QStringLiteral("Pays by cheque"));
    EXPECT_TRUE(w.entry.DepType);
    EXPECT_EQ(ui().beeps, 0);  // leaving the field does not look the family's number up again
    type(QStringLiteral("10"));
    press(Qt::Key_Return);
    EXPECT_EQ(pending(), QStringList{QStringLiteral("D|10.00|F57|Jones, Pat|0|2026-12-16 10:30:00|1|")});

    // An unknown ID empties the field and keeps the focus there.
    type(QStringLiteral("999"));
    press(Qt::Key_Tab);
    EXPECT_TRUE(w.IDNumber->text().isEmpty());
    EXPECT_EQ(QApplication::focusWidget(), w.IDNumber);
    EXPECT_EQ(pending().size(), 1);
}

// With deposits into family accounts off, a family's number typed (Tab) or scanned (Return) is
// not taken, and the panel says why, with no box to take the next keys; an unknown number and an
// account's number that a family has too are as before.
TEST_F(DepositWindowTest, AFamilysNumberNotTakenSaysWhyInThePanel)
{
    Deposit& w = open();
    const QString why = QStringLiteral("57 is a family's number, and family deposits are taken only when \"Deposit "
                                       "Student Money In Family Account When Family Account Exists\" is checked in "
                                       "Preferences.");
    type(QStringLiteral("1001"));
    press(Qt::Key_Tab);
    ASSERT_EQ(panel(w), QStringLiteral("Smith, Anna\nCurrent Balance = 5.50\n"));
    w.IDNumber->setFocus();
    w.IDNumber->clear();
    for (const int end : {int(Qt::Key_Tab), int(Qt::Key_Return)}) {
        SCOPED_TRACE(end);
        type(QStringLiteral("57"));
        press(end);
        EXPECT_EQ(panel(w), why);
        EXPECT_TRUE(w.DNotes->toPlainText().isEmpty()) << "nothing of Anna beside it";
        EXPECT_TRUE(w.IDNumber->text().isEmpty());
        EXPECT_EQ(QApplication::focusWidget(), w.IDNumber);
    }
    EXPECT_TRUE(pending().isEmpty());
    EXPECT_TRUE(ui().messages.isEmpty()) << ui().messages.join(QStringLiteral(" / ")).toStdString();

    type(QStringLiteral("77"));
    press(Qt::Key_Tab);
    EXPECT_EQ(panel(w), QStringLiteral("Seven, Sam\nCurrent Balance = 1.00\n"));
    w.IDNumber->setFocus();
    w.IDNumber->clear();
    type(QStringLiteral("999"));
    press(Qt::Key_Tab);
    EXPECT_EQ(panel(w), QStringLiteral("Seven, Sam\nCurrent Balance = 1.00\n")) << "no family's number: as before";
}

// The ID edited after its look-up is stored with its own account's name, or refused.
TEST_F(DepositWindowTest, AcceptLooksAnEditedIdUpAgain)
{
    Deposit& w = open();
    type(QStringLiteral("1001"));
    press(Qt::Key_Tab);
    type(QStringLiteral("5"));
    w.IDNumber->setText(QStringLiteral("1003"));  // changed without leaving the field
    press(Qt::Key_Return);
    EXPECT_EQ(pending(), QStringList{QStringLiteral("D|5.00|1003|O'Brien, Kate|0|2026-12-16 10:30:00|1|")});
    EXPECT_EQ(w.ListDeposit->Cell(0, 1), QStringLiteral("O'Brien, Kate"));

    w.IDNumber->setText(QStringLiteral("1001"));
    press(Qt::Key_Tab);
    type(QStringLiteral("5"));
    w.IDNumber->setText(QStringLiteral("4242"));
    press(Qt::Key_Return);
    EXPECT_EQ(pending().size(), 1);
    EXPECT_EQ(ui().lastMessage(), QStringLiteral("Student 4242 account doesn't exist. Try again."));
    EXPECT_TRUE(w.IDNumber->text().isEmpty());
    EXPECT_EQ(QApplication::focusWidget(), w.IDNumber);
    EXPECT_EQ(w.ListDeposit->ListCount(), 1);
}

TEST_F(DepositWindowTest, AnAmountThatIsNoNumberIsRefused)
{
    Deposit& w = open();
    type(QStringLiteral("1001"));
    press(Qt::Key_Tab);
    type(QStringLiteral("2O"));
    press(Qt::Key_Return);
    EXPECT_TRUE(pending().isEmpty());
    EXPECT_EQ(ui().messages.size(), 1);
    EXPECT_EQ(QApplication::focusWidget(), w.DepositAmount);
    EXPECT_EQ(w.IDNumber->text(), QStringLiteral("1001"));  // nothing typed is lost
    EXPECT_EQ(w.ListDeposit->ListCount(), 0);
}

TEST_F(DepositWindowTest, DepositsAfterMidnightCarryTheNewDay)
{
    clock().set(QDateTime(QDate(2026, 12, 16), QTime(23, 50)));
    Deposit& w = open();
    clock().set(QDateTime(QDate(2026, 12, 17), QTime(0, 30, 9)));
    type(QStringLiteral("Milk"));
    press(Qt::Key_Tab);
    type(QStringLiteral("12.5"));
    press(Qt::Key_Tab);
    type(QStringLiteral("R-9"));
    press(Qt::Key_Return);
    EXPECT_EQ(pending(), QStringList{QStringLiteral("D|12.50|-5|Milk ticket Deposit|0|2026-12-17 00:30:09|1|R-9")});
    EXPECT_EQ(w.ListDeposit->Cell(0, 3), QStringLiteral("2026-12-17 00:30:09"));
    EXPECT_FALSE(w.CalendarDate1->isVisible());
}

TEST_F(DepositWindowTest, MilkButton)
{
    Deposit& w = open();
    w.Milk->click();
    settle();
    EXPECT_EQ(w.IDNumber->text(), QStringLiteral("Milk"));
    EXPECT_EQ(QApplication::focusWidget(), w.DepositAmount);
    type(QStringLiteral("3"));
    press(Qt::Key_Return);
    EXPECT_EQ(pending(), QStringList{QStringLiteral("D|3.00|-5|Milk ticket Deposit|0|2026-12-16 10:30:00|1|")});
}

TEST_F(DepositWindowTest, AfterAnIDSortEachRowShowsAndDeletesItsOwnDeposit)
{
    for (const char* id : {"1003", "1001", "1002"})
        exec(QStringLiteral("INSERT INTO Meal (MealType, MealID, MealAmt, MealName, MealTrans, MealDate, TransNumber, "
                            "AlaCarte) VALUES ('D', ?, '5.00', 'Name', 0, '2026-12-16 09:00:00', 1, ?)"),
             {QString::fromLatin1(id), QStringLiteral("ref") + QString::fromLatin1(id)});
    Deposit& w = open();
    ASSERT_EQ(w.ListDeposit->ListCount(), 3);
    offscreen::clickHeading(w.ListDeposit->header(), 0);
    const QStringList ids{"1001", "1002", "1003"};
    for (int row = 0; row < 3; ++row) {
        ASSERT_EQ(w.ListDeposit->Cell(row, 0), ids[row]);
        w.ListDeposit->SetListIndex(row);
        w.ListDeposit_DoubleClick();
        EXPECT_EQ(ui().lastMessage(), "Deposit Reference:\rref" + ids[row]) << row;
    }
    ui().shift = true;
    ui().answers.push_back(QStringLiteral("Delete Entry"));
    w.ListDeposit->SetListIndex(0);
    w.ListDeposit_DoubleClick();
    ui().shift = false;
    EXPECT_TRUE(ui().questions.last().explanation.startsWith("Account ID = 1001\r"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT group_concat(MealID) FROM (SELECT MealID FROM Meal ORDER BY MealID) AS m")),
              QStringLiteral("1002,1003"));
}

TEST_F(DepositWindowTest, PendingListTotalsAndDeleting)
{
    exec(QStringLiteral("INSERT INTO Meal (MealType, MealID, MealAmt, MealName, MealTrans, MealDate, TransNumber, AlaCarte) "
                        "VALUES ('D', '1001', '25.00', 'Smith, Anna', 0, '2026-12-16 09:00:00', 1, '4711')"));
    exec(QStringLiteral("INSERT INTO Meal (MealType, MealID, MealAmt, MealName, MealTrans, MealDate, TransNumber, AlaCarte) "
                        "VALUES ('D', '1001', '25.00', 'Smith, Anna', 0, '2026-12-16 09:00:00', 1, '')"));
    exec(QStringLiteral("INSERT INTO Meal (MealType, MealID, MealAmt, MealName, MealTrans, MealDate, TransNumber) "
                        "VALUES ('D2', 'F57', '1184.5', 'Jones, Pat', 0, '2026-12-16 09:10:00', 1)"));
    exec(QStringLiteral("INSERT INTO Meal (MealType, MealID, MealAmt, MealDate) VALUES ('L', '1001', '2.50', 'x')"));
    Deposit& w = open();
    ASSERT_EQ(w.ListDeposit->ListCount(), 3);
    EXPECT_EQ(w.TotalSaved->text(), QStringLiteral("3"));
    EXPECT_EQ(w.DepositTotal->text(), QStringLiteral("1,234.50"));
    EXPECT_EQ(w.ListDeposit->Cell(2, 2), QStringLiteral("1184.50"));

    // Plain double-click: the reference, or a beep.
    w.ListDeposit->SetListIndex(0);
    w.ListDeposit_DoubleClick();
    EXPECT_EQ(ui().lastMessage(), QStringLiteral("Deposit Reference:\r4711"));
    w.ListDeposit->SetListIndex(1);
    w.ListDeposit_DoubleClick();
    EXPECT_EQ(ui().beeps, 1);

    // Shift double-click, cancelled: nothing goes.
    ui().shift = true;
    ui().answers.push_back(QStringLiteral("Cancel"));
    w.ListDeposit->SetListIndex(1);
    w.ListDeposit_DoubleClick();
    ASSERT_EQ(ui().questions.size(), 1);
    EXPECT_EQ(ui().questions.last().message, QStringLiteral("You are about to delete an entry"));
    EXPECT_EQ(ui().questions.last().explanation,
              QStringLiteral("Account ID = 1001\rAccount Name = Smith, Anna\rDeposit = 25.00\r"));
    EXPECT_EQ(ui().questions.last().buttons, QStringList({QStringLiteral("Delete Entry"), QStringLiteral("Cancel")}));
    EXPECT_EQ(w.ListDeposit->ListCount(), 3);

    // Confirmed: exactly that one of the two equal deposits goes.
    const QString second = w.ListDeposit->Cell(1, DepositEntry::ColRowId);
    ui().answers.push_back(QStringLiteral("Delete Entry"));
    w.ListDeposit->SetListIndex(1);
    w.ListDeposit_DoubleClick();
    EXPECT_EQ(w.ListDeposit->ListCount(), 2);
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM Meal WHERE MealID = '1001' AND MealType = 'D'")),
              QStringLiteral("1"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM Meal WHERE rowid = ?"), {second}), QStringLiteral("0"));
    EXPECT_EQ(w.TotalSaved->text(), QStringLiteral("2"));
    EXPECT_EQ(w.DepositTotal->text(), QStringLiteral("1,209.50"));
    EXPECT_EQ(QApplication::focusWidget(), w.IDNumber);

    // A deposit accepted since the window opened is deleted just the same.
    ui().shift = false;
    type(QStringLiteral("1003"));
    press(Qt::Key_Tab);
    type(QStringLiteral("7"));
    press(Qt::Key_Return);
    ui().shift = true;
    ui().answers.push_back(QStringLiteral("Delete Entry"));
    w.ListDeposit->SetListIndex(0);
    w.ListDeposit_DoubleClick();
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM Meal WHERE MealID = '1003'")), QStringLiteral("0"));
    EXPECT_EQ(w.ListDeposit->ListCount(), 2);

    // No row selected: a beep.
    const int beeps = ui().beeps;
    w.ListDeposit->SetListIndex(-1);
    w.ListDeposit_DoubleClick();
    EXPECT_EQ(ui().beeps, beeps + 1);

    // "Refresh Transactions" shows another station's deposit; the count and total wait.
    exec(QStringLiteral("INSERT INTO Meal (MealType, MealID, MealAmt, MealDate) VALUES ('D3', '-5', '4', '2026-12-16 11:00:00')"));
    w.BevelButton1->click();
    ASSERT_EQ(w.ListDeposit->ListCount(), 3);
    EXPECT_EQ(w.TotalSaved->text(), QStringLiteral("2"));
    // The "ID" heading sorts by number: bulk accounts, then families, then students.
    w.ListDeposit->SortColumn(0);
    EXPECT_EQ(w.ListDeposit->Cell(0, 0), QStringLiteral("-5"));
    EXPECT_EQ(w.ListDeposit->Cell(1, 0), QStringLiteral("F57"));
    EXPECT_EQ(w.ListDeposit->Cell(2, 0), QStringLiteral("1001"));
}

TEST_F(DepositWindowTest, NameSearchFromTheKeyboard)
{
    Deposit& w = open();
    w.FindName->setFocus();
    settle();
    type(QStringLiteral("sm"));
    EXPECT_EQ(w.FindName->text(), QStringLiteral("sm"));
    EXPECT_EQ(w.FindName->selectedText(), QStringLiteral("sm"));
    ASSERT_EQ(w.StudentList->ListCount(), 3);
    type(QStringLiteral("i"));
    EXPECT_EQ(w.FindName->text(), QStringLiteral("smi"));
    ASSERT_EQ(w.StudentList->ListCount(), 1);
    press(Qt::Key_Backspace, QString(QChar(8)));
    EXPECT_TRUE(w.FindName->text().isEmpty());
    EXPECT_EQ(w.StudentList->ListCount(), 7);
    type(QStringLiteral("O'"));
    ASSERT_EQ(w.StudentList->ListCount(), 1);
    press(Qt::Key_Tab, QString(QChar(9)));
    EXPECT_TRUE(w.FindName->text().isEmpty());
    EXPECT_EQ(QApplication::focusWidget(), w.IDNumber);
    EXPECT_EQ(w.StudentList->ListCount(), 1);

    // Double-click on a name calls its account up and moves on to the amount.
    w.StudentList->SetListIndex(0);
    w.StudentList_DoubleClick();
    EXPECT_EQ(w.IDNumber->text(), QStringLiteral("1003"));
    EXPECT_EQ(panel(w), QStringLiteral("O'Brien, Kate\nCurrent Balance = .00\n"));
    EXPECT_EQ(QApplication::focusWidget(), w.DepositAmount);
    const int beeps = ui().beeps;
    w.StudentList->SetListIndex(-1);
    w.StudentList_DoubleClick();
    EXPECT_EQ(ui().beeps, beeps + 1);
}

// The name list was filled when the window opened. Since then the office gave Anna Smith's
// account the number 9001 and the number 1001 to a new child, and deleted Kate O'Brien's account
// and gave 1003 to another child: a double-click on a listed name calls up the account that row
// showed, under its number now (said), or says it is gone; the child given the number never gets
// the deposit.
TEST_F(DepositWindowTest, APickedNameCallsUpTheListedAccountWhateverItsNumberNow)
{
    for (const bool families : {false, true}) {
        SCOPED_TRACE(families);
        a().DepositInFamily = families;
        Deposit& w = open();
        const auto rowOf = [&](const QString& name) {
            for (int r = 0; r < w.StudentList->ListCount(); ++r)
                if (w.StudentList->Cell(r, 0) == name)
                    return r;
            return -1;
        };
        const auto doubleClick = [&](int row) {
            ASSERT_GE(row, 0);
            QWidget* port = w.StudentList->viewport();
            const QPoint at = w.StudentList->visualItemRect(w.StudentList->topLevelItem(row)).center();
            for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick}) {
                QMouseEvent e(type, at, port->mapToGlobal(at), Qt::LeftButton,
                              type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
                QApplication::sendEvent(port, &e);
            }
            settle();
        };
        auto other = otherStation();
        ASSERT_TRUE(other->execute(QStringLiteral("UPDATE Students SET ID = 9001 WHERE ID = 1001")));
        ASSERT_TRUE(other->execute(QStringLiteral(
            "INSERT INTO Students (ID, Last, First, Balance, Status) VALUES (1001, 'Newkid', 'Ned', 0, 'P1')")));
        ASSERT_TRUE(other->execute(QStringLiteral("DELETE FROM Students WHERE ID = 1003")));
        ASSERT_TRUE(other->execute(QStringLiteral(
            "INSERT INTO Students (ID, Last, First, Balance, Status) VALUES (1003, 'Other', 'Olga', 0, 'P1')")));

        doubleClick(rowOf(QStringLiteral("Smith, Anna")));
        EXPECT_EQ(ui().messages, QStringList{QStringLiteral(
                                     "The account 1001 is now numbered 9001; it is called up under its number now.")});
        EXPECT_EQ(w.IDNumber->text(), QStringLiteral("9001"));
        EXPECT_EQ(panel(w), QStringLiteral("Smith, Anna\nCurrent Balance = 5.50\n"));
        EXPECT_EQ(QApplication::focusWidget(), w.DepositAmount);
        type(QStringLiteral("20"));
        press(Qt::Key_Return);
        EXPECT_EQ(scalar(QStringLiteral("SELECT MealID FROM Meal")), QStringLiteral("9001"));
        EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM Meal WHERE MealID = '1001'")), QStringLiteral("0"));

        ui().messages.clear();
        doubleClick(rowOf(QStringLiteral("O'Brien, Kate")));
        EXPECT_EQ(ui().messages, QStringList{QStringLiteral("The account listed as 1003 is gone, and 1003 is another "
                                                            "student's account now; nothing was called up.")});
        EXPECT_TRUE(w.IDNumber->text().isEmpty());
        EXPECT_TRUE(panel(w).isEmpty());
        // The list shows the accounts as they are now.
        EXPECT_EQ(rowOf(QStringLiteral("O'Brien, Kate")), -1);
        EXPECT_GE(rowOf(QStringLiteral("Other, Olga")), 0);
        EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM Meal")), QStringLiteral("1"));

        // A picked child without a family pays into the child's own account, though a family has
        // the number too.
        ui().messages.clear();
        doubleClick(rowOf(QStringLiteral("Seven, Sam")));
        EXPECT_TRUE(ui().messages.isEmpty());
        EXPECT_EQ(panel(w), QStringLiteral("Seven, Sam\nCurrent Balance = 1.00\n"));

        w.close();
        settle();
        ui().messages.clear();
        exec(QStringLiteral("DELETE FROM Meal"));
        exec(QStringLiteral("DELETE FROM Students WHERE ID IN (9001, 1001, 1003)"));
        addStudent(1001, QStringLiteral("Smith"), QStringLiteral("Anna"), QStringLiteral("5.5"));
        addStudent(1003, QStringLiteral("O'Brien"), QStringLiteral("Kate"), QStringLiteral("0"));
    }
}

// The accounts backed up, then 1003 deleted and given to Olga; the name list was filled with Olga.
// The office restores the accounts (Olga goes, Kate is back under her own key): a pick of Olga's
// row calls nobody up, and Kate never gets Olga's deposit.
TEST_F(DepositWindowTest, APickedNameARestoreTookAwayCallsNobodyUp)
{
    const auto guard = TableBackups::windowClosedAtEnd();
    const QString backup = TableBackups::backUp(ui(), QStringLiteral("Students"), documentsFolder() + QStringLiteral("/tables"));
    ASSERT_FALSE(backup.isEmpty());
    exec(QStringLiteral("DELETE FROM Students WHERE ID = 1003"));
    addStudent(1003, QStringLiteral("Other"), QStringLiteral("Olga"), QStringLiteral("0"));
    Deposit& w = open();
    int olga = -1;
    for (int r = 0; r < w.StudentList->ListCount(); ++r)
        if (w.StudentList->Cell(r, 0) == QLatin1String("Other, Olga"))
            olga = r;
    ASSERT_GE(olga, 0);
    TableBackups::restore(ui(), QStringLiteral("Students"), backup, QStringLiteral("1003 Other, Olga"));
    delete &BackupRestore::instance();
    w.activateWindow();
    settle();
    offscreen::doubleClickRow(w.StudentList, olga);
    settle();
    EXPECT_EQ(ui().messages, QStringList{QStringLiteral("The account listed as 1003 is gone, and 1003 is another "
                                                        "student's account now; nothing was called up.")});
    EXPECT_TRUE(w.IDNumber->text().isEmpty());
    EXPECT_TRUE(panel(w).isEmpty());
    type(QStringLiteral("20"));
    press(Qt::Key_Return);
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM Meal")), QStringLiteral("0"));
}

TEST_F(DepositWindowTest, CloseWritesTheBackupAndResetsTheRunSelectors)
{
    a().ActLike = 0;
    Deposit& w = open();
    type(QStringLiteral("1001"));
    press(Qt::Key_Tab);
    type(QStringLiteral("25"));
    press(Qt::Key_Return);
    w.ListDeposit->SetListIndex(-1);
    w.close();
    settle();
    EXPECT_FALSE(Deposit::exists());
    EXPECT_EQ(a().trans, QString());
    EXPECT_EQ(a().WhichWindow, 0);
    EXPECT_EQ(a().D, 1);
    EXPECT_EQ(shell().menuOnCalls, 1);
    EXPECT_FALSE(a().WndDepositT.isEmpty());
    const QStringList files = QDir(backupFolder()).entryList(QDir::Files);
    ASSERT_EQ(files, QStringList{QStringLiteral("Deposit-2026-12-16 10_30_00.txt")});
    QFile f(QDir(backupFolder()).filePath(files.first()));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines.at(1), QStringLiteral("25.00\t1001\tSmith, Anna\t\tD\t2026-12-16 10:30:00\t\t"));
    EXPECT_TRUE(ui().messages.isEmpty());
}

// A Reference pasted with a NUL character in it is stored whole (the data file keeps it) or not at
// all (the server refuses it): never cut at the NUL, and the window never lists a deposit that was
// not stored. A refused one is told, and the form keeps what was typed.
TEST_F(DepositWindowTest, AReferenceHoldingANulIsStoredWholeOrNotAtAll)
{
    WindowDirectory windows;
    ASSERT_TRUE(Launcher::press(QStringLiteral("DepositBtn"), windows));
    Deposit& w = Deposit::instance();
    w.activateWindow();
    settle();
    const QString nul = QStringLiteral("CHK") + QChar(0) + QStringLiteral("881");
    type(QStringLiteral("1001"));
    press(Qt::Key_Tab);
    type(QStringLiteral("20"));
    press(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), w.Reference);
    QGuiApplication::clipboard()->setText(nul);
    QKeyEvent paste(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier, QStringLiteral("\x16"));
    QApplication::sendEvent(QApplication::focusWidget(), &paste);
    ASSERT_EQ(w.Reference->text(), nul);
    press(Qt::Key_Return);

    const QStringList stored = pending();
    const bool kept = !stored.isEmpty();
    if (kept) {
        EXPECT_EQ(stored, QStringList{QStringLiteral("D|20.00|1001|Smith, Anna|0|2026-12-16 10:30:00|1|") + nul});
        ASSERT_EQ(w.ListDeposit->ListCount(), 1);
        EXPECT_EQ(w.ListDeposit->Cell(0, 6), nul);
        EXPECT_TRUE(ui().messages.isEmpty()) << ui().lastMessage().toStdString();
    } else {
        EXPECT_EQ(w.ListDeposit->ListCount(), 0);
        EXPECT_EQ(w.TotalSaved->text(), QStringLiteral("0"));
        EXPECT_TRUE(ui().lastMessage().contains(QStringLiteral("holds a NUL character (code 0)")))
            << ui().lastMessage().toStdString();
        EXPECT_EQ(w.IDNumber->text(), QStringLiteral("1001"));
        EXPECT_EQ(w.Reference->text(), nul);
    }
    EXPECT_EQ(kept, !onServer());
}

TEST_F(DepositWindowTest, OneWindowItsLayoutAndTheLauncher)
{
    Deposit& w = open();
    EXPECT_EQ(&Deposit::instance(), &w);
    EXPECT_EQ(w.width(), 775);
    EXPECT_EQ(w.IDNumber->geometry(), QRect(84, 67, 80, 22));
    EXPECT_EQ(w.ListDeposit->columnCount(), DepositEntry::ColumnCount);
    EXPECT_EQ(w.ListDeposit->Heading(3), QStringLiteral("Entry Time"));
    w.resize(700, 500);
    settle();
    EXPECT_EQ(w.IDNumber->geometry().topLeft(), QPoint(75, 58));

    WindowDirectory directory;
    EXPECT_TRUE(directory.available(QStringLiteral("Deposit")));
    EXPECT_TRUE(directory.isOpen(QStringLiteral("Deposit")));
}

// A listed deposit that another station took meanwhile is not shown as deleted: the user is told
// why, and the list shows the deposits as stored. One that Change ID moved to its account's new
// number is still the deposit picked, and goes; one a restore of the pending entries took off is
// told as the restore's.
TEST_F(DepositWindowTest, ADeleteThatDeletesNothingSaysWhyAndShowsTheListAsStored)
{
    VRN::SaveLockWaitMs = 200;
    const auto usualWait = qScopeGuard([] { VRN::SaveLockWaitMs = 2000; });
    const QString notDeleted = QStringLiteral("The deposit of 25.00 for 1001 Smith, Anna was not deleted: ");
    const QString asStored = QStringLiteral("\rThe list now shows the pending deposits as stored.");
    struct Case {
        const char* what;
        QStringList elsewhere;  // what the other station does meanwhile
        bool holds;             // the other station keeps its change open during the delete
        QString told;           // nothing: the deposit was deleted
        QStringList listed;     // the list's accounts afterwards
        bool restore = false;   // then the pending entries are restored from their backup
    };
    const Case cases[] = {
        {"renumbered",
         {"UPDATE Students SET ID = 1101 WHERE ID = 1001", "UPDATE Meal SET MealID = '1101' WHERE MealID = '1001'"},
         false,
         {},
         {"1003"}},
        {"posted",
         {"DELETE FROM Meal WHERE MealID = '1001'",
          "INSERT INTO History (HistoryID, Trans, Amount, MealDate) VALUES (1001, 'D', '25', '2026-12-16 09:00:00')"},
         false,
         notDeleted + "it was posted meanwhile and is no longer pending." + asStored,
         {"1002", "1003"}},
        {"deleted",
         {"DELETE FROM Meal WHERE MealID = '1001'"},
         false,
         notDeleted + "it is no longer pending; it was deleted or posted meanwhile." + asStored,
         {"1002", "1003"}},
        // The other station's deposit of 1002 is not in the backup either: the restore takes both.
        {"restored from a backup without it",
         {},
         false,
         notDeleted + "the pending entries were restored from a backup since the list was filled, and the backup "
                      "does not hold it as listed." + asStored,
         {"1003"},
         true},
        {"held by a posting",
         {"UPDATE Meal SET MealAmt = MealAmt WHERE MealID = '1001'"},
         true,
         notDeleted + "another station holds it at the moment (a report being posted). Please wait a moment and "
                      "try again.",
         {"1001", "1003"}},
    };
    for (const Case& c : cases) {
        exec(QStringLiteral("DELETE FROM Meal"));
        exec(QStringLiteral("DELETE FROM History"));
        exec(QStringLiteral("UPDATE Students SET ID = 1001 WHERE ID = 1101"));
        exec(QStringLiteral("INSERT INTO Meal (MealType, MealID, MealAmt, MealName, MealTrans, MealDate, TransNumber) "
                            "VALUES ('D', '1003', '5', 'O''Brien, Kate', 0, '2026-12-16 09:00:00', 2)"));
        // A backup from before the deposit of 1001 was taken.
        const QString backup =
            c.restore ? TableBackups::backUp(ui(), QStringLiteral("Meal"), documentsFolder() + QStringLiteral("/tables"))
                      : QString();
        exec(QStringLiteral("INSERT INTO Meal (MealType, MealID, MealAmt, MealName, MealTrans, MealDate, TransNumber) "
                            "VALUES ('D', '1001', '25', 'Smith, Anna', 0, '2026-12-16 09:00:00', 1)"));
        WindowDirectory windows;
        ASSERT_TRUE(MenuCommands::run(QStringLiteral("DataEntryDeposit"), windows));
        Deposit& w = Deposit::instance();
        w.show();
        settle();
        ASSERT_EQ(w.ListDeposit->ListCount(), 2) << c.what;
        const int row = w.ListDeposit->Cell(0, 0) == "1001" ? 0 : 1;
        ASSERT_EQ(w.ListDeposit->Cell(row, 0), "1001");

        std::unique_ptr<db::Connection> other = otherStation();
        ASSERT_TRUE(other);
        if (c.holds) {
            ASSERT_TRUE(other->begin());
        } else {
            // A deposit of its own, which the list shows once it is read again.
            ASSERT_TRUE(other->execute(QStringLiteral("INSERT INTO Meal (MealType, MealID, MealAmt, MealName, MealDate) "
                                                      "VALUES ('D2', '1002', '7.00', 'Small, Bob', '2026-12-16 09:05:00')")));
        }
        for (const QString& sql : c.elsewhere)
            ASSERT_TRUE(other->execute(sql)) << c.what << ": " << other->errorMessage().toStdString();
        if (c.restore) {
            ASSERT_FALSE(backup.isEmpty());
            TableBackups::restore(ui(), QStringLiteral("Meal"), backup, {},
                                  QStringLiteral("Restoring this file with \"Clear Table First\" deletes 2 pending entries "
                                                 "that the backup does not hold, which no report will post then: 2 "
                                                 "deposits of 32.00 in all."));
            delete &BackupRestore::instance();
            w.activateWindow();
            settle();
        }
        const qsizetype told = ui().messages.size();
        ui().shift = true;
        ui().answers.push_back(QStringLiteral("Delete Entry"));
        offscreen::doubleClickRow(w.ListDeposit, row);
        ui().shift = false;
        if (c.holds) {
            ASSERT_TRUE(other->rollback());
        }

        if (c.told.isEmpty()) {
            EXPECT_EQ(ui().messages.size(), told) << c.what;
            EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM Meal WHERE MealID IN ('1001', '1101')")), "0") << c.what;
        } else {
            EXPECT_EQ(ui().lastMessage(), c.told) << c.what;
        }
        QStringList listed;
        for (int r = 0; r < w.ListDeposit->ListCount(); ++r)
            listed << w.ListDeposit->Cell(r, 0);
        listed.sort();
        EXPECT_EQ(listed, c.listed) << c.what;
        EXPECT_EQ(w.TotalSaved->text(), QString::number(c.listed.size())) << c.what;
        w.close();
        settle();
    }
}

// The office corrects, renumbers, swaps or deletes the account (or the family) the window showed
// at Tab, at another station, before Return. The deposit goes to the account shown, under the
// number it has at the write, and says so when that number changed; an account gone, or whose
// number now names another, gets nothing and is told, and the amount stays for the account looked
// up next.
TEST_F(DepositWindowTest, ADepositGoesToTheAccountShownAtTabWhateverItsNumberNow)
{
    enum Office { Nothing, Renamed, Renumbered, RenumberedAndReused, Swapped, DeletedAndReused, Deleted,
                  FamilyRenumbered, FamilyDeletedAndReused, FamilyDeleted, Restored, FamilyRestored,
                  RestoredOtherwise, RestoredWithout, FamilyRestoredOtherwise };
    struct Case {
        const char* name;
        Office office;
        bool family;          // deposits go to the family
        const char* typed;
        QString said;         // "" nothing said
        const char* stored;   // the MealID stored; "" nothing stored
    };
    const QString kept = QStringLiteral(" The amount is still in the form: type the ID of the account it is for.");
    const QString anna = QStringLiteral("The account 1001 is now numbered %1; the deposit was stored under %1.");
    const Case cases[] = {
        {"name corrected", Renamed, false, "1001", "", "1001"},
        {"renumbered", Renumbered, false, "1001", anna.arg("1101"), "1101"},
        {"renumbered and 1001 given again", RenumberedAndReused, false, "1001", anna.arg("1101"), "1101"},
        {"swapped with 1003", Swapped, false, "1001", anna.arg("1003"), "1003"},
        {"deleted and 1001 given again", DeletedAndReused, false, "1001",
         "1001 is now another student's account; nothing was stored.", ""},
        {"deleted", Deleted, false, "1001", "No account 1001 is stored any more; nothing was stored.", ""},
        {"typed with leading zeros", Nothing, false, "01001", "", "1001"},
        {"typed with leading zeros, renumbered", Renumbered, false, "01001", anna.arg("1101"), "1101"},
        {"family renumbered", FamilyRenumbered, true, "1002",
         "The family 57 is now numbered 58; the deposit was stored under 58.", "F58"},
        {"family deleted and 57 given again", FamilyDeletedAndReused, true, "1002",
         "57 is now another family; nothing was stored.", ""},
        {"family deleted", FamilyDeleted, true, "1002", "No family 57 is stored any more; nothing was stored.", ""},
        {"family typed with leading zeros", Nothing, true, "057", "", "F57"},
        // The accounts or the families restored from their own backup with "Clear Table First":
        // put back under their lasting keys, they go on taking the deposit.
        {"accounts restored from their backup", Restored, false, "1001", "", "1001"},
        {"families restored from their backup", FamilyRestored, true, "1002", "", "F57"},
        // Restored from a backup that holds other names under the key shown: the same record, the
        // names the restore's; from one that does not hold the account (added since, as a number
        // given again is): nothing is stored, and the restore is named.
        {"accounts restored from a backup holding other names under the key", RestoredOtherwise, false, "1001", "",
         "1001"},
        {"accounts restored from a backup without the account", RestoredWithout, false, "1001",
         "The accounts were restored from a backup since this account was looked up, and the backup holds no "
         "account 1001; nothing was stored.",
         ""},
        {"families restored from a backup holding other names under the key", FamilyRestoredOtherwise, true, "1002",
         "", "F57"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        exec(QStringLiteral("DELETE FROM Meal"));
        exec(QStringLiteral("DELETE FROM Students WHERE ID <> -1"));
        exec(QStringLiteral("DELETE FROM Families"));
        addAccounts();
        a().DepositInFamily = c.family;
        ui().messages.clear();
        WindowDirectory windows;
        ASSERT_TRUE(MenuCommands::run(QStringLiteral("DataEntryDeposit"), windows));
        Deposit& w = Deposit::instance();
        w.activateWindow();
        settle();
        ASSERT_EQ(QApplication::focusWidget(), w.IDNumber);
        type(QLatin1String(c.typed));
        press(Qt::Key_Tab);
        const QString shown = c.family ? QStringLiteral("Jones, Pat") : QStringLiteral("Smith, Anna");
        ASSERT_TRUE(panel(w).startsWith(shown + QLatin1Char('\n'))) << panel(w).toStdString();

        VRN office;
        office.setConnection(otherStation());
        ASSERT_TRUE(office.isOpen());
        const auto run = [&](const char* sql) {
            ASSERT_TRUE(office.RBData->execute(QLatin1String(sql))) << office.RBData->errorMessage().toStdString();
        };
        const auto enrolBaker = [&] {
            run("INSERT INTO Students (ID, Last, First, Balance, Status) VALUES (1001, 'Baker', 'Cy', 0, 'P1')");
        };
        switch (c.office) {
        case Nothing:
            break;
        case Renamed:
            run("UPDATE Students SET Last = 'Smith-Lee' WHERE ID = 1001");
            break;
        case Renumbered:
            ASSERT_TRUE(office.ChangeAccountID(QStringLiteral("1001"), QStringLiteral("1101")));
            break;
        case RenumberedAndReused:
            ASSERT_TRUE(office.ChangeAccountID(QStringLiteral("1001"), QStringLiteral("1101")));
            enrolBaker();
            break;
        case Swapped:
            ASSERT_TRUE(office.ChangeAccountID(QStringLiteral("1001"), QStringLiteral("9999")));
            ASSERT_TRUE(office.ChangeAccountID(QStringLiteral("1003"), QStringLiteral("1001")));
            ASSERT_TRUE(office.ChangeAccountID(QStringLiteral("9999"), QStringLiteral("1003")));
            break;
        case DeletedAndReused:
        case Deleted:
            run("DELETE FROM Students WHERE ID = 1001");
            if (c.office == DeletedAndReused)
                enrolBaker();
            break;
        case FamilyRenumbered:
            run("UPDATE Families SET FamilyID = 58 WHERE FamilyID = 57");
            run("UPDATE Students SET FamilyID = 58 WHERE FamilyID = 57");
            break;
        case FamilyDeletedAndReused:
        case FamilyDeleted:
            run("DELETE FROM Families WHERE FamilyID = 57");
            run("UPDATE Students SET FamilyID = 0 WHERE FamilyID = 57");
            if (c.office == FamilyDeletedAndReused)
                run("INSERT INTO Families (FamilyID, Last, First, Family_Amt) VALUES (57, 'Baker', 'Di', 0)");
            break;
        case Restored:
        case FamilyRestored:
        case RestoredOtherwise:
        case RestoredWithout:
        case FamilyRestoredOtherwise: {
            const QString table = c.office != FamilyRestored && c.office != FamilyRestoredOtherwise
                                      ? QStringLiteral("Students")
                                      : QStringLiteral("Families");
            // What the backup holds otherwise than the table now.
            if (c.office == RestoredOtherwise)
                run("UPDATE Students SET Last = 'Baker', First = 'Cy' WHERE ID = 1001");
            if (c.office == FamilyRestoredOtherwise)
                run("UPDATE Families SET Last = 'Baker', First = 'Di' WHERE FamilyID = 57");
            const QString backup = TableBackups::backUp(ui(), table, documentsFolder() + QStringLiteral("/tables"));
            ASSERT_FALSE(backup.isEmpty());
            if (c.office == RestoredOtherwise)
                run("UPDATE Students SET Last = 'Smith', First = 'Anna' WHERE ID = 1001");
            if (c.office == FamilyRestoredOtherwise)
                run("UPDATE Families SET Last = 'Jones', First = 'Pat' WHERE FamilyID = 57");
            // A backup without the account looked up (as of before it was added): the restore
            // takes it away.
            if (c.office == RestoredWithout) {
                QFile file(backup);
                ASSERT_TRUE(file.open(QIODevice::ReadOnly));
                QList<QByteArray> lines = file.readAll().split('\n');
                file.close();
                const qsizetype id = lines.first().split('\t').indexOf("ID");
                ASSERT_GE(id, 0);
                lines.removeIf([&](const QByteArray& line) { return line.split('\t').value(id) == "1001"; });
                ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
                file.write(lines.join('\n'));
            }
            TableBackups::restore(ui(), table, backup,
                                  c.office == RestoredWithout ? QStringLiteral("1001 Smith, Anna") : QString());
            delete &BackupRestore::instance();
            w.activateWindow();
            settle();
            break;
        }
        }

        type(QStringLiteral("20"));
        press(Qt::Key_Return);
        if (c.stored[0]) {
            EXPECT_EQ(ui().messages, c.said.isEmpty() ? QStringList{} : QStringList{c.said});
            const QString row = QStringLiteral("D|20.00|") + QLatin1String(c.stored) + QLatin1Char('|') + shown +
                                 QStringLiteral("|0|2026-12-16 10:30:00|1|");
            EXPECT_EQ(pending(), QStringList{row});
            ASSERT_EQ(w.ListDeposit->ListCount(), 1);
            EXPECT_EQ(w.ListDeposit->Cell(0, 0), QLatin1String(c.stored));
            EXPECT_EQ(w.ListDeposit->Cell(0, 1), shown);
            EXPECT_TRUE(w.DepositAmount->text().isEmpty());
        } else {
            EXPECT_EQ(ui().messages, QStringList{c.said + kept});
            EXPECT_TRUE(pending().isEmpty()) << pending().join(QLatin1Char(' ')).toStdString();
            EXPECT_EQ(w.ListDeposit->ListCount(), 0);
            // Nothing of the account shown is left to take the amount unseen; the amount stays.
            EXPECT_TRUE(w.IDNumber->text().isEmpty());
            EXPECT_TRUE(panel(w).isEmpty());
            EXPECT_EQ(w.DepositAmount->text(), QStringLiteral("20"));
            EXPECT_EQ(QApplication::focusWidget(), w.IDNumber);
            // The amount goes to the account looked up next.
            type(QStringLiteral("1003"));
            press(Qt::Key_Tab);
            press(Qt::Key_Return);
            EXPECT_EQ(pending(), QStringList{QStringLiteral("D|20.00|1003|O'Brien, Kate|0|2026-12-16 10:30:00|1|")});
        }
        w.close();
        settle();
    }
}

// A deposit for an ID typed with leading zeros is stored under the account's stored number, so
// that Change ID moves it with the account and no child given that number later is credited.
TEST_F(DepositWindowTest, AnIdTypedWithLeadingZerosIsStoredUnderTheAccountsNumber)
{
    Deposit& w = open();
    type(QStringLiteral("001001"));
    press(Qt::Key_Tab);
    EXPECT_EQ(panel(w), QStringLiteral("Smith, Anna\nCurrent Balance = 5.50\n"));
    type(QStringLiteral("20"));
    press(Qt::Key_Return);
    EXPECT_EQ(pending(), QStringList{QStringLiteral("D|20.00|1001|Smith, Anna|0|2026-12-16 10:30:00|1|")});
    EXPECT_EQ(w.ListDeposit->Cell(0, 0), QStringLiteral("1001"));

    VRN office;
    office.setConnection(otherStation());
    ASSERT_TRUE(office.ChangeAccountID(QStringLiteral("1001"), QStringLiteral("1101")));
    EXPECT_EQ(scalar(QStringLiteral("SELECT MealID FROM Meal")), QStringLiteral("1101"));
}

}  // namespace
