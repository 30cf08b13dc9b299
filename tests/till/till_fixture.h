#pragma once

#include "store/store_fixture.h"
#include "till/till_engine.h"

#include <QDir>
#include <QFile>

// Records what the engine asks of its window.
class RecordingTillHost : public TillHost {
public:
    QDate date;
    int focus = 0;
    int selects = 0;
    int tenderedFocus = 0;
    QStringList makeChange;  // name, charges of the last showing
    int makeChangeShown = 0;

    void focusEntry() override { ++focus; }
    void selectEntryText() override { ++selects; }
    QDate calendarDate() override { return date.isValid() ? date : TillHost::calendarDate(); }
    void showMakeChange(const QString& name, const QString& charges) override
    {
        makeChange = {name, charges};
        ++makeChangeShown;
    }
    void focusTendered() override { ++tenderedFocus; }
};

// A data file with a few accounts, the lunch prices, the externals folders and an opened till.
class TillFixture : public StoreFixture {
protected:
    TillEngine till;
    RecordingTillHost host;

    void SetUp() override
    {
        StoreFixture::SetUp();
        a().SetExternals();
        a().RatesLunch[3] = "2.50";  // P1
        a().RatesBreak[3] = "1.25";
        a().RatesMilk[3] = "0.50";
        a().RatesLunch[0] = "0";  // F
        a().RatesMilk[0] = "0";
        a().ShowBalanceDefault = "3";
        a().TodaysDate = QDateTime(QDate(2026, 12, 16), QTime(7, 58, 10));
        addStudent(12, "Doe", "Jo", {{"Status", "P1"}, {"Balance", "50"}});
        addStudent(5, "Five", "Fay", {{"Status", "P1"}, {"Balance", "50"}});
        addStudent(123, "Tres", "Ty", {{"Status", "P1"}, {"Balance", "50"}});
        addStudent(127, "Siete", "Sy", {{"Status", "P1"}, {"Balance", "50"}});
        till.setHost(&host);
    }

    // Opens the till for a kind as the window's opening does: the kind is the opener's, handed over.
    void open(const QString& kind = QStringLiteral("L")) { till.Open(TillKind::of(kind)); }

    // Types a text into the entry field and presses Return.
    void enter(const QString& text)
    {
        till.EnterID = text;
        till.ProcessIDField();
    }

    // The lines of a text file.
    static QStringList lines(const QString& path)
    {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        QStringList out = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
        if (!out.isEmpty() && out.last().isEmpty())
            out.removeLast();
        return out;
    }

    QString folder(const QString& sub) { return a().ExternalsLocation + sub + QStringLiteral("/"); }
    QStringList filesIn(const QString& sub) { return QDir(folder(sub)).entryList(QDir::Files, QDir::Name); }

    // Pending rows as "MealType|MealAmt|MealID|MealName|MealTrans|MealDate|TransNumber|AlaCarte".
    QStringList pending()
    {
        QStringList out;
        auto rows = rdb().RBData->select(QStringLiteral(
            "SELECT MealType, MealAmt, MealID, MealName, MealTrans, MealDate, TransNumber, AlaCarte FROM Meal ORDER BY rowid"));
        for (rows->moveFirst(); !rows->eof(); rows->moveNext()) {
            QStringList cells;
            for (int c = 0; c < 8; ++c)
                cells << rows->text(c);
            out << cells.join(QLatin1Char('|'));
        }
        return out;
    }

    QStringList listColumn(int column)
    {
        QStringList out;
        for (int r = 0; r < till.BufferList().rowCount(); ++r)
            out << till.BufferList().cell(r, column);
        return out;
    }
};
