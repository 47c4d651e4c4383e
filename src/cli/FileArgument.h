#pragma once

#include <QString>

// A file the user names on the command line (a password file, a backup to
// restore). A link to it is followed, since where it lies is the user's
// choice; but a folder, a pipe or a device is refused at once: reading a pipe
// would wait for a writer that may never come.
namespace FileArgument {
// Throws CliFailure (wrong usage) when something other than a regular file is
// at `path`; a missing file is left to the reader to report.
void requireRegular(const QString &path);
}  // namespace FileArgument
