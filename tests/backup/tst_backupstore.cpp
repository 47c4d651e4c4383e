#include "backup/BackupContent.h"
#include "backup/BackupStore.h"
#include "storage/ArchiveCatalogue.h"
#include "storage/ByteLock.h"
#include "storage/PasswordFile.h"
#include "support/BackupFixture.h"
#include "support/FileSizeLimit.h"
#include "support/WithoutPermissionOverride.h"

#include "support/CraftedZip.h"

#include <zip.h>

#include <QCoreApplication>
#include <QProcess>
#include <QRegularExpression>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <optional>

namespace {

// Started with this argument, the executable makes backups until it is killed.
constexpr char WriterMode[] = "--back-up-until-killed";

const QDateTime Morning(QDate(2026, 3, 14), QTime(9, 30, 5));

// A clock that moves on by `step` seconds at each reading.
std::function<QDateTime()> steppingClock(QDateTime start, qint64 step)
{
    return [start, step]() mutable {
        const QDateTime now = start;
        start = start.addSecs(step);
        return now;
    };
}

QStringList zipsIn(const BackupFixture &f)
{
    return f.backupFolder().filter(QRegularExpression(QStringLiteral("\\.zip$")));
}

using ZipEntry = CraftedZip::Entry;

// What befalls a backup copied to another folder.
enum class CopyTrouble {
    None,
    OlderCopyThere,
    FullDisk,
    FullDiskOverOlderCopy,
    ChangedOnTheDisk,
    Cancelled,
    SameFolder
};

}  // namespace

Q_DECLARE_METATYPE(QList<ZipEntry>)
Q_DECLARE_METATYPE(CopyTrouble)

namespace {

void writeZip(const QString &path, const QList<ZipEntry> &entries)
{
    TestFiles::write(path, CraftedZip::bytes(entries));
}

// Each entry's compression method, by name.
QMap<QString, int> compressionMethods(const QString &path)
{
    QMap<QString, int> methods;
    int error = 0;
    zip_t *zip = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
    if (!zip)
        return methods;
    for (zip_int64_t i = 0; i < zip_get_num_entries(zip, 0); ++i) {
        zip_stat_t st;
        if (zip_stat_index(zip, zip_uint64_t(i), 0, &st) == 0)
            methods.insert(QString::fromUtf8(st.name), st.comp_method);
    }
    zip_discard(zip);
    return methods;
}

// Changes a byte of the one file this process has open for writing in
// `folder`; the checked write keeps a file nameless until it is complete, so
// it is found among the open files.
bool changeAByteOfTheFileOpenIn(const QString &folder)
{
    QDir open(QStringLiteral("/proc/self/fd"));
    for (const QFileInfo &fd : open.entryInfoList(QDir::System | QDir::Files)) {
        if (!fd.symLinkTarget().startsWith(folder + u'/'))
            continue;
        QFile file(fd.filePath());
        if (file.open(QIODevice::ReadWrite) && file.seek(1000) && file.write("?") == 1)
            return true;
    }
    return false;
}

int runBackups(const QString &folder)
{
    BackupStore store(folder);
    // Each backup says when it has begun to write, so the kill can fall inside one.
    bool told = false;
    for (;;) {
        const BackupResult result = store.create([&told](qint64, qint64) {
            if (!told) {
                std::printf("writing\n");
                std::fflush(stdout);
                told = true;
            }
            return true;
        });
        if (!result.ok) {
            std::fprintf(stderr, "%s\n", qPrintable(result.error));
            return 3;
        }
        told = false;
    }
}

}  // namespace

class tst_BackupStore : public QObject {
    Q_OBJECT

private slots:
    void roundTripEveryByteAndUndo();
    void photosStoredArchivesDeflated();
    void listTellsArchivesCardsAndSize();
    void keepsTheNewestOnes();
    void keepIsASetting();
    void twoBackupsInOneSecondGetTwoNames();
    void createIfDueOncePerDay_data();
    void createIfDueOncePerDay();
    void cancelledBackupLeavesNothing();
    void killedHalfWayLeavesNothingUnderARealName();
    void busyWhileAnotherHoldsTheLock();
    void hostileZipRestoresNothing_data();
    void hostileZipRestoresNothing();
    void damagedBackupRestoresNothing();
    void unwritableFolderRestoresNothing();
    void restoreNeverWritesThroughALinkedFolder();
    void copyIsReadBackAndCompared_data();
    void copyIsReadBackAndCompared();
    void restoreFromACopyElsewhere();
    void unsettledRestoreBlocksTheNext();
    void passwordChangeIsKnownBeforehand();
    void restoringTheOldestKeepsIt();
    void namesAreTheShells();
};

