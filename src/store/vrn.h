#pragma once

#include "platform/db/connection.h"

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

struct PrefsRecord;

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
    void VAC();
    // Replaces the connection (server mode, tests).
    void setConnection(std::unique_ptr<db::Connection> connection);
    bool isOpen() const { return RBData && RBData->isOpen(); }

    // ===================================================================================
    // Schema, creation and upgrade in place (vrn_schema.cpp)
    // ===================================================================================
    // Creates a new database file of the kind "CREATE", "BACKUP" or "UPLOAD" with the whole
    // schema; returns its path, or the empty text when no file was made.
    QString CreateDataFile(const QString& kind);
    void UpdateTables();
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
    bool LockCheck();
    bool LockSet();
    bool LockReset();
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
    void PrefsReadRates();
    void PrefsReadTeachers();
    void PrefsRead();
    void MessageRead();

    // ===================================================================================
    // Settings writing (vrn_settings_write.cpp)
    // ===================================================================================
    // Writes every setting of the record in one transaction; on any failure the whole save is
    // rolled back, reported once, and the stored settings stay as they were. True when saved.
    bool PrefsWrite(const PrefsRecord& record);
    // Stores one setting (delete and insert, atomically). True when stored.
    bool PerfAdd(const QString& number, const QString& value);
    void ImportMapsSave();

    // ===================================================================================
    // Pending-entry counts (vrn_counts.cpp)
    // ===================================================================================
    void CountMealType();

    // ===================================================================================
    // Account records (vrn_accounts*.cpp)
    // ===================================================================================
    // Loads the account with that ID (a whole number above 0; leading zeros and blanks around it
    // are allowed) into the student buffer of App, with its photo in App.pict. True when found. A
    // miss sounds two beeps and leaves the whole buffer as it was (App.pict is reloaded for the ID
    // the buffer holds). A failure to read shows the record failure report and ends the program.
    bool GetSingleRecord(const QString& id);
    // Inserts a new account from the student buffer (every column; names, address and dates as the
    // account form allows). Texts are stored exactly as given. True when the row was added; a
    // refused insert (an ID in use) is reported and gives false. App.pict is emptied.
    bool AddRecord();
    // Writes the student buffer over the account with that ID (every column but the ID). True when
    // the row was written; an ID that names no account writes nothing. A failure to reach the
    // data file shows the record failure report and ends the program.
    bool SaveOpenRecord(const QString& id);

    // ---- Photos (vrn_photos.cpp): JPEG bytes in Pictures, one row per account ----
    // Removes the account's photo. True when the statement ran.
    bool DeletePicture(const QString& id);
    // Stores the bytes as the account's photo in place of any earlier one, both steps together;
    // empty bytes only remove the photo. Empties App.pict. True when stored.
    bool AddImage(const QString& id, const QByteArray& jpeg);
    // The account's photo, or a null image when it has none or its bytes make no picture.
    QImage GetImage(const QString& id);
    // The stored bytes of the account's photo, byte for byte; empty when it has none.
    QByteArray GetImageData(const QString& id);
    // Stores, for every account, the file "<ID>.jpg" of the folder as its photo; each account
    // without a usable file is handed to logLine as "Record: <ID> no picture!" (callers put the
    // newest line first). Returns the number of photos stored.
    int ImportPictures(const QString& folderPath, const std::function<void(const QString&)>& logLine);

    // ===================================================================================
    // Family records (vrn_families*.cpp)
    // ===================================================================================

    // ===================================================================================
    // Pending entries, posting and history (vrn_meals*.cpp, vrn_history*.cpp)
    // ===================================================================================

    // ===================================================================================
    // Summaries and applications (vrn_summaries*.cpp, vrn_applications*.cpp)
    // ===================================================================================

    // ===================================================================================
    // Backups, table text backups and upload file (vrn_backup*.cpp)
    // ===================================================================================

private:
    // The settings cache: the value of each settings number, first row wins.
    QHash<QString, QString> m_perfs;
};
