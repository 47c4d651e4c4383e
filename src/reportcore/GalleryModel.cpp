/*
 * Keeps the captions of an archive's cards in compact form and shows them, with their thumbnails,
 * as list cells. A shown row is an index into m_cards, and each card points to its caption bytes
 * in m_text. load() reads the first block itself and leaves the rest to a reader thread, which
 * puts finished parts in m_read under the mutex and queues takeRead(); that appends them on the
 * model's thread, so the reader does not touch the cards or rows. Thumbnail requests are noted in
 * m_awaited and forgotten whenever the archive, filter, side or size changes.
 */
#include "reportcore/GalleryModel.h"

#include "reportcore/CardBlocks.h"
#include "storage/CardPhotos.h"
#include "storage/Cp1252.h"
#include "storage/TArchivio.h"
#include "storage/TScheda.h"

#include <QImage>

#include <algorithm>
#include <array>

#include <sys/resource.h>
#include <unistd.h>

namespace {

// Linux gives each thread a niceness of its own.
constexpr int ReaderNiceness = 10;

// The caption's fields, in the order their bytes are kept.
constexpr std::array<TScheda::Field, 3> CaptionFields{TScheda::Denominazione, TScheda::Anno, TScheda::Paese};

// Compared folded, "È" finds "è" as "E" finds "e".
QByteArray folded(QByteArrayView bytes)
{
    // Folding maps one byte to one byte, so the length stays the same.
    QByteArray out(bytes.size(), Qt::Uninitialized);
    std::transform(bytes.cbegin(), bytes.cend(), out.begin(), Cp1252::foldCase);
    return out;
}

}  // namespace

GalleryModel::GalleryModel(const QString &programFolder, QObject *parent)
    : QAbstractListModel(parent), m_programFolder(programFolder), m_loader(ThumbnailCache(programFolder))
{
    // The thumbnail itself is ignored here: arrived() announces the change, and the view fetches
    // the image through data().
    connect(&m_loader, &ThumbnailLoader::ready, this,
            [this](const QString &path, ThumbnailSize size, const Thumbnail &) { arrived(path, size); });
}

// The reader uses this object's members, and destroying a std::thread that is still joinable ends
// the program, so it is joined first.
GalleryModel::~GalleryModel()
{
    stopReading();
}

// Adds the cards from `first` to `last` to the part, or with `only` just those listed in `wanted`,
// which must be sorted ascending. It touches no member of the model, so both threads can use it,
// each with its own archive object and part.
void GalleryModel::scan(TArchivio &archive, qint64 first, qint64 last, const std::vector<qint64> &wanted, bool only,
                        Part &into)
{
    if (only) {
        // Narrows the reading to the span of the wanted numbers: for 40 and 90 out of 1 to 1000,
        // cards 40 to 90 are read. An empty list makes `last` 0, below `first`.
        first = std::max(first, wanted.empty() ? last + 1 : wanted.front());
        last = std::min(last, wanted.empty() ? 0 : wanted.back());
    }
    auto next = wanted.cbegin();
    CardBlocks::forEachCard(archive, first, last, [&](const char *record, qint64 number) {
        if (only) {
            // Card numbers rise, so the search goes on from the last position instead of starting
            // over. A number listed twice still gives one card, as each record is visited once.
            next = std::lower_bound(next, wanted.cend(), number);
            if (next == wanted.cend() || *next != number)
                return;
        }
        // The text position counts from the start of this part; append() shifts it to its place in
        // m_text.
        Card card{number, quint32(into.text.size()),
                  0,      0,
                  0,      TScheda::fieldBytes(record, TScheda::InVendita) != QByteArrayView("No")};
        // Same order as CaptionFields; fieldBytes() relies on it as well.
        quint8 *lengths[] = {&card.denomination, &card.year, &card.country};
        for (size_t i = 0; i < CaptionFields.size(); ++i) {
            const QByteArrayView bytes = TScheda::fieldBytes(record, CaptionFields[i]);
            *lengths[i] = quint8(bytes.size());
            into.text.append(bytes);
        }
        into.cards.push_back(card);
    });
}

