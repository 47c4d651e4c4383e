/*
 * Drives the window that creates archives and the one that lists, opens and deletes them, through
 * their real controls and against a real temporary folder. Each test gets a fresh folder from
 * init(), and the context built there gives the windows that folder and a scripted set of dialogs.
 * A test first states which message it expects, then clicks or presses a key, then verifies the
 * dialogs and looks at the files, the signals and the state of the window. Controls are found by
 * object name, so renaming one in a window breaks these tests.
 */
#include "shell/frmApriCatalogo.h"
#include "shell/frmCreaCatalogo.h"
#include "storage/TArchivio.h"
#include "storage/TScheda.h"
#include "support/RecordingShellOpener.h"
#include "support/ScriptedDialogs.h"
#include "ui/AppContext.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using Icon = Dialogs::Icon;

namespace {
// The expected messages are handed to the scripted dialogs in full, including the CR LF pairs
// between paragraphs, so a change of wording in a window has to be made here as well.
const QString NoName = QStringLiteral("Attenzione: per creare l'archivio di banconote è necessario indicarne il nome.");
const QString NameUsed = QStringLiteral(
    "Attenzione: il nome dell'archivio di banconote indicato è già stato utilizzato in precedenza.\r\n\r\n"
    "Inserire un nome diverso oppure, se si desidera aprire un archivio di banconote già creato, premere il "
    "pulsante Apri archivio esistente.");
const QString NameRefused = QStringLiteral(
    "Attenzione: il nome dell'archivio di banconote indicato non è valido.\r\n\r\n"
    "Il nome non può contenere i caratteri / e \\ e non può essere formato soltanto da un punto o da due punti.");
const QString Created =
    QStringLiteral("Il file relativo al nuovo archivio di banconote è stato creato con successo.\r\n\r\n"
                   "E' ora possibile visualizzarlo nell'elenco degli archivi esistenti.");
const QString OpenEmptyList = QStringLiteral("Attenzione: l'elenco non contiene nessun archivio.");
const QString OpenNoSelection = QStringLiteral(
    "Attenzione: selezionare l'archivio di banconote dall'elenco prima di premere il pulsante Apri archivio.");
// Opening and deleting on an empty list give different sentences, so the two texts must not be
// merged into one constant.
const QString DeleteEmptyList = QStringLiteral("Attenzione: l'elenco non contiene nessun archivio di banconote.");
const QString DeleteNoSelection = QStringLiteral(
    "Attenzione: selezionare dall'elenco l'archivio da eliminare prima di premere il pulsante del cestino.");
const QString DeleteQuestion = QStringLiteral(
    "Si sta per eliminare l'archivio di banconote selezionato. Si ricorda che il file eliminato non potrà essere "
    "recuperato.\r\n\r\nSi conferma l'eliminazione dell'archivio?");
const QString Deleted = QStringLiteral("L'archivio di banconote è stato eliminato con successo.");

// Returns the row texts in display order, so comparing the result checks the sorting as well as
// the content.
QStringList entries(const QListWidget *list)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts << list->item(i)->text();
    return texts;
}
}  // namespace

class tst_Catalogue : public QObject {
    Q_OBJECT

private slots:
    void init();

    void create_data();
    void create();
    void createFailureShowsItsOwnText_data();
    void createFailureShowsItsOwnText();
    void longestNameFitsOneMoreIsRefused();
    void enterCreates();
    void keyFilter_data();
    void keyFilter();
    void showStepEmptiesTheName();

    void listing();
    void listingIsReadAfreshOnEveryShow();
    void openAndDeleteOnEmptyList();
    void openWithoutSelection();
    void openHandsOverPathAndName();
    void enterOrDoubleClickOpens_data();
    void enterOrDoubleClickOpens();
    void noFocusFrameOnAnUnselectedRow();
    void cancelReturnsToLauncher();
    void deleteAnsweredNo();
    void deleteAnsweredYes();

private:
    void touch(const QString &relative);
    // Ends with a slash, because init() appends one; paths are built by plain concatenation. A
    // test that changes the program folder in the context also changes what this returns.
    QString folder() const { return m_context.programFolder; }
    // Looks a control up by both class and object name. A missing one aborts the whole run through
    // qFatal, so callers use the pointer without a null check.
    template <class W>
    W *child(QWidget *window, const char *name)
    {
        W *w = window->findChild<W *>(QLatin1String(name));
        if (!w)
            qFatal("no control %s", name);
        return w;
    }

