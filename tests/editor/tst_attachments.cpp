/*
 * Tests the window that attaches up to three documents to a card, from its layout to the stored
 * record. Most tests fill the editor's six attachment texts with setSlots, script the dialogs, and
 * run a lambda on the modal window through whileOpen. Afterwards they compare the editor's texts,
 * the files in the documents folder, the paths handed to the shell and sometimes the archive
 * itself. Two moments are kept apart throughout: browsing copies a file into the folder at once,
 * while the card's texts change only when the window is applied.
 */
#include "EditorFixture.h"
#include "editor/frmAllegaCartella.h"
#include "support/TestFiles.h"

#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QTimer>

#include <functional>

namespace {
// Expected when the chosen file's own name is already present in the documents folder.
const QString Overwrite =
    QString::fromUtf8("Attenzione: nella cartella dei documenti allegati è presente un file con lo stesso nome.\r\n\r\n"
                      "Si vuole sovrascrivere il file esistente?");
const QString Browse = QStringLiteral("Selezionare il file da allegare:");
// This text names the description of the first attachment, so it fits only a test that puts the
// unstorable characters into txtDesc01.
const QString DescriptionQuestion = QString::fromUtf8(
    "Attenzione: il campo \"Descrizione 1° file allegato\" contiene caratteri che l'archivio non può memorizzare."
    "\r\n\r\nSalvando la scheda questi caratteri saranno sostituiti dalla stessa lettera senza accento "
    "o, dove questa manca, da un punto interrogativo.\r\n\r\nSi vuole salvare la scheda?");

// Does for the attachment window what EditorFixture::child does for the editor: it searches by
// object name at any depth and aborts on a miss.
template <typename T = QWidget>
T *control(QWidget *window, const QString &name)
{
    T *found = window->findChild<T *>(name);
    if (!found)
        qFatal("no control %s", qPrintable(name));
    return found;
}

QLineEdit *edit(QWidget *w, const char *name)
{
    return control<QLineEdit>(w, QString::fromLatin1(name));
}
// QAbstractButton covers both the push buttons and the imgCancella erasers. The tests call click()
// on the result, which does nothing on a disabled button, so a test that relies on a click often
// checks isEnabled first.
QAbstractButton *button(QWidget *w, const char *name)
{
    return control<QAbstractButton>(w, QString::fromLatin1(name));
}
}  // namespace

// Each private slot is a test, and a slot named with _data supplies the rows for the test of the
// same name. Every test builds its own EditorFixture, so no folder, script or archive is shared
// between tests or rows.
class tst_Attachments : public QObject {
    Q_OBJECT
private slots:
    void windowAsDesigned();
    void openingTakesTheEditorsSlotsTrimmed();
    void browse_data();
    void browse();
    void cancelAfterBrowseKeepsCopyNotCard();
    void eraserThenApply();
    void openHandsThePathToTheShell();
    void hostileStoredNames_data();
    void hostileStoredNames();
    void browsedNameLinkedOutCopiesNothing();
    void applyOnlyForTheEditorsTag_data();
    void applyOnlyForTheEditorsTag();
    void attachThreeOpenThemRemoveOne();
    void namesTheArchiveCannotHold_data();
    void namesTheArchiveCannotHold();

private:
    // Opens the window as the editor's cmdFile does and runs `use` on it while
    // it is up; a window that `use` left open is closed without applying.
    void whileOpen(EditorFixture &f, const std::function<void(frmAllegaCartella *)> &use);
    // Ends in a slash, so tests append a file name to it directly.
    static QString folder(const EditorFixture &f) { return f.context.path(QStringLiteral("Documenti_Allegati/")); }
    static void setSlots(EditorFixture &f, const QStringList &six);
    static QStringList editorSlots(const EditorFixture &f);
};

