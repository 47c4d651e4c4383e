/*
 * Runs the CSV and Excel exports from the export window with scripted dialogs and checks the order
 * of questions, the files left behind and what is handed to the shell. A Format holds the texts
 * and names of one export, so most tests run the same body once for CSV and once for Excel. The
 * usual order is to write the archive, open the window, queue the answers, click and then verify,
 * since the click returns only after the export has ended. Refusals, cancellations, an unwritable
 * folder and a full disk must all leave earlier files untouched.
 */
#include "reportcore/ExportModel.h"
#include "reportcore/XlsxExportFile.h"
#include "reports/frmExpCartoline.h"
#include "support/ExportTestArchive.h"
#include "support/FileSizeLimit.h"
#include "support/RecordingShellOpener.h"
#include "support/ScriptedDialogs.h"
#include "support/WithoutPermissionOverride.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QEnterEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QProgressBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace {

// What the window shows and offers for one of the two formats.
struct Format {
    // Object name by which clickExport() finds the button.
    const char *button;
    const char *fileName;  // offered by the file dialog: the archive's name
    QString exportQuestion;
    QString openQuestion;
    // Expected as the last dialog of an export that could not be written.
    QString failure;
    QString caption;
    QString filter;
    QByteArray fileStart;  // the first bytes of any file of the format
};

// The byte order mark stands in a literal of its own because a hex escape takes in all hex digits
// that follow: the D and e of Denominazione would otherwise become part of \xBF.
const Format Csv{
    "cmdEsportaCsv",
    "Collezione.csv",
    QStringLiteral("L'esportazione dei dati in formato CSV pu\u00f2 richiedere diversi minuti a seconda del numero "
                   "di schede presenti in archivio.\r\n\r\nSi vuole esportare i dati adesso?"),
    QStringLiteral("Le schede in archivio sono state esportate con successo.\r\n\r\nSi vuole aprire il file CSV?"),
    QStringLiteral("Attenzione: il sistema non permette di esportare i dati.\n\r\n\r"
                   "Accertarsi che il file CSV non sia gi\u00e0 aperto."),
    QStringLiteral("Selezionare la cartella in cui si desidera salvare il file CSV."),
    QStringLiteral("File CSV (*.csv)"),
    "\xEF\xBB\xBF"
    "Denominazione banconota,",
};

const Format Excel{
    "cmdEsportaExcel",
    "Collezione.xlsx",
    QStringLiteral("L'esportazione dei dati in Excel pu\u00f2 richiedere diversi minuti a seconda del numero di "
                   "schede presenti in archivio.\r\n\r\nSi vuole esportare i dati adesso?"),
    QStringLiteral("Le schede in archivio sono state esportate con successo.\r\n\r\nSi vuole aprire il file di Excel?"),
    QStringLiteral("Attenzione: il sistema non permette di esportare i dati.\n\r\n\r"
                   "Accertarsi che il file di Excel non sia gi\u00e0 aperto."),
    QStringLiteral("Selezionare la cartella in cui si desidera salvare il file di Excel."),
    QStringLiteral("Cartella di lavoro di Excel (*.xlsx)"),
    QByteArray("PK\x03\x04", 4),  // a zip package
};

// Takes the bare file name, without its folder, as the question shows it.
QString replaceQuestion(const QString &fileName)
{
    return QStringLiteral("Il file \"%1\" esiste gi\u00e0.\r\n\r\nSi vuole sostituirlo?").arg(fileName);
}

TestCard plainCard(const QString &name)
{
    TestCard card;
    // Gives "Seconda 1", "Seconda 2" and so on, so each column has a distinct text. The name is
    // filled in first and the number after it, so a name must not itself contain a place marker
    // such as %1.
    for (int f = 0; f < TScheda::TextFieldCount; ++f)
        card.texts << QStringLiteral("%1 %2").arg(name).arg(f + 1);
    return card;
}

