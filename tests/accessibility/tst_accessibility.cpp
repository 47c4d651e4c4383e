/*
 * Opens the program's windows one at a time against a small temporary archive and reads them
 * through Qt's accessibility interfaces. The table in windows() says how to build each window, and
 * open() shows it and brings it to the state under test. One test walks the whole accessible tree
 * and gathers offenders; the others look up single controls and compare the exact text read out.
 * An Environment supplies the context, the scripted dialogs and the archive, and has to outlive
 * the windows built on it.
 */
#include "collection/frmCopieSicurezza.h"
#include "collection/frmImportaSchede.h"
#include "collection/frmStatistiche.h"
#include "editor/frmAllegaCartella.h"
#include "editor/frmCartoline.h"
#include "media/frmSlideshow_Euro_01.h"
#include "media/frmWebCam.h"
#include "media/frmZoom.h"
#include "reportcore/CardSheet.h"
#include "reports/ReportPreview.h"
#include "reports/frmAnteprimaCartolina.h"
#include "reports/frmExpCartoline.h"
#include "reports/frmGalleria.h"
#include "reports/frmInVendita.h"
#include "reports/frmStampaCartolina.h"
#include "reports/frmStampaCatalogo.h"
#include "reports/frmTrovaCartoline.h"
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
#include "storage/TArchivio.h"
#include "storage/TScheda.h"
#include "support/FakeCamera.h"
#include "support/RecordingShellOpener.h"
#include "support/ScriptedDialogs.h"
#include "ui/AppContext.h"
#include "ui/Decoration.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QComboBox>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

// Every window as a screen reader meets it: every control it can reach or
// press has a name, no decoration is in its way, and every command can be
// reached with Tab.

namespace {

// Serves both as the archive's file name, with ".nmt" added, and as the title handed to the
// windows that ask for one.
const QString ArchiveName = QStringLiteral("Europa");

// The cards differ only in denomination and in the for-sale mark; the other fields hold the same
// values on all of them.
TScheda card(const QString &denomination, bool forSale)
{
    TScheda c;
    c.setText(TScheda::Denominazione, denomination);
    c.setText(TScheda::Tipologia, QStringLiteral("Biglietto di Stato"));
    c.setText(TScheda::Paese, QStringLiteral("Italia"));
    c.setText(TScheda::Serie, QStringLiteral("AB 123456"));
    c.setText(TScheda::Anno, QStringLiteral("1951"));
    c.setText(TScheda::Valore, QStringLiteral("10,00"));
    c.setText(TScheda::Stato, QStringLiteral("Fior di stampa"));
    c.setForSale(forSale);
    return c;
}

// A program folder with the archive "Europa" of three cards, one of them for sale.
struct Environment {
    Environment()
    {
        // QTemporaryDir gives its path without a trailing slash, so one is added. The folder is
        // set before archivePath() asks the context for a path.
        context.programFolder = dir.path() + QLatin1Char('/');
        // The context holds pointers to members of this same object, so an Environment must stay
        // in place while a window uses it.
        context.dialogs = &dialogs;
        context.shell = &shell;
        // A fixed time, 6 May 2024 at 10:30, keeps whatever the windows derive from the clock the
        // same on each run.
        context.clock = [] { return QDateTime(QDate(2024, 5, 6), QTime(10, 30)); };
        TArchivio archive;
        archive.OpenOrCreate(archivePath());
        // The order of the appends matters: photosAreNamedAfterTheirCard() expects the last card
        // to be number 3 and the one before it number 2. Only the first card is for sale.
        archive.AppendCard(card(QStringLiteral("1000 Lire"), true).bytes());
        archive.AppendCard(card(QStringLiteral("500 Lire"), false).bytes());
        archive.AppendCard(card(QStringLiteral("50 Marchi"), false).bytes());
        // Closed before a window is built, since the windows open the archive again by its path.
        archive.Close();
    }

    QString archivePath() const { return context.path(ArchiveName + QStringLiteral(".nmt")); }

    // The editor the windows of a card read from; it stays hidden.
    frmCartoline &editor()
    {
        // Made on the first request and then reused, so cases that need no editor do not pay for
        // one, and a window and its test see the same editor.
        if (!m_editor) {
            m_editor = std::make_unique<frmCartoline>(context);
            m_editor->setArchive(archivePath(), ArchiveName);
        }
        return *m_editor;
    }

