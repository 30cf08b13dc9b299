// Two stations, each a process of its own on one database (the server, or one data file two
// programs share), giving one new number through Change ID at the same moment: one account holds
// the number afterwards, and the station whose change did not go through is told in words, never
// in the database's, with what it typed kept.
#include "account_fix_fixture.h"
#include "support/child_process.h"
#include "support/station_child.h"

#include <QCoreApplication>

namespace {

using Stations::hear;
using Stations::say;

// The other station: opens Change ID on the database, then at each line "change OLD NEW" names the
// account with Tab, types the new ID and presses Save New ID (answering the question about the new
// ID's history), and tells what it was told, ending with "done".
class ChangeIdStation : public Stations::Child {
public:
    int run(const QStringList& args)
    {
        if (!openDatabase(args))
            return 2;
        ChangeIDWnd& w = ChangeIDWnd::instance();
        w.show();
        QCoreApplication::processEvents();
        say(QStringLiteral("ready"));
        for (QString line = hear(); !line.isEmpty() && line != QLatin1String("quit"); line = hear()) {
            ui().messages.clear();
            ui().answers = {QStringLiteral("Change ID")};
            w.OldID->setText(line.section(QLatin1Char(' '), 1, 1));
            offscreen::key(w.OldID, Qt::Key_Tab);
            w.NewID->setText(line.section(QLatin1Char(' '), 2, 2));
            w.Save_Action();
            for (const QString& m : std::as_const(ui().messages))
                say(QStringLiteral("said\t") + m);
            say(QStringLiteral("done"));
        }
        offscreen::deleteWorkingWindows();
        return 0;
    }
};

[[maybe_unused]] const bool registered = ChildProcess::add("change-id-station", [](const QStringList& args) {
    ChangeIdStation station;
    return station.run(args);
});

class ChangeIDStations : public AccountFixFixture {};

// The new ID still has a history row of an account gone, so that each station asks about it
// first; the other station gives the number while this one's question is open.
TEST_F(ChangeIDStations, TwoChangesToOneNewIdAtOnceGiveItToOneAccount)
{
    addStudent(102, QStringLiteral("Two"), QStringLiteral("Tess"));
    addStudent(105, QStringLiteral("Five"), QStringLiteral("Finn"));
    exec(QStringLiteral("INSERT INTO History (HistoryID, Trans, Amount) VALUES (500, 'L', '2.50')"));
    exec(QStringLiteral("INSERT INTO Meal (MealID, MealType) VALUES ('102', 'L')"));
    Stations::Station other;
    ASSERT_TRUE(other.launch("change-id-station", onServer(),
                             onServer() ? a().RdbDataFile : programFile(a().RdbDataFile)));
    ChangeIDWnd& w = fromMenu<ChangeIDWnd>("UtilitiesChangeAccountID");
    w.OldID->setText(QStringLiteral("102"));
    offscreen::key(w.OldID, Qt::Key_Tab);
    ASSERT_EQ(w.AccountName->text(), QStringLiteral("Tess Two"));
    w.NewID->setText(QStringLiteral("500"));
    QStringList station;
    ui().answers = {QStringLiteral("Change ID")};
    ui().whileAsking = [&](const platform::Question&) {
        other.write(QStringLiteral("change 105 500"));
        station = other.told();
    };
    w.Save_Action();
    ui().whileAsking = nullptr;

    EXPECT_TRUE(station.isEmpty()) << station.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(ui().messages, QStringList{VRN::NumberJustGiven(QStringLiteral("ID 500"), QStringLiteral("another account"),
                                                              QStringLiteral("this account's ID"),
                                                              QStringLiteral("changed"))});
    EXPECT_EQ(scalar(QStringLiteral("SELECT Last FROM Students WHERE ID = 500")), QStringLiteral("Five"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT Last FROM Students WHERE ID = 102")), QStringLiteral("Two"));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Meal WHERE MealID = '102'")), 1);
    EXPECT_EQ(w.OldID->text(), QStringLiteral("102"));
    EXPECT_EQ(w.NewID->text(), QStringLiteral("500"));
}

}  // namespace
