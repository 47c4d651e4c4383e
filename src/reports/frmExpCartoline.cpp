/*
 * Shows an archive's cards in an editable grid and writes that grid to a spreadsheet, CSV or Excel
 * file. The grid is filled on the first show, and the exports read the same model, so cells edited
 * here go into the file. Each export commits the open cell, asks for consent, settles the path and
 * passes a write function to writeAndReport, which shows the outcome. The Excel workbook is
 * written on a second thread while a nested event loop keeps the window alive; meanwhile the grid
 * is locked, and cancelling only raises a flag that the progress callback reads.
 */
#include "reports/frmExpCartoline.h"

#include "reportcore/CsvExportFile.h"
#include "reportcore/ExportFile.h"
#include "reportcore/ExportModel.h"
#include "reportcore/XlsxExportFile.h"
#include "storage/TArchivio.h"
#include "ui/Dialogs.h"
#include "ui/PictureButton.h"
#include "ui/ReplaceQuestion.h"
#include "ui/SharedIcons.h"
#include "ui/StatusHints.h"
#include "ui/TMisc.h"
#include "ui/WaitCursor.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QThread>
#include <QToolButton>
#include <QVBoxLayout>
#include <utility>

namespace {

constexpr int RowHeight = 21;

const QString ExportQuestion =
    QStringLiteral("L'esportazione dei dati in Excel può richiedere diversi minuti a seconda del numero di schede "
                   "presenti in archivio.\r\n\r\nSi vuole esportare i dati adesso?");
const QString OpenQuestion =
    QStringLiteral("Le schede in archivio sono state esportate con successo.\r\n\r\nSi vuole aprire il file di Excel?");
const QString WriteFailure = QStringLiteral("Attenzione: il sistema non permette di esportare i dati.\n\r\n\r"
                                            "Accertarsi che il file di Excel non sia già aperto.");

}  // namespace

// The question comes before the file is written, then openQuestion after a success, or failure
// after a write that returned false without being cancelled.
struct frmExpCartoline::ExportTexts {
    QString exportQuestion;
    QString openQuestion;
    QString failure;
};

struct frmExpCartoline::ChosenFileExport {
    const ExportTexts &texts;
    const char *suffix;  // of the file offered, named after the archive
    QString caption;
    QString filter;
    // Called for formats that are not watched; writeWatched calls XlsxExportFile::write itself, so
    // setting watched on another format would still produce an Excel workbook.
    bool (*write)(const QString &path, const ExportModel &grid);
    bool watched;  // written by writeWatched, with its progress shown
};

namespace {

using ExportTexts = frmExpCartoline::ExportTexts;

// Copies the strings defined above, which are ready because the globals of one source file are
// initialised in the order of their definition.
const ExportTexts ExcelTexts{ExportQuestion, OpenQuestion, WriteFailure};

const ExportTexts CsvTexts{
    QStringLiteral("L'esportazione dei dati in formato CSV può richiedere diversi minuti a seconda del numero "
                   "di schede presenti in archivio.\r\n\r\nSi vuole esportare i dati adesso?"),
    QStringLiteral("Le schede in archivio sono state esportate con successo.\r\n\r\nSi vuole aprire il file CSV?"),
    QStringLiteral("Attenzione: il sistema non permette di esportare i dati.\n\r\n\r"
                   "Accertarsi che il file CSV non sia già aperto.")};

const frmExpCartoline::ChosenFileExport CsvExport{
    CsvTexts,
    ".csv",
    QStringLiteral("Selezionare la cartella in cui si desidera salvare il file CSV."),
    QStringLiteral("File CSV (*.csv)"),
    CsvExportFile::write,
    false};

const frmExpCartoline::ChosenFileExport XlsxExport{
    ExcelTexts,
    ".xlsx",
    QStringLiteral("Selezionare la cartella in cui si desidera salvare il file di Excel."),
    QStringLiteral("Cartella di lavoro di Excel (*.xlsx)"),
    XlsxExportFile::write,
    true};

// QThread::create would bring std::call_once's thread-local state, and with it
// the dynamic loader, into the application: a plain thread runs the work.
class WorkThread final : public QThread {
public:
    explicit WorkThread(std::function<void()> work) : m_work(std::move(work)) {}

protected:
    // Runs on the new thread, so the work must not touch widgets directly; writeWatched's progress
    // callback goes through the window's thread for that.
    void run() override { m_work(); }

private:
    std::function<void()> m_work;
};

QFrame *strip(const char *colour)
{
    auto *frame = new QFrame;
    frame->setAutoFillBackground(true);
    // The QFrame selector also matches QLabel, which derives from it, so a label inside the strip
    // gets the same background.
    frame->setStyleSheet(QStringLiteral("QFrame { background-color: %1; }").arg(QLatin1String(colour)));
    return frame;
}

}  // namespace

