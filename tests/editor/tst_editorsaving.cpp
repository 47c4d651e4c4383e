/*
 * Drives the card editor's save button and checks the dialogs raised, the state left on screen and
 * the bytes of the archive file. A test builds its own EditorFixture, fills the fields, queues the
 * dialogs it expects on f.dialogs, clicks cmdSalva and calls VERIFY_DIALOGS before it looks at the
 * results. The expectation has to be queued before the click that raises the dialog. The archive
 * is handled as a plain run of TScheda::RecordSize records, so card n starts at (n - 1) *
 * RecordSize and raw slices can be compared.
 */
#include "EditorFixture.h"
#include "storage/ProcessFormats.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>

namespace {
// QImageReader::size() gives an invalid size for a file that is missing or unreadable, so a match
// with a real size also proves that the photo file exists.
QSize pictureSize(const QString &path)
{
    return QImageReader(path).size();
}

// The name Europa has to stay the same as that of the fixture's archive, Europa.nmt, because the
// photo paths are built from the archive name and the card number.
QString frontFile(const EditorFixture &f, const QString &number)
{
    return CardPhotos::frontPath(f.context.programFolder, QStringLiteral("Europa"), number);
}

QString backFile(const EditorFixture &f, const QString &number)
{
    return CardPhotos::backPath(f.context.programFolder, QStringLiteral("Europa"), number);
}
}  // namespace

// Qt Test runs the private slots as separate tests and calls a slot ending in _data first to fill
// the rows of its namesake. No test relies on another, since the fixture is local to the test
// function.
class tst_EditorSaving : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls initTestCase once before the first test, so the formats are in place before an
    // editor is built. The expected amounts, such as 12,50, are written with a decimal comma.
    void initTestCase() { ProcessFormats::apply(); }
    void newCardInEmptyArchive();
    void newCardAfterSevenThenOverwrite();
    void overwriteLeavesOtherCardsAlone();
    void requiredFields_data();
    void requiredFields();
    void charactersTheArchiveCannotHold_data();
    void charactersTheArchiveCannotHold();
    void standInsAskedAfterTheRequiredFields();
    void valueLeftByTheSaveIsStoredNormalised();
    void longValueStoredCut();
    void bufferKeepsLeftoversOfEarlierCards();
    void photosWrittenAtTheirOwnSize();
    void unwritablePhotoFolderStillSaves();
    void recreatesDeletedArchive();
    void journalThatIsNoFileIsNamed_data();
    void journalThatIsNoFileIsNamed();
};

// Saving the first card has to create the archive file as well, and the card gets number 1.
void tst_EditorSaving::newCardInEmptyArchive()
{
    EditorFixture f;
    f.fillRequired();
    // The surrounding blanks are deliberate: they are cut from the stored text but stay in the
    // field on screen.
    f.field(TScheda::Denominazione)->setText(QStringLiteral("  1000 Lire  "));
    f.child<QCheckBox>(QStringLiteral("chkInVendita"))->setChecked(true);
    QVERIFY(!QFile::exists(f.archivePath()));

    f.dialogs.expectNotice(Dialogs::Icon::Information, InsertedNotice);
    f.click("cmdSalva");

    VERIFY_DIALOGS(f.dialogs);
    QCOMPARE(f.number(), QStringLiteral("1"));
    // One card makes the file exactly one record long, which leaves no room for a header.
    QCOMPARE(f.archiveBytes().size(), TScheda::RecordSize);
    const TScheda stored = f.storedCard(1);
    QCOMPARE(stored.text(TScheda::Denominazione), QStringLiteral("1000 Lire"));
    // A text field starts with its length in one byte, here 9 for the nine characters of "1000
    // Lire" without its blanks.
    QCOMPARE(stored.bytes().at(TScheda::field(TScheda::Denominazione).offset), char(9));
    QCOMPARE(stored.text(TScheda::Anno), QStringLiteral("1969"));
    QCOMPARE(stored.text(TScheda::Valore), QStringLiteral("0,00"));
    QCOMPARE(stored.forSale(), TScheda::Flag::Yes);
    // The screen keeps what was typed, blanks and all.
    QCOMPARE(f.field(TScheda::Denominazione)->text(), QStringLiteral("  1000 Lire  "));
    // A new card without photos stores the placeholder pictures.
    QCOMPARE(pictureSize(frontFile(f, QStringLiteral("1"))), QSize(366, 260));
    QCOMPARE(pictureSize(backFile(f, QStringLiteral("1"))), QSize(366, 260));
}

