/*
 * Lists the archive files of a folder in a fixed order, screens names and typed characters, and
 * creates new empty archives. No state passes between the functions.
 */
#include "ArchiveCatalogue.h"

#include "TextRules.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <stdexcept>

namespace ArchiveCatalogue {

QStringList list(const QString &folder)
{
    // Regular files only: a link is no archive of this folder, wherever it points.
    QStringList names = QDir(folder).entryList({QStringLiteral("*") + Extension},
                                               QDir::Files | QDir::Hidden | QDir::NoSymLinks);
    // Names equal after folding are settled by their exact text, so "Lire" and "LIRE" keep the
    // same order on each run.
    std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) {
        const int folded = TextRules::foldAZ(a).compare(TextRules::foldAZ(b));
        return folded != 0 ? folded < 0 : a < b;
    });
    return names;
}

bool isPlainName(const QString &name)
{
    return !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) && name != QLatin1String(".")
           && name != QLatin1String("..");
}

bool isRefusedKey(QChar c)
{
    static const QString refused = QStringLiteral("\"*/:<>?\\\u00B0\u00C7\u00D1\u00E7\u00F1");
    return refused.contains(c);
}

// NewOnly makes opening fail when the file already exists, so an existing archive is never
// emptied; the reason travels in the exception.
void createEmpty(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        throw std::runtime_error(QStringLiteral("Impossibile creare il file \"%1\". %2")
                                     .arg(QDir::toNativeSeparators(path), file.errorString())
                                     .toStdString());
}

}  // namespace ArchiveCatalogue
