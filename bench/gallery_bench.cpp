// Thumbnails of a gallery, three rows, each against a reference timed or
// measured in the same run:
//
// (a) opening the gallery of a generated archive (100,000 cards, each with a
//     small front photo, the thumbnails of the first cards already cached)
//     until every cell on its first screen shows its thumbnail, against
//     reading those same cached PNGs alone with QImageReader on two threads;
// (b) freshly written 1600 × 800 JPEG photos thumbnailed through the loader
//     (scaled decode, PNG written to an empty cache), against the least work
//     any thumbnailer does (the same scaled decode on two threads, nothing
//     written); two more rows tell where the time goes: the loader with the
//     cache in memory only (nothing written) and the loader reading back the
//     thumbnails it wrote;
// (c) the resident memory after scrolling that gallery's whole grid from top
//     to bottom, offscreen, against the memory before it was opened.
//
//   QT_QPA_PLATFORM=offscreen gallery_bench [photos] [--rounds N] [--cards N] [--rows abc]
//
// Defaults: 2000 photos and 3 rounds for (b), 100,000 cards for (a) and (c).

#include "ArchiveGenerator.h"
#include "Timing.h"
#include "reportcore/GalleryModel.h"
#include "reports/frmGalleria.h"
#include "storage/CardPhotos.h"
#include "storage/MemoryReuse.h"
#include "storage/ProcessFormats.h"
#include "storage/ThumbnailCache.h"
#include "storage/ThumbnailLoader.h"
#include "support/ScriptedDialogs.h"
#include "ui/CardOnScreen.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QListView>
#include <QRandomGenerator>
#include <QScrollBar>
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

// Row (b): thumbnails made from fresh photos through the loader.
bool thumbnailRow(int count, int rounds)
{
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
    return ok;
}

// The editor as the gallery sees it: the archive and no card on screen.
class BenchEditor final : public CardOnScreen {
public:
    BenchEditor(QString path, QString name) : m_path(std::move(path)), m_name(std::move(name)) {}
    QString archivePath() const override { return m_path; }
    QString archiveName() const override { return m_name; }
    QString cardNumber() const override { return {}; }
    QString fieldText(TScheda::Field) const override { return {}; }
    QImage photo(PhotoSide) const override { return {}; }
    void setPhoto(PhotoSide, const QImage &) override {}
    void showRecord(const TScheda &, qint64) override {}
    void watchCardNumber(QObject *, std::function<void()>) override {}

private:
    QString m_path;
    QString m_name;
};

long residentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    }
    return -1;
}

// A collection for rows (a) and (c): the archive, one small front photo per
// card (hard links to a few hundred distinct files, so it is written in
// seconds), and the thumbnails of the first `cached` cards in the cache.
struct Collection {
    QTemporaryDir program;
    QTemporaryDir cacheHome;
    QString archive;
    AppContext context;
    ScriptedDialogs dialogs;
};

constexpr int DistinctSmallPhotos = 300;
const QString CollectionName = QStringLiteral("Banconote");

bool makeCollection(Collection &c, int cards, int cached)
{
    qputenv("XDG_CACHE_HOME", QFile::encodeName(c.cacheHome.path()));
    c.context.programFolder = c.program.path() + QLatin1Char('/');
    c.context.dialogs = &c.dialogs;
    c.archive = c.context.path(CollectionName + QStringLiteral(".nmt"));
    if (!ArchiveGenerator::generateArchive(c.archive, cards, 20261217))
        return false;
    const QString folder = CardPhotos::folder(c.context.programFolder);
    QDir().mkpath(folder);
    QStringList distinct;
    for (int v = 0; v < DistinctSmallPhotos; ++v) {
        QImage note = QImage::fromData(photoJpeg(v % Variants)).scaled(480, 240);
        distinct << c.program.filePath(QStringLiteral("photo-%1.jpg").arg(v));
        if (!note.save(distinct.last(), "JPG", 92))
            return false;
    }
    for (int n = 1; n <= cards; ++n) {
        const QString path = CardPhotos::frontPath(c.context.programFolder, CollectionName, QString::number(n));
        if (::link(QFile::encodeName(distinct[n % DistinctSmallPhotos]).constData(),
                   QFile::encodeName(path).constData())
            != 0)
            return false;
    }
    const ThumbnailCache cache(c.context.programFolder);
    std::atomic_int next = 1;
    const auto work = [&] {
        for (int n = next++; n <= cached; n = next++)
            cache.thumbnail(CardPhotos::frontPath(c.context.programFolder, CollectionName, QString::number(n)),
                            ThumbnailSize::Normal);
    };
    std::thread other(work);
    work();
    other.join();
    return true;
}

