/*
 * Checks the summary report at two levels: the placement of its bands on pages, and the text that
 * ends up in a printed PDF. Both start from SummaryReport::filled with a fixed title and time;
 * pages() hands the result to the paginator and inspects the placements, while the other printing
 * tests go through printed(), which writes a PDF and reads its words back with their boxes.
 * Positions are in millimetres: a printable height of 190, lines of 3.39, and a body that begins
 * at 8 on the first page and at 0 on later ones.
 */
#include "PdfText.h"
#include "reportcore/ReportPainter.h"
#include "reportcore/SummaryLines.h"
#include "reportcore/SummaryReport.h"
#include "reports/ReportPrinting.h"
#include "storage/Cp1252.h"
#include "storage/ProcessFormats.h"

#include <QPrinter>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString Title = QStringLiteral("Riepilogo banconote in archivio");
// Day, month, minute and second are single digits, so the closing line proves the zero padding: 3
// February, 14:05:09 must read 03/02/2025 and 14:05:09.
const QDateTime PrintedAt(QDate(2025, 2, 3), QTime(14, 5, 9));
const QString ClosingLine = QStringLiteral("Stampa eseguita in data 03/02/2025 alle ore 14:05:09");

// Makes lines that can be told apart and put in order by their first word: index 7 gives "Riga007
// [x] € 49". The euro sign takes the text outside ASCII and Latin-1.
SummaryLines numbered(int count)
{
    SummaryLines lines;
    for (int i = 0; i < count; ++i)
        lines.append(Cp1252::encode(QStringLiteral("Riga%1 [x] \u20ac %2").arg(i, 3, 10, QLatin1Char('0')).arg(i * 7)));
    return lines;
}

// Prints the filled report to a PDF file the way the list windows do, with the print dialog's PDF choice.
PdfText::Document printed(const SummaryLines &lines, const QString &path)
{
    const Report report = SummaryReport::filled(Title, lines, PrintedAt);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    // Letter portrait is set on purpose against the report's own paper; authorNamesTheMaker()
    // expects A4 landscape in the file all the same.
    printer.setPageSize(QPageSize(QPageSize::Letter));
    printer.setPageOrientation(QPageLayout::Portrait);
    // A non-empty result counts as a failed print and gives a default document. Callers check its
    // ok flag before they look at pages or words.
    if (!ReportPrinting::printOn(report, printer).isEmpty())
        return {};
    return PdfText::read(path);
}

}  // namespace

class tst_SummaryReport : public QObject {
    Q_OBJECT
private slots:
    // Runs once before the first test, so the formats are in place for all of them.
    void initTestCase() { ProcessFormats::apply(); }
    void pages_data();
    void pages();
    void closingLine();
    void linesPrintInListOrderUnderTheTitle();
    void longListRunsOverTwoPages();
    void emptyListPrintsTitleAndClosingLine();
    void authorNamesTheMaker();

private:
    // The folder is shared by all tests, so each one prints to a file name of its own.
    QTemporaryDir m_dir;
};

void tst_SummaryReport::pages_data()
{
    QTest::addColumn<int>("lines");
    // Per page: first line, line count, closing line top (negative: none there).
    QTest::addColumn<QList<QList<double>>>("pages");
    // With no lines the closing band follows directly on the body's start: 8 + 2.65 = 10.65.
    QTest::newRow("empty list: title, empty body, closing line") << 0 << QList<QList<double>>{{0, 0, 8 + 2.65}};
    // The band starts at 8 + 166.11 + 2.65 = 176.76 and, taken as 8 high, ends at 184.76, still
    // within 190.
    QTest::newRow("closing line still fits") << 49 << QList<QList<double>>{{0, 49, 8 + 49 * 3.39 + 2.65}};
    // 53 lines end at 8 + 179.67 = 187.67, and a 54th would end at 191.06. The closing band no
    // longer fits either, so it moves to the top of a page without body lines.
    QTest::newRow("closing line alone on the next page") << 53 << QList<QList<double>>{{0, 53, -1}, {53, 0, 0}};
    QTest::newRow("100 lines run over two pages")
        << 100 << QList<QList<double>>{{0, 53, -1}, {53, 47, 47 * 3.39 + 2.65}};
    QTest::newRow("three pages") << 53 + 56 + 10
                                 << QList<QList<double>>{{0, 53, -1}, {53, 56, -1}, {109, 10, 10 * 3.39 + 2.65}};
}

