/*
 * Drives the export window through its widgets and checks what comes out: the grid, the dialogs,
 * the files handed to the shell and the exact bytes of the .xls file. The constants at the top
 * describe one fully filled card and the file it must produce, so the same card serves both as
 * input and as expected output. Init gives every test run a fresh temporary folder and an empty
 * script of dialogs and shell calls. A test then usually writes an archive, opens the window,
 * scripts the dialogs it expects and only then clicks, because the dialogs appear during the click
 * itself. Archive, export and shell path all lie in that folder, which cleanup removes.
 */
#include "reportcore/ExportModel.h"
#include "reports/frmExpCartoline.h"
#include "support/ExportTestArchive.h"
#include "support/FileSizeLimit.h"
#include "support/RecordingShellOpener.h"
#include "support/ScriptedDialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QEnterEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace {

// The dialog texts are kept character for character, line breaks included. The two questions break
// lines with \r\n and the two warnings with \n\r, so a text cannot be moved from one kind to the
// other without checking its breaks.
const QString ExportQuestion =
    QStringLiteral("L'esportazione dei dati in Excel pu\u00f2 richiedere diversi minuti a seconda del numero di schede "
                   "presenti in archivio.\r\n\r\nSi vuole esportare i dati adesso?");
const QString OpenQuestion =
    QStringLiteral("Le schede in archivio sono state esportate con successo.\r\n\r\nSi vuole aprire il file di Excel?");
const QString WriteFailure = QStringLiteral("Attenzione: il sistema non permette di esportare i dati.\n\r\n\r"
                                            "Accertarsi che il file di Excel non sia gi\u00e0 aperto.");

const QString AccessMessage =
    QStringLiteral("Attenzione: il sistema non permette di accedere all'archivio.\n\r\n\r"
                   "Accertarsi di possedere i privilegi di scrittura nella cartella di installazione del programma.");

// Everything the file holds before the header row, as a spreadsheet program expects it.
const QByteArray ExpectedHead =
    "<html xmlns:o=\"urn:schemas-microsoft-com:office:office\" xmlns:x=\"urn:schemas-microsoft-com:office:excel\" "
    "xmlns=\"http://www.w3.org/TR/REC-html40\"><head>"
    "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1252\">"
    "<!--[if gte mso 9]><xml><x:ExcelWorkbook><x:ExcelWorksheets><x:ExcelWorksheet>"
    "<x:Name>Archivio Cartoline</x:Name><x:WorksheetOptions><x:Selected/><x:Panes><x:Pane>"
    "<x:Number>1</x:Number><x:ActiveRow>3</x:ActiveRow></x:Pane></x:Panes>"
    "<x:ProtectContents>False</x:ProtectContents><x:ProtectObjects>False</x:ProtectObjects>"
    "<x:ProtectScenarios>False</x:ProtectScenarios></x:WorksheetOptions></x:ExcelWorksheet>"
    "</x:ExcelWorksheets></x:ExcelWorkbook></xml><![endif]--></head><body><table x:str>";

// Joins bytes as they are, with no escaping and no conversion, so the text must already be in
// windows-1252. For example, "250" and "Serie" give a bold, left-aligned cell with width=250
// around Serie.
QByteArray headerCell(const char *width, const QByteArray &text)
{
    // The explicit QByteArray starts the chain because two plain C strings cannot be added with +.
    return QByteArray("<td style=\"text-align: left; font-weight: bold;\" width=") + width + '>' + text + "</td>";
}