// The rows whose cells lie, even in part, on the grid's screen.
QList<int> rowsOnScreen(QListView *view)
{
    QList<int> rows;
    const QRect screen = view->viewport()->rect();
    for (int row = 0; row < view->model()->rowCount(); ++row) {
        const QRect cell = view->visualRect(view->model()->index(row, 0));
        if (cell.intersects(screen))
            rows << row;
        else if (cell.top() > screen.bottom())
            break;
    }
    return rows;
}

// Row (a): from nothing to the first screen complete, against its PNGs read alone.
bool openingRow(Collection &c, int rounds)
{
    BenchEditor editor(c.archive, CollectionName);
    const ThumbnailCache cache(c.context.programFolder);
    std::vector<double> opening, shown, alone, empty;
    std::vector<double> steps[3];  // window built, cards read, grid laid out and first painted
    int cells = 0;
    bool ok = true;
    for (int r = 0; r < rounds; ++r) {
        // What any window costs: the same gallery built, shown and painted with no card to show.
        empty.push_back(Timing::milliseconds([&] {
            frmGalleria gallery(c.context, editor);
            gallery.resize(1000, 680);
            gallery.show();
            const std::vector<qint64> none;
            gallery.showCards(&none);
            QApplication::processEvents();
        }));
        QList<int> rows;
        QElapsedTimer timer;
        timer.start();
        double shownAt = 0;
        {
            frmGalleria gallery(c.context, editor);
            gallery.resize(1000, 680);
            gallery.show();
            const double built = timer.nsecsElapsed() / 1e6;
            gallery.showCards();
            const double scanned = timer.nsecsElapsed() / 1e6;
            QApplication::processEvents();
            shownAt = timer.nsecsElapsed() / 1e6;
            steps[0].push_back(built);
            steps[1].push_back(scanned - built);
            steps[2].push_back(shownAt - scanned);
            auto *view = gallery.findChild<QListView *>(QStringLiteral("lstGalleria"));
            rows = rowsOnScreen(view);
            const auto complete = [&] {
                for (int row : rows) {
                    if (view->model()->index(row, 0).data(GalleryModel::PhotoStatusRole).toInt() < 0)
                        return false;
                }
                return true;
            };
            while (!complete())
                QApplication::processEvents(QEventLoop::WaitForMoreEvents);
            QApplication::processEvents();  // the last cells painted
            opening.push_back(timer.nsecsElapsed() / 1e6);
            shown.push_back(shownAt);
            for (int row : rows)
                ok = ok
                     && view->model()->index(row, 0).data(GalleryModel::PhotoStatusRole).toInt()
                            == int(Thumbnail::Status::Ready);
        }
        cells = int(rows.size());
        QStringList pngs;
        for (int row : rows)
            pngs << cache.pathOf(
                CardPhotos::frontPath(c.context.programFolder, CollectionName, QString::number(row + 1)),
                ThumbnailSize::Normal);
        alone.push_back(Timing::milliseconds([&] {
            std::atomic_int next = 0;
            const auto work = [&] {
                for (int i = next++; i < pngs.size(); i = next++) {
                    if (QImageReader(pngs[i]).read().isNull())
                        ok = false;
                }
            };
            std::thread other(work);
            work();
            other.join();
        }));
    }
    const double whole = Timing::median(opening);
    const double reference = Timing::median(alone);
    const double thumbnails = whole - Timing::median(shown);
    std::printf("\n(a) opening the gallery, %d cells on its first screen, medians of %d rounds\n", cells, rounds);
    std::printf("  %-44s %8.1f ms\n", "cached PNGs read alone, 2 threads", reference);
    std::printf("  %-44s %8.1f ms  %6.2fx\n", "gallery: open, scan, show, every cell ready", whole, whole / reference);
    const char *stepNames[3] = {"  of which the window built", "  of which the cards read",
                                "  of which the grid laid out, first painted"};
    for (int i = 0; i < 3; ++i)
        std::printf("  %-44s %8.1f ms\n", stepNames[i], Timing::median(steps[i]));
    std::printf("  %-44s %8.1f ms  %6.2fx\n", "  of which the thumbnails, once shown", thumbnails,
                thumbnails / reference);
    const double window = Timing::median(empty);
    std::printf("  %-44s %8.1f ms\n", "the same window with no card, shown", window);
    std::printf("  %-44s %8.1f ms  %6.2fx\n", "gallery beyond the window with no card", whole - window,
                (whole - window) / reference);
    std::printf("first screen complete, window included, %s 2x its PNGs read alone\n",
                whole <= 2 * reference ? "within" : "OVER");
    std::printf("first screen's thumbnails once the window was drawn %s 2x its PNGs read alone\n",
                thumbnails <= 2 * reference ? "within" : "OVER");
    return ok;
}

