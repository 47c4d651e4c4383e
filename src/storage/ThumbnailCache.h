#pragma once

#include "storage/Thumbnail.h"

#include <QByteArray>
#include <QString>

// Thumbnails of photos kept the way the desktop keeps them (the freedesktop
// Thumbnail Managing Standard), so the gallery and the user's file manager
// make each one once and share it: "<cache>/thumbnails/normal/<MD5 of the
// photo's URI>.png", with the photo's URI and modification time inside.
// The cache never lies inside the program folder, so a backup never carries
// it; when the user's cache would, thumbnails are kept in memory only.
class ThumbnailCache {
public:
    // The folder of the user's cache, "$XDG_CACHE_HOME/thumbnails" (or
    // "~/.cache/thumbnails"), unless it lies inside `programFolder`.
    explicit ThumbnailCache(const QString &programFolder);

    // Empty when thumbnails are kept in memory only.
    const QString &folder() const { return m_folder; }

    // A photo's URI as thumbnails name it: "file:///", then the absolute path, percent-encoded.
    static QByteArray uriOf(const QString &photoPath);
    // The name of a photo's thumbnail files: the MD5 of its URI in lower-case hex, then ".png".
    static QString fileNameOf(const QString &photoPath);
    // Where a photo's thumbnail of a size lies, or would; empty when kept in memory only.
    QString pathOf(const QString &photoPath, ThumbnailSize size) const;

    // The photo's thumbnail: the one on disk while it still belongs to the
    // photo as it is now, otherwise made from the photo and kept. Never waits
    // on a photo that is a pipe or claims a picture too large to decode.
    // Safe to call from several threads at once.
    Thumbnail thumbnail(const QString &photoPath, ThumbnailSize size) const;

private:
    QString m_folder;
};
