/*
 * Decides which window is on screen from login to exit. Six windows are built once and kept; their
 * signals lead to handOver(), which shows one and hides another: login to launcher, launcher to
 * the create or open window, open window to editor, and back. The editor's requests open further
 * windows, most of them built on the stack and run until closed. m_ending stops every switch once
 * the exit has begun, and m_loggedIn decides whether the exit makes a backup.
 */
#include "shell/WindowFlow.h"

#include "backup/BackupStore.h"
#include "collection/BackupTask.h"
#include "collection/frmStatistiche.h"
#include "editor/frmAllegaCartella.h"
#include "editor/frmCartoline.h"
#include "media/Camera.h"
#include "media/QtCamera.h"
#include "media/frmSlideshow_Euro_01.h"
#include "media/frmWebCam.h"
#include "media/frmZoom.h"
#include "reports/frmAnteprimaCartolina.h"
#include "reports/frmExpCartoline.h"
#include "reports/frmGalleria.h"
#include "reports/frmInVendita.h"
#include "reports/frmStampaCartolina.h"
#include "reports/frmTrovaCartoline.h"
#include "shell/HelpTopics.h"
#include "shell/frmApriCatalogo.h"
#include "shell/frmAvvio.h"
#include "shell/frmCambiaPassword.h"
#include "shell/frmCreaCatalogo.h"
#include "shell/frmGuida.h"
#include "shell/frmPassword.h"
#include "ui/AccessibleNames.h"
#include "ui/Dialogs.h"

// The camera factory makes a QtCamera unless it is replaced. Signals are connected only after all
// six windows exist, since the wiring takes pointers to them.
WindowFlow::WindowFlow(const AppContext &context, QObject *parent)
    : QObject(parent), m_context(context), m_cameraFactory([] { return std::make_unique<QtCamera>(); }),
      m_login(std::make_unique<frmPassword>(context)), m_launcher(std::make_unique<frmAvvio>(context)),
      m_change(std::make_unique<frmCambiaPassword>(context)), m_open(std::make_unique<frmApriCatalogo>(context)),
      m_editor(std::make_unique<frmCartoline>(context)), m_create(std::make_unique<frmCreaCatalogo>(context))
{
    wireLongLived();
    wireEditor();
}

// Defined here because unique_ptr can delete the windows only where their types are complete, as
// the includes above make them.
WindowFlow::~WindowFlow() = default;

void WindowFlow::start()
{
    // Before the login reads the password file, which a restore may have been replacing.
    const InterruptedRestore restore = BackupStore(m_context.programFolder).finishInterruptedRestore();
    // The login is shown first, so the notice appears over a visible window. An empty text means
    // there is nothing to tell.
    m_login->show();
    if (!restore.text.isEmpty())
        m_context.dialogs->notice(m_login.get(), restore.settled ? Dialogs::Icon::Information : Dialogs::Icon::Warning,
                                  restore.text);
}

void WindowFlow::wireLongLived()
{
    connect(m_login.get(), &frmPassword::accepted, this, [this] {
        // No method here clears this again, so a later return to another window does not cancel
        // the backup at exit.
        m_loggedIn = true;
        handOver(m_login.get(), m_launcher.get());
    });
    connect(m_login.get(), &frmPassword::changePasswordRequested, this,
            [this] { handOver(m_login.get(), m_change.get()); });
    connect(m_login.get(), &frmPassword::exitRequested, this, &WindowFlow::end);
    connect(m_change.get(), &frmCambiaPassword::closed, this, &WindowFlow::returnToLogin);

    connect(m_launcher.get(), &frmAvvio::createRequested, this, [this] { handOver(m_launcher.get(), m_create.get()); });
    connect(m_launcher.get(), &frmAvvio::openRequested, this, [this] { handOver(m_launcher.get(), m_open.get()); });
    connect(m_launcher.get(), &frmAvvio::exitRequested, this, &WindowFlow::end);

    connect(m_create.get(), &frmCreaCatalogo::closed, this, [this] { handOver(m_create.get(), m_launcher.get()); });
    connect(m_open.get(), &frmApriCatalogo::closed, this, [this] { handOver(m_open.get(), m_launcher.get()); });
    connect(m_open.get(), &frmApriCatalogo::archiveChosen, this, &WindowFlow::openEditor);
    // Closing the editor always returns to the launcher, never to the archive list.
    connect(m_editor.get(), &frmCartoline::closed, this, [this] {
        // The gallery was opened on this editor, so it goes before the launcher takes over.
        if (m_gallery)
            m_gallery->close();
        handOver(m_editor.get(), m_launcher.get());
    });
}