    QString csvFile()
    {
        // The file has three columns separated by semicolons and a single row of data. The third
        // heading, "Note: varie", holds a colon and a space, so the import window meets a heading
        // that is more than one plain word.
        const QString path = context.path(QStringLiteral("schede.csv"));
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write("Denominazione;Paese;Note: varie\n100 Lire;Italia;rara\n");
        return path;
    }

    QTemporaryDir dir;
    ScriptedDialogs dialogs;
    RecordingShellOpener shell;
    AppContext context;
    // Declared last so that it is destroyed first, while the context, the dialogs and the
    // temporary folder it uses still exist.
    std::unique_ptr<frmCartoline> m_editor;
};

// Presses a button by its object name, without mouse events. QAbstractButton::click() does nothing
// on a disabled button, so the button must be enabled by the time of the call.
void click(QWidget &window, const char *name)
{
    auto *button = window.findChild<QAbstractButton *>(QLatin1String(name));
    if (!button)
        qFatal("no button %s", name);
    // A name that is not found has already ended the whole test program through qFatal(), so the
    // pointer is valid here.
    button->click();
}

// One window in one state. The name labels the test row and is also the key that windowCase()
// searches for, so it has to be unique in the list.
struct WindowCase {
    const char *name;
    // Builds the window without showing it. The Environment comes in as an argument because each
    // test row makes its own, while the list of cases is built once and kept.
    std::function<std::unique_ptr<QWidget>(Environment &)> build;
    // What the user does once the window is up, to bring a second state on screen.
    std::function<void(QWidget &, Environment &)> then = nullptr;
};

const QList<WindowCase> &windows()
{
    // Static, so the pointers windowCase() hands out stay valid until the program ends.
    static const QList<WindowCase> all = {
        {"login", [](Environment &e) { return std::make_unique<frmPassword>(e.context); }},
        {"password change", [](Environment &e) { return std::make_unique<frmCambiaPassword>(e.context); }},
        {"launcher", [](Environment &e) { return std::make_unique<frmAvvio>(e.context); }},
        {"archive creation", [](Environment &e) { return std::make_unique<frmCreaCatalogo>(e.context); }},
        {"archive catalogue", [](Environment &e) { return std::make_unique<frmApriCatalogo>(e.context); }},
        {"editor",
         [](Environment &e) {
             // The archive is set before open() shows the window, so the editor already has its
             // cards when it appears.
             auto w = std::make_unique<frmCartoline>(e.context);
             w->setArchive(e.archivePath(), ArchiveName);
             return w;
         }},
        {"attachments", [](Environment &e) { return std::make_unique<frmAllegaCartella>(e.context, e.editor()); }},
        {"search criteria", [](Environment &e) { return std::make_unique<frmTrovaCartoline>(e.context, e.editor()); }},
        {"search results", [](Environment &e) { return std::make_unique<frmTrovaCartoline>(e.context, e.editor()); },
         [](QWidget &w, Environment &) { click(w, "btnCerca"); }},
        {"for sale", [](Environment &e) { return std::make_unique<frmInVendita>(e.context, e.editor()); }},
        {"gallery",
         [](Environment &e) {
             auto w = std::make_unique<frmGalleria>(e.context, e.editor());
             w->showCards();
             return w;
         }},
        {"card print", [](Environment &e) { return std::make_unique<frmStampaCartolina>(e.context, e.editor()); }},
        {"catalogue options", [](Environment &) { return std::make_unique<frmStampaCatalogo>(); }},
        {"card preview", [](Environment &e) { return std::make_unique<frmAnteprimaCartolina>(e.context, e.editor()); }},
        {"print preview",
         [](Environment &e) {
             // A sheet with the archive's name, an empty second member and a null image is enough,
             // since the checks concern the window's controls and not the printed card.
             auto w = std::make_unique<ReportPreview>(CardSheet::filled(CardSheet::Card{ArchiveName, {}}, QImage()),
                                                      *e.context.dialogs);
             w->prepare();
             return w;
         }},
        {"export", [](Environment &e) { return std::make_unique<frmExpCartoline>(e.context, e.archivePath()); }},
        {"webcam",
         [](Environment &e) {
             auto w = std::make_unique<frmWebCam>(e.context, std::make_unique<FakeCamera>(), e.editor());
             // The row "webcam: still" relies on this tag: with "foto01" the captured photo is
             // expected to be named as the front of the card.
             w->setCallerTag(QStringLiteral("foto01"));
             return w;
         }},
        {"photo viewer",
         [](Environment &) {
             auto w = std::make_unique<frmZoom>();
             w->setPicture(QImage(40, 30, QImage::Format_RGB32), QStringLiteral("Foto del fronte della scheda 1"));
             return w;
         }},
        {"slideshow",
         [](Environment &e) {
             return std::make_unique<frmSlideshow_Euro_01>(e.context, e.archivePath(), ArchiveName);
         }},
        {"import",
         [](Environment &e) {
             return std::make_unique<frmImportaSchede>(e.context, e.archivePath(), ArchiveName, nullptr);
         }},
        {"import with a file",
         [](Environment &e) {
             return std::make_unique<frmImportaSchede>(e.context, e.archivePath(), ArchiveName, nullptr);
         },
         [](QWidget &w, Environment &e) {
             // The file is scripted before the click, because the window asks for it while the
             // click is being handled. If the wait below fails, QVERIFY leaves only this lambda:
             // the test is marked as failed, but open() still returns the window.
             e.dialogs.expectOpenFile(e.csvFile());
             click(w, "btnSfoglia");
             // The window reads the file on a thread of its own, then shows the columns.
             QVERIFY(
                 QTest::qWaitFor([&w] { return w.findChild<QComboBox *>(QStringLiteral("cboCampo01")) != nullptr; }));
         }},
        {"backups", [](Environment &e) { return std::make_unique<frmCopieSicurezza>(e.context, nullptr); }},
        {"statistics",
         [](Environment &e) {
             return std::make_unique<frmStatistiche>(e.context, e.archivePath(), ArchiveName, nullptr);
         }},
        {"help",
         [](Environment &e) {
             auto w = std::make_unique<frmGuida>(e.context, nullptr);
             // A topic is chosen before the window is shown, so the walk meets a help page and not
             // a window without one.
             w->setTopic(HelpTopics::overview());
             return w;
         }},
        {"about", [](Environment &e) { return std::make_unique<frmInfo>(e.context, nullptr); }},
        {"credits", [](Environment &e) { return std::make_unique<frmSplash>(e.context, nullptr); }},
        {"components", [](Environment &e) { return std::make_unique<frmComponenti>(e.context, nullptr); }},
    };
    return all;
}

// Matches the whole name, case included, and gives null for an unknown one. The tests dereference
// the result at once, so a window name in their data must be spelled exactly as in windows().
const WindowCase *windowCase(const QString &name)
{
    for (const WindowCase &c : windows()) {
        if (name == QLatin1String(c.name))
            return &c;
    }
    return nullptr;
}

// The caller owns the window and gets null if it does not appear in time. The order is fixed:
// build, show, wait, then the extra step, which therefore acts on a window already on screen.
std::unique_ptr<QWidget> open(const WindowCase &c, Environment &e)
{
    std::unique_ptr<QWidget> window = c.build(e);
    window->show();
    // walk() skips invisible nodes, so a window examined before it is up could pass with nothing
    // checked.
    if (!QTest::qWaitForWindowExposed(window.get()))
        return nullptr;
    if (c.then)
        c.then(*window, e);
    return window;
}

// Gives a failure message enough to find the control: a QPushButton named btnCerca reads
// QPushButton "btnCerca" (role 43). Nodes without a QObject behind them, such as table cells, show
// "?" and an empty name.
QString describe(QAccessibleInterface *node)
{
    const QObject *object = node->object();
    return QStringLiteral("%1 \"%2\" (role %3)")
        .arg(object ? QString::fromLatin1(object->metaObject()->className()) : QStringLiteral("?"),
             object ? object->objectName() : QString(), QString::number(int(node->role())));
}

// Nodes that do nothing have no action interface. A control that offers only other actions, such
// as toggling, does not count here, but walk() still wants a name for it if it can take the focus.
bool presses(QAccessibleInterface *node)
{
    QAccessibleActionInterface *actions = node->actionInterface();
    return actions && actions->actionNames().contains(QAccessibleActionInterface::pressAction());
}

// Filled across the whole recursion, so a single run reports all the offenders of a kind and not
// just the first. One control can be in several lists: a nameless button outside the Tab order is
// both unnamed and unreachable.
struct Findings {
    QStringList unnamed;      // focusable or pressable, without a name
    QStringList decorations;  // a picture or an empty frame without a name, or a hidden decoration
    QStringList unreachable;  // pressable, but Tab never reaches it
};

// Checks the descendants of `node` but not `node` itself, which is why the caller looks at the
// window's own name separately.
void walk(QAccessibleInterface *node, Findings &found)
{
    for (int i = 0; i < node->childCount(); ++i) {
        QAccessibleInterface *child = node->child(i);
        // An invisible node is skipped with everything below it. Controls that appear only after a
        // user's action therefore need a case of their own with a `then` step, as "search results"
        // has.
        if (!child || child->state().invisible)
            continue;
        // Trimmed, so a name made only of spaces counts as missing.
        const QString name = child->text(QAccessible::Name).trimmed();
        const QAccessible::Role role = child->role();
        if ((child->state().focusable || presses(child)) && name.isEmpty())
            found.unnamed << describe(child);
        // A frame with children is a container and passes; only an empty one counts as a picture.
        // A picture with a name is also accepted, as the photos of a card have one.
        const bool picture = role == QAccessible::Graphic || (role == QAccessible::Border && child->childCount() == 0);
        // A decoration marked as hidden should not be met at all, so reaching one here is an error
        // even if it has a name.
        if ((picture && name.isEmpty()) || Decoration::isHidden(child->object()))
            found.decorations << describe(child);
        // Null for nodes that are not widgets, which have no focus policy to check.
        // Qt::StrongFocus contains the TabFocus bit and passes, while Qt::ClickFocus and
        // Qt::NoFocus lack it and are reported.
        const auto *widget = qobject_cast<const QWidget *>(child->object());
        if (presses(child) && widget && !(widget->focusPolicy() & Qt::TabFocus))
            found.unreachable << describe(child);
        // The rows and cells of a list or grid are data, named by what they hold.
        if (role == QAccessible::List || role == QAccessible::Table || role == QAccessible::Tree)
            continue;
        walk(child, found);
    }
}

// Finds a control at any depth by its object name, and gives null when the window has none, so a
// test can fail on that row alone.
QAccessibleInterface *named(QWidget &window, const QString &objectName)
{
    QWidget *control = window.findChild<QWidget *>(objectName);
    return control ? QAccessible::queryAccessibleInterface(control) : nullptr;
}

}  // namespace

