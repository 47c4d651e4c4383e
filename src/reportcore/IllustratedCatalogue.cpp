/*
 * Builds the banknote catalogue as a list of page bands that the report painter can draw later.
 * The build reads the chosen cards one at a time, opens a new page band when the last one is full,
 * and appends each card's bar, photo frames and field columns to that band. Running figures are
 * gathered along the way, so the title page and the footers, which need totals, are added after
 * the last card. Photos enter the report as file paths, not as images.
 */
#include "reportcore/IllustratedCatalogue.h"

#include "reportcore/ArchiveStatistics.h"
#include "reportcore/CardMatcher.h"
#include "reportcore/ReportLook.h"
#include "storage/CardPhotos.h"
#include "storage/ProcessFormats.h"
#include "storage/TScheda.h"

#include <QLocale>

#include <algorithm>

namespace {

constexpr double Width = 190;      // the printable area of A4 portrait inside 10 mm margins
constexpr double FooterTop = 272;  // "Pagina N di M"
constexpr double CardsTop = 9;     // below the header of a card page
// The cards end at 9 + 260 = 269 mm, which leaves 3 mm above the footer at 272.
constexpr double CardsHeight = 260;
constexpr double CardGap = 3;  // below each card
constexpr double MaxPhotoWidth = 90;
const QColor PhotoFrame(0xB0, 0xB0, 0xB0);
const QColor HeaderGrey(0x60, 0x60, 0x60);

// The fields listed beside the photos, the denomination heading each card.
constexpr std::array<TScheda::Field, 6> ListedFields{TScheda::Paese,    TScheda::Anno,  TScheda::Serie,
                                                     TScheda::Catalogo, TScheda::Stato, TScheda::Valore};

// The alignment passed in is horizontal; vertical centring is added here and acts within each
// line's row, since the painter gives every line an equal share of the box height.
ReportItem text(const QRectF &box, double points, const QString &line, Qt::Alignment alignment = Qt::AlignLeft)
{
    ReportItem item;
    item.box = box;
    item.fontFamily = QStringLiteral("Arial");
    item.pointSize = points;
    item.alignment = alignment | Qt::AlignVCenter;
    item.lines = QStringList{line};
    return item;
}

// Gives an item the name by which Report::item and the filling methods find it. That search stops
// at the first match, so a name should be used once in a report.
ReportItem named(const char *name, ReportItem item)
{
    item.name = QLatin1String(name);
    return item;
}

QString pageNumber(int page, int pages)
{
    return QStringLiteral("Pagina %1 di %2").arg(page).arg(pages);
}

ReportItem footer(int page, int pages)
{
    ReportItem item = text(QRectF(0, FooterTop, Width, 5), 8, pageNumber(page, pages), Qt::AlignHCenter);
    item.colour = HeaderGrey;
    return item;
}

ReportBand page(int number, QList<ReportItem> items)
{
    // The height is A4's 297 mm less two 10 mm margins; the footer, 272 + 5, ends exactly there.
    return ReportBand{ReportBand::Kind::Page, QStringLiteral("Page%1").arg(number), 277, false, std::move(items)};
}

// Needs the finished figures and the final page count, so it can be called only after the cards
// have been read.
ReportBand titlePage(const IllustratedCatalogue::Source &source, const ArchiveStatistics &figures, int pages)
{
    QList<ReportItem> items;
    items.append(ReportItem::shape(ReportItem::Kind::Fill, QRectF(0, 60, Width, 16), ReportLook::RoyalBlue));
    ReportItem title = named(
        "txtTitolo", text(QRectF(2, 61, Width - 4, 14), 22, QStringLiteral("Catalogo banconote"), Qt::AlignHCenter));
    title.bold = true;
    title.colour = Qt::white;
    items.append(title);
    ReportItem archive = named("txtArchivio", text(QRectF(0, 84, Width, 10), 16, source.archiveName, Qt::AlignHCenter));
    archive.bold = true;
    items.append(archive);
    const std::pair<const char *, QString> rows[] = {
        {"txtData", ProcessFormats::shortDate(source.printedAt.date())},
        {"txtSchede", QLocale().toString(figures.cards())},
        {"txtValore", QStringLiteral("€ ") + ArchiveStatistics::formatAmount(figures.totalValue())},
    };
    // Matched by index with `rows`, and the loop bound is a literal 3: a new row needs a change in
    // all three places.
    const char *captions[] = {"Data di stampa:", "Numero di schede:", "Valore stimato complessivo:"};
    for (int r = 0; r < 3; ++r) {
        const double top = 108 + r * 9;
        ReportItem caption = text(QRectF(10, top, 84, 7), 12, QString::fromUtf8(captions[r]), Qt::AlignRight);
        caption.bold = true;
        items.append(caption);
        items.append(named(rows[r].first, text(QRectF(97, top, 83, 7), 12, rows[r].second)));
    }
    items.append(footer(1, pages));
    return page(1, items);
}

// Where the parts of one card go within its share of a page.
struct CardLook {
    double height;  // the card's share of the page
    double barHeight;
    double points;
    double photoHeight;
    double photoWidth;
    double fieldsLeft;
    double captionWidth;
    double linePitch;