// The model is reset around the first block, while later parts arrive as inserted rows. If opening
// or reading fails here, no reader has been started and the model stays empty.
void GalleryModel::load(const QString &archivePath, const QString &archiveName, const std::vector<qint64> *only)
{
    // Comes first, so that no part of the previous archive can be appended to the new one.
    stopReading();
    beginResetModel();
    m_loader.dropAll();
    m_awaited.clear();
    m_archiveName = archiveName;
    m_cards.clear();
    m_text.clear();
    m_rows.clear();
    std::vector<qint64> wanted;
    if (only) {
        // Sorted in a copy, because scan() searches it by halves and the caller's list may be in
        // any order; the copy later moves to the reader.
        wanted = *only;
        std::sort(wanted.begin(), wanted.end());
    }
    Part first;
    qint64 count = 0;
    try {
        TArchivio archive;
        archive.Open(archivePath, ArchiveOpening::ForReading);
        count = archive.Count();
        scan(archive, 1, std::min(count, CardBlocks::CardsPerBlock), wanted, only, first);
        archive.Close();
    } catch (const ArchiveAccessError &) {
        // The reset must be closed before the exception leaves, or the views would stay in the
        // middle of it.
        endResetModel();
        throw;
    }
    append(std::move(first), true);
    endResetModel();
    // With a list, reading ends at its highest number: if that lies in the first block, no thread
    // is started and everything is held on return.
    const qint64 last = only ? std::min(count, wanted.empty() ? 0 : wanted.back()) : count;
    if (last > CardBlocks::CardsPerBlock) {
        // Set before the thread starts, so no lock is needed, and a stop flag left from an earlier
        // reading cannot end the new one at once.
        m_readEnd = ReadEnd::Running;
        m_stopReading = false;
        // std::thread copies its arguments, so the path that readRest takes by reference is the
        // thread's own copy and outlives this call.
        m_reader = std::thread(&GalleryModel::readRest, this, archivePath, CardBlocks::CardsPerBlock + 1, last,
                               std::move(wanted), only != nullptr);
    } else {
        m_cards.shrink_to_fit();
        m_text.squeeze();
    }
}

// On the reader's thread: the rest of the archive in parts, each handed over as soon as it is read.
void GalleryModel::readRest(const QString &archivePath, qint64 first, qint64 last, std::vector<qint64> wanted,
                            bool only)
{
    // About 30 MB of archive: a few parts for 100,000 cards, each quick to lay out.
    constexpr qint64 CardsPerPart = 32 * CardBlocks::CardsPerBlock;
    // Behind the thumbnails of the first screen, which want both cores; alone, it has them all the same.
    ::setpriority(PRIO_PROCESS, pid_t(::gettid()), ReaderNiceness);
    ReadEnd end = ReadEnd::Complete;
    try {
        TArchivio archive;
        archive.Open(archivePath, ArchiveOpening::ForReading);
        // The stop flag is looked at between parts, so stopping waits for the part in progress.
        // Each part ends just before the next one's first card.
        for (qint64 from = first; from <= last && !m_stopReading; from += CardsPerPart) {
            Part part;
            scan(archive, from, std::min(last, from + CardsPerPart - 1), wanted, only, part);
            // Locked only after the part has been read, so takeRead() does not wait for the disk.
            const std::lock_guard lock(m_readMutex);
            m_read.push_back(std::move(part));
            QMetaObject::invokeMethod(this, &GalleryModel::takeRead, Qt::QueuedConnection);
        }
        archive.Close();
    } catch (const ArchiveAccessError &) {
        end = ReadEnd::Failed;
    }
    // The end is set after the last part was pushed: whoever sees it under the lock also finds all
    // remaining parts in m_read.
    const std::lock_guard lock(m_readMutex);
    m_readEnd = end;
    QMetaObject::invokeMethod(this, &GalleryModel::takeRead, Qt::QueuedConnection);
}

// Runs on the model's thread, queued by the reader or called by finishLoading(). One call takes
// all the parts waiting, so a later queued call may find none and simply returns.
void GalleryModel::takeRead()
{
    std::vector<Part> parts;
    ReadEnd end;
    {
        // The lock covers just the swap; appending and notifying the views happen outside it, so
        // the reader can go on meanwhile.
        const std::lock_guard lock(m_readMutex);
        parts.swap(m_read);
        end = std::exchange(m_readEnd, ReadEnd::Running);  // told once
    }
    for (Part &part : parts)
        append(std::move(part), false);
    if (end == ReadEnd::Running)
        return;
    // Once the end has been told, the reader has nothing left but to return, so this wait is
    // short. After finishLoading() the thread is already joined, and joining again would throw.
    if (m_reader.joinable())
        m_reader.join();
    // Nothing more will be appended, so the spare room from growing is given back.
    m_cards.shrink_to_fit();
    m_text.squeeze();
    if (end == ReadEnd::Failed)
        emit loadFailed();
    else
        emit loaded();
}

// Calls takeRead() directly instead of waiting for the event loop, so loaded() or loadFailed() is
// emitted before this returns. The calls still queued then find no parts and the end back at
// Running, and do nothing.
void GalleryModel::finishLoading()
{
    if (!m_reader.joinable())
        return;
    m_reader.join();
    takeRead();
}

