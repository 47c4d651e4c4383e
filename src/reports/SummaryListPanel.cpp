/*
 * Builds the widget that shows summary lines in a list, and handles finding and printing on it.
 * Lines live in the model and their card numbers in m_numbers, row for row, so setLines() and
 * clearList() change both together. The selected row is the state the actions share: a find moves
 * it, a repeated find goes on from it, and a recall takes its line. Recall, gallery, catalogue and
 * close requests leave as signals for the owner to act on, while the summary is printed here.
 */
#include "reports/SummaryListPanel.h"

#include "reportcore/SummaryReport.h"
#include "reports/CardRecall.h"
#include "reports/EnterKey.h"
#include "reports/ReportPrinting.h"
#include "reports/SummaryLineDelegate.h"
#include "reports/SummaryListModel.h"
#include "storage/TextRules.h"
#include "ui/Dialogs.h"
#include "ui/ListWindowLook.h"

#include <QBoxLayout>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>

#include <functional>

namespace {

// A list view that reports every double-click, also one on its empty part.
class DoubleClickListView : public QListView {
public:
    using QListView::QListView;
    // May stay empty, in which case a double-click does no more than in a plain list view.
    std::function<void()> onDoubleClick;

protected:
    // QListView emits its own doubleClicked signal just for a valid item, so the event itself is
    // caught to cover the empty part too.
    void mouseDoubleClickEvent(QMouseEvent *event) override
    {
        QListView::mouseDoubleClickEvent(event);
        if (onDoubleClick)
            onDoubleClick();
    }
};

}  // namespace

SummaryListPanel::SummaryListPanel(Dialogs &dialogs, AppContext::Clock clock, QWidget *parent)
    : QWidget(parent), m_dialogs(dialogs), m_clock(std::move(clock))
{
    m_txtTrova = new QLineEdit(this);
    m_txtTrova->setObjectName(QStringLiteral("txtTrova"));
    m_txtTrova->setAccessibleName(QStringLiteral("Testo da trovare"));
    m_btnTrova = ListWindowLook::button("btnTrova", QStringLiteral("Trova"), "find", this);

    auto *view = new DoubleClickListView(this);
    view->setObjectName(QStringLiteral("lstRecords"));
    view->setAccessibleName(QStringLiteral("Elenco delle schede"));
    QFont font(QStringLiteral("Courier New"));
    font.setStyleHint(QFont::Monospace);
    font.setPixelSize(12);
    view->setFont(font);
    // Lets the view measure one row and use its size for all, which holds because the model
    // answers the size hint with one fixed size.
    view->setUniformItemSizes(true);
    // By item, the view would walk every row to work out each scroll step.
    view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Black on white by the palette: a style sheet would cost the first show of every list window.
    QPalette colours = view->palette();
    colours.setColor(QPalette::Base, Qt::white);
    colours.setColor(QPalette::Text, Qt::black);
    view->setPalette(colours);
    m_model = new SummaryListModel(this);
    // Lines are laid out 1600 pixels wide, so the list scrolls sideways.
    m_model->setRowSize(QSize(1600, QFontMetrics(font).height() + 2));
    view->setModel(m_model);
    // The view does not take ownership of a delegate, so the view is also made its parent to have
    // it deleted.
    view->setItemDelegate(new SummaryLineDelegate(view));
    view->onDoubleClick = [this] { emit recallRequested(); };
    m_lstRecords = view;

    auto *hint = new QLabel(QStringLiteral("Fare doppio clic sulla voce in elenco per richiamare la scheda"), this);
    hint->setObjectName(QStringLiteral("lblRigo03"));
    auto *btnMostraInGalleria =
        ListWindowLook::button("btnMostraInGalleria", QStringLiteral("Mostra in galleria"), "slideshow", this);
    auto *btnStampaCatalogo =
        ListWindowLook::button("btnStampaCatalogo", QStringLiteral("Stampa catalogo"), "print", this);
    auto *btnStampa = ListWindowLook::button("btnStampa", QStringLiteral("Stampa"), "print", this);
    auto *btnChiudi = ListWindowLook::button("btnChiudi", QStringLiteral("Chiudi"), "close", this);

    auto *findRow = new QHBoxLayout;
    findRow->addWidget(m_txtTrova, 1);
    findRow->addWidget(m_btnTrova);
    auto *buttonRow = new QHBoxLayout;
    buttonRow->addWidget(hint, 1);
    buttonRow->addWidget(btnMostraInGalleria);
    buttonRow->addWidget(btnStampaCatalogo);
    buttonRow->addWidget(btnStampa);
    buttonRow->addWidget(btnChiudi);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(findRow);
    layout->addWidget(m_lstRecords, 1);
    layout->addLayout(buttonRow);

    // Enter in the find edit just moves the focus to the button; a second Enter there starts the
    // find.
    EnterKey::onEnter(m_txtTrova, [this] { m_btnTrova->setFocus(); });
    EnterKey::onEnter(m_btnTrova, [this] { m_btnTrova->click(); });
    // From the keyboard, Enter on the list recalls as a double-click does.
    EnterKey::onEnter(m_lstRecords, [this] { emit recallRequested(); });
    connect(m_btnTrova, &QPushButton::clicked, this, &SummaryListPanel::btnTrovaClick);
    connect(btnMostraInGalleria, &QPushButton::clicked, this, &SummaryListPanel::galleryRequested);
    connect(btnStampaCatalogo, &QPushButton::clicked, this, &SummaryListPanel::btnStampaCatalogoClick);
    connect(btnStampa, &QPushButton::clicked, this, &SummaryListPanel::btnStampaClick);
    connect(btnChiudi, &QPushButton::clicked, this, &SummaryListPanel::closeRequested);
}

