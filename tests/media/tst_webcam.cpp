/*
 * Runs the webcam window with a FakeCamera, so that each test decides which frames arrive and
 * when. A delivered frame raises a notice, the window shows it in imgCamera once the event loop
 * runs, btnCattura copies it to imgTarget, and from there it is written to a file or imported into
 * the editor's front or back photo. Tests therefore wait for a frame to be shown before they
 * capture it. The last test uses the real QtCamera instead, on machines without a video input.
 */
#include "editor/frmCartoline.h"
#include "media/QtCamera.h"
#include "media/frmWebCam.h"
#include "support/FakeCamera.h"
#include "support/RecordingShellOpener.h"
#include "support/ScriptedDialogs.h"
#include "ui/AppContext.h"
#include "ui/PictureBox.h"

#include <QAbstractButton>
#include <QCameraDevice>
#include <QImageReader>
#include <QLabel>
#include <QMediaDevices>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

QImage filled(int width, int height, QColor colour)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// An editor and a webcam window over it with a fake camera.
struct WebcamFixture {
    explicit WebcamFixture(const QString &tag = u"foto01"_qs, bool devicePresent = true)
    {
        // Front and Back already hold their pictures here, as member initialisers run before this
        // body.
        context.programFolder = dir.path() + QLatin1Char('/');
        context.dialogs = &dialogs;
        context.shell = &shell;
        editor = std::make_unique<frmCartoline>(context);
        editor->setPhoto(frmCartoline::PhotoSide::Front, Front);
        editor->setPhoto(frmCartoline::PhotoSide::Back, Back);
        auto owned = std::make_unique<FakeCamera>(devicePresent);
        // The raw pointer is kept before ownership moves to the window. It stays valid only as
        // long as the window exists.
        camera = owned.get();
        window = std::make_unique<frmWebCam>(context, std::move(owned), *editor);
        // The tag decides which of the editor's photos an import replaces: "foto01" the front,
        // "foto02" the back.
        window->setCallerTag(tag);
        window->show();
    }

    PictureBox *picture(const char *name) const { return window->findChild<PictureBox *>(QLatin1String(name)); }
    void click(const char *name) { window->findChild<QAbstractButton *>(QLatin1String(name))->click(); }
    QImage front() const { return editor->photo(frmCartoline::PhotoSide::Front); }
    QImage back() const { return editor->photo(frmCartoline::PhotoSide::Back); }

    // Delivers a frame and waits until the window shows it.
    bool showFrame(const QImage &frame)
    {
        // The window takes the frame from the event loop, not inside this call, hence the wait.
        // Consecutive frames must differ: one equal to the picture already on show would count as
        // arrived at once.
        camera->deliver(frame);
        return QTest::qWaitFor([&] { return picture("imgCamera")->picture() == frame; });
    }

    // The two photos differ in colour and in shape, so a photo put on the wrong side can't pass
    // unnoticed.
    const QImage Front = filled(40, 30, Qt::red);
    const QImage Back = filled(30, 40, Qt::blue);
    QTemporaryDir dir;
    ScriptedDialogs dialogs;
    RecordingShellOpener shell;
    AppContext context;
    // Declared before the window, which refers to the editor: being destroyed in reverse order,
    // the window goes first.
    std::unique_ptr<frmCartoline> editor;
    FakeCamera *camera = nullptr;
    std::unique_ptr<frmWebCam> window;
};

}  // namespace

class tst_Webcam : public QObject {
    Q_OBJECT
private slots:
    void designState();
    void captureBeforeSwitchingOn();
    void liveFramesThenCaptureAfterSwitchingOff();
    void framesDoNotPileUp();
    void import_data();
    void import();
    void cancelChangesNothing();
    void writeStill();
    void failedWriteLeavesPlaceholder();
    void noCamera();
    void systemCameraWithoutDevice();
};

void tst_Webcam::designState()
{
    WebcamFixture f;
    QCOMPARE(f.window->windowTitle(), u" Cattura foto con webcam"_qs);
    QCOMPARE(f.window->size(), QSize(807, 405));
    // The mask must come out empty as a whole: a single one of these title bar hints would fail
    // the test.
    QVERIFY(!(f.window->windowFlags()
              & (Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint
                 | Qt::WindowSystemMenuHint)));
    QCOMPARE(f.picture("imgCamera")->picture(), f.picture("imgBianco")->picture());
    QCOMPARE(f.picture("imgCamera")->picture().size(), QSize(366, 274));
    QCOMPARE(f.picture("imgTarget")->picture().size(), QSize(366, 274));
    // The target starts with a picture of its own, not the placeholder. Only because of this does
    // the next test prove that a capture changed anything.
    QVERIFY(f.picture("imgTarget")->picture() != f.picture("imgCamera")->picture());
    QCOMPARE(f.window->findChild<QLabel *>(u"lblMemory"_qs)->text(), u"foto01"_qs);
    QVERIFY(!f.camera->isOn());
}

