// Two stations, each a process of its own on one database (the server, or one data file two
// programs share), pressing the Family Manager's Add for one new number at the same moment, or an
// Add meeting a Families restore with "Clear Table First" that brings the number back: the number
// names one household afterwards, and the station that did not store it was told in words. The
// Account Manager's Add of one ID at two stations stores one account and tells the other so. An
// import's Add or Mesh meeting another station's Family Manager's Add of one of its numbers stores
// one holder of the number, and the one that did not store it was told in words.
#include "accounts/data_window.h"
#include "import/import_run.h"
#include "families_fixture.h"
#include "platform/db/pg_connection.h"
#include "platform/db/sqlite_connection.h"
#include "support/child_process.h"
#include "support/station_child.h"
#include "support/table_backups.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QThread>
#include <QDeadlineTimer>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <cstdio>

namespace {

using Stations::hear;
using Stations::say;

// Waits until the moment (milliseconds since the epoch) that both stations were given.
void waitUntil(qint64 moment)
{
    while (QDateTime::currentMSecsSinceEpoch() < moment)
        QThread::msleep(1);
}

// A user reads a question for a moment before answering it: another station goes on meanwhile.
constexpr int kReadingMs = 60;

// Runs once when the label is drawn showing a text that begins with the one given: a window that
// works on while the main thread is busy draws its label at once, so the moment it tells is the
// moment the work is at.
class WhenShown : public QObject {
public:
    WhenShown(QLabel* label, QString begins, std::function<void()> then)
        : m_label(label), m_begins(std::move(begins)), m_then(std::move(then))
    {
        label->installEventFilter(this);
    }
    ~WhenShown() override { m_label->removeEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_label && event->type() == QEvent::Paint && m_then && m_label->text().startsWith(m_begins))
            std::exchange(m_then, nullptr)();
        return false;
    }

private:
    QLabel* m_label;
    QString m_begins;
    std::function<void()> m_then;
};

// The other station: opens the Family Manager (and the tables window) on the database, then at
// each line "add AT N" presses Add for family N at the moment AT, at "restore AT FILE" restores
// the families from the file with "Clear Table First" (saying "applying" when the restore, its
// change open, has read what is stored and planned, before it writes anything, and going on at
// the next line it hears), and tells what it was told, ending each with "done".
class FamilyStation : public Stations::Child {
public:
    int run(const QStringList& args)
    {
        if (!openDatabase(args))
            return 2;
        App& s = a();
        WindowDirectory().show(QStringLiteral("Families"));
        BackupRestore::instance();
        QCoreApplication::processEvents();
        Families& w = Families::instance();
        say(QStringLiteral("ready"));
        ui().whileAsking = [](const platform::Question&) { QThread::msleep(kReadingMs); };
        for (QString line = hear(); !line.isEmpty() && line != QLatin1String("quit"); line = hear()) {
            ui().messages.clear();
            ui().questions.clear();
            ui().answers.clear();
            const QString what = line.section(QLatin1Char(' '), 0, 0);
            const qint64 moment = line.section(QLatin1Char(' '), 1, 1).toLongLong();
            const QString value = line.section(QLatin1Char(' '), 2);
            if (what == QLatin1String("add")) {
                w.ClearFields();
                w.FamilyIDEF->setText(value);
                w.LastEf->setText(QStringLiteral("Station"));
                ui().answers = {QStringLiteral("Add Family")};
                waitUntil(moment);
                w.AddFamily->click();
            } else if (what == QLatin1String("account")) {
                s.Teachers = QStringList{QString(), QStringLiteral("Smith")};
                s.WhichWindow = 2;
                WindowDirectory().show(QStringLiteral("Data"));
                QCoreApplication::processEvents();
                Data& data = Data::instance();
                data.ID->setText(value);
                data.Last->setText(QStringLiteral("Station"));
                data.First->setText(QStringLiteral("Sam"));
                data.Teacher->setEditText(QStringLiteral("Smith"));
                data.Status->setText(QStringLiteral("P1"));
                ui().answers = {QStringLiteral("Add Record")};
                waitUntil(moment);
                data.SaveNew->click();
            } else if (what == QLatin1String("restore")) {
                BackupRestore& tables = BackupRestore::instance();
                tables.ClearFirst->setChecked(true);
                // The question of what the restore changes is asked again when an Add changed
                // that while it was open, with the button of what it changes then.
                ui().answers = {QStringLiteral("Restore Table"), TableBackups::restoreAgreed(),
                                TableBackups::restoreAgreed()};
                ui().fileAnswers = {value};
                const WhenShown applying(tables.WorkingOn, QStringLiteral("Clearing Table"), [] {
                    say(QStringLiteral("applying"));
                    hear();
                });
                waitUntil(moment);
                tables.FamiliesRestore->click();
            }
            for (QString m : std::as_const(ui().messages))
                say(QStringLiteral("said\t") + m.replace(QLatin1Char('\r'), QStringLiteral(" | ")));
            say(QStringLiteral("done"));
        }
        offscreen::deleteWorkingWindows();
        return 0;
    }
};

