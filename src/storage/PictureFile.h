#pragma once

#include "storage/Photo.h"

#include <QByteArray>
#include <QString>

// Picture files as the photo commands read and write them: the format is
// chosen by the name's extension, without regard to case (".jpg" and ".jpeg"
// JPEG, ".bmp" BMP, ".png" PNG); any other extension names no format.
namespace PictureFile {

// "JPEG", "BMP" or "PNG"; empty when the extension names no picture format.
QByteArray formatFor(const QString &path);

enum class ReadStatus {
    Read,
    UnknownFormat,  // the extension names no format: nothing was opened
    Unreadable,     // missing, locked or not readable
    Undecodable,    // opened, but its content is no picture
};
struct ReadResult {
    ReadStatus status;
    Photo photo;  // set when Read; keeps the file's bytes when they are JPEG
};

// A file the user chose may be a link; a card's own photo file is read only
// as a regular file reached directly.
enum class Links { Follow, RefuseInLastComponent };

// Reads a picture file whose extension names a format. The content decides
// how it is decoded, so a file whose name does not match its content still loads.
// With `shownAt` valid, a JPEG picture is decoded at most that large at
// first, and whole only when its picture is asked for (see Photo).
ReadResult read(const QString &path, Links links = Links::Follow, const QSize &shownAt = QSize());

// The file content for a photo in a format: a JPEG photo's own bytes when it
// has them, otherwise the picture encoded (JPEG at quality 92). Empty on failure.
QByteArray encode(const Photo &photo, const QByteArray &format);

// Writes the photo at its own pixel size, replacing the file whole; false when
// the extension names no format or the file can't be written. On success
// `written` receives the bytes now in the file.
bool write(const Photo &photo, const QString &path, QByteArray *written = nullptr);

}  // namespace PictureFile
