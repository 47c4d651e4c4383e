/*
 * Drives the program's window flow as a user would, from the password window through the launcher
 * to the archive windows and the editor, and checks which long-lived window is on screen after
 * each step. Before each test function or data row, init() builds a temporary program folder with
 * a stored password and a new WindowFlow; cleanup() drops that flow again. Tests that need an open
 * archive call touch(), toLauncher() and openArchive() in that order. Modal windows block whatever
 * opens them, so whileModal() queues the work to be done inside. Only stateTable() keeps one flow
 * alive across its rows.
 */
#include "editor/frmAllegaCartella.h"
#include "editor/frmCartoline.h"
#include "media/frmWebCam.h"
#include "media/frmZoom.h"
#include "reportcore/GalleryModel.h"
#include "reports/frmExpCartoline.h"
#include "reports/frmGalleria.h"
#include "reports/frmInVendita.h"
#include "reports/frmTrovaCartoline.h"
#include "shell/HelpTopics.h"
#include "shell/NummotecaApplication.h"
#include "shell/WindowFlow.h"
#include "shell/frmApriCatalogo.h"
#include "shell/frmAvvio.h"
#include "shell/frmCambiaPassword.h"
#include "shell/frmCreaCatalogo.h"
#include "shell/frmGuida.h"
#include "shell/frmPassword.h"
#include "storage/PasswordFile.h"
#include "storage/ProcessFormats.h"
#include "support/FakeCamera.h"
#include "support/RecordingShellOpener.h"
#include "support/ScriptedDialogs.h"
#include "support/TestFiles.h"
#include "ui/AppContext.h"
#include "ui/PictureBox.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>
#include <stdexcept>

namespace {
// Compared as a whole with the notice shown after an archive is created, so line breaks and
// accents count too.
const QString Created =
    QStringLiteral("Il file relativo al nuovo archivio di banconote è stato creato con successo.\r\n\r\n"
                   "E' ora possibile visualizzarlo nell'elenco degli archivi esistenti.");
// Stored in mixed case on purpose: the tests type it as "zecca" and as " zECCA ", so a login that
// minded case or outer blanks would fail them.
const QString Password = QStringLiteral("Zecca");

// Throws from its event handler, as a failing action would.
class FailingObject : public QObject {
protected:
    // Only QEvent::User throws. Other events go on to QObject, so the object still behaves
    // normally while it is built and destroyed.
    bool event(QEvent *event) override
    {
        if (event->type() == QEvent::User)
            throw std::runtime_error("Guasto imprevisto durante la prova.");
        return QObject::event(event);
    }
};

// Finds the control by object name below the given window. Asking for QAbstractButton lets the
// same helper press push buttons and clickable pictures alike.
void click(QWidget *window, const char *name)
{
    auto *button = window->findChild<QAbstractButton *>(QLatin1String(name));
    // A missing control ends the whole run through qFatal(), because a QVERIFY here would only
    // return from this helper and the test would go on without the click.
    if (!button)
        qFatal("no control %s", name);
    button->click();
}

// Runs `inModal` on the modal window that `open` shows, once it is up.
void whileModal(const std::function<void(QWidget *)> &inModal, const std::function<void()> &open)
{
    // The timer has to be queued before open() is called, since open() does not return while the
    // modal window runs its own event loop; that loop is what fires the timer. The callback must
    // close the window, or open() never returns. With no modal window up the callback is skipped,
    // and the caller notices because its captured variables keep their starting values.
    QTimer::singleShot(0, [inModal] {
        if (QWidget *modal = QApplication::activeModalWidget())
            inModal(modal);
    });
    open();
}
}  // namespace

// The context holds plain pointers to m_dialogs and m_shell, so both are declared before the flows
// that use them. Members are destroyed in reverse order, which removes m_flow and m_journey while
// the dialogs, the shell and the folders still exist.
class tst_Flow : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void stateTable_data();
    void stateTable();
    void editorIsTheSameInstanceRefilledEachTime();
    void changePasswordAndBack();
    void launcherTitleBarCloseEnds();
    void loginExitEnds();
    void passwordWindowsTitleBarClose_data();
    void passwordWindowsTitleBarClose();
    void loginComesBackWhereItWas();
    void fixedWindowsOfferNoTitleBarButtons();
    void windowsCreatedInOrder();

    void editorHelp();
    void exportHelpReturnsToExport();
    void searchIsToldItsCaller();
    void forSaleOpensAndGoes();
    void photoWindowsOpenAndGo();
    void attachmentsAreToldTheirCallerAndTheCard();
    void toolbarCommandsOpenTheirWindows_data();
    void toolbarCommandsOpenTheirWindows();
    void galleryOpensModelessOnceAndGoesWithTheEditor();
    void cardPrintAndPreviewOpenCentredAndGo_data();
    void cardPrintAndPreviewOpenCentredAndGo();
    void uncaughtFailureShownAndRunGoesOn();
    void interruptedRestoreSettledBeforeTheLogin();

