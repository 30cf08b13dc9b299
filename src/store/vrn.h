#pragma once

#include "platform/db/connection.h"
#include "store/list_condition.h"
#include "store/row_sink.h"
#include "store/row_table.h"
#include "store/grid_table.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QImage>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

struct PrefsRecord;
struct PrefsOpened;
struct PostingStretch;

// The database object: the one object through which every SQL statement of the program runs.
// Its operations are grouped by concern into the src/store/vrn_*.cpp files, in the sections below.
class VRN {
public:
    VRN();
    ~VRN();
    VRN(const VRN&) = delete;
    VRN& operator=(const VRN&) = delete;

    // The open data file (local mode) or the server connection (server mode).
    std::unique_ptr<db::Connection> RBData;
    // The upload file and the database backup file while they are being filled.
    std::unique_ptr<db::Connection> UD;
    std::unique_ptr<db::Connection> BD;

    // ===================================================================================
    // Data file: open, write test, compaction, close (vrn_datafile.cpp)
    // ===================================================================================
    void OpenNewData();
    bool CheckWriteData();
    void CloseNewData();
    // Compacts the data; false (after the error message) when the database refused.
    bool VAC();
    // Replaces the connection (server mode, tests).
    void setConnection(std::unique_ptr<db::Connection> connection);
    bool isOpen() const { return RBData && RBData->isOpen(); }

    // ===================================================================================
    // Shared-server start-up (vrn_server.cpp)
    // ===================================================================================
    // Connects to the server named by the connect script: the default port first, then the
    // script's port. On success runs the second half of start-up; false in every case.
    bool ServerStartup();
    // The port line of the connect script as a whole number: leading blanks skipped, the number
    // at the start read and cut toward zero; 0 when there is none.
    static int readPort(const QString& line);

    // ===================================================================================
    // Schema, creation and upgrade in place (vrn_schema.cpp)
    // ===================================================================================
    // Creates a new database file of the kind "CREATE", "BACKUP" or "UPLOAD" with the whole
    // schema; returns its path, or the empty text when no file was made.
    QString CreateDataFile(const QString& kind);
    // Brings an opened database's tables up to date. A database that lacks nothing is found so
    // from its catalog alone, with no lock taken and no wait. Otherwise the whole upgrade is one
    // change, all or nothing; on the shared server under the server's hold of UpgradeLockKey,
    // which another station's start waits for (UpgradeWaitMs at most), and each table it changes
    // waited for UpgradeTableWaitMs at most: one station upgrades, the others find it done. False,
    // with the reason and what to do told in one message and nothing changed, when it could not
    // finish: nothing may run on the database then.
    bool UpdateTables();
    static constexpr qint64 UpgradeLockKey = 0x4c756e63685570LL;
    static inline int UpgradeWaitMs = 60000;
    static inline int UpgradeTableWaitMs = 2000;
    // Gives the pending entries, the accounts and the families of a data file row ids that are
    // never handed out again and never change (an upgrade of older files, run first by
    // UpdateTables), all in one change, or inside the change the caller opened. Why it failed, in
    // words, when it failed; the file is then as it was once the caller's change is undone.
    std::optional<QString> KeyPendingEntries();
    static bool CheckTables(const QString& name, db::RecordSet& list);
    static bool CheckFields(const QString& name, db::RecordSet& list);

    // ===================================================================================
    // Error report (vrn_errors.cpp)
    // ===================================================================================
    void CheckError(const QString& routine, qint64 location);
    bool CheckError1(const QString& routine, qint64 location);
    bool CheckDatabaseError(const QString& step);
    // The texts of the reports, for the connection's present error state.
    static QString routineReport(const QString& routine, qint64 code, qint64 location, const QString& message);
    static QString stepReport(const QString& step, qint64 code, const QString& message);

    // ===================================================================================
    // Multi-user lock and posting transactions (vrn_lock.cpp)
    // ===================================================================================
    // The lock lets one station at a time post a meal report. The lock row (Students ID -1,
    // Track -1 held, 0 free) is the sign every station reads. On the shared server the lock is
    // also held as a session lock of the server, which the server frees when the holder's
    // connection ends: a held row whose session lock is free was left by a station that died, and
    // is freed by the next station that checks it. A station on its own data file never refuses.
    //
    // True while another station holds the lock (server mode only).
    bool LockCheck();
    // Takes the lock. False when another station holds it (no message: the caller refuses) or when
    // the database refused the statement (its own error already shown; RBData->error() is set).
    bool LockSet();
    // Frees the lock row. Outside a transaction it also lets go of this station's session lock;
    // inside the posting's transaction the row's release commits with the posting.
    bool LockReset();
    // Lets go of this station's session lock, once its posting has ended.
    void LockRelease();
    // True while this station holds the lock it took with LockSet.
    bool holdsLock() const { return m_holdsLock; }
    // True while this station holds what other stations wait for: the posting lock, or an open
    // transaction (its rows, the numbers for adding, the data file). A lost server session holds
    // nothing: the server let go of it all.
    bool holdsAnything() const;
    // True when the last LockSet failed because the database refused its statement.
    bool lockFailed() const { return m_lockFailed; }
    // At start-up of a station on its own data file: a lock row left held by a posting that
    // never ended (a crash, a power cut) is freed, since no other station can be posting.
    void FreeLeftLock();
    // The key of the server's session lock that goes with the lock row.
    static constexpr qint64 PostingLockKey = 0x4c756e63684c6bLL;
    // Every posting that writes balances (meal and deposit reports, online payments, Move Money)
    // runs under the lock, so two postings never hold accounts at once. Takes it, or tells the
    // operator that it is held (or could not be set) and returns false; nothing has changed then.
    // With sayHeld false, a lock another station holds is left to the caller to tell (a refused
    // statement is still shown in the database's own words: lockFailed()).
    bool TakePostingLock(bool sayHeld = true);
    // As TakePostingLock(false), but a lock that another station holds is tried again until
    // SaveLockWaitMs have passed, the bound of every wait for a held row: another station's
    // posting, restore or Move Money holds it for moments. A refused statement ends the wait.
    bool WaitForPostingLock();
    // Frees the lock after a posting that has ended (committed or rolled back), telling the
    // operator when the row could not be reset.
    void GivePostingLockBack();
    // Holds the rows of these accounts (and, under family charging, of their families) for the
    // open posting transaction, in ascending ID, students before families: every posting then
    // takes its rows in one order, so no two writers can wait for each other. On the shared server
    // only: a data file is held whole by the transaction. False when a statement failed (shown).
    // familyIDs names families posted to directly (a deposit report's "F" rows).
    bool HoldForPosting(const QStringList& accountIDs, bool withFamilies, const QStringList& familyIDs = {});
    // HoldForPosting of the accounts alone that reads, as it holds them, the stored texts of the
    // columns of each (its ID first) into rows: one statement. Server only (the data file reads
    // nothing here); false when it failed (reported as HoldForPosting reports it).
    bool HoldAccountsReading(const QVector<qint64>& numbers, const QStringList& columns, QVector<QStringList>& rows);
    // Holds, in that same order, the accounts of a family save (the listed members and those that
    // name the family now) and then the family, inside the save's open change. Server only; false
    // when a statement failed (reported).
    bool HoldFamilyAndMembers(qint64 familyID, const QStringList& memberIDs);
    void SectionBeginPostMeal();
    void SectionEndPostMeal();
    void SectionRollBackPostMeal();
    void SectionBeginPostDeposit();
    void SectionEndPostDeposit();
    void SectionRollBackPostDeposit();
    void SectionEnd();

    // ===================================================================================
    // Settings store and loading (vrn_settings.cpp)
    // ===================================================================================
    void PerfsMassLoad();
    QString GetPerf(const QString& number) const;
    // Every setting as the last load read it, by number (the first row of a number).
    const QHash<QString, QString>& Perfs() const { return m_perfs; }
    void PrefsReadRates();
    void PrefsReadTeachers();
    void PrefsRead();
    void MessageRead();
    // The condition naming the message row that MessageRead reads and the settings save writes:
    // the one of the lowest row id, whatever order a table returns its rows in (a table restore
    // may append more message rows).
    static QString MessageRowCondition();
    // What the loads found unusable (App::UnusableSettings) as one message, or empty: every such
    // setting, the figures (not the secrets), or only the prices.
    enum class SettingsShown { Everything, Figures, Prices };
    QString UnusableSettingsMessage(SettingsShown shown) const;
    // Shows that message when there is one; true when it was shown.
    bool ReportUnusableSettings(SettingsShown shown = SettingsShown::Everything);

    // ===================================================================================
    // Settings writing (vrn_settings_write.cpp)
    // ===================================================================================
    // The settings window's save (PrefsWrite) is declared with the compare-and-write below.
    // Stores one setting (delete and insert, atomically). True when stored.
    bool PerfAdd(const QString& number, const QString& value);

    // ===================================================================================
    // Pending-entry counts (vrn_counts.cpp)
    // ===================================================================================
    // Counts the pending entries by kind into App's L, B, S and D. A count that could not be read
    // keeps the counts App had; countLost() then says it failed for a lost server session, so
    // that what shows the counts can have them counted again once the session is back.
    void CountMealType();
    bool countLost() const { return m_countLost; }

    // ===================================================================================
    // Account records (vrn_accounts*.cpp)
    // ===================================================================================
    // Loads the account with that ID (a whole number above 0; leading zeros and blanks around it
    // are allowed) into the student buffer of App, with its photo in App.pict. True when found. A
    // miss sounds two beeps and empties the whole student buffer (App.FamID and App.pict too), so
    // that no caller can go on with the account loaded before. A failure to read shows the record
    // failure report and ends the program.
    bool GetSingleRecord(const QString& id);
    // The same load without the photo, for walks over many accounts that need only their fields:
    // App.pict is left empty when the account is found (never another account's photo).
    bool GetSingleRecordNoPicture(const QString& id);
    // The columns GetSingleRecordNoPicture reads of an account, in the order LoadAccountRead takes
    // their texts.
    static const QStringList& accountLoadColumns();
    // Puts an account read as accountLoadColumns() names its columns into the student buffer, as
    // GetSingleRecordNoPicture does when it finds it (App.pict emptied).
    void LoadAccountRead(const QStringList& texts);
    // Loads the account a lasting key names into the student buffer, without its photo, whatever
    // number it has now. False, with the buffer emptied, when no account has the key any more.
    bool GetRecordByKey(qint64 key);
    // Inserts a new account from the student buffer (every column; names, address and dates as the
    // account form allows). Texts are stored exactly as given. True when the row was added; a
    // refused insert is reported and gives false; an ID that another station or a restore gave
    // meanwhile is not reported: with givenTo, to whom it was given ("another account", "a
    // family"), which the caller tells (NumberJustGiven). Outside a transaction of its caller the
    // add holds the families for adding, as the Family Manager's Add does, so that an account and
    // a household never share a number. App.pict is emptied. With held, whether nothing was added
    // because another writer held the numbers (or the file) longer than an Add waits, which the
    // caller tells (AddHeld).
    bool AddRecord(QString* givenTo = nullptr, bool* held = nullptr);
    // The row AddRecord inserts, from the student buffer; nothing (told) when the buffer's ID is no
    // account number or the data is not open.
    std::optional<db::Record> NewAccountRow();
    // AddRecord's insert of a row that NewAccountRow gave, under its number.
    bool AddAccountRow(qint64 number, const db::Record& row, QString* givenTo = nullptr, bool* held = nullptr);
    // What an Add is told when its number was given meanwhile, at another station or by a
    // restore: what ("family ID 800", "ID 101"), to whom ("another family", "an account") and
    // what was not added ("this family").
    // A change of a number says what was not changed ("this account's ID", "changed").
    static QString NumberJustGiven(const QString& what, const QString& toWhom, const QString& notAdded,
                                   const QString& notDone = QStringLiteral("added"));
    // What an Add is told when another writer held the numbers longer than it waits (another
    // station's Add, import or restore; on a data file, another program that writes it): what
    // ("the account 160") and what to do ("press Add New Record again").
    static QString AddHeld(const QString& what, const QString& again);

