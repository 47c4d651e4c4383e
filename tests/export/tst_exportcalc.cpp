/*
 * Exports a small archive through the button of the export window, has LibreOffice convert the
 * exported file to CSV, and compares each cell with the text of the card it came from. The single
 * test writes the archive, queues the answers to the window's two questions, clicks, and then runs
 * soffice on the file left in the temporary folder. parseCsv turns the converted text back into
 * rows, which must come in the order of the cards after one header row. Where soffice is not
 * found, the test is skipped rather than failed.
 */
#include "ExportTestArchive.h"
#include "RecordingShellOpener.h"
#include "ScriptedDialogs.h"
#include "frmExpCartoline.h"

#include <QAbstractButton>
#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

namespace {

const QString ExportQuestion = QStringLiteral(
    "L'esportazione dei dati in Excel pu\u00f2 richiedere diversi minuti a seconda del numero di schede "
    "presenti in archivio.\r\n\r\nSi vuole esportare i dati adesso?");
const QString OpenQuestion = QStringLiteral(
    "Le schede in archivio sono state esportate con successo.\r\n\r\nSi vuole aprire il file di Excel?");

// Comma-separated values with double-quoted fields, as LibreOffice writes them.
QList<QStringList> parseCsv(const QString &text)
{
    QList<QStringList> rows;
    QStringList row;
    QString cell;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            // Two quotes inside a quoted cell stand for one, so the second is skipped: "a""b"
            // reads as a"b. Without the look ahead, the first would close the cell and the quote
            // would be lost.
            if (c == u'"' && i + 1 < text.size() && text[i + 1] == u'"') {
                cell += u'"';
                ++i;
            } else if (c == u'"') {
                quoted = false;
            } else {
                cell += c;
            }
        } else if (c == u'"') {
            quoted = true;
        } else if (c == u',') {
            row << cell;
            cell.clear();
        } else if (c == u'\n') {
            row << cell;
            rows << row;
            row.clear();
            cell.clear();
        } else if (c != u'\r') {
            // A carriage return outside quotes is dropped, so CR LF ends a row as LF does; within
            // quotes it stays in the cell.
            cell += c;
        }
    }
    // A last row without a line break is still added; after a final line break both are empty, so
    // no extra row upsets the count.
    if (!cell.isEmpty() || !row.isEmpty())
        rows << (row << cell);
    return rows;
}

TestCard card(std::initializer_list<std::pair<TScheda::Field, QString>> fields, bool forSale)
{
    // Every text gets its own filler first, Campo 1 for field 0 and so on, so a cell that lands in
    // the wrong column shows up. The given fields then replace theirs by index, which needs the
    // list already full.
    TestCard c;
    for (int f = 0; f < TScheda::TextFieldCount; ++f)
        c.texts << QStringLiteral("Campo %1").arg(f + 1);
    for (const auto &[field, text] : fields)
        c.texts[field] = text;
    c.forSale = forSale;
    return c;
}

}  // namespace

// The exported file as a real spreadsheet program reads it.
class TestExportCalc : public QObject {
    Q_OBJECT

private slots:
    void spreadsheetReadsEveryCellAsTheCardsText();
};

