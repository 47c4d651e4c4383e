/*
 * Shows a report's pages in Qt's preview widget and prints them on request. The constructor wires
 * the widget's paint request to the report painter, and prepare triggers that request and reads
 * the result through m_paintFailed. Zoom commands go through setZoomPercent, which sets the
 * widget's factor and then brings the combo box in line. Printing starts from the report again
 * with a printer of its own, so the preview's m_printer serves the display alone.
 */
#include "reports/ReportPreview.h"

#include "reportcore/ReportPainter.h"
#include "reports/ReportPrinting.h"
#include "ui/Dialogs.h"
#include "ui/SharedIcons.h"

#include <QAction>
#include <QComboBox>
#include <QGraphicsView>
#include <QPrintPreviewWidget>
#include <QToolBar>
#include <QVBoxLayout>

#include <cmath>

namespace {
constexpr int ZoomSteps[] = {25, 50, 75, 100, 125, 150, 200, 300, 400};
constexpr int DefaultZoom = 100;
}  // namespace

// Keeps its own copy of the report, while the dialogs are held by reference and must outlive the
// window.
ReportPreview::ReportPreview(const Report &report, Dialogs &dialogs, QWidget *parent)
    : QDialog(parent), m_report(report), m_dialogs(dialogs), m_printer(QPrinter::HighResolution)
{
    setObjectName(QStringLiteral("frmAnteprima"));
    setWindowTitle(QStringLiteral(" Anteprima di stampa - ") + report.name());
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint
                   | Qt::WindowCloseButtonHint);
    // The page layout must be on the printer before the preview draws with it.
    ReportPrinting::setUp(m_printer, m_report);

    m_view = new QPrintPreviewWidget(&m_printer, this);
    m_view->setObjectName(QStringLiteral("prvPagine"));
    // The pages scroll in a view inside the widget: that view and its
    // viewport are what take the focus.
    const QString pages = QStringLiteral("Pagine dell'anteprima");
    m_view->setAccessibleName(pages);
    if (auto *scroller = m_view->findChild<QGraphicsView *>()) {
        scroller->setAccessibleName(pages);
        scroller->viewport()->setAccessibleName(pages);
    }
    // Runs within updatePreview, and again whenever the widget asks for its pages; the result is
    // kept in a member because the signal hands nothing back.
    connect(m_view, &QPrintPreviewWidget::paintRequested, this,
            [this](QPrinter *printer) { m_paintFailed = !ReportPainter::paint(m_report, *printer); });

    auto *bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("tbAnteprima"));
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    bar->setMovable(false);
    addCommand(bar, "actStampa", QStringLiteral("Stampa"), "print", &ReportPreview::printReport);
    bar->addSeparator();
    addCommand(bar, "actRiduci", QStringLiteral("Riduci"), "zoom-out", &ReportPreview::zoomOut);
    m_zoom = new QComboBox(bar);
    m_zoom->setObjectName(QStringLiteral("cmbZoom"));
    m_zoom->setToolTip(QStringLiteral("Zoom"));
    m_zoom->setAccessibleName(QStringLiteral("Zoom"));
    for (int percent : ZoomSteps)
        m_zoom->addItem(QStringLiteral("%1%").arg(percent), percent);
    bar->addWidget(m_zoom);
    addCommand(bar, "actIngrandisci", QStringLiteral("Ingrandisci"), "zoom-in", &ReportPreview::zoomIn);
    bar->addSeparator();
    addCommand(bar, "actSchermoIntero", QStringLiteral("Schermo intero"), "full-screen",
               &ReportPreview::toggleFullScreen)
        ->setCheckable(true);
    addCommand(bar, "actChiudi", QStringLiteral("Chiudi"), "close", &ReportPreview::accept);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(m_view, 1);

    setZoomPercent(DefaultZoom);
    // activated fires only for a choice by the user, so showZoom can set the index without coming
    // back here.
    connect(m_zoom, &QComboBox::activated, this, &ReportPreview::zoomChosen);
    resize(900, 1000);
    setWindowState(Qt::WindowMaximized);
}

// Returns the action so that the caller can adjust it, as the full-screen command does to become
// checkable.
QAction *ReportPreview::addCommand(QToolBar *bar, const char *name, const QString &text, const char *icon,
                                   void (ReportPreview::*slot)())
{
    QAction *action = bar->addAction(SharedIcons::named(icon), text);
    action->setObjectName(QLatin1String(name));
    // A tool bar's buttons stay out of the Tab chain; these are the window's only commands.
    bar->widgetForAction(action)->setFocusPolicy(Qt::TabFocus);
    connect(action, &QAction::triggered, this, slot);
    return action;
}

bool ReportPreview::prepare()
{
    // Cleared first, because the paint handler sets it during updatePreview, which emits the
    // request before it returns. A report of no pages counts as not drawn.
    m_paintFailed = false;
    m_view->updatePreview();
    return !m_paintFailed && m_view->pageCount() > 0;
}

void ReportPreview::setZoomPercent(int percent)
{
    m_view->setZoomMode(QPrintPreviewWidget::CustomZoom);
    m_view->setZoomFactor(percent / 100.0);
    showZoom();
}

void ReportPreview::showZoom()
{
    const int percent = int(std::lround(m_view->zoomFactor() * 100));
    const int index = m_zoom->findData(percent);
    // A zoom outside the steps has no entry, and the box keeps its last choice.
    if (index >= 0)
        m_zoom->setCurrentIndex(index);
}

void ReportPreview::zoomChosen(int index)
{
    setZoomPercent(m_zoom->itemData(index).toInt());
}

void ReportPreview::zoomIn()
{
    const int now = int(std::lround(m_view->zoomFactor() * 100));
    // Takes the first larger step: 100 goes to 125, and 400 stays.
    for (int percent : ZoomSteps) {
        if (percent > now) {
            setZoomPercent(percent);
            return;
        }
    }
}

void ReportPreview::zoomOut()
{
    const int now = int(std::lround(m_view->zoomFactor() * 100));
    // Walks the steps downwards for the first smaller one: 100 goes to 75, and 25 stays.
    for (auto it = std::rbegin(ZoomSteps); it != std::rend(ZoomSteps); ++it) {
        if (*it < now) {
            setZoomPercent(*it);
            return;
        }
    }
}

void ReportPreview::toggleFullScreen()
{
    if (windowState() & Qt::WindowFullScreen) {
        setWindowState(m_stateBeforeFullScreen);
    } else {
        // Remembered so that leaving full screen brings a maximised window back as maximised.
        m_stateBeforeFullScreen = windowState();
        setWindowState(windowState() | Qt::WindowFullScreen);
    }
}

void ReportPreview::printReport()
{
    const ReportPrinting::Result result = ReportPrinting::print(m_report, m_dialogs, this);
    if (result.outcome == ReportPrinting::Outcome::Failed)
        m_dialogs.plain(this, result.failure);
}
