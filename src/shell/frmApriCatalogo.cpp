/*
 * Lists the archives of the program folder and lets the user open one, delete one or import cards
 * into one. The list is read again at each show and after a deletion, and the handlers take their
 * target from its selection through selectedEntry. Opening does not load anything here:
 * btnApriClick marks lblMemory with EditorTag and closes the window, and closeEvent reads that
 * mark to emit either archiveChosen or closed. The mark must therefore be set before close(), and
 * the selection must still stand when closeEvent runs.
 */
#include "shell/frmApriCatalogo.h"

#include "collection/frmImportaSchede.h"
#include "shell/HelpTopics.h"
#include "shell/frmGuida.h"
#include "storage/ArchiveCatalogue.h"
#include "storage/RewriteJournal.h"
#include "storage/TextRules.h"
#include "ui/Dialogs.h"
#include "ui/Palette.h"
#include "ui/PictureButton.h"
#include "ui/SharedIcons.h"

#include <QCloseEvent>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStyledItemDelegate>

namespace {
const QString OpenEmptyList = QStringLiteral("Attenzione: l'elenco non contiene nessun archivio.");
const QString OpenNoSelection = QStringLiteral(
    "Attenzione: selezionare l'archivio di banconote dall'elenco prima di premere il pulsante Apri archivio.");
const QString DeleteEmptyList = QStringLiteral("Attenzione: l'elenco non contiene nessun archivio di banconote.");
const QString DeleteNoSelection = QStringLiteral(
    "Attenzione: selezionare dall'elenco l'archivio da eliminare prima di premere il pulsante del cestino.");
const QString DeleteQuestion = QStringLiteral(
    "Si sta per eliminare l'archivio di banconote selezionato. Si ricorda che il file eliminato non potrà essere "
    "recuperato.\r\n\r\nSi conferma l'eliminazione dell'archivio?");
const QString Deleted = QStringLiteral("L'archivio di banconote è stato eliminato con successo.");
const QString NotDeleted =
    QStringLiteral("Attenzione: non è stato possibile eliminare l'archivio di banconote selezionato.");
const QString ImportEmptyList =
    QStringLiteral("Attenzione: l'elenco non contiene nessun archivio in cui importare le schede.");
const QString ImportNoSelection = QStringLiteral(
    "Attenzione: selezionare dall'elenco l'archivio in cui importare le schede prima di premere il pulsante "
    "Importa schede.");
// The focus frame only on a selected row: on a row that is merely current it
// looks like a choice, which Open then refuses.
class SelectedFocusDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        // The base call fills option->state, so it has to come first; clearing the flag before it
        // would be undone.
        QStyledItemDelegate::initStyleOption(option, index);
        // Qt can make a row current without selecting it, for example when the list gains focus.
        // Such a row has State_HasFocus without State_Selected and loses its frame here; a
        // selected row keeps both.
        if (!(option->state & QStyle::State_Selected))
            option->state &= ~QStyle::State_HasFocus;
    }
};
}  // namespace

// Only the widgets are built here. The archives are read in showEvent, so a window that is created
// early and reused does not show an outdated list.
frmApriCatalogo::frmApriCatalogo(const AppContext &context, QWidget *parent)
    : PanelWindow(QStringLiteral(" Nummoteca - Apertura archivio banconote"), QSize(760, 560), parent),
      m_context(context)
{
    setObjectName(QStringLiteral("frmApriCatalogo"));
    buildLayout();
}