// Every character the CSV rules treat apart, and texts a spreadsheet would
// otherwise take for a number or a formula.
const TestCard Awkward{{QStringLiteral("5000 Lire \"Bellini\""),
                        QStringLiteral("=1+1"),
                        QStringLiteral("Per\u00f9"),
                        QStringLiteral("007"),
                        QStringLiteral("<b>Bellini</b> & co."),
                        QStringLiteral("1997"),
                        QStringLiteral("1.250,00 \u20ac"),
                        QStringLiteral("156 x 70 mm"),
                        QStringLiteral("verde, blu"),
                        QString(),
                        QStringLiteral("Trento Cionini"),
                        QStringLiteral("Filo \"metallico\""),
                        QStringLiteral("Gigante BI 80"),
                        QStringLiteral("1997-2001"),
                        QStringLiteral("Rovescio"),
                        QStringLiteral("Asta"),
                        QStringLiteral("05/03/2001"),
                        QStringLiteral("FDS"),
                        QStringLiteral("Album 1"),
                        QStringLiteral("riga uno\nriga due\r\nriga tre")},
                       true};

// The order of the captions is the order of the columns in each row. As above, the mark is split
// off so that its last escape ends where it should.
const QByteArray ExpectedHeaderLine =
    "\xEF\xBB\xBF"
    "Denominazione banconota,Tipologia,Paese di emissione,Serie,Descrizione fronte,Anno emissione,"
    "Valore stimato,Dimensioni,Carta e colori,Rarit\xC3\xA0,Disegnatore,Caratteristiche di sicurezza,Catalogo,"
    "Periodo di circolazione,Descrizione retro,Provenienza,Data acquisizione,Stato conservazione,"
    "Luogo conservazione,Note,In vendita\r\n";

// A field is quoted only if it holds a comma, a quote or a line break, and quotes inside it are
// doubled: 5000 Lire "Bellini" becomes "5000 Lire ""Bellini""". Formulas, 007 and markup go out
// bare, the empty field leaves two adjoining commas, and line breaks inside a text keep their own
// form, whether LF or CR LF.
const QByteArray ExpectedAwkwardLine =
    "\"5000 Lire \"\"Bellini\"\"\",=1+1,Per\xC3\xB9,007,<b>Bellini</b> & co.,1997,\"1.250,00 \xE2\x82\xAC\","
    "156 x 70 mm,\"verde, blu\",,Trento Cionini,\"Filo \"\"metallico\"\"\",Gigante BI 80,1997-2001,Rovescio,"
    "Asta,05/03/2001,FDS,Album 1,\"riga uno\nriga due\r\nriga tre\",S\xC3\xAC\r\n";

}  // namespace

// Lets test data columns carry a pointer to a Format. The macro belongs at global scope, hence its
// place after the namespace.
Q_DECLARE_METATYPE(const Format *)

// The CSV and Excel exports of the export window: the flow of questions and
// file dialog, and the CSV file byte for byte (the Excel file's cells are read
// back by a spreadsheet program in tst_exportcalc).
class tst_ExportFormats : public QObject {
    Q_OBJECT

private slots:
    void init();

    void csvFileIsQuotedUtf8WithCrLf();
    void editedCellReachesTheCsvOnly();
    void emptyArchiveGivesTheHeaderAlone();

    // Qt Test finds the data of a test by its name plus _data, so each test run for both formats
    // needs its own slot even though they all fill the same table.
    void exportToChosenFile_data() { formats(); }
    void exportToChosenFile();
    void answeringNoAsksNothingMore_data() { formats(); }
    void answeringNoAsksNothingMore();
    void cancelledFileDialogWritesNothing_data() { formats(); }
    void cancelledFileDialogWritesNothing();
    void existingFileReplacedOnlyAfterYes_data();
    void existingFileReplacedOnlyAfterYes();
    void readOnlyFolderIsReported_data() { formats(); }
    void readOnlyFolderIsReported();
    void fullDiskKeepsEarlierFile_data() { formats(); }
    void fullDiskKeepsEarlierFile();
    void cancelledExcelExportWritesNothing_data();
    void cancelledExcelExportWritesNothing();

    void workbookIsASoundZip();

