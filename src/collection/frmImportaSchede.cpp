/*
 * Takes a CSV file to the archive and, if wanted, back out: the file is loaded with its encoding
 * and delimiter detected, the user gives each column a card field, and the cards are appended in
 * batches. The long steps go through startWork(), a job on the one worker thread and a completion
 * on the window's thread. m_work tells which step is under way, and setRunning() derives the
 * enabled controls from it. Jobs work on copies and shared holders; the CardImport belongs to the
 * window, which leaves it alone while a batch runs.
 */
#include "collection/frmImportaSchede.h"

#include "collection/WorkerThread.h"
#include "import/CardImport.h"
#include "import/ColumnMatcher.h"
#include "import/ColumnMemory.h"
#include "storage/CheckedFile.h"
#include "storage/TArchivio.h"
#include "ui/AccessibleNames.h"
#include "ui/Dialogs.h"
#include "ui/Palette.h"
#include "ui/PictureButton.h"
#include "ui/SharedIcons.h"

#include <QClipboard>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QStringListModel>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include <optional>

namespace {
const QString Caption = QStringLiteral(" Importa schede");
const QString ChooseCaption = QStringLiteral("Selezionare il file CSV da importare.");
const QString ChooseFilter = QStringLiteral("File CSV (*.csv *.txt);;Tutti i file (*)");
const QString Unreadable = QStringLiteral("Attenzione: non è possibile leggere il file selezionato.");
const QString Empty = QStringLiteral("Attenzione: il file selezionato è vuoto.");
const QString NotText = QStringLiteral("Attenzione: il file selezionato non è un file di testo in formato CSV.");
const QString TooLarge =
    QStringLiteral("Attenzione: il file selezionato è troppo grande per essere importato (oltre 256 MB).");
const QString HeaderOnly = QStringLiteral(
    "Attenzione: il file selezionato contiene soltanto la riga delle intestazioni: non ci sono schede da "
    "importare.");
const QString NoFile = QStringLiteral("Attenzione: scegliere prima il file da importare.");
const QString NoColumn = QStringLiteral("Attenzione: nessuna colonna del file è associata a un campo della scheda.");
const QString Ignore = QStringLiteral("(ignora)");
const QString SaveListCaption = QStringLiteral("Salvare l'elenco delle righe segnalate.");
const QString SaveListFilter = QStringLiteral("File di testo (*.txt);;Tutti i file (*)");
const QString SaveListFailed = QStringLiteral("Attenzione: non è possibile scrivere l'elenco nel file scelto.");
const QString Recalled =
    QStringLiteral("Campi delle colonne come nell'ultima importazione di un file con le stesse intestazioni.");
// Steps of the progress bar while a file is read.
constexpr int ReadingSteps = 1000;
// How often the progress bar looks at the work on the other thread.
constexpr int ProgressMs = 50;

struct DelimiterChoice {
    char delimiter;
    const char *text;
};
// Whatever detectDelimiter() may return needs an entry here: fileLoaded() selects by findData(),
// which gives -1 for a missing character and leaves the box with no choice.
constexpr DelimiterChoice Delimiters[] = {
    {',', "Virgola ( , )"},
    {';', "Punto e virgola ( ; )"},
    {'\t', "Tabulazione"},
};

QString doneText(qint64 appended, const QString &archive)
{
    const QString added =
        appended == 1 ? QStringLiteral("1 scheda aggiunta") : QStringLiteral("%1 schede aggiunte").arg(appended);
    // Both places are filled in one pass, so an archive name that contains "%1" is shown as
    // written.
    return QStringLiteral("Importazione completata: %1 all'archivio «%2».").arg(added, archive);
}

// None, one and several cards need different sentences. With 12 cards and the archive "Lire" the
// inner part reads "le 12 schede già aggiunte all'archivio «Lire» restano", and the last line
// wraps it between "Importazione interrotta:" and "in archivio."
QString stoppedText(qint64 appended, const QString &archive)
{
    if (appended == 0)
        return QStringLiteral("Importazione interrotta: nessuna scheda è stata aggiunta all'archivio "
                              "«%1».")
            .arg(archive);
    const QString kept =
        appended == 1
            ? QStringLiteral("la scheda già aggiunta all'archivio «%1» resta").arg(archive)
            : QStringLiteral("le %1 schede già aggiunte all'archivio «%2» restano").arg(appended).arg(archive);
    return QStringLiteral("Importazione interrotta: %1 in archivio.").arg(kept);
}

// The archive's own message, then how far the import got, so the user can
// import the rest without a card twice.
QString archiveFailureText(qint64 appended, int firstLineLeftOut, const QString &archive)
{
    // A failure, like a stop, leaves the cards appended so far in the archive, so the sentence for
    // a stopped import serves here too.
    return ArchiveAccessError::message() + QStringLiteral("\n\r\n\r") + stoppedText(appended, archive)
           + QStringLiteral(" La riga %1 del file e le seguenti non sono state importate.").arg(firstLineLeftOut);
}

// Stopped gives an empty text because loadFile() reports it in the window instead of a dialog;
// None is no failure at all.
QString failureText(CsvSource::Failure failure)
{
    switch (failure) {
    case CsvSource::Failure::Unreadable: return Unreadable;
    case CsvSource::Failure::Empty: return Empty;
    case CsvSource::Failure::NotText: return NotText;
    case CsvSource::Failure::TooLarge: return TooLarge;
    case CsvSource::Failure::Stopped:
    case CsvSource::Failure::None: break;
    }
    return {};
}

// A yes has to mean skipping: batchDone() turns it into Repeats::Skip and a no into Repeats::Keep,
// so the wording and that mapping change together.
QString repeatsQuestion(const QString &archive, int line, qint64 card)
{
    return QStringLiteral("Alcune righe del file sono uguali a schede già presenti nell'archivio «%1»: la prima è "
                          "la riga %2, uguale alla scheda %3.\r\n\r\nSaltare le righe uguali a schede già "
                          "presenti? Quelle saltate saranno elencate tra le righe segnalate.")
        .arg(archive)
        .arg(line)
        .arg(card);
}

QString undoQuestion(qint64 cards, const QString &archive)
{
    const QString which = cards == 1 ? QStringLiteral("La scheda importata sarà tolta")
                                     : QStringLiteral("Le %1 schede importate saranno tolte").arg(cards);
    return QStringLiteral("%1 dall'archivio «%2».\r\n\r\nSi conferma l'annullamento dell'importazione?")
        .arg(which, archive);
}

QString undoneText(qint64 cards, const QString &archive)
{
    const QString which = cards == 1 ? QStringLiteral("la scheda importata è stata tolta")
                                     : QStringLiteral("le %1 schede importate sono state tolte").arg(cards);
    return QStringLiteral("Importazione annullata: %1 dall'archivio «%2».").arg(which, archive);
}

// One text for each reason to refuse. The card number of the outcome is used only where a single
// card is the obstacle, CardChanged and HasPhoto; Done gives an empty text, as undone() asks only
// for the other values.
QString undoRefusedText(const ImportedCards::Outcome &outcome, const QString &archive)
{
    switch (outcome.undo) {
    case ImportedCards::Undo::AddedDuring:
        return QStringLiteral("Attenzione: durante l'importazione altre schede sono state aggiunte all'archivio "
                              "«%1»: l'importazione non può essere annullata.")
            .arg(archive);
    case ImportedCards::Undo::AddedSince:
        return QStringLiteral("Attenzione: dopo l'importazione altre schede sono state aggiunte all'archivio «%1»: "
                              "l'importazione non può più essere annullata.")
            .arg(archive);
    case ImportedCards::Undo::ArchiveChanged:
        return QStringLiteral("Attenzione: l'archivio «%1» non contiene più tutte le schede importate: "
                              "l'importazione non può più essere annullata.")
            .arg(archive);
    case ImportedCards::Undo::CardChanged:
        return QStringLiteral("Attenzione: la scheda %1, importata, è stata modificata dopo l'importazione: "
                              "l'importazione non può più essere annullata.")
            .arg(outcome.card);
    case ImportedCards::Undo::HasPhoto:
        return QStringLiteral("Attenzione: la scheda %1, importata, ha una foto: l'importazione non può essere "
                              "annullata, perché la foto passerebbe alla scheda che in seguito avrà lo stesso "
                              "numero.")
            .arg(outcome.card);
    case ImportedCards::Undo::Done: break;
    }
    return {};
}

// Built at the first call and shared by the later ones, which is why it is handed out as const.
const ColumnMatcher &matcher()
{
    static const ColumnMatcher known;
    return known;
}

QLabel *label(const QString &text, QWidget *parent, bool bold = false)
{
    auto *l = new QLabel(text, parent);
    l->setFont(ShellLook::font(QStringLiteral("Verdana"), 10, bold));
    l->setStyleSheet(Palette::styleSheet("color: @DarkSlate;"));
    return l;
}
}  // namespace

