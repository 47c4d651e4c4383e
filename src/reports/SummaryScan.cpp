/*
 * Reads the whole card archive block by block and hands the raw records to one of two passes.
 * collect appends a summary line for each record the matcher accepts; recall goes the other way,
 * rebuilding the line of every card and delivering the cards whose line equals the given one. Both
 * open the archive, run forEachCard over it and close it.
 */
#include "SummaryScan.h"

#include "CardMatcher.h"
#include "CardSummary.h"
#include "SummaryLines.h"
#include "TextRules.h"
#include "TArchivio.h"

namespace {

// About 1 MB per read: large enough for sequential throughput, small enough
// to stay in the cache while the cards are matched.
constexpr qint64 CardsPerBlock = 288;

// Calls `visit(record, number)` for every card of the open archive.
template <typename Visit>
void forEachCard(TArchivio &archive, Visit &&visit)
{
    for (;;) {
        // Taken before ReadBlock, so that first + i is the 1-based number of each card in the
        // block: from position 0 the cards are 1, 2, 3.
        const qint64 first = archive.position() + 1;
        const QByteArray block = archive.ReadBlock(CardsPerBlock);
        const qint64 cards = block.size() / TScheda::RecordSize;
        if (cards == 0)
            return;
        for (qint64 i = 0; i < cards; ++i)
            visit(block.constData() + i * TScheda::RecordSize, first + i);
    }
}

}  // namespace

void SummaryScan::collect(const QString &archivePath, const CardMatcher &matcher, SummaryLines &lines)
{
    TArchivio archive;
    archive.OpenOrCreate(archivePath);
    forEachCard(archive, [&](const char *record, qint64) {
        if (matcher.matches(record))
            lines.appendLineOf(record);
    });
    archive.Close();
}

void SummaryScan::recall(const QString &archivePath, const std::optional<QByteArray> &line, const Delivery &deliver)
{
    TArchivio archive;
    archive.OpenOrCreate(archivePath);
    if (!line) {
        archive.Close();
        return;
    }
    const QByteArrayView wanted = TextRules::trimmed(*line);
    QByteArray built;
    forEachCard(archive, [&](const char *record, qint64 number) {
        built.clear();
        CardSummary::appendLine(record, built);
        // Several cards can share one line, so the scan goes on after a match and delivers each of
        // them.
        if (TextRules::trimmed(QByteArrayView(built)) == wanted)
            deliver(TScheda(QByteArray(record, TScheda::RecordSize)), number);
    });
    archive.Close();
}