// Qt Test calls a slot ending in _data first and then runs the slot of the same name once for each
// row it added. The last two tests have no data and run once.
class tst_Accessibility : public QObject {
    Q_OBJECT
private slots:
    void everyControlIsNamedAndReachable_data();
    void everyControlIsNamedAndReachable();
    void namesOfControls_data();
    void namesOfControls();
    void photosAreNamedAfterTheirCard();
    void slideshowNamesTheCardShown();
};

void tst_Accessibility::everyControlIsNamedAndReachable_data()
{
    QTest::addColumn<QString>("window");
    // The rows come from windows() itself, so a window added there is checked with no change here.
    for (const WindowCase &c : windows())
        QTest::newRow(c.name) << QString::fromLatin1(c.name);
}

void tst_Accessibility::everyControlIsNamedAndReachable()
{
    QFETCH(QString, window);
    // Declared before the window: locals are destroyed in reverse order, so the window goes while
    // its context, dialogs and archive still exist. The other tests keep the same order.
    Environment env;
    const std::unique_ptr<QWidget> shown = open(*windowCase(window), env);
    QVERIFY(shown);

    QAccessibleInterface *root = QAccessible::queryAccessibleInterface(shown.get());
    // walk() starts at the children, so the window's own name is checked here.
    QVERIFY(!root->text(QAccessible::Name).trimmed().isEmpty());
    Findings found;
    walk(root, found);
    // A failing check ends the row, so a window with nameless controls does not report its
    // decorations or unreachable commands until those have names.
    QVERIFY2(found.unnamed.isEmpty(), qPrintable(u"without a name: "_qs + found.unnamed.join(u", "_qs)));
    QVERIFY2(found.decorations.isEmpty(),
             qPrintable(u"decorations in the tree: "_qs + found.decorations.join(u", "_qs)));
    QVERIFY2(found.unreachable.isEmpty(),
             qPrintable(u"commands Tab never reaches: "_qs + found.unreachable.join(u", "_qs)));
    VERIFY_DIALOGS(env.dialogs);
}

