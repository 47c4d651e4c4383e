/*
 * Finds archives, vets their names and creates them, using nothing but the files of a folder as
 * its record. An archive exists as soon as createEmpty has made its file, and list then finds it
 * by extension.
 */
#include "storage/ArchiveCatalogue.h"

#include "storage/SystemError.h"
#include "storage/TextRules.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <stdexcept>

#ifndef Q_OS_WIN
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace ArchiveCatalogue {

// Hidden files are included because isPlainName accepts a name with a leading dot, which Unix
// systems treat as hidden.
QStringList list(const QString &folder)
{
    // Regular files only: a link is no archive of this folder, wherever it points.
    QStringList names =
        QDir(folder).entryList({QStringLiteral("*") + Extension}, QDir::Files | QDir::Hidden | QDir::NoSymLinks);
    // Names equal after folding, such as "lira.nmt" and "Lira.nmt", are settled by exact text,
    // capital first, so the order is always the same.
    std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) {
        const int folded = TextRules::foldAZ(a).compare(TextRules::foldAZ(b));
        return folded != 0 ? folded < 0 : a < b;
    });
    return names;
}

// An empty name passes, so callers must test for it first.
bool isPlainName(const QString &name)
{
    return !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) && name != QLatin1String(".")
           && name != QLatin1String("..");
}

bool isRefusedKey(QChar c)
{
    // The escapes are the degree sign and the capital and small forms of C with cedilla and N with
    // tilde.
    static const QString refused = QStringLiteral("\"*/:<>?\\\u00B0\u00C7\u00D1\u00E7\u00F1");
    return refused.contains(c);
}

void createEmpty(const QString &path)
{
    // It always throws, so the code after a call to it runs only on success.
    const auto refuse = [&path](const QString &reason) {
        throw std::runtime_error(QStringLiteral("Attenzione: impossibile creare l'archivio di banconote \"%1\": %2.")
                                     .arg(QDir::toNativeSeparators(path), reason)
                                     .toStdString());
    };
#ifdef Q_OS_WIN
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        refuse(file.errorString());
#else
    // Opened by hand for the system's error code, which is then told in Italian.
    const int handle = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    // O_EXCL makes an existing file, or even a dangling link, an error here instead of opening it.
    if (handle < 0)
        refuse(SystemError::reason(errno));
    ::close(handle);
#endif
}

}  // namespace ArchiveCatalogue