void tst_BackupStore::roundTripEveryByteAndUndo()
{
    BackupFixture f;
    f.makeCollection();
    const QMap<QString, QByteArray> original = f.snapshot();
    BackupStore store(f.folder());
    store.setClock(steppingClock(Morning, 60));
    const BackupResult made = store.create();
    QVERIFY2(made.ok, qPrintable(made.error));
    QCOMPARE(QFileInfo(made.path).fileName(), QStringLiteral("Nummoteca-2026-03-14-093005.zip"));

    // The collection changes after the backup, down to its sub-folders.
    QVERIFY(QFile::remove(f.path(QStringLiteral("Lire.nmt"))));
    f.put(QStringLiteral("Europa.nmt"), BackupFixture::cards(4, 'Z'));
    f.put(QStringLiteral("Nuovo.nmt"), BackupFixture::cards(1, 'N'));
    f.put(QStringLiteral("Foto_Banconote/Europa_Foto_A_1.jpg"), BackupFixture::noise(1000, 9));
    f.put(QStringLiteral("Foto_Banconote/Nuovo_Foto_A_1.jpg"), BackupFixture::noise(1000, 10));
    f.put(QStringLiteral("Foto_Banconote/originali/scan1.tif"), BackupFixture::noise(1000, 11));
    QVERIFY(QFile::remove(f.path(QStringLiteral("Documenti_Allegati/Certificato perizia.pdf"))));
    QVERIFY(QDir(f.path(QStringLiteral("Documenti_Allegati/perizie"))).removeRecursively());
    f.put(QStringLiteral("unins000.dll"), BackupFixture::passwordFile("ALTRA"));
    const QMap<QString, QByteArray> changed = f.snapshot();

    // What the restore question names is what the restore removes.
    QCOMPARE(store.archivesRemovedBy(made.path), QStringList{QStringLiteral("Nuovo.nmt")});
    const BackupResult restored = store.restore(made.path);
    QVERIFY2(restored.ok, qPrintable(restored.error));
    QVERIFY(restored.path != made.path);
    // Archives, photos and attachments made since go too (they are in the
    // backup of the state before): no card numbered again inherits a photo.
    QCOMPARE(store.archivesRemovedBy(made.path), QStringList());
    QCOMPARE(f.snapshot(), original);
    // The backup of the state before names the backup restored.
    const QList<BackupInfo> listed = store.list();
    QCOMPARE(listed.front().path, restored.path);
    QCOMPARE(listed.front().restoredFrom, QFileInfo(made.path).fileName());
    QCOMPARE(listed.back().restoredFrom, QString());

    // The restore is undone by restoring the backup it made first.
    const BackupResult undone = store.restore(restored.path);
    QVERIFY2(undone.ok, qPrintable(undone.error));
    QCOMPARE(f.snapshot(), changed);
    // No temporaries are left behind.
    for (const QString &name : f.backupFolder())
        QVERIFY2(name.startsWith(QLatin1String("Nummoteca-")) && name.endsWith(QLatin1String(".zip")),
                 qPrintable(name));
}

void tst_BackupStore::photosStoredArchivesDeflated()
{
    BackupFixture f;
    f.makeCollection();
    const BackupResult made = BackupStore(f.folder()).create();
    QVERIFY(made.ok);
    const QMap<QString, int> methods = compressionMethods(made.path);
    const QMap<QString, int> expected{
        {QStringLiteral("Europa.nmt"), ZIP_CM_DEFLATE},
        {QStringLiteral("Lire.nmt"), ZIP_CM_DEFLATE},
        {QStringLiteral("Vuoto.nmt"), ZIP_CM_DEFLATE},
        {QStringLiteral("unins000.dll"), ZIP_CM_DEFLATE},
        {QStringLiteral("Foto_Banconote/Europa_Foto_A_1.jpg"), ZIP_CM_STORE},
        {QStringLiteral("Foto_Banconote/Europa_Foto_B_1.jpg"), ZIP_CM_STORE},
        {QStringLiteral("Foto_Banconote/Lire_Foto_A_2.jpg"), ZIP_CM_STORE},
        {QStringLiteral("Foto_Banconote/originali/scan1.tif"), ZIP_CM_STORE},
        {QStringLiteral("Documenti_Allegati/Certificato perizia.pdf"), ZIP_CM_STORE},
        {QStringLiteral("Documenti_Allegati/perizie/2024/Perizia Lire.pdf"), ZIP_CM_STORE},
    };
    // The export file and the links to a file and a folder elsewhere, at any depth, are no part of the collection.
    QCOMPARE(methods, expected);
}

