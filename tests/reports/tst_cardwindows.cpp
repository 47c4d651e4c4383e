/*
 * Drives the print window and the print preview window of a card through their own buttons and
 * checks what they show, what they print and how they end. Each test gets a fresh fixture with the
 * context, the card editor the windows take the photo from, a folder and scripted dialogs. Dialog
 * answers are queued before the click, because the click runs the whole flow before it returns.
 * Printed pages are written to a PDF and read back as text, while the modal preview is reached by
 * a timer callback that runs inside its event loop.
 */
#include "CardFixture.h"
#include "PdfText.h"
#include "reports/ReportPreview.h"
#include "reports/frmAnteprimaCartolina.h"
#include "reports/frmStampaCartolina.h"
#include "ui/PictureBox.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPrintPreviewWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

const QString PrintFailure = QStringLiteral(
    "Attenzione: la stampa non \u00e8 andata a buon fine.\n\r\n\rSi consiglia di ridurre le dimensioni della foto.");
const QString PreviewFailure =
    QStringLiteral("Attenzione: la visualizzazione dell'anteprima di stampa non \u00e8 andata a buon fine.\n\r\n\r"
                   "Si consiglia di ridurre le dimensioni della foto.");

// A missing button aborts the run with qFatal, since a failed QVERIFY here would leave this helper
// only and let the caller go on. The mouse events are delivered directly, so a modal dialog opened
// by the button has already ended when this returns.
void click(QWidget &window, const char *button)
{
    QPushButton *b = window.findChild<QPushButton *>(QLatin1String(button));
    if (!b)
        qFatal("no button %s", button);
    QTest::mouseClick(b, Qt::LeftButton);
}

// Runs `inPreview` on the preview once it is up, while `open` shows it.
void whilePreviewShown(const std::function<void(ReportPreview &)> &inPreview, const std::function<void()> &open)
{
    // Queued before open() is called, because open() blocks while the preview is modal. The zero
    // timer then fires from the preview's own event loop, when the preview is the active modal
    // widget.
    QTimer::singleShot(0, [inPreview] {
        auto *preview = qobject_cast<ReportPreview *>(QApplication::activeModalWidget());
        // The cast gives null both when nothing is modal and when the modal window is of another
        // type, so either case fails the test.
        if (preview)
            inPreview(*preview);
        else
            QFAIL("no preview shown");
    });
    open();
}

// Searches the preview's children recursively by object name and gives null when there is none.
// The callers use the result unchecked, so the names have to match the preview's actions exactly.
QAction *action(ReportPreview &preview, const char *name)
{
    return preview.findChild<QAction *>(QLatin1String(name));
}

// A preview window whose preview cannot be shown.
class FailingPreviewWindow : public frmAnteprimaCartolina {
public:
    using frmAnteprimaCartolina::frmAnteprimaCartolina;

protected:
    // Stands in for the step that runs the report, so the window's reaction to a failure can be
    // tested without provoking a real one.
    Run runReport(const Report &) override { return Run::Failed; }
};

}  // namespace

// Qt Test runs init() before and cleanup() after each test, and for each data row, so no window or
// dialog state passes from one to the next.
class tst_CardWindows : public QObject {
    Q_OBJECT
private slots:
    void init() { m_fixture = std::make_unique<CardFixture>(); }
    void cleanup()
    {
        // Has to come before the reset, as the dialogs belong to the fixture. Because it runs
        // after each test, the tests merely queue what they expect and need no check of their own.
        VERIFY_DIALOGS(m_fixture->dialogs);
        m_fixture.reset();
    }

    void windowsAsDesigned_data();
    void windowsAsDesigned();
    void photoTakenFromTheEditorWhenShown();
    void missingPhotoFallsBackToImgTemp();
    void annullaCloses();

    void printGoesThroughThePrintDialog();
    void cancelledPrintDialogPrintsNothing();
    void printFailureWarnsAndCloses();

    void previewOpensAtFullSizeAndCloses();
    void previewPrintsThroughThePrintDialog();
    void previewFullScreenTogglesBack();
    void previewFailureWarnsAndCloses();

private:
    // Valid between init() and cleanup() only; outside them the pointer is null.
    CardFixture &f() { return *m_fixture; }
    std::unique_ptr<CardFixture> m_fixture;
};

void tst_CardWindows::windowsAsDesigned_data()
{
    QTest::addColumn<bool>("print");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("action");
    QTest::newRow("print") << true << "frmStampaCartolina"
                           << " Stampa documento"
                           << "Stampa";
    QTest::newRow("preview") << false << "frmAnteprimaCartolina"
                             << " Anteprima di stampa"
                             << "Mostra anteprima";
}