private:
    // Covers the six long-lived windows only; modal dialogs and the gallery never appear in its
    // result.
    QString visible() const;
    void toLauncher();
    void openArchive(const QString &entry);
    void touch(const QString &name);

    // Held by pointer so that stateTable() can move the folder out of reach of the next init(),
    // which would otherwise delete it.
    std::unique_ptr<QTemporaryDir> m_dir;
    ScriptedDialogs m_dialogs;
    RecordingShellOpener m_shell;
    AppContext m_context;
    std::unique_ptr<WindowFlow> m_flow;
    // Watches the flow in m_flow as init() made it. It does not follow when stateTable() swaps
    // another flow in.
    std::unique_ptr<QSignalSpy> m_finished;
    // The state table runs as one journey through its rows.
    std::unique_ptr<QTemporaryDir> m_journeyDir;
    std::unique_ptr<WindowFlow> m_journey;
    // Counts over all rows of the journey, so an end signalled too early still shows in the rows
    // after it.
    std::unique_ptr<QSignalSpy> m_journeyEnded;
};

// Runs before every data row as well, so each row starts with its own folder and flow unless the
// test arranges otherwise.
void tst_Flow::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_dialogs.reset();
    m_context = AppContext{m_dir->path() + QLatin1Char('/'), &m_dialogs, &m_shell};
    // The application gets the same scripted dialogs as the windows, so a message about an
    // uncaught exception can be expected in a test like any other. The cast relies on main()
    // creating a NummotecaApplication.
    static_cast<NummotecaApplication *>(qApp)->setDialogs(&m_dialogs);
    // The password file is written before the flow is built, so the login finds a known password
    // from the start.
    PasswordFile(m_context.path(PasswordFile::fileName())).store(Password);
    m_flow = std::make_unique<WindowFlow>(m_context);
    m_finished = std::make_unique<QSignalSpy>(m_flow.get(), &WindowFlow::finished);
}

// After the first row of stateTable() both pointers are already empty, because that row moved them
// into the journey; resetting them again does nothing.
void tst_Flow::cleanup()
{
    VERIFY_DIALOGS(m_dialogs);
    m_finished.reset();
    m_flow.reset();
}

// Joins the object names of the visible windows with "+" in a fixed order. One window gives
// "frmAvvio", none gives an empty string, and two at once give something like
// "frmAvvio+frmCartoline". An exact comparison therefore also proves that the previous window was
// hidden.
QString tst_Flow::visible() const
{
    QStringList shown;
    // The casts give the list one element type; the accessors return pointers to different window
    // classes.
    for (QWidget *w : {static_cast<QWidget *>(m_flow->login()), static_cast<QWidget *>(m_flow->launcher()),
                       static_cast<QWidget *>(m_flow->changePassword()), static_cast<QWidget *>(m_flow->openArchive()),
                       static_cast<QWidget *>(m_flow->editor()), static_cast<QWidget *>(m_flow->createArchive())})
        if (w->isVisible())
            shown << w->objectName();
    return shown.join(QLatin1Char('+'));
}

// Creates an empty file, closed when the QFile goes out of scope. An empty archive is enough here:
// it opens in the editor, with no cards in it.
void tst_Flow::touch(const QString &name)
{
    QFile file(m_context.path(name));
    // As in the other helpers, a failed check returns from the helper only. The test is marked as
    // failed, but its next lines still run.
    QVERIFY(file.open(QIODevice::WriteOnly));
}

// Starts the flow and logs in, so call it once per test and on a flow that has not been started
// yet.
void tst_Flow::toLauncher()
{
    m_flow->start();
    // Types "zecca" for the stored "Zecca", so each test that passes here also relies on the login
    // ignoring case.
    m_flow->login()->findChild<QLineEdit *>(QStringLiteral("txtPassword"))->setText(Password.toLower());
    click(m_flow->login(), "cmdOK");
    QCOMPARE(visible(), QStringLiteral("frmAvvio"));
}

// Needs the launcher on screen and the archive file already in the folder. The entry is the file
// name with its extension, such as "Lire.nmt", and not the archive name "Lire".
void tst_Flow::openArchive(const QString &entry)
{
    click(m_flow->launcher(), "btnApp02");
    auto *list = m_flow->openArchive()->findChild<QListWidget *>(QStringLiteral("lstFiles"));
    const QList<QListWidgetItem *> found = list->findItems(entry, Qt::MatchExactly);
    // Stops before front() is called on an empty list, and also rejects an archive that is listed
    // twice.
    QCOMPARE(found.size(), 1);
    list->setCurrentItem(found.front());
    click(m_flow->openArchive(), "btnApri");
}