    void hintsAndTexts_data();
    void hintsAndTexts();

private:
    static void formats();
    std::unique_ptr<frmExpCartoline> openWindow();
    // Clicks the format's button with the answers already scripted.
    void clickExport(frmExpCartoline &window, const Format &format);
    QString archivePath() const { return m_dir->filePath(QStringLiteral("Collezione.nmt")); }
    QString target(const char *name) const { return m_dir->filePath(QLatin1String(name)); }

    // Replaced for each test, which removes the previous test's folder with everything in it.
    std::unique_ptr<QTemporaryDir> m_dir;
    ScriptedDialogs m_dialogs;
    RecordingShellOpener m_shell;
    // Keeps plain pointers to the two members above, which outlive the windows the tests open.
    AppContext m_context;
};

void tst_ExportFormats::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // The dialogs and the shell are shared by all tests, so leftovers of the last one have to be
    // cleared.
    m_dialogs.reset();
    m_shell.targets.clear();
    // Ends in a slash because file names are appended to it directly.
    m_context.programFolder = m_dir->path() + QLatin1Char('/');
    m_context.dialogs = &m_dialogs;
    m_context.shell = &m_shell;
}

void tst_ExportFormats::formats()
{
    QTest::addColumn<const Format *>("format");
    QTest::newRow("csv") << &Csv;
    QTest::newRow("excel") << &Excel;
}

// Tests with cards write the archive before calling this. Without an archive file the window still
// opens, with no cards.
std::unique_ptr<frmExpCartoline> tst_ExportFormats::openWindow()
{
    auto window = std::make_unique<frmExpCartoline>(m_context, archivePath(), nullptr);
    window->show();
    return window;
}

void tst_ExportFormats::clickExport(frmExpCartoline &window, const Format &format)
{
    auto *button = window.findChild<QAbstractButton *>(QLatin1String(format.button));
    // Returns from this helper alone; the caller goes on to its own checks with the test already
    // marked as failed.
    QVERIFY(button);
    button->click();
}

void tst_ExportFormats::csvFileIsQuotedUtf8WithCrLf()
{
    writeTestArchive(archivePath(), {Awkward, plainCard(QStringLiteral("Seconda"))});
    auto window = openWindow();
    const QString path = target("Elenco.csv");
    // The last answer is Yes, so the path must reach the shell; the tests that answer No expect no
    // target.
    m_dialogs.expectQuestion(Csv.exportQuestion, true).expectSaveFile(path).expectQuestion(Csv.openQuestion, true);
    clickExport(*window, Csv);
    VERIFY_DIALOGS(m_dialogs);

    // Plain texts, as the record holds them (a short field cuts its text).
    const TScheda plain = plainCard(QStringLiteral("Seconda")).record();
    QByteArray second;
    // A comma after every text, so that the sale value added below is the last column. The texts
    // hold no comma, quote or line break and need no quoting.
    for (int f = 0; f < TScheda::TextFieldCount; ++f)
        second += plain.text(TScheda::Field(f)).toUtf8() + ',';
    second += "No\r\n";
    // Compares the whole file, so a missing line or anything after the last one fails as well.
    QCOMPARE(readAll(path), ExpectedHeaderLine + ExpectedAwkwardLine + second);
    QCOMPARE(m_shell.targets, QStringList{path});
}

