/*
 * Tests importing a CSV file into the archive Lire.nmt through the import window: a file is
 * written to a temporary folder, chosen, previewed and imported, and the archive is then read back
 * from disk. The window works on another thread, so a click returns before its effect is complete:
 * settle() waits for a file to be read, and QTRY_VERIFY on m_dialogs.done() for an import to end.
 * Answers to dialogs are queued before the click that leads to them. Unlike the window, the
 * dialogs are not dealt with in cleanup(), so the tests check them themselves.
 */
#include "collection/frmImportaSchede.h"
#include "import/ImportPreviewModel.h"
#include "shell/frmApriCatalogo.h"
#include "storage/CardPhotos.h"
#include "storage/TArchivio.h"
#include "storage/TScheda.h"
#include "support/ArchiveCards.h"
#include "support/RecordingShellOpener.h"
#include "support/ScriptedDialogs.h"
#include "support/TestFiles.h"
#include "ui/AppContext.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QStringListModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#ifdef Q_OS_LINUX
#include "support/FileSizeLimit.h"
#include "support/WithoutPermissionOverride.h"
#endif

using Icon = Dialogs::Icon;

namespace {
// The text gives no number of rows, so it serves for all the imports here. «Lire» is the title
// that openWindow() passes to the window.
const QString Question = QStringLiteral(
    "Le schede del file saranno aggiunte in fondo all'archivio «Lire»; subito dopo l'importazione si potranno "
    "togliere con \"Annulla importazione\".\r\n\r\nSi conferma l'importazione?");
const QString ImportEmptyList =
    QStringLiteral("Attenzione: l'elenco non contiene nessun archivio in cui importare le schede.");
const QString ImportNoSelection = QStringLiteral(
    "Attenzione: selezionare dall'elenco l'archivio in cui importare le schede prima di premere il pulsante "
    "Importa schede.");
// The unusual "\n\r\n\r" belongs to the text and is compared character by character. When an
// import breaks off, its outcome follows in the same dialog after the same separator.
const QString Access = QStringLiteral(
    "Attenzione: il sistema non permette di accedere all'archivio.\n\r\n\rAccertarsi di possedere i privilegi di "
    "scrittura nella cartella di installazione del programma.");

// A header and rows "Banconota first" to "Banconota last".
QByteArray banknoteRows(int first, int last)
{
    QByteArray content("Denominazione,Anno\n");
    for (int n = first; n <= last; ++n)
        content += "Banconota " + QByteArray::number(n) + ",1970\n";
    return content;
}

// What cardsIn() must give back after banknoteRows() with the same range has been imported, each
// field as "name=value" in the order of the card.
QList<QStringList> banknoteCards(int first, int last)
{
    QList<QStringList> cards;
    for (int n = first; n <= last; ++n)
        cards << QStringList{QStringLiteral("Denominazione=Banconota %1").arg(n), QStringLiteral("Anno=1970")};
    return cards;
}

// The complete notice of an import that reached its end. One card takes the singular, "1 scheda
// aggiunta", and other numbers the plural. The second paragraph is added when rows were flagged.
QString done(int cards, bool problems = false)
{
    const QString added =
        cards == 1 ? QStringLiteral("1 scheda aggiunta") : QStringLiteral("%1 schede aggiunte").arg(cards);
    return QStringLiteral("Importazione completata: %1 all'archivio «Lire».").arg(added)
           + (problems ? QStringLiteral("\r\n\r\nLe righe segnalate sono elencate nella finestra.") : QString());
}

// The longest wait between two ticks of a timer of the window's thread, from
// the start until told to stop.
class TickGaps {
public:
    // A thread that is kept busy cannot deliver timer events, so a long wait between ticks shows
    // how long the window was frozen. With the thread free the gaps stay near 5 ms; held for 300
    // ms, it leaves one of about 300.
    TickGaps()
    {
        m_timer.setInterval(5);
        // restart() returns the time since the last tick and begins counting the next gap in the
        // same call.
        QObject::connect(&m_timer, &QTimer::timeout,
                         [this] { m_longest = std::max(m_longest, m_sinceLast.restart()); });
        // Started before the timer, so that the wait for the first tick is measured too.
        m_sinceLast.start();
        m_timer.start();
    }
    // Ends the measurement. The time since the last tick counts as well: a thread blocked right up
    // to this call had no chance to record that wait with a tick.
    qint64 longestMs()
    {
        m_timer.stop();
        return std::max(m_longest, m_sinceLast.elapsed());
    }

private:
    QTimer m_timer;
    QElapsedTimer m_sinceLast;
    qint64 m_longest = 0;
};

}  // namespace

class tst_ImportWindow : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void catalogueOpensTheWindowForTheSelectedArchive();
    void importsWhatThePreviewShows();
    void delimiterChosenByTheUser();
    void aFieldFillsOneColumn();
    void noColumnChosen();
    void unusableFile_data();
    void unusableFile();
    void stopKeepsTheCardsAppended();
    void refusedArchive();
    void fullDiskSaysWhichRowsWentIn_data();
    void fullDiskSaysWhichRowsWentIn();
    void windowKeepsTurning_data();
    void windowKeepsTurning();
    void encodingChosenByTheUser();
    void columnsRememberedForTheSameHeaders();
    void rowsRepeatingCardsAskedOnce_data();
    void rowsRepeatingCardsAskedOnce();
    void undoTheImport_data();
    void undoTheImport();
    void problemListCopiedAndSaved();

