#pragma once

#include <QList>
#include <QString>

// What a backup holds: the files of the program folder that make up the
// collection, each under its zip entry name relative to the folder. The
// same rules decide which entries a restore accepts, so a zip can only ever
// put a file where a backup would have taken one from.
namespace BackupContent {

enum class Kind {
    Archive,       // "<name>.nmt" directly in the program folder, as the archive catalogue lists them
    Photo,         // "Foto_Banconote/<name>", or deeper: "Foto_Banconote/<folder>/.../<name>"
    Attachment,    // "Documenti_Allegati/<name>", or deeper
    PasswordFile,  // the password file of the program folder
    Folder,        // the entry of the photo or attachments folder, or of a folder inside them
    Refused,       // anything else: an absolute path, "..", a foreign file
};

// Names the shell owns too (its archive catalogue and password file); a test
// keeps them equal.
inline const QString ArchiveExtension = QStringLiteral(".nmt");
inline const QString PasswordFileName = QStringLiteral("unins000.dll");
// The names a restore gives the files it unpacks and puts aside; never part of a backup.
inline const QString RestoreStagingPrefix = QStringLiteral(".ripristino-");

struct Item {
    QString entry;  // zip entry name, '/' separated
    QString path;   // the file in the program folder
    Kind kind = Kind::Refused;
    qint64 size = 0;
};

// The collection's files as they stand: regular files only, in the photo and
// attachments folders at any depth; links skipped, to files and to folders
// alike (a link's target is not part of this folder). Archives come first.
QList<Item> collect(const QString &programFolder);
// Every folder that collect() takes files from, with a trailing separator:
// the program folder, then the photo and attachments folders and the folders
// inside them (links not followed).
QStringList folders(const QString &programFolder);

Kind classify(const QString &entry);
// Where an accepted entry of a file kind goes in the program folder.
QString target(const QString &programFolder, const QString &entry);
// Photos and attachments are mostly compressed already and are stored as
// they are; archives and the password file shrink a lot when deflated.
bool deflated(Kind kind);

}  // namespace BackupContent
