/*
 * Drives the gallery window through its own widgets and checks the card editor beside it, the grid
 * and the printed catalogue. init() gives each test a fresh archive, dialog script and editor;
 * openGallery() builds the window on that editor, and small helpers read the grid back as card
 * numbers. Cards and thumbnails can arrive after the window opens, so checks that depend on a late
 * arrival wait with the QTRY macros. Dialogs are announced to m_dialogs before the action that
 * raises them, and cleanup() checks the script after the test.
 */
#include "CatalogueOptions.h"
#include "PdfText.h"
#include "editor/frmCartoline.h"
#include "reportcore/GalleryModel.h"
#include "reports/SummaryListPanel.h"
#include "reports/frmGalleria.h"
#include "reports/frmInVendita.h"
#include "reports/frmTrovaCartoline.h"
#include "storage/TArchivio.h"
#include "support/GalleryFixture.h"
#include "support/ScriptedDialogs.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QSlider>
#include <QTest>

#include <memory>

namespace {

enum class Recall { DoubleClick, Enter, EnterOnSelection };

// Looks the view up by object name; callers use the result directly, so the name here must match
// the window's.
QListView *grid(QWidget &w)
{
    return w.findChild<QListView *>(QStringLiteral("lstGalleria"));
}

// Reads the numbers in row order, so a comparison checks both which cards are shown and their
// sequence. It sees just the rows loaded so far.
QList<qint64> shownNumbers(QWidget &w)
{
    QList<qint64> numbers;
    const QAbstractItemModel *model = grid(w)->model();
    for (int row = 0; row < model->rowCount(); ++row)
        numbers << model->index(row, 0).data(GalleryModel::NumberRole).toLongLong();
    return numbers;
}

// As the system delivers one: a press and release, then the double-click.
void doubleClick(QListView *view, int row)
{
    // visualRect() answers in viewport coordinates, which is why the events go to the viewport and
    // not to the view.
    const QPoint centre = view->visualRect(view->model()->index(row, 0)).center();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, centre);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, centre);
}

// Returns 0 for an empty selection, which cannot be mistaken for a card since numbering starts at
// 1.
qint64 selectedNumber(QWidget &w)
{
    const QModelIndexList rows = grid(w)->selectionModel()->selectedIndexes();
    return rows.isEmpty() ? 0 : rows.first().data(GalleryModel::NumberRole).toLongLong();
}

}  // namespace

// Lets Recall travel in a QVariant through addColumn() and QFETCH. The macro has to stand outside
// any namespace, so it follows the unnamed one.
Q_DECLARE_METATYPE(Recall)

class tst_Gallery : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void recallsIntoTheEditor_data();
    void recallsIntoTheEditor();
    void selectionFollowsTheEditor();
    void editorsCardReadLateIsSelected();
    void sizesChangeTheGrid_data();
    void sizesChangeTheGrid();
    void cellsShowTheirThumbnailsOnceArrived();
    void listWindowsShowJustTheirCards_data();
    void listWindowsShowJustTheirCards();
    void missingArchiveShowsTheAccessMessage();
    void catalogueOfTheShownCards();

private:
    std::unique_ptr<frmGalleria> openGallery();

    // Declared before the editor and reset after it in cleanup(), so the folder and archive
    // outlast the editor that was pointed at them.
    std::unique_ptr<GalleryFixture> m_files;
    ScriptedDialogs m_dialogs;
    AppContext m_context;
    std::unique_ptr<frmCartoline> m_editor;
};

// The context is filled in before the editor is built from it. The editor is then given the
// archive and emptied, so a test starts with no card recalled.
void tst_Gallery::init()
{
    m_files = std::make_unique<GalleryFixture>();
    m_dialogs.reset();
    m_context.programFolder = m_files->programFolder();
    m_context.dialogs = &m_dialogs;
    m_editor = std::make_unique<frmCartoline>(m_context);
    m_editor->setArchive(m_files->archivePath(), GalleryFixture::ArchiveName);
    m_editor->ClearEditor();
}