private:
    // Only the path: the file is absent until a test writes it or an import creates it, which the
    // tests on refused files make use of.
    QString archivePath() const { return m_context.path(QStringLiteral("Lire.nmt")); }
    QString writeFile(const QByteArray &content);
    // A window for Lire.nmt, shown.
    void openWindow();
    // The same with the file chosen through its button, read.
    void openWithFile(const QByteArray &content);
    // Waits until the window is done with what its thread was doing.
    void settle();
    // Stops the whole program on a wrong name or type. QVERIFY is no help here, as it returns
    // without a value and this function has to return one.
    template <class W>
    W *child(const char *name)
    {
        W *w = m_window->findChild<W *>(QLatin1String(name));
        if (!w)
            qFatal("no control %s", name);
        return w;
    }
    // Columns count from 1 and the name has two digits: column(2) is "cboCampo02". The box is
    // looked up at each call because the number of columns changes with the file and the
    // separator.
    QComboBox *column(int n)
    {
        return child<QComboBox>(qPrintable(QStringLiteral("cboCampo%1").arg(n, 2, 10, QLatin1Char('0'))));
    }
    // Reads the list from the model behind the view, which has to be a QStringListModel for the
    // cast to succeed.
    QStringList problems()
    {
        return qobject_cast<QStringListModel *>(child<QListView>("lstProblemi")->model())->stringList();
    }

    std::unique_ptr<QTemporaryDir> m_dir;
    ScriptedDialogs m_dialogs;
    RecordingShellOpener m_shell;
    AppContext m_context;
    // Declared last and so destroyed first, while the context, the dialogs and the folder it uses
    // still exist.
    std::unique_ptr<frmImportaSchede> m_window;
};

// A new folder for each test and data row, so no archive is left over from the one before. The
// path ends with a slash, as the context is given a folder to which file names are added.
void tst_ImportWindow::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_dialogs.reset();
    m_context = AppContext{m_dir->path() + QLatin1Char('/'), &m_dialogs, &m_shell};
}

// Closes the window before the next init() replaces m_dir and so deletes the folder in which the
// window works.
void tst_ImportWindow::cleanup()
{
    m_window.reset();
}

// Uses the same name each time, so a second call overwrites the first file. The name matters to
// the tests: the window shows it, and the file offered for the problem list begins with it.
QString tst_ImportWindow::writeFile(const QByteArray &content)
{
    const QString path = m_dir->filePath(QStringLiteral("schede.csv"));
    TestFiles::write(path, content);
    return path;
}