// Holds 21 cells, one fewer than the grid has columns, since the grid's row number "N." is not
// exported. The widths belong to the file and differ from the grid's: the first column is 300 here
// and 280 on screen.
const QByteArray ExpectedHeaderRow =
    "<tr>" + headerCell("300", "Denominazione banconota") + headerCell("250", "Tipologia")
    + headerCell("300", "Paese di emissione") + headerCell("250", "Serie") + headerCell("450", "Descrizione fronte")
    + headerCell("200", "Anno emissione") + headerCell("250", "Valore stimato") + headerCell("300", "Dimensioni")
    + headerCell("400", "Carta e colori") + headerCell("250", "Rarit\xE0") + headerCell("300", "Disegnatore")
    + headerCell("400", "Caratteristiche di sicurezza") + headerCell("300", "Catalogo")
    + headerCell("400", "Periodo di circolazione") + headerCell("450", "Descrizione retro")
    + headerCell("300", "Provenienza") + headerCell("200", "Data acquisizione")
    + headerCell("250", "Stato conservazione") + headerCell("300", "Luogo conservazione") + headerCell("400", "Note")
    + headerCell("200", "In vendita") + "</tr>";

const QByteArray ExpectedTail = "</table></body></html>";

// The 20 texts are positional and follow the grid's columns from 1 to 20; the final true is the
// "In vendita" flag shown in column 21. Accented letters, the euro sign and the characters &, <
// and > are there so that one row covers both the character encoding and the HTML escaping.
const TestCard Verdi{{QStringLiteral("1000 Lire Giuseppe Verdi"),
                      QStringLiteral("Biglietto di Banca"),
                      QStringLiteral("Italia"),
                      QStringLiteral("AB 123456 C"),
                      QStringLiteral("Ritratto di Verdi"),
                      QStringLiteral("1969"),
                      QStringLiteral("1.250,00 \u20ac"),
                      QStringLiteral("140 x 70 mm"),
                      QStringLiteral("Filigranata, verde"),
                      QStringLiteral("Rarit\u00e0 R2"),
                      QStringLiteral("Giovanni Mardersteig"),
                      QStringLiteral("Filigrana"),
                      QStringLiteral("Gigante BI 52"),
                      QStringLiteral("1969-1981"),
                      QStringLiteral("Teatro alla Scala"),
                      QStringLiteral("Asta Bolaffi"),
                      QStringLiteral("05/03/2001"),
                      QStringLiteral("Splendida"),
                      QStringLiteral("Album 2"),
                      QStringLiteral("Piega & macchia <b>lieve</b>")},
                     true};

// The row in windows-1252: the euro sign is the byte 80, à is E0 and ì is EC, while & < > become
// entities. A hex escape swallows every hex digit after it, so the character that follows must not
// be 0-9 or a-f; here it is a space or a <.
const QByteArray ExpectedVerdiRow = "<tr><td style=\"text-align: left;\">1000 Lire Giuseppe Verdi</td>"
                                    "<td style=\"text-align: left;\">Biglietto di Banca</td>"
                                    "<td style=\"text-align: left;\">Italia</td>"
                                    "<td style=\"text-align: left;\">AB 123456 C</td>"
                                    "<td style=\"text-align: left;\">Ritratto di Verdi</td>"
                                    "<td style=\"text-align: left;\">1969</td>"
                                    "<td style=\"text-align: left;\">1.250,00 \x80</td>"
                                    "<td style=\"text-align: left;\">140 x 70 mm</td>"
                                    "<td style=\"text-align: left;\">Filigranata, verde</td>"
                                    "<td style=\"text-align: left;\">Rarit\xE0 R2</td>"
                                    "<td style=\"text-align: left;\">Giovanni Mardersteig</td>"
                                    "<td style=\"text-align: left;\">Filigrana</td>"
                                    "<td style=\"text-align: left;\">Gigante BI 52</td>"
                                    "<td style=\"text-align: left;\">1969-1981</td>"
                                    "<td style=\"text-align: left;\">Teatro alla Scala</td>"
                                    "<td style=\"text-align: left;\">Asta Bolaffi</td>"
                                    "<td style=\"text-align: left;\">05/03/2001</td>"
                                    "<td style=\"text-align: left;\">Splendida</td>"
                                    "<td style=\"text-align: left;\">Album 2</td>"
                                    "<td style=\"text-align: left;\">Piega &amp; macchia &lt;b&gt;lieve&lt;/b&gt;</td>"
                                    "<td style=\"text-align: left;\">S\xEC</td></tr>";

