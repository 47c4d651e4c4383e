#pragma once

#include <QChar>
#include <QString>
#include <QStringList>

// The catalogue is simply the set of archive files in the program folder.
namespace ArchiveCatalogue {
inline const QString Extension = QStringLiteral(".nmt");

// The file names (with extension) of the folder's archives, not those of its
// sub-folders nor links, sorted with a-z folded and then by exact text.
QStringList list(const QString &folder);

// A name keeps the archive a plain file of the program folder.
bool isPlainName(const QString &name);

// The characters the name field refuses as they are typed.
bool isRefusedKey(QChar c);

// Creates an empty archive file; refuses to replace an existing file. Throws
// std::runtime_error with the system's reason, in Italian, when the file
// cannot be made.
void createEmpty(const QString &path);
}  // namespace ArchiveCatalogue