// Does not need the archive to exist. Waiting for the window to be exposed makes sure that the
// mouse clicks which follow reach it.
void tst_ImportWindow::openWindow()
{
    m_window = std::make_unique<frmImportaSchede>(m_context, archivePath(), QStringLiteral("Lire"), nullptr);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

// The usual start of a test. The file is queued before the click because the open dialog is asked
// for during it, and settle() must come before any look at the preview or the columns.
void tst_ImportWindow::openWithFile(const QByteArray &content)
{
    openWindow();
    m_dialogs.expectOpenFile(writeFile(content));
    QTest::mouseClick(child<QPushButton>("btnSfoglia"), Qt::LeftButton);
    settle();
}

// The "Sfoglia" button is disabled while the window is at work, so being enabled again is the sign
// that it has finished. The wait keeps handling events, without which the results of the other
// thread would not arrive. It lasts up to a minute for the very large files.
void tst_ImportWindow::settle()
{
    QTRY_VERIFY_WITH_TIMEOUT(child<QPushButton>("btnSfoglia")->isEnabled(), 60000);
}

// Presses the same button in three states: no archive in the list, archives but none selected, and
// Lire.nmt selected. Only the last opens the import window.
void tst_ImportWindow::catalogueOpensTheWindowForTheSelectedArchive()
{
    frmApriCatalogo catalogue(m_context);
    catalogue.show();
    QVERIFY(QTest::qWaitForWindowExposed(&catalogue));
    auto *btnImportaSchede = catalogue.findChild<QPushButton *>(QStringLiteral("btnImportaSchede"));
    QVERIFY(btnImportaSchede);

    m_dialogs.expectNotice(Icon::Warning, ImportEmptyList);
    QTest::mouseClick(btnImportaSchede, Qt::LeftButton);
    VERIFY_DIALOGS(m_dialogs);

    // Empty files are enough, as the catalogue lists the archives by name.
    TestFiles::write(archivePath(), {});
    TestFiles::write(m_context.path(QStringLiteral("Marchi.nmt")), {});
    // The archives were written while the catalogue was open. Showing it again is what makes it
    // read the folder anew.
    catalogue.hide();
    catalogue.show();
    m_dialogs.expectNotice(Icon::Warning, ImportNoSelection);
    QTest::mouseClick(btnImportaSchede, Qt::LeftButton);
    VERIFY_DIALOGS(m_dialogs);

    auto *lstFiles = catalogue.findChild<QListWidget *>(QStringLiteral("lstFiles"));
    lstFiles->setCurrentRow(0);
    QCOMPARE(lstFiles->currentItem()->text(), QStringLiteral("Lire.nmt"));
    QString instructions;
    // Set up before the click, which does not return while the modal window is open. The timer may
    // fire before that window is active, hence the wait. The label is read before the click on
    // "Chiudi", since the window does not outlive its closing.
    QTimer::singleShot(0, this, [&] {
        QTRY_VERIFY(qobject_cast<frmImportaSchede *>(QApplication::activeModalWidget()));
        QWidget *window = QApplication::activeModalWidget();
        QCOMPARE(window->windowTitle(), QStringLiteral(" Importa schede"));
        instructions = window->findChild<QLabel *>(QStringLiteral("lblIstruzioni"))->text();
        QTest::mouseClick(window->findChild<QPushButton *>(QStringLiteral("btnChiudi")), Qt::LeftButton);
    });
    QTest::mouseClick(btnImportaSchede, Qt::LeftButton);
    // Still empty if the function above gave up early, so this also fails when the window did not
    // open.
    QVERIFY(instructions.contains(QStringLiteral("«Lire»")));
    // The window is gone with its close, and the catalogue is as it was.
    QVERIFY(catalogue.findChildren<frmImportaSchede *>().isEmpty());
    QVERIFY(catalogue.isVisible());
    VERIFY_DIALOGS(m_dialogs);
}

// Follows one file from recognition to archive: encoding and separator, the field proposed for
// each column, a change made by hand, the preview, the cards written and the rows flagged.
void tst_ImportWindow::importsWhatThePreviewShows()
{
    // Windows-1252, semicolons, the export's column titles, an unknown column.
    QByteArray content =
        QString::fromUtf8("Denominazione banconota;Colore;Anno emissione;Valore stimato;Stato conservazione;"
                          "Luogo conservazione;In vendita\r\n"
                          "1000 Lire;rosso;1969;12,5;Fior di conio;Album 1;Sì\r\n"
                          "50 Franchi;verde;1976;3;Buono;Album 2;forse\r\n")
            .toLatin1();
    openWithFile(content);
    VERIFY_DIALOGS(m_dialogs);
    QVERIFY(child<QLineEdit>("txtFile")->text().endsWith(QStringLiteral("schede.csv")));
    QCOMPARE(child<QComboBox>("cboCodifica")->currentText(), QStringLiteral("Windows-1252"));
    QCOMPARE(child<QComboBox>("cboSeparatore")->currentText(), QStringLiteral("Punto e virgola ( ; )"));

    // Titles need not be identical to the field's: "Anno emissione" is taken for "Anno di
    // emissione". "Colore" corresponds to no field, and its column starts as ignored.
    const QStringList expectedChoices{
        "Denominazione banconota", "(ignora)",  "Anno di emissione", "Valore stimato", "Stato di conservazione",
        "Luogo di conservazione",  "In vendita"};
    for (int c = 0; c < expectedChoices.size(); ++c)
        QCOMPARE(column(c + 1)->currentText(), expectedChoices[c]);

    // The unknown column is put into the notes.
    column(2)->setCurrentIndex(column(2)->findText(QStringLiteral("Note")));
    const QAbstractItemModel *preview = child<QTableView>("grdAnteprima")->model();
    QCOMPARE(preview->rowCount(), 2);
    QCOMPARE(preview->columnCount(), 7);
    QCOMPARE(preview->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Colore\n→ Note"));
    QCOMPARE(preview->headerData(0, Qt::Vertical).toInt(), 2);
    QCOMPARE(preview->index(1, 6).data().toString(), QStringLiteral("forse"));

    m_dialogs.expectQuestion(Question, true)
        .expectNotice(Icon::Information, QStringLiteral("Importazione completata: 2 schede aggiunte all'archivio "
                                                        "«Lire».\r\n\r\nLe righe segnalate sono elencate nella "
                                                        "finestra."));
    QTest::mouseClick(child<QPushButton>("btnImporta"), Qt::LeftButton);
    QTRY_VERIFY(m_dialogs.done());
    // Amounts are written with two decimals: 12,5 becomes 12,50 and 3 becomes 3,00. "forse" is
    // neither yes nor no, so the second card has no InVendita, and the row is flagged without
    // being left out.
    QCOMPARE(cardsIn(archivePath()),
             (QList<QStringList>{{"Denominazione=1000 Lire", "Anno=1969", "Valore=12,50", "Stato=Fior di conio",
                                  "Luogo=Album 1", "Note=rosso", "InVendita=Sì"},
                                 {"Denominazione=50 Franchi", "Anno=1976", "Valore=3,00", "Stato=Buono",
                                  "Luogo=Album 2", "Note=verde"}}));
    QCOMPARE(problems(), QStringList{QStringLiteral("Riga 3: «forse» non vale Sì o No per «In vendita»: la scheda "
                                                    "è importata come non in vendita")});
    QCOMPARE(child<QLabel>("lblEsito")->text(), QStringLiteral("Schede aggiunte: 2 — righe segnalate: 1"));
    QCOMPARE(child<QProgressBar>("prgImporta")->value(), child<QProgressBar>("prgImporta")->maximum());
    // The same file is not offered twice.
    QVERIFY(!child<QPushButton>("btnImporta")->isEnabled());
    // The window has let go of the file: importing it again takes a new choice, which guards
    // against adding the same cards twice by a second click.
    QVERIFY(child<QLineEdit>("txtFile")->text().isEmpty());
    QVERIFY(child<QPushButton>("btnChiudi")->isEnabled());
}

// The titles contain one comma and one semicolon, so either separator gives two columns. The comma
// is proposed, and the test then chooses the others by hand.
void tst_ImportWindow::delimiterChosenByTheUser()
{
    openWithFile("Denominazione,Paese;Anno\n1000 Lire,Italia;1969\n");
    QCOMPARE(child<QComboBox>("cboSeparatore")->currentText(), QStringLiteral("Virgola ( , )"));
    // The same pointer is used after both changes of separator, so the window has to refill its
    // model and not put another in its place.
    const QAbstractItemModel *preview = child<QTableView>("grdAnteprima")->model();
    QCOMPARE(preview->columnCount(), 2);
    QCOMPARE(column(1)->currentText(), QStringLiteral("Denominazione banconota"));
    QCOMPARE(column(2)->currentText(), QStringLiteral("(ignora)"));

    // Chooses the semicolon. The first title becomes "Denominazione,Paese", which is no field, and
    // the second "Anno", which is: the choices made for the comma must not carry over.
    child<QComboBox>("cboSeparatore")->setCurrentIndex(1);
    settle();
    QCOMPARE(preview->columnCount(), 2);
    QCOMPARE(preview->index(0, 0).data().toString(), QStringLiteral("1000 Lire,Italia"));
    QCOMPARE(column(1)->currentText(), QStringLiteral("(ignora)"));
    QCOMPARE(column(2)->currentText(), QStringLiteral("Anno di emissione"));
    QVERIFY(!m_window->findChild<QComboBox *>(QStringLiteral("cboCampo03")));

    // This separator does not occur in the file, so each line is a single cell.
    child<QComboBox>("cboSeparatore")->setCurrentIndex(2);
    settle();
    QCOMPARE(preview->columnCount(), 1);
    VERIFY_DIALOGS(m_dialogs);
}

// A field belongs to one column at most. Giving "Paese di emissione" to a second column takes it
// from the first, and the window has to say so and update the titles of the preview.
void tst_ImportWindow::aFieldFillsOneColumn()
{
    openWithFile("Paese,Serie,Colore\nItalia,A 123,rosso\n");
    QCOMPARE(column(1)->currentText(), QStringLiteral("Paese di emissione"));
    column(3)->setCurrentIndex(column(3)->findText(QStringLiteral("Paese di emissione")));
    QCOMPARE(column(1)->currentText(), QStringLiteral("(ignora)"));
    // The column it left may be out of sight: the window says where the field went.
    QCOMPARE(child<QLabel>("lblAvvisoColonne")->text(),
             QStringLiteral("«Paese di emissione» è passato dalla colonna «Paese» alla colonna «Colore»: la colonna "
                            "«Paese» ora è ignorata."));
    QCOMPARE(column(3)->currentText(), QStringLiteral("Paese di emissione"));
    const QAbstractItemModel *preview = child<QTableView>("grdAnteprima")->model();
    QCOMPARE(preview->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Paese\n(ignora)"));

    m_dialogs.expectQuestion(Question, true)
        .expectNotice(Icon::Information, QStringLiteral("Importazione completata: 1 scheda aggiunta all'archivio "
                                                        "«Lire»."));
    QTest::mouseClick(child<QPushButton>("btnImporta"), Qt::LeftButton);
    QTRY_VERIFY(m_dialogs.done());
    // Paese comes from the column "Colore", so it holds "rosso". "Italia" is in no field, its
    // column having become ignored.
    QCOMPARE(cardsIn(archivePath()), (QList<QStringList>{{"Paese=rosso", "Serie=A 123"}}));
}

// With all the columns ignored the window warns before asking anything. With one chosen it asks,
// and a no must leave things as they were: no archive created and the file still ready to import.
void tst_ImportWindow::noColumnChosen()
{
    openWithFile("Colore,Forma\nrosso,tonda\n");
    m_dialogs.expectNotice(Icon::Warning,
                           QStringLiteral("Attenzione: nessuna colonna del file è associata a un campo della scheda."));
    QTest::mouseClick(child<QPushButton>("btnImporta"), Qt::LeftButton);
    VERIFY_DIALOGS(m_dialogs);

    // Answering No to the question writes nothing either.
    column(2)->setCurrentIndex(column(2)->findText(QStringLiteral("Note")));
    m_dialogs.expectQuestion(Question, false);
    QTest::mouseClick(child<QPushButton>("btnImporta"), Qt::LeftButton);
    VERIFY_DIALOGS(m_dialogs);
    QVERIFY(!QFile::exists(archivePath()));
    QVERIFY(child<QPushButton>("btnImporta")->isEnabled());
}

void tst_ImportWindow::unusableFile_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("message");

    QTest::newRow("empty") << QByteArray() << QStringLiteral("Attenzione: il file selezionato è vuoto.");
    // The length is given because the bytes include zeros: built from the literal alone, the array
    // would end at the first of them.
    QTest::newRow("not text") << QByteArray("PK\x03\x04\x14\0\x06\0", 8)
                              << QStringLiteral(
                                     "Attenzione: il file selezionato non è un file di testo in formato CSV.");
    QTest::newRow("header only") << QByteArray("Denominazione,Paese\r\n")
                                 << QStringLiteral("Attenzione: il file selezionato contiene soltanto la riga delle "
                                                   "intestazioni: non ci sono schede da importare.");
}

// After a refusal the window must look as if no file had been chosen: empty name, no preview
// columns, import disabled. That no archive appears shows that choosing a file does not touch the
// disk.
void tst_ImportWindow::unusableFile()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, message);
    openWindow();
    m_dialogs.expectOpenFile(writeFile(content)).expectNotice(Icon::Warning, message);
    QTest::mouseClick(child<QPushButton>("btnSfoglia"), Qt::LeftButton);
    settle();
    VERIFY_DIALOGS(m_dialogs);
    QVERIFY(child<QLineEdit>("txtFile")->text().isEmpty());
    QCOMPARE(child<QTableView>("grdAnteprima")->model()->columnCount(), 0);
    QVERIFY(!child<QPushButton>("btnImporta")->isEnabled());
    QVERIFY(!QFile::exists(archivePath()));

    // A file that cannot be read at all says so too.
    m_dialogs.expectOpenFile(m_dir->filePath(QStringLiteral("missing.csv")))
        .expectNotice(Icon::Warning, QStringLiteral("Attenzione: non è possibile leggere il file selezionato."));
    // The path queued is of a file that was not written, so it is reading it that fails, not what
    // it contains.
    QTest::mouseClick(child<QPushButton>("btnSfoglia"), Qt::LeftButton);
    settle();
    VERIFY_DIALOGS(m_dialogs);
    QVERIFY(!QFile::exists(archivePath()));
}

