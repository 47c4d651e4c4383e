// Prints a sample card sheet, a sample search list and a sample catalogue to
// PDF files, through the program's own report code, for the README's pictures
// of the reports. The catalogue's photos are drawn here, not taken from anyone.
// Usage: nmt_report_samples <output folder>   (run with QT_QPA_PLATFORM=offscreen)
// Then: pdftoppm -png -r 70 -singlefile <folder>/scheda.pdf docs/screenshots/card-sheet
// and:  pdftoppm -png -r 70 -f 2 -l 2 -singlefile <folder>/catalogo.pdf docs/screenshots/catalogue

#include "reportcore/CardSheet.h"
#include "reportcore/CardSummary.h"
#include "reportcore/IllustratedCatalogue.h"
#include "reportcore/SummaryLines.h"
#include "reportcore/SummaryReport.h"
#include "reports/ReportPrinting.h"
#include "storage/CardPhotos.h"
#include "storage/ProcessFormats.h"
#include "storage/TArchivio.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QLinearGradient>
#include <QPainter>
#include <QPrinter>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// Fills the six fields the samples have in common; catalogue() adds more through withMore. The
// texts are read as UTF-8.
TScheda sampleCard(const char *denomination, const char *type, const char *year, const char *country,
                   const char *serial, const char *value)
{
    TScheda card;
    card.setText(TScheda::Denominazione, QString::fromUtf8(denomination));
    card.setText(TScheda::Tipologia, QString::fromUtf8(type));
    card.setText(TScheda::Anno, QString::fromUtf8(year));
    card.setText(TScheda::Paese, QString::fromUtf8(country));
    card.setText(TScheda::Serie, QString::fromUtf8(serial));
    card.setText(TScheda::Valore, QString::fromUtf8(value));
    return card;
}

// Prints one report to one file and returns whether it worked. printOn() reports failure as a
// message, so an empty string means success; a message goes to the error output.
bool printToPdf(const Report &report, const QString &path)
{
    QPrinter printer(QPrinter::HighResolution);
    // Format and file name are set before printing starts, since they decide where the pages go.
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    const QString failure = ReportPrinting::printOn(report, printer);
    if (!failure.isEmpty())
        std::fprintf(stderr, "%s\n", qPrintable(failure));
    return failure.isEmpty();
}

bool cardSheet(const QString &path)
{
    CardSheet::Card card;
    card.archiveName = QStringLiteral("Regno d'Italia");
    // Each text is paired with its field, so the order of the rows does not matter to the sheet.
    const std::pair<TScheda::Field, const char *> fields[] = {
        {TScheda::Denominazione, "1000 Lire \"Medusa\""},
        {TScheda::Tipologia, "Biglietto di Banca"},
        {TScheda::Paese, "Italia"},
        {TScheda::Anno, "1947"},
        {TScheda::Serie, "C 123456"},
        {TScheda::Dimensioni, "216 x 125 mm"},
        {TScheda::Carta, "Carta filigranata, bruno e azzurro"},
        {TScheda::Rarita, "R2"},
        {TScheda::Valore, "850,00"},
        {TScheda::Fronte, "Testa di Medusa a sinistra, valore in cifre e lettere"},
        {TScheda::Disegnatore, "Giovanni Mognetti"},
        {TScheda::Sicurezza, "Filigrana, filo di sicurezza"},
        {TScheda::Catalogo, "Gigante BI 41A"},
        {TScheda::Periodo, "1948 - 1950"},
        {TScheda::Retro, "Fregi e valore al centro"},
        {TScheda::Provenienza, "Asta numismatica, Milano"},
        {TScheda::Data, "12/03/2024"},
        {TScheda::Stato, "BB+"},
        {TScheda::Luogo, "Album 2, pagina 14"},
        {TScheda::Note, "Piccola piega centrale, colori vivaci"},
    };
    for (const auto &[field, text] : fields)
        card.fields[field] = QString::fromUtf8(text);
    // A card without photos prints the front slot's placeholder.
    return printToPdf(CardSheet::filled(card, QImage(QStringLiteral(":/pictures/placeholder-front.png"))), path);
}