void tst_SummaryReport::pages()
{
    QFETCH(int, lines);
    QFETCH(QList<QList<double>>, pages);
    const Report report = SummaryReport::filled(Title, numbered(lines), PrintedAt);
    const QList<ReportPainter::Page> got = ReportPainter::paginate(report);
    // Must come first: the loop indexes the expected pages by the actual page number.
    QCOMPARE(got.size(), pages.size());
    for (int p = 0; p < got.size(); ++p) {
        // Stays at -1 when no closing band is met, which is the value the data rows use for such a
        // page.
        double footerTop = -1;
        bool title = false;
        int bodyParts = 0;
        for (const ReportPainter::Placement &placed : got[p]) {
            const ReportBand &band = report.bands()[placed.band];
            switch (band.kind) {
            case ReportBand::Kind::ReportTitle:
                title = true;
                QCOMPARE(placed.top, 0.0);
                break;
            case ReportBand::Kind::MasterData:
                ++bodyParts;
                QCOMPARE(placed.top, p == 0 ? 8.0 : 0.0);
                QCOMPARE(placed.firstLine, int(pages[p][0]));
                QCOMPARE(placed.lineCount, int(pages[p][1]));
                // Nothing runs past the bottom margin.
                QVERIFY(placed.top + placed.lineCount * 3.39 <= 190.0 + 1e-6);
                break;
            case ReportBand::Kind::MasterFooter:
                footerTop = placed.top;
                QVERIFY(footerTop + 8.0 <= 190.0 + 1e-6);
                break;
            case ReportBand::Kind::Page: QFAIL("the summary has no page band");
            }
        }
        QCOMPARE(title, p == 0);
        // The first page has a body part even when the list is empty; a later page has one only if
        // it carries lines.
        QCOMPARE(bodyParts, pages[p][1] > 0 || p == 0 ? 1 : 0);
        // The expected tops are sums of decimal fractions, so they are compared with a tolerance;
        // the message shows the top actually found.
        QVERIFY2(qAbs(footerTop - pages[p][2]) < 1e-6, qPrintable(QString::number(footerTop)));
    }
}

void tst_SummaryReport::closingLine()
{
    QCOMPARE(SummaryReport::closingLine(PrintedAt), ClosingLine);
}

void tst_SummaryReport::linesPrintInListOrderUnderTheTitle()
{
    SummaryLines lines;
    // Not in alphabetical order: the list's order is what prints.
    for (const char *line : {"Zloty 10   Polonia", "Dracma 50  Grecia [DATE]", "Lira 1000  Italia"})
        lines.append(line);
    const PdfText::Document pdf = printed(lines, m_dir.filePath("ordine.pdf"));
    QVERIFY(pdf.ok);
    QCOMPARE(pdf.pages, 1);
    // Title bar 2,1 273 x 5; body from 8 mm, 3.39 mm a line, from 3 mm in.
    QCOMPARE(pdf.textIn(QRectF(2, 1, 273, 5)), Title);
    // Each line is looked up in its own strip, so a line printed in the wrong place fails: the
    // third strip runs from 14.78 to 18.17. simplified() collapses the column padding, so only
    // words and their order count.
    for (int i = 0; i < 3; ++i) {
        const QRectF row(3, 8 + i * 3.39, 273, 3.39);
        QCOMPARE(pdf.textIn(row), QString::fromLatin1(lines.bytes(i).toByteArray()).simplified());
        for (const PdfText::Word &w : pdf.wordsIn(row))
            QVERIFY(w.box.left() >= 3 - 0.3);
    }
    // The closing line in its bar under the body: 8 + 3 lines + 2.65 + 2.
    QCOMPARE(pdf.textIn(QRectF(3, 8 + 3 * 3.39 + 2.65 + 2, 272, 5)), ClosingLine);
}