// Makes a card whose texts tell both card and field: "Seconda" yields "Seconda 1", "Seconda 2" and
// so on. The number is the field index plus one, so "Seconda 2" is the Tipologia. The flag for
// sale is left at its default, which the grid test expects to read "No".
TestCard plainCard(const QString &name)
{
    TestCard card;
    // Every text field gets a value, so a test can later overwrite a single one by its field
    // index, as the formula test does.
    for (int f = 0; f < TScheda::TextFieldCount; ++f)
        card.texts << QStringLiteral("%1 %2").arg(name).arg(f + 1);
    return card;
}

}  // namespace

// Makes TestCard known to Qt's meta-type system, through which the QList<TestCard> column of the
// export test passes. The macro has to stand at global scope, so it comes after the unnamed
// namespace is closed.
Q_DECLARE_METATYPE(TestCard)

class tst_FrmExpCartoline : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls init before and cleanup after each test function, and again for each data row,
    // so no row sees files or dialogs of another.
    void init();
    void cleanup();

    // Each private slot here is run as a test of its own, except init, cleanup and the slots
    // ending in _data, which supply the rows for the test of the same name.
    void gridShowsEveryCardInItsColumns();
    void gridTrimsStoredTextAndClampsLengths();
    void unreadableArchiveIsReported_data();
    void unreadableArchiveIsReported();
    void fullDiskKeepsEarlierExport();
    void hintsFollowTheMouse_data();
    void hintsFollowTheMouse();
    void helpAndClose();
    void escapeKeepsTheWindowAndItsEdits();

    void exportWritesTheWholeFile_data();
    void exportWritesTheWholeFile();
    void editedCellReachesFileButNotArchive();
    void answeringNoWritesNothing();
    void formulaLikeTextIsMarkedAsText();
    void writeFailureIsReported_data();
    void writeFailureIsReported();

private:
    std::unique_ptr<frmExpCartoline> openWindow();
    QString archivePath() const { return m_dir->filePath(QStringLiteral("Collezione.nmt")); }
    // The window is never told this name: it receives only the program folder and the archive
    // path. The literal must therefore match the file name the window chooses by itself.
    QString exportPath() const { return m_dir->filePath(QStringLiteral("Archivio_Banconote.xls")); }
    // Finds a button by its object name, which ties the tests to the names given in the window.
    // The result is null when no such button exists, and the callers use it at once.
    static QAbstractButton *button(QWidget *window, const char *name)
    {
        return window->findChild<QAbstractButton *>(QLatin1String(name));
    }

    // Held by pointer so that init can replace the folder and cleanup can delete it at a known
    // moment.
    std::unique_ptr<QTemporaryDir> m_dir;
    ScriptedDialogs m_dialogs;
    RecordingShellOpener m_shell;
    // Holds pointers to the two members above. Being declared after them, it is destroyed before
    // them.
    AppContext m_context;
};

void tst_FrmExpCartoline::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_dialogs.reset();
    m_shell.targets.clear();
    // The folder is stored with its trailing slash. Setting it again for each run also undoes the
    // change that writeFailureIsReported makes to it.
    m_context.programFolder = m_dir->path() + QLatin1Char('/');
    m_context.dialogs = &m_dialogs;
    m_context.shell = &m_shell;
}

void tst_FrmExpCartoline::cleanup()
{
    // Destroying the QTemporaryDir deletes the folder with all it contains. The windows are local
    // to the tests, so they are already gone by now.
    m_dir.reset();
}

std::unique_ptr<frmExpCartoline> tst_FrmExpCartoline::openWindow()
{
    // The caller owns the window, which has no parent. It is shown before it is returned, so a
    // test that expects a dialog during show, such as unreadableArchiveIsReported, has to build
    // its window itself.
    auto window = std::make_unique<frmExpCartoline>(m_context, archivePath(), nullptr);
    window->show();
    return window;
}

