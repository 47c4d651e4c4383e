// Prints a sample card sheet and a sample search list to PDF files, through
// the program's own report code, for the README's pictures of both reports.
// Usage: nmt_report_samples <output folder>   (run with QT_QPA_PLATFORM=offscreen)
// Then: pdftoppm -png -r 70 -singlefile <folder>/scheda.pdf docs/screenshots/card-sheet

#include "reportcore/CardSheet.h"
#include "reportcore/CardSummary.h"
#include "reportcore/SummaryLines.h"
#include "reportcore/SummaryReport.h"
#include "reports/ReportPrinting.h"
#include "storage/ProcessFormats.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QPrinter>

#include <cstdio>

namespace {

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

bool printToPdf(const Report &report, const QString &path)
{
    QPrinter printer(QPrinter::HighResolution);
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

bool searchList(const QString &path)
{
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
    lines.sort();
    return printToPdf(
        SummaryReport::filled(QStringLiteral("Riepilogo banconote in archivio"), lines, QDateTime::currentDateTime()),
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
    ProcessFormats::apply();
    const QDir out(QString::fromLocal8Bit(argv[1]));
    const bool card = cardSheet(out.filePath(QStringLiteral("scheda.pdf")));
    const bool list = searchList(out.filePath(QStringLiteral("riepilogo.pdf")));
    return card && list ? 0 : 1;
}
