/*
 * Runs AttachmentFolder against a real temporary directory: which names it accepts, where links
 * may lead, and what copyIn() leaves on disk when it succeeds or fails. init() gives each test a
 * new program folder with an empty Documenti_Allegati in it, so no test sees another's files.
 * Tests mostly put their source files beside that folder and build the expected paths by hand. The
 * functions ending in _data feed rows to the test of the same name.
 */
#include "storage/AttachmentFolder.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <optional>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Bytes that differ from block to block, so a misplaced block shows.
QByteArray pattern(qint64 size)
{
    QByteArray data(size, Qt::Uninitialized);
    // i * 7 alone repeats every 256 bytes, which would make whole 1 MiB blocks identical. i / 4099
    // shifts the values out of step with such blocks: byte 0 is 0, byte 1048576 is 255.
    for (qint64 i = 0; i < size; ++i)
        data[i] = char((i * 7 + i / 4099) & 0xFF);
    return data;
}

}  // namespace

class tst_AttachmentFolder : public QObject {
    Q_OBJECT

private slots:
    void init();

    void plainNames_data();
    void plainNames();
    void linksInsideOnly();
    void folderMovedBehindALink();
    void copyNewAndReplace();
    void copyOfTheCopyItself();
    void copyLargerThanABlock();
    void failedCopyKeepsOldCopy();
    void fullDiskKeepsOldCopy();
    void hostileNameCopiesNothing_data();
    void hostileNameCopiesNothing();

private:
    QString program() const { return m_dir->path() + QLatin1Char('/'); }
    QString outside(const QString &name) const { return m_dir->filePath(name); }
    QString inFolder(const QString &name) const { return program() + QStringLiteral("Documenti_Allegati/") + name; }

    // emplace() destroys the old QTemporaryDir, which deletes its directory, before it makes the
    // next one.
    std::optional<QTemporaryDir> m_dir;
    std::optional<AttachmentFolder> m_folder;
};

void tst_AttachmentFolder::init()
{
    m_dir.emplace();
    QVERIFY(m_dir->isValid());
    m_folder.emplace(program());
    QCOMPARE(m_folder->path(), program() + QStringLiteral("Documenti_Allegati/"));
    QVERIFY(m_folder->create());
}

// The backslash and drive rows matter on Linux too, where a backslash and a colon are legal in a
// file name and the file system itself would not refuse them.
void tst_AttachmentFolder::plainNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("plain");

    QTest::newRow("name and extension") << "certificato.pdf" << true;
    QTest::newRow("blanks and accents") << QString::fromUtf8("perizia 1° lotto.jpg") << true;
    QTest::newRow("dots inside a name") << "scansione..fronte.png" << true;
    QTest::newRow("no extension") << "LEGGIMI" << true;
    // The colon is at index 6 here and must pass, while d:x below has it at index 1 and must not.
    QTest::newRow("colon past the drive place") << "ore 10:30.txt" << true;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("this folder") << "." << false;
    QTest::newRow("parent folder") << ".." << false;
    QTest::newRow("up and across") << "../x" << false;
    QTest::newRow("absolute") << "/etc/passwd" << false;
    QTest::newRow("sub-folder") << "a/b" << false;
    QTest::newRow("drive and backslash") << "C:\\x" << false;
    QTest::newRow("drive-relative") << "d:x" << false;
    QTest::newRow("backslash") << "a\\b" << false;
    QTest::newRow("backslash up") << "..\\x" << false;
    QTest::newRow("network share") << "\\\\server\\share" << false;
}

void tst_AttachmentFolder::plainNames()
{
    QFETCH(QString, name);
    QFETCH(bool, plain);

    QCOMPARE(AttachmentFolder::isPlainName(name), plain);
    // None of these files exists, so a plain name maps to the path a new file would get, and a
    // refused one to an empty string.
    QCOMPARE(m_folder->fileFor(name), plain ? inFolder(name) : QString());
}

