#pragma once

#include "storage/TArchivio.h"
#include "storage/TScheda.h"

#include <QByteArray>

#include <algorithm>

// Whole-archive scans read the cards in blocks of about 1 MB: large enough for
// sequential throughput, small enough to stay in the cache while each card is looked at.
namespace CardBlocks {
constexpr qint64 CardsPerBlock = 288;

// Calls visit(record, number) for every card from `first` to `last` of the open
// archive; stops early only if the file shrinks meanwhile.
template <typename Visit>
void forEachCard(TArchivio &archive, qint64 first, qint64 last, Visit &&visit)
{
    if (first > last)
        return;
    if (first > 1)
        archive.ReadCard(first - 1);  // leaves the position just before `first`
    while (archive.position() < last) {
        const qint64 number = archive.position() + 1;
        const QByteArray block = archive.ReadBlock(std::min(CardsPerBlock, last - archive.position()));
        const qint64 cards = block.size() / TScheda::RecordSize;
        if (cards == 0)
            return;
        for (qint64 i = 0; i < cards; ++i)
            visit(block.constData() + i * TScheda::RecordSize, number + i);
    }
}
}  // namespace CardBlocks