// Each row gives the window's name in windows(), the object name of a control, and the exact
// Italian text expected for its name and its description. Rewording a label or a hint in a window
// means changing its row here too.
void tst_Accessibility::namesOfControls_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("description");  // empty: not looked at

    // Marks the rows that check only the name; namesOfControls() compares a description only when
    // the row has one.
    const QString none;
    // A hint set through StatusHints::setHint() arrives as the accessible description, so the last
    // column can also check the text of the status line.
    QTest::newRow("editor: new card") << "editor"
                                      << "cmdNuovo"
                                      << "Nuova scheda"
                                      << "Prepara la schermata per l'inserimento di una nuova scheda.";
    QTest::newRow("editor: for sale") << "editor"
                                      << "cmdCercaDisponibili"
                                      << "Banconote in vendita" << none;
    QTest::newRow("editor: attach (wide picture)") << "editor"
                                                   << "cmdFile"
                                                   << "Allega file"
                                                   << "Allega file alla scheda corrente.";
    QTest::newRow("editor: previous") << "editor"
                                      << "cmdIndietro"
                                      << "Scheda precedente" << none;
    QTest::newRow("editor: statistics (status bar)") << "editor"
                                                     << "cmdStatistiche"
                                                     << "Statistiche"
                                                     << "Visualizza le statistiche dell'archivio.";
    QTest::newRow("editor: gallery (status bar)") << "editor"
                                                  << "cmdGalleria"
                                                  << "Galleria"
                                                  << "Mostra le foto delle schede dell'archivio in una griglia.";
    QTest::newRow("editor: load front") << "editor"
                                        << "btnCaricaFoto"
                                        << "Carica foto del fronte"
                                        << "Carica una foto esistente.";
    QTest::newRow("editor: webcam back") << "editor"
                                         << "btnAcquisisciFoto02"
                                         << "Acquisisci foto del retro da WebCam" << none;
    QTest::newRow("editor: zoom back") << "editor"
                                       << "btnZoomFoto02"
                                       << "Ingrandisci foto del retro" << none;
    // What is read out is the wording of the caption and not the object name: txtPaese is
    // announced as "Paese di emissione".
    QTest::newRow("editor: field by its caption") << "editor"
                                                  << "txtPaese"
                                                  << "Paese di emissione" << none;
    QTest::newRow("editor: value field") << "editor"
                                         << "txtValore"
                                         << "Valore stimato" << none;
    QTest::newRow("editor: check box hint") << "editor"
                                            << "chkInVendita"
                                            << "In vendita"
                                            << "Spunta questa casella per annotare che la banconota è in vendita.";
    QTest::newRow("login: password") << "login"
                                     << "txtPassword"
                                     << "Password" << none;
    QTest::newRow("password change: new") << "password change"
                                          << "txtPasswordNew"
                                          << "Nuova password" << none;
    QTest::newRow("password change: confirm") << "password change"
                                              << "txtConferma"
                                              << "Conferma nuova password" << none;
    QTest::newRow("archive creation: name") << "archive creation"
                                            << "txtFile"
                                            << "Nome dell'archivio" << none;
    // PanelWindow::addHelpButton() gives its button this object name and the accessible name
    // "Guida".
    QTest::newRow("archive creation: help") << "archive creation"
                                            << "imgGuida"
                                            << "Guida" << none;
    // walk() does not go into the rows of a list, but the list itself still needs a name that says
    // what it holds.
    QTest::newRow("archive catalogue: list") << "archive catalogue"
                                             << "lstFiles"
                                             << "Archivi di banconote" << none;
    QTest::newRow("archive catalogue: bin") << "archive catalogue"
                                            << "btnElimina"
                                            << "Elimina archivio"
                                            << "Elimina l'archivio selezionato";
    QTest::newRow("launcher: backups") << "launcher"
                                       << "imgCopie"
                                       << "Copie di sicurezza" << none;
    QTest::newRow("launcher: exit") << "launcher"
                                    << "imgEsci"
                                    << "Esci da Nummoteca" << none;
    QTest::newRow("search: criterion by its caption") << "search criteria"
                                                      << "txtAnno"
                                                      << "Anno emissione" << none;
    QTest::newRow("for sale: list") << "for sale"
                                    << "lstRecords"
                                    << "Elenco delle schede" << none;
    QTest::newRow("for sale: catalogue") << "for sale"
                                         << "btnStampaCatalogo"
                                         << "Stampa catalogo" << none;
    QTest::newRow("catalogue options: cards a page") << "catalogue options"
                                                     << "optSchede6"
                                                     << "Sei schede per pagina" << none;
    QTest::newRow("export: hint") << "export"
                                  << "cmdEsci"
                                  << "Esci"
                                  << "Esci da questo ambiente di lavoro.";
    QTest::newRow("export: help of the formats") << "export"
                                                 << "cmdGuidaFormati"
                                                 << "Guida"
                                                 << "Visualizza la guida dell'esportazione in CSV e in Excel.";
    // The help buttons of the next three windows are called cmdGuida and not imgGuida, so the
    // object name has to be the one that window uses.
    QTest::newRow("import: help") << "import"
                                  << "cmdGuida"
                                  << "Guida" << none;
    QTest::newRow("backups: help") << "backups"
                                   << "cmdGuida"
                                   << "Guida" << none;
    QTest::newRow("statistics: help") << "statistics"
                                      << "cmdGuida"
                                      << "Guida" << none;
    // The number is part of the name, so erasers that look alike can be told apart by ear.
    QTest::newRow("attachments: second eraser") << "attachments"
                                                << "imgCancella02"
                                                << "Cancella 2° file allegato" << none;
    QTest::newRow("import: undo") << "import"
                                  << "btnAnnullaImportazione"
                                  << "Annulla importazione" << none;
    QTest::newRow("help: PDF") << "help"
                               << "imgPDF"
                               << "Visualizza guida in formato PDF" << none;
    // The card is "nuova" because the shared editor has not been moved to a stored card; "fronte"
    // goes with the tag set in the "webcam" case.
    QTest::newRow("webcam: still") << "webcam"
                                   << "imgTarget"
                                   << "Foto catturata per il fronte della nuova scheda" << none;
}