// Turns the cards into summary lines, sorts them and prints the list. The report carries the
// current time, so two runs give different files.
bool searchList(const QString &path)
{
    // These rows need not be in the printed order; sorting below settles that.
    const TScheda cards[] = {
        sampleCard("1 Lira", "Biglietto di Stato", "1944", "Italia", "A 001", "3,00"),
        sampleCard("10 Lire", "Biglietto di Stato", "1944", "Italia", "B 552", "12,00"),
        sampleCard("50 Lire", "Biglietto di Banca", "1951", "Italia", "C 103", "40,00"),
        sampleCard("100 Lire", "Biglietto di Banca", "1951", "Italia", "D 774", "55,00"),
        sampleCard("500 Lire", "Biglietto di Stato", "1966", "Italia", "E 310", "9,50"),
        sampleCard("1000 Lire \"Medusa\"", "Biglietto di Banca", "1947", "Italia", "C 123456", "850,00"),
        sampleCard("1000 Lire \"Verdi\"", "Biglietto di Banca", "1969", "Italia", "F 908", "25,00"),
        sampleCard("10000 Lire", "Biglietto di Banca", "1984", "Italia", "G 441", "18,00"),
    };
    SummaryLines lines;
    for (const TScheda &card : cards)
        lines.append(CardSummary::lineBytes(card));
    // Has to follow the last append, as it can only order the lines already there.
    lines.sort();
    return printToPdf(
        SummaryReport::filled(QStringLiteral("Riepilogo banconote in archivio"), lines, QDateTime::currentDateTime()),
        path);
}

// A made-up banknote side: a tinted gradient, a frame, the value large.
QImage drawnNote(const QColor &tint, const QString &value, bool back)
{
    // The front has the oval on the left, x 150 to 490, and the value from 540 to 1140. The back
    // has the value from 80 to 680 and the oval from 710 to 1050, so the two never overlap on
    // either side.
    QImage picture(1200, 600, QImage::Format_RGB32);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient gradient(0, 0, 1200, 600);
    // The back starts from a lighter tint, so the two sides of a note are easy to tell apart.
    gradient.setColorAt(0, tint.lighter(back ? 170 : 150));
    gradient.setColorAt(1, tint);
    painter.fillRect(picture.rect(), gradient);
    painter.setPen(QPen(tint.darker(180), 14));
    painter.drawRoundedRect(QRectF(30, 30, 1140, 540), 30, 30);
    // Set after the frame is drawn: with a brush in place, the rounded rectangle would be filled
    // and cover the gradient.
    painter.setBrush(tint.lighter(130));
    painter.drawEllipse(QPointF(back ? 880 : 320, 300), 170, 170);
    QFont font(QStringLiteral("DejaVu Serif"));
    // A size in pixels ties the digits to the picture's 600 pixel height, whatever resolution the
    // platform reports.
    font.setPixelSize(150);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(tint.darker(220));
    painter.drawText(QRectF(back ? 80 : 540, 150, 600, 300), Qt::AlignCenter, value);
    return picture;
}

