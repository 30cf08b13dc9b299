#pragma once

#include "store/row_table.h"
#include "store/store_fixture.h"

// A data file with helpers for pending entries and history rows.
class TransactionsFixture : public StoreFixture {
protected:
    // One pending row with the columns given; returns its row id.
    qint64 addEntry(const QString& type, const QString& id, const QString& amount, const QString& date = QStringLiteral("2026-12-16 10:00:00"),
                    const QVariant& number = qint64(1), const QString& name = QStringLiteral("Name"), qint64 trans = 1,
                    const QString& alaCarte = QString())
    {
        exec(QStringLiteral("INSERT INTO Meal (MealType, MealID, MealAmt, MealDate, TransNumber, MealName, MealTrans, AlaCarte) "
                            "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
             {type, id, amount, date, number, name, trans, alaCarte});
        return a().RDB->RBData->lastInsertId();
    }

    void addHistory(qint64 id, const QString& trans, const QString& transDate, const QString& alaCarte = QString(),
                    const QString& mealDate = QString(), const QString& amount = QStringLiteral("1.00"))
    {
        exec(QStringLiteral("INSERT INTO History (HistoryID, Trans, TransDate, AlaCarte, MealDate, Amount, TransNumber) "
                            "VALUES (?, ?, ?, ?, ?, ?, 0)"),
             {id, trans, transDate, alaCarte, mealDate, amount});
    }

    // The MealType of every pending row, in row order.
    QStringList kinds()
    {
        QStringList out;
        auto rows = a().RDB->RBData->select(QStringLiteral("SELECT MealType FROM Meal ORDER BY rowid"));
        for (rows->moveFirst(); !rows->eof(); rows->moveNext())
            out << rows->text(0);
        return out;
    }

    static QStringList column(const VectorRowTable& list, int c)
    {
        QStringList out;
        for (const QStringList& r : list.rows)
            out << r.value(c);
        return out;
    }

    // Makes the connection report an error, as a failed earlier statement leaves it.
    void leaveStaleError()
    {
        EXPECT_FALSE(a().RDB->RBData->execute(QStringLiteral("SELECT * FROM NoSuchTable")));
        ASSERT_TRUE(a().RDB->RBData->error());
    }
};
