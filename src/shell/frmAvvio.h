#pragma once

#include "ui/AppContext.h"
#include "ui/ShellLook.h"

class QPushButton;

// The launcher: create or open an archive; help, about, credits, web site,
// backups, exit.
class frmAvvio : public PanelWindow {
    Q_OBJECT
public:
    explicit frmAvvio(const AppContext &context, QWidget *parent = nullptr);

signals:
    void createRequested();  // imgApp01, btnApp01
    void openRequested();    // imgApp02, btnApp02
    void exitRequested();    // imgEsci or the title bar

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void buildLayout();
    // The work area's button: its picture only repeats it.
    QPushButton *addWorkArea(int left, const QString &suffix, const QString &picture, const QString &caption,
                             const QString &icon, void (frmAvvio::*request)());
    void imgGuidaClick();
    void imgInfoClick();
    void imgCopyrightClick();
    void imgSitoClick();
    void imgCopieClick();

    AppContext m_context;
};
