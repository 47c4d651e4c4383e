/*
 * Turns picture files into Photo objects and back. On reading, the extension only decides whether
 * the file is opened at all, and the content then picks the decoder. On writing, the extension
 * picks the format, and the encoded bytes are complete in memory before CheckedFile::replace gets
 * them, so a failed encoding never touches the target.
 */
#include "storage/PictureFile.h"

#include "storage/CheckedFile.h"
#include "storage/RegularFile.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>

namespace {
constexpr int JpegQuality = 92;
}

namespace PictureFile {

QByteArray formatFor(const QString &path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg"))
        return "JPEG";
    if (suffix == QLatin1String("bmp"))
        return "BMP";
    if (suffix == QLatin1String("png"))
        return "PNG";
    return {};
}

ReadResult read(const QString &path, Links links, const QSize &shownAt)
{
    if (formatFor(path).isEmpty())
        return {ReadStatus::UnknownFormat, {}};
    QFile file(path);
    const bool opened =
        links == Links::Follow ? file.open(QIODevice::ReadOnly) : RegularFile::open(file, QIODevice::ReadOnly);
    if (!opened)
        return {ReadStatus::Unreadable, {}};
    // readAll() returns what it got even when it stops on an error, so the error state has to tell
    // a cut-off read from a whole one.
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return {ReadStatus::Unreadable, {}};

    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QByteArray contentFormat = reader.format();
    // Photo decodes these bytes itself: a 4000x3000 picture with a 400x400 bound is decoded at
    // 400x300 here.
    if (contentFormat == "jpeg" && shownAt.isValid()) {
        const Photo photo = Photo::fromJpegShownAt(bytes, shownAt);
        return {photo.isNull() ? ReadStatus::Undecodable : ReadStatus::Read, photo};
    }
    const QImage picture = reader.read();
    if (picture.isNull())
        return {ReadStatus::Undecodable, {}};
    if (contentFormat == "jpeg")
        return {ReadStatus::Read, Photo::fromJpeg(picture, bytes)};
    return {ReadStatus::Read, Photo(picture)};
}

QByteArray encode(const Photo &photo, const QByteArray &format)
{
    if (photo.isNull() || format.isEmpty())
        return {};
    // Case matters in this comparison; formatFor() gives the same upper-case spelling.
    if (format == "JPEG" && !photo.jpegBytes().isEmpty())
        return photo.jpegBytes();
    QByteArray encoded;
    QBuffer buffer(&encoded);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    if (format == "JPEG")
        writer.setQuality(JpegQuality);
    // picture() decodes the JPEG bytes at full size when only the smaller decode exists, so a
    // photo loaded for display is still saved whole.
    return writer.write(photo.picture()) ? encoded : QByteArray();
}

bool write(const Photo &photo, const QString &path, QByteArray *written)
{
    const QByteArray bytes = encode(photo, formatFor(path));
    // Empty bytes stand for an unknown extension, a null photo or a failed encoding alike.
    if (bytes.isEmpty() || !CheckedFile::replace(path, bytes))
        return false;
    if (written)
        *written = bytes;
    return true;
}

}  // namespace PictureFile
