#include "backup/BackupStore.h"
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

const QDateTime Morning(QDate(2026, 3, 14), QTime(9, 30, 5));
const QString Created = QStringLiteral("La copia di sicurezza è stata creata con successo.");
const QString Question = QStringLiteral(
    "Si sta per riportare la collezione allo stato della copia di sicurezza del 14/03/2026 alle 09:30:05: archivi, "
    "foto, allegati e password di accesso torneranno come erano in quel momento.\r\n\r\nPrima del ripristino verrà "
    "creata una copia di sicurezza dello stato attuale, con la quale sarà possibile tornare indietro.\r\n\r\n"
    "Si conferma il ripristino?");
const QString Restored = QStringLiteral(
    "Il ripristino è stato completato con successo.\r\n\r\nLo stato precedente della collezione è stato salvato in "
    "una nuova copia di sicurezza, la prima dell'elenco.");

void click(QWidget *window, const char *name)
{
    auto *button = window->findChild<QAbstractButton *>(QLatin1String(name));
    QVERIFY2(button, name);
    button->click();
}

QStringList row(const QTableView *grid, int r)
{
    QStringList cells;
    for (int c = 0; c < grid->model()->columnCount(); ++c)
        cells << grid->model()->index(r, c).data().toString();
    return cells;
}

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
    void restoreNeedsAChoice();
    void refusedRestoreIsTold();
    void exitBacksUpOncePerDay();
    void exitFromTheLoginMakesNoBackup();
    void exitBackupFailureIsToldAndTheRunEnds();
    void progressShowsAfterHalfASecondAndCancels();

private:
    QTableView *grid(QWidget *window) const { return window->findChild<QTableView *>(QStringLiteral("grdCopie")); }
    QStringList zips() const { return m_f->backupFolder().filter(QStringLiteral(".zip")); }
    void loginAndExit(WindowFlow &flow);

    std::optional<BackupFixture> m_f;
    ScriptedDialogs m_dialogs;
    RecordingShellOpener m_shell;
    AppContext m_context;
};

void tst_BackupWindow::init()
{
    m_f.emplace();
    m_f->makeCollection();
    m_dialogs.reset();
    m_context = AppContext{m_f->folder(), &m_dialogs, &m_shell};
}

void tst_BackupWindow::cleanup()
{
    VERIFY_DIALOGS(m_dialogs);
}

