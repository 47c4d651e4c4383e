/*
 * Checks the built-in help: the texts themselves, the printed guide made from them, and the
 * windows that show them. The text tests compare the topics from HelpTopics with fixed titles,
 * paragraph counts and each other. The window tests open help through the real controls and read
 * it back with helpShownBy(), which works inside the modal window and closes it. Links are not
 * followed: m_shell records their targets, and init() empties that record before each test.
 */
#include "shell/HelpTopics.h"
#include "shell/WindowFlow.h"
#include "shell/frmApriCatalogo.h"
#include "shell/frmAvvio.h"
#include "shell/frmCreaCatalogo.h"
#include "shell/frmGuida.h"
#include "shell/frmInfo.h"
#include "shell/frmSplash.h"
#include "support/RecordingShellOpener.h"
#include "support/ScriptedDialogs.h"
#include "ui/AppContext.h"
#include "ui/LinkLabel.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProcess>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

namespace {
// An empty line in the topics' own line ending. Each separator holds two "\r" and two "\n", which
// the counts in topics() build on.
const QString Separator = QStringLiteral("\r\n\r\n");

// The title and text of the help window that `open` shows modally; the window is closed by its own button.
struct Shown {
    // All three stay empty if no help window came up, so the comparison with a title or text fails
    // in that case.
    QString caption, title, text;
};

// Opens the help, reads it and closes it in one call, and returns what was on screen.
Shown helpShownBy(const std::function<void()> &open)
{
    Shown shown;
    // Queued first because open() blocks in the help window's event loop, where the timer then
    // fires. Capturing "shown" by reference works since this function waits in open() until the
    // window has closed.
    QTimer::singleShot(0, [&shown] {
        auto *window = qobject_cast<frmGuida *>(QApplication::activeModalWidget());
        if (!window)
            return;
        shown.caption = window->windowTitle();
        shown.title = window->findChild<QLabel *>(QStringLiteral("lblTitolo"))->text();
        shown.text = window->findChild<QPlainTextEdit *>(QStringLiteral("txtGuida"))->toPlainText();
        // Comes last, after the texts have been read, and lets open() return.
        window->findChild<QAbstractButton *>(QStringLiteral("btnChiudi"))->click();
    });
    open();
    return shown;
}

// QPlainTextEdit gives its text back with "\n" only, while the topics use "\r\n", so the expected
// text is converted before comparing. The copy is needed because replace() changes the string in
// place.
QString asShown(const QString &body)
{
    QString text = body;
    return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}
}  // namespace

// m_context keeps pointers to m_dialogs and m_shell. These two live as long as the test object,
// while the folder is replaced for every test function and data row.
class tst_Help : public QObject {
    Q_OBJECT

private slots:
    void init();

    void topics_data();
    void topics();
    void overviewQuotesTheOtherTopics();
    void overviewNamesTheFirstPassword();
    void guideHoldsEveryParagraphOnce();
    void guidePrintsEveryTopicTitle();

    void launcherHelp();
    void catalogueWindowsShowTheSameTopic();
    void laterWindowsShowTheirTopics_data();
    void laterWindowsShowTheirTopics();
    void links_data();
    void links();
    void linkColours();
    void launcherWebSite();
    void fixedWindowsIgnoreEscape();
    void helpTextScrollsWithTheKeyboard_data();
    void helpTextScrollsWithTheKeyboard();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    ScriptedDialogs m_dialogs;
    RecordingShellOpener m_shell;
    AppContext m_context;
};

void tst_Help::init()
{
    // A folder with blanks in its path still reaches the guide whole.
    m_dir = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/Nummoteca con spazi XXXXXX"));
    QVERIFY(m_dir->isValid());
    m_dialogs.reset();
    // The recorder is shared by all tests, and links() compares the complete list, so targets left
    // from an earlier row would make it fail.
    m_shell.targets.clear();
    // The slash at the end is needed: links() forms the guide's path by simply adding "Guida.pdf"
    // to the folder.
    m_context = AppContext{m_dir->path() + QLatin1Char('/'), &m_dialogs, &m_shell};
}

