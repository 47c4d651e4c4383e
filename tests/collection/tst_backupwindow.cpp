/*
 * Tests creating, restoring and copying backups by clicking the real buttons, then comparing the
 * list, the files on disk and the dialogs. init() builds a new collection folder and an AppContext
 * wired to scripted dialogs, so the texts and answers a command will meet have to be queued on
 * m_dialogs before the click. The click runs the command to its end, which is why the checks
 * follow it without waiting. Tests on the exit go through WindowFlow from login to launcher, and
 * the last one drives the progress dialog of BackupTask with no window at all.
 */
#include "backup/BackupStore.h"
#include "collection/BackupListModel.h"
#include "collection/BackupTask.h"
#include "collection/frmCopieSicurezza.h"
#include "shell/WindowFlow.h"
#include "shell/frmAvvio.h"
#include "shell/frmPassword.h"
#include "storage/PasswordFile.h"
#include "support/BackupFixture.h"
#include "support/CraftedZip.h"
#include "support/RecordingShellOpener.h"
#include "support/ScriptedDialogs.h"
#include "support/WithoutPermissionOverride.h"
#include "ui/AppContext.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QProgressDialog>
#include <QSignalSpy>
#include <QTableView>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

namespace {

// Used as the store's clock wherever the text or file name must be known beforehand: 09:30:05 on
// 14 March 2026 gives Nummoteca-2026-03-14-093005.zip and "14/03/2026 alle 09:30:05" in the
// question.
const QDateTime Morning(QDate(2026, 3, 14), QTime(9, 30, 5));
const QString Created = QStringLiteral("La copia di sicurezza è stata creata con successo.");
// The question when there is nothing more to warn of. Tests add their warnings by replacing "Si
// conferma", which must therefore occur just once here: QString::replace() changes all
// occurrences.
const QString Question = QStringLiteral(
    "Si sta per riportare la collezione allo stato della copia di sicurezza del 14/03/2026 alle 09:30:05: archivi, "
    "foto, allegati e password di accesso torneranno come erano in quel momento.\r\n\r\nPrima del ripristino verrà "
    "creata una copia di sicurezza dello stato attuale, con la quale sarà possibile tornare indietro.\r\n\r\n"
    "Si conferma il ripristino?");
// The same notice ends a restore from the list and one from a file. What it promises, the new
// backup as first of the list, is checked by the tests as row 0.
const QString Restored = QStringLiteral(
    "Il ripristino è stato completato con successo.\r\n\r\nLo stato precedente della collezione è stato salvato in "
    "una nuova copia di sicurezza, la prima dell'elenco.");

// Looks the button up as QAbstractButton, so that the launcher's "img" controls are found as well
// as push buttons. QVERIFY2 returns from this helper only: with a wrong name the failure is
// recorded and the calling test goes on.
void click(QWidget *window, const char *name)
{
    auto *button = window->findChild<QAbstractButton *>(QLatin1String(name));
    QVERIFY2(button, name);
    button->click();
}

// Reads the display text of all the columns in model order, so comparing the whole list also
// catches a column added or moved. A row out of range gives empty strings, not a failure.
QStringList row(const QTableView *grid, int r)
{
    QStringList cells;
    for (int c = 0; c < grid->model()->columnCount(); ++c)
        cells << grid->model()->index(r, c).data().toString();
    return cells;
}

// BackupTask::run() hands out no pointer to its dialog, so it is searched for among the top-level
// widgets. One that exists but is still hidden does not count, and null means that none is on
// screen.
QProgressDialog *shownProgress()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *dialog = qobject_cast<QProgressDialog *>(w); dialog && dialog->isVisible())
            return dialog;
    }
    return nullptr;
}

}  // namespace

class tst_BackupWindow : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void launcherIconOpensTheWindow();
    void createNowListsTheNewBackup();
    void restoreAsksFirst_data();
    void restoreAsksFirst();
    void commandsNeedAChoice();
    void refusedRestoreIsTold();
    void restoreFromAFileAnywhere();
    void saveCopyElsewhere_data();
    void saveCopyElsewhere();
    void exitBacksUpOncePerDay();
    void exitFromTheLoginMakesNoBackup();
    void exitBackupFailureIsToldAndTheRunEnds();
    void progressShowsAfterHalfASecondAndCancels();