// The first save appends and gives the card its number; the second, made with that number on
// screen, must replace record 8 instead of adding a ninth. The change from InsertedNotice to
// SavedNotice shows which way the save went.
void tst_EditorSaving::newCardAfterSevenThenOverwrite()
{
    EditorFixture f;
    f.writeArchive(7);
    const QByteArray before = f.archiveBytes();
    f.fillRequired();

    f.dialogs.expectNotice(Dialogs::Icon::Information, InsertedNotice);
    f.click("cmdSalva");
    VERIFY_DIALOGS(f.dialogs);
    QCOMPARE(f.number(), QStringLiteral("8"));
    QCOMPARE(f.archiveBytes().size(), 8 * TScheda::RecordSize);
    // The seven earlier records must be the same byte for byte, not just equal in their texts.
    QCOMPARE(f.archiveBytes().left(before.size()), before);

    f.field(TScheda::Note)->setText(QStringLiteral("seconda versione"));
    f.dialogs.expectNotice(Dialogs::Icon::Information, SavedNotice);
    f.click("cmdSalva");
    VERIFY_DIALOGS(f.dialogs);
    QCOMPARE(f.number(), QStringLiteral("8"));
    QCOMPARE(f.archiveBytes().size(), 8 * TScheda::RecordSize);
    QCOMPARE(f.storedCard(8).text(TScheda::Note), QStringLiteral("seconda versione"));
    QVERIFY(QFile::exists(frontFile(f, QStringLiteral("8"))));
}

void tst_EditorSaving::overwriteLeavesOtherCardsAlone()
{
    EditorFixture f;
    f.writeArchive(5);
    const QByteArray before = f.archiveBytes();
    // From the last card, 5, two steps back lead over 4 to 3, a card with neighbours on both sides
    // that a misplaced write would damage.
    f.click("cmdUltimo");
    f.click("cmdIndietro");
    f.click("cmdIndietro");
    QCOMPARE(f.number(), QStringLiteral("3"));
    f.field(TScheda::Note)->setText(QStringLiteral("nota cambiata"));

    f.dialogs.expectNotice(Dialogs::Icon::Information, SavedNotice);
    f.click("cmdSalva");

    VERIFY_DIALOGS(f.dialogs);
    const QByteArray after = f.archiveBytes();
    QCOMPARE(after.size(), before.size());
    // Card 3 starts after two whole records. The comparisons below cover the bytes before it and
    // those from card 4 on, so only record 3 may differ.
    const qsizetype card3 = 2 * TScheda::RecordSize;
    QCOMPARE(after.left(card3), before.left(card3));
    QCOMPARE(after.mid(card3 + TScheda::RecordSize), before.mid(card3 + TScheda::RecordSize));
    const TScheda stored = f.storedCard(3);
    QCOMPARE(stored.text(TScheda::Note), QStringLiteral("nota cambiata"));
    // The fields not edited went from the file to the screen and back, so they must come out as
    // they were read, the attachment name and the sale flag included.
    QCOMPARE(stored.text(TScheda::Denominazione), QStringLiteral("Banconota 3"));
    QCOMPARE(stored.text(TScheda::File01), QStringLiteral("allegato3.pdf"));
    QCOMPARE(stored.forSale(), TScheda::Flag::Yes);
    QCOMPARE(f.number(), QStringLiteral("3"));
}

