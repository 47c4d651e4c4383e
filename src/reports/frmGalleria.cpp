/*
 * Shows an archive's cards as a filterable wall of thumbnails that follows the card open in the
 * editor and can call another card up there. The model supplies the rows, which may still arrive
 * after the window is shown, while the delegate sets the cell size. Scrolling, resizing, a size or
 * side change and new rows go through scheduleVisible, which merges them into one updateVisible;
 * that tells the model which rows are on screen. followEditor carries the editor's card to the
 * selection, and recallRow carries a double-clicked or entered cell back to the editor.
 */
#include "reports/frmGalleria.h"

#include "reportcore/CardSummary.h"
#include "reportcore/GalleryModel.h"
#include "reports/CardRecall.h"
#include "reports/CataloguePrinting.h"
#include "reports/EnterKey.h"
#include "reports/GalleryDelegate.h"
#include "storage/TArchivio.h"
#include "storage/TScheda.h"
#include "ui/CardOnScreen.h"
#include "ui/Dialogs.h"
#include "ui/ListWindowLook.h"
#include "ui/WaitCursor.h"
#include "ui/WindowBackground.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QTimer>

#include <array>

namespace {

constexpr std::array<ThumbnailSize, 3> Sizes{ThumbnailSize::Normal, ThumbnailSize::Large, ThumbnailSize::XLarge};
constexpr int StartingStep = 0;

}  // namespace

