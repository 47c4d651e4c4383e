/*
 * Exercises the editor's commands against archive files and photos on disk: moving between cards,
 * starting a new one, meeting an archive that cannot be opened, closing, and passing toolbar
 * commands on as signals. A typical test writes numbered cards, clicks a button by object name and
 * compares the screen with the same fixtureCard that was written. An expected notice is announced
 * before the click that raises it, and VERIFY_DIALOGS follows the click. Several tests also look
 * at the archive file afterwards, since these commands must not add cards to it.
 */
#include "EditorFixture.h"

#include <QDir>
#include <QSignalSpy>

namespace {
// Typed into a field before a command. If it is still there afterwards, the card was not read
// again.
const QString Unsaved = QStringLiteral("modifica non salvata");

// RGB32 has no transparency, which JPEG could not store anyway. A new QImage has undefined
// contents until it is filled.
QImage filled(QSize size, Qt::GlobalColor color)
{
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(color);
    return picture;
}

// Saving an image does not create folders, so the parent path is made first. On failure QVERIFY
// records it and returns from this helper only; the calling test goes on.
void writePhoto(const QString &path, const QImage &picture)
{
    QVERIFY(QDir().mkpath(QFileInfo(path).path()));
    QVERIFY(picture.save(path, "JPEG"));
}

// JPEG does not keep colours exactly, so each channel may be off by up to 11: a red of 254 matches
// 255, while 243 does not. The centre is read because it lies far from the edges.
bool sameColourNear(const QImage &picture, QColor expected)
{
    const QColor c = picture.pixelColor(picture.width() / 2, picture.height() / 2);
    return qAbs(c.red() - expected.red()) < 12 && qAbs(c.green() - expected.green()) < 12
           && qAbs(c.blue() - expected.blue()) < 12;
}
}  // namespace

// Each test function builds its own editor and writes the files it needs, so any of them can be
// run alone.
class tst_EditorNavigation : public QObject {
    Q_OBJECT
private slots:
    void navigation_data();
    void navigation();
    void cardShownWhole();
    void flagNeitherYesNorNoLeavesCheckBox();
    void deletedArchiveIsRecreatedEmpty();
    void accessFailure_data();
    void accessFailure();
    void photosOnShow_data();
    void photosOnShow();
    void newCardClearsEverythingButTheName();
    void showingStartsOnNewCard();
    void closing();
    void toolbarCommandsOfOtherWindows_data();
    void toolbarCommandsOfOtherWindows();
};

// The number on the label and the card read are separate results. On card 3 of 3, next gives
// number 3 with shown 0, because nothing is read and the edits stay. Last gives 3 and 3, because
// the card is read again and the edits are lost.
void tst_EditorNavigation::navigation_data()
{
    QTest::addColumn<int>("cards");
    QTest::addColumn<int>("start");  // card on screen; 0 for a new card
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("number");  // lblPosizione afterwards
    QTest::addColumn<int>("shown");       // card read and shown; 0 when the screen stays as it was
    QTest::addColumn<bool>("emptyNotice");

    const char *commands[] = {"cmdPrimo", "cmdIndietro", "cmdAvanti", "cmdUltimo"};
    for (const char *c : commands)
        QTest::addRow("empty archive, new card, %s", c) << 0 << 0 << c << "" << 0 << true;
    // The archive is empty although a card is on the screen, as when the file was emptied in the
    // meantime. The typed text stays in all four cases.
    QTest::newRow("empty archive on card 3, first") << 0 << 3 << "cmdPrimo"
                                                    << "3" << 0 << true;
    QTest::newRow("empty archive on card 3, previous") << 0 << 3 << "cmdIndietro"
                                                       << "3" << 0 << true;
    // Of the four commands, only next takes the number off the label; the others leave the 3
    // there.
    QTest::newRow("empty archive on card 3, next empties number") << 0 << 3 << "cmdAvanti"
                                                                  << "" << 0 << true;
    QTest::newRow("empty archive on card 3, last") << 0 << 3 << "cmdUltimo"
                                                   << "3" << 0 << true;

    // A new card has no number to count from, so previous and next both go to card 1, like first.
    QTest::newRow("new card, first") << 3 << 0 << "cmdPrimo"
                                     << "1" << 1 << false;
    QTest::newRow("new card, previous") << 3 << 0 << "cmdIndietro"
                                        << "1" << 1 << false;
    QTest::newRow("new card, next") << 3 << 0 << "cmdAvanti"
                                    << "1" << 1 << false;
    QTest::newRow("new card, last") << 3 << 0 << "cmdUltimo"
                                    << "3" << 3 << false;

    // At the ends of the archive, first and last still read the card again, while previous on card
    // 1 and next on the last card do nothing.
    QTest::newRow("card 1, first reads again") << 3 << 1 << "cmdPrimo"
                                               << "1" << 1 << false;
    QTest::newRow("card 1, previous keeps changes") << 3 << 1 << "cmdIndietro"
                                                    << "1" << 0 << false;
    QTest::newRow("card 1, next") << 3 << 1 << "cmdAvanti"
                                  << "2" << 2 << false;
    // The single card is both first and last, so next has nowhere to go and must not start a new
    // card.
    QTest::newRow("card 1 of 1, next does nothing") << 1 << 1 << "cmdAvanti"
                                                    << "1" << 0 << false;
    QTest::newRow("card 1, last") << 3 << 1 << "cmdUltimo"
                                  << "3" << 3 << false;

    QTest::newRow("card 2, previous") << 3 << 2 << "cmdIndietro"
                                      << "1" << 1 << false;
    // From card 5 of 9 the four commands lead to 1, 4, 6 and 9, all different, so no command can
    // pass by doing another's work.
    QTest::newRow("card 5 of 9, first") << 9 << 5 << "cmdPrimo"
                                        << "1" << 1 << false;
    QTest::newRow("card 5 of 9, previous") << 9 << 5 << "cmdIndietro"
                                           << "4" << 4 << false;
    QTest::newRow("card 5 of 9, next") << 9 << 5 << "cmdAvanti"
                                       << "6" << 6 << false;
    QTest::newRow("card 5 of 9, last") << 9 << 5 << "cmdUltimo"
                                       << "9" << 9 << false;

    QTest::newRow("last card, first") << 3 << 3 << "cmdPrimo"
                                      << "1" << 1 << false;
    QTest::newRow("last card, previous") << 3 << 3 << "cmdIndietro"
                                         << "2" << 2 << false;
    QTest::newRow("last card, next keeps changes") << 3 << 3 << "cmdAvanti"
                                                   << "3" << 0 << false;
    QTest::newRow("last card, last reads again") << 3 << 3 << "cmdUltimo"
                                                 << "3" << 3 << false;
}