void tst_FrmExpCartoline::gridShowsEveryCardInItsColumns()
{
    // Two cards are needed to see the row numbers count up and to cover both values of the flag,
    // true in the first and default in the second.
    writeTestArchive(archivePath(), {Verdi, plainCard(QStringLiteral("Seconda"))});
    auto window = openWindow();
    QCOMPARE(window->windowTitle(), QStringLiteral(" Esporta archivio banconote in Excel"));
    QCOMPARE(window->findChild<QLabel *>(QStringLiteral("panInfo"))->text(),
             QStringLiteral("Esportazione archivio in Microsoft Excel."));

    auto *grid = window->findChild<QTableView *>(QStringLiteral("grdRecords"));
    QVERIFY(grid);
    QAbstractItemModel *model = grid->model();
    QCOMPARE(model->rowCount(), 2);
    // One column for the row number, 20 for the texts and one for the flag.
    QCOMPARE(model->columnCount(), 22);
    QCOMPARE(grid->rowHeight(1), 21);
    QVERIFY(grid->alternatingRowColors());

    struct Column {
        const char *name;
        const char *header;
        int width;
        bool editable;
    };
    // The position in this table is the expected column index, so a new column must be inserted at
    // its exact place and the counts of 22 raised with it.
    const Column columns[] = {
        {"colNum", "N.", 60, false},
        {"colDenominazione", "Denominazione banconota", 280, false},
        {"colTipologia", "Tipologia", 200, true},
        {"colPaese", "Paese di emissione", 200, false},
        {"colSerie", "Serie", 180, false},
        {"colFronte", "Descrizione fronte", 380, false},
        {"colAnno", "Anno emissione", 180, false},
        {"colValore", "Valore stimato", 180, true},
        {"colDimensioni", "Dimensioni", 200, false},
        {"colCarta", "Carta e colori", 280, false},
        {"colRarita", "Rarit\u00e0", 200, true},
        {"colDisegnatore", "Disegnatore", 200, false},
        {"colSicurezza", "Caratteristiche di sicurezza", 280, false},
        {"colCatalogo", "Catalogo", 220, true},
        {"colPeriodo", "Periodo di circolazione", 280, true},
        {"colRetro", "Descrizione retro", 380, true},
        {"colProvenienza", "Provenienza", 250, true},
        {"colData", "Data acquisizione", 180, true},
        {"colStato", "Stato conservazione", 200, true},
        {"colLuogo", "Luogo conservazione", 250, true},
        {"colNote", "Note", 350, true},
        {"colInVendita", "In vendita", 120, true},
    };
    for (int c = 0; c < 22; ++c) {
        const Column &expected = columns[c];
        QCOMPARE(ExportModel::columnNamed(QLatin1String(expected.name)), c);
        // The headers are narrow literals, so the à of "Rarità" is read back as UTF-8.
        QCOMPARE(model->headerData(c, Qt::Horizontal).toString(), QString::fromUtf8(expected.header));
        QCOMPARE(grid->columnWidth(c), expected.width);
        QCOMPARE(model->flags(model->index(0, c)).testFlag(Qt::ItemIsEditable), expected.editable);
    }

    const TScheda second = plainCard(QStringLiteral("Seconda")).record();
    for (int row = 0; row < 2; ++row) {
        QCOMPARE(model->index(row, 0).data().toString(), QString::number(row + 1));
        const TScheda card = row == 0 ? Verdi.record() : second;
        // Field f sits in column f + 1 because column 0 holds the row number. The loop runs up to
        // and including InVendita, so the flag is compared too.
        for (int f = 0; f <= TScheda::InVendita; ++f)
            QCOMPARE(model->index(row, f + 1).data().toString(), card.text(TScheda::Field(f)));
    }
    // The loop takes its expected text from TScheda itself; these two literals pin down the
    // wording of the flag independently of it.
    QCOMPARE(model->index(0, 21).data().toString(), QStringLiteral("S\u00ec"));
    QCOMPARE(model->index(1, 21).data().toString(), QStringLiteral("No"));
    VERIFY_DIALOGS(m_dialogs);
}

