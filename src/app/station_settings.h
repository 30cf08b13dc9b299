#pragma once

#include <QByteArray>
#include <QString>

// What a station needs before it can open the database, and its own identity: one file in the
// program's folder, readable by its owner only. Secrets (the server account's password, the
// upload-file key, the installation key) are kept here and nowhere else.
struct StationSettings {
    static constexpr const char* FileName = "Station.cfg";

    bool postgres = false;          // the data lives on the shared server
    qint64 ActLike = 0;             // 0 master station, 1-6 a secondary station
    QString LunchOnly;              // "yes": meal entry only
    QString ProgramType;            // "MultiSchool-District" for a district installation
    QString SchoolName, SchoolAddrs, CSZ, PhNumber;
    QString Ririr, RirirName, RirirURL, RirirServer;
    QString ServerUser, ServerPassword;   // the server account, shared by every station
    QString ServerCAFile;                 // CA certificate that verifies the server
    QString UploadKey;                    // key of the upload file for the parent web service
    QString PaymentHost;                  // host of the online-payment service
    QString PaymentCAFile;                // CA certificates that verify it (empty: the system's)
    QByteArray InstallationKey;           // 32 bytes; protects the secret settings in the database

    // Reads the file; a missing file gives the defaults. False with a message when the file
    // exists but cannot be read.
    bool load(const QString& path, QString* error = nullptr);
    // Writes the whole file, owner read/write only.
    bool save(const QString& path, QString* error = nullptr) const;

    // Loads the station file of a program folder, creating it (with a new installation key) when
    // it is missing or has no key yet.
    static StationSettings loadOrCreate(const QString& programFolder, QString* error = nullptr);
};
