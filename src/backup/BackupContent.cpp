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

}  // namespace

namespace BackupContent {

QList<Item> collect(const QString &programFolder)
{
    QList<Item> items;
    addFiles(items, programFolder, {QStringLiteral("*") + ArchiveExtension}, QString(), Kind::Archive);
    addFiles(items, programFolder, {PasswordFileName}, QString(), Kind::PasswordFile);
    addFiles(items, CardPhotos::folder(programFolder), {}, photoPrefix(), Kind::Photo);
    addFiles(items, AttachmentFolder(programFolder).path(), {}, attachmentPrefix(), Kind::Attachment);
    return items;
}

Kind classify(const QString &entry)
{
    for (const auto &[prefix, kind] :
         {std::pair{photoPrefix(), Kind::Photo}, std::pair{attachmentPrefix(), Kind::Attachment}}) {
        if (entry == prefix)
            return Kind::Folder;
        if (entry.startsWith(prefix))
            return AttachmentFolder::isPlainName(QStringView(entry).mid(prefix.size())) ? kind : Kind::Refused;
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
