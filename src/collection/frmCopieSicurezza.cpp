/*
 * Builds a fixed-size window over the backup store and turns its buttons into tasks: make a
 * backup, restore a listed one or a zip file, copy one to another folder. A handler first settles
 * what to work on and asks what needs agreement, then passes a store operation to
 * BackupTask::run(). The outcome comes back as a value from which tell() chooses the notice. After
 * a create or a restore, refresh() reads the list again before that notice and selects a row. The
 * selected grid row is the link back to a backup in the model.
 */
#include "collection/frmCopieSicurezza.h"

#include "collection/BackupListModel.h"
#include "collection/BackupTask.h"
#include "ui/Dialogs.h"
#include "ui/Palette.h"
#include "ui/PictureButton.h"
#include "ui/ReplaceQuestion.h"
#include "ui/SharedIcons.h"

#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QTableView>

namespace {

// Fills the place of the backup's name in the restore question: one made on 5 March 2024 at
// 09:07:03 reads "del 05/03/2024 alle 09:07:03".
QString whenText(const BackupInfo &backup)
{
    return QStringLiteral("del %1 alle %2")
        .arg(backup.created.toString(QStringLiteral("dd/MM/yyyy")),
             backup.created.toString(QStringLiteral("HH:mm:ss")));
}

}  // namespace

frmCopieSicurezza::frmCopieSicurezza(const AppContext &context, QWidget *parent)
    : FixedDialog(QStringLiteral(" Copie di sicurezza"), QSize(640, 520), parent), m_context(context),
      m_store(context.programFolder), m_model(new BackupListModel(this)), m_grid(new QTableView(this))
{
    setObjectName(QStringLiteral("frmCopieSicurezza"));
    // Set before the refresh() that ends the constructor, the first use of the store to list
    // backups.
    m_store.setClock(context.clock);

    auto *icon = ShellLook::iconPicture(SharedIcons::path("backups"), 40, this);
    icon->move(20, 18);
    auto *lblTitolo = new QLabel(QStringLiteral("Copie di sicurezza della collezione"), this);
    lblTitolo->setObjectName(QStringLiteral("lblTitolo"));
    lblTitolo->setFont(ShellLook::font(QStringLiteral("Verdana"), 14, true));
    lblTitolo->setStyleSheet(Palette::styleSheet("color: @DarkSlate;"));
    lblTitolo->setGeometry(72, 18, 492, 40);

    auto *lblSpiegazione = new QLabel(
        QStringLiteral("Alla chiusura del programma, una volta al giorno, archivi, foto, allegati e password vengono "
                       "salvati in una copia di sicurezza nella cartella Backup del programma. Si conservano le "
                       "ultime %1 copie.")
            .arg(NUMMOTECA_BACKUPS_KEPT),
        this);
    lblSpiegazione->setObjectName(QStringLiteral("lblSpiegazione"));
    lblSpiegazione->setFont(ShellLook::font(QStringLiteral("Verdana"), 10));
    lblSpiegazione->setWordWrap(true);
    // Positions are absolute in this window: 20 + 600 leaves 20 of the 640 pixels free on the
    // right. A longer text does not push the grid down, so its rectangle and those below it have
    // to be changed by hand.
    lblSpiegazione->setGeometry(20, 66, 600, 52);

    m_grid->setObjectName(QStringLiteral("grdCopie"));
    m_grid->setAccessibleName(QStringLiteral("Elenco delle copie di sicurezza"));
    m_grid->setModel(m_model);
    m_grid->setFont(ShellLook::font(QStringLiteral("Verdana"), 10));
    // Whole rows, one at a time: chosenBackup() relies on selectedRows(), which reports only rows
    // selected across all their columns.
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setAlternatingRowColors(true);
    m_grid->verticalHeader()->hide();
    m_grid->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_grid->setGeometry(20, 126, 600, 262);

    QPushButton *btnCrea = ShellLook::button(QStringLiteral("btnCrea"), QStringLiteral("Crea copia ora"),
                                             SharedIcons::path("backup-now"), this);
    btnCrea->setGeometry(20, 408, 190, 40);
    QPushButton *btnRipristina = ShellLook::button(QStringLiteral("btnRipristina"), QStringLiteral("Ripristina"),
                                                   SharedIcons::path("restore"), this);
    btnRipristina->setGeometry(222, 408, 160, 40);
    QPushButton *btnSalvaCopia = ShellLook::button(QStringLiteral("btnSalvaCopia"), QStringLiteral("Salva copia su…"),
                                                   SharedIcons::path("save"), this);
    btnSalvaCopia->setGeometry(394, 408, 226, 40);
    btnSalvaCopia->setAccessibleName(QStringLiteral("Salva la copia scelta in un'altra cartella"));
    QPushButton *btnRipristinaDaFile =
        ShellLook::button(QStringLiteral("btnRipristinaDaFile"), QStringLiteral("Ripristina da file…"),
                          SharedIcons::path("folder"), this);
    btnRipristinaDaFile->setGeometry(20, 458, 230, 40);
    btnRipristinaDaFile->setAccessibleName(QStringLiteral("Ripristina da un file di copia di sicurezza"));
    addCloseButton(QRect(500, 458, 120, 40));
    // Made last, so that Tab reaches it after the commands of the list.
    auto *cmdGuida = new PictureButton(SharedIcons::path("help"), QSize(40, 40), QStringLiteral("Guida"), this);
    cmdGuida->setObjectName(QStringLiteral("cmdGuida"));
    cmdGuida->setToolTip(QStringLiteral("Guida"));
    cmdGuida->move(580, 18);

    connect(cmdGuida, &QAbstractButton::clicked, this, &frmCopieSicurezza::helpRequested);
    connect(btnCrea, &QPushButton::clicked, this, &frmCopieSicurezza::btnCreaClick);
    connect(btnRipristina, &QPushButton::clicked, this, &frmCopieSicurezza::btnRipristinaClick);
    connect(btnSalvaCopia, &QPushButton::clicked, this, &frmCopieSicurezza::btnSalvaCopiaClick);
    connect(btnRipristinaDaFile, &QPushButton::clicked, this, &frmCopieSicurezza::btnRipristinaDaFileClick);
    refresh();
}

