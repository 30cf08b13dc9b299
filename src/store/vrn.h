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
// Its operations are grouped by concern into the src/store/vrn_*.cpp files, and declared by area in the
// src/store/vrn_*.inc files that the class body includes.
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

    // The operations by area, each in a file of its own.
#include "store/vrn_settings.inc"
#include "store/vrn_saves.inc"
#include "store/vrn_accounts.inc"
#include "store/vrn_import.inc"
#include "store/vrn_families.inc"
#include "store/vrn_numbers.inc"
#include "store/vrn_entries.inc"
#include "store/vrn_history.inc"
#include "store/vrn_postings.inc"
#include "store/vrn_summaries.inc"
#include "store/vrn_applications.inc"
#include "store/vrn_backups.inc"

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
