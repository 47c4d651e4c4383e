// Thumbnails of a gallery: freshly written 1600 × 800 JPEG photos
// thumbnailed through the loader (scaled decode, PNG written to an empty
// cache), against the least work any thumbnailer does (the same scaled decode
// on two threads, nothing written), both in the same process. Two more rows
// tell where the time goes: the loader with the cache in memory only (nothing
// written) and the loader reading back the thumbnails it wrote.
//
//   gallery_bench [photos] [--rounds N]
//
// Defaults: 2000 photos, 3 rounds.

#include "Timing.h"
#include "storage/MemoryReuse.h"
#include "storage/ThumbnailCache.h"
#include "storage/ThumbnailLoader.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <functional>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr int Variants = 8;
constexpr double Target = 1.3;

// A picture with the detail of a photographed note: gradients, fine lines and
// grain, so that its JPEG is as large and as slow to decode as a real one.
QByteArray photoJpeg(int variant)
{
    QImage image(1600, 800, QImage::Format_RGB32);
    QRandomGenerator random(quint32(variant + 1));
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<quint32 *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int wave = int(40 * std::sin((x + 3 * y) / (7.0 + variant)));
            const int grain = int(random.bounded(6));
            line[x] = qRgb(qBound(0, 90 + x / 16 + wave + grain, 255), qBound(0, 120 + y / 8 - wave + grain, 255),
                           qBound(0, 60 + (x ^ y) % 64 + grain, 255));
        }
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(92);  // as the editor writes photos
    writer.write(image);
    return bytes;
}

// The reference: each file decoded at the thumbnail's size, shared out over two threads.
void decodeAlone(const QStringList &photos)
{
    std::atomic_int next = 0;
    const auto work = [&] {
        for (int i = next++; i < photos.size(); i = next++) {
            QImageReader reader(photos[i]);
            reader.setScaledSize(reader.size().scaled(128, 128, Qt::KeepAspectRatio));
            if (reader.read().isNull())
                std::fprintf(stderr, "cannot decode %s\n", qPrintable(photos[i]));
        }
    };
    std::thread other(work);
    work();
    other.join();
}

// Asks for every photo's thumbnail and waits for the last; false when any is missing.
bool throughLoader(const ThumbnailCache &cache, const QStringList &photos)
{
    ThumbnailLoader loader(cache);
    QEventLoop loop;
    int arrived = 0;
    bool allMade = true;
    QObject::connect(&loader, &ThumbnailLoader::ready, &loop, [&](const QString &, ThumbnailSize, const Thumbnail &t) {
        allMade = allMade && t.status == Thumbnail::Status::Ready;
        if (++arrived == photos.size())
            loop.quit();
    });
    for (const QString &photo : photos)
        loader.thumbnail(photo, ThumbnailSize::Normal);
    loop.exec();
    return allMade;
}

}  // namespace

int main(int argc, char *argv[])
{
    MemoryReuse::keepFreedMemory();  // as the application does
    QCoreApplication app(argc, argv);
    int count = 2000;
    int rounds = 3;
    const QStringList args = app.arguments().mid(1);
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--rounds") && i + 1 < args.size())
            rounds = std::max(1, args[++i].toInt());
        else if (args[i].toInt() > 0)
            count = args[i].toInt();
    }

    QTemporaryDir program;
    const QString folder = program.filePath(QStringLiteral("Foto_Banconote"));
    QDir().mkpath(folder);
    QStringList photos;
    qint64 bytes = 0;
    const double generated = Timing::milliseconds([&] {
        std::vector<QByteArray> variants;
        for (int v = 0; v < Variants; ++v)
            variants.push_back(photoJpeg(v));
        for (int n = 1; n <= count; ++n) {
            photos << folder + QStringLiteral("/Europa_Foto_A_%1.jpg").arg(n);
            const QByteArray &jpeg = variants[size_t(n % Variants)];
            QFile file(photos.last());
            if (!file.open(QIODevice::WriteOnly) || file.write(jpeg) != jpeg.size())
                std::fprintf(stderr, "cannot write %s\n", qPrintable(photos.last()));
            bytes += jpeg.size();
        }
    });
    std::printf("photos: %d of 1600 x 800, %.1f MB, written in %.0f ms\n", count, bytes / 1048576.0, generated);

    decodeAlone(photos);  // warm-up: the page cache holds the photos for every row
    bool ok = true;
    enum Row { Alone, Empty, NothingWritten, ReadBack, Rows };
    std::vector<double> wallMs[Rows];
    std::vector<double> cpuMs[Rows];
    const auto timed = [&](Row row, const std::function<void()> &work) {
        // The files an earlier row wrote or removed reach the disk first, so
        // that the kernel's write-back does not fall inside the next row.
        ::sync();
        const std::clock_t cpu = std::clock();
        wallMs[row].push_back(Timing::milliseconds(work));
        cpuMs[row].push_back(double(std::clock() - cpu) * 1000.0 / CLOCKS_PER_SEC);
    };
    // Interleaved rounds, so a busy spell of the machine weighs on every row alike.
    for (int r = 0; r < rounds; ++r) {
        timed(Alone, [&] { decodeAlone(photos); });

        QTemporaryDir cacheHome;
        qputenv("XDG_CACHE_HOME", QFile::encodeName(cacheHome.path()));
        const ThumbnailCache onDisk(program.path());
        timed(Empty, [&] { ok = throughLoader(onDisk, photos) && ok; });
        timed(ReadBack, [&] { ok = throughLoader(onDisk, photos) && ok; });

        // A cache inside the program folder is kept in memory only: nothing is written.
        qputenv("XDG_CACHE_HOME", QFile::encodeName(program.filePath(QStringLiteral("cache"))));
        const ThumbnailCache inMemory(program.path());
        timed(NothingWritten, [&] { ok = throughLoader(inMemory, photos) && ok; });
    }

    const char *names[Rows] = {"scaled decode alone, 2 threads", "loader, empty cache", "loader, nothing written",
                               "loader, thumbnails read back"};
    const double alone = Timing::median(wallMs[Alone]);
    const double aloneCpu = Timing::median(cpuMs[Alone]);
    // Processor time counts this process alone: it shows the work when other
    // programs share the machine and make the clock of the wall uneven.
    std::printf("\nmedians of %d rounds                  ms  x decode    cpu ms  x decode\n", rounds);
    for (int row = 0; row < Rows; ++row) {
        const double wall = Timing::median(wallMs[row]);
        const double cpu = Timing::median(cpuMs[row]);
        std::printf("%-30s %8.1f    %6.2f  %8.1f    %6.2f\n", names[row], wall, wall / alone, cpu, cpu / aloneCpu);
    }
    const double ratio = Timing::median(wallMs[Empty]) / alone;
    std::printf("loader on an empty cache %s %.1fx the decode alone\n", ratio <= Target ? "within" : "OVER", Target);
    return ok ? 0 : 1;
}
