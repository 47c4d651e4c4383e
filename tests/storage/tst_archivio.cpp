/*
 * Exercises an archive of fixed-size, numbered cards against real files in a temporary folder. The
 * tests follow one path: build the file's bytes with the helpers, open it through TArchivio, run
 * an operation, then compare the returned values and the raw bytes left on disk. Refusals are
 * expected as ArchiveAccessError, after which the file must be unchanged and hold no open handle.
 * Several tests plant a RewriteJournal beside the archive to imitate a rewrite that was cut short.
 * Each test function and data row starts in its own empty folder, so no file state passes between
 * them.
 */
#include "storage/RewriteJournal.h"
#include "storage/TArchivio.h"
#include "storage/TScheda.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <optional>

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/resource.h>
#endif
#ifdef Q_OS_LINUX
#include "support/WithoutPermissionOverride.h"
#endif

namespace {

// Cards are numbered from 1 and card n starts at byte (n - 1) * RecordBytes, so card 3 starts at
// byte 7110. Bytes after the last whole record do not count as a card.
constexpr qint64 RecordBytes = 3555;

// Spelled out here instead of taken from ArchiveAccessError::message(), so that a change of the
// wording shows up as a failure. The line breaks are "\n\r" pairs, in that order.
const QString AccessMessage =
    QStringLiteral("Attenzione: il sistema non permette di accedere all'archivio.\n\r\n\rAccertarsi di possedere i "
                   "privilegi di scrittura nella cartella di installazione del programma.");

// A record whose every byte depends on the card and its place, so that a shifted,
// mixed or partly written card never equals another.
QByteArray cardBytes(int card)
{
    // The bytes start out uninitialized, so the loop has to set every one of them.
    QByteArray record(RecordBytes, Qt::Uninitialized);
    // The i / 251 term keeps the pattern from simply repeating every 256 bytes. Byte 0 is 31 for
    // card 1 and 62 for card 2. Because of the & 0xFF, card numbers that differ by a multiple of
    // 256 would give equal records, so tests must keep their numbers closer together than that.
    for (qint64 i = 0; i < RecordBytes; ++i)
        record[i] = char((card * 31 + i * 7 + i / 251) & 0xFF);
    return record;
}

// Both ends are included. When last is below first the result is empty: append() relies on
// cards(1, 0) for its empty archive.
QByteArray cards(int first, int last)
{
    QByteArray bytes;
    for (int card = first; card <= last; ++card)
        bytes += cardBytes(card);
    return bytes;
}

// Creates the file or empties an existing one before writing. A failed check here returns only
// from this helper: the failure is recorded, but the calling test goes on.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

// A path that cannot be opened gives empty bytes, the same as an empty file. openForReading() uses
// this for a missing archive, a folder and an absent journal.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// How many of this process's descriptors refer to the file.
int openHandlesTo(const QString &path)
{
    // The descriptors name the file by its canonical path (no symbolic links on the way).
    const QFileInfo file(path);
    // canonicalFilePath() is empty for a file that does not exist, hence the absolute path in that
    // case.
    const QString target = file.exists() ? file.canonicalFilePath() : file.absoluteFilePath();
    int handles = 0;
    // Where this folder does not exist the list is empty and the count is 0, which is why
    // closedAfterClose() checks for it before expecting a count of 1.
    const QDir fds(QStringLiteral("/proc/self/fd"));
    // QDir::System keeps entries whose target is no ordinary file, such as pipes and sockets, in
    // the list. They match no path and do no harm.
    for (const QString &fd : fds.entryList(QDir::System | QDir::Files | QDir::NoDotAndDotDot)) {
        if (QFile::symLinkTarget(fds.filePath(fd)) == target)
            ++handles;
    }
    return handles;
}

// Read-only rights on a file, and, while the object lives, no passing over
// them for this thread even under root: the file is read-only as for an
// ordinary user.
class ReadOnlyFile {
public:
    // The destructor does not give the rights back: the file stays read-only after the object is
    // gone, and only the thread's own override returns.
    explicit ReadOnlyFile(const QString &path)
        : m_rightsSet(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup))
    {
        // ReadWrite leaves the content alone if the opening succeeds, where WriteOnly would empty
        // the file. The probe closes at the end of the constructor, so it never shows up in
        // openHandlesTo().
        QFile probe(path);
        m_stillWritable = probe.open(QIODevice::ReadWrite);
    }
    bool rightsSet() const { return m_rightsSet; }
    // This user writes read-only files all the same: the test cannot run.
    bool stillWritable() const { return m_stillWritable; }

private:
    bool m_rightsSet;
#ifdef Q_OS_LINUX
    // Members are initialized in the order of their declaration, so this one has to stay between
    // m_rightsSet and the probe in the constructor body.
    WithoutPermissionOverride m_asOrdinaryUser;  // after the rights are set, before the probe
#endif
    bool m_stillWritable = false;
};

