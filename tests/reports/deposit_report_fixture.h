#pragma once

#include "platform/printer.h"
#include "reports/deposit_fixture.h"
#include "reports/deposit_posting.h"
#include "store/row_table.h"
#include "store/store_fixture.h"

#include <QDir>
#include <QFile>

// A run that counts what it asked of its window.
class RecordingDepositPosting : public DepositPosting {
public:
    int closes = 0, hides = 0, onlinePosted = 0;

protected:
    void hideContinue() override { ++hides; }
    void closeWindow() override { ++closes; }
    void onlineRunPosted() override { ++onlinePosted; }
};

// The deposit window's data file and accounts, with the report folders, a PDF printer, family
// 57 of status "F" and student 1001 of status "P1".
class DepositReportFixture : public DepositFixture {
protected:
    void SetUp() override
    {
        DepositFixture::SetUp();
        if (HasFatalFailure())
            return;
        QDir().mkpath(a().ExternalsLocation + QStringLiteral("RptBackup"));
        QDir().mkpath(a().ExternalsLocation + QStringLiteral("Deposit"));
        exec(QStringLiteral("UPDATE Families SET Status = 'F' WHERE FamilyID = 57"));
        QDir().mkpath(documentsFolder() + QStringLiteral("/print"));
        auto printer = std::make_unique<platform::PdfPrinter>(documentsFolder() + QStringLiteral("/print"));
        m_printer = printer.get();
        a().setPrinter(std::move(printer));
        a().SchoolName = QStringLiteral("Hill School");
        a().Which = QStringLiteral("Deposit");
        a().QEVdeposit = false;
    }

    // One pending deposit as the deposit window stores it; returns its row id.
    qint64 pend(const QString& id, const QString& amount, const QString& reference = QString())
    {
        return a().RDB->AddMealRecord(QStringLiteral("D"), amount, id, QStringLiteral("Name ") + id, 0,
                                      QStringLiteral("2026-12-15 09:00:00"), ++m_number, reference);
    }

    // Loads the pending deposits into the run's list as the window does, and runs it.
    bool run(RecordingDepositPosting& p, const QString& date = QStringLiteral("2026-12-01"))
    {
        if (!a().QEVdeposit && list.rows.isEmpty())
            a().RDB->DepLoadReport(list);
        p.Dtable = &list;
        p.reportDateText = date;
        return p.Continue1_Action();
    }

    QString state()
    {
        return dump(QStringLiteral("Students")) + "\n#\n" + dump(QStringLiteral("Families")) + "\n#\n" +
               dump(QStringLiteral("History")) + "\n#\n" + dump(QStringLiteral("Meal")) + "\n#\n" +
               dump(QStringLiteral("Summaries")) + "\n#\n" + dump(QStringLiteral("Prefs"));
    }

    QStringList lines(const QString& path)
    {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        QString text = QString::fromUtf8(f.readAll());
        if (text.endsWith('\n'))
            text.chop(1);
        return text.split('\n');
    }

    QStringList filesIn(const QString& sub)
    {
        return QDir(a().ExternalsLocation + sub).entryList(QDir::Files, QDir::Name);
    }

    QString balance(qint64 id) { return scalar(QStringLiteral("SELECT Balance FROM Students WHERE ID = ?"), {id}); }
    QString familyBalance(qint64 id)
    {
        return scalar(QStringLiteral("SELECT Family_Amt FROM Families WHERE FamilyID = ?"), {id});
    }

    VectorRowTable list;
    platform::PdfPrinter* m_printer = nullptr;
    qint64 m_number = 0;
};