void tst_BackupStore::listTellsArchivesCardsAndSize()
{
    BackupFixture f;
    f.makeCollection();
    BackupStore store(f.folder());
    QCOMPARE(store.list().size(), 0);
    store.setClock(steppingClock(Morning, 3600));
    const BackupResult first = store.create();
    QVERIFY(QFile::remove(f.path(QStringLiteral("Europa.nmt"))));
    const BackupResult second = store.create();
    QVERIFY(first.ok && second.ok);
    // Files in the folder that are not backups are not listed.
    f.put(QStringLiteral("Backup/Nummoteca-copia.zip"), "x");
    f.put(QStringLiteral("Backup/Nummoteca-2026-13-01-000000.zip"), "x");

    const QList<BackupInfo> list = store.list();
    QCOMPARE(list.size(), 2);
    QCOMPARE(list[0].path, second.path);
    QCOMPARE(list[0].created, Morning.addSecs(3600));
    QCOMPARE(list[0].archives, 2);
    QCOMPARE(list[0].archiveNames, (QStringList{QStringLiteral("Lire.nmt"), QStringLiteral("Vuoto.nmt")}));
    QCOMPARE(list[0].cards, 2);
    QCOMPARE(list[1].path, first.path);
    QCOMPARE(list[1].created, Morning);
    QCOMPARE(list[1].archives, 3);
    QCOMPARE(list[1].cards, 5);  // the partial record of Europa is no card
    QCOMPARE(list[1].bytes, QFileInfo(first.path).size());
}

void tst_BackupStore::keepsTheNewestOnes()
{
    BackupFixture f;
    f.put(QStringLiteral("Lire.nmt"), BackupFixture::cards(1, 'L'));
    BackupStore store(f.folder());
    store.setClock(steppingClock(Morning, 86400));
    QStringList made;
    for (int i = 0; i < NUMMOTECA_BACKUPS_KEPT + 2; ++i) {
        const BackupResult result = store.create();
        QVERIFY2(result.ok, qPrintable(result.error));
        made << QFileInfo(result.path).fileName();
    }
    QCOMPARE(zipsIn(f), made.mid(2));
    QCOMPARE(made[0], QStringLiteral("Nummoteca-2026-03-14-093005.zip"));
}

void tst_BackupStore::keepIsASetting()
{
    BackupFixture f;
    BackupStore store(f.folder(), 3);
    store.setClock(steppingClock(Morning, 1));
    QStringList made;
    for (int i = 0; i < 5; ++i)
        made << QFileInfo(store.create().path).fileName();
    QCOMPARE(zipsIn(f), made.mid(2));
}

void tst_BackupStore::twoBackupsInOneSecondGetTwoNames()
{
    BackupFixture f;
    BackupStore store(f.folder());
    store.setClock([] { return Morning; });
    const BackupResult a = store.create();
    const BackupResult b = store.create();
    QVERIFY(a.ok && b.ok);
    QCOMPARE(QFileInfo(a.path).fileName(), QStringLiteral("Nummoteca-2026-03-14-093005.zip"));
    QCOMPARE(QFileInfo(b.path).fileName(), QStringLiteral("Nummoteca-2026-03-14-093006.zip"));
}

void tst_BackupStore::createIfDueOncePerDay_data()
{
    QTest::addColumn<QDateTime>("later");
    QTest::addColumn<bool>("due");
    QTest::newRow("same day, evening") << QDateTime(QDate(2026, 3, 14), QTime(23, 59, 59)) << false;
    QTest::newRow("next day, just after midnight") << QDateTime(QDate(2026, 3, 15), QTime(0, 0, 1)) << true;
    QTest::newRow("a year later, same date") << QDateTime(QDate(2027, 3, 14), QTime(9, 0)) << true;
}

void tst_BackupStore::createIfDueOncePerDay()
{
    QFETCH(QDateTime, later);
    QFETCH(bool, due);
    BackupFixture f;
    f.makeCollection();
    BackupStore store(f.folder());
    store.setClock([] { return Morning; });
    const BackupResult first = store.createIfDue();
    QVERIFY(first.ok && !first.path.isEmpty());
    store.setClock([later] { return later; });
    const BackupResult second = store.createIfDue();
    QVERIFY(second.ok);
    QCOMPARE(!second.path.isEmpty(), due);
    QCOMPARE(zipsIn(f).size(), due ? 2 : 1);
}

