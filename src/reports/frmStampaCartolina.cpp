/*
 * Sends the card report to the printer: the base class gets the window's names, texts and icon,
 * and runReport() turns the print outcome into the base's own result.
 */
#include "reports/frmStampaCartolina.h"

#include "reports/ReportPrinting.h"

frmStampaCartolina::frmStampaCartolina(const AppContext &context, const CardOnScreen &editor, QWidget *parent)
    : CardReportWindow(context, editor,
                       {QStringLiteral("frmStampaCartolina"), QStringLiteral(" Stampa documento"),
                        QStringLiteral("Stampa"), "print", QStringLiteral(":/pictures/print-window.png"),
                        QStringLiteral("Attenzione: la stampa non è andata a buon fine.")},
                       parent)
{}

CardReportWindow::Run frmStampaCartolina::runReport(const Report &report)
{
    switch (ReportPrinting::print(report, *context().dialogs, this).outcome) {
    case ReportPrinting::Outcome::Printed: return Run::Done;
    case ReportPrinting::Outcome::Cancelled: return Run::Cancelled;
    case ReportPrinting::Outcome::Failed: return Run::Failed;
    }
    // The switch returns for each named outcome; a value outside them counts as a failure.
    return Run::Failed;
}
