#include "storage/ThumbnailCache.h"
#include "storage/ThumbnailLoader.h"
#include "support/TestFiles.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QUrl>

#include <optional>
#include <sys/stat.h>

Q_DECLARE_METATYPE(ThumbnailSize)
Q_DECLARE_METATYPE(Thumbnail::Status)

namespace {

QByteArray encoded(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, format).write(image);
    return bytes;
}

QImage filled(int width, int height, QColor colour)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

void writeJpeg(const QString &path, int width, int height, QColor colour)
{
    TestFiles::write(path, encoded(filled(width, height, colour), "JPEG"));
}

bool sameColour(QRgb a, QColor b)
{
    // JPEG is lossy: a flat colour comes back close, not exact.
    return qAbs(qRed(a) - b.red()) < 8 && qAbs(qGreen(a) - b.green()) < 8 && qAbs(qBlue(a) - b.blue()) < 8;
}

QColor centreOf(const QImage &image)
{
    return image.pixelColor(image.width() / 2, image.height() / 2);
}

int modeOf(const QString &path)
{
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 0777) : -1;
}

QString md5Name(const QByteArray &uri)
{
    return QString::fromLatin1(QCryptographicHash::hash(uri, QCryptographicHash::Md5).toHex()) + u".png"_qs;
}

QString mtimeOf(const QString &path)
{
    return QString::number(QFileInfo(path).lastModified().toSecsSinceEpoch());
}

// A small JPEG whose header claims it is `width` × `height` large, as a
// damaged or hostile file may: decoded, it would be walked block by block.
QByteArray claimingSize(int width, int height)
{
    QByteArray bytes = encoded(filled(16, 16, Qt::gray), "JPEG");
    const qsizetype frame = bytes.indexOf("\xFF\xC0");  // baseline frame header: length, precision, height, width
    bytes[frame + 5] = char(height >> 8);
    bytes[frame + 6] = char(height);
    bytes[frame + 7] = char(width >> 8);
    bytes[frame + 8] = char(width);
    return bytes;
}

}  // namespace

class tst_Thumbnails : public QObject {
    Q_OBJECT

private slots:
    void init();

    void names_data();
    void names();
    void cacheFolder_data();
    void cacheFolder();
    void writtenAsTheDesktopReadsThem_data();
    void writtenAsTheDesktopReadsThem();
    void keptWhileThePhotoIsUnchanged_data();
    void keptWhileThePhotoIsUnchanged();
    void unreadablePhotoGivesAPlaceholder_data();
    void unreadablePhotoGivesAPlaceholder();
    void newestRequestFirst_data();
    void newestRequestFirst();
    void memoryStaysBounded();

private:
    QString path(const QString &name) const { return m_dir->filePath(name); }
    QString cacheHome() const { return path(u"cache"_qs); }
    QString programFolder() const { return path(u"Nummoteca/"_qs); }
    QString photo(const QString &name) const { return programFolder() + u"Foto_Banconote/"_qs + name; }

    std::optional<QTemporaryDir> m_dir;
};

void tst_Thumbnails::init()
{
    m_dir.emplace();
    QVERIFY(QDir().mkpath(photo(QString())));
    qputenv("HOME", QFile::encodeName(path(u"home"_qs)));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(cacheHome()));
}

void tst_Thumbnails::names_data()
{
    QTest::addColumn<QString>("photo");
    QTest::addColumn<QByteArray>("uri");
    QTest::addColumn<ThumbnailSize>("size");
    QTest::addColumn<QString>("sizeFolder");

    QTest::newRow("the standard's own example")
        << u"/home/jens/photos/me.png"_qs << QByteArray("file:///home/jens/photos/me.png") << ThumbnailSize::Normal
        << u"normal"_qs;
    QTest::newRow("a card's front photo")
        << u"/home/anna/Nummoteca/Foto_Banconote/Europa_Foto_A_12.jpg"_qs
        << QByteArray("file:///home/anna/Nummoteca/Foto_Banconote/Europa_Foto_A_12.jpg") << ThumbnailSize::Large
        << u"large"_qs;
    QTest::newRow("spaces and accents") << u"/home/anna/Le mie note/Più vecchie_Foto_B_3.jpg"_qs
                                        << QByteArray(
                                               "file:///home/anna/Le%20mie%20note/Pi%C3%B9%20vecchie_Foto_B_3.jpg")
                                        << ThumbnailSize::XLarge << u"x-large"_qs;
    QTest::newRow("characters a URI reserves")
        << u"/srv/a#b%c?d[1]_Foto_A_1.jpg"_qs << QByteArray("file:///srv/a%23b%25c%3Fd%5B1%5D_Foto_A_1.jpg")
        << ThumbnailSize::Normal << u"normal"_qs;
    QTest::newRow("dots in the path") << u"/srv/x/../y/./Asia_Foto_B_1.jpg"_qs
                                      << QByteArray("file:///srv/y/Asia_Foto_B_1.jpg") << ThumbnailSize::Normal
                                      << u"normal"_qs;
}