void tst_Webcam::captureBeforeSwitchingOn()
{
    WebcamFixture f;
    f.click("btnCattura");
    // With no frame yet, a capture copies whatever imgCamera shows, which is the placeholder.
    QCOMPARE(f.picture("imgTarget")->picture(), f.picture("imgBianco")->picture());
}

void tst_Webcam::liveFramesThenCaptureAfterSwitchingOff()
{
    WebcamFixture f;
    f.click("btnAccendi");
    QVERIFY(f.camera->isOn());
    QVERIFY(f.showFrame(filled(640, 480, Qt::green)));
    // A different size from the first frame, and larger than the 366 x 274 view: the capture must
    // take the latest frame, unscaled.
    const QImage last = filled(800, 600, Qt::yellow);
    QVERIFY(f.showFrame(last));
    f.click("btnCattura");
    QCOMPARE(f.picture("imgTarget")->picture(), last);

    f.click("btnSpegni");
    QVERIFY(!f.camera->isOn());
    f.camera->deliver(filled(320, 240, Qt::black));  // off: nothing arrives
    // Gives the event loop time to bring a frame that should not come; without the wait the check
    // below could pass too early.
    QTest::qWait(50);
    QCOMPARE(f.picture("imgCamera")->picture(), last);
    // Capturing needs the picture on show, not a running camera.
    f.click("btnCattura");
    QCOMPARE(f.picture("imgTarget")->picture(), last);

    // Switching on again brings frames again.
    f.click("btnAccendi");
    QVERIFY(f.showFrame(filled(320, 240, Qt::cyan)));
}

void tst_Webcam::framesDoNotPileUp()
{
    WebcamFixture f;
    // The spy counts notices as they are emitted, whether or not the window has handled them yet.
    QSignalSpy notices(f.camera, &Camera::frameReady);
    f.click("btnAccendi");
    // The window is busy: frames keep coming, but one notice waits for it, and
    // it shows the latest frame when it gets to it.
    for (int i = 0; i < 20; ++i)
        f.camera->deliver(filled(100 + i, 50, Qt::darkRed));
    // The loop never returned to the event loop, so 20 frames gave a single notice. The window
    // then fetches the newest, 100 + 19 = 119 pixels wide. Having taken it, the next delivery is
    // announced again, which makes two.
    QCOMPARE(notices.size(), 1);
    QTRY_COMPARE(f.picture("imgCamera")->picture().width(), 119);
    QVERIFY(f.showFrame(filled(64, 48, Qt::darkBlue)));
    QCOMPARE(notices.size(), 2);
}

void tst_Webcam::import_data()
{
    QTest::addColumn<QString>("tag");
    QTest::addColumn<bool>("capture");
    QTest::addColumn<bool>("intoFront");
    QTest::addColumn<bool>("intoBack");

    QTest::newRow("foto01") << u"foto01"_qs << true << true << false;
    QTest::newRow("foto02") << u"foto02"_qs << true << false << true;
    // Blanks around the tag are ignored.
    QTest::newRow("foto02 with blanks") << u"  foto02 "_qs << true << false << true;
    // An unknown tag leaves both photos alone, yet the window still closes as accepted.
    QTest::newRow("other tag") << u"cartoline"_qs << true << false << false;
    // Without a capture the target's initial picture is imported into the front photo; the import
    // does not check that a frame was ever taken.
    QTest::newRow("never captured") << u"foto01"_qs << false << true << false;
}

