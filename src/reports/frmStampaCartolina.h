#pragma once

#include "reports/CardReportWindow.h"

// Prints the card on screen in the editor, after the print dialog.
class frmStampaCartolina : public CardReportWindow {
    Q_OBJECT
public:
    frmStampaCartolina(const AppContext &context, const CardOnScreen &editor, QWidget *parent = nullptr);

protected:
    Run runReport(const Report &report) override;
};