// Reads the backups anew from the store, then looks up the row of the path to select in the fresh
// list, as row numbers from before may have shifted. A negative row means the path is not listed,
// and no row is selected.
void frmCopieSicurezza::refresh(const QString &select)
{
    m_model->setBackups(m_store.list());
    const int row = m_model->rowOf(select);
    if (row >= 0)
        m_grid->selectRow(row);
}

void frmCopieSicurezza::btnCreaClick()
{
    const BackupTask::Outcome outcome =
        BackupTask::run(this, QStringLiteral("Copia di sicurezza della collezione in corso..."),
                        [this](const BackupProgress &progress) { return m_store.create(progress); });
    // Done whatever the outcome and before the notice, so the list behind the notice is already
    // current.
    refresh(outcome.result.path);
    tell(outcome, QStringLiteral("La copia di sicurezza è stata creata con successo."));
}

void frmCopieSicurezza::tell(const BackupTask::Outcome &outcome, const QString &done)
{
    // A task stopped with "Annulla" has nothing to say.
    if (outcome.cancelled)
        return;
    // Callers compose `done` before anyone has looked at the outcome; after a failure that text is
    // dropped and the task's own error is shown.
    if (outcome.result.ok)
        m_context.dialogs->notice(this, Dialogs::Icon::Information, done);
    else
        m_context.dialogs->notice(this, Dialogs::Icon::Error, outcome.result.error);
}

// The empty list is tested before the selection, so the user is not told to select something where
// there is nothing to select. The backup is returned by value and stays usable after refresh() has
// replaced the model's list.
std::optional<BackupInfo> frmCopieSicurezza::chosenBackup(const QString &purpose)
{
    if (m_model->rowCount() == 0) {
        m_context.dialogs->notice(this, Dialogs::Icon::Warning,
                                  QStringLiteral("Attenzione: l'elenco non contiene nessuna copia di sicurezza."));
        return std::nullopt;
    }
    const QModelIndexList selected = m_grid->selectionModel()->selectedRows();
    if (selected.isEmpty()) {
        m_context.dialogs->notice(
            this, Dialogs::Icon::Warning,
            QStringLiteral("Attenzione: selezionare dall'elenco la copia di sicurezza da %1.").arg(purpose));
        return std::nullopt;
    }
    // Single selection leaves one row at most, so the first is the choice.
    return m_model->backup(selected.front().row());
}

void frmCopieSicurezza::btnRipristinaClick()
{
    const std::optional<BackupInfo> chosen =
        chosenBackup(QStringLiteral("ripristinare prima di premere il pulsante Ripristina"));
    // The path is given twice, as the zip to restore and as the row to select, so the backup just
    // restored is selected again once the list is reread.
    if (chosen)
        restoreFrom(chosen->path, whenText(*chosen), chosen->path);
}