void tst_Attachments::whileOpen(EditorFixture &f, const std::function<void(frmAllegaCartella *)> &use)
{
    bool seen = false;
    // The timer is set before the window exists and fires inside the event loop that showFor runs,
    // because showFor does not return until the window is closed. Capturing the locals by
    // reference works for the same reason.
    QTimer::singleShot(0, [&] {
        auto *window = qobject_cast<frmAllegaCartella *>(QApplication::activeModalWidget());
        if (!window)
            return;
        seen = true;
        use(window);
        // A failed QVERIFY or QCOMPARE inside `use` returns from that lambda only and can leave
        // the window up. Without this close, showFor would keep waiting and the test would hang
        // instead of reporting the failure.
        if (window->isVisible())
            window->done(QDialog::Rejected);
    });
    frmAllegaCartella::showFor(f.context, *f.editor);
    // Proves that `use` really ran; otherwise its checks would be skipped and the test could pass
    // without testing anything.
    QVERIFY(seen);
    // Closing destroys it.
    QCOMPARE(f.editor->findChildren<frmAllegaCartella *>().size(), 0);
}

// File01, Desc01, File02, Desc02, File03, Desc03.
void tst_Attachments::setSlots(EditorFixture &f, const QStringList &six)
{
    // Relies on File01 to File03, and Desc01 to Desc03, being consecutive enum values. For n = 1,
    // six[2] goes to File02 and six[3] to Desc02. The list must hold six entries.
    for (int n = 0; n < 3; ++n) {
        f.editor->setAttachmentText(TScheda::Field(TScheda::File01 + n), six[2 * n]);
        f.editor->setAttachmentText(TScheda::Field(TScheda::Desc01 + n), six[2 * n + 1]);
    }
}

// Returns the texts in the order setSlots takes them, so a test can compare the result with the
// very list it stored.
QStringList tst_Attachments::editorSlots(const EditorFixture &f)
{
    QStringList six;
    for (int n = 0; n < 3; ++n)
        six << f.editor->fieldText(TScheda::Field(TScheda::File01 + n))
            << f.editor->fieldText(TScheda::Field(TScheda::Desc01 + n));
    return six;
}

void tst_Attachments::windowAsDesigned()
{
    EditorFixture f;
    whileOpen(f, [](frmAllegaCartella *w) {
        QCOMPARE(w->windowTitle(), QStringLiteral(" Allega file"));
        // Equal minimum and maximum sizes mean the user cannot resize the window.
        QCOMPARE(w->minimumSize(), QSize(634, 534));
        QCOMPARE(w->maximumSize(), QSize(634, 534));
        const Qt::WindowFlags flags = w->windowFlags();
        QVERIFY(flags & Qt::WindowTitleHint);
        QVERIFY(!(flags
                  & (Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint
                     | Qt::WindowSystemMenuHint)));
        QVERIFY(!control<QLabel>(w, u"imgLogo"_qs)->pixmap().isNull());
        // isVisible() is true only while the window itself is shown, so this check has meaning
        // only inside whileOpen.
        QVERIFY(!control<QLabel>(w, u"lblMemory"_qs)->isVisible());

        // The caption labels are found by their text, not by object name, so the texts of all
        // labels are collected once and searched for each slot.
        const QStringList captions = [w] {
            QStringList texts;
            for (QLabel *label : w->findChildren<QLabel *>())
                texts << label->text();
            return texts;
        }();
        for (const char *n : {"1", "2", "3"}) {
            // Control names end in two digits while captions use one: for "1" the twin is "01",
            // giving txtFile01 next to "Nome 1° file allegato:".
            const QString twin = QStringLiteral("0") + QLatin1String(n);
            QVERIFY(captions.contains(QString::fromUtf8("Nome %1° file allegato:").arg(QLatin1String(n))));
            QVERIFY(captions.contains(QString::fromUtf8("Descrizione %1° file allegato:").arg(QLatin1String(n))));
            QLineEdit *name = control<QLineEdit>(w, u"txtFile"_qs + twin);
            QVERIFY(name->isReadOnly());
            QVERIFY(!control<QLineEdit>(w, u"txtDesc"_qs + twin)->isReadOnly());
            auto *eraser = control<QAbstractButton>(w, u"imgCancella"_qs + twin);
            QCOMPARE(eraser->size(), QSize(22, 22));
            QCOMPARE(eraser->cursor().shape(), Qt::PointingHandCursor);
            // Just right of the name, on its row.
            QVERIFY(eraser->x() >= name->geometry().right() && eraser->x() - name->geometry().right() < 12);
            QCOMPARE(control<QPushButton>(w, u"btnSfoglia"_qs + twin)->text(), QStringLiteral("Sfoglia..."));
            QCOMPARE(control<QPushButton>(w, u"btnApri"_qs + twin)->text(), QStringLiteral("Apri"));
        }
        QCOMPARE(control<QPushButton>(w, u"btnApplica"_qs)->text(), QStringLiteral("Applica e chiudi"));
        QCOMPARE(control<QPushButton>(w, u"btnAnnulla"_qs)->text(), QStringLiteral("Annulla"));
        // Annulla has to close the window by itself; the check on the next line runs before
        // whileOpen would close it.
        button(w, "btnAnnulla")->click();
        QVERIFY(!w->isVisible());
    });
    VERIFY_DIALOGS(f.dialogs);
}