void tst_BackupStore::cancelledBackupLeavesNothing()
{
    BackupFixture f;
    f.makeCollection();
    int calls = 0;
    const BackupResult result = BackupStore(f.folder()).create([&calls](qint64 done, qint64 total) {
        ++calls;
        return done < total / 3;
    });
    QVERIFY(!result.ok);
    QVERIFY(calls > 1);
    QCOMPARE(result.error, QStringLiteral("La copia di sicurezza è stata annullata."));
    QCOMPARE(f.backupFolder(), QStringList());
}

void tst_BackupStore::killedHalfWayLeavesNothingUnderARealName()
{
    BackupFixture f;
    f.makeCollection();
    // Enough to take a while to write and read back.
    for (int i = 0; i < 40; ++i)
        f.put(QStringLiteral("Foto_Banconote/Europa_Foto_A_%1.jpg").arg(i + 10), BackupFixture::noise(400000, 100 + i));
    const QMap<QString, QByteArray> collection = f.snapshot();
    QRandomGenerator random(QRandomGenerator::global()->generate());
    int caughtWriting = 0;
    for (int kill = 0; kill < 8; ++kill) {
        QProcess writer;
        writer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        writer.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(WriterMode), f.folder()});
        QVERIFY(writer.waitForStarted());
        QVERIFY(writer.waitForReadyRead(60000));
        QTest::qSleep(random.bounded(1, 300));
        ::kill(pid_t(writer.processId()), SIGKILL);
        QVERIFY(writer.waitForFinished(60000));
        QCOMPARE(writer.exitStatus(), QProcess::CrashExit);

        // The zip library writes under the temporary name with a suffix of its own.
        if (!f.backupFolder().filter(QRegularExpression(QStringLiteral("\\.partial(\\.|$)"))).isEmpty())
            ++caughtWriting;
        // Whatever stands under a real name is a whole, verified backup.
        BackupStore store(f.folder());
        const QList<BackupInfo> listed = store.list();
        for (const QString &name : zipsIn(f)) {
            if (name.startsWith(QLatin1String("Nummoteca-"))) {
                QList<BackupInfo>::const_iterator it =
                    std::find_if(listed.cbegin(), listed.cend(),
                                 [&](const BackupInfo &b) { return QFileInfo(b.path).fileName() == name; });
                QVERIFY(it != listed.cend());
                QCOMPARE(it->archives, 3);
                QCOMPARE(it->cards, 5);
            }
        }
    }
    QVERIFY(caughtWriting > 0);
    // The killed one's lock went with its process: the next backup clears its leftovers and succeeds.
    BackupStore store(f.folder());
    const BackupResult result = store.create();
    QVERIFY2(result.ok, qPrintable(result.error));
    for (const QString &name : f.backupFolder())
        QVERIFY2(name.startsWith(QLatin1String("Nummoteca-")) && name.endsWith(QLatin1String(".zip")),
                 qPrintable(name));
    // And it holds the collection whole.
    QVERIFY(QFile::remove(f.path(QStringLiteral("Europa.nmt"))));
    const BackupResult restored = store.restore(result.path);
    QVERIFY2(restored.ok, qPrintable(restored.error));
    QCOMPARE(f.snapshot(), collection);
}

void tst_BackupStore::busyWhileAnotherHoldsTheLock()
{
    BackupFixture f;
    f.makeCollection();
    BackupStore store(f.folder());
    QVERIFY(store.create().ok);
    // Another handle holds the lock, as another process would.
    QFile lockFile(f.path(QStringLiteral("Backup/.lock")));
    QVERIFY(lockFile.open(QIODevice::ReadWrite));
    {
        ByteLock held(lockFile.handle(), 0);
        QVERIFY(held.tryLock(0));
        for (const BackupResult &refused :
             {store.create(), store.restore(f.path(QStringLiteral("Backup/") + zipsIn(f).constFirst()))}) {
            QVERIFY(!refused.ok);
            QCOMPARE(refused.error, QStringLiteral("Attenzione: un'altra copia di sicurezza o un ripristino è in "
                                                   "corso in questo momento. Riprovare tra poco."));
        }
        QCOMPARE(zipsIn(f).size(), 1);
    }
    QVERIFY(store.create().ok);
}

