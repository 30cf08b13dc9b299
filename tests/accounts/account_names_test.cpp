// Names as the office reads them in the account manager's list.
#include "accounts/account_form.h"
#include "data_window_fixture.h"

#include <QImage>
#include <QTreeWidgetItem>

namespace {

using AccountNames = DataWindowFixture;

// The first and last pixel rows of a list row's cell that hold ink (dark pixels).
std::pair<int, int> inkRows(const QImage& image, const QRect& cell)
{
    int first = -1, last = -1;
    for (int y = cell.top(); y <= cell.bottom(); ++y)
        for (int x = cell.left(); x <= cell.right(); ++x)
            if (qGray(image.pixel(x, y)) < 128) {
                if (first < 0)
                    first = y;
                last = y;
                break;
            }
    return {first, last};
}

TEST_F(AccountNames, RowsHoldTheAccentsOfCapitalsAtEveryFontSize)
{
    addStudent(101, QStringLiteral("JOSÉ"), QStringLiteral("ÅSA"));
    addStudent(102, QStringLiteral("ŠTEFANEK"), QStringLiteral("ÉMILE"));
    Data& w = open();
    ASSERT_EQ(w.ListAccounts->ListCount(), 2);
    w.ListAccounts->clearSelection();
    w.ListAccounts->setCurrentItem(nullptr);
    // The window scales its fonts with its size; the program itself draws 10-point text 10 pixels high.
    for (const QString& family : {w.ListAccounts->font().family(), QStringLiteral("Helvetica")}) {
        for (int pixels : {9, 10, 11, 12, 14, 16, 20}) {
            QFont f(family);
            f.setPixelSize(pixels);
            w.ListAccounts->setFont(f);
            settle();
            const QImage image = w.ListAccounts->viewport()->grab().toImage();
            for (int row = 0; row < 2; ++row) {
                QTreeWidgetItem* item = w.ListAccounts->topLevelItem(row);
                // The Last and First cells, whose names begin with accented capitals.
                for (int column : {1, 2}) {
                    const QRect cell = w.ListAccounts->visualItemRect(item).intersected(
                        QRect(w.ListAccounts->header()->sectionViewportPosition(column), 0,
                              w.ListAccounts->header()->sectionSize(column), image.height()));
                    const auto [top, bottom] = inkRows(image, cell);
                    ASSERT_GE(top, 0) << family.toStdString() << " " << pixels;
                    // Ink on the row's first pixel line is an accent cut off by the row above.
                    EXPECT_GT(top, cell.top()) << family.toStdString() << " " << pixels << "px row " << row;
                    EXPECT_LT(bottom, cell.bottom()) << family.toStdString() << " " << pixels << "px row " << row;
                }
            }
        }
    }
}

TEST_F(AccountNames, TheListOrdersNamesAsPeopleReadThem)
{
    const char* names[] = {"ZIMMER", "ŠTEFANEK", "SANDERS", "SÁNCHEZ", "ÅSTRÖM", "adams", "Baker"};
    qint64 id = 201;
    for (const char* last : names)
        addStudent(id++, QString::fromUtf8(last), QStringLiteral("Pat"));
    Data& w = open();
    QStringList order;
    for (int r = 0; r < w.ListAccounts->ListCount(); ++r)
        order << w.ListAccounts->Cell(r, 1);
    EXPECT_EQ(order, (QStringList{"adams", "ÅSTRÖM", "Baker", "SÁNCHEZ", "SANDERS", "ŠTEFANEK", "ZIMMER"}));

    // A new account goes in among them where a reader looks for it.
    QVector<QStringList> listed;
    for (int r = 0; r < w.ListAccounts->ListCount(); ++r)
        listed << QStringList{w.ListAccounts->Cell(r, 0), w.ListAccounts->Cell(r, 1), w.ListAccounts->Cell(r, 2)};
    const auto at = [&](const char* last) { return AccountForm::insertPosition(listed, {"300", QString::fromUtf8(last), "Pat"}); };
    EXPECT_EQ(at("ÁLVAREZ"), 1);
    EXPECT_EQ(at("Sanchez"), 3);
    EXPECT_EQ(at("Šimek"), 5);
}

}  // namespace