void tst_Accessibility::namesOfControls()
{
    QFETCH(QString, window);
    QFETCH(QString, control);
    QFETCH(QString, name);
    QFETCH(QString, description);
    Environment env;
    const std::unique_ptr<QWidget> shown = open(*windowCase(window), env);
    QVERIFY(shown);
    QAccessibleInterface *read = named(*shown, control);
    // Fails the row when the control's object name has changed, before its text is read.
    QVERIFY(read);
    // Compared exactly and untrimmed, so a stray space or a different accent fails the row.
    QCOMPARE(read->text(QAccessible::Name), name);
    if (!description.isEmpty())
        QCOMPARE(read->text(QAccessible::Description), description);
}

// Follows the photo names as the editor moves between cards: they must change with the card shown
// and not stay as they were when the window was built.
void tst_Accessibility::photosAreNamedAfterTheirCard()
{
    Environment env;
    // The Environment owns this editor, so the test shows it but does not delete it.
    frmCartoline &editor = env.editor();
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    // Looks the slot up and reads its name afresh on each call, so the text is the one in force
    // after the latest click.
    auto photoName = [&editor](const char *slot) {
        return QAccessible::queryAccessibleInterface(editor.findChild<QWidget *>(QLatin1String(slot)))
            ->text(QAccessible::Name);
    };
    QCOMPARE(photoName("imgFoto"), QStringLiteral("Foto del fronte della nuova scheda"));
    QCOMPARE(photoName("imgFoto02"), QStringLiteral("Foto del retro della nuova scheda"));

    // Three cards are in the archive, so the last is number 3 and one step back gives number 2.
    click(editor, "cmdUltimo");
    QCOMPARE(photoName("imgFoto"), QStringLiteral("Foto del fronte della scheda 3"));
    QCOMPARE(photoName("imgFoto02"), QStringLiteral("Foto del retro della scheda 3"));
    click(editor, "cmdIndietro");
    QCOMPARE(photoName("imgFoto02"), QStringLiteral("Foto del retro della scheda 2"));

    // Going back to a new card must drop the number again, so the name of the last card shown does
    // not linger.
    click(editor, "cmdNuovo");
    QCOMPARE(photoName("imgFoto"), QStringLiteral("Foto del fronte della nuova scheda"));
    VERIFY_DIALOGS(env.dialogs);
}

// The first step forward must land on card 1 and the second on card 2, so the name has to follow
// the picture at each step.
void tst_Accessibility::slideshowNamesTheCardShown()
{
    Environment env;
    const std::unique_ptr<QWidget> shown = open(*windowCase(QStringLiteral("slideshow")), env);
    QVERIFY(shown);
    click(*shown, "cmdAvanti");
    QCOMPARE(named(*shown, QStringLiteral("imgFoto"))->text(QAccessible::Name),
             QStringLiteral("Foto del fronte della scheda 1"));
    click(*shown, "cmdAvanti");
    QCOMPARE(named(*shown, QStringLiteral("imgFoto"))->text(QAccessible::Name),
             QStringLiteral("Foto del fronte della scheda 2"));
}

// Creates the application object that widgets need and runs the tests. The moc file is included
// after it because a class with Q_OBJECT declared in a .cpp file needs its generated code in the
// same source.
QTEST_MAIN(tst_Accessibility)
#include "tst_accessibility.moc"