// Qt::Window makes it a window of its own although it has a parent, which still owns it.
frmGalleria::frmGalleria(const AppContext &context, CardOnScreen &editor, QWidget *parent)
    : QWidget(parent, Qt::Window), m_context(context), m_editor(editor)
{
    setObjectName(QStringLiteral("frmGalleria"));
    setWindowTitle(QStringLiteral(" Galleria delle banconote"));
    resize(1000, 680);
    WindowBackground::apply(this);

    auto *lblFiltro = new QLabel(QStringLiteral("Filtro:"), this);
    lblFiltro->setObjectName(QStringLiteral("lblFiltro"));
    m_txtFiltro = new QLineEdit(this);
    m_txtFiltro->setObjectName(QStringLiteral("txtFiltro"));
    m_txtFiltro->setAccessibleName(QStringLiteral("Filtro"));
    m_txtFiltro->setAccessibleDescription(QStringLiteral("Denominazione, paese o anno"));
    m_txtFiltro->setPlaceholderText(QStringLiteral("Denominazione, paese o anno"));
    m_txtFiltro->setClearButtonEnabled(true);
    lblFiltro->setBuddy(m_txtFiltro);

    m_chkRetro = new QCheckBox(QStringLiteral("Mostra il retro"), this);
    m_chkRetro->setObjectName(QStringLiteral("chkRetro"));
    m_chkRetro->setAccessibleName(QStringLiteral("Mostra il retro"));

    auto *lblDimensione = new QLabel(QStringLiteral("Dimensione:"), this);
    lblDimensione->setObjectName(QStringLiteral("lblDimensione"));
    m_sldDimensione = new QSlider(Qt::Horizontal, this);
    m_sldDimensione->setObjectName(QStringLiteral("sldDimensione"));
    m_sldDimensione->setAccessibleName(QStringLiteral("Dimensione delle foto"));
    m_sldDimensione->setRange(0, int(Sizes.size()) - 1);
    m_sldDimensione->setPageStep(1);
    m_sldDimensione->setTickPosition(QSlider::TicksBelow);
    m_sldDimensione->setFixedWidth(120);
    // Set before valueChanged is connected, so nothing is applied yet; applySize is called by hand
    // once the model, the delegate and the list exist.
    m_sldDimensione->setValue(StartingStep);
    lblDimensione->setBuddy(m_sldDimensione);

    m_model = new GalleryModel(m_context.programFolder, this);
    m_delegate = new GalleryDelegate(this);
    m_lstGalleria = new QListView(this);
    m_lstGalleria->setObjectName(QStringLiteral("lstGalleria"));
    m_lstGalleria->setAccessibleName(QStringLiteral("Foto delle schede"));
    // A wrapping list rather than icon mode: its layout keeps one position a
    // cell, so a grid of 100,000 cells is laid out at once.
    m_lstGalleria->setViewMode(QListView::ListMode);
    m_lstGalleria->setFlow(QListView::LeftToRight);
    m_lstGalleria->setWrapping(true);
    m_lstGalleria->setMovement(QListView::Static);
    m_lstGalleria->setResizeMode(QListView::Adjust);
    m_lstGalleria->setUniformItemSizes(true);
    m_lstGalleria->setSelectionMode(QAbstractItemView::SingleSelection);
    m_lstGalleria->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_lstGalleria->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_lstGalleria->setItemDelegate(m_delegate);
    m_lstGalleria->setModel(m_model);
    QPalette colours = m_lstGalleria->palette();
    colours.setColor(QPalette::Base, Qt::white);
    m_lstGalleria->setPalette(colours);

    m_lblConteggio = new QLabel(this);
    m_lblConteggio->setObjectName(QStringLiteral("lblConteggio"));
    auto *hint = new QLabel(QStringLiteral("Fare doppio clic su una foto per richiamare la scheda"), this);
    hint->setObjectName(QStringLiteral("lblSuggerimento"));
    auto *btnStampaCatalogo =
        ListWindowLook::button("btnStampaCatalogo", QStringLiteral("Stampa catalogo"), "print", this);
    auto *btnChiudi = ListWindowLook::button("btnChiudi", QStringLiteral("Chiudi"), "close", this);

    auto *top = new QHBoxLayout;
    top->addWidget(lblFiltro);
    top->addWidget(m_txtFiltro, 1);
    top->addSpacing(16);
    top->addWidget(m_chkRetro);
    top->addSpacing(16);
    top->addWidget(lblDimensione);
    top->addWidget(m_sldDimensione);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(m_lblConteggio);
    bottom->addSpacing(16);
    bottom->addWidget(hint, 1);
    bottom->addWidget(btnStampaCatalogo);
    bottom->addWidget(btnChiudi);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_lstGalleria, 1);
    layout->addLayout(bottom);

    applySize(StartingStep);
    connect(m_txtFiltro, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_model->setFilter(text);
        updateCount();
        // The filter can hide the editor's card or bring it back, so the selection is worked out
        // again.
        followEditor();
    });
    connect(m_chkRetro, &QCheckBox::toggled, this, [this](bool back) {
        m_model->setSide(back ? GalleryModel::Side::Back : GalleryModel::Side::Front);
        scheduleVisible();
    });
    connect(m_sldDimensione, &QSlider::valueChanged, this, &frmGalleria::applySize);
    connect(btnStampaCatalogo, &QPushButton::clicked, this, &frmGalleria::printCatalogue);
    connect(btnChiudi, &QPushButton::clicked, this, &QWidget::close);
    connect(m_lstGalleria, &QListView::doubleClicked, this,
            [this](const QModelIndex &index) { recallRow(index.row()); });
    // The selected cell, which an assistive tool may set without moving the current one.
    EnterKey::onEnter(m_lstGalleria, [this] {
        const QModelIndexList selected = m_lstGalleria->selectionModel()->selectedIndexes();
        // With no selection the current cell is used; if that is invalid too, its row is -1.
        recallRow(selected.isEmpty() ? m_lstGalleria->currentIndex().row() : selected.first().row());
    });
    connect(m_lstGalleria->verticalScrollBar(), &QScrollBar::valueChanged, this, &frmGalleria::scheduleVisible);
    connect(m_model, &QAbstractItemModel::modelReset, this, &frmGalleria::scheduleVisible);
    connect(m_model, &QAbstractItemModel::rowsInserted, this, [this] {
        updateCount();
        // A current cell already set is left alone, so rows arriving later do not move the user
        // off it.
        if (!m_lstGalleria->currentIndex().isValid())
            followEditor();  // its card may have been read only now
        scheduleVisible();
    });
    // A failure during load() is caught in showCards; this one is signalled by the model, with the
    // same message.
    connect(m_model, &GalleryModel::loadFailed, this,
            [this] { m_context.dialogs->plain(this, ArchiveAccessError::message()); });
    m_editor.watchCardNumber(this, [this] { followEditor(); });
}

frmGalleria::~frmGalleria() = default;

frmGalleria *frmGalleria::open(const AppContext &context, CardOnScreen &editor, QWidget *owner,
                               const std::vector<qint64> *only, bool deliver)
{
    auto *window = new frmGalleria(context, editor, owner);
    // The window deletes itself when closed, so the returned pointer is valid only until then.
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setRecallDelivers(deliver);
    // Shown before the cards are loaded, because showCards asks for the first thumbnails only if
    // the list is visible.
    window->show();
    window->showCards(only);
    return window;
}

void frmGalleria::showCards(const std::vector<qint64> *only)
{
    const WaitCursor wait;
    try {
        m_model->load(m_editor.archivePath(), m_editor.archiveName(), only);
    } catch (const ArchiveAccessError &) {
        updateCount();
        m_context.dialogs->plain(this, ArchiveAccessError::message());
        return;
    }
    updateCount();
    followEditor();
    // The first screen's thumbnails are asked for now, so they load while the window is first drawn.
    if (m_lstGalleria->isVisible()) {
        // Lays the cells out at once instead of waiting for the view's delayed layout, so that
        // updateVisible looks up cells in their final places.
        m_lstGalleria->doItemsLayout();
        updateVisible();
    }
}

void frmGalleria::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void frmGalleria::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    scheduleVisible();
}

