/*
 * Writes and loads the two JPEG files of a card through CardPhotos in a temporary directory, and
 * checks both the files and the PhotoPair handed in. WriteCardPhotos and LoadCardPhotos change
 * that pair in place: in the failures tested here both sides become the placeholders, even if one
 * side worked; otherwise a photo stored as JPEG keeps its file's bytes for the next save. The flat
 * pictures differ in size or colour, so a size and one pixel are enough to recognise them. init()
 * makes just the outer directory; the program folder and the photo folder start out missing.
 */
#include "storage/CardPhotos.h"
#include "support/FileSizeLimit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

namespace {

QImage filled(int width, int height, QColor colour)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// Distinct sizes and colours tell at a glance which picture ended up where.
const PhotoPair Placeholders{filled(366, 260, Qt::cyan), filled(366, 260, Qt::darkCyan)};
// Stands for the card shown before a load. Its 10x10 and 12x12 pictures match neither the
// placeholders nor the files, so a pair left untouched fails the checks.
const PhotoPair Previous{filled(10, 10, Qt::black), filled(12, 12, Qt::black)};

// Noise does not compress: its JPEG is large, so a small disk cannot hold it.
QImage noise(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    // The fixed seed gives the same noise in every run, so its JPEG size doesn't vary around the
    // limit.
    QRandomGenerator random(7);
    for (int y = 0; y < height; ++y) {
        auto *line = reinterpret_cast<quint32 *>(image.scanLine(y));
        for (int x = 0; x < width; ++x)
            line[x] = 0xFF000000u | (random.generate() & 0xFFFFFFu);
    }
    return image;
}

// A file that can't be opened gives the same empty array as an empty one, so callers comparing two
// results must know that the file exists.
QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool sameColour(QRgb a, QRgb b)
{
    // JPEG is lossy: a flat colour comes back close, not exact.
    return qAbs(qRed(a) - qRed(b)) < 8 && qAbs(qGreen(a) - qGreen(b)) < 8 && qAbs(qBlue(a) - qBlue(b)) < 8;
}

// The picture is the expected one, as far as a JPEG round trip allows.
bool looksLike(const QImage &picture, const QImage &expected)
{
    // Sizes are compared first: a null picture differs there, and pixel() isn't called on it. A
    // 100x50 picture is then judged by its pixel at (50, 25).
    return picture.size() == expected.size()
           && sameColour(picture.pixel(picture.width() / 2, picture.height() / 2),
                         expected.pixel(expected.width() / 2, expected.height() / 2));
}

}  // namespace

class tst_CardPhotos : public QObject {
    Q_OBJECT

private slots:
    void init();

    void names_data();
    void names();
    void namesOfNoCard_data();
    void namesOfNoCard();
    void writeCreatesFolderAndBothFiles();
    void writeReplacesFiles();
    void photoFolderIsAFile();
    void backCannotBeWritten();
    void fullDiskKeepsOldPhotos_data();
    void fullDiskKeepsOldPhotos();
    void load_data();
    void load();
    void loadCreatesMissingFolder();
    void loadedPhotosWrittenBackUnchanged();
    void decodedAtTheSlotsSize_data();
    void decodedAtTheSlotsSize();

private:
    // Not created by init(); tests that put files there themselves call mkpath() first.
    QString programFolder() const { return m_dir->path() + QStringLiteral("/Nummoteca/"); }
    QString photoFolder() const { return programFolder() + QStringLiteral("Foto_Banconote"); }
    QString front() const { return CardPhotos::frontPath(programFolder(), u"Europa"_qs, u"12"_qs); }
    QString back() const { return CardPhotos::backPath(programFolder(), u"Europa"_qs, u"12"_qs); }

    std::unique_ptr<QTemporaryDir> m_dir;
};

void tst_CardPhotos::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void tst_CardPhotos::names_data()
{
    QTest::addColumn<QString>("archive");
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("frontName");
    QTest::addColumn<QString>("backName");

    QTest::newRow("Europa 12") << u"Europa"_qs << u"12"_qs << u"Europa_Foto_A_12.jpg"_qs << u"Europa_Foto_B_12.jpg"_qs;
    QTest::newRow("Monete 3") << u"Monete"_qs << u"3"_qs << u"Monete_Foto_A_3.jpg"_qs << u"Monete_Foto_B_3.jpg"_qs;
    // Blanks around the archive and the number are dropped from the file name, and cardNumberOf()
    // has to ignore those around the archive too.
    QTest::newRow("blanks around") << u" Europa\t"_qs << u" 12 "_qs << u"Europa_Foto_A_12.jpg"_qs
                                   << u"Europa_Foto_B_12.jpg"_qs;
}

