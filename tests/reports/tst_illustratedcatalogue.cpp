/*
 * Prints illustrated catalogues to real PDFs and reads them back to check text, page breaks,
 * pictures and cancellation. Each test writes its own archive into the temporary folder made by
 * init(), then passes source() and a list of card numbers to IllustratedCatalogue::build(). The
 * report goes through print() to catalogo.pdf, which PdfText reads for words and their boxes and
 * pdfimages for pictures. Positions are in millimetres. PdfText counts pages from 0, pdfimages
 * from 1.
 */
#include "PdfText.h"
#include "reportcore/IllustratedCatalogue.h"
#include "reports/ReportPrinting.h"
#include "storage/CardPhotos.h"
#include "storage/ProcessFormats.h"
#include "support/ReportsFixture.h"

#include <QDir>
#include <QImage>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cmath>

using namespace ReportsFixture;

namespace {

const QString ArchiveName = QStringLiteral("Europa");
// Fixed, so that the title page's date can be compared as text.
const QDateTime PrintedAt(QDate(2031, 11, 28), QTime(21, 47, 3));

// Card n (from 1) with a one-word text in each printed field that names it, for sale when odd.
TScheda numberedCard(int n, const QString &value = {})
{
    // A null `value` means the default, such as "3,50" for card 3, while an empty but non-null one
    // is stored as it is. titlePage() uses that difference to get a card without a value.
    const QString tag = QString::number(n);
    return card({{TScheda::Denominazione, QStringLiteral("Banconota%1").arg(tag)},
                 {TScheda::Paese, QStringLiteral("Paese%1").arg(tag)},
                 {TScheda::Anno, QString::number(1900 + n)},
                 {TScheda::Serie, QStringLiteral("Serie%1").arg(tag)},
                 {TScheda::Catalogo, QStringLiteral("Catalogo%1").arg(tag)},
                 {TScheda::Stato, QStringLiteral("Stato%1").arg(tag)},
                 {TScheda::Valore, value.isNull() ? QStringLiteral("%1,50").arg(tag) : value}},
                n % 2 == 1);
}

// The text of every field of card n as it prints, in the order it prints.
QStringList printedFields(int n)
{
    // Must be kept in step with numberedCard(). The tests also rely on the two ends of the list:
    // the first entry is the card's heading, the last its sale flag.
    const QString tag = QString::number(n);
    return {QStringLiteral("Banconota%1").arg(tag),
            QStringLiteral("Paese%1").arg(tag),
            QString::number(1900 + n),
            QStringLiteral("Serie%1").arg(tag),
            QStringLiteral("Catalogo%1").arg(tag),
            QStringLiteral("Stato%1").arg(tag),
            QStringLiteral("%1,50").arg(tag),
            n % 2 == 1 ? QStringLiteral("Sì") : QStringLiteral("No")};
}

// The PDF's images as pdfimages lists them: page (from 1), width and height in pixels.
struct PdfImage {
    int page;
    int width;
    int height;
};
// Runs the external pdfimages tool and parses its table. If the tool cannot be started or takes
// longer than a minute, the list comes back empty, so a caller expecting pictures fails on the
// count.
QList<PdfImage> imagesOf(const QString &pdfPath)
{
    QProcess tool;
    tool.start(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdfPath});
    if (!tool.waitForFinished(60000))
        return {};
    QList<PdfImage> images;
    const QStringList rows = QString::fromUtf8(tool.readAllStandardOutput()).split(QLatin1Char('\n'));
    // The first two lines are the table's header and its rule. Columns 0, 3 and 4 hold page, width
    // and height; the empty piece after the last newline yields a single cell and is dropped by
    // the size check.
    for (const QString &row : rows.mid(2)) {
        const QStringList cells = row.simplified().split(QLatin1Char(' '));
        if (cells.size() > 4)
            images << PdfImage{cells[0].toInt(), cells[3].toInt(), cells[4].toInt()};
    }
    return images;
}

}  // namespace

class tst_IllustratedCatalogue : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { ProcessFormats::apply(); }
    void init();

    void titlePage_data();
    void titlePage();
    void cardsInOrderOnTheirPages_data();
    void cardsInOrderOnTheirPages();
    void photosFromTheirFilesAtPrintResolution();
    void cancelledCatalogueWritesNothing_data();
    void cancelledCatalogueWritesNothing();

