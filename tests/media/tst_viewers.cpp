/*
 * Shows the zoom window and the slideshow as real widgets and checks what a user would see: how
 * large the picture is, that a click closes the window, and which card follows which.
 * SlideshowFixture writes an archive and JPEG photos into a temporary folder, opens the slideshow
 * on them and steps it through its own button. Files come first, then open(), and an expected
 * notice is scripted just before the step that raises it. Widgets are looked up by object name, so
 * renaming one in a form breaks these tests.
 */
#include "media/frmSlideshow_Euro_01.h"
#include "media/frmZoom.h"
#include "storage/CardPhotos.h"
#include "storage/TArchivio.h"
#include "storage/TScheda.h"
#include "support/RecordingShellOpener.h"
#include "support/ScriptedDialogs.h"
#include "ui/AppContext.h"
#include "ui/PictureBox.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {

const QString EmptyArchiveNotice = u"L'archivio non contiene nessuna scheda."_qs;
const QString AccessMessage =
    QStringLiteral("Attenzione: il sistema non permette di accedere all'archivio.\n\r\n\rAccertarsi di possedere i "
                   "privilegi di scrittura nella cartella di installazione del programma.");

// The fill is needed because a new QImage has uninitialised pixels. One flat colour is enough,
// since the tests tell pictures apart by size or by comparing whole images.
QImage filled(int width, int height, QColor colour)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// The room a picture may take: a 1920 x 1080 screen leaves 1860 x 990. Callers bound the result by
// the window's own size, as the window can be smaller than that.
QSize screenArea(const QWidget *window)
{
    return window->screen()->size() - QSize(60, 90);
}

// A slideshow over the archive "Europa" of a temporary program folder.
struct SlideshowFixture {
    SlideshowFixture()
    {
        // The slash is required: archivePath() appends the file name directly to the folder. The
        // context holds pointers to this object's own members, so a fixture has to stay where it
        // was built.
        context.programFolder = dir.path() + QLatin1Char('/');
        context.dialogs = &dialogs;
        context.shell = &shell;
    }

    QString archivePath() const { return context.programFolder + u"Europa.nmt"_qs; }

    // Numbers cards from 1, as the photo paths do. The archive is closed before returning, so the
    // window under test opens the file for itself.
    void writeArchive(int cards)
    {
        TArchivio archive;
        archive.OpenOrCreate(archivePath());
        for (int k = 1; k <= cards; ++k) {
            TScheda card;
            card.setText(TScheda::Denominazione, u"Banconota "_qs + QString::number(k));
            archive.AppendCard(card.bytes());
        }
        archive.Close();
    }

    // Front photo k is 100 + k pixels wide, back photo k 200 + k: the width tells what is shown.
    void writePhotos(const QList<int> &fronts, int cards)
    {
        // A failed QVERIFY leaves this helper alone; the calling test is marked as failed but goes
        // on. Every card gets a back photo even where its front is left out, so a slideshow
        // falling back to the wrong side would show a width above 200.
        QVERIFY(QDir().mkpath(CardPhotos::folder(context.programFolder)));
        for (int k : fronts)
            QVERIFY(filled(100 + k, 50, Qt::red).save(front(k), "JPEG"));
        for (int k = 1; k <= cards; ++k)
            QVERIFY(filled(200 + k, 50, Qt::blue)
                        .save(CardPhotos::backPath(context.programFolder, u"Europa"_qs, QString::number(k)), "JPEG"));
    }

    QString front(int k) const
    {
        return CardPhotos::frontPath(context.programFolder, u"Europa"_qs, QString::number(k));
    }

    void open()
    {
        // Path and name are passed with blanks around them on purpose. The tests that expect
        // photos stored under "Europa" pass only if the window strips these first.
        window = std::make_unique<frmSlideshow_Euro_01>(context, u" "_qs + archivePath() + u" "_qs, u"Europa "_qs);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }

    // Goes through the button, as the timer does, so a test needs no waiting. The timer stays
    // active meanwhile, which is why a stepping test has to finish well within its 6000 ms
    // interval.
    void step() { window->findChild<QAbstractButton *>(u"cmdAvanti"_qs)->click(); }
    QImage shown() const { return picture("imgFoto")->picture(); }
    QImage placeholder() const { return picture("imgBianco")->picture(); }
    QString position() const { return window->findChild<QLabel *>(u"lblPosizione"_qs)->text(); }
    QTimer *timer() const { return window->findChild<QTimer *>(u"Timer"_qs); }
    // The name has to exist in the form: the callers use the returned pointer without checking it.
    PictureBox *picture(const char *name) const { return window->findChild<PictureBox *>(QLatin1String(name)); }

    // Members are destroyed from last to first: the window goes while its context, dialogs and
    // shell still exist, and the folder is removed at the very end.
    QTemporaryDir dir;
    ScriptedDialogs dialogs;
    RecordingShellOpener shell;
    AppContext context;
    std::unique_ptr<frmSlideshow_Euro_01> window;
};

}  // namespace