frmExpCartoline::frmExpCartoline(const AppContext &context, const QString &archivePath, QWidget *parent)
    : QDialog(parent), m_context(context), m_archivePath(archivePath), m_model(new ExportModel(this))
{
    setObjectName(QStringLiteral("frmExpCartoline"));
    setWindowTitle(QStringLiteral(" Esporta archivio banconote in Excel"));
    resize(1200, 700);

    QFrame *commands = m_commands = strip("#E8EEF7");
    auto *commandLayout = new QHBoxLayout(commands);
    commandLayout->setContentsMargins(8, 4, 8, 4);
    QAbstractButton *cmdEsporta =
        addCommand(commandLayout, "cmdEsporta", "spreadsheet", QStringLiteral("Esporta in Microsoft Excel"));
    QAbstractButton *cmdEsportaCsv = addFormatCommand(commandLayout, "cmdEsportaCsv", "csv", "Esporta CSV");
    QAbstractButton *cmdEsportaExcel = addFormatCommand(commandLayout, "cmdEsportaExcel", "excel", "Esporta Excel");
    // The formats' own topic, at their scale and set apart from the window's help picture.
    auto *cmdGuidaFormati = new PictureButton(SharedIcons::path("help"), QSize(40, 40), QStringLiteral("Guida"));
    cmdGuidaFormati->setObjectName(QStringLiteral("cmdGuidaFormati"));
    commandLayout->addWidget(cmdGuidaFormati);
    commandLayout->addSpacing(16);
    QAbstractButton *cmdGuida = addCommand(commandLayout, "cmdGuida", "help", QStringLiteral("Guida"));
    commandLayout->addStretch();
    QAbstractButton *cmdEsci = addCommand(commandLayout, "cmdEsci", "exit", QStringLiteral("Esci"));

    QFrame *status = strip("#1F4E79");
    auto *statusLayout = new QHBoxLayout(status);
    statusLayout->setContentsMargins(8, 4, 8, 4);
    auto *panInfo = new QLabel(QStringLiteral("Esportazione archivio in Microsoft Excel."));
    panInfo->setObjectName(QStringLiteral("panInfo"));
    panInfo->setStyleSheet(QStringLiteral("color: white; font-family: Verdana; font-size: 12px;"));
    statusLayout->addWidget(panInfo);
    statusLayout->addStretch();
    // Shown only while an Excel workbook is being written.
    m_progress = new QProgressBar;
    m_progress->setObjectName(QStringLiteral("prgEsportazione"));
    m_progress->setAccessibleName(QStringLiteral("Avanzamento dell'esportazione"));
    m_progress->setFixedWidth(240);
    m_progress->hide();
    statusLayout->addWidget(m_progress);
    m_cancel = new QPushButton(QStringLiteral("Annulla"));
    m_cancel->setObjectName(QStringLiteral("cmdAnnulla"));
    m_cancel->setAccessibleName(QStringLiteral("Annulla"));
    m_cancel->hide();
    statusLayout->addWidget(m_cancel);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(commands);
    // createGrid sets m_grid, which the lines below use, so it must run before the hints and the
    // focus are set up.
    layout->addWidget(createGrid(), 1);
    layout->addWidget(status);

    auto *hints = new StatusHints(panInfo, this);
    hints->setHint(cmdEsporta, QStringLiteral("Esporta l'archivio in formato Microsoft Excel."));
    hints->setHint(cmdEsportaCsv,
                   QStringLiteral("Esporta l'archivio in un file CSV, testo con i campi separati da virgole."));
    hints->setHint(cmdEsportaExcel, QStringLiteral("Esporta l'archivio in una cartella di lavoro di Excel (.xlsx)."));
    hints->setHint(cmdGuidaFormati, QStringLiteral("Visualizza la guida dell'esportazione in CSV e in Excel."));
    hints->setHint(cmdGuida, QStringLiteral("Visualizza la pagina della guida sensibile al contesto."));
    hints->setHint(cmdEsci, QStringLiteral("Esci da questo ambiente di lavoro."));
    hints->setHint(
        m_cancel,
        QStringLiteral("Interrompe l'esportazione: il file non viene scritto e quello già esistente resta com'era."));
    for (QWidget *background : std::initializer_list<QWidget *>{this, commands, status, panInfo, m_grid->viewport()})
        hints->addBackground(background);

    connect(cmdEsporta, &QAbstractButton::clicked, this, &frmExpCartoline::cmdEsportaClick);
    connect(cmdEsportaCsv, &QAbstractButton::clicked, this, [this] { exportToChosenFile(CsvExport); });
    connect(cmdEsportaExcel, &QAbstractButton::clicked, this, [this] { exportToChosenFile(XlsxExport); });
    connect(cmdGuidaFormati, &QAbstractButton::clicked, this, &frmExpCartoline::formatsHelpRequested);
    connect(cmdGuida, &QAbstractButton::clicked, this, &frmExpCartoline::helpRequested);
    connect(cmdEsci, &QAbstractButton::clicked, this, &frmExpCartoline::close);
    // Only raises the flag; the writing thread stops at its next progress step, when the callback
    // in writeWatched returns false.
    connect(m_cancel, &QAbstractButton::clicked, this, [this] { m_cancelRequested = true; });
    // The grid has the focus when the window opens, as before its commands took Tab.
    m_grid->setFocus();
    m_editTriggers = m_grid->editTriggers();
}