private:
    // Reads m_dir and m_archive, so it is valid only once init() has run. The folder is passed
    // with its trailing slash.
    IllustratedCatalogue::Source source() const
    {
        return {m_dir->path() + QLatin1Char('/'), m_archive, ArchiveName, PrintedAt};
    }
    // The report printed to `name` in the program folder, as the print dialog's PDF choice does.
    ReportPrinting::Result print(const Report &report, const QString &name,
                                 const ReportPainter::Progress &progress = {}) const;
    // Gives back a default Document unless the outcome is Printed; callers check `ok` before they
    // look at the text.
    PdfText::Document printed(const Report &report) const;

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_archive;
};

// Sets the archive's path without creating the file; each test writes the cards it needs.
// Replacing m_dir also discards the previous test's folder, so no PDF or photo carries over.
void tst_IllustratedCatalogue::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_archive = m_dir->filePath(ArchiveName + QStringLiteral(".nmt"));
}

ReportPrinting::Result tst_IllustratedCatalogue::print(const Report &report, const QString &name,
                                                       const ReportPainter::Progress &progress) const
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(m_dir->filePath(name));
    return ReportPrinting::printOn(report, printer, progress);
}

PdfText::Document tst_IllustratedCatalogue::printed(const Report &report) const
{
    if (print(report, QStringLiteral("catalogo.pdf")).outcome != ReportPrinting::Outcome::Printed)
        return {};
    return PdfText::read(m_dir->filePath(QStringLiteral("catalogo.pdf")));
}

void tst_IllustratedCatalogue::titlePage_data()
{
    // An empty list asks for the whole archive. A list holding only the invalid number 0 is
    // something else: it selects no card and leaves the title page alone.
    QTest::addColumn<std::vector<qint64>>("numbers");
    QTest::addColumn<QString>("cards");
    QTest::addColumn<QString>("value");
    // Values that are no number count nothing, as in the statistics.
    QTest::newRow("whole archive") << std::vector<qint64>{} << QStringLiteral("5") << QStringLiteral("€ 1.250,00");
    // Cards 5 and 2 are worth 0,75 and 249, together 249,75. The whole archive adds 1000,25 for
    // 1250,00; "circa 10" and the empty value count as cards but add nothing.
    QTest::newRow("listed cards") << std::vector<qint64>{5, 2} << QStringLiteral("2") << QStringLiteral("€ 249,75");
    QTest::newRow("numbers past the end left out")
        << std::vector<qint64>{1, 9} << QStringLiteral("1") << QStringLiteral("€ 1.000,25");
    QTest::newRow("no card") << std::vector<qint64>{0} << QStringLiteral("0") << QStringLiteral("€ 0,00");
}

void tst_IllustratedCatalogue::titlePage()
{
    QFETCH(std::vector<qint64>, numbers);
    QFETCH(QString, cards);
    QFETCH(QString, value);
    QVERIFY(writeArchive(m_archive, {numberedCard(1, QStringLiteral("1000,25")), numberedCard(2, QStringLiteral("249")),
                                     numberedCard(3, QStringLiteral("circa 10")), numberedCard(4, QStringLiteral("")),
                                     numberedCard(5, QStringLiteral("0,75"))}));
    const Report report = IllustratedCatalogue::build(source(), numbers, 4);
    const PdfText::Document doc = printed(report);
    QVERIFY(doc.ok);
    // Takes the position from the report's own item, so the check follows the layout if a box is
    // moved. Without a page argument the first page is read.
    const auto at = [&](const char *item) { return doc.textIn(report.item(QLatin1String(item)).box); };
    QCOMPARE(at("txtTitolo"), QStringLiteral("Catalogo banconote"));
    QCOMPARE(at("txtArchivio"), ArchiveName);
    QCOMPARE(at("txtData"), QStringLiteral("28/11/2031"));
    QCOMPARE(at("txtSchede"), cards);
    QCOMPARE(at("txtValore"), value);
    // Rounds the cards up to pages of four, plus the title page: 5 cards give 1 + 8 / 4 = 3 pages,
    // and 0 cards give 1 + 3 / 4 = 1.
    QCOMPARE(doc.pages, 1 + (cards.toInt() + 3) / 4);
    QCOMPARE(doc.textIn(QRectF(0, 270, 190, 7)), QStringLiteral("Pagina 1 di %1").arg(doc.pages));
}

