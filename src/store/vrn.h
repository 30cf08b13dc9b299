#pragma once

#include "platform/db/connection.h"

#include <QHash>
#include <QString>
#include <QStringList>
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
