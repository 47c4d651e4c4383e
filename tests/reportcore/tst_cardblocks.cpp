/*
 * Checks that CardBlocks::forEachCard hands every record of a range to its visitor once, in order
 * and unchanged, though it reads them block by block. The tests write raw records to a file, open
 * it as a TArchivio and collect the visits in a Walk, which is then compared with the same bytes
 * built afresh. The ranges are derived from CardsPerBlock, so the block joints stay covered if
 * that constant changes.
 */
#include "reportcore/CardBlocks.h"
#include "storage/TArchivio.h"
#include "storage/TScheda.h"
#include "support/TestFiles.h"

#include <QFile>
#include <QList>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

constexpr qint64 RecordBytes = TScheda::RecordSize;
constexpr int BlockCards = int(CardBlocks::CardsPerBlock);

// A record whose every byte depends on the card and its place, so that a
// shifted or mixed card never equals another.
QByteArray cardBytes(int card)
{
    QByteArray record(RecordBytes, Qt::Uninitialized);
    // Card 1 starts with the bytes 31, 38, 45 and card 2 with 62. The i / 251 term keeps the
    // pattern from merely repeating every 256 bytes within a record.
    for (qint64 i = 0; i < RecordBytes; ++i)
        record[i] = char((card * 31 + i * 7 + i / 251) & 0xFF);
    return record;
}

// Empty when last is below first, which gives the expected bytes for the rows without visits.
QByteArray cards(int first, int last)
{
    QByteArray bytes;
    for (int card = first; card <= last; ++card)
        bytes += cardBytes(card);
    return bytes;
}

// What one walk handed to its visitor.
struct Walk {
    QList<qint64> numbers;
    QByteArray records;
};

}  // namespace

// The scans of many cards (statistics, summaries, the companion's check)
// read them through this walk.
class tst_CardBlocks : public QObject {
    Q_OBJECT

private slots:
    void init();

    void walk_data();
    void walk();
    void walkStopsWhereTheFileWasCut();

private:
    QString archivePath() const { return m_dir->filePath(QStringLiteral("Europa.nmt")); }

    std::unique_ptr<QTemporaryDir> m_dir;
};

void tst_CardBlocks::init()
{
    // Runs before each data row too, so no row sees the archive of the one before.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void tst_CardBlocks::walk_data()
{
    QTest::addColumn<int>("cardCount");
    QTest::addColumn<int>("tail");  // bytes of a partial record after the last card
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");

    QTest::newRow("empty") << 0 << 0 << 1 << 0;
    QTest::newRow("one card") << 1 << 0 << 1 << 1;
    QTest::newRow("many cards") << 150 << 0 << 1 << 150;
    // The tail has to be shorter than a record: the walk must not count it as card 151.
    QTest::newRow("many cards and a partial record") << 150 << 2000 << 1 << 150;
    QTest::newRow("several blocks") << 2 * BlockCards + 5 << 0 << 1 << 2 * BlockCards + 5;
    // Starts away from the first card, so the walk's blocks don't line up with those of a full
    // walk.
    QTest::newRow("a range of more than a block") << 2 * BlockCards + 5 << 100 << 200 << 2 * BlockCards + 5;
    QTest::newRow("one card in the middle") << 10 << 0 << 4 << 4;
    QTest::newRow("the last card") << 10 << 3000 << 10 << 10;
    QTest::newRow("first after last") << 10 << 0 << 6 << 5;
}

void tst_CardBlocks::walk()
{
    QFETCH(int, cardCount);
    QFETCH(int, tail);
    QFETCH(int, first);
    QFETCH(int, last);
    TestFiles::write(archivePath(), cards(1, cardCount) + QByteArray(tail, 't'));

    TArchivio archive;
    archive.OpenOrCreate(archivePath());
    Walk walk;
    CardBlocks::forEachCard(archive, first, last, [&walk](const char *record, qint64 number) {
        walk.numbers.append(number);
        walk.records.append(record, RecordBytes);
    });
    QList<qint64> expected;
    for (qint64 n = first; n <= last; ++n)
        expected.append(n);
    QCOMPARE(walk.numbers, expected);
    QCOMPARE(walk.records, cards(first, last));
    // The walk leaves the archive on the last card visited, and an empty range doesn't move it
    // from 0.
    QCOMPARE(archive.position(), first <= last ? qint64(last) : qint64(0));
    archive.Close();
}

void tst_CardBlocks::walkStopsWhereTheFileWasCut()
{
    // Another program cuts the archive while the first block is looked at.
    const int cardCount = 2 * BlockCards + 20;
    // The cut falls inside the second block, with 100 bytes of a further record left over.
    const int left = BlockCards + 12;
    TestFiles::write(archivePath(), cards(1, cardCount));

    TArchivio archive;
    archive.OpenOrCreate(archivePath());
    Walk walk;
    // Count() is taken before the cut, so the walk is asked for all 2 * BlockCards + 20 cards. The
    // first block is complete; the second yields only 12 whole records, and the walk ends there
    // without an error.
    CardBlocks::forEachCard(archive, 1, archive.Count(), [&](const char *record, qint64 number) {
        if (number == 1)
            QFile::resize(archivePath(), left * RecordBytes + 100);
        walk.numbers.append(number);
        walk.records.append(record, RecordBytes);
    });
    QCOMPARE(walk.numbers.size(), left);
    QCOMPARE(walk.numbers.constLast(), qint64(left));
    QCOMPARE(walk.records, cards(1, left));
    archive.Close();
}

// No widgets or images are involved, so a plain core application is enough.
QTEST_GUILESS_MAIN(tst_CardBlocks)
#include "tst_cardblocks.moc"