// The worker gets no QObject parent: m_worker is its only owner, so the destructor decides when it
// ends.
frmImportaSchede::frmImportaSchede(const AppContext &context, const QString &archivePath, const QString &archiveName,
                                   QWidget *parent)
    : FixedDialog(Caption, QSize(960, 760), parent), m_context(context), m_archivePath(archivePath),
      m_archiveName(archiveName), m_imported(archivePath), m_worker(std::make_unique<WorkerThread>(nullptr))
{
    setObjectName(QStringLiteral("frmImportaSchede"));
    m_workProgress = new QTimer(this);
    m_workProgress->setInterval(ProgressMs);
    connect(m_workProgress, &QTimer::timeout, this, &frmImportaSchede::showWorkProgress);
    buildLayout();
    // Needs the widgets and the problem list made by buildLayout(). With no file loaded yet it
    // turns off the encoding, the delimiter and the import button.
    setRunning(false);
}

// Resetting the worker asks the job to stop and waits for it while the other members still exist.
// Left to the automatic destruction, this would depend on the order in which the members are
// declared.
frmImportaSchede::~frmImportaSchede()
{
    // The job still running uses the import and the window's data.
    m_worker.reset();
}

void frmImportaSchede::buildLayout()
{
    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(20, 16, 20, 16);
    page->setSpacing(8);

    auto *heading = new QHBoxLayout;
    heading->addWidget(ShellLook::iconPicture(SharedIcons::path("import"), 36, this));
    auto *lblTitolo = new QLabel(QStringLiteral("Importazione di schede da un foglio di calcolo"), this);
    lblTitolo->setObjectName(QStringLiteral("lblTitolo"));
    lblTitolo->setFont(ShellLook::font(QStringLiteral("Arial"), 16, true));
    lblTitolo->setStyleSheet(Palette::styleSheet("color: @Crimson;"));
    heading->addWidget(lblTitolo, 1);
    page->addLayout(heading);

    auto *lblIstruzioni =
        label(QStringLiteral("Scegli il file CSV salvato dal foglio di calcolo: la prima riga contiene le intestazioni "
                             "delle colonne. Controlla il campo della scheda che ogni colonna riempie e l'anteprima, "
                             "poi premi \"Importa\". Le schede sono aggiunte in fondo all'archivio «%1».")
                  .arg(m_archiveName),
              this);
    lblIstruzioni->setObjectName(QStringLiteral("lblIstruzioni"));
    lblIstruzioni->setWordWrap(true);
    page->addWidget(lblIstruzioni);

    auto *fileRow = new QHBoxLayout;
    QLabel *fileCaption = label(QStringLiteral("File:"), this, true);
    fileRow->addWidget(fileCaption);
    txtFile = new QLineEdit(this);
    txtFile->setObjectName(QStringLiteral("txtFile"));
    AccessibleNames::nameByCaption(fileCaption, txtFile);
    txtFile->setReadOnly(true);
    fileRow->addWidget(txtFile, 1);
    btnSfoglia = ShellLook::button(QStringLiteral("btnSfoglia"), QStringLiteral("Scegli file…"),
                                   SharedIcons::path("folder"), this);
    fileRow->addWidget(btnSfoglia);
    page->addLayout(fileRow);

    auto *formatRow = new QHBoxLayout;
    QLabel *encodingCaption = label(QStringLiteral("Codifica:"), this, true);
    formatRow->addWidget(encodingCaption);
    cboCodifica = new QComboBox(this);
    cboCodifica->setObjectName(QStringLiteral("cboCodifica"));
    AccessibleNames::nameByCaption(encodingCaption, cboCodifica);
    cboCodifica->setMinimumWidth(160);
    // The order of these two items is fixed: fileLoaded() renames item 0 after the UTF-8 form it
    // detected and selects item 1 for Windows-1252.
    cboCodifica->addItem(CsvSource::name(CsvSource::Encoding::Utf8), int(CsvSource::Encoding::Utf8));
    cboCodifica->addItem(CsvSource::name(CsvSource::Encoding::Windows1252), int(CsvSource::Encoding::Windows1252));
    formatRow->addWidget(cboCodifica);
    formatRow->addSpacing(24);
    QLabel *delimiterCaption = label(QStringLiteral("Separatore:"), this, true);
    formatRow->addWidget(delimiterCaption);
    cboSeparatore = new QComboBox(this);
    cboSeparatore->setObjectName(QStringLiteral("cboSeparatore"));
    AccessibleNames::nameByCaption(delimiterCaption, cboSeparatore);
    // The character is stored as an int, the type fileLoaded() looks for with findData().
    for (const DelimiterChoice &choice : Delimiters)
        cboSeparatore->addItem(QString::fromUtf8(choice.text), QVariant::fromValue(int(choice.delimiter)));
    formatRow->addWidget(cboSeparatore);
    formatRow->addStretch(1);
    page->addLayout(formatRow);

    auto *columnsRow = new QHBoxLayout;
    QLabel *columnsCaption = label(QStringLiteral("Campo della scheda per ogni colonna del file:"), this, true);
    columnsRow->addWidget(columnsCaption);
    lblAvvisoColonne = label(QString(), this);
    lblAvvisoColonne->setObjectName(QStringLiteral("lblAvvisoColonne"));
    lblAvvisoColonne->setWordWrap(true);
    columnsRow->addWidget(lblAvvisoColonne, 1);
    page->addLayout(columnsRow);
    auto *scrColonne = new QScrollArea(this);
    scrColonne->setObjectName(QStringLiteral("scrColonne"));
    AccessibleNames::nameByCaption(columnsCaption, scrColonne);
    scrColonne->setWidgetResizable(true);
    scrColonne->setFixedHeight(150);
    panColonne = new QWidget(scrColonne);
    panColonne->setObjectName(QStringLiteral("panColonne"));
    m_columnGrid = new QGridLayout(panColonne);
    // The panel holds two pairs of label and box per row; the boxes stand in grid columns 1 and 3
    // and share the spare width.
    m_columnGrid->setColumnStretch(1, 1);
    m_columnGrid->setColumnStretch(3, 1);
    scrColonne->setWidget(panColonne);
    page->addWidget(scrColonne);

    QLabel *previewCaption =
        label(QStringLiteral("Anteprima delle prime righe (a sinistra il numero di riga del file):"), this, true);
    page->addWidget(previewCaption);
    m_preview = new ImportPreviewModel(this);
    grdAnteprima = new QTableView(this);
    grdAnteprima->setObjectName(QStringLiteral("grdAnteprima"));
    AccessibleNames::nameByCaption(previewCaption, grdAnteprima);
    grdAnteprima->setModel(m_preview);
    grdAnteprima->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdAnteprima->setAlternatingRowColors(true);
    grdAnteprima->setWordWrap(false);
    grdAnteprima->horizontalHeader()->setDefaultSectionSize(160);
    grdAnteprima->verticalHeader()->setDefaultSectionSize(22);
    page->addWidget(grdAnteprima, 1);

    auto *progressRow = new QHBoxLayout;
    prgImporta = new QProgressBar(this);
    prgImporta->setObjectName(QStringLiteral("prgImporta"));
    prgImporta->setAccessibleName(QStringLiteral("Avanzamento dell'importazione"));
    // Shows an empty bar. A range from 0 to 0 would turn it into a busy indicator, which
    // startWork() uses on purpose for the undo.
    prgImporta->setRange(0, 1);
    prgImporta->setValue(0);
    progressRow->addWidget(prgImporta, 1);
    lblEsito = label(QString(), this, true);
    lblEsito->setObjectName(QStringLiteral("lblEsito"));
    lblEsito->setMinimumWidth(360);
    progressRow->addWidget(lblEsito);
    page->addLayout(progressRow);

    auto *problemsRow = new QHBoxLayout;
    QLabel *problemsCaption = label(QStringLiteral("Righe segnalate:"), this, true);
    problemsRow->addWidget(problemsCaption, 1);
    btnCopiaElenco = ShellLook::button(QStringLiteral("btnCopiaElenco"), QStringLiteral("Copia elenco"),
                                       SharedIcons::path("file"), this);
    btnSalvaElenco = ShellLook::button(QStringLiteral("btnSalvaElenco"), QStringLiteral("Salva elenco…"),
                                       SharedIcons::path("save"), this);
    problemsRow->addWidget(btnCopiaElenco);
    problemsRow->addWidget(btnSalvaElenco);
    page->addLayout(problemsRow);
    m_problems = new QStringListModel(this);
    lstProblemi = new QListView(this);
    lstProblemi->setObjectName(QStringLiteral("lstProblemi"));
    AccessibleNames::nameByCaption(problemsCaption, lstProblemi);
    lstProblemi->setModel(m_problems);
    // Lets the view measure one row for all of them, which matters when a large file reports many
    // lines.
    lstProblemi->setUniformItemSizes(true);
    lstProblemi->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lstProblemi->setFixedHeight(110);
    page->addWidget(lstProblemi);

    auto *buttons = new QHBoxLayout;
    btnAnnullaImportazione =
        ShellLook::button(QStringLiteral("btnAnnullaImportazione"), QStringLiteral("Annulla importazione"),
                          SharedIcons::path("restore"), this);
    btnAnnullaImportazione->setMinimumSize(200, 40);
    buttons->addWidget(btnAnnullaImportazione);
    buttons->addStretch(1);
    btnImporta =
        ShellLook::button(QStringLiteral("btnImporta"), QStringLiteral("Importa"), SharedIcons::path("import"), this);
    btnAnnulla =
        ShellLook::button(QStringLiteral("btnAnnulla"), QStringLiteral("Annulla"), SharedIcons::path("cancel"), this);
    // The rectangle is empty because the button row's layout gives this button its place.
    btnChiudi = addCloseButton(QRect());
    for (QPushButton *b : {btnImporta, btnAnnulla, btnChiudi}) {
        b->setMinimumSize(140, 40);
        buttons->addWidget(b);
    }
    page->addLayout(buttons);

    // Made last, so that Tab reaches it last and the window still opens on its first control.
    auto *cmdGuida = new PictureButton(SharedIcons::path("help"), QSize(40, 40), QStringLiteral("Guida"), this);
    cmdGuida->setObjectName(QStringLiteral("cmdGuida"));
    cmdGuida->setToolTip(QStringLiteral("Guida"));
    heading->addWidget(cmdGuida);

    connect(cmdGuida, &QAbstractButton::clicked, this, &frmImportaSchede::helpRequested);
    connect(btnSfoglia, &QPushButton::clicked, this, &frmImportaSchede::btnSfogliaClick);
    // This signal also comes when code changes the index, which is why fileLoaded() blocks it
    // while it shows what was detected.
    connect(cboCodifica, &QComboBox::currentIndexChanged, this, [this] {
        // Item 0 carries Utf8 as its data even while its text names the form with a mark.
        m_source.setEncoding(CsvSource::Encoding(cboCodifica->currentData().toInt()));
        readColumns();
    });
    connect(cboSeparatore, &QComboBox::currentIndexChanged, this, [this] {
        m_delimiter = char(cboSeparatore->currentData().toInt());
        readColumns();
    });
    connect(btnImporta, &QPushButton::clicked, this, &frmImportaSchede::btnImportaClick);
    connect(btnAnnulla, &QPushButton::clicked, this, [this] {
        // Two flags with different lives. askStop() reaches a job that polls it while loading or
        // preparing, but the next run() clears it. An import makes one run() per batch, so
        // m_stopAsked keeps the request until batchDone() looks at it between batches.
        m_stopAsked = true;
        m_worker->askStop();
    });
    connect(btnAnnullaImportazione, &QPushButton::clicked, this, &frmImportaSchede::btnAnnullaImportazioneClick);
    connect(btnCopiaElenco, &QPushButton::clicked, this, &frmImportaSchede::btnCopiaElencoClick);
    connect(btnSalvaElenco, &QPushButton::clicked, this, &frmImportaSchede::btnSalvaElencoClick);
}