    // ---- Photos (vrn_accounts_photos.cpp): JPEG bytes in Pictures, one row per account ----
    // Stores the bytes as the account's photo in place of any earlier one, both steps together;
    // empty bytes only remove the photo. Empties App.pict. True when stored.
    bool AddImage(const QString& id, const QByteArray& jpeg);
    // A picture as JPEG bytes, made in memory (empty for a null picture).
    static QByteArray EncodeJpeg(const QImage& picture, int quality = 90);
    // The account's photo, or a null image when it has none or its bytes make no picture.
    QImage GetImage(const QString& id);
    // The stored bytes of the account's photo, byte for byte; empty when it has none.
    QByteArray GetImageData(const QString& id);
    // Stores, for every account, the file "<ID>.jpg" of the folder as its photo; each account
    // without a usable file is handed to logLine as "Record: <ID> no picture!" (callers put the
    // newest line first). Returns the number of photos stored.
    int ImportPictures(const QString& folderPath, const std::function<void(const QString&)>& logLine);

    // ---- The photo window's account palette (vrn_photos_link.cpp) ----
    // ID, Last, First and lasting key of the real accounts (ID above 0); with a class, of the accounts of that
    // class (the name bound as a value); withoutPhoto keeps the accounts that have no photo. A
    // filter that selects nothing leaves the list as it was; otherwise the first row is selected.
    void DisplaySASLinkData(RowSink& list, const std::optional<QString>& teacher = std::nullopt,
                            bool withoutPhoto = false);
    // The distinct class names of the accounts, in ascending order.
    QStringList TeacherGenerateSASLink();

    // ---- Account lists and counts (vrn_accounts_lists.cpp) ----
    // Lists put rows of real accounts only (ID above 0): the lock row never shows in a list or
    // a count.
    // The account manager's list: the accounts of a complete SELECT over Students that yields
    // ID, Last and First, as rows (ID, Last, First), sorted by the last name. Returns the number
    // of rows shown (for RecordsShowing), or nothing when the query failed (the list untouched).
    std::optional<int> DisplayData(const QString& query, const db::Params& values, RowSink& list);
    // The account manager's count label: "<n> Records Showing".
    static QString RecordsShowing(int count);
    // The list wizard's 18-cell rows for "Students" (any letter case) or families (any other
    // kind), appended to the list. True when rows were found and written (row 0 then selected);
    // false leaves the list as it was. The address flag changes nothing.
    bool DisplayList(const QString& kind, RowSink& list, const ListCondition& condition, bool includeAddrs = false);
    // The number of rows of a SELECT over Students (rows whose ID is 0 or below are not counted).
    // A query that fails is reported, then "there are no matches", and counts 0.
    int CountStudentCursor(const QString& query, const db::Params& values = {});
    // How many accounts hold each status, compared as stored text, in one statement; a read that
    // fails is reported as above and counts 0 for each.
    QVector<int> CountStudentsByStatus(const QStringList& statuses);
    // "<rows>:<sum of the third column>" of a SELECT; "0:" when it fails or has no row.
    QString AddStudentCursor(const QString& query, const db::Params& values = {});
    // The class lists window's rows (ID, Last, First[, balance]) of the accounts meeting the
    // condition, appended; nothing is touched when none does.
    void DisplayClassList(const ListCondition& condition, RowSink& list, bool balances);
    // Writes a new class into one account. True when the account was changed.
    bool ChangeTeacher(const QString& id, const QString& teacher);
    // True when an account has that ID.
    bool SearchSingle(const QString& id);
    // Who holds an account now ("F" + number for a family): found false when no one does; shown
    // as "Last, First" ("family Last, First"). Nothing when a statement failed (reported).
    struct AccountHolder {
        bool found = false;
        QString shown;
    };
    std::optional<AccountHolder> AccountHolderNow(const QString& account);

    // ---- Deletion, year-end clearing (vrn_accounts_changes.cpp) ----
    // Removes the account with its pending entries and everything else that belongs to it by its
    // number (RecordGoes: its applications and photo are set apart, every family list
    // naming it lets it go): all together or, on a failure, nothing. Its history rows stay: the
    // history window still finds them by the account's ID. True when done.
    bool DeleteRecord(const QString& id);
    // The year-end clearing steps "1" to "7" of the text, in its order, as one change that
    // completes or leaves everything as it was; the carry-over rows of "7" hold the balances as
    // they stood before the run, also when the same run clears them. Then, once they are stored,
    // step "8" (the externals folder, which ends the program when it was deleted; a missing
    // folder is said to be nothing to delete). The cut-off dates are "yyyy-mm-dd". True when the
    // data steps were stored.
    bool YearClear(const QString& steps, const QString& historyDate, const QString& summariesDate,
                   ProgressSink* progress = nullptr);
    // The carry-over ("Year End Balance") history rows posted on or after the day (yyyy-mm-dd):
    // how many, and the latest posting day among them. Nothing when they could not be counted.
    struct CarryOverRows {
        qint64 count = 0;
        QString latestDay;
    };
    std::optional<CarryOverRows> CarryOverRowsSince(const QString& day);
    // The whole-table clearing steps "1" to "6" (history and summaries emptied whole), as one
    // change. Eight names for one operation.
    bool YearClear1(const QString& steps, ProgressSink* progress = nullptr);
    bool YearClear2(const QString& steps, ProgressSink* progress = nullptr);
    bool YearClear3(const QString& steps, ProgressSink* progress = nullptr);
    bool YearClear4(const QString& steps, ProgressSink* progress = nullptr);
    bool YearClear5(const QString& steps, ProgressSink* progress = nullptr);
    bool YearClear6(const QString& steps, ProgressSink* progress = nullptr);
    bool YearClear7(const QString& steps, ProgressSink* progress = nullptr);
    bool YearClear8(const QString& steps, ProgressSink* progress = nullptr);
    // Walks every account through the student buffer as the old two-file move did; in one data
    // file every account is already present, so nothing is added twice.
    void MoveAccounts(ProgressSink* progress = nullptr);

