#pragma once

#include "reportcore/Report.h"
#include "storage/TArchivio.h"

#include <QDateTime>
#include <QString>

#include <array>
#include <vector>

// The illustrated catalogue "Catalogo banconote": A4 portrait, a title page
// with the archive's name, the date, the number of cards and their total
// estimated value, then the cards a fixed number to a page, each with both
// photos and its main fields, and "Pagina N di M" at the foot of every page.
namespace IllustratedCatalogue {
inline constexpr std::array<int, 3> CardsPerPageChoices{2, 4, 6};
inline constexpr int DefaultCardsPerPage = 4;

// Where the cards and their photos are.
struct Source {
    QString programFolder;  // with a trailing separator: the photo folder is inside it
    QString archivePath;
    QString archiveName;
    QDateTime printedAt;
};

// The catalogue of the cards numbered `numbers`, in that order; none means
// every card of the archive in file order. Numbers the archive has no card
// for are left out. The photos are only named: each is read from its file
// when its page is drawn, so the report holds no picture whatever its length.
// An archive-access failure is thrown as ArchiveAccessError.
Report build(const Source &source, const std::vector<qint64> &numbers, int cardsPerPage,
             ArchiveOpening opening = ArchiveOpening::OrCreate);
}  // namespace IllustratedCatalogue