void frmImportaSchede::btnSfogliaClick()
{
    const QString path = m_context.dialogs->openFileName(this, ChooseCaption, QString(), ChooseFilter);
    if (!path.isEmpty())
        loadFile(path);
}

// Puts the window back to having no file; passing no headers empties the column panel. The problem
// list stays, since finish() calls this while its lines are still to be read. The buttons are not
// updated here: callers go on to a setRunning(), directly or through startWork().
void frmImportaSchede::clearFile()
{
    m_source = CsvSource();
    txtFile->clear();
    m_preview->clear();
    fillColumnChoices({});
    lblAvvisoColonne->clear();
}

// Opens a step and has to come before the worker's run(). m_work is set before setRunning(), which
// decides by it whether "Annulla" can be pressed, and a stop asked during an earlier step is
// forgotten.
void frmImportaSchede::startWork(Work work, const QString &what)
{
    m_work = work;
    m_stopAsked = false;
    // An empty text, as readColumns() passes, leaves the last outcome on show.
    if (!what.isEmpty())
        lblEsito->setText(what);
    // These two jobs report how far they are, so the timer moves the bar. The undo reports nothing
    // and gets the busy indicator; a new preview leaves the bar as it is.
    if (work == Work::Loading || work == Work::Preparing) {
        prgImporta->setRange(0, ReadingSteps);
        prgImporta->setValue(0);
        m_workProgress->start();
    } else if (work == Work::Undoing) {
        prgImporta->setRange(0, 0);
    }
    setRunning(true);
}