private:
    QTableView *grid(QWidget *window) const { return window->findChild<QTableView *>(QStringLiteral("grdCopie")); }
    // filter() matches ".zip" anywhere in the name, so other files in the backup folder do not
    // change the count.
    QStringList zips() const { return m_f->backupFolder().filter(QStringLiteral(".zip")); }
    void loginAndExit(WindowFlow &flow);

    // Optional so that init() can replace it: emplace() destroys the fixture of the test before
    // and builds the next one in its place.
    std::optional<BackupFixture> m_f;
    ScriptedDialogs m_dialogs;
    RecordingShellOpener m_shell;
    // Holds the addresses of the two members above, so a window built from it puts its questions
    // to the script.
    AppContext m_context;
};

// The fixture has to exist before its folder is put in the context. Assigning a whole new
// AppContext also drops the clock that exitBacksUpOncePerDay() sets, which would otherwise reach
// the tests after it.
void tst_BackupWindow::init()
{
    m_f.emplace();
    m_f->makeCollection();
    m_dialogs.reset();
    m_context = AppContext{m_f->folder(), &m_dialogs, &m_shell};
}

// Qt Test runs this after each data row too, even a failed one, so the tests here need no dialog
// check of their own at the end.
void tst_BackupWindow::cleanup()
{
    VERIFY_DIALOGS(m_dialogs);
}

// The click on the icon does not return until the window closes, since the window is modal. What
// has to happen inside it is therefore arranged before the click.
void tst_BackupWindow::launcherIconOpensTheWindow()
{
    frmAvvio launcher(m_context);
    launcher.show();
    QString opened;
    // Fires in the event loop that the modal window runs. If no window came up it leaves the text
    // empty, so the comparison below fails with a readable difference instead of a crash.
    QTimer::singleShot(0, [&opened] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        opened = modal->objectName() + QLatin1Char('|') + modal->windowTitle();
        click(modal, "btnChiudi");
    });
    click(&launcher, "imgCopie");
    QCOMPARE(opened, QStringLiteral("frmCopieSicurezza| Copie di sicurezza"));
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
}

// The clock is the real one here, so the expected date, time and size are taken from the store's
// own record. The 3 agrees with the three archives named in the tooltip.
void tst_BackupWindow::createNowListsTheNewBackup()
{
    frmCopieSicurezza window(m_context, nullptr);
    window.show();
    QTableView *list = grid(&window);
    QCOMPARE(list->model()->rowCount(), 0);

    m_dialogs.expectNotice(Dialogs::Icon::Information, Created);
    click(&window, "btnCrea");
    QCOMPARE(list->model()->rowCount(), 1);
    // A second store on the same folder: it finds the backup from what is on disk, not from
    // anything the window remembers.
    const BackupInfo made = BackupStore(m_f->folder()).list().front();
    QCOMPARE(
        row(list, 0),
        (QStringList{made.created.toString(QStringLiteral("dd/MM/yyyy")),
                     made.created.toString(QStringLiteral("HH:mm:ss")), QStringLiteral("3"), QStringLiteral("5"),
                     QLocale(QLocale::Italian).formattedDataSize(made.bytes, 1, QLocale::DataSizeTraditionalFormat),
                     QString()}));
    // The archives it holds, for the pointer and for a screen reader, on every cell of the row.
    for (const int role : {int(Qt::ToolTipRole), int(Qt::AccessibleDescriptionRole)})
        QCOMPARE(list->model()->index(0, BackupListModel::Cards).data(role).toString(),
                 QStringLiteral("Archivi: Europa.nmt, Lire.nmt, Vuoto.nmt"));
    // The window selects what it has just made, so a restore or a copy can follow without another
    // choice.
    QCOMPARE(list->selectionModel()->selectedRows().size(), 1);
    QCOMPARE(list->selectionModel()->selectedRows().front().row(), 0);
}