void tst_Help::topics_data()
{
    QTest::addColumn<HelpTopic>("topic");
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("paragraphs");
    // The 22 paragraphs are 2 of introduction, the 6 about archives, the 10 about the archive
    // window and 4 at the end. A change to one of the quoted topics therefore changes this number
    // too.
    QTest::newRow("overview") << HelpTopics::overview() << "Uno sguardo a Nummoteca" << 22;
    QTest::newRow("archives") << HelpTopics::archives() << "Creazione e apertura archivi" << 6;
    QTest::newRow("archive window") << HelpTopics::archiveWindow() << "App Archivio Banconote" << 10;
    QTest::newRow("export") << HelpTopics::exportWindow() << "Esportazione archivio banconote in Excel" << 3;
    QTest::newRow("import") << HelpTopics::importWindow() << "Importazione di schede da un foglio di calcolo" << 7;
    QTest::newRow("backups") << HelpTopics::backupsWindow() << "Copie di sicurezza" << 7;
    QTest::newRow("export formats") << HelpTopics::exportFormats() << "Esportazione in CSV e in Excel" << 6;
    QTest::newRow("statistics") << HelpTopics::statisticsWindow() << "Statistiche della collezione" << 6;
    QTest::newRow("archive extras") << HelpTopics::archiveExtras() << "Altre funzioni dell'archivio" << 7;
}

void tst_Help::topics()
{
    QFETCH(HelpTopic, topic);
    QFETCH(QString, title);
    QFETCH(int, paragraphs);
    QCOMPARE(topic.title, title);
    QCOMPARE(topic.paragraphs.size(), paragraphs);
    const QString body = topic.body();
    // One empty line between paragraphs, no line break at either end or inside a paragraph.
    QCOMPARE(body.split(Separator), topic.paragraphs);
    // For 22 paragraphs there are 21 separators and so 42 of each character. Together with the
    // split above, this rules out a single line break hidden inside a paragraph, which split()
    // alone would not notice.
    QCOMPARE(body.count(QLatin1Char('\n')), 2 * (paragraphs - 1));
    QCOMPARE(body.count(QLatin1Char('\r')), 2 * (paragraphs - 1));
    QVERIFY(!body.startsWith(QLatin1Char('\r')) && !body.endsWith(QLatin1Char('\n')));
    for (const QString &paragraph : topic.paragraphs)
        QVERIFY2(!paragraph.trimmed().isEmpty() && paragraph == paragraph.trimmed(), qPrintable(paragraph));

    // The second half repeats the check through the window, so the text is also known to arrive
    // there complete.
    frmGuida window(m_context, nullptr);
    window.setTopic(topic);
    QCOMPARE(window.findChild<QLabel *>(QStringLiteral("lblTitolo"))->text(), title);
    QCOMPARE(window.findChild<QPlainTextEdit *>(QStringLiteral("txtGuida"))->toPlainText(), asShown(body));
}

void tst_Help::overviewQuotesTheOtherTopics()
{
    const QStringList overview = HelpTopics::overview().paragraphs;
    // The positions follow the make-up of the overview: paragraphs 2 to 7 are the archives topic
    // and 8 to 17 the archive window topic, counted from 0. Adding a paragraph to the introduction
    // shifts both.
    QCOMPARE(overview.mid(2, 6), HelpTopics::archives().paragraphs);
    QCOMPARE(overview.mid(8, 10), HelpTopics::archiveWindow().paragraphs);
}

void tst_Help::overviewNamesTheFirstPassword()
{
    // The macro has to be a string literal supplied by the build, and the help must name the same
    // password.
    const QString password = QStringLiteral(NUMMOTECA_FIRST_PASSWORD);
    QCOMPARE(HelpTopics::firstPassword(), password);
    // Index 18 is where the quoted topics end, so only the overview's own last four paragraphs are
    // searched.
    const QStringList closing = HelpTopics::overview().paragraphs.mid(18);
    // The password is searched for together with its quotation marks, and exactly one paragraph
    // may name it.
    QCOMPARE(closing.filter(QLatin1Char('"') + password + QLatin1Char('"')).size(), 1);
}

