#include "backup/BackupContent.h"

#include "storage/AttachmentFolder.h"
#include "storage/CardPhotos.h"

#include <QDir>
#include <QFileInfo>

namespace {

// The two sub-folders as entry prefixes, taken from the routines that own them.
QString photoPrefix()
{
    return CardPhotos::folder(QString()) + QLatin1Char('/');
}

QString attachmentPrefix()
{
    return AttachmentFolder(QString()).path();
}

void addFiles(QList<BackupContent::Item> &items, const QString &folder, const QStringList &filters,
              const QString &prefix, BackupContent::Kind kind)
{
    const QFileInfoList files =
        QDir(folder).entryInfoList(filters, QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDir::Name);
    for (const QFileInfo &file : files) {
        // Only what a restore would take back.
        const QString entry = prefix + file.fileName();
        if (file.fileName().startsWith(BackupContent::RestoreStagingPrefix))
            continue;
        if (BackupContent::classify(entry) == kind)
            items.append({entry, file.filePath(), kind, file.size()});
    }
}

// The folders inside `folder` that a restore would write to, as entry prefixes
// and paths, depth first; a link to a folder is no part of the collection.
void addFolders(QList<std::pair<QString, QString>> &found, const QString &folder, const QString &prefix)
{
    const QFileInfoList inside =
        QDir(folder).entryInfoList(QDir::Dirs | QDir::Hidden | QDir::NoSymLinks | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo &sub : inside) {
        const QString entry = prefix + sub.fileName() + QLatin1Char('/');
        if (BackupContent::classify(entry) != BackupContent::Kind::Folder)
            continue;
        found.append({entry, sub.filePath() + QLatin1Char('/')});
        addFolders(found, sub.filePath(), entry);
    }
}

// The photo and attachments folders and every folder inside them, as entry prefixes and paths.
QList<std::pair<QString, QString>> treeFolders(const QString &programFolder)
{
    QList<std::pair<QString, QString>> found;
    for (const QString &prefix : {photoPrefix(), attachmentPrefix()}) {
        const QString top = programFolder + prefix;
        found.append({prefix, top});
        addFolders(found, top, prefix);
    }
    return found;
}

bool plainPath(QStringView path)
{
    for (QStringView part : path.split(QLatin1Char('/'))) {
        if (!AttachmentFolder::isPlainName(part))
            return false;
    }
    return true;
}

}  // namespace

namespace BackupContent {

QList<Item> collect(const QString &programFolder)
{
    QList<Item> items;
    addFiles(items, programFolder, {QStringLiteral("*") + ArchiveExtension}, QString(), Kind::Archive);
    addFiles(items, programFolder, {PasswordFileName}, QString(), Kind::PasswordFile);
    for (const auto &[prefix, path] : treeFolders(programFolder)) {
        const Kind kind = prefix.startsWith(photoPrefix()) ? Kind::Photo : Kind::Attachment;
        addFiles(items, path, {}, prefix, kind);
    }
    return items;
}

QStringList folders(const QString &programFolder)
{
    QStringList paths{programFolder};
    for (const auto &[prefix, path] : treeFolders(programFolder))
        paths.append(path);
    return paths;
}

Kind classify(const QString &entry)
{
    for (const auto &[prefix, kind] :
         {std::pair{photoPrefix(), Kind::Photo}, std::pair{attachmentPrefix(), Kind::Attachment}}) {
        if (entry == prefix)
            return Kind::Folder;
        if (!entry.startsWith(prefix))
            continue;
        // Every step below the folder a plain name: nothing climbs out or names a drive.
        const QStringView rest = QStringView(entry).mid(prefix.size());
        if (rest.endsWith(QLatin1Char('/')))
            return plainPath(rest.chopped(1)) ? Kind::Folder : Kind::Refused;
        return plainPath(rest) ? kind : Kind::Refused;
    }
    if (!AttachmentFolder::isPlainName(entry))
        return Kind::Refused;
    if (entry == PasswordFileName)
        return Kind::PasswordFile;
    if (entry.endsWith(ArchiveExtension))
        return Kind::Archive;
    return Kind::Refused;
}

QString target(const QString &programFolder, const QString &entry)
{
    return programFolder + entry;
}

bool deflated(Kind kind)
{
    return kind == Kind::Archive || kind == Kind::PasswordFile;
}

}  // namespace BackupContent
