/*
 * Lists the cards for sale and rebuilds that list at each opening, so it follows the archive the
 * editor has open. showEvent() starts buildList(), which scans the archive into summary lines and
 * card numbers, sorts them and hands both to the panel. The panel's signals then lead back here
 * for recall, printing, the gallery and closing. done() empties the list again.
 */
#include "reports/frmInVendita.h"

#include "reportcore/CardMatcher.h"
#include "reportcore/SummaryScan.h"
#include "reports/CataloguePrinting.h"
#include "reports/SummaryListPanel.h"
#include "reports/frmGalleria.h"
#include "storage/TArchivio.h"
#include "ui/CardOnScreen.h"
#include "ui/ListWindowLook.h"
#include "ui/WaitCursor.h"
#include "ui/WindowBackground.h"

#include <QShowEvent>
#include <QVBoxLayout>

// The editor is held by reference and must outlive the dialog, since its archive path is read at
// each scan and each catalogue print.
frmInVendita::frmInVendita(const AppContext &context, CardOnScreen &editor, QWidget *parent)
    : QDialog(parent), m_context(context), m_editor(editor)
{
    setObjectName(QStringLiteral("frmInVendita"));
    setWindowTitle(QStringLiteral(" Riepilogo banconote in vendita"));
    resize(1000, 600);
    WindowBackground::apply(this);
    m_list = new SummaryListPanel(*m_context.dialogs, m_context.clock, this);
    m_list->setReportTitle(QStringLiteral("Riepilogo banconote in vendita"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_list);
    connect(m_list, &SummaryListPanel::recallRequested, this, &frmInVendita::lstRecordsDblClick);
    connect(m_list, &SummaryListPanel::closeRequested, this, &QDialog::close);
    connect(m_list, &SummaryListPanel::catalogueRequested, this, [this] {
        CataloguePrinting::run(this, m_context, m_editor.archivePath(), m_editor.archiveName(), m_list->cardNumbers());
    });
    connect(m_list, &SummaryListPanel::galleryRequested, this,
            [this] { frmGalleria::open(m_context, m_editor, this, &m_list->cardNumbers()); });
}

void frmInVendita::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, as when a minimised window is restored;
    // rescanning then would throw away the user's find.
    if (!event->spontaneous())
        buildList();
}

void frmInVendita::buildList()
{
    m_list->resetFind();
    SummaryLines lines;
    std::vector<qint64> numbers;
    bool complete = true;
    const WaitCursor wait;  // the window is not drawn until the list is built
    try {
        SummaryScan::collect(m_editor.archivePath(), CardMatcher::forSale(), lines, ArchiveOpening::OrCreate, &numbers);
    } catch (const ArchiveAccessError &) {
        complete = false;  // no message: the list keeps what was read before the failure
    }
    // Sorting takes the numbers along and has to come before both are moved into the panel.
    lines.sort(numbers);
    m_list->setLines(std::move(lines), std::move(numbers));
    if (complete)
        m_list->startFinding();
}

void frmInVendita::lstRecordsDblClick()
{
    // Recall comes first because close() ends in done(), which clears the list.
    m_list->recallInto(m_editor, true);
    close();
}

void frmInVendita::done(int result)
{
    m_list->clearList();
    QDialog::done(result);
}
