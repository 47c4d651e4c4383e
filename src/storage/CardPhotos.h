#pragma once

#include "storage/Photo.h"

#include <QString>

// The two pictures of a card: front and back.
struct PhotoPair {
    Photo front;
    Photo back;
};

// Photo files of a card: "<program folder>Foto_Banconote/<archive>_Foto_A_<n>.jpg" (front)
// and "..._Foto_B_<n>.jpg" (back). The card number is the editor's text, used trimmed.
namespace CardPhotos {
QString folder(const QString &programFolder);
QString frontPath(const QString &programFolder, const QString &archiveName, const QString &cardNumber);
QString backPath(const QString &programFolder, const QString &archiveName, const QString &cardNumber);
// The card number whose front or back photo file of the archive is called
// `fileName` (a name in the photo folder); 0 when the name is no such photo's,
// as "Europa_Foto_A_007.jpg" is none (numbers are written without leading zeros).
qint64 cardNumberOf(const QString &archiveName, const QString &fileName);

// Writes the two pictures the photo slots show, each at its own size; a photo
// still holding the JPEG bytes it was loaded from is written with those bytes.
// Afterwards each written photo holds the bytes now in its file.
// On any failure both slots get the placeholders; a front already written stays.
void WriteCardPhotos(const QString &programFolder, const QString &archiveName, const QString &cardNumber,
                     PhotoPair &shown, const PhotoPair &placeholders);
// Loads both files into the photo slots; when either is missing or unreadable
// both slots get the placeholders. JPEG photos are decoded at most `shownAt`
// large, and whole only when asked for.
void LoadCardPhotos(const QString &programFolder, const QString &archiveName, const QString &cardNumber,
                    PhotoPair &shown, const PhotoPair &placeholders, const QSize &shownAt = QSize());
}  // namespace CardPhotos
