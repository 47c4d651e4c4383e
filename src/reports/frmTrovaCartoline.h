#pragma once

#include "ui/AppContext.h"

#include <QDialog>
#include <QList>

class QLabel;
class QLineEdit;
class QWidget;
class SummaryListPanel;
class CardOnScreen;

// The multi-field search: ten criteria on the criteria panel, then the
// matching cards as summary lines on the results panel, with find, recall
// into the editor and print.
class frmTrovaCartoline : public QDialog {
    Q_OBJECT
public:
    frmTrovaCartoline(const AppContext &context, CardOnScreen &editor, QWidget *parent = nullptr);

    // The caller tag (hidden lblMemory); only "cartoline" lets a recall reach the editor.
    void setCallerTag(const QString &tag);
    QString callerTag() const;

    SummaryListPanel &list() const { return *m_list; }

    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *buildCriteriaPanel();
    QWidget *buildResultsPanel();
    void btnCercaClick();
    void lstRecordsDblClick();

    AppContext m_context;
    CardOnScreen &m_editor;
    QList<QLineEdit *> m_criteria;  // in the order of the criteria table
    QWidget *m_panAvvio;
    QWidget *m_panContainer;
    QLabel *m_lblAttendere;
    QLabel *m_lblTrovate;
    QLabel *m_lblMemory;
    SummaryListPanel *m_list;
};