class tst_Viewers : public QObject {
    Q_OBJECT
private slots:
    void zoomShowsPictureWhole_data();
    void zoomShowsPictureWhole();
    void clickCloses_data();
    void clickCloses();
    void slideshowStartsWithPlaceholder();
    void slideshowStepsThroughCards();
    void missingOrBrokenFrontPhoto();
    void emptyArchive();
    void archiveDeletedWhileShowing();
    void archiveLostWhileShowing();
};

void tst_Viewers::zoomShowsPictureWhole_data()
{
    QTest::addColumn<QSize>("size");
    // The rows cover both limits of the fit. In an area of 1860 x 990 the first picture grows to
    // 1393 x 990 and the tall one shrinks to 148 x 990, both held by the height; the very large
    // one is held by the width and becomes 1860 x 465.
    QTest::newRow("slot picture, enlarged") << QSize(366, 260);
    QTest::newRow("very large, reduced") << QSize(6000, 1500);
    QTest::newRow("tall") << QSize(300, 2000);
}

void tst_Viewers::zoomShowsPictureWhole()
{
    QFETCH(QSize, size);
    frmZoom window;
    const QImage picture = filled(size.width(), size.height(), Qt::darkGreen);
    window.setPicture(picture, QStringLiteral("Foto del fronte della scheda 1"));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QCOMPARE(window.windowTitle(), u" Fai clic sulla foto per chiudere questa finestra"_qs);
    // Tested as a bit, since the state can carry other flags, such as the active one, at the same
    // time.
    QVERIFY(window.windowState() & Qt::WindowMaximized);
    auto *imgFoto = window.findChild<PictureBox *>(u"imgFoto"_qs);
    const QSize area = screenArea(&window).boundedTo(window.size());
    QCOMPARE(imgFoto->size(), area);
    QCOMPARE(window.findChild<QWidget *>(u"panContainer"_qs)->size(), area);
    QCOMPARE(imgFoto->pictureRect().size(), size.scaled(area, Qt::KeepAspectRatio));
    // Fitting affects only the rectangle painted: the widget still has to hand back the picture at
    // its full size.
    QCOMPARE(imgFoto->picture(), picture);
}

void tst_Viewers::clickCloses_data()
{
    QTest::addColumn<bool>("slideshow");
    QTest::addColumn<QString>("target");
    QTest::newRow("viewer, picture") << false << u"imgFoto"_qs;
    QTest::newRow("viewer, panel") << false << u"panContainer"_qs;
    QTest::newRow("slideshow, picture") << true << u"imgFoto"_qs;
    QTest::newRow("slideshow, panel") << true << u"panContainer"_qs;
}

void tst_Viewers::clickCloses()
{
    QFETCH(bool, slideshow);
    QFETCH(QString, target);
    SlideshowFixture f;
    f.writeArchive(2);
    // The common base class lets one test body cover both windows. The zoom window is given no
    // picture here, so it must close on a click even when empty.
    std::unique_ptr<FullScreenWindow> window;
    if (slideshow)
        window = std::make_unique<frmSlideshow_Euro_01>(f.context, f.archivePath(), u"Europa"_qs);
    else
        window = std::make_unique<frmZoom>();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));

    QWidget *clicked = window->findChild<QWidget *>(target);
    // The panel is covered by the picture: click where only it can receive the click.
    QTest::mouseClick(clicked, Qt::LeftButton, {}, QPoint(2, 2));
    QVERIFY(!window->isVisible());
    if (slideshow)  // closed before any card was read
        QCOMPARE(window->findChild<QLabel *>(u"lblPosizione"_qs)->text(), QString());
    VERIFY_DIALOGS(f.dialogs);
}

void tst_Viewers::slideshowStartsWithPlaceholder()
{
    SlideshowFixture f;
    f.writeArchive(1);
    f.open();
    QCOMPARE(f.window->windowTitle(), u" Slide Show Banconote"_qs);
    QCOMPARE(f.placeholder().size(), QSize(677, 184));
    QCOMPARE(f.shown(), f.placeholder());
    QCOMPARE(f.position(), QString());
    QVERIFY(f.timer()->isActive());
    QCOMPARE(f.timer()->interval(), 6000);
    QCOMPARE(f.picture("imgFoto")->size(), screenArea(f.window.get()).boundedTo(f.window->size()));

    // The timer's expiry is a click of cmdAvanti.
    QSignalSpy clicks(f.window->findChild<QAbstractButton *>(u"cmdAvanti"_qs), &QAbstractButton::clicked);
    // Changing the interval of a running timer restarts it, so the first click comes after about
    // 10 ms instead of 6 seconds.
    f.timer()->setInterval(10);
    QTRY_VERIFY(clicks.size() >= 1);
    // More than one click may have come by now, hence the parity below: after three clicks the
    // label has gone "1", "0", "1".
    f.timer()->stop();
    // One card: odd steps show it, even steps wrap the counter.
    QCOMPARE(f.position(), clicks.size() % 2 == 1 ? u"1"_qs : u"0"_qs);
}