    // ---- Form saves that write what their user changed (vrn_form_edits.cpp) ----
    // A form keeps the stored texts of the columns it writes as it loaded them. At its save the
    // record's row is held, read again and compared: a column whose stored text differs was
    // changed by another station meanwhile. Only the columns the user changed are written.
    struct FormEdit {
        QStringList loaded;     // stored texts of the form's columns at the load, in column order
        db::Params values;      // the form's values, in column order
        QVector<bool> changed;  // the columns the user changed
        // The form's own form of the loaded texts (its values at the load), for a form that writes
        // some columns in a form of its own: a stored text that another station only put in that
        // form is no change of theirs. Empty when the form writes every column as loaded.
        QStringList tidied;
    };
    // When another station changed the record since the load: Ask stops the save (nothing is
    // written); KeepTheirs writes the user's changes but for the columns the other station
    // changed; Overwrite writes every change of the user. A column the user left alone whose
    // stored text differs from the form's value (the form writes some in a form of its own) is
    // written too, unless another station changed it.
    enum class OnChangedElsewhere { Ask, KeepTheirs, Overwrite };
    // Held: another writer (a report posting at another station) held a row the save needs for
    // longer than SaveLockWaitMs; nothing was written and nothing was reported, so the caller
    // tells its user (HeldByPosting) and keeps the edit.
    struct FormSaved {
        // OtherRecord: the record's number (or row) now names another record than the one loaded
        // (its names, or what the list showed of it, differ): nothing was written or deleted.
        enum Result { Saved, ChangedElsewhere, Missing, Failed, Held, OtherRecord };
        Result result = Failed;
        // A record known by its lasting key whose number is no longer the one loaded: its number
        // now (the record is the same; a save wrote it under this number).
        QString numberNow;
        QStringList theirs;   // the columns another station changed since the load
        QStringList written;  // the columns written
        QStringList stored;   // the texts stored before this save, in column order, when read
        // The record's table was restored from a backup since the record's restore mark.
        bool restored = false;
    };
    // How long a compare-and-write waits for a row another writer holds before it gives up with
    // Held: a posting may hold its accounts for many seconds, and no window freezes for it.
    static inline int SaveLockWaitMs = 2000;
    // What a save that gave up so tells its user: what names the record ("account 101"), again
    // how to try once more ("press Save again").
    static QString HeldByPosting(const QString& what, const QString& again = QStringLiteral("press Save again"));
    // The columns the account form writes, in the order of FormEdit.
    static const QStringList& accountFormColumns();
    // The stored texts of those columns of an account; nothing when it is not there or could not
    // be read.
    std::optional<QStringList> AccountFormStored(const QString& id);
    // A family save's refusal of an account it would link that names another family now.
    struct FamilyMember {
        QString id;        // the account, as listed
        QString familyID;  // the family its account names now
    };
    // A member account as a window showed it: the number it showed and the account's lasting key
    // then. link false: listed only, its account neither linked nor changed (a row the form passes
    // over).
    struct ShownAccount {
        qint64 id = 0;
        qint64 key = 0;
        bool link = true;
    };
    struct FamilySaved : FormSaved {
        QVector<FamilyMember> otherFamilies;
        // A listed account that is gone since it was shown, so nothing was stored: its number as
        // shown, and whether another account has that number now (else none has).
        QString memberGone;
        bool memberNumberTaken = false;
        // Listed accounts renumbered since they were shown: the number shown and the number now,
        // under which the family lists and links them.
        QVector<std::pair<QString, QString>> membersRenumbered;
        // Linked members that stood in another family's list too, taken out of it (an account
        // stands in one family's list at most): the member's number and that family's.
        QVector<std::pair<QString, QString>> takenOutOf;
        // Accounts linked to a new family's number before it was added (through their FamilyID
        // box), put into its member list by the Add: their numbers.
        QStringList linkedBefore;
        // An Add whose number another station or a restore gave meanwhile, so nothing was added:
        // to whom ("another family", "an account"); empty otherwise.
        QString numberGivenTo;
        // Held: the wait was for another Add or a restore that held the families for adding (on
        // the server no report holds that), not for rows.
        bool addsHeld = false;
    };
    static const QStringList& familyFormColumns();
    std::optional<QStringList> FamilyFormStored(const QString& familyID);
    // ---- Any record a window or run read earlier (vrn_form_edits.cpp) ----
    // The one way a window, a correction or a bulk run writes or deletes a record it read
    // earlier. The record is named by its table and a condition on its row; the accounts and
    // families the write may touch are held first, in the one lock order every posting follows
    // (accounts from the lowest ID, then families), then the row itself is held and its stored
    // texts compared with what the caller loaded. Nothing is held while a question is open: a
    // caller that gets ChangedElsewhere asks its user and calls again with the answer.
    struct RecordRef {
        RecordRef() = default;
        RecordRef(QString table_, QString condition_, db::Params values_, QStringList holdAccounts_ = {},
                  QStringList holdFamilies_ = {}, QStringList whoColumns_ = {}, QStringList who_ = {})
            : table(std::move(table_)), condition(std::move(condition_)), values(std::move(values_)),
              holdAccounts(std::move(holdAccounts_)), holdFamilies(std::move(holdFamilies_)),
              whoColumns(std::move(whoColumns_)), who(std::move(who_))
        {
        }
        QString table;             // "Students", "Families", "Prefs", ...
        QString condition;         // the row: "ID = ?"
        db::Params values;         // the condition's values
        QStringList holdAccounts;  // accounts held before the row (server)
        QStringList holdFamilies;  // families held after them (server)
        // Who the record is: columns that tell it apart from another record given its number
        // later (an account's or family's names; an entry's account, date and number), with their
        // stored texts as loaded. Compared before anything else; a difference is OtherRecord.
        QStringList whoColumns;
        QStringList who;
        // A record known by its lasting key (its row id, which no other record is ever given):
        // the column of its number ("ID", "FamilyID") and the number as loaded. A number changed
        // since leaves it the same record; the comparison tells the number now (numberNow).
        QString numberColumn;
        QString number;
        qint64 key = 0;  // the lasting key, for a record known by it
        // Columns that another station's change brings the question for only where the user
        // changed them too (a name corrected elsewhere is no reason to stop an address change).
        QStringList askIfMineOnly;
        // The restore marks the window took as it loaded the record (RestoreMark): a restore of
        // the table since makes every change of what it showed one to ask about, and the result
        // says so (restored).
        std::optional<QString> restoreMark;
    };
    // The names of an account or a family (Last, First), as a window shows them.
    static QStringList accountWhoColumns();
    static QStringList familyWhoColumns();
    // An account known by its lasting key, loaded under the number id. A corrected name is the same
    // account: names are fields like the others.
    static RecordRef AccountRef(qint64 key, qint64 id);
    // A family known by the lasting key of its row, loaded under the number familyID.
    static RecordRef FamilyRef(qint64 key, qint64 familyID);
    // For look-ups only (no write or delete goes by a bare number): the account / the first family
    // row that has the number now.
    static RecordRef AccountNumbered(qint64 id);
    static RecordRef FamilyNumbered(qint64 familyID);
    // The lasting key of the account / of the first family row with the number; 0 when there is
    // none; nothing when the read failed.
    std::optional<qint64> AccountKey(qint64 id);
    std::optional<qint64> FamilyKey(qint64 familyID);
    // What a window tells when the record it loaded is not there any more, or its number names
    // another record now: "101 is now another student's account; nothing was deleted." /
    // "No account 101 is stored any more; nothing was deleted."
    static QString NowAnother(const QString& number, const QString& whose, const QString& notDone);
    static QString NoLonger(const QString& what, const QString& number, const QString& notDone);
    // "The account 101 is now numbered 1101; nothing was deleted."
    static QString NowNumbered(const QString& what, const QString& number, const QString& now, const QString& told);
    // Where a record known by its lasting key is now, read without holding it: Saved (there, with
    // numberNow set when its number changed), Missing (gone, and no record has its number),
    // OtherRecord (gone, and another record has its number now) or Failed (reported by the
    // connection's error state).
    FormSaved RecordNow(const RecordRef& record);
    // Where the account (or, with families, the family) that a list showed under its lasting key
    // and number stands now: RecordNow's answer, with numberTaken set when it is there under
    // another number and the number it was shown under names another record now.
    struct ListedNow : FormSaved {
        bool numberTaken = false;
    };
    ListedNow ListedRecordNow(bool families, qint64 key, qint64 number);
    // Why a door passes over a listed record that is not there as listed (empty when it is):
    // "account 12 is no longer in the data file", "the account listed as 12 is gone, and 12 is
    // another student's account now", "the account listed as 12 is now numbered 15, and 12 is
    // another student's account now".
    static QString PassedOver(bool families, const QString& number, const ListedNow& now);
    // (vrn_accounts_photos.cpp) Stores (or, with empty bytes, removes) the photo of the account a
    // lasting key names, shown under the number, under the ID the account has at the write, with
    // the account held: Saved (numberNow set when its number changed since it was shown), Missing
    // or OtherRecord when it is gone (nothing stored or removed), Failed (reported). Empties
    // App.pict.
    FormSaved SetPictureOfKey(qint64 key, qint64 number, const QByteArray& jpeg);
    // The stored texts of the columns of the record, as the comparison reads them; nothing when
    // the record is not there or could not be read (the connection's error state tells which).
    std::optional<QStringList> RecordStored(const RecordRef& record, const QStringList& columns);
    // Compares and writes the columns of edit (columns in its order) inside the caller's
    // transaction, or in a change of its own when there is none. Saved.stored holds the texts
    // stored now (before the write) whenever the record was read. A row held by another writer
    // is waited for SaveLockWaitMs at most (Held). Every save below writes through it.
    FormSaved SaveRecordEdit(const RecordRef& record, const QStringList& columns, const FormEdit& edit,
                             OnChangedElsewhere onChanged, const QString& routine);
    // For deletes and bulk changes of listed records: inside the caller's open change (which holds
    // the posting lock or the record's rows), true when every column still holds the text loaded
    // when the list was built. Unchanged: Saved (nothing written); otherwise ChangedElsewhere with
    // theirs, Missing, OtherRecord (the record's who columns differ), or Failed (reported).
    FormSaved CheckRecordAsLoaded(const RecordRef& record, const QStringList& columns, const QStringList& loaded,
                                  const QString& routine);

    // ---- Hand corrections of one account's figures (vrn_accounts_corrections.cpp) ----
    // One corrected column: the value to store (already checked by the caller), the text logged
    // as the correction row's Amount under its code ("CL", "CBA", ...), and the column's stored
    // text when the window loaded the account.
    struct AccountCorrection {
        QString column;
        QString code;
        QVariant value;
        QString amount;
        QString loaded;
    };

    // The settings window's save (vrn_settings_write.cpp): writes only the settings rows and the
    // message whose value the user changed since the window opened, each through the
    // compare-and-write against the text stored when it opened, all in one transaction; on any
    // failure the whole save is rolled back and reported once. The import maps (2000) and the last
    // online deposit (412) are never written here. ChangedElsewhere names in theirs the settings
    // numbers ("Message" for the message) another station changed; nothing is then written. After
    // a save every setting is taken up again through the start-up load. A row held too long
    // stops the save whole (Held).
    FormSaved PrefsWrite(const PrefsOpened& opened, const PrefsRecord& record, OnChangedElsewhere onChanged);
    // What the account holds now, read fresh: its balance in cents and its pending entries.
    struct AccountStanding {
        qint64 balanceCents = 0;
        int pendingEntries = 0;
    };
    std::optional<AccountStanding> GetAccountStanding(const QString& id);
    // True when a student account / a family account has that number (compared as numbers).
    bool StudentIdUsed(qint64 id);
    bool FamilyIdUsed(qint64 id);

    // ---- Account ID, status and track (vrn_accounts_ids.cpp) ----
    // Moves the account's history, pending entries, row, photo and applications to the new ID,
    // all together. True when done.
    bool ChangeHistoryID(const QString& oldID, const QString& newID);
    // The above and the family's member list as one change: the account and its family list move
    // together or not at all.
    bool ChangeAccountID(const QString& oldID, const QString& newID, const QString& familyID);
    // The same for the family the account itself names (its FamilyID as stored), read inside the
    // change, so that no family left in a shared buffer by another look-up is edited.
    bool ChangeAccountID(const QString& oldID, const QString& newID);
    bool ChangeStatus(const QString& id, const QString& status);
    bool ChangeTrack(const QString& id, const QString& track);
    bool isaStudent(qint64 id);
    // The account's track as text; "0" when there is no such account.
    QString Gettrack(const QString& id);

    // ---- PINs (vrn_accounts_pins.cpp) ----
    // Writes the PIN into the account / the family row a lasting key names (shown under the
    // number), with the record held; onlyUnassigned leaves a PIN that is set already (nothing
    // written). Saved (written names "Pin" / "FamilyPIN" when written; numberNow set when the
    // number changed since it was shown), Missing or OtherRecord when it is gone (nothing
    // written), Failed (reported).
    FormSaved PINUpdateStudent(qint64 key, qint64 number, const QString& pin, bool onlyUnassigned);
    FormSaved PINUpdateFamily(qint64 key, qint64 familyID, const QString& pin, bool onlyUnassigned);

    // ---- Teachers and grades (vrn_accounts_teachers.cpp) ----
    // The distinct classes / grades of the accounts into the settings window's list (App.Teachers
    // / App.Grades cut back to their empty first slot).
    void TeacherGenerate(RowSink& list);
    void GradeGenerate(RowSink& list);
    // The distinct classes into the photo palette's "Show Class" menu.
    void TeacherGenerateSASLink(RowSink& menu);
    // The photo palette's account rows (ID, Last, First) of the accounts meeting the condition;
    // the list keeps its rows when none does.
    void DisplaySASLinkData(const ListCondition& condition, RowSink& list);
    QString GradeGet(const QString& id);
    void TeachersPopulate() {}
    void GradePopulate() {}

    // ---- Letter templates (vrn_accounts_letters.cpp), through App.LetterID, subject, Letter, Active ----
    // "Choose a letter" and the subjects of the active templates. False (menu empty) when none.
    bool DBLoadLetterPop(RowSink& menu);
    bool DBAddLetter();
    bool DBGetLetter(const QString& subject);
    // Stores the subject and text in hand into the template's own row through the compare-and-
    // write: loaded holds the stored Subject and Letter as the template was loaded. Missing when
    // the template was removed meanwhile.
    FormSaved DBSaveLetter(const QString& id, const QStringList& loaded, OnChangedElsewhere onChanged);
    // Removes a template and refills the menu when one is given.
    void DBRemoveLetter(const QString& id, RowSink* menu = nullptr);
    static bool emailtest(const QString& address);