// An operation on an open archive, as a row of a table.
using Operation = std::function<void(TArchivio &)>;

// What an opening for reading finds at the archive's path and beside it.
enum class Found { Archive, ReadOnlyArchive, Missing, Folder, Link, SaveCutShort, OtherFilesJournal, LinkedJournal };

}  // namespace

// QTest keeps the values of a data table in QVariant, so these types must be known to the
// meta-type system before addColumn and QFETCH can use them.
Q_DECLARE_METATYPE(Operation)
Q_DECLARE_METATYPE(Found)
Q_DECLARE_METATYPE(ArchiveAccessError::Cause)

class tst_Archivio : public QObject {
    Q_OBJECT

private slots:
    // QTest calls this before each test function, and again before each row of its table.
    void init();

    void openCreatesMissingEmptyFile();
    void openKeepsExistingCards();
    // QTest pairs a slot ending in _data with the test of the same name and runs that test once
    // for each row, so the two must be renamed together.
    void count_data();
    void count();
    void append_data();
    void append();
    void appendOverwritesPartialRecord();
    void appendSeveralCards();
    void writeCardLeavesOtherCards();
    void interruptedRewriteIsCompleted_data();
    void interruptedRewriteIsCompleted();
    void journalThatIsNoFile_data();
    void journalThatIsNoFile();
    void openForReading_data();
    void openForReading();
    void readBlock();
    void readBlockSeesCardWrittenMeanwhile();
    void refusedOperations_data();
    void refusedOperations();
    void unusablePaths_data();
    void unusablePaths();
    void longestPathIsAccepted();
    void readOnlyFile();
    void failedWriteIsReported();
    void closedAfterClose();
    void closedArchiveRefusesAccess_data();
    void closedArchiveRefusesAccess();

private:
    QString archivePath() const { return m_dir->filePath(QStringLiteral("Europa.nmt")); }