// Row (c): the whole grid scrolled, a screen at a time, each screen painted.
bool scrollingRow(Collection &c)
{
    const long before = residentKiB();
    BenchEditor editor(c.archive, CollectionName);
    frmGalleria gallery(c.context, editor);
    gallery.resize(1000, 680);
    gallery.show();
    gallery.showCards();
    gallery.model().finishLoading();
    QApplication::processEvents();
    const long opened = residentKiB();
    auto *view = gallery.findChild<QListView *>(QStringLiteral("lstGalleria"));
    QScrollBar *bar = view->verticalScrollBar();
    int screens = 0;
    const double ms = Timing::milliseconds([&] {
        for (int value = 0; value <= bar->maximum(); value += view->viewport()->height()) {
            bar->setValue(value);
            view->viewport()->repaint();
            QApplication::processEvents();
            ++screens;
        }
        bar->setValue(bar->maximum());
        QApplication::processEvents();
    });
    const long after = residentKiB();
    const double limit = 200 * 1024;
    std::printf("\n(c) %d cards scrolled top to bottom, %d screens in %.1f s\n", gallery.model().rowCount(), screens,
                ms / 1000);
    std::printf("  VmRSS before opening %8.1f MB\n  VmRSS once open      %8.1f MB\n  VmRSS after scrolling"
                " %7.1f MB (thumbnails held %.1f MB)\n",
                before / 1024.0, opened / 1024.0, after / 1024.0, gallery.model().loader().memoryUsed() / 1048576.0);
    std::printf("resident memory after scrolling %s 200 MB\n", after < limit ? "within" : "OVER");
    return after > 0;
}

}  // namespace

int main(int argc, char *argv[])
{
    MemoryReuse::keepFreedMemory();  // as the application does
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ProcessFormats::apply();
    int count = 2000;
    int rounds = 3;
    int cards = 100000;
    QString rows = QStringLiteral("abc");
    const QStringList args = app.arguments().mid(1);
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--rounds") && i + 1 < args.size())
            rounds = std::max(1, args[++i].toInt());
        else if (args[i] == QLatin1String("--cards") && i + 1 < args.size())
            cards = std::max(100, args[++i].toInt());
        else if (args[i] == QLatin1String("--rows") && i + 1 < args.size())
            rows = args[++i];
        else if (args[i].toInt() > 0)
            count = args[i].toInt();
    }

    bool ok = true;
    if (rows.contains(QLatin1Char('a')) || rows.contains(QLatin1Char('c'))) {
        Collection collection;
        // Far more than any first screen holds, at any size of the window.
        const int cached = std::min(cards, 2000);
        const double made = Timing::milliseconds([&] { ok = makeCollection(collection, cards, cached); });
        if (!ok) {
            std::fprintf(stderr, "gallery_bench: cannot write the collection\n");
            return 1;
        }
        std::printf("collection: %d cards, %d small front photos (%d distinct), %d thumbnails cached, made in %.1f s\n",
                    cards, cards, DistinctSmallPhotos, cached, made / 1000);
        // Memory first, before any other row has used any.
        if (rows.contains(QLatin1Char('c')))
            ok = scrollingRow(collection) && ok;
        if (rows.contains(QLatin1Char('a')))
            ok = openingRow(collection, rounds) && ok;
    }
    if (rows.contains(QLatin1Char('b'))) {
        std::printf("\n(b) thumbnailing fresh photos\n");
        ok = thumbnailRow(count, rounds) && ok;
    }
    return ok ? 0 : 1;
}