void tst_BackupStore::hostileZipRestoresNothing_data()
{
    QTest::addColumn<QList<ZipEntry>>("entries");
    QTest::addColumn<QString>("error");

    const ZipEntry good{QStringLiteral("Buono.nmt"), BackupFixture::cards(1, 'B')};
    const auto refused = [](const QString &name) {
        return QStringLiteral("Attenzione: la copia di sicurezza contiene un elemento non ammesso (\"%1\").\r\n\r\n"
                              "Il ripristino è stato annullato e nessun file è stato modificato.")
            .arg(name);
    };
    const auto row = [&](const char *tag, const QString &name, const QByteArray &data = "intruso", quint32 mode = 0) {
        QTest::newRow(tag) << QList<ZipEntry>{good, {name, data, mode}} << refused(name);
    };
    row("parent folder", QStringLiteral("../x.nmt"));
    row("parent inside a folder", QStringLiteral("Foto_Banconote/../../x.nmt"));
    row("parent as the photo name", QStringLiteral("Foto_Banconote/.."));
    row("absolute path", QStringLiteral("/tmp/nummoteca-intruso.nmt"));
    row("backslash", QStringLiteral("..\\x.nmt"));
    row("drive", QStringLiteral("C:x.nmt"));
    row("empty step", QStringLiteral("Foto_Banconote//x.jpg"));
    row("dot step", QStringLiteral("Documenti_Allegati/./x.pdf"));
    row("parent from a sub-folder", QStringLiteral("Documenti_Allegati/altro/../../x.nmt"));
    row("sub-folder of the program folder", QStringLiteral("altro/x.nmt"));
    row("link in a sub-folder", QStringLiteral("Foto_Banconote/altro/x.jpg"), "/etc/passwd", 0120777);
    row("unknown top file", QStringLiteral("nummoteca"));
    row("into the backups", QStringLiteral("Backup/Nummoteca-2020-01-01-000000.zip"));
    row("symbolic link", QStringLiteral("Lire.nmt"), "../segreto.txt", 0120777);
    row("link as a photo", QStringLiteral("Foto_Banconote/Lire_Foto_A_1.jpg"), "/etc/passwd", 0120777);
    row("device", QStringLiteral("Lire.nmt"), "", 0020666);
    QTest::newRow("twice the same name") << QList<ZipEntry>{good,
                                                            {QStringLiteral("Lire.nmt"), "a"},
                                                            {QStringLiteral("Lire.nmt"), "b"}}
                                         << refused(QStringLiteral("Lire.nmt"));
    QTest::newRow("NUL in a name, cutting it to the password file")
        << QList<ZipEntry>{good,
                           {QStringLiteral("unins000.dll") + QChar(0) + QStringLiteral(".nmt"),
                            BackupFixture::cards(1, 'X')}}
        << refused(QStringLiteral("unins000.dll\\x00.nmt"));
    QTest::newRow("escape in a name") << QList<ZipEntry>{good,
                                                         {QStringLiteral("Lire\x1b[2J.nmt"),
                                                          BackupFixture::cards(1, 'X')}}
                                      << refused(QStringLiteral("Lire\\x1b[2J.nmt"));
    const QString invalid = QStringLiteral("Attenzione: la copia di sicurezza contiene un file non valido "
                                           "(\"unins000.dll\").\r\n\r\n"
                                           "Il ripristino è stato annullato e nessun file è stato modificato.");
    QTest::newRow("password file of any text")
        << QList<ZipEntry>{good, {QStringLiteral("unins000.dll"), "qualsiasi testo"}} << invalid;
    QTest::newRow("password file without a verifier")
        << QList<ZipEntry>{good, {QStringLiteral("unins000.dll"), "[Accesso]\r\nValore=0123456789ABCDEF\r\n"}}
        << invalid;
    QTest::newRow("nothing of a collection")
        << QList<ZipEntry>{{QStringLiteral("Foto_Banconote/"), QByteArray(), 0040755}}
        << QStringLiteral("Attenzione: il file \"%1\" non contiene nessun file della collezione.\r\n\r\n"
                          "Il ripristino è stato annullato e nessun file è stato modificato.");
    QTest::newRow("not a zip") << QList<ZipEntry>{}
                               << QStringLiteral("Attenzione: il file \"%1\" non è una copia di sicurezza leggibile.");
}

void tst_BackupStore::hostileZipRestoresNothing()
{
    QFETCH(QList<ZipEntry>, entries);
    QFETCH(QString, error);
    BackupFixture f;
    f.makeCollection();
    const QString zipPath = f.root() + QStringLiteral("arrivato.zip");
    if (entries.isEmpty())
        TestFiles::write(zipPath, "PK not really");
    else
        writeZip(zipPath, entries);
    const QMap<QString, QByteArray> before = f.snapshot();
    const QStringList beside = QDir(f.root()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);

    const BackupResult result = BackupStore(f.folder()).restore(zipPath);
    QVERIFY(!result.ok);
    QCOMPARE(result.error, error.contains(QLatin1String("%1")) ? error.arg(zipPath) : error);
    QCOMPARE(f.snapshot(), before);
    QCOMPARE(QDir(f.root()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), beside);
    QVERIFY(!QFileInfo::exists(QStringLiteral("/tmp/nummoteca-intruso.nmt")));
    // Refused before anything was done: not even the backup of the state before.
    QCOMPARE(zipsIn(f), QStringList());
}

