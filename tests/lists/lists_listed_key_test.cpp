// The list wizard's doors that act on a listed number alone (the PIN generator, ID cards, the
// field export, the master family list) act on the record each row listed, by its lasting key,
// whatever another station did to the numbers and names since the search.
#include "lists_fixture.h"

#include "email/email_wizard_window.h"
#include "list_changes/export_filter_window.h"
#include "list_tools/id_card_window.h"
#include "list_tools/pin_generator_window.h"
#include "platform/printer.h"
#include "support/pdf_pages.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QTextEdit>

namespace {

class ListsListedKeyTest : public ListsFixture {
protected:
    void SetUp() override
    {
        ListsFixture::SetUp();
        auto pdf = std::make_unique<platform::PdfPrinter>(programFolder());
        m_printer = pdf.get();
        a().setPrinter(std::move(pdf));
        a().SchoolName = QStringLiteral("Hillside");
    }
    platform::PdfPrinter* m_printer = nullptr;
};

// What another station does between the search and the door, and what the door then does.
struct Shape {
    const char* name;
    QStringList elsewhere;
    const char* pinTold;     // the PIN run's message ("" none)
    const char* pinGetter;   // the Last of the account that holds a new PIN ("" none)
    QStringList cardTexts;   // texts the printed cards show
    QStringList cardsNot;    // texts they never show
    const char* cardsTold;   // the print's message ("" none)
    const char* exported;    // the export's lines after the heading
    const char* exportTold;  // the export's message ("" none)
};

TEST_F(ListsListedKeyTest, PinsCardsAndTheFieldExportActOnTheAccountsTheListShowed)
{
    Lists& w = open();
    auto other = otherStation();
    const QString gone = QStringLiteral("the account listed as 101 is gone, and 101 is another student's account now");
    const Shape shapes[] = {
        {"name corrected", {"UPDATE Students SET First = 'Anne' WHERE ID = 101"}, "", "Adams",
         {"Anne Adams", "Cy Baker"}, {"Ann Adams"}, "", "Anne\tAdams\t101\t\nCy\tBaker\t102\t\n", ""},
        {"renumbered", {"UPDATE Students SET ID = 1101 WHERE ID = 101"},
         "The account 101 is now numbered 1101; its PIN was written under 1101.", "Adams", {"Ann Adams", "1101"}, {},
         "", "Ann\tAdams\t1101\t\nCy\tBaker\t102\t\n", ""},
        {"deleted and given again",
         {"DELETE FROM Students WHERE ID = 101",
          "INSERT INTO Students (ID, Last, First, Teacher, Pin) VALUES (101, 'New', 'Bea', 'Smith', '')"},
         "101 is now another student's account; nothing was written.", "", {"Cy Baker"}, {"Bea", "Ann"},
         "No card was printed for 1 listed record: the account listed as 101 is gone, and 101 is another student's "
         "account now.",
         "\t\t\t\nCy\tBaker\t102\t\n", ""},
        {"swapped through a spare",
         {"UPDATE Students SET ID = 999 WHERE ID = 101", "UPDATE Students SET ID = 101 WHERE ID = 102",
          "UPDATE Students SET ID = 102 WHERE ID = 999"},
         "The account 101 is now numbered 102; its PIN was written under 102.", "Adams", {"Ann Adams", "Cy Baker"}, {},
         "", "Ann\tAdams\t102\t\nCy\tBaker\t101\t\n", ""},
    };
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(shape.name);
        exec(QStringLiteral("DELETE FROM Students"));
        addStudent(101, QStringLiteral("Adams"), QStringLiteral("Ann"), {{"Pin", ""}, {"Teacher", "Smith"}});
        addStudent(102, QStringLiteral("Baker"), QStringLiteral("Cy"), {{"Pin", "7777"}, {"Teacher", "Smith"}});
        choose(w.BtnStudentSearch, QStringLiteral("Show All Students"));
        ASSERT_EQ(column(w.STable, Lists::ColID), (QStringList{"101", "102"}));
        for (const QString& sql : shape.elsewhere)
            ASSERT_TRUE(other->execute(sql)) << sql.toStdString();

        // Generate Random PINs, keeping PINs already given.
        ui().messages.clear();
        choose(w.BtnSpecial, QStringLiteral("Generate Random PINs"));
        ASSERT_TRUE(PINGenerator::exists());
        PINGenerator::instance().Generate->click();
        offscreen::settle();
        EXPECT_EQ(ui().messages, QLatin1String(shape.pinTold).isEmpty() ? QStringList()
                                                                         : QStringList{QLatin1String(shape.pinTold)});
        EXPECT_EQ(scalar("SELECT Pin FROM Students WHERE Last = 'Baker'"), "7777");
        if (*shape.pinGetter) {
            EXPECT_EQ(scalar("SELECT Pin FROM Students WHERE Last = ?", {QLatin1String(shape.pinGetter)}).size(), 4);
        }
        EXPECT_EQ(count("SELECT COUNT(*) FROM Students WHERE Last = 'New' AND Pin <> ''"), 0);

        // ID Cards, printed.
        ui().messages.clear();
        w.BevelButton9->click();
        ASSERT_TRUE(IDCardWnd::exists());
        const qsizetype files = m_printer->files.size();
        IDCardWnd::instance().BevelButton1->click();
        ASSERT_EQ(m_printer->files.size(), files + 1);
        const QString cards = pdfText(m_printer->files.last());
        for (const QString& text : shape.cardTexts)
            EXPECT_TRUE(cards.contains(text)) << text.toStdString() << " in " << cards.toStdString();
        for (const QString& text : shape.cardsNot)
            EXPECT_FALSE(cards.contains(text)) << text.toStdString() << " in " << cards.toStdString();
        EXPECT_EQ(ui().lastMessage(), QLatin1String(shape.cardsTold));
        IDCardWnd::instance().close();
        offscreen::settle();

        // Export > Record Info with First, Last and ID ticked.
        ui().messages.clear();
        choose(w.BtnExport, QStringLiteral("Record Info"));
        ASSERT_TRUE(ExportFilter::exists());
        ExportFilter& filter = ExportFilter::instance();
        filter.BevelButton3->click();
        for (int box : {0, 1, 8})
            filter.CBExport[box]->setChecked(true);
        const QString path = QDir(documentsFolder()).filePath(QStringLiteral("export.txt"));
        ui().fileAnswers = {path};
        filter.BevelButton1->click();
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(QString::fromUtf8(f.readAll()), QStringLiteral("First\tLast\tID\t\n") + QLatin1String(shape.exported));
        if (QLatin1String(shape.name) == QLatin1String("deleted and given again")) {
            EXPECT_EQ(ui().lastMessage(), QStringLiteral("The export is written, but 1 of the listed records could not "
                                                         "be found; their fields are left empty.\r") +
                                              gone);
        } else {
            EXPECT_TRUE(ui().messages.isEmpty()) << ui().lastMessage().toStdString();
        }
        filter.close();
        offscreen::settle();
    }
}