void tst_FrmExpCartoline::gridTrimsStoredTextAndClampsLengths()
{
    // Written by hand as another program could leave it: blanks around a
    // text, and a length byte past the field's capacity.
    QByteArray record(TScheda::RecordSize, 'x');
    const FieldDef &name = TScheda::field(TScheda::Denominazione);
    const QByteArray padded = " \t Lira \r\n";
    // A field is one length byte followed by its text. The padded text has 10 bytes, 3 blanks, 4
    // letters and 3 blanks, and only "Lira" may reach the grid.
    record[name.offset] = char(padded.size());
    record.replace(name.offset + 1, padded.size(), padded);
    const FieldDef &year = TScheda::field(TScheda::Anno);
    // The length claims 200 bytes, more than the field holds, so the reader has to stop at the
    // capacity and yield "1944" without the x's behind it. Where char is signed this byte is
    // negative, so it must be read as unsigned.
    record[year.offset] = char(200);
    // This replaces as many bytes as the capacity with four characters, so the record keeps its
    // size only while the capacity is 4.
    record.replace(year.offset + 1, year.capacity, "1944");
    QFile file(archivePath());
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(record);
    // The tail has to stay shorter than RecordSize, otherwise it would count as a second card.
    file.write(QByteArray(100, 'z'));  // a partial trailing record is not a card
    file.close();

    auto window = openWindow();
    QAbstractItemModel *model = window->findChild<QTableView *>(QStringLiteral("grdRecords"))->model();
    QCOMPARE(model->rowCount(), 1);
    QCOMPARE(model->index(0, 1).data().toString(), QStringLiteral("Lira"));
    QCOMPARE(model->index(0, 6).data().toString(), QStringLiteral("1944"));
}

void tst_FrmExpCartoline::unreadableArchiveIsReported_data()
{
    QTest::addColumn<QString>("archive");
    // The "manca" folder is never created, so the archive can neither be opened nor created there.
    // The other row meets a directory under the archive's own name.
    QTest::newRow("its folder is missing") << "manca/Collezione.nmt";
    QTest::newRow("a folder in its place") << "cartella.nmt";
}

void tst_FrmExpCartoline::unreadableArchiveIsReported()
{
    QFETCH(QString, archive);
    QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("cartella.nmt")));
    frmExpCartoline window(m_context, m_dir->filePath(archive), nullptr);
    // The message is scripted between construction and show, because it is expected while the
    // window is being shown.
    m_dialogs.expectPlain(AccessMessage);
    window.show();
    VERIFY_DIALOGS(m_dialogs);
    QCOMPARE(window.findChild<QTableView *>(QStringLiteral("grdRecords"))->model()->rowCount(), 0);
}

void tst_FrmExpCartoline::hintsFollowTheMouse_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("hint");
    QTest::newRow("export") << "cmdEsporta"
                            << "Esporta l'archivio in formato Microsoft Excel.";
    QTest::newRow("help") << "cmdGuida"
                          << "Visualizza la pagina della guida sensibile al contesto.";
    QTest::newRow("close") << "cmdEsci"
                           << "Esci da questo ambiente di lavoro.";
}

void tst_FrmExpCartoline::hintsFollowTheMouse()
{
    QFETCH(QString, control);
    QFETCH(QString, hint);
    auto window = openWindow();
    auto *panInfo = window->findChild<QLabel *>(QStringLiteral("panInfo"));
    QWidget *command = window->findChild<QWidget *>(control);
    QVERIFY(command);

    // The event is made by hand and sent straight to the widget, so the test does not depend on
    // where the real pointer is.
    QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    QApplication::sendEvent(command, &enter);
    QCOMPARE(panInfo->text(), hint);

    // Moving on to the grid empties the line.
    QWidget *gridArea = window->findChild<QTableView *>(QStringLiteral("grdRecords"))->viewport();
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(command, &leave);
    // Entering the button again puts its hint back, so the empty line checked below must come from
    // entering the grid and not from the leave event before it.
    QApplication::sendEvent(command, &enter);
    // The event goes to the viewport, since that child widget receives the mouse in a scrolling
    // view, not the QTableView around it.
    QApplication::sendEvent(gridArea, &enter);
    QCOMPARE(panInfo->text(), QString());
}