frmExpCartoline::~frmExpCartoline() = default;

QAbstractButton *frmExpCartoline::addCommand(QHBoxLayout *strip, const char *name, const char *icon,
                                             const QString &title)
{
    auto *button = new PictureButton(SharedIcons::path(icon), QSize(48, 48), title);
    button->setObjectName(QLatin1String(name));
    strip->addWidget(button);
    return button;
}

QAbstractButton *frmExpCartoline::addFormatCommand(QHBoxLayout *strip, const char *name, const char *icon,
                                                   const char *text)
{
    auto *button = new QToolButton;
    button->setObjectName(QLatin1String(name));
    button->setText(QString::fromUtf8(text));
    button->setIcon(SharedIcons::named(icon));
    button->setIconSize(QSize(32, 32));
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setFont(QFont(QStringLiteral("Verdana"), 10, QFont::Bold));
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    // As the picture commands: Tab reaches it, a click leaves the focus in the cell being typed into.
    button->setFocusPolicy(Qt::TabFocus);
    strip->addWidget(button);
    return button;
}

QTableView *frmExpCartoline::createGrid()
{
    m_grid = new QTableView;
    m_grid->setObjectName(QStringLiteral("grdRecords"));
    m_grid->setAccessibleName(QStringLiteral("Schede dell'archivio"));
    // The header has no columns before the model is set, so the widths further down depend on this
    // coming first.
    m_grid->setModel(m_model);
    m_grid->setAlternatingRowColors(true);
    m_grid->setWordWrap(false);
    QHeaderView *rows = m_grid->verticalHeader();
    rows->hide();
    // The minimum a style works out can be taller than RowHeight and would then win over it.
    rows->setMinimumSectionSize(RowHeight);
    rows->setDefaultSectionSize(RowHeight);
    rows->setSectionResizeMode(QHeaderView::Fixed);
    QHeaderView *columns = m_grid->horizontalHeader();
    columns->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    for (int c = 0; c < ExportModel::ColumnCount; ++c)
        columns->resizeSection(c, ExportModel::Columns[c].gridWidth);
    return m_grid;
}

void frmExpCartoline::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!m_filled) {
        // Set before filling, because the error message in fillGrid can run an event loop of its
        // own. Later shows keep the grid as it is, with the user's edits, and a failed read is not
        // repeated.
        m_filled = true;
        fillGrid();
    }
}