// Pairs the answer with what changed since the backup, as each kind of change adds its own
// paragraph to the question. The paragraph in the test spells out "Aste 2026.nmt, Nuovo.nmt", so a
// row with other archives needs that text changed too.
void tst_BackupWindow::restoreAsksFirst_data()
{
    QTest::addColumn<bool>("yes");
    QTest::addColumn<bool>("passwordChanged");
    QTest::addColumn<QStringList>("madeSince");  // archives the restore removes
    QTest::newRow("yes restores") << true << false << QStringList();
    QTest::newRow("no changes nothing") << false << false << QStringList();
    QTest::newRow("password changed since, yes") << true << true << QStringList();
    QTest::newRow("password changed since, no") << false << true << QStringList();
    const QStringList madeSince{QStringLiteral("Aste 2026.nmt"), QStringLiteral("Nuovo.nmt")};
    QTest::newRow("archives made since, yes") << true << false << madeSince;
    QTest::newRow("archives made since and password changed, no") << false << true << madeSince;
}

// Compares the folder with one of two snapshots: after yes it must equal the one taken at the
// backup, after no the one taken just before the window opened. This can match after yes only if
// snapshot() leaves the backups out, since by then there are two of them instead of one.
void tst_BackupWindow::restoreAsksFirst()
{
    QFETCH(bool, yes);
    QFETCH(bool, passwordChanged);
    QFETCH(QStringList, madeSince);
    BackupStore store(m_f->folder());
    store.setClock([] { return Morning; });
    QVERIFY(store.create().ok);
    const QMap<QString, QByteArray> backedUp = m_f->snapshot();
    // The archive deleted by mistake.
    QVERIFY(QFile::remove(m_f->path(QStringLiteral("Lire.nmt"))));
    // The password is kept in unins000.dll. Writing a different one after the backup is what makes
    // the question mention the password.
    if (passwordChanged)
        m_f->put(QStringLiteral("unins000.dll"), BackupFixture::passwordFile("NUOVA"));
    for (const QString &archive : madeSince)
        m_f->put(archive, BackupFixture::cards(1, 'N'));
    const QMap<QString, QByteArray> afterMistake = m_f->snapshot();

    frmCopieSicurezza window(m_context, nullptr);
    window.show();
    QTableView *list = grid(&window);
    QCOMPARE(list->model()->rowCount(), 1);
    list->selectRow(0);
    // The archives that go and the password that comes back are named before anything is touched.
    QString notes;
    if (!madeSince.isEmpty())
        notes += QStringLiteral("Gli archivi che la copia non contiene verranno rimossi dalla cartella del programma: "
                                "Aste 2026.nmt, Nuovo.nmt.\r\n\r\n");
    if (passwordChanged)
        notes += QStringLiteral("La password tornerà quella in uso il 14/03/2026.\r\n\r\n");
    // Works on a copy, because replace() changes the string it is called on. With no notes the
    // replacement puts back the same words and the plain question remains. Archives come before
    // the password, in the order the notes were added.
    const QString question =
        QString(Question).replace(QStringLiteral("Si conferma"), notes + QStringLiteral("Si conferma"));
    m_dialogs.expectQuestion(question, yes);
    // After no, the question is the only dialog queued: a notice of success would be one the
    // script does not know.
    if (yes)
        m_dialogs.expectNotice(Dialogs::Icon::Information, Restored);
    click(&window, "btnRipristina");

    QCOMPARE(m_f->snapshot(), yes ? backedUp : afterMistake);
    QCOMPARE(list->model()->rowCount(), yes ? 2 : 1);
    // The restored backup stays chosen; the backup of the state before is first, and says so.
    QCOMPARE(row(list, list->model()->rowCount() - 1).first(), QStringLiteral("14/03/2026"));
    QCOMPARE(list->selectionModel()->selectedRows().front().row(), list->model()->rowCount() - 1);
    QCOMPARE(row(list, 0).last(), yes ? QStringLiteral("Prima del ripristino") : QString());
    // The tooltip describes the state just before the restore. Lire.nmt is missing from it, having
    // been deleted by then, while archives made since are there, so this backup can bring them
    // back.
    if (yes)
        QCOMPARE(
            list->model()->index(0, 0).data(Qt::ToolTipRole).toString(),
            (madeSince.isEmpty() ? QStringLiteral("Archivi: Europa.nmt, Vuoto.nmt")
                                 : QStringLiteral("Archivi: Aste 2026.nmt, Europa.nmt, Nuovo.nmt, Vuoto.nmt"))
                + QStringLiteral("\nStato della collezione prima del ripristino di Nummoteca-2026-03-14-093005.zip"));
}

