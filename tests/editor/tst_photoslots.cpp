/*
 * Exercises the front and back photo slots of the card editor: loading, exporting, clearing,
 * dropping, pasting, the requests for zoom and webcam, and the photo files that a save leaves
 * behind. File dialogs are scripted through f.dialogs: the test queues the path to be chosen,
 * clicks the button and then lets VERIFY_DIALOGS check what was shown. Pictures of different sizes
 * and colours tell the two sides apart, and several tests also check that the side not addressed
 * stays as it was. The byte comparisons rely on helpers that write JPEG files at a quality of
 * their own.
 */
#include "EditorFixture.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QImageReader>
#include <QImageWriter>
#include <QMimeData>
#include <QSignalSpy>
#include <QUrl>

namespace {

const QString OpenCaption = QStringLiteral("Selezionare un file di immagine in formato Jpeg o Bitmap.");
// The filter is only what the dialog offers. A PNG name is loaded as well, as the "png" row shows,
// so the accepted extensions are not limited to this list.
const QString OpenFilter = QStringLiteral("Immagine JPEG (*.jpg *.jpeg);;Immagine Bitmap (*.bmp)");
const QString SaveCaption = QStringLiteral("Selezionare la cartella in cui si desidera salvare il file Jpeg.");

QImage filled(int width, int height, QColor colour)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// A file that cannot be opened gives the same empty array as an empty file, so a caller that
// compares two results has to know that the file exists.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// True only if the file could be opened and took all the bytes; the file is closed when the
// function returns.
bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A JPEG at a low quality, so that any re-encoding at the program's own quality shows.
bool writeJpeg(const QString &path, const QImage &picture)
{
    QImageWriter writer(path, "jpeg");
    writer.setQuality(40);
    return writer.write(picture);
}

// A picture with detail, so that JPEG generations differ visibly in their bytes.
QImage detailed(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    // The channels grow at different rates and % 256 keeps them in range: at x = 40, y = 10 red is
    // 280 % 256 = 24, green 50 and blue 150.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb((x * 7) % 256, (y * 5) % 256, ((x + y) * 3) % 256));
    return image;
}

// The content a table row puts into the file it names.
bool putFile(const QString &kind, const QString &path, const QImage &picture)
{
    // Writing nothing is the success case here, so that the caller can verify the result in the
    // same way for all rows.
    if (kind == u"missing"_qs)
        return true;
    // The bytes open like a JPEG but hold no picture, so the load gets past the file name and must
    // fail in decoding.
    if (kind == u"garbage"_qs)
        return writeBytes(path, "\xFF\xD8\xFF this is no picture");
    // The kind is handed over as the image format, so the content does not depend on the
    // extension: foto.gif really holds a JPEG.
    return picture.save(path, kind.toLatin1().constData());
}

// The back slot's controls are named like the front ones with 02 added: btnCaricaFoto becomes
// btnCaricaFoto02.
QString twin(const char *name, bool back)
{
    return QString::fromLatin1(name) + (back ? u"02"_qs : QString());
}

}  // namespace

class tst_PhotoSlots : public QObject {
    Q_OBJECT
private slots:
    void load_data();
    void load();
    void write_data();
    void write();
    void placeholderBackIsStored();
    void zoomAndWebcamAskForTheirSide();
    void unchangedPhotoKeepsItsBytes();
    void droppedFileLoadsIntoItsSlot();
    void pastedPictureLandsInFocusedSlot();
};

