// The record import's changes of existing accounts over many lines: the run reads the accounts of
// the lines ahead at once and writes its changes together, and each line still compares with
// what it read and is told as its own save tells it.
#include "import/import_run.h"
#include "store/store_fixture.h"
#include "support/scripted_ui.h"

#include <QFile>
#include <QMap>
#include <QSet>
#include <functional>
#include <utility>

namespace {

class LoggingView : public ImportView {
public:
    QString log;
    QStringList numbers;
    // Another station's write, made as the log takes the first line holding `when`.
    QString when;
    std::function<void()> meanwhile;
    void AddLog(const QString& text) override
    {
        log += text + QChar(13);
        if (meanwhile && !when.isEmpty() && text.contains(when))
            std::exchange(meanwhile, nullptr)();
    }
    void setRecordNumber(const QString& number) override { numbers << number; }
    QStringList lines() const { return log.split(QChar(13)); }
};

class ImportChangeRunTest : public StoreFixture {
protected:
    LoggingView view;

    ImportTotals change(const QByteArray& bytes, bool changePass = false)
    {
        const QString path = programFile(QStringLiteral("roster.txt"));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        f.close();
        ImportSetup s;
        s.mode = QStringLiteral("CHANGE");
        s.file = path;
        s.pairedNames = {QStringLiteral("ID"), QStringLiteral("Last"), QStringLiteral("Status")};
        s.names = ImportRules::Names::Window;
        ImportRun run(rdb(), view);
        return changePass ? run.ChangeData(s) : run.ImportRecords(s);
    }

    // The store refuses to write the text into the column of an account.
    void refuseUpdates(const QString& column, const QString& value)
    {
        if (onServer()) {
            exec(QStringLiteral("CREATE FUNCTION refuse_update() RETURNS trigger AS $$ BEGIN IF NEW.%1::text = '%2' "
                                "THEN RAISE EXCEPTION 'refused'; END IF; RETURN NEW; END $$ LANGUAGE plpgsql")
                     .arg(column.toLower(), value));
            exec(QStringLiteral("CREATE TRIGGER refuse_update BEFORE UPDATE ON Students FOR EACH ROW EXECUTE FUNCTION "
                                "refuse_update()"));
        } else {
            exec(QStringLiteral("CREATE TRIGGER refuse_update BEFORE UPDATE ON Students WHEN CAST(NEW.%1 AS TEXT) = "
                                "'%2' BEGIN SELECT RAISE(ABORT, 'refused'); END")
                     .arg(column, value));
        }
    }

