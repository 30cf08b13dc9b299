// The application entry window opened from the account manager on a real data file: the entry
// form, adding, saving and deleting, the account status and the copy to siblings.
#include "support/offscreen.h"
#include "accounts/data_window_fixture.h"
#include "applications/application_info_window.h"
#include "ui/cw_window.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

namespace {

class ApplicationEntries : public DataWindowFixture {
protected:
    void SetUp() override
    {
        DataWindowFixture::SetUp();
        clock().set(QDateTime(QDate(2026, 12, 16), QTime(10, 30)));
        addStudent(101, QStringLiteral("Adams"), QStringLiteral("Bo"), {{QStringLiteral("Status"), QStringLiteral("P1")}});
        entry(101, "2026-09-01", "F", "INCOME");
        entry(101, "2026-10-01", "R", "DC");
    }
    void entry(int id, const char* date, const char* status, const char* method, const char* number = "7")
    {
        exec(QStringLiteral("INSERT INTO Application (ApplicationLink, ApplicationDate, ApplicationStatus, ApplicationMethod, "
                            "ApplicationNumber, ApplicationYear, ApplicationNotes) VALUES (?, ?, ?, ?, ?, '2026-2027', '')"),
             {QString::number(id), QLatin1String(date), QLatin1String(status), QLatin1String(method), QLatin1String(number)});
    }
    // The account manager on the account, and its application button pressed.
    ApplicationInfo& openFor(const QString& id)
    {
        Data& w = open();
        openAccount(w, id);
        w.BtnApplicaiton_Action();
        settle();
        EXPECT_TRUE(ApplicationInfo::exists());
        return ApplicationInfo::instance();
    }
    static void openRow(ApplicationInfo& w, int row)
    {
        w.listAppEntries->SetListIndex(row);
        w.listAppEntries_DoubleClick();
    }
    static void fill(ApplicationInfo& w, const QString& date, int status, int method)
    {
        w.EFApplicationDate->setText(date);
        w.PopStatus->setCurrentIndex(status);
        w.PoPAppMethod->setCurrentIndex(method);
    }
    int entries(int id) { return count(QStringLiteral("SELECT COUNT(*) FROM Application WHERE ApplicationLink = ?"), {QString::number(id)}); }
};

TEST_F(ApplicationEntries, AfterAHeadingSortADoubleClickOpensThatRowsEntry)
{
    entry(101, "2026-11-01", "P1", "DC", "9");
    ApplicationInfo& w = openFor(QStringLiteral("101"));
    ASSERT_EQ(w.listAppEntries->ListCount(), 3);
    // Newest first by the Date heading (its own text sort), then by Status.
    for (int heading : {0, 1}) {
        offscreen::clickHeading(w.listAppEntries->header(), heading);
        offscreen::clickHeading(w.listAppEntries->header(), heading);
        for (int row = 0; row < 3; ++row) {
            openRow(w, row);
            const QString tag = w.listAppEntries->RowTag(row).toString();
            EXPECT_EQ(w.EFApplicationDate->text(), w.listAppEntries->Cell(row, 0)) << heading << " row " << row;
            EXPECT_EQ(w.EFApplicationDate->text(),
                      scalar(QStringLiteral("SELECT ApplicationDate FROM Application WHERE rowid = ?"), {tag}))
                << heading << " row " << row;
        }
    }
    EXPECT_EQ(w.listAppEntries->Cell(0, 1), QStringLiteral("R"));
}

TEST_F(ApplicationEntries, FormRowsAndItsCheck)
{
    ApplicationInfo& w = openFor(QStringLiteral("101"));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Application Information"));
    EXPECT_EQ(w.BtnUpdate->text(), QStringLiteral("Add New"));
    EXPECT_EQ(w.CBApplicationYear->currentText(), QStringLiteral("2026-2027"));
    EXPECT_EQ(w.CBApplicationYear->count(), 4);
    EXPECT_FALSE(w.CheckSave());
    EXPECT_FALSE(w.POPSiblings->isVisible());

    w.BtnUpdate_Action();
    EXPECT_EQ(ui().lastMessage(), QStringLiteral("This entry is not filled in correctly. Please review and try again."));
    EXPECT_EQ(entries(101), 2);

    // The active date comes from the calendar, padded; closing it without a day keeps the field.
    QTimer::singleShot(0, [] { emit CW::current()->CC->clicked(QDate(2026, 3, 5)); });
    w.BtnDate_Action();
    EXPECT_EQ(w.EFApplicationDate->text(), QStringLiteral("2026-03-05"));
    QTimer::singleShot(0, [] { CW::current()->reject(); });
    w.BtnDate_Action();
    EXPECT_EQ(w.EFApplicationDate->text(), QStringLiteral("2026-03-05"));
    fill(w, QStringLiteral("2026-11-02"), 3, 27);  // X-Enrolled, 30-Other
    w.CBApplicationYear->setEditText(QStringLiteral("2026-27"));
    EXPECT_FALSE(w.CheckSave());
    w.CBApplicationYear->setEditText(QStringLiteral("2026-2027"));
    ASSERT_TRUE(w.CheckSave());
    w.Unload();
    EXPECT_EQ(a().ApplicationStatus, QStringLiteral("X"));
    EXPECT_EQ(a().ApplicationMethod, QStringLiteral("30-Other"));
    EXPECT_EQ(a().ApplicationLink, QStringLiteral("101"));

    a().ApplicationStatus = QStringLiteral("r");
    a().ApplicationMethod = QStringLiteral("11-Income");
    a().ApplicationYear = QStringLiteral("1999-2000");
    w.Stuff();
    EXPECT_EQ(w.PopStatus->currentText(), QStringLiteral("Reduced"));
    EXPECT_EQ(w.PoPAppMethod->currentIndex(), 0);
    EXPECT_EQ(w.CBApplicationYear->currentText(), QStringLiteral("1999-2000"));
    EXPECT_EQ(w.BtnUpdate->text(), QStringLiteral("Save"));
}

TEST_F(ApplicationEntries, AddingFollowsTheLatestEntryIntoTheAccountManager)
{
    ApplicationInfo& w = openFor(QStringLiteral("101"));
    Data& data = Data::instance();
    fill(w, QStringLiteral("2026-08-01"), 1, 1);  // earlier than the others: the latest still rules
    w.BtnUpdate_Action();
    EXPECT_EQ(data.Status->text(), QStringLiteral("R"));
    EXPECT_EQ(data.StaticStatus->text(), QStringLiteral("Reduced"));
    EXPECT_EQ(w.listAppEntries->ListCount(), 3);
    EXPECT_EQ(w.listAppEntries->Cell(0, 0), QStringLiteral("2026-08-01"));
    EXPECT_EQ(w.BtnUpdate->text(), QStringLiteral("Add New"));
    fill(w, QStringLiteral("2026-11-15"), 1, 2);
    w.BtnUpdate_Action();
    EXPECT_EQ(data.Status->text(), QStringLiteral("F"));
    EXPECT_EQ(data.StaticStatus->text(), QStringLiteral("Free"));
    EXPECT_EQ(students(101, QStringLiteral("Status")), QStringLiteral("F"));

    // Saving an opened entry recomputes nothing until the user leaves.
    openRow(w, 3);
    w.PopStatus->setCurrentIndex(2);
    w.BtnUpdate_Action();
    EXPECT_EQ(data.Status->text(), QStringLiteral("F"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT ApplicationStatus FROM Application WHERE ApplicationDate = '2026-11-15'")),
              QStringLiteral("R"));
    w.btnLeaveUpdate_Action();
    EXPECT_EQ(data.Status->text(), QStringLiteral("R"));
    EXPECT_EQ(data.StaticStatus->text(), QStringLiteral("Reduced"));
    settle();
    EXPECT_FALSE(ApplicationInfo::exists());
}

TEST_F(ApplicationEntries, AStatusIsStoredOnlyWithItsHistoryRow)
{
    // No entries: leaving changes nothing, and the next save of the form stores no "X".
    addStudent(103, QStringLiteral("Baker"), QStringLiteral("Cy"), {{QStringLiteral("Status"), QStringLiteral("P1")}});
    ApplicationInfo& none = openFor(QStringLiteral("103"));
    Data& data = Data::instance();
    none.btnLeaveUpdate_Action();
    settle();
    EXPECT_EQ(data.Status->text(), QStringLiteral("P1"));
    data.SaveNew_Action();
    EXPECT_EQ(students(103, QStringLiteral("Status")), QStringLiteral("P1"));
    EXPECT_EQ(historyRows(QStringLiteral("HistoryID, Trans, Amount")), QString());

    // Entries that change the status: the status and its one "Change Status" row together, and
    // the form's save after it writes no second row.
    data.ShowAll_Action();
    ApplicationInfo& w = openFor(QStringLiteral("101"));
    w.btnLeaveUpdate_Action();
    settle();
    EXPECT_EQ(students(101, QStringLiteral("Status")), QStringLiteral("R"));
    EXPECT_EQ(data.Status->text(), QStringLiteral("R"));
    data.SaveNew_Action();
    EXPECT_EQ(historyRows(QStringLiteral("HistoryID, Trans, Amount")), QStringLiteral("101|Change Status|R"));

    // A status the data file refuses leaves the account as it was, with no row.
    openFor(QStringLiteral("101"));
    entry(101, "2026-11-01", "F", "DC");
    failOn(QStringLiteral("INSERT"), QStringLiteral("History"));
    ApplicationInfo::instance().btnLeaveUpdate_Action();
    stopFailing(QStringLiteral("INSERT"), QStringLiteral("History"));
    EXPECT_EQ(students(101, QStringLiteral("Status")), QStringLiteral("R"));
    EXPECT_EQ(data.Status->text(), QStringLiteral("R"));
    EXPECT_EQ(historyRows(QStringLiteral("HistoryID, Trans, Amount")), QStringLiteral("101|Change Status|R"));
}

TEST_F(ApplicationEntries, SaveAndDeleteReachOnlyTheEntryOpenOnTheList)
{
    ApplicationInfo& w = openFor(QStringLiteral("101"));
    const int beeps = ui().beeps;
    // Nothing opened yet: the question, then only a beep.
    ui().answers.push_back(QStringLiteral("Delete"));
    w.BtnDelete_Action();
    EXPECT_EQ(ui().questions.size(), 1);
    EXPECT_EQ(ui().beeps, beeps + 1);

    openRow(w, 0);
    EXPECT_EQ(w.BtnUpdate->text(), QStringLiteral("Save"));
    EXPECT_EQ(w.EFApplicationDate->text(), QStringLiteral("2026-09-01"));
    w.BtnClear_Action();
    EXPECT_TRUE(w.OpenRecord.isEmpty());
    ui().answers.push_back(QStringLiteral("Delete"));
    w.BtnDelete_Action();  // the cleared form deletes nothing
    EXPECT_EQ(entries(101), 2);
    EXPECT_EQ(ui().beeps, beeps + 2);

    openRow(w, 0);
    ui().answers.push_back(QStringLiteral("Cancel"));
    w.BtnDelete_Action();
    EXPECT_EQ(entries(101), 2);
    ui().answers.push_back(QStringLiteral("Delete"));
    w.BtnDelete_Action();
    EXPECT_EQ(entries(101), 1);
    EXPECT_EQ(w.listAppEntries->ListCount(), 1);
    EXPECT_EQ(w.BtnUpdate->text(), QStringLiteral("Add New"));
    ui().answers.push_back(QStringLiteral("Delete"));
    w.BtnDelete_Action();  // the same entry a second time: nothing left to reach
    EXPECT_EQ(entries(101), 1);

    // Removed by another station after the list was loaded: reported, the list reloaded, the
    // form stays empty rather than showing the previous entry.
    openRow(w, 0);
    const QString opened = w.OpenRecord;
    exec(QStringLiteral("DELETE FROM Application WHERE rowid = ?"), {opened.toLongLong()});
    w.BtnUpdate_Action();
    EXPECT_TRUE(ui().shown(QStringLiteral("no longer exists")));
    EXPECT_EQ(entries(101), 0) << "a save must not bring the removed entry back";
    EXPECT_EQ(w.listAppEntries->ListCount(), 0);
    EXPECT_EQ(w.BtnUpdate->text(), QStringLiteral("Add New"));

    entry(101, "2026-12-01", "F", "DC");
    Data::instance().BtnApplicaiton_Action();
    ASSERT_EQ(w.listAppEntries->ListCount(), 1);
    exec(QStringLiteral("DELETE FROM Application"));
    const int before = static_cast<int>(ui().messages.size());
    openRow(w, 0);
    EXPECT_EQ(ui().messages.size(), before + 1);
    EXPECT_TRUE(ui().lastMessage().contains(QStringLiteral("no longer exists")));
    EXPECT_EQ(w.BtnUpdate->text(), QStringLiteral("Add New"));
    EXPECT_TRUE(w.EFApplicationDate->text().isEmpty());
    EXPECT_EQ(w.listAppEntries->ListCount(), 0);
}

// The delete compares the entry as it was opened: one changed or removed elsewhere meanwhile is
// left alone (a row number given out again may by then name another student's entry).
TEST_F(ApplicationEntries, ADeleteSkipsAnEntryChangedOrGoneSinceItWasOpened)
{
    addStudent(102, QStringLiteral("Baker"), QStringLiteral("Cy"));
    struct Case {
        const char* name;
        const char* meanwhile;  // by another station; ? is the opened entry's row number
        bool replaced;          // another student's entry added after the opened one was removed
        int left101;
    };
    const Case cases[] = {
        {"changed", "UPDATE Application SET ApplicationStatus = 'F' WHERE rowid = ?", false, 2},
        {"removed, its number given out again", "DELETE FROM Application WHERE rowid = ?", true, 1},
        {"removed", "DELETE FROM Application WHERE rowid = ?", false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        exec(QStringLiteral("DELETE FROM Application"));
        entry(101, "2026-09-01", "F", "INCOME");
        entry(101, "2026-10-01", "R", "DC");
        ApplicationInfo& w = openFor(QStringLiteral("101"));
        openRow(w, 1);  // the entry added last
        const QString opened = w.OpenRecord;
        auto other = otherStation();
        ASSERT_TRUE(other->execute(QLatin1String(c.meanwhile), {opened.toLongLong()}));
        if (c.replaced) {
            ASSERT_TRUE(other->execute(
                QStringLiteral("INSERT INTO Application (ApplicationLink, ApplicationDate, ApplicationStatus, "
                               "ApplicationMethod, ApplicationNumber, ApplicationYear) VALUES "
                               "('102', '2026-11-02', 'R', 'DC', '5', '2026-2027')")));
        }
        ui().messages.clear();
        ui().answers.push_back(QStringLiteral("Delete"));
        w.BtnDelete_Action();
        EXPECT_EQ(entries(101), c.left101);
        EXPECT_EQ(entries(102), c.replaced ? 1 : 0);
        ASSERT_EQ(ui().messages.size(), 1);
        EXPECT_TRUE(ui().lastMessage().startsWith(QStringLiteral("The entry was not deleted: ")))
            << ui().lastMessage().toStdString();
        // The list shows what is stored now, and the form opens nothing.
        EXPECT_EQ(w.listAppEntries->ListCount(), c.left101);
        EXPECT_TRUE(w.OpenRecord.isEmpty());
        w.close();
        settle();
        exec(QStringLiteral("DELETE FROM Application WHERE ApplicationLink = '102'"));
    }
}

// A double-click opens the entry its row showed, as the row showed it: an entry corrected since
// the list was filled, or a row number given since to another student's entry (on the data file
// the next entry takes the number of the last one deleted), is not opened, and the user is told.
TEST_F(ApplicationEntries, ADoubleClickOpensOnlyTheEntryItsRowShowed)
{
    addStudent(102, QStringLiteral("Baker"), QStringLiteral("Cy"));
    struct Case {
        const char* name;
        QStringList meanwhile;  // by another station; ? is the listed entry's row number
        const char* told;
    };
    const Case cases[] = {
        {"corrected", {"UPDATE Application SET ApplicationStatus = 'F' WHERE rowid = ?"}, "was changed at another station"},
        {"its number given to another student's entry",
         {"DELETE FROM Application WHERE rowid = ?",
          "INSERT INTO Application (ApplicationLink, ApplicationDate, ApplicationStatus, ApplicationMethod, "
          "ApplicationNumber, ApplicationYear) VALUES ('102', '2026-11-02', 'R', 'DC', '5', '2026-2027')"},
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        exec(QStringLiteral("DELETE FROM Application"));
        entry(101, "2026-09-01", "F", "INCOME");
        entry(101, "2026-10-01", "R", "DC");  // the last row added: its number is the next one's
        ApplicationInfo& w = openFor(QStringLiteral("101"));
        ASSERT_EQ(w.listAppEntries->Cell(1, 0), QStringLiteral("2026-10-01"));
        const qint64 listed = w.listAppEntries->RowTag(1).toLongLong();
        auto other = otherStation();
        for (const QString& sql : c.meanwhile)
            ASSERT_TRUE(other->execute(sql, sql.contains(QLatin1Char('?')) ? db::Params{listed} : db::Params{}));
        if (c.told == nullptr && !onServer()) {
            ASSERT_EQ(scalar(QStringLiteral("SELECT ApplicationLink FROM Application WHERE rowid = ?"), {listed}),
                      QStringLiteral("102"));
        }
        ui().messages.clear();
        openRow(w, 1);
        EXPECT_TRUE(w.OpenRecord.isEmpty());
        EXPECT_EQ(w.BtnUpdate->text(), QStringLiteral("Add New"));
        ASSERT_EQ(ui().messages.size(), 1);
        if (c.told) {
            EXPECT_TRUE(ui().lastMessage().contains(QLatin1String(c.told))) << ui().lastMessage().toStdString();
        }
        EXPECT_TRUE(ui().lastMessage().contains(QStringLiteral("The list has been reloaded")));
        EXPECT_TRUE(w.EFApplicationDate->text().isEmpty()) << "nothing of the stored row is shown as 101's";
        w.close();
        settle();
        exec(QStringLiteral("DELETE FROM Application WHERE ApplicationLink = '102'"));
    }
}

// A row number given to another student's entry while the form held the one it opened: the save
// writes nothing and says so, asking nothing about fields (on the server the entry is gone).
TEST_F(ApplicationEntries, ASaveNeverWritesAnotherStudentsEntryThatTookTheRowNumber)
{
    addStudent(102, QStringLiteral("Baker"), QStringLiteral("Cy"));
    ApplicationInfo& w = openFor(QStringLiteral("101"));
    openRow(w, 1);  // 2026-10-01, the last entry added
    const qint64 opened = w.OpenRecord.toLongLong();
    auto other = otherStation();
    ASSERT_TRUE(other->execute(QStringLiteral("DELETE FROM Application WHERE rowid = ?"), {opened}));
    ASSERT_TRUE(other->execute(QStringLiteral("INSERT INTO Application (ApplicationLink, ApplicationDate, "
                                              "ApplicationStatus, ApplicationMethod, ApplicationNumber, ApplicationYear) "
                                              "VALUES ('102', '2026-10-01', 'R', 'DC', '5', '2026-2027')")));
    w.EFNumber->setText(QStringLiteral("88"));
    w.BtnUpdate_Action();
    EXPECT_TRUE(ui().questions.isEmpty());
    EXPECT_EQ(scalar(QStringLiteral("SELECT ApplicationLink || ' ' || ApplicationNumber FROM Application WHERE "
                                    "ApplicationLink = '102'")),
              QStringLiteral("102 5"));
    EXPECT_EQ(entries(101), 1);
    EXPECT_TRUE(ui().lastMessage().contains(onServer() ? QStringLiteral("no longer exists")
                                                       : QStringLiteral("another student's entry; nothing was saved")))
        << ui().lastMessage().toStdString();
    EXPECT_TRUE(w.OpenRecord.isEmpty());
}

// Another station corrected the status of the entry the form holds: the save writes only what
// the user changed, and asks first how to treat the correction.
TEST_F(ApplicationEntries, ASaveKeepsAStatusCorrectedElsewhereUnlessTheUserOverwrites)
{
    ApplicationInfo& w = openFor(QStringLiteral("101"));
    Data& data = Data::instance();
    openRow(w, 1);  // 2026-10-01, R
    const QString opened = w.OpenRecord;
    auto other = otherStation();
    const auto correct = [&] {
        ASSERT_TRUE(other->execute(QStringLiteral("UPDATE Application SET ApplicationStatus = 'F' WHERE rowid = ?"),
                                   {opened.toLongLong()}));
    };
    const auto stored = [&](const char* column) {
        return scalar(QStringLiteral("SELECT ") + QLatin1String(column) + QStringLiteral(" FROM Application WHERE rowid = ?"),
                      {opened.toLongLong()});
    };
    correct();
    w.EFNumber->setText(QStringLiteral("88"));

    ui().answers.push_back(QStringLiteral("Keep Theirs"));
    w.BtnUpdate_Action();
    ASSERT_EQ(ui().questions.size(), 1);
    EXPECT_EQ(ui().questions.last().buttons, (QStringList{"Keep Theirs", "Reload", "Overwrite", "Cancel"}));
    EXPECT_TRUE(ui().questions.last().explanation.startsWith(QStringLiteral("Changed there: Current Status.")))
        << ui().questions.last().explanation.toStdString();
    EXPECT_EQ(stored("ApplicationNumber"), QStringLiteral("88"));
    EXPECT_EQ(stored("ApplicationStatus"), QStringLiteral("F"));
    EXPECT_TRUE(w.OpenRecord.isEmpty());
    w.btnLeaveUpdate_Action();
    EXPECT_EQ(students(101, QStringLiteral("Status")), QStringLiteral("F"));
    EXPECT_EQ(data.Status->text(), QStringLiteral("F"));
}

TEST_F(ApplicationEntries, ReloadShowsTheStoredEntryAndOverwriteWritesTheUsersChanges)
{
    ApplicationInfo& w = openFor(QStringLiteral("101"));
    openRow(w, 1);  // 2026-10-01, R, number 7
    const QString opened = w.OpenRecord;
    exec(QStringLiteral("UPDATE Application SET ApplicationStatus = 'F', ApplicationNumber = '12' WHERE rowid = ?"),
         {opened.toLongLong()});
    w.EFNumber->setText(QStringLiteral("88"));
    ui().answers.push_back(QStringLiteral("Reload"));
    w.BtnUpdate_Action();
    EXPECT_EQ(w.EFNumber->text(), QStringLiteral("12"));
    EXPECT_EQ(w.PopStatus->currentIndex(), 1);
    EXPECT_EQ(w.OpenRecord, opened);
    EXPECT_EQ(scalar(QStringLiteral("SELECT ApplicationNumber FROM Application WHERE rowid = ?"), {opened.toLongLong()}),
              QStringLiteral("12"));

    // Reloaded, the form holds what is stored: a plain save asks nothing.
    w.EFNumber->setText(QStringLiteral("13"));
    w.BtnUpdate_Action();
    EXPECT_EQ(ui().questions.size(), 1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT ApplicationNumber || ApplicationStatus FROM Application WHERE rowid = ?"),
                     {opened.toLongLong()}),
              QStringLiteral("13F"));

    openRow(w, 1);
    exec(QStringLiteral("UPDATE Application SET ApplicationStatus = 'R' WHERE rowid = ?"), {opened.toLongLong()});
    w.PopStatus->setCurrentIndex(3);
    ui().answers.push_back(QStringLiteral("Overwrite"));
    w.BtnUpdate_Action();
    EXPECT_EQ(scalar(QStringLiteral("SELECT ApplicationNumber || ApplicationStatus FROM Application WHERE rowid = ?"),
                     {opened.toLongLong()}),
              QStringLiteral("13X"));
}

// An entry restored with its date written as a roster writes it: a save that leaves the date as it
// was stores the other changes; a date the user changes must pass the check.
TEST_F(ApplicationEntries, ADateLeftAsStoredIsNotCheckedAgain)
{
    exec(QStringLiteral("UPDATE Application SET ApplicationDate = '9/1/2026' WHERE ApplicationDate = '2026-09-01'"));
    ApplicationInfo& w = openFor(QStringLiteral("101"));
    int row = 0;
    while (row < w.listAppEntries->ListCount() && w.listAppEntries->Cell(row, 0) != QLatin1String("9/1/2026"))
        ++row;
    ASSERT_LT(row, w.listAppEntries->ListCount());
    openRow(w, row);
    const QString opened = w.OpenRecord;
    ASSERT_EQ(w.EFApplicationDate->text(), QStringLiteral("9/1/2026"));
    w.EFNumber->setText(QStringLiteral("12"));
    w.BtnUpdate_Action();
    EXPECT_FALSE(ui().shown(QStringLiteral("not filled in correctly")));
    EXPECT_EQ(scalar(QStringLiteral("SELECT ApplicationNumber || ' ' || ApplicationDate FROM Application WHERE rowid = ?"),
                     {opened.toLongLong()}),
              QStringLiteral("12 9/1/2026"));

    openRow(w, row);
    w.EFApplicationDate->setText(QStringLiteral("9/2/2026"));
    w.BtnUpdate_Action();
    EXPECT_EQ(ui().lastMessage(), QStringLiteral("This entry is not filled in correctly. Please review and try again."));
    EXPECT_EQ(scalar(QStringLiteral("SELECT ApplicationDate FROM Application WHERE rowid = ?"), {opened.toLongLong()}),
              QStringLiteral("9/1/2026"));
}

// The window knows the student it shows by its lasting key. Add New and "Leave and Update Status"
// write the entry and the status to that student: a name corrected at the office is the same
// child; renumbered (with a new child under its old number, or swapped with another through a
// spare number) it is written under its number now and the user is told; deleted, or its number
// given to another child, nothing is written and the user is told: Add New keeps the form, and
// leaving closes the window all the same.
TEST_F(ApplicationEntries, AddNewAndLeaveWriteTheStudentShownWhateverItsNumberOrNamesNow)
{
    enum Office { Renamed, RenumberedAndReused, Swapped, DeletedAndReused, Deleted };
    struct Case {
        const char* name;
        Office office;
        bool add;           // Add New with a later Free entry, else "Leave and Update Status"
        const char* said;   // "" nothing said
        const char* adams;  // Adams's number afterwards ("" gone)
    };
    const Case cases[] = {
        {"add, name corrected", Renamed, true, "", "101"},
        {"leave, name corrected", Renamed, false, "", "101"},
        {"add, renumbered and 101 given again", RenumberedAndReused, true,
         "The account 101 is now numbered 1101; the entry was added to it under 1101.", "1101"},
        {"leave, renumbered and 101 given again", RenumberedAndReused, false,
         "The account 101 is now numbered 1101; its status was updated under 1101.", "1101"},
        {"add, swapped", Swapped, true, "The account 101 is now numbered 102; the entry was added to it under 102.",
         "102"},
        {"leave, swapped", Swapped, false, "The account 101 is now numbered 102; its status was updated under 102.",
         "102"},
        {"add, deleted and 101 given again", DeletedAndReused, true,
         "101 is now another student's account; nothing was saved.", ""},
        {"leave, deleted and 101 given again", DeletedAndReused, false,
         "101 is now another student's account; nothing was updated.", ""},
        {"add, deleted", Deleted, true, "No account 101 is stored any more; nothing was saved.", ""},
        {"leave, deleted", Deleted, false, "No account 101 is stored any more; nothing was updated.", ""},
    };
    auto office = otherStation();
    ASSERT_TRUE(office && office->isOpen());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        exec(QStringLiteral("DELETE FROM Students"));
        exec(QStringLiteral("DELETE FROM Application"));
        exec(QStringLiteral("DELETE FROM History"));
        addStudent(101, QStringLiteral("Adams"), QStringLiteral("Bo"), {{QStringLiteral("Status"), QStringLiteral("P1")}});
        entry(101, "2026-09-01", "F", "INCOME");
        entry(101, "2026-10-01", "R", "DC");
        Data& data = open();
        data.ShowAll_Action();
        ApplicationInfo& w = openFor(QStringLiteral("101"));
        ASSERT_EQ(w.listAppEntries->ListCount(), 2);
        // The office's Change ID moves the entries with the account.
        const auto renumber = [&](int from, int to) {
            ASSERT_TRUE(office->execute(QStringLiteral("UPDATE Students SET ID = ? WHERE ID = ?"), {to, from}));
            ASSERT_TRUE(office->execute(QStringLiteral("UPDATE Application SET ApplicationLink = ? WHERE ApplicationLink = ?"),
                                        {QString::number(to), QString::number(from)}));
        };
        // Student B: the same status, and no entry of its own.
        const auto enrolBaker = [&](int id) {
            ASSERT_TRUE(office->execute(
                QStringLiteral("INSERT INTO Students (ID, Last, First, Status) VALUES (?, 'Baker', 'Cy', 'P1')"), {id}));
        };
        switch (c.office) {
        case Renamed:
            ASSERT_TRUE(office->execute(QStringLiteral("UPDATE Students SET Last = 'Adams-Lee' WHERE ID = 101")));
            break;
        case RenumberedAndReused:
            renumber(101, 1101);
            enrolBaker(101);
            break;
        case Swapped:
            enrolBaker(102);
            renumber(101, 9999);
            renumber(102, 101);
            renumber(9999, 102);
            break;
        case DeletedAndReused:
        case Deleted:
            ASSERT_TRUE(office->execute(QStringLiteral("DELETE FROM Students WHERE ID = 101")));
            ASSERT_TRUE(office->execute(QStringLiteral("DELETE FROM Application WHERE ApplicationLink = '101'")));
            if (c.office == DeletedAndReused)
                enrolBaker(101);
            break;
        }
        ui().messages.clear();
        if (c.add) {
            fill(w, QStringLiteral("2026-11-15"), 1, 1);  // Free
            w.BtnUpdate_Action();
        } else {
            w.btnLeaveUpdate_Action();
        }
        settle();
        EXPECT_EQ(ui().messages, c.said[0] ? QStringList{QLatin1String(c.said)} : QStringList{});
        const QString status = c.add ? QStringLiteral("F") : QStringLiteral("R");
        const QString adams = scalar(QStringLiteral("SELECT ID FROM Students WHERE First = 'Bo'"));
        EXPECT_EQ(adams, QLatin1String(c.adams));
        const QString baker = scalar(QStringLiteral("SELECT ID FROM Students WHERE First = 'Cy'"));
        if (!baker.isEmpty()) {
            EXPECT_EQ(students(baker.toLongLong(), QStringLiteral("Status")), QStringLiteral("P1"));
            EXPECT_EQ(entries(baker.toInt()), 0) << "the new child gets no entry";
        }
        if (!adams.isEmpty()) {
            EXPECT_EQ(students(adams.toLongLong(), QStringLiteral("Status")), status);
            EXPECT_EQ(entries(adams.toInt()), c.add ? 3 : 2);
            EXPECT_EQ(historyRows(QStringLiteral("HistoryID, Trans, Amount")), adams + QStringLiteral("|Change Status|") + status)
                << "its history row goes under its number now";
            // The account manager still holds the same child: its status field follows.
            EXPECT_EQ(data.Status->text(), status);
        } else {
            EXPECT_EQ(historyRows(QStringLiteral("HistoryID, Trans, Amount")), QString()) << "nothing written";
            EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Application")), 0);
            EXPECT_EQ(data.Status->text(), QStringLiteral("P1"));
        }
        if (c.add) {
            ASSERT_TRUE(ApplicationInfo::exists());
            if (adams.isEmpty()) {
                // The form keeps what the user entered, to be added where it belongs.
                EXPECT_EQ(w.EFApplicationDate->text(), QStringLiteral("2026-11-15"));
                EXPECT_EQ(w.PopStatus->currentIndex(), 1);
            } else {
                // The window follows the child to its number now.
                EXPECT_EQ(w.EFApplicationLink->text(), adams);
                EXPECT_EQ(w.listAppEntries->ListCount(), 3);
                EXPECT_TRUE(w.EFApplicationDate->text().isEmpty());
            }
            w.close();
        } else {
            EXPECT_FALSE(ApplicationInfo::exists()) << "leaving closes the window, whatever became of the child";
        }
        settle();
    }
}

// Saving an opened entry after the office renumbered its student: the entry went along with the
// child, and the user is told so (not that the row holds another student's entry).
TEST_F(ApplicationEntries, SavingAnEntryWhoseStudentWasRenumberedSaysSo)
{
    ApplicationInfo& w = openFor(QStringLiteral("101"));
    ASSERT_EQ(w.listAppEntries->ListCount(), 2);
    openRow(w, 0);
    ASSERT_EQ(w.BtnUpdate->text(), QStringLiteral("Save"));
    auto office = otherStation();
    ASSERT_TRUE(office && office->isOpen());
    ASSERT_TRUE(office->execute(QStringLiteral("UPDATE Students SET ID = 1101 WHERE ID = 101")));
    ASSERT_TRUE(office->execute(QStringLiteral("UPDATE Application SET ApplicationLink = '1101' WHERE ApplicationLink = '101'")));
    w.EFApplicationNotes->setPlainText(QStringLiteral("checked"));
    ui().messages.clear();
    w.BtnUpdate->click();
    EXPECT_EQ(ui().messages, QStringList{QStringLiteral("The student 101 is now numbered 1101; nothing was saved. Please "
                                                        "open the entry again under 1101 and save it there.")});
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Application WHERE ApplicationNotes = 'checked'")), 0);
}

class SiblingEntries : public ApplicationEntries {
protected:
    void SetUp() override
    {
        ApplicationEntries::SetUp();
        a().FamilyBalance = true;
        addStudent(102, QStringLiteral("Adams"), QStringLiteral("Cy"), {{QStringLiteral("Status"), QStringLiteral("P1")}});
        addStudent(104, QStringLiteral("Adams"), QStringLiteral("Di"), {{QStringLiteral("Status"), QStringLiteral("P2")}});
        for (int id : {101, 102, 104})
            exec(QStringLiteral("UPDATE Students SET FamilyID = 7 WHERE ID = ?"), {id});
        // 103 is listed but has no account.
        addFamily(7, QStringLiteral("Adams"), QStringLiteral("4:101:102:103:104:"));
        entry(102, "2026-11-20", "F", "INCOME", "9");
        entry(104, "2026-09-01", "R", "DC", "3");
    }
    static QStringList popRows(ApplicationInfo& w)
    {
        QStringList out;
        for (int i = 0; i < w.POPSiblings->count(); ++i)
            out << w.POPSiblings->itemText(i);
        return out;
    }
};

TEST_F(SiblingEntries, SwitchingToASiblingAndCopyingItsLatestEntry)
{
    ApplicationInfo& w = openFor(QStringLiteral("101"));
    EXPECT_TRUE(w.POPSiblings->isVisible());
    EXPECT_TRUE(w.BtnLeaveUpdateSiblings->isVisible());
    EXPECT_EQ(popRows(w), (QStringList{"...Siblings", "102 Cy Adams", "104 Di Adams"}));
    openRow(w, 0);

    w.POPSiblings->setCurrentIndex(1);
    EXPECT_EQ(w.EFApplicationLink->text(), QStringLiteral("102"));
    EXPECT_EQ(w.LabelFirst->text(), QStringLiteral("Cy"));
    EXPECT_EQ(popRows(w), (QStringList{"...Siblings", "101 Bo Adams", "104 Di Adams"}));
    EXPECT_EQ(w.POPSiblings->currentIndex(), 0);
    EXPECT_TRUE(w.OpenRecord.isEmpty()) << "101's entry must not be saved or deleted from 102's list";
    EXPECT_EQ(w.BtnUpdate->text(), QStringLiteral("Add New"));
    ASSERT_EQ(w.listAppEntries->ListCount(), 1);

    // 102's status is not written into the account manager, which still shows 101.
    fill(w, QStringLiteral("2026-12-01"), 2, 1);
    w.BtnUpdate_Action();
    EXPECT_EQ(Data::instance().ID->text(), QStringLiteral("101"));
    EXPECT_EQ(Data::instance().Status->text(), QStringLiteral("P1"));
    EXPECT_EQ(students(102, QStringLiteral("Status")), QStringLiteral("R"));

    ui().answers.push_back(QStringLiteral("No"));
    w.BtnLeaveUpdateSiblings_Action();
    EXPECT_EQ(ui().lastMessage(), QStringLiteral("No sibling accounts were updated. "));
    ui().answers.push_back(QStringLiteral("Yes"));
    w.BtnLeaveUpdateSiblings_Action();
    EXPECT_TRUE(ui().questions.last().message.contains(QStringLiteral("\rActiveDate = 2026-12-01\rMethod = INCOME\rStatus= R\r")));
    EXPECT_EQ(entries(101), 3);
    EXPECT_EQ(entries(104), 2);
    EXPECT_EQ(students(101, QStringLiteral("Status")), QStringLiteral("R"));
    EXPECT_EQ(students(104, QStringLiteral("Status")), QStringLiteral("R"));
    EXPECT_EQ(w.EFApplicationLink->text(), QStringLiteral("102"));
    EXPECT_EQ(w.POPSiblings->currentIndex(), 0);
    EXPECT_FALSE(w.PostSiblings);

    // Copying again: every sibling already holds it.
    ui().answers.push_back(QStringLiteral("Yes"));
    w.BtnLeaveUpdateSiblings_Action();
    EXPECT_EQ(ui().messages.count(QStringLiteral("already exists")), 2);
    EXPECT_EQ(entries(101), 3);

    // The account manager moves on to a child without a family: the window keeps no sibling of
    // the family shown before, so a copy reaches nobody.
    addStudent(105, QStringLiteral("Zed"), QStringLiteral("Ed"), {{QStringLiteral("Status"), QStringLiteral("F")}});
    entry(105, "2026-10-10", "F", "DC");
    Data& data = Data::instance();
    data.ShowAll_Action();
    openAccount(data, QStringLiteral("105"));
    data.BtnApplicaiton_Action();
    EXPECT_EQ(w.EFApplicationLink->text(), QStringLiteral("105"));
    EXPECT_EQ(popRows(w), QStringList{"...Siblings"});
    ui().answers.push_back(QStringLiteral("Yes"));
    w.BtnLeaveUpdateSiblings_Action();
    EXPECT_EQ(entries(101), 3);
    EXPECT_EQ(entries(104), 2);
}

// The copy goes to the members the family holds when it runs: a child taken out of the family
// since the window opened gets nothing, one that joined since gets the copy.
TEST_F(SiblingEntries, TheCopyReachesTheMembersTheFamilyHoldsWhenItRuns)
{
    addStudent(105, QStringLiteral("Adams"), QStringLiteral("Ed"), {{QStringLiteral("Status"), QStringLiteral("P3")}});
    ApplicationInfo& w = openFor(QStringLiteral("101"));
    ASSERT_EQ(popRows(w), (QStringList{"...Siblings", "102 Cy Adams", "104 Di Adams"}));
    auto other = otherStation();
    // While the question is open, another station takes 104 out of the family and puts 105 in.
    ui().whileAsking = [&](const platform::Question&) {
        ASSERT_TRUE(other->execute(QStringLiteral("UPDATE Families SET Students = '4:101:102:103:105:' WHERE FamilyID = 7")));
        ASSERT_TRUE(other->execute(QStringLiteral("UPDATE Students SET FamilyID = 0 WHERE ID = 104")));
        ASSERT_TRUE(other->execute(QStringLiteral("UPDATE Students SET FamilyID = 7 WHERE ID = 105")));
    };
    ui().answers.push_back(QStringLiteral("Yes"));
    w.BtnLeaveUpdateSiblings_Action();
    ui().whileAsking = nullptr;
    EXPECT_EQ(entries(104), 1);
    EXPECT_EQ(students(104, QStringLiteral("Status")), QStringLiteral("P2"));
    EXPECT_EQ(entries(102), 2);
    EXPECT_EQ(entries(105), 1);
    EXPECT_EQ(students(105, QStringLiteral("Status")), QStringLiteral("R"));
    EXPECT_EQ(entries(103), 0) << "a listed number without an account gets no entry";

    // An account that names another family, though the list still names it, is no member.
    exec(QStringLiteral("UPDATE Students SET FamilyID = 8 WHERE ID = 105"));
    exec(QStringLiteral("DELETE FROM Application WHERE ApplicationLink IN ('102', '105')"));
    ui().answers.push_back(QStringLiteral("Yes"));
    w.BtnLeaveUpdateSiblings_Action();
    EXPECT_EQ(entries(102), 1);
    EXPECT_EQ(entries(105), 0);
}

// The copy takes the entry the question showed, as it showed it: corrected, removed or replaced
// (on the data file another student's entry takes the removed one's row number) while the
// question was open, nothing goes to the siblings and the user is told why.
TEST_F(SiblingEntries, TheCopyTakesOnlyTheEntryTheQuestionShowed)
{
    addStudent(105, QStringLiteral("Zed"), QStringLiteral("Ed"), {{QStringLiteral("Status"), QStringLiteral("P3")}});
    struct Case {
        const char* name;
        QStringList meanwhile;  // ? is the listed entry's row number
        const char* told;
    };
    const Case cases[] = {
        {"status corrected", {"UPDATE Application SET ApplicationStatus = 'F' WHERE rowid = ?"},
         "was changed at another station"},
        {"removed, its number given to another student's entry",
         {"DELETE FROM Application WHERE rowid = ?",
          "INSERT INTO Application (ApplicationLink, ApplicationDate, ApplicationStatus, ApplicationMethod, "
          "ApplicationNumber, ApplicationYear, ApplicationNotes) VALUES ('105', '2026-11-25', 'F', 'INCOME', '4', "
          "'2026-2027', '')"},
         "No sibling accounts were updated"},
        {"removed", {"DELETE FROM Application WHERE rowid = ?"}, "is no longer stored"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        exec(QStringLiteral("DELETE FROM Application WHERE ApplicationLink IN ('101', '105')"));
        entry(101, "2026-11-25", "R", "DC", "4");  // the latest, and the last row added
        ApplicationInfo& w = openFor(QStringLiteral("101"));
        const int last = w.listAppEntries->ListCount() - 1;
        ASSERT_EQ(w.listAppEntries->Cell(last, 0), QStringLiteral("2026-11-25"));
        const qint64 listed = w.listAppEntries->RowTag(last).toLongLong();
        auto other = otherStation();
        ui().whileAsking = [&](const platform::Question&) {
            for (const QString& sql : c.meanwhile)
                ASSERT_TRUE(other->execute(sql, sql.contains(QLatin1Char('?')) ? db::Params{listed} : db::Params{}));
        };
        ui().answers.push_back(QStringLiteral("Yes"));
        ui().messages.clear();
        w.BtnLeaveUpdateSiblings_Action();
        ui().whileAsking = nullptr;
        EXPECT_TRUE(ui().questions.last().message.contains(QStringLiteral("Status= R")));
        if (QByteArray(c.name).contains("number given") && !onServer()) {
            EXPECT_EQ(scalar(QStringLiteral("SELECT ApplicationLink FROM Application WHERE rowid = ?"), {listed}),
                      QStringLiteral("105"));
        }
        EXPECT_EQ(entries(102), 1);
        EXPECT_EQ(entries(104), 1);
        EXPECT_EQ(students(102, QStringLiteral("Status")), QStringLiteral("P1"));
        EXPECT_EQ(students(104, QStringLiteral("Status")), QStringLiteral("P2"));
        ASSERT_EQ(ui().messages.size(), 1);
        EXPECT_TRUE(ui().lastMessage().contains(QLatin1String(c.told), Qt::CaseInsensitive))
            << ui().lastMessage().toStdString();
        w.close();
        settle();
    }
}

// A sibling chosen in the pop-up is known by its lasting key too: renumbered at the office with a
// new child under its old number, the entry and the status still go to it.
TEST_F(SiblingEntries, ASiblingChosenGetsTheEntryUnderItsNumberNow)
{
    ApplicationInfo& w = openFor(QStringLiteral("101"));
    w.POPSiblings->setCurrentIndex(1);
    ASSERT_EQ(w.EFApplicationLink->text(), QStringLiteral("102"));
    auto office = otherStation();
    ASSERT_TRUE(office->execute(QStringLiteral("UPDATE Students SET ID = 1102 WHERE ID = 102")));
    ASSERT_TRUE(office->execute(QStringLiteral("UPDATE Application SET ApplicationLink = '1102' WHERE ApplicationLink = '102'")));
    ASSERT_TRUE(office->execute(
        QStringLiteral("INSERT INTO Students (ID, Last, First, Status) VALUES (102, 'Baker', 'Ed', 'P1')")));
    ui().messages.clear();
    fill(w, QStringLiteral("2026-12-01"), 2, 1);  // Reduced
    w.BtnUpdate_Action();
    EXPECT_EQ(ui().messages, QStringList{QStringLiteral("The account 102 is now numbered 1102; the entry was added to "
                                                        "it under 1102.")});
    EXPECT_EQ(entries(1102), 2);
    EXPECT_EQ(students(1102, QStringLiteral("Status")), QStringLiteral("R"));
    EXPECT_EQ(entries(102), 0);
    EXPECT_EQ(students(102, QStringLiteral("Status")), QStringLiteral("P1"));
    EXPECT_EQ(w.EFApplicationLink->text(), QStringLiteral("1102"));
    EXPECT_EQ(Data::instance().Status->text(), QStringLiteral("P1")) << "the account manager still shows 101";
}

TEST_F(SiblingEntries, TheAccountFormSavesTheAccountItLoadedAfterASiblingWasChosen)
{
    ApplicationInfo& w = openFor(QStringLiteral("101"));
    Data& data = Data::instance();
    data.Status->setText(QStringLiteral("F"));
    data.Teacher->setEditText(QStringLiteral("Jones"));
    // Choosing a sibling loads 102 into the shared account buffer.
    w.POPSiblings->setCurrentIndex(1);
    ASSERT_EQ(w.EFApplicationLink->text(), QStringLiteral("102"));
    ASSERT_EQ(a().ID, QStringLiteral("102"));

    data.SaveNew_Action();
    EXPECT_EQ(students(101, QStringLiteral("Status")), QStringLiteral("F"));
    EXPECT_EQ(students(101, QStringLiteral("Teacher")), QStringLiteral("Jones"));
    EXPECT_EQ(students(102, QStringLiteral("Status")), QStringLiteral("P1"));
    EXPECT_EQ(historyRows(QStringLiteral("HistoryID, Trans, Amount")),
              QStringLiteral("101|Change Status|F\n101|CT|Jones"));
}

TEST_F(SiblingEntries, NoEntryNoCopyAndNoFamilyNoSiblings)
{
    exec(QStringLiteral("DELETE FROM Application WHERE ApplicationLink = '101'"));
    ApplicationInfo& w = openFor(QStringLiteral("101"));
    w.BtnLeaveUpdateSiblings_Action();
    EXPECT_TRUE(ui().lastMessage().startsWith(QStringLiteral("There is nothing to update.")));
    EXPECT_TRUE(ui().questions.isEmpty());
    w.close();
    settle();

    a().FamilyBalance = false;
    ApplicationInfo& again = openFor(QStringLiteral("101"));
    EXPECT_FALSE(again.BtnLeaveUpdateSiblings->isVisible());
}

// A NUL typed or pasted into the entry's number or note is refused by the field and nothing is
// written.
TEST_F(ApplicationEntries, ATextHoldingANulIsRefusedByItsFieldAndNothingIsWritten)
{
    ApplicationInfo& w = openFor(QStringLiteral("101"));
    const QString nul = QStringLiteral("ab") + QChar(0) + QStringLiteral("cd");
    const QString before = dump(QStringLiteral("Application"));
    fill(w, QStringLiteral("2026-12-01"), 1, 1);
    w.EFApplicationNotes->setPlainText(nul);
    ui().messages.clear();
    w.BtnUpdate_Action();
    EXPECT_EQ(ui().messages, QStringList{QStringLiteral("The Note \"ab...\" holds a NUL character (code 0), which no "
                                                        "text may hold. Nothing was saved.")});
    EXPECT_EQ(dump(QStringLiteral("Application")), before);

    openRow(w, 0);
    w.EFNumber->setText(nul);
    ui().messages.clear();
    w.BtnUpdate_Action();
    ASSERT_EQ(ui().messages.size(), 1);
    EXPECT_TRUE(ui().lastMessage().startsWith(QStringLiteral("The Application Number \"ab...\"")))
        << ui().lastMessage().toStdString();
    EXPECT_EQ(dump(QStringLiteral("Application")), before);
}

}  // namespace
