// The lunch rush of a school with several lines on one server: 2, 5 and 10 station processes,
// each with its till open and its own connection, sell at a scanner's pace (a call-up and a visit
// every 2 seconds on each line, second lunches and family members among them) for a minute, while
// the office posts a deposit report and the lunch report of the first period. Every station's
// median and 99th-percentile call-up (the scan's look-up, day count raised) and visit write (its
// lunch stored) are printed; the counters give the worst station's 99th percentiles and the median
// of the stations' medians, which should stay under 50 ms at 10 stations. A run that meets a
// deadlock, a station's message, an entry posted twice or lost, or money that does not add up to
// the cent fails. Needs the run's test server (LUNCHROOM_PGTEST_ENV); skipped without one.
#include "app/app.h"
#include "bench_child.h"
#include "bench_server.h"
#include "bench_size.h"
#include "platform/null_ui.h"
#include "platform/printer.h"
#include "posting_school.h"
#include "reports/deposit_posting.h"
#include "server_data.h"
#include "store/posting_money.h"
#include "store/vrn.h"
#include "till/till_engine.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

using PostingSchool::kSchool;
using SchoolFile::kFirstId;

const QDate kDay(2026, 12, 16);

// The entry time of every pending row a run writes is its own: the first period's lunches from
// 09:00 on, the deposits from 06:00 on, station s's visits from 11:00 + 2,000 s * s on.
QString at(const QTime& start, qint64 seconds)
{
    return QDateTime(kDay, start).addSecs(seconds).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString today()
{
    return kDay.toString(QStringLiteral("yyyy-MM-dd"));
}

// ---------------------------------------------------------------------------------------------
// The children: a station and the office
// ---------------------------------------------------------------------------------------------

void say(const QString& line)
{
    std::fputs((line + QLatin1Char('\n')).toUtf8().constData(), stdout);
    std::fflush(stdout);
}

QString hear()
{
    char buffer[256];
    if (!std::fgets(buffer, sizeof buffer, stdin))
        return {};
    return QString::fromUtf8(buffer).trimmed();
}

// What a station shows its operator, each said to the benchmark: at the rush nothing is.
class SayingUi : public platform::NullUi {
public:
    SayingUi() : NullUi(true) {}
    void message(const QString& text) override { say(QStringLiteral("message ") + oneLine(text)); }
    QString ask(const platform::Question& q) override
    {
        say(QStringLiteral("question ") + oneLine(q.message));
        return NullUi::ask(q);
    }

private:
    static QString oneLine(QString text) { return text.replace(QLatin1Char('\r'), QStringLiteral(" | ")); }
};

// The application object of a child in server mode on the database, its clock at the time given.
platform::FixedClock* openStation(const QString& folder, const QString& database, const QTime& time)
{
    PostingSchool::setUpApp(folder);
    App& a = app();
    a.setUi(std::make_unique<SayingUi>());
    auto clock = std::make_unique<platform::FixedClock>(QDateTime(kDay, time));
    platform::FixedClock* kept = clock.get();
    a.setClock(std::move(clock));
    a.postgres = true;
    a.RDB = std::make_unique<VRN>();
    a.RDB->setConnection(BenchServer::connectTo(database));
    if (!a.RDB->isOpen())
        return nullptr;
    a.RDB->PerfsMassLoad();
    a.RDB->PrefsReadRates();
    return kept;
}

void sleepUntil(const QElapsedTimer& since, qint64 ms)
{
    const qint64 left = ms - since.elapsed();
    if (left > 0)
        QThread::msleep(static_cast<unsigned long>(left));
}

// A line's till: DATABASE NUMBER SCANS INTERVAL_MS OFFSET_MS. After "go" it scans one account
// every interval (a second lunch of a child it served before every eighth scan) and writes its
// visit; it says each entry it stored and the two times of each scan in microseconds.
int station(const QStringList& args)
{
    const QString database = args.value(0);
    const int number = args.value(1).toInt();
    const int scans = args.value(2).toInt();
    const int interval = args.value(3).toInt();
    const int offset = args.value(4).toInt();
    QTemporaryDir folder;
    AppScope scope;
    platform::FixedClock* clock = openStation(folder.path(), database, QTime(11, 0));
    if (!clock) {
        say(QStringLiteral("failed no connection"));
        return 2;
    }
    app().SetExternals();
    TillEngine till;
    till.Open(TillKind::of(QStringLiteral("L")));
    QRandomGenerator rng(1000 + number);
    QVector<int> served;
    say(QStringLiteral("ready"));
    hear();
    QElapsedTimer since;
    since.start();
    for (int k = 0; k < scans; ++k) {
        sleepUntil(since, offset + qint64(k) * interval);
        const int account = !served.isEmpty() && k % 8 == 7 ? served.at(int(rng.bounded(served.size())))
                                                           : int(rng.bounded(kSchool));
        served << account;
        const qint64 second = 2000LL * number + k;
        clock->set(QDateTime(kDay, QTime(11, 0)).addSecs(second));
        const qint64 stored = till.TransNumber;
        till.EnterID = QString::number(kFirstId + account);
        QElapsedTimer t;
        t.start();
        till.EnterKey();
        const qint64 callUp = t.nsecsElapsed() / 1000;
        t.restart();
        till.Flush();
        const qint64 visit = t.nsecsElapsed() / 1000;
        if (till.TransNumber == stored + 1)
            say(QStringLiteral("entry ") + at(QTime(11, 0), second));
        else
            say(QStringLiteral("failed scan of ") + QString::number(kFirstId + account) + QStringLiteral(": ") +
                till.Warning);
        say(QStringLiteral("times %1 %2").arg(callUp).arg(visit));
    }
    say(QStringLiteral("done"));
    return 0;
}

// The office: DATABASE DEPOSIT_AT_MS MEAL_AT_MS. After "go" it posts the pending deposits, then
// the lunch report of what is pending then, and says how long each took.
int office(const QStringList& args)
{
    QTemporaryDir folder;
    AppScope scope;
    if (!openStation(folder.path(), args.value(0), QTime(13, 0))) {
        say(QStringLiteral("failed no connection"));
        return 2;
    }
    App& a = app();
    // The reports print to files.
    QDir(folder.path()).mkpath(QStringLiteral("print"));
    a.setPrinter(std::make_unique<platform::PdfPrinter>(folder.path() + QStringLiteral("/print")));
    say(QStringLiteral("ready"));
    hear();
    QElapsedTimer since;
    since.start();
    sleepUntil(since, args.value(1).toLongLong());
    {
        a.Which = QStringLiteral("Deposit");
        VectorRowTable list;
        a.RDB->DepLoadReport(list);
        DepositPosting posting;
        posting.Dtable = &list;
        posting.reportDateText = today();
        QElapsedTimer t;
        t.start();
        posting.Continue1_Action();
        say(QStringLiteral("posted deposits %1 %2").arg(t.elapsed()).arg(posting.committed() ? 1 : 0));
    }
    sleepUntil(since, args.value(2).toLongLong());
    {
        a.Which = QStringLiteral("Lunch Report");
        a.WhichLastReport = 1;
        VectorRowTable list;
        a.RDB->MealLoadReport(QStringLiteral("L"), 0, list);
        FilePosting posting(list);
        QElapsedTimer t;
        t.start();
        posting.ContinueMealReport_Action();
        say(QStringLiteral("posted lunches %1 %2").arg(t.elapsed()).arg(posting.left() ? 0 : 1));
    }
    say(QStringLiteral("done"));
    return 0;
}

[[maybe_unused]] const bool registered =
    BenchChild::add("rush-station", station) && BenchChild::add("rush-office", office);

// ---------------------------------------------------------------------------------------------
// The benchmark
// ---------------------------------------------------------------------------------------------

// A child as the benchmark drives it, line by line.
class Child {
public:
    Child(const char* step, const QStringList& args)
    {
        m_process.setProgram(QCoreApplication::applicationFilePath());
        m_process.setArguments(BenchChild::arguments(step, args));
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start();
    }
    ~Child()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
    // Reads lines until this one comes (true), the process ends or the time runs out.
    bool waitFor(const QString& wanted, int ms)
    {
        QDeadlineTimer deadline(ms);
        for (;;) {
            while (m_process.canReadLine()) {
                const QString line = QString::fromUtf8(m_process.readLine()).trimmed();
                lines << line;
                if (line == wanted)
                    return true;
            }
            if (m_process.state() == QProcess::NotRunning || deadline.hasExpired())
                return false;
            m_process.waitForReadyRead(50);
        }
    }
    // Sent at once: the children start together.
    void go()
    {
        m_process.write("go\n");
        m_process.waitForBytesWritten(5000);
    }
    QStringList lines;

private:
    QProcess m_process;
};

// The value at the rank of the share (nearest rank) of the sorted values, in milliseconds.
double percentile(std::vector<qint64> us, double share)
{
    if (us.empty())
        return 0;
    std::sort(us.begin(), us.end());
    const size_t rank = std::max<size_t>(1, static_cast<size_t>(std::ceil(share * double(us.size()))));
    return double(us[std::min(rank, us.size()) - 1]) / 1000.0;
}

QStringList texts(db::Connection& c, const QString& sql, const db::Params& values = {})
{
    QStringList out;
    auto rows = c.select(sql, values);
    for (int r = 0; rows && r < rows->rowCount(); ++r)
        out << db::RecordSet::asText(rows->at(r, 0));
    return out;
}

qint64 centsOf(db::Connection& c, const QString& sql, const db::Params& values = {})
{
    qint64 sum = 0;
    for (const QString& amount : texts(c, sql, values))
        sum += CentsValue(amount);
    return sum;
}

// Every entry written is posted once or still pending, never both, and none was lost: empty, or
// what is wrong.
QString eachOnce(db::Connection& c, const QSet<QString>& written, const QString& trans, const QString& kind)
{
    const QStringList history =
        texts(c, QStringLiteral("SELECT MealDate FROM History WHERE Trans = ? AND MealDate >= ?"), {trans, today()});
    const QStringList pending = texts(c, QStringLiteral("SELECT MealDate FROM Meal WHERE MealType = ?"), {kind});
    const QSet<QString> posted(history.cbegin(), history.cend());
    const QSet<QString> waiting(pending.cbegin(), pending.cend());
    if (posted.size() != history.size())
        return QStringLiteral("an entry was posted twice");
    if (waiting.size() != pending.size())
        return QStringLiteral("an entry is pending twice");
    if (posted.intersects(waiting))
        return QStringLiteral("a posted entry is still pending");
    if (posted + waiting != written)
        return QStringLiteral("an entry was lost");
    return {};
}

// Stores the day before the rush: the first period's lunches, each child once, and the morning's
// deposits, one in twenty to a family; each entry's time goes to lunches or credits. False when
// they could not be stored.
bool storeTheMorning(db::Connection& c, int firstPeriod, int deposits, QSet<QString>& lunches, QSet<QString>& credits)
{
    QVector<db::Params> rows;
    QRandomGenerator rng(7);
    for (int i = 0; i < firstPeriod; ++i) {
        const QString when = at(QTime(9, 0), i);
        rows.push_back({QStringLiteral("L"), QStringLiteral("Meal"), QString::number(kFirstId + i % kSchool),
                        QStringLiteral("Name"), 1, when, i, QString()});
        lunches << when;
    }
    for (int i = 0; i < deposits; ++i) {
        const int account = int(rng.bounded(kSchool));
        const int family = SchoolFile::familyOf(account);
        const QString when = at(QTime(6, 0), i);
        rows.push_back({QStringLiteral("D"), PostingMoney::text(500 + 5 * rng.bounded(800)),
                        family > 0 && i % 20 == 0 ? QStringLiteral("F%1").arg(family)
                                                  : QString::number(kFirstId + account),
                        QStringLiteral("Name"), 0, when, i, QString()});
        credits << when;
    }
    return c.begin() &&
           c.executeEach(QStringLiteral("INSERT INTO Meal (MealType, MealAmt, MealID, MealName, MealTrans, MealDate, "
                                        "TransNumber, AlaCarte) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                         rows) &&
           c.commit();
}

// After the rush: every entry once, and the money to the cent (the balances of money, before the
// rush at before): empty, or what is wrong.
QString whatIsWrong(db::Connection& c, const QSet<QString>& lunches, const QSet<QString>& credits, const QString& money,
                    qint64 before)
{
    QString wrong = eachOnce(c, lunches, QStringLiteral("L"), QStringLiteral("L"));
    if (wrong.isEmpty())
        wrong = eachOnce(c, credits, QStringLiteral("D"), QStringLiteral("D"));
    // The run's history rows: the school's year before lies before its day.
    const QString ofTheDay = QStringLiteral("SELECT Amount FROM History WHERE Trans = ? AND MealDate >= ?");
    const qint64 credited = centsOf(c, ofTheDay, {QStringLiteral("D"), today()});
    const qint64 charged = centsOf(c, ofTheDay, {QStringLiteral("L"), today()});
    if (wrong.isEmpty() && centsOf(c, money) != before + credited - charged)
        wrong = QStringLiteral("the balances do not add up to the cent");
    return wrong;
}

void BM_LunchRush(benchmark::State& state)
{
    const int stations = static_cast<int>(state.range(0));
    const QString school = PostingSchool::serverTemplate();
    if (school.isEmpty()) {
        state.SkipWithError("no test server (LUNCHROOM_PGTEST_ENV)");
        return;
    }
    const int scans = BenchSize::of(30, 4);
    const int interval = BenchSize::smoke() ? 150 : 2000;
    const int firstPeriod = BenchSize::of(1500, 100);
    const int deposits = BenchSize::of(1500, 100);
    for (auto _ : state) {
        state.PauseTiming();
        BenchServer::Copy copy(school, QStringLiteral("rush"));
        auto c = BenchServer::connectTo(copy.name());
        if (!c) {
            state.SkipWithError("the school's copy cannot be opened");
            return;
        }
        QSet<QString> lunches, credits;
        if (!storeTheMorning(*c, firstPeriod, deposits, lunches, credits)) {
            state.SkipWithError("the pending entries cannot be stored");
            return;
        }
        const QString money = QStringLiteral("SELECT Balance FROM Students WHERE ID > 0 UNION ALL SELECT Family_Amt FROM Families");
        const qint64 before = centsOf(*c, money);

        // The run: the lines staggered over the interval, the office's postings a quarter and
        // half way through.
        const int run = scans * interval;
        std::vector<std::unique_ptr<Child>> lines;
        for (int s = 0; s < stations; ++s)
            lines.push_back(std::make_unique<Child>(
                "rush-station", QStringList{copy.name(), QString::number(s), QString::number(scans),
                                            QString::number(interval), QString::number(interval * s / stations)}));
        Child office("rush-office", {copy.name(), QString::number(run / 4), QString::number(run / 2)});
        bool ready = office.waitFor(QStringLiteral("ready"), 60000);
        for (auto& line : lines)
            ready = line->waitFor(QStringLiteral("ready"), 60000) && ready;
        if (!ready) {
            state.SkipWithError("a station did not start");
            return;
        }
        state.ResumeTiming();
        office.go();
        for (auto& line : lines)
            line->go();
        bool done = office.waitFor(QStringLiteral("done"), run + 120000);
        for (auto& line : lines)
            done = line->waitFor(QStringLiteral("done"), run + 120000) && done;
        state.PauseTiming();

        // What each said.
        QStringList faults;
        int deadlocks = 0;
        std::vector<double> callUpMedians, visitMedians, callUpP99, visitP99;
        const auto note = [&](const QString& line) {
            if (line.startsWith(QLatin1String("message ")) || line.startsWith(QLatin1String("question ")) ||
                line.startsWith(QLatin1String("failed"))) {
                deadlocks += line.contains(QLatin1String("deadlock"), Qt::CaseInsensitive) ? 1 : 0;
                faults << line;
            }
        };
        for (int s = 0; s < stations; ++s) {
            std::vector<qint64> callUps, visits;
            for (const QString& line : std::as_const(lines[s]->lines)) {
                note(line);
                if (line.startsWith(QLatin1String("entry ")))
                    lunches << line.mid(6);
                if (line.startsWith(QLatin1String("times "))) {
                    callUps.push_back(line.section(QLatin1Char(' '), 1, 1).toLongLong());
                    visits.push_back(line.section(QLatin1Char(' '), 2, 2).toLongLong());
                }
            }
            callUpMedians.push_back(percentile(callUps, 0.5));
            visitMedians.push_back(percentile(visits, 0.5));
            callUpP99.push_back(percentile(callUps, 0.99));
            visitP99.push_back(percentile(visits, 0.99));
            std::fprintf(stderr, "stations %d, station %d: call-up median %.2f ms, 99th %.2f ms; visit median %.2f ms, 99th %.2f ms (%zu scans)\n",
                         stations, s, callUpMedians.back(), callUpP99.back(), visitMedians.back(), visitP99.back(),
                         callUps.size());
        }
        double depositMs = 0, mealMs = 0;
        for (const QString& line : std::as_const(office.lines)) {
            if (line.startsWith(QLatin1String("message ")) &&
                (line.contains(QLatin1String("posted successfully")) ||
                 line.contains(QLatin1String("entries of this kind are still pending")) ||
                 line.contains(QLatin1String("entry of this kind is still pending"))))
                continue;
            note(line);
            if (line.startsWith(QLatin1String("posted deposits ")))
                depositMs = line.section(QLatin1Char(' '), 2, 2).toDouble();
            if (line.startsWith(QLatin1String("posted lunches ")))
                mealMs = line.section(QLatin1Char(' '), 2, 2).toDouble();
            if (line.startsWith(QLatin1String("posted ")) && line.section(QLatin1Char(' '), 3, 3) != QLatin1String("1"))
                faults << line;
        }
        if (!done)
            faults << QStringLiteral("a station did not finish");

        const QString wrong = whatIsWrong(*c, lunches, credits, money, before);
        c.reset();

        const auto median = [](std::vector<double> v) {
            std::sort(v.begin(), v.end());
            return v.empty() ? 0.0 : v[(v.size() - 1) / 2];
        };
        state.counters["callup_p50_ms"] = median(callUpMedians);
        state.counters["callup_p99_ms"] = *std::max_element(callUpP99.begin(), callUpP99.end());
        state.counters["visit_p50_ms"] = median(visitMedians);
        state.counters["visit_p99_ms"] = *std::max_element(visitP99.begin(), visitP99.end());
        state.counters["deposits_ms"] = depositMs;
        state.counters["lunches_ms"] = mealMs;
        state.counters["deadlocks"] = deadlocks;
        if (!faults.isEmpty() || !wrong.isEmpty()) {
            for (const QString& f : std::as_const(faults))
                std::fprintf(stderr, "%s\n", f.toUtf8().constData());
            state.SkipWithError((wrong.isEmpty() ? faults.first() : wrong).toUtf8().constData());
            return;
        }
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LunchRush)
    ->ArgName("stations")
    ->Arg(2)
    ->Arg(5)
    ->Arg(10)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