void tst_Attachments::openingTakesTheEditorsSlotsTrimmed()
{
    EditorFixture f;
    // The three slots cover a name and description with blanks and a tab around them, a
    // description without a file, and a name made only of blanks, which must count as no name once
    // trimmed.
    const QStringList stored{QStringLiteral("  certificato.pdf "),
                             QStringLiteral(" Certificato di autenticità\t"),
                             QString(),
                             QStringLiteral("descrizione senza file"),
                             QStringLiteral("   "),
                             QString()};
    setSlots(f, stored);
    whileOpen(f, [](frmAllegaCartella *w) {
        QCOMPARE(w->callerTag(), QStringLiteral("cartoline"));
        QCOMPARE(edit(w, "txtFile01")->text(), QStringLiteral("certificato.pdf"));
        QCOMPARE(edit(w, "txtDesc01")->text(), QString::fromUtf8("Certificato di autenticità"));
        QCOMPARE(edit(w, "txtFile02")->text(), QString());
        QCOMPARE(edit(w, "txtDesc02")->text(), QStringLiteral("descrizione senza file"));
        QCOMPARE(edit(w, "txtFile03")->text(), QString());
        // Exactly the slots with a name can be opened.
        QVERIFY(button(w, "btnApri01")->isEnabled());
        QVERIFY(!button(w, "btnApri02")->isEnabled());
        QVERIFY(!button(w, "btnApri03")->isEnabled());
        button(w, "btnAnnulla")->click();
    });
    QCOMPARE(editorSlots(f), stored);  // Annulla leaves the labels as they were, blanks and all
    // Opening and cancelling must not create the documents folder either.
    QVERIFY(!QFileInfo::exists(folder(f)));
    VERIFY_DIALOGS(f.dialogs);
}

// Slot 2 holds "vecchio.pdf" beforehand, so slotName tells whether browsing replaced that name.
// Null bytes in copyBefore mean that no file is created, which is why browse() tests isNull() and
// not isEmpty().
void tst_Attachments::browse_data()
{
    QTest::addColumn<QByteArray>("copyBefore");  // null: no copy of that name in the folder yet
    QTest::addColumn<QString>("chosen");         // "": dialog cancelled; "outside"; "copy": the copy itself
    QTest::addColumn<int>("answer");             // -1: no question; 0: No; 1: Yes
    QTest::addColumn<QByteArray>("copyAfter");
    QTest::addColumn<QString>("slotName");

    const QByteArray none;
    QTest::newRow("dialog cancelled") << none << "" << -1 << none << "vecchio.pdf";
    QTest::newRow("new file is copied") << none << "outside" << -1 << QByteArray("scelto") << "certificato.pdf";
    // Answering No refuses only the copying: the slot still takes the name, which now refers to
    // the older file in the folder.
    QTest::newRow("existing name, No keeps the old copy")
        << QByteArray("copia") << "outside" << 0 << QByteArray("copia") << "certificato.pdf";
    QTest::newRow("existing name, Yes replaces it")
        << QByteArray("copia") << "outside" << 1 << QByteArray("scelto") << "certificato.pdf";
    // Source and target are the same file here. Deleting the target before copying would lose the
    // document, so the bytes must survive a Yes.
    QTest::newRow("the very copy, Yes leaves it")
        << QByteArray("copia") << "copy" << 1 << QByteArray("copia") << "certificato.pdf";
}

