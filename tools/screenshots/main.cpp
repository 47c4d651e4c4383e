// Renders the login window, the launcher and the editor to PNG files for the documentation.
// Usage: nmt_shell_screenshots <output folder> [--all]   (run with QT_QPA_PLATFORM=offscreen)
// With --all the shell's other windows are rendered too, for a look at them.

#include "editor/frmCartoline.h"
#include "shell/HelpTopics.h"
#include "shell/frmApriCatalogo.h"
#include "shell/frmAvvio.h"
#include "shell/frmCambiaPassword.h"
#include "shell/frmComponenti.h"
#include "shell/frmCreaCatalogo.h"
#include "shell/frmGuida.h"
#include "shell/frmInfo.h"
#include "shell/frmPassword.h"
#include "shell/frmSplash.h"
#include "storage/ProcessFormats.h"
#include "storage/TScheda.h"
#include "ui/AppContext.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QTemporaryDir>

#include <cstdio>

namespace {
// Grabs one window to a PNG in the output folder and returns whether the save succeeded. Without a
// size argument, QSize is invalid and the window keeps its own size. Saving does not create
// folders, so a missing output folder makes this return false.
bool render(QWidget &window, const QDir &out, const QString &name, const QSize &size = {})
{
    if (size.isValid()) {
        // A maximized or full-screen state would override the requested size, so it is cleared
        // before the resize.
        window.setWindowState(Qt::WindowNoState);
        window.resize(size);
    }
    window.show();
    // No event loop runs in this tool; this call delivers the pending layout and show events
    // before the grab.
    QApplication::processEvents();
    const bool saved = window.grab().save(out.filePath(name));
    window.hide();
    return saved;
}

// Builds every window first, then renders them one after another. The && chain stops at the first
// failed save, so later pictures are then not written.
bool renderOthers(const AppContext &context, const QDir &out)
{
    // Opening for writing creates an empty file, and the temporary QFile closes it at the end of
    // the statement. Both files exist before the windows below are constructed.
    QFile(context.path(QStringLiteral("Banconote del Regno d'Italia.nmt"))).open(QIODevice::WriteOnly);
    QFile(context.path(QStringLiteral("Euro.nmt"))).open(QIODevice::WriteOnly);
    frmCambiaPassword change(context);
    frmCreaCatalogo create(context);
    frmApriCatalogo open(context);
    frmGuida help(context, nullptr);
    help.setTopic(HelpTopics::archives());
    frmInfo about(context, nullptr);
    frmSplash credits(context, nullptr);
    frmComponenti components(context, nullptr);
    const QSize screen(1280, 800);
    return render(change, out, QStringLiteral("change-password.png"))
           && render(create, out, QStringLiteral("create.png"), screen)
           && render(open, out, QStringLiteral("open.png"), screen) && render(help, out, QStringLiteral("help.png"))
           && render(about, out, QStringLiteral("about.png")) && render(credits, out, QStringLiteral("credits.png"))
           && render(components, out, QStringLiteral("components.png"));
}
// A card as a collector fills it in, shown as card 7 of the archive "Europa".
bool renderEditor(const AppContext &context, const QDir &out)
{
    static const std::pair<TScheda::Field, const char *> texts[] = {
        {TScheda::Denominazione, "1000 Lire \"Giuseppe Verdi\" - I tipo"},
        {TScheda::Tipologia, "Biglietto di Stato"},
        {TScheda::Paese, "Italia"},
        {TScheda::Serie, "FA 123456 E"},
        {TScheda::Fronte, "Ritratto di Giuseppe Verdi, Teatro alla Scala"},
        {TScheda::Anno, "1969"},
        {TScheda::Valore, "25,00"},
        {TScheda::Dimensioni, "112 x 56 mm"},
        {TScheda::Carta, "Filigranata, toni bruni e violetti"},
        {TScheda::Rarita, "Comune"},
        {TScheda::Disegnatore, "G. Verdi"},
        {TScheda::Sicurezza, "Filigrana con testa di Verdi"},
        {TScheda::Catalogo, "Gigante BI 50"},
        {TScheda::Periodo, "1969 - 1981"},
        {TScheda::Retro, "Teatro Regio di Parma"},
        {TScheda::Provenienza, "Mercatino di Verona"},
        {TScheda::Data, "12/05/2021"},
        {TScheda::Stato, "SPL"},
        {TScheda::Luogo, "Album 2, pagina 14"},
        {TScheda::Note, "Piega centrale leggera"},
    };
    // The card lives only in memory and is handed straight to the editor; no archive file is
    // written for it here.
    TScheda card;
    for (const auto &[field, text] : texts)
        card.setText(field, QString::fromUtf8(text));
    card.setForSale(true);

    frmCartoline editor(context);
    editor.setArchive(context.path(QStringLiteral("Europa.nmt")), QStringLiteral("Europa"));
    editor.setWindowState(Qt::WindowNoState);
    editor.resize(1280, 800);
    editor.show();
    // Keyboard focus shows only in an active window, so activation comes before the setFocus call
    // below.
    editor.activateWindow();
    editor.showRecord(card, 7);
    // Found by object name and used without a check, so the name must match the one the editor
    // gives its field. The same holds for the label below.
    editor.findChild<QWidget *>(QStringLiteral("txtPaese"))->setFocus();
    // Show and focus events are handled before the hint is set, so nothing they trigger can
    // overwrite it. The grab paints the label itself, so the new text still appears.
    QApplication::processEvents();
    // The hint the mouse over the save command would show.
    editor.findChild<QLabel *>(QStringLiteral("panInfo"))->setText(QStringLiteral("Salva la scheda in archivio."));
    return editor.grab().save(out.filePath(QStringLiteral("editor.png")));
}
}  // namespace

// Exit codes: 2 for a missing argument, 1 when a picture could not be saved, 0 when all requested
// ones were.
int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    ProcessFormats::apply();
    if (argc < 2) {
        std::fprintf(stderr, "usage: nmt_shell_screenshots <output folder> [--all]\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    // Declared before the windows, so it is destroyed after them; its destructor deletes the
    // folder and the files made in it.
    QTemporaryDir folder;
    // QTemporaryDir returns its path without a trailing separator, so one is appended here.
    const AppContext context{folder.path() + QLatin1Char('/'), nullptr, nullptr};

    frmPassword login(context);
    login.show();
    login.activateWindow();
    login.findChild<QLineEdit *>(QStringLiteral("txtPassword"))->setText(QStringLiteral("nummoteca"));
    QApplication::processEvents();
    const bool loginSaved = login.grab().save(out.filePath(QStringLiteral("login.png")));
    login.hide();

    frmAvvio launcher(context);
    launcher.setWindowState(Qt::WindowNoState);
    launcher.resize(1280, 800);
    launcher.show();
    QApplication::processEvents();
    const bool launcherSaved = launcher.grab().save(out.filePath(QStringLiteral("launcher.png")));
    const bool editorSaved = renderEditor(context, out);
    // With the folder alone argc is 2, so the short circuit skips the extra windows and counts as
    // success. With --all it is 3 and they are rendered.
    const bool othersSaved = argc < 3 || renderOthers(context, out);
    // Each result was stored first, so a failed login picture does not keep the launcher and the
    // editor from being rendered.
    return loginSaved && launcherSaved && editorSaved && othersSaved ? 0 : 1;
}
