#include "storage/Photo.h"

#include <QBuffer>
#include <QImageReader>

namespace {

struct Decoded {
    QImage picture;
    bool whole = true;  // false when decoded smaller than the picture is
};

// Decodes JPEG bytes, at most `bound` large when it is valid. The JPEG
// decoder then works at 1/2, 1/4 or 1/8 of the size, which is what makes a
// large photo quick to show.
Decoded decode(const QByteArray &bytes, const QSize &bound = QSize())
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "jpeg");
    const QSize size = reader.size();
    const bool larger =
        bound.isValid() && size.isValid() && (size.width() > bound.width() || size.height() > bound.height());
    if (larger)
        reader.setScaledSize(size.scaled(bound, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
    return {reader.read(), !larger};
}

}  // namespace

Photo Photo::fromJpeg(const QImage &picture, const QByteArray &jpegBytes)
{
    Photo photo(picture);
    if (!picture.isNull())
        photo.m_jpeg = jpegBytes;
    return photo;
}

Photo Photo::fromJpegShownAt(const QByteArray &jpegBytes, const QSize &bound)
{
    const Decoded decoded = decode(jpegBytes, bound);
    if (decoded.picture.isNull())
        return {};
    Photo photo;
    photo.m_jpeg = jpegBytes;
    (decoded.whole ? photo.m_picture : photo.m_shown) = decoded.picture;
    return photo;
}

const QImage &Photo::picture() const
{
    if (m_picture.isNull() && !m_shown.isNull())
        m_picture = decode(m_jpeg).picture;
    return m_picture;
}

Photo Photo::withJpegBytes(const QByteArray &jpegBytes) const
{
    Photo photo = *this;
    if (!photo.isNull())
        photo.m_jpeg = jpegBytes;
    return photo;
}
