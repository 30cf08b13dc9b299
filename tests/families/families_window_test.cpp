#include "support/offscreen.h"
#include "families_fixture.h"
#include "support/table_backups.h"
#include "email/email_wizard_window.h"

#include "platform/printer.h"
#include "reports/deposit_posting.h"
#include "store/row_table.h"
#include "ui/progress.h"

#include <QDir>
#include <QFontMetrics>
#include <QHeaderView>
#include <QScopeGuard>
#include <QStyle>
#include <QTextEdit>
#include <thread>
#include <tuple>

namespace {

class FamilyManager : public FamiliesFixture {
protected:
    void SetUp() override
    {
        FamiliesFixture::SetUp();
        addStudent(101, QStringLiteral("Smith"), QStringLiteral("Ann"),
                   {{"Address", "9 Oak"}, {"City", "Ville"}, {"State", "VS"}, {"Zip", "55555"}, {"Phone", "777"},
                    {"Email", "ann@x.org"}, {"Status", "P1"}, {"FamilyID", 0}});
        addStudent(102, QStringLiteral("Stone"), QStringLiteral("Bob"), {{"FamilyID", 0}});
        addStudent(103, QStringLiteral("Young"), QStringLiteral("Cy"), {{"FamilyID", 20}});
        addStudent(0, QStringLiteral("Zero"), QStringLiteral("Acct"));
        addFamily(20, QStringLiteral("Young"), QStringLiteral("1:103:"),
                  {{"First", "Pat"}, {"Email", "p@y.org"}, {"Family_Amt", 12.5}, {"Dep_Total", "40"}});
        addFamily(10, QStringLiteral("Adams"), QStringLiteral("0:"), {{"First", "Al"}});
        addFamily(0, QStringLiteral("Nobody"), QStringLiteral("0:"));
    }
};

TEST_F(FamilyManager, OpensWithTheListsTheCountAndAnEmptyForm)
{
    Families& w = open();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Family Manager"));
    EXPECT_EQ(rows(w.FamilyList), (QStringList{"10 Adams Al", "20 Young Pat"}));
    EXPECT_EQ(rows(w.ListAccounts), (QStringList{"101 Smith Ann", "102 Stone Bob", "103 Young Cy"}));
    EXPECT_EQ(w.view->text(), QStringLiteral("2 Records Entered"));
    EXPECT_TRUE(w.AddFamily->isEnabled());
    EXPECT_EQ(w.AddFamily->text(), QStringLiteral("Add Family"));
    EXPECT_FALSE(w.DeleteFamily->isEnabled());
    EXPECT_TRUE(w.KeepComon->isChecked());
    EXPECT_EQ(w.GetData->toolTip(),
              QStringLiteral("Old Way: This button was used to retrieve address, phone, etc from a student record to enter "
                             "it in the fields above. The easier way is to click on the student list when the window is "
                             "expanded."));
    EXPECT_EQ(w.width(), Families::CollapsedWidth);
    w.BevelButton1_Action();
    EXPECT_EQ(w.width(), Families::ExpandedWidth);
    EXPECT_EQ(w.BevelButton1->text(), QStringLiteral("Collapse"));
    w.BevelButton1_Action();
    EXPECT_EQ(w.width(), Families::CollapsedWidth);
    EXPECT_EQ(w.BevelButton1->text(), QStringLiteral("Expand"));

    // Shown again from the launcher, it keeps what it holds.
    w.LastEf->setText(QStringLiteral("typed"));
    w.hide();
    open();
    EXPECT_EQ(&Families::instance(), &w);
    EXPECT_EQ(w.LastEf->text(), QStringLiteral("typed"));
}

TEST_F(FamilyManager, AddRefusesAMissingOrTakenId)
{
    Families& w = open();
    struct Case {
        const char* id;
        const char* message;
        int beeps;
    };
    const Case cases[] = {
        {"", "Please assign a family ID number.", 0},
        {"0", "Please assign a family ID number.", 0},
        {"12a", "Please assign a family ID number.", 0},
        {"1000000000000", "Please assign a family ID number.", 0},
        {"9007199254740993", "Please assign a family ID number.", 0},
        {"101", "You have already used this ID for a student!", 2},
        {"0101", "You have already used this ID for a student!", 2},
        {"20", "You have already used this ID for another family!", 2},
        {"020", "You have already used this ID for another family!", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        ui().messages.clear();
        ui().beeps = 0;
        w.FamilyIDEF->setText(QLatin1String(c.id));
        w.LastEf->setText(QStringLiteral("New"));
        w.AddFamily_Action();
        EXPECT_EQ(ui().messages, QStringList{QLatin1String(c.message)});
        EXPECT_EQ(ui().beeps, c.beeps);
        EXPECT_EQ(w.FamilyIDEF->text(), QLatin1String(c.id)) << "the form keeps what was typed";
        EXPECT_EQ(w.LastEf->text(), QStringLiteral("New"));
    }
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Families")), 3);
}

TEST_F(FamilyManager, AfterHeadingSortsEachListActsOnThePickedRow)
{
    Families& w = open();
    // Family list, newest name first: each row loads its own family.
    offscreen::clickHeading(w.FamilyList->header(), 1);
    offscreen::clickHeading(w.FamilyList->header(), 1);
    ASSERT_EQ(rows(w.FamilyList), (QStringList{"20 Young Pat", "10 Adams Al"}));
    for (const auto& [row, id, last] : {std::tuple{0, "20", "Young"}, std::tuple{1, "10", "Adams"}}) {
        w.FamilyList->SetListIndex(row);
        w.FamilyList_DoubleClick();
        EXPECT_EQ(w.FamilyIDEF->text(), QLatin1String(id)) << row;
        EXPECT_EQ(w.LastEf->text(), QLatin1String(last)) << row;
    }
    w.ClearFields();

    // School list: the picked row's student becomes a member.
    offscreen::clickHeading(w.ListAccounts->header(), 1);
    offscreen::clickHeading(w.ListAccounts->header(), 1);
    ASSERT_EQ(w.ListAccounts->Cell(1, 0), QStringLiteral("102"));
    w.ListAccounts->SetListIndex(1);
    w.ListAccounts_DoubleClick();
    EXPECT_EQ(rows(w.ListStudents), QStringList{"102 Bob Stone"});

    // Member list (it shows no heading to click): the picked member is the one removed.
    typeMember(w, QStringLiteral("101"));
    EXPECT_TRUE(w.ListStudents->header()->isHidden());
    ASSERT_EQ(rows(w.ListStudents), (QStringList{"102 Bob Stone", "101 Ann Smith"}));
    w.ListStudents->SetListIndex(0);
    w.ListStudents_DoubleClick();
    EXPECT_EQ(rows(w.ListStudents), QStringList{"101 Ann Smith"});
}

TEST_F(FamilyManager, MembersAreTypedPickedAndRemoved)
{
    Families& w = open();
    typeMember(w, QStringLiteral("0101"));
    typeMember(w, QStringLiteral("101"));  // already listed
    EXPECT_EQ(rows(w.ListStudents), QStringList{"101 Ann Smith"});
    EXPECT_EQ(ui().beeps, 0);
    typeMember(w, QStringLiteral("999"));  // no such account
    typeMember(w, QStringLiteral("12abc"));
    EXPECT_EQ(ui().beeps, 4);
    typeMember(w, QStringLiteral("abc"));  // not a number: dropped silently
    EXPECT_EQ(ui().beeps, 4);
    EXPECT_TRUE(w.IDEnterEF->text().isEmpty());

    // Picked from the school list before the family's ID is typed: the guardian fields follow.
    w.ListAccounts->SetListIndex(rowOf(w.ListAccounts, QStringLiteral("102")));
    w.FirstEF->setText(QStringLiteral("Kept"));
    w.ListAccounts_DoubleClick();
    EXPECT_EQ(rows(w.ListStudents), (QStringList{"101 Ann Smith", "102 Bob Stone"}));
    EXPECT_EQ(w.LastEf->text(), QStringLiteral("Stone"));
    EXPECT_EQ(w.FirstEF->text(), QStringLiteral("Kept"));

    // With an ID typed, a student of another family is refused.
    w.FamilyIDEF->setText(QStringLiteral("30"));
    w.FindName->setText(QStringLiteral("Y"));
    w.ListAccounts->SetListIndex(rowOf(w.ListAccounts, QStringLiteral("103")));
    w.ListAccounts_DoubleClick();
    EXPECT_EQ(ui().lastMessage(), QStringLiteral("This student already has a family assigned. Load the family first."));
    EXPECT_EQ(w.ListStudents->ListCount(), 2);
    EXPECT_EQ(w.FindName->text(), QStringLiteral("Y"));

    // A double-click removes that member only; with none selected it beeps.
    w.ListStudents->SetListIndex(0);
    w.ListStudents_DoubleClick();
    EXPECT_EQ(rows(w.ListStudents), QStringList{"102 Bob Stone"});
    w.ListStudents->SetListIndex(-1);
    const int beeps = ui().beeps;
    w.ListStudents_DoubleClick();
    EXPECT_EQ(ui().beeps, beeps + 1);
}

// A typed member ID is refused as a picked one is when the student belongs to another family; the
// save then leaves that family's list and the student's link as they were.
TEST_F(FamilyManager, ATypedStudentOfAnotherFamilyIsRefused)
{
    Families& w = open();
    openFamily(w, QStringLiteral("10"));
    typeMember(w, QStringLiteral("103"));
    EXPECT_EQ(ui().lastMessage(), QStringLiteral("This student already has a family assigned. Load the family first."));
    typeMember(w, QStringLiteral("102"));
    EXPECT_EQ(rows(w.ListStudents), QStringList{"102 Bob Stone"});
    w.AddFamily_Action();
    EXPECT_EQ(family(10, QStringLiteral("Students")), QStringLiteral("1:102:"));
    EXPECT_EQ(family(20, QStringLiteral("Students")), QStringLiteral("1:103:"));
    EXPECT_EQ(students(103, QStringLiteral("FamilyID")), QStringLiteral("20"));

    // Its own family takes it back after it was taken off the list.
    openFamily(w, QStringLiteral("20"));
    w.ListStudents->SetListIndex(rowOf(w.ListStudents, QStringLiteral("103")));
    w.ListStudents_DoubleClick();
    ui().messages.clear();
    typeMember(w, QStringLiteral("103"));
    EXPECT_TRUE(ui().messages.isEmpty());
    EXPECT_EQ(rows(w.ListStudents), QStringList{"103 Cy Young"});
}

TEST_F(FamilyManager, MemberIdsShowWhole)
{
    addStudent(1002345, QStringLiteral("Castellano"), QStringLiteral("Maximiliano"), {{"FamilyID", 0}});
    addStudent(99, QStringLiteral("Li"), QStringLiteral("Bo"), {{"FamilyID", 0}});
    Families& w = open();
    SortableListbox* list = w.ListStudents;
    // The text a cell shows in its column, as the list draws it.
    const auto shown = [list](int row) {
        const int margin = 2 * (list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1);
        return QFontMetrics(list->font()).elidedText(list->Cell(row, 0), Qt::ElideRight, list->columnWidth(0) - margin);
    };
    for (const char* id : {"99", "1002345", "101"})
        typeMember(w, QLatin1String(id));
    settle();
    ASSERT_EQ(list->ListCount(), 3);
    for (int row = 0; row < 3; ++row)
        EXPECT_EQ(shown(row), list->Cell(row, 0));
    // The names share what is left, and the three columns still fill the list.
    EXPECT_GT(list->columnWidth(1), 0);
    EXPECT_NEAR(list->columnWidth(1), list->columnWidth(2), 1);
    EXPECT_LE(list->columnWidth(0) + list->columnWidth(1) + list->columnWidth(2), list->viewport()->width());

    // With the long ID gone the ID column gives the room back.
    const int wide = list->columnWidth(0);
    list->SetListIndex(1);
    w.ListStudents_DoubleClick();
    settle();
    EXPECT_LT(list->columnWidth(0), wide);
    EXPECT_EQ(shown(0), list->Cell(0, 0));
}

TEST_F(FamilyManager, GetDataTemplatesAndTheAddressCodes)
{
    insertRow(QStringLiteral("Letters"), {{QStringLiteral("Subject"), QStringLiteral("Welcome")},
                                          {QStringLiteral("Active"), QStringLiteral("YES")}}, {});
    Families& w = open();
    // "Get Data" copies the selected member's address into the guardian fields.
    w.GetData_Action();
    EXPECT_EQ(ui().beeps, 1) << "no member selected";
    typeMember(w, QStringLiteral("101"));
    w.ListStudents->SetListIndex(0);
    w.FirstEF->setText(QStringLiteral("Kept"));
    w.GetData_Action();
    EXPECT_EQ(w.LastEf->text(), QStringLiteral("Smith"));
    EXPECT_EQ(w.AddressEF->text(), QStringLiteral("9 Oak"));
    EXPECT_EQ(w.ZipEF->text(), QStringLiteral("55555"));
    EXPECT_EQ(w.EmailEF->text(), QStringLiteral("ann@x.org"));
    EXPECT_EQ(w.StatusEF->text(), QStringLiteral("P1"));
    EXPECT_EQ(w.FirstEF->text(), QStringLiteral("Kept"));

    // The template pop-ups list the active templates; a choice hands the family in the form to
    // the letter writer and leaves the pop-up ready for the next choice.
    ASSERT_EQ(w.LetterPop->count(), 2);
    EXPECT_EQ(w.LetterPop->itemText(1), QStringLiteral("Welcome"));
    w.LetterPop1->setCurrentIndex(1);
    w.LetterPop1_Change();
    EXPECT_EQ(w.LetterPop1->currentIndex(), 0);
    EXPECT_FALSE(a().Emails);
    ASSERT_TRUE(EmailWizard::exists());
    EmailWizard& l = EmailWizard::instance();
    EXPECT_EQ(l.windowTitle(), QStringLiteral("Letter Writer"));
    EXPECT_EQ(l.SearchType->text(), QStringLiteral("Families"));
    EXPECT_EQ(l.Subject->text(), QStringLiteral("Welcome"));
    const QString id = w.FamilyIDEF->text();
    const QString name = w.FirstEF->text() + QLatin1Char(' ') + w.LastEf->text();
    EXPECT_EQ(l.recipients(), (QVector<QStringList>{{id, name, QString()}}));
    // The e-mail pop-up adds a row for each address field longer than 7 characters; the letter
    // writer open so far gives way to an e-mail window for them.
    QPointer<EmailWizard> letters(&l);
    w.EmailEF->setText(QStringLiteral("a@bc.de"));
    w.EmailEF1->setText(QStringLiteral("ab@cd.ef"));
    w.LetterPop->setCurrentIndex(1);
    w.LetterPop_Change();
    offscreen::settle();
    EXPECT_TRUE(a().Emails);
    EXPECT_TRUE(letters.isNull());
    EmailWizard& m = EmailWizard::instance();
    EXPECT_EQ(m.windowTitle(), QStringLiteral("Email Wizard"));
    EXPECT_EQ(m.recipients(), (QVector<QStringList>{{id, name, QStringLiteral("ab@cd.ef")}}));
    EXPECT_TRUE(m.StepLetter->isVisibleTo(&m));
    // "Choose a letter" itself only hides the open wizard's Step button.
    w.LetterPop->setCurrentIndex(0);
    w.LetterPop_Change();
    EXPECT_FALSE(m.StepLetter->isVisibleTo(&m));
    EXPECT_EQ(m.EmailTo->ListCount(), 1);

    // The diagnostic button spells out the first address of the family e-mail pair.
    a().FamEmail = QStringLiteral("abc*|*d@e.org");
    w.BevelButton2_Action();
    EXPECT_EQ(ui().lastMessage(), QStringLiteral("abc\r97 98 99 "));
}

// A template picked in the family's pop-ups ("Email Wizard", "Letter Writer") is saved over its
// own row as it was loaded there: nobody else changed it, so nothing is asked.
TEST_F(FamilyManager, ATemplateOpenedFromTheFamilySavesWithoutAQuestion)
{
    insertRow(QStringLiteral("Letters"), {{QStringLiteral("Subject"), QStringLiteral("Welcome")},
                                          {QStringLiteral("Letter"), QStringLiteral("Hello <First>")},
                                          {QStringLiteral("Active"), QStringLiteral("YES")}}, {});
    Families& w = open();
    openFamily(w, QStringLiteral("20"));
    for (QComboBox* door : {w.LetterPop, w.LetterPop1}) {
        SCOPED_TRACE(door->objectName().toStdString());
        const int i = door->findText(QStringLiteral("Welcome"));
        ASSERT_GT(i, 0);
        door->setCurrentIndex(i);
        emit door->activated(i);
        ASSERT_TRUE(EmailWizard::exists());
        EmailWizard& l = EmailWizard::instance();
        ASSERT_EQ(l.Letter->toPlainText(), QStringLiteral("Hello <First>"));
        const QString typed = door == w.LetterPop ? QStringLiteral("Hi <First>") : QStringLiteral("Dear <First>");
        l.Letter->setPlainText(typed);
        ui().messages.clear();
        l.Save->click();
        EXPECT_TRUE(ui().questions.isEmpty()) << ui().questions.value(0).explanation.toStdString();
        EXPECT_EQ(ui().lastMessage(), QStringLiteral("Template was saved."));
        EXPECT_EQ(scalar(QStringLiteral("SELECT Subject || '=' || Letter FROM Letters")),
                  QStringLiteral("Welcome=") + typed);
        // Shown again for the next door.
        exec(QStringLiteral("UPDATE Letters SET Letter = 'Hello <First>'"));
    }
}

TEST_F(FamilyManager, AddWithAndWithoutUpdatingTheStudentRecords)
{
    Families& w = open();
    for (bool update : {false, true}) {
        SCOPED_TRACE(update);
        const QString id = update ? QStringLiteral("40") : QStringLiteral("30");
        const QString last = update ? QStringLiteral("Zane") : QStringLiteral("Baker");
        exec(QStringLiteral("UPDATE Students SET FamilyID = 0, Address = 'own', Marked = '' WHERE ID IN (101, 102)"));
        w.addressetc->setChecked(update);
        w.FamilyIDEF->setText(id);
        w.LastEf->setText(last);
        w.FirstEF->setText(QStringLiteral("Kim"));
        w.AddressEF->setText(QStringLiteral("1 Elm"));
        w.CityEf->setText(QStringLiteral("Town"));
        w.EmailEF1->setText(QStringLiteral("b@c.org"));
        typeMember(w, QStringLiteral("101"));
        typeMember(w, QStringLiteral("102"));
        w.AddFamily_Action();
        const qint64 n = id.toLongLong();
        EXPECT_EQ(family(n, QStringLiteral("Students")), QStringLiteral("2:101:102:"));
        EXPECT_EQ(family(n, QStringLiteral("Email")), QStringLiteral("*|*b@c.org"));
        for (qint64 member : {101, 102}) {
            EXPECT_EQ(students(member, QStringLiteral("FamilyID")), id);
            EXPECT_EQ(students(member, QStringLiteral("Address")), update ? QStringLiteral("1 Elm") : QStringLiteral("own"));
            EXPECT_EQ(students(member, QStringLiteral("Marked")), update ? QStringLiteral("*|*b@c.org") : QString());
        }
        // The form is ready for the next family, keeping the common data.
        EXPECT_TRUE(w.FamilyIDEF->text().isEmpty());
        EXPECT_EQ(w.ListStudents->ListCount(), 0);
        EXPECT_EQ(w.CityEf->text(), QStringLiteral("Town"));
        EXPECT_TRUE(w.AddressEF->text().isEmpty());
    }
    // Each new family took its place by last name; the count follows.
    EXPECT_EQ(rows(w.FamilyList), (QStringList{"10 Adams Al", "30 Baker Kim", "20 Young Pat", "40 Zane Kim"}));
    EXPECT_EQ(w.view->text(), QStringLiteral("4 Records Entered"));
    // The second family linked the two members the first one listed: they stand in its list
    // alone now, and the user is told.
    EXPECT_EQ(ui().messages,
              QStringList{QStringLiteral("Account 101 was taken out of the member list of family 30: an account stands "
                                         "in one family's list at most.\rAccount 102 was taken out of the member list "
                                         "of family 30: an account stands in one family's list at most.")});
    EXPECT_EQ(family(30, QStringLiteral("Students")), QStringLiteral("0"));
}

TEST_F(FamilyManager, OpenAndSaveAFamily)
{
    Families& w = open();
    a().FamNote = QStringLiteral("stale");
    openFamily(w, QStringLiteral("20"));
    EXPECT_EQ(w.AddFamily->text(), QStringLiteral("Save Family"));
    EXPECT_TRUE(w.DeleteFamily->isEnabled());
    EXPECT_TRUE(w.FamilyIDEF->isReadOnly());
    EXPECT_EQ(w.OpenFamilyRecord, QStringLiteral("20"));
    EXPECT_EQ(w.EmailEF->text(), QStringLiteral("p@y.org"));
    EXPECT_TRUE(w.EmailEF1->text().isEmpty());
    EXPECT_EQ(w.FamBalEF->text(), QStringLiteral("12.50"));
    // The balance is changed by the family balance editor only: typing does not reach it.
    offscreen::type(w.FamBalEF, QStringLiteral("99"));
    EXPECT_EQ(w.FamBalEF->text(), QStringLiteral("12.50"));
    EXPECT_EQ(w.StaticDepTotal->text(), QStringLiteral("40"));
    EXPECT_EQ(rows(w.ListStudents), QStringList{"103 Cy Young"});

    // A deposit posted to the family while it is open is not undone by the save.
    exec(QStringLiteral("UPDATE Families SET Family_Amt = 32.5, Dep_Total = '60' WHERE FamilyID = 20"));
    w.LastEf->setText(QStringLiteral("Younger"));
    typeMember(w, QStringLiteral("101"));
    // 103 is taken off the list: the save unlinks it, so its meals are no longer the family's.
    w.ListStudents->SetListIndex(rowOf(w.ListStudents, QStringLiteral("103")));
    w.ListStudents_DoubleClick();
    w.AddFamily_Action();
    EXPECT_EQ(rows(w.FamilyList), (QStringList{"10 Adams Al", "20 Younger Pat"}));
    EXPECT_EQ(family(20, QStringLiteral("Last")), QStringLiteral("Younger"));
    EXPECT_EQ(family(20, QStringLiteral("Students")), QStringLiteral("1:101:"));
    EXPECT_EQ(students(103, QStringLiteral("FamilyID")), QStringLiteral("0"));
    EXPECT_EQ(family(20, QStringLiteral("Email")), QStringLiteral("p@y.org*|*"));
    EXPECT_EQ(CentsValue(family(20, QStringLiteral("Family_Amt"))), 3250);
    EXPECT_EQ(family(20, QStringLiteral("Dep_Total")), QStringLiteral("60"));
    EXPECT_EQ(students(101, QStringLiteral("FamilyID")), QStringLiteral("20"));
    EXPECT_EQ(w.AddFamily->text(), QStringLiteral("Add Family"));
    EXPECT_FALSE(w.DeleteFamily->isEnabled());
}

TEST_F(FamilyManager, NameSearchAndHeadingSort)
{
    addFamily(30, QStringLiteral("smart"), QStringLiteral("0:"), {{"First", "Sue"}});
    addFamily(31, QStringLiteral("O'Brien"), QStringLiteral("0:"), {{"First", "Ed"}});
    Families& w = open();
    w.FindName_KeyDown(QStringLiteral("S"));
    w.FindName_KeyDown(QStringLiteral("m"));
    EXPECT_EQ(rows(w.FamilyList), QStringList{"30 smart Sue"});
    w.FindName_KeyDown(QStringLiteral("\t"));
    EXPECT_TRUE(w.FindName->text().isEmpty());
    EXPECT_EQ(w.FamilyList->ListCount(), 1) << "Tab leaves the list as it is";
    for (const char* key : {"O", "'"})
        w.FindName_KeyDown(QLatin1String(key));
    EXPECT_EQ(rows(w.FamilyList), QStringList{"31 O'Brien Ed"});
    w.FindName_KeyDown(QStringLiteral("\b"));
    EXPECT_EQ(w.FamilyList->ListCount(), 4) << "every family again";

    w.FindStudent_KeyDown(QStringLiteral("y"));
    EXPECT_EQ(rows(w.ListAccounts), QStringList{"103 Young Cy"});

    w.FindName_KeyDown(QStringLiteral("\b"));
    EXPECT_TRUE(w.FamilyList->SortColumn(0));
    EXPECT_EQ(w.FamilyList->Cell(0, 0), QStringLiteral("10"));
    EXPECT_EQ(w.FamilyList->Cell(3, 0), QStringLiteral("31"));
}

TEST_F(FamilyManager, TypedWildcardsAndBackslashesFindOnlyThemselves)
{
    addFamily(30, QStringLiteral("Y_ng"), QStringLiteral("0:"), {{"First", "Sue"}});
    addFamily(31, QStringLiteral("Back\\"), QStringLiteral("0:"), {{"First", "Ed"}});
    addStudent(104, QStringLiteral("S%ne"), QStringLiteral("Di"), {{"FamilyID", 0}});
    Families& w = open();
    const auto typed = [](const char* text, auto&& key) {
        for (const QChar ch : QString::fromUtf8(text))
            key(QString(ch));
    };
    struct Case {
        const char* typed;
        QStringList families;
    };
    for (const Case& c : {Case{"%", {}}, Case{"_", {}}, Case{"Y_", {"30 Y_ng Sue"}}, Case{"Back\\", {"31 Back\\ Ed"}}}) {
        w.FindName->clear();
        typed(c.typed, [&](const QString& k) { w.FindName_KeyDown(k); });
        EXPECT_EQ(rows(w.FamilyList), c.families) << c.typed;
    }
    typed("S%", [&](const QString& k) { w.FindStudent_KeyDown(k); });
    EXPECT_EQ(rows(w.ListAccounts), QStringList{"104 S%ne Di"});
}

TEST_F(FamilyManager, DeleteAsksSaysWhatGoesAndFindsTheRowById)
{
    exec(QStringLiteral("INSERT INTO Meal (MealID, MealAmt) VALUES ('F20', '15.00')"));
    Families& w = open();
    openFamily(w, QStringLiteral("20"));
    // The list is sorted by ID after the family was opened: its row moved.
    w.FamilyList->Sort(0, SortableListbox::Number, true);

    // A pending deposit is cash received that a deposit report must show: no delete while it waits.
    w.DeleteFamily_Action();
    EXPECT_TRUE(ui().questions.isEmpty());
    EXPECT_EQ(ui().messages, QStringList{QStringLiteral(
                                 "The family 20 has 1 pending deposit that no deposit report has posted yet, so it was "
                                 "not deleted. Post the pending deposits with a deposit report, or delete them in the "
                                 "deposit window, then delete the family.")});
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Meal WHERE MealID = 'F20'")), 1);
    exec(QStringLiteral("DELETE FROM Meal"));

    ui().answers = {QStringLiteral("No")};
    w.DeleteFamily_Action();
    ASSERT_EQ(ui().questions.size(), 1);
    const platform::Question q = ui().questions.first();
    EXPECT_EQ(q.message, QStringLiteral("You are about to delete the record \r20 Pat Young\r"));
    EXPECT_EQ(q.buttons.first(), QStringLiteral("Delete Now..."));
    EXPECT_TRUE(q.explanation.contains(QStringLiteral("balance of 12.50"))) << q.explanation.toStdString();
    EXPECT_TRUE(q.explanation.endsWith(QStringLiteral("Its member accounts stay and no longer belong to a family. The "
                                                      "history of the family and of its members stays.")))
        << q.explanation.toStdString();
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Families WHERE FamilyID = 20")), 1);
    EXPECT_EQ(w.ListStudents->ListCount(), 1);

    ui().answers = {QStringLiteral("Delete Now...")};
    w.DeleteFamily_Action();
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Families WHERE FamilyID = 20")), 0);
    EXPECT_EQ(students(103, QStringLiteral("FamilyID")), QStringLiteral("0"));
    EXPECT_EQ(rows(w.FamilyList), QStringList{"10 Adams Al"});
    EXPECT_EQ(w.view->text(), QStringLiteral("1 Records Entered"));
    EXPECT_TRUE(w.OpenFamilyRecord.isEmpty());
    EXPECT_FALSE(w.DeleteFamily->isEnabled());

    // With "Remove Students on Delete" the member accounts go too, and the question says so;
    // their history stays.
    w.RemoveStudents->setChecked(true);
    exec(QStringLiteral("UPDATE Families SET Students = '1:102:' WHERE FamilyID = 10"));
    exec(QStringLiteral("UPDATE Students SET FamilyID = 10 WHERE ID = 102"));
    openFamily(w, QStringLiteral("10"));
    ui().answers = {QStringLiteral("Delete Now...")};
    w.DeleteFamily_Action();
    EXPECT_EQ(ui().questions.last().explanation,
              QStringLiteral("Its member accounts are deleted with it (with their balances, photos and pending "
                             "entries). The history of the family and of its members stays."));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Students WHERE ID = 102")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Students WHERE ID = 101")), 1);
    // The list emptied by the delete is filled again with every family.
    EXPECT_EQ(w.FamilyList->ListCount(), 0);
    EXPECT_EQ(w.view->text(), QStringLiteral("0 Records Entered"));

    const int beeps = ui().beeps;
    w.DeleteFamily_Action();
    EXPECT_EQ(ui().beeps, beeps + 1) << "no family open";
}

