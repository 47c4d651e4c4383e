/*
 * Exports test archives through the export window, has LibreOffice convert the exported file to
 * CSV and compares each cell with the card's text. This checks what a spreadsheet program
 * understands, not which bytes were written. The cards go into an archive file, the window's
 * button exports it with scripted answers, soffice converts the result in a private profile, and
 * parseCsv turns the output into rows. Checks in the helpers return from the helper alone, so the
 * tests look at currentTestFailed() before they go on. Without soffice the tests are skipped.
 */
#include "reportcore/ExportModel.h"
#include "reports/frmExpCartoline.h"
#include "support/ExportTestArchive.h"
#include "support/RecordingShellOpener.h"
#include "support/ScriptedDialogs.h"

#include <QAbstractButton>
#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

namespace {

// Shared by the export to the fixed .xls file and the one to a chosen .xlsx file, which ask the
// same two questions.
const QString ExportQuestion =
    QStringLiteral("L'esportazione dei dati in Excel pu\u00f2 richiedere diversi minuti a seconda del numero di schede "
                   "presenti in archivio.\r\n\r\nSi vuole esportare i dati adesso?");
const QString OpenQuestion =
    QStringLiteral("Le schede in archivio sono state esportate con successo.\r\n\r\nSi vuole aprire il file di Excel?");
const QString CsvExportQuestion = QStringLiteral(
    "L'esportazione dei dati in formato CSV pu\u00f2 richiedere diversi minuti a seconda del numero di schede "
    "presenti in archivio.\r\n\r\nSi vuole esportare i dati adesso?");
const QString CsvOpenQuestion =
    QStringLiteral("Le schede in archivio sono state esportate con successo.\r\n\r\nSi vuole aprire il file CSV?");

constexpr char NoCalc[] = "LibreOffice (soffice) is not installed: the exported file cannot be read back by a "
                          "spreadsheet program here. Install libreoffice-calc-nogui to run this check.";

// Comma-separated values with double-quoted fields, as LibreOffice writes them.
QList<QStringList> parseCsv(const QString &text)
{
    // Reads one character at a time with a single state, inside or outside quotes. Commas and line
    // breaks separate cells and rows only outside them.
    QList<QStringList> rows;
    QStringList row;
    QString cell;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            // A doubled quote inside a quoted cell is one literal quote, and the index skips its
            // second half. For "a ""b""" the first quote opens, each pair gives one quote and the
            // last closes, leaving a "b". The length test keeps the look ahead within the text.
            if (c == u'"' && i + 1 < text.size() && text[i + 1] == u'"') {
                cell += u'"';
                ++i;
            } else if (c == u'"') {
                quoted = false;
            } else {
                // Commas and line breaks inside quotes end up here, so a text of two lines stays
                // in one cell.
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
            // A carriage return outside quotes matches no branch and is dropped, so lines ending
            // in CR LF and in LF parse alike.
            cell += c;
        }
    }
    // Adds a last line that has no line break. After a final line break both are empty and no
    // extra row appears.
    if (!cell.isEmpty() || !row.isEmpty())
        rows << (row << cell);
    return rows;
}

TestCard card(std::initializer_list<std::pair<TScheda::Field, QString>> fields, bool forSale)
{
    // Each field first gets a text with its own number, "Campo 1" for field 0, so a swapped or
    // shifted column shows up. The given fields then replace theirs.
    TestCard c;
    for (int f = 0; f < TScheda::TextFieldCount; ++f)
        c.texts << QStringLiteral("Campo %1").arg(f + 1);
    // The field serves as index into the texts, so it must be a text field; the sale flag is
    // passed separately.
    for (const auto &[field, text] : fields)
        c.texts[field] = text;
    c.forSale = forSale;
    return c;
}

// The fixture of the CSV and Excel exports: texts a spreadsheet would take
// for a number, a formula or markup, and every character the formats treat apart.
QList<TestCard> awkwardCards()
{
    // These literals are not the expected values themselves: the comparison uses what the record
    // returns, since a field may cut its text. The last card's Fronte is 8 characters repeated 30
    // times, 240 in all. Runs such as _x0041_ matter because the workbook format uses them as an
    // escape for a character, here A, and a reader would decode them unless the writer escapes
    // them.
    return {
        card({{TScheda::Valore, QStringLiteral("1.250,00")},
              {TScheda::Serie, QStringLiteral("007")},
              {TScheda::Note, QStringLiteral("=1+1")},
              {TScheda::Tipologia, QStringLiteral("Tom & Jerry")},
              {TScheda::Denominazione, QStringLiteral("<b>5000 Lire</b>")},
              {TScheda::Carta, QStringLiteral("\u20ac 12,50")},
              {TScheda::Sicurezza, QStringLiteral("Filigrana \"testa\", filo")},
              {TScheda::Retro, QStringLiteral("riga uno\nriga due")},
              {TScheda::Paese, QStringLiteral("Per\u00f9")},
              {TScheda::Rarita, QStringLiteral("\u00e0\u00e8\u00e9\u00ec\u00f2\u00f9 \u00c0\u00c8\u00c9")}},
             true),
        card({{TScheda::Anno, QStringLiteral("1969")},
              {TScheda::Data, QStringLiteral("05/03/2001")},
              {TScheda::Valore, QStringLiteral("12,50")},
              {TScheda::Catalogo, QStringLiteral("=HYPERLINK(\"http://example.com\";\"clic\")")},
              {TScheda::Provenienza, QStringLiteral("+39 02 1234")},
              {TScheda::Stato, QStringLiteral("-5%")},
              {TScheda::Luogo, QStringLiteral("_x0041_ codice")},
              {TScheda::Note, QStringLiteral("&lt;b&gt; &amp; ;")}},
             false),
        // Coded-character runs anywhere in a text, every character of the code page
        // beyond Latin-1, and a field filled to its capacity.
        card({{TScheda::Luogo, QStringLiteral("a_x00e9_b _x0041__x0042_ _X0041_ _x00G1_ _x004")},
              {TScheda::Note, QStringLiteral("‚ƒ„…†‡ˆ‰Š‹ŒŽ‘’“”•–—˜™š›œžŸ €")},
              {TScheda::Fronte, QStringLiteral("€ àè\t=1 ").repeated(30)}},
             true),
    };
}

