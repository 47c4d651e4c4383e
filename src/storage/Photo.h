#pragma once

#include <QByteArray>
#include <QImage>

// A picture of a photo slot, with the JPEG bytes it was decoded from while it
// is unchanged: writing it as JPEG again then copies those bytes instead of
// encoding anew, so a photo loses nothing however often its card is saved.
class Photo {
public:
    Photo() = default;
    // A picture with no file behind it (a placeholder, a capture, a paste).
    Photo(const QImage &picture) : m_picture(picture) {}  // NOLINT: every picture is a photo
    // A picture together with the JPEG file content it came from.
    static Photo fromJpeg(const QImage &picture, const QByteArray &jpegBytes);

    const QImage &picture() const { return m_picture; }
    // The JPEG content behind the picture; empty when it has none.
    const QByteArray &jpegBytes() const { return m_jpeg; }
    bool isNull() const { return m_picture.isNull(); }

    friend bool operator==(const Photo &a, const Photo &b)
    {
        return a.m_picture == b.m_picture && a.m_jpeg == b.m_jpeg;
    }

private:
    QImage m_picture;
    QByteArray m_jpeg;
};