    // ===================================================================================
    // Record import (vrn_import.cpp)
    // ===================================================================================
    // How many accounts have that ID (0 or 1), for an import line; nothing when the look-up
    // failed (RBData's error state says why; the import tells the user once and stops).
    std::optional<int> ImportCountID(qint64 id);
    // What the store holds under an ID, as a run of many lines reads it for many IDs at once.
    struct ImportKnown {
        int accounts = 0;      // accounts with the ID (0 or 1)
        bool family = false;   // a family has the ID
    };
    // ImportCountID and FamilyIdUsed of every ID given, in a few statements
    // (an ID the store holds nothing under reads as ImportKnown{}). Nothing when the accounts could
    // not be read (as ImportCountID); a failed read of the families is reported as FamilyIdUsed
    // reports it and reads as none, a failed count of history rows as none.
    std::optional<QHash<qint64, ImportKnown>> ImportKnownIDs(const QVector<qint64>& ids);
    // Inserts new accounts, each row as NewAccountRow gave it (under its number), with what
    // AddAccountRow does for each, in few statements inside the caller's open transaction: all of
    // them, or (false, nothing reported) none, so that the caller can add them one by one and
    // tell which one the store refused. App.pict is emptied. With left, what stood under each
    // number before it was given (LeftUnder), by number, for the numbers that had anything. With
    // pending, a row whose number has pending entries that no account holds is not added: the
    // entries are told by number (PendingUnder), and the rest are added.
    bool AddAccountRows(const QVector<std::pair<qint64, db::Record>>& rows, QHash<qint64, QString>* left = nullptr,
                        QHash<qint64, QString>* pending = nullptr);
    // The columns of an account the student buffer holds (every column but the ID), in the order
    // SaveOpenRecordAsLoaded takes them.
    static const QStringList& openRecordColumns();
    // Writes the student buffer over an account read earlier: loaded holds the stored texts of
    // openRecordColumns() (or of the columns of only, in its order) as they were read. Only those
    // columns whose value in the buffer differs from what was loaded are written, through the
    // compare-and-write; a column another station changed since is handled as onChanged says. A
    // column of only that the account has not is refused (Failed, nothing written).
    FormSaved SaveOpenRecordAsLoaded(const QString& id, const QStringList& loaded, OnChangedElsewhere onChanged,
                                     const QStringList& only = {});
    // The edit SaveOpenRecordAsLoaded writes: the student buffer's texts of the columns
    // (openRecordColumns() when empty) as the save prepares them, each one changed where it differs
    // from loaded. Nothing when a column is no account column.
    static std::optional<FormEdit> OpenRecordEdit(const QStringList& columns, const QStringList& loaded);
    // The accounts among ids as GetSingleRecordNoPicture reads them (accountLoadColumns()), by
    // number, read together without holding them; an ID no account has is left out. Nothing when
    // the read failed (the connection's error state says why; nothing is reported).
    std::optional<QHash<qint64, QStringList>> ImportAccountsRead(const QVector<qint64>& ids);
    // One import line's change of an existing account: the columns it carries with their edit
    // (OpenRecordEdit against the texts read before), and the status it sets, whose "Change
    // Status" row goes with it when the change writes a status other than the one stored.
    struct ImportChange {
        qint64 number = 0;
        QStringList columns;
        FormEdit edit;
        QString status;
    };
    // SaveOpenRecordAsLoaded (keeping theirs) of many accounts, each once and by number, with
    // their "Change Status" rows, in few statements inside the caller's open transaction: the
    // result of each (Saved, or Missing when its account is gone), or nothing, with nothing
    // written and nothing reported, when a statement failed or a row stayed held too long, so
    // that the caller can save them one by one and tell each what became of it.
    std::optional<QVector<FormSaved>> ImportSaveChanges(const QVector<ImportChange>& changes);

    // ===================================================================================
    // Family records (vrn_families*.cpp)
    // ===================================================================================
    // Adds a family from the family buffer of App. True when added; a family number that is no
    // whole number above 0 is refused.
    bool FamilyAdd();
    // Loads a family into the family buffer. A miss empties the whole family buffer and beeps
    // twice; true when found.
    bool FamilyGet(const QString& familyID);
    // Loads the family whose row a lasting key names, whatever number it has now. False, with the
    // buffer emptied, when no family has the key any more.
    bool FamilyGetByKey(qint64 key);
    int FamilyCount(const QString& query, const db::Params& values = {});
    // The rows of a SELECT over Families, or null when it failed.
    std::unique_ptr<db::RecordSet> FamilyRecordset(const QString& query, const db::Params& values = {});

    // ---- The family manager's add and delete, the balance editor (vrn_families_form.cpp) ----
    // Adds the family of the family buffer and links the listed member accounts to it, as one
    // change: a new row with no balance, no deposit total and an empty note. Each member is the
    // account the window showed, found by its key and listed under its number now (the member
    // list is written from them, not from the buffer); each one to link gets the family's number
    // and, with updateContact, the family's address, city, state, zip, phone and the e-mail pair
    // (in Marked). A member gone since it was shown (memberGone), or a listed account that names
    // another family (otherFamilies, not taken from it): nothing is added. Saved when everything
    // was stored; Held when a row stayed held too long.
    FamilySaved FamilyFormAdd(const QVector<ShownAccount>& members, bool updateContact);
    // What a family holds now, read fresh: its balance in cents and its pending deposits, with the
    // stored texts a delete compares (familyDeleteColumns(), and the pending deposits as
    // "rowid amount" lines in row order).
    struct FamilyStanding {
        qint64 balanceCents = 0;
        int pendingDeposits = 0;
        QStringList stored;
        QStringList pending;
    };
    std::optional<FamilyStanding> GetFamilyStanding(const QString& familyID);
    // The family's columns the delete's question is built from: the balance and the member list.
    static const QStringList& familyDeleteColumns();

    // ---- Family lists (vrn_families_lists.cpp) ----
    // Rows (FamilyID, Last, First) of the families the SELECT yields (number above 0). False
    // (list untouched) when it failed.
    bool FamilyDisplay(const QString& query, const db::Params& values, RowSink& list);
    // Rows (ID, Last, First) of the accounts the SELECT yields, for the family manager.
    bool FamDisplayData(const QString& query, const db::Params& values, RowSink& list);
    // "<id as passed> <First> <Last>", or empty text (two beeps) for no account.
    QString GetSibling(const QString& studentID);
    // Makes every account's FamilyID agree with the families' member lists and tidies the lists,
    // as one change. True when done.
    bool syncronizeFamilyID(ProgressSink* progress = nullptr);

    // ===================================================================================
    // What belongs to an account or a household by its number (vrn_belongings.cpp)
    // ===================================================================================
    // Everything stored under an account's or a household's number outside its own row is listed
    // here, once; the three events below walk this list and carry, set apart or ask about every
    // entry of it, so a door that frees, moves or gives a number calls the one of its event and
    // carries all of it, also what is added to the list later.
    //
    // Transactions and locks, for every event: inside a transaction the caller already holds it
    // runs as a savepoint of it (it never begins, commits or rolls back the caller's transaction;
    // on a failure it undoes its own steps and says so, and the caller rolls back); outside one it
    // is a change of its own. It takes no posting lock: the caller holds it
    // (AccountSupport::PostingLockHold, made before the caller's transaction opens) or holds the
    // rows otherwise, as every door does. Failures are reported through the store's error report.
    enum class Holder { Account, Household };
    struct Belonging {
        // How the number is written in the column: the number itself, its text ("101"), a family's
        // pending text ("F57"), or one field of a family's member list ("2:101:102:").
        enum class Form { Number, NumberText, FamilyText, MemberList };
        // What becomes of it when the record goes: it blocks the going until it is settled
        // (pending money), it is taken with it, set apart under the record's number and lasting
        // key, taken out of the lists naming it, unlinked (set to 0), or kept (and told when the
        // number is given again).
        enum class OnGo { Pending, Take, SetApart, Unlist, Unlink, Keep };
        Holder holder;
        QString table;
        QString column;
        Form form;
        OnGo onGo;
        QString one;   // the words for one: "pending entry"
        QString many;  // and for several: "pending entries"
        // Told when the number is given to a new record (the new holder would take it as its
        // own); what is not told is set apart or taken out by the giving itself.
        bool toldOnGive;
        // Where a row set apart holds its link ("Deleted 101 #57 @..."), its column then emptied,
        // for a number column that cannot hold the text; empty: the column itself.
        QString apartColumn = {};
        QString linkColumn() const { return apartColumn.isEmpty() ? column : apartColumn; }
        // A record has one at most (its photo): what was set apart comes back only to a record
        // that has none of its own now, so a child entered again with a new photo keeps that one,
        // and the old one stays apart.
        bool onlyOne = false;
    };
    static const QVector<Belonging>& Belongings();
    // The value the column holds for the number ("101", "F57"); for a member list the number's
    // field ("101").
    static QString BelongingValue(const Belonging& b, qint64 number);
    // How many rows of the belonging stand under the number now; nothing when the read failed
    // (reported).
    std::optional<qint64> CountBelonging(const Belonging& b, qint64 number);

    // A record goes. The record is known by its number and lasting key (its rowid in Students or
    // Families; the number alone never picks the row): its row goes (when still there), and so
    // does or is set apart everything listed for its holder. Pending money: Refuse stops when any
    // is there (the restore, the family delete); TakeListed takes exactly the listed entries (row
    // ids, as the delete's question listed them) and stops when one is gone or another was stored
    // since; TakeAll takes whatever is pending. A household's member accounts are not deleted
    // here: a family delete with its members calls this for each account first.
    //   Inside the restore's transaction, for each record it takes away:
    //     const VRN::RecordGone g = vrn.RecordGoes(VRN::Holder::Account, 101, key, VRN::PendingOnGo::Refuse);
    //     if (g.result == VRN::RecordGone::Refused) -> tell g.refusal, roll back;
    //     if (g.result != VRN::RecordGone::Done) -> roll back (a failure was reported);
    //     g.removed lists in words what went or was set apart with it.
    enum class PendingOnGo { Refuse, TakeListed, TakeAll };
    struct RecordGone {
        enum Result { Done, Refused, EntriesChanged, Failed };
        Result result = Failed;
        // Refused: why, in words ("Account 101 has 2 pending entries.").
        QString refusal;
        // What went or was set apart with it, in words ("2 pending entries taken", "1 photo set
        // apart as \"Deleted 101 #57\"", "3 applications set apart as \"Deleted 101 #57\"").
        QStringList removed;
    };
    RecordGone RecordGoes(Holder holder, qint64 number, qint64 key, PendingOnGo pending,
                          const QStringList& listedEntries = {}, const QString& routine = QStringLiteral("DeleteRecord"));

    // A number moves: the record with the lasting key (or, with key 0, the one with the number)
    // takes the number to, and everything listed for its holder moves with it; what stood under to
    // from a record gone is set apart first (applications) and never merged. The caller has made
    // sure no record holds to. True when done. With givenTo, an account's number that another
    // station gave meanwhile is not reported: givenTo says to whom, and the caller tells it.
    bool NumberMoves(Holder holder, qint64 from, qint64 to, qint64 key = 0,
                     const QString& routine = QStringLiteral("Changing StudentID failed"), QString* givenTo = nullptr);

    // A number is given: to a new record, or to one a restore brings back (key: its lasting key,
    // 0 for a new record). Applications under the bare number from a record gone are set apart,
    // those set apart at the record's going under its key ("Deleted 101 #57") come back to it, and
    // the number is taken out of the member lists of households other than the one the account
    // names. Call it after the record's row is stored. True when done.
    //   Inside the restore's transaction, for each record it brings back, after its row is in:
    //     if (!vrn.NumberGiven(VRN::Holder::Account, 101, key)) -> roll back (reported).
    // A record stored already that a restore knows by its number and names (entered again by hand
    // after a delete) takes back, with under, what was set apart under the key and identity the
    // backup gives it; what stands under its number now is its own and stays.
    struct SetApartUnder {
        qint64 key = 0;
        QString identity;  // empty: the backup names none
    };
    bool NumberGiven(Holder holder, qint64 number, qint64 key = 0,
                     const QString& routine = QStringLiteral("addRecordRdb"),
                     const std::optional<SetApartUnder>& under = std::nullopt);
    // Many numbers given at once (the import, a table restore), each as (number, lasting key: 0
    // when the record is found by its number): under these nothing stood (NumbersWithBelongings
    // named none of them; the others go through NumberGiven one by one), so only who holds each
    // from now is recorded, a few hundred a statement. Call it after the rows are stored. True
    // when done.
    bool NumbersGiven(Holder holder, const QVector<std::pair<qint64, qint64>>& given,
                      const QString& routine = QStringLiteral("addRecordRdb"));

