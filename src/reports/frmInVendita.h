#pragma once

#include "ui/AppContext.h"

#include <QDialog>

class SummaryListPanel;
class CardOnScreen;

// The for-sale summary: one summary line per card of the open archive whose
// flag is not "No", with find, recall into the editor and print.
class frmInVendita : public QDialog {
    Q_OBJECT
public:
    frmInVendita(const AppContext &context, CardOnScreen &editor, QWidget *parent = nullptr);

    SummaryListPanel &list() const { return *m_list; }

    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void buildList();
    void lstRecordsDblClick();

    AppContext m_context;
    CardOnScreen &m_editor;
    SummaryListPanel *m_list;
};
