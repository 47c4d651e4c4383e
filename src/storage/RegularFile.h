#pragma once

#include <QFile>

// Opening a file of the program folder that must be a regular file reached
// directly: a symbolic link in the last component is never followed (a link
// to a file elsewhere would be read or written there, a dangling one would
// create its target), and a folder, device or pipe is refused. Links higher up
// the path are followed, so a photo folder moved to another disk keeps working.
namespace RegularFile {
// Whether a link in the last component is refused (files of the program
// folder) or followed (a file the user named on a command line, whose choice
// it is where it lies).
enum class LastLink { Refused, Followed };

// Opens file.fileName() in `mode`. Reading never creates a file; writing
// creates a missing one, as QFile does. Opening never waits, so a pipe is
// refused at once instead of hanging the caller.
bool open(QFile &file, QIODevice::OpenMode mode, LastLink link = LastLink::Refused);
}  // namespace RegularFile