    // Who held a number at a moment. The three events above (and NumbersGiven) keep, with the
    // change that gives, moves or frees a number, a record of which record (by its identity)
    // holds each account's and each household's number from when (table NumberHolders); this
    // reads it. holder: the kind of number (an account's or a household's, which are apart
    // here); at: the moment (a line known only by its date: that day's last second).
    //   - known false: the record of holders does not know the number (data stored before it, no
    //     event since), or is not to be trusted for it (untrusted: it disagrees with the present,
    //     as after a change at a station that does not keep it: the last holder it wrote is not the
    //     record under the number now, or a record holds the number that it has no row of): the
    //     number is its holder's now, as stored, and the fields below are that record's (identity
    //     empty when no record has the number);
    //   - identity: the record that held it at the moment: the last one given it by then, also
    //     when the number stood free since (a record renumbered or gone had it last); a moment
    //     before its first holder takes that one;
    //   - changedHands: the number passed from one record to another on the moment's day (the one
    //     it had as the day began and any given it that day are not all one record), so that a
    //     moment known by its date alone cannot tell whose it was;
    //   - where that record is now: gone (no record has the identity any more), or its lasting key,
    //     its number now and its names ("Last, First").
    // Nothing when a read failed (reported).
    //     const auto held = vrn.NumberHolderAt(VRN::Holder::Account, 1001, QDateTime(paid, QTime(23, 59, 59)));
    //     if (held && !held->changedHands && !held->gone && held->key > 0) -> credit # held->numberNow
    struct NumberHeld {
        bool known = false;
        bool untrusted = false;
        QString identity;
        bool changedHands = false;
        bool gone = false;
        qint64 key = 0;
        qint64 numberNow = 0;
        QString shown;
    };
    std::optional<NumberHeld> NumberHolderAt(Holder holder, qint64 number, const QDateTime& at);
    // What a record gone left under a number that no account and no household has (the two share
    // one number space, and history by number), and that a record given it would show as its
    // own: "The ID 7 still has 2 history rows from an account that was deleted." /
    // "The family ID 57 still has 3 history rows from an account or family that was deleted."
    // Empty when nothing does; asked before a number is given. Pending money is PendingUnder's.
    QString LeftUnder(Holder holder, qint64 number);
    // The pending entries (or a household's pending deposits) that stand under a number no
    // account and no household has, each as what it is and what the next report of its kind does
    // with it once the number is given: "The ID 8 has 1 pending entry that no account holds: a
    // lunch of 2.50 for Doe, Jo, entered 2026-12-16 10:30, which the next lunch report charges
    // to the account given the ID." Empty when none does (or the read failed: reported).
    QString PendingUnder(Holder holder, qint64 number);
    // Of the numbers, those under which any listed belonging of the holder stands now (a door that
    // gives many numbers at once hands only these to NumberGiven and LeftUnder: nothing stands
    // under the others); nothing when a read failed (reported).
    std::optional<QSet<qint64>> NumbersWithBelongings(Holder holder, const QVector<qint64>& numbers);
    // The lasting keys of records gone whose belongings are kept apart ("Deleted 101 #57 @6fdf..."
    // gives 57), each with the number and the identity (empty when the link has none) of the record
    // that had it, as its links name them: only that record, brought back, has them again.
    struct KeptApart {
        QString number;
        QString identity;
        bool operator==(const KeptApart&) const = default;
    };
    std::optional<QHash<qint64, QVector<KeptApart>>> KeysSetApart(Holder holder);

    // An account linked to a household (0 for none) stands in that household's member list and in
    // no other: it is taken out of every other household's list and, where the household is stored
    // and its list does not name it yet, put at the end of its list, inside the caller's change.
    // The households it was taken out of, by number; nothing when it failed (reported).
    std::optional<QStringList> ListOnlyIn(qint64 account, qint64 household);
    // What the user is told of it: "Account 101 was taken out of the member list of family 57: an
    // account stands in one family's list at most."
    static QString TakenOutOfList(const QString& account, const QString& household);

    // ===================================================================================
    // Pending entries, posting and history (vrn_meals*.cpp, vrn_history*.cpp, vrn_posting*.cpp)
    // ===================================================================================
    // -- Pending entries (vrn_meals.cpp) --
    // Adds one pending entry; the kind gets the station number on a secondary station. The item
    // list or payment reference is stored exactly as given. identity: the entry's identity when the
    // door drew it (Schema::newIdentity) to carry it further; otherwise the store draws one. Returns
    // the new row's id, 0 on failure.
    qint64 AddMealRecord(const QString& type, const QString& amount, const QString& accountID, const QString& name,
                         qint64 trans, const QString& date, qint64 transNumber, const QString& alaCarte,
                         const QString& identity = QString());
    // The cells of a till's entry as AddMealRecord and a visit's write store them, all but the
    // account's number (MealID), which each writes its own way; the identity only when given.
    static db::Record MealEntryCells(const QString& type, const QString& amount, const QString& name, qint64 trans,
                                     const QString& date, qint64 transNumber, const QString& alaCarte,
                                     const QString& identity);
    // Adds one deposit dated today (year/month/day without leading zeros); returns its row id or 0.
    qint64 DepBulk(const QString& accountID, const QString& amount, const QString& name);
    // A pending row as a clear counted it: its row id with its account and date, since a data
    // file gives a deleted row's id out again.
    struct CountedEntry {
        qint64 rowId = 0;
        QString accountID;
        QString date;
    };
    // The pending rows a clear of that kind would delete ("*": every kind; on a secondary station
    // only its own), in row-id order; nothing when they could not be read (reported).
    std::optional<QVector<CountedEntry>> MealRowsToClear(const QString& type);
    // Deletes those rows, all together, and only those: a row stored after they were counted
    // stays. The number deleted (rows posted meanwhile are gone already); -1 when it failed.
    qint64 MealDeleteCounted(const QVector<CountedEntry>& entries);
    // Removes exactly the pending rows a meal report posts, as its list was loaded, inside the
    // posting transaction. A row is known by its row id together with the date, amount, kind and
    // number the list shows: a row holding other values is not the listed entry. True when every
    // statement ran. The list rows whose entry was no longer pending
    // (posted or deleted at another station since the list was loaded) are put in notPending:
    // their entries must not be charged. A listed entry whose account was given another number
    // since (Change ID moves its entries in their rows) is removed all the same and put in
    // renumbered with the number its row names now: it is charged to that account. Rows without a
    // row id are not touched.
    struct RenumberedEntry {
        int row = 0;
        QString accountID;  // the entry's MealID now
    };
    bool MealDeletePost(const RowTable& list, QVector<int>* notPending = nullptr,
                        QVector<RenumberedEntry>* renumbered = nullptr);
    // Why a listed entry (of kind "D" or a meal kind) is no longer pending, for what its report
    // says of it: the history of its account holds its posting (Posted); its number holds no
    // account and no account bears its name (AccountDeleted: the account went, and its entries
    // with it); or it was taken off the pending entries otherwise (Removed: voided at a till,
    // deleted from a list, cleared, or its account deleted and the number given again). Asked
    // after the fact, inside the posting.
    enum class NoLongerPending { Posted, AccountDeleted, Removed };
    NoLongerPending WhyNoLongerPending(const QString& kind, const QString& accountID, const QString& name,
                                       const QString& date);
    // The listed deposit or meal entry of that row, kind, date, amount and number, when its row
    // still holds it under another number (Change ID moves pending entries in their rows): the
    // number it stands under now; empty when the row holds no such entry.
    QString RenumberedPending(qint64 rowId, const QString& date, const QString& amount, const QString& trans,
                              const QString& transNumber);
    // RenumberedPending of many listed entries, in few statements: for each, in their order, the
    // number it stands under now, or empty.
    struct ListedPending {
        qint64 rowId = 0;
        QString date, amount, trans, transNumber;
    };
    QStringList RenumberedPendings(const QVector<ListedPending>& entries);
    // Holds one listed pending row (known as above) for the open transaction, so that no other
    // station can take it until the transaction ends: 1 held, 0 no longer pending, -1 the
    // statement failed.
    qint64 PendingHold(qint64 rowId, const QString& accountID, const QString& date);
    // PendingHold of many rows: 1 or 0 for each; nothing when a statement failed. On the server
    // the rows of those row ids are held in one statement as they are read (from the lowest row id
    // up), each then compared with its listing.
    std::optional<QVector<qint64>> PendingHolds(const QVector<CountedEntry>& entries);
    // The record an entry listed by a file belongs to: the one that held its number at the entry's
    // moment ("yyyy-mm-dd hh:mm:ss"), as the record of holders says (NumberHolderAt), under the
    // number it has now (Own). A number the record of holders does not know is the account's that
    // holds it now, and the entry's name (as the till or the file wrote it) tells a corrected name
    // (Own: the same name, or the same first name) from another child given the number since
    // (Other, with that child's name). None: no account holds the number and the record of
    // holders names no one for it. Gone: the record that held it then is gone (number: the number
    // itself, under which a record gone left its history; name: who holds the number now, if
    // anyone). Nothing when the read failed (reported).
    struct EntryRecord {
        enum class Is { None, Own, Other, Gone };
        Is is = Is::None;
        QString number;  // the number the record has now
        QString name;    // its name now, as a backup lists it
    };
    std::optional<EntryRecord> EntryOwnRecord(const QString& number, const QString& name, const QString& moment);
    // The entries of a list reloaded or rebuilt from a backup file that must not be charged, and
    // where each is: an entry with an identity (column MealReportIdentityColumn) is pending when a
    // pending row holds it, posted when a history row holds it (found under the number of the child
    // whose row holds it now). An entry without one (a file written before identities), one whose
    // identity is stored nowhere (a cell edited by hand), or one whose posting was written before
    // history rows held identities, is posted when a history row of its own record (EntryOwnRecord,
    // from the listed number, MealReportListedNumber) that no other listed entry was found by has
    // its meal date (to the second) and history code, or one of the account that bears the listed
    // name now (the child renumbered since); it is pending when a pending row of the same date,
    // entry number and kind is under its number or its name. A history row's identity that is not
    // of the program's form is no identity. Never another account's posting. Each posting or
    // pending row accounts for one listed entry only. An entry found nowhere is charged to its own
    // record: Unposted (with the number its record has now, when not the listed one); OtherHolder
    // when its number is another child's now (with that name); Gone when its own record is gone
    // (with the name of who holds the number now, if anyone). mealCode is the history code of a
    // meal of the report ("L", "B" or "S"). Runs inside the posting transaction, under the posting
    // lock. False when a statement failed (reported).
    struct BackupEntryFound {
        enum class Where { History, Pending, OtherHolder, Unposted, Gone };
        int row = 0;
        Where where = Where::History;
        QString numberNow;  // the number it was found under (or is charged under), when not the listed one
        QString nameNow;    // OtherHolder, Gone: the name the listed number's account bears now
    };
    bool BackupEntriesPosted(const RowTable& list, const QString& mealCode, QVector<BackupEntryFound>* found);
    // Removes exactly the pending deposits a deposit report posted; changes, when given, gets the
    // rows each delete removed.
    bool DepDelete(const QVector<qint64>& rowIds, QVector<qint64>* changes = nullptr);
    // Removes one listed entry: by its row id when the list has it (rowId above 0), else the first
    // row that agrees in kind, account, date, number and amount. True when a row was removed.
    bool DeleteMealItem(const QString& type, const QString& accountID, const QString& date, qint64 transNumber,
                        const QString& amount, qint64 rowId = 0);
    // The same for a deposit; without a row id the number is not compared.
    bool DeleteDepositItem(const QString& type, const QString& accountID, const QString& date, qint64 transNumber,
                           const QString& amount, qint64 rowId = 0);
    // The kind with the station number appended on a secondary station ("L" -> "L3").
    static QString StationKind(const QString& type);
    // The condition that selects the station's pending rows of a kind: on the master station
    // every station's rows ("L", "L1", "L12" ...), on a secondary station only its own.
    static QString KindCondition();
    static QVariant KindValue(const QString& type);