// Checks that a stop takes effect between batches: of five batches of rows exactly one is in the
// archive, in the order of the file, and the notice gives the same number.
void tst_ImportWindow::stopKeepsTheCardsAppended()
{
    QByteArray content("Denominazione,Anno\n");
    for (int n = 1; n <= 5 * frmImportaSchede::BatchRows; ++n)
        content += "Banconota " + QByteArray::number(n) + ",1970\n";
    openWithFile(content);

    // "Annulla" is pressed as soon as the first batch shows.
    auto *progress = child<QProgressBar>("prgImporta");
    // A value above 0 means that a batch has been written. The check that "Annulla" is enabled
    // keeps later changes of the bar from pressing it again.
    connect(progress, &QProgressBar::valueChanged, this, [this](int value) {
        auto *btnAnnulla = child<QPushButton>("btnAnnulla");
        if (value > 0 && btnAnnulla->isEnabled())
            QTest::mouseClick(btnAnnulla, Qt::LeftButton);
    });
    const int batch = frmImportaSchede::BatchRows;
    m_dialogs.expectQuestion(Question, true)
        .expectNotice(Icon::Information,
                      QStringLiteral("Importazione interrotta: le %1 schede già aggiunte all'archivio «Lire» restano "
                                     "in archivio.")
                          .arg(batch));
    QTest::mouseClick(child<QPushButton>("btnImporta"), Qt::LeftButton);
    // The import may already be over when the click returns, so each check accepts that too.
    // Otherwise "Annulla" must be available and the window must not be closable while it writes.
    QVERIFY(child<QPushButton>("btnAnnulla")->isEnabled() || m_dialogs.done());
    QVERIFY(!child<QPushButton>("btnChiudi")->isEnabled() || m_dialogs.done());
    QTRY_VERIFY(m_dialogs.done());

    const QList<QStringList> cards = cardsIn(archivePath());
    QCOMPARE(cards.size(), batch);
    for (int n = 0; n < batch; ++n)
        QCOMPARE(cards[n].first(), QStringLiteral("Denominazione=Banconota %1").arg(n + 1));
    QVERIFY(!child<QPushButton>("btnAnnulla")->isEnabled());
    QVERIFY(child<QPushButton>("btnChiudi")->isEnabled());
}