// Each row starts from the window that the row above left on screen. The order is therefore part
// of the test: a new row has to go where its starting window is visible, and a single row cannot
// run without those before it.
void tst_Flow::stateTable_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("shown");  // the one long-lived window visible afterwards; empty: the run ended

    QTest::newRow("start") << "start"
                           << "frmPassword";
    QTest::newRow("login -> launcher") << "login"
                                       << "frmAvvio";
    QTest::newRow("launcher -> create (button)") << "btnApp01"
                                                 << "frmCreaCatalogo";
    QTest::newRow("create -> launcher (created)") << "create Lire"
                                                  << "frmAvvio";
    QTest::newRow("launcher -> create (picture)") << "imgApp01"
                                                  << "frmCreaCatalogo";
    QTest::newRow("create -> launcher (cancel)") << "create cancel"
                                                 << "frmAvvio";
    // Opened again only because the cancel row went back to the launcher, and the title bar row
    // needs this window on screen.
    QTest::newRow("launcher -> create again") << "btnApp01"
                                              << "frmCreaCatalogo";
    QTest::newRow("create -> launcher (title bar)") << "create title bar"
                                                    << "frmAvvio";
    QTest::newRow("launcher -> open (picture)") << "imgApp02"
                                                << "frmApriCatalogo";
    QTest::newRow("open -> launcher (cancel)") << "open cancel"
                                               << "frmAvvio";
    QTest::newRow("launcher -> open (button)") << "btnApp02"
                                               << "frmApriCatalogo";
    QTest::newRow("open -> launcher (title bar)") << "open title bar"
                                                  << "frmAvvio";
    // Brings the window back for the row that opens Lire, after the title bar row closed it.
    QTest::newRow("launcher -> open again") << "btnApp02"
                                            << "frmApriCatalogo";
    QTest::newRow("open -> editor") << "open Lire"
                                    << "frmCartoline";
    QTest::newRow("editor -> launcher") << "editor close"
                                        << "frmAvvio";
    // The empty text means that no long-lived window is left, and it makes stateTable() expect the
    // finished signal as well.
    QTest::newRow("launcher -> end") << "imgEsci"
                                     << "";
}

void tst_Flow::stateTable()
{
    QFETCH(QString, action);
    QFETCH(QString, shown);
    // The rows are one journey: the first row's flow carries on through the others.
    if (action == QLatin1String("start")) {
        // init() has just made a folder, a flow and a spy for this first row. They are moved into
        // the journey members, which leaves m_dir, m_flow and m_finished empty. In later rows
        // init() fills those three again, but the row does not use its new flow.
        m_journeyDir = std::move(m_dir);
        m_journey = std::move(m_flow);
        m_journeyEnded = std::move(m_finished);
    }
    // The helpers and visible() read m_flow, so the journey's flow takes its place for the length
    // of the row. In the second row, for example, m_flow becomes the started flow while m_journey
    // holds the unused new one.
    std::swap(m_flow, m_journey);
    // Runs on every way out, including the early return of a failed QCOMPARE. Without it cleanup()
    // would destroy the journey's flow and the next row would have nothing to go on with.
    const auto putBack = qScopeGuard([this] { std::swap(m_flow, m_journey); });

    if (action == QLatin1String("start")) {
        m_flow->start();
    } else if (action == QLatin1String("login")) {
        // Blanks on both sides and the case turned round: the login has to accept this for the
        // stored "Zecca".
        m_flow->login()->findChild<QLineEdit *>(QStringLiteral("txtPassword"))->setText(QStringLiteral(" zECCA "));
        click(m_flow->login(), "cmdOK");
    } else if (action.startsWith(QLatin1String("btnApp")) || action.startsWith(QLatin1String("imgApp"))
               || action == QLatin1String("imgEsci")) {
        // For the launcher the action is the control's own object name, so new launcher rows need
        // no branch of their own.
        click(m_flow->launcher(), qPrintable(action));
    } else if (action == QLatin1String("create Lire")) {
        m_flow->createArchive()->findChild<QLineEdit *>(QStringLiteral("txtFile"))->setText(QStringLiteral("Lire"));
        // The expectation has to be set before the click, since the notice comes up while the
        // click is being handled.
        m_dialogs.expectNotice(Dialogs::Icon::Information, Created);
        click(m_flow->createArchive(), "btnApplica");
    } else if (action == QLatin1String("create cancel")) {
        click(m_flow->createArchive(), "btnAnnulla");
    } else if (action == QLatin1String("create title bar")) {
        m_flow->createArchive()->close();
    } else if (action == QLatin1String("open cancel")) {
        click(m_flow->openArchive(), "btnAnnulla");
    } else if (action == QLatin1String("open title bar")) {
        m_flow->openArchive()->close();
    } else if (action == QLatin1String("open Lire")) {
        // Lire is the only archive that the journey creates, so it stands in row 0.
        m_flow->openArchive()->findChild<QListWidget *>(QStringLiteral("lstFiles"))->setCurrentRow(0);
        click(m_flow->openArchive(), "btnApri");
    } else if (action == QLatin1String("editor close")) {
        m_flow->editor()->close();
    } else {
        // Catches a misspelt action in the table, which would otherwise just leave the previous
        // window on screen.
        QFAIL("unknown action");
    }
    QCOMPARE(visible(), shown);
    // Asks the journey's spy, not m_finished, which belongs to this row's unused flow. The count
    // has to be 0 for every row with a window name and exactly 1 for the last row.
    QCOMPARE(m_journeyEnded->count(), shown.isEmpty() ? 1 : 0);
    VERIFY_DIALOGS(m_dialogs);
}

