#include "import/import_run.h"

#include "app/app.h"
#include "import/import_line.h"
#include "platform/tab_text.h"
#include "store/account_support.h"
#include "store/vrn.h"
#include "ui/progress.h"

#include <QLocale>
#include <algorithm>
#include <array>
#include <optional>
#include <utility>

using namespace ImportLines;
using namespace ImportRules;

namespace {

const QChar CR(13);
const QString kDashes = QStringLiteral("-------------------------");

}  // namespace

ImportRun::ImportRun(VRN& vrn, ImportView& view) : m_vrn(vrn), m_view(view) {}

void ImportRun::AddLogDate(ImportView& view)
{
    const QDateTime now = app().clock().now();
    const QLocale locale;
    view.AddLog(locale.toString(now.date(), QLocale::LongFormat));
    view.AddLog(locale.toString(now.time(), QLocale::LongFormat));
    view.AddLog(kDashes);
}

QString ImportRun::changeFieldLine(int field)
{
    const auto warning = [](const char* word) {
        return QStringLiteral("You have attempted to import ") + QLatin1String(word) +
               QStringLiteral(" information into accounts. Evaluate your new data before using it to assure the "
                              "results your desire. If the data is not correct, use your backup instead.");
    };
    switch (field) {
    case First: return QStringLiteral("Importing First Name");
    case Last: return QStringLiteral("Importing Last Name");
    case Status: return QStringLiteral("Importing Status Information");
    case Teacher: return QStringLiteral("Importing Teachers");
    case Track: return QStringLiteral("Importing Tracks");
    case Address: return QStringLiteral("Importing Addresses");
    case City: return QStringLiteral("Importing City Fields");
    case State: return QStringLiteral("Importing State fields");
    case Zip: return QStringLiteral("Importing Zip Codes");
    case Phone: return QStringLiteral("Importing Phone Numbers");
    case Balance: return warning("balance");
    case Last_Deposit: return warning("last deposit");
    case Last_Deposit_Date: return warning("Last Deposit Date");
    case Last_Transaction_Date: return warning("Last Transaction Date");
    case Deposit_Total: return warning("Deposit Total");
    case Lunches: return warning("Lunches");
    case Milks: return warning("Milk");
    case Breakfasts: return warning("Breakfast");
    case Snacks: return warning("Snack");
    case Ala_Carte: return warning("Ala Carte");
    case Email: return QStringLiteral("Importing Emails");
    case PIN: return QStringLiteral("Importing PIN");
    default: return {};
    }
}

bool ImportRun::readLines(const ImportSetup& setup, QVector<TabText::Record>& records)
{
    if (setup.file.isEmpty())
        return false;
    auto read = TabText::readFile(setup.file);
    if (!read)
        return false;
    records = std::move(*read);
    return true;
}

void ImportRun::reloadSettings(bool teachers)
{
    if (teachers)
        m_vrn.PrefsReadTeachers();
    m_vrn.PerfsMassLoad();
    m_vrn.PrefsRead();
}

namespace {

// The new accounts (and the changes of accounts) a run holds back to store together, and the IDs
// it reads ahead at once: a statement to the server costs a round trip, whatever it carries.
constexpr qsizetype kHeldAccounts = 256;
constexpr qsizetype kReadAhead = 256;
// The accounts a changing run reads ahead and the changes it holds back to write together.
constexpr qsizetype kChangesAhead = 4096;

// The run's view of its window: what the run shows while it holds new accounts or changes back
// goes out when they are stored, each in its place among what their storing shows, so that the
// log and the number read in the order of the file's lines (see RunState::show).
class InOrderView : public ImportView {
public:
    explicit InOrderView(std::function<void(bool log, const QString& text)> show) : m_show(std::move(show)) {}
    void AddLog(const QString& text) override { m_show(true, text); }
    void setRecordNumber(const QString& number) override { m_show(false, number); }

private:
    std::function<void(bool, const QString&)> m_show;
};

// The whole run inside one change of the data file; committed by its owner at the end.
class RunState {
public:
    RunState(VRN& vrn, ImportView& shown) : vrn(vrn), shown(shown) {}
    RunState(const RunState&) = delete;
    RunState& operator=(const RunState&) = delete;
    VRN& vrn;
    ImportView& shown;
    InOrderView view{[this](bool log, const QString& text) { show(log, text); }};
    ImportTotals totals;
    bool stop = false;

    // The file's lines as the run reads them, for the IDs of the lines ahead.
    const QVector<TabText::Record>* records = nullptr;
    const ColumnMap* map = nullptr;
    Names names = Names::Wizard;
    // A run that changes existing accounts: it reads them ahead, as many lines at once, and holds
    // its changes back to write them together.
    bool changing = false;
    // A run that only adds the accounts whose IDs are new ("MESH").
    bool meshing = false;
    // A change held back: the account, and its names as the line leaves them, for its "Change
    // Status" row.
    struct Change {
        qint64 number = 0;
        QString id;
        VRN::ImportChange change;
        QString name;
        qsizetype shownBefore = 0;  // what the run showed before the line, in shownLater
        int lineNumber = 0;
    };

    void rejected(const QString& logLine)
    {
        view.AddLog(logLine);
        ++totals.rejected;
    }
    void badId(int lineNumber, const QString& idText)
    {
        rejected(QStringLiteral("Line ") + QString::number(lineNumber) + QStringLiteral(" skipped: the ID \"") + idText +
                 QStringLiteral("\" is not a whole number from 1 to 999999999999."));
    }
    void unclosedQuote(int lineNumber)
    {
        rejected(QStringLiteral("Line ") + QString::number(lineNumber) +
                 QStringLiteral(" skipped: a quoted cell has no closing quote mark."));
    }
    void badValues(const QString& id, const QString& problem)
    {
        rejected(QStringLiteral("Record ") + id + QStringLiteral(" skipped: ") + problem + QLatin1Char('.'));
    }
    // Stores what the run holds back: new accounts and changes, and what was shown meanwhile.
    void flush()
    {
        storeHeld();
        storeChanges();
        // Inside a store (a look-up that failed there), its own end shows the rest.
        if (!storing)
            showLater(shownLater.size());
    }
    // A log line (log) or a number for the window: shown now, or, while accounts or changes are
    // held back, after what storing those before it shows. A line that writes a log line need not
    // store what the lines before it hold back.
    void show(bool log, const QString& text)
    {
        if (held.isEmpty() && changes.isEmpty() && !storing && shownLater.isEmpty()) {
            log ? shown.AddLog(text) : shown.setRecordNumber(text);
            return;
        }
        shownLater.push_back({log, text});
    }
    // Shows what waits to be shown up to the place given (what was shown before the held line at
    // that place); all of it empties the list.
    void showLater(qsizetype upTo)
    {
        for (; shownSoFar < upTo && shownSoFar < shownLater.size(); ++shownSoFar) {
            const Shown& s = shownLater.at(shownSoFar);
            s.log ? shown.AddLog(s.text) : shown.setRecordNumber(s.text);
        }
        if (shownSoFar >= shownLater.size()) {
            shownLater.clear();
            shownSoFar = 0;
        }
    }
    // What the run holds while it reads and stores lines: the posting lock (no posting may hold
    // the accounts and families meanwhile), its change of the data file and, for a run that adds
    // accounts, the numbers. Let go before each question and taken again after its answer, so
    // that no station waits while a question is open: the lines before the question are kept.
    std::optional<AccountSupport::PostingLockHold> lock;
    std::optional<AccountSupport::AtomicChange> open;
    QString routine;
    bool adding = false;
    // The totals of what the run has kept so far, and the line its open change began at (0 for
    // the run's first change, before which nothing was kept).
    ImportTotals kept;
    int changeFrom = 0;

