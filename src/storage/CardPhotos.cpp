/*
 * Builds the file names of a card's two photos, reads a card number back out of such a name, and
 * saves or loads the pair. Saving and loading treat the pair as a unit: both make the folder
 * first, and a failure on either side puts placeholders in both slots. Names are built in
 * photoPath() and taken apart in cardNumberOf(), so a change to the naming has to be made in both.
 */
#include "storage/CardPhotos.h"

#include "storage/PictureFile.h"
#include "storage/TextRules.h"

#include <QDir>
#include <QScopeGuard>

#include <thread>

namespace {

// The front's mark comes first, the back's second; frontPath() and backPath() pick by index.
// Neither is a prefix of the other, so cardNumberOf() can stop at the first match.
constexpr const char *Sides[] = {"_Foto_A_", "_Foto_B_"};
constexpr QLatin1StringView Extension(".jpg");

QString photoPath(const QString &programFolder, const QString &archiveName, const char *side, const QString &cardNumber)
{
    return CardPhotos::folder(programFolder) + QLatin1Char('/') + TextRules::trimmed(archiveName) + QLatin1String(side)
           + TextRules::trimmed(cardNumber) + Extension;
}

// Writes one photo; on success it keeps the bytes of its file, so the next
// save of the same picture writes them again unchanged.
bool writePhoto(Photo &photo, const QString &path)
{
    QByteArray written;
    if (!PictureFile::write(photo, path, &written))
        return false;
    photo = photo.withJpegBytes(written);
    return true;
}

Photo loadPhoto(const QString &path, const QSize &shownAt)
{
    // Every status but Read becomes a null photo, which LoadCardPhotos tests for.
    const PictureFile::ReadResult result = PictureFile::read(path, PictureFile::Links::RefuseInLastComponent, shownAt);
    return result.status == PictureFile::ReadStatus::Read ? result.photo : Photo();
}

}  // namespace

namespace CardPhotos {

QString folder(const QString &programFolder)
{
    // No separator is added, so the program folder has to end with one: "/app/" gives
    // "/app/Foto_Banconote".
    return programFolder + QStringLiteral("Foto_Banconote");
}

QString frontPath(const QString &programFolder, const QString &archiveName, const QString &cardNumber)
{
    return photoPath(programFolder, archiveName, Sides[0], cardNumber);
}

QString backPath(const QString &programFolder, const QString &archiveName, const QString &cardNumber)
{
    return photoPath(programFolder, archiveName, Sides[1], cardNumber);
}

qint64 cardNumberOf(const QString &archiveName, const QString &fileName)
{
    const QString name = TextRules::trimmed(archiveName);
    // The size test keeps name and extension from overlapping, so the slicing below stays in
    // range: for an archive called "a.jpg", the file "a.jpg" has 5 characters, fewer than 5 + 4,
    // and is refused.
    if (fileName.size() < name.size() + Extension.size() || !fileName.startsWith(name) || !fileName.endsWith(Extension))
        return 0;
    // With archive "Europa", "Europa_Foto_B_12.jpg" leaves "_Foto_B_12", then the digits "12" and
    // the result 12.
    const QStringView rest = QStringView(fileName).sliced(name.size()).chopped(Extension.size());
    for (const char *side : Sides) {
        if (!rest.startsWith(QLatin1StringView(side)))
            continue;
        const QStringView digits = rest.sliced(qstrlen(side));
        bool ok = false;
        const qint64 number = digits.toLongLong(&ok);
        // Only the exact decimal text the naming rule writes names a card.
        return ok && number > 0 && QString::number(number) == digits ? number : 0;
    }
    return 0;
}

void WriteCardPhotos(const QString &programFolder, const QString &archiveName, const QString &cardNumber,
                     PhotoPair &shown, const PhotoPair &placeholders)
{
    // The chain stops at the first failure, so the back is not tried once the front has failed.
    const bool written = QDir().mkpath(folder(programFolder))
                         && writePhoto(shown.front, frontPath(programFolder, archiveName, cardNumber))
                         && writePhoto(shown.back, backPath(programFolder, archiveName, cardNumber));
    if (!written)
        shown = placeholders;
}

void LoadCardPhotos(const QString &programFolder, const QString &archiveName, const QString &cardNumber,
                    PhotoPair &shown, const PhotoPair &placeholders, const QSize &shownAt)
{
    if (!QDir().mkpath(folder(programFolder))) {
        shown = placeholders;
        return;
    }
    // The two decode at once, each on its own core: a step in the editor waits for both.
    Photo front;
    Photo back;
    {
        std::thread backReader([&] { back = loadPhoto(backPath(programFolder, archiveName, cardNumber), shownAt); });
        // Joins on every way out of the block, also when loading the front throws: destroying a
        // thread still joinable would end the program. It also makes `back` complete before it is
        // read below.
        const auto joinBack = qScopeGuard([&] { backReader.join(); });
        front = loadPhoto(frontPath(programFolder, archiveName, cardNumber), shownAt);
    }
    if (front.isNull() || back.isNull()) {
        shown = placeholders;
        return;
    }
    shown = {front, back};
}

}  // namespace CardPhotos
