/*
 * Opens a file by path and hands it to the QFile only once it has passed the checks. On POSIX
 * systems these are made on the open descriptor, so the file checked is the file used even if the
 * path changes meanwhile.
 */
#include "storage/RegularFile.h"

#ifndef Q_OS_WIN
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace RegularFile {

bool open(QFile &file, QIODevice::OpenMode mode, LastLink link)
{
#ifdef Q_OS_WIN
    Q_UNUSED(link);
    return file.open(mode);
#else
    const bool writing = mode & QIODevice::WriteOnly;
    int flags = O_CLOEXEC | O_NONBLOCK | (link == LastLink::Refused ? O_NOFOLLOW : 0);
    if (writing)
        flags |= O_CREAT | ((mode & QIODevice::ReadOnly) ? O_RDWR : O_WRONLY);
    else
        flags |= O_RDONLY;
    const QByteArray path = QFile::encodeName(file.fileName());
    int fd;
    // A signal can interrupt the open, which is no failure of the file.
    do {
        fd = ::open(path.constData(), flags, 0666);
    } while (fd == -1 && errno == EINTR);
    if (fd == -1)
        return false;
    // Opened without waiting (a pipe would block the open), used with waiting.
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)
        || ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0
        || !file.open(fd, mode, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        // Until QFile has taken the descriptor over, closing it is up to this function.
        return false;
    }
    return true;
#endif
}

}  // namespace RegularFile
