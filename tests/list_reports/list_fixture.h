#pragma once

#include "list_reports/list_rows.h"
#include "platform/printer.h"
#include "store/vrn.h"
#include "support/app_fixture.h"
#include "support/pdf_pages.h"

#include <QLocale>
#include <initializer_list>
#include <utility>

// A data file, a PDF printer and list rows built cell by cell.
class ListFixture : public AppFixture {
protected:
    platform::PdfPrinter* printer = nullptr;

    ListFixture()
    {
        openNewDataFile();
        auto pdf = std::make_unique<platform::PdfPrinter>(programFolder());
        printer = pdf.get();
        a().setPrinter(std::move(pdf));
        a().SchoolName = QStringLiteral("Hillside");
    }

    // The account's row as the list wizard's searches list it, with the stored texts a delete
    // compares.
    QStringList listed(const QString& id)
    {
        VectorRowSink sink;
        EXPECT_TRUE(a().RDB->DisplayList(QStringLiteral("Students"), sink,
                                         ListCondition::fixed("ID = ?", {id.toLongLong()})));
        return sink.rows.value(0);
    }

    // A row of the list's cells with the given cells set.
    static QStringList row(std::initializer_list<std::pair<int, QString>> cells)
    {
        QStringList r;
        for (int i = 0; i < ListRows::Count; ++i)
            r << QString();
        for (const auto& [column, text] : cells)
            r[column] = text;
        return r;
    }
    static QStringList student(const QString& id, const QString& last, const QString& first, const QString& balance = {},
                               const QString& teacher = {})
    {
        // Listed under the names it was given, as a search lists an account, with the lasting key
        // of the account that has the number when the row is made.
        return row({{ListRows::ID, id}, {ListRows::Last, last}, {ListRows::First, first},
                    {ListRows::Balance, balance}, {ListRows::Teacher, teacher}, {ListRows::Type, "S"},
                    {ListRows::StoredLast, last}, {ListRows::StoredFirst, first},
                    {ListRows::StoredKey, storedKey(QStringLiteral("Students"), QStringLiteral("ID"), id)}});
    }
    static QStringList family(const QString& id, const QString& last, const QString& first, const QString& balance = {})
    {
        return row({{ListRows::ID, id}, {ListRows::Last, last}, {ListRows::First, first},
                    {ListRows::Balance, balance}, {ListRows::Type, "F"}, {ListRows::StoredLast, last},
                    {ListRows::StoredFirst, first},
                    {ListRows::StoredKey, storedKey(QStringLiteral("Families"), QStringLiteral("FamilyID"), id)}});
    }
    // The row id of the first row with the number, as a search lists it; empty when none.
    static QString storedKey(const QString& table, const QString& column, const QString& id)
    {
        App& a = app();
        if (!a.RDB || !a.RDB->isOpen())
            return {};
        auto rows = a.RDB->RBData->select(QStringLiteral("SELECT rowid FROM ") + table + QStringLiteral(" WHERE ") +
                                              column + QStringLiteral(" = ? ORDER BY rowid"),
                                          {id.toLongLong()});
        return rows && rows->rowCount() > 0 ? rows->text(0) : QString();
    }

    // The account's row as a student search lists it.
    QStringList listed(int id)
    {
        VectorRowSink rows;
        a().RDB->DisplayList(QStringLiteral("Students"), rows, ListCondition::fixed("ID = ?", {id}));
        EXPECT_EQ(rows.rows.size(), 1) << id;
        return rows.rows.value(0);
    }
    void addStudent(int id, const QString& last, const QString& first, const QString& teacher = {}, int track = 0,
                    const QString& balance = QStringLiteral("0"))
    {
        exec(QStringLiteral("INSERT INTO Students (ID, Last, First, Teacher, Track, Balance, Status) VALUES (?, ?, ?, ?, ?, ?, 'F')"),
             {id, last, first, teacher, track, balance});
    }
    void addFamily(int id, const QString& last, const QString& first, const QString& members)
    {
        exec(QStringLiteral("INSERT INTO Families (FamilyID, Last, First, Students, Family_Amt) VALUES (?, ?, ?, ?, 0)"),
             {id, last, first, members});
    }

    PdfPages printed(int job = 0) { return readPdf(printer->files.value(job)); }
    // Work-table cells 1 to 4 of a row, joined by "|".
    QString work(int r)
    {
        QStringList cells;
        for (int c = 1; c <= 4; ++c)
            cells << a().Work.at(r, c);
        return cells.join(QLatin1Char('|'));
    }
};