// The timer stops first, so no late tick moves the bar after the caller has reset it. The controls
// stay locked: most callers unlock them themselves, while prepared() may go straight on to the
// import.
void frmImportaSchede::endWork()
{
    m_workProgress->stop();
    m_work = Work::None;
}

void frmImportaSchede::showWorkProgress()
{
    const qint64 total = m_worker->total();
    // Before the first report the total is 0 and the bar stays where it is, which also keeps the
    // division valid. The two counts are read one after the other and may come from different
    // reports, so the first is capped at the total: 300 of 1200 gives 300 * 1000 / 1200 = 250
    // steps.
    if (total > 0)
        prgImporta->setValue(int(std::min<qint64>(m_worker->done(), total) * ReadingSteps / total));
}

// The file is read, checked and its first rows split on the worker thread;
// the window shows the outcome once it is all done.
void frmImportaSchede::loadFile(const QString &path)
{
    // The earlier file is dropped before the reading starts, so after a failed or stopped load
    // there is nothing left that could be imported in place of the file just chosen.
    clearFile();
    m_problems->setStringList({});
    // Goes back to zero together with the list: showProgress() uses it to tell which problems are
    // new.
    m_problemsShown = 0;
    // Outlives clearFile(), because btnSalvaElencoClick() builds the name it offers from this path
    // after the import has cleared the file.
    m_lastFile = path;
    struct Loaded {
        CsvSource source;
        char delimiter = ',';
        ImportPreviewModel::Content preview;
    };
    // Filled by the job and read by the completion. The completion is posted only when the job is
    // over, so the two never touch it at the same time and no lock is needed.
    const auto loaded = std::make_shared<Loaded>();
    // The job keeps the pointer itself and does not go through m_worker: reset() empties that
    // member before the worker's destructor waits for the job.
    WorkerThread *worker = m_worker.get();
    startWork(Work::Loading, QStringLiteral("Lettura del file…"));
    m_worker->run(
        [worker, path, loaded] {
            // The callback both reports progress and answers whether to go on. A stopped reading
            // is recognised in the completion by Failure::Stopped.
            loaded->source = CsvSource::load(path, [worker](qint64 done, qint64 total) {
                worker->setProgress(done, total);
                return !worker->stopAsked();
            });
            if (!loaded->source.isValid())
                return;
            loaded->delimiter = loaded->source.detectDelimiter();
            loaded->preview = ImportPreviewModel::read(loaded->source, loaded->delimiter);
        },
        [this, path, loaded](std::exception_ptr failure) {
            endWork();
            prgImporta->setRange(0, 1);
            prgImporta->setValue(0);
            lblEsito->clear();
            // The controls are unlocked before the exception leaves, or the window would stay
            // locked after it.
            if (failure) {
                setRunning(false);
                std::rethrow_exception(failure);
            }
            // Tested ahead of isValid(), because failureText() has no words for a stop and the
            // warning would come up empty.
            if (loaded->source.failure() == CsvSource::Failure::Stopped) {
                lblEsito->setText(QStringLiteral("Lettura del file interrotta."));
                setRunning(false);
                return;
            }
            if (!loaded->source.isValid()) {
                setRunning(false);
                m_context.dialogs->notice(this, Dialogs::Icon::Warning, failureText(loaded->source.failure()));
                return;
            }
            // Both members are set before fileLoaded(), which takes the delimiter from m_delimiter
            // and ends in setRunning(), which asks m_source whether a file is loaded.
            m_source = loaded->source;
            m_delimiter = loaded->delimiter;
            txtFile->setText(path);
            fileLoaded(m_source, loaded->preview);
        });
}

