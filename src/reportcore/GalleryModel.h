#pragma once

#include "storage/Thumbnail.h"
#include "storage/ThumbnailCache.h"
#include "storage/ThumbnailLoader.h"

class TArchivio;

#include <QAbstractListModel>
#include <QByteArray>
#include <QHash>
#include <QString>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

// The cards of an archive as gallery cells: the photo of one side as a
// thumbnail, a caption (number, denomination, year, country) and the for-sale
// mark. The archive is read once in large blocks and only the caption's bytes
// are kept, so 100,000 cards cost a few megabytes. The first block is read
// at once and the rest on a thread of its own, so a first screen does not
// wait for the whole archive. Thumbnails are asked for
// only for the cells on screen or about to be, newest first, and each arrival
// updates its own cell alone.
class GalleryModel final : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        NumberRole = Qt::UserRole + 1,  // qint64
        ForSaleRole,                    // bool: the flag is not "No", as the for-sale list reads it
        ThumbnailRole,                  // QImage, null until it arrives or when there is none
        PhotoStatusRole,                // int: a Thumbnail::Status, or -1 while it is awaited
        DenominationRole,
        YearRole,
        CountryRole,
    };
    enum class Side { Front, Back };

    explicit GalleryModel(const QString &programFolder, QObject *parent = nullptr);
    ~GalleryModel() override;

    // Reads the archive's cards, read-only; with `only`, just the cards of
    // those numbers (a list's cards): the first block before returning, the
    // rest on the reader's thread, appended as it is read, then loaded().
    // Throws ArchiveAccessError when the archive cannot be opened or its
    // first block read; the model is then empty. A failure later is told by
    // loadFailed().
    void load(const QString &archivePath, const QString &archiveName, const std::vector<qint64> *only = nullptr);
    bool isLoading() const { return m_reader.joinable(); }
    // Waits for the cards still being read and appends them: every card is then held.
    void finishLoading();

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    // Keeps the cards whose denomination, year or country holds `text`,
    // whatever the case; an empty text keeps every card.
    void setFilter(const QString &text);
    void setSide(Side side);
    Side side() const { return m_side; }
    void setThumbnailSize(ThumbnailSize size);
    ThumbnailSize thumbnailSize() const { return m_size; }

    // The cells from `first` to `last` are on screen: their thumbnails are
    // asked for, the first last so that it comes first, then `ahead` cells
    // beyond each end; awaited ones outside that stretch are taken back.
    void setVisibleRows(int first, int last, int ahead);

    // The row of a card, or -1 when it is not shown.
    int rowOf(qint64 number) const;
    qint64 numberAt(int row) const;
    QString photoPath(int row) const;

    // Cells whose thumbnails were asked for and have not arrived.
    int awaited() const { return int(m_awaited.size()); }
    ThumbnailLoader &loader() { return m_loader; }

signals:
    void loaded();
    void loadFailed();

private:
    struct Card {
        qint64 number;
        quint32 text;  // where its caption bytes start in m_text
        quint8 denomination;
        quint8 year;
        quint8 country;
        bool forSale;
    };
    struct Part {
        std::vector<Card> cards;
        QByteArray text;
    };
    static void scan(TArchivio &archive, qint64 first, qint64 last, const std::vector<qint64> &wanted, bool only,
                     Part &into);
    void readRest(const QString &archivePath, qint64 first, qint64 last, std::vector<qint64> wanted, bool only);
    void stopReading();
    void takeRead();
    void append(Part &&part, bool insideReset);
    bool matchesFilter(const Card &card) const;
    QByteArrayView fieldBytes(const Card &card, int which) const;
    QString fieldText(const Card &card, int which) const;
    void request(int row) const;
    void arrived(const QString &path, ThumbnailSize size);

    const QString m_programFolder;
    ThumbnailLoader m_loader;
    QString m_archiveName;
    std::vector<Card> m_cards;  // in file order
    QByteArray m_text;          // Windows-1252, trimmed fields one after another
    std::vector<int> m_rows;    // the cards shown, in file order
    QByteArray m_filter;        // Windows-1252, folded
    Side m_side = Side::Front;
    ThumbnailSize m_size = ThumbnailSize::Large;
    // Thumbnails asked for and not arrived yet, by photo path: their card's number.
    mutable QHash<QString, qint64> m_awaited;

    // The background reading: parts read and not yet taken, guarded by m_readMutex.
    std::thread m_reader;
    std::atomic_bool m_stopReading = false;
    std::mutex m_readMutex;
    std::vector<Part> m_read;
    enum class ReadEnd { Running, Complete, Failed } m_readEnd = ReadEnd::Running;
};
