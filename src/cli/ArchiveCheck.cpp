/*
 * Collects what is out of order in one archive and its photos, without writing anything. run
 * counts the cards, has the raw records checked one by one, then compares the photo names with
 * that count and asks for the journal's state; clean sums the findings up.
 */
#include "cli/ArchiveCheck.h"

#include "reportcore/CardBlocks.h"
#include "storage/CardPhotos.h"
#include "storage/RewriteJournal.h"
#include "storage/TArchivio.h"

#include <QDir>
#include <QFileInfo>

ArchiveCheck ArchiveCheck::run(const QString &programFolder, const QString &archiveFile, const QString &archiveName)
{
    ArchiveCheck check;
    TArchivio archive;
    archive.OpenForReading(archiveFile);
    check.cards = archive.Count();
    // A file of two records and 5 more bytes gives 5; one that ends on a record boundary gives 0.
    check.trailingBytes = QFileInfo(archiveFile).size() - check.cards * TScheda::RecordSize;
    CardBlocks::forEachCard(archive, 1, check.cards,
                            [&](const char *record, qint64 number) { check.checkCard(record, number); });
    if (archive.position() < check.cards)
        throw ArchiveAccessError();  // the file shrank while it was read
    archive.Close();
    check.findStrayPhotos(programFolder, archiveName);
    if (RewriteJournal::state(archiveFile) == RewriteJournal::State::NotAFile)
        check.blockedJournal = QFileInfo(RewriteJournal::pathFor(archiveFile)).fileName();
    return check;
}

bool ArchiveCheck::clean() const
{
    return trailingBytes == 0 && longFields.isEmpty() && oddFlags.isEmpty() && strayPhotos.isEmpty()
           && blockedJournal.isEmpty();
}

void ArchiveCheck::checkCard(const char *record, qint64 number)
{
    for (int f = 0; f < TScheda::FieldCount; ++f) {
        const FieldDef &def = TScheda::Fields[f];
        // Read as unsigned: as a signed char a length byte of 200 would be -56 and pass the
        // comparison with the capacity.
        const int length = quint8(record[def.offset]);
        if (length > def.capacity)
            longFields.append({number, TScheda::Field(f), length});
    }
    const TScheda card(QByteArray(record, TScheda::RecordSize));
    if (card.forSale() == TScheda::Flag::Other)
        oddFlags.append({number, card.text(TScheda::InVendita)});
}

void ArchiveCheck::findStrayPhotos(const QString &programFolder, const QString &archiveName)
{
    const QStringList names =
        QDir(CardPhotos::folder(programFolder)).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString &name : names) {
        // Measured against `cards`, so run must have set the count before it calls this.
        if (CardPhotos::cardNumberOf(archiveName, name) > cards)
            strayPhotos.append(name);
    }
}