void tst_Gallery::cleanup()
{
    VERIFY_DIALOGS(m_dialogs);
    m_editor.reset();
    m_files.reset();
}

// The caller holds the window in a local pointer, so it is destroyed when the test function ends,
// before cleanup() resets the editor it was built on.
std::unique_ptr<frmGalleria> tst_Gallery::openGallery()
{
    auto w = std::make_unique<frmGalleria>(m_context, *m_editor, m_editor.get());
    w->show();
    w->showCards();
    return w;
}

void tst_Gallery::recallsIntoTheEditor_data()
{
    QTest::addColumn<Recall>("how");
    QTest::addColumn<int>("row");
    // Rows count from 0 and cards from 1, so row 2 must recall card 3. No case uses row 0, so a
    // recall that fell back to the first card would fail.
    QTest::newRow("double-click") << Recall::DoubleClick << 2;
    QTest::newRow("Enter") << Recall::Enter << 1;
    // As an assistive tool selects: the current cell stays where it was.
    QTest::newRow("Enter on a cell selected alone") << Recall::EnterOnSelection << 3;
}

void tst_Gallery::recallsIntoTheEditor()
{
    QFETCH(Recall, how);
    QFETCH(int, row);
    auto w = openGallery();
    // The click position is taken from the laid-out cells, so the window has to be on screen
    // first.
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    QListView *view = grid(*w);
    const QModelIndex cell = view->model()->index(row, 0);
    switch (how) {
    case Recall::DoubleClick: doubleClick(view, row); break;
    case Recall::Enter:
        view->setCurrentIndex(cell);
        QTest::keyClick(view, Qt::Key_Return);
        break;
    case Recall::EnterOnSelection:
        // setCurrentIndex() also selects row 0; ClearAndSelect then moves the selection alone to
        // row 3. Enter must recall card 4, the selected one, and not card 1, the current one.
        view->setCurrentIndex(view->model()->index(0, 0));
        view->selectionModel()->select(cell, QItemSelectionModel::ClearAndSelect);
        QTest::keyClick(view, Qt::Key_Return);
        break;
    }
    TArchivio archive;
    archive.OpenForReading(m_files->archivePath());
    const TScheda card(archive.ReadCard(row + 1));
    QCOMPARE(m_editor->cardNumber(), QString::number(row + 1));
    for (const TScheda::Field field : {TScheda::Denominazione, TScheda::Anno, TScheda::Paese})
        QCOMPARE(m_editor->fieldText(field), card.text(field));
    QVERIFY(w->isVisible());  // modeless: it stays beside the editor
    QCOMPARE(selectedNumber(*w), row + 1);
}

void tst_Gallery::selectionFollowsTheEditor()
{
    auto w = openGallery();
    TArchivio archive;
    archive.OpenForReading(m_files->archivePath());
    // The gallery is not touched here: its selection has to follow a record shown by the editor
    // itself. Card 4 sits in row 3.
    m_editor->showRecord(TScheda(archive.ReadCard(4)), 4);
    QCOMPARE(selectedNumber(*w), 4);
    QCOMPARE(grid(*w)->currentIndex().row(), 3);

    // Filtered out of the grid, the editor's card leaves nothing selected.
    w->findChild<QLineEdit *>(QStringLiteral("txtFiltro"))->setText(QStringLiteral("franchi"));
    // Card 4 is still in the editor but has no cell now, hence the 0 below. Clearing the filter
    // must bring its selection back without another call on the editor.
    QCOMPARE(shownNumbers(*w), QList<qint64>{2});
    QCOMPARE(selectedNumber(*w), 0);
    w->findChild<QLineEdit *>(QStringLiteral("txtFiltro"))->clear();
    QCOMPARE(selectedNumber(*w), 4);

    m_editor->ClearEditor();
    QCOMPARE(selectedNumber(*w), 0);
}

