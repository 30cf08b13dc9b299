#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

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
    QString MailCAFile;                   // CA certificates that verify the mail server (empty: the system's)
    QByteArray InstallationKey;           // 32 bytes; protects the secret settings in the database
                                          // (empty while the station has no saved key)
    static constexpr qint64 MaxStation = 6;
    // The ActLike text of the file when it is no station number 0 to 6 (ActLike then stays 0,
    // and start-up refuses to go on).
    std::optional<QString> invalidActLike;

    // Reads the file; a missing file gives the defaults. False with a message when the file
    // exists but cannot be read.
    bool load(const QString& path, QString* error = nullptr);
    // Writes the whole file, owner read/write only.
    bool save(const QString& path, QString* error = nullptr) const;

    // Loads the station file of a program folder, creating it (with a new installation key) when
    // it is missing or has no key yet, and makes it private to its owner. What went wrong is put
    // into error in words for the user: a file that cannot be read, or cannot be written (the new
    // key is then dropped, so nothing is ever protected under a key that would be lost).
    static StationSettings loadOrCreate(const QString& programFolder, QString* error = nullptr);
};
