#pragma once

#include "platform/db/sqlite_connection.h"

#include <QString>
#include <functional>
#include <memory>

// Converts the data file of an earlier school year (ZRD2007.vrn to ZRD2010.vrn in the program's
// folder) into the current data file ZRD2011.vrn, year step by year step, writing what happens
// into a log. The updater window shows the log and the Update button this class describes.
class DataUpdater {
public:
    DataUpdater();
    ~DataUpdater();

    // The log: every line after the first stands behind two carriage returns.
    const QString& log() const { return m_log; }
    // Called whenever the log changes.
    std::function<void(const QString&)> onLogChanged;

    // The Update button as the scan leaves it.
    QString buttonCaption() const { return m_caption; }
    bool buttonVisible() const { return m_buttonVisible; }

    // Looks for the newest earlier data file and sets the log and the button.
    void ScanForFiles();
    // Runs the year steps that the button's caption names.
    void UpdateBtn_Action();
    // Closes the connection to the file being converted.
    void close();

    // Year steps; each returns true once it has run to its end.
    bool Update2007();
    bool UPdate2008();
    bool Update2009();
    bool Update2010();

    // Opens DataFile in the program's folder; ends the program when it cannot.
    void OpenData();
    // The value of the earlier file's setting n (empty when there is none).
    QString Get(int n);

    void ChangeName2008();
    void ChangeName2009();
    void ChangeName2010();
    void ChangeName2011();
    // Moves the eight-rate price settings (101-132) to the ten-rate layout (101-140).
    void UpdateMealPrices();
    void FinishUpdate();

    QString DataFile;
    bool OpenFlag = false;
    std::unique_ptr<db::SqliteConnection> RBData;

    // The name of the copy kept of an earlier file before it is converted.
    static QString copyName(const QString& fileName);

private:
    void appendLog(const QString& line);
    // Runs a statement and logs its success text or the database's message.
    void logged(const QString& sql, const QString& successText);
    void rename(const QString& from, const QString& to);
    bool open(const QString& fileName);
    // Keeps a copy of the file before anything in it changes; false (logged) when it cannot.
    bool keepCopy(const QString& fileName);
    bool hasColumn(const QString& table, const QString& column);

    QString m_log;
    QString m_caption = QStringLiteral("Update");
    bool m_buttonVisible = true;
};
