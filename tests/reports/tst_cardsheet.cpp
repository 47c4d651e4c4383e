/*
 * Checks the printed sheet of one card by comparing what comes out with what the editor holds.
 * Text tests take the card from the editor's screen, print it to a PDF and read the words back
 * with their positions in millimetres. Photo tests draw the same kind of report on an image and
 * measure where a plain colour lands, because the PDF reader yields only words. Both paths share
 * one coordinate system, the 190 x 277 mm inside the margins, so the layout's box table serves as
 * the expected result. Each test that needs an editor builds its own fixture.
 */
#include "CardFixture.h"
#include "PdfText.h"
#include "reportcore/CardSheet.h"
#include "reportcore/ReportPainter.h"
#include "reports/CardReportWindow.h"
#include "reports/ReportPrinting.h"
#include "storage/ProcessFormats.h"

#include <QPainter>
#include <QPrinter>
#include <QTest>

#include <set>

namespace {

// The sheet filled from the card on screen, as the print window fills it.
Report filledFrom(const frmCartoline &editor, const QImage &photo)
{
    // The photo is passed apart from the card, so a test can supply any picture or a null one.
    return CardSheet::filled(CardReportWindow::shownCard(editor), photo);
}

QRectF valueBox(const CardSheet::FieldBox &b)
{
    using namespace CardSheet;
    return QRectF(b.left + ValueInsetLeft, b.top + ValueTop + ValueInsetTop, b.width - 2, ValueTextHeight);
}

QRectF captionBar(const CardSheet::FieldBox &b)
{
    return QRectF(b.left, b.top, b.width, CardSheet::CaptionHeight);
}

// Every word of the list lies inside `box`, give or take the glyphs' side bearings.
bool allInside(const QList<PdfText::Word> &words, const QRectF &box)
{
    // 0.3 mm of slack on each side.
    const QRectF loose = box.adjusted(-0.3, -0.3, 0.3, 0.3);
    for (const PdfText::Word &w : words) {
        if (!loose.contains(w.box))
            return false;
    }
    // An empty list passes as well, so callers also check the text or that words were found.
    return true;
}

// The card drawn on an image of the printable area at `dotsPerMm`.
QImage rendered(const Report &report, double dotsPerMm)
{
    // A4 less 10 mm margins is 190 x 277 mm; at 5 dots per mm that makes 950 x 1385 pixels.
    QImage page(int(190 * dotsPerMm), int(277 * dotsPerMm), QImage::Format_RGB32);
    // Keeps the image's stated resolution in step with its size: 5 dots per mm is 5000 per metre.
    page.setDotsPerMeterX(int(dotsPerMm * 1000));
    page.setDotsPerMeterY(int(dotsPerMm * 1000));
    page.fill(Qt::white);
    QPainter painter(&page);
    const QList<ReportPainter::Page> pages = ReportPainter::paginate(report);
    // A card must fit on exactly one page; otherwise, or if drawing fails, the caller gets a null
    // image.
    if (pages.size() != 1 || !ReportPainter::drawPage(painter, report, pages.first(), dotsPerMm))
        return {};
    return page;
}

// The bounding box, in millimetres, of the pixels of `colour` inside the photo box.
QRectF colourExtent(const QImage &page, const QColor &colour, double dotsPerMm)
{
    // The photo box in pixels: 1, 16, 188 x 121 mm at 5 dots per mm becomes 5, 80, 940 x 605.
    const QRect box(int(CardSheet::PhotoBox.left() * dotsPerMm), int(CardSheet::PhotoBox.top() * dotsPerMm),
                    int(CardSheet::PhotoBox.width() * dotsPerMm), int(CardSheet::PhotoBox.height() * dotsPerMm));
    int left = INT_MAX, top = INT_MAX, right = -1, bottom = -1;
    for (int y = box.top(); y <= box.bottom(); ++y) {
        for (int x = box.left(); x <= box.right(); ++x) {
            const QColor c = page.pixelColor(x, y);
            // Up to 7 steps of difference per channel still match; edge pixels blended further
            // towards white don't count.
            if (qAbs(c.red() - colour.red()) < 8 && qAbs(c.green() - colour.green()) < 8
                && qAbs(c.blue() - colour.blue()) < 8) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    // No pixel matched, so the null rectangle tells the caller that the colour is absent.
    if (right < 0)
        return {};
    // Both end pixels belong to the extent, hence the + 1: columns 5 to 944 at 5 dots per mm give
    // 940 / 5 = 188 mm.
    return QRectF(left / dotsPerMm, top / dotsPerMm, (right - left + 1) / dotsPerMm, (bottom - top + 1) / dotsPerMm);
}

}  // namespace

class tst_CardSheet : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { ProcessFormats::apply(); }
    void boxesFollowTheFieldTable();
    void everyTextSitsInItsBox();
    void longTextIsCutAtTheBoxEdge_data();
    void longTextIsCutAtTheBoxEdge();
    void bracketsPrintAsTheyAre();
    void photoFitsItsBox_data();
    void photoFitsItsBox();
    void unsavedCardPrintsWhatTheEditorShows();

private:
    PdfText::Document printed(const Report &report, const QString &name);
    // Holds the PDFs of all tests until the test object goes; rows that share a file name
    // overwrite it.
    QTemporaryDir m_out;
};

// Prints through the program's own printing code and reads the file back. The result's ok flag
// must be checked before its words are used.
PdfText::Document tst_CardSheet::printed(const Report &report, const QString &name)
{
    const QString path = m_out.filePath(name);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    // The page the print dialog offered is replaced by the layout's own.
    printer.setPageOrientation(QPageLayout::Landscape);
    // The returned text is empty on success. A failure is only logged here.
    const QString failure = ReportPrinting::printOn(report, printer);
    if (!failure.isEmpty())
        qWarning("%s", qPrintable(failure));
    return PdfText::read(path);
}

void tst_CardSheet::boxesFollowTheFieldTable()
{
    // Nineteen boxes: every text field but the denomination, each once, named after its editor control.
    std::set<int> fields;
    // The range check leaves out the denomination, and insert() reports false for a field that was
    // already seen.
    for (const CardSheet::FieldBox &b : CardSheet::Boxes) {
        QVERIFY(b.field > TScheda::Denominazione && b.field < TScheda::TextFieldCount);
        QVERIFY(fields.insert(b.field).second);
        QCOMPARE(CardSheet::valueName(b.field), QLatin1String(TScheda::field(b.field).control));
        // 189 mm is the right edge of the sheet's frame (1 + 188); the tiny allowance absorbs
        // rounding in the sum.
        QVERIFY(b.left + b.width <= 189 + 1e-9);
    }
    // With distinct fields all above the denomination and below TextFieldCount, this count can
    // only be reached if none is missing.
    QCOMPARE(int(fields.size()), TScheda::TextFieldCount - 1);
    // The layout with no card filled in still shows its placeholder texts.
    const Report report = CardSheet::layout();
    QCOMPARE(report.name(), QStringLiteral("Scheda Banconota"));
    QCOMPARE(report.author(), QStringLiteral("Nummoteca"));
    QCOMPARE(report.pageLayout().orientation(), QPageLayout::Portrait);
    QCOMPARE(report.item(QStringLiteral("txtNome")).lines, QStringList{QStringLiteral("NOME ARCHIVIO")});
    QCOMPARE(report.item(QStringLiteral("txtDenominazione")).lines,
             QStringList{QStringLiteral("Denominazione banconota")});
}

void tst_CardSheet::everyTextSitsInItsBox()
{
    CardFixture f;
    f.fillEveryField();
    f.setField(TScheda::Denominazione, QStringLiteral("  1000 Lire Verdi  "));
    const PdfText::Document pdf = printed(filledFrom(*f.editor, QImage()), QStringLiteral("campi.pdf"));
    QVERIFY(pdf.ok);
    QCOMPARE(pdf.pages, 1);

    const QRectF name(1, 0.5, 188, 4);
    QCOMPARE(pdf.textIn(name), QStringLiteral("Europa"));
    QVERIFY(allInside(pdf.wordsIn(name), name));

    // The denomination, trimmed, centred on the title bar.
    const QRectF title(2, 6.2, 186, 6);
    QCOMPARE(pdf.textIn(title), QStringLiteral("1000 Lire Verdi"));
    const QList<PdfText::Word> titleWords = pdf.wordsIn(title);
    // Words are picked by their centre in the narrower strip, but their boxes may use the bar's
    // full height, 5 to 13 mm.
    QVERIFY(allInside(titleWords, QRectF(1, 5, 188, 8)));
    // The middle of the whole line, from the first word's left to the last word's right; 95 mm is
    // half of the 190 mm width.
    const double titleCentre = (titleWords.first().box.left() + titleWords.last().box.right()) / 2;
    QVERIFY2(qAbs(titleCentre - 95) < 1, qPrintable(QString::number(titleCentre)));

    for (const CardSheet::FieldBox &b : CardSheet::Boxes) {
        // What the edit holds (the year's edit keeps only four characters).
        const QString expected = f.field(b.field)->text();
        // Guards against comparing two empty texts; "Testo ..." cut to four characters still
        // begins with "Test".
        QVERIFY(expected.startsWith(QLatin1String("Test")));
        QCOMPARE(pdf.textIn(valueBox(b)), expected);
        QVERIFY2(allInside(pdf.wordsIn(valueBox(b)), valueBox(b)), b.caption);
        // The caption in its bar, from 1 mm in.
        QCOMPARE(pdf.textIn(captionBar(b)), QString::fromLatin1(b.caption));
        const QList<PdfText::Word> caption = pdf.wordsIn(captionBar(b));
        QVERIFY2(allInside(caption, captionBar(b)), b.caption);
        QVERIFY(qAbs(caption.first().box.left() - (b.left + 1)) < 0.5);
    }
}

void tst_CardSheet::longTextIsCutAtTheBoxEdge_data()
{
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("text");
    QTest::newRow("narrow box") << int(TScheda::Stato) << QStringLiteral("FIOR DI STAMPA, NESSUNA PIEGA, ANGOLI VIVI");
    // 23 repeats of 11 characters make 253, cut to 250, so the text ends in the middle of a word.
    QTest::newRow("widest box, 250 characters")
        << int(TScheda::Note) << QStringLiteral("Nota lunga ").repeated(23).left(250);
    QTest::newRow("denomination") << int(TScheda::Denominazione)
                                  << QStringLiteral("Cento lire ").repeated(11).trimmed();
}

void tst_CardSheet::longTextIsCutAtTheBoxEdge()
{
    QFETCH(int, field);
    QFETCH(QString, text);
    CardFixture f;
    f.setField(TScheda::Field(field), text);
    // The edit must have kept the whole text, or a shortened print would prove nothing about the
    // sheet.
    QCOMPARE(f.field(TScheda::Field(field))->text(), text);
    const PdfText::Document pdf = printed(filledFrom(*f.editor, QImage()), QStringLiteral("lungo.pdf"));
    QVERIFY(pdf.ok);
    // The denomination has no entry in Boxes, so its area is the default and the loop replaces it
    // for other fields.
    QRectF box(2, 6.2, 186, 6);
    for (const CardSheet::FieldBox &b : CardSheet::Boxes) {
        if (b.field == field)
            box = valueBox(b);
    }
    // Whatever stands in the box's row, also past its edge.
    const QList<PdfText::Word> row = pdf.wordsIn(QRectF(-10, box.top(), 210, box.height()));
    // The row spans the full 210 mm sheet, from -10 to 200, so a word past the box edge is listed
    // and fails the next check.
    QVERIFY(!row.isEmpty());
    QVERIFY(allInside(row, box));
    QStringList words;
    for (const PdfText::Word &w : row)
        words << w.text;
    const QString shown = words.join(QLatin1Char(' '));
    // The print must be a true, shorter beginning of the text; an added ellipsis would fail.
    // Joining with single spaces works because the test texts have no double ones.
    QVERIFY2(text.startsWith(shown) && shown.size() < text.size(), qPrintable(shown));
    // Cut at the edge, not short of it: less than two characters' room is left.
    QVERIFY2(box.right() - row.last().box.right() < 4, qPrintable(QString::number(row.last().box.right())));
}

void tst_CardSheet::bracketsPrintAsTheyAre()
{
    CardFixture f;
    // Replaces the fixture's archive name with one that looks like report placeholders.
    f.editor->setArchive(f.context.path(QStringLiteral("x.nmt")), QStringLiteral("[Europa] [DATE]"));
    f.setField(TScheda::Note, QStringLiteral("[Page#] <b>&amp; [TOTALPAGES]"));
    f.setField(TScheda::Denominazione, QStringLiteral("[Denominazione]"));
    const PdfText::Document pdf = printed(filledFrom(*f.editor, QImage()), QStringLiteral("parentesi.pdf"));
    QVERIFY(pdf.ok);
    QCOMPARE(pdf.textIn(QRectF(1, 0.5, 188, 4)), QStringLiteral("[Europa] [DATE]"));
    QCOMPARE(pdf.textIn(QRectF(2, 6.2, 186, 6)), QStringLiteral("[Denominazione]"));
    // Relies on the notes being the last entry of Boxes. The reader decodes the PDF tool's escapes
    // once, so a typed entity must come back as typed.
    QCOMPARE(pdf.textIn(valueBox(CardSheet::Boxes.back())), QStringLiteral("[Page#] <b>&amp; [TOTALPAGES]"));
}

// Expected places keep the picture's proportions. 800 x 200 scales by 188 / 800 to 188 x 47,
// leaving (121 - 47) / 2 = 37 mm above, so its top is at 53.
void tst_CardSheet::photoFitsItsBox_data()
{
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QRectF>("expected");  // millimetres in the printable area
    // The box: 1, 16, 188 x 121.
    QTest::newRow("wide: full width, centred vertically")
        << QSize(800, 200) << QRectF(1, 16 + (121 - 47) / 2.0, 188, 47);
    // 121 / 600 scales the width of 300 to 60.5 mm, and the left edge falls at 1 + 63.75 = 64.75.
    QTest::newRow("tall: full height, centred horizontally")
        << QSize(300, 600) << QRectF(1 + (188 - 60.5) / 2, 16, 60.5, 121);
    // Small pictures are scaled up too: 20 x 20 becomes 121 x 121, starting at 34.5 mm.
    QTest::newRow("small and square: enlarged to the height")
        << QSize(20, 20) << QRectF(1 + (188 - 121) / 2.0, 16, 121, 121);
    QTest::newRow("exactly the box's proportions") << QSize(1880, 1210) << QRectF(1, 16, 188, 121);
}

void tst_CardSheet::photoFitsItsBox()
{
    QFETCH(QSize, picture);
    QFETCH(QRectF, expected);
    CardFixture f;
    const QColor red(220, 20, 30);
    const double dotsPerMm = 5;
    const QImage page =
        rendered(filledFrom(*f.editor, plainPicture(picture.width(), picture.height(), red)), dotsPerMm);
    QVERIFY(!page.isNull());
    const QRectF got = colourExtent(page, red, dotsPerMm);
    // Two dots, 0.4 mm here: an edge such as 64.75 mm falls inside a dot, at 323.75.
    const double tolerance = 2 / dotsPerMm;
    QVERIFY2(
        qAbs(got.left() - expected.left()) <= tolerance && qAbs(got.top() - expected.top()) <= tolerance
            && qAbs(got.right() - expected.right()) <= tolerance && qAbs(got.bottom() - expected.bottom()) <= tolerance,
        qPrintable(QStringLiteral("%1,%2 %3x%4").arg(got.left()).arg(got.top()).arg(got.width()).arg(got.height())));
}

void tst_CardSheet::unsavedCardPrintsWhatTheEditorShows()
{
    CardFixture f;
    TScheda stored;
    stored.setText(TScheda::Denominazione, QStringLiteral("Vecchia"));
    stored.setText(TScheda::Tipologia, QStringLiteral("Salvata"));
    stored.setText(TScheda::File01, QStringLiteral("ricevuta.pdf"));
    stored.setText(TScheda::Desc01, QStringLiteral("Ricevuta d'acquisto"));
    stored.setForSale(true);
    // Fills the editor from the record first, so the later edits leave screen and record
    // different.
    f.editor->showRecord(stored, 1);
    // Changed on screen, never saved.
    f.setField(TScheda::Denominazione, QStringLiteral("Nuova"));
    f.setField(TScheda::Tipologia, QStringLiteral("Modificata"));
    const QColor green(10, 200, 40);
    const QColor blue(20, 40, 230);
    f.editor->setPhoto(frmCartoline::PhotoSide::Front, plainPicture(300, 200, green));
    f.editor->setPhoto(frmCartoline::PhotoSide::Back, plainPicture(300, 200, blue));
    // Only the front photo is handed over, although the editor holds both.
    const Report report = filledFrom(*f.editor, f.editor->photo(frmCartoline::PhotoSide::Front));

    const PdfText::Document pdf = printed(report, QStringLiteral("nonsalvata.pdf"));
    QVERIFY(pdf.ok);
    QCOMPARE(pdf.textIn(QRectF(2, 6.2, 186, 6)), QStringLiteral("Nuova"));
    // Relies on Tipologia being the first entry of Boxes.
    QCOMPARE(pdf.textIn(valueBox(CardSheet::Boxes.front())), QStringLiteral("Modificata"));
    // Words are compared whole, so "Ricevuta" stands for the two-word description. Old values, the
    // attachment and the sale mark must not print.
    for (const PdfText::Word &w : pdf.words) {
        for (const char *hidden : {"Vecchia", "Salvata", "ricevuta.pdf", "Ricevuta", "vendita", "S\u00ec"})
            QVERIFY2(w.text != QString::fromUtf8(hidden), qPrintable(w.text));
    }
    // The front photo prints, the back photo never does.
    const QImage page = rendered(report, 4);
    QVERIFY(!colourExtent(page, green, 4).isNull());
    QVERIFY(colourExtent(page, blue, 4).isNull());
}

// Supplies a main function with the application object that the editor's widgets need. The moc
// include follows because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(tst_CardSheet)
#include "tst_cardsheet.moc"
