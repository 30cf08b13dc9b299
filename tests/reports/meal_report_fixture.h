#pragma once

#include "reports/meal_posting.h"
#include "store/schema.h"
#include "store/store_fixture.h"

#include <QDir>

// A posting that remembers what it asked of the window and of the report files.
class RecordingPosting : public MealPosting {
public:
    int backups = 0, saves = 0, prints = 0, closes = 0, hides = 0;
    bool backupFails = false;
    QString trayAmtAtSave, trayMilkAmtAtSave;

    bool BackupMeal() override
    {
        ++backups;
        return !backupFails;
    }
    QString SaveMeal(qint64) override
    {
        ++saves;
        trayAmtAtSave = TrayAmt;
        trayMilkAmtAtSave = TrayMilkAmt;
        return QStringLiteral("/reports/last.txt");
    }
    bool doMealReport(qint64) override
    {
        ++prints;
        return true;
    }
    void hideContinue() override { ++hides; }
    void closeWindow() override { ++closes; }
};

// A data file with rates, status names and the externals folder of a lunch report.
class MealReportFixture : public StoreFixture {
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        App& s = a();
        s.ExternalsLocation = documentsFolder() + QStringLiteral("/ZRExternals/");
        QDir().mkpath(s.ExternalsLocation);
        // F R R2 P1 P2 P3 A CG AG P0
        s.RatesLunch = {"0", "0.40", "0.45", "2.50", "2.75", "3.00", "3.50", "1.50", "4.00", "2.00", ""};
        s.RatesBreak = {"0", "0.30", "0.30", "1.25", "1.25", "1.25", "2.00", "1.00", "2.50", "1.10", ""};
        s.RatesMilk = {"0", "0.25", "0.25", "0.35", "0.35", "0.35", "0.60", "0.35", "0.60", "0.35", ""};
        s.StatFree = "Free";
        s.StatReduced = "Reduced";
        s.StatR2 = "Reduced 2";
        s.StatP1 = "Paid";
        s.StatAdult = "Adult";
        s.AlaAmt[0] = "0.75";
        s.AlaAmt[1] = "1.25";
        s.AlaItem[0] = "Cookie";
        s.AlaItem[1] = "Chips";
        s.Which = "Lunch Report";
        s.WhichLastReport = 1;
        // Stored too: the meal report window reloads the rates when it opens.
        for (int i = 0; i <= 9; ++i) {
            rdb().PerfAdd(QString::number(101 + i), s.RatesLunch[i]);
            rdb().PerfAdd(QString::number(111 + i), s.RatesBreak[i]);
            rdb().PerfAdd(QString::number(121 + i), s.RatesMilk[i]);
        }
        for (int j = 0; j < 2; ++j) {
            rdb().PerfAdd(QString::number(201 + j), s.AlaItem[j]);
            rdb().PerfAdd(QString::number(251 + j), s.AlaAmt[j]);
        }
    }

    // One pending entry as the till makes it; returns its row id.
    qint64 sale(const QString& id, const QString& kind, const QString& amount = QString(), const QString& items = QString(),
                const QString& type = QStringLiteral("L"))
    {
        const QString amt = !amount.isEmpty() ? amount : kind == "1" ? QStringLiteral("Meal") : QStringLiteral("Milk");
        return rdb().AddMealRecord(type, amt, id, QStringLiteral("Name ") + id, kind.toLongLong(),
                                   QStringLiteral("2026/12/16"), ++m_number, items);
    }

    // Loads the pending entries of the report's kind into the posting's list, as the window does.
    void load(MealPosting& p, const QString& type = QStringLiteral("L"))
    {
        rdb().MealLoadReport(type, 0, m_list);
        p.cTable = &m_list;
        p.Trans = type;
        p.reportType = type == "B" ? QStringLiteral("BreakFast") : type == "S" ? QStringLiteral("Snack") : QStringLiteral("Lunch");
    }

    // An account added as the Account Manager adds one: its number recorded as given to it.
    void addRecord(const QString& id, const QString& last, const QString& first)
    {
        App& s = a();
        s.ClearVariables();
        s.ID = id;
        s.Last = last;
        s.First = first;
        s.Balance = QStringLiteral("10.00");
        s.Status = QStringLiteral("P1");
        s.FamID.clear();
        ASSERT_TRUE(rdb().AddRecord());
    }

    // Ann (101), Bo (102) and Cy (103) Doe with 10.00 each, added at 9:00 on the 15th, with nothing
    // pending or posted and no number recorded as given; the clock then stands at 13:00, after
    // their lunch at 11:00, for what the office does next.
    void childrenBeforeTheirLunch()
    {
        for (const char* table : {"Meal", "History", "Summaries", Schema::HoldersTable})
            exec(QStringLiteral("DELETE FROM ") + table);
        exec(QStringLiteral("DELETE FROM Students WHERE ID > 0"));
        clock().set(QDateTime(QDate(2026, 12, 15), QTime(9, 0)));
        for (const auto& [id, first] : {std::pair{101, "Ann"}, std::pair{102, "Bo"}, std::pair{103, "Cy"}})
            addStudent(id, QStringLiteral("Doe"), QLatin1String(first),
                       {{QStringLiteral("Balance"), QStringLiteral("10.00")}, {QStringLiteral("Status"), QStringLiteral("P1")}});
        clock().set(QDateTime(QDate(2026, 12, 15), QTime(13, 0)));
    }
    // Change ID as the Account Manager makes it, its numbers recorded.
    void changeID(const char* from, const char* to)
    {
        ASSERT_TRUE(rdb().ChangeAccountID(QString::fromLatin1(from), QString::fromLatin1(to))) << from << " " << to;
    }

    bool locked() { return scalar("SELECT Track FROM Students WHERE ID = -1") == "-1"; }

    // Every table a posting writes, to show that a run left the data file as it was.
    QString state() { return dump("Students") + "\n#\n" + dump("Families") + "\n#\n" + dump("History") + "\n#\n" + dump("Meal") + "\n#\n" + dump("Summaries"); }

    QString history(const QString& columns, const QString& where = QStringLiteral("1 = 1"))
    {
        auto rows = rdb().RBData->select(QStringLiteral("SELECT %1 FROM History WHERE %2 ORDER BY rowid").arg(columns, where));
        QStringList out;
        for (int r = 0; rows && r < rows->rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < rows->columnCount(); ++c)
                cells << db::RecordSet::asText(rows->at(r, c));
            out << cells.join('|');
        }
        return out.join('\n');
    }

    VectorRowTable m_list;
    qint64 m_number = 0;
};
