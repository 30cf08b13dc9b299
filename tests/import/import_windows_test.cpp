// The import wizard and the older import window offscreen on a real data file: reached from the
// File menu, a file paired and imported, saved maps applied to another file and kept in the
// settings, the log saved, and the picture import that opens the older window.
#include "import/import_maps.h"
#include "import/import_window.h"
#include "import/import_wizard_window.h"
#include "main_window/about_window.h"
#include "main_window/launcher_windows_gui.h"
#include "main_window/menu_bar_gui.h"
#include "main_window/menu_commands.h"
#include "store/store_fixture.h"
#include "support/offscreen.h"
#include "ui/sortable_listbox_widget.h"

#include <QAction>
#include <QCheckBox>
#include <QMenu>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>

namespace {

class ImportWindowsTest : public StoreFixture {
protected:
    // A wizard left open would be the next test's, with the maps it read then.
    void TearDown() override
    {
        offscreen::deleteWorkingWindows();
        offscreen::settle();
        StoreFixture::TearDown();
    }
    QString writeFile(const QString& name, const QByteArray& bytes)
    {
        const QString path = programFile(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        return path;
    }
    ImportWizardWnd& wizard()
    {
        WindowDirectory windows;
        ui().answers.push_back(QStringLiteral("Go to Import"));
        EXPECT_TRUE(MenuCommands::run(QStringLiteral("FileImportRecords"), windows));
        EXPECT_TRUE(ImportWizardWnd::exists());
        return ImportWizardWnd::instance();
    }
    // Picks the file with "Find Import File".
    void readFile(QPushButton* findButton, const QString& path)
    {
        ui().fileAnswers.push_back(path);
        findButton->click();
    }
    static QStringList column(const SortableListbox* list, int c)
    {
        QStringList out;
        for (int r = 0; r < list->ListCount(); ++r)
            out << list->Cell(r, c);
        return out;
    }
    // Pairs a DataList row with a name of FieldsList by double-click, as the user does.
    template <class W>
    void pair(W& w, int row, const QString& name)
    {
        w.DataList->SetListIndex(row);
        w.FieldsList->SetListIndex(column(w.FieldsList, 0).indexOf(name));
        w.FieldsList_DoubleClick();
    }
    static QStringList lines(const QString& log) { return log.split(QChar(13)); }
    // The saved maps as stored now.
    QVector<ImportMaps::Map> storedMaps()
    {
        return ImportMaps::load(scalar(QStringLiteral("SELECT PValue FROM Prefs WHERE PNumber = '2000'")))
            .value_or(QVector<ImportMaps::Map>());
    }
    // The maps' row refuses every insert and update from now on (on), or takes them again (off),
    // as a damaged or read-only data file or a full disk refuses them.
    void refuseMapWrites(bool on)
    {
        if (onServer()) {
            if (on) {
                exec("CREATE FUNCTION refuse_maps() RETURNS trigger AS $$ BEGIN IF NEW.pnumber = '2000' THEN "
                     "RAISE EXCEPTION 'refused'; END IF; RETURN NEW; END $$ LANGUAGE plpgsql");
                exec("CREATE TRIGGER refuse_maps BEFORE INSERT OR UPDATE ON Prefs FOR EACH ROW EXECUTE FUNCTION "
                     "refuse_maps()");
            } else {
                exec("DROP TRIGGER refuse_maps ON Prefs");
                exec("DROP FUNCTION refuse_maps()");
            }
            return;
        }
        for (const char* event : {"INSERT", "UPDATE"}) {
            const QString name = QStringLiteral("refuse_maps_") + QLatin1String(event);
            exec(on ? QStringLiteral("CREATE TRIGGER %1 BEFORE %2 ON Prefs WHEN NEW.PNumber = '2000' BEGIN "
                                     "SELECT RAISE(ABORT, 'refused'); END")
                          .arg(name, QLatin1String(event))
                    : QStringLiteral("DROP TRIGGER %1").arg(name));
        }
    }
    // Adds an "Import" map of the given name that pairs a file's "Student Number" with the ID.
    void addMap(ImportWizardWnd& w, const QString& name)
    {
        readFile(w.BtnGetFile, writeFile(QStringLiteral("a.txt"), "Student Number\tSurname\n5\tFive\n"));
        pair(w, 0, QStringLiteral("ID"));
        w.MapName->setText(name);
        w.BtnAddImportMap_Action(QStringLiteral("Import"));
    }
    // What a close tells when the maps cannot be stored.
    QString mapsNotSaved() const
    {
        return QStringLiteral("The import maps could not be saved ") +
               (onServer() ? QStringLiteral("on the server") : QStringLiteral("in the data file")) +
               QStringLiteral(". They are kept as you left them until the program quits: the Import Wizard shows "
                              "them when it opens again, and tries to save them again when it closes.");
    }
};

TEST_F(ImportWindowsTest, FileMenuOpensTheWizardWhichPairsAndImportsAFile)
{
    const int menuOff = shell().menuOffCalls;
    ImportWizardWnd& w = wizard();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Import Wizard"));
    EXPECT_GT(shell().menuOffCalls, menuOff);
    EXPECT_EQ(column(w.FieldsList, 0).first(), QString()) << "the empty row leads the sorted names";
    EXPECT_EQ(w.FieldsList->ListCount(), 17);
    EXPECT_FALSE(w.BtnImport->isEnabled());
    EXPECT_FALSE(w.MapName->isEnabled());

    addStudent(1, QStringLiteral("Old"), QStringLiteral("One"), {{QStringLiteral("Status"), QStringLiteral("R")}});
    const qint64 key = rdb().AccountKey(1).value_or(0);
    ASSERT_GT(key, 0);
    readFile(w.BtnGetFile, writeFile(QStringLiteral("roster.txt"),
                                     "ID\tLast\tFirst\tStatus\tNickname\r\n1\tAdams\tAl\tFree\tx\r\n2\tBrown\tBo\tREDUCED\ty\r\n"));
    EXPECT_EQ(column(w.DataList, 0), (QStringList{"ID", "Last", "First", "Status", "Nickname"}));
    EXPECT_TRUE(w.MapName->isEnabled());
    w.BtnAutoMatch->click();
    EXPECT_EQ(column(w.DataList, 1), (QStringList{"ID", "Last", "First", "Status", ""}));
    EXPECT_FALSE(column(w.FieldsList, 0).contains(QStringLiteral("ID")));
    EXPECT_TRUE(w.BtnImport->isEnabled());
    EXPECT_TRUE(w.BtnMesh->isEnabled());

    // Taking "ID" back off its row switches the run buttons off again.
    w.DataList->SetListIndex(0);
    w.DataList_DoubleClick();
    EXPECT_FALSE(w.BtnImport->isEnabled());
    EXPECT_EQ(column(w.FieldsList, 0).first(), QStringLiteral("ID"));
    pair(w, 0, QStringLiteral("ID"));
    EXPECT_EQ(w.DataList->ListIndex(), 1) << "the selection moves on to the next column";
    EXPECT_TRUE(w.BtnImport->isEnabled());

    w.CompareStatus->setChecked(true);
    w.ImpFree->setText(QStringLiteral("Free"));
    w.ImpReduced->setText(QStringLiteral("Reduced"));
    ui().answers.push_back(QStringLiteral("Replace Original Record"));
    w.BtnImport->click();
    EXPECT_EQ(students(1, QStringLiteral("Last")), QStringLiteral("Adams"));
    EXPECT_EQ(students(1, QStringLiteral("Status")), QStringLiteral("F"));
    EXPECT_EQ(students(2, QStringLiteral("Status")), QStringLiteral("R"));
    EXPECT_EQ(w.RecordNumber->text(), QStringLiteral("1"));
    const QStringList log = lines(w.logText());
    EXPECT_TRUE(log.contains(QStringLiteral("Duplicate Record: 1-----Replaced")));
    // Replaced in place: the account keeps its lasting key, so what knows it by that key goes on.
    EXPECT_EQ(rdb().AccountKey(1), std::optional<qint64>(key));
    EXPECT_TRUE(log.contains(QStringLiteral("1 Records were imported")));
    // The run ends with the pairing reset; the file must be read again.
    EXPECT_EQ(w.DataList->ListCount(), 0);
    EXPECT_EQ(w.FieldsList->ListCount(), 17);
    EXPECT_FALSE(w.BtnImport->isEnabled());
    EXPECT_TRUE(w.CompareStatus->isChecked());

    // Save Log writes the log with the program's line ends; a failed write says so.
    const QString saved = programFile(QStringLiteral("Import Log.txt"));
    ui().fileAnswers.push_back(saved);
    w.BtnSaveLog->click();
    QFile f(saved);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QString expected = w.logText();
    expected.replace(QChar(13), QChar('\n'));
    EXPECT_EQ(QString::fromUtf8(f.readAll()), expected + QChar('\n'));
    ui().fileAnswers.push_back(programFile(QStringLiteral("missing/folder/Import Log.txt")));
    w.BtnSaveLog->click();
    EXPECT_TRUE(ui().lastMessage().startsWith(QStringLiteral("The log could not be saved")));

    const int menuOn = shell().menuOnCalls;
    w.close();
    offscreen::settle();
    EXPECT_FALSE(ImportWizardWnd::exists());
    EXPECT_GT(shell().menuOnCalls, menuOn);
}

TEST_F(ImportWindowsTest, SavedMapsApplyToReorderedColumnsAndStayInTheSettings)
{
    ImportWizardWnd& w = wizard();
    readFile(w.BtnGetFile, writeFile(QStringLiteral("a.txt"), "Student Number\tSurname\tGrade Level\n5\tFive\t3\n"));
    pair(w, 0, QStringLiteral("ID"));
    pair(w, 1, QStringLiteral("Last"));
    ui().messages.clear();
    w.BtnAddImportMap_Action(QStringLiteral("Import"));
    EXPECT_EQ(ui().lastMessage(), QStringLiteral("You must enter a name for this map first."));
    w.MapName->setText(QStringLiteral("Roster"));
    w.BtnAddImportMap_Action(QStringLiteral("Import"));
    EXPECT_EQ(w.Maps->ListCount(), 1);
    EXPECT_EQ(w.DataList->ListCount(), 0) << "adding a map resets the pairing";
    EXPECT_FALSE(w.BtnImport->isEnabled());

    // Another file with the columns in another order and one more.
    readFile(w.BtnGetFile, writeFile(QStringLiteral("b.txt"), "Surname\tPhone\tStudent Number\nSix\t555\t6\n"));
    w.Maps->SetListIndex(0);
    w.Maps_DoubleClick();
    EXPECT_EQ(column(w.DataList, 1), (QStringList{"Last", "", "ID"}));
    EXPECT_FALSE(column(w.FieldsList, 0).contains(QStringLiteral("Last")));
    EXPECT_TRUE(w.BtnImport->isEnabled());
    EXPECT_FALSE(w.BtnMesh->isEnabled()) << "only the map's own run";
    w.BtnImport->click();
    EXPECT_EQ(students(6, QStringLiteral("Last")), QStringLiteral("Six"));

    // A name the stored form could not read back is refused.
    readFile(w.BtnGetFile, writeFile(QStringLiteral("c.txt"), "ID\tLast\n"));
    w.MapName->setText(QStringLiteral("Bad**$**name"));
    w.BtnAddImportMap_Action(QStringLiteral("Mesh"));
    EXPECT_TRUE(ui().lastMessage().startsWith(QStringLiteral("The map cannot be saved")));
    EXPECT_EQ(w.Maps->ListCount(), 1);

    w.close();
    offscreen::settle();
    const QString stored = scalar(QStringLiteral("SELECT PValue FROM Prefs WHERE PNumber = '2000'"));
    EXPECT_EQ(stored.size(), 80);
    EXPECT_EQ(a().ImportMaps, stored);

    // Reopened, the map is listed; removing the last one stores an empty list.
    ImportWizardWnd& again = wizard();
    ASSERT_EQ(again.Maps->ListCount(), 1);
    EXPECT_EQ(again.Maps->Cell(0, 1), QStringLiteral("Roster"));
    again.Maps->SetListIndex(0);
    again.BtnRemoveMap->click();
    EXPECT_EQ(scalar(QStringLiteral("SELECT PValue FROM Prefs WHERE PNumber = '2000'")), QStringLiteral("0**$**"));
    again.close();
    offscreen::settle();
    EXPECT_EQ(wizard().Maps->ListCount(), 0);
}

TEST_F(ImportWindowsTest, MapsAreSavedByNameBesideTheOnesAnotherStationSavedMeanwhile)
{
    using ImportMaps::Map;
    const Map roster{"Import", "Roster", "::^::Student Number::^::ID"};
    const Map old{"Change", "Old", "::^::Name::^::Last"};
    exec(QStringLiteral("INSERT INTO Prefs (PNumber, PValue) VALUES ('2000', ?)"), {ImportMaps::storedText({roster, old})});
    a().GetPerfs();
    ImportWizardWnd& w = wizard();
    ASSERT_EQ(w.Maps->ListCount(), 2);

    // Another station changes one map and adds another while the wizard is open.
    const Map theirOld{"Change", "Old", "::^::Surname::^::Last"};
    const Map fees{"Mesh", "Fees", "::^::Fee::^::Note"};
    auto other = otherStation();
    ASSERT_TRUE(other->execute(QStringLiteral("UPDATE Prefs SET PValue = ? WHERE PNumber = '2000'"),
                               {ImportMaps::storedText({roster, theirOld, fees})}));

    // Removing one here removes only that one.
    w.Maps->SetListIndex(0);
    w.BtnRemoveMap->click();
    const auto stored = [this] {
        return ImportMaps::load(scalar(QStringLiteral("SELECT PValue FROM Prefs WHERE PNumber = '2000'")))
            .value_or(QVector<Map>());
    };
    EXPECT_EQ(stored(), (QVector<Map>{theirOld, fees}));
    EXPECT_EQ(column(w.Maps, 1), (QStringList{"Old", "Fees"}));

    // A map added here joins them, and a map another station saves meanwhile stays too.
    readFile(w.BtnGetFile, writeFile(QStringLiteral("a.txt"), "Student Number\tSurname\n5\tFive\n"));
    pair(w, 0, QStringLiteral("ID"));
    w.MapName->setText(QStringLiteral("Lunch"));
    w.BtnAddImportMap_Action(QStringLiteral("Import"));
    ASSERT_TRUE(other->execute(QStringLiteral("UPDATE Prefs SET PValue = ? WHERE PNumber = '2000'"),
                               {ImportMaps::storedText({theirOld, fees, roster})}));
    w.close();
    offscreen::settle();
    const Map lunch{"Import", "Lunch", "::^::Student Number::^::ID"};
    EXPECT_EQ(stored(), (QVector<Map>{theirOld, fees, roster, lunch}));
    EXPECT_EQ(a().ImportMaps, ImportMaps::storedText({theirOld, fees, roster, lunch}));
}

// Maps that share a name are each their own map: removing one of two leaves the other, a map
// added under a name already listed sits beside it, and what another station saved meanwhile stays.
TEST_F(ImportWindowsTest, MapsOfOneNameAreKeptAndRemovedEachOnItsOwn)
{
    using ImportMaps::Map;
    const Map importRoster{"Import", "Roster", "::^::Student Number::^::ID"};
    const Map changeRoster{"Change", "Roster", "::^::Student Number::^::ID::^::Home Phone::^::Phone"};
    exec(QStringLiteral("INSERT INTO Prefs (PNumber, PValue) VALUES ('2000', ?)"),
         {ImportMaps::storedText({importRoster, changeRoster})});
    a().GetPerfs();
    const auto stored = [this] {
        return ImportMaps::load(scalar(QStringLiteral("SELECT PValue FROM Prefs WHERE PNumber = '2000'")))
            .value_or(QVector<Map>());
    };
    ImportWizardWnd& w = wizard();
    ASSERT_EQ(column(w.Maps, 0), (QStringList{"Import", "Change"}));

    const Map fees{"Mesh", "Fees", "::^::Fee::^::Note"};
    auto other = otherStation();
    ASSERT_TRUE(other->execute(QStringLiteral("UPDATE Prefs SET PValue = ? WHERE PNumber = '2000'"),
                               {ImportMaps::storedText({importRoster, changeRoster, fees})}));
    w.Maps->SetListIndex(1);
    w.BtnRemoveMap->click();
    EXPECT_EQ(stored(), (QVector<Map>{importRoster, fees}));
    EXPECT_EQ(column(w.Maps, 0), (QStringList{"Import", "Mesh"}));

    // A "Mesh" map named "Roster" too, from the Add Map menu.
    readFile(w.BtnGetFile, writeFile(QStringLiteral("a.txt"), "Student Number\tSurname\n5\tFive\n"));
    pair(w, 1, QStringLiteral("Last"));
    w.MapName->setText(QStringLiteral("Roster"));
    QAction* mesh = nullptr;
    for (QAction* action : w.AddMapMenu->actions())
        if (action->text() == QLatin1String("Mesh"))
            mesh = action;
    ASSERT_TRUE(mesh);
    mesh->trigger();
    w.close();
    offscreen::settle();
    const Map meshRoster{"Mesh", "Roster", "::^::Surname::^::Last"};
    EXPECT_EQ(stored(), (QVector<Map>{importRoster, fees, meshRoster}));

    ImportWizardWnd& again = wizard();
    EXPECT_EQ(column(again.Maps, 1), (QStringList{"Roster", "Fees", "Roster"}));
}

// A writer holds the saved maps' row: Remove and the close wait a short time, then say so and
// name what to do in this window; the window stays open with the list as the user left it, and its
// close stores that list once the writer has ended.
TEST_F(ImportWindowsTest, AHeldSaveOfTheMapsKeepsTheWindowWithWhatTheUserDid)
{
    VRN::SaveLockWaitMs = 200;
    const auto usualWait = qScopeGuard([] { VRN::SaveLockWaitMs = 2000; });
    if (onServer())
        exec("SET statement_timeout = '20s'");  // a wait without a bound fails, not hangs
    using ImportMaps::Map;
    const Map roster{"Import", "Roster", "::^::Student Number::^::ID"};
    const Map old{"Change", "Old", "::^::Name::^::Last"};
    exec(QStringLiteral("INSERT INTO Prefs (PNumber, PValue) VALUES ('2000', ?)"), {ImportMaps::storedText({roster, old})});
    a().GetPerfs();
    const auto stored = [this] {
        return ImportMaps::load(scalar(QStringLiteral("SELECT PValue FROM Prefs WHERE PNumber = '2000'")))
            .value_or(QVector<Map>());
    };
    ImportWizardWnd& w = wizard();
    auto posting = otherStation();
    ASSERT_TRUE(posting && posting->begin());
    ASSERT_TRUE(posting->execute(QStringLiteral("UPDATE Prefs SET PValue = PValue WHERE PNumber = '2000'")));
    const QString held = (onServer() ? QStringLiteral("Another station is posting a report, importing, restoring or "
                                                      "changing many accounts at the moment")
                                     : QStringLiteral("Another program is using the data file")) +
                         QStringLiteral(", so the import maps could not be saved now. Your changes are still in "
                                        "the list: ");
    ui().messages.clear();

    w.Maps->SetListIndex(1);
    w.BtnRemoveMap->click();
    EXPECT_EQ(ui().messages, QStringList{held + "close the Import Wizard in a moment."});
    EXPECT_EQ(column(w.Maps, 1), QStringList{"Roster"});

    readFile(w.BtnGetFile, writeFile(QStringLiteral("a.txt"), "Student Number\tSurname\n5\tFive\n"));
    pair(w, 0, QStringLiteral("ID"));
    w.MapName->setText(QStringLiteral("Lunch"));
    w.BtnAddImportMap_Action(QStringLiteral("Import"));
    EXPECT_FALSE(w.close());
    offscreen::settle();
    ASSERT_TRUE(ImportWizardWnd::exists());
    EXPECT_EQ(ui().messages.value(1), held + "close the Import Wizard again in a moment.");
    EXPECT_EQ(column(w.Maps, 1), (QStringList{"Roster", "Lunch"}));
    EXPECT_EQ(stored(), (QVector<Map>{roster, old}));

    ASSERT_TRUE(posting->commit());
    EXPECT_TRUE(w.close());
    offscreen::settle();
    EXPECT_FALSE(ImportWizardWnd::exists());
    const Map lunch{"Import", "Lunch", "::^::Student Number::^::ID"};
    EXPECT_EQ(stored(), (QVector<Map>{roster, lunch}));
    EXPECT_EQ(ui().messages.size(), 2) << ui().lastMessage().toStdString();
    EXPECT_EQ(column(wizard().Maps, 1), (QStringList{"Roster", "Lunch"}));
}

// The maps' row refuses every write and keeps refusing (nothing holds it for a while): the close
// says in plain words what was not saved and closes, with the row stored (its update refused) and
// without one (its insert refused). The maps as the user left them stay for the rest of the run,
// also past a reload of the settings, and a close once the row takes writes again stores them.
TEST_F(ImportWindowsTest, AMapsSaveThatCannotSucceedClosesTheWizardAndKeepsTheMapsForTheRun)
{
    using ImportMaps::Map;
    const Map roster{"Import", "Roster", "::^::Student Number::^::ID"};
    const Map lunch{"Import", "Lunch", "::^::Student Number::^::ID"};
    for (const bool rowStored : {true, false}) {
        SCOPED_TRACE(rowStored ? "the update refused" : "the insert refused");
        exec(QStringLiteral("DELETE FROM Prefs WHERE PNumber = '2000'"));
        if (rowStored)
            exec(QStringLiteral("INSERT INTO Prefs (PNumber, PValue) VALUES ('2000', ?)"), {ImportMaps::storedText({roster})});
        a().GetPerfs();
        const QVector<Map> before = rowStored ? QVector<Map>{roster} : QVector<Map>{};
        ImportWizardWnd& w = wizard();
        addMap(w, QStringLiteral("Lunch"));
        refuseMapWrites(true);
        ui().messages.clear();
        EXPECT_TRUE(w.close());
        offscreen::settle();
        EXPECT_FALSE(ImportWizardWnd::exists());
        EXPECT_EQ(ui().lastMessage(), mapsNotSaved());
        EXPECT_EQ(ui().messages.count(mapsNotSaved()), 1);
        EXPECT_EQ(storedMaps(), before);

        a().GetPerfs();
        ImportWizardWnd& again = wizard();
        EXPECT_EQ(column(again.Maps, 1), rowStored ? (QStringList{"Roster", "Lunch"}) : QStringList{"Lunch"});
        // Still refused: closed again, and still kept.
        EXPECT_TRUE(again.close());
        offscreen::settle();
        EXPECT_EQ(ui().lastMessage(), mapsNotSaved());
        ImportWizardWnd& third = wizard();
        EXPECT_EQ(column(third.Maps, 1), rowStored ? (QStringList{"Roster", "Lunch"}) : QStringList{"Lunch"});

        refuseMapWrites(false);
        ui().messages.clear();
        EXPECT_TRUE(third.close());
        offscreen::settle();
        EXPECT_TRUE(ui().messages.isEmpty()) << ui().lastMessage().toStdString();
        EXPECT_EQ(storedMaps(), before + QVector<Map>{lunch});
        // Stored, the kept copy is done with: a map removed now stays removed.
        ImportWizardWnd& fourth = wizard();
        fourth.Maps->SetListIndex(fourth.Maps->ListCount() - 1);
        fourth.BtnRemoveMap->click();
        fourth.close();
        offscreen::settle();
        EXPECT_EQ(storedMaps(), before);
        EXPECT_EQ(column(wizard().Maps, 1), rowStored ? QStringList{"Roster"} : QStringList{});
        offscreen::deleteWorkingWindows();
        offscreen::settle();
    }
}

// File > Quit asks every window to close: a wizard whose maps cannot be saved says so and closes,
// and the program quits.
TEST_F(ImportWindowsTest, QuitEndsTheProgramWhenTheMapsCannotBeSaved)
{
    About& main = About::instance();
    const auto closeMain = qScopeGuard([] {
        if (About::exists())
            delete &About::instance();
    });
    main.show();
    offscreen::settle();
    ui().answers.push_back(QStringLiteral("Go to Import"));
    ASSERT_TRUE(Menu::instance().choose(QStringLiteral("FileImportRecords")));
    ASSERT_TRUE(ImportWizardWnd::exists());
    addMap(ImportWizardWnd::instance(), QStringLiteral("Lunch"));
    refuseMapWrites(true);
    const int quits = shell().quitRequests;

    ASSERT_TRUE(Menu::instance().choose(QStringLiteral("FileQuit")));
    offscreen::settle();
    EXPECT_FALSE(ImportWizardWnd::exists());
    EXPECT_FALSE(About::exists() && About::instance().isVisible());
    EXPECT_EQ(shell().quitRequests, quits + 1);
    EXPECT_EQ(ui().lastMessage(), mapsNotSaved());
}

// "Importing Record #:" counts the run under way: a run that changes nothing shows no number of
// an earlier one.
TEST_F(ImportWindowsTest, ARunThatChangesNothingShowsNoEarlierRecordNumber)
{
    addStudent(1, QStringLiteral("One"), QStringLiteral("A"));
    addStudent(2, QStringLiteral("Two"), QStringLiteral("B"));
    ImportWizardWnd& w = wizard();
    readFile(w.BtnGetFile, writeFile(QStringLiteral("c.txt"), "ID\tLast\n1\tUno\n2\tDos\n"));
    w.BtnAutoMatch->click();
    w.BtnChangeData->click();
    EXPECT_EQ(students(2, QStringLiteral("Last")), QStringLiteral("Dos"));
    EXPECT_EQ(w.RecordNumber->text(), QStringLiteral("2"));

    // The column captions and nothing else: no record, nothing changed.
    readFile(w.BtnGetFile, writeFile(QStringLiteral("none.txt"), "ID\tLast\n"));
    w.BtnAutoMatch->click();
    w.BtnChangeData->click();
    EXPECT_TRUE(lines(w.logText()).contains(QStringLiteral("0 Records were imported")));
    EXPECT_EQ(w.RecordNumber->text(), QString());
}

// Reading a second file without Reset keeps the first file's rows and their pairing, which the
// run would apply by position to the second file: B's grades into First. A pairing that names more
// columns than the file holds, or that was made for another first line, runs only after a question
// that shows what it would read; paired for this file, it runs without one.
TEST_F(ImportWindowsTest, APairingMadeForAnotherFileRunsOnlyAfterAQuestionThatShowsIt)
{
    addStudent(1, QStringLiteral("Kid"), QStringLiteral("Ann"));
    ImportWizardWnd& w = wizard();
    readFile(w.BtnGetFile, writeFile(QStringLiteral("a.txt"), "ID\tLast\tFirst\n1\tKid\tAnn\n"));
    w.BtnAutoMatch->click();
    const QString b = writeFile(QStringLiteral("b.txt"), "ID\tGrade\n1\t6\n");
    readFile(w.BtnGetFile, b);
    EXPECT_EQ(column(w.DataList, 0), (QStringList{"ID", "Last", "First", "ID", "Grade"}));
    ASSERT_TRUE(w.BtnChangeData->isEnabled());
    const qsizetype asked = ui().questions.size();
    ui().answers = {QStringLiteral("Cancel")};
    w.BtnChangeData->click();
    ASSERT_EQ(ui().questions.size(), asked + 1);
    const platform::Question& q = ui().questions.last();
    EXPECT_EQ(q.message, QStringLiteral("The pairing was not made for the file you are importing (b.txt). What would "
                                        "you like to do?"));
    EXPECT_EQ(q.explanation, QStringLiteral("The file's first line: ID, Grade\r\rAs paired, the import reads:\r"
                                            "Column 1 \"ID\" into ID\r"
                                            "Column 2 \"Grade\" into Last (paired for \"Last\")\r"
                                            "Column 3, which the file does not have, into First (paired for \"First\")"
                                            "\r\rPress Reset and pair this file's columns to import it as it is."));
    EXPECT_EQ(q.buttons, (QStringList{"Use This Pairing", "Cancel"}));
    EXPECT_EQ(q.defaultButton, 1);
    // Cancelled: nothing ran, and the pairing stands for the user to see and reset.
    EXPECT_EQ(students(1, QStringLiteral("Last")), QStringLiteral("Kid"));
    EXPECT_TRUE(w.logText().isEmpty());
    EXPECT_EQ(w.DataList->ListCount(), 5);
    EXPECT_TRUE(w.BtnChangeData->isEnabled());

    // Paired again for this file, it runs without a question.
    w.BtnReset->click();
    readFile(w.BtnGetFile, b);
    w.BtnAutoMatch->click();
    w.BtnChangeData->click();
    EXPECT_EQ(ui().questions.size(), asked + 1);
    EXPECT_EQ(students(1, QStringLiteral("Grade")), QStringLiteral("6"));
    EXPECT_EQ(students(1, QStringLiteral("Last")), QStringLiteral("Kid"));
    EXPECT_EQ(students(1, QStringLiteral("First")), QStringLiteral("Ann"));

    // Told what it would read and answered to go on, the run reads the file as paired.
    readFile(w.BtnGetFile, programFile(QStringLiteral("a.txt")));
    w.BtnAutoMatch->click();
    readFile(w.BtnGetFile, writeFile(QStringLiteral("c.txt"), "ID\tLast\n1\tKidd\n"));
    ui().answers = {QStringLiteral("Use This Pairing")};
    w.BtnChangeData->click();
    EXPECT_EQ(ui().questions.size(), asked + 2);
    EXPECT_EQ(students(1, QStringLiteral("Last")), QStringLiteral("Kidd"));
    EXPECT_EQ(w.DataList->ListCount(), 0);
}

// The import reads tab-delimited text. A file it cannot read as it is (no TAB in its first line,
// a comma-separated roster among them, or nothing at all) is told so, and gives no rows.
TEST_F(ImportWindowsTest, AFileWithoutTabsIsToldItCannotBeRead)
{
    ImportWizardWnd& w = wizard();
    const struct {
        const char* name;
        QByteArray bytes;
        QString told;
    } cases[] = {
        {"roster.csv", "ID,Last,First\n1,Kid,Ann\n",
         QStringLiteral("The first line of \"roster.csv\" holds no TAB, so its columns cannot be told apart and none "
                        "were read. The import reads tab-delimited text: one account a line, its columns separated by "
                        "TABs; a comma-separated file is not read. Save the file as tab-delimited text and choose it "
                        "again.")},
        {"empty.txt", "", QStringLiteral("The file \"empty.txt\" holds nothing to import.")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ui().messages.clear();
        readFile(w.BtnGetFile, writeFile(QLatin1String(c.name), c.bytes));
        EXPECT_EQ(ui().messages, QStringList{c.told});
        EXPECT_EQ(w.DataList->ListCount(), 0);
        EXPECT_FALSE(w.BtnImport->isEnabled());
    }
}

// A map whose name, or whose pairs read from a file's first line, hold a NUL character is stored
// whole (the data file keeps it) or not at all (the server refuses it): never cut at the NUL, which
// would bring the map back without its pairs. A save that stored nothing says so, and the maps kept
// for the run come back whole.
TEST_F(ImportWindowsTest, AMapHoldingANulIsStoredWholeOrNotAtAll)
{
    using ImportMaps::Map;
    const QString nul(QChar(0));
    struct Case {
        const char* what;
        QString name;
        QByteArray firstLine;
        QString column;  // the first line's first column as read
    };
    const Case cases[] = {
        {"name", QStringLiteral("Ros") + nul + QStringLiteral("ter"), "Student Number\tSurname\n",
         QStringLiteral("Student Number")},
        {"first line", QStringLiteral("Roster"), QByteArray("Student\0Number\tSurname\n", 23),
         QStringLiteral("Student") + nul + QStringLiteral("Number")},
    };
    for (const Case& c : cases) {
        exec(QStringLiteral("DELETE FROM Prefs"));
        a().GetPerfs();
        ImportWizardWnd& w = wizard();
        readFile(w.BtnGetFile, writeFile(QStringLiteral("a.txt"), c.firstLine + "5\tFive\n"));
        ASSERT_EQ(w.DataList->Cell(0, 0), c.column) << c.what;
        pair(w, 0, QStringLiteral("ID"));
        w.MapName->setText(c.name);
        w.BtnAddImportMap_Action(QStringLiteral("Import"));
        const Map map{"Import", c.name, QStringLiteral("::^::") + c.column + QStringLiteral("::^::ID")};
        QVector<Map> listed;
        for (int r = 0; r < w.Maps->ListCount(); ++r)
            listed.append({w.Maps->Cell(r, 0), w.Maps->Cell(r, 1), w.Maps->Cell(r, 2)});
        ASSERT_TRUE(listed.contains(map)) << c.what;
        ui().messages.clear();
        w.close();
        offscreen::settle();
        const QString stored = scalar(QStringLiteral("SELECT PValue FROM Prefs WHERE PNumber = '2000'"));
        if (!stored.isEmpty()) {
            EXPECT_EQ(stored, ImportMaps::storedText(listed)) << c.what;
            EXPECT_TRUE(ui().messages.isEmpty()) << ui().lastMessage().toStdString();
        } else {
            EXPECT_EQ(ui().messages.filter(QStringLiteral("holds a NUL character (code 0)")).size(), 1)
                << ui().messages.join('|').toStdString();
            EXPECT_TRUE(ui().shown(QStringLiteral("The import maps could not be saved on the server")))
                << ui().lastMessage().toStdString();
            // Kept for the run as the user left them, pairs and all.
            ImportWizardWnd& again = wizard();
            QVector<Map> kept;
            for (int r = 0; r < again.Maps->ListCount(); ++r)
                kept.append({again.Maps->Cell(r, 0), again.Maps->Cell(r, 1), again.Maps->Cell(r, 2)});
            EXPECT_EQ(ImportMaps::storedText(kept), ImportMaps::storedText(listed)) << c.what;
            offscreen::deleteWorkingWindows();
            offscreen::settle();
        }
        EXPECT_EQ(stored.isEmpty(), onServer()) << c.what;
    }
}

TEST_F(ImportWindowsTest, PictureImportOpensTheImportWindowWhosePassesImportAndChange)
{
    addStudent(1, QStringLiteral("One"), QStringLiteral("A"));
    addStudent(2, QStringLiteral("Two"), QStringLiteral("B"), {{QStringLiteral("Balance"), 8.0}});
    addStudent(3, QStringLiteral("Three"), QStringLiteral("C"));
    const QString folder = programFile(QStringLiteral("pics"));
    QDir().mkpath(folder);
    QFile pic(folder + QStringLiteral("/1.jpg"));
    ASSERT_TRUE(pic.open(QIODevice::WriteOnly));
    pic.write(jpeg());
    pic.close();

    ImportWizardWnd& w = wizard();
    EXPECT_FALSE(Import::exists());
    ui().fileAnswers.push_back(folder);
    w.BtnAddPics->click();
    ASSERT_TRUE(Import::exists());
    Import& imp = Import::instance();
    EXPECT_EQ(lines(imp.logText()).mid(0, 2),
              (QStringList{"Record: 3 no picture!", "Record: 2 no picture!"}));
    EXPECT_TRUE(w.logText().isEmpty());
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Pictures WHERE PictureID = 1")), 1);

    // The older window pairs by hand only, with its own names ("St", the money fields).
    EXPECT_EQ(imp.FieldsList->ListCount(), 24);
    EXPECT_FALSE(imp.Import1->isEnabled());
    readFile(imp.GetFile, writeFile(QStringLiteral("w.txt"), "2\tWA\t1.25\n4\tOR\t3\n"));
    pair(imp, 0, QStringLiteral("ID"));
    EXPECT_EQ(imp.DataList->ListIndex(), 0) << "this window keeps the selection on its row";
    pair(imp, 1, QStringLiteral("St"));
    pair(imp, 2, QStringLiteral("Balance"));
    EXPECT_TRUE(imp.Import1->isEnabled());
    EXPECT_TRUE(imp.ChangeData->isEnabled());
    imp.ChangeData->click();
    EXPECT_EQ(students(2, QStringLiteral("State")), QStringLiteral("WA"));
    EXPECT_EQ(students(2, QStringLiteral("Balance")).toDouble(), 1.25);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Students WHERE ID = 4")), 0);
    EXPECT_TRUE(lines(imp.logText()).contains(QStringLiteral("1 Records were rejected")));
    EXPECT_FALSE(imp.ChangeData->isEnabled());
    EXPECT_EQ(imp.RecordNumber->text(), QStringLiteral("1"));
    // A pass whose only line names no account changes nothing, and shows no number.
    readFile(imp.GetFile, writeFile(QStringLiteral("none.txt"), "4\tOR\n"));
    pair(imp, 0, QStringLiteral("ID"));
    pair(imp, 1, QStringLiteral("St"));
    imp.ChangeData->click();
    EXPECT_TRUE(lines(imp.logText()).contains(QStringLiteral("0 Records were changed")));
    EXPECT_EQ(imp.RecordNumber->text(), QString());

    readFile(imp.GetFile, programFile(QStringLiteral("w.txt")));
    pair(imp, 0, QStringLiteral("ID"));
    pair(imp, 1, QStringLiteral("St"));
    ui().answers.push_back(QStringLiteral("Keep Original Record"));
    imp.Import1->click();
    EXPECT_EQ(students(4, QStringLiteral("State")), QStringLiteral("OR"));
    EXPECT_EQ(imp.RecordNumber->text(), QStringLiteral("1"));

    imp.close();
    w.close();
    offscreen::settle();
    EXPECT_FALSE(Import::exists());
}

}  // namespace