void tst_Attachments::browse()
{
    QFETCH(QByteArray, copyBefore);
    QFETCH(QString, chosen);
    QFETCH(int, answer);
    QFETCH(QByteArray, copyAfter);
    QFETCH(QString, slotName);

    EditorFixture f;
    setSlots(f,
             {QString(), QString(), QStringLiteral("vecchio.pdf"), QStringLiteral("Scansione"), QString(), QString()});
    // The copy and the outside file share one name but differ in content, "copia" against
    // "scelto", so the bytes show which of them survived.
    const QString copy = folder(f) + QStringLiteral("certificato.pdf");
    if (!copyBefore.isNull()) {
        QVERIFY(QDir().mkpath(folder(f)));
        TestFiles::write(copy, copyBefore);
    }
    QTemporaryDir elsewhere;
    const QString outside = elsewhere.filePath(QStringLiteral("certificato.pdf"));
    TestFiles::write(outside, "scelto");

    // A null path stands for a cancelled dialog.
    f.dialogs.expectOpenFile(chosen.isEmpty() ? QString() : chosen == u"copy"_qs ? copy : outside);
    if (answer >= 0)
        f.dialogs.expectQuestion(Overwrite, answer == 1);

    whileOpen(f, [&](frmAllegaCartella *w) {
        button(w, "btnSfoglia02")->click();
        QCOMPARE(edit(w, "txtFile02")->text(), slotName);
        // Holds in every row, since the slot keeps "vecchio.pdf" on cancel and takes the new name
        // otherwise.
        QVERIFY(button(w, "btnApri02")->isEnabled());
        button(w, "btnApplica")->click();
        QVERIFY(!w->isVisible());
    });
    VERIFY_DIALOGS(f.dialogs);
    QCOMPARE(f.dialogs.shown().first().text, Browse);
    // The folder may appear only when a file was chosen or the test made it; a cancelled dialog in
    // a fresh program folder leaves none behind.
    QCOMPARE(QFileInfo::exists(folder(f)), !chosen.isEmpty() || !copyBefore.isNull());
    QCOMPARE(TestFiles::read(copy), copyAfter);
    QCOMPARE(TestFiles::read(outside), QByteArray("scelto"));
    // Only the name in slot 2 may change: its description "Scansione" and the two empty slots come
    // back untouched.
    QCOMPARE(editorSlots(f),
             (QStringList{QString(), QString(), slotName, QStringLiteral("Scansione"), QString(), QString()}));
}

void tst_Attachments::cancelAfterBrowseKeepsCopyNotCard()
{
    EditorFixture f;
    const QStringList stored{
        QStringLiteral("vecchio.pdf"), QStringLiteral("Vecchio"), QString(), QString(), QString(), QString()};
    setSlots(f, stored);
    QTemporaryDir elsewhere;
    const QString chosen = elsewhere.filePath(QStringLiteral("perizia.jpg"));
    TestFiles::write(chosen, "perizia");
    f.dialogs.expectOpenFile(chosen);

    whileOpen(f, [](frmAllegaCartella *w) {
        button(w, "btnSfoglia01")->click();
        edit(w, "txtDesc01")->setText(QStringLiteral("Perizia"));
        button(w, "btnAnnulla")->click();
    });
    VERIFY_DIALOGS(f.dialogs);
    QCOMPARE(TestFiles::read(folder(f) + QStringLiteral("perizia.jpg")), QByteArray("perizia"));
    QCOMPARE(editorSlots(f), stored);
}