void frmImportaSchede::fileLoaded(const CsvSource &source, const ImportPreviewModel::Content &preview)
{
    {
        // What was detected, not chosen: nothing to read again.
        const QSignalBlocker encodingNotChosen(cboCodifica);
        const QSignalBlocker delimiterNotChosen(cboSeparatore);
        // The first item stands for UTF-8 with or without a mark, and only its text tells which of
        // the two was found.
        cboCodifica->setItemText(0, CsvSource::name(source.detectedEncoding() == CsvSource::Encoding::Utf8Bom
                                                        ? CsvSource::Encoding::Utf8Bom
                                                        : CsvSource::Encoding::Utf8));
        cboCodifica->setCurrentIndex(source.encoding() == CsvSource::Encoding::Windows1252 ? 1 : 0);
        cboSeparatore->setCurrentIndex(cboSeparatore->findData(int(m_delimiter)));
    }
    showColumns(preview);
    // Known only once the preview has its content. The file is dropped again, so the setRunning()
    // below leaves the import button off.
    if (!m_preview->hasRows()) {
        m_context.dialogs->notice(this, Dialogs::Icon::Warning, HeaderOnly);
        // `source` may be m_source itself, which this call replaces, so it is not to be read after
        // this line.
        clearFile();
    }
    setRunning(false);
}

// The header and first rows as the chosen delimiter and encoding split and
// read them, read again on the worker thread.
void frmImportaSchede::readColumns()
{
    if (!m_source.isValid())
        return;
    const auto preview = std::make_shared<ImportPreviewModel::Content>();
    // Copied on the window's thread, so the job never reads members that the window may change.
    const CsvSource source = m_source;
    const char delimiter = m_delimiter;
    startWork(Work::Previewing, QString());
    m_worker->run([source, delimiter, preview] { *preview = ImportPreviewModel::read(source, delimiter); },
                  [this, preview](std::exception_ptr failure) {
                      endWork();
                      // Comes before the rethrow, so that an exception does not leave the controls
                      // locked.
                      setRunning(false);
                      if (failure)
                          std::rethrow_exception(failure);
                      showColumns(*preview);
                  });
}

// Each column given the field its header names, or the fields chosen last
// time for the same headers.
void frmImportaSchede::showColumns(const ImportPreviewModel::Content &preview)
{
    // The order counts: the headers are read back from the model, the boxes are built from the
    // headers, and the fields shown over the preview are read from the boxes.
    m_preview->setContent(preview);
    fillColumnChoices(m_preview->headers());
    m_preview->setFieldOfColumn(fieldOfColumn());
}