void tst_PhotoSlots::load_data()
{
    QTest::addColumn<bool>("back");
    QTest::addColumn<QString>("name");     // chosen in the dialog; empty: cancelled
    QTest::addColumn<QString>("content");  // JPEG, BMP, PNG, garbage or missing
    QTest::addColumn<QString>("outcome");  // unchanged, placeholder or loaded

    QTest::newRow("cancel") << false << QString() << u"JPEG"_qs << u"unchanged"_qs;
    // The content is a valid JPEG in this row and the next, so it can only be the name that gets
    // the file refused.
    QTest::newRow("wrong extension") << false << u"foto.gif"_qs << u"JPEG"_qs << u"unchanged"_qs;
    QTest::newRow("no extension") << false << u"foto"_qs << u"JPEG"_qs << u"unchanged"_qs;
    // A missing file clears the slot to its placeholder, while a file that exists but cannot be
    // decoded leaves the old picture. The two failures must not be merged.
    QTest::newRow("missing file") << false << u"assente.jpg"_qs << u"missing"_qs << u"placeholder"_qs;
    QTest::newRow("missing file, back") << true << u"assente.jpg"_qs << u"missing"_qs << u"placeholder"_qs;
    QTest::newRow("undecodable") << false << u"rotta.jpg"_qs << u"garbage"_qs << u"unchanged"_qs;
    QTest::newRow("jpeg") << false << u"foto.jpg"_qs << u"JPEG"_qs << u"loaded"_qs;
    QTest::newRow("jpeg, long extension") << false << u"foto.jpeg"_qs << u"JPEG"_qs << u"loaded"_qs;
    QTest::newRow("bmp, back") << true << u"foto.bmp"_qs << u"BMP"_qs << u"loaded"_qs;
    QTest::newRow("png") << false << u"foto.png"_qs << u"PNG"_qs << u"loaded"_qs;
    QTest::newRow("upper-case extension") << false << u"FOTO.JPG"_qs << u"JPEG"_qs << u"loaded"_qs;
}

void tst_PhotoSlots::load()
{
    QFETCH(bool, back);
    QFETCH(QString, name);
    QFETCH(QString, content);
    QFETCH(QString, outcome);

    EditorFixture f;
    // The old pictures of the two sides differ in size and colour from each other and from the
    // file, so a picture in the wrong slot cannot pass unnoticed.
    const QImage before = filled(50, 40, Qt::black);
    const QImage other = filled(30, 20, Qt::gray);
    const auto side = back ? frmCartoline::PhotoSide::Back : frmCartoline::PhotoSide::Front;
    const auto otherSide = back ? frmCartoline::PhotoSide::Front : frmCartoline::PhotoSide::Back;
    f.editor->setPhoto(side, before);
    f.editor->setPhoto(otherSide, other);
    const QImage onDisk = filled(123, 77, Qt::red);
    // An empty name becomes an empty path, which stands for a cancelled dialog; f.dir.filePath()
    // must not be applied to it.
    const QString path = name.isEmpty() ? QString() : f.dir.filePath(name);
    if (!path.isEmpty())
        QVERIFY(putFile(content, path, onDisk));

    f.dialogs.expectOpenFile(path);
    f.click(qPrintable(twin("btnCaricaFoto", back)));

    VERIFY_DIALOGS(f.dialogs);
    QCOMPARE(f.dialogs.fileDialogs().constFirst().caption, OpenCaption);
    QCOMPARE(f.dialogs.fileDialogs().constFirst().filter, OpenFilter);
    const QImage shown = f.editor->photo(side);
    if (outcome == u"unchanged"_qs) {
        QCOMPARE(shown, before);
    } else if (outcome == u"placeholder"_qs) {
        QCOMPARE(shown, f.slot(back ? "imgBianco02" : "imgBianco")->picture());
    } else {
        QCOMPARE(shown.size(), onDisk.size());
        // JPEG is lossy, so the red channel may be off by up to 7 from 255. The earlier picture
        // was black, with a red of 0, and could not pass.
        QVERIFY(qAbs(qRed(shown.pixel(60, 38)) - 255) < 8);
    }
    QCOMPARE(f.editor->photo(otherSide), other);
}