void tst_Help::guideHoldsEveryParagraphOnce()
{
    QStringList printed;
    for (const HelpTopic &chapter : HelpTopics::guideChapters())
        printed += chapter.paragraphs;
    // The archives and archive window topics are not added here, because the overview already
    // contains their paragraphs and they would be expected twice.
    QStringList expected = HelpTopics::overview().paragraphs + HelpTopics::exportWindow().paragraphs;
    // Sorting makes the order of the chapters irrelevant but keeps duplicates, so a paragraph
    // printed twice or left out still makes the lists differ.
    printed.sort();
    expected.sort();
    QCOMPARE(printed, expected);
}

// The guide as built for the program folder, read back as text.
void tst_Help::guidePrintsEveryTopicTitle()
{
    QProcess pdftotext;
    // Needs the pdftotext tool on the search path. The "-" sends the text to standard output,
    // where it can be read without a temporary file.
    pdftotext.start(QStringLiteral("pdftotext"), {QStringLiteral(NUMMOTECA_GUIDE), QStringLiteral("-")});
    // Also fails when the tool cannot be started, since waitForFinished() then returns false; the
    // message carries both the reason from Qt and the tool's own error output.
    QVERIFY2(pdftotext.waitForFinished(60000) && pdftotext.exitStatus() == QProcess::NormalExit
                 && pdftotext.exitCode() == 0,
             qPrintable(pdftotext.errorString() + QString::fromLocal8Bit(pdftotext.readAllStandardError())));
    // A title may be set with a ligature ("fi") or broken over two lines.
    const QString text =
        QString::fromUtf8(pdftotext.readAllStandardOutput()).normalized(QString::NormalizationForm_KC).simplified();
    const QList<HelpTopic> topics = {
        HelpTopics::overview(),      HelpTopics::archives(),         HelpTopics::archiveWindow(),
        HelpTopics::exportWindow(),  HelpTopics::importWindow(),     HelpTopics::backupsWindow(),
        HelpTopics::exportFormats(), HelpTopics::statisticsWindow(), HelpTopics::archiveExtras()};
    // The form KC splits a ligature into plain letters and simplified() turns a line break into
    // one blank, so a title set over two lines still matches its one-line form.
    for (const HelpTopic &topic : topics)
        QVERIFY2(text.contains(topic.title), qPrintable(topic.title));
    // This heading belongs to the guide alone and is not the title of any topic in the list above.
    QVERIFY(text.contains(QStringLiteral("Le altre finestre")));
}

void tst_Help::launcherHelp()
{
    frmAvvio launcher(m_context);
    launcher.show();
    auto *imgGuida = launcher.findChild<QAbstractButton *>(QStringLiteral("imgGuida"));
    const Shown shown = helpShownBy([imgGuida] { imgGuida->click(); });
    // The caption is the same for the help window whatever it shows; only the title and the text
    // come from the topic.
    QCOMPARE(shown.caption, QStringLiteral(" Guida all'utilizzo del software"));
    QCOMPARE(shown.title, HelpTopics::overview().title);
    QCOMPARE(shown.text, asShown(HelpTopics::overview().body()));
    // The help window is gone and the launcher is still shown.
    QCOMPARE(launcher.findChildren<frmGuida *>().size(), 0);
    QVERIFY(launcher.isVisible());
    VERIFY_DIALOGS(m_dialogs);
}

