/*
 * Keeps a fingerprint for the cards an import appends and uses them to take those cards off the
 * end of the archive again. add() gathers the fingerprints batch by batch as the import goes on.
 * undo() first checks what it can without the archive, then lets the archive compare its cards
 * with the fingerprints and turns the answer into an Outcome.
 */
#include "import/ImportedCards.h"

#include "storage/CardPhotos.h"
#include "storage/TArchivio.h"
#include "storage/TScheda.h"

#include <QDir>
#include <QFileInfo>
#include <QHashFunctions>

void ImportedCards::add(qint64 first, QByteArrayView records)
{
    if (records.isEmpty())
        return;
    if (isEmpty())
        m_first = first;
    else if (first != last() + 1)
        m_contiguous = false;
    // A tail shorter than RecordSize makes no card and gets no fingerprint.
    for (qsizetype at = 0; at + TScheda::RecordSize <= records.size(); at += TScheda::RecordSize)
        m_fingerprints.append(fingerprint(records.sliced(at, TScheda::RecordSize)));
}

size_t ImportedCards::fingerprint(QByteArrayView record)
{
    // Each field seeds the next, so that moving text from one field to another changes it.
    size_t hash = 0;
    for (int f = 0; f < TScheda::FieldCount; ++f)
        hash = qHash(TScheda::fieldBytes(record.constData(), TScheda::Field(f)), hash ^ size_t(f));
    return hash;
}

ImportedCards::Outcome ImportedCards::undo(const QString &programFolder, const QString &archiveName) const
{
    if (isEmpty())
        return {Undo::Done};
    if (!m_contiguous)
        return {Undo::AddedDuring};
    const QStringList photos =
        QDir(CardPhotos::folder(programFolder)).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    qint64 withPhoto = 0;
    for (const QString &name : photos) {
        const qint64 card = CardPhotos::cardNumberOf(archiveName, name);
        // The files come sorted by name, so the lowest card number is searched for; 0 means none
        // found yet.
        if (card >= first() && card <= last() && (withPhoto == 0 || card < withPhoto))
            withPhoto = card;
    }
    if (withPhoto > 0)
        return {Undo::HasPhoto, withPhoto};

    // An archive removed since is not made again, empty.
    if (!QFileInfo::exists(m_archivePath))
        return {Undo::ArchiveChanged};
    TArchivio archive;
    archive.OpenOrCreate(m_archivePath);
    qint64 changed = 0;
    // For cards 11 to 15 this passes 10 as the cards to keep and 15 as the last one; card 13 is
    // compared with fingerprint 2.
    const TArchivio::Removal removal = archive.RemoveLastCards(first() - 1, last(), [&](qint64 n, QByteArrayView r) {
        if (fingerprint(r) == m_fingerprints[n - first()])
            return true;
        changed = n;
        return false;
    });
    const qint64 cards = archive.Count();
    archive.Close();
    switch (removal) {
    case TArchivio::Removal::Removed: return {Undo::Done};
    case TArchivio::Removal::OtherCount: return {cards > last() ? Undo::AddedSince : Undo::ArchiveChanged};
    case TArchivio::Removal::Refused: break;
    }
    return {Undo::CardChanged, changed};
}