void tst_Webcam::import()
{
    QFETCH(QString, tag);
    QFETCH(bool, capture);
    QFETCH(bool, intoFront);
    QFETCH(bool, intoBack);

    WebcamFixture f(tag);
    const QImage frame = filled(640, 480, Qt::darkGreen);
    f.click("btnAccendi");
    QVERIFY(f.showFrame(frame));
    if (capture)
        f.click("btnCattura");
    // Read before the import, as this is the picture the editor must receive. The check below
    // makes sure that it is the live frame only in the rows that captured one.
    const QImage still = f.picture("imgTarget")->picture();
    QCOMPARE(still == frame, capture);

    f.click("btnImportaFoto");

    QVERIFY(!f.camera->isOn());
    QVERIFY(!f.window->isVisible());
    QCOMPARE(f.window->result(), int(QDialog::Accepted));
    QCOMPARE(f.front(), intoFront ? still : f.Front);
    QCOMPARE(f.back(), intoBack ? still : f.Back);
}

void tst_Webcam::cancelChangesNothing()
{
    // With this tag an import would have replaced the back photo, so finding it unchanged shows
    // that closing discards the capture.
    WebcamFixture f(u"foto02"_qs);
    f.click("btnAccendi");
    QVERIFY(f.showFrame(filled(640, 480, Qt::darkGreen)));
    f.click("btnCattura");

    f.click("btnClose");

    QVERIFY(!f.camera->isOn());
    QVERIFY(!f.window->isVisible());
    QCOMPARE(f.window->result(), int(QDialog::Rejected));
    QCOMPARE(f.front(), f.Front);
    QCOMPARE(f.back(), f.Back);
}

void tst_Webcam::writeStill()
{
    WebcamFixture f;
    const QImage frame = filled(1280, 720, Qt::darkGreen);
    f.click("btnAccendi");
    QVERIFY(f.showFrame(frame));
    f.click("btnCattura");
    const QString path = f.dir.filePath(u"Foto.jpg"_qs);

    // Sets the path the save dialog will answer with; it has to be scripted before the click that
    // opens the dialog.
    f.dialogs.expectSaveFile(path);
    f.click("btnSalvaFotogramma");

    VERIFY_DIALOGS(f.dialogs);
    QCOMPARE(f.dialogs.fileDialogs().constFirst().caption,
             u"Selezionare la cartella in cui si desidera salvare il file Jpeg."_qs);
    QCOMPARE(f.dialogs.fileDialogs().constFirst().offered, u"Foto.jpg"_qs);
    // Only the size is compared, since JPEG is lossy and the pixels need not come back exactly.
    QCOMPARE(QImageReader(path).size(), frame.size());
    QCOMPARE(f.picture("imgTarget")->picture(), frame);
    QVERIFY(f.camera->isOn());  // the camera is left as it was
}

void tst_Webcam::failedWriteLeavesPlaceholder()
{
    WebcamFixture f(u"foto02"_qs);
    f.click("btnAccendi");
    QVERIFY(f.showFrame(filled(640, 480, Qt::darkGreen)));
    f.click("btnCattura");

    // The folder "manca" was never created, so the file can't be written there.
    f.dialogs.expectSaveFile(f.dir.filePath(u"manca/Foto.jpg"_qs));
    f.click("btnSalvaFotogramma");
    VERIFY_DIALOGS(f.dialogs);
    const QImage placeholder = f.picture("imgBianco")->picture();
    QCOMPARE(f.picture("imgTarget")->picture(), placeholder);

    f.click("btnImportaFoto");
    // The failed write has replaced the captured frame, so the import hands the placeholder to the
    // editor, here to the back photo.
    QCOMPARE(f.back(), placeholder);
    QCOMPARE(f.front(), f.Front);
}

void tst_Webcam::noCamera()
{
    WebcamFixture f(u"foto01"_qs, false);
    f.click("btnAccendi");
    QVERIFY(!f.camera->isOn());
    f.camera->deliver(filled(640, 480, Qt::darkGreen));
    QTest::qWait(50);
    QCOMPARE(f.picture("imgCamera")->picture(), f.picture("imgBianco")->picture());
    VERIFY_DIALOGS(f.dialogs);
}

void tst_Webcam::systemCameraWithoutDevice()
{
    // With a device attached, switching on could succeed and the expectations below would not
    // hold.
    if (!QMediaDevices::videoInputs().isEmpty())
        QSKIP("a video input is attached to this machine");
    QtCamera camera;
    camera.switchOn();
    QVERIFY(!camera.isOn());
    // Switching off a camera that never came on, and then asking it for a frame, must both be
    // harmless; the frame is simply null.
    camera.switchOff();
    QVERIFY(camera.takeFrame().isNull());
}

QTEST_MAIN(tst_Webcam)
#include "tst_webcam.moc"