void tst_FrmExpCartoline::helpAndClose()
{
    // No archive is written here, so the window starts on one it creates itself, without cards.
    auto window = openWindow();
    QSignalSpy help(window.get(), &frmExpCartoline::helpRequested);
    button(window.get(), "cmdGuida")->click();
    QCOMPARE(help.count(), 1);
    QVERIFY(window->isVisible());

    button(window.get(), "cmdEsci")->click();
    QVERIFY(!window->isVisible());
    VERIFY_DIALOGS(m_dialogs);
}

// Escape is no command of this window: it would drop the edited cells unseen.
void tst_FrmExpCartoline::escapeKeepsTheWindowAndItsEdits()
{
    writeTestArchive(archivePath(), {Verdi});
    auto window = openWindow();
    window->activateWindow();
    // Keyboard focus only takes effect in an active window, so the test waits before it calls
    // setFocus.
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    auto *grid = window->findChild<QTableView *>(QStringLiteral("grdRecords"));
    const QModelIndex type = grid->model()->index(0, ExportModel::columnNamed(u"colTipologia"));
    // The value is set through the model, so no cell editor is open that could take the Escape for
    // itself.
    grid->model()->setData(type, QStringLiteral("Biglietto di Stato"));
    grid->setFocus();

    // Escape is sent once to the focused grid and once directly to the window, so neither route
    // may close it or lose the edit.
    QTest::keyClick(grid, Qt::Key_Escape);
    QTest::keyClick(window.get(), Qt::Key_Escape);
    QVERIFY(window->isVisible());
    QCOMPARE(grid->model()->data(type).toString(), QStringLiteral("Biglietto di Stato"));

    button(window.get(), "cmdEsci")->click();
    QVERIFY(!window->isVisible());
    VERIFY_DIALOGS(m_dialogs);
}

void tst_FrmExpCartoline::exportWritesTheWholeFile_data()
{
    QTest::addColumn<QList<TestCard>>("cards");
    // Only the bytes between the header row and the closing tags; head, header and tail are the
    // same for every row of data.
    QTest::addColumn<QByteArray>("rows");
    QTest::addColumn<bool>("openIt");
    QTest::newRow("one card, opened") << QList<TestCard>{Verdi} << ExpectedVerdiRow << true;
    QTest::newRow("empty archive, not opened") << QList<TestCard>{} << QByteArray() << false;
}

void tst_FrmExpCartoline::exportWritesTheWholeFile()
{
    QFETCH(QList<TestCard>, cards);
    QFETCH(QByteArray, rows);
    QFETCH(bool, openIt);
    // With no cards the archive is deliberately not written, so this row also covers the creation
    // of a missing one.
    if (cards.isEmpty())
        QVERIFY(!QFile::exists(archivePath()));  // opening the window creates it
    else
        writeTestArchive(archivePath(), cards);
    QFile earlier(exportPath());
    QVERIFY(earlier.open(QIODevice::WriteOnly));
    earlier.write("an earlier, longer export that must be replaced entirely");
    earlier.close();

    auto window = openWindow();
    QVERIFY(QFile::exists(archivePath()));
    // Opening must neither add nor drop bytes: one card gives exactly RecordSize, and the newly
    // created archive gives 0.
    QCOMPARE(QFileInfo(archivePath()).size(), qint64(cards.size()) * TScheda::RecordSize);
    // Both questions are scripted before the click, because click returns only after the export
    // has run and the dialogs have been answered.
    m_dialogs.expectQuestion(ExportQuestion, true).expectQuestion(OpenQuestion, openIt);
    button(window.get(), "cmdEsporta")->click();
    VERIFY_DIALOGS(m_dialogs);

    // The whole file is compared, so anything left of the earlier export would fail here. An empty
    // archive still yields a complete table with its header row.
    QCOMPARE(readAll(exportPath()), ExpectedHead + ExpectedHeaderRow + rows + ExpectedTail);
    // The shell gets the full path of the export, and only when the second question is answered
    // with yes.
    QCOMPARE(m_shell.targets, openIt ? QStringList{exportPath()} : QStringList{});
    QVERIFY(window->isVisible());
}

