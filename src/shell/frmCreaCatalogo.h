#pragma once

#include "ui/AppContext.h"
#include "ui/ShellLook.h"

class QLabel;
class QLineEdit;

// Creates a new, empty archive under the name the user types.
class frmCreaCatalogo : public PanelWindow {
    Q_OBJECT
public:
    explicit frmCreaCatalogo(const AppContext &context, QWidget *parent = nullptr);

signals:
    // The window closed (cancel, a successful creation or the title bar).
    void closed();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildLayout();
    void btnApplicaClick();

    AppContext m_context;
    QLineEdit *txtFile;
    QLabel *lblFile;
};