void tst_EditorNavigation::navigation()
{
    QFETCH(int, cards);
    QFETCH(int, start);
    QFETCH(QString, command);
    QFETCH(QString, number);
    QFETCH(int, shown);
    QFETCH(bool, emptyNotice);

    EditorFixture f;
    f.writeArchive(cards);
    // With start 0 the editor is left as it opened, on a new card.
    if (start > 0)
        f.editor->showRecord(fixtureCard(start), start);
    // Set after showRecord, which would overwrite it.
    f.field(TScheda::Note)->setText(Unsaved);
    // Read from the screen and not from fixtureCard, because a new card has no stored card to
    // compare with.
    const QString before = f.field(TScheda::Denominazione)->text();
    if (emptyNotice)
        f.dialogs.expectNotice(Dialogs::Icon::Information, EmptyArchiveNotice);

    f.click(qPrintable(command));

    VERIFY_DIALOGS(f.dialogs);
    QCOMPARE(f.number(), number);
    if (shown > 0) {
        QCOMPARE(f.field(TScheda::Denominazione)->text(), fixtureCard(shown).text(TScheda::Denominazione));
        QCOMPARE(f.field(TScheda::Note)->text(), fixtureCard(shown).text(TScheda::Note));
    } else {
        QCOMPARE(f.field(TScheda::Denominazione)->text(), before);
        QCOMPARE(f.field(TScheda::Note)->text(), Unsaved);
    }
    // Moving about must not add or drop a card, whether or not there are unsaved changes: three
    // cards stay three records, and an empty archive stays at 0 bytes.
    QCOMPARE(f.archiveBytes().size(), cards * TScheda::RecordSize);
}

// Two cards are used because their sale flags differ: going from card 2 to card 1 shows the check
// box off and then on.
void tst_EditorNavigation::cardShownWhole()
{
    EditorFixture f;
    f.writeArchive(2);
    f.click("cmdUltimo");

    const TScheda stored = fixtureCard(2);
    for (int i = 0; i < TScheda::TextFieldCount; ++i)
        QCOMPARE(f.field(TScheda::Field(i))->text(), stored.text(TScheda::Field(i)));
    QVERIFY(!f.child<QCheckBox>(QStringLiteral("chkInVendita"))->isChecked());
    // The attachment fields lie next to each other in the record, and each is shown in a label
    // named "lbl" plus the field's name. Renaming a field or a label breaks this link.
    for (int i = TScheda::File01; i <= TScheda::Desc03; ++i) {
        const QString name = QStringLiteral("lbl") + QString::fromLatin1(TScheda::Fields[i].name);
        QCOMPARE(f.child<QLabel>(name)->text(), stored.text(TScheda::Field(i)));
    }
    f.click("cmdPrimo");
    QVERIFY(f.child<QCheckBox>(QStringLiteral("chkInVendita"))->isChecked());
    VERIFY_DIALOGS(f.dialogs);
}