void tst_Flow::editorIsTheSameInstanceRefilledEachTime()
{
    touch(QStringLiteral("Euro.nmt"));
    touch(QStringLiteral("Lire.nmt"));
    // Taken before the flow starts, so the comparison after the second opening shows that the
    // editor was neither replaced nor built on demand.
    frmCartoline *editor = m_flow->editor();
    toLauncher();
    openArchive(QStringLiteral("Lire.nmt"));
    QCOMPARE(visible(), QStringLiteral("frmCartoline"));
    QCOMPARE(editor->archivePath(), m_context.path(QStringLiteral("Lire.nmt")));
    QCOMPARE(editor->archiveName(), QStringLiteral("Lire"));
    auto *field = editor->findChild<QLineEdit *>(QStringLiteral("txtDenominazione"));
    QVERIFY(field);
    // Leaves text in the field so that the later check for an empty one means something: it can
    // only pass if opening Euro cleared what was typed under Lire.
    field->setText(QStringLiteral("1000 Lire Verdi"));

    editor->close();
    QCOMPARE(visible(), QStringLiteral("frmAvvio"));
    openArchive(QStringLiteral("Euro.nmt"));
    QCOMPARE(visible(), QStringLiteral("frmCartoline"));
    QCOMPARE(m_flow->editor(), editor);
    QCOMPARE(editor->archivePath(), m_context.path(QStringLiteral("Euro.nmt")));
    QCOMPARE(editor->archiveName(), QStringLiteral("Euro"));
    QCOMPARE(field->text(), QString());
    QCOMPARE(editor->cardNumber(), QString());
    // The open-archive window is back to "no caller": closing it now returns to the launcher.
    QCOMPARE(m_flow->openArchive()->findChild<QLabel *>(QStringLiteral("lblMemory"))->text(), QStringLiteral("avvio"));
}

// Goes to the change-password window and back, and checks that the login returns as if new: empty
// field, focus in it and OK disabled.
void tst_Flow::changePasswordAndBack()
{
    m_flow->start();
    m_flow->login()->activateWindow();
    // The focus check further down is about a window in use, so the login must really be active
    // first; activation comes from the window system and may take a moment.
    QVERIFY(QTest::qWaitForWindowActive(m_flow->login()));
    auto *field = m_flow->login()->findChild<QLineEdit *>(QStringLiteral("txtPassword"));
    field->setText(QStringLiteral("mezza"));
    click(m_flow->login(), "btnCambiaPassword");
    QCOMPARE(visible(), QStringLiteral("frmCambiaPassword"));
    click(m_flow->changePassword(), "cmdEsci");
    QCOMPARE(visible(), QStringLiteral("frmPassword"));
    QCOMPARE(field->text(), QString());
    QCOMPARE(m_flow->login()->focusWidget(), field);
    QVERIFY(!m_flow->login()->findChild<QAbstractButton *>(QStringLiteral("cmdOK"))->isEnabled());
    // Both windows are briefly replaced by one another here; hiding one of them must not count as
    // the end of the run.
    QCOMPARE(m_finished->count(), 0);
}

// close() sends the same close event as the title bar button, so no window manager is needed to
// test it.
void tst_Flow::launcherTitleBarCloseEnds()
{
    toLauncher();
    m_flow->launcher()->close();
    QCOMPARE(m_finished->count(), 1);
    QCOMPARE(visible(), QString());
}

void tst_Flow::loginExitEnds()
{
    m_flow->start();
    click(m_flow->login(), "cmdEsci");
    QCOMPARE(m_finished->count(), 1);
    QCOMPARE(visible(), QString());
}

// The password windows ask for no close button; where a window manager draws
// one all the same, it does what the window's own close command does.
void tst_Flow::passwordWindowsTitleBarClose_data()
{
    QTest::addColumn<bool>("change");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("ended");
    // Closing the login ends the run, so no window is left and the signal comes once. Closing the
    // other window leads back to the login and the signal stays away.
    QTest::newRow("login: as Esci") << false << "" << 1;
    QTest::newRow("change password: as Chiudi") << true << "frmPassword" << 0;
}