    // -- Lists of pending entries (vrn_meals_lists.cpp) --
    // Every listed entry carries the row id of its Meal row in a hidden cell, so that deletes and
    // postings act on exactly the rows listed.
    static constexpr int TillRowIdColumn = 8;
    static constexpr int MealReportRowIdColumn = 9;
    static constexpr int DepositRowIdColumn = 7;
    // Beside each row id, the entry's identity, which its posting writes into its history rows
    // and the list backups carry (empty for rows of files written before identities).
    static constexpr int TillIdentityColumn = 9;
    static constexpr int MealReportIdentityColumn = 10;
    static constexpr int DepositIdentityColumn = 8;
    // A meal report's row read from a file keeps the number the till (or the file) wrote beside
    // the number it is charged under (column 0): who the entry's own record is, is decided from
    // it and the entry's moment, however often the list is held against the history again. Empty
    // for a pending entry, whose row and identity say who it is.
    static constexpr int MealReportListedNumberColumn = 11;
    // The number by which a meal report's row was listed: the one the till wrote, else column 0.
    static QString MealReportListedNumber(const RowTable& list, int row);
    static constexpr int PickListIdColumn = 1;
    static constexpr int PickListKeyColumn = 2;
    // The till's entry list: MealID, MealName, MealAmt, MealDate, "", TransNumber, AlaCarte, "",
    // row id, identity.
    void GetLunchData(const QString& type, RowSink& list);
    // An account pick list from a SELECT on Students yielding rowid, ID, Last, First: "Last, First",
    // the account ID (hidden) and the account's lasting key (hidden), by which a pick calls it up.
    void DisplayLRM(const QString& statement, const db::Params& params, RowSink& list);
    // The meal report's list (order -1/0 entry order, 1 station then name, 2 station then ID):
    // MealID, MealName, MealAmt, MealDate, MealTrans, TransNumber, AlaCarte, MealType, "", row id,
    // identity, "" (the listed number).
    // False (with a beep and "error MealLoadReport") when the pending entries could not be read:
    // the empty list then does not mean that nothing is pending.
    bool MealLoadReport(const QString& kind, qint64 order, RowSink& list);
    // The deposit window's list (amount as money text) and the deposit report's list (as stored):
    // MealID, MealName, amount, MealDate, MealTrans, TransNumber, AlaCarte, row id, identity.
    void DepLoadDep(RowSink& list);
    void DepLoadReport(RowSink& list);

    // -- Projected balance and till look-up (vrn_meals_till.cpp) --
    double MealsInWaiting(const QString& accountID);
    double MealsInWaitingFamily(const QString& members);
    // The same projections in cents, exact.
    qint64 MealsInWaitingCents(const QString& accountID);
    qint64 MealsInWaitingFamilyCents(const QString& members);
    // Loads an account for the till and raises today's count of the till's meal kind.
    // -1 no such account or closed, 0 no meal kind, else today's count. A closed account sets
    // *closed; the caller says so in its own window (a box would take the next scan's keys).
    //
    // With holdCounter the raised count is written in a transaction left open, so that the scan
    // that called the account up commits it together with its first entry (AddMealRecord,
    // DepBulk) rather than in a commit of its own; EndDayCounter commits it when no entry came.
    // Nothing else may run on the data file between the two.
    // The count is of the meal kind the caller names ("Lunch", "Breakfast" or "Snack"): the till
    // counts by the kind it was opened for, never by a shared selector.
    // With onlyKey, an account with the number that is not the account of that lasting key (a pick
    // whose number was given to another child meanwhile) is not called up and counts nothing: -1.
    qint64 GetSingleLunch(const QString& id, const QString& mealKind, bool* closed = nullptr,
                          bool holdCounter = false, qint64 onlyKey = 0);
    // Counts one more meal of the kind in App.Transaction ("Breakfast", "Lunch" or "Snack") for
    // today in the account's per-day counters, without loading the account, and returns the new
    // count; App.Extra takes the counters as written. Read and written under the account's hold,
    // so that a count another station stores meanwhile is added to, never written over. Another
    // kind rewrites the day and counts nothing (0); an ID that names no account changes nothing (0).
    qint64 CheckDup(const QString& id);
    // Commits a day counter GetSingleLunch holds open; false when that commit failed (the count
    // is then not raised in the file), which is reported unless told is off (the till tells its
    // own way). True when none is held.
    bool EndDayCounter(bool told = true);
    bool holdsDayCounter() const { return m_dayCounterHeld; }
    // Writes the day counters a posting's hold kept back, where their accounts are free now.
    void writeLaterDayCounters();
    // The lasting key of the account the last GetSingleLunch found, which outlives a change of the
    // account's ID or names.
    qint64 lunchRowKey() const { return m_lunchRowKey; }

    // -- History rows (vrn_history.cpp) --
    // Inserts one posting row; 1 when this insert succeeded, 0 when it failed. entry: the identity
    // of the pending entry the row posts (empty: none).
    qint64 AddMealDepositHistoryRecord(const QString& historyID, const QString& name, const QString& trans,
                                       const QString& amount, const QString& balance, const QString& transDate,
                                       const QString& mealDate, const QString& alaCarte, qint64 transNumber,
                                       const QString& eligibility, const QString& entry = QString());
    void AddHistoryRecord(const QString& historyID, const QString& name, const QString& trans, const QString& amount,
                          const QString& balance, const QString& date, const QString& mealDate,
                          const QString& alaCarte, qint64 transNumber, const QString& status);
    // AddHistoryRecord of many rows with no balance, meal date, a la carte text, transaction
    // number or status, in few statements: each row's historyID, trans and amount. False
    // (nothing reported) when one failed; the caller undoes them all.
    struct HistoryNote {
        QString historyID;
        QString trans;
        QString amount;
    };
    bool AddHistoryRecords(const QVector<HistoryNote>& rows);
    // AddMealDepositHistoryRecord of many rows, in their order, in few statements: all of them,
    // or none (false, nothing reported).
    struct PostingHistoryRow {
        QString historyID, trans, amount, balance, transDate, mealDate, alaCarte;
        qint64 transNumber = 0;
        QString eligibility;
        QString entry;  // the identity of the pending entry the row posts (empty: none)
    };
    bool AddMealDepositHistoryRecords(const QVector<PostingHistoryRow>& rows);
    QString SaveDate();
    // Year-end carry-over rows.
    void PostHistoryStudentBalance();
    void PostHistoryFamBalance();

    // -- The record of credited payments (vrn_payments.cpp) --
    // A payment, once credited, stays known as credited for as long as the balances hold it: its
    // row in the record (Schema::CreditedTable) is written in the change that credits it and is
    // never cleared, by the year-end or by a restore of the history.
    struct CreditedPayment {
        QString reference;
        QString account;      // the account credited: its number, or "F" + the household's number
        QString amount;
        QString paymentDate;  // as the payment's line, or the deposit entered by hand, gave it
        QString transDate;    // the posting's moment
        bool online = true;   // false: a deposit entered by hand with the payment's reference
    };
    // Records the payment as credited to the record that holds the account's number now (the
    // posting holds it). True when written; false (nothing reported) when the write failed or no
    // record holds the number.
    bool RecordCreditedPayment(const CreditedPayment& payment);
    // What the store knows of a payment reference: Credited when the record of credited payments
    // holds it (online or by hand), or a history row does (a payment credited before the record
    // began); PendingByHand when a pending deposit entered by hand carries it, so that the payment
    // is credited by that deposit; Unknown otherwise. Nothing when a read failed.
    enum class PaymentKnown { Unknown, Credited, PendingByHand };
    std::optional<PaymentKnown> PaymentStanding(const QString& reference);
    // Whether the online service's payment with the reference was credited (the record's online
    // rows only: deposits entered by hand may share a reference, as a cheque split between two
    // children does). Nothing when the read failed.
    std::optional<bool> PaymentCreditedOnline(const QString& reference);

    // -- Meal posting (vrn_posting.cpp) --
    // What one charged entry does to an account: the amount taken from its balance (empty or 0
    // when the family pays), the counters raised, the a la carte total raised and the date.
    struct MealCharge {
        QString price;
        qint64 breakfasts = 0;
        qint64 lunches = 0;
        qint64 milks = 0;
        qint64 snacks = 0;
        QString alaCarte;
        QString lastTransactionDate;
    };
    // Missing: the account (or family) is not there, or is there twice: nothing was written, and
    // unposted() says what the posting asks its operator ("Continue" / "Abort Report") once it
    // holds nothing any more.
    enum class PostResult { Posted, Missing, Failed };
    // Charges the entry to the account in the database itself (the row is locked for the posting
    // transaction and changed from its stored values) and reads the new values back into the
    // current-account buffer.
    PostResult PostStudentMeal(const QString& id, const MealCharge& charge);
    // Takes the price from the family balance; the new balance is read back into App.FamBalance.
    PostResult PostFamilyMeal(const QString& familyID, const QString& price);
    // The question of the last Missing: its message and its explanation.
    struct Unposted {
        QString message, explanation;
    };
    const Unposted& unposted() const { return m_unposted; }
    // What the look-up of an account (or a family) read of the columns a posting changes, kept
    // while the data file stays held and unchanged, so that posting to it needs no second read
    // (vrn_accounts.cpp and vrn_families.cpp keep it, vrn_posting.cpp uses it): the number of
    // rows found and the first row's values of postingColumns(family), in that order.
    void keepPostingRead(bool family, qint64 number, int rows, QStringList values);
    // The columns a posting changes, in the order they are kept.
    static const QStringList& postingColumns(bool family);
    // Where those columns stand among the columns of a read (letter case ignored).
    static QVector<qsizetype> postingPositions(bool family, const QStringList& columns);
    struct PostingRead {
        qint64 number = 0;  // the account or family number; 0 when nothing is kept
        int rows = 0;       // how many rows have that number
        qint64 mark = 0;    // the data file's unchanged mark when they were read
        QStringList values; // as the program moves them (RecordSet::asText)
    };