// Exports the archive through the window's button, answering Yes to every
// question, into `target`.
void exportThroughWindow(const QString &folder, const QString &archivePath, const QString &button,
                         const QString &exportQuestion, const QString &openQuestion, const QString &target)
{
    // Declared before the window because the context points to both; locals are destroyed in
    // reverse order, so the window goes first.
    ScriptedDialogs dialogs;
    RecordingShellOpener shell;
    AppContext context{folder + QLatin1Char('/'), &dialogs, &shell};
    frmExpCartoline window(context, archivePath, nullptr);
    window.show();
    // Queued in the order of the flow: confirm, choose the file, then decline to open it.
    dialogs.expectQuestion(exportQuestion, true).expectSaveFile(target).expectQuestion(openQuestion, false);
    window.findChild<QAbstractButton *>(button)->click();
    VERIFY_DIALOGS(dialogs);
}

// The cells of `file` as LibreOffice reads them, written out by it as CSV
// (UTF-8, every text as shown). `inputFilter` is the import filter with its
// options, empty to let LibreOffice choose; `locale`, when given, is the
// locale LibreOffice runs in.
void readBackWithCalc(const QString &soffice, const QString &folder, const QString &file, const QString &inputFilter,
                      const QString &locale, QList<QStringList> &rows)
{
    // A private profile and home, so that parallel runs never share LibreOffice's state.
    const QString out = folder + QStringLiteral("/csv");
    QProcess calc;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Keeps whatever LibreOffice writes under the home folder inside the test's temporary one.
    environment.insert(QStringLiteral("HOME"), folder);
    // LC_ALL overrides LANG and the other LC_ variables, so the machine's own settings do not
    // decide how numbers and dates are read.
    if (!locale.isEmpty())
        environment.insert(QStringLiteral("LC_ALL"), locale);
    calc.setProcessEnvironment(environment);
    // The profile location must be a file URL, not a plain path, hence the conversion.
    QStringList arguments{QStringLiteral("-env:UserInstallation=")
                              + QUrl::fromLocalFile(folder + QStringLiteral("/profile")).toString(),
                          QStringLiteral("--headless")};
    if (!inputFilter.isEmpty())
        arguments << QStringLiteral("--infilter=") + inputFilter;
    // 44 and 34 are the character codes of comma and double quote, the two that parseCsv expects,
    // and 76 selects UTF-8, which matches the decoding below. The separate output folder matters
    // for a CSV input: Elenco.csv converts to Elenco.csv and would otherwise be written over the
    // file under test.
    arguments << QStringLiteral("--convert-to") << QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76")
              << QStringLiteral("--outdir") << out << file;
    calc.start(soffice, arguments);
    // Also false when the program could not be started. The limit is ten minutes.
    QVERIFY2(calc.waitForFinished(600000), "LibreOffice did not finish the conversion");
    const QString csvPath = out + QLatin1Char('/') + QFileInfo(file).completeBaseName() + QStringLiteral(".csv");
    // The output takes the input's base name, so Elenco.xlsx becomes csv/Elenco.csv. Its presence
    // is the sign of success, as the exit code is not looked at, and LibreOffice's error output
    // becomes the failure message.
    QVERIFY2(QFile::exists(csvPath), qPrintable(QString::fromLocal8Bit(calc.readAllStandardError())));
    rows = parseCsv(QString::fromUtf8(readAll(csvPath)));
}