void tst_EditorSaving::requiredFields_data()
{
    QTest::addColumn<QStringList>("blank");  // fields left blank (only blanks typed for those marked " ")
    QTest::addColumn<QString>("focus");
    QTest::addColumn<QString>("message");

    // The opening shared by the messages; a row adds the name of the one field it expects to be
    // reported. Rows with several blank fields expect just the first: country and serial together
    // name the country.
    const QString p = QString::fromUtf8("Attenzione: per salvare la scheda è necessario indicare ");
    QTest::newRow("all blank") << QStringList{"txtDenominazione", "txtTipologia", "txtPaese", "txtSerie", "txtAnno"}
                               << "txtDenominazione" << p + "la denominazione della banconota.";
    QTest::newRow("denomination and year")
        << QStringList{"txtDenominazione", "txtAnno"} << "txtDenominazione" << p + "la denominazione della banconota.";
    QTest::newRow("type of blanks only") << QStringList{"txtTipologia "} << "txtTipologia"
                                         << p + "la tipologia di banconota.";
    QTest::newRow("country and serial") << QStringList{"txtPaese", "txtSerie"} << "txtPaese"
                                        << p + "il Paese di emissione della banconota.";
    QTest::newRow("serial") << QStringList{"txtSerie"} << "txtSerie" << p + "la serie della banconota.";
    QTest::newRow("year of blanks only") << QStringList{"txtAnno "} << "txtAnno"
                                         << p + "l'anno di emissione della banconota.";
}

void tst_EditorSaving::requiredFields()
{
    QFETCH(QStringList, blank);
    QFETCH(QString, focus);
    QFETCH(QString, message);

    EditorFixture f;
    f.fillRequired();
    for (const QString &name : blank) {
        const bool blanksOnly = name.endsWith(QLatin1Char(' '));
        // The trailing blank in a row's name is a marker and has to be trimmed off before the
        // widget is looked up. The text set for it mixes spaces and a tab, which must count as
        // empty too.
        f.child<QLineEdit>(name.trimmed())->setText(blanksOnly ? QStringLiteral(" \t  ") : QString());
    }
    // Focus starts in the notes, which no row expects as the target, so the check after the click
    // proves that the refused save moved it.
    f.field(TScheda::Note)->setFocus();

    f.dialogs.expectNotice(Dialogs::Icon::Warning, message);
    f.click("cmdSalva");

    VERIFY_DIALOGS(f.dialogs);
    QCOMPARE(QApplication::focusWidget(), f.child<QWidget>(focus));
    // A refused save leaves no trace: no archive file is created and the card stays without a
    // number.
    QVERIFY(!QFile::exists(f.archivePath()));
    QCOMPARE(f.number(), QString());
}

namespace {
// Builds the full question from its opening, which differs with the number of fields concerned,
// and the fixed explanation that follows it.
QString standInQuestion(const QString &opening)
{
    return opening
           + QString::fromUtf8(
               "\r\n\r\nSalvando la scheda questi caratteri saranno sostituiti dalla stessa lettera senza accento "
               "o, dove questa manca, da un punto interrogativo.\r\n\r\nSi vuole salvare la scheda?");
}
}  // namespace

void tst_EditorSaving::charactersTheArchiveCannotHold_data()
{
    QTest::addColumn<QString>("denomination");
    QTest::addColumn<QString>("notes");
    QTest::addColumn<QString>("question");  // empty: none is asked
    QTest::addColumn<bool>("yes");
    QTest::addColumn<QString>("storedDenomination");  // empty: nothing is written
    QTest::addColumn<QString>("storedNotes");

    const QString one = QString::fromUtf8(
        "Attenzione: il campo \"Denominazione banconota\" contiene caratteri che l'archivio non può memorizzare.");
    const QString two = QString::fromUtf8("Attenzione: i campi \"Denominazione banconota\" e \"Note\" contengono "
                                          "caratteri che l'archivio non può memorizzare.");
    // The accented letter and the euro sign can be stored as they are, so this row expects no
    // question and an unchanged text.
    QTest::newRow("code page only") << QString::fromUtf8("1000 Lire, Perù €") << "nota"
                                    << "" << true << QString::fromUtf8("1000 Lire, Perù €") << "nota";
    QTest::newRow("Cyrillic in one field, yes")
        << QString::fromUtf8("100 рублей") << "nota" << standInQuestion(one) << true << "100 ??????"
        << "nota";
    QTest::newRow("letter with a base letter, yes")
        << QString::fromUtf8("10 złotych") << "nota" << standInQuestion(one) << true << "10 zlotych"
        << "nota";
    // One question names both fields. The seven Greek letters give seven question marks, and the
    // emoji, two UTF-16 units in a QString, gives a single one.
    QTest::newRow("two fields, yes") << QString::fromUtf8("5 δραχμές") << QString::fromUtf8("carta 纸 e 🙂")
                                     << standInQuestion(two) << true << "5 ???????"
                                     << "carta ? e ?";
    QTest::newRow("two fields, no") << QString::fromUtf8("5 δραχμές") << QString::fromUtf8("carta 纸")
                                    << standInQuestion(two) << false << ""
                                    << "";
}

