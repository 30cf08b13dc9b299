#pragma once

#include <QString>

namespace platform {

// One program per data file: a lock, taken when the program opens its data file and held while
// it runs, on a small file beside the data file. A second program on the same data file (started
// twice, or on another computer that shares the folder) finds it taken and is refused. The lock
// is the operating system's own, so it is freed when the program ends or dies; the file itself
// stays and means nothing without it.
class DataFileLock {
public:
    enum class Result { Taken, HeldElsewhere, Failed };

    DataFileLock() = default;
    ~DataFileLock();
    DataFileLock(const DataFileLock&) = delete;
    DataFileLock& operator=(const DataFileLock&) = delete;

    // Takes the lock of this data file (given up first when another one is held). Failed when the
    // lock file could not be made or locked (error() tells why).
    Result take(const QString& dataFile);
    void release();
    bool held() const { return m_fd >= 0; }
    QString error() const { return m_error; }

    // The lock file of a data file.
    static QString lockFileOf(const QString& dataFile);

private:
    int m_fd = -1;
    QString m_error;
};

}  // namespace platform