void tst_CardPhotos::names()
{
    QFETCH(QString, archive);
    QFETCH(QString, number);
    QFETCH(QString, frontName);
    QFETCH(QString, backName);

    QCOMPARE(CardPhotos::folder(programFolder()), programFolder() + u"Foto_Banconote"_qs);
    QCOMPARE(CardPhotos::frontPath(programFolder(), archive, number), photoFolder() + u'/' + frontName);
    QCOMPARE(CardPhotos::backPath(programFolder(), archive, number), photoFolder() + u'/' + backName);
    QCOMPARE(CardPhotos::cardNumberOf(archive, frontName), number.trimmed().toLongLong());
    QCOMPARE(CardPhotos::cardNumberOf(archive, backName), number.trimmed().toLongLong());
}

// The rows come close to a valid name but differ from what frontPath() and backPath() build for a
// card of that archive, so the answer is 0, which is why 0 can't be a card number itself.
void tst_CardPhotos::namesOfNoCard_data()
{
    QTest::addColumn<QString>("archive");
    QTest::addColumn<QString>("fileName");

    // Read as a number, 012 is 12, but the front file of card 12 is Europa_Foto_A_12.jpg;
    // accepting both would give one card two front files.
    QTest::newRow("leading zero") << u"Europa"_qs << u"Europa_Foto_A_012.jpg"_qs;
    QTest::newRow("card 0") << u"Europa"_qs << u"Europa_Foto_B_0.jpg"_qs;
    QTest::newRow("sign") << u"Europa"_qs << u"Europa_Foto_A_+1.jpg"_qs;
    QTest::newRow("no number") << u"Europa"_qs << u"Europa_Foto_A_.jpg"_qs;
    QTest::newRow("other side") << u"Europa"_qs << u"Europa_Foto_C_1.jpg"_qs;
    QTest::newRow("other extension") << u"Europa"_qs << u"Europa_Foto_A_1.JPG"_qs;
    // Euro is a prefix of Europa, so the archive name must be followed by _Foto_ at once.
    QTest::newRow("longer archive name") << u"Euro"_qs << u"Europa_Foto_A_1.jpg"_qs;
    QTest::newRow("archive named like a photo") << u"Euro_Foto_A_1"_qs << u"Euro_Foto_A_1.jpg"_qs;
    // This is card 2 of the archive Euro_Foto_A_1. For Euro, the rest after Euro_Foto_A_ is
    // 1_Foto_A_2, which is not a number.
    QTest::newRow("photo of an archive named like a photo") << u"Euro"_qs << u"Euro_Foto_A_1_Foto_A_2.jpg"_qs;
}

void tst_CardPhotos::namesOfNoCard()
{
    QFETCH(QString, archive);
    QFETCH(QString, fileName);
    QCOMPARE(CardPhotos::cardNumberOf(archive, fileName), 0);
}

void tst_CardPhotos::writeCreatesFolderAndBothFiles()
{
    // The program folder itself is missing too: the whole chain is created.
    PhotoPair shown{filled(2000, 1000, Qt::red), filled(120, 80, Qt::blue)};
    // WriteCardPhotos may replace the pair it is given, so a copy holds what was asked for.
    const PhotoPair written = shown;
    CardPhotos::WriteCardPhotos(programFolder(), u"Europa"_qs, u"12"_qs, shown, Placeholders);

    QCOMPARE(shown.front.picture(), written.front.picture());
    QCOMPARE(shown.back.picture(), written.back.picture());
    // Each photo now holds the bytes of its file, ready for the next save.
    QCOMPARE(shown.front.jpegBytes(), bytesOf(front()));
    QCOMPARE(shown.back.jpegBytes(), bytesOf(back()));
    QCOMPARE(QDir(photoFolder()).entryList(QDir::Files),
             QStringList({u"Europa_Foto_A_12.jpg"_qs, u"Europa_Foto_B_12.jpg"_qs}));
    for (const auto &[path, picture] :
         {std::pair{front(), written.front.picture()}, std::pair{back(), written.back.picture()}}) {
        QImageReader reader(path);
        QCOMPARE(reader.format(), QByteArray("jpeg"));
        QVERIFY(looksLike(reader.read(), picture));
    }
}

