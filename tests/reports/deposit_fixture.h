#pragma once

#include "store/vrn.h"
#include "support/app_fixture.h"

#include <QDir>

// A data file with a few accounts and families for the deposit window:
//  1001 Smith, Anna    balance 5.50, no family
//  1002 Small, Bob     balance 3, family 57
//  1003 O'Brien, Kate  balance 0, no family
//  1004 Orphan, Ann    family 88, which does not exist
//  1005 a name longer than 29 characters
//  77   Seven, Sam     no family (a family has the number 77 too)
//  2001 SMALL, Cy      balance -3.25
// Families: 57 Jones, Pat (40, note "Pays by cheque"); 77 Other, Fam (10).
// The externals folder with its "LWBackup" subfolder is made in the Documents folder.
class DepositFixture : public AppFixture {
protected:
    void SetUp() override
    {
        openNewDataFile();
        addAccounts();
        a().ExternalsLocation = documentsFolder() + QStringLiteral("/Externals/");
        QDir().mkpath(a().ExternalsLocation + QStringLiteral("LWBackup"));
    }

    // The accounts and families above, in tables that hold none.
    void addAccounts()
    {
        addStudent(1001, QStringLiteral("Smith"), QStringLiteral("Anna"), QStringLiteral("5.5"), QVariant(),
                   QStringLiteral("Likes milk"));
        addStudent(1002, QStringLiteral("Small"), QStringLiteral("Bob"), QStringLiteral("3"), 57);
        addStudent(1003, QStringLiteral("O'Brien"), QStringLiteral("Kate"), QStringLiteral("0"));
        addStudent(1004, QStringLiteral("Orphan"), QStringLiteral("Ann"), QStringLiteral("1"), 88);
        addStudent(1005, QStringLiteral("Featherstonehaugh-Cholmondeley"), QStringLiteral("Alexandra"),
                   QStringLiteral("2"));
        addStudent(77, QStringLiteral("Seven"), QStringLiteral("Sam"), QStringLiteral("1"));
        addStudent(2001, QStringLiteral("SMALL"), QStringLiteral("Cy"), QStringLiteral("-3.25"));
        exec(QStringLiteral("INSERT INTO Families (FamilyID, Last, First, Family_Amt, Note) VALUES (57, 'Jones', "
                            "'Pat', 40, 'Pays by cheque')"));
        exec(QStringLiteral("INSERT INTO Families (FamilyID, Last, First, Family_Amt) VALUES (77, 'Other', 'Fam', 10)"));
    }

    void addStudent(qint64 id, const QString& last, const QString& first, const QString& balance,
                    const QVariant& family = QVariant(), const QString& note = QString())
    {
        exec(QStringLiteral("INSERT INTO Students (ID, Last, First, Balance, FamilyID, Note, Status) "
                            "VALUES (?, ?, ?, ?, ?, ?, 'P1')"),
             {id, last, first, balance, family, note});
    }

    // Every pending row as "MealType|MealAmt|MealID|MealName|MealTrans|MealDate|TransNumber|AlaCarte".
    QStringList pending()
    {
        QStringList out;
        auto rows = a().RDB->RBData->select(QStringLiteral(
            "SELECT MealType, MealAmt, MealID, MealName, MealTrans, MealDate, TransNumber, AlaCarte FROM Meal "
            "ORDER BY rowid"));
        for (rows->moveFirst(); !rows->eof(); rows->moveNext()) {
            QStringList cells;
            for (int c = 0; c < 8; ++c)
                cells << rows->text(c);
            out << cells.join(QLatin1Char('|'));
        }
        return out;
    }

    QString backupFolder() const { return app().ExternalsLocation + QStringLiteral("LWBackup"); }
};
