// One program per data file: a second program started on a data file that another program has
// open is refused at its start, and the data file is free again once that program has died.
#include "app/station_settings.h"
#include "store/vrn.h"
#include "support/app_fixture.h"
#include "support/child_process.h"
#include "support/wait.h"

#include <QProcess>
#include <cstdio>

namespace {

// The other program: starts on the data file of the given program folder and stays open until
// it is killed.
class OtherProgram : public AppFixture {
public:
    void TestBody() override {}
    int run(const QStringList& args)
    {
        a().setPaths(platform::Paths(args.value(0), args.value(1)));
        a().Event_Open();
        std::printf("%s\n", a().OpenFlag && !a().ending() ? "open" : "refused");
        std::fflush(stdout);
        char line[16];
        (void)std::fgets(line, sizeof line, stdin);  // until killed
        return 0;
    }
};

[[maybe_unused]] const bool registered = ChildProcess::add("other-program", [](const QStringList& args) {
    OtherProgram program;
    return program.run(args);
});

class OneProgram : public AppFixture {};

TEST_F(OneProgram, ASecondProgramOnTheDataFileIsRefusedUntilTheFirstHasEnded)
{
    if (onServer())
        GTEST_SKIP() << "the lock is the data file's; stations share a server by design";
    StationSettings s;
    s.SchoolName = QStringLiteral("Hill School");
    s.InstallationKey = QByteArray(32, '\x33');
    ASSERT_TRUE(s.save(programFile(QLatin1String(StationSettings::FileName))));
    openNewDataFile();
    exec(QStringLiteral("INSERT INTO Meal (MealType, MealID, MealAmt) VALUES ('D', '101', '5.00')"));
    a().RDB->CloseNewData();

    QProcess other;
    other.setProgram(QCoreApplication::applicationFilePath());
    other.setArguments(ChildProcess::arguments("other-program", {programFolder(), documentsFolder()}));
    other.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    other.start();
    ASSERT_TRUE(waitUntil([&] { return other.canReadLine() || other.state() == QProcess::NotRunning; }));
    ASSERT_EQ(QString::fromUtf8(other.readLine()).trimmed(), QStringLiteral("open"));
    const QString before = runSqlite3(programFile(QStringLiteral("ZRD2011.vrn")), QStringLiteral(".dump"));

    a().Event_Open();
    EXPECT_TRUE(a().ending());
    EXPECT_FALSE(a().RDB->isOpen());
    ASSERT_EQ(ui().messages.size(), 1) << ui().messages.join('\n').toStdString();
    EXPECT_TRUE(ui().messages[0].contains(QStringLiteral("is already in use by another copy of this program")))
        << ui().messages[0].toStdString();
    EXPECT_EQ(runSqlite3(programFile(QStringLiteral("ZRD2011.vrn")), QStringLiteral(".dump")), before);

    // A program that dies (killed, a power cut) leaves nothing held.
    other.kill();
    ASSERT_TRUE(other.waitForFinished(10000));
    EXPECT_TRUE(a().lockDataFile());
}

}  // namespace
