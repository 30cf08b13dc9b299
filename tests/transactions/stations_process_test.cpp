// Stations as processes of their own on one database (the shared server, or one data file), each
// with its own connection, doing what a school's stations do at once: several meal reports over the same entries, a deposit
// report, a till writing entries, a station killed while it posts. After every round the money
// and the entries add up to the cent.
#include "platform/db/pg_connection.h"
#include "platform/db/sqlite_connection.h"
#include "platform/printer.h"
#include "reports/deposit_posting.h"
#include "reports/meal_posting.h"
#include "store/row_table.h"
#include "store/vrn.h"
#include "transactions_fixture.h"
#include "support/child_process.h"
#include "support/station_child.h"
#include "support/wait.h"
#include "ui/progress.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QSet>
#include <cstdio>
#include <cstdlib>

namespace {

// Every entry a round writes carries a date of its own, so that each can be followed into the
// history or the pending list.
QString entryDate(qint64 k)
{
    return QDateTime(QDate(2026, 12, 16), QTime(0, 0)).addSecs(k).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// ---------------------------------------------------------------------------------------------
// The child: one station
// ---------------------------------------------------------------------------------------------

using Stations::hear;
using Stations::say;

// Stops the posting at one entry until the process is killed.
class HoldAtEntry : public ProgressHandle::Display {
public:
    void showState(const ProgressState& state, bool) override
    {
        if (state.title == QLatin1String("Updating Accounts...") && state.value >= 3) {
            say(QStringLiteral("holding"));
            hear();
            std::_Exit(5);  // never told to go on: the test kills it first
        }
    }
};

class Station : public Stations::Child {
public:
    int run(const QStringList& args)
    {
        // "server NAME" or "file PATH", then the role and its values.
        const QString role = args.value(2);
        if (!openDatabase(args))
            return 2;
        App& s = a();
        s.ExternalsLocation = documentsFolder() + QStringLiteral("/ZRExternals/");
        for (const char* sub : {"RptBackup", "Deposit"})
            QDir().mkpath(s.ExternalsLocation + QLatin1String(sub));
        QDir().mkpath(documentsFolder() + QStringLiteral("/print"));
        s.setPrinter(std::make_unique<platform::PdfPrinter>(documentsFolder() + QStringLiteral("/print")));
        s.RatesLunch[3] = QStringLiteral("2.50");
        s.SchoolName = QStringLiteral("Hill School");

        bool ran = true;
        if (role == QLatin1String("meal") || role == QLatin1String("meal-die")) {
            VectorRowTable list;
            s.RDB->MealLoadReport(QStringLiteral("L"), 0, list);
            if (role == QLatin1String("meal-die"))
                ProgressHandle::setDisplayFactory(
                    [](ProgressHandle&) -> std::unique_ptr<ProgressHandle::Display> { return std::make_unique<HoldAtEntry>(); });
            say(QStringLiteral("ready"));
            hear();
            s.Which = QStringLiteral("Lunch Report");
            s.WhichLastReport = 1;
            MealPosting p;
            p.reportType = QStringLiteral("Lunch");
            p.Trans = QStringLiteral("L");
            p.cTable = &list;
            ran = p.ContinueMealReport_Action();
        } else if (role == QLatin1String("deposit")) {
            VectorRowTable list;
            s.RDB->DepLoadReport(list);
            say(QStringLiteral("ready"));
            hear();
            s.Which = QStringLiteral("Deposit");
            s.QEVdeposit = false;
            DepositPosting p;
            p.Dtable = &list;
            p.reportDateText = QStringLiteral("2026-12-16");
            ran = p.Continue1_Action();
        } else if (role == QLatin1String("till")) {
            const qint64 first = args.value(3).toLongLong();
            const qint64 n = args.value(4).toLongLong();
            say(QStringLiteral("ready"));
            hear();
            for (qint64 k = first; k < first + n; ++k)
                if (s.RDB->AddMealRecord(QStringLiteral("L"), QStringLiteral("2.50"), QString::number(101 + k % 40),
                                         QStringLiteral("Doe, Jo"), 1, entryDate(k), k, QString()) <= 0)
                    say(QStringLiteral("question the till could not write entry ") + QString::number(k));
        } else {
            say(QStringLiteral("failed no role ") + role);
            return 3;
        }
        for (QString m : std::as_const(ui().messages))
            say(QStringLiteral("message ") + m.replace(QLatin1Char('\r'), QStringLiteral(" | ")));
        for (const auto& q : std::as_const(ui().questions))
            say(QStringLiteral("question ") + q.message);
        say(ran ? QStringLiteral("ran") : QStringLiteral("refused"));
        return 0;
    }
};

[[maybe_unused]] const bool registered = ChildProcess::add("station", [](const QStringList& args) {
    Station station;
    return station.run(args);
});

// ---------------------------------------------------------------------------------------------
// The test: stations started together, many rounds
// ---------------------------------------------------------------------------------------------

// A station process as the test drives it, line by line.
class StationProcess {
public:
    StationProcess(const QStringList& database, const QStringList& role)
    {
        m_process.setProgram(QCoreApplication::applicationFilePath());
        m_process.setArguments(ChildProcess::arguments("station", database + role));
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start();
    }
    ~StationProcess()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
    // Reads lines until one of these comes (true) or the process ends or the time runs out.
    bool waitFor(const QStringList& wanted, int ms = 30000)
    {
        QDeadlineTimer deadline(ms);
        for (;;) {
            while (m_process.canReadLine()) {
                const QString line = QString::fromUtf8(m_process.readLine()).trimmed();
                lines << line;
                if (wanted.contains(line))
                    return true;
            }
            if (m_process.state() == QProcess::NotRunning || deadline.hasExpired())
                return false;
            m_process.waitForReadyRead(50);
        }
    }
    void go() { m_process.write("go\n"); }
    // Waits for the end of its run; true when it ended by itself and said how its run went.
    bool finish()
    {
        const bool said = waitFor({QStringLiteral("ran"), QStringLiteral("refused")}, 15000);
        m_process.waitForFinished(10000);
        return said && m_process.exitStatus() == QProcess::NormalExit && m_process.exitCode() == 0;
    }
    void kill()
    {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
    QStringList messages() const
    {
        QStringList out;
        for (const QString& l : lines)
            if (l.startsWith(QLatin1String("message ")) || l.startsWith(QLatin1String("question ")) ||
                l.startsWith(QLatin1String("failed ")))
                out << l;
        return out;
    }
    QStringList lines;

private:
    QProcess m_process;
};

class StationProcesses : public TransactionsFixture {
protected:
    db::Connection& c() { return *a().RDB->RBData; }
    // How a station process reaches the database of the test.
    QStringList database() const
    {
        if (onServer())
            return {QStringLiteral("server"), app().RdbDataFile};
        return {QStringLiteral("file"), programFile(app().RdbDataFile)};
    }
    // The server ends a killed station's session, and with it its posting and its lock; a data
    // file is free once the process is gone.
    bool killedStationGone()
    {
        if (!onServer())
            return true;
        return waitUntil([&] {
            return texts(QStringLiteral("SELECT count(*) FROM pg_locks WHERE locktype = 'advisory' AND database = "
                                        "(SELECT oid FROM pg_database WHERE datname = current_database())"))
                       .value(0) == QLatin1String("0");
        });
    }

    qint64 centsOf(const QString& sql)
    {
        qint64 sum = 0;
        auto rows = c().select(sql);
        EXPECT_TRUE(rows) << c().errorMessage().toStdString();
        for (int r = 0; rows && r < rows->rowCount(); ++r)
            sum += CentsValue(db::RecordSet::asText(rows->at(r, 0)));
        return sum;
    }
    QStringList texts(const QString& sql)
    {
        QStringList out;
        auto rows = c().select(sql);
        EXPECT_TRUE(rows) << c().errorMessage().toStdString();
        for (int r = 0; rows && r < rows->rowCount(); ++r)
            out << db::RecordSet::asText(rows->at(r, 0));
        return out;
    }
    // Every entry written so far is either in the history once or still pending, never both.
    void expectEachEntryOnce(const QSet<QString>& written, const QString& historyTrans, const QString& pendingKind)
    {
        const QStringList history =
            texts(QStringLiteral("SELECT MealDate FROM History WHERE Trans = '%1'").arg(historyTrans));
        const QStringList pending =
            texts(QStringLiteral("SELECT MealDate FROM Meal WHERE MealType = '%1'").arg(pendingKind));
        const QSet<QString> posted(history.cbegin(), history.cend());
        const QSet<QString> waiting(pending.cbegin(), pending.cend());
        EXPECT_EQ(posted.size(), history.size()) << "an entry was posted twice (" << historyTrans.toStdString() << ")";
        EXPECT_EQ(waiting.size(), pending.size());
        EXPECT_FALSE(posted.intersects(waiting)) << "a posted entry is still pending (" << historyTrans.toStdString() << ")";
        EXPECT_EQ(posted + waiting, written) << "an entry was lost (" << historyTrans.toStdString() << ")";
    }
};

// The closing words a station may show; anything else (a database error, a deadlock, a question)
// is a fault.
bool expectedMessage(const QString& line)
{
    static const QStringList allowed = {
        QStringLiteral("message The Meal Report was posted successfully."),
        QStringLiteral("message The deposit report was posted successfully."),
        QStringLiteral("message The data file is locked at this time."),
    };
    for (const QString& a : allowed)
        if (line.startsWith(a))
            return true;
    return line.startsWith(QLatin1String("message ")) &&
           (line.contains(QLatin1String("had been posted at another station and")) &&
            line.contains(QLatin1String("so nothing was posted.")));
}

TEST_F(StationProcesses, ManyRoundsOfStationsAtOnceChargeEachEntryOnceAndNeverDeadlock)
{
    for (int id = 101; id <= 140; ++id)
        exec(QStringLiteral("INSERT INTO Students (ID, Last, First, Balance, Status) VALUES (?, 'Doe', 'Jo', '100.00', 'P1')"),
             {id});
    // The Pay-1 lunch price the stations charge, stored as the posting reads it.
    exec(QStringLiteral("INSERT INTO Prefs (PNumber, PValue) VALUES ('104', '2.50')"));
    const qint64 start = centsOf(QStringLiteral("SELECT Balance FROM Students WHERE ID > 0"));
    QSet<QString> meals, deposits;
    qint64 next = 0;
    const QStringList database = this->database();
    QElapsedTimer elapsed;
    elapsed.start();
    int rounds = 0;
    int skippedReports = 0;  // reports that found some of their entries posted elsewhere
    int killed = 0;
    // Bounded: eight rounds, fewer if the machine is slow.
    for (; rounds < 8 && elapsed.elapsed() < 35000; ++rounds) {
        SCOPED_TRACE(rounds);
        // A meal posting takes the accounts one after the other, from the lowest number up.
        for (int i = 0; i < 40; ++i, ++next) {
            exec(QStringLiteral("INSERT INTO Meal (MealType, MealID, MealAmt, MealDate, TransNumber, MealName, MealTrans) "
                                "VALUES ('L', ?, '2.50', ?, ?, 'Doe, Jo', 1)"),
                 {QString::number(101 + i), entryDate(next), next});
            meals << entryDate(next);
        }
        // Deposits listed from the highest number down, to accounts the meals charge.
        for (int i = 0; i < 6; ++i, ++next) {
            exec(QStringLiteral("INSERT INTO Meal (MealType, MealID, MealAmt, MealDate, TransNumber, MealName, MealTrans) "
                                "VALUES ('D', ?, '5.00', ?, ?, 'Doe, Jo', 0)"),
                 {QString::number(140 - 6 * i), entryDate(next), next});
            deposits << entryDate(next);
        }
        const qint64 tillFirst = next;
        next += 10;
        for (qint64 k = tillFirst; k < next; ++k)
            meals << entryDate(k);

        const bool dies = rounds % 2 == 1;
        std::vector<std::unique_ptr<StationProcess>> together;
        for (int m = 0; m < 3; ++m)
            together.push_back(std::make_unique<StationProcess>(
                database, QStringList{dies && m == 0 ? QStringLiteral("meal-die") : QStringLiteral("meal")}));
        together.push_back(std::make_unique<StationProcess>(database, QStringList{QStringLiteral("deposit")}));
        together.push_back(std::make_unique<StationProcess>(
            database, QStringList{QStringLiteral("till"), QString::number(tillFirst), QStringLiteral("10")}));
        // Loaded its list with the others, presses CONTINUE after they have all finished.
        StationProcess late(database, QStringList{QStringLiteral("meal")});
        for (auto& s : together)
            ASSERT_TRUE(s->waitFor({QStringLiteral("ready")})) << s->lines.join('\n').toStdString();
        ASSERT_TRUE(late.waitFor({QStringLiteral("ready")})) << late.lines.join('\n').toStdString();
        std::vector<StationProcess*> ended;
        if (dies && onServer()) {
            // The others press their buttons while a station holds the lock in the middle of its
            // posting: the meal and deposit reports are refused with the lock message at once
            // (never left waiting for its accounts, never a database error), the till goes on.
            StationProcess& holder = *together[0];
            holder.go();
            ASSERT_TRUE(holder.waitFor({QStringLiteral("holding")})) << holder.lines.join('\n').toStdString();
            for (size_t i = 1; i < together.size(); ++i)
                together[i]->go();
            for (size_t i = 1; i < together.size(); ++i) {
                StationProcess& s = *together[i];
                EXPECT_TRUE(s.finish()) << s.lines.join('\n').toStdString();
                ended.push_back(&s);
                if (i <= 3) {
                    EXPECT_EQ(s.lines.value(s.lines.size() - 1), QStringLiteral("refused"));
                    EXPECT_TRUE(s.lines.join('\n').contains(QStringLiteral("message The data file is locked at this time.")))
                        << s.lines.join('\n').toStdString();
                }
            }
            holder.kill();  // killed while it holds the lock and half its posting
            ++killed;
        } else {
            for (auto& s : together)
                s->go();
            for (size_t i = 0; i < together.size(); ++i) {
                StationProcess& s = *together[i];
                if (dies && i == 0 &&
                    s.waitFor({QStringLiteral("holding"), QStringLiteral("ran"), QStringLiteral("refused")}) &&
                    s.lines.last() == QLatin1String("holding")) {
                    s.kill();
                    ++killed;
                    continue;
                }
                EXPECT_TRUE(s.finish()) << s.lines.join('\n').toStdString();
                ended.push_back(&s);
            }
        }
        ASSERT_TRUE(killedStationGone());
        late.go();
        EXPECT_TRUE(late.finish()) << late.lines.join('\n').toStdString();
        ended.push_back(&late);

        for (StationProcess* s : ended)
            for (const QString& m : s->messages()) {
                EXPECT_TRUE(expectedMessage(m)) << m.toStdString();
                skippedReports += m.contains(QLatin1String("had been posted at another station")) ? 1 : 0;
            }

        // The money adds up to the cent, every entry is posted once or still pending, the lock is free.
        const qint64 credited = centsOf(QStringLiteral("SELECT Amount FROM History WHERE Trans = 'D'"));
        const qint64 charged = centsOf(QStringLiteral("SELECT Amount FROM History WHERE Trans = 'L'"));
        EXPECT_EQ(centsOf(QStringLiteral("SELECT Balance FROM Students WHERE ID > 0")), start + credited - charged);
        expectEachEntryOnce(meals, QStringLiteral("L"), QStringLiteral("L"));
        expectEachEntryOnce(deposits, QStringLiteral("D"), QStringLiteral("D"));
        EXPECT_EQ(texts(QStringLiteral("SELECT Track FROM Students WHERE ID = -1")), QStringList{QStringLiteral("0")});
        EXPECT_FALSE(a().RDB->LockCheck());
        if (HasFailure()) {
            // What every station of the failed round said.
            for (StationProcess* s : ended)
                std::fprintf(stderr, "--- station\n%s\n", s->lines.join('\n').toUtf8().constData());
            break;
        }
    }
    EXPECT_GE(rounds, 3);
    // The rounds went through the paths they are for: something was posted, a report met entries
    // another station had posted, and a station died holding the lock.
    EXPECT_GT(centsOf(QStringLiteral("SELECT Amount FROM History WHERE Trans = 'L'")), 0);
    EXPECT_GT(skippedReports, 0);
    EXPECT_GT(killed, 0);
}

}  // namespace