    // Takes the holds: at the run's start (lineNumber 0), or after the question of that line. A
    // refusal stops the run, told once.
    bool take(int lineNumber)
    {
        using AccountSupport::PostingLockHold;
        const bool again = lineNumber > 0;
        // After an answer, a posting of a moment at another station is waited for: the answer is
        // not lost to it.
        lock.emplace(vrn, again ? PostingLockHold::HeldElsewhere::WaitedFor : PostingLockHold::HeldElsewhere::Said);
        bool held = lock->taken();
        if (!held && again)
            stoppedAt(lineNumber, lock->heldElsewhere()
                                      ? QStringLiteral("another station is posting a report, restoring a table or "
                                                       "changing accounts at the moment")
                                      : QStringLiteral("the data file could not be held for the rest of the import"));
        if (held) {
            open.emplace(vrn, routine);
            held = open->ok() && (!adding || holdNumbers(lineNumber));
        }
        if (!held) {
            open.reset();
            lock.reset();
            stop = true;
            totals.stopped = true;
            stoppedHere(lineNumber);
            return false;
        }
        changeFrom = lineNumber;
        return true;
    }
    // The line the run is at, the line it stopped at (0: before its first line) and, when the data
    // file refused a change, the line that change began at (0: the run's first change).
    int lineNow = 0;
    int stopLine = -1;
    int storedBefore = -1;
    void stoppedHere(int lineNumber)
    {
        if (stopLine < 0)
            stopLine = lineNumber;
    }
    // The log's line of a run that stopped: where, and what of it the totals below count.
    QString stopped() const
    {
        const int line = std::max(stopLine, 0);
        if (line == 0)
            return QStringLiteral("The import did not start; nothing of it was stored.");
        const int from = storedBefore >= 0 ? storedBefore : line;
        const QString at = QStringLiteral("The import stopped at line ") + QString::number(line);
        if (from == 0)
            return at + QStringLiteral("; nothing of it was stored.");
        return at + QStringLiteral("; what the lines before ") +
               (from == line ? QStringLiteral("it") : QStringLiteral("line ") + QString::number(from)) +
               QStringLiteral(" did is stored and counted below.");
    }
    // The one message of a run stopped after a question: the lines before it stay.
    void stoppedAt(int lineNumber, const QString& why)
    {
        app().ui().message(QStringLiteral("The import stopped at line ") + QString::number(lineNumber) +
                           QStringLiteral(": ") + why +
                           QStringLiteral(". The lines before it are kept; import the file again in a moment to "
                                          "store the rest."));
    }
    // Accounts and households share one number space: while the run's change is open no other
    // station's Family Manager's or Account Manager's Add, and no restore of the families or the
    // accounts, can give a number (each holds the families for adding while it checks and stores
    // one), so what the run reads under each number, the families' and the accounts' alike, stays
    // true until it is stored, and nothing is given twice. Taken as the change opens, before the
    // run reads anything: a data file lets a reader start writing only while no other writer holds
    // it. A wait for another station's Add or restore is bounded, then told.
    bool holdNumbers(int lineNumber)
    {
        bool held = false;
        bool ranOut = false;
        {
            const AccountSupport::BoundedWait wait(vrn);
            held = vrn.RBData->holdForAdding(QStringLiteral("Families"));
            ranOut = !held && wait.ranOut();
        }
        if (held)
            return true;
        if (!ranOut) {
            open->fail(1);
        } else if (lineNumber > 0) {
            open->abandon();
            stoppedAt(lineNumber,
                      QStringLiteral("another station is adding or restoring accounts or families at the moment"));
        } else {
            open->abandon();
            app().ui().message(QStringLiteral("Another station is adding or restoring accounts or families at the "
                                              "moment, so the import did not start and nothing was imported. Start it "
                                              "again in a moment."));
        }
        return false;
    }
    // Stores what the run holds back, keeps its open change and lets the holds go: before a
    // question, and at the end. When the data file refuses the change, only what was kept before
    // it counts (failure tells the user, when nothing was), and the run stops.
    bool keep(const QString& failure)
    {
        flush();
        const bool done = open && open->commit();
        open.reset();
        lock.reset();
        if (done) {
            kept = totals;
            return true;
        }
        app().ui().message(changeFrom == 0
                               ? failure
                               : QStringLiteral("The import could not be stored in the data file from line ") +
                                     QString::number(changeFrom) + QStringLiteral(" on; the lines before it are kept."));
        totals = kept;
        totals.stopped = true;
        stop = true;
        stoppedHere(lineNow);
        storedBefore = changeFrom;
        view.setRecordNumber(changeFrom == 0 ? QString()
                                             : QString::number(changing ? totals.changed : totals.imported));
        return false;
    }
    // Before a question: nothing is held while it is open.
    bool letGo()
    {
        return keep(QStringLiteral("The import could not be stored in the data file; nothing of it was kept."));
    }
    // A new account is not given an ID under which pending entries stand that no account holds:
    // the next report would post them to it. The windows ask first; a run cannot stop to ask, so
    // the line is skipped and its log says why.
    static QString pendingRefusal(const QString& id, const QString& pending)
    {
        return QStringLiteral("Record ") + id + QStringLiteral(" skipped: ") + pending +
               QStringLiteral(" Add this account in the Account Manager, which asks about them, or give it another ID.");
    }
    // Stores the buffer as a new account; a refusal is logged and counted, never taken as stored.
    bool add(const QString& id)
    {
        if (const QString pending = AccountSupport::leftPending(vrn, id); !pending.isEmpty()) {
            rejected(pendingRefusal(id, pending));
            return false;
        }
        // History outlives a deleted account: a new account given its ID shows that history as its
        // own. The windows ask first; a run cannot stop to ask, so its log says so.
        const QString left = AccountSupport::leftHistory(vrn, id);
        QString givenTo;
        if (vrn.AddRecord(&givenTo)) {
            ++totals.imported;
            view.setRecordNumber(QString::number(totals.imported));
            if (!left.isEmpty())
                view.AddLog(QStringLiteral("Record ") + id + QStringLiteral(": ") + left +
                            QStringLiteral(" It shows as this account's history."));
            return true;
        }
        rejected(QStringLiteral("Record rejected: ") + id);
        return false;
    }
    // A new account from the buffer, as add() stores it, held back to be stored with the next
    // ones.
    void addHeld(qint64 number, const QString& id, int lineNumber)
    {
        auto row = vrn.NewAccountRow();
        if (!row) {
            rejected(QStringLiteral("Record rejected: ") + id);
            return;
        }
        held.push_back({number, id, lineNumber, std::move(*row), shownLater.size()});
        heldNumbers.insert(number);
        known[number].accounts = 1;
        if (held.size() >= kHeldAccounts)
            storeHeld();
    }
    // Stores the accounts held back, and shows for each what add() shows. When the store refuses
    // them together, each is added alone, so that the refused one is told as add() tells it; after
    // a refusal the next line's ID is looked up first, as the run would have, and a failed look-up
    // ends the run there.
    void storeHeld()
    {
        if (held.isEmpty() || storing)
            return;
        storing = true;
        const QVector<Held> rows = std::exchange(held, {});
        heldNumbers.clear();
        QVector<std::pair<qint64, db::Record>> list;
        list.reserve(rows.size());
        for (const Held& h : rows)
            list.push_back({h.number, h.row});
        // What stood under each number before it was given, as add() tells it, and the numbers
        // add() would not give.
        QHash<qint64, QString> left;
        QHash<qint64, QString> pending;
        const bool together = vrn.AddAccountRows(list, &left, &pending);
        if (!together && lostServer()) {
            for (const Held& h : rows)
                known[h.number].accounts = 0;
            storing = false;
            showLater(shownLater.size());
            return;
        }
        if (!together) {
            left.clear();
            pending.clear();
        }
        bool refused = false;
        for (const Held& h : rows) {
            showLater(h.shownBefore);
            if (together && pending.contains(h.number)) {
                shown.AddLog(pendingRefusal(h.id, pending.value(h.number)));
                ++totals.rejected;
                known[h.number].accounts = 0;
                continue;
            }
            if (!together) {
                if (stop) {
                    known[h.number].accounts = 0;
                    continue;
                }
                if (refused) {
                    const auto n = count(h.number, h.lineNumber);
                    if (!n) {
                        known[h.number].accounts = 0;
                        continue;
                    }
                    refused = *n > 0;  // another station gave the ID meanwhile: not added twice
                }
                if (!refused) {
                    if (const QString entries = AccountSupport::leftPending(vrn, h.id); !entries.isEmpty()) {
                        shown.AddLog(pendingRefusal(h.id, entries));
                        ++totals.rejected;
                        known[h.number].accounts = 0;
                        continue;
                    }
                    left.insert(h.number, AccountSupport::leftHistory(vrn, h.id));
                }
                QString givenTo;
                if (refused || !vrn.AddAccountRow(h.number, h.row, &givenTo)) {
                    refused = true;
                    shown.AddLog(QStringLiteral("Record rejected: ") + h.id);
                    ++totals.rejected;
                    if (!vrn.ImportCountID(h.number).value_or(0))
                        known[h.number].accounts = 0;
                    continue;
                }
            }
            ++totals.imported;
            shown.setRecordNumber(QString::number(totals.imported));
            const QString leftHere = left.value(h.number);
            if (!leftHere.isEmpty())
                shown.AddLog(QStringLiteral("Record ") + h.id + QStringLiteral(": ") + leftHere +
                             QStringLiteral(" It shows as this account's history."));
        }
        storing = false;
        showLater(shownLater.size());
    }
    // The log line of a line taken again after its question: what the question named under the ID
    // changed at another station while it was open.
    static QString changedWhileAsked(const QString& id)
    {
        return QStringLiteral("Record ") + id +
               QStringLiteral(": what is stored under this ID changed at another station while the question was "
                              "open; the line is read again.");
    }
    // Asks the question of the line with nothing held, and holds again after the answer: the
    // answer, or nothing when the run stops there (the last button, Abort, or the close box, with
    // the log line aborted; or the holds not taken again).
    std::optional<QString> askWithNothingHeld(const platform::Question& q, int lineNumber, const QString& aborted)
    {
        if (!letGo())
            return std::nullopt;
        const QString answer = app().ui().ask(q);
        asked();
        if (!q.buttons.mid(0, q.buttons.size() - 1).contains(answer)) {
            view.AddLog(aborted);
            totals.aborted = true;
            stop = true;
            return std::nullopt;
        }
        if (!take(lineNumber))
            return std::nullopt;
        return answer;
    }
    // Other stations go on writing while a question is open: what was read ahead before it is
    // read again after it.
    void asked()
    {
        known.clear();
        accountsAhead.clear();
        noAccountAhead.clear();
    }
    // An existing account's status from its cell: the code the cell names (true), or the status
    // kept (and logged) when it names none.
    bool changeStatus(const QString& id, const QString& cell, const StatusRule& rule)
    {
        App& a = app();
        if (const auto code = translateStatus(cell, rule)) {
            a.Status = *code;
            return true;
        }
        view.AddLog(QStringLiteral("Record ") + id + QStringLiteral(": the status \"") + cell +
                    QStringLiteral("\" is no status code; ") + a.Status + QStringLiteral(" kept."));
        return false;
    }
    // A line's change of an existing account, held back to be written with the next ones: the
    // cells the line carries (their columns, their values in the buffer), compared with the texts
    // stored when the account was read (loaded, in the columns' order). No other column is
    // written, so what a till or a form stored since the account was read stays. A carried column
    // another station changed between that read and the write keeps theirs (logged). A status the
    // line changed gets its "Change Status" row in the same change, as every other window writes
    // it.
    void change(qint64 number, const QString& id, const QStringList& columns, const QStringList& loaded)
    {
        App& a = app();
        Change c{number, id, {number, columns, {}, a.Status}, a.Last + QStringLiteral(", ") + a.First,
                 shownLater.size(), lineNow};
        // A line of empty cells changes nothing, and counts as changed.
        if (!columns.isEmpty()) {
            const auto edit = VRN::OpenRecordEdit(columns, loaded);
            if (!edit) {
                rejected(QStringLiteral("Record rejected: ") + id);
                return;
            }
            c.change.edit = *edit;
        }
        changes.push_back(std::move(c));
        if (changes.size() >= kChangesAhead)
            storeChanges();
    }
    // Writes the changes held back, together, and shows for each what a single save shows. When
    // the store refuses them together (a row held too long, a failed statement), each is saved
    // alone, so that each is told as its own save tells it.
    void storeChanges()
    {
        if (changes.isEmpty() || storing)
            return;
        storing = true;
        const QVector<Change> list = std::exchange(changes, {});
        QVector<VRN::ImportChange> together;
        for (const Change& c : list)
            if (!c.change.columns.isEmpty())
                together << c.change;
        const auto saved = vrn.ImportSaveChanges(together);
        // A lost server cut the run's change: none of the lines is refused for what it holds, and
        // the run stops there.
        if (!saved && lostServer()) {
            storing = false;
            showLater(shownLater.size());
            return;
        }
        qsizetype k = 0;
        for (const Change& c : list) {
            showLater(c.shownBefore);
            bool done = true;
            if (!c.change.columns.isEmpty()) {
                const VRN::FormSaved one = saved ? saved->at(k++) : save(c);
                done = one.result == VRN::FormSaved::Saved;
                if (!done) {
                    writeRefused(c.id, c.lineNumber, one);
                } else if (!one.theirs.isEmpty()) {
                    shown.AddLog(QStringLiteral("Record ") + c.id +
                                 QStringLiteral(": changed at another station meanwhile; kept as stored there: ") +
                                 one.theirs.join(QStringLiteral(", ")));
                }
            }
            if (done) {
                ++totals.changed;
                shown.setRecordNumber(QString::number(totals.changed));
            }
        }
        storing = false;
        showLater(shownLater.size());
    }
    // One change written alone through the compare-and-write, with its "Change Status" row: Saved
    // when it was stored.
    VRN::FormSaved save(const Change& c)
    {
        App& a = app();
        const VRN::ImportChange& change = c.change;
        AccountSupport::AtomicChange one(vrn, QStringLiteral("SaveOpenRecord"));
        VRN::FormSaved saved;
        if (one.ok())
            saved = vrn.SaveRecordEdit(VRN::AccountNumbered(change.number), change.columns, change.edit,
                                       VRN::OnChangedElsewhere::KeepTheirs, QStringLiteral("SaveOpenRecord"));
        const qsizetype status = change.columns.indexOf(QStringLiteral("Status"));
        if (saved.result != VRN::FormSaved::Saved) {
            one.abandon();
        } else if (saved.written.contains(QStringLiteral("Status")) &&
                   saved.stored.value(status).compare(change.status, Qt::CaseInsensitive) != 0) {
            vrn.AddHistoryRecord(c.id, c.name, QStringLiteral("Change Status"), change.status, QString(),
                                 a.clock().today().toString(QStringLiteral("yyyy-MM-dd")), QString(), QString(), 0,
                                 QString());
            if (vrn.RBData->error())
                one.fail(2);
        }
        // A save given up (an account held) keeps its reason.
        if (!one.commit() && saved.result == VRN::FormSaved::Saved)
            saved.result = VRN::FormSaved::Failed;
        return saved;
    }
    // Writes the buffer over an account loaded earlier: only the columns the replace changes from
    // what was loaded, none that another station changed since (those are logged). A status that
    // changes gets its "Change Status" row in the same change, as a change pass writes it.
    bool replace(const QString& id, const QStringList& loaded, const QString& statusBefore)
    {
        App& a = app();
        AccountSupport::AtomicChange one(vrn, QStringLiteral("SaveOpenRecord"));
        VRN::FormSaved saved;
        // An account that could not be read before the question is not written over blindly.
        if (one.ok() && !loaded.isEmpty())
            saved = vrn.SaveOpenRecordAsLoaded(id, loaded, VRN::OnChangedElsewhere::KeepTheirs);
        if (saved.result != VRN::FormSaved::Saved) {
            one.abandon();
        } else if (saved.written.contains(QStringLiteral("Status")) &&
                   statusBefore.compare(a.Status, Qt::CaseInsensitive) != 0) {
            vrn.AddHistoryRecord(id, a.Last + QStringLiteral(", ") + a.First, QStringLiteral("Change Status"), a.Status,
                                 QString(), a.clock().today().toString(QStringLiteral("yyyy-MM-dd")), QString(),
                                 QString(), 0, QString());
            if (vrn.RBData->error())
                one.fail(2);
        }
        if (one.commit()) {
            if (!saved.theirs.isEmpty())
                view.AddLog(QStringLiteral("Record ") + id +
                            QStringLiteral(": changed at another station meanwhile; kept as stored there: ") +
                            saved.theirs.join(QStringLiteral(", ")));
            return true;
        }
        if (lostServer())
            return false;
        writeRefused(id, lineNow, saved, view);
        return false;
    }
    // A write of a line that the store refused, logged with why: an account another station held
    // longer than a save waits is named with the line to import again, which the run's closing
    // message names too.
    void writeRefused(const QString& id, int lineNumber, const VRN::FormSaved& saved)
    {
        writeRefused(id, lineNumber, saved, shown);
    }
    void writeRefused(const QString& id, int lineNumber, const VRN::FormSaved& saved, ImportView& to)
    {
        ++totals.rejected;
        if (saved.result != VRN::FormSaved::Held) {
            to.AddLog(QStringLiteral("Record rejected: ") + id);
            return;
        }
        heldLines << lineNumber;
        to.AddLog(QStringLiteral("Record ") + id + QStringLiteral(" rejected: another station held this account longer "
                                                                  "than the import waits; import line ") +
                  QString::number(lineNumber) + QStringLiteral(" again."));
    }
    // The lines whose account another station held, to be imported again.
    QVector<int> heldLines;
    // The closing words of a run that passed over lines whose account was held; empty for none.
    QString heldAgain() const
    {
        if (heldLines.isEmpty())
            return {};
        QStringList lines;
        for (const int line : heldLines)
            lines << QString::number(line);
        const bool one = lines.size() == 1;
        const QString last = lines.takeLast();
        const QString named = lines.isEmpty() ? last : lines.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last;
        return QStringLiteral("Another station held ") + QString::number(heldLines.size()) +
               (one ? QStringLiteral(" account") : QStringLiteral(" accounts")) +
               QStringLiteral(" longer than the import waits, so ") + (one ? QStringLiteral("line ") : QStringLiteral("lines ")) +
               named + (one ? QStringLiteral(" was") : QStringLiteral(" were")) +
               QStringLiteral(" not stored; the rest of the file is. Import ") +
               (one ? QStringLiteral("that line") : QStringLiteral("those lines")) + QStringLiteral(" again in a moment.");
    }
    // Logged and said at the end of a run that went through the whole file and passed over lines
    // for a held account.
    void sayHeldAgain()
    {
        if (heldLines.isEmpty() || totals.stopped || totals.aborted)
            return;
        shown.AddLog(heldAgain());
        app().ui().message(heldAgain());
    }
    // Whether the last statement met a lost server: the run stops at the line it is at, and its
    // change, cut off, stores nothing of it.
    bool lostServer()
    {
        if (!vrn.RBData || !vrn.RBData->connectionLost())
            return false;
        stop = true;
        totals.stopped = true;
        stoppedHere(lineNow);
        return true;
    }
    // What every run checks first on a line: the account ID, the values and how many accounts
    // hold the ID. Nothing when the line is rejected (logged, unless quietBadId and the ID is the
    // fault) or the look-up failed (the run stops).
    struct Checked {
        QString idText;  // the ID as the file has it
        QString id;      // the ID as the account stores it
        Values values;
        int count = 0;
        // The account as a changing run read it (accountLoadColumns()), when it is there.
        std::optional<QStringList> stored;
    };
    // The cells of the caption line, when line 1 holds the column captions.
    qsizetype captionCells = 0;
    std::optional<Checked> check(qsizetype index, const Line& line, bool quietBadId)
    {
        // Cells beyond the named columns belong to no column: the line is not what the file's
        // other lines are (a quote mark that took in other lines, a TAB too many).
        if (captionCells > 0 && line.cells.size() > captionCells) {
            for (qsizetype k = captionCells; k < line.cells.size(); ++k) {
                if (line.cells.at(k).trimmed().isEmpty())
                    continue;
                rejected(QStringLiteral("Line ") + QString::number(line.number) + QStringLiteral(" skipped: it has ") +
                         QString::number(line.cells.size()) + QStringLiteral(" cells, but line 1 names ") +
                         QString::number(captionCells) + QStringLiteral(" columns; its cells cannot be placed."));
                return std::nullopt;
            }
        }
        const QString idText = line.raw(ID).value_or(QString());
        const auto number = AccountSupport::accountNumber(idText);
        if (!number) {
            // A first line whose ID cell is a word holds the column captions: no record.
            if (line.number == 1 && captionId(idText)) {
                view.AddLog(QStringLiteral("Line 1 read as the column captions."));
                captionCells = line.cells.size();
                return std::nullopt;
            }
            if (quietBadId)
                ++totals.rejected;
            else
                badId(line.number, idText);
            return std::nullopt;
        }
        const QString id = QString::number(*number);
        QString problem;
        const auto values = lineValues(line, &problem);
        if (!values) {
            badValues(id, problem);
            return std::nullopt;
        }
        std::optional<VRN::ImportKnown> ahead;
        std::optional<QStringList> stored;
        int n = 0;
        if (changing) {
            // A change reads its account with the accounts of the lines ahead; its write compares
            // with what it read. What else stands under the number is asked only when no account
            // has it.
            if (!accountAhead(*number, index, line.number, stored))
                return std::nullopt;
            n = stored ? 1 : 0;
            if (n == 0 && !(ahead = readAhead(*number, index, line.number)))
                return std::nullopt;
            known[*number].accounts = n;
        } else {
            if (!(ahead = readAhead(*number, index, line.number)))
                return std::nullopt;
            n = ahead->accounts;
            // A mesh passes over an account that exists, neither writing it nor asking: what the
            // read ahead found holds, unless the account is one the run holds back unstored.
            if (n > 0 && (!meshing || heldNumbers.contains(*number))) {
                // A line that writes over an account or asks about it looks it up as it is now,
                // after what the run holds back is stored.
                storeHeld();
                if (stop)
                    return std::nullopt;
                const auto now = count(*number, line.number);
                if (!now)
                    return std::nullopt;
                n = *now;
                known[*number].accounts = n;
            }
        }
        // Accounts and families share one number space: no line makes an account of a family's ID.
        if (n == 0 && ahead->family) {
            badValues(id, QStringLiteral("a family has the ID ") + id);
            return std::nullopt;
        }
        return Checked{idText, id, *values, n, std::move(stored)};
    }
    // The stored texts of the account (accountLoadColumns()) into stored, or nothing when no
    // account has the number: read at once with the accounts of the lines after it, each taken by
    // the one line that changes it (a number no account had is known until the next read). A line
    // whose account was taken already (a file that changes an account twice) first has the changes
    // held back written, and reads it again. False when the read failed (the run ends, told once).
    bool accountAhead(qint64 id, qsizetype index, int lineNumber, std::optional<QStringList>& stored)
    {
        stored.reset();
        if (auto it = accountsAhead.find(id); it != accountsAhead.end()) {
            stored = std::move(*it);
            accountsAhead.erase(it);
            return true;
        }
        if (noAccountAhead.contains(id))
            return true;
        // What the lines ahead read must hold what this run wrote before them.
        storeChanges();
        if (stop)
            return false;
        accountsAhead.clear();
        noAccountAhead.clear();
        QVector<qint64> ids{id};
        QSet<qint64> asked{id};
        for (qsizetype k = index + 1; records && k < records->size() && ids.size() < kChangesAhead; ++k) {
            const TabText::Record& r = records->at(k);
            const Line next{r.line, r.cells, map, names};
            const auto number = AccountSupport::accountNumber(next.raw(ID).value_or(QString()));
            if (number && !asked.contains(*number)) {
                ids << *number;
                asked.insert(*number);
            }
        }
        auto read = vrn.ImportAccountsRead(ids);
        if (!read) {
            lookUpFailed(lineNumber);
            return false;
        }
        accountsAhead = std::move(*read);
        for (const qint64 number : std::as_const(ids))
            if (!accountsAhead.contains(number))
                noAccountAhead.insert(number);
        if (auto it = accountsAhead.find(id); it != accountsAhead.end()) {
            stored = std::move(*it);
            accountsAhead.erase(it);
        }
        return true;
    }
    // Looks the ID up; a failed look-up ends the run with one message.
    std::optional<int> count(qint64 id, int lineNumber)
    {
        const auto n = vrn.ImportCountID(id);
        if (!n)
            lookUpFailed(lineNumber);
        return n;
    }
    // What the store holds under the ID of the line at index, read at once with the IDs of the
    // lines after it; nothing when the look-up failed (the run ends, told once).
    std::optional<VRN::ImportKnown> readAhead(qint64 id, qsizetype index, int lineNumber)
    {
        if (auto it = known.constFind(id); it != known.constEnd())
            return *it;
        QVector<qint64> ids{id};
        QSet<qint64> asked{id};
        for (qsizetype k = index + 1; records && k < records->size() && ids.size() < kReadAhead; ++k) {
            const TabText::Record& r = records->at(k);
            const Line next{r.line, r.cells, map, names};
            const auto number = AccountSupport::accountNumber(next.raw(ID).value_or(QString()));
            if (number && !known.contains(*number) && !asked.contains(*number)) {
                ids << *number;
                asked.insert(*number);
            }
        }
        const auto read = vrn.ImportKnownIDs(ids);
        if (!read) {
            lookUpFailed(lineNumber);
            return std::nullopt;
        }
        known.insert(*read);
        return known.value(id);
    }
    // The one message of a failed look-up; the lines before it are stored first. Whether they were
    // is known only once the run's change ends, after the message is said: the log tells it.
    void lookUpFailed(int lineNumber)
    {
        const QString why = vrn.RBData ? vrn.RBData->errorMessage() : QString();
        flush();
        if (stop)
            return;  // it stopped at an earlier line while they were stored
        stop = true;
        stoppedHere(lineNumber);
        app().ui().message(QStringLiteral("The import stopped at line ") + QString::number(lineNumber) +
                           QStringLiteral(": the accounts could not be looked up (") + why +
                           QStringLiteral("). The import's log says what of the file was stored."));
        totals.stopped = true;
    }

private:
    struct Held {
        qint64 number = 0;
        QString id;
        int lineNumber = 0;
        db::Record row;
        qsizetype shownBefore = 0;  // what the run showed before the line, in shownLater
    };
    QVector<Held> held;
    QSet<qint64> heldNumbers;
    bool storing = false;
    // What the run showed while it held accounts or changes back, not shown yet from shownSoFar on.
    struct Shown {
        bool log = true;  // a log line; else the number
        QString text;
    };
    QVector<Shown> shownLater;
    qsizetype shownSoFar = 0;
    // What the store holds under the IDs read ahead, and under those this run added.
    QHash<qint64, VRN::ImportKnown> known;
    QVector<Change> changes;
    // The accounts of the lines ahead as a changing run read them, by number, until their line
    // takes them, and the numbers of those lines that no account had.
    QHash<qint64, QStringList> accountsAhead;
    QSet<qint64> noAccountAhead;
};

// The progress window a run shows while it works through the file's lines.
ProgressHandle& showRunProgress()
{
    ProgressHandle& progress = ProgressHandle::shared();
    progress.show();
    progress.setMaximum(0);
    progress.refresh();
    progress.setTitle(QStringLiteral("Importing Records..."));
    return progress;
}

// The log's dated heading of a run; the number counts this run's records: none of an earlier run
// stays shown.
void startLog(ImportView& view, const QString& heading)
{
    view.setRecordNumber(QString());
    ImportRun::AddLogDate(view);
    view.AddLog(heading);
    view.AddLog(kDashes + CR);
}

// The log's close of a run: where it stopped, the lines passed over for a held account, and its
// totals.
void endLog(ImportView& view, RunState& run, const QStringList& totals)
{
    if (run.totals.stopped)
        view.AddLog(run.stopped());
    run.sayHeldAgain();
    view.AddLog(QString(CR));
    for (const QString& l : totals)
        view.AddLog(l);
    view.AddLog(QString(CR));
    view.AddLog(QString(CR));
}

// What a line's step leaves the run to do: go on with the next line, read this line again (what
// its question named changed meanwhile), or end the run (it stopped there).
enum class Next { Line, Again, End };

// A CHANGE line whose "Add New Record" found its number given meanwhile (its index), and the key
// of the account that the question about it showed, once answered to change it.
struct GivenMeanwhile {
    qsizetype line = -1;
    std::optional<qint64> confirmed;
};

// What the steps of an import run share: the run, its file and pairing, and what a line's question
// hands on to the line's next reading.
struct Importing {
    RunState& run;
    VRN& vrn;
    const ImportSetup& setup;
    const QVector<TabText::Record>& records;
    const ColumnMap& map;
    const QString mode;  // in capitals
    GivenMeanwhile given;
};

// The line at hand, as the run's check found it.
struct LineAtHand {
    qsizetype index = 0;  // among the file's records
    Line line;
    RunState::Checked checked;