void tst_IllustratedCatalogue::cardsInOrderOnTheirPages_data()
{
    QTest::addColumn<int>("perPage");
    QTest::addColumn<int>("pages");
    // Seven cards need 4, 2 and 2 pages at these sizes, and the title page adds one to each.
    QTest::newRow("2 a page") << 2 << 5;
    QTest::newRow("4 a page") << 4 << 3;
    QTest::newRow("6 a page") << 6 << 3;
}

void tst_IllustratedCatalogue::cardsInOrderOnTheirPages()
{
    QFETCH(int, perPage);
    QFETCH(int, pages);
    QList<TScheda> cards;
    for (int n = 1; n <= 7; ++n)
        cards << numberedCard(n);
    QVERIFY(writeArchive(m_archive, cards));
    // Printed in the order asked, not the archive's.
    const std::vector<qint64> order{7, 1, 2, 3, 4, 5, 6};
    // Card 7 comes first, so neither archive order nor sorted numbers would pass.
    const PdfText::Document doc = printed(IllustratedCatalogue::build(source(), order, perPage));
    QVERIFY(doc.ok);
    QCOMPARE(doc.pages, pages);
    for (int p = 0; p < pages; ++p)
        QCOMPARE(doc.textIn(QRectF(0, 270, 190, 7), p), QStringLiteral("Pagina %1 di %2").arg(p + 1).arg(pages));

    // Each field once, on its card's page, below its card's heading and above the next card's.
    double cardTop = -1;
    for (size_t i = 0; i < order.size(); ++i) {
        const int page = 1 + int(i) / perPage;  // from 0, the title page first
        const QStringList fields = printedFields(int(order[i]));
        const QString forSale = fields.last();  // "Sì" or "No", as on other cards
        QList<PdfText::Word> found;
        // Matches whole words, which works because each field is a single word naming its card.
        // The sale flag is left out, since other cards print the same word, and is counted by area
        // further down.
        for (const PdfText::Word &w : doc.words) {
            if (fields.contains(w.text) && w.text != forSale)
                found << w;
        }
        QCOMPARE(found.size(), fields.size() - 1);
        const PdfText::Word heading =
            *std::find_if(found.begin(), found.end(), [&](const PdfText::Word &w) { return w.text == fields.first(); });
        QCOMPARE(heading.page, page);
        // The first card on a page has no heading above it to compare with; cardTop then still
        // belongs to the page before.
        if (int(i) % perPage != 0)
            QVERIFY(heading.box.top() > cardTop);
        cardTop = heading.box.top();
        // The cards share 260 mm of the page's height: 130 mm each at two a page, 65 at four,
        // about 43 at six.
        const double nextTop = cardTop + 260.0 / perPage;
        for (const PdfText::Word &w : found) {
            QCOMPARE(w.page, page);
            QVERIFY2(w.box.top() >= cardTop && w.box.bottom() < nextTop, qPrintable(w.text));
        }
        // The strip runs from 1 mm above this heading to 2 mm above where the next would start, so
        // a neighbour's flag is not counted.
        QCOMPARE(doc.textIn(QRectF(0, cardTop - 1, 190, nextTop - cardTop - 1), page).count(forSale), 1);
        QVERIFY(doc.textIn(QRectF(100, cardTop - 1, 90, 8), page)
                    .endsWith(QStringLiteral("Scheda n. %1").arg(order[i])));
    }
}