void tst_EditorNavigation::flagNeitherYesNorNoLeavesCheckBox()
{
    EditorFixture f;
    auto *check = f.child<QCheckBox>(QStringLiteral("chkInVendita"));
    TScheda card = fixtureCard(1);
    QByteArray bytes = card.bytes();
    // The byte at the field's offset holds the length of its text, so 0 makes the flag read as
    // empty whatever follows.
    bytes[TScheda::field(TScheda::InVendita).offset] = 0;  // flag of length 0
    // Both starting states are needed: with one alone, a box left as it was could not be told from
    // a box set to that value.
    for (bool before : {true, false}) {
        check->setChecked(before);
        f.editor->showRecord(TScheda(bytes), 1);
        QCOMPARE(check->isChecked(), before);
    }
}

// The file disappears between two commands. The next command creates it again with no cards and
// reports an empty archive, not an access error. The number is then cleared, as for next on any
// empty archive.
void tst_EditorNavigation::deletedArchiveIsRecreatedEmpty()
{
    EditorFixture f;
    f.writeArchive(3);
    f.click("cmdAvanti");
    QCOMPARE(f.number(), QStringLiteral("1"));
    QVERIFY(QFile::remove(f.archivePath()));

    f.dialogs.expectNotice(Dialogs::Icon::Information, EmptyArchiveNotice);
    f.click("cmdAvanti");

    VERIFY_DIALOGS(f.dialogs);
    QVERIFY(QFile::exists(f.archivePath()));
    QCOMPARE(QFileInfo(f.archivePath()).size(), 0);
    QCOMPARE(f.number(), QString());
}

// The four moves and the save all have to open the archive, so each is tried with both kinds of
// bad path.
void tst_EditorNavigation::accessFailure_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("tooLong");  // else a folder that does not exist

    for (const char *c : {"cmdPrimo", "cmdIndietro", "cmdAvanti", "cmdUltimo", "cmdSalva"}) {
        QTest::addRow("missing folder, %s", c) << c << false;
        QTest::addRow("path of 260 characters, %s", c) << c << true;
    }
}

// Card 2 of a good archive is put on the screen before the path is changed. This lets the test see
// that a failed command leaves the number and the unsaved text as they were and creates no file.
void tst_EditorNavigation::accessFailure()
{
    QFETCH(QString, command);
    QFETCH(bool, tooLong);

    EditorFixture f;
    f.writeArchive(3);
    f.showStored(2);
    // Needed for the save rows, where the only message expected is the one about access.
    f.fillRequired();
    f.field(TScheda::Note)->setText(Unsaved);
    // The folder has to be missing, not just the file: a missing file in an existing folder is
    // simply created.
    QString path = f.context.programFolder + QStringLiteral("mancante/Europa.nmt");
    if (tooLong) {
        // The folder does exist here, so the length alone makes the access fail. If the path up to
        // the slash has 230 characters, 26 letters and the four of ".nmt" bring it to 260. The
        // program folder may take up at most 55 characters, or the size check below stops the
        // test.
        const QString folder = f.context.programFolder + QString(200, QLatin1Char('c'));
        QVERIFY(QDir().mkpath(folder));
        path = folder + QLatin1Char('/');
        path += QString(260 - path.size() - 4, QLatin1Char('a')) + QStringLiteral(".nmt");
        QCOMPARE(path.size(), 260);
    }
    f.editor->setArchive(path, QStringLiteral("Europa"));

    f.dialogs.expectNotice(Dialogs::Icon::Error, AccessMessage);
    f.click(qPrintable(command));

    VERIFY_DIALOGS(f.dialogs);
    QCOMPARE(f.number(), QStringLiteral("2"));
    QCOMPARE(f.field(TScheda::Note)->text(), Unsaved);
    QVERIFY(!QFile::exists(path));
    QVERIFY(QDir(CardPhotos::folder(f.context.programFolder)).isEmpty());
}

// The photos count as a pair, so a row with only one of them expects the same blank slots as the
// row with none.
void tst_EditorNavigation::photosOnShow_data()
{
    QTest::addColumn<bool>("front");
    QTest::addColumn<bool>("back");

    QTest::newRow("both photos") << true << true;
    QTest::newRow("front missing") << false << true;
    QTest::newRow("back missing") << true << false;
    QTest::newRow("no photo folder") << false << false;
}