void tst_PhotoSlots::write_data()
{
    QTest::addColumn<QString>("name");      // chosen in the dialog; empty: cancelled
    QTest::addColumn<bool>("existing");     // a file of that name is there already
    QTest::addColumn<int>("replace");       // the answer to the replace question: -1 none asked, 0 No, 1 Yes
    QTest::addColumn<QString>("format");    // the format of the file written; empty: nothing written
    QTest::addColumn<bool>("placeholder");  // the slot shows its placeholder afterwards

    QTest::newRow("cancel") << QString() << false << -1 << QString() << false;
    QTest::newRow("wrong extension") << u"Foto.gif"_qs << false << -1 << QString() << false;
    QTest::newRow("jpeg") << u"Foto.jpg"_qs << false << -1 << u"jpeg"_qs << false;
    QTest::newRow("upper-case extension") << u"FOTO.JPG"_qs << false << -1 << u"jpeg"_qs << false;
    QTest::newRow("bmp") << u"Foto.bmp"_qs << false << -1 << u"bmp"_qs << false;
    // The extension is accepted here but the write itself fails, and this is the one row after
    // which the slot shows its placeholder.
    QTest::newRow("folder missing") << u"manca/Foto.jpg"_qs << false << -1 << QString() << true;
    QTest::newRow("existing, No") << u"Foto.jpg"_qs << true << 0 << QString() << false;
    QTest::newRow("existing, Yes") << u"Foto.jpg"_qs << true << 1 << u"jpeg"_qs << false;
    // The extension is checked before the replace question, so a refused name raises no question
    // even though the file exists.
    QTest::newRow("existing wrong extension") << u"Foto.txt"_qs << true << -1 << QString() << false;
}

void tst_PhotoSlots::write()
{
    QFETCH(QString, name);
    QFETCH(bool, existing);
    QFETCH(int, replace);
    QFETCH(QString, format);
    QFETCH(bool, placeholder);

    EditorFixture f;
    // Far larger than the slot displays, so that an export of the scaled view instead of the full
    // picture would show in the size.
    const QImage big = filled(2000, 1000, Qt::darkGreen);
    f.editor->setPhoto(frmCartoline::PhotoSide::Back, big);
    const QString path = name.isEmpty() ? QString() : f.dir.filePath(name);
    const QByteArray old("an older file");
    if (existing)
        QVERIFY(writeBytes(path, old));

    f.dialogs.expectSaveFile(path);
    // Nothing is queued for -1, which means that the row expects no question at all.
    if (replace >= 0)
        f.dialogs.expectQuestion(u"Il file \""_qs + QFileInfo(path).fileName()
                                     + QString::fromUtf8("\" esiste già.\r\n\r\nSi vuole sostituirlo?"),
                                 replace == 1);
    f.click("btnSalvaFoto02");

    VERIFY_DIALOGS(f.dialogs);
    QCOMPARE(f.dialogs.fileDialogs().constFirst().caption, SaveCaption);
    QCOMPARE(f.dialogs.fileDialogs().constFirst().offered, u"Foto.jpg"_qs);
    // The filter names only JPEG, yet the "bmp" row expects a bitmap: the format written follows
    // the extension of the chosen name.
    QCOMPARE(f.dialogs.fileDialogs().constFirst().filter, u"File Jpeg (*.jpg)"_qs);
    // Three outcomes are told apart: a new file with the right format and full size, an existing
    // file with its old bytes, or no file at all. A cancelled dialog has no path to check.
    if (!format.isEmpty()) {
        QImageReader reader(path);
        QCOMPARE(reader.format(), format.toLatin1());
        QCOMPARE(reader.size(), big.size());
    } else if (existing) {
        QCOMPARE(fileBytes(path), old);
    } else if (!path.isEmpty()) {
        QVERIFY(!QFileInfo::exists(path));
    }
    // Cancelling, a refused name and the answer No keep the picture in the slot; only the failed
    // write replaces it.
    QCOMPARE(f.editor->photo(frmCartoline::PhotoSide::Back), placeholder ? f.slot("imgBianco02")->picture() : big);
    QCOMPARE(f.editor->photo(frmCartoline::PhotoSide::Front), f.slot("imgBianco")->picture());
}