void tst_Viewers::slideshowStepsThroughCards()
{
    SlideshowFixture f;
    f.writeArchive(3);
    f.writePhotos({1, 2, 3}, 3);
    f.open();

    // Three cards take four steps a round. The step past the last card reads nothing new: it sets
    // the position to "0" and leaves photo 3 on show, and only the following step returns to card
    // 1.
    const struct {
        int width;
        const char *position;
    } steps[] = {{101, "1"}, {102, "2"}, {103, "3"}, {103, "0"}, {101, "1"}, {102, "2"}};
    for (const auto &expected : steps) {
        f.step();
        QCOMPARE(f.shown().width(), expected.width);  // never a back photo (20x wide)
        QCOMPARE(f.position(), QString::fromLatin1(expected.position));
    }
    QVERIFY(f.timer()->isActive());
    VERIFY_DIALOGS(f.dialogs);
}

void tst_Viewers::missingOrBrokenFrontPhoto()
{
    SlideshowFixture f;
    f.writeArchive(4);
    f.writePhotos({1, 3}, 4);
    // Written after writePhotos(), which creates the folder. The file exists but holds no
    // decodable picture, a case the window treats differently from a missing file.
    QFile broken(f.front(4));
    QVERIFY(broken.open(QIODevice::WriteOnly));
    QVERIFY(broken.write("\xFF\xD8\xFF no picture") > 0);
    broken.close();
    f.open();

    f.step();
    QCOMPARE(f.shown().width(), 101);
    f.step();  // card 2 has no front photo: the placeholder, not skipped
    QCOMPARE(f.shown(), f.placeholder());
    QCOMPARE(f.position(), u"2"_qs);
    f.step();
    QCOMPARE(f.shown().width(), 103);
    f.step();  // card 4's photo can't be decoded: card 3 stays on show
    QCOMPARE(f.shown().width(), 103);
    QCOMPARE(f.position(), u"4"_qs);
    VERIFY_DIALOGS(f.dialogs);
}

void tst_Viewers::emptyArchive()
{
    SlideshowFixture f;  // no archive file at all: it is created empty
    f.open();
    // Scripted only after open(), because opening the window does not look into the archive yet;
    // the first step does.
    f.dialogs.expectNotice(Dialogs::Icon::Information, EmptyArchiveNotice);

    f.step();

    VERIFY_DIALOGS(f.dialogs);
    QVERIFY(!f.timer()->isActive());
    QVERIFY(!f.window->isVisible());
    QCOMPARE(f.position(), QString());
    QVERIFY(QFileInfo(f.archivePath()).isFile());
    QCOMPARE(QFileInfo(f.archivePath()).size(), 0);
}

void tst_Viewers::archiveDeletedWhileShowing()
{
    SlideshowFixture f;
    f.writeArchive(2);
    f.writePhotos({1, 2}, 2);
    f.open();
    // Proves that the show was running normally, so that what follows comes from the deletion. The
    // archive is looked up by its path again at each step, not kept from the first one.
    f.step();
    QVERIFY(QFile::remove(f.archivePath()));

    // The next step creates the archive anew, empty: the show ends with the message.
    f.dialogs.expectNotice(Dialogs::Icon::Information, EmptyArchiveNotice);
    f.step();
    VERIFY_DIALOGS(f.dialogs);
    QVERIFY(!f.window->isVisible());
    QVERIFY(!f.timer()->isActive());
    QCOMPARE(QFileInfo(f.archivePath()).size(), 0);
}

void tst_Viewers::archiveLostWhileShowing()
{
    SlideshowFixture f;
    f.writeArchive(2);
    f.writePhotos({1, 2}, 2);
    f.open();
    f.step();
    QCOMPARE(f.shown().width(), 101);

    // The archive is deleted and a folder takes its name: it can be neither opened nor created.
    QVERIFY(QFile::remove(f.archivePath()));
    // Possible only once the file is gone, as a folder can't be made under a name already in use.
    QVERIFY(QDir().mkpath(f.archivePath()));
    f.dialogs.expectNotice(Dialogs::Icon::Error, AccessMessage);
    f.step();
    VERIFY_DIALOGS(f.dialogs);
    // Unlike an empty archive, an inaccessible one doesn't end the show: window, timer, picture
    // and position all stay as they were. The failed step must not advance the counter, or card 2
    // would be skipped later.
    QVERIFY(f.window->isVisible());
    QVERIFY(f.timer()->isActive());
    QCOMPARE(f.shown().width(), 101);
    QCOMPARE(f.position(), u"1"_qs);

    // Once the archive is back, the show goes on where it was.
    QVERIFY(QDir().rmdir(f.archivePath()));
    f.writeArchive(2);
    f.step();
    QCOMPARE(f.shown().width(), 102);
    VERIFY_DIALOGS(f.dialogs);
}

QTEST_MAIN(tst_Viewers)
#include "tst_viewers.moc"
