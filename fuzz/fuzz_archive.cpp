// The archive reader: any file reads as size / 3555 whole cards, each the
// file's own bytes, whether read by number, in sequence or in blocks; a
// partial trailing record is no card, and reading never changes the file.

#include "FuzzReference.h"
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
    // The first byte picks the size of the blocks read; the rest is the file.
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
    for (qint64 n = 1; !archive.AtEnd(); ++n) {
        check(archive.ReadNext() == card(n), "read next");
        check(archive.position() == n, "position after read next");
    }
    check(archive.position() == cards, "the sequence ends at the last card");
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
