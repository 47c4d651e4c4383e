#pragma once

#include "storage/CardPhotos.h"
#include "support/ReportsFixture.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include <initializer_list>

// A program folder with a small archive and some of its photos, and the
// thumbnail cache in a folder of its own, for the gallery's tests.
class GalleryFixture {
public:
    static inline const QString ArchiveName = QStringLiteral("Europa");

    // Card 1: "10 Lire", 1951, Italia, for sale; front and back photos.
    // Card 2: "5 Franchi", 1960, Svizzera, not for sale; a back photo only.
    // Card 3: "Écu", 1985, Francia, flag "Forse" (for sale as the lists read it); a front photo only.
    // Card 4: "20 Lire", 1951, Italia, not for sale; no photos.
    GalleryFixture()
    {
        qputenv("XDG_CACHE_HOME", QFile::encodeName(m_cache.path()));
        using namespace ReportsFixture;
        const auto noteCard = [](const char *denomination, const char *year, const char *country, bool forSale) {
            return card({{TScheda::Denominazione, QString::fromUtf8(denomination)},
                         {TScheda::Anno, QString::fromLatin1(year)},
                         {TScheda::Paese, QString::fromLatin1(country)}},
                        forSale);
        };
        QVERIFY(writeArchive(archivePath(), {noteCard("10 Lire", "1951", "Italia", true),
                                             noteCard("5 Franchi", "1960", "Svizzera", false),
                                             withFlag(noteCard("Écu", "1985", "Francia", false), "Forse"),
                                             noteCard("20 Lire", "1951", "Italia", false)}));
        QDir().mkpath(CardPhotos::folder(programFolder()));
        for (const QString &path : {front(1), back(1), back(2), front(3)})
            QVERIFY(photo().save(path, "JPG"));
    }

    QString programFolder() const { return m_program.path() + QLatin1Char('/'); }
    QString archivePath() const { return programFolder() + ArchiveName + QStringLiteral(".nmt"); }
    QString front(int n) const { return CardPhotos::frontPath(programFolder(), ArchiveName, QString::number(n)); }
    QString back(int n) const { return CardPhotos::backPath(programFolder(), ArchiveName, QString::number(n)); }

    static QImage photo()
    {
        QImage image(320, 160, QImage::Format_RGB32);
        image.fill(Qt::darkGreen);
        return image;
    }

private:
    QTemporaryDir m_program;
    QTemporaryDir m_cache;
};