void frmCopieSicurezza::btnRipristinaDaFileClick()
{
    const QString zip = m_context.dialogs->openFileName(this, QStringLiteral("Ripristina da file"), QString(),
                                                        QStringLiteral("Copie di sicurezza (*.zip);;Tutti i file (*)"));
    // The empty last argument says that no listed row belongs to this file; restoreFrom() then
    // selects the path found in the result.
    if (!zip.isEmpty())
        restoreFrom(zip, QStringLiteral("del file \"%1\"").arg(QDir::toNativeSeparators(zip)), QString());
}

// Gathers the side effects of the restore, puts them into one question and starts the task only
// after a yes. A note that does not apply is an empty string, so its place in the question
// vanishes; one that applies brings its own blank line at the end.
void frmCopieSicurezza::restoreFrom(const QString &zipPath, const QString &which, const QString &select)
{
    // A password that changes back must never come as a surprise at the next login.
    const std::optional<QDate> passwordDay = m_store.passwordChangedBy(zipPath);
    const QString passwordNote = passwordDay ? QStringLiteral("La password tornerà quella in uso il %1.\r\n\r\n")
                                                   .arg(passwordDay->toString(QStringLiteral("dd/MM/yyyy")))
                                             : QString();
    // Nor may the archives made since vanish unannounced.
    const QStringList removed = m_store.archivesRemovedBy(zipPath);
    const QString removedNote =
        removed.isEmpty() ? QString()
                          : QStringLiteral("Gli archivi che la copia non contiene verranno rimossi dalla cartella del "
                                           "programma: %1.\r\n\r\n")
                                .arg(removed.join(QStringLiteral(", ")));
    // The three values go in with one arg() call, which fills the places in a single pass: a file
    // path or archive name that contains "%2" is shown as it is. Chained calls would replace it.
    if (!m_context.dialogs->question(
            this, QStringLiteral("Si sta per riportare la collezione allo stato della copia di sicurezza %1: archivi, "
                                 "foto, allegati e password di accesso torneranno come erano in quel momento."
                                 "\r\n\r\nPrima del ripristino verrà creata una copia di sicurezza dello stato "
                                 "attuale, con la quale sarà possibile tornare indietro.\r\n\r\n%2%3"
                                 "Si conferma il ripristino?")
                      .arg(which, removedNote, passwordNote)))
        return;

    // The path is captured by reference, which holds only as long as run() does not return before
    // the restore is over.
    const BackupTask::Outcome outcome = BackupTask::run(
        this, QStringLiteral("Ripristino della copia di sicurezza in corso..."),
        [this, &zipPath](const BackupProgress &progress) { return m_store.restore(zipPath, progress); });
    // A restore from the list selects the backup it came from. One from a file has no such row,
    // and the path reported in the result is selected instead.
    refresh(select.isEmpty() ? outcome.result.path : select);
    tell(outcome, QStringLiteral("Il ripristino è stato completato con successo.\r\n\r\nLo stato precedente della "
                                 "collezione è stato salvato in una nuova copia di sicurezza, la prima dell'elenco."));
}

void frmCopieSicurezza::btnSalvaCopiaClick()
{
    const std::optional<BackupInfo> chosen = chosenBackup(QStringLiteral("salvare in un'altra cartella"));
    if (!chosen)
        return;
    const QString folder = m_context.dialogs->folderName(this, QStringLiteral("Salva copia su"), QString());
    if (folder.isEmpty())
        return;
    // The store refuses the backup's own folder; anywhere else an older file of the name is replaced only when agreed.
    const QString target = QDir(folder).absoluteFilePath(QFileInfo(chosen->path).fileName());
    // canonicalFilePath() resolves links and is empty for a file that does not exist. A target not
    // there yet therefore differs from the backup and goes on to ReplaceQuestion. When both paths
    // lead to the same file the question is skipped, since replacing a backup with itself is for
    // the store to refuse.
    if (QFileInfo(target).canonicalFilePath() != QFileInfo(chosen->path).canonicalFilePath()
        && !ReplaceQuestion::allows(*m_context.dialogs, this, target))
        return;
    const BackupTask::Outcome outcome =
        BackupTask::run(this, QStringLiteral("Salvataggio della copia di sicurezza in corso..."),
                        [&](const BackupProgress &progress) { return m_store.copyTo(chosen->path, folder, progress); });
    // The path shown is the one the task reports, not the target worked out above. The list is not
    // reread, as the copy lies outside it.
    tell(outcome, QStringLiteral("La copia di sicurezza è stata salvata e verificata in \"%1\".")
                      .arg(QDir::toNativeSeparators(outcome.result.path)));
}