// A large archive is read in the background: the editor's card is selected
// once it arrives, and the count follows the cells.
void tst_Gallery::editorsCardReadLateIsSelected()
{
    constexpr int Count = 1000;
    QList<TScheda> cards;
    for (int n = 1; n <= Count; ++n)
        cards << ReportsFixture::card({{TScheda::Denominazione, QStringLiteral("%1 Lire").arg(n)}});
    QVERIFY(ReportsFixture::writeArchive(m_files->archivePath(), cards));
    TArchivio archive;
    archive.OpenForReading(m_files->archivePath());
    // Shown before the gallery exists, so no later change of record can prompt the selection; the
    // window has to pick out card 900 as the rows load.
    m_editor->showRecord(TScheda(archive.ReadCard(900)), 900);

    auto w = openGallery();
    // Guards the test itself: with all rows already present, the late arrival would not be
    // exercised.
    QVERIFY(w->model().rowCount() < Count);
    QTRY_COMPARE(w->findChild<QLabel *>(QStringLiteral("lblConteggio"))->text(), QStringLiteral("1000 schede"));
    QCOMPARE(selectedNumber(*w), 900);
    QCOMPARE(grid(*w)->currentIndex().row(), 899);
}

void tst_Gallery::sizesChangeTheGrid_data()
{
    QTest::addColumn<int>("step");
    QTest::addColumn<ThumbnailSize>("size");
    QTest::newRow("small") << 0 << ThumbnailSize::Normal;
    QTest::newRow("medium") << 1 << ThumbnailSize::Large;
    QTest::newRow("large") << 2 << ThumbnailSize::XLarge;
}

void tst_Gallery::sizesChangeTheGrid()
{
    QFETCH(int, step);
    QFETCH(ThumbnailSize, size);
    auto w = openGallery();
    w->findChild<QSlider *>(QStringLiteral("sldDimensione"))->setValue(step);
    QCOMPARE(w->model().thumbnailSize(), size);
    QListView *view = grid(*w);
    const int pixels = thumbnailPixels(size);
    // The cell leaves a margin around the thumbnail, but less than 32 pixels: a 100-pixel
    // thumbnail would accept widths from 101 to 131.
    QVERIFY2(view->gridSize().width() > pixels && view->gridSize().width() < pixels + 32,
             qPrintable(QString::number(view->gridSize().width())));
    QCOMPARE(view->visualRect(view->model()->index(0, 0)).size(), view->gridSize());
}

void tst_Gallery::cellsShowTheirThumbnailsOnceArrived()
{
    auto w = openGallery();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    GalleryModel &model = w->model();
    // Asks the model anew at each call, as the QTRY macros need when they repeat the expression
    // until it holds.
    const auto image = [&](int row) { return model.index(row).data(GalleryModel::ThumbnailRole).value<QImage>(); };
    QTRY_VERIFY(!image(0).isNull());
    // The image is also null while a thumbnail is still on its way, so a missing photo is
    // recognised by its status.
    QTRY_COMPARE(model.index(1).data(GalleryModel::PhotoStatusRole).toInt(), int(Thumbnail::Status::NoPhoto));
    QTRY_VERIFY(!image(2).isNull());

    // The back of card 2 has a photo; its front had none.
    QTest::mouseClick(w->findChild<QWidget *>(QStringLiteral("chkRetro")), Qt::LeftButton, {}, QPoint(4, 4));
    QCOMPARE(model.side(), GalleryModel::Side::Back);
    QTRY_VERIFY(!image(1).isNull());
    QTRY_COMPARE(model.index(2).data(GalleryModel::PhotoStatusRole).toInt(), int(Thumbnail::Status::NoPhoto));
}

void tst_Gallery::listWindowsShowJustTheirCards_data()
{
    QTest::addColumn<bool>("search");
    QTest::addColumn<QList<qint64>>("numbers");
    // Both lists skip a card in between, so a gallery that merely took the first rows of the
    // archive would fail.
    QTest::newRow("search for lire") << true << QList<qint64>{1, 4};
    QTest::newRow("for sale") << false << QList<qint64>{1, 3};
}