// A member deleted with its family leaves its meal applications kept apart from its number: a
// child given the number later lists none of them.
TEST_F(FamilyManager, AMemberDeletedWithItsFamilyLeavesItsApplicationsToNoLaterHolder)
{
    exec(QStringLiteral("INSERT INTO Application (ApplicationLink, ApplicationStatus, ApplicationDate) VALUES "
                        "('103', 'F', '2026-09-01')"));
    const QString key = scalar(QStringLiteral("SELECT rowid FROM Students WHERE ID = 103"));
    const QString identity = scalar(QStringLiteral("SELECT Guid FROM Students WHERE ID = 103"));
    Families& w = open();
    w.RemoveStudents->setChecked(true);
    openFamily(w, QStringLiteral("20"));
    ui().answers = {QStringLiteral("Delete Now...")};
    w.DeleteFamily_Action();
    ASSERT_EQ(count(QStringLiteral("SELECT count(*) FROM Students WHERE ID = 103")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Application WHERE ApplicationLink = '103'")), 0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT ApplicationLink FROM Application WHERE ApplicationStatus = 'F'")),
              QStringLiteral("Deleted 103 #") + key + QStringLiteral(" @") + identity);
}

// Another station moves a member to another family while the family is open here: the delete acts
// on the members the family holds when it runs, so the moved account keeps its new family and its
// balance, whether the members are unlinked or deleted with the family.
TEST_F(FamilyManager, DeleteActsOnTheMembersTheFamilyHoldsWhenItRuns)
{
    addFamily(30, QStringLiteral("Kin"), QStringLiteral("2:101:102:"));
    addFamily(31, QStringLiteral("Kith"), QStringLiteral("2:101:102:"));
    Families& w = open();
    auto other = otherStation();
    for (const bool remove : {false, true}) {
        SCOPED_TRACE(remove);
        const QString family = remove ? QStringLiteral("31") : QStringLiteral("30");
        exec(QStringLiteral("UPDATE Students SET FamilyID = ?, Balance = 4 WHERE ID IN (101, 102)"), {family.toLongLong()});
        exec(QStringLiteral("UPDATE Families SET Students = '1:103:' WHERE FamilyID = 20"));
        openFamily(w, family);
        ASSERT_EQ(w.ListStudents->ListCount(), 2);
        ASSERT_TRUE(other->execute(QStringLiteral("UPDATE Students SET FamilyID = 20 WHERE ID = 102")));
        ASSERT_TRUE(other->execute(QStringLiteral("UPDATE Families SET Students = '2:103:102:' WHERE FamilyID = 20")));
        w.RemoveStudents->setChecked(remove);
        ui().answers = {QStringLiteral("Delete Now...")};
        w.DeleteFamily_Action();
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Families WHERE FamilyID = ?"), {family.toLongLong()}), 0);
        EXPECT_EQ(students(102, QStringLiteral("FamilyID")), QStringLiteral("20"));
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Students WHERE ID = 102 AND Balance = 4")), 1);
        EXPECT_EQ(this->family(20, QStringLiteral("Students")), QStringLiteral("2:103:102:"));
        if (remove)
            EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Students WHERE ID = 101")), 0);
        else
            EXPECT_EQ(students(101, QStringLiteral("FamilyID")), QStringLiteral("0"));
    }
}

