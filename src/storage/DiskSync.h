#pragma once

#include <QString>

// Forcing to the disk what a power cut could still lose once a file is
// closed: a folder's entries after a file in it was made, renamed or removed,
// and the data of a file that another library wrote and closed.
namespace DiskSync {
// The folder's names as they stand now.
bool folder(const QString &path);
#ifndef Q_OS_WIN
// The file's data; a link in the last component is not followed. Only the
// backups need it, and they are made on POSIX systems alone.
bool file(const QString &path);
#endif
}  // namespace DiskSync