void frmApriCatalogo::buildLayout()
{
    QWidget *p = panel();
    frameAsCard();
    addHeading({QStringLiteral(":/pictures/open-archive.png"), QRect(32, 24, 96, 96),
                QStringLiteral("Apertura di un archivio di banconote"), 18, QRect(148, 30, 520, 36),
                QStringLiteral("Seleziona un archivio dall'elenco e premi \"Apri archivio\", oppure il cestino per "
                               "eliminarlo."),
                QRect(148, 70, 560, 48)});
    connect(addHelpButton(), &QAbstractButton::clicked, this,
            [this] { frmGuida::showTopic(m_context, this, HelpTopics::archives()); });

    lstFiles = new QListWidget(p);
    lstFiles->setObjectName(QStringLiteral("lstFiles"));
    lstFiles->setAccessibleName(QStringLiteral("Archivi di banconote"));
    lstFiles->setFont(ShellLook::font(QStringLiteral("Courier New"), 14));
    lstFiles->setStyleSheet(
        Palette::styleSheet("QListWidget { color: #000000; background: #ffffff; border: 1px solid @SkyBlue; }"
                            "QListWidget::item { padding: 3px; }"
                            "QListWidget::item:selected { background: @SteelBlue; color: #ffffff; }"));
    lstFiles->setSelectionMode(QAbstractItemView::SingleSelection);
    lstFiles->setUniformItemSizes(true);
    // A view does not take ownership of its delegate, so the list is given as parent to have it
    // deleted with the list.
    lstFiles->setItemDelegate(new SelectedFocusDelegate(lstFiles));
    // The list spans x 40 to 720 (40 + 680), and btnApri ends on the same edge (540 + 180). Change
    // the two together.
    lstFiles->setGeometry(40, 136, 680, 300);

    // The zero is a placeholder that listArchives replaces when the window is shown.
    lblCreati = new QLabel(QStringLiteral("Sono stati creati 0 archivi di banconote."), p);
    lblCreati->setObjectName(QStringLiteral("lblCreati"));
    lblCreati->setFont(ShellLook::font(QStringLiteral("Verdana"), 12));
    lblCreati->setStyleSheet(QStringLiteral("color: #008000;"));
    lblCreati->setGeometry(40, 444, 680, 26);

    lblFile = new QLabel(p);
    lblFile->setObjectName(QStringLiteral("lblFile"));
    lblFile->hide();
    // Starts with LauncherTag so that a close without Open leads back to the launcher.
    lblMemory = new QLabel(QString::fromLatin1(LauncherTag), p);
    lblMemory->setObjectName(QStringLiteral("lblMemory"));
    lblMemory->hide();

    auto *btnElimina =
        new PictureButton(SharedIcons::path("delete"), QSize(48, 48), QStringLiteral("Elimina archivio"), p);
    btnElimina->setObjectName(QStringLiteral("btnElimina"));
    btnElimina->setToolTip(QStringLiteral("Elimina l'archivio selezionato"));
    btnElimina->move(40, 488);
    QPushButton *btnAnnulla =
        ShellLook::button(QStringLiteral("btnAnnulla"), QStringLiteral("Annulla"), SharedIcons::path("cancel"), p);
    btnAnnulla->setGeometry(360, 488, 160, 48);
    QPushButton *btnApri = ShellLook::button(QStringLiteral("btnApri"), QStringLiteral("Apri archivio"),
                                             SharedIcons::path("open-archive"), p);
    btnApri->setGeometry(540, 488, 180, 48);
    QPushButton *btnImportaSchede = ShellLook::button(QStringLiteral("btnImportaSchede"),
                                                      QStringLiteral("Importa schede"), SharedIcons::path("import"), p);
    btnImportaSchede->setToolTip(QStringLiteral("Aggiunge all'archivio selezionato le schede di un file CSV"));
    btnImportaSchede->setGeometry(110, 488, 200, 48);

    connect(btnElimina, &QAbstractButton::clicked, this, &frmApriCatalogo::btnEliminaClick);
    // Cancel goes through close(), so it takes the same path in closeEvent as the title bar, with
    // the tag still at LauncherTag.
    connect(btnAnnulla, &QPushButton::clicked, this, &QWidget::close);
    connect(btnApri, &QPushButton::clicked, this, &frmApriCatalogo::btnApriClick);
    connect(btnImportaSchede, &QPushButton::clicked, this, &frmApriCatalogo::btnImportaSchedeClick);
    // The signal's item argument is dropped: btnApriClick reads the selection, which the double
    // click has already set.
    connect(lstFiles, &QListWidget::itemDoubleClicked, this, &frmApriCatalogo::btnApriClick);
    lstFiles->installEventFilter(this);
    // The window opens on the list, not on the help picture above it.
    lstFiles->setFocus();
}

void frmApriCatalogo::showEvent(QShowEvent *event)
{
    PanelWindow::showEvent(event);
    listArchives();
}

void frmApriCatalogo::listArchives()
{
    lblMemory->setText(QString::fromLatin1(LauncherTag));
    lstFiles->clear();
    lstFiles->addItems(ArchiveCatalogue::list(m_context.programFolder));
    lblCreati->setText(QStringLiteral("Sono stati creati %1 archivi di banconote.").arg(lstFiles->count()));
    // No row is preselected, so Open, Import and Delete act only after a deliberate choice by the
    // user.
    lstFiles->setCurrentRow(-1);
    lstFiles->clearSelection();
}