// The question says what goes with the family. What another station changes while it is open (a
// deposit posted to the family, a member added to it, a deposit stored for it) stops the delete:
// nothing is deleted, the user is told what changed, and the next press asks with what the family
// holds then.
TEST_F(FamilyManager, ADeleteStopsWhenTheFamilyChangedWhileItsQuestionWasOpen)
{
    struct Case {
        const char* name;
        QStringList elsewhere;  // run at another station while the question is open
        bool removeStudents;
        const char* told;
    };
    const Case cases[] = {
        {"a deposit posted", {"UPDATE Families SET Family_Amt = 32.5 WHERE FamilyID = 20"}, false,
         "its balance (32.50 now)"},
        {"a member added",
         {"UPDATE Students SET FamilyID = 20 WHERE ID = 102", "UPDATE Families SET Students = '2:103:102:' WHERE FamilyID = 20"},
         true, "its member list"},
        {"a deposit stored", {"INSERT INTO Meal (MealID, MealAmt, MealType) VALUES ('F20', '5.00', 'D')"}, false,
         "1 pending deposit that no deposit report has posted yet, so it was not deleted"},
    };
    auto other = otherStation();
    ASSERT_TRUE(other);
    Families& w = open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        exec(QStringLiteral("UPDATE Families SET Family_Amt = 12.5, Students = '1:103:' WHERE FamilyID = 20"));
        exec(QStringLiteral("UPDATE Students SET FamilyID = 0 WHERE ID = 102"));
        exec(QStringLiteral("DELETE FROM Meal"));
        openFamily(w, QStringLiteral("20"));
        w.RemoveStudents->setChecked(c.removeStudents);
        ui().messages.clear();
        ui().answers = {QStringLiteral("Delete Now...")};
        ui().whileAsking = [&](const platform::Question&) {
            for (const QString& sql : c.elsewhere)
                ASSERT_TRUE(other->execute(sql)) << other->errorMessage().toStdString();
        };
        w.DeleteFamily->click();
        ui().whileAsking = nullptr;
        EXPECT_TRUE(ui().questions.last().explanation.contains(QStringLiteral("balance of 12.50")));
        ASSERT_EQ(ui().messages.size(), 1);
        EXPECT_TRUE(ui().messages[0].contains(QLatin1String(c.told))) << ui().messages[0].toStdString();
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Families WHERE FamilyID = 20")), 1);
        EXPECT_EQ(students(103, QStringLiteral("FamilyID")), QStringLiteral("20"));
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Students WHERE ID IN (102, 103)")), 2);
        EXPECT_EQ(w.OpenFamilyRecord, QStringLiteral("20"));
        EXPECT_TRUE(w.DeleteFamily->isEnabled());
    }
    // Pressed again with the deposit still pending: refused before any question.
    const auto asked = ui().questions.size();
    w.DeleteFamily->click();
    EXPECT_EQ(ui().questions.size(), asked);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Families WHERE FamilyID = 20")), 1);
    // Once it is gone, asked with what the family holds then: the delete goes on.
    exec(QStringLiteral("DELETE FROM Meal"));
    ui().answers = {QStringLiteral("Delete Now...")};
    w.DeleteFamily->click();
    EXPECT_TRUE(ui().questions.last().explanation.contains(QStringLiteral("balance of 12.50")));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Families WHERE FamilyID = 20")), 0);
    EXPECT_EQ(students(103, QStringLiteral("FamilyID")), QStringLiteral("0"));
}

