// The restore's plan without a data file or a window: what each number inside a row names now.
#include "store/table_restore_plan.h"

#include <gtest/gtest.h>

namespace {

using namespace TableRestorePlan;

// Now: Bo (key 11) holds 501, Di (key 14) 101, Ann (12) 103; household Jones (key 21) is 68,
// Smith (key 24) 57.
Named office()
{
    Named n;
    n.accounts.add({11, QStringLiteral("501"), {QStringLiteral("Adams"), QStringLiteral("Bo")}});
    n.accounts.add({14, QStringLiteral("101"), {QStringLiteral("Cole"), QStringLiteral("Di")}});
    n.accounts.add({12, QStringLiteral("103"), {QStringLiteral("Baker"), QStringLiteral("Ann")}});
    n.households.add({21, QStringLiteral("68"), {QStringLiteral("Jones"), QString()}});
    n.households.add({24, QStringLiteral("57"), {QStringLiteral("Smith"), QStringLiteral("Al")}});
    return n;
}

TEST(RestorePlan, EachNumberInsideARowNamesTheRecordItNamedAtTheBackup)
{
    const Named now = office();
    const std::optional<QString> none;
    const struct Case {
        const char* shape;
        Naming naming;
        QString value;
        std::optional<QString> keys;  // none: the file carries no keys that count here
        QString name;
        QString stored;  // the value written
        bool leftOut;
        QStringList unlinked;
    } cases[] = {
        {"entry of a child renumbered", Naming::Entry, "101", QString("11"), "Adams, Bo", "501", false, {}},
        {"entry of a household renumbered", Naming::Entry, "F57", QString("21"), "Jones", "F68", false, {}},
        {"entry of a child gone", Naming::Entry, "104", QString("13"), "Dunn, Ed", "104", true, {}},
        {"entry of a bulk account", Naming::Entry, "-4", QString(""), "Bulk", "-4", false, {}},
        {"entry the backup knew no account for", Naming::Entry, "777", QString(""), "Fox, Fay", "777", false, {}},
        {"older file: the holder's own entry", Naming::Entry, "101", none, "Cole, Di", "101", false, {}},
        {"older file: any case and quotes", Naming::Entry, "101", none, "COLE, D'i", "101", false, {}},
        {"older file: another's entry", Naming::Entry, "101", none, "Adams, Bo", "101", true, {}},
        {"older file: no name to compare", Naming::Entry, "101", none, "", "101", false, {}},
        {"older file: nobody holds it", Naming::Entry, "301", none, "Fox, Fay", "301", false, {}},
        {"older file: a family deposit", Naming::Entry, "F57", none, "Smith Family", "F57", false, {}},
        {"older file: another family's deposit", Naming::Entry, "F57", none, "Jones Family", "F57", true, {}},
        {"child of a household renumbered", Naming::Household, "57", QString("21"), "", "68", false, {}},
        {"child of a household gone", Naming::Household, "57", QString("22"), "", "0", false, {"57"}},
        {"child of no household", Naming::Household, "0", QString(""), "", "0", false, {}},
        {"older file: a child's household", Naming::Household, "57", none, "", "57", false, {}},
        {"members renumbered and gone", Naming::Members, "3:101:102:104:", QString("11:12:13"), "", "2:501:103:", false,
         {"104"}},
        {"members unchanged", Naming::Members, "2:501:103:", QString("11:12"), "", "2:501:103:", false, {}},
        {"older file: members", Naming::Members, "2:101:102:", none, "", "2:101:102:", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shape);
        const Reached got = reach(c.naming, c.value, c.keys, c.name, now);
        EXPECT_EQ(got.value, c.stored);
        EXPECT_EQ(got.leftOut, c.leftOut);
        EXPECT_EQ(got.unlinked, c.unlinked);
    }
}

// What a backup writes beside the numbers is what the restore reads back.
TEST(RestorePlan, TheKeysABackupWritesAreTheOnesARestoreReads)
{
    const Named now = office();
    EXPECT_EQ(referenceKeys(Naming::Entry, QStringLiteral("501"), now), QStringLiteral("11"));
    EXPECT_EQ(referenceKeys(Naming::Entry, QStringLiteral("F68"), now), QStringLiteral("21"));
    EXPECT_EQ(referenceKeys(Naming::Entry, QStringLiteral("-4"), now), QString());
    EXPECT_EQ(referenceKeys(Naming::Household, QStringLiteral("0"), now), QString());
    EXPECT_EQ(referenceKeys(Naming::Members, QStringLiteral("3:501:999:103:"), now), QStringLiteral("11:0:12"));
    const Reached back = reach(Naming::Members, QStringLiteral("3:501:999:103:"), QStringLiteral("11:0:12"), {}, now);
    EXPECT_EQ(back.value, QStringLiteral("2:501:103:"));
    EXPECT_EQ(back.unlinked, QStringList{QStringLiteral("999")});
}

}  // namespace
