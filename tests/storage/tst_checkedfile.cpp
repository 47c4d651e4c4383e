/*
 * Checks that CheckedFile replaces a file completely or leaves the old one as it was. Failures are
 * real ones made by the system: a file-size limit stands in for a full disk, and a folder without
 * write permission or a symbolic link blocks the target. The size limit is set in a forked child,
 * which reports its result through its exit code while the parent inspects the files. Each test
 * runs in a fresh temporary folder, and several also list it to catch temporary files left behind.
 */
#include "storage/CheckedFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <optional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A file that cannot be opened gives an empty array as well, so tests that expect a file to be
// absent ask QFileInfo instead.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Prepares files with plain QFile, so the starting state does not depend on the class being
// tested.
bool writeFile(const QString &path, const QByteArray &data)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

// The permission bits as the system holds them, -1 when the file is not there.
int modeOf(const QString &path)
{
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 0777) : -1;
}

// Runs CheckedFile::replace in a child whose files may not grow past
// sizeLimit bytes, as on a disk with that little room; the child's answer.
bool replaceUnderSizeLimit(const QString &path, const QByteArray &data, rlim_t sizeLimit,
                           CheckedFile::Sync sync = CheckedFile::Sync::ToDisk)
{
    // The limit applies to a whole process and its hard part cannot be raised again without
    // privilege, so it is set in a child and the test process stays unrestricted.
    const pid_t child = fork();
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN);  // a write past the limit then fails with EFBIG
        const rlimit limit{sizeLimit, sizeLimit};
        setrlimit(RLIMIT_FSIZE, &limit);
        CheckedFile file(path, sync);
        // _exit() ends the child without running destructors or the exit handlers copied from the
        // test process. The && chain stops at the first step that fails.
        _exit(file.open() && file.write(data) && file.commit() ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // A child killed by a signal counts as a failed write, just like exit code 1.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

class tst_CheckedFile : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function and each data row. emplace() destroys the
    // previous folder with its contents and makes a new one.
    void init() { m_dir.emplace(); }

    void writesNewAndReplacesOld();
    void fullDiskKeepsOldFile_data();
    void fullDiskKeepsOldFile();
    void streamedWriteFailureKeepsOldFile();
    void unwritableFolderFails();
    void neverWritesThroughALink();
    void droppedBeforeCommitKeepsOldFile();
    void permissionsGivenNotInherited_data();
    void permissionsGivenNotInherited();

private:
    QString path(const QString &name) const { return m_dir->filePath(name); }
    // Hidden and System are included so that dot files and dangling links show up too; subfolders
    // are not listed.
    QStringList leftovers() const { return QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden | QDir::System); }

    std::optional<QTemporaryDir> m_dir;
};

void tst_CheckedFile::writesNewAndReplacesOld()
{
    const QString file = path(u"a.bin"_qs);
    QVERIFY(CheckedFile::replace(file, "first content"));
    QCOMPARE(readAll(file), QByteArray("first content"));
    QVERIFY(CheckedFile::replace(file, "second"));
    QCOMPARE(readAll(file), QByteArray("second"));
    QVERIFY(CheckedFile::replace(file, ""));
    // Replacing with nothing must leave an empty file, not the old content. The listing below
    // proves that the file still exists.
    QCOMPARE(QFileInfo(file).size(), 0);
    QCOMPARE(leftovers(), QStringList{u"a.bin"_qs});
}

void tst_CheckedFile::fullDiskKeepsOldFile_data()
{
    // -1 means that there is no old file at all, which differs from an old file of 0 bytes.
    QTest::addColumn<int>("oldSize");
    QTest::addColumn<int>("newSize");
    QTest::addColumn<int>("room");  // bytes any file may hold
    QTest::addColumn<CheckedFile::Sync>("sync");

    constexpr auto ToDisk = CheckedFile::Sync::ToDisk;
    QTest::newRow("no old file, nothing fits") << -1 << 100 << 0 << ToDisk;
    // The limit lies between the two sizes: the old file fits, the new one breaks off after 1100
    // bytes.
    QTest::newRow("a larger file cut off") << 1000 << 2000 << 1100 << ToDisk;
    QTest::newRow("a megabyte cut off after 8 KiB") << 4096 << (1 << 20) << 8192 << ToDisk;
    // The tightest case: 10 of 11 bytes fit, and losing the last one must still count as failure.
    QTest::newRow("one byte too many") << 10 << 11 << 10 << ToDisk;
    // Skipping the sync may not weaken the promise that a failed write keeps the old file.
    QTest::newRow("a cache file, not synced") << 1000 << 2000 << 1100 << CheckedFile::Sync::Skipped;
}

void tst_CheckedFile::fullDiskKeepsOldFile()
{
    QFETCH(int, oldSize);
    QFETCH(int, newSize);
    QFETCH(int, room);
    QFETCH(CheckedFile::Sync, sync);
    const QString file = path(u"photo.jpg"_qs);
    const QByteArray old(qMax(oldSize, 0), 'o');
    if (oldSize >= 0)
        QVERIFY(writeFile(file, old));
    const QByteArray data(newSize, 'n');

    QVERIFY(!replaceUnderSizeLimit(file, data, rlim_t(room), sync));
    if (oldSize >= 0)
        QCOMPARE(readAll(file), old);
    else
        QVERIFY(!QFileInfo::exists(file));
    // The child left through _exit(), so no destructor tidied up for it: a failed write must
    // already have left no temporary file behind.
    QCOMPARE(leftovers().size(), oldSize >= 0 ? 1 : 0);
    // The same write with room to spare succeeds, so the limit was the cause.
    QVERIFY(replaceUnderSizeLimit(file, data, rlim_t(data.size()) + 1, sync));
    QCOMPARE(readAll(file), data);
}

