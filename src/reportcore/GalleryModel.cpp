#include "reportcore/GalleryModel.h"

#include "reportcore/CardBlocks.h"
#include "storage/CardPhotos.h"
#include "storage/Cp1252.h"
#include "storage/TArchivio.h"
#include "storage/TScheda.h"

#include <QImage>

#include <algorithm>
#include <array>

namespace {

// The caption's fields, in the order their bytes are kept.
constexpr std::array<TScheda::Field, 3> CaptionFields{TScheda::Denominazione, TScheda::Anno, TScheda::Paese};

// Compared folded, "È" finds "è" as "E" finds "e".
QByteArray folded(QByteArrayView bytes)
{
    QByteArray out(bytes.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i)
        out[i] = Cp1252::foldCase(bytes[i]);
    return out;
}

}  // namespace

GalleryModel::GalleryModel(const QString &programFolder, QObject *parent)
    : QAbstractListModel(parent), m_programFolder(programFolder), m_loader(ThumbnailCache(programFolder))
{
    connect(&m_loader, &ThumbnailLoader::ready, this,
            [this](const QString &path, ThumbnailSize size, const Thumbnail &) { arrived(path, size); });
}

void GalleryModel::load(const QString &archivePath, const QString &archiveName, const std::vector<qint64> *only)
{
    beginResetModel();
    m_loader.dropAll();
    m_awaited.clear();
    m_archiveName = archiveName;
    m_cards.clear();
    m_text.clear();
    m_rows.clear();
    std::vector<qint64> wanted;
    if (only) {
        wanted = *only;
        std::sort(wanted.begin(), wanted.end());
    }
    struct Part {
        std::vector<Card> cards;
        QByteArray text;
    };
    // Each half keeps its own cards and caption bytes, joined in file order at the end.
    const auto scan = [&wanted, only](TArchivio &archive, qint64 first, qint64 last, Part &into) {
        if (only) {
            first = std::max(first, wanted.empty() ? last + 1 : wanted.front());
            last = std::min(last, wanted.empty() ? 0 : wanted.back());
        }
        auto next = wanted.cbegin();
        CardBlocks::forEachCard(archive, first, last, [&](const char *record, qint64 number) {
            if (only) {
                next = std::lower_bound(next, wanted.cend(), number);
                if (next == wanted.cend() || *next != number)
                    return;
            }
            Card card{number, quint32(into.text.size()),
                      0,      0,
                      0,      TScheda::fieldBytes(record, TScheda::InVendita) != QByteArrayView("No")};
            quint8 *lengths[] = {&card.denomination, &card.year, &card.country};
            for (size_t i = 0; i < CaptionFields.size(); ++i) {
                const QByteArrayView bytes = TScheda::fieldBytes(record, CaptionFields[i]);
                *lengths[i] = quint8(bytes.size());
                into.text.append(bytes);
            }
            into.cards.push_back(card);
        });
    };
    Part front;
    Part back;
    try {
        TArchivio archive;
        archive.Open(archivePath, ArchiveOpening::ForReading);
        const std::exception_ptr backFailure =
            CardBlocks::scanInHalves(archivePath, ArchiveOpening::ForReading, archive, front, back, scan);
        archive.Close();
        if (backFailure)
            std::rethrow_exception(backFailure);
    } catch (const ArchiveAccessError &) {
        endResetModel();
        throw;
    }
    m_cards = std::move(front.cards);
    m_text = std::move(front.text);
    const quint32 shift = quint32(m_text.size());
    m_cards.reserve(m_cards.size() + back.cards.size());
    for (Card card : back.cards) {
        card.text += shift;
        m_cards.push_back(card);
    }
    m_text.append(back.text);
    m_cards.shrink_to_fit();
    m_text.squeeze();
    m_rows.clear();
    const QByteArray filter = m_filter;
    m_filter.clear();
    m_rows.resize(m_cards.size());
    for (size_t i = 0; i < m_cards.size(); ++i)
        m_rows[i] = int(i);
    endResetModel();
    if (!filter.isEmpty())
        setFilter(Cp1252::decode(filter));
}

int GalleryModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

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

qint64 GalleryModel::numberAt(int row) const
{
    return row >= 0 && row < rowCount() ? m_cards[size_t(m_rows[size_t(row)])].number : 0;
}

int GalleryModel::rowOf(qint64 number) const
{
    // Both the cards and the rows are in file order, which is the order of their numbers.
    const auto found = std::lower_bound(m_rows.cbegin(), m_rows.cend(), number,
                                        [this](int card, qint64 n) { return m_cards[size_t(card)].number < n; });
    if (found == m_rows.cend() || m_cards[size_t(*found)].number != number)
        return -1;
    return int(found - m_rows.cbegin());
}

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
    if (size != m_size)
        return;
    const auto awaited = m_awaited.constFind(path);
    if (awaited == m_awaited.cend())
        return;
    const int row = rowOf(*awaited);
    m_awaited.erase(awaited);
    if (row >= 0 && photoPath(row) == path) {
        const QModelIndex cell = index(row);
        emit dataChanged(cell, cell, {ThumbnailRole, PhotoStatusRole});
    }
}

void GalleryModel::setVisibleRows(int first, int last, int ahead)
{
    const int from = std::max(0, first - ahead);
    const int to = std::min(rowCount() - 1, last + ahead);
    for (auto it = m_awaited.begin(); it != m_awaited.end();) {
        const int row = rowOf(it.value());
        if (row < from || row > to) {
            m_loader.drop(it.key(), m_size);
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

void GalleryModel::setFilter(const QString &text)
{
    const QByteArray needle = folded(Cp1252::encode(text.trimmed()));
    if (needle == m_filter)
        return;
    beginResetModel();
    m_loader.dropAll();
    m_awaited.clear();
    m_filter = needle;
    m_rows.clear();
    if (needle.isEmpty()) {
        m_rows.resize(m_cards.size());
        for (size_t i = 0; i < m_cards.size(); ++i)
            m_rows[i] = int(i);
    } else {
        const QByteArray lowered = folded(m_text);
        for (size_t i = 0; i < m_cards.size(); ++i) {
            const Card &card = m_cards[i];
            const qsizetype length = qsizetype(card.denomination) + card.year + card.country;
            // Searched field by field, so a match never spans two of them.
            const QByteArrayView all = QByteArrayView(lowered).sliced(card.text, length);
            if (all.contains(needle)
                && (QByteArrayView(all).first(card.denomination).contains(needle)
                    || all.sliced(card.denomination, card.year).contains(needle)
                    || all.sliced(card.denomination + card.year).contains(needle)))
                m_rows.push_back(int(i));
        }
    }
    endResetModel();
}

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