// Builds a small archive with photos in a temporary folder, then prints the catalogue from it. The
// order matters: the cards come first because their numbers name the photos, and the photos must
// be on disk before the report is built.
bool catalogue(const QString &path)
{
    // Removed with all it holds when the function returns, so it stays in place while the report
    // is built and printed.
    QTemporaryDir folder;
    // The slash at the end is needed, as the archive's path is made by appending the name
    // directly.
    const QString programFolder = folder.path() + QLatin1Char('/');
    const QString archiveName = QStringLiteral("Regno d'Italia");
    const QString archivePath = programFolder + archiveName + QStringLiteral(".nmt");
    // A card with what is needed to draw its note: the value in large digits, the tint, and
    // whether it gets photos at all.
    struct Sample {
        TScheda card;
        const char *value;
        QColor tint;
        bool photos;
    };
    // Takes the card by value, so it can change its copy and return it; this lets the table below
    // be written as one expression per card.
    const auto withMore = [](TScheda card, const char *catalogue, const char *state, bool forSale) {
        card.setText(TScheda::Catalogo, QString::fromUtf8(catalogue));
        card.setText(TScheda::Stato, QString::fromUtf8(state));
        card.setForSale(forSale);
        return card;
    };
    const Sample samples[] = {
        {withMore(sampleCard("1 Lira", "Biglietto di Stato", "1944", "Italia", "A 001", "3,00"), "Gigante BS 1", "BB",
                  false),
         "1", QColor(0x8a, 0x9a, 0x5b), true},
        {withMore(sampleCard("10 Lire", "Biglietto di Stato", "1944", "Italia", "B 552", "12,00"), "Gigante BS 12",
                  "SPL", true),
         "10", QColor(0x5b, 0x7d, 0xa8), true},
        {withMore(sampleCard("50 Lire", "Biglietto di Banca", "1951", "Italia", "C 103", "40,00"), "Gigante BI 24",
                  "MB", false),
         "50", QColor(0xa8, 0x6b, 0x5b), true},
        {withMore(sampleCard("100 Lire", "Biglietto di Banca", "1951", "Italia", "D 774", "55,00"), "Gigante BI 30",
                  "qFDS", true),
         "100", QColor(0x9b, 0x5b, 0xa8), false},
    };
    // Card numbers as the archive assigned them, in the order of the samples: numbers[i] belongs
    // to samples[i], which the photo loop relies on.
    std::vector<qint64> numbers;
    try {
        TArchivio archive;
        archive.OpenOrCreate(archivePath);
        for (const Sample &sample : samples)
            numbers.push_back(archive.AppendCard(sample.card.bytes()));
        // Closed before the catalogue is built, which is given the same archive by its path.
        archive.Close();
    } catch (const ArchiveAccessError &failure) {
        std::fprintf(stderr, "%s\n", failure.what());
        return false;
    }
    for (size_t i = 0; i < numbers.size(); ++i) {
        const Sample &sample = samples[i];
        if (!sample.photos)
            continue;  // a card without photos prints its empty frames
        const QString n = QString::number(numbers[i]);
        // Saving does not create folders. Repeating this for later cards does no harm, as mkpath()
        // also succeeds when the folder exists.
        QDir().mkpath(CardPhotos::folder(programFolder));
        const QString value = QString::fromUtf8(sample.value);
        // The file names are made from the archive's name and the card's number, the same two
        // things the catalogue is given.
        drawnNote(sample.tint, value, false).save(CardPhotos::frontPath(programFolder, archiveName, n), "JPEG", 90);
        drawnNote(sample.tint, value, true).save(CardPhotos::backPath(programFolder, archiveName, n), "JPEG", 90);
    }
    return printToPdf(
        IllustratedCatalogue::build({programFolder, archivePath, archiveName, QDateTime::currentDateTime()}, numbers,
                                    IllustratedCatalogue::DefaultCardsPerPage),
        path);
}

}  // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: nmt_report_samples <output folder>\n");
        return 2;
    }
    // Comes before the reports are made, so that the numbers and dates in them use the program's
    // own formats.
    ProcessFormats::apply();
    const QDir out(QString::fromLocal8Bit(argv[1]));
    // Each result is stored before they are combined. Calling the functions inside the last
    // expression would skip the remaining reports after the first failure.
    const bool card = cardSheet(out.filePath(QStringLiteral("scheda.pdf")));
    const bool list = searchList(out.filePath(QStringLiteral("riepilogo.pdf")));
    const bool illustrated = catalogue(out.filePath(QStringLiteral("catalogo.pdf")));
    return card && list && illustrated ? 0 : 1;
}