    void expectInOrder(const QStringList& expected)
    {
        const QStringList lines = view.lines();
        qsizetype last = -1;
        for (const QString& line : expected) {
            const qsizetype at = lines.indexOf(line);
            EXPECT_GT(at, last) << line.toStdString() << "\n" << view.log.toStdString();
            last = std::max(last, at);
        }
    }
};

// More lines than a run reads or writes at once: a first batch of 4,096 lines whose changes go
// together, among them status words that name no code (logged, in their places); then a second,
// with a write the store refuses (that part saved line by line, a status word after it logged
// after its refusal), an account changed twice close together, (in the wizard) an ID no account
// has, and an account of the first batch changed once more at the end.
TEST_F(ImportChangeRunTest, ALongRosterIsWrittenLineByLineAndLoggedInTheOrderOfItsLines)
{
    constexpr int kFirst = 10000, kEnd = 14400, kRefused = 14100, kMissing = 14200, kTwice = 14122, kLate = 10003;
    const QSet<int> maybe{10500, 11500, 12500, 13500, 14140};
    refuseUpdates(QStringLiteral("Last"), QStringLiteral("Refuse"));
    for (const bool changePass : {false, true}) {
        SCOPED_TRACE(changePass ? "change pass" : "CHANGE");
        exec(QStringLiteral("DELETE FROM Students WHERE ID > 0"));
        exec(QStringLiteral("DELETE FROM History"));
        view = LoggingView();
        ui().messages.clear();
        QVector<db::Params> accounts;
        for (int id = kFirst; id < kEnd; ++id)
            if (id != kMissing)
                accounts << db::Params{id, QStringLiteral("Old"), QStringLiteral("Amy"), QStringLiteral("P1")};
        ASSERT_TRUE(rdb().RBData->begin());
        ASSERT_TRUE(rdb().RBData->executeEach(
            QStringLiteral("INSERT INTO Students (ID, Last, First, Status) VALUES (?, ?, ?, ?)"), accounts));
        ASSERT_TRUE(rdb().RBData->commit());
        // The roster, and what each account holds after it, with the accounts whose status changed.
        QByteArray text = "ID\tLast\tStatus\n";
        QMap<int, QString> after;
        QStringList statusRows;
        const auto line = [&](int id, const QByteArray& last, const char* status) {
            text += QByteArray::number(id) + '\t' + last + '\t' + status + '\n';
            if (id == kMissing || id == kRefused)
                return;
            const QString before = after.value(id, QStringLiteral("Old|P1")).section(QLatin1Char('|'), 1);
            const QString now = qstrcmp(status, "Maybe") == 0 ? before : QLatin1String(status);
            if (now != before)
                statusRows << QString::number(id);
            after[id] = QString::fromLatin1(last) + QLatin1Char('|') + now;
        };
        for (int id = kFirst; id < kEnd; ++id) {
            line(id, id == kRefused ? QByteArray("Refuse") : "Last" + QByteArray::number(id),
                 maybe.contains(id) ? "Maybe" : id % 3 == 0 ? "F" : "P1");
            if (id == 14150)
                line(kTwice, "Twice", "R");
        }
        line(kLate, "Late", "F");
        after[kRefused] = QStringLiteral("Old|P1");
        ui().answers = {QStringLiteral("Don't Add New")};
        const ImportTotals t = change(text, changePass);

        EXPECT_EQ(t.changed, kEnd - kFirst) << "every line less the refused one and the ID of no account, and two again";
        EXPECT_EQ(t.rejected, changePass ? 2 : 1) << "the refused write, and the change pass's ID of no account";
        EXPECT_EQ(t.ignored, changePass ? 0 : 1);
        EXPECT_EQ(ui().messages.size(), 1) << "only the refused write is told";
        QStringList stored;
        auto rows = rdb().RBData->select(QStringLiteral("SELECT ID, Last, Status FROM Students WHERE ID > 0 ORDER BY ID"));
        ASSERT_TRUE(rows);
        for (int r = 0; r < rows->rowCount(); ++r)
            stored << db::RecordSet::asText(rows->at(r, 0)) + QLatin1Char('|') + db::RecordSet::asText(rows->at(r, 1)) +
                          QLatin1Char('|') + db::RecordSet::asText(rows->at(r, 2));
        QStringList expected;
        for (auto it = after.cbegin(); it != after.cend(); ++it)
            expected << QString::number(it.key()) + QLatin1Char('|') + it.value();
        EXPECT_EQ(stored, expected);
        // One row for each status a line changed, each in the change of its line.
        QStringList historyRows;
        rows = rdb().RBData->select(QStringLiteral("SELECT HistoryID FROM History WHERE Trans = 'Change Status'"));
        ASSERT_TRUE(rows);
        for (int r = 0; r < rows->rowCount(); ++r)
            historyRows << db::RecordSet::asText(rows->at(r, 0));
        historyRows.sort();
        statusRows.sort();
        EXPECT_EQ(historyRows, statusRows);
        EXPECT_EQ(scalar(QStringLiteral("SELECT Amount FROM History WHERE HistoryID = ?"), {kTwice}), QStringLiteral("R"));

        QStringList numbers{QString()};
        for (qint64 n = 1; n <= t.changed; ++n)
            numbers << QString::number(n);
        EXPECT_EQ(view.numbers, numbers);
        QStringList inOrder;
        for (const int id : {10500, 11500, 12500, 13500})
            inOrder << QStringLiteral("Record %1: the status \"Maybe\" is no status code; P1 kept.").arg(id);
        inOrder << QStringLiteral("Record rejected: 14100")
                << QStringLiteral("Record 14140: the status \"Maybe\" is no status code; P1 kept.");
        if (!changePass)
            inOrder << QStringLiteral("Record Ignored: 14200");
        expectInOrder(inOrder);
    }
}

// Other stations go on writing while a run reads ahead: each line compares with what was read for
// it, so another station's change of a cell the line carries is kept and told, and an account
// another station holds is rejected once the bounded wait is over, alone.
TEST_F(ImportChangeRunTest, ALineKeepsWhatAnotherStationChangedSinceItWasReadAndAHeldAccountIsPassedOver)
{
    if (!onServer())
        GTEST_SKIP() << "the data file is held whole by the import's change: no other station writes meanwhile";
    auto other = otherStation();
    auto holder = otherStation();
    for (const bool changePass : {false, true}) {
        SCOPED_TRACE(changePass ? "change pass" : "CHANGE");
        exec(QStringLiteral("DELETE FROM Students WHERE ID > 0"));
        view = LoggingView();
        ui().messages.clear();
        for (int id = 7; id <= 10; ++id)
            addStudent(id, QStringLiteral("Old"), QStringLiteral("Amy"), {{QStringLiteral("Status"), QStringLiteral("R")}});
        ASSERT_TRUE(holder->begin());
        ASSERT_TRUE(holder->execute(QStringLiteral("UPDATE Students SET Note = 'held' WHERE ID = 9")));
        // Line 7's status word is logged after the lines ahead were read, before any is written.
        view.when = QStringLiteral("is no status code");
        view.meanwhile = [&] {
            ASSERT_TRUE(other->execute(QStringLiteral("UPDATE Students SET Last = 'Theirs' WHERE ID = 8")));
        };
        const int wait = std::exchange(VRN::SaveLockWaitMs, 200);
        const ImportTotals t = change("7\tNew7\tMaybe\n8\tNew8\tF\n9\tNew9\tF\n10\tNew10\tF\n", changePass);
        VRN::SaveLockWaitMs = wait;
        ASSERT_TRUE(holder->rollback());

        EXPECT_FALSE(view.meanwhile);
        EXPECT_EQ(t.changed, 3);
        EXPECT_EQ(t.rejected, 1);
        // Why, and which line to import again: in the log, and in the run's closing message.
        const QString again = QStringLiteral("Another station held 1 account longer than the import waits, so line 3 "
                                             "was not stored; the rest of the file is. Import that line again in a "
                                             "moment.");
        EXPECT_EQ(ui().messages, QStringList{again});
        EXPECT_EQ(students(7, QStringLiteral("Last")), QStringLiteral("New7"));
        EXPECT_EQ(students(8, QStringLiteral("Last")), QStringLiteral("Theirs"));
        EXPECT_EQ(students(8, QStringLiteral("Status")), QStringLiteral("F"));
        EXPECT_EQ(students(9, QStringLiteral("Last")), QStringLiteral("Old"));
        EXPECT_EQ(students(10, QStringLiteral("Last")), QStringLiteral("New10"));
        expectInOrder({QStringLiteral("Record 8: changed at another station meanwhile; kept as stored there: Last"),
                       QStringLiteral("Record 9 rejected: another station held this account longer than the import "
                                      "waits; import line 3 again."),
                       again, QStringLiteral("1 Records were rejected")});
        EXPECT_EQ(view.numbers, (QStringList{QString(), "1", "2", "3"}));
    }
}

}  // namespace