void tst_CardPhotos::writeReplacesFiles()
{
    PhotoPair first{filled(100, 50, Qt::red), filled(100, 50, Qt::blue)};
    CardPhotos::WriteCardPhotos(programFolder(), u"Europa"_qs, u"12"_qs, first, Placeholders);
    PhotoPair second{filled(300, 200, Qt::green), filled(100, 50, Qt::blue)};
    CardPhotos::WriteCardPhotos(programFolder(), u"Europa"_qs, u"12"_qs, second, Placeholders);

    QVERIFY(looksLike(QImage(front()), second.front.picture()));
    QVERIFY(looksLike(QImage(back()), second.back.picture()));
    // Nothing is left of the temporary files the pictures went through.
    QCOMPARE(QDir(photoFolder()).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

void tst_CardPhotos::photoFolderIsAFile()
{
    // The program folder has to exist so that a plain file can take the name of the photo folder,
    // which then can't be created.
    QVERIFY(QDir().mkpath(programFolder()));
    QFile occupant(photoFolder());
    QVERIFY(occupant.open(QIODevice::WriteOnly));
    occupant.close();

    PhotoPair shown{filled(100, 50, Qt::red), filled(100, 50, Qt::blue)};
    CardPhotos::WriteCardPhotos(programFolder(), u"Europa"_qs, u"12"_qs, shown, Placeholders);
    QCOMPARE(shown.front, Placeholders.front);
    QCOMPARE(shown.back, Placeholders.back);
    QVERIFY(QFileInfo(photoFolder()).isFile());
}

void tst_CardPhotos::backCannotBeWritten()
{
    // A folder in the place of the back file makes its write fail after the front was written.
    QVERIFY(QDir().mkpath(back()));
    PhotoPair shown{filled(100, 50, Qt::red), filled(100, 50, Qt::blue)};
    // Taken before the call, which puts placeholders into shown.
    const QImage frontPicture = shown.front.picture();
    CardPhotos::WriteCardPhotos(programFolder(), u"Europa"_qs, u"12"_qs, shown, Placeholders);

    // The front is on disk by now, yet both sides fall back: the pair doesn't mix a stored front
    // with a failed back.
    QCOMPARE(shown.front, Placeholders.front);
    QCOMPARE(shown.back, Placeholders.back);
    QVERIFY(looksLike(QImage(front()), frontPicture));
    QVERIFY(QFileInfo(back()).isDir());
}

void tst_CardPhotos::fullDiskKeepsOldPhotos_data()
{
    QTest::addColumn<bool>("frontFits");
    QTest::newRow("no room for the front") << false;
    QTest::newRow("room for the front only") << true;
}

// Each file is replaced on its own, so a failed back leaves the new front beside the old back,
// while a failed front leaves both old files.
void tst_CardPhotos::fullDiskKeepsOldPhotos()
{
    QFETCH(bool, frontFits);
    PhotoPair old{filled(100, 50, Qt::red), filled(100, 50, Qt::blue)};
    CardPhotos::WriteCardPhotos(programFolder(), u"Europa"_qs, u"12"_qs, old, Placeholders);
    const QByteArray oldFront = bytesOf(front());
    const QByteArray oldBack = bytesOf(back());
    // bytesOf() returns an empty array on failure, and two empty arrays would compare equal
    // further down.
    QVERIFY(!oldFront.isEmpty() && !oldBack.isEmpty());

    // The noise has 120000 pixels, and 20000 bytes would leave it about 1.3 bits per pixel, too
    // few for a JPEG of noise.
    const QImage newFront = frontFits ? filled(120, 60, Qt::green) : noise(400, 300);
    PhotoPair shown{newFront, noise(400, 300)};
    {
        // Room for the small pictures, not for a photo of noise.
        const FileSizeLimit disk(20000);
        QVERIFY(disk.active());
        CardPhotos::WriteCardPhotos(programFolder(), u"Europa"_qs, u"12"_qs, shown, Placeholders);
    }
    QCOMPARE(shown.front, Placeholders.front);
    QCOMPARE(shown.back, Placeholders.back);
    if (frontFits)
        QVERIFY(looksLike(QImage(front()), newFront));
    else
        QCOMPARE(bytesOf(front()), oldFront);
    QCOMPARE(bytesOf(back()), oldBack);
    QCOMPARE(QDir(photoFolder()).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

void tst_CardPhotos::load_data()
{
    // What lies in each file: a JPEG, a BMP under the .jpg name, bytes that are no picture, or nothing.
    QTest::addColumn<QString>("frontFile");
    QTest::addColumn<QString>("backFile");
    QTest::addColumn<bool>("loaded");

    QTest::newRow("both photos") << u"jpeg"_qs << u"jpeg"_qs << true;
    QTest::newRow("front missing") << QString() << u"jpeg"_qs << false;
    QTest::newRow("back missing") << u"jpeg"_qs << QString() << false;
    QTest::newRow("both missing") << QString() << QString() << false;
    QTest::newRow("front undecodable") << u"garbage"_qs << u"jpeg"_qs << false;
    QTest::newRow("back undecodable") << u"jpeg"_qs << u"garbage"_qs << false;
    QTest::newRow("back empty") << u"jpeg"_qs << u"empty"_qs << false;
    // Saved as a BMP under the .jpg name: the content decides how it is decoded, not the
    // extension.
    QTest::newRow("bitmap named jpg") << u"bmp"_qs << u"jpeg"_qs << true;
}

void tst_CardPhotos::load()
{
    QFETCH(QString, frontFile);
    QFETCH(QString, backFile);
    QFETCH(bool, loaded);

    QVERIFY(QDir().mkpath(photoFolder()));
    const PhotoPair onDisk{filled(100, 50, Qt::red), filled(80, 40, Qt::blue)};
    // Passing the format to save() overrides the extension, which is how a BMP gets the .jpg name.
    // The other kinds write raw bytes; for "empty", write() returns 0, which still counts as
    // success.
    const auto put = [](const QString &kind, const QString &path, const QImage &picture) {
        if (kind == u"jpeg"_qs || kind == u"bmp"_qs)
            return picture.save(path, kind.toLatin1().toUpper().constData());
        QFile file(path);
        return file.open(QIODevice::WriteOnly)
               && file.write(kind == u"garbage"_qs ? QByteArray("\xFF\xD8\xFF not a picture") : QByteArray()) >= 0;
    };
    if (!frontFile.isEmpty())
        QVERIFY(put(frontFile, front(), onDisk.front.picture()));
    if (!backFile.isEmpty())
        QVERIFY(put(backFile, back(), onDisk.back.picture()));

    PhotoPair shown = Previous;
    CardPhotos::LoadCardPhotos(programFolder(), u"Europa"_qs, u"12"_qs, shown, Placeholders);
    // Both files must decode: with one missing or broken, the good one is dropped as well.
    if (loaded) {
        QVERIFY(looksLike(shown.front.picture(), onDisk.front.picture()));
        QVERIFY(looksLike(shown.back.picture(), onDisk.back.picture()));
        // A JPEG file's own bytes stay with its picture; a bitmap has none to keep.
        QCOMPARE(shown.front.jpegBytes(), frontFile == u"jpeg"_qs ? bytesOf(front()) : QByteArray());
        QCOMPARE(shown.back.jpegBytes(), bytesOf(back()));
    } else {
        QCOMPARE(shown.front, Placeholders.front);
        QCOMPARE(shown.back, Placeholders.back);
    }
}

void tst_CardPhotos::loadCreatesMissingFolder()
{
    PhotoPair shown = Previous;
    CardPhotos::LoadCardPhotos(programFolder(), u"Europa"_qs, u"12"_qs, shown, Placeholders);
    QVERIFY(QFileInfo(photoFolder()).isDir());
    // The placeholders are shown but not saved as photos of the card.
    QVERIFY(QDir(photoFolder()).isEmpty());
    QCOMPARE(shown.front, Placeholders.front);
    QCOMPARE(shown.back, Placeholders.back);
}

void tst_CardPhotos::loadedPhotosWrittenBackUnchanged()
{
    // Low-quality JPEGs: writing them encoded anew would change their bytes.
    QVERIFY(QDir().mkpath(photoFolder()));
    QImage detail(300, 200, QImage::Format_RGB32);
    for (int y = 0; y < detail.height(); ++y)
        for (int x = 0; x < detail.width(); ++x)
            detail.setPixel(x, y, qRgb(x % 256, (x * y) % 256, (y * 3) % 256));
    QVERIFY(detail.save(front(), "JPEG", 30));
    // The mirrored back has other bytes than the front, so swapped sides would show.
    QVERIFY(detail.mirrored().save(back(), "JPEG", 30));
    const QByteArray frontBytes = bytesOf(front());
    const QByteArray backBytes = bytesOf(back());

    PhotoPair shown = Previous;
    CardPhotos::LoadCardPhotos(programFolder(), u"Europa"_qs, u"12"_qs, shown, Placeholders);
    // The second pass proves that a save keeps the stored bytes for the next one.
    for (int save = 0; save < 2; ++save) {
        CardPhotos::WriteCardPhotos(programFolder(), u"Europa"_qs, u"12"_qs, shown, Placeholders);
        QCOMPARE(bytesOf(front()), frontBytes);
        QCOMPARE(bytesOf(back()), backBytes);
    }
    // Card 13 has no files yet, so its bytes must come from the pair in memory; on card 12 a
    // skipped write would pass too.
    CardPhotos::WriteCardPhotos(programFolder(), u"Europa"_qs, u"13"_qs, shown, Placeholders);
    QCOMPARE(bytesOf(CardPhotos::frontPath(programFolder(), u"Europa"_qs, u"13"_qs)), frontBytes);
    QCOMPARE(bytesOf(CardPhotos::backPath(programFolder(), u"Europa"_qs, u"13"_qs)), backBytes);
}

void tst_CardPhotos::decodedAtTheSlotsSize_data()
{
    QTest::addColumn<QSize>("photo");
    QTest::addColumn<QSize>("slot");
    QTest::addColumn<QSize>("shown");

    // The picture must fit the slot and keep its proportions, so the smaller of the two ratios
    // counts: 366/7200 is below 260/3600, which gives 366 wide and 3600 * 366 / 7200 = 183 high.
    QTest::newRow("wide scan in the editor's slot") << QSize(7200, 3600) << QSize(366, 260) << QSize(366, 183);
    // Here the height decides: 260/4000 is below 366/2000, so the width is 2000 * 260 / 4000 =
    // 130.
    QTest::newRow("tall scan in the editor's slot") << QSize(2000, 4000) << QSize(366, 260) << QSize(130, 260);
    QTest::newRow("slot of a screen at twice the density") << QSize(4000, 2000) << QSize(732, 520) << QSize(732, 366);
    QTest::newRow("photo smaller than the slot, decoded whole")
        << QSize(300, 200) << QSize(366, 260) << QSize(300, 200);
    // A default QSize is invalid (-1 x -1) and stands for no limit.
    QTest::newRow("no slot size, decoded whole") << QSize(1200, 600) << QSize() << QSize(1200, 600);
}

void tst_CardPhotos::decodedAtTheSlotsSize()
{
    QFETCH(QSize, photo);
    QFETCH(QSize, slot);
    QFETCH(QSize, shown);

    QVERIFY(QDir().mkpath(photoFolder()));
    QImage detail(photo, QImage::Format_RGB32);
    detail.fill(Qt::darkGreen);
    // Yellow dots run diagonally down from the top left corner and start again at the top when x
    // reaches the height, so the bottom left corner stays green for the check below.
    for (int x = 0; x < photo.width(); x += 7)
        detail.setPixel(x, x % photo.height(), qRgb(255, 255, 0));
    QVERIFY(detail.save(front(), "JPEG", 30));
    QVERIFY(detail.save(back(), "JPEG", 35));
    const QByteArray frontBytes = bytesOf(front());

    PhotoPair loaded = Previous;
    CardPhotos::LoadCardPhotos(programFolder(), u"Europa"_qs, u"12"_qs, loaded, Placeholders, slot);
    QCOMPARE(loaded.front.shown().size(), shown);
    // The last row is read to show that the scaled picture is filled down to its lower edge;
    // Qt::darkGreen is (0, 128, 0).
    QVERIFY(sameColour(loaded.front.shown().pixel(0, shown.height() - 1), qRgb(0, 128, 0)));
    // Decoding at a smaller size must not cost the file's full bytes, since the save below has to
    // write them out again.
    QCOMPARE(loaded.front.jpegBytes(), frontBytes);
    // The whole picture where it is asked for (zoom, print).
    QCOMPARE(loaded.front.picture().size(), photo);

    // Unchanged, written back byte for byte, and still shown at the slot's size.
    CardPhotos::WriteCardPhotos(programFolder(), u"Europa"_qs, u"13"_qs, loaded, Placeholders);
    QCOMPARE(bytesOf(CardPhotos::frontPath(programFolder(), u"Europa"_qs, u"13"_qs)), frontBytes);
    // Saving must not swap the small picture for the full one.
    QCOMPARE(loaded.front.shown().size(), shown);
}

QTEST_GUILESS_MAIN(tst_CardPhotos)
#include "tst_cardphotos.moc"
