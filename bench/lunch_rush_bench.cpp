// The lunch rush of a school with several lines on one server: 2, 5 and 10 station processes,
// each with its till open and its own connection, sell at a scanner's pace (a call-up and a visit
// every second on each line, second lunches and family members among them) for 120 scans a line,
// while the office works beside them: the morning's deposit report and a busy day's lunch report
// (20,000 lunches) posted, then a child renumbered (Change ID) and a Students restore from the
// backup made after the postings, which numbers her back, Account Manager saves of children the
// tills sell to, and a second child renumbered for good; and stations start meanwhile, some during
// the rush and some while the lunch report posts, as a station switched on late does. Every
// station's median and 99th-percentile call-up (the scan's look-up, day count raised) and visit
// write (its lunch stored) are printed; the counters give the worst station's 99th percentiles,
// the median of the stations' medians, the slowest scan of all, the slowest scan that met the
// restore and the slowest that met a station's start. Goal at 10 stations: the 99th percentiles
// under 25 ms and no scan over 250 ms. A run that meets a deadlock (counted from the server's own
// log), a station's message, an entry posted twice or lost, or an account or family whose balance
// is not what its history says to the cent (a restore that undid a posting among them) fails.
// Needs the run's test server (LUNCHROOM_PGTEST_ENV); skipped without one.
#include "app/app.h"
#include "bench_child.h"
#include "bench_server.h"
#include "bench_size.h"
#include "platform/null_ui.h"
#include "platform/printer.h"
#include "posting_school.h"
#include "reports/deposit_posting.h"
#include "server_data.h"
#include "store/account_support.h"
#include "store/posting_money.h"
#include "store/vrn.h"
#include "support/server_log.h"
#include "till/till_engine.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QElapsedTimer>
#include <QFileInfo>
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
// 00:00 on (20,000 of them end before 05:34), the deposits from 06:00 on, station s's visits from
// 11:00 + 2,000 s * s on.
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

// The server process of this child's connection, so that the benchmark finds its lines in the
// server's log.
void sayBackend()
{
    auto rows = app().RDB->RBData->select(QStringLiteral("SELECT pg_backend_pid()"));
    say(QStringLiteral("backend ") + (rows && rows->rowCount() > 0 ? db::RecordSet::asText(rows->at(0, 0)) : QString()));
}

void sleepUntil(const QElapsedTimer& since, qint64 ms)
{
    const qint64 left = ms - since.elapsed();
    if (left > 0)
        QThread::msleep(static_cast<unsigned long>(left));
}

// The children the office renumbers: the first is numbered back by the restore, the second keeps
// its new number. The tills scan their old numbers meanwhile, and are told no account has them;
// every till sells to the first every tenth scan, the restore that numbers her back among them.
constexpr int kRenumberedBack = 7, kRenumbered = 11;
constexpr qint64 kSpareNumbers = 900000;

// A line's till: DATABASE NUMBER SCANS INTERVAL_MS OFFSET_MS. After "go" it scans one account
// every interval (a second lunch of a child it served before every eighth scan) and writes its
// visit; it says each entry it stored, and of each scan its two times in microseconds and when
// it began and ended (the clock's milliseconds, which every process of the machine shares).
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
    sayBackend();
    say(QStringLiteral("ready"));
    hear();
    QElapsedTimer since;
    since.start();
    for (int k = 0; k < scans; ++k) {
        sleepUntil(since, offset + qint64(k) * interval);
        const int account = k % 10 == 3                        ? kRenumberedBack
                            : !served.isEmpty() && k % 8 == 7 ? served.at(int(rng.bounded(served.size())))
                                                              : int(rng.bounded(kSchool));
        served << account;
        const qint64 second = 2000LL * number + k;
        clock->set(QDateTime(kDay, QTime(11, 0)).addSecs(second));
        const qint64 stored = till.TransNumber;
        till.EnterID = QString::number(kFirstId + account);
        const qint64 began = QDateTime::currentMSecsSinceEpoch();
        QElapsedTimer t;
        t.start();
        till.EnterKey();
        const qint64 callUp = t.nsecsElapsed() / 1000;
        // What the call-up said: a visit with nothing to write is cleared with its warning.
        const QString calledUp = till.Warning;
        t.restart();
        till.Flush();
        const qint64 visit = t.nsecsElapsed() / 1000;
        if (till.TransNumber == stored + 1)
            say(QStringLiteral("entry ") + at(QTime(11, 0), second));
        else
            say(QStringLiteral("failed scan of ") + QString::number(kFirstId + account) + QStringLiteral(": ") +
                (till.Warning.isEmpty() ? calledUp : till.Warning));
        say(QStringLiteral("times %1 %2 %3 %4").arg(callUp).arg(visit).arg(began).arg(QDateTime::currentMSecsSinceEpoch()));
    }
    say(QStringLiteral("done"));
    return 0;
}

