// Connecting to the shared server at start-up.
#include "store/vrn.h"

#include "app/app.h"
#include "app/app_shell.h"
#include "platform/db/pg_connection.h"

#include <QFile>
#include <QRegularExpression>

namespace {

// Opens the database at start-up from the first two lines of a text file, the host and then the
// port. ServerStartup tries the host with port 0, and only when that fails reads the file again
// and tries the port written there. Every way out leaves a connection object in RBData, connected
// or not. Success also sets OpenFlag before finishOpen runs; failure leads to the connect window,
// if there is a shell, or to quitting.
struct ConnectScript {
    bool readable = false;
    QString host;
    QString portLine;
};

ConnectScript readScript()
{
    ConnectScript s;
    QFile f(app().paths().programFile(QStringLiteral("ConnectScript.txt")));
    if (!f.open(QIODevice::ReadOnly))
        return s;
    // The two-character line end stands first in the pattern so that it counts as one break;
    // otherwise a host and port separated by it would have an empty line between them and the port
    // would be lost.
    const QStringList lines = QString::fromUtf8(f.readAll()).split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    s.readable = true;
    // value() gives an empty string for a line that is not there, so an empty file still counts as
    // readable.
    s.host = lines.value(0);
    s.portLine = lines.value(1);
    return s;
}

db::PgConnection::Parameters parameters(const QString& host, int port)
{
    App& a = app();
    db::PgConnection::Parameters p;
    p.database = a.RdbDataFile;
    p.host = host;
    p.port = port;
    p.user = a.station().ServerUser;
    p.password = a.station().ServerPassword;
    p.caFile = a.station().ServerCAFile;
    return p;
}

}  // namespace

// Takes the number at the start of the line and ignores the rest: "5433 main" gives 5433 and
// "5433.9" is cut to 5433. No leading number, a negative one or one above 65535 gives 0, the port
// of the first attempt.
int VRN::readPort(const QString& line)
{
    static const QRegularExpression number(QStringLiteral("^\\s*([+-]?\\d*\\.?\\d*)"));
    const QString text = number.match(line).captured(1);
    const double value = text.toDouble();
    if (value > 65535 || value < 0)
        return 0;
    return static_cast<int>(value);
}

bool VRN::ServerStartup()
{
    App& a = app();
    auto connection = std::make_unique<db::PgConnection>();
    ConnectScript script = readScript();
    if (!script.readable) {
        RBData = std::move(connection);
        if (a.shell())
            a.shell()->showConnect(QString());
        return false;
    }
    bool connected = connection->connect(parameters(script.host, 0));
    if (!connected) {
        // A fresh object, so the error code and message read below belong to the second attempt
        // alone.
        connection = std::make_unique<db::PgConnection>();
        script = readScript();
        if (!script.readable) {
            RBData = std::move(connection);
            if (a.shell())
                a.shell()->showConnect(QString());
            return false;
        }
        connected = connection->connect(parameters(script.host, readPort(script.portLine)));
    }
    if (!connected) {
        // Both are copied out before the move, which leaves connection null.
        const qint64 code = connection->errorCode();
        const QString message = connection->errorMessage();
        RBData = std::move(connection);
        if (code == db::PgConnection::WrongHostOrPort) {
            const QChar cr(13);
            a.ui().message(message + cr + QString::number(code) + cr +
                           QStringLiteral("I think the host or the port is the problem. Lets try to fix it."));
            a.ui().beep();
            if (a.shell())
                a.shell()->showConnect(script.host);
            return false;
        }
        a.ui().message(QStringLiteral(
            "The database couldn't be opened. Check to see if the SQL server is running and try running the Cantora "
            "program again. A new database can be created with the Utilities program. Ask your system administrator "
            "for help or call Norvex if you need help."));
        a.quit();
        return false;
    }
    // The program's clock times the attempts to connect again after a loss.
    connection->setClock([] { return app().clock().now(); });
    RBData = std::move(connection);
    RBData->execute(QStringLiteral("SET AUTOCOMMIT TO ON;"));
    a.OpenFlag = true;
    a.finishOpen();
    return false;
}