TEST_F(ListsListedKeyTest, TheMasterFamilyListReadsEachListedFamilyByItsKey)
{
    Lists& w = open();
    auto other = otherStation();
    struct FamilyShape {
        const char* name;
        QStringList elsewhere;
        QStringList rows;  // the work rows: ID|names
        const char* told;
    };
    const FamilyShape shapes[] = {
        {"name corrected", {"UPDATE Families SET Last = 'Adamson' WHERE FamilyID = 40"},
         {"40|Adamson, Pat", "101|     Adams, Ann", "41|Baker, Pat", "102|     Baker, Cy"}, ""},
        {"renumbered", {"UPDATE Families SET FamilyID = 1040 WHERE FamilyID = 40"},
         {"1040|Adams, Pat", "101|     Adams, Ann", "41|Baker, Pat", "102|     Baker, Cy"}, ""},
        {"deleted and given again",
         {"DELETE FROM Families WHERE FamilyID = 40",
          "INSERT INTO Families (FamilyID, Last, First, Students, Family_Amt) VALUES (40, 'New', 'Bea', '0:', 0)"},
         {"41|Baker, Pat", "102|     Baker, Cy"},
         "Left out of the family list: the family listed as 40 is gone, and 40 is another family now."},
        {"swapped through a spare",
         {"UPDATE Families SET FamilyID = 999 WHERE FamilyID = 40", "UPDATE Families SET FamilyID = 40 WHERE FamilyID = 41",
          "UPDATE Families SET FamilyID = 41 WHERE FamilyID = 999"},
         {"41|Adams, Pat", "101|     Adams, Ann", "40|Baker, Pat", "102|     Baker, Cy"}, ""},
    };
    for (const FamilyShape& shape : shapes) {
        SCOPED_TRACE(shape.name);
        exec(QStringLiteral("DELETE FROM Students"));
        exec(QStringLiteral("DELETE FROM Families"));
        addStudent(101, QStringLiteral("Adams"), QStringLiteral("Ann"), {{"FamilyID", 40}});
        addStudent(102, QStringLiteral("Baker"), QStringLiteral("Cy"), {{"FamilyID", 41}});
        addFamily(40, QStringLiteral("Adams"), QStringLiteral("1:101:"), {{"First", "Pat"}});
        addFamily(41, QStringLiteral("Baker"), QStringLiteral("1:102:"), {{"First", "Pat"}});
        choose(w.BtnFamilySearch, QStringLiteral("Show All Families"));
        ASSERT_EQ(column(w.STable, Lists::ColID), (QStringList{"40", "41"}));
        for (const QString& sql : shape.elsewhere)
            ASSERT_TRUE(other->execute(sql)) << sql.toStdString();

        ui().messages.clear();
        a().ClearWork();
        choose(w.BtnPrintReport, QStringLiteral("Master Family List"));
        QStringList rows;
        for (int r = 1; r <= 5; ++r)
            if (!a().Work.at(r, 1).isEmpty())
                rows << a().Work.at(r, 1) + QLatin1Char('|') + a().Work.at(r, 2);
        EXPECT_EQ(rows, shape.rows);
        EXPECT_EQ(ui().messages.isEmpty() ? QString() : ui().lastMessage(), QLatin1String(shape.told));
    }
}