// The office's screen: a message is said to the benchmark; a question (the restore's second,
// which names what it changes) is answered yes, and counted.
class OfficeUi : public platform::NullUi {
public:
    OfficeUi() : NullUi(true) {}
    void message(const QString& text) override
    {
        say(QStringLiteral("message ") + QString(text).replace(QLatin1Char('\r'), QStringLiteral(" | ")));
    }
    QString ask(const platform::Question& q) override
    {
        ++asked;
        return NullUi::ask(q);
    }
    int asked = 0;
};

// An Account Manager save of the child's note, as the window writes it: the form's columns as
// loaded, the note changed, through the compare-and-write in a change of its own.
bool accountManagerSave(VRN& vrn, qint64 id, const QString& note)
{
    const auto key = vrn.AccountKey(id);
    if (!key || *key <= 0)
        return false;
    const VRN::RecordRef account = VRN::AccountRef(*key, id);
    const QStringList& columns = VRN::accountFormColumns();
    const auto loaded = vrn.RecordStored(account, columns);
    if (!loaded)
        return false;
    VRN::FormEdit edit;
    edit.loaded = *loaded;
    for (const QString& value : *loaded) {
        edit.values << value;
        edit.changed << false;
    }
    const qsizetype at = columns.indexOf(QStringLiteral("Note"));
    edit.values[at] = note;
    edit.changed[at] = true;
    AccountSupport::AtomicChange change(vrn, QStringLiteral("SaveAccountForm"));
    const VRN::FormSaved saved =
        vrn.SaveRecordEdit(account, columns, edit, VRN::OnChangedElsewhere::Ask, QStringLiteral("SaveOpenRecord"));
    return saved.result == VRN::FormSaved::Saved && change.commit();
}