void tst_CardWindows::windowsAsDesigned()
{
    QFETCH(bool, print);
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(QString, action);
    // Held as QDialog because the remaining checks need just the common base and children found by
    // name, so one body serves both windows.
    std::unique_ptr<QDialog> w;
    if (print)
        w = std::make_unique<frmStampaCartolina>(f().context, *f().editor, f().editor.get());
    else
        w = std::make_unique<frmAnteprimaCartolina>(f().context, *f().editor, f().editor.get());
    QCOMPARE(w->objectName(), name);
    QCOMPARE(w->windowTitle(), caption);
    QCOMPARE(w->findChild<QPushButton *>(QStringLiteral("btnStampa"))->text(), action);
    QCOMPARE(w->findChild<QPushButton *>(QStringLiteral("btnAnnulla"))->text(), QStringLiteral("Annulla"));
    // Fixed size: nothing to maximise.
    QVERIFY(!(w->windowFlags() & Qt::WindowMaximizeButtonHint));
    // Equal minimum and maximum sizes are how Qt expresses a size the user cannot change.
    QCOMPARE(w->minimumSize(), w->maximumSize());
    w->show();
    // Children of a window that is not shown count as invisible anyway, so these two checks mean
    // something only after show().
    QVERIFY(!w->findChild<QWidget *>(QStringLiteral("imgLogo"))->isVisible());
    QVERIFY(!w->findChild<QWidget *>(QStringLiteral("imgTemp"))->isVisible());
    // The fallback is the fixed 297 x 184 picture.
    QCOMPARE(w->findChild<PictureBox *>(QStringLiteral("imgTemp"))->picture().size(), QSize(297, 184));
    QVERIFY(!w->findChild<QLabel *>(QStringLiteral("icoStampa"))->pixmap().isNull());
}

void tst_CardWindows::photoTakenFromTheEditorWhenShown()
{
    // A card without a photo shows, and prints, the editor's placeholder.
    const QImage placeholder = f().editor->photo(frmCartoline::PhotoSide::Front);
    // Two null images compare equal, so without this the comparison below could pass with no
    // picture at all.
    QVERIFY(!placeholder.isNull());
    frmStampaCartolina w(f().context, *f().editor, f().editor.get());
    w.show();
    QCOMPARE(w.pictureToPrint(), placeholder);
    // Taken when shown, not when created.
    const QImage photo = plainPicture(40, 30, Qt::darkGreen);
    f().editor->setPhoto(frmCartoline::PhotoSide::Front, photo);
    frmAnteprimaCartolina later(f().context, *f().editor, f().editor.get());
    // Still null before show(), which proves that the constructor does not take the photo. A
    // window created early therefore prints the photo the editor holds when it is shown.
    QCOMPARE(later.pictureToPrint(), QImage());
    later.show();
    QCOMPARE(later.pictureToPrint(), photo);
}

void tst_CardWindows::missingPhotoFallsBackToImgTemp()
{
    // A photo set to null differs from a card that never had one: the editor has no placeholder to
    // give, and the window must use its own picture.
    f().editor->setPhoto(frmCartoline::PhotoSide::Front, QImage());
    frmStampaCartolina w(f().context, *f().editor, f().editor.get());
    w.show();
    QCOMPARE(w.pictureToPrint(), w.findChild<PictureBox *>(QStringLiteral("imgTemp"))->picture());
    QVERIFY(!w.pictureToPrint().isNull());
}

void tst_CardWindows::annullaCloses()
{
    frmAnteprimaCartolina w(f().context, *f().editor, f().editor.get());
    w.show();
    click(w, "btnAnnulla");
    // The window is a local variable, so closing must hide it and not delete it.
    QVERIFY(!w.isVisible());
}

void tst_CardWindows::printGoesThroughThePrintDialog()
{
    const QString pdf = f().dir.filePath(QStringLiteral("scheda.pdf"));
    f().setField(TScheda::Denominazione, QStringLiteral("500 Lire Aquila"));
    frmStampaCartolina w(f().context, *f().editor, f().editor.get());
    w.show();
    // The scripted dialog answers with a PDF path, which sends the page to that file instead of a
    // printer.
    f().dialogs.expectPrintDialog(pdf);
    click(w, "btnStampa");
    QVERIFY(!w.isVisible());
    const PdfText::Document doc = PdfText::read(pdf);
    QVERIFY(doc.ok);
    QCOMPARE(doc.pages, 1);
    // Reads just the text inside this rectangle, so the check covers the field's position on the
    // page as well as its content.
    QCOMPARE(doc.textIn(QRectF(2, 6.2, 186, 6)), QStringLiteral("500 Lire Aquila"));
    // A4 is 210 x 297 mm; at 72 points to 25.4 mm that gives 595.3 x 841.9, reported as 595 x 842.
    QVERIFY(PdfText::info(pdf, QStringLiteral("Page size")).startsWith(QLatin1String("595 x 842 pts (A4)")));
}

void tst_CardWindows::cancelledPrintDialogPrintsNothing()
{
    frmStampaCartolina w(f().context, *f().editor, f().editor.get());
    w.show();
    const QStringList before = QDir(f().dir.path()).entryList(QDir::Files);
    // An empty path stands for a cancelled dialog.
    f().dialogs.expectPrintDialog(QString());
    click(w, "btnStampa");
    // Nothing printed, nothing said, the window still there for another try.
    QVERIFY(w.isVisible());
    QCOMPARE(QDir(f().dir.path()).entryList(QDir::Files), before);
    QCOMPARE(f().dialogs.shown().size(), 1);
}

