/*
 * Runs a card report as a print preview: the constructor gives the base window its names, texts
 * and icon, and runReport prepares the preview for the report it is handed.
 */
#include "reports/frmAnteprimaCartolina.h"

#include "reports/ReportPreview.h"

frmAnteprimaCartolina::frmAnteprimaCartolina(const AppContext &context, const CardOnScreen &editor, QWidget *parent)
    : CardReportWindow(context, editor,
                       {QStringLiteral("frmAnteprimaCartolina"), QStringLiteral(" Anteprima di stampa"),
                        QStringLiteral("Mostra anteprima"), "preview", QStringLiteral(":/pictures/preview-window.png"),
                        QStringLiteral("Attenzione: la visualizzazione dell'anteprima di stampa non è andata a "
                                       "buon fine.")},
                       parent)
{}

CardReportWindow::Run frmAnteprimaCartolina::runReport(const Report &report)
{
    ReportPreview preview(report, *context().dialogs, this);
    // The preview is opened only if it could be prepared; once it has been shown the result is
    // Done, however it was closed.
    if (!preview.prepare())
        return Run::Failed;
    preview.exec();
    return Run::Done;
}