// Each request of the editor gets its own slot. The zoom and webcam signals carry the photo side,
// which their slots take as argument.
void WindowFlow::wireEditor()
{
    connect(m_editor.get(), &frmCartoline::searchRequested, this, &WindowFlow::openSearch);
    connect(m_editor.get(), &frmCartoline::forSaleRequested, this, &WindowFlow::openForSale);
    connect(m_editor.get(), &frmCartoline::exportRequested, this, &WindowFlow::openExport);
    connect(m_editor.get(), &frmCartoline::helpRequested, this, &WindowFlow::openEditorHelp);
    connect(m_editor.get(), &frmCartoline::slideshowRequested, this, &WindowFlow::openSlideshow);
    connect(m_editor.get(), &frmCartoline::zoomRequested, this, &WindowFlow::openZoom);
    connect(m_editor.get(), &frmCartoline::webcamRequested, this, &WindowFlow::openWebcam);
    connect(m_editor.get(), &frmCartoline::attachmentsRequested, this, &WindowFlow::openAttachments);
    connect(m_editor.get(), &frmCartoline::printRequested, this, &WindowFlow::openCardPrint);
    connect(m_editor.get(), &frmCartoline::previewRequested, this, &WindowFlow::openCardPreview);
    connect(m_editor.get(), &frmCartoline::statisticsRequested, this, &WindowFlow::openStatistics);
    connect(m_editor.get(), &frmCartoline::galleryRequested, this, &WindowFlow::openGallery);
}

// Shows the new window before hiding the old, so that one stays on screen through the switch.
// During the exit it does nothing, so a late signal cannot bring a window back.
void WindowFlow::handOver(QWidget *from, QWidget *to)
{
    if (m_ending)
        return;
    to->show();
    from->hide();
}

void WindowFlow::returnToLogin()
{
    // The login is told of the return while still hidden, before handOver() shows it.
    m_login->returnFromChange();
    handOver(m_change.get(), m_login.get());
}

void WindowFlow::openEditor(const QString &path, const QString &name)
{
    // Set before the editor is shown, so it does not appear with the archive opened earlier.
    m_editor->setArchive(path, name);
    handOver(m_open.get(), m_editor.get());
}

// Runs once, however many exit requests arrive: a second call returns at the flag.
void WindowFlow::end()
{
    if (m_ending)
        return;
    // Set before any window is closed or hidden, because signals sent by those steps could
    // otherwise show the launcher again.
    m_ending = true;
    if (m_gallery)
        m_gallery->close();
    // Every file action finished within its own command; what is left is the
    // day's backup, after a run that got past the login and so could change files.
    for (QWidget *window : {static_cast<QWidget *>(m_login.get()), static_cast<QWidget *>(m_launcher.get()),
                            static_cast<QWidget *>(m_change.get()), static_cast<QWidget *>(m_open.get()),
                            static_cast<QWidget *>(m_editor.get()), static_cast<QWidget *>(m_create.get())})
        window->hide();
    if (m_loggedIn)
        BackupTask::atExit(m_context);
    // Sent last, so a listener that quits the program does so after the backup call has returned.
    emit finished();
}

