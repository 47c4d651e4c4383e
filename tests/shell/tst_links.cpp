#include "storage/ArchiveCatalogue.h"
#include "storage/CardPhotos.h"
#include "storage/TArchivio.h"
#include "storage/TScheda.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <sys/stat.h>

namespace {

// What the program folder holds in place of a plain file or folder.
enum class Link { ArchiveToFileOutside, ArchiveDangling, ArchiveToFolder, ArchivePipe, PhotoFile, PhotoFolder };

QImage filled(QColor colour)
{
    QImage image(64, 32, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

const PhotoPair Placeholders{filled(Qt::cyan), filled(Qt::darkCyan)};

QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool isGreen(const QImage &picture)
{
    const QRgb centre = picture.pixel(picture.width() / 2, picture.height() / 2);
    return qGreen(centre) > 100 && qRed(centre) < 60 && qBlue(centre) < 60;
}

}  // namespace

Q_DECLARE_METATYPE(Link)

// A symbolic link in the last component of a path is never followed: no archive
// is listed, opened or created through one, no photo read or written through one;
// nor is anything but a regular file an archive.
// A photo folder that is itself a link (photos moved to another disk) works.
class tst_Links : public QObject {
    Q_OBJECT

private slots:
    void init();
    void links_data();
    void links();

private:
    QString folder() const { return m_program->path() + QLatin1Char('/'); }
    QString outside(const QString &name) const { return m_outside->filePath(name); }
    void put(const QString &path, const QByteArray &bytes);

    std::unique_ptr<QTemporaryDir> m_program;
    std::unique_ptr<QTemporaryDir> m_outside;
};

void tst_Links::init()
{
    m_program = std::make_unique<QTemporaryDir>();
    m_outside = std::make_unique<QTemporaryDir>();
    QVERIFY(m_program->isValid() && m_outside->isValid());
}

void tst_Links::put(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

void tst_Links::links_data()
{
    QTest::addColumn<Link>("link");
    QTest::newRow("archive link to a file outside") << Link::ArchiveToFileOutside;
    QTest::newRow("dangling archive link") << Link::ArchiveDangling;
    QTest::newRow("archive link to a folder") << Link::ArchiveToFolder;
    QTest::newRow("a pipe named as an archive") << Link::ArchivePipe;
    QTest::newRow("linked photo file") << Link::PhotoFile;
    QTest::newRow("linked photo folder works") << Link::PhotoFolder;
}

void tst_Links::links()
{
    QFETCH(Link, link);
    const QByteArray victimText = "un testo qualunque.\r\n";
    put(outside(QStringLiteral("testo.txt")), victimText);
    put(folder() + QStringLiteral("Lire.nmt"), QByteArray());  // a plain archive beside the link

    const QString archive = folder() + QStringLiteral("Europa.nmt");
    switch (link) {
    case Link::ArchiveToFileOutside: QVERIFY(QFile::link(outside(QStringLiteral("testo.txt")), archive)); break;
    case Link::ArchiveDangling: QVERIFY(QFile::link(outside(QStringLiteral("nessuno.nmt")), archive)); break;
    case Link::ArchiveToFolder: QVERIFY(QFile::link(m_outside->path(), archive)); break;
    case Link::ArchivePipe:
        // Opening it must not wait for a writer that never comes.
        QCOMPARE(::mkfifo(QFile::encodeName(archive).constData(), 0644), 0);
        break;
    case Link::PhotoFile:
    case Link::PhotoFolder: break;
    }

    if (link != Link::PhotoFile && link != Link::PhotoFolder) {
        QCOMPARE(ArchiveCatalogue::list(folder()), QStringList{QStringLiteral("Lire.nmt")});
        // Neither a write nor a mere read goes through the link.
        TArchivio archivio;
        QVERIFY_THROWS_EXCEPTION(ArchiveAccessError, archivio.OpenOrCreate(archive));
        QVERIFY_THROWS_EXCEPTION(ArchiveAccessError, archivio.AppendCard(TScheda().bytes()));
        QCOMPARE(bytesOf(outside(QStringLiteral("testo.txt"))), victimText);
        QVERIFY(!QFileInfo::exists(outside(QStringLiteral("nessuno.nmt"))));
        QCOMPARE(QDir(m_outside->path()).entryList(QDir::Files | QDir::Hidden), QStringList{u"testo.txt"_qs});
        QVERIFY(QFileInfo(archive).isSymLink() || link == Link::ArchivePipe);
        return;
    }

    const QImage green = filled(Qt::green);
    if (link == Link::PhotoFile) {
        // The front photo is a link to a picture elsewhere; the back one is a plain photo.
        QVERIFY(QDir().mkpath(CardPhotos::folder(folder())));
        QVERIFY(green.save(outside(QStringLiteral("altrove.jpg")), "JPEG"));
        const QByteArray elsewhere = bytesOf(outside(QStringLiteral("altrove.jpg")));
        QVERIFY(QFile::link(outside(QStringLiteral("altrove.jpg")),
                            CardPhotos::frontPath(folder(), u"Europa"_qs, u"1"_qs)));
        QVERIFY(green.save(CardPhotos::backPath(folder(), u"Europa"_qs, u"1"_qs), "JPEG"));

        PhotoPair shown{filled(Qt::red), filled(Qt::red)};
        CardPhotos::LoadCardPhotos(folder(), u"Europa"_qs, u"1"_qs, shown, Placeholders);
        QCOMPARE(shown.front, Placeholders.front);
        QCOMPARE(shown.back, Placeholders.back);

        shown = {filled(Qt::blue), filled(Qt::blue)};
        CardPhotos::WriteCardPhotos(folder(), u"Europa"_qs, u"1"_qs, shown, Placeholders);
        QCOMPARE(shown.front, Placeholders.front);
        QCOMPARE(bytesOf(outside(QStringLiteral("altrove.jpg"))), elsewhere);
        return;
    }

    // The whole photo folder moved to another disk and linked back.
    const QString moved = outside(QStringLiteral("Foto_Banconote"));
    QVERIFY(QDir().mkpath(moved));
    QVERIFY(QFile::link(moved, CardPhotos::folder(folder())));
    QVERIFY(green.save(moved + QStringLiteral("/Europa_Foto_A_1.jpg"), "JPEG"));
    QVERIFY(green.save(moved + QStringLiteral("/Europa_Foto_B_1.jpg"), "JPEG"));

    PhotoPair shown{filled(Qt::red), filled(Qt::red)};
    CardPhotos::LoadCardPhotos(folder(), u"Europa"_qs, u"1"_qs, shown, Placeholders);
    QVERIFY(isGreen(shown.front.picture()) && isGreen(shown.back.picture()));

    const QImage blue = filled(Qt::blue);
    shown = {blue, blue};
    CardPhotos::WriteCardPhotos(folder(), u"Europa"_qs, u"2"_qs, shown, Placeholders);
    QCOMPARE(shown.front.picture(), blue);
    QVERIFY(QFileInfo::exists(moved + QStringLiteral("/Europa_Foto_A_2.jpg")));
    QVERIFY(QFileInfo::exists(moved + QStringLiteral("/Europa_Foto_B_2.jpg")));
    QVERIFY(QFileInfo(CardPhotos::folder(folder())).isSymLink());
}

QTEST_GUILESS_MAIN(tst_Links)
#include "tst_links.moc"