void tst_Gallery::listWindowsShowJustTheirCards()
{
    QFETCH(bool, search);
    QFETCH(QList<qint64>, numbers);
    std::unique_ptr<QDialog> list;
    // Kept in its concrete type while it is set up, then moved into the QDialog pointer that
    // serves both windows.
    if (search) {
        auto window = std::make_unique<frmTrovaCartoline>(m_context, *m_editor, m_editor.get());
        window->setCallerTag(QStringLiteral("cartoline"));
        window->show();
        window->findChild<QLineEdit *>(QStringLiteral("txtDenominazione"))->setText(QStringLiteral("lire"));
        QTest::mouseClick(window->findChild<QPushButton *>(QStringLiteral("btnCerca")), Qt::LeftButton);
        list = std::move(window);
    } else {
        list = std::make_unique<frmInVendita>(m_context, *m_editor, m_editor.get());
        list->show();
    }
    QTest::mouseClick(list->findChild<QPushButton *>(QStringLiteral("btnMostraInGalleria")), Qt::LeftButton);
    // The gallery is a child of the list window, which therefore owns it; nothing here deletes it.
    auto *gallery = list->findChild<frmGalleria *>();
    QVERIFY(gallery);
    QVERIFY(gallery->isVisible());
    QCOMPARE(shownNumbers(*gallery), numbers);

    // A recall from it reaches the editor as one from the list does.
    doubleClick(grid(*gallery), int(numbers.size()) - 1);
    // With two cells the last is row 1, holding card 4 for the search and card 3 for the sale
    // list.
    QCOMPARE(m_editor->cardNumber(), QString::number(numbers.last()));
}

void tst_Gallery::missingArchiveShowsTheAccessMessage()
{
    QVERIFY(QFile::remove(m_files->archivePath()));
    // Announced first, because openGallery() already loads the cards.
    m_dialogs.expectPlain(ArchiveAccessError::message());
    auto w = openGallery();
    QCOMPARE(w->model().rowCount(), 0);
    // Opening must not create a new archive in place of the missing one.
    QVERIFY(!QFile::exists(m_files->archivePath()));
}

QTEST_MAIN(tst_Gallery)
#include "tst_gallery.moc"

void tst_Gallery::catalogueOfTheShownCards()
{
    auto w = openGallery();
    w->findChild<QLineEdit *>(QStringLiteral("txtFiltro"))->setText(QStringLiteral("1951"));
    QCOMPARE(shownNumbers(*w), (QList<qint64>{1, 4}));
    const QString pdf = QDir(m_files->programFolder()).filePath(QStringLiteral("catalogo.pdf"));
    // Both answers are prepared before the click: the PDF is read right after it, so dialogs and
    // printing have to be over when mouseClick() returns.
    m_dialogs.expectPrintDialog(pdf);
    answerCatalogueOptions(2);
    QTest::mouseClick(w->findChild<QPushButton *>(QStringLiteral("btnStampaCatalogo")), Qt::LeftButton);
    const PdfText::Document doc = PdfText::read(pdf);
    QVERIFY(doc.ok);
    QCOMPARE(doc.pages, 2);  // the title page, then both cards on one page
    const QString cards = doc.textIn(QRectF(0, 0, 190, 277), 1);
    // Checked first because indexOf() gives -1 for missing text, which would pass the order
    // comparison below. A missing card 4 gives -1 on the other side and fails it.
    QVERIFY(cards.indexOf(QStringLiteral("Scheda n. 1")) >= 0);
    QVERIFY(cards.indexOf(QStringLiteral("Scheda n. 1")) < cards.indexOf(QStringLiteral("Scheda n. 4")));
    QVERIFY(!cards.contains(QStringLiteral("Franchi")));

    // Nothing shown: a message, never the whole archive.
    w->findChild<QLineEdit *>(QStringLiteral("txtFiltro"))->setText(QStringLiteral("nessuna"));
    m_dialogs.expectPlain(QStringLiteral("Stampa non applicabile: la galleria non mostra nessuna scheda."));
    QTest::mouseClick(w->findChild<QPushButton *>(QStringLiteral("btnStampaCatalogo")), Qt::LeftButton);
}