// Students listed in the form whom another station put into another family since (or who
// belonged to one all along) are not taken from that family: the save or add stops and names
// them, the form keeps what was typed, and once they are off the list the rest is saved.
TEST_F(FamilyManager, ASaveOrAddLeavesAStudentOfAnotherFamilyThere)
{
    auto other = otherStation();
    ASSERT_TRUE(other);
    Families& w = open();
    openFamily(w, QStringLiteral("10"));
    w.LastEf->setText(QStringLiteral("Adamson"));
    typeMember(w, QStringLiteral("101"));
    typeMember(w, QStringLiteral("102"));
    ASSERT_TRUE(other->execute(QStringLiteral("UPDATE Students SET FamilyID = 20 WHERE ID = 102")));
    ASSERT_TRUE(other->execute(QStringLiteral("UPDATE Families SET Students = '2:103:102:' WHERE FamilyID = 20")));
    w.AddFamily->click();
    ASSERT_EQ(ui().messages.size(), 1);
    EXPECT_EQ(ui().messages[0], QStringLiteral("The family 10 was not saved: these students belong to another family "
                                               "now, so they were not taken from it:\r102 Bob Stone (family 20)\rTake "
                                               "them off the list, or load their family and let them go there first. "
                                               "The form still holds what you entered."));
    EXPECT_EQ(family(10, QStringLiteral("Last")), QStringLiteral("Adams"));
    EXPECT_EQ(family(10, QStringLiteral("Students")), QStringLiteral("0:"));
    EXPECT_EQ(students(101, QStringLiteral("FamilyID")), QStringLiteral("0"));
    EXPECT_EQ(students(102, QStringLiteral("FamilyID")), QStringLiteral("20"));
    EXPECT_EQ(w.OpenFamilyRecord, QStringLiteral("10"));
    EXPECT_EQ(w.LastEf->text(), QStringLiteral("Adamson"));
    EXPECT_EQ(rows(w.ListStudents), (QStringList{"101 Ann Smith", "102 Bob Stone"}));

    // Off the list, the rest is saved.
    w.ListStudents->SetListIndex(rowOf(w.ListStudents, QStringLiteral("102")));
    w.ListStudents_DoubleClick();
    w.AddFamily->click();
    EXPECT_EQ(ui().messages.size(), 1);
    EXPECT_EQ(family(10, QStringLiteral("Students")), QStringLiteral("1:101:"));
    EXPECT_EQ(students(101, QStringLiteral("FamilyID")), QStringLiteral("10"));
    EXPECT_EQ(family(20, QStringLiteral("Students")), QStringLiteral("2:103:102:"));

    // A new family: the student picked from the school list before the family's ID was typed
    // belongs to family 20.
    w.ListAccounts->SetListIndex(rowOf(w.ListAccounts, QStringLiteral("103")));
    w.ListAccounts_DoubleClick();
    w.FamilyIDEF->setText(QStringLiteral("30"));
    w.AddFamily->click();
    ASSERT_EQ(ui().messages.size(), 2);
    EXPECT_TRUE(ui().messages[1].startsWith(QStringLiteral("The family 30 was not added: these students belong to "
                                                           "another family now, so they were not taken from it:\r103 "
                                                           "Cy Young (family 20)")))
        << ui().messages[1].toStdString();
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Families WHERE FamilyID = 30")), 0);
    EXPECT_EQ(students(103, QStringLiteral("FamilyID")), QStringLiteral("20"));
    EXPECT_EQ(w.FamilyIDEF->text(), QStringLiteral("30"));
    EXPECT_EQ(rows(w.ListStudents), QStringList{"103 Cy Young"});
}

