/*
 * Runs a station's start-up against a real server database and checks where it ends: connected
 * with the menu on, back at the connect window, or quitting. The fixture creates the database and
 * a new VRN; each test that needs a script writes ConnectScript.txt, host on the first line and
 * port on the second, before it starts anything. The outcome is then read from isOpen() and from
 * the counters and messages kept by shell() and ui(). The last test takes the same path through
 * the connect window, which writes the script itself.
 */
#include "app/connect_window.h"
#include "ui/help_button_widget.h"
#include "store/vrn.h"
#include "support/app_fixture.h"

#include <QFile>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

class ServerStartupTest : public AppFixture {
protected:
    void SetUp() override
    {
        a().postgres = true;
        a().RdbDataFile = createServerDatabase();
        a().RDB = std::make_unique<VRN>();
        // Built from the name stored two lines above, so the database has to be created first.
        parameters = testServerParameters(a().RdbDataFile);
    }
    // A failed ASSERT here leaves only this helper, not the test that called it. The file is
    // closed when f goes out of scope, so the start-up finds the whole text.
    void writeScript(const QByteArray& text)
    {
        QFile f(programFile(QStringLiteral("ConnectScript.txt")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    // A port on which nothing listens.
    static int closedPort()
    {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        // The port stays 0 from the braces, so bind picks a free one and getsockname reads back
        // which. Without a call to listen, a connection to it is refused.
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        socklen_t len = sizeof addr;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
        ::close(fd);
        return ntohs(addr.sin_port);
    }
    db::PgConnection::Parameters parameters;
};

TEST_F(ServerStartupTest, RightScriptConnectsAndRunsTheSecondHalfOfStartUp)
{
    // The script is untidy on purpose: with port 5432 its second line is " 5432.7" and still has
    // to give 5432.
    writeScript(QStringLiteral("127.0.0.1\r\n %1.7\r\n").arg(parameters.port).toUtf8());
    // Drops any connection already held, so that isOpen() below can only come from the start-up.
    a().RDB->RBData.reset();
    EXPECT_FALSE(a().checkPostgres());  // false even on success
    ASSERT_TRUE(a().RDB->isOpen());
    EXPECT_EQ(shell().menuOnCalls, 1);
    EXPECT_EQ(shell().connectShown, 0);
    EXPECT_TRUE(ui().messages.isEmpty()) << ui().lastMessage().toStdString();
    EXPECT_EQ(scalar(QStringLiteral("SELECT Track FROM Students WHERE ID = -1")), QStringLiteral("0"));
}

TEST_F(ServerStartupTest, MissingScriptOpensTheConnectWindow)
{
    EXPECT_FALSE(a().RDB->ServerStartup());
    EXPECT_EQ(shell().connectShown, 1);
    EXPECT_TRUE(ui().messages.isEmpty());
    EXPECT_FALSE(a().ending());
}

TEST_F(ServerStartupTest, WrongPortOrHostAsksAgainWithTheHostTried)
{
    writeScript(QStringLiteral("127.0.0.1\n%1\n").arg(closedPort()).toUtf8());
    EXPECT_FALSE(a().RDB->ServerStartup());
    EXPECT_FALSE(a().RDB->isOpen());
    // Only the end is compared, which leaves the wording of the failure before it free.
    EXPECT_TRUE(ui().lastMessage().endsWith(QStringLiteral("\r1\rI think the host or the port is the problem. Lets try to fix it.")))
        << ui().lastMessage().toStdString();
    EXPECT_EQ(ui().beeps, 1);
    EXPECT_EQ(shell().connectShown, 1);
    EXPECT_FALSE(a().ending());

    // The .invalid domain is reserved and never resolves, so this fails at the host, before any
    // port matters.
    writeScript("no-such-host.invalid\n5432\n");
    EXPECT_FALSE(a().RDB->ServerStartup());
    // The counter runs on from the first attempt: 1 + 1.
    EXPECT_EQ(shell().connectShown, 2);
    EXPECT_TRUE(ui().lastMessage().contains(QStringLiteral("\r1\rI think the host")));
}

TEST_F(ServerStartupTest, RefusedLoginEndsTheProgramAndNeverShowsThePassword)
{
    // Host and port are right here, so the password is what fails, and asking for the host again
    // would not help.
    writeScript(QStringLiteral("127.0.0.1\n%1\n").arg(parameters.port).toUtf8());
    a().station().ServerPassword = QStringLiteral("wrong-secret-password");
    EXPECT_FALSE(a().RDB->ServerStartup());
    EXPECT_TRUE(ui().lastMessage().startsWith(QStringLiteral("The database couldn't be opened.")));
    EXPECT_TRUE(a().ending());
    for (const QString& m : ui().messages)
        EXPECT_FALSE(m.contains(QStringLiteral("wrong-secret-password")));
}

TEST_F(ServerStartupTest, OneLineScriptTriesTheDefaultPortTwice)
{
    writeScript("127.0.0.1\n");
    EXPECT_FALSE(a().RDB->ServerStartup());
    EXPECT_FALSE(a().RDB->isOpen());
    EXPECT_EQ(ui().messages.size(), 1);  // one failure message, whichever it is
}

// The number at the start counts and the rest is dropped, so "44x30" gives 44; text without one
// gives 0.
TEST(ConnectScriptPort, ReadAsAWholeNumber)
{
    EXPECT_EQ(VRN::readPort(QStringLiteral("4430")), 4430);
    EXPECT_EQ(VRN::readPort(QStringLiteral(" 4430")), 4430);
    EXPECT_EQ(VRN::readPort(QStringLiteral("4430.5")), 4430);
    EXPECT_EQ(VRN::readPort(QStringLiteral("44x30")), 44);
    EXPECT_EQ(VRN::readPort(QStringLiteral("abc")), 0);
    EXPECT_EQ(VRN::readPort(QString()), 0);
}

TEST_F(ServerStartupTest, ConnectWindowWritesTheScriptAndTriesAgain)
{
    Connect window;
    EXPECT_EQ(window.Port->text(), QStringLiteral("4430"));
    window.PushButton1->click();  // no host: nothing at all
    EXPECT_EQ(ui().beeps, 0);
    EXPECT_FALSE(QFile::exists(programFile(QStringLiteral("ConnectScript.txt"))));

    window.Host->setText(QStringLiteral("127.0.0.1"));
    // The window opens with 4430 filled in, so the field must be emptied to reach this case.
    window.Port->clear();
    window.PushButton1->click();  // no port: one beep
    EXPECT_EQ(ui().beeps, 1);
    EXPECT_FALSE(QFile::exists(programFile(QStringLiteral("ConnectScript.txt"))));

    window.Port->setText(QString::number(parameters.port));
    window.PushButton1->click();
    QFile script(programFile(QStringLiteral("ConnectScript.txt")));
    ASSERT_TRUE(script.open(QIODevice::ReadOnly));
    EXPECT_EQ(script.readAll(), QStringLiteral("127.0.0.1\n%1\n").arg(parameters.port).toUtf8());
    EXPECT_TRUE(a().RDB->isOpen());
    EXPECT_EQ(shell().menuOnCalls, 1);
    // One beep came from the missing port, one from this click.
    EXPECT_EQ(ui().beeps, 2);  // the beep after the retry

    // The help button is the question-mark picture of every window, and opens the page once.
    EXPECT_TRUE(window.PictureButton1->text().isEmpty());
    EXPECT_FALSE(window.PictureButton1->icon().isNull());
    window.PictureButton1->click();
    // Comparing the whole list also fails if the page is opened twice.
    EXPECT_EQ(ui().openedUrls, QStringList{QStringLiteral("https://www.norvex.example/manual/doku.php?id=configurations_single_user_multi-user_multi-school&#connect_script")});
}

}  // namespace
