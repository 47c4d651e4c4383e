#include "CardPhotos.h"

#include "CheckedFile.h"
#include "RegularFile.h"
#include "TextRules.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QBuffer>

namespace {

QString photoPath(const QString &programFolder, const QString &archiveName, const char *side,
                  const QString &cardNumber)
{
    return CardPhotos::folder(programFolder) + QLatin1Char('/') + TextRules::trimmed(archiveName)
           + QLatin1String(side) + TextRules::trimmed(cardNumber) + QStringLiteral(".jpg");
}

QByteArray formatFor(const QString &path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg"))
        return "JPEG";
    if (suffix == QLatin1String("bmp"))
        return "BMP";
    return suffix.toLatin1();
}

QImage loadPicture(const QString &path)
{
    QFile file(path);
    if (!RegularFile::open(file, QIODevice::ReadOnly))
        return {};
    QImageReader reader(&file, formatFor(path));
    reader.setDecideFormatFromContent(true);
    return reader.read();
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

bool savePicture(const QImage &picture, const QString &path)
{
    if (picture.isNull())
        return false;
    QByteArray encoded;
    QBuffer buffer(&encoded);
    buffer.open(QIODevice::WriteOnly);
    return picture.save(&buffer, formatFor(path).constData()) && CheckedFile::replace(path, encoded);
}

void WriteCardPhotos(const QString &programFolder, const QString &archiveName, const QString &cardNumber,
                     PhotoPair &shown, const PhotoPair &placeholders)
{
    const bool written = QDir().mkpath(folder(programFolder))
                         && savePicture(shown.front, frontPath(programFolder, archiveName, cardNumber))
                         && savePicture(shown.back, backPath(programFolder, archiveName, cardNumber));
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
    const QImage front = loadPicture(frontPath(programFolder, archiveName, cardNumber));
    const QImage back = front.isNull() ? QImage() : loadPicture(backPath(programFolder, archiveName, cardNumber));
    if (front.isNull() || back.isNull()) {
        shown = placeholders;
        return;
    }
    shown = {front, back};
}

}  // namespace CardPhotos