void tst_EditorNavigation::photosOnShow()
{
    QFETCH(bool, front);
    QFETCH(bool, back);

    EditorFixture f;
    f.writeArchive(2);
    const QString folder = f.context.programFolder;
    // The front is wide and the back is tall, so that one is limited by the width of its slot and
    // the other by the height.
    if (front)
        writePhoto(CardPhotos::frontPath(folder, QStringLiteral("Europa"), QStringLiteral("2")),
                   filled(QSize(600, 300), Qt::red));
    if (back)
        writePhoto(CardPhotos::backPath(folder, QStringLiteral("Europa"), QStringLiteral("2")),
                   filled(QSize(200, 400), Qt::blue));
    // Photos of another card must not be taken for card 2.
    writePhoto(CardPhotos::frontPath(folder, QStringLiteral("Europa"), QStringLiteral("1")),
               filled(QSize(50, 50), Qt::green));

    f.click("cmdUltimo");

    QCOMPARE(f.field(TScheda::Denominazione)->text(), QStringLiteral("Banconota 2"));
    QCOMPARE(f.number(), QStringLiteral("2"));
    QVERIFY(QDir(CardPhotos::folder(folder)).exists());
    const QImage shownFront = f.slot("imgFoto")->picture();
    const QImage shownBack = f.slot("imgFoto02")->picture();
    // The slots are 366 by 260. For the front, 366 / 600 = 0.61 gives 366 by 183; for the back,
    // 260 / 400 = 0.65 gives 130 by 260. Both keep their proportions.
    if (front && back) {
        // Shown as decoded at the slot's size; whole where the picture is asked for.
        QCOMPARE(shownFront.size(), QSize(366, 183));
        QVERIFY(sameColourNear(shownFront, Qt::red));
        QCOMPARE(f.editor->photo(frmCartoline::PhotoSide::Front).size(), QSize(600, 300));
        QCOMPARE(shownBack.size(), QSize(130, 260));
        QVERIFY(sameColourNear(shownBack, Qt::blue));
    } else {
        // Each side is compared with its own blank picture, including the side whose photo does
        // exist.
        QCOMPARE(shownFront, f.slot("imgBianco")->picture());
        QCOMPARE(shownBack, f.slot("imgBianco02")->picture());
    }
    VERIFY_DIALOGS(f.dialogs);
}

void tst_EditorNavigation::newCardClearsEverythingButTheName()
{
    EditorFixture f;
    f.writeArchive(4);
    writePhoto(CardPhotos::frontPath(f.context.programFolder, QStringLiteral("Europa"), QStringLiteral("4")),
               filled(QSize(60, 30), Qt::red));
    writePhoto(CardPhotos::backPath(f.context.programFolder, QStringLiteral("Europa"), QStringLiteral("4")),
               filled(QSize(60, 30), Qt::red));
    f.click("cmdUltimo");
    // Shows that there is a photo to clear. At 60 by 30 it is smaller than the slot and keeps its
    // size: photos are reduced to fit but not enlarged.
    QCOMPARE(f.slot("imgFoto")->picture().size(), QSize(60, 30));
    // The focus is put elsewhere first, so that its move to the first entry field can be seen.
    f.field(TScheda::Note)->setFocus();

    f.click("cmdNuovo");

    // The value field starts at zero where the other fields start empty.
    for (int i = 0; i < TScheda::TextFieldCount; ++i)
        QCOMPARE(f.field(TScheda::Field(i))->text(), i == TScheda::Valore ? QStringLiteral("0,00") : QString());
    QVERIFY(!f.child<QCheckBox>(QStringLiteral("chkInVendita"))->isChecked());
    for (int i = TScheda::File01; i <= TScheda::Desc03; ++i)
        QCOMPARE(f.child<QLabel>(QStringLiteral("lbl") + QString::fromLatin1(TScheda::Fields[i].name))->text(),
                 QString());
    QCOMPARE(f.number(), QString());
    QCOMPARE(f.slot("imgFoto")->picture(), f.slot("imgBianco")->picture());
    QCOMPARE(f.slot("imgFoto02")->picture(), f.slot("imgBianco02")->picture());
    QCOMPARE(f.slot("imgBianco")->picture().size(), QSize(366, 260));
    // Retries while events are processed, because the focus may arrive only after the click has
    // returned.
    QTRY_COMPARE(QApplication::focusWidget(), f.field(TScheda::Denominazione));
    // The new card belongs to the same archive, so the name must stay both in the editor and on
    // its label.
    QCOMPARE(f.editor->archiveName(), QStringLiteral("Europa"));
    QCOMPARE(f.child<QLabel>(QStringLiteral("lblNome"))->text(), QStringLiteral("Europa"));
    VERIFY_DIALOGS(f.dialogs);
}