// The save writes what the form edits and keeps the rest: money posted meanwhile, the note. A save
// that cannot complete (the data file refuses it, or the family is gone) changes no link.
TEST_F(FamilyManager, ASaveWritesOnlyTheFormAndChangesNoLinkWhenItFails)
{
    exec(QStringLiteral("UPDATE Families SET Note = 'kept', Status = 'p1', FamilyPIN = '' WHERE FamilyID = 20"));
    Families& w = open();
    openFamily(w, QStringLiteral("20"));
    exec(QStringLiteral("UPDATE Families SET Family_Amt = 25.5, Dep_Total = '45' WHERE FamilyID = 20"));
    w.FamilyPin->setText(QStringLiteral("9 9"));
    typeMember(w, QStringLiteral("102"));
    w.AddFamily->click();
    EXPECT_TRUE(ui().messages.isEmpty()) << ui().lastMessage().toStdString();
    EXPECT_EQ(CentsValue(family(20, QStringLiteral("Family_Amt"))), 2550);
    EXPECT_EQ(family(20, QStringLiteral("Dep_Total")), QStringLiteral("45"));
    EXPECT_EQ(family(20, QStringLiteral("Note")), QStringLiteral("kept"));
    EXPECT_EQ(family(20, QStringLiteral("Status")), QStringLiteral("P1"));
    EXPECT_EQ(family(20, QStringLiteral("FamilyPIN")), QStringLiteral("99"));
    EXPECT_EQ(students(102, QStringLiteral("FamilyID")), QStringLiteral("20"));

    // Refused by the data file: 102 taken off the list keeps its link, and the form its edit.
    openFamily(w, QStringLiteral("20"));
    w.ListStudents->SetListIndex(rowOf(w.ListStudents, QStringLiteral("102")));
    w.ListStudents_DoubleClick();
    failOn(QStringLiteral("UPDATE"), QStringLiteral("Families"));
    w.AddFamily->click();
    stopFailing(QStringLiteral("UPDATE"), QStringLiteral("Families"));
    EXPECT_TRUE(ui().lastMessage().startsWith(QStringLiteral("The family 20 could not be saved")))
        << ui().lastMessage().toStdString();
    EXPECT_EQ(students(102, QStringLiteral("FamilyID")), QStringLiteral("20"));
    EXPECT_EQ(family(20, QStringLiteral("Students")), QStringLiteral("2:103:102:"));
    EXPECT_EQ(rows(w.ListStudents), QStringList{"103 Cy Young"});

    // Deleted at another station since it was opened: no member is linked to a family that is gone.
    ui().messages.clear();
    typeMember(w, QStringLiteral("101"));
    w.addressetc->setChecked(true);
    exec(QStringLiteral("DELETE FROM Families WHERE FamilyID = 20"));
    w.AddFamily->click();
    EXPECT_EQ(ui().lastMessage(), QStringLiteral("No family 20 is stored any more; nothing was saved. The form still "
                                                 "holds what you entered."));
    EXPECT_EQ(students(101, QStringLiteral("FamilyID")), QStringLiteral("0"));
    EXPECT_EQ(students(101, QStringLiteral("Address")), QStringLiteral("9 Oak"));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Families WHERE FamilyID = 20")), 0);
}

// A posting at another station holds a family or a member account: the save and the add wait a
// short time, then say so; the form keeps the edit, and the same press saves once it has ended.
TEST_F(FamilyManager, ASaveOrAddThatAPostingHoldsSaysSoAndKeepsTheEdit)
{
    VRN::SaveLockWaitMs = 200;
    const auto usualWait = qScopeGuard([] { VRN::SaveLockWaitMs = 2000; });
    if (onServer())
        exec(QStringLiteral("SET statement_timeout = '20s'"));  // a wait without a bound fails, not hangs
    Families& w = open();
    openFamily(w, QStringLiteral("20"));
    w.LastEf->setText(QStringLiteral("Younger"));
    auto posting = otherStation();
    ASSERT_TRUE(posting && posting->begin());
    ASSERT_TRUE(posting->execute(QStringLiteral("UPDATE Families SET Family_Amt = Family_Amt + 1 WHERE FamilyID = 20")));
    w.AddFamily->click();
    const QString holder = onServer() ? QStringLiteral("Another station is posting a report, importing, restoring or "
                                                       "changing many accounts at the moment")
                                      : QStringLiteral("Another program is using the data file");
    EXPECT_EQ(ui().messages, QStringList{holder + QStringLiteral(", so family 20 could not be saved now. Your "
                                                                 "changes are still in the form: press Save Family "
                                                                 "again in a moment.")});
    EXPECT_EQ(w.OpenFamilyRecord, QStringLiteral("20"));
    EXPECT_EQ(w.LastEf->text(), QStringLiteral("Younger"));
    ASSERT_TRUE(posting->commit());
    w.AddFamily->click();
    EXPECT_EQ(ui().messages.size(), 1) << ui().lastMessage().toStdString();
    EXPECT_EQ(family(20, QStringLiteral("Last")), QStringLiteral("Younger"));
    EXPECT_EQ(CentsValue(family(20, QStringLiteral("Family_Amt"))), 1350);

    // A new family whose member account a posting holds.
    ASSERT_TRUE(posting->begin());
    ASSERT_TRUE(posting->execute(QStringLiteral("UPDATE Students SET Balance = Balance WHERE ID = 101")));
    w.FamilyIDEF->setText(QStringLiteral("30"));
    w.LastEf->setText(QStringLiteral("Baker"));
    typeMember(w, QStringLiteral("101"));
    w.AddFamily->click();
    ASSERT_EQ(ui().messages.size(), 2);
    // On a data file the posting holds the whole file, the numbers with it.
    EXPECT_EQ(ui().messages[1],
              onServer() ? holder + QStringLiteral(", so family 30 could not be saved now. Your changes are still in "
                                                   "the form: press Add Family again in a moment.")
                         : QStringLiteral("Another program is using the data file, so the family 30 could not be added "
                                          "now. The form still holds what you entered: press Add Family again in a "
                                          "moment."));
    EXPECT_EQ(w.FamilyIDEF->text(), QStringLiteral("30"));
    EXPECT_EQ(rows(w.ListStudents), QStringList{"101 Ann Smith"});
    ASSERT_TRUE(posting->rollback());
    w.AddFamily->click();
    EXPECT_EQ(ui().messages.size(), 2) << ui().lastMessage().toStdString();
    EXPECT_EQ(students(101, QStringLiteral("FamilyID")), QStringLiteral("30"));
}

// Family 20 is deleted at another station and its number given to another household (or to
// none): the open family's save and delete write and delete nothing, say so plainly, and the list
// row shows what 20 holds now. With "Remove Students on Delete" each member is known by its names
// as listed too.
TEST_F(FamilyManager, ASaveOrDeleteOfANumberThatNamesAnotherFamilyNowDoesNothing)
{
    const QStringList otherHousehold{
        "DELETE FROM Families WHERE FamilyID = 20",
        "INSERT INTO Families (FamilyID, Last, First, Students, Family_Amt) VALUES (20, 'Other', 'Hal', '1:104:', 40)",
        "INSERT INTO Students (ID, Last, First, FamilyID, Balance) VALUES (104, 'Other', 'Kid', 20, 3)"};
    const QStringList noFamily{"DELETE FROM Families WHERE FamilyID = 20"};
    const QStringList memberRenumbered{
        "DELETE FROM Students WHERE ID = 103",
        "INSERT INTO Students (ID, Last, First, FamilyID, Balance) VALUES (103, 'New', 'Kid', 20, 3)"};
    enum Press { Save, Delete, DeleteWithMembers };
    struct Case {
        const char* name;
        Press press;
        bool whileAsked;  // the other station acts while the delete's question is open
        QStringList elsewhere;
        const char* told;
        QStringList listed;  // the family list afterwards
    };
    const QStringList asStored{"10 Adams Al", "20 Other Hal"};
    const Case cases[] = {
        {"save, another household", Save, false, otherHousehold,
         "20 is now another family; nothing was saved. The form still holds what you entered.", asStored},
        {"delete, another household before the press", DeleteWithMembers, false, otherHousehold,
         "20 is now another family; nothing was deleted.", asStored},
        {"delete, another household while asked", DeleteWithMembers, true, otherHousehold,
         "20 is now another family; nothing was deleted.", asStored},
        {"delete, no family while asked", Delete, true, noFamily, "No family 20 is stored any more; nothing was deleted.",
         {"10 Adams Al"}},
        {"delete with members, a member renumbered while asked", DeleteWithMembers, true, memberRenumbered,
         "103 is now another student's account; nothing was deleted. Open the family again to see its members as "
         "they are now.",
         {"10 Adams Al", "20 Young Pat"}},
    };
    auto other = otherStation();
    ASSERT_TRUE(other);
    Families& w = open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        exec(QStringLiteral("DELETE FROM Families WHERE FamilyID = 20"));
        exec(QStringLiteral("DELETE FROM Students WHERE ID IN (103, 104)"));
        addFamily(20, QStringLiteral("Young"), QStringLiteral("1:103:"), {{"First", "Pat"}, {"Family_Amt", 12.5}});
        addStudent(103, QStringLiteral("Young"), QStringLiteral("Cy"), {{"FamilyID", 20}});
        w.FindName_KeyDown(QStringLiteral("\b"));
        openFamily(w, QStringLiteral("20"));
        w.AddressEF->setText(QStringLiteral("typed"));
        w.RemoveStudents->setChecked(c.press == DeleteWithMembers);
        ui().messages.clear();
        ui().questions.clear();
        // What the data holds once the other station has acted: nothing of it may change.
        QString before;
        const auto actElsewhere = [&] {
            for (const QString& sql : c.elsewhere)
                ASSERT_TRUE(other->execute(sql)) << other->errorMessage().toStdString();
            before = dump(QStringLiteral("Families")) + dump(QStringLiteral("Students"));
        };
        if (c.whileAsked)
            ui().whileAsking = [&](const platform::Question&) { actElsewhere(); };
        else
            actElsewhere();
        ui().answers = {QStringLiteral("Delete Now...")};
        (c.press == Save ? w.AddFamily : w.DeleteFamily)->click();
        ui().whileAsking = nullptr;
        EXPECT_EQ(ui().messages, QStringList{QLatin1String(c.told)});
        EXPECT_EQ(ui().questions.size(), c.whileAsked ? 1 : 0);
        EXPECT_EQ(dump(QStringLiteral("Families")) + dump(QStringLiteral("Students")), before);
        EXPECT_EQ(rows(w.FamilyList), c.listed);
        EXPECT_EQ(w.AddressEF->text(), QStringLiteral("typed")) << "the form keeps the edit";
        ui().answers.clear();
    }
}