    // Held by pointer so that init() can replace it: assigning a new folder destroys the old one
    // and removes its files.
    std::unique_ptr<QTemporaryDir> m_dir;
    ScriptedDialogs m_dialogs;
    RecordingShellOpener m_shell;
    // Holds the addresses of the dialogs and the shell opener above, which live as long as the
    // test object, so the windows can use them throughout a test.
    AppContext m_context;
};

// Qt Test calls this before each test function and again before each data row, so files, scripted
// dialogs and a changed program folder do not carry over to the next case.
void tst_Catalogue::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_dialogs.reset();
    m_context = AppContext{m_dir->path() + QLatin1Char('/'), &m_dialogs, &m_shell};
}

// Creates an empty file below the program folder, making parent folders as needed, so a name such
// as "sotto/delta.nmt" works. A failed check marks the running test as failed but returns only
// from this helper.
void tst_Catalogue::touch(const QString &relative)
{
    const QString path = folder() + relative;
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
}

void tst_Catalogue::create_data()
{
    QTest::addColumn<QStringList>("existing");
    QTest::addColumn<QString>("name");  // as it stands in the field (typed or pasted)
    QTest::addColumn<int>("icon");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("created");  // the new file, or empty

    // The icon travels through the data table as an int and is turned back into the enum in
    // create().
    const int warning = int(Icon::Warning), information = int(Icon::Information);
    QTest::newRow("blanks around are trimmed") << QStringList() << " \t Lire  " << information << Created << "Lire.nmt";
    QTest::newRow("vertical bar is allowed")
        << QStringList() << "Lire|Euro" << information << Created << "Lire|Euro.nmt";
    // The final dot belongs to the name and is kept, so the file has two dots before its
    // extension.
    QTest::newRow("dots inside are allowed")
        << QStringList() << "Regno d'Italia 1861-1946." << information << Created << "Regno d'Italia 1861-1946..nmt";
    QTest::newRow("empty") << QStringList() << "" << warning << NoName << "";
    QTest::newRow("blanks only") << QStringList() << "   " << warning << NoName << "";
    // The leading blank shows that trimming comes before the check for an existing file: " Lire"
    // must collide with Lire.nmt.
    QTest::newRow("name already used") << QStringList{"Lire.nmt"} << " Lire" << warning << NameUsed << "";
    // Joined to the folder as it is, this name would point to a file in the parent folder.
    QTest::newRow("slash") << QStringList() << "../Lire" << warning << NameRefused << "";
    QTest::newRow("backslash") << QStringList() << "Lire\\Euro" << warning << NameRefused << "";
    QTest::newRow("one dot") << QStringList() << "." << warning << NameRefused << "";
    // Refused only once the blanks are gone, so the check for dots has to work on the trimmed
    // name.
    QTest::newRow("two dots") << QStringList() << " .. " << warning << NameRefused << "";
}