    // Destroying the QTemporaryDir deletes the folder with its content.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void tst_Archivio::init()
{
    // The new folder is made before the assignment destroys the previous one, so the two never
    // share a path.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

// Position 0 means before the first card. With no cards that is also the end, so AtEnd() holds at
// once.
void tst_Archivio::openCreatesMissingEmptyFile()
{
    TArchivio archive;
    archive.OpenOrCreate(archivePath());
    QVERIFY(QFileInfo::exists(archivePath()));
    QCOMPARE(QFileInfo(archivePath()).size(), 0);
    QCOMPARE(archive.Count(), 0);
    QCOMPARE(archive.position(), 0);
    QVERIFY(archive.AtEnd());
    archive.Close();
}

// Opening must not trim the 90 bytes that follow the second card: they are left out of the count
// but are still in the file after Close().
void tst_Archivio::openKeepsExistingCards()
{
    const QByteArray content = cards(1, 2) + QByteArray(90, 'p');
    writeFile(archivePath(), content);
    TArchivio archive;
    archive.OpenOrCreate(archivePath());
    QCOMPARE(archive.Count(), 2);
    archive.Close();
    QCOMPARE(readFile(archivePath()), content);
}

// The count is the size divided by 3555, rounded down: 3554 bytes give 0, 7110 give exactly 2, and
// 7200 still give 2 with 90 bytes left over.
void tst_Archivio::count_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<qint64>("cards");
    QTest::newRow("empty") << qint64(0) << qint64(0);
    QTest::newRow("one byte short of a card") << RecordBytes - 1 << qint64(0);
    QTest::newRow("one card") << RecordBytes << qint64(1);
    QTest::newRow("7110 bytes") << qint64(7110) << qint64(2);
    QTest::newRow("7200 bytes") << qint64(7200) << qint64(2);
    QTest::newRow("five cards and 100 bytes") << RecordBytes * 5 + 100 << qint64(5);
}

void tst_Archivio::count()
{
    QFETCH(qint64, size);
    QFETCH(qint64, cards);
    writeFile(archivePath(), QByteArray(size, 'c'));
    TArchivio archive;
    archive.OpenOrCreate(archivePath());
    QCOMPARE(archive.Count(), cards);
    // The end is judged by whole cards, not bytes: with 3554 bytes in the file the archive is at
    // its end as soon as it opens.
    QCOMPARE(archive.AtEnd(), cards == 0);
    archive.Close();
}

void tst_Archivio::append_data()
{
    QTest::addColumn<int>("existing");
    QTest::newRow("empty archive") << 0;
    QTest::newRow("seven cards") << 7;
}

// AppendCard returns the number of the new card and leaves the position on it: with seven cards
// present, the return value, position and count are all 8.
void tst_Archivio::append()
{
    QFETCH(int, existing);
    const QByteArray before = cards(1, existing);
    writeFile(archivePath(), before);

    TArchivio archive;
    archive.OpenOrCreate(archivePath());
    QCOMPARE(archive.AppendCard(cardBytes(100)), qint64(existing + 1));
    QCOMPARE(archive.position(), qint64(existing + 1));
    QCOMPARE(archive.Count(), qint64(existing + 1));
    archive.Close();
    QCOMPARE(readFile(archivePath()), before + cardBytes(100));
}

void tst_Archivio::appendOverwritesPartialRecord()
{
    // A crash in the middle of an append leaves part of a record behind.
    writeFile(archivePath(), cards(1, 2) + cardBytes(3).left(1000));
    TArchivio archive;
    archive.OpenOrCreate(archivePath());
    // The file holds 8110 bytes, which is two whole cards and 1000 stray bytes. The new card goes
    // to byte 7110, over the stray bytes, and becomes card 3; at the end of the file it would be
    // out of step with the numbering.
    QCOMPARE(archive.AppendCard(cardBytes(9)), qint64(3));
    archive.Close();
    QCOMPARE(readFile(archivePath()), cards(1, 2) + cardBytes(9));
}

void tst_Archivio::appendSeveralCards()
{
    writeFile(archivePath(), cards(1, 2) + cardBytes(3).left(1000));
    TArchivio archive;
    archive.OpenOrCreate(archivePath());
    // AppendCards returns the number of the last card added: two cards present plus four new ones
    // (10 to 13) gives 6. The next append carries on from there with 7.
    QCOMPARE(archive.AppendCards(cards(10, 13)), qint64(6));
    QCOMPARE(archive.position(), qint64(6));
    QCOMPARE(archive.AppendCards(cardBytes(20)), qint64(7));
    archive.Close();
    QCOMPARE(readFile(archivePath()), cards(1, 2) + cards(10, 13) + cardBytes(20));
}

void tst_Archivio::writeCardLeavesOtherCards()
{
    writeFile(archivePath(), cards(1, 5));
    TArchivio archive;
    archive.OpenOrCreate(archivePath());
    // The record is replaced in place, so cards 1, 2, 4 and 5 must keep their bytes, and no
    // journal may be left once the rewrite has succeeded.
    archive.WriteCard(3, cardBytes(33));
    QCOMPARE(archive.position(), 3);
    QCOMPARE(archive.ReadCard(3), cardBytes(33));
    archive.Close();
    QCOMPARE(readFile(archivePath()), cards(1, 2) + cardBytes(33) + cards(4, 5));
    QVERIFY(!QFileInfo::exists(RewriteJournal::pathFor(archivePath())));
}

// "completed" tells whether opening applies the journal to the archive. In the other rows the
// journal does not fit the file, and it is dropped without touching a card.
void tst_Archivio::interruptedRewriteIsCompleted_data()
{
    QTest::addColumn<QByteArray>("journalTail");  // bytes appended to a whole journal
    QTest::addColumn<qint64>("card");
    QTest::addColumn<bool>("archiveReplaced");
    QTest::addColumn<bool>("completed");

    QTest::newRow("torn card") << QByteArray() << qint64(3) << false << true;
    QTest::newRow("last card") << QByteArray() << qint64(5) << false << true;
    QTest::newRow("archive deleted and made anew") << QByteArray() << qint64(3) << true << false;
    QTest::newRow("card past the end") << QByteArray() << qint64(6) << false << false;
    QTest::newRow("journal too long") << QByteArray("x") << qint64(3) << false << false;
}

void tst_Archivio::interruptedRewriteIsCompleted()
{
    QFETCH(QByteArray, journalTail);
    QFETCH(qint64, card);
    QFETCH(bool, archiveReplaced);
    QFETCH(bool, completed);

    // What a kill in the middle of writing over a card leaves: the journal, and
    // the card half new.
    const QByteArray torn = cards(1, 5).replace((card - 1) * RecordBytes, 2000, cardBytes(77).left(2000));
    writeFile(archivePath(), cards(1, 5));
    {
        // The journal records the identity of the file behind an open descriptor, so the archive
        // has to exist and be open before the journal is written.
        QFile file(archivePath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(RewriteJournal::write(archivePath(), {RewriteJournal::identityOf(file.handle()), card, cardBytes(77)}));
    }
    if (!journalTail.isEmpty()) {
        QFile journal(RewriteJournal::pathFor(archivePath()));
        QVERIFY(journal.open(QIODevice::Append));
        journal.write(journalTail);
    }
    // Held open, the old file keeps its inode, which the new one could otherwise reuse.
    QFile old(archivePath());
    if (archiveReplaced) {
        QVERIFY(old.open(QIODevice::ReadOnly));
        QVERIFY(QFile::remove(archivePath()));
    }
    // Writing to the existing path empties and refills the same file, so the identity in the
    // journal still fits. Only when the old file was removed above does this create a different
    // one. Card 6 has no place in a five-card file, so that row gets the plain cards.
    writeFile(archivePath(), card <= 5 ? torn.left(5 * RecordBytes) : cards(1, 5));

    TArchivio archive;
    archive.OpenOrCreate(archivePath());
    archive.Close();
    // When the journal is dropped, the half-written card stays exactly as it was found; nothing is
    // repaired by guesswork.
    QByteArray expected = card <= 5 ? torn.left(5 * RecordBytes) : cards(1, 5);
    if (completed)
        expected = cards(1, 5).replace((card - 1) * RecordBytes, RecordBytes, cardBytes(77));
    QCOMPARE(readFile(archivePath()), expected);
    // The journal is gone in every row, applied or not, so a later opening cannot meet it again.
    QVERIFY(!QFileInfo::exists(RewriteJournal::pathFor(archivePath())));
}

void tst_Archivio::journalThatIsNoFile_data()
{
    QTest::addColumn<bool>("folder");  // else a link to a file
    QTest::newRow("link") << false;
    QTest::newRow("folder") << true;
}

void tst_Archivio::journalThatIsNoFile()
{
    QFETCH(bool, folder);
    writeFile(archivePath(), cards(1, 5));
    const QString journal = RewriteJournal::pathFor(archivePath());
    const QString target = m_dir->filePath(QStringLiteral("elsewhere"));
    writeFile(target, "not a journal");
    QVERIFY(folder ? QDir().mkdir(journal) : QFile::link(target, journal));

    // Opening and reading still work beside the obstacle. Only writing over a card needs the
    // journal, so only WriteCard is refused.
    TArchivio archive;
    archive.OpenOrCreate(archivePath());
    QCOMPARE(archive.ReadCard(3), cardBytes(3));
    try {
        archive.WriteCard(3, cardBytes(33));
        QFAIL("a card was written over beside a journal that is no file");
    } catch (const ArchiveAccessError &error) {
        QCOMPARE(error.cause(), ArchiveAccessError::Cause::BlockedJournal);
        QCOMPARE(error.journal(), QStringLiteral("Europa.nmt-journal"));
        // The first '\r' is the second of the four characters "\n\r\n\r", so adding 3 takes the
        // prefix through the last of them. The text must begin with the usual first sentence and
        // the blank line; what follows may differ, as long as it names the journal.
        QVERIFY(error.text().startsWith(AccessMessage.left(AccessMessage.indexOf(QLatin1Char('\r')) + 3)));
        QVERIFY2(error.text().contains(QStringLiteral("\"Europa.nmt-journal\"")), qPrintable(error.text()));
    }
    // Neither followed, nor replaced, nor removed.
    QCOMPARE(readFile(archivePath()), cards(1, 5));
    QCOMPARE(readFile(target), QByteArray("not a journal"));
    QCOMPARE(QFileInfo(journal).isSymLink(), !folder);
    QCOMPARE(QFileInfo(journal).isDir(), folder);

    // Once cleared by hand, the same save goes through.
    QVERIFY(folder ? QDir().rmdir(journal) : QFile::remove(journal));
    // The refusal closed the archive, but the same object can be opened again.
    archive.OpenOrCreate(archivePath());
    archive.WriteCard(3, cardBytes(33));
    archive.Close();
    QCOMPARE(readFile(archivePath()), cards(1, 2) + cardBytes(33) + cards(4, 5));
}

// The cause is compared only when the opening is refused; in the rows that open, Cause::Access
// merely fills the column.
void tst_Archivio::openForReading_data()
{
    using Cause = ArchiveAccessError::Cause;
    QTest::addColumn<Found>("found");
    QTest::addColumn<bool>("opens");
    QTest::addColumn<Cause>("cause");  // when it does not

    QTest::newRow("archive") << Found::Archive << true << Cause::Access;
    QTest::newRow("read-only archive") << Found::ReadOnlyArchive << true << Cause::Access;
    QTest::newRow("journal of another file") << Found::OtherFilesJournal << true << Cause::Access;
    QTest::newRow("journal that is a link") << Found::LinkedJournal << true << Cause::Access;
    QTest::newRow("missing: not created") << Found::Missing << false << Cause::Missing;
    QTest::newRow("folder in its place") << Found::Folder << false << Cause::Access;
    QTest::newRow("link to an archive") << Found::Link << false << Cause::Access;
    QTest::newRow("save cut short: reported, not completed") << Found::SaveCutShort << false << Cause::PendingRewrite;
}

void tst_Archivio::openForReading()
{
    QFETCH(Found, found);
    QFETCH(bool, opens);
    QFETCH(ArchiveAccessError::Cause, cause);

    const QByteArray content = cards(1, 5);
    const QString elsewhere = m_dir->filePath(QStringLiteral("Altro.nmt"));
    writeFile(elsewhere, content);
    if (found == Found::Folder)
        QVERIFY(QDir().mkdir(archivePath()));
    else if (found == Found::Link)
        QVERIFY(QFile::link(elsewhere, archivePath()));
    else if (found != Found::Missing)
        writeFile(archivePath(), content);
    const QString journal = RewriteJournal::pathFor(archivePath());
    // Both journals lie beside the archive and differ only in whose identity they carry. With the
    // archive's own the save counts as pending and reading is refused; with the other file's the
    // journal is ignored.
    if (found == Found::SaveCutShort || found == Found::OtherFilesJournal) {
        QFile of(found == Found::SaveCutShort ? archivePath() : elsewhere);
        QVERIFY(of.open(QIODevice::ReadOnly));
        QVERIFY(RewriteJournal::write(archivePath(), {RewriteJournal::identityOf(of.handle()), 3, cardBytes(77)}));
    }
    if (found == Found::LinkedJournal)
        QVERIFY(QFile::link(elsewhere, journal));
    // Taken before the opening and compared at the end: opening for reading may neither apply nor
    // remove a journal.
    const QByteArray journalBefore = readFile(journal);
    const RewriteJournal::State journalState = RewriteJournal::state(archivePath());

    // Held in an optional so that it exists only in the read-only row and can be ended before the
    // final checks.
    std::optional<ReadOnlyFile> readOnly;
    if (found == Found::ReadOnlyArchive) {
        readOnly.emplace(archivePath());
        QVERIFY(readOnly->rightsSet());
        if (readOnly->stillWritable())
            QSKIP("this user may write read-only files");
    }
    TArchivio archive;
    try {
        archive.OpenForReading(archivePath());
        QVERIFY2(opens, "opened");
        QCOMPARE(archive.Count(), 5);
        QCOMPARE(archive.ReadCard(3), cardBytes(3));
        // Nothing is written through it, whatever the file's rights.
        QVERIFY_THROWS_EXCEPTION(ArchiveAccessError, archive.WriteCard(2, cardBytes(9)));
        // The refused WriteCard closed the archive, so without this second opening AppendCard
        // would throw merely because the archive is closed.
        archive.OpenForReading(archivePath());
        QVERIFY_THROWS_EXCEPTION(ArchiveAccessError, archive.AppendCard(cardBytes(9)));
    } catch (const ArchiveAccessError &error) {
        QVERIFY2(!opens, "refused");
        QCOMPARE(error.cause(), cause);
        QCOMPARE(error.journal(),
                 cause == ArchiveAccessError::Cause::PendingRewrite ? QStringLiteral("Europa.nmt-journal") : QString());
    }
    readOnly.reset();
    // There is no Close() above: both ways through the test end in a refusal, which has to release
    // the file by itself.
    QCOMPARE(openHandlesTo(archivePath()), 0);
    QCOMPARE(QFileInfo::exists(archivePath()), found != Found::Missing);
    // For the link row this reads through to the other file, which holds the same content.
    QCOMPARE(readFile(archivePath()), found == Found::Folder || found == Found::Missing ? QByteArray() : content);
    QCOMPARE(RewriteJournal::state(archivePath()), journalState);
    QCOMPARE(readFile(journal), journalBefore);
}

void tst_Archivio::readBlock()
{
    writeFile(archivePath(), cards(1, 10) + QByteArray(100, 't'));
    TArchivio archive;
    archive.OpenOrCreate(archivePath());
    // ReadBlock(n) returns at most n cards, starting after the position, and leaves the position
    // on the last one read. Here 4, 1 and 100 give cards 1 to 4, card 5 and cards 6 to 10; the 100
    // trailing bytes are never returned.
    QCOMPARE(archive.ReadBlock(4), cards(1, 4));
    QCOMPARE(archive.position(), 4);
    QVERIFY(!archive.AtEnd());
    QCOMPARE(archive.ReadBlock(1), cardBytes(5));
    QCOMPARE(archive.ReadBlock(100), cards(6, 10));
    QCOMPARE(archive.position(), 10);
    QVERIFY(archive.AtEnd());
    // Reading at the end gives an empty block and no exception, unlike ReadCard with a number past
    // the end.
    QVERIFY(archive.ReadBlock(100).isEmpty());
    QCOMPARE(archive.position(), 10);
    // Going back and forth by number works after a sequential read.
    QCOMPARE(archive.ReadCard(2), cardBytes(2));
    // ReadCard(2) moved the position to 2, so the block starts at card 3.
    QCOMPARE(archive.ReadBlock(2), cards(3, 4));
    QCOMPARE(archive.ReadCard(9), cardBytes(9));
    QVERIFY(!archive.AtEnd());
    QCOMPARE(archive.ReadBlock(100), cardBytes(10));
    QVERIFY(archive.AtEnd());
    archive.Close();
}

void tst_Archivio::readBlockSeesCardWrittenMeanwhile()
{
    writeFile(archivePath(), cards(1, 5));
    TArchivio archive;
    archive.OpenOrCreate(archivePath());
    QCOMPARE(archive.ReadBlock(1), cardBytes(1));
    archive.WriteCard(3, cardBytes(33));
    archive.WriteCard(2, cardBytes(22));
    // Writing also moves the position: the last write was to card 2, so the next block is card 3.
    // It must hold the new bytes, not any fetched before the write.
    QCOMPARE(archive.ReadBlock(1), cardBytes(33));
    QCOMPARE(archive.AppendCard(cardBytes(66)), 6);
    archive.ReadCard(4);
    // The append left the position on card 6 and ReadCard(4) moved it back, so cards 5 and 6
    // remain, the appended one included.
    QCOMPARE(archive.ReadBlock(100), cardBytes(5) + cardBytes(66));
    archive.Close();
}

// Operations that the archive refuses: each must throw, close the file and change nothing.
void tst_Archivio::refusedOperations_data()
{
    // The archive under test has five cards and 10 stray bytes, so number 6 is past the end
    // although the file goes on. The sizes that must be refused are 100, 3556, 7111 and 0 bytes:
    // anything but one or more whole records of 3555.
    QTest::addColumn<Operation>("operation");
    QTest::newRow("read card 0") << Operation([](TArchivio &a) { a.ReadCard(0); });
    QTest::newRow("read card past the end") << Operation([](TArchivio &a) { a.ReadCard(6); });
    QTest::newRow("write card 0") << Operation([](TArchivio &a) { a.WriteCard(0, cardBytes(9)); });
    QTest::newRow("write card past the end") << Operation([](TArchivio &a) { a.WriteCard(6, cardBytes(9)); });
    QTest::newRow("write a short record") << Operation([](TArchivio &a) { a.WriteCard(2, cardBytes(9).left(100)); });
    QTest::newRow("append a long record") << Operation([](TArchivio &a) { a.AppendCard(cardBytes(9) + "x"); });
    QTest::newRow("append cards and part of one") << Operation([](TArchivio &a) { a.AppendCards(cards(6, 7) + "x"); });
    QTest::newRow("append no cards") << Operation([](TArchivio &a) { a.AppendCards(QByteArray()); });
}

void tst_Archivio::refusedOperations()
{
    QFETCH(Operation, operation);
    const QByteArray content = cards(1, 5) + QByteArray(10, 't');
    writeFile(archivePath(), content);

    TArchivio archive;
    archive.OpenOrCreate(archivePath());
    try {
        operation(archive);
        QFAIL("the operation was not refused");
    } catch (const ArchiveAccessError &error) {
        QCOMPARE(QString::fromStdString(error.what()), AccessMessage);
    }
    QCOMPARE(openHandlesTo(archivePath()), 0);
    // The archive stays closed: anything but a new OpenOrCreate fails.
    QVERIFY_THROWS_EXCEPTION(ArchiveAccessError, archive.Count());
    QCOMPARE(readFile(archivePath()), content);
}

void tst_Archivio::unusablePaths_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("isFolder");

    QTest::newRow("folder missing") << QStringLiteral("Manca/Europa.nmt") << false;
    QTest::newRow("folder in place of the file") << QStringLiteral("Europa.nmt") << true;
    QTest::newRow("empty path") << QString() << false;
}

void tst_Archivio::unusablePaths()
{
    QFETCH(QString, name);
    QFETCH(bool, isFolder);
    // An empty name is kept as an empty path, since filePath() would turn it into a path within
    // the temporary folder.
    const QString path = name.isEmpty() ? QString() : m_dir->filePath(name);
    if (isFolder)
        QVERIFY(QDir().mkpath(path));

    TArchivio archive;
    try {
        archive.OpenOrCreate(path);
        QFAIL("the archive opened");
    } catch (const ArchiveAccessError &error) {
        QCOMPARE(ArchiveAccessError::message(), AccessMessage);
        QCOMPARE(QString::fromStdString(error.what()), AccessMessage);
    }
    // A refused opening leaves no trace: the folder is still a folder, and neither the file nor
    // its missing parent has been created.
    QCOMPARE(QFileInfo(path).isDir(), isFolder);
    QVERIFY(isFolder || !QFileInfo::exists(path));
    QVERIFY_THROWS_EXCEPTION(ArchiveAccessError, archive.Count());
}

void tst_Archivio::longestPathIsAccepted()
{
    // 259 characters is the longest archive path; one more is refused before touching the disk.
    const QString folder = m_dir->path() + QLatin1Char('/');
    const auto pathOf = [&](int length) {
        // The 4 is the length of ".nmt". With a folder prefix of 24 characters and a length of
        // 259, 231 letters are added: 24 + 231 + 4 = 259.
        return folder + QString(length - folder.size() - 4, u'a') + QStringLiteral(".nmt");
    };
    const QString longest = pathOf(259);
    const QString tooLong = pathOf(260);
    QCOMPARE(longest.size(), 259);
    QCOMPARE(tooLong.size(), 260);

    TArchivio archive;
    archive.OpenOrCreate(longest);
    QCOMPARE(archive.AppendCard(cardBytes(1)), 1);
    archive.Close();

    try {
        archive.OpenOrCreate(tooLong);
        QFAIL("a path of 260 characters opened");
    } catch (const ArchiveAccessError &error) {
        QCOMPARE(QString::fromStdString(error.what()), AccessMessage);
    }
    QVERIFY(!QFileInfo::exists(tooLong));
}

void tst_Archivio::readOnlyFile()
{
    writeFile(archivePath(), cards(1, 1));
    {
        // The inner block ends the object's life before the file is read back and removed.
        const ReadOnlyFile readOnly(archivePath());
        QVERIFY(readOnly.rightsSet());
        if (readOnly.stillWritable())
            QSKIP("this user may write read-only files");
        TArchivio archive;
        try {
            archive.OpenOrCreate(archivePath());
            QFAIL("a read-only archive opened");
        } catch (const ArchiveAccessError &error) {
            QCOMPARE(QString::fromStdString(error.what()), AccessMessage);
        }
        QCOMPARE(openHandlesTo(archivePath()), 0);
    }
    QCOMPARE(readFile(archivePath()), cards(1, 1));
    QVERIFY(QFile::remove(archivePath()));
}

void tst_Archivio::failedWriteIsReported()
{
#ifdef Q_OS_UNIX
    // A file size limit just past two cards stands in for a full disk: the append
    // writes part of its record and then fails.
    writeFile(archivePath(), cards(1, 2));
    rlimit previous{};
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &previous), 0);
    rlimit limited = previous;
    // The limit is 7210 bytes, so an append starting at 7110 can write 100 of its 3555 bytes. Only
    // the soft limit is lowered; with the hard one untouched, the process may raise it again
    // afterwards.
    limited.rlim_cur = 2 * RecordBytes + 100;
    // By default SIGXFSZ ends the process. When it is ignored, the write returns an error that the
    // archive can report.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &limited), 0);
    // The outcome is only noted here and checked once the limit is back. A failed check returns
    // from the function at once and would leave the limit in force for the tests that follow.
    bool refused = false;
    try {
        // Local to the try block, so it is destroyed while the limit still holds.
        TArchivio archive;
        archive.OpenOrCreate(archivePath());
        archive.AppendCard(cardBytes(3));
    } catch (const ArchiveAccessError &) {
        refused = true;
    }
    setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previousHandler);

    QVERIFY(refused);
    QCOMPARE(openHandlesTo(archivePath()), 0);
    // The 100 bytes that fitted stay in the file. They make no whole card, so the count below is
    // still 2 and the next append takes number 3.
    QCOMPARE(QFileInfo(archivePath()).size(), 2 * RecordBytes + 100);
    // With room again, the next append writes over the part the failed one left.
    TArchivio archive;
    archive.OpenOrCreate(archivePath());
    QCOMPARE(archive.Count(), 2);
    QCOMPARE(archive.AppendCard(cardBytes(3)), 3);
    archive.Close();
    QCOMPARE(readFile(archivePath()), cards(1, 3));
