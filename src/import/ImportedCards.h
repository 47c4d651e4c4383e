#pragma once

#include <QByteArrayView>
#include <QList>
#include <QString>

// The cards one import appended to an archive, and taking them back out. That
// is done only while they are still the archive's last cards as the import
// wrote them, and while none of them has a photo file, which the card given
// the same number later would otherwise inherit.
class ImportedCards {
public:
    enum class Undo {
        Done,
        AddedDuring,     // another program appended cards between two of the import's
        AddedSince,      // the archive holds more cards than the import left
        ArchiveChanged,  // it holds fewer
        CardChanged,     // an imported card was saved with other contents
        HasPhoto,        // an imported card has a photo file
    };
    struct Outcome {
        Undo undo;
        qint64 card = 0;  // the card that stands in the way
    };

    explicit ImportedCards(const QString &archivePath = QString()) : m_archivePath(archivePath) {}

    // `records` went in as cards `first`, `first + 1`...
    void add(qint64 first, QByteArrayView records);

    bool isEmpty() const { return m_fingerprints.isEmpty(); }
    qint64 count() const { return m_fingerprints.size(); }
    qint64 first() const { return m_first; }
    qint64 last() const { return m_first + count() - 1; }

    // Takes the archive back to the cards it had before the import, under its
    // append lock, or says why not and changes nothing. The photos are looked
    // for in the program folder's photo folder under the archive's name.
    // Throws ArchiveAccessError when the archive cannot be read or cut.
    Outcome undo(const QString &programFolder, const QString &archiveName) const;

private:
    // What a card holds, all fields as the archive gives them back: the same
    // card saved again from a reused buffer keeps it.
    static size_t fingerprint(QByteArrayView record);

    QString m_archivePath;
    qint64 m_first = 0;
    bool m_contiguous = true;
    QList<size_t> m_fingerprints;
};