void tst_Flow::passwordWindowsTitleBarClose()
{
    QFETCH(bool, change);
    QFETCH(QString, shown);
    QFETCH(int, ended);
    m_flow->start();
    if (change)
        click(m_flow->login(), "btnCambiaPassword");
    // One cast is enough: the other pointer is converted to QWidget * to match it.
    QWidget *window = change ? static_cast<QWidget *>(m_flow->changePassword()) : m_flow->login();
    window->close();
    QCOMPARE(visible(), shown);
    QCOMPARE(m_finished->count(), ended);
}

void tst_Flow::loginComesBackWhereItWas()
{
    m_flow->start();
    QWidget *login = m_flow->login();
    // A window manager may place the window when it first appears, so the position is read only
    // once the window is exposed.
    QVERIFY(QTest::qWaitForWindowExposed(login));
    // An offset with two uneven values is unlikely to match a default or centred position by
    // chance.
    const QPoint moved = login->pos() + QPoint(37, 23);  // where the user dragged it
    login->move(moved);
    click(login, "btnCambiaPassword");
    click(m_flow->changePassword(), "cmdEsci");
    QCOMPARE(visible(), QStringLiteral("frmPassword"));
    QCOMPARE(login->pos(), moved);
}

void tst_Flow::fixedWindowsOfferNoTitleBarButtons()
{
    // The help window is not among the flow's long-lived windows, so it is built directly. It need
    // not be shown, since flags and size limits can be read without that.
    frmGuida help(m_context, nullptr);
    for (QWidget *window : {static_cast<QWidget *>(m_flow->login()), static_cast<QWidget *>(m_flow->changePassword()),
                            static_cast<QWidget *>(&help)}) {
        const Qt::WindowFlags flags = window->windowFlags();
        // Qt adds the usual title bar buttons by itself unless CustomizeWindowHint is set, and
        // with that flag the title has to be asked for explicitly. Both are therefore needed for a
        // title bar without buttons.
        QVERIFY2(flags.testFlag(Qt::CustomizeWindowHint) && flags.testFlag(Qt::WindowTitleHint),
                 qPrintable(window->objectName()));
        for (Qt::WindowType button : {Qt::WindowMaximizeButtonHint, Qt::WindowMinimizeButtonHint,
                                      Qt::WindowCloseButtonHint, Qt::WindowSystemMenuHint})
            QVERIFY2(!flags.testFlag(button), qPrintable(window->objectName()));
        // Equal minimum and maximum sizes are what make the window impossible to resize.
        QCOMPARE(window->minimumSize(), window->maximumSize());
    }
}

void tst_Flow::windowsCreatedInOrder()
{
    // Nothing is shown before the run starts; the login window is the main window.
    QCOMPARE(visible(), QString());
    m_flow->start();
    QCOMPARE(visible(), QStringLiteral("frmPassword"));
    // The leading blank belongs to the titles and is compared too.
    QCOMPARE(m_flow->login()->windowTitle(), QStringLiteral(" Nummoteca - Autenticazione"));
    QCOMPARE(m_flow->launcher()->windowTitle(), QStringLiteral(" Nummoteca"));
    QCOMPARE(m_flow->changePassword()->windowTitle(), QStringLiteral(" Cambia password"));
    QCOMPARE(m_flow->createArchive()->windowTitle(), QStringLiteral(" Nummoteca - Creazione archivio banconote"));
    QCOMPARE(m_flow->openArchive()->windowTitle(), QStringLiteral(" Nummoteca - Apertura archivio banconote"));
    // The comma comes from ProcessFormats::apply() in main(), which runs before any test, and not
    // from the settings of the machine.
    QCOMPARE(QLocale().decimalPoint(), QStringLiteral(","));
}

void tst_Flow::editorHelp()
{
    touch(QStringLiteral("Lire.nmt"));
    toLauncher();
    openArchive(QStringLiteral("Lire.nmt"));
    QString title;
    // Emits the editor's signal directly, which tests the flow's answer to it apart from the
    // button that normally sends it.
    whileModal(
        [&title](QWidget *modal) {
            title = modal->findChild<QLabel *>(QStringLiteral("lblTitolo"))->text();
            click(modal, "btnChiudi");
        },
        [this] { emit m_flow->editor()->helpRequested(); });
    QCOMPARE(title, QStringLiteral("App Archivio Banconote"));
    // Zero children means that the help window was deleted after closing; one that was only hidden
    // would still be found.
    QCOMPARE(m_flow->editor()->findChildren<frmGuida *>().size(), 0);
    QCOMPARE(visible(), QStringLiteral("frmCartoline"));
}