// After Keep Theirs the form and its list row show what is stored, and the user is told which of
// the changes were not written. A save that wrote nothing leaves the row as stored.
TEST_F(FamilyManager, AfterKeepTheirsTheFormAndRowShowWhatIsStoredAndSaySo)
{
    auto other = otherStation();
    ASSERT_TRUE(other);
    Families& w = open();
    openFamily(w, QStringLiteral("20"));

    // A save that is cancelled at the question: the row keeps the stored name.
    w.LastEf->setText(QStringLiteral("Typed"));
    ASSERT_TRUE(other->execute(QStringLiteral("UPDATE Families SET Phone = '555' WHERE FamilyID = 20")));
    ui().answers = {QStringLiteral("Cancel")};
    w.AddFamily->click();
    EXPECT_EQ(family(20, QStringLiteral("Last")), QStringLiteral("Young"));
    EXPECT_EQ(rows(w.FamilyList), (QStringList{"10 Adams Al", "20 Young Pat"}));

    // Some of the user's changes written, one kept as the other station stored it.
    openFamily(w, QStringLiteral("20"));
    w.LastEf->setText(QStringLiteral("Younger"));
    w.AddressEF->setText(QStringLiteral("2 Elm"));
    ASSERT_TRUE(other->execute(QStringLiteral("UPDATE Families SET Address = '3 Oak' WHERE FamilyID = 20")));
    ui().answers = {QStringLiteral("Keep Theirs")};
    w.AddFamily->click();
    EXPECT_EQ(ui().messages, QStringList{QStringLiteral(
                                 "Your change of Address was not saved: another station changed it since you opened "
                                 "the family 20, and theirs was kept. The family is shown as it is stored now.")});
    EXPECT_EQ(family(20, QStringLiteral("Last")), QStringLiteral("Younger"));
    EXPECT_EQ(family(20, QStringLiteral("Address")), QStringLiteral("3 Oak"));
    EXPECT_EQ(w.AddressEF->text(), QStringLiteral("3 Oak"));
    EXPECT_EQ(w.LastEf->text(), QStringLiteral("Younger"));
    EXPECT_EQ(w.OpenFamilyRecord, QStringLiteral("20"));
    EXPECT_EQ(rows(w.FamilyList), (QStringList{"10 Adams Al", "20 Younger Pat"}));

    // Every change of the user kept as theirs: nothing saved, and said so.
    ui().messages.clear();
    w.AddressEF->setText(QStringLiteral("4 Elm"));
    ASSERT_TRUE(other->execute(QStringLiteral("UPDATE Families SET Address = '5 Oak' WHERE FamilyID = 20")));
    ui().answers = {QStringLiteral("Keep Theirs")};
    w.AddFamily->click();
    EXPECT_EQ(ui().messages, QStringList{QStringLiteral(
                                 "The family 20 was not saved: another station changed Address since you opened it, "
                                 "and theirs was kept. The family is shown as it is stored now.")});
    EXPECT_EQ(w.AddressEF->text(), QStringLiteral("5 Oak"));
    EXPECT_EQ(family(20, QStringLiteral("Address")), QStringLiteral("5 Oak"));
}

// Resynchronising rewrites every account's family link: while another station posts it is refused
// at once, as the other writers of many accounts are; a row another writer holds is waited for a
// short time only. Either way nothing changes and the window stays open with its edit.
TEST_F(FamilyManager, ResynchroniseIsRefusedWhileAnotherStationPostsOrHoldsAnAccount)
{
    if (!onServer())
        GTEST_SKIP() << "one program per data file: no other station posts or holds its rows";
    VRN::SaveLockWaitMs = 200;
    const auto usualWait = qScopeGuard([] { VRN::SaveLockWaitMs = 2000; });
    exec(QStringLiteral("SET statement_timeout = '20s'"));  // a wait without a bound fails, not hangs
    exec(QStringLiteral("UPDATE Families SET Students = '2:103:101:' WHERE FamilyID = 20"));
    Families& w = open();
    QPointer<Families> guard(&w);
    w.LastEf->setText(QStringLiteral("typed"));
    auto poster = otherStation();
    ASSERT_TRUE(poster && poster->trySessionLock(VRN::PostingLockKey));
    ASSERT_TRUE(poster->execute(QStringLiteral("UPDATE Students SET Track = -1 WHERE ID = -1")));
    w.ClearFamily1->click();
    settle();
    ASSERT_TRUE(guard && guard->isVisible()) << "refused, the window stays open";
    EXPECT_TRUE(ui().lastMessage().startsWith(QStringLiteral("The data file is locked at this time.")))
        << ui().lastMessage().toStdString();
    EXPECT_EQ(students(101, QStringLiteral("FamilyID")), QStringLiteral("0"));
    ASSERT_TRUE(poster->execute(QStringLiteral("UPDATE Students SET Track = 0 WHERE ID = -1")));
    poster->releaseSessionLock(VRN::PostingLockKey);

    ASSERT_TRUE(poster->begin());
    ASSERT_TRUE(poster->execute(QStringLiteral("UPDATE Students SET Balance = Balance WHERE ID = 102")));
    w.ClearFamily1->click();
    settle();
    EXPECT_EQ(ui().lastMessage(), QStringLiteral("Another station is changing accounts, so the families could not be "
                                                 "resynchronised now. Nothing was changed: try again in a moment."));
    ASSERT_TRUE(guard && guard->isVisible());
    EXPECT_EQ(w.LastEf->text(), QStringLiteral("typed"));
    EXPECT_EQ(students(101, QStringLiteral("FamilyID")), QStringLiteral("0"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT Track FROM Students WHERE ID = -1")), QStringLiteral("0"));
    EXPECT_FALSE(ProgressHandle::shared().isOpen());

    ASSERT_TRUE(poster->rollback());
    w.ClearFamily1->click();
    settle();
    EXPECT_TRUE(guard.isNull() || !guard->isVisible()) << "done, the window closes";
    EXPECT_EQ(students(101, QStringLiteral("FamilyID")), QStringLiteral("20"));
}

TEST_F(FamilyManager, ResynchroniseAndClose)
{
    exec(QStringLiteral("UPDATE Families SET Students = '2:103:101:' WHERE FamilyID = 20"));
    Families& w = open();
    QPointer<Families> guard(&w);
    w.ClearFamily1_Action();
    settle();
    EXPECT_TRUE(guard.isNull() || !guard->isVisible()) << "the window closes";
    EXPECT_EQ(students(101, QStringLiteral("FamilyID")), QStringLiteral("20"));
    EXPECT_EQ(students(102, QStringLiteral("FamilyID")), QStringLiteral("0"));
    EXPECT_FALSE(ProgressHandle::shared().isOpen());
    EXPECT_GE(shell().menuOnCalls, 1);
}

// A NUL typed or pasted into a field is refused by the field's caption and nothing is written, in
// a new family and in a stored one.
TEST_F(FamilyManager, ATextHoldingANulIsRefusedByItsFieldAndNothingIsWritten)
{
    Families& w = open();
    const QString nul = QStringLiteral("ab") + QChar(0) + QStringLiteral("cd");
    const QString before = dump(QStringLiteral("Families"));
    w.FamilyIDEF->setText(QStringLiteral("30"));
    w.LastEf->setText(QStringLiteral("New"));
    w.EmailEF->setText(nul);
    w.AddFamily_Action();
    EXPECT_EQ(ui().messages, QStringList{QStringLiteral("The Email \"ab...\" holds a NUL character (code 0), which no "
                                                        "text may hold. Nothing was saved.")});
    EXPECT_EQ(dump(QStringLiteral("Families")), before);

    openFamily(w, QStringLiteral("20"));
    w.FamilyPin->setText(nul);
    ui().messages.clear();
    w.AddFamily_Action();
    ASSERT_EQ(ui().messages.size(), 1);
    EXPECT_TRUE(ui().lastMessage().startsWith(QStringLiteral("The PIN \"ab...\" holds a NUL")))
        << ui().lastMessage().toStdString();
    EXPECT_EQ(dump(QStringLiteral("Families")), before);
}

// A member is the account the window showed, known by its lasting key: typed and shown, or listed
// when the family was loaded. Whatever another station does to its number meanwhile, the add or
// save links that account under the number it has now, lists it so and says so; a member gone,
// its number now another student's or none's, is linked to nothing and nothing is stored.
TEST_F(FamilyManager, AnAddOrSaveLinksEachMemberItShowedWhateverItsNumberNow)
{
    enum Office { Renamed, Renumbered, RenumberedAndReused, Swapped, DeletedAndReused, Deleted };
    enum Press { Add, SaveTyped, SaveListed };
    struct Case {
        const char* name;
        Office office;
        const char* ann;   // Ann's number afterwards ("" gone)
        const char* list;  // the family's stored member list afterwards ("" no family or as before)
        const char* said;  // "" nothing said; "%1" the verb ("added" or "saved"), "%2" the press
    };
    const Case cases[] = {
        {"name corrected", Renamed, "101", "1:101:", ""},
        {"renumbered", Renumbered, "1101", "1:1101:", "The account 101 is now numbered 1101; the family lists it under 1101."},
        {"renumbered and 101 given again", RenumberedAndReused, "1101", "1:1101:",
         "The account 101 is now numbered 1101; the family lists it under 1101."},
        {"swapped", Swapped, "102", "1:102:", "The account 101 is now numbered 102; the family lists it under 102."},
        {"deleted and 101 given again", DeletedAndReused, "", "",
         "101 is now another student's account; nothing was %1. Take it off the list to %2 the family without it. "
         "The form still holds what you entered."},
        {"deleted", Deleted, "", "",
         "No account 101 is stored any more; nothing was %1. Take it off the list to %2 the family without it. The "
         "form still holds what you entered."},
    };
    auto office = otherStation();
    ASSERT_TRUE(office && office->isOpen());
    const auto run = [&](const QString& sql, const QVector<QVariant>& values = {}) {
        ASSERT_TRUE(office->execute(sql, values)) << office->errorMessage().toStdString();
    };
    for (const Press press : {Add, SaveTyped, SaveListed}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(press == Add ? "add, " : press == SaveTyped ? "save typed, " : "save listed, ") +
                         c.name);
            exec(QStringLiteral("DELETE FROM Students WHERE ID <> 103"));
            exec(QStringLiteral("DELETE FROM Families WHERE FamilyID IN (10, 30)"));
            addStudent(101, QStringLiteral("Smith"), QStringLiteral("Ann"),
                       {{"Address", "9 Oak"}, {"FamilyID", press == SaveListed ? 10 : 0}});
            addStudent(102, QStringLiteral("Stone"), QStringLiteral("Bob"), {{"Address", "own"}, {"FamilyID", 0}});
            addFamily(10, QStringLiteral("Adams"), press == SaveListed ? QStringLiteral("1:101:") : QStringLiteral("0:"),
                      {{"First", "Al"}});
            Families& w = open();
            w.addressetc->setChecked(true);
            if (press == Add) {
                w.FamilyIDEF->setText(QStringLiteral("30"));
                w.LastEf->setText(QStringLiteral("Baker"));
            } else {
                w.FindName_KeyDown(QStringLiteral("\b"));
                openFamily(w, QStringLiteral("10"));
            }
            w.AddressEF->setText(QStringLiteral("1 Elm"));
            if (press != SaveListed) {
                // Typed as a scanner types it, ending with Return.
                w.activateWindow();
                w.IDEnterEF->setFocus();
                settle();
                ASSERT_EQ(QApplication::focusWidget(), w.IDEnterEF);
                offscreen::type(QApplication::focusWidget(), QStringLiteral("101"));
                offscreen::key(QApplication::focusWidget(), Qt::Key_Return, QStringLiteral("\r"));
            }
            ASSERT_EQ(rows(w.ListStudents), QStringList{"101 Ann Smith"});

            // Cy Baker: another child, the same address as the family shown.
            const auto enrolBaker = [&](int id) {
                run(QStringLiteral("INSERT INTO Students (ID, Last, First, Address, FamilyID) VALUES (?, 'Baker', "
                                   "'Cy', 'own', 0)"),
                    {id});
            };
            const auto renumber = [&](int from, int to) {
                run(QStringLiteral("UPDATE Students SET ID = ? WHERE ID = ?"), {to, from});
            };
            switch (c.office) {
            case Renamed:
                run(QStringLiteral("UPDATE Students SET Last = 'Smith-Lee' WHERE ID = 101"));
                break;
            case Renumbered:
                renumber(101, 1101);
                break;
            case RenumberedAndReused:
                renumber(101, 1101);
                enrolBaker(101);
                break;
            case Swapped:
                renumber(101, 9999);
                renumber(102, 101);
                renumber(9999, 102);
                break;
            case DeletedAndReused:
                run(QStringLiteral("DELETE FROM Students WHERE ID = 101"));
                enrolBaker(101);
                break;
            case Deleted:
                run(QStringLiteral("DELETE FROM Students WHERE ID = 101"));
                break;
            }
            const QString before = dump(QStringLiteral("Families")) + dump(QStringLiteral("Students"));
            ui().messages.clear();
            w.AddFamily->click();

            const QString verb = press == Add ? QStringLiteral("added") : QStringLiteral("saved");
            QString said = QString::fromUtf8(c.said);
            if (said.contains(QLatin1String("%1")))
                said = said.arg(verb, press == Add ? QStringLiteral("add") : QStringLiteral("save"));
            EXPECT_EQ(ui().messages, said.isEmpty() ? QStringList() : QStringList{said});
            const qint64 familyID = press == Add ? 30 : 10;
            if (*c.ann == 0) {
                // Nothing stored: no family added, no member linked, no address given.
                EXPECT_EQ(dump(QStringLiteral("Families")) + dump(QStringLiteral("Students")), before);
                EXPECT_EQ(w.ListStudents->ListCount(), 1) << "the form keeps the list";
                EXPECT_EQ(w.AddressEF->text(), QStringLiteral("1 Elm"));
            } else {
                const qint64 ann = QByteArray(c.ann).toLongLong();
                EXPECT_EQ(students(ann, QStringLiteral("First")), QStringLiteral("Ann"));
                EXPECT_EQ(students(ann, QStringLiteral("FamilyID")), QString::number(familyID));
                EXPECT_EQ(students(ann, QStringLiteral("Address")), QStringLiteral("1 Elm"));
                EXPECT_EQ(family(familyID, QStringLiteral("Students")), QLatin1String(c.list));
            }
            // No other child is linked or given the family's address.
            EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Students WHERE First <> 'Ann' AND ID <> 103 AND "
                                           "(FamilyID <> 0 OR Address <> 'own')")),
                      0);
            offscreen::deleteWorkingWindows();
            settle();
        }
    }
}

