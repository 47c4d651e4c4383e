#include "Photo.h"

Photo Photo::fromJpeg(const QImage &picture, const QByteArray &jpegBytes)
{
    Photo photo(picture);
    if (!picture.isNull())
        photo.m_jpeg = jpegBytes;
    return photo;
}