void tst_ExportFormats::editedCellReachesTheCsvOnly()
{
    writeTestArchive(archivePath(), {Awkward});
    // Taken before the window opens, to prove at the end that editing and exporting left the
    // archive alone.
    const QByteArray archiveBefore = readAll(archivePath());
    auto window = openWindow();
    auto *grid = window->findChild<QTableView *>(QStringLiteral("grdRecords"));

    // Still open in its editor when the button is clicked; a character the
    // archive's code page lacks is kept in the Unicode file.
    const QModelIndex note = grid->model()->index(0, ExportModel::columnNamed(u"colNote"));
    grid->setCurrentIndex(note);
    grid->edit(note);
    // The view creates the cell editor as a child of its viewport, and no other line edit is
    // expected there.
    auto *editor = grid->viewport()->findChild<QLineEdit *>();
    QVERIFY(editor);
    editor->selectAll();
    // Replaces the selected text and leaves the editor open, without Enter or a change of focus.
    // The export itself has to take over the pending text.
    editor->insert(QStringLiteral("  \u0141\u00f3d\u017a, \u03b1 "));

    const QString path = target("Elenco.csv");
    m_dialogs.expectQuestion(Csv.exportQuestion, true).expectSaveFile(path).expectQuestion(Csv.openQuestion, false);
    clickExport(*window, Csv);
    VERIFY_DIALOGS(m_dialogs);

    QByteArray expected = ExpectedAwkwardLine;
    // The spaces typed around the text are gone, while the comma inside it calls for quotes. The
    // literal is split before the d, a hex digit that \xB3 would otherwise swallow.
    expected.replace("\"riga uno\nriga due\r\nriga tre\"", "\"\xC5\x81\xC3\xB3"
                                                           "d\xC5\xBA, \xCE\xB1\"");
    QCOMPARE(readAll(path), ExpectedHeaderLine + expected);
    QCOMPARE(readAll(archivePath()), archiveBefore);
    QVERIFY(m_shell.targets.isEmpty());
}

void tst_ExportFormats::emptyArchiveGivesTheHeaderAlone()
{
    // No archive is written first, which stands for an empty one: the export still succeeds and
    // asks to open the file.
    auto window = openWindow();
    const QString path = target("Vuoto.csv");
    m_dialogs.expectQuestion(Csv.exportQuestion, true).expectSaveFile(path).expectQuestion(Csv.openQuestion, false);
    clickExport(*window, Csv);
    VERIFY_DIALOGS(m_dialogs);
    QCOMPARE(readAll(path), ExpectedHeaderLine);
}

void tst_ExportFormats::exportToChosenFile()
{
    QFETCH(const Format *, format);
    writeTestArchive(archivePath(), {Awkward});
    auto window = openWindow();
    const QString path = target(format->fileName);
    m_dialogs.expectQuestion(format->exportQuestion, true)
        .expectSaveFile(path)
        .expectQuestion(format->openQuestion, true);
    clickExport(*window, *format);
    VERIFY_DIALOGS(m_dialogs);

    QCOMPARE(m_dialogs.fileDialogs().size(), 1);
    const ScriptedDialogs::FileDialog &dialog = m_dialogs.fileDialogs().constFirst();
    QCOMPARE(dialog.caption, format->caption);
    // The dialog offers the archive's base name with the format's extension, so Collezione.nmt
    // gives Collezione.csv or Collezione.xlsx.
    QCOMPARE(dialog.offered, m_context.programFolder + QLatin1String(format->fileName));
    QCOMPARE(dialog.filter, format->filter);
    QVERIFY(readAll(path).startsWith(format->fileStart));
    QCOMPARE(m_shell.targets, QStringList{path});
    // The spreadsheet file of the program folder is not written.
    QVERIFY(!QFile::exists(target("Archivio_Banconote.xls")));
    // A finished export leaves the window open.
    QVERIFY(window->isVisible());
}

void tst_ExportFormats::answeringNoAsksNothingMore()
{
    QFETCH(const Format *, format);
    writeTestArchive(archivePath(), {Awkward});
    auto window = openWindow();
    // One answer is queued, so a further question after No would not match the script.
    m_dialogs.expectQuestion(format->exportQuestion, false);
    clickExport(*window, *format);
    VERIFY_DIALOGS(m_dialogs);
    QVERIFY(m_dialogs.fileDialogs().isEmpty());
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList{QStringLiteral("Collezione.nmt")});
}

void tst_ExportFormats::cancelledFileDialogWritesNothing()
{
    QFETCH(const Format *, format);
    writeTestArchive(archivePath(), {Awkward});
    auto window = openWindow();
    // An empty path is the answer of a cancelled file dialog. No message may follow it.
    m_dialogs.expectQuestion(format->exportQuestion, true).expectSaveFile(QString());
    clickExport(*window, *format);
    VERIFY_DIALOGS(m_dialogs);
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList{QStringLiteral("Collezione.nmt")});
    QVERIFY(m_shell.targets.isEmpty());
}