// One body serves both outcomes: an empty "created" column means that the name must be refused.
void tst_Catalogue::create()
{
    QFETCH(QStringList, existing);
    QFETCH(QString, name);
    QFETCH(int, icon);
    QFETCH(QString, text);
    QFETCH(QString, created);
    // Existing archives hold cards: a refused name must leave them as they are.
    const QByteArray cards(3555, 'c');
    for (const QString &file : existing) {
        QFile archive(folder() + file);
        QVERIFY(archive.open(QIODevice::WriteOnly));
        QCOMPARE(archive.write(cards), cards.size());
    }
    // Taken after the existing archives are written, so the later comparison shows exactly what
    // the window added or removed.
    const QStringList before = QDir(folder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);

    frmCreaCatalogo window(m_context);
    QSignalSpy closed(&window, &frmCreaCatalogo::closed);
    window.show();
    auto *field = child<QLineEdit>(&window, "txtFile");
    // setText does not pass through key events, so characters that the key filter stops can still
    // reach the field, as they can by pasting.
    field->setText(name);
    // The expectation has to stand before the click: the click is handled at once, and the message
    // comes up before mouseClick returns.
    m_dialogs.expectNotice(Icon(icon), text);
    QTest::mouseClick(child<QPushButton>(&window, "btnApplica"), Qt::LeftButton);
    VERIFY_DIALOGS(m_dialogs);

    // Reads each archive back and compares its content, because a file truncated by the attempt
    // would still be there under the same name.
    for (const QString &file : existing) {
        QFile archive(folder() + file);
        QVERIFY(archive.open(QIODevice::ReadOnly));
        QCOMPARE(archive.readAll(), cards);
    }
    // After a refusal the folder is unchanged and the window stays open with the focus in the
    // field. The text is compared with the raw name, blanks included, so the user can correct what
    // was typed.
    if (created.isEmpty()) {
        QCOMPARE(QDir(folder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
        QCOMPARE(closed.count(), 0);
        QVERIFY(window.isVisible());
        QCOMPARE(field->text(), name);
        QCOMPARE(window.focusWidget(), field);
    } else {
        const QFileInfo file(folder() + created);
        QVERIFY(file.isFile());
        // A new archive is an empty file; its size grows only when cards are saved.
        QCOMPARE(file.size(), 0);
        QCOMPARE(closed.count(), 1);
        QVERIFY(!window.isVisible());
    }
}

void tst_Catalogue::createFailureShowsItsOwnText_data()
{
    QTest::addColumn<QString>("subfolder");  // a program folder under the temporary one
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("reason");

    // The subfolder is never created, so the path is acceptable in itself and fails only when the
    // file is to be written.
    QTest::newRow("folder missing") << "mancante/"
                                    << "Lire"
                                    << "la cartella non esiste";
    // Short enough for the archive path, too long in bytes for the file system.
    QTest::newRow("name too long for the file system")
        << "" << QString(130, QChar(0xE8)) << QString::fromUtf8("il nome del file è troppo lungo per il file system");
}

void tst_Catalogue::createFailureShowsItsOwnText()
{
    QFETCH(QString, subfolder);
    QFETCH(QString, name);
    QFETCH(QString, reason);
    // Both the window and folder() now work below the subfolder; init() restores the context
    // before the next row.
    m_context.programFolder = folder() + subfolder;
    const QString path = m_context.programFolder + name + QStringLiteral(".nmt");
    // Makes sure the row fails for its own reason and not for the limit on the path length. size()
    // counts UTF-16 units: 130 letters è count as 130 here but take 260 bytes in UTF-8, more than
    // the 255 that common file systems allow for a name.
    QVERIFY(path.size() <= 259);

    frmCreaCatalogo window(m_context);
    QSignalSpy closed(&window, &frmCreaCatalogo::closed);
    window.show();
    child<QLineEdit>(&window, "txtFile")->setText(name);
    m_dialogs.expectPlain(QString::fromUtf8("Attenzione: impossibile creare l'archivio di banconote \"%1\": %2.")
                              .arg(QDir::toNativeSeparators(path), reason));
    QTest::mouseClick(child<QPushButton>(&window, "btnApplica"), Qt::LeftButton);
    VERIFY_DIALOGS(m_dialogs);
    // A failed creation keeps the window open with the name still in the field, and leaves no file
    // behind.
    QCOMPARE(closed.count(), 0);
    QCOMPARE(child<QLineEdit>(&window, "txtFile")->text(), name);
    QVERIFY(!QFile::exists(path));
}

// An archive path longer than an archive may have is refused before it is
// created, so no archive exists that could never be opened again.
void tst_Catalogue::longestNameFitsOneMoreIsRefused()
{
    // The limit of 259 is for the whole path, so the room for the name depends on the temporary
    // folder: a folder text of 30 characters, slash included, leaves 259 - 34 = 225.
    const qsizetype room = 259 - (folder() + QStringLiteral(".nmt")).size();
    // The field takes at most 250 characters. Below that bound it can also hold the name that is
    // one too long; otherwise it would be cut and the refusal could not be tested.
    QVERIFY(room > 0 && room < 250);
    // "Banconote " has 10 characters, so the filler brings the name to exactly the room available.
    const QString longest = QStringLiteral("Banconote ") + QString(room - 10, QLatin1Char('x'));
    const QString path = folder() + longest + QStringLiteral(".nmt");
    QCOMPARE(path.size(), 259);

    frmCreaCatalogo window(m_context);
    QSignalSpy closed(&window, &frmCreaCatalogo::closed);
    window.show();
    auto *field = child<QLineEdit>(&window, "txtFile");

    // The name that is too long goes first, in the same window: this shows that the refusal
    // creates nothing and that a shorter name can be entered straight afterwards.
    field->setText(longest + QLatin1Char('x'));
    m_dialogs.expectNotice(
        Icon::Warning,
        QString::fromUtf8("Attenzione: il nome dell'archivio di banconote indicato è troppo lungo.\r\n\r\n"
                          "In questa cartella di installazione il nome può contenere al massimo "
                          "%1 caratteri.")
            .arg(room));
    QTest::mouseClick(child<QPushButton>(&window, "btnApplica"), Qt::LeftButton);
    VERIFY_DIALOGS(m_dialogs);
    // The folder must be completely empty, which also excludes a file under a shortened name.
    QCOMPARE(QDir(folder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    QCOMPARE(window.focusWidget(), field);
    QCOMPARE(closed.count(), 0);

    field->setText(longest);
    m_dialogs.expectNotice(Icon::Information, Created);
    QTest::mouseClick(child<QPushButton>(&window, "btnApplica"), Qt::LeftButton);
    VERIFY_DIALOGS(m_dialogs);
    QVERIFY(QFileInfo(path).isFile());

    // A card saves into it as the editor saves one.
    TArchivio archive;
    // The file already exists with no content, so this opens the archive just created at the
    // longest path allowed.
    archive.OpenOrCreate(path);
    QCOMPARE(archive.AppendCard(TScheda().bytes()), 1);
    // Closed before the size is read, so the figure below is that of the finished file.
    archive.Close();
    // Exactly one record: the archive has no header in front of its first card.
    QCOMPARE(QFileInfo(path).size(), qint64(TScheda::RecordSize));
}

void tst_Catalogue::enterCreates()
{
    frmCreaCatalogo window(m_context);
    QSignalSpy closed(&window, &frmCreaCatalogo::closed);
    window.show();
    window.activateWindow();
    // Waits until the window is active, since keyboard focus depends on it.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QTest::keyClicks(child<QLineEdit>(&window, "txtFile"), QStringLiteral("Lire"));
    m_dialogs.expectNotice(Icon::Information, Created);
    // Return pressed in the field must do the same as a click on the button, including the message
    // and the closing of the window.
    QTest::keyClick(child<QLineEdit>(&window, "txtFile"), Qt::Key_Return);
    VERIFY_DIALOGS(m_dialogs);
    QVERIFY(QFile::exists(folder() + QStringLiteral("Lire.nmt")));
    QCOMPARE(closed.count(), 1);
}

void tst_Catalogue::keyFilter_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("accepted");
    const QString refused = QStringLiteral("\"*/:<>?\\\u00B0\u00C7\u00D1\u00E7\u00F1");
    // Rows are named by code point, which keeps the names readable and distinct for quotes, blanks
    // and accented letters alike.
    for (QChar c : refused)
        QTest::addRow("U+%04X refused", c.unicode()) << QString(c) << false;
    // The vertical bar is accepted here just as create() accepts it in a file name.
    for (QChar c : QStringLiteral("|a. -\u00E9\u00E8'"))
        QTest::addRow("U+%04X accepted", c.unicode()) << QString(c) << true;
}

void tst_Catalogue::keyFilter()
{
    QFETCH(QString, key);
    QFETCH(bool, accepted);
    frmCreaCatalogo window(m_context);
    window.show();
    auto *field = child<QLineEdit>(&window, "txtFile");
    field->setText(QStringLiteral("Lire"));
    // A key press carrying the character, as the keyboard delivers it.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, key);
    // The event is delivered directly and handled before sendEvent returns, so the field can be
    // read at once. The character is in the event's text; the key code is left unknown.
    QApplication::sendEvent(field, &press);
    // setText leaves the cursor at the end, so an accepted character is appended, as in "Lirea",
    // and a refused one leaves "Lire".
    QCOMPARE(field->text(), accepted ? QStringLiteral("Lire") + key : QStringLiteral("Lire"));
}

void tst_Catalogue::showStepEmptiesTheName()
{
    frmCreaCatalogo window(m_context);
    window.show();
    auto *field = child<QLineEdit>(&window, "txtFile");
    QCOMPARE(field->maxLength(), 250);
    field->setText(QStringLiteral("Lire"));
    // The same window object is closed and shown again, so the clearing must happen on showing and
    // not only in the constructor.
    window.close();
    window.show();
    QCOMPARE(field->text(), QString());
    QCOMPARE(window.focusWidget(), field);
}

void tst_Catalogue::listing()
{
    // The three archives are created out of order and in mixed case; the others differ in
    // extension, have a further suffix, or lie in a subfolder.
    for (const char *name : {"gamma.nmt", "Beta.nmt", "alfa.nmt", "note.txt", "alfa.nmt.bak", "sotto/delta.nmt"})
        touch(QString::fromLatin1(name));
    // A folder whose name ends like an archive's must be left out too, so matching the name alone
    // is not enough.
    QVERIFY(QDir(folder()).mkdir(QStringLiteral("cartella.nmt")));

    frmApriCatalogo window(m_context);
    window.show();
    auto *list = child<QListWidget>(&window, "lstFiles");
    // Only the folder's own archive files, in order with a-z folded.
    QCOMPARE(entries(list), (QStringList{"alfa.nmt", "Beta.nmt", "gamma.nmt"}));
    // Nothing is preselected, so Open and Delete have no target until the user picks a row.
    QVERIFY(list->selectedItems().isEmpty());
    QCOMPARE(child<QLabel>(&window, "lblCreati")->text(), QStringLiteral("Sono stati creati 3 archivi di banconote."));
    QCOMPARE(child<QLabel>(&window, "lblMemory")->text(), QStringLiteral("avvio"));
}

void tst_Catalogue::listingIsReadAfreshOnEveryShow()
{
    touch(QStringLiteral("Lire.nmt"));
    frmApriCatalogo window(m_context);
    window.show();
    auto *list = child<QListWidget>(&window, "lstFiles");
    list->setCurrentRow(0);
    QTest::mouseClick(child<QPushButton>(&window, "btnAnnulla"), Qt::LeftButton);
    QVERIFY(!window.isVisible());
    // Added while the window is hidden: only a new reading of the folder at the next show can find
    // it.
    touch(QStringLiteral("Euro.nmt"));
    window.show();
    QCOMPARE(entries(list), (QStringList{"Euro.nmt", "Lire.nmt"}));
    // The row selected before the cancel must not stay selected, since the row numbers may now
    // stand for other files.
    QVERIFY(list->selectedItems().isEmpty());
    QCOMPARE(child<QLabel>(&window, "lblCreati")->text(), QStringLiteral("Sono stati creati 2 archivi di banconote."));
}

void tst_Catalogue::openAndDeleteOnEmptyList()
{
    frmApriCatalogo window(m_context);
    QSignalSpy chosen(&window, &frmApriCatalogo::archiveChosen);
    window.show();
    QCOMPARE(child<QLabel>(&window, "lblCreati")->text(), QStringLiteral("Sono stati creati 0 archivi di banconote."));
    // The messages are scripted in the order of the two clicks below, first Open, then Delete.
    m_dialogs.expectNotice(Icon::Warning, OpenEmptyList).expectNotice(Icon::Warning, DeleteEmptyList);
    QTest::mouseClick(child<QPushButton>(&window, "btnApri"), Qt::LeftButton);
    // Asked for as QAbstractButton, so the test does not depend on the concrete button class.
    QTest::mouseClick(child<QAbstractButton>(&window, "btnElimina"), Qt::LeftButton);
    VERIFY_DIALOGS(m_dialogs);
    QCOMPARE(chosen.count(), 0);
    QVERIFY(window.isVisible());
}

void tst_Catalogue::openWithoutSelection()
{
    touch(QStringLiteral("Lire.nmt"));
    frmApriCatalogo window(m_context);
    window.show();
    m_dialogs.expectNotice(Icon::Warning, OpenNoSelection).expectNotice(Icon::Warning, DeleteNoSelection);
    QTest::mouseClick(child<QPushButton>(&window, "btnApri"), Qt::LeftButton);
    QTest::mouseClick(child<QAbstractButton>(&window, "btnElimina"), Qt::LeftButton);
    VERIFY_DIALOGS(m_dialogs);
    QVERIFY(window.isVisible());
    // Delete without a selection must not fall back on some row, not even when the list has just
    // one.
    QVERIFY(QFile::exists(folder() + QStringLiteral("Lire.nmt")));
}

void tst_Catalogue::openHandsOverPathAndName()
{
    touch(QStringLiteral("Euro.nmt"));
    touch(QStringLiteral("Regno d'Italia.nmt"));
    frmApriCatalogo window(m_context);
    QSignalSpy chosen(&window, &frmApriCatalogo::archiveChosen);
    QSignalSpy closed(&window, &frmApriCatalogo::closed);
    window.show();
    // Row 1 is the second name in sorted order, "Regno d'Italia.nmt"; the apostrophe and the blank
    // must come through unchanged.
    child<QListWidget>(&window, "lstFiles")->setCurrentRow(1);
    QTest::mouseClick(child<QPushButton>(&window, "btnApri"), Qt::LeftButton);
    VERIFY_DIALOGS(m_dialogs);
    QCOMPARE(chosen.count(), 1);
    // The signal carries the full path first and then the name without its extension.
    QCOMPARE(chosen[0][0].toString(), folder() + QStringLiteral("Regno d'Italia.nmt"));
    QCOMPARE(chosen[0][1].toString(), QStringLiteral("Regno d'Italia"));
    // Opening and cancelling are separate exits: a chosen archive is announced by archiveChosen
    // alone, without closed.
    QCOMPARE(closed.count(), 0);
    QVERIFY(!window.isVisible());
    // The tag is back to the launcher's: a later plain close does not open anything.
    window.show();
    window.close();
    QCOMPARE(chosen.count(), 1);
    QCOMPARE(closed.count(), 1);
}

void tst_Catalogue::enterOrDoubleClickOpens_data()
{
    QTest::addColumn<bool>("doubleClick");
    QTest::newRow("Enter") << false;
    QTest::newRow("double-click") << true;
}

// Both ways of opening must lead to the same signal as the button, so the checks at the end are
// shared.
void tst_Catalogue::enterOrDoubleClickOpens()
{
    QFETCH(bool, doubleClick);
    touch(QStringLiteral("Euro.nmt"));
    touch(QStringLiteral("Lire.nmt"));
    frmApriCatalogo window(m_context);
    QSignalSpy chosen(&window, &frmApriCatalogo::archiveChosen);
    // Clears a maximised or full screen state, so the size set next takes effect and the rows lie
    // where they can be clicked.
    window.setWindowState(Qt::WindowNoState);
    window.resize(800, 600);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    auto *list = child<QListWidget>(&window, "lstFiles");
    if (doubleClick) {
        // visualItemRect gives viewport coordinates, so the mouse events go to the viewport and
        // not to the list itself.
        const QPoint entry = list->visualItemRect(list->item(1)).center();
        // A real double-click begins with a plain click, which selects the row, so both are sent.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, entry);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, entry);
    } else {
        list->setFocus();
        // Lire is the last of two rows, so two presses reach it whether the first one lands on row
        // 0 or on row 1.
        QTest::keyClick(list, Qt::Key_Down);
        QTest::keyClick(list, Qt::Key_Down);
        QTest::keyClick(list, Qt::Key_Return);
    }
    VERIFY_DIALOGS(m_dialogs);
    QCOMPARE(chosen.count(), 1);
    QCOMPARE(chosen[0][1].toString(), QStringLiteral("Lire"));
    QVERIFY(!window.isVisible());
}

// A row that is only current, not selected, looks exactly like the others:
// Open would refuse it.
void tst_Catalogue::noFocusFrameOnAnUnselectedRow()
{
    touch(QStringLiteral("Euro.nmt"));
    touch(QStringLiteral("Lire.nmt"));
    frmApriCatalogo window(m_context);
    window.setWindowState(Qt::WindowNoState);
    window.resize(800, 600);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    // Some styles draw the focus frame only after keyboard use; without this flag the two pictures
    // could be equal merely because no frame was due.
    window.setAttribute(Qt::WA_KeyboardFocusChange);  // as after moving the focus with Tab
    auto *list = child<QListWidget>(&window, "lstFiles");
    list->setFocus(Qt::TabFocusReason);
    list->clearSelection();
    // The reference picture is taken with the focus in the list but with no current row, so there
    // is no row for a frame to surround.
    list->setCurrentRow(-1);
    const QImage plain = list->grab().toImage();
    // NoUpdate moves the current row without selecting it; a plain setCurrentRow would select it
    // as well and change its look for that reason.
    list->setCurrentRow(0, QItemSelectionModel::NoUpdate);
    QVERIFY(list->selectedItems().isEmpty());
    const QImage current = list->grab().toImage();
    QCOMPARE(current, plain);
}

void tst_Catalogue::cancelReturnsToLauncher()
{
    touch(QStringLiteral("Lire.nmt"));
    frmApriCatalogo window(m_context);
    QSignalSpy chosen(&window, &frmApriCatalogo::archiveChosen);
    QSignalSpy closed(&window, &frmApriCatalogo::closed);
    window.show();
    // A row is selected on purpose: cancelling must not hand it over, so closed comes once and
    // archiveChosen not at all.
    child<QListWidget>(&window, "lstFiles")->setCurrentRow(0);
    QTest::mouseClick(child<QPushButton>(&window, "btnAnnulla"), Qt::LeftButton);
    QCOMPARE(closed.count(), 1);
    QCOMPARE(chosen.count(), 0);
}

void tst_Catalogue::deleteAnsweredNo()
{
    touch(QStringLiteral("Euro.nmt"));
    touch(QStringLiteral("Lire.nmt"));
    frmApriCatalogo window(m_context);
    window.show();
    auto *list = child<QListWidget>(&window, "lstFiles");
    list->setCurrentRow(1);
    // The second argument is the scripted answer: false stands for No, and no further message may
    // follow.
    m_dialogs.expectQuestion(DeleteQuestion, false);
    QTest::mouseClick(child<QAbstractButton>(&window, "btnElimina"), Qt::LeftButton);
    VERIFY_DIALOGS(m_dialogs);
    QVERIFY(QFile::exists(folder() + QStringLiteral("Lire.nmt")));
    QCOMPARE(entries(list), (QStringList{"Euro.nmt", "Lire.nmt"}));
    // After No the selection stays on the same row, so the user can go on with that archive.
    QCOMPARE(list->selectedItems().size(), 1);
    QCOMPARE(list->selectedItems().front()->text(), QStringLiteral("Lire.nmt"));
}

void tst_Catalogue::deleteAnsweredYes()
{
    touch(QStringLiteral("Euro.nmt"));
    touch(QStringLiteral("Lire.nmt"));
    // The photo and the attachment are there to show that deleting an archive touches nothing but
    // its own file.
    touch(QStringLiteral("Foto_Banconote/Lire_Foto_A_1.jpg"));
    touch(QStringLiteral("Documenti_Allegati/certificato.pdf"));
    frmApriCatalogo window(m_context);
    window.show();
    auto *list = child<QListWidget>(&window, "lstFiles");
    auto *count = child<QLabel>(&window, "lblCreati");

    list->setCurrentRow(1);
    // Two dialogs come from a single click: the question answered with Yes, then the notice of
    // success.
    m_dialogs.expectQuestion(DeleteQuestion, true).expectNotice(Icon::Information, Deleted);
    QTest::mouseClick(child<QAbstractButton>(&window, "btnElimina"), Qt::LeftButton);
    VERIFY_DIALOGS(m_dialogs);
    QVERIFY(!QFile::exists(folder() + QStringLiteral("Lire.nmt")));
    QCOMPARE(entries(list), QStringList{"Euro.nmt"});
    // The selection is dropped with the deleted row and does not pass to the neighbour, so a
    // second click on the bin cannot delete another archive by itself. That is why the next step
    // selects a row again.
    QVERIFY(list->selectedItems().isEmpty());
    // The sentence keeps its plural form for any count; only the number is replaced.
    QCOMPARE(count->text(), QStringLiteral("Sono stati creati 1 archivi di banconote."));
    QCOMPARE(child<QLabel>(&window, "lblFile")->text(), QString());

    // The last one: the list is empty and the sentence says 0.
    list->setCurrentRow(0);
    m_dialogs.expectQuestion(DeleteQuestion, true).expectNotice(Icon::Information, Deleted);
    QTest::mouseClick(child<QAbstractButton>(&window, "btnElimina"), Qt::LeftButton);
    VERIFY_DIALOGS(m_dialogs);
    // Deleting the last archive must leave the list usable and the count at 0, the same sentence
    // that an empty folder gives.
    QCOMPARE(list->count(), 0);
    QCOMPARE(count->text(), QStringLiteral("Sono stati creati 0 archivi di banconote."));
    // Photos and attachments of the deleted archives stay where they are.
    QVERIFY(QFile::exists(folder() + QStringLiteral("Foto_Banconote/Lire_Foto_A_1.jpg")));
    QVERIFY(QFile::exists(folder() + QStringLiteral("Documenti_Allegati/certificato.pdf")));
}

QTEST_MAIN(tst_Catalogue)
#include "tst_catalogue.moc"