    qint64 number() const { return checked.id.toLongLong(); }
    bool exists() const { return checked.count > 0; }
    QString last() const { return line.raw(Last).value_or(QString()); }
    QString first() const { return line.raw(First).value_or(QString()); }
};

// Asks the line's question about what stands under its ID (the ID below the message) with nothing
// held: the answer, or nothing when the run stops there (aborted: the log line of Abort).
std::optional<QString> askAboutLine(RunState& run, const LineAtHand& l, const QString& message,
                                    const QString& explanation, const QStringList& buttons, const QString& aborted)
{
    platform::Question q;
    q.icon = platform::Icon::Caution;
    q.message = message + CR + CR + QStringLiteral("Record ID: ") + l.checked.idText;
    q.explanation = explanation;
    q.buttons = buttons;
    return run.askWithNothingHeld(q, l.line.number, aborted);
}

// The explanation that sets the account in the buffer beside the line's names.
QString bothRecords(const LineAtHand& l)
{
    const App& a = app();
    return QStringLiteral("EXISTING DATABASE RECORD: ") + CR + a.Last + QStringLiteral(", ") + a.First + CR + CR +
           QStringLiteral("RECORD YOU ARE IMPORTING: ") + CR + l.last() + QStringLiteral(", ") + l.first();
}

// A line of a new ID: its account is held back, to be stored with the next ones.
void addNew(Importing& g, const LineAtHand& l)
{
    fillNew(l.line, l.checked.values, l.checked.id, g.setup.status);
    g.run.addHeld(l.number(), l.checked.id, l.line.number);
}

// "Replace Original Record": the account the question showed is rewritten in place, unless
// another account or none stands under the number now (the line is then read again).
Next replaceAsShown(Importing& g, const LineAtHand& l, const QStringList& loaded, qint64 shown)
{
    RunState& run = g.run;
    App& a = app();
    // The holds keep the account under its number from here on.
    const auto now = g.vrn.AccountKey(l.number());
    if (!now) {
        run.lookUpFailed(l.line.number);
        return Next::End;
    }
    if (*now != shown) {
        run.view.AddLog(run.changedWhileAsked(l.checked.id));
        return Next::Again;
    }
    // Its history, photo, pending entries, family and the money the file does not pair stay with it.
    const QString stored = a.ID;
    const QString statusBefore = a.Status;
    fillBuffer(l.line, l.checked.values, g.setup.status, true);
    if (run.replace(stored, loaded, statusBefore)) {
        run.view.AddLog(QStringLiteral("Duplicate Record: ") + stored + QStringLiteral("-----Replaced"));
        ++run.totals.replaced;
    }
    run.view.setRecordNumber(QString::number(run.totals.imported));
    return Next::Line;
}

// An IMPORT line of an existing ID: the user is asked whether it replaces the account or keeps it.
Next askToReplace(Importing& g, const LineAtHand& l)
{
    RunState& run = g.run;
    App& a = app();
    const QString& id = l.checked.id;
    // The account as stored before the question: a replace writes over that, never over what
    // another station stored while the question was open. It is read before the buffer, so a
    // change stored between the two reads is one the compare sees (and keeps), never one the
    // buffer's older copy writes over.
    const QStringList loaded = g.vrn
                                   .RecordStored({QStringLiteral("Students"), QStringLiteral("ID = ?"), {id}, {}, {}},
                                                 VRN::openRecordColumns())
                                   .value_or(QStringList());
    const auto shown = g.vrn.AccountKey(l.number());
    if (!shown) {
        run.lookUpFailed(l.line.number);
        return Next::End;
    }
    if (!g.vrn.GetSingleRecordNoPicture(id)) {
        run.rejected(QStringLiteral("Record rejected: ") + id);
        return Next::Line;
    }
    const std::optional<QString> answer = askAboutLine(
        run, l,
        QStringLiteral("A record with an ID you are trying to import already exists. What would you like to do?"),
        bothRecords(l),
        {QStringLiteral("Replace Original Record"), QStringLiteral("Keep Original Record"), QStringLiteral("Abort")},
        QStringLiteral("Import aborted by user."));
    if (!answer)
        return Next::End;
    if (*answer == QLatin1String("Replace Original Record"))
        return replaceAsShown(g, l, loaded, *shown);
    run.view.AddLog(QStringLiteral("Duplicate Record: ") + a.ID + QStringLiteral("-----Kept Original"));
    ++run.totals.ignored;
    return Next::Line;
}

// A CHANGE line whose "Add New Record" found its number given meanwhile to an account its
// question never showed: nothing of the line is written over that account without a question that
// names both, and the change then goes to the account that question showed. Nothing when the
// change goes on.
std::optional<Next> confirmGivenMeanwhile(Importing& g, const LineAtHand& l)
{
    RunState& run = g.run;
    const App& a = app();
    const QString& id = l.checked.id;
    const auto key = g.vrn.AccountKey(l.number());
    if (!key) {
        run.lookUpFailed(l.line.number);
        return Next::End;
    }
    if (g.given.confirmed && *g.given.confirmed == *key) {
        g.given = {};
        return std::nullopt;
    }
    run.view.AddLog(g.given.confirmed ? run.changedWhileAsked(id)
                                      : QStringLiteral("Record ") + id +
                                            QStringLiteral(": another station gave this ID to ") + a.Last +
                                            QStringLiteral(", ") + a.First +
                                            QStringLiteral(" while the question was open; ") + l.last() +
                                            QStringLiteral(", ") + l.first() + QStringLiteral(" was not added."));
    const std::optional<QString> answer = askAboutLine(
        run, l,
        QStringLiteral("While the question was open, another station gave the ID you asked to add to the record "
                       "below. What would you like to do?"),
        bothRecords(l),
        {QStringLiteral("Change Existing Record"), QStringLiteral("Don't Change"), QStringLiteral("Abort")},
        QStringLiteral("Import aborted by user"));
    if (!answer)
        return Next::End;
    if (*answer == QLatin1String("Change Existing Record")) {
        // Read again under the holds: the change is made when the account under the number is
        // still the one shown.
        g.given.confirmed = *key;
        return Next::Again;
    }
    run.view.AddLog(QStringLiteral("Record Ignored: ") + id);
    ++run.totals.ignored;
    g.given = {};
    return Next::Line;
}

// The change of an existing account by the cells its line carries, held back to be written with
// the next ones.
void changeCarried(Importing& g, const LineAtHand& l)
{
    App& a = app();
    const QString& id = l.checked.id;
    QStringList carried;
    QStringList loaded;
    for (int f = 0; f < FieldCount; ++f) {
        if (f == ID || !l.line.known(f))
            continue;
        const auto& v = l.checked.values[f];
        const QString before = bufferField(a, f);
        if (f == Status) {
            if (v && g.run.changeStatus(id, *v, g.setup.status)) {
                carried << accountColumn(f);
                loaded << before;
            }
            continue;
        }
        // An empty cell leaves the stored value; judged before quotation marks go.
        if (!v || l.line.raw(f)->isEmpty())
            continue;
        bufferField(a, f) = *v;
        carried << accountColumn(f);
        loaded << before;
    }
    g.run.change(l.number(), id, carried, loaded);
}

// "Add New Record": the number the question found free, still free under the holds, is given; when
// another station gave it meanwhile, the line is read again as it finds the store (a change of the
// account now there, or a family's number).
Next addAsAnswered(Importing& g, const LineAtHand& l)
{
    RunState& run = g.run;
    App& a = app();
    const qint64 number = l.number();
    const auto now = g.vrn.ImportKnownIDs({number});
    if (!now) {
        run.lookUpFailed(l.line.number);
        return Next::End;
    }
    if (now->value(number).accounts > 0) {
        // Read again, the line finds the account and asks about it first.
        g.given = {l.index, std::nullopt};
        return Next::Again;
    }
    if (now->value(number).family) {
        run.view.AddLog(run.changedWhileAsked(l.checked.id));
        return Next::Again;
    }
    if (a.Status.isEmpty())
        a.Status = QStringLiteral("P1");
    run.add(l.checked.id);
    return Next::Line;
}

// A CHANGE line of a new ID: the user is asked whether it adds the account.
Next askToAdd(Importing& g, const LineAtHand& l)
{
    RunState& run = g.run;
    const App& a = app();
    fillNew(l.line, l.checked.values, l.checked.id, g.setup.status);
    const std::optional<QString> answer = askAboutLine(
        run, l,
        QStringLiteral("There is no existing record for the one you are trying to change. What would you like to do?"),
        QStringLiteral("New Record: ") + CR + a.Last + QStringLiteral(", ") + a.First,
        {QStringLiteral("Add New Record"), QStringLiteral("Don't Add New"), QStringLiteral("Abort")},
        QStringLiteral("Import aborted by user"));
    if (!answer)
        return Next::End;
    if (*answer == QLatin1String("Add New Record"))
        return addAsAnswered(g, l);
    run.view.AddLog(QStringLiteral("Record Ignored: ") + a.ID);
    ++run.totals.ignored;
    return Next::Line;
}

// IMPORT: a new ID is added; an existing one is replaced or kept as the user answers.
Next importLine(Importing& g, const LineAtHand& l)
{
    if (!l.exists()) {
        addNew(g, l);
        return Next::Line;
    }
    return askToReplace(g, l);
}

// CHANGE: an existing account takes the cells its line carries; a new ID is added as the user
// answers.
Next changeLine(Importing& g, const LineAtHand& l)
{
    if (!l.exists())
        return askToAdd(g, l);
    g.vrn.LoadAccountRead(*l.checked.stored);
    if (g.given.line == l.index) {
        if (const auto next = confirmGivenMeanwhile(g, l))
            return *next;
    }
    changeCarried(g, l);
    return Next::Line;
}

// MESH: only new IDs are added; an existing account is passed over, neither written nor asked about.
Next meshLine(Importing& g, const LineAtHand& l)
{
    if (l.exists()) {
        ++g.run.totals.ignored;
        return Next::Line;
    }
    addNew(g, l);
    return Next::Line;
}

// One line of the file: blanks pass, an unclosed quote, a bad ID or a refused cell is rejected, and
// the rest goes to the step of the run's mode.
Next takeLine(Importing& g, qsizetype n)
{
    const TabText::Record& record = g.records.at(n);
    g.run.lineNow = record.line;
    Line line{record.line, record.cells, &g.map, g.setup.names};
    if (blankRecord(record))
        return Next::Line;
    if (record.unclosed) {
        g.run.unclosedQuote(record.line);
        return Next::Line;
    }
    // A failed look-up stops the run: the loop ends with it.
    auto checked = g.run.check(n, line, false);
    if (!checked)
        return Next::Line;
    const LineAtHand l{n, std::move(line), std::move(*checked)};
    if (g.mode == QLatin1String("IMPORT"))
        return importLine(g, l);
    if (g.mode == QLatin1String("CHANGE"))
        return changeLine(g, l);
    if (g.mode == QLatin1String("MESH"))
        return meshLine(g, l);
    return Next::Line;
}

// Every line in the file's order until the run stops; a line whose question named what changed
// meanwhile is taken again.
void takeLines(Importing& g)
{
    for (qsizetype n = 0; n < g.records.size() && !g.run.stop; ++n) {
        const Next next = takeLine(g, n);
        if (next == Next::Again)
            --n;
        else if (next == Next::End)
            break;
    }
}

// The run as the mode makes it: a CHANGE reads the accounts ahead and holds its changes back, a
// MESH adds only new IDs, and every run may add accounts, so it holds the numbers.
void prepareRun(Importing& g)
{
    RunState& run = g.run;
    run.records = &g.records;
    run.map = &g.map;
    run.names = g.setup.names;
    run.changing = g.mode == QLatin1String("CHANGE");
    run.meshing = g.mode == QLatin1String("MESH");
    run.routine = QStringLiteral("ImportRecords");
    run.adding = true;
}

}  // namespace

