#include "print_fixture.h"
#include "ui/report_data_list_box_widget.h"
#include "ui/report_layout.h"
#include "ui/report_window.h"

#include <QLocale>

namespace {

// A roster-like layout: a header with labels, the run date, "Page" and the page number and a rule,
// a body of eight fields with a rule under each row, an empty footer.
class RosterLikeReport : public Report {
public:
    RosterLikeReport()
    {
        ReportSection header{QStringLiteral("PageHeader"), 0.87, {}};
        header.add(ReportControl::label(QStringLiteral("NameLabel"), 0.24, 0.62, 1.12, 0.23, QStringLiteral("Name"), 12, true));
        header.add(ReportControl::label(QStringLiteral("SelectLabel"), 7.59, 0.62, 0.46, 0.23, QStringLiteral("Select"), 12, true));
        header.add(ReportControl::line(QStringLiteral("Rule"), 0.05, 0.85, 8.05, 0.85));
        header.add(ReportControl::dateLabel(QStringLiteral("DateLabel1"), 7.32, 0.24, 0.83, 0.21, 12));
        header.add(ReportControl::pageNumberLabel(QStringLiteral("PageNumberLabel1"), 7.69, 0.45, 0.62, 0.21, 12));
        header.add(ReportControl::label(QStringLiteral("Label7"), 6.89, 0.44, 0.75, 0.21, QStringLiteral("Page"), 12,
                                        false, Qt::AlignRight));
        ReportSection body{QStringLiteral("Body"), 0.28, {}};
        body.add(ReportControl::field(QStringLiteral("FirstNameField"), 0.24, 0.03, 1.25, 0.25, QStringLiteral("Name"), 12));
        body.add(ReportControl::field(QStringLiteral("StatusField"), 3.82, 0.02, 0.25, 0.23, QStringLiteral("status"), 12,
                                      false, Qt::AlignHCenter));
        body.add(ReportControl::field(QStringLiteral("SelectField"), 7.60, 0.02, 0.38, 0.23, QStringLiteral("Select"), 12));
        body.add(ReportControl::line(QStringLiteral("Rule"), 0.05, 0.23, 8.05, 0.23));
        PageHeader = header;
        PageFooter = ReportSection{QStringLiteral("PageFooter"), 0.34, {}};
        Groups.push_back(ReportGroup{QStringLiteral("detailGroup"), std::nullopt, body, std::nullopt});
    }
};

class ReportPreviewTest : public PrintFixture {
protected:
    void fill(int rows)
    {
        for (int i = 1; i <= rows; ++i)
            list.AddRow({QStringLiteral("Student%1").arg(i), QStringLiteral("Teacher"), QStringLiteral("3"),
                         QStringLiteral("F"), QStringLiteral("INCOME"), QStringLiteral("2026-09-01"), QString(),
                         QStringLiteral("Y%1").arg(i)});
    }
    std::shared_ptr<ReportDocument> run()
    {
        RosterLikeReport report;
        EXPECT_TRUE(report.Run(list));
        return report.Document();
    }

    ReportDataListBox list;
};

TEST_F(ReportPreviewTest, ListBoxServesItsRowsAsADataSet)
{
    list.Run();
    EXPECT_TRUE(list.Eof());

    fill(3);
    list.Run();
    QStringList names;
    while (!list.Eof()) {
        names << list.Field(QStringLiteral("Name")).toString();
        EXPECT_FALSE(list.NextRecord());  // false also while rows remain
    }
    EXPECT_EQ(names, QStringList({"Student1", "Student2", "Student3"}));
    EXPECT_EQ(list.mRow, 3);

    // A second run starts again from the first row.
    list.Run();
    EXPECT_EQ(list.mRow, 0);
    EXPECT_FALSE(list.Eof());
    list.NextRecord();
    for (const char* name : {"Select", "SELECT", "select"})
        EXPECT_EQ(list.Field(QString::fromUtf8(name)).toString(), QStringLiteral("Y2")) << name;
    const char* names8[] = {"Name", "Teacher", "Grade", "Status", "Method", "CertDate", "ChangeDate", "Select"};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(list.Field(i).toString(), list.Field(QString::fromUtf8(names8[i])).toString()) << i;
    EXPECT_EQ(list.Field(3).toString(), QStringLiteral("F"));
    EXPECT_EQ(list.Field(QStringLiteral("Nickname")).toString(), QString());
    EXPECT_EQ(list.Field(8).toString(), QString());
    EXPECT_EQ(list.Field(-1).toString(), QString());
    EXPECT_EQ(list.Type(QStringLiteral("Name")), 5);
    EXPECT_EQ(list.Type(QStringLiteral("Nickname")), 5);
}

TEST_F(ReportPreviewTest, AnEmptyListGivesOnePageWithTheHeaderOnly)
{
    const auto doc = run();
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->PageCount(), 1);
    const QString pdf = print([&](platform::Graphics& g) { doc->Print(g); });
    const PdfPages pages = readPdf(pdf);
    EXPECT_EQ(pages.pageCount, 1);
    EXPECT_EQ(pages.first(QStringLiteral("Name")).page, 1);
    EXPECT_TRUE(pages.find(QStringLiteral("Student1")).isEmpty());
}