// Goes through the two ways of having no backup to work on: an empty list, where both commands
// give the same warning, and a list with nothing selected, where each has its own.
void tst_BackupWindow::commandsNeedAChoice()
{
    frmCopieSicurezza window(m_context, nullptr);
    window.show();
    for (const char *command : {"btnRipristina", "btnSalvaCopia"}) {
        m_dialogs.expectNotice(Dialogs::Icon::Warning,
                               QStringLiteral("Attenzione: l'elenco non contiene nessuna copia di sicurezza."));
        click(&window, command);
    }

    m_dialogs.expectNotice(Dialogs::Icon::Information, Created);
    click(&window, "btnCrea");
    // Needed because creating a backup selects it.
    grid(&window)->clearSelection();
    m_dialogs.expectNotice(Dialogs::Icon::Warning,
                           QStringLiteral("Attenzione: selezionare dall'elenco la copia di sicurezza da ripristinare "
                                          "prima di premere il pulsante Ripristina."));
    click(&window, "btnRipristina");
    m_dialogs.expectNotice(Dialogs::Icon::Warning, QStringLiteral("Attenzione: selezionare dall'elenco la copia di "
                                                                  "sicurezza da salvare in un'altra cartella."));
    click(&window, "btnSalvaCopia");
}

// The file carries the date of Morning in its name, so the usual question applies without setting
// a clock. The content is refused only after the yes: the question comes first, then the error.
void tst_BackupWindow::refusedRestoreIsTold()
{
    // A zip under a backup's name that would write beside the program folder.
    QDir().mkpath(m_f->path(QStringLiteral("Backup")));
    TestFiles::write(m_f->path(QStringLiteral("Backup/Nummoteca-2026-03-14-093005.zip")),
                     CraftedZip::bytes({{QStringLiteral("../Intruso.nmt"), "x"}}));
    const QMap<QString, QByteArray> before = m_f->snapshot();
    frmCopieSicurezza window(m_context, nullptr);
    window.show();
    grid(&window)->selectRow(0);
    m_dialogs.expectQuestion(Question, true);
    m_dialogs.expectNotice(Dialogs::Icon::Error,
                           QStringLiteral("Attenzione: la copia di sicurezza contiene un elemento non ammesso "
                                          "(\"../Intruso.nmt\").\r\n\r\nIl ripristino è stato annullato e nessun "
                                          "file è stato modificato."));
    click(&window, "btnRipristina");
    QCOMPARE(m_f->snapshot(), before);
    // Looked for on its own, at the place where "../" leads from the program folder.
    QVERIFY(!QFileInfo::exists(m_f->root() + QStringLiteral("Intruso.nmt")));
}