// A text the archive cannot hold is saved only after a question; then the
// screen shows what was stored, and only in those fields.
void tst_EditorSaving::charactersTheArchiveCannotHold()
{
    QFETCH(QString, denomination);
    QFETCH(QString, notes);
    QFETCH(QString, question);
    QFETCH(bool, yes);
    QFETCH(QString, storedDenomination);
    QFETCH(QString, storedNotes);

    EditorFixture f;
    f.fillRequired();
    const QString serial = QStringLiteral("  AB 123  ");
    f.field(TScheda::Serie)->setText(serial);
    f.field(TScheda::Denominazione)->setText(denomination);
    f.field(TScheda::Note)->setText(notes);

    // The dialogs are queued in the order they appear: the question comes before anything is
    // written, the notice after the card is stored.
    if (!question.isEmpty())
        f.dialogs.expectQuestion(question, yes);
    if (!storedDenomination.isEmpty())
        f.dialogs.expectNotice(Dialogs::Icon::Information, InsertedNotice);
    f.click("cmdSalva");
    VERIFY_DIALOGS(f.dialogs);

    // After the answer No the user can go on editing: the typed texts are intact, focus is in the
    // first field concerned and neither file nor number exists.
    if (storedDenomination.isEmpty()) {
        QVERIFY(!QFile::exists(f.archivePath()));
        QCOMPARE(f.number(), QString());
        QCOMPARE(QApplication::focusWidget(), f.field(TScheda::Denominazione));
        QCOMPARE(f.field(TScheda::Denominazione)->text(), denomination);
        QCOMPARE(f.field(TScheda::Note)->text(), notes);
        return;
    }
    const TScheda stored = f.storedCard(1);
    QCOMPARE(stored.text(TScheda::Denominazione), storedDenomination);
    QCOMPARE(stored.text(TScheda::Note), storedNotes);
    QCOMPARE(f.field(TScheda::Denominazione)->text(), storedDenomination);
    QCOMPARE(f.field(TScheda::Note)->text(), storedNotes);
    QCOMPARE(stored.text(TScheda::Serie), QStringLiteral("AB 123"));
    QCOMPARE(f.field(TScheda::Serie)->text(), serial);
}

void tst_EditorSaving::standInsAskedAfterTheRequiredFields()
{
    EditorFixture f;
    f.fillRequired();
    f.field(TScheda::Note)->setText(QString::fromUtf8("Ω"));
    f.field(TScheda::Anno)->clear();
    f.dialogs.expectNotice(
        Dialogs::Icon::Warning,
        QString::fromUtf8(
            "Attenzione: per salvare la scheda è necessario indicare l'anno di emissione della banconota."));
    f.click("cmdSalva");
    VERIFY_DIALOGS(f.dialogs);
    QVERIFY(!QFile::exists(f.archivePath()));
}

void tst_EditorSaving::valueLeftByTheSaveIsStoredNormalised()
{
    EditorFixture f;
    f.fillRequired();
    QLineEdit *value = f.field(TScheda::Valore);
    value->setFocus();
    value->clear();
    // Key events are used instead of setText() so that the value arrives as typed input, in a
    // field that still has focus.
    QTest::keyClicks(value, QStringLiteral("12,5"));
    // Guards the point of the test: the field has not been left yet, so the change from 12,5 to
    // 12,50 has to come about through the save.
    QCOMPARE(QApplication::focusWidget(), value);

    f.dialogs.expectNotice(Dialogs::Icon::Information, InsertedNotice);
    f.click("cmdSalva");

    VERIFY_DIALOGS(f.dialogs);
    QCOMPARE(value->text(), QStringLiteral("12,50"));
    QCOMPARE(f.storedCard(1).text(TScheda::Valore), QStringLiteral("12,50"));
}