TEST_F(ReportPreviewTest, RowsRunOverPagesEachWithItsHeaderDateAndNumber)
{
    // 0.87 in of header and 0.34 in of footer leave room for 34 rows of 0.28 in on a Letter page.
    fill(69);
    const auto doc = run();
    ASSERT_TRUE(doc);
    ASSERT_EQ(doc->PageCount(), 3);

    // Printed after a page of the caller's, in the same job.
    const QString pdf = print([&](platform::Graphics& g) {
        g.drawString(QStringLiteral("Sheet"), 72, 72);
        g.nextPage();
        doc->Print(g);
    });
    const PdfPages pages = readPdf(pdf);
    ASSERT_EQ(pages.pageCount, 4);
    const QString today = QLocale().toString(clock().today(), QLocale::ShortFormat);
    for (int p = 2; p <= 4; ++p) {
        EXPECT_EQ(pages.find(QStringLiteral("Name"), p).size(), 1) << p;
        // "Page" right-aligned against its box ending at 7.64 in; the number below the date.
        const PdfWord pageLabel = pages.first(QStringLiteral("Page"), p);
        EXPECT_NEAR(pageLabel.xMax, 7.64 * 72, 0.5);
        const PdfWord number = pages.first(QString::number(p - 1), p);
        EXPECT_NEAR(number.xMin, 7.69 * 72, 0.05) << p;
    }
    // The run date on every page; a text longer than its box is not cut.
    EXPECT_EQ(pdfText(pdf).count(today), 3) << today.toStdString();
    EXPECT_EQ(pages.find(QStringLiteral("Select")).size(), 3);
    EXPECT_EQ(pages.first(QStringLiteral("Student1")).page, 2);
    EXPECT_EQ(pages.first(QStringLiteral("Student34")).page, 2);
    EXPECT_EQ(pages.first(QStringLiteral("Student35")).page, 3);
    EXPECT_EQ(pages.first(QStringLiteral("Student69")).page, 4);

    // Fields in their boxes: the first row's name at 0.24 in, its box 0.87 + 0.03 in from the top
    // with the text centred in its 0.25 in; the status centred in 3.82..4.07 in.
    const PdfWord name = pages.first(QStringLiteral("Student1"));
    EXPECT_NEAR(name.xMin, 0.24 * 72, 0.05);
    const double boxTop = (0.87 + 0.03) * 72, boxBottom = boxTop + 0.25 * 72;
    EXPECT_GT(name.yMin, boxTop - 1);
    EXPECT_LT(name.yMax, boxBottom + 1);
    const PdfWord status = pages.first(QStringLiteral("F"), 2);
    EXPECT_NEAR((status.xMin + status.xMax) / 2, (3.82 + 0.125) * 72, 0.5);
    EXPECT_NEAR(pages.first(QStringLiteral("Y1")).xMin, 7.60 * 72, 0.05);
}

TEST_F(ReportPreviewTest, PagesArePicturesOfThePageSize)
{
    fill(2);
    const auto doc = run();
    const QImage page = doc->Page(1);
    EXPECT_EQ(page.size(), QSize(612, 792));
    // The header rule runs across the page at 0.85 in.
    EXPECT_LT(qGray(page.pixel(300, qRound(0.85 * 72))), 128);
    EXPECT_EQ(qGray(page.pixel(300, 5)), 255);
    // "Student1" in the first row's name box, and nothing to the right of the name's few points.
    auto inkIn = [&](QRect r) {
        int ink = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                ink += qGray(page.pixel(x, y)) < 128;
        return ink;
    };
    const int rowTop = qRound((0.87 + 0.03) * 72);
    EXPECT_GT(inkIn(QRect(17, rowTop, 50, 16)), 40);
    EXPECT_EQ(inkIn(QRect(80, rowTop, 100, 14)), 0);
    EXPECT_TRUE(doc->Page(0).isNull());
    EXPECT_TRUE(doc->Page(2).isNull());
}

