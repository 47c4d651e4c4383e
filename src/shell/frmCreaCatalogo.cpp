/*
 * Lets the user name a new archive and creates its empty file in the program folder. Keys typed in
 * the name field first pass through eventFilter, which drops refused characters. "Applica e
 * chiudi" and Enter both run btnApplicaClick, which trims the name, tests it, turns it into a full
 * path held in the hidden lblFile, and hands that path to ArchiveCatalogue::createEmpty. A name
 * that fails a test leaves the window open with the field focused, while success closes it.
 * Closing runs through closeEvent, which emits closed() for the code that opened the window.
 */
#include "shell/frmCreaCatalogo.h"

#include "shell/FailureBox.h"
#include "shell/HelpTopics.h"
#include "shell/frmGuida.h"
#include "storage/ArchiveCatalogue.h"
#include "storage/TArchivio.h"
#include "storage/TextRules.h"
#include "ui/AccessibleNames.h"
#include "ui/Dialogs.h"
#include "ui/FieldHighlight.h"
#include "ui/Palette.h"
#include "ui/SharedIcons.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>

namespace {
const QString NoName = QStringLiteral("Attenzione: per creare l'archivio di banconote è necessario indicarne il nome.");
const QString NameUsed = QStringLiteral(
    "Attenzione: il nome dell'archivio di banconote indicato è già stato utilizzato in precedenza.\r\n\r\n"
    "Inserire un nome diverso oppure, se si desidera aprire un archivio di banconote già creato, premere il "
    "pulsante Apri archivio esistente.");
const QString NameRefused = QStringLiteral(
    "Attenzione: il nome dell'archivio di banconote indicato non è valido.\r\n\r\n"
    "Il nome non può contenere i caratteri / e \\ e non può essere formato soltanto da un punto o da due punti.");
// %1 receives the room worked out in btnApplicaClick, since the limit depends on how long the
// installation folder's path is.
const QString NameTooLong =
    QStringLiteral("Attenzione: il nome dell'archivio di banconote indicato è troppo lungo.\r\n\r\n"
                   "In questa cartella di installazione il nome può contenere al massimo %1 caratteri.");
const QString Created =
    QStringLiteral("Il file relativo al nuovo archivio di banconote è stato creato con successo.\r\n\r\n"
                   "E' ora possibile visualizzarlo nell'elenco degli archivi esistenti.");
}  // namespace

frmCreaCatalogo::frmCreaCatalogo(const AppContext &context, QWidget *parent)
    : PanelWindow(QStringLiteral(" Nummoteca - Creazione archivio banconote"), QSize(760, 480), parent),
      m_context(context)
{
    setObjectName(QStringLiteral("frmCreaCatalogo"));
    buildLayout();
}

void frmCreaCatalogo::buildLayout()
{
    QWidget *p = panel();
    frameAsCard();
    addHeading({QStringLiteral(":/pictures/create-archive.png"), QRect(32, 28, 128, 128),
                QStringLiteral("Creazione di un nuovo archivio di banconote"), 17, QRect(180, 40, 520, 36),
                QStringLiteral("Digita il nome completo del nuovo archivio, ad esempio il paese o il periodo storico "
                               "delle banconote, poi premi \"Applica e chiudi\"."),
                QRect(180, 84, 540, 60)});
    connect(addHelpButton(), &QAbstractButton::clicked, this,
            [this] { frmGuida::showTopic(m_context, this, HelpTopics::archives()); });

    auto *caption = new QLabel(QStringLiteral("Nome dell'archivio:"), p);
    caption->setFont(ShellLook::font(QStringLiteral("Verdana"), 11, true));
    caption->setStyleSheet(Palette::styleSheet("color: @DarkSlate;"));
    caption->setGeometry(40, 190, 400, 24);

    txtFile = new QLineEdit(p);
    txtFile->setObjectName(QStringLiteral("txtFile"));
    txtFile->setFont(ShellLook::font(QStringLiteral("Verdana"), 16, true));
    // This caps the name alone, pasted text included. The share taken by folder and extension is
    // counted later, in btnApplicaClick.
    txtFile->setMaxLength(250);
    txtFile->setGeometry(40, 220, 680, 46);
    AccessibleNames::nameByCaption(caption, txtFile);
    FieldHighlight::apply(txtFile);
    // Installed once txtFile is assigned, because eventFilter compares the watched object with
    // that member.
    txtFile->installEventFilter(this);

    // Never shown: it carries the full path of the current attempt from one step of
    // btnApplicaClick to the next.
    lblFile = new QLabel(p);
    lblFile->setObjectName(QStringLiteral("lblFile"));
    lblFile->hide();

    QPushButton *btnAnnulla =
        ShellLook::button(QStringLiteral("btnAnnulla"), QStringLiteral("Annulla"), SharedIcons::path("cancel"), p);
    btnAnnulla->setGeometry(340, 396, 160, 48);
    QPushButton *btnApplica =
        ShellLook::button(QStringLiteral("btnApplica"), QStringLiteral("Applica e chiudi"), SharedIcons::path("ok"), p);
    btnApplica->setGeometry(520, 396, 200, 48);

    // Cancelling goes through closeEvent too, so closed() is emitted just as after a successful
    // creation.
    connect(btnAnnulla, &QPushButton::clicked, this, &QWidget::close);
    connect(btnApplica, &QPushButton::clicked, this, &frmCreaCatalogo::btnApplicaClick);
    connect(txtFile, &QLineEdit::returnPressed, this, &frmCreaCatalogo::btnApplicaClick);
}