// Both windows are open together, and each must lead to the archives topic from its own help
// picture.
void tst_Help::catalogueWindowsShowTheSameTopic()
{
    frmCreaCatalogo create(m_context);
    frmApriCatalogo open(m_context);
    create.show();
    open.show();
    auto *createHelp = create.findChild<QAbstractButton *>(QStringLiteral("imgGuida"));
    auto *openHelp = open.findChild<QAbstractButton *>(QStringLiteral("imgGuida"));
    const Shown fromCreate = helpShownBy([createHelp] { createHelp->click(); });
    const Shown fromOpen = helpShownBy([openHelp] { openHelp->click(); });
    QCOMPARE(fromCreate.title, QStringLiteral("Creazione e apertura archivi"));
    QCOMPARE(fromCreate.text, asShown(HelpTopics::archives().body()));
    QCOMPARE(fromOpen.title, fromCreate.title);
    QCOMPARE(fromOpen.text, fromCreate.text);
}

void tst_Help::laterWindowsShowTheirTopics_data()
{
    QTest::addColumn<QString>("opener");  // on the launcher, the archive list or the editor
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("picture");
    QTest::addColumn<int>("menuEntry");  // chosen with the keyboard; -1: the picture shows its topic itself
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("opening");

    QTest::newRow("import") << "btnImportaSchede"
                            << "frmImportaSchede"
                            << "cmdGuida" << -1 << "Importazione di schede da un foglio di calcolo"
                            << "Chi tiene già l'elenco delle proprie banconote";
    QTest::newRow("backups") << "imgCopie"
                             << "frmCopieSicurezza"
                             << "cmdGuida" << -1 << "Copie di sicurezza"
                             << "Nummoteca fa da sé le copie di sicurezza";
    QTest::newRow("export formats") << "cmdEsporta"
                                    << "frmExpCartoline"
                                    << "cmdGuidaFormati" << -1 << "Esportazione in CSV e in Excel"
                                    << "Oltre all'icona di Excel";
    QTest::newRow("export, its first topic") << "cmdEsporta"
                                             << "frmExpCartoline"
                                             << "cmdGuida" << -1 << "Esportazione archivio banconote in Excel"
                                             << "Il pulsante \"Esporta archivio\"";
    // Here the picture opens a menu, and 0 means that its first entry is chosen, without any press
    // of the Down key.
    QTest::newRow("statistics") << "cmdStatistiche"
                                << "frmStatistiche"
                                << "cmdGuida" << 0 << "Statistiche della collezione"
                                << "Il pulsante \"Statistiche\"";
    // Same window and picture as the row above; one press of the Down key leads to the second
    // topic.
    QTest::newRow("archive extras") << "cmdStatistiche"
                                    << "frmStatistiche"
                                    << "cmdGuida" << 1 << "Altre funzioni dell'archivio"
                                    << "La finestra dell'archivio offre alcune funzioni";
}