// The archive exists but may only be read. The import has to fail on its first card, name row 2,
// the first after the titles, as the one to start again from, and leave the existing card byte for
// byte as it was.
void tst_ImportWindow::refusedArchive()
{
#ifdef Q_OS_LINUX
    TScheda card;
    card.setText(TScheda::Denominazione, u"Esistente");
    TestFiles::write(archivePath(), card.bytes());
    QVERIFY(QFile::setPermissions(archivePath(), QFileDevice::ReadOwner));
    // Needed from here on, as the test depends on the read-only permission being obeyed.
    WithoutPermissionOverride asUser;

    openWithFile("Denominazione\n1000 Lire\n");
    m_dialogs.expectQuestion(Question, true)
        .expectNotice(Icon::Error, Access
                                       + QStringLiteral("\n\r\n\rImportazione interrotta: nessuna scheda è stata "
                                                        "aggiunta all'archivio «Lire». La riga 2 del file e le "
                                                        "seguenti non sono state importate."));
    QTest::mouseClick(child<QPushButton>("btnImporta"), Qt::LeftButton);
    QTRY_VERIFY(m_dialogs.done());
    QCOMPARE(TestFiles::read(archivePath()), card.bytes());
    // No card went in, yet one row is flagged: the one at which writing failed.
    QCOMPARE(child<QLabel>("lblEsito")->text(), QStringLiteral("Schede aggiunte: 0 — righe segnalate: 1"));
#else
    QSKIP("needs Linux permissions");
#endif
}

// The rows stop the import early in a batch, later in a batch and after a whole batch. With k
// cards written the last good one is on line k + 1, so the line to start again from is k + 2: 1
// gives 3, 11 gives 13.
void tst_ImportWindow::fullDiskSaysWhichRowsWentIn_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<qint64>("room");  // free bytes after the existing card
    QTest::addColumn<int>("fitting");  // whole cards that room takes
    QTest::addColumn<QString>("outcome");

    const qint64 record = TScheda::RecordSize;
    const int batch = frmImportaSchede::BatchRows;
    QTest::newRow("three rows, 4 KiB free")
        << 3 << qint64(4096) << 1
        << QStringLiteral("Importazione interrotta: la scheda già aggiunta all'archivio «Lire» resta in archivio. La "
                          "riga 3 del file e le seguenti non sono state importate.");
    QTest::newRow("one batch, 40 KiB free")
        << batch << qint64(40960) << 11
        << QStringLiteral("Importazione interrotta: le 11 schede già aggiunte all'archivio «Lire» restano in "
                          "archivio. La riga 13 del file e le seguenti non sono state importate.");
    // The room is 20 cards more than a batch and 100 bytes over. Those bytes cannot hold another
    // card, so a piece of one must not be left at the end of the archive.
    QTest::newRow("full in the second batch")
        << batch + 50 << (batch + 20) * record + 100 << batch + 20
        << QStringLiteral("Importazione interrotta: le %1 schede già aggiunte all'archivio «Lire» restano in "
                          "archivio. La riga %2 del file e le seguenti non sono state importate.")
               .arg(batch + 20)
               .arg(batch + 22);
}

// A limit on the size of the file takes the place of a full disk. The test checks that only whole
// cards remain and that the row named in the message is the right one to go on from.
void tst_ImportWindow::fullDiskSaysWhichRowsWentIn()
{
#ifdef Q_OS_LINUX
    QFETCH(int, rows);
    QFETCH(qint64, room);
    QFETCH(int, fitting);
    QFETCH(QString, outcome);
    TScheda card;
    card.setText(TScheda::Denominazione, u"Esistente");
    card.setForSale(false);
    TestFiles::write(archivePath(), card.bytes());

    openWithFile(banknoteRows(1, rows));
    m_dialogs.expectQuestion(Question, true).expectNotice(Icon::Error, Access + QStringLiteral("\n\r\n\r") + outcome);
    {
        // The limit is for the whole file, so the card already in it is added to the room. The
        // block ends it before the second import, which needs the space.
        const FileSizeLimit disk(card.bytes().size() + room);
        QVERIFY(disk.active());
        QTest::mouseClick(child<QPushButton>("btnImporta"), Qt::LeftButton);
        QTRY_VERIFY(m_dialogs.done());
    }
    const QByteArray archive = TestFiles::read(archivePath());
    // The size is an exact number of records, the existing card and those that fitted, so nothing
    // of the failed card is left.
    QCOMPARE(archive.size(), (1 + fitting) * TScheda::RecordSize);
    QCOMPARE(archive.left(TScheda::RecordSize), card.bytes());
    QCOMPARE(cardsIn(archivePath()), QList<QStringList>{{"Denominazione=Esistente"}} + banknoteCards(1, fitting));
    const int leftOut = fitting + 2;
    QCOMPARE(child<QLabel>("lblEsito")->text(),
             QStringLiteral("Schede aggiunte: %1 — righe segnalate: 1").arg(fitting));
    QCOMPARE(problems(), QStringList{QStringLiteral("Riga %1: la scheda non è stata scritta nell'archivio: questa "
                                                    "riga e le seguenti non sono state importate (schede aggiunte: "
                                                    "%2)")
                                         .arg(leftOut)
                                         .arg(fitting)});

    // Room again: the rows from the one named on, chosen anew, go in once.
    m_dialogs.expectOpenFile(writeFile(banknoteRows(leftOut - 1, rows)))
        .expectQuestion(Question, true)
        .expectNotice(Icon::Information, QStringLiteral("Importazione completata: %1 schede aggiunte all'archivio "
                                                        "«Lire».")
                                             .arg(rows - fitting));
    QTest::mouseClick(child<QPushButton>("btnSfoglia"), Qt::LeftButton);
    settle();
    QTest::mouseClick(child<QPushButton>("btnImporta"), Qt::LeftButton);
    QTRY_VERIFY(m_dialogs.done());
    // The two imports together give each row once: a wrong line number in the message would show
    // here as a missing or repeated card.
    QCOMPARE(cardsIn(archivePath()), QList<QStringList>{{"Denominazione=Esistente"}} + banknoteCards(1, rows));
#else
    QSKIP("needs Linux resource limits");
#endif
}