void SummaryListPanel::setLines(SummaryLines lines, std::vector<qint64> numbers)
{
    // The model reset drops the selection, so no row is selected until select() runs, for example
    // through resetFind() or the next find.
    m_model->setLines(std::move(lines));
    m_numbers = std::move(numbers);
}

void SummaryListPanel::clearList()
{
    m_model->clear();
    // Assigning a new vector gives the memory back as well, where clear() would keep the capacity.
    m_numbers = std::vector<qint64>();
}

const SummaryLines &SummaryListPanel::lines() const
{
    return m_model->lines();
}

void SummaryListPanel::resetFind()
{
    // With the last text forgotten, the next find counts as new even for the same words, and so
    // tests the first line too.
    m_lastFind.clear();
    m_txtTrova->clear();
    if (m_model->rowCount() > 0)
        select(0);
}

void SummaryListPanel::startFinding()
{
    // m_lastFind stays, so typing the same text again goes on from the selected row instead of
    // starting over.
    m_txtTrova->clear();
    m_txtTrova->setFocus();
}

int SummaryListPanel::selectedRow() const
{
    const QModelIndexList rows = m_lstRecords->selectionModel()->selectedIndexes();
    return rows.isEmpty() ? -1 : rows.first().row();
}

std::optional<QByteArray> SummaryListPanel::selectedLine() const
{
    const int row = selectedRow();
    if (row < 0)
        return std::nullopt;
    // A copy of the bytes, since the view returned by bytes() points into the lines and would
    // dangle once they are replaced.
    return lines().bytes(row).toByteArray();
}

void SummaryListPanel::select(int row)
{
    const QModelIndex index = m_model->index(row);
    // Sets the current index along with the selection, so that the arrow keys go on from this row.
    m_lstRecords->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    m_lstRecords->scrollTo(index);
}

void SummaryListPanel::btnTrovaClick()
{
    if (lines().isEmpty()) {
        m_dialogs.plain(window(), QStringLiteral("Ricerca non applicabile: la lista non contiene nessuna voce."));
        return;
    }
    // Gives a repeated find a row to go on from.
    if (selectedRow() < 0)
        select(0);
    // Folding before the comparison makes "rossi" after "ROSSI" a repeat, not a new find.
    const QString folded = TextRules::foldAZ(m_txtTrova->text());
    const bool newFind = folded != m_lastFind;
    // A new text is tested from row 0 on, whatever row is selected. A repeat starts after the
    // selected row, wraps round and tests that row last: with five lines and row 3 selected the
    // order is 4, 0, 1, 2, 3. An empty text gives -1, and then the selection stays where it is.
    const int found = lines().findFrom(newFind ? 0 : selectedRow(), folded, newFind);
    if (found >= 0)
        select(found);
    // Kept even when nothing was found. An empty find is kept as well, so the text used before it
    // counts as new again.
    m_lastFind = folded;
}

void SummaryListPanel::recallInto(CardOnScreen &editor, bool deliver)
{
    CardRecall::recall(editor, selectedLine(), deliver);
}

void SummaryListPanel::btnStampaClick()
{
    // The clock is read before the dialog opens, so the summary carries the time of the click, not
    // the time the printing starts.
    const Report report = SummaryReport::filled(m_reportTitle, lines(), m_clock());
    const ReportPrinting::Result result = ReportPrinting::print(report, m_dialogs, window());
    // A cancelled dialog ends here without a message, as the user chose it.
    if (result.outcome == ReportPrinting::Outcome::Failed)
        m_dialogs.plain(window(), result.failure);
}

void SummaryListPanel::btnStampaCatalogoClick()
{
    // An empty list must not fall back to the catalogue of the whole archive.
    if (lines().isEmpty() || m_numbers.empty()) {
        m_dialogs.plain(window(), QStringLiteral("Stampa non applicabile: la lista non contiene nessuna voce."));
        return;
    }
    emit catalogueRequested();
}