// The rows read back: the captions, then each card's 21 texts.
void compareWithCards(const QList<QStringList> &rows, const QList<TestCard> &cards)
{
    // One row more than the cards, for the captions. The sizes are compared before any cell is
    // indexed.
    QCOMPARE(rows.size(), cards.size() + 1);
    QCOMPARE(rows[0].size(), 21);
    // Column 0 of the model has no counterpart in the file, so column c of the model is cell c - 1
    // of the row.
    for (int c = 1; c < ExportModel::ColumnCount; ++c)
        QCOMPARE(rows[0][c - 1], QString::fromUtf8(ExportModel::Columns[c].header));
    for (int r = 0; r < cards.size(); ++r) {
        const TScheda record = cards[r].record();
        QCOMPARE(rows[r + 1].size(), 21);
        // Runs through InVendita inclusive, the sale flag after the text fields, which the record
        // also returns as text.
        for (int f = 0; f <= TScheda::InVendita; ++f)
            QCOMPARE(rows[r + 1][f], record.text(TScheda::Field(f)));
    }
}

}  // namespace

// The exported file as a real spreadsheet program reads it.
class tst_ExportCalc : public QObject {
    Q_OBJECT

private slots:
    void spreadsheetReadsEveryCellAsTheCardsText();
    void formatsReadBackAsText_data();
    void formatsReadBackAsText();
};

void tst_ExportCalc::spreadsheetReadsEveryCellAsTheCardsText()
{
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    // The tests need an installed program, so its absence is a skip and not a failure.
    if (soffice.isEmpty())
        QSKIP(NoCalc);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString archivePath = dir.filePath(QStringLiteral("Collezione.nmt"));
    // Texts that look like tags, entities, formulas or numbers must come back character by
    // character: &lt;b&gt; must not turn into <b>, nor =1+1 into 2.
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
    // No file dialog is expected: this button writes Archivio_Banconote.xls straight into the
    // program folder, which is why the context points at the temporary one.
    dialogs.expectQuestion(ExportQuestion, true).expectQuestion(OpenQuestion, false);
    window.findChild<QAbstractButton *>(QStringLiteral("cmdEsporta"))->click();
    VERIFY_DIALOGS(dialogs);

    QList<QStringList> rows;
    // Without an import filter LibreOffice recognises the file type itself, and without a locale
    // it runs in that of the environment.
    readBackWithCalc(soffice, dir.path(), dir.filePath(QStringLiteral("Archivio_Banconote.xls")), QString(), QString(),
                     rows);
    // A failed conversion leaves the rows empty, and going on would add a second, misleading
    // failure.
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(rows.size(), cards.size() + 1);
    QCOMPARE(rows[0].size(), 21);
    // A caption with an accented letter, so the encoding of the header row is covered too.
    QCOMPARE(rows[0][9], QStringLiteral("Rarit\u00e0"));
    for (int r = 0; r < cards.size(); ++r) {
        const TScheda record = cards[r].record();
        QCOMPARE(rows[r + 1].size(), 21);
        for (int f = 0; f <= TScheda::InVendita; ++f)
            QCOMPARE(rows[r + 1][f], record.text(TScheda::Field(f)));
    }
}

void tst_ExportCalc::formatsReadBackAsText_data()
{
    QStringList textColumns;
    // Builds pairs of column number and format, where 2 means text. Joined with slashes they read
    // 1/2/2/2/3/2 and so on up to 21/2, the form the import filter expects.
    for (int c = 1; c <= 21; ++c)
        textColumns << QStringLiteral("%1/2").arg(c);

    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("exportQuestion");
    QTest::addColumn<QString>("openQuestion");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("inputFilter");
    // Read as text columns, which is how a CSV file keeps "007" and "1.250,00"
    // in a spreadsheet: every quoted comma, quote and line break comes back in its cell.
    QTest::newRow("csv") << "cmdEsportaCsv" << CsvExportQuestion << CsvOpenQuestion << "Elenco.csv"
                         << QStringLiteral("Text - txt - csv (StarCalc):44,34,76,1,") + textColumns.join(u'/')
                                + QStringLiteral(",1040");
    // The workbook needs no import options: its cells are text.
    QTest::newRow("excel") << "cmdEsportaExcel" << ExportQuestion << OpenQuestion << "Elenco.xlsx" << QString();
}

// An Italian LibreOffice reads every cell as the card's text.
void tst_ExportCalc::formatsReadBackAsText()
{
    QFETCH(QString, button);
    QFETCH(QString, exportQuestion);
    QFETCH(QString, openQuestion);
    QFETCH(QString, fileName);
    QFETCH(QString, inputFilter);
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (soffice.isEmpty())
        QSKIP(NoCalc);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString archivePath = dir.filePath(QStringLiteral("Collezione.nmt"));
    const QList<TestCard> cards = awkwardCards();
    writeTestArchive(archivePath, cards);
    const QString exported = dir.filePath(fileName);
    exportThroughWindow(dir.path(), archivePath, button, exportQuestion, openQuestion, exported);
    // Stops here after a failed export, as there may be no file to convert.
    if (QTest::currentTestFailed())
        return;

    QList<QStringList> rows;
    // Italian is the demanding case: there 12,50 and 1.250,00 are numbers and 05/03/2001 is a
    // date, so a cell not stored or imported as text would come back changed.
    readBackWithCalc(soffice, dir.path(), exported, inputFilter, QStringLiteral("it_IT.UTF-8"), rows);
    if (QTest::currentTestFailed())
        return;
    compareWithCards(rows, cards);
}

QTEST_MAIN(tst_ExportCalc)
#include "tst_exportcalc.moc"
