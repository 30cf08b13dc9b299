// What a print job is set to before the system's printer dialog opens: the page size the reports
// are laid out for, and a file name of its own for every report printed to a file.
#include "platform/qt/qt_printer.h"

#include <QDir>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(QtPrinterJob, LetterUnlessALayoutIsGivenAndEveryReportNamesItsOwnFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QPrinter printer(QPrinter::HighResolution);
    // A job printed to a file, after an earlier report's file.
    printer.setOutputFileName(dir.filePath(QStringLiteral("Lunch Report 2026-12-16 10_30_00.pdf")));
    printer.setPageSize(QPageSize(QPageSize::A4));
    ASSERT_TRUE(QPrinterInfo(printer).isNull());

    QtPrinter::prepare(printer, std::nullopt, QStringLiteral("Deposit Report 2026-12-16 11_00_00"));
    EXPECT_EQ(printer.pageLayout().pageSize().id(), QPageSize::Letter);
    EXPECT_EQ(printer.docName(), QStringLiteral("Deposit Report 2026-12-16 11_00_00"));
    EXPECT_EQ(printer.outputFileName(), dir.filePath(QStringLiteral("Deposit Report 2026-12-16 11_00_00.pdf")));

    // A layout the user chose holds; a name stays one file name inside the folder.
    const QPageLayout a4(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(10, 10, 10, 10));
    QtPrinter::prepare(printer, a4, QStringLiteral("Trial/Lunch: 1"));
    EXPECT_EQ(printer.pageLayout().pageSize().id(), QPageSize::A4);
    EXPECT_EQ(printer.pageLayout().orientation(), QPageLayout::Landscape);
    EXPECT_EQ(printer.outputFileName(), dir.filePath(QStringLiteral("Trial_Lunch_ 1.pdf")));
}