void frmGalleria::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    scheduleVisible();
}

void frmGalleria::printCatalogue()
{
    // The cards as the grid shows them; an empty grid must not fall back to the whole archive.
    m_model->finishLoading();
    std::vector<qint64> numbers;
    numbers.reserve(size_t(m_model->rowCount()));
    for (int row = 0; row < m_model->rowCount(); ++row)
        numbers.push_back(m_model->numberAt(row));
    if (numbers.empty()) {
        m_context.dialogs->plain(this,
                                 QStringLiteral("Stampa non applicabile: la galleria non mostra nessuna scheda."));
        return;
    }
    CataloguePrinting::run(this, m_context, m_editor.archivePath(), m_editor.archiveName(), numbers);
}

void frmGalleria::updateCount()
{
    const int shown = m_model->rowCount();
    m_lblConteggio->setText(shown == 1 ? QStringLiteral("1 scheda") : QStringLiteral("%1 schede").arg(shown));
}

void frmGalleria::applySize(int step)
{
    // The step is kept within the table: 5 would give the last size, -1 the first.
    const ThumbnailSize size = Sizes[size_t(qBound(0, step, int(Sizes.size()) - 1))];
    m_model->setThumbnailSize(size);
    // The delegate takes the new size first, since the grid size is read from it in the next line.
    m_delegate->setPixels(thumbnailPixels(size));
    m_lstGalleria->setGridSize(m_delegate->cellSize());
    const QModelIndex current = m_lstGalleria->currentIndex();
    // A new cell size moves the cells, so the current one is brought back into view.
    if (current.isValid())
        m_lstGalleria->scrollTo(current);
    scheduleVisible();
}

// The cells that the view scrolls over are asked for once it has settled, not at every pixel.
void frmGalleria::scheduleVisible()
{
    if (m_visiblePending)
        return;
    // One pending flag for all callers: ten scroll signals before the timer fires lead to one
    // updateVisible.
    m_visiblePending = true;
    QTimer::singleShot(0, this, [this] {
        // Lowered before the update, so that a request raised during it starts a new timer.
        m_visiblePending = false;
        updateVisible();
    });
}

void frmGalleria::updateVisible()
{
    const int count = m_model->rowCount();
    if (count == 0 || !m_lstGalleria->isVisible())
        return;
    const QSize grid = m_lstGalleria->gridSize();
    const QRect area = m_lstGalleria->viewport()->rect();
    // A viewport of 1000 by 600 with cells of 180 by 200 gives 5 columns and 3 + 2 = 5 lines; the
    // two extra lines cover those cut off at the top and bottom edges.
    const int columns = qMax(1, area.width() / grid.width());
    const int lines = area.height() / grid.height() + 2;
    int first = -1;
    // Looks along the top edge, at the middle of each column, for the first point that lies on a
    // cell; the row is -1 where there is none. A point half a cell down is tried last.
    for (int x = grid.width() / 2; first < 0 && x < area.width(); x += grid.width())
        first = m_lstGalleria->indexAt(QPoint(x, 1)).row();
    if (first < 0)
        first = m_lstGalleria->indexAt(QPoint(grid.width() / 2, grid.height() / 2)).row();
    if (first < 0)
        return;
    // Goes back to the start of the line: with 5 columns row 12 becomes 10, and 5 lines then end
    // at row 34, or at the last row if there are fewer.
    first -= first % columns;
    const int last = qMin(count - 1, first + columns * lines - 1);
    m_model->setVisibleRows(first, last, columns * lines);
}

void frmGalleria::followEditor()
{
    bool ok = false;
    const qint64 number = m_editor.cardNumber().toLongLong(&ok);
    // A card number that is not a number, or whose card the grid does not show, counts as no row.
    const int row = ok ? m_model->rowOf(number) : -1;
    if (row < 0) {
        // clear() also drops the current cell, and the rowsInserted handler takes an invalid
        // current cell as the sign to try again when more rows arrive.
        m_lstGalleria->selectionModel()->clear();
        return;
    }
    const QModelIndex index = m_model->index(row);
    m_lstGalleria->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    m_lstGalleria->scrollTo(index);
}

void frmGalleria::recallRow(int row)
{
    const qint64 number = m_model->numberAt(row);
    if (number < 1)
        return;
    // The lists recall by the summary line; the gallery names the card among those of the same line.
    std::optional<QByteArray> line;
    try {
        TArchivio archive;
        archive.OpenForReading(m_editor.archivePath());
        // The line is built from the card as the archive holds it now, not from what the grid
        // loaded earlier.
        line = CardSummary::lineBytes(TScheda(archive.ReadCard(number)));
        archive.Close();
    } catch (const ArchiveAccessError &) {
        return;  // as a recall's failure: no message
    }
    CardRecall::recall(m_editor, line, m_deliver, number);
}