[[maybe_unused]] const bool registered = ChildProcess::add("family-station", [](const QStringList& args) {
    FamilyStation station;
    return station.run(args);
});

// The log and the record number of an import run; at the first number shown (the first accounts
// stored, the run's change still open), onFirstStored runs once.
class ImportProbe : public ImportView {
public:
    QStringList log;
    std::function<void()> onFirstStored;
    void AddLog(const QString& text) override { log << text; }
    void setRecordNumber(const QString& number) override
    {
        if (!number.isEmpty() && onFirstStored)
            std::exchange(onFirstStored, {})();
    }
};

// A roster of 300 new accounts, 1000 to 1299 (more than the run stores in one statement), as the
// import wizard's Add or Mesh reads it.
ImportSetup rosterOfNewAccounts(const QString& path, const char* mode)
{
    QByteArray lines;
    for (int n = 1000; n < 1300; ++n)
        lines += QByteArray::number(n) + "\tImported\tIda\n";
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(lines) != lines.size())
        ADD_FAILURE() << "the roster could not be written";
    ImportSetup setup;
    setup.mode = QLatin1String(mode);
    setup.file = path;
    setup.pairedNames = {QStringLiteral("ID"), QStringLiteral("Last"), QStringLiteral("First")};
    return setup;
}

class FamilyAddStations : public FamiliesFixture {
protected:
    void TearDown() override
    {
        m_station.reset();
        FamiliesFixture::TearDown();
    }

    bool launch()
    {
        m_station = std::make_unique<Stations::Station>();
        return m_station->launch("family-station", onServer(),
                                 onServer() ? a().RdbDataFile : programFile(a().RdbDataFile));
    }
    QString waitLine() { return m_station->waitLine(); }
    // Tells the station what to do at a moment a little ahead (and shifted by shift ms), and
    // returns that moment for this station.
    qint64 send(const QString& what, const QString& value, int shift = 0)
    {
        const qint64 moment = QDateTime::currentMSecsSinceEpoch() + 200;
        m_station->write(what + QLatin1Char(' ') + QString::number(moment + shift) + QLatin1Char(' ') + value);
        return moment;
    }
    // What the station was told, once it is done.
    QStringList told() { return m_station->told(); }

    // What an Add that did not store its family may have been told: the number was taken when it
    // looked, was given while it stored, or its wait for the other writer ran out.
    static bool toldInWords(const QString& message, const QString& number)
    {
        return message == QLatin1String("You have already used this ID for another family!") ||
               message == VRN::NumberJustGiven(QStringLiteral("family ID ") + number, QStringLiteral("another family"),
                                               QStringLiteral("this family")) ||
               message.contains(QStringLiteral("press Add Family again"));
    }