// A window hidden on card 3 must not come back with that card. Each time it is shown it starts on
// a new card, here for another archive whose file does not exist yet, and no notice appears.
void tst_EditorNavigation::showingStartsOnNewCard()
{
    EditorFixture f;
    f.writeArchive(3);
    QCOMPARE(f.field(TScheda::Valore)->text(), QStringLiteral("0,00"));
    QCOMPARE(f.number(), QString());
    f.click("cmdUltimo");
    f.editor->hide();
    f.editor->setArchive(f.context.programFolder + QStringLiteral("Asia.nmt"), QStringLiteral("Asia"));
    f.editor->show();

    QCOMPARE(f.number(), QString());
    QCOMPARE(f.field(TScheda::Denominazione)->text(), QString());
    QCOMPARE(f.field(TScheda::Valore)->text(), QStringLiteral("0,00"));
    QCOMPARE(f.editor->archivePath(), f.context.programFolder + QStringLiteral("Asia.nmt"));
    VERIFY_DIALOGS(f.dialogs);
}

// The button and the title bar must each emit closed exactly once. The same spy counts both, so it
// reaches 2. Closing only hides the window: the object lives on and can be shown again.
void tst_EditorNavigation::closing()
{
    EditorFixture f;
    f.writeArchive(1);
    QSignalSpy closed(f.editor.get(), &frmCartoline::closed);

    f.click("cmdEsci");
    QCOMPARE(closed.count(), 1);
    QVERIFY(!f.editor->isVisible());

    f.editor->show();
    QVERIFY(f.editor->close());  // the title bar's close
    QCOMPARE(closed.count(), 2);
    QVERIFY(!f.editor->isVisible());
    // Closing does not save, so the archive still holds its one record.
    QCOMPARE(f.archiveBytes().size(), TScheda::RecordSize);
    VERIFY_DIALOGS(f.dialogs);
}

// SIGNAL() turns a signature into text, which lets it be a data column. It is matched only at run
// time: a misspelt name still compiles and then counts no signals.
void tst_EditorNavigation::toolbarCommandsOfOtherWindows_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QByteArray>("signal");

    QTest::newRow("search") << "cmdTrova" << QByteArray(SIGNAL(searchRequested()));
    QTest::newRow("for sale") << "cmdCercaDisponibili" << QByteArray(SIGNAL(forSaleRequested()));
    QTest::newRow("attachments") << "cmdFile" << QByteArray(SIGNAL(attachmentsRequested()));
    QTest::newRow("preview") << "cmdAnteprima" << QByteArray(SIGNAL(previewRequested()));
    QTest::newRow("print") << "cmdStampa" << QByteArray(SIGNAL(printRequested()));
    QTest::newRow("export") << "cmdEsporta" << QByteArray(SIGNAL(exportRequested()));
    QTest::newRow("slideshow") << "cmdSlideShow" << QByteArray(SIGNAL(slideshowRequested()));
    QTest::newRow("statistics") << "cmdStatistiche" << QByteArray(SIGNAL(statisticsRequested()));
    QTest::newRow("gallery") << "cmdGalleria" << QByteArray(SIGNAL(galleryRequested()));
    QTest::newRow("help") << "cmdGuida" << QByteArray(SIGNAL(helpRequested()));
}

// The editor does not carry out these commands itself but announces them with one signal each. The
// window stays open on the same card.
void tst_EditorNavigation::toolbarCommandsOfOtherWindows()
{
    QFETCH(QString, command);
    QFETCH(QByteArray, signal);

    EditorFixture f;
    f.editor->showRecord(fixtureCard(2), 2);
    QSignalSpy requested(f.editor.get(), signal.constData());
    QSignalSpy closed(f.editor.get(), &frmCartoline::closed);

    f.click(qPrintable(command));

    QCOMPARE(requested.count(), 1);
    QCOMPARE(closed.count(), 0);
    QCOMPARE(f.number(), QStringLiteral("2"));
    // No archive was written in this test, and opening a missing one would create it. Its absence
    // shows that none of these commands opened the archive.
    QVERIFY(!QFile::exists(f.archivePath()));
    VERIFY_DIALOGS(f.dialogs);
}

// The moc include has to come after the class, because the generated code needs its full
// definition.
QTEST_MAIN(tst_EditorNavigation)
#include "tst_editornavigation.moc"