void tst_Thumbnails::names()
{
    QFETCH(QString, photo);
    QFETCH(QByteArray, uri);
    QFETCH(ThumbnailSize, size);
    QFETCH(QString, sizeFolder);

    QCOMPARE(ThumbnailCache::uriOf(photo), uri);
    QCOMPARE(ThumbnailCache::fileNameOf(photo), md5Name(uri));
    const ThumbnailCache cache(programFolder());
    QCOMPARE(cache.pathOf(photo, size), cacheHome() + u"/thumbnails/"_qs + sizeFolder + u'/' + md5Name(uri));
}

void tst_Thumbnails::cacheFolder_data()
{
    QTest::addColumn<std::optional<QString>>("cacheHome");  // under the test folder; nothing: unset
    QTest::addColumn<QString>("folder");                    // under the test folder; empty: in memory only

    QTest::newRow("the user's cache") << std::optional(u"cache"_qs) << u"cache/thumbnails"_qs;
    QTest::newRow("no cache named") << std::optional<QString>() << u"home/.cache/thumbnails"_qs;
    QTest::newRow("a relative cache name") << std::optional(u"relative"_qs) << u"home/.cache/thumbnails"_qs;
    QTest::newRow("inside the program folder") << std::optional(u"Nummoteca/cache"_qs) << QString();
    QTest::newRow("the program folder itself") << std::optional(u"Nummoteca"_qs) << QString();
    QTest::newRow("a link into the program folder") << std::optional(u"link/cache"_qs) << QString();
    QTest::newRow("a folder whose name begins alike") << std::optional(u"Nummoteca2"_qs) << u"Nummoteca2/thumbnails"_qs;
}