    // -- Postings in stretches (vrn_posting_stretch.cpp) --
    // A posting goes through its list in stretches of at most PostingStretchEntries entries. The
    // accounts and families a stretch names (familiesOfAccounts: with the family of each account
    // found) are read at once as it opens, on the server held for the posting as they are read (in
    // the one lock order) unless the run is a trial. While it is open, the look-ups of those numbers
    // (GetSingleRecordNoPicture, FamilyGet) and the charges and credits to them (PostStudentMeal,
    // PostFamilyMeal, the deposit postings) read and change what the stretch holds, and
    // WritePostingStretch writes each account and family it changed once. Numbers the stretch did
    // not read go to the database as without one. beforeAsking is what the posting does before it
    // stops for a question the store told of (a missing account): it writes what it holds back, so
    // that questions come in the order of the entries; false when the posting was left, or stopped
    // for a question of its own.
    // False (reported) when the read failed; no stretch is open then.
    static constexpr int PostingStretchEntries = 4096;
    bool OpenPostingStretch(const QStringList& accountIDs, const QStringList& familyIDs, bool familiesOfAccounts,
                            bool hold, std::function<bool()> beforeAsking = {});
    // Writes what the open stretch changed and closes it; false (reported) when a write failed,
    // and the posting is undone.
    bool WritePostingStretch();
    // Closes the open stretch without writing it (the posting was left or is undone).
    void DropPostingStretch();
    // What the open stretch read of a number: its rows, each with the columns of the account's (or
    // the family's) look-up in their order, none when nothing has the number; nullptr when no
    // stretch is open or it did not name the number.
    const QVector<QStringList>* StretchRows(bool family, qint64 number) const;
    // Gives columns of the number's first row in the open stretch new values, written when it
    // closes; false when the stretch holds no row of the number. routine and location name the
    // change in the report of a write that failed.
    bool StretchChange(bool family, qint64 number, const db::Record& values, const QString& routine,
                       qint64 location);
    // Runs the open stretch's beforeAsking; true when there is none.
    bool BeforeAskingInStretch();
    // The columns the family look-up reads, in the order of its rows.
    static const QStringList& familyLoadColumns();

    // -- Deposit posting (vrn_posting.cpp) --
    // 1 posted, 0 failed (no such account or family included). The new values are left in the
    // student or family buffer for the report and the history row.
    qint64 PostStudentDeposit(const QString& id, const QString& amount);
    qint64 PostFamilyDeposit(const QString& familyID, const QString& amount);
    qint64 PostStudentDepositTrial(const QString& id, const QString& amount);
    qint64 PostFamilyDepositTrial(const QString& familyID, const QString& amount);
    // One half of a balance moved between an account and its family: the balance changes, the
    // deposit figures (last deposit, its date, the deposit totals) stay as they were, since a
    // move takes no money in. 1 posted, 0 failed, as the deposit posting.
    qint64 PostStudentMovedBalance(const QString& id, const QString& amount);
    qint64 PostFamilyMovedBalance(const QString& familyID, const QString& amount);

    // -- Balances into family accounts (vrn_posting_move.cpp) --
    // The payment reference the moved-balance entries carry (their history rows show it).
    static QString MovedBalanceReference();
    // The entry kind (MealTrans) of the moved-balance entries. The deposit window writes kind 0
    // whatever reference is typed, so this kind, not the reference text, tells a move.
    static constexpr qint64 MovedBalanceKind = 9;
    void MoveMoney(ProgressSink* progress = nullptr);

    // -- History queries (vrn_history_queries.cpp) --
    // searchText: the text of the history window's search field.
    qint64 CountHistoryCursor(const QString& key, const QString& searchText);
    std::unique_ptr<db::RecordSet> DisplayHistory(const QString& statement, const db::Params& params = {});
    std::unique_ptr<db::RecordSet> DisplayHistoryAlaCarte(const QString& statement, const db::Params& params = {});
    void DisplayHistoryList(const QString& statement, const db::Params& params, RowSink& list);
    std::unique_ptr<db::RecordSet> HistGetCounts(const QString& accountID, const QString& datePrefix);
    // Meal rows of an account from the begin date to the end date, both days included.
    std::unique_ptr<db::RecordSet> GetPOSHistory(const QString& accountID, const QString& begin, const QString& end);
    // True when a payment with this reference is already in the history; an empty reference never is.
    bool CheckdupHist(const QString& reference);
    void FixHistory();
    // The history window's searches. Every row carries rowid, HistoryID, Trans, Amount, Balance,
    // MealDate, AlaCarte, TransDate and TransNumber; null after a database error (shown).
    // One account's or family's rows by posting time, then number: every row when both
    // yyyy-mm-dd texts are empty, else those posted from the begin day through the end day, both
    // days included (one day when they are equal).
    std::unique_ptr<db::RecordSet> AccountHistory(const QString& id, const QString& begin, const QString& end);
    // Every row posted on the day (yyyy-mm-dd), by posting time, then number.
    std::unique_ptr<db::RecordSet> DayHistory(const QString& day);
    // The rows entered at the till on the day whose item list holds the name anywhere (letter
    // case of ASCII letters ignored), in no particular order.
    std::unique_ptr<db::RecordSet> AlaCarteBuyerRows(const QString& day, const QString& itemName);
    // "Last, First" of the account or, failing that, of the family with that ID; nothing when
    // neither exists. Loads no buffer and no photo.
    std::optional<QString> HolderName(const QString& id);

    // -- A la carte tally and report comparison (vrn_history_queries.cpp) --
    QString AlaCarteSearch(RowTable& list, const QString& month, const QString& year);
    // Marks with "X" (column 8) the entries of a rebuilt meal report list that stand in the
    // history, each known as a reloaded backup's entry is (BackupEntriesPosted): the entries read
    // from the file (no row id) with every finding, those posted marked; the list's pending
    // entries only when posted. found
    // receives the findings by list row. False when a statement failed (reported).
    bool mealCompare(RowTable& list, const QString& mealCode, QVector<BackupEntryFound>* found);

    // ===================================================================================
    // Summaries and applications (vrn_summaries*.cpp, vrn_applications*.cpp)
    // ===================================================================================
    // -- Summary records (vrn_summaries.cpp) --
    // Stores the "*"-separated fields 1 to 21 of a record as one Summaries row (Type, Date, FW,
    // RW, PW, AW, Free, Reduced, R2, Pay1, Pay2, Pay3, Adult, CG, AG, Milk, Meals, Total, Track,
    // AlaCarte, Adjust), inside the caller's transaction. 1 saved, 0 refused (shown).
    qint64 AddSummaryRecord(const QString& record);
    // Deletes the Summaries row with that rowid; true when a row was deleted. A refused delete is
    // shown ("Trouble deleting summary entry."); a rowid that names no row deletes nothing, quietly.
    bool SummaryDelete(const QString& rowid);
    // Rewrites the old slash dates (m/d/yy) of the Summaries rows as yyyy-mm-dd.
    void ChangeSummaryDate();

    // -- Summary listing (vrn_summaries.cpp) --
    // Appends the summaries of one type ("L", "B", "S", "D", or "A" for all), month ("1".."12" or
    // "01".."12" as stored; 13 or more for the school year August to July of that year) and track
    // ("0" the whole-school rows) to the list. A single month gives one row per stored row, its
    // rowid in the hidden column 20; the school year gives one row per month (and per type when
    // the type is "A"), dated year-month-00, with no rowid: such a row stands for many rows and
    // can be neither edited nor deleted. A failed single-month query empties the list.
    void GetSummary(const QString& type, const QString& month, const QString& year, const QString& track,
                    RowSink& list);

    // -- Summary figures (vrn_summaries_figures.cpp) --
    // "*:*F*:*R*:*R2*:*P1*:*P2*:*P3*:*A*:*CG*:*AG" of one type, month and track, each sum cut to
    // its whole part after every addition; "0" when no row matches.
    QString GetTrackSummary(const QString& type, const QString& month, const QString& year, const QString& track);
    // Accounts of one status (letter case counts), in one track or (0) the whole school; the empty
    // text when the count could not be made (reported).
    QString GetEnrollment(const QString& status, qint64 track);
    // Total of the student balances and of the family balances, "$#,###.00" each, joined by ":".
    QString GetMoneySummary();
    // Accounts of the nine statuses F, R, R2, P1, P2, P3, A, CG, AG (as written, letter case
    // counting), in that order, then a tenth entry for every account whose status is empty or
    // none of the nine, so that no account's money is left out: how many, and how many and how
    // much stand below and above zero.
    struct StatusMoney {
        qint64 count = 0, below = 0, belowCents = 0, above = 0, aboveCents = 0;
    };
    // Of the student accounts, or of the family accounts. False when they could not be read
    // (reported); the figures are then not to be printed.
    bool AccountsByStatus(bool families, QVector<StatusMoney>& out);

    // -- Application records (vrn_applications.cpp) --
    // The current school year "2024-2025" (July to June) of a date.
    static QString SchoolYearText(const QDate& date);
    // The school year of today's date.
    QString CurrentSchoolYear();
    // True when found; a miss beeps and leaves the buffer as it was.
    bool ApplicationGetRecord(const QString& rowid);
    // The columns of an entry the entry form writes, in the order of its FormEdit.
    static const QStringList& applicationColumns();
    // The stored texts of those columns of the entry with that rowid; nothing when it is not
    // there or could not be read.
    std::optional<QStringList> ApplicationStored(const QString& rowid);
    // The entry form's save: the columns the user changed, compared with what the form loaded
    // (the student the entry names is held first, in the one lock order).
    FormSaved ApplicationSaveRecord(const QString& rowid, const FormEdit& edit, OnChangedElsewhere onChanged);
    bool ApplicationAddRecord();
    // Deletes the entry with that rowid when it still holds the stored texts of applicationColumns()
    // that its form loaded: Saved when deleted; ChangedElsewhere or Missing (nothing deleted) when
    // it was changed or removed since, its row number perhaps given to another entry; Failed
    // (reported) when the data file refused.
    FormSaved::Result ApplicationDeleteRecord(const QString& rowid, const QStringList& loaded);
    // The student's entries, oldest first: Date, Status, Method, No., the rowid in hidden column 4.
    void ApplicationDisplay(const QString& studentID, RowSink& list);

    // -- Application status rules (vrn_applications.cpp) --
    // Entries of one student are ordered by date, then by rowid (the later entry of one day wins).
    // Makes the account's status follow its latest entry: a status that changes is stored with its
    // "Change Status" history row, together or not at all; with no entries the status stays as it
    // is. Returns the account's status as stored afterwards; empty when there is no such account
    // or it could not be read.
    QString ApplicationStatusUpdate(const QString& studentID);
    QString ApplicationButtonUpdate(const QString& studentID);
    bool ApplicationAccountCheck(const QString& studentID, const QString& status);
    QString ApplicationDateCheck(const QString& studentID);
    // The date of the student's latest entry of the current school year, "" when there is none,
    // nothing when the entries could not be read.
    std::optional<QString> LatestCurrentApplicationDate(const QString& studentID);
    // Candidates of the status reset: rows "", ID, Last, First (the ID is the row's id).
    void StuffApplicaitonViolation(const QString& statusWord, RowSink& list, const QString& compareDate);
    // Sets the status and writes the "Change Status" history row, together or not at all; true
    // when both were written.
    bool UPdateStatus(const QString& studentID, const QString& status, const QString& name);
    // The student's siblings as stored now: the other accounts its family's member list names
    // that name the family themselves, in list order. Empty when it has no family; nothing when
    // they could not be read (reported).
    std::optional<QStringList> SiblingsNow(const QString& studentID);