void tst_ExportFormats::existingFileReplacedOnlyAfterYes_data()
{
    QTest::addColumn<const Format *>("format");
    QTest::addColumn<bool>("replace");
    QTest::newRow("csv, kept") << &Csv << false;
    QTest::newRow("csv, replaced") << &Csv << true;
    QTest::newRow("excel, kept") << &Excel << false;
    QTest::newRow("excel, replaced") << &Excel << true;
}

void tst_ExportFormats::existingFileReplacedOnlyAfterYes()
{
    QFETCH(const Format *, format);
    QFETCH(bool, replace);
    writeTestArchive(archivePath(), {Awkward});
    const QString path = target(format->fileName);
    // Differs from the start of both formats, so a kept file cannot be mistaken for a new export.
    const QByteArray earlier = "an earlier file, longer than nothing";
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(earlier);
    // Closed before the export starts, so the bytes are on disk and no open handle gets in the
    // way.
    file.close();

    auto window = openWindow();
    // The window asks about replacing after the file dialog, once the path is known, and does so
    // with its own question.
    m_dialogs.expectQuestion(format->exportQuestion, true)
        .expectSaveFile(path)
        .expectQuestion(replaceQuestion(QLatin1String(format->fileName)), replace);
    // Only a Yes leads on to an export and so to the question about opening it.
    if (replace)
        m_dialogs.expectQuestion(format->openQuestion, false);
    clickExport(*window, *format);
    VERIFY_DIALOGS(m_dialogs);

    const QByteArray now = readAll(path);
    if (replace)
        QVERIFY(now.startsWith(format->fileStart));
    else
        QCOMPARE(now, earlier);
}

void tst_ExportFormats::readOnlyFolderIsReported()
{
    QFETCH(const Format *, format);
    writeTestArchive(archivePath(), {Awkward});
    const QString folder = m_dir->filePath(QStringLiteral("sola lettura"));
    QVERIFY(QDir().mkdir(folder));
    // Without write permission no file can be created in the folder, while read and execute still
    // let it be listed and entered.
    QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    const QString path = folder + QLatin1Char('/') + QLatin1String(format->fileName);

    auto window = openWindow();
    // The failure message ends the sequence; the question about opening the file must not follow.
    m_dialogs.expectQuestion(format->exportQuestion, true).expectSaveFile(path).expectPlain(format->failure);
    {
        // Lives for the click alone, so the checks and the change of permissions below run outside
        // it.
        const WithoutPermissionOverride asUser;
        clickExport(*window, *format);
    }
    VERIFY_DIALOGS(m_dialogs);
    QVERIFY(m_shell.targets.isEmpty());
    // Hidden entries count too, so a temporary file left behind under a dotted name would be
    // found.
    QVERIFY(QDir(folder).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
    QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
}

void tst_ExportFormats::fullDiskKeepsEarlierFile()
{
    QFETCH(const Format *, format);
    QList<TestCard> many;
    // Enough rows to pass the limit below: even with empty texts a CSV row has 20 commas, No and
    // CR LF, 24 bytes, so 200 rows make 4800 bytes against 4096.
    for (int i = 0; i < 200; ++i)
        many << plainCard(QStringLiteral("Carta %1").arg(i));
    // The archive, the earlier file and the window all come before the limit, which would
    // otherwise hit them instead of the export.
    writeTestArchive(archivePath(), many);
    const QString path = target(format->fileName);
    const QByteArray earlier = "an earlier export, to be kept whole";
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(earlier);
    file.close();

    auto window = openWindow();
    m_dialogs.expectQuestion(format->exportQuestion, true)
        .expectSaveFile(path)
        .expectQuestion(replaceQuestion(QLatin1String(format->fileName)), true)
        .expectPlain(format->failure);
    {
        // Room for a few kilobytes: the file's start fits, its rows do not.
        const FileSizeLimit disk(4096);
        // Stops the test if the limit could not be set, as the export would then succeed and the
        // failure would point at the wrong cause.
        QVERIFY(disk.active());
        clickExport(*window, *format);
    }
    VERIFY_DIALOGS(m_dialogs);
    QVERIFY(m_shell.targets.isEmpty());
    // The user agreed to the replacement, yet the old bytes must survive. This holds only if the
    // export does not touch the target until the new file is complete.
    QCOMPARE(readAll(path), earlier);
    QStringList files{QLatin1String(format->fileName), QStringLiteral("Collezione.nmt")};
    // entryList sorts by name, and the place of the exported file depends on the format:
    // Collezione.csv comes before Collezione.nmt, Collezione.xlsx after it.
    files.sort();
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), files);
}