void tst_BackupWindow::launcherIconOpensTheWindow()
{
    frmAvvio launcher(m_context);
    launcher.show();
    QString opened;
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

void tst_BackupWindow::createNowListsTheNewBackup()
{
    frmCopieSicurezza window(m_context, nullptr);
    window.show();
    QTableView *list = grid(&window);
    QCOMPARE(list->model()->rowCount(), 0);

    m_dialogs.expectNotice(Dialogs::Icon::Information, Created);
    click(&window, "btnCrea");
    QCOMPARE(list->model()->rowCount(), 1);
    const BackupInfo made = BackupStore(m_f->folder()).list().front();
    QCOMPARE(
        row(list, 0),
        (QStringList{made.created.toString(QStringLiteral("dd/MM/yyyy")),
                     made.created.toString(QStringLiteral("HH:mm:ss")), QStringLiteral("3"), QStringLiteral("5"),
                     QLocale(QLocale::Italian).formattedDataSize(made.bytes, 1, QLocale::DataSizeTraditionalFormat)}));
    QCOMPARE(list->selectionModel()->selectedRows().size(), 1);
    QCOMPARE(list->selectionModel()->selectedRows().front().row(), 0);
}

void tst_BackupWindow::restoreAsksFirst_data()
{
    QTest::addColumn<bool>("yes");
    QTest::addColumn<bool>("passwordChanged");
    QTest::newRow("yes restores") << true << false;
    QTest::newRow("no changes nothing") << false << false;
    QTest::newRow("password changed since, yes") << true << true;
    QTest::newRow("password changed since, no") << false << true;
}

void tst_BackupWindow::restoreAsksFirst()
{
    QFETCH(bool, yes);
    QFETCH(bool, passwordChanged);
    BackupStore store(m_f->folder());
    store.setClock([] { return Morning; });
    QVERIFY(store.create().ok);
    const QMap<QString, QByteArray> backedUp = m_f->snapshot();
    // The archive deleted by mistake.
    QVERIFY(QFile::remove(m_f->path(QStringLiteral("Lire.nmt"))));
    if (passwordChanged)
        m_f->put(QStringLiteral("unins000.dll"), BackupFixture::passwordFile("NUOVA"));
    const QMap<QString, QByteArray> afterMistake = m_f->snapshot();

    frmCopieSicurezza window(m_context, nullptr);
    window.show();
    QTableView *list = grid(&window);
    QCOMPARE(list->model()->rowCount(), 1);
    list->selectRow(0);
    // The password that comes back is named before anything is touched.
    const QString question =
        passwordChanged ? QString(Question).replace(QStringLiteral("Si conferma"),
                                                    QStringLiteral("La password tornerà quella in uso il 14/03/2026."
                                                                   "\r\n\r\nSi conferma"))
                        : Question;
    m_dialogs.expectQuestion(question, yes);
    if (yes)
        m_dialogs.expectNotice(Dialogs::Icon::Information, Restored);
    click(&window, "btnRipristina");

    QCOMPARE(m_f->snapshot(), yes ? backedUp : afterMistake);
    QCOMPARE(list->model()->rowCount(), yes ? 2 : 1);
    // The restored backup stays chosen; the backup of the state before is first.
    QCOMPARE(row(list, list->model()->rowCount() - 1).first(), QStringLiteral("14/03/2026"));
    QCOMPARE(list->selectionModel()->selectedRows().front().row(), list->model()->rowCount() - 1);
}

void tst_BackupWindow::restoreNeedsAChoice()
{
    frmCopieSicurezza window(m_context, nullptr);
    window.show();
    m_dialogs.expectNotice(Dialogs::Icon::Warning,
                           QStringLiteral("Attenzione: l'elenco non contiene nessuna copia di sicurezza."));
    click(&window, "btnRipristina");

    m_dialogs.expectNotice(Dialogs::Icon::Information, Created);
    click(&window, "btnCrea");
    grid(&window)->clearSelection();
    m_dialogs.expectNotice(Dialogs::Icon::Warning,
                           QStringLiteral("Attenzione: selezionare dall'elenco la copia di sicurezza da ripristinare "
                                          "prima di premere il pulsante Ripristina."));
    click(&window, "btnRipristina");
}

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
    QVERIFY(!QFileInfo::exists(m_f->root() + QStringLiteral("Intruso.nmt")));
}

void tst_BackupWindow::loginAndExit(WindowFlow &flow)
{
    flow.start();
    flow.login()->findChild<QLineEdit *>(QStringLiteral("txtPassword"))->setText(QStringLiteral("zecca"));
    click(flow.login(), "cmdOK");
    QVERIFY(flow.launcher()->isVisible());
    click(flow.launcher(), "imgEsci");
}

void tst_BackupWindow::exitBacksUpOncePerDay()
{
    PasswordFile(m_context.path(PasswordFile::fileName())).store(QStringLiteral("Zecca"));
    // A fixed day: two runs either side of midnight would rightly make two backups.
    const QDateTime evening(QDate(2031, 11, 28), QTime(23, 59, 58));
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

void tst_BackupWindow::exitFromTheLoginMakesNoBackup()
{
    WindowFlow flow(m_context);
    QSignalSpy finished(&flow, &WindowFlow::finished);
    flow.start();
    click(flow.login(), "cmdEsci");
    QCOMPARE(finished.count(), 1);
    QVERIFY(!QFileInfo::exists(m_f->path(QStringLiteral("Backup"))));
}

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
            for (qint64 done = 1; clock.elapsed() < 800 && !shownProgress(); ++done) {
                progress(done, 1000);
                QTest::qSleep(20);
            }
            QProgressDialog *dialog = shownProgress();
            shownLater = dialog != nullptr;
            if (dialog)
                dialog->findChild<QAbstractButton *>()->click();  // "Annulla"
            return BackupResult{progress(500, 1000), QString(), QString()};
        });
    QVERIFY(!shownAtOnce);
    QVERIFY(shownLater);
    QVERIFY(outcome.cancelled);
    QCOMPARE(shownProgress(), nullptr);
}

QTEST_MAIN(tst_BackupWindow)

#include "tst_backupwindow.moc"