// Each window as the program opens it: its help picture shows its topic over it.
void tst_Help::laterWindowsShowTheirTopics()
{
    QFETCH(QString, opener);
    QFETCH(QString, window);
    QFETCH(QString, picture);
    QFETCH(int, menuEntry);
    QFETCH(QString, title);
    QFETCH(QString, opening);

    QFile archive(m_context.path(QStringLiteral("Lire.nmt")));
    QVERIFY(archive.open(QIODevice::WriteOnly));
    archive.close();
    WindowFlow flow(m_context);
    // Hands the archive to the editor directly, so the test needs no login and the flow is never
    // started.
    flow.editor()->setArchive(archive.fileName(), QStringLiteral("Lire"));
    QAbstractButton *command = nullptr;
    // Looks for the opener in the launcher, then the archive list, then the editor, and shows only
    // the first window that has it. "cmdStatistiche", for example, is searched for in all three
    // places until it turns up.
    for (QWidget *place : {static_cast<QWidget *>(flow.launcher()), static_cast<QWidget *>(flow.openArchive()),
                           static_cast<QWidget *>(flow.editor())}) {
        command = place->findChild<QAbstractButton *>(opener);
        if (command) {
            place->show();
            break;
        }
    }
    QVERIFY(command);
    // The folder holds only Lire.nmt, so row 0 selects it for openers that work on the chosen
    // archive.
    if (auto *archives = flow.openArchive()->findChild<QListWidget *>(QStringLiteral("lstFiles")))
        archives->setCurrentRow(0);

    QString opened;
    Shown shown;
    // Two levels of modal windows: this callback runs inside the window opened by the command, and
    // helpShownBy() opens and closes the help on top of it.
    QTimer::singleShot(0, [&] {
        auto *modal = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!modal)
            return;
        opened = modal->objectName();
        auto *help = modal->findChild<QAbstractButton *>(picture);
        if (help && menuEntry < 0) {
            shown = helpShownBy([help] { help->click(); });
        } else if (help) {
            help->setFocus();
            // Opens the menu with the keyboard. The key press has to return while the menu is
            // still up, because the entry is chosen by the lines that follow.
            QTest::keyClick(help, Qt::Key_Space);
            auto *menu = modal->findChild<QMenu *>(QStringLiteral("mnuGuida"));
            if (menu && menu->isVisible()) {
                // The menu must open with its first entry current, so entry 0 needs no step and
                // entry 1 needs one.
                for (int i = 0; i < menuEntry; ++i)
                    QTest::keyClick(menu, Qt::Key_Down);
                // Return is sent inside helpShownBy() because choosing the entry shows the help
                // modally and blocks until it is closed.
                shown = helpShownBy([menu] { QTest::keyClick(menu, Qt::Key_Return); });
            }
        }
        // Done even when the picture or the menu was not found, so that the click below returns
        // and the checks can report what is missing.
        modal->done(QDialog::Rejected);
    });
    command->click();

    QCOMPARE(opened, window);
    QCOMPARE(shown.title, title);
    QVERIFY2(shown.text.startsWith(opening), qPrintable(shown.text.left(80)));
    // Neither the help nor the window under it may be left open for the next row.
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
    VERIFY_DIALOGS(m_dialogs);
}

void tst_Help::links_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("target");  // relative to the program folder when it names Guida.pdf
    QTest::newRow("guide link") << "frmGuida"
                                << "lnkWeb"
                                << "Guida.pdf";
    QTest::newRow("guide icon") << "frmGuida"
                                << "imgPDF"
                                << "Guida.pdf";
    // The literal and the macro are joined by the compiler, so the macro must itself be a string
    // literal.
    QTest::newRow("about link") << "frmInfo"
                                << "lnkWeb"
                                << "mailto:" NUMMOTECA_EMAIL;
    QTest::newRow("about icon") << "frmInfo"
                                << "imgEmail"
                                << "mailto:" NUMMOTECA_EMAIL;
    QTest::newRow("credits link") << "frmSplash"
                                  << "lnkWeb" << NUMMOTECA_WEBSITE;
    QTest::newRow("credits icon") << "frmSplash"
                                  << "imgWeb" << NUMMOTECA_WEBSITE;
}

void tst_Help::links()
{
    QFETCH(QString, window);
    QFETCH(QString, control);
    QFETCH(QString, target);
    std::unique_ptr<QDialog> dialog;
    if (window == QLatin1String("frmGuida"))
        dialog = std::make_unique<frmGuida>(m_context, nullptr);
    else if (window == QLatin1String("frmInfo"))
        dialog = std::make_unique<frmInfo>(m_context, nullptr);
    else
        dialog = std::make_unique<frmSplash>(m_context, nullptr);
    dialog->show();
    auto *widget = dialog->findChild<QWidget *>(control);
    QVERIFY(widget);
    // Sends a real press and release to the middle of the control, since a link label is not a
    // button and has no click() of QAbstractButton.
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
    // Completed here and not in the data function, because the folder is made by init(), which
    // runs for each row after the table has been filled.
    if (target == QLatin1String("Guida.pdf"))
        target = m_context.programFolder + target;
    // Comparing the whole list shows that one click opens exactly one target.
    QCOMPARE(m_shell.targets, QStringList{target});
    QVERIFY(dialog->isVisible());
    auto *link = dialog->findChild<LinkLabel *>(QStringLiteral("lnkWeb"));
    // After the release the link has to be back in its resting colour, whichever of the two
    // controls was clicked.
    QCOMPARE(link->colour(), QColor(0x00, 0x00, 0x8B));
}

