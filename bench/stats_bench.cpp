// The statistics of a large archive: one scan gathering the totals and the
// three groupings, against the least work any full scan does (reading the
// archive file in large blocks), both in the same process.
//
//   stats_bench [cards] [--rounds N]
//
// Defaults: 100000 cards, 7 rounds.

#include "ArchiveGenerator.h"
#include "Timing.h"
#include "reportcore/ArchiveStatistics.h"
#include "storage/MemoryReuse.h"
#include "storage/TArchivio.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {
constexpr quint32 Seed = 20261216;

void readAlone(const QString &archive)
{
    TArchivio a;
    a.OpenOrCreate(archive);
    while (!a.ReadBlock(288).isEmpty()) {
    }
    a.Close();
}
}  // namespace

int main(int argc, char *argv[])
{
    MemoryReuse::keepFreedMemory();  // as the application does
    QCoreApplication app(argc, argv);
    int cards = 100000;
    int rounds = 7;
    const QStringList args = app.arguments().mid(1);
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--rounds") && i + 1 < args.size())
            rounds = std::max(1, args[++i].toInt());
        else if (args[i].toInt() > 0)
            cards = args[i].toInt();
    }

    QTemporaryDir folder;
    const QString archive = folder.filePath(QStringLiteral("Banconote.nmt"));
    const double generated = Timing::milliseconds([&] {
        if (!ArchiveGenerator::generateArchive(archive, cards, Seed))
            std::fprintf(stderr, "cannot write the archive\n");
    });
    std::printf("archive: %d cards, %.1f MB, generated in %.0f ms\n", cards, QFile(archive).size() / 1048576.0,
                generated);

    // Warm-up: the page cache holds the file for both.
    readAlone(archive);
    ArchiveStatistics last = ArchiveStatistics::scan(archive);
    std::vector<double> readMs;
    std::vector<double> scanMs;
    // Interleaved rounds, so a busy spell of the machine weighs on both alike.
    for (int r = 0; r < rounds; ++r) {
        readMs.push_back(Timing::milliseconds([&] { readAlone(archive); }));
        scanMs.push_back(Timing::milliseconds([&] { last = ArchiveStatistics::scan(archive); }));
    }
    const double read = Timing::median(readMs);
    const double scan = Timing::median(scanMs);
    std::printf("cards %lld, for sale %lld, total value %s, countries shown %lld, decades %lld\n", last.cards(),
                last.cardsForSale(), qPrintable(ArchiveStatistics::formatAmount(last.totalValue())),
                qint64(last.byCountry().size()), qint64(last.byDecade().size()));
    std::printf("\nmedians of %d rounds      ms    x read\n", rounds);
    std::printf("read the file alone  %8.1f    %6.2f\n", read, 1.0);
    std::printf("statistics scan      %8.1f    %6.2f\n", scan, scan / read);
    std::printf("statistics scan %s one second for %d cards\n", scan < 1000 ? "within" : "OVER", cards);
    return last.cards() == cards ? 0 : 1;
}
