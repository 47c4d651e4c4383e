#pragma once

#include "ui/AppContext.h"

#include <QWidget>

class QLineEdit;
class QPushButton;

// Replaces the stored password after checking the old one.
class frmCambiaPassword : public QWidget {
    Q_OBJECT
public:
    explicit frmCambiaPassword(const AppContext &context, QWidget *parent = nullptr);

signals:
    // "Chiudi" or a successful change: the login window takes over.
    void closed();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void buildLayout();
    QLineEdit *addField(const QString &name, const QString &caption, int top);
    void fieldsChange();
    void cmdOKClick();
    bool changePassword();
    void closeStep();

    AppContext m_context;
    QLineEdit *txtPasswordOld;
    QLineEdit *txtPasswordNew;
    QLineEdit *txtConferma;
    QPushButton *cmdOK;
    bool m_placed = false;  // centred on its first show only
};