void tst_EditorSaving::longValueStoredCut()
{
    EditorFixture f;
    f.fillRequired();
    QLineEdit *value = f.field(TScheda::Valore);
    value->setFocus();
    value->clear();
    QTest::keyClicks(value, QStringLiteral("1234567890,5"));
    // Moving the focus away normalises the value before the save, giving 1234567890,50 with 13
    // characters.
    f.field(TScheda::Dimensioni)->setFocus();
    QCOMPARE(value->text(), QStringLiteral("1234567890,50"));

    f.dialogs.expectNotice(Dialogs::Icon::Information, InsertedNotice);
    f.click("cmdSalva");

    VERIFY_DIALOGS(f.dialogs);
    QCOMPARE(value->text(), QStringLiteral("1234567890,50"));
    // The archive keeps the first 12 of the 13 characters, so the last zero is lost, while the
    // screen still shows the full value. No extra dialog is expected for the cut.
    QCOMPARE(f.storedCard(1).text(TScheda::Valore), QStringLiteral("1234567890,5"));
}

// Pins down the raw bytes behind a short text: the record buffer is not wiped between cards, so
// the tail of a longer earlier text remains in the file.
void tst_EditorSaving::bufferKeepsLeftoversOfEarlierCards()
{
    EditorFixture f;
    f.fillRequired();
    f.field(TScheda::Note)->setText(QStringLiteral("abcdefghij"));
    f.dialogs.expectNotice(Dialogs::Icon::Information, InsertedNotice);
    f.click("cmdSalva");

    f.click("cmdNuovo");
    f.fillRequired();
    f.field(TScheda::Note)->setText(QStringLiteral("xy"));
    f.dialogs.expectNotice(Dialogs::Icon::Information, InsertedNotice);
    f.click("cmdSalva");

    VERIFY_DIALOGS(f.dialogs);
    const int note = TScheda::field(TScheda::Note).offset;
    const QByteArray second = f.storedCard(2).bytes();
    // Eleven bytes are the length and the ten characters of the first note. The second note
    // overwrites the length with 2 and "ab" with "xy"; "cdefghij" is left over. Reading by length,
    // as below, does not show it.
    QCOMPARE(second.mid(note, 11), QByteArray("\x02xycdefghij"));
    QCOMPARE(f.storedCard(2).text(TScheda::Note), QStringLiteral("xy"));
}

void tst_EditorSaving::photosWrittenAtTheirOwnSize()
{
    EditorFixture f;
    f.writeArchive(3);
    f.click("cmdUltimo");
    QImage big(2000, 1000, QImage::Format_RGB32);
    big.fill(Qt::darkGreen);
    f.editor->setPhoto(frmCartoline::PhotoSide::Front, big);
    // The slot scales the picture to fit a width of 366: 1000 * 366 / 2000 gives a height of 183.
    // The saved file must not take over this reduced size.
    QCOMPARE(f.slot("imgFoto")->pictureRect().size(), QSize(366, 183));

    f.dialogs.expectNotice(Dialogs::Icon::Information, SavedNotice);
    f.click("cmdSalva");

    VERIFY_DIALOGS(f.dialogs);
    QCOMPARE(pictureSize(frontFile(f, QStringLiteral("3"))), QSize(2000, 1000));
    // The side without a photo is written too, with the placeholder's size, whereas card 1, which
    // was not saved, gets no file.
    QCOMPARE(pictureSize(backFile(f, QStringLiteral("3"))), QSize(366, 260));
    QCOMPARE(f.slot("imgFoto")->picture().size(), QSize(2000, 1000));
    QVERIFY(!QFile::exists(frontFile(f, QStringLiteral("1"))));
}