void tst_Flow::exportHelpReturnsToExport()
{
    touch(QStringLiteral("Lire.nmt"));
    toLauncher();
    openArchive(QStringLiteral("Lire.nmt"));
    QString title;
    bool exportStillUp = false;
    whileModal(
        [&](QWidget *modal) {
            auto *exportWindow = qobject_cast<frmExpCartoline *>(modal);
            QVERIFY(exportWindow);
            // The inner call runs inside the export window's event loop, so two modal windows are
            // stacked. It returns once the help is closed, and only then can the next line see
            // whether the export window is the active modal one again.
            whileModal(
                [&title](QWidget *help) {
                    title = help->findChild<QLabel *>(QStringLiteral("lblTitolo"))->text();
                    click(help, "btnChiudi");
                },
                [exportWindow] { emit exportWindow->helpRequested(); });
            exportStillUp = QApplication::activeModalWidget() == exportWindow;
            exportWindow->done(QDialog::Rejected);
        },
        [this] { emit m_flow->editor()->exportRequested(); });
    QCOMPARE(title, QStringLiteral("Esportazione archivio banconote in Excel"));
    QVERIFY(exportStillUp);
    QCOMPARE(m_flow->editor()->findChildren<QDialog *>().size(), 0);
    QCOMPARE(visible(), QStringLiteral("frmCartoline"));
}

void tst_Flow::searchIsToldItsCaller()
{
    touch(QStringLiteral("Lire.nmt"));
    toLauncher();
    openArchive(QStringLiteral("Lire.nmt"));
    QString tag;
    whileModal(
        [&tag](QWidget *modal) {
            auto *search = qobject_cast<frmTrovaCartoline *>(modal);
            if (!search)
                return;
            // The tag is read before done(), while the window certainly still exists.
            tag = search->callerTag();
            search->done(QDialog::Rejected);
        },
        [this] { emit m_flow->editor()->searchRequested(); });
    QCOMPARE(tag, QStringLiteral("cartoline"));
    QCOMPARE(m_flow->editor()->findChildren<QDialog *>().size(), 0);
}

void tst_Flow::forSaleOpensAndGoes()
{
    touch(QStringLiteral("Lire.nmt"));
    toLauncher();
    openArchive(QStringLiteral("Lire.nmt"));
    bool opened = false;
    whileModal(
        [&opened](QWidget *modal) {
            opened = qobject_cast<frmInVendita *>(modal) != nullptr;
            // Closes whatever dialog came up, even a wrong one, so a failure shows in the check on
            // "opened" and not as a test that hangs.
            static_cast<QDialog *>(modal)->done(QDialog::Rejected);
        },
        [this] { emit m_flow->editor()->forSaleRequested(); });
    QVERIFY(opened);
    QCOMPARE(m_flow->editor()->findChildren<QDialog *>().size(), 0);
}

void tst_Flow::photoWindowsOpenAndGo()
{
    touch(QStringLiteral("Lire.nmt"));
    // Must be set before the photo window opens; from then on a FakeCamera is made instead of a
    // real device being used.
    m_flow->setCameraFactory([] { return std::make_unique<FakeCamera>(); });
    toLauncher();
    openArchive(QStringLiteral("Lire.nmt"));
    frmCartoline *editor = m_flow->editor();
    // Both sides are kept for comparison at the end, since closing the camera and zoom windows
    // without taking a picture must leave them unchanged.
    const QImage front = editor->photo(frmCartoline::PhotoSide::Front);
    const QImage back = editor->photo(frmCartoline::PhotoSide::Back);

    QString tag;
    bool fakeCamera = false;
    whileModal(
        [&](QWidget *modal) {
            if (!qobject_cast<frmWebCam *>(modal))
                return;
            tag = modal->findChild<QLabel *>(QStringLiteral("lblMemory"))->text();
            // The cast gives null both for another kind of camera and for a missing one, so the
            // flag becomes true only for the fake.
            fakeCamera = dynamic_cast<FakeCamera *>(modal->findChild<Camera *>(QStringLiteral("camCamera")));
            click(modal, "btnClose");
        },
        [editor] { click(editor, "btnAcquisisciFoto02"); });
    QCOMPARE(tag, QStringLiteral("foto02"));
    QVERIFY(fakeCamera);

    QImage zoomed;
    whileModal(
        [&zoomed](QWidget *modal) {
            if (!qobject_cast<frmZoom *>(modal))
                return;
            auto *picture = modal->findChild<PictureBox *>(QStringLiteral("imgFoto"));
            zoomed = picture->picture();
            // Nothing else in this callback closes the zoom window, so the click on the picture
            // has to do it for the test to go on.
            QTest::mouseClick(picture, Qt::LeftButton, {}, picture->rect().center());
        },
        [editor] { click(editor, "btnZoomFoto02"); });
    QCOMPARE(zoomed, back);

    QCOMPARE(editor->photo(frmCartoline::PhotoSide::Front), front);
    QCOMPARE(editor->photo(frmCartoline::PhotoSide::Back), back);
    QCOMPARE(editor->findChildren<QDialog *>().size(), 0);
}