// A family with pending deposits is not deleted: deleted with it they would appear on no deposit
// report, left under its number the next household given it would be credited with them. The
// deposit report posts them to the family; then the family can go, and a household given its
// number later starts with nothing of it.
TEST_F(FamilyManager, AFamilyWithPendingDepositsStaysUntilTheyArePostedAndNoLaterHouseholdGetsThem)
{
    a().FamilyBalance = true;
    a().ExternalsLocation = documentsFolder() + QStringLiteral("/Externals/");
    for (const char* folder : {"LWBackup", "RptBackup", "Deposit"})
        ASSERT_TRUE(QDir().mkpath(a().ExternalsLocation + QLatin1String(folder)));
    ASSERT_TRUE(QDir().mkpath(documentsFolder() + QStringLiteral("/print")));
    a().setPrinter(std::make_unique<platform::PdfPrinter>(documentsFolder() + QStringLiteral("/print")));
    a().SchoolName = QStringLiteral("Hill School");
    const auto pend = [&](const QString& account, const QString& amount) {
        a().RDB->AddMealRecord(QStringLiteral("D"), amount, account, QStringLiteral("Name ") + account, 0,
                               QStringLiteral("2026-12-15 09:00:00"), 1, QString());
    };
    pend(QStringLiteral("F20"), QStringLiteral("15.00"));
    pend(QStringLiteral("F20"), QStringLiteral("5.00"));
    pend(QStringLiteral("F10"), QStringLiteral("7.00"));
    Families& w = open();
    openFamily(w, QStringLiteral("20"));
    w.DeleteFamily->click();
    EXPECT_TRUE(ui().questions.isEmpty());
    ASSERT_EQ(ui().messages.size(), 1);
    EXPECT_TRUE(ui().messages[0].startsWith(QStringLiteral("The family 20 has 2 pending deposits that no deposit "
                                                           "report has posted yet, so it was not deleted.")))
        << ui().messages[0].toStdString();
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Families WHERE FamilyID = 20")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Meal WHERE MealID = 'F20'")), 2);

    // The deposit report, run as its Continue button runs it over the deposits it lists, posts
    // them to the family.
    a().Which = QStringLiteral("Deposit");
    a().QEVdeposit = false;
    {
        DepositPosting posting;
        VectorRowTable listed;
        a().RDB->DepLoadReport(listed);
        posting.Dtable = &listed;
        posting.reportDateText = QStringLiteral("2026-12-16");
        ASSERT_TRUE(posting.Continue1_Action());
        ASSERT_TRUE(posting.committed());
    }
    EXPECT_EQ(CentsValue(family(20, QStringLiteral("Family_Amt"))), 3250);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM History WHERE HistoryID = 20")), 2);

    // Now the family goes, with the balance its question names.
    ui().answers = {QStringLiteral("Delete Now...")};
    w.DeleteFamily->click();
    ASSERT_EQ(ui().questions.size(), 1);
    EXPECT_TRUE(ui().questions[0].explanation.contains(QStringLiteral("balance of 32.50")));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Families WHERE FamilyID = 20")), 0);

    // A new household is given the number 20 at this window: it is told of the old household's
    // history, which the History window would show as its own, and starts with nothing else.
    w.FamilyIDEF->setText(QStringLiteral("20"));
    w.LastEf->setText(QStringLiteral("Newman"));
    ui().questions.clear();
    ui().answers = {QStringLiteral("Add Family")};
    w.AddFamily->click();
    ASSERT_EQ(ui().questions.size(), 1);
    EXPECT_EQ(ui().questions[0].message,
              QStringLiteral("The family ID 20 still has 2 history rows from an account or family that was deleted."));
    ASSERT_EQ(count(QStringLiteral("SELECT count(*) FROM Families WHERE FamilyID = 20 AND Last = 'Newman'")), 1);
    EXPECT_EQ(CentsValue(family(20, QStringLiteral("Family_Amt"))), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Meal WHERE MealID = 'F20'")), 0);
    EXPECT_EQ(CentsValue(family(10, QStringLiteral("Family_Amt"))), 700);
}

// An account linked to a family through the Account Manager's FamilyID box, without standing in
// the family's member list, is unlinked by the family's delete too (and never deleted with it,
// since the question did not list it): a household given the number later does not pay its
// lunches.
TEST_F(FamilyManager, AFamilyDeleteUnlinksEveryAccountThatNamesTheFamily)
{
    for (const bool remove : {false, true}) {
        SCOPED_TRACE(remove);
        exec(QStringLiteral("DELETE FROM Families WHERE FamilyID = 20"));
        exec(QStringLiteral("DELETE FROM Students WHERE ID IN (103, 104)"));
        addFamily(20, QStringLiteral("Young"), QStringLiteral("1:103:"), {{"First", "Pat"}});
        addStudent(103, QStringLiteral("Young"), QStringLiteral("Cy"), {{"FamilyID", 20}});
        addStudent(104, QStringLiteral("Linked"), QStringLiteral("Lu"), {{"FamilyID", 20}, {"Balance", 6}});
        Families& w = open();
        openFamily(w, QStringLiteral("20"));
        ASSERT_EQ(rows(w.ListStudents), QStringList{"103 Cy Young"});
        w.RemoveStudents->setChecked(remove);
        ui().answers = {QStringLiteral("Delete Now...")};
        w.DeleteFamily->click();
        ASSERT_EQ(count(QStringLiteral("SELECT count(*) FROM Families WHERE FamilyID = 20")), 0);
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Students WHERE ID = 103")), remove ? 0 : 1);
        EXPECT_EQ(students(104, QStringLiteral("FamilyID")), QStringLiteral("0"));
        EXPECT_EQ(CentsValue(students(104, QStringLiteral("Balance"))), 600);
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Students WHERE FamilyID = 20")), 0);

        // The number given to a new household: no account names it.
        w.FamilyIDEF->setText(QStringLiteral("20"));
        w.LastEf->setText(QStringLiteral("Newman"));
        w.AddFamily->click();
        ASSERT_EQ(count(QStringLiteral("SELECT count(*) FROM Families WHERE FamilyID = 20 AND Last = 'Newman'")), 1);
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Students WHERE FamilyID = 20")), 0);
        offscreen::deleteWorkingWindows();
        settle();
    }
}