    // Whoever stored number 1000 (an account of the import, or another station's household), it is
    // the one holder of it, and the other was told so in words: the station by its Family Manager,
    // the import by a line of its log that names the number and its holder.
    void expectOneHolderOf1000(const ImportProbe& run, const ImportTotals& totals,
                               const QStringList& station)
    {
        const int accounts = scalar(QStringLiteral("SELECT count(*) FROM Students WHERE ID = 1000")).toInt();
        const int households = scalar(QStringLiteral("SELECT count(*) FROM Families WHERE FamilyID = 1000")).toInt();
        ASSERT_EQ(accounts + households, 1) << station.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM Students WHERE ID > 1000 AND ID < 1300")).toInt(), 299);
        EXPECT_EQ(totals.imported, 299 + accounts);
        EXPECT_FALSE(totals.stopped);
        const QString skipped = QStringLiteral("Record 1000 skipped: a family has the ID 1000.");
        if (households == 1) {
            EXPECT_TRUE(station.isEmpty()) << station.join(QLatin1Char('\n')).toStdString();
            EXPECT_TRUE(run.log.contains(skipped)) << run.log.join(QLatin1Char('\n')).toStdString();
            EXPECT_EQ(totals.rejected, 1);
            return;
        }
        EXPECT_FALSE(run.log.contains(skipped));
        EXPECT_EQ(totals.rejected, 0);
        ASSERT_EQ(station.size(), 1);
        EXPECT_TRUE(station.first() == QLatin1String("You have already used this ID for a student!") ||
                    station.first() == VRN::NumberJustGiven(QStringLiteral("family ID 1000"), QStringLiteral("an account"),
                                                            QStringLiteral("this family")) ||
                    station.first().contains(QStringLiteral("press Add Family again")))
            << station.first().toStdString();
    }

    std::unique_ptr<Stations::Station> m_station;
};

// Each number still has a history row of a record gone, so that each Add asks about it first and
// its user reads the question for a moment, as the other station's user does.
TEST_F(FamilyAddStations, TwoAddsOfOneNumberAtOnceStoreOneHousehold)
{
    Families& w = open();
    ASSERT_TRUE(launch());
    ui().whileAsking = [](const platform::Question&) { QThread::msleep(kReadingMs); };
    for (int round = 0; round < 10; ++round) {
        const QString number = QString::number(800 + round);
        SCOPED_TRACE(number.toStdString());
        exec(QStringLiteral("INSERT INTO History (HistoryID, Trans, Amount) VALUES (?, 'D', '20')"), {number.toLongLong()});
        ui().messages.clear();
        ui().answers = {QStringLiteral("Add Family")};
        w.ClearFields();
        w.FamilyIDEF->setText(number);
        w.LastEf->setText(QStringLiteral("Office"));
        // Now one station a little ahead, now the other.
        waitUntil(send(QStringLiteral("add"), number, (round % 5 - 2) * 10));
        w.AddFamily->click();
        const QStringList station = told();

        ASSERT_EQ(count(QStringLiteral("SELECT count(*) FROM Families WHERE FamilyID = ?"), {number.toLongLong()}), 1);
        const bool officeStored = family(number.toLongLong(), QStringLiteral("Last")) == QLatin1String("Office");
        const QStringList& loser = officeStored ? station : ui().messages;
        const QStringList& winner = officeStored ? ui().messages : station;
        EXPECT_TRUE(winner.isEmpty()) << winner.join(QLatin1Char('\n')).toStdString();
        ASSERT_EQ(loser.size(), 1);
        EXPECT_TRUE(toldInWords(loser.first(), number)) << loser.first().toStdString();
    }
}