void tst_BackupStore::damagedBackupRestoresNothing()
{
    BackupFixture f;
    f.makeCollection();
    BackupStore store(f.folder());
    store.setClock(steppingClock(Morning, 60));
    const BackupResult made = store.create();
    QVERIFY(made.ok);
    // A flipped byte inside a stored photo: the entry's checksum no longer matches.
    QByteArray zip = TestFiles::read(made.path);
    const qsizetype at = zip.indexOf(BackupFixture::noise(200000, 1).mid(50000, 64));
    QVERIFY(at > 0);
    zip[at] = char(zip[at] ^ 0x5A);
    TestFiles::write(made.path, zip);
    QVERIFY(QFile::remove(f.path(QStringLiteral("Lire.nmt"))));
    const QMap<QString, QByteArray> before = f.snapshot();

    const BackupResult result = store.restore(made.path);
    QVERIFY(!result.ok);
    QCOMPARE(result.error, QStringLiteral("Attenzione: impossibile estrarre \"Foto_Banconote/Europa_Foto_A_1.jpg\" "
                                          "dalla copia di sicurezza: il file è danneggiato oppure il disco è pieno."
                                          "\r\n\r\nIl ripristino è stato annullato e nessun file è stato modificato."));
    QCOMPARE(f.snapshot(), before);
    for (const QString &name : f.backupFolder())
        QVERIFY2(!name.startsWith(QLatin1Char('.')), qPrintable(name));
}

void tst_BackupStore::unwritableFolderRestoresNothing()
{
    WithoutPermissionOverride unprivileged;
    BackupFixture f;
    f.makeCollection();
    BackupStore store(f.folder());
    const BackupResult made = store.create();
    QVERIFY(made.ok);
    f.put(QStringLiteral("Europa.nmt"), BackupFixture::cards(1, 'N'));
    const QMap<QString, QByteArray> before = f.snapshot();
    const QString attachments = f.path(QStringLiteral("Documenti_Allegati"));
    QVERIFY(QFile::setPermissions(attachments, QFile::ReadOwner | QFile::ExeOwner));
    const auto writableAgain = qScopeGuard(
        [&] { QFile::setPermissions(attachments, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner); });

    const BackupResult result = store.restore(made.path);
    QVERIFY(!result.ok);
    QCOMPARE(result.error, QStringLiteral("Attenzione: impossibile scrivere nella cartella \"%1/\".\r\n\r\n"
                                          "Accertarsi di possedere i privilegi di scrittura nella cartella del "
                                          "programma.\r\n\r\nIl ripristino è stato annullato e nessun file è "
                                          "stato modificato.")
                               .arg(attachments));
    QCOMPARE(f.snapshot(), before);
}

void tst_BackupStore::restoreNeverWritesThroughALinkedFolder()
{
    BackupFixture f;
    f.makeCollection();
    BackupStore store(f.folder());
    const BackupResult made = store.create();
    QVERIFY(made.ok);
    // The sub-folder put elsewhere by hand, a link left in its place.
    const QString elsewhere = f.root() + QStringLiteral("altrove");
    QVERIFY(QDir().rename(f.path(QStringLiteral("Foto_Banconote/originali")), elsewhere));
    QVERIFY(QFile::link(elsewhere, f.path(QStringLiteral("Foto_Banconote/originali"))));
    const QByteArray there = TestFiles::read(elsewhere + QStringLiteral("/scan1.tif"));
    QVERIFY(QFile::remove(f.path(QStringLiteral("Lire.nmt"))));
    const QMap<QString, QByteArray> before = f.snapshot();

    const BackupResult result = store.restore(made.path);
    QVERIFY(!result.ok);
    QCOMPARE(result.error, QStringLiteral("Attenzione: \"%1\" è un collegamento e non una cartella: il ripristino non "
                                          "scrive attraverso i collegamenti.\r\n\r\nIl ripristino è stato annullato "
                                          "e nessun file è stato modificato.")
                               .arg(f.path(QStringLiteral("Foto_Banconote/originali"))));
    QCOMPARE(f.snapshot(), before);
    QCOMPARE(QDir(elsewhere).entryList(QDir::Files | QDir::Hidden | QDir::NoSymLinks),
             QStringList{QStringLiteral("scan1.tif")});
    QCOMPARE(TestFiles::read(elsewhere + QStringLiteral("/scan1.tif")), there);
    QCOMPARE(zipsIn(f).size(), 1);
}