// Two ways for a file to be slow: one cell of over ten million characters, which cannot be divided
// by lines, and a header followed by 999,999 short rows.
void tst_ImportWindow::windowKeepsTurning_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("cards");  // imported before "Annulla", or all of them
    QTest::addColumn<QString>("outcome");

    QTest::newRow("a cell of ten megabytes")
        << QByteArray("Denominazione,Note,Valore\n1000 Lire,\"") + QByteArray(10 << 20, 'x') + "\",\"1.250,00\"\n"
        << 1 << done(1, true);
    QByteArray lines("Denominazione,Anno,Valore\n");
    // A row takes at most 28 bytes, so the whole text stays under 28 MB. Reserving more than that
    // at once avoids moving it as it grows.
    lines.reserve(32 << 20);
    for (int n = 1; n < 1000000; ++n)
        lines += "Banconota " + QByteArray::number(n) + ",1970,12.50\n";
    QTest::newRow("a million lines")
        << lines << frmImportaSchede::BatchRows
        << QStringLiteral("Importazione interrotta: le %1 schede già aggiunte all'archivio «Lire» restano in archivio.")
               .arg(frmImportaSchede::BatchRows);
}

// Measures how long the window's thread is held while a large file is read and imported. The file
// with many rows is stopped after its first batch; the other has a single card and runs to its
// end.
void tst_ImportWindow::windowKeepsTurning()
{
    QFETCH(QByteArray, content);
    QFETCH(int, cards);
    QFETCH(QString, outcome);
    openWindow();
    const QString file = writeFile(content);
    content.clear();
    // "Annulla" once the cards come in, after the file is read through for its amounts.
    auto *progress = child<QProgressBar>("prgImporta");
    // The bar also moves while the amounts are read through, so the label is checked to be sure
    // that cards are being added. Leaving out the maximum keeps the import of a single card from
    // being cancelled just as it finishes.
    connect(progress, &QProgressBar::valueChanged, this, [this, progress](int value) {
        auto *btnAnnulla = child<QPushButton>("btnAnnulla");
        if (value > 0 && value < progress->maximum() && btnAnnulla->isEnabled()
            && child<QLabel>("lblEsito")->text().startsWith(QStringLiteral("Schede aggiunte")))
            QTest::mouseClick(btnAnnulla, Qt::LeftButton);
    });

    // Counts from before the file is chosen, so reading it and importing it are both measured.
    TickGaps ticks;
    m_dialogs.expectOpenFile(file).expectQuestion(Question, true).expectNotice(Icon::Information, outcome);
    QTest::mouseClick(child<QPushButton>("btnSfoglia"), Qt::LeftButton);
    settle();
    // The preview holds at most ImportPreviewModel::Rows rows, however long the file is.
    QCOMPARE(child<QTableView>("grdAnteprima")->model()->rowCount(), std::min(cards, ImportPreviewModel::Rows));
    QTest::mouseClick(child<QPushButton>("btnImporta"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(m_dialogs.done(), 120000);
    // Taken before the archive is read back, as cardsIn() runs on this same thread and would count
    // as a delay of the window.
    const qint64 longest = ticks.longestMs();
    VERIFY_DIALOGS(m_dialogs);
    // Reading on the window's thread held it for 10 to 44 s; a machine busy
    // with other work can hold any thread for a few hundred milliseconds.
    QVERIFY2(longest < 1000, qPrintable(QStringLiteral("the window stood still for %1 ms").arg(longest)));
    const QList<QStringList> imported = cardsIn(archivePath());
    QCOMPARE(imported.size(), cards);
    // The decimal separator is found from the amounts of the file: "1.250,00" is stored as 1250,00
    // and "12.50" as 12,50.
    QVERIFY(imported.first().contains(QStringLiteral("Valore=%1").arg(cards == 1 ? "1250,00" : "12,50")));
}

// In the Latin-1 bytes the "à" is a single byte that is not valid UTF-8, so the window has to
// propose Windows-1252. Choosing another encoding must read the file again, titles included.
void tst_ImportWindow::encodingChosenByTheUser()
{
    openWithFile(QString::fromUtf8("Rarità,Paese\nComune,Città del Vaticano\n").toLatin1());
    auto *cboCodifica = child<QComboBox>("cboCodifica");
    QCOMPARE(cboCodifica->currentText(), QStringLiteral("Windows-1252"));
    QCOMPARE(column(1)->currentText(), QStringLiteral("Rarità"));
    const QAbstractItemModel *preview = child<QTableView>("grdAnteprima")->model();
    QCOMPARE(preview->index(0, 1).data().toString(), QStringLiteral("Città del Vaticano"));

    // Read as UTF-8, the letters that are not become the replacement character.
    cboCodifica->setCurrentIndex(cboCodifica->findText(QStringLiteral("UTF-8")));
    settle();
    QCOMPARE(preview->index(0, 1).data().toString(), QStringLiteral("Citt\uFFFD del Vaticano"));
    // The title now contains a replacement character too, so it no longer corresponds to "Rarità"
    // and its column is ignored.
    QCOMPARE(column(1)->currentText(), QStringLiteral("(ignora)"));

    // A file with a byte-order mark says so.
    m_dialogs.expectOpenFile(writeFile("\xEF\xBB\xBFPaese\nItalia\n"));
    QTest::mouseClick(child<QPushButton>("btnSfoglia"), Qt::LeftButton);
    settle();
    // The new file decides its own encoding: the UTF-8 chosen by hand for the one before is not
    // kept.
    QCOMPARE(cboCodifica->currentText(), QStringLiteral("UTF-8 con BOM"));
    VERIFY_DIALOGS(m_dialogs);
}

// The choices are remembered when an import is made. The first one puts "Colore" into the notes
// and ignores "Year", both different from what the window proposes, so the next file shows whether
// they were recalled or matched anew.
void tst_ImportWindow::columnsRememberedForTheSameHeaders()
{
    openWithFile("Country,Colore,Year\nItalia,rosso,1970\n");
    QCOMPARE(column(1)->currentText(), QStringLiteral("Paese di emissione"));
    QCOMPARE(column(3)->currentText(), QStringLiteral("Anno di emissione"));
    // Nothing has been imported yet, so there is nothing to say about an earlier choice.
    QVERIFY(child<QLabel>("lblAvvisoColonne")->text().isEmpty());
    column(2)->setCurrentIndex(column(2)->findText(QStringLiteral("Note")));
    // The first entry of the box is "(ignora)".
    column(3)->setCurrentIndex(0);
    m_dialogs.expectQuestion(Question, true).expectNotice(Icon::Information, done(1));
    QTest::mouseClick(child<QPushButton>("btnImporta"), Qt::LeftButton);
    QTRY_VERIFY(m_dialogs.done());

    // The same headers, however written, are offered the same fields; others are matched anew.
    const QString recalled =
        QStringLiteral("Campi delle colonne come nell'ultima importazione di un file con le stesse intestazioni.");
    // The first file has the same titles in other capitals, with another separator and a colon
    // after "Year", and still counts as the same. The second lacks one title: its fields are
    // proposed from the titles alone, "Colore" is ignored again and the note is empty.
    for (const auto &[content, fields, note] :
         {std::tuple{"COUNTRY;colore;Year:\nFrancia;verde;1980\n",
                     QStringList{"Paese di emissione", "Note", "(ignora)"}, recalled},
          std::tuple{"Country,Colore\nItalia,rosso\n", QStringList{"Paese di emissione", "(ignora)"}, QString()}}) {
        m_dialogs.expectOpenFile(writeFile(content));
        QTest::mouseClick(child<QPushButton>("btnSfoglia"), Qt::LeftButton);
        settle();
        for (int c = 0; c < fields.size(); ++c)
            QCOMPARE(column(c + 1)->currentText(), fields[c]);
        QCOMPARE(child<QLabel>("lblAvvisoColonne")->text(), note);
    }
    VERIFY_DIALOGS(m_dialogs);
}

// Rows 2 and 4 of the file both equal the card in the archive. If skipped, both are reported
// against card 1, and only row 3 is added. If imported, all three go in and none is flagged.
void tst_ImportWindow::rowsRepeatingCardsAskedOnce_data()
{
    QTest::addColumn<bool>("skip");
    QTest::addColumn<QList<QStringList>>("added");
    QTest::addColumn<QStringList>("problems");

    const QStringList lire{"Denominazione=1000 Lire", "Paese=Italia"};
    const QStringList lire500{"Denominazione=500 Lire", "Paese=Italia"};
    const QString repeats =
        QStringLiteral("Riga %1: la riga è uguale alla scheda 1 già presente nell'archivio e non è stata importata");
    QTest::newRow("skipped") << true << QList<QStringList>{lire500} << QStringList{repeats.arg(2), repeats.arg(4)};
    QTest::newRow("imported") << false << QList<QStringList>{lire, lire500, lire} << QStringList();
}

// Two rows repeat a card but only one question is queued: it names the first of them, and its
// answer holds for the other as well.
void tst_ImportWindow::rowsRepeatingCardsAskedOnce()
{
    QFETCH(bool, skip);
    QFETCH(QList<QStringList>, added);
    QFETCH(QStringList, problems);
    TScheda card;
    card.setText(TScheda::Denominazione, u"1000 Lire");
    card.setText(TScheda::Paese, u"Italia");
    card.setForSale(false);
    TestFiles::write(archivePath(), card.bytes());

    openWithFile("Denominazione,Paese\n1000 Lire,Italia\n500 Lire,Italia\n1000 Lire,Italia\n");
    m_dialogs.expectQuestion(Question, true)
        .expectQuestion(QStringLiteral("Alcune righe del file sono uguali a schede già presenti nell'archivio «Lire»: "
                                       "la prima è la riga 2, uguale alla scheda 1.\r\n\r\nSaltare le righe uguali "
                                       "a schede già presenti? Quelle saltate saranno elencate tra le righe "
                                       "segnalate."),
                        skip)
        .expectNotice(Icon::Information, done(added.size(), skip));
    // Both questions, the usual one and the one on repeated rows, are met during this import, in
    // the order in which they were queued.
    QTest::mouseClick(child<QPushButton>("btnImporta"), Qt::LeftButton);
    QTRY_VERIFY(m_dialogs.done());
    QCOMPARE(cardsIn(archivePath()), (QList<QStringList>{{"Denominazione=1000 Lire", "Paese=Italia"}} + added));
    // The name fetched from the data hides the member function, hence "this".
    QCOMPARE(this->problems(), problems);
}

// "since" is what happens between the import and its undoing. The archive starts with one card and
// three are imported, so these are numbers 2 to 4, and the photo of number 3 belongs to one of
// them.
void tst_ImportWindow::undoTheImport_data()
{
    QTest::addColumn<QString>("since");
    QTest::addColumn<QString>("refusal");  // empty when the import is taken back

    QTest::newRow("right after") << QString() << QString();
    QTest::newRow("a card appended since")
        << "append"
        << QStringLiteral("Attenzione: dopo l'importazione altre schede sono state aggiunte all'archivio «Lire»: "
                          "l'importazione non può più essere annullata.");
    QTest::newRow("a photo of an imported card")
        << "photo"
        << QStringLiteral("Attenzione: la scheda 3, importata, ha una foto: l'importazione non può essere annullata, "
                          "perché la foto passerebbe alla scheda che in seguito avrà lo stesso numero.");
}

// Undoing takes away the cards at the end of the archive, so it must be refused if others have
// followed them or if a photo is tied to one of their numbers.
void tst_ImportWindow::undoTheImport()
{
    QFETCH(QString, since);
    QFETCH(QString, refusal);
    TScheda card;
    card.setText(TScheda::Denominazione, u"Esistente");
    card.setForSale(false);
    TestFiles::write(archivePath(), card.bytes());

    openWithFile(banknoteRows(1, 3));
    auto *btnAnnullaImportazione = child<QPushButton>("btnAnnullaImportazione");
    // There is no import to take back yet: the button is enabled only once one has been made.
    QVERIFY(!btnAnnullaImportazione->isEnabled());
    m_dialogs.expectQuestion(Question, true).expectNotice(Icon::Information, done(3));
    QTest::mouseClick(child<QPushButton>("btnImporta"), Qt::LeftButton);
    QTRY_VERIFY(m_dialogs.done());
    QVERIFY(btnAnnullaImportazione->isEnabled());

    if (since == QLatin1String("append")) {
        // Adds the card with a separate TArchivio, not through the window, which therefore has to
        // notice the change from the archive itself.
        TArchivio other;
        other.OpenOrCreate(archivePath());
        other.AppendCard(card.bytes());
        other.Close();
    } else if (since == QLatin1String("photo")) {
        QVERIFY(QDir().mkpath(CardPhotos::folder(m_context.programFolder)));
        TestFiles::write(CardPhotos::frontPath(m_context.programFolder, QStringLiteral("Lire"), QStringLiteral("3")),
                         "jpeg");
    }
    // Read after the change above, so a refusal is checked to leave the added card and the
    // imported ones exactly as they are.
    const QByteArray before = TestFiles::read(archivePath());
    // The confirmation is asked in all three cases. A refusal comes only after the yes.
    m_dialogs.expectQuestion(QStringLiteral("Le 3 schede importate saranno tolte dall'archivio «Lire».\r\n\r\n"
                                            "Si conferma l'annullamento dell'importazione?"),
                             true);
    if (refusal.isEmpty())
        m_dialogs.expectNotice(Icon::Information, QStringLiteral("Importazione annullata: le 3 schede importate sono "
                                                                 "state tolte dall'archivio «Lire»."));
    else
        m_dialogs.expectNotice(Icon::Warning, refusal);
    QTest::mouseClick(btnAnnullaImportazione, Qt::LeftButton);
    QTRY_VERIFY(m_dialogs.done());
    settle();
    // Taken back, the archive is again the single card it began with, to the byte. Refused, it is
    // what it was just before the click.
    QCOMPARE(TestFiles::read(archivePath()), refusal.isEmpty() ? card.bytes() : before);
    // Taken back once, it cannot be taken back again.
    QCOMPARE(btnAnnullaImportazione->isEnabled(), !refusal.isEmpty());
}

// Produces two flagged amounts and follows the list to the clipboard and to a file. "circa 10" is
// no number and stays as text. "1.250" could be read in two ways, and with no other amount to
// decide, the point is taken as the thousands separator.
void tst_ImportWindow::problemListCopiedAndSaved()
{
    openWithFile("Denominazione,Valore\n1000 Lire,circa 10\n500 Lire,1.250\n");
    // With no rows flagged yet there is nothing to copy.
    QVERIFY(!child<QPushButton>("btnCopiaElenco")->isEnabled());
    m_dialogs.expectQuestion(Question, true).expectNotice(Icon::Information, done(2, true));
    QTest::mouseClick(child<QPushButton>("btnImporta"), Qt::LeftButton);
    QTRY_VERIFY(m_dialogs.done());
    const QStringList listed{
        QStringLiteral("Riga 2: «circa 10» non è un importo per «Valore stimato»: il testo è importato com'è"),
        QStringLiteral("Riga 3: «1.250» per «Valore stimato» è importato come 1250,00, letto con il punto per le "
                       "migliaia perché gli altri importi della colonna non indicano il separatore decimale")};
    QCOMPARE(problems(), listed);

    // The clipboard gets plain line feeds between the lines and none after the last, unlike the
    // saved file.
    QTest::mouseClick(child<QPushButton>("btnCopiaElenco"), Qt::LeftButton);
    QCOMPARE(QGuiApplication::clipboard()->text(), listed.join(QLatin1Char('\n')));

    // Offered beside the file read, and written whole with CR LF, in UTF-8 with its mark.
    const QString saved = m_dir->filePath(QStringLiteral("elenco.txt"));
    m_dialogs.expectSaveFile(saved);
    QTest::mouseClick(child<QPushButton>("btnSalvaElenco"), Qt::LeftButton);
    VERIFY_DIALOGS(m_dialogs);
    // The last of the recorded file dialogs, since the first was the one that opened the CSV file.
    // The name offered is made from that of the file read, "schede", and differs from the one the
    // script chooses.
    QCOMPARE(m_dialogs.fileDialogs().last().offered, m_dir->filePath(QStringLiteral("schede - righe segnalate.txt")));
    // The last line ends with CR LF as well, so the text is compared with one more after the
    // joined lines.
    QCOMPARE(TestFiles::read(saved), "\xEF\xBB\xBF" + (listed.join(QStringLiteral("\r\n")) + "\r\n").toUtf8());
}

QTEST_MAIN(tst_ImportWindow)
#include "tst_importwindow.moc"