void tst_Attachments::eraserThenApply()
{
    EditorFixture f;
    setSlots(f, {QStringLiteral("a.pdf"), QStringLiteral("Primo"), QStringLiteral("b.pdf"), QStringLiteral("Secondo"),
                 QStringLiteral("c.pdf"), QString()});
    QVERIFY(QDir().mkpath(folder(f)));
    TestFiles::write(folder(f) + QStringLiteral("b.pdf"), "secondo");

    whileOpen(f, [](frmAllegaCartella *w) {
        button(w, "imgCancella02")->click();
        QCOMPARE(edit(w, "txtFile02")->text(), QString());
        // The eraser clears the name alone; the description stays and is applied with the empty
        // name.
        QCOMPARE(edit(w, "txtDesc02")->text(), QStringLiteral("Secondo"));
        QVERIFY(!button(w, "btnApri02")->isEnabled());
        // No a.pdf was written to the folder, so the button depends on the slot having a name and
        // not on the file being there.
        QVERIFY(button(w, "btnApri01")->isEnabled());
        // Applying trims the ends but keeps inner blanks, so the editor receives "Terzo, con
        // spazi".
        edit(w, "txtDesc03")->setText(QStringLiteral("  Terzo, con spazi  "));
        button(w, "btnApplica")->click();
    });
    QCOMPARE(editorSlots(f),
             (QStringList{QStringLiteral("a.pdf"), QStringLiteral("Primo"), QString(), QStringLiteral("Secondo"),
                          QStringLiteral("c.pdf"), QStringLiteral("Terzo, con spazi")}));
    // The eraser forgets the name, never the copy.
    QCOMPARE(TestFiles::read(folder(f) + QStringLiteral("b.pdf")), QByteArray("secondo"));
    VERIFY_DIALOGS(f.dialogs);
}

void tst_Attachments::openHandsThePathToTheShell()
{
    // Neither file is created. The blanks around the first name are trimmed, while the one inside
    // "certificato 1.pdf" must reach the shell unchanged.
    EditorFixture f;
    setSlots(f, {QString(), QString(), QStringLiteral(" certificato 1.pdf "), QString(), QStringLiteral("manca.pdf"),
                 QString()});
    whileOpen(f, [](frmAllegaCartella *w) {
        button(w, "btnApri02")->click();
        // A missing copy is still the shell's to report.
        button(w, "btnApri03")->click();
    });
    QCOMPARE(f.shell.targets,
             (QStringList{folder(f) + QStringLiteral("certificato 1.pdf"), folder(f) + QStringLiteral("manca.pdf")}));
    VERIFY_DIALOGS(f.dialogs);
}

// These names point somewhere other than a plain file directly in the documents folder: four by
// their spelling, and "fuga.pdf" only through the link that the test creates.
void tst_Attachments::hostileStoredNames_data()
{
    QTest::addColumn<QString>("stored");
    QTest::newRow("up a folder") << "../x";
    QTest::newRow("absolute") << "/etc/passwd";
    QTest::newRow("sub-folder") << "a/b";
    QTest::newRow("drive") << "C:\\x";
    QTest::newRow("link out of the folder") << "fuga.pdf";
}

void tst_Attachments::hostileStoredNames()
{
    QFETCH(QString, stored);

    EditorFixture f;
    // The file a/b really exists, so that row shows a sub-folder name being refused even when
    // there is something to open.
    QVERIFY(QDir().mkpath(folder(f) + QStringLiteral("a")));
    TestFiles::write(folder(f) + QStringLiteral("a/b"), "nascosto");
    QVERIFY(QFile::link(f.archivePath(), folder(f) + QStringLiteral("fuga.pdf")));
    setSlots(f, {stored, QStringLiteral("Ostile"), QString(), QString(), QString(), QString()});
    whileOpen(f, [](frmAllegaCartella *w) {
        // The button is enabled for any name that is not empty; the refusal comes on the click,
        // which leaves the shell's target list empty.
        QVERIFY(button(w, "btnApri01")->isEnabled());
        button(w, "btnApri01")->click();
        button(w, "btnAnnulla")->click();
    });
    QCOMPARE(f.shell.targets, QStringList());
    VERIFY_DIALOGS(f.dialogs);
}