void tst_Flow::attachmentsAreToldTheirCallerAndTheCard()
{
    touch(QStringLiteral("Lire.nmt"));
    toLauncher();
    openArchive(QStringLiteral("Lire.nmt"));
    // The blanks around the name must be gone both in the attachment window and, after Applica, in
    // the editor's own field.
    m_flow->editor()->setAttachmentText(TScheda::File02, QStringLiteral(" perizia.pdf "));
    QString tag;
    QString name;
    whileModal(
        [&](QWidget *modal) {
            auto *window = qobject_cast<frmAllegaCartella *>(modal);
            if (!window)
                return;
            tag = window->callerTag();
            name = window->findChild<QLineEdit *>(QStringLiteral("txtFile02"))->text();
            click(window, "btnApplica");
        },
        [this] { click(m_flow->editor(), "cmdFile"); });
    QCOMPARE(tag, QStringLiteral("cartoline"));
    QCOMPARE(name, QStringLiteral("perizia.pdf"));
    QCOMPARE(m_flow->editor()->fieldText(TScheda::File02), QStringLiteral("perizia.pdf"));
    QCOMPARE(m_flow->editor()->findChildren<QDialog *>().size(), 0);
    QCOMPARE(visible(), QStringLiteral("frmCartoline"));
}

// Pairs each toolbar button with the object name of the modal window it opens. The gallery is not
// listed because it is modeless and has its own test.
void tst_Flow::toolbarCommandsOpenTheirWindows_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("window");
    QTest::newRow("search") << "cmdTrova"
                            << "frmTrovaCartoline";
    QTest::newRow("for sale") << "cmdCercaDisponibili"
                              << "frmInVendita";
    QTest::newRow("attachments") << "cmdFile"
                                 << "frmAllegaCartella";
    QTest::newRow("preview") << "cmdAnteprima"
                             << "frmAnteprimaCartolina";
    QTest::newRow("print") << "cmdStampa"
                           << "frmStampaCartolina";
    QTest::newRow("export") << "cmdEsporta"
                            << "frmExpCartoline";
    QTest::newRow("slideshow") << "cmdSlideShow"
                               << "frmSlideshow_Euro_01";
    QTest::newRow("statistics") << "cmdStatistiche"
                                << "frmStatistiche";
    QTest::newRow("help") << "cmdGuida"
                          << "frmGuida";
}

void tst_Flow::toolbarCommandsOpenTheirWindows()
{
    QFETCH(QString, command);
    QFETCH(QString, window);

    touch(QStringLiteral("Lire.nmt"));
    toLauncher();
    openArchive(QStringLiteral("Lire.nmt"));
    frmCartoline *editor = m_flow->editor();
    // Typed but not saved, to show at the end that opening and closing a window leaves the current
    // card alone.
    editor->findChild<QLineEdit *>(QStringLiteral("txtDenominazione"))->setText(QStringLiteral("500 Lire"));
    QString opened;
    bool owned = false;
    whileModal(
        [&](QWidget *modal) {
            opened = modal->objectName();
            // The editor must be the parent, or the count of its child dialogs below would be zero
            // without proving anything.
            owned = modal->parent() == editor;
            static_cast<QDialog *>(modal)->done(QDialog::Rejected);
        },
        [&] { click(editor, command.toLatin1().constData()); });
    QCOMPARE(opened, window);
    QVERIFY(owned);
    QCOMPARE(editor->findChildren<QDialog *>().size(), 0);
    QCOMPARE(visible(), QStringLiteral("frmCartoline"));
    QCOMPARE(editor->fieldText(TScheda::Denominazione), QStringLiteral("500 Lire"));
}

void tst_Flow::galleryOpensModelessOnceAndGoesWithTheEditor()
{
    touch(QStringLiteral("Lire.nmt"));
    toLauncher();
    openArchive(QStringLiteral("Lire.nmt"));
    frmCartoline *editor = m_flow->editor();
    click(editor, "cmdGalleria");
    // The second click must reuse the open gallery; a second window would make the count below 2.
    click(editor, "cmdGalleria");
    const QList<frmGalleria *> galleries = editor->findChildren<frmGalleria *>();
    QCOMPARE(galleries.size(), 1);
    // QPointer turns null when the gallery is destroyed, which makes the deletion visible without
    // touching a dead object.
    QPointer<frmGalleria> gallery = galleries.first();
    QVERIFY(gallery->isVisible());
    QVERIFY(!gallery->isModal());
    QCOMPARE(gallery->model().rowCount(), 0);

    click(editor, "cmdEsci");
    // Retries while events are processed, so a deletion that is put off until control returns to
    // the event loop also counts.
    QTRY_VERIFY(gallery.isNull());
    QCOMPARE(visible(), QStringLiteral("frmAvvio"));
}