void tst_PhotoSlots::placeholderBackIsStored()
{
    EditorFixture f;
    f.writeArchive(2);
    f.click("cmdPrimo");
    f.editor->setPhoto(frmCartoline::PhotoSide::Front, filled(100, 50, Qt::red));
    f.editor->setPhoto(frmCartoline::PhotoSide::Back, filled(100, 50, Qt::blue));

    // Clearing one side must leave the other alone, so the front is still 100 by 50 until its own
    // button is clicked.
    f.click("btnCancFoto02");
    QCOMPARE(f.editor->photo(frmCartoline::PhotoSide::Back), f.slot("imgBianco02")->picture());
    QCOMPARE(f.editor->photo(frmCartoline::PhotoSide::Front).size(), QSize(100, 50));
    f.click("btnCancFoto");
    QCOMPARE(f.editor->photo(frmCartoline::PhotoSide::Front), f.slot("imgBianco")->picture());

    f.dialogs.expectNotice(Dialogs::Icon::Information, SavedNotice);
    f.click("cmdSalva");
    VERIFY_DIALOGS(f.dialogs);
    const QString back = CardPhotos::backPath(f.context.programFolder, u"Europa"_qs, u"1"_qs);
    // A cleared slot is not skipped by the save: the back file is written with the placeholder,
    // not with the blue picture or nothing.
    QCOMPARE(QImageReader(back).size(), f.slot("imgBianco02")->picture().size());
}

// The buttons do no more here than emit a signal with their side as its argument, so two spies are
// enough and neither a zoom window nor a camera is involved.
void tst_PhotoSlots::zoomAndWebcamAskForTheirSide()
{
    EditorFixture f;
    QSignalSpy zoom(f.editor.get(), &frmCartoline::zoomRequested);
    QSignalSpy webcam(f.editor.get(), &frmCartoline::webcamRequested);

    f.click("btnZoomFoto02");
    f.click("btnAcquisisciFoto");
    f.click("btnAcquisisciFoto02");

    QCOMPARE(zoom.size(), 1);
    // The first index picks the emission, the second the argument.
    QCOMPARE(zoom.at(0).at(0).value<frmCartoline::PhotoSide>(), frmCartoline::PhotoSide::Back);
    QCOMPARE(webcam.size(), 2);
    QCOMPARE(webcam.at(0).at(0).value<frmCartoline::PhotoSide>(), frmCartoline::PhotoSide::Front);
    QCOMPARE(webcam.at(1).at(0).value<frmCartoline::PhotoSide>(), frmCartoline::PhotoSide::Back);
}

// Saving must not re-encode a photo that came from a file, since JPEG would lose a little with
// each save. The test follows the bytes through repeated saves and into another card.
void tst_PhotoSlots::unchangedPhotoKeepsItsBytes()
{
    EditorFixture f;
    f.writeArchive(3);
    const QString folder = f.context.programFolder;
    QVERIFY(QDir().mkpath(CardPhotos::folder(folder)));
    const QString front3 = CardPhotos::frontPath(folder, u"Europa"_qs, u"3"_qs);
    const QString back3 = CardPhotos::backPath(folder, u"Europa"_qs, u"3"_qs);
    // Detail and the low quality together make a re-encoding visible in the bytes. The files are
    // written before the move to card 3, so that showing the card finds them.
    QVERIFY(writeJpeg(front3, detailed(320, 200)));
    QVERIFY(writeJpeg(back3, detailed(200, 320)));
    const QByteArray frontBytes = fileBytes(front3);
    const QByteArray backBytes = fileBytes(back3);

    f.click("cmdUltimo");
    QCOMPARE(f.number(), u"3"_qs);
    // The second round checks that the first save did not cut the link between the shown photos
    // and their original bytes.
    for (int save = 0; save < 2; ++save) {
        f.dialogs.expectNotice(Dialogs::Icon::Information, SavedNotice);
        f.click("cmdSalva");
        VERIFY_DIALOGS(f.dialogs);
        QCOMPARE(fileBytes(front3), frontBytes);
        QCOMPARE(fileBytes(back3), backBytes);
    }

    // The archive is recreated and the same photos are loaded into a new card:
    // its files are the very same bytes.
    QVERIFY(QFile::remove(f.archivePath()));
    f.click("cmdNuovo");
    f.fillRequired();
    // Two paths are queued at once and used up in the order of the clicks, front first and then
    // back.
    f.dialogs.expectOpenFile(front3).expectOpenFile(back3);
    f.click("btnCaricaFoto");
    f.click("btnCaricaFoto02");
    f.dialogs.expectNotice(Dialogs::Icon::Information, InsertedNotice);
    f.click("cmdSalva");
    VERIFY_DIALOGS(f.dialogs);
    // With the archive gone the new card is number 1, so its photo files have other names than the
    // sources of card 3 and an equal content must have been carried over.
    QCOMPARE(f.number(), u"1"_qs);
    QCOMPARE(fileBytes(CardPhotos::frontPath(folder, u"Europa"_qs, u"1"_qs)), frontBytes);
    QCOMPARE(fileBytes(CardPhotos::backPath(folder, u"Europa"_qs, u"1"_qs)), backBytes);

    // A picture with no file behind it is encoded once: saving again writes the same bytes.
    f.editor->setPhoto(frmCartoline::PhotoSide::Front, detailed(300, 300));
    // This save encodes the new picture and its bytes become the reference; the next save must
    // reproduce them without a change to the slot in between.
    f.dialogs.expectNotice(Dialogs::Icon::Information, SavedNotice);
    f.click("cmdSalva");
    const QByteArray encoded = fileBytes(CardPhotos::frontPath(folder, u"Europa"_qs, u"1"_qs));
    f.dialogs.expectNotice(Dialogs::Icon::Information, SavedNotice);
    f.click("cmdSalva");
    VERIFY_DIALOGS(f.dialogs);
    QCOMPARE(fileBytes(CardPhotos::frontPath(folder, u"Europa"_qs, u"1"_qs)), encoded);
    QCOMPARE(QImageReader(CardPhotos::frontPath(folder, u"Europa"_qs, u"1"_qs)).size(), QSize(300, 300));
}

