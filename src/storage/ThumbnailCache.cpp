#include "storage/ThumbnailCache.h"

#include "storage/CheckedFile.h"
#include "storage/RegularFile.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QStandardPaths>
#include <QUrl>

namespace {

// Far beyond any camera's or scanner's picture of a note: a file claiming more
// is refused before decoding, since even a scaled decode walks every pixel.
constexpr qint64 MaxPhotoPixels = 100'000'000;
// Stored, not compressed (Qt's 0 to 100 is zlib's 0 to 9). With zlib's
// quickest level, and the filters libpng then tries on every line, making a
// thumbnail took half as much again as the photo's own scaled decode; stored,
// a third. Its file is a few times larger (24 KB at 128 pixels) but is
// written and read back in half the time.
constexpr int PngCompression = 0;
constexpr QFileDevice::Permissions OwnerFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
constexpr QFileDevice::Permissions OwnerFolder = OwnerFile | QFileDevice::ExeOwner;

const QString UriKey = QStringLiteral("Thumb::URI");
const QString MTimeKey = QStringLiteral("Thumb::MTime");
const QString SizeKey = QStringLiteral("Thumb::Size");
const QString SoftwareKey = QStringLiteral("Software");
const QString Software = QStringLiteral("Nummoteca " NUMMOTECA_VERSION);
const QString FailFolder = QStringLiteral("fail/nummoteca-" NUMMOTECA_VERSION);

QString folderOf(ThumbnailSize size)
{
    switch (size) {
    case ThumbnailSize::Normal: return QStringLiteral("normal");
    case ThumbnailSize::Large: return QStringLiteral("large");
    case ThumbnailSize::XLarge: return QStringLiteral("x-large");
    }
    return QStringLiteral("normal");
}

// The photo as it is now, which its thumbnail must name to be its own.
struct Subject {
    QString uri;
    QString mtime;
    QString size;
};

// The path with links resolved as far as it exists: a cache reached through
// a link into the program folder lies inside it.
QString resolved(const QString &path)
{
    QString head = QDir::cleanPath(QDir(path).absolutePath());
    QString rest;
    for (;;) {
        const QString canonical = QFileInfo(head).canonicalFilePath();
        if (!canonical.isEmpty())
            return QDir::cleanPath(canonical + rest);
        const qsizetype cut = head.lastIndexOf(QLatin1Char('/'));
        if (cut <= 0)
            return head + rest;
        rest.prepend(head.sliced(cut));
        head.truncate(cut);
    }
}

bool inside(const QString &path, const QString &folder)
{
    return path == folder || path.startsWith(folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/'));
}

// Each folder it makes is the owner's alone, as the standard asks; folders
// already there keep what they have.
bool makeFolder(const QString &path)
{
    const QFileInfo info(path);
    if (info.isDir())
        return true;
    const QString parent = info.path();
    if (parent == path || !makeFolder(parent))
        return false;
    return QDir().mkdir(path, OwnerFolder) || QFileInfo(path).isDir();  // or another thread made it meanwhile
}

// The thumbnail at `path` when it belongs to the photo as it is now.
QImage keptFor(const QString &path, const Subject &subject, int pixels)
{
    QFile file(path);
    if (!RegularFile::open(file, QIODevice::ReadOnly))
        return {};
    QImageReader reader(&file, "png");
    const QSize size = reader.size();
    if (!size.isValid() || size.width() > pixels || size.height() > pixels)
        return {};
    const QImage image = reader.read();
    if (image.isNull() || image.text(UriKey) != subject.uri || image.text(MTimeKey) != subject.mtime)
        return {};
    // The size is optional, but where it is written it also catches a photo
    // replaced within the same second.
    const QString kept = image.text(SizeKey);
    return kept.isEmpty() || kept == subject.size ? image : QImage();
}

// Writes the thumbnail, which carries the keys from now on as one read from disk does.
void keep(const QString &folder, const QString &path, QImage &image, const Subject &subject)
{
    if (!makeFolder(folder))
        return;
    image.setText(UriKey, subject.uri);
    image.setText(MTimeKey, subject.mtime);
    image.setText(SizeKey, subject.size);
    image.setText(SoftwareKey, Software);
    QByteArray png;
    png.reserve(image.sizeInBytes());  // seldom grown: most thumbnails compress
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    writer.setCompression(PngCompression);
    if (!writer.write(image))
        return;
    // A thumbnail is made again at any time: renamed whole into place, never synced.
    CheckedFile file(path, CheckedFile::Sync::Skipped);
    if (file.open(OwnerFile) && file.write(png))
        file.commit();
}

// The photo decoded at most `pixels` large; null when it is no picture or too large a one.
QImage decoded(QFile &photo, int pixels)
{
    QImageReader reader(&photo);
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    if (!size.isValid() || qint64(size.width()) * size.height() > MaxPhotoPixels)
        return {};
    // JPEG then decodes at 1/2 to 1/8 of its size, which is most of the speed.
    if (size.width() > pixels || size.height() > pixels)
        reader.setScaledSize(size.scaled(pixels, pixels, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
    return reader.read();
}

}  // namespace

ThumbnailCache::ThumbnailCache(const QString &programFolder)
{
    QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    // A relative XDG_CACHE_HOME is to be ignored, which Qt does not do.
    if (QDir::isRelativePath(cache))
        cache = QDir::homePath() + QStringLiteral("/.cache");
    const QString folder = cache + QStringLiteral("/thumbnails");
    if (!inside(resolved(folder), resolved(programFolder)))
        m_folder = folder;
}

QByteArray ThumbnailCache::uriOf(const QString &photoPath)
{
    QByteArray uri = QUrl::fromLocalFile(QDir::cleanPath(QFileInfo(photoPath).absoluteFilePath())).toEncoded();
    // QUrl leaves brackets as they are, which a URI's path may not hold: other
    // programs escape them, and the names must match theirs.
    return uri.replace('[', "%5B").replace(']', "%5D");
}

QString ThumbnailCache::fileNameOf(const QString &photoPath)
{
    return QString::fromLatin1(QCryptographicHash::hash(uriOf(photoPath), QCryptographicHash::Md5).toHex())
           + QStringLiteral(".png");
}

QString ThumbnailCache::pathOf(const QString &photoPath, ThumbnailSize size) const
{
    if (m_folder.isEmpty())
        return {};
    return m_folder + QLatin1Char('/') + folderOf(size) + QLatin1Char('/') + fileNameOf(photoPath);
}

Thumbnail ThumbnailCache::thumbnail(const QString &photoPath, ThumbnailSize size) const
{
    using Status = Thumbnail::Status;
    QFile photo(photoPath);
    // Without waiting: a pipe in place of a photo is refused at once.
    if (!RegularFile::open(photo, QIODevice::ReadOnly))
        return {QFileInfo::exists(photoPath) ? Status::Unreadable : Status::NoPhoto, {}};
    const Subject subject{QString::fromLatin1(uriOf(photoPath)),
                          QString::number(photo.fileTime(QFileDevice::FileModificationTime).toSecsSinceEpoch()),
                          QString::number(photo.size())};
    const int pixels = thumbnailPixels(size);
    const bool onDisk = !m_folder.isEmpty();
    const QString name = QLatin1Char('/') + fileNameOf(photoPath);
    const QString sizeFolder = m_folder + QLatin1Char('/') + folderOf(size);
    const QString failFolder = m_folder + QLatin1Char('/') + FailFolder;
    if (onDisk) {
        const QImage kept = keptFor(sizeFolder + name, subject, pixels);
        if (!kept.isNull())
            return {Status::Ready, kept};
        // A photo that failed before, unchanged since, is not decoded again.
        if (!keptFor(failFolder + name, subject, pixels).isNull())
            return {Status::Unreadable, {}};
    }

    QImage made = decoded(photo, pixels);
    if (made.isNull()) {
        if (onDisk) {
            QImage mark(1, 1, QImage::Format_ARGB32);
            mark.fill(Qt::transparent);
            keep(failFolder, failFolder + name, mark, subject);
        }
        return {Status::Unreadable, {}};
    }
    if (onDisk)
        keep(sizeFolder, sizeFolder + name, made, subject);
    return {Status::Ready, made};
}