// Barcodes, account labels, the ID and balance export and printed letters carry each listed
// record's number as the record holds it now, read by the row's key: a barcode printed under the
// listed number of a swapped account charged one child's lunches to the other at the till. A row
// whose record is gone is left out, and the rows left out or renumbered are named.
TEST_F(ListsListedKeyTest, PrintoutsAndExportsCarryTheNumberEachRecordHoldsNow)
{
    exec(QStringLiteral("INSERT INTO Letters (Active, Subject, Letter) VALUES ('YES', 'Card', ?)"),
         {QStringLiteral("<First> <Last> is number <ID>.")});
    Lists& w = open();
    auto other = otherStation();
    addStudent(105, QStringLiteral("Evans"), QStringLiteral("Eve"), {{"Balance", 5}, {"Teacher", "Smith"}});
    addStudent(106, QStringLiteral("Ford"), QStringLiteral("Finn"), {{"Balance", -2}, {"Teacher", "Smith"}});
    addStudent(107, QStringLiteral("Gray"), QStringLiteral("Gus"), {{"Balance", 1}, {"Teacher", "Smith"}});
    addStudent(108, QStringLiteral("Hall"), QStringLiteral("Hal"), {{"Balance", 3}, {"Teacher", "Smith"}});
    choose(w.BtnStudentSearch, QStringLiteral("Show All Students"));
    ASSERT_EQ(column(w.STable, Lists::ColID), (QStringList{"105", "106", "107", "108"}));
    // Another station swaps 105 and 106 through a spare number, renumbers 107, and gives 108 to a
    // new account after deleting Hal's.
    for (const char* sql : {"UPDATE Students SET ID = 999 WHERE ID = 105", "UPDATE Students SET ID = 105 WHERE ID = 106",
                            "UPDATE Students SET ID = 106 WHERE ID = 999", "UPDATE Students SET ID = 1107 WHERE ID = 107",
                            "DELETE FROM Students WHERE ID = 108",
                            "INSERT INTO Students (ID, Last, First, Balance) VALUES (108, 'New', 'Bea', 0)"})
        ASSERT_TRUE(other->execute(QLatin1String(sql))) << sql;
    const QString told =
        QStringLiteral(" for 1 listed record: the account listed as 108 is gone, and 108 is another student's account "
                       "now. Under the number each holds now: the account listed as 105 is now numbered 106, and 105 "
                       "is another student's account now; the account listed as 106 is now numbered 105, and 106 is "
                       "another student's account now; the account listed as 107 is now numbered 1107.");

    // Barcodes: each scans as the account now holding the number printed beside its name.
    ui().messages.clear();
    w.BtnBarcodes->click();
    ASSERT_EQ(m_printer->files.size(), 1);
    const QString sheet = pdfText(m_printer->files.last()).simplified();
    for (const char* label : {"EVE EVANS #106", "FINN FORD #105", "GUS GRAY #1107"})
        EXPECT_TRUE(sheet.contains(QLatin1String(label))) << label << " in " << sheet.toStdString();
    EXPECT_FALSE(sheet.contains("HAL")) << sheet.toStdString();
    EXPECT_FALSE(sheet.contains("BEA")) << sheet.toStdString();
    QStringList scanned = readBarcodes(m_printer->files.last());
    scanned.sort();
    EXPECT_EQ(scanned, (QStringList{"CODE-39:105", "CODE-39:106", "CODE-39:1107"}));
    EXPECT_EQ(ui().lastMessage(), QStringLiteral("No barcode was printed") + told);

    // Account Info Labels: the number now, with the row's name and balance as listed.
    ui().messages.clear();
    choose(w.BtnLagels, QStringLiteral("Account Info Labels"));
    ASSERT_EQ(m_printer->files.size(), 2);
    const QStringList labels = pdfText(m_printer->files.last()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    const auto lineAfter = [&](const QString& line) {
        for (qsizetype i = 0; i + 1 < labels.size(); ++i)
            if (labels[i].trimmed() == line)
                return labels[i + 1].trimmed();
        return QString();
    };
    EXPECT_EQ(lineAfter("Account#: 106--Hillside"), "Name: Eve Evans") << labels.join('|').toStdString();
    EXPECT_EQ(lineAfter("Account#: 105--Hillside"), "Name: Finn Ford") << labels.join('|').toStdString();
    EXPECT_EQ(lineAfter("Account#: 1107--Hillside"), "Name: Gus Gray") << labels.join('|').toStdString();
    EXPECT_EQ(lineAfter("Account#: 108--Hillside"), "");
    EXPECT_EQ(ui().lastMessage(), QStringLiteral("No label was printed") + told);

    // Print Report > 3/Page Message: each message under the number its account holds now.
    ui().messages.clear();
    choose(w.BtnPrintReport, QStringLiteral("3/Page Message"));
    ASSERT_EQ(m_printer->files.size(), 3);
    const QString messages = pdfText(m_printer->files.last()).simplified();
    for (const char* head : {"Account#: 106--Hillside Name: Eve Evans", "Account#: 105--Hillside Name: Finn Ford",
                             "Account#: 1107--Hillside Name: Gus Gray"})
        EXPECT_TRUE(messages.contains(QLatin1String(head))) << head << " in " << messages.toStdString();
    EXPECT_FALSE(messages.contains("Hal")) << messages.toStdString();
    EXPECT_EQ(ui().lastMessage(), QStringLiteral("No message was printed") + told);

    // Export > ID and Balance: each balance under the number of the account it was listed for.
    ui().messages.clear();
    const QString path = QDir(documentsFolder()).filePath(QStringLiteral("balances.txt"));
    ui().fileAnswers = {path};
    choose(w.BtnExport, QStringLiteral("ID and Balance"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(f.readAll()), QStringLiteral("106\t5.00\n105\t-2.00\n1107\t1.00\n"));
    EXPECT_EQ(ui().lastMessage(), QStringLiteral("The export is written. No line was written") + told);

    // Letters, printed: each swapped child's letter is its own, under its number now; only the
    // gone account's is left out.
    ui().messages.clear();
    w.BtnLetters->click();
    ASSERT_TRUE(EmailWizard::exists());
    EmailWizard& letters = EmailWizard::instance();
    letters.LetterPop->setCurrentIndex(letters.LetterPop->findText(QStringLiteral("Card")));
    letters.LetterPop_Change();
    letters.Print->click();
    ASSERT_EQ(m_printer->files.size(), 4);
    const QString printed = pdfText(m_printer->files.last()).simplified();
    for (const char* letter : {"Eve Evans is number 106.", "Finn Ford is number 105.", "Gus Gray is number 1107."})
        EXPECT_TRUE(printed.contains(QLatin1String(letter))) << letter << " in " << printed.toStdString();
    EXPECT_FALSE(printed.contains("Bea")) << printed.toStdString();
    EXPECT_TRUE(ui().lastMessage().startsWith("Letters not printed: 1.")) << ui().lastMessage().toStdString();
}

}  // namespace