// The preview as the roster opens it: run the layout over the list and show the document.
class ReportWindowTest : public ReportPreviewTest {
protected:
    std::unique_ptr<ReportWindow> open(int rows)
    {
        fill(rows);
        auto window = std::make_unique<ReportWindow>();
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        window->setRptDoc(run());
        window->show();
        window->ReportCanvas->grab();  // paints the canvas
        return window;
    }
    static QString labelAfterPaint(ReportWindow& w)
    {
        w.ReportCanvas->grab();
        return w.PageLabel->text();
    }
};

TEST_F(ReportWindowTest, OnePageDocument)
{
    auto w = open(1);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Report"));
    EXPECT_EQ(labelAfterPaint(*w), QStringLiteral("Page 1 of 1"));
    w->PreviousPageButton->click();
    w->NextPageButton->click();
    EXPECT_EQ(ui().messages, QStringList({QStringLiteral("First page!"), QStringLiteral("Last page!")}));
    EXPECT_EQ(w->mCurrentPage, 1);
}

TEST_F(ReportWindowTest, PagingThroughThreePages)
{
    auto w = open(69);
    EXPECT_EQ(labelAfterPaint(*w), QStringLiteral("Page 1 of 3"));
    w->NextPageButton_Action();
    w->NextPageButton_Action();
    EXPECT_EQ(labelAfterPaint(*w), QStringLiteral("Page 3 of 3"));
    EXPECT_TRUE(ui().messages.isEmpty());
    w->NextPageButton_Action();
    EXPECT_EQ(ui().messages, QStringList{QStringLiteral("Last page!")});
    EXPECT_EQ(labelAfterPaint(*w), QStringLiteral("Page 3 of 3"));

    // The canvas shows the page picture at its own size from its top-left corner.
    const QImage shown = w->ReportCanvas->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage page3 = w->RptDoc()->Page(3);
    const QRect visible(0, 0, qMin(shown.width(), page3.width()), qMin(shown.height(), page3.height()));
    EXPECT_EQ(shown.copy(visible), page3.copy(visible));

    w->PreviousPageButton_Action();
    w->PreviousPageButton_Action();
    EXPECT_EQ(labelAfterPaint(*w), QStringLiteral("Page 1 of 3"));
    w->PreviousPageButton_Action();
    EXPECT_EQ(ui().lastMessage(), QStringLiteral("First page!"));

    // Setting the document again returns to page 1.
    w->NextPageButton_Action();
    w->setRptDoc(w->RptDoc());
    EXPECT_EQ(labelAfterPaint(*w), QStringLiteral("Page 1 of 3"));
}

TEST_F(ReportWindowTest, TheCanvasGrowsWithTheWindowAndTheButtonsKeepToTheBottom)
{
    auto w = open(1);
    EXPECT_EQ(w->ReportCanvas->geometry(), QRect(20, 14, 560, 337));
    EXPECT_EQ(w->PreviousPageButton->geometry(), QRect(20, 360, 122, 20));
    EXPECT_EQ(w->NextPageButton->geometry(), QRect(500, 360, 80, 20));
    EXPECT_EQ(w->PageLabel->geometry(), QRect(199, 360, 223, 20));
    w->resize(900, 700);
    EXPECT_EQ(w->ReportCanvas->geometry(), QRect(20, 14, 860, 637));
    EXPECT_EQ(w->PreviousPageButton->geometry(), QRect(20, 660, 122, 20));
    EXPECT_EQ(w->NextPageButton->geometry(), QRect(800, 660, 80, 20));
    EXPECT_EQ(w->PageLabel->geometry(), QRect(199, 660, 223, 20));
}

TEST_F(ReportWindowTest, EveryPreviewHasItsOwnWindowAndPage)
{
    auto first = open(69);
    first->NextPageButton_Action();
    auto second = std::make_unique<ReportWindow>();
    second->setRptDoc(run());
    EXPECT_EQ(first->mCurrentPage, 2);
    EXPECT_EQ(second->mCurrentPage, 1);
    EXPECT_NE(first->RptDoc(), second->RptDoc());
}

}  // namespace
