#include "backup/BackupStore.h"

#include "backup/BackupContent.h"
#include "backup/BackupZip.h"
#include "backup/ProgressMeter.h"
#include "backup/RestoreSwap.h"
#include "storage/AttachmentFolder.h"
#include "storage/ByteLock.h"
#include "storage/CardPhotos.h"
#include "storage/CheckedFile.h"
#include "storage/Crypt.h"
#include "storage/DiskSync.h"
#include "storage/PasswordFile.h"
#include "storage/RegularFile.h"
#include "storage/TScheda.h"
#include "storage/TextRules.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>

namespace {

const QString NameStart = QStringLiteral("Nummoteca-");
const QString NameEnd = QStringLiteral(".zip");
// Temporaries: a backup being written, and the files of a restore being unpacked.
const QString TemporaryStart = QStringLiteral(".nummoteca-");
const QString TemporaryEnd = QStringLiteral(".partial");
// A restore's files while they are unpacked, and those it puts aside.
const QString &StagingStart = BackupContent::RestoreStagingPrefix;
// No password file is anywhere near this long.
constexpr qint64 PasswordFileLargest = 64 << 10;
const QString LockName = QStringLiteral(".lock");
constexpr int LockWaitMs = 2000;
// The comment of the backup a restore makes of the state before it: any zip
// tool shows it, and the list tells such backups by it.
const QString BeforeRestoreStart = QStringLiteral("Nummoteca: stato della collezione prima del ripristino di \"");
const QString BeforeRestoreEnd = QStringLiteral("\"");
constexpr qint64 CopyBlock = 1 << 20;

QString shown(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

BackupResult failure(const QString &text)
{
    return {false, QString(), text};
}

const QString &cancelledText()
{
    static const QString text = QStringLiteral("La copia di sicurezza è stata annullata.");
    return text;
}

// Gives a complete file its name in one step, never over an existing file
// and never as a copy that a crash could leave half made.
bool renameNoReplace(const QString &from, const QString &to)
{
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
        return false;
    // A file system without it: the name was free a moment ago.
    return ::rename(source.constData(), target.constData()) == 0;
}

QByteArray beforeRestoreComment(const QString &restoring)
{
    return restoring.isEmpty() ? QByteArray()
                               : (BeforeRestoreStart + QFileInfo(restoring).fileName() + BeforeRestoreEnd).toUtf8();
}

// The name of the backup restored, from the comment of the backup of the state before it.
QString restoredFrom(const QByteArray &comment)
{
    const QString text = QString::fromUtf8(comment);
    if (!text.startsWith(BeforeRestoreStart) || !text.endsWith(BeforeRestoreEnd)
        || text.size() <= BeforeRestoreStart.size() + BeforeRestoreEnd.size())
        return {};
    return text.mid(BeforeRestoreStart.size(), text.size() - BeforeRestoreStart.size() - BeforeRestoreEnd.size());
}

// The archives in the program folder, as a restore replaces or removes them.
QStringList currentArchives(const QString &programFolder)
{
    return QDir(programFolder)
        .entryList({QStringLiteral("*") + BackupContent::ArchiveExtension},
                   QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDir::Name);
}

// The creation time a backup's file name tells; invalid for any other name.
QDateTime createdFromName(const QString &name)
{
    static const QRegularExpression pattern(
        QStringLiteral("^Nummoteca-(\\d{4})-(\\d\\d)-(\\d\\d)-(\\d\\d)(\\d\\d)(\\d\\d)\\.zip$"));
    const QRegularExpressionMatch m = pattern.match(name);
    if (!m.hasMatch())
        return {};
    const auto n = [&m](int i) { return m.capturedView(i).toInt(); };
    const QDate date(n(1), n(2), n(3));
    const QTime time(n(4), n(5), n(6));
    return date.isValid() && time.isValid() ? QDateTime(date, time) : QDateTime();
}

// The Unix file types an entry may carry in its external attributes.
constexpr quint32 TypeMask = 0170000;
constexpr quint32 RegularType = 0100000;
constexpr quint32 FolderType = 0040000;

// Whether a restore may write an entry: a known name, not encrypted, no link nor device.
bool acceptable(const BackupZip::Entry &entry, BackupContent::Kind kind)
{
    if (kind == BackupContent::Kind::Refused || entry.encrypted)
        return false;
    const quint32 type = entry.mode & TypeMask;
    if (kind == BackupContent::Kind::Folder)
        return type == 0 || type == FolderType;
    return type == 0 || type == RegularType;
}

// The Backup folder, made when missing and locked for one backup or restore.
// The lock file stays: the lock is on one of its bytes, and the system drops
// it with its holder, however that ends.
class FolderLock {
public:
    explicit FolderLock(const QString &folder) : m_folder(folder), m_file(folder + LockName) {}
    // Empty when taken; else why not, for the user.
    QString take()
    {
        if (!QDir().mkpath(m_folder))
            return QStringLiteral("Attenzione: impossibile creare la cartella delle copie di sicurezza \"%1\".")
                .arg(shown(m_folder));
        if (!RegularFile::open(m_file, QIODevice::ReadWrite))
            return QStringLiteral("Attenzione: impossibile scrivere nella cartella delle copie di sicurezza \"%1\".")
                .arg(shown(m_folder));
        m_lock.emplace(m_file.handle(), 0);
        if (!m_lock->tryLock(LockWaitMs))
            return QStringLiteral("Attenzione: un'altra copia di sicurezza o un ripristino è in corso in questo "
                                  "momento. Riprovare tra poco.");
        return QString();
    }

private:
    QString m_folder;
    QFile m_file;
    std::optional<ByteLock> m_lock;  // declared after the file: unlocked before it closes
};

}  // namespace

BackupStore::BackupStore(const QString &programFolder, int keep)
    : m_programFolder(programFolder), m_folder(programFolder + QStringLiteral("Backup/")), m_keep(qMax(1, keep)),
      m_now([] { return QDateTime::currentDateTime(); })
{}

QString BackupStore::fileNameFor(const QDateTime &created)
{
    return NameStart + created.toString(QStringLiteral("yyyy-MM-dd-HHmmss")) + NameEnd;
}

BackupResult BackupStore::create(const BackupProgress &progress)
{
    FolderLock lock(m_folder);
    if (const QString refused = lock.take(); !refused.isEmpty())
        return failure(refused);
    // Never a backup of a collection halfway through a restore.
    recoverLocked();
    return createLocked(progress, QString());
}

BackupResult BackupStore::createIfDue(const BackupProgress &progress)
{
    const QDate today = m_now().date();
    const QList<BackupInfo> made = list();
    if (std::any_of(made.cbegin(), made.cend(), [&today](const BackupInfo &b) { return b.created.date() == today; }))
        return {true, QString(), QString()};
    return create(progress);
}

BackupResult BackupStore::createLocked(const BackupProgress &progress, const QString &restoring)
{
    removeLeftovers();
    const QList<BackupContent::Item> items = BackupContent::collect(m_programFolder);
    qint64 bytes = 0;
    for (const BackupContent::Item &item : items)
        bytes += item.size;
    // Written once and read back once.
    ProgressMeter meter(progress, 2 * bytes);

    const QString temporary =
        m_folder + TemporaryStart + QString::number(QRandomGenerator::global()->generate64(), 16) + TemporaryEnd;
    auto dropTemporary = qScopeGuard([&temporary] { QFile::remove(temporary); });
    QList<BackupZip::Entry> written;
    QString unreadable;
    const QByteArray comment = beforeRestoreComment(restoring);
    if (!BackupZip::write(temporary, items, comment, meter, &written, &unreadable)) {
        if (meter.cancelled())
            return failure(cancelledText());
        if (!unreadable.isEmpty())
            return failure(QStringLiteral("Attenzione: impossibile leggere il file \"%1\" per la copia di sicurezza.")
                               .arg(shown(unreadable)));
        return failure(QStringLiteral("Attenzione: impossibile scrivere la copia di sicurezza nella cartella \"%1\"."
                                      "\r\n\r\nAccertarsi che il disco non sia pieno e di possedere i privilegi di "
                                      "scrittura nella cartella del programma.")
                           .arg(shown(m_folder)));
    }
    if (!BackupZip::verify(temporary, written, meter) || BackupZip::comment(temporary) != comment) {
        if (meter.cancelled())
            return failure(cancelledText());
        return failure(QStringLiteral("Attenzione: la copia di sicurezza appena scritta non ha superato la verifica "
                                      "ed è stata scartata.\r\n\r\nAccertarsi che il disco non sia pieno."));
    }
    const QString path = nameInPlace(temporary);
    if (path.isEmpty())
        return failure(QStringLiteral("Attenzione: impossibile dare il nome definitivo alla copia di sicurezza nella "
                                      "cartella \"%1\".")
                           .arg(shown(m_folder)));
    dropTemporary.dismiss();
    prune(restoring.isEmpty() ? path : restoring);
    return {true, path, QString()};
}

QString BackupStore::nameInPlace(const QString &temporary) const
{
    // Two backups within one second: the later takes the next free second.
    QDateTime stamp = m_now();
    stamp.setTime(QTime(stamp.time().hour(), stamp.time().minute(), stamp.time().second()));
    for (int tries = 0; tries < 600; ++tries, stamp = stamp.addSecs(1)) {
        const QString path = m_folder + fileNameFor(stamp);
        if (QFileInfo::exists(path) || QFileInfo(path).isSymLink())
            continue;
        // Never replaces: a name taken meanwhile fails and the next second is tried.
        if (renameNoReplace(temporary, path)) {
            // The backup's data is on the disk already; this makes its name last too.
            DiskSync::folder(m_folder);
            return path;
        }
    }
    return QString();
}

void BackupStore::removeLeftovers() const
{
    // A restore killed while unpacking leaves its files beside their places;
    // with a journal they are still needed to finish or undo it.
    if (!QFileInfo::exists(journalPath())) {
        for (const QString &place : BackupContent::folders(m_programFolder)) {
            QDir destination(place);
            for (const QString &name : destination.entryList({StagingStart + u'*'}, QDir::Files | QDir::Hidden))
                destination.remove(name);
        }
    }
    QDir folder(m_folder);
    // The zip library's own temporary file takes the name with a suffix.
    const QStringList partial =
        folder.entryList({TemporaryStart + u'*' + TemporaryEnd + u'*'}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &name : partial)
        folder.remove(name);
    const QStringList staging =
        folder.entryList({StagingStart + u'*'}, QDir::Dirs | QDir::Hidden | QDir::NoSymLinks | QDir::NoDotAndDotDot);
    for (const QString &name : staging)
        QDir(folder.filePath(name)).removeRecursively();
}

void BackupStore::prune(const QString &spared) const
{
    const QString keep = QFileInfo(spared).canonicalFilePath();
    const QList<BackupInfo> all = list();
    for (qsizetype i = m_keep; i < all.size(); ++i) {
        if (QFileInfo(all[i].path).canonicalFilePath() != keep)
            QFile::remove(all[i].path);
    }
}

QList<BackupInfo> BackupStore::list() const
{
    QList<BackupInfo> found;
    const QFileInfoList files =
        QDir(m_folder).entryInfoList({NameStart + u'*' + NameEnd}, QDir::Files | QDir::NoSymLinks);
    for (const QFileInfo &file : files) {
        BackupInfo info;
        info.created = createdFromName(file.fileName());
        if (!info.created.isValid())
            continue;
        info.path = file.filePath();
        info.bytes = file.size();
        QList<BackupZip::Entry> entries;
        BackupZip::entries(info.path, &entries);
        for (const BackupZip::Entry &entry : entries) {
            if (BackupContent::classify(entry.name) == BackupContent::Kind::Archive) {
                ++info.archives;
                info.archiveNames.append(entry.name);
                info.cards += entry.size / TScheda::RecordSize;
            }
        }
        info.restoredFrom = restoredFrom(BackupZip::comment(info.path));
        found.append(info);
    }
    std::sort(found.begin(), found.end(), [](const BackupInfo &a, const BackupInfo &b) {
        return a.created != b.created ? a.created > b.created : a.path > b.path;
    });
    return found;
}

BackupResult BackupStore::restore(const QString &zipPath, const BackupProgress &progress)
{
    FolderLock lock(m_folder);
    if (const QString refused = lock.take(); !refused.isEmpty())
        return failure(refused);
    // A journal still needed to settle an earlier restore must not give way to a new one.
    if (const InterruptedRestore earlier = recoverLocked(); !earlier.settled)
        return failure(earlier.text);
    return restoreLocked(zipPath, progress);
}

namespace {

const QString &untouchedText()
{
    static const QString text = QStringLiteral("Il ripristino è stato annullato e nessun file è stato modificato.");
    return text;
}

BackupResult refusedEntry(const QString &name)
{
    return failure(
        QStringLiteral("Attenzione: la copia di sicurezza contiene un elemento non ammesso (\"%1\").\r\n\r\n").arg(name)
        + untouchedText());
}

BackupResult invalidContent(const QString &name)
{
    return failure(
        QStringLiteral("Attenzione: la copia di sicurezza contiene un file non valido (\"%1\").\r\n\r\n").arg(name)
        + untouchedText());
}

// A password file the login can read: a verifier under its key. Anything
// else would lock the user out for good.
bool holdsVerifier(const QByteArray &content)
{
    try {
        const QString verifier = TextRules::trimmed(PasswordFile::fromHex(PasswordFile::valueIn(content)));
        if (verifier.isEmpty())
            return false;
        Crypt::verify(verifier, QStringLiteral("?"));
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

// Whether a file can be made in the folder: a restore checks every folder
// it will write to before it moves anything.
bool writable(const QString &folder)
{
    CheckedFile probe(folder + BackupContent::RestoreStagingPrefix + QStringLiteral("prova"));
    return probe.open() && probe.write("") && probe.commit()
           && QFile::remove(folder + BackupContent::RestoreStagingPrefix + QStringLiteral("prova"));
}

QString folderOf(const QString &relative)
{
    const qsizetype slash = relative.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : relative.left(slash + 1);
}

// Makes the folders of `relative` (a folder's entry, "Foto_Banconote/a/b/")
// below its top folder, step by step and never through a link: a restore
// writes where a backup took files from, and a backup never followed a link.
// The folders made are added to `made`. Returns the step where a link or a
// file stands in the way or a folder cannot be made; empty when all is well.
QString makeFolders(const QString &programFolder, const QString &relative, QStringList &made)
{
    const QStringList steps = relative.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString path = programFolder + steps.value(0);
    for (qsizetype i = 1; i < steps.size(); ++i) {
        path += QLatin1Char('/') + steps[i];
        const QByteArray name = QFile::encodeName(path);
        struct stat info {};
        if (::lstat(name.constData(), &info) == 0) {
            if (!S_ISDIR(info.st_mode))
                return path;
        } else if (errno != ENOENT || ::mkdir(name.constData(), 0755) != 0) {
            return path;
        } else {
            made.append(path);
        }
    }
    return QString();
}

}  // namespace

QString BackupStore::journalPath() const
{
    return m_folder + BackupContent::RestoreStagingPrefix + QStringLiteral("journal");
}

InterruptedRestore BackupStore::finishInterruptedRestore()
{
    FolderLock lock(m_folder);
    if (!QFileInfo::exists(journalPath()) || !lock.take().isEmpty())
        return {};
    return recoverLocked();
}

InterruptedRestore BackupStore::recoverLocked()
{
    switch (RestoreSwap::recover(m_programFolder, journalPath())) {
    case RestoreSwap::Outcome::Nothing: return {};
    case RestoreSwap::Outcome::Done:
        return {QStringLiteral("Un ripristino interrotto è stato portato a termine: la collezione è quella della "
                               "copia di sicurezza ripristinata."),
                true};
    case RestoreSwap::Outcome::RolledBack:
        return {QStringLiteral("Un ripristino interrotto è stato annullato: la collezione è tornata com'era prima "
                               "del ripristino."),
                true};
    case RestoreSwap::Outcome::Failed: break;
    }
    return {QStringLiteral("Attenzione: un ripristino interrotto non ha potuto essere né completato né annullato. "
                           "Accertarsi di possedere i privilegi di scrittura nella cartella del programma e nelle "
                           "sue cartelle, poi riavviare il programma."),
            false};
}

std::optional<QDate> BackupStore::passwordChangedBy(const QString &zipPath) const
{
    QByteArray theirs;
    if (!BackupZip::readEntry(zipPath, BackupContent::PasswordFileName, PasswordFileLargest, &theirs))
        return std::nullopt;
    QFile ours(m_programFolder + BackupContent::PasswordFileName);
    if (RegularFile::open(ours, QIODevice::ReadOnly) && ours.read(PasswordFileLargest + 1) == theirs)
        return std::nullopt;
    const QDateTime created = createdFromName(QFileInfo(zipPath).fileName());
    return created.isValid() ? created.date() : QFileInfo(zipPath).lastModified().date();
}

namespace {

// What a restore takes from a zip, checked whole before anything is touched.
struct RestorePlan {
    std::optional<BackupResult> refusal;  // why the zip is refused, when it is
    QList<int> files;                     // entries to unpack, by index
    QStringList targets;                  // and their paths in the program folder
    QSet<QString> archives;
    QSet<QString> entries;  // every name in the zip, folders included
    QSet<QString> folders{QString()};
    qint64 bytes = 0;
};

RestorePlan planFor(const QString &zipPath)
{
    RestorePlan plan;
    const QString unreadable =
        QStringLiteral("Attenzione: il file \"%1\" non è una copia di sicurezza leggibile.").arg(shown(zipPath));
    QString offending;
    if (!BackupZip::namesFreeOfControls(zipPath, &offending)) {
        plan.refusal = offending.isEmpty() ? failure(unreadable) : refusedEntry(offending);
        return plan;
    }
    QList<BackupZip::Entry> entries;
    if (!BackupZip::entries(zipPath, &entries)) {
        plan.refusal = failure(unreadable);
        return plan;
    }
    for (int i = 0; i < entries.size(); ++i) {
        const BackupZip::Entry &entry = entries[i];
        const BackupContent::Kind kind = BackupContent::classify(entry.name);
        if (!acceptable(entry, kind) || plan.entries.contains(entry.name)) {
            plan.refusal = refusedEntry(entry.name);
            return plan;
        }
        plan.entries.insert(entry.name);
        if (kind == BackupContent::Kind::Folder)
            continue;
        // An archive goes back byte for byte, a partial last card included: readers ignore one.
        if (kind == BackupContent::Kind::Archive)
            plan.archives.insert(entry.name);
        plan.files.append(i);
        plan.targets.append(entry.name);
        plan.folders.insert(folderOf(entry.name));
        plan.bytes += entry.size;
    }
    QByteArray password;
    if (plan.files.isEmpty())
        plan.refusal =
            failure(QStringLiteral("Attenzione: il file \"%1\" non contiene nessun file della collezione.\r\n\r\n")
                        .arg(shown(zipPath))
                    + untouchedText());
    else if (plan.entries.contains(BackupContent::PasswordFileName)
             && (!BackupZip::readEntry(zipPath, BackupContent::PasswordFileName, PasswordFileLargest, &password)
                 || !holdsVerifier(password)))
        plan.refusal = invalidContent(BackupContent::PasswordFileName);
    return plan;
}

}  // namespace

BackupResult BackupStore::restoreLocked(const QString &zipPath, const BackupProgress &progress)
{
    const RestorePlan plan = planFor(zipPath);
    if (plan.refusal)
        return *plan.refusal;
    // Every folder the restore writes to must take a file before anything moves.
    const bool madeFolders =
        QDir().mkpath(CardPhotos::folder(m_programFolder)) && AttachmentFolder(m_programFolder).create();
    // Folders made for the restore go again when it does not take place.
    QStringList made;
    auto dropMade = qScopeGuard([&made] {
        for (auto folder = made.crbegin(); folder != made.crend(); ++folder)
            QDir().rmdir(*folder);
    });
    QStringList ordered = plan.folders.values();
    ordered.sort();
    for (const QString &folder : ordered) {
        const QString blocked = madeFolders ? makeFolders(m_programFolder, folder, made) : QString();
        if (QFileInfo(blocked).isSymLink())
            return failure(QStringLiteral("Attenzione: \"%1\" è un collegamento e non una cartella: il ripristino non "
                                          "scrive attraverso i collegamenti.\r\n\r\n")
                               .arg(shown(blocked))
                           + untouchedText());
        if (!madeFolders || !blocked.isEmpty() || !writable(m_programFolder + folder))
            return failure(QStringLiteral("Attenzione: impossibile scrivere nella cartella \"%1\".\r\n\r\nAccertarsi "
                                          "di possedere i privilegi di scrittura nella cartella del programma.\r\n\r\n")
                               .arg(shown(blocked.isEmpty() ? m_programFolder + folder : blocked + u'/'))
                           + untouchedText());
    }

    // The current state first, so that the restore can itself be undone.
    const BackupResult before = createLocked(progress, zipPath);
    if (!before.ok)
        return failure(QStringLiteral("Attenzione: prima del ripristino non è stato possibile salvare lo stato "
                                      "attuale della collezione, perciò il ripristino non è stato eseguito."
                                      "\r\n\r\n")
                       + before.error);

    // Unpacked whole beside the file each replaces, so that swapping them is a
    // rename within one folder.
    const QString id = QString::number(QRandomGenerator::global()->generate64(), 16);
    QList<RestoreSwap::Move> moves;
    QStringList staged;
    for (qsizetype i = 0; i < plan.targets.size(); ++i) {
        const QString prefix = BackupContent::RestoreStagingPrefix + id + u'-' + QString::number(i);
        moves.append({plan.targets[i], prefix, prefix + QStringLiteral("-prima")});
        staged.append(m_programFolder + folderOf(plan.targets[i]) + prefix);
    }
    auto dropStaged = qScopeGuard([&staged] {
        for (const QString &path : staged)
            QFile::remove(path);
    });
    ProgressMeter meter(progress, plan.bytes);
    QString problem;
    if (!BackupZip::extract(zipPath, plan.files, staged, meter, &problem)) {
        if (meter.cancelled())
            return failure(QStringLiteral("Il ripristino è stato annullato; nessun file è stato modificato."));
        return failure(QStringLiteral("Attenzione: impossibile estrarre \"%1\" dalla copia di sicurezza: il file è "
                                      "danneggiato oppure il disco è pieno.\r\n\r\n")
                           .arg(problem.isEmpty() ? shown(zipPath) : problem)
                       + untouchedText());
    }

    // The collection becomes the backup's: archives, photos and attachments
    // made since are put aside (they are in the backup just taken), so that a
    // card numbered again later never finds the photo of a card undone here.
    for (const BackupContent::Item &item : BackupContent::collect(m_programFolder)) {
        if (item.kind != BackupContent::Kind::PasswordFile && !plan.entries.contains(item.entry))
            moves.append(
                {item.entry, QString(),
                 BackupContent::RestoreStagingPrefix + id + QStringLiteral("-via-") + QString::number(moves.size())});
    }

    QString failedPath;
    const RestoreSwap::Outcome outcome = RestoreSwap::carryOut(m_programFolder, journalPath(), moves, &failedPath);
    if (outcome == RestoreSwap::Outcome::Done) {
        dropStaged.dismiss();
        dropMade.dismiss();
        return {true, before.path, QString()};
    }
    if (outcome == RestoreSwap::Outcome::RolledBack)
        return failure(
            QStringLiteral("Attenzione: il ripristino non è riuscito su \"%1\".\r\n\r\n").arg(shown(failedPath))
            + untouchedText());
    // Staged files stay, and their folders: the journal needs them to finish the rollback at the next start.
    dropStaged.dismiss();
    dropMade.dismiss();
    return failure(QStringLiteral("Attenzione: il ripristino si è interrotto su \"%1\" e non tutti i file sono tornati "
                                  "come prima.\r\n\r\nIl programma riproverà al prossimo avvio; lo stato precedente "
                                  "della collezione è nella copia di sicurezza \"%2\".")
                       .arg(shown(failedPath), QFileInfo(before.path).fileName()));
}

QStringList BackupStore::archivesRemovedBy(const QString &zipPath) const
{
    // A zip the restore refuses removes nothing.
    const RestorePlan plan = planFor(zipPath);
    if (plan.refusal)
        return {};
    QStringList removed;
    for (const QString &name : currentArchives(m_programFolder)) {
        if (!plan.archives.contains(name))
            removed.append(name);
    }
    return removed;
}

namespace {

// Reads `file` from its start in blocks into `block`, until `sink` says no;
// false on a read error.
template <typename Sink>
bool readBlocks(QFile &file, Sink &&sink)
{
    if (!file.seek(0))
        return false;
    QByteArray block(CopyBlock, Qt::Uninitialized);
    for (;;) {
        const qint64 n = file.read(block.data(), CopyBlock);
        if (n < 0)
            return false;
        if (n == 0 || !sink(QByteArrayView(block.constData(), n)))
            return true;
    }
}

// Whether `copy` holds exactly the bytes of `original`, as the disk gives
// them back: the copy's pages are dropped from the cache first, so they are
// read from the disk and not from the memory that wrote them.
bool sameBytes(QFile &original, const QString &copy, ProgressMeter &meter)
{
    QFile written(copy);
    if (!RegularFile::open(written, QIODevice::ReadOnly) || written.size() != original.size())
        return false;
    ::posix_fadvise(written.handle(), 0, 0, POSIX_FADV_DONTNEED);
    QByteArray other(CopyBlock, Qt::Uninitialized);
    bool same = true;
    const bool read = readBlocks(original, [&](QByteArrayView block) {
        same = written.read(other.data(), block.size()) == block.size()
               && std::memcmp(other.constData(), block.data(), size_t(block.size())) == 0
               && meter.advance(block.size());
        return same;
    });
    return read && same && written.read(other.data(), 1) == 0;
}

}  // namespace

BackupResult BackupStore::copyTo(const QString &backupPath, const QString &folder, const BackupProgress &progress) const
{
    const QString name = QFileInfo(backupPath).fileName();
    const QString target = QDir(folder).absoluteFilePath(name);
    const QString shownFolder = shown(QDir(folder).absolutePath());
    if (QFileInfo(folder).canonicalFilePath() == QFileInfo(backupPath).canonicalPath())
        return failure(
            QStringLiteral("Attenzione: la copia di sicurezza \"%1\" si trova già nella cartella \"%2\".\r\n\r\n"
                           "Scegliere un'altra cartella, per esempio su un disco esterno.")
                .arg(name, shownFolder));
    QFile source(backupPath);
    if (!RegularFile::open(source, QIODevice::ReadOnly))
        return failure(
            QStringLiteral("Attenzione: impossibile leggere la copia di sicurezza \"%1\".").arg(shown(backupPath)));

    // Written and read back once.
    ProgressMeter meter(progress, 2 * source.size());
    const QString temporary = QDir(folder).absoluteFilePath(
        TemporaryStart + QString::number(QRandomGenerator::global()->generate64(), 16) + TemporaryEnd);
    auto dropTemporary = qScopeGuard([&temporary] { QFile::remove(temporary); });
    const QString cancelled = QStringLiteral("Il salvataggio della copia di sicurezza è stato annullato.");
    CheckedFile out(temporary);
    const bool written =
        out.open()
        && readBlocks(source, [&](QByteArrayView block) { return out.write(block) && meter.advance(block.size()); })
        && !meter.cancelled() && out.commit();
    if (!written) {
        if (meter.cancelled())
            return failure(cancelled);
        if (source.error() != QFileDevice::NoError)
            return failure(
                QStringLiteral("Attenzione: impossibile leggere la copia di sicurezza \"%1\".").arg(shown(backupPath)));
        return failure(QStringLiteral("Attenzione: impossibile scrivere la copia di sicurezza nella cartella \"%1\"."
                                      "\r\n\r\nAccertarsi che il disco non sia pieno e di possedere i privilegi di "
                                      "scrittura nella cartella scelta.")
                           .arg(shownFolder));
    }
    if (!sameBytes(source, temporary, meter)) {
        if (meter.cancelled())
            return failure(cancelled);
        return failure(QStringLiteral("Attenzione: la copia scritta nella cartella \"%1\" non è risultata uguale alla "
                                      "copia di sicurezza alla rilettura ed è stata scartata.\r\n\r\nIl disco potrebbe "
                                      "essere pieno o danneggiato.")
                           .arg(shownFolder));
    }
    // Only a whole, verified copy takes the name; the one it replaces stays until then.
    if (::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(target).constData()) != 0)
        return failure(QStringLiteral("Attenzione: impossibile dare il nome \"%1\" alla copia nella cartella \"%2\".")
                           .arg(name, shownFolder));
    dropTemporary.dismiss();
    DiskSync::folder(QDir(folder).absolutePath());
    return {true, target, QString()};
}