void tst_Thumbnails::cacheFolder()
{
    QFETCH(std::optional<QString>, cacheHome);
    QFETCH(QString, folder);
    QVERIFY(QFile::link(programFolder(), path(u"link"_qs)));
    if (!cacheHome)
        qunsetenv("XDG_CACHE_HOME");
    else if (*cacheHome == u"relative"_qs)
        qputenv("XDG_CACHE_HOME", "cache");
    else
        qputenv("XDG_CACHE_HOME", QFile::encodeName(path(*cacheHome)));
    writeJpeg(photo(u"Europa_Foto_A_1.jpg"_qs), 40, 20, Qt::red);

    const ThumbnailCache cache(programFolder());
    QCOMPARE(cache.folder(), folder.isEmpty() ? QString() : path(folder));
    const Thumbnail thumbnail = cache.thumbnail(photo(u"Europa_Foto_A_1.jpg"_qs), ThumbnailSize::Normal);
    QCOMPARE(thumbnail.status, Thumbnail::Status::Ready);
    QVERIFY(sameColour(thumbnail.image.pixel(20, 10), Qt::red));
    // The program folder holds the photo and nothing else, whatever the cache.
    QDirIterator written(programFolder(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    QStringList files;
    while (written.hasNext())
        files << written.next();
    QCOMPARE(files, QStringList{photo(u"Europa_Foto_A_1.jpg"_qs)});
    if (!folder.isEmpty())
        QVERIFY(QFileInfo::exists(cache.pathOf(photo(u"Europa_Foto_A_1.jpg"_qs), ThumbnailSize::Normal)));
}

void tst_Thumbnails::writtenAsTheDesktopReadsThem_data()
{
    QTest::addColumn<QSize>("photoSize");
    QTest::addColumn<ThumbnailSize>("size");
    QTest::addColumn<QSize>("thumbnailSize");

    QTest::newRow("wide, normal") << QSize(1600, 800) << ThumbnailSize::Normal << QSize(128, 64);
    QTest::newRow("tall, large") << QSize(300, 600) << ThumbnailSize::Large << QSize(128, 256);
    QTest::newRow("smaller than the size: not enlarged") << QSize(100, 50) << ThumbnailSize::XLarge << QSize(100, 50);
}

void tst_Thumbnails::writtenAsTheDesktopReadsThem()
{
    QFETCH(QSize, photoSize);
    QFETCH(ThumbnailSize, size);
    QFETCH(QSize, thumbnailSize);
    const QString file = photo(u"Europa_Foto_A_7.jpg"_qs);
    writeJpeg(file, photoSize.width(), photoSize.height(), Qt::darkGreen);

    const ThumbnailCache cache(programFolder());
    const Thumbnail made = cache.thumbnail(file, size);
    QCOMPARE(made.status, Thumbnail::Status::Ready);
    QCOMPARE(made.image.size(), thumbnailSize);

    const QString written = cache.pathOf(file, size);
    QImageReader reader(written);
    QCOMPARE(reader.format(), QByteArray("png"));
    const QImage image = reader.read();
    QCOMPARE(image.size(), thumbnailSize);
    QVERIFY(sameColour(centreOf(image).rgb(), Qt::darkGreen));
    QCOMPARE(image.text(u"Thumb::URI"_qs).toLatin1(), QUrl::fromLocalFile(file).toEncoded());
    QCOMPARE(image.text(u"Thumb::MTime"_qs), mtimeOf(file));
    QCOMPARE(image.text(u"Thumb::Size"_qs), QString::number(QFileInfo(file).size()));
    QVERIFY(image.text(u"Software"_qs).startsWith(u"Nummoteca "_qs));

    QCOMPARE(modeOf(written), 0600);
    QCOMPARE(modeOf(cache.folder()), 0700);
    QCOMPARE(modeOf(QFileInfo(written).path()), 0700);
    // Written under another name and renamed: nothing else is left beside it.
    QCOMPARE(QDir(QFileInfo(written).path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

void tst_Thumbnails::keptWhileThePhotoIsUnchanged_data()
{
    QTest::addColumn<QString>("uri");     // "own": the photo's
    QTest::addColumn<int>("mtimeShift");  // seconds from the photo's
    QTest::addColumn<QString>("size");    // "own": the photo's length; empty: not written
    QTest::addColumn<bool>("kept");

    QTest::newRow("its own") << u"own"_qs << 0 << u"own"_qs << true;
    QTest::newRow("another program's, without the length") << u"own"_qs << 0 << QString() << true;
    QTest::newRow("the photo changed since") << u"own"_qs << -60 << u"own"_qs << false;
    QTest::newRow("changed within the same second") << u"own"_qs << 0 << u"1"_qs << false;
    QTest::newRow("another photo's") << u"file:///elsewhere.jpg"_qs << 0 << u"own"_qs << false;
}

void tst_Thumbnails::keptWhileThePhotoIsUnchanged()
{
    QFETCH(QString, uri);
    QFETCH(int, mtimeShift);
    QFETCH(QString, size);
    QFETCH(bool, kept);
    const QString file = photo(u"Europa_Foto_B_2.jpg"_qs);
    writeJpeg(file, 400, 200, Qt::blue);
    const ThumbnailCache cache(programFolder());
    const QString thumbnailPath = cache.pathOf(file, ThumbnailSize::Normal);

    // A thumbnail of another colour, as the desktop or an earlier run left it.
    QImage planted = filled(128, 64, Qt::yellow);
    planted.setText(u"Thumb::URI"_qs, uri == u"own"_qs ? QString::fromLatin1(ThumbnailCache::uriOf(file)) : uri);
    planted.setText(u"Thumb::MTime"_qs,
                    QString::number(QFileInfo(file).lastModified().toSecsSinceEpoch() + mtimeShift));
    if (!size.isEmpty())
        planted.setText(u"Thumb::Size"_qs, size == u"own"_qs ? QString::number(QFileInfo(file).size()) : size);
    QVERIFY(QDir().mkpath(QFileInfo(thumbnailPath).path()));
    TestFiles::write(thumbnailPath, encoded(planted, "PNG"));

    const Thumbnail thumbnail = cache.thumbnail(file, ThumbnailSize::Normal);
    QCOMPARE(thumbnail.status, Thumbnail::Status::Ready);
    QVERIFY(sameColour(centreOf(thumbnail.image).rgb(), kept ? QColor(Qt::yellow) : QColor(Qt::blue)));
    const QImage onDisk(thumbnailPath);
    QVERIFY(sameColour(centreOf(onDisk).rgb(), kept ? QColor(Qt::yellow) : QColor(Qt::blue)));
    if (!kept)
        QCOMPARE(onDisk.text(u"Thumb::MTime"_qs), mtimeOf(file));
}

enum class Entry { Nothing, File, Pipe, Folder, Link };

void tst_Thumbnails::unreadablePhotoGivesAPlaceholder_data()
{
    QTest::addColumn<Entry>("entry");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<Thumbnail::Status>("status");
    QTest::addColumn<bool>("failureKept");  // noted in the cache so as not to be decoded again

    using enum Thumbnail::Status;
    QTest::newRow("no photo") << Entry::Nothing << QByteArray() << NoPhoto << false;
    QTest::newRow("an empty file") << Entry::File << QByteArray() << Unreadable << true;
    QTest::newRow("no picture") << Entry::File << QByteArray("Nummoteca\n") << Unreadable << true;
    QTest::newRow("a cut-off JPEG") << Entry::File << encoded(filled(64, 32, Qt::red), "JPEG").left(40) << Unreadable
                                    << true;
    QTest::newRow("a JPEG claiming 20000 × 20000") << Entry::File << claimingSize(20000, 20000) << Unreadable << true;
    QTest::newRow("a pipe") << Entry::Pipe << QByteArray() << Unreadable << false;
    QTest::newRow("a folder") << Entry::Folder << QByteArray() << Unreadable << false;
    QTest::newRow("a link") << Entry::Link << QByteArray() << Unreadable << false;
}

void tst_Thumbnails::unreadablePhotoGivesAPlaceholder()
{
    QFETCH(Entry, entry);
    QFETCH(QByteArray, content);
    QFETCH(Thumbnail::Status, status);
    QFETCH(bool, failureKept);
    const QString file = photo(u"Europa_Foto_A_3.jpg"_qs);
    switch (entry) {
    case Entry::Nothing: break;
    case Entry::File: TestFiles::write(file, content); break;
    case Entry::Pipe: QCOMPARE(::mkfifo(QFile::encodeName(file).constData(), 0600), 0); break;
    case Entry::Folder: QVERIFY(QDir().mkdir(file)); break;
    case Entry::Link:
        writeJpeg(path(u"elsewhere.jpg"_qs), 40, 20, Qt::red);
        QVERIFY(QFile::link(path(u"elsewhere.jpg"_qs), file));
        break;
    }

    // Through the loader, as a gallery asks: the answer comes, and soon.
    ThumbnailLoader loader{ThumbnailCache(programFolder())};
    QSignalSpy ready(&loader, &ThumbnailLoader::ready);
    QVERIFY(!loader.thumbnail(file, ThumbnailSize::Normal));
    QTRY_COMPARE(ready.size(), 1);
    const auto thumbnail = ready.at(0).at(2).value<Thumbnail>();
    QCOMPARE(thumbnail.status, status);
    QVERIFY(thumbnail.image.isNull());

    QStringList failures;
    QDirIterator kept(cacheHome() + u"/thumbnails/fail"_qs, {ThumbnailCache::fileNameOf(file)}, QDir::Files,
                      QDirIterator::Subdirectories);
    while (kept.hasNext())
        failures << kept.next();
    QCOMPARE(failures.size(), failureKept ? 1 : 0);
    if (failureKept) {
        const QImage mark(failures.at(0));
        QCOMPARE(mark.text(u"Thumb::URI"_qs).toLatin1(), ThumbnailCache::uriOf(file));
        QCOMPARE(mark.text(u"Thumb::MTime"_qs), mtimeOf(file));
    }
    QVERIFY(!QFileInfo::exists(ThumbnailCache(programFolder()).pathOf(file, ThumbnailSize::Normal)));
}

void tst_Thumbnails::newestRequestFirst_data()
{
    // "+n" asks for photo n, "-n" takes the request back, "*" takes back all.
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("served");

    QTest::newRow("newest first") << u"+1 +2 +3 +4"_qs.split(u' ') << u"4321"_qs;
    QTest::newRow("cells scrolled away") << u"+1 +2 +3 +4 -2 -4"_qs.split(u' ') << u"31"_qs;
    QTest::newRow("asked again: ahead again") << u"+1 +2 +3 +1"_qs.split(u' ') << u"132"_qs;
    QTest::newRow("taken back, then asked again") << u"+1 +2 -1 +3 +1"_qs.split(u' ') << u"132"_qs;
    QTest::newRow("a new screen") << u"+1 +2 * +3 +4"_qs.split(u' ') << u"43"_qs;
}

void tst_Thumbnails::newestRequestFirst()
{
    QFETCH(QStringList, steps);
    QFETCH(QString, served);
    for (int n = 1; n <= 4; ++n)
        writeJpeg(photo(u"Europa_Foto_A_%1.jpg"_qs.arg(n)), 32, 16, Qt::red);

    // One worker, paused while the requests pile up, serves them in a fixed order.
    ThumbnailLoader loader(ThumbnailCache(programFolder()), ThumbnailLoader::DefaultMemory, 1);
    QString order;
    bool onOwnThread = true;
    connect(&loader, &ThumbnailLoader::ready, this, [&](const QString &photoPath) {
        onOwnThread = onOwnThread && QThread::currentThread() == thread();
        order += photoPath.at(photoPath.size() - 5);
    });
    loader.setPaused(true);
    for (const QString &step : steps) {
        if (step == u"*"_qs)
            loader.dropAll();
        else if (step.startsWith(u'+'))
            QVERIFY(!loader.thumbnail(photo(u"Europa_Foto_A_%1.jpg"_qs.arg(step.mid(1))), ThumbnailSize::Normal));
        else
            loader.drop(photo(u"Europa_Foto_A_%1.jpg"_qs.arg(step.mid(1))), ThumbnailSize::Normal);
    }
    QCOMPARE(loader.pending(), int(served.size()));
    QTest::qWait(20);
    QVERIFY(order.isEmpty());
    loader.setPaused(false);
    QTRY_COMPARE(order, served);
    QCOMPARE(loader.pending(), 0);
    QVERIFY(onOwnThread);
}

void tst_Thumbnails::memoryStaysBounded()
{
    constexpr int Photos = 12;
    constexpr qint64 ThumbnailBytes = 128 * 64 * 4;
    for (int n = 1; n <= Photos; ++n)
        writeJpeg(photo(u"Europa_Foto_A_%1.jpg"_qs.arg(n)), 256, 128, Qt::red);
    ThumbnailLoader loader(ThumbnailCache(programFolder()), 3 * ThumbnailBytes);
    QSignalSpy ready(&loader, &ThumbnailLoader::ready);
    for (int n = 1; n <= Photos; ++n)
        loader.thumbnail(photo(u"Europa_Foto_A_%1.jpg"_qs.arg(n)), ThumbnailSize::Normal);
    QTRY_COMPARE(ready.size(), Photos);

    QCOMPARE(loader.memoryUsed(), 3 * ThumbnailBytes);
    int held = 0;
    for (int n = 1; n <= Photos; ++n)
        held += loader.cached(photo(u"Europa_Foto_A_%1.jpg"_qs.arg(n)), ThumbnailSize::Normal) ? 1 : 0;
    QCOMPARE(held, 3);
    // The last to arrive is held, and asked for again it is answered at once.
    const QString last = ready.last().at(0).toString();
    const std::optional<Thumbnail> again = loader.thumbnail(last, ThumbnailSize::Normal);
    QVERIFY(again);
    QCOMPARE(again->image.size(), QSize(128, 64));
    QCOMPARE(loader.pending(), 0);
}

QTEST_GUILESS_MAIN(tst_Thumbnails)
#include "tst_thumbnails.moc"