// Restores from a zip outside the backup folder. The question then names the file by its path
// instead of by date and time.
void tst_BackupWindow::restoreFromAFileAnywhere()
{
    BackupStore store(m_f->folder());
    store.setClock([] { return Morning; });
    const BackupResult made = store.create();
    QVERIFY(made.ok);
    const QMap<QString, QByteArray> backedUp = m_f->snapshot();
    // The only backup left is a copy on another disk; the collection changed since.
    const QString elsewhere = m_f->root() + QStringLiteral("Nummoteca-2026-03-14-093005.zip");
    // Moved, not copied, so the list starts empty. The single row found at the end can then only
    // be the backup the restore made of the state before.
    QVERIFY(QFile::rename(made.path, elsewhere));
    QVERIFY(QFile::remove(m_f->path(QStringLiteral("Lire.nmt"))));
    m_f->put(QStringLiteral("Nuovo.nmt"), BackupFixture::cards(1, 'N'));

    frmCopieSicurezza window(m_context, nullptr);
    window.show();
    m_dialogs.expectOpenFile(elsewhere);
    m_dialogs.expectQuestion(
        QString(Question)
            .replace(QStringLiteral("del 14/03/2026 alle 09:30:05"), QStringLiteral("del file \"%1\"").arg(elsewhere))
            .replace(QStringLiteral("Si conferma"),
                     QStringLiteral("Gli archivi che la copia non contiene verranno rimossi dalla cartella del "
                                    "programma: Nuovo.nmt.\r\n\r\nSi conferma")),
        true);
    m_dialogs.expectNotice(Dialogs::Icon::Information, Restored);
    click(&window, "btnRipristinaDaFile");

    QCOMPARE(m_f->snapshot(), backedUp);
    // The backup of the state before is listed, chosen and marked.
    QTableView *list = grid(&window);
    QCOMPARE(list->model()->rowCount(), 1);
    QCOMPARE(list->selectionModel()->selectedRows().front().row(), 0);
    QCOMPARE(row(list, 0).last(), QStringLiteral("Prima del ripristino"));
    QCOMPARE(m_dialogs.fileDialogs().front().filter, QStringLiteral("Copie di sicurezza (*.zip);;Tutti i file (*)"));
}

// The "%1" in an error stands for the chosen folder and is filled in by the test. An empty error
// does not mean that a copy was saved: the rows "kept" and "no folder chosen" end without any
// notice.
void tst_BackupWindow::saveCopyElsewhere_data()
{
    QTest::addColumn<QString>("folder");    // under the temporary folder; "@backups" the backups' own
    QTest::addColumn<QByteArray>("there");  // a file of the backup's name already there
    QTest::addColumn<int>("replace");       // the answer to the replace question: -1 none asked, 0 no, 1 yes
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<QString>("error");  // empty: saved, or nothing when no folder is chosen

    QTest::newRow("to another disk") << QStringLiteral("disco") << QByteArray() << -1 << false << QString();
    QTest::newRow("over an older copy, replaced")
        << QStringLiteral("disco") << QByteArray("vecchia") << 1 << false << QString();
    QTest::newRow("over an older copy, kept")
        << QStringLiteral("disco") << QByteArray("vecchia") << 0 << false << QString();
    QTest::newRow("no folder chosen") << QString() << QByteArray() << -1 << false << QString();
    QTest::newRow("a folder that takes no file")
        << QStringLiteral("disco") << QByteArray() << -1 << true
        << QStringLiteral("Attenzione: impossibile scrivere la copia di sicurezza nella cartella \"%1\".\r\n\r\n"
                          "Accertarsi che il disco non sia pieno e di possedere i privilegi di scrittura nella "
                          "cartella scelta.");
    QTest::newRow("the backups' own folder")
        << QStringLiteral("@backups") << QByteArray() << -1 << false
        << QStringLiteral("Attenzione: la copia di sicurezza \"Nummoteca-2026-03-14-093005.zip\" si trova già nella "
                          "cartella \"%1\".\r\n\r\nScegliere un'altra cartella, per esempio su un disco esterno.");
}