// Parts still queued for the model are dropped with the reading.
void GalleryModel::stopReading()
{
    if (m_reader.joinable()) {
        m_stopReading = true;
        m_reader.join();
    }
    // With the parts gone and the end back at Running, takeRead() calls left in the event queue
    // have nothing to append or announce.
    const std::lock_guard lock(m_readMutex);
    m_read.clear();
    m_readEnd = ReadEnd::Running;
}

// The part's cards follow those held, in file order.
void GalleryModel::append(Part &&part, bool insideReset)
{
    if (part.cards.empty())
        return;
    // Taken before the part's text is appended: with 5000 bytes held, a card at 120 in its part
    // ends up at 5120.
    const quint32 shift = quint32(m_text.size());
    const size_t firstCard = m_cards.size();
    m_cards.reserve(firstCard + part.cards.size());
    for (Card card : part.cards) {
        card.text += shift;
        m_cards.push_back(card);
    }
    // Must come before the filter below, which reads the new cards' captions from m_text.
    m_text.append(part.text);
    std::vector<int> shown;
    for (size_t i = firstCard; i < m_cards.size(); ++i) {
        if (matchesFilter(m_cards[i]))
            shown.push_back(int(i));
    }
    // The cards stay held even when the filter hides them all, so a later filter can show them. An
    // empty range must not be announced to the views.
    if (shown.empty())
        return;
    // The new rows go at the end: with 300 shown and 20 added, rows 300 to 319 are announced.
    // Inside load() the reset already covers them.
    if (!insideReset)
        beginInsertRows(QModelIndex(), int(m_rows.size()), int(m_rows.size() + shown.size()) - 1);
    m_rows.insert(m_rows.end(), shown.cbegin(), shown.cend());
    if (!insideReset)
        endInsertRows();
}

int GalleryModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

// `which` is a position in CaptionFields, 0 to 2. For a card at 5120 with lengths 7, 4 and 6,
// field 2 is the 6 bytes from 5131.
QByteArrayView GalleryModel::fieldBytes(const Card &card, int which) const
{
    qsizetype start = card.text;
    const quint8 lengths[] = {card.denomination, card.year, card.country};
    for (int i = 0; i < which; ++i)
        start += lengths[i];
    return QByteArrayView(m_text).sliced(start, lengths[which]);
}

QString GalleryModel::fieldText(const Card &card, int which) const
{
    return Cp1252::decode(fieldBytes(card, which));
}

QVariant GalleryModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const Card &card = m_cards[size_t(m_rows[size_t(index.row())])];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole: {
        // Empty fields are left out, so no separator stands alone: card 12 with "10 lire", no year
        // and "Italia" reads "12 · 10 lire · Italia".
        QStringList parts{QString::number(card.number)};
        for (int i = 0; i < int(CaptionFields.size()); ++i) {
            const QString text = fieldText(card, i);
            if (!text.isEmpty())
                parts << text;
        }
        return parts.join(QStringLiteral(" · "));
    }
    case NumberRole: return card.number;
    case ForSaleRole: return card.forSale;
    case DenominationRole: return fieldText(card, 0);
    case YearRole: return fieldText(card, 1);
    case CountryRole: return fieldText(card, 2);
    case ThumbnailRole:
    case PhotoStatusRole: {
        // Asked while its cell is painted: a cell on screen.
        const QString path = photoPath(index.row());
        // When the thumbnail is not held, it is asked for and a placeholder is returned at once;
        // the dataChanged from arrived() makes the view ask again. Painting therefore does not
        // wait for the photo.
        const std::optional<Thumbnail> held = m_loader.cached(path, m_size);
        if (!held) {
            request(index.row());
            return role == ThumbnailRole ? QVariant(QImage()) : QVariant(-1);
        }
        return role == ThumbnailRole ? QVariant(held->image) : QVariant(int(held->status));
    }
    default: return {};
    }
}

QString GalleryModel::photoPath(int row) const
{
    const QString number = QString::number(numberAt(row));
    return m_side == Side::Front ? CardPhotos::frontPath(m_programFolder, m_archiveName, number)
                                 : CardPhotos::backPath(m_programFolder, m_archiveName, number);
}

// Returns 0 for a row out of range, which is no card's number, as reading starts at card 1.
qint64 GalleryModel::numberAt(int row) const
{
    return row >= 0 && row < rowCount() ? m_cards[size_t(m_rows[size_t(row)])].number : 0;
}

// A binary search, which works only while m_rows stays in file order; append() and setFilter()
// both keep it so.
int GalleryModel::rowOf(qint64 number) const
{
    // Both the cards and the rows are in file order, which is the order of their numbers.
    const auto found = std::lower_bound(m_rows.cbegin(), m_rows.cend(), number,
                                        [this](int card, qint64 n) { return m_cards[size_t(card)].number < n; });
    if (found == m_rows.cend() || m_cards[size_t(*found)].number != number)
        return -1;
    return int(found - m_rows.cbegin());
}