// Replaces the whole panel with a label and a box per column; no headers means an empty panel. The
// position of a box in m_columnChoices is its column number, on which columnChosen() and
// fieldOfColumn() depend.
void frmImportaSchede::fillColumnChoices(const QStringList &headers)
{
    // Direct children only: deleting a widget deletes its own children too, and a list holding
    // both would delete those twice.
    qDeleteAll(panColonne->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly));
    // The boxes it pointed to have just been deleted.
    m_columnChoices.clear();
    const std::optional<QList<int>> recalled =
        headers.isEmpty() ? std::nullopt : ColumnMemory(m_context.programFolder).recall(headers);
    // Fields remembered for these headers win over the match by name. Either list needs an entry
    // for each header, as the loop below indexes it by column.
    const QList<int> fields = recalled.value_or(matcher().match(headers));
    lblAvvisoColonne->setText(recalled ? Recalled : QString());
    for (int c = 0; c < headers.size(); ++c) {
        auto *header =
            label(headers[c].isEmpty() ? QStringLiteral("(colonna %1 senza intestazione)").arg(c + 1) : headers[c],
                  panColonne);
        // Numbered from 1 in two digits: column 0 becomes "lblColonna01" and column 11
        // "lblColonna12".
        header->setObjectName(QStringLiteral("lblColonna%1").arg(c + 1, 2, 10, QLatin1Char('0')));
        header->setToolTip(headers[c]);
        header->setMaximumWidth(200);
        auto *choice = new QComboBox(panColonne);
        choice->setObjectName(QStringLiteral("cboCampo%1").arg(c + 1, 2, 10, QLatin1Char('0')));
        // Has to stay the first item: columnChosen() takes a field away from a column by selecting
        // index 0.
        choice->addItem(Ignore, ColumnMatcher::Ignored);
        for (int f = 0; f < ColumnMatcher::ImportableFields; ++f)
            choice->addItem(ColumnMatcher::label(TScheda::Field(f)), f);
        // Selected before the signal is connected. Otherwise columnChosen() would run for a box
        // that is not yet in m_columnChoices and index past its end.
        choice->setCurrentIndex(choice->findData(fields[c]));
        connect(choice, &QComboBox::currentIndexChanged, this, [this, c] { columnChosen(c); });
        // Named by the column's whole header, which may hold a colon of its own.
        header->setBuddy(choice);
        choice->setAccessibleName(header->text());
        // Column 2 opens the second row, with its label in grid column 0 and its box in 1; column
        // 3 follows in the same row, at 3 / 2 = 1, with grid columns 2 and 3.
        m_columnGrid->addWidget(header, c / 2, (c % 2) * 2);
        m_columnGrid->addWidget(choice, c / 2, (c % 2) * 2 + 1);
        m_columnChoices.append(choice);
    }
}

// A field fills one column only: the column that had it lets it go, and the
// window says so, as that column may be out of sight.
void frmImportaSchede::columnChosen(int column)
{
    const int field = m_columnChoices[column]->currentData().toInt();
    // A note about recalled fields or an earlier move no longer fits once the user has chosen
    // again.
    lblAvvisoColonne->clear();
    const auto header = [this](int c) {
        const QString text = m_preview->headers().value(c);
        return text.isEmpty() ? QStringLiteral("colonna %1").arg(c + 1) : text;
    };
    // Being ignored is not exclusive, so for that choice the loop is not entered and the other
    // columns keep what they have.
    for (int c = 0; c < m_columnChoices.size() && field != ColumnMatcher::Ignored; ++c) {
        if (c == column || m_columnChoices[c]->currentData().toInt() != field)
            continue;
        // Without the blocker, setting the index would call columnChosen() again for the other
        // column.
        const QSignalBlocker once(m_columnChoices[c]);
        m_columnChoices[c]->setCurrentIndex(0);
        lblAvvisoColonne->setText(QStringLiteral("«%1» è passato dalla colonna «%2» alla colonna «%3»: la colonna "
                                                 "«%2» ora è ignorata.")
                                      .arg(ColumnMatcher::label(TScheda::Field(field)), header(c), header(column)));
    }
    // Comes last, when the other columns have let the field go, so the preview does not show it
    // twice in between.
    m_preview->setFieldOfColumn(fieldOfColumn());
}

QList<int> frmImportaSchede::fieldOfColumn() const
{
    QList<int> fields;
    // The item's data is the field, not its index: "(ignora)" takes index 0, so field 0 stands at
    // index 1.
    for (const QComboBox *choice : m_columnChoices)
        fields.append(choice->currentData().toInt());
    return fields;
}

