#include "backup/RestoreSwap.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QDirIterator>
#include <QMap>
#include <QTemporaryDir>
#include <QTest>

namespace {

using Files = QMap<QString, QByteArray>;

const QString Journal = QStringLiteral("Backup/.ripristino-journal");

// The collection before, and the backup's files unpacked beside their places.
const Files Before{
    {QStringLiteral("Europa.nmt"), "europa di prima"},
    {QStringLiteral("Lire.nmt"), "lire, creato dopo la copia"},
    {QStringLiteral("Foto_Banconote/Europa_Foto_A_1.jpg"), "foto rimasta"},
};
const Files After{
    {QStringLiteral("Europa.nmt"), "europa della copia"},
    {QStringLiteral("Foto_Banconote/Europa_Foto_A_1.jpg"), "foto rimasta"},
    {QStringLiteral("Foto_Banconote/Europa_Foto_B_1.jpg"), "retro della copia"},
};
const QList<RestoreSwap::Move> Moves{
    {QStringLiteral("Europa.nmt"), QStringLiteral(".ripristino-1-0"), QStringLiteral(".ripristino-1-0-prima")},
    {QStringLiteral("Foto_Banconote/Europa_Foto_B_1.jpg"), QStringLiteral(".ripristino-1-1"),
     QStringLiteral(".ripristino-1-1-prima")},
    {QStringLiteral("Lire.nmt"), QString(), QStringLiteral(".ripristino-1-via-2")},
};
// Renames: two for the archive replaced, one for the new photo, one for the archive gone.
// Then the commit, and the clean-up: three files put aside, the journal.
constexpr int StepsBeforeCommit = 1 + 4;
constexpr int Steps = StepsBeforeCommit + 1 + 3 + 1;

class Collection {
public:
    Collection()
    {
        QDir().mkpath(path(QStringLiteral("Foto_Banconote")));
        QDir().mkpath(path(QStringLiteral("Backup")));
        for (auto file = Before.cbegin(); file != Before.cend(); ++file)
            TestFiles::write(path(file.key()), file.value());
        TestFiles::write(path(QStringLiteral(".ripristino-1-0")), After[QStringLiteral("Europa.nmt")]);
        TestFiles::write(path(QStringLiteral("Foto_Banconote/.ripristino-1-1")),
                         After[QStringLiteral("Foto_Banconote/Europa_Foto_B_1.jpg")]);
    }
    QString folder() const { return m_dir.path() + QLatin1Char('/'); }
    QString path(const QString &relative) const { return folder() + relative; }

    // The collection's files; those a restore leaves behind listed apart.
    Files files(QStringList *leftovers = nullptr) const
    {
        Files found;
        QDirIterator it(folder(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString relative = QDir(folder()).relativeFilePath(it.next());
            if (QFileInfo(relative).fileName().startsWith(QLatin1String(".ripristino-"))) {
                if (leftovers)
                    leftovers->append(relative);
                continue;
            }
            found.insert(relative, TestFiles::read(it.filePath()));
        }
        return found;
    }

private:
    QTemporaryDir m_dir;
};

}  // namespace

class tst_RestoreSwap : public QObject {
    Q_OBJECT
private slots:
    void killedAtEachStep_data();
    void killedAtEachStep();
    void failedRenameRollsBack();
};

void tst_RestoreSwap::killedAtEachStep_data()
{
    QTest::addColumn<int>("stopAt");
    for (int step = 0; step <= Steps; ++step)
        QTest::addRow("killed before step %d", step) << step;
}

// Whenever the process dies, the next start finds the collection as it was
// or as the backup has it, byte for byte, and nothing of the restore left.
void tst_RestoreSwap::killedAtEachStep()
{
    QFETCH(int, stopAt);
    Collection c;
    int step = 0;
    QString failed;
    const RestoreSwap::Outcome outcome =
        RestoreSwap::carryOut(c.folder(), c.path(Journal), Moves, &failed, [&] { return step++ < stopAt; });
    QCOMPARE(outcome, stopAt == Steps ? RestoreSwap::Outcome::Done : RestoreSwap::Outcome::Failed);

    const RestoreSwap::Outcome recovered = RestoreSwap::recover(c.folder(), c.path(Journal));
    if (stopAt == 0 || stopAt == Steps)
        QCOMPARE(recovered, RestoreSwap::Outcome::Nothing);
    else
        QCOMPARE(recovered,
                 stopAt <= StepsBeforeCommit ? RestoreSwap::Outcome::RolledBack : RestoreSwap::Outcome::Done);
    QStringList leftovers;
    QCOMPARE(c.files(&leftovers), stopAt <= StepsBeforeCommit ? Before : After);
    // Killed before the journal, the unpacked files wait for the next backup's sweep.
    QCOMPARE(leftovers.size(), stopAt == 0 ? 2 : 0);
    QCOMPARE(RestoreSwap::recover(c.folder(), c.path(Journal)), RestoreSwap::Outcome::Nothing);
}

void tst_RestoreSwap::failedRenameRollsBack()
{
    Collection c;
    // The new photo cannot be put in place: its unpacked file has gone.
    QVERIFY(QFile::remove(c.path(QStringLiteral("Foto_Banconote/.ripristino-1-1"))));
    QString failed;
    QCOMPARE(RestoreSwap::carryOut(c.folder(), c.path(Journal), Moves, &failed), RestoreSwap::Outcome::RolledBack);
    QCOMPARE(failed, c.path(QStringLiteral("Foto_Banconote/Europa_Foto_B_1.jpg")));
    QStringList leftovers;
    QCOMPARE(c.files(&leftovers), Before);
    QCOMPARE(leftovers, QStringList());
    QVERIFY(!QFileInfo::exists(c.path(Journal)));
}

QTEST_GUILESS_MAIN(tst_RestoreSwap)
#include "tst_restoreswap.moc"