void tst_Attachments::browsedNameLinkedOutCopiesNothing()
{
    // A file chosen under the name of a link that leads out of the folder
    // asks nothing and writes nothing through the link.
    EditorFixture f;
    f.writeArchive(1);
    // The link leads to the archive, so a copy written through it would replace the card's bytes
    // with "sovrascritto". Comparing the whole file before and after would reveal that.
    const QByteArray archive = f.archiveBytes();
    QVERIFY(QDir().mkpath(folder(f)));
    QVERIFY(QFile::link(f.archivePath(), folder(f) + QStringLiteral("fuga.pdf")));
    QTemporaryDir elsewhere;
    const QString chosen = elsewhere.filePath(QStringLiteral("fuga.pdf"));
    TestFiles::write(chosen, "sovrascritto");
    f.dialogs.expectOpenFile(chosen);

    whileOpen(f, [](frmAllegaCartella *w) { button(w, "btnSfoglia01")->click(); });
    VERIFY_DIALOGS(f.dialogs);
    QCOMPARE(f.archiveBytes(), archive);
    // The link must also still be a link, not replaced by a regular copy of the chosen file.
    QVERIFY(QFileInfo(folder(f) + QStringLiteral("fuga.pdf")).isSymLink());
}

// The tag decides whether Applica may write to the editor. The last row shows that blanks around
// "cartoline" do not matter for that decision.
void tst_Attachments::applyOnlyForTheEditorsTag_data()
{
    QTest::addColumn<QString>("tag");
    QTest::addColumn<bool>("applied");
    QTest::newRow("design text") << "lblMemory" << false;
    QTest::newRow("another caller") << "avvio" << false;
    QTest::newRow("the editor, with blanks") << " cartoline " << true;
}

void tst_Attachments::applyOnlyForTheEditorsTag()
{
    QFETCH(QString, tag);
    QFETCH(bool, applied);

    EditorFixture f;
    setSlots(f, {QStringLiteral("a.pdf"), QStringLiteral("Primo"), QString(), QString(), QString(), QString()});
    // Built directly instead of through showFor, which leaves the test free to choose the tag, and
    // shown without a nested event loop. The window has the editor as parent but lives on the
    // stack; being declared after f, it is destroyed first and the editor never tries to delete
    // it.
    frmAllegaCartella window(f.context, *f.editor, f.editor.get());
    // For the "lblMemory" row no tag is set, so the next check proves that this is the tag a new
    // window starts with.
    if (tag != u"lblMemory"_qs)
        window.setCallerTag(tag);
    // The tag is returned as it was given, blanks included.
    QCOMPARE(window.callerTag(), tag);
    window.takeSlotsFromEditor();
    window.show();
    edit(&window, "txtDesc01")->setText(QStringLiteral("Cambiata"));
    button(&window, "btnApplica")->click();
    // A refused Applica leaves the window open and the editor's description at "Primo"; an
    // accepted one closes the window and writes "Cambiata".
    QCOMPARE(window.isVisible(), !applied);
    QCOMPARE(f.editor->fieldText(TScheda::Desc01), applied ? QStringLiteral("Cambiata") : QStringLiteral("Primo"));
}