// The window lives on the stack: exec() returns when it is closed, and it is destroyed at the end
// of the method. The other slots that call exec() work the same way.
void WindowFlow::openSearch()
{
    frmTrovaCartoline window(m_context, *m_editor, m_editor.get());
    window.setCallerTag(QStringLiteral("cartoline"));
    window.exec();
}

void WindowFlow::openForSale()
{
    frmInVendita window(m_context, *m_editor, m_editor.get());
    window.exec();
}

void WindowFlow::openExport()
{
    frmExpCartoline window(m_context, m_editor->archivePath(), m_editor.get());
    // The lambdas hold the local window by reference. With the window also as context object, the
    // connections end when it does.
    connect(&window, &frmExpCartoline::helpRequested, &window,
            [this, &window] { frmGuida::showTopic(m_context, &window, HelpTopics::exportWindow()); });
    connect(&window, &frmExpCartoline::formatsHelpRequested, &window,
            [this, &window] { frmGuida::showTopic(m_context, &window, HelpTopics::exportFormats()); });
    window.exec();
}

void WindowFlow::openAttachments()
{
    frmAllegaCartella::showFor(m_context, *m_editor);
}

void WindowFlow::openEditorHelp()
{
    frmGuida::showTopic(m_context, m_editor.get(), HelpTopics::archiveWindow());
}

void WindowFlow::openSlideshow()
{
    frmSlideshow_Euro_01 window(m_context, m_editor->archivePath(), m_editor->archiveName(), m_editor.get());
    window.exec();
}

void WindowFlow::openZoom(frmCartoline::PhotoSide side)
{
    frmZoom window(m_editor.get());
    // The picture must be set before exec(), which does not return until the window is closed.
    window.setPicture(m_editor->photo(side), AccessibleNames::photo(side, m_editor->cardNumber()));
    window.exec();
}

void WindowFlow::openWebcam(frmCartoline::PhotoSide side)
{
    // The factory is called at each opening, so every webcam window gets a camera of its own.
    frmWebCam window(m_context, m_cameraFactory(), *m_editor, m_editor.get());
    // The tag tells the two photos apart: "foto01" for the front, "foto02" for the other side.
    window.setCallerTag(side == frmCartoline::PhotoSide::Front ? QStringLiteral("foto01") : QStringLiteral("foto02"));
    window.exec();
}

void WindowFlow::openCardPrint()
{
    frmStampaCartolina window(m_context, *m_editor, m_editor.get());
    window.exec();
}

void WindowFlow::openCardPreview()
{
    frmAnteprimaCartolina window(m_context, *m_editor, m_editor.get());
    window.exec();
}

void WindowFlow::openStatistics()
{
    frmStatistiche window(m_context, m_editor->archivePath(), m_editor->archiveName(), m_editor.get());
    // The editor's toolbar has no room for a second help picture: the topic of
    // its later commands is offered here, beside the statistics it opens.
    const QList<HelpTopic> topics = {HelpTopics::statisticsWindow(), HelpTopics::archiveExtras()};
    QStringList titles;
    // Titles keep the order of the topics, because the window answers with an index only: 0 is the
    // statistics topic, 1 the archive extras.
    for (const HelpTopic &topic : topics)
        titles << topic.title;
    window.setHelpTitles(titles);
    // Holding topics by reference works because exec() runs while this method's locals still
    // exist. value() gives an empty topic for an index out of range, where at() would not allow
    // one.
    connect(&window, &frmStatistiche::helpRequested, &window,
            [this, &window, &topics](int index) { frmGuida::showTopic(m_context, &window, topics.value(index)); });
    window.exec();
}

// Keeps to one gallery: while m_gallery is set, a new request brings that window to the front. It
// is held in a member and not run with exec() here, which is why the editor's closing and end()
// have to close it.
void WindowFlow::openGallery()
{
    if (m_gallery) {
        m_gallery->raise();
        m_gallery->activateWindow();
        return;
    }
    m_gallery = frmGalleria::open(m_context, *m_editor, m_editor.get());
}