// Checks, asks and then only prepares: no card is appended until prepared() starts the first
// batch.
void frmImportaSchede::btnImportaClick()
{
    if (!m_source.isValid()) {
        m_context.dialogs->notice(this, Dialogs::Icon::Warning, NoFile);
        return;
    }
    const QList<int> fields = fieldOfColumn();
    // all_of() is also true for an empty list, so a file that gave no columns ends here too.
    if (std::all_of(fields.begin(), fields.end(), [](int f) { return f == ColumnMatcher::Ignored; })) {
        m_context.dialogs->notice(this, Dialogs::Icon::Warning, NoColumn);
        return;
    }
    const QString question =
        QStringLiteral("Le schede del file saranno aggiunte in fondo all'archivio «%1»; subito dopo "
                       "l'importazione si potranno togliere con \"Annulla importazione\".\r\n\r\nSi conferma "
                       "l'importazione?")
            .arg(m_archiveName);
    if (!m_context.dialogs->question(this, question))
        return;

    // From here the previous import can no longer be taken back. The line stands after the
    // question, so a no keeps that possibility.
    m_imported = ImportedCards(m_archivePath);
    m_problems->setStringList({});
    m_problemsShown = 0;
    startWork(Work::Preparing, QStringLiteral("Lettura dell'archivio prima dell'importazione…"));
    // Even counting the file's lines takes a while on a large file.
    const auto made = std::make_shared<std::unique_ptr<CardImport>>();
    WorkerThread *worker = m_worker.get();
    // run() takes a std::function, whose callable must be copyable. A lambda owning a unique_ptr
    // is not, so the import travels in a shared holder and is moved into m_import at the end.
    m_worker->run(
        [made, worker, source = m_source, delimiter = m_delimiter, fields, archive = m_archivePath,
         memory = ColumnMemory(m_context.programFolder), headers = m_preview->headers()] {
            // Written and synced here, not on the window's thread; a choice that
            // cannot be kept costs only choosing again next time.
            memory.remember(headers, fields);
            *made = std::make_unique<CardImport>(source, delimiter, fields, archive);
            (*made)->setRepeats(CardImport::Repeats::Ask);
            (*made)->prepare([worker](qint64 done, qint64 total) {
                // The same agreement as when loading: a false answer asks prepare() to end early,
                // and prepared() then finds m_stopAsked set.
                worker->setProgress(done, total);
                return !worker->stopAsked();
            });
        },
        [this, made](std::exception_ptr failure) {
            // Taken over even after a failure, when it may be empty because the constructor threw;
            // prepared() drops it in that case.
            m_import = std::move(*made);
            prepared(failure);
        });
}

void frmImportaSchede::prepared(std::exception_ptr failure)
{
    endWork();
    if (failure) {
        m_import.reset();
        setRunning(false);
        std::rethrow_exception(failure);
    }
    // Tested after the failure, when m_import is known to exist: finish() reads its counts.
    if (m_stopAsked) {
        finish(Outcome::Stopped);
        return;
    }
    // Set without startWork(), as the controls are locked already and "Annulla" is allowed in
    // Preparing and in Importing alike. startWork() would also clear a stop request.
    m_work = Work::Importing;
    // At least 1, because a maximum of 0 would give the busy indicator.
    prgImporta->setRange(0, std::max(1, m_import->totalLines()));
    prgImporta->setValue(0);
    showProgress();
    runBatch();
}

// One batch on the worker thread, then back here, so the window answers "Annulla".
void frmImportaSchede::runBatch()
{
    const auto more = std::make_shared<bool>(false);
    // The pointer stays good for the whole batch: m_import is replaced or dropped only in
    // completions, and the destructor ends the worker first.
    CardImport *job = m_import.get();
    m_worker->run([job, more] { *more = job->step(BatchRows); },
                  [this, more](std::exception_ptr failure) { batchDone(*more, failure); });
}

// Decides what follows a batch, in a fixed order: failure, stop, question, then the next batch or
// the end. With the stop ahead of the question, a user who pressed "Annulla" is not asked about
// repeated cards.
void frmImportaSchede::batchDone(bool more, std::exception_ptr failure)
{
    if (failure) {
        // Thrown again only to sort it by type. An archive error is a known way to end, and
        // finish() tells how far the import got; for anything else the import is dropped, the
        // controls are unlocked and the exception goes on.
        try {
            std::rethrow_exception(failure);
        } catch (const ArchiveAccessError &) {
            showProgress();
            finish(Outcome::Failed);
            return;
        } catch (...) {
            m_import.reset();
            m_work = Work::None;
            setRunning(false);
            throw;
        }
    }
    // Comes before a possible finish(), which drops the import that the counts and problems are
    // read from.
    showProgress();
    if (m_stopAsked) {
        finish(Outcome::Stopped);
        return;
    }
    if (m_import->asking()) {
        // Asked here because dialogs belong to the window's thread; no job runs meanwhile, so the
        // import can be read and changed.
        const bool skip = m_context.dialogs->question(
            this, repeatsQuestion(m_archiveName, m_import->firstRepeatLine(), m_import->firstRepeatedCard()));
        m_import->setRepeats(skip ? CardImport::Repeats::Skip : CardImport::Repeats::Keep);
        // Another batch follows whatever `more` says, now that the answer is set. run() only
        // queues the job and returns, so the calls do not pile up however many batches there are.
        runBatch();
        return;
    }
    if (more)
        runBatch();
    else
        finish(Outcome::Done);
}

// Brings the bar, the counts and the problem list up to the state of m_import, which has to exist.
void frmImportaSchede::showProgress()
{
    prgImporta->setValue(m_import->linesRead());
    lblEsito->setText(QStringLiteral("Schede aggiunte: %1 — righe segnalate: %2")
                          .arg(m_import->appended())
                          .arg(m_import->problems().size()));
    const QList<ImportProblem> &problems = m_import->problems();
    // Only what came since the last call is added, so a long list is not rebuilt at every batch.
    // With 40 lines shown and 43 problems known, `fresh` is 3 and rows 40 to 42 are filled.
    const qsizetype fresh = problems.size() - m_problemsShown;
    if (fresh <= 0)
        return;
    const int first = m_problems->rowCount();
    m_problems->insertRows(first, int(fresh));
    for (qsizetype i = 0; i < fresh; ++i)
        m_problems->setData(m_problems->index(first + int(i)), problems[m_problemsShown + i].text());
    m_problemsShown = problems.size();
    // setRunning() turned these off while the list was empty and is not called between batches, so
    // this is what lets the user copy or save the list during the import.
    btnCopiaElenco->setEnabled(true);
    btnSalvaElenco->setEnabled(true);
}

