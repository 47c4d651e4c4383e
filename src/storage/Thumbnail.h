#pragma once

#include <QImage>

// The sizes of the thumbnail folders shared with the desktop: a thumbnail of
// a size is at most that many pixels wide and high.
enum class ThumbnailSize { Normal, Large, XLarge };

constexpr int thumbnailPixels(ThumbnailSize size)
{
    switch (size) {
    case ThumbnailSize::Normal: return 128;
    case ThumbnailSize::Large: return 256;
    case ThumbnailSize::XLarge: return 512;
    }
    return 128;
}

// What a photo gives a gallery cell: its thumbnail, or why the cell shows a
// placeholder instead.
struct Thumbnail {
    enum class Status { Ready, NoPhoto, Unreadable };
    Status status = Status::NoPhoto;
    QImage image;  // null unless Ready
};
