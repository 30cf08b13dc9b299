// The account form's save, the delete question's look-up and the ID checks, on both back ends.
#include "store/store_fixture.h"

namespace {

class AccountFormStore : public StoreFixture {
protected:
    // The account form's save of the account that has the number now, as the form loads it.
    VRN::FormSaved::Result save(qint64 id, const VRN::FormEdit& edit, VRN::OnChangedElsewhere onChanged)
    {
        return rdb()
            .SaveRecordEdit(VRN::AccountRef(rdb().AccountKey(id).value_or(0), id), VRN::accountFormColumns(), edit,
                            onChanged, QStringLiteral("SaveOpenRecord"))
            .result;
    }
};

TEST_F(AccountFormStore, SaveWritesOnlyWhatTheFormEditsExactlyAsTyped)
{
    addStudent(25, "Old", "Name",
               {{"Balance", "12.5"}, {"Ala_Carte", "3"}, {"Deposit_Total", "40"}, {"Last_Deposit", "20"},
                {"Last_Deposit_Date", "2026-12-01"}, {"Last_Transaction_Date", "2026-12-15"}, {"Lunches", 7},
                {"Breakfasts", 2}, {"Milks", 3}, {"Snacks", 1}, {"Extra", "2026-12-16:L1"}, {"Marked", "M"},
                {"Status", "F"}, {"Teacher", "Smith"}});
    const auto loaded = rdb().AccountFormStored("25");
    ASSERT_TRUE(loaded);
    // Another station posts a lunch while the form is open.
    exec("UPDATE Students SET Balance = 9.95, Lunches = 8 WHERE ID = 25");
    // The form's values in the order of its columns: Address, Block_Activity, City, FamilyID,
    // First, Grade, Last, Note, Phone, Pin, State, Status, Teacher, Track, Zip, Email,
    // EnrollmentDate, BirthDate.
    VRN::FormEdit edit;
    edit.loaded = *loaded;
    edit.values = {"1 Elm's Rd", "1*0*0*1*", "St. Paul's", qint64(0), "\"Sunny\" Ann", "", "O'Brien",
                   "Allergic to \"nuts\"; ask Mrs. O'Hara", "", "", "", "R2", "Jones", "", "", "", "", ""};
    edit.changed = QVector<bool>(edit.values.size(), true);
    ASSERT_EQ(save(25, edit, VRN::OnChangedElsewhere::Ask), VRN::FormSaved::Saved);
    EXPECT_EQ(students(25, "Last"), "O'Brien");
    EXPECT_EQ(students(25, "First"), "\"Sunny\" Ann");
    EXPECT_EQ(students(25, "Note"), "Allergic to \"nuts\"; ask Mrs. O'Hara");
    EXPECT_EQ(students(25, "Address"), "1 Elm's Rd");
    EXPECT_EQ(students(25, "City"), "St. Paul's");
    EXPECT_EQ(students(25, "Status"), "R2");
    EXPECT_EQ(students(25, "Block_Activity"), "1*0*0*1*");
    EXPECT_EQ(students(25, "FamilyID"), "0");
    EXPECT_EQ(NumericValue(students(25, "Balance")), 9.95);
    EXPECT_EQ(students(25, "Lunches"), "8");
    EXPECT_EQ(students(25, "Extra"), "2026-12-16:L1");
    EXPECT_EQ(students(25, "Marked"), "M");
    EXPECT_EQ(NumericValue(students(25, "Deposit_Total")), 40);
    EXPECT_EQ(students(25, "Last_Transaction_Date"), "2026-12-15");
}

TEST_F(AccountFormStore, SaveOfAnAccountThatIsGoneWritesNothing)
{
    VRN::FormEdit edit;
    edit.values = QVector<QVariant>(VRN::accountFormColumns().size(), QString());
    edit.values[VRN::accountFormColumns().indexOf("Last")] = "Ghost";
    edit.changed = QVector<bool>(edit.values.size(), true);
    EXPECT_EQ(save(77, edit, VRN::OnChangedElsewhere::Overwrite), VRN::FormSaved::Missing);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Students WHERE Last = ?", {"Ghost"}), 0);
}

TEST_F(AccountFormStore, StandingAndIdChecks)
{
    addStudent(25, "A", "a", {{"Balance", "-3.5"}});
    addFamily(30, "Fam", "0");
    rdb().AddMealRecord("L", "Meal", "25", "A, a", 1, "2026/12/16", 1, "");
    rdb().AddMealRecord("D", "5", "25", "A, a", 1, "2026/12/16", 2, "");
    rdb().AddMealRecord("L", "Meal", "250", "B, b", 1, "2026/12/16", 3, "");
    const auto standing = rdb().GetAccountStanding("25");
    ASSERT_TRUE(standing);
    EXPECT_EQ(standing->balanceCents, -350);
    EXPECT_EQ(standing->pendingEntries, 2);
    EXPECT_FALSE(rdb().GetAccountStanding("26"));
    EXPECT_TRUE(rdb().StudentIdUsed(25));
    EXPECT_FALSE(rdb().StudentIdUsed(30));
    EXPECT_TRUE(rdb().FamilyIdUsed(30));
    EXPECT_FALSE(rdb().FamilyIdUsed(25));
}

}  // namespace