void tst_FrmExpCartoline::editedCellReachesFileButNotArchive()
{
    writeTestArchive(archivePath(), {Verdi, plainCard(QStringLiteral("Seconda"))});
    const QByteArray archiveBefore = readAll(archivePath());
    auto window = openWindow();
    auto *grid = window->findChild<QTableView *>(QStringLiteral("grdRecords"));

    // A read-only column cannot be changed.
    const QModelIndex country = grid->model()->index(0, ExportModel::columnNamed(u"colPaese"));
    grid->setCurrentIndex(country);
    // Qt prints this warning when edit is called on a cell that is not editable. Qt Test fails the
    // test if an announced message does not appear, so the line also proves that the edit was
    // refused.
    QTest::ignoreMessage(QtWarningMsg, "edit: editing failed");
    grid->edit(country);
    // Cell editors are created as children of the viewport, so the absence of a line edit there
    // means that none was opened.
    QVERIFY(!grid->viewport()->findChild<QLineEdit *>());

    // Typed, and still open in its editor when the export is clicked.
    const QModelIndex type = grid->model()->index(0, ExportModel::columnNamed(u"colTipologia"));
    grid->setCurrentIndex(type);
    grid->edit(type);
    auto *editor = grid->viewport()->findChild<QLineEdit *>();
    QVERIFY(editor);
    // Selecting the old text lets the typed text replace it instead of being added to it.
    editor->selectAll();
    // Nothing here commits the editor: no Enter is sent, so the export has to fetch the text
    // itself. The outer blanks must be trimmed and the & escaped, which gives "Biglietto di Stato
    // &amp; C." in the file.
    QTest::keyClicks(editor, QStringLiteral("  Biglietto di Stato & C. "));

    m_dialogs.expectQuestion(ExportQuestion, true).expectQuestion(OpenQuestion, false);
    button(window.get(), "cmdEsporta")->click();
    VERIFY_DIALOGS(m_dialogs);

    QByteArray expectedRow = ExpectedVerdiRow;
    expectedRow.replace("Biglietto di Banca", "Biglietto di Stato &amp; C.");
    const QByteArray file = readAll(exportPath());
    QVERIFY(file.contains(expectedRow));
    // The second card keeps its own Tipologia, so the edit has touched the first row only.
    QVERIFY(file.contains("<td style=\"text-align: left;\">Seconda 2</td>"));
    // Edits live in the grid and go to the export alone; the archive must stay the same byte for
    // byte.
    QCOMPARE(readAll(archivePath()), archiveBefore);
}

void tst_FrmExpCartoline::answeringNoWritesNothing()
{
    writeTestArchive(archivePath(), {Verdi});
    QFile earlier(exportPath());
    QVERIFY(earlier.open(QIODevice::WriteOnly));
    earlier.write("earlier export");
    earlier.close();

    auto window = openWindow();
    // Only one question is scripted: after a no, neither the question about opening the file nor a
    // message may follow.
    m_dialogs.expectQuestion(ExportQuestion, false);
    button(window.get(), "cmdEsporta")->click();
    VERIFY_DIALOGS(m_dialogs);
    QCOMPARE(readAll(exportPath()), QByteArray("earlier export"));
    QVERIFY(m_shell.targets.isEmpty());
}