void tst_Attachments::attachThreeOpenThemRemoveOne()
{
    EditorFixture f;
    QTemporaryDir scans;
    const QStringList files{QStringLiteral("certificato.pdf"), QStringLiteral("fronte.jpg"),
                            QStringLiteral("retro.jpg")};
    // Each scan contains its own name as text, so a document copied under another's name would
    // show up later. The open dialogs are scripted in the order in which the three slots browse.
    for (const QString &file : files) {
        TestFiles::write(scans.filePath(file), file.toUtf8());
        f.dialogs.expectOpenFile(scans.filePath(file));
    }
    whileOpen(f, [](frmAllegaCartella *w) {
        for (const char *n : {"01", "02", "03"}) {
            // The joined name is a temporary that lives until the end of the whole statement, so
            // constData() stays valid during the call.
            button(w, (QByteArray("btnSfoglia") + n).constData())->click();
            edit(w, (QByteArray("txtDesc") + n).constData())->setText(QStringLiteral("Documento ") + QLatin1String(n));
        }
        button(w, "btnApplica")->click();
    });
    f.fillRequired();
    f.dialogs.expectNotice(Dialogs::Icon::Information, InsertedNotice);
    f.click("cmdSalva");
    VERIFY_DIALOGS(f.dialogs);
    QCOMPARE(f.storedCard(1).text(TScheda::File03), QStringLiteral("retro.jpg"));

    // Another day: the card is shown again, its documents opened, one removed.
    f.editor->ClearEditor();
    f.dialogs.reset();
    // Clearing the editor and then recalling the first card makes the texts come from the archive,
    // so the second half tests what was stored and not what was left on screen.
    f.click("cmdPrimo");
    whileOpen(f, [](frmAllegaCartella *w) {
        for (const char *n : {"01", "02", "03"})
            button(w, (QByteArray("btnApri") + n).constData())->click();
        button(w, "imgCancella02")->click();
        button(w, "btnApplica")->click();
    });
    QStringList opened;
    for (const QString &file : files) {
        opened << folder(f) + file;
        QCOMPARE(TestFiles::read(folder(f) + file), file.toUtf8());
    }
    // Only the three Apri clicks reach the shell, in slot order; browsing, applying and saving
    // open nothing.
    QCOMPARE(f.shell.targets, opened);
    // The card now comes from the archive, so saving changes the existing record and gives the
    // notice for changes, not the one for insertion.
    f.dialogs.expectNotice(Dialogs::Icon::Information, SavedNotice);
    f.click("cmdSalva");
    VERIFY_DIALOGS(f.dialogs);
    const TScheda stored = f.storedCard(1);
    QCOMPARE(stored.text(TScheda::File01), QStringLiteral("certificato.pdf"));
    // Removing the second document leaves a gap: the third stays in slot 3, and the description
    // "Documento 02" outlives its file name.
    QCOMPARE(stored.text(TScheda::File02), QString());
    QCOMPARE(stored.text(TScheda::Desc02), QStringLiteral("Documento 02"));
    QCOMPARE(stored.text(TScheda::File03), QStringLiteral("retro.jpg"));
    QCOMPARE(stored.text(TScheda::Desc03), QStringLiteral("Documento 03"));
}

// Names are adapted when the file is chosen, without a question: a letter loses its accent if the
// archive cannot hold it, and a character with no such letter becomes an underscore. Descriptions
// are adapted on saving, after a question, with a question mark instead.
void tst_Attachments::namesTheArchiveCannotHold_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("alreadyThere");  // a copy in the folder before, or ""
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("storedDescription");
    QTest::addColumn<QString>("question");

    const QString a251 = QString(251, u'a');
    QTest::newRow("Polish, Czech and Hungarian letters")
        << QString::fromUtf8("banconota_Łódź_čő.txt") << "Perizia"
        << "" << QString::fromUtf8("banconota_Lódz_co.txt") << "Perizia"
        << "";
    QTest::newRow("Japanese name") << QString::fromUtf8("banconota_東京.txt") << ""
                                   << ""
                                   << "banconota___.txt"
                                   << ""
                                   << "";
    // Stored names hold at most 250 characters. The cut is taken from the stem, so 246 letters and
    // the four characters of ".pdf" remain.
    QTest::newRow("255 characters, the extension kept") << a251 + ".pdf"
                                                        << ""
                                                        << "" << QString(246, u'a') + ".pdf"
                                                        << ""
                                                        << "";
    // The chosen name differs from the file already there and only its adapted form collides. The
    // copy therefore gets " (2)" instead of the question about overwriting.
    QTest::newRow("its stored name taken already")
        << QString::fromUtf8("Łódź.txt") << "" << QString::fromUtf8("Lódz.txt") << QString::fromUtf8("Lódz (2).txt")
        << ""
        << "";
    // The suffix counts towards the limit as well: 242 letters, four characters of " (2)" and four
    // of ".pdf" make 250 again.
    QTest::newRow("255 characters, its cut name taken")
        << a251 + ".pdf"
        << "" << QString(246, u'a') + ".pdf" << QString(242, u'a') + " (2).pdf"
        << ""
        << "";
    // The name has 252 characters. Cutting it at 250 would leave a blank at the end, which is
    // dropped too, so 249 letters remain.
    QTest::newRow("long name without an extension, cut at a blank") << QString(249, u'a') + " bc"
                                                                    << ""
                                                                    << "" << QString(249, u'a') << ""
                                                                    << "";
    QTest::newRow("description with an arrow and Japanese")
        << "ricevuta.pdf" << QString::fromUtf8("Ricevuta → Tokyo 東京") << ""
        << "ricevuta.pdf"
        << "Ricevuta ? Tokyo ??" << DescriptionQuestion;
}

