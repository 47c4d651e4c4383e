#pragma once

#include "reports/CardReportWindow.h"

// Shows the card on screen in the editor in the print preview.
class frmAnteprimaCartolina : public CardReportWindow {
    Q_OBJECT
public:
    frmAnteprimaCartolina(const AppContext &context, const CardOnScreen &editor, QWidget *parent = nullptr);

protected:
    Run runReport(const Report &report) override;
};