// The office presses Add for the number of a household it deleted while another station's
// restore of a backup that holds that household has read what is stored, and not yet written: the
// Add waits for the restore (a bounded wait, then told in words), and the number names the one
// household the restore brought back.
TEST_F(FamilyAddStations, AnAddMeetingARestoreThatBringsTheNumberBackStoresOneHousehold)
{
    addFamily(900, QStringLiteral("Kept"), QStringLiteral("0:"));
    addFamily(901, QStringLiteral("Other"), QStringLiteral("0:"));
    const QString backup = [&] {
        const auto guard = TableBackups::windowClosedAtEnd();
        return TableBackups::backUp(ui(), QStringLiteral("Families"), documentsFolder() + QStringLiteral("/f"));
    }();
    ASSERT_FALSE(backup.isEmpty());
    exec(QStringLiteral("INSERT INTO History (HistoryID, Trans, Amount) VALUES (900, 'D', '20')"));
    Families& w = open();
    ASSERT_TRUE(launch());
    ui().whileAsking = [](const platform::Question&) { QThread::msleep(kReadingMs); };
    const int bound = std::exchange(VRN::SaveLockWaitMs, 300);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        exec(QStringLiteral("DELETE FROM Families WHERE FamilyID = 900"));
        ui().messages.clear();
        ui().questions.clear();
        ui().answers = {QStringLiteral("Add Family")};
        w.ClearFields();
        w.FamilyIDEF->setText(QStringLiteral("900"));
        w.LastEf->setText(QStringLiteral("Office"));
        send(QStringLiteral("restore"), backup);
        ASSERT_EQ(waitLine(), QStringLiteral("applying"));
        w.AddFamily->click();
        m_station->write(QStringLiteral("go"));
        const QStringList station = told();

        ASSERT_EQ(count(QStringLiteral("SELECT count(*) FROM Families WHERE FamilyID = 900")), 1)
            << station.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(family(900, QStringLiteral("Last")), QStringLiteral("Kept"));
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Families WHERE FamilyID = 901")), 1);
        ASSERT_EQ(station.size(), 1) << station.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(station.first().startsWith(QStringLiteral("Your Tables have been restored")))
            << station.first().toStdString();
        ASSERT_EQ(ui().messages.size(), 1);
        EXPECT_TRUE(toldInWords(ui().messages.first(), QStringLiteral("900"))) << ui().lastMessage().toStdString();
    }
    VRN::SaveLockWaitMs = bound;
}

// An ID with a history row of an account gone: each Add asks first, and its user reads a moment.
TEST_F(FamilyAddStations, TwoAccountManagerAddsOfOneIdStoreOneAccount)
{
    a().Teachers = QStringList{QString(), QStringLiteral("Smith")};
    a().WhichWindow = 2;
    WindowDirectory().show(QStringLiteral("Data"));
    settle();
    Data& w = Data::instance();
    ASSERT_TRUE(launch());
    ui().whileAsking = [](const platform::Question&) { QThread::msleep(kReadingMs); };
    for (int round = 0; round < 5; ++round) {
        const QString number = QString::number(700 + round);
        SCOPED_TRACE(number.toStdString());
        exec(QStringLiteral("INSERT INTO History (HistoryID, Trans, Amount) VALUES (?, 'L', '2.50')"), {number.toLongLong()});
        ui().messages.clear();
        ui().answers = {QStringLiteral("Add Record")};
        w.ID->setText(number);
        w.Last->setText(QStringLiteral("Office"));
        w.First->setText(QStringLiteral("Olga"));
        w.Teacher->setEditText(QStringLiteral("Smith"));
        w.Status->setText(QStringLiteral("P1"));
        waitUntil(send(QStringLiteral("account"), number, (round % 5 - 2) * 10));
        w.SaveNew->click();
        const QStringList station = told();

        ASSERT_EQ(count(QStringLiteral("SELECT count(*) FROM Students WHERE ID = ?"), {number.toLongLong()}), 1);
        const bool officeStored =
            scalar(QStringLiteral("SELECT Last FROM Students WHERE ID = ?"), {number.toLongLong()}) == QLatin1String("Office");
        const QStringList& loser = officeStored ? station : ui().messages;
        const QStringList& winner = officeStored ? ui().messages : station;
        EXPECT_TRUE(winner.isEmpty()) << winner.join(QLatin1Char('\n')).toStdString();
        ASSERT_EQ(loser.size(), 1);
        EXPECT_TRUE(loser.first() == QLatin1String("You have already used this ID for another student!") ||
                    loser.first() == VRN::NumberJustGiven(QStringLiteral("ID ") + number, QStringLiteral("another account"),
                                                          QStringLiteral("this account")))
            << loser.first().toStdString();
        // The form is cleared after an Add, and keeps what was typed after a refusal.
        if (!officeStored) {
            EXPECT_EQ(w.Last->text(), QStringLiteral("Office"));
        }
        w.ClearNew_Action();
    }
}