// fileFor() has to judge a link by where it leads, but answer with the link's own path.
void tst_AttachmentFolder::linksInsideOnly()
{
    TestFiles::write(inFolder(u"vero.pdf"_qs), "inside");
    TestFiles::write(outside(u"segreto.txt"_qs), "outside");
    QVERIFY(QFile::link(inFolder(u"vero.pdf"_qs), inFolder(u"alias.pdf"_qs)));
    QVERIFY(QFile::link(outside(u"segreto.txt"_qs), inFolder(u"fuga.pdf"_qs)));
    QVERIFY(QFile::link(QStringLiteral("/etc/passwd"), inFolder(u"passwd"_qs)));
    // The target is not created, so a test for existence would take this link for a free name; it
    // still has to be refused.
    QVERIFY(QFile::link(outside(u"manca.txt"_qs), inFolder(u"rotto.pdf"_qs)));
    QVERIFY(QFile::link(program(), inFolder(u"su"_qs)));

    QCOMPARE(m_folder->fileFor(u"alias.pdf"_qs), inFolder(u"alias.pdf"_qs));
    QCOMPARE(m_folder->fileFor(u"fuga.pdf"_qs), QString());
    QCOMPARE(m_folder->fileFor(u"passwd"_qs), QString());
    QCOMPARE(m_folder->fileFor(u"rotto.pdf"_qs), QString());
    QCOMPARE(m_folder->fileFor(u"su"_qs), QString());
    // A plain name that is not there yet is where a copy will go.
    QCOMPARE(m_folder->fileFor(u"nuovo.pdf"_qs), inFolder(u"nuovo.pdf"_qs));
}

void tst_AttachmentFolder::folderMovedBehindALink()
{
    // The collector moved the folder to another disk and left a link behind.
    QTemporaryDir otherDisk;
    const QString moved = otherDisk.filePath(u"Allegati"_qs);
    QVERIFY(QDir(inFolder(QString())).removeRecursively());
    QVERIFY(QDir().mkpath(moved));
    QVERIFY(QFile::link(moved, program() + QStringLiteral("Documenti_Allegati")));
    QVERIFY(m_folder->create());

    TestFiles::write(outside(u"origine.pdf"_qs), "scansione");
    QVERIFY(m_folder->copyIn(outside(u"origine.pdf"_qs), u"copia.pdf"_qs));
    QCOMPARE(TestFiles::read(moved + u"/copia.pdf"_qs), QByteArray("scansione"));

    // This target lies under the new place and not under the program folder, so "inside" has to be
    // measured from the folder's resolved path.
    QVERIFY(QFile::link(moved + u"/copia.pdf"_qs, moved + u"/alias.pdf"_qs));
    QCOMPARE(m_folder->fileFor(u"alias.pdf"_qs), inFolder(u"alias.pdf"_qs));
    // The target is written on the next line, so by the time of the check the link is whole and is
    // refused for leaving the folder, although it stays on the same disk.
    QVERIFY(QFile::link(otherDisk.filePath(u"altro.txt"_qs), moved + u"/fuori.pdf"_qs));
    TestFiles::write(otherDisk.filePath(u"altro.txt"_qs), "fuori");
    QCOMPARE(m_folder->fileFor(u"fuori.pdf"_qs), QString());
}

void tst_AttachmentFolder::copyNewAndReplace()
{
    TestFiles::write(outside(u"a.pdf"_qs), "prima versione");
    QVERIFY(m_folder->copyIn(outside(u"a.pdf"_qs), u"certificato.pdf"_qs));
    QCOMPARE(TestFiles::read(inFolder(u"certificato.pdf"_qs)), QByteArray("prima versione"));

    // Shorter than the first version, 7 bytes against 14, so a tail left from the old copy would
    // show.
    TestFiles::write(outside(u"b.pdf"_qs), "seconda");
    QVERIFY(m_folder->copyIn(outside(u"b.pdf"_qs), u"certificato.pdf"_qs));
    QCOMPARE(TestFiles::read(inFolder(u"certificato.pdf"_qs)), QByteArray("seconda"));

    TestFiles::write(outside(u"vuoto.txt"_qs), "");
    QVERIFY(m_folder->copyIn(outside(u"vuoto.txt"_qs), u"certificato.pdf"_qs));
    QCOMPARE(QFileInfo(inFolder(u"certificato.pdf"_qs)).size(), 0);
    // Hidden files are listed too, so a temporary file left by a copy would show.
    QCOMPARE(QDir(inFolder(QString())).entryList(QDir::Files | QDir::Hidden), QStringList{u"certificato.pdf"_qs});
}

// Source and target are one file here: emptying the target before reading the source would lose
// the content.
void tst_AttachmentFolder::copyOfTheCopyItself()
{
    TestFiles::write(inFolder(u"c.pdf"_qs), "la copia");
    QVERIFY(m_folder->copyIn(inFolder(u"c.pdf"_qs), u"c.pdf"_qs));
    QCOMPARE(TestFiles::read(inFolder(u"c.pdf"_qs)), QByteArray("la copia"));
}

void tst_AttachmentFolder::copyLargerThanABlock()
{
    const QByteArray data = pattern(3 * (1 << 20) + 12345);
    TestFiles::write(outside(u"grande.tif"_qs), data);
    QVERIFY(m_folder->copyIn(outside(u"grande.tif"_qs), u"grande.tif"_qs));
    QVERIFY(TestFiles::read(inFolder(u"grande.tif"_qs)) == data);
}

