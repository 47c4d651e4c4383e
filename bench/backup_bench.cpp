// A backup of a program folder, written, read back and checked, against
// `zip -r` of the same files with the same choices (photos stored, the rest
// deflated at the fastest level), both in the same run.
//
//   backup_bench [photo MB] [cards] [--rounds N]
//
// Defaults: 1024 MB of photos in files of 400 KB to 1.2 MB, 300000 cards,
// 3 rounds. The folder is made under $NMT_BENCH_DIR (else the temporary
// folder), where both zips are written too.

#include "ArchiveGenerator.h"
#include "Timing.h"
#include "backup/BackupContent.h"
#include "backup/BackupStore.h"
#include "storage/CardPhotos.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {
constexpr quint32 Seed = 20261217;

// Photo files as the camera leaves them: incompressible bytes (a JPEG
// deflates by a few per cent at most), named as the editor names them.
bool writePhotos(const QString &programFolder, qint64 megabytes)
{
    QRandomGenerator random(Seed);
    QDir().mkpath(CardPhotos::folder(programFolder));
    qint64 left = megabytes << 20;
    for (int card = 1; left > 0; ++card) {
        for (const auto side : {&CardPhotos::frontPath, &CardPhotos::backPath}) {
            const qint64 size = std::min<qint64>(left, random.bounded(400 << 10, 1200 << 10));
            QByteArray bytes(size, Qt::Uninitialized);
            random.fillRange(reinterpret_cast<quint32 *>(bytes.data()), size / 4);
            QFile file(side(programFolder, QStringLiteral("Banconote"), QString::number(card)));
            if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != size)
                return false;
            left -= size;
            if (left <= 0)
                break;
        }
    }
    return true;
}

// The reference: Debian's zip over the same entries, photos stored (-n),
// everything else deflated at level 1, synced as our backup is.
bool zipAlone(const QString &programFolder, const QString &zipPath)
{
    QStringList entries;
    for (const BackupContent::Item &item : BackupContent::collect(programFolder))
        entries.append(item.entry);
    QFile::remove(zipPath);
    QProcess zip;
    zip.setWorkingDirectory(programFolder);
    zip.start(QStringLiteral("zip"), QStringList{QStringLiteral("-q"), QStringLiteral("-1"), QStringLiteral("-n"),
                                                 QStringLiteral(".jpg"), zipPath, QStringLiteral("-@")});
    zip.write(entries.join(QLatin1Char('\n')).toUtf8());
    zip.closeWriteChannel();
    if (!zip.waitForFinished(-1) || zip.exitCode() != 0)
        return false;
    QFile written(zipPath);
    return written.open(QIODevice::ReadOnly) && ::fsync(written.handle()) == 0;
}

qint64 folderBytes(const QString &programFolder)
{
    qint64 bytes = 0;
    for (const BackupContent::Item &item : BackupContent::collect(programFolder))
        bytes += item.size;
    return bytes;
}
}  // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    qint64 photoMegabytes = 1024;
    int cards = 300000;
    int rounds = 3;
    const QStringList args = app.arguments().mid(1);
    QList<int> sizes;
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--rounds") && i + 1 < args.size())
            rounds = std::max(1, args[++i].toInt());
        else if (args[i].toInt() > 0)
            sizes.append(args[i].toInt());
    }
    photoMegabytes = sizes.value(0, int(photoMegabytes));
    cards = sizes.value(1, cards);
    if (QStandardPaths::findExecutable(QStringLiteral("zip")).isEmpty()) {
        std::fprintf(stderr, "zip is not installed\n");
        return 2;
    }

    QTemporaryDir scratch(qEnvironmentVariable("NMT_BENCH_DIR", QDir::tempPath())
                          + QStringLiteral("/backup_bench-XXXXXX"));
    // A program folder is named with its trailing separator, as the application names it.
    const QString program = scratch.filePath(QStringLiteral("Nummoteca/"));
    const double generated = Timing::milliseconds([&] {
        QDir().mkpath(program);
        const bool ok = ArchiveGenerator::generateArchive(program + QStringLiteral("Banconote.nmt"), cards, Seed)
                        && writePhotos(program, photoMegabytes);
        QFile password(program + BackupContent::PasswordFileName);
        if (!ok || !password.open(QIODevice::WriteOnly) || password.write(QByteArray(64, 'x')) != 64)
            std::fprintf(stderr, "cannot write the folder\n");
    });
    std::printf("folder: %d cards, %.0f MB in all, generated in %.0f ms\n", cards, folderBytes(program) / 1048576.0,
                generated);

    const QString zipPath = scratch.filePath(QStringLiteral("reference.zip"));
    BackupStore store(program, 1);
    // Warm-up: the page cache holds the files for both, as far as it can.
    bool zipped = zipAlone(program, zipPath);
    BackupResult made = store.create();
    std::vector<double> zipMs;
    std::vector<double> backupMs;
    // Interleaved rounds, so a busy spell of the machine weighs on both alike.
    for (int r = 0; r < rounds && zipped && made.ok; ++r) {
        zipMs.push_back(Timing::milliseconds([&] { zipped = zipAlone(program, zipPath); }));
        backupMs.push_back(Timing::milliseconds([&] { made = store.create(); }));
    }
    if (!zipped || !made.ok) {
        std::fprintf(stderr, "%s\n", zipped ? qPrintable(made.error) : "zip failed");
        return 1;
    }
    const double zip = Timing::median(zipMs);
    const double backup = Timing::median(backupMs);
    std::printf("zip -r %.0f MB, backup %.0f MB\n", QFile(zipPath).size() / 1048576.0,
                QFile(made.path).size() / 1048576.0);
    std::printf("\nmedians of %d rounds                 ms    x zip\n", rounds);
    std::printf("zip -r (stored photos, level 1) %8.0f   %6.2f\n", zip, 1.0);
    std::printf("backup, read back and checked   %8.0f   %6.2f\n", backup, backup / zip);
    return 0;
}