void frmExpCartoline::keyPressEvent(QKeyEvent *event)
{
    // Escape would drop the edited cells without a word; cmdEsci closes the window.
    if (event->key() == Qt::Key_Escape) {
        // Accepted here, so Escape does not stop a running export either; cmdAnnulla or closing
        // the window does that.
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void frmExpCartoline::closeEvent(QCloseEvent *event)
{
    // The writing thread reads the grid: closing stops the export first.
    if (m_exporting) {
        // The close is refused, not postponed: the export stops at its next progress step and the
        // window stays open until it is closed again.
        m_cancelRequested = true;
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void frmExpCartoline::fillGrid()
{
    WaitCursor wait;
    try {
        m_model->fill(m_archivePath);
    } catch (const ArchiveAccessError &) {
        // The grid keeps the cards read so far; said plainly, so that an empty or
        // short grid is not exported as if it were the whole archive.
        m_context.dialogs->plain(this, ArchiveAccessError::message());
    }
}

void frmExpCartoline::commitOpenEdit()
{
    // Moving the current cell away commits a cell that is being typed into,
    // so the export writes what the user sees.
    const QModelIndex current = m_grid->currentIndex();
    // Clicking a command does not take the focus from the cell, so without this step the typed
    // text would still be in the cell editor and not in the model.
    m_grid->setCurrentIndex(QModelIndex());
    m_grid->setCurrentIndex(current);
}

void frmExpCartoline::cmdEsportaClick()
{
    commitOpenEdit();
    if (!m_context.dialogs->question(this, ExportQuestion))
        return;
    // This path is fixed, so unlike the exports to a chosen file there is no ReplaceQuestion
    // before the write.
    const QString path = m_context.path(QLatin1String(ExportFile::FileName));
    writeAndReport(path, ExcelTexts, [&] {
        // Inside the function, so that the wait cursor ends with the writing, before
        // writeAndReport shows its question or failure.
        WaitCursor wait;
        return ExportFile::write(path, *m_model);
    });
}

void frmExpCartoline::exportToChosenFile(const ChosenFileExport &format)
{
    commitOpenEdit();
    if (!m_context.dialogs->question(this, format.texts.exportQuestion))
        return;
    // Only the last extension is replaced: an archive named Euro.2002.dat offers Euro.2002.csv.
    const QString offered = QFileInfo(m_archivePath).completeBaseName() + QLatin1String(format.suffix);
    const QString path =
        m_context.dialogs->saveFileNameNoOverwriteCheck(this, format.caption, m_context.path(offered), format.filter);
    // The file dialog does not ask about overwriting, so ReplaceQuestion does. An empty path means
    // no file was chosen and ends the export silently, before that question.
    if (path.isEmpty() || !ReplaceQuestion::allows(*m_context.dialogs, this, path))
        return;
    if (format.watched)
        writeAndReport(path, format.texts, [&] { return writeWatched(path); });
    else
        writeAndReport(path, format.texts, [&] {
            WaitCursor wait;
            return format.write(path, *m_model);
        });
}

void frmExpCartoline::writeAndReport(const QString &path, const ExportTexts &texts, const std::function<bool()> &write)
{
    // Cleared before every write: a flag left from an earlier cancelled export would stop this one
    // at its first step and hide its failure message.
    m_cancelRequested = false;
    if (!write()) {
        // A cancelled export is what the user asked for: nothing to report.
        if (!m_cancelRequested)
            m_context.dialogs->plain(this, texts.failure);
        return;
    }
    if (m_context.dialogs->question(this, texts.openQuestion))
        TMisc::Open(m_context, path);
}

bool frmExpCartoline::writeWatched(const QString &path)
{
    // Each step waits for the window to take it in, so an "Annulla" the window
    // has seen always stops the writing before the file takes its place.
    const XlsxExportFile::Progress progress = [this](int rowsWritten) {
        bool goOn = false;
        // The flag and the progress bar are touched only in the window's thread, so neither needs
        // a lock. The blocking call needs the event loop below to be running, and would deadlock
        // if made from the window's own thread.
        QMetaObject::invokeMethod(
            this,
            [this, rowsWritten] {
                m_progress->setValue(rowsWritten);
                return !m_cancelRequested;
            },
            Qt::BlockingQueuedConnection, &goOn);
        return goOn;
    };
    // One step for each row of the grid; with no rows the range is 0 to 0, which Qt shows as a
    // busy bar.
    m_progress->setRange(0, m_model->rowCount());
    m_progress->reset();
    setExporting(true);
    bool written = false;
    QEventLoop loop;
    // The lambda works on this function's locals by reference, which holds because the function
    // does not return before writer.wait().
    WorkThread writer([&] { written = XlsxExportFile::write(path, *m_model, progress); });
    // The signal comes from the other thread and is therefore queued to the loop, so a write that
    // ends before loop.exec() starts still makes it quit.
    connect(&writer, &QThread::finished, &loop, &QEventLoop::quit);
    writer.start();
    loop.exec();
    // finished is emitted while the thread is still ending, and a QThread must not be destroyed
    // while it runs. The wait also guarantees that the value of written is visible here.
    writer.wait();
    setExporting(false);
    return written;
}

void frmExpCartoline::setExporting(bool exporting)
{
    m_exporting = exporting;
    // The grid stays as it is while the thread reads it.
    m_commands->setEnabled(!exporting);
    // NoEditTriggers keeps new cell editors from opening; the one that was open was committed
    // before the export began.
    m_grid->setEditTriggers(exporting ? QAbstractItemView::NoEditTriggers : m_editTriggers);
    m_progress->setVisible(exporting);
    m_cancel->setVisible(exporting);
    if (exporting) {
        m_focusBeforeExport = QApplication::focusWidget();
        m_cancel->setFocus();
    } else if (m_focusBeforeExport) {
        // Hiding cmdAnnulla has taken the focus from it; the QPointer is null if the remembered
        // widget has been destroyed meanwhile, and the focus is then left where Qt put it.
        m_focusBeforeExport->setFocus();
    }
}