void tst_EditorSaving::unwritablePhotoFolderStillSaves()
{
    EditorFixture f;
    // A file where the photo folder should be: the folder can never be made.
    QFile blocker(CardPhotos::folder(f.context.programFolder));
    // Opening for writing creates the empty file, which is all that is needed to occupy the
    // folder's name.
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    f.fillRequired();
    QImage red(100, 100, QImage::Format_RGB32);
    red.fill(Qt::red);
    f.editor->setPhoto(frmCartoline::PhotoSide::Back, red);

    f.dialogs.expectNotice(Dialogs::Icon::Information, InsertedNotice);
    f.click("cmdSalva");

    VERIFY_DIALOGS(f.dialogs);
    QCOMPARE(f.number(), QStringLiteral("1"));
    QCOMPARE(f.archiveBytes().size(), TScheda::RecordSize);
    // Both slots fall back to their placeholders, even the back one that held the red picture, so
    // the screen shows no photo that was not stored. The card itself is saved, and no dialog about
    // the photos is expected.
    QCOMPARE(f.slot("imgFoto")->picture(), f.slot("imgBianco")->picture());
    QCOMPARE(f.slot("imgFoto02")->picture(), f.slot("imgBianco02")->picture());
}

void tst_EditorSaving::recreatesDeletedArchive()
{
    EditorFixture f;
    f.writeArchive(2);
    QVERIFY(QFile::remove(f.archivePath()));
    f.fillRequired();

    f.dialogs.expectNotice(Dialogs::Icon::Information, InsertedNotice);
    f.click("cmdSalva");

    VERIFY_DIALOGS(f.dialogs);
    // The number follows from the file as it is at the save, not from the two cards it held
    // before: the new card is 1, not 3.
    QCOMPARE(f.number(), QStringLiteral("1"));
    QCOMPARE(f.archiveBytes().size(), TScheda::RecordSize);
}

void tst_EditorSaving::journalThatIsNoFileIsNamed_data()
{
    QTest::addColumn<bool>("folder");  // else a link to a file
    QTest::newRow("link") << false;
    QTest::newRow("folder") << true;
}

// Something other than a regular file under the journal's name must stop the save. The message
// names the obstacle, and both the archive and the obstacle stay as they are.
void tst_EditorSaving::journalThatIsNoFileIsNamed()
{
    QFETCH(bool, folder);
    EditorFixture f;
    f.writeArchive(3);
    const QByteArray before = f.archiveBytes();
    const QString journal = f.archivePath() + QStringLiteral("-journal");
    const QString elsewhere = f.dir.filePath(QStringLiteral("altrove.txt"));
    // The temporary QFile is closed at the end of this statement; what counts is that the link has
    // an existing target.
    QVERIFY(QFile(elsewhere).open(QIODevice::WriteOnly));
    QVERIFY(folder ? QDir().mkdir(journal) : QFile::link(elsewhere, journal));
    f.click("cmdUltimo");
    f.field(TScheda::Note)->setText(QStringLiteral("nota cambiata"));

    f.dialogs.expectNotice(Dialogs::Icon::Error,
                           QString::fromUtf8("Attenzione: il sistema non permette di accedere all'archivio.\n\r\n\r"
                                             "Il file \"Europa.nmt-journal\" nella cartella di installazione del "
                                             "programma non è un file regolare: eliminarlo o spostarlo a mano per "
                                             "poter di nuovo salvare le modifiche alle schede."));
    f.click("cmdSalva");

    VERIFY_DIALOGS(f.dialogs);
    QCOMPARE(f.archiveBytes(), before);
    QCOMPARE(f.number(), QStringLiteral("3"));
    // The obstacle must still be there in its own kind, neither removed nor replaced. isDir()
    // follows a link, but this one leads to a file, so it is false in the link row.
    QCOMPARE(QFileInfo(journal).isDir(), folder);
    QCOMPARE(QFileInfo(journal).isSymLink(), !folder);
}

// QTEST_MAIN supplies main() and the application object that widgets need. The .moc include below
// is required because the Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(tst_EditorSaving)
#include "tst_editorsaving.moc"
