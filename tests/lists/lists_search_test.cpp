// The list wizard's built-in searches and class and grade selections, chosen from their menus.
#include "lists_fixture.h"
#include "ui/progress.h"

namespace {

class ListsSearchTest : public ListsFixture {
protected:
    void SetUp() override
    {
        ListsFixture::SetUp();
        addStudent(1, QStringLiteral("Alone"), QStringLiteral("A"), {{"Balance", 0.5}, {"FamilyID", 0}, {"Teacher", "O'Hara"}});
        addStudent(2, QStringLiteral("Member"), QStringLiteral("B"), {{"Balance", 0}, {"FamilyID", 7}, {"Teacher", "Smith"}});
        addStudent(3, QStringLiteral("Rich"), QStringLiteral("C"), {{"Balance", 5}, {"FamilyID", 7}, {"Teacher", "Smith 2"}});
        addStudent(4, QStringLiteral("Owing"), QStringLiteral("D"), {{"Balance", -1}, {"FamilyID", 0}, {"Grade", "4"}});
        addFamily(7, QStringLiteral("Fam"), QStringLiteral("2:2:3:"), {{"Family_Amt", -20}});
    }
};

TEST_F(ListsSearchTest, DelinquentConsideringTheFamilyShowsTheBalanceThatCounts)
{
    Lists& w = open();
    choose(w.BtnStudentSearch, QStringLiteral("Show All Delinquent consider Family"));
    // 1 (0.50, no family) is taken and dropped again; 3 (5.00) is never taken.
    EXPECT_EQ(column(w.STable, 0), (QStringList{"2", "4"}));
    EXPECT_EQ(column(w.STable, Lists::ColBal), (QStringList{"-20.00", "-1.00"}));
    EXPECT_EQ(w.SearchType->text(), QStringLiteral("Students"));
    EXPECT_EQ(w.Display->text(), QStringLiteral("All Delinquent consider Family"));
    EXPECT_EQ(w.BtnStudentSearch->text(), QStringLiteral("Select Student Search"));
    EXPECT_EQ(w.SearchDisplayed->text(), QStringLiteral("Records on List: 2"));
}

TEST_F(ListsSearchTest, ASearchReplacesTheListEvenWhenItFindsNothing)
{
    Lists& w = open();
    choose(w.BtnFamilySearch, QStringLiteral("Show Accounts with no PIN"));
    EXPECT_EQ(column(w.STable, 0), QStringList{"7"});
    EXPECT_EQ(w.SearchType->text(), QStringLiteral("Families"));
    EXPECT_EQ(w.BtnFamilySearch->text(), QStringLiteral("Select Family Search"));

    choose(w.BtnStudentSearch, QStringLiteral("Show All Adults"));
    EXPECT_EQ(w.STable->ListCount(), 0);
    EXPECT_EQ(ui().beeps, 2);
    EXPECT_EQ(w.SearchType->text(), QStringLiteral("Students"));
    EXPECT_EQ(w.Display->text(), QStringLiteral("All Adults"));
}

// What the progress windows showed: "kind title", once per new title.
class ShownProgress : public ProgressHandle::Display {
public:
    ShownProgress(ProgressHandle& handle, QStringList& seen) : m_handle(handle), m_seen(seen) {}
    void showState(const ProgressState& state, bool) override
    {
        const QString line = (m_handle.kind() == ProgressHandle::Kind::Uploading ? QStringLiteral("uploading ")
                                                                                 : QStringLiteral("progress ")) +
                             state.title;
        if (m_seen.isEmpty() || m_seen.last() != line)
            m_seen << line;
    }

private:
    ProgressHandle& m_handle;
    QStringList& m_seen;
};

TEST_F(ListsSearchTest, DesignatedStudentsKeepTheirCaptionAndCountThemselves)
{
    Lists& w = open();
    QStringList seen;
    ProgressHandle::setDisplayFactory([&seen](ProgressHandle& h) -> std::unique_ptr<ProgressHandle::Display> {
        return std::make_unique<ShownProgress>(h, seen);
    });
    choose(w.BtnStudentSearch, QStringLiteral("Show Designated Students"));
    ProgressHandle::setDisplayFactory({});
    // The search shows the "Uploading..." window under its own title, and no other progress.
    EXPECT_TRUE(seen.contains(QStringLiteral("uploading Finding designated student..."))) << seen.join(" / ").toStdString();
    for (const QString& line : seen)
        EXPECT_TRUE(line.startsWith(QLatin1String("uploading "))) << line.toStdString();
    EXPECT_FALSE(ProgressHandle::sharedUploading().isOpen());
    EXPECT_EQ(column(w.STable, 0), (QStringList{"1", "4", "2"}));
    EXPECT_EQ(w.STable->Cell(2, Lists::ColBal), QStringLiteral("-20.00"));
    EXPECT_EQ(w.Display->text(), QStringLiteral("Designated Students"));
    EXPECT_EQ(w.SearchDisplayed->text(), QStringLiteral("Records on List: 3"));
    EXPECT_EQ(w.BtnStudentSearch->text(), QStringLiteral("Show Designated Students"));
}

TEST_F(ListsSearchTest, ClassAndGradeListExactlyThatName)
{
    Lists& w = open();
    EXPECT_EQ(w.BtnSelectClass->menu()->actions().size(), 2);
    choose(w.BtnSelectClass, QStringLiteral("Smith"));
    EXPECT_EQ(column(w.STable, 0), QStringList{"2"});  // not "Smith 2"
    EXPECT_EQ(w.Display->text(), QStringLiteral("Smith"));
    EXPECT_EQ(w.BtnSelectClass->text(), QStringLiteral("Select Class"));
    choose(w.BtnSelectClass, QStringLiteral("O'Hara"));
    EXPECT_EQ(column(w.STable, 0), QStringList{"1"});
    choose(w.BtnSelectGrade, QStringLiteral("3"));
    EXPECT_EQ(w.STable->ListCount(), 0);
    EXPECT_EQ(ui().beeps, 2);
    EXPECT_EQ(w.Display->text(), QStringLiteral("3"));
    choose(w.BtnSelectGrade, QStringLiteral("4"));
    EXPECT_EQ(column(w.STable, 0), QStringList{"4"});
    EXPECT_EQ(w.BtnSelectGrade->text(), QStringLiteral("Select Grade"));
}

}  // namespace