// Works out from the row which dialogs must appear, makes one click, then checks the chosen folder
// and the original backup.
void tst_BackupWindow::saveCopyElsewhere()
{
    QFETCH(QString, folder);
    QFETCH(QByteArray, there);
    QFETCH(int, replace);
    QFETCH(bool, readOnly);
    QFETCH(QString, error);
    // Held until the end of the test, because the read-only row counts on the folder's permissions
    // being obeyed.
    WithoutPermissionOverride unprivileged;
    BackupStore store(m_f->folder());
    store.setClock([] { return Morning; });
    const BackupResult made = store.create();
    QVERIFY(made.ok);
    const QString name = QFileInfo(made.path).fileName();
    const QByteArray backup = TestFiles::read(made.path);
    const QString chosen = folder.isEmpty()                      ? QString()
                           : folder == QLatin1String("@backups") ? m_f->path(QStringLiteral("Backup"))
                                                                 : m_f->root() + folder;
    if (!chosen.isEmpty())
        QVERIFY(QDir().mkpath(chosen));
    if (!there.isEmpty())
        TestFiles::write(chosen + u'/' + name, there);
    // Read and execute without write: the folder can still be entered and listed, but no file can
    // be created in it.
    if (readOnly)
        QVERIFY(QFile::setPermissions(chosen, QFile::ReadOwner | QFile::ExeOwner));
    // A failed QCOMPARE returns at once, so the permissions are given back by a guard and not by a
    // last line. A folder left read-only could keep the temporary files from being deleted.
    const auto writableAgain = qScopeGuard([&] {
        if (readOnly)
            QFile::setPermissions(chosen, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    });

    frmCopieSicurezza window(m_context, nullptr);
    window.show();
    grid(&window)->selectRow(0);
    m_dialogs.expectFolder(chosen);
    if (replace >= 0)
        m_dialogs.expectQuestion(QStringLiteral("Il file \"%1\" esiste già.\r\n\r\nSi vuole sostituirlo?").arg(name),
                                 replace == 1);
    // True for two rows, "to another disk" and "replaced". "Kept" fails on replace being 0, "no
    // folder chosen" on the empty path, and the other two on their error.
    const bool saved = !chosen.isEmpty() && replace != 0 && error.isEmpty();
    if (saved)
        m_dialogs.expectNotice(
            Dialogs::Icon::Information,
            QStringLiteral("La copia di sicurezza è stata salvata e verificata in \"%1/%2\".").arg(chosen, name));
    else if (!error.isEmpty())
        m_dialogs.expectNotice(Dialogs::Icon::Error, error.arg(chosen));
    click(&window, "btnSalvaCopia");

    // The original must come through all outcomes unchanged, above all when the folder chosen is
    // its own.
    QCOMPARE(TestFiles::read(made.path), backup);
    if (chosen.isEmpty())
        return;
    // Hidden files are listed too, so where nothing may have been written a leftover partial file
    // is noticed.
    const QStringList files = QDir(chosen).entryList(QDir::Files | QDir::Hidden);
    if (saved || !there.isEmpty() || folder == QLatin1String("@backups")) {
        QCOMPARE(files.filter(QStringLiteral(".zip")), QStringList{name});
        // The condition covers the whole "saved or own folder" part: in those cases the file holds
        // the backup, otherwise the older copy with its content as it was.
        QCOMPARE(TestFiles::read(chosen + u'/' + name), saved || folder == QLatin1String("@backups") ? backup : there);
    } else {
        QCOMPARE(files, QStringList());
    }
    QCOMPARE(m_dialogs.fileDialogs().front().caption, QStringLiteral("Salva copia su"));
}

// The password has to be stored before this is called. It is stored as "Zecca" and typed as
// "zecca", so the launcher is reached only if the login takes no account of case.
void tst_BackupWindow::loginAndExit(WindowFlow &flow)
{
    flow.start();
    flow.login()->findChild<QLineEdit *>(QStringLiteral("txtPassword"))->setText(QStringLiteral("zecca"));
    click(flow.login(), "cmdOK");
    QVERIFY(flow.launcher()->isVisible());
    click(flow.launcher(), "imgEsci");
}

// Two complete runs, each with its own WindowFlow, so the second cannot know of the first backup
// from the flow's memory. Both must finish once and leave a single zip.
void tst_BackupWindow::exitBacksUpOncePerDay()
{
    PasswordFile(m_context.path(PasswordFile::fileName())).store(QStringLiteral("Zecca"));
    // A fixed day: two runs either side of midnight would rightly make two backups.
    const QDateTime evening(QDate(2031, 11, 28), QTime(23, 59, 58));
    // Captures the time by value, because the context keeps this function after the test has
    // returned, until the next init().
    m_context.clock = [evening] { return evening; };
    for (int run = 0; run < 2; ++run) {
        WindowFlow flow(m_context);
        QSignalSpy finished(&flow, &WindowFlow::finished);
        loginAndExit(flow);
        QCOMPARE(finished.count(), 1);
        QCOMPARE(zips().size(), 1);
    }
    const BackupInfo made = BackupStore(m_f->folder()).list().front();
    QCOMPARE(made.archives, 3);
    QCOMPARE(made.created, evening);
}

// The collection is there to be backed up, so it is the way out that makes the difference: leaving
// from the login must not even create the folder.
void tst_BackupWindow::exitFromTheLoginMakesNoBackup()
{
    WindowFlow flow(m_context);
    QSignalSpy finished(&flow, &WindowFlow::finished);
    flow.start();
    click(flow.login(), "cmdEsci");
    QCOMPARE(finished.count(), 1);
    QVERIFY(!QFileInfo::exists(m_f->path(QStringLiteral("Backup"))));
}

// A file named Backup makes it impossible to create the folder of that name. The error has to be
// shown once, and finished must still be emitted, so that a failed backup does not keep the
// program open.
void tst_BackupWindow::exitBackupFailureIsToldAndTheRunEnds()
{
    PasswordFile(m_context.path(PasswordFile::fileName())).store(QStringLiteral("Zecca"));
    // A file where the Backup folder should be.
    m_f->put(QStringLiteral("Backup"), "not a folder");
    WindowFlow flow(m_context);
    QSignalSpy finished(&flow, &WindowFlow::finished);
    m_dialogs.expectNotice(Dialogs::Icon::Error,
                           QStringLiteral("Attenzione: impossibile creare la cartella delle copie di sicurezza "
                                          "\"%1\".")
                               .arg(QDir::toNativeSeparators(m_f->path(QStringLiteral("Backup/")))));
    loginAndExit(flow);
    QCOMPARE(finished.count(), 1);
}

// The work passed to BackupTask::run() looks for its own progress dialog and clicks it, so this
// relies on the work being called on the thread of the widgets. The first report comes at once and
// must not show anything.
void tst_BackupWindow::progressShowsAfterHalfASecondAndCancels()
{
    bool shownAtOnce = true;
    bool shownLater = false;
    const BackupTask::Outcome outcome =
        BackupTask::run(nullptr, QStringLiteral("Prova"), [&](const BackupProgress &progress) {
            progress(1, 100);
            shownAtOnce = shownProgress() != nullptr;
            QElapsedTimer clock;
            clock.start();
            // qSleep() handles no events, so the dialog can only appear through the calls to
            // progress(). Waiting up to 800 ms leaves 300 ms beyond the half second; at 20 ms a
            // turn that is about 40 reports, far from the total of 1000.
            for (qint64 done = 1; clock.elapsed() < 800 && !shownProgress(); ++done) {
                progress(done, 1000);
                QTest::qSleep(20);
            }
            QProgressDialog *dialog = shownProgress();
            shownLater = dialog != nullptr;
            if (dialog)
                dialog->findChild<QAbstractButton *>()->click();  // "Annulla"
            // Reports once more after the click, so that progress() has the chance to answer that
            // the user cancelled.
            return BackupResult{progress(500, 1000), QString(), QString()};
        });
    QVERIFY(!shownAtOnce);
    QVERIFY(shownLater);
    QVERIFY(outcome.cancelled);
    // The dialog must be gone by the time run() returns.
    QCOMPARE(shownProgress(), nullptr);
}

// Provides main() with a QApplication. The include after it is needed because the Q_OBJECT class
// is declared in a .cpp file.
QTEST_MAIN(tst_BackupWindow)

#include "tst_backupwindow.moc"