void tst_BackupStore::copyIsReadBackAndCompared_data()
{
    QTest::addColumn<CopyTrouble>("trouble");
    QTest::addColumn<QString>("error");  // empty: the copy is made; "%1" the folder chosen

    const QString unwritable = QStringLiteral("Attenzione: impossibile scrivere la copia di sicurezza nella cartella "
                                              "\"%1\".\r\n\r\nAccertarsi che il disco non sia pieno e di possedere i "
                                              "privilegi di scrittura nella cartella scelta.");
    QTest::newRow("into an empty folder") << CopyTrouble::None << QString();
    QTest::newRow("over an older copy of the same name") << CopyTrouble::OlderCopyThere << QString();
    QTest::newRow("disk full") << CopyTrouble::FullDisk << unwritable;
    QTest::newRow("disk full, an older copy there") << CopyTrouble::FullDiskOverOlderCopy << unwritable;
    QTest::newRow("a byte changed on the disk")
        << CopyTrouble::ChangedOnTheDisk
        << QStringLiteral("Attenzione: la copia scritta nella cartella \"%1\" non è risultata uguale alla copia di "
                          "sicurezza alla rilettura ed è stata scartata.\r\n\r\nIl disco potrebbe essere pieno o "
                          "danneggiato.");
    QTest::newRow("cancelled") << CopyTrouble::Cancelled
                               << QStringLiteral("Il salvataggio della copia di sicurezza è stato annullato.");
    QTest::newRow("the folder of the backups")
        << CopyTrouble::SameFolder
        << QStringLiteral("Attenzione: la copia di sicurezza \"Nummoteca-2026-03-14-093005.zip\" si trova già nella "
                          "cartella \"%1\".\r\n\r\nScegliere un'altra cartella, per esempio su un disco esterno.");
}

void tst_BackupStore::copyIsReadBackAndCompared()
{
    QFETCH(CopyTrouble, trouble);
    QFETCH(QString, error);
    BackupFixture f;
    f.makeCollection();
    BackupStore store(f.folder());
    store.setClock([] { return Morning; });
    const BackupResult made = store.create();
    QVERIFY(made.ok);
    const QByteArray backup = TestFiles::read(made.path);
    const QString name = QFileInfo(made.path).fileName();
    const QString disk =
        trouble == CopyTrouble::SameFolder ? f.path(QStringLiteral("Backup")) : f.root() + QStringLiteral("disco");
    QVERIFY(QDir().mkpath(disk));
    const QString target = disk + u'/' + name;
    const bool olderThere = trouble == CopyTrouble::OlderCopyThere || trouble == CopyTrouble::FullDiskOverOlderCopy;
    if (olderThere)
        TestFiles::write(target, "an older copy");
    const QStringList there = QDir(disk).entryList(QDir::Files | QDir::Hidden);

    const auto progress = [&](qint64 done, qint64 total) {
        // Once written and before it is read back, a byte of the copy changes as on a failing disk.
        if (trouble == CopyTrouble::ChangedOnTheDisk && done == total / 2 && !changeAByteOfTheFileOpenIn(disk))
            return false;
        return trouble != CopyTrouble::Cancelled;
    };
    std::optional<FileSizeLimit> full;
    if (trouble == CopyTrouble::FullDisk || trouble == CopyTrouble::FullDiskOverOlderCopy)
        full.emplace(backup.size() / 2);
    const BackupResult copied = store.copyTo(made.path, disk, progress);
    full.reset();

    QCOMPARE(copied.error, error.contains(QLatin1String("%1")) ? error.arg(disk) : error);
    QCOMPARE(copied.ok, error.isEmpty());
    QCOMPARE(TestFiles::read(made.path), backup);
    if (copied.ok) {
        QCOMPARE(copied.path, target);
        QCOMPARE(TestFiles::read(target), backup);
        QCOMPARE(QDir(disk).entryList(QDir::Files | QDir::Hidden), QStringList{name});
        return;
    }
    // Nothing half written is left, and an older copy stays as it was.
    QCOMPARE(QDir(disk).entryList(QDir::Files | QDir::Hidden), there);
    if (olderThere)
        QCOMPARE(TestFiles::read(target), QByteArray("an older copy"));
}