void tst_IllustratedCatalogue::photosFromTheirFilesAtPrintResolution()
{
    QVERIFY(writeArchive(m_archive, {numberedCard(1), numberedCard(2), numberedCard(3)}));
    const QString folder = m_dir->path() + QLatin1Char('/');
    QVERIFY(QDir().mkpath(CardPhotos::folder(folder)));
    // Twice as wide as high, and with more pixels than the printed picture is expected to have, so
    // the test can see it scaled down.
    const auto photo = [](const QColor &colour) {
        QImage picture(1600, 800, QImage::Format_RGB32);
        picture.fill(colour);
        return picture;
    };
    QVERIFY(photo(Qt::red).save(CardPhotos::frontPath(folder, ArchiveName, QStringLiteral("1")), "JPEG"));
    QVERIFY(photo(Qt::blue).save(CardPhotos::backPath(folder, ArchiveName, QStringLiteral("1")), "JPEG"));
    // Card 2 has no photo; card 3 a front only and, for its back, a file that is no picture.
    QVERIFY(photo(Qt::green).save(CardPhotos::frontPath(folder, ArchiveName, QStringLiteral("3")), "JPEG"));
    QFile broken(CardPhotos::backPath(folder, ArchiveName, QStringLiteral("3")));
    QVERIFY(broken.open(QIODevice::WriteOnly) && broken.write("no picture") > 0);
    broken.close();

    // The whole archive at two a page: cards 1 and 2 share the second page, card 3 is alone on the
    // third.
    const Report report = IllustratedCatalogue::build(source(), {}, 2);
    const PdfText::Document doc = printed(report);
    QVERIFY(doc.ok);
    QCOMPARE(doc.pages, 3);
    // The words must follow each other directly, so no text may stand in for the missing photos
    // between the heading and the country.
    QVERIFY(doc.textIn(QRectF(0, 0, 190, 277), 1).contains(QLatin1String("Banconota2 Scheda n. 2 Paese di emissione: Paese2")));

    // The photo's box at 300 dots an inch, the most a picture is sent at, whatever the file's size.
    QRectF box;
    for (const ReportItem &item : report.bands()[1].items) {
        if (item.kind == ReportItem::Kind::Picture) {
            box = item.box;
            break;
        }
    }
    // The size a 2:1 picture takes inside the box when its proportions are kept.
    const QSizeF fitted = QSizeF(2, 1).scaled(box.size(), Qt::KeepAspectRatio);
    // Millimetres to pixels, rounded up: a fitted width of 80 mm gives 80 * 300 / 25.4 = 944.9, so
    // 945 pixels instead of the file's 1600.
    const int width = int(std::ceil(fitted.width() * 300 / 25.4));
    const QList<PdfImage> images = imagesOf(m_dir->filePath(QStringLiteral("catalogo.pdf")));
    // Both sides of card 1 and the front of card 3. The unreadable back must be left out without
    // stopping the print.
    QCOMPARE(images.size(), 3);
    const int pagesOfImages[] = {2, 2, 3};
    for (int i = 0; i < images.size(); ++i) {
        QCOMPARE(images[i].page, pagesOfImages[i]);
        QCOMPARE(images[i].width, width);
        // Height is rounded separately from width, so one pixel of difference is allowed.
        QVERIFY(std::abs(images[i].height - width / 2) <= 1);
    }
}

void tst_IllustratedCatalogue::cancelledCatalogueWritesNothing_data()
{
    QTest::addColumn<bool>("oldFile");
    QTest::newRow("new file") << false;
    QTest::newRow("file already there") << true;
}

void tst_IllustratedCatalogue::cancelledCatalogueWritesNothing()
{
    QFETCH(bool, oldFile);
    QList<TScheda> cards;
    // Nine cards at two a page make five pages, six with the title page, which is the total the
    // progress callback must be told.
    for (int n = 1; n <= 9; ++n)
        cards << numberedCard(n);
    QVERIFY(writeArchive(m_archive, cards));
    const QString pdf = m_dir->filePath(QStringLiteral("catalogo.pdf"));
    if (oldFile) {
        QFile old(pdf);
        QVERIFY(old.open(QIODevice::WriteOnly) && old.write("vecchio") == 7);
    }
    // Hidden files are listed too, so a temporary file left behind by the cancelled print would
    // show up in the comparison.
    const QStringList before = QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden);
    QList<std::pair<int, int>> told;
    const ReportPrinting::Result result =
        print(IllustratedCatalogue::build(source(), {}, 2), QStringLiteral("catalogo.pdf"), [&](int drawn, int pages) {
            told.append({drawn, pages});
            return drawn < 2;
        });
    QCOMPARE(result.outcome, ReportPrinting::Outcome::Cancelled);
    // The callback returns true at page 1 and false at page 2, and must not be called again after
    // that.
    QCOMPARE(told, (QList<std::pair<int, int>>{{1, 6}, {2, 6}}));
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden), before);
    if (oldFile) {
        QFile old(pdf);
        QVERIFY(old.open(QIODevice::ReadOnly));
        // The list of names would not reveal an overwritten file, so the old contents are compared
        // as well.
        QCOMPARE(old.readAll(), QByteArray("vecchio"));
    }
}

QTEST_MAIN(tst_IllustratedCatalogue)
#include "tst_illustratedcatalogue.moc"
