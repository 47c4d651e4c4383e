// The archive reader: any file reads as size / 3555 whole cards, each the
// file's own bytes, whether read by number, in blocks or walked through as
// the scans walk it; a partial trailing record is no card, and reading never
// changes the file.

#include "FuzzReference.h"
#include "reportcore/CardBlocks.h"
#include "storage/TArchivio.h"
#include "storage/TScheda.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdint>

namespace {
const QString &archivePath()
{
    static QTemporaryDir dir;
    static const QString path = dir.filePath(QStringLiteral("Fuzz.nmt"));
    return path;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace FuzzReference;
    // The first byte picks the size of the blocks read and the card the walk
    // starts from; the rest is the file.
    if (size == 0)
        return 0;
    const qint64 blockCards = 1 + data[0] % 5;
    const QByteArray content(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    {
        QFile file(archivePath());
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(content) != content.size())
            fail("cannot prepare the archive");
    }
    const qint64 cards = content.size() / TScheda::RecordSize;
    const auto card = [&](qint64 n) { return content.mid((n - 1) * TScheda::RecordSize, TScheda::RecordSize); };

    TArchivio archive;
    archive.OpenOrCreate(archivePath());
    check(archive.Count() == cards, "count");
    const qint64 first = cards == 0 ? 1 : 1 + data[0] / 5 % cards;
    qint64 next = first;
    CardBlocks::forEachCard(archive, first, archive.Count(), [&](const char *record, qint64 number) {
        check(number == next, "the walk gives the cards in order");
        check(QByteArray(record, TScheda::RecordSize) == card(number), "walk");
        ++next;
    });
    check(next == cards + 1, "the walk ends at the last card");
    check(archive.position() == cards, "the position after the walk");
    for (qint64 n = cards; n >= 1; --n)
        check(archive.ReadCard(n) == card(n), "read by number");
    bool refused = false;
    try {
        archive.ReadCard(cards + 1);
    } catch (const ArchiveAccessError &) {
        refused = true;
    }
    check(refused, "a card past the end is refused");

    archive.OpenOrCreate(archivePath());
    QByteArray blocks;
    for (QByteArray block; !(block = archive.ReadBlock(blockCards)).isEmpty();)
        blocks += block;
    check(blocks == content.left(cards * TScheda::RecordSize), "blocks");
    archive.Close();

    QFile file(archivePath());
    check(file.open(QIODevice::ReadOnly) && file.readAll() == content, "reading leaves the file as it was");
    return 0;
}
