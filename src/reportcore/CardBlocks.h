#pragma once

#include "storage/TArchivio.h"
#include "storage/TScheda.h"

#include <QByteArray>
#include <QString>
#include <QThread>

#include <algorithm>
#include <exception>
#include <thread>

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

// Below this a second thread costs more than it saves.
constexpr qint64 CardsWorthASecondThread = 4096;

// Scans the open archive in two halves at once when it is large enough: the
// first half into `front` on this thread, the second into `back` on another,
// each through its own opening of the file. Returns the failure of the second
// half, if any; a failure of the first is thrown after both have ended (and
// then `back` holds only cards read after it, which the caller must drop).
template <typename Part, typename Scan>
std::exception_ptr scanInHalves(const QString &path, ArchiveOpening opening, TArchivio &archive, Part &front,
                                Part &back, Scan &&scan)
{
    const qint64 count = archive.Count();
    if (count < CardsWorthASecondThread || QThread::idealThreadCount() < 2) {
        scan(archive, 1, count, front);
        return {};
    }
    const qint64 half = count / 2;
    std::exception_ptr backFailure;
    std::thread worker([&] {
        try {
            TArchivio own;
            own.Open(path, opening);
            scan(own, half + 1, count, back);
            own.Close();
        } catch (...) {
            backFailure = std::current_exception();
        }
    });
    try {
        scan(archive, 1, half, front);
    } catch (...) {
        worker.join();
        throw;
    }
    worker.join();
    return backFailure;
}
}  // namespace CardBlocks