// The office: DATABASE RUN_MS. At its moments of the run it posts the pending deposits, then the
// lunch report of what is pending then, backs the Students table up, renumbers a child, restores
// the Students table (which numbers her back), saves children's notes in the Account Manager, and
// renumbers another child; it says how long each took, and when the restore began and ended.
int office(const QStringList& args)
{
    QTemporaryDir folder;
    AppScope scope;
    if (!openStation(folder.path(), args.value(0), QTime(13, 0))) {
        say(QStringLiteral("failed no connection"));
        return 2;
    }
    App& a = app();
    auto officeUi = std::make_unique<OfficeUi>();
    OfficeUi* ui = officeUi.get();
    a.setUi(std::move(officeUi));
    const qint64 run = args.value(1).toLongLong();
    // The reports print to files.
    QDir(folder.path()).mkpath(QStringLiteral("print"));
    a.setPrinter(std::make_unique<platform::PdfPrinter>(folder.path() + QStringLiteral("/print")));
    const QString tables = folder.path() + QStringLiteral("/tables");
    QDir().mkpath(tables);
    sayBackend();
    say(QStringLiteral("ready"));
    hear();
    QElapsedTimer since;
    since.start();
    const auto renumber = [&](int child) {
        QElapsedTimer t;
        t.start();
        const bool done =
            a.RDB->ChangeAccountID(QString::number(kFirstId + child), QString::number(kSpareNumbers + child));
        say(QStringLiteral("renumbered %1 %2").arg(t.elapsed()).arg(done ? 1 : 0));
    };
    QRandomGenerator rng(99);
    int saved = 0;
    const auto saves = [&](int round) {
        for (int k = 0; k < 5; ++k) {
            const int child = int(rng.bounded(kSchool));
            if (child == kRenumbered || child == kRenumberedBack)
                continue;  // the number on its card may name no account
            QElapsedTimer t;
            t.start();
            const bool done = accountManagerSave(*a.RDB, kFirstId + child, QStringLiteral("note %1.%2").arg(round).arg(k));
            say(QStringLiteral("saved %1 %2").arg(t.elapsed()).arg(done ? 1 : 0));
            saved += done ? 1 : 0;
        }
    };
    sleepUntil(since, run / 20);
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
    sleepUntil(since, run / 10);
    saves(1);
    sleepUntil(since, run / 5);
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
    // The Students table backed up once the postings are in, a child renumbered, and the table
    // restored from the backup, which numbers her back: a restore that undid a posting, or put back
    // a balance the backup does not hold, leaves balances that are not what the history says.
    sleepUntil(since, run * 3 / 10);
    const QStringList backups = a.RDB->BackupTablesToText(QStringLiteral("Students"), tables)
                                    ? QDir(tables).entryList(QDir::Files)
                                    : QStringList();
    if (backups.size() != 1) {
        say(QStringLiteral("failed no Students backup"));
        return 2;
    }
    const QString backup = QDir(tables).filePath(backups.first());
    sleepUntil(since, run * 7 / 20);
    renumber(kRenumberedBack);
    sleepUntil(since, run * 2 / 5);
    {
        const qint64 began = QDateTime::currentMSecsSinceEpoch();
        QElapsedTimer t;
        t.start();
        ui->asked = 0;
        const bool done =
            a.RDB->RestoreTablesFromText(QStringLiteral("Students"), backup, true) == VRN::TableRestore::Restored;
        say(QStringLiteral("restored %1 %2 %3 %4 %5")
                .arg(t.elapsed())
                .arg(done ? 1 : 0)
                .arg(ui->asked)
                .arg(began)
                .arg(QDateTime::currentMSecsSinceEpoch()));
    }
    sleepUntil(since, run * 9 / 20);
    saves(2);
    sleepUntil(since, run * 11 / 20);
    saves(3);
    sleepUntil(since, run * 13 / 20);
    renumber(kRenumbered);
    sleepUntil(since, run * 15 / 20);
    saves(4);
    sleepUntil(since, run * 18 / 20);
    saves(5);
    say(QStringLiteral("saves %1").arg(saved));
    say(QStringLiteral("done"));
    return 0;
}

// Whether a posting holds the posting lock now, as its lock row shows every station.
bool postingRuns(db::Connection& c)
{
    auto rows = c.select(QStringLiteral("SELECT count(*) FROM Students WHERE ID = -1 AND Track = -1"));
    return rows && rows->rowCount() > 0 && db::RecordSet::asInteger(rows->at(0, 0)) > 0;
}

// A station that starts during the run: DATABASE OFFSET_MS DURING_POSTING RUN_MS. After "go" it
// waits for its moment (and, when DURING_POSTING is 1, until a posting runs, at most until the run
// ends), then runs the start-up's second half on its connection, as a station switched on then
// does. It says when its start began and ended, whether it started, and whether a posting ran as
// it began.
int starting(const QStringList& args)
{
    QTemporaryDir folder;
    AppScope scope;
    if (!openStation(folder.path(), args.value(0), QTime(11, 30))) {
        say(QStringLiteral("failed no connection"));
        return 2;
    }
    App& a = app();
    a.RdbDataFile = args.value(0);
    a.OpenFlag = true;
    a.SetExternals();
    sayBackend();
    say(QStringLiteral("ready"));
    hear();
    QElapsedTimer since;
    since.start();
    sleepUntil(since, args.value(1).toLongLong());
    bool inPosting = false;
    if (args.value(2) == QLatin1String("1"))
        while (!(inPosting = postingRuns(*a.RDB->RBData)) && since.elapsed() < args.value(3).toLongLong())
            QThread::msleep(5);
    const qint64 began = QDateTime::currentMSecsSinceEpoch();
    const bool started = a.finishOpen();
    say(QStringLiteral("started %1 %2 %3 %4")
            .arg(began)
            .arg(QDateTime::currentMSecsSinceEpoch())
            .arg(started ? 1 : 0)
            .arg(inPosting ? 1 : 0));
    say(QStringLiteral("done"));
    return 0;
}

