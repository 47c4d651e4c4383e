#pragma once

#include "ui/AppContext.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;

// The login window and main window of the run: lets the user in only with
// the stored password.
class frmPassword : public QWidget {
    Q_OBJECT
public:
    explicit frmPassword(const AppContext &context, QWidget *parent = nullptr);

    // The change-password window closed: start again with an empty, focused field.
    void returnFromChange();

signals:
    void accepted();                 // the password matched
    void changePasswordRequested();  // btnCambiaPassword
    void exitRequested();            // cmdEsci

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void buildLayout();
    void txtPasswordChange();
    void txtPasswordEnter();
    void cmdOKClick();

    AppContext m_context;
    QLineEdit *txtPassword;
    QPushButton *cmdOK;
    bool m_placed = false;  // centred on its first show only
};