// Whatever name the chosen file has, the card stores the very name of the
// copy, so that Apri finds it after the card is saved and shown again.
void tst_Attachments::namesTheArchiveCannotHold()
{
    QFETCH(QString, chosen);
    QFETCH(QString, description);
    QFETCH(QString, alreadyThere);
    QFETCH(QString, stored);
    QFETCH(QString, storedDescription);
    QFETCH(QString, question);

    EditorFixture f;
    if (!alreadyThere.isEmpty()) {
        QVERIFY(QDir().mkpath(folder(f)));
        TestFiles::write(folder(f) + alreadyThere, "altro documento");
    }
    QTemporaryDir scans;
    TestFiles::write(scans.filePath(chosen), "scelto");
    f.dialogs.expectOpenFile(scans.filePath(chosen));
    whileOpen(f, [&](frmAllegaCartella *w) {
        button(w, "btnSfoglia01")->click();
        // The slot shows the adapted name straight after browsing, before the card is saved.
        QCOMPARE(edit(w, "txtFile01")->text(), stored);
        edit(w, "txtDesc01")->setText(description);
        button(w, "btnApplica")->click();
    });
    f.fillRequired();
    // The question is scripted before the notice because saving asks first and confirms
    // afterwards; `true` answers Yes.
    if (!question.isEmpty())
        f.dialogs.expectQuestion(question, true);
    f.dialogs.expectNotice(Dialogs::Icon::Information, InsertedNotice);
    f.click("cmdSalva");
    VERIFY_DIALOGS(f.dialogs);

    const TScheda card = f.storedCard(1);
    QCOMPARE(card.text(TScheda::File01), stored);
    QCOMPARE(card.text(TScheda::Desc01), storedDescription);
    // The editor shows what the archive holds.
    QCOMPARE(f.editor->fieldText(TScheda::Desc01), storedDescription);
    QCOMPARE(TestFiles::read(folder(f) + stored), QByteArray("scelto"));
    if (!alreadyThere.isEmpty())
        QCOMPARE(TestFiles::read(folder(f) + alreadyThere), QByteArray("altro documento"));
    // The exact count shows that no second copy was left under the original name: one file, or two
    // when another document was there before.
    QCOMPARE(QDir(folder(f)).entryList(QDir::Files).size(), alreadyThere.isEmpty() ? 1 : 2);

    f.editor->ClearEditor();
    f.click("cmdPrimo");
    whileOpen(f, [](frmAllegaCartella *w) { button(w, "btnApri01")->click(); });
    // After the round trip through the archive, Apri must build the path of the file that was
    // actually written.
    QCOMPARE(f.shell.targets, QStringList{folder(f) + stored});
    VERIFY_DIALOGS(f.dialogs);
}

// The tests use widgets, so the main function made here creates a QApplication. The moc file has
// to be included below because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(tst_Attachments)
#include "tst_attachments.moc"