    // -- Application analysis, general information, agency look-ups (vrn_applications_reports.cpp) --
    // The month grid of one school year: column 0 the name, 1..12 July..June, the student ID in
    // the hidden column 13. trackIndex 0 is the whole school; otherwise trackText begins with the
    // track number and "-".
    void ApplicationAnalyze(GridTable& grid, const QString& schoolYear, int trackIndex, const QString& trackText);
    QString ApplicationCertChange(const QString& studentID, const QString& bound);
    qint64 AppEnrolled(const QString& track);
    qint64 AppOperatingDays(const QString& type, const QString& track, const QString& date);
    QString AppCategory(const QString& type, const QString& category, const QString& date, const QString& track);
    // Removes from the table (account ID in column 0) every account without an application of
    // that method ("Any" for all) in that month ("01".."12", or "Entire Database").
    void DisplayApplicationCategory(const QString& method, const QString& period, GridTable& table);
    // The students the state agency files cover (status "F", or beginning with "R" or "P" in
    // either letter case), each ID with its Track text, in ascending numeric ID order. Nothing
    // (after the database's message) when they could not be read: an empty list is a school
    // without such students, never a failed read.
    using TracksList = QVector<std::pair<QString, QString>>;
    std::optional<TracksList> LoadTracksDictionary();
    // "yyyy-mm-dd^code" of the latest application dated before the qualification value (the
    // application's day taken at midnight), "None" when none is, the empty text when the student
    // has no application. A query that fails beeps and gives "None"; *failed (when given) tells
    // that case apart from a real "None".
    QString ApplicationDateQualification(const QString& studentID, const QDateTime& qualificationValue,
                                         bool* failed = nullptr);
    // The same for a value at midnight of the day.
    QString ApplicationDateQualification(const QString& studentID, const QDate& qualificationDate);

    // ===================================================================================
    // Backups, table text backups and upload file (vrn_backup*.cpp)
    // ===================================================================================
    // -- Whole-database backup copy (vrn_backup_copy.cpp) --
    // Copies every table of the data into the empty backup file that CreateDataFile("BACKUP")
    // made under its working name, row by row (no table is held in memory), inside one
    // transaction of the backup file, each value with its own storage class (photos stay bytes).
    // The data is read in one snapshot: on the server a read-only repeatable-read transaction, so
    // a posting at another station lands wholly in the copy or wholly outside it. Only a whole,
    // committed copy is renamed to the chosen name (backupFinalPath), so a failed, crashed or
    // killed copy never leaves a file under that name. True when the backup is in place. Any
    // failure rolls back, deletes the working file, tells the user which table and column failed
    // and gives false; the data itself is only read. The shared progress window is left open on
    // success, closed on failure.
    bool CreateBACKUPFile(const QString& file);
    // Opens the backup file into BD (no key). False after "Database not created".
    bool OpenBackupData(const QString& file);

    // -- Upload file for the parent web service (vrn_backup_upload.cpp) --
    // Fills the upload file that CreateDataFile("UPLOAD") made (a working file beside the final
    // one) with the real students, the families, the settings that carry no secret and the recent
    // history, in one transaction; on success the working file replaces the final upload file.
    // Any failed row, commit or rename rolls back, deletes the working file, tells the user and
    // gives false. The shared current-record buffers of App are not touched.
    bool CreateUploadFile(const QString& file);
    // Opens the upload file into UD, with the station's upload key while App.SendEncrypted.
    bool OpenUpLoadData(const QString& file);
    // The row writers: one row of the upload file each from a source row (positioned result of a
    // select over the data file). True when the row went in; a refused row is shown.
    bool AddUploadRecord(const db::RecordSet& student);
    bool AddUploadFamily(const db::RecordSet& family);
    bool AddUploadHistory(const QString& historyID, const QString& transDate, const QString& trans,
                          const QString& amount, const QString& balance, const QString& mealDate,
                          const QString& alaCarte, qint64 transNumber);
    bool AddUploadPrefs(const QString& number, const QString& value);
    // Settings that hold a secret (the mail password, the merchant code): never copied out.
    static bool isSecretSetting(const QString& number);
    // The upload file that a working file made by CreateDataFile("UPLOAD") becomes.
    static QString uploadFinalPath(const QString& workingFile);
    // The working name a backup is made under beside its chosen name, and the chosen name back.
    static QString backupWorkingPath(const QString& finalFile);
    static QString backupFinalPath(const QString& workingFile);

    // -- Table text backups (vrn_backup_tables.cpp) --
    // Where a table backup or restore shows how far it is (the table backup window).
    class TableTextView {
    public:
        virtual ~TableTextView() = default;
        virtual void showWorkingOn() = 0;
        virtual void setWorkingOn(const QString& text) = 0;
        virtual void setWheel(bool turning) = 0;
    };
    // Writes the table as "<table>_<m>-<d>-<yyyy>.txt" into the folder: a header line of the
    // column names and one line per row, values joined by TAB. A value holding a TAB or a line
    // break (or beginning with the marker) is written encoded behind the marker. True when the
    // file holds every row, or the table had none (then no file is left).
    bool BackupTablesToText(const QString& table, const QString& folder, TableTextView* view = nullptr);
    // Loads such a file into the table in one transaction, emptying the table first when asked.
    // Blank lines are no rows; every row is checked first (its key a whole number, its money,
    // counts, dates and tracks through their checks), and one bad row refuses the whole file. A
    // file without rows empties the table only when the user agrees.
    // Restored: every row went in and was committed. Refused: the file was refused or the user
    // declined; the restore has said why and nothing changed. Failed: the data file failed a step
    // (reported) and the table is as it was.
    enum class TableRestore { Restored, Refused, Failed };
    TableRestore RestoreTablesFromText(const QString& table, const QString& file, bool clearFirst,
                                       TableTextView* view = nullptr);
    // What the last restore adds to its closing message (rows stored already and not added
    // again, posted entries left out, records removed); empty when there is nothing to add.
    const QString& LastRestoreNote() const { return m_restoreNote; }
    // Counts one more restore of the table in the marks, inside the restore's change, with the
    // keys of the records it changed, put back or took away (nothing: a table without keys, every
    // record changed); false when that failed.
    bool CountTableRestore(const QString& table, const std::optional<QVector<qint64>>& changedKeys);
    // Inside a restore's change: what belongs to an account (account true) or a family that the
    // restore takes away goes as with its delete (what went with it, in words; nothing when a
    // statement failed, reported, or when it was refused: refusal says why); what a delete kept apart of a record the restore brings back
    // under its lasting key comes back to it (false when a statement failed).
    std::optional<QStringList> RestoreTakesAway(bool account, const QString& number, qint64 key, QString* refusal);
    bool RestoreBringsBack(bool account, const QString& number, qint64 key,
                           const std::optional<SetApartUnder>& under = std::nullopt);
    // A window that keeps a record takes the restore marks as it loads it (after its look-up,
    // which meets and tells a lost server), so that a refusal or a question at its save can tell a
    // record the office restored from a backup since from one changed elsewhere. Every table restore counts itself in the
    // marks in the change that restores (they live in the lock row, which no restore replaces).
    // Nothing when the marks could not be read; a window that has none is told nothing of restores.
    std::optional<QString> RestoreMark();
    // True when a restore of the table ran since the mark was read (false when either could not
    // be read); with a record's lasting key, only when such a restore changed that record.
    bool RestoredSince(const QString& table, const std::optional<QString>& mark, qint64 recordKey = 0);
    // What a window tells when the record it showed was restored since and the backup does not
    // hold it under its key: "The accounts were restored from a backup since you opened this
    // account, and the backup holds no account 101; nothing was saved.", or, when a record has
    // the number now, "... and the backup holds Jones, Bob under 101; nothing was saved."
    QString RestoredAway(bool families, const QString& number, const QString& since, const QString& notDone);
    // The same when the record is there with other names (Last, First) than it was shown with.
    static QString RestoredOtherwise(bool families, const QString& number, const QString& names,
                                     const QString& since, const QString& notDone);
    // The names of the record a lasting key names, "Last, First" as stored; empty when it is gone,
    // nothing when the read failed.
    std::optional<QString> NamesOfKey(bool families, qint64 key);
    // The file name of a table's text backup on a day.
    static QString tableBackupName(const QString& table, const QDate& day);
    // The marker before an encoded value, and the encoding both ways.
    static const QString& TextValueMarker();
    static QString encodeTextValue(const QString& value);
    static QString decodeTextValue(const QString& field);

    // -- Exports (vrn_backup_exports.cpp) --
    // Every stored photo as "<PictureID>.jpg" in the folder, decoded and encoded again in memory.
    // Photos whose bytes make no picture are skipped and counted. Returns the number written, or
    // -1 when there was nothing to export or the query failed.
    int ExportPhotos(const QString& folder, int* skipped = nullptr);
    // The outside payment service's send file "send.txt" at setting 400 (not wired to a command).
    void ExportPaySchools();
    // Appends the first 29 columns of a SELECT's rows to "ExportData.txt" beside the program (not
    // wired to a command).
    void ExportSearchCriteria(const QString& statement);

private:
    // Notes the question of a missing account or family and gives Missing.
    PostResult missing(const QString& message, const QString& explanation);
    // The columns of an edit a compare-and-write writes against the texts stored now: those the
    // user changed, less those another station changed when the user keeps theirs (SaveRecordEdit
    // tells the rule). Fills saved.theirs.
    static QList<int> columnsToWrite(const QStringList& columns, const QStringList& stored, const FormEdit& edit,
                                     OnChangedElsewhere onChanged, FormSaved& saved);
    // The accounts among memberIDs whose account names a family other than familyID now, for a
    // family save or add; nothing when they could not be read.
    std::optional<QVector<FamilyMember>> MembersOfOtherFamilies(qint64 familyID, const QStringList& memberIDs);
    // The kept read of that number, when the file has not changed since; used once.
    std::optional<PostingRead> takePostingRead(bool family, qint64 number);
    PostingRead m_studentRead;
    PostingRead m_familyRead;
    std::unique_ptr<PostingStretch> m_stretch;
    // The last photo GetImage decoded, and its bytes.
    QByteArray m_decodedPhotoBytes;
    QImage m_decodedPhoto;

    // The settings cache: the value of each settings number, first row wins.
    QHash<QString, QString> m_perfs;
    bool m_holdsLock = false;
    Unposted m_unposted;
    bool m_lockFailed = false;
    // Ends a held day counter, then shows the error of the statement that failed before: no
    // message waits for the cashier while the transaction holds the file.
    void reportAfterDayCounter(const QString& routine, qint64 location);
    // Whether an account came to a till today for a meal kind ("L", "B", "S"): a pending entry of
    // the kind dated today, written by any till, or (on the server) another till's mark keptMark
    // of a count it keeps for the account. Asked in one statement.
    bool visitedToday(qint64 accountID, const QString& kindLetter, qint64 keptMark);
    // A transaction GetSingleLunch opened for its day counter, not yet committed.
    bool m_dayCounterHeld = false;
    // The day counts (by the account's row id) this station could not add yet because a posting
    // at another station held the account: "day:breakfasts:lunches:snacks" of the call-ups not
    // yet stored, added to the stored count at a later call-up once the account is free.
    QHash<qint64, QString> m_laterDayCounters;
    qint64 m_lunchRowKey = 0;
    QString m_restoreNote;
    // After a restore of the settings or the message: the running program takes them up.
    void takeUpRestored(const QString& table);
    bool m_countLost = false;
};