void tst_ExportFormats::cancelledExcelExportWritesNothing_data()
{
    QTest::addColumn<bool>("earlierFile");
    // Cancelling at the end is the harder case: all rows are written, but the file must still not
    // appear or replace the earlier one.
    QTest::addColumn<bool>("beforeTheRows");  // else once every row is written
    QTest::newRow("new file, at once") << false << true;
    QTest::newRow("new file, at the end") << false << false;
    QTest::newRow("earlier file, at once") << true << true;
    QTest::newRow("earlier file, at the end") << true << false;
}

void tst_ExportFormats::cancelledExcelExportWritesNothing()
{
    QFETCH(bool, earlierFile);
    QFETCH(bool, beforeTheRows);
    const QList<TestCard> cards{Awkward, plainCard(QStringLiteral("Seconda")), plainCard(QStringLiteral("Terza"))};
    writeTestArchive(archivePath(), cards);
    const QString path = target(Excel.fileName);
    const QByteArray earlier = "an earlier workbook, to be kept whole";
    if (earlierFile) {
        // Closed and flushed when this block ends, before the window opens.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(earlier);
    }

    auto window = openWindow();
    auto *progress = window->findChild<QProgressBar *>(QStringLiteral("prgEsportazione"));
    auto *cancel = window->findChild<QAbstractButton *>(QStringLiteral("cmdAnnulla"));
    auto *csv = window->findChild<QAbstractButton *>(QLatin1String(Csv.button));
    QVERIFY(progress && cancel && csv);
    // Both controls appear for the length of an Excel export only, so they are checked before,
    // during and after it.
    QVERIFY(progress->isHidden() && cancel->isHidden());
    QCOMPARE(cancel->text(), QStringLiteral("Annulla"));
    QCOMPARE(cancel->accessibleName(), QStringLiteral("Annulla"));
    QCOMPARE(progress->accessibleName(), QStringLiteral("Avanzamento dell'esportazione"));

    // Pressed while the window shows the chosen step; no other export can start meanwhile.
    const int cancelAt = beforeTheRows ? 0 : int(cards.size());
    bool pressed = false;
    // The signal is emitted only when the value changes, so the bar must not already stand at 0
    // when the export begins; otherwise that step would go unseen and the check on pressed would
    // fail.
    connect(progress, &QProgressBar::valueChanged, this, [&](int value) {
        // Presses once, even if the bar returns to the same value later.
        if (value != cancelAt || pressed)
            return;
        pressed = true;
        QVERIFY(progress->isVisible() && cancel->isVisible() && cancel->isEnabled());
        QCOMPARE(progress->maximum(), int(cards.size()));
        QVERIFY(!csv->isEnabled());
        // This runs inside the export, which is still on the call stack; the export notices the
        // cancellation after the signal returns.
        cancel->click();
    });
    m_dialogs.expectQuestion(Excel.exportQuestion, true).expectSaveFile(path);
    // After the optional replace question nothing more is queued: a cancelled export neither
    // reports a failure nor offers to open a file.
    if (earlierFile)
        m_dialogs.expectQuestion(replaceQuestion(QLatin1String(Excel.fileName)), true);
    clickExport(*window, Excel);
    VERIFY_DIALOGS(m_dialogs);

    QVERIFY(pressed);
    QVERIFY(progress->isHidden() && cancel->isHidden());
    QVERIFY(csv->isEnabled());
    QVERIFY(m_shell.targets.isEmpty());
    QStringList files{QStringLiteral("Collezione.nmt")};
    if (earlierFile) {
        QCOMPARE(readAll(path), earlier);
        files << QLatin1String(Excel.fileName);
    }
    // Includes hidden files, so an unfinished temporary file would show. The list needs no
    // sorting, since Collezione.nmt comes before Collezione.xlsx.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden), files);
}

