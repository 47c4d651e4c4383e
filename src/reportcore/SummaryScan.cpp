/*
 * Scans an archive in a front and a back range, each filling a container of its own, and hands
 * over the front's results before the back's, which restores file order. When scanInHalves()
 * throws, only the front's results are kept; a failure it returns instead is held until both parts
 * are handed over, then rethrown. collect() turns matching cards into lines, while recall() goes
 * the other way and finds the cards that give a known line.
 */
#include "reportcore/SummaryScan.h"

#include "reportcore/CardBlocks.h"
#include "reportcore/CardMatcher.h"
#include "reportcore/CardSummary.h"
#include "reportcore/SummaryLines.h"
#include "storage/TArchivio.h"
#include "storage/TextRules.h"

#include <exception>
#include <utility>
#include <vector>

namespace {

using CardBlocks::forEachCard;
using CardBlocks::scanInHalves;

}  // namespace

void SummaryScan::collect(const QString &archivePath, const CardMatcher &matcher, SummaryLines &lines,
                          ArchiveOpening opening, std::vector<qint64> *numbers)
{
    TArchivio archive;
    archive.Open(archivePath, opening);
    struct Part {
        SummaryLines *lines;
        std::vector<qint64> numbers;
    };
    SummaryLines backLines;
    // The front writes straight into the caller's list, so its lines are already there if the scan
    // throws; the back's wait in backLines until the front is complete.
    Part front{&lines, {}};
    Part back{&backLines, {}};
    const auto keep = [numbers](const Part &part) {
        if (numbers)
            numbers->insert(numbers->end(), part.numbers.begin(), part.numbers.end());
    };
    std::exception_ptr backFailure;
    try {
        backFailure = scanInHalves(archivePath, opening, archive, front, back,
                                   [&](TArchivio &a, qint64 first, qint64 last, Part &into) {
                                       forEachCard(a, first, last, [&](const char *record, qint64 number) {
                                           if (!matcher.matches(record))
                                               return;
                                           into.lines->appendLineOf(record);
                                           if (numbers)
                                               into.numbers.push_back(number);
                                       });
                                   });
    } catch (...) {
        // The front's lines are already in `lines`, so their numbers must follow before the
        // exception leaves, or the two would no longer match. The back's lines are dropped, as
        // cards before them are missing.
        keep(front);
        throw;
    }
    // In file order, and on a failure just the lines of the cards before it.
    lines.appendAll(std::move(backLines));
    keep(front);
    keep(back);
    archive.Close();
    if (backFailure)
        std::rethrow_exception(backFailure);
}

namespace {

// Necessary conditions for a card's trimmed line to equal `wanted`, read off
// two fields before the line is built: the line begins with the denomination
// (cut to its width) and ends with the value.
bool mayHaveLine(const char *record, QByteArrayView wanted)
{
    // Only a quick filter: false rules the card out, true still needs the full line built and
    // compared in recall().
    const QByteArrayView value = TScheda::fieldBytes(record, TScheda::Valore);
    const QByteArrayView denomination = TScheda::fieldBytes(record, TScheda::Denominazione);
    // A denomination of 40 bytes is compared by its first 28, a shorter one whole, as first() must
    // not be asked for more than there is.
    return wanted.endsWith(value)
           && wanted.startsWith(denomination.first(std::min<qsizetype>(denomination.size(), 28)));
}

// Owns a copy of the record's bytes, so a match can be delivered after the scan has moved on and
// the archive is closed.
struct Found {
    QByteArray record;
    qint64 number;
};

}  // namespace

void SummaryScan::recall(const QString &archivePath, const std::optional<QByteArray> &line, const Delivery &deliver)
{
    TArchivio archive;
    archive.OpenOrCreate(archivePath);
    // Only an absent line ends here; one that is present but empty is still searched for.
    if (!line) {
        archive.Close();
        return;
    }
    const QByteArrayView wanted = TextRules::trimmed(*line);
    auto scan = [&](TArchivio &a, qint64 first, qint64 last, std::vector<Found> &into) {
        QByteArray built;
        forEachCard(a, first, last, [&](const char *record, qint64 number) {
            if (!mayHaveLine(record, wanted))
                return;
            // appendLine() adds to the end, so the line of the previous candidate has to go first.
            built.clear();
            CardSummary::appendLine(record, built);
            if (TextRules::trimmed(QByteArrayView(built)) == wanted)
                into.push_back({QByteArray(record, TScheda::RecordSize), number});
        });
    };
    std::vector<Found> front;
    std::vector<Found> back;
    std::exception_ptr backFailure;
    try {
        backFailure = scanInHalves(archivePath, ArchiveOpening::OrCreate, archive, front, back, scan);
    } catch (...) {
        // Only what came before the failure is delivered, as a plain scan would.
        for (const Found &f : front)
            deliver(TScheda(f.record), f.number);
        throw;
    }
    archive.Close();
    for (const std::vector<Found> *part : {&front, &back}) {
        for (const Found &f : *part)
            deliver(TScheda(f.record), f.number);
    }
    // Rethrown last, so the matches found before the failure have all been delivered by then.
    if (backFailure)
        std::rethrow_exception(backFailure);
}