// Returns the selected row's text unchanged, or an empty string when nothing is selected, which
// the handlers test with isEmpty(). In single selection mode the front item is the whole
// selection.
QString frmApriCatalogo::selectedEntry() const
{
    const QList<QListWidgetItem *> selected = lstFiles->selectedItems();
    return selected.isEmpty() ? QString() : selected.front()->text();
}

void frmApriCatalogo::btnApriClick()
{
    // The empty list is tested first: it also has no selection, and asking the user to select
    // something there would not help.
    if (lstFiles->count() == 0) {
        m_context.dialogs->notice(this, Dialogs::Icon::Warning, OpenEmptyList);
        return;
    }
    if (selectedEntry().isEmpty()) {
        m_context.dialogs->notice(this, Dialogs::Icon::Warning, OpenNoSelection);
        return;
    }
    // The entry is the file's exact name: trimming it could name another file.
    lblFile->setText(m_context.path(selectedEntry()));
    // close() runs closeEvent before it returns, so the tag has to be in place by now.
    lblMemory->setText(QString::fromLatin1(EditorTag));
    close();
}

void frmApriCatalogo::btnImportaSchedeClick()
{
    if (lstFiles->count() == 0) {
        m_context.dialogs->notice(this, Dialogs::Icon::Warning, ImportEmptyList);
        return;
    }
    const QString entry = selectedEntry();
    if (entry.isEmpty()) {
        m_context.dialogs->notice(this, Dialogs::Icon::Warning, ImportNoSelection);
        return;
    }
    // The import window gets the full path and the bare name. chopped() removes as many characters
    // as Extension has without looking at them, so the entry must end in that extension; with one
    // of four characters, a ten-character entry leaves a name of six.
    frmImportaSchede window(m_context, m_context.path(entry), entry.chopped(ArchiveCatalogue::Extension.size()), this);
    // The import window is both context and help parent: the connection ends with it, and the
    // topic opens over the modal window rather than behind it. The reference stays valid because
    // exec() returns before the window is destroyed.
    connect(&window, &frmImportaSchede::helpRequested, &window,
            [this, &window] { frmGuida::showTopic(m_context, &window, HelpTopics::importWindow()); });
    window.exec();
}

void frmApriCatalogo::btnEliminaClick()
{
    if (lstFiles->count() == 0) {
        m_context.dialogs->notice(this, Dialogs::Icon::Warning, DeleteEmptyList);
        return;
    }
    if (selectedEntry().isEmpty()) {
        m_context.dialogs->notice(this, Dialogs::Icon::Warning, DeleteNoSelection);
        return;
    }
    if (!m_context.dialogs->question(this, DeleteQuestion))
        return;
    // The path is fixed once here, so the archive and its journal are removed under the same name.
    lblFile->setText(m_context.path(selectedEntry()));
    // The journal goes only after the archive is really gone; if the removal fails, the archive
    // stays with its journal.
    if (QFile::remove(lblFile->text())) {
        // Its journal must not be played over a later archive of the same name.
        RewriteJournal::remove(lblFile->text());
        m_context.dialogs->notice(this, Dialogs::Icon::Information, Deleted);
    } else
        m_context.dialogs->notice(this, Dialogs::Icon::Warning, NotDeleted);
    lblFile->clear();
    // Read from disk again after success and failure alike, so the list shows what is really there
    // and the selection is dropped.
    listArchives();
}

bool frmApriCatalogo::eventFilter(QObject *watched, QEvent *event)
{
    // Enter on the list opens the selected entry, as Open does.
    if (watched == lstFiles && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Qt reports the main key as Key_Return and the keypad one as Key_Enter. Returning true
        // below keeps the key from the list, which would otherwise handle it as well.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            btnApriClick();
            return true;
        }
    }
    return PanelWindow::eventFilter(watched, event);
}

void frmApriCatalogo::closeEvent(QCloseEvent *event)
{
    event->accept();
    // Anything but EditorTag counts as a plain close, so an unexpected value leads back to the
    // launcher.
    if (TextRules::trimmed(lblMemory->text()) != QLatin1String(EditorTag)) {
        emit closed();
        return;
    }
    const QString entry = selectedEntry();
    // Reset before the signal, so that the next close of this reused window is not taken for
    // another Open.
    lblMemory->setText(QString::fromLatin1(LauncherTag));
    emit archiveChosen(m_context.path(entry), entry.chopped(ArchiveCatalogue::Extension.size()));
}