// The common end of an import, whether complete, stopped or failed. What the messages need is read
// first, as the import is dropped before they are shown.
void frmImportaSchede::finish(Outcome outcome)
{
    const qint64 appended = m_import->appended();
    const bool problems = !m_import->problems().isEmpty();
    const int firstLineLeftOut = m_import->firstLineLeftOut();
    // Kept for all three outcomes, so the cards of a stopped or failed import can be taken back as
    // well.
    m_imported = m_import->imported();
    m_import.reset();
    m_work = Work::None;
    // The same file again would append its cards a second time.
    clearFile();
    // Comes after m_imported, m_work and the source are settled, since it derives the buttons from
    // them, and before the notice, so the window behind it is already up to date.
    setRunning(false);
    switch (outcome) {
    case Outcome::Done:
        m_context.dialogs->notice(this, Dialogs::Icon::Information,
                                  doneText(appended, m_archiveName)
                                      + (problems ? QStringLiteral("\r\n\r\nLe righe segnalate sono elencate nella "
                                                                   "finestra.")
                                                  : QString()));
        break;
    case Outcome::Stopped:
        m_context.dialogs->notice(this, Dialogs::Icon::Information, stoppedText(appended, m_archiveName));
        break;
    case Outcome::Failed:
        m_context.dialogs->notice(this, Dialogs::Icon::Error,
                                  archiveFailureText(appended, firstLineLeftOut, m_archiveName));
        break;
    }
}

void frmImportaSchede::btnAnnullaImportazioneClick()
{
    if (m_imported.isEmpty() || !m_context.dialogs->question(this, undoQuestion(m_imported.count(), m_archiveName)))
        return;
    const auto outcome = std::make_shared<ImportedCards::Outcome>();
    // The job works on a copy. m_imported itself stays as it is until undone() sees Done, so after
    // a refusal or an error the undo can be tried again.
    const ImportedCards imported = m_imported;
    const QString folder = m_context.programFolder;
    const QString archive = m_archiveName;
    startWork(Work::Undoing, QStringLiteral("Annullamento dell'importazione…"));
    m_worker->run([imported, folder, archive, outcome] { *outcome = imported.undo(folder, archive); },
                  [this, outcome](std::exception_ptr failure) { undone(*outcome, failure); });
}

// Resets the bar and unlocks the controls first, since each of the ways out below leaves the
// window ready for use.
void frmImportaSchede::undone(const ImportedCards::Outcome &outcome, std::exception_ptr failure)
{
    endWork();
    prgImporta->setRange(0, 1);
    prgImporta->setValue(0);
    lblEsito->clear();
    setRunning(false);
    if (failure) {
        // An archive error becomes a notice. No handler here takes another exception, which leaves
        // the method after the controls have been unlocked.
        try {
            std::rethrow_exception(failure);
        } catch (const ArchiveAccessError &error) {
            m_context.dialogs->notice(this, Dialogs::Icon::Error, error.text());
            return;
        }
    }
    if (outcome.undo != ImportedCards::Undo::Done) {
        m_context.dialogs->notice(this, Dialogs::Icon::Warning, undoRefusedText(outcome, m_archiveName));
        return;
    }
    // Counted before the next line replaces the list, for the closing message.
    const qint64 cards = m_imported.count();
    m_imported = ImportedCards(m_archivePath);
    setRunning(false);  // nothing left to take back
    lblEsito->setText(QStringLiteral("Importazione annullata."));
    m_context.dialogs->notice(this, Dialogs::Icon::Information, undoneText(cards, m_archiveName));
}

void frmImportaSchede::btnCopiaElencoClick()
{
    // One problem per line, with no line break after the last.
    QGuiApplication::clipboard()->setText(m_problems->stringList().join(QLatin1Char('\n')));
}

// UTF-8 with its mark and CR LF, as the CSV export writes: any editor on any
// system shows the accents.
void frmImportaSchede::btnSalvaElencoClick()
{
    // Offers a name beside the imported file. completeBaseName() drops only the last suffix, so
    // "monete.2024.csv" gives "monete.2024 - righe segnalate.txt".
    const QFileInfo file(m_lastFile);
    const QString offered =
        file.absolutePath() + QLatin1Char('/') + file.completeBaseName() + QStringLiteral(" - righe segnalate.txt");
    const QString path = m_context.dialogs->saveFileName(this, SaveListCaption, offered, SaveListFilter);
    if (path.isEmpty())
        return;
    QByteArray text("\xEF\xBB\xBF");
    for (const QString &line : m_problems->stringList())
        text += line.toUtf8() + "\r\n";
    if (!CheckedFile::replace(path, text))
        m_context.dialogs->notice(this, Dialogs::Icon::Error, SaveListFailed);
}

// Sets the controls from m_work, m_source, m_imported and the problem list, so these have to be up
// to date before the call, and a change to one of them calls for another.
void frmImportaSchede::setRunning(bool running)
{
    const bool loaded = m_source.isValid();
    // Previewing and Undoing do not look at a stop request, so "Annulla" stays off during them.
    const bool stoppable = m_work == Work::Loading || m_work == Work::Preparing || m_work == Work::Importing;
    const bool listed = m_problems->rowCount() > 0;
    btnSfoglia->setEnabled(!running);
    cboCodifica->setEnabled(!running && loaded);
    cboSeparatore->setEnabled(!running && loaded);
    panColonne->setEnabled(!running);
    btnImporta->setEnabled(!running && loaded);
    btnAnnulla->setEnabled(running && stoppable);
    btnAnnullaImportazione->setEnabled(!running && !m_imported.isEmpty());
    // The list can be copied or saved whether or not a job runs, as long as it has a line.
    btnCopiaElenco->setEnabled(listed);
    btnSalvaElenco->setEnabled(listed);
    btnChiudi->setEnabled(!running);
}