// On the server, another station's family deposit whose statement is still open when the delete
// runs (stored at its deposit window or a family-mode till) is either seen by the delete, which
// then stops and says so, or finds no family: it is never left pending under the deleted
// household's number for the next household given it.
// A delete while another station posts is refused in one box, the posting lock's own.
TEST_F(FamilyManager, ADeleteWhileAnotherStationPostsIsRefusedInOneBox)
{
    if (!onServer())
        GTEST_SKIP() << "one program per data file: no other station posts";
    Families& w = open();
    openFamily(w, QStringLiteral("20"));
    auto poster = otherStation();
    ASSERT_TRUE(poster && poster->trySessionLock(VRN::PostingLockKey));
    ASSERT_TRUE(poster->execute(QStringLiteral("UPDATE Students SET Track = -1 WHERE ID = -1")));
    ui().messages.clear();
    ui().answers = {QStringLiteral("Delete Now...")};
    w.DeleteFamily->click();
    ASSERT_EQ(ui().messages.size(), 1) << ui().messages.join('|').toStdString();
    EXPECT_TRUE(ui().messages[0].startsWith(QStringLiteral("The data file is locked at this time.")))
        << ui().messages[0].toStdString();
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Families WHERE FamilyID = 20")), 1);
    ASSERT_TRUE(poster->execute(QStringLiteral("UPDATE Students SET Track = 0 WHERE ID = -1")));
    poster->releaseSessionLock(VRN::PostingLockKey);
}

TEST_F(FamilyManager, ADepositStoredAtAnotherStationWhileTheDeleteRunsStopsIt)
{
    if (!onServer())
        GTEST_SKIP() << "row holds across stations are the server's";
    exec(QStringLiteral("UPDATE Families SET Family_Amt = 0 WHERE FamilyID = 20"));
    const qint64 key = scalar(QStringLiteral("SELECT rowid FROM Families WHERE FamilyID = 20")).toLongLong();
    auto other = otherStation();
    ASSERT_TRUE(other);
    Families& w = open();
    openFamily(w, QStringLiteral("20"));
    // The other station's deposit, as its deposit window stores one for the household it shows,
    // is in its statement when the delete is answered; that station commits a moment later.
    std::thread commit;
    ui().answers = {QStringLiteral("Delete Now...")};
    ui().whileAsking = [&](const platform::Question&) {
        ASSERT_TRUE(other->execute(QStringLiteral("BEGIN")));
        ASSERT_TRUE(other->execute(
            QStringLiteral("INSERT INTO Meal (MealAmt, MealName, MealType, MealID) SELECT CAST(? AS TEXT), "
                           "CAST(? AS TEXT), CAST('D' AS TEXT), 'F' || CAST(CAST(FamilyID AS BIGINT) AS TEXT) "
                           "FROM Families WHERE rowid = ? FOR KEY SHARE"),
            {QStringLiteral("25.00"), QStringLiteral("Young, Pat"), key}))
            << other->errorMessage().toStdString();
        commit = std::thread([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(400));
            other->execute(QStringLiteral("COMMIT"));
        });
    };
    w.DeleteFamily->click();
    ui().whileAsking = nullptr;
    if (commit.joinable())
        commit.join();
    EXPECT_TRUE(ui().lastMessage().startsWith(QStringLiteral("Since you were asked, a deposit was stored for this "
                                                             "family. The family 20 has 1 pending deposit")))
        << ui().lastMessage().toStdString();
    EXPECT_EQ(ui().messages.size(), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Families WHERE FamilyID = 20")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Meal WHERE MealID = 'F20'")), 1);
    EXPECT_EQ(students(103, QStringLiteral("FamilyID")), QStringLiteral("20"));
    EXPECT_EQ(w.OpenFamilyRecord, QStringLiteral("20"));
}

}  // namespace

namespace {

// The office gives the open family another number meanwhile: the save writes nothing (its members
// are linked by the number) and says what became of the family, not that it may be gone.
TEST_F(FamilyManager, ASaveOfAFamilyRenumberedSinceItWasOpenedSaysItsNumberNow)
{
    auto other = otherStation();
    ASSERT_TRUE(other);
    Families& w = open();
    openFamily(w, QStringLiteral("20"));
    w.AddressEF->setText(QStringLiteral("typed"));
    ASSERT_TRUE(other->execute(QStringLiteral("UPDATE Families SET FamilyID = 21 WHERE FamilyID = 20")));
    ASSERT_TRUE(other->execute(QStringLiteral("UPDATE Students SET FamilyID = 21 WHERE FamilyID = 20")));
    const QString before = dump(QStringLiteral("Families")) + dump(QStringLiteral("Students"));
    ui().messages.clear();
    w.AddFamily->click();
    EXPECT_EQ(ui().messages, QStringList{QStringLiteral("The family 20 is now numbered 21; nothing was saved. Please "
                                                        "open it under 21 and save your changes there. The form still "
                                                        "holds what you entered.")});
    EXPECT_EQ(dump(QStringLiteral("Families")) + dump(QStringLiteral("Students")), before);
    EXPECT_EQ(w.AddressEF->text(), QStringLiteral("typed"));
}

// The families restored from their own backup while a family is open: the family keeps its key,
// so its save goes on; the names the restore put back are asked about as the restore's, never
// told as another family's, and a family the backup does not hold is told as restored away.
TEST_F(FamilyManager, ASaveAfterTheFamiliesAreRestoredFromTheirBackupAsksAsTheRestores)
{
    exec(QStringLiteral("DELETE FROM Families WHERE FamilyID = 0"));  // the fixture's stray row, no family
    const auto guard = TableBackups::windowClosedAtEnd();
    const QString backup =
        TableBackups::backUp(ui(), QStringLiteral("Families"), documentsFolder() + QStringLiteral("/tables"));
    ASSERT_FALSE(backup.isEmpty());
    auto other = otherStation();
    ASSERT_TRUE(other);
    // A household added since the backup is gone with the restore: told so at its delete.
    addFamily(30, QStringLiteral("Ames"), QStringLiteral("0:"));
    Families& w = open();
    openFamily(w, QStringLiteral("30"));
    TableBackups::restore(ui(), QStringLiteral("Families"), backup, QStringLiteral("30 Ames"));
    ui().answers.push_back(QStringLiteral("Delete Now..."));
    w.DeleteFamily->click();
    EXPECT_EQ(ui().messages, QStringList{QStringLiteral("The families were restored from a backup since you opened this "
                                                        "family, and the backup holds no family 30; nothing was deleted.")});
    EXPECT_TRUE(ui().questions.isEmpty());
    ui().answers.clear();
    ui().messages.clear();

    ASSERT_TRUE(other->execute(QStringLiteral("UPDATE Families SET Last = 'Young-Ames' WHERE FamilyID = 20")));
    openFamily(w, QStringLiteral("20"));
    ASSERT_EQ(w.LastEf->text(), QStringLiteral("Young-Ames"));
    TableBackups::restore(ui(), QStringLiteral("Families"), backup);

    w.PhoneEF->setText(QStringLiteral("555-0101"));
    ui().answers.push_back(QStringLiteral("Keep Theirs"));
    w.AddFamily->click();
    ASSERT_EQ(ui().questions.size(), 1);
    EXPECT_EQ(ui().questions.first().message, QStringLiteral("This family was restored from a backup since you opened it."));
    EXPECT_TRUE(ui().questions.first().explanation.startsWith(QStringLiteral("Changed by the restore: Last.")))
        << ui().questions.first().explanation.toStdString();
    EXPECT_TRUE(ui().messages.isEmpty()) << ui().messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(family(20, QStringLiteral("Phone")) + QLatin1Char(' ') + family(20, QStringLiteral("Last")),
              QStringLiteral("555-0101 Young"));
}

// The Youngs' number 20 was given to the Coles after the backup; the Family Manager shows the
// Coles as the office restores the families: the Coles are gone and the Youngs are back under
// their own key. A phone typed for the Coles is never saved on the Youngs.
TEST_F(FamilyManager, ASaveForAHouseholdARestoreTookAwayWritesOnNobody)
{
    exec(QStringLiteral("DELETE FROM Families WHERE FamilyID = 0"));  // the fixture's stray row, no family
    const auto guard = TableBackups::windowClosedAtEnd();
    const QString backup =
        TableBackups::backUp(ui(), QStringLiteral("Families"), documentsFolder() + QStringLiteral("/tables"));
    ASSERT_FALSE(backup.isEmpty());
    exec(QStringLiteral("DELETE FROM Families WHERE FamilyID = 20"));
    exec(QStringLiteral("UPDATE Students SET FamilyID = 0 WHERE FamilyID = 20"));
    addFamily(20, QStringLiteral("Cole"), QStringLiteral("0:"), {{"First", "Di"}});
    Families& w = open();
    openFamily(w, QStringLiteral("20"));
    ASSERT_EQ(w.LastEf->text(), QStringLiteral("Cole"));
    TableBackups::restore(ui(), QStringLiteral("Families"), backup, QStringLiteral("20 Cole, Di"));
    w.PhoneEF->setText(QStringLiteral("555-0101"));
    w.AddFamily->click();
    EXPECT_EQ(ui().messages, QStringList{QStringLiteral("The families were restored from a backup since you opened this "
                                                        "family, and the backup holds Young, Pat under 20; nothing was "
                                                        "saved. The form still holds what you entered.")});
    EXPECT_TRUE(ui().questions.isEmpty());
    EXPECT_EQ(w.PhoneEF->text(), QStringLiteral("555-0101"));
    EXPECT_EQ(family(20, QStringLiteral("Last")) + QLatin1Char(' ') + family(20, QStringLiteral("Phone")),
              QStringLiteral("Young "));
}

}  // namespace
