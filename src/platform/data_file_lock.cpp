#include "platform/data_file_lock.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace platform {

DataFileLock::~DataFileLock()
{
    release();
}

QString DataFileLock::lockFileOf(const QString& dataFile)
{
    return dataFile + QStringLiteral(".lock");
}

DataFileLock::Result DataFileLock::take(const QString& dataFile)
{
    release();
    m_error.clear();
    const QByteArray path = QFile::encodeName(lockFileOf(dataFile));
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) {
        m_error = QString::fromLocal8Bit(std::strerror(errno));
        return Result::Failed;
    }
    // A record lock (fcntl) rather than flock: it is the kind that network file systems pass on
    // to the server, so a program on another computer sees it too.
    struct flock whole {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    whole.l_start = 0;
    whole.l_len = 0;
    if (::fcntl(fd, F_SETLK, &whole) != 0) {
        const int why = errno;
        ::close(fd);
        if (why == EACCES || why == EAGAIN)
            return Result::HeldElsewhere;
        m_error = QString::fromLocal8Bit(std::strerror(why));
        return Result::Failed;
    }
    m_fd = fd;
    return Result::Taken;
}

void DataFileLock::release()
{
    if (m_fd < 0)
        return;
    ::close(m_fd);  // closing the file frees its lock
    m_fd = -1;
}

}  // namespace platform