void tst_PhotoSlots::droppedFileLoadsIntoItsSlot()
{
    EditorFixture f;
    // The upper-case extension also shows that a drop accepts names regardless of case.
    const QString path = f.dir.filePath(u"trascinata.PNG"_qs);
    QVERIFY(filled(90, 60, Qt::yellow).save(path, "PNG"));
    const QImage front = f.editor->photo(frmCartoline::PhotoSide::Front);
    PictureBox *back = f.slot("imgFoto02");

    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(path)});
    // Events sent by hand bypass the window system, so the test has to send the drag enter before
    // the drop itself. The events hold just a pointer to the data, which therefore has to outlive
    // them.
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(back, &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(back, &drop);

    QCOMPARE(f.editor->photo(frmCartoline::PhotoSide::Back).size(), QSize(90, 60));
    QCOMPARE(f.editor->photo(frmCartoline::PhotoSide::Front), front);

    // Text is no picture: the slot refuses it.
    QMimeData text;
    text.setText(u"testo"_qs);
    QDragEnterEvent refused(QPoint(10, 10), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(back, &refused);
    QVERIFY(!refused.isAccepted());
}

void tst_PhotoSlots::pastedPictureLandsInFocusedSlot()
{
    EditorFixture f;
    const QImage back = f.editor->photo(frmCartoline::PhotoSide::Back);
    const QImage pasted = filled(64, 48, Qt::magenta);
    QGuiApplication::clipboard()->setImage(pasted);
    PictureBox *front = f.slot("imgFoto");

    QTest::mouseClick(front, Qt::LeftButton);
    // The paste goes to the slot with the focus, so the test waits until the click has taken
    // effect before it sends the keys.
    QTRY_VERIFY(front->hasFocus());
    // The shortcut is sent to the editor and not to the slot, so the editor has to find the
    // focused slot by itself.
    QTest::keySequence(f.editor.get(), QKeySequence::Paste);

    QCOMPARE(f.editor->photo(frmCartoline::PhotoSide::Front).size(), pasted.size());
    // No JPEG step lies between clipboard and slot, so the pixel can be compared exactly, without
    // the tolerance used for loaded files.
    QCOMPARE(f.editor->photo(frmCartoline::PhotoSide::Front).pixel(5, 5), pasted.pixel(5, 5));
    QCOMPARE(f.editor->photo(frmCartoline::PhotoSide::Back), back);
}

QTEST_MAIN(tst_PhotoSlots)
#include "tst_photoslots.moc"