void tst_AttachmentFolder::failedCopyKeepsOldCopy()
{
    TestFiles::write(inFolder(u"d.pdf"_qs), "vecchia copia");
    QVERIFY(!m_folder->copyIn(outside(u"non-esiste.pdf"_qs), u"d.pdf"_qs));
    QVERIFY(!m_folder->copyIn(m_dir->path(), u"d.pdf"_qs));  // a folder is no file to copy
    QCOMPARE(TestFiles::read(inFolder(u"d.pdf"_qs)), QByteArray("vecchia copia"));

    // A link in the folder, even one that stays inside, is never written through.
    TestFiles::write(outside(u"nuovo.pdf"_qs), "nuovo");
    // fileFor() accepts a link like this one, so copyIn() needs a refusal of its own.
    QVERIFY(QFile::link(inFolder(u"d.pdf"_qs), inFolder(u"alias.pdf"_qs)));
    QVERIFY(!m_folder->copyIn(outside(u"nuovo.pdf"_qs), u"alias.pdf"_qs));
    QCOMPARE(TestFiles::read(inFolder(u"d.pdf"_qs)), QByteArray("vecchia copia"));
    QVERIFY(QFileInfo(inFolder(u"alias.pdf"_qs)).isSymLink());
}

void tst_AttachmentFolder::fullDiskKeepsOldCopy()
{
    TestFiles::write(inFolder(u"e.tif"_qs), "vecchia copia");
    TestFiles::write(outside(u"e.tif"_qs), pattern(3 * (1 << 20)));
    // The size limit holds for a whole process, and a lowered hard limit can't be raised again
    // without privileges, so it is set in a child and the test runner stays unlimited.
    const pid_t child = fork();
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN);  // a write past the limit then fails with EFBIG
        // 1 MiB against a source of 3 MiB, so the copy cannot be completed.
        const rlimit limit{1 << 20, 1 << 20};
        setrlimit(RLIMIT_FSIZE, &limit);
        // _exit() skips destructors and exit handlers, so the child neither deletes the temporary
        // directory nor flushes the parent's buffered output a second time. Code 1 stands for a
        // failed copy.
        _exit(m_folder->copyIn(outside(u"e.tif"_qs), u"e.tif"_qs) ? 0 : 1);
    }
    int status = 0;
    QCOMPARE(waitpid(child, &status, 0), child);
    QVERIFY(WIFEXITED(status));
    QCOMPARE(WEXITSTATUS(status), 1);
    QCOMPARE(TestFiles::read(inFolder(u"e.tif"_qs)), QByteArray("vecchia copia"));
    QCOMPARE(QDir(inFolder(QString())).entryList(QDir::Files | QDir::Hidden), QStringList{u"e.tif"_qs});
}

void tst_AttachmentFolder::hostileNameCopiesNothing_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("endangered");  // relative to the program folder

    QTest::newRow("up") << "../x"
                        << "x";
    QTest::newRow("sub-folder") << "a/b"
                                << "Documenti_Allegati/a/b";
    QTest::newRow("into the program folder") << "../Europa.nmt"
                                             << "Europa.nmt";
    QTest::newRow("drive") << "C:\\x"
                           << "Documenti_Allegati/C:\\x";
    QTest::newRow("link out") << "fuga.nmt"
                              << "Europa.nmt";
}

void tst_AttachmentFolder::hostileNameCopiesNothing()
{
    QFETCH(QString, name);
    QFETCH(QString, endangered);

    TestFiles::write(program() + u"Europa.nmt"_qs, "archivio");
    QVERIFY(QFile::link(program() + u"Europa.nmt"_qs, inFolder(u"fuga.nmt"_qs)));
    // With a in place, a/b could be written if the name were not refused.
    QVERIFY(QDir().mkpath(inFolder(u"a"_qs)));
    TestFiles::write(outside(u"ostile.bin"_qs), "ostile");
    const QString target = QDir::cleanPath(program() + endangered);
    // True for the two Europa.nmt rows and false for the other three, so the checks cover both an
    // overwritten file and a newly created one.
    const bool existed = QFileInfo::exists(target);
    const QByteArray before = TestFiles::read(target);

    QVERIFY(!m_folder->copyIn(outside(u"ostile.bin"_qs), name));
    QCOMPARE(QFileInfo::exists(target), existed);
    QCOMPARE(TestFiles::read(target), before);
}

QTEST_GUILESS_MAIN(tst_AttachmentFolder)
#include "tst_attachmentfolder.moc"