ImportTotals ImportRun::ImportRecords(const ImportSetup& setup)
{
    RunState run(m_vrn, m_view);
    startLog(m_view, QStringLiteral("Importing New Records"));
    reloadSettings(false);
    const ColumnMap map = columnMap(setup.pairedNames, setup.names);
    QVector<TabText::Record> records;
    if (readLines(setup, records)) {
        ProgressHandle& progress = showRunProgress();
        Importing g{run, m_vrn, setup, records, map, setup.mode.toUpper(), {}};
        prepareRun(g);
        // The holds are taken once for the whole run and again after each question.
        if (run.take(0)) {
            takeLines(g);
            if (run.open)
                run.keep(QStringLiteral("The import could not be stored in the data file; nothing of it was kept."));
        }
        progress.close();
    }
    endLog(m_view, run,
           {QString::number(run.totals.imported) + QStringLiteral(" Records were imported"),
            QString::number(run.totals.replaced) + QStringLiteral(" Records were replaced"),
            QString::number(run.totals.ignored) + QStringLiteral(" Records were ignored"),
            QString::number(run.totals.rejected) + QStringLiteral(" Records were rejected")});
    return run.totals;
}

ImportTotals ImportRun::ChangeData(const ImportSetup& setup)
{
    App& a = app();
    RunState run(m_vrn, m_view);

    startLog(m_view, QStringLiteral("Importing new data into existing records"));
    reloadSettings(true);
    const ColumnMap map = columnMap(setup.pairedNames, Names::Window);
    // One line per paired field, in the order of the file's columns, before any line is read.
    for (const QString& name : setup.pairedNames) {
        const int f = fieldOf(name, Names::Window);
        if (f > 0)
            m_view.AddLog(changeFieldLine(f));
    }

    QVector<TabText::Record> records;
    if (readLines(setup, records)) {
        ProgressHandle& progress = showRunProgress();
        run.records = &records;
        run.map = &map;
        run.names = Names::Window;
        run.changing = true;

        run.routine = QStringLiteral("ChangeData");
        if (run.take(0)) {
            for (qsizetype n = 0; n < records.size() && !run.stop; ++n) {
                const TabText::Record& record = records.at(n);
                run.lineNow = record.line;
                Line line{record.line, record.cells, &map, Names::Window};
                if (record.unclosed) {
                    run.unclosedQuote(record.line);
                    continue;
                }
                // An empty line has no ID: counted as rejected without a log line.
                const auto checked = run.check(n, line, blankRecord(record));
                if (!checked)
                    continue;
                const QString& id = checked->id;
                const auto& values = checked->values;
                if (checked->count == 0) {
                    ++run.totals.rejected;
                    continue;
                }
                m_vrn.LoadAccountRead(*checked->stored);
                QStringList carried;
                QStringList loaded;
                for (int f = 0; f < FieldCount; ++f) {
                    if (f == ID || !line.known(f) || !values[f])
                        continue;
                    const QString& v = *values[f];
                    const QString before = bufferField(a, f);
                    if (f == Status) {
                        if (run.changeStatus(id, v, setup.status)) {
                            carried << accountColumn(f);
                            loaded << before;
                        }
                        continue;
                    }
                    bufferField(a, f) = v;
                    carried << accountColumn(f);
                    loaded << before;
                }
                run.change(checked->id.toLongLong(), id, carried, loaded);
            }
            run.keep(QStringLiteral("The changes could not be stored in the data file; nothing of them was kept."));
        }
        progress.close();
    }

    endLog(m_view, run,
           {QString::number(run.totals.changed) + QStringLiteral(" Records were changed"),
            QString::number(run.totals.rejected) + QStringLiteral(" Records were rejected")});
    return run.totals;
}