// Const because data() calls it while painting, hence the cast here and the mutable m_awaited. The
// path is noted only when the loader does not already have the thumbnail.
void GalleryModel::request(int row) const
{
    const QString path = photoPath(row);
    auto *loader = const_cast<ThumbnailLoader *>(&m_loader);
    if (loader->thumbnail(path, m_size))
        return;  // held after all
    m_awaited.insert(path, numberAt(row));
}

void GalleryModel::arrived(const QString &path, ThumbnailSize size)
{
    // A thumbnail of the size shown before may still come in after a change; it no longer belongs
    // to any cell.
    if (size != m_size)
        return;
    const auto awaited = m_awaited.constFind(path);
    if (awaited == m_awaited.cend())
        return;
    // The card's number was noted rather than its row, so the row is looked up now; -1 means the
    // card is not shown.
    const int row = rowOf(*awaited);
    m_awaited.erase(awaited);
    if (row >= 0 && photoPath(row) == path) {
        const QModelIndex cell = index(row);
        emit dataChanged(cell, cell, {ThumbnailRole, PhotoStatusRole});
    }
}

// With 100 rows, 20 to 29 on screen and `ahead` 10, the stretch is 10 to 39. Rows 39 down to 30
// are asked for first, then 10 to 19, then 29 down to 20, so that row 20, asked for last, is
// served first.
void GalleryModel::setVisibleRows(int first, int last, int ahead)
{
    const int from = std::max(0, first - ahead);
    const int to = std::min(rowCount() - 1, last + ahead);
    for (auto it = m_awaited.begin(); it != m_awaited.end();) {
        const int row = rowOf(it.value());
        // A card no longer shown has row -1, which is below `from`, so its request is taken back
        // too.
        if (row < from || row > to) {
            m_loader.drop(it.key(), m_size);
            // Erasing returns the next entry, so the iterator is advanced only in the other
            // branch.
            it = m_awaited.erase(it);
        } else {
            ++it;
        }
    }
    const auto ask = [this](int row) {
        if (!m_loader.cached(photoPath(row), m_size))
            request(row);
    };
    // The newest request is served first: the cells further away are asked for first.
    for (int row = to; row > std::min(last, to); --row)
        ask(row);
    for (int row = from; row < std::max(first, from); ++row)
        ask(row);
    for (int row = std::min(last, to); row >= std::max(first, from); --row)
        ask(row);
}

// Searched field by field, so a match never spans two of them.
bool GalleryModel::matchesFilter(const Card &card) const
{
    if (m_filter.isEmpty())
        return true;
    std::array<char, 255> lowered;  // a field's length is a byte
    for (int which = 0; which < int(CaptionFields.size()); ++which) {
        const QByteArrayView field = fieldBytes(card, which);
        std::transform(field.cbegin(), field.cend(), lowered.begin(), Cp1252::foldCase);
        // Only the field's own length is searched; beyond it the buffer may still hold bytes of a
        // longer field before it.
        if (QByteArrayView(lowered.data(), field.size()).contains(m_filter))
            return true;
    }
    return false;
}

void GalleryModel::setFilter(const QString &text)
{
    // Encoded and folded like the captions, so the search compares plain bytes. "LIRA" after
    // "lira" gives the same needle and changes nothing.
    const QByteArray needle = folded(Cp1252::encode(text.trimmed()));
    if (needle == m_filter)
        return;
    beginResetModel();
    m_loader.dropAll();
    m_awaited.clear();
    // Set before the rows are rebuilt, as matchesFilter() reads it. Parts that arrive later go
    // through the same filter in append().
    m_filter = needle;
    m_rows.clear();
    for (size_t i = 0; i < m_cards.size(); ++i) {
        if (matchesFilter(m_cards[i]))
            m_rows.push_back(int(i));
    }
    endResetModel();
}

// The awaited paths belong to the old side, so they are dropped before the switch. The captions do
// not change, so only the photo roles are announced, and only when there are rows to name.
void GalleryModel::setSide(Side side)
{
    if (side == m_side)
        return;
    m_loader.dropAll();
    m_awaited.clear();
    m_side = side;
    if (rowCount() > 0)
        emit dataChanged(index(0), index(rowCount() - 1), {ThumbnailRole, PhotoStatusRole});
}

// The cards and captions stay; the views ask again for the photos, which are now looked up and
// requested at the new size.
void GalleryModel::setThumbnailSize(ThumbnailSize size)
{
    if (size == m_size)
        return;
    m_loader.dropAll();
    m_awaited.clear();
    m_size = size;
    if (rowCount() > 0)
        emit dataChanged(index(0), index(rowCount() - 1), {ThumbnailRole, PhotoStatusRole});
}