void TestExportCalc::spreadsheetReadsEveryCellAsTheCardsText()
{
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (soffice.isEmpty())
        QSKIP("LibreOffice (soffice) is not installed: the exported file cannot be read back by a spreadsheet "
              "program here. Install libreoffice-calc-nogui to run this check.");

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString archivePath = dir.filePath(QStringLiteral("Collezione.nmt"));
    // Each card holds a kind of text a spreadsheet might alter: markup, entities, numbers and
    // quotes, dates and accents, formulas. 1.250,00 must not become a number, nor =1+1 the result
    // 2.
    const QList<TestCard> cards{
        card({{TScheda::Denominazione, QStringLiteral("<b>5000 Lire</b> Bellini")},
              {TScheda::Fronte, QStringLiteral("a < b > c <script>alert(1)</script>")},
              {TScheda::Note, QStringLiteral("<i>corsivo</i> <!-- commento --> <td>cella</td>")}},
             true),
        card({{TScheda::Denominazione, QStringLiteral("Tom & Jerry")},
              {TScheda::Tipologia, QStringLiteral("&amp; scritto cos\u00ec")},
              {TScheda::Note, QStringLiteral("&lt;b&gt; &#65; &euro; A&B")}},
             false),
        card({{TScheda::Valore, QStringLiteral("1.250,00")},
              {TScheda::Carta, QStringLiteral("\u20ac 12,50 \u2013 \u201ccitata\u201d")},
              {TScheda::Sicurezza, QStringLiteral("Filigrana \"testa\", filo; a destra")}},
             true),
        card({{TScheda::Paese, QStringLiteral("Per\u00f9")},
              {TScheda::Rarita, QStringLiteral("Rarit\u00e0 \u00e0\u00e8\u00e9\u00ec\u00f2\u00f9 \u00c0\u00c8\u00c9")},
              {TScheda::Valore, QStringLiteral("12,50")},
              {TScheda::Anno, QStringLiteral("1969")},
              {TScheda::Data, QStringLiteral("05/03/2001")},
              {TScheda::Catalogo, QStringLiteral("Gigante BI 52")}},
             false),
        card({{TScheda::Note, QStringLiteral("=1+1")},
              {TScheda::Catalogo, QStringLiteral("=HYPERLINK(\"http://example.com\";\"clic\")")},
              {TScheda::Provenienza, QStringLiteral("= asta")}},
             false),
    };
    writeTestArchive(archivePath, cards);

    ScriptedDialogs dialogs;
    RecordingShellOpener shell;
    AppContext context{dir.path() + QLatin1Char('/'), &dialogs, &shell};
    frmExpCartoline window(context, archivePath, nullptr);
    window.show();
    dialogs.expectQuestion(ExportQuestion, true).expectQuestion(OpenQuestion, false);
    window.findChild<QAbstractButton *>(QStringLiteral("cmdEsporta"))->click();
    VERIFY_DIALOGS(dialogs);

    // A private profile and home, so that parallel runs never share LibreOffice's state.
    const QString out = dir.filePath(QStringLiteral("csv"));
    QProcess calc;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), dir.path());
    calc.setProcessEnvironment(environment);
    // The filter options have to agree with parseCsv, which expects commas and double quotes, and
    // with the UTF-8 decoding below.
    calc.start(soffice, {QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(dir.filePath(QStringLiteral("profile"))).toString(),
                         QStringLiteral("--headless"), QStringLiteral("--convert-to"),
                         QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76"), QStringLiteral("--outdir"), out,
                         dir.filePath(QStringLiteral("Archivio_Banconote.xls"))});
    QVERIFY2(calc.waitForFinished(600000), "LibreOffice did not finish the conversion");
    const QString csvPath = out + QStringLiteral("/Archivio_Banconote.csv");
    // Success is judged by the file, not by the exit code; the error output is shown when it is
    // missing.
    QVERIFY2(QFile::exists(csvPath), qPrintable(QString::fromLocal8Bit(calc.readAllStandardError())));

    const QList<QStringList> rows = parseCsv(QString::fromUtf8(readAll(csvPath)));
    QCOMPARE(rows.size(), cards.size() + 1);
    QCOMPARE(rows[0].size(), 21);
    QCOMPARE(rows[0][9], QStringLiteral("Rarit\u00e0"));
    for (int r = 0; r < cards.size(); ++r) {
        const TScheda record = cards[r].record();
        QCOMPARE(rows[r + 1].size(), 21);
        // Field numbers serve as column numbers here, so the export has to keep the order of the
        // fields, the sale flag included.
        for (int f = 0; f <= TScheda::InVendita; ++f)
            QCOMPARE(rows[r + 1][f], record.text(TScheda::Field(f)));
    }
}

QTEST_MAIN(TestExportCalc)
#include "tst_exportcalc.moc"