void tst_BackupStore::restoreFromACopyElsewhere()
{
    BackupFixture f;
    f.makeCollection();
    const QMap<QString, QByteArray> original = f.snapshot();
    BackupStore store(f.folder());
    store.setClock(steppingClock(Morning, 60));
    const BackupResult made = store.create();
    QVERIFY(made.ok);
    QVERIFY(QDir().mkpath(f.root() + QStringLiteral("disco")));
    const BackupResult copied = store.copyTo(made.path, f.root() + QStringLiteral("disco"));
    QVERIFY2(copied.ok, qPrintable(copied.error));
    const QByteArray backup = TestFiles::read(made.path);
    // The backups in the program folder are lost, and the collection with them.
    QVERIFY(QDir(f.path(QStringLiteral("Backup"))).removeRecursively());
    QVERIFY(QFile::remove(f.path(QStringLiteral("Europa.nmt"))));
    QVERIFY(QDir(f.path(QStringLiteral("Foto_Banconote/originali"))).removeRecursively());

    const BackupResult restored = store.restore(copied.path);
    QVERIFY2(restored.ok, qPrintable(restored.error));
    QMap<QString, QByteArray> expected = original;
    expected.remove(QStringLiteral("Foto_Banconote/originali/link.tif"));  // went with its folder; never backed up
    QCOMPARE(f.snapshot(), expected);
    QCOMPARE(TestFiles::read(copied.path), backup);
    // The backup of the state before is the only one in the folder, and names the copy.
    const QList<BackupInfo> listed = store.list();
    QCOMPARE(listed.size(), 1);
    QCOMPARE(listed.front().path, restored.path);
    QCOMPARE(listed.front().restoredFrom, QFileInfo(made.path).fileName());
}

void tst_BackupStore::unsettledRestoreBlocksTheNext()
{
    BackupFixture f;
    f.makeCollection();
    BackupStore store(f.folder());
    const BackupResult made = store.create();
    QVERIFY(made.ok);
    // A journal that cannot be carried out, as a damaged disk might leave it.
    TestFiles::write(f.path(QStringLiteral("Backup/.ripristino-journal")), "plan\nmezza riga");
    const QMap<QString, QByteArray> before = f.snapshot();

    const BackupResult result = store.restore(made.path);
    QVERIFY(!result.ok);
    QVERIFY2(result.error.startsWith(QStringLiteral("Attenzione: un ripristino interrotto non ha potuto essere")),
             qPrintable(result.error));
    QCOMPARE(f.snapshot(), before);
    QCOMPARE(TestFiles::read(f.path(QStringLiteral("Backup/.ripristino-journal"))), QByteArray("plan\nmezza riga"));
}

void tst_BackupStore::passwordChangeIsKnownBeforehand()
{
    BackupFixture f;
    f.makeCollection();
    BackupStore store(f.folder());
    store.setClock([] { return Morning; });
    const BackupResult made = store.create();
    QVERIFY(made.ok);
    QCOMPARE(store.passwordChangedBy(made.path), std::nullopt);
    f.put(QStringLiteral("unins000.dll"), BackupFixture::passwordFile("ALTRA"));
    QCOMPARE(store.passwordChangedBy(made.path), std::optional<QDate>(Morning.date()));
}

void tst_BackupStore::restoringTheOldestKeepsIt()
{
    BackupFixture f;
    f.put(QStringLiteral("Lire.nmt"), BackupFixture::cards(1, 'L'));
    BackupStore store(f.folder(), 3);
    store.setClock(steppingClock(Morning, 60));
    QStringList made;
    for (int i = 0; i < 3; ++i)
        made << store.create().path;
    QVERIFY(QFile::remove(f.path(QStringLiteral("Lire.nmt"))));
    // The backup of the state before would push the oldest out; the one being restored stays, one over the count.
    const BackupResult result = store.restore(made[0]);
    QVERIFY2(result.ok, qPrintable(result.error));
    QCOMPARE(TestFiles::read(f.path(QStringLiteral("Lire.nmt"))), BackupFixture::cards(1, 'L'));
    QCOMPARE(zipsIn(f), (QStringList{made[0], made[1], made[2], result.path}.replaceInStrings(
                            QRegularExpression(QStringLiteral("^.*/")), QString())));
    // The next backup brings the count back.
    QVERIFY(store.create().ok);
    QCOMPARE(zipsIn(f).size(), 3);
    QVERIFY(!QFileInfo::exists(made[0]));
}

void tst_BackupStore::namesAreTheShells()
{
    QCOMPARE(BackupContent::ArchiveExtension, ArchiveCatalogue::Extension);
    QCOMPARE(BackupContent::PasswordFileName, PasswordFile::fileName());
}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc == 3 && std::strcmp(argv[1], WriterMode) == 0)
        return runBackups(QString::fromLocal8Bit(argv[2]));
    tst_BackupStore test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_backupstore.moc"