void frmCreaCatalogo::showEvent(QShowEvent *event)
{
    PanelWindow::showEvent(event);
    // The same window object can be shown again, so a name left from an earlier use is removed
    // before the field takes the focus.
    txtFile->clear();
    txtFile->setFocus();
}

void frmCreaCatalogo::closeEvent(QCloseEvent *event)
{
    event->accept();
    // Qt hides the window only after an accepted close event returns, so receivers of closed() run
    // while it is still on screen.
    emit closed();
}

bool frmCreaCatalogo::eventFilter(QObject *watched, QEvent *event)
{
    // Returning true swallows the key press before the field sees it, so a typed "?" never
    // appears. Keys without text, such as the arrows, and those giving more than one character go
    // on to the field. Pasted text does not come through here as typed characters, which is one
    // reason btnApplicaClick tests the name again.
    if (watched == txtFile && event->type() == QEvent::KeyPress) {
        const QString typed = static_cast<QKeyEvent *>(event)->text();
        if (typed.size() == 1 && ArchiveCatalogue::isRefusedKey(typed.front()))
            return true;
    }
    return PanelWindow::eventFilter(watched, event);
}

// The tests run from cheapest to most final: empty, not plain, too long, already used, then the
// creation itself. Each one relies on those before it, and each failure returns early so that a
// single message is shown per attempt.
void frmCreaCatalogo::btnApplicaClick()
{
    // Drops the path of an earlier attempt, so a name refused below does not leave an old path
    // behind.
    lblFile->clear();
    const QString name = TextRules::trimmed(txtFile->text());
    // The test follows the trimming, so a name made only of blanks counts as missing.
    if (name.isEmpty()) {
        m_context.dialogs->notice(this, Dialogs::Icon::Warning, NoName);
        txtFile->setFocus();
        return;
    }
    // The name becomes a path: it must stay a plain file of the program folder.
    if (!ArchiveCatalogue::isPlainName(name)) {
        m_context.dialogs->notice(this, Dialogs::Icon::Warning, NameRefused);
        txtFile->setFocus();
        return;
    }
    // The extension is added here, not typed: "Lire" becomes the program folder's path followed by
    // "Lire.nmt".
    lblFile->setText(m_context.path(name + ArchiveCatalogue::Extension));
    // A longer path could be created here but never opened again.
    if (lblFile->text().size() > TArchivio::MaxPathLength) {
        // The path built from the extension alone measures everything except the name. With a
        // limit of 100 and 40 characters for folder and extension, 60 would remain for the name.
        // If the folder already exceeds the limit the difference is negative, and the message
        // shows 0 instead.
        const qsizetype room = TArchivio::MaxPathLength - m_context.path(ArchiveCatalogue::Extension).size();
        m_context.dialogs->notice(this, Dialogs::Icon::Warning, NameTooLong.arg(std::max<qsizetype>(room, 0)));
        txtFile->setFocus();
        return;
    }
    // Gives the friendlier message for the usual case. createEmpty still refuses a file that
    // appears between this test and the creation.
    if (QFileInfo::exists(lblFile->text())) {
        m_context.dialogs->notice(this, Dialogs::Icon::Warning, NameUsed);
        txtFile->setFocus();
        return;
    }
    // A failure skips the success notice and close() below, so the window stays open with the
    // typed name and the user can try again.
    try {
        ArchiveCatalogue::createEmpty(lblFile->text());
    } catch (const std::exception &failure) {
        FailureBox::show(m_context.dialogs, this, failure);
        return;
    }
    m_context.dialogs->notice(this, Dialogs::Icon::Information, Created);
    close();
}