void tst_CheckedFile::streamedWriteFailureKeepsOldFile()
{
    const QString file = path(u"export.xls"_qs);
    QVERIFY(writeFile(file, "old export"));
    const pid_t child = fork();
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        // Five blocks of 1000 bytes fit exactly.
        const rlimit limit{5000, 5000};
        setrlimit(RLIMIT_FSIZE, &limit);
        CheckedFile out(file);
        bool ok = out.open();
        for (int i = 0; i < 10 && ok; ++i)
            ok = out.write(QByteArray(1000, 'x'));
        // The sixth block fails; nothing after it may pretend to succeed.
        const bool later = out.write("y");
        // Exit code 0 needs three refusals: a block in the loop, the extra byte and the commit. If
        // the ten writes all claimed success and just commit() failed, the test would fail.
        _exit(!ok && !later && !out.commit() ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // Checked apart from the exit code, so a crashed child is not mistaken for a wrong answer.
    QVERIFY(WIFEXITED(status));
    QCOMPARE(WEXITSTATUS(status), 0);
    QCOMPARE(readAll(file), QByteArray("old export"));
}

void tst_CheckedFile::unwritableFolderFails()
{
    const QString folder = path(u"locked"_qs);
    QVERIFY(QDir().mkdir(folder));
    QVERIFY(writeFile(folder + u"/f.txt"_qs, "kept"));
    // The folder loses its write bit but keeps execute, which is needed to reach the file inside.
    // f.txt itself stays writable, so falling back to writing it in place would be noticed.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
    const bool privileged = geteuid() == 0;  // root writes anyway
    if (!privileged) {
        QVERIFY(!CheckedFile::replace(folder + u"/f.txt"_qs, "new"));
        QCOMPARE(readAll(folder + u"/f.txt"_qs), QByteArray("kept"));
    }
    // Write permission has to come back, or the temporary folder could not be deleted with its
    // contents.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // A folder that is not there at all fails for everyone.
    QVERIFY(!CheckedFile::replace(path(u"missing/f.txt"_qs), "new"));
    // The failed call must not have created the missing folder on the way.
    QVERIFY(!QFileInfo::exists(path(u"missing"_qs)));
}

void tst_CheckedFile::neverWritesThroughALink()
{
    // A second temporary folder, so the link leads out of the one CheckedFile is asked to write
    // in.
    QTemporaryDir outside;
    const QString target = outside.filePath(u"victim.txt"_qs);
    QVERIFY(writeFile(target, "not to be touched"));
    const QString link = path(u"Europa.nmt"_qs);
    QVERIFY(QFile::link(target, link));

    QVERIFY(!CheckedFile::replace(link, "card"));
    QCOMPARE(readAll(target), QByteArray("not to be touched"));
    // The link itself must survive too; putting a regular file in its place would count as a
    // failure.
    QVERIFY(QFileInfo(link).isSymLink());

    // A link to nothing: opening it for writing in the ordinary way would create the file it
    // points to.
    const QString dangling = path(u"Asia.nmt"_qs);
    QVERIFY(QFile::link(outside.filePath(u"nowhere.txt"_qs), dangling));
    QVERIFY(!CheckedFile::replace(dangling, "card"));
    QVERIFY(!QFileInfo::exists(outside.filePath(u"nowhere.txt"_qs)));
}

void tst_CheckedFile::droppedBeforeCommitKeepsOldFile()
{
    const QString file = path(u"unins000.dll"_qs);
    QVERIFY(writeFile(file, "old"));
    {
        // Goes out of scope without commit() at the end of this block, which must discard what was
        // written.
        CheckedFile out(file);
        QVERIFY(out.open());
        QVERIFY(out.write("half of the new"));
    }
    QCOMPARE(readAll(file), QByteArray("old"));
    QCOMPARE(leftovers(), QStringList{u"unins000.dll"_qs});
}

void tst_CheckedFile::permissionsGivenNotInherited_data()
{
    QTest::addColumn<CheckedFile::Sync>("sync");
    QTest::newRow("synced") << CheckedFile::Sync::ToDisk;
    QTest::newRow("not synced") << CheckedFile::Sync::Skipped;
}

void tst_CheckedFile::permissionsGivenNotInherited()
{
    QFETCH(CheckedFile::Sync, sync);
    const QString file = path(u"private.png"_qs);
    QVERIFY(writeFile(file, "readable by all"));
    // Mode 0644: were the old file's mode carried over, the check for 0600 below would fail.
    QVERIFY(QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));

    CheckedFile out(file, sync);
    QVERIFY(out.open(QFile::ReadOwner | QFile::WriteOwner));
    QVERIFY(out.write("owner only"));
    QVERIFY(out.commit());
    QCOMPARE(readAll(file), QByteArray("owner only"));
    QCOMPARE(modeOf(file), 0600);
    // `out` is still alive here, so commit() itself must have removed any temporary name, not the
    // destructor.
    QCOMPARE(leftovers(), QStringList{u"private.png"_qs});
}

QTEST_GUILESS_MAIN(tst_CheckedFile)
#include "tst_checkedfile.moc"