void tst_Help::linkColours()
{
    frmGuida window(m_context, nullptr);
    window.show();
    auto *link = window.findChild<LinkLabel *>(QStringLiteral("lnkWeb"));
    auto *icon = window.findChild<QAbstractButton *>(QStringLiteral("imgPDF"));
    const QColor orange(0xFF, 0xA5, 0x00), darkBlue(0x00, 0x00, 0x8B);
    const QPoint centre = link->rect().center();

    QCOMPARE(link->colour(), darkBlue);
    QTest::mousePress(link, Qt::LeftButton, {}, centre);
    QCOMPARE(link->colour(), orange);
    // Three pixels from the centre is still over the link, so the pressed colour must stay.
    QTest::mouseMove(link, centre + QPoint(3, 0));
    QCOMPARE(link->colour(), orange);
    QTest::mouseRelease(link, Qt::LeftButton, {}, centre);
    QCOMPARE(link->colour(), darkBlue);

    // Holding the button down on the icon colours the link text too.
    QTest::mousePress(icon, Qt::LeftButton, {}, icon->rect().center());
    QCOMPARE(link->colour(), orange);
    QTest::mouseRelease(icon, Qt::LeftButton, {}, icon->rect().center());
    QCOMPARE(link->colour(), darkBlue);
    // One target for each of the two releases: first the link, then the icon.
    QCOMPARE(m_shell.targets.size(), 2);
}

void tst_Help::launcherWebSite()
{
    frmAvvio launcher(m_context);
    launcher.show();
    launcher.findChild<QAbstractButton *>(QStringLiteral("imgSito"))->click();
    QCOMPARE(m_shell.targets, QStringList{QStringLiteral(NUMMOTECA_WEBSITE)});
}

// QDialog normally closes on Escape and on close(). Here neither may work, and only the window's
// own button ends it, with the result Accepted.
void tst_Help::fixedWindowsIgnoreEscape()
{
    frmInfo window(m_context, nullptr);
    window.show();
    QTest::keyClick(&window, Qt::Key_Escape);
    window.close();
    QVERIFY(window.isVisible());
    window.findChild<QAbstractButton *>(QStringLiteral("btnChiudi"))->click();
    QVERIFY(!window.isVisible());
    QCOMPARE(window.result(), int(QDialog::Accepted));
}

void tst_Help::helpTextScrollsWithTheKeyboard_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("pageStep");
    QTest::newRow("down arrow") << int(Qt::Key_Down) << false;
    QTest::newRow("page down") << int(Qt::Key_PageDown) << true;
}

void tst_Help::helpTextScrollsWithTheKeyboard()
{
    QFETCH(int, key);
    QFETCH(bool, pageStep);
    frmGuida window(m_context, nullptr);
    window.setTopic(HelpTopics::overview());
    window.show();
    window.activateWindow();
    // Without an active window QApplication::focusWidget() is null, and the key presses below
    // would have no receiver.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    auto *text = window.findChild<QPlainTextEdit *>(QStringLiteral("txtGuida"));
    // The text must have the focus as soon as the window opens, so that it can be read without
    // first clicking into it.
    QCOMPARE(QApplication::focusWidget(), text);
    QScrollBar *bar = text->verticalScrollBar();
    // Makes sure that there is more than one full page to scroll. With less, Page Down would stop
    // at the maximum and the next comparison would fail for the wrong reason.
    QVERIFY(bar->maximum() > bar->pageStep());

    QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
    // The bar starts at 0, so its value after one key equals one step, and the opposite key must
    // bring it back to exactly 0.
    QCOMPARE(bar->value(), pageStep ? bar->pageStep() : bar->singleStep());
    QTest::keyClick(QApplication::focusWidget(), key == Qt::Key_Down ? Qt::Key_Up : Qt::Key_PageUp);
    QCOMPARE(bar->value(), 0);
}

// A standard QApplication is enough here, as no test in this class depends on the program's own
// application class.
QTEST_MAIN(tst_Help)
#include "tst_help.moc"