void tst_FrmExpCartoline::formulaLikeTextIsMarkedAsText()
{
    TestCard formula = plainCard(QStringLiteral("Carta"));
    // Only a text that begins with = is to be marked. The second text has its = in the middle and
    // must come out as a plain cell.
    formula.texts[TScheda::Note] = QStringLiteral("=1+1 & altro");
    formula.texts[TScheda::Stato] = QStringLiteral("bella =1+1");
    writeTestArchive(archivePath(), {formula});
    auto window = openWindow();
    m_dialogs.expectQuestion(ExportQuestion, true).expectQuestion(OpenQuestion, false);
    button(window.get(), "cmdEsporta")->click();
    VERIFY_DIALOGS(m_dialogs);

    const QByteArray file = readAll(exportPath());
    QVERIFY(file.contains("<td style=\"text-align: left;\" sdnum=\"1040;0;@\">=1+1 &amp; altro</td>"));
    QVERIFY(file.contains("<td style=\"text-align: left;\">bella =1+1</td>"));
    // One marked cell in the whole file: neither the header nor the other fields of the card carry
    // the attribute.
    QCOMPARE(file.count("sdnum"), 1);
}

void tst_FrmExpCartoline::writeFailureIsReported_data()
{
    QTest::addColumn<bool>("folderInPlaceOfFile");
    QTest::newRow("a folder holds the file's name") << true;
    QTest::newRow("the program folder is missing") << false;
}

void tst_FrmExpCartoline::writeFailureIsReported()
{
    QFETCH(bool, folderInPlaceOfFile);
    writeTestArchive(archivePath(), {Verdi});
    // The two rows block the export in different ways: a directory takes the file's name, or the
    // target folder does not exist. The archive path comes from m_dir and not from programFolder,
    // so the archive stays readable in both.
    if (folderInPlaceOfFile)
        QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("Archivio_Banconote.xls")));
    else
        m_context.programFolder = m_dir->filePath(QStringLiteral("spostata")) + QLatin1Char('/');

    auto window = openWindow();
    m_dialogs.expectQuestion(ExportQuestion, true).expectPlain(WriteFailure);
    button(window.get(), "cmdEsporta")->click();
    VERIFY_DIALOGS(m_dialogs);
    QVERIFY(m_shell.targets.isEmpty());
    // In the first row the directory must survive the failed export; in the second nothing may
    // have been created under that name.
    QCOMPARE(QFileInfo(exportPath()).isDir(), folderInPlaceOfFile);
    // No temporary file is left behind beside the archive.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList{QStringLiteral("Collezione.nmt")});
}

void tst_FrmExpCartoline::fullDiskKeepsEarlierExport()
{
    QList<TestCard> many;
    // Forty cards are far more than the limit allows: the cell tags alone take 35 bytes, and 40 x
    // 21 x 35 is 29,400 bytes against 4,096.
    for (int i = 0; i < 40; ++i)
        many << plainCard(QStringLiteral("Carta %1").arg(i));
    writeTestArchive(archivePath(), many);
    const QByteArray earlier = "an earlier export, to be kept whole";
    QFile file(exportPath());
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(earlier);
    file.close();

    auto window = openWindow();
    m_dialogs.expectQuestion(ExportQuestion, true).expectPlain(WriteFailure);
    {
        // Room for a few kilobytes: the head and some rows fit, the table does not.
        const FileSizeLimit disk(4096);
        // Without a working limit the export would succeed and the test would prove nothing, so it
        // stops here in that case.
        QVERIFY(disk.active());
        button(window.get(), "cmdEsporta")->click();
    }
    VERIFY_DIALOGS(m_dialogs);
    QVERIFY(m_shell.targets.isEmpty());
    // A write that breaks off halfway must leave the old file whole, so the new content may not go
    // straight into it.
    QCOMPARE(readAll(exportPath()), earlier);
    // entryList sorts by name, so the order of the expected list matters. A leftover temporary
    // file would appear as a third entry.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files),
             (QStringList{QStringLiteral("Archivio_Banconote.xls"), QStringLiteral("Collezione.nmt")}));
}

// Supplies main with a QApplication, which the widgets need. The .moc file is included below
// because a Q_OBJECT class defined in a .cpp file needs its generated code in the same source.
QTEST_MAIN(tst_FrmExpCartoline)
#include "tst_frmexpcartoline.moc"