void tst_CardWindows::printFailureWarnsAndCloses()
{
    const QString existing = f().dir.filePath(QStringLiteral("vecchia.pdf"));
    QFile old(existing);
    QVERIFY(old.open(QIODevice::WriteOnly) && old.write("%PDF vecchio") > 0);
    old.close();
    frmStampaCartolina w(f().context, *f().editor, f().editor.get());
    w.show();
    // The folder in this path does not exist, so the file cannot be created. The print dialog is
    // answered first and the warning must follow it.
    f().dialogs.expectPrintDialog(f().dir.filePath(QStringLiteral("cartella-assente/scheda.pdf")))
        .expectNotice(Dialogs::Icon::Warning, PrintFailure);
    click(w, "btnStampa");
    QVERIFY(!w.isVisible());
    QVERIFY(!QFile::exists(f().dir.filePath(QStringLiteral("cartella-assente/scheda.pdf"))));
}

void tst_CardWindows::previewOpensAtFullSizeAndCloses()
{
    frmAnteprimaCartolina w(f().context, *f().editor, f().editor.get());
    w.show();
    // Set after the last comparison in the callback. A failed comparison returns from the callback
    // alone, so the flag shows whether all of it ran.
    bool checked = false;
    whilePreviewShown(
        [&](ReportPreview &preview) {
            QCOMPARE(preview.view()->zoomMode(), QPrintPreviewWidget::CustomZoom);
            QCOMPARE(preview.view()->zoomFactor(), 1.0);
            QCOMPARE(preview.view()->pageCount(), 1);
            QCOMPARE(preview.view()->orientation(), QPageLayout::Portrait);
            // Print, zoom, full screen and close; nothing that changes the page.
            QStringList texts;
            for (QAction *a : preview.findChildren<QAction *>()) {
                if (!a->text().isEmpty() && a->isVisible())
                    texts << a->text();
            }
            // findChildren gives no alphabetical order, so the texts are sorted to match the
            // expected list.
            texts.sort();
            QCOMPARE(texts, (QStringList{"Chiudi", "Ingrandisci", "Riduci", "Schermo intero", "Stampa"}));
            // Each step adds or takes 0.25: 1.0 goes up to 1.25, then two steps down give 1.0 and
            // 0.75. Dividing by 1.25 would end at 0.8 instead.
            action(preview, "actIngrandisci")->trigger();
            QCOMPARE(preview.view()->zoomFactor(), 1.25);
            action(preview, "actRiduci")->trigger();
            action(preview, "actRiduci")->trigger();
            QCOMPARE(preview.view()->zoomFactor(), 0.75);
            checked = true;
            action(preview, "actChiudi")->trigger();
        },
        [&] { click(w, "btnStampa"); });
    QVERIFY(checked);
    QVERIFY(!w.isVisible());
    // The preview has to be destroyed, not just hidden, or each opening would leave another child
    // in the window.
    QVERIFY(w.findChildren<ReportPreview *>().isEmpty());
}

void tst_CardWindows::previewPrintsThroughThePrintDialog()
{
    const QString pdf = f().dir.filePath(QStringLiteral("dall-anteprima.pdf"));
    f().setField(TScheda::Paese, QStringLiteral("Italia"));
    frmAnteprimaCartolina w(f().context, *f().editor, f().editor.get());
    w.show();
    f().dialogs.expectPrintDialog(QString()).expectPrintDialog(pdf);
    whilePreviewShown(
        [&](ReportPreview &preview) {
            action(preview, "actStampa")->trigger();  // cancelled: nothing happens
            QVERIFY(!QFile::exists(pdf));
            action(preview, "actStampa")->trigger();
            // Ends the modal loop; until then the click that opened the preview does not return.
            preview.accept();
        },
        [&] { click(w, "btnStampa"); });
    const PdfText::Document doc = PdfText::read(pdf);
    QVERIFY(doc.ok);
    QCOMPARE(doc.textIn(QRectF(97, 139 + 6.4, 91, 4)), QStringLiteral("Italia"));
}

void tst_CardWindows::previewFullScreenTogglesBack()
{
    frmAnteprimaCartolina w(f().context, *f().editor, f().editor.get());
    w.show();
    // Both start out empty, so if the callback never ran the full screen check below fails.
    Qt::WindowStates during;
    Qt::WindowStates after;
    whilePreviewShown(
        [&](ReportPreview &preview) {
            QAction *full = action(preview, "actSchermoIntero");
            full->trigger();
            during = preview.windowState();
            full->trigger();
            after = preview.windowState();
            preview.accept();
        },
        [&] { click(w, "btnStampa"); });
    QVERIFY(during & Qt::WindowFullScreen);
    QVERIFY(!(after & Qt::WindowFullScreen));
}

void tst_CardWindows::previewFailureWarnsAndCloses()
{
    FailingPreviewWindow w(f().context, *f().editor, f().editor.get());
    w.show();
    f().dialogs.expectNotice(Dialogs::Icon::Warning, PreviewFailure);
    click(w, "btnStampa");
    QVERIFY(!w.isVisible());
}

QTEST_MAIN(tst_CardWindows)
#include "tst_cardwindows.moc"