#else
    QSKIP("file size limits are a POSIX facility");
#endif
}

void tst_Archivio::closedAfterClose()
{
    if (!QFileInfo::exists(QStringLiteral("/proc/self/fd")))
        QSKIP("open handles are counted through /proc");
    TArchivio archive;
    archive.OpenOrCreate(archivePath());
    // Finding exactly one handle while the archive is open also shows that the counting works,
    // which gives the zeros below their meaning.
    QCOMPARE(openHandlesTo(archivePath()), 1);
    archive.AppendCard(cardBytes(1));
    archive.Close();
    QCOMPARE(openHandlesTo(archivePath()), 0);
    archive.Close();  // a second close is harmless

    // An archive object dropped without Close (an action ended by a failure) lets go too.
    {
        TArchivio dropped;
        dropped.OpenOrCreate(archivePath());
    }
    QCOMPARE(openHandlesTo(archivePath()), 0);
}

void tst_Archivio::closedArchiveRefusesAccess_data()
{
    // Each operation would be valid on an open archive of two cards, so a refusal can only come
    // from the archive being closed.
    QTest::addColumn<Operation>("operation");
    QTest::newRow("count") << Operation([](TArchivio &a) { a.Count(); });
    QTest::newRow("at end") << Operation([](TArchivio &a) { a.AtEnd(); });
    QTest::newRow("read card") << Operation([](TArchivio &a) { a.ReadCard(1); });
    QTest::newRow("read block") << Operation([](TArchivio &a) { a.ReadBlock(10); });
    QTest::newRow("write card") << Operation([](TArchivio &a) { a.WriteCard(1, cardBytes(9)); });
    QTest::newRow("append card") << Operation([](TArchivio &a) { a.AppendCard(cardBytes(9)); });
}

void tst_Archivio::closedArchiveRefusesAccess()
{
    QFETCH(Operation, operation);
    const QByteArray content = cards(1, 2);
    writeFile(archivePath(), content);

    // An archive that was never opened and one closed again must refuse alike.
    TArchivio never;
    QVERIFY_THROWS_EXCEPTION(ArchiveAccessError, operation(never));
    TArchivio closed;
    closed.OpenOrCreate(archivePath());
    closed.Close();
    QVERIFY_THROWS_EXCEPTION(ArchiveAccessError, operation(closed));
    QCOMPARE(readFile(archivePath()), content);
    QCOMPARE(openHandlesTo(archivePath()), 0);
}

// The tests need an event loop but no display, so a QCoreApplication is enough. The .moc include
// is needed because the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(tst_Archivio)
#include "tst_archivio.moc"