void tst_Flow::cardPrintAndPreviewOpenCentredAndGo_data()
{
    QTest::addColumn<bool>("print");
    QTest::addColumn<QString>("caption");
    QTest::newRow("cmdStampa") << true << QStringLiteral(" Stampa documento");
    QTest::newRow("cmdAnteprima") << false << QStringLiteral(" Anteprima di stampa");
}

void tst_Flow::cardPrintAndPreviewOpenCentredAndGo()
{
    QFETCH(bool, print);
    QFETCH(QString, caption);
    touch(QStringLiteral("Lire.nmt"));
    toLauncher();
    openArchive(QStringLiteral("Lire.nmt"));
    frmCartoline *editor = m_flow->editor();
    QString shownCaption;
    QPoint offCentre(-1, -1);
    whileModal(
        [&](QWidget *modal) {
            shownCaption = modal->windowTitle();
            if (modal->parentWidget() == editor)
                offCentre = modal->frameGeometry().center() - editor->frameGeometry().center();
            static_cast<QDialog *>(modal)->done(QDialog::Rejected);
        },
        [&] { emit(print ? editor->printRequested() : editor->previewRequested()); });
    QCOMPARE(shownCaption, caption);
    // QRect::center() works in whole pixels, so centred windows of odd and even size may differ
    // slightly; two pixels are allowed on each axis. A failure prints the offset, for example
    // "5,-3".
    QVERIFY2(qAbs(offCentre.x()) <= 2 && qAbs(offCentre.y()) <= 2,
             qPrintable(QStringLiteral("%1,%2").arg(offCentre.x()).arg(offCentre.y())));
    QCOMPARE(editor->findChildren<QDialog *>().size(), 0);
}

void tst_Flow::uncaughtFailureShownAndRunGoesOn()
{
    toLauncher();
    FailingObject failing;
    m_dialogs.expectPlain(QStringLiteral("Guasto imprevisto durante la prova."));
    QEvent event(QEvent::User);
    // sendEvent() passes through the application object, which has to catch the exception, show
    // its text and report the event as not handled. Otherwise the exception would leave this line
    // and end the test.
    QCOMPARE(QApplication::sendEvent(&failing, &event), false);
    VERIFY_DIALOGS(m_dialogs);
    QCOMPARE(visible(), QStringLiteral("frmAvvio"));
    // Events still flow afterwards.
    click(m_flow->launcher(), "btnApp01");
    QCOMPARE(visible(), QStringLiteral("frmCreaCatalogo"));
}

void tst_Flow::interruptedRestoreSettledBeforeTheLogin()
{
    // A restore killed after it had put the backup's password file in place.
    const QByteArray password = TestFiles::read(m_context.path(PasswordFile::fileName()));
    QVERIFY(QDir().mkpath(m_context.path(QStringLiteral("Backup"))));
    // The collection's own password file is set aside under the name that stands last in the
    // journal entry below. That is the copy the flow has to bring back.
    QVERIFY(QFile::rename(m_context.path(PasswordFile::fileName()),
                          m_context.path(QStringLiteral(".ripristino-7-0-prima"))));
    TestFiles::write(m_context.path(PasswordFile::fileName()), "[Accesso]\r\nValore=della copia\r\n");
    // One entry with tab-separated names after the word "plan". The middle name,
    // ".ripristino-7-0", has no file here, as if it had already been moved into place.
    TestFiles::write(m_context.path(QStringLiteral("Backup/.ripristino-journal")),
                     "plan\nunins000.dll\t.ripristino-7-0\t.ripristino-7-0-prima\n");

    m_dialogs.expectNotice(Dialogs::Icon::Information,
                           QStringLiteral("Un ripristino interrotto è stato annullato: la collezione è tornata "
                                          "com'era prima del ripristino."));
    // The undo has to happen inside start(): by the time it returns the notice has been shown and
    // the login is up, with the earlier password file back in place.
    m_flow->start();
    VERIFY_DIALOGS(m_dialogs);
    QCOMPARE(visible(), QStringLiteral("frmPassword"));
    QCOMPARE(TestFiles::read(m_context.path(PasswordFile::fileName())), password);
    // With the journal gone, a later start finds no interrupted restore to undo.
    QVERIFY(!QFileInfo::exists(m_context.path(QStringLiteral("Backup/.ripristino-journal"))));
    QVERIFY(!QFileInfo::exists(m_context.path(QStringLiteral(".ripristino-7-0"))));
}

// Written out by hand because QTEST_MAIN would create a plain QApplication, while init() casts
// qApp to NummotecaApplication.
int main(int argc, char *argv[])
{
    NummotecaApplication app(argc, argv);
    ProcessFormats::apply();  // as main() does
    // Declared after the application and so destroyed before it, which matters because the
    // journey's windows live until this object goes and widgets must not outlive the application.
    tst_Flow test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_flow.moc"