[[maybe_unused]] const bool registered = BenchChild::add("rush-station", station) &&
                                         BenchChild::add("rush-office", office) &&
                                         BenchChild::add("rush-start", starting);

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
        const QString when = at(QTime(0, 0), i);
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

// The balance of every account and family by its lasting key ("S" or "F" and the rowid), in cents,
// with the number it has.
struct Balance {
    qint64 number = 0;
    qint64 cents = 0;
};
QHash<QString, Balance> balances(db::Connection& c)
{
    QHash<QString, Balance> out;
    QVector<QStringList> rows;
    if (c.selectTexts(QStringLiteral("SELECT 'S' || CAST(rowid AS TEXT), ID, Balance FROM Students WHERE ID > 0 "
                                     "UNION ALL SELECT 'F' || CAST(rowid AS TEXT), FamilyID, Family_Amt FROM Families"),
                      {}, rows))
        for (const QStringList& r : std::as_const(rows))
            out.insert(r.value(0), {r.value(1).toLongLong(), CentsValue(r.value(2))});
    return out;
}

// After the rush: every entry once, and every account's and family's balance what its history of
// the day says to the cent: the balance before the rush, with each deposit posted to it added and
// each meal charged to it taken (a child who pays from her family's balance is charged nothing of
// her own: her row has no balance, and her family's row says "L--" and her first name). Accounts
// and families share one number space, so a history row's number names one of them. Empty, or
// what is wrong.
QString whatIsWrong(db::Connection& c, const QSet<QString>& lunches, const QSet<QString>& credits,
                    const QHash<QString, Balance>& before)
{
    QString wrong = eachOnce(c, lunches, QStringLiteral("L"), QStringLiteral("L"));
    if (wrong.isEmpty())
        wrong = eachOnce(c, credits, QStringLiteral("D"), QStringLiteral("D"));
    if (!wrong.isEmpty())
        return wrong;
    // The run's history rows: the school's year before lies before its day.
    QVector<QStringList> history;
    if (!c.selectTexts(QStringLiteral("SELECT HistoryID, Trans, Amount, COALESCE(Balance, '') FROM History WHERE "
                                      "MealDate >= ?"),
                       {today()}, history))
        return QStringLiteral("the history cannot be read");
    QHash<qint64, qint64> moved;  // by number
    for (const QStringList& h : std::as_const(history)) {
        const QString trans = h.value(1);
        const qint64 cents = CentsValue(h.value(2));
        if (trans == QLatin1String("D"))
            moved[h.value(0).toLongLong()] += cents;
        else if (trans.startsWith(QLatin1String("L--")) || (trans == QLatin1String("L") && !h.value(3).isEmpty()))
            moved[h.value(0).toLongLong()] -= cents;
    }
    const QHash<QString, Balance> after = balances(c);
    if (after.size() != before.size())
        return QStringLiteral("an account or a family came or went");
    int off = 0;
    QString first;
    for (auto it = after.cbegin(); it != after.cend(); ++it) {
        const qint64 expected = before.value(it.key()).cents + moved.value(it.value().number);
        if (it.value().cents != expected && off++ == 0)
            first = QStringLiteral("%1 (%2): %3, its history says %4")
                        .arg(it.key())
                        .arg(it.value().number)
                        .arg(PostingMoney::text(it.value().cents), PostingMoney::text(expected));
    }
    if (off > 0)
        return QStringLiteral("%1 balances are not what their history says to the cent, first %2").arg(off).arg(first);
    return {};
}