// The station presses Add for household 1000 while the import has stored the account 1000 with
// the first of its accounts, its change still open: the account is not seen yet at the station.
TEST_F(FamilyAddStations, AFamilyManagerAddWhileAnImportStoresTheNumberStoresOneHolder)
{
    ASSERT_TRUE(launch());
    for (const char* mode : {"IMPORT", "MESH"}) {
        SCOPED_TRACE(mode);
        exec(QStringLiteral("DELETE FROM Students WHERE ID >= 1000"));
        exec(QStringLiteral("DELETE FROM Families WHERE FamilyID >= 1000"));
        ui().messages.clear();
        ImportProbe run;
        QStringList station;
        run.onFirstStored = [&] {
            waitUntil(send(QStringLiteral("add"), QStringLiteral("1000")));
            station = told();
        };
        const ImportTotals totals =
            ImportRun(rdb(), run).ImportRecords(rosterOfNewAccounts(programFile(QStringLiteral("roster.txt")), mode));
        EXPECT_TRUE(ui().messages.isEmpty()) << ui().lastMessage().toStdString();
        expectOneHolderOf1000(run, totals, station);
    }
}

// The wizard's Change Data asks before it adds an account that the file names and the store has
// not; the station presses Add for household 1000 while that question is open, after the run
// looked the number up. Nothing is held while the question is open: the station stores the
// household, and the run, looking again after the answer, does not give the number twice.
TEST_F(FamilyAddStations, AFamilyManagerAddWhileAChangeImportAsksToAddTheNumberStoresOneHolder)
{
    ASSERT_TRUE(launch());
    QStringList station;
    ui().whileAsking = [&](const platform::Question&) {
        waitUntil(send(QStringLiteral("add"), QStringLiteral("1000")));
        station = told();
    };
    ui().answers = {QStringLiteral("Add New Record")};
    ImportProbe run;
    ImportSetup setup = rosterOfNewAccounts(programFile(QStringLiteral("roster.txt")), "CHANGE");
    QFile roster(setup.file);
    ASSERT_TRUE(roster.open(QIODevice::WriteOnly | QIODevice::Truncate));
    roster.write("1000\tImported\tIda\n");
    roster.close();
    const ImportTotals totals = ImportRun(rdb(), run).ImportRecords(setup);
    EXPECT_EQ(ui().questions.size(), 1);
    EXPECT_TRUE(ui().messages.isEmpty()) << ui().lastMessage().toStdString();
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Students WHERE ID = 1000")) +
                  count(QStringLiteral("SELECT count(*) FROM Families WHERE FamilyID = 1000")),
              1);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Families WHERE FamilyID = 1000")), 1);
    EXPECT_TRUE(station.isEmpty()) << station.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(totals.imported, 0);
    EXPECT_EQ(totals.rejected, 1);
    EXPECT_TRUE(run.log.contains(QStringLiteral("Record 1000 skipped: a family has the ID 1000.")))
        << run.log.join(QLatin1Char('\n')).toStdString();
}

// The import and the station's Add start at about the same moment, now one a little ahead, now
// the other.
TEST_F(FamilyAddStations, AnImportAndAFamilyManagerAddAtOnceStoreOneHolderOfTheNumber)
{
    ASSERT_TRUE(launch());
    for (int round = 0; round < 6; ++round) {
        const char* mode = round % 2 == 0 ? "IMPORT" : "MESH";
        SCOPED_TRACE(std::to_string(round) + " " + mode);
        exec(QStringLiteral("DELETE FROM Students WHERE ID >= 1000"));
        exec(QStringLiteral("DELETE FROM Families WHERE FamilyID >= 1000"));
        ui().messages.clear();
        ImportProbe run;
        const ImportSetup setup = rosterOfNewAccounts(programFile(QStringLiteral("roster.txt")), mode);
        waitUntil(send(QStringLiteral("add"), QStringLiteral("1000"), (round % 3 - 1) * 15));
        const ImportTotals totals = ImportRun(rdb(), run).ImportRecords(setup);
        const QStringList station = told();
        EXPECT_TRUE(ui().messages.isEmpty()) << ui().lastMessage().toStdString();
        expectOneHolderOf1000(run, totals, station);
    }
}

}  // namespace
