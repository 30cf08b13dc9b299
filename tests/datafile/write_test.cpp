#include "store/vrn.h"
#include "support/app_fixture.h"

namespace {

using DataFileWriteTest = AppFixture;

TEST_F(DataFileWriteTest, WriteTestLeavesOneTestRowAndFailsOnAReadOnlyFile)
{
    openNewDataFile();
    VRN& vrn = *a().RDB;
    EXPECT_TRUE(vrn.CheckWriteData());
    EXPECT_TRUE(vrn.CheckWriteData());
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM ParentCheck")), QStringLiteral("1"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT Who || ':' || ifnull(Date, '') FROM ParentCheck")), QStringLiteral("test:"));
    vrn.VAC();
    EXPECT_TRUE(ui().messages.isEmpty());
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM ParentCheck")), QStringLiteral("1"));

    // A database that refuses writes (as a read-only file or a read-only server session does)
    // fails the test with a report.
    exec(onServer() ? QStringLiteral("SET default_transaction_read_only = on") : QStringLiteral("PRAGMA query_only = 1"));
    EXPECT_FALSE(vrn.CheckWriteData());
    EXPECT_TRUE(ui().lastMessage().startsWith(QStringLiteral("there is an error in :CheckWriteData")));
}

}  // namespace
