/*
 * Gives the list tool tests a new data file, a printer that writes PDF files and a table that
 * takes the place of the wizard's list. The helpers write accounts, families, transactions and
 * photos straight to the store, and separately put rows into the table. Order matters between the
 * two: a row or a PIN record takes the lasting key its number has at the time of the call, so the
 * record has to be stored first unless the test wants a row without a key.
 */
#pragma once

#include "list_reports/list_rows.h"
#include "list_tools/pin_generator.h"
#include "platform/printer.h"
#include "store/vrn.h"
#include "support/app_fixture.h"
#include "support/offscreen.h"
#include "support/pdf_pages.h"
#include "ui/sortable_listbox_widget.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>

// A data file, a printer that writes PDF files, and a stand-in for the list wizard's table.
class ListToolsFixture : public AppFixture {
protected:
    void SetUp() override
    {
        openNewDataFile();
        auto printer = std::make_unique<platform::PdfPrinter>(programFolder());
        // The plain pointer is taken before ownership passes to the application object; it stays
        // good as long as that printer remains set.
        m_printer = printer.get();
        a().setPrinter(std::move(printer));
        a().setShell(&shell());
        table.setColumnCount(ListRows::Count);
    }

    // The windows were handed a pointer to table, so they are deleted here while the fixture's
    // members still exist.
    void TearDown() override
    {
        offscreen::deleteWorkingWindows();
        offscreen::settle();
    }

    VRN& rdb() { return *a().RDB; }
    platform::PdfPrinter& printer() { return *m_printer; }

    // Further columns come as name and value pairs. The names go into the statement as written and
    // the values are bound: with Teacher added, it reads (ID,Last,First,Teacher) VALUES (?,?,?,?).
    void student(qint64 id, const QString& last, const QString& first, const QVector<std::pair<QString, QVariant>>& more = {})
    {
        QStringList names{"ID", "Last", "First"};
        QVector<QVariant> values{id, last, first};
        for (const auto& [n, v] : more) {
            names << n;
            values << v;
        }
        exec(QStringLiteral("INSERT INTO Students (%1) VALUES (%2)")
                 .arg(names.join(','), QStringList(names.size(), QStringLiteral("?")).join(',')),
             values);
    }
    // The members are one text, a count followed by the numbers, as in "2:101:102:". It is stored
    // as given, so a test can pass a count that does not match.
    void family(qint64 id, const QString& last, const QString& members, const QString& pin = {})
    {
        exec(QStringLiteral("INSERT INTO Families (FamilyID, Last, First, Students, FamilyPIN) VALUES (?, ?, 'Pat', ?, ?)"),
             {id, last, members, pin});
    }
    // Without a mealDate the posting time serves for both dates; tests that tell the two apart
    // must pass both.
    void history(qint64 id, const QString& trans, const QString& amount, const QString& transDate,
                 const QString& mealDate = {}, const QString& alaCarte = {})
    {
        exec(QStringLiteral("INSERT INTO History (HistoryID, Trans, Amount, TransDate, MealDate, AlaCarte, TransNumber) "
                            "VALUES (?, ?, ?, ?, ?, ?, 1)"),
             {id, trans, amount, transDate, mealDate.isEmpty() ? transDate : mealDate, alaCarte});
    }
    // One flat colour, so a test can tell from a single pixel whether the photo was drawn.
    void photo(qint64 id, QColor colour = Qt::red)
    {
        QImage image(75, 85, QImage::Format_RGB32);
        image.fill(colour);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "JPEG");
        ASSERT_TRUE(rdb().AddImage(QString::number(id), bytes));
    }
    // A listed row: ID, Last, First, Bal, Class, with the lasting key of the account (or, with
    // family, of the family) that has the number when the row is listed.
    void listed(const QString& id, const QString& last, const QString& first, const QString& className = {},
                bool family = false)
    {
        QStringList cells(ListRows::Count, QString());
        // Cell 3, the balance, stays empty.
        cells[0] = id;
        cells[1] = last;
        cells[2] = first;
        cells[4] = className;
        cells[ListRows::StoredKey] = keyOf(id, family);
        table.AddRow(cells);
    }
    // The lasting key of the account or family with the number now; empty when none.
    QString keyOf(const QString& id, bool family = false)
    {
        const auto key = family ? rdb().FamilyKey(id.toLongLong()) : rdb().AccountKey(id.toLongLong());
        // A missing record and a key that is not positive both give an empty text.
        return key && *key > 0 ? QString::number(*key) : QString();
    }
    // Listed records for a PIN run, keyed as listed now.
    QVector<PinGeneration::Listed> keyed(const QStringList& ids, bool family = false)
    {
        QVector<PinGeneration::Listed> out;
        // A number without a record gets the key 0, since the empty text converts to 0; the PIN
        // tests use this for records that are gone.
        for (const QString& id : ids)
            out.push_back({id, keyOf(id, family).toLongLong()});
        return out;
    }
    QString pin(qint64 id) { return scalar(QStringLiteral("SELECT Pin FROM Students WHERE ID = ?"), {id}); }
    QString familyPin(qint64 id) { return scalar(QStringLiteral("SELECT FamilyPIN FROM Families WHERE FamilyID = ?"), {id}); }
    QString out(const QString& name) const { return QDir(documentsFolder()).filePath(name); }
    static QString read(const QString& path)
    {
        QFile f(path);
        // The marker keeps a file that is missing apart from one that is empty.
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QStringLiteral("<no file>");
    }

    SortableListbox table;

private:
    platform::PdfPrinter* m_printer = nullptr;
};
