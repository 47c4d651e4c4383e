#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>

// A picture of a photo slot, with the JPEG bytes it was decoded from while it
// is unchanged: writing it as JPEG again then copies those bytes instead of
// encoding anew, so a photo loses nothing however often its card is saved.
// A JPEG photo may have been decoded only at the size it is shown at; its
// whole picture is then decoded from its bytes the first time it is asked for.
class Photo {
public:
    Photo() = default;
    // A picture with no file behind it (a placeholder, a capture, a paste).
    Photo(const QImage &picture) : m_picture(picture) {}  // NOLINT: every picture is a photo
    // A picture together with the JPEG file content it came from.
    static Photo fromJpeg(const QImage &picture, const QByteArray &jpegBytes);
    // The JPEG content decoded at most `bound` large (proportions kept), the
    // whole picture left for when it is needed; a null photo when the bytes
    // are no picture.
    static Photo fromJpegShownAt(const QByteArray &jpegBytes, const QSize &bound);

    // The picture at its own pixel size.
    const QImage &picture() const;
    // The picture for the screen: the smaller decode where there is one.
    const QImage &shown() const { return m_shown.isNull() ? picture() : m_shown; }
    // The content behind the picture; empty when it has none.
    const QByteArray &jpegBytes() const { return m_jpeg; }
    // The same picture, now known to be held by these JPEG bytes.
    Photo withJpegBytes(const QByteArray &jpegBytes) const;
    bool isNull() const { return shown().isNull(); }

    // Photos of the same JPEG bytes are the same; otherwise their pictures decide.
    friend bool operator==(const Photo &a, const Photo &b)
    {
        if (!a.m_jpeg.isEmpty() || !b.m_jpeg.isEmpty())
            return a.m_jpeg == b.m_jpeg;
        return a.m_picture == b.m_picture;
    }

private:
    mutable QImage m_picture;  // decoded on first use when only m_shown was
    QImage m_shown;            // null when the picture is shown as it is
    QByteArray m_jpeg;
};