    // Four cards to a page give each 260 / 4 = 65 mm. Less the 3 mm gap, the 7 mm bar and 1 mm
    // below it, 54 mm of content remain: two photos of 26.5 mm with 1 mm between them, each 53 mm
    // wide, and the fields from 57 mm on. The divisor must not be zero, which the build ensures by
    // raising the count to at least 1.
    explicit CardLook(int cardsPerPage)
    {
        height = CardsHeight / cardsPerPage;
        barHeight = cardsPerPage <= 2 ? 8 : cardsPerPage <= 4 ? 7 : 6;
        points = cardsPerPage <= 2 ? 10 : cardsPerPage <= 4 ? 9 : 7.5;
        const double content = height - CardGap - barHeight - 1;
        photoHeight = (content - 1) / 2;
        // Front above back, each as wide as a banknote is, twice its height.
        photoWidth = std::min(2 * photoHeight, MaxPhotoWidth);
        fieldsLeft = photoWidth + 4;
        captionWidth = points * 5;
        // The extra line is the for-sale row, which is not in `ListedFields`. Four cards to a page
        // would allow 54 / 7 = 7.7 mm and are held to 6; six to a page get about 4.8 mm.
        linePitch = std::min(content / (ListedFields.size() + 1), 6.0);
    }
};

// Items are drawn in the order they are appended, so the blue bar must come before the white text
// on it. `number` is the card's number in the archive, not its place in the print, and it also
// selects the photo files.
void addCard(QList<ReportItem> &items, const CardLook &look, double top, const TScheda &card, qint64 number,
             bool forSale, const IllustratedCatalogue::Source &source)
{
    items.append(
        ReportItem::shape(ReportItem::Kind::Fill, QRectF(0, top, Width, look.barHeight), ReportLook::RoyalBlue));
    ReportItem denomination =
        text(QRectF(2, top, Width - 40, look.barHeight), look.points + 2, card.text(TScheda::Denominazione));
    denomination.bold = true;
    denomination.colour = Qt::white;
    items.append(denomination);
    ReportItem numberText = text(QRectF(Width - 37, top, 35, look.barHeight), look.points,
                                 QStringLiteral("Scheda n. %1").arg(number), Qt::AlignRight);
    numberText.colour = Qt::white;
    items.append(numberText);

    const QString cardNumber = QString::number(number);
    const QString photos[] = {CardPhotos::frontPath(source.programFolder, source.archiveName, cardNumber),
                              CardPhotos::backPath(source.programFolder, source.archiveName, cardNumber)};
    const double contentTop = top + look.barHeight + 1;
    for (int side = 0; side < 2; ++side) {
        const QRectF box(0, contentTop + side * (look.photoHeight + 1), look.photoWidth, look.photoHeight);
        // The frame stands also without a photo: the card's place for it stays visible.
        items.append(ReportItem::shape(ReportItem::Kind::Frame, box, PhotoFrame));
        ReportItem photo;
        photo.kind = ReportItem::Kind::Picture;
        // The inset keeps the picture off the frame, whose 0.2 mm line the painter draws inside
        // the box edge.
        photo.box = box.adjusted(0.5, 0.5, -0.5, -0.5);
        photo.pictureFile = photos[side];
        items.append(photo);
    }

    // Built on the first call and shared by later cards. The order must be that of `values` below,
    // with the for-sale row last.
    static const QStringList captions = [] {
        QStringList list;
        for (TScheda::Field field : ListedFields)
            list << TScheda::caption(field);
        list << TScheda::caption(TScheda::InVendita) + QLatin1Char(':');
        return list;
    }();
    QStringList values;
    for (TScheda::Field field : ListedFields)
        values << card.text(field);
    values << (forSale ? QStringLiteral("Sì") : QStringLiteral("No"));
    // The painter divides this height by each column's number of lines, so captions and values
    // stay side by side only while both lists have the same length.
    const double height = look.linePitch * captions.size();
    ReportItem captionColumn = text(QRectF(look.fieldsLeft, contentTop, look.captionWidth, height), look.points, {});
    captionColumn.bold = true;
    captionColumn.lines = captions;
    items.append(captionColumn);
    const double valuesLeft = look.fieldsLeft + look.captionWidth + 1;
    ReportItem valueColumn = text(QRectF(valuesLeft, contentTop, Width - valuesLeft, height), look.points, {});
    valueColumn.lines = values;
    items.append(valueColumn);
}

QList<ReportItem> cardPageFrame(const IllustratedCatalogue::Source &source)
{
    QList<ReportItem> items;
    ReportItem archive = text(QRectF(0, 0, Width / 2, 5), 8, source.archiveName);
    archive.colour = HeaderGrey;
    items.append(archive);
    ReportItem title =
        text(QRectF(Width / 2, 0, Width / 2, 5), 8, QStringLiteral("Catalogo banconote"), Qt::AlignRight);
    title.colour = HeaderGrey;
    items.append(title);
    items.append(ReportItem::shape(ReportItem::Kind::Fill, QRectF(0, 6, Width, 0.3), ReportLook::RoyalBlue));
    return items;
}

// Every card of the catalogue handed to `take` in print order, with its number.
template <typename Take>
void readCards(const IllustratedCatalogue::Source &source, const std::vector<qint64> &numbers, ArchiveOpening opening,
               Take take)
{
    // An empty `numbers` selects the whole archive, read in blocks of up to 256 records and
    // numbered from 1 in reading order. Otherwise the cards are fetched singly in the order asked
    // for, and a number listed twice is handed over twice.
    TArchivio archive;
    archive.Open(source.archivePath, opening);
    if (numbers.empty()) {
        constexpr qint64 BlockCards = 256;
        qint64 number = 0;
        for (;;) {
            const QByteArray block = archive.ReadBlock(BlockCards);
            // Whole records are counted, so a block holding less than one record ends the loop.
            const qint64 count = block.size() / TScheda::RecordSize;
            if (count == 0)
                break;
            for (qint64 i = 0; i < count; ++i)
                take(block.mid(i * TScheda::RecordSize, TScheda::RecordSize), ++number);
        }
    } else {
        const qint64 count = archive.Count();
        for (qint64 number : numbers) {
            // Card numbers start at 1. If none of the requested numbers is in range, `take` is not
            // called and the catalogue is a title page alone.
            if (number >= 1 && number <= count)
                take(archive.ReadCard(number), number);
        }
    }
    archive.Close();
}

}  // namespace

