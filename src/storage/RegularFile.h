#pragma once

#include <QFile>

// Opening a file of the program folder that must be a regular file reached
// directly: a symbolic link in the last component is never followed (a link
// to a file elsewhere would be read or written there, a dangling one would
// create its target), and a folder, device or pipe is refused. Links higher up
// the path are followed, so a photo folder moved to another disk keeps working.
namespace RegularFile {
// Opens file.fileName() in `mode`. Reading never creates a file; writing
// creates a missing one, as QFile does.
bool open(QFile &file, QIODevice::OpenMode mode);
}  // namespace RegularFile