void tst_SummaryReport::longListRunsOverTwoPages()
{
    const SummaryLines lines = numbered(100);
    const PdfText::Document pdf = printed(lines, m_dir.filePath("lungo.pdf"));
    QVERIFY(pdf.ok);
    QCOMPARE(pdf.pages, 2);
    int titles = 0;
    int closings = 0;
    QList<PdfText::Word> rowStarts;
    QRectF closing;
    int closingPage = -1;
    // One pass sorts out the words that mark the title, the closing line and the start of each
    // row; the counts below then prove that none is missing or repeated.
    for (const PdfText::Word &w : pdf.words) {
        if (w.text == QLatin1String("Riepilogo")) {
            ++titles;
            QCOMPARE(w.page, 0);
            QVERIFY(w.box.top() < 8);
        }
        if (w.text == QLatin1String("Stampa")) {
            ++closings;
            closing = w.box;
            closingPage = w.page;
        }
        if (w.text.startsWith(QLatin1String("Riga")))
            rowStarts << w;
    }
    QCOMPARE(titles, 1);
    QCOMPARE(closings, 1);
    QCOMPARE(rowStarts.size(), 100);
    // In list order, page after page, every line inside the printable area.
    for (int i = 0; i < rowStarts.size(); ++i) {
        QCOMPARE(rowStarts[i].text, QStringLiteral("Riga%1").arg(i, 3, 10, QLatin1Char('0')));
        QCOMPARE(rowStarts[i].page, i < 53 ? 0 : 1);
        QVERIFY(rowStarts[i].box.bottom() <= 190.0);
        // Tops are compared only within a page, since they start again from the top on the next
        // one.
        if (i > 0 && rowStarts[i].page == rowStarts[i - 1].page)
            QVERIFY(rowStarts[i].box.top() > rowStarts[i - 1].box.top());
    }
    // The closing line once, on the last page, under the last line.
    QCOMPARE(closingPage, 1);
    QVERIFY(closing.top() > rowStarts.last().box.bottom());
}

void tst_SummaryReport::emptyListPrintsTitleAndClosingLine()
{
    const PdfText::Document pdf = printed(SummaryLines(), m_dir.filePath("vuoto.pdf"));
    QVERIFY(pdf.ok);
    QCOMPARE(pdf.pages, 1);
    QCOMPARE(pdf.textIn(QRectF(2, 1, 273, 5)), Title);
    // The text bar lies 2 below the top of the closing band, here at 12.65.
    QCOMPARE(pdf.textIn(QRectF(3, 8 + 2.65 + 2, 272, 5)), ClosingLine);
}

void tst_SummaryReport::authorNamesTheMaker()
{
    QCOMPARE(SummaryReport::layout().author(), QStringLiteral("Nummoteca"));
    const QString path = m_dir.filePath("autore.pdf");
    QVERIFY(printed(numbered(1), path).ok);
    QCOMPARE(PdfText::info(path, QStringLiteral("Creator")), QStringLiteral("Nummoteca"));
    // The document title in the file's properties is a fixed text, different from the heading
    // printed on the page.
    QCOMPARE(PdfText::info(path, QStringLiteral("Title")), QStringLiteral("Riepilogo dati"));
    // A4 landscape, whatever paper the printer offered.
    QVERIFY(PdfText::info(path, QStringLiteral("Page size")).startsWith(QLatin1String("842 x 595 pts (A4)")));
}

QTEST_MAIN(tst_SummaryReport)
#include "tst_summaryreport.moc"