Report IllustratedCatalogue::build(const Source &source, const std::vector<qint64> &numbers, int cardsPerPage,
                                   ArchiveOpening opening)
{
    cardsPerPage = std::max(1, cardsPerPage);
    // Pages are laid out as the cards are read, so no card is held past its
    // page; their count, and so each footer, is known only at the end.
    ArchiveStatistics figures;
    const CardMatcher forSale = CardMatcher::forSale();
    const CardLook look(cardsPerPage);
    QList<ReportBand> bands;
    // Starting as if a page were full makes the first card open one, and an archive without cards
    // opens none.
    int onPage = cardsPerPage;
    readCards(source, numbers, opening, [&](const QByteArray &record, qint64 number) {
        // Counts the cards actually printed, so the title page's total covers a selection rather
        // than the whole archive.
        figures.add(record.constData());
        if (onPage == cardsPerPage) {
            // The title page is not in the list yet and will be page 1, so the first card page,
            // added to an empty list, is number 2.
            bands.append(page(int(bands.size()) + 2, cardPageFrame(source)));
            onPage = 0;
        }
        // With four cards to a page the tops are 9, 74, 139 and 204 mm.
        addCard(bands.last().items, look, CardsTop + onPage * look.height, TScheda(record), number,
                forSale.matches(record.constData()), source);
        ++onPage;
    });
    // Nine cards at four to a page make three card pages and so four pages in all. The count is
    // right because the painter gives each page band a page of its own.
    const int pages = int(bands.size()) + 1;
    for (int p = 0; p < bands.size(); ++p)
        bands[p].items.append(footer(p + 2, pages));
    // Must follow the footer loop, whose p + 2 relies on the first band being page 2; the title
    // page already carries its own footer.
    bands.prepend(titlePage(source, figures, pages));
    return Report(QStringLiteral("Catalogo banconote"), ReportLook::Author, QPageLayout::Portrait, bands);
}
