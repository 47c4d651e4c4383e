#include "CardPhotos.h"

#include "PictureFile.h"
#include "TextRules.h"

#include <QDir>

namespace {

QString photoPath(const QString &programFolder, const QString &archiveName, const char *side,
                  const QString &cardNumber)
{
    return CardPhotos::folder(programFolder) + QLatin1Char('/') + TextRules::trimmed(archiveName)
           + QLatin1String(side) + TextRules::trimmed(cardNumber) + QStringLiteral(".jpg");
}

// Writes one photo; on success it keeps the bytes of its file, so the next
// save of the same picture writes them again unchanged.
bool writePhoto(Photo &photo, const QString &path)
{
    QByteArray written;
    if (!PictureFile::write(photo, path, &written))
        return false;
    photo = Photo::fromJpeg(photo.picture(), written);
    return true;
}

Photo loadPhoto(const QString &path)
{
    const PictureFile::ReadResult result = PictureFile::read(path, PictureFile::Links::RefuseInLastComponent);
    return result.status == PictureFile::ReadStatus::Read ? result.photo : Photo();
}

}  // namespace

namespace CardPhotos {

QString folder(const QString &programFolder)
{
    return programFolder + QStringLiteral("Foto_Banconote");
}

QString frontPath(const QString &programFolder, const QString &archiveName, const QString &cardNumber)
{
    return photoPath(programFolder, archiveName, "_Foto_A_", cardNumber);
}

QString backPath(const QString &programFolder, const QString &archiveName, const QString &cardNumber)
{
    return photoPath(programFolder, archiveName, "_Foto_B_", cardNumber);
}

void WriteCardPhotos(const QString &programFolder, const QString &archiveName, const QString &cardNumber,
                     PhotoPair &shown, const PhotoPair &placeholders)
{
    const bool written = QDir().mkpath(folder(programFolder))
                         && writePhoto(shown.front, frontPath(programFolder, archiveName, cardNumber))
                         && writePhoto(shown.back, backPath(programFolder, archiveName, cardNumber));
    if (!written)
        shown = placeholders;
}

void LoadCardPhotos(const QString &programFolder, const QString &archiveName, const QString &cardNumber,
                    PhotoPair &shown, const PhotoPair &placeholders)
{
    if (!QDir().mkpath(folder(programFolder))) {
        shown = placeholders;
        return;
    }
    const Photo front = loadPhoto(frontPath(programFolder, archiveName, cardNumber));
    const Photo back = front.isNull() ? Photo() : loadPhoto(backPath(programFolder, archiveName, cardNumber));
    if (front.isNull() || back.isNull()) {
        shown = placeholders;
        return;
    }
    shown = {front, back};
}

}  // namespace CardPhotos