// A sheet large enough to be deflated in many pieces: a zip reader's checksum
// test passes on every part, no part needs the Zip64 extensions, and the sheet
// holds every row.
void tst_ExportFormats::workbookIsASoundZip()
{
    constexpr int Cards = 3000;
    QList<TestCard> cards;
    for (int n = 1; n <= Cards; ++n)
        cards << plainCard(QStringLiteral("Scheda %1").arg(n));
    writeTestArchive(archivePath(), cards);
    // Fills the model and calls the writer directly, with no window, dialogs or progress in
    // between.
    ExportModel grid;
    grid.fill(archivePath(), ArchiveOpening::ForReading);
    const QString path = target("Grande.xlsx");
    QVERIFY(XlsxExportFile::write(path, grid));

    // testzip() gives None when each part's checksum matches, or else the name of the first bad
    // part. The highest version needed to extract is 20 for plain deflate and would be 45 with
    // Zip64. The last two lines count the sheet's rows and read the first cell of the last one,
    // stored as inline text.
    const QString check = QStringLiteral(
        "import sys, zipfile, xml.etree.ElementTree as tree\n"
        "book = zipfile.ZipFile(sys.argv[1])\n"
        "print(book.testzip(), max(part.extract_version for part in book.infolist()))\n"
        "ns = {'m': 'http://schemas.openxmlformats.org/spreadsheetml/2006/main'}\n"
        "rows = tree.fromstring(book.read('xl/worksheets/sheet1.xml')).findall('m:sheetData/m:row', ns)\n"
        "print(len(rows), rows[-1].find('m:c/m:is/m:t', ns).text)\n");
    QProcess python;
    python.start(QStringLiteral("python3"), {QStringLiteral("-c"), check, path});
    // False as well when python3 cannot be started, so this test needs it installed.
    QVERIFY(python.waitForFinished(60000));
    // Compared before the output, so that a Python error shows its own message in the test report.
    QCOMPARE(python.readAllStandardError(), QByteArray());
    // 3000 cards and the caption row make 3001 rows, and the first field of the last card is
    // Scheda 3000 followed by field number 1.
    QCOMPARE(python.readAllStandardOutput(), QByteArray("None 20\n3001 Scheda 3000 1\n"));
}

void tst_ExportFormats::hintsAndTexts_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("hint");
    QTest::newRow("csv") << "cmdEsportaCsv"
                         << "Esporta CSV"
                         << "Esporta l'archivio in un file CSV, testo con i campi separati da virgole.";
    QTest::newRow("excel") << "cmdEsportaExcel"
                           << "Esporta Excel"
                           << "Esporta l'archivio in una cartella di lavoro di Excel (.xlsx).";
}

void tst_ExportFormats::hintsAndTexts()
{
    QFETCH(QString, control);
    QFETCH(QString, text);
    QFETCH(QString, hint);
    auto window = openWindow();
    auto *panInfo = window->findChild<QLabel *>(QStringLiteral("panInfo"));
    auto *command = window->findChild<QAbstractButton *>(control);
    QVERIFY(command);
    QCOMPARE(command->text(), text);
    // Tab reaches it; a click does not take the focus from the cell being typed into.
    QCOMPARE(command->focusPolicy(), Qt::TabFocus);

    QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    // Sent directly to the widget, so the test does not depend on where the real mouse pointer is.
    QApplication::sendEvent(command, &enter);
    QCOMPARE(panInfo->text(), hint);
    // In a table the viewport receives the mouse events, not the view itself. Entering it has to
    // clear the hint.
    QApplication::sendEvent(window->findChild<QTableView *>(QStringLiteral("grdRecords"))->viewport(), &enter);
    QCOMPARE(panInfo->text(), QString());
}

QTEST_MAIN(tst_ExportFormats)
#include "tst_exportformats.moc"