void BM_LunchRush(benchmark::State& state)
{
    const int stations = static_cast<int>(state.range(0));
    const QString school = PostingSchool::serverTemplate();
    if (school.isEmpty()) {
        state.SkipWithError("no test server (LUNCHROOM_PGTEST_ENV)");
        return;
    }
    // Enough scans a line that the 99th percentile is not its slowest scan.
    const int scans = BenchSize::of(120, 6);
    const int interval = BenchSize::smoke() ? 150 : 1000;
    // A busy day's lunch report: its posting is long enough for stations to start during it.
    const int firstPeriod = BenchSize::of(20000, 100);
    const int deposits = BenchSize::of(1500, 100);
    // Stations that start during the rush, and as many while the lunch report posts.
    const int starts = BenchSize::of(3, 1);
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
        const QHash<QString, Balance> before = balances(*c);
        const QString log = ServerLog::path();

        // The run: the lines staggered over the interval, the office's work through it.
        const int run = scans * interval;
        std::vector<std::unique_ptr<Child>> lines;
        for (int s = 0; s < stations; ++s)
            lines.push_back(std::make_unique<Child>(
                "rush-station", QStringList{copy.name(), QString::number(s), QString::number(scans),
                                            QString::number(interval), QString::number(interval * s / stations)}));
        Child office("rush-office", {copy.name(), QString::number(run)});
        // Stations switched on during the rush (before the postings, and after them), and while
        // the lunch report posts (from its moment on, once the posting holds its lock).
        std::vector<std::unique_ptr<Child>> starting;
        for (int k = 0; k < starts; ++k) {
            const int rushAt = k % 2 == 0 ? run / 20 + interval * k : run / 2 + interval * k;
            starting.push_back(std::make_unique<Child>(
                "rush-start", QStringList{copy.name(), QString::number(rushAt), QStringLiteral("0"), QString::number(run)}));
            starting.push_back(std::make_unique<Child>(
                "rush-start", QStringList{copy.name(), QString::number(run / 5 + 20 * k), QStringLiteral("1"),
                                          QString::number(run)}));
        }
        bool ready = office.waitFor(QStringLiteral("ready"), 60000);
        for (auto& line : lines)
            ready = line->waitFor(QStringLiteral("ready"), 60000) && ready;
        for (auto& start : starting)
            ready = start->waitFor(QStringLiteral("ready"), 60000) && ready;
        if (!ready) {
            state.SkipWithError("a station did not start");
            return;
        }
        const qint64 logFrom = ServerLog::end(log);
        state.ResumeTiming();
        office.go();
        for (auto& line : lines)
            line->go();
        for (auto& start : starting)
            start->go();
        bool done = office.waitFor(QStringLiteral("done"), run + 120000);
        for (auto& line : lines)
            done = line->waitFor(QStringLiteral("done"), run + 120000) && done;
        for (auto& start : starting)
            done = start->waitFor(QStringLiteral("done"), run + 120000) && done;
        state.PauseTiming();

        // What each said. A scan of the number of a child renumbered meanwhile finds no account.
        QStringList faults;
        QSet<QString> backends;
        int missed = 0;
        std::vector<double> callUpMedians, visitMedians, callUpP99, visitP99;
        // Every scan: when it began and ended (the clock's milliseconds) and how long it took.
        struct Scan {
            qint64 began = 0, ended = 0;
            double ms = 0;
        };
        std::vector<Scan> allScans;
        const auto note = [&](const QString& line) {
            if (line.startsWith(QLatin1String("backend ")))
                backends << line.mid(8);
            for (const int child : {kRenumberedBack, kRenumbered})
                if (line == QStringLiteral("failed scan of %1: ").arg(kFirstId + child) + TillEngine::NoSuchID) {
                    ++missed;
                    return;
                }
            if (line.startsWith(QLatin1String("message ")) || line.startsWith(QLatin1String("question ")) ||
                line.startsWith(QLatin1String("failed")))
                faults << line;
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
                    allScans.push_back({line.section(QLatin1Char(' '), 3, 3).toLongLong(),
                                        line.section(QLatin1Char(' '), 4, 4).toLongLong(),
                                        double(callUps.back() + visits.back()) / 1000.0});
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
        double depositMs = 0, mealMs = 0, restoreMs = 0, renumberMs = 0, saveMs = 0;
        int saves = 0, asked = 0;
        std::pair<qint64, qint64> restoreSpan{0, -1};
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
            const double ms = line.section(QLatin1Char(' '), 1, 1).toDouble();
            const bool didIt = line.section(QLatin1Char(' '), 2, 2) == QLatin1String("1");
            if (line.startsWith(QLatin1String("restored "))) {
                restoreMs = ms;
                asked = line.section(QLatin1Char(' '), 3, 3).toInt();
                restoreSpan = {line.section(QLatin1Char(' '), 4, 4).toLongLong(),
                               line.section(QLatin1Char(' '), 5, 5).toLongLong()};
            } else if (line.startsWith(QLatin1String("renumbered "))) {
                renumberMs = std::max(renumberMs, ms);
            } else if (line.startsWith(QLatin1String("saved "))) {
                saveMs = std::max(saveMs, ms);
            } else if (line.startsWith(QLatin1String("saves "))) {
                saves = int(ms);
                continue;
            } else {
                continue;
            }
            if (!didIt)
                faults << line;
        }
        if (saves == 0)
            faults << QStringLiteral("no Account Manager save was made");
        // The stations that started, when, and whether a posting ran as they began.
        std::vector<std::pair<qint64, qint64>> startSpans;
        int startedInPosting = 0;
        double startMs = 0;
        for (auto& start : starting)
            for (const QString& line : std::as_const(start->lines)) {
                note(line);
                if (!line.startsWith(QLatin1String("started ")))
                    continue;
                const qint64 began = line.section(QLatin1Char(' '), 1, 1).toLongLong();
                const qint64 ended = line.section(QLatin1Char(' '), 2, 2).toLongLong();
                startSpans.emplace_back(began, ended);
                startMs = std::max(startMs, double(ended - began));
                startedInPosting += line.section(QLatin1Char(' '), 4, 4) == QLatin1String("1") ? 1 : 0;
                if (line.section(QLatin1Char(' '), 3, 3) != QLatin1String("1"))
                    faults << line;
            }
        // The slowest scan of all, the slowest that met the restore and the slowest that met a start.
        const auto meets = [](const Scan& scan, const std::pair<qint64, qint64>& span) {
            return scan.began <= span.second && scan.ended >= span.first;
        };
        double slowest = 0, slowestInRestore = 0, slowestInStart = 0;
        int inRestore = 0, inStart = 0;
        for (const Scan& scan : allScans) {
            slowest = std::max(slowest, scan.ms);
            if (meets(scan, restoreSpan)) {
                ++inRestore;
                slowestInRestore = std::max(slowestInRestore, scan.ms);
            }
            if (std::any_of(startSpans.begin(), startSpans.end(), [&](const auto& span) { return meets(scan, span); })) {
                ++inStart;
                slowestInStart = std::max(slowestInStart, scan.ms);
            }
        }
        std::fprintf(stderr,
                     "stations %d: slowest scan %.2f ms; %d scans met the restore, the slowest %.2f ms; %d scans met "
                     "one of %zu starts (%d during the lunch posting), the slowest %.2f ms\n",
                     stations, slowest, inRestore, slowestInRestore, inStart, startSpans.size(), startedInPosting,
                     slowestInStart);
        if (!done)
            faults << QStringLiteral("a station did not finish");

        QString wrong = whatIsWrong(*c, lunches, credits, before);
        c.reset();
        // The server's own count, from its log: a deadlock the program took for another error, or
        // one whose victim retried, counts all the same.
        const std::optional<int> deadlocks = ServerLog::deadlocks(log, logFrom, backends);
        if (!deadlocks)
            wrong = QStringLiteral("the server's log cannot be read");
        else if (*deadlocks > 0)
            wrong = QStringLiteral("the server logged %1 deadlocks").arg(*deadlocks);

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
        state.counters["restore_ms"] = restoreMs;
        state.counters["restore_asked"] = asked;
        state.counters["renumber_ms"] = renumberMs;
        state.counters["save_max_ms"] = saveMs;
        state.counters["saves"] = saves;
        state.counters["scans_missed"] = missed;
        state.counters["deadlocks"] = deadlocks.value_or(-1);
        state.counters["scan_max_ms"] = slowest;
        state.counters["restore_scans"] = inRestore;
        state.counters["restore_scan_max_ms"] = slowestInRestore;
        state.counters["starts"] = double(startSpans.size());
        state.counters["starts_in_posting"] = startedInPosting;
        state.counters["start_max_ms"] = startMs;
        state.counters["start_scans"] = inStart;
        state.counters["start_scan_max_ms"] = slowestInStart;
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
